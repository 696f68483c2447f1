#pragma once
// save, restore and vmstatus: no snapshot of memory is kept; save and restore keep and bring
// back the graphics state only, and vmstatus answers zeros.
#include "psenv.h"

PS_Item *PS_Function_save(PS_Environment *env);
PS_Item *PS_Function_restore(PS_Environment *env);
PS_Item *PS_Function_vmstatus(PS_Environment *env);
