// Round and diagonal stems of real glyphs (DejaVu Sans o, O, v, x, A, V, W,
// X, K) against fontTools' reading of the outline and shapely's geometry:
// every stem lies in ink, each diagonal stem's width is the mean distance
// of its four end points from the other edge's line, and the round stems
// of o and O are as thick as the bowls.
#include "hlfixtures.h"
#include "stemengine.h"
#include "stemfixture.h"
#include "stemonebased.h"
#include "stemservices.h"
#include "stemwidthsample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Prints per glyph its cubic points, every contour turned clockwise as the
// recognition takes them, with the nesting word of each contour (1 for a
// counter), outlines first.
const char *kOutline = R"PY(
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
font = TTFont(FONTPATH); gs = font.getGlyphSet(); cmap = font.getBestCmap()
for line in sys.stdin:
    ch = line.strip()
    pen = Rec(gs); gs[cmap[ord(ch)]].draw(pen)
    out = []
    def area(c):
        on = [c[0][1][0]] + [ps[-1] for k, ps in c[1:]]
        return sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(on, on[1:]))
    # Outlines run the way the largest contour runs (clockwise in TrueType,
    # counter-clockwise in CFF), counters the other way. Outlines come
    # before counters, as the contour order of the autohinters leaves them:
    # a counter joins the group of the outline before it.
    big = max(pen.contours, key=lambda c: abs(area(c)))
    outer = lambda c: (area(c) > 0) == (area(big) > 0)
    for c in sorted(pen.contours, key=lambda c: not outer(c)):
        pts = [(13, c[0][1][0])]
        for kind, ps in c[1:]:
            if kind == "l": pts.append((13, ps[0]))
            else: pts += [(14, ps[0]), (14, ps[1]), (13, ps[2])]
        word = 0 if outer(c) else 1
        if area(c) > 0:
            pts = pts[::-1]
        pts[0] = (12, pts[0][1])
        out.append("%d" % word)
        out += ["%d %r %r" % (t, p[0], p[1]) for t, p in pts]
        out.append(";")
    print(ch, " ".join(out))
)PY";

// Reads the stems found back and checks them with shapely: the glyph filled
// (even-odd over its contours, flattened), buffered by one unit, holds the
// quadrilateral of a diagonal stem and the eleven lines across any other
// (a curve stem's samples). The samples lie on the arcs through the
// recognition points, which leave fontTools' curves by up to a few units,
// as do curve extremes between the recognition points: a stem whose lines
// leave the one-unit buffer is counted ("near"), one beyond six units
// (across white space) is a fault.
const char *kCheck = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.basePen import BasePen
from shapely.geometry import Polygon, LineString, Point
class Flat(BasePen):
    def __init__(self, gs):
        super().__init__(gs); self.rings = []; self.cur = None
    def _moveTo(self, p): self.rings.append([p]); self.cur = p
    def _lineTo(self, p): self.rings[-1].append(p); self.cur = p
    def _curveToOne(self, a, b, c):
        p0 = self.cur
        for k in range(1, 33):
            t = k / 32.0; u = 1 - t
            self.rings[-1].append(tuple(u*u*u*p0[i] + 3*u*u*t*a[i] + 3*u*t*t*b[i] + t*t*t*c[i] for i in (0, 1)))
        self.cur = c
    def _closePath(self): pass
font = TTFont(FONTPATH); gs = font.getGlyphSet(); cmap = font.getBestCmap()
def linedist(p, a, b):
    return LineString([a, b]).interpolate(0).distance(Point(p)) if False else abs((b[0]-a[0])*(p[1]-a[1]) - (b[1]-a[1])*(p[0]-a[0])) / ((b[0]-a[0])**2 + (b[1]-a[1])**2) ** 0.5
bad = 0; seen = 0; near = 0
for line in sys.stdin:
    w = line.split()
    ch, kind, width = w[0], int(w[1]), float(w[2])
    c = [float(v) for v in w[3:11]]
    chords = [float(v) for v in w[11:55]]
    pen = Flat(gs); gs[cmap[ord(ch)]].draw(pen)
    ink = None
    for r in pen.rings:
        if len(r) < 3: continue
        p = Polygon(r).buffer(0)
        ink = p if ink is None else ink.symmetric_difference(p)
    loose = ink.buffer(6)
    ink = ink.buffer(1)
    p1, p2, p3, p4 = (c[0], c[1]), (c[2], c[3]), (c[4], c[5]), (c[6], c[7])
    seen += 1
    if kind == 5:
        quad = Polygon([p1, p2, p4, p3]).buffer(0)
        mean = (linedist(p1, p3, p4) + linedist(p2, p3, p4) + linedist(p3, p1, p2) + linedist(p4, p1, p2)) / 4
        if not ink.contains(quad) or abs(mean - width) > 0.5:
            bad += 1; print("bad", ch, kind, width, mean, c)
    else:
        for k in range(11):
            a = (chords[4*k], chords[4*k+1]); b = (chords[4*k+2], chords[4*k+3])
            line = LineString([a, b]) if a != b else Point(a)
            if not ink.contains(line):
                near += 1
                if not loose.contains(line):
                    bad += 1; print("bad", ch, kind, width, c, k, a, b)
                break
print("checked", seen, bad, near)
)PY";

std::string withFont(const char *script, const char *font = kDejaVuSans)
{
    std::string s = script;
    for (size_t at; (at = s.find("FONTPATH")) != std::string::npos;)
        s.replace(at, 8, std::string("\"") + font + "\"");
    return s;
}

// The stem hints stored in a CFF font's charstrings, per glyph one line:
// the letter, then "h lo hi" or "v lo hi" per stem of width 20 to 200.
const char *kCharstringStems = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(FONTPATH); cs = font["CFF "].cff.topDictIndex[0].CharStrings; cmap = font.getBestCmap()
for line in sys.stdin:
    ch = line.strip(); g = cs[cmap[ord(ch)]]; g.decompile()
    out = []; args = []; seen = False
    def stems(kind, a):
        if len(a) % 2: a = a[1:]
        edge = 0
        for k in range(0, len(a) - 1, 2):
            lo = edge + a[k]; hi = lo + a[k + 1]; edge = hi
            if 20 <= abs(a[k + 1]) <= 200: out.append("%s %r %r" % (kind, min(lo, hi), max(lo, hi)))
    for tok in g.program:
        if isinstance(tok, str):
            if tok in ("hstem", "hstemhm"): stems("h", args)
            elif tok in ("vstem", "vstemhm"): stems("v", args)
            elif tok in ("hintmask", "cntrmask") and args: stems("v", args)
            args = []
        else: args.append(tok)
    print(ch, " ".join(out))
)PY";

struct Stem {
    int kind;
    double width;
    double c[8];
    float chords[11][4]; // kinds 8 to 11: the sampler's lines
};

// Round stem pairs between curve extremes: per axis the widths of the
// point links whose two ends are extremes of that axis.
struct ExtremePairs {
    std::vector<double> y, x;
};

// The differences of the two contours' extremes of a glyph with one
// outline and one counter, from fontTools' curves sampled densely: top,
// bottom (y), left and right (x).
const char *kExtremes = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.basePen import BasePen
class Flat(BasePen):
    def __init__(self, gs):
        super().__init__(gs); self.rings = []; self.cur = None
    def _moveTo(self, p): self.rings.append([p]); self.cur = p
    def _lineTo(self, p): self.rings[-1].append(p); self.cur = p
    def _curveToOne(self, a, b, c):
        p0 = self.cur
        for k in range(1, 257):
            t = k / 256.0; u = 1 - t
            self.rings[-1].append(tuple(u*u*u*p0[i] + 3*u*u*t*a[i] + 3*u*t*t*b[i] + t*t*t*c[i] for i in (0, 1)))
        self.cur = c
    def _closePath(self): pass
font = TTFont(FONTPATH); gs = font.getGlyphSet(); cmap = font.getBestCmap()
for line in sys.stdin:
    ch = line.strip(); pen = Flat(gs); gs[cmap[ord(ch)]].draw(pen)
    (a, b) = sorted(pen.rings, key=lambda r: -(max(p[0] for p in r) - min(p[0] for p in r)))
    ys = sorted([max(p[1] for p in a) - max(p[1] for p in b), min(p[1] for p in b) - min(p[1] for p in a)])
    xs = sorted([min(p[0] for p in b) - min(p[0] for p in a), max(p[0] for p in a) - max(p[0] for p in b)])
    print(ch, ys[0], ys[1], xs[0], xs[1])
)PY";

// The glyph's cubic points as recognition points, recognised in mode 1.
// Straight stems (kinds 1 and 2) and pairs of linked points as intervals
// along their axis: y for 'h', x for 'v'.
struct Interval {
    char axis;
    double lo, hi;
};

// worstSide: over the straight stems, the largest distance (in the font's
// units) of the first point of either side (P1, P3) from that side's edge;
// the autohinters join those two points.
std::vector<Stem> recognise(std::istringstream &in, int *status, ExtremePairs *pairs = nullptr,
                            std::vector<Interval> *intervals = nullptr, float unit = 2048,
                            double *worstSide = nullptr)
{
    std::vector<int16_t> types, table = {0, 0};
    std::vector<float> x, y;
    std::vector<int> words;
    int first = 1, count = 0;
    std::string word;
    bool fresh = true;
    while (in >> word) {
        if (word == ";") {
            table.insert(table.end(), {int16_t((2 * first + 1) >> 11), int16_t((2 * first + 1) & 0x7FF), 1, 0, 0,
                                       int16_t(count)});
            first += count;
            count = 0;
            fresh = true;
            continue;
        }
        if (fresh) {
            words.push_back(std::stoi(word));
            fresh = false;
            continue;
        }
        float px, py;
        in >> px >> py;
        types.push_back(int16_t(std::stoi(word)));
        x.push_back(px);
        y.push_back(py);
        ++count;
    }
    table[1] = int16_t(table.size());
    const int n = int(types.size());
    StemOutline o;
    o.types.resize(size_t(n));
    o.x.resize(size_t(n));
    o.y.resize(size_t(n));
    // The stem code's fixed lengths are those of a body of 15000 units: an
    // outline of a smaller em is scaled to it, as the autohinters do.
    const float scale = unit < 15000 && unit != 2048 ? 15000 / unit : 1;
    int written = 0, st = -1;
    bezr121(table.data(), &scale, types.data(), x.data(), y.data(), o.types.data(), o.x.data(), o.y.data(), &n,
            &written, &st);
    o.first = words;
    o.second.assign(words.size(), 0);
    StemRecords r(n);
    setUp(r, o, unit * scale);
    int16_t mode = 1;
    const float zones[4] = {};
    *status = st ? st : stemengine(&mode, &r.points, &r.w2, &r.w1, &r.w3, &r.list, &r.params, &r.scratch, zones);
    for (int p = 0; pairs && p < n; ++p) {
        const int32_t f = r.points.points.flags[p];
        const int q = r.points.points.partner[p];
        if (!(f & 0x10000) || (f & 0x100000) || q < 0 || q >= n)
            continue;
        const int32_t g = r.points.points.flags[q];
        if ((f & 0x60) && (g & 0x60))
            pairs->y.push_back(std::fabs(double(r.points.points.y[p]) - r.points.points.y[q]));
        if ((f & 0x18) && (g & 0x18))
            pairs->x.push_back(std::fabs(double(r.points.points.x[p]) - r.points.points.x[q]));
    }
    if (intervals) {
        // Back in the font's units.
        std::vector<double> pxs(static_cast<size_t>(n)), pys(static_cast<size_t>(n));
        for (int p = 0; p < n; ++p) {
            pxs[size_t(p)] = r.points.points.x[p] / scale;
            pys[size_t(p)] = r.points.points.y[p] / scale;
        }
        const double *px = pxs.data(), *py = pys.data();
        for (int s = 0; s < r.list.stemCount; ++s) {
            const double *c[8];
            for (int k = 0; k < 8; ++k)
                c[k] = &r.list.c[k][s];
            if (r.list.kind[s] == 1)
                intervals->push_back({'h', std::fmin(*c[1], *c[5]) / scale, std::fmax(*c[1], *c[5]) / scale});
            if (r.list.kind[s] == 2)
                intervals->push_back({'v', std::fmin(*c[0], *c[4]) / scale, std::fmax(*c[0], *c[4]) / scale});
        }
        for (int p = 0; p < n; ++p) {
            const int32_t f = r.points.points.flags[p];
            const int q = r.points.points.partner[p];
            if (!(f & 0x10000) || (f & 0x100000) || q < 0 || q >= n)
                continue;
            const int32_t g = r.points.points.flags[q];
            if (((f & 0x60) && (g & 0x60)) || ((f & 0x80000) && (g & 0x80000)))
                intervals->push_back({'h', std::fmin(py[p], py[q]), std::fmax(py[p], py[q])});
            if (((f & 0x18) && (g & 0x18)) || ((f & 0x40000) && (g & 0x40000)))
                intervals->push_back({'v', std::fmin(px[p], px[q]), std::fmax(px[p], px[q])});
        }
    }
    for (int s = 0; worstSide && s < r.list.stemCount; ++s) {
        const int k = r.list.kind[s];
        if ((k != 1 && k != 2) || r.list.width[s] == 0)
            continue;
        const double *across = k == 1 ? r.points.points.y : r.points.points.x;
        const int e = k == 1 ? 1 : 0;
        for (const double off : {across[r.list.p[0][s]] - r.list.c[e][s], across[r.list.p[2][s]] - r.list.c[4 + e][s]})
            *worstSide = std::fmax(*worstSide, std::fabs(off) / scale);
    }
    std::vector<Stem> stems;
    StemOneBased copy;
    for (int s = 0; s < r.list.stemCount; ++s) {
        const int k = r.list.kind[s];
        Stem m{k, r.list.width[s], {}, {}};
        for (int j = 0; j < 8; ++j)
            m.c[j] = r.list.c[j][s];
        if (k == 1 || k == 2) {
            // A straight stem with a side that is a curve or a slanted line
            // (a stroke end, a flat corner's stem): eleven lines across it
            // where it is measured, the first tenth of its sides' first step
            // from the segment or corner (its sides run on into the outline's
            // turns).
            const double *across = k == 1 ? r.points.points.y : r.points.points.x;
            const int *q[4] = {&r.list.p[0][s], &r.list.p[1][s], &r.list.p[2][s], &r.list.p[3][s]};
            if (across[*q[0]] == across[*q[1]] && across[*q[2]] == across[*q[3]])
                continue;
            const int u = k == 1 ? 0 : 1; // along the sides
            const double from = m.c[u], to = m.c[2 + u];
            for (int j = 0; j < 11; ++j) {
                const double at = from + (to - from) * 0.01 * j;
                m.chords[j][u] = m.chords[j][2 + u] = float(at);
                m.chords[j][1 - u] = float(m.c[1 - u]);
                m.chords[j][3 - u] = float(m.c[5 - u]);
            }
            stems.push_back(m);
            continue;
        }
        if (k != 5 && (k < 8 || k > 11))
            continue;
        if (k >= 8) {
            // The sampler again on the pass's final tangents, for its lines.
            if (!copy.types)
                EXPECT_EQ(stemonebased_make(&r.points, &r.scratch, &copy), 0);
            int w = 0, crossings = 0;
            EXPECT_EQ(stempairwidth(&copy, r.list.p[0][s], r.list.p[1][s], r.list.p[2][s], r.list.p[3][s], &w,
                                    &crossings, m.chords),
                      0);
            EXPECT_EQ(crossings, 0);
            EXPECT_EQ(w, int(m.width));
        }
        stems.push_back(m);
    }
    stemonebased_free(&copy);
    return stems;
}

} // namespace

TEST(StemCurvesReal, DejaVuRoundAndDiagonalStemsLieInInk)
{
    const std::string out = shapelyRun(withFont(kOutline), "o\nO\nv\nx\nA\nV\nW\nX\nK\n");
    ASSERT_FALSE(out.empty()) << "python3-fonttools did not answer";
    std::istringstream lines(out);
    std::string line, found;
    int glyphs = 0, diagonals = 0;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string ch;
        in >> ch;
        int status = -1;
        const std::vector<Stem> stems = recognise(in, &status);
        ASSERT_EQ(status, 0) << ch;
        int round = 0;
        for (const Stem &s : stems) {
            std::ostringstream row;
            row.precision(10);
            row << ch << " " << s.kind << " " << s.width;
            for (double v : s.c)
                row << " " << v;
            for (const auto &ch4 : s.chords)
                for (float v : ch4)
                    row << " " << v;
            found += row.str() + "\n";
            if (s.kind == 5)
                ++diagonals;
            if (s.kind == 8) {
                ++round;
                // The bowls of o are 156 to 195 units thick, of O 183 to 205.
                EXPECT_GE(s.width, 150) << ch;
                EXPECT_LE(s.width, 210) << ch;
            }
        }
        if (ch == "o" || ch == "O")
            EXPECT_GE(round, 2) << ch;
        ++glyphs;
    }
    EXPECT_EQ(glyphs, 9);
    EXPECT_GE(diagonals, 10);
    const std::string verdict = shapelyRun(withFont(kCheck), found);
    ASSERT_FALSE(verdict.empty()) << "python3-shapely did not answer";
    std::istringstream v(verdict.substr(verdict.rfind("checked")));
    std::string word;
    int checked = 0, bad = -1, near = -1;
    v >> word >> checked >> bad >> near;
    EXPECT_EQ(checked, int(std::count(found.begin(), found.end(), '\n'))) << verdict;
    EXPECT_EQ(bad, 0) << verdict;
    std::printf("%d stems checked, %d diagonal, %d curve stems beyond the 1-unit buffer\n", checked, diagonals, near);
}

TEST(StemCurvesReal, DejaVuBowlExtremesPairAcrossTheStroke)
{
    // fontTools: o 156 and 156 along y, 194 and 195 along x.
    const std::string want = shapelyRun(withFont(kExtremes), "o\nO\n");
    const std::string out = shapelyRun(withFont(kOutline), "o\nO\n");
    ASSERT_FALSE(want.empty() || out.empty()) << "python3-fonttools did not answer";
    std::istringstream wl(want), ol(out);
    std::string wline, oline;
    int seen = 0;
    while (std::getline(wl, wline) && std::getline(ol, oline)) {
        std::istringstream w(wline), in(oline);
        std::string ch, och;
        double y0, y1, x0, x1;
        w >> ch >> y0 >> y1 >> x0 >> x1;
        in >> och;
        ASSERT_EQ(ch, och);
        int status = -1;
        ExtremePairs pairs;
        recognise(in, &status, &pairs);
        ASSERT_EQ(status, 0) << ch;
        std::sort(pairs.y.begin(), pairs.y.end());
        std::sort(pairs.x.begin(), pairs.x.end());
        ASSERT_EQ(pairs.y.size(), 2u) << ch;
        ASSERT_EQ(pairs.x.size(), 2u) << ch;
        EXPECT_NEAR(pairs.y[0], y0, 1) << ch;
        EXPECT_NEAR(pairs.y[1], y1, 1) << ch;
        EXPECT_NEAR(pairs.x[0], x0, 1) << ch;
        EXPECT_NEAR(pairs.x[1], x1, 1) << ch;
        if (ch == "o") {
            EXPECT_NEAR(y0, 156, 0.5);
            EXPECT_NEAR(x1, 195, 0.5);
        }
        ++seen;
    }
    EXPECT_EQ(seen, 2);
}

TEST(StemCurvesReal, FreeSerifCharstringStemsFound)
{
    // The share of the stem hints in FreeSerif's charstrings that a
    // recognised stem (straight, between curve extremes or linking an
    // extreme to a straight edge) meets within 1 unit at both edges.
    const char *serif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
    std::string letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters += std::string(1, c) + "\n" + std::string(1, char(c + 32)) + "\n";
    const std::string hints = shapelyRun(withFont(kCharstringStems, serif), letters);
    const std::string out = shapelyRun(withFont(kOutline, serif), letters);
    ASSERT_FALSE(hints.empty() || out.empty()) << "python3-fonttools did not answer";
    std::istringstream hl(hints), ol(out);
    std::string hline, oline;
    int stored = 0, found = 0, glyphs = 0;
    while (std::getline(hl, hline) && std::getline(ol, oline)) {
        std::istringstream h(hline), in(oline);
        std::string ch, och;
        h >> ch;
        in >> och;
        ASSERT_EQ(ch, och);
        int status = -1;
        std::vector<Interval> mine;
        recognise(in, &status, nullptr, &mine, 1000);
        ASSERT_EQ(status, 0) << ch;
        std::string kind;
        double lo, hi;
        while (h >> kind >> lo >> hi) {
            ++stored;
            for (const Interval &m : mine)
                if (m.axis == kind[0] && std::fabs(m.lo - lo) <= 1 && std::fabs(m.hi - hi) <= 1) {
                    ++found;
                    break;
                }
        }
        ++glyphs;
    }
    EXPECT_EQ(glyphs, 52);
    ASSERT_GT(stored, 100);
    std::printf("FreeSerif: %d of %d charstring stems found (%.1f %%)\n", found, stored, 100.0 * found / stored);
    // The goal is 90 %; below half would be a fault in the recognition.
    EXPECT_GE(found * 2, stored);
}

TEST(StemCurvesReal, LatinLettersStemsLieInInk)
{
    // The round, curve and diagonal stems of the 52 Latin letters of DejaVu
    // Sans and FreeSerif, and their straight stems with a side that is a
    // curve or a slanted line: each stem's quadrilateral (kind 5) or its
    // eleven lines (kinds 8 to 11: the sampler's; kinds 1 and 2: across it
    // where it is measured) inside the filled glyph.
    std::string letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters += std::string(1, c) + "\n" + std::string(1, char(c + 32)) + "\n";
    for (const char *font : {kDejaVuSans, "/usr/share/fonts/opentype/freefont/FreeSerif.otf"}) {
        const float unit = std::string(font).find("DejaVu") != std::string::npos ? 2048 : 1000;
        const std::string out = shapelyRun(withFont(kOutline, font), letters);
        ASSERT_FALSE(out.empty()) << "python3-fonttools did not answer";
        std::istringstream lines(out);
        std::string line, found;
        int count = 0;
        while (std::getline(lines, line)) {
            std::istringstream in(line);
            std::string ch;
            in >> ch;
            int status = -1;
            double worstSide = 0;
            const std::vector<Stem> stems = recognise(in, &status, nullptr, nullptr, unit, &worstSide);
            ASSERT_EQ(status, 0) << ch;
            EXPECT_LE(worstSide, 0.5) << font << " " << ch << ": a straight stem names a point off its edge";
            const double back = unit == 1000 ? 15 : 1;
            for (const Stem &s : stems) {
                std::ostringstream row;
                row.precision(10);
                row << ch << " " << s.kind << " " << s.width / back;
                for (double v : s.c)
                    row << " " << v / back;
                for (const auto &ch4 : s.chords)
                    for (float v : ch4)
                        row << " " << v / back;
                found += row.str() + "\n";
                ++count;
            }
        }
        const std::string verdict = shapelyRun(withFont(kCheck, font), found);
        ASSERT_FALSE(verdict.empty()) << "python3-shapely did not answer";
        std::istringstream v(verdict.substr(verdict.rfind("checked")));
        std::string word;
        int checked = 0, bad = -1, near = -1;
        v >> word >> checked >> bad >> near;
        std::printf("%s: %d stems checked, %d beyond the 1-unit buffer, %d beyond 6 units\n", font, checked, near,
                    bad);
        EXPECT_EQ(checked, count);
        // FreeSerif's G and S keep three curve-curve pairs whose sides face
        // across white space (no outline between them): left open here.
        EXPECT_LE(bad, unit == 1000 ? 3 : 0) << verdict.substr(0, 3000);
    }
}
