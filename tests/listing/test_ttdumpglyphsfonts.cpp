// The glyph, GDEF and lookup offset listings of real fonts against what
// fontTools reads from the same files.
#include "gdefbytes.h"
#include "listingfixture.h"
#include "pythonrun.h"
#include <gtest/gtest.h>

#include "layoutdecode.h"
#include "layoutrelease.h"
#include "ttcfile.h"
#include "ttdumpgdef.h"
#include "ttdumpglyphs.h"
#include "ttdumplayout.h"
#include "ttinstr.h"

#include <map>
#include <set>
#include <sstream>

namespace {

// The paths are absolute, and the counts expected in the tests below belong to these font files; a
// different release of a font may need new numbers.
const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
const char *kNoto = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char *kUming = "/usr/share/fonts/truetype/arphic/uming.ttc";

// Sections "@@name" of lines from fontTools' values alone. argv: path, font
// number, what, and the glyph ids to take ("all" for every glyph).
const char *kOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
path, number, what, ids = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
if what == 'gdefraw':
    # The bytes of a GDEF table alone, read against glyphs g0 to g199.
    from fontTools.ttLib import newTable
    f = TTFont()
    f.setGlyphOrder(['g%d' % i for i in range(200)])
    f['GDEF'] = newTable('GDEF')
    f['GDEF'].decompile(open(path, 'rb').read(), f)
    what = 'gdef'
else:
    f = TTFont(path, fontNumber=number, lazy=True)
order = f.getGlyphOrder()
gids = range(len(order)) if ids == 'all' else [int(i) for i in ids.split(',') if i]
out = {}
if what == 'summary':
    glyf, hmtx = f['glyf'], f['hmtx']
    codes = {}
    for table in f['cmap'].tables:
        for c, n in table.cmap.items():
            codes.setdefault(n, set()).add(c)
    lines = []
    for g in gids:
        name = order[g]
        gl = glyf[name]
        aw, lsb = hmtx[name]
        n = gl.numberOfContours
        box = (gl.xMin, gl.xMax, gl.yMin, gl.yMax) if n != 0 else (0, 0, 0, 0)
        digs = len(gl.coordinates) if n > 0 else (1 if n < 0 else 0)
        rsb = (aw - lsb - (box[1] - box[0]) + 32768) % 65536 - 32768
        lines.append('%d %d %d %d %d %d %d %d %d %d %s' % ((g, n, digs, aw, lsb, rsb) + box +
                     (','.join(str(c) for c in sorted(codes.get(name, ()))),)))
    out['summary'] = lines
if what == 'glyphs':
    glyf = f['glyf']
    lines = []
    for g in gids:
        gl = glyf[order[g]]
        lines.append('G %d' % g)
        if gl.numberOfContours == 0:
            continue
        coords, ends, flags = gl.getCoordinates(glyf)
        for i, (x, y) in enumerate(coords):
            lines.append('%d %s %.2f %.2f' % (i, 'on' if flags[i] & 1 else 'off', x, y))
        ends = list(ends)
        lines.append('E ' + ' '.join(str(e) for e in ends))
        code = gl.program.getBytecode() if hasattr(gl, 'program') else b''
        lines.append('I ' + code.hex())
    out['glyphs'] = lines
if what == 'gdef':
    t = f['GDEF'].table
    gid = f.getGlyphID
    lines = []
    for label, cd in (('class', t.GlyphClassDef), ('mark', t.MarkAttachClassDef)):
        if cd:
            for n, c in sorted(cd.classDefs.items(), key=lambda i: gid(i[0])):
                if c:
                    lines.append('%s %d %d' % (label, gid(n), c))
    if t.AttachList:
        for n, p in zip(t.AttachList.Coverage.glyphs, t.AttachList.AttachPoint):
            lines.append('attach %d %s' % (gid(n), ' '.join(str(i) for i in p.PointIndex)))
    if t.LigCaretList:
        for n, lg in zip(t.LigCaretList.Coverage.glyphs, t.LigCaretList.LigGlyph):
            v = [str(c.CaretValuePoint if c.Format == 2 else c.Coordinate) for c in lg.CaretValue
                 if getattr(c, 'Format', 0) in (1, 2, 3)]
            lines.append('caret %d %s' % (gid(n), ' '.join(v)))
    out['gdef'] = lines
for name, lines in out.items():
    print('@@' + name)
    for line in lines:
        print(line)
print('@@end')
)PY";

// Runs the script and sorts its lines by section. The script prints after all values are
// collected, so an error on the way leaves no "@@" line and an empty map, which is reported as a
// failure with the start of the output. The closing "@@end" makes an entry of its own, so a
// section without lines is not taken for a failed run. Callers pick their section with [], which
// gives an empty list when it is absent.
std::map<std::string, std::vector<std::string>> oracle(const std::string &path, int number, const std::string &what,
                                                       const std::string &ids = "all")
{
    const std::string text = runPython(kOracle, {path, std::to_string(number), what, ids});
    std::map<std::string, std::vector<std::string>> out;
    std::vector<std::string> *current = nullptr;
    for (const std::string &line : linesOf(text)) {
        if (line.rfind("@@", 0) == 0)
            current = &out[line.substr(2)];
        else if (current)
            current->push_back(line);
    }
    if (out.empty())
        ADD_FAILURE() << "fontTools did not run: " << text.substr(0, 400);
    return out;
}

// Empty when both lists are equal. Otherwise it names the first line that differs and both
// lengths, which stays readable where printing two lists of thousands of lines would not. The
// first argument is the listing, the second fontTools.
std::string firstDifference(const std::vector<std::string> &a, const std::vector<std::string> &b)
{
    // Runs to the end of the longer list, so lines missing at the end of either are a difference.
    // The length checks come first in the condition and keep the comparison from reading past the
    // shorter one.
    for (size_t i = 0; i < a.size() || i < b.size(); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i])
            return "line " + std::to_string(i) + ": listed \"" + (i < a.size() ? a[i] : "<end>") + "\", fontTools \""
                + (i < b.size() ? b[i] : "<end>") + "\" (" + std::to_string(a.size()) + " and "
                + std::to_string(b.size()) + " lines)";
    return "";
}

// Opens a font file or a member of a collection, chosen by ".ttc" in the path, and closes it at
// the end of the scope. Copying is ruled out because two copies would close the same font twice.
struct FontOf {
    SfntFont *single = nullptr;
    TTCFont *ttc = nullptr;
    // Points to the font in use, which belongs to single or ttc; it must not be closed by itself
    // or used after this object is gone.
    SfntFont *font = nullptr;
    FontOf(const char *path, int member)
    {
        if (std::string(path).find(".ttc") != std::string::npos) {
            EXPECT_EQ(TTCRead(&ttc, path), 0);
            // The member has to be a valid index of the collection; it has no effect for a plain
            // font file.
            font = ttc ? ttc->header->fonts[member] : nullptr;
        } else {
            EXPECT_EQ(SfntRead(&single, path), 0);
            font = single;
        }
    }
    FontOf(const FontOf &) = delete;
    FontOf &operator=(const FontOf &) = delete;
    ~FontOf()
    {
        SfntClose(&single);
        TTCClose(&ttc);
    }
};

// The columns of the short listing from left to right, the same order in which sscanf fills them
// below.
struct SummaryLine {
    int index, code, contours, digs, advance, lsb, rsb, xmin, xmax, ymin, ymax;
};

std::vector<SummaryLine> summaryLines(SfntFont *font)
{
    const Listed l = listed(ttdumpGlyphSummary, font);
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.text.find("damaged"), std::string::npos);
    std::vector<SummaryLine> out;
    for (const std::string &line : linesOf(l.text)) {
        SummaryLine s;
        // A line counts only if all eleven numbers are read, which leaves out the banner, the
        // heading and the rule. A glyph line that lost a column would be dropped as well and show
        // up in the caller's count of lines.
        if (sscanf(line.c_str(), "  %d %d %d %d %d %d %d %d %d %d %d", &s.index, &s.code, &s.contours, &s.digs,
                   &s.advance, &s.lsb, &s.rsb, &s.xmin, &s.xmax, &s.ymin, &s.ymax) == 11)
            out.push_back(s);
    }
    return out;
}

// Every glyph's line against fontTools' glyf, hmtx and cmap; the code is 0
// or one that a cmap subtable maps to the glyph. uming's glyphs run on a
// sample (fontTools takes ten seconds over all of them) that holds every
// glyph of more than 500 points and contours.
TEST(RealFontGlyphListings, ShortCharacterListingEqualsFontTools)
{
    const struct {
        const char *path;
        size_t glyphs;
        // Every step-th glyph is compared; 1 stands for the whole font.
        int step;
        size_t large; // glyphs of more than 500 points and contours
        int largest;
    } fonts[] = {{kDejaVu, 6253, 1, 3, 878}, {kLiberation, 681, 1, 0, 420}, {kUming, 27123, 23, 216, 949}};
    for (const auto &font : fonts) {
        SCOPED_TRACE(font.path);
        FontOf file(font.path, 0);
        const std::vector<SummaryLine> lines = summaryLines(file.font);
        ASSERT_EQ(lines.size(), font.glyphs);
        std::string ids;
        size_t large = 0;
        int largest = 0;
        for (const SummaryLine &s : lines) {
            // Points plus one closing entry for each contour, the same sum that ttGlyphEntryCount
            // gives. Composites (-1) and empty glyphs (0) count as 0. The largest of DejaVu Sans
            // has 852 points in 26 contours, so 878.
            const int entries = s.contours > 0 ? s.digs + s.contours : 0;
            large += entries > 500;
            largest = std::max(largest, entries);
            // The list ends with a comma; the script skips the empty piece after it. Large glyphs
            // are added whatever their index, so the sample does not miss them.
            if (s.index % font.step == 0 || entries > 500)
                ids += std::to_string(s.index) + ",";
        }
        EXPECT_EQ(large, font.large);
        EXPECT_EQ(largest, font.largest);
        const std::vector<std::string> expected = oracle(font.path, 0, "summary", font.step == 1 ? "all" : ids)["summary"];
        std::vector<std::string> got;
        size_t coded = 0;
        for (const std::string &e : expected) {
            // stoi stops at the first blank and so gives the glyph index that leads the line.
            // Taking it as a position relies on one listed line for each glyph in order; the index
            // is also part of the compared text, so a shift would show.
            const SummaryLine &s = lines.at(size_t(std::stoi(e)));
            // The last field holds all codes of the glyph joined by commas, and is empty when the
            // glyph has none.
            const std::string codes = e.substr(e.find_last_of(' ') + 1);
            std::set<std::string> allowed;
            std::stringstream list(codes);
            for (std::string c; std::getline(list, c, ',');)
                allowed.insert(c);
            coded += s.code != 0;
            // A glyph can have several codes and the listing shows one of them, so the code is
            // looked up in the set and not compared as text. 0 stands for no code and is accepted
            // here.
            if (s.code != 0 && !allowed.count(std::to_string(s.code)))
                ADD_FAILURE() << "glyph " << s.index << " listed with code " << s.code << ", fontTools maps " << codes;
            char buf[160];
            // fontTools' own codes are put into the listed line, so this comparison covers the
            // metrics, counts and box only; the code was checked above.
            snprintf(buf, sizeof buf, "%d %d %d %d %d %d %d %d %d %d %s", s.index, s.contours, s.digs, s.advance,
                     s.lsb, s.rsb, s.xmin, s.xmax, s.ymin, s.ymax, codes.c_str());
            got.push_back(buf);
        }
        EXPECT_EQ(firstDifference(got, expected), "");
        // Since code 0 passes for each glyph above, a listing that printed nothing but zeros would
        // go unnoticed without this bound.
        EXPECT_GT(coded, expected.size() / 3);
        EXPECT_EQ(lines[0].code, 0);
    }
}

// One glyph taken back out of the listing, in the form in which the script gives the same facts.
struct GlyphText {
    std::vector<std::string> points; // number, on or off, x, y
    std::vector<int> ends;           // the last point of every contour
    Bytes code;
};

// The instruction fields of a listing turned back into bytes: a mnemonic is
// the opcode that gives it, the values after a push (the last pushed first)
// its data in stream order.
Bytes reassemble(const std::vector<std::string> &fields)
{
    // Built by disassembling each of the 256 opcodes alone, so the names are the ones the listing
    // uses. Pushes are left out, as their bytes also depend on a count and on data. If two opcodes
    // had the same text the higher one would be kept.
    static const std::map<std::string, uint8_t> opcodes = [] {
        std::map<std::string, uint8_t> m;
        for (int op = 0; op < 256; ++op) {
            const uint8_t b[2] = {uint8_t(op), 0};
            const uint8_t *p = b;
            int count = 0;
            const std::string text = ttInstructionDisassemble(&p, b + 1, nullptr, &count, 0);
            if (text.find("PUSH") == std::string::npos)
                m[text] = uint8_t(op);
        }
        return m;
    }();
    Bytes out;
    for (size_t i = 0; i < fields.size();) {
        const std::string name = fields[i++];
        std::vector<long> values;
        // Numbers begin with a digit or a minus sign and mnemonics do not, which tells where the
        // values of a push end. Each one is put in front of those before it: PUSHB[001] followed
        // by 9 and 7 gives the data 7, 9 and the bytes B1 07 09.
        while (i < fields.size() && (isdigit(uint8_t(fields[i][0])) || fields[i][0] == '-'))
            values.insert(values.begin(), std::stol(fields[i++]));
        const bool words = name.find("PUSHW") != std::string::npos;
        if (name.rfind("NPUSH", 0) == 0) {
            out.push_back(words ? 0x41 : 0x40);
            // The count is the number after the 7 characters of "NPUSHB[" and not the number of
            // values found, so a listing that lost a value gives different bytes and fails the
            // comparison.
            out.push_back(uint8_t(std::stoi(name.substr(7))));
        } else if (name.rfind("PUSH", 0) == 0) {
            // The three binary digits after "PUSHB[" are the low bits of the opcode: PUSHW[010] is
            // 0xB8 | 2 = 0xBA, a push of three words.
            out.push_back(uint8_t((words ? 0xB8 : 0xB0) | std::stoi(name.substr(6, 3), nullptr, 2)));
        } else {
            const auto it = opcodes.find(name);
            if (it == opcodes.end()) {
                ADD_FAILURE() << "no opcode lists as " << name;
                return out;
            }
            out.push_back(it->second);
        }
        for (long v : values) {
            // Words go out high byte first. A negative value keeps its two's complement form: -2
            // gives FF and FE.
            if (words)
                out.push_back(uint8_t(v >> 8));
            out.push_back(uint8_t(v));
        }
    }
    return out;
}

// The listing of every glyph cut into glyphs: their points with the on or
// off of their labels, the last point of each contour and the program.
std::map<int, GlyphText> glyphTexts(const std::string &text, size_t *starts, size_t *mislabelled)
{
    // Walks the listing line by line with two modes, one for the instruction fields and one for
    // the coordinates. A glyph is completed when the next banner or the end of the text comes, as
    // nothing else marks its end. Of the two counters, starts takes the points labelled as a start
    // and mislabelled the first points of a contour that have another label; both are added to, so
    // the caller sets them to 0.
    std::map<int, GlyphText> out;
    // Points into the map; the elements of a std::map stay where they are when others are added.
    GlyphText *g = nullptr;
    bool inCode = false, inPoints = false;
    std::vector<std::string> fields;
    int lastPoint = -1;
    // Closes the glyph at hand and resets the state for the next one. The last contour has no
    // heading after it, so its end is added here; an empty glyph has no point, lastPoint is still
    // -1 and no end is added.
    const auto finish = [&] {
        if (g) {
            g->code = reassemble(fields);
            if (lastPoint >= 0)
                g->ends.push_back(lastPoint);
        }
        fields.clear();
        lastPoint = -1;
        inCode = inPoints = false;
    };
    for (const std::string &line : linesOf(text)) {
        int n = 0;
        // sscanf counts the number as soon as it is read and does not report what follows it. The
        // two banners are told apart by the stars before the word glyph, twelve or seven.
        if (sscanf(line.c_str(), "   ************ glyph [%d] ************", &n) == 1
            || sscanf(line.c_str(), "   ******* glyph [%d] is empty", &n) == 1) {
            finish();
            g = &out[n];
        } else if (!g) {
            continue;
        } else if (line == "   Instructions:") {
            inCode = true;
        } else if (line == "   Absolute Character Coordinates:") {
            inCode = false;
            inPoints = true;
        } else if (inCode && line.size() > 3 && line.compare(0, 3, "   ") == 0 && line[3] != '-') {
            // The fields are cut by width, 14 characters from column 3 on, and stripped of the
            // blanks on their left. This is the layout that the test of five fields to a line
            // fixes.
            for (size_t at = 3; at + 14 <= line.size(); at += 14) {
                std::string s = line.substr(at, 14);
                s.erase(0, s.find_first_not_of(' '));
                fields.push_back(s);
            }
        } else if (inPoints && line.find(". Contour:") != std::string::npos && sscanf(line.c_str(), "   %d.", &n) == 1) {
            // The heading of contour n means that contour n - 1 ended with the last point read.
            // The first heading has no contour before it.
            if (n > 1)
                g->ends.push_back(lastPoint);
        } else if (inPoints) {
            char label[16] = {};
            double x = 0, y = 0;
            // %13c takes exactly 13 characters, blanks included, and adds no terminator; the zeros
            // in the 16-byte buffer end the string. That is why the labels below are compared with
            // their trailing blanks.
            if (line.size() > 30 && sscanf(line.c_str(), "   %d          %13c    %lf    %lf", &n, label, &x, &y) == 4) {
                const std::string l(label);
                // The first point of a contour is point 0, or the one after the last recorded end.
                // If it is not labelled as a start it counts as mislabelled.
                const bool start = l == "START_POINT  ";
                *starts += start;
                *mislabelled += !start && (g->ends.empty() ? n == 0 : n == g->ends.back() + 1);
                char buf[96];
                // A start point's label hides its flag: fontTools' flag decides.
                snprintf(buf, sizeof buf, "%d %s %.2f %.2f", n, start ? "?" : l == "CORNER_POINT " ? "on" : "off", x, y);
                g->points.push_back(buf);
                lastPoint = n;
            }
        }
    }
    finish();
    return out;
}

// Follows the script's lines and checks each against the glyph of the last "G" line: points one by
// one, then contour ends and program. An empty glyph has nothing after its "G" line. Composites
// are included, with their points placed and their own program.
TEST(RealFontGlyphListings, EveryGlyphOfDejaVuSansEqualsFontTools)
{
    FontOf file(kDejaVu, 0);
    const Listed l = listed(ttdumpAllGlyphs, file.font);
    ASSERT_EQ(l.status, 0);
    EXPECT_EQ(l.text.find("damaged"), std::string::npos);
    size_t starts = 0, mislabelled = 0;
    const std::map<int, GlyphText> got = glyphTexts(l.text, &starts, &mislabelled);
    ASSERT_EQ(got.size(), 6253u);
    EXPECT_EQ(mislabelled, 0u);
    const std::vector<std::string> expected = oracle(kDejaVu, 0, "glyphs")["glyphs"];
    const GlyphText *g = nullptr;
    size_t point = 0, glyphs = 0, programs = 0, contours = 0;
    int id = -1;
    for (const std::string &line : expected) {
        if (line.rfind("G ", 0) == 0) {
            // The count is checked when the next glyph begins and catches points that are listed
            // but unknown to fontTools; the opposite case is caught at the end of the chain below.
            if (g)
                EXPECT_EQ(point, g->points.size()) << "glyph " << id;
            id = std::stoi(line.substr(2));
            g = &got.at(id);
            point = 0;
            ++glyphs;
        } else if (line.rfind("E ", 0) == 0) {
            std::vector<int> ends;
            std::stringstream s(line.substr(2));
            for (int e; s >> e;)
                ends.push_back(e);
            EXPECT_EQ(g->ends, ends) << "glyph " << id;
            contours += ends.size();
        } else if (line.rfind("I ", 0) == 0) {
            Bytes code;
            // The script writes the program as hex digits after "I ", two to a byte; a glyph
            // without instructions gives an empty list.
            for (size_t at = 2; at + 1 < line.size(); at += 2)
                code.push_back(uint8_t(std::stoi(line.substr(at, 2), nullptr, 16)));
            EXPECT_EQ(g->code, code) << "glyph " << id;
            programs += !code.empty();
        } else if (point < g->points.size()) {
            std::string mine = g->points[point++];
            const size_t mark = mine.find(" ? ");
            // The label of a start point does not tell whether it is on the curve, so the mark is
            // replaced by what fontTools says. Number and position of that point are still
            // compared.
            if (mark != std::string::npos)
                mine.replace(mark + 1, 1, line.find(" on ") != std::string::npos ? "on" : "off");
            if (mine != line) {
                ADD_FAILURE() << "glyph " << id << ": listed \"" << mine << "\", fontTools \"" << line << "\"";
                // Stops at the first wrong point, since a shift would otherwise report nearly
                // every point after it.
                return;
            }
        } else {
            ADD_FAILURE() << "glyph " << id << " lists fewer points than fontTools";
            return;
        }
    }
    EXPECT_EQ(glyphs, 6253u);
    // Over the whole font there are as many start labels as contours; together with mislabelled
    // being 0, no label is spent on a point inside a contour.
    EXPECT_EQ(starts, contours);
    // Makes sure the comparison of programs had real instructions to work on.
    EXPECT_GT(programs, 1000u);
    // uni2603: 852 points in 26 contours, 878 entries in all.
    EXPECT_EQ(got.at(3803).points.size(), 852u);
    EXPECT_EQ(got.at(3803).ends.size(), 26u);
}

// Glyph classes, mark classes, attachment points and carets as the
// listing shows them, in fontTools' notation.
std::vector<std::string> gdefFacts(const std::string &text)
{
    // The four kinds are gathered apart and joined at the end as classes, marks, attachment points
    // and carets, the order in which the script prints them. The listing may therefore show its
    // parts in another order.
    std::vector<std::string> classes, marks, attach, carets;
    std::vector<std::string> *target = nullptr;
    std::vector<int> coverage;
    size_t nextCovered = 0;
    int start = 0, glyphs = 0, k = 0, a = 0, b = 0, c = 0;
    std::string section;
    for (const std::string &line : linesOf(text)) {
        // A heading with stars starts a new part and clears the coverage, so glyphs of one list
        // are not taken for those of another. The headings of single ligature glyphs do not have
        // this form and leave the coverage alone.
        if (line.find("*********** Dump of ") != std::string::npos) {
            section = line;
            coverage.clear();
            nextCovered = 0;
            target = line.find("Glyph ClassDefinition") != std::string::npos ? &classes
                     : line.find("MarkAttachmentClassDef") != std::string::npos ? &marks
                                                                                 : nullptr;
            continue;
        }
        const std::string label = target == &classes ? "class " : "mark ";
        if (target && sscanf(line.c_str(), " ClassRange %d Start %d End %d Class %d", &k, &a, &b, &c) == 4) {
            // A range becomes one fact for each glyph: start 5, end 7, class 3 gives the glyphs 5,
            // 6 and 7. Class 0 adds nothing, as the script leaves it out too; it is what a glyph
            // has when it is not named.
            for (int g = a; g <= b && c; ++g)
                target->push_back(label + std::to_string(g) + " " + std::to_string(c));
        } else if (target && sscanf(line.c_str(), " StartGlyph %d", &a) == 1) {
            // The array form gives the first glyph once, and entry k of the array belongs to glyph
            // start + k. The value has to be kept from this line for those that follow.
            start = a;
        } else if (target && sscanf(line.c_str(), " ClassValueArray[%d] = %d", &k, &c) == 2) {
            if (c)
                target->push_back(label + std::to_string(start + k) + " " + std::to_string(c));
        } else if (sscanf(line.c_str(), " Glyph ID # %d: %d", &k, &a) == 2) {
            coverage.push_back(a);
        } else if (sscanf(line.c_str(), " Range Record # %d First GlyphID %d", &k, &a) == 2
                   && line.find("Last GlyphID ") != std::string::npos
                   && sscanf(line.c_str() + line.find("Last GlyphID "), "Last GlyphID %d", &b) == 1) {
            // The range is written out in full, because later lines refer to a glyph by its
            // position in the coverage.
            for (int g = a; g <= b; ++g)
                coverage.push_back(g);
        } else if (section.find("AttachList") != std::string::npos && sscanf(line.c_str(), " PointCount %d", &glyphs) == 1) {
            // The listing does not name the glyph here: the n-th PointCount belongs to the n-th
            // covered glyph. at() throws if there are more counts than covered glyphs.
            attach.push_back("attach " + std::to_string(coverage.at(nextCovered++)));
        } else if (section.find("AttachList") != std::string::npos && sscanf(line.c_str(), " PointIndex[%d]: %d", &k, &a) == 2) {
            attach.back() += " " + std::to_string(a);
        } else if (sscanf(line.c_str(), " Dump of LigatureGlyph %d", &k) == 1) {
            // The number in the heading is the position in the coverage, not a glyph index. The
            // caret values that follow are added to this entry.
            carets.push_back("caret " + std::to_string(coverage.at(size_t(k))));
        } else if (sscanf(line.c_str(), " Coordinate: %d", &a) == 1 || sscanf(line.c_str(), " CaretValuePoint: %d", &a) == 1) {
            carets.back() += " " + std::to_string(a);
        }
    }
    std::vector<std::string> out = classes;
    out.insert(out.end(), marks.begin(), marks.end());
    out.insert(out.end(), attach.begin(), attach.end());
    out.insert(out.end(), carets.begin(), carets.end());
    return out;
}

TEST(RealFontGlyphListings, GdefEqualsFontTools)
{
    const struct {
        const char *path;
        size_t facts;
    } fonts[] = {{kDejaVu, 1000}, {kFreeSerif, 1000}, {kNoto, 4}};
    for (const auto &font : fonts) {
        SCOPED_TRACE(font.path);
        FontOf file(font.path, 0);
        // ttdumpGDEF runs with the global table of names, 32 bytes for each of the 65536 possible
        // glyph indices. Zeroed, it gives empty names. It is set back to null after the call, so
        // that a later test does not find a pointer to freed memory.
        ttdumpGlyphNames = static_cast<char(*)[32]>(calloc(65536, 32));
        const Listed l = listed(ttdumpGDEF, file.font);
        free(ttdumpGlyphNames);
        ttdumpGlyphNames = nullptr;
        EXPECT_EQ(l.status, 0);
        const std::vector<std::string> got = gdefFacts(l.text);
        // A lower bound on the facts, so that two empty lists cannot pass as equal.
        EXPECT_GE(got.size(), font.facts);
        EXPECT_EQ(firstDifference(got, oracle(font.path, 0, "gdef")["gdef"]), "");
    }
}

// The table with every part (format 3 carets, an unknown caret format, mark
// glyph sets) that the real fonts lack.
TEST(RealFontGlyphListings, GdefWithEveryPartEqualsFontTools)
{
    const Bytes gdef = gdefBytes();
    MemFont font({{"GDEF", gdef}});
    ttdumpGlyphNames = static_cast<char(*)[32]>(calloc(65536, 32));
    // Whatever the listing of this table prints to standard output is caught and dropped; the text
    // under test is the one returned by listed.
    testing::internal::CaptureStdout();
    const Listed l = listed(ttdumpGDEF, font.font);
    testing::internal::GetCapturedStdout();
    free(ttdumpGlyphNames);
    ttdumpGlyphNames = nullptr;
    EXPECT_EQ(l.status, 0);
    ListingFile raw;
    {
        // The inner block closes the stream and so writes the bytes out before the script opens
        // the file.
        std::ofstream out(raw.path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(gdef.data()), std::streamsize(gdef.size()));
    }
    // The caret of the unknown format 4 is left out on both sides.
    const std::vector<std::string> expected = oracle(raw.path, 0, "gdefraw")["gdef"];
    EXPECT_EQ(firstDifference(gdefFacts(l.text), expected), "");
    EXPECT_EQ(expected.size(), 12u);
    // Glyph 51 with two carets, one of them negative. Named outright, because the comparison alone
    // would pass if both sides left it out.
    EXPECT_NE(std::find(expected.begin(), expected.end(), "caret 51 7 -20"), expected.end());
}

// The offsets read straight from the table bytes: the lookup list's, and
// each lookup's subtable offsets.
TEST(RealFontGlyphListings, LookupListOffsetsAreThoseOfTheBytes)
{
    FontOf file(kDejaVu, 0);
    SfntTableEntry *gsub = nullptr;
    ASSERT_TRUE(SfntFindTable(file.font, SfntStringToTag("GSUB"), &gsub));
    // A copy of the table in the test's own hands, so the expected values are read without going
    // through the code that parses GSUB.
    const Bytes bytes(gsub->data, gsub->data + gsub->length);
    // Bytes 8 and 9 of the GSUB header hold the offset of the lookup list, after the version and
    // the offsets of the script and feature lists.
    const size_t list = be16(bytes, 8);
    std::vector<std::string> expected;
    const int lookups = be16(bytes, list);
    for (int k = 0; k < lookups; ++k) {
        const size_t lookup = be16(bytes, list + 2 + 2 * size_t(k));
        expected.push_back("lookup " + std::to_string(k) + " " + std::to_string(lookup));
        // In a lookup the type and the flag come first, then the subtable count at 4 and the
        // offsets from 6 on. Lookup offsets count from the start of the list and subtable offsets
        // from their lookup, and both are kept as stored, not added up.
        for (int s = 0; s < be16(bytes, list + lookup + 4); ++s)
            expected.push_back("sub " + std::to_string(s) + " " + std::to_string(be16(bytes, list + lookup + 6 + 2 * size_t(s))));
    }
    LayoutTable *t = nullptr;
    ASSERT_EQ(SfntExtIntGsub(gsub->data, gsub->length, &t), 0);
    ListingFile out;
    FILE *f = fopen(out.path.c_str(), "a+");
    ASSERT_TRUE(f);
    EXPECT_EQ(dumpLookupListOffsets(&t->lookupList, f), 0);
    // Closed before the file is read back, so that buffered lines are in it. The parsed table has
    // been printed by then and can be freed.
    fclose(f);
    freeGsubTable(&t);
    std::vector<std::string> got;
    // Stays -1 if the listing has no line with the count, which then cannot match.
    int count = -1;
    for (const std::string &line : linesOf(out.text())) {
        int k = 0, at = 0;
        // Blanks in a format match any number of blanks, so the three kinds of line are told apart
        // by their words and not by their indent.
        if (sscanf(line.c_str(), "    Number of Lookups in this table: %d", &k) == 1)
            count = k;
        else if (sscanf(line.c_str(), "        Offset to Lookup Table # %d: %d", &k, &at) == 2)
            got.push_back("lookup " + std::to_string(k) + " " + std::to_string(at));
        else if (sscanf(line.c_str(), "                Offset to SubTable # %d: %d", &k, &at) == 2)
            got.push_back("sub " + std::to_string(k) + " " + std::to_string(at));
    }
    EXPECT_EQ(count, lookups);
    // Guards against a table without lookups, for which both lists would be empty and equal.
    EXPECT_GT(lookups, 10);
    EXPECT_EQ(firstDifference(got, expected), "");
}

} // namespace
