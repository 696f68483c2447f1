// The merge back-end: where each adjustment puts the source and the
// origin and advance lines it leaves, on small fixtures worked out by hand,
// and a CFF glyph merged into a TrueType glyph measured by fontTools.
#include "merge.h"
#include "hlrecordglyphs.h"
#include "kyvcorrfixtures.h"
#include "rwbconvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

const double kPi = 3.14159265358979;

// Target: a square over x 100..300, y 0..200, origin line 0, advance 500:
// its extent's centre and centroid at 200, its advance's centre at 250.
HlRecord target()
{
    HlRecord r = hlRecordOf(RWB_FORMAT_BE, 1000, {12, 13, 13, 13, 13}, {100, 300, 300, 100, 100},
                            {0, 0, 200, 200, 0});
    rwb_set_lsb(r.get(), 100);
    rwb_set_width(r.get(), 500);
    return r;
}

// Source: a right triangle over x 50..200, origin line 0, advance 250: its
// extent's centre at 125, its advance's at 125, its centroid at 100.
HlRecord source(int format = RWB_FORMAT_BE)
{
    HlRecord r = hlRecordOf(format, 1000, {12, 13, 13, 13}, {50, 200, 50, 50}, {0, 0, 300, 0});
    rwb_set_lsb(r.get(), 50);
    rwb_set_width(r.get(), 250);
    return r;
}

struct Merged {
    int status = -1;
    float originLine = 0, width = 0, dx = 0, dy = 0;
    bool targetKept = false;
    std::string out;
};

// Merges and reads back where the source went (its first point started at
// 50, 0) and the lines left.
Merged merge(RwbCharacter *t, const RwbCharacter *s, unsigned mode, float x, float y, int keep, float yoff,
             double angle = 0)
{
    const int nT = rwb_get_point_count(t);
    const std::vector<float> tx(t->x, t->x + nT), ty(t->y, t->y + nT);
    testing::internal::CaptureStdout();
    Merged m;
    m.status = rwb_merge(t, s, &mode, &x, &y, &keep, &yoff, &angle);
    m.out = testing::internal::GetCapturedStdout();
    const int n = rwb_get_point_count(t);
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    rwbBoxOfPoints(t->types, t->x, t->y, n, &xmin, &xmax, &ymin, &ymax);
    m.originLine = xmin - float(rwb_get_lsb(t));
    m.width = float(rwb_get_width(t));
    if (n > nT) {
        m.dx = t->x[nT] - 50;
        m.dy = t->y[nT];
    }
    m.targetKept = std::vector<float>(t->x, t->x + nT) == tx && std::vector<float>(t->y, t->y + nT) == ty;
    return m;
}

TEST(Merge, AdjustmentsPlaceTheSourceAndSetTheLines)
{
    struct Case {
        unsigned mode;
        float x, y;
        int keep;
        float dx, originLine, width;
    } cases[] = {
        // Keep width off: the lines the table gives.
        {0, 0, 0, 0, 0, 0, 250},      // source origin on the target's, its advance
        {1, 0, 0, 0, 250, 250, 250},  // advance lines together
        {2, 0, 0, 0, 500, 0, 750},    // the source follows: both advances
        {3, 0, 0, 0, -250, -250, 750}, // the source precedes: both advances
        {4, 0, 0, 0, 75, 75, 250},    // extents' centres 200 and 125
        {5, 0, 0, 0, 125, 125, 250},  // advances' centres 250 and 125
        {6, 30, 0, 0, 30, 0, 500},    // numeric: the lines stay
        {6, 0, 0, 0, 0, 0, 500},
        {7, 0, 0, 0, 100, 100, 250},  // centroids 200 and 100
        {6, -1234, -1234, 0, 100, 100, 250}, // the automatic centroid mode
        {9, 0, 0, 0, 0, 0, 500},      // no such switch: no shift, lines kept
        // Keep width on: the target's lines, whatever the placement.
        {0, 0, 0, 1, 0, 0, 500},
        {1, 0, 0, 1, 250, 0, 500},
        {2, 0, 0, 1, 500, 0, 500},
        {3, 0, 0, 1, -250, 0, 500},
        {4, 0, 0, 1, 75, 0, 500},
        {5, 0, 0, 1, 125, 0, 500},
        {6, 30, 0, 1, 30, 0, 500},
        {7, 0, 0, 1, 100, 0, 500},
    };
    for (const Case &c : cases) {
        HlRecord t = target(), s = source();
        const Merged m = merge(t.get(), s.get(), c.mode, c.x, c.y, c.keep, 0);
        SCOPED_TRACE(testing::Message() << "switch " << c.mode << " x " << c.x << " keep " << c.keep);
        ASSERT_EQ(m.status, 0);
        EXPECT_EQ(rwb_get_point_count(t.get()), 9);
        EXPECT_TRUE(m.targetKept);
        EXPECT_NEAR(m.dx, c.dx, 1e-3);
        EXPECT_EQ(m.dy, 0);
        EXPECT_NEAR(m.originLine, c.originLine, 1e-3);
        EXPECT_NEAR(m.width, c.width, 1e-3);
        EXPECT_EQ(m.out, c.mode == 9 ? "bad adjustment switch 9\n" : "");
    }
}

TEST(Merge, VerticalOffsetMovesTheSourceOnceAndAddsToTheNumericY)
{
    struct Case {
        unsigned mode;
        float y, yoff, dy;
    } cases[] = {{0, 0, 100, 100}, {6, 50, 100, 150}, {6, 50, 0, 50}, {4, 0, -40, -40}, {7, 0, 100, 100}};
    for (const Case &c : cases) {
        HlRecord t = target(), s = source();
        const Merged m = merge(t.get(), s.get(), c.mode, 0, c.y, 0, c.yoff);
        ASSERT_EQ(m.status, 0);
        EXPECT_NEAR(m.dy, c.dy, 1e-3) << "switch " << c.mode;
    }
}

TEST(Merge, ItalicOutlinesAreMeasuredUpright)
{
    // Both glyphs slanted by 12 degrees merge to the slanted upright merge.
    const double a = 12 * kPi / 180;
    HlRecord upright = target(), s0 = source();
    ASSERT_EQ(merge(upright.get(), s0.get(), 4, 0, 0, 1, 0).status, 0);
    HlRecord t = target(), s = source();
    const int nt = rwb_get_point_count(t.get()), ns = rwb_get_point_count(s.get());
    EXPECT_EQ(xslant(&nt, t->x, t->y, &a), 0);
    EXPECT_EQ(xslant(&ns, s->x, s->y, &a), 0);
    ASSERT_EQ(merge(t.get(), s.get(), 4, 0, 0, 1, 0, a).status, 0);
    ASSERT_EQ(rwb_get_point_count(t.get()), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(t->x[i], upright->x[i] + upright->y[i] * std::tan(a), 1e-3) << i;
        EXPECT_NEAR(t->y[i], upright->y[i], 1e-3) << i;
    }
    // A quarter turn or more either way shears nothing.
    for (double q : {kPi / 2, -kPi / 2, 2.0, -3.0}) {
        float x[2] = {10, 20}, y[2] = {100, 200};
        const int two = 2;
        EXPECT_EQ(xslant(&two, x, y, &q), 1);
        EXPECT_EQ(x[0], 10);
        EXPECT_EQ(x[1], 20);
        HlRecord tq = target(), sq = source();
        const Merged m = merge(tq.get(), sq.get(), 4, 0, 0, 0, 0, q);
        EXPECT_NEAR(m.dx, 75, 1e-3);
        EXPECT_NEAR(m.originLine, 75, 1e-3);
    }
}

TEST(Merge, RefusalsLeaveTheTargetAsItWas)
{
    // Too little capacity, a bitmap or an unset format on either side.
    struct Case {
        int targetFormat, sourceFormat;
        bool shortCapacity;
    } cases[] = {{RWB_FORMAT_BE, RWB_FORMAT_BE, true},
                 {RWB_FORMAT_BITMAP, RWB_FORMAT_BE, false},
                 {RWB_FORMAT_BE, RWB_FORMAT_BITMAP, false},
                 {RWB_FORMAT_BE, RWB_FORMAT_UNSET, false},
                 {RWB_FORMAT_UNSET, RWB_FORMAT_QQ, false}};
    for (const Case &c : cases) {
        HlRecord t = target(), s = source(c.sourceFormat);
        rwb_set_format(t.get(), c.targetFormat);
        if (c.shortCapacity)
            ASSERT_EQ(rwb_resize_points(t.get(), 2, 5 + 3), 0);
        const Merged m = merge(t.get(), s.get(), 0, 0, 0, 0, 0);
        EXPECT_EQ(m.status, 1);
        EXPECT_EQ(rwb_get_point_count(t.get()), 5);
        EXPECT_TRUE(m.targetKept);
        EXPECT_EQ(rwb_get_width(t.get()), 500);
        EXPECT_EQ(rwb_get_lsb(t.get()), 100);
    }
    // Exactly enough room merges.
    HlRecord t = target(), s = source();
    ASSERT_EQ(rwb_resize_points(t.get(), 2, 9), 0);
    EXPECT_EQ(merge(t.get(), s.get(), 0, 0, 0, 0, 0).status, 0);
    EXPECT_EQ(rwb_get_point_count(t.get()), 9);
}

TEST(Merge, CentroidOfNoAreaFallsBackToTheExtentsCentres)
{
    // A source that is one straight line, and an empty target.
    HlRecord t = target();
    HlRecord flat = hlRecordOf(RWB_FORMAT_BE, 1000, {12, 13, 13, 13}, {50, 120, 200, 50}, {0, 0, 0, 0});
    rwb_set_lsb(flat.get(), 50);
    rwb_set_width(flat.get(), 250);
    Merged m = merge(t.get(), flat.get(), 7, 0, 0, 0, 0);
    ASSERT_EQ(m.status, 0);
    EXPECT_NEAR(m.dx, 75, 1e-3);
    EXPECT_NEAR(m.originLine, 75, 1e-3);
    EXPECT_EQ(std::count(m.out.begin(), m.out.end(), '\n'), 1) << m.out;

    HlRecord empty(rwb_new());
    rwb_set_unit(empty.get(), 1000);
    rwb_set_format(empty.get(), RWB_FORMAT_BE);
    rwb_set_width(empty.get(), 300);
    HlRecord s = source();
    m = merge(empty.get(), s.get(), 6, -1234, -1234, 0, 0);
    ASSERT_EQ(m.status, 0);
    EXPECT_EQ(rwb_get_point_count(empty.get()), 4);
    EXPECT_EQ(std::count(m.out.begin(), m.out.end(), '\n'), 1) << m.out;
}

// The glyph of a character as a record with its metrics, in font units.
HlRecord fontGlyph(const char *path, char c, bool cubic, int *unit)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    HlRecord r;
    if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, path, 0, &face) == 0) {
        *unit = face->units_per_EM;
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(c)), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
            r = hlGlyphRecord(face->glyph->outline, cubic, *unit);
            rwb_set_lsb(r.get(), double(rwb_get_xmin(r.get())));
            rwb_set_width(r.get(), double(face->glyph->metrics.horiAdvance));
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return r;
}

TEST(Merge, CffGlyphIntoTrueTypeGlyphAgreesWithFontTools)
{
    // FreeSerif's "o" (cubic, 1000 units) into DejaVuSans' "l" (quadratic,
    // 2048 units): converted and rescaled. fontTools measures the result's
    // bounds and places the two glyphs' own bounds as each switch says.
    int unitL = 0, unitO = 0;
    HlRecord l = fontGlyph("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 'l', false, &unitL);
    HlRecord o = fontGlyph("/usr/share/fonts/opentype/freefont/FreeSerif.otf", 'o', true, &unitO);
    ASSERT_TRUE(l && o);
    ASSERT_EQ(unitL, 2048);
    ASSERT_EQ(unitO, 1000);
    std::ostringstream in;
    std::vector<float> widths;
    for (unsigned mode = 0; mode <= 7; ++mode) {
        HlRecord t(rwb_clone(l.get()));
        const Merged m = merge(t.get(), o.get(), mode, mode == 6 ? 100.0f : 0.0f, mode == 6 ? -30.0f : 0.0f, 0,
                               mode == 3 ? 50.0f : 0.0f);
        ASSERT_EQ(m.status, 0) << mode;
        EXPECT_EQ(rwb_kxytype(t.get()), RWB_FORMAT_QQ);
        widths.push_back(m.width);
        in << "M " << mode << ' ' << m.width << ' ' << rwb_get_lsb(t.get()) << '\n';
        const int n = rwb_get_point_count(t.get());
        for (int i = 0; i < n; ++i)
            in << "P " << t->types[i] << ' ' << t->x[i] << ' ' << t->y[i] << '\n';
    }
    const std::string out = corrOracle(R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.statisticsPen import StatisticsPen
from fontTools.pens.transformPen import TransformPen

def glyph(path, ch, scale):
    f = TTFont(path)
    gs = f.getGlyphSet()
    name = f.getBestCmap()[ord(ch)]
    b = BoundsPen(gs); s = StatisticsPen(gs)
    gs[name].draw(TransformPen(b, (scale, 0, 0, scale, 0, 0)))
    gs[name].draw(TransformPen(s, (scale, 0, 0, scale, 0, 0)))
    adv, lsb = f['hmtx'][name]
    return b.bounds, adv * scale, s.meanX

(lx0, ly0, lx1, ly1), lw, lc = glyph('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 'l', 1)
(ox0, oy0, ox1, oy1), ow, oc = glyph('/usr/share/fonts/opentype/freefont/FreeSerif.otf', 'o', 2.048)
runs = []
for line in sys.stdin:
    v = line.split()
    if v[0] == 'M':
        runs.append((int(v[1]), float(v[2]), []))
    else:
        runs[-1][2].append((int(v[1]), float(v[2]), float(v[3])))
for mode, width, pts in runs:
    b = BoundsPen(None)
    i = 0
    while i < len(pts):
        t, x, y = pts[i]
        if t == 12:
            if i: b.closePath()
            b.moveTo((x, y)); i += 1
        elif t == 14:
            b.qCurveTo((x, y), pts[i + 1][1:]); i += 2
        else:
            b.lineTo((x, y)); i += 1
    b.closePath()
    # Origin lines of both at 0; advance lines at their advances.
    dy = 0
    if mode == 0: dx, w = 0, ow
    elif mode == 1: dx, w = lw - ow, ow
    elif mode == 2: dx, w = lw, lw + ow
    elif mode == 3: dx, w, dy = -ow, lw + ow, 50
    elif mode == 4: dx, w = (lx0 + lx1) / 2 - (ox0 + ox1) / 2, ow
    elif mode == 5: dx, w = lw / 2 - ow / 2, ow
    elif mode == 6: dx, w, dy = 100, lw, -30
    else: dx, w = lc - oc, ow
    e = (min(lx0, ox0 + dx), min(ly0, oy0 + dy), max(lx1, ox1 + dx), max(ly1, oy1 + dy))
    print(mode, *b.bounds, *e, w)
)",
                                         in.str());
    ASSERT_FALSE(out.empty()) << "fontTools on /usr/bin/python3";
    std::istringstream r(out);
    for (unsigned mode = 0; mode <= 7; ++mode) {
        unsigned m = 99;
        double got[4], want[4], width = 0;
        r >> m >> got[0] >> got[1] >> got[2] >> got[3] >> want[0] >> want[1] >> want[2] >> want[3] >> width;
        ASSERT_EQ(m, mode);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], want[k], 1.0) << "switch " << mode << " bound " << k;
        EXPECT_NEAR(widths[mode], width, 1.0) << "switch " << mode;
    }
}

} // namespace
