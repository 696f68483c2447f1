#pragma once
// Real glyphs as ZR outlines in the 15000-unit body, the hidden-lines
// driver over them, the loaded segments as polygons, and the two outside
// measures of a result: GEOS areas and validity (python3-shapely) and
// FreeType renderings of the input (non-zero) and the result (even-odd).
#include "ftglyphs.h"
#include "hlcombine.h"

#include FT_BITMAP_H

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using HlPolygon = std::vector<std::pair<double, double>>;

// The glyph's contours as ZR points: on-curve points are corners, or curve
// or tangent points where the outline runs on smoothly; every quadratic
// piece adds its middle as a curve point, every cubic its thirds.
struct ZrBuilder {
    struct P {
        double x, y;
        int kind; // 0 on-curve, 1 curve sample
    };
    double scale = 1;
    std::vector<std::vector<P>> contours;
    std::vector<std::vector<int>> inCurve, outCurve;
    P pen{};
    static ZrBuilder &of(void *u) { return *static_cast<ZrBuilder *>(u); }
    P at(const FT_Vector *v) const { return {v->x * scale, v->y * scale, 0}; }
    // Whole units, as every result of the core has them.
    void push(P p) { contours.back().push_back({std::round(p.x), std::round(p.y), p.kind}); }
    static int move(const FT_Vector *to, void *u)
    {
        ZrBuilder &b = of(u);
        b.contours.emplace_back();
        b.pen = b.at(to);
        b.push(b.pen);
        return 0;
    }
    static int line(const FT_Vector *to, void *u)
    {
        ZrBuilder &b = of(u);
        b.pen = b.at(to);
        b.push(b.pen);
        return 0;
    }
    static int conic(const FT_Vector *c, const FT_Vector *to, void *u)
    {
        ZrBuilder &b = of(u);
        const P p0 = b.pen, p1 = b.at(c), p2 = b.at(to);
        b.push({0.25 * p0.x + 0.5 * p1.x + 0.25 * p2.x, 0.25 * p0.y + 0.5 * p1.y + 0.25 * p2.y, 1});
        b.pen = p2;
        b.push(p2);
        return 0;
    }
    static int cubic(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *u)
    {
        ZrBuilder &b = of(u);
        const P p0 = b.pen, p1 = b.at(c1), p2 = b.at(c2), p3 = b.at(to);
        for (double t : {1.0 / 3, 2.0 / 3}) {
            const double s = 1 - t, b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t,
                         b3 = t * t * t;
            b.push({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                    b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y, 1});
        }
        b.pen = p3;
        b.push(p3);
        return 0;
    }

    ZrOutline zr() const
    {
        ZrOutline z;
        for (auto c : contours) {
            // Closed by a repeat of the start; drop a repeat FreeType made.
            while (c.size() > 1 && std::fabs(c.back().x - c[0].x) < 1e-9
                   && std::fabs(c.back().y - c[0].y) < 1e-9)
                c.pop_back();
            const size_t n = c.size();
            if (n < 3)
                continue;
            auto type = [&](size_t i) {
                if (c[i].kind == 1)
                    return 14;
                const P &a = c[(i + n - 1) % n], &q = c[i], &b = c[(i + 1) % n];
                const bool curveIn = a.kind == 1, curveOut = b.kind == 1;
                if (!curveIn && !curveOut)
                    return 13;
                double ax = q.x - a.x, ay = q.y - a.y, bx = b.x - q.x, by = b.y - q.y;
                const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
                if (la <= 0 || lb <= 0)
                    return 13;
                const double sinv = (ax * by - ay * bx) / (la * lb), cosv = (ax * bx + ay * by) / (la * lb);
                // Samples lie off the tangent; allow for their chord angle.
                const bool smooth = cosv > 0 && std::fabs(sinv) < 0.35;
                if (!smooth)
                    return 13;
                return curveIn && curveOut ? 14 : 15;
            };
            const int t0 = type(0);
            z.add(12, c[0].x, c[0].y);
            for (size_t i = 1; i < n; ++i)
                z.add(type(i), c[i].x, c[i].y);
            z.add(t0, c[0].x, c[0].y);
        }
        return z;
    }
};

// Calls visit(gid, zr) for every stride-th glyph with contours.
template <class Visit> bool forEachGlyphZr(const char *path, int stride, Visit visit)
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
    const FT_Outline_Funcs funcs = {ZrBuilder::move, ZrBuilder::line, ZrBuilder::conic,
                                    ZrBuilder::cubic, 0, 0};
    return forEachGlyphOutline(path, 1 << 30, [&](int gid, FT_Outline &o) {
        if (gid % stride != 0 || o.n_contours == 0)
            return;
        ZrBuilder b;
        b.scale = scale;
        FT_Outline_Decompose(&o, &funcs, &b);
        const ZrOutline z = b.zr();
        if (z.count() > 0)
            visit(gid, z);
    });
}

// The glyph of character code as ZR points; empty when it has none.
inline ZrOutline zrOfChar(const char *path, unsigned long code)
{
    ZrOutline z;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return z;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path, 0, &face) == 0) {
        const FT_UInt gid = FT_Get_Char_Index(face, code);
        if (gid && FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
            const FT_Outline_Funcs funcs = {ZrBuilder::move, ZrBuilder::line, ZrBuilder::conic,
                                            ZrBuilder::cubic, 0, 0};
            ZrBuilder b;
            b.scale = 15000.0 / face->units_per_EM;
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &b);
            z = b.zr();
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return z;
}

// The loaded contours of operand 1, arcs sampled so that no chord lies
// farther than sag from its arc: the areas measured stay well within the
// rounding of the points.
inline std::vector<HlPolygon> hlLoadedPolygons(const ZrOutline &z, double sag = 0.05)
{
    std::vector<HlPolygon> out;
    if (hlLoad(z).status1 != 0)
        return out;
    const HlWork &w = hl_work();
    for (int c = 1; c <= w.NC[1]; ++c) {
        HlPolygon p;
        const int f = c == 1 ? 1 : w.KEND[c - 1] + 1, l = w.KEND[c];
        for (int i = f; i <= l; ++i) {
            const int j = i < l ? i + 1 : f;
            p.push_back({w.SX[i], w.SY[i]});
            if (w.STYP[i] % 10 == 0)
                continue;
            const double cx = w.SCX[i], cy = w.SCY[i], r = std::fabs(w.SRAD[i]);
            const double a0 = std::atan2(w.SY[i] - cy, w.SX[i] - cx);
            double sweep = std::atan2(w.SY[j] - cy, w.SX[j] - cx) - a0;
            const double pi = 3.14159265358979323846;
            // Arcs of the core span less than a half turn.
            while (sweep > pi)
                sweep -= 2 * pi;
            while (sweep <= -pi)
                sweep += 2 * pi;
            const double step = std::min(0.05, std::sqrt(8 * sag / std::max(r, 1.0)));
            const int n = std::min(4000, int(std::fabs(sweep) / step) + 1);
            for (int k = 1; k < n; ++k) {
                const double a = a0 + sweep * k / n;
                p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
            }
        }
        out.push_back(p);
    }
    return out;
}

inline double perimeter(const std::vector<HlPolygon> &ps)
{
    double l = 0;
    for (const HlPolygon &p : ps)
        for (size_t i = 0; i < p.size(); ++i) {
            const auto &a = p[i], &b = p[(i + 1) % p.size()];
            l += std::hypot(a.first - b.first, a.second - b.second);
        }
    return l;
}

// One line per polygon: tag, then x y pairs.
inline void writePolygons(std::ostringstream &o, const char *tag, const std::vector<HlPolygon> &ps)
{
    for (const HlPolygon &p : ps) {
        o << tag;
        for (const auto &q : p)
            o << ' ' << q.first << ' ' << q.second;
        o << '\n';
    }
}

// GEOS measures per glyph ("G id" then "I" input and "R" result lines):
// "id nonzero-area-of-input evenodd-area-of-result valid simple" per glyph
// (simple: no input contour crosses itself), the
// areas from the faces of the noded rings by their winding numbers.
inline const char *kHlShapelyScript = R"PY(
import sys
from shapely.geometry import LineString, LinearRing, Polygon
from shapely.ops import unary_union, polygonize
def wind(x, y, ring):
    w = 0
    n = len(ring)
    for i in range(n):
        x1, y1 = ring[i]; x2, y2 = ring[(i + 1) % n]
        if y1 <= y < y2 and (x2 - x1) * (y - y1) - (x - x1) * (y2 - y1) > 0: w += 1
        elif y2 <= y < y1 and (x2 - x1) * (y - y1) - (x - x1) * (y2 - y1) < 0: w -= 1
    return w
def area(rings, rule):
    if not rings: return 0.0
    lines = unary_union([LineString(r + [r[0]]) for r in rings])
    a = 0.0
    for f in polygonize(lines):
        p = f.representative_point()
        w = sum(wind(p.x, p.y, r) for r in rings)
        if (w != 0) if rule == 0 else (w % 2 == 1): a += f.area
    return a
def flush(g, ins, res):
    if g is None: return
    valid = 1
    rr = [LinearRing(r) for r in res if len(r) >= 3]
    for r in rr:
        if not Polygon(r).is_valid: valid = 0
    for i in range(len(rr)):
        for j in range(i + 1, len(rr)):
            if rr[i].crosses(rr[j]): valid = 0
    simple = 1 if all(Polygon(r).is_valid for r in ins) else 0
    print(g, area(ins, 0), area(res, 1), valid, simple)
g = None; ins = []; res = []
for line in sys.stdin:
    t = line.split()
    if not t: continue
    if t[0] == "G":
        flush(g, ins, res); g = t[1]; ins = []; res = []
    else:
        v = list(map(float, t[1:]))
        pts = list(zip(v[0::2], v[1::2]))
        if len(pts) >= 3: (ins if t[0] == "I" else res).append(pts)
flush(g, ins, res)
)PY";

// A FreeType rendering of polygons into size x size pixels (scale pixels
// per unit, origin at (x0, y0)), non-zero or even-odd.
inline std::vector<unsigned char> hlRender(FT_Library lib, const std::vector<HlPolygon> &ps,
                                           bool evenOdd, double scale, double x0, double y0,
                                           int size)
{
    std::vector<FT_Vector> pts;
    std::vector<char> tags;
    std::vector<short> ends;
    for (const HlPolygon &p : ps) {
        for (const auto &q : p) {
            pts.push_back({FT_Pos(std::lround((q.first - x0) * scale * 64)),
                           FT_Pos(std::lround((q.second - y0) * scale * 64))});
            tags.push_back(FT_CURVE_TAG_ON);
        }
        ends.push_back(short(pts.size() - 1));
    }
    std::vector<unsigned char> buf(size_t(size) * size_t(size), 0);
    if (pts.empty() || pts.size() > 32767)
        return buf;
    FT_Outline o{};
    o.n_points = short(pts.size());
    o.n_contours = short(ends.size());
    o.points = pts.data();
    o.tags = tags.data();
    o.contours = ends.data();
    o.flags = evenOdd ? FT_OUTLINE_EVEN_ODD_FILL : 0;
    FT_Bitmap bm{};
    bm.rows = unsigned(size);
    bm.width = unsigned(size);
    bm.pitch = size;
    bm.buffer = buf.data();
    bm.num_grays = 256;
    bm.pixel_mode = FT_PIXEL_MODE_GRAY;
    FT_Outline_Get_Bitmap(lib, &o, &bm);
    return buf;
}

// GEOS measures of two-operand combinations ("G id mode", then "A" and "B"
// operand lines and "R" result lines): "id expected-area result-area
// valid" per case, the expected area from the faces of both operands' rings
// by the Boolean mode (0 both, 1 first only, 2 second only, 3 either).
inline const char *kHlShapelyPairScript = R"PY(
import sys
from shapely.geometry import LineString, LinearRing, Polygon
from shapely.ops import unary_union, polygonize
def wind(x, y, ring):
    w = 0
    n = len(ring)
    for i in range(n):
        x1, y1 = ring[i]; x2, y2 = ring[(i + 1) % n]
        if y1 <= y < y2 and (x2 - x1) * (y - y1) - (x - x1) * (y2 - y1) > 0: w += 1
        elif y2 <= y < y1 and (x2 - x1) * (y - y1) - (x - x1) * (y2 - y1) < 0: w -= 1
    return w
def faces(rings):
    return list(polygonize(unary_union([LineString(r + [r[0]]) for r in rings])))
def flush(g, mode, a, b, res):
    if g is None: return
    want = 0.0
    for f in faces(a + b):
        p = f.representative_point()
        ia = sum(wind(p.x, p.y, r) for r in a) != 0
        ib = sum(wind(p.x, p.y, r) for r in b) != 0
        keep = [ia and ib, ia and not ib, ib and not ia, ia or ib][mode]
        if keep: want += f.area
    got = 0.0
    if res:
        for f in faces(res):
            p = f.representative_point()
            if sum(wind(p.x, p.y, r) for r in res) % 2 == 1: got += f.area
    valid = 1
    rr = [LinearRing(r) for r in res]
    for r in rr:
        if not Polygon(r).is_valid: valid = 0
    for i in range(len(rr)):
        for j in range(i + 1, len(rr)):
            if rr[i].crosses(rr[j]): valid = 0
    print(g, want, got, valid)
g = None; mode = 0; a = []; b = []; res = []
for line in sys.stdin:
    t = line.split()
    if not t: continue
    if t[0] == "G":
        flush(g, mode, a, b, res); g = t[1]; mode = int(t[2]); a = []; b = []; res = []
    else:
        v = list(map(float, t[1:]))
        pts = list(zip(v[0::2], v[1::2]))
        if len(pts) >= 3: {"A": a, "B": b, "R": res}[t[0]].append(pts)
flush(g, mode, a, b, res)
)PY";
