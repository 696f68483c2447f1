/*
 * Packs an outline record into one contiguous byte block, unpacks it, and finds blocks that lie
 * back to back in a buffer. Reads go through readHead, which checks a block against the bytes left
 * before its arrays are touched; the walkers then step from head to head by blockSize. The size
 * argument runs both ways: it brings the bytes available and takes back the bytes used, or 0 on
 * failure. Functions given a mode and key let rwb_serial_seek find the block first, then treat it
 * as the plain readers do.
 */
#include "rwbserial.h"

#include "rwbextra.h"
#include "rwbheader.h"

#include <climits>
#include <cstring>

namespace {

// Field offsets of the head.
enum {
    AT_POINTS = 0,
    AT_FLAGS = 4,
    AT_NUMBER = 8,
    AT_UNIT = 12,
    AT_WIDTH = 16,
    AT_LSB = 24,
    AT_HEIGHT = 32,
    AT_TSB = 40,
    AT_EXTRA = 48,
};

struct Head {
    int32_t n;
    uint32_t flags;
    int32_t number;
    int32_t unit;
    double metrics[4]; // width, lsb, height, tsb
    uint32_t extra;
};

// Goes through memcpy because blocks follow each other without padding, so a value may sit at an
// unaligned address.
template <class T> T readAt(const char *buffer, long long offset)
{
    T value;
    std::memcpy(&value, buffer + offset, sizeof value);
    return value;
}

template <class T> void writeAt(char *buffer, long long offset, const T &value)
{
    std::memcpy(buffer + offset, &value, sizeof value);
}

// A point takes 10 bytes: 2 for its type, 4 each for x and y. With 3 points and 8 extra bytes the
// block has 52 + 30 + 8 = 90. The 64-bit sum cannot wrap; n must not be negative.
unsigned long long blockSize(const Head &head)
{
    return RWB_SERIAL_HEAD_SIZE + 10ull * unsigned(head.n) + head.extra;
}

// The head at buffer with size bytes left, checked against those bytes: the
// arrays and the extra block must fit, and the block must carry its own
// length, which is what its copy will trust.
bool readHead(const char *buffer, unsigned size, Head *head)
{
    if (!buffer || size < RWB_SERIAL_HEAD_SIZE)
        return false;
    head->n = readAt<int32_t>(buffer, AT_POINTS);
    head->flags = readAt<uint32_t>(buffer, AT_FLAGS);
    head->number = readAt<int32_t>(buffer, AT_NUMBER);
    head->unit = readAt<int32_t>(buffer, AT_UNIT);
    for (int i = 0; i < 4; ++i)
        head->metrics[i] = readAt<double>(buffer, AT_WIDTH + 8 * i);
    head->extra = readAt<uint32_t>(buffer, AT_EXTRA);
    // A non-empty extra block begins with its own 4-byte length, so sizes 1 to 3 cannot hold one.
    // The sign test must come before the unsigned casts below, which would turn -1 into a huge
    // count.
    if (head->n < 0 || (head->extra != 0 && head->extra < 4))
        return false;
    const unsigned long long rest = size - RWB_SERIAL_HEAD_SIZE;
    if (rest < 10ull * unsigned(head->n) + head->extra)
        return false;
    // This read relies on the length test above, which puts the word at extraAt inside the buffer.
    const long long extraAt = RWB_SERIAL_HEAD_SIZE + 10ll * head->n;
    return head->extra == 0 || readAt<uint32_t>(buffer, extraAt) == head->extra;
}

void giveHead(const Head &head, int *n, int *flags, int *number, int *unit, double *width, double *lsb,
              double *height, double *tsb)
{
    if (n)
        *n = head.n;
    if (flags)
        *flags = int(head.flags);
    if (number)
        *number = head.number;
    if (unit)
        *unit = head.unit;
    double *const metrics[] = {width, lsb, height, tsb};
    for (int i = 0; i < 4; ++i)
        if (metrics[i])
            *metrics[i] = head.metrics[i];
}

int fail(unsigned *size, int status)
{
    if (size)
        *size = 0;
    return status;
}

// Points arrive bytewise: the buffer need not be aligned for them.
int readPoints(RwbCharacter *rec, const char *buffer, int n)
{
    if (rwb_resize_points(rec, 1, n))
        return rwb_get_status(rec);
    const char *at = buffer + RWB_SERIAL_HEAD_SIZE;
    std::memcpy(rec->types, at, size_t(n) * sizeof(int16_t));
    // The types take 2n bytes and x another 4n, so y starts at 6n.
    std::memcpy(rec->x, at + 2ll * n, size_t(n) * sizeof(float));
    std::memcpy(rec->y, at + 6ll * n, size_t(n) * sizeof(float));
    return rwb_set_points(rec, n, rec->types, rec->x, rec->y);
}

// The record that mode and key name, with its offset from buffer; false when
// there is none.
bool seekRecord(int mode, int *key, const char *buffer, unsigned size, const char **at, unsigned *left)
{
    *at = buffer;
    *left = size;
    return buffer && rwb_serial_seek(mode, key, at, left) == RWB_OK;
}

} // namespace

// A null buffer asks for the size alone; otherwise *size must hold the room in buffer. Nothing is
// written until the whole block is known to fit.
int rwb_serialize(RwbCharacter *rec, int with_extra, char *buffer, unsigned *size)
{
    if (rwb_resize_points(rec, 0, 0))
        return fail(size, rwb_get_status(rec));
    const int n = rec->pointCount;
    const uint32_t e = with_extra ? uint32_t(extra_size(rec->extra)) : 0;
    const unsigned long long needed = RWB_SERIAL_HEAD_SIZE + 10ull * unsigned(n) + e;
    if (needed > UINT_MAX)
        return fail(size, RWB_BUFFER_TOO_SMALL);
    if (!buffer) {
        if (size)
            *size = unsigned(needed);
        return RWB_OK;
    }
    if (!size || *size < needed)
        return fail(size, RWB_BUFFER_TOO_SMALL);
    writeAt(buffer, AT_POINTS, int32_t(n));
    writeAt(buffer, AT_FLAGS, rec->flags);
    writeAt(buffer, AT_NUMBER, rec->number);
    writeAt(buffer, AT_UNIT, rec->unit);
    const double metrics[] = {rec->width, rec->lsb, rec->height, rec->tsb};
    for (int i = 0; i < 4; ++i)
        writeAt(buffer, AT_WIDTH + 8 * i, metrics[i]);
    writeAt(buffer, AT_EXTRA, e);
    char *at = buffer + RWB_SERIAL_HEAD_SIZE;
    std::memcpy(at, rec->types, size_t(n) * sizeof(int16_t));
    std::memcpy(at + 2ll * n, rec->x, size_t(n) * sizeof(float));
    std::memcpy(at + 6ll * n, rec->y, size_t(n) * sizeof(float));
    if (e)
        std::memcpy(at + 10ll * n, rec->extra, e);
    *size = unsigned(needed);
    return RWB_OK;
}

// Runs the setters in turn and stops at the first non-zero status; what earlier setters stored is
// not undone here. On success *size is this block's length, so buffer plus *size is where the next
// one starts.
int rwb_deserialize(RwbCharacter *rec, const char *buffer, unsigned *size)
{
    if (!rec)
        return fail(size, RWB_NO_RECORD);
    Head head;
    if (!size || !readHead(buffer, *size, &head)) {
        rec->status = RWB_BAD_DATA;
        return fail(size, RWB_BAD_DATA);
    }
    int status = rwb_set_metrics(rec, head.number, head.metrics[0], head.metrics[1], head.metrics[2],
                                 head.metrics[3]);
    if (!status)
        status = rwb_set_unit(rec, head.unit);
    if (!status)
        status = rwb_set_flags(rec, int(head.flags));
    if (!status)
        status = readPoints(rec, buffer, head.n);
    if (!status)
        status = rwb_set_extra(rec, head.extra ? buffer + RWB_SERIAL_HEAD_SIZE + 10ll * head.n : nullptr);
    if (status)
        return fail(size, status);
    *size = unsigned(blockSize(head));
    return RWB_OK;
}

// The whole block must be present, yet *size becomes 52, the head alone; the next block lies 10 *
// n + e bytes further on.
int rwb_serial_read_head(int *n, int *flags, int *number, int *unit, double *width, double *lsb, double *height,
                         double *tsb, unsigned *e, const char *buffer, unsigned *size)
{
    Head head;
    if (!size || !readHead(buffer, *size, &head))
        return fail(size, RWB_BAD_DATA);
    giveHead(head, n, flags, number, unit, width, lsb, height, tsb);
    if (e)
        *e = head.extra;
    *size = RWB_SERIAL_HEAD_SIZE;
    return RWB_OK;
}

// The key is translated on the way: an ordinal comes back as the number of that block, a number as
// the ordinal of the first block carrying it. Without a match position becomes null and remaining
// 0.
int rwb_serial_seek(int mode, int *key, const char **position, unsigned *remaining)
{
    if (!key || !position || !remaining || !*position) {
        if (position)
            *position = nullptr;
        return fail(remaining, RWB_BAD_DATA);
    }
    // An unknown mode or a negative number means no search: the call succeeds with key and
    // position as they came.
    if (mode != RWB_SEEK_ORDINAL && (mode != RWB_SEEK_NUMBER || *key < 0))
        return RWB_OK;
    const char *at = *position;
    unsigned left = *remaining;
    for (int ordinal = 0;; ++ordinal) {
        Head head;
        if (!readHead(at, left, &head))
            break;
        if (mode == RWB_SEEK_ORDINAL ? ordinal == *key : head.number == *key) {
            *key = mode == RWB_SEEK_ORDINAL ? head.number : ordinal;
            *position = at;
            *remaining = left;
            return RWB_OK;
        }
        // The block was checked against left, so its size fits an unsigned and left cannot wrap.
        // Each step is at least 52 bytes, so the walk ends.
        const unsigned step = unsigned(blockSize(head));
        at += step;
        left -= step;
    }
    *position = nullptr;
    return fail(remaining, RWB_BAD_DATA);
}


int rwb_deserialize_at(RwbCharacter *rec, int mode, int key, const char *buffer, unsigned *size)
{
    if (!rec)
        return fail(size, RWB_NO_RECORD);
    const char *at = nullptr;
    unsigned left = 0;
    if (!size || !seekRecord(mode, &key, buffer, *size, &at, &left)) {
        rec->status = RWB_BAD_DATA;
        return fail(size, RWB_BAD_DATA);
    }
    // left goes in as the bytes from the found block on and comes back as its length. For ordinal
    // 1 after a 90-byte block, a 72-byte block gives 90 + 72 = 162, the offset of the next one.
    const int status = rwb_deserialize(rec, at, &left);
    if (status)
        return fail(size, status);
    *size = unsigned(at - buffer) + left;
    return RWB_OK;
}

int rwb_serial_head_at(int *n, int *flags, int *number, int *unit, double *width, double *lsb, double *height,
                       double *tsb, int mode, int key, const char *buffer, unsigned *size)
{
    const char *at = nullptr;
    unsigned left = 0;
    if (!size || !seekRecord(mode, &key, buffer, *size, &at, &left))
        return fail(size, RWB_BAD_DATA);
    const int status = rwb_serial_read_head(n, flags, number, unit, width, lsb, height, tsb, nullptr, at, &left);
    if (status)
        return fail(size, status);
    *size = unsigned(at - buffer) + RWB_SERIAL_HEAD_SIZE;
    return RWB_OK;
}

// An incomplete block ends the count, and a null buffer gives 0.
int rwb_serial_count(const char *buffer, unsigned size)
{
    int count = 0;
    Head head;
    while (readHead(buffer, size, &head)) {
        const unsigned step = unsigned(blockSize(head));
        buffer += step;
        size -= step;
        ++count;
    }
    return count;
}

int rwb_serial_index(int ordinal, const char *buffer, unsigned size)
{
    const char *at = nullptr;
    unsigned left = 0;
    int key = ordinal;
    return seekRecord(RWB_SEEK_ORDINAL, &key, buffer, size, &at, &left) ? key : -1;
}

int rwb_serial_number(int number, const char *buffer, unsigned size)
{
    // A negative number would switch off the search in rwb_serial_seek, so it is handed back
    // before the buffer is looked at.
    if (number < 0)
        return number;
    const char *at = nullptr;
    unsigned left = 0;
    int key = number;
    return seekRecord(RWB_SEEK_NUMBER, &key, buffer, size, &at, &left) ? key : -1;
}
