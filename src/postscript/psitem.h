#pragma once
// PostScript objects: the item record with its one-bit type codes, the value records of composite
// items, reference counting, the creators of every item kind, and stacks.
#include "psstring.h"

#include <cstdint>

struct PS_Environment;
struct PS_Item;
struct PS_GState;

typedef PS_Item *(*PS_Operator_Function)(PS_Environment *env);

enum : uint16_t {
    PS_TYPE_INTEGER = 1,
    PS_TYPE_REAL = 2,
    PS_TYPE_BOOLEAN = 4,
    PS_TYPE_ARRAY = 8,
    PS_TYPE_STRING = 16,
    PS_TYPE_NAME = 32,
    PS_TYPE_DICT = 64,
    PS_TYPE_OpCode = 128,
    PS_TYPE_FILE = 256,
    PS_TYPE_MARK = 512,
    PS_TYPE_NULL = 1024,
    PS_TYPE_SAVE = 2048,
    PS_TYPE_STACK = 4096,
    PS_TYPE_PROC = 8192,
};
// The names the item dump prints, by the bit number of the type.
extern const char *const PS_Type_Names[14];

struct PS_Item;

// Array bodies and dictionaries are listed in their environment while they live: reference
// counts never free a cycle (an array that holds itself), so the environment's release empties
// every one still listed.
struct PS_Array_Body {
    int32_t refs;
    int32_t count;
    PS_Item **slots;
    PS_Environment *owner;
    PS_Array_Body *livePrevious, *liveNext;
};
struct PS_Array_Interval {
    int32_t start;
    int32_t length;
    PS_Array_Body *body;
};
struct PS_String_Body {
    int32_t refs;
    PS_String text;
};
struct PS_String_Interval {
    int32_t start;
    int32_t length;
    PS_String_Body *body;
};
struct PS_Dict {
    int32_t refs;
    int32_t used;
    int32_t capacity;
    PS_Item **keys;
    PS_Item **values;
    PS_Environment *owner;
    PS_Dict *livePrevious, *liveNext;
};
struct PS_Stack {
    int32_t top;
    int32_t capacity;
    PS_Item **slots;
    int16_t *positions;
};

struct PS_Item {
    int16_t refs;
    int32_t executable;
    int32_t access;
    uint16_t type;
    union {
        int32_t integer;
        float real;
        uint8_t boolean;
        int32_t opcode;
        PS_Array_Interval *array;
        PS_String_Interval *string;
        PS_String *name;
        PS_Dict *dict;
        PS_Stack *stack;
        PS_GState *gstate;
        void *pointer;
    } value;
    PS_Operator_Function function;
    // Holders beyond the 32767 the 16-bit count can hold: the count never wraps into an early
    // free.
    int32_t refsBeyond;
};

// Counts the changes that can alter where a name is found: a key entered or removed, a
// dictionary freed, the dictionary stack pushed or popped. Name lookups remembered under an
// older count are looked up again.
extern uint64_t PS_Lookup_Epoch;
inline void PS_Lookup_Changed() { ++PS_Lookup_Epoch; }
// A name item is freed: where it was found is forgotten (a new name could take its address).
void PS_Lookup_Forget(const PS_Item *name);

// Largest dictionary a program may ask for; larger and negative requests get no dictionary.
constexpr int32_t PS_MAX_DICT_REQUEST = 65535;

VM_Heap PS_Heap(PS_Environment *env);
template <typename T> inline void PS_Alloc(PS_Environment *env, int32_t n, T **pointer)
{
    VM_New(n, pointer, PS_Heap(env));
}
template <typename T> inline void PS_Free(PS_Environment *env, int32_t n, T **pointer)
{
    VM_Delete(n, pointer, PS_Heap(env));
}

// Counting and the stack primitives run for every step of a program: they are inline, with the
// rare cases (a count past 16 bits, a full stack, a malformed stack item) out of line.
#define PS_HOT_INLINE inline __attribute__((always_inline))
void PS_Ref_Item_Beyond(PS_Item *item);
PS_HOT_INLINE void PS_Ref_Item(PS_Item *item)
{
    if (!item)
        return;
    if (item->refs < INT16_MAX)
        ++item->refs;
    else
        PS_Ref_Item_Beyond(item);
}
void PS_Free_Item(PS_Environment *env, PS_Item **item);
// Drops the owner's reference and empties its pointer; the item is freed with the last one.
PS_HOT_INLINE void PS_Release_Item(PS_Environment *env, PS_Item **item)
{
    if (!item || !*item)
        return;
    PS_Item *it = *item;
    if (it->refsBeyond > 0)
        --it->refsBeyond;
    else
        --it->refs;
    if (it->refs <= 0 && it->refsBeyond <= 0)
        PS_Free_Item(env, item);
    // The owner gave its reference up: its pointer must not stay behind to a shared item that
    // another holder may free.
    *item = nullptr;
}
void PS_Release_Item_Array(PS_Environment *env, int32_t count, PS_Item ***slots);
// The number of holders, the part beyond the 16-bit count included.
int32_t PS_Item_Refs(const PS_Item *item);

PS_Item *PS_Create_Integer_Item(PS_Environment *env, int32_t value);
PS_Item *PS_Create_Real_Item(PS_Environment *env, float value);
PS_Item *PS_Create_Boolean_Item(PS_Environment *env, bool value);
PS_Item *PS_Create_String_Item(PS_Environment *env, int32_t length);
PS_Item *PS_Create_String_Item(PS_Environment *env, const PS_String &text);
PS_Item *PS_Create_Array_Item(PS_Environment *env, int32_t count);
PS_Item *PS_Create_Dict_Item(PS_Environment *env, int32_t capacity);
PS_Item *PS_Create_Stack_Item(PS_Environment *env, int32_t capacity);
PS_Item *PS_Create_Exec_Stack_Item(PS_Environment *env, int32_t capacity);
PS_Item *PS_Create_Operator_Item(PS_Environment *env, int32_t opcode);
PS_Item *PS_Create_Name_Item(PS_Environment *env, const PS_String &text);
PS_Item *PS_Create_Exec_Name_Item(PS_Environment *env, const PS_String &text);
PS_Item *PS_Create_Null_Item(PS_Environment *env);
PS_Item *PS_Create_Mark_Item(PS_Environment *env);
PS_Item *PS_Create_Proc_Item(PS_Environment *env);
PS_Item *PS_Create_Subarray_Item(PS_Environment *env, PS_Item *array, int32_t start, int32_t length);
PS_Item *PS_Create_Substring_Item(PS_Environment *env, PS_Item *string, int32_t start, int32_t length);
PS_Item *PS_Share_Dict_Item(PS_Environment *env, PS_Item *dict);
PS_Item *PS_Create_Save_Item(PS_Environment *env);

PS_String_Interval *PS_Create_String_Value(PS_Environment *env, int32_t length);
PS_String_Interval *PS_Create_String_Value(PS_Environment *env, const PS_String &text);
PS_Array_Interval *PS_Create_Array_Value(PS_Environment *env, int32_t count);
PS_Dict *PS_Create_Dict_Value(PS_Environment *env, int32_t capacity);
PS_Stack *PS_Create_Stack_Value(PS_Environment *env, int32_t capacity, bool positions);
bool PS_Is_Prime(int32_t n);
// The slots of a dictionary made for a request of capacity (0 to PS_MAX_DICT_REQUEST).
int32_t PS_Dict_Slots(int32_t capacity);
// Empties every array body and dictionary the environment still lists, so that the cycles
// among them are freed with the rest; then detaches what is left from the environment. A spared
// dictionary keeps its entries.
void PS_Break_Live_Cycles(PS_Environment *env, const PS_Dict *spared = nullptr,
                          PS_Array_Body *const *sparedArrays = nullptr, int32_t sparedCount = 0);
void PS_Detach_Live_Values(PS_Environment *env);

// The stack record of a stack item, or none.
PS_HOT_INLINE PS_Stack *PS_Stack_Of(const PS_Item *stack)
{
    return stack && stack->type == PS_TYPE_STACK ? stack->value.stack : nullptr;
}
// A push that cannot be made: a malformed stack is reported, a full one drops the item.
void PS_Push_Stack_Refused(PS_Item *stack, PS_Item *item);
PS_HOT_INLINE void PS_Push_Stack(PS_Item *stack, PS_Item *item)
{
    PS_Stack *s = PS_Stack_Of(stack);
    if (!s || !item || s->top >= s->capacity) {
        PS_Push_Stack_Refused(stack, item);
        return;
    }
    s->slots[s->top] = item;
    PS_Ref_Item(item);
    if (s->positions) {
        const uint16_t withPosition = PS_TYPE_ARRAY | PS_TYPE_STRING | PS_TYPE_DICT | PS_TYPE_FILE | PS_TYPE_STACK;
        s->positions[s->top] = (item->type & withPosition) ? 1 : 0;
    }
    ++s->top;
}
PS_HOT_INLINE PS_Item *PS_Pop_Stack(PS_Item *stack)
{
    PS_Stack *s = PS_Stack_Of(stack);
    if (!s || s->top <= 0)
        return nullptr;
    --s->top;
    PS_Item *item = s->slots[s->top];
    s->slots[s->top] = nullptr;
    return item;
}
// Frees items whose last holder let them go, in order; those that own nothing go back to the pool
// together.
void PS_Free_Dropped(PS_Environment *env, PS_Item *const *items, int32_t n);
// Takes up to n entries off the top of a stack record, each losing the stack's reference: the
// operands of an operator, dropped together. Only the items left without a holder take a call.
PS_HOT_INLINE void PS_Drop_Stack_Top(PS_Environment *env, PS_Stack *s, int32_t n)
{
    PS_Item *dead[8];
    int32_t d = 0;
    for (; n > 0 && s->top > 0; --n) {
        --s->top;
        PS_Item *it = s->slots[s->top];
        s->slots[s->top] = nullptr;
        if (!it)
            continue;
        if (it->refsBeyond > 0)
            --it->refsBeyond;
        else
            --it->refs;
        if (it->refs <= 0 && it->refsBeyond <= 0) {
            dead[d++] = it;
            if (d == 8) {
                PS_Free_Dropped(env, dead, d);
                d = 0;
            }
        }
    }
    if (d > 0)
        PS_Free_Dropped(env, dead, d);
}
PS_HOT_INLINE PS_Item *PS_Get_Stack_Item(PS_Item *stack, int32_t depth)
{
    const PS_Stack *s = PS_Stack_Of(stack);
    if (!s || depth < 1 || depth > s->top)
        return nullptr;
    return s->slots[s->top - depth];
}
void PS_Clear_Stack(PS_Environment *env, PS_Item *stack);
PS_HOT_INLINE int32_t PS_Stack_Height(const PS_Item *stack)
{
    const PS_Stack *s = PS_Stack_Of(stack);
    return s ? s->top : 0;
}
// The 16-bit position kept beside the entry at depth (1 = top) of a stack with positions.
inline int16_t *PS_Stack_Position(PS_Item *stack, int32_t depth)
{
    PS_Stack *s = PS_Stack_Of(stack);
    if (!s || !s->positions || depth < 1 || depth > s->top)
        return nullptr;
    return &s->positions[s->top - depth];
}

// Value access.
float PS_Number_Value(const PS_Item *item);
inline float PS_Item_Number(const PS_Item *item) { return PS_Number_Value(item); }
int32_t PS_Array_Start(const PS_Item *item);
int32_t PS_Array_Length(const PS_Item *item);
int32_t PS_String_Start(const PS_Item *item);
int32_t PS_String_Length(const PS_Item *item);
PS_String PS_String_Text(const PS_Item *item);
inline PS_String PS_Item_Text(const PS_Item *item) { return PS_String_Text(item); }
// Element k (1-based) of an array item's interval, or none.
PS_Item *PS_Array_Element(const PS_Item *array, int32_t k);
// Stores an element (taking a reference, releasing the old one); false outside the interval.
bool PS_Array_Put(PS_Environment *env, PS_Item *array, int32_t k, PS_Item *element);
// The names of the other listing of the same primitives.
// For array and string items alike.
inline int32_t PS_Value_Start(const PS_Item *item)
{
    return item && item->type == PS_TYPE_STRING ? PS_String_Start(item) : PS_Array_Start(item);
}
inline int32_t PS_Value_Length(const PS_Item *item)
{
    return item && item->type == PS_TYPE_STRING ? PS_String_Length(item) : PS_Array_Length(item);
}
inline PS_Item *PS_Get_Stack(PS_Item *stack, int32_t depth) { return PS_Get_Stack_Item(stack, depth); }
template <typename T> inline void PS_VM_New(PS_Environment *env, int32_t n, T **pointer) { PS_Alloc(env, n, pointer); }
template <typename T> inline void PS_VM_Delete(PS_Environment *env, int32_t n, T **pointer) { PS_Free(env, n, pointer); }
inline int32_t PS_Add_Ref(PS_Item *item)
{
    PS_Ref_Item(item);
    return item ? PS_Item_Refs(item) : 0;
}
