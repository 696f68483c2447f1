// The BE/ZR reader of CFF glyphs: every FreeSerif glyph against fontTools
// (advance, BoundsPen box, RecordingPen points), CID names of a collection
// member, ZR points on fontTools' cubics, and small fonts built here for
// the edge cases and damaged input.
#include "bezrexport.h"
#include "bezrreader.h"
#include "cffcharstrings.h"
#include "pythonrun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace cfftest;

namespace {

// Both fonts must be installed at these paths, and the glyph counts the tests expect tie them to
// particular builds.
const char *const kSerifOtf = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
const char *const kNotoTtc = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Shared by every test in the file and filled through the callback given to the context. A test
// clears it before the calls whose messages it checks, or an earlier test's text could satisfy it.
std::vector<std::string> messages;
void collect(int, const char *text)
{
    messages.emplace_back(text);
}

// Compares the whole text, so the expected string must include the severity tag and the closing
// newline.
bool said(const std::string &text)
{
    for (const std::string &m : messages)
        if (m == text)
            return true;
    return false;
}

// An OpenType file of the given tables (tag, bytes), in the order given.
Bytes sfntOf(const std::vector<std::pair<std::string, Bytes>> &tables)
{
    Bytes out = {'O', 'T', 'T', 'O', 0, uint8_t(tables.size()), 0, 0, 0, 0, 0, 0};
    // Table data starts after the 12-byte header and one 16-byte entry per table: at 28 for one
    // table, at 44 for two. Each entry's offset is this start plus the data gathered so far, so
    // the entry has to be written before its bytes are appended.
    size_t at = 12 + 16 * tables.size();
    Bytes data;
    for (const auto &[tag, bytes] : tables) {
        out.insert(out.end(), tag.begin(), tag.end());
        // The checksum field stays zero; only tag, offset and length carry meaning here.
        putOffset(out, 0, 4);
        putOffset(out, uint32_t(at + data.size()), 4);
        putOffset(out, uint32_t(bytes.size()), 4);
        data.insert(data.end(), bytes.begin(), bytes.end());
        // Padding keeps the next table on a four-byte boundary. The length written above is the
        // unpadded one.
        while (data.size() % 4)
            data.push_back(0);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A font file that lives as long as the object, so it must outlive the reads made through its
// path.
struct ScratchFile {
    std::string path;
    explicit ScratchFile(const Bytes &bytes, const char *suffix = ".otf")
    {
        char pattern[] = "/tmp/bezrreaderXXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        // mkstemp wants its pattern to end in the six X's, so it only supplies a unique name. The
        // empty file it made is removed, and the font is written under that name with the suffix
        // added.
        std::remove(pattern);
        path = std::string(pattern) + suffix;
        if (FILE *f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    ~ScratchFile() { std::remove(path.c_str()); }
};

// The font holds a 'CFF ' table and nothing else, so the advances and names the reader finds must
// come from the CFF data itself.
Bytes smallFont(const std::vector<std::string> &glyphs)
{
    FontSpec s;
    s.glyphs = glyphs;
    return sfntOf({{"CFF ", buildFont(s).bytes}});
}

// Opens a context with a jump buffer: a fatal exit lands here, frees the
// context and gives its status. Kept free of objects with destructors.
int openContext(const char *path, BezrContext **out)
{
    static jmp_buf jump;
    *out = nullptr;
    // Reached a second time when a fatal exit jumps back. The caller's pointer is still null then,
    // because bezr_context_new never returned to assign it. The -1 tells this exit apart from the
    // statuses returned normally.
    if (setjmp(jump) != 0)
        return -1;
    int status = 0;
    *out = bezr_context_new(path, &status, collect, &jump);
    // This frame ends here: later fatal errors stay in the context instead.
    if (*out)
        (*out)->jump = nullptr;
    return status;
}

// One "type:x,y " per point, rounded to whole units and with a blank after the last one too, which
// the expected strings must repeat. An outline without points gives an empty string.
std::string pointsOf(const BezrContext *c)
{
    std::string s;
    for (int i = 0; i < c->count; ++i)
        s += std::to_string(c->types[i]) + ":" + std::to_string(int(std::lround(c->x[i]))) + "," +
             std::to_string(int(std::lround(c->y[i]))) + " ";
    return s;
}

// Per glyph: advance, BoundsPen box (moves that draw nothing left out) and
// the BE points the Part's reading gives: every contour closed by a line
// back to its start when it ends elsewhere, contours of two points or
// fewer dropped.
const char *const kOutlineOracle = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.boundsPen import BoundsPen
font = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]))
gs = font.getGlyphSet()
hmtx = font['hmtx']
out = open(sys.argv[3], 'w')
for name in font.getGlyphOrder():
    rec = RecordingPen()
    gs[name].draw(rec)
    pts, contour = [], []
    bp = BoundsPen(None)
    def flush():
        if len(contour) > 2:
            if contour[-1][1:] != contour[0][1:]:
                contour.append((13,) + contour[0][1:])
            pts.extend(contour)
        del contour[:]
    for op, args in rec.value:
        if op == 'moveTo':
            flush(); contour.append((12,) + tuple(args[0]))
        elif op == 'lineTo':
            contour.append((13,) + tuple(args[0]))
        elif op == 'curveTo':
            contour.extend([(14,) + tuple(args[0]), (14,) + tuple(args[1]), (15,) + tuple(args[2])])
        else:
            flush()
    flush()
    ops = rec.value
    for k, (op, args) in enumerate(ops):
        if op == 'moveTo' and (k + 1 == len(ops) or ops[k + 1][0] in ('closePath', 'endPath', 'moveTo')):
            continue
        if op in ('closePath', 'endPath') and k > 0 and ops[k - 1][0] == 'moveTo':
            continue
        getattr(bp, op)(*args)
    b = bp.bounds or (0, 0, 0, 0)
    xmin = min((p[1] for p in pts), default=0)
    out.write('%s %d %r %r %r %r %d %s\n' % (name, hmtx[name][0], b[0], b[1], b[2], b[3], len(pts),
              ' '.join('%d %r %r' % (t, x - xmin, y) for t, x, y in pts)))
)";

// One line of the oracle's output. The three vectors run in parallel, and x counts from the
// leftmost point of the glyph's kept contours, while y and the box stay in the font's own
// coordinates.
struct Expected {
    std::string name;
    int advance = 0;
    double box[4] = {0, 0, 0, 0};
    std::vector<int> types;
    std::vector<double> x, y;
};

// Runs the script on one member of a font file (0 for a plain font) and parses what it wrote, in
// glyph order, so the index in the result is the glyph index.
std::vector<Expected> expectedGlyphs(const char *font, int member)
{
    char pattern[] = "/tmp/bezroracleXXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0)
        close(fd);
    // The script writes its lines to the temporary file. What it prints is kept only to explain an
    // empty result, and this local hides the function of the same name.
    const std::string said = runPython(kOutlineOracle, {font, std::to_string(member), pattern});
    std::vector<Expected> all;
    if (FILE *f = std::fopen(pattern, "r")) {
        std::string text;
        char buf[1 << 16];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream l(line);
            Expected e;
            int count = 0;
            // The point count closes the fixed part of the line and says how many triples of type,
            // x and y follow. An empty glyph has 0 there and leaves the vectors empty.
            l >> e.name >> e.advance >> e.box[0] >> e.box[1] >> e.box[2] >> e.box[3] >> count;
            for (int i = 0; i < count; ++i) {
                int t = 0;
                double x = 0, y = 0;
                l >> t >> x >> y;
                e.types.push_back(t);
                e.x.push_back(x);
                e.y.push_back(y);
            }
            all.push_back(e);
        }
    }
    std::remove(pattern);
    EXPECT_FALSE(all.empty()) << said;
    return all;
}

} // namespace

TEST(BezrReader, EveryFreeSerifGlyphMatchesFontTools)
{
    const std::vector<Expected> expected = expectedGlyphs(kSerifOtf, 0);
    ASSERT_EQ(expected.size(), 10537u);
    messages.clear();
    BezrContext *c = nullptr;
    ASSERT_EQ(openContext(kSerifOtf, &c), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->fontInfo->glyphCount, 10537);
    EXPECT_EQ(c->fontInfo->cidRegistry, -1);
    std::vector<std::string> faults;
    // Room for 60000 points; the size is handed over with each call, and the number of points
    // comes back in the same variable.
    std::vector<int16_t> types(60000);
    std::vector<float> x(60000), y(60000);
    // Faults are gathered rather than asserted one by one, and the loop ends after ten, so a
    // general error does not print thousands of lines.
    for (size_t g = 0; g < expected.size() && faults.size() < 10; ++g) {
        const Expected &e = expected[g];
        int count = int(types.size()), lsb = 0, rsb = 0, advance = 0, x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        char name[1024] = "";
        const int status = cff_glyph_outline_copy(c, long(g), types.data(), x.data(), y.data(), &count, &lsb, &rsb,
                                                  &advance, &x0, &x1, &y0, &y1, name);
        // Holds the first difference found for this glyph. The checks run from status to point
        // count, and the later ones make sense only when the earlier ones passed.
        std::string why;
        if (status != 0)
            why = "status " + std::to_string(status);
        else if (e.name != name)
            why = std::string("name ") + name;
        else if (advance != e.advance)
            why = "advance " + std::to_string(advance);
        else if (e.types.size() && (std::fabs(x0 - e.box[0]) > 1 || std::fabs(y0 - e.box[1]) > 1 ||
                                    std::fabs(x1 - e.box[2]) > 1 || std::fabs(y1 - e.box[3]) > 1))
            why = "box " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " +
                  std::to_string(y1);
        else if (lsb != x0 || rsb != advance - x1)
            why = "bearings";
        else if (size_t(count) != e.types.size())
            why = "points " + std::to_string(count) + ", fontTools " + std::to_string(e.types.size());
        // Runs only while nothing differs, so the counts are known to agree before both arrays are
        // indexed. The context keeps x from the leftmost point, as the oracle does, whereas the
        // copied x has the left bearing added back; the second comparison checks that shift.
        for (int i = 0; why.empty() && i < count; ++i)
            if (types[i] != e.types[i] || std::fabs(c->x[i] - e.x[i]) > 1.0 / 65536 ||
                std::fabs(c->y[i] - e.y[i]) > 1.0 / 65536 || std::fabs(x[i] - (c->x[i] + lsb)) > 1e-3)
                why = "point " + std::to_string(i);
        if (!why.empty())
            faults.push_back("glyph " + std::to_string(g) + " " + e.name + ": " + why);
    }
    // Comparing with an empty list makes a failure print the collected texts.
    EXPECT_EQ(faults, std::vector<std::string>{});
    // FreeSerif's lone moves draw nothing and go with their warning.
    EXPECT_TRUE(said("[WARNING] removed contour with less than 2 points\n"));
    bezr_context_free(c);
}

// Member 0 of the collection: names are "CID%d" of fontTools' CIDs and
// the export numbers each glyph by its CID, glyph 0 by the last CID + 1 (a
// sample, the member has 65535 glyphs).
TEST(BezrReader, CollectionMemberNamesByCid)
{
    // The script prints the glyph total, then the CID of each 97th glyph. Names that do not start
    // with "cid", such as .notdef, count as 0.
    const std::string order = runPython(R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], fontNumber=0)
names = f.getGlyphOrder()
print(len(names), ' '.join('%d' % (int(n[3:]) if n.startswith('cid') else 0) for n in names[::97]))
)",
                                        {kNotoTtc});
    std::istringstream in(order);
    int total = 0;
    in >> total;
    ASSERT_EQ(total, 65535) << order;
    BezrContext *c = nullptr;
    ASSERT_EQ(openContext(kNotoTtc, &c), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->fontInfo->cidRegistry, -1);
    EXPECT_EQ(c->fontInfo->glyphCount, 65535);
    EXPECT_EQ(check_cha_keys(c), 0);
    const long notdef = c->notdefNumber;
    EXPECT_GT(notdef, 60000);
    int cid = 0, checked = 0;
    // The stream and g must advance together: the third CID read belongs to glyph 194. Sampling
    // 65535 glyphs this way gives 676 of them, which the lower bound of 600 below guards against a
    // list cut short.
    for (long g = 0; in >> cid; g += 97, ++checked) {
        ASSERT_EQ(bezr_read_glyph(c, g), 0) << g;
        EXPECT_EQ(std::string(bezr_glyph_name(c)), "CID" + std::to_string(cid)) << g;
        // Glyph 0 is the exception to numbering by CID: it is expected under the number taken from
        // the context above, not under its CID 0.
        EXPECT_EQ(glyph_number(c, nullptr), g == 0 ? notdef : cid) << g;
    }
    EXPECT_GT(checked, 600);
    bezr_context_free(c);
}

// ZR points at body 15000 lie on fontTools' cubics, scaled by 15, within
// one unit; every 41st FreeSerif glyph in both formats of the family.
TEST(BezrReader, ZrPointsLieOnTheSourceCubics)
{
    BezrContext *c = nullptr;
    ASSERT_EQ(openContext(kSerifOtf, &c), 0);
    ASSERT_NE(c, nullptr);
    char pattern[] = "/tmp/bezrzrXXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    int glyphs = 0;
    if (FILE *f = std::fopen(pattern, "w")) {
        for (const char *format : {"zr", "qj"}) {
            // Steps through 257 glyphs for each format, 514 in all, so the check for more than 500
            // fails if either format is left out.
            for (long g = 1; g < 10537; g += 41) {
                // The body first: the format change reads the glyph again.
                ASSERT_EQ(bezr_read_glyph(c, g), 0);
                ASSERT_EQ(bezr_set_bodysize(c, 15000), 0);
                ASSERT_EQ(bezr_set_format(c, format), 0);
                ASSERT_EQ(c->formatIndex, std::string(format) == "zr" ? BEZR_ZR : BEZR_QJ);
                // Each line is the glyph index, the point count and then the x y pairs, the layout
                // the script below splits on blanks.
                std::fprintf(f, "%ld %d", g, c->count);
                // Taking the origin off x brings the points back to the font's own horizontal
                // position, where the script draws its curves.
                for (int i = 0; i < c->count; ++i)
                    std::fprintf(f, " %.4f %.4f", c->x[i] - c->origin, double(c->y[i]));
                std::fprintf(f, "\n");
                ++glyphs;
            }
        }
        std::fclose(f);
    }
    bezr_context_free(c);
    // Scales the source outline by 15 and measures each point's distance to the nearest segment,
    // closing lines included. For a curve, 17 samples find the best stretch and 30 rounds of
    // thirds narrow it to under a millionth of the parameter. The box test only saves time; a
    // point outside every box gets the distance 1e9 and so counts as a fault.
    const std::string said = runPython(R"(
import sys, math
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
from fontTools.misc.bezierTools import calcCubicParameters
gs = TTFont(sys.argv[1]).getGlyphSet()
order = TTFont(sys.argv[1]).getGlyphOrder()
def at(seg, t):
    if len(seg) == 2:
        (a, b), (c, d) = seg
        return a + (c - a) * t, b + (d - b) * t
    a, b, c, d = params[seg]
    return tuple(((a[k] * t + b[k]) * t + c[k]) * t + d[k] for k in range(2))
params = {}
def dist(seg, px, py):
    if len(seg) == 4 and seg not in params:
        params[seg] = calcCubicParameters(*seg)
    best = None
    for i in range(17):
        x, y = at(seg, i / 16)
        d = (x - px) ** 2 + (y - py) ** 2
        if best is None or d < best[0]:
            best = (d, i / 16)
    lo, hi = max(0, best[1] - 1 / 16), min(1, best[1] + 1 / 16)
    for _ in range(30):
        m1, m2 = lo + (hi - lo) / 3, hi - (hi - lo) / 3
        x1, y1 = at(seg, m1); x2, y2 = at(seg, m2)
        if (x1 - px) ** 2 + (y1 - py) ** 2 < (x2 - px) ** 2 + (y2 - py) ** 2:
            hi = m2
        else:
            lo = m1
    x, y = at(seg, (lo + hi) / 2)
    return math.hypot(x - px, y - py)
# A point within a unit of a segment lies within a unit of its hull's box.
def box(seg):
    xs = [p[0] for p in seg]; ys = [p[1] for p in seg]
    return min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1
faults = 0
worst = 0
for line in open(sys.argv[2]):
    v = line.split()
    g, n = int(v[0]), int(v[1])
    rec = RecordingPen()
    gs[order[g]].draw(rec)
    segs, cur, start = [], None, None
    for op, args in rec.value:
        pts = [(15 * x, 15 * y) for x, y in args]
        if op == 'moveTo':
            if cur and start and cur != start: segs.append((cur, start))
            cur = start = pts[0]
        elif op == 'lineTo':
            segs.append((cur, pts[0])); cur = pts[0]
        elif op == 'curveTo':
            segs.append((cur,) + tuple(pts)); cur = pts[-1]
        elif cur and start and cur != start:
            segs.append((cur, start)); cur = start
    boxes = [box(sg) for sg in segs]
    for i in range(n):
        px, py = float(v[2 + 2 * i]), float(v[3 + 2 * i])
        near = [sg for sg, b in zip(segs, boxes) if b[0] <= px <= b[2] and b[1] <= py <= b[3]]
        d = min(dist(sg, px, py) for sg in near) if near else 1e9
        worst = max(worst, d)
        if d > 1:
            faults += 1
            if faults <= 5: print('glyph %d point %d off by %.3f' % (g, i, d))
print('faults', faults)
)",
                                       {kSerifOtf, pattern});
    std::remove(pattern);
    EXPECT_GT(glyphs, 500);
    // Any point that is off prints lines ahead of the total, so the exact comparison fails and
    // shows them.
    EXPECT_EQ(said, "faults 0");
}

// The Part's edge cases on small fonts: glyph 1 of each is the one asked.
TEST(BezrReader, EdgeCases)
{
    struct Case {
        const char *what;
        std::string charstring;
        int status;
        std::string points; // BE points at body 1000 after the header step
        float header[4];    // advance, lsb, x extent, rsb (words 8 to 11)
        const char *message;
    };
    // In the first case the moves reach (100,50), (300,50) and (300,350). Taking off the left
    // bearing of 100 gives x values 0, 200 and 200, and a line back to the start closes the
    // contour. The extent is 200 and the right bearing 500 - 300 = 200. The charstrings state no
    // width, so the 500 comes from the built font.
    const Case cases[] = {
        {"unit equals body: bearings and box without scaling", "100 50 rmoveto 200 0 rlineto 0 300 rlineto endchar", 0,
         "12:0,50 13:200,50 13:200,350 13:0,50 ", {500, 100, 200, 200}, nullptr},
        {"a move and one line go, the other contour stays",
         "10 10 rmoveto 50 0 rlineto 100 0 rmoveto 100 0 rlineto 0 100 rlineto endchar", 0,
         "12:0,10 13:100,10 13:100,110 13:0,10 ", {500, 160, 100, 240},
         "[WARNING] removed contour with less than 2 points\n"},
        {"a curve ends in 15, a line in 13", "0 0 rmoveto 100 0 rlineto 0 50 50 50 50 50 rrcurveto endchar", 0,
         "12:0,0 13:100,0 14:100,50 14:150,100 15:200,150 13:0,0 ", {500, 0, 200, 300}, nullptr},
        {"an empty glyph: half the advance on both sides", "endchar", 0, "", {500, 250, 0, 250}, nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Glyph 0 is a bare endchar in each font, so the charstring under test is glyph 1.
        ScratchFile file(smallFont({"endchar", k.charstring}));
        messages.clear();
        BezrContext *c = nullptr;
        ASSERT_EQ(openContext(file.path.c_str(), &c), 0);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(bezr_read_glyph(c, 1), k.status);
        EXPECT_EQ(pointsOf(c), k.points);
        // The four expected values sit in header words 8 to 11, and word 12 must stay zero. For
        // the empty glyph, the advance of 500 splits into bearings of 250 with no extent between
        // them.
        for (int w = 0; w < 4; ++w)
            EXPECT_FLOAT_EQ(c->header[8 + w], k.header[w]) << "word " << 8 + w;
        EXPECT_FLOAT_EQ(c->header[12], 0);
        if (k.message)
            EXPECT_TRUE(said(k.message));
        bezr_context_free(c);
    }
}

// Damaged files give the module's statuses and messages; a file without a
// 'CFF ' table ends in the fatal exit (999) as soon as the reader reads.
TEST(BezrReader, BadFiles)
{
    const Bytes good = smallFont({"endchar", "0 0 rmoveto 10 0 rlineto 0 10 rlineto endchar"});
    Bytes cut = good;
    cut.resize(cut.size() - 8); // the directory's range now runs past the end
    Bytes damaged = good;
    // Starts at byte 32: past the 12-byte header, the single 16-byte directory entry and the four
    // bytes of the CFF header. The directory therefore still gives a valid range, and the damage
    // shows only when the table is parsed.
    for (size_t i = 12 + 16 + 4; i < damaged.size(); ++i)
        damaged[i] = 0xFF;
    // The directory is sound here but lists no 'CFF ' table, which separates this case from the
    // two with a bad range.
    const Bytes noCff = sfntOf({{"head", Bytes(54, 0)}});
    struct Case {
        const char *what;
        Bytes bytes;
        int status;
        const char *message;
    };
    const Case cases[] = {
        {"range past the end", cut, BEZR_BAD_CFF_RANGE, "[ERROR] invalid CFF range in file \"%s\"\n"},
        {"damaged table", damaged, BEZR_NO_KIT, "[ERROR] unable to create a new CFF context\n"},
        {"no 'CFF ' table", noCff, -1, "[FATAL] cb_seek callback out of data range\n"},
        {"too short for a directory", Bytes{'O', 'T', 'T', 'O'}, BEZR_BAD_CFF_RANGE,
         "[ERROR] invalid CFF range in file \"%s\"\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ScratchFile file(k.bytes);
        messages.clear();
        BezrContext *c = nullptr;
        // The -1 in the table is openContext's own value for a fatal exit; the other rows expect
        // statuses of the reader.
        EXPECT_EQ(openContext(file.path.c_str(), &c), k.status);
        EXPECT_EQ(c, nullptr);
        char expected[512];
        // Messages without a %s simply ignore the extra path argument, so one call serves every
        // row.
        std::snprintf(expected, sizeof expected, k.message, file.path.c_str());
        EXPECT_TRUE(said(expected)) << expected;
        // The one-call reader hands out nothing.
        int16_t types[8];
        float x[8], y[8];
        // Values no successful read would leave behind: the checks after the call show that a
        // failed open writes to none of these outputs.
        int count = 8, advance = -7;
        char name[1024] = "untouched";
        cff_glyph_outline_get(file.path.c_str(), 1, types, x, y, &count, nullptr, nullptr, &advance, nullptr, nullptr,
                              nullptr, nullptr, name, nullptr);
        EXPECT_EQ(count, 8);
        EXPECT_EQ(advance, -7);
        EXPECT_STREQ(name, "untouched");
    }
    messages.clear();
    BezrContext *c = nullptr;
    EXPECT_EQ(openContext("/nonexistent/font.otf", &c), BEZR_CANNOT_OPEN);
    EXPECT_TRUE(said("[ERROR] can't open OTF/CFF file \"/nonexistent/font.otf\"\n"));
}

// A glyph of more than 20000 points grows the arrays in steps; the caller's
// arrays that are too small get status 2 and nothing; a glyph outside the
// font gives 7 with both warnings.
TEST(BezrReader, LargeGlyphsAndOutsideIndices)
{
    // Each round draws two lines, up and down again, so 12000 rounds make 24000 points. With the
    // move and the line closing the contour from (24000,0) to its start, the count is 24002.
    std::string many = "0 0 rmoveto";
    for (int i = 0; i < 12000; ++i)
        many += " 1 1 1 -1 rlineto";
    many += " endchar";
    ScratchFile file(smallFont({"endchar", many}));
    BezrContext *c = nullptr;
    ASSERT_EQ(openContext(file.path.c_str(), &c), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(bezr_read_glyph(c, 1), 0);
    EXPECT_EQ(c->count, 24002);
    EXPECT_EQ(c->capacity, 40000);
    std::vector<int16_t> types(100);
    std::vector<float> x(100), y(100);
    // Goes in as the size of the arrays and comes back as the number of points needed, so a caller
    // could allocate and ask again.
    int count = 100;
    EXPECT_EQ(cff_glyph_outline_copy(c, 1, types.data(), x.data(), y.data(), &count, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr),
              BEZR_TOO_MANY_POINTS);
    EXPECT_EQ(count, 24002);
    messages.clear();
    // The font has only glyphs 0 and 1. The context survives the failed read, as the next read
    // shows.
    EXPECT_EQ(bezr_read_glyph(c, 5), BEZR_NO_GLYPH_INFO);
    EXPECT_TRUE(said("[ERROR] glyph info not available for glyph ID 5\n"));
    EXPECT_TRUE(said("[WARNING] glyph info not available for index 5\n"));
    // A glyph read again after the large one starts from fresh arrays.
    EXPECT_EQ(bezr_read_glyph(c, 0), 0);
    // The capacity falls back from the 40000 of the large glyph to a single step.
    EXPECT_EQ(c->capacity, BEZR_POINT_STEP);
    // Body size and format texts the reader refuses.
    messages.clear();
    // A refused value is no error: the call returns 0, posts a warning and falls back to 1000.
    EXPECT_EQ(bezr_set_bodysize(c, 0), 0);
    EXPECT_EQ(c->bodySize, 1000);
    EXPECT_EQ(bezr_set_format(c, "pdf"), 0);
    EXPECT_EQ(bezr_set_format(c, nullptr), 0);
    // No format was set on this context before, so BE is the one it started with and both refused
    // texts left it alone.
    EXPECT_EQ(c->formatIndex, BEZR_BE);
    EXPECT_TRUE(said("[WARNING] invalid bodysize 0, using 1000 instead\n"));
    EXPECT_TRUE(said("[WARNING] invalid format specifier \"pdf\" ignored\n"));
    EXPECT_TRUE(said("[WARNING] invalid format specifier \"NULL\" ignored\n"));
    // The name is accepted in capitals here, while the ZR test passes its formats in lower case.
    EXPECT_EQ(bezr_set_format(c, "XQ"), 0);
    EXPECT_EQ(c->formatIndex, BEZR_XQ);
    // Strings: a standard one, and ids the font's String INDEX does not hold.
    EXPECT_STREQ(bezr_string(c, 1), "space");
    // Ids 0 to 390 are CFF's standard strings, so 391 would be the first of the font's own. A null
    // result comes with the reason in the context's status, and a negative id has a reason of its
    // own.
    EXPECT_EQ(bezr_string(c, 391), nullptr);
    EXPECT_EQ(c->status, BEZR_BAD_STRING);
    EXPECT_EQ(bezr_string(c, -1), nullptr);
    EXPECT_EQ(c->status, BEZR_UNDEFINED_STRING);
    bezr_context_free(c);
}
