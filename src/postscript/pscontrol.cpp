// The control operators: procedures run once, conditionally or repeatedly in nested runs, loops
// left with exit, errors caught with stopped.
#include "psoperators.h"

#include "pserror.h"
#include "psexec.h"
#include "psopshared.h"

#include <cstdio>

namespace {

// The loops end on the exit flag; a halted environment (a spent step budget) ends them too.
bool loopGoesOn(const PS_Environment *env)
{
    return !env->exit && !env->halted;
}

} // namespace

// Items of the types in the mask go to the exec stack for the interpreter to run after this
// returns. Others simply go back, so 5 exec leaves 5.
PS_Item *PS_Function_exec(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 1))
        return e;
    const uint16_t runs = PS_TYPE_ARRAY | PS_TYPE_NAME | PS_TYPE_STRING | PS_TYPE_FILE | PS_TYPE_OpCode;
    const bool toExec = (PS_Get_Operand(env, 1)->type & runs) != 0;
    // Room is checked before the pop, here and in the operators below, so that a limitcheck leaves
    // the operands in place.
    if (toExec && PS_Exec_Full(env))
        return PS_Error(env, "limitcheck");
    PS_Item *item = PS_Pop_Operand(env);
    if (toExec)
        PS_Push_Exec(env, item);
    else
        PS_Push_Operand(env, item);
    PS_Release_Item(env, &item);
    return nullptr;
}

PS_Item *PS_Function_if(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY, PS_TYPE_BOOLEAN))
        return e;
    if (!PS_Is_Procedure(PS_Get_Operand(env, 1)))
        return PS_Error(env, "typecheck");
    // Room is needed only if the procedure will run, so a false condition succeeds even with a
    // full exec stack.
    if (PS_Get_Operand(env, 2)->value.boolean && PS_Exec_Full(env))
        return PS_Error(env, "limitcheck");
    PS_Item *proc = PS_Pop_Operand(env);
    PS_Item *condition = PS_Pop_Operand(env);
    // Only pushed, not run here: unlike the loops, the conditionals start no nested run of their
    // own.
    if (condition->value.boolean)
        PS_Push_Exec(env, proc);
    PS_Release_Item(env, &condition);
    PS_Release_Item(env, &proc);
    return nullptr;
}

PS_Item *PS_Function_ifelse(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY, PS_TYPE_ARRAY, PS_TYPE_BOOLEAN))
        return e;
    if (!PS_Is_Procedure(PS_Get_Operand(env, 1)) || !PS_Is_Procedure(PS_Get_Operand(env, 2)))
        return PS_Error(env, "typecheck");
    if (PS_Exec_Full(env))
        return PS_Error(env, "limitcheck");
    // Operands come off in reverse: the procedure on top is the one for false.
    PS_Item *second = PS_Pop_Operand(env);
    PS_Item *first = PS_Pop_Operand(env);
    PS_Item *condition = PS_Pop_Operand(env);
    PS_Push_Exec(env, condition->value.boolean ? first : second);
    PS_Release_Item(env, &condition);
    PS_Release_Item(env, &first);
    PS_Release_Item(env, &second);
    return nullptr;
}

PS_Item *PS_Function_loop(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY))
        return e;
    if (!PS_Is_Procedure(PS_Get_Operand(env, 1)))
        return PS_Error(env, "typecheck");
    if (PS_Exec_Full(env))
        return PS_Error(env, "limitcheck");
    PS_Item *proc = PS_Pop_Operand(env);
    env->exit = env->stop = 0;
    // The loop has no count or limit of its own, so it lasts until one of these flags is set. The
    // procedure is pushed anew for each pass from the reference held here.
    while (!env->exit && !env->stop && !env->halted) {
        PS_Push_Exec(env, proc);
        PS_Run(env);
    }
    env->exit = env->stop = 0;
    PS_Release_Item(env, &proc);
    return nullptr;
}

PS_Item *PS_Function_for(PS_Environment *env)
{
    const int number = PS_TYPE_INTEGER | PS_TYPE_REAL;
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY, number, number, number))
        return e;
    if (!PS_Is_Procedure(PS_Get_Operand(env, 1)))
        return PS_Error(env, "typecheck");
    if (PS_Exec_Full(env))
        return PS_Error(env, "limitcheck");
    PS_Item *proc = PS_Pop_Operand(env);
    PS_Item *limitItem = PS_Pop_Operand(env);
    PS_Item *incrementItem = PS_Pop_Operand(env);
    PS_Item *initialItem = PS_Pop_Operand(env);
    // The limit's type plays no part: 0 1 2.5 for hands the procedure the integers 0, 1 and 2,
    // while a real start or increment makes every control value real.
    const bool integers = initialItem->type == PS_TYPE_INTEGER && incrementItem->type == PS_TYPE_INTEGER;
    float control = PS_Number_Value(initialItem);
    const float increment = PS_Number_Value(incrementItem), limit = PS_Number_Value(limitItem);
    PS_Release_Item(env, &limitItem);
    PS_Release_Item(env, &incrementItem);
    PS_Release_Item(env, &initialItem);
    // The sign of the increment picks the test, so 10 -3 1 runs with 10, 7, 4 and 1. An increment
    // of 0 uses the downward test and, if that passes, repeats until exit or a halt.
    while (loopGoesOn(env) && (increment > 0 ? control <= limit : control >= limit)) {
        if (integers) {
            // A control value past 32 bits (a float loop that ran that far) stays in range.
            const double c = double(control);
            // The comparison is made before the cast, because converting a value outside the range
            // of int32_t is undefined in C++.
            const int32_t i = c >= 2147483647.0 ? INT32_MAX : c <= -2147483648.0 ? INT32_MIN : int32_t(c);
            PS_Push_New(env, PS_Create_Integer_Item(env, i));
        } else {
            PS_Push_New(env, PS_Create_Real_Item(env, control));
        }
        PS_Push_Exec(env, proc);
        PS_Run(env);
        // At 16777216 a float can no longer take a step of 1: the sum rounds back to 16777216 and
        // the loop ends.
        const float next = control + increment;
        // An increment lost in the float's precision would repeat the same value without end.
        if (next == control && increment != 0)
            break;
        control = next;
    }
    env->exit = 0;
    PS_Release_Item(env, &proc);
    return nullptr;
}

PS_Item *PS_Function_repeat(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY, PS_TYPE_INTEGER))
        return e;
    if (!PS_Is_Procedure(PS_Get_Operand(env, 1)))
        return PS_Error(env, "typecheck");
    if (PS_Exec_Full(env))
        return PS_Error(env, "limitcheck");
    PS_Item *proc = PS_Pop_Operand(env);
    PS_Item *count = PS_Pop_Operand(env);
    // The count is read once, and 0 or a negative number runs nothing and is no error.
    for (int32_t k = count->value.integer; k > 0 && loopGoesOn(env); --k) {
        PS_Push_Exec(env, proc);
        PS_Run(env);
    }
    env->exit = 0;
    PS_Release_Item(env, &count);
    PS_Release_Item(env, &proc);
    return nullptr;
}

// Takes the top item off the exec stack and raises the flag. The enclosing loop tests it when its
// nested run returns, and clears it before ending itself.
PS_Item *PS_Function_exit(PS_Environment *env)
{
    if (PS_Stack_Height(env->execStack) < 1)
        return PS_Error(env, "invalidexit");
    PS_Item *top = PS_Pop_Exec(env);
    PS_Release_Item(env, &top);
    env->exit = 1;
    return nullptr;
}

PS_Item *PS_Function_stop(PS_Environment *env)
{
    if (PS_Stack_Height(env->execStack) < 1)
        return PS_Error(env, "invalidexit");
    PS_Item *top = PS_Pop_Exec(env);
    PS_Release_Item(env, &top);
    env->stop = 1;
    return nullptr;
}

PS_Item *PS_Function_stopped(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 1))
        return e;
    if (PS_Exec_Full(env))
        return PS_Error(env, "limitcheck");
    // Both flags are set up before the nested run, so that a stop left from earlier is not taken
    // for one raised by this item.
    env->inStopped = 1;
    env->stop = 0;
    PS_Item *item = PS_Pop_Operand(env);
    PS_Push_Exec(env, item);
    PS_Run(env);
    PS_Release_Item(env, &item);
    // The answer is true when the run ended with stop set. It has to be made before the next line
    // clears the flag.
    PS_Push_New(env, PS_Create_Boolean_Item(env, env->stop != 0));
    env->inStopped = env->stop = 0;
    return nullptr;
}

PS_Item *PS_Function_countexecstack(PS_Environment *env)
{
    PS_Push_New(env, PS_Create_Integer_Item(env, PS_Stack_Height(env->execStack)));
    return nullptr;
}

PS_Item *PS_Function_execstack(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY))
        return e;
    PS_Item *array = PS_Get_Operand(env, 1);
    const int32_t n = PS_Stack_Height(env->execStack);
    if (array->access != 0)
        return PS_Error(env, "invalidaccess");
    // A longer array is accepted, and its slots past n keep what they held.
    if (PS_Array_Length(array) < n)
        return PS_Error(env, "rangecheck");
    array = PS_Pop_Operand(env);
    // PS_Get_Exec counts from the top, so n - i reverses the order: with 3 items, slot 1 gets item
    // 3, the bottom one, and slot 3 gets the top.
    for (int32_t i = 0; i < n; ++i)
        PS_Array_Put(env, array, i + 1, PS_Get_Exec(env, n - i));
    // The result covers just the n filled slots. It begins at the array's own start, as the array
    // may itself be an interval of a larger one.
    PS_Push_New(env, PS_Create_Subarray_Item(env, array, PS_Array_Start(array), n));
    PS_Release_Item(env, &array);
    return nullptr;
}

PS_Item *PS_Function_quit(PS_Environment *env)
{
    if (!env)
        std::printf("(PS_Control_Operator : quit) Fatal Environment NIL!!\n");
    return nullptr;
}

PS_Item *PS_Function_start(PS_Environment *env)
{
    if (!env)
        std::printf("PS_Arith_Operator : start) Fatal Environment NIL!!\n");
    return nullptr;
}
