// The back-ends' services for the kernels: array ranges and the cuts of a
// ZR contour with a line.
#include "cnfixtures.h"
#include "lineservices.h"
#include "rwbgeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// A closed circle of radius 1000 through eight curve points, each with the
// circle's own tangent.
struct TangentCircle {
    ZrOutline c;
    int n = 0;
    std::vector<float> tx, ty, tw;
    TangentCircle()
    {
        c.circle(0, 0, 1000, 8, true);
        c.x.back() = c.x.front();
        c.y.back() = c.y.front();
        n = c.count();
        tx.resize(size_t(n));
        ty.resize(size_t(n));
        tw.assign(size_t(n), 0.0f);
        for (int i = 0; i < n; ++i) {
            const double a = std::atan2(c.y[size_t(i)], c.x[size_t(i)]);
            tx[size_t(i)] = float(-std::sin(a));
            ty[size_t(i)] = float(std::cos(a));
        }
    }
};

TEST(LineServices, ArrMinMax)
{
    const float v[4] = {3, -2, 7, 1};
    struct Case {
        int n;
        float min, max;
    } cases[] = {{4, -2, 7}, {1, 3, 3}, {0, 0, 0}, {-1, 0, 0}};
    for (const Case &c : cases) {
        float lo = 99, hi = 99;
        arrminmax(v, &c.n, &lo, &hi);
        EXPECT_EQ(lo, c.min) << c.n;
        EXPECT_EQ(hi, c.max) << c.n;
    }
}

TEST(LineServices, ContourLineCutsOfStraightAndCurvedContours)
{
    // A square cut by a horizontal line: two hits on its vertical sides; a
    // line through its start corner hits there once, not twice.
    ZrOutline sq;
    sq.polygon({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}});
    std::vector<float> f(size_t(sq.count()), 0);
    int ids[8], found = 0, st = 9;
    float xs[8], ys[8];
    const int first = 1, last = sq.count(), room = 8;
    const float x1 = -500, y1 = 400, x2 = 1500, y2 = 400;
    contourlinecuts(sq.types.data(), sq.x.data(), sq.y.data(), f.data(), f.data(), f.data(),
                    &first, &last, &x1, &y1, &x2, &y2, ids, xs, ys, &room, &found, &st);
    EXPECT_EQ(st, 0);
    ASSERT_EQ(found, 2);
    EXPECT_EQ(ids[0], 1);
    EXPECT_FLOAT_EQ(xs[0], 0);
    EXPECT_EQ(ids[1], 3);
    EXPECT_FLOAT_EQ(xs[1], 1000);
    EXPECT_EQ(sq.types[0], 12) << "the start's type is restored";
    const float dx1 = -100, dy1 = -100, dx2 = 2000, dy2 = 2000; // the diagonal
    contourlinecuts(sq.types.data(), sq.x.data(), sq.y.data(), f.data(), f.data(), f.data(),
                    &first, &last, &dx1, &dy1, &dx2, &dy2, ids, xs, ys, &room, &found, &st);
    ASSERT_EQ(found, 2);
    EXPECT_NEAR(xs[0], 0, 1e-3);
    EXPECT_NEAR(xs[1], 1000, 1e-3);
    // Room for one hit only: status 2.
    const int one = 1;
    contourlinecuts(sq.types.data(), sq.x.data(), sq.y.data(), f.data(), f.data(), f.data(),
                    &first, &last, &x1, &y1, &x2, &y2, ids, xs, ys, &one, &found, &st);
    EXPECT_EQ(st, 2);
    // An empty range: status 1.
    contourlinecuts(sq.types.data(), sq.x.data(), sq.y.data(), f.data(), f.data(), f.data(),
                    &first, &first, &x1, &y1, &x2, &y2, ids, xs, ys, &room, &found, &st);
    EXPECT_EQ(st, 1);

    // A circle of curve points with its tangents: the hits lie on the
    // circle, not on the chords between its points.
    TangentCircle t;
    ZrOutline &c = t.c;
    const int n = t.n;
    std::vector<float> &tx = t.tx, &ty = t.ty, &tw = t.tw;
    const float cx1 = -2000, cy1 = 300, cx2 = 2000, cy2 = 300;
    const int cl = n;
    contourlinecuts(c.types.data(), c.x.data(), c.y.data(), tx.data(), ty.data(), tw.data(),
                    &first, &cl, &cx1, &cy1, &cx2, &cy2, ids, xs, ys, &room, &found, &st);
    ASSERT_EQ(found, 2);
    for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(std::hypot(xs[k], ys[k]), 1000, 1.0);
}

TEST(LineServices, LinesGrazingACurvedContourStillCutIt)
{
    // Lines of every direction that pass just inside a circle of eight curve
    // points (under a unit of its edge, where an arc's box barely reaches
    // across) cut it twice on the circle; just outside, not at all.
    TangentCircle t;
    ZrOutline &c = t.c;
    const int n = t.n;
    std::vector<float> &tx = t.tx, &ty = t.ty, &tw = t.tw;
    struct Case {
        double reach; // of the line from the centre
        int hits;
    } cases[] = {{999.5, 2}, {998, 2}, {980, 2}, {1005, 0}, {1100, 0}};
    const int first = 1, room = 8;
    for (const Case &k : cases) {
        for (int d = 0; d < 48; ++d) {
            // The line's normal at 7.5 degree steps, so that it meets arcs at
            // their middles, their ends and between.
            const double a = d * 3.14159265358979 / 24;
            const double px = k.reach * std::cos(a), py = k.reach * std::sin(a);
            const float x1 = float(px + 3000 * std::sin(a)), y1 = float(py - 3000 * std::cos(a));
            const float x2 = float(px - 3000 * std::sin(a)), y2 = float(py + 3000 * std::cos(a));
            int ids[8], found = -1, st = 9;
            float xs[8], ys[8];
            contourlinecuts(c.types.data(), c.x.data(), c.y.data(), tx.data(), ty.data(), tw.data(),
                            &first, &n, &x1, &y1, &x2, &y2, ids, xs, ys, &room, &found, &st);
            EXPECT_EQ(st, 0);
            ASSERT_EQ(found, k.hits) << "reach " << k.reach << " direction " << d;
            for (int h = 0; h < found; ++h)
                EXPECT_NEAR(std::hypot(xs[h], ys[h]), 1000, 2.0) << k.reach << " " << d;
        }
    }
}

// Kept biarcs give the hits of the plain cuts, whether every segment's is
// kept or only some, with or without their arcs' boxes and the line's frame
// kept too; a kept entry is what is used (one that says the biarc failed
// makes its segment straight: the hit lies on its chord).
TEST(LineServices, KeptBiarcsGiveThePlainCuts)
{
    TangentCircle t;
    ZrOutline &c = t.c;
    const int n = t.n;
    std::vector<float> &tx = t.tx, &ty = t.ty, &tw = t.tw;
    std::vector<float> all(size_t(10 * n), 0.0f), some(size_t(10 * n), 0.0f);
    std::vector<double> boxes(size_t(10 * n), 0.0);
    for (int p = 0; p + 1 < n; ++p) {
        float cx, cy, r1, m1x, m1y, r2, m2x, m2y;
        int fail = 1;
        tangentcross(&c.x[size_t(p)], &c.y[size_t(p)], &tx[size_t(p)], &ty[size_t(p)], &c.x[size_t(p + 1)],
                     &c.y[size_t(p + 1)], &tx[size_t(p + 1)], &ty[size_t(p + 1)], &cx, &cy, &r1, &m1x, &m1y, &r2,
                     &m2x, &m2y, &fail);
        ASSERT_EQ(fail, 0);
        const float entry[10] = {1, 0, cx, cy, r1, m1x, m1y, r2, m2x, m2y};
        std::copy(entry, entry + 10, all.begin() + 10 * p);
        arcboxfill(c.x[size_t(p)], c.y[size_t(p)], cx, cy, &boxes[size_t(10 * p)]);
        arcboxfill(cx, cy, c.x[size_t(p + 1)], c.y[size_t(p + 1)], &boxes[size_t(10 * p + 5)]);
        if (p % 2)
            std::copy(entry, entry + 10, some.begin() + 10 * p);
    }
    const int first = 1, last = n, room = 8;
    const float lines[][4] = {{-2000, 300, 2000, 300}, {-100, -1500, 200, 1500}, {-2000, 990, 2000, 1010}};
    for (const auto &l : lines) {
        int ids[8], found = 0, st = 9;
        float xs[8], ys[8];
        contourlinecuts(c.types.data(), c.x.data(), c.y.data(), tx.data(), ty.data(), tw.data(), &first, &last,
                        &l[0], &l[1], &l[2], &l[3], ids, xs, ys, &room, &found, &st);
        LineCutFrame frame;
        linecutframe(&l[0], &l[1], &l[2], &l[3], &frame);
        for (int variant = 0; variant < 4; ++variant) {
            const std::vector<float> *arcs = variant % 2 ? &some : &all;
            int kids[8], kfound = 0, kst = 9;
            float kxs[8], kys[8];
            if (variant < 2)
                contourlinecuts_kept(c.types.data(), c.x.data(), c.y.data(), tx.data(), ty.data(), tw.data(), &first,
                                     &last, &l[0], &l[1], &l[2], &l[3], kids, kxs, kys, &room, &kfound, &kst,
                                     arcs->data());
            else
                contourlinecuts_framed(c.types.data(), c.x.data(), c.y.data(), tx.data(), ty.data(), tw.data(), &first,
                                       &last, &l[0], &l[1], &l[2], &l[3], kids, kxs, kys, &room, &kfound, &kst,
                                       arcs->data(), boxes.data(), &frame);
            EXPECT_EQ(kst, st);
            ASSERT_EQ(kfound, found) << l[1];
            for (int k = 0; k < found; ++k) {
                EXPECT_EQ(kids[k], ids[k]);
                EXPECT_EQ(std::memcmp(&kxs[k], &xs[k], sizeof(float)), 0);
                EXPECT_EQ(std::memcmp(&kys[k], &ys[k], sizeof(float)), 0);
            }
        }
    }
    // Every biarc kept as failed: the horizontal line meets the chords.
    for (int p = 0; p + 1 < n; ++p)
        all[size_t(10 * p + 1)] = 1;
    int ids[8], found = 0, st = 9;
    float xs[8], ys[8];
    const float x1 = -2000, y1 = 300, x2 = 2000, y2 = 300;
    contourlinecuts_kept(c.types.data(), c.x.data(), c.y.data(), tx.data(), ty.data(), tw.data(), &first, &last, &x1,
                         &y1, &x2, &y2, ids, xs, ys, &room, &found, &st, all.data());
    ASSERT_EQ(found, 2);
    for (int k = 0; k < 2; ++k)
        EXPECT_LT(std::hypot(xs[k], ys[k]), 999);
}

// The test for hits inside a box looks at the hits before they are merged:
// it says yes whenever the merged hits kept by clipbox in that box are some,
// and no for the chords of a circle whose ends (on the circle) the box
// shrunk by 0.1 leaves out, with or without the biarcs kept.
TEST(LineServices, HitsInABoxAgreeWithTheClippedCuts)
{
    TangentCircle t;
    ZrOutline &c = t.c;
    const int n = t.n;
    std::vector<float> &tx = t.tx, &ty = t.ty, &tw = t.tw;
    std::vector<float> arcs(size_t(10 * n), 0.0f);
    std::vector<double> boxes(size_t(10 * n), 0.0);
    for (int p = 0; p + 1 < n; ++p) {
        float cx, cy, r1, m1x, m1y, r2, m2x, m2y;
        int fail = 1;
        tangentcross(&c.x[size_t(p)], &c.y[size_t(p)], &tx[size_t(p)], &ty[size_t(p)], &c.x[size_t(p + 1)],
                     &c.y[size_t(p + 1)], &tx[size_t(p + 1)], &ty[size_t(p + 1)], &cx, &cy, &r1, &m1x, &m1y, &r2,
                     &m2x, &m2y, &fail);
        ASSERT_EQ(fail, 0);
        const float entry[10] = {1, 0, cx, cy, r1, m1x, m1y, r2, m2x, m2y};
        std::copy(entry, entry + 10, arcs.begin() + 10 * p);
        arcboxfill(c.x[size_t(p)], c.y[size_t(p)], cx, cy, &boxes[size_t(10 * p)]);
        arcboxfill(cx, cy, c.x[size_t(p + 1)], c.y[size_t(p + 1)], &boxes[size_t(10 * p + 5)]);
    }
    struct Case {
        double from, to; // the line's ends, in radii along it from its middle
        int inside;      // hits in the shrunk box: -1 when it depends on the line
    } cases[] = {
        {-1, 1, 0},          // a chord: its two ends only, dropped
        {-1.5, 1.5, 1},      // beyond the circle both ways: both hits kept
        {-0.2, 0.3, 0},      // inside the circle: no hits
        {0.9, 2, -1},        // from inside to beyond: one hit, unless it falls at the box's edge
        {1.2, 3, 0},         // beyond the circle: no hits
    };
    const int first = 1, room = 20;
    int checked = 0;
    for (const Case &k : cases) {
        for (int d = 0; d < 40; ++d) {
            // Chords at many directions and distances from the centre.
            const double a = d * 0.157 + 0.05, reach = 990.0 * ((d * 7) % 10) / 10.0;
            const double half = std::sqrt(1000.0 * 1000.0 - reach * reach);
            const double mx = reach * std::cos(a), my = reach * std::sin(a), ux = -std::sin(a), uy = std::cos(a);
            const float px = float(mx + k.from * half * ux), py = float(my + k.from * half * uy);
            const float qx = float(mx + k.to * half * ux), qy = float(my + k.to * half * uy);
            float bx1 = std::min(px, qx) + 0.1f, bx2 = std::max(px, qx) - 0.1f;
            float by1 = std::min(py, qy) + 0.1f, by2 = std::max(py, qy) - 0.1f;
            const float box[4] = {std::min(bx1, bx2), std::max(bx1, bx2), std::min(by1, by2), std::max(by1, by2)};
            LineCutFrame frame;
            linecutframe(&px, &py, &qx, &qy, &frame);
            for (int kept = 0; kept < 2; ++kept) {
                const float *ka = kept ? arcs.data() : nullptr;
                const double *kb = kept ? boxes.data() : nullptr;
                int ids[20], found = 0, st = 9;
                float xs[20], ys[20];
                contourlinecuts_framed(c.types.data(), c.x.data(), c.y.data(), tx.data(), ty.data(), tw.data(), &first,
                                       &n, &px, &py, &qx, &qy, ids, xs, ys, &room, &found, &st, ka, kb, &frame);
                clipbox(&bx1, &by1, &bx2, &by2, ids, xs, ys, &found);
                const int inside = contourlinecuts_inbox(c.types.data(), c.x.data(), c.y.data(), tx.data(), ty.data(),
                                                         tw.data(), first, n, &px, &py, &qx, &qy, ka, kb, &frame, box);
                EXPECT_EQ(c.types[0], 12) << "the start's type is restored";
                // No merges here: the hits before and after are the same.
                EXPECT_EQ(inside, found > 0 ? 1 : 0) << k.from << " " << d << " " << kept;
                if (k.inside >= 0) {
                    EXPECT_EQ(inside, k.inside) << k.from << " " << d << " " << kept;
                }
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 400);
    // A box away from the line holds none of its hits.
    const float px = -2000, py = 300, qx = 2000, qy = 300, away[4] = {-500, 500, 600, 700};
    LineCutFrame frame;
    linecutframe(&px, &py, &qx, &qy, &frame);
    EXPECT_EQ(contourlinecuts_inbox(c.types.data(), c.x.data(), c.y.data(), tx.data(), ty.data(), tw.data(), first, n,
                                    &px, &py, &qx, &qy, arcs.data(), boxes.data(), &frame, away),
              0);
    const float across[4] = {-2000, 2000, 299, 301};
    EXPECT_EQ(contourlinecuts_inbox(c.types.data(), c.x.data(), c.y.data(), tx.data(), ty.data(), tw.data(), first, n,
                                    &px, &py, &qx, &qy, arcs.data(), boxes.data(), &frame, across),
              1);
}

// Whether any merged hit survives clipbox, decided while the hits are found,
// is what the full cuts and clipbox give: with merges across a corner and
// across the contour's start (a hit inside the box taken into one outside),
// with more hits than room (the first room hits clipped unmerged), with the
// biarcs kept or worked out.
TEST(LineServices, KeptHitsDecidedOnTheWayAgreeWithTheClippedCuts)
{
    ZrOutline corner, square, comb;
    corner.polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    square.polygon({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}});
    comb.polygon({{0, 0}, {10, 100}, {20, 0}, {30, 100}, {40, 0}, {50, 100}, {60, 0}, {60, -50}, {0, -50}});
    TangentCircle t;
    std::vector<float> arcs(size_t(10 * t.n), 0.0f);
    std::vector<double> boxes(size_t(10 * t.n), 0.0);
    for (int p = 0; p + 1 < t.n; ++p) {
        float e[10] = {1, 0};
        int fail = 1;
        tangentcross(&t.c.x[size_t(p)], &t.c.y[size_t(p)], &t.tx[size_t(p)], &t.ty[size_t(p)], &t.c.x[size_t(p + 1)],
                     &t.c.y[size_t(p + 1)], &t.tx[size_t(p + 1)], &t.ty[size_t(p + 1)], &e[2], &e[3], &e[4], &e[5],
                     &e[6], &e[7], &e[8], &e[9], &fail);
        ASSERT_EQ(fail, 0);
        std::copy(e, e + 10, arcs.begin() + 10 * p);
        arcboxfill(t.c.x[size_t(p)], t.c.y[size_t(p)], e[2], e[3], &boxes[size_t(10 * p)]);
        arcboxfill(e[2], e[3], t.c.x[size_t(p + 1)], t.c.y[size_t(p + 1)], &boxes[size_t(10 * p + 5)]);
    }
    std::vector<float> zero(64, 0.0f);
    struct Case {
        const char *what;
        ZrOutline *o;
        bool curved;
        float line[4], box[4]; // box: xmin, xmax, ymin, ymax
        int room;
        int expected; // -1: only as the full cuts say
    } cases[] = {
        // y = x - 9.8 meets the first side at (9.8, 0) and the second at (10, 0.2): one hit at the first.
        {"merged into a hit outside", &corner, false, {9, -0.8f, 11, 1.2f}, {9.9f, 11, 0.1f, 1}, 20, 0},
        {"merged, the first kept", &corner, false, {9, -0.8f, 11, 1.2f}, {9.7f, 9.9f, -0.1f, 0.1f}, 20, 1},
        {"merged, room for one", &corner, false, {9, -0.8f, 11, 1.2f}, {9.9f, 11, 0.1f, 1}, 1, 0},
        // x + y = 0.3 by the start corner: hits at (0, 0.3) on the first side and (0.3, 0) on the last,
        // which goes.
        {"closing hit dropped", &square, false, {-1, 1.3f, 1.3f, -1}, {0.2f, 0.4f, -0.1f, 0.1f}, 20, 0},
        {"closing hit, first kept", &square, false, {-1, 1.3f, 1.3f, -1}, {-0.1f, 0.1f, 0.2f, 0.4f}, 20, 1},
        {"two sides", &square, false, {-500, 400, 1500, 400}, {999, 1001, 399, 401}, 20, 1},
        {"no hits", &square, false, {-500, 2000, 1500, 2000}, {-1e4f, 1e4f, -1e4f, 1e4f}, 20, 0},
        // Six teeth crossed at x = 5, 15, ... 55.
        {"third of six, room for two", &comb, false, {-10, 50, 70, 50}, {24, 26, 49, 51}, 2, 0},
        {"third of six, room for three", &comb, false, {-10, 50, 70, 50}, {24, 26, 49, 51}, 3, 1},
        {"last of six", &comb, false, {-10, 50, 70, 50}, {54, 56, 49, 51}, 20, 1},
        {"last of six, room for six", &comb, false, {-10, 50, 70, 50}, {54, 56, 49, 51}, 6, 1},
        {"last of six, room for five", &comb, false, {-10, 50, 70, 50}, {54, 56, 49, 51}, 5, 0},
        {"circle, both hits", &t.c, true, {-2000, 300, 2000, 300}, {-1e4f, 1e4f, 299, 301}, 20, 1},
        {"circle, box off the hits", &t.c, true, {-2000, 300, 2000, 300}, {-500, 500, 299, 301}, 20, 0},
        {"circle, one hit", &t.c, true, {0, 0, 0, 2000}, {-1, 1, 990, 1010}, 20, 1},
        {"circle, room for one", &t.c, true, {-2000, 300, 2000, 300}, {0, 1e4f, 299, 301}, 1, -1},
    };
    for (const Case &k : cases) {
        ZrOutline &o = *k.o;
        const int first = 1, last = o.count();
        const float *tx = k.curved ? t.tx.data() : zero.data(), *ty = k.curved ? t.ty.data() : zero.data();
        const float *tw = k.curved ? t.tw.data() : zero.data();
        LineCutFrame frame;
        linecutframe(&k.line[0], &k.line[1], &k.line[2], &k.line[3], &frame);
        for (int kept = 0; kept < 2; ++kept) {
            const float *ka = kept && k.curved ? arcs.data() : nullptr;
            const double *kb = kept && k.curved ? boxes.data() : nullptr;
            int ids[20], found = 0, st = 9;
            float xs[20], ys[20];
            contourlinecuts_framed(o.types.data(), o.x.data(), o.y.data(), tx, ty, tw, &first, &last, &k.line[0],
                                   &k.line[1], &k.line[2], &k.line[3], ids, xs, ys, &k.room, &found, &st, ka, kb,
                                   &frame);
            clipbox(&k.box[0], &k.box[2], &k.box[1], &k.box[3], ids, xs, ys, &found);
            const int keeps = contourlinecuts_keeps(o.types.data(), o.x.data(), o.y.data(), tx, ty, tw, first, last,
                                                    &k.line[0], &k.line[1], &k.line[2], &k.line[3], ka, kb, &frame,
                                                    k.box, k.room);
            EXPECT_EQ(keeps, found > 0 ? 1 : 0) << k.what << " " << kept;
            if (k.expected >= 0) {
                EXPECT_EQ(keeps, k.expected) << k.what << " " << kept;
            }
            EXPECT_EQ(o.types[0], 12) << "the start's type is restored";
        }
    }
    // The merge into a hit outside the box: a hit before merging lies in it.
    const float line[4] = {9, -0.8f, 11, 1.2f}, box[4] = {9.9f, 11, 0.1f, 1};
    EXPECT_EQ(contourlinecuts_inbox(corner.types.data(), corner.x.data(), corner.y.data(), zero.data(), zero.data(),
                                    zero.data(), 1, corner.count(), &line[0], &line[1], &line[2], &line[3], nullptr,
                                    nullptr, nullptr, box),
              1);
}
