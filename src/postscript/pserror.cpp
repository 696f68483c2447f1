/*
 * A null result from these checks lets an operator go on, while an item is an error that travels
 * back to the run loop, which has PS_Handle_Error execute it. The checks build on one another and
 * end in PS_Error, which also leaves the name in env->errorName for the error hook.
 */
#include "pserror.h"

#include "psdict.h"
#include "psexec.h"
#include "psinit.h"
#include "psopshared.h"

#include <iostream>

PS_Item *PS_Error(PS_Environment *env, const char *name)
{
    PS_Item *handler = nullptr;
    if (env)
        env->errorName = name;
    if (env && env->errordict)
        handler = PS_Dict_Get(env->errordict, PS_String(name));
    if (!handler) {
        // Executing "==" prints the offending command that the loop pushed.
        handler = PS_Create_String_Item(env, PS_String("=="));
        // Whoever handles the error releases the item, so the fallback needs a reference of its
        // own.
        PS_Ref_Item(handler);
    }
    return handler;
}

void PS_Error_Reset(PS_Environment *env, PS_Item *handler)
{
    if (!env || !handler)
        return;
    // As an error's handling: a full exec stack would drop the push and run the caller's entries.
    if (env->errordict && !PS_Exec_Full(env)) {
        // The height before the push shows whether the dictionary stack took errordict.
        const int32_t dicts = PS_Stack_Height(env->dictStack);
        PS_Push_Dict(env, env->errordict);
        const bool pushed = PS_Stack_Height(env->dictStack) > dicts;
        PS_Push_Exec(env, handler);
        PS_Run(env);
        // The handler may itself change the dictionary stack, so errordict is popped only if it is
        // still on top.
        if (pushed && PS_Stack_Height(env->dictStack) > dicts && PS_Get_Dict(env, 1) == env->errordict) {
            PS_Item *d = PS_Pop_Dict(env);
            PS_Release_Item(env, &d);
        }
    }
    std::cout << "Operanden_Stack\n---------------\n" << std::flush;
    PS_Clear_Operand_Stack(env);
    std::cout << "Exec_Stack\n----------\n" << std::flush;
    PS_Clear_Exec_Stack(env);
    PS_Item *e = PS_Define_Operator(env, PS_String("dump"), PS_Function_dump);
    PS_Release_Item(env, &e);
    e = PS_Define_Operator(env, PS_String("setconditionhandler"), PS_Function_setconditionhandler);
    PS_Release_Item(env, &e);
    PS_Release_Item(env, &handler);
}

PS_Item *PS_Check_Count(PS_Environment *env, int32_t n)
{
    if (PS_Stack_Height(env->operandStack) < n)
        return PS_Error(env, "stackunderflow");
    return nullptr;
}

PS_Item *PS_Check_Type(PS_Environment *env, const PS_Item *item, int mask)
{
    // An absent item counts as a missing operand and must be caught before its type is read.
    if (!item)
        return PS_Error(env, "stackunderflow");
    if ((item->type & mask) == 0)
        return PS_Error(env, "typecheck");
    return nullptr;
}

PS_Item *PS_Check_Operand_Masks(PS_Environment *env, const int *masks, int k)
{
    // Counting first makes one operand of a wrong type, where two are needed, a stackunderflow and
    // not a typecheck.
    if (PS_Item *e = PS_Check_Count(env, k))
        return e;
    for (int i = 0; i < k; ++i)
        if (PS_Item *e = PS_Check_Type(env, PS_Get_Operand(env, i + 1), masks[i]))
            return e;
    return nullptr;
}
