// Offsets of real glyphs against GEOS buffers (python3-shapely): the offset
// contour of a DejaVu Sans glyph grown by 20 font units lies where the
// buffer's boundary lies, has no self-crossings, and widens every stem by
// 40 units.
#include "cnfixtures.h"
#include "colrfixtures.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

const char *kCompareScript = R"PY(
import sys
from shapely.geometry import Polygon, LineString
def rings(s):
    out = []
    for ring in s.split("|"):
        pts = [tuple(map(float, p.split())) for p in ring.split(";") if p.strip()]
        if len(pts) >= 3:
            out.append(pts)
    return out
def geom(s):
    g = None
    for pts in rings(s):
        p = Polygon(pts).buffer(0)
        g = p if g is None else g.symmetric_difference(p)
    return g
for line in sys.stdin:
    name, join, d, y, o, r = line.rstrip("\n").split("\t")
    d = float(d); y = float(y)
    go, gr = geom(o), geom(r)
    valid = all(Polygon(pts).is_valid for pts in rings(r))
    ref = go.buffer(d, join_style=(2 if join == "m" else 1), mitre_limit=10, resolution=32)
    h = ref.boundary.hausdorff_distance(gr.boundary)
    cut = LineString([(-1e7, y), (1e7, y)])
    grow = gr.intersection(cut).length - go.intersection(cut).length
    print(name, join, "%.3f" % h, int(valid), "%.3f" % grow)
)PY";

struct GlyphCase {
    unsigned ch;
    double height; // where the stems are measured, as a share of the glyph's height
    int stems;     // stem crossings of the line there
};

} // namespace

TEST(ContouringGlyphs, GrowByTwentyUnitsAgreesWithBuffers)
{
    // Stems: vertical stems that a horizontal line at that height crosses;
    // 0 where it crosses slanted strokes, which grow by more.
    const GlyphCase cases[] = {{'l', 0.5, 1}, {'I', 0.5, 1}, {'H', 0.25, 2}, {'o', 0.5, 2},
                               {'n', 0.3, 2}, {'m', 0.3, 3}, {'T', 0.3, 1}, {'O', 0.5, 2},
                               {'e', 0.3, 0}, {'s', 0.5, 0}, {'D', 0.5, 2}, {'a', 0.5, 0}};
    std::string input;
    double scale = 1;
    for (const GlyphCase &c : cases) {
        int upem = 0;
        const BeOutline be = beGlyph(kDejaVuSans, c.ch, &upem);
        ASSERT_GT(be.count(), 0) << char(c.ch);
        scale = 15000.0 / upem;
        int st = -1;
        const ZrOutline zr = beToZr(be, &st);
        ASSERT_EQ(st, 0);
        const float d = float(20 * scale);
        float y0 = be.y[0], y1 = be.y[0];
        for (float v : be.y) {
            y0 = std::min(y0, v);
            y1 = std::max(y1, v);
        }
        const double ymid = y0 + c.height * (y1 - y0);
        for (int corner : {1, 0}) {
            CnRun r = cnPass(zr, d, d, corner);
            ASSERT_EQ(r.status, 0) << char(c.ch) << " corner " << corner;
            input += std::string(1, char(c.ch)) + "\t" + (corner == 1 ? "m" : "r") + "\t"
                     + std::to_string(d) + "\t" + std::to_string(ymid) + "\t" + bePolygons(be)
                     + "\t" + cnPolygons(r.out) + "\n";
        }
    }
    const std::string out = shapelyRun(kCompareScript, input);
    ASSERT_FALSE(out.empty()) << "python3-shapely did not answer";
    std::istringstream lines(out);
    std::string name, join;
    double hausdorff, grow;
    int valid, seen = 0;
    while (lines >> name >> join >> hausdorff >> valid >> grow) {
        ++seen;
        const GlyphCase *c = nullptr;
        for (const GlyphCase &k : cases)
            if (char(k.ch) == name[0])
                c = &k;
        ASSERT_NE(c, nullptr);
        SCOPED_TRACE(name + " " + join);
        EXPECT_EQ(valid, 1);
        EXPECT_LT(hausdorff / scale, 1.5);
        if (c->stems > 0)
            EXPECT_NEAR(grow / scale / c->stems, 40.0, 1.0);
    }
    EXPECT_EQ(seen, 2 * int(std::size(cases)));
}
