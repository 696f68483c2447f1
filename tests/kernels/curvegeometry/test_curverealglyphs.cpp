// Curve geometry on the smooth contours of real TrueType glyphs, measured
// against FreeType's own outline.
#include "biarcsampling.h"
#include "curvefixtures.h"
#include "curvetangents.h"
#include "realfonts.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// One quadratic Bezier piece in Bernstein form. at(0) and at(1) give the end points, so a piece
// that starts where the last one ended leaves no gap.
struct Quad {
    double x0, y0, cx, cy, x1, y1;
    void at(double t, double &x, double &y) const
    {
        const double u = 1 - t;
        x = u * u * x0 + 2 * u * t * cx + t * t * x1;
        y = u * u * y0 + 2 * u * t * cy + t * t * y1;
    }
    // Takes the derivative without its factor 2, which atan2 does not need. At t = 0 this is the
    // direction from the start to the control point, at t = 1 from the control point to the end,
    // so the control point must lie apart from both ends.
    double angle(double t) const
    {
        const double u = 1 - t;
        return std::atan2(u * (cy - y0) + t * (y1 - cy), u * (cx - x0) + t * (x1 - cx));
    }
};

// The contours of a glyph as quadratic pieces; a straight piece ends its
// contour's use (smooth = false).
struct Contour {
    std::vector<Quad> quads;
    // Cleared by a straight or cubic piece and never set again, so one such piece rules out the
    // whole contour.
    bool smooth = true;
};

// FreeType hands the outline over piece by piece. px, py keep the scaled pen position, because a
// callback receives only the points after the current one. Each callback returns 0, since any
// other value would stop the walk.
struct Decomposer {
    std::vector<Contour> contours;
    double px = 0, py = 0, scale = 1;
    static Decomposer &of(void *user) { return *static_cast<Decomposer *>(user); }
    static int move(const FT_Vector *to, void *user)
    {
        Decomposer &d = of(user);
        d.contours.emplace_back();
        d.px = to->x * d.scale;
        d.py = to->y * d.scale;
        return 0;
    }
    static int line(const FT_Vector *to, void *user)
    {
        Decomposer &d = of(user);
        const double x = to->x * d.scale, y = to->y * d.scale;
        // A line back onto the pen position draws nothing, so it does not cost the contour its
        // smoothness.
        if (x != d.px || y != d.py)
            d.contours.back().smooth = false;
        d.px = x;
        d.py = y;
        return 0;
    }
    static int conic(const FT_Vector *c, const FT_Vector *to, void *user)
    {
        Decomposer &d = of(user);
        const Quad q{d.px, d.py, c->x * d.scale, c->y * d.scale, to->x * d.scale, to->y * d.scale};
        d.contours.back().quads.push_back(q);
        d.px = q.x1;
        d.py = q.y1;
        return 0;
    }
    static int cubic(const FT_Vector *, const FT_Vector *, const FT_Vector *, void *user)
    {
        // The pen stays where it was. Pieces added after this start from a stale point, which does
        // no harm because joinsSmooth rejects the contour.
        of(user).contours.back().smooth = false;
        return 0;
    }
};

double angleBetween(double a, double b)
{
    // The remainder brings the difference into -pi to pi, so directions on either side of the cut
    // compare as close: 3.1 and -3.1 differ by 0.083, not 6.2.
    return std::fabs(std::remainder(a - b, 2 * kTestPi));
}

// Smooth when every join of two pieces keeps its direction.
bool joinsSmooth(const Contour &c)
{
    if (!c.smooth || c.quads.size() < 3)
        return false;
    for (size_t k = 0; k < c.quads.size(); ++k) {
        // The index wraps, so the join from the last piece back to the first is tested too.
        const Quad &a = c.quads[k], &b = c.quads[(k + 1) % c.quads.size()];
        if (angleBetween(a.angle(1), b.angle(0)) > 0.02)
            return false;
    }
    return true;
}

} // namespace

TEST(CurveRealGlyphs, SmoothContoursOfTrueTypeGlyphs)
{
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    if (FT_New_Face(lib, kLiberationMono, 0, &face) != 0) {
        // The skip returns from the test at once, so the library has to be released first.
        FT_Done_FreeType(lib);
        GTEST_SKIP() << "no " << kLiberationMono;
    }
    const FT_Outline_Funcs funcs = {Decomposer::move, Decomposer::line, Decomposer::conic,
                                    Decomposer::cubic, 0, 0};
    int checked = 0;
    for (char ch : std::string("oOce0CGQSs8")) {
        const FT_UInt gid = FT_Get_Char_Index(face, FT_ULong(ch));
        // Unscaled loading keeps the points in font units, which the factor below relies on: with
        // 2048 units to the em it is 15000 / 2048 = 7.32.
        ASSERT_EQ(FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
        Decomposer d;
        // Into the 15000-unit body the kernels work in.
        d.scale = 15000.0 / face->units_per_EM;
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &d);
        for (size_t ci = 0; ci < d.contours.size(); ++ci) {
            const Contour &c = d.contours[ci];
            if (!joinsSmooth(c))
                continue;
            SCOPED_TRACE(std::string("glyph ") + ch + " contour " + std::to_string(ci));
            // Four run points on every quadratic piece: a closed contour of
            // curve points, its start repeated at its end.
            const int perQuad = 4;
            CurveRun r;
            std::vector<double> angles;
            // Parameters 0, 0.25, 0.5 and 0.75 are taken from each piece; its end is left to the
            // next piece's start, which avoids doubled points. Ten pieces give 40 points, and 41
            // with the repeated start.
            for (const Quad &q : c.quads)
                for (int k = 0; k < perQuad; ++k) {
                    double x, y;
                    q.at(double(k) / perQuad, x, y);
                    r.add(r.count() ? 14 : 12, x, y);
                    angles.push_back(q.angle(double(k) / perQuad));
                }
            r.add(14, r.X(1), r.Y(1));
            angles.push_back(angles.front());
            const int n = r.count();
            ASSERT_EQ(splinetangents2(1, n, 1, n, r.types.data(), r.x.data(), r.y.data(),
                                      r.tx.data(), r.ty.data(), r.work.data(), r.cdx.data(),
                                      r.cdy.data(), r.clen.data()),
                      0);
            // The run's accessors count from 1, the angle list from 0.
            for (int i = 1; i <= n; ++i)
                EXPECT_LT(angleOff(r.TX(i), r.TY(i), angles[i - 1]), 0.03) << "point " << i;

            // Sampled along the biarcs and covered by conics, the contour
            // stays on the glyph's own outline.
            const int samples = 5 * (n - 1) + 1;
            // Five samples for each chord and one for the last point: 41 run points give 201.
            std::vector<float> sx(samples), sy(samples), stx(samples), sty(samples), sl(samples);
            const int first = 1, last = n;
            biarcsample(r.x.data(), r.y.data(), r.tx.data(), r.ty.data(), r.cdx.data(),
                        r.cdy.data(), r.clen.data(), &first, &last, sx.data(), sy.data(),
                        stx.data(), sty.data(), sl.data());
            // A conic takes three entries, so even one conic between each two samples, with the
            // start entry, needs only 3 * samples - 2.
            std::vector<float> xo(3 * samples), yo(3 * samples);
            std::vector<int16_t> types(3 * samples);
            const float scale = 1, tol = 3;
            int count = 0;
            ASSERT_EQ(conicsegments(&samples, &scale, sx.data(), sy.data(), stx.data(),
                                    sty.data(), &count, types.data(), xo.data(), yo.data(), &tol),
                      0);
            std::vector<std::pair<double, double>> outline;
            for (const Quad &q : c.quads)
                for (int k = 0; k < 200; ++k) {
                    double x, y;
                    q.at(k / 200.0, x, y);
                    outline.push_back({x, y});
                }
            outline.push_back(outline.front());
            // Distance from the outline as a dense polygon.
            auto offOutline = [&](double x, double y) {
                double best = 1e30;
                for (size_t k = 0; k + 1 < outline.size(); ++k) {
                    const double ax = outline[k].first, ay = outline[k].second;
                    const double dx = outline[k + 1].first - ax, dy = outline[k + 1].second - ay;
                    const double len2 = dx * dx + dy * dy;
                    // Parameter of the foot of the perpendicular. The clamp keeps it on the edge,
                    // and an edge of no length falls back to its start point instead of dividing
                    // by zero.
                    double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
                    t = std::clamp(t, 0.0, 1.0);
                    best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
                }
                return best;
            };
            for (int k = 0; k < samples; ++k)
                EXPECT_LT(offOutline(sx[k], sy[k]), 1.0) << "sample " << k;
            // Entry 0 is the start point, so the walk begins at entry 1 with the pen on the first
            // sample.
            double px = sx[0], py = sy[0];
            for (int e = 1; e < count;) {
                if (types[e] == 13) {
                    // The entry after the control point holds no point: its x is the conic's rho.
                    // The weight is rho / (1 - rho), so 0.5 gives 1, a parabola, and 0.4142 gives
                    // 0.7071.
                    const double w = xo[e + 1] / (1 - xo[e + 1]);
                    for (int s = 1; s < 8; ++s) {
                        const double t = s / 8.0, u = 1 - t, den = u * u + 2 * w * u * t + t * t;
                        const double x = (u * u * px + 2 * w * u * t * xo[e] + t * t * xo[e + 2]) / den;
                        const double y = (u * u * py + 2 * w * u * t * yo[e] + t * t * yo[e + 2]) / den;
                        EXPECT_LT(offOutline(x, y), tol + 1.0) << "conic " << e;
                    }
                    // Steps over the control point and the rho entry to the end point, which is
                    // then checked by the same lines as a straight piece's end.
                    e += 2;
                }
                EXPECT_EQ(types[e], 15);
                EXPECT_LT(offOutline(xo[e], yo[e]), 1.0) << "end " << e;
                px = xo[e];
                py = yo[e];
                ++e;
            }
            ++checked;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    // Without this count the test would pass even if joinsSmooth had turned every contour away.
    EXPECT_GE(checked, 6);
}
