/*
 * Keeps a font file of eight tagged chunks: it opens, creates, edits and rewrites it.
 * qjfile_control builds the QjFontFile and holds the chunks before "ZRDT" in memory, while the
 * character records stay on disk unless memory mode loads them too. The directory in "ZRDR" maps
 * each number to an offset and length; GetActQJChar searches it, GetQJChar fills readParts from
 * the record, and SaveQJChar stores writeParts and updates the directory. Structural changes go
 * through rewrite, which replaces the file as a whole. Numbers pass through the byte order
 * functions that setOrder selects, so it has to run before any of them.
 */
#include "chunkfile.h"

#include "hintchar.h"
#include "outfileio.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Indexed by chunk id, and also the order in which buildHeader writes the entries, so both have to
// change together.
const char *const kTags[QJ_CHUNKS] = {"FDBL", "FOHD", "SCAL", "FINF", "FORT", "FOGL", "ZRDR", "ZRDT"};

// Stores the low byte first and moves the caller's pointer on, so that consecutive calls lay
// fields back to back. The other put and get functions advance it in the same way.
void putLe32(uint8_t **p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        *(*p)++ = uint8_t(v >> (8 * i));
}
uint32_t getLe32(const uint8_t **p)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(*(*p)++) << (8 * i);
    return v;
}
void putLe16(uint8_t **p, uint16_t v)
{
    *(*p)++ = uint8_t(v);
    *(*p)++ = uint8_t(v >> 8);
}
uint16_t getLe16(const uint8_t **p)
{
    uint16_t v = uint16_t((*p)[0] | ((*p)[1] << 8));
    *p += 2;
    return v;
}
void putBe32(uint8_t **p, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        *(*p)++ = uint8_t(v >> (8 * i));
}
uint32_t getBe32(const uint8_t **p)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | *(*p)++;
    return v;
}
// High byte first: 259 is stored as 1, 3, where the little-endian form gives 3, 1.
void putBe16(uint8_t **p, uint16_t v)
{
    *(*p)++ = uint8_t(v >> 8);
    *(*p)++ = uint8_t(v);
}
uint16_t getBe16(const uint8_t **p)
{
    uint16_t v = uint16_t(((*p)[0] << 8) | (*p)[1]);
    *p += 2;
    return v;
}

// All four functions are switched together, so one file is never handled in mixed byte order.
void setOrder(QjFontFile *f, bool little)
{
    f->put32 = little ? putLe32 : putBe32;
    f->get32 = little ? getLe32 : getBe32;
    f->put16 = little ? putLe16 : putBe16;
    f->get16 = little ? getLe16 : getBe16;
}

// Fails unless all n bytes arrive. A length of 0 succeeds without seeking, so the offset of an
// empty chunk does not matter.
int readAt(FILE *file, uint64_t offset, void *buffer, size_t n)
{
    if (n == 0)
        return 0;
    if (outfile_seek(file, int64_t(offset), SEEK_SET) != 0)
        return QJ_SEEK;
    return outfile_read(buffer, 1, n, file) == n ? 0 : QJ_SHORT_READ;
}

int writeAt(FILE *file, uint64_t offset, const void *buffer, size_t n)
{
    if (n == 0)
        return 0;
    if (outfile_seek(file, int64_t(offset), SEEK_SET) != 0)
        return QJ_SEEK;
    return outfile_write(buffer, 1, n, file) == n ? 0 : QJ_SHORT_WRITE;
}

// Copies bytes within or between files in pieces, halving the piece while
// the allocation fails.
int copyBytes(FILE *from, uint64_t src, FILE *to, uint64_t dst, uint64_t n)
{
    if (n == 0)
        return 0;
    size_t piece = size_t(n);
    uint8_t *buffer = nullptr;
    // Gives up once a piece below 8192 bytes fails: for 10000 bytes it tries 10000 and 5000, then
    // reports no memory.
    while (!(buffer = static_cast<uint8_t *>(std::malloc(piece)))) {
        if (piece < 8192)
            return QJ_NO_MEMORY;
        piece /= 2;
    }
    int rc = 0;
    // Pieces already written stay in the target when a later one fails; callers must not refer to
    // the copy until this returns 0.
    for (uint64_t done = 0; rc == 0 && done < n;) {
        const size_t k = size_t(n - done < piece ? n - done : piece);
        rc = readAt(from, src + done, buffer, k);
        if (rc == 0)
            rc = writeAt(to, dst + done, buffer, k);
        done += k;
    }
    std::free(buffer);
    return rc;
}

// Makes room for n bytes and never shrinks. Added bytes are zero, and if the allocation fails the
// old block and its capacity remain valid. A request for 0 becomes 1 so that success always leaves
// a usable pointer.
int grow(uint8_t **data, uint32_t *capacity, uint32_t n)
{
    if (n == 0)
        n = 1;
    if (n <= *capacity && *data)
        return 0;
    const uint32_t old = *data ? *capacity : 0;
    auto *p = static_cast<uint8_t *>(std::realloc(*data, n));
    if (!p)
        return QJ_NO_MEMORY;
    if (n > old)
        std::memset(p + old, 0, n - old);
    *data = p;
    *capacity = n;
    return 0;
}

// A directory entry is the key, a 4-byte offset and a 4-byte length: 10 bytes for 2-byte keys, 12
// for 4-byte keys.
uint32_t stride(const QjFontFile *f)
{
    return uint32_t(f->keyWidth + 8);
}

// The pointer goes stale when the directory is grown, since that may move its memory; the index is
// not checked.
uint8_t *entry(QjFontFile *f, uint32_t index)
{
    return f->chunk[QJ_ZRDR].data + index * stride(f);
}

uint32_t entryKey(const QjFontFile *f, const uint8_t *e)
{
    return f->keyWidth == 2 ? qj_rd16(f, e) : qj_rd32(f, e);
}

void putKey(const QjFontFile *f, uint8_t *at, uint32_t key)
{
    if (f->keyWidth == 2)
        qj_wr16(f, at, uint16_t(key));
    else
        qj_wr32(f, at, key);
}

// Offsets count from the start of "ZRDT", not of the file, so the chunk can move without its
// entries changing.
uint32_t entryOffset(QjFontFile *f, uint32_t i)
{
    return qj_rd32(f, entry(f, i) + f->keyWidth);
}

void setEntryOffset(QjFontFile *f, uint32_t i, uint32_t v)
{
    qj_wr32(f, entry(f, i) + f->keyWidth, v);
}

uint32_t entryLength(QjFontFile *f, uint32_t i)
{
    return qj_rd32(f, entry(f, i) + f->keyWidth + 4);
}

void locate(QjFontFile *f, uint32_t i, QjCharLocation *loc)
{
    loc->index = int32_t(i);
    loc->offset = entryOffset(f, i);
    loc->length = entryLength(f, i);
}

// Index of the record with the smallest offset; count when none.
uint32_t smallestRecord(QjFontFile *f)
{
    uint32_t best = f->count;
    // The directory is in no order of offsets, so every entry is looked at; of equal offsets the
    // first one wins.
    for (uint32_t i = 0; i < f->count; ++i)
        if (best == f->count || entryOffset(f, i) < entryOffset(f, best))
            best = i;
    return best;
}

// The unused bytes before the first record: all of "ZRDT" without records.
// A damaged directory cannot make it reach past the chunk.
uint32_t unusedFront(QjFontFile *f)
{
    // With records at offsets 300 and 500 the answer is 300.
    const uint32_t first = smallestRecord(f), length = f->chunk[QJ_ZRDT].length;
    if (first == f->count)
        return length;
    const uint32_t offset = entryOffset(f, first);
    return offset < length ? offset : length;
}

// Writes day, month and years since 1900 as three 16-bit words, 2001 as 101. Only the chunk in
// memory changes; the caller has to see to its writing.
void stampDate(QjFontFile *f, uint32_t at)
{
    int day = 1, month = 1, year = 1900;
    outfile_today(&day, &month, &year);
    uint8_t *p = f->chunk[QJ_FOHD].data + at;
    f->put16(&p, uint16_t(day));
    f->put16(&p, uint16_t(month));
    f->put16(&p, uint16_t(year - 1900));
}

// Puts the values and the character count into bytes 92 to 131 of "FOHD". loadValues reads the
// same fields in the same order, and the count has to stay at byte 128, where opening and deleting
// address it directly.
void storeValues(QjFontFile *f)
{
    const QjFontValues &v = f->values;
    uint8_t *p = f->chunk[QJ_FOHD].data + 92;
    f->put32(&p, uint32_t(v.unitSize));
    f->put32(&p, uint32_t(v.capHeight));
    f->put32(&p, uint32_t(v.xHeight));
    f->put32(&p, uint32_t(v.descender));
    f->put16(&p, uint16_t(v.italic1));
    f->put16(&p, uint16_t(v.italic2));
    f->put32(&p, uint32_t(v.xMin));
    f->put32(&p, uint32_t(v.xMax));
    f->put32(&p, uint32_t(v.yMin));
    f->put32(&p, uint32_t(v.yMax));
    f->put32(&p, f->count);
}

void loadValues(QjFontFile *f)
{
    QjFontValues &v = f->values;
    const uint8_t *p = f->chunk[QJ_FOHD].data + 92;
    v.unitSize = int32_t(f->get32(&p));
    v.capHeight = int32_t(f->get32(&p));
    v.xHeight = int32_t(f->get32(&p));
    v.descender = int32_t(f->get32(&p));
    v.italic1 = int16_t(f->get16(&p));
    v.italic2 = int16_t(f->get16(&p));
    v.xMin = int32_t(f->get32(&p));
    v.xMax = int32_t(f->get32(&p));
    v.yMin = int32_t(f->get32(&p));
    v.yMax = int32_t(f->get32(&p));
    // The replacement is put into the chunk as well, so that the parsed value and the stored bytes
    // agree.
    if (v.unitSize <= 0) {
        v.unitSize = 15000;
        qj_wr32(f, f->chunk[QJ_FOHD].data + 92, 15000);
    }
}

// The header block in its written form: 112 bytes, the eight entries in
// table order.
void buildHeader(QjFontFile *f)
{
    // The first 8 bytes are left as they were read or created, since they include the byte order
    // mark.
    uint8_t *p = f->header + 8;
    f->put32(&p, f->totalLength);
    // Length of the entries that follow: eight of 12 bytes each, which with the 16 bytes before
    // them makes 112.
    f->put32(&p, 96);
    for (int c = 0; c < QJ_CHUNKS; ++c) {
        std::memcpy(p, kTags[c], 4);
        p += 4;
        f->put32(&p, f->chunk[c].offset);
        f->put32(&p, f->chunk[c].length);
    }
}

int writeHeader(QjFontFile *f)
{
    buildHeader(f);
    return writeAt(f->file, 0, f->header, QJ_HEADER_SIZE);
}

// Decides how the payload of an information item is held: true for one 32-bit number, false for a
// block of bytes.
bool isNumberId(int id)
{
    static const int16_t ranges[][2] = {{16, 16},   {24, 25},   {28, 31},   {33, 34},   {64, 64},
                                        {67, 71},   {129, 129}, {131, 145}, {256, 257}, {260, 267},
                                        {277, 281}, {283, 283}, {286, 294}, {296, 297}, {299, 308}};
    for (const auto &r : ranges)
        if (id >= r[0] && id <= r[1])
            return true;
    return false;
}

void freeItems(QjFontFile *f)
{
    for (int i = 0; i < f->itemCount; ++i)
        std::free(f->items[i].data);
    std::free(f->items);
    f->items = nullptr;
    f->itemCount = 0;
}

// Grows the item array to n slots. New slots are zeroed, and an id of 0 marks a slot as unused for
// rebuild.
int sizeItems(QjFontFile *f, int n)
{
    if (n <= f->itemCount)
        return 0;
    auto *p = static_cast<QjInfoItem *>(std::realloc(f->items, sizeof(QjInfoItem) * size_t(n)));
    if (!p)
        return QJ_NO_MEMORY;
    std::memset(p + f->itemCount, 0, sizeof(QjInfoItem) * size_t(n - f->itemCount));
    f->items = p;
    f->itemCount = n;
    return 0;
}

// Splits "FINF" into items, where the item with id k goes to slot k - 1. Each starts with a 16-bit
// id and a 16-bit length that includes these 4 bytes.
int parseInfo(QjFontFile *f)
{
    QjChunk &c = f->chunk[QJ_FINF];
    if (c.length <= 4) {
        c.length = 0;
        return 0;
    }
    if (int rc = sizeItems(f, 308))
        return rc;
    for (uint32_t pos = 0; pos + 4 <= c.length;) {
        const int id = qj_rd16(f, c.data + pos);
        const uint32_t len = qj_rd16(f, c.data + pos + 2);
        // A length that does not step forward or leaves the chunk ends the list;
        // so does one whose padded length would not fit its 16 bits when
        // written again.
        if (len < 4 || len > c.length - pos || len > 65532)
            break;
        if (id > 0) {
            // Growing comes before the reference below is taken, because the array may move.
            if (int rc = sizeItems(f, id))
                return rc;
            QjInfoItem &item = f->items[id - 1];
            // When an id occurs again the later item replaces the earlier one, whose bytes would
            // otherwise leak.
            std::free(item.data);
            item = QjInfoItem{};
            item.id = int16_t(id);
            item.kind = isNumberId(id) ? 0 : 1;
            // A number item shorter than 8 bytes keeps a payload length of 0, and rebuild leaves
            // it out.
            if (item.kind == 0 && len >= 8) {
                item.number = qj_rd32(f, c.data + pos + 4);
                item.payloadLength = 4;
            } else if (item.kind != 0 && len > 4) {
                item.data = static_cast<uint8_t *>(std::malloc(len - 4));
                if (!item.data)
                    return QJ_NO_MEMORY;
                std::memcpy(item.data, c.data + pos + 4, len - 4);
                item.payloadLength = uint16_t(len - 4);
            }
        }
        pos += len;
    }
    return 0;
}

// Reads a chunk of 16-bit pairs, 4 bytes each; an incomplete pair at the end is ignored.
int parsePairs(QjFontFile *f, int chunk, QjPairList *list)
{
    QjChunk &c = f->chunk[chunk];
    const uint32_t n = c.length / 4;
    if (n > 32767)
        return QJ_BAD_TABLE;
    if (int rc = qjlists_grow(list, int(n)))
        return rc;
    for (uint32_t i = 0; i < n; ++i) {
        list->first[i] = int16_t(qj_rd16(f, c.data + 4 * i));
        list->second[i] = int16_t(qj_rd16(f, c.data + 4 * i + 2));
    }
    list->count = uint16_t(n);
    return 0;
}

// The font-wide chunks rebuilt from their parsed forms, for writing.
struct Rebuilt {
    uint8_t *data[QJ_CHUNKS];
    uint32_t length[QJ_CHUNKS];
};

void freeRebuilt(Rebuilt *r)
{
    for (int c = 0; c < QJ_CHUNKS; ++c)
        std::free(r->data[c]);
}

int rebuildPairs(QjFontFile *f, const QjPairList &list, Rebuilt *r, int chunk)
{
    r->length[chunk] = 4u * list.count;
    // The extra byte keeps the request above zero for an empty list, so that a null result can
    // only mean no memory.
    r->data[chunk] = static_cast<uint8_t *>(std::malloc(r->length[chunk] + 1));
    if (!r->data[chunk])
        return QJ_NO_MEMORY;
    uint8_t *p = r->data[chunk];
    for (int i = 0; i < list.count; ++i) {
        f->put16(&p, uint16_t(list.first[i]));
        f->put16(&p, uint16_t(list.second[i]));
    }
    return 0;
}

// Turns the items and pair lists back into chunk bytes. On failure some buffers may already be
// set; the caller releases them with freeRebuilt in either case, which works because the structure
// is cleared first.
int rebuild(QjFontFile *f, Rebuilt *r)
{
    *r = Rebuilt{};
    uint32_t size = 0;
    // Sizes the chunk with the same conditions as the writing loop below; if they differed, that
    // loop could run past the buffer. Payloads are padded to 4 bytes: one of 5 takes 4 + 8 = 12.
    for (int i = 0; i < f->itemCount; ++i)
        if (f->items[i].id > 0 && f->items[i].payloadLength > 0)
            size += 4 + ((f->items[i].payloadLength + 3u) & ~3u);
    if (size > 4) {
        // Zeroed memory supplies the padding bytes behind the payloads.
        r->data[QJ_FINF] = static_cast<uint8_t *>(std::calloc(size, 1));
        if (!r->data[QJ_FINF])
            return QJ_NO_MEMORY;
        uint8_t *p = r->data[QJ_FINF];
        for (int i = 0; i < f->itemCount; ++i) {
            const QjInfoItem &item = f->items[i];
            if (item.id <= 0 || item.payloadLength == 0)
                continue;
            const uint16_t len = uint16_t(4 + ((item.payloadLength + 3u) & ~3u));
            uint8_t *at = p;
            f->put16(&at, uint16_t(item.id));
            f->put16(&at, len);
            if (item.kind == 0)
                f->put32(&at, item.number);
            else
                std::memcpy(at, item.data, item.payloadLength);
            p += len;
        }
        r->length[QJ_FINF] = size;
    }
    if (f->lists) {
        if (int rc = rebuildPairs(f, f->lists->list[0], r, QJ_FORT))
            return rc;
        if (int rc = rebuildPairs(f, f->lists->list[1], r, QJ_FOGL))
            return rc;
    }
    return 0;
}

// Picks the rebuilt bytes for the three chunks with a parsed form and the loaded bytes for the
// rest. The result is borrowed, and may be null when the length is 0.
const uint8_t *chunkBytes(const QjFontFile *f, const Rebuilt &r, int c, uint32_t *length)
{
    if (c == QJ_FINF || c == QJ_FORT || c == QJ_FOGL) {
        *length = r.length[c];
        return r.data[c];
    }
    *length = f->chunk[c].length;
    return f->chunk[c].data;
}

// Moves records from the front of "ZRDT" to its end until the chunks before
// it fit below the first record, then lets "ZRDT" start at that record.
int makeRoom(QjFontFile *f, uint32_t needed)
{
    QjChunk &dt = f->chunk[QJ_ZRDT];
    uint32_t first = smallestRecord(f);
    if (first == f->count) {
        // Without records there is nothing to move, so the chunk just starts later and empty.
        if (dt.offset < needed) {
            dt.offset = needed;
            dt.length = 0;
        }
        return 0;
    }
    // With "ZRDT" at 1000, a first record of 300 bytes at offset 0 and 1010 needed, that record
    // moves to the end; the next one starts at 1300, which is enough.
    while (uint64_t(dt.offset) + entryOffset(f, first) < needed) {
        const uint32_t off = entryOffset(f, first), len = entryLength(f, first);
        // A record shorter than its header part would be moved without the
        // chunk growing, pass after pass.
        if (len < uint32_t(f->headerPartSize))
            return QJ_BAD_TABLE;
        // Positions in the file are 32-bit, so the chunk may not grow past that range.
        if (uint64_t(dt.length) + len > 0xFFFFFFFFu - dt.offset)
            return QJ_SHORT_WRITE;
        // The record is copied before its directory entry is written, so the entry on disk refers
        // to a complete copy at any moment.
        if (int rc = copyBytes(f->file, uint64_t(dt.offset) + off, f->file, uint64_t(dt.offset) + dt.length, len))
            return rc;
        setEntryOffset(f, first, dt.length);
        if (int rc = writeAt(f->file, f->chunk[QJ_ZRDR].offset + first * stride(f), entry(f, first), stride(f)))
            return rc;
        dt.length += len;
        first = smallestRecord(f);
    }
    // In the example above the chunk start becomes 1300 and every offset drops by 300. This
    // changes memory only; the caller has to write the directory and header afterwards.
    const uint32_t shift = unusedFront(f);
    dt.offset += shift;
    dt.length -= shift;
    for (uint32_t i = 0; i < f->count; ++i)
        setEntryOffset(f, i, entryOffset(f, i) - shift);
    f->totalLength = dt.offset + dt.length;
    return 0;
}

void closeFile(QjFontFile *f)
{
    if (f->file)
        outfile_close(f->file);
    f->file = nullptr;
}

// Writes the whole file anew beside the old one and puts it in its place, so
// that a failing write leaves the old file as it was. Records before the
// first one and the old chunk layout are dropped.
int rewrite(QjFontFile *f)
{
    Rebuilt r;
    int rc = rebuild(f, &r);
    const uint32_t shift = unusedFront(f);
    QjChunk saved[QJ_CHUNKS];
    // Chunk places are changed while writing, so the old ones are kept to restore them if anything
    // fails.
    std::memcpy(saved, f->chunk, sizeof saved);
    const uint32_t savedTotal = f->totalLength;
    char temp[4096];
    FILE *out = nullptr;
    if (rc == 0 && !(out = outfile_create_beside(f->name, temp, sizeof temp)))
        rc = QJ_CANNOT_OPEN;
    // Chunks are laid out without gaps right behind the 112-byte header.
    uint64_t pos = QJ_HEADER_SIZE;
    for (int c = 0; c < QJ_ZRDT && rc == 0; ++c) {
        uint32_t length = 0;
        const uint8_t *bytes = chunkBytes(f, r, c, &length);
        f->chunk[c].offset = uint32_t(pos);
        f->chunk[c].length = length;
        // The new file needs offsets without the dropped front, while memory must keep the old
        // ones until the file is in place. They are therefore lowered for this one write and
        // raised again after it.
        if (c == QJ_ZRDR)
            for (uint32_t i = 0; i < f->count; ++i)
                setEntryOffset(f, i, entryOffset(f, i) - shift);
        rc = writeAt(out, pos, bytes, length);
        if (c == QJ_ZRDR)
            for (uint32_t i = 0; i < f->count; ++i)
                setEntryOffset(f, i, entryOffset(f, i) + shift);
        pos += length;
    }
    QjChunk &dt = f->chunk[QJ_ZRDT];
    const uint32_t oldDt = saved[QJ_ZRDT].offset;
    if (rc == 0) {
        dt.offset = uint32_t(pos);
        dt.length = saved[QJ_ZRDT].length - shift;
        f->totalLength = dt.offset + dt.length;
        // The records come from memory or from the old file, which is why that file stays open
        // until the end.
        if (f->memoryMode)
            rc = writeAt(out, pos, dt.data + shift, dt.length);
        else
            rc = copyBytes(f->file, uint64_t(oldDt) + shift, out, pos, dt.length);
    }
    if (rc == 0) {
        buildHeader(f);
        rc = writeAt(out, 0, f->header, QJ_HEADER_SIZE);
    }
    // Flushing before the rename lets a late write error show up while the old file still stands.
    if (rc == 0 && outfile_flush(out) != 0)
        rc = QJ_SHORT_WRITE;
    if (rc == 0 && outfile_rename(temp, f->name) != 0)
        rc = QJ_CANNOT_RENAME;
    freeRebuilt(&r);
    if (rc != 0) {
        // The object again describes the old file, which is still open in f->file, so work can go
        // on with it.
        std::memcpy(f->chunk, saved, sizeof saved);
        f->totalLength = savedTotal;
        buildHeader(f);
        if (out) {
            outfile_close(out);
            outfile_remove(temp);
        }
        return rc;
    }
    // Only now, with the new file in place, do the offsets in memory change for good.
    for (uint32_t i = 0; i < f->count; ++i)
        setEntryOffset(f, i, entryOffset(f, i) - shift);
    if (f->memoryMode && shift)
        std::memmove(dt.data, dt.data + shift, dt.length);
    closeFile(f);
    // Later reads and writes have to go to the new file; the old handle would still refer to the
    // replaced one.
    f->file = out;
    return 0;
}

// On open for update: a file whose chunks lie in the written order, back to
// back below the records, only gets its header written; any other is
// written anew.
int checkLayout(QjFontFile *f)
{
    const QjChunk &dr = f->chunk[QJ_ZRDR], &dt = f->chunk[QJ_ZRDT];
    bool ordered = dr.offset + uint64_t(dr.length) <= dt.offset;
    uint64_t end = 0;
    for (int c = 0; c < QJ_ZRDT && ordered; ++c) {
        const QjChunk &k = f->chunk[c];
        // Empty chunks hold no bytes, so their offsets cannot break the order.
        if (k.length == 0)
            continue;
        // Gaps between chunks are accepted; an overlap, a wrong order or an end beyond the start
        // of the records leads to a rewrite.
        ordered = k.offset >= end && k.offset + uint64_t(k.length) <= dt.offset;
        end = k.offset + uint64_t(k.length);
    }
    if (!ordered)
        return rewrite(f) ? QJ_LAYOUT : 0;
    if (writeHeader(f) != 0 || outfile_flush(f->file) != 0)
        return QJ_LAYOUT;
    return 0;
}

// Allocates every chunk except "ZRDT". Minimum sizes cover the fixed positions that other
// functions use even if the stored chunk is shorter, and the spare room in "ZRDR" takes new
// entries without growing at once. The lengths stay as stored.
int allocChunks(QjFontFile *f)
{
    for (int c = 0; c < QJ_ZRDT; ++c) {
        QjChunk &k = f->chunk[c];
        uint32_t size = k.length;
        if (c == QJ_ZRDR)
            size += QJ_ZRDR_SPARE;
        if (c == QJ_FOHD && size < QJ_FOHD_SIZE)
            size = QJ_FOHD_SIZE;
        if (c == QJ_SCAL && size < 16)
            size = 16;
        if (c == QJ_FOGL && size < 16)
            size = 16;
        if (c == QJ_FDBL && size < 8)
            size = 8;
        k.data = static_cast<uint8_t *>(std::calloc(size, 1));
        if (!k.data)
            return QJ_NO_MEMORY;
        k.capacity = size;
    }
    // Defaults that reading the chunk afterwards overwrites when the file supplies these bytes.
    qj_wr16(f, f->chunk[QJ_SCAL].data + 4, 15000);
    qj_wr16(f, f->chunk[QJ_SCAL].data + 6, 15000);
    return 0;
}

// Releases everything without writing, so changes held only in memory are lost. It copes with a
// half-built object because makeObject starts from zeroed memory.
void destroy(QjFontFile **file)
{
    QjFontFile *f = *file;
    if (!f)
        return;
    closeFile(f);
    for (auto &c : f->chunk)
        std::free(c.data);
    qj_parts_free(&f->readParts);
    qj_parts_free(&f->writeParts);
    if (f->glyph) {
        hint_glyph_free(f->glyph);
        std::free(f->glyph);
    }
    if (f->lists) {
        qjlists_free(f->lists);
        std::free(f->lists);
    }
    freeItems(f);
    std::free(f->name);
    std::free(f);
    *file = nullptr;
}

QjFontFile *makeObject(const char *name)
{
    auto *f = static_cast<QjFontFile *>(std::calloc(1, sizeof(QjFontFile)));
    if (!f)
        return nullptr;
    f->name = strdup(name);
    f->glyph = static_cast<HintGlyph *>(std::calloc(1, sizeof(HintGlyph)));
    f->lists = static_cast<QjLists *>(std::calloc(1, sizeof(QjLists)));
    // Place of each chunk's offset field in the header: 16 bytes, then 12 per entry, plus 4 for
    // the tag.
    static const uint32_t pos[QJ_CHUNKS] = {20, 32, 44, 56, 68, 80, 92, 104};
    for (int c = 0; c < QJ_CHUNKS; ++c)
        f->chunk[c].tablePos = pos[c];
    f->values = QjFontValues{15000, 10000, 7000, 3750, 0, 0, 0, 0, 0, 0};
    if (!f->name || !f->glyph || !f->lists || qjlists_grow(&f->lists->list[1], 4)) {
        destroy(&f);
        return nullptr;
    }
    return f;
}

// Loads and checks the file step by step. On an error the object is left half filled, and
// qjfile_control destroys it.
int openExisting(QjFontFile *f, int mode)
{
    if (!outfile_exists(f->name))
        return QJ_NOT_FOUND_FILE;
    if (!outfile_readable(f->name))
        return QJ_NOT_READABLE;
    if (mode == 1 && !outfile_writable(f->name))
        return QJ_NOT_WRITABLE;
    f->file = outfile_open(f->name, mode == 1 ? "r+b" : "rb");
    if (!f->file)
        return QJ_CANNOT_OPEN;
    f->openMode = mode;
    if (outfile_seek(f->file, 0, SEEK_END) != 0)
        return QJ_SEEK;
    const int64_t fileSize = outfile_tell(f->file);
    if (fileSize < 0)
        return QJ_SEEK;
    uint8_t start[16];
    if (int rc = readAt(f->file, 0, start, 16))
        return rc;
    // Bytes 2 and 3 both being 1 mean little-endian; anything else is taken as big-endian. This
    // must be settled before the length below is read.
    setOrder(f, start[2] == 1 && start[3] == 1);
    // The word at 12 counts the bytes after the first 16, so 96 gives 112. The 64-bit sum cannot
    // wrap before it is compared with the file size.
    const uint64_t headerLength = uint64_t(qj_rd32(f, start + 12)) + 16;
    if (headerLength > uint64_t(fileSize))
        return QJ_BAD_TABLE;
    auto *table = static_cast<uint8_t *>(std::malloc(size_t(headerLength)));
    if (!table)
        return QJ_NO_MEMORY;
    int rc = readAt(f->file, 0, table, size_t(headerLength));
    bool seen[QJ_CHUNKS] = {};
    // Entries may come in any order and unknown tags are skipped; if a tag is repeated, the last
    // entry counts.
    for (uint64_t at = 16; rc == 0 && at + 12 <= headerLength; at += 12)
        for (int c = 0; c < QJ_CHUNKS; ++c)
            if (std::memcmp(table + at, kTags[c], 4) == 0) {
                f->chunk[c].offset = qj_rd32(f, table + at + 4);
                f->chunk[c].length = qj_rd32(f, table + at + 8);
                seen[c] = true;
            }
    std::memcpy(f->header, table, 12);
    std::free(table);
    if (rc)
        return rc;
    const QjChunk *k = f->chunk;
    // Four chunks are required and have to lie behind the header. The other four may be absent and
    // then have length 0.
    if (k[QJ_FDBL].offset < headerLength || k[QJ_FDBL].length < 8 || k[QJ_FOHD].offset < headerLength ||
        k[QJ_FOHD].length < QJ_FOHD_SIZE || k[QJ_ZRDR].offset < headerLength || k[QJ_ZRDT].offset < headerLength ||
        !seen[QJ_FDBL] || !seen[QJ_FOHD] || !seen[QJ_ZRDR] || !seen[QJ_ZRDT])
        return QJ_BAD_TABLE;
    // Every chunk has to lie within the file before anything is read for it.
    for (int c = 0; c < QJ_CHUNKS; ++c)
        if (k[c].length && k[c].offset + uint64_t(k[c].length) > uint64_t(fileSize))
            return QJ_BAD_TABLE;
    // Leaves room for the spare bytes that allocChunks adds, which would otherwise wrap to a small
    // size.
    if (k[QJ_ZRDR].length > 0xFFFFFFFFu - QJ_ZRDR_SPARE)
        return QJ_BAD_TABLE;
    f->totalLength = qj_rd32(f, f->header + 8);
    if ((rc = allocChunks(f)))
        return rc;
    for (int c = 0; c < QJ_ZRDT; ++c)
        if ((rc = readAt(f->file, f->chunk[c].offset, f->chunk[c].data, f->chunk[c].length)))
            return rc;
    const uint8_t *fdbl = f->chunk[QJ_FDBL].data;
    f->version = qj_rd16(f, fdbl);
    f->keyWidth = qj_rd16(f, fdbl + 2);
    f->fdblWord2 = qj_rd16(f, fdbl + 4);
    f->headerPartSize = qj_rd16(f, fdbl + 6);
    if (f->keyWidth != 2 && f->keyWidth != 4)
        return QJ_KEY_WIDTH;
    // The encoding and decoding of characters use 24 bytes behind the key, so a shorter header
    // part cannot work.
    if (f->headerPartSize < f->keyWidth + 24)
        return QJ_BAD_TABLE;
    f->count = qj_rd32(f, f->chunk[QJ_FOHD].data + 128);
    // The count is stored apart from the directory, so it has to be checked against it before any
    // entry is used: 5 characters with 4-byte keys need 60 bytes.
    if (uint64_t(f->count) * stride(f) > k[QJ_ZRDR].length)
        return QJ_BAD_TABLE;
    loadValues(f);
    if ((rc = parseInfo(f)))
        return rc;
    for (int c : {QJ_FORT, QJ_FOGL})
        if (f->chunk[c].length < 4)
            f->chunk[c].length = 0;
    if ((rc = parsePairs(f, QJ_FORT, &f->lists->list[0])) || (rc = parsePairs(f, QJ_FOGL, &f->lists->list[1])))
        return rc;
    // Has to follow the parsing of the pairs, since it replaces the first four of the second list
    // with the loaded values.
    if ((rc = qj_set_global_lines(f)))
        return rc;
    if (mode == 1) {
        stampDate(f, 86);
        if ((rc = checkLayout(f)))
            return rc;
    }
    return 0;
}

// Sets up an empty little-endian file with 4-byte keys and writes its header; the chunks
// themselves follow through writeBack. An existing file is refused, not replaced.
int createNew(QjFontFile *f)
{
    if (outfile_exists(f->name))
        return QJ_EXISTS;
    f->file = outfile_open(f->name, "w+b");
    if (!f->file)
        return QJ_CANNOT_OPEN;
    f->openMode = 2;
    setOrder(f, true);
    // Offset and length of each chunk. The directory has 12 bytes reserved, one entry, which puts
    // the end at 284 + 12 = 296.
    static const uint32_t layout[QJ_CHUNKS][2] = {{112, 8},  {120, 132}, {252, 16}, {268, 0},
                                                  {268, 0}, {268, 16},  {284, 12}, {296, 0}};
    for (int c = 0; c < QJ_CHUNKS; ++c) {
        f->chunk[c].offset = layout[c][0];
        f->chunk[c].length = layout[c][1];
    }
    f->totalLength = 296;
    // The two bytes of 1 are what openExisting recognises as little-endian.
    std::memcpy(f->header, "QJ\x01\x01\0\0\0\0", 8);
    if (int rc = allocChunks(f))
        return rc;
    std::memset(f->chunk[QJ_FOHD].data, ' ', 80);
    stampDate(f, 80);
    f->version = 259;
    f->keyWidth = 4;
    f->fdblWord2 = 2;
    f->headerPartSize = 28;
    uint8_t *p = f->chunk[QJ_FDBL].data;
    // The same values as the fields above, in the order openExisting reads them; 28 is the 4-byte
    // key and 24 bytes of header fields.
    for (uint16_t w : {259, 4, 2, 28})
        f->put16(&p, w);
    if (int rc = qj_set_global_lines(f))
        return rc;
    if (int rc = writeHeader(f))
        return rc;
    return 0;
}

int writeBack(QjFontFile *f)
{
    if (f->openMode == 4)
        return QJ_READ_ONLY;
    // The date and values have to be in "FOHD" before rewrite, which copies that chunk as it
    // stands.
    stampDate(f, 86);
    storeValues(f);
    return rewrite(f);
}

// Writes the file and then continues on disk. If writing fails, memory mode stays on and the
// records are kept. Success can shift record offsets, so callers must look up any they hold again.
int leaveMemoryMode(QjFontFile *f)
{
    if (!f->memoryMode)
        return QJ_NOT_MEMORY_MODE;
    const int rc = writeBack(f);
    if (rc)
        return rc;
    f->memoryMode = 0;
    std::free(f->chunk[QJ_ZRDT].data);
    f->chunk[QJ_ZRDT].data = nullptr;
    f->chunk[QJ_ZRDT].capacity = 0;
    return 0;
}

int enterMemoryMode(QjFontFile *f, uint32_t *memorySize, bool read)
{
    QjChunk &dt = f->chunk[QJ_ZRDT];
    // Memory mode is optional: if the size asked for is 0, too small for the records or cannot be
    // allocated, the file is used on disk and *memorySize is set to 0 to tell the caller.
    if (*memorySize == 0 || *memorySize < dt.length) {
        *memorySize = 0;
        return 0;
    }
    dt.data = static_cast<uint8_t *>(std::calloc(*memorySize, 1));
    if (!dt.data) {
        *memorySize = 0;
        return 0;
    }
    dt.capacity = *memorySize;
    if (read)
        if (int rc = readAt(f->file, dt.offset, dt.data, dt.length))
            return rc;
    f->memoryMode = 1;
    return 0;
}

// A record header part's record length.
uint32_t recordLength(const QjFontFile *f, const uint8_t *headerPart)
{
    return qj_rd32(f, headerPart + f->keyWidth);
}

} // namespace

// Only provides space; the caller sets the part's length once it is filled.
int qj_parts_reserve(QjRecordParts *parts, int part, uint32_t n)
{
    return grow(&parts->part[part], &parts->capacity[part], n);
}

void qj_parts_free(QjRecordParts *parts)
{
    for (int i = 0; i < 4; ++i)
        std::free(parts->part[i]);
    *parts = QjRecordParts{};
}

// Derives the first four pairs of the second list from the font values; the defaults give 10000,
// 7000, 0 and -3750. Further pairs are kept, so this can be repeated after each change of the
// values.
int qj_set_global_lines(QjFontFile *f)
{
    QjPairList &gl = f->lists->list[1];
    if (int rc = qjlists_grow(&gl, 4))
        return rc;
    const QjFontValues &v = f->values;
    const int16_t lines[4] = {int16_t(v.capHeight), int16_t(v.xHeight), 0, int16_t(-v.descender)};
    for (int i = 0; i < 4; ++i) {
        gl.first[i] = lines[i];
        gl.second[i] = 0;
    }
    if (gl.count < 4)
        gl.count = 4;
    return 0;
}

// Mode 1 opens for update, 4 for reading only, 2 creates, 3 writes back, 6 closes and 7 closes and
// deletes. If opening or creating fails, *file becomes null. Closing does not write, so changes in
// memory mode need mode 3 first.
int qjfile_control(int mode, QjFontFile **file, const char *name, uint32_t *memorySize, int *status)
{
    *status = 0;
    if (mode == 1 || mode == 4 || mode == 2) {
        if (!name || !*name)
            return *status = QJ_EMPTY_NAME;
        QjFontFile *f = makeObject(name);
        if (!f)
            return *status = QJ_NO_MEMORY;
        int rc = mode == 2 ? createNew(f) : openExisting(f, mode);
        if (rc == 0)
            rc = enterMemoryMode(f, memorySize, mode != 2);
        if (rc == 0 && mode == 2) {
            rc = writeBack(f);
            // The file keeps 12 reserved bytes for the directory, while in memory it counts as
            // empty. The first entry then ends at 284 + 12 = 296, just where "ZRDT" starts, and no
            // records have to be moved.
            f->chunk[QJ_ZRDR].length = 0;
        }
        if (rc) {
            // Removes a file that creation has begun. When the name already existed no file was
            // opened, so the existing one is left alone.
            if (mode == 2 && f->file) {
                closeFile(f);
                outfile_remove(name);
            }
            destroy(&f);
        }
        *file = f;
        return *status = rc;
    }
    QjFontFile *f = file ? *file : nullptr;
    if (!f)
        return 0;
    if (mode == 3)
        return *status = writeBack(f);
    if (mode == 6 || mode == 7) {
        const bool remove = mode == 7 && f->openMode != 4;
        // The name is copied first because destroy frees it, and the file is removed only after it
        // is closed. A file opened for reading only is never deleted.
        char *path = remove ? strdup(f->name) : nullptr;
        destroy(file);
        if (path)
            outfile_remove(path);
        std::free(path);
    }
    return 0;
}

// Searches from the front, as the directory is not sorted; of equal keys the first is found.
int GetActQJChar(QjFontFile *f, uint32_t number, QjCharLocation *location)
{
    for (uint32_t i = 0; i < f->count; ++i)
        if (entryKey(f, entry(f, i)) == number) {
            locate(f, i, location);
            return 0;
        }
    return QJ_NO_CHAR;
}

// Finds the smallest key above *number: with keys 5, 9, 7 and a start of 5 it gives 7. Starting
// from 0 walks through all positive numbers. At the end *number stays unchanged.
int qj_next_char(QjFontFile *f, uint32_t *number, QjCharLocation *location)
{
    if (*number >= 0xFFFFFFFEu)
        return QJ_NO_CHAR;
    uint32_t best = f->count;
    for (uint32_t i = 0; i < f->count; ++i) {
        const uint32_t key = entryKey(f, entry(f, i));
        if (key > *number && (best == f->count || key < entryKey(f, entry(f, best)))) {
            best = i;
            // No key can lie closer than this one, so the search may end early.
            if (key == *number + 1)
                break;
        }
    }
    if (best == f->count)
        return QJ_NO_CHAR;
    *number = entryKey(f, entry(f, best));
    locate(f, best, location);
    return 0;
}

// Mirror image of qj_next_char: the largest key below *number. Key 0 is never returned.
int qj_prev_char(QjFontFile *f, uint32_t *number, QjCharLocation *location)
{
    if (*number <= 1)
        return QJ_NO_CHAR;
    uint32_t best = f->count;
    for (uint32_t i = 0; i < f->count; ++i) {
        const uint32_t key = entryKey(f, entry(f, i));
        if (key != 0 && key < *number && (best == f->count || key > entryKey(f, entry(f, best)))) {
            best = i;
            if (key == *number - 1)
                break;
        }
    }
    if (best == f->count)
        return QJ_NO_CHAR;
    *number = entryKey(f, entry(f, best));
    locate(f, best, location);
    return 0;
}

// Gives 0 for a font without characters, so the first new number is 1.
uint32_t qj_highest_number(QjFontFile *f)
{
    uint32_t high = 0;
    for (uint32_t i = 0; i < f->count; ++i) {
        const uint32_t key = entryKey(f, entry(f, i));
        high = key > high ? key : high;
    }
    return high;
}

// Reads one record into readParts, from memory or disk, checking each length before it is used.
// Buffers are reused, so the parts of the previous character are lost, and after an error they can
// be mixed.
int GetQJChar(QjFontFile *f, const QjCharLocation *loc)
{
    const QjChunk &dt = f->chunk[QJ_ZRDT];
    if (dt.length == 0)
        return QJ_ZRDT_EMPTY;
    if (uint64_t(loc->offset) + loc->length > dt.length)
        return QJ_NO_CHAR;
    QjRecordParts &rp = f->readParts;
    const uint64_t base = uint64_t(dt.offset) + loc->offset;
    uint32_t used = uint32_t(f->headerPartSize);
    if (used > loc->length)
        return QJ_RECORD_LENGTH;
    if (int rc = qj_parts_reserve(&rp, 0, used))
        return rc;
    auto fetch = [&](uint32_t at, uint8_t *to, uint32_t n) {
        if (f->memoryMode) {
            std::memcpy(to, dt.data + loc->offset + at, n);
            return 0;
        }
        return readAt(f->file, base + at, to, n);
    };
    if (int rc = fetch(0, rp.part[0], used))
        return rc;
    rp.length[0] = used;
    // The record repeats its length behind the key; a difference means that the directory entry
    // does not belong to these bytes.
    if (recordLength(f, rp.part[0]) != loc->length)
        return QJ_RECORD_LENGTH;
    for (int p = 1; p < 4; ++p) {
        uint8_t word[4];
        // used never exceeds the record length here, so the subtraction cannot wrap.
        if (loc->length - used < 4)
            return QJ_RECORD_LENGTH;
        if (int rc = fetch(used, word, 4))
            return rc;
        const uint32_t n = qj_rd32(f, word);
        if (n < 4 || n > loc->length - used)
            return QJ_RECORD_LENGTH;
        if (int rc = qj_parts_reserve(&rp, p, n))
            return rc;
        // Reads from the length word again, so that the part includes it, just as the encoding
        // functions lay it out. Comparing and writing whole parts depends on this.
        if (int rc = fetch(used, rp.part[p], n))
            return rc;
        rp.length[p] = n;
        used += n;
    }
    // The parts must fill the record exactly, as 28 + 28 + 32 + 4 = 92.
    return used == loc->length ? 0 : QJ_RECORD_LENGTH;
}

namespace {

// Finds where a record of length L goes: index and offset within "ZRDT".
int findSlot(QjFontFile *f, int type, uint32_t number, uint32_t length, uint32_t *index, uint32_t *offset)
{
    QjCharLocation loc;
    // Type 5 has just taken an unused number, so no search is needed. An index equal to the count
    // tells SaveQJChar to add an entry.
    if (type != 5 && GetActQJChar(f, number, &loc) == 0) {
        if (type == 4)
            return QJ_CHAR_EXISTS;
        *index = uint32_t(loc.index);
        *offset = loc.offset;
        // On disk the old record stays whole until the new one is written,
        // so that a write that fails leaves the character as it was; a
        // record that lies outside "ZRDT" is not written over either.
        if (!f->memoryMode || uint64_t(loc.offset) + loc.length > f->chunk[QJ_ZRDT].length) {
            *offset = f->chunk[QJ_ZRDT].length;
            return 0;
        }
        for (uint32_t i = 0; i < f->count; ++i) {
            const uint32_t o = entryOffset(f, i);
            // In memory the old place is reused unless another record starts within the new
            // length: with the old record at 200, another at 260 and 90 bytes to store, the new
            // one goes to the end.
            if (o > loc.offset && o - loc.offset < length) {
                *offset = f->chunk[QJ_ZRDT].length;
                break;
            }
        }
        return 0;
    }
    *index = f->count;
    *offset = f->chunk[QJ_ZRDT].length;
    return 0;
}

// Extends the font's box by the character just encoded, scaling its 16-bit limits back: 23333 at
// scale 3 counts as 69999. The box never shrinks, not even when a character is replaced or
// deleted.
void widenBox(QjFontFile *f)
{
    const uint8_t *h = f->writeParts.part[0] + f->keyWidth;
    const int s = int16_t(qj_rd16(f, h + 22));
    const int32_t box[4] = {int16_t(qj_rd16(f, h + 14)) * s, int16_t(qj_rd16(f, h + 16)) * s,
                            int16_t(qj_rd16(f, h + 18)) * s, int16_t(qj_rd16(f, h + 20)) * s};
    QjFontValues &v = f->values;
    v.xMin = box[0] < v.xMin ? box[0] : v.xMin;
    v.xMax = box[1] > v.xMax ? box[1] : v.xMax;
    v.yMin = box[2] < v.yMin ? box[2] : v.yMin;
    v.yMax = box[3] > v.yMax ? box[3] : v.yMax;
}

} // namespace

// Stores the record in writeParts, which must be complete, under *number. Places are looked up
// again whenever a step has moved the records, and on disk the record is written before anything
// refers to it.
int SaveQJChar(QjFontFile *f, int type, uint32_t *number)
{
    if (f->openMode == 4)
        return QJ_READ_ONLY;
    QjRecordParts &wp = f->writeParts;
    if (!wp.part[0] || wp.length[0] != uint32_t(f->headerPartSize))
        return QJ_RECORD_LENGTH;
    if (type == 5) {
        const uint32_t high = qj_highest_number(f);
        if (high >= 0xFFFFFFFEu)
            return QJ_NO_NUMBER;
        *number = high + 1;
    }
    // For type 5 the number is known only now, so the key is put into the encoded header here.
    putKey(f, wp.part[0], *number);
    const uint32_t L = recordLength(f, wp.part[0]);
    // The length in the header must equal the sum of the parts, or GetQJChar would reject the
    // record later.
    if (uint64_t(wp.length[0]) + wp.length[1] + wp.length[2] + wp.length[3] != L)
        return QJ_RECORD_LENGTH;
    uint32_t index = 0, offset = 0;
    if (int rc = findSlot(f, type, *number, L, &index, &offset))
        return rc;
    QjChunk &dr = f->chunk[QJ_ZRDR];
    if (index == f->count) {
        const uint32_t need = dr.length + stride(f);
        // If the directory cannot grow, giving up memory mode frees the record buffer and the loop
        // tries again. It ends at the latest when that has been done already.
        while (dr.capacity < need) {
            if (grow(&dr.data, &dr.capacity, dr.capacity + QJ_ZRDR_SPARE) == 0)
                continue;
            if (!f->memoryMode)
                return QJ_NOT_MEMORY_MODE;
            if (int rc = leaveMemoryMode(f))
                return rc;
        }
    }
    QjChunk &dt = f->chunk[QJ_ZRDT];
    // Records that outgrow the buffer force a change to disk. The rewrite may shift offsets, hence
    // the new search; type 3 fits there since existence was tested before.
    if (f->memoryMode && uint64_t(dt.length) + L > dt.capacity) {
        if (int rc = leaveMemoryMode(f))
            return rc;
        if (int rc = findSlot(f, 3, *number, L, &index, &offset))
            return rc;
    }
    // A longer directory may run into the records on disk: at 284 a second 12-byte entry ends at
    // 308, while the records may start at 296.
    if (!f->memoryMode && dt.offset < uint64_t(dr.offset) + (uint64_t(index) + 1) * stride(f)) {
        if (int rc = makeRoom(f, dr.offset + (index + 1) * stride(f)))
            return rc;
        // makeRoom changes the offsets of all entries, so the whole directory is written, not just
        // the new entry.
        if (int rc = writeAt(f->file, dr.offset, dr.data, f->count * stride(f)))
            return rc;
        if (int rc = findSlot(f, 3, *number, L, &index, &offset))
            return rc;
    }
    // Keeps the end of the record within 32-bit file positions, which also makes the sums below
    // exact.
    if (uint64_t(offset) + L > 0xFFFFFFFFu - dt.offset)
        return QJ_SHORT_WRITE;
    uint32_t at = offset;
    for (int p = 0; p < 4; ++p) {
        if (f->memoryMode)
            std::memcpy(dt.data + at, wp.part[p], wp.length[p]);
        else if (int rc = writeAt(f->file, uint64_t(dt.offset) + at, wp.part[p], wp.length[p]))
            return rc;
        at += wp.length[p];
    }
    // Fetched only here, because growing the directory above can move it.
    uint8_t *e = entry(f, index);
    putKey(f, e, *number);
    qj_wr32(f, e + f->keyWidth, offset);
    qj_wr32(f, e + f->keyWidth + 4, L);
    if (index == f->count) {
        ++f->count;
        if (dr.length < f->count * stride(f))
            dr.length = f->count * stride(f);
    }
    // A record put into the old place may leave the chunk's length as it is; one at the end
    // extends it.
    if (offset + L > dt.length)
        dt.length = offset + L;
    if (dt.offset + dt.length > f->totalLength)
        f->totalLength = dt.offset + dt.length;
    widenBox(f);
    // Brings the widened box and the new count into "FOHD" before that chunk is written below.
    storeValues(f);
    if (f->memoryMode)
        return 0;
    // The entry follows its record, then come the count and the header, so a failure on the way
    // does not leave an entry pointing at unwritten bytes.
    if (int rc = writeAt(f->file, dr.offset + index * stride(f), e, stride(f)))
        return rc;
    if (int rc = writeAt(f->file, f->chunk[QJ_FOHD].offset, f->chunk[QJ_FOHD].data, f->chunk[QJ_FOHD].length))
        return rc;
    if (int rc = writeHeader(f))
        return rc;
    return outfile_flush(f->file) ? QJ_SHORT_WRITE : 0;
}

// Removes only the directory entry; the record's bytes stay in "ZRDT". The last entry fills the
// gap, which changes the order of the directory.
int qj_delete_char(QjFontFile *f, uint32_t number)
{
    if (f->openMode == 4)
        return QJ_READ_ONLY;
    QjCharLocation loc;
    if (GetActQJChar(f, number, &loc))
        return QJ_NO_CHAR;
    const uint32_t last = f->count - 1, i = uint32_t(loc.index);
    // The deleted entry may itself be the last one, and memmove allows source and target to be the
    // same.
    std::memmove(entry(f, i), entry(f, last), stride(f));
    --f->count;
    f->chunk[QJ_ZRDR].length = f->chunk[QJ_ZRDR].length >= stride(f) ? f->chunk[QJ_ZRDR].length - stride(f) : 0;
    // Byte 128 is where storeValues puts the count, so this one field can be updated without the
    // rest.
    qj_wr32(f, f->chunk[QJ_FOHD].data + 128, f->count);
    if (f->memoryMode)
        return 0;
    if (i != last)
        if (int rc = writeAt(f->file, f->chunk[QJ_ZRDR].offset + i * stride(f), entry(f, i), stride(f)))
            return rc;
    if (int rc = writeHeader(f))
        return rc;
    if (int rc = writeAt(f->file, f->chunk[QJ_FOHD].offset + 128, f->chunk[QJ_FOHD].data + 128, 4))
        return rc;
    return outfile_flush(f->file) ? QJ_SHORT_WRITE : 0;
}

// Fills the words of a header array that must have at least 72 of them. Words not mentioned here
// keep the caller's values.
void qjfile_get_header(QjFontFile *f, uint16_t *h)
{
    h[0] = 72;
    h[1] = 55;
    h[56] = 12;
    h[57] = 1;
    h[68] = 1;
    h[69] = 3;
    h[70] = 1;
    h[71] = 1024;
    // Byte 20 is word 10, and 78 bytes reach to the end of word 48, just before the marker in word
    // 49.
    std::memcpy(reinterpret_cast<uint8_t *>(h) + 20, f->chunk[QJ_FOHD].data, 78);
    h[49] = uint16_t(('Z' << 8) | 'R');
    h[59] = uint16_t(f->values.capHeight);
    h[60] = uint16_t(f->values.unitSize > 0 ? f->values.unitSize : 15000);
    h[61] = uint16_t(f->values.xHeight);
    h[62] = uint16_t(f->values.descender);
    h[65] = uint16_t(f->values.italic1);
    // Bytes 8 and 9 exist only in a chunk of at least 10 bytes; otherwise h[64] is left alone.
    if (f->chunk[QJ_SCAL].length > 9)
        h[64] = qj_rd16(f, f->chunk[QJ_SCAL].data + 8);
}

// Takes over the text and values of such a header into memory. They reach the file with a later
// write back, or in part when a character is saved on disk.
void qjfile_set_header(const uint16_t *h, QjFontFile *f)
{
    std::memcpy(f->chunk[QJ_FOHD].data, reinterpret_cast<const uint8_t *>(h) + 20, 78);
    QjFontValues &v = f->values;
    v.capHeight = int16_t(h[59]);
    v.unitSize = int16_t(h[60]) > 0 ? int16_t(h[60]) : 15000;
    v.xHeight = int16_t(h[61]);
    // Kept positive whatever sign the header uses, because qj_set_global_lines negates it.
    v.descender = std::abs(int(int16_t(h[62])));
    v.italic1 = v.italic2 = int16_t(h[65]);
    if (f->chunk[QJ_SCAL].length > 9)
        qj_wr16(f, f->chunk[QJ_SCAL].data + 8, h[64]);
    // The first global lines are derived from these values and would otherwise keep the old ones.
    qj_set_global_lines(f);
}
