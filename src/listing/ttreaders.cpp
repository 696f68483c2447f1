/*
 * Turns raw big-endian table bytes into heap records and frees them again. Each reader allocates a
 * zeroed record, hands it to the caller, checks the length, then reads fields in file order
 * through a cursor. Counts are written into the record only once the arrays they describe exist,
 * so the matching free operation can walk a record that was abandoned halfway. A return of 0 means
 * the whole record was filled.
 */
#include "ttreaders.h"

#include "sfntcursor.h"

#include <cstdlib>

// The shift keeps the sign, so the whole part rounds down and the fraction is added back:
// 0xFFFF8000 gives -1 + 0.5 = -0.5.
void SfntFixedToDouble(int32_t value, double *out)
{
    *out = double(value >> 16) + double(value & 0xFFFF) / 65536.0;
}

SfntStatus SfntPostHeaderDecode(const uint8_t *table, PostHeader **out, uint32_t length)
{
    auto *h = static_cast<PostHeader *>(calloc(1, sizeof(PostHeader)));
    *out = h;
    if (!h)
        return SFNT_NO_MEMORY;
    // The fields read below take exactly 32 bytes: two of four bytes, two of two and five of four.
    // This one test therefore covers every read.
    if (!table || length < 32)
        return SFNT_INVALID;
    SfntCursor c = sfntCursor(table, length);
    h->version = sfntU32(&c);
    h->italicAngle = sfntS32(&c);
    h->underlinePosition = sfntS16(&c);
    h->underlineThickness = sfntS16(&c);
    h->isFixedPitch = sfntU32(&c);
    h->minMemType42 = sfntU32(&c);
    h->maxMemType42 = sfntU32(&c);
    h->minMemType1 = sfntU32(&c);
    h->maxMemType1 = sfntU32(&c);
    return 0;
}

void SfntPostHeaderFree(PostHeader **header)
{
    // The record owns no further memory, and free accepts null, so only the outer pointer needs a
    // test.
    if (!header)
        return;
    free(*header);
    *header = nullptr;
}

SfntStatus SfntExtIntHdmx(const uint8_t *table, HdmxTable **out, uint16_t numGlyphs, uint32_t length)
{
    auto *t = static_cast<HdmxTable *>(calloc(1, sizeof(HdmxTable)));
    *out = t;
    if (!t)
        return SFNT_NO_MEMORY;
    if (!table || length < 8)
        return SFNT_INVALID;
    SfntCursor c = sfntCursor(table, length);
    t->version = sfntU16(&c);
    const uint16_t numRecords = sfntU16(&c);
    t->sizeDeviceRecord = sfntU32(&c);
    // Example for the check below: two records of 12 bytes and 10 glyphs need 8 + 12 + 2 + 10 = 32
    // bytes, so a table of 32 bytes just passes.
    t->numGlyphs = numGlyphs;
    // The last record must hold its two header bytes and every width.
    if (numRecords
        && (uint64_t(8) + uint64_t(numRecords - 1) * t->sizeDeviceRecord + 2 + numGlyphs > length))
        return SFNT_INVALID;
    // At least one element is requested, because calloc may return null for a size of zero and
    // that would read as lost memory.
    t->records = static_cast<HdmxDeviceRecord *>(calloc(numRecords ? numRecords : 1, sizeof(HdmxDeviceRecord)));
    if (!t->records)
        return SFNT_NO_MEMORY;
    for (uint16_t i = 0; i < numRecords; ++i) {
        // The product is widened to 64 bits, since a 16-bit index times a 32-bit size can exceed
        // 32 bits.
        const uint8_t *p = table + 8 + uint64_t(i) * t->sizeDeviceRecord;
        HdmxDeviceRecord &r = t->records[i];
        r.pixelSize = p[0];
        r.maxWidth = p[1];
        r.widths = static_cast<uint8_t *>(malloc(numGlyphs ? numGlyphs : 1));
        if (!r.widths)
            return SFNT_NO_MEMORY;
        for (uint16_t g = 0; g < numGlyphs; ++g)
            r.widths[g] = p[2 + g];
        // Counted only after its widths are in place. If the allocation above fails, the free loop
        // stops before this record.
        t->numRecords = uint16_t(i + 1);
    }
    return 0;
}

void SfntFreeHdmx(HdmxTable **table)
{
    if (!table || !*table)
        return;
    HdmxTable *t = *table;
    for (uint16_t i = 0; t->records && i < t->numRecords; ++i)
        free(t->records[i].widths);
    free(t->records);
    free(t);
    *table = nullptr;
}

SfntStatus SfntExtIntLTSH(const uint8_t *table, LtshTable **out, uint32_t length)
{
    auto *t = static_cast<LtshTable *>(calloc(1, sizeof(LtshTable)));
    *out = t;
    if (!t)
        return SFNT_NO_MEMORY;
    if (!table || length < 4)
        return SFNT_INVALID;
    SfntCursor c = sfntCursor(table, length);
    t->version = sfntU16(&c);
    const uint16_t numGlyphs = sfntU16(&c);
    // The count is checked against the bytes left before it sizes the allocation, so the loop
    // below needs no test of its own.
    if (!sfntFits(&c, numGlyphs))
        return SFNT_INVALID;
    t->yPels = static_cast<uint8_t *>(malloc(numGlyphs ? numGlyphs : 1));
    if (!t->yPels)
        return SFNT_NO_MEMORY;
    for (uint16_t g = 0; g < numGlyphs; ++g)
        t->yPels[g] = sfntU8(&c);
    t->numGlyphs = numGlyphs;
    return 0;
}

void SfntFreeLTSH(LtshTable **table)
{
    if (!table || !*table)
        return;
    free((*table)->yPels);
    free(*table);
    *table = nullptr;
}

SfntStatus SfntExtIntVDMX(const uint8_t *table, VdmxTable **out, uint32_t length)
{
    auto *t = static_cast<VdmxTable *>(calloc(1, sizeof(VdmxTable)));
    *out = t;
    if (!t)
        return SFNT_NO_MEMORY;
    if (!table || length < 6)
        return SFNT_INVALID;
    SfntCursor c = sfntCursor(table, length);
    t->version = sfntU16(&c);
    t->numRecs = sfntU16(&c);
    const uint16_t numRatios = sfntU16(&c);
    // Each ratio takes six bytes: four for the ratio itself and two for its offset in the array
    // that follows all the ratios.
    if (!sfntFits(&c, 6 * size_t(numRatios)))
        return SFNT_INVALID;
    const size_t n = numRatios ? numRatios : 1;
    t->ratios = static_cast<VdmxRatio *>(calloc(n, sizeof(VdmxRatio)));
    t->offsets = static_cast<uint16_t *>(calloc(n, sizeof(uint16_t)));
    t->groups = static_cast<VdmxGroup *>(calloc(n, sizeof(VdmxGroup)));
    if (!t->ratios || !t->offsets || !t->groups)
        return SFNT_NO_MEMORY;
    // Set only when all three arrays exist; until then it is zero and the free loop has nothing to
    // visit.
    t->numRatios = numRatios;
    for (uint16_t r = 0; r < numRatios; ++r) {
        t->ratios[r].bCharSet = sfntU8(&c);
        t->ratios[r].xRatio = sfntU8(&c);
        t->ratios[r].yStartRatio = sfntU8(&c);
        t->ratios[r].yEndRatio = sfntU8(&c);
    }
    for (uint16_t r = 0; r < numRatios; ++r)
        t->offsets[r] = sfntU16(&c);
    for (uint16_t r = 0; r < numRatios; ++r) {
        // Offsets count from the start of the table, so each group gets its own cursor and the
        // groups may lie in any order or overlap.
        SfntCursor g = sfntCursor(table, length, t->offsets[r]);
        const uint16_t recs = sfntU16(&g);
        const uint8_t startsz = sfntU8(&g);
        const uint8_t endsz = sfntU8(&g);
        // One test of the failure flag covers the offset and the four header bytes. The entries,
        // six bytes each, are checked before anything is allocated for them.
        if (g.failed || !sfntFits(&g, 6 * size_t(recs)))
            return SFNT_INVALID;
        VdmxGroup &group = t->groups[r];
        group.startsz = startsz;
        group.endsz = endsz;
        group.entries = static_cast<VdmxEntry *>(calloc(recs ? recs : 1, sizeof(VdmxEntry)));
        if (!group.entries)
            return SFNT_NO_MEMORY;
        group.recs = recs;
        for (uint16_t k = 0; k < recs; ++k) {
            group.entries[k].yPelHeight = sfntU16(&g);
            group.entries[k].yMax = sfntS16(&g);
            group.entries[k].yMin = sfntS16(&g);
        }
    }
    return 0;
}

void SfntFreeVDMX(VdmxTable **table)
{
    if (!table || !*table)
        return;
    VdmxTable *t = *table;
    // After a failed read some groups may never have been reached; calloc left their entries null,
    // which free ignores.
    for (uint16_t r = 0; t->groups && r < t->numRatios; ++r)
        free(t->groups[r].entries);
    free(t->groups);
    free(t->offsets);
    free(t->ratios);
    free(t);
    *table = nullptr;
}
