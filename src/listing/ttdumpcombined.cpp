// GPOS with its feature and lookup lists listed apart, followed by a short
// GDEF listing and the VORG listing, on one listing file.
#include "layoutdecode.h"
#include "layoutrelease.h"
#include "sfntfile.h"
#include "sfntgdef.h"
#include "sfntnum.h"
#include "ttdumplayout.h"
#include "ttdumpreaders.h"
#include "ttdumpvorg.h"
#include "ttdumpwrite.h"

namespace {

// Each string starts with a space so it can follow the range text directly on the same line.
// Values outside 1 to 4, class 0 included, give the unknown text.
const char *glyphClassName(uint16_t c)
{
    switch (c) {
    case 1: return " (Simple glyph)";
    case 2: return " (Ligature glyph)";
    case 3: return " (Mark glyph)";
    case 4: return " (Component glyph)";
    default: return " (Unknown class)";
    }
}

// Writes the GDEF part of the combined listing. Both entry and g must be non-null; g stays owned
// by the caller and f stays open for the VORG lines that follow.
void shortGdef(const SfntTableEntry *entry, const GdefTables *g, FILE *f)
{
    ttLine(f, 0, "    **************************************");
    ttLine(f, 0, "    *  'GDEF' - Glyph Definition Table   *");
    ttLine(f, 0, "    **************************************");
    ttEnd(f);
    ttLine(f, 0, "    Offset: %8d", int(entry->offset));
    ttLine(f, 0, "    Length: %8d", int(entry->length));
    ttEnd(f);
    ttLine(f, 0, "    Version %x ", unsigned(g->version));
    ttLine(f, 0, "    Offset to class definition table %d ", g->glyphClassDefOffset);
    ttLine(f, 0, "    Offset to list of glyphs with attachment %d ", g->attachListOffset);
    ttLine(f, 0, "    Offset to list of positioning points for ligature carets %d ", g->ligCaretListOffset);
    ttEnd(f);
    ttLine(f, 0, "    Offset to class definition table for mark attachments %d ", g->markAttachClassDefOffset);
    ttEnd(f);
    ttLine(f, 0, "    *********** ClassDefinition Table ********************");
    ttEnd(f);
    // A class definition offset of 0 means the table is absent, so the format is not looked at in
    // that case.
    if (g->glyphClassDefOffset == 0) {
        ttLine(f, 0, "    Offset is 0, No GlyphClassDefinition Table present");
    } else {
        ttLine(f, 0, "    Format of the class definition table %d ", g->glyphClassDefFormat);
        // The cast below holds for format 2 alone. Format 1, or a format 2 table without decoded
        // data, goes to the fallback line with its format number.
        if (g->glyphClassDefFormat == 2 && g->glyphClassDef) {
            const auto *c = static_cast<const ClassDefFormat2 *>(g->glyphClassDef);
            ttLine(f, 0, "    ClassRangeCount %d ", c->classRangeCount);
            ttEnd(f);
            for (int k = 0; c->classRangeRecords && k < c->classRangeCount; ++k) {
                const ClassRangeRecord &r = c->classRangeRecords[k];
                ttPart(f, 0, "        ClassRange %d Start %d End %d Class %d ", k, r.startGlyphId, r.endGlyphId,
                       r.classValue);
                ttLine(f, 0, "%s", glyphClassName(r.classValue));
            }
        } else {
            ttLine(f, 0, "Not Yet Implemeted, format  %d ", g->glyphClassDefFormat);
        }
    }
    ttEnd(f);
    ttLine(f, 0, "    *********** AttachList ********************");
    ttEnd(f);
    ttLine(f, 0, "%s", g->attachListOffset == 0 ? "    Offset is 0, No AttachList present" : "    Not Yet implemented: AttachList ");
    ttEnd(f);
    ttEnd(f);
    ttLine(f, 0, "    *********** LigatureCaretList ********************");
    // Testing the pointer along with the offset keeps the count below from being read through
    // null; both cases print the same line.
    if (g->ligCaretListOffset == 0 || !g->ligCaretList) {
        ttLine(f, 0, "Offset is 0, No LigCaretList present");
        return;
    }
    ttLine(f, 0, "    LigGlyphCount is %d", g->ligCaretList->ligGlyphCount);
    if (g->ligCaretList->ligGlyphCount != 0)
        dumpCoverageTableIndent8(&g->ligCaretList->coverage, f);
}

// Closes the file first, whatever the status, so the handle is released on failure too. An earlier
// error wins over a close error: closed(f, 7006) gives 7006 even when fclose fails, while status 0
// with a failed fclose gives 40.
uint16_t closed(FILE *f, uint16_t status)
{
    const int rc = fclose(f);
    return status ? status : rc == 0 ? 0 : 40;
}

} // namespace

// Lists GPOS, then GDEF, then VORG into one file. A null font or a font without GPOS returns 0 and
// leaves the path untouched, whereas ttdumpGPOS reports 48 for the same case.
uint16_t ttdumpGPOSCombined(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr;
    if (!font || !SfntFindTable(font, SfntStringToTag("GPOS"), &entry))
        return 0;
    LayoutTable *t = nullptr;
    const SfntStatus status = SfntExtIntGpos(entry->data, entry->length, &t);
    // A decoder that reports success but hands back no table is turned into 7006, so t can be
    // dereferenced from here on.
    if (status || !t)
        return status ? status : 7006;
    FILE *f = ttOpenListing(path);
    if (!f) {
        freeGposTable(&t);
        return 10;
    }
    ttLine(f, 0, "    **************************************");
    ttLine(f, 0, "    *  'GPOS' - Glyph Positioning Table  *");
    ttLine(f, 0, "    **************************************");
    ttEnd(f);
    ttLine(f, 0, "    Offset: %8d", int(entry->offset));
    ttLine(f, 0, "    Length: %8d", int(entry->length));
    ttEnd(f);
    double version = 0;
    SfntFixedToDouble(int32_t(t->version), &version);
    ttLine(f, 0, "    version:       %6.2f", version);
    ttLine(f, 0, "    Offset to ScriptList table: %d", t->scriptListOffset);
    ttLine(f, 0, "    Offset to FeatureList table: %d", t->featureListOffset);
    ttLine(f, 0, "    Offset to LookupList table: %d", t->lookupListOffset);
    ttEnd(f);
    dumpScriptList(&t->scriptList, f);
    dumpFeatureListTable(&t->featureList, f);
    dumpGposLookupList(&t->lookupList, f);
    // The GPOS tables are released as soon as the last of them is printed; nothing below may use
    // t.
    freeGposTable(&t);
    ttEnd(f);
    ttLine(f, 0, "    Trying to dump the GDEF Table...");
    // This reuses entry, so the GPOS offset and length had to be printed before this call.
    if (SfntFindTable(font, SfntStringToTag("GDEF"), &entry)) {
        GdefTables *gdef = nullptr;
        const SfntStatus gdefStatus = SfntExtIntGdefTables(entry->data, entry->length, &gdef);
        if (gdefStatus || !gdef) {
            // The GPOS part is already in the file at this point. The listing is closed and the
            // GDEF error returned, so the VORG part is not reached.
            SfntFreeGdefClassDefs(&gdef);
            return closed(f, gdefStatus ? gdefStatus : 7006);
        }
        shortGdef(entry, gdef, f);
        SfntFreeGdefClassDefs(&gdef);
    } else {
        ttLine(f, 0, "    NO GDEF TABLE PRESENT");
    }
    ttLine(f, 0, "    Trying to dump the VORG Table...");
    // The VORG lines are written while evaluating the argument, before closed shuts the file, and
    // their status becomes the result unless it is 0 and the close fails.
    return closed(f, ttdumpVorgLines(font, f));
}
