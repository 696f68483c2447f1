// Listing of 'BASE': both axes down to every BaseCoord record.
#include "ttdump.h"

#include "sfntbase.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "ttdumpwrite.h"
#include "ttlines.h"
#include "ttreaders.h"

namespace {

// Writes the 'BASE' table of a font as text. ttdumpBASE decodes the table, opens the listing and
// hands both axes in turn to ttdumpBaseAxis, which walks the tags and scripts; ttdumpBaseScript
// goes on from a script to its baseline values, extents and language systems, and
// dumpBaseCoordFormatx prints a single coordinate. They share one open file, so the order of the
// calls is the order of the text. An offset of 0 stands for an absent subtable, and the decoded
// record has to live until the last axis is written.
struct TagText {
    char text[5];
    explicit TagText(uint32_t tag)
    {
        for (int i = 0; i < 4; ++i) {
            // The first character sits in the highest byte, so the shifts run 24, 16, 8, 0: the
            // tag 0x726F6D6E gives 'r', 'o', 'm', 'n'.
            const char c = char(tag >> (24 - 8 * i));
            // A tag byte that is no printable character would break the line.
            text[i] = c >= 0x20 && c < 0x7F ? c : '?';
        }
        // The text goes to %s, so it needs the closing zero after its four characters.
        text[4] = 0;
    }
};

void dumpBaseCoordFormatx(FILE *f, const BaseCoordPart &c)
{
    ttLine(f, "\t\t\t\t Format of this BaseCoord is %d", int(c.format));
    // The three known formats share the coordinate; format 2 adds a glyph and a contour point,
    // format 3 a device table offset.
    switch (c.format) {
    case 1:
        ttLine(f, "\t\t\t\t X/Y value is %d", int(c.coordinate));
        break;
    case 2:
        ttLine(f, "\t\t\t\t X/Y value is %d", int(c.coordinate));
        ttLine(f, "\t\t\t\t Reference Glyph ID is %d", int(c.referenceGlyph));
        ttLine(f, "\t\t\t\t Index of contour point on the reference glyph %d", int(c.baseCoordPoint));
        break;
    case 3:
        ttLine(f, "\t\t\t\t X/Y value is %d", int(c.coordinate));
        ttLine(f, "\t\t\t\t Offset to Device tagble for X or Y value is %d", int(c.deviceOffset));
        break;
    default:
        // This message goes to standard output, so in the listing an unknown format shows up by
        // its number alone.
        printf("dumpBaseCoordFormatx: UNKNOWN FORMAT for BaseCoordFormat %d\n", int(c.format));
        fflush(stdout);
        break;
    }
}

void ttdumpBaseScript(FILE *f, const BaseScriptPart &s)
{
    ttLine(f, "           Offset to BaseValuesTable %d", int(s.baseValuesOffset));
    // With offset 0 there is no table of values, and neither the default index nor the count is
    // printed.
    if (s.baseValuesOffset) {
        ttLine(f, "               Index Number of default baseline for this script %d", int(s.defaultBaselineIndex));
        ttLine(f, "               Number of BaseCoord tables defined %d", int(s.baseCoordCount));
        // The count is printed as stored, while the loop also needs the decoded array; a null
        // array lists no coordinates.
        for (uint16_t i = 0; s.coords && i < s.baseCoordCount; ++i) {
            ttLine(f, "                   offset to BaseCoord %d", int(s.coords[i].offset));
            dumpBaseCoordFormatx(f, s.coords[i]);
        }
    }
    ttLine(f, "           Offset to Default MinMaxTable %d", int(s.defaultMinMaxOffset));
    if (s.defaultMinMaxOffset) {
        const BaseMinMaxPart &m = s.defaultMinMax;
        ttLine(f, "               Offset to BaseCoord table defining min ext value %d", int(m.min.offset));
        dumpBaseCoordFormatx(f, m.min);
        ttLine(f, "               Offset to BaseCoord table defining max ext value %d", int(m.max.offset));
        dumpBaseCoordFormatx(f, m.max);
        ttLine(f, "               Number of FeatMinMaxRecords %d", int(m.featMinMaxCount));
        for (uint16_t r = 0; m.features && r < m.featMinMaxCount; ++r) {
            const BaseFeatMinMaxPart &x = m.features[r];
            // The TagText temporary lives until the end of the full statement, which is long
            // enough for ttLine to read its text. Keeping the pointer past the statement would
            // leave it dangling.
            ttLine(f,
                   "\t\t\tFeatMinMaxRec # %d Tag %s Off to BaseCoordTable (min) %d Off to BaseCoordTable (max) %d",
                   int(r), TagText(x.tag).text, int(x.min.offset), int(x.max.offset));
            ttLine(f, "\t\t\t\tBaseCoordTable defining minimum extent value");
            dumpBaseCoordFormatx(f, x.min);
            ttLine(f, "\t\t\t\tBaseCoordTable defining maximum extent value");
            dumpBaseCoordFormatx(f, x.max);
        }
    }
    ttLine(f, "           Number of BaseLangSysRecords %d", int(s.baseLangSysCount));
    ttNewline(f);
    // Language systems are listed by tag and offset; their extents are not followed from here,
    // unlike the default ones above.
    for (uint16_t i = 0; s.langSys && i < s.baseLangSysCount; ++i) {
        ttLine(f, "             Tag:  %s  Offset to MinMaxTable: %d", TagText(s.langSys[i].tag).text,
               int(s.langSys[i].minMaxOffset));
        ttNewline(f);
    }
}

void ttdumpBaseAxis(FILE *f, const BaseAxisPart &a)
{
    ttLine(f, "   Offset to BaseTagList table %d ", int(a.baseTagListOffset));
    ttLine(f, "   Offset to BaseScriptList table %d ", int(a.baseScriptListOffset));
    ttNewline(f);
    // The offset decides between a list and the message that there is none, so a table that exists
    // with no tags still prints its count of 0.
    if (a.baseTagListOffset) {
        ttLine(f, "   BaseTagCount %d", int(a.baseTagCount));
        for (uint16_t i = 0; a.baseTags && i < a.baseTagCount; ++i)
            ttLine(f, "       Tag:  %s", TagText(a.baseTags[i]).text);
    } else {
        ttLine(f, "   No BaseTagListTable found");
    }
    if (a.baseScriptListOffset) {
        ttLine(f, "   BaseScriptCount %d", int(a.baseScriptCount));
        ttNewline(f);
        for (uint16_t i = 0; a.scripts && i < a.baseScriptCount; ++i) {
            ttLine(f, "       Tag:  %s  Offset: %d", TagText(a.scripts[i].tag).text, int(a.scripts[i].offset));
            ttNewline(f);
            ttLine(f, "           List of BaseScriptTable");
            ttLine(f, "           -----------------------");
            ttdumpBaseScript(f, a.scripts[i]);
        }
    } else {
        ttLine(f, "   No BaseScriptListTable found");
    }
}

} // namespace

uint16_t ttdumpBASE(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("BASE"), &entry))
        return 47;
    BaseTables *t = nullptr;
    // Decoding comes before opening, so a malformed table leaves the listing file untouched.
    const SfntStatus st = SfntExtIntBaseHeader(entry->data, entry->length, &t);
    // f stays null both when decoding failed and when the file did not open, which lets one branch
    // clean up for the two cases; st then tells which status to return.
    FILE *f = st ? nullptr : ttOpenListing(path);
    if (!f) {
        SfntFreeBaseRecord(&t);
        return st ? st : 10;
    }
    ttBanner(f, 35, "   * 'BASE' - Baseline Table         *", entry);
    double version = 0;
    SfntFixedToDouble(int32_t(t->version), &version);
    ttLine(f, "   version:       %6.2f", version);
    ttLine(f, "   Offset to horizontal Axis Table:   %6d", int(t->horizAxisOffset));
    ttLine(f, "   Offset to vertical Axis Table:     %6d", int(t->vertAxisOffset));
    ttNewline(f);
    ttNewline(f);
    // The horizontal and vertical axes are independent: one may be missing while the other is
    // listed in full.
    if (t->horizAxisOffset) {
        ttLine(f, "   List of Horizontal Axis Table ");
        ttLine(f, "   ----------------------------- ");
        ttdumpBaseAxis(f, t->horizAxis);
    } else {
        ttLine(f, "   No Horizontal Axis Table found");
        ttLine(f, "   ------------------------------ ");
    }
    if (t->vertAxisOffset) {
        ttLine(f, "   List of Vertical Axis Table ");
        ttLine(f, "   --------------------------- ");
        ttdumpBaseAxis(f, t->vertAxis);
    } else {
        ttLine(f, "   No Vertical Axis Table found");
        ttLine(f, "   ---------------------------- ");
    }
    // The axes, scripts and coordinates printed above belong to this record, so it is released
    // after the last of them is written.
    SfntFreeBaseRecord(&t);
    ttNewline(f);
    return ttClose(f, 0);
}
