/*
 * Keeps text in growable byte buffers and names parts of it by slices, which hold an offset and a
 * size instead of a pointer, so they stay usable when a resize moves the bytes. Calls that change
 * a buffer report through its status field and return null on failure; resizing, attaching and
 * appending bytes clear an old status first. pedSliceReplace is the one primitive that rewrites
 * text in place. An edit list collects such replacements against the unedited text, and
 * pedEditListApply sorts them and runs them from the last position to the first, so that positions
 * still to be used do not shift.
 */
#include "pedtext.h"

#include "dynarray.h"
#include "zovalloc.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Accessor handed to dynArrayMemberResize: it ties the buffer's count and data fields to the
// generic array code. A buffer has one array, so an index other than 0 answers null.
dynArray *bufferBytes(void *owner, int index, dynArray *d, int mode)
{
    if (index != 0)
        return nullptr;
    auto *b = static_cast<PedTextBuffer *>(owner);
    return dynArrayMember(&b->count, &b->data, d, mode, nullptr, nullptr, nullptr);
}

// Sorts edits by target and breaks ties by the order in which they were added. The tie-break
// matters for several insertions at one position, whose targets compare equal.
int compareEdits(const void *a, const void *b)
{
    const auto *x = static_cast<const PedEdit *>(a);
    const auto *y = static_cast<const PedEdit *>(b);
    if (int c = pedSliceCompare(&x->target, &y->target))
        return c;
    return x->seq < y->seq ? -1 : x->seq > y->seq;
}

// Accessor for the edit array, the counterpart of bufferBytes. It also passes compareEdits along,
// which gives the list its sort order.
dynArray *editItems(void *owner, int index, dynArray *d, int mode)
{
    if (index != 0)
        return nullptr;
    auto *l = static_cast<PedEditList *>(owner);
    return dynArrayMember(&l->count, &l->items, d, mode, nullptr, compareEdits, nullptr);
}

// False for the -1 that stands for "no byte", so loops that skip blanks stop at either end of the
// text.
bool isBlank(int c) { return c == ' ' || c == '\t'; }
// Counts the start and end of the text as line breaks, so a first or last line needs no special
// case.
bool isBreakOrNone(int c) { return c == -1 || c == '\n' || c == '\r'; }

// Limits a computed offset to 0..count. The value arrives as 64 bits so that a negative or too
// large sum can still be recognised; a slice without a buffer yields 0.
uint32_t clampTo(const PedTextSlice *s, int64_t v)
{
    const int64_t n = s->pstr ? s->pstr->count : 0;
    return uint32_t(v < 0 ? 0 : v > n ? n : v);
}

} // namespace

PedTextBuffer *pedTextBufferNew() { return static_cast<PedTextBuffer *>(calloc(1, sizeof(PedTextBuffer))); }

// For records made by pedTextBufferNew, since the record itself is freed as well as its bytes. The
// caller's pointer is cleared, so a second call does nothing.
void pedTextBufferDelete(PedTextBuffer **buffer)
{
    if (!buffer || !*buffer)
        return;
    pedTextBufferRelease(*buffer);
    free(*buffer);
    *buffer = nullptr;
}

// Prepares a raw record for first use. It frees nothing, so a buffer that owns bytes must go
// through pedTextBufferRelease instead.
void pedTextBufferZero(PedTextBuffer *buffer)
{
    if (buffer)
        memset(buffer, 0, sizeof *buffer);
}

// Frees the bytes but keeps the record usable and leaves status as it was; pedTextBufferLoad
// relies on setting that itself.
void pedTextBufferRelease(PedTextBuffer *buffer)
{
    if (!buffer)
        return;
    free(buffer->data);
    buffer->data = nullptr;
    buffer->count = 0;
}

uint8_t *pedTextBufferData(const PedTextBuffer *buffer) { return buffer ? buffer->data : nullptr; }
uint32_t pedTextBufferCount(const PedTextBuffer *buffer) { return buffer ? buffer->count : 0; }
int32_t pedTextBufferStatus(const PedTextBuffer *buffer) { return buffer ? buffer->status : PED_TEXT_NO_BUFFER; }

// Answers -1 outside the text, which no byte value can equal, so callers may probe one past the
// end without a check of their own.
int pedTextBufferCharAt(const PedTextBuffer *buffer, uint32_t offset)
{
    return buffer && offset < buffer->count ? buffer->data[offset] : -1;
}

void pedTextBufferSetStatus(PedTextBuffer *buffer, int32_t status)
{
    if (buffer)
        buffer->status = status;
}

// Doubles as the null check of the functions that change a buffer: a result other than PED_TEXT_OK
// means there is no record to work on.
int32_t pedTextBufferClearStatus(PedTextBuffer *buffer)
{
    if (!buffer)
        return PED_TEXT_NO_BUFFER;
    buffer->status = PED_TEXT_OK;
    return PED_TEXT_OK;
}

bool pedTextBufferOk(const PedTextBuffer *buffer) { return pedTextBufferStatus(buffer) == PED_TEXT_OK; }

// The common path for growing and shrinking. The data pointer may change here, so pointers into
// the old bytes must not be used afterwards, while slices remain usable as long as they lie within
// the new count.
PedTextBuffer *pedTextBufferResize(PedTextBuffer *buffer, uint32_t n)
{
    if (pedTextBufferClearStatus(buffer) != PED_TEXT_OK)
        return nullptr;
    if (dynArrayMemberResize(buffer, 0, bufferBytes, n) != DYNARRAY_OK)
        buffer->status = PED_TEXT_NO_MEMORY;
    return buffer->status == PED_TEXT_OK ? buffer : nullptr;
}

// Takes ownership of data, which is later passed to free. The old bytes are freed first, so data
// must not be the block the buffer already holds. A null data gives an empty buffer whatever count
// says.
PedTextBuffer *pedTextBufferAttach(PedTextBuffer *buffer, uint8_t *data, uint32_t count)
{
    if (pedTextBufferClearStatus(buffer) != PED_TEXT_OK)
        return nullptr;
    pedTextBufferRelease(buffer);
    buffer->data = data;
    buffer->count = data ? count : 0;
    return buffer;
}

// Hands the bytes to the caller, who must free them from then on. The buffer forgets them without
// freeing, so pass a place for the pointer whenever the buffer may hold data.
void pedTextBufferDetach(PedTextBuffer *buffer, uint8_t **data, uint32_t *count)
{
    if (data)
        *data = buffer ? buffer->data : nullptr;
    if (count)
        *count = buffer ? buffer->count : 0;
    if (buffer) {
        buffer->data = nullptr;
        buffer->count = 0;
    }
}

PedTextBuffer *pedTextBufferAppendBytes(PedTextBuffer *buffer, const uint8_t *bytes, uint32_t n)
{
    if (pedTextBufferClearStatus(buffer) != PED_TEXT_OK)
        return nullptr;
    // Nothing to append is a success and leaves the text alone. Deletions in an edit list depend
    // on this, as their replacement is empty.
    if (n == 0 || !bytes)
        return buffer;
    const uint32_t old = buffer->count;
    // Written as a subtraction because old + n could wrap round in 32 bits and ask for a much
    // smaller buffer.
    if (n > UINT32_MAX - old) {
        buffer->status = PED_TEXT_NO_MEMORY;
        return nullptr;
    }
    // The bytes may lie in this very buffer, which the resize can move.
    const bool inside = buffer->data && bytes >= buffer->data && bytes < buffer->data + old;
    // Remembers an offset, as the pointer may be stale after the resize. With 10 bytes held and a
    // source at offset 4, the copy reads from the new data + 4.
    const size_t from = inside ? size_t(bytes - buffer->data) : 0;
    if (!pedTextBufferResize(buffer, old + n))
        return nullptr;
    memmove(buffer->data + old, inside ? buffer->data + from : bytes, n);
    return buffer;
}

// A null text appends nothing. The length is capped at 2147483647 bytes, and a longer string is
// cut there.
PedTextBuffer *pedTextBufferAppend(PedTextBuffer *buffer, const char *text)
{
    return pedTextBufferAppendBytes(buffer, reinterpret_cast<const uint8_t *>(text),
                                    text ? uint32_t(strnlen(text, UINT32_MAX >> 1)) : 0);
}

PedTextBuffer *pedTextBufferAppendSlice(PedTextBuffer *buffer, const PedTextSlice *slice)
{
    return pedTextBufferAppendBytes(buffer, pedSliceData(slice), pedSliceSize(slice));
}

PedTextBuffer *pedTextBufferAppendBuffer(PedTextBuffer *buffer, const PedTextBuffer *other)
{
    return pedTextBufferAppendBytes(buffer, pedTextBufferData(other), pedTextBufferCount(other));
}

// A slice that already lies in this buffer is returned as it is, without a second copy. An empty
// slice from elsewhere still moves over and then marks the end of the text.
PedTextSlice *pedTextBufferAppendRepoint(PedTextBuffer *buffer, PedTextSlice *slice)
{
    if (!buffer || !slice)
        return nullptr;
    if (slice->pstr == buffer)
        return slice;
    const uint32_t at = buffer->count;
    const uint32_t n = pedSliceSize(slice);
    // The slice is changed only after the append has worked, so on failure it still refers to its
    // old buffer.
    if (n && !pedTextBufferAppendSlice(buffer, slice))
        return nullptr;
    slice->pstr = buffer;
    slice->pos = at;
    slice->size = n;
    return slice;
}

// The start is taken before the append and the size from the growth in count. With 7 bytes held,
// appending "abc" gives pos 7 and size 3.
PedTextBuffer *pedTextBufferAppendTextSlice(PedTextBuffer *buffer, const char *text, PedTextSlice *out)
{
    const uint32_t at = pedTextBufferCount(buffer);
    if (!pedTextBufferAppend(buffer, text))
        return nullptr;
    if (out)
        *out = {at, buffer->count - at, buffer};
    return buffer;
}

// Replaces the buffer's content with a file, creating the record if none is given. Null is
// returned only when that creation fails; a file or memory failure still returns the buffer, so
// callers must look at its status.
PedTextBuffer *pedTextBufferLoad(PedTextBuffer *buffer, const char *path, bool normalize)
{
    if (!buffer && !(buffer = pedTextBufferNew()))
        return nullptr;
    pedTextBufferRelease(buffer);
    buffer->status = PED_TEXT_OK;
    FILE *f = path ? fopen(path, "rb") : nullptr;
    if (!f) {
        buffer->status = PED_TEXT_FILE_ERROR;
        return buffer;
    }
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0)
        size = ftell(f);
    // A size that cannot be taken or does not fit the 32-bit length is a file
    // error, never a resize to a wrapped length.
    if (size < 0 || uint64_t(size) > UINT32_MAX || fseek(f, 0, SEEK_SET) != 0) {
        buffer->status = PED_TEXT_FILE_ERROR;
    } else if (size > 0 && pedTextBufferResize(buffer, uint32_t(size))) {
        if (fread(buffer->data, 1, size_t(size), f) != size_t(size))
            buffer->status = PED_TEXT_FILE_ERROR;
    }
    fclose(f);
    if (buffer->status == PED_TEXT_OK && normalize)
        pedTextBufferNormalizeBreaks(buffer);
    // A short read or failed resize must not leave partial text behind, so the bytes are dropped
    // while the status stays for the caller.
    if (buffer->status != PED_TEXT_OK) {
        const int32_t st = buffer->status;
        pedTextBufferRelease(buffer);
        buffer->status = st;
    }
    return buffer;
}

// Opening with "wb" empties an existing file before the write, so a failure after that does not
// bring its old content back.
int32_t pedTextBufferSave(const PedTextBuffer *buffer, const char *path)
{
    if (!buffer)
        return PED_TEXT_NO_BUFFER;
    FILE *f = path ? fopen(path, "wb") : nullptr;
    if (!f)
        return PED_TEXT_FILE_ERROR;
    const size_t n = buffer->count ? fwrite(buffer->data, 1, buffer->count, f) : 0;
    // Buffered output may fail only when it is flushed, so the result of fclose counts as much as
    // the number of bytes written.
    const bool closed = fclose(f) == 0;
    return n == buffer->count && closed ? PED_TEXT_OK : PED_TEXT_FILE_ERROR;
}

void pedTextBufferPrint(const PedTextBuffer *buffer)
{
    if (buffer && buffer->count)
        fwrite(buffer->data, 1, buffer->count, stdout);
}

void pedSlicePrint(const PedTextSlice *slice)
{
    if (pedSliceSize(slice))
        fwrite(pedSliceData(slice), 1, pedSliceSize(slice), stdout);
}

// Turns CR LF pairs and lone CRs into LF within the same block: "a\r\nb\rc" shrinks from 6 bytes
// to the 5 of "a\nb\nc". Offsets behind a shortened pair shift, so slices taken earlier no longer
// match.
PedTextBuffer *pedTextBufferNormalizeBreaks(PedTextBuffer *buffer)
{
    if (!buffer)
        return nullptr;
    // Most texts hold no CR at all: the bytes before the first one stay where they are.
    const void *cr = buffer->count ? memchr(buffer->data, '\r', buffer->count) : nullptr;
    // The size stays the same, but going through the resize clears the status and gives the same
    // kind of result as the other path.
    if (!cr)
        return pedTextBufferResize(buffer, buffer->count);
    uint32_t w = uint32_t(static_cast<const uint8_t *>(cr) - buffer->data);
    // The write index w never passes the read index r, because each step reads at least one byte
    // and writes exactly one; unread bytes are therefore not overwritten.
    for (uint32_t r = w; r < buffer->count; ++r) {
        const uint8_t c = buffer->data[r];
        if (c == '\r') {
            buffer->data[w++] = '\n';
            // Skips the LF of a CR LF pair, which would otherwise become a second line break.
            if (r + 1 < buffer->count && buffer->data[r + 1] == '\n')
                ++r;
        } else {
            buffer->data[w++] = c;
        }
    }
    return pedTextBufferResize(buffer, w);
}

uint32_t pedSlicePos(const PedTextSlice *slice) { return slice ? slice->pos : 0; }
// A slice without a buffer counts as empty whatever its size field holds.
uint32_t pedSliceSize(const PedTextSlice *slice) { return slice && slice->pstr ? slice->size : 0; }
uint32_t pedSliceEnd(const PedTextSlice *slice) { return pedSlicePos(slice) + pedSliceSize(slice); }
PedTextBuffer *pedSliceBuffer(const PedTextSlice *slice) { return slice ? slice->pstr : nullptr; }

// Checks the start against the buffer but not the end. Code that reads size bytes from here needs
// a slice that ends within the text.
const uint8_t *pedSliceData(const PedTextSlice *slice)
{
    if (!slice || !slice->pstr || !slice->pstr->data || slice->pos > slice->pstr->count)
        return nullptr;
    return slice->pstr->data + slice->pos;
}

// The index is relative to the slice, and -1 is answered beyond its end even where the buffer goes
// on.
int pedSliceCharAt(const PedTextSlice *slice, uint32_t index)
{
    if (!slice || index >= pedSliceSize(slice))
        return -1;
    return pedTextBufferCharAt(slice->pstr, slice->pos + index);
}

// Moves the start, which empties the slice, or with PED_SET_END moves the end. Without a FROM flag
// delta counts from pos in both cases, so PED_SET_END with delta 4 makes a slice of 4 bytes.
// PED_FROM_START wins if both FROM flags are set.
PedTextSlice *pedSliceMove(PedTextSlice *slice, int64_t delta, int flags)
{
    if (!slice)
        return nullptr;
    const int64_t base = (flags & PED_FROM_START) ? 0
                         : (flags & PED_FROM_END) ? int64_t(pedTextBufferCount(slice->pstr))
                                                  : int64_t(slice->pos);
    const uint32_t to = clampTo(slice, base + delta);
    if (!(flags & PED_SET_END)) {
        slice->pos = to;
        // At pos 5, moving the end to 9 gives size 4. Moving it to 2 takes the last branch and
        // gives pos 2 and size 3.
        slice->size = 0;
    } else if (to >= slice->pos) {
        slice->size = to - slice->pos;
    } else {
        // The end moved in front of the start: the slice runs from there back to the old start.
        slice->size = slice->pos - to;
        slice->pos = to;
    }
    return slice;
}

PedTextSlice *pedSliceSetBuffer(PedTextSlice *slice, PedTextBuffer *buffer)
{
    if (slice)
        *slice = {0, 0, buffer};
    return slice;
}

// PED_FROM_END gives an empty slice at the end of the text and wins over PED_SET_END, which covers
// the whole text. With neither flag the slice is empty at the start.
PedTextSlice *pedSliceOver(PedTextSlice *slice, PedTextBuffer *buffer, int flags)
{
    if (!pedSliceSetBuffer(slice, buffer))
        return nullptr;
    if (flags & PED_FROM_END)
        slice->pos = pedTextBufferCount(buffer);
    else if (flags & PED_SET_END)
        slice->size = pedTextBufferCount(buffer);
    return slice;
}

// Takes a half-open range and limits both ends to the text: with 10 bytes, 4 to 20 becomes pos 4,
// size 6. An end before the start gives an empty slice at start.
PedTextSlice *pedSliceOf(PedTextSlice *slice, PedTextBuffer *buffer, uint32_t start, uint32_t end)
{
    if (!pedSliceSetBuffer(slice, buffer))
        return nullptr;
    const uint32_t n = pedTextBufferCount(buffer);
    start = start > n ? n : start;
    end = end > n ? n : end;
    slice->pos = start;
    slice->size = end > start ? end - start : 0;
    return slice;
}

// An empty inner slice sitting exactly at the end of outer counts as contained. The sums are 64
// bits wide so that pos + size cannot wrap.
bool pedSliceContains(const PedTextSlice *outer, const PedTextSlice *inner)
{
    return outer && inner && outer->pstr && outer->pstr == inner->pstr && inner->pos >= outer->pos &&
           uint64_t(inner->pos) + inner->size <= uint64_t(outer->pos) + outer->size;
}

// The result is cleared before the inputs are read, so it must be a separate record from a and b.
PedTextSlice *pedSliceIntersect(const PedTextSlice *a, const PedTextSlice *b, PedTextSlice *result)
{
    if (!result)
        return nullptr;
    *result = {0, 0, nullptr};
    if (!a || !b || !a->pstr || a->pstr != b->pstr)
        return result;
    const uint64_t start = a->pos > b->pos ? a->pos : b->pos;
    const uint64_t ea = uint64_t(a->pos) + a->size, eb = uint64_t(b->pos) + b->size;
    const uint64_t end = ea < eb ? ea : eb;
    // Slices that just touch give an empty slice with a buffer: 2..6 and 6..9 meet at pos 6, size
    // 0. Separate ones leave the result without a buffer, which is how callers tell the two apart.
    if (start <= end)
        *result = {uint32_t(start), uint32_t(end - start), a->pstr};
    return result;
}

// Narrows the slice to what lies between the first open and the last close character: "f(a(b))"
// with parentheses becomes "a(b)". Passing -1 for one of them keeps that end of the slice.
PedTextSlice *pedSliceBetween(PedTextSlice *slice, int open, int close)
{
    const uint32_t n = pedSliceSize(slice);
    if (!slice || !n)
        return slice;
    // These defaults stand for delimiters just outside the slice. Within the searches -2 means
    // wanted but not yet found.
    int64_t first = -1, last = n;
    if (open != -1) {
        first = -2;
        for (uint32_t i = 0; i < n && first == -2; ++i)
            if (pedSliceCharAt(slice, i) == open)
                first = i;
    }
    if (close != -1) {
        last = -2;
        for (uint32_t i = n; i-- > 0 && last == -2;)
            if (pedSliceCharAt(slice, i) == close)
                last = i;
    }
    // Without a proper pair the slice stays untouched. This also covers equal open and close
    // characters that occur once, where both searches find the same byte.
    if (first == -2 || last == -2 || last <= first)
        return slice;
    slice->pos += uint32_t(first + 1);
    slice->size = uint32_t(last - first - 1);
    return slice;
}

// Widens a slice so that deleting it leaves no stray blanks or empty line. In "a\n  foo  \nb" the
// slice of foo grows from pos 4, size 3 to pos 2, size 8, which is the whole line with its break.
PedTextSlice *pedSliceWidenToLines(PedTextSlice *slice)
{
    if (!slice || !slice->pstr)
        return slice;
    const PedTextBuffer *b = slice->pstr;
    int64_t i = int64_t(slice->pos) - 1;
    while (i >= 0 && isBlank(pedTextBufferCharAt(b, uint32_t(i))))
        --i;
    const int before = i >= 0 ? pedTextBufferCharAt(b, uint32_t(i)) : -1;
    const uint32_t s = uint32_t(i + 1);
    uint32_t e = pedSliceEnd(slice);
    while (isBlank(pedTextBufferCharAt(b, e)))
        ++e;
    const int after = pedTextBufferCharAt(b, e);
    // The slice stands alone on its line, so the indentation and one line break go with it; CR LF
    // counts as one break.
    if (isBreakOrNone(after) && isBreakOrNone(before)) {
        if (after == '\r' && pedTextBufferCharAt(b, e + 1) == '\n')
            e += 2;
        else if (after != -1)
            e += 1;
        // Other text precedes the slice but none follows: the blanks around it are taken, and the
        // break stays to end the remaining line. If text follows, the start is left alone and just
        // the blanks behind the slice are added.
        slice->pos = s;
    } else if (isBreakOrNone(after)) {
        slice->pos = s;
    }
    slice->size = e - slice->pos;
    return slice;
}

// Moves the start back over blanks and then over at most one line break, keeping the end. For x in
// "ab  \r\n  x" the start goes from 8 to 4; the blanks after "ab" stay outside.
PedTextSlice *pedSliceExtendBack(PedTextSlice *slice)
{
    if (!slice || !slice->pstr)
        return slice;
    const uint32_t end = pedSliceEnd(slice);
    uint32_t p = slice->pos;
    while (p > 0 && isBlank(pedTextBufferCharAt(slice->pstr, p - 1)))
        --p;
    if (p > 0 && pedTextBufferCharAt(slice->pstr, p - 1) == '\n') {
        --p;
        if (p > 0 && pedTextBufferCharAt(slice->pstr, p - 1) == '\r')
            --p;
    } else if (p > 0 && pedTextBufferCharAt(slice->pstr, p - 1) == '\r') {
        --p;
    }
    slice->pos = p;
    slice->size = end - p;
    return slice;
}

PedTextSlice *pedSliceNew() { return static_cast<PedTextSlice *>(calloc(1, sizeof(PedTextSlice))); }

void pedSliceFree(PedTextSlice **slice)
{
    if (slice && *slice) {
        free(*slice);
        *slice = nullptr;
    }
}

// Both pointers must be valid. Buffers are ordered by address, which carries no meaning but keeps
// slices of one buffer together in a sorted list.
int pedSliceCompare(const PedTextSlice *a, const PedTextSlice *b)
{
    const uintptr_t pa = uintptr_t(a->pstr), pb = uintptr_t(b->pstr);
    if (pa != pb)
        return pa < pb ? -1 : 1;
    if (a->pos != b->pos)
        return a->pos < b->pos ? -1 : 1;
    return a->size < b->size ? -1 : a->size > b->size;
}

// Puts the replacement's bytes in place of the target's and sets target to cover the new text.
// Other slices into the buffer are not adjusted. A null replacement deletes the target.
int32_t pedSliceReplace(PedTextSlice *target, PedTextSlice *replacement)
{
    if (!target || !target->pstr)
        return PED_TEXT_NO_BUFFER;
    PedTextBuffer *b = target->pstr;
    // A target reaching beyond the text is cut to it first.
    const uint32_t pos = target->pos > b->count ? b->count : target->pos;
    const uint32_t oldSize = target->size > b->count - pos ? b->count - pos : target->size;
    PedTextBuffer temp{};
    PedTextSlice source = replacement ? *replacement : PedTextSlice{0, 0, nullptr};
    // A replacement from the same buffer could be moved or overwritten while the text is being
    // rewritten, so its bytes are copied aside first.
    const bool own = source.pstr == b;
    if (own) {
        if (!pedTextBufferAppendSlice(&temp, &source)) {
            pedTextBufferRelease(&temp);
            return PED_TEXT_NO_MEMORY;
        }
        source = {0, temp.count, &temp};
    }
    const uint32_t newSize = pedSliceSize(&source);
    const uint32_t oldCount = b->count;
    const uint32_t tail = oldCount - pos - oldSize;
    int32_t status = PED_TEXT_OK;
    // Growing must come before the tail moves, or there would be no room for it; shrinking must
    // wait until the tail has moved, or its last bytes would be cut off.
    if (newSize > oldSize) {
        if (uint64_t(oldCount) + (newSize - oldSize) > UINT32_MAX ||
            !pedTextBufferResize(b, oldCount + (newSize - oldSize)))
            status = b->status ? b->status : PED_TEXT_NO_MEMORY;
    }
    if (status == PED_TEXT_OK) {
        // Replacing 2 bytes at pos 1 of "abcdef" by 4 bytes leaves a tail of 3, which moves from
        // offset 3 to 5. The ranges may overlap, hence memmove.
        if (tail)
            memmove(b->data + pos + newSize, b->data + pos + oldSize, tail);
        if (newSize)
            memcpy(b->data + pos, pedSliceData(&source), newSize);
        if (newSize < oldSize && !pedTextBufferResize(b, oldCount - (oldSize - newSize)))
            status = b->status;
    }
    if (status == PED_TEXT_OK) {
        target->pos = pos;
        target->size = newSize;
        // The replacement's old position may no longer hold its bytes, so it is pointed at the
        // copy just written.
        if (own)
            *replacement = {pos, newSize, b};
    }
    pedTextBufferRelease(&temp);
    return status;
}

PedEditList *pedEditListNew() { return static_cast<PedEditList *>(calloc(1, sizeof(PedEditList))); }

void pedEditListZero(PedEditList *list)
{
    if (list)
        memset(list, 0, sizeof *list);
}

// Drops the edits and their texts together, because the replacement slices refer to those texts.
// The buffers named by the targets belong to others and are left alone.
void pedEditListRelease(PedEditList *list)
{
    if (!list)
        return;
    free(list->items);
    list->items = nullptr;
    list->count = 0;
    pedTextBufferRelease(&list->texts);
}

void pedEditListFree(PedEditList **list)
{
    if (!list || !*list)
        return;
    pedEditListRelease(*list);
    free(*list);
    *list = nullptr;
}

// Records an edit without touching the target's text, so targets are given in positions of the
// unedited text. The replacement is copied, so the caller's bytes may go afterwards; a null one
// means deletion.
int32_t pedEditListAdd(PedEditList *list, const PedTextSlice *target, const PedTextSlice *replacement)
{
    if (!list)
        return PED_TEXT_NO_BUFFER;
    PedEdit e{};
    e.seq = int32_t(list->count);
    e.target = target ? *target : PedTextSlice{0, 0, nullptr};
    const uint32_t at = list->texts.count;
    if (!pedTextBufferAppendSlice(&list->texts, replacement))
        return list->texts.status;
    // This slice points at the texts member inside the list, so a list holding edits must not be
    // copied or moved to another address.
    e.replacement = {at, list->texts.count - at, &list->texts};
    if (dynArrayMemberAppend(list, 0, editItems, &e) != DYNARRAY_OK)
        return PED_TEXT_NO_MEMORY;
    return PED_TEXT_OK;
}

// Wraps a C string in a temporary buffer and passes it on. pedEditListAdd copies the bytes, so the
// buffer can be released at once.
int32_t pedEditListAddText(PedEditList *list, const PedTextSlice *target, const char *text)
{
    if (!list)
        return PED_TEXT_NO_BUFFER;
    PedTextBuffer one{};
    const PedTextSlice s{0, 0, &one};
    PedTextSlice t = s;
    if (!pedTextBufferAppendTextSlice(&one, text, &t)) {
        pedTextBufferRelease(&one);
        return PED_TEXT_NO_MEMORY;
    }
    const int32_t st = pedEditListAdd(list, target, &t);
    pedTextBufferRelease(&one);
    return st;
}

int32_t pedEditListApply(PedEditList *list)
{
    if (!list)
        return PED_TEXT_NO_BUFFER;
    // Sorting puts overlapping targets next to each other, so comparing neighbours is enough for
    // the check below.
    dynArrayMemberSort(list, 0, editItems, nullptr);
    int32_t status = PED_TEXT_OK;
    // Two targets in one buffer that share bytes would each move the other's text.
    for (uint32_t i = 1; i < list->count && status == PED_TEXT_OK; ++i) {
        const PedTextSlice &a = list->items[i - 1].target, &b = list->items[i].target;
        if (a.pstr && a.pstr == b.pstr && uint64_t(a.pos) + a.size > b.pos)
            status = PED_EDITS_OVERLAP;
    }
    // Working backwards keeps the positions of the remaining edits valid. If "A" and then "B" were
    // added as insertions at pos 5, "B" goes in first and "A" in front of it, giving "AB" in the
    // order of adding. The first failure ends the loop, with the edits made so far left in the
    // text.
    for (uint32_t i = list->count; i-- > 0 && status == PED_TEXT_OK;)
        status = pedSliceReplace(&list->items[i].target, &list->items[i].replacement);
    pedEditListRelease(list);
    return status;
}
