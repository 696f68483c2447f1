#include "pointarrays.h"
#include "rwbcontours.h"
#include "rwbturnpoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Positions = std::vector<std::pair<float, float>>;
using MarkerFunction = int (*)(int, const int16_t *, const float *, const float *,
                               const int16_t *, int, float *, float *, int *);

struct Outline {
    PointArrays p;
    std::vector<int16_t> table;

    explicit Outline(const PointArrays &points) : p(points), table(64)
    {
        const int n = p.count(), capacity = int(table.size());
        int status = -1;
        fkhzr_(p.types.data(), p.x.data(), p.y.data(), &n, table.data(), &capacity, &status);
        EXPECT_EQ(status, 0);
    }
};

// Output arrays one longer than the capacity: the last entry must stay.
Positions markers(MarkerFunction f, const Outline &o, int capacity = 100)
{
    const float sentinel = -12345;
    std::vector<float> x(capacity + 1, sentinel), y(capacity + 1, sentinel);
    int count = -1;
    EXPECT_EQ(f(o.p.count(), o.p.types.data(), o.p.x.data(), o.p.y.data(), o.table.data(),
                capacity, x.data(), y.data(), &count),
              0);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, capacity);
    EXPECT_EQ(x[capacity], sentinel);
    Positions out;
    for (int k = 0; k < count && k < capacity; ++k)
        out.emplace_back(x[k], y[k]);
    return out;
}

// Two arcs meeting at (100, 0): the first bends clockwise, the second
// leaves at `kink` radians from the first one's end direction and bends the
// other way when `opposite`.
PointArrays twoArcs(float kink, bool opposite = true)
{
    const float leg = std::hypot(30.0f, 50.0f), a = std::atan2(-50.0f, 30.0f) + kink;
    const float s = opposite ? -1 : 1;
    PointArrays p;
    p.add(12, 0, 0).add(14, 30, 50).add(14, 70, 50).add(15, 100, 0);
    p.add(14, 100 + leg * std::cos(a), leg * std::sin(a)).add(14, 170, s * 50).add(13, 200, 0);
    p.add(13, 200, -200).add(13, 0, 0);
    return p;
}

// A cubic from (0, 0) to (300, 0) closed by two lines below it.
PointArrays oneCubic(float x1, float y1, float x2, float y2)
{
    PointArrays p;
    p.add(12, 0, 0).add(14, x1, y1).add(14, x2, y2).add(13, 300, 0);
    p.add(13, 300, -300).add(13, 0, 0);
    return p;
}

// A quadratic outline: on-curve (0, 0), off-curve c, on-curve (100, 0),
// closed by lines.
PointArrays oneQuadratic(float cx, float cy)
{
    PointArrays p;
    p.add(12, 0, 0).add(14, cx, cy).add(13, 100, 0).add(13, 100, -100).add(13, 0, 0);
    return p;
}

} // namespace

TEST(TurnPoints, CubicOutlines)
{
    PointArrays atStart;
    atStart.add(12, 100, 0).add(14, 130, -50).add(14, 170, -50).add(13, 200, 0);
    atStart.add(13, 0, 0).add(14, 30, 50).add(14, 70, 50).add(15, 100, 0);
    PointArrays openStart = atStart;
    openStart.y.back() = 1;
    PointArrays zigzag; // five S-shaped cubics in a row
    zigzag.add(12, 0, 0);
    for (int k = 0; k < 5; ++k) {
        const float x0 = 300.0f * k;
        zigzag.add(14, x0 + 80, 150).add(14, x0 + 200, -150).add(13, x0 + 300, 0);
    }
    zigzag.add(13, 1500, -300).add(13, 0, 0);
    const float degree = 3.14159265f / 180;
    struct Case {
        const char *name;
        PointArrays p;
        int capacity;
        Positions expected; // x < -1000: only the count matters
    } cases[] = {
        {"S-shaped cubic", oneCubic(80, 150, 200, -150), 100, {{-9999, 0}}},
        {"C-shaped cubic", oneCubic(0, 100, 300, 100), 100, {}},
        {"smooth join, opposite bends", twoArcs(0), 100, {{100, 0}}},
        {"5 degree corner", twoArcs(5 * degree), 100, {{100, 0}}},
        {"15 degree corner", twoArcs(15 * degree), 100, {}},
        {"smooth join, same bend", twoArcs(0, false), 100, {}},
        {"join at a closed start", atStart, 100, {{100, 0}}},
        {"join at an open start", openStart, 100, {}},
        {"more than the capacity", zigzag, 3, {{-9999, 0}, {-9999, 0}, {-9999, 0}}},
        {"all of them", zigzag, 100, Positions(5, {-9999, 0})},
    };
    for (Case &c : cases) {
        const Positions got = markers(be_turn_points, Outline(c.p), c.capacity);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t k = 0; k < got.size(); ++k) {
            if (c.expected[k].first < -1000)
                continue;
            EXPECT_FLOAT_EQ(got[k].first, c.expected[k].first) << c.name;
            EXPECT_FLOAT_EQ(got[k].second, c.expected[k].second) << c.name;
        }
    }
    // The S-shaped cubic's mark is its inflection, which the point symmetry
    // of each zigzag cubic puts near the middle.
    const Positions s = markers(be_turn_points, Outline(oneCubic(80, 150, 200, -150)));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NEAR(s[0].first, 150, 15);
    EXPECT_NEAR(s[0].second, 0, 15);
}

TEST(TurnPoints, FlatCubics)
{
    PointArrays two; // flat cubics along the top and the bottom
    two.add(12, 0, 0).add(14, 100, 0).add(14, 200, 0).add(13, 300, 0).add(13, 300, -300);
    two.add(14, 200, -300).add(14, 100, -300).add(13, 0, -300).add(13, 0, 0);
    struct Case {
        const char *name;
        PointArrays p;
        int capacity;
        Positions expected;
    } cases[] = {
        {"controls on the chord", oneCubic(100, 0, 200, 0), 100, {{0, 0}, {300, 0}}},
        {"almost flat", oneCubic(100, 2, 200, 2), 100, {{0, 0}, {300, 0}}},
        {"bent", oneCubic(100, 30, 200, 30), 100, {}},
        {"S-shaped", oneCubic(80, 150, 200, -150), 100, {}},
        {"second pair does not fit", two, 3, {{0, 0}, {300, 0}}},
        {"both pairs", two, 4, {{0, 0}, {300, 0}, {300, -300}, {0, -300}}},
    };
    for (Case &c : cases) {
        const Positions got = markers(be_flat_segments, Outline(c.p), c.capacity);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(TurnPoints, QuadraticOutlines)
{
    PointArrays s;
    s.add(12, 0, 0).add(14, 50, 50).add(13, 100, 0).add(14, 150, -50).add(13, 200, 0);
    s.add(13, 200, -100).add(13, 0, 0);
    PointArrays c = s;
    c.y = {0, 50, 50, 50, 0, -100, 0}; // over the top, bending one way
    PointArrays sharp = s;
    sharp.x[3] = 100; // leaves straight down: a corner
    PointArrays open = s;
    open.y.back() = 1;
    struct Case {
        const char *name;
        PointArrays p;
        Positions turns;
    } cases[] = {
        {"S-shaped join", s, {{100, 0}}},
        {"C-shaped join", c, {}},
        {"corner join", sharp, {}},
        {"open contour", open, {{100, 0}}},
    };
    for (Case &k : cases)
        EXPECT_EQ(markers(qq_turn_points, Outline(k.p)), k.turns) << k.name;

    struct Flat {
        float cy;
        Positions pair;
    } flats[] = {
        {0.5f, {{0, 0}, {100, 0}}}, {-0.5f, {{0, 0}, {100, 0}}}, {0.99f, {{0, 0}, {100, 0}}},
        {2, {}}, {1, {}},
    };
    for (const Flat &f : flats)
        EXPECT_EQ(markers(qq_flat_segments, Outline(oneQuadratic(50, f.cy))), f.pair) << f.cy;
    EXPECT_TRUE(markers(qq_flat_segments, Outline(oneQuadratic(50, 0.5f)), 1).empty());
}

TEST(TurnPoints, BadInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const MarkerFunction all[] = {qq_turn_points, qq_flat_segments, be_turn_points,
                                  be_flat_segments};
    PointArrays nanCubic = oneCubic(nan, 150, 200, nan);
    PointArrays coincident;
    for (int k = 0; k < 7; ++k)
        coincident.add(k ? (k % 3 ? 14 : 13) : 12, 5, 5);
    // The table claims more points than the arrays hold.
    Outline beyond(oneCubic(80, 150, 200, -150));
    beyond.p.types.resize(4);
    beyond.p.x.resize(4);
    beyond.p.y.resize(4);
    for (MarkerFunction f : all) {
        EXPECT_TRUE(markers(f, Outline(PointArrays())).empty());
        EXPECT_TRUE(markers(f, Outline(PointArrays().add(12, 1, 1))).empty());
        EXPECT_TRUE(markers(f, Outline(nanCubic)).empty());
        markers(f, Outline(coincident));
        EXPECT_TRUE(markers(f, Outline(oneCubic(80, 150, 200, -150)), 0).empty());
        markers(f, beyond);
        int count = -1;
        const PointArrays p = oneCubic(80, 150, 200, -150);
        EXPECT_EQ(f(p.count(), p.types.data(), p.x.data(), p.y.data(), nullptr, 10, nullptr,
                    nullptr, &count),
                  0);
        EXPECT_EQ(count, 0);
    }
}
