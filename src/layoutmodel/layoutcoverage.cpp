/*
 * Reads coverage, class definition and device tables into model structs, looks glyphs up by
 * coverage index, and releases the structs again. The readers check that an array fits in the
 * remaining bytes before they allocate and fill it. The format number kept with each coverage or
 * class table decides which struct its data is cast to, in lookups as well as on release, so it
 * must not change while the data exists. Arrays belong to the table that points to them.
 */
#include "layoutcoverage.h"

#include "layoutalloc.h"
#include "sfntcursor.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Whether count records of size bytes follow at the cursor.
bool arrayFits(const SfntCursor *c, size_t count, size_t size)
{
    // The callers pass 16-bit counts or a delta word count with sizes of 2 or 6, so the product
    // stays small: 65535 ranges need 393210 bytes.
    return sfntFits(c, count * size);
}

} // namespace

// Fills a struct supplied by the caller. After any failure its format pointer is null, so
// freeCoverageTable() may still be called on it.
SfntStatus fillCoverageTable(const uint8_t *bytes, size_t length, CoverageTable *out)
{
    if (!out)
        return SFNT_INVALID;
    // The old pointer is overwritten, not released, so the struct must not own data when it comes
    // in.
    out->coverageFormat = 0;
    out->format = nullptr;
    SfntCursor c = sfntCursor(bytes, length);
    const uint16_t format = sfntU16(&c);
    const uint16_t count = sfntU16(&c);
    if (c.failed)
        return SFNT_INVALID;
    out->coverageFormat = format;
    if (format == 1) {
        if (!arrayFits(&c, count, 2))
            return SFNT_INVALID;
        auto *part = layoutArray<CoverageFormat1>(1);
        // An empty table is valid and keeps a null array; the check below therefore treats null as
        // a failed allocation only when count is above 0.
        uint16_t *glyphs = count ? layoutArray<uint16_t>(count) : nullptr;
        if (!part || (count && !glyphs)) {
            // Either allocation may have worked alone; freeing both is right because free()
            // accepts null.
            std::free(part);
            std::free(glyphs);
            return SFNT_NO_MEMORY;
        }
        for (uint16_t i = 0; i < count; ++i)
            glyphs[i] = sfntU16(&c);
        part->glyphCount = count;
        part->glyphArray = glyphs;
        out->format = part;
    } else if (format == 2) {
        // A range takes three 16-bit fields, 6 bytes: 4 ranges need 24 bytes after the header.
        if (!arrayFits(&c, count, 6))
            return SFNT_INVALID;
        auto *part = layoutArray<CoverageFormat2>(1);
        RangeRecord *ranges = count ? layoutArray<RangeRecord>(count) : nullptr;
        if (!part || (count && !ranges)) {
            std::free(part);
            std::free(ranges);
            return SFNT_NO_MEMORY;
        }
        for (uint16_t i = 0; i < count; ++i) {
            ranges[i].startGlyphId = sfntU16(&c);
            ranges[i].endGlyphId = sfntU16(&c);
            ranges[i].startCoverageIndex = sfntU16(&c);
        }
        part->rangeCount = count;
        part->rangeRecords = ranges;
        out->format = part;
    }
    // An unknown format also ends here with success. Its number is kept but the format pointer
    // stays null, so GetNumberOfCoverageValues() reports 0 for it.
    return SFNT_OK;
}

// Allocates the table as well as its array, and sets *out only on success. The caller owns the
// result and releases it with freeClassDefPointer().
SfntStatus ExtIntClassDefTab(const uint8_t *bytes, size_t length, ClassDefTable **out)
{
    if (!out)
        return SFNT_INVALID;
    SfntCursor c = sfntCursor(bytes, length);
    const uint16_t format = sfntU16(&c);
    if (c.failed)
        return SFNT_INVALID;
    if (format == 1) {
        // Format 1 gives one class to each glyph of an unbroken run: start 10 and count 3 describe
        // glyphs 10, 11 and 12.
        const uint16_t start = sfntU16(&c);
        const uint16_t count = sfntU16(&c);
        if (c.failed || !arrayFits(&c, count, 2))
            return SFNT_INVALID;
        auto *table = layoutArray<ClassDefFormat1>(1);
        uint16_t *classes = count ? layoutArray<uint16_t>(count) : nullptr;
        if (!table || (count && !classes)) {
            std::free(table);
            std::free(classes);
            return SFNT_NO_MEMORY;
        }
        // The caller sees only the base type, so this number is what tells freeClassDefPointer()
        // which struct it holds.
        table->format = 1;
        table->startGlyphId = start;
        table->glyphCount = count;
        for (uint16_t i = 0; i < count; ++i)
            classes[i] = sfntU16(&c);
        table->classValueArray = classes;
        *out = table;
        return SFNT_OK;
    }
    if (format == 2) {
        const uint16_t count = sfntU16(&c);
        if (c.failed || !arrayFits(&c, count, 6))
            return SFNT_INVALID;
        auto *table = layoutArray<ClassDefFormat2>(1);
        ClassRangeRecord *ranges = count ? layoutArray<ClassRangeRecord>(count) : nullptr;
        if (!table || (count && !ranges)) {
            std::free(table);
            std::free(ranges);
            return SFNT_NO_MEMORY;
        }
        table->format = 2;
        table->classRangeCount = count;
        for (uint16_t i = 0; i < count; ++i) {
            ranges[i].startGlyphId = sfntU16(&c);
            ranges[i].endGlyphId = sfntU16(&c);
            ranges[i].classValue = sfntU16(&c);
        }
        table->classRangeRecords = ranges;
        *out = table;
        return SFNT_OK;
    }
    // Here an unknown format is an error, unlike in fillCoverageTable(), and *out is left
    // untouched.
    printf("<ExtIntClassDefTab> Bad Class %d\n", format);
    return SFNT_BAD_FORMAT;
}

// Deltas are packed in 16-bit words: 8, 4 or 2 to a word for formats 1, 2 and 3, rounded up. Nine
// sizes take 2, 3 or 5 words. A result of 0 can mean no deltas or a bad format, and only status
// tells them apart; it may be null.
uint32_t DeviceDeltaWordCount(uint32_t sizeCount, uint16_t deltaFormat, SfntStatus *status)
{
    if (status)
        *status = SFNT_OK;
    switch (deltaFormat) {
    case 0:
    case kVariationIndexFormat:
        return 0;
    case 1:
        return (sizeCount + 7) / 8;
    case 2:
        return (sizeCount + 3) / 4;
    case 3:
        return (sizeCount + 1) / 2;
    default:
        if (status)
            *status = SFNT_INVALID;
        return 0;
    }
}

// Resets the struct first without releasing an older delta array, so it must not own one on entry.
SfntStatus ExtIntDeviceTable(const uint8_t *bytes, size_t length, DeviceTable *out)
{
    if (!out)
        return SFNT_INVALID;
    *out = DeviceTable{};
    SfntCursor c = sfntCursor(bytes, length);
    out->startSize = sfntU16(&c);
    out->endSize = sfntU16(&c);
    out->deltaFormat = sfntU16(&c);
    if (c.failed)
        return SFNT_INVALID;
    // Deltas of sizes that run backwards cannot be placed; a variation index
    // keeps its two indices in these fields.
    if (out->deltaFormat >= 1 && out->deltaFormat <= 3 && out->endSize < out->startSize)
        return SFNT_INVALID;
    if (out->deltaFormat == kVariationIndexFormat)
        return SFNT_OK;
    // Both end sizes are included: 12 to 16 makes 5 sizes, which in format 2 take 2 words. Sizes
    // running backwards get this far only with a format that has no packed deltas, and count as 0.
    const uint32_t sizes = out->endSize >= out->startSize ? uint32_t(out->endSize - out->startSize) + 1 : 0;
    SfntStatus status = SFNT_OK;
    const uint32_t words = DeviceDeltaWordCount(sizes, out->deltaFormat, &status);
    if (status) {
        printf("<ExtIntDeviceTable> unexpected DeltaFormat: %d\n", out->deltaFormat);
        return status;
    }
    // Format 0 carries no deltas, so the array stays null.
    if (words == 0)
        return SFNT_OK;
    if (!arrayFits(&c, words, 2))
        return SFNT_INVALID;
    out->deltaValues = layoutArray<uint16_t>(words);
    if (!out->deltaValues)
        return SFNT_NO_MEMORY;
    for (uint32_t i = 0; i < words; ++i)
        out->deltaValues[i] = sfntU16(&c);
    return SFNT_OK;
}

// Finds the glyph at a position in the coverage. The glyph is set to -1 first, and that is the
// answer for a bad index or format.
void GetSingleCoverageValue(const CoverageTable *coverage, int32_t index, int32_t *glyph)
{
    if (!glyph)
        return;
    *glyph = -1;
    if (coverage && coverage->coverageFormat == 1 && coverage->format) {
        const auto *f = static_cast<const CoverageFormat1 *>(coverage->format);
        if (index >= 0 && index < f->glyphCount && f->glyphArray)
            *glyph = f->glyphArray[index];
        else
            printf("GetSingleCoverageValue: bad coverage index (format 1) %d GlyphCount %d !\n", index,
                   f->glyphCount);
        return;
    }
    if (coverage && coverage->coverageFormat == 2 && coverage->format) {
        const auto *f = static_cast<const CoverageFormat2 *>(coverage->format);
        // Counts down the glyphs still to pass. With ranges 5 to 7 and 20 to 21, index 3 passes
        // the three glyphs of the first range, leaves 0 and gives glyph 20. The startCoverageIndex
        // values are not used, and a negative index skips the loop.
        int64_t left = index;
        for (uint16_t i = 0; left >= 0 && f->rangeRecords && i < f->rangeCount; ++i) {
            const RangeRecord &r = f->rangeRecords[i];
            // A backward range holds no glyphs. GetNumberOfCoverageValues() skips it too, so each
            // index below its count finds a glyph here.
            if (r.endGlyphId < r.startGlyphId)
                continue;
            const int64_t n = int64_t(r.endGlyphId) - r.startGlyphId + 1;
            if (left < n) {
                *glyph = int32_t(r.startGlyphId + left);
                return;
            }
            left -= n;
        }
        printf("GetSingleCoverageValue: bad coverage index (format 2)!\n");
        return;
    }
    printf("GetSingleCoverageValue: bad CoverageFormat !\n");
}

void GetNumberOfCoverageValues(const CoverageTable *coverage, int32_t *count)
{
    if (!count)
        return;
    *count = 0;
    if (coverage && coverage->coverageFormat == 1 && coverage->format) {
        const auto *f = static_cast<const CoverageFormat1 *>(coverage->format);
        *count = f->glyphArray ? f->glyphCount : 0;
        return;
    }
    if (coverage && coverage->coverageFormat == 2 && coverage->format) {
        const auto *f = static_cast<const CoverageFormat2 *>(coverage->format);
        // Ranges 5 to 7 and 20 to 21 add up to 3 + 2 = 5. Overlapping ranges are counted in full
        // each time.
        int64_t n = 0;
        for (uint16_t i = 0; f->rangeRecords && i < f->rangeCount; ++i)
            if (f->rangeRecords[i].endGlyphId >= f->rangeRecords[i].startGlyphId)
                n += int64_t(f->rangeRecords[i].endGlyphId) - f->rangeRecords[i].startGlyphId + 1;
        // At most 65535 ranges of 65536 glyphs: fits 32 bits.
        *count = int32_t(n);
        return;
    }
    printf("GetNumberOfCoverageValues: bad CoverageFormat !\n");
}

// Releases the format data but not the CoverageTable itself, which stays with the caller.
SfntStatus freeCoverageTable(CoverageTable *coverage)
{
    if (!coverage || !coverage->format)
        return SFNT_OK;
    if (coverage->coverageFormat == 1) {
        auto *f = static_cast<CoverageFormat1 *>(coverage->format);
        std::free(f->glyphArray);
    } else if (coverage->coverageFormat == 2) {
        auto *f = static_cast<CoverageFormat2 *>(coverage->format);
        std::free(f->rangeRecords);
    } else {
        fprintf(stderr, "freeCoverageTable: unknown format %d\n", coverage->coverageFormat);
        return SFNT_OK;
    }
    std::free(coverage->format);
    // With the pointer cleared, a second call returns at the top and frees nothing twice.
    coverage->format = nullptr;
    return SFNT_OK;
}

// Releases only the array inside the table. The format argument must match the struct that was
// allocated, since the cast rests on it; the count drops to 0 so that later loops do not enter the
// freed array.
SfntStatus freeClassDefTable(ClassDefTable *classDef, uint16_t format)
{
    if (!classDef)
        return SFNT_OK;
    if (format == 1) {
        auto *f = static_cast<ClassDefFormat1 *>(classDef);
        zovfree(&f->classValueArray);
        f->glyphCount = 0;
    } else if (format == 2) {
        auto *f = static_cast<ClassDefFormat2 *>(classDef);
        zovfree(&f->classRangeRecords);
        f->classRangeCount = 0;
    }
    return SFNT_OK;
}

void freeClassDefPointer(ClassDefTable **classDef)
{
    if (!classDef || !*classDef)
        return;
    // The array goes first, because both the format and the array pointer are read from the table
    // that the next line frees.
    freeClassDefTable(*classDef, (*classDef)->format);
    zovfree(classDef);
}

// Only the delta array is released; the struct belongs to the caller.
void freeDeviceTable(DeviceTable *device)
{
    if (device)
        zovfree(&device->deltaValues);
}
