#pragma once
// DejaVuSans glyphs as the contour geometry's line and arc chains, for the comparisons with
// shapely: fontTools draws each glyph (components decomposed), quadratic and cubic pieces are
// sampled at t = k/8 (curve points inside, corners at the ends) and every ring is fitted into a
// line and arc chain; the Signet's contours are sorted into their containment tree.
#include "tgfboxes.h"
#include "tgflcxfit.h"
#include "tgfrecords.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// Prints "G name" and "R n type x y ..." lines for the glyphs named, or every glyph with "--all".
inline const char *kFittedGlyphRings = R"PY(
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
    _endPath = _closePath
font = TTFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')
gs = font.getGlyphSet()
names = font.getGlyphOrder() if sys.argv[1:] == ['--all'] else sys.argv[1:]
out = []
for name in names:
    pen = Rings(gs)
    gs[name].draw(pen)
    if not pen.rings: continue
    out.append('G %s' % name)
    for r in pen.rings:
        out.append('R %d ' % len(r) + ' '.join('%d %.9g %.9g' % p for p in r))
print('\n'.join(out))
)PY";

struct FittedGlyph {
    std::string name;
    std::vector<std::vector<TGF_Point>> rings;
};

// The glyphs from the script's output; empty when it printed something else (its text in why).
inline std::vector<FittedGlyph> parseGlyphRings(const std::string &text)
{
    std::vector<FittedGlyph> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string tag;
        l >> tag;
        if (tag == "G") {
            out.emplace_back();
            l >> out.back().name;
        } else if (tag == "R" && !out.empty()) {
            int n = 0;
            l >> n;
            std::vector<TGF_Point> pts(static_cast<size_t>(n > 0 ? n : 0));
            for (TGF_Point &p : pts)
                l >> p.type >> p.x >> p.y;
            out.back().rings.push_back(pts);
        }
    }
    return out;
}

inline TGF_Signet *fitGlyph(const FittedGlyph &g)
{
    TGF_Signet *s = nullptr;
    TGF_Create_Signet(s, "glyph");
    TGF_Contour **tail = &s->contours;
    for (const std::vector<TGF_Point> &ring : g.rings) {
        TGF_Contour *pc = nullptr;
        TGF_Create_Contour(pc, TGF_KIND_POINTS, nullptr);
        TGF_Contour_Alloc_Points(nullptr, pc, int32_t(ring.size()));
        auto *p = static_cast<TGF_Point *>(pc->data);
        for (size_t i = 0; i < ring.size(); ++i)
            p[i] = ring[i];
        pc->closed = 1;
        *tail = TGF_Point_Contour_To_LCx(s, pc);
        TGF_Delete_Contour(pc, nullptr);
        if (*tail)
            tail = &(*tail)->next;
    }
    TGF_Signet_Sort_Contours(s);
    TGF_Signet_Bounds(s);
    return s;
}

// Every contour of a tree as one line: tag, then type, x, y and radius of each element.
inline void writeFittedChains(std::ostream &out, char tag, const TGF_Contour *level)
{
    for (const TGF_Contour *c = level; c; c = c->next) {
        out << tag;
        for (const TGF_Element *e = static_cast<const TGF_Element *>(c->data); e; e = e->next)
            out << ' ' << e->type << ' ' << e->x << ' ' << e->y << ' ' << e->radius;
        out << '\n';
        writeFittedChains(out, tag, c->children);
    }
}
