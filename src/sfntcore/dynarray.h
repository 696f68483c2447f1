#pragma once
// Generic count + pointer arrays of the native table records, possibly nested.
// A dynArray is a transient view: the owning record keeps only the count and
// the element pointer, and accessor callbacks reach the arrays inside an
// element. Blocks come from the C heap and are released with free.
#include "sfntstatus.h"

#include <cstdint>

struct dynArray;

// (owner element, member index, descriptor, mode) -> descriptor, or null when
// the owner has no member of that index. Mode 0 and 4 fill the descriptor from
// the owner (4 comes right before the member is rebuilt from a byte block, so
// the owner's fields must not be followed then); mode 1 stores count and data
// back. An accessor should refuse a write-back only for a count its field
// cannot hold.
typedef dynArray *(*DynArrayAccessor)(void *owner, int index, dynArray *d, int mode);
typedef int (*DynArrayCompare)(const void *a, const void *b);
// (element, mode): mode 0 initialises a zero-filled element, mode 1 releases
// what the element owns before its storage goes.
typedef void (*DynArrayElementHook)(void *element, int mode);

struct dynArray {
    uint32_t count;
    void *data;
    uint32_t elementSize;
    DynArrayAccessor accessor;
    DynArrayCompare compare;
    DynArrayElementHook hook;
};

enum : int {
    DYNARRAY_READ = 0,
    DYNARRAY_WRITE = 1,
    DYNARRAY_READ_FOR_LOAD = 4,
};

enum : int {
    DYNARRAY_INIT = 0,
    DYNARRAY_RELEASE = 1,
};

// Flag of dynArrayFree (free the block too) and of dynArrayCopy (the
// destination is fresh and gets a block of its own).
enum : int {
    DYNARRAY_WHOLE = 2,
};

enum DynArrayStatus : SfntStatus {
    DYNARRAY_OK = 0,
    DYNARRAY_NO_OUT_SIZE = 2,
    DYNARRAY_NO_IN_SIZE = 3,
    DYNARRAY_NO_DATA = 4,
    DYNARRAY_NO_ACCESSOR = 5,
    DYNARRAY_SHAPE_DIFFERS = 6,
    DYNARRAY_OUT_TOO_SMALL = 7,
    DYNARRAY_IN_TOO_SHORT = 8,
    DYNARRAY_WRITE_REFUSED = 9,
    DYNARRAY_EMPTY = 10,
    DYNARRAY_NO_MEMORY = 11,
};

// Descriptor setup
dynArray *dynArrayInit(uint32_t count, void *data, uint32_t elementSize, DynArrayAccessor accessor,
                       DynArrayCompare compare, DynArrayElementHook hook, dynArray *d);
dynArray *dynArrayInitShape(uint32_t elementSize, DynArrayAccessor accessor, DynArrayCompare compare,
                            DynArrayElementHook hook, dynArray *d);
dynArray *dynArrayInitEmpty(dynArray *d);
dynArray *dynArraySetData(uint32_t count, void *data, dynArray *d);
dynArray *dynArraySetCallbacks(DynArrayCompare compare, DynArrayElementHook hook, dynArray *d);
void *dynArrayItem(const dynArray *d, uint32_t i);
// Non-owning view of |delta| elements at start, clamped to the array.
dynArray *dynArrayView(const dynArray *d, uint32_t start, int64_t delta, dynArray *out);
void dynArrayClampRange(const dynArray *d, uint32_t *start, int64_t *delta);

// Storage
SfntStatus dynArrayAlloc(dynArray *d);
void dynArrayClear(dynArray *d);
void dynArrayReleaseElements(dynArray *d);
SfntStatus dynArrayFree(dynArray *d, int flags);
// Without DYNARRAY_WHOLE the destination's own child arrays are not freed
// before it is cleared: empty them first.
SfntStatus dynArrayCopy(dynArray *dst, const dynArray *src, int flags);
SfntStatus dynArraySplice(dynArray *d, uint32_t start, int64_t delta);
void dynArrayReleaseRange(dynArray *d, uint32_t start, uint32_t n);
SfntStatus dynArrayRemoveRange(dynArray *d, uint32_t start, uint32_t n);

// Order and search; each sets the compare context first.
void dynArraySetCompareContext(void *context);
void *dynArrayCompareContext();
bool dynArraySort(dynArray *d, void *context);
bool dynArraySortUnique(dynArray *d, void *context);
void *dynArrayFind(const dynArray *d, const void *key, void *context);
void *dynArrayFindLinear(const dynArray *d, uint32_t start, const void *key, void *context);

// Serialised form, host byte order: element bytes, then per element and
// member index the child's 4-byte count and its serialised array.
// A null output buffer only measures; *size is the capacity in and the bytes
// written or measured out.
SfntStatus dynArraySerialize(void *out, uint32_t *size, const dynArray *d);
SfntStatus dynArraySerializeRange(void *out, uint32_t *size, const dynArray *d, uint32_t start, uint32_t n);
// *size is the input length in and the bytes consumed out.
SfntStatus dynArrayDeserialize(dynArray *d, const void *in, uint32_t *size);
// On failure the array keeps its old elements (its block may have moved).
SfntStatus dynArrayDeserializeInsert(dynArray *d, const void *in, uint32_t *size, uint32_t start);
// Without an output buffer (buffer or *buffer null) only the total grows.
SfntStatus dynArrayPutCount(uint8_t **buffer, uint32_t *remaining, uint32_t *total, uint32_t count);
SfntStatus dynArrayGetCount(const uint8_t **buffer, uint32_t *remaining, uint32_t *total, uint32_t *count);

// Member arrays reached through an owner's accessor
uint32_t dynArrayMemberCount(void *owner, int index, DynArrayAccessor accessor);
SfntStatus dynArrayMemberRemoveRange(void *owner, int index, DynArrayAccessor accessor, uint32_t start,
                                     uint32_t n);
SfntStatus dynArrayMemberCopyRange(void *out, uint32_t *size, void *owner, int index, DynArrayAccessor accessor,
                                   uint32_t start, uint32_t n);
SfntStatus dynArrayMemberInsertRange(void *owner, int index, DynArrayAccessor accessor, const void *in,
                                     uint32_t *size, uint32_t start);
bool dynArrayMemberSort(void *owner, int index, DynArrayAccessor accessor, void *context);
bool dynArrayMemberSortUnique(void *owner, int index, DynArrayAccessor accessor, void *context);
void *dynArrayMemberFindLinear(void *owner, int index, DynArrayAccessor accessor, uint32_t start,
                               const void *key, void *context);
void *dynArrayMemberFind(void *owner, int index, DynArrayAccessor accessor, const void *key, void *context);
SfntStatus dynArrayMemberCreateFirst(void *owner, int index, DynArrayAccessor accessor);
SfntStatus dynArrayMemberResize(void *owner, int index, DynArrayAccessor accessor, uint32_t n);
SfntStatus dynArrayMemberAppend(void *owner, int index, DynArrayAccessor accessor, const void *element);
SfntStatus dynArrayMemberDropLast(void *owner, int index, DynArrayAccessor accessor);

// A C string as member 0 of its owner, the address of the string pointer:
// the characters with the terminating NUL; a null string is empty.
dynArray *dynArrayStringAccessor(void *owner, int index, dynArray *d, int mode);
void dynArrayBlankChar(void *element, int mode);
// Null sorts before any string.
int dynArrayCompareStrings(const char *a, const char *b);

// An owner's member array (its count and element pointer) behind the
// accessor protocol: a write hands the descriptor's storage to the owner,
// a read describes the member. Right before a rebuild from a block the
// owner's fields are the block's bytes, not arrays of this process, so a
// read for loading describes an empty array of the member's shape.
template <class T>
dynArray *dynArrayMember(uint32_t *count, T **items, dynArray *d, int mode, DynArrayAccessor child,
                         DynArrayCompare compare, DynArrayElementHook hook)
{
    if (!d)
        return nullptr;
    if (mode & DYNARRAY_WRITE) {
        *count = d->count;
        *items = static_cast<T *>(d->data);
        return d;
    }
    const bool load = mode == DYNARRAY_READ_FOR_LOAD;
    return dynArrayInit(load ? 0 : *count, load ? nullptr : *items, sizeof(T), child, compare, hook, d);
}
