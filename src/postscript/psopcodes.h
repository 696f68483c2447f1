#pragma once
// The operator table: opcodes 0 to 261, the names systemdict binds to them and the code names
// an operator item prints as.
#include "psenv.h"

enum : int32_t {
    PS_OP_USER_DEFINED = 0,
    PS_OP_Nop = 1,
    PS_OP_EXIT = 79,
    PS_OP_LAST = 261,
};

// The name of an opcode ("" for 0, 1 and opcodes outside the table); break is the second name of 79.
const char *PS_Opcode_Name(int32_t opcode);
// "PS_OP_POP" ...; "" outside the table.
const char *PS_Opcode_Code_Name(int32_t opcode);
// The opcode of an operator name, -1 for none.
int32_t PS_Opcode_Of(const char *name);

void PS_Define_Operators(PS_Environment *env, PS_Item *dict);
void PS_Define_Opcode(const PS_String &name, int32_t opcode, PS_Item *dict, PS_Environment *env);
