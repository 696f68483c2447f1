// I-cuts of real glyphs: a cut across the left stem of "O" joins its two
// contours, one across the left stem of "H" splits it; shapely finds each
// result contour valid, the parts covering the glyph, the overlap adding
// its strip.
#include "idiscondriver.h"

#include "glyphrecords.h"
#include "kyvcorrfixtures.h"
#include "realfonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// A fixed system path. Without the font loadChar returns null and the test fails; it is not
// skipped.
const char *const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The contours of the points (QQ or BE), curves flattened finely.
void flatten(std::ostringstream &out, bool cubic, const int16_t *t, const float *x, const float *y, int n)
{
    // Writes a line "C" for each contour and then one "x y" pair per line, the form kCheck reads.
    // (px, py) is the end of the last segment written and the start of the next.
    for (int i = 0; i < n;) {
        int l = i;
        while (l + 1 < n && t[l + 1] != 12)
            ++l;
        out << "C\n";
        double px = x[i], py = y[i];
        out << px << ' ' << py << '\n';
        for (int j = i + 1; j <= l;) {
            // Points that follow the first control point of a curve: its end point for a
            // quadratic, a second control and the end point for a cubic. Each quadratic control is
            // thus taken to have its own stored end point, with no implied midpoints.
            const int need = cubic ? 2 : 1;
            // A curve must fit within the contour, and a cubic needs two controls in a row. A
            // point that fails this is written as a plain corner.
            if (t[j] == 14 && j + need <= l && (!cubic || t[j + 1] == 14)) {
                const int e = j + need;
                const double len = std::hypot(x[e] - px, y[e] - py) + std::hypot(x[j] - px, y[j] - py);
                // About one step for every two units of the chord plus the first control leg, and
                // at least 8. From (0, 0) with control (100, 0) to (100, 100) that is 100 + 141.4
                // = 241.4, hence 120 steps.
                const int steps = std::max(8, int(len / 2));
                // Starts at 1 because the start point is already written. At s = steps, v is 0 and
                // the curve lands exactly on its end point, so a closed contour stays closed.
                for (int s = 1; s <= steps; ++s) {
                    const double u = double(s) / steps, v = 1 - u;
                    double qx, qy;
                    if (cubic) {
                        qx = v * v * v * px + 3 * v * v * u * x[j] + 3 * v * u * u * x[j + 1] + u * u * u * x[e];
                        qy = v * v * v * py + 3 * v * v * u * y[j] + 3 * v * u * u * y[j + 1] + u * u * u * y[e];
                    } else {
                        qx = v * v * px + 2 * v * u * x[j] + u * u * x[e];
                        qy = v * v * py + 2 * v * u * y[j] + u * u * y[e];
                    }
                    out << qx << ' ' << qy << '\n';
                }
                px = x[e];
                py = y[e];
                j = e + 1;
            } else {
                px = x[j];
                py = y[j];
                out << px << ' ' << py << '\n';
                ++j;
            }
        }
        i = l + 1;
    }
}

// "B" the glyph, "A" the cut; prints per cut: contours, valid contours,
// the relative area of the symmetric difference between the parts' union
// and the glyph, and the parts' area beyond the glyph's.
const char *const kCheck = R"(
import sys
from shapely.geometry import Polygon, LineString
from shapely.ops import unary_union
sides = {'B': [], 'A': []}
cur = None
for line in sys.stdin:
    w = line.split()
    if not w: continue
    if w[0] == 'L': line_ = [float(v) for v in w[1:]]; continue
    if w[0] in ('B', 'A'): side = sides[w[0]]
    elif w[0] == 'C': cur = []; side.append(cur)
    else: cur.append((float(w[0]), float(w[1])))
def region(rings):
    polys = [Polygon(r) for r in rings if len(r) >= 4]
    big = max(polys, key=lambda p: abs(p.area))
    sign = 1 if Polygon(big.exterior.coords).exterior.is_ccw else -1
    outer = [p.buffer(0) for p in polys if (1 if p.exterior.is_ccw else -1) == sign]
    inner = [p.buffer(0) for p in polys if (1 if p.exterior.is_ccw else -1) != sign]
    r = unary_union(outer)
    if inner: r = r.difference(unary_union(inner))
    return r, polys
g, _ = region(sides['B'])
c, polys = region(sides['A'])
from shapely.validation import explain_validity
import re
def ok(p):
    # A joined contour runs both ways along its cut edge: the only fault
    # allowed is that touch, on the cut line.
    if p.is_valid: return True
    m = re.search(r'Self-intersection\[([-0-9.e]+) ([-0-9.e]+)\]', explain_validity(p))
    return bool(m) and abs(float(m.group(2)) - line_[1]) < 1.0
valid = sum(1 for p in polys if ok(p))
# Shoelace areas: a joined contour runs over its overlap strip twice.
outer_sum = sum(abs(p.area) for p in polys)
cut = g.intersection(LineString([(line_[0], line_[1]), (line_[2], line_[3])]))
pieces = sorted(getattr(cut, 'geoms', [cut]), key=lambda p: p.bounds[0])
print(len(polys), valid, c.symmetric_difference(g).area / g.area, outer_sum - g.area, pieces[0].length)
)";

// One cut of one glyph. cubic chooses both the kind of points read from the font and the driver's
// format, 2 when true and 4 when false. The expected contours are 1 where the cut joins the two of
// an O, and 2 where it splits an H.
struct Cut {
    const char *what;
    const char *font;
    char ch;
    bool cubic;
    float height; // of the cut line, share of the glyph's height
    int overlap; // in outline units
    size_t contours;
};

// Opens the font into face and returns the outline in the face's glyph slot. The pointer belongs
// to the face: it is good only until another glyph is loaded or the face is closed.
FT_Outline *loadChar(FT_Library lib, FT_Face *face, const char *path, char ch)
{
    if (FT_New_Face(lib, path, 0, face) != 0)
        return nullptr;
    const FT_UInt gid = FT_Get_Char_Index(*face, FT_ULong(ch));
    // Glyph index 0 means the font lacks the character. FT_LOAD_NO_SCALE keeps the coordinates in
    // font units, so they agree with units_per_EM, which is passed to the driver as the unit.
    if (gid == 0 || FT_Load_Glyph(*face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
        return nullptr;
    return &(*face)->glyph->outline;
}

TEST(IDisconnectorFonts, StemCutsOfOAndH)
{
    const Cut cuts[] = {
        {"DejaVu O joined", kDejaVuSans, 'O', false, 0.5f, 0, 1},
        {"DejaVu O joined, overlap", kDejaVuSans, 'O', false, 0.5f, 40, 1},
        {"DejaVu H split", kDejaVuSans, 'H', false, 0.25f, 0, 2},
        {"DejaVu H split, overlap", kDejaVuSans, 'H', false, 0.25f, 40, 2},
        {"FreeSerif O joined", kFreeSerif, 'O', true, 0.5f, 0, 1},
        {"FreeSerif O joined, overlap", kFreeSerif, 'O', true, 0.5f, 20, 1},
        {"FreeSerif H split", kFreeSerif, 'H', true, 0.25f, 0, 2},
        {"FreeSerif H split, overlap", kFreeSerif, 'H', true, 0.25f, 20, 2},
    };
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    for (const Cut &c : cuts) {
        SCOPED_TRACE(c.what);
        FT_Face face = nullptr;
        FT_Outline *o = loadChar(lib, &face, c.font, c.ch);
        ASSERT_NE(o, nullptr);
        // Read before the face is closed below; after that only the copied points and this number
        // are used.
        const int unit = int(face->units_per_EM);
        std::vector<int16_t> t;
        std::vector<float> x, y;
        ASSERT_TRUE(glyphPoints(*o, c.cubic, t, x, y));
        FT_Done_Face(face);
        const int n = int(t.size()), cap = 4 * n + 100;
        // These are iterators into x and y, and the resizes further down may move the arrays. The
        // line's ends are therefore worked out before them.
        const auto [x0, x1] = std::minmax_element(x.begin(), x.end());
        const auto [y0, y1] = std::minmax_element(y.begin(), y.end());
        // From 20 units left of the glyph to its horizontal middle, so the line crosses the left
        // stem only. In the O it ends in the counter, in the H between the legs, where a quarter
        // of the height keeps it below the crossbar.
        const float ax = *x0 - 20, bx = (*x0 + *x1) / 2;
        const float ay = *y0 + c.height * (*y1 - *y0), by = ay;
        std::ostringstream text;
        // The default of six significant digits would round the flattened curve points more
        // coarsely.
        text.precision(10);
        // The script's input is the cut line after "L", the glyph's contours after "B" and those
        // of the result after "A". The glyph must be written out before the cut, which overwrites
        // the same arrays.
        text << "L " << ax << ' ' << ay << ' ' << bx << ' ' << by << "\nB\n";
        flatten(text, c.cubic, t.data(), x.data(), y.data(), n);
        t.resize(size_t(cap));
        x.resize(size_t(cap));
        y.resize(size_t(cap));
        int count = n;
        const float off = 0;
        ASSERT_EQ(pivra_idisconnector(c.cubic ? 2 : 4, IDISC_LINE_CUT, nullptr, &off, &ax, &ay, &bx, &by,
                                      &c.overlap, &count, &cap, t.data(), x.data(), y.data(), nullptr, unit),
                  0);
        // The driver can return 0 without having cut anything, so the point count has to show that
        // something happened.
        ASSERT_NE(count, n) << "nothing cut";
        text << "A\n";
        flatten(text, c.cubic, t.data(), x.data(), y.data(), count);
        // An empty answer is taken as the Python side having failed, and stops the test before the
        // numbers are parsed.
        const std::string out = corrOracle(kCheck, text.str());
        ASSERT_FALSE(out.empty()) << "python3-shapely did not answer";
        std::istringstream in(out);
        size_t contours = 0, valid = 0;
        // diff starts at a value that fails its check. extra is the contours' summed area beyond
        // the glyph's, stem the length of the leftmost piece of the cut line inside the glyph.
        // With overlap 40 and a stem of 200, extra must lie within 400 + 100 of 8000; with overlap
        // 0, within 100 of zero.
        double diff = 1, extra = 0, stem = 0;
        in >> contours >> valid >> diff >> extra >> stem;
        std::printf("%s: %s", c.what, out.c_str());
        EXPECT_EQ(contours, c.contours);
        EXPECT_EQ(valid, contours);
        // A share of the glyph's area, not square units: the result may differ from the glyph by
        // less than half a percent. Overlap strips lie within the glyph and so do not count here.
        EXPECT_LT(diff, 0.005);
        // The parts of a split overlap, and a joined contour runs over its
        // strip twice, by the overlap times the cut's length.
        EXPECT_NEAR(extra, c.overlap * stem, 0.05 * c.overlap * stem + 0.005 * stem * 100) << "stem " << stem;
    }
    FT_Done_FreeType(lib);
}

} // namespace
