// Dots told apart from bowls and other round contours, and placed on the
// grid with the same number of steps both ways when nearly round.
#include "stemdots.h"
#include "stemfixture.h"
#include "stemmarking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Flag bits of a point. A point with kLinked follows the point whose index stands in its partner
// field.
enum : int32_t { kConvex = 0x8000000, kZonePoint = 0x100000, kLinked = 0x10000 };

// A closed contour of curve points with its four extremes marked by hand:
// 0 top (the start), 1 right, 2 bottom, 3 left, 4 the start repeated.
struct Dot {
    // With lean the right extreme rises against the left one, shift moves the top sideways off the
    // bottom, and bottom lifts the whole contour.
    double w = 300, h = 300, lean = 0, shift = 0, bottom = 0;
    // Used for the top alone, meaning point 0 and its repetition; the other three extremes are
    // always marked convex.
    int32_t convex = kConvex;
    bool straight = false; // point 2 a corner point
    StemOutline outline() const
    {
        StemOutline o;
        o.add(12, float(w / 2 + shift), float(bottom + h));
        o.add(14, float(w), float(bottom + h / 2 + lean));
        o.add(straight ? 13 : 14, float(w / 2), float(bottom));
        o.add(14, 0, float(bottom + h / 2));
        // Has to repeat point 0 exactly, or the contour would not be closed.
        o.add(14, float(w / 2 + shift), float(bottom + h));
        o.first.push_back(0);
        o.second.push_back(0);
        return o;
    }
    // Sets the extreme bits directly, so the dot test can be tried without the marking phase. Call
    // it after setUp; the bits are added to whatever flags are there.
    void mark(StemRecords &r) const
    {
        int32_t *f = r.points.points.flags;
        // The start and its repetition are the same place, so both carry the mark of the top.
        f[0] |= 0x40 | convex;
        f[1] |= 0x10 | kConvex;
        f[2] |= 0x20 | kConvex;
        f[3] |= 0x8 | kConvex;
        f[4] |= 0x40 | convex;
    }
};

// Runs the dot test over the whole contour, points 0 to 4. The four results come in the order top,
// bottom, left, right, with -1 for one not found.
int test(const Dot &d, int points[4])
{
    const StemOutline o = d.outline();
    StemRecords r(o.n());
    setUp(r, o);
    d.mark(r);
    return stemdot_test(&r.points, 0, 4, points);
}

} // namespace

TEST(StemDots, TheTestTellsDotsFromOtherContours)
{
    // Makes a plain dot that differs in one property, so a refusal can be traced to that property.
    auto with = [](auto change) {
        Dot d;
        change(d);
        return d;
    };
    struct Case {
        const char *what;
        Dot dot;
        // 0 for a dot, 1007 for anything else. The pairs 400/401 and 100/101 pin the limits from
        // both sides: the limit itself is still accepted.
        int status;
    } cases[] = {
        {"a round dot", Dot{}, 0},
        {"one straight segment", with([](Dot &d) { d.straight = true; }), 1007},
        {"300 x 400", with([](Dot &d) { d.h = 400; }), 0},
        {"300 x 401", with([](Dot &d) { d.h = 401; }), 1007},
        {"right extreme 100 higher", with([](Dot &d) { d.lean = 100; }), 0},
        {"right extreme 101 higher", with([](Dot &d) { d.lean = 101; }), 1007},
        {"top 101 right of the bottom", with([](Dot &d) { d.shift = 101; }), 1007},
        {"a concave top", with([](Dot &d) { d.convex = 0; }), 1007},
    };
    for (const Case &c : cases) {
        // 9 is no index of this outline and not -1 either, so an entry left unwritten is noticed.
        int points[4] = {9, 9, 9, 9};
        EXPECT_EQ(test(c.dot, points), c.status) << c.what;
        // Contours refused for their proportions still report all four extremes, since those were
        // found first. The straight and the concave case are left out because there the search may
        // end early.
        if (!c.dot.straight && c.dot.convex) {
            EXPECT_EQ(points[0], 0) << c.what << ": the top is the start, standing for its repetition";
            EXPECT_EQ(points[1], 2) << c.what;
            EXPECT_EQ(points[2], 3) << c.what;
            EXPECT_EQ(points[3], 1) << c.what;
        }
    }
    // The points are written as far as they were found.
    int points[4];
    // Point 1 is met before the corner at point 2 ends the search, so the right extreme is known
    // and the bottom is still -1.
    EXPECT_EQ(test(with([](Dot &d) { d.straight = true; }), points), 1007);
    EXPECT_EQ(points[3], 1) << "the right extreme came before the corner point";
    EXPECT_EQ(points[1], -1);

    // Ranges that hold no contour.
    const StemOutline o = Dot{}.outline();
    StemRecords r(o.n());
    setUp(r, o);
    // A single point, an end beyond the outline and a negative start are all answered with 1007.
    EXPECT_EQ(stemdot_test(&r.points, 0, 0, points), 1007);
    EXPECT_EQ(stemdot_test(&r.points, 3, 99, points), 1007);
    EXPECT_EQ(stemdot_test(&r.points, -1, 4, points), 1007);
}

TEST(StemDots, AMarkedCircleIsADot)
{
    // A clockwise outer circle of diameter 300, curve points only: marking
    // finds its four convex extremes; a second contour makes the range two.
    StemOutline o;
    // Steps of 22.5 degrees from the top, with the angle falling so that the contour runs
    // clockwise. The quarter turns land on points 4, 8 and 12, and point 16 repeats the start.
    for (int k = 0; k <= 16; ++k) {
        const double a = M_PI / 2 - 2 * M_PI * k / 16;
        o.add(k == 0 ? 12 : 14, float(150 + 150 * std::cos(a)), float(150 + 150 * std::sin(a)));
    }
    o.first.push_back(0);
    o.second.push_back(0);
    StemRecords r(o.n());
    setUp(r, o);
    StemSegmentCounts counts{};
    stemcounts_clear(&counts);
    ASSERT_EQ(stemextremes(&r.points, &r.params, &counts), 0);
    int points[4];
    EXPECT_EQ(stemdot_test(&r.points, 0, o.n() - 1, points), 0);
    EXPECT_EQ(points[0], 0);
    EXPECT_EQ(points[1], 8);
    EXPECT_EQ(points[2], 12);
    EXPECT_EQ(points[3], 4);
}

namespace {

// A dot with everything stemdot_hint needs: marked points, the two edge lists and, if asked for, a
// zone. The lists are allocated here and freed in the destructor.
struct Hinted {
    StemRecords r;
    StemEdgeList x{}, y{};
    // The order in which stemdot_test reports them: top, bottom, left, right.
    int points[4] = {0, 2, 3, 1};
    double zones[4] = {};
    int16_t kinds[2] = {};
    int status = -1;
    explicit Hinted(const Dot &d) : r(5)
    {
        const StemOutline o = d.outline();
        setUp(r, o);
        d.mark(r);
        EXPECT_EQ(edgelist_new(&x, 2), 0);
        EXPECT_EQ(edgelist_new(&y, 2), 0);
        x.count = y.count = 2;
        const StemPointPart &p = r.points.points;
        // Edge lists run upwards in position, which is another order than that of points: the
        // first two entries fill x, the last two y.
        const int order[4] = {3, 1, 2, 0}; // left, right, bottom, top
        for (int k = 0; k < 2; ++k) {
            x.edges[k].position = p.x[order[k]];
            x.edges[k].firstPoint = order[k];
            y.edges[k].position = p.y[order[2 + k]];
            y.edges[k].firstPoint = order[2 + k];
        }
    }
    ~Hinted()
    {
        edgelist_free(&x);
        edgelist_free(&y);
    }
    // Enters a zone of no thickness, its lower and upper height being equal. The arrays have room
    // for i = 0 and 1, and the parameters merely point to them.
    void zone(int i, double height, int16_t kind)
    {
        zones[2 * i] = height;
        zones[2 * i + 1] = height;
        kinds[i] = kind;
        r.params.zones = zones;
        r.params.zoneKinds = kinds;
        r.params.zoneCount = r.params.zoneCapacity = i + 1;
    }
    int hint()
    {
        status = stemdot_hint(&x, &y, &r.points, &r.params, points);
        // The zone arrays are lent for the one call; afterwards the parameters no longer point
        // into this object.
        r.params.zones = nullptr;
        r.params.zoneKinds = nullptr;
        return status;
    }
    int32_t flags(int p) const { return r.points.points.flags[p]; }
    int partner(int p) const { return r.points.points.partner[p]; }
};

} // namespace

TEST(StemDots, TheHintGivesWholeStepsFromTheBottomOrTheTop)
{
    struct Case {
        const char *what;
        // Width and height share one number of steps when they differ by no more than limitB: 301
        // x 299 becomes 300 both ways. With limitB 10, 330 x 300 differs by 30 and keeps both
        // sizes.
        double w, h, bottom, limitB, step;
        double zoneHeight; // 0: no zone
        int16_t zoneKind;
        // One side is rounded to the grid and the other follows by whole steps: with step 2 a
        // bottom at 11 goes to 12, and the top to 12 + 300 = 312.
        double left, right, low, high; // targets after the hint
        bool topTied;
    } cases[] = {
        {"301 x 299 nearly round", 301, 299, 0, 100, 1, 0, 0, 0, 300, 0, 300, false},
        {"330 x 300 with limit B 10", 330, 300, 0, 10, 1, 0, 0, 0, 330, 0, 300, false},
        {"no zone: bottom rounded", 300, 300, 10.4, 100, 1, 0, 0, 0, 300, 10, 310, false},
        {"a grid step of 0 counts as 1", 300, 300, 10.4, 100, 0, 0, 0, 0, 300, 10, 310, false},
        {"grid step 2", 300, 300, 11, 100, 2, 0, 0, 0, 300, 12, 312, false},
        {"bottom near a bottom zone", 300, 300, 500, 100, 1, 200, 2, 0, 300, 500, 800, false},
        {"only the top near a top zone", 300, 300, 500, 100, 1, 1000, 1, 0, 300, 500, 800, true},
    };
    for (const Case &c : cases) {
        Dot d;
        d.w = c.w;
        d.h = c.h;
        d.bottom = c.bottom;
        Hinted t(d);
        t.r.params.limitB = c.limitB;
        t.r.params.hGridStep = t.r.params.vGridStep = c.step;
        if (c.zoneHeight != 0)
            t.zone(0, c.zoneHeight, c.zoneKind);
        ASSERT_EQ(t.hint(), 0) << c.what;
        EXPECT_EQ(t.x.edges[0].target, c.left) << c.what;
        EXPECT_EQ(t.x.edges[1].target, c.right) << c.what;
        EXPECT_EQ(t.y.edges[0].target, c.low) << c.what;
        EXPECT_EQ(t.y.edges[1].target, c.high) << c.what;
        // The extreme that is tied to the zone or rounded first leads, and the one opposite is
        // linked to it: normally the top to the bottom, the other way round when the top is tied.
        const int tied = c.topTied ? 0 : 2, follower = c.topTied ? 2 : 0;
        if (c.zoneHeight != 0) {
            EXPECT_EQ(t.flags(tied) & (kZonePoint | kLinked), kZonePoint) << c.what;
            // 65535 in the partner field stands for no partner.
            EXPECT_EQ(t.partner(tied), 65535) << c.what;
        } else {
            EXPECT_EQ(t.flags(2) & kZonePoint, 0) << c.what;
        }
        EXPECT_EQ(t.flags(follower) & kLinked, kLinked) << c.what << ": the opposite extreme follows";
        EXPECT_EQ(t.partner(follower), tied) << c.what;
        EXPECT_EQ(t.flags(1) & kLinked, kLinked) << c.what;
        EXPECT_EQ(t.partner(1), 3) << c.what << ": the right extreme follows the left";
    }
    // A list without its two edges leaves the dot alone.
    Hinted t(Dot{});
    // Both lists must hold two edges; with one short, neither direction is touched and the targets
    // keep their 0.
    t.y.count = 1;
    EXPECT_EQ(t.hint(), 0);
    EXPECT_EQ(t.y.edges[0].target, 0);
    EXPECT_EQ(t.x.edges[1].target, 0);
}

TEST(StemDots, RandomContoursNeverFault)
{
    // Random closed contours of random types, marked as the engine marks
    // them: the test answers for every range, the hint places what it calls
    // a dot, and every point it reports lies in the range.
    std::mt19937 rng(145);
    // The type draw serves as a weight: below 4 is half of the draws, below 6 three quarters.
    std::uniform_int_distribution<int> coord(-400, 400), type(0, 7), size(1, 12);
    int dots = 0;
    for (int round = 0; round < 400; ++round) {
        StemOutline o;
        const int points = size(rng);
        // Purely random corners would seldom give a dot, so about half the contours are circles of
        // radius 150 with up to 10 units of jitter each way.
        const bool round_ = type(rng) < 4;
        for (int k = 0; k < points; ++k) {
            const double a = 2 * M_PI * k / points;
            const float px = round_ ? float(150 * std::cos(a)) + float(coord(rng)) / 40 : float(coord(rng));
            const float py = round_ ? float(150 * std::sin(a)) + float(coord(rng)) / 40 : float(coord(rng));
            o.add(k == 0 ? 12 : type(rng) < 6 ? 14 : 13, px, py);
        }
        o.add(14, o.x[0], o.y[0]);
        o.first.push_back(type(rng) % 2);
        o.second.push_back(0);
        StemRecords r(o.n());
        setUp(r, o);
        StemSegmentCounts counts{};
        stemcounts_clear(&counts);
        ASSERT_EQ(stemextremes(&r.points, &r.params, &counts), 0);
        // Ranges that start or end inside the contour are tried as well; they may be refused but
        // must not give any other status.
        for (int first = 0; first < o.n(); ++first)
            for (int last = first; last < o.n(); ++last) {
                int p[4];
                const int status = stemdot_test(&r.points, first, last, p);
                ASSERT_TRUE(status == 0 || status == 1007);
                for (int k = 0; k < 4; ++k)
                    ASSERT_TRUE(p[k] == -1 || (p[k] >= first && p[k] <= last));
                // The hint is tried just for dots that take up the whole contour.
                if (status || first != 0 || last != o.n() - 1)
                    continue;
                ++dots;
                StemEdgeList x{}, y{};
                ASSERT_EQ(edgelist_new(&x, 2), 0);
                ASSERT_EQ(edgelist_new(&y, 2), 0);
                x.count = y.count = 2;
                // The reported order top, bottom, left, right is sorted into left and right for x,
                // bottom and top for y. Only the point indices are filled in, and only the status
                // is checked.
                x.edges[0].firstPoint = p[2];
                x.edges[1].firstPoint = p[3];
                y.edges[0].firstPoint = p[1];
                y.edges[1].firstPoint = p[0];
                EXPECT_EQ(stemdot_hint(&x, &y, &r.points, &r.params, p), 0);
                edgelist_free(&x);
                edgelist_free(&y);
            }
    }
    // Makes sure the hint was really reached, since a run without dots would pass everything
    // above.
    EXPECT_GT(dots, 10);
}
