// The X-disconnector on the crossings of real letters: "X" and "x" of a
// TrueType font (QQ) and of a CFF font (BE), taken apart at the middle of
// their crossing. GEOS (python3-shapely) checks the result: every contour,
// flattened finely, is a valid ring, and their union covers the letter as
// FreeType reads it from the font within 0.5 % of its area.
#include "glyphrecords.h"
#include "pythonrun.h"
#include "xdiscondriver.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Input lines "O|R t x y;t x y;...": the original's and the result's
// points, each contour from its start. Curves are flattened into 64 pieces
// (finer than half a unit for glyph-sized curves); controls (14) between
// two on-curve points make a quadratic (one) or a cubic (two).
const char *kCheck = R"PY(
import sys
from shapely.geometry import Polygon
from shapely.ops import unary_union
def rings(s):
    pts = [p.split() for p in s.split(";") if p.strip()]
    out, cur = [], None
    for t, x, y in pts:
        t, x, y = int(t), float(x), float(y)
        if t == 12:
            cur = []
            out.append(cur)
        cur.append((t, x, y))
    return out
def flat(c):
    pts, ctl = [], []
    prev = (c[0][1], c[0][2])
    pts.append(prev)
    for t, x, y in c[1:]:
        if t == 14:
            ctl.append((x, y)); continue
        p = (x, y)
        for k in range(1, 65):
            u = k / 64.0; v = 1 - u
            if len(ctl) == 1:
                q = (v*v*prev[0] + 2*u*v*ctl[0][0] + u*u*p[0], v*v*prev[1] + 2*u*v*ctl[0][1] + u*u*p[1])
            elif len(ctl) == 2:
                q = (v**3*prev[0] + 3*v*v*u*ctl[0][0] + 3*v*u*u*ctl[1][0] + u**3*p[0],
                     v**3*prev[1] + 3*v*v*u*ctl[0][1] + 3*v*u*u*ctl[1][1] + u**3*p[1])
            else:
                q = p
                pts.append(q); break
            pts.append(q)
        ctl = []; prev = p
    return pts
for line in sys.stdin.read().split("\n"):
    if not line.strip():
        continue
    name, o, r = line.split("|")
    orig = None
    for c in rings(o):
        p = Polygon(flat(c)).buffer(0)
        orig = p if orig is None else orig.symmetric_difference(p)
    polys = [Polygon(flat(c)) for c in rings(r)]
    valid = all(p.is_valid for p in polys)
    u = unary_union(polys)
    print(name, len(polys), int(valid), "%.6f" % (orig.symmetric_difference(u).area / orig.area))
)PY";

std::string ringText(const std::vector<int16_t> &t, const std::vector<float> &x,
                     const std::vector<float> &y, int n)
{
    std::ostringstream s;
    s.precision(9);
    for (int i = 0; i < n; ++i)
        s << t[size_t(i)] << " " << x[size_t(i)] << " " << y[size_t(i)] << ";";
    return s.str();
}

} // namespace

TEST(XDisconnectorGlyphs, CrossingsOfRealLettersComeApartIntoStrokes)
{
    struct Case {
        const char *font;
        bool cubic;
        char ch;
        float mx, my; // the middle of the crossing; 0, 0: the middle of the box
    };
    const Case cases[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false, 'X', 0, 0},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false, 'x', 0, 0},
        {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", true, 'X', 0, 0},
        {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", true, 'x', 229, 251}, // its box's middle lies low
    };
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    std::string input;
    std::vector<std::string> names;
    for (const Case &c : cases) {
        const std::string name = std::string(c.cubic ? "BE-" : "QQ-") + c.ch;
        SCOPED_TRACE(name);
        FT_Face face;
        ASSERT_EQ(FT_New_Face(lib, c.font, 0, &face), 0);
        ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(c.ch)),
                                FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING),
                  0);
        std::vector<int16_t> t;
        std::vector<float> x, y;
        ASSERT_TRUE(glyphPoints(face->glyph->outline, c.cubic, t, x, y));
        const int unit = face->units_per_EM;
        FT_BBox box;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        FT_Done_Face(face);
        const std::string before = ringText(t, x, y, int(t.size()));
        int n = int(t.size());
        const int capacity = 4 * n + 64;
        t.resize(size_t(capacity));
        x.resize(size_t(capacity));
        y.resize(size_t(capacity));
        std::vector<int32_t> sel(size_t(capacity), 0);
        float mx = float(box.xMin + box.xMax) / 2, my = float(box.yMin + box.yMax) / 2;
        if (c.mx != 0) {
            mx = c.mx;
            my = c.my;
        }
        ASSERT_EQ(pivra_xdisconnector(c.cubic ? 2 : 4, &n, t.data(), x.data(), y.data(), capacity,
                                      &mx, &my, sel.data(), unit),
                  0);
        input += name + "|" + before + "|" + ringText(t, x, y, n) + "\n";
        names.push_back(name);
    }
    FT_Done_FreeType(lib);
    char path[] = "/tmp/kyv-xdisc-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        std::ofstream(path) << input;
    }
    const std::string out = runPython(std::string("import sys\nsys.stdin = open(sys.argv[1])\n") + kCheck, {path});
    std::remove(path);
    std::istringstream lines(out);
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        std::string got;
        int contours = 0, valid = 0;
        double diff = 1;
        ASSERT_TRUE(bool(lines >> got >> contours >> valid >> diff)) << out;
        EXPECT_EQ(got, name);
        EXPECT_GE(contours, 2);
        EXPECT_EQ(valid, 1);
        EXPECT_LT(diff, 0.005);
    }
}
