/*
 * Saves and restores the graphics state by copying its body between state items. save pushes a
 * copy of the current state; restore pops such an object and installs a fresh copy of it as the
 * current state.
 */
#include "pssaveops.h"

#include "pscopy.h"
#include "pserror.h"
#include "psopshared.h"
#include "pspath.h"

#include <cstdio>

PS_Item *PS_Function_save(PS_Environment *env)
{
    std::printf(" $$$$  VM Save called \n");
    std::fflush(stdout);
    if (!env->currentGState)
        return nullptr;
    // Checked before the copy is made, so a full stack costs no work.
    if (!PS_Operand_Room(env, 1))
        return PS_Error(env, "stackoverflow");
    PS_Item *saved = PS_Create_GState_Item(env);
    if (!saved)
        return PS_Error(env, "VMerror");
    PS_Copy_GState_Body(env, env->currentGState, saved);
    PS_Push_New(env, saved);
    return nullptr;
}

PS_Item *PS_Function_restore(PS_Environment *env)
{
    std::printf(" $$$$  VM Restore called \n");
    std::fflush(stdout);
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_SAVE))
        return e;
    // The new state is made before the current one goes: the environment is never without one.
    PS_Item *state = PS_Create_GState_Item(env);
    if (!state)
        return PS_Error(env, "VMerror");
    PS_Item *saved = PS_Pop_Operand(env);
    PS_Copy_GState_Body(env, saved, state);
    // The environment holds its own reference to the new state, taken before the old one is
    // released.
    PS_Ref_Item(state);
    PS_Release_Item(env, &env->currentGState);
    env->currentGState = state;
    // Released last, because the copy above reads from it.
    PS_Release_Item(env, &saved);
    return nullptr;
}

PS_Item *PS_Function_vmstatus(PS_Environment *env)
{
    // Either all three zeros are pushed or none.
    if (!PS_Operand_Room(env, 3))
        return PS_Error(env, "stackoverflow");
    for (int i = 0; i < 3; ++i)
        PS_Push_New(env, PS_Create_Integer_Item(env, 0));
    return nullptr;
}
