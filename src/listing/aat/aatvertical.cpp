// 'vhea' and 'vmtx', and the listing of every AAT and variation table.
#include "aatlister.h"
#include "sfnthead.h"
#include "sfntmetrics.h"
#include "ttdump.h"
#include "ttdumplisters.h"

#include <cstdlib>

// The table entry is looked up before the listing is opened, so a font without 'vhea' returns 36
// and leaves the file untouched. The file is opened for append before the table is decoded, so
// from then on each exit, a decoding failure included, goes through aatClose with the status to
// return. A null path counts as a failed open and gives 10.
uint16_t ttdumpVhea(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr;
    if (!font || !SfntFindTable(font, SfntStringToTag("vhea"), &entry))
        return 36;
    FILE *f = path ? fopen(path, "a+") : nullptr;
    if (!f)
        return 10;
    VheaRecord *v = nullptr;
    // A null data pointer is passed with length 0, so the decoder is not told of bytes that are
    // not there. The record is released on the failing path too, whether or not the decoder set
    // it.
    if (const SfntStatus s = SfntExtIntVhea(entry->data, entry->data ? entry->length : 0, &v)) {
        SfntFreeVhea(&v);
        return aatClose(f, s);
    }
    aatBanner(f, "   **** 'vhea' - vertical header table ****", entry);
    aatLine(f, "   Vertical header table Version");
    aatLine(f, "   -----------------------------");
    aatEmpty(f);
    aatLine(f, "   Version:                 %6.4f", aatFixed(int32_t(v->version)));
    aatEmpty(f);
    aatLine(f, "   Vertical font data");
    aatLine(f, "   ------------------");
    aatEmpty(f);
    aatLine(f, "   Ascender:                %6d", int(v->ascender));
    aatLine(f, "   Descender:               %6d", int(v->descender));
    aatLine(f, "   LineGap:                 %6d", int(v->lineGap));
    aatLine(f, "   AdvanceHeightMax:        %6d", int(v->advanceHeightMax));
    aatLine(f, "   MinTopSideBearing:       %6d", int(v->minTopSideBearing));
    aatLine(f, "   MinBottomSideBearing:    %6d", int(v->minBottomSideBearing));
    aatLine(f, "   YMaxExtend:              %6d", int(v->yMaxExtent));
    aatLine(f, "   CaretSlopeRise:          %6d", int(v->caretSlopeRise));
    aatLine(f, "   CaretSlopeRun:           %6d", int(v->caretSlopeRun));
    aatLine(f, "   CaretOffset:             %6d", int(v->caretOffset));
    // The labels count from 0 and the fields from 1, so reserved1 prints as Reserved0.
    aatLine(f, "   Reserved0:               %6d", int(v->reserved1));
    aatLine(f, "   Reserved1:               %6d", int(v->reserved2));
    aatLine(f, "   Reserved2:               %6d", int(v->reserved3));
    aatLine(f, "   Reserved3:               %6d", int(v->reserved4));
    aatLine(f, "   MetricDataFormat:        %6d", int(v->metricDataFormat));
    aatLine(f, "   NumberOfLongVerMetrics:  %6d", int(v->numberOfLongVerMetrics));
    aatEmpty(f, 2);
    SfntFreeVhea(&v);
    return aatClose(f, 0);
}

// Decodes three tables in the order they are needed: 'vhea' gives the number of long metrics,
// 'maxp' the number of glyphs, and only with both can 'vmtx' be split into its two arrays. The
// codes tell which table is absent: 35 for 'vmtx', 36 for 'vhea', 5 for 'maxp'. The listing is
// opened last, so none of these failures adds a line to it.
uint16_t ttdumpVmtx(SfntFont *font, const char *path)
{
    SfntTableEntry *vmtx = nullptr, *vhea = nullptr, *maxp = nullptr;
    if (!font || !SfntFindTable(font, SfntStringToTag("vmtx"), &vmtx))
        return 35;
    if (!SfntFindTable(font, SfntStringToTag("vhea"), &vhea))
        return 36;
    VheaRecord *v = nullptr;
    SfntStatus s = SfntExtIntVhea(vhea->data, vhea->data ? vhea->length : 0, &v);
    // The count is copied out before the record is freed, and the status is tested only
    // afterwards, so success and failure share one release.
    const uint16_t longMetrics = v ? v->numberOfLongVerMetrics : 0;
    SfntFreeVhea(&v);
    if (s)
        return s;
    if (!SfntFindTable(font, SfntStringToTag("maxp"), &maxp))
        return 5;
    MaxpRecord *m = nullptr;
    s = SfntExtIntMaxp(maxp->data, &m, maxp->data ? maxp->length : 0);
    const uint16_t numGlyphs = m ? m->numGlyphs : 0;
    SfntFreeMaxp(&m);
    if (s)
        return s;
    // More long metrics than glyphs leave no bearings after them.
    const uint16_t glyphs = numGlyphs < longMetrics ? longMetrics : numGlyphs;
    VmtxRecord *r = nullptr;
    s = SfntExtIntVmtx(vmtx->data, vmtx->data ? vmtx->length : 0, &r, glyphs, longMetrics);
    if (s) {
        SfntFreeVmtx(&r);
        return s;
    }
    FILE *f = path ? fopen(path, "a+") : nullptr;
    if (!f) {
        SfntFreeVmtx(&r);
        return 10;
    }
    aatBanner(f, "   *** 'vmtx' - vertical metrics table ****", vmtx);
    aatLine(f, "   NumberOfLongVerMetrics: %6d", int(longMetrics));
    aatEmpty(f);
    aatLine(f, "   vMetrics array");
    aatLine(f, "   --------------");
    aatEmpty(f);
    if (longMetrics) {
        aatLine(f, "   Glyph:    AdvanceHeight:   TopSideBearing:");
        aatLine(f, "   ------------------------------------------");
        for (uint32_t i = 0; i < longMetrics; ++i)
            aatLine(f, "   %6d      %6d          %6d", int(i), int(r->advanceHeight[i]), int(r->topSideBearing[i]));
    }
    aatEmpty(f);
    aatLine(f, "   Top-side bearings array");
    aatLine(f, "   -----------------------");
    aatEmpty(f);
    // This cannot go below zero, because glyphs was raised to at least longMetrics. Entries are
    // numbered from 0 within their own array: with 3 long metrics and 10 glyphs, rest is 7 and
    // entry 0 belongs to glyph 3.
    const uint32_t rest = uint32_t(glyphs - longMetrics);
    if (rest) {
        aatLine(f, "   Entry:    top side bearing:");
        aatLine(f, "   ---------------------------");
        for (uint32_t i = 0; i < rest; ++i)
            aatLine(f, "   %6d      %6d", int(i), int(r->shortTopSideBearing[i]));
    }
    aatEmpty(f);
    SfntFreeVmtx(&r);
    return aatClose(f, 0);
}

uint16_t ttdumpAatListAll(SfntFont *font, const char *path)
{
    // The header has to come first: ttdumpHeader opens the file with "w+" and empties it, while
    // ttdumpVhea and ttdumpVmtx append. Run later, it would erase what they wrote. Its failure is
    // the only one passed to the caller.
    if (const uint16_t s = ttdumpHeader(font, path))
        return s;
    static const struct {
        const char *tag;
        uint16_t (*list)(SfntFont *, const char *);
    } listers[] = {
        {"bsln", ttdumpBsln}, {"cvar", ttdumpCvar}, {"fdsc", ttdumpFdsc}, {"feat", ttdumpFeat},
        {"fvar", ttdumpFvar}, {"gvar", ttdumpGvar}, {"just", ttdumpJust}, {"lcar", ttdumpLcar},
        {"opbd", ttdumpOpbd}, {"prop", ttdumpProp}, {"trak", ttdumpTrak}, {"vhea", ttdumpVhea},
        {"vmtx", ttdumpVmtx},
    };
    // A lister that fails, also because its table is absent, costs one message on standard output
    // and the loop goes on. With 'vmtx' present but no 'vhea', both rows report 36, since
    // ttdumpVmtx needs 'vhea' as well.
    for (const auto &l : listers)
        if (const uint16_t s = l.list(font, path))
            printf("\n>>> INFO:  can't list '%s' table (%d) !\n", l.tag, int(s));
    return 0;
}

namespace {

// In tag order, as the table of the listing library.
const TableListerRow kAatListers[] = {
    {"bsln", ttdumpBsln, false}, {"cvar", ttdumpCvar, false}, {"fdsc", ttdumpFdsc, false},
    {"feat", ttdumpFeat, false}, {"fvar", ttdumpFvar, false}, {"gvar", ttdumpGvar, false},
    {"just", ttdumpJust, false}, {"lcar", ttdumpLcar, false}, {"mort", ttdumpMort, false},
    {"opbd", ttdumpOpbd, false}, {"prop", ttdumpProp, false}, {"trak", ttdumpTrak, false},
    {"vhea", ttdumpVhea, false}, {"vmtx", ttdumpVmtx, false},
};

} // namespace

void ttdumpAatRegisterListers()
{
    // The row count is taken from the array itself, so a new row needs no second edit here.
    ttdumpAddListers(kAatListers, sizeof kAatListers / sizeof kAatListers[0]);
}
