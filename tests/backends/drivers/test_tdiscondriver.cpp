// The T-disconnector back-end: a glyph cut between two points, each side
// closed across the cut; bad picks, neighbours and full tables give their
// statuses with the outline untouched; real glyphs of a TrueType and a CFF
// font cut through a stem stay valid and cover what they covered.
#include "tdiscondriver.h"
#include "tdiscprepare.h"

#include "kyvcorrfixtures.h"
#include "rwbcontours.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Pts {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    void add(int type, float px, float py)
    {
        t.push_back(int16_t(type));
        x.push_back(px);
        y.push_back(py);
    }
    int count() const { return int(t.size()); }
};

// A square of side 1000 with a middle point on its bottom and top edges
// (points 2 and 5, from 1); with a curve on the right side (control 14) as
// ctl asks.
Pts square(bool ctl)
{
    Pts p;
    p.add(12, 0, 0);
    p.add(13, 500, 0);
    p.add(13, 1000, 0);
    if (ctl)
        p.add(14, 1300, 500);
    p.add(13, 1000, 1000);
    p.add(13, 500, 1000);
    p.add(13, 0, 1000);
    p.add(13, 0, 0);
    return p;
}

struct Cut {
    Pts out;
    int status = -9;
    std::string printed;
};

// Runs the back-end on a copy with room for room points; sel holds the
// selected point numbers (from 0).
Cut run(const Pts &in, int format, std::vector<int> sel, float cx = 0, float cy = 0,
        int room = 400, int overlap = 30, int selector = kTdiscSelector)
{
    Cut c;
    c.out = in;
    const int cap = std::max(room, in.count());
    c.out.t.resize(size_t(cap));
    c.out.x.resize(size_t(cap));
    c.out.y.resize(size_t(cap));
    std::vector<int32_t> s(size_t(cap), 0);
    for (int i : sel)
        s[size_t(i)] = 1;
    int n = in.count();
    testing::internal::CaptureStdout();
    c.status = selector == kTdiscSelector
                   ? pivra_tdisconnector(format, &cx, &cy, &n, c.out.t.data(), c.out.x.data(),
                                         c.out.y.data(), cap, s.data(), overlap, 1000)
                   : tdisconnector_selecting(selector, format, &cx, &cy, &n, c.out.t.data(),
                                             c.out.x.data(), c.out.y.data(), cap, s.data(),
                                             overlap, 1000);
    c.printed = testing::internal::GetCapturedStdout();
    c.out.t.resize(size_t(n));
    c.out.x.resize(size_t(n));
    c.out.y.resize(size_t(n));
    return c;
}

bool same(const Pts &a, const Pts &b) { return a.t == b.t && a.x == b.x && a.y == b.y; }

// Signed shoelace areas of the contours of straight-edged points.
std::vector<double> areas(const Pts &p)
{
    std::vector<double> a;
    for (int i = 0; i < p.count();) {
        int j = i + 1;
        while (j < p.count() && p.t[size_t(j)] != 12)
            ++j;
        double s = 0;
        for (int k = i; k + 1 < j; ++k)
            s += double(p.x[size_t(k)]) * p.y[size_t(k + 1)] - double(p.x[size_t(k + 1)]) * p.y[size_t(k)];
        a.push_back(s / 2);
        i = j;
    }
    return a;
}

TEST(TDisconnector, BadPicksAndRefusalsLeaveTheOutline)
{
    struct Case {
        const char *what;
        int format;
        bool ctl;
        std::vector<int> sel;
        int status;
        const char *printed; // a line the run prints, "" for none
    };
    const Case cases[] = {
        {"one selected on-curve point", 1, false, {1}, 2, ""},
        {"one selected on-curve point, BE", 2, false, {4}, 2, ""},
        {"a selected control point", 2, true, {1, 3}, 2, ""},
        {"a selected control point, QQ", 4, true, {3}, 2, ""},
        {"three selected on-curve points", 1, false, {1, 2, 4}, 2, ""},
        {"neighbours on one contour, ZR", 1, false, {1, 2}, 1, "status discosubprepare = -2\n"},
        {"neighbours on one contour, BE", 2, false, {1, 2},
         1, "discosubprepare: bad status discosub_ -2\n"},
        // A selected contour start is no chosen point: one is left.
        {"a selected start and another point", 1, false, {0, 4}, 2, ""},
    };
    for (const Case &c : cases) {
        const Pts in = square(c.ctl);
        const Cut r = run(in, c.format, c.sel);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_TRUE(same(r.out, in)) << c.what;
        if (*c.printed)
            EXPECT_NE(r.printed.find(c.printed), std::string::npos) << c.what << ": " << r.printed;
    }
}

TEST(TDisconnector, CutsASquareInTwoInEachFormat)
{
    struct Case {
        const char *what;
        int format;
        std::vector<int> sel;
        float cx, cy;
    };
    const Case cases[] = {
        {"ZR, two selected points", 1, {1, 4}, 0, 0},
        {"BE, two selected points", 2, {1, 4}, 0, 0},
        {"QQ, two selected points", 4, {1, 4}, 0, 0},
        // Nothing selected: the two points nearest to the click, of equal
        // distance the first.
        {"ZR, nearest to the click", 1, {}, 500, 500},
        {"BE, nearest to the click", 2, {}, 505, 480},
    };
    for (const Case &c : cases) {
        const Pts in = square(false);
        const Cut r = run(in, c.format, c.sel, c.cx, c.cy, 400, 0);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.printed;
        const std::vector<double> a = areas(r.out);
        ASSERT_EQ(a.size(), 2u) << c.what;
        for (double v : a)
            EXPECT_NEAR(std::fabs(v), 500000.0, 1.0) << c.what;
        for (float x : r.out.x)
            EXPECT_TRUE(x == 0 || x == 500 || x == 1000) << c.what << " x " << x;
        // A QQ result is oriented: outer contours clockwise.
        if (c.format == 4)
            for (double v : a)
                EXPECT_LT(v, 0) << c.what;
    }
}

TEST(TDisconnector, TheOverlapReachesAcrossTheCut)
{
    // A T cut between the corners where its stem meets the bar: one side
    // reaches the overlap across the cut, inside the glyph; where the
    // outline runs straight on through a cut's ends there is nothing to
    // reach across.
    Pts t;
    t.add(12, 400, 0);
    t.add(13, 600, 0);
    t.add(13, 600, 800);
    t.add(13, 1000, 800);
    t.add(13, 1000, 1000);
    t.add(13, 0, 1000);
    t.add(13, 0, 800);
    t.add(13, 400, 800);
    t.add(13, 400, 0);
    struct Case {
        const char *what;
        Pts in;
        std::vector<int> sel;
        int overlap;
        double area;
    };
    const Case cases[] = {
        {"T, overlap 100", t, {2, 7}, 100, 200.0 * 800 + 1000.0 * 200 + 100.0 * 200},
        {"T, overlap 0", t, {2, 7}, 0, 200.0 * 800 + 1000.0 * 200},
        {"square, overlap 100", square(false), {1, 4}, 100, 1000000.0},
    };
    for (const Case &c : cases) {
        for (int format : {1, 2}) {
            const Cut r = run(c.in, format, c.sel, 0, 0, 400, c.overlap);
            ASSERT_EQ(r.status, 0) << c.what << ": " << r.printed;
            const std::vector<double> a = areas(r.out);
            ASSERT_EQ(a.size(), 2u) << c.what;
            EXPECT_NEAR(std::fabs(a[0]) + std::fabs(a[1]), c.area, 1.0) << c.what << " format " << format;
            for (int i = 0; i < r.out.count(); ++i) {
                EXPECT_GE(r.out.x[size_t(i)], 0.0f) << c.what;
                EXPECT_LE(r.out.x[size_t(i)], 1000.0f) << c.what;
            }
        }
    }
}

// The curve kernel in each format: the T's stem is closed by a curve that
// reaches the overlap up into the bar, or half the way to the bar's top
// (200 above the cut) when the overlap is deeper; the bar keeps its plain
// edge. ZR keeps the sampled curve, BE and QQ bring it back as curve
// segments, two of them since one quadratic cannot turn round. A selector
// of no kernel is refused with the outline untouched.
TEST(TDisconnector, CurveKernelClosesTheStemInEachFormat)
{
    Pts t;
    for (auto [x, y] : {std::pair<float, float>{400, 0}, {600, 0}, {600, 800}, {1000, 800},
                        {1000, 1000}, {0, 1000}, {0, 800}, {400, 800}, {400, 0}})
        t.add(t.count() == 0 ? 12 : 13, x, y);
    struct Case {
        int format, overlap;
        float reach;
    };
    const Case cases[] = {{1, 40, 40}, {1, 150, 75}, {2, 40, 40}, {2, 150, 75}, {4, 40, 40}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " overlap " << c.overlap);
        const Cut r = run(t, c.format, {2, 7}, 0, 0, 400, c.overlap, 8192);
        ASSERT_EQ(r.status, 0) << r.printed;
        const std::vector<double> a = areas(r.out);
        ASSERT_EQ(a.size(), 2u);
        // The highest point of the stem's cap: the ZR samples, or the
        // curve segments (cubic in BE, quadratic in QQ) followed finely.
        float reach = 0;
        bool curved = false;
        const Pts &o = r.out;
        for (int i = 0; i + 1 < o.count(); ++i) {
            if (o.x[size_t(i)] < 400 || o.x[size_t(i)] > 600 || o.t[size_t(i)] == 14)
                continue;
            int j = i + 1;
            while (j < o.count() && o.t[size_t(j)] == 14)
                ++j;
            if (j == i + 1 || j >= o.count()) {
                reach = std::fmax(reach, o.y[size_t(i)] - 800);
                continue;
            }
            curved = true;
            for (int k = 0; k <= 200; ++k) {
                const float u = float(k) / 200, v = 1 - u;
                float py;
                if (j - i == 3)
                    py = v * v * v * o.y[size_t(i)] + 3 * v * v * u * o.y[size_t(i + 1)]
                         + 3 * v * u * u * o.y[size_t(i + 2)] + u * u * u * o.y[size_t(j)];
                else
                    py = v * v * o.y[size_t(i)] + 2 * v * u * o.y[size_t(i + 1)] + u * u * o.y[size_t(j)];
                if (py < 1000)
                    reach = std::fmax(reach, py - 800);
            }
        }
        if (c.format == 1)
            for (int i = 0; i < o.count(); ++i)
                curved = curved || (o.t[size_t(i)] == 14 && o.y[size_t(i)] > 800 && o.y[size_t(i)] < 1000);
        EXPECT_TRUE(curved);
        // The ZR samples lie on the cubic; the conversions back fit it
        // within their tolerance.
        const float slack = c.format == 1 ? 0.01f : c.reach / 10;
        EXPECT_LE(reach, c.reach + slack);
        EXPECT_GE(reach, 0.99f * c.reach - slack);
        // A QQ result is oriented: both parts outer, clockwise.
        if (c.format == 4)
            for (double v : a)
                EXPECT_LT(v, 0);
    }
    for (int selector : {12288, 3 * 4096 + 328}) {
        const Cut r = run(t, 1, {2, 7}, 0, 0, 400, 40, selector);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(same(r.out, t));
        EXPECT_NE(r.printed.find("status discosubprepare = -128\n"), std::string::npos) << r.printed;
    }
}

TEST(TDisconnector, UntouchedContoursFollowTheRebuiltOnes)
{
    // A second square beside the first, then the cut of the first: the
    // second comes behind the two halves with its points as they were.
    Pts in = square(false);
    const Pts other = [] {
        Pts p;
        p.add(12, 2000, 0);
        p.add(13, 2000, 1000);
        p.add(13, 3000, 1000);
        p.add(13, 3000, 0);
        p.add(13, 2000, 0);
        return p;
    }();
    Pts both = other;
    for (int i = 0; i < in.count(); ++i)
        both.add(in.t[size_t(i)], in.x[size_t(i)], in.y[size_t(i)]);
    const Cut r = run(both, 1, {5 + 1, 5 + 4});
    ASSERT_EQ(r.status, 0) << r.printed;
    ASSERT_GE(r.out.count(), other.count());
    const int tail = r.out.count() - other.count();
    for (int i = 0; i < other.count(); ++i) {
        EXPECT_EQ(r.out.t[size_t(tail + i)], other.t[size_t(i)]);
        EXPECT_EQ(r.out.x[size_t(tail + i)], other.x[size_t(i)]);
        EXPECT_EQ(r.out.y[size_t(tail + i)], other.y[size_t(i)]);
    }
}

TEST(TDisconnector, NearestTwoPoints)
{
    struct Case {
        const char *what;
        std::vector<float> xs, ys;
        std::vector<int16_t> types;
        float cx, cy;
        int result, first, second, secondContour;
    };
    const Case cases[] = {
        {"nearest first, equal distances the first", {0, 10, 20, 10}, {0, 0, 0, 0}, {12, 13, 13, 13},
         11, 0, 0, 1, 2, 0},
        {"a point on top of the first is skipped", {0, 5, 5, 9}, {0, 0, 0, 0}, {12, 13, 13, 12},
         5, 0, 0, 1, 3, 1},
        {"every point at one place", {3, 3, 3}, {3, 3, 3}, {12, 13, 13}, 0, 0, 1, 0, 0, 0},
        {"no points", {}, {}, {}, 0, 0, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const int n = int(c.xs.size());
        int f = -1, s = -1, fc = -1, sc = -1;
        float fd = -1, sd = -1;
        EXPECT_EQ(nearesttwopoints(&n, c.types.data(), c.xs.data(), c.ys.data(), &c.cx, &c.cy, &f,
                                   &s, &fc, &sc, &fd, &sd),
                  c.result)
            << c.what;
        if (c.result != 0)
            continue;
        EXPECT_EQ(f, c.first) << c.what;
        EXPECT_EQ(s, c.second) << c.what;
        EXPECT_EQ(sc, c.secondContour) << c.what;
        EXPECT_FLOAT_EQ(fd, std::hypot(c.xs[size_t(f)] - c.cx, c.ys[size_t(f)] - c.cy)) << c.what;
    }
}

// n small triangles, one contour each.
Pts triangles(int n)
{
    Pts p;
    for (int k = 0; k < n; ++k) {
        const float x = float(10 * (k % 100)), y = float(10 * (k / 100));
        p.add(12, x, y);
        p.add(13, x + 5, y);
        p.add(13, x, y + 5);
        p.add(13, x, y);
    }
    return p;
}

TEST(TDisconnector, FullTablesAndRoomGiveFailureUntouched)
{
    struct Case {
        const char *what;
        Pts in;
        int format;
        std::vector<int> sel;
        float cx, cy;
        int room;
    };
    const Case cases[] = {
        // 2000 contours are beyond the input's contour table.
        {"more contours than the table holds, ZR", triangles(2000), 1, {1, 6}, 0, 0, 0},
        {"more contours than the table holds, BE", triangles(2000), 2, {1, 6}, 0, 0, 0},
        // The cut adds points: no room behind the outline.
        {"no room for the result, ZR", square(false), 1, {1, 4}, 0, 0, 7},
        {"no room for the result, BE", square(false), 2, {1, 4}, 0, 0, 7},
        // The control point nearest to the click has no on-curve twin among
        // the cubic points.
        {"a QQ control point nearest to the click", square(true), 4, {}, 1290, 500, 400},
        {"a BE control point nearest to the click", square(true), 2, {}, 1290, 500, 400},
    };
    for (const Case &c : cases) {
        const Cut r = run(c.in, c.format, c.sel, c.cx, c.cy, c.room);
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.printed;
        EXPECT_TRUE(same(r.out, c.in)) << c.what;
    }
    // The per-contour tables of a cut hold 7000 contours.
    const Pts many = triangles(kTdiscContours + 1);
    const int n = many.count();
    std::vector<int16_t> table(size_t(6 * (kTdiscContours + 1) + 2));
    const int words = int(table.size());
    int st = -1;
    fkhzr_(many.t.data(), many.x.data(), many.y.data(), &n, table.data(), &words, &st);
    ASSERT_EQ(st, 0);
    std::vector<int> e(kTdiscContours), s(kTdiscContours), f(kTdiscContours);
    std::vector<float> b[4];
    for (auto &v : b)
        v.assign(kTdiscContours, 0);
    int nc = 0;
    tdisc_contourdata(table.data(), many.t.data(), many.x.data(), many.y.data(), &nc, e.data(),
                      s.data(), f.data(), b[0].data(), b[1].data(), b[2].data(), b[3].data(), &st);
    EXPECT_EQ(st, 1);
}

TEST(TDisconnector, BadOutlinesGiveFailureUntouched)
{
    // Nothing selected and the click at the middle, or two points apart
    // selected: a failure and the points as they were.
    Pts one, coincident, open, two;
    one.add(12, 10, 10);
    for (int i = 0; i < 5; ++i)
        coincident.add(i == 0 ? 12 : 13, 7, 7);
    open.add(12, 0, 0);
    open.add(13, 300, 0);
    open.add(13, 300, 300);
    open.add(13, 0, 300);
    open.add(13, -100, 150);
    two.add(12, 0, 0);
    two.add(13, 100, 0);
    struct Case {
        const char *what;
        Pts in;
        std::vector<int> sel;
    };
    const Case cases[] = {
        {"one point", one, {}},
        {"every point at one place", coincident, {}},
        {"an open contour", open, {1, 3}},
        {"two points", two, {}},
    };
    for (const Case &c : cases)
        for (int format : {1, 2, 4}) {
            const Cut r = run(c.in, format, c.sel, 150, 150);
            EXPECT_EQ(r.status, 1) << c.what << " format " << format << ": " << r.printed;
            EXPECT_TRUE(same(r.out, c.in)) << c.what << " format " << format;
        }
}

// ---- real glyphs ----

const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

// The glyph of code as points (12 start, 13 on, 14 control, the start
// repeated), implied on-curve points of quadratics made explicit.
bool glyphOf(const char *path, unsigned code, bool cubic, Pts &p)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return false;
    FT_Face face = nullptr;
    bool ok = FT_New_Face(lib, path, 0, &face) == 0;
    if (ok)
        ok = FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0;
    if (ok) {
        const FT_Outline &o = face->glyph->outline;
        int start = 0;
        for (int c = 0; c < o.n_contours && ok; ++c) {
            const int end = o.contours[c];
            ok = (o.tags[start] & 1) != 0;
            for (int i = start; i <= end && ok; ++i) {
                const bool on = o.tags[i] & 1;
                if (!cubic && !on && i > start && !(o.tags[i - 1] & 1))
                    p.add(13, float(o.points[i - 1].x + o.points[i].x) / 2,
                          float(o.points[i - 1].y + o.points[i].y) / 2);
                p.add(i == start ? 12 : on ? 13 : 14, float(o.points[i].x), float(o.points[i].y));
            }
            if (!cubic && !(o.tags[end] & 1))
                p.add(13, float(o.points[end].x + o.points[start].x) / 2,
                      float(o.points[end].y + o.points[start].y) / 2);
            p.add(13, float(o.points[start].x), float(o.points[start].y));
            start = end + 1;
        }
    }
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return ok;
}

// Contours as polygons: "C" then "x y" lines, curves in 16 steps each
// (two controls a cubic, one a quadratic).
void flatten(std::ostringstream &out, const Pts &p)
{
    for (int i = 0; i < p.count();) {
        int j = i + 1;
        while (j < p.count() && p.t[size_t(j)] != 12)
            ++j;
        out << "C\n" << p.x[size_t(i)] << ' ' << p.y[size_t(i)] << '\n';
        double px = p.x[size_t(i)], py = p.y[size_t(i)];
        for (int k = i + 1; k < j;) {
            const auto X = [&](int m) { return double(p.x[size_t(m)]); };
            const auto Y = [&](int m) { return double(p.y[size_t(m)]); };
            if (p.t[size_t(k)] == 14 && k + 2 < j && p.t[size_t(k + 1)] == 14) {
                for (int s = 1; s <= 16; ++s) {
                    const double t = s / 16.0, u = 1 - t;
                    out << u * u * u * px + 3 * u * u * t * X(k) + 3 * u * t * t * X(k + 1) + t * t * t * X(k + 2) << ' '
                        << u * u * u * py + 3 * u * u * t * Y(k) + 3 * u * t * t * Y(k + 1) + t * t * t * Y(k + 2) << '\n';
                }
                px = X(k + 2);
                py = Y(k + 2);
                k += 3;
            } else if (p.t[size_t(k)] == 14 && k + 1 < j) {
                for (int s = 1; s <= 16; ++s) {
                    const double t = s / 16.0, u = 1 - t;
                    out << u * u * px + 2 * u * t * X(k) + t * t * X(k + 1) << ' '
                        << u * u * py + 2 * u * t * Y(k) + t * t * Y(k + 1) << '\n';
                }
                px = X(k + 1);
                py = Y(k + 1);
                k += 2;
            } else {
                px = X(k);
                py = Y(k);
                out << px << ' ' << py << '\n';
                ++k;
            }
        }
        i = j;
    }
}

// "B" then the original's contours, "A" then the result's: prints
// "invalid" for a result contour that is not a valid polygon, the fractions
// of the original's area that the result leaves uncovered ("missing") and
// that it covers outside the original ("extra"), and "pieces <n>".
const char *const kCover = R"(
import sys
from shapely.geometry import Polygon
from shapely.ops import unary_union
sides = {'B': [], 'A': []}
cur = None
for line in sys.stdin:
    w = line.split()
    if not w:
        continue
    if w[0] in ('B', 'A'):
        side = sides[w[0]]
    elif w[0] == 'C':
        cur = []; side.append(cur)
    else:
        cur.append((float(w[0]), float(w[1])))
def shape(rings):
    polys = [Polygon(r) for r in rings if len(r) >= 4]
    s = None
    for p in sorted(polys, key=lambda p: -p.area):
        s = p if s is None else s.symmetric_difference(p)
    return s
orig = shape(sides['B'])
for r in sides['A']:
    if len(r) < 4 or not Polygon(r).is_valid:
        print('invalid')
# The pieces overlap one another across the cut: a ring inside an even
# number of others adds, inside an odd number cuts a hole.
polys = [Polygon(r) for r in sides['A'] if len(r) >= 4]
def depth(p):
    q = p.representative_point()
    return sum(1 for o in polys if o is not p and o.contains(q))
outer = unary_union([p.buffer(0) for p in polys if depth(p) % 2 == 0])
holes = [p.buffer(0) for p in polys if depth(p) % 2 == 1]
res = outer.difference(unary_union(holes)) if holes else outer
print('missing %.6f' % (orig.difference(res).area / orig.area))
print('extra %.6f' % (res.difference(orig).area / orig.area))
print('pieces %d' % len(sides['A']))
)";

TEST(TDisconnector, RealGlyphStemCut)
{
    struct Case {
        const char *what;
        const char *font;
        bool cubic;
        int format;
        unsigned code;
        float pair[2][2];
        int pieces;
        bool valid;
        int selector = kTdiscSelector;
    };
    // H: the left stem cut from the bar (two pieces), also with the curve
    // kernel, whose cap stays inside the bar; O: the outer and the inner
    // contour joined across the left side (one piece), whose way there and
    // back runs along the one cut, a slit shapely takes for a ring touching
    // itself.
    const Case cases[] = {
        {"DejaVu Sans H, QQ", kDejaVu, false, 4, 'H', {{403, 881}, {403, 711}}, 2, true},
        {"FreeSerif H, BE", kSerif, true, 2, 'H', {{205, 359}, {205, 315}}, 2, true},
        {"DejaVu Sans O, QQ", kDejaVu, false, 4, 'O', {{115, 745}, {328, 745}}, 1, false},
        {"FreeSerif O, BE", kSerif, true, 2, 'O', {{35, 331}, {149, 329}}, 1, false},
        {"DejaVu Sans H, QQ, curve kernel", kDejaVu, false, 4, 'H', {{403, 881}, {403, 711}}, 2, true, 8192},
        {"FreeSerif H, BE, curve kernel", kSerif, true, 2, 'H', {{205, 359}, {205, 315}}, 2, true, 8192},
    };
    for (const Case &c : cases) {
        Pts in;
        ASSERT_TRUE(glyphOf(c.font, c.code, c.cubic, in)) << c.what;
        std::vector<int> sel;
        for (const auto &q : c.pair)
            for (int i = 0; i < in.count(); ++i)
                if (in.t[size_t(i)] == 13 && in.x[size_t(i)] == q[0] && in.y[size_t(i)] == q[1]) {
                    sel.push_back(i);
                    break;
                }
        ASSERT_EQ(sel.size(), 2u) << c.what;
        const Cut r = run(in, c.format, sel, 0, 0, 4 * in.count() + 200, 20, c.selector);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.printed;
        std::ostringstream text;
        text.precision(10);
        text << "B\n";
        flatten(text, in);
        text << "A\n";
        flatten(text, r.out);
        const std::string out = corrOracle(kCover, text.str());
        ASSERT_FALSE(out.empty()) << "python3-shapely did not answer";
        if (c.valid)
            EXPECT_EQ(out.find("invalid"), std::string::npos) << c.what << "\n" << out;
        double missing = 1, extra = 1;
        int pieces = 0;
        std::sscanf(out.c_str() + out.find("missing"), "missing %lf\nextra %lf\npieces %d", &missing, &extra, &pieces);
        EXPECT_LT(missing, 0.005) << c.what << "\n" << out;
        EXPECT_LT(extra, 0.005) << c.what << "\n" << out;
        EXPECT_EQ(pieces, c.pieces) << c.what << "\n" << out;
        std::printf("%s: %d points to %d, %s", c.what, in.count(), r.out.count(), out.c_str());

    }
}

} // namespace
