/*
 * Checks the numbers a glyph object derives from its font: edges, advance and cell size, the
 * mapping from font units to device, the rectangles drawn from them, and anchor points. An
 * in-memory font stands behind the glyph and returns whatever metrics the running test stored in
 * it. Each test goes through the fixture's load, which stores the metrics, binds the glyph to the
 * font and picks glyph 1; cell geometry and then the device mapping are set on top of that where a
 * case needs them. The expected values in the tables are worked out from the metrics by hand, so
 * changing a metric means reworking the rows that use it.
 */
#include "qzovffcharacter.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovoutline.h"

#include <gtest/gtest.h>

#include <QRectF>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// One font of 1000 units with a 1200-unit font box and glyphs whose
// metrics the test sets; outlines are a square of four points and a
// point off it.
class MetricFont : public QZOVffFile, public QZOVffFont
{
public:
    MetricFont() : QZOVffFile(QStringLiteral("/fonts/metric.otf")) { setFileKind(11); }
    int fontCount() override { return 1; }
    int glyphCount(int) override { return 4; }
    // The outline kind comes from a member, so a test can turn the same font into a TrueType or
    // CFF one. The tests that change it do so before load.
    int fontFlags(int) override { return FlagSfnt | outlines; }
    // Glyph ids 0 to 3 are their own index and anything else gives -1; gid is the inverse and
    // answers an index outside that range with a default ZOVGid.
    int charIndex(ZOVGid g, int) override { return g.number() >= 0 && g.number() < 4 ? int(g.number()) : -1; }
    ZOVGid gid(int charIndex, int) override
    {
        return charIndex >= 0 && charIndex < 4 ? ZOVGid(uint32_t(charIndex)) : ZOVGid();
    }
    bool fontMetrics(int, double *upem, double *xMin, double *yMin, double *xMax, double *yMax, double *ascender,
                     double *descender, double *typoAscender, double *typoDescender, double *winAscent,
                     double *winDescent, int *flags) override
    {
        const double v[] = {1000, -100, -200, 1100, 1000, 800, -250, 750, -240, 950, 260};
        // The pointers stand in the same order as the values above, since the loop pairs them by
        // position. A caller may pass null for a value it does not want.
        double *outs[] = {upem, xMin, yMin, xMax, yMax, ascender, descender, typoAscender, typoDescender,
                          winAscent, winDescent};
        for (int i = 0; i < 11; ++i)
            if (outs[i])
                *outs[i] = v[i];
        if (flags)
            *flags = fontFlags(0);
        return true;
    }
    // Both indexes are ignored: every glyph has the metrics the test stored last.
    bool glyphMetrics(int, int, double *lsb, double *rsb, double *tsb, double *bsb, double *xMin, double *yMin,
                      double *xMax, double *yMax) override
    {
        const double v[] = {metrics.lsb, metrics.rsb, metrics.tsb, metrics.bsb,
                            metrics.xMin, metrics.yMin, metrics.xMax, metrics.yMax};
        double *outs[] = {lsb, rsb, tsb, bsb, xMin, yMin, xMax, yMax};
        for (int i = 0; i < 8; ++i)
            if (outs[i])
                *outs[i] = v[i];
        return true;
    }
    // The same six points in font units come back whatever glyph or size is asked for, as a new
    // object on each call.
    QZOVOutline *outline(int, int, int, int, double, double, unsigned) override
    {
        // Point 4 repeats point 0 to close the square, so points 0 to 3 already span its whole
        // box. Point 5 has fractions in both coordinates, which lets the anchor tests tell
        // truncation from rounding.
        const float x[] = {100, 500, 500, 100, 100, -10.7f};
        const float y[] = {0, 0, 600, 600, 0, 333.9f};
        const short types[] = {12, 13, 13, 13, 13, 12};
        return new QZOVBezierOutline(6, x, y, types, nullptr, 610, 50, 1000, 100, 1000);
    }

    // In order lsb, rsb, tsb, bsb, then the box xMin, yMin, xMax, yMax. These defaults last only
    // until load replaces them.
    QZOVffCharacter::GlyphMetrics metrics{50.5, 60, 100, 150, 50, 0, 550, 700};
    int outlines = FlagCffOutlines;
};

// The font is declared before the glyph that is given its address, so it is built first and
// destroyed last.
struct Geometry : ::testing::Test {
    MetricFont font;
    QZOVffCharacter g;
    void load(const QZOVffCharacter::GlyphMetrics &m)
    {
        // The metrics go in before the glyph is bound and selected, so that what the glyph reads
        // from the font is the current case. A failed assertion here leaves only load, not the
        // test that called it.
        font.metrics = m;
        g.setFontInfo(&font, 0);
        g.setCharInfo(1);
        ASSERT_EQ(g.glyphState(), 0);
    }
};

TEST_F(Geometry, LinesWithAndWithoutCellGeometry)
{
    // The advance is lsb + box width + rsb = 50 + 500 + 60 = 610, the top edge yMax + tsb = 800
    // and the bottom edge yMin - bsb = -150, which makes the cell 950 high.
    load({50, 60, 100, 150, 50, 0, 550, 700});
    struct Line {
        const char *name;
        std::function<double()> value;
        double plain, shifted; // shifted: x shift 5, y shift 10, right extra 7, bottom extra 3
    } lines[] = {
        {"leftExtent", [&] { return g.leftExtent(); }, 50, 55},
        {"rightExtent", [&] { return g.rightExtent(); }, 60, 62},
        {"topExtent", [&] { return g.topExtent(); }, 100, 90},
        {"bottomExtent", [&] { return g.bottomExtent(); }, 150, 163},
        {"originX", [&] { return g.originX(); }, 0, -5},
        {"leftEdgeX", [&] { return g.leftEdgeX(); }, 0, -5},
        {"advanceX", [&] { return g.advanceX(); }, 610, 612},
        {"topY", [&] { return g.topY(); }, 800, 790},
        {"bottomY", [&] { return g.bottomY(); }, -150, -163},
        {"baselineY", [&] { return g.baselineY(); }, 0, -10},
        {"ascenderY", [&] { return g.ascenderY(); }, 800, 790},
        {"descenderY", [&] { return g.descenderY(); }, -250, -260},
        {"typoAscenderY", [&] { return g.typoAscenderY(); }, 750, 740},
        {"typoDescenderY", [&] { return g.typoDescenderY(); }, -240, -250},
        {"winAscentY", [&] { return g.winAscentY(); }, 950, 940},
        {"winDescentDepth", [&] { return g.winDescentDepth(); }, 260, 270},
        {"fontTopY", [&] { return g.fontTopY(); }, 1000, 990},
        {"fontBottomY", [&] { return g.fontBottomY(); }, -200, -210},
        {"cellWidth", [&] { return g.cellWidth(); }, 610, 617},
        {"cellHeight", [&] { return g.cellHeight(); }, 950, 953},
    };
    // The table holds functions rather than values, so the second loop reads the same lines again
    // after the cell geometry has changed.
    for (const Line &l : lines)
        EXPECT_EQ(l.value(), l.plain) << l.name;
    // The shifts move the origin, so lines lie at their old place minus the shift, while the
    // extras widen the cell. The advance becomes 610 - 5 + 7 = 612 and the width 612 + 5 = 617;
    // the bottom becomes -150 - 10 - 3 = -163 and the height 790 + 163 = 953. winDescentDepth
    // counts downwards as a positive number, so it grows from 260 to 270.
    g.setCellGeometry(5, 10, 7, 3);
    for (const Line &l : lines)
        EXPECT_EQ(l.value(), l.shifted) << l.name;
    // The y scale is negative because device y grows downwards, yet the height on the device must
    // come out positive.
    g.paintMapping().setUnitScale(0.5, -0.25);
    EXPECT_DOUBLE_EQ(g.cellWidthOnDevice(), 617 * 0.5 / 1);
    EXPECT_DOUBLE_EQ(g.cellHeightOnDevice(), 953 * 0.25);
}

TEST_F(Geometry, UpdateMappingPlacesTheReferencePoint)
{
    load({50, 60, 100, 150, 50, 0, 550, 700});
    // This has to come before the table, whose reference points are computed from the shifted
    // lines when it is built. In mode 3 the point is (612 - 5 - 1000) / 2 = -196.5 at the top
    // edge: the left side of an em centred on the glyph's extent.
    g.setCellGeometry(5, 10, 7, 3);
    struct Case {
        int mode;
        double rx, ry;
    } cases[] = {
        {1, g.originX(), g.baselineY()},
        {0, g.originX(), g.baselineY()},
        {2, g.advanceX(), g.baselineY()},
        {3, (g.advanceX() + g.originX() - 1000) / 2, g.topY()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // The first pair is the device point the reference point must land on, the second the
        // device size of one em across and down.
        g.updateMapping(120, 340, 300, 200, c.mode);
        double X = 0, Y = 0;
        g.paintMapping().toDevice(c.rx, c.ry, &X, &Y);
        EXPECT_NEAR(X, 120, 1e-9);
        EXPECT_NEAR(Y, 340, 1e-9);
        EXPECT_EQ(g.paintMapping().zoomX(), 1000);
        // lo = -5, hi = 612: the extent centred in the em.
        EXPECT_DOUBLE_EQ(g.paintMapping().zoomOffsetX(), (1000 - 617) / 2.0 + 5);
        EXPECT_DOUBLE_EQ(g.paintMapping().zoomOffsetY(), 10);
        // Device y grows downwards.
        g.paintMapping().toDevice(c.rx, c.ry + 100, &X, &Y);
        // 100 units of a 1000-unit em at 200 device units per em are 20, upwards.
        EXPECT_NEAR(Y, 340 - 20, 1e-9);
    }
    // A new scale asks for the outline again while the pixel size follows it.
    ASSERT_NE(g.outline(), nullptr);
    ASSERT_FALSE(g.glyphFlags() & QZOVffCharacter::FlagOutlinePending);
    // Fetching the outline above cleared its pending flag, so the flags seen after this call come
    // from the change of scale.
    g.updateMapping(0, 0, 1, 1, 1);
    EXPECT_TRUE(g.glyphFlags() & QZOVffCharacter::FlagOutlinePending);
    EXPECT_TRUE(g.glyphFlags() & QZOVffCharacter::FlagImagePending);
    g.outline();
    // With a pixel size set explicitly, a later change of scale no longer asks for the outline. It
    // is fetched once more first, so that no earlier request is mistaken for one made by the last
    // updateMapping.
    g.setPixelSize(64, 64);
    g.outline();
    ASSERT_FALSE(g.glyphFlags() & QZOVffCharacter::FlagOutlinePending);
    g.updateMapping(0, 0, 2, 2, 1);
    EXPECT_FALSE(g.glyphFlags() & QZOVffCharacter::FlagOutlinePending);
}

TEST_F(Geometry, InsetRect)
{
    load({50, 60, 100, 150, 50, 0, 550, 700});
    struct Case {
        QRectF rect;
        int percent;
        double scale;
    } cases[] = {
        {QRectF(0, 0, 100, 100), 0, 83.33}, // the font box height limits
        {QRectF(0, 0, 100, 100), 20, 66.67},
        {QRectF(10, 20, 100, 300), 0, 100}, // the em width limits
        {QRectF(-40, 5, 100, 300), 50, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.percent);
        // The scale is the smaller of width per em and height per font box. A 100 by 100 rectangle
        // gives min(100, 100 / 1.2) = 83.33; 20 percent off leaves 80 and so 66.67. At 100 by 300
        // the height would allow 250, so the width decides with 100.
        g.insetRect(c.rect, c.percent);
        const QZOVPaintMapping &m = g.paintMapping();
        // The table holds the scales to two decimals, hence the wide tolerance.
        EXPECT_NEAR(m.unitScaleX(), c.scale, 0.005);
        EXPECT_DOUBLE_EQ(m.unitScaleY(), -m.unitScaleX());
        EXPECT_EQ(m.zoomX(), 1000);
        // The offset is the descender -250 with its sign turned, which puts the bottom of the em
        // square on the descender line.
        EXPECT_EQ(m.zoomOffsetY(), 250);
        // The glyph's horizontal extent and the font box sit in the middle.
        double X = 0, Y = 0;
        m.toDevice((g.originX() + g.advanceX()) / 2, (g.fontTopY() + g.fontBottomY()) / 2, &X, &Y);
        EXPECT_NEAR(X, c.rect.center().x(), 1e-9);
        EXPECT_NEAR(Y, c.rect.center().y(), 1e-9);
        // The em square is the image rectangle.
        const QRectF image = g.imageRect();
        EXPECT_NEAR(image.width(), m.unitScaleX(), 1e-9);
        EXPECT_NEAR(image.height(), m.unitScaleX(), 1e-9);
        m.toDevice(g.originX(), g.descenderY(), &X, &Y);
        EXPECT_NEAR(image.left(), X, 1e-9);
        EXPECT_NEAR(image.bottom(), Y, 1e-9);
    }
}

TEST_F(Geometry, AdvanceRectSpansOriginToAdvance)
{
    // 100 device units per em, the rectangle's origin at the font box's left.
    struct Case {
        QZOVffCharacter::GlyphMetrics metrics;
        double xAdvance; // the cell's advance adjustment
        double width, height;
    } cases[] = {
        {{50, 60, 100, 150, 50, 0, 550, 700}, 0, 61, 95}, // 610 units wide, 950 high
        {{50, 60, 100, 150, 50, 0, 550, 700}, 40, 65, 95},
        {{-250, -250, 100, 150, 50, 0, 550, 700}, 0, 0, 0}, // a mark without advance
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xAdvance);
        load(c.metrics);
        // The adjustment is a change in font units: 40 makes the advance 650, or 65 on the device
        // at 0.1 per unit.
        g.setCellGeometry(0, 0, c.xAdvance, 0);
        g.insetRect(QRectF(0, 0, 100, 300), 0);
        const QRectF r = g.advanceRect();
        EXPECT_NEAR(r.width(), c.width, 1e-9);
        // For the mark, -250 + 500 - 250 gives no advance, and the rectangle must count as empty.
        // The checks below are skipped then, so the height in that row is not compared.
        EXPECT_EQ(r.isEmpty(), c.width == 0);
        if (c.width == 0)
            continue;
        EXPECT_NEAR(r.height(), c.height, 1e-9);
        double X = 0, Y = 0;
        g.paintMapping().toDevice(g.originX(), g.topY(), &X, &Y);
        EXPECT_NEAR(r.left(), X, 1e-9);
        EXPECT_NEAR(r.top(), Y, 1e-9);
    }
}

TEST_F(Geometry, SelectionRectWidensFlatBoxes)
{
    QZOVffCharacter none;
    EXPECT_FALSE(none.selectionRect().isValid());
    load({50, 60, 100, 150, 50, 0, 550, 700});
    // The outline is fetched after this, because a new scale asks for it again. At one device unit
    // per em the square is only 0.4 by 0.6, so the tolerances below have to be tiny.
    g.updateMapping(0, 1000, 1, 1, 1);
    QZOVOutline *o = g.outline();
    ASSERT_NE(o, nullptr);
    const QZOVPaintMapping &m = g.paintMapping();
    const QRectF square(m.toDevice(QPointF(100, 600)), m.toDevice(QPointF(500, 0)));
    struct Case {
        uint32_t first, last;
        int mode;
        QRectF rect; // invalid: no box
    } cases[] = {
        {0, 1, QZOVOutlineSelection::Points, QRectF()}, // flat: the contour
        {2, 2, QZOVOutlineSelection::Points, QRectF()},
        {0, 3, QZOVOutlineSelection::Points, QRectF()},
        {1, 1, QZOVOutlineSelection::Contours, QRectF()},
        {1, 0, QZOVOutlineSelection::Points, QRectF()}, // nothing selected
    };
    // Four different selections lead to the same box: a flat pair, a single point, all four
    // corners and a contour. The fifth row keeps its invalid rectangle.
    cases[0].rect = cases[1].rect = cases[2].rect = cases[3].rect = square.normalized();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "-" << c.last << " mode " << c.mode);
        QZOVOutlineSelection s(c.mode);
        // A row whose first is above its last adds no range and leaves the selection empty.
        if (c.first <= c.last)
            s.addRange(c.first, c.last);
        o->setSelection(s);
        const QRectF r = g.selectionRect();
        EXPECT_EQ(r.isValid(), c.rect.isValid());
        if (c.rect.isValid()) {
            EXPECT_NEAR(r.left(), c.rect.left(), 1e-6);
            EXPECT_NEAR(r.right(), c.rect.right(), 1e-6);
            EXPECT_NEAR(r.top(), c.rect.top(), 1e-6);
            EXPECT_NEAR(r.bottom(), c.rect.bottom(), 1e-6);
        }
        // Asking for the rectangle must leave the selection mode of the outline as it was.
        EXPECT_EQ(o->selection().mode(), c.mode);
    }
    // The lone point 5 widens to the character box with its side bearings.
    QZOVOutlineSelection lone(QZOVOutlineSelection::Points);
    // Widening to the contour does not help here, since point 5 has no other point to span a box
    // with.
    lone.add(5);
    o->setSelection(lone);
    const QRectF r = g.selectionRect();
    EXPECT_TRUE(r.isValid());
    EXPECT_LT(r.left(), m.toDevice(QPointF(-10, 0)).x());
    EXPECT_EQ(o->selection().mode(), QZOVOutlineSelection::Points);
    // At character level even an empty selection has the character box.
    o->setSelection(QZOVOutlineSelection(QZOVOutlineSelection::Glyph));
    EXPECT_TRUE(g.selectionRect().isValid());
}

bool same(const QZOVffCharacter::AnchorPoint &a, const QZOVffCharacter::AnchorPoint &b)
{
    return a.x == b.x && a.y == b.y && a.label == b.label && a.data == b.data;
}

TEST_F(Geometry, AnchorDefaults)
{
    // lsb 50.5 puts the origin of a TrueType glyph at -0.5, which rounds
    // away from zero.
    font.outlines = QZOVffFont::FlagTrueTypeOutlines;
    // With the half-unit metrics the advance edge is -0.5 + 611 = 610.5 and rounds to 611, the top
    // 800.5 to 801 and the bottom -150.5 to -151. Type 2 swaps the ends of type 1, type 3 takes
    // top and bottom, and type 7 gives the same as type 1.
    struct Case {
        QZOVffCharacter::GlyphMetrics metrics;
        int type;
        QZOVffCharacter::AnchorPoint first, second;
    } cases[] = {
        {{50, 60, 100, 150, 50, 0, 550, 700}, 1, {0, 0, 0, 0}, {610, 0, 0, 0}},
        {{50, 60, 100, 150, 50, 0, 550, 700}, 2, {610, 0, 0, 0}, {0, 0, 0, 0}},
        {{50, 60, 100, 150, 50, 0, 550, 700}, 3, {0, 800, 0, 0}, {0, -150, 0, 0}},
        {{50, 60, 100, 150, 50, 0, 550, 700}, 7, {0, 0, 0, 0}, {610, 0, 0, 0}},
        {{50.5, 60.5, 100.5, 150.5, 50, 0, 550, 700}, 1, {-1, 0, 0, 0}, {611, 0, 0, 0}},
        {{50.5, 60.5, 100.5, 150.5, 50, 0, 550, 700}, 3, {-1, 801, 0, 0}, {-1, -151, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.metrics.lsb << " type " << c.type);
        // Loading again must also drop the anchors added in the previous round, or the defaults
        // would not show.
        load(c.metrics);
        EXPECT_TRUE(same(g.firstAnchorPoint(c.type), c.first));
        EXPECT_TRUE(same(g.secondAnchorPoint(c.type), c.second));
        // One stored anchor replaces only the first default; the second stays computed until
        // another anchor is stored.
        g.addAnchorPoint(3, 4, 5, 6);
        EXPECT_TRUE(same(g.firstAnchorPoint(c.type), {3, 4, 5, 6}));
        EXPECT_TRUE(same(g.secondAnchorPoint(c.type), c.second));
        g.appendAnchorPoint({7, 8, 9, 10});
        EXPECT_TRUE(same(g.secondAnchorPoint(c.type), {7, 8, 9, 10}));
    }
}

TEST_F(Geometry, AnchorSetters)
{
    load({50, 60, 100, 150, 50, 0, 550, 700});
    typedef std::vector<QZOVffCharacter::AnchorPoint> List;
    // The three anchors differ in every field, so a setter that mixes up fields or positions
    // shows.
    const QZOVffCharacter::AnchorPoint a{1, 2, 3, 4}, b{5, 6, 7, 8}, c{9, 10, 11, 12};
    struct Case {
        const char *what;
        List before;
        std::function<void()> set;
        List after;
    } cases[] = {
        {"first on empty", {}, [&] { g.setAnchorPoint(a); }, {a}},
        {"first overwrites", {b, c}, [&] { g.setAnchorPointFields(1, 2, 3, 4); }, {a, c}},
        {"second on empty takes the default first", {}, [&] { g.setSecondAnchorPoint(b); }, {{0, 0, 0, 0}, b}},
        {"second after one appends", {a}, [&] { g.setSecondAnchorPointFields(5, 6, 7, 8); }, {a, b}},
        {"second overwrites the last", {a, b, c}, [&] { g.setSecondAnchorPoint(a); }, {a, b, a}},
        {"whole list", {a}, [&] { g.setAnchorPoints({c, b}); }, {c, b}},
        {"clear", {a, b}, [&] { g.clearAnchorPoints(); }, {}},
        {"at a point, truncated", {a}, [&] { g.addAnchorPointAtPoint(5, 7, 8); }, {a, {-10, 333, 7, 8}}},
        {"at the last point", {}, [&] { g.addAnchorPointAtPoint(2, 0, 0); }, {{500, 600, 0, 0}}},
        {"past the points", {a}, [&] { g.addAnchorPointAtPoint(6, 7, 8); }, {a}},
        {"far past the points", {a}, [&] { g.addAnchorPointAtPoint(1 << 30, 7, 8); }, {a}},
        {"before the points", {a}, [&] { g.addAnchorPointAtPoint(-1, 7, 8); }, {a}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Each row starts from its own list, so the rows do not depend on their order. Setting the
        // second anchor replaces the last entry of a longer list, not the one at index 1. Point
        // coordinates are cut towards zero, -10.7 to -10 and 333.9 to 333, and an index outside 0
        // to 5 leaves the list alone.
        g.setAnchorPoints(k.before);
        k.set();
        const List &got = g.anchorPoints();
        ASSERT_EQ(got.size(), k.after.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(same(got[i], k.after[i])) << i << ": " << got[i].x << "," << got[i].y;
    }
    // Without a glyph there is no outline to take a point from.
    QZOVffCharacter none;
    none.addAnchorPointAtPoint(0, 1, 1);
    EXPECT_TRUE(none.anchorPoints().empty());
}

TEST_F(Geometry, AnchorsBetweenGlyphBoxAndOrigin)
{
    // lsb - xMin = 0.5 in a TrueType glyph: halves round away from zero.
    font.outlines = QZOVffFont::FlagTrueTypeOutlines;
    load({50.5, 60, 100, 150, 50, 0, 550, 700});
    // Going from the glyph adds 0.5 and going to it subtracts 0.5, each rounded: 2 gives 2.5 and
    // so 3, or 1.5 and so 2. With a half-unit offset the two are not inverses: 0 goes to 1, and 1
    // comes back as 1.
    struct Case {
        int32_t x, from, to;
    } cases[] = {{2, 3, 2}, {-3, -3, -4}, {0, 1, -1}, {100, 101, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        const QZOVffCharacter::AnchorPoint a{c.x, 7, 8, 9};
        EXPECT_TRUE(same(g.anchorFromGlyph(a), {c.from, 7, 8, 9}));
        EXPECT_TRUE(same(g.anchorToGlyph(a), {c.to, 7, 8, 9}));
    }
}

TEST_F(Geometry, CffGlyphsSitOnTheCharstringOrigin)
{
    // A CFF charstring draws from its own origin whatever the hmtx lsb says;
    // a TrueType glyph sits at xMin - lsb. The advance stays lsb + rsb +
    // xMax - xMin from the origin.
    struct Case {
        int outlines;
        double lsb, xShift, originX, advanceX, anchorFrom;
    } cases[] = {
        {QZOVffFont::FlagTrueTypeOutlines, 51, 0, -1, 610, 101},
        {QZOVffFont::FlagCffOutlines, 51, 0, 0, 611, 100},
        {QZOVffFont::FlagCffOutlines, 49, 0, 0, 609, 100},
        {QZOVffFont::FlagCffOutlines, 50, 0, 0, 610, 100},
        {QZOVffFont::FlagCffOutlines, 51, 10, -10, 601, 100},
        {QZOVffFont::FlagTrueTypeOutlines | QZOVffFont::FlagCffOutlines, 51, 0, -1, 610, 101},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.outlines << " lsb " << c.lsb << " shift " << c.xShift);
        // With lsb 51 and xMin 50 the origin is -1 for TrueType and 0 for CFF, and a font with
        // both flags counts as TrueType. A cell shift moves origin and advance but not the anchor
        // offset, so 100 stays 100 in the shifted CFF row.
        font.outlines = c.outlines;
        load({c.lsb, 60, 100, 150, 50, 0, 550, 700});
        g.setCellGeometry(c.xShift, 0, 0, 0);
        EXPECT_DOUBLE_EQ(g.originX(), c.originX);
        EXPECT_DOUBLE_EQ(g.advanceX(), c.advanceX);
        // The cell width depends neither on the outline kind nor on the shift, because origin and
        // advance move together.
        EXPECT_DOUBLE_EQ(g.cellWidth(), c.lsb + 60 + 500);
        EXPECT_EQ(g.anchorFromGlyph({100, 0, 0, 0}).x, int32_t(c.anchorFrom));
        // The offsets in this table are whole numbers, so going there and back is exact.
        EXPECT_EQ(g.anchorToGlyph(g.anchorFromGlyph({100, 0, 0, 0})).x, 100);
        // The origin lands on the device point the mapping names.
        g.updateMapping(100, 300, 200, 200, 0);
        EXPECT_NEAR(g.paintMapping().toDevice(QPointF(c.originX, 0)).x(), 100, 1e-9);
    }
}

} // namespace
