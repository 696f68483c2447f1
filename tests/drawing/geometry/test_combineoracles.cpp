// The union of fitted DejaVuSans glyphs against shapely: a glyph and a shifted copy of itself or
// another glyph united here, and the same chains sampled every 0.01 unit united by shapely's
// unary_union; the two areas must agree in their symmetric difference and Hausdorff distance.
#include "combinefixtures.h"
#include "pythonrun.h"
#include "shapelypeer.h"
#include "tgfcombine.h"
#include "tgflcxfit.h"
#include "tgftransform.h"
#include "treefixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Rings of points of a few glyphs: quadratic pieces sampled at t = k/8 (curve points inside,
// corners at the ends), lines as corners.
const char *kGlyphs = R"(
import sys
try:
    import numpy as np
except ImportError as e:
    print('SKIP', e); sys.exit(0)
from fontTools.ttLib import TTFont
from fontTools.pens.basePen import BasePen
def f32(v): return float(np.float32(v))
class Rings(BasePen):
    def __init__(self, gs):
        super().__init__(gs); self.rings = []; self.ring = None
    def _moveTo(self, p):
        self.start = p; self.ring = [(1, f32(p[0]), f32(p[1]))]
    def _lineTo(self, p):
        self.ring.append((2, f32(p[0]), f32(p[1])))
    def _qCurveToOne(self, a, b):
        p0 = self._getCurrentPoint()
        for k in range(1, 8):
            t = k / 8
            x = (1 - t) ** 2 * p0[0] + 2 * t * (1 - t) * a[0] + t * t * b[0]
            y = (1 - t) ** 2 * p0[1] + 2 * t * (1 - t) * a[1] + t * t * b[1]
            self.ring.append((3, f32(x), f32(y)))
        self.ring.append((2, f32(b[0]), f32(b[1])))
    def _curveToOne(self, a, b, c):
        p0 = self._getCurrentPoint()
        for k in range(1, 8):
            t = k / 8; u = 1 - t
            x = u**3 * p0[0] + 3 * u * u * t * a[0] + 3 * u * t * t * b[0] + t**3 * c[0]
            y = u**3 * p0[1] + 3 * u * u * t * a[1] + 3 * u * t * t * b[1] + t**3 * c[1]
            self.ring.append((3, f32(x), f32(y)))
        self.ring.append((2, f32(c[0]), f32(c[1])))
    def _closePath(self):
        s = (f32(self.start[0]), f32(self.start[1]))
        if s != self.ring[-1][1:]: self.ring.append((2,) + s)
        if len(self.ring) >= 4: self.rings.append(self.ring)
        self.ring = None
font = TTFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')
gs = font.getGlyphSet()
out = []
for name in sys.argv[1:]:
    pen = Rings(gs)
    gs[name].draw(pen)
    out.append('G %s' % name)
    for r in pen.rings:
        out.append('R %d ' % len(r) + ' '.join('%d %.9g %.9g' % p for p in r))
print('\n'.join(out))
)";

// Reads pairs of input trees and the union from the file named by argv[1]; for each pair prints
// the symmetric difference of the two unions over their area and the Hausdorff distance of
// their boundaries (sampled every 0.01 unit, nearest neighbours by a k-d tree).
const char *kCompare = R"(
import sys, math
try:
    import numpy as np
    from scipy.spatial import cKDTree
    from shapely.geometry import Polygon
    from shapely.ops import unary_union
except ImportError as e:
    print('SKIP', e); sys.exit(0)
def centre(p, q, r):
    dx, dy = q[0] - p[0], q[1] - p[1]; L = dx * dx + dy * dy
    T = abs(r * r - 0.25 * L)
    if not L > 0: return None
    k = math.sqrt(T / L) * (-1 if r < 0 else 1)
    return ((p[0] + q[0]) * 0.5 - dy * k, (p[1] + q[1]) * 0.5 + dx * k)
def sample(els):
    out = [np.array([els[0][1:3]], dtype=float)]
    for (t0, x0, y0, r0), (t, x, y, r) in zip(els, els[1:]):
        c = centre((x0, y0), (x, y), r) if t == 1 else None
        if c is None:
            n = max(1, int(math.ceil(math.hypot(x - x0, y - y0) / 0.01)))
            f = np.arange(1, n + 1) / n
            out.append(np.column_stack([x0 + (x - x0) * f, y0 + (y - y0) * f]))
        else:
            a0 = math.atan2(y0 - c[1], x0 - c[0]); a1 = math.atan2(y - c[1], x - c[0])
            sw = a1 - a0
            if r > 0 and sw < 0: sw += 2 * math.pi
            if r < 0 and sw > 0: sw -= 2 * math.pi
            n = max(1, int(math.ceil(abs(sw * r) / 0.01)))
            a = a0 + sw * np.arange(1, n) / n
            out.append(np.column_stack([c[0] + abs(r) * np.cos(a), c[1] + abs(r) * np.sin(a)]))
            out.append(np.array([[x, y]], dtype=float))
    return np.vstack(out)
def area(chains):
    # Even-odd filling of the rings, as a glyph without self-crossings fills them.
    shape = Polygon()
    for ch in chains:
        shape = shape.symmetric_difference(Polygon(ch))
    return shape
def boundary(chains):
    return np.vstack(chains)
pairs, cur = [], None
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == 'P': cur = {'name': f[1], 'a': [], 'b': [], 'u': []}; pairs.append(cur)
    elif f[0] in 'abu':
        v = list(map(float, f[1:]))
        els = [(int(v[i]), v[i + 1], v[i + 2], v[i + 3]) for i in range(0, len(v), 4)]
        cur[f[0]].append(sample(els))
for p in pairs:
    want = unary_union([area(p['a']), area(p['b'])])
    got = area(p['u'])
    ratio = got.symmetric_difference(want).area / want.area
    # Both boundaries as point sets, nearest neighbours by a k-d tree.
    wb = np.vstack([np.asarray(g.exterior.coords) for g in getattr(want, 'geoms', [want])] +
                   [np.asarray(i.coords) for g in getattr(want, 'geoms', [want]) for i in g.interiors])
    gb = boundary(p['u'])
    h = max(cKDTree(wb).query(gb)[0].max(), cKDTree(gb).query(wb)[0].max())
    print('R %s %.9g %.9g %d' % (p['name'], ratio, h, len(p['u'])))
)";

struct Glyph {
    std::vector<std::vector<TGF_Point>> rings;
};

TGF_Signet *fitted(const Glyph &g)
{
    TGF_Signet *s = nullptr;
    TGF_Create_Signet(s, "glyph");
    TGF_Contour **tail = &s->contours;
    for (const std::vector<TGF_Point> &ring : g.rings) {
        TGF_Contour *pc = pointsContour(ring);
        *tail = TGF_Point_Contour_To_LCx(s, pc);
        TGF_Delete_Contour(pc, nullptr);
        if (*tail)
            tail = &(*tail)->next;
    }
    TGF_Signet_Sort_Contours(s);
    TGF_Signet_Bounds(s);
    return s;
}

void writeChains(std::ostream &out, char tag, const TGF_Contour *tree)
{
    for (const TGF_Contour *c : treeContours(tree)) {
        out << tag;
        for (const TGF_Element *e = elementsOfContour(c); e; e = e->next)
            out << ' ' << e->type << ' ' << e->x << ' ' << e->y << ' ' << e->radius;
        out << '\n';
    }
}

} // namespace

TEST(ContourCombinationOracle, GlyphUnionsAgreeWithShapely)
{
    UseDrawingServices services;
    const std::string text = runPython(kGlyphs, {"o", "A", "V", "e"});
    if (text.rfind("SKIP", 0) == 0)
        GTEST_SKIP() << text;
    std::map<std::string, Glyph> glyphs;
    {
        std::istringstream in(text);
        std::string line, name;
        while (std::getline(in, line)) {
            std::istringstream l(line);
            std::string tag;
            l >> tag;
            if (tag == "G") {
                l >> name;
                glyphs[name];
            } else if (tag == "R") {
                int n = 0;
                l >> n;
                std::vector<TGF_Point> pts(static_cast<size_t>(n));
                for (TGF_Point &p : pts)
                    l >> p.type >> p.x >> p.y;
                glyphs[name].rings.push_back(pts);
            }
        }
    }
    ASSERT_EQ(glyphs.size(), 4u) << text.substr(0, 400);
    struct Pair {
        const char *a, *b;
        float dx, dy;
    };
    // 2048 units to the em: 0.1 em and 0.073 em keep every edge off the edges of the copy. Shapely
    // takes some seconds a pair on chains sampled this finely, so three pairs stand for the rest.
    const Pair pairs[] = {{"o", "o", 30, 0}, {"A", "V", 0, 0}, {"e", "e", 204.8f, 149.504f}};
    const std::string path = "kyv-unions-" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream out(path);
        out.precision(9);
        for (const Pair &p : pairs) {
            TGF_Signet *a = fitted(glyphs[p.a]), *b = fitted(glyphs[p.b]);
            TGF_Signet_Translate(b, p.dx, p.dy);
            TGF_Contour *u = nullptr;
            TGF_Union_Trees(a->contours, b->contours, u, nullptr);
            out << "P " << p.a << '+' << p.b << '@' << p.dx << '\n';
            writeChains(out, 'a', a->contours);
            writeChains(out, 'b', b->contours);
            writeChains(out, 'u', u);
            TGF_Delete_Contour_Tree(u, nullptr);
            TGF_Release_Signet(a);
            TGF_Release_Signet(b);
        }
    }
    const std::string result = runPython(kCompare, {path});
    std::remove(path.c_str());
    if (result.rfind("SKIP", 0) == 0)
        GTEST_SKIP() << result;
    std::istringstream in(result);
    std::string line;
    int checked = 0;
    double worstRatio = 0, worstH = 0;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string tag, name;
        double ratio = 1, h = 1e9;
        int contours = 0;
        l >> tag >> name >> ratio >> h >> contours;
        if (tag != "R")
            continue;
        SCOPED_TRACE(name);
        ++checked;
        EXPECT_LT(ratio, 1e-4);
        EXPECT_LT(h, 0.02);
        EXPECT_GT(contours, 0);
        worstRatio = std::max(worstRatio, ratio);
        worstH = std::max(worstH, h);
    }
    EXPECT_EQ(checked, int(std::size(pairs))) << result.substr(0, 800);
    std::printf("glyph unions against shapely: %d pairs, symmetric difference at most %.2g of the area, Hausdorff "
                "distance at most %.4f\n",
                checked, worstRatio, worstH);
}

// A sample of glyphs, each united with itself moved by (0.1, 0.073) em, against unary_union of the
// same chains (bench/shapely_offset_union.py, which the bench kyv_bench_offsetunion runs on every
// glyph), both sides sampled within 0.0001 unit of their arcs for the comparison. Glyphs whose
// components overlap (ccedilla) fill by the non-zero rule there; uniFEEE and its copy cross at 1.4
// degrees, where the crossing of arcs sampled within 0.001 unit moves 0.07 units along.
TEST(ContourCombinationOracle, GlyphsUnitedWithTheirMovedCopiesAgreeWithShapely)
{
    UseDrawingServices services;
    const std::vector<std::string> names = {"a", "g", "s", "B", "O", "R", "S", "W", "ampersand", "at", "eight",
                                            "percent", "Aring", "ccedilla", "uni0416", "uni044E", "uniFEEE"};
    const ShapelyFigures f = compareWithShapely(names, "u", 0, 204.8f, 149.504f);
    if (!f.skipped.empty())
        GTEST_SKIP() << f.skipped;
    ASSERT_EQ(f.unions.size(), names.size()) << f.text.substr(0, 800);
    double worstRatio = 0, worstH = 0;
    for (const auto &[name, u] : f.unions) {
        SCOPED_TRACE(name);
        EXPECT_LT(u.ratio, 1e-4);
        // Both outlines are sampled within kShapelyUnionSagitta of their arcs.
        EXPECT_LT(u.h, 0.02 + 2 * kShapelyUnionSagitta);
        worstRatio = std::max(worstRatio, u.ratio);
        worstH = std::max(worstH, u.h);
    }
    std::printf("glyphs united with moved copies against shapely: %zu glyphs, symmetric difference at most %.2g of the "
                "area, Hausdorff distance at most %.4f\n",
                f.unions.size(), worstRatio, worstH);
}
