// The cubic and quadratic fits on the curves of real fonts: runs sampled from
// FreeSerif's cubics and DejaVu Sans's quadratics, fitted and measured here
// against the fitted curves themselves, not through the kernels' deviation.
#include "conicfits.h"
#include "cubicfitting.h"
#include "ftcurveruns.h"
#include "realfonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace ftcurveruns;

double dist(Pt a, Pt b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Distance of q from the curve: the nearest of 24 even parameters, then
// polished by halving steps.
double distanceTo(const Poly &c, Pt q)
{
    const int steps = 24;
    double bestT = 0, best = dist(c.at(0), q);
    for (int k = 1; k <= steps; ++k) {
        const double d = dist(c.at(double(k) / steps), q);
        if (d < best) {
            best = d;
            bestT = double(k) / steps;
        }
    }
    for (double step = 0.5 / steps; step > 1e-6; step /= 2)
        for (double t : {bestT - step, bestT + step})
            if (t >= 0 && t <= 1) {
                const double d = dist(c.at(t), q);
                if (d < best) {
                    best = d;
                    bestT = t;
                }
            }
    return best;
}

// Length of the control polygon, the curve's largest possible length.
double hullLength(const Poly &c)
{
    double len = 0;
    for (int k = 0; k < c.degree; ++k)
        len += dist(c.p[k], c.p[k + 1]);
    return len;
}

} // namespace

TEST(RealFits, CubicFitsOfFreeSerifCurvesStayWithinTolerance)
{
    const float tol = 1, scale = 1;
    const int samples = 10;
    // Every glyph is fitted by the benchmark; one in fifteen keeps this
    // test short under the sanitizers.
    const int stride = 15;
    int runs = 0, cubics = 0, beyond = 0;
    double worst = 0;
    const bool opened = forEachGlyphCurves(kFreeSerif, stride, [&](int gid, const Curves &g) {
        for (size_t ci = 0; ci < g.cubics.size(); ++ci) {
            const Poly &c = g.cubics[ci];
            if (hullLength(c) < 1)
                continue;
            const SampledRun r = sampleRun(c, samples);
            if (r.n() == 0)
                continue;
            const int n = r.n();
            const size_t cap = size_t(3 * (n - 1) + 1);
            std::vector<float> xo(cap, -1), yo(cap, -1);
            std::vector<int16_t> types(cap, 0);
            int count = 0;
            ASSERT_EQ(bezierfit(&n, &scale, &tol, r.x.data(), r.y.data(), r.tx.data(),
                                r.ty.data(), r.d.data(), &count, types.data(), xo.data(),
                                yo.data()),
                      0);
            const std::string where = "glyph " + std::to_string(gid) + " cubic " +
                                      std::to_string(ci);
            ASSERT_EQ((count - 1) % 3, 0) << where;
            ASSERT_GE(count, 4) << where;
            ASSERT_LE(size_t(count), cap) << where;
            ASSERT_EQ(xo[size_t(count - 1)], r.x.back()) << where;
            ASSERT_EQ(yo[size_t(count - 1)], r.y.back()) << where;
            xo[0] = r.x[0];
            yo[0] = r.y[0];
            std::vector<Poly> fit;
            for (int e = 0; e + 3 < count; e += 3) {
                Poly p;
                for (int j = 0; j < 4; ++j)
                    p.p[j] = {xo[size_t(e + j)], yo[size_t(e + j)]};
                EXPECT_EQ(types[size_t(e + 1)], 14) << where;
                EXPECT_EQ(types[size_t(e + 2)], 14) << where;
                EXPECT_EQ(types[size_t(e + 3)], 15) << where;
                fit.push_back(p);
            }
            // Each sample lies within the tolerance of the nearest fitted cubic.
            // The solver measures a point across the tangent line at its
            // last parameter, a little short of the point's foot; where a
            // cubic bends sharply (a hook) the curve itself lies somewhat
            // farther, so a few samples pass the tolerance by a little.
            for (int k = 0; k < n; ++k) {
                double best = 1e30;
                for (const Poly &p : fit)
                    best = std::min(best, distanceTo(p, r.point(k)));
                worst = std::max(worst, best);
                beyond += best > tol + 0.05;
                EXPECT_LE(best, 1.5 * tol) << where << " sample " << k;
            }
            ++runs;
            cubics += int(fit.size());
        }
    });
    if (!opened)
        GTEST_SKIP() << "no " << kFreeSerif;
    RecordProperty("worst", std::to_string(worst));
    EXPECT_GT(runs, 5000);
    EXPECT_LE(beyond, runs / 1000);
    // Cubics of two-point runs, which always fit, stay the exception.
    EXPECT_LT(cubics, 3 * runs);
    RecordProperty("cubics", cubics);
}

TEST(RealFits, ConicAndParabolaFitsReproduceDejaVuQuadratics)
{
    const float tol = 1;
    const int samples = 9; // points 0..8 of the run
    const int stride = 8;
    int fitted = 0, refused = 0;
    const bool opened = forEachGlyphCurves(
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", stride, [&](int gid, const Curves &g) {
            for (size_t qi = 0; qi < g.quads.size(); ++qi) {
                const Poly &q = g.quads[qi];
                const SampledRun r = sampleRun(q, samples);
                if (r.n() == 0)
                    continue;
                const int n = r.n() - 1;
                // The control point as the fits see it: relative to the
                // run's float start, against the float chord.
                const double Tx = q.p[1].x - r.x[0], Ty = q.p[1].y - r.y[0];
                const double Dx = double(r.x.back()) - r.x[0], Dy = double(r.y.back()) - r.y[0];
                const double chord = std::hypot(Dx, Dy);
                const double height = std::fabs(Dx * Ty - Dy * Tx) / chord;
                // Nearly straight curves carry no usable conic; control
                // points at the ends of the chord's span sit on the edge of
                // the inside test.
                const double along = (Tx * Dx + Ty * Dy) / (chord * chord);
                if (chord < 20 || height < 2 || std::fabs(along) < 0.02 ||
                    std::fabs(along - 1) < 0.02)
                    continue;
                const bool inside = along > 0 && along < 1;
                const std::string where = "glyph " + std::to_string(gid) + " quad " +
                                          std::to_string(qi);
                const float cx = float(Tx), cy = float(Ty);
                float dev = -1;
                ASSERT_EQ(parabdev(&n, r.x.data(), r.y.data(), &cx, &cy, &dev), 1) << where;
                EXPECT_LT(dev, 0.05) << where;

                const float ax = r.tx.front(), ay = r.ty.front(), bx = r.tx.back(),
                            by = r.ty.back();
                float kx = 0, ky = 0, rho = -1;
                dev = -1;
                conicfixed(&n, r.x.data(), r.y.data(), &ax, &ay, &bx, &by, &kx, &ky, &rho, &dev);
                if (!inside) {
                    EXPECT_EQ(dev, 99) << where;
                    float k[4] = {};
                    int kind = -1;
                    bezfit_a(&n, r.x.data(), r.y.data(), &ax, &ay, &bx, &by, &k[0], &k[1], &k[2],
                             &k[3], &tol, &dev, &kind);
                    EXPECT_EQ(kind, -1) << where;
                    EXPECT_EQ(bezfit_b(&n, r.x.data(), r.y.data(), &ax, &ay, &bx, &by, &k[0],
                                       &k[1], &k[2], &k[3], &tol, &dev, &kind),
                              0)
                        << where;
                    ++refused;
                    continue;
                }
                // A parabola is the conic of weight 1, shape value 1/2.
                EXPECT_NEAR(rho, 0.5, 0.01) << where;
                EXPECT_LE(dev, tol) << where;
                EXPECT_LT(dist({kx, ky}, q.p[1]), 1) << where;
                // Split at its shoulder, the conic gives two parabolas that
                // still follow the glyph's curve.
                {
                    const float ox = kx - r.x[0], oy = ky - r.y[0];
                    float k1x = 0, k1y = 0, k2x = 0, k2y = 0, splitDev = -1;
                    conicsplit2(&n, r.x.data(), r.y.data(), &ox, &oy, &rho, &ax, &ay, &bx, &by,
                                &tol, &k1x, &k1y, &k2x, &k2y, &splitDev);
                    EXPECT_LE(splitDev, tol) << where;
                    Poly half[2];
                    half[0].degree = half[1].degree = 2;
                    half[0].p[0] = r.point(0);
                    half[0].p[1] = {k1x, k1y};
                    half[0].p[2] = half[1].p[0] = q.at(0.5);
                    half[1].p[1] = {k2x, k2y};
                    half[1].p[2] = r.point(n);
                    for (const Poly &h : half)
                        for (int s = 1; s < 4; ++s)
                            EXPECT_LE(distanceTo(q, h.at(s / 4.0)), tol) << where << " split";
                }
                ASSERT_EQ(conicfree(&n, r.x.data(), r.y.data(), &kx, &ky, &rho, &dev), 1)
                    << where;
                EXPECT_NEAR(rho, 0.5, 0.01) << where;
                // Free end tangents leave the control point of a flat
                // curve loose along the chord; the conic itself must hold.
                const double w = rho / (1 - rho);
                for (int s = 1; s < 8; ++s) {
                    const double t = s / 8.0, u = 1 - t, den = u * u + 2 * w * u * t + t * t;
                    const Pt c{(u * u * r.x[0] + 2 * w * u * t * kx + t * t * r.x.back()) / den,
                               (u * u * r.y[0] + 2 * w * u * t * ky + t * t * r.y.back()) / den};
                    EXPECT_LE(distanceTo(q, c), tol) << where << " free conic at " << t;
                }

                for (int which = 0; which < 2; ++which) {
                    float k1x = 0, k1y = 0, k2x = 0, k2y = 0;
                    int kind = -1;
                    if (which == 0)
                        bezfit_a(&n, r.x.data(), r.y.data(), &ax, &ay, &bx, &by, &k1x, &k1y, &k2x,
                                 &k2y, &tol, &dev, &kind);
                    else
                        EXPECT_EQ(bezfit_b(&n, r.x.data(), r.y.data(), &ax, &ay, &bx, &by, &k1x,
                                           &k1y, &k2x, &k2y, &tol, &dev, &kind),
                                  1)
                            << where;
                    ASSERT_EQ(kind, 1) << where << " fit " << which;
                    // The fitted parabola and the glyph's own lie within
                    // the tolerance of each other, both ways.
                    Poly fit;
                    fit.degree = 2;
                    fit.p[0] = r.point(0);
                    fit.p[1] = {k1x, k1y};
                    fit.p[2] = r.point(n);
                    double off = 0;
                    for (int s = 1; s < 8; ++s) {
                        off = std::max(off, distanceTo(q, fit.at(s / 8.0)));
                        off = std::max(off, distanceTo(fit, q.at(s / 8.0)));
                    }
                    EXPECT_LE(off, tol) << where << " fit " << which;
                }
                ++fitted;
            }
        });
    if (!opened)
        GTEST_SKIP() << "no DejaVu Sans";
    EXPECT_GT(fitted, 5000);
    RecordProperty("refused", refused);
}
