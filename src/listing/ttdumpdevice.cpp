// Listings of 'hdmx', 'LTSH', 'VDMX' and 'gasp'.
#include "ttdump.h"

#include "sfntfile.h"
#include "sfntgasp.h"
#include "sfnthead.h"
#include "sfntnum.h"
#include "ttlines.h"
#include "ttreaders.h"

// The 'hdmx' table does not store a glyph count, so 'maxp' has to be decoded first. A missing
// 'maxp' gives 5 and a missing 'hdmx' gives 15.
uint16_t ttdumpHdmx(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("maxp"), &entry))
        return 5;
    MaxpRecord *m = nullptr;
    SfntStatus st = SfntExtIntMaxp(entry->data, &m, entry->length);
    if (st)
        return st;
    // The count is copied because the record is released on the next line, while the number is
    // needed for decoding and for the width loop.
    const uint16_t numGlyphs = m->numGlyphs;
    SfntFreeMaxp(&m);
    if (!SfntFindTable(font, SfntStringToTag("hdmx"), &entry))
        return 15;
    HdmxTable *t = nullptr;
    st = SfntExtIntHdmx(entry->data, &t, numGlyphs, entry->length);
    // A failed decode leaves f null without opening the path, so one branch cleans up for both
    // failures: the decoder's status is returned if there is one, otherwise 10. Mode "a+" adds to
    // an existing listing.
    FILE *f = st ? nullptr : fopen(path, "a+");
    if (!f) {
        SfntFreeHdmx(&t);
        return st ? st : 10;
    }
    ttBanner(f, 40, "   ** 'hdmx' - horizontal device metrics **", entry);
    ttLine(f, "   Version:                    %6d", int(t->version));
    ttLine(f, "   Number of device records:   %6d", int(t->numRecords));
    ttLine(f, "   Size of each device record: %6d", int(t->sizeDeviceRecord));
    ttNewline(f);
    ttLine(f, "   Pixel Size:    Maximum Width:");
    ttRule(f, '-', 29);
    for (uint16_t r = 0; r < t->numRecords; ++r)
        ttLine(f, "   %3d            %3d", int(t->records[r].pixelSize), int(t->records[r].maxWidth));
    ttNewline(f);
    ttNewline(f);
    ttLine(f, "   Glyph Index:  Advance Widths:");
    ttRule(f, '-', 31);
    // Widths are stored per device record, but the listing has one row per glyph, so the glyph
    // loop is outside and the records run across the row.
    for (uint32_t g = 0; g < numGlyphs; ++g) {
        ttFragment(f, "   %3d        ", int(g));
        for (uint16_t r = 0; r < t->numRecords; ++r) {
            ttFragment(f, "%4d", int(t->records[r].widths[g]));
            // Rows are broken after 16 widths only when there are more than 16 records. With 16
            // records a glyph stays on one line; with 20 it takes a line of 16 and a line of 4,
            // indented past the glyph column.
            if (t->numRecords > 16 && (r + 1) % 16 == 0) {
                ttNewline(f);
                ttFragment(f, "              ");
            }
        }
        ttNewline(f);
    }
    ttNewline(f);
    SfntFreeHdmx(&t);
    return ttClose(f, 0);
}

// Needs no 'maxp' because this table carries its own glyph count. A missing table gives 17.
uint16_t ttdumpLTSH(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("LTSH"), &entry))
        return 17;
    LtshTable *t = nullptr;
    const SfntStatus st = SfntExtIntLTSH(entry->data, &t, entry->length);
    FILE *f = st ? nullptr : fopen(path, "a+");
    if (!f) {
        SfntFreeLTSH(&t);
        return st ? st : 10;
    }
    ttBanner(f, 40, "   ****** 'LTSH' - Linear Threshold *******", entry);
    ttLine(f, "   version:       %8d", int(t->version));
    ttLine(f, "   numTables:     %8d", int(t->numGlyphs));
    ttNewline(f);
    ttLine(f, "   Glyph Index:    Vertical pel height:");
    ttRule(f, '-', 36);
    // The first row label is written before the loop because later ones are written after every
    // tenth value. With 12 glyphs, row 0 holds ten values and row 10 holds two.
    ttFragment(f, "   %5d:          ", 0);
    for (uint32_t g = 0; g < t->numGlyphs; ++g) {
        ttFragment(f, "%5d", int(t->yPels[g]));
        if ((g + 1) % 10 == 0) {
            ttNewline(f);
            ttFragment(f, "   %5d:          ", int(g + 1));
        }
    }
    ttNewline(f);
    ttNewline(f);
    SfntFreeLTSH(&t);
    return ttClose(f, 0);
}

// Prints all ratios as one table, then the group belonging to each. A missing table gives 21.
uint16_t ttdumpVDMX(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("VDMX"), &entry))
        return 21;
    VdmxTable *t = nullptr;
    const SfntStatus st = SfntExtIntVDMX(entry->data, &t, entry->length);
    FILE *f = st ? nullptr : fopen(path, "a+");
    if (!f) {
        SfntFreeVDMX(&t);
        return st ? st : 10;
    }
    ttBanner(f, 40, "   *** 'VDMX' - vertical device metrics ***", entry);
    ttLine(f, "   Version:   %6d", int(t->version));
    ttLine(f, "   NumRecs:   %6d", int(t->numRecs));
    ttLine(f, "   NumRatios: %6d", int(t->numRatios));
    ttNewline(f);
    ttLine(f, "   bCharSet   xRatio   yStartRatio   yEndRatio");
    ttRule(f, '-', 43);
    for (uint16_t r = 0; r < t->numRatios; ++r) {
        const VdmxRatio &q = t->ratios[r];
        ttLine(f, "    %3d        %3d      %3d           %3d", int(q.bCharSet), int(q.xRatio), int(q.yStartRatio),
               int(q.yEndRatio));
    }
    ttNewline(f);
    // Groups are walked by ratio, not by numRecs, so groups and offsets must both hold numRatios
    // entries.
    for (uint16_t r = 0; r < t->numRatios; ++r) {
        const VdmxGroup &g = t->groups[r];
        ttLine(f, "  **************");
        ttLine(f, "  *  group %3d *", int(r));
        ttLine(f, "  **************");
        ttNewline(f);
        ttLine(f, "   Offset: %d", int(t->offsets[r]));
        ttNewline(f);
        ttLine(f, "   recs: %5d  starz: %3d  endz: %3d", int(g.recs), int(g.startsz), int(g.endsz));
        ttNewline(f);
        ttLine(f, "   record   yPelHeight   yMax   yMin");
        ttRule(f, '-', 33);
        for (uint16_t k = 0; k < g.recs; ++k)
            ttLine(f, "    %3d      %3d          %3d    %3d", int(k), int(g.entries[k].yPelHeight),
                   int(g.entries[k].yMax), int(g.entries[k].yMin));
        ttNewline(f);
        ttNewline(f);
    }
    ttNewline(f);
    ttNewline(f);
    SfntFreeVDMX(&t);
    // The table is released before the close; the status handed to ttClose is 0, since nothing has
    // failed up to here.
    return ttClose(f, 0);
}

// A missing table gives 46, a file that cannot be opened gives 10, and a decoder error is passed
// on before the path is touched.
uint16_t ttdumpGasp(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("gasp"), &entry))
        return 46;
    GaspTable *t = nullptr;
    const SfntStatus st = SfntExtIntGasp(entry->data, &t, entry->length);
    if (st)
        return st;
    FILE *f = fopen(path, "a+");
    if (!f) {
        SfntFreeGasp(&t);
        return 10;
    }
    ttBanner(f, 35, "   * 'gasp' - Greyscale Table        *", entry);
    ttLine(f, "   Version:            %6d", int(t->version));
    ttLine(f, "   Number of Ranges:   %6d", int(t->numRanges));
    // RangeMaxPPeM is the upper end of a range, and a range begins just above the end of the
    // previous one, so the stored order matters when reading the listing.
    for (uint16_t r = 0; t->ranges && r < t->numRanges; ++r) {
        ttLine(f, "   RangeMaxPPeM:       %6d", int(t->ranges[r].rangeMaxPPEM));
        ttLine(f, "   Behaviour   :       %6d", int(t->ranges[r].rangeGaspBehavior));
    }
    ttNewline(f);
    SfntFreeGasp(&t);
    return ttClose(f, 0);
}
