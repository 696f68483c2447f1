#include "ttdumplisters.h"

#include "sfntfile.h"
#include "sfntnum.h"
#include "ttdump.h"
#include "ttdumpgdef.h"
#include "ttdumpglyphs.h"
#include "ttdumplayout.h"

namespace {

// The 'EBDT' listing covers every glyph of the font, as 'maxp' counts them.
uint16_t ttdumpEBDTAllGlyphs(SfntFont *font, const char *path)
{
    SfntTableEntry *maxp = nullptr;
    uint32_t glyphs = 0;
    if (SfntFindTable(font, SfntStringToTag("maxp"), &maxp) && maxp->data && maxp->length >= 6)
        glyphs = uint32_t(maxp->data[4] << 8 | maxp->data[5]);
    return ttdumpEBDT(font, path, 0, glyphs);
}

} // namespace

// One row per tag, in tag order.
const TableListerRow kTableListers[] = {
    {"BASE", ttdumpBASE, false},
    {"EBDT", ttdumpEBDTAllGlyphs, false},
    {"EBLC", ttdumpEBLC, false},
    {"GDEF", ttdumpGDEF, true},
    {"GPOS", ttdumpGPOS, true},
    {"GSUB", ttdumpGSUB, true},
    {"LTSH", ttdumpLTSH, false},
    {"OS/2", ttdumpOS2, false},
    {"VDMX", ttdumpVDMX, false},
    {"VORG", ttdumpVORG, false},
    {"cmap", ttdumpCmap, false},
    {"cvt ", ttdumpCvt, false},
    {"fpgm", ttdumpFpgm, false},
    {"gasp", ttdumpGasp, false},
    {"glyf", ttdumpGlyphSummary, false},
    {"hdmx", ttdumpHdmx, false},
    {"head", ttdumpHead, false},
    {"hhea", ttdumpHhea, false},
    {"hmtx", ttdumpHmtx, false},
    {"kern", ttdumpKern, false},
    {"loca", ttdumpLoca, false},
    {"maxp", ttdumpMaxp, false},
    {"name", ttdumpName, false},
    {"post", ttdumpPost, false},
    {"prep", ttdumpPrep, false},
};
const size_t kTableListerCount = sizeof kTableListers / sizeof kTableListers[0];

namespace {

const TableListerRow *added = nullptr;
size_t addedCount = 0;

} // namespace

const TableListerRow *ttdumpFindLister(uint32_t tag)
{
    for (size_t i = 0; i < kTableListerCount; ++i)
        if (SfntStringToTag(kTableListers[i].tag) == tag)
            return &kTableListers[i];
    for (size_t i = 0; i < addedCount; ++i)
        if (SfntStringToTag(added[i].tag) == tag)
            return &added[i];
    return nullptr;
}

void ttdumpAddListers(const TableListerRow *rows, size_t count)
{
    added = rows;
    addedCount = rows ? count : 0;
}

size_t ttdumpAddedListerCount()
{
    return addedCount;
}

const TableListerRow *ttdumpAddedListers()
{
    return added;
}
