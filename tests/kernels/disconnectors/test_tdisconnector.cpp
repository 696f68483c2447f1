// The T-Disconnector kernel: a stem cut from the bar it runs into, each side
// closed by an extension reaching the overlap across the cut, shortened where
// it would run into the outline; bad picks and a full output give statuses
// and hand back the outline as it was.
#include "hlcombine.h"
#include "tdisconnector.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using ZrContour = std::pair<int, int>;

struct TRun {
    ZrOutline out;
    int status = -9;
};

// Runs the kernel on z with A and B (1-based) and the overlap; capacity is
// the room of the source (scratch behind it) and of the output.
TRun tcut(const ZrOutline &z, int a, int b, int overlap, int capacity = 0)
{
    const int n = z.count();
    const int cap = capacity > 0 ? capacity : 4 * n + 400;
    std::vector<int16_t> t(size_t(cap) + 1), ot(size_t(cap) + 1);
    std::vector<float> x(size_t(cap) + 1), y(size_t(cap) + 1), ox(size_t(cap) + 1),
        oy(size_t(cap) + 1);
    std::vector<float> f[6];
    for (auto &v : f)
        v.assign(size_t(cap) + 1, 0);
    std::copy(z.types.begin(), z.types.end(), t.begin());
    std::copy(z.x.begin(), z.x.end(), x.begin());
    std::copy(z.y.begin(), z.y.end(), y.begin());
    std::vector<int> ends;
    for (int i = 1; i <= n; ++i)
        if (i == n || z.types[size_t(i)] == 12)
            ends.push_back(i);
    std::vector<std::array<float, 4>> boxes(ends.size());
    std::vector<int> active(ends.size(), 1);
    TdiscWork w{t.data(), x.data(), y.data(),
                {f[0].data(), f[1].data(), f[2].data(), f[3].data(), f[4].data(), f[5].data()},
                cap, n, int(ends.size()), ends.data(),
                reinterpret_cast<float(*)[4]>(boxes.data()), active.data(), ot.data(), ox.data(),
                oy.data(), 0, 0, 0};
    TdiscCall call{};
    call.w = &w;
    call.mode = kTdiscMode;
    call.overlap = overlap;
    call.a = a;
    call.b = b;
    TRun r;
    discosub_(&call, &r.status);
    for (int i = 0; i < w.on; ++i)
        r.out.add(ot[size_t(i)], ox[size_t(i)], oy[size_t(i)]);
    return r;
}

float top(const ZrOutline &z, const ZrContour &p)
{
    float m = -1e30f;
    for (int i = p.first; i <= p.second; ++i)
        m = std::fmax(m, z.y[size_t(i)]);
    return m;
}

std::string text(const ZrOutline &z)
{
    std::string s;
    for (int i = 0; i < z.count(); ++i) {
        char b[64];
        std::snprintf(b, sizeof b, "%d(%g,%g) ", z.types[size_t(i)], double(z.x[size_t(i)]),
                      double(z.y[size_t(i)]));
        s += b;
    }
    return s;
}

// A T: a stem 100 wide rising into a bar 0..300 x 200..200 + bar; with a
// slant the stem's sides lean by 45 degrees.
ZrOutline tShape(bool slant, float bar = 100)
{
    ZrOutline z;
    const float d = slant ? 200 : 0;
    return z.polygon({{100 - d, 0}, {200 - d, 0}, {200, 200}, {300, 200}, {300, 200 + bar},
                      {-300, 200 + bar}, {-300, 200}, {100, 200}});
}

} // namespace

TEST(TDisconnector, StemAndBarEachClosedByItsExtension)
{
    // A = (200, 200) is point 3, B = (100, 200) point 8: the cut runs along
    // the bar's lower edge. The stem side reaches the overlap up into the
    // bar along its own sides; the bar side meets the cut along its edge and
    // is closed by the plain edge.
    struct Case {
        const char *name;
        bool slant;
        int overlap;
        float bar;
        float reach;    // of the stem side above the cut
        float along;    // from A to the next point: along the stem's side
    } cases[] = {
        {"90 degrees", false, 20, 100, 20, 20},
        {"45 degrees", true, 20, 100, 20, 28.284f},
        {"no overlap: the plain edge to B", false, 0, 100, 0, 100},
        {"thin bar: shortened", false, 20, 15, 14, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ZrOutline z = tShape(c.slant, c.bar);
        const TRun r = tcut(z, 3, 8, c.overlap);
        ASSERT_EQ(r.status, 0);
        const std::vector<ZrContour> ps = zrContours(r.out);
        ASSERT_EQ(ps.size(), 2u) << text(r.out);
        const ZrContour stem = ps[0], bar = ps[1];
        EXPECT_NEAR(top(r.out, stem), 200 + c.reach, 1e-3) << text(r.out);
        EXPECT_NEAR(top(r.out, bar), 200 + c.bar, 1e-3);
        // The stem's first point is A; its next the extension's corner.
        EXPECT_EQ(r.out.x[size_t(stem.first)], 200);
        EXPECT_EQ(r.out.y[size_t(stem.first)], 200);
        const float ex = r.out.x[size_t(stem.first + 1)] - 200, ey = r.out.y[size_t(stem.first + 1)] - 200;
        EXPECT_NEAR(std::hypot(ex, ey), c.along, 1e-2) << text(r.out);
        // Areas: the stem grows by the strip across the cut, the bar keeps
        // its own.
        const double stemArea = c.slant ? 100 * 200 : 100 * 200;
        EXPECT_NEAR(polygonArea2(r.out, stem) / 2, stemArea + 100 * c.reach, 1e-2) << text(r.out);
        EXPECT_NEAR(polygonArea2(r.out, bar) / 2, 600 * c.bar, 1e-2);
        EXPECT_EQ(r.out.x[size_t(stem.second)], r.out.x[size_t(stem.first)]);
        EXPECT_EQ(r.out.y[size_t(bar.second)], r.out.y[size_t(bar.first)]);
    }
}

TEST(TDisconnector, OuterContourAndHoleBecomeOne)
{
    ZrOutline z;
    z.polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    z.polygon({{300, 300}, {300, 700}, {700, 700}, {700, 300}});
    // A = (1000, 0) on the outer contour, B = (700, 300) on the hole.
    const TRun r = tcut(z, 2, 9, 10);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(zrContours(r.out).size(), 1u) << text(r.out);
    // Every point of both contours is walked; A and B are passed twice.
    auto times = [&](float px, float py) {
        int k = 0;
        for (int i = 0; i + 1 < r.out.count(); ++i)
            k += r.out.x[size_t(i)] == px && r.out.y[size_t(i)] == py;
        return k;
    };
    for (int i = 0; i < z.count(); ++i) {
        const bool cut = i == 1 || i == 8;
        if (i == 4 || i == 9)
            continue;
        EXPECT_EQ(times(z.x[size_t(i)], z.y[size_t(i)]), cut ? 2 : 1) << i << " " << text(r.out);
    }
}

TEST(TDisconnector, BadPicksAndFullOutputGiveStatuses)
{
    const ZrOutline z = tShape(false);
    struct Case {
        const char *name;
        int a, b, capacity, status;
    } cases[] = {
        {"same point", 3, 3, 0, -1},
        {"first and its closing repeat", 1, 9, 0, -1},
        {"neighbours", 3, 4, 0, -2},
        {"neighbours across the start", 1, 8, 0, -2},
        {"output full", 3, 8, 10, -3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TRun r = tcut(z, c.a, c.b, 20, c.capacity);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(text(r.out), text(z));
    }
}

TEST(TDisconnector, PicksAlongAStraightEdgeCloseByThePlainEdge)
{
    // A and B at the ends of one straight edge with a point between: the
    // piece between them runs along the cut and is closed by the plain edge
    // (flat, no area); the square's sides leave the cut line, so the square
    // reaches the overlap beyond it. Nothing fails.
    ZrOutline z;
    z.polygon({{0, 0}, {100, 0}, {200, 0}, {200, 200}, {0, 200}});
    const TRun r = tcut(z, 1, 3, 20);
    ASSERT_EQ(r.status, 0);
    const std::vector<ZrContour> ps = zrContours(r.out);
    ASSERT_EQ(ps.size(), 2u) << text(r.out);
    EXPECT_NEAR(polygonArea2(r.out, ps[0]) / 2, 200 * 200 + 20 * 200, 1e-3) << text(r.out);
    EXPECT_NEAR(polygonArea2(r.out, ps[1]) / 2, 0, 1e-3);
}

TEST(TDisconnector, CurvedExtensionIsTheQuadraticCutFlatAtTheOverlap)
{
    // A leaves up and right, B arrives down and right: their tangent lines
    // meet at (50, 66.7); the quadratic A-C-B is cut by the line 20 units
    // above the cut line (h = 25 along A's tangent) at t = 0.1838, 0.8162.
    std::vector<int16_t> t(16, 13);
    std::vector<float> x(16, 0), y(16, 0);
    TdiscWork w{};
    w.types = t.data();
    w.x = x.data();
    w.y = y.data();
    w.capacity = 15;
    w.n = 0;
    w.sstart = 1;
    TdiscPoint a{}, b{};
    a.x = 0;
    a.y = 0;
    a.inx = 0.6f;
    a.iny = 0.8f;
    b.x = 100;
    b.y = 0;
    b.outx = 0.6f;
    b.outy = -0.8f;
    ASSERT_EQ(tdisc_curvedext(&w, &a, &b, 1, 0, 25), 0);
    ASSERT_EQ(w.slen, 4);
    EXPECT_EQ(std::vector<int16_t>(t.begin(), t.begin() + 4), (std::vector<int16_t>{14, 13, 13, 14}));
    for (int k = 1; k <= 2; ++k)
        EXPECT_NEAR(y[size_t(k)], 20, 1e-3);
    const float t1 = 0.5f - std::sqrt(0.25f - 0.15f);
    EXPECT_NEAR(x[1], 2 * t1 * (1 - t1) * 50 + t1 * t1 * 100, 1e-2);
    EXPECT_NEAR(x[1] + x[2], 100, 1e-2);
    // No room for the scratch: -3.
    TdiscWork full = w;
    full.capacity = 2;
    full.slen = 0;
    EXPECT_EQ(tdisc_curvedext(&full, &a, &b, 1, 0, 25), -3);
}
