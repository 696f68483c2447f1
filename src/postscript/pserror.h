#pragma once
// Errors are values: a failing operation returns the handler item of the error name from
// errordict (a "==" string without one), and the operand checks that operators start with.
#include "psenv.h"

PS_Item *PS_Error(PS_Environment *env, const char *name);
// Runs the handler (which it releases) under errordict, prints the two stack titles, empties
// the operand and exec stacks and defines dump and setconditionhandler in the top dictionary.
// Nothing calls it; it is kept for a debugging session to start over after an error.
void PS_Error_Reset(PS_Environment *env, PS_Item *handler);
PS_Item *PS_Check_Count(PS_Environment *env, int32_t n);
PS_Item *PS_Check_Type(PS_Environment *env, const PS_Item *item, int mask);
PS_Item *PS_Check_Operand_Masks(PS_Environment *env, const int *masks, int k);
// Counts k operands, then checks operand i (depth i, 1 = top) against mask i; nothing is popped.
template <typename... Masks> inline PS_Item *PS_Check_Operands(PS_Environment *env, Masks... masks)
{
    static_assert(sizeof...(Masks) >= 1 && (sizeof...(Masks) <= 7 || sizeof...(Masks) == 12));
    const int m[] = {int(masks)...};
    constexpr int k = int(sizeof...(Masks));
    // The usual case, every operand there and of its type, decided inline.
    const PS_Stack *s = PS_Stack_Of(env->operandStack);
    if (s && s->top >= k) {
        bool fit = true;
        for (int i = 0; i < k; ++i) {
            const PS_Item *item = s->slots[s->top - 1 - i];
            fit = fit && item && (item->type & m[i]) != 0;
        }
        if (fit)
            return nullptr;
    }
    return PS_Check_Operand_Masks(env, m, k);
}
inline PS_Item *PS_Check_Item_Type(PS_Environment *env, const PS_Item *item, int mask)
{
    return PS_Check_Type(env, item, mask);
}
