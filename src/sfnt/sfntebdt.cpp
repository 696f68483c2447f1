/*
 * Converts a bitmap location table and its bitmap data table to in-memory records and back.
 * Decoding builds one strike per size table, with its glyph entries sorted by glyph; a separate
 * linking step then points the entries into a copied data table and fills in their metrics.
 * Encoding walks each strike range by range and fills two output buffers side by side, so that the
 * offsets in the location table follow from the data written so far. The accessors expose strikes,
 * glyphs and bitmaps as nested dynamic arrays. Glyph order and the range-start flags set while
 * decoding must survive edits, because the writers rely on both.
 */
#include "sfntebdt.h"

#include "sfntcursor.h"
#include "ttoutbuffer.h"
#include "zovalloc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The last argument is the byte offset in the 12-byte record. readStrike decodes and
// putLineMetrics encodes through this one table, so a changed offset alters reading and writing
// together.
const SfntField sfntSbitLineMetricsFields[] = {
    SFNT_FIELD(SbitLineMetrics, ascender, SFNT_FIELD_S8, 0),
    SFNT_FIELD(SbitLineMetrics, descender, SFNT_FIELD_S8, 1),
    SFNT_FIELD(SbitLineMetrics, widthMax, SFNT_FIELD_U8, 2),
    SFNT_FIELD(SbitLineMetrics, caretSlopeNumerator, SFNT_FIELD_S8, 3),
    SFNT_FIELD(SbitLineMetrics, caretSlopeDenominator, SFNT_FIELD_S8, 4),
    SFNT_FIELD(SbitLineMetrics, caretOffset, SFNT_FIELD_S8, 5),
    SFNT_FIELD(SbitLineMetrics, minOriginSB, SFNT_FIELD_S8, 6),
    SFNT_FIELD(SbitLineMetrics, minAdvanceSB, SFNT_FIELD_S8, 7),
    SFNT_FIELD(SbitLineMetrics, maxBeforeBL, SFNT_FIELD_S8, 8),
    SFNT_FIELD(SbitLineMetrics, minAfterBL, SFNT_FIELD_S8, 9),
    SFNT_FIELD(SbitLineMetrics, pad1, SFNT_FIELD_S8, 10),
    SFNT_FIELD(SbitLineMetrics, pad2, SFNT_FIELD_S8, 11),
};
const int sfntSbitLineMetricsFieldCount = int(sizeof sfntSbitLineMetricsFields / sizeof sfntSbitLineMetricsFields[0]);

// Eight one-byte fields at offsets 0 to 7. readBigMetrics decodes through this table while
// writeMetrics spells out the same order by hand, so the two must change together.
const SfntField sfntBigGlyphMetricsFields[] = {
    SFNT_FIELD(BigGlyphMetrics, height, SFNT_FIELD_U8, 0),
    SFNT_FIELD(BigGlyphMetrics, width, SFNT_FIELD_U8, 1),
    SFNT_FIELD(BigGlyphMetrics, horiBearingX, SFNT_FIELD_S8, 2),
    SFNT_FIELD(BigGlyphMetrics, horiBearingY, SFNT_FIELD_S8, 3),
    SFNT_FIELD(BigGlyphMetrics, horiAdvance, SFNT_FIELD_U8, 4),
    SFNT_FIELD(BigGlyphMetrics, vertBearingX, SFNT_FIELD_S8, 5),
    SFNT_FIELD(BigGlyphMetrics, vertBearingY, SFNT_FIELD_S8, 6),
    SFNT_FIELD(BigGlyphMetrics, vertAdvance, SFNT_FIELD_U8, 7),
};
const int sfntBigGlyphMetricsFieldCount = int(sizeof sfntBigGlyphMetricsFields / sizeof sfntBigGlyphMetricsFields[0]);

namespace {

const uint32_t kEblcHeaderLength = 8;
// Four 32-bit fields, two line metrics records, two glyph numbers and four single bytes: 16 + 24 +
// 4 + 4 = 48. writeStrike must put exactly this many bytes per strike, since its offset fixups are
// placed at multiples of it.
const uint32_t kSizeTableLength = 48;
const uint32_t kLineMetricsLength = 12;
const uint32_t kBigMetricsLength = 8;
// Far beyond the glyphs of any real font's strikes, and low enough that a
// table of crafted counts cannot ask for gigabytes.
const uint32_t kMaxEntries = 1u << 21;

// ---- decoding

struct IndexHeader {
    // Inclusive glyph range from the index subtable array; visitSubtables refuses last < first, so
    // last - first cannot wrap in the readers.
    uint16_t first;
    uint16_t last;
    uint16_t indexFormat;
    uint16_t imageFormat;
    // Counted from the start of the data table, version field included; the offsets inside a
    // subtable body are added to it.
    uint32_t imageDataOffset;
};

// Counts the entries of a strike (entries null) or fills them.
struct EntrySink {
    EblcGlyphEntry *entries;
    // Entries accepted so far, and in the filling pass also the index of the next one to write.
    uint32_t count;
    uint32_t capacity; // the room left in the record, or when filling the entries counted
    // Flags for the next entry: the metrics kind of the subtable, plus EBLC_RANGE_START until its
    // first entry has been emitted.
    uint32_t flags;
    const IndexHeader *header;
};

// dataOffset is relative to the table start; entries keep it relative to the
// bytes after the data table's 4-byte version.
SfntStatus emit(EntrySink *sink, uint32_t glyph, uint64_t fileOffset, uint32_t size, const BigGlyphMetrics *metrics)
{
    // The first 4 bytes of the data table are its version, so an image cannot start there. File
    // offset 4 becomes entry offset 0, and the 64-bit type lets sums beyond 32 bits be seen and
    // refused instead of wrapping.
    if (fileOffset < 4 || fileOffset - 4 > UINT32_MAX || glyph > 0xFFFF)
        return SFNT_INVALID;
    // Checked in the counting pass too, which stops excessive counts before memory is allocated
    // for them.
    if (sink->count >= sink->capacity)
        return SFNT_INVALID;
    if (sink->entries) {
        EblcGlyphEntry &e = sink->entries[sink->count];
        e.flags = sink->flags;
        e.glyph = uint16_t(glyph);
        e.indexFormat = sink->header->indexFormat;
        e.imageFormat = sink->header->imageFormat;
        e.dataOffset = uint32_t(fileOffset - 4);
        e.dataSize = size;
        // Without shared metrics the entry gets its values later, when SfntEblcFullTableUpdateData
        // reads them from the glyph's own record.
        if (metrics)
            e.metrics = *metrics;
    }
    ++sink->count;
    // Only the first entry emitted for a subtable marks a range. With offset formats that may be a
    // later glyph than the subtable's first, because glyphs without an image are skipped.
    sink->flags &= ~EBLC_RANGE_START;
    return SFNT_OK;
}

bool readBigMetrics(SfntCursor *c, BigGlyphMetrics *m)
{
    return SfntDecodeFields(sfntBigGlyphMetricsFields, sfntBigGlyphMetricsFieldCount, c, m);
}

// Formats 1 and 3: one offset per glyph and one past the last.
SfntStatus readOffsets(SfntCursor *c, EntrySink *sink, uint32_t width)
{
    const IndexHeader &h = *sink->header;
    // Glyphs 10 to 12 need 12 - 10 + 2 = 4 offsets: three starts and the end of the last image.
    // Checking the whole array here lets the loop read without testing the cursor.
    const uint32_t n = uint32_t(h.last) - h.first + 2;
    if (!sfntFits(c, size_t(n) * width))
        return SFNT_INVALID;
    uint32_t previous = width == 4 ? sfntU32(c) : sfntU16(c);
    // A 32-bit counter, so that a range ending at glyph 65535 terminates; a 16-bit one would wrap
    // to 0.
    for (uint32_t g = h.first; g <= h.last; ++g) {
        const uint32_t next = width == 4 ? sfntU32(c) : sfntU16(c);
        // Offsets may repeat but not fall, otherwise next - previous would wrap to a huge size.
        if (next < previous)
            return SFNT_INVALID;
        // Equal offsets mean the glyph has no image and gets no entry. With offsets 0, 20, 20, 40
        // for glyphs 10 to 12, entries are made for 10 and 12, each of 20 bytes, and none for 11.
        if (next != previous)
            if (SfntStatus st = emit(sink, g, uint64_t(h.imageDataOffset) + previous, next - previous, nullptr))
                return st;
        previous = next;
    }
    return SFNT_OK;
}

SfntStatus readIndexFormat1(SfntCursor *c, EntrySink *sink)
{
    return readOffsets(c, sink, 4);
}

SfntStatus readIndexFormat3(SfntCursor *c, EntrySink *sink)
{
    return readOffsets(c, sink, 2);
}

SfntStatus readIndexFormat2(SfntCursor *c, EntrySink *sink)
{
    const IndexHeader &h = *sink->header;
    BigGlyphMetrics m{};
    const uint32_t imageSize = sfntU32(c);
    if (!readBigMetrics(c, &m))
        return SFNT_INVALID;
    // Images of equal size lie one after the other, so the position follows from the glyph's place
    // in the range. With imageDataOffset 4 and imageSize 8 the third glyph (k = 2) starts at 20,
    // which emit stores as 16. The product is made in 64 bits so that it cannot wrap.
    for (uint32_t k = 0; k <= uint32_t(h.last) - h.first; ++k)
        if (SfntStatus st = emit(sink, h.first + k, h.imageDataOffset + uint64_t(k) * imageSize, imageSize, &m))
            return st;
    return SFNT_OK;
}

SfntStatus readIndexFormat5(SfntCursor *c, EntrySink *sink)
{
    const IndexHeader &h = *sink->header;
    BigGlyphMetrics m{};
    const uint32_t imageSize = sfntU32(c);
    if (!readBigMetrics(c, &m))
        return SFNT_INVALID;
    const uint32_t numGlyphs = sfntU32(c);
    // The count comes from the file, so the glyph numbers must fit before the loop trusts it; the
    // 64-bit product keeps a huge count from passing by wrapping.
    if (!sfntFits(c, uint64_t(numGlyphs) * 2))
        return SFNT_INVALID;
    // As in format 2 the image position depends on k, the place in the glyph list, and not on the
    // glyph number, which may leave gaps.
    for (uint32_t k = 0; k < numGlyphs; ++k)
        if (SfntStatus st = emit(sink, sfntU16(c), h.imageDataOffset + uint64_t(k) * imageSize, imageSize, &m))
            return st;
    return SFNT_OK;
}

// ---- encoding

struct EblcWriter {
    // State of one encoding run. The record is needed for its linked data, against which
    // linkedData checks each entry's pointer.
    const EblcRecord *record;
    const EblcStrike *strike;
    ttOutBuffer *location;
    ttOutBuffer *data;
    // Location segment holding the current strike's array of subtable headers; subtable offsets
    // are relative to its start.
    int32_t arraySegment;
    // Next unused segment number in the location buffer. Each strike takes one for its array and
    // then one for each subtable.
    int32_t nextSegment;
};

typedef SfntStatus (*IndexBodyReader)(SfntCursor *c, EntrySink *sink);
typedef SfntStatus (*IndexBodyWriter)(EblcWriter *w, int32_t segment, EblcGlyphEntry *first, EblcGlyphEntry *end,
                                      int imageFormat);

SfntStatus tteblcWriteIndexFormat1(EblcWriter *w, int32_t segment, EblcGlyphEntry *first, EblcGlyphEntry *end,
                                   int imageFormat);
SfntStatus tteblcWriteIndexFormat2(EblcWriter *w, int32_t segment, EblcGlyphEntry *first, EblcGlyphEntry *end,
                                   int imageFormat);
SfntStatus tteblcWriteIndexFormat3(EblcWriter *w, int32_t segment, EblcGlyphEntry *first, EblcGlyphEntry *end,
                                   int imageFormat);
SfntStatus tteblcWriteIndexFormat5(EblcWriter *w, int32_t segment, EblcGlyphEntry *first, EblcGlyphEntry *end,
                                   int imageFormat);

uint32_t imageBit(int format)
{
    // Shifting a 32-bit value by 32 or more is undefined, so formats outside 0 to 31 give 0, which
    // matches no mask.
    return format >= 0 && format < 32 ? 1u << format : 0;
}

// The index formats: how each body is read, written, and which image
// formats a written subtable may hold. Composite glyphs (8, 9) go back as
// read next to the bitmap formats.
struct IndexFormat {
    uint16_t format;
    IndexBodyReader read;
    IndexBodyWriter write;
    // Bit n set means that image format n may be written, as tested with imageBit in
    // tteblcWriteRange.
    uint32_t imageFormats;
};

// Image formats that carry their metrics in each glyph record, or are composites doing so. Index
// formats 2 and 5 store shared metrics and so take image format 5, whose records have none.
const uint32_t kOffsetImages = (1u << 1) | (1u << 2) | (1u << 6) | (1u << 7) | (1u << 8) | (1u << 9);
const IndexFormat kIndexFormats[] = {
    {1, readIndexFormat1, tteblcWriteIndexFormat1, kOffsetImages},
    {2, readIndexFormat2, tteblcWriteIndexFormat2, 1u << 5},
    {3, readIndexFormat3, tteblcWriteIndexFormat3, kOffsetImages},
    {5, readIndexFormat5, tteblcWriteIndexFormat5, 1u << 5},
};

// Null has two meanings for the callers: readSubtable then shows the range without its glyphs, and
// tteblcWriteRange refuses to write it.
const IndexFormat *findIndexFormat(int format)
{
    for (const IndexFormat &f : kIndexFormats)
        if (f.format == format)
            return &f;
    return nullptr;
}

SfntStatus readSubtable(const uint8_t *bytes, uint32_t length, uint64_t offset, int8_t strikeFlags, IndexHeader *h,
                        EntrySink *sink)
{
    SfntCursor c = sfntCursor(bytes, length);
    // The 8 bytes are the subtable header. The offset is 64 bits wide because it is a sum of two
    // 32-bit values from the file.
    if (!sfntRangeFits(&c, offset, 8))
        return SFNT_INVALID;
    sfntSeek(&c, size_t(offset));
    h->indexFormat = sfntU16(&c);
    h->imageFormat = sfntU16(&c);
    h->imageDataOffset = sfntU32(&c);
    sink->header = h;
    // The metrics kind depends on the image format and, for small metrics, on the strike's
    // direction, so readStrike must have read the strike flags before this runs.
    sink->flags = uint32_t(tteblcImageMetricsKind(h->imageFormat, strikeFlags)) | EBLC_RANGE_START;
    // The cursor now stands just past the header, where the format's reader expects its body to
    // begin.
    if (const IndexFormat *f = findIndexFormat(h->indexFormat))
        return f->read(&c, sink);
    // Bodies of other formats are not read: the range shows as two empty
    // entries at its ends, without metrics.
    sink->flags &= ~EBLC_KIND_MASK;
    // Both entries have size 0, and the first one carries the range-start flag. They keep the
    // foreign index format, so a range written back under it ends in SFNT_BAD_FORMAT.
    if (SfntStatus st = emit(sink, h->first, h->imageDataOffset, 0, nullptr))
        return st;
    return emit(sink, h->last, h->imageDataOffset, 0, nullptr);
}

SfntStatus visitSubtables(const uint8_t *bytes, uint32_t length, uint32_t arrayOffset, uint32_t count,
                          int8_t strikeFlags, EntrySink *sink)
{
    SfntCursor c = sfntCursor(bytes, length);
    if (!sfntRangeFits(&c, arrayOffset, uint64_t(count) * 8))
        return SFNT_INVALID;
    sfntSeek(&c, arrayOffset);
    // One cursor walks the array of 8-byte elements while readSubtable opens its own, so reading a
    // body does not disturb the position here.
    for (uint32_t i = 0; i < count; ++i) {
        IndexHeader h{};
        h.first = sfntU16(&c);
        h.last = sfntU16(&c);
        const uint32_t additional = sfntU32(&c);
        if (c.failed || h.last < h.first)
            return SFNT_INVALID;
        // The additional offset counts from the start of this array, not from the table. Adding in
        // 64 bits keeps a large value from wrapping back into the table.
        if (SfntStatus st = readSubtable(bytes, length, uint64_t(arrayOffset) + additional, strikeFlags, &h, sink))
            return st;
    }
    return SFNT_OK;
}

SfntStatus tteblcBuildGlyphList(const uint8_t *bytes, uint32_t length, uint32_t arrayOffset, uint32_t count,
                                EblcStrike *strike, uint32_t room)
{
    // The cap holds across strikes, so that strikes sharing one large
    // subtable are refused before their entries are made.
    EntrySink sink{nullptr, 0, room, 0, nullptr};
    if (SfntStatus st = visitSubtables(bytes, length, arrayOffset, count, strike->flags, &sink))
        return st;
    // A strike without glyphs stays valid, with no array and a count of zero.
    if (sink.count == 0)
        return SFNT_OK;
    EblcGlyphEntry *entries = ttCallocArray<EblcGlyphEntry>(sink.count);
    if (!entries)
        return SFNT_NO_MEMORY;
    EntrySink fill{entries, 0, sink.count, 0, nullptr};
    if (SfntStatus st = visitSubtables(bytes, length, arrayOffset, count, strike->flags, &fill)) {
        free(entries);
        return st;
    }
    // Subtables may come in any order, while the offset writers and the first and last glyph in
    // writeStrike need ascending glyphs. Being stable, the sort keeps entries of one glyph in file
    // order, so tteblcFindGlyph returns the one read first.
    std::stable_sort(entries, entries + fill.count,
                     [](const EblcGlyphEntry &a, const EblcGlyphEntry &b) { return a.glyph < b.glyph; });
    // The strike takes ownership only once the array is complete; on the failure path above it was
    // freed here and the strike does not refer to it.
    strike->glyphs = entries;
    strike->glyphCount = fill.count;
    return SFNT_OK;
}

SfntStatus readStrike(const uint8_t *bytes, uint32_t length, uint32_t index, EblcStrike *strike, uint64_t *total)
{
    // SfntExtIntEblc has bounded the index by the table length, so the product stays inside the
    // table. Strike 2 starts at 8 + 48 * 2 = 104.
    SfntCursor c = sfntCursor(bytes, length, kEblcHeaderLength + kSizeTableLength * index);
    const uint32_t arrayOffset = sfntU32(&c);
    sfntU32(&c); // indexTablesSize: the offsets are checked one by one instead
    const uint32_t subtables = sfntU32(&c);
    strike->colorRef = sfntU32(&c);
    SfntDecodeFields(sfntSbitLineMetricsFields, sfntSbitLineMetricsFieldCount, &c, &strike->hori);
    SfntDecodeFields(sfntSbitLineMetricsFields, sfntSbitLineMetricsFieldCount, &c, &strike->vert);
    sfntU16(&c); // start and end glyph follow from the entries
    sfntU16(&c);
    strike->ppemX = sfntU8(&c);
    strike->ppemY = sfntU8(&c);
    strike->bitDepth = sfntU8(&c);
    // Needed by the glyph list built below, which uses the direction bits to tell horizontal from
    // vertical small metrics.
    strike->flags = int8_t(sfntU8(&c));
    if (c.failed)
        return SFNT_INVALID;
    // The room is what earlier strikes left of the cap: after 2000000 entries, 2097152 - 2000000 =
    // 97152 remain. The inner minimum keeps the subtraction from going below zero.
    if (SfntStatus st = tteblcBuildGlyphList(bytes, length, arrayOffset, subtables, strike,
                                             uint32_t(kMaxEntries - std::min<uint64_t>(*total, kMaxEntries))))
        return st;
    *total += strike->glyphCount;
    return *total > kMaxEntries ? SfntStatus(SFNT_INVALID) : SfntStatus(SFNT_OK);
}

// ---- member arrays

void strikeInit(void *element, int mode)
{
    // The array code calls this with other modes as well; defaults belong to new elements only.
    if (mode != DYNARRAY_INIT)
        return;
    auto *s = static_cast<EblcStrike *>(element);
    s->bitDepth = 1;
    s->flags = EBLC_STRIKE_HORIZONTAL;
    // A new strike has no ranges from a file, so it is written as a single fresh range with its
    // line metrics measured from the glyphs.
    s->state = EBLC_STATE_REBUILD;
}

} // namespace

// The three accessors form a chain: each passes the next one to dynArrayMember, so that array
// operations on strikes can reach their glyphs and those of glyphs their bitmaps. Each owner has
// one member array, hence index 0 only.
dynArray *tteblcStrikeArrayAccessor(void *record, int index, dynArray *d, int mode)
{
    auto *r = static_cast<EblcRecord *>(record);
    if (!r || index != 0)
        return nullptr;
    return dynArrayMember(&r->strikeCount, &r->strikes, d, mode, tteblcStrikeAccessor, tteblcCompareStrikeSize,
                       strikeInit);
}

dynArray *tteblcStrikeAccessor(void *strike, int index, dynArray *d, int mode)
{
    auto *s = static_cast<EblcStrike *>(strike);
    if (!s || index != 0)
        return nullptr;
    return dynArrayMember(&s->glyphCount, &s->glyphs, d, mode, tteblcGlyphBitmapAccessor, tteblcCompareGlyphIndex,
                       nullptr);
}

dynArray *tteblcGlyphBitmapAccessor(void *entry, int index, dynArray *d, int mode)
{
    auto *e = static_cast<EblcGlyphEntry *>(entry);
    if (!e || index != 0)
        return nullptr;
    // The bitmap bytes are the end of the chain: no nested accessor, no comparison and no initial
    // values. This covers memory owned by the entry, not the borrowed pointer in its data field.
    return dynArrayMember(&e->bitmapSize, &e->bitmap, d, mode, nullptr, nullptr, nullptr);
}

int tteblcCompareGlyphIndex(const void *a, const void *b)
{
    const uint16_t x = static_cast<const EblcGlyphEntry *>(a)->glyph;
    const uint16_t y = static_cast<const EblcGlyphEntry *>(b)->glyph;
    return x < y ? -1 : x > y ? 1 : 0;
}

int tteblcCompareStrikeSize(const void *a, const void *b)
{
    // Compares size in x, size in y, bit depth and flags in turn; the first difference decides,
    // and 0 means that all four agree.
    const auto *x = static_cast<const EblcStrike *>(a);
    const auto *y = static_cast<const EblcStrike *>(b);
    const int keysX[] = {x->ppemX, x->ppemY, x->bitDepth, x->flags};
    const int keysY[] = {y->ppemX, y->ppemY, y->bitDepth, y->flags};
    for (int i = 0; i < 4; ++i)
        if (keysX[i] != keysY[i])
            return keysX[i] < keysY[i] ? -1 : 1;
    return 0;
}

// ---- format rules

int tteblcMetricsType(int imageFormat)
{
    switch (imageFormat) {
    case 1:
    case 2:
    case 8:
        return 5;
    case 6:
    case 7:
    case 9:
        return 8;
    case 5:
        return 0;
    default:
        return -1;
    }
}

int tteblcMetricsKind(int metricsType, int strikeFlags)
{
    // Small metrics describe one direction only, and a strike with the vertical bit set is taken
    // as vertical even if the horizontal bit is set too. Types 0 and -1 both end as
    // EBLC_KIND_NONE, which is why writeMetrics checks the type as well.
    if (metricsType == 5)
        return (strikeFlags & EBLC_STRIKE_VERTICAL) ? EBLC_KIND_SMALL_VERT : EBLC_KIND_SMALL_HORI;
    return metricsType == 8 ? EBLC_KIND_BIG : EBLC_KIND_NONE;
}

int tteblcImageMetricsKind(int imageFormat, int strikeFlags)
{
    return tteblcMetricsKind(tteblcMetricsType(imageFormat), strikeFlags);
}

int tteblcMetricsSize(uint32_t entryFlags)
{
    // Indexed by the kind bits of the flags, so the table must follow the values of the kind
    // constants and have an element for each value the mask lets through.
    static const int sizes[] = {0, 5, 5, 8};
    return sizes[entryFlags & EBLC_KIND_MASK];
}

// Despite its name this gives the row alignment of the image in bits: 8 when each row starts on a
// new byte, 1 when rows follow without a gap, and 0 when the record is not a plain bitmap. The
// result is used as the alignment code elsewhere here.
int tteblcImageFormatMetricsSize(int imageFormat)
{
    switch (imageFormat) {
    case 1:
    case 6:
        return 8;
    case 2:
    case 5:
    case 7:
        return 1;
    default:
        return 0;
    }
}

uint32_t tteblcImageDataSize(int width, int height, int alignmentCode)
{
    if (width < 0 || height < 0)
        return 0;
    // For 5 by 3 pixels of one bit, bit alignment needs (15 + 7) / 8 = 2 bytes and byte alignment
    // 3 * 1 = 3. For deeper pixels the callers pass the width already multiplied by the depth.
    if (alignmentCode == 1)
        return (uint32_t(width) * uint32_t(height) + 7) / 8;
    return uint32_t(height) * ((uint32_t(width) + 7) / 8);
}

// ---- codec

SfntStatus SfntExtIntEblc(const uint8_t *bytes, EblcRecord **out, uint32_t length)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    SfntCursor c = sfntCursor(bytes, length);
    const uint32_t version = sfntU32(&c);
    const uint32_t numSizes = sfntU32(&c);
    // If the header was read the length is at least 8, so the subtraction cannot wrap. A table of
    // 104 bytes has room for (104 - 8) / 48 = 2 strikes, and a larger count is refused before any
    // allocation.
    if (c.failed || numSizes > (length - kEblcHeaderLength) / kSizeTableLength)
        return SFNT_INVALID;
    auto *record = static_cast<EblcRecord *>(ttCalloc(int(sizeof(EblcRecord))));
    if (!record)
        return SFNT_NO_MEMORY;
    record->version = version;
    SfntStatus st = SFNT_OK;
    if (numSizes) {
        record->strikes = ttCallocArray<EblcStrike>(numSizes);
        st = record->strikes ? SfntStatus(SFNT_OK) : SfntStatus(SFNT_NO_MEMORY);
    }
    uint64_t total = 0;
    for (uint32_t i = 0; !st && i < numSizes; ++i) {
        st = readStrike(bytes, length, i, &record->strikes[i], &total);
        // Counted as it is built, so that a failure frees what was made.
        record->strikeCount = i + 1;
    }
    if (st) {
        SfntFreeEblc(&record);
        return st;
    }
    // Orders by vertical, then horizontal size. Strikes of equal size, such as those differing in
    // bit depth, stay in file order, and tteblcFindStrike returns the first of them.
    std::stable_sort(record->strikes, record->strikes + record->strikeCount,
                     [](const EblcStrike &a, const EblcStrike &b) {
                         return a.ppemY != b.ppemY ? a.ppemY < b.ppemY : a.ppemX < b.ppemX;
                     });
    *out = record;
    return SFNT_OK;
}

// Releases the strikes through the accessor chain and then the record itself. The linked data
// table is not owned by the record and has to be freed separately.
void SfntFreeEblc(EblcRecord **record)
{
    if (!record || !*record)
        return;
    dynArray d;
    if (tteblcStrikeArrayAccessor(*record, 0, &d, DYNARRAY_READ))
        dynArrayFree(&d, DYNARRAY_WHOLE);
    zovfree(record);
}

SfntStatus SfntExtIntEbdt(const uint8_t *bytes, EbdtRecord **out, uint32_t length)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    SfntCursor c = sfntCursor(bytes, length);
    const uint32_t version = sfntU32(&c);
    // The allocator takes an int, so anything above 0x7FFFFFFF bytes is refused; the cursor test
    // first makes sure that length - 4 cannot wrap.
    if (c.failed || length - 4 > 0x7FFFFFFF)
        return SFNT_INVALID;
    auto *record = static_cast<EbdtRecord *>(ttCalloc(int(sizeof(EbdtRecord))));
    uint8_t *data = static_cast<uint8_t *>(ttCalloc(int(length - 4)));
    // Both allocations are tested together, so whichever one succeeded is freed; free accepts
    // null.
    if (!record || !data) {
        free(record);
        free(data);
        return SFNT_NO_MEMORY;
    }
    // The version is left out of the copy, so the data offsets made by emit index it directly.
    memcpy(data, bytes + 4, length - 4);
    *record = EbdtRecord{version, length - 4, length - 4, data};
    *out = record;
    return SFNT_OK;
}

void SfntFreeEbdt(EbdtRecord **record)
{
    if (!record || !*record)
        return;
    free((*record)->data);
    zovfree(record);
}

// Entries receive pointers into the data table, not copies, so that table must outlive its use
// through this record, or the record must be linked again. The result is SFNT_INVALID if an entry
// could not be linked, yet the rest are still done.
SfntStatus SfntEblcFullTableUpdateData(EblcRecord *record, const EbdtRecord *data)
{
    if (!record)
        return SFNT_INVALID;
    record->linked = data;
    // One bad entry does not keep the others from their bytes: they would
    // be written without image.
    SfntStatus status = SFNT_OK;
    for (uint32_t s = 0; s < record->strikeCount && record->strikes; ++s) {
        EblcStrike &strike = record->strikes[s];
        for (uint32_t g = 0; g < strike.glyphCount && strike.glyphs; ++g) {
            EblcGlyphEntry &e = strike.glyphs[g];
            // readOffsets makes no empty entries, so one found here was not read that way. It is
            // reported and skipped without making the whole call fail.
            if (e.dataSize == 0 && (e.indexFormat == 1 || e.indexFormat == 3)) {
                printf("**** missing glyph %d in index format %d ****\n", e.glyph, e.indexFormat);
                continue;
            }
            // The size must cover the metrics read below, p[0] to p[4] or eight bytes for big
            // ones. The offset is tested before it is subtracted from the table size, which keeps
            // the remainder from wrapping.
            if (e.dataSize < uint32_t(tteblcMetricsSize(e.flags)) || !data || !data->data
                || e.dataOffset > data->size || e.dataSize > data->size - e.dataOffset) {
                e.data = nullptr; // not left pointing into bytes linked before
                status = SFNT_INVALID;
                continue;
            }
            e.data = data->data + e.dataOffset;
            const uint8_t *p = e.data;
            BigGlyphMetrics &m = e.metrics;
            // Small metrics fill the fields of their own direction and set those of the other to
            // zero. Entries of kind none keep the shared metrics that the index subtable gave
            // them.
            switch (e.flags & EBLC_KIND_MASK) {
            case EBLC_KIND_SMALL_HORI:
                m = BigGlyphMetrics{p[0], p[1], int8_t(p[2]), int8_t(p[3]), p[4], 0, 0, 0};
                break;
            case EBLC_KIND_SMALL_VERT:
                m = BigGlyphMetrics{p[0], p[1], 0, 0, 0, int8_t(p[2]), int8_t(p[3]), p[4]};
                break;
            case EBLC_KIND_BIG: {
                SfntCursor c = sfntCursor(p, kBigMetricsLength);
                readBigMetrics(&c, &m);
                break;
            }
            default:
                break;
            }
        }
    }
    return status;
}

// ---- lookups

EblcStrike *tteblcFindStrike(EblcRecord *record, uint8_t ppemX, uint8_t ppemY)
{
    // A linear search returning the first strike with both sizes equal. The pointer leads into the
    // record's array and does not survive a resize of it.
    if (!record || !record->strikes)
        return nullptr;
    for (uint32_t i = 0; i < record->strikeCount; ++i)
        if (record->strikes[i].ppemX == ppemX && record->strikes[i].ppemY == ppemY)
            return &record->strikes[i];
    return nullptr;
}

EblcGlyphEntry *tteblcFindGlyph(EblcStrike *strike, uint16_t glyph)
{
    if (!strike || !strike->glyphs)
        return nullptr;
    for (uint32_t i = 0; i < strike->glyphCount; ++i)
        if (strike->glyphs[i].glyph == glyph)
            return &strike->glyphs[i];
    return nullptr;
}

EblcGlyphEntry *tteblcFindGlyphInStrike(EblcRecord *record, EblcStrike **strike, uint16_t glyph, uint8_t ppemX,
                                        uint8_t ppemY)
{
    EblcStrike *s = tteblcFindStrike(record, ppemX, ppemY);
    // Stored even when the glyph is missing, so a caller can tell an absent strike (null) from an
    // absent glyph.
    if (strike)
        *strike = s;
    return tteblcFindGlyph(s, glyph);
}

// Gives an entry its own cleared bitmap of one bit per pixel with byte-aligned rows, the form
// tteblcWriteGlyphData assumes for such bitmaps. A size of 10 by 3 takes 3 * 2 = 6 bytes.
SfntStatus ttBitmapAlloc(EblcGlyphEntry *entry, int width, int height)
{
    if (!entry)
        return DYNARRAY_NO_DATA;
    // Height and width are stored in one byte each, so larger values could not be kept in the
    // metrics.
    if (width < 0 || width > 255 || height < 0 || height > 255)
        return DYNARRAY_EMPTY;
    const uint32_t n = tteblcImageDataSize(width, height, 8);
    // Done before anything else is changed, so a failed resize returns with the old data pointer
    // and metrics in place.
    if (SfntStatus st = dynArrayMemberResize(entry, 0, tteblcGlyphBitmapAccessor, n))
        return st;
    if (entry->bitmap && n)
        memset(entry->bitmap, 0, n);
    // The writer prefers linked data to the bitmap, so the old pointer has to go or the former
    // image would be written. Bearings and advances start at zero for the caller to set.
    entry->data = nullptr;
    entry->metrics = BigGlyphMetrics{uint8_t(height), uint8_t(width), 0, 0, 0, 0, 0, 0};
    return SFNT_OK;
}

// ---- ranges

SfntStatus tteblcdtGlyphRangeLoop(EblcStrike *strike, void *context, EblcRangeCallback callback)
{
    if (!strike || !callback)
        return SFNT_INVALID;
    if (!strike->glyphs || strike->glyphCount == 0)
        return SFNT_OK;
    EblcGlyphEntry *entries = strike->glyphs;
    const uint32_t n = strike->glyphCount;
    // A rebuilt strike forgets the ranges it was read with and becomes one range of index format 1
    // and image format 7: 32-bit offsets, which allow gaps between glyphs, and big metrics with
    // bit-aligned rows.
    if (strike->state & EBLC_STATE_REBUILD) {
        printf("tteblcdtGlyphRangeLoop() : new range for ppemX=%d, ppemY=%d\n", strike->ppemX, strike->ppemY);
        printf("iBegin = %d, iEnd = %d, indexFormat = %d, imageFormat = %d\n", 0, int(n), 1, 7);
        return callback(context, entries, entries + n, 1, 7);
    }
    uint32_t begin = 0;
    while (begin < n) {
        // The entry at begin opens a range whether or not it is flagged, so the loop always
        // advances. With flags on entries 0 and 3 of five, the callback gets [0, 3) and [3, 5).
        uint32_t end = begin + 1;
        while (end < n && !(entries[end].flags & EBLC_RANGE_START))
            ++end;
        const int indexFormat = entries[begin].indexFormat;
        const int imageFormat = entries[begin].imageFormat;
        printf("tteblcdtGlyphRangeLoop() : original range for ppemX=%d, ppemY=%d\n", strike->ppemX, strike->ppemY);
        printf("iBegin = %d, iEnd = %d, indexFormat = %d, imageFormat = %d\n", int(begin), int(end), indexFormat,
               imageFormat);
        // The first failure ends the walk, with earlier ranges already handed out.
        if (SfntStatus st = callback(context, entries + begin, entries + end, indexFormat, imageFormat))
            return st;
        begin = end;
    }
    return SFNT_OK;
}

// ---- line metrics

namespace {

// Each minimum starts at the top and each maximum at the bottom of its value range, so the first
// glyph measured replaces them. They must not be stored when there are no glyphs.
struct LineExtremes {
    int widthMax = 0;
    int minOriginSB = 127;
    int minAdvanceSB = 127;
    int maxBeforeBL = -128;
    int minAfterBL = 127;
};

void clearMeasured(SbitLineMetrics *m)
{
    m->widthMax = 0;
    m->minOriginSB = 0;
    m->minAdvanceSB = 0;
    m->maxBeforeBL = 0;
    m->minAfterBL = 0;
}

// The line metrics format counts the descender downwards from the baseline:
// a font's descent is a negative number.
void defaultLineMetrics(SbitLineMetrics *m, uint8_t ppem)
{
    // Values are replaced only while descender equals -ascender, which includes the 0 and 0 of an
    // unset record; other values are kept. A ppem of 12 gives 2 * 12 / 3 = 8 and 8 - 12 = -4.
    if (m->descender != -m->ascender)
        return;
    m->ascender = int8_t(2 * ppem / 3);
    m->descender = int8_t(m->ascender - ppem);
}

void measure(LineExtremes *x, int width, int originSB, int advanceSB, int beforeBL, int afterBL)
{
    x->widthMax = std::max(x->widthMax, width);
    x->minOriginSB = std::min(x->minOriginSB, originSB);
    x->minAdvanceSB = std::min(x->minAdvanceSB, advanceSB);
    x->maxBeforeBL = std::max(x->maxBeforeBL, beforeBL);
    x->minAfterBL = std::min(x->minAfterBL, afterBL);
}

void storeExtremes(SbitLineMetrics *m, const LineExtremes &x)
{
    // The casts lose nothing: widths come from a byte field, and the other values and their
    // starting points lie between -128 and 127.
    m->widthMax = uint8_t(x.widthMax);
    m->minOriginSB = int8_t(x.minOriginSB);
    m->minAdvanceSB = int8_t(x.minAdvanceSB);
    m->maxBeforeBL = int8_t(x.maxBeforeBL);
    m->minAfterBL = int8_t(x.minAfterBL);
}

} // namespace

void tteblcUpdateLineMetrics(EblcStrike *strike)
{
    if (!strike)
        return;
    if (strike->flags & EBLC_STRIKE_HORIZONTAL)
        defaultLineMetrics(&strike->hori, strike->ppemX);
    if (strike->flags & EBLC_STRIKE_VERTICAL)
        defaultLineMetrics(&strike->vert, strike->ppemY);
    // Both directions are cleared, so one that the strike does not have, or a strike without
    // glyphs, ends with zeros instead of old measurements.
    clearMeasured(&strike->hori);
    clearMeasured(&strike->vert);
    if (!strike->glyphs || strike->glyphCount == 0)
        return;
    LineExtremes hori, vert;
    for (uint32_t i = 0; i < strike->glyphCount; ++i) {
        const BigGlyphMetrics &m = strike->glyphs[i].metrics;
        // The space after the image is the advance less width and left bearing: 8 - 5 - 1 = 2. The
        // lower edge is the top bearing less the height: 7 - 9 = -2. The casts bring the results
        // into the range of the signed byte fields.
        measure(&hori, m.width, m.horiBearingX, int8_t(m.horiAdvance - m.width - m.horiBearingX), m.horiBearingY,
                int8_t(m.horiBearingY - m.height));
        measure(&vert, m.width, m.vertBearingY, int8_t(m.vertAdvance - m.height - m.vertBearingY), m.vertBearingX,
                int8_t(m.vertBearingX - m.width));
    }
    if (strike->flags & EBLC_STRIKE_HORIZONTAL)
        storeExtremes(&strike->hori, hori);
    if (strike->flags & EBLC_STRIKE_VERTICAL)
        storeExtremes(&strike->vert, vert);
}

// ---- writing

namespace {

// Bits of one pixel of the strike; a depth of 0 is taken as one bit.
int strikeDepth(const EblcStrike *strike)
{
    return std::max(1, int(strike->bitDepth));
}

// Bit-aligned rows follow each other; byte-aligned rows start on a byte.
uint32_t bitIndex(int code, int rowBits, int x, int y)
{
    // For rows of 10 bits, pixel bit 3 of row 2 is bit 2 * 10 + 3 = 23 when bit-aligned and 2 * 2
    // * 8 + 3 = 35 when byte-aligned.
    return code == 1 ? uint32_t(y) * rowBits + x : uint32_t(y) * ((rowBits + 7) / 8) * 8 + x;
}

// Pixels of fromDepth bits (toDepth or 1) into pixels of toDepth bits: a
// one-bit pixel, as in an edited bitmap, sets every bit of a deeper one.
void tteblcConvertBits(const uint8_t *from, int fromCode, int fromDepth, uint8_t *to, int toCode, int toDepth,
                       int width, int height)
{
    // Bits are only ever set in the target, so the caller must clear it first. Bit 0 is the
    // highest bit of a byte on both sides.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int b = 0; b < toDepth; ++b) {
                // At equal depth each bit is copied; otherwise the single source bit is read for
                // every target bit. Going from 1 to 4 bits, a set pixel at x = 2 sets bits 8 to 11
                // of its row.
                const int bit = fromDepth == toDepth ? b : 0;
                const uint32_t i = bitIndex(fromCode, width * fromDepth, x * fromDepth + bit, y);
                if (from[i / 8] & (0x80 >> (i % 8))) {
                    const uint32_t o = bitIndex(toCode, width * toDepth, x * toDepth + b, y);
                    to[o / 8] |= uint8_t(0x80 >> (o % 8));
                }
            }
}

// The entry's glyph record when it is linked to the bytes the record was
// linked against; an entry copied from another font's tables is not.
const uint8_t *linkedData(const EblcRecord *record, const EblcGlyphEntry *e)
{
    const EbdtRecord *d = record->linked;
    if (!e->data || !d || !d->data)
        return nullptr;
    // The pointers may belong to different allocations, where comparing them directly has no
    // defined order, so the test uses integers.
    const uintptr_t base = uintptr_t(d->data);
    const uintptr_t at = uintptr_t(e->data);
    // Checks the start, then the offset, then the size against what remains, so no subtraction
    // wraps. The last condition lets the caller subtract the metrics length from dataSize.
    if (at < base || at - base > d->size || e->dataSize > d->size - (at - base)
        || e->dataSize < uint32_t(tteblcMetricsSize(e->flags)))
        return nullptr;
    return e->data;
}

SfntStatus writeMetrics(ttOutBuffer *b, int32_t segment, const BigGlyphMetrics &m, int type, int kind)
{
    // The first five bytes of the big record are exactly the small horizontal one, so a prefix of
    // this array serves for both; the vertical one needs its own selection of fields.
    const uint8_t big[8] = {m.height, m.width, uint8_t(m.horiBearingX), uint8_t(m.horiBearingY), m.horiAdvance,
                            uint8_t(m.vertBearingX), uint8_t(m.vertBearingY), m.vertAdvance};
    const uint8_t smallVert[5] = {m.height, m.width, uint8_t(m.vertBearingX), uint8_t(m.vertBearingY),
                                  m.vertAdvance};
    if (type == 5 && kind == EBLC_KIND_SMALL_HORI)
        ttOutBufferPutBytes(b, segment, big, 5);
    else if (type == 5 && kind == EBLC_KIND_SMALL_VERT)
        ttOutBufferPutBytes(b, segment, smallVert, 5);
    else if (type == 8 && kind == EBLC_KIND_BIG)
        ttOutBufferPutBytes(b, segment, big, 8);
    else if (!(type == 0 && kind == EBLC_KIND_NONE))
        return SFNT_INVALID;
    // Reached for each valid pair of type and kind, including type 0, which writes nothing. An
    // unknown image format has type -1 and was refused above.
    return SFNT_OK;
}

// Writes one glyph record to the data buffer: metrics from the entry, then the image from linked
// data or the entry's bitmap, repacked when alignment or depth differ. The metrics always come
// from the entry, so edits to them take effect even when the image is still the linked one.
SfntStatus tteblcWriteGlyphData(EblcWriter *w, const EblcGlyphEntry *e, int imageFormat)
{
    const int type = tteblcMetricsType(imageFormat);
    const int kind = tteblcImageMetricsKind(imageFormat, w->strike->flags);
    if (SfntStatus st = writeMetrics(w->data, 1, e->metrics, type, kind))
        return st;
    const uint8_t *source = linkedData(w->record, e);
    uint32_t available = 0;
    int sourceCode = 8;
    const int depth = strikeDepth(w->strike);
    int sourceDepth = 1;
    if (source) {
        const uint32_t stored = uint32_t(tteblcMetricsSize(e->flags));
        // Steps over the metrics stored in the old record, since new ones have just been written
        // and may have another length.
        source += stored;
        available = e->dataSize - stored;
        sourceCode = tteblcImageFormatMetricsSize(e->imageFormat);
        // Linked images have the strike's depth, while an entry's own bitmap has one bit per pixel
        // and rows aligned to 8.
        sourceDepth = depth;
    } else if (e->bitmap) {
        source = e->bitmap;
        available = e->bitmapSize;
    } else {
        // No image at hand is not an error: the record then consists of its metrics alone.
        return SFNT_OK;
    }
    const int targetCode = tteblcImageFormatMetricsSize(imageFormat);
    if (targetCode == 0 || sourceCode == 0) {
        // Composite records are not bitmaps to repack: they go back as read.
        if (targetCode != sourceCode || e->imageFormat != imageFormat || !e->data)
            return SFNT_BAD_FORMAT;
        ttOutBufferPutBytes(w->data, 1, source, available);
        return SFNT_OK;
    }
    const int width = e->metrics.width;
    const int height = e->metrics.height;
    // Makes sure the source really holds every row that the metrics claim, as the size may come
    // from the file or have been edited since.
    if (available < tteblcImageDataSize(width * sourceDepth, height, sourceCode))
        return SFNT_INVALID;
    const uint32_t n = tteblcImageDataSize(width * depth, height, targetCode);
    // Nothing to convert. Copying n bytes instead of all that is available drops anything stored
    // after the image.
    if (sourceCode == targetCode && sourceDepth == depth) {
        ttOutBufferPutBytes(w->data, 1, source, n);
        return SFNT_OK;
    }
    // Going from image format 6 to 7, a one-bit image of 10 by 3 shrinks from 6 to 4 bytes. The
    // space is cleared because tteblcConvertBits only sets bits; a failed reservation shows up in
    // the status returned below.
    if (uint8_t *to = ttOutBufferReserve(w->data, 1, n)) {
        memset(to, 0, n);
        tteblcConvertBits(source, sourceCode, sourceDepth, to, targetCode, depth, width, height);
        ttOutBufferCommit(w->data, 1, n);
    }
    return ttOutBufferStatus(w->data);
}

SfntStatus writeOffsets(EblcWriter *w, int32_t segment, EblcGlyphEntry *first, EblcGlyphEntry *end,
                        int imageFormat, bool wide)
{
    // The same position tteblcWriteRange has just stored as the image data offset, so the offsets
    // written here start from zero.
    const uint32_t start = ttOutBufferSize(w->data);
    uint32_t offset = 0;
    uint32_t next = first->glyph;
    for (EblcGlyphEntry *e = first; e != end; ++e) {
        // next is one past the previous glyph, so this refuses duplicates as well as descending
        // entries; neither can be expressed by one offset per glyph.
        if (e->glyph < next)
            return SFNT_INVALID;
        // Also fills gaps. For glyphs 10 and 12 with records of 20 bytes it puts 0 for 10, then 20
        // for both 11 and 12, and the closing offset is 40. The equal pair tells readOffsets that
        // 11 has no image.
        for (uint32_t g = next; g <= e->glyph; ++g)
            wide ? ttOutBufferPutULong(w->location, segment, offset)
                 : ttOutBufferPutUShort(w->location, segment, uint16_t(offset));
        if (SfntStatus st = tteblcWriteGlyphData(w, e, imageFormat))
            return st;
        offset = ttOutBufferSize(w->data) - start;
        next = uint32_t(e->glyph) + 1;
        // Tested after each glyph, before the offset is cut to 16 bits. A caller getting
        // SFNT_OFFSET_OVERFLOW has a range too large for index format 3.
        if (!wide && offset > 0xFFFF)
            return SFNT_OFFSET_OVERFLOW;
    }
    // The closing offset gives the last glyph its end, making last - first + 2 offsets in all.
    wide ? ttOutBufferPutULong(w->location, segment, offset)
         : ttOutBufferPutUShort(w->location, segment, uint16_t(offset));
    return SFNT_OK;
}

SfntStatus tteblcWriteIndexFormat1(EblcWriter *w, int32_t segment, EblcGlyphEntry *first, EblcGlyphEntry *end,
                                   int imageFormat)
{
    return writeOffsets(w, segment, first, end, imageFormat, true);
}

SfntStatus tteblcWriteIndexFormat3(EblcWriter *w, int32_t segment, EblcGlyphEntry *first, EblcGlyphEntry *end,
                                   int imageFormat)
{
    return writeOffsets(w, segment, first, end, imageFormat, false);
}

// Formats 2 and 5: one size and one set of metrics for all glyphs.
SfntStatus writeSharedMetrics(EblcWriter *w, int32_t segment, EblcGlyphEntry *first, EblcGlyphEntry *end,
                              bool consecutive)
{
    for (EblcGlyphEntry *e = first + 1; e < end; ++e) {
        // Format 2 stores no glyph numbers, so the entries must follow each other without gaps;
        // format 5 lists them and only needs ascending order without duplicates.
        const bool ordered = consecutive ? e->glyph == uint32_t(first->glyph) + uint32_t(e - first)
                                         : e->glyph > (e - 1)->glyph;
        if (!ordered || memcmp(&e->metrics, &first->metrics, sizeof(BigGlyphMetrics)) != 0)
            return SFNT_INVALID;
    }
    // The images use image format 5, the only one allowed with these index formats, and are
    // bit-aligned: width 10 at depth 2 and height 3 make 60 bits, so 8 bytes.
    const int rowBits = first->metrics.width * strikeDepth(w->strike);
    ttOutBufferPutULong(w->location, segment, tteblcImageDataSize(rowBits, first->metrics.height, 1));
    return writeMetrics(w->location, segment, first->metrics, 8, EBLC_KIND_BIG);
}

SfntStatus writeRecords(EblcWriter *w, EblcGlyphEntry *first, EblcGlyphEntry *end, int imageFormat)
{
    for (EblcGlyphEntry *e = first; e != end; ++e)
        if (SfntStatus st = tteblcWriteGlyphData(w, e, imageFormat))
            return st;
    return SFNT_OK;
}

SfntStatus tteblcWriteIndexFormat2(EblcWriter *w, int32_t segment, EblcGlyphEntry *first, EblcGlyphEntry *end,
                                   int imageFormat)
{
    if (SfntStatus st = writeSharedMetrics(w, segment, first, end, true))
        return st;
    return writeRecords(w, first, end, imageFormat);
}

SfntStatus tteblcWriteIndexFormat5(EblcWriter *w, int32_t segment, EblcGlyphEntry *first, EblcGlyphEntry *end,
                                   int imageFormat)
{
    if (SfntStatus st = writeSharedMetrics(w, segment, first, end, false))
        return st;
    // Count and glyph numbers follow the shared metrics, in the order readIndexFormat5 takes them.
    // The records are then written in the same order, because an image is found by its place in
    // the list.
    ttOutBufferPutULong(w->location, segment, uint32_t(end - first));
    for (EblcGlyphEntry *e = first; e != end; ++e)
        ttOutBufferPutUShort(w->location, segment, e->glyph);
    return writeRecords(w, first, end, imageFormat);
}

SfntStatus tteblcWriteRange(void *context, EblcGlyphEntry *first, EblcGlyphEntry *end, int indexFormat,
                            int imageFormat)
{
    auto *w = static_cast<EblcWriter *>(context);
    const IndexFormat *f = findIndexFormat(indexFormat);
    // Refused before anything is written or a segment number is taken.
    if (!f || !(f->imageFormats & imageBit(imageFormat)))
        return SFNT_BAD_FORMAT;
    // Remembers where this array element begins. Its offset field, 4 bytes further on after the
    // two glyph numbers, is left 0 until the fixup below supplies the subtable's position.
    const uint32_t placeholder = ttOutBufferSegmentLength(w->location, w->arraySegment);
    ttOutBufferPutUShort(w->location, w->arraySegment, first->glyph);
    ttOutBufferPutUShort(w->location, w->arraySegment, (end - 1)->glyph);
    ttOutBufferPutULong(w->location, w->arraySegment, 0);
    const int32_t segment = w->nextSegment++;
    ttOutBufferPutUShort(w->location, segment, uint16_t(indexFormat));
    ttOutBufferPutUShort(w->location, segment, uint16_t(imageFormat));
    // Must be taken before the format writer runs, since it marks where the first image of this
    // range will go.
    ttOutBufferPutULong(w->location, segment, ttOutBufferSize(w->data));
    if (SfntStatus st = f->write(w, segment, first, end, imageFormat))
        return st;
    // The offset is measured from the start of the strike's array, matching the sum made in
    // visitSubtables.
    ttOutBufferAddFixup(w->location, w->arraySegment, segment, w->arraySegment, placeholder + 4, TT_FIXUP_32);
    return ttOutBufferStatus(w->location);
}

void putLineMetrics(ttOutBuffer *L, const SbitLineMetrics &m)
{
    uint8_t bytes[kLineMetricsLength] = {};
    SfntWriter out = sfntWriter(bytes, sizeof bytes);
    SfntEncodeFields(sfntSbitLineMetricsFields, sfntSbitLineMetricsFieldCount, &m, &out);
    ttOutBufferPutBytes(L, 1, bytes, sizeof bytes);
}

SfntStatus writeStrike(EblcWriter *w, EblcStrike *strike, uint32_t index)
{
    // Only rebuilt strikes have their line metrics measured again; others go back with the values
    // they hold. This changes the caller's record.
    if (strike->state & EBLC_STATE_REBUILD)
        tteblcUpdateLineMetrics(strike);
    w->strike = strike;
    // Reserves the array's segment ahead of those of the subtables, so in segment order the array
    // comes first.
    const int32_t arraySegment = w->nextSegment;
    w->arraySegment = arraySegment;
    w->nextSegment = arraySegment + 1;
    if (SfntStatus st = tteblcdtGlyphRangeLoop(strike, w, tteblcWriteRange))
        return st;
    uint32_t tablesSize = 0;
    uint32_t subtables = 0;
    if (w->nextSegment > arraySegment + 1) {
        // Registered before this strike's size table is put, at the place where its first field is
        // about to land. This holds because each earlier strike added exactly 48 bytes to segment
        // 1.
        ttOutBufferAddFixup(w->location, 1, arraySegment, 0, kSizeTableLength * index, TT_FIXUP_32);
        // The stored size covers the array and its subtables. With the array in segment 2 and
        // nextSegment at 5, segments 2 to 4 are added up and the subtable count is 5 - 2 - 1 = 2.
        for (int32_t s = arraySegment; s < w->nextSegment; ++s)
            tablesSize += ttOutBufferSegmentLength(w->location, s);
        subtables = uint32_t(w->nextSegment - arraySegment - 1);
    } else {
        // No range was written, so the reserved number goes to the next strike and the array
        // offset stays 0.
        w->nextSegment = arraySegment;
    }
    const bool any = strike->glyphs && strike->glyphCount;
    ttOutBufferPutULong(w->location, 1, 0);
    ttOutBufferPutULong(w->location, 1, tablesSize);
    ttOutBufferPutULong(w->location, 1, subtables);
    ttOutBufferPutULong(w->location, 1, strike->colorRef);
    putLineMetrics(w->location, strike->hori);
    putLineMetrics(w->location, strike->vert);
    // Entries are sorted by glyph, so the first and last give the strike's glyph range; an empty
    // strike gets 0 for both.
    ttOutBufferPutUShort(w->location, 1, any ? strike->glyphs[0].glyph : 0);
    ttOutBufferPutUShort(w->location, 1, any ? strike->glyphs[strike->glyphCount - 1].glyph : 0);
    const uint8_t tail[4] = {strike->ppemX, strike->ppemY, strike->bitDepth, uint8_t(strike->flags)};
    ttOutBufferPutBytes(w->location, 1, tail, sizeof tail);
    return ttOutBufferStatus(w->location);
}

} // namespace

SfntStatus SfntIntExtEblc(EblcRecord *record, uint32_t dataVersion, uint8_t **locationData,
                          uint32_t *locationLength, uint8_t **dataData, uint32_t *dataLength)
{
    if (!record || !ttClearOutput(locationData, locationLength) || !ttClearOutput(dataData, dataLength))
        return SFNT_INVALID;
    if (record->strikeCount && !record->strikes)
        return SFNT_INVALID;
    ttOutBuffer *L = ttOutBufferNew();
    ttOutBuffer *D = ttOutBufferNew();
    SfntStatus st = L && D ? SfntStatus(SFNT_OK) : SfntStatus(SFNT_NO_MEMORY);
    if (!st) {
        ttOutBufferPutULong(L, 0, record->version);
        ttOutBufferPutULong(L, 0, record->strikeCount);
        ttOutBufferPutULong(D, 0, dataVersion);
        // Segment 1 holds the size tables; every strike's array and
        // subtables follow it.
        ttOutBufferCommit(L, 1, 0);
        ttOutBufferCommit(D, 1, 0);
        // Segments 0 and 1 of the location buffer are the header and the size tables, so the first
        // strike starts at 2.
        EblcWriter w{record, nullptr, L, D, 0, 2};
        for (uint32_t i = 0; !st && i < record->strikeCount; ++i)
            st = writeStrike(&w, &record->strikes[i], i);
    }
    // Both buffers must finish before either is taken, so a failure in one does not hand the
    // caller a location table without its data.
    if (!st)
        st = ttOutBufferFinish(L);
    if (!st)
        st = ttOutBufferFinish(D);
    if (!st) {
        ttOutBufferTake(L, -1, locationData, locationLength);
        ttOutBufferTake(D, -1, dataData, dataLength);
    }
    ttOutBufferDelete(&L);
    ttOutBufferDelete(&D);
    return st;
}
