// The GDEF listing, section by section at a growing and shrinking
// indentation, with the coverage, class definition and device listings of
// the layout tables for its parts.
#include "ttdumpgdef.h"

#include "sfntfile.h"
#include "sfntgdef.h"
#include "sfntnum.h"
#include "ttdumplayout.h"
#include "ttdumpwrite.h"

namespace {

// Writes the decoded GDEF table as indented text. ttdumpGDEF finds and decodes the table, prints
// the header offsets, then passes the same file, base indentation and GdefTables to one helper per
// section, in a fixed order. The helpers only read the decoded data, so it has to stay allocated
// until the last of them returns. In each section an offset of 0 yields a "not present" line
// between the banner and the end line. The two lookup functions at the end are separate from this
// path and work on a layout table's lookup list.
void classSection(FILE *f, int w, uint16_t offset, uint16_t format, const ClassDefTable *classDef)
{
    ttLine(f, w, "*********** Dump of Glyph ClassDefinition Table ********************");
    ttEnd(f);
    if (offset == 0) {
        ttLine(f, w + 4, "Offset is 0, No GlyphClassDefinition Table present");
    } else {
        ttLine(f, w + 4, "Pre-defined class values are:");
        ttEnd(f);
        ttLine(f, w + 4, "    1: Simple glyph");
        ttLine(f, w + 4, "    2: Ligature glyph");
        ttLine(f, w + 4, "    3: Mark glyph");
        ttLine(f, w + 4, "    4: Component glyph");
        dumpClassDefinitionTableIndent(format, classDef, f, w + 4);
    }
    ttLine(f, w, "(End dump of Glyph ClassDefinition Table)");
    ttEnd(f);
    ttEnd(f);
}

void attachSection(FILE *f, int w, const GdefTables *g)
{
    ttLine(f, w, "*********** Dump of AttachList ********************");
    ttEnd(f);
    if (g->attachListOffset == 0) {
        ttLine(f, w + 4, "Offset is 0, No AttachList present");
    } else {
        ttLine(f, w + 4, "Dump of the AttachListTable");
        ttLine(f, w + 4, "---------------------------");
        ttLine(f, w + 4, "Offset to CoverageTable: %d", g->attachCoverageOffset);
        ttLine(f, w + 4, "GlyphCount:              %d", g->attachGlyphCount);
        ttLine(f, w + 4, "Dump of Coverage Table follows:");
        dumpCoverageTable(&g->attachCoverage, f, w + 8);
        // Two passes over the same count: the offsets of all glyphs come first as one block, then
        // the tables themselves. Each array is tested on its own, so a null one drops its pass and
        // leaves the other.
        for (int i = 0; g->attachPointOffsets && i < g->attachGlyphCount; ++i)
            ttLine(f, w + 4, "Offset to AttachPointTable:              %d", g->attachPointOffsets[i]);
        // Indentation adds up through the call: with w = 4 the table's heading stands at 8 and its
        // point indices at 12.
        for (int i = 0; g->attachPoints && i < g->attachGlyphCount; ++i)
            dumpGdefAttachPointTable(&g->attachPoints[i], f, w + 4);
    }
    ttLine(f, w, "(End dump of AttachList) ");
    ttEnd(f);
    ttEnd(f);
    ttEnd(f);
}

void caretSection(FILE *f, int w, const GdefTables *g)
{
    ttLine(f, w, "*********** Dump of LigatureCaretList ********************");
    ttEnd(f);
    const GdefLigCaretList *l = g->ligCaretList;
    if (g->ligCaretListOffset == 0 || !l) {
        ttLine(f, w + 4, "Offset is 0, No LigCaretList present");
    } else {
        ttLine(f, w + 4, "LigGlyphCount is %d", l->ligGlyphCount);
        ttEnd(f);
        // A list without ligature glyphs gets no coverage listing. The function called here takes
        // no indentation, so its output does not follow w.
        if (l->ligGlyphCount != 0) {
            dumpCoverageTableIndent8(&l->coverage, f);
            ttEnd(f);
        }
        // Each ligature glyph carries its own caret array, and a null array leaves just the
        // heading and the count.
        for (int n = 0; l->ligGlyphs && n < l->ligGlyphCount; ++n) {
            const GdefLigGlyphTable &lig = l->ligGlyphs[n];
            ttLine(f, w + 4, "Dump of LigatureGlyph %d ", n);
            ttLine(f, w + 4, "-------------------------");
            ttLine(f, w + 4, "CaretCount %d ", lig.caretCount);
            for (int c = 0; lig.caretValues && c < lig.caretCount; ++c) {
                const GdefCaretValueTable &v = lig.caretValues[c];
                switch (v.format) {
                // Formats 1 to 3 share the offset and format lines, and the fields that differ are
                // printed after the switch.
                case 1:
                case 2:
                case 3:
                    ttLine(f, w + 8, "Dump of CaretValueTable #%d at offset %d", c,
                           lig.caretValueOffsets ? lig.caretValueOffsets[c] : 0);
                    ttLine(f, w + 8, "Format of CaretValueTable is %d", v.format);
                    break;
                default:
                    // Nothing of it in the listing.
                    printf("unknown caret value format: %d\n", v.format);
                    // Continues the caret loop, not just the switch, so no point or coordinate
                    // line is printed for a format that was not recognised.
                    continue;
                }
                // Only formats 1, 2 and 3 get this far. Format 2 holds a point index; the other
                // two hold a coordinate, and format 3 adds a device table to it.
                if (v.format == 2) {
                    ttLine(f, w + 8, "CaretValuePoint: %d", v.pointIndex);
                } else {
                    ttLine(f, w + 8, "Coordinate: %d", v.coordinate);
                    if (v.format == 3) {
                        ttLine(f, w + 8, "DeviceTableOff: %d", v.deviceOffset);
                        // At 20 wherever the section stands.
                        dumpDeviceTable(&v.device, f, 20);
                    }
                }
            }
            ttEnd(f);
        }
    }
    ttLine(f, w, "(End dump LigatureCaretList)");
    ttEnd(f);
    ttEnd(f);
    ttEnd(f);
}

void markClassSection(FILE *f, int w, const GdefTables *g)
{
    ttLine(f, w, "*********** Dump of MarkAttachmentClassDef ********************");
    ttEnd(f);
    if (g->markAttachClassDefOffset == 0)
        ttLine(f, w + 4, "Offset is 0, No MarkAttachClassDefinition table present.");
    else
        dumpClassDefinitionTableIndent(g->markAttachClassDefFormat, g->markAttachClassDef, f, w + 4);
    ttLine(f, w, "(End dump MarkAttachmentClassDef)");
    ttEnd(f);
    ttEnd(f);
    ttEnd(f);
}

void markSetSection(FILE *f, int w, const GdefTables *g)
{
    ttLine(f, w, "*********** Dump of MarkGlyphSetsTable ********************");
    ttEnd(f);
    const GdefMarkGlyphSets *m = g->markGlyphSets;
    if (g->markGlyphSetsDefOffset == 0) {
        // Tells a table that the font lacks (offset 0) from one that has an offset but no decoded
        // data.
        ttLine(f, w + 4, "Offset is 0, No MarkGlyphSetsTable present.");
    } else if (!m) {
        ttLine(f, w + 4, "Pointer is 0, MarkGlyphSetsTable data not available.");
    } else {
        ttLine(f, w + 4, "MarkSetTableFormat is %d", m->format);
        ttLine(f, w + 4, "MarkSetCount is %d", m->markSetCount);
        ttEnd(f);
        for (int s = 0; m->coverages && s < m->markSetCount; ++s) {
            ttLine(f, w + 4, "MarkSet coverage table #%d:", s);
            dumpCoverageTable(&m->coverages[s], f, w + 8);
        }
    }
    ttLine(f, w, "(End dump MarkGlyphSetsTable)");
    ttEnd(f);
}

// Closes the listing on every path and picks the result: an earlier status wins over a failed
// close. Status 0 with a failing fclose gives 40, while a decoder status is returned unchanged
// whether or not the close succeeds.
uint16_t closed(FILE *f, uint16_t status)
{
    const int rc = fclose(f);
    return status ? status : rc == 0 ? 0 : 40;
}

} // namespace

// The point must not be null, as it is read without a test; a null index array is allowed and
// leaves only the count.
void dumpGdefAttachPointTable(const GdefAttachPoint *point, FILE *f, int w)
{
    ttLine(f, w, "Dump of AttachPointTable");
    ttLine(f, w, "------------------------");
    ttLine(f, w, "PointCount %d", point->pointCount);
    for (int i = 0; point->pointIndices && i < point->pointCount; ++i)
        ttLine(f, w + 4, "PointIndex[%d]: %d ", i, point->pointIndices[i]);
}

uint16_t ttdumpGDEF(SfntFont *font, const char *path)
{
    FILE *f = ttOpenListing(path);
    if (!f)
        return 10;
    SfntTableEntry *entry = nullptr;
    // A null font takes the same path as a font without the table: the line is written and the
    // result is 0, or 40 if closing fails.
    if (!font || !SfntFindTable(font, SfntStringToTag("GDEF"), &entry)) {
        ttLine(f, 4, "NO GDEF TABLE PRESENT");
        return closed(f, 0);
    }
    GdefTables *g = nullptr;
    const SfntStatus status = SfntExtIntGdefTables(entry->data, entry->length, &g);
    if (status || !g) {
        SfntFreeGdefClassDefs(&g);
        // A decoder that reports success but delivers no tables still has to end in a nonzero
        // result, hence SFNT_INVALID.
        return closed(f, status ? status : SFNT_INVALID);
    }
    // Base indentation for the header and all five sections, which add 4 or 8 to it for their
    // contents.
    const int w = 4;
    ttLine(f, w, "**************************************");
    ttLine(f, w, "*  'GDEF' - Glyph Definition Table   *");
    ttLine(f, w, "**************************************");
    ttEnd(f);
    ttLine(f, w, "Offset: %8d", int(entry->offset));
    ttLine(f, w, "Length: %8d", int(entry->length));
    ttEnd(f);
    // Hexadecimal without a prefix, so 0x10002 prints as 10002.
    ttLine(f, w, "Version %x ", unsigned(g->version));
    ttLine(f, w, "Offset to class definition table for glyphs: %d ", g->glyphClassDefOffset);
    ttLine(f, w, "Offset to list of glyphs with attachment: %d ", g->attachListOffset);
    ttLine(f, w, "Offset to list of positioning points for ligature carets: %d ", g->ligCaretListOffset);
    ttLine(f, w, "Offset to class definition table for mark attachments: %d ", g->markAttachClassDefOffset);
    ttEnd(f);
    ttLine(f, w, "Offset to the table of mark set definitions: %d ", g->markGlyphSetsDefOffset);
    ttEnd(f);
    classSection(f, w, g->glyphClassDefOffset, g->glyphClassDefFormat, g->glyphClassDef);
    attachSection(f, w, g);
    caretSection(f, w, g);
    markClassSection(f, w, g);
    markSetSection(f, w, g);
    // Must come after the last section, since the sections read through pointers held in g.
    SfntFreeGdefClassDefs(&g);
    return closed(f, 0);
}

// Indentation is part of the strings here, with ttLine given 0: 4 blanks for the list, 8 for a
// lookup's offset and 16 for its subtables.
uint16_t dumpLookupListOffsets(const LookupListTable *lookups, FILE *f)
{
    ttEnd(f);
    ttEnd(f);
    ttLine(f, 0, "    List of the LookupListTable");
    ttLine(f, 0, "    ----------------------------");
    ttEnd(f);
    ttLine(f, 0, "    Number of Lookups in this table: %d", lookups->lookupCount);
    ttEnd(f);
    for (int k = 0; lookups->lookups && k < lookups->lookupCount; ++k) {
        // A missing offset array prints 0 for each lookup instead of dropping the line.
        ttLine(f, 0, "        Offset to Lookup Table # %d: %d", k, lookups->lookupOffsets ? lookups->lookupOffsets[k] : 0);
        dumpLookupOffsets(&lookups->lookups[k], k, f);
    }
    return 0;
}

// The index serves only as the number in the heading; the lookup is not searched for by it.
// Subtables are listed by offset alone, and their contents are not followed.
uint16_t dumpLookupOffsets(const LookupTable *lookup, int index, FILE *f)
{
    ttEnd(f);
    ttEnd(f);
    ttLine(f, 0, "                List of the LookupTable # %d", index);
    for (int s = 0; lookup->subTables && s < lookup->subTableCount; ++s)
        ttLine(f, 0, "                Offset to SubTable # %d: %d", s, lookup->subTables[s].subtableOffset);
    return 0;
}
