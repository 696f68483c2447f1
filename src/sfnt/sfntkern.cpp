/*
 * Decodes a kern table from file bytes into a KernTable and encodes it back, with helpers that
 * order and compare subtables. Decoding walks one cursor over the subtables, each read leaving it
 * where the next begins; encoding measures all subtables first, then fills one buffer of that
 * size. Format 0 bodies are converted word by word by the reader and writer themselves, while
 * other formats go through one set of movers that works in both directions. For format 0 the
 * written length and search words come from the pair count, so code that edits pairs must keep
 * nPairs right.
 */
#include "sfntkern.h"

#include "sfntcursor.h"
#include "zovalloc.h"

#include <cstdlib>
#include <cstring>

namespace {

// Largest table the encoder builds: the allocator takes an int.
constexpr uint64_t kMaxTableSize = 0x7FFFFFF0u;

bool isFormat0(const KernSubtable *s) { return s && s->format == 0; }

// Moves a subtable body between its file form (big-endian words) and its
// native form (host-order words), in either direction, one part at a time.
// Every part is checked against the body size first; a part that does not
// fit fails the whole move.
struct BodyMove {
    const uint8_t *from;
    uint8_t *to;
    uint32_t size;
    // True when decoding (from holds file bytes), false when encoding (from holds host-order
    // words).
    bool toHost;
};

// Testing at first keeps size - at from wrapping below zero, and no sum is formed that could
// overflow.
bool partFits(const BodyMove &m, uint64_t at, uint64_t n) { return at <= m.size && n <= m.size - at; }

// Gives the host value of a word in the source for both directions, so moveStateTable can read its
// offsets the same way when decoding and when encoding. A word outside the body reads as 0.
uint16_t wordAt(const BodyMove &m, uint32_t at)
{
    if (!partFits(m, at, 2))
        return 0;
    if (m.toHost)
        return uint16_t((m.from[at] << 8) | m.from[at + 1]);
    uint16_t v;
    std::memcpy(&v, m.from + at, 2);
    return v;
}

bool moveWords(const BodyMove &m, uint32_t at, uint32_t nWords)
{
    // The byte count is formed in 64 bits, so a large nWords cannot wrap to a small number and
    // pass the check.
    if (!partFits(m, at, uint64_t(nWords) * 2))
        return false;
    for (uint32_t i = 0; i < nWords; ++i, at += 2) {
        const uint16_t v = wordAt(m, at);
        if (m.toHost) {
            std::memcpy(m.to + at, &v, 2);
        } else {
            m.to[at] = uint8_t(v >> 8);
            m.to[at + 1] = uint8_t(v);
        }
    }
    return true;
}

bool moveBytes(const BodyMove &m, uint32_t at, uint32_t n)
{
    if (!partFits(m, at, n))
        return false;
    if (n)
        std::memcpy(m.to + at, m.from + at, n);
    return true;
}

// Apple state table: header, class table, whole states, entry words up to
// the value table, value words to the end. The parts must follow one another
// in that order: parts that overlap would be read in two byte orders, and
// the native header would no longer say where the parts are.
bool moveStateTable(const BodyMove &m)
{
    const uint32_t headerSize = 10;
    if (!moveWords(m, 0, 5))
        return false;
    // The offsets come from the source, not from the words just moved: when encoding, the
    // destination already holds big-endian bytes.
    const uint32_t stateSize = wordAt(m, 0), classTable = wordAt(m, 2), stateArray = wordAt(m, 4),
                   entryTable = wordAt(m, 6), valueTable = wordAt(m, 8);
    // These comparisons also keep the unsigned subtractions below from wrapping and the division
    // by stateSize from dividing by zero. The 4 bytes checked at classTable are its two leading
    // words, the second of which is read next.
    if (stateSize == 0 || classTable < headerSize || entryTable < stateArray || valueTable < entryTable
        || valueTable > m.size || !partFits(m, classTable, 4))
        return false;
    const uint32_t nGlyphs = wordAt(m, classTable + 2);
    // With classTable 10 and 6 glyphs the class bytes end at 10 + 4 + 6 = 20, so a stateArray of
    // 20 passes and 19 fails.
    if (uint64_t(classTable) + 4 + nGlyphs > stateArray)
        return false;
    // The class table is mixed: two words that need swapping, then one byte per glyph that must
    // keep its place.
    if (!moveWords(m, classTable, 2) || !moveBytes(m, classTable + 4, nGlyphs))
        return false;
    // Example: stateArray 20, entryTable 28 and stateSize 4 give 2 states, moved as 8 plain bytes.
    const uint32_t states = (entryTable - stateArray) / stateSize;
    return moveBytes(m, stateArray, stateSize * states) && moveWords(m, entryTable, (valueTable - entryTable) / 2)
           && moveWords(m, valueTable, (m.size - valueTable) / 2);
}

// Every word swapped; an odd last byte as it is.
bool moveClassTable(const BodyMove &m)
{
    // A 7-byte body moves as 3 words and then the single byte at offset 6; for an even size the
    // second call moves nothing.
    return moveWords(m, 0, m.size / 2) && moveBytes(m, m.size & ~1u, m.size & 1u);
}

bool moveRaw(const BodyMove &m) { return moveBytes(m, 0, m.size); }

// The body forms of the formats other than 0, by table version.
bool moveBody(const BodyMove &m, uint16_t tableVersion, uint16_t format)
{
    // Format 1 has a state table body just in version 1 tables; in version 0 it falls through to
    // the raw copy. Reader and writer pass the same version and format, so a body goes back
    // through the mover that read it.
    if (format == 1 && tableVersion == 1)
        return moveStateTable(m);
    if (format == 2)
        return moveClassTable(m);
    return moveRaw(m);
}

uint32_t tableHeaderSize(uint16_t version) { return version == 1 ? 8u : 4u; }

void readSubtableHeader(SfntCursor *c, uint16_t version, KernSubtable *s)
{
    if (version == 1) {
        s->length = sfntU32(c);
        s->coverage = sfntU16(c);
        s->tupleIndex = sfntU16(c);
        // The format sits in opposite halves of the coverage word: low byte here, high byte in
        // version 0. A version 0 coverage of 0x0201 means format 2 with flag byte 0x01.
        s->format = s->coverage & 0xFF;
    } else {
        s->version = sfntU16(c);
        s->length = sfntU16(c);
        s->coverage = sfntU16(c);
        s->format = s->coverage >> 8;
    }
}

// Reads the subtable at the cursor and leaves the cursor where the next one
// starts: behind the pairs of a version 0 format 0 subtable (whose 16-bit
// length may have wrapped in real fonts), else at its start plus its length,
// which for version 1 counts the terminating entry the encoder writes.
SfntStatus readSubtable(SfntCursor *c, uint16_t version, KernSubtable *s)
{
    const uint32_t header = KernSubtableHeaderSize(version);
    const size_t start = c->pos;
    readSubtableHeader(c, version, s);
    if (c->failed || s->length < header)
        return SFNT_INVALID;
    // Summed in 64 bits, as a 32-bit length added to the start could wrap and point backwards.
    uint64_t next = uint64_t(start) + s->length;
    uint32_t dataSize = s->length - header;
    if (s->format == 0) {
        // The pair count is read through a copy of the cursor, so that c still stands at the
        // body's first word for the copy loop below.
        SfntCursor peek = *c;
        dataSize = KernFormat0DataSize(sfntU16(&peek));
        if (peek.failed || (version == 1 && s->length < uint64_t(header) + dataSize))
            return SFNT_INVALID;
        // Example: 11000 pairs take 6 + 8 + 66000 = 66014 bytes, which a 16-bit length stores as
        // 478. Following that length would land inside the pairs, so the count decides.
        if (version == 0)
            next = uint64_t(c->pos) + dataSize;
    }
    // Both the whole subtable and its body must lie inside the table, and the body size must fit
    // the allocator's int, before anything is allocated.
    if (!sfntRangeFits(c, start, next - start) || !sfntRangeFits(c, c->pos, dataSize) || dataSize > kMaxTableSize)
        return SFNT_INVALID;
    // From here the body belongs to the subtable. The failure paths below leave it attached, and
    // SfntExtIntKern releases it with the table.
    s->data = static_cast<uint8_t *>(ttCalloc(int(dataSize)));
    if (!s->data)
        return SFNT_NO_MEMORY;
    if (s->format == 0) {
        // Header and pairs consist of 16-bit fields alone, so one run of host-order words fills
        // both: 4 for the header and 3 for each pair.
        auto *words = reinterpret_cast<uint16_t *>(s->data);
        for (uint32_t i = 0; i < dataSize / 2; ++i)
            words[i] = sfntU16(c);
    } else if (!moveBody(BodyMove{c->data + c->pos, s->data, dataSize, true}, version, s->format)) {
        return SFNT_INVALID;
    }
    // An explicit seek is needed because moveBody leaves the cursor alone, and because a version 1
    // format 0 subtable has bytes behind its pairs that were not read.
    return sfntSeek(c, size_t(next)) ? SFNT_OK : SFNT_INVALID;
}

// The bytes a subtable takes in the file, or 0 when it cannot be written in
// this layout (*status says why).
uint64_t writtenLength(const KernSubtable *s, uint16_t version, SfntStatus *status)
{
    const uint32_t header = KernSubtableHeaderSize(version);
    uint64_t length = s->length;
    if (isFormat0(s)) {
        if (!s->data) {
            *status = SFNT_INVALID;
            return 0;
        }
        // The stored length is ignored for format 0, so adding or removing pairs needs no update
        // of it. Other formats rely on length as set.
        length = KernFormat0Length(version, SfntKernFormat0(s)->nPairs);
    } else if (length < header || (length > header && !s->data)) {
        *status = SFNT_INVALID;
        return 0;
    }
    // The limit falls between 10920 pairs (6 + 8 + 65520 = 65534 bytes) and 10921 (65540 bytes).
    if (version == 0 && length > 0xFFFF) {
        *status = SFNT_OFFSET_OVERFLOW;
        return 0;
    }
    return length;
}

void writeSubtableHeader(SfntWriter *w, uint16_t version, const KernSubtable *s, uint32_t length)
{
    if (version == 1) {
        sfntPutU32(w, length);
        // Coverage is rebuilt from format, so a subtable whose format was changed is written with
        // a matching coverage word.
        sfntPutU16(w, SfntKernCoverageOf(s, version));
        sfntPutU16(w, s->tupleIndex);
    } else {
        sfntPutU16(w, s->version);
        sfntPutU16(w, uint16_t(length));
        sfntPutU16(w, SfntKernCoverageOf(s, version));
    }
}

bool writeFormat0Body(SfntWriter *w, uint16_t version, const KernSubtable *s)
{
    // The search words are recomputed in a copy, which leaves the caller's subtable as it was.
    KernFormat0Header h = *SfntKernFormat0(s);
    SfntKernSetSearchWords(&h, h.nPairs);
    sfntPutU16(w, h.nPairs);
    sfntPutU16(w, h.searchRange);
    sfntPutU16(w, h.entrySelector);
    sfntPutU16(w, h.rangeShift);
    const KernPair *pairs = SfntKernPairs(s);
    for (uint32_t i = 0; i < h.nPairs; ++i) {
        sfntPutU16(w, pairs[i].left);
        sfntPutU16(w, pairs[i].right);
        sfntPutU16(w, uint16_t(pairs[i].value));
    }
    // These 6 bytes are the ones KernFormat0Length adds for version 1; the two must agree, or the
    // final size check of the encoder fails.
    if (version == 1) {
        sfntPutU16(w, 0xFFFF);
        sfntPutU16(w, 0xFFFF);
        sfntPutU16(w, 0);
    }
    return !w->failed;
}

bool writeSubtable(SfntWriter *w, uint16_t version, const KernSubtable *s, uint32_t length)
{
    writeSubtableHeader(w, version, s, length);
    if (isFormat0(s))
        return writeFormat0Body(w, version, s);
    const uint32_t dataSize = length - KernSubtableHeaderSize(version);
    // The mover writes straight into the writer's buffer and knows nothing of its end, so room is
    // checked beforehand and the position is advanced by hand afterwards.
    if (w->failed || !sfntWriterFits(w, dataSize))
        return false;
    if (!moveBody(BodyMove{s->data, w->data + w->pos, dataSize, false}, version, s->format))
        return false;
    w->pos += dataSize;
    return true;
}

int compareUnsigned(unsigned a, unsigned b) { return a < b ? -1 : a > b ? 1 : 0; }

} // namespace

uint32_t KernSubtableDataSize(const KernSubtable *subtable, uint16_t tableVersion)
{
    if (!subtable)
        return 0;
    if (isFormat0(subtable))
        return subtable->data ? KernFormat0DataSize(SfntKernFormat0(subtable)->nPairs) : 0;
    const uint32_t header = KernSubtableHeaderSize(tableVersion);
    return subtable->length > header ? subtable->length - header : 0;
}

// Example with format 2: coverage 0x0001 becomes 0x0201 for version 0, and 0x8000 becomes 0x8002
// for version 1. The subtable must not be null.
uint16_t SfntKernCoverageOf(const KernSubtable *subtable, uint16_t tableVersion)
{
    const unsigned format = subtable->format & 0xFF;
    return tableVersion == 1 ? uint16_t((subtable->coverage & 0xFF00) | format)
                             : uint16_t((subtable->coverage & 0x00FF) | (format << 8));
}

// The result points into the subtable's own data, so writes through it change the subtable, and it
// is valid just as long as that data.
KernFormat0Header *SfntKernFormat0(const KernSubtable *subtable)
{
    return isFormat0(subtable) && subtable->data ? reinterpret_cast<KernFormat0Header *>(subtable->data) : nullptr;
}

KernPair *SfntKernPairs(const KernSubtable *subtable)
{
    return isFormat0(subtable) && subtable->data
               ? reinterpret_cast<KernPair *>(subtable->data + sizeof(KernFormat0Header))
               : nullptr;
}

// Finds the largest power of two p not above n. For n = 10, p is 8 and log 3, giving searchRange
// 48, entrySelector 3 and rangeShift 6 * (10 - 8) = 12. With n = 0 both ranges are 0. The products
// keep their low 16 bits.
void SfntKernSetSearchWords(KernFormat0Header *header, uint16_t n)
{
    uint32_t p = 0, log = 0xFFFF;
    if (n) {
        p = 1;
        log = 0;
        while (p * 2 <= n) {
            p *= 2;
            ++log;
        }
    }
    header->nPairs = n;
    header->searchRange = uint16_t(6 * p);
    header->entrySelector = uint16_t(log);
    header->rangeShift = uint16_t(6 * (n - p));
}

SfntStatus SfntExtIntKern(const uint8_t *bytes, uint32_t length, KernTable **out)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    SfntCursor c = sfntCursor(bytes, length);
    const uint16_t version = sfntU16(&c);
    if (c.failed)
        return SFNT_INVALID;
    if (version > 1)
        return SFNT_INVALID;
    uint16_t versionLow = 0;
    uint32_t nTables;
    if (version == 1) {
        versionLow = sfntU16(&c);
        nTables = sfntU32(&c);
    } else {
        nTables = sfntU16(&c);
    }
    // Every subtable takes at least its header: a count beyond that is damage.
    if (c.failed || !sfntFits(&c, uint64_t(nTables) * KernSubtableHeaderSize(version)))
        return SFNT_INVALID;
    // A KernSubtable takes more memory than its header in the file, so a count that fits the input
    // can still be too large for the allocator's int.
    if (uint64_t(nTables) * sizeof(KernSubtable) > kMaxTableSize)
        return SFNT_NO_MEMORY;
    auto *table = static_cast<KernTable *>(ttCalloc(int(sizeof(KernTable))));
    if (!table)
        return SFNT_NO_MEMORY;
    table->version = version;
    table->versionLow = versionLow;
    table->subtables = static_cast<KernSubtable *>(ttCalloc(int(sizeof(KernSubtable) * nTables)));
    if (!table->subtables) {
        SfntFreeKern(&table);
        return SFNT_NO_MEMORY;
    }
    // Counted as read, so that a failure frees exactly the subtables made.
    SfntStatus st = SFNT_OK;
    while (!st && table->nTables < nTables) {
        st = readSubtable(&c, version, &table->subtables[table->nTables]);
        // The count also rises for a subtable that failed, since its body may already be allocated
        // and has to be freed with the rest.
        ++table->nTables;
    }
    if (st) {
        SfntFreeKern(&table);
        return st;
    }
    *out = table;
    return SFNT_OK;
}

SfntStatus SfntIntExtKern(const KernTable *table, uint8_t **data, uint32_t *length)
{
    if (!ttClearOutput(data, length))
        return SFNT_INVALID;
    if (!table || table->version > 1 || (table->nTables && !table->subtables))
        return SFNT_INVALID;
    const uint16_t version = table->version;
    if (version == 0 && table->nTables > 0xFFFF)
        return SFNT_OFFSET_OVERFLOW;
    uint64_t size = tableHeaderSize(version);
    // The sum stops growing once it passes the limit, which keeps a large table from being
    // measured to its end for nothing.
    for (uint32_t i = 0; i < table->nTables && size <= kMaxTableSize; ++i) {
        SfntStatus st = SFNT_OK;
        const uint64_t n = writtenLength(&table->subtables[i], version, &st);
        if (st)
            return st;
        size += n;
    }
    if (size > kMaxTableSize)
        return SFNT_INVALID;
    // The block is rounded up to a multiple of 4 with zero bytes, but the writer's limit and the
    // reported length stay at the unrounded size.
    auto *buffer = static_cast<uint8_t *>(ttCalloc(int((size + 3) & ~uint64_t(3))));
    if (!buffer)
        return SFNT_NO_MEMORY;
    SfntWriter w = sfntWriter(buffer, size_t(size));
    sfntPutU16(&w, version);
    if (version == 1) {
        sfntPutU16(&w, table->versionLow);
        sfntPutU32(&w, table->nTables);
    } else {
        sfntPutU16(&w, uint16_t(table->nTables));
    }
    bool ok = !w.failed;
    for (uint32_t i = 0; ok && i < table->nTables; ++i) {
        SfntStatus st = SFNT_OK;
        const KernSubtable *s = &table->subtables[i];
        // The status is not looked at again: the first pass accepted this same subtable, and
        // nothing has changed it since.
        ok = writeSubtable(&w, version, s, uint32_t(writtenLength(s, version, &st)));
    }
    // Ending anywhere but at the measured size means that measuring and writing disagree, so the
    // buffer is dropped.
    if (!ok || w.pos != size) {
        std::free(buffer);
        return SFNT_INVALID;
    }
    *data = buffer;
    *length = uint32_t(size);
    return SFNT_OK;
}

void SfntFreeKern(KernTable **table)
{
    if (!table || !*table)
        return;
    // Bodies go first, then the array, then the table, because each is reached through the next.
    for (uint32_t i = 0; (*table)->subtables && i < (*table)->nTables; ++i)
        std::free((*table)->subtables[i].data);
    std::free((*table)->subtables);
    zovfree(table);
}

// Left decides and right breaks ties, so (3, 9) sorts before (4, 1); the kerning value takes no
// part.
int SfntKernPairCompare(const void *a, const void *b)
{
    const auto *x = static_cast<const KernPair *>(a), *y = static_cast<const KernPair *>(b);
    const int byLeft = compareUnsigned(x->left, y->left);
    return byLeft ? byLeft : compareUnsigned(x->right, y->right);
}

// Elements are KernSubtable records, not KernPair as the name suggests; sorting a pair array with
// this would read the wrong fields.
int SfntKernPairCompareLow(const void *a, const void *b)
{
    const auto *x = static_cast<const KernSubtable *>(a), *y = static_cast<const KernSubtable *>(b);
    const int byFlags = compareUnsigned(x->coverage & 0xFF, y->coverage & 0xFF);
    return byFlags ? byFlags : compareUnsigned(x->format, y->format);
}

int SfntKernPairCompareHigh(const void *a, const void *b)
{
    const auto *x = static_cast<const KernSubtable *>(a), *y = static_cast<const KernSubtable *>(b);
    const int byFlags = compareUnsigned(x->coverage >> 8, y->coverage >> 8);
    return byFlags ? byFlags : compareUnsigned(x->format, y->format);
}

int SfntKernSubtableCompareV0(const void *a, const void *b) { return SfntKernPairCompareLow(a, b); }

int SfntKernSubtableCompareV1(const void *a, const void *b) { return SfntKernPairCompareHigh(a, b); }

bool SfntKernSubtablesEqual(const KernSubtable *a, const KernSubtable *b, uint16_t tableVersion)
{
    if (!a || !b)
        return false;
    // The comparator already settles the flag byte and the format, so the code below can take both
    // subtables to have the same format.
    const int order = tableVersion == 1 ? SfntKernSubtableCompareV1(a, b) : SfntKernSubtableCompareV0(a, b);
    if (order || (tableVersion == 1 && a->tupleIndex != b->tupleIndex))
        return false;
    // Format 0 search words are recomputed on writing: only the pairs count.
    const bool pairsOnly = isFormat0(a);
    const uint32_t size = KernSubtableDataSize(a, tableVersion);
    if (size != KernSubtableDataSize(b, tableVersion))
        return false;
    if (size == 0)
        return true;
    if (!a->data || !b->data)
        return false;
    if (pairsOnly && std::memcmp(a->data, b->data, sizeof(uint16_t)) != 0)
        return false;
    // Skipping the 8 header bytes lets two subtables with the same pairs compare equal even if
    // their stored search words differ.
    const uint32_t from = pairsOnly ? uint32_t(sizeof(KernFormat0Header)) : 0;
    return std::memcmp(a->data + from, b->data + from, size - from) == 0;
}
