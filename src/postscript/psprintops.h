#pragma once
// The printing operators print, =, ==, stack, pstack and echo: objects in the interpreter's own
// text forms on the standard output.
#include "psenv.h"

PS_Item *PS_Function_print(PS_Environment *env);
PS_Item *PS_Function_equalsign(PS_Environment *env);
PS_Item *PS_Function_equalequalsign(PS_Environment *env);
PS_Item *PS_Function_stack(PS_Environment *env);
PS_Item *PS_Function_pstack(PS_Environment *env);
PS_Item *PS_Function_echo(PS_Environment *env);
// The value form of = and stack, and the type form of == and pstack, with their line ends.
void PS_Print_Value_Form(PS_Item *item);
void PS_Print_Type_Form(PS_Item *item, int width);
