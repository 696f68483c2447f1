#include "ttdumplisters.h"

#include "sfntnum.h"
#include "ttdump.h"
#include "ttdumplayout.h"

// One row per tag, in tag order.
const TableListerRow kTableListers[] = {
    {"GPOS", ttdumpGPOS, true},
    {"GSUB", ttdumpGSUB, true},
    {"LTSH", ttdumpLTSH, false},
    {"OS/2", ttdumpOS2, false},
    {"VDMX", ttdumpVDMX, false},
    {"VORG", ttdumpVORG, false},
    {"cmap", ttdumpCmap, false},
    {"gasp", ttdumpGasp, false},
    {"hdmx", ttdumpHdmx, false},
    {"head", ttdumpHead, false},
    {"hhea", ttdumpHhea, false},
    {"hmtx", ttdumpHmtx, false},
    {"loca", ttdumpLoca, false},
    {"maxp", ttdumpMaxp, false},
    {"name", ttdumpName, false},
    {"post", ttdumpPost, false},
};
const size_t kTableListerCount = sizeof kTableListers / sizeof kTableListers[0];

const TableListerRow *ttdumpFindLister(uint32_t tag)
{
    for (size_t i = 0; i < kTableListerCount; ++i)
        if (SfntStringToTag(kTableListers[i].tag) == tag)
            return &kTableListers[i];
    return nullptr;
}
