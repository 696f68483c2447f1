// Coverage, class definition, device table and anchor listings.
#include "layoutcoverage.h"
#include "ttdumplayout.h"
#include "ttdumpwrite.h"

void dumpCoverageTable(const CoverageTable *coverage, FILE *f, int i)
{
    ttLine(f, i, "dumpCoverageTable: List of the Coverage Table");
    ttLine(f, i, "--------------------------------------------");
    if (!coverage) {
        ttLine(f, i, "Pointer to Coverage Table is NULL, returning. ");
        return;
    }
    ttLine(f, i, "Format of this Coverage Table: %d", coverage->coverageFormat);
    if (coverage->coverageFormat == 1 && coverage->format) {
        const auto *c = static_cast<const CoverageFormat1 *>(coverage->format);
        ttLine(f, i + 4, "Number of Glyphs in the Glyph array: %d", c->glyphCount);
        for (int k = 0; c->glyphArray && k < c->glyphCount; ++k)
            ttLine(f, i + 8, "Glyph ID # %d: %d <%s>", k, c->glyphArray[k], ttGlyphName(c->glyphArray[k]));
    } else if (coverage->coverageFormat == 2 && coverage->format) {
        const auto *c = static_cast<const CoverageFormat2 *>(coverage->format);
        ttLine(f, i + 4, "Number of Range Records: %d", c->rangeCount);
        for (int k = 0; c->rangeRecords && k < c->rangeCount; ++k) {
            const RangeRecord &r = c->rangeRecords[k];
            ttLine(f, i + 8,
                   "Range Record # %d First GlyphID %d <%s> Last GlyphID %d <%s> Coverage Index of first GlyphID %d", k,
                   r.startGlyphId, ttGlyphName(r.startGlyphId), r.endGlyphId, ttGlyphName(r.endGlyphId),
                   r.startCoverageIndex);
        }
    }
    ttLine(f, i, "(End of dump of the Coverage Table)");
    ttEnd(f);
}

void dumpCoverageTableIndent8(const CoverageTable *coverage, FILE *f)
{
    dumpCoverageTable(coverage, f, 8);
}

uint16_t dumpClassDefinitionTableIndent(uint16_t format, const ClassDefTable *classDef, FILE *f, int i)
{
    ttLine(f, i, "Dump of the ClassDefinition Table");
    ttLine(f, i, "---------------------------------");
    if ((format != 1 && format != 2) || !classDef) {
        ttLine(f, i, "******* ClassDefinition Table  other than format 1/2 not supported ************");
        return 0;
    }
    if (format == 1) {
        const auto *c = static_cast<const ClassDefFormat1 *>(classDef);
        ttLine(f, i + 4, "ClassFormat %d ", c->format);
        ttLine(f, i + 4, "StartGlyph  %d ", c->startGlyphId);
        ttLine(f, i + 4, "GlyphCount  %d ", c->glyphCount);
        for (int k = 0; c->classValueArray && k < c->glyphCount; ++k)
            ttLine(f, i + 8, "ClassValueArray[%d] = %d", k, c->classValueArray[k]);
    } else {
        const auto *c = static_cast<const ClassDefFormat2 *>(classDef);
        ttLine(f, i + 4, "ClassRangeCount %d ", c->classRangeCount);
        for (int k = 0; c->classRangeRecords && k < c->classRangeCount; ++k) {
            const ClassRangeRecord &r = c->classRangeRecords[k];
            ttLine(f, i + 8, "ClassRange %d Start %d End %d Class %d ", k, r.startGlyphId, r.endGlyphId, r.classValue);
        }
    }
    ttLine(f, i, "(End Dump of the ClassDefinition Table)");
    ttEnd(f);
    return 0;
}

uint16_t dumpClassDefinitionTableFixed(uint16_t format, const ClassDefTable *classDef, FILE *f)
{
    ttLine(f, 0, "    *********** Dump of the ClassDefinition Table  ********************");
    ttEnd(f);
    if ((format != 1 && format != 2) || !classDef) {
        ttLine(f, 0, "    ******* ClassDefinition Table  other than format 1/2 not supported ************");
        ttEnd(f);
        return 0;
    }
    if (format == 1) {
        const auto *c = static_cast<const ClassDefFormat1 *>(classDef);
        ttLine(f, 0, "        ClassFormat %d ", c->format);
        ttLine(f, 0, "        StartGlyph  %d ", c->startGlyphId);
        ttLine(f, 0, "        GlyphCount  %d ", c->glyphCount);
        for (int k = 0; c->classValueArray && k < c->glyphCount; ++k) {
            ttLine(f, 0, "            ClassValueArray[%d] = %d", k, c->classValueArray[k]);
            ttEnd(f);
        }
    } else {
        const auto *c = static_cast<const ClassDefFormat2 *>(classDef);
        ttLine(f, 0, "    ClassRangeCount %d ", c->classRangeCount);
        ttEnd(f);
        for (int k = 0; c->classRangeRecords && k < c->classRangeCount; ++k) {
            const ClassRangeRecord &r = c->classRangeRecords[k];
            ttLine(f, 0, "        ClassRange %d Start %d End %d Class %d ", k, r.startGlyphId, r.endGlyphId,
                   r.classValue);
        }
    }
    return 0;
}

uint16_t dumpChainContextClassDefTab(const ClassDefTable *classDef, FILE *f, int i)
{
    const int format = classDef ? classDef->format : 0;
    if (format == 1) {
        const auto *c = static_cast<const ClassDefFormat1 *>(classDef);
        ttLine(f, i, "Dump of the ChainContextSubstFormat1SubTab");
        ttLine(f, i, "------------------------------------------");
        ttLine(f, i, "Format of this table: %d ", c->format);
        ttLine(f, i, "Start Glyph: %d ", c->startGlyphId);
        ttLine(f, i, "Glyph Count: %d ", c->glyphCount);
        for (int k = 0; c->classValueArray && k < c->glyphCount; ++k)
            ttLine(f, i + 4, "ClassValueArray[%d]: %d", k, c->classValueArray[k]);
        ttLine(f, i, "(End dump of the ChainContextSubstFormat1SubTab)");
    } else if (format == 2) {
        const auto *c = static_cast<const ClassDefFormat2 *>(classDef);
        ttLine(f, i, "Dump of the ChainContextSubstFormat2SubTab");
        ttLine(f, i, "------------------------------------------");
        ttLine(f, i, "Format of this table: %d ", c->format);
        ttLine(f, i, "ClassRangeCount: %d ", c->classRangeCount);
        for (int k = 0; c->classRangeRecords && k < c->classRangeCount; ++k) {
            const ClassRangeRecord &r = c->classRangeRecords[k];
            ttLine(f, i, "ClassRangeRecord[%d]: Start %d End %d Class %d", k, r.startGlyphId, r.endGlyphId,
                   r.classValue);
        }
        ttLine(f, i, "(End dump of the ChainContextSubstFormat2SubTab)");
    } else {
        ttLine(f, i, "Error: Bad ClassDefTab %d: ", format);
    }
    return 0;
}

uint16_t dumpDeviceTable(const DeviceTable *d, FILE *f, int i)
{
    ttLine(f, i, "Dump of DeviceTable");
    ttLine(f, i, "-------------------");
    ttLine(f, i + 4, "StartSize  : %d", d->startSize);
    ttLine(f, i + 4, "EndSize    : %d", d->endSize);
    ttLine(f, i + 4, "DeltaFormat: %d", d->deltaFormat);
    // An end below the start would wrap the 16-bit size count: such a
    // record holds no words.
    uint32_t words = 0;
    if (d->endSize >= d->startSize) {
        SfntStatus status = 0;
        words = DeviceDeltaWordCount(uint32_t(d->endSize - d->startSize + 1), d->deltaFormat, &status);
    }
    if (!d->deltaValues)
        words = 0;
    const int bits = d->deltaFormat == 1 ? 2 : d->deltaFormat == 2 ? 4 : 8;
    const int positions = 16 / bits;
    int size = d->startSize;
    for (uint32_t w = 0; w < words; ++w) {
        const unsigned word = d->deltaValues[w];
        ttLine(f, i + 8, "val [%d]: 0x%x", int(w), word);
        for (int p = 0; p < positions; ++p, ++size) {
            const int shift = 16 - bits * (p + 1);
            int delta = int((word >> shift) & ((1u << bits) - 1));
            if (delta >= (1 << (bits - 1)))
                delta -= 1 << bits;
            if (size <= d->endSize)
                ttLine(f, i + 8, "    at %d ppem:  0x%x  =   %d", size, p, delta);
        }
    }
    ttLine(f, i, "(End dump of DeviceTable)");
    return 0;
}

void dumpAnchorTable(const AnchorTable *a, FILE *f, int i)
{
    ttLine(f, i, "Format of this Anchor Table: %d", a->anchorFormat);
    ttLine(f, i, "X/Yanc %5d/%5d ", a->xCoordinate, a->yCoordinate);
    if (a->anchorFormat == 2)
        ttLine(f, i, " AnchorTableFmt2: Index to glyph contour point %d ", a->anchorPoint);
    if (a->anchorFormat == 3) {
        ttLine(f, 0, " AnchorTableFmt3: Offset to XDeviceTable %d ", a->xDeviceOffset);
        if (a->xDevice)
            dumpDeviceTable(a->xDevice, f, i + 4);
        ttLine(f, 0, " AnchorTableFmt3: Offset to YDeviceTable %d ", a->yDeviceOffset);
        if (a->yDevice)
            dumpDeviceTable(a->yDevice, f, i + 4);
    }
}
