#pragma once
// The standard encoding: 256 glyph names by character code, the published StandardEncoding with
// accented letters in positions it leaves undefined.
#include "psenv.h"

// The name of code c (0 to 255); ".notdef" outside.
const char *PS_Standard_Encoding_Name(int32_t code);
// .StandardEncoding: pushes a fresh array of fresh names; never fails.
PS_Item *PS_Function_StandardEncoding(PS_Environment *env);
