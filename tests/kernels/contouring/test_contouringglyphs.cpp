// Offsets of real glyphs against GEOS buffers (python3-shapely): the offset
// contour of a DejaVu Sans or FreeSerif glyph grown by 20 font units (merged
// through the hidden-lines core or not) lies where the buffer's boundary
// lies, has no self-crossings, and widens every stem by 40 units.
#include "cnfixtures.h"
#include "colrfixtures.h"
#include "realfonts.h"
#include "shapelyrings.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

const char *kCompareScript = R"PY(
for line in sys.stdin:
    name, join, d, y, o, r = line.rstrip("\n").split("\t")
    d = float(d); y = float(y)
    go, gr = geom(o), geom(r)
    valid = all(Polygon(pts).is_valid for pts in rings(r))
    ref = go.buffer(d, join_style=(1 if join == "r" else 2), mitre_limit=10, resolution=32)
    h = ref.boundary.hausdorff_distance(gr.boundary)
    cut = LineString([(-1e7, y), (1e7, y)])
    grow = gr.intersection(cut).length - go.intersection(cut).length
    print(name, join, "%.3f" % h, int(valid), "%.3f" % grow)
)PY";

struct GlyphCase {
    const char *font;
    unsigned ch;
    double height; // where the stems are measured, as a share of the glyph's height
    int stems;     // stem crossings of the line there
};

} // namespace

TEST(ContouringGlyphs, GrowByTwentyUnitsAgreesWithBuffers)
{
    // Stems: vertical stems that a horizontal line at that height crosses;
    // 0 where it crosses slanted strokes, which grow by more.
    const char *dv = kDejaVuSans, *fs = kFreeSerif;
    const GlyphCase cases[] = {
        {dv, 'l', 0.5, 1}, {dv, 'I', 0.5, 1}, {dv, 'H', 0.25, 2}, {dv, 'o', 0.5, 2},
        {dv, 'n', 0.3, 2}, {dv, 'm', 0.3, 3}, {dv, 'T', 0.3, 1}, {dv, 'O', 0.5, 2},
        {dv, 'e', 0.3, 0}, {dv, 's', 0.5, 0}, {dv, 'D', 0.5, 2}, {dv, 'a', 0.5, 0},
        {dv, '%', 0.5, 0},
        // Serifs: tight curves at inner corners, whose loops are cut.
        {fs, 'v', 0.5, 0}, {fs, 'l', 0.5, 1}, {fs, 'n', 0.3, 2}, {fs, 'o', 0.5, 0},
        {fs, 'e', 0.3, 0}};
    std::string input;
    std::vector<double> scales;
    for (const GlyphCase &c : cases) {
        int upem = 0;
        const BeOutline be = beGlyph(c.font, c.ch, &upem);
        ASSERT_GT(be.count(), 0) << char(c.ch);
        const double scale = 15000.0 / upem;
        const std::string key = std::to_string(scales.size());
        scales.push_back(scale);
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
        // Mitre and round joins, and mitre joins merged through the
        // hidden-lines core.
        for (int variant : {1, 0, 2}) {
            const int corner = variant == 0 ? 0 : 1;
            CnRun r = cnPass(zr, d, d, corner, variant == 2 ? 0 : 1);
            ASSERT_EQ(r.status, 0) << char(c.ch) << " variant " << variant;
            const char *join = variant == 1 ? "m" : variant == 0 ? "r" : "u";
            input += key + "\t" + join + "\t"
                     + std::to_string(d) + "\t" + std::to_string(ymid) + "\t" + bePolygons(be)
                     + "\t" + cnPolygons(r.out) + "\n";
        }
    }
    const std::string out = shapelyRun(std::string(kShapelyRings) + kCompareScript, input);
    ASSERT_FALSE(out.empty()) << "python3-shapely did not answer";
    std::istringstream lines(out);
    std::string name, join;
    double hausdorff, grow;
    int valid, seen = 0;
    while (lines >> name >> join >> hausdorff >> valid >> grow) {
        ++seen;
        const size_t k = std::stoul(name);
        ASSERT_LT(k, scales.size());
        const GlyphCase *c = &cases[k];
        const double scale = scales[k];
        SCOPED_TRACE(std::string(c->font) + " " + char(c->ch) + " " + join);
        EXPECT_EQ(valid, 1);
        EXPECT_LT(hausdorff / scale, 1.5);
        if (c->stems > 0)
            EXPECT_NEAR(grow / scale / c->stems, 40.0, 1.0);
    }
    EXPECT_EQ(seen, 3 * int(std::size(cases)));
}
