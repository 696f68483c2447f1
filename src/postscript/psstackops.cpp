// The operand stack operators, and copy, which also copies arrays, strings and dictionaries
// into one another.
#include "psoperators.h"

#include "pscopy.h"
#include "psdict.h"
#include "pserror.h"
#include "psopshared.h"

#include <cstring>
#include <vector>

namespace {

// Points at the bottom operand, so the top n begin at height minus n. Moving pointers within these
// slots changes no reference counts.
PS_Item **operandSlots(PS_Environment *env)
{
    return env->operandStack->value.stack->slots;
}

// The caller has already popped n, so the height checked here leaves it out. Each failure pushes n
// back before raising the error, and nothing is copied until all checks have passed.
PS_Item *copyStackItems(PS_Environment *env, PS_Item *n)
{
    const int32_t count = n->value.integer;
    if (count < 0) {
        PS_Push_Back(env, n);
        return PS_Error(env, "rangecheck");
    }
    if (PS_Stack_Height(env->operandStack) < count) {
        PS_Push_Back(env, n);
        return PS_Error(env, "stackunderflow");
    }
    if (!PS_Operand_Room(env, count)) {
        PS_Push_Back(env, n);
        return PS_Error(env, "stackoverflow");
    }
    PS_Release_Item(env, &n);
    PS_Charge_Work(env, count);
    // The depth stays at count while the stack grows by one each pass, so each read lands one item
    // higher. With a b c and count 3, the passes copy a, then b, then c, giving a b c a b c.
    for (int32_t k = 0; k < count; ++k)
        PS_Push_New(env, PS_Copy_Item(env, PS_Get_Operand(env, count)));
    return nullptr;
}

// The target is already popped, which leaves the source at depth 1. A longer target is allowed:
// only its first elements are overwritten, and the result covers just those.
PS_Item *copyArray(PS_Environment *env, PS_Item *target)
{
    PS_Item *source = PS_Get_Operand(env, 1);
    if (!source || source->type != PS_TYPE_ARRAY) {
        PS_Push_Back(env, target);
        return PS_Error(env, "invalidaccess");
    }
    const int32_t n = PS_Array_Length(source);
    if (PS_Array_Length(target) < n) {
        PS_Push_Back(env, target);
        return PS_Error(env, "rangecheck");
    }
    source = PS_Pop_Operand(env);
    PS_Charge_Work(env, n);
    // Copied before any is stored: source and target may be intervals of one body.
    std::vector<PS_Item *> copies(size_t(n > 0 ? n : 0));
    // A direct copy would go wrong on overlap: with a b c as source and a target starting one
    // element later, it would store a, a, a. The reference taken on each copy holds it until the
    // second loop has stored it.
    for (int32_t i = 0; i < n; ++i) {
        copies[size_t(i)] = PS_Copy_Item(env, PS_Array_Element(source, i + 1));
        PS_Ref_Item(copies[size_t(i)]);
    }
    for (int32_t i = 0; i < n; ++i) {
        PS_Array_Put(env, target, i + 1, copies[size_t(i)]);
        PS_Release_Item(env, &copies[size_t(i)]);
    }
    // The result is the first n elements of target, not all of it: copying 3 elements into an
    // array of 5 pushes an interval of length 3.
    PS_Push_New(env, PS_Create_Subarray_Item(env, target, PS_Array_Start(target), n));
    PS_Release_Item(env, &target);
    PS_Release_Item(env, &source);
    return nullptr;
}

// Writes the bytes straight into the target's body, so other strings over the same body see the
// change. As with arrays, the result is the target's first n characters.
PS_Item *copyString(PS_Environment *env, PS_Item *target)
{
    PS_Item *source = PS_Get_Operand(env, 1);
    if (!source || source->type != PS_TYPE_STRING) {
        PS_Push_Back(env, target);
        return PS_Error(env, "invalidaccess");
    }
    const int32_t n = PS_String_Length(source);
    if (PS_String_Length(target) < n) {
        PS_Push_Back(env, target);
        return PS_Error(env, "rangecheck");
    }
    source = PS_Pop_Operand(env);
    PS_Charge_Work(env, n);
    if (n > 0) {
        const PS_String_Interval *from = source->value.string, *to = target->value.string;
        // Source and target may be overlapping intervals of one body, which memmove allows and
        // memcpy does not.
        std::memmove(to->body->text[to->start], from->body->text[from->start], size_t(n));
    }
    PS_Push_New(env, PS_Create_Substring_Item(env, target, PS_String_Start(target), n));
    PS_Release_Item(env, &target);
    PS_Release_Item(env, &source);
    return nullptr;
}

PS_Item *copyDict(PS_Environment *env, PS_Item *target)
{
    PS_Item *source = PS_Get_Operand(env, 1);
    if (!source || source->type != PS_TYPE_DICT) {
        PS_Push_Back(env, target);
        return PS_Error(env, "invalidaccess");
    }
    const PS_Dict *from = source->value.dict, *to = target->value.dict;
    // Capacities are compared, not the numbers of entries: a source with room for 10 that holds 2
    // pairs is refused by a target with room for 5. The target must also be empty, so no existing
    // key can be replaced.
    if (!from || !to || to->capacity < from->capacity || to->used > 0) {
        PS_Push_Back(env, target);
        return PS_Error(env, "rangecheck");
    }
    source = PS_Pop_Operand(env);
    // Charged by capacity because the loop visits each slot, the empty ones included.
    PS_Charge_Work(env, from->capacity);
    // Each pair goes in through the put, which finds it a slot that the target's own probes
    // reach; the source's slot indexes only fit a dictionary of the same capacity.
    for (int32_t i = 0; i < from->capacity; ++i)
        if (from->keys[i]) {
            PS_Item *e = PS_Dict_Put(env, target, from->keys[i], from->values[i]);
            PS_Release_Item(env, &e);
        }
    // Pushed before the local reference is released, so the target stays alive in between. Unlike
    // arrays and strings, the target item itself is the result.
    PS_Push_Operand(env, target);
    PS_Release_Item(env, &target);
    PS_Release_Item(env, &source);
    return nullptr;
}

} // namespace

// A positive j moves items towards the top, and those pushed off it come in at the bottom of the
// group: a b c with n 3 and j 1 becomes c a b. Unusable arguments are ignored without an error, so
// operators must check the height themselves first.
void PS_Roll_Stack(PS_Environment *env, int32_t n, int32_t j)
{
    if (n <= 0 || j == 0 || PS_Stack_Height(env->operandStack) < n)
        return;
    // Brings j into 0 to n - 1, negative values included: j -1 with n 3 gives -1, then 2, then 2.
    // The sum is 64-bit because it can reach almost twice n.
    int32_t shift = int32_t(((int64_t(j) % n) + n) % n);
    if (shift == 0)
        return;
    PS_Charge_Work(env, n);
    // The top n slots, rotated by shift towards the top by following each cycle with one held item.
    PS_Item **slots = operandSlots(env) + (PS_Stack_Height(env->operandStack) - n);
    int32_t moved = 0;
    // One cycle need not reach each slot, so the outer loop starts new ones until n moves are
    // done. With n 4 and shift 2, start 0 settles slots 0 and 2, and start 1 settles slots 1 and
    // 3.
    for (int32_t start = 0; moved < n; ++start) {
        PS_Item *held = slots[start];
        int32_t at = start;
        for (;;) {
            const int32_t from = int32_t((int64_t(at) - shift + n) % n);
            ++moved;
            if (from == start) {
                slots[at] = held;
                break;
            }
            slots[at] = slots[from];
            at = from;
        }
    }
}

PS_Item *PS_Function_pop(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 1))
        return e;
    PS_Drop_Operand(env);
    return nullptr;
}

PS_Item *PS_Function_exch(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 2))
        return e;
    PS_Roll_Stack(env, 2, 1);
    return nullptr;
}

// Pushes the same item again, where copy with a count makes new items through PS_Copy_Item.
PS_Item *PS_Function_dup(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 1))
        return e;
    if (!PS_Operand_Room(env, 1))
        return PS_Error(env, "stackoverflow");
    PS_Push_Operand(env, PS_Get_Operand(env, 1));
    return nullptr;
}

// Once popped, top belongs to the helper, which must either push it back on an error or release
// it. The type check leaves dictionaries as the only case for the default branch.
PS_Item *PS_Function_copy(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_INTEGER | PS_TYPE_ARRAY | PS_TYPE_STRING | PS_TYPE_DICT))
        return e;
    PS_Item *top = PS_Pop_Operand(env);
    switch (top->type) {
    case PS_TYPE_INTEGER:
        return copyStackItems(env, top);
    case PS_TYPE_ARRAY:
        return copyArray(env, top);
    case PS_TYPE_STRING:
        return copyString(env, top);
    default:
        return copyDict(env, top);
    }
}

PS_Item *PS_Function_index(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_INTEGER))
        return e;
    const int32_t n = PS_Get_Operand(env, 1)->value.integer;
    if (n < 0)
        return PS_Error(env, "rangecheck");
    // One item is n itself, and index n needs n + 1 more below it. The sum is 64-bit so that the
    // largest n cannot overflow.
    if (PS_Stack_Height(env->operandStack) - 1 < int64_t(n) + 1)
        return PS_Error(env, "stackunderflow");
    PS_Drop_Operand(env);
    // With n gone, index 0 is depth 1, the top item. The drop has freed a slot, so no room check
    // is needed.
    PS_Push_Operand(env, PS_Get_Operand(env, n + 1));
    return nullptr;
}

// The operands are only read until all checks have passed, so an error leaves them in place with
// no push back. A zero n is accepted: both operands go and the roll does nothing.
PS_Item *PS_Function_roll(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_INTEGER, PS_TYPE_INTEGER))
        return e;
    const int32_t j = PS_Get_Operand(env, 1)->value.integer, n = PS_Get_Operand(env, 2)->value.integer;
    if (n < 0)
        return PS_Error(env, "rangecheck");
    if (PS_Stack_Height(env->operandStack) - 2 < n)
        return PS_Error(env, "stackunderflow");
    PS_Drop_Operand(env);
    PS_Drop_Operand(env);
    PS_Roll_Stack(env, n, j);
    return nullptr;
}

PS_Item *PS_Function_clear(PS_Environment *env)
{
    PS_Clear_Operand_Stack(env);
    return nullptr;
}

PS_Item *PS_Function_count(PS_Environment *env)
{
    // The height is taken before the push, so the count does not include itself.
    PS_Push_New(env, PS_Create_Integer_Item(env, PS_Stack_Height(env->operandStack)));
    return nullptr;
}

PS_Item *PS_Function_cleartomark(PS_Environment *env)
{
    PS_Charge_Work(env, PS_Stack_Height(env->operandStack));
    while (PS_Item *top = PS_Pop_Operand(env)) {
        // The type is read first because the release may end the item's life.
        const bool mark = top->type == PS_TYPE_MARK;
        PS_Release_Item(env, &top);
        if (mark)
            return nullptr;
    }
    return PS_Error(env, "unmatchedmark");
}

PS_Item *PS_Function_counttomark(PS_Environment *env)
{
    const int32_t height = PS_Stack_Height(env->operandStack);
    PS_Charge_Work(env, height);
    for (int32_t d = 1; d <= height; ++d)
        if (PS_Get_Operand(env, d)->type == PS_TYPE_MARK) {
            // The mark itself is not counted: a mark at depth 3 has 2 items above it.
            PS_Push_New(env, PS_Create_Integer_Item(env, d - 1));
            return nullptr;
        }
    return PS_Error(env, "stackunderflow");
}
