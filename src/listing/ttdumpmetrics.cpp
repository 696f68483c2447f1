// Listings of 'head', 'hhea', 'maxp', 'hmtx' and 'loca'.
#include "ttdump.h"

#include "sfnthead.h"
#include "sfntmetrics.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "ttlines.h"
#include "ttreaders.h"

namespace {

double fixed(uint32_t v)
{
    double d;
    SfntFixedToDouble(int32_t(v), &d);
    return d;
}

// Seconds from 1904-01-01 to 1970-01-01.
constexpr uint32_t kMacEpochOffset = 2082844800u;

void dateLines(FILE *f, const char *label, uint32_t date)
{
    ttLine(f, "%s%08lx", label, (unsigned long)date);
    char text[64];
    const int32_t seconds = int32_t(date - kMacEpochOffset);
    ttFragment(f, "        %s", ttTimeText(seconds, text, int(sizeof text)));
    fflush(f);
}

} // namespace

uint16_t ttdumpHead(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("head"), &entry))
        return 3;
    FILE *f = fopen(path, "a+");
    if (!f)
        return 10;
    HeadRecord *h = nullptr;
    const SfntStatus st = SfntExtIntHead(entry->data, entry->length, &h);
    if (st)
        return ttClose(f, st);
    ttBanner(f, 40, "   ********* 'head' - font header *********", entry);
    ttLine(f, "   Version:               %6.4f", fixed(h->version));
    ttLine(f, "   FontRevision:          %6.4f", fixed(h->fontRevision));
    ttLine(f, "   CheckSumAdjustment:  %08lX", (unsigned long)h->checkSumAdjustment);
    ttLine(f, "   MagicNumber:         %08lX", (unsigned long)h->magicNumber);
    ttLine(f, "   Flags:                   %04X", unsigned(h->flags));
    ttLine(f, "   UnitsPerEm:             %5d", int(h->unitsPerEm));
    dateLines(f, "   Created:             ", h->created);
    dateLines(f, "   Modified:            ", h->modified);
    ttLine(f, "   XMin:                  %6d", int(h->xMin));
    ttLine(f, "   XMax:                  %6d", int(h->xMax));
    ttLine(f, "   YMin:                  %6d", int(h->yMin));
    ttLine(f, "   YMax:                  %6d", int(h->yMax));
    ttLine(f, "   MacStyle:           %9d", int(h->macStyle));
    ttLine(f, "   LowestRecPPEM:      %9d", int(h->lowestRecPPEM));
    ttLine(f, "   FontDirectionHint:  %9d", int(h->fontDirectionHint));
    ttLine(f, "   IndexToLocFormat:   %9d", int(h->indexToLocFormat));
    ttLine(f, "   GlyphDataFormat:    %9d", int(h->glyphDataFormat));
    ttNewline(f);
    ttNewline(f);
    SfntFreeHead(&h);
    return ttClose(f, 0);
}

uint16_t ttdumpHhea(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("hhea"), &entry))
        return 7;
    FILE *f = fopen(path, "a+");
    if (!f)
        return 10;
    HheaRecord *h = nullptr;
    // The decoder's own status, which says what went wrong, rather than the
    // "Can't open file" of a file that did open.
    const SfntStatus st = SfntExtIntHhea(entry->data, entry->length, &h);
    if (st)
        return ttClose(f, st);
    ttBanner(f, 40, "   ****** 'hhea' - horizontal header ******", entry);
    ttLine(f, "   Version:                 %6.4f", fixed(h->version));
    ttLine(f, "   Ascender:                %6d", int(h->ascender));
    ttLine(f, "   Descender:               %6d", int(h->descender));
    ttLine(f, "   LineGap:                 %6d", int(h->lineGap));
    ttLine(f, "   AdvanceWidthMax:         %6d", int(h->advanceWidthMax));
    ttLine(f, "   MinLeftSideBearing:      %6d", int(h->minLeftSideBearing));
    ttLine(f, "   MinRightSideBearing:     %6d", int(h->minRightSideBearing));
    ttLine(f, "   XMaxExtend:              %6d", int(h->xMaxExtent));
    ttLine(f, "   CaretSlopeRise:          %6d", int(h->caretSlopeRise));
    ttLine(f, "   CaretSlopeRun:           %6d", int(h->caretSlopeRun));
    ttLine(f, "   MaxInterCharExpansion:   %6d", int(h->caretOffset));
    ttLine(f, "   MaxInterCharCompression: %6d", int(h->reserved1));
    ttLine(f, "   SpaceCharMax:            %6d", int(h->reserved2));
    ttLine(f, "   SpaceCharMin:            %6d", int(h->reserved3));
    ttLine(f, "   SlopRatio:               %6d", int(h->reserved4));
    ttLine(f, "   MetricDataFormat:        %6d", int(h->metricDataFormat));
    ttLine(f, "   NumberLongMetrics:       %6d", int(h->numberOfHMetrics));
    ttNewline(f);
    ttNewline(f);
    SfntFreeHhea(&h);
    return ttClose(f, 0);
}

uint16_t ttdumpMaxp(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("maxp"), &entry))
        return 5;
    MaxpRecord *m = nullptr;
    const SfntStatus st = SfntExtIntMaxp(entry->data, &m, entry->length);
    if (st)
        return st;
    FILE *f = fopen(path, "a+");
    if (!f) {
        SfntFreeMaxp(&m);
        return 10;
    }
    // The short form leaves the fields after numGlyphs as the decoder
    // zeroed them.
    ttBanner(f, 40, "   ******* 'maxp' - maximum profile *******", entry);
    ttLine(f, "   Version:               %6.4f", fixed(m->version));
    ttLine(f, "   NumGlyphs:             %6d", int(m->numGlyphs));
    ttLine(f, "   MaxPoints:             %6d", int(m->maxPoints));
    ttLine(f, "   MaxContours:           %6d", int(m->maxContours));
    ttLine(f, "   MaxCompositePoints:    %6d", int(m->maxCompositePoints));
    ttLine(f, "   MaxCompositeContours:  %6d", int(m->maxCompositeContours));
    ttLine(f, "   MaxZones:              %6d", int(m->maxZones));
    ttLine(f, "   MaxTwilightPoints:     %6d", int(m->maxTwilightPoints));
    ttLine(f, "   MaxStorage:            %6d", int(m->maxStorage));
    ttLine(f, "   MaxFunctionDefs:       %6d", int(m->maxFunctionDefs));
    ttLine(f, "   MaxInstructionDefs:    %6d", int(m->maxInstructionDefs));
    ttLine(f, "   MaxStackElements:      %6d", int(m->maxStackElements));
    ttLine(f, "   MaxSizeOfInstructions: %6d", int(m->maxSizeOfInstructions));
    ttLine(f, "   MaxComponentElements:  %6d", int(m->maxComponentElements));
    ttLine(f, "   MaxComponentDepth:     %6d", int(m->maxComponentDepth));
    ttNewline(f);
    ttNewline(f);
    SfntFreeMaxp(&m);
    return ttClose(f, 0);
}

uint16_t ttdumpHmtx(SfntFont *font, const char *path)
{
    SfntTableEntry *hmtx = nullptr, *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("hmtx"), &hmtx))
        return 6;
    if (!SfntFindTable(font, SfntStringToTag("hhea"), &entry))
        return 7;
    HheaRecord *h = nullptr;
    SfntStatus st = SfntExtIntHhea(entry->data, entry->length, &h);
    if (st)
        return st;
    const uint16_t numberOfHMetrics = h->numberOfHMetrics;
    SfntFreeHhea(&h);
    if (!SfntFindTable(font, SfntStringToTag("maxp"), &entry))
        return 5;
    MaxpRecord *m = nullptr;
    st = SfntExtIntMaxp(entry->data, &m, entry->length);
    if (st)
        return st;
    const uint16_t numGlyphs = m->numGlyphs;
    SfntFreeMaxp(&m);
    HmtxEntry *metrics = nullptr;
    st = SfntExtIntHmtx(hmtx->data, hmtx->length, numGlyphs, numberOfHMetrics, &metrics);
    if (st)
        return st;
    FILE *f = fopen(path, "a+");
    if (!f) {
        SfntFreeHmtx(&metrics);
        return 10;
    }
    ttBanner(f, 40, "   ***** 'hmtx' - horizontal metrics ******", hmtx);
    ttLine(f, "   index  advanceWidth  leftSideBearing");
    ttRule(f, '-', 36);
    ttNewline(f);
    for (uint32_t i = 0; i < numGlyphs; ++i) {
        if (i < numberOfHMetrics)
            ttLine(f, "   %6d  %6d    %6d", int(i), int(metrics[i].advanceWidth), int(metrics[i].leftSideBearing));
        else
            ttLine(f, "   %6d     \"   %6d", int(i), int(metrics[i].leftSideBearing));
    }
    ttNewline(f);
    SfntFreeHmtx(&metrics);
    return ttClose(f, 0);
}

uint16_t ttdumpLoca(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("head"), &entry))
        return 3;
    HeadRecord *h = nullptr;
    const SfntStatus st = SfntExtIntHead(entry->data, entry->length, &h);
    if (st)
        return st;
    const int16_t format = h->indexToLocFormat;
    SfntFreeHead(&h);
    if (!SfntFindTable(font, SfntStringToTag("loca"), &entry))
        return 4;
    FILE *f = fopen(path, "a+");
    if (!f)
        return 10;
    ttBanner(f, 40, "   ****** 'loca' - Index to Location ******", entry);
    const uint8_t *p = entry->data;
    const uint32_t n = format == 1 ? entry->length / 4 : entry->length / 2;
    ttLine(f, "   %d locations:", int(n));
    ttRule(f, '-', 13);
    ttNewline(f);
    for (uint32_t i = 0; p && i < n; ++i) {
        long offset;
        if (format == 1)
            offset = long((uint32_t(p[4 * i]) << 24) | (uint32_t(p[4 * i + 1]) << 16) | (uint32_t(p[4 * i + 2]) << 8)
                          | p[4 * i + 3]);
        else
            offset = 2L * ((p[2 * i] << 8) | p[2 * i + 1]);
        ttFragment(f, "   %5d->%6ld", int(i), offset);
        if ((i + 1) % 5 == 0)
            ttNewline(f);
    }
    ttNewline(f);
    ttNewline(f);
    ttNewline(f);
    return ttClose(f, 0);
}
