/*
 * Manages arrays of fixed-size elements whose elements may own further arrays, reached through an
 * accessor callback, and copies, resizes, sorts, searches, frees and serializes such trees. A
 * dynArray is a small header over a block, and the recursive work walks each element's children by
 * index until the accessor returns null. Growing and shrinking go through dynArraySplice, which
 * moves bytes only, so children must be released before their elements are spliced out. The member
 * functions load an owner's array into a local header, work on that, and write it back wherever
 * the block or the count may have changed. Sorting and searching share one global context slot
 * that comparators can read.
 */
#include "dynarray.h"

#include "zovalloc.h"

#include <cstdlib>
#include <cstring>

namespace {

// qsort and bsearch pass no context to a comparator, so it travels through this one slot. A sort
// or search started inside a comparator replaces the value for the outer one.
void *compareContext = nullptr;

bool usable(const dynArray *d)
{
    // A null block is acceptable only while the count is 0. Element size 0 is refused because
    // every index would then give the same address.
    return d && d->elementSize != 0 && (d->data || d->count == 0);
}

uint8_t *at(const dynArray *d, uint32_t i)
{
    // The index is widened before multiplying: with a 64-bit size_t, element 70000 of 70000-byte
    // elements lies at 4900000000, which a 32-bit product would wrap.
    return static_cast<uint8_t *>(d->data) + size_t(i) * d->elementSize;
}

// count x size in bytes; false when it cannot be held, which callers treat
// as running out of memory.
bool bytesFor(uint64_t count, uint32_t size, size_t *bytes)
{
    // The count arrives in 64 bits so that a caller can pass an unwrapped sum. UINT32_MAX + 1 is
    // refused here instead of becoming 0 in the 32-bit count field.
    if (count > UINT32_MAX)
        return false;
    return !__builtin_mul_overflow(size_t(count), size_t(size), bytes);
}

// |delta| without the overflow of negating INT64_MIN.
uint64_t magnitude(int64_t delta)
{
    return delta < 0 ? uint64_t(0) - uint64_t(delta) : uint64_t(delta);
}

size_t spanOf(const dynArray *d, uint32_t n)
{
    return size_t(n) * d->elementSize;
}

// Fills child with the header of the index-th array owned by element i. False means there is no
// such child, and that is what ends the child loops, so an accessor must number its children from
// 0 without gaps.
bool readChild(const dynArray *d, uint32_t i, int index, dynArray *child, int mode)
{
    return d->accessor(at(d, i), index, child, mode) != nullptr;
}

// Stores the child's header back into element i. False means the element did not take it, so the
// block still belongs to the calling code.
bool writeChild(const dynArray *d, uint32_t i, int index, dynArray *child)
{
    return d->accessor(at(d, i), index, child, DYNARRAY_WRITE) != nullptr;
}

// Undo a deep copy that stopped inside element i at child index j: children
// before j are fresh copies and are freed; the element's bytes still hold the
// source's pointers from j on, so they are zeroed instead of followed.
void dropPartialCopy(dynArray *dst, uint32_t i, int j)
{
    for (int k = 0; k < j; ++k) {
        dynArray c;
        if (readChild(dst, i, k, &c, DYNARRAY_READ))
            dynArrayFree(&c, DYNARRAY_WHOLE);
    }
    memset(at(dst, i), 0, dst->elementSize);
}

SfntStatus copyElements(dynArray *dst, const dynArray *src)
{
    // Without an accessor the elements own no arrays, so one flat copy is complete.
    if (!src->accessor) {
        memcpy(dst->data, src->data, spanOf(src, src->count));
        return DYNARRAY_OK;
    }
    // Element by element, so that elements not reached yet hold no borrowed
    // pointers when a child copy fails.
    for (uint32_t i = 0; i < src->count; ++i) {
        // This brings over the plain fields together with the source's child pointers. The loop
        // below then replaces those pointers one by one with copies of the children.
        memcpy(at(dst, i), at(src, i), src->elementSize);
        for (int j = 0;; ++j) {
            dynArray sc;
            if (!readChild(src, i, j, &sc, DYNARRAY_READ))
                break;
            dynArray copy;
            SfntStatus st = dynArrayCopy(&copy, &sc, DYNARRAY_WHOLE);
            if (st == DYNARRAY_OK && !writeChild(dst, i, j, &copy)) {
                // The refused copy is not reachable from dst, so the later cleanup would miss it.
                dynArrayFree(&copy, DYNARRAY_WHOLE);
                st = DYNARRAY_WRITE_REFUSED;
            }
            if (st != DYNARRAY_OK) {
                // Only element i is mixed. Those before it are complete and those after it are
                // still in their cleared state, so dynArrayCopy can free dst in the ordinary way
                // afterwards.
                dropPartialCopy(dst, i, j);
                return st;
            }
        }
    }
    return DYNARRAY_OK;
}

// Adds n to a running byte count, or does nothing when the caller keeps none. The sum is formed in
// 64 bits, and a total past UINT32_MAX fails and leaves the old value in place.
SfntStatus addTotal(uint32_t *total, uint64_t n)
{
    if (!total)
        return DYNARRAY_OK;
    if (*total + n > UINT32_MAX)
        return DYNARRAY_NO_MEMORY;
    *total = uint32_t(*total + n);
    return DYNARRAY_OK;
}

// Writes the element block first, then for each element the count and contents of each child,
// depth first. Two 8-byte elements that each own one 3-byte child take 16 + 2 * (4 + 3) = 30
// bytes. The count of d itself is not written. With no output buffer nothing is copied and only
// total grows, which is how a caller measures the size.
SfntStatus writeArray(uint8_t **out, uint32_t *remaining, uint32_t *total, const dynArray *d)
{
    if (d->count > 0 && !d->data)
        return DYNARRAY_NO_DATA;
    // An empty child therefore takes just the 4 bytes of its count.
    if (d->count == 0 || d->elementSize == 0)
        return DYNARRAY_OK;
    uint64_t bytes = uint64_t(d->count) * d->elementSize;
    if (out && *out) {
        if (bytes > *remaining)
            return DYNARRAY_OUT_TOO_SMALL;
        memcpy(*out, d->data, size_t(bytes));
        *out += bytes;
        *remaining -= uint32_t(bytes);
    }
    SfntStatus st = addTotal(total, bytes);
    if (st != DYNARRAY_OK || !d->accessor)
        return st;
    for (uint32_t i = 0; i < d->count; ++i) {
        for (int j = 0;; ++j) {
            dynArray c;
            if (!readChild(d, i, j, &c, DYNARRAY_READ))
                break;
            st = dynArrayPutCount(out, remaining, total, c.count);
            if (st == DYNARRAY_OK)
                st = writeArray(out, remaining, total, &c);
            if (st != DYNARRAY_OK)
                return st;
        }
    }
    return DYNARRAY_OK;
}

// Reads into d without cleaning up on failure; the caller releases once, from
// the top. Every pointer left in the tree is either null or a block it owns.
SfntStatus readArray(dynArray *d, const uint8_t **in, uint32_t *remaining, uint32_t *total)
{
    if (d->count > 0 && !d->data)
        return DYNARRAY_NO_DATA;
    if (d->count == 0 || d->elementSize == 0)
        return DYNARRAY_OK;
    uint64_t bytes = uint64_t(d->count) * d->elementSize;
    // Tested before the copy, so neither the input nor the block is touched when the input is
    // short.
    if (bytes > *remaining)
        return DYNARRAY_IN_TOO_SHORT;
    memcpy(d->data, *in, size_t(bytes));
    *in += bytes;
    *remaining -= uint32_t(bytes);
    SfntStatus st = addTotal(total, bytes);
    if (st != DYNARRAY_OK || !d->accessor)
        return st;

    // The copied bytes carry another process's pointers: empty every child
    // slot before anything can fail and free them.
    for (uint32_t i = 0; i < d->count; ++i) {
        for (int j = 0;; ++j) {
            dynArray c;
            // This mode tells the accessor that the stored pointer is meaningless. A plain read
            // could follow it, as dynArrayStringAccessor does with strlen.
            if (!readChild(d, i, j, &c, DYNARRAY_READ_FOR_LOAD))
                break;
            c.count = 0;
            c.data = nullptr;
            if (!writeChild(d, i, j, &c)) {
                // Elements before i already have empty slots, but i and those after it may still
                // hold foreign pointers. With 5 elements and a refusal at 3, elements 3 and 4 are
                // zeroed.
                memset(at(d, i), 0, spanOf(d, d->count - i));
                return DYNARRAY_WRITE_REFUSED;
            }
        }
    }

    // Second pass: the children are read in the order writeArray wrote them. Each block is
    // attached to its element before it is filled, so a failure deeper down leaves it reachable
    // for the cleanup at the top.
    for (uint32_t i = 0; i < d->count; ++i) {
        for (int j = 0;; ++j) {
            dynArray c;
            if (!readChild(d, i, j, &c, DYNARRAY_READ_FOR_LOAD))
                break;
            uint32_t k = 0;
            st = dynArrayGetCount(in, remaining, total, &k);
            if (st != DYNARRAY_OK)
                return st;
            // Checked before allocating, so a forged count costs nothing.
            if (uint64_t(k) * c.elementSize > *remaining)
                return DYNARRAY_IN_TOO_SHORT;
            c.count = k;
            c.data = nullptr;
            st = dynArrayAlloc(&c);
            if (st != DYNARRAY_OK)
                return st;
            if (!writeChild(d, i, j, &c)) {
                // The element did not take the block, so nothing else would free it.
                dynArrayFree(&c, DYNARRAY_WHOLE);
                return DYNARRAY_WRITE_REFUSED;
            }
            st = readArray(&c, in, remaining, total);
            if (st != DYNARRAY_OK)
                return st;
        }
    }
    return DYNARRAY_OK;
}

void dropFailedRead(dynArray *d)
{
    // Frees the children but keeps the block and the count. It has to come before the zeroing,
    // which wipes the pointers the children are found by.
    dynArrayFree(d, 0);
    if (usable(d) && d->data)
        memset(d->data, 0, spanOf(d, d->count));
}

// Brings the count to n by working at the end of the array. New elements arrive cleared. Going
// from 5 to 2 releases elements 2 to 4 and then cuts 3 at index 2.
SfntStatus resizeTo(dynArray *d, uint32_t n)
{
    if (n > d->count)
        return dynArraySplice(d, d->count, int64_t(n) - d->count);
    if (n < d->count) {
        if (!usable(d))
            return DYNARRAY_NO_DATA;
        uint32_t k = d->count - n;
        // The splice moves bytes without looking at children or hooks, so this has to come first.
        dynArrayReleaseRange(d, n, k);
        return dynArraySplice(d, n, -int64_t(k));
    }
    return DYNARRAY_OK;
}

bool readMember(void *owner, int index, DynArrayAccessor accessor, dynArray *d)
{
    return owner && accessor && accessor(owner, index, d, DYNARRAY_READ);
}

// Takes owner and accessor unchecked, so call it only after the member was read successfully.
bool writeMember(void *owner, int index, DynArrayAccessor accessor, dynArray *d)
{
    return accessor(owner, index, d, DYNARRAY_WRITE) != nullptr;
}

// Resize, append and drop differ only in what they do around the new count.
SfntStatus readMemberForResize(void *owner, int index, DynArrayAccessor accessor, dynArray *d)
{
    if (!owner)
        return DYNARRAY_NO_DATA;
    if (!accessor || !accessor(owner, index, d, DYNARRAY_READ))
        return DYNARRAY_NO_ACCESSOR;
    return DYNARRAY_OK;
}

// A refused write-back after growing must not leave the owner pointing at a
// block the splice may have moved: take the new elements out again and hand
// the array back at its old count, which the owner did hold.
void undoGrowth(void *owner, int index, DynArrayAccessor accessor, dynArray *d, uint32_t start, uint32_t n,
                bool release)
{
    if (release)
        dynArrayReleaseRange(d, start, n);
    dynArraySplice(d, start, -int64_t(n));
    writeMember(owner, index, accessor, d);
}

} // namespace

// Fills in a header and nothing more: it allocates nothing and neither reads nor frees what d held
// before.
dynArray *dynArrayInit(uint32_t count, void *data, uint32_t elementSize, DynArrayAccessor accessor,
                       DynArrayCompare compare, DynArrayElementHook hook, dynArray *d)
{
    if (!d)
        return nullptr;
    d->count = count;
    d->data = data;
    d->elementSize = elementSize;
    d->accessor = accessor;
    d->compare = compare;
    d->hook = hook;
    return d;
}

dynArray *dynArrayInitShape(uint32_t elementSize, DynArrayAccessor accessor, DynArrayCompare compare,
                            DynArrayElementHook hook, dynArray *d)
{
    return dynArrayInit(0, nullptr, elementSize, accessor, compare, hook, d);
}

dynArray *dynArrayInitEmpty(dynArray *d)
{
    return dynArrayInit(0, nullptr, 0, nullptr, nullptr, nullptr, d);
}

dynArray *dynArraySetData(uint32_t count, void *data, dynArray *d)
{
    if (!d)
        return nullptr;
    d->count = count;
    d->data = data;
    return d;
}

dynArray *dynArraySetCallbacks(DynArrayCompare compare, DynArrayElementHook hook, dynArray *d)
{
    if (!d)
        return nullptr;
    d->compare = compare;
    d->hook = hook;
    return d;
}

void *dynArrayItem(const dynArray *d, uint32_t i)
{
    if (!d || !d->data || i >= d->count)
        return nullptr;
    return at(d, i);
}

void dynArrayClampRange(const dynArray *d, uint32_t *start, int64_t *delta)
{
    if (!start || !delta)
        return;
    if (!usable(d)) {
        *start = 0;
        *delta = 0;
        return;
    }
    // An insertion keeps its full size and only has its position pulled back to the end. A removal
    // is cut to the elements that exist: count 5, start 3, delta -4 becomes -2.
    if (*delta >= 0) {
        if (*start > d->count)
            *start = d->count;
        return;
    }
    if (*start >= d->count) {
        *delta = 0;
        return;
    }
    uint64_t left = d->count - *start;
    if (magnitude(*delta) > left)
        *delta = -int64_t(left);
}

// Makes a header over part of d's own block, covering |delta| elements from start whichever sign
// delta has. The view owns nothing, so it must not be spliced or freed with DYNARRAY_WHOLE.
dynArray *dynArrayView(const dynArray *d, uint32_t start, int64_t delta, dynArray *out)
{
    if (!out)
        return nullptr;
    if (!d)
        return dynArrayInitEmpty(out);
    dynArrayClampRange(d, &start, &delta);
    uint64_t n = magnitude(delta);
    // A view never reaches past the elements that exist.
    uint32_t left = usable(d) ? d->count - start : 0;
    // A negative delta past the end leaves start unclamped, so left can wrap there, but n is then
    // 0 and stays 0.
    if (n > left)
        n = left;
    void *data = n > 0 ? at(d, start) : nullptr;
    return dynArrayInit(uint32_t(n), data, d->elementSize, d->accessor, d->compare, d->hook, out);
}

// Needs count and elementSize set beforehand and overwrites data without freeing it. The new
// elements are cleared. A size of 0 bytes succeeds with no block, and a failure leaves a valid
// empty array.
SfntStatus dynArrayAlloc(dynArray *d)
{
    if (!d)
        return DYNARRAY_NO_DATA;
    size_t bytes = 0;
    bool fits = bytesFor(d->count, d->elementSize, &bytes);
    if (fits && bytes == 0) {
        d->count = 0;
        d->data = nullptr;
        return DYNARRAY_OK;
    }
    d->data = fits ? zovrealloc(nullptr, bytes) : nullptr;
    if (!d->data) {
        d->count = 0;
        return DYNARRAY_NO_MEMORY;
    }
    dynArrayClear(d);
    return DYNARRAY_OK;
}

// Zeroes the elements and then lets the hook set its own starting values over the zeros. Child
// pointers are wiped without being freed, so release owned children first.
void dynArrayClear(dynArray *d)
{
    if (!d || !d->data || d->count == 0 || d->elementSize == 0)
        return;
    memset(d->data, 0, spanOf(d, d->count));
    if (d->hook)
        for (uint32_t i = 0; i < d->count; ++i)
            d->hook(at(d, i), DYNARRAY_INIT);
}

void dynArrayReleaseElements(dynArray *d)
{
    if (!d || !d->hook || !d->data || d->elementSize == 0)
        return;
    for (uint32_t i = 0; i < d->count; ++i)
        d->hook(at(d, i), DYNARRAY_RELEASE);
}

// Frees all children depth first, then runs the release hooks. With DYNARRAY_WHOLE the block goes
// too and the header becomes empty. Without it the block and count stay, which makes this usable
// on views.
SfntStatus dynArrayFree(dynArray *d, int flags)
{
    if (!d)
        return DYNARRAY_OK;
    bool whole = flags & DYNARRAY_WHOLE;
    if (d->data && d->elementSize != 0) {
        if (d->accessor) {
            for (uint32_t i = 0; i < d->count; ++i) {
                for (int j = 0;; ++j) {
                    dynArray c;
                    if (!readChild(d, i, j, &c, DYNARRAY_READ))
                        break;
                    dynArrayFree(&c, DYNARRAY_WHOLE);
                    // The child is empty by now, so writing it back clears the freed pointer in an
                    // element that lives on. In a whole free the block is about to go, so this is
                    // skipped.
                    if (!whole)
                        writeChild(d, i, j, &c);
                }
            }
        }
        // In a whole free the elements still hold the pointers of their freed children here, so a
        // release hook must not follow them.
        dynArrayReleaseElements(d);
    }
    if (whole) {
        free(d->data);
        d->data = nullptr;
        d->count = 0;
    }
    return DYNARRAY_OK;
}

// Deep copy in two forms. With DYNARRAY_WHOLE, dst is taken as uninitialized and gets its own
// block and callbacks. Otherwise dst keeps its block and must already match src in count, element
// size and accessor. After a failure dst holds no partial children.
SfntStatus dynArrayCopy(dynArray *dst, const dynArray *src, int flags)
{
    if (!dst)
        return DYNARRAY_NO_DATA;
    bool fresh = flags & DYNARRAY_WHOLE;
    if (fresh) {
        dynArrayInitEmpty(dst);
        if (!src)
            return DYNARRAY_OK;
        if (src->count > 0 && !src->data)
            return DYNARRAY_NO_DATA;
        dynArrayInit(src->count, nullptr, src->elementSize, src->accessor, src->compare, src->hook, dst);
        SfntStatus st = dynArrayAlloc(dst);
        if (st != DYNARRAY_OK)
            return st;
    } else {
        // This forgets child pointers without freeing them, so a reused destination must own no
        // children when it comes in.
        dynArrayClear(dst);
        if (!src)
            return DYNARRAY_OK;
        SfntStatus st = DYNARRAY_OK;
        if (src->count != dst->count || src->elementSize != dst->elementSize || src->accessor != dst->accessor)
            st = DYNARRAY_SHAPE_DIFFERS;
        else if (src->count > 0 && src->elementSize > 0 && (!src->data || !dst->data))
            st = DYNARRAY_NO_DATA;
        if (st != DYNARRAY_OK) {
            dynArrayFree(dst, 0);
            return st;
        }
    }
    if (!dst->data || src->count == 0)
        return DYNARRAY_OK;
    SfntStatus st = copyElements(dst, src);
    // A fresh destination owns nothing the caller knows of: drop it all.
    if (st != DYNARRAY_OK)
        dynArrayFree(dst, fresh ? DYNARRAY_WHOLE : 0);
    return st;
}

// Inserts delta cleared elements at start, or removes -delta of them, and closes the gap. Removed
// elements are not released. The block may move, so element pointers go stale and an owner has to
// be given the new header.
SfntStatus dynArraySplice(dynArray *d, uint32_t start, int64_t delta)
{
    if (!usable(d))
        return DYNARRAY_NO_DATA;
    dynArrayClampRange(d, &start, &delta);
    if (delta == 0)
        return DYNARRAY_OK;
    uint32_t tail = d->count - start;
    if (delta > 0) {
        size_t bytes = 0;
        if (!bytesFor(uint64_t(d->count) + uint64_t(delta), d->elementSize, &bytes))
            return DYNARRAY_NO_MEMORY;
        // The result goes to p first, so d keeps its block pointer when there is no memory.
        void *p = zovrealloc(d->data, bytes);
        if (!p)
            return DYNARRAY_NO_MEMORY;
        d->data = p;
        uint32_t n = uint32_t(delta);
        // With count 5, start 2 and delta 3, elements 2 to 4 move to 5 to 7 and slots 2 to 4 are
        // left to be cleared.
        memmove(at(d, start + n), at(d, start), spanOf(d, tail));
        // The count must grow before the view is taken, because a view is cut to the existing
        // elements.
        d->count += n;
        dynArray inserted;
        dynArrayView(d, start, n, &inserted);
        dynArrayClear(&inserted);
        return DYNARRAY_OK;
    }
    uint32_t n = uint32_t(magnitude(delta));
    // With count 8, start 2 and delta -3 the tail is 6, so the 3 elements from index 5 move down
    // to index 2.
    memmove(at(d, start), at(d, start + n), spanOf(d, tail - n));
    d->count -= n;
    // Handled apart because realloc with size 0 behaves differently between C libraries. An empty
    // array has a null block here.
    if (d->count == 0) {
        free(d->data);
        d->data = nullptr;
    } else if (void *p = realloc(d->data, spanOf(d, d->count))) {
        // A failed shrink keeps the larger block, which is still right.
        d->data = p;
    }
    return DYNARRAY_OK;
}

void dynArrayReleaseRange(dynArray *d, uint32_t start, uint32_t n)
{
    dynArray v;
    // The negative delta makes the view clamp the range as a removal.
    dynArrayView(d, start, -int64_t(n), &v);
    if (v.count > 0)
        dynArrayFree(&v, 0);
}

SfntStatus dynArrayRemoveRange(dynArray *d, uint32_t start, uint32_t n)
{
    if (!usable(d))
        return DYNARRAY_NO_DATA;
    int64_t delta = -int64_t(n);
    // Clamped once up front, so that the release and the splice cover exactly the same elements.
    dynArrayClampRange(d, &start, &delta);
    if (delta == 0)
        return DYNARRAY_OK;
    dynArrayReleaseRange(d, start, uint32_t(magnitude(delta)));
    return dynArraySplice(d, start, delta);
}

void dynArraySetCompareContext(void *context)
{
    compareContext = context;
}

void *dynArrayCompareContext()
{
    return compareContext;
}

// False also covers arrays of 0 or 1 elements, so it does not signal an error. Equal elements may
// end up in any order, and the context stays set afterwards.
bool dynArraySort(dynArray *d, void *context)
{
    dynArraySetCompareContext(context);
    if (!d || !d->compare || !d->data || d->elementSize == 0 || d->count < 2)
        return false;
    qsort(d->data, d->count, d->elementSize, d->compare);
    return true;
}

// Keeps one element of each run that compares equal. Sorted keys 1 1 2 3 release index 1, move 2
// and 3 down one slot and end with count 3. The block is not shrunk.
bool dynArraySortUnique(dynArray *d, void *context)
{
    if (!dynArraySort(d, context))
        return false;
    uint32_t kept = 0;
    for (uint32_t i = 1; i < d->count; ++i) {
        if (d->compare(at(d, kept), at(d, i)) == 0) {
            dynArrayReleaseRange(d, i, 1);
            continue;
        }
        ++kept;
        // Slot kept holds either a released duplicate or an element already moved down, so nothing
        // live is overwritten.
        if (kept != i)
            memcpy(at(d, kept), at(d, i), d->elementSize);
    }
    // Set last, because dynArrayReleaseRange clamps against the count and would otherwise skip the
    // later duplicates.
    d->count = kept + 1;
    return true;
}

// Binary search: the array must already be sorted by the same comparator under an equivalent
// context. Among equal elements any one may be returned. The pointer leads into the block and dies
// when that moves.
void *dynArrayFind(const dynArray *d, const void *key, void *context)
{
    dynArraySetCompareContext(context);
    if (!d || !d->compare || !d->data || d->elementSize == 0 || d->count == 0)
        return nullptr;
    return bsearch(key, d->data, d->count, d->elementSize, d->compare);
}

void *dynArrayFindLinear(const dynArray *d, uint32_t start, const void *key, void *context)
{
    dynArraySetCompareContext(context);
    if (!d || !d->compare || !d->data || d->elementSize == 0)
        return nullptr;
    // The order of the elements does not matter here, and passing the last hit's index plus 1 as
    // start continues the search.
    for (uint32_t i = start; i < d->count; ++i)
        if (d->compare(key, at(d, i)) == 0)
            return at(d, i);
    return nullptr;
}

SfntStatus dynArrayPutCount(uint8_t **buffer, uint32_t *remaining, uint32_t *total, uint32_t count)
{
    if (buffer && *buffer) {
        if (!remaining || *remaining < 4)
            return DYNARRAY_OUT_TOO_SMALL;
        // Copied in the machine's own byte order, as are the elements, so data is only readable
        // where order and layout agree.
        memcpy(*buffer, &count, 4);
        *buffer += 4;
        *remaining -= 4;
    }
    return addTotal(total, 4);
}

SfntStatus dynArrayGetCount(const uint8_t **buffer, uint32_t *remaining, uint32_t *total, uint32_t *count)
{
    if (!buffer || !*buffer || !remaining || *remaining < 4)
        return DYNARRAY_IN_TOO_SHORT;
    uint32_t v;
    memcpy(&v, *buffer, 4);
    if (count)
        *count = v;
    *buffer += 4;
    *remaining -= 4;
    return addTotal(total, 4);
}

// Call with a null out to learn the size, then again with a buffer of that size. The element count
// is not stored, so the reader must know it. After a failure size holds the bytes counted up to
// that point.
SfntStatus dynArraySerialize(void *out, uint32_t *size, const dynArray *d)
{
    if (!size)
        return DYNARRAY_NO_OUT_SIZE;
    uint8_t *p = static_cast<uint8_t *>(out);
    uint32_t remaining = out ? *size : 0;
    uint32_t total = 0;
    SfntStatus st = d ? writeArray(&p, &remaining, &total, d) : SfntStatus(DYNARRAY_NO_DATA);
    *size = total;
    return st;
}

// Puts a count in front, which is the form dynArrayDeserializeInsert reads. Asking for 5 elements
// from index 1 of a 3-element array of 8-byte elements gives a count of 2 and 4 + 16 = 20 bytes.
SfntStatus dynArraySerializeRange(void *out, uint32_t *size, const dynArray *d, uint32_t start, uint32_t n)
{
    if (!size)
        return DYNARRAY_NO_OUT_SIZE;
    if (!d || (d->count > 0 && !d->data)) {
        *size = 0;
        return DYNARRAY_NO_DATA;
    }
    dynArray v;
    dynArrayView(d, start, -int64_t(n), &v);
    uint8_t *p = static_cast<uint8_t *>(out);
    uint32_t remaining = out ? *size : 0;
    uint32_t total = 0;
    // The count written is the clamped one, so the block always matches it.
    SfntStatus st = dynArrayPutCount(&p, &remaining, &total, v.count);
    if (st == DYNARRAY_OK)
        st = writeArray(&p, &remaining, &total, &v);
    *size = total;
    return st;
}

// The header must come in with its count and an allocated block, which are then filled. Existing
// children are overwritten rather than freed. On failure the elements are zeroed and the count
// stays. On return size holds the bytes consumed.
SfntStatus dynArrayDeserialize(dynArray *d, const void *in, uint32_t *size)
{
    if (!size)
        return DYNARRAY_NO_IN_SIZE;
    if (!d) {
        *size = 0;
        return DYNARRAY_NO_DATA;
    }
    const uint8_t *p = static_cast<const uint8_t *>(in);
    uint32_t remaining = in ? *size : 0;
    uint32_t total = 0;
    SfntStatus st = readArray(d, &p, &remaining, &total);
    if (st != DYNARRAY_OK)
        dropFailedRead(d);
    *size = total;
    return st;
}

SfntStatus dynArrayDeserializeInsert(dynArray *d, const void *in, uint32_t *size, uint32_t start)
{
    if (!size)
        return DYNARRAY_NO_IN_SIZE;
    if (!usable(d)) {
        *size = 0;
        return DYNARRAY_NO_DATA;
    }
    const uint8_t *p = static_cast<const uint8_t *>(in);
    uint32_t remaining = in ? *size : 0;
    uint32_t total = 0;
    uint32_t k = 0;
    SfntStatus st = dynArrayGetCount(&p, &remaining, &total, &k);
    // Tested before the splice, so a count the input cannot back up never grows the array.
    if (st == DYNARRAY_OK && uint64_t(k) * d->elementSize > remaining)
        st = DYNARRAY_IN_TOO_SHORT;
    // Clamped here because the view and the undo below must use the same position as the splice.
    if (st == DYNARRAY_OK && start > d->count)
        start = d->count;
    if (st == DYNARRAY_OK)
        st = dynArraySplice(d, start, k);
    if (st == DYNARRAY_OK) {
        dynArray v;
        dynArrayView(d, start, k, &v);
        st = readArray(&v, &p, &remaining, &total);
        if (st != DYNARRAY_OK) {
            dropFailedRead(&v);
            // The read elements own nothing any more, so taking their slots out restores the old
            // sequence, though perhaps in a different block.
            dynArraySplice(d, start, -int64_t(k));
        }
    }
    *size = total;
    return st;
}

uint32_t dynArrayMemberCount(void *owner, int index, DynArrayAccessor accessor)
{
    dynArray d;
    return readMember(owner, index, accessor, &d) ? d.count : 0;
}

SfntStatus dynArrayMemberRemoveRange(void *owner, int index, DynArrayAccessor accessor, uint32_t start,
                                     uint32_t n)
{
    dynArray d;
    if (!readMember(owner, index, accessor, &d))
        return DYNARRAY_OK;
    SfntStatus st = dynArrayRemoveRange(&d, start, n);
    if (st != DYNARRAY_OK)
        return st;
    // The removal may have moved or freed the block, so the owner needs the new pointer and count.
    return writeMember(owner, index, accessor, &d) ? DYNARRAY_OK : DYNARRAY_WRITE_REFUSED;
}

SfntStatus dynArrayMemberCopyRange(void *out, uint32_t *size, void *owner, int index, DynArrayAccessor accessor,
                                   uint32_t start, uint32_t n)
{
    if (!size)
        return DYNARRAY_NO_OUT_SIZE;
    dynArray d;
    if (!readMember(owner, index, accessor, &d)) {
        *size = 0;
        return DYNARRAY_OK;
    }
    SfntStatus st = dynArraySerializeRange(out, size, &d, start, n);
    if (st != DYNARRAY_OK)
        return st;
    // The header goes back unchanged, so an accessor that refuses writes turns a finished copy
    // into DYNARRAY_WRITE_REFUSED.
    return writeMember(owner, index, accessor, &d) ? DYNARRAY_OK : DYNARRAY_WRITE_REFUSED;
}

SfntStatus dynArrayMemberInsertRange(void *owner, int index, DynArrayAccessor accessor, const void *in,
                                     uint32_t *size, uint32_t start)
{
    if (!size)
        return DYNARRAY_NO_IN_SIZE;
    dynArray d;
    if (!readMember(owner, index, accessor, &d)) {
        *size = 0;
        return DYNARRAY_OK;
    }
    const uint32_t oldCount = d.count;
    void *const oldData = d.data;
    SfntStatus st = dynArrayDeserializeInsert(&d, in, size, start);
    if (st != DYNARRAY_OK) {
        // The array is back at its old elements, but the splice may have
        // moved the block the owner points to.
        if (d.data != oldData || d.count != oldCount)
            writeMember(owner, index, accessor, &d);
        return st;
    }
    if (!writeMember(owner, index, accessor, &d)) {
        // Repeats the clamp that the insertion applied to its own copy of start, so the undo
        // removes the elements that were inserted.
        uint32_t at = start < oldCount ? start : oldCount;
        undoGrowth(owner, index, accessor, &d, at, d.count - oldCount, true);
        return DYNARRAY_WRITE_REFUSED;
    }
    return DYNARRAY_OK;
}

bool dynArrayMemberSort(void *owner, int index, DynArrayAccessor accessor, void *context)
{
    dynArray d;
    // Sorting works inside the block and changes neither pointer nor count, so no write-back is
    // needed.
    return readMember(owner, index, accessor, &d) && dynArraySort(&d, context);
}

bool dynArrayMemberSortUnique(void *owner, int index, DynArrayAccessor accessor, void *context)
{
    dynArray d;
    if (!readMember(owner, index, accessor, &d) || !dynArraySortUnique(&d, context))
        return false;
    // The count may have dropped, and the owner must not go on counting released elements.
    writeMember(owner, index, accessor, &d);
    return true;
}

void *dynArrayMemberFindLinear(void *owner, int index, DynArrayAccessor accessor, uint32_t start,
                               const void *key, void *context)
{
    dynArray d;
    return readMember(owner, index, accessor, &d) ? dynArrayFindLinear(&d, start, key, context) : nullptr;
}

void *dynArrayMemberFind(void *owner, int index, DynArrayAccessor accessor, const void *key, void *context)
{
    dynArray d;
    return readMember(owner, index, accessor, &d) ? dynArrayFind(&d, key, context) : nullptr;
}

// Replaces the member's array, whatever it held, with a new one of a single cleared element.
SfntStatus dynArrayMemberCreateFirst(void *owner, int index, DynArrayAccessor accessor)
{
    dynArray old;
    if (!readMember(owner, index, accessor, &old))
        return DYNARRAY_OK;
    dynArray first;
    dynArrayInit(1, nullptr, old.elementSize, old.accessor, old.compare, old.hook, &first);
    SfntStatus st = dynArrayAlloc(&first);
    if (st != DYNARRAY_OK)
        return st;
    if (!writeMember(owner, index, accessor, &first)) {
        dynArrayFree(&first, DYNARRAY_WHOLE);
        return DYNARRAY_WRITE_REFUSED;
    }
    // Freed only once the owner has accepted the new array, so the earlier failures leave it with
    // its old one.
    dynArrayFree(&old, DYNARRAY_WHOLE);
    return DYNARRAY_OK;
}

SfntStatus dynArrayMemberResize(void *owner, int index, DynArrayAccessor accessor, uint32_t n)
{
    dynArray d;
    SfntStatus st = readMemberForResize(owner, index, accessor, &d);
    if (st != DYNARRAY_OK)
        return st;
    const uint32_t oldCount = d.count;
    st = resizeTo(&d, n);
    if (st != DYNARRAY_OK)
        return st;
    if (!writeMember(owner, index, accessor, &d)) {
        if (n > oldCount)
            undoGrowth(owner, index, accessor, &d, oldCount, n - oldCount, true);
        return DYNARRAY_WRITE_REFUSED;
    }
    return DYNARRAY_OK;
}

SfntStatus dynArrayMemberAppend(void *owner, int index, DynArrayAccessor accessor, const void *element)
{
    dynArray d;
    SfntStatus st = readMemberForResize(owner, index, accessor, &d);
    if (st != DYNARRAY_OK)
        return st;
    // One more would wrap to 0, and resizeTo would then drop every element.
    if (d.count == UINT32_MAX)
        return DYNARRAY_NO_MEMORY;
    const uint32_t last = d.count;
    st = resizeTo(&d, last + 1);
    if (st != DYNARRAY_OK)
        return st;
    // A plain byte copy: once the append succeeds, the arrays those bytes point to belong to the
    // new element. With a null element the slot stays cleared.
    if (element)
        memcpy(at(&d, last), element, d.elementSize);
    if (!writeMember(owner, index, accessor, &d)) {
        // What the given bytes point to still belongs to the caller.
        undoGrowth(owner, index, accessor, &d, last, 1, !element);
        return DYNARRAY_WRITE_REFUSED;
    }
    return DYNARRAY_OK;
}

SfntStatus dynArrayMemberDropLast(void *owner, int index, DynArrayAccessor accessor)
{
    dynArray d;
    SfntStatus st = readMemberForResize(owner, index, accessor, &d);
    if (st != DYNARRAY_OK)
        return st;
    // Without this test the count minus 1 would wrap to UINT32_MAX and ask for growth.
    if (d.count == 0)
        return DYNARRAY_EMPTY;
    st = resizeTo(&d, d.count - 1);
    if (st != DYNARRAY_OK)
        return st;
    return writeMember(owner, index, accessor, &d) ? DYNARRAY_OK : DYNARRAY_WRITE_REFUSED;
}

// Presents an owned char pointer as a single child array of bytes, with the terminator counted:
// "abc" has count 4. A null pointer reads as count 0 and an empty string as count 1, so the two
// stay distinct.
dynArray *dynArrayStringAccessor(void *owner, int index, dynArray *d, int mode)
{
    if (!owner || !d || index != 0)
        return nullptr;
    char **s = static_cast<char **>(owner);
    if (mode & DYNARRAY_WRITE) {
        char *p = static_cast<char *>(d->data);
        *s = p;
        if (p && d->count > 0) {
            // Inner zeros become spaces so that strlen finds the full length again. "abc" resized
            // from 4 to 6 bytes arrives as a b c 0 and two spaces, and leaves as abc, two spaces
            // and a final 0.
            for (uint32_t i = 0; i + 1 < d->count; ++i)
                if (p[i] == 0)
                    p[i] = ' ';
            p[d->count - 1] = 0;
        }
        return d;
    }
    uint32_t n = 0;
    char *data = nullptr;
    // Before a load the pointer is not ours to follow.
    if (mode != DYNARRAY_READ_FOR_LOAD && *s) {
        size_t len = strlen(*s);
        // The length plus terminator has to fit the 32-bit count.
        if (len >= UINT32_MAX)
            return nullptr;
        n = uint32_t(len + 1);
        data = *s;
    }
    return dynArrayInit(n, data, 1, nullptr, nullptr, dynArrayBlankChar, d);
}

// Writes a space in either hook mode. A new 4-byte string is thus 3 spaces and a terminator once
// the accessor has written the last byte.
void dynArrayBlankChar(void *element, int mode)
{
    *static_cast<char *>(element) = ' ';
}

// Orders null before any string and treats two nulls as equal, so null pointers never reach
// strcmp.
int dynArrayCompareStrings(const char *a, const char *b)
{
    if (a == b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    return strcmp(a, b);
}
