// The relational, boolean and bitwise operators. Strings and names are equal when their texts
// are equal without trailing blanks; arrays are equal when they hold the very same items.
#include "psoperators.h"

#include "pserror.h"
#include "psfile.h"
#include "psopshared.h"

namespace {

// The type constants are bits, so one mask lets an operand be any of several types. Each operand
// is checked on its own, and a mix such as a string with a number has to be refused afterwards.
constexpr int kComparable = PS_TYPE_INTEGER | PS_TYPE_REAL | PS_TYPE_STRING;
constexpr int kLogical = PS_TYPE_INTEGER | PS_TYPE_BOOLEAN;

// The item must be a string or a name. A name item without a text counts as empty.
PS_String keyText(const PS_Item *item)
{
    if (item->type == PS_TYPE_STRING)
        return PS_String_Text(item).trimRight();
    return item->value.name ? item->value.name->trimRight() : PS_String();
}

// The type of b picks the rule, and each case then checks the type of a itself, so unlike types
// give false and not an error. Numbers are the exception to equal types, as are strings with
// names.
bool equal(PS_Environment *env, const PS_Item *a, const PS_Item *b)
{
    switch (b->type) {
    case PS_TYPE_INTEGER:
        // An integer and a real meet in double, which holds both exactly: the integer 16777217
        // differs from the real 16777216, where a comparison in float would round them together.
        return (a->type == PS_TYPE_INTEGER && a->value.integer == b->value.integer) ||
               (a->type == PS_TYPE_REAL && double(a->value.real) == double(b->value.integer));
    case PS_TYPE_REAL:
        return (a->type == PS_TYPE_REAL && a->value.real == b->value.real) ||
               (a->type == PS_TYPE_INTEGER && double(a->value.integer) == double(b->value.real));
    case PS_TYPE_BOOLEAN:
        return a->type == PS_TYPE_BOOLEAN && a->value.boolean == b->value.boolean;
    case PS_TYPE_ARRAY: {
        if (a->type != PS_TYPE_ARRAY || PS_Array_Length(a) != PS_Array_Length(b))
            return false;
        // The full length is charged before the loop, even if the first elements already differ.
        PS_Charge_Work(env, PS_Array_Length(b));
        // Elements count from 1 and are compared by address. Two arrays built apart can differ
        // although they print alike; two empty arrays are equal.
        for (int32_t k = 1; k <= PS_Array_Length(b); ++k)
            if (PS_Array_Element(a, k) != PS_Array_Element(b, k))
                return false;
        return true;
    }
    case PS_TYPE_STRING:
    case PS_TYPE_NAME:
        PS_Charge_Work(env, PS_Value_Length(b));
        // A string and a name can be equal: the string "abc" with two blanks behind it matches the
        // name abc.
        return (a->type == PS_TYPE_STRING || a->type == PS_TYPE_NAME) && keyText(a) == keyText(b);
    case PS_TYPE_DICT:
        return a->type == PS_TYPE_DICT && a->value.dict == b->value.dict;
    case PS_TYPE_OpCode:
        return a->type == PS_TYPE_OpCode && a->value.opcode == b->value.opcode && a->function == b->function;
    case PS_TYPE_FILE: {
        if (a->type != PS_TYPE_FILE)
            return false;
        const PS_File_Record *ra = PS_File_Of(const_cast<PS_Item *>(a));
        const PS_File_Record *rb = PS_File_Of(const_cast<PS_Item *>(b));
        // Two file objects are equal when name and access agree, even if their records are
        // separate. Without a record on either side the answer is false.
        return ra && rb && ra->fileName == rb->fileName && ra->access == rb->access;
    }
    case PS_TYPE_STACK:
        return a->type == PS_TYPE_STACK && a->value.stack == b->value.stack;
    case PS_TYPE_SAVE:
        // A save object equals only itself, as in the PostScript language.
        return a == b;
    // Nothing beyond the type is compared for these.
    case PS_TYPE_MARK:
    case PS_TYPE_NULL:
    case PS_TYPE_PROC:
        return a->type == b->type;
    default:
        return false;
    }
}

// Replaces the two operands of a binary operator by the result. The value must be worked out
// before the call, since dropping the operands may free them.
PS_Item *pushBoolean(PS_Environment *env, bool value)
{
    PS_Drop_Operand(env);
    PS_Drop_Operand(env);
    PS_Push_New(env, PS_Create_Boolean_Item(env, value));
    return nullptr;
}

enum class Order { Ge, Gt, Le, Lt };

// Reduces both operands to one sign in c, below, at or above zero, from which the four orders are
// read. The top of the stack is the right-hand side: 3 5 lt asks whether 3 is less than 5.
PS_Item *compare(PS_Environment *env, Order order)
{
    if (PS_Item *e = PS_Check_Operands(env, kComparable, kComparable))
        return e;
    const PS_Item *b = PS_Get_Operand(env, 1), *a = PS_Get_Operand(env, 2);
    const bool bString = b->type == PS_TYPE_STRING, aString = a->type == PS_TYPE_STRING;
    // The mask lets a string through beside a number, but there is no order between them.
    if (aString != bString)
        return PS_Error(env, "typecheck");
    int c;
    if (bString) {
        PS_Charge_Work(env, PS_String_Length(a) + PS_String_Length(b));
        // Trailing blanks do not count here either, so strings that eq calls equal also give c =
        // 0.
        c = PS_String_Text(a).trimRight().compare(PS_String_Text(b).trimRight());
    } else {
        const float x = PS_Number_Value(a), y = PS_Number_Value(b);
        // NaN compares as neither smaller nor larger nor equal: every order is false.
        if (!(x == x) || !(y == y))
            return pushBoolean(env, false);
        c = x < y ? -1 : x > y ? 1 : 0;
    }
    switch (order) {
    case Order::Ge: return pushBoolean(env, c >= 0);
    case Order::Gt: return pushBoolean(env, c > 0);
    case Order::Le: return pushBoolean(env, c <= 0);
    default: return pushBoolean(env, c < 0);
    }
}

enum class Logic { And, Or, Xor };

// Two booleans are combined as truth values and two integers bit by bit: 12 and 10 give 8 with
// And, 14 with Or and 6 with Xor. A boolean with an integer is a typecheck.
PS_Item *logic(PS_Environment *env, Logic op)
{
    if (PS_Item *e = PS_Check_Operands(env, kLogical, kLogical))
        return e;
    const PS_Item *b = PS_Get_Operand(env, 1), *a = PS_Get_Operand(env, 2);
    if (a->type != b->type)
        return PS_Error(env, "typecheck");
    PS_Item *result;
    if (b->type == PS_TYPE_BOOLEAN) {
        // Reduced to true or false first, so that x != y is a proper exclusive or even if the
        // stored values are different nonzero numbers.
        const bool x = a->value.boolean != 0, y = b->value.boolean != 0;
        result = PS_Create_Boolean_Item(env, op == Logic::And ? x && y : op == Logic::Or ? x || y : x != y);
    } else {
        const int32_t x = a->value.integer, y = b->value.integer;
        result = PS_Create_Integer_Item(env, op == Logic::And ? x & y : op == Logic::Or ? x | y : x ^ y);
    }
    // The operands go only after the result exists, as a and b point at them until then.
    PS_Drop_Operand(env);
    PS_Drop_Operand(env);
    PS_Push_New(env, result);
    return nullptr;
}

} // namespace

PS_Item *PS_Function_eq(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 2))
        return e;
    // equal runs as an argument, so it is finished before pushBoolean drops the two items.
    return pushBoolean(env, equal(env, PS_Get_Operand(env, 2), PS_Get_Operand(env, 1)));
}

PS_Item *PS_Function_ne(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 2))
        return e;
    return pushBoolean(env, !equal(env, PS_Get_Operand(env, 2), PS_Get_Operand(env, 1)));
}

PS_Item *PS_Function_ge(PS_Environment *env) { return compare(env, Order::Ge); }
PS_Item *PS_Function_gt(PS_Environment *env) { return compare(env, Order::Gt); }
PS_Item *PS_Function_le(PS_Environment *env) { return compare(env, Order::Le); }
PS_Item *PS_Function_lt(PS_Environment *env) { return compare(env, Order::Lt); }
PS_Item *PS_Function_and(PS_Environment *env) { return logic(env, Logic::And); }
PS_Item *PS_Function_or(PS_Environment *env) { return logic(env, Logic::Or); }
PS_Item *PS_Function_xor(PS_Environment *env) { return logic(env, Logic::Xor); }

PS_Item *PS_Function_not(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, kLogical))
        return e;
    const PS_Item *a = PS_Get_Operand(env, 1);
    // A boolean is negated, an integer has all its bits turned over: 5 becomes -6.
    PS_Item *result = a->type == PS_TYPE_BOOLEAN ? PS_Create_Boolean_Item(env, a->value.boolean == 0)
                                                 : PS_Create_Integer_Item(env, ~a->value.integer);
    PS_Drop_Operand(env);
    PS_Push_New(env, result);
    return nullptr;
}

PS_Item *PS_Function_bitshift(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_INTEGER, PS_TYPE_INTEGER))
        return e;
    // Both values are copied out, so the operands can be dropped later without harm to the result.
    const int32_t a = PS_Get_Operand(env, 2)->value.integer, s = PS_Get_Operand(env, 1)->value.integer;
    // A shift of 0 leaves the number as it is; a positive one goes left, a negative one right. The
    // count is taken modulo 32 because C++ leaves a shift of 32 bits or more undefined.
    int32_t r = a;
    if (s > 0)
        r = int32_t(uint32_t(a) << (s % 32));
    else if (s < 0)
        r = a >> int32_t((-int64_t(s)) % 32);
    PS_Drop_Operand(env);
    PS_Drop_Operand(env);
    PS_Push_New(env, PS_Create_Integer_Item(env, r));
    return nullptr;
}
