// The loop search of the offset clean-up: the nearest crossing pair around
// a marked inner corner, and the walks that another inner corner's second
// point (1013) ends.
#include "contouring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Pt {
    int type;
    float x, y;
};

struct Found {
    int flag = -1, c = 0, d = 0, e = 0, f = 0;
    float x = 0, y = 0;
};

// Runs the search at mark on the closed straight contour pts (the first
// point repeated last) for the given parity, with sense +1 and a growing
// pass.
Found search(const std::vector<Pt> &pts, int mark, int parity)
{
    const int n = int(pts.size()), cap = n + 8;
    std::vector<int16_t> t(size_t(cap), 0), plain(size_t(cap), 0);
    std::vector<float> a[8];
    for (auto &v : a)
        v.assign(size_t(cap), 0);
    for (int i = 0; i < n; ++i) {
        t[size_t(i)] = int16_t(pts[size_t(i)].type);
        plain[size_t(i)] = int16_t(pts[size_t(i)].type % 1000);
        a[0][size_t(i)] = pts[size_t(i)].x;
        a[1][size_t(i)] = pts[size_t(i)].y;
    }
    CnPts p{t.data(),    a[0].data(), a[1].data(), a[2].data(), a[3].data(),
            a[4].data(), a[5].data(), a[6].data(), a[7].data(), cap, n};
    cn_set_pass(300, 300, 1);
    const int first = 1, window = 5, sense = 1;
    Found r;
    cn_find_crossing(&p, plain.data(), &mark, &window, &first, &n, &sense, &parity, &r.c, &r.d,
                     &r.e, &r.f, &r.x, &r.y, &r.flag);
    return r;
}

} // namespace

TEST(CnLoops, FindCrossingStopsAtOtherInnerCorners)
{
    // Back: the loop 3 -> 6 of mark 6 closes where segment 2 -> 3 meets
    // 6 -> 7 at (150, 0), three points back. Forward: the loop of mark 3
    // closes where 1 -> 2 meets 5 -> 6, three points ahead.
    const std::vector<Pt> back = {{12, 0, 0},     {13, 100, 0},    {13, 200, 0},
                                  {13, 200, 50},  {13, 175, 50},   {1013, 150, 50},
                                  {13, 150, -50}, {13, 300, -50},  {13, 300, 300},
                                  {13, 0, 300},   {13, 0, 0}};
    const std::vector<Pt> ahead = {{12, 150, -50}, {13, 150, 50},   {1013, 175, 50},
                                   {13, 200, 50},  {13, 200, 0},    {13, 100, 0},
                                   {13, 0, 0},     {13, 0, -300},   {13, 300, -300},
                                   {13, 300, -50}, {13, 150, -50}};
    struct Case {
        const char *name;
        const std::vector<Pt> *pts;
        int mark;
        int split; // a point made 1013 (0 none)
        bool found;
        int c, d, e, f;
    } cases[] = {
        {"back, nothing between", &back, 6, 0, true, 2, 3, 6, 7},
        {"back, a split corner at d ends the walk back", &back, 6, 3, false, 0, 0, 0, 0},
        {"back, a split two points before the mark does not", &back, 6, 4, true, 2, 3, 6, 7},
        {"ahead, nothing between", &ahead, 3, 0, true, 1, 2, 5, 6},
        {"ahead, a split corner at f ends the walk ahead", &ahead, 3, 6, false, 0, 0, 0, 0},
        {"ahead, a split two points after the mark does not", &ahead, 3, 5, true, 1, 2, 5, 6},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<Pt> pts = *k.pts;
        if (k.split > 0)
            pts[size_t(k.split - 1)].type = 1013;
        // Only one side takes the crossing: the other sees the loop turn the
        // wrong way.
        const Found plus = search(pts, k.mark, 1), minus = search(pts, k.mark, -1);
        const Found &r = plus.flag == 0 ? plus : minus;
        EXPECT_FALSE(plus.flag == 0 && minus.flag == 0);
        EXPECT_EQ(r.flag, k.found ? 0 : 1);
        if (!k.found || r.flag != 0)
            continue;
        EXPECT_EQ(r.c, k.c);
        EXPECT_EQ(r.d, k.d);
        EXPECT_EQ(r.e, k.e);
        EXPECT_EQ(r.f, k.f);
        EXPECT_NEAR(r.x, 150, 0.01);
        EXPECT_NEAR(r.y, 0, 0.01);
    }
}

namespace {

struct Work {
    std::vector<int16_t> t;
    std::vector<float> a[8];
    CnPts p;
    explicit Work(const std::vector<Pt> &pts)
    {
        const int n = int(pts.size()), cap = n + 8;
        t.assign(size_t(cap), 0);
        for (auto &v : a)
            v.assign(size_t(cap), 0);
        for (int i = 0; i < n; ++i) {
            t[size_t(i)] = int16_t(pts[size_t(i)].type);
            a[0][size_t(i)] = pts[size_t(i)].x;
            a[1][size_t(i)] = pts[size_t(i)].y;
        }
        p = {t.data(),    a[0].data(), a[1].data(), a[2].data(), a[3].data(),
             a[4].data(), a[5].data(), a[6].data(), a[7].data(), cap, n};
    }
};

// A square of side 1200 traced by curve points, side points per side, the
// first repeated last.
std::vector<Pt> curveSquare(int side)
{
    std::vector<Pt> pts;
    const float c[4][2] = {{0, 0}, {0, 1200}, {1200, 1200}, {1200, 0}};
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < side; ++k) {
            const float u = float(k) / float(side);
            const float *a = c[s], *b = c[(s + 1) % 4];
            pts.push_back(
                {pts.empty() ? 12 : 14, a[0] + u * (b[0] - a[0]), a[1] + u * (b[1] - a[1])});
        }
    pts.push_back({14, 0, 0});
    return pts;
}

} // namespace

TEST(CnLoops, KinksZigzagsAndTheMergeFlag)
{
    cn_set_pass(300, 300, 1);
    // Kinks: the square's corners turn by 90 degrees. Three points a side
    // puts each corner within 8 points of the next, and the marks stay; ten
    // points a side leaves each alone, and it loses its mark.
    for (const auto &[side, kept] : {std::pair<int, int>{3, 4}, {10, 0}}) {
        Work w(curveSquare(side));
        const int first = 1, last = w.p.n;
        cn_mark_kinks(&w.p, &first, &last);
        int marks = 0;
        for (int i = 1; i <= last; ++i)
            marks += w.p.T(i) > 1000;
        // The start's corner is marked on its closing point.
        EXPECT_EQ(marks, kept) << side << " a side";
    }
    // Zigzags: a step back and forth on the bottom edge is flattened in a
    // contour of more than seven points, and left in one of seven or fewer.
    struct Zig {
        std::vector<Pt> pts;
        int after; // point count after the drop
    } zigs[] = {
        {{{12, 0, 0}, {14, 100, 0}, {14, 200, 0}, {14, 150, 10}, {14, 250, 10}, {14, 400, 0},
          {14, 400, 400}, {14, 0, 400}, {14, 0, 0}},
         8},
        {{{12, 0, 0}, {14, 200, 0}, {14, 150, 10}, {14, 400, 0}, {14, 400, 400}, {14, 0, 400},
          {14, 0, 0}},
         7},
    };
    for (const Zig &z : zigs) {
        Work w(z.pts);
        const int first = 1;
        int last = w.p.n;
        cn_drop_zigzags(&w.p, &first, &last);
        EXPECT_EQ(last, z.after) << z.pts.size() << " points";
    }
    // The merge flag 0: the clean-up leaves the contour with its loop.
    const std::vector<Pt> loop = {{12, 0, 0},     {13, 100, 0},   {13, 200, 0},
                                  {13, 200, 50},  {13, 175, 50},  {1013, 150, 50},
                                  {13, 150, -50}, {13, 300, -50}, {13, 300, 300},
                                  {13, 0, 300},   {13, 0, 0}};
    Work w(loop);
    cn_common().merge = 0;
    const int sense = 1, parity = 1, k = 1, first = 1;
    int last = w.p.n, starts[2] = {}, pieces = 0, status = -1;
    cn_cleanup_contour(&w.p, &sense, &parity, &k, &first, &last, starts, &pieces, &status);
    cn_common().merge = 1;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(last, int(loop.size()));
    for (int i = 1; i <= last; ++i) {
        EXPECT_EQ(w.p.T(i), loop[size_t(i - 1)].type) << i;
        EXPECT_EQ(w.p.X(i), loop[size_t(i - 1)].x) << i;
    }
}
