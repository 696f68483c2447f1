// The T-Disconnector kernel: a stem cut from the bar it runs into, each side
// closed by an extension reaching the overlap across the cut, shortened where
// it would run into the outline; bad picks and a full output give statuses
// and hand back the outline as it was.
#include "hlcombine.h"
#include "tdisconnector.h"
#include "tdiscprepare.h"
#include "rwbcontours.h"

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
// curves: run the curve kernel with that mode value (-1: the straight-line
// kernel with its fixed mode).
TRun tcut(const ZrOutline &z, int a, int b, int overlap, int capacity = 0, int curves = -1)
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
    call.mode = curves >= 0 ? curves : kTdiscMode;
    call.curves = curves >= 0;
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

// The curve kernel closes the stem side by a cubic that leaves A up the
// stem's side and comes down B's: it reaches the overlap across the cut
// (its inner control points 4/3 of it deep), or, where the bar above is
// thin, the share of the distance up to the bar's top that the mode gives
// (a half by default). The bar side runs along the cut: the plain edge, as
// in the straight-line kernel.
TEST(TDisconnector, CurveKernelClosesTheStemByACubic)
{
    struct Case {
        const char *name;
        bool slant;
        int overlap, mode;
        float bar, reach; // the cubic's depth above the cut
    } cases[] = {
        {"90 degrees", false, 20, 0, 100, 20},
        {"45 degrees", true, 20, 0, 100, 20},
        {"thin bar: half the way up", false, 20, 0, 15, 0.75f * 0.5f * 15},
        {"thin bar, a share of 0.9", false, 20, 900, 15, 0.75f * 0.9f * 15},
        {"no overlap: the plain edge", false, 0, 0, 100, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ZrOutline z = tShape(c.slant, c.bar);
        const TRun r = tcut(z, 3, 8, c.overlap, 0, c.mode);
        ASSERT_EQ(r.status, 0);
        const std::vector<ZrContour> ps = zrContours(r.out);
        ASSERT_EQ(ps.size(), 2u) << text(r.out);
        const ZrContour stem = ps[0], bar = ps[1];
        // Sampled, the cubic's highest point lies just below its depth.
        EXPECT_LE(top(r.out, stem), 200 + c.reach + 1e-3) << text(r.out);
        EXPECT_GE(top(r.out, stem), 200 + 0.99f * c.reach - 1e-3) << text(r.out);
        EXPECT_NEAR(top(r.out, bar), 200 + c.bar, 1e-3);
        EXPECT_NEAR(polygonArea2(r.out, bar) / 2, 600 * c.bar, 1e-2);
        // Above the cut curve points and, at the middle, one smooth point
        // where the cap turns round; A and B tangent points: the cap is
        // smooth where it leaves the stem's straight sides.
        int curvePoints = 0, smooth = 0;
        for (int i = stem.first; i <= stem.second; ++i) {
            const float y = r.out.y[size_t(i)], x = r.out.x[size_t(i)];
            if (y > 200 + 1e-3f) {
                const int type = r.out.types[size_t(i)];
                EXPECT_TRUE(type == 14 || type == 15) << i << " " << type;
                curvePoints += type == 14;
                smooth += type == 15;
            }
            if (c.reach > 0 && y == 200 && (x == 200 || x == 100) && i != stem.first && i != stem.second)
                EXPECT_EQ(r.out.types[size_t(i)], 15) << i;
        }
        EXPECT_EQ(curvePoints > 0, c.reach > 0);
        EXPECT_EQ(smooth, c.reach > 0 ? 1 : 0);
        // The cap of a cubic over the stem's 100 units: 0.6 x 100 x 4/3 of
        // its depth, the sampled polygon a little less.
        const double cap = polygonArea2(r.out, stem) / 2 - 100 * 200;
        EXPECT_LE(cap, 80 * c.reach + 1e-2);
        EXPECT_GE(cap, 0.97 * 80 * c.reach - 1e-2);
    }
}

// The ray from a cut end stops at the nearest edge crossed beyond 0.1 unit;
// an edge it runs along does not stop it.
TEST(TDisconnector, RaycastFindsTheNearestEdge)
{
    const ZrOutline z = tShape(false, 100);
    std::vector<int16_t> t(z.types);
    std::vector<float> x(z.x), y(z.y);
    const int ends[] = {z.count()};
    const int active[] = {1};
    float box[1][4] = {};
    TdiscWork w{t.data(), x.data(), y.data(), {}, z.count(), z.count(), 1, ends, box, active,
                nullptr, nullptr, nullptr, 0, 0, 0};
    struct Case {
        float x, y, dx, dy, want;
    } cases[] = {
        {200, 200, 0, 1, 100},    // up from A to the bar's top
        {200, 200, 1, 0, 100},    // along the bar's lower edge, which starts at A: the bar's end
        {200, 100, -1, 0, 100},   // across the stem
        {150, 350, 0, 1, -1},     // above the glyph, upwards: nothing
        {200, 200, 0, -1, 200},   // down the stem's own side, which it runs along: to the foot
    };
    for (const Case &c : cases) {
        const float d = tdisc_raycast(&w, c.x, c.y, c.dx, c.dy);
        if (c.want < 0)
            EXPECT_LT(d, 0) << c.x << " " << c.y;
        else
            EXPECT_NEAR(d, c.want, 1e-3) << c.x << " " << c.y;
    }
}

// The selector's upper part chooses the kernel: 4096 the straight one, 8192
// the curve one, 0 the straight one without overlap, any other is refused
// with -128 and the whole outline handed back.
TEST(TDisconnector, SelectorChoosesTheKernel)
{
    struct Case {
        int selector, status;
        float reach;
        bool curved;
    } cases[] = {
        {4424, 0, 20, false},
        {8192, 0, 20, true},
        {8192 + 900, 0, 20, true},
        {328, 0, 0, false},
        {12288, -128, 0, false},
        {4096 * 5 + 328, -128, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selector);
        const ZrOutline z = tShape(false, 100);
        const int n = z.count(), cap = 4 * n + 400;
        const size_t room = static_cast<size_t>(cap);
        std::vector<int16_t> t(room), rt(room), table(200);
        std::vector<float> x(room), y(room), rx(room), ry(room);
        std::copy(z.types.begin(), z.types.end(), t.begin());
        std::copy(z.x.begin(), z.x.end(), x.begin());
        std::copy(z.y.begin(), z.y.end(), y.begin());
        std::vector<float> f[6];
        for (auto &v : f)
            v.assign(room, 0);
        int words = int(table.size()), st = 0, nc = 0;
        fkhzr_(t.data(), x.data(), y.data(), &n, table.data(), &words, &st);
        ASSERT_EQ(st, 0);
        int ends[4], senses[4], flags[4];
        float mnx[4], mxx[4], mny[4], mxy[4];
        tdisc_contourdata(table.data(), t.data(), x.data(), y.data(), &nc, ends, senses, flags, mnx,
                          mxx, mny, mxy, &st);
        ASSERT_EQ(st, 0);
        int count = n;
        const int overlap = 20, p = 3, q = 8, pc = 1, qc = 1;
        discosub_(&cap, ends, senses, flags, mnx, mxx, mny, mxy, t.data(), rt.data(), x.data(),
                  rx.data(), y.data(), ry.data(), f[0].data(), f[1].data(), f[2].data(),
                  f[3].data(), f[4].data(), f[5].data(), &count, &nc, &c.selector, &overlap, &p,
                  &q, &pc, &qc, &st);
        EXPECT_EQ(st, c.status);
        if (c.status != 0) {
            ASSERT_EQ(count, n);
            for (int i = 0; i < n; ++i)
                EXPECT_TRUE(rt[size_t(i)] == z.types[size_t(i)] && rx[size_t(i)] == z.x[size_t(i)]
                            && ry[size_t(i)] == z.y[size_t(i)]) << i;
            continue;
        }
        float high = 0;
        bool curvePoint = false;
        for (int i = 0; i < count; ++i)
            if (rx[size_t(i)] >= 100 && rx[size_t(i)] <= 200 && ry[size_t(i)] > 200) {
                high = std::fmax(high, ry[size_t(i)] - 200);
                curvePoint = curvePoint || rt[size_t(i)] == 14;
            }
        EXPECT_NEAR(high, c.reach, 0.1f);
        EXPECT_EQ(curvePoint, c.curved);
    }
}
