// The coverage filler against the toolkit's own antialiased path filling:
// the same ink within an edge level or two, and nothing drawn where it does
// not apply.
#include "appfixture.h"
#include "qzovcoveragefill.h"
#include "qzovoutline.h"
#include "qzovpainterpath.h"
#include "qzovpaintmapping.h"
#include "rwbcharacter.h"
#include "rwbheader.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QWidget>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct CoverageFill : WidgetTest {
};

QPainterPath square(double x, double y, double side, bool clockwise = true)
{
    QPainterPath p;
    p.moveTo(x, y);
    if (clockwise) {
        p.lineTo(x + side, y);
        p.lineTo(x + side, y + side);
        p.lineTo(x, y + side);
    } else {
        p.lineTo(x, y + side);
        p.lineTo(x + side, y + side);
        p.lineTo(x + side, y);
    }
    p.closeSubpath();
    return p;
}

// The image painted by fill(painter) on a transparent 80 x 80 canvas.
QImage painted(const std::function<void(QPainter &)> &fill)
{
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    fill(painter);
    return image;
}

TEST_F(CoverageFill, InkAsTheToolkitFillsIt)
{
    QPainterPath overlap = square(10, 10, 40);
    overlap.addPath(square(30, 30, 40));
    QPainterPath ring = square(10, 10, 60);
    ring.addPath(square(25, 25, 30, false));
    QPainterPath curve;
    curve.moveTo(12.3, 40);
    curve.cubicTo(12.3, 5, 67.7, 5, 67.7, 40);
    curve.cubicTo(67.7, 75, 12.3, 75, 12.3, 40.0);
    curve.closeSubpath();
    QPainterPath thin;
    thin.moveTo(5.25, 5.5);
    thin.lineTo(75.5, 9.75);
    thin.lineTo(74.5, 10.75);
    thin.closeSubpath();
    // Partly off the canvas on every side.
    QPainterPath outside = square(-20.5, -20.5, 130);
    outside.addPath(square(20, 20, 40, false));
    struct Case {
        const char *name;
        QPainterPath path;
        Qt::FillRule rule;
        QColor color;
        QPointF shift;
    } cases[] = {
        {"overlap, nonzero", overlap, Qt::WindingFill, Qt::black, {}},
        {"overlap, odd-even", overlap, Qt::OddEvenFill, Qt::black, {}},
        {"ring", ring, Qt::WindingFill, QColor(200, 30, 90, 160), {}},
        {"curves", curve, Qt::WindingFill, Qt::blue, {}},
        {"thin sliver", thin, Qt::WindingFill, Qt::black, {}},
        {"off the canvas", outside, Qt::WindingFill, Qt::darkGreen, {}},
        {"shifted painter", curve, Qt::OddEvenFill, Qt::black, {-7, 3}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.path.setFillRule(c.rule);
        const QImage theirs = painted([&](QPainter &p) {
            p.translate(c.shift);
            p.fillPath(c.path, c.color);
        });
        bool applied = false;
        const QImage ours = painted([&](QPainter &p) {
            p.translate(c.shift);
            applied = fillGlyphPath(&p, c.path, QBrush(c.color));
        });
        ASSERT_TRUE(applied);
        int ink = 0, inner = 0, worst = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x) {
                const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
                ink += qAlpha(b) > 0;
                const int d = std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                        std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                worst = std::max(worst, d);
                // The toolkit cuts curves into fewer lines: edge pixels
                // differ by a tenth of their coverage at most, and only
                // where a curve turns does a pixel that the toolkit leaves
                // empty or covers whole get a little.
                inner += d > 2 && (qAlpha(b) == 0 || qAlpha(b) == c.color.alpha());
            }
        EXPECT_GT(ink, 100);
        EXPECT_LE(inner, 8) << "worst " << worst;
        EXPECT_LE(worst, 32);
    }
}

// Coverage composed straight into an image's pixels comes out as the
// image of the coverage drawn by the toolkit does (a clip sends it that
// way), pixel for pixel, over any background and in both 32-bit formats.
TEST_F(CoverageFill, ComposesIntoImagesAsTheToolkitDrawsImages)
{
    QPainterPath path;
    path.moveTo(-10.3, 40);
    path.cubicTo(-10.3, 5, 67.7, -15, 67.7, 40);
    path.cubicTo(67.7, 95, 12.3, 75, -10.3, 40.0);
    path.closeSubpath();
    path.addPath(square(20.4, 20.7, 30, false));
    path.addPath(square(60.5, 60.5, 40));
    path.setFillRule(Qt::WindingFill);
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32})
        for (const QColor background : {QColor(Qt::transparent), QColor(250, 240, 200), QColor(20, 90, 200, 120)})
            for (const QColor ink : {QColor(Qt::black), QColor(200, 30, 90, 160)}) {
                SCOPED_TRACE(testing::Message() << format << " " << qPrintable(background.name(QColor::HexArgb)) << " "
                                                << qPrintable(ink.name(QColor::HexArgb)));
                QImage images[2];
                for (int clipped = 0; clipped < 2; ++clipped) {
                    QImage &image = images[clipped];
                    image = QImage(80, 80, format);
                    image.fill(background);
                    QPainter p(&image);
                    p.setRenderHint(QPainter::Antialiasing);
                    if (clipped)
                        p.setClipRect(image.rect());
                    EXPECT_TRUE(fillGlyphPath(&p, path, QBrush(ink)));
                }
                EXPECT_EQ(images[0], images[1]);
                // Black on black (a clear background in a format without
                // alpha) shows nothing.
                if (format != QImage::Format_RGB32 || background.alpha() > 0)
                    EXPECT_NE(images[0].pixel(10, 40), images[0].pixel(79, 0));
            }
}

// The cells serve every glyph and are cleared as they are read: a glyph
// comes out the same after one that ran off every side of the device (its
// rows above and below never read, its blocks cut at the edges), whichever
// way it is laid on and under either rule.
TEST_F(CoverageFill, LeavesNothingBehindForTheNextGlyph)
{
    QPainterPath big = square(-30.7, -25.3, 150);
    big.addPath(square(5.2, 5.9, 60.3, false));
    QPainterPath small;
    small.moveTo(21.3, 30.2);
    small.cubicTo(21.3, 12.5, 57.9, 12.5, 57.9, 30.2);
    small.lineTo(39.1, 61.7);
    small.closeSubpath();
    small.addPath(square(30.4, 26.6, 9.5));
    for (const Qt::FillRule rule : {Qt::WindingFill, Qt::OddEvenFill})
        for (const bool clipped : {false, true}) {
            SCOPED_TRACE(testing::Message() << "rule " << rule << " clipped " << clipped);
            big.setFillRule(rule);
            small.setFillRule(rule);
            const auto fill = [&](const QPainterPath &path) {
                return painted([&](QPainter &p) {
                    if (clipped)
                        p.setClipRect(QRect(0, 0, 80, 80));
                    EXPECT_TRUE(fillGlyphPath(&p, path, QBrush(QColor(30, 60, 200, 220))));
                });
            };
            const QImage alone = fill(small);
            fill(big);
            EXPECT_EQ(fill(small), alone);
        }
}

TEST_F(CoverageFill, LeavesOtherPaintersToTheToolkit)
{
    const QPainterPath path = square(10, 10, 40);
    struct Case {
        const char *name;
        std::function<void(QPainter &)> set;
        QBrush brush;
    } cases[] = {
        {"scaled", [](QPainter &p) { p.scale(2, 2); }, QBrush(Qt::black)},
        {"half-pixel shift", [](QPainter &p) { p.translate(0.5, 0); }, QBrush(Qt::black)},
        {"rotated", [](QPainter &p) { p.rotate(10); }, QBrush(Qt::black)},
        {"no antialiasing", [](QPainter &p) { p.setRenderHint(QPainter::Antialiasing, false); }, QBrush(Qt::black)},
        {"composition", [](QPainter &p) { p.setCompositionMode(QPainter::CompositionMode_Xor); }, QBrush(Qt::black)},
        {"pattern brush", [](QPainter &) {}, QBrush(Qt::black, Qt::Dense4Pattern)},
        {"gradient brush", [](QPainter &) {}, QBrush(QLinearGradient(0, 0, 80, 80))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool applied = true;
        const QImage image = painted([&](QPainter &p) {
            c.set(p);
            applied = fillGlyphPath(&p, path, c.brush);
        });
        EXPECT_FALSE(applied);
        EXPECT_EQ(image, painted([](QPainter &) {}));
    }
    // A recording or a printer is no raster device; a path larger than an
    // image the filler keeps goes to the toolkit too.
    QPicture picture;
    QPainter recorder(&picture);
    recorder.setRenderHint(QPainter::Antialiasing);
    EXPECT_FALSE(fillGlyphPath(&recorder, path, QBrush(Qt::black)));
    recorder.end();
    EXPECT_FALSE(fillGlyphPath(nullptr, path, QBrush(Qt::black)));
    painted([&](QPainter &p) { EXPECT_FALSE(fillGlyphPath(&p, square(0, 0, 5000), QBrush(Qt::black))); });
    // Nothing to fill, or nothing on the canvas: done, nothing drawn.
    const QImage empty = painted([](QPainter &) {});
    EXPECT_EQ(painted([&](QPainter &p) { EXPECT_TRUE(fillGlyphPath(&p, QPainterPath(), QBrush(Qt::black))); }),
              empty);
    EXPECT_EQ(painted([&](QPainter &p) { EXPECT_TRUE(fillGlyphPath(&p, square(200, 10, 40), QBrush(Qt::black))); }),
              empty);
    // The painter's clip holds.
    const QImage clipped = painted([&](QPainter &p) {
        p.setClipRect(QRect(0, 0, 30, 80));
        EXPECT_TRUE(fillGlyphPath(&p, square(10, 10, 40), QBrush(Qt::black)));
    });
    EXPECT_EQ(qAlpha(clipped.pixel(20, 20)), 255);
    EXPECT_EQ(qAlpha(clipped.pixel(40, 20)), 0);
}

// A widget that fills a square in its own coordinates.
struct SquareArea : QWidget {
    using QWidget::QWidget;
    bool applied = false;
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        applied = fillGlyphPath(&p, square(10, 10, 20), QBrush(Qt::black));
    }
};

TEST_F(CoverageFill, WidgetsFillWhereTheySitInTheirWindow)
{
    QWidget window;
    window.resize(200, 150);
    auto *area = new SquareArea(&window);
    area->setGeometry(120, 90, 60, 50);
    const QImage shot = window.grab().toImage();
    EXPECT_TRUE(area->applied);
    EXPECT_EQ(qGray(shot.pixel(120 + 20, 90 + 20)), 0);
    EXPECT_GT(qGray(shot.pixel(120 + 35, 90 + 20)), 128);
    EXPECT_GT(qGray(shot.pixel(20, 20)), 128);
}

TEST_F(CoverageFill, OutlinesFillAsTheirPainterPath)
{
    // Two closed contours crossing each other, then the same with an open
    // third contour, which the painter path only strokes.
    const std::vector<float> x{100, 500, 500, 100, 100, 300, 700, 700, 300, 300, 50, 650};
    const std::vector<float> y{100, 100, 500, 500, 100, 300, 300, 700, 700, 300, 750, 760};
    const std::vector<short> t{12, 13, 14, 13, 13, 12, 13, 13, 13, 13, 12, 13};
    QZOVPaintMapping m;
    m.setUnitScale(0.1, -0.1);
    m.setUnitOffset(0, 80);
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open);
        const int n = open ? 12 : 10;
        std::unique_ptr<RwbCharacter, void (*)(RwbCharacter *)> r(rwb_new(),
                                                                   [](RwbCharacter *p) { rwb_delete(&p); });
        std::vector<short> types(t.begin(), t.begin() + n);
        types[2] = 13;
        rwb_set_points(r.get(), n, types.data(), x.data(), y.data());
        rwb_set_unit(r.get(), 1000);
        rwb_set_format(r.get(), RWB_FORMAT_BE);
        std::unique_ptr<QZOVOutline> o(QZOVOutline::fromRecord(r.get()));
        ASSERT_NE(o, nullptr);
        QZOVPainterPath pp;
        o->buildPainterPath(&pp, &m);
        EXPECT_EQ(pp.openPaths().size(), open ? 1 : 0);
        for (const Qt::FillRule rule : {Qt::WindingFill, Qt::OddEvenFill}) {
            pp.setFillRule(rule);
            bool applied = false;
            const QImage ours =
                painted([&](QPainter &p) { applied = o->fillCoverage(&p, &m, QBrush(Qt::black), rule); });
            EXPECT_EQ(applied, !open);
            if (open)
                continue;
            const QImage theirs = painted([&](QPainter &p) { p.fillPath(pp.closedPath(), Qt::black); });
            int apart = 0;
            for (int py = 0; py < 80; ++py)
                for (int px = 0; px < 80; ++px)
                    apart += std::abs(qAlpha(ours.pixel(px, py)) - qAlpha(theirs.pixel(px, py))) > 8;
            EXPECT_LE(apart, 4) << rule;
            // The crossing's middle: filled under nonzero, empty under odd-even.
            EXPECT_EQ(qAlpha(ours.pixel(40, 40)), rule == Qt::WindingFill ? 255 : 0);
        }
    }
}

} // namespace

// A conic is cut into as many chords as FreeType's smooth rasterizer cuts it into, which puts
// the ink of its edge where FreeType puts it, within a level or two of 255; a cut twice as fine
// at each step moves it by up to a sixteenth of a pixel, 16 levels.
TEST_F(CoverageFill, ConicsCoverThePixelsFreeTypeCovers)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    const struct Case {
        const char *name;
        QPointF from, control, to; // canvas pixels, y down
    } cases[] = {
        // A second difference of 64 pixels: 16 chords, each a quarter pixel of second difference.
        {"tall arch", {8, 56}, {24, 24}, {40, 56}},
        // (0,0)-(8,16)-(16,0): 32 pixels, 16 chords again, half as far off the curve.
        {"small arch", {20, 60}, {28, 44}, {36, 60}},
        {"slanted, off the grid", {10.5, 70.25}, {70.75, 60}, {40.125, 10.5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage ours = painted([&](QPainter &p) {
            QZOVCoverageFill fill;
            ASSERT_TRUE(fill.begin(&p, QBrush(Qt::black), QRectF(0, 0, 80, 80)));
            fill.moveTo(c.from);
            fill.quadTo(c.control, c.to);
            fill.closeSubpath();
            fill.end(Qt::WindingFill);
        });
        // FreeType's outline in 26.6 pixels, y up from the canvas's bottom edge.
        const auto ft = [](const QPointF &q) {
            return FT_Vector{FT_Pos(std::lround(q.x() * 64)), FT_Pos(std::lround((80 - q.y()) * 64))};
        };
        FT_Vector points[3] = {ft(c.from), ft(c.control), ft(c.to)};
        char tags[3] = {FT_CURVE_TAG_ON, FT_CURVE_TAG_CONIC, FT_CURVE_TAG_ON};
        short ends[1] = {2};
        FT_Outline outline{};
        outline.n_points = 3;
        outline.n_contours = 1;
        outline.points = points;
        outline.tags = tags;
        outline.contours = ends;
        std::vector<unsigned char> buffer(80 * 80, 0);
        FT_Bitmap bitmap{};
        bitmap.rows = 80;
        bitmap.width = 80;
        bitmap.pitch = 80;
        bitmap.buffer = buffer.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        ASSERT_EQ(FT_Outline_Get_Bitmap(library, &outline, &bitmap), 0);
        int worst = 0, ink = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x) {
                worst = std::max(worst, std::abs(qAlpha(ours.pixel(x, y)) - int(buffer[size_t(y * 80 + x)])));
                ink += buffer[size_t(y * 80 + x)] == 255;
            }
        EXPECT_GT(ink, 30);
        EXPECT_LE(worst, 2);
    }
    FT_Done_FreeType(library);
}

// A quadratic outline fills from its own points (two controls in a row
// imply the point midway) as its cubic copy fills, and as the toolkit fills
// the copy's painter path.
TEST_F(CoverageFill, QuadraticOutlinesFillAsTheirCubicCopy)
{
    // An outer contour of curves with implied points, an inner one of lines
    // going the other way; then the outer one left open.
    const std::vector<float> x{100, 100, 400, 700, 700, 400, 100, 300, 500, 500, 300, 300};
    const std::vector<float> y{400, 50, 50, 100, 600, 740, 400, 300, 300, 500, 500, 300};
    const std::vector<short> t{12, 14, 14, 14, 13, 14, 13, 12, 13, 13, 13, 13};
    QZOVPaintMapping m;
    m.setUnitScale(0.1, -0.1);
    m.setUnitOffset(0, 80);
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open);
        std::vector<float> px = x, py = y;
        if (open)
            py[6] = 420;
        std::unique_ptr<RwbCharacter, void (*)(RwbCharacter *)> r(rwb_new(),
                                                                   [](RwbCharacter *p) { rwb_delete(&p); });
        rwb_set_points(r.get(), int(t.size()), t.data(), px.data(), py.data());
        rwb_set_unit(r.get(), 1000);
        rwb_set_format(r.get(), RWB_FORMAT_QQ);
        std::unique_ptr<QZOVOutline> o(QZOVOutline::fromRecord(r.get()));
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(o->format(), 1);
        std::unique_ptr<QZOVOutline> cubic(QZOVOutline::fromRecord(o->bezierCharacter()));
        ASSERT_NE(cubic, nullptr);
        QZOVPainterPath pp;
        o->buildPainterPath(&pp, &m);
        for (const Qt::FillRule rule : {Qt::WindingFill, Qt::OddEvenFill}) {
            bool applied = false, copyApplied = false;
            const QImage ours =
                painted([&](QPainter &p) { applied = o->fillCoverage(&p, &m, QBrush(Qt::black), rule); });
            const QImage copy =
                painted([&](QPainter &p) { copyApplied = cubic->fillCoverage(&p, &m, QBrush(Qt::black), rule); });
            EXPECT_EQ(applied, !open);
            EXPECT_EQ(copyApplied, !open);
            if (open)
                continue;
            pp.setFillRule(rule);
            const QImage theirs = painted([&](QPainter &p) { p.fillPath(pp.closedPath(), Qt::black); });
            int worstCopy = 0, worst = 0, ink = 0;
            for (int yy = 0; yy < 80; ++yy)
                for (int xx = 0; xx < 80; ++xx) {
                    const int a = qAlpha(ours.pixel(xx, yy));
                    worstCopy = std::max(worstCopy, std::abs(a - qAlpha(copy.pixel(xx, yy))));
                    worst = std::max(worst, std::abs(a - qAlpha(theirs.pixel(xx, yy))));
                    ink += a == 255;
                }
            EXPECT_GT(ink, 500);
            EXPECT_LE(worstCopy, 1) << rule;
            // The toolkit cuts curves into other lines than FreeType's, which the filler follows.
            EXPECT_LE(worst, 40) << rule;
            // Both contours run the same way: the inner one is a hole under
            // odd-even only.
            EXPECT_EQ(qAlpha(ours.pixel(40, 40)), rule == Qt::WindingFill ? 255 : 0);
        }
    }
}
