#pragma once
// Copies of items at three depths (sharing the value, with a new value, nested to any depth),
// of a graphics state's parameters without its paths, and of path records.
#include "pspath.h"

PS_Item *PS_Copy_Item(PS_Environment *env, PS_Item *item);
PS_Item *PS_Copy_Item_incl_Value(PS_Environment *env, PS_Item *item);
// For values without cycles only.
PS_Item *PS_Copy_Item_Recursive(PS_Environment *env, PS_Item *item);
void PS_Copy_GState_Body(PS_Environment *env, PS_Item *source, PS_Item *target);
PS_Subpath *PS_Copy_Path(PS_Environment *env, const PS_Subpath *path);
PS_Segment *PS_Copy_Segment(PS_Environment *env, PS_Segment **chain, const PS_Segment *segment);
