// The ZR curve sampling against fontTools: every cubic of FreeSerif.otf, as fontTools draws it,
// sampled on its own after a start; each sampled point lies on its cubic (fontTools' bezierTools
// gives the cubic's coefficients), and the oracle reports the largest parameter gap and the
// largest turn of the tangent between neighbouring points.
#include "psinit.h"
#include "pseps.h"
#include "pspath.h"
#include "pythonrun.h"
#include "tgfgeometry.h"
#include "zrcapture.h"
#include "wholefonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Mode "dump": "x0 y0 x1 y1 x2 y2 x3 y3" for every cubic of every glyph, in float precision (the
// interpreter's device coordinates are floats). Mode "check" reads lines of a cubic's eight
// coordinates, n and the n points sampled on it, and prints the figures.
const char *kScript = R"(
import sys
import numpy as np
from fontTools.misc.bezierTools import calcCubicParameters
def f32(v): return float(np.float32(v))
if sys.argv[1] == 'dump':
    from fontTools.ttLib import TTFont
    from fontTools.pens.recordingPen import DecomposingRecordingPen
    font = TTFont('/usr/share/fonts/opentype/freefont/FreeSerif.otf')
    gs = font.getGlyphSet()
    out = []
    for name in font.getGlyphOrder():
        pen = DecomposingRecordingPen(gs); gs[name].draw(pen)
        cur = None
        for op, args in pen.value:
            if op == 'moveTo' or op == 'lineTo':
                cur = args[0]
            elif op == 'curveTo':
                for i in range(0, len(args) - 2, 3):
                    c = (cur,) + tuple(args[i:i + 3])
                    out.append(' '.join('%.9g %.9g' % (f32(x), f32(y)) for x, y in c))
                    cur = args[i + 2]
    print('\n'.join(out)); sys.exit(0)
cubics, idx, px, py = [], [], [], []
for line in open(sys.argv[2]):
    t = line.split()
    v = list(map(float, t[:8])); n = int(t[8])
    cubics.append([(v[0], v[1]), (v[2], v[3]), (v[4], v[5]), (v[6], v[7])])
    idx += [len(cubics) - 1] * n; px += map(float, t[9:9 + 2 * n:2]); py += map(float, t[10:10 + 2 * n:2])
idx = np.array(idx); px = np.array(px); py = np.array(py)
coef = np.array([calcCubicParameters(*c) for c in cubics])  # a t^3 + b t^2 + c t + d
ax, bx, cx, dx = (coef[idx, j, 0].copy() for j in range(4))
ay, by, cy, dy = (coef[idx, j, 1].copy() for j in range(4))
def sq(t):
    x = ((ax * t + bx) * t + cx) * t + dx - px; y = ((ay * t + by) * t + cy) * t + dy - py
    return x * x + y * y
# The nearest parameter: the best of 65 even steps, narrowed by ternary search around it.
best = np.zeros(len(idx)); bestd = np.full(len(idx), np.inf)
for g in np.linspace(0, 1, 65):
    d = sq(np.full(len(idx), g))
    better = d < bestd; best[better] = g; bestd[better] = d[better]
lo, hi = np.clip(best - 1 / 64, 0, 1), np.clip(best + 1 / 64, 0, 1)
for _ in range(45):
    m1, m2 = lo + (hi - lo) / 3, hi - (hi - lo) / 3
    left = sq(m1) < sq(m2)
    hi = np.where(left, m2, hi); lo = np.where(left, lo, m1)
t = (lo + hi) / 2
dist = np.sqrt(sq(t))
# Neighbours along each cubic: parameter gaps and the turn of the tangent between them.
def tangent(t): return (3 * ax * t + 2 * bx) * t + cx, (3 * ay * t + 2 * by) * t + cy
tx, ty = tangent(t)
zero = (tx == 0) & (ty == 0)
ux, uy = tangent(np.clip(t + np.where(t < 0.5, 1e-5, -1e-5), 0, 1))
tx = np.where(zero, ux, tx); ty = np.where(zero, uy, ty)
ang = np.degrees(np.arctan2(ty, tx))
same = idx[1:] == idx[:-1]
gap = (t[1:] - t[:-1])[same]
turn = np.abs((ang[1:] - ang[:-1] + 180) % 360 - 180)[same]
k = int(np.argmax(turn))
print('FIGURES cubics %d points %d maxdist %.3g maxgap %.6f maxturn %.3f turn999 %.3f over30.5 %d worstcubic %s' % (
    len(cubics), len(idx), dist.max(), gap.max(), turn.max(), np.percentile(turn, 99.9),
    int((turn > 30.5).sum()), cubics[int(idx[1:][same][k])]))
for i in np.nonzero(dist > 1e-3)[0][:5]: print('FAR', cubics[idx[i]], px[i], py[i], dist[i])
)";

struct Cubic {
    float x[4], y[4];
};

} // namespace

TEST(ZrOracle, FreeSerifCubicsSampledOnTheCurve)
{
    const std::string text = runPython(kScript, {"dump"});
    std::vector<Cubic> cubics;
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream l(line);
            Cubic c;
            for (int i = 0; i < 4; ++i)
                l >> c.x[i] >> c.y[i];
            ASSERT_TRUE(l) << line.substr(0, 300);
            cubics.push_back(c);
        }
    }
    ASSERT_GT(cubics.size(), 100000u);

    TGF_Register_Drawing_Services();
    PS_Environment *env = nullptr;
    PS_Init(&env, "/nonexistent/none.ps", "");
    // The points are many (about 1.5 million): the scratch file goes beside the build, not to /tmp.
    char path[] = "kyv-zrsampling-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    size_t pruned = 0, sampled = 0;
    {
        std::ofstream out(path);
        char buf[64];
        // Every fourth cubic unless whole fonts are asked for.
        const size_t step = size_t(kyvSampleStep(1, 4));
        for (size_t k = 0; k < cubics.size(); k += step) {
            ++sampled;
            const Cubic &c = cubics[k];
            PS_Segment *chain = nullptr;
            PS_Add_Moveto_Segment(env, &chain, c.x[0], c.y[0]);
            PS_Add_Curve_Segment(env, &chain, c.x[0], c.y[0], c.x[1], c.y[1], c.x[2], c.y[2], c.x[3], c.y[3]);
            TGF_Contour *contour = nullptr;
            PS_To_ZR_Contour(env, chain, nullptr, &contour);
            PS_Free_Segment_List(env, &chain);
            // A cubic that ends where it starts draws nothing and is taken out of the path.
            if (!contour) {
                ++pruned;
                continue;
            }
            const TGF_Point *p = static_cast<const TGF_Point *>(contour->data);
            for (int i = 0; i < 4; ++i) {
                std::snprintf(buf, sizeof buf, "%.9g %.9g ", c.x[i], c.y[i]);
                out << buf;
            }
            out << contour->N;
            for (int32_t i = 0; i < contour->N; ++i) {
                std::snprintf(buf, sizeof buf, " %.9g %.9g", p[i].x, p[i].y);
                out << buf;
            }
            out << '\n';
            TGF_Delete_Contour(contour, nullptr);
        }
    }
    PS_Release_Environment(&env);
    const std::string result = runPython(kScript, {"check", path});
    std::remove(path);
    const size_t at = result.find("FIGURES");
    ASSERT_NE(at, std::string::npos) << result.substr(0, 2000);
    std::printf("%s pruned %zu\n", result.substr(at).c_str(), pruned);
    std::istringstream l(result.substr(at));
    std::string word;
    double cubicsChecked = 0, points = 0, maxDist = 1, maxGap = 1, maxTurn = 360;
    l >> word >> word >> cubicsChecked >> word >> points >> word >> maxDist >> word >> maxGap >> word >> maxTurn;
    EXPECT_EQ(size_t(cubicsChecked) + pruned, sampled);
    EXPECT_LE(maxDist, 1e-3);
    // Points are floats: the parameters found back from them are good to about 1e-4.
    EXPECT_LE(maxGap, 0.3 + 1e-3);
    // Steps of at most 30 degrees where the turn is found; a cusp-like cubic turns by a little
    // more between two of its points.
    EXPECT_LT(maxTurn, 35);
}
