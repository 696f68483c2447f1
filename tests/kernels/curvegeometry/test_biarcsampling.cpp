/*
 * Checks the kernels that turn point runs with tangents into biarc samples, and those that cover
 * samples with conic pieces. circlePoints builds runs on a circle, where radius, angle, arc length
 * and sagitta are known in closed form, and withTangents fills the chord arrays that the sampling
 * calls read, so it has to run before them. Samples receives the sampled output, which the segment
 * test passes on to conicsegments. conicPoint evaluates a resulting conic independently of the
 * kernels. Points and chords are numbered from 1 in the kernel calls, while the vectors here are
 * indexed from 0.
 */
#include "biarcsampling.h"
#include "curvefixtures.h"
#include "curvetangents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A run with given tangents; chords filled as the tangent kernels leave them.
CurveRun withTangents(CurveRun r, const std::vector<std::pair<float, float>> &t)
{
    // The run must already hold at least as many points as t has entries, because the tangents are
    // written by index and nothing is appended.
    for (size_t i = 0; i < t.size(); ++i) {
        r.tx[i] = t[i].first;
        r.ty[i] = t[i].second;
    }
    // Chord i joins points i and i + 1 counted from 1, so a run of n points has n - 1 chords, and
    // chord 2 is found at cdx[1].
    for (int i = 1; i < r.count(); ++i) {
        const int j = i + 1;
        chord2(&i, &j, r.x.data(), r.y.data(), r.cdx.data(), r.cdy.data(), r.clen.data());
    }
    return r;
}

// Points on a circle about the origin at the given angles, with tangents.
CurveRun circlePoints(double radius, const std::vector<double> &angles)
{
    CurveRun r;
    std::vector<std::pair<float, float>> t;
    for (size_t k = 0; k < angles.size(); ++k) {
        // The first point gets type 12, the last 13 and those between 14. With a single angle the
        // first test wins and the point is a 12.
        r.add(k == 0 ? 12 : k + 1 == angles.size() ? 13 : 14, radius * std::cos(angles[k]),
              radius * std::sin(angles[k]));
        // This is the counterclockwise direction whatever the order of the angles, so a caller
        // that passes falling angles has to reverse the tangents itself.
        t.push_back({float(-std::sin(angles[k])), float(std::cos(angles[k]))});
    }
    return withTangents(r, t);
}

// Output arrays for n samples. len[k] belongs to the piece from sample k to k + 1, so the tests
// read one length fewer than there are samples.
struct Samples {
    std::vector<float> x, y, tx, ty, len;
    explicit Samples(int n) : x(n), y(n), tx(n), ty(n), len(n) {}
};

// Point of the rational quadratic from p0 over control c to p2 whose shape
// value is rho (weight rho / (1 - rho)).
void conicPoint(double p0x, double p0y, double cx, double cy, double p2x, double p2y, double rho,
                double t, double &x, double &y)
{
    // rho must stay below 1. A rho of 0.5 gives w = 1, a parabola, for which the divisor d is 1 at
    // every t.
    const double w = rho / (1 - rho), u = 1 - t;
    const double d = u * u + 2 * w * u * t + t * t;
    x = (u * u * p0x + 2 * w * u * t * cx + t * t * p2x) / d;
    y = (u * u * p0y + 2 * w * u * t * cy + t * t * p2y) / d;
}

} // namespace

// Compares both sampling entry points with the exact quarter circle. biarcsample has no count
// argument and must give five pieces, the same as biarcsample2 with nsub 4.
TEST(BiarcSampling, QuarterCircleSamplesLieOnTheArc)
{
    const double R = 1000;
    CurveRun r = circlePoints(R, {0, kTestPi / 2});
    struct Case {
        int nsub;
        bool first;
    } cases[] = {{4, true}, {4, false}, {2, false}, {9, false}};
    for (const Case &c : cases) {
        // nsub counts the samples strictly inside the chord, so 4 of them make 5 pieces and, with
        // both ends, 6 samples.
        const int pieces = c.nsub + 1;
        Samples s(pieces + 1);
        if (c.first) {
            const int first = 1, last = 2;
            biarcsample(r.x.data(), r.y.data(), r.tx.data(), r.ty.data(), r.cdx.data(),
                        r.cdy.data(), r.clen.data(), &first, &last, s.x.data(), s.y.data(),
                        s.tx.data(), s.ty.data(), s.len.data());
        } else {
            biarcsample2(r.x.data(), r.y.data(), r.tx.data(), r.ty.data(), r.cdx.data(),
                         r.cdy.data(), r.clen.data(), 1, 2, s.x.data(), s.y.data(), s.tx.data(),
                         s.ty.data(), s.len.data(), c.nsub);
        }
        // Each piece spans a quarter turn divided by pieces, and its chord is 2R times the sine of
        // half that angle. With 5 pieces the arc is 314.16 and the chord 312.87, far enough apart
        // for the 0.05 tolerance to tell a length along the arc from a straight one.
        const double arc = R * kTestPi / 2, chord = 2 * R * std::sin(kTestPi / 4 / pieces);
        for (int k = 0; k <= pieces; ++k) {
            const double a = kTestPi / 2 * k / pieces;
            EXPECT_NEAR(s.x[k], R * std::cos(a), 0.05) << c.nsub << " sample " << k;
            EXPECT_NEAR(s.y[k], R * std::sin(a), 0.05) << c.nsub << " sample " << k;
            // The tangent of a counterclockwise circle is a quarter turn ahead of the radius angle
            // a.
            EXPECT_LT(angleOff(s.tx[k], s.ty[k], a + kTestPi / 2), 1e-4) << c.nsub << " " << k;
            // The last sample starts no piece, so it has no length and no next point to measure
            // to.
            if (k < pieces) {
                EXPECT_NEAR(s.len[k], arc / pieces, 0.05) << c.nsub << " " << k;
                EXPECT_NEAR(std::hypot(s.x[k + 1] - s.x[k], s.y[k + 1] - s.y[k]), chord, 0.05);
            }
        }
    }
}

// Sense is 1 for a counterclockwise arc and -1 for a clockwise one, while the height stays
// positive for both. biarcsense must agree with the sense that biarcheight reports.
TEST(BiarcSampling, HeightAndSenseOfChords)
{
    const double R = 500;
    struct Case {
        double a0, a1;
        int sense;
    } cases[] = {
        {0, kTestPi / 2, 1},
        {kTestPi / 2, 0, -1},
        {0, kTestPi / 3, 1},
        {1, 1.2, 1},
    };
    for (const Case &c : cases) {
        CurveRun r = circlePoints(R, {c.a0, c.a1});
        // circlePoints always supplies counterclockwise tangents. For the run from 90 degrees back
        // to 0 they point against the travel and must be turned round at both ends.
        if (c.sense < 0)
            for (int i = 0; i < 2; ++i) {
                r.tx[i] = -r.tx[i];
                r.ty[i] = -r.ty[i];
            }
        // Both ends curve points: the sampling tangents are the ones read.
        r.types[1] = 14;
        const int i = 1;
        // Neither start value is a valid answer, so an output that the kernel leaves unwritten
        // makes the checks below fail.
        float h = -1;
        int sense = 9;
        biarcheight(&i, r.types.data(), r.x.data(), r.y.data(), r.tx.data(), r.ty.data(),
                    r.work.data(), r.cdx.data(), r.cdy.data(), r.clen.data(), &h, &sense);
        EXPECT_EQ(sense, c.sense) << c.a1;
        // On a circle the biarc is the arc: its height is the sagitta.
        EXPECT_NEAR(h, R * (1 - std::cos((c.a1 - c.a0) / 2)), 0.01) << c.a1;
        // Reset so that the value left by biarcheight cannot satisfy the check on biarcsense.
        sense = 9;
        biarcsense(1, r.types.data(), r.x.data(), r.y.data(), r.tx.data(), r.ty.data(),
                   r.work.data(), r.cdx.data(), r.cdy.data(), r.clen.data(), &sense);
        EXPECT_EQ(sense, c.sense) << c.a1;
    }
}

TEST(BiarcSampling, ChordEndingAtCornerReadsTheStoredTangent)
{
    // Chord 2 -> 3 ends at a corner whose stored arriving tangent makes an
    // arc; the tangent array at the corner says straight on.
    CurveRun r = circlePoints(1000, {0, kTestPi / 4, kTestPi / 2});
    // Now tx and ty at point 3 run along the chord. A kernel that read them there would find no
    // arc and report sense 0 instead of 1.
    r.tx[2] = r.cdx[1];
    r.ty[2] = r.cdy[1];
    // The true circle tangent at 90 degrees is (-1, 0). With it the chord spans 45 degrees of the
    // circle and the height is 1000 * (1 - cos 22.5°), about 76.1.
    r.work[0] = -1;
    r.work[1] = 0;
    const int i = 2;
    float h;
    int sense;
    biarcheight(&i, r.types.data(), r.x.data(), r.y.data(), r.tx.data(), r.ty.data(),
                r.work.data(), r.cdx.data(), r.cdy.data(), r.clen.data(), &h, &sense);
    EXPECT_EQ(sense, 1);
    EXPECT_NEAR(h, 1000 * (1 - std::cos(kTestPi / 8)), 0.01);
    // With the stored tangent laid along the chord as well, the end no longer turns. The start
    // tangent is still 22.5 degrees off the chord, yet the sense must be 0.
    r.work[0] = r.cdx[1];
    r.work[1] = r.cdy[1];
    biarcheight(&i, r.types.data(), r.x.data(), r.y.data(), r.tx.data(), r.ty.data(),
                r.work.data(), r.cdx.data(), r.cdy.data(), r.clen.data(), &h, &sense);
    EXPECT_EQ(sense, 0);
}

// Chords that do not form an arc are divided evenly along the straight line, and their samples
// take the chord's direction instead of the stored tangents.
TEST(BiarcSampling, StraightChordsAreSampledAtFifths)
{
    CurveRun r;
    r.add(12, 0, 0).add(14, 100, 0).add(14, 100, 50).add(13, 300, 50);
    // Tangents along the chords, and an S bend on the middle chord.
    r = withTangents(r, {{1, 0}, {1, 0}, {std::sqrt(0.5f), std::sqrt(0.5f)}, {1, 0}});
    // Three chords of five pieces each, plus the closing end point, make 16 samples.
    Samples s(16);
    const int first = 1, last = 4;
    biarcsample(r.x.data(), r.y.data(), r.tx.data(), r.ty.data(), r.cdx.data(), r.cdy.data(),
                r.clen.data(), &first, &last, s.x.data(), s.y.data(), s.tx.data(), s.ty.data(),
                s.len.data());
    // Each chord owns five samples beginning with its start point, so the second chord starts at
    // index 5 and the third at 10. Their lengths of 100, 50 and 200 give steps of 20, 10 and 40.
    for (int k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(s.x[k], 20.0f * k) << k;
        EXPECT_FLOAT_EQ(s.y[k], 0) << k;
        EXPECT_FLOAT_EQ(s.len[k], 20) << k;
        EXPECT_FLOAT_EQ(s.x[5 + k], 100) << k;
        EXPECT_FLOAT_EQ(s.y[5 + k], 10.0f * k) << k;
        EXPECT_FLOAT_EQ(s.x[10 + k], 100 + 40.0f * k) << k;
    }
    // Sample 6 is the first one inside the middle chord, whose direction is (0, 1). The stored
    // tangents at its ends, (1, 0) and the diagonal, must not show through.
    EXPECT_FLOAT_EQ(s.tx[6], 0);
    EXPECT_FLOAT_EQ(s.ty[6], 1);
    EXPECT_FLOAT_EQ(s.x[15], 300);
    // The run ends in a straight chord: the last tangent is its direction,
    // not the stored end tangent.
    r.tx[3] = 0;
    r.ty[3] = 1;
    biarcsample(r.x.data(), r.y.data(), r.tx.data(), r.ty.data(), r.cdx.data(), r.cdy.data(),
                r.clen.data(), &first, &last, s.x.data(), s.y.data(), s.tx.data(), s.ty.data(),
                s.len.data());
    EXPECT_FLOAT_EQ(s.tx[15], 1);
    EXPECT_FLOAT_EQ(s.ty[15], 0);
}

// conic2 reports kind 15 when the tangent lines meet ahead of the start and behind the end, and
// kind 0 when they give no usable control point. The start is fixed at (1000, 0).
TEST(BiarcSampling, ConicOfTwoPoints)
{
    const float h = std::sqrt(0.5f);
    struct Case {
        float x2, y2, ax, ay, bx, by;
        int kind;
        float rho;
        const char *what;
    } cases[] = {
        {0, 1000, 0, 1, -1, 0, 15, std::sqrt(2.0f) - 1, "quarter circle"},
        {-500, 1000, 0, 1, -1, 0, 15, std::sqrt(2.0f) - 1, "uneven quarter turn"},
        {0, 1000, 0, 1, -0.8660254f, 0.5f, 15, 0, "sixty degrees"},
        {-1000, 0, 0, 1, 0, -1, 0, 0, "parallel tangents"},
        {0, 1000, -h, h, -h, h, 0, 0, "S bend"},
        {0, 1000, -h, h, -1, 0, 0, 0, "start tangent along the chord"},
        {1000, 0, 0, 1, 0, 1, 0, 0, "no distance"},
        {0, -1000, 0, 1, 1, 0, 0, 0, "three quarters turn: tangents meet behind"},
    };
    // A rho of 0 in a case of kind 15 means that no literal is compared; the formula at the end of
    // the loop still covers it.
    for (const Case &c : cases) {
        const float x1 = 1000, y1 = 0;
        float cx = 0, cy = 0, rho = 0;
        int kind = -1;
        conic2(&x1, &c.x2, &y1, &c.y2, &c.ax, &c.ay, &c.bx, &c.by, &cx, &cy, &rho, &kind);
        EXPECT_EQ(kind, c.kind) << c.what;
        // For kind 0 the control point and rho are left unchecked, so callers must look at kind
        // first.
        if (kind != 15)
            continue;
        // The control point lies on both tangent lines.
        EXPECT_NEAR((cx - x1) * c.ay - (cy - y1) * c.ax, 0, 0.05) << c.what;
        EXPECT_NEAR((cx - c.x2) * c.by - (cy - c.y2) * c.bx, 0, 0.05) << c.what;
        if (c.rho > 0)
            EXPECT_NEAR(rho, c.rho, 1e-5) << c.what;
        // The shape value is that of a circle's weight cos(turn / 2).
        const double turn = std::acos(c.ax * c.bx + c.ay * c.by), w = std::cos(turn / 2);
        EXPECT_NEAR(rho, w / (1 + w), 1e-4) << c.what;
    }
}

// conicrun takes the end tangents as given, which fix the control point, and chooses the shape
// value from the points between. dev tells how far the points miss the result.
TEST(BiarcSampling, ConicThroughRunPoints)
{
    struct Case {
        const char *what;
        std::vector<double> x, y;
        float ax, ay, bx, by, rho, dev;
    } cases[] = {
        // A parabola's control (500, 1000): the point at t = 0.5.
        {"parabola", {0, 500, 1000}, {0, 500, 0}, 1 / std::sqrt(5.0f), 2 / std::sqrt(5.0f),
         1 / std::sqrt(5.0f), -2 / std::sqrt(5.0f), 0.5f, 0},
        {"parabola, five points", {0, 250, 500, 750, 1000}, {0, 375, 500, 375, 0},
         1 / std::sqrt(5.0f), 2 / std::sqrt(5.0f), 1 / std::sqrt(5.0f), -2 / std::sqrt(5.0f), 0.5f,
         0},
    };
    for (const Case &c : cases) {
        const int m = int(c.x.size());
        std::vector<float> x(c.x.begin(), c.x.end()), y(c.y.begin(), c.y.end());
        float cx = 0, cy = 0, rho = 0, dev = -1;
        conicrun(&m, x.data(), y.data(), &c.ax, &c.ay, &c.bx, &c.by, &cx, &cy, &rho, &dev);
        EXPECT_NEAR(rho, c.rho, 1e-5) << c.what;
        EXPECT_NEAR(dev, c.dev, 1e-3) << c.what;
        EXPECT_NEAR(cx, 500, 1e-3) << c.what;
        EXPECT_NEAR(cy, 1000, 1e-3) << c.what;
    }
    // Points of a circle: the conic is the circle itself, and points off
    // it are measured by their distance.
    for (double off : {0.0, 3.0}) {
        const double R = 2000;
        std::vector<float> x, y;
        for (int k = 0; k <= 6; ++k) {
            // Only the middle point, at 45 degrees, is moved outward. The ends stay on the circle,
            // so the control point does not change.
            const double a = kTestPi / 2 * k / 6, rr = k == 3 ? R + off : R;
            x.push_back(float(rr * std::cos(a)));
            y.push_back(float(rr * std::sin(a)));
        }
        const int m = 7;
        const float ax = 0, ay = 1, bx = -1, by = 0;
        float cx, cy, rho, dev;
        conicrun(&m, x.data(), y.data(), &ax, &ay, &bx, &by, &cx, &cy, &rho, &dev);
        const double w = std::cos(kTestPi / 4);
        EXPECT_NEAR(rho, w / (1 + w), off ? 1e-3 : 1e-5) << off;
        // The moved point also pulls the fitted shape towards itself, so for 3 units any deviation
        // from 1.25 to 3.25 is accepted instead of the full 3.
        EXPECT_NEAR(dev, off * 0.75, off ? 1.0 : 0.01) << off;
        if (off == 0)
            for (int s = 0; s <= 10; ++s) {
                double px, py;
                conicPoint(R, 0, cx, cy, 0, R, rho, s / 10.0, px, py);
                EXPECT_NEAR(std::hypot(px, py), R, 0.05) << s;
            }
    }
    const int m = 3;
    // Both end tangents are (1, 0), so their lines never meet. conicrun signals this through a dev
    // of 1000.
    const float x[] = {0, 10, 20}, y[] = {0, 5, 0}, a = 1, z = 0;
    float cx, cy, rho, dev = 0;
    conicrun(&m, x, y, &a, &z, &a, &z, &cx, &cy, &rho, &dev);
    EXPECT_EQ(dev, 1000) << "parallel tangents";
}

// Feeds the output of biarcsample to conicsegments. The half circle needs two pieces because its
// end tangents are parallel and have no common control point.
TEST(BiarcSampling, ConicSegmentsCoverSamples)
{
    struct Case {
        const char *what;
        std::vector<double> angles;
        float tol;
        int pieces;
    } cases[] = {
        {"quarter circle", {0, kTestPi / 4, kTestPi / 2}, 0.1f, 1},
        {"half circle", {0, kTestPi / 2, kTestPi}, 0.1f, 2},
        // A conic through the samples tangent at both ends exists, but
        // its arc between the ends is the other quarter of the circle.
        {"three quarters", {0, kTestPi / 2, kTestPi, 3 * kTestPi / 2}, 0.1f, 3},
    };
    for (const Case &c : cases) {
        const double R = 1000;
        CurveRun r = circlePoints(R, c.angles);
        const int chords = int(c.angles.size()) - 1, n = 5 * chords + 1;
        Samples s(n);
        const int first = 1, last = chords + 1;
        biarcsample(r.x.data(), r.y.data(), r.tx.data(), r.ty.data(), r.cdx.data(), r.cdy.data(),
                    r.clen.data(), &first, &last, s.x.data(), s.y.data(), s.tx.data(), s.ty.data(),
                    s.len.data());
        // n samples give at most n - 1 pieces of three entries each after the start entry, that is
        // 3n - 2, so 3n always has room.
        std::vector<float> xo(3 * n), yo(3 * n);
        std::vector<int16_t> types(3 * n);
        const float scale = 1;
        int count = 0;
        EXPECT_EQ(conicsegments(&n, &scale, s.x.data(), s.y.data(), s.tx.data(), s.ty.data(),
                                &count, types.data(), xo.data(), yo.data(), &c.tol),
                  0);
        // Entry 0 is the start point. Each conic then adds three: its control point as 13, its
        // shape value in the x slot of a 14 with y zero, and its end point as 15.
        ASSERT_EQ(count, 1 + 3 * c.pieces) << c.what;
        double px = s.x[0], py = s.y[0];
        for (int k = 0; k < c.pieces; ++k) {
            const int e = 1 + 3 * k;
            EXPECT_EQ(types[e], 13);
            EXPECT_EQ(types[e + 1], 14);
            EXPECT_EQ(types[e + 2], 15);
            EXPECT_EQ(yo[e + 1], 0);
            // Each conic piece lies on the circle.
            for (int t = 0; t <= 10; ++t) {
                double qx, qy;
                conicPoint(px, py, xo[e], yo[e], xo[e + 2], yo[e + 2], xo[e + 1], t / 10.0, qx, qy);
                EXPECT_NEAR(std::hypot(qx, qy), R, c.tol + 0.1) << c.what << " " << k;
            }
            // A piece stores no start of its own; it begins where the previous one ended.
            px = xo[e + 2];
            py = yo[e + 2];
        }
        EXPECT_EQ(px, s.x[n - 1]);
    }
    // An S bend of two samples is one straight piece.
    const float x[] = {0, 100}, y[] = {0, 0}, tx[] = {0.6f, 0.6f}, ty[] = {0.8f, 0.8f};
    const int two = 2;
    const float scale = 2, tol = 1;
    float xo[4], yo[4];
    int16_t types[4];
    int count = 0;
    conicsegments(&two, &scale, x, y, tx, ty, &count, types, xo, yo, &tol);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(types[1], 15);
    EXPECT_EQ(xo[1], 200);
}

// No deviation is below zero, so under a negative tolerance a piece can only be accepted once it
// is down to two samples.
TEST(BiarcSampling, ConicSegmentsEndUnderNegativeTolerance)
{
    // Two-point arcs fit whatever the tolerance; a negative one once made
    // the cover shorten its piece forever.
    struct Case {
        const char *what;
        std::vector<float> x, y, tx, ty;
        float tol;
        int count;
    } cases[] = {
        {"two-point arc", {0, 100}, {0, 0}, {0.6f, 0.6f}, {0.8f, -0.8f}, -1, 4},
        {"three-point arc", {0, 50, 100}, {0, 20, 0}, {0.6f, 1, 0.6f}, {0.8f, 0, -0.8f}, -0.5f, 7},
    };
    for (const Case &c : cases) {
        const int n = int(c.x.size());
        const float scale = 1;
        std::vector<float> xo(3 * n), yo(3 * n);
        std::vector<int16_t> types(3 * n);
        int count = 0;
        EXPECT_EQ(conicsegments(&n, &scale, c.x.data(), c.y.data(), c.tx.data(), c.ty.data(),
                                &count, types.data(), xo.data(), yo.data(), &c.tol),
                  0)
            << c.what;
        // One conic gives 1 + 3 = 4 entries. The three-point arc falls apart into one conic for
        // each of its two chords, which gives 1 + 6 = 7.
        ASSERT_EQ(count, c.count) << c.what;
        EXPECT_EQ(types[count - 1], 15) << c.what;
        EXPECT_EQ(xo[count - 1], c.x[n - 1]) << c.what;
    }
}
