// Every kernel that iterates or fits reports failure for a run with a
// non-finite coordinate or tangent, instead of looping or writing NaN.
#include "biarcsampling.h"
#include "conicfits.h"
#include "cubicfitting.h"
#include "curvefixtures.h"
#include "smalloutlineops.h"
#include "stemservices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Nine points of a quarter circle of radius 1000 with their tangents and
// chords, all outputs zeroed.
struct Input {
    // The output vectors are not filled from the curve: their 40 zeros give a kernel more room
    // than the nine input points.
    std::vector<float> x, y, tx, ty, d, xo, yo;
    std::vector<int16_t> types;
    Input() : xo(40, 0), yo(40, 0), types(40, 0)
    {
        for (int k = 0; k <= 8; ++k) {
            // The angle grows by 11.25 degrees a step, so point 0 is (1000, 0), point 4 is about
            // (707, 707) and point 8 is about (0, 1000). The tangent below is the unit derivative
            // of (cos, sin) at the same angle.
            const double a = kTestPi / 2 * k / 8;
            x.push_back(float(1000 * std::cos(a)));
            y.push_back(float(1000 * std::sin(a)));
            tx.push_back(float(-std::sin(a)));
            ty.push_back(float(std::cos(a)));
        }
        // Nine points have eight chords: d[k] joins point k to point k + 1, so the loop stops one
        // short of the last point.
        for (int k = 0; k < 8; ++k)
            d.push_back(std::hypot(x[k + 1] - x[k], y[k + 1] - y[k]));
    }
    int n() const { return int(x.size()); }
    // Covers the coordinate arrays alone. Scalar results such as dev or rho are judged by each
    // kernel's own lambda.
    bool outputsFinite() const
    {
        for (size_t k = 0; k < xo.size(); ++k)
            if (!std::isfinite(xo[k]) || !std::isfinite(yo[k]))
                return false;
        return true;
    }
};

// One row per kernel. Failure is reported differently from kernel to kernel, by return value, by a
// deviation constant or by a flag, so fails both makes the call and translates the result to true
// for "reported failure".
struct Kernel {
    const char *name;
    bool tangentsRead; // whether a bad tangent reaches it
    std::function<bool(Input &)> fails;
};

} // namespace

TEST(NonFiniteInput, EveryIteratingKernelFails)
{
    const float scale = 1, tol = 1;
    const Kernel kernels[] = {
        {"bezier", true,
         [&](Input &in) {
             const int n = in.n();
             float dev = 0;
             // The deviation starts at 0, so the failure constant must come from the kernel. The
             // type in slot 1 must still have the zero the constructor gave it.
             bezier(&n, in.x.data(), in.y.data(), in.d.data(), &in.tx[0], &in.ty[0], &in.tx[8],
                    &in.ty[8], &scale, &tol, &dev, in.xo.data(), in.yo.data(), in.types.data());
             return dev == kBezierFailure && in.types[1] == 0;
         }},
        {"bezierfit", true,
         [&](Input &in) {
             const int n = in.n();
             // A start of -1 is no valid result, so the count of 1 demanded below proves that the
             // kernel set it even though it failed.
             int count = -1;
             return bezierfit(&n, &scale, &tol, in.x.data(), in.y.data(), in.tx.data(),
                              in.ty.data(), in.d.data(), &count, in.types.data(), in.xo.data(),
                              in.yo.data()) == 1 &&
                    count == 1;
         }},
        {"bezfit3", true,
         [&](Input &in) {
             float dev = 0;
             // The run is handed over from point 2 on, which makes the spoiled point 3 the second
             // one the kernel sees.
             bezfit3(&in.x[2], &in.y[2], nullptr, &in.tx[2], &in.ty[2], &scale, &tol, &dev,
                     in.xo.data(), in.yo.data(), in.types.data());
             return dev == kBezierFailure;
         }},
        {"bezfitpair", false,
         [&](Input &in) {
             int flag = 0;
             bezfitpair(&in.x[0], &in.y[0], in.xo.data(), in.yo.data(), &flag);
             return flag == 1;
         }},
        {"nearestonseg", false,
         [&](Input &in) {
             float t, e, p;
             // Point 3 is passed explicitly because it is the one that gets spoiled; points 0, 2,
             // 4 and 6 stay finite. The three results have no initial value and are not read.
             return nearestonseg(&in.x[3], &in.y[3], &in.x[0], &in.y[0], &in.x[2], &in.y[2],
                                 &in.x[4], &in.y[4], &in.x[6], &in.y[6], &t, &e, &p) == 1;
         }},
        {"conicsegments", true,
         [&](Input &in) {
             const int n = in.n();
             int count = -1;
             return conicsegments(&n, &scale, in.x.data(), in.y.data(), in.tx.data(),
                                  in.ty.data(), &count, in.types.data(), in.xo.data(),
                                  in.yo.data(), &tol) == 1 &&
                    count == 1;
         }},
        {"conicrun", true,
         [&](Input &in) {
             const int m = in.n();
             float cx, cy, rho, dev = 0;
             // The start tangent comes from index 3, not 0, since that is where both components
             // are made bad; at index 0 only tx is.
             conicrun(&m, in.x.data(), in.y.data(), &in.tx[3], &in.ty[3], &in.tx[8], &in.ty[8],
                      &cx, &cy, &rho, &dev);
             return dev == 1000;
         }},
        {"conicfixed", true,
         [&](Input &in) {
             const int n = in.n() - 1;
             float cx, cy, rho = -1, dev = 0;
             conicfixed(&n, in.x.data(), in.y.data(), &in.tx[3], &in.ty[3], &in.tx[8], &in.ty[8],
                        &cx, &cy, &rho, &dev);
             // Both values differ from their starts of -1 and 0, so a kernel that returned without
             // writing them would not pass.
             return rho == 0 && dev == 99;
         }},
        {"conicfree", false,
         [&](Input &in) {
             const int n = in.n() - 1;
             float cx, cy, rho, dev;
             // Here 0 means failure, whereas bezierfit and conicsegments return 1 for it.
             return conicfree(&n, in.x.data(), in.y.data(), &cx, &cy, &rho, &dev) == 0;
         }},
        {"bezfit_a", true,
         [&](Input &in) {
             const int n = in.n() - 1;
             float k1x, k1y, k2x, k2y, dev;
             // Starting at 7 makes the 0 expected below something the kernel must have written.
             int kind = 7;
             bezfit_a(&n, in.x.data(), in.y.data(), &in.tx[3], &in.ty[3], &in.tx[8], &in.ty[8],
                      &k1x, &k1y, &k2x, &k2y, &tol, &dev, &kind);
             return kind == 0;
         }},
        {"bezfit_b", false,
         [&](Input &in) {
             const int n = in.n() - 1;
             float k1x, k1y, k2x, k2y, dev;
             int kind = 7;
             // Unlike bezfit_a, this one reports through its return value and has to leave kind
             // alone, so the 7 must survive.
             return bezfit_b(&n, in.x.data(), in.y.data(), &in.tx[0], &in.ty[0], &in.tx[8],
                             &in.ty[8], &k1x, &k1y, &k2x, &k2y, &tol, &dev, &kind) == 0 &&
                    kind == 7;
         }},
        {"conicsplit2", false,
         [&](Input &in) {
             const int n = in.n() - 1;
             const float cx = 0, cy = 1000, rho = 0.41f, loose = 50;
             // k1x holds a marker of 3 that must outlast the call: on failure only dev changes to
             // 99, and no control point is stored over the marker.
             float k1x = 3, k1y, k2x, k2y, dev = 0;
             conicsplit2(&n, in.x.data(), in.y.data(), &cx, &cy, &rho, &in.tx[0], &in.ty[0],
                         &in.tx[8], &in.ty[8], &loose, &k1x, &k1y, &k2x, &k2y, &dev);
             return dev == 99 && k1x == 3;
         }},
        {"fitbezier", true,
         [&](Input &in) {
             const int n = in.n() - 1;
             float tx, ty, f, dev;
             return fitbezier(&n, in.x.data(), in.y.data(), &in.tx[3], &in.ty[3], &in.tx[8],
                              &in.ty[8], &tx, &ty, &f, &dev) == 0;
         }},
    };
    // The three values behave differently in comparisons: each ordered test against NaN is false,
    // while an infinity passes a test on one side. A guard that stops one of them can let another
    // through.
    const float bads[] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
    // Thirteen kernels meet three bad coordinates each, and the eight with tangentsRead also three
    // bad tangents, which makes 63 calls.
    for (const Kernel &k : kernels)
        for (float bad : bads)
            for (int where = 0; where < 2; ++where) {
                // With only tangents spoiled, a kernel that takes none would see a finite run and
                // rightly succeed.
                if (where == 1 && !k.tangentsRead)
                    continue;
                // Built anew for each call, as the previous one was spoiled and may have been
                // written to. The chords are computed before the bad value goes in, so they stay
                // finite and cannot be what a kernel trips over.
                Input in;
                // A coordinate in the run's middle, or the tangents the
                // kernel reads at its start.
                if (where == 0)
                    in.x[3] = bad;
                else
                    in.tx[0] = in.tx[3] = in.ty[3] = bad;
                EXPECT_TRUE(k.fails(in)) << k.name << " " << bad << " at " << where;
                // Must come after the check above, because calling fails is what runs the kernel.
                EXPECT_TRUE(in.outputsFinite()) << k.name << " " << bad << " at " << where;
            }
}
