#pragma once
// Real glyphs as the stem code takes them: fontTools reads the outline, every
// contour turned clockwise (y up) with its nesting word (0 an outline, 1 a
// counter), outlines first; the cubic points become contour points one for
// one (bezr121). And shapely's measures of outlines given as point rings.
#include "pythonrun.h"
#include "stemservices.h"

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct StemGlyph {
    std::vector<int16_t> types;
    std::vector<float> x, y;
    std::vector<int> nestings, senses; // per contour
    int n() const { return int(types.size()); }
};

inline const char *stemGlyphScript()
{
    return R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.basePen import BasePen
class Rec(BasePen):
    def __init__(self, gs):
        super().__init__(gs); self.contours = []
    def _moveTo(self, p): self.contours.append([("m", [p])])
    def _lineTo(self, p): self.contours[-1].append(("l", [p]))
    def _curveToOne(self, a, b, c): self.contours[-1].append(("c", [a, b, c]))
    def _closePath(self):
        c = self.contours[-1]; start = c[0][1][0]
        if c[-1][1][-1] != start: c.append(("l", [start]))
font = TTFont(sys.argv[1]); gs = font.getGlyphSet(); cmap = font.getBestCmap()
for ch in sys.argv[2]:
    pen = Rec(gs); gs[cmap[ord(ch)]].draw(pen)
    def area(c):
        on = [c[0][1][0]] + [ps[-1] for k, ps in c[1:]]
        return sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(on, on[1:]))
    big = max(pen.contours, key=lambda c: abs(area(c)))
    outer = lambda c: (area(c) > 0) == (area(big) > 0)
    out = [ch]
    for c in sorted(pen.contours, key=lambda c: not outer(c)):
        pts = [(13, c[0][1][0])]
        for kind, ps in c[1:]:
            if kind == "l": pts.append((13, ps[0]))
            else: pts += [(14, ps[0]), (14, ps[1]), (13, ps[2])]
        if area(c) > 0: pts = pts[::-1]
        pts[0] = (12, pts[0][1])
        out.append("%d %d" % (0 if outer(c) else 1, len(pts)))
        out += ["%d %r %r" % (t, p[0], p[1]) for t, p in pts]
    print(" ".join(out))
)PY";
}

// The glyphs of the letters, by letter, their coordinates times scale.
inline std::map<char, StemGlyph> stemGlyphs(const char *font, const std::string &letters, float scale = 1)
{
    std::map<char, StemGlyph> out;
    std::istringstream lines(runPython(stemGlyphScript(), {font, letters}));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        char ch = 0;
        in >> ch;
        std::vector<int16_t> types, table = {0, 0};
        std::vector<float> x, y;
        StemGlyph g;
        int word, count, first = 1;
        while (in >> word >> count) {
            for (int k = 0; k < count; ++k) {
                int t;
                float px, py;
                in >> t >> px >> py;
                types.push_back(int16_t(t));
                x.push_back(px);
                y.push_back(py);
            }
            table.insert(table.end(), {int16_t((2 * first + 1) >> 11), int16_t((2 * first + 1) & 0x7FF), -1,
                                       int16_t(word), 0, int16_t(count)});
            first += count;
            g.nestings.push_back(word);
            g.senses.push_back(-1);
        }
        table[1] = int16_t(table.size());
        const int n = int(types.size());
        g.types.resize(size_t(n));
        g.x.resize(size_t(n));
        g.y.resize(size_t(n));
        int written = 0, st = -1;
        bezr121(table.data(), &scale, types.data(), x.data(), y.data(), g.types.data(), g.x.data(), g.y.data(), &n,
                &written, &st);
        if (st == 0 && written == n)
            out[ch] = g;
    }
    return out;
}

// The rings of a glyph's contours as python lists, one glyph per line.
inline std::string stemRings(const StemGlyph &g)
{
    std::ostringstream s;
    s << "[";
    for (int i = 0; i < g.n(); ++i) {
        if (g.types[size_t(i)] == 12)
            s << (i ? "],[" : "[");
        s << "(" << g.x[size_t(i)] << "," << g.y[size_t(i)] << "),";
    }
    s << "]]";
    return s.str();
}

// 1 per ring set that shapely finds valid as a polygon with holes (the
// outlines, each with the counters inside it), else 0; one line per input.
inline std::vector<int> shapelyValid(const std::vector<std::string> &ringSets)
{
    std::string script = R"PY(
from shapely.geometry import Polygon
from shapely.validation import explain_validity
import sys
for line in sys.stdin.read().split("\n"):
    if not line.strip(): continue
    rings = [r for r in eval(line) if len(r) >= 4]
    polys = [Polygon(r) for r in rings]
    ok = all(p.is_valid for p in polys)
    # Counters inside their outline, outlines apart.
    outers = [p for p in polys if not any(q is not p and q.contains(p) for q in polys)]
    for p in polys:
        if p in outers: continue
        ok = ok and any(o.contains(p) for o in outers)
    print(1 if ok else 0)
)PY";
    std::string lines;
    for (const std::string &r : ringSets)
        lines += r + "\n";
    script = "import sys, io\nsys.stdin = io.StringIO(" + std::string("'''") + lines + "''')\n" + script;
    std::istringstream in(runPython(script));
    std::vector<int> out;
    int v;
    while (in >> v)
        out.push_back(v);
    return out;
}
