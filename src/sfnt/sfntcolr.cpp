/*
 * Decodes and encodes the COLR and CPAL tables of colour fonts. Decoding has two stages: a flat
 * record mirrors the arrays of the file, then a nested record is built from it in which each base
 * glyph owns its layers and each palette its colours. Nesting undoes the sharing of runs, so
 * totals are held to 65535, the reach of the 16-bit counts that encoding writes. Member arrays are
 * resized and freed through accessors that lend them to a dynArray and store the result back. The
 * encoders check counts and pointers first, then fill segments of an output buffer joined by
 * fixups.
 */
#include "sfntcolr.h"

#include "sfntcursor.h"
#include "ttoutbuffer.h"
#include "zovalloc.h"

#include <cstring>
#include <span>

namespace {

const uint32_t kCpalHeaderLength = 12;
const uint32_t kCpalV1Length = 12; // the three offsets after the indices
const uint32_t kMax16 = 0xFFFF;

// Only running out of memory keeps its identity; every other dynArray failure is reported as
// SFNT_INVALID.
SfntStatus statusOf(SfntStatus dynStatus)
{
    if (dynStatus == DYNARRAY_OK)
        return SFNT_OK;
    return dynStatus == DYNARRAY_NO_MEMORY ? SfntStatus(SFNT_NO_MEMORY) : SfntStatus(SFNT_INVALID);
}

// The protocol of every member accessor: before a load the pointers are not
// the member's to follow.
template <class T>
dynArray *accessMember(ColorArray<T> *member, dynArray *d, int mode, DynArrayAccessor child = nullptr,
                       DynArrayCompare compare = nullptr, DynArrayElementHook hook = nullptr)
{
    if (!member || !d)
        return nullptr;
    // Writing stores the array back after a change. Count and pointer go together, because a
    // resize may have moved the data.
    if (mode & DYNARRAY_WRITE) {
        member->count = d->count;
        member->items = static_cast<T *>(d->data);
        return d;
    }
    // For a load the member counts as empty with null items, whatever its bytes hold, so no stale
    // pointer is followed.
    const bool load = mode == DYNARRAY_READ_FOR_LOAD;
    return dynArrayInit(load ? 0 : member->count, load ? nullptr : member->items, sizeof(T), child, compare, hook,
                        d);
}

// The accessor must reach the member itself at index 0, as plainAccess and the array accessors
// below do.
template <class T> SfntStatus resizeMember(ColorArray<T> *member, DynArrayAccessor accessor, uint32_t n)
{
    return statusOf(dynArrayMemberResize(member, 0, accessor, n));
}

// For elements that own no arrays and need no order or start value; the owner is the ColorArray
// itself.
template <class T> dynArray *plainAccess(void *owner, int index, dynArray *d, int mode)
{
    return index == 0 ? accessMember(static_cast<ColorArray<T> *>(owner), d, mode) : nullptr;
}

// Here the owner is one base glyph. As the child accessor of the base glyph array it lets dynArray
// reach the layers of each element.
dynArray *baseGlyphChildAccess(void *owner, int index, dynArray *d, int mode)
{
    if (!owner || index != 0)
        return nullptr;
    return ColrLayerArrayAccess(&static_cast<ColrBaseGlyph *>(owner)->layers, 0, d, mode);
}

// Gives a new palette the label it keeps when the decoded table has no label array.
void cpalPaletteInit(void *element, int mode)
{
    if (mode == DYNARRAY_INIT)
        static_cast<CpalPalette *>(element)->label = kCpalNoLabel;
}

// Lists the arrays that a ColrTable owns. A further owned array needs an index here, or freeRecord
// would not reach it; laterOffsets lies inside the record and needs none.
dynArray *colrTableAccess(void *owner, int index, dynArray *d, int mode)
{
    auto *t = static_cast<ColrTable *>(owner);
    if (!t)
        return nullptr;
    if (index == 0)
        return ColrBaseGlyphArrayAccess(&t->baseGlyphs, 0, d, mode);
    if (index == 1)
        return accessMember(&t->laterData, d, mode);
    return nullptr;
}

dynArray *colrFlatAccess(void *owner, int index, dynArray *d, int mode)
{
    auto *t = static_cast<ColrFlatTable *>(owner);
    if (!t)
        return nullptr;
    switch (index) {
    case 0:
        return accessMember(&t->baseGlyphRecords, d, mode);
    case 1:
        return accessMember(&t->layerRecords, d, mode);
    case 2:
        return accessMember(&t->laterData, d, mode);
    default:
        return nullptr;
    }
}

dynArray *cpalTableAccess(void *owner, int index, dynArray *d, int mode)
{
    auto *t = static_cast<CpalTable *>(owner);
    if (!t)
        return nullptr;
    if (index == 0)
        return CpalPaletteArrayAccess(&t->palettes, 0, d, mode);
    if (index == 1)
        return accessMember(&t->paletteEntryLabels, d, mode);
    return nullptr;
}

// The index numbers matter beyond freeing: SfntExtIntCpalFlat resizes the colour records by asking
// for index 1.
dynArray *cpalFlatAccess(void *owner, int index, dynArray *d, int mode)
{
    auto *t = static_cast<CpalFlatTable *>(owner);
    if (!t)
        return nullptr;
    switch (index) {
    case 0:
        return accessMember(&t->colorRecordIndices, d, mode);
    case 1:
        return accessMember(&t->colorRecords, d, mode, nullptr, nullptr, CpalColorInit);
    case 2:
        return accessMember(&t->paletteTypes, d, mode);
    case 3:
        return accessMember(&t->paletteLabels, d, mode);
    case 4:
        return accessMember(&t->paletteEntryLabels, d, mode);
    default:
        return nullptr;
    }
}

// A record goes as a one-element array whose accessor reaches its arrays.
template <class T> void freeRecord(T **record, DynArrayAccessor accessor)
{
    if (!record || !*record)
        return;
    dynArray d;
    dynArrayInit(1, *record, sizeof(T), accessor, nullptr, nullptr, &d);
    // DYNARRAY_WHOLE releases the record along with the arrays the accessor reaches, so the
    // pointer is cleared next.
    dynArrayFree(&d, DYNARRAY_WHOLE);
    *record = nullptr;
}

// The memory is zeroed, so all counts are 0 and all pointers null; a record can therefore be freed
// at any stage of decoding.
template <class T> T *newRecord()
{
    return static_cast<T *>(ttCalloc(int(sizeof(T))));
}

// The decoders' last step: the record to the caller, or freed.
template <class T> SfntStatus handOver(SfntStatus st, T *record, T **out, void (*release)(T **))
{
    if (st) {
        // This clears only the local pointer. The caller's *out is already null, as the decoders
        // set it at their start.
        release(&record);
        return st;
    }
    *out = record;
    return SFNT_OK;
}

// Reads count 16-bit values at offset into a member; the range is checked.
SfntStatus readU16s(const uint8_t *bytes, uint32_t length, uint32_t offset, uint32_t count,
                    ColorArray<uint16_t> *member)
{
    SfntCursor c = sfntCursor(bytes, length, 0);
    // Tested before the resize, so a count that the table cannot hold allocates nothing.
    if (!sfntRangeFits(&c, offset, uint64_t(count) * 2))
        return SFNT_INVALID;
    if (SfntStatus st = resizeMember(member, plainAccess<uint16_t>, count))
        return st;
    sfntSeek(&c, offset);
    for (uint32_t i = 0; i < count; ++i)
        member->items[i] = sfntU16(&c);
    return c.failed ? SfntStatus(SFNT_INVALID) : SfntStatus(SFNT_OK);
}

// Keeps the version 1 part as one unparsed block, from the lowest nonzero offset to the end of the
// table. With offsets 60, 200 and 120 in a table of 300 bytes, laterStart is 60 and 240 bytes are
// copied.
SfntStatus readColrLater(const uint8_t *bytes, uint32_t length, ColrFlatTable *t)
{
    SfntCursor c = sfntCursor(bytes, length, COLR_HEADER_LENGTH);
    if (length < uint32_t(COLR_V1_HEADER_LENGTH))
        return SFNT_INVALID;
    uint32_t start = length;
    for (uint32_t &offset : t->laterOffsets) {
        offset = sfntU32(&c);
        // Zero means that the part is absent. Any other offset must lie behind the header and
        // inside the table, which also keeps length - start above zero for the copy.
        if (offset && (offset < uint32_t(COLR_V1_HEADER_LENGTH) || offset >= length))
            return SFNT_INVALID;
        if (offset && offset < start)
            start = offset;
    }
    // No offset was set: laterStart stays 0 and laterData empty.
    if (start == length)
        return SFNT_OK;
    t->laterStart = start;
    if (SfntStatus st = resizeMember(&t->laterData, plainAccess<uint8_t>, length - start))
        return st;
    memcpy(t->laterData.items, bytes + start, length - start);
    return SFNT_OK;
}

// Reads the three offsets behind the palette indices and the arrays they point to. The caller has
// checked that the offsets themselves fit; each array is checked here or in readU16s.
SfntStatus readCpalLater(const uint8_t *bytes, uint32_t length, uint32_t numPalettes, CpalFlatTable *t)
{
    SfntCursor c = sfntCursor(bytes, length, kCpalHeaderLength + 2 * numPalettes);
    const uint32_t typesOffset = sfntU32(&c);
    const uint32_t labelsOffset = sfntU32(&c);
    const uint32_t entryLabelsOffset = sfntU32(&c);
    if (c.failed)
        return SFNT_INVALID;
    // The flags are kept apart from the array counts, because a table without palettes may carry
    // an offset whose array is empty.
    t->hasPaletteTypes = typesOffset != 0;
    t->hasPaletteLabels = labelsOffset != 0;
    t->hasPaletteEntryLabels = entryLabelsOffset != 0;
    if (t->hasPaletteTypes) {
        if (!sfntRangeFits(&c, typesOffset, uint64_t(numPalettes) * 4))
            return SFNT_INVALID;
        if (SfntStatus st = resizeMember(&t->paletteTypes, plainAccess<uint32_t>, numPalettes))
            return st;
        sfntSeek(&c, typesOffset);
        for (uint32_t i = 0; i < numPalettes; ++i)
            t->paletteTypes.items[i] = sfntU32(&c);
    }
    SfntStatus st = SFNT_OK;
    if (t->hasPaletteLabels)
        st = readU16s(bytes, length, labelsOffset, numPalettes, &t->paletteLabels);
    // Entry labels belong to positions within a palette, so their number is numPaletteEntries,
    // while types and labels have one value per palette.
    if (!st && t->hasPaletteEntryLabels)
        st = readU16s(bytes, length, entryLabelsOffset, t->numPaletteEntries, &t->paletteEntryLabels);
    return st;
}

// Where the version-1 offsets of a re-encoded COLR point: the later block
// moves from laterStart to at, everything inside it keeps its place.
bool laterOffsetsFit(const ColrTable *t, uint64_t at)
{
    if (t->laterData.count && !t->laterData.items)
        return false;
    for (uint32_t offset : t->laterOffsets) {
        if (!offset)
            continue;
        // The offset must hit a byte of the block: with laterStart 60 and 240 bytes, 60 to 299
        // pass. The first comparison also keeps the subtraction from wrapping.
        if (offset < t->laterStart || offset - t->laterStart >= t->laterData.count)
            return false;
        // The moved offset is written as 32 bits, so the sum is tested in 64.
        if (at + (offset - t->laterStart) > UINT32_MAX)
            return false;
    }
    return true;
}

} // namespace

// Orders by ascending glyphID, as COLR readers expect for a binary search. SfntIntExtColr writes
// the glyphs in list order and does not sort them.
int ColrBaseGlyphCompare(const void *a, const void *b)
{
    const uint16_t x = static_cast<const ColrBaseGlyph *>(a)->glyphID;
    const uint16_t y = static_cast<const ColrBaseGlyph *>(b)->glyphID;
    return x < y ? -1 : x > y ? 1 : 0;
}

// The same colour that SfntIntExtCpal uses as padding, so a palette lengthened in memory and one
// padded on encoding agree. Keep the two in step.
void CpalColorInit(void *element, int mode)
{
    if (mode == DYNARRAY_INIT)
        *static_cast<CpalColor *>(element) = CpalColor{127, 127, 127, 255};
}

// Adds to the plain protocol the way to each glyph's layers and the order by glyphID.
dynArray *ColrBaseGlyphArrayAccess(void *owner, int index, dynArray *d, int mode)
{
    if (index != 0)
        return nullptr;
    return accessMember(static_cast<ColorArray<ColrBaseGlyph> *>(owner), d, mode, baseGlyphChildAccess,
                        ColrBaseGlyphCompare);
}

dynArray *ColrLayerArrayAccess(void *owner, int index, dynArray *d, int mode)
{
    return plainAccess<ColrLayer>(owner, index, d, mode);
}

dynArray *CpalPaletteArrayAccess(void *owner, int index, dynArray *d, int mode)
{
    if (index != 0)
        return nullptr;
    return accessMember(static_cast<ColorArray<CpalPalette> *>(owner), d, mode, CpalColorArrayAccess, nullptr,
                        cpalPaletteInit);
}

// The owner is the palette, not its ColorArray as in ColrLayerArrayAccess, so this can be the
// child accessor of the palette array without a wrapper.
dynArray *CpalColorArrayAccess(void *owner, int index, dynArray *d, int mode)
{
    if (!owner || index != 0)
        return nullptr;
    return accessMember(&static_cast<CpalPalette *>(owner)->colors, d, mode, nullptr, nullptr, CpalColorInit);
}

// ---- COLR

SfntStatus SfntExtIntColrFlat(const uint8_t *bytes, ColrFlatTable **out, uint32_t length)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    if (!bytes || length < uint32_t(COLR_HEADER_LENGTH))
        return SFNT_INVALID;
    auto *t = newRecord<ColrFlatTable>();
    if (!t)
        return SFNT_NO_MEMORY;
    SfntCursor c = sfntCursor(bytes, length);
    t->version = sfntU16(&c);
    const uint16_t numBase = sfntU16(&c);
    const uint32_t baseOffset = sfntU32(&c);
    const uint32_t layerOffset = sfntU32(&c);
    const uint16_t numLayers = sfntU16(&c);
    SfntStatus st = SFNT_OK;
    // A base glyph record takes 6 bytes and a layer record 4. Both arrays are checked before
    // either is allocated.
    if (!sfntRangeFits(&c, baseOffset, uint64_t(numBase) * 6) || !sfntRangeFits(&c, layerOffset, uint64_t(numLayers) * 4))
        st = SFNT_INVALID;
    // Only version 1 has the further offsets; any other version is read by its version 0 header
    // alone.
    if (!st && t->version == 1)
        st = readColrLater(bytes, length, t);
    if (!st)
        st = resizeMember(&t->baseGlyphRecords, plainAccess<ColrBaseGlyphRecord>, numBase);
    if (!st)
        st = resizeMember(&t->layerRecords, ColrLayerArrayAccess, numLayers);
    if (!st) {
        sfntSeek(&c, baseOffset);
        for (ColrBaseGlyphRecord &r : std::span(t->baseGlyphRecords.items, numBase)) {
            r.glyphID = sfntU16(&c);
            r.firstLayerIndex = sfntU16(&c);
            r.numLayers = sfntU16(&c);
        }
        // The two arrays have separate offsets and may lie in any order, so the reading position
        // is set anew.
        sfntSeek(&c, layerOffset);
        for (ColrLayer &l : std::span(t->layerRecords.items, numLayers)) {
            l.glyphID = sfntU16(&c);
            l.paletteIndex = sfntU16(&c);
        }
        if (c.failed)
            st = SFNT_INVALID;
    }
    return handOver(st, t, out, SfntFreeColrFlat);
}

void SfntFreeColrFlat(ColrFlatTable **table)
{
    freeRecord(table, colrFlatAccess);
}

// Builds the nested table from the flat one. Each glyph gets its own copy of its run of layers, so
// runs that overlap in the file become independent.
SfntStatus SfntExtIntColr(const uint8_t *bytes, ColrTable **out, uint32_t length)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    ColrFlatTable *flat = nullptr;
    SfntStatus st = SfntExtIntColrFlat(bytes, &flat, length);
    if (st)
        return st;
    // Runs are checked, and their total bounded, before anything is copied:
    // a few bytes of shared runs must not unfold into gigabytes of layers.
    uint64_t total = 0;
    for (const ColrBaseGlyphRecord &r : std::span(flat->baseGlyphRecords.items, flat->baseGlyphRecords.count)) {
        // Added in 32 bits: first index 65530 with 10 layers gives 65540 and is refused, where 16
        // bits would wrap to 4.
        if (uint32_t(r.firstLayerIndex) + r.numLayers > flat->layerRecords.count)
            st = SFNT_INVALID;
        total += r.numLayers;
    }
    // The encoder writes every glyph's layers separately under a 16-bit total, so a larger sum
    // could not be written back.
    if (total > kMax16)
        st = SFNT_INVALID;
    ColrTable *t = nullptr;
    if (!st && !(t = newRecord<ColrTable>()))
        st = SFNT_NO_MEMORY;
    if (!st) {
        t->version = flat->version;
        st = resizeMember(&t->baseGlyphs, ColrBaseGlyphArrayAccess, flat->baseGlyphRecords.count);
    }
    for (uint32_t i = 0; !st && i < t->baseGlyphs.count; ++i) {
        const ColrBaseGlyphRecord &r = flat->baseGlyphRecords.items[i];
        ColrBaseGlyph &g = t->baseGlyphs.items[i];
        g.glyphID = r.glyphID;
        st = resizeMember(&g.layers, ColrLayerArrayAccess, r.numLayers);
        // A glyph without layers is left out, since its items pointer may be null.
        if (!st && r.numLayers)
            memcpy(g.layers.items, flat->layerRecords.items + r.firstLayerIndex, r.numLayers * sizeof(ColrLayer));
    }
    if (!st) {
        memcpy(t->laterOffsets, flat->laterOffsets, sizeof t->laterOffsets);
        t->laterStart = flat->laterStart;
        // The block changes owner instead of being copied. The flat record's member is emptied at
        // once, or SfntFreeColrFlat below would free memory that the new table uses.
        t->laterData = flat->laterData;
        flat->laterData = ColorArray<uint8_t>{};
    }
    // Reached on success and on failure alike, so the flat record is never left behind.
    SfntFreeColrFlat(&flat);
    return handOver(st, t, out, SfntFreeColr);
}

// Lays out header, base glyph records, layer records and, for version 1, the later block. Layers
// are written glyph by glyph, so first indices are computed afresh and nothing is shared.
SfntStatus SfntIntExtColr(const ColrTable *table, uint8_t **bytes, uint32_t *length)
{
    if (!ttClearOutput(bytes, length) || !table)
        return SFNT_INVALID;
    if (table->version > 1)
        return SFNT_BAD_VERSION;
    const ColorArray<ColrBaseGlyph> &glyphs = table->baseGlyphs;
    if (glyphs.count > kMax16 || (glyphs.count && !glyphs.items))
        return SFNT_INVALID;
    uint64_t total = 0;
    for (const ColrBaseGlyph &g : std::span(glyphs.items, glyphs.count)) {
        if (g.layers.count && !g.layers.items)
            return SFNT_INVALID;
        total += g.layers.count;
    }
    // The running layer index and the total are both written as 16 bits; this bound keeps their
    // casts exact.
    if (total > kMax16)
        return SFNT_INVALID;
    const uint32_t headerLength = table->version == 1 ? COLR_V1_HEADER_LENGTH : COLR_HEADER_LENGTH;
    // The place where the later block will start. One glyph with two layers in version 1 gives 34
    // + 6 + 8 = 48. The sum must match what the segments before it really hold.
    const uint64_t laterAt = headerLength + 6 * uint64_t(glyphs.count) + 4 * total;
    if (table->version == 1 && !laterOffsetsFit(table, laterAt))
        return SFNT_INVALID;
    ttOutBuffer *b = ttOutBufferNew();
    if (!b)
        return SFNT_NO_MEMORY;
    // The segments have to follow one another in this order for laterAt to be right.
    enum { header, baseRecords, layerRecords, later };
    ttOutBufferPutUShort(b, header, table->version);
    ttOutBufferPutUShort(b, header, uint16_t(glyphs.count));
    ttOutBufferPutULong(b, header, 0);
    ttOutBufferPutULong(b, header, 0);
    ttOutBufferPutUShort(b, header, uint16_t(total));
    // The fixups put the segment starts into the two zero words at header bytes 4 and 8.
    ttOutBufferAddFixup(b, header, baseRecords, header, 4, TT_FIXUP_32);
    ttOutBufferAddFixup(b, header, layerRecords, header, 8, TT_FIXUP_32);
    if (table->version == 1) {
        // Offsets keep their distance from the start of the block: with laterStart 60 and laterAt
        // 48, offset 200 becomes 188. Zero stays zero, as it means absent.
        for (uint32_t offset : table->laterOffsets)
            ttOutBufferPutULong(b, header, offset ? uint32_t(laterAt + (offset - table->laterStart)) : 0);
        ttOutBufferPutBytes(b, later, table->laterData.items, table->laterData.count);
    }
    // Glyphs with 2, 0 and 3 layers get the first indices 0, 2 and 2.
    uint32_t first = 0;
    for (const ColrBaseGlyph &g : std::span(glyphs.items, glyphs.count)) {
        ttOutBufferPutUShort(b, baseRecords, g.glyphID);
        ttOutBufferPutUShort(b, baseRecords, uint16_t(first));
        ttOutBufferPutUShort(b, baseRecords, uint16_t(g.layers.count));
        first += g.layers.count;
        for (const ColrLayer &l : std::span(g.layers.items, g.layers.count)) {
            ttOutBufferPutUShort(b, layerRecords, l.glyphID);
            ttOutBufferPutUShort(b, layerRecords, l.paletteIndex);
        }
    }
    return ttOutBufferHandOver(&b, SFNT_OK, bytes, length);
}

void SfntFreeColr(ColrTable **table)
{
    freeRecord(table, colrTableAccess);
}

// ---- CPAL

SfntStatus SfntExtIntCpalFlat(const uint8_t *bytes, CpalFlatTable **out, uint32_t length)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    if (!bytes || length < kCpalHeaderLength)
        return SFNT_INVALID;
    auto *t = newRecord<CpalFlatTable>();
    if (!t)
        return SFNT_NO_MEMORY;
    SfntCursor c = sfntCursor(bytes, length);
    t->version = sfntU16(&c);
    t->numPaletteEntries = sfntU16(&c);
    const uint16_t numPalettes = sfntU16(&c);
    const uint16_t numRecords = sfntU16(&c);
    const uint32_t recordsOffset = sfntU32(&c);
    // The palette indices follow the 12-byte header directly, 2 bytes each; in version 1 three
    // 32-bit offsets come behind them. With 3 palettes the indices end at 18 and the offsets at
    // 30.
    const uint64_t indicesEnd = kCpalHeaderLength + 2 * uint64_t(numPalettes);
    SfntStatus st = SFNT_OK;
    if (indicesEnd > length || !sfntRangeFits(&c, recordsOffset, uint64_t(numRecords) * 4)
        || (t->version == 1 && indicesEnd + kCpalV1Length > length))
        st = SFNT_INVALID;
    if (!st)
        st = readU16s(bytes, length, kCpalHeaderLength, numPalettes, &t->colorRecordIndices);
    if (!st && t->version == 1)
        st = readCpalLater(bytes, length, numPalettes, t);
    // Goes through the table's accessor, not plainAccess, so that the array keeps its
    // CpalColorInit hook.
    if (!st)
        st = statusOf(dynArrayMemberResize(t, 1, cpalFlatAccess, numRecords));
    // The file bytes are copied as they are, so CpalColor must stay four bytes in the file's order
    // of blue, green, red, alpha.
    if (!st && numRecords)
        memcpy(t->colorRecords.items, bytes + recordsOffset, size_t(numRecords) * 4);
    return handOver(st, t, out, SfntFreeCpalFlat);
}

void SfntFreeCpalFlat(CpalFlatTable **table)
{
    freeRecord(table, cpalFlatAccess);
}

// Builds palettes that own their colours from the flat record, where several palettes may point at
// the same colour records.
SfntStatus SfntExtIntCpal(const uint8_t *bytes, CpalTable **out, uint32_t length)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    CpalFlatTable *flat = nullptr;
    SfntStatus st = SfntExtIntCpalFlat(bytes, &flat, length);
    if (st)
        return st;
    const uint32_t size = flat->numPaletteEntries;
    const uint32_t numPalettes = flat->colorRecordIndices.count;
    // The bound is on the unshared size: 300 palettes of 300 colours make 90000 and are refused,
    // even if the file stores the colours only once.
    if (uint64_t(size) * numPalettes > kMax16)
        st = SFNT_INVALID;
    // Each palette's run must end within the colour records: index 10 with size 4 needs at least
    // 14 of them.
    for (uint16_t index : std::span(flat->colorRecordIndices.items, numPalettes))
        if (uint32_t(index) + size > flat->colorRecords.count)
            st = SFNT_INVALID;
    CpalTable *t = nullptr;
    if (!st && !(t = newRecord<CpalTable>()))
        st = SFNT_NO_MEMORY;
    if (!st) {
        t->version = flat->version;
        t->numPaletteEntries = flat->numPaletteEntries;
        t->hasPaletteTypes = flat->hasPaletteTypes;
        t->hasPaletteLabels = flat->hasPaletteLabels;
        t->hasPaletteEntryLabels = flat->hasPaletteEntryLabels;
        st = resizeMember(&t->palettes, CpalPaletteArrayAccess, numPalettes);
    }
    for (uint32_t i = 0; !st && i < numPalettes; ++i) {
        CpalPalette &p = t->palettes.items[i];
        st = CpalResizePalette(&p, size);
        if (!st && size)
            memcpy(p.colors.items, flat->colorRecords.items + flat->colorRecordIndices.items[i],
                   size * sizeof(CpalColor));
        // These arrays were read with one value per palette, so i is in range whenever the flag is
        // set.
        if (flat->hasPaletteTypes)
            p.type = flat->paletteTypes.items[i];
        if (flat->hasPaletteLabels)
            p.label = flat->paletteLabels.items[i];
    }
    if (!st) {
        // Moved, not copied; emptying the flat member keeps the release below from freeing the
        // labels now owned by the table.
        t->paletteEntryLabels = flat->paletteEntryLabels;
        flat->paletteEntryLabels = ColorArray<uint16_t>{};
    }
    SfntFreeCpalFlat(&flat);
    return handOver(st, t, out, SfntFreeCpal);
}

// The format has one size for all palettes, so shorter ones are padded to the longest. The entry
// count comes from the palettes themselves; table->numPaletteEntries is not used.
SfntStatus SfntIntExtCpal(const CpalTable *table, uint8_t **bytes, uint32_t *length)
{
    if (!ttClearOutput(bytes, length) || !table)
        return SFNT_INVALID;
    if (table->version > 1)
        return SFNT_BAD_VERSION;
    const ColorArray<CpalPalette> &palettes = table->palettes;
    if (palettes.count && !palettes.items)
        return SFNT_INVALID;
    for (const CpalPalette &p : std::span(palettes.items, palettes.count))
        if (p.colors.count && !p.colors.items)
            return SFNT_INVALID;
    const ColorArray<uint16_t> &entryLabels = table->paletteEntryLabels;
    if (entryLabels.count && !entryLabels.items)
        return SFNT_INVALID;
    const uint32_t n = CpalMaxPaletteSize(&palettes);
    // The product alone is not enough: 70000 empty palettes give 0, yet their count would be cut
    // to 4464 in its 16-bit field.
    if (uint64_t(n) * palettes.count > kMax16 || palettes.count > kMax16 || n > kMax16)
        return SFNT_INVALID;
    ttOutBuffer *b = ttOutBufferNew();
    if (!b)
        return SFNT_NO_MEMORY;
    enum { header, colors, types, labels, entryLabelSeg };
    ttOutBufferPutUShort(b, header, table->version);
    ttOutBufferPutUShort(b, header, uint16_t(n));
    ttOutBufferPutUShort(b, header, uint16_t(palettes.count));
    ttOutBufferPutUShort(b, header, uint16_t(n * palettes.count));
    ttOutBufferPutULong(b, header, 0);
    ttOutBufferAddFixup(b, header, colors, header, 8, TT_FIXUP_32);
    // Palettes are written one after another without sharing, so palette i starts at i * n: three
    // palettes of four colours start at 0, 4 and 8.
    for (uint32_t i = 0; i < palettes.count; ++i)
        ttOutBufferPutUShort(b, header, uint16_t(i * n));
    const bool v1 = table->version == 1;
    if (v1) {
        // Position of the first version 1 offset, right behind the indices. For 3 palettes the
        // fixups go to bytes 18, 22 and 26, in the order types, labels, entry labels.
        const uint32_t at = kCpalHeaderLength + 2 * palettes.count;
        for (int k = 0; k < 3; ++k) {
            ttOutBufferPutULong(b, header, 0);
            ttOutBufferAddFixup(b, header, types + k, header, at + 4 * k, TT_FIXUP_32);
        }
    }
    const CpalColor padding{127, 127, 127, 255};
    for (const CpalPalette &p : std::span(palettes.items, palettes.count)) {
        for (uint32_t k = 0; k < n; ++k) {
            // Written field by field in the file's order; positions past the end of a short
            // palette take the padding colour.
            const CpalColor &c = k < p.colors.count ? p.colors.items[k] : padding;
            const uint8_t record[4] = {c.blue, c.green, c.red, c.alpha};
            ttOutBufferPutBytes(b, colors, record, 4);
        }
        if (v1 && table->hasPaletteTypes)
            ttOutBufferPutULong(b, types, p.type);
        if (v1 && table->hasPaletteLabels)
            ttOutBufferPutUShort(b, labels, p.label);
    }
    // One label for each of the n positions: missing ones are filled with kCpalNoLabel, and labels
    // beyond n are dropped.
    for (uint32_t k = 0; v1 && table->hasPaletteEntryLabels && k < n; ++k)
        ttOutBufferPutUShort(b, entryLabelSeg, k < entryLabels.count ? entryLabels.items[k] : kCpalNoLabel);
    return ttOutBufferHandOver(&b, SFNT_OK, bytes, length);
}

void SfntFreeCpal(CpalTable **table)
{
    freeRecord(table, cpalTableAccess);
}

uint32_t CpalMaxPaletteSize(const ColorArray<CpalPalette> *palettes)
{
    uint32_t n = 0;
    if (!palettes || !palettes->items)
        return 0;
    for (const CpalPalette &p : std::span(palettes->items, palettes->count))
        if (p.colors.count > n)
            n = p.colors.count;
    return n;
}

// The size passes through the palette's accessor, so colours added by growth come under the
// CpalColorInit hook.
SfntStatus CpalResizePalette(CpalPalette *palette, uint32_t count)
{
    if (!palette)
        return SFNT_INVALID;
    return statusOf(dynArrayMemberResize(palette, 0, CpalColorArrayAccess, count));
}

// Brings all palettes to the size of the longest, so none loses colours. After a failure the
// palettes handled before it keep their new size, and calling again is possible.
SfntStatus CpalEqualizePalettes(ColorArray<CpalPalette> *palettes)
{
    if (!palettes || !palettes->items)
        return SFNT_OK;
    const uint32_t n = CpalMaxPaletteSize(palettes);
    for (CpalPalette &p : std::span(palettes->items, palettes->count))
        if (SfntStatus st = CpalResizePalette(&p, n))
            return st;
    return SFNT_OK;
}
