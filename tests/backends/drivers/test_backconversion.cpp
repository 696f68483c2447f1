// The way back from a changed ZR outline to BE and QQ: contours the change
// left alone are copied, input segments the changed contours still run
// along come back as they were (forwards, backwards, whatever the contour
// counts), the rest is fitted; and the QQ to ZR step, the snapshot and the
// failures.
#include "backconversion.h"
#include "cornerrounding.h"
#include "curveroutines.h"
#include "roundingdrivers.h"
#include "rwbbetozr.h"
#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbheader.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

struct Pt {
    int t;
    float x, y;
};
using Pts = std::vector<Pt>;

struct Outline {
    std::vector<int16_t> t, table;
    std::vector<float> x, y;
    int n() const { return int(t.size()); }
    // A closed contour: the points, then the start again (13).
    Outline &contour(const Pts &pts)
    {
        for (size_t k = 0; k < pts.size(); ++k) {
            t.push_back(int16_t(k == 0 ? 12 : pts[k].t));
            x.push_back(pts[k].x);
            y.push_back(pts[k].y);
        }
        t.push_back(13);
        x.push_back(pts[0].x);
        y.push_back(pts[0].y);
        return *this;
    }
    Outline &finish()
    {
        table.assign(size_t(2 + 6 * (n() + 1)), 0);
        const int cap = int(table.size()), count = n();
        int st = 0;
        fkhzr_(t.data(), x.data(), y.data(), &count, table.data(), &cap, &st);
        EXPECT_EQ(st, 0);
        return *this;
    }
};

// A BE circle of radius 1000 around (cx, cy): four cubics from (cx + 1000, cy).
Pts beCircle(float cx, float cy)
{
    const float k = 552.28f, r = 1000;
    return {{13, cx + r, cy},      {14, cx + r, cy + k}, {14, cx + k, cy + r}, {13, cx, cy + r},
            {14, cx - k, cy + r},  {14, cx - r, cy + k}, {13, cx - r, cy},     {14, cx - r, cy - k},
            {14, cx - k, cy - r},  {13, cx, cy - r},     {14, cx + k, cy - r}, {14, cx + r, cy - k}};
}

// A QQ "circle" of four quadratics through the axis points.
Pts qqCircle(float cx, float cy)
{
    const float r = 1000;
    return {{13, cx + r, cy}, {14, cx + r, cy + r}, {13, cx, cy + r}, {14, cx - r, cy + r},
            {13, cx - r, cy}, {14, cx - r, cy - r}, {13, cx, cy - r}, {14, cx + r, cy - r}};
}

Pts square(float x0, float y0, float side)
{
    return {{13, x0, y0}, {13, x0 + side, y0}, {13, x0 + side, y0 + side}, {13, x0, y0 + side}};
}

// A D: two stem corners (the start one of them) and a bowl of two curves
// joining the straight edges smoothly.
Pts beD()
{
    return {{13, 0, 0},     {13, 0, 1000},  {13, 300, 1000}, {14, 600, 1000}, {14, 700, 800},
            {13, 700, 500}, {14, 700, 200}, {14, 600, 0},    {13, 300, 0}};
}
Pts qqD()
{
    return {{13, 0, 0},     {13, 0, 1000},   {13, 300, 1000}, {14, 700, 1000},
            {13, 700, 500}, {14, 700, 0},    {13, 300, 0}};
}

struct RecordDeleter {
    void operator()(RwbCharacter *r) const { rwb_delete(&r); }
};
using Record = std::unique_ptr<RwbCharacter, RecordDeleter>;

Record record(int format, const Outline &o)
{
    Record r(rwb_new());
    rwb_set_points(r.get(), o.n(), o.t.data(), o.x.data(), o.y.data());
    rwb_set_format(r.get(), format);
    rwb_update_header(r.get(), 0, 1);
    return r;
}

// Where the points pts[from..to] of the input stand in a row in the result
// (types of on-curve points compared as on-curve, smooth or not), or -1.
int rowAt(const RwbCharacter *r, const Outline &in, int from, int to)
{
    const int n = rwb_get_point_count(r);
    for (int at = 0; at + (to - from) < n; ++at) {
        bool same = true;
        for (int k = 0; k <= to - from && same; ++k)
            same = r->x[at + k] == in.x[size_t(from + k)] && r->y[at + k] == in.y[size_t(from + k)]
                && (r->types[at + k] == 14) == (in.t[size_t(from + k)] == 14);
        if (same)
            return at;
    }
    return -1;
}

bool hasOnCurve(const RwbCharacter *r, float x, float y, float within = 0.01f)
{
    for (int i = 0; i < rwb_get_point_count(r); ++i)
        if (r->types[i] != 14 && std::fabs(r->x[i] - x) < within && std::fabs(r->y[i] - y) < within)
            return true;
    return false;
}

int starts(const RwbCharacter *r)
{
    int k = 0;
    for (int i = 0; i < rwb_get_point_count(r); ++i)
        k += r->types[i] == 12;
    return k;
}

TEST(BackConversion, RoundedGlyphsComeBackWithTheirUntouchedSegments)
{
    const RoundingParam defaults;
    struct Case {
        const char *name;
        int format;
        Outline in;
        std::function<void(const RwbCharacter *, const Outline &)> check;
    };
    const Case cases[] = {
        // No corner qualifies: every contour is copied from the input,
        // point for point, a smooth on-curve point as a corner point.
        {"BE without corners", RWB_FORMAT_BE,
         Outline().contour([] {
             Pts c = beCircle(0, 0);
             for (Pt &p : c)
                 p.t = p.t == 13 ? 15 : p.t;
             return c;
         }()).contour(beCircle(5000, 0)),
         [](const RwbCharacter *r, const Outline &in) {
             ASSERT_EQ(rwb_get_point_count(r), in.n());
             for (int i = 0; i < in.n(); ++i) {
                 EXPECT_EQ(r->x[i], in.x[size_t(i)]) << i;
                 EXPECT_EQ(r->y[i], in.y[size_t(i)]) << i;
                 EXPECT_EQ(r->types[i], in.t[size_t(i)] == 15 ? 13 : in.t[size_t(i)]) << i;
             }
         }},
        {"QQ without corners", RWB_FORMAT_QQ, Outline().contour(qqCircle(0, 0)),
         [](const RwbCharacter *r, const Outline &in) {
             ASSERT_EQ(rwb_get_point_count(r), in.n());
             EXPECT_EQ(rowAt(r, in, 0, in.n() - 1), 0);
         }},
        // Two controls in a row: the on-curve point between them comes back
        // explicit, the rest as it was.
        {"QQ without corners, an implied point", RWB_FORMAT_QQ,
         Outline().contour({{13, 1000, 0}, {14, 1000, 414}, {14, 414, 1000}, {13, 0, 1000},
                            {14, -1000, 1000}, {13, -1000, 0}, {14, -1000, -1000}, {13, 0, -1000},
                            {14, 1000, -1000}}),
         [](const RwbCharacter *r, const Outline &in) {
             ASSERT_EQ(rwb_get_point_count(r), in.n() + 1);
             EXPECT_EQ(rowAt(r, in, 0, 1), 0);
             EXPECT_EQ(r->types[2], 13);
             EXPECT_EQ(r->x[2], 707);
             EXPECT_EQ(r->y[2], 707);
             EXPECT_EQ(rowAt(r, in, 2, in.n() - 1), 3);
         }},
        // A square: four straight sides between on-curve points and one
        // fitted run per corner, on the circle of radius 100.
        {"BE square", RWB_FORMAT_BE, Outline().contour(square(0, 0, 1000)),
         [](const RwbCharacter *r, const Outline &) {
             int sides = 0, runs = 0;
             const int n = rwb_get_point_count(r);
             for (int i = 1; i < n; ++i) {
                 const bool line = r->types[i] != 14 && r->types[i - 1] != 14;
                 sides += line && std::hypot(r->x[i] - r->x[i - 1], r->y[i] - r->y[i - 1]) > 700;
                 runs += r->types[i] == 14 && r->types[i - 1] != 14;
                 EXPECT_FALSE(line && std::hypot(r->x[i] - r->x[i - 1], r->y[i] - r->y[i - 1]) < 700)
                     << "a side is one straight segment " << i;
             }
             EXPECT_EQ(sides, 4);
             EXPECT_EQ(runs, 4);
             // The middle of each corner's cubic lies on its circle.
             for (int i = 1; i + 2 < n; ++i) {
                 if (r->types[i] != 14 || r->types[i - 1] == 14)
                     continue;
                 const float mx = (r->x[i - 1] + 3 * r->x[i] + 3 * r->x[i + 1] + r->x[i + 2]) / 8;
                 const float my = (r->y[i - 1] + 3 * r->y[i] + 3 * r->y[i + 1] + r->y[i + 2]) / 8;
                 const float cx = mx < 500 ? 100 : 900, cy = my < 500 ? 100 : 900;
                 EXPECT_NEAR(std::hypot(mx - cx, my - cy), 100, 3) << i;
             }
         }},
        {"QQ square", RWB_FORMAT_QQ, Outline().contour(square(0, 0, 1000)),
         [](const RwbCharacter *r, const Outline &) {
             for (auto [x, y] : {std::pair{0.f, 0.f}, {1000.f, 0.f}, {1000.f, 1000.f}, {0.f, 1000.f}})
                 EXPECT_FALSE(hasOnCurve(r, x, y, 1)) << x << "," << y;
             for (int i = 1; i < rwb_get_point_count(r); ++i)
                 EXPECT_FALSE(r->types[i] == 14 && r->types[i - 1] == 14) << "implied point " << i;
             EXPECT_EQ(starts(r), 1);
         }},
        // The start corner is rounded away: the contour is no longer the
        // input's, and its bowl still comes back through segment matching.
        {"BE D", RWB_FORMAT_BE, Outline().contour(beD()),
         [](const RwbCharacter *r, const Outline &in) {
             EXPECT_FALSE(hasOnCurve(r, 0, 0, 1));
             EXPECT_FALSE(hasOnCurve(r, 0, 1000, 1));
             EXPECT_GE(rowAt(r, in, 2, 8), 0);
         }},
        {"QQ D", RWB_FORMAT_QQ, Outline().contour(qqD()),
         [](const RwbCharacter *r, const Outline &in) {
             EXPECT_FALSE(hasOnCurve(r, 0, 0, 1));
             EXPECT_GE(rowAt(r, in, 2, 6), 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record r = record(c.format, c.in);
        testing::internal::CaptureStdout();
        const int status = rwb_rounding(r.get(), nullptr, &defaults);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(status, 0) << out;
        EXPECT_EQ(rwb_kxytype(r.get()), c.format);
        EXPECT_EQ(starts(r.get()), starts(record(c.format, c.in).get()));
        // Every contour closes exactly on its start.
        const int n = rwb_get_point_count(r.get());
        for (int i = 0, s = 0; i <= n; ++i)
            if (i == n || (i > 0 && r->types[i] == 12)) {
                EXPECT_EQ(r->x[i - 1], r->x[s]) << i;
                EXPECT_EQ(r->y[i - 1], r->y[s]) << i;
                s = i;
            }
        c.check(r.get(), c.in);
    }
}

// The ZR form of a BE outline, as the rounding back-end makes it.
Outline zrOf(const Outline &be)
{
    Outline copy = be, z;
    const int cap = 4000;
    z.t.assign(cap, 0);
    z.x.assign(cap, 0);
    z.y.assign(cap, 0);
    const float one = 1;
    int n = 0, st = 0;
    betozrkernel(copy.table.data(), &one, copy.t.data(), copy.x.data(), copy.y.data(), z.t.data(),
                 z.x.data(), z.y.data(), &cap, &n, &st);
    EXPECT_EQ(st, 0);
    z.t.resize(size_t(n));
    z.x.resize(size_t(n));
    z.y.resize(size_t(n));
    return z.finish();
}

// Contour 1 of a ZR outline started at its point k (from 0), or reversed.
Outline rotated(const Outline &z, int k, bool reverse)
{
    int f = 0, l = 0, s = 0, g = 0, st = 0, c = 1;
    zr4poi(z.table.data(), &c, &s, &g, &f, &l, &st);
    std::vector<int> order;
    for (int i = 0; i < l - f; ++i)
        order.push_back(f - 1 + (k + i) % (l - f));
    if (reverse)
        std::reverse(order.begin() + 1, order.end());
    order.push_back(order.front());
    Outline o;
    for (size_t i = 0; i < order.size(); ++i) {
        // A point's kind stays; the start's is that of the closing point.
        const int p = order[i];
        const int type = p == f - 1 ? z.t[size_t(l - 1)] : z.t[size_t(p)];
        o.t.push_back(int16_t(i == 0 ? 12 : type));
        o.x.push_back(z.x[size_t(p)]);
        o.y.push_back(z.y[size_t(p)]);
    }
    return o.finish();
}

struct Back {
    int status = 0, count = 0;
    std::vector<int16_t> t;
    std::vector<float> x, y;
};

Back runBack(bool quadratic, const Outline &snap, const Outline &rounded, const Outline &in,
             int capacity = 4000)
{
    Back b;
    b.t.assign(size_t(capacity), 0);
    b.x.assign(size_t(capacity), 0);
    b.y.assign(size_t(capacity), 0);
    const int glyph = 7, sn = snap.n(), rn = rounded.n(), in_n = in.n();
    const float tolerance = 10;
    auto back = quadratic ? backqq : backbe;
    back(&glyph, &sn, snap.table.data(), snap.t.data(), snap.x.data(), snap.y.data(), &rn,
         rounded.table.data(), rounded.t.data(), rounded.x.data(), rounded.y.data(), &in_n,
         in.table.data(), in.t.data(), in.x.data(), in.y.data(), &b.count, b.t.data(), b.x.data(),
         b.y.data(), &capacity, &tolerance, &b.status);
    return b;
}

// Where the input cubic from point j (from 0) stands in the output, in the
// given direction: its four points in a row; -1 when it does not.
int cubicAt(const Back &b, const Outline &in, int j, int dir)
{
    for (int at = 0; at + 3 < b.count; ++at) {
        bool same = true;
        for (int q = 0; q <= 3 && same; ++q) {
            const size_t p = size_t(dir > 0 ? j + q : j + 3 - q);
            same = b.x[size_t(at + q)] == in.x[p] && b.y[size_t(at + q)] == in.y[p];
        }
        if (same)
            return at;
    }
    return -1;
}

TEST(BackConversion, SegmentsComeBackAlongChangedContours)
{
    // The input: a circle and a square. The changed ZR outline holds only
    // the circle, started in the middle of its third cubic, once in the
    // input's direction and once reversed: the other three cubics come back
    // point for point (reversed with it), the split one is fitted anew.
    Outline in;
    in.contour(beCircle(0, 0)).contour(square(3000, 0, 500)).finish();
    const Outline snap = zrOf(in);
    int third = 0;
    for (int i = 0; i < snap.n(); ++i)
        if (snap.x[size_t(i)] < -100 && snap.y[size_t(i)] < -100 && snap.y[size_t(i)] > -900)
            third = i;
    ASSERT_GT(third, 0);
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reversed" : "forwards");
        const Outline rounded = rotated(snap, third, reverse);
        const Back b = runBack(false, snap, rounded, in);
        ASSERT_EQ(b.status, 0);
        int contours = 0;
        for (int i = 0; i < b.count; ++i)
            contours += b.t[size_t(i)] == 12;
        EXPECT_EQ(contours, 1);
        for (const int j : {0, 3, 9})
            EXPECT_GE(cubicAt(b, in, j, reverse ? -1 : 1), 0) << j;
        EXPECT_LT(cubicAt(b, in, 6, reverse ? -1 : 1), 0);
        // The split cubic's stretch is fitted within the tolerance.
        for (int i = 1; i < b.count; ++i)
            if (b.t[size_t(i)] != 14)
                EXPECT_NEAR(std::hypot(b.x[size_t(i)], b.y[size_t(i)]), 1000, 10) << i;
        EXPECT_EQ(b.x[size_t(b.count - 1)], b.x[0]);
        EXPECT_EQ(b.y[size_t(b.count - 1)], b.y[0]);
    }

    // A contour identical to one of the snapshot is copied from the input,
    // whatever became of the others (here the circle is gone).
    const Outline square2 = zrOf(Outline().contour(square(3000, 0, 500)).finish());
    const Back copy = runBack(false, snap, square2, in);
    ASSERT_EQ(copy.status, 0);
    ASSERT_EQ(copy.count, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(copy.x[size_t(i)], in.x[size_t(13 + i)]) << i;
        EXPECT_EQ(copy.y[size_t(i)], in.y[size_t(13 + i)]) << i;
    }
}

TEST(BackConversion, MatchTableIdentities)
{
    // Identical: the same points in the same order from the same start, and
    // an input contour holding that start. Not identical: another start, a
    // point moved by a hundredth, a point more.
    Outline in;
    in.contour(square(0, 0, 1000)).finish();
    const Outline snap = zrOf(in);
    struct Case {
        const char *name;
        Outline rounded;
        int same;
    };
    Outline moved = snap, more;
    moved.x[2] += 0.01f;
    moved.finish();
    more.contour({{13, 0, 0}, {13, 500, 0}, {13, 1000, 0}, {13, 1000, 1000}, {13, 0, 1000}}).finish();
    const Case cases[] = {
        {"same", snap, 1},
        {"other start", rotated(snap, 2, false), 0},
        {"moved", moved, 0},
        {"a point more", more, 0},
    };
    for (const Case &c : cases) {
        BackMatch m{};
        const int n = c.rounded.n(), one = 1, sn = snap.n(), in_n = in.n();
        ASSERT_EQ(back_match_new(&m, &n, &one), 0);
        back_match_contours(&sn, snap.table.data(), snap.x.data(), snap.y.data(), &n,
                            c.rounded.table.data(), c.rounded.x.data(), c.rounded.y.data(), &in_n,
                            in.table.data(), in.x.data(), in.y.data(), &m);
        EXPECT_EQ(m.same[0], c.same) << c.name;
        if (c.same) {
            EXPECT_EQ(m.infirst[0], 1) << c.name;
            EXPECT_EQ(m.inlast[0], 5) << c.name;
        }
        EXPECT_EQ(m.xmin[0], 0) << c.name;
        EXPECT_NEAR(m.xmax[0], 1000, 0.02f) << c.name;
        back_match_free(&m);
        EXPECT_EQ(m.dir, nullptr);
    }
}

TEST(BackConversion, NewRunsAreFittedAndSplitAtExtremes)
{
    // A drop: one corner at the bottom and a run of curve points around
    // the top of a circle. With no input segment to take back, the run is
    // fitted anew, and split at its first extreme in x or y as long as what
    // is left of it turns by more than half a turn and a degree.
    struct Case {
        const char *name;
        float sweep; // degrees the run turns around the circle's top
        std::vector<std::pair<float, float>> split, whole; // on-curve there or not
    } cases[] = {
        // Split at x max (more than a half turn to go), then at y max
        // (still more), not at x min (less than a half turn left).
        {"five sixths", 300, {{1000, 2000}, {0, 3000}}, {{-1000, 2000}}},
        {"less than half", 150, {}, {{0, 3000}}},
    };
    for (const Case &c : cases) {
        Outline z;
        Pts pts{{13, 0, 0}};
        const float a0 = float(M_PI / 2 - c.sweep * M_PI / 360);
        const int steps = int(c.sweep / 30);
        for (int k = 0; k <= steps; ++k) {
            const float a = a0 + float(k) / float(steps) * float(c.sweep * M_PI / 180);
            pts.push_back({14, 1000 * std::cos(a), 2000 + 1000 * std::sin(a)});
        }
        pts.back().t = 13;
        pts.front().x = (pts[1].x + pts.back().x) / 2 + 1;
        pts.front().y = std::fmin(pts[1].y, pts.back().y) - 800;
        z.contour(pts).finish();
        Outline in;
        in.contour(square(5000, 5000, 10)).finish();
        const Back b = runBack(false, z, z, in);
        ASSERT_EQ(b.status, 0) << c.name;
        auto onCurve = [&](float x, float y) {
            for (int i = 0; i < b.count; ++i)
                if (b.t[size_t(i)] != 14 && std::fabs(b.x[size_t(i)] - x) < 0.5f
                    && std::fabs(b.y[size_t(i)] - y) < 0.5f)
                    return true;
            return false;
        };
        for (auto [x, y] : c.split)
            EXPECT_TRUE(onCurve(x, y)) << c.name << " " << x << "," << y;
        for (auto [x, y] : c.whole)
            EXPECT_FALSE(onCurve(x, y)) << c.name << " " << x << "," << y;
        const int a = 2, e = steps + 2;
        std::vector<float> tx(size_t(z.n()), 0), ty(size_t(z.n()), 0), w(size_t(z.n()), 0),
            cx(size_t(z.n())), cy(size_t(z.n())), cl(size_t(z.n()));
        const int zn = z.n();
        refitcurves(&zn, z.t.data(), z.x.data(), z.y.data(), tx.data(), ty.data(), w.data(),
                    cx.data(), cy.data(), cl.data());
        // The run's turning, from the spline tangents of its points.
        EXPECT_NEAR(run_turning(&a, &e, z.t.data(), tx.data(), ty.data(), w.data()),
                    c.sweep * M_PI / 180, 0.5)
            << c.name;
    }
}

TEST(BackConversion, QqToZrSnapshotAndFailures)
{
    // QQ to ZR: the circle's axis points come through, the contour closed.
    Outline q;
    q.contour(qqCircle(0, 0)).finish();
    std::vector<int16_t> zt(400);
    std::vector<float> zx(400), zy(400);
    int zn = 0;
    const int cap = 400, qn = q.n(), none = 0;
    ASSERT_EQ(qqtozr_round(q.t.data(), q.x.data(), q.y.data(), &qn, q.table.data(), zt.data(),
                           zx.data(), zy.data(), &zn, &cap),
              0);
    ASSERT_GT(zn, qn);
    EXPECT_EQ(zt[0], 12);
    EXPECT_EQ(zx[size_t(zn - 1)], zx[0]);
    for (auto [x, y] : {std::pair{1000.f, 0.f}, {0.f, 1000.f}, {-1000.f, 0.f}, {0.f, -1000.f}}) {
        bool found = false;
        for (int i = 0; i < zn; ++i)
            found = found || (zx[size_t(i)] == x && zy[size_t(i)] == y);
        EXPECT_TRUE(found) << x << "," << y;
    }
    EXPECT_EQ(qqtozr_round(q.t.data(), q.x.data(), q.y.data(), &none, q.table.data(), zt.data(),
                           zx.data(), zy.data(), &zn, &cap),
              1);
    const int small = 3;
    EXPECT_EQ(qqtozr_round(q.t.data(), q.x.data(), q.y.data(), &qn, q.table.data(), zt.data(),
                           zx.data(), zy.data(), &zn, &small),
              1);

    // The snapshot owns copies of the points, the table (as long as its
    // length words say) and 17 header values; freeing nulls the pointer.
    float header[100];
    for (int i = 0; i < 100; ++i)
        header[i] = float(i);
    const int glyph = 42;
    RwbSnapshot *s = rwbsnap_new(&glyph, &qn, q.t.data(), q.x.data(), q.y.data(), q.table.data(),
                                 header);
    ASSERT_NE(s, nullptr);
    q.x[1] = -1;
    EXPECT_EQ(s->glyph, 42);
    EXPECT_EQ(s->count, qn);
    EXPECT_EQ(s->x[1], 1000);
    EXPECT_EQ(s->tableWords, 8);
    EXPECT_EQ(s->table[7], q.table[7]);
    EXPECT_EQ(s->header[16], 16);
    rwbsnap_free(&s);
    EXPECT_EQ(s, nullptr);
    rwbsnap_free(&s);
    rwbsnap_free(nullptr);
    const int negative = -1;
    EXPECT_EQ(rwbsnap_new(&glyph, &negative, q.t.data(), q.x.data(), q.y.data(), q.table.data(),
                          header),
              nullptr);

    // The way back fails with status 1 for an empty outline or without
    // memory, and with 17 when the output is full.
    Outline in;
    in.contour(square(0, 0, 1000)).finish();
    const Outline z = zrOf(in);
    Outline empty;
    empty.finish();
    struct Failure {
        const char *name;
        const Outline &rounded;
        int capacity, failAfter, status;
    } failures[] = {
        {"empty", empty, 100, -1, 1},
        {"no memory", z, 100, 0, 1},
        {"full", z, 3, -1, 17},
    };
    for (const Failure &f : failures)
        for (const bool quadratic : {false, true}) {
            zovSetAllocFailAfter(f.failAfter);
            testing::internal::CaptureStderr();
            const Back b = runBack(quadratic, z, f.rounded, in, f.capacity);
            testing::internal::GetCapturedStderr();
            zovSetAllocFailAfter(-1);
            EXPECT_EQ(b.status, f.status) << f.name << " " << quadratic;
            EXPECT_LE(b.count, f.capacity) << f.name;
        }

    // Through the back-end: the message, status 1, the outline as it was.
    Record r = record(RWB_FORMAT_BE, Outline().contour(square(0, 0, 1000)));
    const RoundingParam p;
    zovSetAllocFailAfter(0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int st = rwb_rounding(r.get(), nullptr, &p);
    testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(out, "<lgron1be> malloc failed\n");
    EXPECT_EQ(rwb_get_point_count(r.get()), 5);
}

TEST(BackConversion, TinyArcsNearACornerBringNoCornerBack)
{
    // Two corners 7 units apart on a short straight cubic: rounding with
    // radius 20 puts tiny arcs there whose curve points lie within a unit
    // of the corners. They end no run along the cubic, so neither corner
    // comes back with a kink beside it; the long edges stay.
    Outline in;
    in.contour({{13, 605, 75}, {13, 479, 267}, {14, 479, 270}, {14, 479, 272}, {13, 479, 274},
                {13, 560, 391}, {13, 900, 391}, {13, 900, 75}})
        .finish();
    Record r = record(RWB_FORMAT_BE, in);
    RoundingParam p;
    p.outroc = p.outric = p.innroc = p.innric = 20;
    testing::internal::CaptureStdout();
    ASSERT_EQ(rwb_rounding(r.get(), nullptr, &p), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(hasOnCurve(r.get(), 479, 267));
    EXPECT_FALSE(hasOnCurve(r.get(), 479, 274));
    // No step of the outline turns back on itself.
    const int n = rwb_get_point_count(r.get());
    for (int i = 1; i + 1 < n; ++i) {
        const float ux = r->x[i] - r->x[i - 1], uy = r->y[i] - r->y[i - 1];
        const float vx = r->x[i + 1] - r->x[i], vy = r->y[i + 1] - r->y[i];
        if (std::hypot(ux, uy) > 0.001f && std::hypot(vx, vy) > 0.001f)
            EXPECT_GT(ux * vx + uy * vy, -0.5f * std::hypot(ux, uy) * std::hypot(vx, vy)) << i;
    }
}

TEST(BackConversion, SegmentsTheWalkFindsHardComeBack)
{
    // Corners elsewhere on the contour are rounded (only the two selected
    // ones); the segment between from and to comes back as it was.
    struct Case {
        const char *name;
        Pts contour;
        std::vector<int> selected;
        int from, to;
    } cases[] = {
        // A cubic that nearly loops becomes some fifty ZR points: the walk
        // along it passes them all, not just forty.
        {"nearly a loop",
         {{13, 336, 180}, {13, 311, 119}, {14, 297, 87}, {14, 305, 100}, {13, 282, 91},
          {13, 250, 83}, {13, 100, 83}, {13, 100, 300}},
         {6, 7}, 1, 4},
        // A small cubic before a quadratic-like one whose control sits on
        // its start: the ZR points near the join lie a little nearer the
        // next segment, which counts as a tie.
        {"a join",
         {{13, 704, 8}, {14, 736, 8}, {14, 770, 34}, {13, 770, 78}, {14, 770, 81}, {14, 769, 89},
          {13, 768, 89}, {14, 768, 89}, {14, 767, 87}, {13, 767, 83}, {13, 600, 83}, {13, 600, 8}},
         {10, 11}, 3, 6},
    };
    for (const Case &c : cases) {
        Outline in;
        in.contour(c.contour).finish();
        Record r = record(RWB_FORMAT_BE, in);
        std::vector<int32_t> flags(size_t(in.n()), 0);
        for (int k : c.selected)
            flags[size_t(k)] = 1;
        RoundingParam p;
        p.outroc = p.outric = p.innroc = p.innric = 20;
        testing::internal::CaptureStdout();
        ASSERT_EQ(rwb_rounding(r.get(), flags.data(), &p), 0) << c.name;
        testing::internal::GetCapturedStdout();
        for (int k : c.selected)
            EXPECT_FALSE(hasOnCurve(r.get(), in.x[size_t(k)], in.y[size_t(k)])) << c.name;
        EXPECT_GE(rowAt(r.get(), in, c.from, c.to), 0) << c.name;
    }
    Outline loop;
    loop.contour(cases[0].contour).finish();
    EXPECT_GT(zrOf(loop).n(), 45);
}

} // namespace
