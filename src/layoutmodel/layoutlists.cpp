/*
 * Expands coverage, class definition and device records into flat arrays, and finds glyphs in them
 * by binary search. The builders first work out how much room is needed, then allocate and fill;
 * the fill steps do not check bounds, so sizing and filling must agree on which items count.
 * Coverages and (glyph, class) pairs are read straight from the records, while the per-class lists
 * and device deltas come through walkers that call back for each item. Both builders of nested
 * lists clean up through the same nested free.
 */
#include "layoutlists.h"

#include "layoutalloc.h"
#include "layoutcoverage.h"
#include "layoutwalkers.h"

#include <cstdlib>

SfntStatus CoverageIndexListAlloc(const CoverageTable *coverage, CoverageIndexList *out)
{
    if (!out)
        return SFNT_INVALID;
    *out = CoverageIndexList{};
    if (!coverage || !coverage->format || (coverage->coverageFormat != 1 && coverage->coverageFormat != 2))
        return SFNT_OK;
    int32_t n = 0;
    GetNumberOfCoverageValues(coverage, &n);
    // The output count has 16 bits: a single range 0 to 65535 covers 65536 glyphs and would wrap
    // to 0, so it is refused.
    if (n > 0xFFFF)
        return SFNT_INVALID;
    if (n == 0)
        return SFNT_OK;
    uint16_t *glyphs = layoutArray<uint16_t>(size_t(n));
    if (!glyphs)
        return SFNT_NO_MEMORY;
    if (coverage->coverageFormat == 1) {
        const auto *f = static_cast<const CoverageFormat1 *>(coverage->format);
        for (int32_t i = 0; i < n; ++i)
            glyphs[i] = f->glyphArray[i];
    } else {
        const auto *f = static_cast<const CoverageFormat2 *>(coverage->format);
        int32_t at = 0;
        // A range whose end lies below its start adds nothing here. The count that sized the array
        // has to treat such ranges the same way, because at is not checked against n.
        for (uint16_t i = 0; i < f->rangeCount; ++i)
            // 32-bit glyph so that a range ending at 65535 ends.
            for (uint32_t g = f->rangeRecords[i].startGlyphId; g <= f->rangeRecords[i].endGlyphId; ++g)
                glyphs[at++] = uint16_t(g);
    }
    out->count = uint16_t(n);
    out->glyphs = glyphs;
    return SFNT_OK;
}

void CoverageIndexListFree(CoverageIndexList *list)
{
    if (!list)
        return;
    zovfree(&list->glyphs);
    list->count = 0;
}

SfntStatus CoverageIndexListListAlloc(uint16_t count, const CoverageTable *coverages, CoverageIndexListList *out)
{
    if (!out)
        return SFNT_INVALID;
    *out = CoverageIndexListList{};
    if (count == 0 || !coverages)
        return SFNT_OK;
    out->lists = layoutArray<CoverageIndexList>(count);
    if (!out->lists)
        return SFNT_NO_MEMORY;
    // Set before the lists are built, so that the free on failure reaches those already filled.
    // The later ones are still zero from the allocation and hold nothing to release.
    out->count = count;
    for (uint16_t i = 0; i < count; ++i) {
        const SfntStatus rc = CoverageIndexListAlloc(&coverages[i], &out->lists[i]);
        if (rc) {
            GlyphClassDefinitionLayoutIndexListListFree(out);
            return rc;
        }
    }
    return SFNT_OK;
}

void GlyphClassDefinitionLayoutIndexListListFree(CoverageIndexListList *list)
{
    if (!list)
        return;
    for (uint32_t i = 0; list->lists && i < list->count; ++i)
        CoverageIndexListFree(&list->lists[i]);
    zovfree(&list->lists);
    list->count = 0;
}

SfntStatus ClassDefGlyphListAlloc(const ClassDefTable *classDef, uint16_t format, ClassDefGlyphList *out)
{
    if (!out)
        return SFNT_INVALID;
    *out = ClassDefGlyphList{};
    if (!classDef)
        return SFNT_OK;
    // The format decides which record type the pointer is cast to below, so a mismatch has to end
    // the build before any cast.
    if (classDef->format != format)
        return SFNT_INVALID;
    // Room for every glyph the definition names, found without a walk, so
    // that the glyphs are visited once.
    size_t room = 0;
    // This is an upper bound, since glyphs of class 0 are counted here but not stored. In format
    // 1, a start of 65530 with 10 values reserves 10 entries, though only the 6 ids up to 65535
    // can be visited.
    if (format == 1) {
        const auto *f = static_cast<const ClassDefFormat1 *>(classDef);
        room = f->classValueArray ? f->glyphCount : 0;
    } else if (format == 2) {
        const auto *f = static_cast<const ClassDefFormat2 *>(classDef);
        // Reversed ranges are left out because their unsigned difference would wrap and shrink the
        // total; the fill loop skips them too.
        for (uint16_t i = 0; f->classRangeRecords && i < f->classRangeCount; ++i)
            if (f->classRangeRecords[i].endGlyphId >= f->classRangeRecords[i].startGlyphId)
                room += size_t(f->classRangeRecords[i].endGlyphId) - f->classRangeRecords[i].startGlyphId + 1;
        // One range 0 to 65535 gives exactly 65536 and passes; one more glyph in another range is
        // refused, even if that range has class 0.
        if (room > 0x10000)
            return SFNT_INVALID;
    }
    if (room == 0)
        return SFNT_OK;
    ClassDefGlyph *entries = layoutArray<ClassDefGlyph>(room);
    if (!entries)
        return SFNT_NO_MEMORY;
    uint32_t n = 0;
    if (format == 1) {
        const auto *f = static_cast<const ClassDefFormat1 *>(classDef);
        // Glyph ids past 65535 do not exist; a start near the end cuts the array.
        for (uint32_t i = 0; i < f->glyphCount && f->startGlyphId + i <= 0xFFFF; ++i)
            if (f->classValueArray[i])
                entries[n++] = {uint16_t(f->startGlyphId + i), f->classValueArray[i]};
    } else {
        // Only format 2 with a non-null range array gets here, as other formats leave room at 0
        // and have already returned.
        const auto *f = static_cast<const ClassDefFormat2 *>(classDef);
        for (uint16_t i = 0; i < f->classRangeCount; ++i) {
            const ClassRangeRecord &r = f->classRangeRecords[i];
            if (r.classValue == 0)
                continue;
            for (uint32_t g = r.startGlyphId; g <= r.endGlyphId; ++g)
                entries[n++] = {uint16_t(g), r.classValue};
        }
    }
    // Every glyph named had class 0, so the block is released to keep an empty list's array null.
    if (n == 0) {
        std::free(entries);
        return SFNT_OK;
    }
    out->count = n;
    out->entries = entries;
    return SFNT_OK;
}

void ClassDefGlyphListFree(ClassDefGlyphList *list)
{
    if (!list)
        return;
    zovfree(&list->entries);
    list->count = 0;
}

SfntStatus DeviceDeltaListAlloc(const DeviceTable *device, DeviceDeltaList *out)
{
    if (!out)
        return SFNT_INVALID;
    *out = DeviceDeltaList{};
    if (device) {
        out->deltaFormat = device->deltaFormat;
        // Here startSize and endSize are indices, not sizes, so this case must return before they
        // are counted as a range.
        if (device->deltaFormat == kVariationIndexFormat) {
            out->outerIndex = device->startSize;
            out->innerIndex = device->endSize;
            return SFNT_OK;
        }
    }
    // The dereference further down relies on this count being 0 for a null device. Testing for 0
    // first also means that an unknown format without sizes gives an empty list, not a failure.
    const uint32_t sizes = DeviceTableSizeCount(device);
    if (sizes == 0)
        return SFNT_OK;
    if (device->deltaFormat < 1 || device->deltaFormat > 3 || sizes > 0xFFFF)
        return SFNT_INVALID;
    out->entries = layoutArray<DeviceDelta>(sizes);
    if (!out->entries)
        return SFNT_NO_MEMORY;
    // The count doubles as the write position, so the walk may report at most the number of sizes
    // allocated above.
    return LayoutWalkDeviceDeltas(device, out, [](void *t, uint16_t size, int8_t delta) {
        auto *l = static_cast<DeviceDeltaList *>(t);
        l->entries[l->count++] = {size, delta};
    });
}

void DeviceDeltaListFree(DeviceDeltaList *list)
{
    if (!list)
        return;
    zovfree(&list->entries);
    list->count = 0;
}

// The list must be ascending; CoverageIndexListAlloc copies the table's order without sorting. In
// {3, 8, 12, 20}, a search for 12 probes index 1 (8), moves low to 2 and finds it at index 2.
int32_t CoverageIndexListFind(const CoverageIndexList *list, uint16_t glyph)
{
    if (!list || !list->glyphs)
        return -1;
    int32_t low = 0;
    // Signed, so that an empty list gives -1 and the loop never starts.
    int32_t high = int32_t(list->count) - 1;
    while (low <= high) {
        const int32_t mid = (low + high) / 2;
        const uint16_t at = list->glyphs[mid];
        if (at == glyph)
            return mid;
        if (glyph > at)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1;
}

namespace {

// State passed to the walk callbacks through their void pointer. The lists belong to the caller's
// output; perClass is scratch memory freed before the builder returns.
struct ClassGlyphLists {
    CoverageIndexListList *lists;
    uint32_t *perClass; // glyphs counted per class
    uint16_t highest;
};

} // namespace

// The glyphs of every class are counted in one walk and placed in a second,
// rather than walking once per class value, which for high class values
// would take billions of steps.
SfntStatus GlyphClassDefinitionLayoutIndexListListAlloc(const ClassDefTable *classDef, uint16_t format,
                                                        uint16_t glyphCount, CoverageIndexListList *out)
{
    if (!out)
        return SFNT_INVALID;
    *out = CoverageIndexListList{};
    ClassGlyphLists g{out, nullptr, 0};
    LayoutWalkClassDef(classDef, format, 0, 0xFFFF, &g, [](void *t, uint16_t, uint16_t c) {
        auto *p = static_cast<ClassGlyphLists *>(t);
        if (c > p->highest)
            p->highest = c;
    });
    // Widened before adding, since class 65535 needs 65536 lists. If the walk reports nothing,
    // highest stays 0 and list 0 alone is built.
    const uint32_t lists = uint32_t(g.highest) + 1;
    out->lists = layoutArray<CoverageIndexList>(lists);
    g.perClass = layoutArray<uint32_t>(lists);
    uint8_t *named = glyphCount ? layoutArray<uint8_t>(glyphCount) : nullptr;
    SfntStatus rc = out->lists && g.perClass && (named || !glyphCount) ? SFNT_OK : SFNT_NO_MEMORY;
    if (!rc) {
        out->count = lists;
        LayoutWalkClassDef(classDef, format, 1, 0xFFFF, &g, [](void *t, uint16_t, uint16_t c) {
            ++static_cast<ClassGlyphLists *>(t)->perClass[c];
        });
    }
    // Starts at 1 because list 0 is sized later from the glyphs left over. A class value that no
    // glyph uses keeps a null array and count 0.
    for (uint32_t c = 1; !rc && c < lists; ++c) {
        // A glyph named twice counts twice; more than 65535 cannot be listed.
        if (g.perClass[c] > 0xFFFF)
            rc = SFNT_INVALID;
        else if (g.perClass[c] && !(out->lists[c].glyphs = layoutArray<uint16_t>(g.perClass[c])))
            rc = SFNT_NO_MEMORY;
    }
    if (!rc)
        LayoutWalkClassDef(classDef, format, 1, 0xFFFF, &g, [](void *t, uint16_t glyph, uint16_t c) {
            // Each count climbs from 0 to the class's perClass total, which holds only while this
            // walk takes the same arguments as the counting walk. Class 0 must stay excluded, as
            // its list has no array yet.
            CoverageIndexList &l = static_cast<ClassGlyphLists *>(t)->lists->lists[c];
            l.glyphs[l.count++] = glyph;
        });
    // Drops once per distinct glyph below glyphCount. With glyphCount 5, class 1 = {1, 3} and
    // class 2 = {3, 9}, the second 3 and the 9 are passed over, unnamed ends at 3 and list 0
    // becomes {0, 2, 4}.
    uint32_t unnamed = glyphCount;
    for (uint32_t c = 1; !rc && named && c < lists; ++c)
        for (uint16_t i = 0; i < out->lists[c].count; ++i) {
            const uint16_t glyph = out->lists[c].glyphs[i];
            if (glyph < glyphCount && !named[glyph]) {
                named[glyph] = 1;
                --unnamed;
            }
        }
    if (!rc && unnamed) {
        CoverageIndexList &zero = out->lists[0];
        zero.glyphs = layoutArray<uint16_t>(unnamed);
        if (!zero.glyphs)
            rc = SFNT_NO_MEMORY;
        for (uint32_t glyph = 0; !rc && glyph < glyphCount; ++glyph)
            if (!named[glyph])
                zero.glyphs[zero.count++] = uint16_t(glyph);
    }
    zovfree(&named);
    zovfree(&g.perClass);
    if (rc) {
        if (!out->count)
            zovfree(&out->lists);
        GlyphClassDefinitionLayoutIndexListListFree(out);
    }
    return rc;
}
