#include "pserror.h"

#include "psdict.h"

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
        PS_Ref_Item(handler);
    }
    return handler;
}

PS_Item *PS_Check_Count(PS_Environment *env, int32_t n)
{
    if (PS_Stack_Height(env->operandStack) < n)
        return PS_Error(env, "stackunderflow");
    return nullptr;
}

PS_Item *PS_Check_Type(PS_Environment *env, const PS_Item *item, int mask)
{
    if (!item)
        return PS_Error(env, "stackunderflow");
    if ((item->type & mask) == 0)
        return PS_Error(env, "typecheck");
    return nullptr;
}

PS_Item *PS_Check_Operand_Masks(PS_Environment *env, const int *masks, int k)
{
    if (PS_Item *e = PS_Check_Count(env, k))
        return e;
    for (int i = 0; i < k; ++i)
        if (PS_Item *e = PS_Check_Type(env, PS_Get_Operand(env, i + 1), masks[i]))
            return e;
    return nullptr;
}
