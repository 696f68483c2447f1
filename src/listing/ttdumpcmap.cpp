// Listing of 'cmap'.
#include "ttdump.h"

#include "sfntcmap.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "ttlines.h"

#include <cstring>

namespace {

// The body words of formats 2, 4 and 6; a count the body cannot hold is cut
// to what it holds.
struct Words {
    // Points into the subtable's own data, so it must not be used after the decoded table is
    // freed.
    const uint16_t *w;
    // Counted in words: 7 bytes hold 3 words and the odd byte is ignored. No data at all means 0.
    uint32_t n;
    explicit Words(const CmapRawSubtable &s)
        : w(reinterpret_cast<const uint16_t *>(s.data)), n(s.data ? s.dataLength / 2 : 0)
    {
    }
    // A word past the end reads as 0, so the header lines of a body that is too short can still be
    // printed.
    uint16_t at(uint32_t i) const { return i < n ? w[i] : 0; }
    // Cuts a count to the words left after from: with n = 10, asking for 5 words from 7 gives 3,
    // and from 10 gives 0. The early return keeps n - from from wrapping.
    uint32_t fit(uint32_t from, uint32_t count) const
    {
        if (from >= n)
            return 0;
        return count < n - from ? count : n - from;
    }
};

// Prints count words as numbers, with firstLabel given to the block as its starting label. It does
// not cut the count itself; callers pass one already fitted to the body.
void block(FILE *f, const Words &w, uint32_t from, uint32_t count, long firstLabel, bool isSigned)
{
    TtNumberBlock b = ttBlockStart(f, firstLabel);
    // A signed block shows the word 0xFFFF as -1, an unsigned one as 65535.
    for (uint32_t i = 0; i < count; ++i)
        ttBlockValue(&b, isSigned ? long(int16_t(w.at(from + i))) : long(w.at(from + i)));
}

void heading(FILE *f, const char *title, int dashes)
{
    ttLine(f, "%s", title);
    ttRule(f, '-', dashes);
    ttNewline(f);
}

void format0(FILE *f, const CmapRawSubtable &s)
{
    heading(f, "   GlyphIndexArray:", 16);
    TtNumberBlock b = ttBlockStart(f, 0);
    // The format has 256 one-byte entries; a shorter body ends the list early.
    for (uint32_t i = 0; s.data && i < 256 && i < s.dataLength; ++i)
        ttBlockValue(&b, s.data[i]);
}

void format2(FILE *f, const CmapRawSubtable &s)
{
    const Words w(s);
    heading(f, "   subHeaderKeys:", 14);
    const uint32_t keys = w.fit(0, 256);
    block(f, w, 0, keys, 0, false);
    ttNewline(f);
    ttNewline(f);
    heading(f, "   subHeaders:", 11);
    // The number of subheaders is not stored and comes from the largest key. A subheader is 8
    // bytes, so a key is 8 times its index: keys 0, 8 and 16 give 16 / 8 + 1 = 3 subheaders.
    int largest = keys ? int16_t(w.at(0)) : 0;
    for (uint32_t k = 1; k < keys; ++k)
        if (int16_t(w.at(k)) > largest)
            largest = int16_t(w.at(k));
    // Keys that are all negative leave no subheader; of the others only
    // those the body holds after the keys are listed.
    const int count = largest / 8 + 1;
    const uint32_t stated = count > 0 ? uint32_t(count) : 0;
    // Subheaders start at word 256, after a full set of keys, and take 4 words each. Dividing the
    // fitted words by 4 drops one that is cut off at the end.
    const uint32_t subHeaders = keys < 256 ? 0 : w.fit(256, 4 * stated) / 4;
    for (uint32_t k = 0; k < subHeaders; ++k) {
        const uint32_t at = 256 + 4 * k;
        ttLine(f, "   %3d. first: %5d, count: %5d, idDelta: %5d, i dRangeOffset: %5d", int(k), int(w.at(at)),
               int(w.at(at + 1)), int(int16_t(w.at(at + 2))), int(w.at(at + 3)));
    }
    ttNewline(f);
    heading(f, "   GlyphIndexArray:", 16);
    // The glyph array begins after the listed subheaders, at word 268 when there are 3. Asking fit
    // for w.n words simply means whatever is left.
    const uint32_t rest = 256 + 4 * subHeaders;
    block(f, w, rest, w.fit(rest, w.n), 0, false);
}

void format4(FILE *f, const CmapRawSubtable &s)
{
    const Words w(s);
    ttLine(f, "   SegCountX2:      %6d", int(w.at(0)));
    ttLine(f, "   SearchRange:     %6d", int(w.at(1)));
    ttLine(f, "   EntrySelector:   %6d", int(w.at(2)));
    ttLine(f, "   RangeShift:      %6d", int(w.at(3)));
    ttNewline(f);
    // The four segment arrays and the pad must lie in the body.
    const uint32_t stated = w.at(0) / 2u;
    // Four header words and the pad take 5 words, and a segment takes one word in each of the four
    // arrays. A body of 45 words has room for 10 segments, whatever the header says.
    const uint32_t room = w.n >= 5 ? (w.n - 5) / 4 : 0;
    const uint32_t segCount = stated < room ? stated : room;
    ttLine(f, "   EndCount [dec]:");
    ttLine(f, "   --------------- ");
    ttNewline(f);
    block(f, w, 4, segCount, 0, false);
    ttNewline(f);
    ttNewline(f);
    // The pad stands between the end codes and the start codes, which is why the later arrays
    // begin at 5 and not at 4. With 3 segments: ends at 4, pad at 7, starts at 8, deltas at 11,
    // range offsets at 14, glyphs at 17.
    ttLine(f, "   ReservedPad:     %6d", int(w.at(4 + segCount)));
    ttNewline(f);
    heading(f, "   StartCount [dec]:", 17);
    block(f, w, 5 + segCount, segCount, 0, false);
    ttNewline(f);
    ttNewline(f);
    heading(f, "   IdDelta:", 8);
    // Deltas are the one signed array here: 0xFFE3 is listed as -29.
    block(f, w, 5 + 2 * segCount, segCount, 0, true);
    ttNewline(f);
    ttNewline(f);
    heading(f, "   RangeOffset:", 12);
    block(f, w, 5 + 3 * segCount, segCount, 0, false);
    ttNewline(f);
    ttNewline(f);
    heading(f, "   GlyphIndexArray:", 16);
    const uint32_t rest = 5 + 4 * segCount;
    block(f, w, rest, w.fit(rest, w.n), 0, false);
    ttNewline(f);
    ttNewline(f);
}

void format6(FILE *f, const CmapRawSubtable &s)
{
    const Words w(s);
    ttLine(f, "   FirstCode:       %6d", int(w.at(0)));
    ttLine(f, "   EntryCount:      %6d", int(w.at(1)));
    ttNewline(f);
    heading(f, "   GlyphIdArray:", 13);
    // The first code serves as the starting label, tying the numbers of the block to character
    // codes instead of array positions.
    block(f, w, 2, w.fit(2, w.at(1)), w.at(0), false);
}

// The 32-bit header of formats 8, 10, 12 and 13.
void longHeader(FILE *f, const CmapRawSubtable &s)
{
    ttLine(f, "   Length:       %6d", int(s.length));
    ttLine(f, "   Language:     %6d", int(s.language));
}

// Format 13 has the groups of format 12, every code of a group mapping to
// its one glyph.
void groups(FILE *f, const CmapRawSubtable &s)
{
    longHeader(f, s);
    ttLine(f, "   NumOfGroups:  %6d", int(s.numGroups));
    ttNewline(f);
    // A group takes 12 bytes and is listed only when it lies in the body completely. The product
    // is made in 64 bits, so a huge stated count cannot wrap past the check.
    for (uint32_t g = 0; s.data && g < s.numGroups && 12 * uint64_t(g + 1) <= s.dataLength; ++g) {
        uint32_t v[3];
        // Copied out because the byte data need not be aligned for 32-bit reads. The three values
        // are first code, last code and glyph.
        memcpy(v, s.data + 12 * size_t(g), sizeof v);
        // Both formats count codes with the last one included: 41 to 5A in hex is 26. The glyph is
        // the group's single one in format 13, the first of a run in format 12.
        if (s.format == 13)
            ttLine(f, "       group %4u StrtCode: %5x EndCode: %5x GlyphID: %5u (#Codes %u)", unsigned(g),
                   unsigned(v[0]), unsigned(v[1]), unsigned(v[2]), unsigned(v[1] - v[0] + 1));
        else
            ttLine(f, "       group %4u StrtCode: %5x EndCode: %5x StrtGID: %5u (#Glfs %u)", unsigned(g),
                   unsigned(v[0]), unsigned(v[1]), unsigned(v[2]), unsigned(v[1] - v[0] + 1));
    }
}

void format14(FILE *f, const CmapRawSubtable &s)
{
    ttLine(f, "   CMAP Type 14 found.");
    ttRule(f, '-', 19);
    ttLine(f, "   Length (long) :     %6d", int(s.length));
    ttLine(f, "   NumVarSelectorRecords:     %6d", int(s.numVarSelectorRecords));
    ttNewline(f);
    for (uint32_t r = 0; s.varSelectorRecords && r < s.numVarSelectorRecords; ++r) {
        const CmapVarSelectorRecord &v = s.varSelectorRecords[r];
        ttLine(f, "        List of VarSelectorRecord #%u :  ", unsigned(r));
        ttLine(f, "        VarSelector:     %x", unsigned(v.varSelector));
        ttLine(f, "        defaultUVSOffset:     %u", unsigned(v.defaultUVSOffset));
        ttLine(f, "        nondefaultUVSOffset:     %u", unsigned(v.nonDefaultUVSOffset));
        ttNewline(f);
        // An offset of 0 means the selector has no such table. The two kinds are tested
        // separately, as a record may have both.
        if (v.defaultUVSOffset) {
            ttLine(f, "            Listing of the DefaultUVS follows:");
            ttLine(f, "            numUnicodeValueRanges:     %u", unsigned(v.numUnicodeValueRanges));
            ttNewline(f);
            // The count is the number of further values after the first, so a count of 3 stands
            // for four characters.
            for (uint32_t k = 0; v.ranges && k < v.numUnicodeValueRanges; ++k)
                ttLine(f, "                #%u startUnicodeValue %x count %d", unsigned(k),
                       unsigned(v.ranges[k].startUnicodeValue), int(v.ranges[k].additionalCount));
        }
        if (v.nonDefaultUVSOffset) {
            ttLine(f, "            Listing of the NonDefaultUVS follows:");
            ttLine(f, "            numUVSMappings:     %u", unsigned(v.numUVSMappings));
            for (uint32_t k = 0; v.uvsMappings && k < v.numUVSMappings; ++k)
                ttLine(f, "                #%u unicodeValue %x glyphID %d", unsigned(k),
                       unsigned(v.uvsMappings[k].unicodeValue), int(v.uvsMappings[k].glyphID));
        }
    }
}

} // namespace

uint16_t ttdumpCmap(SfntFont *font, const char *path)
{
    SfntTableEntry *entry = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("cmap"), &entry))
        return 9;
    CmapRawTable *t = nullptr;
    const SfntStatus st = SfntExtIntCmapSubtables(entry->data, entry->length, &t);
    // A failed decode skips the opening, so the file is not created for a table that cannot be
    // read. The branch below serves both failures.
    FILE *f = st ? nullptr : fopen(path, "a+");
    if (!f) {
        SfntFreeCmapSubtables(&t);
        return st ? st : 10;
    }
    ttBanner(f, 40, "   * 'cmap' - character to glyph mapping  *", entry);
    ttLine(f, "   version:       %8d", int(t->version));
    ttLine(f, "   numTables:     %8d", int(t->numTables));
    ttNewline(f);
    for (uint16_t i = 0; t->subtables && i < t->numTables; ++i) {
        const CmapRawSubtable &s = t->subtables[i];
        ttNewline(f);
        ttRule(f, '-', 20);
        ttLine(f, "   %d. Table", int(i) + 1);
        ttRule(f, '-', 20);
        ttNewline(f);
        ttLine(f, "   Platform ID:     %6d", int(s.platformID));
        ttLine(f, "   Encoding ID:     %6d", int(s.encodingID));
        ttLine(f, "   Format:          %6d", int(s.format));
        // These formats have 32-bit length and language fields, printed by longHeader instead of
        // the 16-bit lines below.
        const bool longHeaded = s.format == 8 || s.format == 10 || s.format == 12 || s.format == 13;
        if (!longHeaded) {
            ttLine(f, "   Length:          %6d", int(s.length16));
            ttLine(f, "   Version:         %6d", int(s.language16));
            ttNewline(f);
        }
        switch (s.format) {
        case 0:
            format0(f, s);
            break;
        case 2:
            format2(f, s);
            break;
        case 4:
            format4(f, s);
            break;
        case 6:
            format6(f, s);
            break;
        case 12:
        case 13:
            groups(f, s);
            break;
        case 14:
            format14(f, s);
            break;
        default:
            // Of the formats with a long header, 8 and 10 arrive here; their length and language
            // are still listed before the message.
            if (longHeaded)
                longHeader(f, s);
            ttLine(f, "   Format %d not implemented yet !", int(s.format));
            ttNewline(f);
            break;
        }
        ttNewline(f);
        ttNewline(f);
    }
    // The subtables and the words read from them belong to this record, so it goes after the loop.
    SfntFreeCmapSubtables(&t);
    ttNewline(f);
    return ttClose(f, 0);
}
