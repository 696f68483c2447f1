// Each AAT and variation lister on tables built byte by byte: the cases of
// their listings, their statuses and what a damaged table gives.
#include "aatlistingfixture.h"
#include "pythonrun.h"
#include "ttdumplisters.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Builds a 'bsln' of an 8-byte header and 32 deltas, 72 bytes in all. The body is the same
// whatever the format, so other formats test only how the header is listed.
Bytes bsln(uint16_t format, uint16_t defaultBaseline)
{
    TableBytes t;
    t.u32(0x00010000).u16(format).u16(defaultBaseline);
    // Each delta is ten times its index, so a row shows which entry it was read from: entry 31
    // lists 310. Entry 3 is negative to check that deltas are read as signed.
    for (int i = 0; i < 32; ++i)
        t.u16(i == 3 ? uint16_t(-120) : unsigned(i * 10));
    return t.b;
}

TEST(AatListers, Bsln)
{
    const Listed zero = listedTables(ttdumpBsln, {{"bsln", bsln(0, 16)}});
    ASSERT_EQ(zero.status, 0);
    // Position 0 means that the listing begins with the banner; substr only keeps the search
    // short.
    EXPECT_EQ(zero.text.substr(0, 200).find(banner(40, "   ******** 'bsln' - basline table ********", 72)), 0u);
    EXPECT_TRUE(contains(zero.text, "   Format:              0 ('Distance-based, no mapping')\n"));
    EXPECT_TRUE(contains(zero.text, "       16  (Centered vertical baseline)\n\n\n"));
    EXPECT_TRUE(contains(zero.text, "      3           -120      Hanging baseline\n"));
    EXPECT_TRUE(contains(zero.text, "     31            310      Currently unassigned horizontal baseline\n\n"));
    // Counts the delta rows by their baseline names. The "  (" test leaves out the default
    // baseline, whose name is in brackets, and the banner does not count because it spells the
    // word "basline".
    int rows = 0;
    for (const std::string &l : linesOf(zero.text))
        rows += l.size() > 20 && l.compare(0, 3, "   ") == 0 && l.find("baseline") != std::string::npos
            && l.find("  (") == std::string::npos;
    EXPECT_EQ(rows, 32);

    // The first three tables are odd but listed with status 0: a format without a data listing, an
    // unknown format and a default baseline past the names. The last has one delta where format 0
    // needs 32, and gives 7006, the status these tests expect for damaged data.
    struct Case {
        Bytes bytes;
        uint16_t status;
        const char *line;
    } cases[] = {
        {bsln(1, 0), 0, "   Distance-based data\n   -------------------\n\n\n   Basline Table Format 1 not implemeted yet !\n\n"},
        {TableBytes().u32(0x10000).u16(7).u16(0).b, 0, "   Format:              7 ('unknown')\n"},
        {bsln(0, 40), 0, "       40  (unknown)\n"},
        {TableBytes().u32(0x10000).u16(0).u16(0).u16(5).b, 7006, ""},
    };
    for (const Case &c : cases) {
        const Listed l = listedTables(ttdumpBsln, {{"bsln", c.bytes}});
        EXPECT_EQ(l.status, c.status);
        EXPECT_TRUE(contains(l.text, c.line)) << l.text;
        // contains finds an empty string in any text, so the failing case needs this check of its
        // own: nothing may have been appended before the lister gave up.
        if (c.status)
            EXPECT_EQ(l.text, "");
    }
    // A font without the table gives a status that belongs to the lister, here 27. The list-all
    // test below expects the same number in its message.
    EXPECT_EQ(listedTables(ttdumpBsln, {{"head", Bytes(54)}}).status, 27);
}

TEST(AatListers, Fdsc)
{
    // Values are 16.16 fixed: 0x10000 is 1.00, and 0xCCCD is 52429 / 65536, listed as 0.80.
    const Bytes table = TableBytes().u32(0x10000).u32(2).text("wght").u32(0x10000).text("wdth").u32(0xCCCD).b;
    const Listed l = listedTables(ttdumpFdsc, {{"fdsc", table}});
    ASSERT_EQ(l.status, 0);
    EXPECT_TRUE(contains(l.text, "   *** 'fdsc' - Font Descriptors Table ****\n"));
    EXPECT_TRUE(contains(l.text, "   ------------------\n\n   wght          1.00\n   wdth          0.80\n\n\n"));
    // A count of 0 is valid and leaves the heading with nothing under it.
    const Listed none = listedTables(ttdumpFdsc, {{"fdsc", TableBytes().u32(0x10000).u32(0).b}});
    EXPECT_TRUE(contains(none.text, "   ------------------\n\n\n\n")) << none.text;
    // At 8 bytes a record, this count asks for 2 GiB, while four bytes follow the header. It has
    // to be refused by comparing it with the table's size.
    EXPECT_EQ(listedTables(ttdumpFdsc, {{"fdsc", TableBytes().u32(0x10000).u32(0x10000000).u32(1).b}}).status, 7006);
    EXPECT_EQ(listedTables(ttdumpFdsc, {}).status, 28);
}

// 'feat' of two features (the second without settings) and two feature set
// records, the second 12 bytes long.
Bytes feat()
{
    TableBytes t;
    // The header takes 12 bytes and each feature 12 more, so the settings begin at 36. The last
    // number, 60, is where the feature set records begin. Any change in size here has to be
    // carried into the offsets written below.
    t.u32(0x10000).u16(2).u16(2).u32(60);
    t.u16(1).u16(2).u32(36).u16(0xC000).u16(260);
    t.u16(3).u16(0).u32(0).u16(0x4000).u16(255);
    t.u16(2).u16(261).u16(4).u16(uint16_t(-1)); // settings at 36
    t.u32(0).u32(0).u32(0).u32(0);              // padding to 60
    t.u16(1).u16(256).u32(84);                  // set 1: 8 bytes
    // The word with only its top bit set stands where set 1 has its pair offset; the offset
    // itself, 88, follows in an extra word. That is why this record has 12 bytes.
    t.u16(1).u16(0).u32(0x80000000).u32(88);    // set 2: 12 bytes
    t.u16(0).u16(0);                            // to 84
    t.u16(3).u16(5).u16(22).u16(1);             // pairs at 84 and 88
    return t.b;
}

TEST(AatListers, Feat)
{
    // Only 260 and 261 have a name. The expected texts thus separate two cases: index 256 is
    // accepted but not found and lists as '', while 255, 0 and -1 list as 'invalid'.
    const Bytes names = nameTable({{260, "Ligatures"}, {261, "Common"}});
    const Listed l = listedTables(ttdumpFeat, {{"feat", feat()}, {"name", names}});
    ASSERT_EQ(l.status, 0);
    const char *const parts[] = {
        "   Flags (hex):    c000 ('Exclusive settings')\n   NameIndex:       260 ('Ligatures')\n",
        "\n      Setting:        2\n      NameIndex:    261 ('Common')\n",
        "\n      Setting:        4\n      NameIndex:     -1 ('invalid')\n\n\n",
        "   Flags (hex):    4000\n   NameIndex:       255 ('invalid')\n\n\n   Feature set records\n",
        "   PairCount:         1\n   NameIndex:       256 ('')\n\n   FeatureType:           3 ('Letter Case')\n"
        "   FeatureSetting:        5 ('InitilalCaps and SmallCaps')\n\n\n",
        "     2. Record:\n   ------------\n\n   PairCount:         1\n   NameIndex:         0 ('invalid')\n\n"
        "   FeatureType:          22 ('Unknown')\n",
    };
    for (const char *p : parts)
        EXPECT_TRUE(contains(l.text, p)) << p << "\n---\n" << l.text;

    // With no features and no sets, both headings are still listed.
    Bytes header = TableBytes().u32(0x10000).u16(0).u16(0).u32(0).b;
    EXPECT_TRUE(contains(listedTables(ttdumpFeat, {{"feat", header}}).text,
                         "   -----------------------------------------\n\n   Feature set records\n   -------------------\n\n\n"));
    Bytes pastEnd = feat();
    // The first feature starts at 12 and its count follows the 2-byte type, so it is at 14. At
    // four bytes each, 0x7FFF settings from 36 on run far past the table's 92 bytes.
    put16(pastEnd, 14, 0x7FFF); // a setting count past the end
    EXPECT_EQ(listedTables(ttdumpFeat, {{"feat", pastEnd}}).status, 7006);
    const Bytes whole = feat();
    // Twenty bytes end inside the first feature record, which covers 12 to 24.
    EXPECT_EQ(listedTables(ttdumpFeat, {{"feat", Bytes(whole.begin(), whole.begin() + 20)}}).status, 7006);
    EXPECT_EQ(listedTables(ttdumpFeat, {}).status, 29);
}

// 'just' with the vertical direction only: its lookup, one cluster and a
// postcompensation subtable of three actions of 24, 16 and 20 bytes.
Bytes just(const std::vector<uint32_t> &lengths = {24, 16, 20})
{
    TableBytes t;
    // The horizontal offset is 0, which means no such direction; the vertical one points right
    // behind this 10-byte header.
    t.u32(0x10000).u16(0).u16(0).u16(10);
    // The direction at 10: justClassTable, wdc at 30, pc at 58, format 0.
    t.u16(0).u16(30).u16(58).u16(0);
    // Filler, so that the cluster data starts at 30 as the direction header says.
    t.u16(0).u16(0).u16(0).u16(0).u16(0).u16(0); // to 30
    // One cluster of class 7 with the limits 1.5, 0.5, 2.0 and 1.0 in 16.16, then the grow and
    // shrink flags. With the count these are 28 bytes, which puts the next part at 58.
    t.u32(1).u32(7).u32(0x18000).u32(0x8000).u32(0x20000).u32(0x10000).u16(1).u16(3);
    // pc at 58: lookup format 0, action count 3, then the actions.
    t.u16(0).u32(uint32_t(lengths.size()));
    // Types repeat by position, so the first action is always a decomposition. Its 16 bytes of
    // body and the 8-byte header make the default length of 24.
    const uint16_t types[3] = {0, 3, 1};
    for (size_t i = 0; i < lengths.size(); ++i) {
        const size_t start = t.b.size();
        t.u16(unsigned(i + 1)).u16(types[i % 3]).u32(lengths[i]);
        if (types[i % 3] == 0)
            t.u32(0x8000).u32(0x10000).u16(1).u16(2).u16(11).u16(12);
        // Zeros fill the action up to its stated length: 16 means 8 bytes behind the header. A
        // length of 0 or 6 leaves the 8 header bytes as they are, so the stated length is smaller
        // than what is there. The mask limits the filling if a huge length is passed.
        while (t.b.size() < start + (lengths[i] & 0xFFFF) && lengths[i] >= 8)
            t.u8(0);
    }
    return t.b;
}

TEST(AatListers, JustVerticalWithActions)
{
    const Listed l = listedTables(ttdumpJust, {{"just", just()}});
    ASSERT_EQ(l.status, 0);
    EXPECT_EQ(l.text.find("   ****************************************\n   ***** 'just' - justification table *****\n"
                          "   ****************************************\n\n   Justification Table Header\n"),
              0u);
    // The offset of the horizontal direction is 0, so not even its heading may appear.
    EXPECT_FALSE(contains(l.text, "Horizontal"));
    const char *const parts[] = {
        "   Vertical Justification Header\n   -----------------------------\n\n",
        "   Lookup Table Format 0 ('Simple array format')",
        "      0. Cluster:\n   --------------\n\n   JustClass:               7\n   BeforeGrowLimit:      1.50\n",
        "   GrowFlags (hex):         1 (White Space priority)\n   ShrinkFlags (hex):       3 (Null priority)\n\n\n",
        "   Postcomensation Subtable\n",
        "   ActionCount:          3\n\n      1. Action:\n",
        "   ActionType:              0 (Decomposition action)\n   ActionLength:           24\n"
        "   LowerLimit:           0.50\n   UpperLimit:           1.00\n   Order:                   1\n"
        "   DecomposedCount:         2\n\n   Glyphs Array:\n   -------------\n\n       11\n       12\n      2. Action:",
        "   ActionType:              3 (Stretch glyph action)\n   ActionLength:           16\n      3. Action:",
        ("   ActionClass:             3\n   ActionType:              1 (Unconditional add glyph action)\n"
         "   ActionLength:           20\n\n"),
    };
    for (const char *p : parts)
        EXPECT_TRUE(contains(l.text, p)) << p << "\n---\n" << l.text;

    struct Case {
        const char *name;
        std::vector<uint32_t> lengths;
        uint16_t status;
    } cases[] = {
        {"an action of length 0", {24, 0, 20}, 7006},
        {"an action shorter than its header", {24, 6, 20}, 7006},
    };
    // A reader that steps from action to action by the length would stay on the same one at 0 and
    // land inside its header at 6. Both have to end the listing with an error.
    for (const Case &c : cases)
        EXPECT_EQ(listedTables(ttdumpJust, {{"just", just(c.lengths)}}).status, c.status) << c.name;
    Bytes unknown = just();
    // The flags come behind the cluster's count, class and four limits: 30 + 24 = 54. The second
    // action starts at 58 + 6 + 24 = 88, with its type two bytes further on.
    put16(unknown, 54, 7); // growFlags past the priority names
    put16(unknown, 90, 9); // the second action's type past the action names
    const Listed u = listedTables(ttdumpJust, {{"just", unknown}});
    EXPECT_TRUE(contains(u.text, "   GrowFlags (hex):         7 (Unknown)\n")) << u.text;
    EXPECT_TRUE(contains(u.text, "   ActionType:              9 (Unknown)\n"));
    Bytes past = just();
    // The third action starts at 104 and its length is 4 bytes in. With 200 it would end at 304,
    // while the table has 124 bytes.
    put32(past, 108, 200);
    EXPECT_EQ(listedTables(ttdumpJust, {{"just", past}}).status, 7006) << "an action past the end";
    Bytes many = just();
    // The count follows the 2-byte lookup format at 58.
    put32(many, 60, 0x10000000);
    EXPECT_EQ(listedTables(ttdumpJust, {{"just", many}}).status, 7006) << "an action count past the end";
    EXPECT_EQ(listedTables(ttdumpJust, {}).status, 41);
}

// A 'cvar' that fontTools builds over a two-axis 'fvar' and a 'cvt ' of ten
// entries (one tuple of every entry, one of three with an intermediate
// region), and what fontTools reads back from its bytes, line by line as the
// listing writes it.
const char *kCvarOracle = R"PY(
import sys
from array import array
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._f_v_a_r import Axis
from fontTools.ttLib.tables.TupleVariation import TupleVariation
f = TTFont()
fvar = newTable('fvar')
for tag, lo, de, hi in (('wght', 100, 400, 900), ('wdth', 75, 100, 125)):
    a = Axis(); a.axisTag, a.minValue, a.defaultValue, a.maxValue, a.axisNameID = tag, lo, de, hi, 256
    fvar.axes.append(a)
fvar.instances = []
f['fvar'] = fvar
cvt = newTable('cvt '); cvt.values = array('h', [10, 20, 30, 40, 50, 60, 70, 80, 90, 100])
f['cvt '] = cvt
cvar = newTable('cvar')
f['cvar'] = cvar
cvar.version = (1, 0)
cvar.variations = [
    TupleVariation({'wght': (0.0, 1.0, 1.0)}, [1, -2, 300, 0, 5, -600, 7, 8, 0, 10]),
    TupleVariation({'wght': (0.0, 0.5, 1.0), 'wdth': (-1.0, -1.0, 0.0)}, [None, -200, None, 300, None, None, None, None, None, 4]),
]
data = {t: f[t].compile(f) for t in ('fvar', 'cvt ', 'cvar')}
# What fontTools reads back from the bytes, as the listing writes it.
back = newTable('cvar'); back.decompile(data['cvar'], f)
tags = [a.axisTag for a in fvar.axes]
print(' '.join(data[t].hex() for t in ('fvar', 'cvt ', 'cvar')))
print('   Version:             %d.%d' % (back.majorVersion, back.minorVersion))
print('   TupleVariationCount: %6d' % len(back.variations))
for k, v in enumerate(back.variations):
    peak = [v.axes.get(t, (0, 0, 0))[1] for t in tags]
    print('         peak: ' + ''.join(' %8.4f' % p for p in peak))
    if any(v.axes.get(t, (0, 0, 0)) != ((min(0, p), p, max(0, p))) for t, p in zip(tags, peak)):
        print('        start: ' + ''.join(' %8.4f' % v.axes.get(t, (0, 0, 0))[0] for t in tags))
        print('          end: ' + ''.join(' %8.4f' % v.axes.get(t, (0, 0, 0))[2] for t in tags))
    pts = [(i, d) for i, d in enumerate(v.coordinates) if d is not None]
    print('      %d deltas%s (CVT entry: delta)' % (len(pts), ' of every entry' if len(pts) == len(v.coordinates) else ''))
    for n in range(0, len(pts), 8):
        print('     ' + ''.join(' %5u:%6d' % p for p in pts[n:n + 8]))
)PY";

// Turns pairs of hex digits into bytes, so "0aff" gives 0x0A and 0xFF. An odd last digit is
// ignored, and std::stoi throws on text that does not start with a hex digit, such as a Python
// message.
Bytes fromHex(const std::string &hex)
{
    Bytes b;
    for (size_t k = 0; k + 1 < hex.size(); k += 2)
        b.push_back(uint8_t(std::stoi(hex.substr(k, 2), nullptr, 16)));
    return b;
}

TEST(AatListers, CvarAsFontToolsReadsIt)
{
    // The first line holds the three tables in hex with spaces between them; the others are lines
    // the listing has to contain.
    const std::vector<std::string> lines = linesOf(runPython(kCvarOracle));
    // A failed script gives few lines or none, so its first line goes into the message before
    // anything is decoded as hex.
    ASSERT_GT(lines.size(), 5u) << (lines.empty() ? "" : lines[0]);
    std::istringstream tables(lines[0]);
    std::string fvar, cvt, cvar;
    tables >> fvar >> cvt >> cvar;
    const Listed l = listedTables(ttdumpCvar, {{"fvar", fromHex(fvar)}, {"cvt ", fromHex(cvt)}, {"cvar", fromHex(cvar)}});
    ASSERT_EQ(l.status, 0);
    EXPECT_TRUE(contains(l.text, "   AxisCount ('fvar'):       2\n   CvtCount ('cvt '):       10\n")) << l.text;
    // Each search starts at the previous find, so the lines have to appear in the oracle's order.
    // After a miss the position stays where it was, and the remaining lines are still checked.
    size_t at = 0;
    for (size_t k = 1; k < lines.size(); ++k) {
        const size_t found = l.text.find(lines[k] + "\n", at);
        EXPECT_NE(found, std::string::npos) << lines[k] << "\n---\n" << l.text;
        at = found == std::string::npos ? at : found;
    }

    // Damaged tables: a shared peak (none in 'cvar'), data past the end, deltas cut short.
    Bytes shared = fromHex(cvar);
    // The first tuple header follows the 8-byte table header, with its size at 8 and its index at
    // 10. Clearing the top bit says that the peak is a shared one instead of being stored in the
    // tuple.
    put16(shared, 10, be16(shared, 10) & 0x7FFF);
    Bytes cut = fromHex(cvar);
    cut.resize(cut.size() - 3);
    Bytes offset = fromHex(cvar);
    // Bytes 6 and 7 hold the offset of the tuple data.
    put16(offset, 6, 0xFFF0);
    // 'fvar' and 'cvt ' stay whole, so 7006 can only come from the changed 'cvar'.
    for (const Bytes &bad : {shared, cut, offset})
        EXPECT_EQ(listedTables(ttdumpCvar, {{"fvar", fromHex(fvar)}, {"cvt ", fromHex(cvt)}, {"cvar", bad}}).status, 7006);
    // No tuples: the header alone.
    const Listed none = listedTables(ttdumpCvar, {{"cvar", TableBytes().u16(1).u16(0).u16(0).u16(8).b}});
    // This font has neither 'fvar' nor 'cvt ', yet the listing succeeds: with no tuples the other
    // two tables are not required.
    ASSERT_EQ(none.status, 0);
    EXPECT_TRUE(contains(none.text, "   TupleVariationCount:      0\n")) << none.text;
    EXPECT_TRUE(contains(none.text, " CVT variation array\n -------------------\n\n\n")) << none.text;
    EXPECT_EQ(listedTables(ttdumpCvar, {}).status, 31);
}

// A published 'gvar' of two axes, one shared tuple and glyphCount 2.
Bytes gvar(uint16_t sharedIndex = 0)
{
    TableBytes t;
    // Header of 20 bytes: two axes, one shared tuple at 26, two glyphs, flags 0, and the glyph
    // data at 30. The offset array fills the 6 bytes from 20 to 26.
    t.u16(1).u16(0).u16(2).u16(1).u32(26).u16(2).u16(0).u32(30);
    // With flags 0 the offsets are 16 bits wide and hold half the byte offset, so 12 stands for
    // 24. Two glyphs need three entries, the last being the end of the data.
    t.u16(0).u16(0).u16(12); // offsets / 2: glyph 0 none, glyph 1 24 bytes
    // The shared peak in 2.14 fixed: 0x4000 is 1.0 and 0xC000 is -1.0.
    t.u16(0x4000).u16(0xC000);
    // Glyph 1 at 30: two tuples, the first shared, the second embedded with
    // an intermediate region.
    t.u16(2).u16(20).u16(4).u16(sharedIndex).u16(6).u16(0xC000);
    // Peak (0.5, 0), start (0, 0) and end (1.0, 0).
    t.u16(0x2000).u16(0).u16(0).u16(0).u16(0x4000).u16(0);
    return t.b;
}

TEST(AatListers, Gvar)
{
    const Listed l = listedTables(ttdumpGvar, {{"gvar", gvar()}});
    ASSERT_EQ(l.status, 0) << l.text;
    const char *const parts[] = {
        "   AxisCount:                 2\n   SharedTupleCount:          1\n",
        "   GlyphCount:                2\n",
        "   Entry:    Offset:\n   -----------------\n\n       0             0\n       1             0\n"
        "       2            24\n\n",
        "        0       1.0000  -1.0000\n",
        "   Glyph 1: 2 tuples, data at 20\n      Tuple 0: size 4, index (hex)    0, shared peak\n"
        "         peak:    1.0000  -1.0000\n      Tuple 1: size 6, index (hex) c000, embedded peak\n"
        "         peak:    0.5000   0.0000\n        start:    0.0000   0.0000\n          end:    1.0000   0.0000\n",
    };
    for (const char *p : parts)
        EXPECT_TRUE(contains(l.text, p)) << p << "\n---\n" << l.text;
    // Glyph 0 has equal start and end offsets, so it has no data and gets no entry among the
    // glyphs.
    EXPECT_FALSE(contains(l.text, "Glyph 0:"));
    EXPECT_EQ(listedTables(ttdumpGvar, {{"gvar", gvar(5)}}).status, 7006) << "a shared tuple that is not there";
    Bytes down = gvar();
    // The offsets start at 20, so this is entry 1. It now stands for byte 40, and glyph 1 would
    // run from 40 back to 24.
    put16(down, 22, 20); // glyph 1's data before glyph 0's
    EXPECT_EQ(listedTables(ttdumpGvar, {{"gvar", down}}).status, 7006);
    const Bytes whole = gvar();
    // The glyph data begins at 30, which leaves 6 of glyph 1's 24 bytes.
    EXPECT_EQ(listedTables(ttdumpGvar, {{"gvar", Bytes(whole.begin(), whole.begin() + 36)}}).status, 7006);
    EXPECT_EQ(listedTables(ttdumpGvar, {}).status, 33);
}

// A published 'fvar' of two axes and one instance with the given size.
Bytes fvar(uint16_t axes, uint16_t instanceSize, const std::vector<uint32_t> &coordinates)
{
    TableBytes t;
    // A 16-byte header: the axes start at 16, each has 20 bytes, and there is one instance of the
    // size the caller asks for.
    t.u32(0x10000).u16(16).u16(2).u16(axes).u16(20).u16(1).u16(instanceSize);
    // Each axis runs from 1.0 over a default of 4.0 to 9.0. Its name id is 256 for the first and
    // 257 for the second.
    for (uint16_t i = 0; i < axes; ++i)
        t.text(i ? "wdth" : "wght").u32(0x10000).u32(0x10000 * 4).u32(0x10000 * 9).u16(0).u16(256 + i);
    t.u16(258).u16(0);
    // Works out how wide a coordinate is from the instance size, without the 4 bytes of name id
    // and flags and without 2 for a PostScript name id if there is room for one. For two axes, 8
    // gives 2 bytes, 14 gives (14 - 4 - 2) / 2 = 4 and 10 gives 3. Without axes the division is
    // left out.
    const unsigned size = axes ? (instanceSize - 4 - (instanceSize >= 6 + 4 * axes ? 2 : 0)) / axes : 0;
    for (size_t i = 0; i < coordinates.size(); ++i) {
        const uint32_t c = coordinates[i];
        // A value past the axes is the PostScript name id.
        i >= axes ? t.u16(c) : size == 4 ? t.u32(c) : size == 2 ? t.u16(c) : t.u8(c);
    }
    // Fills the instance up to its stated size, so an instance with too few coordinates still ends
    // within the table.
    while (t.b.size() < 16 + 20u * axes + instanceSize)
        t.u8(0xFF);
    return t.b;
}

TEST(AatListers, Fvar)
{
    // 257 is left out on purpose: the width axis has to list as unknown.
    const Bytes names = nameTable({{256, "Weight"}, {258, "Bold"}});
    struct Case {
        const char *name;
        Bytes table;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"2-byte coordinates", fvar(2, 8, {0x4000, 0xC000}),
         {"   AxisTag:          wght\n   MinValue:            1.0000\n   DefaultValue:        4.0000\n"
          "   MaxValue:            9.0000\n   Flags (hex):         0\n   NameID:            256 (Weight)\n",
          "   NameID:            257 (unknown)\n", "   NameID:       258 (Bold)\n",
          "       0          4000 (shortFrac)\n       1        ffffc000 (shortFrac)\n"},
         {"PostScriptNameID"}},
        {"published 16.16 coordinates and a PostScript name", fvar(2, 14, {0x640000, 0xFFF60000, 259}),
         {"       0        640000 (Fixed 100.0000)\n       1        fff60000 (Fixed -10.0000)\n",
          "   PostScriptNameID:    259 (unknown)\n"},
         {}},
        {"no axes: no coordinates", fvar(0, 8, {}), {"   InstanceCount:       1\n", "  1 FontInstance"},
         {"Coordinate (hex):\n   --------------------------\n\n   ", "axis records"}},
        {"a coordinate size of 3 reads none", fvar(2, 10, {}), {"  1 FontInstance"}, {"(shortFrac)", "(Fixed"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Listed l = listedTables(ttdumpFvar, {{"fvar", c.table}, {"name", names}});
        ASSERT_EQ(l.status, 0);
        // In the first case 0xC000 is expected as ffffc000, because a 2-byte coordinate is signed
        // and is widened before it is printed in hex. In the second, 0xFFF60000 is -10 in 16.16.
        for (const std::string &p : c.present)
            EXPECT_TRUE(contains(l.text, p)) << p << "\n---\n" << l.text;
        for (const std::string &a : c.absent)
            EXPECT_FALSE(contains(l.text, a)) << a << "\n---\n" << l.text;
    }
    // A name longer than the 512-byte buffer is cut to it.
    const Listed longName =
        listedTables(ttdumpFvar, {{"fvar", fvar(2, 8, {1, 2})}, {"name", nameTable({{256, std::string(600, 'x')}})}});
    // The buffer's last byte is the terminator, so 511 of the 600 characters remain.
    EXPECT_TRUE(contains(longName.text, "   NameID:            256 (" + std::string(511, 'x') + ")\n"));
    Bytes many = fvar(2, 8, {1, 2});
    // The instance count is at 12. With 5000 instances of 8 bytes, far more is needed than the 64
    // bytes there are.
    put16(many, 12, 5000);
    EXPECT_EQ(listedTables(ttdumpFvar, {{"fvar", many}}).status, 7006) << "instances past the end";
    EXPECT_EQ(listedTables(ttdumpFvar, {}).status, 33);
}

// 'lcar' or 'opbd' with a format 6 lookup of two units whose values point
// at the records behind it.
Bytes lcar(uint16_t format, const std::vector<std::vector<int16_t>> &records)
{
    TableBytes t;
    // The lookup begins at 6, behind the version and format. Its own header has 12 bytes, so the
    // units start at 18 with 4 bytes each: a glyph and an offset.
    t.u32(0x10000).u16(format).u16(6).u16(4).u16(uint16_t(records.size())).u16(4).u16(0).u16(0);
    // Offsets count from the start of the table. For {100, -20} and {300} the first record is at
    // 18 + 2 * 4 = 26 and the second at 26 + 2 + 4 = 32.
    unsigned at = 18 + unsigned(records.size()) * 4;
    for (size_t i = 0; i < records.size(); ++i) {
        t.u16(unsigned(10 + i)).u16(at);
        at += 2 + 2 * unsigned(records[i].size());
    }
    for (const auto &r : records) {
        // Each record starts with the number of its values; 'opbd' has no such count, which
        // matters to its test below.
        t.u16(unsigned(r.size()));
        for (int16_t p : r)
            t.u16(uint16_t(p));
    }
    return t.b;
}

TEST(AatListers, LcarAndOpbd)
{
    const Listed l = listedTables(ttdumpLcar, {{"lcar", lcar(0, {{100, -20}, {300}})}});
    ASSERT_EQ(l.status, 0);
    EXPECT_TRUE(contains(l.text, "   Format:                   0 (The values are distances)\n"));
    // Only the first row of a record shows the entry and the offset; further values leave these
    // columns blank.
    EXPECT_TRUE(contains(l.text, "   ----------------------------------------\n\n"
                                 "        0        30          1        100\n"
                                 "                             2        -20\n"
                                 "        1        38          1        300\n\n")) << l.text;
    // A record without values still gets one row, with partial 1 and value 0.
    const Listed empty = listedTables(ttdumpLcar, {{"lcar", lcar(0, {{}, {5}})}});
    EXPECT_TRUE(contains(empty.text, "        0        30          1          0\n        1        34          1          5\n"))
        << empty.text;
    // A format 2 lookup names no record per unit: each lists partial 0.
    TableBytes segments;
    // Two segments of one glyph each, 5 and 9. Their values, 40 and 44, lie beyond the 30 bytes of
    // the table, so the status of 0 also shows that they are not followed.
    segments.u32(0x10000).u16(0).u16(2).u16(6).u16(2).u16(12).u16(1).u16(0).u16(5).u16(5).u16(40).u16(9).u16(9)
        .u16(44);
    const Listed two = listedTables(ttdumpLcar, {{"lcar", segments.b}});
    ASSERT_EQ(two.status, 0);
    EXPECT_TRUE(contains(two.text, "\n        0                   1          0\n        1                   1          0\n\n"))
        << two.text;
    Bytes past = lcar(0, {{1}, {2}});
    // The second unit starts at 22 and its offset is at 24; 900 is past the end.
    put16(past, 24, 900);
    EXPECT_EQ(listedTables(ttdumpLcar, {{"lcar", past}}).status, 7006);
    EXPECT_EQ(listedTables(ttdumpLcar, {}).status, 39);

    // The builder's count becomes the first side here: {-5, 6, 7} is stored as 3, -5, 6, 7 and
    // lists as left 3, top -5, right 6, bottom 7. Each record needs three values to fill the four
    // sides.
    const Listed o = listedTables(ttdumpOpbd, {{"opbd", lcar(1, {{-5, 6, 7}, {1, 2, 3}})}});
    ASSERT_EQ(o.status, 0);
    EXPECT_TRUE(contains(o.text, "   Format:                   1 (The values are control points)\n"));
    // Each record here is read as its four sides from the value's offset.
    EXPECT_TRUE(contains(o.text, "     1. Entry\n   -----------\n\n   Left   Side:      3\n   Top    Side:     -5\n"
                                 "   Right  Side:      6\n   Bottom Side:      7\n\n\n"))
        << o.text;
    EXPECT_EQ(listedTables(ttdumpOpbd, {}).status, 38);
}

TEST(AatListers, Prop)
{
    TableBytes seg;
    // Default properties 0x8000, then a format 2 lookup with one segment, glyphs 10 to 20. Its
    // value 0x1003 sets a bracket flag, and the 3 in the low bits is the direction class, listed
    // as European number.
    seg.u32(0x10000).u16(1).u16(0x8000).u16(2).u16(6).u16(1).u16(6).u16(0).u16(0).u16(20).u16(10).u16(0x1003);
    const Listed l = listedTables(ttdumpProp, {{"prop", seg.b}});
    ASSERT_EQ(l.status, 0);
    EXPECT_TRUE(contains(l.text, "   Default Properties:   32768\n\n   - This glyph is a floater !\n"
                                 "     (that is a Floating accent, vowel mark, and son on\n"
                                 "   - Offset to the complementary bracketing glyph:  0\n"
                                 "   - Glyph directionaly class:                      Strong (left-to-right)\n\n\n"));
    EXPECT_TRUE(contains(l.text, "   LookupTable Format 2: (Segment single format)\n"));
    EXPECT_TRUE(contains(l.text, "   Value(hex):   1003\n\n   - This Glyph is a left-to-right bracketing glyph"
                                 " and its\n     complementary glyph is a right-to-left bracket !\n"
                                 "   - Offset to the complementary bracketing glyph:  0\n"
                                 "   - Glyph directionaly class:                      European number\n\n\n"))
        << l.text;
    // Format 0 has no lookup. In 0x0130 the bits 0x0100 are listed as the bracket offset without
    // being shifted down, hence 256, and 0x0030 falls into the reserved bits.
    const Listed plain = listedTables(ttdumpProp, {{"prop", TableBytes().u32(0x10000).u16(0).u16(0x0130).u16(0).b}});
    EXPECT_TRUE(contains(plain.text, "bracketing glyph:  256\n   - Reserved for future properties !\n"));
    EXPECT_FALSE(contains(plain.text, "LookupTable"));
    // The table has 26 bytes; the cut takes away the segment's value.
    EXPECT_EQ(listedTables(ttdumpProp, {{"prop", Bytes(seg.b.begin(), seg.b.begin() + 24)}}).status, 7006);
    EXPECT_EQ(listedTables(ttdumpProp, {}).status, 34);
}

Bytes trak(uint16_t nameIndex)
{
    TableBytes t;
    // Only horizontal data, at 12; the vertical offset of 0 means there is none.
    t.u32(0x10000).u16(0).u16(12).u16(0).u16(0);
    // One track and three sizes, with the sizes at 28. The values are at 40, behind them, as the
    // track entry in the next line says. Both offsets count from the start of the table.
    t.u16(1).u16(3).u32(28);
    t.u32(0).u16(nameIndex).u16(40);
    t.u32(9 << 16).u32(12 << 16).u32(24 << 16);
    t.u16(uint16_t(-10)).u16(0).u16(15);
    return t.b;
}

TEST(AatListers, Trak)
{
    const Listed l = listedTables(ttdumpTrak, {{"trak", trak(255)}});
    ASSERT_EQ(l.status, 0);
    EXPECT_TRUE(contains(l.text, "   TrackData table for horizontal text\n"));
    EXPECT_FALSE(contains(l.text, "vertical text"));
    EXPECT_TRUE(contains(l.text, "     1. Track\n   ----------\n\n   Track:          0.0000\n"
                                 "   NameIndex:     255 ('unknown')\n   Offset:         40\n\n"
                                 "   PointSize:    Value:\n   --------------------\n\n"
                                 "         9         -10\n        12           0\n        24          15\n\n\n\n"))
        << l.text;
    // The font has no 'name' table. Even so 256 lists as '' and 255 as 'unknown', so the index is
    // judged before a name is looked up.
    EXPECT_TRUE(contains(listedTables(ttdumpTrak, {{"trak", trak(256)}}).text, "   NameIndex:     256 ('')\n"));
    Bytes past = trak(256);
    // The offset of the size table is 4 bytes into the track data, at 12 + 4.
    put32(past, 16, 500);
    EXPECT_EQ(listedTables(ttdumpTrak, {{"trak", past}}).status, 7006);
    EXPECT_EQ(listedTables(ttdumpTrak, {}).status, 33);
}

// 'mort' of one chain: one feature, a non-contextual subtable (format 6
// lookup), a ligature subtable and a contextual one with its state table.
Bytes mort(uint16_t coverage)
{
    TableBytes sub4;
    // The low bits of coverage choose the kind of subtable, 4 being non-contextual, and 0x8000
    // marks vertical text. The lookup behind it maps glyph 3 to glyph 9.
    sub4.u16(0).u16(coverage).u32(1).u16(6).u16(4).u16(1).u16(4).u16(0).u16(0).u16(3).u16(9);
    // The length is written as 0 first and set once the size is known, 24 here; the third subtable
    // and the chain do the same.
    put16(sub4.b, 0, uint16_t(sub4.b.size()));
    TableBytes sub2;
    sub2.u16(8).u16(2).u32(2);
    TableBytes sub1;
    sub1.u16(0).u16(1).u32(4);
    // The state table at 8: stateSize 4, no classes, states at 10, entries
    // at 18, the substitution table at 22.
    sub1.u16(4).u16(0).u16(10).u16(18).u16(22).u8(0).u8(1).u8(0).u8(1).u8(1).u8(1).u8(0).u8(0);
    // The only entry: new state 8 and the flags 0x8000, which the listing explains as a push onto
    // the stack.
    sub1.u16(8).u16(0x8000);
    sub1.u16(8).u16(0).u16(0).u16(0);
    put16(sub1.b, 0, uint16_t(sub1.b.size()));
    TableBytes chain;
    // The chain starts at 8 in the table. Its header and one feature have 12 bytes each, so the
    // subtables lie at 32, 56 and 64. The damaged cases and mortNoncontextual count on these
    // positions.
    chain.u32(1).u32(0).u16(1).u16(3).u16(3).u16(5).u32(0x10).u32(0x20);
    chain.bytes(sub4.b).bytes(sub2.b).bytes(sub1.b);
    put32(chain.b, 4, uint32_t(chain.b.size()));
    return TableBytes().u32(0x10000).u32(1).bytes(chain.b).b;
}

TEST(AatListers, Mort)
{
    TableBytes cmap;
    // A 'cmap' with one format 4 subtable that maps 0x41 to glyph 3: 0x41 + 0xFFC2 is 0x10003, of
    // which 16 bits are kept. The lister needs it to fill the UNICode column.
    cmap.u16(0).u16(1).u16(3).u16(1).u32(12);
    cmap.u16(4).u16(32).u16(0).u16(4).u16(4).u16(1).u16(0).u16(0x41).u16(0xFFFF).u16(0).u16(0x41).u16(0xFFFF)
        .u16(0xFFC2).u16(1).u16(0).u16(0);
    const Listed l = listedTables(ttdumpMort, {{"mort", mort(0x8004)}, {"cmap", cmap.b}});
    ASSERT_EQ(l.status, 0);
    const char *const parts[] = {
        "   FeatureType:           3 ('Letter Case')\n   FeatureSetting:        5 ('InitilalCaps and SmallCaps')\n"
        "   EnableFlags:          10\n   DisableFlags:         20\n",
        "   - Subtable of vertical text !\n   - Glyph array in ascending order !\n   - Subtable Format: 4\n"
        "   - (Non-Contextual glyph substitution)\n",
        "   Entry:   Glyph:   UNICode:     ZOVNumber:    ZOVVNumber: Value:\n",
        "        0        3         41              0         0         9\n",
        "   - (Ligature substitution)\n\n      Subtable Format      2 not implemented yet\n",
        "   - (Contextual glyph substitution)\n\n   State table header\n",
        "        0         8          8000      - Push this glyph onto the kerning stack\n",
        "   Substitution Table\n   ------------------\n\n   NewState:           8\n",
    };
    for (const char *p : parts)
        EXPECT_TRUE(contains(l.text, p)) << p << "\n---\n" << l.text;
    // Subtable type 5 has no name in the listing, but it is no error.
    EXPECT_TRUE(contains(listedTables(ttdumpMort, {{"mort", mort(0x5)}}).text, "   - (unknown)\n"));

    // at is the byte position of the damaged field in the whole table, and wide tells whether it
    // has 4 bytes or 2.
    struct Case {
        const char *name;
        size_t at;
        uint32_t value;
        bool wide;
    } cases[] = {
        {"a chain count past the end", 4, 900, true},
        {"a chain length past the end", 12, 5000, true},
        {"a chain length below its header", 12, 4, true},
        {"a subtable count past the chain", 18, 400, false},
        {"a subtable shorter than its header", 32, 2, false},
        {"a state table whose class table lies past its subtable", 74, 200, false},
    };
    for (const Case &c : cases) {
        Bytes b = mort(4);
        // The state table of the last subtable starts at 64 + 8 = 72 and its class table offset is
        // at 74. The subtable has only 38 bytes, so 200 points past it.
        c.wide ? put32(b, c.at, c.value) : put16(b, c.at, uint16_t(c.value));
        EXPECT_EQ(listedTables(ttdumpMort, {{"mort", b}}).status, 7006) << c.name;
    }
    EXPECT_EQ(listedTables(ttdumpMort, {}).status, 25);
}

Bytes vhea(uint16_t longMetrics)
{
    TableBytes t;
    // 0x00011000 is version 1.1 as the table stores it, but divided by 65536 it lists as 1.0625.
    t.u32(0x00011000).u16(880).u16(uint16_t(-120)).u16(0).u16(1000).u16(uint16_t(-50)).u16(3).u16(990).u16(0)
        .u16(1).u16(0);
    for (int i = 0; i < 5; ++i)
        t.u16(0);
    t.u16(longMetrics);
    return t.b;
}

Bytes maxp(uint16_t glyphs)
{
    // Version 0.5 of the table holds nothing but the glyph count, which is all that 'vmtx' needs
    // from it.
    return TableBytes().u32(0x5000).u16(glyphs).b;
}

TEST(AatListers, VheaAndVmtx)
{
    const Listed h = listedTables(ttdumpVhea, {{"vhea", vhea(2)}});
    ASSERT_EQ(h.status, 0);
    EXPECT_TRUE(contains(h.text, "   Version:                 1.0625\n"));
    EXPECT_TRUE(contains(h.text, "   Descender:                 -120\n"));
    EXPECT_TRUE(contains(h.text, "   NumberOfLongVerMetrics:       2\n\n\n"));

    // Two long metrics of 4 bytes, then one bearing alone. With 3 glyphs and 2 long metrics, 3 - 2
    // = 1 bearing is left to read.
    const Bytes metrics = TableBytes().u16(1000).u16(uint16_t(-50)).u16(900).u16(10).u16(uint16_t(-50)).b;
    const Listed v = listedTables(ttdumpVmtx, {{"vhea", vhea(2)}, {"maxp", maxp(3)}, {"vmtx", metrics}});
    ASSERT_EQ(v.status, 0);
    EXPECT_TRUE(contains(v.text, "   NumberOfLongVerMetrics:      2\n\n   vMetrics array\n   --------------\n\n"
                                 "   Glyph:    AdvanceHeight:   TopSideBearing:\n"
                                 "   ------------------------------------------\n"
                                 "        0        1000             -50\n        1         900              10\n\n"
                                 "   Top-side bearings array\n   -----------------------\n\n"
                                 "   Entry:    top side bearing:\n   ---------------------------\n"
                                 "        0         -50\n\n"));
    // All glyphs long, and more long metrics than glyphs: no bearings after.
    for (uint16_t glyphs : {2, 1}) {
        // For 1 glyph the number of bearings would be 1 - 2 = -1, which must be treated as none
        // and not wrap around to a huge count.
        const Listed all = listedTables(ttdumpVmtx, {{"vhea", vhea(2)}, {"maxp", maxp(glyphs)}, {"vmtx", metrics}});
        ASSERT_EQ(all.status, 0) << glyphs;
        EXPECT_TRUE(contains(all.text, "   Top-side bearings array\n   -----------------------\n\n\n")) << all.text;
        EXPECT_FALSE(contains(all.text, "top side bearing:"));
    }
    // The first three fonts lack 'vmtx', 'vhea' and 'maxp' in turn, and each missing table has its
    // own status. In the last, 9 glyphs need 2 * 4 + 7 * 2 = 22 bytes, but there are 10.
    struct Case {
        std::vector<std::pair<std::string, Bytes>> tables;
        uint16_t status;
    } cases[] = {
        {{{"vhea", vhea(2)}, {"maxp", maxp(3)}}, 35},
        {{{"vmtx", metrics}, {"maxp", maxp(3)}}, 36},
        {{{"vhea", vhea(2)}, {"vmtx", metrics}}, 5},
        {{{"vhea", vhea(2)}, {"maxp", maxp(9)}, {"vmtx", metrics}}, 7006},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listedTables(ttdumpVmtx, c.tables).status, c.status);
    EXPECT_EQ(listedTables(ttdumpVhea, {}).status, 36);
    const Listed cut = listedTables(ttdumpVhea, {{"vhea", Bytes(10)}});
    EXPECT_NE(cut.status, 0);
    EXPECT_EQ(cut.text, "");
}

TEST(AatListers, ListAllWithOnlyVerticalMetrics)
{
    const Bytes metrics = TableBytes().u16(1000).u16(0).b;
    MemFont font({{"vhea", vhea(1)}, {"maxp", maxp(1)}, {"vmtx", metrics}});
    ListingFile file;
    // Text still buffered from earlier output would otherwise end up in the captured file.
    fflush(stdout);
    // mkstemp writes the real name over the X's, so this has to be an array that can be changed.
    char captured[] = "/tmp/kyv-aat-out-XXXXXX";
    const int fd = mkstemp(captured);
    ASSERT_GE(fd, 0);
    // The messages go to stdout, so descriptor 1 is pointed at the scratch file during the call.
    // The copy in saved is what brings the real stdout back.
    const int saved = dup(1);
    dup2(fd, 1);
    const uint16_t status = ttdumpAatListAll(font.font, file.path.c_str());
    // This flush has to come before descriptor 1 is restored; messages still in the buffer would
    // otherwise go to the real stdout and be missing from the count.
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(fd);
    std::ifstream in(captured);
    std::stringstream out;
    out << in.rdbuf();
    std::remove(captured);
    EXPECT_EQ(status, 0);
    const std::string messages = out.str();
    int count = 0;
    for (size_t at = messages.find(">>> INFO:"); at != std::string::npos; at = messages.find(">>> INFO:", at + 1))
        ++count;
    EXPECT_EQ(count, 11) << messages;
    // The numbers in brackets are the statuses that the single listers give for a missing table.
    EXPECT_TRUE(contains(messages, "\n>>> INFO:  can't list 'bsln' table (27) !\n"));
    EXPECT_TRUE(contains(messages, "\n>>> INFO:  can't list 'trak' table (33) !\n"));
    const std::string text = file.text();
    EXPECT_EQ(text.find("   True Type Table Listing"), 0u);
    EXPECT_TRUE(contains(text, "'vhea' - vertical header table"));
    EXPECT_TRUE(contains(text, "'vmtx' - vertical metrics table"));
    // The folder does not exist, so the listing file cannot be created.
    EXPECT_EQ(ttdumpAatListAll(font.font, "/no/such/folder/listing.txt"), 10);
}

TEST(AatListers, RegisteredIntoTheTableFromTagToLister)
{
    // Has to run before the lookups below, which search the table it fills.
    ttdumpAatRegisterListers();
    for (const char *tag : {"bsln", "cvar", "fdsc", "feat", "fvar", "gvar", "just", "lcar", "mort", "opbd", "prop",
                            "trak", "vhea", "vmtx"}) {
        const TableListerRow *row = ttdumpFindLister(SfntStringToTag(tag));
        ASSERT_NE(row, nullptr) << tag;
        EXPECT_STREQ(row->tag, tag);
        // Two bytes are too few for any of these tables, and the path cannot be written either.
        // The row's function has to report an error, which shows that it can be called through the
        // table.
        MemFont font({{tag, Bytes(2)}});
        EXPECT_EQ(row->list(font.font, "/no/such/folder/listing.txt") == 0, false) << tag;
    }
    // A lister from outside this group has to be found still after the registration.
    EXPECT_NE(ttdumpFindLister(SfntStringToTag("head")), nullptr);
}

// Lines our listings of the fixtures should hold, from fontTools' decode of
// the same bytes. argv: pairs of tag and hex bytes; one "@@tag" section each.
const char *const kFixtureOracle = R"PY(
import sys
from fontTools.ttLib import TTFont, newTable
f = TTFont()
f.setGlyphOrder(['g%d' % i for i in range(300)])
def s16(v):
    return v - 65536 if v >= 32768 else v
args = sys.argv[1:]
for tag, data in zip(args[0::2], args[1::2]):
    t = newTable(tag)
    t.decompile(bytes.fromhex(data), f)
    out = []
    if tag == 'bsln':
        b = t.table.Baseline
        out.append('   Format:         %6d (' % b.Format)
        out.append('   %6d  (' % b.DefaultBaseline)
        out += ['   %4d          %5d      ' % (i, s16(d)) for i, d in enumerate(b.Delta)]
    elif tag == 'feat':
        for n in t.table.FeatureNames.FeatureName:
            out.append('   Feature :     %6d\n   NSettings:    %6d' % (n.FeatureType, n.SettingsCount))
            out.append('   Flags (hex):  %6x' % n.FeatureFlags)
            out.append('   NameIndex:    %6d (' % s16(n.FeatureNameID))
            for x in (n.Settings.Setting if n.Settings else []):
                out.append('      Setting:   %6d\n      NameIndex: %6d (' % (x.SettingValue, s16(x.SettingNameID)))
    elif tag == 'lcar':
        carets = t.table.LigatureCarets.Carets
        for g in sorted(carets, key=lambda n: int(n[1:])):
            for i, v in enumerate(carets[g].DivisionPoint):
                out.append('%3d      %5d\n' % (i + 1, v))
    elif tag == 'opbd':
        b = t.table.OpticalBounds
        for g in sorted(b.OpticalBoundsPoints, key=lambda n: int(n[1:])):
            p = b.OpticalBoundsPoints[g]
            out.append('   Left   Side: %6d\n   Top    Side: %6d\n   Right  Side: %6d\n   Bottom Side: %6d\n'
                       % (p.Left, p.Top, p.Right, p.Bottom))
    elif tag == 'prop':
        p = t.table.GlyphProperties
        out.append('   Default Properties:  %6d' % p.DefaultProperties)
        out += ['   Value(hex): %6x' % v for v in sorted(set(p.Properties.values()))]
    elif tag == 'trak':
        for track, entry in t.horizData.items():
            out.append('   Track:          %6.4f\n   NameIndex:  %6d (' % (track, entry.nameIndex))
            out += ['    %6.0f      %6d' % (size, v) for size, v in sorted(entry.items())]
    elif tag == 'mort':
        for c in t.table.MorphChain:
            out.append('   DefaultFlags:    %6d' % c.DefaultFlags)
            for x in c.MorphFeature:
                out.append('   FeatureType:    %8d (' % x.FeatureType)
                out.append('   FeatureSetting: %8d (' % x.FeatureSetting)
                out.append('   EnableFlags:    %8x\n   DisableFlags:   %8x' % (x.EnableFlags, x.DisableFlags))
            for m in c.MorphSubtable:
                out.append('   - Subtable Format: %d' % m.MorphType)
                if m.MorphType == 4:
                    for a, b in m.SubStruct.Substitution.items():
                        out.append('   %6d   %6d       ' % (0, int(a[1:])))
                        out.append('    %6d\n' % int(b[1:]))
    print('@@' + tag)
    for line in out:
        print(line.replace('\n', '\\n'))
print('@@end')
)PY";

// The reverse of fromHex, used to pass table bytes to Python as an argument.
std::string hex(const Bytes &b)
{
    std::string out;
    // Two digits and the terminator that snprintf adds.
    char two[3];
    for (uint8_t c : b) {
        snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

// A mort of the non-contextual subtable alone, which fontTools reads.
Bytes mortNoncontextual()
{
    Bytes b = mort(0x8004);
    // One subtable: the chain ends behind the first one.
    const uint16_t first = be16(b, 32);
    // The first subtable starts at 32 and has 24 bytes, so the table is cut to 56.
    b.resize(32 + first);
    // The chain begins behind the 8-byte table header, so its length is now 56 - 8 = 48. The
    // length and the subtable count both have to fit the cut, or the table would count as damaged.
    put32(b, 12, uint32_t(b.size() - 8));
    put16(b, 18, 1);
    return b;
}

TEST(AatListers, FixturesEqualFontTools)
{
    // The same bytes as in the 'opbd' test above, so that fontTools confirms the reading with the
    // record's count as the left side.
    const Bytes opbd = lcar(1, {{-5, 6, 7}, {1, 2, 3}});
    Bytes prop = TableBytes().u32(0x10000).u16(1).u16(0x8000).u16(2).u16(6).u16(1).u16(6).u16(0).u16(0).u16(20)
                     .u16(10).u16(0x1003).b;
    const std::vector<std::pair<std::string, Bytes>> fixtures = {
        {"bsln", bsln(0, 16)}, {"feat", feat()},  {"lcar", lcar(0, {{100, -20}, {300}})}, {"opbd", opbd},
        {"prop", prop},        {"trak", trak(300)}, {"mort", mortNoncontextual()},
    };
    std::vector<std::string> args;
    for (const auto &[tag, bytes] : fixtures) {
        // The script pairs up its arguments, so each tag has to be followed directly by its bytes.
        args.push_back(tag);
        args.push_back(hex(bytes));
    }
    std::map<std::string, std::vector<std::string>> expected;
    std::vector<std::string> *current = nullptr;
    const std::string text = runPython(kFixtureOracle, args);
    for (const std::string &line : linesOf(text)) {
        if (line.rfind("@@", 0) == 0)
            current = &expected[line.substr(2)];
        else if (current) {
            // The script prints a text of several lines as one, with each line break written as a
            // backslash and an n. Here the breaks are put back, so that the text can be sought in
            // the listing as a whole.
            std::string l = line;
            for (size_t at; (at = l.find("\\n")) != std::string::npos;)
                l.replace(at, 2, "\n");
            current->push_back(l);
        }
    }
    // "@@end" is printed last, so finding it shows that all the tables were decoded. If it is
    // missing, the message starts at the Python traceback when there is one.
    ASSERT_TRUE(expected.count("end")) << text.substr(text.find("Traceback") == std::string::npos ? 0 : text.find("Traceback"), 1500);
    const std::map<std::string, Lister> listers = {{"bsln", ttdumpBsln}, {"feat", ttdumpFeat}, {"lcar", ttdumpLcar},
                                                   {"opbd", ttdumpOpbd}, {"prop", ttdumpProp}, {"trak", ttdumpTrak},
                                                   {"mort", ttdumpMort}};
    for (const auto &[tag, bytes] : fixtures) {
        SCOPED_TRACE(tag);
        // The font holds only this table, without 'name'. The expected texts therefore stop at the
        // opening bracket, before any name would follow.
        const Listed l = listedTables(listers.at(tag), {{tag, bytes}});
        ASSERT_EQ(l.status, 0);
        // Without a line to look for, the loop below would pass without checking anything.
        ASSERT_FALSE(expected[tag].empty());
        for (const std::string &line : expected[tag])
            EXPECT_TRUE(contains(l.text, line)) << line << "\n---\n" << l.text;
    }
}

} // namespace
