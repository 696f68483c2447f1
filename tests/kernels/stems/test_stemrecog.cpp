/*
 * Checks the stem recognition calls stemrecog and stemrecog_prepare, and the step that turns a
 * finished stem list into output arrays. Outputs owns the arrays a call writes to and starts its
 * counts and status at -1, so a test can tell an untouched result from an empty one. Tests either
 * send a drawn outline through front(), or fill the records by hand in HandList and run only list
 * building and output. Others make allocations fail at a chosen point, or overwrite the records a
 * thread keeps between calls. Text printed by the calls is captured and compared along with the
 * status.
 */
#include "stemfixture.h"
#include "stemrecog.h"
#include "stemlistbuild.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <cstring>
#include <thread>

namespace {

// The outputs of one front call, with the room the stem display gives.
struct Outputs {
    // Passed by address as the stem limit. It may be 0 or -1 to force an overflow, so the arrays
    // are sized from at least 1 instead.
    int16_t limit;
    // Capacity given to the call for each pair list. pairs1 and pairs2 hold at least one entry
    // even when this is 0, so their data pointers stay usable.
    int room;
    int16_t stemCount = -1, status = -1;
    std::vector<float> coords, widths;
    std::vector<int> kinds, points;
    int count1 = -1, count2 = -1;
    std::vector<std::array<int, 2>> pairs1, pairs2;
    // A limit of 500 gives 4000 widths and kinds, 32000 coordinates and 16000 point numbers; a
    // limit of 0 or -1 still gives 8, 64 and 32. Members are initialised in the order they are
    // declared, so widths must stay declared before kinds and points, which take their size from
    // it.
    explicit Outputs(int16_t lim = 500, int pairRoom = 500)
        : limit(lim), room(pairRoom), coords(size_t(8 * 8 * std::max<int>(lim, 1))),
          widths(size_t(8 * std::max<int>(lim, 1))), kinds(widths.size()), points(4 * widths.size()),
          pairs1(size_t(std::max(pairRoom, 1))), pairs2(size_t(std::max(pairRoom, 1)))
    {
    }
    // Views the vector's storage as the int[2] rows the call expects. The pointer goes stale when
    // the vector reallocates, so resize or assign the list before asking for it.
    int (*p1())[2] { return reinterpret_cast<int (*)[2]>(pairs1.data()); }
    int (*p2())[2] { return reinterpret_cast<int (*)[2]>(pairs2.data()); }
};

// Runs one recognition with each argument by address, as the interface wants, and returns the
// status that the call left in out.status. The number of contour words comes from o.first, so
// o.second must be just as long.
int16_t front(const StemOutline &o, Outputs &out, int16_t mode = 1, float unit = 1000)
{
    const int n = o.n(), words = int(o.first.size());
    stemrecog(&mode, &n, o.first.data(), o.second.data(), &words, o.types.data(), o.x.data(), o.y.data(),
              &out.stemCount, out.coords.data(), out.widths.data(), out.kinds.data(), out.points.data(), &out.limit,
              &out.status, &unit, &out.count1, out.p1(), &out.count2, out.p2(), &out.room);
    return out.status;
}

// A finished stem list filled by hand, as the engine's phases will leave it.
struct HandList {
    StemOutline o;
    std::unique_ptr<StemRecords> r;
    // Sixteen points on the parabola y = x * x, such as point 3 at (3, 9). No two share a
    // position, which matters because pairs are compared by position and not by point number. The
    // records are sized by o.n(), so they are made only once the outline is complete.
    HandList()
    {
        for (int i = 0; i < 16; ++i)
            o.add(i == 0 ? 12 : 14, float(i), float(i * i));
        o.first.push_back(0);
        o.second.push_back(0);
        r = std::make_unique<StemRecords>(o.n());
        setUp(*r, o);
    }
    // A kind 8 stem with its first edge a -> b and second c -> d at the
    // given coordinates (x, y per point in the stem's order).
    void curve(int a, int b, int c, int d, std::vector<float> xy)
    {
        const StemRowList rl = stemtab1_rows(&r->w1, 8);
        // Takes the next free row and counts it in one step, so repeated calls append stems.
        const int row = r->w1.count8++;
        const int p[4] = {a, b, c, d};
        // The coordinate columns run a, c, b, d while the point columns run a, b, c, d. For xy =
        // 10 to 17 the eight columns become 10, 11, 14, 15, 12, 13, 16, 17.
        static const int kSlot[8] = {0, 1, 4, 5, 2, 3, 6, 7};
        for (int k = 0; k < 4; ++k)
            rl.p[k][row] = p[k];
        for (int k = 0; k < 8; ++k)
            rl.c[kSlot[k]][row] = xy[size_t(k)];
        rl.width[row] = 5;
    }
    // The bit is or-ed in, so a point can be an extreme of both axes. Points marked here can form
    // pairs in the first list, those marked by xExtreme in the second.
    void yExtreme(int p) { r->points.points.flags[p] |= 0x20; }
    void xExtreme(int p) { r->points.points.flags[p] |= 0x8; }
    // Builds the list from the rows and flags set so far, then writes it out, so curve() and the
    // marks must come first. The status is only returned: out.status stays at -1 on this path.
    int16_t output(Outputs &out)
    {
        EXPECT_EQ(stemlist_build(&r->points, &r->w1, &r->w2, &r->w3, &r->list), 0);
        return stemrecog_output(&r->list, out.limit, o.n(), o.x.data(), o.y.data(), &out.stemCount,
                                out.coords.data(), out.widths.data(), out.kinds.data(), out.points.data(),
                                &out.count1, out.p1(), &out.count2, out.p2(), out.room);
    }
};

StemOutline letterO()
{
    // Two closed contours of curve points, as a native outline of an "o".
    StemOutline o;
    // Each ring has 12 points 30 degrees apart and a thirteenth that repeats the first position to
    // close it, 26 points in all.
    for (int ring = 0; ring < 2; ++ring) {
        const float r = ring == 0 ? 300 : 200;
        for (int k = 0; k <= 12; ++k) {
            // The minus sign makes the inner ring run the other way round. At k = 3 the outer ring
            // is at (400, 600) and the inner one at (400, 100).
            const double a = 2 * M_PI * k / 12 * (ring == 0 ? 1 : -1);
            o.add(k == 0 ? 12 : k == 12 ? 14 : 14, 400 + r * float(std::cos(a)), 300 + r * float(std::sin(a)));
        }
        o.first.push_back(ring);
        o.second.push_back(0);
    }
    return o;
}

// A ring of curve points from radius outer to inner, k points a turn.
StemOutline ring(float cx, float cy, float outer, float inner, int k)
{
    StemOutline o;
    // Both circles run the same way round, unlike those of letterO; the first word, 0 or 1, marks
    // which is the inner one. Each has k + 1 points, the last closing it, so k = 16 gives 34
    // points.
    for (int side = 0; side < 2; ++side) {
        const float r = side == 0 ? outer : inner;
        for (int j = 0; j <= k; ++j) {
            const double a = 2 * M_PI * j / k;
            o.add(j == 0 ? 12 : 14, cx + r * float(std::cos(a)), cy + r * float(std::sin(a)));
        }
        o.first.push_back(side);
        o.second.push_back(0);
    }
    return o;
}

// Adds the contours of o behind those of to, keeping points and contour words in step. The words
// are copied as they are, not shifted by the contours already there. The two outlines must be
// different objects, since a vector cannot insert a range of itself.
void append(StemOutline &to, const StemOutline &o)
{
    to.types.insert(to.types.end(), o.types.begin(), o.types.end());
    to.x.insert(to.x.end(), o.x.begin(), o.x.end());
    to.y.insert(to.y.end(), o.y.begin(), o.y.end());
    to.first.insert(to.first.end(), o.first.begin(), o.first.end());
    to.second.insert(to.second.end(), o.second.begin(), o.second.end());
}

// The stems and pairs of one front call, for comparing two calls.
std::vector<float> summary(const Outputs &out)
{
    // These four values are there even for a failed call, whose counts of -1 make the loops below
    // add nothing. Each stem adds 14 values and each pair 2, so two results are equal only if
    // counts, order and values agree. A NaN anywhere makes them differ.
    std::vector<float> v = {float(out.status), float(out.stemCount), float(out.count1), float(out.count2)};
    for (int i = 0; i < out.stemCount; ++i) {
        v.insert(v.end(), {float(out.kinds[size_t(i)]), out.widths[size_t(i)]});
        v.insert(v.end(), out.coords.begin() + 8 * i, out.coords.begin() + 8 * i + 8);
        v.insert(v.end(), out.points.begin() + 4 * i, out.points.begin() + 4 * i + 4);
    }
    for (int i = 0; i < out.count1; ++i)
        v.insert(v.end(), {float(out.pairs1[size_t(i)][0]), float(out.pairs1[size_t(i)][1])});
    for (int i = 0; i < out.count2; ++i)
        v.insert(v.end(), {float(out.pairs2[size_t(i)][0]), float(out.pairs2[size_t(i)][1])});
    return v;
}

} // namespace

TEST(StemFront, AnOutlineWithoutStemsGivesNone)
{
    for (int16_t mode : {0, 1}) {
        Outputs out;
        testing::internal::CaptureStdout();
        EXPECT_EQ(front(letterO(), out, mode), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(out.stemCount, 0);
        EXPECT_EQ(out.count1, 0);
        EXPECT_EQ(out.count2, 0);
    }
    // With a limit of 0 the marked curve extremes of the o overflow, and so do
    // the two stems of a square; a square too small for straight edges passes.
    Outputs none(0, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(front(letterO(), none), 6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " stem rcognition overflow ! \n");
    StemOutline square;
    square.polygon({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    Outputs none2(0, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(front(square, none2), 6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " stem rcognition overflow ! \n");
    StemOutline dot;
    dot.polygon({{0, 0}, {0, 5}, {5, 5}, {5, 0}});
    Outputs none3(0, 0);
    EXPECT_EQ(front(dot, none3), 0);
}

TEST(StemFront, LimitZeroOverflowsOnAnyStemOrMark)
{
    struct Case {
        const char *what;
        bool stem, mark;
        int16_t status;
    } cases[] = {{"nothing", false, false, 0}, {"a stem", true, false, 6}, {"a marked point", false, true, 6}};
    for (const Case &c : cases) {
        // A new list for each case, because rows and marks would otherwise add up from one case to
        // the next.
        HandList h;
        if (c.stem)
            h.curve(1, 2, 3, 4, {1, 1, 2, 4, 3, 9, 4, 16});
        if (c.mark)
            h.xExtreme(7);
        Outputs out(0, 0);
        EXPECT_EQ(h.output(out), c.status) << c.what;
        // The stem count still being -1 shows that the overflow is found before this output is
        // written.
        EXPECT_EQ(out.stemCount, c.status ? -1 : 0) << c.what << ": outputs untouched on overflow";
        EXPECT_EQ(out.count1, c.status ? -1 : 0) << c.what;
    }
}

TEST(StemFront, StemsComeOutInDisplayOrder)
{
    HandList h;
    // Eight different values show up any swapped pair of columns. They also differ from the
    // outline's own points, where point 1 lies at (1, 1), so the result must come from the stem
    // list and not be looked up in the outline.
    h.curve(1, 2, 3, 4, {10, 11, 12, 13, 14, 15, 16, 17});
    Outputs out;
    ASSERT_EQ(h.output(out), 0);
    ASSERT_EQ(out.stemCount, 1);
    EXPECT_EQ(out.kinds[0], 8);
    EXPECT_EQ(out.widths[0], 5.0f);
    EXPECT_EQ(std::vector<int>(out.points.begin(), out.points.begin() + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<float>(out.coords.begin(), out.coords.begin() + 8),
              (std::vector<float>{10, 12, 11, 13, 14, 16, 15, 17}))
        << "x1, x2, y1, y2, x3, x4, y3, y4";
}

// Kind 8 stems pair their matching ends: A with C and B with D, or across
// when the second edge runs against the first (more than 90 degrees).
TEST(StemFront, PairsAcrossNinetyDegrees)
{
    // The near-right-angle cases turn c -> d to (0.2, 10) and (-0.2, 10) against a -> b of (10,
    // 0), about 88.9 and 91.1 degrees. In the seam case the edges point to about 179.9 and -153.4
    // degrees: the plain difference is 333.3, but the true angle between them is 26.7, so the ends
    // pair as for one direction.
    struct Case {
        const char *what;
        std::vector<float> xy;
        std::vector<std::array<int, 2>> pairs;
    } cases[] = {
        {"same direction", {0, 0, 10, 0, 0, 5, 10, 5}, {{1, 3}, {2, 4}}},
        {"opposite direction", {0, 0, 10, 0, 10, 5, 0, 5}, {{1, 4}, {2, 3}}},
        {"89 degrees apart", {0, 0, 10, 0, 0, 5, 0.2f, 15}, {{1, 3}, {2, 4}}},
        {"91 degrees apart", {0, 0, 10, 0, 0, 5, -0.2f, 15}, {{1, 4}, {2, 3}}},
        {"across the angle seam", {0, 0, -10, 0.01f, 0, 5, -10, -0.01f}, {{1, 3}, {2, 4}}},
    };
    for (const Case &c : cases) {
        HandList h;
        h.curve(1, 2, 3, 4, c.xy);
        // With the four points all marked on the same axis, only the edge directions decide which
        // ends pair.
        for (int p : {1, 2, 3, 4})
            h.yExtreme(p);
        Outputs out;
        ASSERT_EQ(h.output(out), 0) << c.what;
        ASSERT_EQ(out.count1, 2) << c.what;
        const std::vector<std::array<int, 2>> got(out.pairs1.begin(), out.pairs1.begin() + 2);
        EXPECT_EQ(got, c.pairs) << c.what;
        EXPECT_EQ(out.count2, 0) << c.what << ": none are x extremes";
    }
    // A pair whose ends are not both extremes of one axis is left out.
    HandList h;
    // Both edges run the same way, so A pairs with C and B with D. The first pair is marked in y
    // and the second in x, which gives one entry in each list.
    h.curve(1, 2, 3, 4, {0, 0, 10, 0, 0, 5, 10, 5});
    h.yExtreme(1);
    h.yExtreme(3);
    h.xExtreme(2);
    h.xExtreme(4);
    Outputs out;
    ASSERT_EQ(h.output(out), 0);
    EXPECT_EQ(out.count1, 1);
    EXPECT_EQ(out.count2, 1);
    const std::array<int, 2> second = {2, 4};
    EXPECT_EQ(out.pairs2[0], second);
}

// Only the ends that the sides' directions pair are paired: two extremes
// that would pair only the other way round give no pair.
TEST(StemFront, PairsOnlyTheEndsTheDirectionsMatch)
{
    // In the last case the directions pair 1 with 4, but 1 is an extreme in y and 4 in x, so
    // neither list gets an entry.
    struct Case {
        const char *what;
        std::vector<float> xy;
        std::vector<int> yExtremes, xExtremes;
        std::vector<std::array<int, 2>> pairs1, pairs2;
    } cases[] = {
        {"opposite, A and D extremes", {0, 0, 10, 0, 10, 5, 0, 5}, {1, 4}, {}, {{1, 4}}, {}},
        {"same, A and D extremes", {0, 0, 10, 0, 0, 5, 10, 5}, {1, 4}, {}, {}, {}},
        {"opposite, B and C x extremes", {0, 0, 10, 0, 10, 5, 0, 5}, {}, {2, 3}, {}, {{2, 3}}},
        {"same, B and C x extremes", {0, 0, 10, 0, 0, 5, 10, 5}, {}, {2, 3}, {}, {}},
        {"opposite, A and C extremes", {0, 0, 10, 0, 10, 5, 0, 5}, {1, 3}, {}, {}, {}},
        {"one end of each axis", {0, 0, 10, 0, 10, 5, 0, 5}, {1}, {4}, {}, {}},
    };
    for (const Case &c : cases) {
        HandList h;
        h.curve(1, 2, 3, 4, c.xy);
        for (int p : c.yExtremes)
            h.yExtreme(p);
        for (int p : c.xExtremes)
            h.xExtreme(p);
        Outputs out;
        ASSERT_EQ(h.output(out), 0) << c.what;
        // Must stop the test on a wrong count, since the ranges compared below are built from
        // these counts; an untouched -1 would give an end before the beginning.
        ASSERT_EQ(out.count1, int(c.pairs1.size())) << c.what;
        ASSERT_EQ(out.count2, int(c.pairs2.size())) << c.what;
        using Pairs = std::vector<std::array<int, 2>>;
        EXPECT_EQ(Pairs(out.pairs1.begin(), out.pairs1.begin() + out.count1), c.pairs1) << c.what;
        EXPECT_EQ(Pairs(out.pairs2.begin(), out.pairs2.begin() + out.count2), c.pairs2) << c.what;
    }
}

TEST(StemFront, DuplicatePairsByPosition)
{
    // Points 0, 2 and 5 share the position (0, 0) and points 1 and 3 share (5, 7). So 2,3 repeats
    // 0,1, and 3,5 is the same pair seen from its other end.
    const float x[] = {0, 5, 0, 5, 9, 0};
    const float y[] = {0, 7, 0, 7, 9, 0};
    int pairs[4][2] = {};
    int count = 0;
    struct Step {
        int a, b, countAfter;
    } steps[] = {
        {0, 1, 1}, {2, 3, 1}, // same positions, other point numbers
        {3, 5, 1},            // the same pair reversed
        {0, 4, 2}, {1, 4, 3}, {4, 1, 3},
        {3, 3, 4}, {5, 4, 4}, // the room of four is full
    };
    for (const Step &s : steps) {
        stempair_add(pairs, &count, 4, s.a, s.b, x, y);
        EXPECT_EQ(count, s.countAfter) << s.a << "," << s.b;
    }
    // The pair is stored with the point numbers it was given, not with the first point at that
    // position, which would be 1. A point paired with itself is accepted.
    EXPECT_EQ(pairs[3][0], 3);
    EXPECT_EQ(pairs[3][1], 3);
}

// More kind 8 stems than the pair lists' room: each list stops at its room.
TEST(StemFront, PairListsStayWithinTheirRoom)
{
    // Three stems on points 1 to 12, each with two pairs at positions of their own, give six
    // candidates for a room of five.
    HandList h;
    for (int k = 0; k < 3; ++k)
        h.curve(1 + 4 * k, 2 + 4 * k, 3 + 4 * k, 4 + 4 * k,
                {0, float(k), 10, float(k), 0, float(k + 5), 10, float(k + 5)});
    for (int p = 1; p <= 12; ++p)
        h.yExtreme(p);
    Outputs out(500, 5);
    // The storage grows to six entries while the room passed on stays five, so the sixth shows any
    // write past the room. This has to come before output() takes the pointer.
    out.pairs1.assign(6, {-7, -7});
    ASSERT_EQ(h.output(out), 0);
    EXPECT_EQ(out.count1, 5);
    const std::array<int, 2> untouched = {-7, -7};
    EXPECT_EQ(out.pairs1[5], untouched) << "nothing past the room";
}

TEST(StemFront, MessagesAndStatuses)
{
    StemOutline o = letterO();
    // fail is the number of allocations that succeed before one is refused. The status shows how
    // far the call got: 1 and 2 for early failures, 5 for later ones. With 213 the last allocation
    // fails and with 214 none does, so a change in how many arrays are allocated moves these
    // numbers.
    struct Case {
        int fail;
        int16_t status;
        const char *line;
    } cases[] = {
        {0, 1, " error allocating memory ! \n"},
        {9, 1, " error allocating memory ! \n"},
        {100, 1, " error allocating memory ! \n"},
        {170, 2, " error allocating memory ! \n"},
        {174, 5, " error during stem rcognition ! \n"},
        {213, 5, " error during stem rcognition ! \n"},
        {214, 0, ""},
    };
    for (const Case &c : cases) {
        Outputs out;
        testing::internal::CaptureStdout();
        zovSetAllocFailAfter(c.fail);
        front(o, out);
        // Turns the failures off before anything else allocates; left on, they would reach the
        // following cases and tests.
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.fail;
        EXPECT_EQ(out.status, c.status) << c.fail;
        EXPECT_EQ(out.stemCount, c.status ? -1 : 0);
    }
}

TEST(StemFront, OverflowMessage)
{
    // A limit below every counter: the overflow status and its line.
    Outputs out(-1, 10);
    testing::internal::CaptureStdout();
    EXPECT_EQ(front(letterO(), out), 6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " stem rcognition overflow ! \n");
    EXPECT_EQ(out.stemCount, -1);
}

// Outlines no editor should hold still give a status or no stems.
TEST(StemFront, BadInput)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *what;
        std::vector<int16_t> types;
        std::vector<float> x;
        int words;
    } cases[] = {
        {"no points", {}, {}, 0},
        {"one point", {12}, {1}, 1},
        {"two points", {12, 13}, {1, 2}, 1},
        {"no start point", {13, 14, 14, 13}, {0, 1, 2, 3}, 1},
        {"more starts than words", {12, 13, 12, 13, 12, 13, 13}, {0, 1, 2, 3, 4, 5, 6}, 1},
        {"types 0 and 99", {12, 0, 99, 13, 12}, {0, 10, 20, 30, 0}, 1},
        {"non-finite", {12, 13, 14, 15, 13}, {0, inf, nan, -inf, 0}, 1},
        {"far out", {12, 13, 13, 13, 13}, {0, 1e30f, -1e30f, 1e30f, 0}, 1},
    };
    for (const Case &c : cases) {
        StemOutline o;
        o.types = c.types;
        o.x = c.x;
        // The x values serve for y too, so the points lie on the line y = x and the non-finite
        // values reach both axes.
        o.y = c.x;
        o.first.assign(size_t(c.words), 1);
        o.second.assign(size_t(c.words), 0);
        // Each outline is also tried with mode 5 and a unit of 0. Statuses 0, 5 and 6 are all
        // accepted; what counts is that the call returns and claims no stems when it reports
        // success.
        for (int16_t mode : {0, 1, 5}) {
            Outputs out;
            const int16_t status = front(o, out, mode, 0);
            EXPECT_TRUE(status == 0 || status == 5 || status == 6) << c.what;
            if (status == 0)
                EXPECT_EQ(out.stemCount, 0) << c.what;
        }
    }
    // 30000 points: the most an outline record holds.
    StemOutline big;
    // Each figure has nine corners and a closing point, so 3000 of them make 30000 points. They
    // stand 200 units apart, 60 to a row in 50 rows, and are 100 wide, so they do not overlap.
    for (int k = 0; k < 3000; ++k) {
        std::vector<std::pair<float, float>> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {50, 50}, {20, 80},
                                                       {10, 10}, {30, 30}, {60, 60}};
        for (auto &[x, y] : square) {
            x += float(200 * (k % 60));
            y += float(200 * (k / 60));
        }
        big.polygon(square, k);
    }
    ASSERT_EQ(big.n(), 30000);
    // Its slanted segments make more slanted pairs than the limit of 500.
    Outputs out;
    testing::internal::CaptureStdout();
    EXPECT_EQ(front(big, out, 1, 15000), 6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " stem rcognition overflow ! \n");
    EXPECT_EQ(out.stemCount, -1);
}

TEST(StemFront, CubicOutlines)
{
    // A square and a circle of four cubic segments (BE types: 13 on-curve,
    // 14 control points); the table gives their point counts.
    struct Contour {
        std::vector<int16_t> types;
        std::vector<float> x, y;
    };
    // The usual control point distance for a quarter circle drawn as one cubic, here for a radius
    // of 100 around (400, 0).
    const float k = 0.5523f * 100;
    const Contour square{{12, 13, 13, 13, 13}, {0, 100, 100, 0, 0}, {0, 0, 100, 100, 0}};
    const Contour circle{{12, 14, 14, 13, 14, 14, 13, 14, 14, 13, 14, 14, 13},
                         {500, 500, 400 + k, 400, 400 - k, 300, 300, 300, 400 - k, 400, 400 + k, 500, 500},
                         {0, 0 + k, 100, 100, 100, 0 + k, 0, -k, -100, -100, -100, -k, 0}};
    // Two leading words, then six for each contour. The second word is the length of the whole
    // table, known only at the end: 2 + 2 * 6 = 14.
    std::vector<int16_t> types, table = {0, 0};
    std::vector<float> x, y;
    int first = 1;
    for (const Contour *c : {&square, &circle}) {
        types.insert(types.end(), c->types.begin(), c->types.end());
        x.insert(x.end(), c->x.begin(), c->x.end());
        y.insert(y.end(), c->y.begin(), c->y.end());
        const int count = int(c->types.size());
        // The first point, counted from 1, is stored as 2 * first + 1, split into the bits above
        // the lowest 11 and those 11 bits. The square starts at 1 and gives 0 and 3, the circle at
        // 6 and gives 0 and 13. The last word is the number of points.
        table.insert(table.end(), {int16_t((2 * first + 1) >> 11), int16_t((2 * first + 1) & 0x7FF), 1, 0, 0,
                                   int16_t(count)});
        first += count;
    }
    table[1] = int16_t(table.size());
    const int n = int(types.size()), words = 2;
    const int firstWords[2] = {0, 0}, secondWords[2] = {0, 0};
    struct Case {
        const char *what;
        int n;
        // With five points before it, a claim of 40 would need 45 points where the outline has 18,
        // hence status 4. A claim of 5 stays inside and is accepted.
        int tableCount; // the point count of the second contour in the table
        int16_t status;
    } cases[] = {
        {"as read", n, 13, 0},
        {"a table that claims more points", n, 40, 4},
        {"a table that claims fewer points", n, 5, 0},
        {"more points than the work arrays", 30001, 13, 3},
    };
    for (const Case &c : cases) {
        std::vector<int16_t> t = table;
        // The last word of the table is the circle's point count.
        t.back() = int16_t(c.tableCount);
        std::vector<float> cx = x, cy = y;
        // The arrays grow with the claimed count, so 30001 is refused because of the work arrays'
        // size and not because the input is short. The added points are at (0, 0) with type 13.
        cx.resize(size_t(std::max(n, c.n)));
        cy.resize(cx.size());
        std::vector<int16_t> ct = types;
        ct.resize(cx.size(), 13);
        Outputs out;
        int16_t mode = 1;
        const float unit = 1000;
        testing::internal::CaptureStdout();
        stemrecog_prepare(&mode, t.data(), &c.n, firstWords, secondWords, &words, ct.data(), cx.data(), cy.data(),
                          &out.stemCount, out.coords.data(), out.widths.data(), out.kinds.data(),
                          out.points.data(), &out.limit, &out.status, &unit, &out.count1, out.p1(), &out.count2,
                          out.p2(), &out.room);
        // Capture ends before the checks, so that their failure messages are not swallowed and the
        // next case can start a new capture.
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.status, c.status) << c.what;
        EXPECT_EQ(printed, c.status ? " error allocating memory ! \n" : "") << c.what;
        if (!c.status) {
            // The square runs counter-clockwise, against the sense an outer
            // contour has here: its sides face away from each other and each
            // stays a lone edge, a stem of width 0.
            EXPECT_GT(out.stemCount, 0) << c.what;
            for (int i = 0; i < out.stemCount; ++i) {
                EXPECT_TRUE(out.kinds[size_t(i)] == 1 || out.kinds[size_t(i)] == 2) << c.what;
                EXPECT_EQ(out.widths[size_t(i)], 0) << c.what;
            }
            EXPECT_EQ(out.count1, 0) << c.what;
        }
    }
}

// The cubic front's three work arrays failing in turn: status 1, the
// allocator's line on standard error and the front's on standard output.
TEST(StemFront, CubicWorkArraysWithoutMemory)
{
    // One contour in the layout of CubicOutlines: 8 words in all, first point 1 stored as 0 and 3,
    // and 5 points.
    const std::vector<int16_t> table = {0, 8, 0, 3, 1, 0, 0, 5};
    const std::vector<int16_t> types = {12, 13, 13, 13, 13};
    std::vector<float> x = {0, 100, 100, 0, 0}, y = {0, 0, 100, 100, 0};
    const int n = 5, words = 1, firstWords[1] = {0}, secondWords[1] = {0};
    const float unit = 1000;
    // The sizes are 30000 entries of two bytes, then twice 30000 of four bytes. They do not depend
    // on the five points given.
    struct Case {
        int fail;
        const char *err;
    } cases[] = {{0, "<zovmalloc> malloc failed for 60000 bytes\n"},
                 {1, "<zovmalloc> malloc failed for 120000 bytes\n"},
                 {2, "<zovmalloc> malloc failed for 120000 bytes\n"}};
    for (const Case &c : cases) {
        Outputs out;
        int16_t mode = 1;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        zovSetAllocFailAfter(c.fail);
        stemrecog_prepare(&mode, table.data(), &n, firstWords, secondWords, &words, types.data(), x.data(), y.data(),
                          &out.stemCount, out.coords.data(), out.widths.data(), out.kinds.data(), out.points.data(),
                          &out.limit, &out.status, &unit, &out.count1, out.p1(), &out.count2, out.p2(), &out.room);
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.fail;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), " error allocating memory ! \n") << c.fail;
        EXPECT_EQ(out.status, 1) << c.fail;
        EXPECT_EQ(out.stemCount, -1) << c.fail;
    }
}

// A counter past 65535 would pass as small once cut to 16 bits; it is
// compared whole.
TEST(StemFront, CountersAreComparedWhole)
{
    // Cut to 16 bits, 65536 would become 0 and 65539 would become 3, both under the limit of 500.
    // A counter equal to the limit passes, and so does a negative one.
    for (int counter : {500, 501, 65536, 65536 + 3, -70000}) {
        HandList h;
        // Built here and not through HandList::output, which builds and writes in one go and
        // leaves no moment to change a counter between the two.
        ASSERT_EQ(stemlist_build(&h.r->points, &h.r->w1, &h.r->w2, &h.r->w3, &h.r->list), 0);
        h.r->list.counters[STEMS_XEXTREMES] = counter;
        Outputs out;
        const int16_t status = stemrecog_output(&h.r->list, out.limit, h.o.n(), h.o.x.data(), h.o.y.data(),
                                                &out.stemCount, out.coords.data(), out.widths.data(),
                                                out.kinds.data(), out.points.data(), &out.count1, out.p1(),
                                                &out.count2, out.p2(), out.room);
        EXPECT_EQ(status, counter > 500 ? 6 : 0) << counter;
    }
}

// The records a thread lends to each recognition come back holding what the
// last one left: the stems found must not depend on it. Each outline is
// recognised on a fresh thread (records obtained cleared), then again after
// every array of the records lent has been filled with -1 (NaN for the
// coordinates), and after a larger outline with stems of several kinds has
// used them.
TEST(StemFront, RecordsLentAgainGiveTheSameStems)
{
    // The shapes differ so that several kinds of stem turn up: an upright bar, two slanted bars, a
    // ring, a ring with a bar at its left edge, and a circle around a diamond.
    StemOutline stroke, slanted, ringO = ring(1500, 400, 330, 240, 16), diamond;
    stroke.polygon({{0, 0}, {0, 700}, {90, 700}, {90, 0}}, 1);
    slanted.polygon({{300, 0}, {400, 0}, {800, 700}, {700, 700}}, 0);
    slanted.polygon({{900, 0}, {1000, 0}, {1400, 700}, {1300, 700}}, 1);
    for (int j = 0; j <= 16; ++j) {
        const double a = 2 * M_PI * j / 16;
        diamond.add(j == 0 ? 12 : 14, 3500 + 330 * float(std::cos(a)), 400 + 330 * float(std::sin(a)));
    }
    diamond.first.push_back(0);
    diamond.second.push_back(0);
    diamond.polygon({{3500, 140}, {3760, 400}, {3500, 660}, {3240, 400}}, 1);
    StemOutline bowl = ring(2500, 400, 330, 240, 16);
    bowl.polygon({{2170, 0}, {2170, 800}, {2260, 800}, {2260, 0}}, 1);
    StemOutline all;
    for (const StemOutline *o : {&stroke, &slanted, &ringO, &bowl, &diamond})
        append(all, *o);
    // Takes the thread's records, overwrites them and gives them back for the next recognition on
    // the same thread.
    const auto spoil = [](int n) {
        StemRecordSet r;
        ASSERT_EQ(stemrecords_take(&r, n), 0);
        // Records that are not kept would be dropped afterwards, and the next call would never see
        // the filled values.
        ASSERT_TRUE(r.kept);
        int filled = 0;
        const auto fill = [n, &filled](const auto &arrays) {
            for (auto *a : arrays) {
                // Bytes of 0xFF read as -1 in the integer arrays and as NaN in the float and
                // double ones. Each array must have room for at least n entries.
                std::memset(a, 0xFF, size_t(n) * sizeof(*a));
                ++filled;
            }
        };
        StemPointTable &t = r.points;
        fill(std::array{t.groupEnds, t.contourEnds, t.points.flags, t.points.partner, t.spare});
        fill(std::array{t.contourFlags, t.firstWords, t.secondWords});
        fill(std::array{t.points.x, t.points.y});
        // Spans let member arrays of different lengths share one loop; integer and double arrays
        // need separate loops, because a list holds one element type.
        for (const auto &arrays : {std::span<int *const>(r.w1.ints1), std::span<int *const>(r.w1.ints2),
                                   std::span<int *const>(r.w1.ints3), std::span<int *const>(r.w1.ints4),
                                   std::span<int *const>(r.w2.ints1), std::span<int *const>(r.list.p),
                                   std::span<int *const>(r.list.slanted), std::span<int *const>(r.w3.horizontal.p),
                                   std::span<int *const>(r.w3.vertical.p)})
            fill(arrays);
        fill(std::array{r.w2.ints2, r.w2.ints3, r.list.kind, r.list.yExtremes, r.list.xExtremes, r.list.yPeaks,
                        r.list.xPeaks});
        fill(r.list.t);
        for (const auto &arrays :
             {std::span<double *const>(r.w1.doubles1), std::span<double *const>(r.w1.doubles2),
              std::span<double *const>(r.w2.coords), std::span<double *const>(r.list.c),
              std::span<double *const>(r.list.slantedXY), std::span<double *const>(r.list.yExtXY),
              std::span<double *const>(r.list.xExtXY), std::span<double *const>(r.list.yPeakXY),
              std::span<double *const>(r.list.xPeakXY), std::span<double *const>(r.w3.horizontal.c),
              std::span<double *const>(r.w3.vertical.c), std::span<double *const>(r.scratch.a)})
            fill(arrays);
        fill(std::array{r.list.width});
        // A fixed total, so that an array added to or lost from the groups walked here is noticed.
        EXPECT_EQ(filled, 174) << "every array of the records";
        stemrecords_give(&r);
    };
    for (int16_t mode : {0, 1, 2, 3})
        for (const StemOutline *o : {&stroke, &slanted, &ringO, &bowl, &diamond, &all}) {
            std::vector<float> clean, spoilt, again;
            // The records belong to a thread, so a new thread makes the first call start without
            // any left from an earlier round. The order matters: clean call, spoiling, second
            // call, larger outline, third call.
            std::thread([&] {
                Outputs a, b, c, other;
                front(*o, a, mode);
                // Sized for the largest outline, so the same records can serve each of the calls
                // that follow.
                spoil(all.n());
                front(*o, b, mode);
                front(all, other, mode);
                front(*o, c, mode);
                clean = summary(a);
                spoilt = summary(b);
                again = summary(c);
            }).join();
            ASSERT_GE(clean.size(), 4u);
            // Without this, three calls that failed in the same way would count as equal.
            EXPECT_EQ(clean[0], 0) << mode;
            EXPECT_EQ(spoilt, clean) << "mode " << mode << ", " << o->n() << " points";
            EXPECT_EQ(again, clean) << "mode " << mode << ", " << o->n() << " points";
        }
}
