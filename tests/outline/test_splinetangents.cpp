#include "curvefixtures.h"
#include "rwbgeometry.h"
#include "rwbsplinetangents.h"
#include "rwbzrprepare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

int solve(CurveRun &r, int f, int l, int cf, int cl)
{
    return splinetangents(&f, &l, &cf, &cl, r.types.data(), r.x.data(), r.y.data(), r.tx.data(),
                          r.ty.data(), r.work.data(), r.cdx.data(), r.cdy.data(), r.clen.data());
}

// Room for n more points in every array of the run.
void reserve(CurveRun &r, int n)
{
    for (int k = 0; k < n; ++k)
        r.add(0, 0, 0);
}

double angleOf(float x, float y)
{
    return std::atan2(double(y), double(x));
}

// The turning sign of segment i..i + 1 with the run's tangents at its ends.
int segmentSign(const CurveRun &r, int i, float ex, float ey)
{
    float ux, uy, len, c1, c2, d1, d2;
    dirlen(&r.x[i - 1], &r.y[i - 1], &r.x[i], &r.y[i], &len, &ux, &uy);
    int flag = 0;
    dirtest(&ux, &uy, &r.tx[i - 1], &r.ty[i - 1], &ex, &ey, &c1, &c2, &d1, &d2, &flag);
    return flag;
}

} // namespace

TEST(SplineTangents, MiddleOfACircularRunIsParallelToTheChord)
{
    struct Case {
        double span, radius;
    } cases[] = {{kTestPi / 2, 1000}, {kTestPi / 6, 300}, {kTestPi * 0.8, 5000}, {-kTestPi / 2, 800}};
    for (const Case &c : cases) {
        CurveRun r = arcRun(100, 200, c.radius, 0.3, 0.3 + c.span, 2, 13, 13);
        ASSERT_EQ(solve(r, 1, 3, 1, 3), 0);
        const double chord = angleOf(r.X(3) - r.X(1), r.Y(3) - r.Y(1));
        EXPECT_LT(angleOff(r.TX(2), r.TY(2), chord), 1e-4) << c.span;
        for (int i = 1; i <= 3; ++i)
            EXPECT_NEAR(std::hypot(r.TX(i), r.TY(i)), 1, 1e-5) << c.span << " point " << i;
    }
}

TEST(SplineTangents, EndConditions)
{
    // A straight lead-in along +x to a tangent point, then a quarter circle
    // of radius 100 that leaves it along +x, bending left, ends at a corner.
    CurveRun r;
    r.add(12, -200, 0).add(15, 0, 0);
    for (int k = 1; k <= 3; ++k) {
        const double a = kTestPi / 6 * k;
        r.add(k == 3 ? 13 : 14, 100 * std::sin(a), 100 - 100 * std::cos(a));
    }
    r.add(13, 100, 300);
    ASSERT_EQ(solve(r, 2, 5, 1, 6), 0);
    // The start follows the straight segment before it and, the first
    // segment being a clean arc, stays so.
    EXPECT_NEAR(r.TX(2), 1, 1e-5);
    EXPECT_NEAR(r.TY(2), 0, 1e-5);
    for (int i = 3; i <= 4; ++i)
        EXPECT_LT(angleOff(r.TX(i), r.TY(i), kTestPi / 6 * (i - 2)), 0.1) << i;
    // The corner's incoming tangent waits in the work array for the next run.
    EXPECT_FLOAT_EQ(r.work[3 - 1], r.TX(5));
    EXPECT_FLOAT_EQ(r.work[4 - 1], r.TY(5));
    EXPECT_LT(angleOff(r.TX(5), r.TY(5), kTestPi / 2), 0.2); // a natural end

    // The next run starts at that corner with a natural start and gets the
    // direction of its own straight chord there.
    ASSERT_EQ(solve(r, 5, 6, 1, 6), 0);
    EXPECT_NEAR(r.TX(5), 0, 1e-5);
    EXPECT_NEAR(r.TY(5), 1, 1e-5);
    EXPECT_FLOAT_EQ(r.work[4 - 1], r.TX(6)); // this run's own end corner
    EXPECT_FLOAT_EQ(r.work[5 - 1], r.TY(6));
}

TEST(SplineTangents, PresetCurvePointEnds)
{
    // Curve points at both ends keep the tangents the caller preset.
    CurveRun r = arcRun(0, 0, 500, 0, kTestPi / 2, 4, 14, 14);
    r.add(13, -500, 500);
    r.tx[0] = 0, r.ty[0] = 1;
    r.tx[4] = -1, r.ty[4] = 0;
    ASSERT_EQ(solve(r, 1, 5, 1, 6), 0);
    for (int i = 1; i <= 5; ++i)
        EXPECT_LT(angleOff(r.TX(i), r.TY(i), kTestPi / 8 * (i - 1) + kTestPi / 2), 0.01) << i;
}

TEST(SplineTangents, ClosedContourIsPeriodic)
{
    CurveRun r = arcRun(0, 0, 1000, 0.2, 0.2 + 2 * kTestPi, 10, 12, 14);
    r.x.back() = r.x.front();
    r.y.back() = r.y.front();
    ASSERT_EQ(solve(r, 1, 11, 1, 11), 0);
    EXPECT_FLOAT_EQ(r.TX(11), r.TX(1));
    EXPECT_FLOAT_EQ(r.TY(11), r.TY(1));
    for (int i = 1; i <= 11; ++i)
        EXPECT_LT(angleOff(r.TX(i), r.TY(i), 0.2 + kTestPi / 5 * (i - 1) + kTestPi / 2), 0.01)
            << i;

    // The same through splineclosed directly.
    CurveRun s = r;
    const int f = 1, l = 11;
    ASSERT_EQ(splineclosed(&f, &l, s.x.data(), s.y.data(), s.tx.data(), s.ty.data(),
                           s.work.data(), s.clen.data()),
              0);
    EXPECT_FLOAT_EQ(s.TX(11), s.TX(1));
    EXPECT_FLOAT_EQ(s.TY(11), s.TY(1));
}

TEST(SplineTangents, SCurveKeepsItsInflection)
{
    // Right bend then left bend around the middle point 3.
    CurveRun r;
    r.add(13, 0, 0).add(14, 100, 40).add(14, 200, 50).add(14, 300, 60).add(13, 400, 100);
    ASSERT_EQ(solve(r, 1, 5, 1, 5), 0);
    EXPECT_EQ(segmentSign(r, 1, r.TX(2), r.TY(2)), -1);
    EXPECT_EQ(segmentSign(r, 2, r.TX(3), r.TY(3)), -1);
    EXPECT_EQ(segmentSign(r, 3, r.TX(4), r.TY(4)), 1);
    EXPECT_EQ(segmentSign(r, 4, r.TX(5), r.TY(5)), 1);
}

TEST(SplineTangents, ChordLengths)
{
    struct Case {
        const char *what;
        int f, l, cf, cl;
        std::vector<int> written; // chords stored, by their first point
        int closingTarget;        // the end of the chord stored at l, 0 for none
    } cases[] = {
        {"corner to corner", 2, 4, 1, 6, {2, 3}, 0},
        {"from a tangent point: one earlier", 3, 5, 1, 6, {2, 3, 4}, 0},
        {"to a tangent point: one after it", 1, 3, 1, 6, {1, 2, 3}, 4},
        {"to a tangent point that closes the contour", 4, 6, 1, 6, {4, 5, 6}, 2},
    };
    for (const Case &c : cases) {
        CurveRun r;
        const int types[] = {12, 13, 15, 14, 13, 15};
        const float px[] = {0, 10, 30, 60, 100, 0};
        const float py[] = {0, 0, 5, 20, 60, 0};
        for (int k = 0; k < 6; ++k)
            r.add(types[k], px[k], py[k]);
        if (c.closingTarget)
            r.types[c.l - 1] = 15;
        for (float &v : r.clen)
            v = -1;
        chordlengths(&c.f, &c.l, &c.cf, &c.cl, r.types.data(), r.x.data(), r.y.data(),
                     r.cdx.data(), r.cdy.data(), r.clen.data());
        for (int i = 1; i <= 6; ++i) {
            const bool stored =
                std::find(c.written.begin(), c.written.end(), i) != c.written.end();
            if (!stored) {
                EXPECT_EQ(r.clen[i - 1], -1) << c.what << " chord " << i;
                continue;
            }
            const int j = i == c.l && c.closingTarget ? c.closingTarget : i + 1;
            const float dx = r.X(j) - r.X(i), dy = r.Y(j) - r.Y(i), len = std::hypot(dx, dy);
            EXPECT_NEAR(r.clen[i - 1], len, 1e-4) << c.what << " chord " << i;
            EXPECT_NEAR(r.cdx[i - 1], dx / len, 1e-5) << c.what << " chord " << i;
            EXPECT_NEAR(r.cdy[i - 1], dy / len, 1e-5) << c.what << " chord " << i;
        }
    }
}

TEST(SplineTangents, BadInputGivesAStatusNeverACrash)
{
    struct Case {
        const char *what;
        std::vector<float> x, y;
        std::vector<int> types;
        int f, l, cf, cl, status;
    } cases[] = {
        {"one point", {5}, {5}, {12}, 1, 1, 1, 1, 0},
        {"empty run", {0, 10}, {0, 0}, {12, 13}, 2, 1, 1, 2, 0},
        {"start before the contour", {0, 10}, {0, 0}, {12, 13}, 1, 2, 2, 2, 101},
        {"end after the contour", {0, 10, 20}, {0, 0, 0}, {12, 14, 13}, 1, 3, 1, 2, 101},
        {"start at point 0", {0, 10}, {0, 0}, {12, 13}, 0, 2, 0, 2, 101},
        {"coincident points", {0, 0, 0, 100}, {0, 0, 0, 50}, {13, 14, 14, 13}, 1, 4, 1, 4, 0},
        {"not-finite coordinates", {0, kNaN, 20, 30}, {0, 5, kNaN, 0}, {13, 14, 14, 13}, 1, 4,
         1, 4, 0},
        {"closed, all coincident", {3, 3, 3, 3}, {3, 3, 3, 3}, {12, 14, 14, 14}, 1, 4, 1, 4, 0},
    };
    for (const Case &c : cases) {
        CurveRun r;
        for (size_t k = 0; k < c.x.size(); ++k)
            r.add(c.types[k], c.x[k], c.y[k]);
        for (float &v : r.tx)
            v = 7;
        EXPECT_EQ(solve(r, c.f, c.l, c.cf, c.cl), c.status) << c.what;
        if (c.status != 0 || c.l <= c.f) {
            for (float v : r.tx)
                EXPECT_EQ(v, 7) << c.what;
        }
    }

    // Coincident points take weight 1 and direction (1, 0): finite tangents.
    CurveRun r;
    r.add(13, 0, 0).add(14, 0, 0).add(14, 50, 50).add(13, 100, 0);
    ASSERT_EQ(solve(r, 1, 4, 1, 4), 0);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(std::isfinite(r.TX(i)) && std::isfinite(r.TY(i))) << i;
        EXPECT_NEAR(std::hypot(r.TX(i), r.TY(i)), 1, 1e-5) << i;
    }
    EXPECT_EQ(r.clen[0], 0);
    EXPECT_EQ(r.cdx[0], 1);
    EXPECT_EQ(r.cdy[0], 0);
}

TEST(SplineTangents, ClosedContourBeyondTheSolverIsRefused)
{
    const int n = 9000;
    CurveRun r = arcRun(0, 0, 10000, 0, 2 * kTestPi, n, 12, 14);
    r.x.back() = r.x.front();
    r.y.back() = r.y.front();
    for (float &v : r.tx)
        v = 7;
    EXPECT_EQ(solve(r, 1, n + 1, 1, n + 1), 17);
    EXPECT_EQ(r.tx[1], 7);
}

namespace {

// Corner, curve point, curve point, corner on the x axis, with the
// tangents at the two curve points preset at +a and -a from the chord and
// the outer segments straight along them.
CurveRun splitRun(float a, int spare)
{
    CurveRun r;
    r.add(13, -100 * std::cos(a), -100 * std::sin(a)).add(14, 0, 0).add(14, 100, 0);
    r.add(13, 100 + 100 * std::cos(a), -100 * std::sin(a));
    r.tx = {std::cos(a), std::cos(a), std::cos(a), std::cos(a)};
    r.ty = {std::sin(a), std::sin(a), -std::sin(a), -std::sin(a)};
    r.work = {0, std::cos(a), -std::sin(a), 0}; // incoming tangent of point 4
    reserve(r, spare);
    return r;
}

int insert(CurveRun &r, int &l, int &cl, int &count, int capacity)
{
    const int f = 1, cf = 1;
    return splineinsert(&f, &l, &cf, &cl, r.types.data(), r.x.data(), r.y.data(), r.tx.data(),
                        r.ty.data(), r.work.data(), r.cdx.data(), r.cdy.data(), r.clen.data(),
                        &count, &capacity);
}

} // namespace

TEST(SplineInsert, SharpTurnGetsTheBiarcJunction)
{
    struct Case {
        float halfTurn;
        int spare, status, count;
    } cases[] = {
        {0.4f, 4, 0, 5},  // 0.8 rad: one point at the junction
        {0.35f, 4, 0, 4}, // 0.7 rad: nothing
        {0.4f, 1, 17, 4}, // no room below the capacity: nothing, status 17
    };
    for (const Case &c : cases) {
        CurveRun r = splitRun(c.halfTurn, c.spare);
        int l = 4, cl = 4, count = 4;
        const int capacity = 4 + c.spare;
        const std::vector<float> x0 = r.x;
        EXPECT_EQ(insert(r, l, cl, count, capacity), c.status) << c.halfTurn;
        EXPECT_EQ(count, c.count) << c.halfTurn;
        EXPECT_EQ(l, c.count);
        EXPECT_EQ(cl, c.count);
        if (c.count == 4) {
            EXPECT_EQ(r.x, x0) << c.halfTurn;
            continue;
        }
        // Symmetric tangents: one arc, the junction at its middle.
        const float radius = 50 / std::sin(c.halfTurn);
        EXPECT_EQ(r.types[2], 14);
        EXPECT_NEAR(r.X(3), 50, 1e-3);
        EXPECT_NEAR(r.Y(3), radius * (1 - std::cos(c.halfTurn)), 1e-3);
        EXPECT_EQ(r.types[3], 14);
        EXPECT_EQ(r.X(4), 100);
        EXPECT_EQ(r.types[4], 13);
        for (int i = 1; i <= 5; ++i)
            EXPECT_NEAR(std::hypot(r.TX(i), r.TY(i)), 1, 1e-5) << i;
    }
}

TEST(SplineInsert, PresetEndTangentMovesWithItsPoint)
{
    // The run ends at a curve point before a corner: its preset tangent must
    // still be the end condition after a point goes in before it.
    CurveRun r = splitRun(0.5f, 0);
    r.types[3] = 14;
    r.tx[3] = std::cos(-0.7f); // off the straight chord that follows
    r.ty[3] = std::sin(-0.7f);
    r.add(13, 400, -300);
    reserve(r, 4);
    const float ex = r.tx[3], ey = r.ty[3];
    int l = 4, cl = 5, count = 5;
    const int f = 1, cf = 1, capacity = 9;
    EXPECT_EQ(splineinsert(&f, &l, &cf, &cl, r.types.data(), r.x.data(), r.y.data(), r.tx.data(),
                           r.ty.data(), r.work.data(), r.cdx.data(), r.cdy.data(), r.clen.data(),
                           &count, &capacity),
              0);
    ASSERT_GT(l, 4);
    EXPECT_FLOAT_EQ(r.TX(l), ex);
    EXPECT_FLOAT_EQ(r.TY(l), ey);
}

TEST(SplineInsert, BadInput)
{
    struct Case {
        const char *what;
        int l, cl, count, status;
        bool nan;
    } cases[] = {
        {"not-finite tangents insert nothing", 4, 4, 4, 0, true},
        {"run beyond the count", 4, 4, 3, 101, false},
        {"run beyond its contour", 4, 3, 4, 101, false},
    };
    for (const Case &c : cases) {
        CurveRun r = splitRun(0.6f, 4);
        if (c.nan)
            r.tx[1] = r.ty[1] = kNaN;
        int l = c.l, cl = c.cl, count = c.count;
        EXPECT_EQ(insert(r, l, cl, count, 8), c.status) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
    }
}
