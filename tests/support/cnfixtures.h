#pragma once
// One Contouring pass over a ZR outline built in a test, and the dense
// polygons of its result for outside measures.
#include "contouring.h"
#include "hlfixtures.h"
#include "rwbcontours.h"

#include <cmath>
#include <string>
#include <vector>

struct CnRun {
    ZrOutline out;
    int status = -1;
};

// Offsets every contour of in by (ox, oy) with the corner flag; merge
// through the hidden-lines core unless nomerge.
inline CnRun cnPass(const ZrOutline &in, float ox, float oy, int corner, int nomerge = 1)
{
    const int cap = std::max(4 * in.count() + 2000, 4000);
    std::vector<int16_t> t(size_t(cap), 0);
    std::vector<float> a[8];
    for (auto &v : a)
        v.assign(size_t(cap), 0);
    std::copy(in.types.begin(), in.types.end(), t.begin());
    std::copy(in.x.begin(), in.x.end(), a[0].begin());
    std::copy(in.y.begin(), in.y.end(), a[1].begin());
    std::vector<int16_t> table(2000, 0);
    const int tcap = int(table.size());
    int n = in.count(), st = 0;
    cn_table_nesting(t.data(), a[0].data(), a[1].data(), &n, table.data(), &tcap, &st);
    CnRun r;
    if (st != 0) {
        r.status = 100 + st;
        return r;
    }
    cn_set_pass(ox, oy, corner);
    float header[100] = {};
    header[7] = float(n);
    cn_offset_all(t.data(), a[0].data(), a[1].data(), &cap, a[2].data(), a[3].data(), a[4].data(),
                  a[5].data(), a[6].data(), a[7].data(), table.data(), &tcap, header, &nomerge,
                  &r.status);
    const int m = int(header[7]);
    for (int i = 0; i < m && i < cap; ++i)
        r.out.add(t[size_t(i)], a[0][size_t(i)], a[1][size_t(i)]);
    return r;
}

// The contours of a ZR outline as dense polygons "x y;x y;...|..." along
// the curves that the kernels draw through its points.
inline std::string cnPolygons(const ZrOutline &o)
{
    if (o.count() == 0)
        return "";
    const int n = o.count(), dcap = 200 * n + 1000;
    std::vector<int16_t> t(o.types), dt(static_cast<size_t>(dcap));
    std::vector<float> x(o.x), y(o.y), dx(static_cast<size_t>(dcap)), dy(static_cast<size_t>(dcap));
    std::vector<float> w[6];
    for (auto &v : w)
        v.assign(size_t(n + 2), 0);
    float x0 = x[0], x1 = x[0], y0 = y[0], y1 = y[0];
    for (int i = 0; i < n; ++i) {
        x0 = std::min(x0, x[size_t(i)]);
        x1 = std::max(x1, x[size_t(i)]);
        y0 = std::min(y0, y[size_t(i)]);
        y1 = std::max(y1, y[size_t(i)]);
    }
    const float step = std::max(1.0f, std::max(x1 - x0, y1 - y0) / 400);
    std::string s;
    int pos = 0;
    for (;;) {
        int f, l, dn = 0, st = 0;
        cn_next_contour(&pos, &n, t.data(), &f, &l);
        if (f == 0)
            break;
        cn_sample_contour(t.data(), x.data(), y.data(), w[0].data(), w[1].data(), w[2].data(),
                          w[3].data(), w[4].data(), w[5].data(), &f, &l, dt.data(), dx.data(),
                          dy.data(), &dn, &dcap, &step, &st);
        if (!s.empty())
            s += "|";
        // The dense line ends each straight piece on a sample and on its end
        // point, which may lie a rounding error apart; a polygon takes one,
        // the closing point at the end, so that the ring ends on its start.
        for (int i = 0; i < dn; ++i) {
            const int next = i + 1;
            if (i > 0 && next < dn && std::fabs(dx[size_t(i)] - dx[size_t(i - 1)]) < 0.05f
                && std::fabs(dy[size_t(i)] - dy[size_t(i - 1)]) < 0.05f)
                continue;
            if (next == dn - 1 && std::fabs(dx[size_t(i)] - dx[size_t(next)]) < 0.05f
                && std::fabs(dy[size_t(i)] - dy[size_t(next)]) < 0.05f)
                continue;
            s += std::to_string(dx[size_t(i)]) + " " + std::to_string(dy[size_t(i)]) + ";";
        }
        pos = l;
    }
    return s;
}

#include "betozr.h"
#include "ftglyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

// A BE outline (12 start, 13 on-curve, 14 control) with the cubics it holds.
struct BeOutline {
    std::vector<int16_t> types;
    std::vector<float> x, y;
    double scale = 1;
    void add(int t, double px, double py)
    {
        types.push_back(int16_t(t));
        x.push_back(float(px * scale));
        y.push_back(float(py * scale));
    }
    int count() const { return int(types.size()); }
    static BeOutline &of(void *u) { return *static_cast<BeOutline *>(u); }
    static int move(const FT_Vector *to, void *u)
    {
        of(u).add(12, double(to->x), double(to->y));
        return 0;
    }
    static int line(const FT_Vector *to, void *u)
    {
        of(u).add(13, double(to->x), double(to->y));
        return 0;
    }
    static int conic(const FT_Vector *c, const FT_Vector *to, void *u)
    {
        BeOutline &o = of(u);
        const double s = o.scale;
        const double px = o.x.back() / s, py = o.y.back() / s;
        o.add(14, px + (double(c->x) - px) * 2 / 3, py + (double(c->y) - py) * 2 / 3);
        o.add(14, double(to->x) + (double(c->x) - double(to->x)) * 2 / 3,
              double(to->y) + (double(c->y) - double(to->y)) * 2 / 3);
        o.add(13, double(to->x), double(to->y));
        return 0;
    }
    static int cubic(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *u)
    {
        of(u).add(14, double(c1->x), double(c1->y));
        of(u).add(14, double(c2->x), double(c2->y));
        of(u).add(13, double(to->x), double(to->y));
        return 0;
    }
};

// The glyph of character ch of a font as BE points in the 15000-unit body;
// empty when the font or glyph is missing. upem receives the font's units.
inline BeOutline beGlyph(const char *path, unsigned ch, int *upem = nullptr)
{
    BeOutline o;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return o;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path, 0, &face) == 0) {
        o.scale = 15000.0 / face->units_per_EM;
        if (upem)
            *upem = face->units_per_EM;
        const FT_UInt gid = FT_Get_Char_Index(face, ch);
        if (gid != 0 && FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
            const FT_Outline_Funcs funcs = {BeOutline::move, BeOutline::line, BeOutline::conic,
                                            BeOutline::cubic, 0, 0};
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &o);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return o;
}


// Relabels the curve points at tangent joins of every contour, as the
// contouring expects of its ZR input.
inline void relabelContourTangents(ZrOutline &z)
{
    int count = z.count();
    int pos = 0;
    for (;;) {
        int f, l;
        cn_next_contour(&pos, &count, z.types.data(), &f, &l);
        if (f == 0)
            break;
        relabeltangents(&f, &l, z.types.data(), z.x.data(), z.y.data());
        pos = l;
    }
}
// BE points as ZR through the conversion of the disconnectors, each contour
// relabelled; status of the conversion.
inline ZrOutline beToZr(const BeOutline &be, int *status, int capacity = 30000)
{
    std::vector<int16_t> table(4000), types(be.types);
    std::vector<float> x(be.x), y(be.y);
    const int tcap = int(table.size());
    int n = be.count(), st = 0;
    fkhzr_(types.data(), x.data(), y.data(), &n, table.data(), &tcap, &st);
    std::vector<int16_t> zt(size_t(capacity) + 1);
    std::vector<float> zx(size_t(capacity) + 1), zy(size_t(capacity) + 1);
    const float one = 1;
    int count = 0;
    betozrnostpcor_(table.data(), &one, types.data(), x.data(), y.data(), zt.data(), zx.data(),
                    zy.data(), &capacity, &count, status);
    ZrOutline z;
    for (int i = 0; i < count; ++i)
        z.add(zt[size_t(i)], zx[size_t(i)], zy[size_t(i)]);
    relabelContourTangents(z);
    return z;
}

// The BE contours as dense polygons in the form of cnPolygons.
inline std::string bePolygons(const BeOutline &o)
{
    std::string s;
    for (int i = 0; i < o.count(); ++i) {
        if (o.types[size_t(i)] == 12 && i > 0)
            s += "|";
        if (o.types[size_t(i)] == 14)
            continue;
        if (i >= 3 && o.types[size_t(i - 1)] == 14) {
            const float *px = &o.x[size_t(i - 3)], *py = &o.y[size_t(i - 3)];
            for (int k = 1; k < 32; ++k) {
                const double t = k / 32.0, u = 1 - t;
                const double bx = u * u * u * px[0] + 3 * u * u * t * px[1] + 3 * u * t * t * px[2]
                                  + t * t * t * px[3];
                const double by = u * u * u * py[0] + 3 * u * u * t * py[1] + 3 * u * t * t * py[2]
                                  + t * t * t * py[3];
                s += std::to_string(bx) + " " + std::to_string(by) + ";";
            }
        }
        s += std::to_string(o.x[size_t(i)]) + " " + std::to_string(o.y[size_t(i)]) + ";";
    }
    return s;
}
