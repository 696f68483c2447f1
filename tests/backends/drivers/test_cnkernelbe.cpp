// Contouring on BE outlines from end to end: the corner choice reaches the
// offset ("cut sharp corners" cuts), the input's nodes survive factors
// other than 1, merging stays on after a pass that dropped small contours,
// and bad input gives statuses.
#include "cnfixtures.h"
#include "contouringdrivers.h"
#include "rwbcontours.h"
#include "shapelyrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace {

struct Be {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    Be &add(int type, float px, float py)
    {
        t.push_back(int16_t(type));
        x.push_back(px);
        y.push_back(py);
        return *this;
    }
    Be &square(float x0, float y0, float s)
    {
        return add(12, x0, y0).add(13, x0 + s, y0).add(13, x0 + s, y0 + s).add(13, x0, y0 + s)
            .add(13, x0, y0);
    }
    int n() const { return int(t.size()); }
};

struct Result {
    Be out;
    int status = -1;
    std::vector<std::pair<int, int>> contours; // first, last (0-based)
};

struct Options {
    float slots[16] = {};
    int corner = 1, nomerge = 0, keep = 0, nobaseline = 1;
    float fx = 1, fy = 1;
};

Result run(const Be &in, const Options &o)
{
    const int cap = 30000, tcap = 4000;
    std::vector<int16_t> t(cap), table(tcap);
    std::vector<float> x(cap), y(cap);
    std::copy(in.t.begin(), in.t.end(), t.begin());
    std::copy(in.x.begin(), in.x.end(), x.begin());
    std::copy(in.y.begin(), in.y.end(), y.begin());
    int n = in.n(), st = 0;
    fkhzr_(t.data(), x.data(), y.data(), &n, table.data(), &tcap, &st);
    float header[100] = {};
    header[7] = float(n);
    const int unit = 15000;
    Result r;
    cn_kernel_be(header, table.data(), &tcap, t.data(), x.data(), y.data(), &cap, &unit, &o.fx,
                 &o.fy, o.slots, &o.corner, &o.nomerge, &o.keep, &o.nobaseline, &r.status);
    const int m = r.status == 0 ? int(header[7]) : 0;
    for (int i = 0; i < m; ++i) {
        r.out.add(t[size_t(i)], x[size_t(i)], y[size_t(i)]);
        if (t[size_t(i)] == 12)
            r.contours.push_back({i, i});
        if (!r.contours.empty())
            r.contours.back().second = i;
    }
    return r;
}

int onCurve(const Be &b, std::pair<int, int> c)
{
    int k = 0;
    for (int i = c.first; i < c.second; ++i)
        k += b.t[size_t(i)] != 14;
    return k;
}

int controls(const Be &b, std::pair<int, int> c)
{
    int k = 0;
    for (int i = c.first; i <= c.second; ++i)
        k += b.t[size_t(i)] == 14;
    return k;
}

// A BE circle of four cubics whose nodes lie at 45, 135, 225, 315 degrees.
Be diagonalCircle(float r)
{
    Be b;
    const double k = 0.5522847 * r, pi = 3.14159265358979;
    for (int q = 0; q < 4; ++q) {
        const double a0 = pi / 4 + q * pi / 2, a1 = a0 + pi / 2;
        const double p0x = r * std::cos(a0), p0y = r * std::sin(a0);
        const double p1x = r * std::cos(a1), p1y = r * std::sin(a1);
        if (q == 0)
            b.add(12, float(p0x), float(p0y));
        b.add(14, float(p0x - k * std::sin(a0)), float(p0y + k * std::cos(a0)));
        b.add(14, float(p1x + k * std::sin(a1)), float(p1y - k * std::cos(a1)));
        b.add(q == 3 ? 13 : 15, float(p1x), float(p1y));
    }
    b.x.back() = b.x.front();
    b.y.back() = b.y.front();
    return b;
}

// On-curve points of the contour lying within 2 degrees of a diagonal.
int diagonalNodes(const Be &b, std::pair<int, int> c)
{
    int k = 0;
    for (int i = c.first; i < c.second; ++i) {
        if (b.t[size_t(i)] == 14)
            continue;
        const double a = std::atan2(b.y[size_t(i)], b.x[size_t(i)]) * 180 / 3.14159265358979;
        const double off = std::fmod(std::fabs(a) + 45, 90.0);
        k += std::fabs(off - 0) < 2 || std::fabs(off - 90) < 2;
    }
    return k;
}

} // namespace

TEST(ContouringBe, CornerChoiceReachesTheOffset)
{
    // A narrow triangle grown by 300: its tip turns by more than 135
    // degrees. Plain corners stay three, "cut sharp corners" cuts the tip
    // into two, "round corners" makes arcs.
    struct Case {
        const char *name;
        int corner;
        int corners;
        bool arcs;
        float top; // highest point of the result
    } cases[] = {{"no cutting or rounding", 1, 3, false, 6000 + 300 / 0.2425f},
                 {"cut sharp corners", 2, 4, false, 6300},
                 {"round corners", 0, 0, true, 6300}};
    Be square;
    square.add(12, 0, 0).add(13, 3000, 0).add(13, 1500, 6000).add(13, 0, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        o.slots[0] = 300;
        o.slots[6] = 300;
        o.corner = c.corner;
        const Result r = run(square, o);
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.contours.size(), 1u);
        if (c.arcs)
            EXPECT_GT(controls(r.out, r.contours[0]), 0);
        else
            EXPECT_EQ(onCurve(r.out, r.contours[0]), c.corners);
        float y1 = -1e9f;
        for (float v : r.out.y)
            y1 = std::max(y1, v);
        EXPECT_NEAR(y1, c.top, c.arcs || c.corner == 2 ? 40 : 3);
    }
}

TEST(ContouringBe, InputNodesSurviveFactorsOtherThanOne)
{
    // The circle's nodes sit on its diagonals, where no extremum would put
    // one; they come back as nodes of the grown outline whatever the factor.
    for (float f : {1.0f, 1.5f}) {
        SCOPED_TRACE(f);
        Options o;
        o.slots[0] = 200;
        o.slots[6] = 200;
        o.fx = o.fy = f;
        const Result r = run(diagonalCircle(3000), o);
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.contours.size(), 1u);
        EXPECT_EQ(diagonalNodes(r.out, r.contours[0]), 4);
        float x1 = -1e9f;
        for (float v : r.out.x)
            x1 = std::max(x1, v);
        EXPECT_NEAR(x1, 3000 * f + 200, 3);
    }
}

TEST(ContouringBe, MergingStaysOnAfterAPassThatDroppedSmallContours)
{
    // Two overlapping squares and a tiny one; two passes under 10 units.
    // The first shrinks and drops the tiny square (shrinking leaves the two
    // squares as they lie); the second grows and still merges them.
    Be in;
    in.square(0, 0, 2000).square(1500, 500, 2000).square(6000, 0, 20);
    Options o;
    o.slots[0] = -6;
    o.slots[6] = 6;
    o.slots[1] = 6;
    o.slots[7] = 6;
    const Result r = run(in, o);
    ASSERT_EQ(r.status, 0);
    // One grown outline, followed by the two shrunk squares it encloses.
    ASSERT_EQ(r.contours.size(), 3u);
    for (float v : r.out.x)
        EXPECT_LT(v, 6000);
    const auto grown = r.contours[0];
    float x0 = 1e9f, x1 = -1e9f;
    for (int i = grown.first; i <= grown.second; ++i) {
        x0 = std::min(x0, r.out.x[size_t(i)]);
        x1 = std::max(x1, r.out.x[size_t(i)]);
    }
    EXPECT_EQ(x0, -6);
    EXPECT_EQ(x1, 3506);
}

TEST(ContouringBe, BadInputGivesStatuses)
{
    Be square;
    square.square(0, 0, 1000);
    Options none;
    EXPECT_EQ(run(square, none).status, 11);
    Be many;
    for (int k = 0; k < 301; ++k)
        many.square(float(k % 20) * 2000, float(k / 20) * 2000, 1000);
    Options o;
    o.slots[0] = 100;
    o.slots[6] = 100;
    EXPECT_EQ(run(many, o).status, 1);
    Be one;
    one.add(12, 5, 5);
    const Result r = run(one, o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.n(), 0);
}

TEST(ContouringBe, GlyphsOfManyContours)
{
    // Squares apart from one another, each grown by every slot used: the
    // input up to the 300 contours taken, and results of more contours.
    struct Case {
        int squares, slots;
    } cases[] = {{166, 1}, {167, 1}, {300, 1}, {120, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.squares << " squares, " << c.slots << " slots");
        Be many;
        for (int k = 0; k < c.squares; ++k)
            many.square(float(k % 20) * 2000, float(k / 20) * 2000, 1000);
        Options o;
        for (int s = 0; s < c.slots; ++s)
            o.slots[s] = o.slots[6 + s] = 100.0f * float(s + 1);
        const Result r = run(many, o);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.contours.size(), size_t(c.squares * c.slots));
    }
}

namespace {

// The input and result rings against the GEOS buffer of the input: the
// Hausdorff distance of the boundaries and whether every result ring is
// valid.
const char *kBufferScript = R"PY(
for line in sys.stdin:
    name, d, o, r = line.rstrip("\n").split("\t")
    go, gr = geom(o), geom(r)
    valid = all(Polygon(pts).is_valid for pts in rings(r))
    ref = go.buffer(float(d), join_style=2, mitre_limit=10)
    print(name, "%.3f" % ref.boundary.hausdorff_distance(gr.boundary), int(valid))
)PY";

} // namespace

TEST(ContouringBe, SerifAndSansGlyphsGrownAgreeWithBuffers)
{
    // Whole glyphs through the BE path: prepared, offset by 20 font units
    // with plain corners, merged, fitted back to cubics within 25 body
    // units; the result lies where GEOS's mitred buffer of the input does.
    struct Case {
        const char *font;
        unsigned ch;
    } cases[] = {{"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 'o'},
                 {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 'H'},
                 {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 'e'},
                 {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 'O'},
                 {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 'n'},
                 {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 'D'}};
    std::string input;
    std::vector<double> scales;
    for (const Case &c : cases) {
        int upem = 0;
        const BeOutline g = beGlyph(c.font, c.ch, &upem);
        ASSERT_GT(g.count(), 0) << char(c.ch);
        const double scale = 15000.0 / upem;
        Be in;
        for (int i = 0; i < g.count(); ++i)
            in.add(g.types[size_t(i)], g.x[size_t(i)], g.y[size_t(i)]);
        Options o;
        o.slots[0] = o.slots[6] = float(20 * scale);
        const Result r = run(in, o);
        ASSERT_EQ(r.status, 0) << char(c.ch);
        BeOutline out;
        out.scale = 1;
        for (int i = 0; i < r.out.n(); ++i)
            out.add(r.out.t[size_t(i)] == 15 ? 13 : r.out.t[size_t(i)], r.out.x[size_t(i)],
                    r.out.y[size_t(i)]);
        input += std::to_string(scales.size()) + "\t" + std::to_string(20 * scale) + "\t" +
                 bePolygons(g) + "\t" + bePolygons(out) + "\n";
        scales.push_back(scale);
    }
    const std::string out = shapelyRun(std::string(kShapelyRings) + kBufferScript, input);
    ASSERT_FALSE(out.empty()) << "python3-shapely did not answer";
    std::istringstream lines(out);
    std::string name;
    double hausdorff;
    int valid, seen = 0;
    while (lines >> name >> hausdorff >> valid) {
        const size_t k = std::stoul(name);
        ASSERT_LT(k, scales.size());
        SCOPED_TRACE(char(cases[k].ch));
        EXPECT_EQ(valid, 1);
        EXPECT_LT(hausdorff / scales[k], 1.5);
        ++seen;
    }
    EXPECT_EQ(seen, int(std::size(cases)));
}

TEST(ContouringBe, GrownGlyphsComeBackInWholeUnitsWithNoPieceOfNoLength)
{
    // Points less than a unit apart become one when rounded: the result
    // holds no straight piece and no cubic of no length, and its controls
    // still come in pairs.
    const char *fonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/opentype/freefont/FreeSerif.otf"};
    const FT_Outline_Funcs funcs = {BeOutline::move, BeOutline::line, BeOutline::conic,
                                    BeOutline::cubic, 0, 0};
    int checked = 0;
    for (const char *font : fonts) {
        int upem = 0;
        beGlyph(font, 'a', &upem);
        ASSERT_GT(upem, 0) << font;
        forEachGlyphOutline(font, 1 << 30, [&](int gid, FT_Outline &ft) {
            if (gid % 97 != 0 || ft.n_contours == 0)
                return;
            BeOutline g;
            g.scale = 15000.0 / upem;
            FT_Outline_Decompose(&ft, &funcs, &g);
            Be in;
            for (int i = 0; i < g.count(); ++i)
                in.add(g.types[size_t(i)], g.x[size_t(i)], g.y[size_t(i)]);
            for (int corner : {0, 1, 2}) {
                Options o;
                o.corner = corner;
                o.slots[0] = o.slots[6] = float(20 * g.scale);
                const Result r = run(in, o);
                if (r.status != 0)
                    continue;
                ++checked;
                SCOPED_TRACE(std::string(font) + " glyph " + std::to_string(gid) + " corner "
                             + std::to_string(corner));
                for (const auto &c : r.contours) {
                    int run = 0;
                    for (int i = c.first; i <= c.second; ++i) {
                        const size_t k = size_t(i);
                        ASSERT_EQ(r.out.x[k], std::round(r.out.x[k]));
                        ASSERT_EQ(r.out.y[k], std::round(r.out.y[k]));
                        if (r.out.t[k] == 14) {
                            ++run;
                            continue;
                        }
                        ASSERT_TRUE(run == 0 || run == 2) << "point " << i;
                        if (i > c.first) {
                            const size_t from = k - size_t(run) - 1;
                            bool still = true;
                            for (size_t j = from; j < k; ++j)
                                still = still && r.out.x[j] == r.out.x[k] && r.out.y[j] == r.out.y[k];
                            EXPECT_FALSE(still) << "piece of no length ending at point " << i;
                        }
                        run = 0;
                    }
                }
            }
        });
    }
    EXPECT_GT(checked, 150);
}
