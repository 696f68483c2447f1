/*
 * Decodes a GDEF table in two stages. decodeTables first mirrors the stored subtables, with their
 * offsets and counts, in a GdefTables; buildDisplay then turns that into a GdefTable that lists
 * glyphs by id, and SfntExtIntGdef frees the first stage. Subtables are located through partAt,
 * and coverages, attachment points, carets and deltas draw on one budget that travels with the
 * cursor in GdefSource. Records must come zeroed from layoutArray and are hung on their owner
 * before they are filled, so the function that frees a finished tree also frees one whose decode
 * stopped midway.
 */
#include "sfntgdef.h"

#include "layoutalloc.h"
#include "layoutcoverage.h"
#include "sfntcursor.h"
#include "zovalloc.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Offsets may share one subtable among many owners, so a small table can
// name billions of carets, points or deltas. Every decoded element is
// charged against a budget far above any real font's; a table that exceeds
// it is refused like one that runs past its end.
constexpr uint64_t kGdefElementBudget = uint64_t(1) << 21;

// Must be passed by reference, since a copy would have a budget of its own. Helpers that take a
// plain SfntCursor charge nothing; their callers do so where it is needed.
struct GdefSource : SfntCursor {
    uint64_t budget;
    bool spend(uint64_t n)
    {
        // Testing before subtracting keeps the unsigned budget from wrapping. A refused charge
        // changes nothing: with 10 left, spend(11) returns false and 10 remain.
        if (n > budget)
            return false;
        budget -= n;
        return true;
    }
};

// The table seen from base + offset on; false when that lies past the end.
struct GdefPart {
    // Borrowed from the table's bytes, so it is not freed. The length runs to the end of the whole
    // table, because the subtable's own extent is not known at this point.
    const uint8_t *bytes;
    size_t length;
};

// Offsets count from the subtable that holds them, so base is that owner's absolute position: a
// list at 20 with an offset of 6 gives 26. That sum goes to *pos, where it can serve as the base
// for the next level down.
bool partAt(const SfntCursor &table, size_t base, uint64_t offset, GdefPart *part, size_t *pos = nullptr)
{
    // The sum is taken in 64 bits because mark glyph set offsets have 32 bits and could wrap a
    // 32-bit size_t. An offset exactly at the end passes and gives a part of length 0.
    const uint64_t at = uint64_t(base) + offset;
    if (at > table.length)
        return false;
    part->bytes = table.data + at;
    part->length = table.length - size_t(at);
    if (pos)
        *pos = size_t(at);
    return true;
}

// A class definition whose format is not 1 or 2 stays absent: only memory
// and bounds end the decode.
SfntStatus readClassDef(const SfntCursor &table, uint16_t offset, uint16_t *format, ClassDefTable **out)
{
    // Offset 0 means that the font has no such class definition; *format and *out keep their
    // zeroes.
    if (offset == 0)
        return SFNT_OK;
    GdefPart part;
    if (!partAt(table, 0, offset, &part))
        return SFNT_INVALID;
    SfntCursor c = sfntCursor(part.bytes, part.length);
    *format = sfntU16(&c);
    if (c.failed)
        return SFNT_INVALID;
    const SfntStatus rc = ExtIntClassDefTab(part.bytes, part.length, out);
    // *format was stored above, so an unknown format number is still on record although no
    // definition goes with it.
    return rc == SFNT_BAD_FORMAT ? SFNT_OK : rc;
}

SfntStatus readCoverage(GdefSource &table, size_t base, uint64_t offset, CoverageTable *out)
{
    GdefPart part;
    if (!partAt(table, base, offset, &part))
        return SFNT_INVALID;
    const SfntStatus rc = fillCoverageTable(part.bytes, part.length, out);
    // A coverage that was accepted but has no format record is empty and costs nothing.
    if (rc || !out->format)
        return rc;
    // The records as stored and the glyphs they will be listed as.
    int32_t glyphs = 0;
    GetNumberOfCoverageValues(out, &glyphs);
    // A range takes few bytes but may list many glyphs, so both are charged: one range from glyph
    // 10 to 19 costs 1 + 10 = 11. This also bounds the lists that buildDisplay later expands from
    // the same coverage. On refusal *out stays filled, and its owner frees it.
    const uint64_t stored = out->coverageFormat == 2 ? static_cast<CoverageFormat2 *>(out->format)->rangeCount : 0;
    return table.spend(stored + uint64_t(glyphs)) ? SFNT_OK : SFNT_INVALID;
}

// count 16-bit values at pos into a new array (null for none).
SfntStatus readWords(const SfntCursor &table, size_t pos, uint16_t count, uint16_t **out)
{
    SfntCursor c = sfntCursor(table.data, table.length, pos);
    // The bounds are checked before the allocation, so the loop below cannot run out of bytes.
    // Nothing is charged here: a list read once is limited by the table's size, and callers charge
    // for arrays that several offsets may share.
    if (c.failed || !sfntFits(&c, size_t(count) * 2))
        return SFNT_INVALID;
    if (count == 0)
        return SFNT_OK;
    *out = layoutArray<uint16_t>(count);
    if (!*out)
        return SFNT_NO_MEMORY;
    for (uint16_t i = 0; i < count; ++i)
        (*out)[i] = sfntU16(&c);
    return SFNT_OK;
}

SfntStatus readAttachList(GdefSource &table, GdefTables *t)
{
    size_t list = 0;
    GdefPart part;
    if (!partAt(table, 0, t->attachListOffset, &part, &list))
        return SFNT_INVALID;
    SfntCursor c = sfntCursor(table.data, table.length, list);
    t->attachCoverageOffset = sfntU16(&c);
    t->attachGlyphCount = sfntU16(&c);
    if (c.failed)
        return SFNT_INVALID;
    // The count is already in t while its arrays are still null, which is why
    // SfntFreeGdefClassDefs tests each array as well as the count.
    SfntStatus rc = readWords(table, c.pos, t->attachGlyphCount, &t->attachPointOffsets);
    if (rc)
        return rc;
    if (t->attachGlyphCount) {
        t->attachPoints = layoutArray<GdefAttachPoint>(t->attachGlyphCount);
        if (!t->attachPoints)
            return SFNT_NO_MEMORY;
    }
    for (uint16_t i = 0; i < t->attachGlyphCount; ++i) {
        size_t at = 0;
        // Point table offsets count from the start of the attach list, not from the start of GDEF.
        if (!partAt(table, list, t->attachPointOffsets[i], &part, &at))
            return SFNT_INVALID;
        SfntCursor p = sfntCursor(table.data, table.length, at);
        GdefAttachPoint &point = t->attachPoints[i];
        point.pointCount = sfntU16(&p);
        // Charged for each glyph, even when the offsets are equal. If 30000 glyphs share one table
        // of 1000 points, 2097 of them fit the budget of 2097152 and the next is refused, instead
        // of 30 million values being allocated.
        if (p.failed || !table.spend(point.pointCount))
            return SFNT_INVALID;
        if ((rc = readWords(table, p.pos, point.pointCount, &point.pointIndices)))
            return rc;
    }
    return readCoverage(table, list, t->attachCoverageOffset, &t->attachCoverage);
}

// A device table of an unknown delta format is left without deltas; one that
// runs past the table ends the decode. A variation index (format 0x8000) of
// a variable font keeps its two indices.
SfntStatus readCaretDevice(GdefSource &table, size_t caret, GdefCaretValueTable *v)
{
    // A format 3 caret without a device table is valid and has only its coordinate.
    if (v->deviceOffset == 0)
        return SFNT_OK;
    GdefPart part;
    if (!partAt(table, caret, v->deviceOffset, &part))
        return SFNT_INVALID;
    const SfntStatus rc = ExtIntDeviceTable(part.bytes, part.length, &v->device);
    // Must come before the size comparison: in this format the two size fields hold the indices,
    // which need not be in ascending order and imply no deltas.
    if (rc == SFNT_OK && v->device.deltaFormat == kVariationIndexFormat)
        return SFNT_OK;
    // Both sizes are included, so 12 to 15 costs 4 deltas.
    if (rc == SFNT_OK && v->device.endSize >= v->device.startSize)
        return table.spend(uint64_t(v->device.endSize - v->device.startSize) + 1) ? SFNT_OK : SFNT_INVALID;
    // A device table that decoded but has endSize below startSize also leaves here, as success and
    // without a charge. Errors other than SFNT_INVALID, such as lack of memory, go to the caller
    // unchanged.
    if (rc != SFNT_INVALID)
        return rc;
    // SFNT_INVALID can stand for an unknown delta format or for missing bytes.
    // DeviceDeltaWordCount is called only for its verdict on the format: if it objects, the caret
    // is kept without deltas, otherwise the table was cut short and the decode ends. The format
    // has to be read before freeDeviceTable releases the record.
    SfntStatus format = SFNT_OK;
    DeviceDeltaWordCount(0, v->device.deltaFormat, &format);
    freeDeviceTable(&v->device);
    return format ? SFNT_OK : SFNT_INVALID;
}

SfntStatus readCaretValue(GdefSource &table, size_t caret, GdefCaretValueTable *v)
{
    SfntCursor c = sfntCursor(table.data, table.length, caret);
    v->format = sfntU16(&c);
    if (c.failed)
        return SFNT_INVALID;
    printf("    <fillCaretValueTable> format is %d\n", v->format);
    switch (v->format) {
    case 1:
        v->coordinate = sfntS16(&c);
        break;
    case 2:
        v->pointIndex = sfntU16(&c);
        break;
    case 3:
        v->coordinate = sfntS16(&c);
        v->deviceOffset = sfntU16(&c);
        break;
    // An unknown format does not end the decode. The caret keeps its format number and zeroed
    // fields, so the carets after it keep their indices.
    default:
        printf("unknown caret value format: %d\n", v->format);
        break;
    }
    // One test covers the fields of each format, because the cursor remembers a failed read.
    if (c.failed)
        return SFNT_INVALID;
    // The device offset counts from the caret value table itself, so its position is passed on as
    // the base.
    return v->format == 3 ? readCaretDevice(table, caret, v) : SFNT_OK;
}

SfntStatus fillLigGlyph(GdefSource &table, size_t glyph, GdefLigGlyphTable *g)
{
    SfntCursor c = sfntCursor(table.data, table.length, glyph);
    g->caretCount = sfntU16(&c);
    if (c.failed)
        return SFNT_INVALID;
    printf("<fillLigGlyph>CaretCount %d\n", g->caretCount);
    // Several ligatures may point at the same glyph table, so its carets are charged for each of
    // them, before any array is allocated.
    if (!table.spend(g->caretCount))
        return SFNT_INVALID;
    SfntStatus rc = readWords(table, c.pos, g->caretCount, &g->caretValueOffsets);
    if (rc)
        return rc;
    for (uint16_t i = 0; i < g->caretCount; ++i)
        printf("Offset CaretValueOff # %d is %d\n", i, g->caretValueOffsets[i]);
    if (g->caretCount) {
        g->caretValues = layoutArray<GdefCaretValueTable>(g->caretCount);
        if (!g->caretValues)
            return SFNT_NO_MEMORY;
    }
    for (uint16_t i = 0; i < g->caretCount; ++i) {
        GdefPart part;
        size_t caret = 0;
        // Caret offsets count from this ligature's glyph table, not from the caret list.
        if (!partAt(table, glyph, g->caretValueOffsets[i], &part, &caret))
            return SFNT_INVALID;
        if ((rc = readCaretValue(table, caret, &g->caretValues[i])))
            return rc;
    }
    return SFNT_OK;
}

SfntStatus readLigCaretList(GdefSource &table, GdefTables *t)
{
    size_t list = 0;
    GdefPart part;
    if (!partAt(table, 0, t->ligCaretListOffset, &part, &list))
        return SFNT_INVALID;
    // Attached to t before anything is read into it, so the returns below need no cleanup of their
    // own.
    GdefLigCaretList *l = t->ligCaretList = layoutArray<GdefLigCaretList>(1);
    if (!l)
        return SFNT_NO_MEMORY;
    SfntCursor c = sfntCursor(table.data, table.length, list);
    l->coverageOffset = sfntU16(&c);
    l->ligGlyphCount = sfntU16(&c);
    if (c.failed)
        return SFNT_INVALID;
    // Without ligatures the coverage offset is not followed, so its value does not matter.
    if (l->ligGlyphCount == 0)
        return SFNT_OK;
    SfntStatus rc = readCoverage(table, list, l->coverageOffset, &l->coverage);
    // c still stands just behind the two header fields, where the offset array begins, because
    // readCoverage works with a cursor of its own.
    if (rc || (rc = readWords(table, c.pos, l->ligGlyphCount, &l->ligGlyphOffsets)))
        return rc;
    l->ligGlyphs = layoutArray<GdefLigGlyphTable>(l->ligGlyphCount);
    if (!l->ligGlyphs)
        return SFNT_NO_MEMORY;
    for (uint16_t i = 0; i < l->ligGlyphCount; ++i) {
        size_t glyph = 0;
        if (!partAt(table, list, l->ligGlyphOffsets[i], &part, &glyph))
            return SFNT_INVALID;
        if ((rc = fillLigGlyph(table, glyph, &l->ligGlyphs[i])))
            return rc;
    }
    return SFNT_OK;
}

SfntStatus readMarkGlyphSets(GdefSource &table, GdefTables *t)
{
    size_t sets = 0;
    GdefPart part;
    if (!partAt(table, 0, t->markGlyphSetsDefOffset, &part, &sets))
        return SFNT_INVALID;
    GdefMarkGlyphSets *m = t->markGlyphSets = layoutArray<GdefMarkGlyphSets>(1);
    if (!m)
        return SFNT_NO_MEMORY;
    SfntCursor c = sfntCursor(table.data, table.length, sets);
    m->format = sfntU16(&c);
    m->markSetCount = sfntU16(&c);
    // These offsets take 4 bytes each, unlike the 2-byte offsets in the rest of the table. One
    // check covers them all, so the loop that reads them needs none.
    if (c.failed || !sfntFits(&c, size_t(m->markSetCount) * 4))
        return SFNT_INVALID;
    if (m->markSetCount == 0)
        return SFNT_OK;
    m->coverageOffsets = layoutArray<uint32_t>(m->markSetCount);
    m->coverages = layoutArray<CoverageTable>(m->markSetCount);
    // Both pointers already belong to m, so if only one allocation succeeded it is freed along
    // with the rest of the tree.
    if (!m->coverageOffsets || !m->coverages)
        return SFNT_NO_MEMORY;
    for (uint16_t i = 0; i < m->markSetCount; ++i)
        m->coverageOffsets[i] = sfntU32(&c);
    for (uint16_t i = 0; i < m->markSetCount; ++i)
        if (SfntStatus rc = readCoverage(table, sets, m->coverageOffsets[i], &m->coverages[i]))
            return rc;
    return SFNT_OK;
}

SfntStatus decodeTables(GdefSource &table, GdefTables *t)
{
    // Reads the header through a copy, so table keeps its position, and the copy leaves the budget
    // behind.
    SfntCursor c = table;
    t->version = sfntU32(&c);
    t->glyphClassDefOffset = sfntU16(&c);
    t->attachListOffset = sfntU16(&c);
    t->ligCaretListOffset = sfntU16(&c);
    t->markAttachClassDefOffset = sfntU16(&c);
    // The sets offset exists from version 1.2 (0x00010002) on. In an older table the bytes there
    // belong to something else, so the field stays 0, which counts as absent below.
    if (t->version > 0x00010001)
        t->markGlyphSetsDefOffset = sfntU16(&c);
    if (c.failed)
        return SFNT_INVALID;
    // From here on each subtable is read only while rc is SFNT_OK, so the first failure is the
    // status returned and later subtables are not touched.
    SfntStatus rc = readClassDef(table, t->glyphClassDefOffset, &t->glyphClassDefFormat, &t->glyphClassDef);
    if (rc == SFNT_OK && t->attachListOffset)
        rc = readAttachList(table, t);
    if (rc == SFNT_OK && t->ligCaretListOffset)
        rc = readLigCaretList(table, t);
    if (rc == SFNT_OK)
        rc = readClassDef(table, t->markAttachClassDefOffset, &t->markAttachClassDefFormat, &t->markAttachClassDef);
    if (rc == SFNT_OK && t->markGlyphSetsDefOffset)
        rc = readMarkGlyphSets(table, t);
    return rc;
}

// ---- display record

// Glyph ids of a coverage by index; indices past its end read GDEF_NO_GLYPH.
struct CoverageGlyphs {
    // Starts out empty, so the destructor has a valid list to free even when filling it fails.
    CoverageIndexList list{};
    // A list may have more entries than its coverage has glyphs: with 3 glyphs covered, entries 3
    // and 4 read GDEF_NO_GLYPH rather than failing the table.
    uint16_t at(uint32_t i) const { return i < list.count ? list.glyphs[i] : uint16_t(GDEF_NO_GLYPH); }
    // Frees the list on every return path of the build functions. An object must not be copied, or
    // the same list would be freed twice.
    ~CoverageGlyphs() { CoverageIndexListFree(&list); }
};

SfntStatus buildAttachGlyphs(const GdefTables *t, GdefAttachGlyphList *out)
{
    if (t->attachGlyphCount == 0 || !t->attachPoints)
        return SFNT_OK;
    CoverageGlyphs glyphs;
    if (SfntStatus rc = CoverageIndexListAlloc(&t->attachCoverage, &glyphs.list))
        return rc;
    out->entries = layoutArray<GdefAttachGlyph>(t->attachGlyphCount);
    if (!out->entries)
        return SFNT_NO_MEMORY;
    // Set once the array exists and before the loop, so that SfntFreeGdef reaches the entries
    // already filled if a later one fails. The zeroed entries behind them free as empty.
    out->count = t->attachGlyphCount;
    for (uint16_t i = 0; i < out->count; ++i) {
        GdefAttachGlyph &g = out->entries[i];
        const GdefAttachPoint &p = t->attachPoints[i];
        g.glyphID = glyphs.at(i);
        if (p.pointCount == 0)
            continue;
        g.points.glyphs = layoutArray<uint16_t>(p.pointCount);
        if (!g.points.glyphs)
            return SFNT_NO_MEMORY;
        g.points.count = p.pointCount;
        // The indices are copied because the decoded tables are freed as soon as the display
        // record is built.
        for (uint16_t k = 0; k < p.pointCount; ++k)
            g.points.glyphs[k] = p.pointIndices[k];
    }
    return SFNT_OK;
}

SfntStatus buildCarets(const GdefLigGlyphTable &lig, GdefCaretValueList *out)
{
    if (lig.caretCount == 0 || !lig.caretValues)
        return SFNT_OK;
    out->entries = layoutArray<GdefCaretValue>(lig.caretCount);
    if (!out->entries)
        return SFNT_NO_MEMORY;
    out->count = lig.caretCount;
    for (uint16_t k = 0; k < out->count; ++k) {
        const GdefCaretValueTable &v = lig.caretValues[k];
        GdefCaretValue &c = out->entries[k];
        c.format = v.format;
        // Fields that the format does not use get fixed values: format 1 with coordinate 250 gives
        // 250 and 0xFFFF, format 2 with point 7 gives 0 and 7. A caret of unknown format ends up
        // with 0 and 0xFFFF.
        c.coordinate = v.format == 1 || v.format == 3 ? v.coordinate : 0;
        c.pointIndex = v.format == 2 ? v.pointIndex : 0xFFFF;
        // Only format 3 has a device table; the delta lists of other carets stay zeroed, which
        // SfntFreeGdef relies on.
        if (v.format == 3)
            if (SfntStatus rc = DeviceDeltaListAlloc(&v.device, &c.deviceDeltas))
                return rc;
    }
    return SFNT_OK;
}

SfntStatus buildLigCaretGlyphs(const GdefTables *t, GdefLigCaretGlyphList *out)
{
    const GdefLigCaretList *l = t->ligCaretList;
    // The list is null when GDEF has no ligature caret offset; the display list then stays empty
    // and the build succeeds.
    if (!l || l->ligGlyphCount == 0 || !l->ligGlyphs)
        return SFNT_OK;
    CoverageGlyphs glyphs;
    if (SfntStatus rc = CoverageIndexListAlloc(&l->coverage, &glyphs.list))
        return rc;
    out->entries = layoutArray<GdefLigCaretGlyph>(l->ligGlyphCount);
    if (!out->entries)
        return SFNT_NO_MEMORY;
    out->count = l->ligGlyphCount;
    for (uint16_t i = 0; i < out->count; ++i) {
        out->entries[i].glyphID = glyphs.at(i);
        if (SfntStatus rc = buildCarets(l->ligGlyphs[i], &out->entries[i].carets))
            return rc;
    }
    return SFNT_OK;
}

SfntStatus buildDisplay(const GdefTables *t, GdefTable *d)
{
    d->version = t->version;
    SfntStatus rc = ClassDefGlyphListAlloc(t->glyphClassDef, t->glyphClassDefFormat, &d->glyphClasses);
    if (rc == SFNT_OK)
        rc = buildAttachGlyphs(t, &d->attachGlyphs);
    if (rc == SFNT_OK)
        rc = buildLigCaretGlyphs(t, &d->ligCaretGlyphs);
    if (rc == SFNT_OK)
        rc = ClassDefGlyphListAlloc(t->markAttachClassDef, t->markAttachClassDefFormat, &d->markAttachClasses);
    // The sets are optional and are read through the pointer here, so they need the null test. The
    // class definitions are passed on even when absent, as a null pointer with its format.
    if (rc == SFNT_OK && t->markGlyphSets)
        rc = CoverageIndexListListAlloc(t->markGlyphSets->markSetCount, t->markGlyphSets->coverages,
                                        &d->markGlyphSets);
    return rc;
}

} // namespace

SfntStatus SfntExtIntGdefTables(const uint8_t *bytes, uint32_t length, GdefTables **out)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    if (!bytes)
        return SFNT_INVALID;
    auto *t = layoutArray<GdefTables>(1);
    if (!t)
        return SFNT_NO_MEMORY;
    // The budget starts afresh for each table and is shared by all its subtables.
    GdefSource source{sfntCursor(bytes, length), kGdefElementBudget};
    const SfntStatus rc = decodeTables(source, t);
    if (rc) {
        // t may be filled only in part here; freeing copes with that because whatever was not
        // reached is still zero.
        SfntFreeGdefClassDefs(&t);
        return rc;
    }
    *out = t;
    return SFNT_OK;
}

void SfntFreeGdefClassDefs(GdefTables **tables)
{
    if (!tables || !*tables)
        return;
    GdefTables *t = *tables;
    freeClassDefPointer(&t->glyphClassDef);
    freeCoverageTable(&t->attachCoverage);
    // The array is tested along with the count because a failed decode can leave a count without
    // its array. Inner arrays go first, while the records that point to them still exist.
    for (uint16_t i = 0; t->attachPoints && i < t->attachGlyphCount; ++i)
        std::free(t->attachPoints[i].pointIndices);
    std::free(t->attachPoints);
    std::free(t->attachPointOffsets);
    if (GdefLigCaretList *l = t->ligCaretList) {
        freeCoverageTable(&l->coverage);
        for (uint16_t i = 0; l->ligGlyphs && i < l->ligGlyphCount; ++i) {
            GdefLigGlyphTable &g = l->ligGlyphs[i];
            // Carets without a device table hold a zeroed record, so the loop frees them all
            // without looking at the format.
            for (uint16_t k = 0; g.caretValues && k < g.caretCount; ++k)
                freeDeviceTable(&g.caretValues[k].device);
            std::free(g.caretValues);
            std::free(g.caretValueOffsets);
        }
        std::free(l->ligGlyphs);
        std::free(l->ligGlyphOffsets);
        std::free(l);
    }
    freeClassDefPointer(&t->markAttachClassDef);
    if (GdefMarkGlyphSets *m = t->markGlyphSets) {
        // The count is stored before the arrays are allocated, so coverages can be null with a
        // count above 0.
        for (uint16_t i = 0; m->coverages && i < m->markSetCount; ++i)
            freeCoverageTable(&m->coverages[i]);
        std::free(m->coverages);
        std::free(m->coverageOffsets);
        std::free(m);
    }
    zovfree(tables);
}

SfntStatus SfntExtIntGdef(const uint8_t *bytes, uint32_t length, GdefTable **out)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    GdefTables *tables = nullptr;
    SfntStatus rc = SfntExtIntGdefTables(bytes, length, &tables);
    if (rc)
        return rc;
    auto *d = layoutArray<GdefTable>(1);
    // If d could not be allocated, the cleanup below still works, since SfntFreeGdef accepts a
    // pointer to null.
    rc = d ? buildDisplay(tables, d) : SFNT_NO_MEMORY;
    // Runs on success and failure alike, so nothing in the display record may point into the
    // decoded tables.
    SfntFreeGdefClassDefs(&tables);
    if (rc) {
        SfntFreeGdef(&d);
        return rc;
    }
    *out = d;
    return SFNT_OK;
}

void SfntFreeGdef(GdefTable **table)
{
    if (!table || !*table)
        return;
    GdefTable *d = *table;
    ClassDefGlyphListFree(&d->glyphClasses);
    // A build that failed may leave entries whose points were never filled; they are still zeroed
    // and free as empty lists.
    for (uint16_t i = 0; d->attachGlyphs.entries && i < d->attachGlyphs.count; ++i)
        CoverageIndexListFree(&d->attachGlyphs.entries[i].points);
    zovfree(&d->attachGlyphs.entries);
    for (uint16_t i = 0; d->ligCaretGlyphs.entries && i < d->ligCaretGlyphs.count; ++i) {
        GdefCaretValueList &carets = d->ligCaretGlyphs.entries[i].carets;
        // The deltas hang on the single carets, so they must go before the caret array, and each
        // caret array before the ligature entries that hold it.
        for (uint16_t k = 0; carets.entries && k < carets.count; ++k)
            DeviceDeltaListFree(&carets.entries[k].deviceDeltas);
        zovfree(&carets.entries);
    }
    zovfree(&d->ligCaretGlyphs.entries);
    ClassDefGlyphListFree(&d->markAttachClasses);
    GlyphClassDefinitionLayoutIndexListListFree(&d->markGlyphSets);
    zovfree(table);
}
