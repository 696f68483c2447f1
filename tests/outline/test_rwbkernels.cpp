/*
 * Checks small numeric kernels that work on plain arrays of point types, x and y: angles,
 * inserting and appending points, cubic segments, polygon area, word copies and the contour table.
 * Their inputs mostly go in by address, and results come back through pointers or as a return
 * value. Segment and point numbers given to the geometry kernels count from 1, while the contour
 * lookup at the end counts from 0. Expected values are worked by hand, except that the bisection
 * is also held against a plain version built on the tangent angle and angle difference kernels.
 */
#include "pointarrayfixture.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"
#include "smalloutlineops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

TEST(KernelPrimitives, AngleFolding)
{
    // An angle outside -3.14159 to 3.14159 is moved by 6.28318 once, and both limits stay as they
    // are. So 10 ends at 3.71682, which is still outside.
    struct Case {
        float a, folded;
    } cases[] = {
        {3.2f, 3.2f - 6.28318f}, {-3.2f, -3.2f + 6.28318f}, {3.14159f, 3.14159f},
        {-3.14159f, -3.14159f}, {3.5f, 3.5f - 6.28318f}, {0, 0}, {10, 10 - 6.28318f}, // one step only
    };
    for (const Case &c : cases) {
        float out = 99;
        anglenorm(&c.a, &out);
        EXPECT_FLOAT_EQ(out, c.folded) << c.a;
        EXPECT_FLOAT_EQ(angfold(&c.a), c.folded) << c.a;
    }
}

TEST(KernelPrimitives, AngleDifference)
{
    struct Case {
        float a, b, d;
    } cases[] = {
        {-3.0f, 3.0f, 0.283185f}, // a taken into 0..2pi first, not -6
        {3.0f, -3.0f, -0.283185f},
        {1.0f, 0.5f, 0.5f},
        {0.1f, -0.1f, 0.2f},
        {-0.5f, -2.0f, 1.5f},
        {3.1f, -3.1f, -0.083185f},
        {3.0f, 0.0f, 3.0f},
        {-3.0f, 0.5f, 2.783185f},
        {5.0f, 0.0f, 5.0f - 6.28318f}, // folded once at the end
    };
    // 6.28318 falls short of a full turn by about 5e-6, so a tolerance of 2e-6 can tell which of
    // the two a result was made with.
    for (const Case &c : cases)
        EXPECT_NEAR(anglediff2(&c.a, &c.b), c.d, 2e-6) << c.a << " - " << c.b;
}

TEST(KernelPrimitives, InsertPoints)
{
    // The new total must stay below the capacity: 10 + 2 is refused at 12 and taken at 13. k is
    // the number of points ahead of the gap, so 0 inserts at the front and k equal to the count at
    // the end.
    struct Case {
        const char *what;
        int k, n, count, capacity, status;
        std::vector<float> x; // after
    } cases[] = {
        {"would reach the capacity", 3, 2, 10, 12, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"fits below the capacity", 3, 2, 10, 13, 0, {1, 2, 3, 51, 52, 4, 5, 6, 7, 8, 9, 10}},
        {"at the front", 0, 1, 10, 20, 0, {51, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"at the end", 10, 2, 10, 20, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 51, 52}},
        {"beyond the count", 11, 1, 10, 20, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"negative position", -1, 1, 10, 20, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    const float newx[] = {51, 52}, newy[] = {61, 62};
    const int16_t newtypes[] = {14, 15};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Guard slots past the capacity catch writes beyond it.
        std::vector<float> x(size_t(c.capacity) + 4, -1), y(x.size(), -1);
        std::vector<int16_t> types(x.size(), -1);
        for (int j = 0; j < c.count; ++j) {
            x[size_t(j)] = float(j + 1);
            y[size_t(j)] = float(j + 101);
            types[size_t(j)] = 13;
        }
        int count = c.count, status = -1;
        insertpoints(&c.k, &c.n, &count, &c.capacity, newx, newy, newtypes, x.data(), y.data(),
                     types.data(), &status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(count, int(c.x.size()));
        EXPECT_EQ(std::vector<float>(x.begin(), x.begin() + long(c.x.size())), c.x);
        // The slot after the last expected point must still hold its filler, whether the points
        // went in or were refused.
        EXPECT_EQ(x[c.x.size()], -1.0f);
        if (c.status == 0) {
            EXPECT_EQ(y[size_t(c.k)], 61);
            EXPECT_EQ(types[size_t(c.k)], 14);
            EXPECT_EQ(types[size_t(c.k + c.n - 1)], c.n == 2 ? 15 : 14);
        }
    }
}

TEST(KernelPrimitives, AppendPoint)
{
    // Unlike insertion, appending may fill the last slot: count 1 with capacity 2 becomes 2. A
    // full, overfull or negative count gives 17 and is left as it was.
    struct Case {
        int count, capacity, status, countAfter;
    } cases[] = {{0, 2, 0, 1}, {1, 2, 0, 2}, {2, 2, 17, 2}, {5, 2, 17, 5}, {-1, 2, 17, -1}};
    for (const Case &c : cases) {
        std::vector<float> xs(3, -1), ys(3, -1);
        std::vector<int16_t> types(3, -1);
        const float scale = 2, x = 3, y = -4;
        const int type = 15;
        int count = c.count, status = -1;
        appendpoint(&c.capacity, &scale, &type, &x, &y, &count, types.data(), xs.data(), ys.data(),
                    &status);
        EXPECT_EQ(status, c.status) << c.count;
        EXPECT_EQ(count, c.countAfter) << c.count;
        EXPECT_EQ(xs[2], -1.0f) << c.count; // never past the capacity
        if (c.status == 0) {
            EXPECT_EQ(types[size_t(c.count)], 15);
            EXPECT_EQ(xs[size_t(c.count)], 6);
            EXPECT_EQ(ys[size_t(c.count)], -8);
        }
    }
}

TEST(KernelPrimitives, CubicPointAndArea)
{
    // The 9s lie ahead of the segment: i is 2 and counts from 1, so the cubic starts at element 1.
    // At t 0.5, x is (0 + 30 + 60 + 40) / 8 = 16.25 and y is (0 + 90 - 90 + 5) / 8 = 0.625.
    const float x[] = {9, 0, 10, 20, 40}, y[] = {9, 0, 30, -30, 5};
    struct Case {
        float t, px, py;
    } cases[] = {{0, 0, 0}, {1, 40, 5}, {0.5f, 16.25f, 0.625f}};
    const int i = 2;
    for (const Case &c : cases) {
        float px = 0, py = 0;
        bezpoint(x, y, &i, &c.t, &px, &py);
        EXPECT_FLOAT_EQ(px, c.px) << c.t;
        EXPECT_FLOAT_EQ(py, c.py) << c.t;
    }

    PointArrays square;
    square.square(0, 0, 10);
    PointArrays cw;
    cw.square(5, 5, 10, false);
    PointArrays unclosed;
    // Half the sum of cross products over the three given edges is (-50 + 150 + 150) / 2 = 125.
    // The edge back from (5, 15) to (5, 5) would add -50 and bring the area to 100, so a set open
    // flag means that this edge is not counted.
    unclosed.add(12, 5, 5).add(13, 15, 5).add(13, 15, 15).add(13, 5, 15);
    PointArrays flat;
    flat.add(12, 0, 0).add(13, 10, 0).add(13, 0, 0);
    struct Area {
        const char *what;
        const PointArrays &p;
        float area;
        int open;
    } areas[] = {
        {"square", square, 100, 0}, {"clockwise", cw, 100, 0}, {"without the closing point", unclosed, 125, 1},
        {"degenerate", flat, 0, 0},
    };
    for (const Area &c : areas) {
        SCOPED_TRACE(c.what);
        const int first = 1, last = c.p.count();
        float area = -1;
        int open = -1;
        polyarea(c.p.x.data(), c.p.y.data(), &first, &last, &area, &open);
        EXPECT_FLOAT_EQ(area, c.area);
        EXPECT_EQ(open, c.open);
    }
}

TEST(KernelPrimitives, CleaningACubicSegment)
{
    // A short control leg is first snapped onto its end point: 0.5 by 1 goes, 5 by 5 stays. If the
    // points then lie in line but do not advance in order, the controls go to the thirds of the
    // chord, 10 and 20 on a chord of 30. Curved segments, straight ones in order and the zero
    // chord keep what the snap left.
    struct Case {
        const char *what;
        float in[8], out[8]; // x0 y0 x1 y1 x2 y2 x3 y3
    } cases[] = {
        {"short leg snapped, then straight", {0, 0, 0.5f, 0.5f, 20, 0, 30, 0}, {0, 0, 10, 0, 20, 0, 30, 0}},
        {"control runs backwards", {0, 0, 10, 0, 5, 0, 30, 0}, {0, 0, 10, 0, 20, 0, 30, 0}},
        {"control beyond the end", {0, 0, 10, 0, 40, 0, 30, 0}, {0, 0, 10, 0, 20, 0, 30, 0}},
        {"straight, advancing", {0, 0, 5, 5, 25, 25, 30, 30}, {0, 0, 5, 5, 25, 25, 30, 30}},
        {"curved keeps its controls", {0, 0, 0, 10, 20, 10, 30, 0}, {0, 0, 0, 10, 20, 10, 30, 0}},
        {"curved, short end leg", {0, 0, 0, 10, 29.5f, -1, 30, 0}, {0, 0, 0, 10, 30, 0, 30, 0}},
        {"zero chord", {5, 5, 5.5f, 5, 9, 9, 5, 5}, {5, 5, 5, 5, 9, 9, 5, 5}},
        {"both legs zero", {0, 0, 0, 0, 30, 0, 30, 0}, {0, 0, 10, 0, 20, 0, 30, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        float p[8];
        std::copy(c.in, c.in + 8, p);
        const int i = 1;
        beztest(&i, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7]);
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR(p[k], c.out[k], 1e-5) << k;
    }
}

TEST(KernelPrimitives, BisectionOnTheTangentAngle)
{
    // Nearly a quarter circle from (1, 0) to (0, 1). Its tangent turns from pi / 2 to pi, so
    // 2.3561945, three quarters of pi, is met half way and 2.0 earlier.
    const float k = 0.5523f;
    const float x[] = {1, 1, k, 0}, y[] = {0, k, 1, 1};
    const int i = 1;
    // A t of -1 marks a case without a listed root. The result is then checked through its tangent
    // angle, to the 0.005 at which the search may stop.
    struct Case {
        float target, lo, hi, turn, t;
    } cases[] = {
        {2.3561945f, 0, 1, 1, 0.5f},     // symmetric: halfway
        {2.0f, 0, 1, 1, -1},             // somewhere before halfway
        {-1.0f, 0, 1, 1, 1},             // beyond the segment's turning: an end
        {2.3561945f, 0.6f, 1, 1, 0.6f},  // outside the interval: its end
    };
    for (const Case &c : cases) {
        float t = -5;
        bisectroot(x, y, &i, &t, &c.lo, &c.hi, &c.turn, &c.target);
        if (c.t >= 0) {
            EXPECT_NEAR(t, c.t, 1e-3) << c.target;
            continue;
        }
        float angle = 0;
        beztangent(x, y, &i, &t, &angle);
        EXPECT_NEAR(angle, c.target, 0.005) << c.target;
        EXPECT_LT(t, 0.5f);
    }
    // Turning clockwise, the same segment reversed.
    const float rx[] = {0, k, 1, 1}, ry[] = {1, 1, k, 0};
    // Reversed, the tangent falls from 0 to -pi / 2. The negative turn tells the search that the
    // angle decreases with t, and -pi / 4 is again half way.
    const float target = -0.7853982f, lo = 0, hi = 1, turn = -1;
    float t = -5;
    bisectroot(rx, ry, &i, &t, &lo, &hi, &turn, &target);
    EXPECT_NEAR(t, 0.5f, 1e-3);
}

// The bisection decides most steps without the angle; its roots must be
// those of the plain bisection on the float angle, bit for bit, over cubics
// of every turn (and some with a control on an end, a point, a near-straight
// one) and targets all round, through the folds at a half turn, with steps
// that land within a hair of the 0.005 tolerance.
TEST(KernelPrimitives, BisectionRootsAreThoseOfTheFloatAngle)
{
    // Halves the range until the angle is within 0.005 of the target, and keeps the upper half
    // when the difference times the direction of turn is negative. A target the segment does not
    // reach drives the range onto one of its ends, where the step limit stops the loop and the
    // latest middle is returned.
    auto plain = [](const float *x, const float *y, float lo, float hi, float turn,
                    float target) {
        const int one = 1;
        const float s = turn < 0 ? -1.0f : 1.0f;
        float t = 0;
        for (int steps = 1;; ++steps) {
            t = (lo + hi) / 2;
            if (steps > 1000)
                break;
            float angle;
            beztangent(x, y, &one, &t, &angle);
            const float g = anglediff2(&angle, &target);
            if (std::fabs(g) < 0.005f)
                break;
            if (g * s < 0)
                lo = t;
            else
                hi = t;
        }
        return t;
    };
    std::mt19937 rng(75);
    std::uniform_real_distribution<float> coord(-15000, 15000), unit(0, 1);
    std::vector<std::array<float, 8>> cubics = {
        {0, 0, 0, 0, 100, 0, 100, 0},        // a point's legs
        {0, 0, 0, 0, 50, 50, 100, 0},        // a control on the start
        {0, 0, 1000, 1e-3f, 2000, 0, 3000, 0}, // near straight
        {0, 0, 1, 1, 1, 1, 0, 0},            // a loop back
        {5, 5, 5, 5, 5, 5, 5, 5},            // a single point
    };
    for (int k = 0; k < 150; ++k) {
        std::array<float, 8> c;
        for (float &v : c)
            v = coord(rng);
        cubics.push_back(c);
    }
    int compared = 0;
    for (const auto &c : cubics) {
        const float x[] = {c[0], c[2], c[4], c[6]}, y[] = {c[1], c[3], c[5], c[7]};
        const int one = 1;
        // The first of the forty searches covers the whole segment, the others a random part.
        // Targets 0 to 19 are random, 20 to 25 lie at zero or around the folds, and 26 to 39 lie
        // at or about one tolerance from an angle taken inside the range.
        for (int j = 0; j < 40; ++j) {
            float lo = unit(rng), hi = unit(rng);
            if (lo > hi)
                std::swap(lo, hi);
            if (j == 0) {
                lo = 0;
                hi = 1;
            }
            float a = 0, b = 0;
            beztangent(x, y, &one, &lo, &a);
            beztangent(x, y, &one, &hi, &b);
            // One search in three is told the opposite turn, so that stepping away from the target
            // is compared as well.
            const float turn = j % 3 == 0 ? -anglediff2(&b, &a) : anglediff2(&b, &a);
            // Targets all round, at the fold and just off it, and a hair
            // from the tolerance of the angle somewhere in the range.
            float target;
            if (j < 20) {
                target = -3.2f + 6.4f * unit(rng);
            } else if (j < 26) {
                const float folds[] = {3.14159f, -3.14159f, 3.1415927f, -3.1415927f, 3.2f, 0};
                target = folds[j - 20];
            } else {
                float m = lo + (hi - lo) * unit(rng), am = 0;
                beztangent(x, y, &one, &m, &am);
                const float off[] = {0.005f, -0.005f, 0.00499f, -0.00501f, 0.0050001f, 0};
                target = am + off[(j - 26) % 6];
                float folded;
                anglenorm(&target, &folded);
                target = folded;
            }
            float t = -1;
            bisectroot(x, y, &one, &t, &lo, &hi, &turn, &target);
            const float want = plain(x, y, lo, hi, turn, target);
            ASSERT_EQ(std::bit_cast<uint32_t>(t), std::bit_cast<uint32_t>(want))
                << "cubic " << compared / 40 << " target " << target << " lo " << lo << " hi "
                << hi;
            ++compared;
        }
    }
    EXPECT_EQ(compared, int(cubics.size()) * 40);
}

TEST(KernelPrimitives, WordCopies)
{
    // A negative count copies from the last word down, which an overlapping shift to the right
    // needs: 1 2 3 4 5 becomes 1 1 2 3 5, where copying upwards would spread the 1 over four
    // places.
    struct Case {
        const char *what;
        int n, dstOffset;
        std::vector<int> after;
    } cases[] = {
        {"nothing", 0, 1, {1, 2, 3, 4, 5}},
        {"forwards", 3, 0, {1, 2, 3, 4, 5}},
        {"shift right", -3, 1, {1, 1, 2, 3, 5}},
        {"shift left", 3, -1, {2, 3, 4, 4, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> v{1, 2, 3, 4, 5};
        const int base = c.dstOffset < 0 ? 1 : 0;
        icopy(v.data() + base, &c.n, v.data() + base + c.dstOffset);
        EXPECT_EQ(v, c.after);
    }
    // The words are moved without conversion: passing through an integer, -2.25 would lose its
    // fraction.
    const float from[] = {1.5f, -2.25f};
    float to[3] = {0, 0, 9};
    const int two = 2;
    icopy(from, &two, to);
    EXPECT_EQ(to[0], 1.5f);
    EXPECT_EQ(to[1], -2.25f);
    EXPECT_EQ(to[2], 9);
}

TEST(KernelPrimitives, ContourTableRebuild)
{
    // Word 1 is the length in use, 2 plus 6 for each contour, so two contours need 14. Of a
    // contour's six words, the second is twice its first point, counted from 1, plus 1: 3 for
    // point 1 and 9 for point 4. The sixth is its point count. Points ahead of the first start
    // belong to no contour, and a table that is too small is left untouched.
    struct Case {
        const char *what;
        std::vector<int16_t> types;
        int capacity, status;
        std::vector<int16_t> table;
    } cases[] = {
        {"two contours", {12, 13, 13, 12, 14, 13}, 14, 0,
         {0, 14, 0, 3, 7, 7, 7, 3, 0, 9, 7, 7, 7, 3, 7}},
        {"leading points", {13, 13, 12, 13, 13}, 8, 0, {0, 8, 0, 7, 7, 7, 7, 3, 7, 7, 7, 7, 7, 7, 7}},
        {"no contour start", {13, 14}, 2, 0, {0, 2, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
        {"table too small", {12, 13, 13, 12, 14, 13}, 13, 17, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
        {"no room for the length", {}, 1, 17, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int16_t> table(15, 7); // stale sense and nesting words stay
        const int count = int(c.types.size());
        int status = -1;
        contourtable(c.types.data(), &count, table.data(), &c.capacity, &status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(table, c.table);
    }
    // The point count is a single 16-bit word read as unsigned, so 65535 points fit, while 65536
    // give 17 and leave the old 7 in place.
    for (int points : {65535, 65536}) {
        std::vector<int16_t> types(size_t(points) + 1, 13), table(8, 7);
        types[1] = 12; // after one leading point
        const int count = int(types.size()), capacity = 8;
        int status = -1;
        contourtable(types.data(), &count, table.data(), &capacity, &status);
        EXPECT_EQ(status, points > 65535 ? 17 : 0) << points;
        EXPECT_EQ(uint16_t(table[7]), points > 65535 ? 7 : 65535) << points;
    }
}

TEST(KernelPrimitives, ZeroBasedContourLookup)
{
    PointArrays p;
    p.add(13, 0, 0);
    p.square(0, 0, 10);
    p.add(13, 10, 0).add(13, 0, 0); // 7 points in the square's contour
    // The word 3 stands for point 1, which the lookup returns as 0, and the 7 points end at 0 + 7
    // - 1 = 6. A contour number outside the table gives 1 and leaves the outputs at -7.
    const std::vector<int16_t> one{0, 8, 0, 3, 1, 0, 0, 7};
    struct Case {
        const std::vector<int16_t> &table;
        int c, status, first, last;
    } cases[] = {{one, 0, 0, 0, 6}, {one, 1, 1, -7, -7}, {one, -1, 1, -7, -7}};
    for (const Case &c : cases) {
        int sense = -7, nesting = -7, first = -7, last = -7;
        EXPECT_EQ(zr4poi0(c.table.data(), c.c, &sense, &nesting, &first, &last), c.status);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
    // Built from the types, a leading point shifts the contour by one.
    const int n = p.count(), capacity = 20;
    std::vector<int16_t> table(20);
    int status = -1;
    fkhzr_(p.types.data(), p.x.data(), p.y.data(), &n, table.data(), &capacity, &status);
    int sense, nesting, first = -7, last = -7;
    EXPECT_EQ(zr4poi0(table.data(), 0, &sense, &nesting, &first, &last), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 7);
}
