/*
 * The tests check the geometry of runs, in which chord i joins points i and i+1 and is either
 * straight or a biarc set by the tangents at its ends. They build small runs in RunArrays, pass
 * the arrays to the kernels through thin wrappers, and compare the results with circles, sampled
 * paths or standard algorithms worked out here. Kernel indices count from 1 and go in by address,
 * while the vectors count from 0. The later tests use the plain calls as the reference for the
 * variants with a memo, comparing bits rather than values.
 */
#include "rungeometry.h"
#include "anglefold.h"
#include "edgegeometry.h"
#include "runarrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <numeric>

namespace {

const float kPi = std::numbers::pi_v<float>;

float deg(float d)
{
    return d * kPi / 180;
}

// Two points on a circle about (cx, cy) of radius r, at angle phi and
// phi + theta, with the tangents of travel from the first to the second
// (counterclockwise for a positive theta); both curve points.
struct CircleChord {
    // The angles are in radians, and the sign of theta gives the way of travel. In the table below
    // its size stays under half a turn.
    float cx, cy, r, phi, theta;

    RunArrays run(int firstType = 14, int secondType = 14) const
    {
        RunArrays a(4);
        // The tangent of travel stands a quarter turn from the radius, on the side theta turns to.
        // With phi 0 and theta 60 degrees the tangents are at 90 and 150 degrees; with theta
        // negative the quarter turn is subtracted instead.
        const float turn = theta > 0 ? kPi / 2 : -kPi / 2;
        a.point(1, firstType, cx + r * std::cos(phi), cy + r * std::sin(phi), phi + turn);
        a.point(2, secondType, cx + r * std::cos(phi + theta), cy + r * std::sin(phi + theta),
                phi + theta + turn);
        return a.chords(2);
    }
    // On a circle equal fractions of the angle are equal fractions of the length, so f can be
    // compared directly with the fraction given to arcpoints.
    float atX(float f) const { return cx + r * std::cos(phi + f * theta); }
    float atY(float f) const { return cy + r * std::sin(phi + f * theta); }
    float tangentAngle(float f) const { return phi + f * theta + (theta > 0 ? kPi / 2 : -kPi / 2); }
};

// Each member starts at 99, so an output the kernel leaves unwritten shows up as a wrong value
// instead of passing as a plausible zero.
struct Directions {
    float angle = 99, turn = 99, length = 99, radius = 99;
    int sense = 99;
};

// Asks segdirections for chord i, counted from 1, which runs from x[i - 1] to x[i] in the vectors.
Directions directionsOf(const RunArrays &a, int i)
{
    Directions d;
    segdirections(&i, a.types.data(), a.x.data(), a.y.data(), a.tx.data(), a.ty.data(),
                  a.work.data(), a.cdx.data(), a.cdy.data(), a.clen.data(), &d.angle, &d.turn,
                  &d.length, &d.radius, &d.sense);
    return d;
}

struct ArcPoint {
    float x, y, tx, ty;
};

// Returns the point and tangent at fraction f of chord i. The two bounds go to arcpoints as the
// point indices that help to decide whether the chord is curved; most tests leave them at 0.
ArcPoint pointAt(const RunArrays &a, int i, float f, int lo = 0, int hi = 0)
{
    ArcPoint p{99, 99, 99, 99};
    // The last two outputs are the tangent's y and then its x, the reverse of the order of the
    // input arrays. Passing them the other way round would mirror the tangent about the diagonal.
    arcpoints(&i, &lo, &hi, &f, a.types.data(), a.x.data(), a.y.data(), a.tx.data(), a.ty.data(),
              a.work.data(), a.cdx.data(), a.cdy.data(), a.clen.data(), &p.x, &p.y, &p.ty, &p.tx);
    return p;
}

// Angles equal up to whole turns.
::testing::AssertionResult sameAngle(float a, float b, float period = 2 * kPi)
{
    // The remainder lies within half a period of zero, so angles on either side of the cut at pi
    // compare as close: pi and -pi differ by 2 pi, which leaves 0. A period of pi compares axes,
    // which have no forward direction.
    const float d = std::remainder(a - b, period);
    if (std::fabs(d) < 2e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " and " << b << " differ by " << d;
}

// Both ways of turning are covered, with radii from 7 to 2000 and turns from 2 to 160 degrees. The
// tests scale their tolerances by the radius, because float error grows with the coordinates.
const CircleChord kCircles[] = {
    {0, 0, 50, 0, deg(60)},          {300, -20, 120, deg(100), deg(-45)},
    {-40, 80, 2000, deg(200), deg(150)}, {5, 5, 7, deg(-30), deg(-160)},
    {0, 0, 400, deg(80), deg(2)},
};

} // namespace

TEST(RunGeometry, ChordOnACircleIsDescribedByThatCircle)
{
    // Tangents of a true circular arc give a biarc of two equal arcs on it:
    // its length, turn and radius are the circle's.
    for (const CircleChord &c : kCircles) {
        const Directions d = directionsOf(c.run(), 1);
        const int sense = c.theta > 0 ? 1 : -1;
        EXPECT_EQ(d.sense, sense) << c.r;
        EXPECT_NEAR(d.turn, c.theta, 2e-4) << c.r;
        EXPECT_NEAR(d.length, c.r * std::fabs(c.theta), 2e-4 * c.r) << c.r;
        // The radius carries the sign of the turn, so a clockwise circle of radius 120 is expected
        // as -120.
        EXPECT_NEAR(d.radius, float(sense) * c.r, 1e-3 * c.r) << c.r;
        EXPECT_TRUE(sameAngle(d.angle, c.tangentAngle(0))) << c.r;
        // sameAngle ignores whole turns, so the range needs its own check. The third circle starts
        // with its tangent at 200 + 90 = 290 degrees, which has to be told as -70.
        EXPECT_LE(std::fabs(d.angle), kPi + 1e-5f);
    }
}

TEST(RunGeometry, PointsOnACircleChord)
{
    for (const CircleChord &c : kCircles) {
        const RunArrays run = c.run();
        for (float f : {0.0f, 0.2f, 0.5f, 0.73f, 1.0f}) {
            const ArcPoint p = pointAt(run, 1, f);
            // The constant part keeps the tolerance usable on small circles: radius 7 allows about
            // 0.0024, radius 2000 about 0.4.
            EXPECT_NEAR(p.x, c.atX(f), 2e-4 * c.r + 1e-3) << c.r << " at " << f;
            EXPECT_NEAR(p.y, c.atY(f), 2e-4 * c.r + 1e-3) << c.r << " at " << f;
            EXPECT_TRUE(sameAngle(std::atan2(p.ty, p.tx), c.tangentAngle(f))) << c.r << " " << f;
        }
        const ArcPoint before = pointAt(run, 1, -0.5f);
        EXPECT_FLOAT_EQ(before.x, run.x[0]) << "f below 0 is the start";
        EXPECT_FLOAT_EQ(before.y, run.y[0]);
    }
}

TEST(RunGeometry, UnevenBiarcIsContinuousAndAsLongAsItsDescription)
{
    // A chord whose end tangents differ: the points of arcpoints form a
    // smooth path from the start to the end whose sampled length is the
    // length segdirections tells, and whose direction is the tangent told.
    struct Case {
        // The chord runs along x, so both angles are also the angles against the chord. They have
        // opposite signs and different sizes, which gives two arcs of unequal radius.
        float startAngle, endAngle, length;
    } cases[] = {{deg(20), deg(-50), 100}, {deg(-35), deg(10), 300}, {deg(60), deg(-15), 40}};
    for (const Case &c : cases) {
        RunArrays run(4);
        run.point(1, 14, 10, 20, c.startAngle)
            .point(2, 14, 10 + c.length, 20, c.endAngle)
            .chords(2);
        const Directions d = directionsOf(run, 1);
        ASSERT_NE(d.sense, 0);
        // The turn is the difference of the end tangents, however it is shared between the arcs:
        // 20 to -50 degrees is a turn of -70.
        EXPECT_NEAR(d.turn, c.endAngle - c.startAngle, 1e-5);
        const int steps = 400;
        double walked = 0;
        ArcPoint prev = pointAt(run, 1, 0);
        EXPECT_FLOAT_EQ(prev.x, 10);
        EXPECT_FLOAT_EQ(prev.y, 20);
        for (int k = 1; k <= steps; ++k) {
            const ArcPoint p = pointAt(run, 1, float(k) / steps);
            const double dx = p.x - prev.x, dy = p.y - prev.y, step = std::hypot(dx, dy);
            walked += step;
            // The limit is three times the mean step, which leaves room for uneven steps but not
            // for a gap where the two arcs meet.
            ASSERT_LT(step, 3.0 * d.length / steps) << "a jump at " << k;
            // The chord of a small step runs along the mean of its tangents.
            const float mx = prev.tx + p.tx, my = prev.ty + p.ty;
            // The cross product over both lengths is the sine of the angle between the step and
            // the mean tangent. The limit of 2e-3 is about a tenth of a degree, so a wrong or
            // swapped tangent fails here even when the points are right.
            ASSERT_NEAR((dx * my - dy * mx) / (step * std::hypot(mx, my)), 0, 2e-3) << k;
            prev = p;
        }
        EXPECT_NEAR(prev.x, 10 + c.length, 1e-3 * c.length);
        EXPECT_NEAR(prev.y, 20, 1e-3 * c.length);
        EXPECT_TRUE(sameAngle(std::atan2(prev.ty, prev.tx), c.endAngle));
        // The steps are straight, so their sum falls very slightly short of the arcs; with 400 of
        // them the shortfall is far below the tolerance.
        EXPECT_NEAR(walked, d.length, 1e-4 * d.length);
        // The end tangents point away from the chord, so the path has to be longer than the
        // straight line between its ends.
        EXPECT_GT(d.length, c.length);
        // The radius told is the smaller of the two arcs' radii, measured as
        // length over turn near either end, signed by the turn.
        auto radiusNear = [&](float f) {
            // The window of 0.01 has to stay inside a single arc, since length over turn is a
            // radius only there. The calls below use 0.02 to 0.03 and 0.97 to 0.98, close to the
            // ends and away from the joint.
            const ArcPoint p = pointAt(run, 1, f), q = pointAt(run, 1, f + 0.01f);
            const float turned =
                std::remainder(std::atan2(q.ty, q.tx) - std::atan2(p.ty, p.tx), 2 * kPi);
            return std::hypot(q.x - p.x, q.y - p.y) / turned;
        };
        const float r1 = radiusNear(0.02f), r2 = radiusNear(0.97f);
        const float smaller = std::fabs(r1) < std::fabs(r2) ? r1 : r2;
        EXPECT_NEAR(d.radius, smaller, 2e-3 * std::fabs(smaller));
        // Makes sure the case is worth having: if the radii were within 5 percent of each other,
        // picking the wrong arc could go unnoticed above.
        EXPECT_GT(std::fabs(std::fabs(r1) - std::fabs(r2)), 0.05f * std::fabs(smaller)) << "uneven";
    }
}

// A chord falls back to a straight line when its tangents do not allow a biarc or the arcs would
// be too small. The fallback has to be complete: sense, turn and radius are exactly 0, the angle
// and length are the chord's own, and points are spaced evenly along it.
TEST(RunGeometry, ChordsWithoutAUsableBiarcAreStraight)
{
    struct Case {
        const char *name;
        float a, b, chord; // tangent angles against the chord along x
    } cases[] = {
        {"tangents on one side", deg(30), deg(30), 100},
        {"tangent across the chord", deg(87), deg(-87), 100},
        {"tangent along the chord", 0, deg(-20), 100},
        {"radius under one unit", deg(45), deg(-45), 1},
    };
    for (const Case &c : cases) {
        RunArrays run(4);
        // The chord goes from (0, 0) to (chord, chord), so it lies at 45 degrees and is the square
        // root of 2 times as long as the table's value. In the last case that is a chord of 1.414
        // with tangents 45 degrees to either side, a quarter circle of radius 1, right at the
        // limit.
        run.point(1, 14, 0, 0, c.a).point(2, 14, c.chord, c.chord, c.b + deg(45)).chords(2);
        // The start tangent was set from the bare angle above and is replaced here by the one
        // turned with the chord. Without this the case would have different angles from those in
        // the table.
        run.tx[0] = std::cos(c.a + deg(45));
        run.ty[0] = std::sin(c.a + deg(45));
        const Directions d = directionsOf(run, 1);
        EXPECT_EQ(d.sense, 0) << c.name;
        EXPECT_EQ(d.turn, 0) << c.name;
        EXPECT_EQ(d.radius, 0) << c.name;
        EXPECT_NEAR(d.angle, deg(45), 1e-6) << c.name;
        EXPECT_FLOAT_EQ(d.length, run.clen[0]) << c.name;
        const ArcPoint p = pointAt(run, 1, 0.25f);
        EXPECT_FLOAT_EQ(p.x, 0.25f * c.chord) << c.name;
        EXPECT_FLOAT_EQ(p.y, 0.25f * c.chord) << c.name;
        // On a straight chord the tangent is the stored chord direction itself, not the tangent
        // kept at either end point.
        EXPECT_FLOAT_EQ(p.tx, run.cdx[0]) << c.name;
        EXPECT_FLOAT_EQ(p.ty, run.cdy[0]) << c.name;
    }
    // Just above one unit the biarc counts.
    const CircleChord small{0, 0, 1.2f, 0, deg(90)};
    EXPECT_EQ(directionsOf(small.run(), 1).sense, 1);
}

// The rows differ only in the indices and types, so the geometry cannot explain a different
// outcome. With a at 1, a 14 at point 2 or point 3 makes the chord curved. With a at 2, a 14 at
// point 2 no longer does, as the fourth row shows, but one at point 3 or at b does. With a beyond
// 2 the chord is curved in both rows, though neither has a 14.
TEST(RunGeometry, PointIndicesDecideWhetherAChordIsCurved)
{
    // Chord 2 on a circle; types of points 2, 3 and the b point, and the
    // a point against i, decide between the circle and the straight chord.
    struct Case {
        int a, b;
        int type2, type3, typeB;
        bool curved;
    } cases[] = {
        {1, 4, 13, 15, 13, false}, {1, 4, 14, 13, 13, true},  {1, 4, 13, 14, 13, true},
        {2, 4, 14, 15, 13, false}, {2, 4, 13, 13, 14, true},  {2, 4, 13, 14, 13, true},
        {3, 4, 13, 13, 13, true},  {5, 4, 13, 15, 13, true},
    };
    const CircleChord c{100, 100, 80, deg(10), deg(70)};
    for (const Case &k : cases) {
        RunArrays run(6);
        const RunArrays arc = c.run();
        run.point(1, 12, 0, 0, 0);
        // Moves the two circle points from places 1 and 2 to places 2 and 3, so that the tested
        // chord has a neighbour before it. Point p of the run sits at p - 1 in the vectors, and
        // its source at p - 2.
        for (int p = 2; p <= 3; ++p) {
            run.x[size_t(p - 1)] = arc.x[size_t(p - 2)];
            run.y[size_t(p - 1)] = arc.y[size_t(p - 2)];
            run.tx[size_t(p - 1)] = arc.tx[size_t(p - 2)];
            run.ty[size_t(p - 1)] = arc.ty[size_t(p - 2)];
        }
        run.chords(4);
        // A corner at 3 brings its arrival tangent in work(1), work(2).
        run.work[0] = arc.tx[1];
        run.work[1] = arc.ty[1];
        run.types[1] = int16_t(k.type2);
        run.types[2] = int16_t(k.type3);
        run.types[3] = int16_t(k.typeB);
        const ArcPoint p = pointAt(run, 2, 0.5f, k.a, k.b);
        // The middle of the straight chord lies well away from the middle of the arc: 80 * (1 -
        // cos 35 degrees) is about 14.5 units, against a tolerance of 0.02, so the two outcomes
        // cannot be confused.
        const float mx = (run.x[1] + run.x[2]) / 2, my = (run.y[1] + run.y[2]) / 2;
        if (k.curved) {
            EXPECT_NEAR(p.x, c.atX(0.5f), 0.02) << k.a << " " << k.type2 << k.type3 << k.typeB;
            EXPECT_NEAR(p.y, c.atY(0.5f), 0.02) << k.a << " " << k.type2 << k.type3 << k.typeB;
        } else {
            EXPECT_FLOAT_EQ(p.x, mx) << k.a << " " << k.type2 << k.type3 << k.typeB;
            EXPECT_FLOAT_EQ(p.y, my) << k.a << " " << k.type2 << k.type3 << k.typeB;
        }
    }
}

TEST(RunGeometry, ACornerBringsItsArrivalTangentFromTheWorkArray)
{
    // The tangent stored at the corner itself is that of the next run and
    // must not be used.
    const CircleChord c{0, 0, 60, deg(30), deg(-80)};
    RunArrays run(5);
    const RunArrays arc = c.run();
    run.point(1, 12, -500, 0, 0);
    for (int p = 2; p <= 3; ++p) {
        run.x[size_t(p - 1)] = arc.x[size_t(p - 2)];
        run.y[size_t(p - 1)] = arc.y[size_t(p - 2)];
        run.tx[size_t(p - 1)] = arc.tx[size_t(p - 2)];
        run.ty[size_t(p - 1)] = arc.ty[size_t(p - 2)];
    }
    run.types[1] = 14;
    run.types[2] = 13;
    run.work[0] = arc.tx[1];
    run.work[1] = arc.ty[1];
    // A tangent pointing straight up, far from the arrival at -140 degrees. If the kernel read it
    // instead of the work entries, the length and the end direction below would both be wrong.
    run.tx[2] = 0;
    run.ty[2] = 1;
    run.chords(3);
    const Directions d = directionsOf(run, 2);
    EXPECT_EQ(d.sense, -1);
    EXPECT_NEAR(d.length, 60 * deg(80), 0.02);
    const ArcPoint end = pointAt(run, 2, 1);
    EXPECT_TRUE(sameAngle(std::atan2(end.ty, end.tx), c.tangentAngle(1)));

    // At the first chord there is no work entry before entry 1: the arrival
    // tangent's x is 0, which fits a quarter circle ending upwards.
    RunArrays first(3);
    // The tangent of 170 degrees at the corner is again one that must be ignored. The start along
    // x and the arrival (0, 1) describe a quarter circle about (0, 100) with radius 100, hence the
    // length of about 157.08.
    first.point(1, 12, 0, 0, 0).point(2, 13, 100, 100, deg(170)).chords(2);
    first.work[0] = 1;
    const Directions q = directionsOf(first, 1);
    EXPECT_EQ(q.sense, 1);
    EXPECT_NEAR(q.length, 100 * kPi / 2, 0.01);
    EXPECT_NEAR(q.turn, kPi / 2, 1e-5);
    // Neither point has type 14, so the first index is set to 2, beyond chord 1, to have the chord
    // taken as curved. The middle of the quarter circle is then at about (70.7, 29.3).
    const ArcPoint mid = pointAt(first, 1, 0.5f, 2);
    EXPECT_NEAR(mid.x, 100 * std::sqrt(0.5f), 0.01);
    EXPECT_NEAR(mid.y, 100 - 100 * std::sqrt(0.5f), 0.01);
}

TEST(RunGeometry, ShiftMovesAllNineArraysSafely)
{
    struct Case {
        // Entries count from 1. The cases cover overlapping moves up and down, a move of no
        // entries and a move onto itself.
        int from, n, to;
    } cases[] = {{5, 3, 6}, {2, 5, 4}, {6, 3, 4}, {3, 4, 1}, {4, 0, 6}, {4, 3, 4}};
    for (const Case &c : cases) {
        RunArrays run(12);
        for (int k = 1; k <= 12; ++k) {
            run.types[size_t(k - 1)] = int16_t(100 + k);
            for (std::vector<float> *a : {&run.x, &run.y, &run.tx, &run.ty, &run.work, &run.cdx,
                                          &run.cdy, &run.clen})
                (*a)[size_t(k - 1)] = float(k) + 0.5f;
        }
        RunArrays expected = run;
        // The expected result is copied from one object into another, so overlap cannot affect it.
        // In place it matters: moving entries 5 to 7 to 6 to 8 from the front would overwrite
        // entry 6 before it is read and repeat entry 5 three times.
        std::copy(run.types.begin() + c.from - 1, run.types.begin() + c.from - 1 + c.n,
                  expected.types.begin() + c.to - 1);
        for (auto a : {&RunArrays::x, &RunArrays::y, &RunArrays::tx, &RunArrays::ty,
                       &RunArrays::work, &RunArrays::cdx, &RunArrays::cdy, &RunArrays::clen})
            std::copy((run.*a).begin() + c.from - 1, (run.*a).begin() + c.from - 1 + c.n,
                      (expected.*a).begin() + c.to - 1);
        shiftrun(run.types.data(), run.x.data(), run.y.data(), run.tx.data(), run.ty.data(),
                 run.work.data(), run.cdx.data(), run.cdy.data(), run.clen.data(), &c.from, &c.n,
                 &c.to);
        // Whole arrays are compared, so entries outside the target must keep their values too.
        // After moving 5 to 7 up by one, entry 5 still holds its old value.
        EXPECT_EQ(run.types, expected.types) << c.from << " " << c.n << " " << c.to;
        for (auto a : {&RunArrays::x, &RunArrays::y, &RunArrays::tx, &RunArrays::ty,
                       &RunArrays::work, &RunArrays::cdx, &RunArrays::cdy, &RunArrays::clen})
            EXPECT_EQ(run.*a, expected.*a) << c.from << " " << c.n << " " << c.to;
    }
}

TEST(RunGeometry, InsertedPointGetsItsChordsAndCornerSlot)
{
    struct Case {
        int after;
        // The points in place lie on the x axis at 0, 10, 20 and 30. The cases insert in the
        // middle, right after the first point, after the last one, and only 0.05 from point 2,
        // which is below the distance rule.
        float px, py;
    } cases[] = {{2, 15, 5}, {1, 5, -5}, {4, 40, 0}, {2, 10.05f, 0}};
    for (const Case &c : cases) {
        const int last = 4;
        // One slot more than the points in use, because the insertion shifts the tail up by one in
        // place.
        RunArrays run(last + 1);
        for (int k = 1; k <= last; ++k)
            run.point(k, 12 + k % 3, 10.0f * (k - 1), 0, 0.1f * k);
        run.chords(last);
        for (int k = 1; k <= last; ++k)
            run.work[size_t(k - 1)] = 100.0f + k;
        RunArrays before = run;
        const int type = 14;
        const float tx = 0.6f, ty = 0.8f;
        insertrunpoint(&c.after, &type, &c.px, &c.py, &tx, &ty, nullptr, &last,
                       run.types.data(), run.x.data(), run.y.data(), run.tx.data(),
                       run.ty.data(), run.work.data(), run.cdx.data(), run.cdy.data(),
                       run.clen.data());
        // The new point follows point number after, so counted from 0 its index is exactly after.
        const size_t at = size_t(c.after);
        for (size_t k = 0; k < size_t(last + 1); ++k) {
            // Entries behind the new point came from one place lower: after an insertion at index
            // 2, entry 3 holds the old entry 2.
            const size_t old = k < at ? k : k - 1;
            if (k == at) {
                EXPECT_EQ(run.types[k], 14);
                EXPECT_EQ(run.x[k], c.px);
                EXPECT_EQ(run.y[k], c.py);
                EXPECT_EQ(run.tx[k], tx);
                EXPECT_EQ(run.ty[k], ty);
                continue;
            }
            EXPECT_EQ(run.types[k], before.types[old]) << c.after << " " << k;
            EXPECT_EQ(run.x[k], before.x[old]) << c.after << " " << k;
            EXPECT_EQ(run.tx[k], before.tx[old]) << c.after << " " << k;
            // Chord k joins k and k + 1, so only chords at - 1 and at touch the new point. The
            // others must be carried over unchanged, moved along with their points.
            if (k + 1 < at || k > at)
                EXPECT_EQ(run.clen[k], before.clen[old]) << c.after << " " << k;
        }
        // The two chords beside the new point, by the distance rule of 0.1.
        for (size_t k : {at - 1, at}) {
            // An insertion after the last point has no chord behind it: with at = 4 only chord 3
            // is checked.
            if (k + 1 >= size_t(last + 1))
                continue;
            const float dx = run.x[k + 1] - run.x[k], dy = run.y[k + 1] - run.y[k];
            const float len = std::hypot(dx, dy);
            // Below 0.1 the length is stored as 0 and the direction as (1, 0), which avoids
            // dividing by a tiny length. The point at 10.05 gives such a chord from 10, while the
            // next one, to 20, keeps its length of 9.95.
            EXPECT_FLOAT_EQ(run.clen[k], len < 0.1f ? 0 : len) << c.after << " " << k;
            EXPECT_FLOAT_EQ(run.cdx[k], len < 0.1f ? 1 : dx / len) << c.after << " " << k;
        }
        // The new point p keeps its tangent in work entries p - 2 and p - 1, counted from 1.
        // Inserted after 1 it is point 2 and the pair would begin at entry 0, so nothing may be
        // written; after 4 the pair is entries 3 and 4.
        if (c.after == 1) {
            EXPECT_EQ(run.work[0], before.work[0]) << "no slot before entry 1";
        } else {
            EXPECT_EQ(run.work[at - 2], tx) << c.after;
            EXPECT_EQ(run.work[at - 1], ty) << c.after;
        }
    }
}

TEST(RunGeometry, RotationMatchesTheStandardRotate)
{
    const float start[5] = {1, 2, 3, 4, 5};
    float a[5];
    std::copy(start, start + 5, a);
    const int one = 1, five = 5, three = 3;
    // The arguments are the first, the last and the new first entry, counted from 1 and inclusive:
    // entry 3 moves to the front, and 1 and 2 follow at the end.
    rotaterange(&one, &five, &three, a);
    EXPECT_EQ(std::vector<float>(a, a + 5), (std::vector<float>{3, 4, 5, 1, 2}));

    for (int first = 1; first <= 12; ++first)
        for (int last = first; last <= 12; ++last)
            for (int mid = first - 1; mid <= last + 1; ++mid) {
                std::vector<float> v(12), expected;
                std::iota(v.begin(), v.end(), 1.0f);
                expected = v;
                if (first < mid && mid <= last)
                    std::rotate(expected.begin() + first - 1, expected.begin() + mid - 1,
                                expected.begin() + last);
                rotaterange(&first, &last, &mid, v.data());
                ASSERT_EQ(v, expected) << first << " " << last << " " << mid;
            }
}

TEST(RunGeometry, PolygonMoments)
{
    struct Case {
        const char *name;
        std::vector<std::pair<float, float>> corners;
        float area, cx, cy, i1, i2, angle; // angle modulo pi
    } cases[] = {
        {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, 0.5f, 0.5f, 1 / 12.0f, 1 / 12.0f,
         kPi / 4},
        {"clockwise unit square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, -1, 0.5f, 0.5f, -1 / 12.0f,
         -1 / 12.0f, kPi / 4},
        {"triangle", {{0, 0}, {6, 0}, {0, 3}}, 9, 2, 1, 0, 0, 0},
    };
    auto moments = [](std::vector<std::pair<float, float>> corners, float *out, int *flag) {
        const int n = int(corners.size());
        // The kernel closes the polygon by writing the first corner behind the last, so the arrays
        // need one more entry than there are corners. The filler -7 is no corner's coordinate,
        // which makes a missing write visible.
        std::vector<float> x(size_t(n + 1), -7), y(size_t(n + 1), -7);
        for (int k = 0; k < n; ++k) {
            x[size_t(k)] = corners[size_t(k)].first;
            y[size_t(k)] = corners[size_t(k)].second;
        }
        polymoments(&n, x.data(), y.data(), &out[0], &out[1], &out[2], &out[3], &out[4], &out[5],
                    flag);
        EXPECT_EQ(x[size_t(n)], x[0]) << "the polygon is closed in place";
        EXPECT_EQ(y[size_t(n)], y[0]);
    };
    for (const Case &c : cases) {
        float out[6] = {};
        int flag = 0;
        moments(c.corners, out, &flag);
        EXPECT_EQ(flag, 0) << c.name;
        EXPECT_NEAR(out[0], c.area, 1e-5) << c.name;
        EXPECT_NEAR(out[1], c.cx, 1e-5) << c.name;
        EXPECT_NEAR(out[2], c.cy, 1e-5) << c.name;
        // A zero here marks a row whose angle and moments are not compared; for the triangle only
        // the area 9 and the centroid (2, 1) count.
        if (c.i1 != 0) {
            EXPECT_NEAR(out[3], c.angle, 1e-6) << c.name;
            EXPECT_NEAR(out[4], c.i1, 1e-6) << c.name;
            EXPECT_NEAR(out[5], c.i2, 1e-6) << c.name;
        }
    }

    // A 4 by 2 rectangle turned about (10, 5): moments 32/3 about its short
    // axis and 8/3 about its long one, the angle that of the short axis;
    // traversed clockwise, area and moments change sign.
    for (float turn : {0.0f, deg(30), deg(-50), deg(75), deg(120)}) {
        for (bool ccw : {true, false}) {
            std::vector<std::pair<float, float>> corners;
            const float local[4][2] = {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}};
            for (int k = 0; k < 4; ++k) {
                // Reading the corners backwards reverses the direction of travel without changing
                // the shape.
                const float *p = local[ccw ? k : 3 - k];
                corners.push_back({10 + p[0] * std::cos(turn) - p[1] * std::sin(turn),
                                   5 + p[0] * std::sin(turn) + p[1] * std::cos(turn)});
            }
            float out[6] = {};
            int flag = 7;
            moments(corners, out, &flag);
            const float sign = ccw ? 1 : -1;
            EXPECT_EQ(flag, 7) << "left as the caller set it";
            EXPECT_NEAR(out[0], 8 * sign, 1e-4) << turn;
            EXPECT_NEAR(out[1], 10, 1e-4) << turn;
            EXPECT_NEAR(out[2], 5, 1e-4) << turn;
            // The first moment is the larger one with its sign. Clockwise both are negative, so
            // -8/3 comes before -32/3 and the two axes change places, which is why the expected
            // angle below loses its quarter turn.
            EXPECT_NEAR(out[4], ccw ? 32 / 3.0f : -8 / 3.0f, 1e-3) << turn;
            EXPECT_NEAR(out[5], ccw ? 8 / 3.0f : -32 / 3.0f, 1e-3) << turn;
            EXPECT_TRUE(sameAngle(out[3], turn + (ccw ? kPi / 2 : 0), kPi)) << turn << " " << ccw;
        }
    }

    // No area: the flag is set and nothing else is written.
    float out[6] = {5, 5, 5, 5, 5, 5};
    int flag = 0;
    // Three corners on one line enclose no area, so a centroid would need a division by zero.
    moments({{0, 0}, {1, 1}, {3, 3}}, out, &flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(std::vector<float>(out, out + 6), std::vector<float>(6, 5));
}

// Comparisons with a NaN are false, so a range test written to reject bad angles can let one
// through. These tangents must end in the straight chord of length 100, with finite points along
// it.
TEST(RunGeometry, NonFiniteTangentsGiveNoBiarc)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float tx1, ty1, tx2, ty2;
    } cases[] = {{nan, 0.5f, 0.8f, -0.6f}, {0.8f, 0.6f, inf, -0.6f}, {-inf, inf, nan, nan}};
    for (const Case &c : cases) {
        RunArrays run(3);
        run.point(1, 14, 0, 0, 0).point(2, 14, 100, 0, 0).chords(2);
        run.tx[0] = c.tx1;
        run.ty[0] = c.ty1;
        run.tx[1] = c.tx2;
        run.ty[1] = c.ty2;
        const Directions d = directionsOf(run, 1);
        EXPECT_EQ(d.sense, 0) << c.tx1;
        EXPECT_EQ(d.radius, 0);
        EXPECT_EQ(d.length, 100);
        const ArcPoint p = pointAt(run, 1, 0.5f);
        EXPECT_EQ(p.x, 50) << "along the chord";
        EXPECT_EQ(p.y, 0);
    }
}

// The kept chords give the plain results bit for bit, on the first call of
// a chord and from the memo after it, whichever of the two asks first:
// curved and uneven chords, a straight one, a corner with its arrival
// tangent, both arc halves, straight by the point indices.
TEST(RunGeometry, KeptChordsGiveThePlainResults)
{
    RunArrays run(7);
    run.point(1, 12, 0, 0, deg(80))
        .point(2, 14, 60, 90, deg(10))
        .point(3, 14, 150, 70, deg(-60))
        .point(4, 13, 170, -10, deg(-90))
        .point(5, 13, 90, -60, deg(170))
        .point(6, 14, 20, -40, deg(120))
        .point(7, 13, 0, 0, deg(80))
        .chords(7);
    run.work[2] = std::cos(deg(-100));
    run.work[3] = std::sin(deg(-100));
    const float fractions[] = {-0.5f, 0, 0.1f, 0.35f, 0.5f, 0.77f, 1};
    const int bounds[][2] = {{0, 0}, {3, 5}, {4, 2}};
    // Compares the bits, not the values: 0 and -0 count as different, and a NaN equals an
    // identical NaN, which == would get wrong both ways.
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (bool pointsFirst : {false, true}) {
        // Each order starts with a fresh memo, so both the directions and the points get to be the
        // first request for a chord.
        RunArcMemo *memo = runarcmemo_new(7);
        ASSERT_NE(memo, nullptr);
        for (int round = 0; round < 2; ++round) {
            for (int pass = 0; pass < 2; ++pass) {
                // Without pointsFirst, pass 0 asks for directions and pass 1 for points; with it,
                // the passes swap. The second round repeats everything on chords the memo has
                // already seen.
                if ((pass == 0) != pointsFirst) {
                    for (int i = 1; i <= 6; ++i) {
                        const Directions d = directionsOf(run, i);
                        Directions k;
                        // Unlike the plain call, this one takes no point coordinates; types,
                        // tangents, work entries and the stored chords are its whole input.
                        segdirections_kept(memo, &i, run.types.data(), run.tx.data(), run.ty.data(), run.work.data(),
                                           run.cdx.data(), run.cdy.data(), run.clen.data(), &k.angle, &k.turn,
                                           &k.length, &k.radius, &k.sense);
                        EXPECT_EQ(k.sense, d.sense) << i;
                        EXPECT_TRUE(same(k.angle, d.angle) && same(k.turn, d.turn) && same(k.length, d.length)
                                    && same(k.radius, d.radius))
                            << "chord " << i << " round " << round;
                    }
                    continue;
                }
                for (int i = 1; i <= 6; ++i)
                    for (const auto &b : bounds)
                        for (float f : fractions) {
                            const ArcPoint p = pointAt(run, i, f, b[0], b[1]);
                            ArcPoint k{};
                            arcpoints_kept(memo, &i, &b[0], &b[1], &f, run.types.data(), run.x.data(),
                                           run.y.data(), run.tx.data(), run.ty.data(), run.work.data(),
                                           run.cdx.data(), run.cdy.data(), run.clen.data(), &k.x, &k.y, &k.ty,
                                           &k.tx);
                            EXPECT_TRUE(same(k.x, p.x) && same(k.y, p.y) && same(k.tx, p.tx) && same(k.ty, p.ty))
                                << "chord " << i << " at " << f << " bounds " << b[0] << " round " << round;
                        }
            }
        }
        // A chord beyond the memo's points is worked out without it.
        int beyond = 6;
        RunArcMemo *small = runarcmemo_new(3);
        const float f = 0.4f;
        const ArcPoint p = pointAt(run, beyond, f);
        ArcPoint k{};
        const int zero = 0;
        arcpoints_kept(small, &beyond, &zero, &zero, &f, run.types.data(), run.x.data(), run.y.data(), run.tx.data(),
                       run.ty.data(), run.work.data(), run.cdx.data(), run.cdy.data(), run.clen.data(), &k.x, &k.y,
                       &k.ty, &k.tx);
        EXPECT_TRUE(same(k.x, p.x) && same(k.y, p.y));
        runarcmemo_free(small);
        runarcmemo_free(memo);
    }
    // Freeing a null memo has to be accepted.
    runarcmemo_free(nullptr);
}

// A straight chord's angle is the library's arc tangent of its direction,
// folded, bit for bit, whatever was asked before it on the thread: the
// zeros' signs tell the angles apart (atan2 of -0 and of +0 by -1 are -pi
// and pi), every direction asked twice running and the whole table again
// the other way round.
TEST(RunGeometry, ChordAnglesAreTheLibrarysWhateverCameBefore)
{
    const float directions[][2] = {{-1, 0},   {-1, -0.0f}, {0, 0},          {-0.0f, 0},        {0, -0.0f},
                                   {-0.0f, -0.0f}, {0.6f, 0.8f}, {0.6f, -0.8f}, {-0.6f, 0.8f}, {1, 0},
                                   {std::numeric_limits<float>::quiet_NaN(), 1}};
    const int n = int(std::size(directions));
    auto check = [](const float *d) {
        const int16_t types[2] = {12, 14};
        // Both tangents equal the chord's direction, so there is no biarc and the straight branch
        // is taken. The points all lie at the origin, since the direction and length come from the
        // chord arrays.
        const float tx[2] = {d[0], d[0]}, ty[2] = {d[1], d[1]}, work[2] = {0, 0}, xy[2] = {0, 0};
        const float clen = 10;
        const int one = 1;
        float angle = 1, turn = 1, length = 0, radius = 1;
        int sense = 2;
        segdirections(&one, types, xy, xy, tx, ty, work, &d[0], &d[1], &clen, &angle, &turn, &length, &radius,
                      &sense);
        const float raw = std::atan2(d[1], d[0]);
        // The reference goes through the same folding as the kernel's angle. Comparing bits also
        // covers the NaN row, which would never compare equal as a value.
        const float expected = angfold(&raw);
        EXPECT_EQ(sense, 0) << d[0] << ", " << d[1];
        EXPECT_EQ(std::memcmp(&angle, &expected, sizeof angle), 0) << d[0] << ", " << d[1] << ": " << angle;
    };
    for (int i = 0; i < n; ++i) {
        check(directions[i]);
        check(directions[i]);
    }
    // Going backwards gives most directions a different predecessor: (-1, -0) came after (-1, 0)
    // the first time and now comes after (0, 0). An answer wrongly carried over from the previous
    // request would show in one of the two orders.
    for (int i = n - 1; i >= 0; --i)
        check(directions[i]);
}

// A memo given back and taken again (for another outline, fewer points)
// remembers nothing of its last one: every chord of the new run as plain.
TEST(RunGeometry, MemoTakenAgainForgetsItsLastRun)
{
    auto runOf = [](float scale) {
        RunArrays run(7);
        // The scale changes points 2 to 6 and so all six chords, while types and tangents stay the
        // same. A value left over from the first run therefore has the wrong chord length or
        // direction.
        run.point(1, 12, 0, 0, deg(80))
            .point(2, 14, 60 * scale, 90, deg(10))
            .point(3, 14, 150, 70 * scale, deg(-60))
            .point(4, 14, 170 * scale, -10, deg(-90))
            .point(5, 14, 90, -60 * scale, deg(170))
            .point(6, 14, 20 * scale, -40, deg(120))
            .point(7, 13, 0, 0, deg(80))
            .chords(7);
        return run;
    };
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    auto check = [&](RunArcMemo *memo, const RunArrays &run, int chords) {
        for (int i = 1; i <= chords; ++i) {
            const Directions d = directionsOf(run, i);
            Directions k;
            segdirections_kept(memo, &i, run.types.data(), run.tx.data(), run.ty.data(), run.work.data(),
                               run.cdx.data(), run.cdy.data(), run.clen.data(), &k.angle, &k.turn, &k.length,
                               &k.radius, &k.sense);
            EXPECT_TRUE(same(k.angle, d.angle) && same(k.length, d.length) && same(k.radius, d.radius)) << i;
            const float f = 0.3f;
            const ArcPoint p = pointAt(run, i, f);
            ArcPoint a{};
            const int zero = 0;
            arcpoints_kept(memo, &i, &zero, &zero, &f, run.types.data(), run.x.data(), run.y.data(), run.tx.data(),
                           run.ty.data(), run.work.data(), run.cdx.data(), run.cdy.data(), run.clen.data(), &a.x,
                           &a.y, &a.ty, &a.tx);
            EXPECT_TRUE(same(a.x, p.x) && same(a.y, p.y)) << i;
        }
    };
    const RunArrays first = runOf(1), second = runOf(1.7f);
    RunArcMemo *memo = runarcmemo_new(7);
    ASSERT_NE(memo, nullptr);
    check(memo, first, 6);
    // The memo is given back full, before another is requested, so that the next one may be the
    // same memory.
    runarcmemo_free(memo);
    for (int points : {7, 5}) {
        RunArcMemo *again = runarcmemo_new(points);
        ASSERT_NE(again, nullptr);
        // The run still has 7 points, but only the chords within the memo's size are checked: 6
        // for 7 points, 4 for 5.
        check(again, second, points - 1);
        runarcmemo_free(again);
    }
}

// One walk over a side gives the length that segdirections' chord lengths
// add up to and the samples edgeresample_one takes from them, bit for bit,
// with or without a memo and from a memo that already holds the chords:
// both ways round, curve decisions by the point indices, a corner, a
// straight chord, a side of no chord, the limits of 100 chords and of 9
// samples.
TEST(RunGeometry, SideSamplesInOneWalkAreThoseOfTheLengthsAndResampling)
{
    RunArrays run(8);
    run.point(1, 12, 0, 0, deg(80))
        .point(2, 14, 60, 90, deg(10))
        .point(3, 14, 150, 70, deg(-60))
        .point(4, 13, 170, -10, deg(-90))
        .point(5, 13, 90, -60, deg(170))
        .point(6, 14, 20, -40, deg(120))
        .point(7, 14, 10, -20, deg(110))
        .point(8, 13, 0, 0, deg(80))
        .chords(8);
    run.work[2] = std::cos(deg(-100));
    run.work[3] = std::sin(deg(-100));
    // 102 curve points on a circle: 101 chords.
    RunArrays circle(102);
    for (int k = 1; k <= 102; ++k) {
        // The points are 3 degrees apart, so the circle stays open, ending at 306 degrees.
        const float a = deg(3.0f * float(k));
        circle.point(k, k == 1 ? 12 : 14, 500 * std::cos(a), 500 * std::sin(a), a + kPi / 2);
    }
    circle.chords(102);
    struct Case {
        const RunArrays *run;
        // The side runs from point i1 to point i2, in either direction; a and b are the indices
        // for the curve decision, nsub is the number of inner samples and flag is the expected
        // outcome, 1 for a refusal.
        int i1, i2, a, b, nsub, flag;
    };
    // The limits are tested from both sides: 9 samples pass while 10 and -1 are refused, and
    // points 1 to 101 make 100 chords and pass while 1 to 102 make 101 and are refused.
    const Case cases[] = {
        {&run, 1, 8, 1, 8, 9, 0},    {&run, 8, 1, 1, 8, 9, 0},   {&run, 2, 5, 3, 5, 9, 0},
        {&run, 5, 2, 4, 2, 9, 0},    {&run, 6, 1, 2, 7, 4, 0},   {&run, 3, 3, 1, 8, 9, 0},
        {&run, 1, 8, 0, 0, 0, 0},    {&run, 4, 6, 4, 4, 9, 0},   {&run, 1, 8, 1, 8, 10, 1},
        {&run, 1, 8, 1, 8, -1, 1},   {&circle, 1, 101, 1, 102, 9, 0}, {&circle, 101, 1, 1, 102, 9, 0},
        {&circle, 1, 102, 1, 102, 9, 1}, {&circle, 102, 1, 1, 102, 9, 1},
    };
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const Case &c : cases) {
        const RunArrays &r = *c.run;
        const int n = int(r.x.size());
        const int lo = std::min(c.i1, c.i2), hi = std::max(c.i1, c.i2);
        std::vector<float> lens;
        float length = 0;
        // The lengths are added from the lower index up, whichever way the side runs. Float sums
        // depend on the order, and the total is compared bit for bit below.
        for (int i = lo; i < hi; ++i) {
            const float l = directionsOf(r, i).length;
            lens.push_back(l);
            length += l;
        }
        // The extra entry keeps the array from being empty for a side from point 3 to point 3,
        // which has no chord.
        lens.push_back(0);
        // Room for 9 inner samples and the two ends.
        float xs[11] = {}, ys[11] = {};
        int flag = 7;
        edgeresample_one(r.types.data(), r.x.data(), r.y.data(), r.tx.data(), r.ty.data(), r.work.data(),
                         r.cdx.data(), r.cdy.data(), r.clen.data(), &c.a, &c.b, &c.i1, &c.i2, lens.data(), xs, ys,
                         &c.nsub, &flag);
        ASSERT_EQ(flag, c.flag) << c.i1 << " " << c.i2;
        RunArcMemo *memo = runarcmemo_new(n);
        ASSERT_NE(memo, nullptr);
        // The first call fills the memo, the second finds the chords in it, and the third works
        // without one; all three must agree with the same reference.
        for (RunArcMemo *m : {memo, memo, static_cast<RunArcMemo *>(nullptr)}) {
            float kx[11] = {}, ky[11] = {}, kept = 99;
            int keptFlag = 7;
            edgesamples_kept(m, &c.a, &c.b, &c.i1, &c.i2, &c.nsub, r.types.data(), r.x.data(), r.y.data(),
                             r.tx.data(), r.ty.data(), r.work.data(), r.cdx.data(), r.cdy.data(), r.clen.data(),
                             &kept, kx, ky, &keptFlag);
            EXPECT_EQ(keptFlag, c.flag) << c.i1 << " " << c.i2;
            if (c.flag) {
                // A refused side must still write its length, as 0; the starting value of 99 would
                // reveal an output left alone.
                EXPECT_EQ(kept, 0);
                continue;
            }
            EXPECT_TRUE(same(kept, length)) << c.i1 << " " << c.i2 << ": " << kept << " " << length;
            for (int k = 0; k < c.nsub + 2; ++k)
                EXPECT_TRUE(same(kx[k], xs[k]) && same(ky[k], ys[k]))
                    << c.i1 << " " << c.i2 << " sample " << k << ": " << kx[k] << "," << ky[k] << " against "
                    << xs[k] << "," << ys[k];
        }
        runarcmemo_free(memo);
    }
}
