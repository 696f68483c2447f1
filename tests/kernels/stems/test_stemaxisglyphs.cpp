// The straight stems of real glyphs through the stem display's cubic front,
// measured against fontTools' reading of the outline: a python oracle pairs
// every vertical (horizontal) line with each facing line further right (up)
// whose overlap box lies in ink and whose distance lies in the width band
// (two sides of a box shorter than their distance are no stem: the box's
// stem runs the other way); the front must find exactly those pairs, at
// their coordinates.
#include "hlfixtures.h"
#include "stemfixture.h"
#include "stemengine.h"
#include "stemrecog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

namespace {

const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Per line: the character | contour words | stems "kind low high" joined by
// " ; " | the cubic points, "type x y" with ";" after each contour. As the
// stem display hands them over: every word 1 (one contour group, outlines
// counter-clockwise and counters clockwise), a contour that runs the other
// way reversed.
const char *kOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.basePen import BasePen
class Rec(BasePen):
    def __init__(self, gs):
        super().__init__(gs); self.contours = []
    def _moveTo(self, p): self.contours.append([("m", [p])])
    def _lineTo(self, p): self.contours[-1].append(("l", [p]))
    def _curveToOne(self, a, b, c): self.contours[-1].append(("c", [a, b, c]))
    def _closePath(self):
        c = self.contours[-1]; start = c[0][1][0]
        if c[-1][1][-1] != start: c.append(("l", [start]))
def cub(p, t):
    a, b, c, d = p; u = 1 - t
    return (u*u*u*a[0] + 3*u*u*t*b[0] + 3*u*t*t*c[0] + t*t*t*d[0], u*u*u*a[1] + 3*u*u*t*b[1] + 3*u*t*t*c[1] + t*t*t*d[1])
def inside(polys, x, y):
    n = 0
    for poly in polys:
        for (ax, ay), (bx, by) in zip(poly, poly[1:] + poly[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay): n += 1
    return n % 2 == 1
def ink(polys, x0, x1, y0, y1):
    for i in range(9):
        for j in range(9):
            if not inside(polys, x0 + 1 + (x1 - x0 - 2) * i / 8.0, y0 + 1 + (y1 - y0 - 2) * j / 8.0): return False
    return True
def joined(axis, p, ext, q, ext2):
    for (a, b) in lines:
        for (u, v) in ((a, b), (b, a)):
            if axis == 1 and u[0] == p and v[0] == q and u[1] == v[1] and u[1] in ext and v[1] in ext2: return True
            if axis == 0 and u[1] == p and v[1] == q and u[0] == v[0] and u[0] in ext and v[0] in ext2: return True
    return False
font = TTFont(FONTPATH); gs = font.getGlyphSet(); cmap = font.getBestCmap()
s = font["head"].unitsPerEm / 15000.0
for line in sys.stdin:
    ch = line.strip()
    pen = Rec(gs); gs[cmap[ord(ch)]].draw(pen)
    polys = []; pts = []; lines = []
    for c in pen.contours:
        cur = c[0][1][0]; poly = [cur]
        pts.append("12 %r %r" % tuple(cur))
        for kind, ps in c[1:]:
            if kind == "l":
                lines.append((cur, ps[0])); poly.append(ps[0]); pts.append("13 %r %r" % tuple(ps[0]))
            else:
                seg = [cur] + list(ps); poly += [cub(seg, k / 16.0) for k in range(1, 17)]
                pts.append("14 %r %r" % tuple(ps[0])); pts.append("14 %r %r" % tuple(ps[1])); pts.append("13 %r %r" % tuple(ps[2]))
            cur = ps[-1]
        polys.append(poly); pts.append(";")
    pts_by_contour = []; cur = []
    for w in pts:
        if w == ";": pts_by_contour.append(cur); cur = []
        else: cur.append(w)
    nest = []; turn = []
    for k, poly in enumerate(polys):
        x, y = poly[0]
        depth = sum(1 for m, other in enumerate(polys) if m != k and inside([other], x + 0.01, y + 0.013))
        area = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(poly, poly[1:] + poly[:1]))
        if (depth % 2 == 0) != (area > 0): turn.append(k)
        nest.append(1)
    at = 0; out = []
    for k, c in enumerate(pts_by_contour):
        out += [c[0]] + (c[-2:0:-1] if k in turn else c[1:-1]) + [c[-1], ";"]
    pts = out
    edges = {0: [], 1: []}
    for (a, b) in lines:
        if a[0] == b[0] and a[1] != b[1]:
            x = a[0]; ym = (a[1] + b[1]) / 2.0
            edges[1].append((x, min(a[1], b[1]), max(a[1], b[1]), inside(polys, x + 0.5, ym)))
        elif a[1] == b[1] and a[0] != b[0]:
            y = a[1]; xm = (a[0] + b[0]) / 2.0
            edges[0].append((y, min(a[0], b[0]), max(a[0], b[0]), inside(polys, xm, y + 0.5)))
    stems = []
    for axis in (0, 1):
        for (p, lo, hi, low) in edges[axis]:
            for (q, lo2, hi2, low2) in edges[axis]:
                d = q - p
                o0, o1 = max(lo, lo2), min(hi, hi2)
                if not low or low2 or d <= 0 or o1 <= o0: continue
                if d < 100 * s or d > 4000 * s or hi - lo < 0.2 * d or hi2 - lo2 < 0.2 * d: continue
                if axis == 1 and (hi - lo < 150 * s or hi2 - lo2 < 150 * s): continue
                if max(hi, hi2) - min(lo, lo2) < d and joined(axis, p, (lo, hi), q, (lo2, hi2)): continue
                box = (p, q, o0, o1) if axis == 1 else (o0, o1, p, q)
                if ink(polys, *box): stems.append("%d %r %r" % (2 if axis else 1, p, q))
    print(ch, "|", " ".join(map(str, nest)), "|", " ; ".join(stems), "|", " ".join(pts))
)PY";

struct Glyph {
    std::string ch;
    std::vector<int> words; // per contour
    std::set<std::tuple<int, double, double>> want; // kind, low edge, high edge
    std::vector<int16_t> types, table;
    std::vector<float> x, y;
};

std::vector<Glyph> oracle(const char *font, const std::string &chars)
{
    std::string program = kOracle;
    program.replace(program.find("FONTPATH"), 8, std::string("\"") + font + "\"");
    const std::string out = shapelyRun(program, chars);
    std::vector<Glyph> glyphs;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> parts;
        for (size_t at = 0;;) {
            const size_t bar = line.find('|', at);
            parts.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
            if (bar == std::string::npos)
                break;
            at = bar + 1;
        }
        if (parts.size() != 4)
            continue;
        Glyph g;
        std::istringstream(parts[0]) >> g.ch;
        std::istringstream nest(parts[1]);
        for (int v; nest >> v;)
            g.words.push_back(v);
        std::istringstream stems(parts[2]);
        for (std::string word; stems >> word;) {
            if (word == ";")
                continue;
            double lo = 0, hi = 0;
            stems >> lo >> hi;
            g.want.insert({std::stoi(word), lo, hi});
        }
        std::istringstream points(parts[3]);
        g.table = {0, 0};
        int first = 1, count = 0;
        for (std::string word; points >> word;) {
            if (word == ";") {
                g.table.insert(g.table.end(), {int16_t((2 * first + 1) >> 11), int16_t((2 * first + 1) & 0x7FF), 1,
                                               0, 0, int16_t(count)});
                first += count;
                count = 0;
                continue;
            }
            float px = 0, py = 0;
            points >> px >> py;
            g.types.push_back(int16_t(std::stoi(word)));
            g.x.push_back(px);
            g.y.push_back(py);
            ++count;
        }
        g.table[1] = int16_t(g.table.size());
        glyphs.push_back(std::move(g));
    }
    return glyphs;
}

struct Found {
    int kind;
    double low, high, width;
    bool axisEdges; // both sides on-curve axis lines, the oracle's pairs
};

// The straight stems of non-zero width that the front reports for the glyph.
std::vector<Found> straightStems(Glyph &g, float unit)
{
    const int n = int(g.types.size()), words = int(g.words.size());
    std::vector<int> counts;
    for (size_t k = 2; k + 5 < g.table.size(); k += 6)
        counts.push_back(g.table[k + 5]);
    const int16_t limit = 500;
    const int room = 500;
    std::vector<float> coords(8 * 8 * limit), widths(8 * limit);
    std::vector<int> kinds(8 * limit), points(4 * 8 * limit), pairs1(2 * room), pairs2(2 * room);
    int16_t mode = 0, count = 0, status = -1;
    int c1 = 0, c2 = 0;
    stemrecog_prepare(&mode, g.table.data(), &n, g.words.data(), counts.data(), &words, g.types.data(), g.x.data(),
                      g.y.data(), &count, coords.data(), widths.data(), kinds.data(), points.data(), &limit, &status,
                      &unit, &c1, reinterpret_cast<int (*)[2]>(pairs1.data()), &c2,
                      reinterpret_cast<int (*)[2]>(pairs2.data()), &room);
    EXPECT_EQ(status, 0) << g.ch;
    std::vector<Found> found;
    for (int i = 0; i < count; ++i) {
        const int kind = kinds[size_t(i)];
        if ((kind != 1 && kind != 2) || widths[size_t(i)] == 0)
            continue;
        // x1, x2, y1, y2, x3, x4, y3, y4: the first edge at x1 (y1), the second at x3 (y3).
        const float *c = &coords[size_t(8 * i)];
        const double a = kind == 2 ? c[0] : c[2], b = kind == 2 ? c[4] : c[6];
        // A side that is a curve or a slanted line (a stroke end, a stem at a
        // flat corner) is not the oracle's to judge; its ink is checked with
        // the round and curve stems.
        const int *q = &points[size_t(4 * i)];
        const std::vector<float> &across = kind == 2 ? g.x : g.y;
        auto line = [&](int u, int v) {
            return u >= 0 && v >= 0 && u < n && v < n && g.types[size_t(u)] != 14 && g.types[size_t(v)] != 14
                && across[size_t(u)] == across[size_t(v)];
        };
        found.push_back({kind, std::min(a, b), std::max(a, b), widths[size_t(i)], line(q[0], q[1]) && line(q[2], q[3])});
    }
    return found;
}

TEST(StemAxisGlyphs, DejaVuStraightStemsAgainstFontTools)
{
    std::vector<Glyph> glyphs = oracle(kDejaVuSans, "H\nE\nl\ni\nT\nF\nL\nI\nB\nP\nR\nD\n");
    ASSERT_EQ(glyphs.size(), 12u) << "python3-fonttools did not answer";
    for (Glyph &g : glyphs) {
        ASSERT_FALSE(g.want.empty()) << g.ch;
        const std::vector<Found> found = straightStems(g, 2048);
        std::set<std::tuple<int, double, double>> seen;
        for (const Found &f : found) {
            bool matched = false;
            for (const auto &[kind, lo, hi] : g.want)
                if (kind == f.kind && std::fabs(f.low - lo) <= 1 && std::fabs(f.high - hi) <= 1) {
                    matched = true;
                    seen.insert({kind, lo, hi});
                    EXPECT_NEAR(std::fabs(f.width), hi - lo, 1) << g.ch;
                }
            EXPECT_TRUE(matched) << g.ch << ": kind " << f.kind << " at " << f.low << " .. " << f.high
                                 << " is no stem of the outline";
        }
        for (const auto &[kind, lo, hi] : g.want)
            EXPECT_TRUE(seen.count({kind, lo, hi})) << g.ch << ": kind " << kind << " at " << lo << " .. " << hi
                                                    << " not found";
    }
}

} // namespace

TEST(StemAxisGlyphs, NoStemSpansACounter)
{
    // Glyphs with counters and curves: whatever straight stem is found is one
    // of the oracle's, whose box lies in ink.
    std::vector<Glyph> glyphs = oracle(kDejaVuSans, "B\nP\nR\na\ne\nb\nd\n");
    ASSERT_EQ(glyphs.size(), 7u) << "python3-fonttools did not answer";
    int found = 0;
    for (Glyph &g : glyphs)
        for (const Found &f : straightStems(g, 2048)) {
            if (!f.axisEdges)
                continue;
            bool matched = false;
            for (const auto &[kind, lo, hi] : g.want)
                matched = matched || (kind == f.kind && std::fabs(f.low - lo) <= 1 && std::fabs(f.high - hi) <= 1);
            EXPECT_TRUE(matched) << g.ch << ": kind " << f.kind << " at " << f.low << " .. " << f.high
                                 << " spans no ink";
            ++found;
        }
    EXPECT_GE(found, 7) << "each glyph has its straight stem";
}

// The stems FreeSerif's charstrings hold as hints: each vertical one, and
// the bar of the H, found within 1 unit by position and width.
const char *kCharstringHints = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(FONTPATH)
cs = f["CFF "].cff.topDictIndex[0].CharStrings; cmap = f.getBestCmap()
for line in sys.stdin:
    ch = line.strip(); c = cs[cmap[ord(ch)]]; c.decompile()
    stack = []; stems = {1: [], 2: []}; first = True
    for tok in c.program:
        if not isinstance(tok, str):
            stack.append(tok); continue
        if tok in ("hstem", "vstem", "hstemhm", "vstemhm", "hintmask", "cntrmask"):
            if first and len(stack) % 2: stack = stack[1:]
            first = False
            kind = 1 if tok in ("hstem", "hstemhm") else 2
            at = 0
            for k in range(0, len(stack) - 1, 2):
                at += stack[k]; stems[kind].append((at, stack[k + 1])); at += stack[k + 1]
        stack = []
        if tok.endswith("moveto"): break
    print(ch, " ".join("%d %r %r" % (k, p, w) for k in (1, 2) for p, w in stems[k]))
)PY";

TEST(StemAxisGlyphs, FreeSerifCharstringHintsAreFound)
{
    const char *font = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
    std::vector<Glyph> glyphs = oracle(font, "H\nl\nn\nE\n");
    ASSERT_EQ(glyphs.size(), 4u) << "python3-fonttools did not answer";
    std::string program = kCharstringHints;
    program.replace(program.find("FONTPATH"), 8, std::string("\"") + font + "\"");
    std::istringstream lines(shapelyRun(program, "H\nl\nn\nE\n"));
    std::string line;
    int checked = 0;
    for (Glyph &g : glyphs) {
        ASSERT_TRUE(std::getline(lines, line)) << g.ch;
        std::istringstream in(line);
        std::string ch;
        in >> ch;
        ASSERT_EQ(ch, g.ch);
        const std::vector<Found> found = straightStems(g, 1000);
        for (int kind = 0; in >> kind;) {
            double position = 0, width = 0;
            in >> position >> width;
            // The hints of the serifs (their feet and tops, the E's arm ends,
            // under 40 units) are no stems of the outline; the bar of the H is.
            if (width <= 40 || (kind == 1 && g.ch != "H"))
                continue;
            bool matched = false;
            for (const Found &f : found)
                matched = matched || (f.kind == kind && std::fabs(f.low - position) <= 1
                                      && std::fabs(f.high - f.low - width) <= 1);
            EXPECT_TRUE(matched) << g.ch << ": hint " << kind << " at " << position << " width " << width;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 7);
}

namespace {

// A random outline of nearly axis-parallel boxes and stray points, of
// mixed types; contour words of any nesting.
StemOutline shaken(std::mt19937 &rng)
{
    std::uniform_int_distribution<int> count(1, 6), coord(-300, 1500), jitter(-2, 2), type(0, 9), word(-3, 3);
    StemOutline o;
    const int contours = count(rng);
    for (int c = 0; c < contours; ++c) {
        const float x0 = float(coord(rng)), y0 = float(coord(rng));
        const float x1 = x0 + float(coord(rng)) / 3, y1 = y0 + float(coord(rng)) / 3;
        std::vector<std::pair<float, float>> corners = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        if (type(rng) == 0)
            corners.insert(corners.begin() + 2, {x0, y1}); // a repeated point
        if (type(rng) == 0)
            corners.resize(size_t(1 + rng() % 2)); // one or two points
        for (auto &p : corners)
            if (type(rng) < 2) {
                // One draw a declaration: the operands of one expression, or a call's
                // arguments, are drawn in an order the compiler chooses.
                const float step = float(jitter(rng));
                p.first += step / (type(rng) == 0 ? 3.0f : 1.0f);
                p.second += float(jitter(rng));
            }
        const int firstWord = type(rng) < 7 ? 0 : word(rng);
        o.polygon(corners, firstWord, word(rng));
        for (size_t k = o.types.size() - corners.size(); k + 1 < o.types.size(); ++k)
            if (o.types[k] != 12) {
                const int t = type(rng);
                o.types[k] = int16_t(t < 6 ? 13 : t < 8 ? 14 : 15);
            }
        if (type(rng) == 0)
            o.polygon({{x0, y0}, {x0, y0}, {x0, y0}}); // every point on one spot
        if (type(rng) == 0)
            o.polygon({{x0, y0}, {x0 + 100, y0}, {x0 + 200, y0}, {x0 + 300, y0}}); // every point on one line
    }
    return o;
}

} // namespace

TEST(StemAxisGlyphs, ShakenOutlinesGiveSoundStems)
{
    std::mt19937 rng(78);
    int paired = 0;
    for (int round = 0; round < 300; ++round) {
        const StemOutline o = shaken(rng);
        const int n = o.n(), words = int(o.first.size());
        const int16_t limit = 500;
        const int room = 500;
        std::vector<float> coords(8 * 8 * limit), widths(8 * limit);
        std::vector<int> kinds(8 * limit), points(4 * 8 * limit), pairs1(2 * room), pairs2(2 * room);
        for (int16_t mode : {0, 1}) {
            int16_t count = 0, status = -1;
            int c1 = 0, c2 = 0;
            const float unit = round % 3 == 0 ? 2048 : 1000;
            stemrecog(&mode, &n, o.first.data(), o.second.data(), &words, o.types.data(), o.x.data(), o.y.data(),
                      &count, coords.data(), widths.data(), kinds.data(), points.data(), &limit, &status, &unit, &c1,
                      reinterpret_cast<int (*)[2]>(pairs1.data()), &c2, reinterpret_cast<int (*)[2]>(pairs2.data()),
                      &room);
            ASSERT_TRUE(status == 0 || status == 5) << round;
            if (status)
                continue;
            for (int i = 0; i < count; ++i) {
                for (int k = 0; k < 4; ++k) {
                    const int p = points[size_t(4 * i + k)];
                    ASSERT_TRUE(p >= 0 && p < n) << round;
                }
                const int kind = kinds[size_t(i)];
                if (kind != 1 && kind != 2)
                    continue;
                // The width is the distance of the two edges, measured across them.
                const float *c = &coords[size_t(8 * i)];
                const float across = kind == 2 ? c[4] - c[0] : c[6] - c[2];
                EXPECT_NEAR(widths[size_t(i)], across, 1e-3) << round;
                paired += widths[size_t(i)] != 0;
            }
        }
    }
    EXPECT_GT(paired, 100) << "the boxes pair into stems";
}

TEST(StemAxisGlyphs, ShakenOutlinesInZoneModeWithManyZones)
{
    // The engine's zone mode with no zones, a few, or a long list whose
    // heights sit on the outline's own coordinates, so that straightening
    // meets equal heights and the serif search and the zone ties run.
    std::mt19937 rng(144);
    for (int round = 0; round < 120; ++round) {
        const StemOutline o = shaken(rng);
        StemRecords r(o.n());
        ASSERT_EQ(r.status, 0);
        setUp(r, o, round % 2 ? 2048 : 1000);
        const int zones = round % 3 == 0 ? 0 : round % 3 == 1 ? 3 : 300;
        std::vector<double> heights;
        std::vector<int16_t> kinds;
        for (int z = 0; z < zones; ++z) {
            const double y = o.y[size_t(rng() % size_t(o.n()))] + double(int(rng() % 3) - 1);
            heights.insert(heights.end(), {y, std::round(y)});
            kinds.push_back(int16_t(1 + rng() % 3));
        }
        r.params.zones = heights.empty() ? nullptr : heights.data();
        r.params.zoneKinds = kinds.empty() ? nullptr : kinds.data();
        r.params.zoneCount = r.params.zoneCapacity = zones;
        r.points.count = -o.n();
        int16_t mode = 0;
        const float none[4] = {};
        const int status = stemengine(&mode, &r.points, &r.w2, &r.w1, &r.w3, &r.list, &r.params, &r.scratch, none);
        EXPECT_TRUE(status == 0 || status == 17) << round << ": " << status;
        EXPECT_TRUE(stemrun.zoneMode);
        for (int i = 0; i < (status ? 0 : r.list.stemCount); ++i)
            for (int k = 0; k < 4; ++k)
                ASSERT_TRUE(r.list.p[k][i] >= 0 && r.list.p[k][i] < o.n()) << round;
        r.params.zones = nullptr;
        r.params.zoneKinds = nullptr;
        r.params.zoneCount = r.params.zoneCapacity = 0;
    }
}
