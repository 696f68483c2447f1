/*
 * Turns the bytes of an 'EBLC' table into a tree of heap blocks for listing, and frees that tree
 * again. SfntEblcDecodeStrikes walks the size records with one cursor; for each, readStrike
 * follows the offset to the index subtable array, and readSubtable decodes what an array entry
 * points to. Counts are checked against the table length before memory is asked for. A failure
 * inside a strike ends the walk, and the half-built tree goes to SfntEblcFreeStrikes, which
 * therefore has to cope with blocks that were not reached.
 */
#include "sfnteblcstrikes.h"

#include "sfntcursor.h"
#include "zovalloc.h"

#include <cstdlib>

namespace {

// Reads 12 bytes in file order. The null slot stands for widthMax, which is unsigned and cannot
// share the int8_t pointer list. Nothing is checked here: readStrike tests c->failed once the
// whole size record is read.
void readLineMetrics(SfntCursor *c, SbitLineMetrics *m)
{
    int8_t *fields[] = {&m->ascender, &m->descender, nullptr, &m->caretSlopeNumerator, &m->caretSlopeDenominator,
                        &m->caretOffset, &m->minOriginSB, &m->minAdvanceSB, &m->maxBeforeBL, &m->minAfterBL,
                        &m->pad1, &m->pad2};
    for (int8_t *field : fields) {
        const uint8_t v = sfntU8(c);
        if (field)
            *field = int8_t(v);
        else
            m->widthMax = v;
    }
}

// A block of n elements of size bytes; n may be 0.
template <typename T> T *allocate(uint64_t n)
{
    // The size goes to ttCalloc as an int, so anything above 0x7FFFFFFF bytes is refused before
    // the cast could cut it.
    if (n * sizeof(T) > 0x7FFFFFFF)
        return nullptr;
    return static_cast<T *>(ttCalloc(int(n * sizeof(T))));
}

SfntStatus readSubtable(const uint8_t *bytes, uint32_t length, uint64_t at, const EblcIndexArrayEntry &a,
                        EblcIndexSubtable *s)
{
    SfntCursor c = sfntCursor(bytes, length);
    if (at > length || !sfntSeek(&c, size_t(at)))
        return SFNT_INVALID;
    s->indexFormat = sfntU16(&c);
    s->imageFormat = sfntU16(&c);
    s->imageDataOffset = sfntU32(&c);
    if (c.failed)
        return SFNT_INVALID;
    if (s->indexFormat == 1) {
        // Glyphs 10 to 12 give 12 - 10 + 2 = 4 offsets: one start for each of the three glyphs,
        // and a last one that marks where the third ends.
        s->offsetCount = a.lastGlyphIndex < a.firstGlyphIndex ? 0 : uint32_t(a.lastGlyphIndex - a.firstGlyphIndex) + 2;
        if (!sfntRangeFits(&c, c.pos, uint64_t(s->offsetCount) * 4))
            return SFNT_INVALID;
        if (!(s->offsets = allocate<uint32_t>(s->offsetCount)))
            return SFNT_NO_MEMORY;
        for (uint32_t i = 0; i < s->offsetCount; ++i)
            s->offsets[i] = sfntU32(&c);
    } else if (s->indexFormat == 5) {
        s->imageSize = sfntU32(&c);
        BigGlyphMetrics &b = s->bigMetrics;
        b.height = sfntU8(&c);
        b.width = sfntU8(&c);
        b.horiBearingX = int8_t(sfntU8(&c));
        b.horiBearingY = int8_t(sfntU8(&c));
        b.horiAdvance = sfntU8(&c);
        b.vertBearingX = int8_t(sfntU8(&c));
        b.vertBearingY = int8_t(sfntU8(&c));
        b.vertAdvance = sfntU8(&c);
        s->numGlyphs = sfntU32(&c);
        // The failed flag is tested first because numGlyphs means nothing if its own read ran off
        // the table.
        if (c.failed || !sfntRangeFits(&c, c.pos, uint64_t(s->numGlyphs) * 2))
            return SFNT_INVALID;
        if (!(s->glyphCodes = allocate<uint16_t>(s->numGlyphs)))
            return SFNT_NO_MEMORY;
        for (uint32_t i = 0; i < s->numGlyphs; ++i)
            s->glyphCodes[i] = sfntU16(&c);
    }
    return c.failed ? SFNT_INVALID : SFNT_OK;
}

SfntStatus readStrike(const uint8_t *bytes, uint32_t length, SfntCursor *c, EblcStrikeListing *s)
{
    s->indexSubTableArrayOffset = sfntU32(c);
    s->indexTablesSize = sfntU32(c);
    s->numberOfIndexSubTables = sfntU32(c);
    s->colorRef = sfntU32(c);
    readLineMetrics(c, &s->hori);
    readLineMetrics(c, &s->vert);
    s->startGlyphIndex = sfntU16(c);
    s->endGlyphIndex = sfntU16(c);
    s->ppemX = sfntU8(c);
    s->ppemY = sfntU8(c);
    s->bitDepth = sfntU8(c);
    s->flags = int8_t(sfntU8(c));
    if (c->failed)
        return SFNT_INVALID;
    // The array is read through a second cursor, since c must stay at the end of this size record,
    // where the next strike begins.
    SfntCursor a = sfntCursor(bytes, length);
    if (!sfntRangeFits(&a, s->indexSubTableArrayOffset, uint64_t(s->numberOfIndexSubTables) * 8))
        return SFNT_INVALID;
    sfntSeek(&a, s->indexSubTableArrayOffset);
    s->arrays = allocate<EblcIndexArrayEntry>(s->numberOfIndexSubTables);
    s->subtables = allocate<EblcIndexSubtable>(s->numberOfIndexSubTables);
    if (!s->arrays || !s->subtables)
        return SFNT_NO_MEMORY;
    for (uint32_t k = 0; k < s->numberOfIndexSubTables; ++k) {
        EblcIndexArrayEntry &e = s->arrays[k];
        e.firstGlyphIndex = sfntU16(&a);
        e.lastGlyphIndex = sfntU16(&a);
        e.additionalOffsetToIndexSubtable = sfntU32(&a);
    }
    for (uint32_t k = 0; k < s->numberOfIndexSubTables; ++k) {
        // Summed in 64 bits so two large offsets cannot wrap into the table: 0xFFFFFFF0 + 0x20
        // stays 0x100000010, which readSubtable rejects, instead of becoming 0x10.
        const uint64_t at = uint64_t(s->indexSubTableArrayOffset) + s->arrays[k].additionalOffsetToIndexSubtable;
        if (const SfntStatus st = readSubtable(bytes, length, at, s->arrays[k], &s->subtables[k]))
            return st;
    }
    return SFNT_OK;
}

} // namespace

SfntStatus SfntEblcDecodeStrikes(const uint8_t *bytes, uint32_t length, EblcStrikes **out)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    SfntCursor c = sfntCursor(bytes, length);
    const uint32_t version = sfntU32(&c);
    const uint32_t numStrikes = sfntU32(&c);
    // The header takes 8 bytes and each size record 48, so two strikes need at least 8 + 96 = 104
    // bytes.
    if (c.failed || !sfntRangeFits(&c, 8, uint64_t(numStrikes) * 48))
        return SFNT_INVALID;
    auto *record = allocate<EblcStrikes>(1);
    if (!record)
        return SFNT_NO_MEMORY;
    record->version = version;
    record->numStrikes = numStrikes;
    record->strikes = allocate<EblcStrikeListing>(numStrikes);
    SfntStatus st = record->strikes ? SFNT_OK : SFNT_NO_MEMORY;
    for (uint32_t s = 0; !st && s < numStrikes; ++s)
        st = readStrike(bytes, length, &c, &record->strikes[s]);
    if (st) {
        // numStrikes is already set although later strikes may be unread; freeing works because
        // their pointers are still null from the calloc.
        SfntEblcFreeStrikes(&record);
        return st;
    }
    *out = record;
    return SFNT_OK;
}

void SfntEblcFreeStrikes(EblcStrikes **record)
{
    if (!record || !*record)
        return;
    EblcStrikes *r = *record;
    // The null tests on strikes and subtables matter after a failed allocation, when the count is
    // set but the array is missing.
    for (uint32_t s = 0; r->strikes && s < r->numStrikes; ++s) {
        EblcStrikeListing &k = r->strikes[s];
        for (uint32_t i = 0; k.subtables && i < k.numberOfIndexSubTables; ++i) {
            free(k.subtables[i].offsets);
            free(k.subtables[i].glyphCodes);
        }
        free(k.arrays);
        free(k.subtables);
    }
    free(r->strikes);
    free(r);
    *record = nullptr;
}
