#pragma once
// The execution loop: the top of the exec stack is advanced one step at a time (an element of a
// procedure, a token of a string or file, a name lookup, an operator call); every error object
// runs with errordict on the dictionary stack and the run goes on.
#include "psenv.h"
#include "psopcodes.h"

void PS_Run(PS_Environment *env);
inline void PS_Run_Exec(PS_Environment *env) { PS_Run(env); }
void PS_Execute_Item(PS_Item *item, PS_Environment *env);
PS_Item *PS_Execute_Operator(PS_Environment *env, PS_Item *op);
void PS_Handle_Error(PS_Environment *env, PS_Item *error);

char PS_Exec_String_Char(PS_Environment *env);
inline char PS_Exec_String_Source(PS_Environment *env) { return PS_Exec_String_Char(env); }
char PS_Exec_File_Char(PS_Environment *env);
inline char PS_Exec_File_Source(PS_Environment *env) { return PS_Exec_File_Char(env); }

PS_Item *PS_Exec_Array_Step(PS_Environment *env);
PS_Item *PS_Exec_String_Step(PS_Environment *env);
PS_Item *PS_Exec_File_Step(PS_Environment *env);
PS_Item *PS_Exec_Name_Step(PS_Environment *env);
PS_Item *PS_Exec_Operator_Step(PS_Environment *env);

// Ends every run at once and keeps the exec stack empty (the step budget of a conversion).
void PS_Halt(PS_Environment *env);

// The operator function of a built-in opcode (none for the opcodes that do nothing), from the
// table filled on first use; inline, as every operator step asks it.
extern PS_Operator_Function PS_Opcode_Table[PS_OP_LAST + 1];
void PS_Fill_Opcode_Table();
inline PS_Operator_Function PS_Opcode_Function(int32_t opcode)
{
    if (!PS_Opcode_Table[2])
        PS_Fill_Opcode_Table();
    return opcode >= 0 && opcode <= PS_OP_LAST ? PS_Opcode_Table[opcode] : nullptr;
}
