// The VORG listing: header fields and one line per vertical origin.
#include "sfntfile.h"
#include "sfntmetrics.h"
#include "sfntnum.h"
#include "ttdumplayout.h"
#include "ttdumpvorg.h"
#include "ttdumpwrite.h"

uint16_t ttdumpVorgLines(SfntFont *font, FILE *f)
{
    SfntTableEntry *entry = nullptr;
    // A null font is treated like a font without the table.
    if (!font || !SfntFindTable(font, SfntStringToTag("VORG"), &entry)) {
        ttLine(f, 0, "    No VORG Table present");
        return 0;
    }
    VorgRecord *vorg = nullptr;
    const SfntStatus status = SfntExtIntVorg(entry->data, entry->length, &vorg);
    if (status || !vorg) {
        SfntFreeVorg(&vorg);
        return status ? status : 7006;
    }
    ttLine(f, 0, "    VORG Header");
    ttLine(f, 0, "    -----------");
    ttLine(f, 0, "    majorVersion %d", vorg->majorVersion);
    ttLine(f, 0, "    minorVersion %d", vorg->minorVersion);
    ttLine(f, 0, "    defaultVertOriginY %d", vorg->defaultVertOriginY);
    ttLine(f, 0, "    numVertOriginYMetrics %d", vorg->numVertOriginYMetrics);
    // Without entries only the header is listed. The zeros pad to five places including the sign,
    // so -120 appears as -0120.
    for (int i = 0; vorg->entries && i < vorg->numVertOriginYMetrics; ++i)
        ttLine(f, 0, "        #%d GlyphIndex %05d VertOriginY %05d", i, vorg->entries[i].glyphIndex,
               vorg->entries[i].vertOriginY);
    SfntFreeVorg(&vorg);
    return 0;
}

uint16_t ttdumpVORG(SfntFont *font, const char *path)
{
    FILE *f = ttOpenListing(path);
    if (!f)
        return 10;
    const uint16_t status = ttdumpVorgLines(font, f);
    // Closing is what puts a mapped listing in its target's place, so its result counts too. A
    // decoder status takes precedence over the 40 for a failed close, and the lines written before
    // that status are still kept if the close succeeds.
    const int rc = fclose(f);
    return status ? status : rc == 0 ? 0 : 40;
}
