#pragma once
// Small steps that every operator family shares: pushing popped operands back, dropping the top,
// the procedure test and the room left on the exec stack.
#include "psenv.h"

inline void PS_Push_Back(PS_Environment *env, PS_Item *&item)
{
    PS_Push_Operand(env, item);
    PS_Release_Item(env, &item);
}

inline void PS_Drop_Operand(PS_Environment *env)
{
    PS_Item *top = PS_Pop_Operand(env);
    PS_Release_Item(env, &top);
}

// Pushes a new item (none when memory ran out) and gives the caller nothing to release.
inline void PS_Push_New(PS_Environment *env, PS_Item *item)
{
    PS_Push_Operand(env, item);
}

inline bool PS_Is_Procedure(const PS_Item *item)
{
    return item && item->type == PS_TYPE_ARRAY && item->executable == 1;
}

// A push onto the full exec stack would be dropped, and the nested run that follows would run
// the caller's own entries: the operators that push check this first.
inline bool PS_Exec_Full(PS_Environment *env, int32_t entries = 1)
{
    const PS_Item *s = env->execStack;
    if (!s || s->type != PS_TYPE_STACK || !s->value.stack)
        return true;
    return s->value.stack->top + entries > s->value.stack->capacity;
}

// Operators whose work grows with their operands (a 65535-element array, a search through a
// long string) count it against a step budget at one step per 16 units, so that a loop of them
// ends with the budget as a loop of small steps does.
inline void PS_Charge_Work(PS_Environment *env, int64_t units)
{
    if (!env->stepHook)
        return;
    if (env->workHook && env->workStepHook == env->stepHook) {
        if (!env->halted && units >> 4 > 0)
            env->workHook(env, units >> 4);
        return;
    }
    for (int64_t k = units >> 4; k > 0 && !env->halted; --k)
        env->stepHook();
}

// Past this many bytes of the interpreter's memory, new arrays, strings and dictionaries are
// refused with VMerror: 2000 operands of the largest array would otherwise take a gigabyte.
constexpr int64_t PS_MAX_VM_BYTES = int64_t(256) << 20;
inline bool PS_VM_Exhausted(int64_t more)
{
    return VM_Bytes_Used() + more > PS_MAX_VM_BYTES;
}

inline bool PS_Operand_Room(PS_Environment *env, int32_t entries)
{
    const PS_Item *s = env->operandStack;
    return s && s->value.stack && int64_t(s->value.stack->top) + entries <= s->value.stack->capacity;
}
