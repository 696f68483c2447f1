// Channelizing: nearly equal on-curve coordinates snapped to common values,
// curve points following, slanted glyphs set upright and back, excluded
// points, open and one-point contours left alone, full group lists reusing
// their last entry; the back-end's formats, selection and refusals.
#include "channelizedriver.h"

#include "kyvcorrfixtures.h"
#include "rwbcharacter.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

struct ChanRun {
    std::vector<float> header = std::vector<float>(RWB_HEADER_SIZE, 0);
};

std::vector<float> boxHeader(const CorrOutline &o)
{
    std::vector<float> h(RWB_HEADER_SIZE, 0);
    h[RWB_H_POINT_COUNT] = float(o.count());
    h[RWB_H_XMIN] = *std::min_element(o.x.begin(), o.x.end());
    h[RWB_H_XMAX] = *std::max_element(o.x.begin(), o.x.end());
    h[RWB_H_LSB] = h[RWB_H_XMIN];
    h[RWB_H_RSB] = 50;
    return h;
}

// The kernel as the back-end runs it: find, slant mode 1, no extras.
ChanRun channelize(CorrOutline &o, float tolerance, float slant = 0, int capacity = kChannelGroups,
                   std::vector<float> extraX = {})
{
    EXPECT_EQ(o.finish(), 0);
    ChanRun r;
    r.header = boxHeader(o);
    std::vector<float> xl(size_t(capacity) + 1, -1), yl(xl.size(), -1), wc(size_t(o.count()));
    const int n = o.count(), none = 0, mode = 1, extras = int(extraX.size());
    const float unused = 0;
    int find = 1;
    EXPECT_EQ(chankernel(o.types.data(), o.x.data(), o.y.data(), &n, xl.data(), yl.data(),
                         &capacity, wc.data(), r.header.data(), o.table.data(), &find, &none,
                         &none, nullptr, nullptr, &tolerance, &slant, &mode, &extras,
                         extraX.data(), &unused, &unused, &unused),
              0);
    return r;
}

TEST(Channelize, OnCurvePointsShareValues)
{
    struct Case {
        const char *what;
        std::vector<std::vector<std::pair<float, float>>> contours;
        float tolerance;
        std::vector<float> x; // x of every point after, closing points included
        std::vector<float> extraX = {};
    } cases[] = {
        {"stems 60 apart, tolerance 100",
         {{{1000, 0}, {1200, 2000}, {1060, 4000}, {-500, 6000}}},
         100,
         {1030, 1200, 1030, -500, 1030}},
        {"stems 60 apart, tolerance 50",
         {{{1000, 0}, {1200, 2000}, {1060, 4000}, {-500, 6000}}},
         50,
         {1000, 1200, 1060, -500, 1000}},
        // Channels 40 (0 with 80) and 120 (80 with 160): 80 takes 40, then
        // 120; 0 lies 120 from the later channel and keeps 40, so that no
        // point moves farther than the tolerance.
        {"0, 80 and 160: channels 40 and 120",
         {{{0, 0}, {80, 2000}, {160, 4000}, {-900, 6000}}},
         100,
         {40, 120, 120, -900, 40}},
        {"tolerance 0 joins equal values only",
         {{{10, 0}, {10, 2000}, {11, 4000}, {500, 6000}}},
         0,
         {10, 10, 11, 500, 10}},
        // Channels 100 and 130 from two contours: a point at 100 takes 100,
        // then 130, which lies within the tolerance of it.
        {"channels 100 and 130 at tolerance 100, the later wins",
         {{{100, 0}, {100, 2000}, {-3000, 4000}}, {{130, 8000}, {130, 10000}, {3000, 12000}}},
         100,
         {130, 130, -3000, 130, 130, 130, 3000, 130}},
        {"an extra position takes the channel near it",
         {{{1000, 0}, {1040, 2000}, {-500, 4000}}},
         100,
         {1100, 1100, -500, 1100},
         {1100}},
    };
    for (const Case &c : cases) {
        CorrOutline o;
        for (const auto &pts : c.contours)
            o.polygon(pts);
        const std::vector<float> y0 = o.y;
        const std::vector<int16_t> t0 = o.types;
        channelize(o, c.tolerance, 0, kChannelGroups, c.extraX);
        EXPECT_EQ(o.x, c.x) << c.what;
        EXPECT_EQ(o.y, y0) << c.what;
        EXPECT_EQ(o.types, t0) << c.what << ": every mark removed";
    }
}

TEST(Channelize, CurvePointsFollowTheirAnchors)
{
    // A bowl: two corners at x 0 and 1030 with curve points between; the
    // right corner snaps to its partner at 1000 and the curve points are
    // stretched proportionally; the curve point that turns back in x is
    // fixed.
    CorrOutline o;
    o.contour({{0, 1000, 13},
               {300, 300, 14},
               {500, 0, 14},
               {700, 300, 14},
               {1030, 1000, 13},
               {1000, 2000, 13},
               {0, 2000, 13}});
    const std::vector<float> x0 = o.x;
    channelize(o, 40);
    EXPECT_EQ(o.x[4], 1015.0f);
    EXPECT_EQ(o.x[5], 1015.0f);
    const float ratio = 1015.0f / 1030.0f;
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(o.x[size_t(i)], x0[size_t(i)] * ratio, 1e-3f) << i;

    // The same bowl started on its bottom curve point: the start moves with
    // the run and its closing copy with it.
    CorrOutline s;
    s.contour({{500, 0, 14},
               {700, 300, 14},
               {1030, 1000, 13},
               {1000, 2000, 13},
               {0, 2000, 13},
               {0, 1000, 13},
               {300, 300, 14}});
    channelize(s, 40);
    EXPECT_EQ(s.x[2], 1015.0f);
    EXPECT_NEAR(s.x[0], 500 * ratio, 1e-3f);
    EXPECT_EQ(s.x.back(), s.x[0]);
    EXPECT_EQ(s.y.back(), s.y[0]);

    // A corner kept in place (excluded) at x 1000 and a corner one unit
    // beyond it that snaps 99.5 units onto the channel of another contour,
    // with a curve point between them far out at x 3000: the ratio -98.5
    // would fling it by about 197000 units; it follows the anchors' shifts
    // instead and no point moves farther than the tolerance.
    CorrOutline w;
    w.polygon({{870, 10000}, {933, 12000}, {-5000, 15000}});
    w.contour({{0, 0, 13},
               {1000, 100, 13},
               {3000, 500, 14},
               {1001, 1000, 13},
               {5000, 3000, 13},
               {5000, -3000, 13}});
    w.types[5] = int16_t(w.types[5] + 1000);
    const std::vector<float> wx0 = w.x, wy0 = w.y;
    channelize(w, 100);
    EXPECT_EQ(w.x[5], 1000.0f);
    EXPECT_EQ(w.x[7], 901.5f);
    for (size_t i = 0; i < w.x.size(); ++i) {
        EXPECT_LE(std::fabs(w.x[i] - wx0[i]), 100.0f) << i;
        EXPECT_LE(std::fabs(w.y[i] - wy0[i]), 100.0f) << i;
    }
}

TEST(Channelize, SlantedGlyph)
{
    // Slant factor -0.2 (a forward-leaning italic angle is negative): the two
    // edges of an italic stem are one channel once upright; an untouched
    // point comes back exactly.
    CorrOutline o;
    o.polygon({{0, 0}, {500, 0}, {705, 1000}, {5000, 1017}, {200, 3000}, {-1000, 7000}});
    const std::vector<float> x0 = o.x;
    const ChanRun r = channelize(o, 10, -0.2f);
    EXPECT_EQ(o.x[1], 502.5f); // 500 and 705 - 200 meet at 502.5 upright
    EXPECT_EQ(o.x[2], 702.5f);
    EXPECT_EQ(o.x[3], x0[3]);
    EXPECT_EQ(o.x[5], x0[5]);
    // The header box is recomputed over the points and the references kept.
    EXPECT_EQ(r.header[RWB_H_XMIN], -1000.0f);
    EXPECT_EQ(r.header[RWB_H_XMAX], 5000.0f);
    EXPECT_EQ(r.header[RWB_H_RSB], 50.0f);
}

TEST(Channelize, AngleZeroSkipsTheSlant)
{
    // A header whose box disagrees with the points shows whether the slant
    // ran: the slant recomputes it even when no point shifts.
    struct Case {
        float slant;
        bool recomputed;
    } cases[] = {{0, false}, {1e-7f, true}, {-1e-7f, true}};
    for (const Case &c : cases) {
        CorrOutline o;
        o.polygon({{0, 0}, {500, 0}, {500, 700}});
        ASSERT_EQ(o.finish(), 0);
        std::vector<float> h = boxHeader(o);
        h[RWB_H_XMIN] = -77;
        h[RWB_H_XMAX] = 777;
        std::vector<float> xl(kChannelGroups), yl(kChannelGroups), wc(size_t(o.count()));
        const std::vector<float> x0 = o.x;
        const int n = o.count(), none = 0, mode = 1, cap = kChannelGroups;
        const float tol = 10, unused = 0;
        int find = 1;
        chankernel(o.types.data(), o.x.data(), o.y.data(), &n, xl.data(), yl.data(), &cap,
                   wc.data(), h.data(), o.table.data(), &find, &none, &none, nullptr, nullptr,
                   &tol, &c.slant, &mode, &none, nullptr, &unused, &unused, &unused);
        EXPECT_EQ(o.x, x0) << c.slant;
        EXPECT_EQ(h[RWB_H_XMIN], c.recomputed ? 0.0f : -77.0f) << c.slant;
        EXPECT_EQ(h[RWB_H_XMAX], c.recomputed ? 500.0f : 777.0f) << c.slant;
    }
}

TEST(Channelize, PointsThatStayOut)
{
    // Excluded points (+1000, as the back-end marks unselected ones) neither
    // move nor pull others.
    CorrOutline o;
    o.polygon({{0, 0}, {50, 2000}, {90, 4000}, {-900, 6000}});
    o.types[1] = int16_t(o.types[1] + 1000);
    channelize(o, 100);
    EXPECT_EQ(o.x[1], 50.0f);
    EXPECT_EQ(o.types[1], 13);
    EXPECT_EQ(o.x[0], 45.0f);
    EXPECT_EQ(o.x[2], 45.0f);

    // An excluded closing point holds its start as well: the two copies of
    // the start never part, and the start seeds no channel for the others.
    CorrOutline s;
    s.polygon({{0, 0}, {40, 2000}, {-900, 4000}});
    s.types[3] = int16_t(s.types[3] + 1000);
    channelize(s, 100);
    EXPECT_EQ(s.x[0], 0.0f);
    EXPECT_EQ(s.x[3], 0.0f);
    EXPECT_EQ(s.x[1], 40.0f);
    EXPECT_EQ(s.types[3], 13);

    // An open contour and a one-point contour beside a closed one whose
    // points lie within the tolerance of theirs: only the closed one moves.
    CorrOutline m;
    m.polygon({{0, 0}, {8, 3000}, {-900, 6000}});
    m.starts.push_back(m.count() + 1);
    m.put(12, 3, 500);
    m.put(13, 5, 3500);
    m.put(13, 900, 5000);
    m.starts.push_back(m.count() + 1);
    m.put(12, 6, 1000);
    const std::vector<float> x0 = m.x, y0 = m.y;
    channelize(m, 10);
    EXPECT_EQ(m.x[0], 4.0f);
    EXPECT_EQ(m.x[1], 4.0f);
    for (size_t i = 4; i < m.x.size(); ++i) {
        EXPECT_EQ(m.x[i], x0[i]) << i;
        EXPECT_EQ(m.y[i], y0[i]) << i;
    }
}

TEST(Channelize, FullGroupListsReuseTheirLastEntry)
{
    // Three x groups (the start with 5, 5 with the closing copy, 1000 with
    // 1006) and room for one: each group's value overwrites the one before,
    // so only the last group is lined up; with room, all are.
    struct Case {
        int capacity;
        std::vector<float> x;
    } cases[] = {
        {1, {0, 5, 1003, 1003, -5000, 0}},
        {8, {2.5f, 2.5f, 1003, 1003, -5000, 2.5f}},
    };
    for (const Case &c : cases) {
        CorrOutline o;
        o.polygon({{0, 0}, {5, 2000}, {1000, 4000}, {1006, 6000}, {-5000, 8000}});
        channelize(o, 10, 0, c.capacity);
        EXPECT_EQ(o.x, c.x) << c.capacity;
    }
}

struct Square {
    CorrOutline o;
    std::vector<float> header;
    explicit Square(const std::vector<std::pair<float, float>> &pts = {{0, 0}, {1000, 0}, {1040, 2000},
                                                                      {-500, 3000}})
    {
        o.polygon(pts);
        EXPECT_EQ(o.finish(), 0);
        header = boxHeader(o);
    }
    int run(int format, float tol, float angle, const int32_t *sel = nullptr)
    {
        int n = o.count();
        const int status = pivra_channelize(format, header.data(), o.table.data(), &n,
                                            o.types.data(), o.x.data(), o.y.data(), n, &tol,
                                            &angle, sel);
        EXPECT_EQ(n, o.count()) << "the count stays";
        return status;
    }
};

TEST(ChannelizeBackEnd, FormatsAndRefusals)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char *what;
        int format;
        float tolerance;
        int status;
        const char *out;
        bool moved;
    } cases[] = {
        {"ZR", RWB_FORMAT_ZR, 100, 0, "", true},
        {"BE", RWB_FORMAT_BE, 100, 0, "", true},
        {"QQ", RWB_FORMAT_QQ, 100, 0, "", true},
        {"bitmap", RWB_FORMAT_BITMAP, 100, 2, "Unknown format 5\n", false},
        {"unset", RWB_FORMAT_UNSET, 100, 2, "Unknown format 0\n", false},
        {"tolerance 0", RWB_FORMAT_ZR, 0, 0, "", false},
        {"negative tolerance", RWB_FORMAT_ZR, -1, CHANNELIZE_BAD_TOLERANCE, "", false},
        {"huge tolerance", RWB_FORMAT_ZR, 1e30f, CHANNELIZE_BAD_TOLERANCE, "", false},
        {"infinite tolerance", RWB_FORMAT_ZR, inf, CHANNELIZE_BAD_TOLERANCE, "", false},
        {"tolerance not a number", RWB_FORMAT_ZR, std::nanf(""), CHANNELIZE_BAD_TOLERANCE, "",
         false},
    };
    for (const Case &c : cases) {
        Square s;
        const std::vector<float> x0 = s.o.x, y0 = s.o.y, h0 = s.header;
        const std::vector<int16_t> t0 = s.o.types;
        testing::internal::CaptureStdout();
        EXPECT_EQ(s.run(c.format, c.tolerance, 0), c.status) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.what;
        EXPECT_EQ(s.o.x != x0, c.moved) << c.what;
        EXPECT_EQ(s.o.y, y0) << c.what;
        EXPECT_EQ(s.o.types, t0) << c.what;
        if (!c.moved)
            EXPECT_EQ(s.header, h0) << c.what;
    }

    // Missing work areas: status 100 before any point or mark is touched.
    Square s;
    const std::vector<float> x0 = s.o.x;
    const std::vector<int16_t> t0 = s.o.types;
    zovSetAllocFailAfter(0);
    const int status = s.run(RWB_FORMAT_BE, 100, 0.2f);
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(status, CHANNELIZE_NO_MEMORY);
    EXPECT_EQ(s.o.x, x0);
    EXPECT_EQ(s.o.types, t0);
    // Missing arrays and an empty outline.
    int n = s.o.count();
    const float tol = 100, angle = 0;
    EXPECT_EQ(pivra_channelize(RWB_FORMAT_ZR, s.header.data(), s.o.table.data(), &n, nullptr,
                               s.o.x.data(), s.o.y.data(), n, &tol, &angle, nullptr),
              CHANNELIZE_MISSING_ARRAY);
    EXPECT_EQ(pivra_channelize(RWB_FORMAT_ZR, s.header.data(), s.o.table.data(), &n,
                               s.o.types.data(), s.o.x.data(), s.o.y.data(), n, nullptr, &angle,
                               nullptr),
              CHANNELIZE_MISSING_ARRAY);
    n = 0;
    EXPECT_EQ(pivra_channelize(RWB_FORMAT_ZR, s.header.data(), s.o.table.data(), &n,
                               s.o.types.data(), s.o.x.data(), s.o.y.data(), 0, &tol, &angle,
                               nullptr),
              0);
    EXPECT_EQ(s.o.x, x0);
}

TEST(ChannelizeBackEnd, ItalicAngleIsBounded)
{
    // (0, 0) and (-5668, 1000) lie 3 units apart along 80 degrees, not along
    // 85: angles beyond 80 degrees work as 80, so the two line up; a right
    // angle would send the points to the limits of a float and lose them.
    // No angle at all works as 0.
    const double rad = 3.14159265358979323846 / 180;
    const std::vector<std::pair<float, float>> pts = {{0, 0}, {-5668, 1000}, {4000, 3000}};
    Square at80(pts), at0(pts);
    at80.run(RWB_FORMAT_ZR, 10, float(80 * rad));
    at0.run(RWB_FORMAT_ZR, 10, 0);
    EXPECT_EQ(at80.o.x[0], 1.5f);
    EXPECT_EQ(at80.o.x[1], -5669.5f);
    EXPECT_EQ(at80.o.x[2], 4000.0f) << "an untouched point comes back exactly";
    EXPECT_EQ(at0.o.x, Square(pts).o.x);
    struct Case {
        const char *what;
        float angle;
        const Square &expected;
    } cases[] = {
        {"85 degrees", float(85 * rad), at80},
        {"a right angle", float(90 * rad), at80},
        {"not a number", std::nanf(""), at0},
        {"infinite", std::numeric_limits<float>::infinity(), at0},
    };
    for (const Case &c : cases) {
        Square s(pts);
        EXPECT_EQ(s.run(RWB_FORMAT_ZR, 10, c.angle), 0) << c.what;
        EXPECT_EQ(s.o.x, c.expected.o.x) << c.what;
        EXPECT_EQ(s.o.y, c.expected.o.y) << c.what;
    }
}

TEST(ChannelizeBackEnd, Selection)
{
    // With a selection only the selected points can take a channel.
    Square s;
    const int n = s.o.count();
    std::vector<int32_t> sel(size_t(n), 0);
    sel[2] = 1;
    EXPECT_EQ(s.run(RWB_FORMAT_ZR, 100, 0, sel.data()), 0);
    EXPECT_EQ(s.o.x[1], 1000.0f);
    EXPECT_EQ(s.o.x[2], 1040.0f); // its partner is held, so it has nothing to join
    sel.assign(size_t(n), 0);
    EXPECT_EQ(s.run(RWB_FORMAT_ZR, 100, 0, sel.data()), 0);
    EXPECT_EQ(s.o.x[1], 1020.0f);
    EXPECT_EQ(s.o.x[2], 1020.0f);

    // In a BE outline an on-curve point between two control points never
    // moves by grouping, while the corners do.
    CorrOutline be;
    be.contour({{0, 0, 13}, {1000, 0, 13}, {1000, 300, 14}, {1030, 700, 14}, {1030, 1000, 15},
                {1030, 1300, 14}, {1000, 1700, 14}, {1050, 2000, 13}, {-500, 3000, 13}});
    ASSERT_EQ(be.finish(), 0);
    std::vector<float> header = boxHeader(be);
    int count = be.count();
    const float tol = 100, angle = 0;
    EXPECT_EQ(pivra_channelize(RWB_FORMAT_BE, header.data(), be.table.data(), &count,
                               be.types.data(), be.x.data(), be.y.data(), 0, &tol, &angle,
                               nullptr),
              0);
    EXPECT_EQ(be.x[4], 1030.0f);
    EXPECT_EQ(be.types[4], 15);
    EXPECT_EQ(be.x[1], be.x[7]);
}

} // namespace

namespace {

TEST(ChannelizeBackEnd, ContoursThatWouldFoldKeepTheirPoints)
{
    // A short flat edge and the short curve after it lie within 10 units in
    // x and in y: lined up, all three ends would meet in one point and the
    // curve would loop round it. The ends where it would fold are held, while
    // the rest of that contour (x 600 and 606) and the stem of the other
    // contour, 4 units out of true, are still lined up.
    CorrOutline o;
    o.contour({{0, 0, 13},
               {142, 435, 13},
               {149, 435, 13},
               {151, 436, 14},
               {153, 435, 14},
               {155, 434, 13},
               {300, 0, 13},
               {600, -300, 13},
               {606, -600, 13},
               {0, -600, 13}});
    const size_t stem = o.x.size();
    o.polygon({{1000, 2000}, {2000, 2000}, {2000, 3000}, {1004, 3000}});
    ASSERT_EQ(o.finish(), 0);
    const std::vector<float> x0 = o.x, y0 = o.y;
    std::vector<float> header = boxHeader(o);
    int n = o.count();
    const float tol = 10, angle = 0;
    EXPECT_EQ(pivra_channelize(RWB_FORMAT_BE, header.data(), o.table.data(), &n, o.types.data(),
                               o.x.data(), o.y.data(), n, &tol, &angle, nullptr),
              0);
    const std::vector<float> held = {0, 142, 149, 151, 153, 155, 300, 603, 603, 0, 0};
    EXPECT_EQ(std::vector<float>(o.x.begin(), o.x.begin() + long(stem)), held);
    EXPECT_EQ(std::vector<float>(o.y.begin(), o.y.begin() + long(stem)),
              std::vector<float>(y0.begin(), y0.begin() + long(stem)));
    EXPECT_EQ(o.x[stem], 1002.0f);
    EXPECT_EQ(o.x[stem + 3], 1002.0f);
}

// The fold checks keep what a contour gave from glyph to glyph: the same
// folding contour, alone, after another contour and before it (its points
// at other numbers each time), in one thread, holds the very same points.
TEST(ChannelizeBackEnd, AFoldingContourHoldsItsPointsWhereverItLies)
{
    const std::vector<CorrPoint> fold = {
        {0, 0, 13},      {142, 435, 13},  {149, 435, 13}, {151, 436, 14}, {153, 435, 14},
        {155, 434, 13},  {300, 0, 13},    {600, -300, 13}, {606, -600, 13}, {0, -600, 13}};
    const std::vector<float> held = {0, 142, 149, 151, 153, 155, 300, 603, 603, 0, 0};
    for (int order = 0; order < 3; ++order) {
        SCOPED_TRACE(order);
        CorrOutline o;
        if (order == 1)
            o.polygon({{1000, 2000}, {2000, 2000}, {2000, 3000}, {1004, 3000}});
        const size_t start = o.x.size();
        o.contour(fold);
        const size_t end = o.x.size();
        if (order == 2)
            o.polygon({{1000, 2000}, {2000, 2000}, {2000, 3000}, {1004, 3000}});
        ASSERT_EQ(o.finish(), 0);
        std::vector<float> header = boxHeader(o);
        int n = o.count();
        const float tol = 10, angle = 0;
        ASSERT_EQ(pivra_channelize(RWB_FORMAT_BE, header.data(), o.table.data(), &n,
                                   o.types.data(), o.x.data(), o.y.data(), n, &tol, &angle,
                                   nullptr),
                  0);
        EXPECT_EQ(std::vector<float>(o.x.begin() + long(start), o.x.begin() + long(end)), held);
    }
}

} // namespace

namespace {

// The back-end on BE points, the arrays changed in place.
void backEnd(CorrOutline &o, float tol)
{
    ASSERT_EQ(o.finish(), 0);
    std::vector<float> header = boxHeader(o);
    int n = o.count();
    const float angle = 0;
    ASSERT_EQ(pivra_channelize(RWB_FORMAT_BE, header.data(), o.table.data(), &n, o.types.data(),
                               o.x.data(), o.y.data(), n, &tol, &angle, nullptr),
              0);
}

TEST(ChannelizeBackEnd, ASecondRunFindsNothingToLineUp)
{
    struct Case {
        const char *what;
        CorrOutline in;
        float tolerance;
        std::vector<float> x; // the first run's x of every point, closing points included; empty: not checked
        std::function<void(const CorrOutline &)> also = nullptr;
    } cases[] = {
        // The finder's channels 40 (0 with 80) and 120 (80 with 160) lie
        // within the tolerance of each other: the run gives all three the
        // mean of where the channels left them, within reach of each.
        {"0, 80 and 160 at tolerance 100", CorrOutline().polygon({{0, 0}, {80, 2000}, {160, 4000}, {-900, 6000}}),
         100,
         {280.0f / 3, 280.0f / 3, 280.0f / 3, -900, 280.0f / 3}},
        // Channels 884 (the first contour) and 881 (the second), and 894
        // within reach of the first only: 894 and the 884s take 884, then
        // the 884s 881. One value serves them all: their mean, 881.6,
        // brought within reach of 894.
        {"channels 881 and 884, and a point at 894 that reaches only 884",
         CorrOutline()
             .polygon({{884, 1871}, {1088, 1871}, {1088, 1666}, {884, 1666}})
             .polygon({{1083, 1493}, {1083, 723}, {894, 0}, {692, 0}, {119, 720}, {881, 893},
                       {881, 1493}}),
         10,
         {884, 1083, 1083, 884, 884, 1083, 1083, 884, 692, 119, 884, 884, 1083}},
        // Channels 4, 12 and 20 leave 4, 12, 20 and 20, and no one value
        // reaches 0 and 24: 0 to 16 go to 10 and 24 to 20, which a second
        // run would join, taking 0 to 14. The two values are pushed just
        // more than the tolerance apart, within reach of their points.
        {"0, 8, 16 and 24 at tolerance 10: two groups pushed apart",
         CorrOutline().polygon({{0, 0}, {8, 2000}, {16, 4000}, {24, 6000}, {-900, 8000}}),
         10,
         {9.999f, 9.999f, 9.999f, 20, -900, 9.999f}},
        // Three diamonds side by side (as in FreeSerif's glyph 1591) and a
        // stem at 230 and 238 above them: the passes leave the right tip of
        // one diamond (216) and a tip of another (222) at 225.5, the rest at
        // 234. One value within reach of all would make two diamonds touch,
        // and a second run took 222 to 234. Split at the widest gap, 225.5
        // is pushed to just more than the tolerance below 234.
        {"a run whose one value would make two contours touch",
         CorrOutline()
             .polygon({{228, -119}, {284, -172}, {336, -124}, {277, -68}})
             .polygon({{108, -119}, {164, -172}, {216, -124}, {157, -68}})
             .polygon({{173, -212}, {229, -265}, {281, -217}, {222, -161}})
             .polygon({{230, 1000}, {600, 1000}, {600, 1400}, {238, 1400}}),
         10,
         {234, 280.5f, 336, 280.5f, 234, 108, 160.5f, 223.999f, 160.5f, 108, 173, 234, 280.5f,
          223.999f, 173, 234, 600, 600, 234, 234}},
        // Parts of FreeSerif's glyph 5241: the tips at (386, 356) and (400,
        // 361) take x 396, and one y for both would make them touch. Split,
        // the lower tip was pushed down to 350.999, just over the tolerance
        // below 361 but within reach of the edges at 344 beside the run,
        // which a second run then joined. Both values now keep more than the
        // tolerance from 344 as well.
        {"a group pushed apart within reach of a value beside its run",
         CorrOutline()
             .polygon({{406, 705}, {394, 705}, {35, 344}, {35, 334}, {394, -14}, {758, 344}})
             .polygon({{351, 468}, {400, 670}, {400, 361}})
             .polygon({{279, 395}, {170, 573}, {386, 356}}),
         10,
         {},
         [](const CorrOutline &o) {
             EXPECT_EQ(o.y[13], 354.001f) << "the lower tip";
             EXPECT_EQ(o.y[9], 364.002f) << "the upper tip";
         }},
        // Parts of a contour of FreeSerif's glyph 9357: lined up at once, the
        // notch at (495, 297) folds and the guard holds its three corners,
        // while 322, 317 and 309 take 313, within the tolerance of the held
        // 306 and 307. A run on that result needs no hold, and joined all
        // of them at 306.5, 15.5 from where 322 came. The values of held
        // points that a run on the result frees are now kept clear of: 313
        // goes up to 317.001, and the run on the result lines up the notch.
        {"a group within reach of points held at a fold",
         CorrOutline().contour({{498, 306, 13},
                                {495, 297, 13},
                                {486, 307, 13},
                                {447, 322, 13},
                                {417, 317, 13},
                                {406, 309, 13},
                                {434, 205, 14},
                                {535, 297, 13},
                                {427, 502, 14},
                                {582, 588, 13},
                                {18, 349, 13},
                                {498, 361, 14}}),
         10,
         {},
         [](const CorrOutline &o) {
             EXPECT_EQ(o.y[3], 317.001f) << "the group kept clear of the notch";
             EXPECT_EQ(o.y[1], 306.5f) << "the notch lined up";
         }},
        // A contour of FreeSerif's glyph 5799: lined up at once, the ends of
        // the bottom edges and the points at (-148, 682) and (-154, 682)
        // fold it, and the guard holds every point at the fold. Run on that
        // result, the guard holds none of them and they take their channels:
        // the first run goes again on its result and takes them there.
        {"points held at a fold that a run on the result frees",
         CorrOutline().contour(
             {{-7, 477, 13},    {-27, 477, 14},   {-33, 491, 14},   {-40, 503, 13},
              {-148, 682, 13},  {-154, 682, 13},  {-259, 512, 13},  {-278, 480, 14},
              {-292, 477, 14},  {-306, 477, 13},  {-306, 470, 13},  {-236, 470, 13},
              {-236, 477, 13},  {-244, 477, 14},  {-255, 477, 14},  {-255, 486, 13},
              {-255, 488, 14},  {-254, 493, 14},  {-250, 498, 13},  {-226, 537, 13},
              {-212, 537, 14},  {-178, 532, 14},  {-178, 470, 13},  {-162, 470, 13},
              {-162, 531, 14},  {-133, 537, 14},  {-111, 537, 13},  {-95, 512, 13},
              {-89, 501, 14},   {-84, 494, 14},   {-84, 486, 13},   {-84, 480, 14},
              {-89, 477, 14},   {-103, 477, 13},  {-103, 470, 13},  {-7, 470, 13}}),
         10,
         {},
         [](const CorrOutline &o) {
             EXPECT_EQ(o.x[4], o.x[5]) << "the points at y 682 share a channel";
             EXPECT_EQ(o.y[9], o.y[10]) << "the edge at x -306 is lined up";
         }},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        CorrOutline once = c.in;
        backEnd(once, c.tolerance);
        if (!c.x.empty())
            EXPECT_EQ(once.x, c.x);
        for (size_t i = 0; i < once.x.size(); ++i) {
            EXPECT_LE(std::fabs(once.x[i] - c.in.x[i]), c.tolerance) << i;
            EXPECT_LE(std::fabs(once.y[i] - c.in.y[i]), c.tolerance) << i;
        }
        if (c.also)
            c.also(once);
        CorrOutline twice = once;
        backEnd(twice, c.tolerance);
        EXPECT_EQ(twice.x, once.x);
        EXPECT_EQ(twice.y, once.y);
    }
}

TEST(ChannelizeBackEnd, LinedUpOutlinesComeBackAsARunGivesThem)
{
    // Nothing to line up (the values within the tolerance of each other are
    // the same): the points stay, but a run still gives a kind held out of
    // the channels (4xx) back as an on-curve point and makes an x of -0 a
    // +0, and one within reach of its channel still moves.
    struct Case {
        const char *what;
        bool stays; // every point where it came
        std::function<void(CorrOutline &)> edit;
        std::function<void(const CorrOutline &, const CorrOutline &)> check;
    } cases[] = {
        {"lined up", true, [](CorrOutline &) {},
         [](const CorrOutline &in, const CorrOutline &out) { EXPECT_EQ(out.types, in.types); }},
        {"a corner held out of the channels", true, [](CorrOutline &o) { o.types[2] = 413; },
         [](const CorrOutline &, const CorrOutline &out) { EXPECT_EQ(out.types[2], 13); }},
        {"a left edge at -0", true,
         [](CorrOutline &o) {
             for (size_t i : {size_t(0), size_t(3), size_t(4)})
                 o.x[i] = -0.0f;
         },
         [](const CorrOutline &, const CorrOutline &out) {
             for (size_t i = 0; i < out.x.size(); ++i)
                 EXPECT_FALSE(std::signbit(out.x[i])) << i;
         }},
        {"a corner a quarter off its channel", false, [](CorrOutline &o) { o.y[2] = 100.25f; },
         [](const CorrOutline &, const CorrOutline &out) {
             EXPECT_EQ(out.y[2], 100.125f);
             EXPECT_EQ(out.y[3], 100.125f);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CorrOutline in = CorrOutline().polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
        c.edit(in);
        CorrOutline out = in;
        backEnd(out, 10);
        for (size_t i = 0; c.stays && i < in.x.size(); ++i) {
            EXPECT_EQ(out.x[i], in.x[i]) << i;
            EXPECT_EQ(out.y[i], in.y[i]) << i;
        }
        c.check(in, out);
    }
}

TEST(ChannelizeBackEnd, ContoursThatWouldTouchStayApart)
{
    // Edges 4 to 6 units apart in x at tolerance 10: one channel for both
    // would lay one contour's edge on the other's, where the segments that
    // meet begin at the same x, beside each other or one contour inside the
    // other's box.
    struct Case {
        const char *what;
        CorrOutline in;
        size_t second; // the first point of the second contour
        bool inside; // the second contour lies inside the first
    } cases[] = {
        {"side by side",
         CorrOutline()
             .polygon({{0, 0}, {0, 500}, {100, 500}, {100, 0}})
             .polygon({{104, 0}, {104, 500}, {200, 500}, {200, 0}}),
         5, false},
        {"one inside the other",
         CorrOutline()
             .polygon({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}})
             .polygon({{6, 100}, {6, 400}, {500, 400}, {500, 100}}),
         5, true},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        CorrOutline o = c.in;
        backEnd(o, 10);
        const auto firstX = std::minmax_element(o.x.begin(), o.x.begin() + long(c.second));
        const auto secondX = std::minmax_element(o.x.begin() + long(c.second), o.x.end());
        if (c.inside)
            EXPECT_LT(*firstX.first, *secondX.first);
        else
            EXPECT_LT(*firstX.second, *secondX.first);
    }
}

} // namespace

TEST(Channelize, CurveRunsBetweenAnchorsThatStayAreKept)
{
    // Anchors at y 1000 and -2000 far from any channel, with curve points at
    // y 0.1 between them: the ratio of one would still move them by a
    // rounding error ((0.1 - 1000) + 1000 is 0.0999756 in floats).
    CorrOutline o;
    o.contour({{0, 1000, 13},
               {100, 0.1f, 14},
               {200, 0.1f, 14},
               {300, -2000, 13},
               {300, 5000, 13},
               {600, 5004, 13}});
    const std::vector<float> y0 = o.y;
    channelize(o, 10);
    EXPECT_EQ(o.y[4], 5002.0f); // the pass ran
    EXPECT_EQ(o.y[1], y0[1]);
    EXPECT_EQ(o.y[2], y0[2]);
}
