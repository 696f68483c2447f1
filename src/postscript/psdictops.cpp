// The dictionary operators: dictionaries made and searched, the dictionary stack, the
// environment's own dictionaries, and bind.
#include "psoperators.h"

#include "pscopy.h"
#include "psdict.h"
#include "psdump.h"
#include "pserror.h"
#include "psopshared.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Replaces the name in the slot by the operator it stands for, unless the name is held
// elsewhere too.
void bindName(PS_Environment *env, PS_Item **slot)
{
    // The error from PS_Load is released instead of returned, so a name that cannot be looked up
    // does not make bind fail; where value is null the name simply stays.
    PS_Item *value = nullptr;
    PS_Item *e = PS_Load(env, *slot, &value);
    PS_Release_Item(env, &e);
    if (value && value->type == PS_TYPE_OpCode && PS_Item_Refs(*slot) == 1) {
        PS_Release_Item(env, slot);
        *slot = value;
        // The slot needs a reference of its own, because the one that PS_Load gave to value is
        // released just below.
        PS_Ref_Item(value);
    }
    PS_Release_Item(env, &value);
}

bool bindable(const PS_Item *item)
{
    // Access 1 and 2, which PS_Dump_Item prints as r and e, rule an item out. Literal items are
    // skipped as well, so a nested array that is data keeps its names.
    return item && item->executable == 1 && item->access != 1 && item->access != 2;
}

// Every array reached is bound once, by a walk with its own list of pending arrays: a procedure
// that holds itself ends, and deep nesting takes no C stack.
void bindArray(PS_Environment *env, PS_Item *top)
{
    // The key is the interval, not the body alone: two subarrays of one body with different bounds
    // are each walked, while two items with the same bounds are walked once.
    std::set<std::tuple<const PS_Array_Body *, int32_t, int32_t>> seen;
    // The list holds plain pointers without references. That works because the walk replaces names
    // only and leaves every array in its slot.
    std::vector<PS_Item *> pending{top};
    int64_t visited = 0;
    while (!pending.empty()) {
        PS_Item *array = pending.back();
        pending.pop_back();
        PS_Array_Interval *iv = array->value.array;
        if (!iv || !iv->body || !seen.insert({iv->body, iv->start, iv->length}).second)
            continue;
        PS_Array_Body *body = iv->body;
        visited += iv->length;
        for (int32_t k = 1; k <= iv->length; ++k) {
            // Both start and k count from 1, so start 3 with k 2 gives slot 3, counted from 0. The
            // sum is made in 64 bits so that it cannot overflow.
            const int64_t slot = int64_t(iv->start) + k - 2;
            if (slot < 0 || slot >= body->count)
                break;
            PS_Item *element = body->slots[slot];
            if (!bindable(element))
                continue;
            if (element->type == PS_TYPE_ARRAY)
                pending.push_back(element);
            else if (element->type == PS_TYPE_NAME)
                bindName(env, &body->slots[slot]);
        }
    }
    // The work is charged once, after the walk, as the summed lengths of the distinct intervals.
    PS_Charge_Work(env, visited);
}

} // namespace

PS_Item *PS_Function_dict(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_INTEGER | PS_TYPE_REAL))
        return e;
    const PS_Item *a = PS_Get_Operand(env, 1);
    // A real request is cut towards zero: 2.9 asks for 2 entries, and -0.5 becomes a zero that
    // passes the range test.
    const double request = a->type == PS_TYPE_INTEGER ? double(a->value.integer) : std::trunc(double(a->value.real));
    // Written as a negation so that a value that is not a number is refused too; a plain test for
    // less than zero would let it through.
    if (!(request >= 0))
        return PS_Error(env, "rangecheck");
    // This limit must come before the conversions to integer types further down, which need a
    // bounded value.
    if (request > PS_MAX_DICT_REQUEST)
        return PS_Error(env, "limitcheck");
    // Estimates one key pointer and one value pointer for each entry: with 8-byte pointers, 100
    // entries count as 1600 bytes.
    if (PS_VM_Exhausted(int64_t(request) * 2 * int64_t(sizeof(PS_Item *))))
        return PS_Error(env, "VMerror");
    PS_Charge_Work(env, int64_t(request));
    PS_Item *d = PS_Create_Dict_Item(env, int32_t(request));
    if (!d)
        return PS_Error(env, "VMerror");
    // The size operand goes only once the dictionary exists, so each error above leaves it on the
    // stack.
    PS_Drop_Operand(env);
    PS_Push_Operand(env, d);
    return nullptr;
}

PS_Item *PS_Function_maxlength(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_DICT))
        return e;
    const PS_Dict *d = PS_Get_Operand(env, 1)->value.dict;
    // The capacity is read before the operand is dropped, since that drop may release the
    // dictionary d points into.
    const int32_t capacity = d ? d->capacity : 0;
    PS_Drop_Operand(env);
    PS_Push_New(env, PS_Create_Integer_Item(env, capacity));
    return nullptr;
}

PS_Item *PS_Function_begin(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_DICT))
        return e;
    const int32_t before = PS_Stack_Height(env->dictStack);
    PS_Push_Dict(env, PS_Get_Operand(env, 1));
    // PS_Push_Dict reports nothing, so a full stack shows only in its unchanged height. The
    // operand is still in place then.
    if (PS_Stack_Height(env->dictStack) == before)
        return PS_Error(env, "dictstackoverflow");
    PS_Drop_Operand(env);
    return nullptr;
}

PS_Item *PS_Function_end(PS_Environment *env)
{
    // The two lowest dictionaries cannot be popped: at height 3 one goes, at height 2 the operator
    // fails.
    if (PS_Stack_Height(env->dictStack) <= 2)
        return PS_Error(env, "dictstackunderflow");
    PS_Item *d = PS_Pop_Dict(env);
    PS_Release_Item(env, &d);
    return nullptr;
}

PS_Item *PS_Function_def(PS_Environment *env)
{
    // The entry is made from the operands where they lie and then they are dropped together; on
    // an error they stay, as the pops and pushes back leave them.
    if (PS_Stack *s = PS_Stack_Of(env->operandStack); s && s->top >= 2) {
        // The top counts the filled slots: with top 5, the key is in slot 3 and the value in slot
        // 4.
        PS_Item *key = s->slots[s->top - 2], *value = s->slots[s->top - 1];
        if (key && value) {
            PS_Item *e = PS_Def(env, key, value);
            if (!e)
                PS_Drop_Stack_Top(env, s, 2);
            return e;
        }
    }
    if (PS_Item *e = PS_Check_Count(env, 2))
        return e;
    // The popped references belong to this function. Pushing back after an error takes new ones,
    // so the two releases at the end are due on both outcomes.
    PS_Item *value = PS_Pop_Operand(env);
    PS_Item *key = PS_Pop_Operand(env);
    PS_Item *e = PS_Def(env, key, value);
    if (e) {
        PS_Push_Operand(env, key);
        PS_Push_Operand(env, value);
    }
    PS_Release_Item(env, &key);
    PS_Release_Item(env, &value);
    return e;
}

PS_Item *PS_Function_load(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 1))
        return e;
    PS_Item *value = nullptr;
    if (PS_Item *e = PS_Load(env, PS_Get_Operand(env, 1), &value))
        return e;
    // The key is dropped only after the lookup succeeded, so a failed load leaves it on the stack.
    PS_Drop_Operand(env);
    PS_Push_Operand(env, value);
    PS_Release_Item(env, &value);
    return nullptr;
}

PS_Item *PS_Function_store(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 2))
        return e;
    PS_Item *value = PS_Pop_Operand(env);
    PS_Item *key = PS_Pop_Operand(env);
    PS_Item *holder = nullptr;
    int32_t slot = -1;
    PS_Where(env, key, &holder, &slot);
    // A key found anywhere on the dictionary stack is replaced in the dictionary that holds it;
    // otherwise store acts like def. The holder is only borrowed and is not released here.
    PS_Item *e = holder ? PS_Dict_Put(env, holder, key, value) : PS_Def(env, key, value);
    if (e) {
        PS_Push_Operand(env, key);
        PS_Push_Operand(env, value);
    }
    PS_Release_Item(env, &key);
    PS_Release_Item(env, &value);
    return e;
}

PS_Item *PS_Function_known(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 2))
        return e;
    if (PS_Item *e = PS_Check_Type(env, PS_Get_Operand(env, 2), PS_TYPE_DICT))
        return e;
    // The key may be of any type, and a negative slot means it is absent. The search has to finish
    // before the drops, which may release both operands.
    const bool found = PS_Dict_Find_Slot(PS_Get_Operand(env, 2), PS_Get_Operand(env, 1)) >= 0;
    PS_Drop_Operand(env);
    PS_Drop_Operand(env);
    PS_Push_New(env, PS_Create_Boolean_Item(env, found));
    return nullptr;
}

PS_Item *PS_Function_where(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 1))
        return e;
    PS_Item *holder = nullptr;
    int32_t slot = -1;
    PS_Where(env, PS_Get_Operand(env, 1), &holder, &slot);
    // A hit replaces one operand by two, the dictionary and true, so it needs one more place; a
    // miss swaps one for one. Testing before the drop keeps the key on the stack when there is no
    // room.
    if (holder && !PS_Operand_Room(env, 1))
        return PS_Error(env, "stackoverflow");
    PS_Drop_Operand(env);
    if (holder)
        PS_Push_Operand(env, holder);
    PS_Push_New(env, PS_Create_Boolean_Item(env, holder != nullptr));
    return nullptr;
}

PS_Item *PS_Function_currentdict(PS_Environment *env)
{
    PS_Item *top = PS_Get_Dict(env, 1);
    if (!top)
        return PS_Error(env, "dictstackunderflow");
    PS_Push_New(env, PS_Copy_Item(env, top));
    return nullptr;
}

PS_Item *PS_Function_countdictstack(PS_Environment *env)
{
    PS_Push_New(env, PS_Create_Integer_Item(env, PS_Stack_Height(env->dictStack)));
    return nullptr;
}

PS_Item *PS_Function_dictstack(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY))
        return e;
    PS_Item *array = PS_Get_Operand(env, 1);
    const int32_t n = PS_Stack_Height(env->dictStack);
    if (array->access != 0)
        return PS_Error(env, "invalidaccess");
    if (PS_Array_Length(array) < n)
        return PS_Error(env, "rangecheck");
    // Popping hands the array's reference to this function, which keeps it alive until the result
    // has been made.
    array = PS_Pop_Operand(env);
    // Depth counts from the top, so the order is turned round: with 3 dictionaries, elements 1, 2
    // and 3 take depths 3, 2 and 1, the bottom one first.
    for (int32_t i = 0; i < n; ++i)
        PS_Array_Put(env, array, i + 1, PS_Get_Dict(env, n - i));
    // The result covers only the filled part: an array of 10 with 3 dictionaries gives a subarray
    // of 3.
    PS_Push_New(env, PS_Create_Subarray_Item(env, array, PS_Array_Start(array), n));
    PS_Release_Item(env, &array);
    return nullptr;
}

PS_Item *PS_Function_errordict(PS_Environment *env)
{
    PS_Push_Operand(env, env->errordict);
    return nullptr;
}

PS_Item *PS_Function_systemdict(PS_Environment *env)
{
    PS_Push_Operand(env, env->systemdict);
    return nullptr;
}

PS_Item *PS_Function_userdict(PS_Environment *env)
{
    PS_Push_Operand(env, env->userdict);
    return nullptr;
}

PS_Item *PS_Function_procset(PS_Environment *env)
{
    PS_Push_Operand(env, env->procsetdict);
    return nullptr;
}

PS_Item *PS_Function_bind(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY))
        return e;
    PS_Item *array = PS_Get_Operand(env, 1);
    // An array that may not be changed is no error; it stays on the stack as it is. Binding works
    // in place, so the operand is never popped.
    if (!bindable(array))
        return nullptr;
    bindArray(env, array);
    if (env->trace) {
        std::printf("B> ");
        PS_Dump_Array(array, 0);
        std::printf("\n");
        std::fflush(stdout);
    }
    return nullptr;
}
