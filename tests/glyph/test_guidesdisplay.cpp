/*
 * Draws sets of guides through a real QPainter into a paint engine that keeps only lines, then
 * checks those lines in glyph units. Each test fills the fixture's guideline set, hands one
 * drawing function to draw() and turns the recorded end points back with glyph(). SetUp gives each
 * test a set with defaults, and TearDown clears it. Line counts show which guides were drawn,
 * coordinates show where they lie and where the frame cuts them.
 */
#include "qzovguidesdisplay.h"
#include "qzovpaintmapping.h"

#include "rwbguidelines.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Keeps the lines a painter draws.
struct LineEngine : QPaintEngine {
    std::vector<QLineF> lines;
    // AllFeatures tells QPainter that nothing needs emulation, so lines reach drawLines instead of
    // being turned into other primitives first.
    LineEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawLines(const QLineF *l, int n) override { lines.insert(lines.end(), l, l + n); }
    void drawLines(const QLine *l, int n) override
    {
        for (int i = 0; i < n; ++i)
            lines.push_back(QLineF(l[i]));
    }
    Type type() const override { return QPaintEngine::User; }
};

struct LineDevice : QPaintDevice {
    // Mutable because paintEngine() is const yet has to return a writable engine; painters on this
    // device share it.
    mutable LineEngine engine;
    QPaintEngine *paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        default:
            return 4000;
        }
    }
};

struct GuidesTest : ::testing::Test {
    ZovGuidelines set{};
    // Glyph units are device pixels, y flipped about 2000.
    QZOVPaintMapping m;
    // upem 1000, baseline 0, descender -200, ascender 800, glyph box 100..500
    // x 0..700, origin 0, advance 600.
    GuideGlyphValues g{1000, 0, -200, 800, 100, 500, 0, 600, 0, 700, 800, -200};
    LineDevice dev;

    void SetUp() override
    {
        guidelines_defaults(&set);
        m.setUnitScale(1000, -1000);
        m.setUnitOffset(1000, 2000);
        m.setZoom(1000, 1000);
    }
    void TearDown() override { guidelines_clear(&set); }
    // The record is cleared before f runs, so the result holds the lines of this call alone, as a
    // copy that a later draw() does not change.
    std::vector<QLineF> draw(void (*f)(const ZovGuidelines *, QPainter *, const QZOVPaintMapping *,
                                       const GuideGlyphValues &))
    {
        dev.engine.lines.clear();
        QPainter painter(&dev);
        f(&set, &painter, &m, g);
        painter.end();
        return dev.engine.lines;
    }
    // Back to glyph units.
    QPointF glyph(const QPointF &p) const { return QPointF(p.x() - 1000, 2000 - p.y()); }
};

TEST_F(GuidesTest, GridLattice)
{
    struct Case {
        const char *name;
        int method, distance, lines, insideEm;
        int vertical, horizontal; // line counts
        double step;
    } cases[] = {
        // Frame x -500..1500, y -700..1300: every 100 units through the origin.
        {"default", 2, 0, 10, 0, 21, 21, 100},
        {"em only", 2, 0, 10, 1, 11, 11, 100},
        {"distance 250", 1, 250, 0, 0, 9, 8, 250},
        {"distance 0", 1, 0, 0, 0, 1, 1, 0},
        {"no lines", 2, 0, 0, 0, 1, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set.gridMethod = c.method;
        // Method 1 takes the step from the distance, method 2 divides the em: 1000 / 10 = 100.
        // With 250, y -700..1300 holds -500 to 1250, which is 8 lines, and x holds 9.
        set.gridDistanceX = set.gridDistanceY = c.distance;
        set.gridLinesX = set.gridLinesY = c.lines;
        set.gridInsideEmOnly = c.insideEm;
        set.emSize = 300; // never applies to the grid
        const std::vector<QLineF> lines = draw(drawGuideGrid);
        int vertical = 0, horizontal = 0;
        for (const QLineF &l : lines) {
            const QPointF p = glyph(l.p1());
            if (l.dx() == 0) {
                ++vertical;
                // The remainder is signed and counts from the nearest multiple, so lines on the
                // negative side pass too. Step 0 needs its own branch because a remainder by 0 is
                // NaN.
                if (c.step)
                    EXPECT_NEAR(std::remainder(p.x(), c.step), 0, 1e-9);
                else
                    EXPECT_EQ(p.x(), 0);
            } else {
                ++horizontal;
                if (c.step)
                    EXPECT_NEAR(std::remainder(p.y(), c.step), 0, 1e-9);
                else
                    EXPECT_EQ(p.y(), 0);
            }
        }
        EXPECT_EQ(vertical, c.vertical);
        EXPECT_EQ(horizontal, c.horizontal);
    }
}

TEST_F(GuidesTest, FontLinesAndSlantedVerticals)
{
    set.horizontalLines[0] = 0;
    // INT_MAX marks an unused slot, so three entries give two lines.
    set.horizontalLines[1] = INT_MAX;
    set.horizontalLines[2] = 500;
    std::vector<QLineF> lines = draw(drawHorizontalGuides);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(glyph(lines[0].p1()).y(), 0);
    EXPECT_EQ(glyph(lines[1].p1()).y(), 500);

    // LSB and RSB at -12 degrees: above the baseline the lines lean right
    // by 0.2126 of the height.
    for (float angle : {0.0f, -12.0f}) {
        set.italicAngle = angle;
        lines = draw(drawVerticalGuides);
        ASSERT_EQ(lines.size(), 2u);
        const QPointF a = glyph(lines[1].p1()), b = glyph(lines[1].p2());
        // Sorting the ends by height keeps the slope independent of the direction in which the
        // line was drawn.
        const QPointF top = a.y() > b.y() ? a : b, bottom = a.y() > b.y() ? b : a;
        const double lean = (top.x() - bottom.x()) / (top.y() - bottom.y());
        EXPECT_NEAR(lean, -std::tan(angle * M_PI / 180), 1e-6);
        // Through the advance point on the baseline.
        EXPECT_NEAR(bottom.x() - lean * bottom.y(), 600, 1e-6);
    }
    set.italicAngle = 0;
    set.showEmSquare = 1;
    set.showEmFrame = 1;
    lines = draw(drawVerticalGuides);
    // The em square and its inner frame add four sides each after the two verticals, so the inner
    // frame starts at index 6.
    EXPECT_EQ(lines.size(), 2u + 8u);
    // The inner frame at 90 percent lies 50 units inside the em square.
    EXPECT_EQ(glyph(lines[6].p1()), QPointF(50, -150));
}

TEST_F(GuidesTest, FreeGuidelines)
{
    guidelines_add_vertical(&set, 0);
    ZovGuideline diagonal{};
    diagonal.kind = GUIDELINE_DIAGONAL;
    diagonal.a = 300;
    diagonal.b = 350;
    diagonal.angle = 10 * M_PI / 180;
    guidelines_add(&set, &diagonal);
    guidelines_add_parabolic(&set, 0, 0, 1, 1, 500, 0, 1, 1); // parallel tangents
    // Three guidelines give two lines: parallel tangents have no crossing to build the parabola
    // from, and it draws nothing.
    std::vector<QLineF> lines = draw(drawGuideLines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(glyph(lines[0].p1()).x(), 0);
    const QPointF a = glyph(lines[1].p1()), b = glyph(lines[1].p2());
    // The slope is flat enough to leave through the sides: y is about 209 at x -500 and 562 at x
    // 1500, both within -700..1300.
    EXPECT_NEAR(std::min(a.x(), b.x()), -500, 1e-3);
    EXPECT_NEAR(std::max(a.x(), b.x()), 1500, 1e-3);
    EXPECT_NEAR(a.y() + (300 - a.x()) * std::tan(10 * M_PI / 180), 350, 1e-3);

    // A parabolic guideline is sampled from t = -3 past t = 4.
    guidelines_clear(&set);
    guidelines_defaults(&set);
    guidelines_add_parabolic(&set, 0, 0, 1, 1, 500, 0, 1, -1);
    lines = draw(drawGuideLines);
    // From -3 to 4 is a span of 7, so 140 segments mean a step of 0.05; one more is allowed at the
    // end.
    EXPECT_GE(lines.size(), 140u);
    EXPECT_LE(lines.size(), 141u);

    QPointF ends[2];
    // A level line at y 20 misses the 0..10 frame and yields no ends; the upright one through (5,
    // 5) crosses it twice.
    EXPECT_EQ(clipLineToFrame(0, 10, 0, 10, QPointF(20, 20), 0, ends), 0);
    EXPECT_EQ(clipLineToFrame(0, 10, 0, 10, QPointF(5, 5), M_PI / 2, ends), 2);
}

} // namespace
