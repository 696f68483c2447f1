// Corner-rounding steps: the biarc of two tangents, shallow short arcs
// flattened by the clean-up, consumed points, the placing and typing of a
// rounding's new points, and the list of remembered positions.
#include "roundgeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(RoundGeometry, BiarcOfTwoTangents)
{
    struct Case {
        float qx, qy, tqx, tqy;
        int flag;
        float r1, r2, jx, jy;
    } cases[] = {
        {100, 100, 0, 1, 1, 100, 100, 70.710678f, 29.289322f}, // a quarter circle
        {10.606602f, 10.606602f, 0, 1, 0, 0, 0, 0, 0},         // a chord of 15: a share under 10
        {100, -100, 1, 0, 0, 0, 0, 0, 0},                      // tangents on one side
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.qx);
        const float x[2] = {0, c.qx}, y[2] = {0, c.qy}, tx[2] = {1, c.tqx}, ty[2] = {0, c.tqy};
        const int i = 1, j = 2;
        float c1x, c1y, r1, c2x, c2y, r2, jx, jy;
        int flag = -1;
        biarc(x, y, &i, &j, &c1x, &c1y, &r1, &c2x, &c2y, &r2, &jx, &jy, &flag, tx, ty);
        EXPECT_EQ(flag, c.flag);
        if (flag != 1)
            continue;
        EXPECT_NEAR(r1, c.r1, 1e-3);
        EXPECT_NEAR(r2, c.r2, 1e-3);
        EXPECT_NEAR(c1x, 0, 1e-3);
        EXPECT_NEAR(c1y, 100, 1e-3);
        EXPECT_NEAR(c2x, 0, 1e-3);
        EXPECT_NEAR(c2y, 100, 1e-3);
        EXPECT_NEAR(jx, c.jx, 1e-3);
        EXPECT_NEAR(jy, c.jy, 1e-3);
    }
}

TEST(RoundGeometry, ShallowShortArcsAreFlattened)
{
    // Marked points 40 apart with three curve points between, the middle
    // one off the chord by the given amount; distance range and angle limit
    // as given (an angle limit far below any angle admits every corner).
    struct Case {
        float off, dmin, dmax;
        bool flattened;
    } cases[] = {{8, 10, 100, true}, {9, 10, 100, false}, {8, 50, 100, false}, {8, 10, 30, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.off);
        std::vector<int16_t> t = {12, 113, 14, 14, 14, 113, 13, 13};
        std::vector<float> x = {0, 100, 110, 120, 130, 140, 140, 0};
        std::vector<float> y = {0, 0, 4, c.off, 4, 0, 300, 0};
        const std::vector<int16_t> plain = {12, 13, 14, 14, 14, 13, 13, 13};
        std::vector<float> z(8, 0);
        const int first = 1, last = 8, sense = 1;
        const float limit = -1000;
        round_flatarcs(t.data(), x.data(), y.data(), z.data(), z.data(), z.data(), z.data(),
                       z.data(), plain.data(), &first, &last, &sense, &c.dmin, &c.dmax, &limit);
        if (c.flattened)
            EXPECT_EQ(t, (std::vector<int16_t>{12, 1113, 0, 0, 0, 2113, 13, 13}));
        else
            EXPECT_EQ(t, (std::vector<int16_t>{12, 113, 14, 14, 14, 113, 13, 13}));
    }
}

TEST(RoundGeometry, ConsumedPointsEndPointsAndTypes)
{
    // Consumption: a curve point and its partner lose 10; a corner stays.
    struct Consume {
        int v, p, q, r, s, p2, p3;
        int count;
        int16_t type, partner3;
    } consumes[] = {{2, 2, 5, 6, 3, 4, 0, 1, 4, 5},   // partner 3 + 4 - 2 = 5
                    {12, 2, 5, 5, 3, 4, 0, 1, 4, 5},  // v > 10: no minus one
                    {2, 2, 5, 5, 3, 4, 0, 1, 4, 15},  // q = r, v <= 10: partner 4
                    {1, 2, 5, 6, 3, 0, 2, 1, 4, 15},  // another mode: partner p3
                    {2, 2, 2, 6, 3, 4, 0, 1, 4, 15}}; // q < s: no partner
    for (const Consume &c : consumes) {
        std::vector<int16_t> t = {12, 13, 14, 13, 13, 13}, pt = {12, 15, 15, 15, 15, 15};
        int count = 0;
        round_consume(&c.v, &c.p, &c.q, &c.r, &c.s, &c.p2, &c.p3, t.data(), pt.data(), &count);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(t[2], c.type);
        EXPECT_EQ(pt[4], c.partner3) << c.v << " " << c.q;
    }
    std::vector<int16_t> corner = {12, 13, 13};
    std::vector<int16_t> pt = {12, 15, 15};
    int count = 0;
    const int v = 2, p = 1, q = 3, r = 3, s = 2, p2 = 1, p3 = 0;
    round_consume(&v, &p, &q, &r, &s, &p2, &p3, corner.data(), pt.data(), &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(pt, (std::vector<int16_t>{12, 15, 15}));

    // End points: 2R/3 capped by the length and margin, a marked point by
    // half the length; moved by a third, flagged beyond 200.
    struct Place {
        int16_t type;
        float radius, a, b;
        float length, moved;
        int flag;
    } places[] = {{13, 300, 1000, 10, 200, 200.0f / 3, 0},
                  {13, 3000, 1000, 10, 990, 330, 1},
                  {113, 3000, 1000, 10, 490, 490.0f / 3, 0},
                  {13, 300, 5, 10, -5, -5, 0}};
    for (const Place &c : places) {
        std::vector<int16_t> t = {13, c.type, 13};
        float x[3] = {0, 50, 0}, y[3] = {0, 0, 0}, ox, oy, len;
        const int index = 2, next = 3;
        const float dx = 1, dy = 0;
        int flag = -1;
        round_tangentpoint(t.data(), &index, &next, &c.a, &c.b, x, y, &dx, &dy, &c.radius, &ox,
                           &oy, &len, &flag);
        EXPECT_FLOAT_EQ(len, c.length);
        EXPECT_FLOAT_EQ(ox, 50);
        EXPECT_NEAR(x[1], 50 + c.moved, 1e-3);
        EXPECT_EQ(flag, c.flag);
    }

    // Types of new points by the standing point before or after them.
    const std::vector<int16_t> t = {12, 13, 4, 14, 15, 14, 13, 13};
    const std::vector<float> x = {0, 100, 150, 200, 300, 400, 500, 0}, y(8, 0);
    const int first = 1, last = 8;
    struct Typing {
        bool after;
        int index, s;
        float nx, dmax;
        int type, store;
    } typings[] = {
        {false, 3, 0, 120, 100, 15, 0}, // before: a corner near
        {false, 3, 0, 300, 100, 15, 1}, // before: the corner too far
        {false, 2, 0, 50, 100, 15, 1},  // before: the contour start
        {false, 5, 0, 210, 100, 14, 0}, // before: a curve point
        {false, 6, 0, 310, 100, 14, 0}, // before: a tangent point after a curve point
        {true, 3, 0, 190, 100, 14, 0},  // after: a curve point
        {true, 6, 0, 400, 50, 15, 1},   // after: the corner farther than dmax
        {true, 6, -1, 400, 50, 15, 0},  // negative s: never stored
    };
    for (const Typing &c : typings) {
        SCOPED_TRACE(c.index);
        int type = 0, store = -1;
        const float ny = 0;
        if (c.after)
            round_typeafter(t.data(), x.data(), y.data(), &c.index, &first, &last, &c.nx, &ny,
                            &c.dmax, &c.s, &type, &store);
        else
            round_typebefore(t.data(), x.data(), y.data(), &c.index, &first, &last, &c.nx, &ny,
                             &c.dmax, &c.s, &type, &store);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(store, c.store);
    }
}

TEST(RoundGeometry, RememberedPositionsMatchExactly)
{
    PtList *l = ptlist_new();
    ASSERT_NE(l, nullptr);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ptlist_add(l, float(i), float(2 * i)), 0);
    EXPECT_EQ(l->count, 50);
    EXPECT_EQ(ptlist_has(l, 7, 14), 1);
    EXPECT_EQ(ptlist_has(l, 7, 14.0001f), 0);
    EXPECT_EQ(ptlist_has(nullptr, 7, 14), 0);
    EXPECT_EQ(ptlist_add(nullptr, 1, 1), 1);
    ptlist_free(&l);
    EXPECT_EQ(l, nullptr);
    ptlist_free(&l);
}
