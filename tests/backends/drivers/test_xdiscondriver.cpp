// The X-disconnector back-end on small outlines worked out by hand: an X
// of one contour is taken apart at its crossing into its two strokes, in
// ZR, BE and QQ; stars with other numbers of arms, four corners at one
// place and bad input leave the outline as it was.
#include "xdiscondriver.h"

#include "cutorientation.h"
#include "rwbcontours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Outline {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    void add(std::vector<std::pair<float, float>> pts) // one closed contour
    {
        for (size_t i = 0; i < pts.size(); ++i) {
            t.push_back(i == 0 ? 12 : 13);
            x.push_back(pts[i].first);
            y.push_back(pts[i].second);
        }
        t.push_back(13);
        x.push_back(pts[0].first);
        y.push_back(pts[0].second);
    }
    int n() const { return int(t.size()); }
};

// An X of one contour: its notches L, T, R, B lie 10 units from (50, 50),
// its strokes are 14.1 units wide.
Outline xShape(float scale = 1)
{
    Outline o;
    std::vector<std::pair<float, float>> p = {{40, 50}, {0, 90},   {10, 100}, {50, 60},
                                              {90, 100}, {100, 90}, {60, 50}, {100, 10},
                                              {90, 0},  {50, 40},  {10, 0},   {0, 10}};
    for (auto &q : p)
        q = {q.first * scale, q.second * scale};
    o.add(p);
    return o;
}

// A star of k arms round (0, 0): notches at radius 10, arm tips at 100.
Outline star(int k)
{
    std::vector<std::pair<float, float>> p;
    const double step = 2 * 3.14159265358979 / k, tip = 0.1;
    for (int i = 0; i < k; ++i) {
        const double a = i * step;
        p.push_back({float(std::round(100 * std::cos(a - tip))), float(std::round(100 * std::sin(a - tip)))});
        p.push_back({float(std::round(100 * std::cos(a + tip))), float(std::round(100 * std::sin(a + tip)))});
        p.push_back({float(std::round(10 * std::cos(a + step / 2))), float(std::round(10 * std::sin(a + step / 2)))});
    }
    Outline o;
    o.add(p);
    return o;
}

struct Result {
    int status = -1;
    Outline o;
    std::vector<std::vector<std::pair<float, float>>> contours; // without closing points
};

Result run(Outline o, int format, float mx, float my, int unit = 15000,
           std::vector<int32_t> sel = {}, int room = 64)
{
    Result r;
    const int n = o.n();
    const int cap = std::max(room, 0);
    o.t.resize(size_t(std::max(cap, n)));
    o.x.resize(o.t.size());
    o.y.resize(o.t.size());
    sel.resize(size_t(n), 0);
    int count = n;
    r.status = pivra_xdisconnector(format, &count, o.t.data(), o.x.data(), o.y.data(), cap, &mx,
                                   &my, sel.data(), unit);
    o.t.resize(size_t(count));
    o.x.resize(size_t(count));
    o.y.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        if (o.t[size_t(i)] == 12)
            r.contours.emplace_back();
        const bool closing = i + 1 == count || o.t[size_t(i + 1)] == 12;
        if (!closing && !r.contours.empty())
            r.contours.back().push_back({o.x[size_t(i)], o.y[size_t(i)]});
    }
    r.o = o;
    return r;
}

double area(const std::vector<std::pair<float, float>> &c)
{
    double a = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const auto &p = c[i], &q = c[(i + 1) % c.size()];
        a += double(p.first) * q.second - double(q.first) * p.second;
    }
    return std::fabs(a) / 2;
}

bool hasPoint(const std::vector<std::pair<float, float>> &c, float x, float y)
{
    for (const auto &p : c)
        if (std::fabs(p.first - x) < 0.01f && std::fabs(p.second - y) < 0.01f)
            return true;
    return false;
}

} // namespace

// The X's two strokes come out as two rectangles through the crossing,
// the notches gone as collinear points: each 1800 units in area, the
// diamond between the notches (200) covered by both.
TEST(XDisconnector, SplitsAnXIntoItsStrokes)
{
    struct Case {
        const char *name;
        int format, unit;
        float scale, mx, my;
        std::vector<int32_t> sel;
    };
    std::vector<int32_t> notches(13, 0);
    for (int i : {0, 3, 6, 9})
        notches[size_t(i)] = 1;
    const Case cases[] = {
        {"ZR at the crossing", 1, 15000, 1, 50, 50, {}},
        {"BE at the crossing", 2, 15000, 1, 50, 50, {}},
        {"QQ at the crossing", 4, 15000, 1, 50, 50, {}},
        {"ZR off centre", 1, 15000, 1, 51, 48, {}},
        {"ZR of 1000 units", 1, 1000, 1.0f / 15, 50.0f / 15, 50.0f / 15, {}},
        {"four selected notches, far click", 1, 15000, 1, -500, -500, notches},
        {"four selected notches in BE", 2, 15000, 1, -500, -500, notches},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run(xShape(c.scale), c.format, c.mx, c.my, c.unit, c.sel);
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.contours.size(), 2u);
        const double s2 = double(c.scale) * c.scale;
        for (const auto &k : r.contours) {
            EXPECT_NEAR(area(k), 1800 * s2, 1 * s2);
            EXPECT_EQ(k.size(), 4u);
        }
        const float s = c.scale;
        const bool back = hasPoint(r.contours[0], 0, 90 * s) ? true : hasPoint(r.contours[1], 0, 90 * s);
        EXPECT_TRUE(back);
        for (const auto &k : r.contours) {
            const bool falling = hasPoint(k, 0, 90 * s);
            const float want[4][2] = {{0, 90}, {10, 100}, {100, 10}, {90, 0}};
            const float other[4][2] = {{90, 100}, {100, 90}, {10, 0}, {0, 10}};
            for (int p = 0; p < 4; ++p) {
                const float *w = falling ? want[p] : other[p];
                EXPECT_TRUE(hasPoint(k, w[0] * s, w[1] * s)) << w[0] << " " << w[1];
            }
        }
    }
}

// A notch that lies off the straight line of its stroke (as the rounded
// points of a font's X do) stays, and so the outline the user did not cut
// keeps its edges (the notch beside it, now off the line from the moved
// notch on, stays too); one on the line goes.
TEST(XDisconnector, KeepsCutEndsOffTheStrokeLine)
{
    struct Case {
        float ty; // the top notch's height; 60 lies on both strokes' lines
        size_t points;
    };
    for (const Case &c : {Case{60, 4}, Case{60.5f, 4}, Case{62, 6}}) {
        SCOPED_TRACE(c.ty);
        Outline o = xShape();
        o.y[3] = c.ty;
        const Result r = run(o, 1, 50, 50);
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.contours.size(), 2u);
        size_t most = 0;
        bool kept = false;
        for (const auto &k : r.contours) {
            most = std::max(most, k.size());
            kept = kept || hasPoint(k, 50, c.ty);
        }
        EXPECT_EQ(most, c.points);
        EXPECT_EQ(kept, c.points > 4);
    }
}

// Of the selection the first four points in outline order make the ring;
// a contour's closing point never counts, so three notches and the closing
// point leave the crossing to be searched at the click, far away here.
TEST(XDisconnector, TheFirstFourSelectedPointsMakeTheRing)
{
    struct Case {
        const char *name;
        std::vector<int> selected; // 0-based points of the X
        int status;
    };
    const Case cases[] = {
        {"the notches and a tip after them", {0, 3, 6, 9, 10}, 0},
        {"three notches and the closing point", {3, 6, 9, 12}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> sel(13, 0);
        for (int i : c.selected)
            sel[size_t(i)] = 1;
        const Result r = run(xShape(), 1, -500, -500, 15000, sel);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.contours.size(), c.status == 0 ? 2u : 1u);
    }
}

// The crossing is searched in a circle twice as wide as the nearest point
// is far: exactly four stretches of the outline inside it are needed, at
// four places.
TEST(XDisconnector, NeedsFourCrossingPointsAtFourPlaces)
{
    Outline corners; // four squares meeting at (10, 10)
    corners.add({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    corners.add({{10, 0}, {20, 0}, {20, 10}, {10, 10}});
    corners.add({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    corners.add({{0, 10}, {10, 10}, {10, 20}, {0, 20}});
    struct Case {
        const char *name;
        Outline o;
        float mx, my;
        int status;
    };
    const Case cases[] = {
        {"three arms", star(3), 0, 0, 2},
        {"four arms", star(4), 0, 0, 0},
        {"five arms", star(5), 0, 0, 2},
        {"one notch near", xShape(), 50, 57, 2},
        {"click on a point", xShape(), 50, 60, 2},
        {"four corners at one place", corners, 10.5f, 10.2f, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run(c.o, 1, c.mx, c.my, 15000, {}, 200);
        EXPECT_EQ(r.status, c.status);
        if (c.status != 0) {
            EXPECT_EQ(r.o.t, c.o.t);
            EXPECT_EQ(r.o.x, c.o.x);
            EXPECT_EQ(r.o.y, c.o.y);
        }
    }
}

// Bad input: the outline and the midpoint stay as they were bit for bit,
// nothing is written past the arrays (sized exactly here, so that the
// address sanitizer sees any overrun).
TEST(XDisconnector, BadInputLeavesTheOutline)
{
    Outline open = xShape();
    open.t.pop_back(); // no closing point: an open contour
    open.x.pop_back();
    open.y.pop_back();
    Outline onePoint;
    onePoint.t = {12, 13, 13, 13};
    onePoint.x = {5, 5, 5, 5};
    onePoint.y = {5, 5, 5, 5};
    struct Case {
        const char *name;
        Outline o;
        int format, room, unit;
        int status;
    };
    const Case cases[] = {
        {"no room for the bridges", xShape(), 1, 13 + 7, 15000, 2},
        {"room for the bridges only", xShape(), 1, 13 + 8, 15000, 0},
        {"BE without room for the bridges", xShape(), 2, 13, 15000, 2},
        {"unknown format", xShape(), 3, 64, 15000, 2},
        {"open contour", open, 1, 64, 15000, 2},
        {"one point", onePoint, 1, 64, 15000, 2},
        {"unit 0 counts as 15000", xShape(), 1, 64, 0, 0},
        {"1000 units, a shape of 15000", xShape(1.0f / 15), 4, 64, 1000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Outline o = c.o;
        const int n = o.n();
        o.t.resize(size_t(std::max(c.room, n)));
        o.x.resize(o.t.size());
        o.y.resize(o.t.size());
        const Outline before = o;
        float mx = 50.0f * (c.unit == 1000 ? 1.0f / 15 : 1), my = mx;
        const float mx0 = mx, my0 = my;
        std::vector<int32_t> sel(size_t(n), 0);
        int count = n;
        const int status = pivra_xdisconnector(c.format, &count, o.t.data(), o.x.data(),
                                               o.y.data(), c.room, &mx, &my, sel.data(), c.unit);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(mx, mx0);
        EXPECT_EQ(my, my0);
        if (status != 0) {
            EXPECT_EQ(count, n);
            EXPECT_EQ(o.t, before.t);
            EXPECT_EQ(o.x, before.x);
            EXPECT_EQ(o.y, before.y);
        } else {
            EXPECT_EQ(count, 10);
        }
    }
}

TEST(XDisconnector, SaysItsStatus)
{
    testing::internal::CaptureStdout();
    run(star(3), 1, 0, 0);
    run(xShape(), 1, 50, 50);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Bad status krstring 1\npivra_xdisconnector returning 2\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("pivra_xdisconnector returning 0\n"), std::string::npos) << out;
}

// A QQ result is oriented as TrueType fills it: outer contours clockwise,
// holes counter-clockwise. With its notches pulled in towards the crossing
// one stroke has most of its points on the other's edges, where the
// contour table's sampled nesting takes it as lying inside the other: it
// must still come out clockwise like the other stroke, or the crossing,
// covered once each way, would not be filled. A square ring beside the X,
// its hole drawn the wrong way, shows a real hole is still turned.
TEST(XDisconnector, OrientsAQqResultByWhatLiesInsideWhat)
{
    Outline pulled; // notches L (40, 50), T (50, 57), R (57, 50), B (50, 41)
    {
        std::vector<std::pair<float, float>> p = {{40, 50}, {0, 90},   {10, 100}, {50, 57},
                                                  {90, 100}, {100, 90}, {57, 50},  {100, 10},
                                                  {90, 0},  {50, 41},  {10, 0},   {0, 10}};
        std::reverse(p.begin(), p.end());
        pulled.add(p);
    }
    Outline ringed = pulled;
    ringed.add({{200, 0}, {200, 100}, {300, 100}, {300, 0}}); // clockwise
    ringed.add({{220, 20}, {220, 80}, {280, 80}, {280, 20}}); // clockwise too: wrong for a hole
    struct Case {
        const char *name;
        Outline o;
        std::vector<int> senses; // of the result's contours, in order
    };
    const Case cases[] = {
        {"the X alone", pulled, {-1, -1}},
        {"the X and a ring", ringed, {-1, -1, -1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run(c.o, 4, 50, 50, 15000, {}, 200);
        ASSERT_EQ(r.status, 0);
        std::vector<int16_t> table(2000);
        int n = r.o.n(), words = int(table.size()), st = 0;
        Outline o = r.o;
        fkhzr_(o.t.data(), o.x.data(), o.y.data(), &n, table.data(), &words, &st);
        ASSERT_EQ(st, 0);
        ASSERT_EQ(rwbContourTotal(table.data()), int(c.senses.size()));
        bool sampledAsNested = false;
        for (int k = 1; k <= int(c.senses.size()); ++k) {
            int sense = 0, nesting = 0, f = 0, l = 0, s = 0;
            zr4poi(table.data(), &k, &sense, &nesting, &f, &l, &s);
            EXPECT_EQ(sense, c.senses[size_t(k - 1)]) << "contour " << k;
            sampledAsNested = sampledAsNested || (k <= 2 && nesting % 2 == 1);
        }
        // The trap is there: the table's own count would reverse a stroke.
        EXPECT_TRUE(sampledAsNested);
        double strokes = area(r.contours[0]) + area(r.contours[1]);
        EXPECT_GT(strokes, 2 * 1600.0);
    }
}

// Inside means no point outside and one at least inside, points on the
// other contour's edges aside.
TEST(XDisconnector, ContourInsideAnother)
{
    Outline o;
    o.add({{0, 0}, {0, 100}, {100, 100}, {100, 0}});     // 1..5 the square
    o.add({{20, 20}, {20, 80}, {80, 80}, {80, 20}});     // 6..10 inside it
    o.add({{40, -50}, {40, 150}, {60, 150}, {60, -50}}); // 11..15 a bar across it
    o.add({{0, 0}, {0, 100}, {50, 50}});                 // 16..19 two corners on it, one in
    o.add({{0, 0}, {0, 100}, {100, 100}, {100, 0}});     // 20..24 the square again
    struct Case {
        const char *name;
        int first, last, jf, jl;
        bool inside;
    };
    const Case cases[] = {
        {"a hole", 6, 10, 1, 5, true},
        {"the square in its hole", 1, 5, 6, 10, false},
        {"a bar lying over it", 11, 15, 1, 5, false},
        {"the square under the bar", 1, 5, 11, 15, false},
        {"a wedge from its corners", 16, 19, 1, 5, true},
        {"the same square", 20, 24, 1, 5, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(contourinside(o.x.data(), o.y.data(), c.first, c.last, c.jf, c.jl), c.inside)
            << c.name;
}
