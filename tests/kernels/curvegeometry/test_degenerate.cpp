// Every kernel of the curve geometry on degenerate runs: zero-length chords,
// coincident points, collinear points, runs of one and two points. None may
// crash, hang or read outside its arrays (the arrays here are sized exactly
// as each kernel documents, so the sanitizers see any overrun); each kernel
// that has a failure status reports it where the run cannot carry a result.
#include "biarcsampling.h"
#include "conicfits.h"
#include "contourfromtypes.h"
#include "cubicfitting.h"
#include "curvefixtures.h"
#include "curvetangents.h"
#include "diagonalmarks.h"
#include "edgegeometry.h"
#include "rungeometry.h"
#include "smalloutlineops.h"
#include "stempointfixture.h"
#include "stemservices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Each shape is a single bit, so that a kernel can name several of them in one mask.
enum Shape : unsigned {
    kZeroChords = 1,  // every point on one spot
    kCoincident = 2,  // one point repeated inside the run
    kCollinear = 4,   // points on a straight line
    kOnePoint = 8,
    kTwoPoints = 16,
    kClosedSpot = 32, // a closed contour of curve points on one spot
};

struct Degenerate {
    Shape shape;
    const char *name;
    std::vector<std::pair<float, float>> points;
    // The default ends the run in a corner; the closed spot overrides it with 14, a curve point
    // that repeats the start.
    int lastType = 13;
};

const Degenerate kShapes[] = {
    {kZeroChords, "zero-length chords", {{500, 500}, {500, 500}, {500, 500}, {500, 500}}},
    {kCoincident, "coincident points", {{0, 0}, {100, 50}, {100, 50}, {200, 0}}},
    {kCollinear, "collinear run", {{0, 0}, {100, 0}, {250, 0}, {400, 0}}},
    {kOnePoint, "one point", {{300, 300}}},
    {kTwoPoints, "two points", {{0, 0}, {300, 0}}},
    {kClosedSpot, "closed contour on one spot", {{70, 80}, {70, 80}, {70, 80}, {70, 80}, {70, 80}},
     14},
};

// The run arrays of a shape: a type-12 start, curve points, an end of the
// shape's type (a corner unless said);
// chords as the chord kernel forms them, tangents along the chords (the
// last one repeated). One spare entry beyond the run for the kernels that
// write point n + 1.
struct Input {
    CurveRun run;
    int n = 0;
    // The order matters: the chords need all points, and the tangents are copied from the chords.
    explicit Input(const Degenerate &d)
    {
        n = int(d.points.size());
        for (int k = 0; k < n; ++k)
            run.add(k == 0 ? 12 : k == n - 1 ? d.lastType : 14, d.points[size_t(k)].first,
                    d.points[size_t(k)].second);
        for (int i = 1; i < n; ++i) {
            // chord2 takes both indices by address and counted from 1; chord i runs from point i
            // to point i + 1.
            const int j = i + 1;
            chord2(&i, &j, run.x.data(), run.y.data(), run.cdx.data(), run.cdy.data(),
                   run.clen.data());
        }
        for (int k = 0; k < n; ++k) {
            // There is one chord fewer than points, so the last point borrows the chord before it:
            // four points use chords 0, 1, 2, 2. A single point has no chord and gets the
            // direction (1, 0).
            const size_t c = size_t(std::min(k, std::max(n - 2, 0)));
            run.tx[size_t(k)] = n > 1 ? run.cdx[c] : 1;
            run.ty[size_t(k)] = n > 1 ? run.cdy[c] : 0;
        }
    }
    float *x() { return run.x.data(); }
    float *y() { return run.y.data(); }
    // Point k (from 1) clamped into the run, for the kernels that take a
    // fixed number of points.
    std::vector<float> padded(const std::vector<float> &v, int count) const
    {
        // A short run is filled up with its last point and a long one is cut off: two points asked
        // for four give p0, p1, p1, p1.
        std::vector<float> out;
        for (int k = 0; k < count; ++k)
            out.push_back(v[size_t(std::min(k, n - 1))]);
        return out;
    }
};

// False for infinities as well as for not-a-number, and true for an empty range.
template <class Values> bool allFinite(const Values &v)
{
    return std::all_of(v.begin(), v.end(), [](auto f) { return std::isfinite(f); });
}

template <class T> bool allFinite(std::initializer_list<T> v)
{
    // The explicit argument selects the general template above. A plain call would choose this
    // overload again and recurse without end.
    return allFinite<std::initializer_list<T>>(v);
}

// kNotApplicable is for runs too short for a kernel's fixed needs; the test then drops the pair
// without judging it.
enum Outcome { kOk, kFailed, kNotApplicable };

struct Kernel {
    const char *name;
    // Zero for kernels that have no failure to report here; those are judged only by the
    // expectations inside their call.
    unsigned failsOn; // shapes on which the kernel must report failure
    std::function<Outcome(Input &)> call;
};

// Arch-shaped end tangents for the conic fits, so that a straight run
// is not refused for parallel tangents alone.
const float kAx = 0.6f, kAy = 0.8f, kBx = 0.6f, kBy = -0.8f;
// Named objects, because the kernels take their scalars by address.
const float kScale = 1, kTol = 1;

// The same points in the other table layout. Here only the start is marked apart; the end is a
// curve point like the rest, with no corner type.
StemPointFixture stemPoints(const Input &in)
{
    StemPointFixture t(size_t(in.n));
    for (int k = 0; k < in.n; ++k) {
        t.flags[size_t(k)] = k == 0 ? int32_t(kStemContourStart) : int32_t(kStemCurvePoint);
        t.x[size_t(k)] = in.run.x[size_t(k)];
        t.y[size_t(k)] = in.run.y[size_t(k)];
    }
    return t;
}

// Each call returns what the kernel reported and checks its outputs on the way. It may overwrite
// the Input, which is made anew for each pair. Mind the count passed: some kernels take the number
// of points, others in.n - 1, which is 0 for a single point.
const Kernel kKernels[] = {
    {"bezier", kZeroChords | kClosedSpot | kCoincident | kOnePoint | kTwoPoints,
     [](Input &in) {
         float dev = 0, xo[4] = {}, yo[4] = {};
         int16_t types[4] = {};
         bezier(&in.n, in.x(), in.y(), in.run.clen.data(), &in.run.tx[0], &in.run.ty[0],
                &in.run.tx[size_t(in.n - 1)], &in.run.ty[size_t(in.n - 1)], &kScale, &kTol, &dev,
                xo, yo, types);
         // A failure counts only if the output types were left at zero. Otherwise the call yields
         // kOk, which the test rejects for the shapes listed.
         if (dev == kBezierFailure)
             return types[1] == 0 ? kFailed : kOk;
         // Any result that is not the failure mark has to keep the tolerance it was given.
         EXPECT_LE(dev, kTol);
         return kOk;
     }},
    {"bezierfit", 0,
     [](Input &in) {
         // Three entries for each chord and one for the start: 10 for four points, 1 for a single
         // point.
         const size_t cap = size_t(3 * (in.n - 1) + 1);
         std::vector<float> xo(cap, 0), yo(cap, 0);
         std::vector<int16_t> types(cap, 0);
         int count = 0;
         EXPECT_EQ(bezierfit(&in.n, &kScale, &kTol, in.x(), in.y(), in.run.tx.data(),
                             in.run.ty.data(), in.run.clen.data(), &count, types.data(),
                             xo.data(), yo.data()),
                   0);
         EXPECT_GE(count, 1);
         EXPECT_LE(size_t(count), cap);
         // The start followed by whole cubics of three entries each; any other count would mean a
         // piece cut short.
         EXPECT_EQ((count - 1) % 3, 0);
         EXPECT_TRUE(allFinite(xo) && allFinite(yo));
         // A fit that drew something must end exactly on the run's last point. A count of 1 holds
         // only the start, so there is no end to compare.
         if (in.n > 1 && count > 1)
             EXPECT_EQ(xo[size_t(count - 1)], in.run.x.back());
         return kOk;
     }},
    {"bezfit2", 0,
     [](Input &in) {
         const int last = in.n - 1;
         std::vector<float> xo(4, 0), yo(4, 0);
         int16_t types[4] = {};
         bezfit2(&in.run.x[0], &in.run.y[0], &in.run.x[size_t(last)], &in.run.y[size_t(last)],
                 &in.run.clen[0], &in.run.tx[0], &in.run.ty[0], &in.run.tx[size_t(last)],
                 &in.run.ty[size_t(last)], &kScale, xo.data(), yo.data(), types);
         EXPECT_TRUE(allFinite(xo) && allFinite(yo));
         // The end entry has to be marked even where both ends fall on one spot.
         EXPECT_EQ(types[3], 15);
         return kOk;
     }},
    {"bezfit3", kZeroChords | kClosedSpot | kCoincident,
     [](Input &in) {
         // The kernel is given no point count, so runs of one and two points are left out instead
         // of being padded.
         if (in.n < 3)
             return kNotApplicable;
         float dev = 0;
         std::vector<float> xo(4, 0), yo(4, 0);
         int16_t types[4] = {};
         bezfit3(in.x(), in.y(), nullptr, in.run.tx.data(), in.run.ty.data(), &kScale, &kTol,
                 &dev, xo.data(), yo.data(), types);
         EXPECT_TRUE(allFinite(xo) && allFinite(yo));
         return dev == kBezierFailure ? kFailed : kOk;
     }},
    {"bezfitpair", kZeroChords | kClosedSpot | kOnePoint,
     [](Input &in) {
         // Seven points are needed and the longest shape has five, so the last point is repeated:
         // the collinear run ends in four copies of (400, 0).
         const std::vector<float> x = in.padded(in.run.x, 7), y = in.padded(in.run.y, 7);
         std::vector<float> xo(4, 0), yo(4, 0);
         int flag = -1;
         bezfitpair(x.data(), y.data(), xo.data(), yo.data(), &flag);
         EXPECT_TRUE(allFinite(xo) && allFinite(yo));
         return flag == 1 ? kFailed : kOk;
     }},
    {"tangentmidpoint", 0,
     [](Input &in) {
         // On the collinear run both end tangents are (1, 0), so their lines have no single
         // crossing; the result must be finite all the same. For one point both ends are that
         // point.
         const size_t last = size_t(in.n - 1);
         float mx = 0, my = 0, l1 = 0, l2 = 0;
         tangentmidpoint(&in.run.x[0], &in.run.y[0], &in.run.x[last], &in.run.y[last],
                         &in.run.tx[0], &in.run.ty[0], &in.run.tx[last], &in.run.ty[last], &mx,
                         &my, &l1, &l2);
         EXPECT_TRUE(allFinite({mx, my, l1, l2}));
         return kOk;
     }},
    {"bezresidual and nearestonseg", 0,
     [](Input &in) {
         const std::vector<float> x = in.padded(in.run.x, 4), y = in.padded(in.run.y, 4);
         // The query point lies off every shape. The four padded points serve as the control
         // points of a cubic.
         const float qx = 150, qy = 20, t = 0.5f;
         float e = 0, p = 0, tn = 0, en = 0, pn = 0;
         bezresidual(&x[0], &x[1], &x[2], &x[3], &y[0], &y[1], &y[2], &y[3], &qx, &qy, &t, &e,
                     &p);
         EXPECT_EQ(nearestonseg(&qx, &qy, &x[0], &y[0], &x[1], &y[1], &x[2], &y[2], &x[3], &y[3],
                                &tn, &en, &pn),
                   0);
         EXPECT_TRUE(allFinite({e, p, tn, en, pn}));
         // On a single spot each parameter is equally near, so only the range 0 to 1 can be asked
         // for, not a value.
         EXPECT_GE(tn, 0);
         EXPECT_LE(tn, 1);
         return kOk;
     }},
    {"lerppoint", 0,
     [](Input &in) {
         const std::vector<float> x = in.padded(in.run.x, 4), y = in.padded(in.run.y, 4);
         const float t = 0.5f;
         // Four points go in, but five entries come out.
         std::vector<float> xo(5, 0), yo(5, 0);
         lerppoint(x.data(), y.data(), &t, xo.data(), yo.data());
         EXPECT_TRUE(allFinite(xo) && allFinite(yo));
         return kOk;
     }},
    {"splinetangents2, tangentsmooth", 0,
     [](Input &in) {
         // A reference, not a copy: the solver writes into the run, and tangentsmooth below then
         // works on the solved tangents.
         CurveRun &r = in.run;
         EXPECT_EQ(splinetangents2(1, in.n, 1, in.n, r.types.data(), r.x.data(), r.y.data(),
                                   r.tx.data(), r.ty.data(), r.work.data(), r.cdx.data(),
                                   r.cdy.data(), r.clen.data()),
                   0);
         std::vector<float> tmpx(size_t(in.n)), tmpy(size_t(in.n));
         const int first = 1;
         tangentsmooth(&first, &in.n, r.types.data(), r.x.data(), r.y.data(), r.tx.data(),
                       r.ty.data(), r.work.data(), tmpx.data(), tmpy.data());
         EXPECT_TRUE(allFinite(r.tx) && allFinite(r.ty) && allFinite(r.work));
         EXPECT_TRUE(allFinite(r.cdx) && allFinite(r.cdy) && allFinite(r.clen));
         return kOk;
     }},
    {"chords2", 0,
     [](Input &in) {
         // Run and contour have the same bounds, so the range has no neighbours to look at beyond
         // either end.
         CurveRun &r = in.run;
         const int first = 1;
         chords2(&first, &in.n, &first, &in.n, r.types.data(), r.x.data(), r.y.data(),
                 r.cdx.data(), r.cdy.data(), r.clen.data());
         EXPECT_TRUE(allFinite(r.cdx) && allFinite(r.cdy) && allFinite(r.clen));
         return kOk;
     }},
    {"closedtangents", 0,
     [](Input &in) {
         CurveRun &r = in.run;
         const int first = 1;
         // The open shapes are solved as closed contours as well, and status 0 is expected even
         // for a single point.
         EXPECT_EQ(closedtangents(&first, &in.n, r.x.data(), r.y.data(), r.tx.data(),
                                  r.ty.data(), r.work.data(), r.clen.data()),
                   0);
         EXPECT_TRUE(allFinite(r.tx) && allFinite(r.ty));
         return kOk;
     }},
    {"tangentsolve", 0,
     [](Input &in) {
         // The solver gets the tangents and work entries just as the Input holds them, with no
         // other kernel preparing them.
         CurveRun &r = in.run;
         const int lo = 1;
         tangentsolve(&lo, &in.n, r.tx.data(), r.ty.data(), r.work.data());
         EXPECT_TRUE(allFinite(r.tx) && allFinite(r.ty));
         return kOk;
     }},
    {"biarcheight, biarcsense, segdirections, arcpoints", 0,
     [](Input &in) {
         // These kernels work on chord 1, which a single point does not have.
         if (in.n < 2)
             return kNotApplicable;
         CurveRun &r = in.run;
         const int i = 1;
         float h = 0, angle = 0, turn = 0, length = 0, radius = 0, px = 0, py = 0, ptx = 0,
               pty = 0;
         // 9 is outside the valid -1 to 1, so a sense that a kernel fails to write is caught by
         // the range check.
         int sense = 9, sense2 = 9, sense3 = 9;
         biarcheight(&i, r.types.data(), r.x.data(), r.y.data(), r.tx.data(), r.ty.data(),
                     r.work.data(), r.cdx.data(), r.cdy.data(), r.clen.data(), &h, &sense);
         biarcsense(i, r.types.data(), r.x.data(), r.y.data(), r.tx.data(), r.ty.data(),
                    r.work.data(), r.cdx.data(), r.cdy.data(), r.clen.data(), &sense2);
         segdirections(&i, r.types.data(), r.x.data(), r.y.data(), r.tx.data(), r.ty.data(),
                       r.work.data(), r.cdx.data(), r.cdy.data(), r.clen.data(), &angle, &turn,
                       &length, &radius, &sense3);
         const float f = 0.5f;
         arcpoints(&i, &i, &i, &f, r.types.data(), r.x.data(), r.y.data(), r.tx.data(),
                   r.ty.data(), r.work.data(), r.cdx.data(), r.cdy.data(), r.clen.data(), &px,
                   &py, &pty, &ptx);
         EXPECT_TRUE(allFinite({h, angle, turn, length, radius, px, py, ptx, pty}));
         for (int s : {sense, sense2, sense3}) {
             EXPECT_GE(s, -1);
             EXPECT_LE(s, 1);
         }
         return kOk;
     }},
    {"biarcsample, biarcsample2", 0,
     [](Input &in) {
         CurveRun &r = in.run;
         const int first = 1, nsub = 2;
         // The fixed kernel writes five samples a chord, the other nsub + 1, each with one more
         // for the last point. Four points give 16 and 3 * 3 + 1 = 10; a single point gives 1 in
         // both.
         const size_t size = size_t(5 * (in.n - 1) + 1);
         const size_t size2 = size_t((nsub + 1) * (in.n - 1) + 1);
         for (int which = 0; which < 2; ++which) {
             const size_t s = which == 0 ? size : size2;
             std::vector<float> ox(s), oy(s), otx(s), oty(s), olen(s);
             if (which == 0)
                 biarcsample(r.x.data(), r.y.data(), r.tx.data(), r.ty.data(), r.cdx.data(),
                             r.cdy.data(), r.clen.data(), &first, &in.n, ox.data(), oy.data(),
                             otx.data(), oty.data(), olen.data());
             else
                 biarcsample2(r.x.data(), r.y.data(), r.tx.data(), r.ty.data(), r.cdx.data(),
                              r.cdy.data(), r.clen.data(), first, in.n, ox.data(), oy.data(),
                              otx.data(), oty.data(), olen.data(), nsub);
             EXPECT_TRUE(allFinite(ox) && allFinite(oy) && allFinite(otx) && allFinite(oty) &&
                         allFinite(olen))
                 << which;
         }
         return kOk;
     }},
    {"conicsegments", 0,
     [](Input &in) {
         CurveRun &r = in.run;
         // A conic takes three entries, so four points need at most 3 * 3 + 1 = 10 of the 12.
         const size_t cap = size_t(3 * in.n);
         std::vector<float> xo(cap, 0), yo(cap, 0);
         std::vector<int16_t> types(cap, 0);
         int count = -1;
         EXPECT_EQ(conicsegments(&in.n, &kScale, r.x.data(), r.y.data(), r.tx.data(),
                                 r.ty.data(), &count, types.data(), xo.data(), yo.data(), &kTol),
                   0);
         EXPECT_GE(count, 1);
         EXPECT_LE(size_t(count), cap);
         EXPECT_TRUE(allFinite(xo) && allFinite(yo));
         return kOk;
     }},
    {"conic2", 0,
     [](Input &in) {
         const size_t last = size_t(in.n - 1);
         float cx = 0, cy = 0, rho = 0;
         int kind = -1;
         conic2(&in.run.x[0], &in.run.x[last], &in.run.y[0], &in.run.y[last], &kAx, &kAy, &kBx,
                &kBy, &cx, &cy, &rho, &kind);
         // 15 marks a conic and 0 none. The outputs are looked at only for 15, since they carry no
         // result otherwise.
         EXPECT_TRUE(kind == 0 || kind == 15) << kind;
         if (kind == 15)
             EXPECT_TRUE(allFinite({cx, cy, rho}));
         return kOk;
     }},
    {"conicrun", kZeroChords | kClosedSpot | kCollinear | kOnePoint | kTwoPoints,
     [](Input &in) {
         float cx = 0, cy = 0, rho = 0, dev = 0;
         conicrun(&in.n, in.x(), in.y(), &kAx, &kAy, &kBx, &kBy, &cx, &cy, &rho, &dev);
         // This kernel has no status; a deviation of 1000 is its mark for a run it could not fit.
         if (dev == 1000)
             return kFailed;
         EXPECT_TRUE(allFinite({cx, cy, rho, dev}));
         return kOk;
     }},
    {"parabdev", kZeroChords | kClosedSpot | kOnePoint,
     [](Input &in) {
         const int n = in.n - 1;
         const float cx = 50, cy = 80;
         float dev = 0;
         const int result = parabdev(&n, in.x(), in.y(), &cx, &cy, &dev);
         // The deviation has to be finite even when the result is 0, so a caller that ignores the
         // status does not pick up a not-a-number.
         EXPECT_TRUE(std::isfinite(dev));
         return result == 0 ? kFailed : kOk;
     }},
    {"conicfixed", kZeroChords | kClosedSpot | kCollinear | kOnePoint | kTwoPoints,
     [](Input &in) {
         const int n = in.n - 1;
         // rho starts at -1, so the 0 tested below can only come from the kernel.
         float cx = 0, cy = 0, rho = -1, dev = 0;
         conicfixed(&n, in.x(), in.y(), &kAx, &kAy, &kBx, &kBy, &cx, &cy, &rho, &dev);
         if (rho == 0 || dev == 99)
             return kFailed;
         EXPECT_TRUE(allFinite({cx, cy, rho, dev}));
         return kOk;
     }},
    {"conicfree", kZeroChords | kClosedSpot | kCollinear | kOnePoint | kTwoPoints,
     [](Input &in) {
         const int n = in.n - 1;
         float cx = 0, cy = 0, rho = -1, dev = 0;
         if (conicfree(&n, in.x(), in.y(), &cx, &cy, &rho, &dev) == 0 || rho == 0)
             return kFailed;
         EXPECT_TRUE(allFinite({cx, cy, rho, dev}));
         return kOk;
     }},
    {"bezfit_a, bezfit_b", kZeroChords | kClosedSpot | kCollinear | kOnePoint | kTwoPoints,
     [](Input &in) {
         const int n = in.n - 1;
         // Starts true and is narrowed by both kernels, so a listed shape passes only if bezfit_a
         // and bezfit_b both report failure.
         bool failed = true;
         for (int which = 0; which < 2; ++which) {
             float k[4] = {}, dev = 0;
             int kind = -1;
             const int result =
                 (which == 0 ? bezfit_a : bezfit_b)(&n, in.x(), in.y(), &kAx, &kAy, &kBx, &kBy,
                                                    &k[0], &k[1], &k[2], &k[3], &kTol, &dev,
                                                    &kind);
             // Checked before the status is judged: the factors must be finite after a failure
             // too.
             EXPECT_TRUE(allFinite({k[0], k[1], k[2], k[3]})) << which;
             failed &= kind <= 0 || (which == 1 && result == 0);
         }
         return failed ? kFailed : kOk;
     }},
    {"conicsplit2", 0,
     [](Input &in) {
         const int n = in.n - 1;
         // A fixed conic that does not belong to the run. The kernel only has to give finite
         // control points for its halves; the deviation is not checked.
         const float cx = 100, cy = 130, rho = 0.41f;
         float k1x = 0, k1y = 0, k2x = 0, k2y = 0, dev = 0;
         conicsplit2(&n, in.x(), in.y(), &cx, &cy, &rho, &kAx, &kAy, &kBx, &kBy, &kTol, &k1x,
                     &k1y, &k2x, &k2y, &dev);
         EXPECT_TRUE(allFinite({k1x, k1y, k2x, k2y}));
         return kOk;
     }},
    {"fitbezier", kZeroChords | kClosedSpot | kOnePoint | kTwoPoints,
     [](Input &in) {
         const int n = in.n - 1;
         float tx = 0, ty = 0, factor = 0, dev = 0;
         // The collinear run is not listed as failing, because the end tangents passed here are
         // the arch-shaped ones and not its own.
         if (fitbezier(&n, in.x(), in.y(), &kAx, &kAy, &kBx, &kBy, &tx, &ty, &factor, &dev) == 0)
             return kFailed;
         EXPECT_TRUE(allFinite({tx, ty, factor, dev}));
         return kOk;
     }},
    {"ptsdeviation", kZeroChords | kClosedSpot | kOnePoint,
     [](Input &in) {
         const int n = in.n - 1;
         const float cx = 100, cy = 130, w = 0.7f;
         // Starts at -1 because 0 is the failure mark: a kernel that wrote nothing would count as
         // kOk and fail on the listed shapes.
         float dev = -1;
         ptsdeviation(&n, in.x(), in.y(), &cx, &cy, &w, &dev);
         EXPECT_TRUE(std::isfinite(dev));
         return dev == 0 ? kFailed : kOk;
     }},
    {"buildcontours2, diagmark, kxy_labelcount", 0,
     [](Input &in) {
         CurveRun &r = in.run;
         const int cap = 8;
         std::vector<int16_t> table(cap, -1);
         int status = -1;
         // This call has to come first: diagmark and kxy_labelcount both read the table it fills.
         buildcontours2(r.types.data(), r.x.data(), r.y.data(), &in.n, table.data(), &cap,
                        &status);
         EXPECT_EQ(status, 0);
         const float tol = 5;
         diagmark(r.types.data(), r.x.data(), r.y.data(), table.data(), &tol);
         const int one = 1;
         int first = 0, last = 0;
         EXPECT_EQ(kxy_labelcount(&one, table.data(), &first, &last), 0);
         // Each shape is a single contour, so contour 1 must span the whole run, counted from 1.
         EXPECT_EQ(first, 1);
         EXPECT_EQ(last, in.n);
         return kOk;
     }},
    {"polymoments", kZeroChords | kClosedSpot | kCollinear | kOnePoint | kTwoPoints,
     [](Input &in) {
         // Copies one entry longer than the run, while in.n still counts the real points only.
         std::vector<float> x = in.run.x, y = in.run.y;
         x.push_back(0);
         y.push_back(0);
         float area = 0, cx = 0, cy = 0, angle = 0, i1 = 0, i2 = 0;
         int flag = 0;
         polymoments(&in.n, x.data(), y.data(), &area, &cx, &cy, &angle, &i1, &i2, &flag);
         // Points on one line or spot enclose no area to divide by. The coincident shape is a
         // triangle of 200 * 50 / 2 = 5000, so it is not listed as failing.
         if (flag == 1)
             return kFailed;
         EXPECT_TRUE(allFinite({area, cx, cy, angle, i1, i2}));
         return kOk;
     }},
    {"insertrunpoint, rotaterange", 0,
     [](Input &in) {
         CurveRun &r = in.run;
         // Must come before the data() calls below, since growing a vector can move its storage
         // and leave old pointers dangling.
         r.add(0, 0, 0); // the room for one more point
         const int i = 1, type = 14, mid = std::min(2, in.n);
         // The new point sits exactly on point 1, so the insertion creates a chord of zero length
         // in every shape.
         const float px = r.x[0], py = r.y[0], ptx = 1, pty = 0;
         insertrunpoint(&i, &type, &px, &py, &ptx, &pty, nullptr, &in.n, r.types.data(),
                        r.x.data(), r.y.data(), r.tx.data(), r.ty.data(), r.work.data(),
                        r.cdx.data(), r.cdy.data(), r.clen.data());
         EXPECT_EQ(r.types[1], 14);
         EXPECT_TRUE(allFinite(r.cdx) && allFinite(r.cdy) && allFinite(r.clen));
         // The range includes the inserted point. mid was held to at most in.n, so it stays inside
         // even for a single point, where it is 1.
         const int first = 1, last = in.n + 1;
         rotaterange(&first, &last, &mid, r.x.data());
         return kOk;
     }},
    {"nearestelement", 0,
     [](Input &in) {
         CurveRun &r = in.run;
         const int first = 1;
         const float qx = 120, qy = 40;
         float dist = -1;
         // Index 0 is outside the run, so an index left unwritten fails the check below; the side
         // is not checked.
         int index = 0, side = 9;
         nearestelement(&first, &in.n, r.types.data(), r.x.data(), r.y.data(), r.cdx.data(),
                        r.cdy.data(), r.clen.data(), &qx, &qy, &dist, &index, &side);
         EXPECT_TRUE(std::isfinite(dist));
         EXPECT_GE(index, 1);
         EXPECT_LE(index, in.n);
         return kOk;
     }},
    {"linecut", kZeroChords | kClosedSpot | kCollinear | kOnePoint | kTwoPoints,
     [](Input &in) {
         const std::vector<float> x = in.padded(in.run.x, 4), y = in.padded(in.run.y, 4);
         // 7 marks the outputs as untouched. With a nonzero status the cut must still be (7, 7),
         // or the call yields kOk and the listed shapes fail.
         float cx = 7, cy = 7;
         int status = 9;
         // The lines go through points 1, 2 and 3, 4. The coincident shape cuts at its double
         // point (100, 50), while for two points the padding leaves the second line no length.
         linecut(&x[0], &y[0], &x[1], &y[1], &x[2], &y[2], &x[3], &y[3], &cx, &cy, &status);
         if (status != 0)
             return cx == 7 && cy == 7 ? kFailed : kOk;
         EXPECT_TRUE(allFinite({cx, cy}));
         return kOk;
     }},
    {"projectpoint, pointdist, turnside", 0,
     [](Input &in) {
         // The second point is tested against the line from first to last. A single point plays
         // all three parts, and with two points it is the end itself.
         const size_t last = size_t(in.n - 1), mid = std::min<size_t>(1, last);
         float across = 0, ux = 0, uy = 0, d = -1;
         int flag = -1;
         projectpoint(&in.run.x[mid], &in.run.y[mid], &in.run.x[0], &in.run.y[0],
                      &in.run.x[last], &in.run.y[last], &across, &ux, &uy, &flag);
         pointdist(&in.run.x[0], &in.run.y[0], &in.run.x[last], &in.run.y[last], &d);
         const int side = turnside(&in.run.x[mid], &in.run.y[mid], &in.run.x[0], &in.run.y[0],
                                   &in.run.x[last], &in.run.y[last]);
         EXPECT_TRUE(allFinite({across, ux, uy, d}));
         // With fewer than three points the tested point is an end of the line, and with a
         // distance of 0 there is no line; either way no side can be named.
         if (in.n < 3 || d == 0)
             EXPECT_EQ(side, 0);
         return kOk;
     }},
    {"peakangle, nextind2", 0,
     [](Input &in) {
         CurveRun &r = in.run;
         const int first = 1;
         float angle = 0;
         for (int i = 1; i <= in.n; ++i) {
             // Both directions are tried at each point, the ends included, where a plain step of
             // one would leave 1 to in.n.
             for (int dir : {-1, 1}) {
                 int next = -1;
                 nextind2(&first, &in.n, &dir, &i, &next);
                 EXPECT_GE(next, 1) << i << " " << dir;
                 EXPECT_LE(next, in.n) << i << " " << dir;
             }
             peakangle(&i, &first, &in.n, r.types.data(), r.tx.data(), r.ty.data(), r.work.data(),
                       r.cdx.data(), r.cdy.data(), &angle);
             EXPECT_TRUE(std::isfinite(angle)) << i;
         }
         return kOk;
     }},
    {"smoothpoint", 0,
     [](Input &in) {
         CurveRun &r = in.run;
         // The run is shared by all turns of the loop, so a point moved in one turn is a neighbour
         // in the next.
         const int first = 1, allow = 1;
         for (int i = 1; i <= in.n; ++i) {
             int status = -1;
             smoothpoint(r.types.data(), r.x.data(), r.y.data(), &i, &first, &in.n, &allow,
                         &status);
             EXPECT_TRUE(status == 0 || status == 1) << i;
         }
         EXPECT_TRUE(allFinite(r.x) && allFinite(r.y));
         return kOk;
     }},
    {"contourspan, contourrange, startlist", 0,
     [](Input &in) {
         const int16_t *types = in.run.types.data();
         int first = -1, last = -1, flag = -1, start = -2, end = -2;
         // Goes one index beyond each end: 0 and in.n + 1 must be flagged 1, every index between
         // them 0.
         for (int i = 0; i <= in.n + 1; ++i) {
             contourspan(types, &in.n, &i, &first, &last, &flag);
             EXPECT_EQ(flag, i >= 1 && i <= in.n ? 0 : 1) << i;
         }
         // Unlike its neighbours this kernel counts from 0, contours and points alike: a run of
         // four points is contour 0 from 0 to 3.
         contourrange(in.n, types, 0, &start, &end);
         EXPECT_EQ(start, 0);
         EXPECT_EQ(end, in.n - 1);
         // Room for exactly one start is enough, as each shape has only its first point marked as
         // a start.
         const int cap = 1;
         int count = 0, list[1] = {0}, status = -1;
         startlist(types, &in.n, &cap, &count, list, &status);
         EXPECT_EQ(status, 0);
         EXPECT_EQ(count, 1);
         return kOk;
     }},
    {"stemedgedir, closedtangents_d, tangentsmooth_d", 0,
     [](Input &in) {
         StemPointFixture table = stemPoints(in);
         // The chord and tangent arrays have one entry more than the run; x and y have exactly one
         // for each point.
         const size_t size = size_t(in.n) + 1;
         std::vector<double> dx(size), dy(size), len(size), x(size_t(in.n)), y(size_t(in.n));
         for (int k = 0; k < in.n; ++k) {
             x[size_t(k)] = table.x[size_t(k)];
             y[size_t(k)] = table.y[size_t(k)];
         }
         const int range[2] = {1, in.n};
         // The same range serves as the run and as the contour around it.
         stemedgedir(table.data(), range, range, dx.data(), dy.data(), len.data());
         EXPECT_TRUE(allFinite(dx) && allFinite(dy) && allFinite(len));
         std::vector<double> tx(size), ty(size), w1(size), w2(size), stored(size), ox(size),
             oy(size);
         const int first = 1;
         EXPECT_EQ(closedtangents_d(&first, &in.n, x.data(), y.data(), tx.data(), ty.data(),
                                    w1.data(), w2.data()),
                   0);
         EXPECT_TRUE(allFinite(tx) && allFinite(ty));
         // Smooths the tangents that closedtangents_d has just written, so the two calls cannot
         // change places.
         tangentsmooth_d(table.data(), range, tx.data(), ty.data(), stored.data(), ox.data(),
                         oy.data());
         EXPECT_TRUE(allFinite(tx) && allFinite(ty));
         return kOk;
     }},
    {"edgeresample", 0,
     [](Input &in) {
         CurveRun &r = in.run;
         const int one = 1, nsub = 3;
         // A copy of the chord lengths, passed for both edges. Both edges are the whole run
         // itself, so they coincide.
         std::vector<float> lens(r.clen);
         // Three points inside and the two ends: 5 entries for each edge.
         const size_t out = size_t(nsub + 2);
         std::vector<float> xa(out, 0), ya(out, 0), xb(out, 0), yb(out, 0);
         int flag = -1;
         edgeresample(r.types.data(), r.x.data(), r.y.data(), r.tx.data(), r.ty.data(),
                      r.work.data(), r.cdx.data(), r.cdy.data(), r.clen.data(), &one, &in.n, &one,
                      &in.n, &one, &in.n, &one, &in.n, lens.data(), lens.data(), xa.data(),
                      ya.data(), xb.data(), yb.data(), &nsub, &flag);
         // With any other flag the arrays carry no result, so they are not looked at.
         if (flag == 0)
             EXPECT_TRUE(allFinite(xa) && allFinite(ya) && allFinite(xb) && allFinite(yb));
         return kOk;
     }},
    {"dlinefit, stempairdist, dirlen2", 0,
     [](Input &in) {
         const size_t last = size_t(in.n - 1);
         const double x1 = in.run.x[0], y1 = in.run.y[0], x2 = in.run.x[last],
                      y2 = in.run.y[last];
         double d[2], ux[2], uy[2];
         dlinefit(&x1, &y1, &x2, &y2, &d[0], &ux[0], &uy[0]);
         stempairdist(&x1, &y1, &x2, &y2, &d[1], &ux[1], &uy[1]);
         float len = -1, dx = 0, dy = 0;
         dirlen2(&in.run.x[0], &in.run.y[0], &in.run.x[last], &in.run.y[last], &len, &dx, &dy);
         // The direction must have unit length even when both ends are one point; callers can then
         // use it without testing the length first.
         for (int k = 0; k < 2; ++k)
             EXPECT_NEAR(std::hypot(ux[k], uy[k]), 1, 1e-9) << k;
         EXPECT_NEAR(std::hypot(dx, dy), 1, 1e-6);
         return kOk;
     }},
};

} // namespace

TEST(DegenerateInput, EveryKernelEndsAndReportsFailure)
{
    for (const Kernel &k : kKernels)
        for (const Degenerate &d : kShapes) {
            // The expectations inside the calls do not say which shape they ran on; the trace adds
            // the kernel and the shape to each message.
            SCOPED_TRACE(std::string(k.name) + " on " + d.name);
            // Built anew for each pair, because many kernels overwrite the run they are given.
            Input in(d);
            const Outcome o = k.call(in);
            if (o == kNotApplicable)
                continue;
            // Checked one way only: a listed shape must fail, but a failure on an unlisted shape
            // is accepted. A new kernel therefore needs its mask filled in, or its failure status
            // goes untested.
            if (k.failsOn & d.shape)
                EXPECT_EQ(o, kFailed);
        }
}
