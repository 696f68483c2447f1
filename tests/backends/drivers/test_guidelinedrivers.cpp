// The guideline back-ends: which guidelines each adjust mode takes and
// where a point lands, rigid moves, crossings and font lines on a square
// worked out by hand; tangent directions and the walking sign on small ZR
// contours; every point of a real glyph adjusted orthogonally, measured by
// shapely; bad input leaving the outline as it was.
#include "guidelinedrivers.h"
#include "hlfixtures.h"
#include "hlrecordglyphs.h"
#include "rwbconvert.h"
#include "rwbheader.h"
#include "rwbpointsearch.h"
#include "rwbselect.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cmath>
#include <sstream>
#include <vector>

namespace {

struct Set {
    ZovGuidelines g;
    Set() { guidelines_defaults(&g); }
    ~Set() { guidelines_clear(&g); }
};

// A square over x 100..300, y 0..200 whose left side bearing is 150: a
// point's drawing x is its record x + 50.
HlRecord square(int format = RWB_FORMAT_BE)
{
    HlRecord r = hlRecordOf(format, 1000, {12, 13, 13, 13, 13}, {100, 300, 300, 100, 100}, {0, 0, 200, 200, 0});
    rwb_set_lsb(r.get(), 150);
    return r;
}

void selectPoints(RwbCharacter *r, std::initializer_list<int> points)
{
    int32_t *flags = rwb_selection(r, RWB_SELECTION_CLEAR);
    ASSERT_NE(flags, nullptr);
    for (int p : points)
        flags[p] = 1;
}

ZovGlAdjustParam adjust(int mode, int fontLines = 0, int rigid = 0, float rx = -100000, float ry = -100000)
{
    ZovGlAdjustParam p;
    gladjust_defaults(&p);
    p.mode = mode;
    p.includeFontLines = fontLines;
    p.group = rigid;
    p.referenceX = rx;
    p.referenceY = ry;
    return p;
}

struct Lines {
    std::vector<float> horizontal, vertical;
    bool diagonal = false; // through the drawing origin at 45 degrees
};

void lay(ZovGuidelines *g, const Lines &l)
{
    for (float y : l.horizontal)
        guidelines_add_horizontal(g, y);
    for (float x : l.vertical)
        guidelines_add_vertical(g, x);
    if (l.diagonal)
        guidelines_add_diagonal(g, 0, 0, 100, 100);
}

} // namespace

TEST(GuidelineAdjust, ModesRigidAndCrossingsOnASquare)
{
    struct Case {
        const char *name;
        Lines lines;
        ZovGlAdjustParam param;
        std::initializer_list<int> selected;
        // Record positions of points 1 and 2 (at 300, 0 and 300, 200) after.
        float x1, y1, x2, y2;
    };
    const Case cases[] = {
        {"horizontal mode, horizontal lines only", {{100}, {}}, adjust(1), {1, 2}, 300, 0, 300, 200},
        {"vertical mode, vertical lines only", {{}, {400}}, adjust(2), {1, 2}, 300, 0, 300, 200},
        {"horizontal mode takes the vertical at drawing 400", {{100}, {400}}, adjust(1), {1, 2}, 350, 0, 350, 200},
        {"vertical mode takes the horizontal", {{100}, {400}}, adjust(2), {1, 2}, 300, 100, 300, 100},
        // 200 up to the horizontal from point 2, 50 across to the vertical.
        {"orthogonal mode, the nearer wins", {{100}, {400}}, adjust(3), {2}, 300, 0, 350, 200},
        {"a far guideline still pulls", {{}, {20050}}, adjust(1), {1}, 20000, 0, 300, 200},
        // Point 2 drawn at 350, 200 onto y = x: across to 200, up to 350,
        // foot of the perpendicular at 275.
        {"diagonal, horizontally", {{}, {}, true}, adjust(1), {2}, 300, 0, 150, 200},
        {"diagonal, vertically", {{}, {}, true}, adjust(2), {2}, 300, 0, 300, 350},
        {"diagonal, orthogonally", {{}, {}, true}, adjust(3), {2}, 300, 0, 225, 275},
        {"unknown mode counts only the diagonal", {{190}, {355}, true}, adjust(7), {2}, 300, 0, 225, 275},
        {"crossings, one guideline", {{100}, {}}, adjust(4), {1, 2}, 300, 0, 300, 200},
        {"crossings, two guidelines", {{100}, {400}}, adjust(4), {1, 2}, 350, 100, 350, 100},
        {"rigid without a reference", {{}, {400}}, adjust(1, 0, 2), {1, 2}, 300, 0, 300, 200},
        // The reference picks point 2; its move of 50 takes point 1 along
        // although the vertical would take point 1 by itself as well.
        {"rigid with a reference", {{150}, {}}, adjust(2, 0, 2, 310, 190), {1, 2}, 300, -50, 300, 150},
        {"no point selected", {{100}, {400}}, adjust(3), {}, 300, 0, 300, 200},
    };
    for (const Case &c : cases) {
        HlRecord r = square();
        selectPoints(r.get(), c.selected);
        Set s;
        lay(&s.g, c.lines);
        EXPECT_EQ(rwb_gl_adjust(r.get(), &s.g, &c.param), 0) << c.name;
        EXPECT_NEAR(r->x[1], c.x1, 1e-3) << c.name;
        EXPECT_NEAR(r->y[1], c.y1, 1e-3) << c.name;
        EXPECT_NEAR(r->x[2], c.x2, 1e-3) << c.name;
        EXPECT_NEAR(r->y[2], c.y2, 1e-3) << c.name;
        // Points not selected never move.
        EXPECT_EQ(r->x[3], 100) << c.name;
        EXPECT_EQ(r->y[3], 200) << c.name;
    }
}

TEST(GuidelineAdjust, FontLinesCountOnlyWhereSet)
{
    Set s;
    s.g.horizontalLines[0] = 150;
    s.g.horizontalLines[3] = 500;
    s.g.horizontalLines[6] = -300;
    guidelines_add_vertical(&s.g, 400);
    const ZovGuidelines before = s.g;

    ZovGlAdjustParam p = adjust(4, 1);
    ZovGlIntersections *table = guidelines_adjust_prepare(&s.g, &p);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, 3); // the vertical meets the three set lines
    guidelines_adjust_free(&table);

    HlRecord r = square();
    selectPoints(r.get(), {1, 2});
    EXPECT_EQ(rwb_gl_adjust(r.get(), &s.g, &p), 0);
    EXPECT_NEAR(r->x[1], 350, 1e-3);
    EXPECT_NEAR(r->y[1], 150, 1e-3);
    EXPECT_NEAR(r->y[2], 150, 1e-3);
    // Without the switch the lone vertical makes no crossing.
    HlRecord q = square();
    selectPoints(q.get(), {1});
    p.includeFontLines = 0;
    rwb_gl_adjust(q.get(), &s.g, &p);
    EXPECT_EQ(q->x[1], 300);
    // The set itself gained nothing.
    EXPECT_EQ(std::memcmp(&before, &s.g, sizeof before), 0);
    EXPECT_EQ(guidelines_count(&s.g), 1u);
}

TEST(GuidelineAdjust, PointLandsOnAParabola)
{
    Set s;
    // Through (0, 0) heading right and (400, 400) heading up.
    guidelines_add_parabolic(&s.g, 0, 0, 0, 1, 400, 400, 1, 0);
    for (int mode : {1, 2, 3}) {
        HlRecord r = square();
        selectPoints(r.get(), {2});
        const ZovGlAdjustParam p = adjust(mode);
        ASSERT_EQ(rwb_gl_adjust(r.get(), &s.g, &p), 0);
        float sx = 0, sy = 0;
        const float d = guideline_distance(guidelines_entry(&s.g, 0), r->x[2] + 50, r->y[2], 3, &sx, &sy);
        EXPECT_GE(d, 0) << mode;
        // The library samples the curve; the axis crossings lie on the
        // sampled chords, within half a unit of the curve itself.
        EXPECT_LT(d, mode == 3 ? 0.05 : 0.5) << mode;
        if (mode == 1)
            EXPECT_EQ(r->y[2], 200);
        if (mode == 2)
            EXPECT_EQ(r->x[2], 300);
    }
}

TEST(GuidelineAdjust, BadInputLeavesTheOutline)
{
    HlRecord r = square();
    selectPoints(r.get(), {1, 2});
    Set s;
    guidelines_add_vertical(&s.g, 400);
    const ZovGlAdjustParam p = adjust(3);
    HlRecord kept(rwb_clone(r.get()));
    EXPECT_EQ(rwb_gl_adjust(nullptr, &s.g, &p), 0);
    EXPECT_EQ(rwb_gl_adjust(r.get(), nullptr, &p), 0);
    EXPECT_EQ(rwb_gl_adjust(r.get(), &s.g, nullptr), 0);
    EXPECT_TRUE(hlSamePoints(r.get(), kept.get()));
    // No selection flags at all.
    rwb_selection(r.get(), RWB_SELECTION_FREE);
    EXPECT_EQ(rwb_gl_adjust(r.get(), &s.g, &p), 0);
    EXPECT_TRUE(hlSamePoints(r.get(), kept.get()));
    // An empty record.
    HlRecord empty(rwb_new());
    EXPECT_EQ(rwb_gl_adjust(empty.get(), &s.g, &p), 0);
    EXPECT_EQ(rwb_get_point_count(empty.get()), 0);
}

TEST(GuidelineAdjust, CrossingsBeyondTheTableAreNotTaken)
{
    // 30 horizontals and 30 verticals cross 900 times; the table keeps 500.
    Set s;
    for (int i = 0; i < 30; ++i) {
        guidelines_add_horizontal(&s.g, float(i * 10));
        guidelines_add_vertical(&s.g, float(i * 10));
    }
    HlRecord r = square();
    selectPoints(r.get(), {0, 1, 2, 3, 4});
    const ZovGlAdjustParam p = adjust(4);
    ASSERT_EQ(rwb_gl_adjust(r.get(), &s.g, &p), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(std::isfinite(r->x[i]) && std::isfinite(r->y[i]));
        // Every point sits on some crossing: a multiple of 10 both ways.
        EXPECT_NEAR(std::fmod(r->x[i] + 50, 10.f), 0, 1e-3) << i;
        EXPECT_NEAR(std::fmod(r->y[i], 10.f), 0, 1e-3) << i;
    }
}

namespace {

// A ZR record and its arrays.
HlRecord zr(const std::vector<int16_t> &t, const std::vector<float> &x, const std::vector<float> &y)
{
    return hlRecordOf(RWB_FORMAT_ZR, 1000, t, x, y);
}

struct Directions {
    int status;
    float fdy = 9, fdx = 9, sdy = 9, sdx = 9;
};

Directions tangents(RwbCharacter *r, int first, int second, int n = -1)
{
    Directions d{};
    d.fdy = d.fdx = d.sdy = d.sdx = 9;
    d.status = rwb_guideline_tangents(n < 0 ? rwb_get_point_count(r) : n, r->types, r->x, r->y,
                                      rwb_get_contours(r), first, second, &d.fdy, &d.fdx, &d.sdy, &d.sdx);
    return d;
}

// A square with one curve point bulging out on the right side:
// 0 (0,0) start, 1 (100,0) corner, 2 (150,50) curve, 3 (100,100) corner,
// 4 (0,100) corner, 5 closing corner.
HlRecord bulge()
{
    return zr({12, 13, 14, 13, 13, 13}, {0, 100, 150, 100, 0, 0}, {0, 0, 50, 100, 100, 0});
}

} // namespace

TEST(GuidelineTangents, ResultsByPointPair)
{
    struct Case {
        int first, second, status;
    };
    const Case cases[] = {
        {2, 2, 2}, // the same point
        {1, 3, 1}, // two corners
        {4, 0, 1}, // a corner and the start, which is a corner by its closing point
        {4, 2, 0}, // a corner and a curve point
        {2, 4, 0},
        {1, 6, 2}, // 6 lies in no contour
        {-1, 2, 2},
    };
    HlRecord r = bulge();
    for (const Case &c : cases)
        EXPECT_EQ(tangents(r.get(), c.first, c.second).status, c.status) << c.first << "," << c.second;
}

TEST(GuidelineTangents, CornerTakesItsNeighbourOnTheShorterWay)
{
    HlRecord r = bulge();
    // From 4 back to 2 is the shorter way (s = -1): the corner looks
    // toward 3, along +x; the curve point's tangent is reversed, downward.
    Directions d = tangents(r.get(), 4, 2);
    ASSERT_EQ(d.status, 0);
    EXPECT_NEAR(d.fdx, 1, 1e-5);
    EXPECT_NEAR(d.fdy, 0, 1e-5);
    EXPECT_LT(d.sdy, -0.9);
    // From 2 forward to 4 (s = +1): the corner's direction comes from 3.
    d = tangents(r.get(), 2, 4);
    ASSERT_EQ(d.status, 0);
    EXPECT_NEAR(d.sdx, -1, 1e-5);
    EXPECT_NEAR(d.sdy, 0, 1e-5);
    EXPECT_GT(d.fdy, 0.9);
}

TEST(GuidelineTangents, WalkingSignOnTenPoints)
{
    // Nine curve points round a circle of radius 100 counter-clockwise,
    // the tenth closing it: the tangent at angle a is (-sin a, cos a).
    std::vector<int16_t> t(10, 14);
    std::vector<float> x(10), y(10);
    t[0] = 12;
    for (int i = 0; i < 10; ++i) {
        const double a = 2 * 3.14159265358979 * (i % 9) / 9;
        x[i] = float(100 * std::cos(a));
        y[i] = float(100 * std::sin(a));
    }
    HlRecord r = zr(t, x, y);
    const double a1 = 2 * 3.14159265358979 / 9, a6 = 6 * a1;
    const Directions forward = tangents(r.get(), 1, 6);
    ASSERT_EQ(forward.status, 0);
    EXPECT_NEAR(forward.fdx, -std::sin(a1), 0.05);
    EXPECT_NEAR(forward.fdy, std::cos(a1), 0.05);
    EXPECT_NEAR(forward.sdx, -std::sin(a6), 0.05);
    EXPECT_NEAR(forward.sdy, std::cos(a6), 0.05);
    const Directions back = tangents(r.get(), 6, 1);
    ASSERT_EQ(back.status, 0);
    EXPECT_FLOAT_EQ(back.fdx, -forward.sdx);
    EXPECT_FLOAT_EQ(back.fdy, -forward.sdy);
    EXPECT_FLOAT_EQ(back.sdx, -forward.fdx);
    EXPECT_FLOAT_EQ(back.sdy, -forward.fdy);
}

TEST(GuidelineTangents, AContourTableBeyondThePointsIsNotRead)
{
    HlRecord r = bulge();
    // The table names six points, the arrays are said to hold four.
    EXPECT_EQ(tangents(r.get(), 1, 2, 4).status, 2);
    EXPECT_EQ(rwb_guideline_tangents(6, r->types, r->x, r->y, nullptr, 1, 2, nullptr, nullptr, nullptr, nullptr),
              2);
}

namespace {

// Reads "L x1 y1 x2 y2" lines and "P x y" points; prints the largest
// distance of a point to its nearest line.
const char *kShapelyNearest = R"PY(
import sys
from shapely.geometry import LineString, Point
lines, worst = [], 0.0
for row in sys.stdin:
    f = row.split()
    if f and f[0] == "L":
        lines.append(LineString([(float(f[1]), float(f[2])), (float(f[3]), float(f[4]))]))
    elif f and f[0] == "P":
        p = Point(float(f[1]), float(f[2]))
        worst = max(worst, min(l.distance(p) for l in lines))
print("%.6f" % worst)
)PY";

} // namespace

TEST(GuidelineAdjust, RealGlyphPointsLandOnTheirGuidelines)
{
    struct Font {
        const char *path;
        bool cubic;
    };
    const Font fonts[] = {{"/usr/share/fonts/opentype/freefont/FreeSerif.otf", true},
                          {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false}};
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    for (const Font &f : fonts) {
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(lib, f.path, 0, &face), 0) << f.path;
        ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, 'H'), FT_LOAD_NO_SCALE), 0);
        HlRecord r = hlGlyphRecord(face->glyph->outline, f.cubic, face->units_per_EM);
        ASSERT_TRUE(r);
        rwb_set_lsb(r.get(), 40);
        const int n = rwb_get_point_count(r.get());
        ASSERT_GT(n, 10);
        rwb_selection(r.get(), RWB_SELECTION_ALL);
        Set s;
        guidelines_add_horizontal(&s.g, 0);
        guidelines_add_horizontal(&s.g, 320);
        guidelines_add_horizontal(&s.g, 680);
        guidelines_add_vertical(&s.g, 90);
        guidelines_add_vertical(&s.g, 610);
        guidelines_add_diagonal(&s.g, 0, 0, 100, 300);
        const float off = float(rwb_get_lsb(r.get())) - rwb_get_xmin(r.get());
        const ZovGlAdjustParam p = adjust(3);
        ASSERT_EQ(rwb_gl_adjust(r.get(), &s.g, &p), 0);
        std::ostringstream in;
        in << "L -5000 0 5000 0\nL -5000 320 5000 320\nL -5000 680 5000 680\n"
           << "L 90 -5000 90 5000\nL 610 -5000 610 5000\nL -2000 -6000 2000 6000\n";
        for (int i = 0; i < n; ++i)
            in << "P " << r->x[i] + off << ' ' << r->y[i] << '\n';
        const std::string out = shapelyRun(kShapelyNearest, in.str());
        ASSERT_FALSE(out.empty()) << "shapely did not answer";
        EXPECT_LT(std::stod(out), 1e-3) << f.path;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
}

namespace {

// Reads the font path and "Q x y dx dy" lines: for each, the segments of
// the glyph's source outline passing within a unit of (x, y), and the
// smallest angle in degrees between (dx, dy) and their derivative there
// (as lines: either sense). Prints the largest such angle, or 999 when a
// point lies on no segment.
const char *kDerivativeOracle = R"PY(
import sys, math
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.basePen import decomposeQuadraticSegment
font = TTFont(sys.argv[1]); gs = font.getGlyphSet()
pen = DecomposingRecordingPen(gs); gs[font.getBestCmap()[ord(sys.argv[2])]].draw(pen)
segs, cur, start = [], None, None
for op, args in pen.value:
    if op == "moveTo": cur = start = args[0]
    elif op == "lineTo": segs.append((cur, args[0])); cur = args[0]
    elif op == "qCurveTo":
        for c, p in decomposeQuadraticSegment(list(args)):
            segs.append((cur, c, p)); cur = p
    elif op == "closePath" and cur != start: segs.append((cur, start)); cur = start
def at(s, t):
    if len(s) == 2:
        (x0, y0), (x1, y1) = s
        return (x0 + t * (x1 - x0), y0 + t * (y1 - y0)), (x1 - x0, y1 - y0)
    (x0, y0), (cx, cy), (x1, y1) = s
    u = 1 - t
    p = (u * u * x0 + 2 * u * t * cx + t * t * x1, u * u * y0 + 2 * u * t * cy + t * t * y1)
    return p, (2 * u * (cx - x0) + 2 * t * (x1 - cx), 2 * u * (cy - y0) + 2 * t * (y1 - cy))
worst = 0.0
for row in sys.stdin:
    f = row.split()
    if not f or f[0] != "Q": continue
    x, y, dx, dy = map(float, f[1:])
    best = 999.0
    for s in segs:
        for i in range(2001):
            p, d = at(s, i / 2000)
            if math.hypot(p[0] - x, p[1] - y) <= 1.0 and math.hypot(*d) > 0:
                a = abs(math.degrees(math.atan2(dy, dx) - math.atan2(d[1], d[0]))) % 180
                best = min(best, a, 180 - a)
    worst = max(worst, best)
print("%.4f" % worst)
)PY";

} // namespace

TEST(GuidelineTangents, RealGlyphDirectionsFollowTheSourceCurve)
{
    const char *path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, path, 0, &face), 0);
    ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, 'D'), FT_LOAD_NO_SCALE), 0);
    const int unit = face->units_per_EM;
    HlRecord r = hlGlyphRecord(face->glyph->outline, false, unit);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    ASSERT_TRUE(r);
    ASSERT_EQ(rwb_convert(r.get(), unit, RWB_FORMAT_ZR), 0);
    const int n = rwb_get_point_count(r.get());
    const int16_t *t = r->types;
    // Every corner paired with every curve point of the outer contour.
    int first = 0, last = 0, contour = 0;
    ASSERT_EQ(pointcontour(0, rwb_get_contours(r.get()), &first, &last, &contour), 0);
    std::ostringstream in;
    int pairs = 0;
    for (int p = first; p < last; ++p) {
        const int tp = p == first ? t[last] : t[p];
        if (tp != 13)
            continue;
        for (int q = first + 1; q < last; ++q) {
            if (t[q] != 14)
                continue;
            Directions d = tangents(r.get(), p, q);
            ASSERT_EQ(d.status, 0) << p << "," << q;
            in << "Q " << r->x[p] << ' ' << r->y[p] << ' ' << d.fdx << ' ' << d.fdy << '\n';
            in << "Q " << r->x[q] << ' ' << r->y[q] << ' ' << d.sdx << ' ' << d.sdy << '\n';
            ++pairs;
        }
    }
    ASSERT_GT(pairs, 4);
    ASSERT_LT(n, 400);
    const std::string out = shapelyRun(std::string("import sys; sys.argv = [\"\", \"") + path + "\", \"D\"]\n"
                                           + kDerivativeOracle,
                                       in.str());
    ASSERT_FALSE(out.empty()) << "fontTools did not answer";
    EXPECT_LT(std::stod(out), 1.0) << pairs << " pairs";
}
