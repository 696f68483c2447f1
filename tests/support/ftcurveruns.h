#pragma once
// The curves of a font's glyphs as FreeType reads them, scaled into the
// 15000-unit body of the outline kernels, and runs of points sampled from
// them with the unit tangents and chords that the fits take. For the tests
// and benchmarks of the curve geometry.
#include "ftglyphs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ftcurveruns {

struct Pt {
    double x, y;
};

// A polynomial Bezier curve of degree 2 or 3 (control points p[0..degree]).
struct Poly {
    int degree = 3;
    Pt p[4];
    Pt at(double t) const
    {
        const double u = 1 - t;
        if (degree == 2)
            return {u * u * p[0].x + 2 * u * t * p[1].x + t * t * p[2].x,
                    u * u * p[0].y + 2 * u * t * p[1].y + t * t * p[2].y};
        const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        return {b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x,
                b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y};
    }
    // Unit direction of travel at t from a short chord about it, which
    // holds where the derivative vanishes (a control on its end point).
    Pt direction(double t) const
    {
        const double h = 1e-4, t0 = std::max(0.0, t - h), t1 = std::min(1.0, t + h);
        const Pt a = at(t0), b = at(t1);
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        return {(b.x - a.x) / len, (b.y - a.y) / len};
    }
};

// The curves of one glyph, scaled into the 15000-unit body.
struct Curves {
    double scale = 1;
    Pt pen{0, 0};
    std::vector<Poly> cubics, quads;
    Pt scaled(const FT_Vector *v) const { return {v->x * scale, v->y * scale}; }
    static Curves &of(void *user) { return *static_cast<Curves *>(user); }
    static int move(const FT_Vector *to, void *user)
    {
        of(user).pen = of(user).scaled(to);
        return 0;
    }
    static int line(const FT_Vector *to, void *user) { return move(to, user); }
    static int conic(const FT_Vector *c, const FT_Vector *to, void *user)
    {
        Curves &s = of(user);
        Poly q;
        q.degree = 2;
        q.p[0] = s.pen;
        q.p[1] = s.scaled(c);
        q.p[2] = s.pen = s.scaled(to);
        s.quads.push_back(q);
        return 0;
    }
    static int cubic(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user)
    {
        Curves &s = of(user);
        Poly q;
        q.p[0] = s.pen;
        q.p[1] = s.scaled(c1);
        q.p[2] = s.scaled(c2);
        q.p[3] = s.pen = s.scaled(to);
        s.cubics.push_back(q);
        return 0;
    }
};

// Calls visit(gid, curves) for every stride-th glyph of the font; false when
// it cannot be opened.
template <class Visit> bool forEachGlyphCurves(const char *path, int stride, Visit visit)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return false;
    FT_Face face = nullptr;
    const bool opened = FT_New_Face(lib, path, 0, &face) == 0;
    const double scale = opened ? 15000.0 / face->units_per_EM : 1;
    if (opened)
        FT_Done_Face(face);
    FT_Done_FreeType(lib);
    if (!opened)
        return false;
    const FT_Outline_Funcs funcs = {Curves::move, Curves::line, Curves::conic, Curves::cubic,
                                    0, 0};
    return forEachGlyphOutline(path, 1 << 30, [&](int gid, FT_Outline &o) {
        if (gid % stride != 0)
            return;
        Curves c;
        c.scale = scale;
        FT_Outline_Decompose(&o, &funcs, &c);
        visit(gid, c);
    });
}

// A run of n points at even parameters of the curve with their unit
// tangents and chords; empty when two points coincide in float, as no fit
// takes a zero chord.
struct SampledRun {
    std::vector<float> x, y, tx, ty, d;
    int n() const { return int(x.size()); }
    Pt point(int k) const { return {x[size_t(k)], y[size_t(k)]}; }
};

inline SampledRun sampleRun(const Poly &c, int n)
{
    SampledRun r;
    for (int k = 0; k < n; ++k) {
        const double t = double(k) / (n - 1);
        const Pt p = c.at(t), u = c.direction(t);
        r.x.push_back(float(p.x));
        r.y.push_back(float(p.y));
        r.tx.push_back(float(u.x));
        r.ty.push_back(float(u.y));
    }
    for (int k = 0; k + 1 < n; ++k) {
        r.d.push_back(std::hypot(r.x[size_t(k + 1)] - r.x[size_t(k)],
                                 r.y[size_t(k + 1)] - r.y[size_t(k)]));
        if (r.d.back() == 0)
            return SampledRun();
    }
    return r;
}

} // namespace ftcurveruns
