// The first marks of a recognition: straight segment classes and curve
// extremes with their side and convexity bits, on small outlines and, with
// fontTools' reading of the outline as the measure, on DejaVu Sans glyphs.
#include "hlfixtures.h"
#include "stemfixture.h"
#include "stemmarking.h"
#include "stemservices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const uint32_t kSegmentBits = 0x7;
const uint32_t kExtremeBits = 0x78 | 0x400000 | 0x8000000 | 0xF0000000u;

struct Marked {
    StemSegmentCounts counts{};
    std::vector<uint32_t> flags;
};

Marked mark(const StemOutline &o, double tolerance = 0)
{
    StemRecords r(o.n());
    EXPECT_EQ(r.status, 0);
    setUp(r, o);
    r.params.axisTolerance = tolerance;
    Marked m;
    stemcounts_clear(&m.counts);
    EXPECT_EQ(stemextremes(&r.points, &r.params, &m.counts), 0);
    EXPECT_EQ(stemsegclass(&r.points, &r.params, &m.counts), 0);
    for (int i = 0; i < o.n(); ++i)
        m.flags.push_back(uint32_t(r.points.points.flags[i]));
    return m;
}

// A closed contour of curve points through the given points, its start
// (type 12) repeated as a curve point at the end.
void curveContour(StemOutline &o, const std::vector<std::pair<float, float>> &pts, int firstWord)
{
    for (size_t k = 0; k <= pts.size(); ++k)
        o.add(k == 0 ? 12 : 14, pts[k % pts.size()].first, pts[k % pts.size()].second);
    o.first.push_back(firstWord);
    o.second.push_back(0);
}

// An ellipse of twelve points starting at its rightmost point, running
// counter-clockwise (y up) or clockwise.
std::vector<std::pair<float, float>> ellipse(bool counterClockwise)
{
    std::vector<std::pair<float, float>> pts;
    for (int k = 0; k < 12; ++k) {
        const double a = 2 * M_PI * k / 12 * (counterClockwise ? 1 : -1);
        pts.push_back({float(500 + 300 * std::cos(a)), float(400 + 200 * std::sin(a))});
    }
    return pts;
}

} // namespace

TEST(StemMarking, SegmentClasses)
{
    struct Case {
        const char *what;
        std::vector<std::pair<float, float>> corners;
        double tolerance;
        int vertical, horizontal, slanted;
        std::vector<uint32_t> bits; // segment bits per point, start and repetition included
    } cases[] = {
        {"a rectangle", {{0, 0}, {400, 0}, {400, 300}, {0, 300}}, 0, 2, 2, 0, {3, 3, 3, 3, 3}},
        {"a repeated point counts vertical", {{0, 0}, {400, 0}, {400, 0}, {0, 300}}, 0, 2, 1, 1, {3, 3, 5, 5, 3}},
        {"a triangle", {{0, 0}, {400, 10}, {0, 300}}, 0, 1, 0, 2, {5, 4, 5, 5}},
        {"within the tolerance in x is vertical, also when within it in y",
         {{0, 0}, {3, 4}, {200, 10}, {200, 300}}, 5, 2, 0, 2, {5, 5, 5, 5, 5}},
        {"within the tolerance in y only is horizontal", {{0, 0}, {200, 4}, {200, 300}}, 5, 1, 1, 1, {6, 3, 5, 6}},
        {"a tolerance of 0 takes a slant of 1 unit as slanted", {{0, 0}, {1, 300}, {-100, 300}}, 0, 0, 1, 2,
         {4, 6, 6, 4}},
    };
    for (const Case &c : cases) {
        StemOutline o;
        o.polygon(c.corners);
        const Marked m = mark(o, c.tolerance);
        EXPECT_EQ(m.counts.vertical, c.vertical) << c.what;
        EXPECT_EQ(m.counts.horizontal, c.horizontal) << c.what;
        EXPECT_EQ(m.counts.slanted, c.slanted) << c.what;
        ASSERT_EQ(m.flags.size(), c.bits.size()) << c.what;
        for (size_t i = 0; i < c.bits.size(); ++i)
            EXPECT_EQ(m.flags[i] & kSegmentBits, c.bits[i]) << c.what << ", point " << i;
        // The start keeps its start bit and loses the type bits of its repetition.
        EXPECT_EQ(m.flags[0] & 0x780, 0x80u) << c.what;
        EXPECT_EQ(m.flags.back() & 0x780, 0x100u) << c.what;
    }
}

TEST(StemMarking, EllipseExtremesWithTheirSides)
{
    // Points 0, 3, 6, 9 are the right, top, left and bottom extremes of the
    // counter-clockwise ellipse (the right one its start, marked through its
    // repetition at 12); clockwise, top and bottom swap places.
    const uint32_t convex = 0x8000000, concave = 0x400000;
    const uint32_t up = 0x10000000, down = 0x20000000, right = 0x40000000, left = 0x80000000;
    struct Case {
        const char *what;
        bool counterClockwise;
        int firstWord; // odd: orientation sign +1
        uint32_t rightmost, top, leftmost, bottom;
    } cases[] = {
        {"counter-clockwise, sign +1", true, 1, 0x10 | convex | up, 0x40 | convex | left, 0x8 | convex | down,
         0x20 | convex | right},
        {"clockwise, sign +1", false, 1, 0x10 | concave | down, 0x40 | concave | right, 0x8 | concave | up,
         0x20 | concave | left},
        {"counter-clockwise, sign -1", true, 0, 0x10 | concave | down, 0x40 | concave | right, 0x8 | concave | up,
         0x20 | concave | left},
    };
    for (const Case &c : cases) {
        StemOutline o;
        curveContour(o, ellipse(c.counterClockwise), c.firstWord);
        const Marked m = mark(o);
        EXPECT_EQ(m.counts.xExtremes, 2) << c.what;
        EXPECT_EQ(m.counts.yExtremes, 2) << c.what;
        EXPECT_EQ(m.counts.curveRuns, 1) << c.what;
        const int topAt = c.counterClockwise ? 3 : 9, bottomAt = c.counterClockwise ? 9 : 3;
        for (int i = 0; i <= 12; ++i) {
            uint32_t want = 0;
            if (i == 0 || i == 12)
                want = c.rightmost;
            else if (i == topAt)
                want = c.top;
            else if (i == 6)
                want = c.leftmost;
            else if (i == bottomAt)
                want = c.bottom;
            EXPECT_EQ(m.flags[size_t(i)] & kExtremeBits, want) << c.what << ", point " << i;
            EXPECT_EQ(m.flags[size_t(i)] & kSegmentBits, 0u) << c.what << ": curve points end no segment";
        }
        EXPECT_EQ(m.flags[0] & 0x780, 0x80u) << c.what;
    }
}

TEST(StemMarking, NoExtremeWhereOneSideIsLevel)
{
    // The middle point turns back in one coordinate, but the other stays
    // equal on one side: no extreme. The last case turns cleanly.
    struct Case {
        const char *what;
        std::pair<float, float> pred, point, succ;
        uint32_t bits;
    } cases[] = {
        {"y turns, x level after", {0, 0}, {50, 50}, {50, 0}, 0},
        {"y turns, x level before", {50, 0}, {50, 50}, {100, 0}, 0},
        {"x turns, y level after", {0, 0}, {50, 50}, {0, 50}, 0},
        {"x turns, y level before", {0, 0}, {0, 50}, {-40, 100}, 0},
        {"x and y both turn", {0, 0}, {50, 50}, {0, 0}, 0},
        {"y turns, x goes on", {0, 0}, {50, 50}, {100, 0}, 0x40},
    };
    for (const Case &c : cases) {
        // The three points in the middle of a run of curve points, between
        // two corners far off, so that only the middle one can turn.
        StemOutline o;
        o.add(12, -1000, -1000);
        o.add(14, c.pred.first, c.pred.second);
        o.add(14, c.point.first, c.point.second);
        o.add(14, c.succ.first, c.succ.second);
        o.add(13, 1000, -1000);
        o.add(13, -1000, -1000);
        o.first.push_back(1);
        o.second.push_back(0);
        const Marked m = mark(o);
        EXPECT_EQ(m.flags[2] & 0x78, c.bits) << c.what;
        int marked = 0;
        for (uint32_t f : m.flags)
            marked += (f & 0x78) != 0;
        EXPECT_EQ(m.counts.xExtremes + m.counts.yExtremes, marked) << c.what;
    }
}

TEST(StemMarking, CurveRunsAndMixedContours)
{
    // A D shape: a vertical edge, then a bowl of curve points. Segments with
    // a curve end are skipped, the bowl is one run, its right extreme found.
    StemOutline o;
    o.add(12, 0, 0);
    o.add(13, 0, 600);
    for (int k = 1; k < 6; ++k) {
        const double a = M_PI / 2 - M_PI * k / 6;
        o.add(14, float(300 * std::cos(a)), float(300 + 300 * std::sin(a)));
    }
    o.add(13, 0, 0);
    o.first.push_back(0);
    o.second.push_back(0);
    // Two more contours of curve points: the run state is carried from one
    // contour to the next, so each of them continues the bowl's run.
    curveContour(o, ellipse(true), 1);
    curveContour(o, ellipse(false), 1);
    const Marked m = mark(o);
    EXPECT_EQ(m.counts.vertical, 1);
    EXPECT_EQ(m.counts.horizontal + m.counts.slanted, 0);
    EXPECT_EQ(m.flags[0] & kSegmentBits, 1u);
    EXPECT_EQ(m.flags[1] & kSegmentBits, 1u);
    EXPECT_EQ(m.flags[4] & kExtremeBits, 0x10u | 0x8000000 | 0x10000000) << "sign -1 turns the travel up";
    EXPECT_EQ(m.counts.xExtremes, 1 + 2 + 2);
    EXPECT_EQ(m.counts.yExtremes, 0 + 2 + 2);
    EXPECT_EQ(m.counts.curveRuns, 1);
}

TEST(StemMarking, ShortContoursAndClearing)
{
    // A contour of its start and repetition, one of two points, and a point
    // alone: nothing turns, the repeated point is a vertical segment.
    StemOutline o;
    o.add(12, 10, 10);
    o.add(13, 10, 10);
    o.first.push_back(0);
    o.second.push_back(0);
    o.add(12, 0, 0);
    o.add(14, 50, 50);
    o.add(14, 0, 0);
    o.first.push_back(0);
    o.second.push_back(0);
    o.add(12, 5, 5);
    o.first.push_back(0);
    o.second.push_back(0);
    Marked m = mark(o);
    EXPECT_EQ(m.counts.vertical, 1);
    EXPECT_EQ(m.counts.xExtremes + m.counts.yExtremes, 0);
    EXPECT_EQ(m.flags[0] & kSegmentBits, 1u);
    EXPECT_EQ(m.flags[5], 0x80u);

    StemSegmentCounts counts{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    stemcounts_clear(&counts);
    const StemSegmentCounts zero{};
    EXPECT_EQ(std::memcmp(&counts, &zero, sizeof counts), 0);
}

TEST(StemMarking, DejaVuGlyphsAgainstFontTools)
{
    // fontTools draws each glyph as cubics (its pen turns the quadratics into
    // cubics) and counts the vertical, horizontal and slanted lines and the
    // turns in x and in y of the curve runs, sampled densely; the glyph's
    // cubic outline is then marked here as the stem display marks it.
    const char *script = R"PY(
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
def turns(vals):
    n = 0; last = 0
    for a, b in zip(vals, vals[1:]):
        d = (b > a) - (b < a)
        if d and last and d != last: n += 1
        if d: last = d
    return n
def cub(p, t):
    a, b, c, d = p; u = 1 - t
    return [u*u*u*a[i] + 3*u*u*t*b[i] + 3*u*t*t*c[i] + t*t*t*d[i] for i in (0, 1)]
font = TTFont(FONTPATH); gs = font.getGlyphSet(); cmap = font.getBestCmap()
for line in sys.stdin:
    ch = line.strip()
    pen = Rec(gs); gs[cmap[ord(ch)]].draw(pen)
    v = h = s = xe = ye = 0; pts = []
    for c in pen.contours:
        cur = c[0][1][0]; run = []; runs = []
        allcurves = all(k == "c" for k, _ in c[1:])
        pts.append("12 %r %r" % tuple(cur))
        for kind, ps in c[1:]:
            if kind == "l":
                p = ps[0]
                if p[0] == cur[0]: v += 1
                elif p[1] == cur[1]: h += 1
                else: s += 1
                if run: runs.append(run); run = []
                pts.append("13 %r %r" % tuple(p))
            else:
                seg = [cur] + list(ps)
                samples = [cub(seg, k / 64.0) for k in range(65)]
                run += samples if not run else samples[1:]
                pts.append("14 %r %r" % tuple(ps[0])); pts.append("14 %r %r" % tuple(ps[1]))
                pts.append("13 %r %r" % tuple(ps[2]))
            cur = ps[-1]
        if run: runs.append(run)
        for r in runs:
            if allcurves: r = r + r[1:3]
            xe += turns([q[0] for q in r]); ye += turns([q[1] for q in r])
        pts.append(";")
    print(ch, v, h, s, xe, ye, " ".join(pts))
)PY";
    std::string program = script;
    program.replace(program.find("FONTPATH"), 8, std::string("\"") + kDejaVuSans + "\"");
    const std::string out = shapelyRun(program, "H\nE\no\n");
    ASSERT_FALSE(out.empty()) << "python3-fonttools did not answer";
    std::istringstream lines(out);
    std::string line;
    int seen = 0;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string ch;
        StemSegmentCounts want{};
        in >> ch >> want.vertical >> want.horizontal >> want.slanted >> want.xExtremes >> want.yExtremes;
        std::vector<int16_t> types, table = {0, 0};
        std::vector<float> x, y;
        int first = 1, count = 0;
        std::string word;
        while (in >> word) {
            if (word == ";") {
                table.insert(table.end(), {int16_t((2 * first + 1) >> 11), int16_t((2 * first + 1) & 0x7FF), 1, 0,
                                           0, int16_t(count)});
                first += count;
                count = 0;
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
        ASSERT_GT(n, 0) << ch;
        StemOutline o;
        o.types.resize(size_t(n));
        o.x.resize(size_t(n));
        o.y.resize(size_t(n));
        const float scale = 1;
        int written = 0, status = -1;
        bezr121(table.data(), &scale, types.data(), x.data(), y.data(), o.types.data(), o.x.data(), o.y.data(), &n,
                &written, &status);
        ASSERT_EQ(status, 0) << ch;
        ASSERT_EQ(written, n) << ch;
        o.first.assign(table.size() / 6, 0);
        o.second.assign(o.first.size(), 0);
        const Marked m = mark(o);
        EXPECT_EQ(m.counts.vertical, want.vertical) << ch;
        EXPECT_EQ(m.counts.horizontal, want.horizontal) << ch;
        EXPECT_EQ(m.counts.slanted, want.slanted) << ch;
        EXPECT_EQ(m.counts.xExtremes, want.xExtremes) << ch;
        EXPECT_EQ(m.counts.yExtremes, want.yExtremes) << ch;
        ++seen;
    }
    EXPECT_EQ(seen, 3);
}
