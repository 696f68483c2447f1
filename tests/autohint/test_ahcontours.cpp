// The autohinters' contour order (nesting by sampled points, islands before
// their outer contour) and the cubic points of a quadratic outline.
#include "ahcontours.h"

#include "rwbcontours.h"
#include "stemservices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Polygon input for the order tests. Each contour starts with type 12, goes on with 13 and ends on
// a repeat of its first point, so a square of four corners takes five entries.
struct Outline {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    // The list is taken by value because the closing point is appended to it; it must hold at
    // least one point, as pts[0] is read first.
    Outline &contour(std::vector<std::pair<float, float>> pts)
    {
        pts.push_back(pts[0]);
        for (size_t k = 0; k < pts.size(); ++k) {
            t.push_back(int16_t(k == 0 ? 12 : 13));
            x.push_back(pts[k].first);
            y.push_back(pts[k].second);
        }
        return *this;
    }
    Outline &square(float x0, float y0, float s)
    {
        return contour({{x0, y0}, {x0, y0 + s}, {x0 + s, y0 + s}, {x0 + s, y0}});
    }
    int n() const { return int(t.size()); }
};

struct Order {
    std::vector<int> starts;
    std::vector<int16_t> matrix, order;
    std::vector<int> depth;
    int status = -1;
    // Lists the contour starts, then asks for the order with a matrix of capacity entries. The
    // starts array is sized for one contour per point and cut to the count found, since the later
    // arrays take their length from it. The order is filled beforehand, so a call that writes
    // nothing can be told from one that does.
    Order(const Outline &o, int capacity, int16_t fill = 0)
    {
        const int n = o.n();
        int count = 0, st = 0;
        starts.assign(size_t(n), 0);
        startlist(o.t.data(), &n, &n, &count, starts.data(), &st);
        starts.resize(size_t(count));
        matrix.assign(size_t(capacity), 0);
        order.assign(size_t(count), fill);
        depth.assign(size_t(count), 0);
        autohint_stemtopoints(o.x.data(), o.y.data(), starts.data(), &count, &n, &capacity, matrix.data(),
                              depth.data(), order.data(), &status);
    }
};

} // namespace

TEST(AutohintContourOrder, IslandsComeBeforeTheirOuterContourAndHolesAfter)
{
    // The expected order holds contour numbers from 1, while depth is indexed by stored position.
    // In "island" the innermost contour 3 leads, then the outer 1, then its hole 2. Status 4 goes
    // with the cases whose order differs from the stored one, 0 with those that keep it.
    struct Case {
        const char *name;
        Outline o;
        std::vector<int16_t> order;
        std::vector<int> depth;
        int status;
    } cases[] = {
        {"one contour", Outline().square(0, 0, 100), {1}, {0}, 0},
        {"O", Outline().square(0, 0, 100).square(20, 20, 60), {1, 2}, {0, 1}, 0},
        {"inner first", Outline().square(20, 20, 60).square(0, 0, 100), {2, 1}, {1, 0}, 4},
        // Outer contour, its hole, an island in the hole.
        {"island", Outline().square(0, 0, 100).square(10, 10, 80).square(30, 30, 40), {3, 1, 2}, {0, 1, 2}, 4},
        {"apart", Outline().square(0, 0, 10).square(100, 0, 10), {1, 2}, {0, 0}, 0},
        // Two glyph parts, each with its hole; the second's hole listed first.
        {"two parts", Outline().square(0, 0, 100).square(220, 20, 60).square(20, 20, 60).square(200, 0, 100),
         {1, 3, 4, 2}, {0, 1, 1, 0}, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int l = int(c.depth.size());
        Order r(c.o, l * l);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.order, c.order);
        EXPECT_EQ(r.depth, c.depth);
    }
}

TEST(AutohintContourOrder, MoreThanHalfTheSamplesDecide)
{
    // A box 0..100 and a second contour whose first k sampled points lie in
    // it, the others to its right: five samples for a contour of six points
    // (its last five after its first), three for one of four.
    auto probe = [](int points, int inside) {
        Outline o;
        o.square(0, 0, 100);
        std::vector<std::pair<float, float>> pts;
        // One point fewer than asked for is made, because contour() adds the closing repeat. The
        // heights run from 10 to at most 70, inside the box, so x alone decides. With 6 points and
        // 3 inside, three of the five samples lie in the box and the depth is 1; with 2 inside it
        // is 0.
        for (int k = 0; k < points - 1; ++k)
            pts.push_back({k < inside ? 50.0f : 150.0f, 10.0f + 15.0f * float(k)});
        o.contour(pts);
        Order r(o, 4);
        // The walk clears the rows of the contours it places: the depth
        // keeps the verdict.
        return r.depth[1];
    };
    struct Case {
        int points, inside, depth;
    } cases[] = {{6, 3, 1}, {6, 2, 0}, {4, 2, 1}, {4, 1, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(probe(c.points, c.inside), c.depth) << c.points << " points, " << c.inside << " inside";
}

TEST(AutohintContourOrder, TooManyContoursLeaveTheOrderUntouched)
{
    Outline o;
    for (int k = 0; k < 101; ++k)
        o.square(float(20 * k), 0, 10);
    // 10000 entries are 100 times 100, the matrix for the largest count accepted below. A real
    // order could hold 77 once, but not in every place, so the loop proves that nothing was
    // written.
    Order r(o, 10000, 77);
    EXPECT_EQ(r.status, 1);
    for (int16_t v : r.order)
        ASSERT_EQ(v, 77);
    Outline hundred;
    for (int k = 0; k < 100; ++k)
        hundred.square(float(20 * k), 0, 10);
    EXPECT_EQ(Order(hundred, 10000).status, 0);
}

namespace {

struct Cubic {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    std::vector<int> map;
    int count = 0, status = -1;
    Cubic(const std::vector<int16_t> &types, const std::vector<float> &px, const std::vector<float> &py,
          int capacity = -1)
    {
        const int n = int(types.size());
        std::vector<int16_t> table(64);
        const int cap = 64;
        int st = 0;
        fkhzr_(types.data(), px.data(), py.data(), &n, table.data(), &cap, &st);
        // A point gives at most two cubic points, so twice the count is always enough; a test that
        // wants a tighter limit passes its own.
        const int room = capacity < 0 ? 2 * n : capacity;
        t.assign(size_t(2 * n + 1), 0);
        x.assign(t.size(), 0);
        y.assign(t.size(), 0);
        map.assign(size_t(n), -5);
        qq_to_be_points(table.data(), &n, types.data(), px.data(), py.data(), t.data(), x.data(), y.data(),
                        map.data(), &room, &count, &status);
    }
};

} // namespace

TEST(AutohintCubicPoints, EveryOffCurvePointBecomesTwoControlsAndMapsToTheSecond)
{
    // Start, off-curve, on-curve, off-curve, the start repeated.
    const Cubic c({12, 14, 13, 14, 13}, {0, 60, 120, 60, 0}, {0, 90, 0, -90, 0});
    ASSERT_EQ(c.status, 0);
    ASSERT_EQ(c.count, 7);
    const int16_t types[7] = {12, 14, 14, 15, 14, 14, 15};
    // Each control lies two thirds of the way from its end to the quadratic control: from (0, 0)
    // towards (60, 90) gives (40, 60), and from (120, 0) gives (80, 60).
    const float xs[7] = {0, 40, 80, 120, 80, 40, 0}, ys[7] = {0, 60, 60, 0, -60, -60, 0};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(c.t[size_t(k)], types[k]) << k;
        EXPECT_NEAR(c.x[size_t(k)], xs[k], 1e-4) << k;
        EXPECT_NEAR(c.y[size_t(k)], ys[k], 1e-4) << k;
    }
    EXPECT_EQ(c.map, (std::vector<int>{1, 3, 4, 6, 7}));
    // A control on the line of its ends: both cubic controls at the middle.
    const Cubic flat({12, 14, 13, 13, 13}, {0, 30, 120, 120, 0}, {0, 0, 0, 50, 0});
    ASSERT_EQ(flat.status, 0);
    // The two-thirds rule would put the first control at 20, so this value shows that the straight
    // case is handled separately.
    EXPECT_EQ(flat.x[1], 60.0f);
    EXPECT_EQ(flat.x[2], 60.0f);
}

TEST(AutohintCubicPoints, MalformedContoursAndNoRoomFail)
{
    struct Case {
        const char *name;
        std::vector<int16_t> t;
        // A capacity of -1 takes the default room. The last two cases need 3 + 2 * 2 = 7 points,
        // so 6 fails with 17 and 7 is just enough.
        int capacity, status;
    } cases[] = {
        {"two off-curve points", {12, 14, 14, 13, 13}, -1, 1},
        {"ends off the curve", {12, 13, 13, 14, 14}, -1, 1},
        {"closing control", {12, 13, 14, 13, 14}, -1, 1},
        {"no room", {12, 14, 13, 14, 13}, 6, 17},
        {"room exactly", {12, 14, 13, 14, 13}, 7, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Cubic r(c.t, {0, 60, 120, 60, 0}, {0, 90, 0, -90, 0}, c.capacity);
        EXPECT_EQ(r.status, c.status);
    }
}
