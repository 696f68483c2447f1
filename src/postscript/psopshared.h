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
    if (PS_Stack *s = PS_Stack_Of(env->operandStack))
        PS_Drop_Stack_Top(env, s, 1);
}

// The top n operands when every one is a number, read as floats from the deepest up into v,
// with the stack that holds them; none otherwise, for the operator's own checks to report.
PS_HOT_INLINE PS_Stack *PS_Number_Operands(PS_Environment *env, int32_t n, float *v)
{
    PS_Stack *s = PS_Stack_Of(env->operandStack);
    if (!s || s->top < n)
        return nullptr;
    PS_Item *const *base = s->slots + (s->top - n);
    for (int32_t i = 0; i < n; ++i) {
        const PS_Item *item = base[i];
        if (item && item->type == PS_TYPE_INTEGER)
            v[i] = float(item->value.integer);
        else if (item && item->type == PS_TYPE_REAL)
            v[i] = item->value.real;
        else
            return nullptr;
    }
    return s;
}

// A number that only the operand stack holds, plain (literal, unlimited, no function of its own),
// takes a real result in place: a new real would differ from it in its address alone.
inline bool PS_Takes_Real_In_Place(const PS_Item *item)
{
    return item->refs == 1 && item->refsBeyond == 0 && item->executable == 0 && item->access == 0 &&
           !item->function;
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
