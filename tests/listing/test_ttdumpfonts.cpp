// The listings of real fonts against what fontTools reads from the same
// files: directories, header fields, metrics, locations, every character
// map rebuilt from its listing, name bytes and PostScript names.
#include "listingfixture.h"
#include "testpaths.h"
#include "pythonrun.h"
#include "realfonts.h"
#include <gtest/gtest.h>

#include "sfntpost.h"
#include "ttcfile.h"
#include "ttdump.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

// The tests pin counts of this very font: 20 tables, 6253 glyphs, 6254 locations, 15 rows without
// an advance of their own and 5 character map subtables. Another build of the font at this path
// can fail them with the listings unchanged.
const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The name must end in ".ttc", since the script passes the font number to fontTools for such paths
// alone. For other paths the number has no effect.
const char *kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
// A cut of DejaVuSans that fontTools gave 'hdmx', 'LTSH', 'VDMX' and 'cmap'
// formats 0 and 2 (tests/fuzz/tableseeds.py).
const std::string kDeviceSeed = std::string(KYV_FUZZ_INPUTS) + "/seeds/dejavu-device-metrics.ttf";

// Prints, for one font of a file, sections "@@name" of lines in the form of
// our listings, built from fontTools' values alone.
const char *kOracle = R"PY(
import sys, time
from fontTools.ttLib import TTFont
path, number, what = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(',')
f = TTFont(path, fontNumber=number) if path.endswith('.ttc') else TTFont(path)
def fx(v):
    return v / 65536.0
def sb(v):
    return v - 256 if v > 127 else v
def banner(width, title, tag):
    e = f.reader.tables[tag]
    return ['   ' + '*' * width, title, '   ' + '*' * width, '', '   Offset: %8d' % e.offset, '   Length: %8d' % e.length, '']
out = {}
if 'directory' in what:
    out['directory'] = ['   %s    %8d    %8d    %10X' % (t, e.offset, e.length, e.checkSum)
                        for t, e in sorted(f.reader.tables.items())]
if 'head' in what:
    h = f['head']
    def date(v):
        return ['        ' + time.asctime(time.localtime((v & 0xFFFFFFFF) - 2082844800))]
    out['head'] = banner(40, "   ********* 'head' - font header *********", 'head') + [
        '   Version:               %6.4f' % h.tableVersion,
        '   FontRevision:          %6.4f' % h.fontRevision,
        '   CheckSumAdjustment:  %08X' % h.checkSumAdjustment,
        '   MagicNumber:         %08X' % h.magicNumber,
        '   Flags:                   %04X' % h.flags,
        '   UnitsPerEm:             %5d' % h.unitsPerEm,
        '   Created:             %08x' % (h.created & 0xFFFFFFFF)] + date(h.created) + [
        '   Modified:            %08x' % (h.modified & 0xFFFFFFFF)] + date(h.modified) + [
        '   XMin:                  %6d' % h.xMin, '   XMax:                  %6d' % h.xMax,
        '   YMin:                  %6d' % h.yMin, '   YMax:                  %6d' % h.yMax,
        '   MacStyle:           %9d' % h.macStyle, '   LowestRecPPEM:      %9d' % h.lowestRecPPEM,
        '   FontDirectionHint:  %9d' % h.fontDirectionHint, '   IndexToLocFormat:   %9d' % h.indexToLocFormat,
        '   GlyphDataFormat:    %9d' % h.glyphDataFormat, '', '']
if 'hhea' in what:
    h = f['hhea']
    out['hhea'] = banner(40, "   ****** 'hhea' - horizontal header ******", 'hhea') + [
        '   Version:                 %6.4f' % fx(h.tableVersion)] + [
        '   %-25s%6d' % (label + ':', getattr(h, field)) for label, field in [
            ('Ascender', 'ascent'), ('Descender', 'descent'), ('LineGap', 'lineGap'),
            ('AdvanceWidthMax', 'advanceWidthMax'), ('MinLeftSideBearing', 'minLeftSideBearing'),
            ('MinRightSideBearing', 'minRightSideBearing'), ('XMaxExtend', 'xMaxExtent'),
            ('CaretSlopeRise', 'caretSlopeRise'), ('CaretSlopeRun', 'caretSlopeRun'),
            ('MaxInterCharExpansion', 'caretOffset'), ('MaxInterCharCompression', 'reserved0'),
            ('SpaceCharMax', 'reserved1'), ('SpaceCharMin', 'reserved2'), ('SlopRatio', 'reserved3'),
            ('MetricDataFormat', 'metricDataFormat'), ('NumberLongMetrics', 'numberOfHMetrics')]] + ['', '']
if 'maxp' in what:
    m = f['maxp']
    fields = ['numGlyphs', 'maxPoints', 'maxContours', 'maxCompositePoints', 'maxCompositeContours', 'maxZones',
              'maxTwilightPoints', 'maxStorage', 'maxFunctionDefs', 'maxInstructionDefs', 'maxStackElements',
              'maxSizeOfInstructions', 'maxComponentElements', 'maxComponentDepth']
    out['maxp'] = banner(40, "   ******* 'maxp' - maximum profile *******", 'maxp') + [
        '   Version:               %6.4f' % fx(m.tableVersion)] + [
        '   %-23s%6d' % (name[0].upper() + name[1:] + ':', getattr(m, name, 0)) for name in fields] + ['', '']
if 'OS/2' in what:
    o = f['OS/2']
    raw = f.reader['OS/2']
    vendor = raw[58:62].split(b'\0')[0].decode('latin-1')
    p = o.panose
    lines = banner(45, "   * 'OS/2' - OS/2 and Windows specific metrix *", 'OS/2') + [
        '   Version:            %6d' % o.version, '   AvgCharWidth:       %6d' % o.xAvgCharWidth,
        '   WeightClass:        %6d' % o.usWeightClass, '   WidthClass:         %6d' % o.usWidthClass,
        '   FsType:             %6d' % (o.fsType - 65536 if o.fsType >= 32768 else o.fsType)]
    for label, field in [('SubscriptXSize', 'ySubscriptXSize'), ('SubscriptYSize', 'ySubscriptYSize'),
                         ('SubscriptXOffset', 'ySubscriptXOffset'), ('SubscriptYOffset', 'ySubscriptYOffset'),
                         ('SuperscriptXSize', 'ySuperscriptXSize'), ('SuperscriptYSize', 'ySuperscriptYSize'),
                         ('SuperscriptXOffset', 'ySuperscriptXOffset'), ('SuperscriptYOffset', 'ySuperscriptYOffset'),
                         ('StrikeOutSize', 'yStrikeoutSize'), ('StrikeOutPosition', 'yStrikeoutPosition')]:
        lines.append('   %-20s%6d' % (label + ':', getattr(o, field)))
    lines.append('   FamilyClass [hex]:  %6x' % (o.sFamilyClass & 0xFFFFFFFF))
    for label, field in [('bFamilyType', 'bFamilyType'), ('bSerifStyle', 'bSerifStyle'), ('bWeight', 'bWeight'),
                         ('bProportion', 'bProportion'), ('bContrast', 'bContrast')]:
        lines.append('   %-20s%6d' % ('PANOSE.' + label + ':', sb(getattr(p, field))))
    lines.append('   PANOSE.bStrokeVariation:%2d' % sb(p.bStrokeVariation))
    for label, field in [('bArmStyle', 'bArmStyle'), ('bLetterform', 'bLetterForm'), ('bMidline', 'bMidline'),
                         ('bXHeight', 'bXHeight')]:
        lines.append('   %-20s%6d' % ('PANOSE.' + label + ':', sb(getattr(p, field))))
    for i in range(4):
        lines.append('   UnicodeRange[%d]:    %08X' % (i, getattr(o, 'ulUnicodeRange%d' % (i + 1))))
    lines.append('   VendorID:               %s' % vendor)
    for label, field in [('fsSelection', 'fsSelection'), ('FirstCharIndex', 'usFirstCharIndex'),
                         ('LastCharIndex', 'usLastCharIndex'), ('TypoAscender', 'sTypoAscender'),
                         ('TypoDescender', 'sTypoDescender'), ('TypoLineGap', 'sTypoLineGap'),
                         ('WinAscent', 'usWinAscent'), ('WinDescent', 'usWinDescent')]:
        lines.append('   %-20s%6d' % (label + ':', getattr(o, field)))
    if 1 <= o.version <= 4:
        lines += ['   CodePageRange[0]:   %08X' % o.ulCodePageRange1, '   CodePageRange[1]:   %08X' % o.ulCodePageRange2]
    if 2 <= o.version <= 4:
        for label, field in [('xHeight', 'sxHeight'), ('CapHeight', 'sCapHeight'), ('DefaultChar', 'usDefaultChar'),
                             ('BreakChar', 'usBreakChar'), ('MaxContext', 'usMaxContext')]:
            lines.append('   %-20s%6d' % (label + ':', getattr(o, field)))
    out['OS/2'] = lines + ['']
if 'hmtx' in what:
    out['hmtx'] = ['%d %d %d' % (f['hhea'].numberOfHMetrics, len(f.getGlyphOrder()), 0)] + [
        '%d %d' % f['hmtx'].metrics[g] for g in f.getGlyphOrder()]
if 'loca' in what:
    out['loca'] = ['%d' % v for v in f['loca'].locations]
if 'cmap' in what:
    lines = []
    for t in f['cmap'].tables:
        if t.format == 14:
            for sel, pairs in sorted(t.uvsDict.items()):
                for code, name in sorted(pairs):
                    lines.append('%d %d 14 %x %x %s' % (t.platformID, t.platEncID, sel, code,
                                                       '-' if name is None else f.getGlyphID(name)))
        else:
            for code, name in sorted(t.cmap.items()):
                lines.append('%d %d %d %x %d' % (t.platformID, t.platEncID, t.format, code, f.getGlyphID(name)))
    out['cmap'] = lines
if 'uvs' in what:
    lines = []
    for t in f['cmap'].tables:
        if t.format == 14:
            for sel, pairs in sorted(t.uvsDict.items()):
                for code, name in sorted(pairs):
                    lines.append('%d %d 14 %x %x %s' % (t.platformID, t.platEncID, sel, code,
                                                       '-' if name is None else f.getGlyphID(name)))
    out['uvs'] = lines
if 'device' in what:
    lines = []
    order = f.getGlyphOrder()
    for ppem, widths in sorted(f['hdmx'].hdmx.items()):
        lines.append('hdmx %d %s' % (ppem, ' '.join('%d' % widths[g] for g in order)))
    lines.append('LTSH %s' % ' '.join('%d' % f['LTSH'].yPels[g] for g in order))
    v = f['VDMX']
    for r in v.ratRanges:
        group = v.groups[r['groupIndex']]
        lines.append('VDMX %d %d %d %d %s' % (r['bCharSet'], r['xRatio'], r['yStartRatio'], r['yEndRatio'],
                     ' '.join('%d:%d:%d' % (h, group[h][0], group[h][1]) for h in sorted(group))))
    out['device'] = lines
if 'glyphorder' in what:
    out['glyphorder'] = f.getGlyphOrder()
for name in what:
    print('@@' + name)
    for line in out[name]:
        print(line)
# runPython cuts trailing line ends, which would take a section's last blank lines.
print('@@end')
)PY";

// fontTools' sections for one font of a file; empty when it did not run.
std::map<std::string, std::vector<std::string>> oracle(const std::string &path, int number, const std::string &what)
{
    // The three arguments arrive as sys.argv[1] to sys.argv[3]. The script builds the requested
    // sections before it prints the first, so a Python error on the way leaves no markers in the
    // text, not half a result.
    const std::string text = runPython(kOracle, {path, std::to_string(number), what});
    std::map<std::string, std::vector<std::string>> out;
    // Points into a map value. Later insertions do not move the nodes of a std::map, so it stays
    // valid until the next marker replaces it.
    std::vector<std::string> *current = nullptr;
    for (const std::string &line : linesOf(text)) {
        // Lines ahead of the first marker, such as warnings, belong to no section and are dropped.
        // A marker creates its entry even when no lines follow, so "@@end" leaves an empty section
        // named "end".
        if (line.rfind("@@", 0) == 0)
            current = &out[line.substr(2)];
        else if (current)
            current->push_back(line);
    }
    // Because "@@end" gives an entry too, the map is empty only when no marker was printed. The
    // failure does not stop the caller, which then compares its listing with an empty section.
    if (out.empty())
        ADD_FAILURE() << "fontTools did not run: " << text.substr(0, 400);
    return out;
}

// Where two line lists first part, for a readable failure.
std::string firstDifference(const std::vector<std::string> &a, const std::vector<std::string> &b)
{
    for (size_t i = 0; i < a.size() || i < b.size(); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i])
            return "line " + std::to_string(i) + ": listed \"" + (i < a.size() ? a[i] : "<end>") + "\", fontTools \""
                + (i < b.size() ? b[i] : "<end>") + "\" (" + std::to_string(a.size()) + " and "
                + std::to_string(b.size()) + " lines)";
    // The empty string stands for equal lists; EXPECT_LINES compares against it.
    return "";
}

// A macro and not a function, so that a failure reports the line of the test that used it. Both
// arguments are copied into locals and so evaluated once, which matters because an argument may
// start Python. The copy also lets b be an element of a temporary map, as in oracle(...)["cmap"],
// which is gone after that statement.
#define EXPECT_LINES(a, b)                                                                                             \
    do {                                                                                                               \
        const std::vector<std::string> listedLines_ = (a), wantedLines_ = (b);                                         \
        EXPECT_EQ(firstDifference(listedLines_, wantedLines_), "");                                                    \
    } while (0)

// Owns one open font for the length of a scope. A constructor cannot hold the ASSERT macros, so a
// failed read is recorded with EXPECT and the test goes on.
struct FontFile {
    SfntFont *font = nullptr;
    explicit FontFile(const char *path) { EXPECT_EQ(SfntRead(&font, path), 0); }
    // A copy would hold the same pointer, and both destructors would close it.
    FontFile(const FontFile &) = delete;
    FontFile &operator=(const FontFile &) = delete;
    ~FontFile() { SfntClose(&font); }
};

// Owns the open collection. Like FontFile it cannot be copied, so that the collection is closed
// once.
struct Collection {
    TTCFont *ttc = nullptr;
    Collection() { EXPECT_EQ(TTCRead(&ttc, kNotoCjk), 0); }
    Collection(const Collection &) = delete;
    Collection &operator=(const Collection &) = delete;
    ~Collection() { TTCClose(&ttc); }
    // The pointer belongs to the collection: the caller must not close it or keep it longer than
    // this object. The index is not checked here, so a test that loops over members first asserts
    // their number.
    SfntFont *member(int i) const { return ttc->header->fonts[i]; }
};

// Runs one lister and splits its output into lines. A status other than 0 is reported but the
// lines still come back, so the comparison after it shows how far the listing got.
std::vector<std::string> listingLines(Lister lister, SfntFont *font)
{
    const Listed l = listed(lister, font);
    EXPECT_EQ(l.status, 0);
    return linesOf(l.text);
}

// The directory's entry lines: those after the rule of 42 dashes, up to the
// blank line.
std::vector<std::string> directoryEntries(SfntFont *font)
{
    const std::vector<std::string> lines = listingLines(ttdumpDirectory, font);
    std::vector<std::string> out;
    bool in = false;
    for (const std::string &line : lines) {
        // The order of the three checks matters. The flag is set last, so the rule itself is not
        // taken as an entry, and the blank line is tested before the push, so it is not taken
        // either.
        if (in && line.empty())
            break;
        if (in)
            out.push_back(line);
        in = in || line == "   " + std::string(42, '-');
    }
    return out;
}

// Compares tag, offset, length and checksum of the table entries as whole text lines, for a single
// font and then for the members of a collection, where the member index doubles as fontTools' font
// number.
TEST(RealFontListings, DirectoriesEqualFontTools)
{
    FontFile dejaVu(kDejaVuSans);
    const std::vector<std::string> entries = directoryEntries(dejaVu.font);
    EXPECT_EQ(entries.size(), 20u);
    EXPECT_LINES(entries, oracle(kDejaVuSans, 0, "directory")["directory"]);

    Collection noto;
    // An ASSERT, because the loop below reads ten members by index.
    ASSERT_EQ(noto.ttc->header->numFonts, 10u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LINES(directoryEntries(noto.member(i)), oracle(kNotoCjk, i, "directory")["directory"]);
        // The version is shown as a 16.16 number. The tag 'OTTO' of fonts with CFF outlines is
        // 0x4F54544F, so its halves give 20308 + 21583 / 65536, which rounds to 20308.33.
        EXPECT_NE(listed(ttdumpDirectory, noto.member(i)).text.find("   version:       20308.33\n"), std::string::npos);
    }
}

// Compares whole listings with text the script lays out line by line, so widths, labels and blank
// lines count as much as the values.
TEST(RealFontListings, HeaderTablesEqualFontTools)
{
    // The script writes the dates of 'head' with time.localtime, so the result depends on the time
    // zone. It has to be set before Python starts, which inherits it, and tzset makes this process
    // take it up before the lister runs.
    setenv("TZ", "UTC", 1);
    tzset();
    // The tags are also the section names. A table added here must be added to the list handed to
    // oracle below and needs a section in the script.
    const std::vector<std::pair<std::string, Lister>> tables = {
        {"head", ttdumpHead}, {"hhea", ttdumpHhea}, {"maxp", ttdumpMaxp}, {"OS/2", ttdumpOS2}};
    // Starts Python once per font for the four tables together. The ASSERT inside returns from the
    // lambda alone, so the remaining fonts are still checked.
    auto check = [&](SfntFont *font, const std::string &path, int number) {
        auto expected = oracle(path, number, "head,hhea,maxp,OS/2");
        for (const auto &[tag, lister] : tables) {
            SCOPED_TRACE(path + " " + tag);
            // Indexing creates a missing section as an empty one, so this tells a section that
            // never came from a listing that differs.
            ASSERT_FALSE(expected[tag].empty());
            EXPECT_LINES(listingLines(lister, font), expected[tag]);
        }
    };
    for (const char *path : {kDejaVuSans, kFreeSerif}) {
        FontFile font(path);
        check(font.font, path, 0);
    }
    Collection noto;
    check(noto.member(0), kNotoCjk, 0);
}

// Parses rows instead of comparing text: 'hmtx' rows are matched to glyphs by their index, and
// 'loca' values are collected from a listing with several entries to a line.
TEST(RealFontListings, MetricsAndLocationsEqualFontTools)
{
    FontFile font(kDejaVuSans);
    auto expected = oracle(kDejaVuSans, 0, "hmtx,loca");
    // A reference into the map above, which has to stay alive through the loop. Element 0 holds
    // the counts, so the metrics of glyph g are at g + 1.
    const std::vector<std::string> &metrics = expected["hmtx"];
    ASSERT_FALSE(metrics.empty());
    int longMetrics = 0, glyphs = 0, unused = 0;
    ASSERT_EQ(sscanf(metrics[0].c_str(), "%d %d %d", &longMetrics, &glyphs, &unused), 3);

    int rows = 0, dittos = 0;
    for (const std::string &line : listingLines(ttdumpHmtx, font.font)) {
        int index = 0, advance = 0, lsb = 0;
        bool ditto = false;
        // A row with its own advance has three numbers; one that repeats the last advance shows a
        // quotation mark in its place. The first form stops at such a mark, and the second accepts
        // index, mark and bearing. Lines of neither form, such as headings, are skipped.
        if (sscanf(line.c_str(), " %d %d %d", &index, &advance, &lsb) == 3 && line.find('"') == std::string::npos) {
        } else if (sscanf(line.c_str(), " %d \" %d", &index, &lsb) == 2 && line.find('"') != std::string::npos) {
            ditto = true;
        } else {
            continue;
        }
        // Rows must come in glyph order without gaps or repeats, which also makes the row count at
        // the end equal to the glyph count.
        ASSERT_EQ(index, rows) << line;
        ASSERT_LT(size_t(index + 1), metrics.size());
        int wantAdvance = 0, wantLsb = 0;
        sscanf(metrics[size_t(index) + 1].c_str(), "%d %d", &wantAdvance, &wantLsb);
        // The mark must begin exactly at the number of long metrics. With 6253 glyphs and 15
        // marked rows, the first marked one is glyph 6238.
        EXPECT_EQ(ditto, index >= longMetrics) << line;
        // A marked row prints no advance, so there is nothing to compare; its left side bearing is
        // still its own and is checked below.
        if (!ditto)
            EXPECT_EQ(advance, wantAdvance) << line;
        EXPECT_EQ(lsb, wantLsb) << line;
        ++rows;
        dittos += ditto;
    }
    EXPECT_EQ(rows, 6253);
    EXPECT_EQ(rows, glyphs);
    EXPECT_EQ(dittos, 15);

    const std::string loca = listed(ttdumpLoca, font.font).text;
    // One location more than there are glyphs: glyph g lies between locations g and g + 1, so the
    // last glyph needs an end.
    EXPECT_NE(loca.find("   6254 locations:\n"), std::string::npos);
    std::vector<std::string> offsets;
    std::istringstream in(loca);
    std::string word;
    while (in >> word) {
        const size_t arrow = word.find("->");
        if (arrow == std::string::npos)
            continue;
        // A wide offset touches the arrow, while a narrow one is set off by spaces. "7->123456"
        // yields its value at once, but "7->   1234" splits into two words, so the value is empty
        // here and the next word supplies it.
        std::string value = word.substr(arrow + 2);
        if (value.empty())
            in >> value;
        offsets.push_back(value);
    }
    EXPECT_EQ(offsets.size(), 6254u);
    EXPECT_LINES(offsets, expected["loca"]);
}

// Number blocks and single values of one subtable's listing.
struct ListedSubtable {
    // The values -1 hold only during parsing; subtablesOf fills the three in from the labelled
    // values once the whole listing is read.
    int platform = -1, encoding = -1, format = -1;
    // Keyed by the heading without its three leading spaces and its final colon, so "   IdDelta:"
    // collects its numbers under "IdDelta".
    std::map<std::string, std::vector<long>> blocks;
    // Keyed by the label as printed, for instance "Platform ID" or "FirstCode".
    std::map<std::string, long> values;
    // Kept in full because formats 2, 12, 13 and 14 list their data in rows of other shapes, which
    // mappingOf scans again with patterns of its own.
    std::vector<std::string> lines;
};

// Walks the listing once with two pieces of state: the subtable at the end of out, and the heading
// whose rows are being collected. Lines that fit no pattern change neither, though they are still
// kept in lines.
std::vector<ListedSubtable> subtablesOf(const std::string &text)
{
    std::vector<ListedSubtable> out;
    std::string block;
    // Must match a whole line: a label of letters and spaces, a colon and one decimal number. A
    // value with text after it is not taken.
    const std::regex value("   ([A-Za-z ]+[A-Za-z]) *: +(-?[0-9]+)");
    // The number before the colon is the label of the row and stays outside the captured group.
    // From "   10: 5 -3 7" the values 5, -3 and 7 remain.
    const std::regex row("   +[0-9]+:((?: +-?[0-9]+)*)");
    for (const std::string &line : linesOf(text)) {
        std::smatch m;
        // A new subtable forgets the current heading, so that its first rows cannot land in a
        // block named by the subtable before.
        if (std::regex_match(line, std::regex("   [0-9]+\\. Table"))) {
            out.emplace_back();
            block.clear();
            continue;
        }
        // Everything before the first "Table" line is the header of the 'cmap' listing itself.
        if (out.empty())
            continue;
        ListedSubtable &s = out.back();
        s.lines.push_back(line);
        if (std::regex_match(line, m, row) && !block.empty()) {
            std::istringstream in(m[1].str());
            long v;
            while (in >> v)
                s.blocks[block].push_back(v);
        } else if (std::regex_match(line, m, value)) {
            s.values[m[1].str()] = std::stol(m[2].str());
        } else if (!line.empty() && line.back() == ':' && line.find("  ") == 0) {
            // Cuts three characters at the front and one at the end: for "   IdDelta:", 11
            // characters long, that is substr(3, 7).
            block = line.substr(3, line.size() - 4);
        } else if (line.find("   EndCount [dec]:") == 0) {
            // This heading may carry more text after its colon, so the test for a final colon can
            // miss it. The key is the same one that test would give.
            block = "EndCount [dec]";
        }
    }
    for (ListedSubtable &s : out) {
        // A label that was not listed reads as 0 here, since operator[] inserts it.
        s.platform = int(s.values["Platform ID"]);
        s.encoding = int(s.values["Encoding ID"]);
        s.format = int(s.values["Format"]);
    }
    return out;
}

// A block of the listing; an empty one has no values.
const std::vector<long> &blockOf(const ListedSubtable &s, const char *name)
{
    // Static, so the reference returned for an absent block outlives the call. A block that was
    // found belongs to s, and the reference is good only as long as s is.
    static const std::vector<long> none;
    const auto it = s.blocks.find(name);
    return it == s.blocks.end() ? none : it->second;
}

// The code to glyph map that a listed subtable describes, in the oracle's
// line form.
std::vector<std::string> mappingOf(const ListedSubtable &s)
{
    // Ordered by code, which gives the same order as the sorted items in the script. If two
    // segments or groups cover one code, the later one wins.
    std::map<uint32_t, uint32_t> map;
    if (s.format == 4) {
        // The four blocks run in parallel, one value per segment. The count comes from EndCount,
        // so the other three must have at least as many values.
        const std::vector<long> &end = blockOf(s, "EndCount [dec]"), &start = blockOf(s, "StartCount [dec]"),
                                &delta = blockOf(s, "IdDelta"), &range = blockOf(s, "RangeOffset");
        const std::vector<long> &glyphs = blockOf(s, "GlyphIndexArray");
        const size_t n = end.size();
        for (size_t i = 0; i < n; ++i)
            for (long c = start[i]; c <= end[i]; ++c) {
                long g;
                if (range[i] == 0) {
                    // The sum wraps at 16 bits: code 65 with a delta of -29 gives glyph 36, and
                    // code 0xFFFF with a delta of 1 gives 0, which is left out. The loop counts in
                    // long, so a segment that ends at 0xFFFF still terminates.
                    g = (c + delta[i]) & 0xFFFF;
                } else {
                    // Word index into the glyph array, counted from the range offset word.
                    const long at = long(range[i] / 2) + (c - start[i]) - long(n - i);
                    // Between the range offset word of segment i and the glyph array lie n - i
                    // words. With n = 4, i = 2, a range offset of 4 and the second code of the
                    // segment, the index is 2 + 1 - 2 = 1. A stored 0 means no glyph and gets no
                    // delta, and an index outside the array also counts as no glyph.
                    g = at >= 0 && size_t(at) < glyphs.size() && glyphs[size_t(at)] ? (glyphs[size_t(at)] + delta[i]) & 0xFFFF : 0;
                }
                // Codes that lead to glyph 0 are left out, so they have no line in the result.
                if (g)
                    map[uint32_t(c)] = uint32_t(g);
            }
    } else if (s.format == 0) {
        // The position in the array is the character code itself.
        const std::vector<long> &glyphs = blockOf(s, "GlyphIndexArray");
        for (size_t c = 0; c < glyphs.size(); ++c)
            if (glyphs[c])
                map[uint32_t(c)] = uint32_t(glyphs[c]);
    } else if (s.format == 2) {
        // There is one key for each of the 256 possible first bytes, so this block must hold 256
        // values.
        const std::vector<long> &keys = blockOf(s, "subHeaderKeys"), &glyphs = blockOf(s, "GlyphIndexArray");
        std::vector<std::array<long, 4>> subHeaders;
        for (const std::string &line : s.lines) {
            long k, first, count, delta, range;
            // The pattern repeats the spelling of the listing, "i dRangeOffset" included; with any
            // other spelling sscanf stops at four values and the row is lost. The printed number k
            // is not used: the position in subHeaders stands for it, so the rows must be listed in
            // order from 0.
            if (sscanf(line.c_str(), " %ld. first: %ld, count: %ld, idDelta: %ld, i dRangeOffset: %ld", &k, &first,
                       &count, &delta, &range)
                == 5)
                subHeaders.push_back({first, count, delta, range});
        }
        const long n = long(subHeaders.size());
        for (long h = 0; h < 256; ++h) {
            // A key is a byte offset into the subheaders, which take 8 bytes each: key 16 selects
            // subheader 2.
            const long k = keys[size_t(h)] / 8;
            const auto &[first, count, delta, range] = subHeaders[size_t(k)];
            // Subheader 0 maps single bytes; the others the low byte after h.
            for (long l = first; l < first + count; ++l) {
                // With subheader 0 the byte h is the whole code, so of the range only the entry
                // for h itself belongs to this round.
                if (k == 0 && l != h)
                    continue;
                // The entry lies range bytes after the subheader's own range word.
                const long at = 4 * k + 3 + range / 2 + (l - first) - 4 * n;
                // The index counts 16-bit words, four to a subheader with the range word as the
                // fourth, and then takes off the 4 * n words of all subheaders. With n = 2, k = 1
                // and a range of 2, the first entry is at 4 + 3 + 1 - 8 = 0. An index outside the
                // array gives no glyph.
                const long v = at >= 0 && size_t(at) < glyphs.size() ? glyphs[size_t(at)] : 0;
                // The delta is added to a stored glyph only, not to 0. A two-byte code is joined
                // from both bytes: h = 0x81 and l = 0x40 make 0x8140.
                if (v)
                    map[uint32_t(k == 0 ? l : h << 8 | l)] = uint32_t((v + delta) & 0xFFFF);
            }
        }
    } else if (s.format == 6) {
        // This format lists its array as "GlyphIdArray", not "GlyphIndexArray". Entry i belongs to
        // FirstCode + i, and at() throws if the listing had no FirstCode.
        const std::vector<long> &glyphs = blockOf(s, "GlyphIdArray");
        for (size_t i = 0; i < glyphs.size(); ++i)
            if (glyphs[i])
                map[uint32_t(s.values.at("FirstCode") + long(i))] = uint32_t(glyphs[i]);
    } else if (s.format == 12 || s.format == 13) {
        // Both formats list groups of codes but label the last two numbers differently, so the
        // wrong pattern would match no group in full.
        const char *form = s.format == 12 ? " group %u StrtCode: %x EndCode: %x StrtGID: %u (#Glfs %u)"
                                          : " group %u StrtCode: %x EndCode: %x GlyphID: %u (#Codes %u)";
        for (const std::string &line : s.lines) {
            unsigned group, first, last, gid, count;
            if (sscanf(line.c_str(), form, &group, &first, &last, &gid, &count) == 5) {
                // The count is printed beside the limits and could disagree with them, so it is
                // checked here: 0x41 to 0x43 must say 3. Starting at glyph 36, format 12 maps
                // those codes to 36, 37 and 38, and format 13 maps all three to 36.
                EXPECT_EQ(count, last - first + 1);
                for (uint32_t c = first; c <= last; ++c)
                    map[c] = s.format == 12 ? gid + (c - first) : gid;
            }
        }
    }
    std::vector<std::string> out;
    // Variation sequences are keyed by selector and code together and may have no glyph number, so
    // they do not fit the map above and return on their own.
    if (s.format == 14) {
        // Selector and code; a default variation shows "-" for its glyph.
        std::map<std::pair<unsigned, unsigned>, std::string> variations;
        // A selector is printed once above its rows and holds for them until the next one.
        unsigned selector = 0;
        for (const std::string &line : s.lines) {
            unsigned a, b;
            int count;
            // The three patterns exclude each other through their fixed words. The count of a
            // default range is the number of codes after the first, hence the inclusive loop:
            // start 4e00 with count 2 covers 4e00, 4e01 and 4e02.
            if (sscanf(line.c_str(), " VarSelector: %x", &a) == 1)
                selector = a;
            else if (sscanf(line.c_str(), " #%u startUnicodeValue %x count %d", &a, &b, &count) == 3)
                for (unsigned c = b; c <= b + unsigned(count); ++c)
                    variations[{selector, c}] = "-";
            else if (sscanf(line.c_str(), " #%u unicodeValue %x glyphID %d", &a, &b, &count) == 3)
                variations[{selector, b}] = std::to_string(count);
        }
        // The pair orders the lines by selector and then by code, as the nested sorted loops of
        // the script do.
        for (const auto &[key, glyph] : variations) {
            char line[64];
            snprintf(line, sizeof line, "%d %d 14 %x %x %s", s.platform, s.encoding, key.first, key.second,
                     glyph.c_str());
            out.push_back(line);
        }
        return out;
    }
    // The code is written in hexadecimal and the rest in decimal, as the script writes them.
    for (const auto &[code, glyph] : map) {
        char line[64];
        snprintf(line, sizeof line, "%d %d %d %x %u", s.platform, s.encoding, s.format, unsigned(code), glyph);
        out.push_back(line);
    }
    return out;
}

// Does not compare the listing's text but decodes it back to code and glyph pairs. A number left
// out of the listing, or put in the wrong block, thus shows up as a wrong or missing mapping.
TEST(RealFontListings, CharacterMapsRebuiltFromTheListingEqualFontTools)
{
    FontFile font(kDejaVuSans);
    const std::vector<ListedSubtable> subtables = subtablesOf(listed(ttdumpCmap, font.font).text);
    ASSERT_EQ(subtables.size(), 5u);
    std::vector<std::string> all;
    std::set<int> formats;
    for (const ListedSubtable &s : subtables) {
        const std::vector<std::string> m = mappingOf(s);
        // Guards against a parser that no longer recognises the listing and finds next to nothing.
        // The format in the message tells which decoder to look at.
        EXPECT_GT(m.size(), 100u) << s.format;
        // The lines are joined in the order of the listing, and the script goes through the
        // subtables in fontTools' order, so the order of the subtables is compared as well.
        all.insert(all.end(), m.begin(), m.end());
        formats.insert(s.format);
    }
    // Five subtables but three different formats, hence a set here and the separate check of their
    // number above.
    EXPECT_EQ(formats, (std::set<int>{4, 6, 12}));
    EXPECT_LINES(all, oracle(kDejaVuSans, 0, "cmap")["cmap"]);
}

// A subtable of every format fontTools writes (0, 4, 6, 12, 13 and 14):
// each listed whole, and the names listing, which maps glyphs back to codes
// through the same decoder, is listed too.
TEST(RealFontListings, CharacterMapsOfEveryFormatRebuiltFromTheListingEqualFontTools)
{
    const std::string seed = KYV_FUZZ_INPUTS "/seeds/dejavu-cmap-formats.ttf";
    FontFile font(seed.c_str());
    const Listed l = listed(ttdumpCmap, font.font);
    ASSERT_EQ(l.status, 0);
    const std::vector<ListedSubtable> subtables = subtablesOf(l.text);
    std::vector<std::string> all;
    // A multiset, so the comparison below also fails when a format appears twice.
    std::multiset<int> formats;
    for (const ListedSubtable &s : subtables) {
        const std::vector<std::string> m = mappingOf(s);
        EXPECT_FALSE(m.empty()) << s.format;
        all.insert(all.end(), m.begin(), m.end());
        formats.insert(s.format);
    }
    EXPECT_EQ(formats, (std::multiset<int>{0, 4, 6, 12, 13, 14}));
    EXPECT_LINES(all, oracle(seed, 0, "cmap")["cmap"]);
    // The names listing is checked only for success and for having some output; its text is not
    // compared here.
    const Listed post = listed(ttdumpPost, font.font);
    EXPECT_EQ(post.status, 0);
    EXPECT_FALSE(post.text.empty());
}

// Every number on the rows of a listing after the line that starts with
// heading, up to the first empty line, without the row labels.
std::vector<long> rowValues(const std::vector<std::string> &lines, const std::string &heading, size_t *from)
{
    std::vector<long> out;
    // from is read and written: the search starts there, and afterwards it holds the place where
    // reading stopped, so that a caller can go on from that point.
    size_t i = *from;
    while (i < lines.size() && lines[i].rfind(heading, 0) != 0)
        ++i;
    // Skips the heading and the line under it. If the heading is not found, i is already past the
    // end, the loop does not run and the result is empty.
    for (i += 2; i < lines.size() && !lines[i].empty(); ++i) {
        std::string row = lines[i];
        // The label runs up to the colon: "   10: 5 7" gives 5 and 7. A row without a colon is
        // read whole.
        const size_t colon = row.find(':');
        std::istringstream in(colon == std::string::npos ? row : row.substr(colon + 1));
        long v;
        while (in >> v)
            out.push_back(v);
    }
    *from = i;
    return out;
}

// Rebuilds the lines of the script's "device" section from three listings. They go into got in the
// script's order, hdmx, LTSH and VDMX, because the comparison at the end covers the whole list.
TEST(RealFontListings, DeviceMetricsAndSmallCharacterMapsEqualFontTools)
{
    FontFile font(kDeviceSeed.c_str());
    const auto expected = oracle(kDeviceSeed, 0, "device,cmap");
    std::vector<std::string> got;

    // hdmx: one width column per device record, one row per glyph.
    const std::vector<std::string> hdmx = listingLines(ttdumpHdmx, font.font);
    std::vector<long> sizes;
    size_t at = 0;
    // One cursor, at, moves through the hdmx listing: to the pixel sizes, over the heading and the
    // line below it, along the sizes to an empty line, and then on to the glyph rows in the same
    // way.
    for (; at < hdmx.size() && hdmx[at].find("Pixel Size:") == std::string::npos; ++at) {
    }
    for (at += 2; at < hdmx.size() && !hdmx[at].empty(); ++at)
        sizes.push_back(std::stol(hdmx[at]));
    // The listing has one row per glyph and the script one line per pixel size, so the table is
    // turned round: columns[r] collects the widths for sizes[r].
    std::vector<std::vector<long>> columns(sizes.size());
    for (; at < hdmx.size() && hdmx[at].find("Glyph Index:") == std::string::npos; ++at) {
    }
    for (at += 2; at < hdmx.size() && !hdmx[at].empty(); ++at) {
        std::istringstream in(hdmx[at]);
        long glyph, width;
        in >> glyph;
        // The bound is tested before the read, so numbers beyond the last size are ignored. A
        // short row leaves its later columns one width behind, which the comparison shows.
        for (size_t r = 0; r < sizes.size() && in >> width; ++r)
            columns[r].push_back(width);
    }
    // The script sorts by pixel size, while this loop keeps the order of the listing, so the
    // records must be listed by ascending size to agree.
    for (size_t r = 0; r < sizes.size(); ++r) {
        std::string line = "hdmx " + std::to_string(sizes[r]);
        for (size_t g = 0; g < columns[r].size(); ++g)
            line += (g ? " " : " ") + std::to_string(columns[r][g]);
        got.push_back(line);
    }
    // LTSH: ten heights to a row.
    const std::vector<std::string> ltsh = listingLines(ttdumpLTSH, font.font);
    at = 0;
    std::string line = "LTSH";
    for (long v : rowValues(ltsh, "   Glyph Index:", &at))
        line += " " + std::to_string(v);
    got.push_back(line);
    // VDMX: the ratios, then each ratio's group.
    const std::vector<std::string> vdmx = listingLines(ttdumpVDMX, font.font);
    at = 0;
    // A flat list with four numbers to a ratio, in the order bCharSet, xRatio, yStartRatio,
    // yEndRatio. Ratio r begins at 4 * r.
    std::vector<long> ratios;
    for (size_t i = 0; i < vdmx.size(); ++i)
        if (vdmx[i].find("bCharSet") != std::string::npos)
            for (size_t k = i + 2; k < vdmx.size() && !vdmx[k].empty(); ++k) {
                std::istringstream in(vdmx[k]);
                long v;
                while (in >> v)
                    ratios.push_back(v);
            }
    // Pairs the group tables with the ratios by position: the first table printed belongs to the
    // first ratio. The script writes one group per ratio, so a group that two ratios share has to
    // appear twice.
    size_t group = 0;
    for (size_t i = 0; i < vdmx.size(); ++i) {
        if (vdmx[i].find("   record   yPelHeight") != 0)
            continue;
        // Group 1 reads ratios[4] to ratios[7], so at least 8 numbers must have been found.
        ASSERT_LT(4 * group + 3, ratios.size());
        std::string g = "VDMX";
        for (int k = 0; k < 4; ++k)
            g += " " + std::to_string(ratios[4 * group + size_t(k)]);
        // The record number at the front of a row is read only to step over it. The rest becomes
        // height:yMax:yMin, so a row "0 8 7 -2" adds "8:7:-2".
        for (size_t k = i + 2; k < vdmx.size() && !vdmx[k].empty(); ++k) {
            long record, height, yMax, yMin;
            std::istringstream in(vdmx[k]);
            in >> record >> height >> yMax >> yMin;
            g += (k == i + 2 ? " " : " ") + std::to_string(height) + ":" + std::to_string(yMax) + ":"
                + std::to_string(yMin);
        }
        got.push_back(g);
        ++group;
    }
    // Without this, a heading that is no longer recognised would show only as missing lines in the
    // comparison below.
    EXPECT_EQ(group, 2u);
    EXPECT_LINES(got, expected.at("device"));

    std::vector<std::string> maps;
    std::set<int> formats;
    // The subtables hold copies of their lines, so the listing itself may go away before the loop
    // body runs.
    for (const ListedSubtable &s : subtablesOf(listed(ttdumpCmap, font.font).text)) {
        const std::vector<std::string> m = mappingOf(s);
        maps.insert(maps.end(), m.begin(), m.end());
        formats.insert(s.format);
    }
    // Makes sure the seed still brings formats 0 and 2, which the test of DejaVuSans itself does
    // not reach.
    EXPECT_EQ(formats, (std::set<int>{0, 2, 4}));
    EXPECT_LINES(maps, expected.at("cmap"));
}

// Reads the variation rows straight from the whole 'cmap' listing, without subtablesOf. Platform 0
// and encoding 5 are written in as fixed text, so the subtable must be listed with those in
// fontTools for the lines to agree.
TEST(RealFontListings, VariationSequencesEqualFontToolsUvsDict)
{
    Collection noto;
    const std::string text = listed(ttdumpCmap, noto.member(0)).text;
    std::vector<std::string> listedUvs;
    unsigned selector = 0;
    for (const std::string &line : linesOf(text)) {
        unsigned a, b;
        int count;
        // The selector carries over to the rows below it. A default range becomes one line per
        // code with "-" for the glyph, and a row with a glyph becomes a single line.
        if (sscanf(line.c_str(), " VarSelector: %x", &a) == 1)
            selector = a;
        else if (sscanf(line.c_str(), " #%u startUnicodeValue %x count %d", &a, &b, &count) == 3)
            for (unsigned c = b; c <= b + unsigned(count); ++c) {
                char out[64];
                snprintf(out, sizeof out, "0 5 14 %x %x -", selector, c);
                listedUvs.push_back(out);
            }
        else if (sscanf(line.c_str(), " #%u unicodeValue %x glyphID %d", &a, &b, &count) == 3) {
            char out[64];
            snprintf(out, sizeof out, "0 5 14 %x %x %d", selector, b, count);
            listedUvs.push_back(out);
        }
    }
    // The numbers are compared and not the text, because the hexadecimal has no leading zeros: as
    // text "e0100" comes before "fe00", yet 0xfe00 is the smaller selector. The script sorts by
    // number too.
    std::sort(listedUvs.begin(), listedUvs.end(), [](const std::string &x, const std::string &y) {
        unsigned xs, xc, ys, yc;
        sscanf(x.c_str(), "0 5 14 %x %x", &xs, &xc);
        sscanf(y.c_str(), "0 5 14 %x %x", &ys, &yc);
        return std::pair(xs, xc) < std::pair(ys, yc);
    });
    const std::vector<std::string> expected = oracle(kNotoCjk, 0, "uvs")["uvs"];
    // Two empty lists would be equal, so this makes sure there was something to compare.
    EXPECT_GT(expected.size(), 100u);
    EXPECT_LINES(listedUvs, expected);
}

// Works without fontTools: the expected values come from the raw bytes of the 'name' table, and
// the listing is parsed into one row of numbers and one hex dump per record.
TEST(RealFontListings, NameRecordBytesEqualTheTable)
{
    for (const char *path : {kDejaVuSans, kFreeSerif}) {
        SCOPED_TRACE(path);
        FontFile font(path);
        SfntTableEntry *entry = nullptr;
        ASSERT_TRUE(SfntFindTable(font.font, SfntStringToTag("name"), &entry));
        const Bytes raw(entry->data, entry->data + entry->length);
        // The header of the table has the number of records at byte 2 and the start of the string
        // storage, counted from the start of the table, at byte 4.
        const uint16_t count = be16(raw, 2), strings = be16(raw, 4);
        std::vector<Bytes> listedBytes;
        // Per record: length, platform, encoding, language and name id, which is the order of the
        // listing's columns and not that of the record in the table.
        std::vector<std::array<int, 5>> ids;
        bool hex = false;
        for (const std::string &line : listingLines(ttdumpName, font.font)) {
            std::array<int, 6> v{};
            char rest[256];
            // A quick test that picks the record rows. The three numbers and the comma keep hex
            // dump lines out, and the width given for rest leaves room for the final zero in its
            // 256 bytes.
            if (sscanf(line.c_str(), " %d %d %d, %255[^\n]", &v[0], &v[1], &v[2], rest) == 4 && line.size() > 40
                && line.find("HEX") == std::string::npos) {
                // platform, then encoding, language and name id after the names.
                const std::regex fields("   *([0-9]+) +([0-9]+) +([0-9]+), .{13} +([0-9]+), .{11} +([0-9]+) +([0-9]+), .*");
                // The pattern steps over the names beside platform and language by their fixed
                // widths, 13 and 11 characters, since their text may itself hold spaces or digits.
                // The first number of the row is matched but not compared.
                std::smatch m;
                ASSERT_TRUE(std::regex_match(line, m, fields)) << line;
                ids.push_back({std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6])});
                continue;
            }
            // Opens a new byte string, which the lines below fill until an empty line. A record of
            // length 0 keeps its empty entry, so the entries stay in step with the records.
            if (line == "    HEX:") {
                listedBytes.emplace_back();
                hex = true;
                continue;
            }
            if (hex && line.empty()) {
                hex = false;
                continue;
            }
            // A group may hold several bytes, two digits to a byte: "0041" gives 0x00 and 0x41.
            if (hex) {
                std::istringstream in(line);
                std::string group;
                while (in >> group)
                    for (size_t k = 0; k + 1 < group.size(); k += 2)
                        listedBytes.back().push_back(uint8_t(std::stoi(group.substr(k, 2), nullptr, 16)));
            }
        }
        // Both lists are indexed by record number below, so a missing or extra entry has to end
        // the test here.
        ASSERT_EQ(listedBytes.size(), count);
        ASSERT_EQ(ids.size(), count);
        for (uint16_t i = 0; i < count; ++i) {
            // The records follow the 6 byte header and take 12 bytes each, so record 2 starts at
            // byte 30.
            const size_t rec = 6 + 12 * size_t(i);
            const uint16_t length = be16(raw, rec + 8), offset = be16(raw, rec + 10);
            EXPECT_EQ(ids[i][0], int(length));
            EXPECT_EQ(ids[i][1], int(be16(raw, rec)));
            EXPECT_EQ(ids[i][2], int(be16(raw, rec + 2)));
            EXPECT_EQ(ids[i][3], int(be16(raw, rec + 4)));
            EXPECT_EQ(ids[i][4], int(be16(raw, rec + 6)));
            // The offset in a record counts from the string storage, not from the start of the
            // table, so both are added.
            const Bytes want(raw.begin() + strings + offset, raw.begin() + strings + offset + length);
            EXPECT_EQ(listedBytes[i], want) << "record " << i;
        }
    }
}

// Takes the name of each glyph from the 'post' listing, either through the standard Macintosh
// names or from the end of the row, and compares the list with fontTools' glyph order.
TEST(RealFontListings, PostScriptNamesFollowTheGlyphOrder)
{
    FontFile font(kDejaVuSans);
    std::vector<std::string> names;
    for (const std::string &line : listingLines(ttdumpPost, font.font)) {
        int glyph, quickDraw, index;
        unsigned ugl;
        int end = 0;
        // The mark %n stores how many characters were read up to the end of the index and does not
        // count in the result, hence 4 and not 5. Rows that do not begin with these four numbers
        // are headings or other text.
        if (sscanf(line.c_str(), " %d %d %x %d%n", &glyph, &quickDraw, &ugl, &index, &end) != 4)
            continue;
        ASSERT_EQ(size_t(glyph), names.size()) << line;
        // Indices 0 to 257 mean the standard Macintosh glyph names and are looked up in the table.
        // From 258 on the name is stored in the font and printed in the row.
        if (index < 258) {
            names.push_back(macStandardGlyphNames[index]);
        } else {
            // The name starts exactly five spaces after the index. Checking them keeps a change in
            // the layout from cutting into the name or leaving blanks in front of it.
            ASSERT_EQ(line.substr(size_t(end), 5), "     ") << line;
            names.push_back(line.substr(size_t(end) + 5));
        }
    }
    EXPECT_EQ(names.size(), 6253u);
    EXPECT_LINES(names, oracle(kDejaVuSans, 0, "glyphorder")["glyphorder"]);
}

} // namespace
