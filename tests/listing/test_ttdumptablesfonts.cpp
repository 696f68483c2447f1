// The kerning, control value, program, embedded bitmap and baseline
// listings of real fonts against what fontTools reads from the same files.
#include "listingfixture.h"
#include "pythonrun.h"
#include "realfonts.h"
#include "testpaths.h"
#include <gtest/gtest.h>

#include "ttcfile.h"
#include "ttdump.h"

#include <map>
#include <regex>

namespace {

const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char *kUming = "/usr/share/fonts/truetype/arphic/uming.ttc";
const char *kNoto = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const std::string kEbdtSeed = std::string(KYV_FUZZ_INPUTS) + "/seeds/dejavu-ebdt.ttf";

// Sections "@@name" of lines in the form of our listings, from fontTools'
// values alone.
const char *kOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
path, number, what = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(',')
f = TTFont(path, fontNumber=number) if path.endswith('.ttc') else TTFont(path)
out = {}
if 'kern' in what:
    lines = []
    for t in f['kern'].kernTables:
        lines.append('NPairs: %d' % len(t.kernTable))
        for j, ((l, r), v) in enumerate(t.kernTable.items()):
            lines.append('%6d     %6d     %6d        %6d' % (j, f.getGlyphID(l), f.getGlyphID(r), v))
    out['kern'] = lines
if 'cvt' in what:
    v = f['cvt '].values
    row = '   %5d:    ' % 0
    lines = []
    for j, x in enumerate(v):
        row += '%6d  ' % x
        if (j + 1) % 8 == 0:
            lines.append(row)
            row = '   %5d:    ' % (j + 1)
    out['cvt'] = lines + [row, '', '']
for tag in ('fpgm', 'prep'):
    if tag in what:
        tokens = []
        for a in f[tag].program.getAssembly():
            a = a.split('\t')[0].strip()
            if a and (a[0].isdigit() or a[0] == '-'):
                tokens.append(str(int(a) % 65536))
            else:
                name = a.split('[')[0]
                tokens.append(name if 'PUSH' in name else a.replace('[ ]', '[]'))
        out[tag] = tokens
if 'EBLC' in what:
    eblc, ebdt = f['EBLC'], f['EBDT']
    lines, draws = [], []
    order = f.getGlyphOrder()
    for s, strike in enumerate(eblc.strikes):
        st = strike.bitmapSizeTable
        lines.append('strike %d ppem %d %d subtables %d' % (s + 1, st.ppemX, st.ppemY, len(strike.indexSubTables)))
        for k, ist in enumerate(strike.indexSubTables):
            lines.append('%d %d %d %d %d' % (k + 1, ist.firstGlyphIndex, ist.lastGlyphIndex, ist.indexFormat, ist.imageFormat))
            if ist.indexFormat != 1:
                continue
            for name in ist.names if ist.imageFormat in (1, 2, 6, 7) else []:
                g = ebdt.strikeData[s][name]
                m = g.metrics
                data = g.imageData
                stride = (m.width + 7) // 8 * 8 if ist.imageFormat in (1, 6) else m.width
                bit = lambda n: data[n // 8] >> (7 - n % 8) & 1
                rows = [''.join('*' if bit(y * stride + x) else '.' for x in range(m.width)) for y in range(m.height)]
                if rows:
                    draws.append('%d %d %s' % (s + 1, f.getGlyphID(name), ','.join(rows)))
    out['EBLC'] = lines
    out['draws'] = draws
if 'BASE' in what:
    b = f['BASE'].table
    lines = []
    for axisName in ('HorizAxis', 'VertAxis'):
        axis = getattr(b, axisName)
        lines.append(axisName + ' ' + ' '.join(axis.BaseTagList.BaselineTag))
        for r in axis.BaseScriptList.BaseScriptRecord:
            v = r.BaseScript.BaseValues
            lines.append('%s %d %s' % (r.BaseScriptTag, v.DefaultIndex, ' '.join(str(c.Coordinate) for c in v.BaseCoord)))
    out['BASE'] = lines
for name, lines in out.items():
    print('@@' + name)
    for line in lines:
        print(line)
print('@@end')
)PY";

// Runs kOracle on one font and splits its output at the "@@" markers into a list per section. The
// script prints only after it has built all requested sections, so an exception while it reads the
// font leaves no marker and the map stays empty. The closing "@@end" gives a finished run at least
// the key "end".
std::map<std::string, std::vector<std::string>> oracle(const std::string &path, int number, const std::string &what)
{
    const std::string text = runPython(kOracle, {path, std::to_string(number), what});
    std::map<std::string, std::vector<std::string>> out;
    // Points into the map, whose elements stay in place when further keys are added. It is null
    // until the first marker, so text printed before that, such as a warning, is dropped.
    std::vector<std::string> *current = nullptr;
    for (const std::string &line : linesOf(text)) {
        if (line.rfind("@@", 0) == 0)
            current = &out[line.substr(2)];
        else if (current)
            current->push_back(line);
    }
    if (out.empty())
        ADD_FAILURE() << "fontTools did not run: " << text.substr(0, 400);
    // Callers index this with [], so a section that was not requested in "what" reads as an empty
    // list, not as an error.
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

// Owns one opened font for the length of a scope. A read that fails is recorded as a test failure
// but does not end the test. Copying is disabled because two owners would both close the same
// font.
struct FontFile {
    SfntFont *font = nullptr;
    explicit FontFile(const char *path) { EXPECT_EQ(SfntRead(&font, path), 0); }
    FontFile(const FontFile &) = delete;
    FontFile &operator=(const FontFile &) = delete;
    ~FontFile() { SfntClose(&font); }
};

// Owns a collection in the same way. The fonts handed out by member belong to the collection, so
// they are used only while it lives and are not closed one by one; the index is not checked
// against the number of fonts.
struct Collection {
    TTCFont *ttc = nullptr;
    explicit Collection(const char *path) { EXPECT_EQ(TTCRead(&ttc, path), 0); }
    Collection(const Collection &) = delete;
    Collection &operator=(const Collection &) = delete;
    ~Collection() { TTCClose(&ttc); }
    SfntFont *member(int i) const { return ttc->header->fonts[i]; }
};

// A status other than 0 is recorded as a failure, yet the text is still split and returned, so the
// caller's comparison also shows how far the listing got.
std::vector<std::string> listingLines(Lister lister, SfntFont *font)
{
    const Listed l = listed(lister, font);
    EXPECT_EQ(l.status, 0);
    return linesOf(l.text);
}

TEST(RealFontTableListings, KerningPairsEqualFontTools)
{
    // Matches a pair row: index, left glyph, right glyph and value, of which only the value may be
    // negative. Headings and other text do not match and are left out of the comparison.
    const std::regex pair(R"(^ *\d+ +\d+ +\d+ +-?\d+$)");
    const struct {
        const char *path;
        // Expected number of pairs in each kerning subtable, in file order. These fixed numbers
        // would also expose a subtable that both the listing and fontTools leave out.
        std::vector<int> counts;
    } fonts[] = {{kDejaVu, {2727}}, {kFreeSerif, {10527, 10643, 10653, 10660, 6957}}};
    for (const auto &font : fonts) {
        SCOPED_TRACE(font.path);
        FontFile file(font.path);
        std::vector<std::string> got;
        std::vector<int> counts;
        for (const std::string &line : listingLines(ttdumpKern, file.font)) {
            int n = 0;
            // Blanks in a sscanf format match any amount of white space, so the count is rewritten
            // in the oracle's form. The pair rows below are kept as they are, which makes their
            // column widths part of the comparison.
            if (sscanf(line.c_str(), "   NPairs: %d", &n) == 1) {
                counts.push_back(n);
                got.push_back("NPairs: " + std::to_string(n));
            } else if (std::regex_match(line, pair)) {
                got.push_back(line);
            }
        }
        EXPECT_EQ(counts, font.counts);
        EXPECT_EQ(firstDifference(got, oracle(font.path, 0, "kern")["kern"]), "");
    }
}

// The fields of a program listing: mnemonics with their pushed values
// after them, the last pushed first, turned into stream order.
std::vector<std::string> programTokens(const std::vector<std::string> &lines)
{
    std::vector<std::string> fields;
    // The first seven lines are the heading. After a margin of three characters, each field is 14
    // wide and padded on the left, so a line of 45 characters gives fields at 3, 17 and 31. A
    // shorter remainder at the end of a line is ignored.
    for (size_t i = 7; i < lines.size(); ++i)
        for (size_t at = 3; at + 14 <= lines[i].size(); at += 14) {
            std::string s = lines[i].substr(at, 14);
            s.erase(0, s.find_first_not_of(' '));
            fields.push_back(s);
        }
    std::vector<std::string> out;
    // Each round takes a mnemonic and then the run of numbers behind it, which may continue from
    // earlier lines because the fields were first gathered into one list. The fields "PUSHB[001]",
    // "7", "5" come out as "PUSHB", "5", "7".
    for (size_t i = 0; i < fields.size();) {
        std::string name = fields[i++];
        const size_t from = i;
        while (i < fields.size() && (isdigit(uint8_t(fields[i][0])) || fields[i][0] == '-'))
            ++i;
        // Pushes lose their bracket because the oracle cuts it off as well; other mnemonics keep
        // theirs, since it tells variants such as SVTCA[0] and SVTCA[1] apart.
        out.push_back(name.find("PUSH") != std::string::npos ? name.substr(0, name.find('[')) : name);
        for (size_t k = i; k-- > from;)
            out.push_back(fields[k]);
    }
    return out;
}

TEST(RealFontTableListings, ControlValuesAndProgramsEqualFontTools)
{
    for (const char *path : {kDejaVu, kLiberation}) {
        SCOPED_TRACE(path);
        FontFile file(path);
        auto expected = oracle(path, 0, "cvt,fpgm,prep");
        const std::vector<std::string> cvt = listingLines(ttdumpCvt, file.font);
        // Has to stop the test on a short listing, since the iterator begin() + 10 below would
        // otherwise lie outside the vector.
        ASSERT_GT(cvt.size(), 10u);
        // The ten heading lines are skipped. The oracle ends with the row still being filled and
        // two blank lines; for a count divisible by eight that last row holds nothing but its
        // index label.
        EXPECT_EQ(firstDifference(std::vector<std::string>(cvt.begin() + 10, cvt.end()), expected["cvt"]), "");
        for (const auto &[tag, lister] : {std::pair<std::string, Lister>{"fpgm", ttdumpFpgm}, {"prep", ttdumpPrep}}) {
            SCOPED_TRACE(tag);
            const std::vector<std::string> tokens = programTokens(listingLines(lister, file.font));
            // Two empty lists would compare as equal, so a minimum size is required first.
            EXPECT_GT(tokens.size(), 50u);
            // The oracle reduces its numbers modulo 65536, so a pushed word that fontTools gives
            // as -2 is expected here as 65534.
            EXPECT_EQ(firstDifference(tokens, expected[tag]), "");
        }
    }
    FontFile dejaVu(kDejaVu);
    const std::vector<std::string> cvt = listingLines(ttdumpCvt, dejaVu.font);
    // 255 values: 31 full rows and a last one of seven.
    EXPECT_EQ(cvt.size(), 10u + 32 + 2);
}

// Per strike the size line and the index subtable array; per glyph of an
// index format 1 subtable its drawing, as rows joined by commas.
struct BitmapSummary {
    // Holds entries such as "strike 1 ppem 12 12 subtables 3", each followed by its subtables as
    // "1 0 94 1 2": number, first glyph, last glyph, index format, image format.
    std::vector<std::string> lines;
    // Holds entries such as "1 36 .*.,*.*": strike, glyph and the rows from top to bottom.
    std::vector<std::string> draws;
};

// Reads the listing as a state machine: each recognised line updates the current strike, subtable
// or glyph, and a summary entry is written once its last field has been seen. It therefore depends
// on the order in which the listing prints its fields.
BitmapSummary summarize(const std::vector<std::string> &lines)
{
    BitmapSummary out;
    int strike = 0, subtable = 0, ppemX = 0, ppemY = 0, count = 0, indexFormat = 0, imageFormat = 0, glyph = -1;
    std::vector<std::string> arrays;
    std::vector<std::pair<int, int>> ranges;
    std::string rows;
    const std::string b16(16, ' ');
    // Closes the drawing being collected. It uses the current strike number, so it has to run
    // before that number changes. A glyph without rows adds nothing, just as the oracle skips
    // glyphs of height zero.
    auto flushGlyph = [&] {
        if (glyph >= 0 && !rows.empty())
            out.draws.push_back(std::to_string(strike) + " " + std::to_string(glyph) + " " + rows);
        glyph = -1;
        rows.clear();
    };
    for (const std::string &line : lines) {
        int a = 0, b = 0, c = 0, d = 0;
        if (sscanf(line.c_str(), "   strike number %d", &a) == 1) {
            flushGlyph();
            strike = a;
        } else if (sscanf(line.c_str(), "       NumberOfIndexSubTables: %d", &a) == 1) {
            count = a;
            ranges.clear();
        } else if (sscanf(line.c_str(), "       horizontal pixels per em: %d", &a) == 1) {
            ppemX = a;
        } else if (sscanf(line.c_str(), "       vertical pixels per em: %d", &a) == 1) {
            ppemY = a;
            // The vertical size is the last of the four values to arrive, so the strike's entry is
            // written here.
            out.lines.push_back("strike " + std::to_string(strike) + " ppem " + std::to_string(ppemX) + " "
                                + std::to_string(ppemY) + " subtables " + std::to_string(count));
        } else if (sscanf(line.c_str(), "          %d %d %d %d", &a, &b, &c, &d) == 4) {
            // Row of the index subtable array; the second and third numbers are the first and last
            // glyph. The list is emptied for each strike, so positions in it count from that
            // strike's first subtable.
            ranges.push_back({b, c});
        } else if (sscanf(line.c_str(), "             %d. Index Sub Table", &a) == 1) {
            flushGlyph();
            subtable = a;
        } else if (sscanf(line.c_str(), "             Index Format: %d", &a) == 1) {
            indexFormat = a;
        } else if (sscanf(line.c_str(), "             Image Format: %d", &a) == 1) {
            imageFormat = a;
            // Subtables are numbered from 1 and the ranges from 0, so subtable 3 uses ranges[2].
            // The array rows must have been listed before the subtables themselves.
            const auto &r = ranges[size_t(subtable - 1)];
            out.lines.push_back(std::to_string(subtable) + " " + std::to_string(r.first) + " "
                                + std::to_string(r.second) + " " + std::to_string(indexFormat) + " "
                                + std::to_string(imageFormat));
        } else if (sscanf(line.c_str(), "          GlyphID (test) %d", &a) == 1) {
            flushGlyph();
            glyph = a;
        } else if (glyph >= 0 && line.size() > 16 && line.compare(0, 16, b16) == 0
                   && line.find_first_not_of("*.", 16) == std::string::npos) {
            // Reached only inside a glyph, for a line of 16 blanks followed by nothing but "*" and
            // ".". Two such rows ".*." and "*.*" are joined as ".*.,*.*".
            rows += (rows.empty() ? "" : ",") + line.substr(16);
        }
    }
    // The last glyph has no heading after it that would close its drawing.
    flushGlyph();
    return out;
}

TEST(RealFontTableListings, StrikesAndFormatOneDrawingsEqualFontTools)
{
    Collection uming(kUming);
    const std::vector<std::string> lines = listingLines(ttdumpEBLC, uming.member(0));
    const BitmapSummary got = summarize(lines);
    auto expected = oracle(kUming, 0, "EBLC");
    ASSERT_EQ(got.lines.size(), expected["EBLC"].size());
    EXPECT_EQ(firstDifference(got.lines, expected["EBLC"]), "");
    EXPECT_EQ(firstDifference(got.draws, expected["draws"]), "");
    // Guards against both sides finding no drawings at all, which would pass the comparison above.
    EXPECT_GT(got.draws.size(), 1000u);
    int strikes = 0;
    for (const std::string &line : got.lines)
        strikes += line.rfind("strike ", 0) == 0;
    EXPECT_EQ(strikes, 6);

    // The seed holds index formats 1, 2, 3 and 5.
    FontFile seed(kEbdtSeed.c_str());
    const std::vector<std::string> seedLines = listingLines(ttdumpEBLC, seed.font);
    // The whole line is looked up, padding included, so this also fixes the column in which the
    // format number is printed.
    for (const char *format : {"1", "2", "3", "5"})
        EXPECT_NE(std::find(seedLines.begin(), seedLines.end(),
                            std::string("             Index Format:                ") + format),
                  seedLines.end())
            << format;
    const BitmapSummary seedGot = summarize(seedLines);
    EXPECT_EQ(firstDifference(seedGot.draws, oracle(kEbdtSeed, 0, "EBLC")["draws"]), "");
}

TEST(RealFontTableListings, DataListingOfARangeOfGlyphs)
{
    Collection uming(kUming);
    ListingFile file;
    // The last two arguments are a range of glyphs that includes 100 and excludes 140.
    ASSERT_EQ(ttdumpEBDT(uming.member(0), file.path.c_str(), 100, 140), 0);
    const std::string text = file.text();
    size_t blocks = 0;
    for (size_t at = text.find("************ glyph ["); at != std::string::npos;
         at = text.find("************ glyph [", at + 1))
        ++blocks;
    // The font has six strikes and each lists the 40 glyphs from 100 to 139, which makes 240
    // headings.
    EXPECT_EQ(blocks, 6u * 40);
    EXPECT_NE(text.find("      ************ glyph [   100] *************\n"), std::string::npos);
    EXPECT_EQ(text.find("glyph [    99]"), std::string::npos);
    EXPECT_EQ(text.find("glyph [   140]"), std::string::npos);
}

// Per axis its base tags; per script its tag, default baseline index and
// base value coordinates.
std::vector<std::string> baseSummary(const std::vector<std::string> &lines)
{
    std::vector<std::string> out;
    // Set between a script's default baseline index and its MinMax line. Coordinates printed
    // outside that stretch have the same wording but are not base values, so they are passed over.
    bool values = false;
    for (const std::string &line : lines) {
        char tag[16] = {};
        int a = 0;
        if (line == "   List of Horizontal Axis Table ")
            out.push_back("HorizAxis");
        else if (line == "   List of Vertical Axis Table ")
            out.push_back("VertAxis");
        else if (sscanf(line.c_str(), "       Tag:  %4s  Offset: %d", tag, &a) == 2)
            out.push_back(tag);
        else if (sscanf(line.c_str(), "       Tag:  %4s", tag) == 1)
            out.back() += std::string(" ") + tag;
        else if (sscanf(line.c_str(), "               Index Number of default baseline for this script %d", &a) == 1)
            out.back() += " " + std::to_string(a), values = true;
        else if (line.rfind("           Offset to Default MinMaxTable", 0) == 0)
            values = false;
        else if (values && sscanf(line.c_str(), "\t\t\t\t X/Y value is %d", &a) == 1)
            out.back() += " " + std::to_string(a);
    }
    return out;
}

TEST(RealFontTableListings, BaselinesEqualFontTools)
{
    Collection noto(kNoto);
    const std::vector<std::string> got = baseSummary(listingLines(ttdumpBASE, noto.member(0)));
    const std::vector<std::string> expected = oracle(kNoto, 0, "BASE")["BASE"];
    EXPECT_EQ(firstDifference(got, expected), "");
    // Needed before got[0] is read.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], "HorizAxis icfb icft ideo romn");
    std::string scripts;
    // Script entries have a blank after their four-letter tag, which the axis entries do not.
    for (const std::string &line : got)
        if (line.size() > 4 && line[4] == ' ' && line.find("Axis") == std::string::npos)
            scripts += line.substr(0, 4) + " ";
    // The same seven scripts appear twice, first for the horizontal and then for the vertical
    // axis.
    EXPECT_EQ(scripts, "DFLT cyrl grek hang hani kana latn DFLT cyrl grek hang hani kana latn ");
}

} // namespace
