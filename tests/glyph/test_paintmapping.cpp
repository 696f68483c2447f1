/*
 * Checks the mapping between glyph units and painter units, the pixel, point and pen sizes it
 * derives from an attached painter, and a few helpers for rectangles and mouse buttons. A glyph
 * coordinate is shifted by the zoom offset, divided by the zoom, multiplied by the unit scale and
 * finally shifted by the unit offset; the reverse calls undo these steps. Most mapping tests build
 * their object with one helper and compare against values worked out by hand. Painter sizes read 0
 * until a painter is attached, and again after it is detached.
 */
#include "qzovpaintmapping.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// The offsets belong to different spaces: dx and dy are glyph units added before scaling, ox and
// oy are painter units added last. The y scale is the negated s, so glyph y grows upwards on a
// device whose y grows downwards; a negative s flips both axes.
QZOVPaintMapping glyphView(double s, double upem, double dx, double dy, double ox, double oy)
{
    QZOVPaintMapping m;
    m.setUnitScale(s, -s);
    m.setZoom(upem, upem);
    m.setZoomOffset(dx, dy);
    m.setUnitOffset(ox, oy);
    return m;
}

// A 96-dpi image device (3780 dots per metre).
QImage screenImage()
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

// Text needs the font database of a GUI application; it lives no longer
// than the test.
struct GuiApplication {
    // QGuiApplication keeps references to argc and argv, so they must outlive it. Members are
    // destroyed in reverse order, which is why app is declared last.
    int argc = 1;
    char arg0[11] = "test_glyph";
    char *argv[2] = {arg0, nullptr};
    std::unique_ptr<QGuiApplication> app;
    GuiApplication()
    {
        // Qt allows one application object at a time. If one exists already, app stays null and
        // the destructor leaves the existing one alone.
        if (!QCoreApplication::instance())
            app = std::make_unique<QGuiApplication>(argc, argv);
    }
};

} // namespace

TEST(PaintMapping, NewMappingIsTheIdentityWithUpwardSigns)
{
    QZOVPaintMapping m;
    double X = 0, Y = 0, x = 0, y = 0;
    m.toDevice(12.5, -7, &X, &Y);
    EXPECT_EQ(X, 12.5);
    EXPECT_EQ(Y, -7);
    m.fromDevice(3, 4, &x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    // The signs are relative to glyph axes, x to the right and y upwards. The default passes y
    // through unchanged, which on a downward device points glyph y down, hence -1.
    EXPECT_EQ(m.signX(), 1);
    EXPECT_EQ(m.signY(), -1);
    EXPECT_TRUE(m.isValid());
    EXPECT_EQ(m.penWidth(), 0);
    EXPECT_EQ(m.unitsPerPixelX(), 0);
    EXPECT_TRUE(m.textMatrix().isIdentity());
}

TEST(PaintMapping, PointsAndLengthsRoundTrip)
{
    struct Case {
        double s, upem, dx, dy, ox, oy;
    } cases[] = {
        {100, 1000, 0, 0, 0, 0},
        {48, 2048, -120, 300, 15.5, 80},
        {-30, 1000, 7, -9, 200, 10}, // mirrored along x
    };
    const QPointF points[] = {{0, 0}, {512, -200}, {-33.25, 1999}};
    for (const Case &c : cases) {
        const QZOVPaintMapping m = glyphView(c.s, c.upem, c.dx, c.dy, c.ox, c.oy);
        for (const QPointF &p : points) {
            const QPointF d = m.toDevice(p);
            // The expected value spells out the formula instead of calling the mapping. In the
            // second case x = 512 gives 48 * (512 - 120) / 2048 + 15.5 = 24.6875.
            EXPECT_NEAR(d.x(), c.s * (p.x() + c.dx) / c.upem + c.ox, 1e-9);
            EXPECT_NEAR(d.y(), -c.s * (p.y() + c.dy) / c.upem + c.oy, 1e-9);
            const QPointF back = m.fromDevice(d);
            EXPECT_NEAR(back.x(), p.x(), 1e-9);
            EXPECT_NEAR(back.y(), p.y(), 1e-9);
        }
        // Lengths use scale and zoom but neither offset: in the first case 250 glyph units are 25
        // painter units.
        EXPECT_NEAR(m.dxFromDevice(m.dxToDevice(250)), 250, 1e-9);
        EXPECT_NEAR(m.dyFromDevice(m.dyToDevice(-75)), -75, 1e-9);
        // The argument is a plain device length; only the result is squared, so 3 units come back
        // as 9.
        EXPECT_NEAR(m.dxFromDeviceSquared(m.dxToDevice(3)), 9, 1e-9);
        double a = 0, b = 0, X = 0, Y = 0;
        // This pair leaves out the zoom and its offset and works on em fractions: 0.25 at scale
        // 100 lies 25 painter units from the unit offset.
        m.applyUnitScale(0.25, 0.5, &X, &Y);
        m.removeUnitScale(X, Y, &a, &b);
        EXPECT_NEAR(a, 0.25, 1e-12);
        EXPECT_NEAR(b, 0.5, 1e-12);
        m.orient(5, 5, &a, &b);
        EXPECT_EQ(a, c.s < 0 ? -5 : 5);
        // y up on a device whose y grows downwards, unless mirrored.
        EXPECT_EQ(b, c.s < 0 ? -5 : 5);
        EXPECT_EQ(m.signX(), c.s < 0 ? -1 : 1);
        EXPECT_EQ(m.signY(), c.s < 0 ? -1 : 1);
    }
}

TEST(PaintMapping, ZeroScalesAndZoomsGiveZeroQuotients)
{
    QZOVPaintMapping m = glyphView(100, 1000, 10, 20, 5, 6);
    m.setUnitScale(100, 0);
    double x = 1, y = 1;
    m.fromDevice(50, 50, &x, &y);
    // The division by the zero scale yields 0, and the zoom offset of 20 is still subtracted.
    EXPECT_EQ(y, -20);
    m.removeUnitScale(50, 50, &x, &y);
    EXPECT_EQ(y, 0);
    // Only the y scale is zero, so x is computed as usual: (50 - 5) / 100.
    EXPECT_EQ(x, 0.45);
    EXPECT_EQ(m.dyFromDevice(7), 0);
    EXPECT_EQ(m.dyFromUnitScale(7), 0);
    EXPECT_FALSE(m.isValid());

    QZOVPaintMapping z = glyphView(100, 1000, 10, 20, 5, 6);
    z.setZoom(0, 1000);
    double X = 1, Y = 1;
    z.toDevice(300, 0, &X, &Y);
    // With a zero zoom the whole scaled term, zoom offset included, becomes 0 and just the unit
    // offset of 5 remains.
    EXPECT_EQ(X, 5);
    EXPECT_EQ(z.dxToDevice(300), 0);
    bool ok = true;
    EXPECT_TRUE(z.toTransform(QTransform(2, 0, 0, 2, 5, 5), &ok).isIdentity());
    EXPECT_FALSE(ok);
    // Set back to true so that the next call has to write false itself.
    ok = true;
    EXPECT_TRUE(z.toDeviceTransform(QTransform(2, 0, 0, 2, 5, 5), &ok).isIdentity());
    EXPECT_FALSE(ok);
    // Null outputs are skipped.
    z.toDevice(1, 2, nullptr, nullptr);
    z.fromDevice(1, 2, nullptr, nullptr);
    EXPECT_EQ(QZOVPaintMapping().pointsPerPixel(), 0);
}

TEST(PaintMapping, TransformsBetweenTheTwoSpaces)
{
    const QZOVPaintMapping m = glyphView(100, 1000, 50, -30, 20, 400);
    const QTransform shift(1, 0, 0, 1, 10, -5); // painter units
    bool ok = false;
    const QTransform g = m.toTransform(shift, &ok);
    EXPECT_TRUE(ok);
    // Ten painter units right and five up are 100 and 50 glyph units.
    EXPECT_DOUBLE_EQ(g.dx(), 100);
    EXPECT_DOUBLE_EQ(g.dy(), 50);
    EXPECT_EQ(g.m11(), 1);
    EXPECT_EQ(g.m12(), 0);
    const QTransform back = m.toDeviceTransform(g, &ok);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(back.dx(), 10, 1e-12);
    EXPECT_NEAR(back.dy(), -5, 1e-12);
    // A painter-space transformation moves a glyph point as the mapping says.
    const QTransform scale(2, 0, 0, 2, 3, 4);
    const QPointF p(120, 340);
    // The converted transform must give the same point whether applied before or after the
    // mapping. Here p maps to (37, 369), which scale moves to (77, 742); in glyph units that is
    // (520, -3390), and mapping it gives (77, 742) again.
    const QPointF viaGlyph = m.toDevice(m.toTransform(scale).map(p));
    const QPointF viaPainter = scale.map(m.toDevice(p));
    EXPECT_NEAR(viaGlyph.x(), viaPainter.x(), 1e-9);
    EXPECT_NEAR(viaGlyph.y(), viaPainter.y(), 1e-9);
}

TEST(PaintMapping, RoundAndInterpolate)
{
    // Halves round away from zero on both sides, so -0.5 becomes -1 and not 0.
    struct Round {
        double v, r;
    } rounds[] = {{2.5, 3}, {-2.5, -3}, {2.49, 2}, {-0.5, -1}, {0, 0}, {7, 7}};
    for (const Round &c : rounds)
        EXPECT_EQ(QZOVPaintMapping::round(c.v), c.r) << c.v;
    // Inputs outside 80 to 800 are clamped to the end values. Inside, 260 lies a quarter of the
    // way, (260 - 80) / 720, giving 1 + 0.25 * 3 = 1.75.
    struct Interp {
        double x, y;
    } interps[] = {{440, 2.5}, {50, 1}, {80, 1}, {800, 4}, {1000, 4}, {260, 1.75}};
    for (const Interp &c : interps)
        EXPECT_DOUBLE_EQ(QZOVPaintMapping::interpolate(80, 800, 1, 4, c.x), c.y) << c.x;
}

TEST(PaintMapping, UnscaledScreenPainterSizes)
{
    QImage image = screenImage();
    QPainter painter(&image);
    QZOVPaintMapping m = glyphView(100, 1000, 0, 0, 0, 0);
    m.setPainter(&painter);
    EXPECT_DOUBLE_EQ(m.unitsPerPixelX(), 1);
    EXPECT_DOUBLE_EQ(m.unitsPerPixelY(), 1);
    // 3780 dots per metre is 96.012 dpi, but Qt reports logical dpi as a whole number, so exactly
    // 96 is expected.
    EXPECT_NEAR(m.unitsPerMmX(), 96 / 25.4, 1e-12);
    EXPECT_NEAR(m.unitsPerPointY(), 96.0 / 72, 1e-12);
    // An em of 100 pixels is 75 points: half a point of pen.
    EXPECT_NEAR(m.penWidth(), 0.5 * 96.0 / 72, 1e-12);
    EXPECT_NEAR(m.pointsPerPixel(), 0.75, 1e-12);
    EXPECT_TRUE(m.textMatrix().isIdentity());
    m.setPainter(nullptr);
    EXPECT_EQ(m.unitsPerPixelY(), 0);
    EXPECT_EQ(m.unitsPerPointY(), 0);
    EXPECT_EQ(m.penWidth(), 0);
}

TEST(PaintMapping, PenWidthGrowsWithTheDisplayedEm)
{
    // Half a point up to an em of 80 points, two points from 800 points.
    struct Case {
        // Between the limits the pen grows linearly: 620 points is (620 - 80) / 720 = 0.75 of the
        // way, so 0.5 + 0.75 * 1.5 = 1.625 points.
        double painterScale, emPoints, penPoints;
    } cases[] = {
        {1, 20, 0.5}, {1, 80, 0.5}, {1, 440, 1.25}, {1, 800, 2}, {1, 2000, 2}, {2, 75, 0.5}, {2, 620, 1.625},
    };
    for (const Case &c : cases) {
        QImage image = screenImage();
        QPainter painter(&image);
        painter.scale(c.painterScale, c.painterScale);
        // A painter scaled by 2 needs half as many of its units per point. An em of 75 points is
        // then 50 units, drawn as 100 pixels, so the pen depends on the displayed size and not on
        // the unit count.
        const double unitsPerPoint = 96.0 / 72 / c.painterScale;
        QZOVPaintMapping m = glyphView(c.emPoints * unitsPerPoint, 1000, 0, 0, 0, 0);
        m.setPainter(&painter);
        EXPECT_NEAR(m.unitsPerPointY(), unitsPerPoint, 1e-12);
        EXPECT_NEAR(m.penWidth(), c.penPoints * unitsPerPoint, 1e-12) << c.painterScale << " " << c.emPoints;
    }
}

TEST(PaintMapping, ScaledPainterTextMatrixUndoesTheScaling)
{
    // Declared first so that it is destroyed after the painters and images below.
    GuiApplication gui;
    QImage image = screenImage();
    QPainter painter(&image);
    // Different factors for x and y reveal any mix-up of the axes.
    painter.scale(4, 2);
    QZOVPaintMapping m = glyphView(800, 1000, 0, 0, 0, 0);
    m.setPainter(&painter);
    EXPECT_DOUBLE_EQ(m.unitsPerPixelX(), 0.25);
    EXPECT_DOUBLE_EQ(m.unitsPerPixelY(), 0.5);
    EXPECT_DOUBLE_EQ(m.textMatrix().m11(), 0.25);
    EXPECT_DOUBLE_EQ(m.textMatrix().m22(), 0.5);
    EXPECT_EQ(m.textMatrix().dx(), 0);
    // The painter keeps its own transformation.
    EXPECT_EQ(painter.worldTransform(), QTransform::fromScale(4, 2));
    // Em of 800 painter units: 800 / (0.5 * 96 / 72) = 1200 points, the
    // largest pen of two points.
    EXPECT_NEAR(m.penWidth(), 2 * m.unitsPerPointY(), 1e-12);

    // Text drawn through the matrix covers the same pixels as unscaled text.
    m.drawText(QPointF(2, 20), QStringLiteral("I"));
    // Positions stay in painter units while the glyphs are drawn unscaled: (1, 2, 12, 16) times 4
    // and 2 is the pixel rectangle (4, 4, 48, 32) used for the plain image.
    m.drawText(QRectF(1, 2, 12, 16), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("T"));
    painter.end();
    QImage plain = screenImage();
    QPainter p2(&plain);
    p2.drawText(QPointF(8, 40), QStringLiteral("I"));
    p2.drawText(QRectF(4, 4, 48, 32), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("T"));
    p2.end();
    EXPECT_EQ(image, plain);
    // Without a painter nothing is drawn.
    QZOVPaintMapping detached;
    detached.drawText(QPointF(1, 1), QStringLiteral("x"));
}

TEST(PaintMapping, NonEmptyRectangles)
{
    // QRectF counts a width or height of 0 as empty. Such a side is raised to DBL_MIN, the
    // smallest positive normal double, while the other side keeps its value.
    const QRectF thin = nonEmptyRect(QRectF(3, 4, 0, 5));
    EXPECT_EQ(thin.width(), 2.2250738585072014e-308);
    EXPECT_EQ(thin.height(), 5);
    const QRectF point = nonEmptyRect(QRectF(1, 1, 0, 0));
    EXPECT_EQ(point.width(), DBL_MIN);
    EXPECT_EQ(point.height(), DBL_MIN);
    // Negative sizes are normalised first: x 10 with width -4 starts at 6 with width 4.
    EXPECT_EQ(nonEmptyRect(QRectF(10, 10, -4, -2)), QRectF(6, 8, 4, 2));
    EXPECT_EQ(nonEmptyRect(QRectF(1, 2, 3, 4)), QRectF(1, 2, 3, 4));
}

TEST(PaintMapping, MouseButtonCodes)
{
    GuiApplication gui; // events need the application's pointing device
    // Left, middle and right are 1, 2 and 3, and Control as the sole modifier adds 3. Control with
    // Shift gives the plain code, and other buttons give 0 even with Control.
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int code;
    } cases[] = {
        {Qt::LeftButton, Qt::NoModifier, 1},
        {Qt::MiddleButton, Qt::NoModifier, 2},
        {Qt::RightButton, Qt::NoModifier, 3},
        {Qt::LeftButton, Qt::ControlModifier, 4},
        {Qt::RightButton, Qt::ControlModifier, 6},
        {Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier, 3},
        {Qt::BackButton, Qt::ControlModifier, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(buttonCodeOf(c.button, c.modifiers), c.code);
        const QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), c.button, c.button,
                                c.modifiers);
        EXPECT_EQ(mouseButtonCode(&event), c.code);
        // Code 0 names no button, so it cannot be turned back into the one pressed.
        if (c.code)
            EXPECT_EQ(mouseButtonFromCode(c.code), c.button);
    }
    EXPECT_EQ(mouseButtonFromCode(5), Qt::MiddleButton);
    EXPECT_EQ(mouseButtonFromCode(0), Qt::NoButton);
    EXPECT_EQ(mouseButtonFromCode(7), Qt::NoButton);
}
