/*
 * Makes, shares and frees the interpreter's items and the value records behind them. Composite
 * items point to reference-counted values: strings and arrays through an interval onto a shared
 * body, dictionaries directly, so several items can see the same contents. An item is born with no
 * holder. Pushing or storing it adds a reference, and the last release leads through PS_Free_Item
 * to freeOne, which gives up the value by type and then the item. Freed records go to static pools
 * when the environment has no heap of its own, and the creators draw from those pools first. Array
 * bodies and dictionaries are also linked into lists in their environment, which
 * PS_Break_Live_Cycles walks to free what reference counts alone cannot.
 */
#include "psitem.h"

#include "psenv.h"
#include "psfile.h"
#include "pspath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// The order follows the type codes: PS_TYPE_ARRAY is 8, bit 3, so its name stands at index 3, and
// PS_TYPE_PROC is 8192, bit 13, the last entry. A new type code needs its name at the matching
// place.
const char *const PS_Type_Names[14] = {"integertype", "realtype", "booleantype", "arraytype", "stringtype",
                                       "nametype",    "dicttype", "operatortype", "filetype",  "marktype",
                                       "nulltype",    "savetype", "stacktype",   "proctype"};

uint64_t PS_Lookup_Epoch = 0;

// A null result selects the general allocator. The pools below test for exactly that, so records
// from an environment's own heap do not get mixed into them.
VM_Heap PS_Heap(PS_Environment *env)
{
    return env ? env->heap : nullptr;
}

// The two counters add up: an item with refs at 32767 and refsBeyond at 2 has 32769 holders.
int32_t PS_Item_Refs(const PS_Item *item)
{
    return item ? int32_t(item->refs) + item->refsBeyond : 0;
}

// Reached from PS_Ref_Item once refs stands at INT16_MAX. PS_Release_Item takes from refsBeyond
// first, so refs stays at its maximum until the surplus is gone.
void PS_Ref_Item_Beyond(PS_Item *item)
{
    ++item->refsBeyond;
}

namespace {

// Whether any of the kSlotRun slots from a or from b holds an item. A dictionary's slot arrays
// are mostly empty: the empty stretches are passed over sixteen slots at a time.
constexpr int32_t kSlotRun = 16;
// Reads a full kSlotRun slots from both pointers, so the caller must make sure that many remain.
// Passing the same pointer twice tests a single array.
inline bool anyHeld(PS_Item *const *a, PS_Item *const *b)
{
    // The pointers are ORed together as integers, which needs one test for the whole run instead
    // of one for each slot.
    uintptr_t held = 0;
    for (int32_t k = 0; k < kSlotRun; ++k)
        held |= reinterpret_cast<uintptr_t>(a[k]) | reinterpret_cast<uintptr_t>(b[k]);
    return held != 0;
}

// Releases every held slot, in slot order.
void releaseSlots(PS_Environment *env, int32_t count, PS_Item **slots)
{
    int32_t i = 0;
    // Whole runs come first and the loop below takes the rest with the same index: 37 slots are
    // two runs of 16 and then five single slots.
    for (; i + kSlotRun <= count; i += kSlotRun) {
        if (!anyHeld(slots + i, slots + i))
            continue;
        for (int32_t k = i; k < i + kSlotRun; ++k)
            PS_Release_Item(env, &slots[k]);
    }
    for (; i < count; ++i)
        PS_Release_Item(env, &slots[i]);
}

// A dictionary's entries released: its count of entries is the count of its keys, and a value is
// only ever beside a key, so the walk ends once that many keys have gone.
void releaseEntries(PS_Environment *env, PS_Dict *d)
{
    // A working copy: d->used itself is left alone, and PS_Break_Live_Cycles sets it to zero after
    // the call.
    int32_t left = d->used;
    for (int32_t i = 0; i < d->capacity && left > 0; i += kSlotRun) {
        const int32_t end = std::min(i + kSlotRun, d->capacity);
        // A shortened last run is not tested with anyHeld, which would read past the end of both
        // arrays; its slots are released one by one.
        if (end - i == kSlotRun && !anyHeld(d->keys + i, d->values + i))
            continue;
        for (int32_t k = i; k < end; ++k) {
            // The key has to be counted before its release, because PS_Release_Item empties the
            // slot.
            left -= d->keys[k] ? 1 : 0;
            PS_Release_Item(env, &d->keys[k]);
            PS_Release_Item(env, &d->values[k]);
        }
    }
}

} // namespace

// The count must be the one the block was allocated with, since the size handed to PS_Free is
// worked out from it. Slots that are already empty cost nothing but the test.
void PS_Release_Item_Array(PS_Environment *env, int32_t count, PS_Item ***slots)
{
    if (!slots || !*slots)
        return;
    releaseSlots(env, count, *slots);
    PS_Free(env, VM_Array_Size(count, sizeof(PS_Item *)), slots);
}

namespace {

// Freed items of the general allocator are kept for the next ones: an integer made and freed at
// every arithmetic step would otherwise go through calloc and free each time. Sanitizer builds
// keep none, so that a use after free is still caught.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PS_NO_ITEM_POOL 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PS_NO_ITEM_POOL 1
#endif
#ifdef PS_NO_ITEM_POOL
// With a size of zero the tests of the form count < kPoolSize fail, so freed records go straight
// back to the allocator and the pools stay empty.
constexpr int kPoolSize = 0;
#else
constexpr int kPoolSize = 4096;
#endif

// The value records of strings and arrays are kept the same way (a `string` or `array` made and
// dropped in a loop went through calloc and free four times): intervals, bodies, the slot blocks
// of short arrays by their count, and a string body with its short text buffer.
template <typename T> struct KeptRecords {
    // At least one element even when pooling is off, because an array of length zero is not valid
    // C++.
    T *records[kPoolSize > 0 ? kPoolSize : 1];
    int count = 0;
};
KeptRecords<PS_String_Interval> keptStringIntervals;
KeptRecords<PS_Array_Interval> keptArrayIntervals;
KeptRecords<PS_String_Body> keptStringBodies;
KeptRecords<PS_Array_Body> keptArrayBodies;
// Longest slot block that is kept. keptSlots is indexed by the slot count itself, hence its 17
// entries; entry 0 stays empty because freeSlots keeps blocks of one slot or more.
constexpr int32_t kKeptSlotCounts = 16;
constexpr int kKeptSlotBlocks = kPoolSize > 0 ? 256 : 1;
struct KeptSlots {
    PS_Item **blocks[kKeptSlotBlocks];
    int count = 0;
};
KeptSlots keptSlots[kKeptSlotCounts + 1];
// A string body whose buffer is larger than this gives the buffer up before it is pooled, so that
// one long string does not tie up memory.
constexpr int32_t kKeptTextCapacity = 64;

// What a text adds to the count of kept bytes. The same formula is used when a body enters the
// pool and when it leaves, so the total balances as long as the capacity does not change in
// between.
int64_t keptTextBytes(const PS_String &text)
{
    return text.data() ? int64_t(text.capacity()) + 3 : 0;
}

// A zeroed record, a kept one where there is one.
template <typename T> T *newRecord(PS_Environment *env, KeptRecords<T> &kept)
{
    T *record = nullptr;
    if (kept.count > 0 && !PS_Heap(env)) {
        record = kept.records[--kept.count];
        // A pooled record still carries its former contents, while callers rely on zeroed fields
        // such as null links and null body pointers.
        std::memset(static_cast<void *>(record), 0, sizeof(T));
        VM_Count_Kept(-int64_t(sizeof(T)));
        return record;
    }
    PS_Alloc(env, int32_t(sizeof(T)), &record);
    return record;
}

// Takes the bare record only: whatever it points to must have been released before, as the next
// newRecord wipes the pointers. The caller's pointer ends up null when the record is pooled.
template <typename T> void freeRecord(PS_Environment *env, KeptRecords<T> &kept, T **record)
{
    if (!*record)
        return;
    if (kept.count < kPoolSize && !PS_Heap(env)) {
        kept.records[kept.count++] = *record;
        VM_Count_Kept(int64_t(sizeof(T)));
        *record = nullptr;
        return;
    }
    PS_Free(env, int32_t(sizeof(T)), record);
}

// A string body of refs 1 and a text of length zero bytes; a kept body's own buffer serves a
// length it can hold.
PS_String_Body *newStringBody(PS_Environment *env, int32_t length)
{
    // This path does not use newRecord, whose memset would wipe the text and lose the buffer the
    // pooled body was kept for.
    if (keptStringBodies.count > 0 && !PS_Heap(env)) {
        PS_String_Body *body = keptStringBodies.records[--keptStringBodies.count];
        // Taken off the count before the text is touched, since clearing or growing it changes the
        // capacity that was counted on entry.
        VM_Count_Kept(-int64_t(sizeof(PS_String_Body)) - keptTextBytes(body->text));
        body->refs = 1;
        // A buffer that is too small is dropped and setLength below makes a new one. One that is
        // large enough holds old characters, so the part to be used is zeroed: for a length of 10
        // in a buffer of 40, ten bytes.
        if (length > body->text.capacity())
            body->text.clear();
        else if (length > 0)
            std::memset(body->text.data(), 0, size_t(length));
        if (length > 0) {
            body->text.setLength(length);
            // setLength reports a failed allocation only through the length that results. The body
            // is then freed and the caller gets null.
            if (body->text.length() != length) {
                body->text.clear();
                PS_Free(env, int32_t(sizeof(PS_String_Body)), &body);
                return nullptr;
            }
        }
        return body;
    }
    PS_String_Body *body = nullptr;
    PS_Alloc(env, int32_t(sizeof(PS_String_Body)), &body);
    if (!body)
        return nullptr;
    // The zeroed body is an empty PS_String of the general allocator.
    body->refs = 1;
    // A length of zero needs no buffer, so an empty string costs just the body.
    if (length > 0) {
        body->text.setLength(length);
        if (body->text.length() != length) {
            PS_Free(env, int32_t(sizeof(PS_String_Body)), &body);
            return nullptr;
        }
    }
    return body;
}

// Called when the last interval has let the body go. The caller's pointer is emptied first and the
// work goes on through a local copy.
void freeStringBody(PS_Environment *env, PS_String_Body **body)
{
    PS_String_Body *b = *body;
    *body = nullptr;
    // The text is asked for its heap as well as the environment, because its buffer stays with the
    // pooled body and must belong to the general allocator too.
    if (keptStringBodies.count < kPoolSize && !PS_Heap(env) && !b->text.heap()) {
        if (b->text.capacity() > kKeptTextCapacity)
            b->text.clear();
        else
            b->text.setLength(0);
        keptStringBodies.records[keptStringBodies.count++] = b;
        // Counted after the trimming above, so that newStringBody later subtracts the same number
        // of bytes.
        VM_Count_Kept(int64_t(sizeof(PS_String_Body)) + keptTextBytes(b->text));
        return;
    }
    b->text.clear();
    PS_Free(env, int32_t(sizeof(PS_String_Body)), &b);
}

// The byte size must be that of count slots, and count must not be negative because it indexes
// keptSlots. The slots come back empty, or null is returned when memory runs out.
PS_Item **newSlots(PS_Environment *env, int32_t count, int32_t bytes)
{
    PS_Item **slots = nullptr;
    if (count <= kKeptSlotCounts && keptSlots[count].count > 0 && !PS_Heap(env)) {
        slots = keptSlots[count].blocks[--keptSlots[count].count];
        std::memset(static_cast<void *>(slots), 0, size_t(bytes));
        VM_Count_Kept(-int64_t(bytes));
        return slots;
    }
    PS_Alloc(env, bytes, &slots);
    return slots;
}

// Releases the elements and frees or keeps the block.
void freeSlots(PS_Environment *env, int32_t count, PS_Item ***slots)
{
    if (!*slots)
        return;
    // The kPoolSize test is needed here because kKeptSlotBlocks is 1, not 0, when pooling is off.
    if (count > 0 && count <= kKeptSlotCounts && keptSlots[count].count < kKeptSlotBlocks && kPoolSize > 0 &&
        !PS_Heap(env)) {
        // The elements go before the block is pooled, since newSlots clears a reused block without
        // releasing anything. During an item's release, elements that own a value are only queued,
        // so no nested call changes this block count between the test and the store.
        for (int32_t i = 0; i < count; ++i)
            PS_Release_Item(env, &(*slots)[i]);
        keptSlots[count].blocks[keptSlots[count].count++] = *slots;
        VM_Count_Kept(int64_t(VM_Array_Size(count, sizeof(PS_Item *))));
        *slots = nullptr;
        return;
    }
    PS_Release_Item_Array(env, count, slots);
}

// Puts the value at the front of the list that head selects, so one template serves both arrays
// and dictionaries. livePrevious is already null in a fresh record. Without an environment the
// value is simply not listed.
template <typename T> void link(PS_Environment *env, T *value, T *PS_Environment::*head)
{
    value->owner = env;
    if (!env)
        return;
    value->liveNext = env->*head;
    if (value->liveNext)
        value->liveNext->livePrevious = value;
    env->*head = value;
}

// Also works on a value that is in no list: with no neighbours and no owner nothing is changed.
// That lets values outlive PS_Detach_Live_Values and still be freed later.
template <typename T> void unlink(T *value, T *PS_Environment::*head)
{
    // A value without a predecessor may be the head, in which case the environment's own pointer
    // has to move on to the next one.
    if (value->livePrevious)
        value->livePrevious->liveNext = value->liveNext;
    else if (value->owner && value->owner->*head == value)
        value->owner->*head = value->liveNext;
    if (value->liveNext)
        value->liveNext->livePrevious = value->livePrevious;
    value->livePrevious = value->liveNext = nullptr;
    value->owner = nullptr;
}

// The interval belongs to one item, the body to all intervals onto it. When a subarray is dropped
// the body goes from 2 references to 1 and keeps its elements; only the last interval takes body
// and slots along.
void freeArrayValue(PS_Environment *env, PS_Array_Interval **interval)
{
    if (!*interval)
        return;
    PS_Array_Body *body = (*interval)->body;
    if (body && --body->refs <= 0) {
        // Unlinked before its slots are released, so the environment's list does not lead to a
        // body that is half taken apart.
        unlink(body, &PS_Environment::liveArrays);
        freeSlots(env, body->count, &body->slots);
        freeRecord(env, keptArrayBodies, &body);
    }
    freeRecord(env, keptArrayIntervals, interval);
}

// Same scheme as for arrays, without the unlinking: a string body holds no items, cannot be part
// of a cycle and is in no list.
void freeStringValue(PS_Environment *env, PS_String_Interval **interval)
{
    if (!*interval)
        return;
    PS_String_Body *body = (*interval)->body;
    if (body && --body->refs <= 0)
        freeStringBody(env, &body);
    freeRecord(env, keptStringIntervals, interval);
}

// Drops one reference. While others remain the record is untouched and the caller's pointer keeps
// its value; with the last one the keys, the values and the record go.
void freeDictValue(PS_Environment *env, PS_Dict **dict)
{
    if (!*dict || --(*dict)->refs > 0)
        return;
    unlink(*dict, &PS_Environment::liveDicts);
    // A remembered lookup may lead into this dictionary, so the epoch moves before its slots
    // disappear.
    PS_Lookup_Changed();
    PS_Release_Item_Array(env, (*dict)->capacity, &(*dict)->keys);
    PS_Release_Item_Array(env, (*dict)->capacity, &(*dict)->values);
    PS_Free(env, int32_t(sizeof(PS_Dict)), dict);
}

// A stack record has no reference count and belongs to its one item. Releasing the full capacity
// is correct because PS_Pop_Stack empties the slots above the top.
void freeStackValue(PS_Environment *env, PS_Stack **stack)
{
    if (!*stack)
        return;
    PS_Stack *s = *stack;
    if (s->positions)
        PS_Free(env, VM_Array_Size(s->capacity, sizeof(int16_t)), &s->positions);
    PS_Release_Item_Array(env, s->capacity, &s->slots);
    PS_Free(env, int32_t(sizeof(PS_Stack)), stack);
}

PS_Item *itemPool[kPoolSize > 0 ? kPoolSize : 1];
int pooledItems = 0;

// The same for a name's text record with its buffer: every name a file's scan reads is made and
// freed once (short buffers only, so that a kept one costs little).
constexpr int32_t kPooledNameCapacity = 64;
// The names in here are empty strings that kept their buffers, so nameItem can assign a short text
// without a new allocation.
PS_String *namePool[kPoolSize > 0 ? kPoolSize : 1];
int pooledNames = 0;

int64_t nameRecordBytes(const PS_String *name)
{
    return int64_t(sizeof(PS_String)) + (name->data() ? int64_t(name->capacity()) + 3 : 0);
}

// The item has refs 0, executable 0 and access 0. It belongs to nobody until PS_Ref_Item, a push
// or a store takes a reference; if it is not wanted before that, PS_Free_Item can be called on it
// directly.
PS_Item *newItem(PS_Environment *env, uint16_t type)
{
    PS_Item *item = nullptr;
    if (pooledItems > 0 && !PS_Heap(env)) {
        item = itemPool[--pooledItems];
        std::memset(static_cast<void *>(item), 0, sizeof(PS_Item));
        VM_Count_Kept(-int64_t(sizeof(PS_Item)));
        item->type = type;
        return item;
    }
    PS_Alloc(env, int32_t(sizeof(PS_Item)), &item);
    if (item)
        item->type = type;
    return item;
}

} // namespace

namespace {

// Gives up the value and then the item itself, without looking at the reference count.
// PS_Free_Item is the way in: it checks the holders and sets the freeing flag that keeps nested
// releases from recursing.
void freeOne(PS_Environment *env, PS_Item *it)
{
    switch (it->type) {
    case PS_TYPE_ARRAY:
        freeArrayValue(env, &it->value.array);
        break;
    case PS_TYPE_STRING:
        freeStringValue(env, &it->value.string);
        break;
    case PS_TYPE_NAME:
        PS_Lookup_Forget(it);
        if (it->value.name) {
            PS_String *name = it->value.name;
            // Pooled only if both the record and its text buffer come from the general allocator
            // and the buffer is short; otherwise both are freed.
            if (pooledNames < kPoolSize && !PS_Heap(env) && !name->heap() &&
                name->capacity() <= kPooledNameCapacity) {
                name->setLength(0);
                namePool[pooledNames++] = name;
                VM_Count_Kept(nameRecordBytes(name));
                it->value.name = nullptr;
            } else {
                name->clear();
                PS_Free(env, int32_t(sizeof(PS_String)), &it->value.name);
            }
        }
        break;
    case PS_TYPE_DICT:
        freeDictValue(env, &it->value.dict);
        break;
    case PS_TYPE_SAVE:
        PS_Free_GState(env, &it->value.gstate);
        break;
    case PS_TYPE_STACK:
        freeStackValue(env, &it->value.stack);
        break;
    case PS_TYPE_FILE: {
        // The union stores the record as an untyped pointer, so a typed local is needed to pass
        // its address.
        PS_File_Record *record = static_cast<PS_File_Record *>(it->value.pointer);
        PS_Free_File_Record(env, &record);
        it->value.pointer = nullptr;
        break;
    }
    default:
        // Numbers, booleans, operators, marks, null and procedure markers own nothing.
        break;
    }
    if (pooledItems < kPoolSize && !PS_Heap(env)) {
        itemPool[pooledItems++] = it;
        VM_Count_Kept(int64_t(sizeof(PS_Item)));
        return;
    }
    PS_Free(env, int32_t(sizeof(PS_Item)), &it);
}


// Items whose last holder went while another item was being freed: a chain of arrays each
// holding the next would otherwise be freed by recursion as deep as the chain.
bool freeing = false;
// Each entry carries its own environment, because the free that queued the item names the
// allocator it goes back to.
std::vector<std::pair<PS_Environment *, PS_Item *>> pendingFrees;

} // namespace

// Takes no reference away: it frees an item that has no holders left and does nothing for one that
// is still held. The caller's pointer is emptied only in the first case.
void PS_Free_Item(PS_Environment *env, PS_Item **item)
{
    if (!item || !*item)
        return;
    PS_Item *it = *item;
    if (it->refs > 0 || it->refsBeyond > 0)
        return;
    *item = nullptr;
    // Numbers, booleans, operators, marks, null and procedure markers own nothing: straight
    // back to the pool, even inside another item's release.
    constexpr uint16_t kOwnsNothing = PS_TYPE_INTEGER | PS_TYPE_REAL | PS_TYPE_BOOLEAN | PS_TYPE_OpCode |
                                      PS_TYPE_MARK | PS_TYPE_NULL | PS_TYPE_PROC;
    // Each type is a single bit, so one mask tests seven types at once. With a full pool or a
    // private heap these items take the longer way through freeOne.
    if ((it->type & kOwnsNothing) && pooledItems < kPoolSize && !PS_Heap(env)) {
        itemPool[pooledItems++] = it;
        VM_Count_Kept(int64_t(sizeof(PS_Item)));
        return;
    }
    // For an array A holding B, which holds C, freeing A queues B, the loop below frees B and
    // queues C, then frees C. The call depth stays the same however long the chain is.
    if (freeing) {
        pendingFrees.push_back({env, it});
        return;
    }
    freeing = true;
    freeOne(env, it);
    while (!pendingFrees.empty()) {
        // Copied and removed before the call, since freeOne can push further entries and move the
        // vector's storage.
        const auto next = pendingFrees.back();
        pendingFrees.pop_back();
        freeOne(next.first, next.second);
    }
    freeing = false;
}

// The items must be non-null and already without holders, as PS_Drop_Stack_Top leaves them. Pooled
// bytes are summed and reported in one call: for three integers, a string and a real, three
// records are counted, the string is freed, then one more record is counted.
void PS_Free_Dropped(PS_Environment *env, PS_Item *const *items, int32_t n)
{
    constexpr uint16_t kOwnsNothing = PS_TYPE_INTEGER | PS_TYPE_REAL | PS_TYPE_BOOLEAN | PS_TYPE_OpCode |
                                      PS_TYPE_MARK | PS_TYPE_NULL | PS_TYPE_PROC;
    const bool pool = !PS_Heap(env);
    int64_t kept = 0;
    for (int32_t k = 0; k < n; ++k) {
        PS_Item *it = items[k];
        if ((it->type & kOwnsNothing) && pool && pooledItems < kPoolSize) {
            itemPool[pooledItems++] = it;
            kept += int64_t(sizeof(PS_Item));
            continue;
        }
        // The count stays in step with every other free.
        if (kept) {
            VM_Count_Kept(kept);
            kept = 0;
        }
        // Strings, arrays and other owning items come here, as do plain ones that the pool cannot
        // take. Only the local copy of the pointer is emptied, not the caller's array.
        PS_Free_Item(env, &it);
    }
    if (kept)
        VM_Count_Kept(kept);
}

// The text is length zero bytes. A negative length or one above PS_String::kMaxLength gives null,
// as does a failed allocation.
PS_String_Interval *PS_Create_String_Value(PS_Environment *env, int32_t length)
{
    if (length < 0 || length > PS_String::kMaxLength)
        return nullptr;
    PS_String_Interval *iv = newRecord(env, keptStringIntervals);
    if (!iv)
        return nullptr;
    iv->body = newStringBody(env, length);
    if (!iv->body) {
        freeRecord(env, keptStringIntervals, &iv);
        return nullptr;
    }
    // Positions in an interval count from 1, so the whole body is start 1 with its full length.
    iv->start = 1;
    iv->length = length;
    return iv;
}

// Starts from an empty value and assigns the text afterwards, so the interval's length has to be
// set separately once the copy is known to be complete.
PS_String_Interval *PS_Create_String_Value(PS_Environment *env, const PS_String &text)
{
    PS_String_Interval *iv = PS_Create_String_Value(env, 0);
    if (!iv)
        return nullptr;
    iv->body->text = text;
    // A shorter result means that the buffer could not be allocated; a cut-off string is not
    // handed out.
    if (iv->body->text.length() != text.length()) {
        freeStringValue(env, &iv);
        return nullptr;
    }
    iv->length = text.length();
    return iv;
}

// An array of empty slots. A count for which VM_Array_Size gives a negative size is refused before
// anything is allocated, and a count of 0 gives a body without a slot block.
PS_Array_Interval *PS_Create_Array_Value(PS_Environment *env, int32_t count)
{
    const int32_t bytes = VM_Array_Size(count, sizeof(PS_Item *));
    if (bytes < 0)
        return nullptr;
    PS_Array_Interval *iv = newRecord(env, keptArrayIntervals);
    if (!iv)
        return nullptr;
    iv->body = newRecord(env, keptArrayBodies);
    if (iv->body && count > 0)
        iv->body->slots = newSlots(env, count, bytes);
    // Up to here the body is not in the environment's list, so a failure only has to return the
    // records and needs no unlink.
    if (!iv->body || (count > 0 && !iv->body->slots)) {
        if (iv->body)
            freeRecord(env, keptArrayBodies, &iv->body);
        freeRecord(env, keptArrayIntervals, &iv);
        return nullptr;
    }
    iv->body->refs = 1;
    iv->body->count = count;
    link(env, iv->body, &PS_Environment::liveArrays);
    iv->start = 1;
    iv->length = count;
    return iv;
}

// Trial division for positive n. Even numbers and multiples of 3 are sorted out first; of the
// numbers below 9, the odd ones from 3 on are prime.
bool PS_Is_Prime(int32_t n)
{
    if (n == 1)
        return false;
    if (n == 2)
        return true;
    if (n % 2 == 0 || n < 9)
        return n % 2 != 0;
    if (n % 3 == 0)
        return false;
    // The root is cut to an integer and one is added so that the root itself is still tried: 25
    // gives a limit of 6, and the divisor 5 is tested.
    const int64_t limit = int64_t(__builtin_sqrt(double(n))) + 1;
    int64_t d = 5, step = 2;
    while (d < limit) {
        if (n % d == 0)
            return false;
        d += step;
        // The step alternates between 2 and 4, giving 5, 7, 11, 13, 17 and so on, which leaves out
        // the multiples of 2 and 3.
        step = 6 - step;
    }
    return true;
}

// The smallest odd prime that is not below the request. 100 gives 101; 200 starts at 201 and
// passes 203, 205, 207 and 209 to reach 211; 0 starts at 1 and gives 3, so a dictionary has slots
// even when none were asked for.
int32_t PS_Dict_Slots(int32_t capacity)
{
    int32_t n = capacity;
    if (n % 2 == 0)
        ++n;
    while (!PS_Is_Prime(n))
        n += 2;
    return n;
}

PS_Dict *PS_Create_Dict_Value(PS_Environment *env, int32_t capacity)
{
    // Capped before the prime search, which then ends below 2^17; negative requests are refused.
    if (capacity < 0 || capacity > PS_MAX_DICT_REQUEST)
        return nullptr;
    const int32_t n = PS_Dict_Slots(capacity);
    PS_Dict *d = nullptr;
    PS_Alloc(env, int32_t(sizeof(PS_Dict)), &d);
    if (!d)
        return nullptr;
    const int32_t bytes = VM_Array_Size(n, sizeof(PS_Item *));
    PS_Alloc(env, bytes, &d->keys);
    PS_Alloc(env, bytes, &d->values);
    // Keys and values are parallel arrays of the same size and one is useless without the other,
    // so a failure of either gives back everything.
    if (!d->keys || !d->values) {
        PS_Free(env, bytes, &d->keys);
        PS_Free(env, bytes, &d->values);
        PS_Free(env, int32_t(sizeof(PS_Dict)), &d);
        return nullptr;
    }
    d->refs = 1;
    d->capacity = n;
    link(env, d, &PS_Environment::liveDicts);
    return d;
}

// positions asks for a 16-bit number beside each slot, as the execution stack has. Both sizes are
// checked before the first allocation.
PS_Stack *PS_Create_Stack_Value(PS_Environment *env, int32_t capacity, bool positions)
{
    const int32_t bytes = VM_Array_Size(capacity, sizeof(PS_Item *));
    const int32_t posBytes = VM_Array_Size(capacity, sizeof(int16_t));
    if (bytes < 0 || posBytes < 0)
        return nullptr;
    PS_Stack *s = nullptr;
    PS_Alloc(env, int32_t(sizeof(PS_Stack)), &s);
    if (!s)
        return nullptr;
    // A capacity of 0 gets no arrays. Such a stack is valid but refuses pushes, because its top
    // already equals its capacity.
    if (capacity > 0) {
        PS_Alloc(env, bytes, &s->slots);
        if (positions)
            PS_Alloc(env, posBytes, &s->positions);
        if (!s->slots || (positions && !s->positions)) {
            PS_Free(env, bytes, &s->slots);
            PS_Free(env, posBytes, &s->positions);
            PS_Free(env, int32_t(sizeof(PS_Stack)), &s);
            return nullptr;
        }
    }
    s->capacity = capacity;
    return s;
}

// Works in three passes: hold every listed value that is not spared, empty them all, then drop the
// holds. An array that contains only itself has one reference; the hold makes it 2, emptying its
// slot frees the item inside and leaves 1, and dropping the hold frees the body.
void PS_Break_Live_Cycles(PS_Environment *env, const PS_Dict *spared, PS_Array_Body *const *sparedArrays,
                          int32_t sparedCount)
{
    if (!env)
        return;
    std::vector<PS_Array_Body *> arrays;
    std::vector<PS_Dict *> dicts;
    // The spared bodies sorted, so that each live one is looked for in them by halving.
    std::vector<PS_Array_Body *> sparedSorted(sparedArrays, sparedArrays + (sparedArrays && sparedCount > 0 ? sparedCount : 0));
    std::sort(sparedSorted.begin(), sparedSorted.end());
    // Held while they are emptied, so that none is freed under the walk.
    for (PS_Array_Body *b = env->liveArrays; b; b = b->liveNext) {
        if (std::binary_search(sparedSorted.begin(), sparedSorted.end(), b))
            continue;
        ++b->refs;
        arrays.push_back(b);
    }
    for (PS_Dict *d = env->liveDicts; d; d = d->liveNext) {
        if (d == spared)
            continue;
        ++d->refs;
        dicts.push_back(d);
    }
    for (PS_Array_Body *b : arrays)
        for (int32_t i = 0; i < b->count; ++i)
            PS_Release_Item(env, &b->slots[i]);
    // The dictionaries are about to lose their keys, so lookups remembered before this point must
    // not be used again.
    PS_Lookup_Changed();
    for (PS_Dict *d : dicts) {
        releaseEntries(env, d);
        d->used = 0;
    }
    // A body that something outside still holds survives with its slot count unchanged and its
    // slots empty. The others leave the list and are freed directly, without going through the
    // pools.
    for (PS_Array_Body *b : arrays)
        if (--b->refs <= 0) {
            unlink(b, &PS_Environment::liveArrays);
            PS_Release_Item_Array(env, b->count, &b->slots);
            PS_Free(env, int32_t(sizeof(PS_Array_Body)), &b);
        }
    for (PS_Dict *d : dicts)
        freeDictValue(env, &d);
}

// Unlinking the head moves the list on to the next value, so each loop ends with an empty list.
// Values that survive have no owner afterwards, and freeing them later does not reach into the
// environment.
void PS_Detach_Live_Values(PS_Environment *env)
{
    if (!env)
        return;
    while (env->liveArrays)
        unlink(env->liveArrays, &PS_Environment::liveArrays);
    while (env->liveDicts)
        unlink(env->liveDicts, &PS_Environment::liveDicts);
}

// Like the other creators, returns an item without a holder, or null when memory runs out.
PS_Item *PS_Create_Integer_Item(PS_Environment *env, int32_t value)
{
    PS_Item *item = newItem(env, PS_TYPE_INTEGER);
    if (item)
        item->value.integer = value;
    return item;
}

PS_Item *PS_Create_Real_Item(PS_Environment *env, float value)
{
    PS_Item *item = newItem(env, PS_TYPE_REAL);
    if (item)
        item->value.real = value;
    return item;
}

PS_Item *PS_Create_Boolean_Item(PS_Environment *env, bool value)
{
    PS_Item *item = newItem(env, PS_TYPE_BOOLEAN);
    if (item)
        item->value.boolean = value ? 1 : 0;
    return item;
}

// The value is made first and the item second. If the item fails, the value has no owner yet and
// must be freed here.
PS_Item *PS_Create_String_Item(PS_Environment *env, int32_t length)
{
    PS_String_Interval *iv = PS_Create_String_Value(env, length);
    if (!iv)
        return nullptr;
    PS_Item *item = newItem(env, PS_TYPE_STRING);
    if (!item) {
        freeStringValue(env, &iv);
        return nullptr;
    }
    item->value.string = iv;
    return item;
}

PS_Item *PS_Create_String_Item(PS_Environment *env, const PS_String &text)
{
    PS_String_Interval *iv = PS_Create_String_Value(env, text);
    if (!iv)
        return nullptr;
    PS_Item *item = newItem(env, PS_TYPE_STRING);
    if (!item) {
        freeStringValue(env, &iv);
        return nullptr;
    }
    item->value.string = iv;
    return item;
}

PS_Item *PS_Create_Array_Item(PS_Environment *env, int32_t count)
{
    PS_Array_Interval *iv = PS_Create_Array_Value(env, count);
    if (!iv)
        return nullptr;
    PS_Item *item = newItem(env, PS_TYPE_ARRAY);
    if (!item) {
        freeArrayValue(env, &iv);
        return nullptr;
    }
    item->value.array = iv;
    return item;
}

// Needs an environment, since the dictionary is to be listed in one. A missing environment, a
// refused capacity and lack of memory all end in the same message and a null result.
PS_Item *PS_Create_Dict_Item(PS_Environment *env, int32_t capacity)
{
    PS_Dict *d = env ? PS_Create_Dict_Value(env, capacity) : nullptr;
    PS_Item *item = d ? newItem(env, PS_TYPE_DICT) : nullptr;
    if (!item) {
        freeDictValue(env, &d);
        std::printf("(PS_Create_Dict_Item) FATAL Cannot create item \n");
        return nullptr;
    }
    item->value.dict = d;
    return item;
}

namespace {

// Shared by the plain and the execution stack, which differ only in the positions array. The value
// is freed again if no item can be made for it.
PS_Item *stackItem(PS_Environment *env, int32_t capacity, bool positions)
{
    PS_Stack *s = env ? PS_Create_Stack_Value(env, capacity, positions) : nullptr;
    PS_Item *item = s ? newItem(env, PS_TYPE_STACK) : nullptr;
    if (!item) {
        freeStackValue(env, &s);
        std::printf("(PS_Create_Stack_Item) FATAL Cannot create item \n");
        return nullptr;
    }
    item->value.stack = s;
    return item;
}

PS_Item *nameItem(PS_Environment *env, const PS_String &text, int32_t executable)
{
    PS_String *name = nullptr;
    if (pooledNames > 0 && !PS_Heap(env)) {
        name = namePool[--pooledNames];
        // Subtracted while the buffer still has the capacity counted by freeOne; the assignment
        // below may enlarge it.
        VM_Count_Kept(-nameRecordBytes(name));
    } else {
        PS_Alloc(env, int32_t(sizeof(PS_String)), &name);
    }
    if (!name)
        return nullptr;
    // The zeroed record is an empty string of the general allocator.
    *name = text;
    // The length comparison catches a copy that failed, so a name with missing characters does not
    // become an item. The record is then cleared and freed, not pooled.
    PS_Item *item = name->length() == text.length() ? newItem(env, PS_TYPE_NAME) : nullptr;
    if (!item) {
        name->clear();
        PS_Free(env, int32_t(sizeof(PS_String)), &name);
        return nullptr;
    }
    item->value.name = name;
    item->executable = executable;
    return item;
}

} // namespace

PS_Item *PS_Create_Stack_Item(PS_Environment *env, int32_t capacity)
{
    return stackItem(env, capacity, false);
}

PS_Item *PS_Create_Exec_Stack_Item(PS_Environment *env, int32_t capacity)
{
    return stackItem(env, capacity, true);
}

// Operators are executable from the start. Only the opcode is set here; the function pointer stays
// null.
PS_Item *PS_Create_Operator_Item(PS_Environment *env, int32_t opcode)
{
    PS_Item *item = newItem(env, PS_TYPE_OpCode);
    if (item) {
        item->value.opcode = opcode;
        item->executable = 1;
    }
    return item;
}

PS_Item *PS_Create_Name_Item(PS_Environment *env, const PS_String &text)
{
    return nameItem(env, text, 0);
}

PS_Item *PS_Create_Exec_Name_Item(PS_Environment *env, const PS_String &text)
{
    return nameItem(env, text, 1);
}

PS_Item *PS_Create_Null_Item(PS_Environment *env)
{
    return newItem(env, PS_TYPE_NULL);
}

PS_Item *PS_Create_Mark_Item(PS_Environment *env)
{
    return newItem(env, PS_TYPE_MARK);
}

PS_Item *PS_Create_Proc_Item(PS_Environment *env)
{
    return newItem(env, PS_TYPE_PROC);
}

// Starts with a null gstate pointer. Whatever is stored there later belongs to the item, and
// freeOne passes it to PS_Free_GState.
PS_Item *PS_Create_Save_Item(PS_Environment *env)
{
    return newItem(env, PS_TYPE_SAVE);
}

// Makes a second interval onto the same body, so a store through either item is seen by both.
// start counts from 1 in the body, not in the parent's interval: with a parent starting at 3, a
// subarray from its second element needs start 4. The range is not checked here; PS_Array_Element
// and PS_Array_Put refuse slots outside the body.
PS_Item *PS_Create_Subarray_Item(PS_Environment *env, PS_Item *array, int32_t start, int32_t length)
{
    if (!array || array->type != PS_TYPE_ARRAY || !array->value.array)
        return nullptr;
    PS_Array_Interval *iv = newRecord(env, keptArrayIntervals);
    PS_Item *item = iv ? newItem(env, PS_TYPE_ARRAY) : nullptr;
    if (!item) {
        freeRecord(env, keptArrayIntervals, &iv);
        return nullptr;
    }
    iv->start = start;
    iv->length = length;
    iv->body = array->value.array->body;
    if (iv->body)
        ++iv->body->refs;
    item->value.array = iv;
    item->executable = array->executable;
    item->access = array->access;
    return item;
}

// The string counterpart: the characters are shared, not copied, and start is again a position in
// the body. Executable and access are taken from the source item.
PS_Item *PS_Create_Substring_Item(PS_Environment *env, PS_Item *string, int32_t start, int32_t length)
{
    if (!string || string->type != PS_TYPE_STRING || !string->value.string)
        return nullptr;
    PS_String_Interval *iv = newRecord(env, keptStringIntervals);
    PS_Item *item = iv ? newItem(env, PS_TYPE_STRING) : nullptr;
    if (!item) {
        freeRecord(env, keptStringIntervals, &iv);
        return nullptr;
    }
    iv->start = start;
    iv->length = length;
    iv->body = string->value.string->body;
    if (iv->body)
        ++iv->body->refs;
    item->value.string = iv;
    item->executable = string->executable;
    item->access = string->access;
    return item;
}

// Both items refer to one dictionary, and freeDictValue removes it only when the last of them
// goes. The executable and access fields of the new item start at zero and are not taken from the
// original.
PS_Item *PS_Share_Dict_Item(PS_Environment *env, PS_Item *dict)
{
    if (!dict || dict->type != PS_TYPE_DICT)
        return nullptr;
    PS_Item *item = newItem(env, PS_TYPE_DICT);
    if (!item)
        return nullptr;
    item->value.dict = dict->value.dict;
    if (item->value.dict)
        ++item->value.dict->refs;
    return item;
}

// Separates the two reasons for a refused push: a malformed stack or a null item is printed, while
// a full stack is silent here.
void PS_Push_Stack_Refused(PS_Item *stack, PS_Item *item)
{
    if (!PS_Stack_Of(stack) || !item) {
        std::printf(">>> Error PS_Push_Stack %p %p\n", static_cast<void *>(stack), static_cast<void *>(item));
        return;
    }
    // A new item that nobody holds yet would be lost with the dropped push.
    if (PS_Item_Refs(item) == 0)
        PS_Free_Item(nullptr, &item);
}

// A pop hands the stack's reference to the caller, so each popped item has to be released here.
void PS_Clear_Stack(PS_Environment *env, PS_Item *stack)
{
    if (!stack || stack->type != PS_TYPE_STACK || !stack->value.stack)
        return;
    while (PS_Item *item = PS_Pop_Stack(stack))
        PS_Release_Item(env, &item);
    stack->value.stack->top = 0;
}

// Meant for integer and real items: anything that is not an integer is read through the real field
// of the union. A null item counts as 0.
float PS_Number_Value(const PS_Item *item)
{
    if (!item)
        return 0;
    if (item->type == PS_TYPE_INTEGER)
        return float(item->value.integer);
    return item->value.real;
}

// Intervals made by the creators start at 1, so 0 tells that the item is not an array or has no
// value.
int32_t PS_Array_Start(const PS_Item *item)
{
    return item && item->type == PS_TYPE_ARRAY && item->value.array ? item->value.array->start : 0;
}

// A result of 0 can mean an empty array as well as an item that is no array.
int32_t PS_Array_Length(const PS_Item *item)
{
    return item && item->type == PS_TYPE_ARRAY && item->value.array ? item->value.array->length : 0;
}

int32_t PS_String_Start(const PS_Item *item)
{
    return item && item->type == PS_TYPE_STRING && item->value.string ? item->value.string->start : 0;
}

int32_t PS_String_Length(const PS_Item *item)
{
    return item && item->type == PS_TYPE_STRING && item->value.string ? item->value.string->length : 0;
}

// Cuts the item's own interval out of the shared body, so a substring item yields only its part.
// An item that is no string gives an empty text.
PS_String PS_String_Text(const PS_Item *item)
{
    if (!item || item->type != PS_TYPE_STRING || !item->value.string || !item->value.string->body)
        return PS_String();
    const PS_String_Interval *iv = item->value.string;
    return iv->body->text.mid(iv->start, iv->length);
}

PS_Item *PS_Array_Element(const PS_Item *array, int32_t k)
{
    if (!array || array->type != PS_TYPE_ARRAY || !array->value.array || !array->value.array->body)
        return nullptr;
    const PS_Array_Interval *iv = array->value.array;
    // Both start and k count from 1 while slots count from 0, hence the 2: start 3 and k 2 give
    // slot 3, the fourth of the body. The sum is made in 64 bits so that large values cannot
    // overflow.
    const int64_t slot = int64_t(iv->start) + k - 2;
    // k is checked against the interval and the slot against the body, because an interval's range
    // is not checked when it is made.
    if (k < 1 || k > iv->length || slot < 0 || slot >= iv->body->count)
        return nullptr;
    return iv->body->slots[slot];
}

// A null element is accepted and empties the slot. When false is returned no reference was taken,
// so the element is still the caller's to free.
bool PS_Array_Put(PS_Environment *env, PS_Item *array, int32_t k, PS_Item *element)
{
    if (!array || array->type != PS_TYPE_ARRAY || !array->value.array || !array->value.array->body)
        return false;
    PS_Array_Interval *iv = array->value.array;
    const int64_t slot = int64_t(iv->start) + k - 2;
    if (k < 1 || k > iv->length || slot < 0 || slot >= iv->body->count)
        return false;
    // The new reference comes before the release of the old one. If the element already sits in
    // this slot with a single reference, the other order would free it and then store a dead
    // pointer.
    PS_Ref_Item(element);
    PS_Release_Item(env, &iv->body->slots[slot]);
    iv->body->slots[slot] = element;
    return true;
}
