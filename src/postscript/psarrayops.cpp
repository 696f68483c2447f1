// The array and element access operators: procedures and array literals closed, arrays made,
// elements of arrays, strings and dictionaries read and written, intervals, and forall.
#include "psoperators.h"

#include "psdict.h"
#include "pserror.h"
#include "psexec.h"
#include "psopshared.h"

#include <cstring>
#include <vector>

namespace {

// The type codes are bit flags, so a mask of several can stand wherever an operator accepts more
// than one type.
constexpr int kContainer = PS_TYPE_ARRAY | PS_TYPE_STRING | PS_TYPE_DICT;
constexpr int kSequence = PS_TYPE_ARRAY | PS_TYPE_STRING;
// The largest array a program may make, as the language's own implementation limit.
constexpr int32_t kMaxArray = 65535;

// Gathers the operands above the nearest marker of the type into a new array.
PS_Item *gather(PS_Environment *env, uint16_t marker, int32_t executable)
{
    // Counts the operands above the marker without popping, operand 1 being the top. If no marker
    // turns up, n reaches the stack height and the error leaves every operand in place.
    int32_t n = 0;
    const int32_t height = PS_Stack_Height(env->operandStack);
    while (n < height && PS_Get_Operand(env, n + 1)->type != marker)
        ++n;
    PS_Charge_Work(env, n);
    if (n == height)
        return PS_Error(env, "stackunderflow");
    // Made before anything is popped, so that a failed allocation also leaves the operands as they
    // were.
    PS_Item *array = PS_Create_Array_Item(env, n);
    if (!array)
        return PS_Error(env, "VMerror");
    // The top operand is the last element, so slots fill from the end: with 1 2 3 above the
    // marker, 3 goes to slot 3 first and 1 to slot 1 last. PS_Array_Put counts from 1.
    for (int32_t k = n; k >= 1; --k) {
        PS_Item *e = PS_Pop_Operand(env);
        PS_Array_Put(env, array, k, e);
        PS_Release_Item(env, &e);
    }
    // With the elements gone the marker is on top, and it goes before the array takes its place.
    PS_Drop_Operand(env);
    array->executable = executable;
    PS_Push_Operand(env, array);
    return nullptr;
}

uint8_t *stringBytes(const PS_Item *s)
{
    const PS_String_Interval *iv = s->value.string;
    return reinterpret_cast<uint8_t *>(iv->body->text[iv->start]);
}

// Pops k operands into out (deepest first).
void popOperands(PS_Environment *env, PS_Item **out, int k)
{
    for (int i = k - 1; i >= 0; --i)
        out[i] = PS_Pop_Operand(env);
}

// Undoes popOperands when an operator fails after popping: pushing from the deepest up restores
// the original order. PS_Push_Back hands the popped reference over to the stack, so callers must
// not release the items afterwards, whereas after PS_Push_Operand they still do.
PS_Item *pushBackAll(PS_Environment *env, PS_Item **items, int k, const char *error)
{
    for (int i = 0; i < k; ++i)
        PS_Push_Back(env, items[i]);
    return PS_Error(env, error);
}

void releaseAll(PS_Environment *env, PS_Item **items, int k)
{
    for (int i = 0; i < k; ++i)
        PS_Release_Item(env, &items[i]);
}

// One pass of forall's procedure; false when the loop is to end.
bool runPass(PS_Environment *env, PS_Item *proc)
{
    // The procedure is pushed again for each pass, while the caller keeps its own reference to
    // proc until the whole loop is over.
    PS_Push_Exec(env, proc);
    PS_Run(env);
    return !env->exit && !env->halted;
}

} // namespace

// A procedure is an array with the executable flag set. Its opening marker has a type of its own,
// so a bracket mark inside the braces is gathered as an ordinary element.
PS_Item *PS_Function_braceright(PS_Environment *env)
{
    return gather(env, PS_TYPE_PROC, 1);
}

PS_Item *PS_Function_bracketright(PS_Environment *env)
{
    return gather(env, PS_TYPE_MARK, 0);
}

// Replaces an integer n by an array of n nulls. As in the other operators here, a null return
// means success and anything else is the error. The operand stays on the stack until nothing more
// can fail.
PS_Item *PS_Function_array(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_INTEGER))
        return e;
    const int32_t n = PS_Get_Operand(env, 1)->value.integer;
    if (n < 0)
        return PS_Error(env, "rangecheck");
    if (n > kMaxArray)
        return PS_Error(env, "limitcheck");
    // Tested before the allocation, in 64 bits. At the limit of 65535 elements with 8-byte
    // pointers this asks for 524280 bytes.
    if (PS_VM_Exhausted(int64_t(n) * int64_t(sizeof(PS_Item *))))
        return PS_Error(env, "VMerror");
    PS_Charge_Work(env, n);
    PS_Item *array = PS_Create_Array_Item(env, n);
    // One null item serves all the slots. An empty array needs none, so a null pointer here is a
    // failure only when n is above 0.
    PS_Item *null = n > 0 ? PS_Create_Null_Item(env) : nullptr;
    if (!array || (n > 0 && !null)) {
        // Created items come without a counted reference, so one is taken first to let the release
        // dispose of whichever of the two was made.
        PS_Ref_Item(array);
        PS_Release_Item(env, &array);
        PS_Ref_Item(null);
        PS_Release_Item(env, &null);
        return PS_Error(env, "VMerror");
    }
    // Holds the shared null for the length of the loop. The release below gives up only this
    // reference, and the slots keep theirs.
    PS_Ref_Item(null);
    for (int32_t k = 1; k <= n; ++k)
        PS_Array_Put(env, array, k, null);
    PS_Release_Item(env, &null);
    PS_Drop_Operand(env);
    PS_Push_Operand(env, array);
    return nullptr;
}

// Spreads the elements over the stack with the array on top: an array of 7 and 8 becomes 7 8 and
// then the array. Access of 2 or more bars reading, while writing operators such as astore demand
// 0.
PS_Item *PS_Function_aload(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY))
        return e;
    PS_Item *array = PS_Get_Operand(env, 1);
    if (array->access >= 2)
        return PS_Error(env, "invalidaccess");
    const int32_t n = PS_Array_Length(array);
    // Room for n is enough, because the array is popped before the elements go on and so its own
    // place is already counted.
    if (!PS_Operand_Room(env, n))
        return PS_Error(env, "stackoverflow");
    PS_Charge_Work(env, n);
    array = PS_Pop_Operand(env);
    for (int32_t k = 1; k <= n; ++k)
        PS_Push_Operand(env, PS_Array_Element(array, k));
    PS_Push_Back(env, array);
    return nullptr;
}

// The reverse of aload: the n operands below the array are stored in it, and the filled array is
// left on the stack.
PS_Item *PS_Function_astore(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY))
        return e;
    PS_Item *array = PS_Get_Operand(env, 1);
    const int32_t n = PS_Array_Length(array);
    if (array->access != 0)
        return PS_Error(env, "invalidaccess");
    // The array is itself an operand, so one is taken off the height: an array of 3 needs 4
    // operands in all.
    if (PS_Stack_Height(env->operandStack) - 1 < n)
        return PS_Error(env, "stackunderflow");
    PS_Charge_Work(env, n);
    array = PS_Pop_Operand(env);
    // The topmost value belongs in the last slot, hence the downward count.
    for (int32_t k = n; k >= 1; --k) {
        PS_Item *e = PS_Pop_Operand(env);
        PS_Array_Put(env, array, k, e);
        PS_Release_Item(env, &e);
    }
    PS_Push_Back(env, array);
    return nullptr;
}

PS_Item *PS_Function_length(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, kContainer))
        return e;
    const PS_Item *c = PS_Get_Operand(env, 1);
    // A dictionary reports the entries in use, not its capacity, and one without a body counts as
    // 0.
    const int32_t n = c->type == PS_TYPE_DICT ? (c->value.dict ? c->value.dict->used : 0) : PS_Value_Length(c);
    PS_Drop_Operand(env);
    PS_Push_New(env, PS_Create_Integer_Item(env, n));
    return nullptr;
}

// The types are checked from the top down, so the key comes first in the list, but popOperands
// puts the container in ops[0].
PS_Item *PS_Function_get(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_KEY_TYPES, kContainer))
        return e;
    PS_Item *ops[2];
    popOperands(env, ops, 2);
    PS_Item *container = ops[0], *key = ops[1];
    PS_Item *result = nullptr;
    if (container->type == PS_TYPE_DICT) {
        if (PS_Item *e = PS_Dict_Lookup(env, container, key, &result)) {
            for (PS_Item *&op : ops)
                PS_Push_Back(env, op);
            return e;
        }
    } else {
        if (key->type != PS_TYPE_INTEGER)
            return pushBackAll(env, ops, 2, "typecheck");
        const int32_t i = key->value.integer;
        // The program counts from 0 and PS_Array_Element from 1, so for 3 elements the indices 0
        // to 2 pass and become 1 to 3.
        if (i < 0 || i >= PS_Value_Length(container))
            return pushBackAll(env, ops, 2, "rangecheck");
        if (container->type == PS_TYPE_STRING) {
            result = PS_Create_Integer_Item(env, stringBytes(container)[i]);
            PS_Ref_Item(result);
        } else {
            result = PS_Array_Element(container, i + 1);
            PS_Ref_Item(result);
        }
    }
    // Every branch has to arrive with a reference in result that can be released here. The push
    // comes before the container is let go, since a temporary array may disappear with its last
    // reference and take the element with it.
    PS_Push_Operand(env, result);
    PS_Release_Item(env, &result);
    releaseAll(env, ops, 2);
    return nullptr;
}

PS_Item *PS_Function_put(PS_Environment *env)
{
    // The value on top may be of any type at this point, so only the count and the two operands
    // below it are checked. What the value must be depends on the container and is tested after
    // the pop.
    if (PS_Item *e = PS_Check_Count(env, 3))
        return e;
    if (PS_Item *e = PS_Check_Type(env, PS_Get_Operand(env, 2), PS_KEY_TYPES))
        return e;
    if (PS_Item *e = PS_Check_Type(env, PS_Get_Operand(env, 3), kContainer))
        return e;
    PS_Item *ops[3];
    popOperands(env, ops, 3);
    PS_Item *container = ops[0], *key = ops[1], *value = ops[2];
    if (container->type == PS_TYPE_DICT) {
        if (PS_Item *e = PS_Dict_Put(env, container, key, value)) {
            for (PS_Item *&op : ops)
                PS_Push_Back(env, op);
            return e;
        }
    } else if (container->type == PS_TYPE_STRING) {
        if (key->type != PS_TYPE_INTEGER || value->type != PS_TYPE_INTEGER)
            return pushBackAll(env, ops, 3, "typecheck");
        const int32_t i = key->value.integer, byte = value->value.integer;
        // The value must fit a byte: 255 is stored, while 256 is a rangecheck and does not wrap to
        // 0.
        if (i < 0 || i >= PS_String_Length(container) || byte < 0 || byte > 255)
            return pushBackAll(env, ops, 3, "rangecheck");
        stringBytes(container)[i] = uint8_t(byte);
    } else {
        if (key->type != PS_TYPE_INTEGER)
            return pushBackAll(env, ops, 3, "typecheck");
        const int32_t i = key->value.integer;
        if (i < 0 || i >= PS_Array_Length(container))
            return pushBackAll(env, ops, 3, "rangecheck");
        PS_Array_Put(env, container, i + 1, value);
    }
    releaseAll(env, ops, 3);
    return nullptr;
}

PS_Item *PS_Function_getinterval(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_INTEGER, PS_TYPE_INTEGER, kSequence))
        return e;
    PS_Item *container = PS_Get_Operand(env, 3);
    const int32_t index = PS_Get_Operand(env, 2)->value.integer, count = PS_Get_Operand(env, 1)->value.integer;
    if (container->access >= 2)
        return PS_Error(env, "invalidaccess");
    // The sum is taken in 64 bits, because index 2147483647 with count 1 would overflow 32. An
    // empty interval at the very end passes: for length 5, index 5 with count 0.
    if (index < 0 || count < 0 || int64_t(index) + count > PS_Value_Length(container))
        return PS_Error(env, "rangecheck");
    PS_Item *ops[3];
    popOperands(env, ops, 3);
    // Start is a position in the underlying body, not in the container. For a container that
    // itself begins at 3, index 2 gives 5.
    const int32_t start = PS_Value_Start(container) + index;
    PS_Item *result = container->type == PS_TYPE_STRING ? PS_Create_Substring_Item(env, container, start, count)
                                                        : PS_Create_Subarray_Item(env, container, start, count);
    if (!result)
        return pushBackAll(env, ops, 3, "VMerror");
    PS_Push_New(env, result);
    releaseAll(env, ops, 3);
    return nullptr;
}

PS_Item *PS_Function_putinterval(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, kSequence, PS_TYPE_INTEGER, kSequence))
        return e;
    PS_Item *destination = PS_Get_Operand(env, 3), *source = PS_Get_Operand(env, 1);
    const int32_t index = PS_Get_Operand(env, 2)->value.integer;
    if (destination->access != 0 || source->access >= 2)
        return PS_Error(env, "invalidaccess");
    if (destination->type != source->type)
        return PS_Error(env, "typecheck");
    const int32_t length = PS_Value_Length(destination), n = PS_Value_Length(source);
    // Here the index must name an existing element, so index 5 into length 5 is refused even for
    // an empty source. Otherwise the source has to fit whole: index 3 with 2 elements does, with 3
    // it does not.
    if (index < 0 || index >= length || int64_t(index) + n > length)
        return PS_Error(env, "rangecheck");
    PS_Charge_Work(env, n);
    PS_Item *ops[3];
    popOperands(env, ops, 3);
    if (destination->type == PS_TYPE_STRING) {
        // memmove and not memcpy, since source and destination may overlap within one string.
        if (n > 0)
            std::memmove(stringBytes(destination) + index, stringBytes(source), size_t(n));
    } else {
        // Taken before any is stored: the two may be intervals of one body.
        std::vector<PS_Item *> elements(static_cast<size_t>(n));
        // Each element is also referenced, as a store may drop the last hold on one still waiting.
        // Copying the first two of a b c to index 1 overwrites b before b is stored, and the
        // result must be a a b.
        for (int32_t i = 0; i < n; ++i) {
            elements[size_t(i)] = PS_Array_Element(source, i + 1);
            PS_Ref_Item(elements[size_t(i)]);
        }
        for (int32_t i = 0; i < n; ++i) {
            PS_Array_Put(env, destination, index + i + 1, elements[size_t(i)]);
            PS_Release_Item(env, &elements[size_t(i)]);
        }
    }
    releaseAll(env, ops, 3);
    return nullptr;
}

// Both operands are popped before the first pass, so the procedure sees only the element pushed
// for it and whatever lay below. The references held here keep procedure and container alive even
// if the procedure drops every other one.
PS_Item *PS_Function_forall(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY, kContainer))
        return e;
    if (!PS_Is_Procedure(PS_Get_Operand(env, 1)))
        return PS_Error(env, "typecheck");
    if (PS_Exec_Full(env))
        return PS_Error(env, "limitcheck");
    PS_Item *proc = PS_Pop_Operand(env);
    PS_Item *container = PS_Pop_Operand(env);
    // Clears a leftover exit, which would otherwise end the loop after its first pass.
    env->exit = 0;
    if (container->type == PS_TYPE_DICT) {
        const PS_Dict *d = container->value.dict;
        const int32_t entries = d ? d->used : 0;
        // Charged by capacity, because the scan steps over empty slots as well as full ones.
        PS_Charge_Work(env, d ? d->capacity : 0);
        int32_t visited = 0;
        // Ends once as many keys have been met as were in use at the start, so the empty tail of a
        // sparse table is not walked. With 2 entries in 100 slots it stops right after the second.
        for (int32_t i = 0; d && i < d->capacity && visited < entries; ++i) {
            if (!d->keys[i])
                continue;
            ++visited;
            // Key first, so that the procedure finds the value on top.
            PS_Push_Operand(env, d->keys[i]);
            PS_Push_Operand(env, d->values[i]);
            if (!runPass(env, proc))
                break;
        }
    } else if (container->type == PS_TYPE_STRING) {
        const int32_t n = PS_String_Length(container);
        for (int32_t i = 0; i < n; ++i) {
            PS_Push_New(env, PS_Create_Integer_Item(env, stringBytes(container)[i]));
            if (!runPass(env, proc))
                break;
        }
    } else {
        // The length is fixed here but each element is fetched at its own pass, so a later element
        // changed by the procedure is seen in its new form.
        const int32_t n = PS_Array_Length(container);
        for (int32_t k = 1; k <= n; ++k) {
            PS_Push_Operand(env, PS_Array_Element(container, k));
            if (!runPass(env, proc))
                break;
        }
    }
    // exit ends forall as it ends the other loops, and is not left set for the next one.
    env->exit = 0;
    PS_Release_Item(env, &container);
    PS_Release_Item(env, &proc);
    return nullptr;
}
