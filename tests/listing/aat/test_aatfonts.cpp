// The vertical metrics of NotoSansCJK and the variation tables of Inter
// against what fontTools reads from the same files.
#include "aatlistingfixture.h"
#include "pythonrun.h"
#include "ttcfile.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Both tests open these fixed system paths and assert that the font loads. Neither test skips
// itself, so the fonts and a Python with fontTools have to be installed wherever the suite runs.
const char *const kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char *const kInter = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";

// Sections "@@name" of the lines our listings should hold, from fontTools'
// values. argv: path, font number.
const char *const kOracle = R"PY(
import struct, sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import TupleVariation as tv
from fontTools.ttLib.tables._g_v_a_r import table__g_v_a_r
f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]), lazy=False)
out = {}
def fixed(v):
    return int(round(v * 65536)) & 0xFFFFFFFF
def name(i):
    n = f['name'].getDebugName(i) if 'name' in f else None
    return n if n else 'unknown'
if 'vhea' in f:
    v = f['vhea']
    fields = [('Ascender', v.ascent), ('Descender', v.descent), ('LineGap', v.lineGap),
              ('AdvanceHeightMax', v.advanceHeightMax), ('MinTopSideBearing', v.minTopSideBearing),
              ('MinBottomSideBearing', v.minBottomSideBearing), ('YMaxExtend', v.yMaxExtent),
              ('CaretSlopeRise', v.caretSlopeRise), ('CaretSlopeRun', v.caretSlopeRun),
              ('CaretOffset', v.caretOffset), ('Reserved0', v.reserved1), ('Reserved1', v.reserved2),
              ('Reserved2', v.reserved3), ('Reserved3', v.reserved4), ('MetricDataFormat', v.metricDataFormat),
              ('NumberOfLongVerMetrics', v.numberOfVMetrics)]
    out['vhea'] = ['   Version:                 %6.4f' % (v.tableVersion / 65536.0 if v.tableVersion > 16 else v.tableVersion)]
    out['vhea'] += ['   %-25s%6d' % (k + ':', x) for k, x in fields]
    m = f['vmtx'].metrics
    order = f.getGlyphOrder()
    n = v.numberOfVMetrics
    out['vmtx'] = ['   %6d      %6d          %6d' % (i, m[order[i]][0], m[order[i]][1]) for i in range(n)]
    out['vmtxrest'] = ['   %6d      %6d' % (i - n, m[order[i]][1]) for i in range(n, len(order))]
if 'fvar' in f:
    raw = f.reader['fvar']
    ver, offset, pairs, na, asz, ni, isz = struct.unpack('>IHHHHHH', raw[:16])
    fv = f['fvar']
    lines = ['   Version:             %6.4f' % (ver / 65536.0), '   OffsetToData:   %6d' % offset,
             '   CountSizePairs: %6d' % pairs, '   AxisCount:      %6d' % len(fv.axes), '   AxisSize:       %6d' % asz,
             '   InstanceCount:  %6d' % len(fv.instances), '   InstanceSize:   %6d' % isz]
    out['fvarheader'] = lines
    axes = []
    for i, a in enumerate(fv.axes):
        axes += ['   %3d. Record:' % (i + 1), '   AxisTag:          %s' % a.axisTag,
                 '   MinValue:            %6.4f' % a.minValue, '   DefaultValue:        %6.4f' % a.defaultValue,
                 '   MaxValue:            %6.4f' % a.maxValue, '   Flags (hex):    %6x' % a.flags,
                 '   NameID:         %6d (%s)' % (a.axisNameID, name(a.axisNameID))]
    out['fvaraxes'] = axes
    inst = []
    ps = isz >= 6 + 4 * len(fv.axes)
    for i, n in enumerate(fv.instances):
        inst += ['   %3d FontInstance' % (i + 1), '   NameID:    %6d (%s)' % (n.subfamilyNameID, name(n.subfamilyNameID)),
                 '   Flags (hex): %4x' % n.flags]
        if ps:
            p = n.postscriptNameID
            inst.append('   PostScriptNameID: %6d (%s)' % (p, 'none' if p == 0xFFFF else name(p)))
        for k, a in enumerate(fv.axes):
            c = n.coordinates[a.axisTag]
            inst.append('  %6d        %6x (Fixed %.4f)' % (k, fixed(c), c))
    out['fvarinstances'] = inst
if 'gvar' in f:
    g = f['gvar']
    raw = f.reader['gvar']
    tags = [a.axisTag for a in f['fvar'].axes]
    out['gvarheader'] = ['   Version:              %6.4f' % (g.version + g.reserved / 65536.0),
                         '   AxisCount:            %6d' % g.axisCount,
                         '   SharedTupleCount:     %6d' % g.sharedTupleCount,
                         '   SharedTuplesOffset:   %6d' % g.offsetToSharedTuples,
                         '   GlyphCount:           %6d' % g.glyphCount, '   Flags (hex):          %6x' % g.flags,
                         '   DataArrayOffset:      %6d' % g.offsetToGlyphVariationData]
    shared = tv.decompileSharedTuples(tags, g.sharedTupleCount, raw, g.offsetToSharedTuples)
    out['gvarshared'] = ['   %6d    ' % i + ''.join(' %8.4f' % t[a] for a in tags) for i, t in enumerate(shared)]
    offsets = table__g_v_a_r.decompileOffsets_(raw[20:], tableFormat=g.flags & 1, glyphCount=g.glyphCount)
    out['gvaroffsets'] = ['  %6d        %6u' % (i, o) for i, o in enumerate(offsets)]
    lines = []
    for i, gn in enumerate(f.getGlyphOrder()):
        vs = g.variations.get(gn, [])
        if not vs:
            continue
        lines.append('glyph %d %d' % (i, len(vs)))
        for t in vs:
            lines.append('peak' + ''.join(' %8.4f' % t.axes.get(a, (0, 0, 0))[1] for a in tags))
    out['gvarglyphs'] = lines
for k in sorted(out):
    print('@@' + k)
    for line in out[k]:
        print(line)
print('@@end')
)PY";

// Runs kOracle on one font and splits its output into sections keyed by the name after "@@". Lines
// before the first marker, such as a Python warning, belong to no section and are dropped. The
// closing "@@end" becomes a key too, with no lines.
std::map<std::string, std::vector<std::string>> oracle(const char *path, int number)
{
    const std::string text = runPython(kOracle, {path, std::to_string(number)});
    std::map<std::string, std::vector<std::string>> out;
    std::vector<std::string> *current = nullptr;
    for (const std::string &line : linesOf(text)) {
        // substr(2) cuts off the marker, so "@@vhea" opens the section "vhea". The pointer into
        // the map stays good while later sections are added, because std::map does not move its
        // elements.
        if (line.rfind("@@", 0) == 0)
            current = &out[line.substr(2)];
        else if (current)
            current->push_back(line);
    }
    // Even a font with none of these tables prints "@@end", so an empty map means the script
    // stopped before its output. ADD_FAILURE does not end the test; the caller's ASSERT_FALSE on a
    // section it needs does.
    if (out.empty())
        ADD_FAILURE() << "fontTools did not run: " << text.substr(0, 400);
    return out;
}

// The lines between the line after `from` and the next empty line.
std::vector<std::string> block(const std::vector<std::string> &lines, const std::string &from, size_t skip = 1)
{
    std::vector<std::string> out;
    size_t i = 0;
    // The whole line has to match. If the heading is not listed, i stops at the end and the block
    // comes back empty, which then shows up as a difference from fontTools' lines.
    while (i < lines.size() && lines[i] != from)
        ++i;
    // skip counts from the heading itself: 1 starts on the next line, while 3 passes the heading,
    // its underline and the blank line below, which would otherwise end the block at once.
    for (i += skip; i < lines.size() && !lines[i].empty(); ++i)
        out.push_back(lines[i]);
    return out;
}

// The lines of lines that begin with one of the prefixes.
std::vector<std::string> withPrefix(const std::vector<std::string> &lines, std::initializer_list<const char *> prefixes)
{
    std::vector<std::string> out;
    for (const std::string &l : lines)
        for (const char *p : prefixes)
            if (l.rfind(p, 0) == 0) {
                out.push_back(l);
                // A line that fits two prefixes is still taken once. The result keeps the order of
                // the listing, not that of the prefixes.
                break;
            }
    return out;
}

std::string firstDifference(const std::vector<std::string> &a, const std::vector<std::string> &b)
{
    for (size_t i = 0; i < a.size() || i < b.size(); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i])
            return "line " + std::to_string(i) + ": listed \"" + (i < a.size() ? a[i] : "<end>") + "\", fontTools \""
                + (i < b.size() ? b[i] : "<end>") + "\" (" + std::to_string(a.size()) + " and "
                + std::to_string(b.size()) + " lines)";
    return "";
}

TEST(AatRealFonts, NotoCjkVerticalMetricsEqualFontTools)
{
    TTCFont *ttc = nullptr;
    ASSERT_EQ(TTCRead(&ttc, kNotoCjk), 0);
    // Font 0 of the collection has to be the one the oracle reads, hence the 0 passed to it below.
    // The pointer comes out of ttc, so it is used only before TTCClose.
    SfntFont *font = ttc->header->fonts[0];
    auto expected = oracle(kNotoCjk, 0);
    // operator[] makes an empty entry for a section that was not printed, so this catches both a
    // failed script and a font without the table.
    ASSERT_FALSE(expected["vhea"].empty());

    const Listed h = listed(ttdumpVhea, font);
    EXPECT_EQ(h.status, 0);
    const std::vector<std::string> vhea = linesOf(h.text);
    // The listing shows the version under one heading and the other fields under a second one,
    // while the oracle has them in one section. The two blocks are joined in that order before the
    // comparison.
    std::vector<std::string> fields = block(vhea, "   Vertical header table Version", 3);
    const std::vector<std::string> data = block(vhea, "   Vertical font data", 3);
    fields.insert(fields.end(), data.begin(), data.end());
    EXPECT_EQ(firstDifference(fields, expected["vhea"]), "");

    const Listed v = listed(ttdumpVmtx, font);
    EXPECT_EQ(v.status, 0);
    const std::vector<std::string> vmtx = linesOf(v.text);
    // The two arrays are told apart only by the length of the ruler above them, which works
    // because block compares whole lines. Rows follow the ruler directly, so skip is 1.
    const std::vector<std::string> rows = block(vmtx, "   ------------------------------------------", 1);
    const std::vector<std::string> rest = block(vmtx, "   ---------------------------", 1);
    // Each glyph has one row, either with a long metric or with a bearing alone, so the two blocks
    // together make up the glyph count. The rows of the second block are numbered from 0 again, as
    // in the oracle's i - n.
    EXPECT_EQ(rows.size() + rest.size(), 65535u);
    EXPECT_EQ(firstDifference(rows, expected["vmtx"]), "");
    EXPECT_EQ(firstDifference(rest, expected["vmtxrest"]), "");
    TTCClose(&ttc);
}

TEST(AatRealFonts, InterVariationsEqualFontTools)
{
    SfntFont *font = nullptr;
    ASSERT_EQ(SfntRead(&font, kInter), 0);
    auto expected = oracle(kInter, 0);
    ASSERT_FALSE(expected["fvarinstances"].empty());

    const Listed fv = listed(ttdumpFvar, font);
    ASSERT_EQ(fv.status, 0);
    const std::vector<std::string> fvar = linesOf(fv.text);
    EXPECT_EQ(firstDifference(block(fvar, "   Font variations table header", 3), expected["fvarheader"]), "");
    // The axis section, then the instance section.
    size_t at = 0;
    // Instances have Flags and NameID lines as well, so the listing is cut at this heading before
    // lines are picked by prefix. Without the heading the instance part is empty and its
    // comparison fails.
    while (at < fvar.size() && fvar[at] != "   Font instance array")
        ++at;
    const std::vector<std::string> axisPart(fvar.begin(), fvar.begin() + long(at));
    const std::vector<std::string> instancePart(fvar.begin() + long(at), fvar.end());
    // Only the record headings 1 and 2 are picked, since the font has two axes; a third axis would
    // need its own prefix here.
    EXPECT_EQ(firstDifference(withPrefix(axisPart, {"   AxisTag", "   MinValue", "   DefaultValue", "   MaxValue",
                                                    "   Flags (hex):    ", "   NameID:         ", "     1. Record:",
                                                    "     2. Record:"}),
                              expected["fvaraxes"]),
              "");
    std::vector<std::string> listedInstances;
    // Drops only blank lines, rulers and headings, so a line the lister should not write stays in
    // and shows up as a difference.
    for (const std::string &l : instancePart)
        if (!l.empty() && l.rfind("   -", 0) != 0 && l.rfind("   Entry:", 0) != 0 && l != "   Font instance array")
            listedInstances.push_back(l);
    // Eighteen instances of five lines each: heading, NameID, Flags and two coordinates. There is
    // no PostScriptNameID line, which the oracle adds only if the instance size is at least 6 + 4
    // * 2 = 14.
    EXPECT_EQ(expected["fvarinstances"].size(), 18u * 5);
    EXPECT_EQ(firstDifference(listedInstances, expected["fvarinstances"]), "");

    const Listed gv = listed(ttdumpGvar, font);
    ASSERT_EQ(gv.status, 0);
    const std::vector<std::string> gvar = linesOf(gv.text);
    EXPECT_EQ(firstDifference(block(gvar, "   Glyph variations table header", 3), expected["gvarheader"]), "");
    EXPECT_EQ(firstDifference(block(gvar, "   Shared tuples", 3), expected["gvarshared"]), "");
    // A blank line follows this ruler, so 2 lines are skipped. block stops at the first line equal
    // to the ruler, which has to be the one above the offsets.
    EXPECT_EQ(firstDifference(block(gvar, "   -----------------", 2), expected["gvaroffsets"]), "");
    std::vector<std::string> glyphs;
    for (const std::string &l : gvar) {
        int g = 0, n = 0;
        // Brings the listing into the oracle's form: "   Glyph 1: 2 tuples, data at 20" becomes
        // "glyph 1 2". For a peak line, the 15 characters up to and including "peak: " are
        // replaced by "peak".
        if (sscanf(l.c_str(), "   Glyph %d: %d tuples", &g, &n) == 2)
            glyphs.push_back("glyph " + std::to_string(g) + " " + std::to_string(n));
        else if (l.rfind("         peak: ", 0) == 0)
            glyphs.push_back("peak" + l.substr(15));
        // The oracle prints peaks only, so the start and end of a region would go unchecked. This
        // makes sure there are none to miss.
        EXPECT_EQ(l.find("start:"), std::string::npos) << "Inter has no intermediate regions";
    }
    // Two empty lists would compare as equal, so a lower bound on the parsed lines comes first.
    EXPECT_GT(glyphs.size(), 2539u);
    EXPECT_EQ(firstDifference(glyphs, expected["gvarglyphs"]), "");
    SfntClose(&font);
}

} // namespace
