/*
 * Checks where a point falls among the handle regions of a rectangle, how a text item paints at
 * different zooms and reports changes to the functions of its scene, and how a scene rectangle is
 * drawn. The painting tests render into a QImage and read pixels back, while the notification test
 * reads the lines that a LoggingFunction leaves in a shared CallLog. That log is emptied just
 * before the calls under test, so what setup wrote does not count.
 */
#include "editorfixtures.h"
#include "qzovunscaledtextitem.h"

#include <QImage>
#include <QPainter>

namespace {

TEST(RectHandles, RegionsOfARectangleAndItsRings)
{
    // With margins of 3, x = -6 still gives the ring code 18 while x = -7 gives -1, so the ring
    // around the rectangle ends at twice the margin, its limit included.
    const QRectF r(0, 0, 90, 90);
    struct Case {
        QPointF p;
        int code;
    } cases[] = {
        {{45, 45}, 0},  {{0, 0}, 2},   {{90, 0}, 3},    {{0, 90}, 4},   {{90, 90}, 5},  {{45, 0}, 6},
        {{0, 45}, 7},   {{90, 45}, 8}, {{45, 90}, 9},   {{20, 0}, 10},  {{70, 0}, 11},  {{0, 20}, 12},
        {{90, 20}, 13}, {{0, 70}, 14}, {{90, 70}, 15},  {{20, 90}, 16}, {{70, 90}, 17}, {{20, 45}, 1},
        {{45, 20}, 1},  {{-4, 45}, 18}, {{45, 94}, 18}, {{-7, 45}, -1}, {{45, 97}, -1}, {{-6, 45}, 18},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rectHandleAt(r, 3, 3, c.p), c.code) << c.p.x() << "," << c.p.y();
    // A rectangle given from its far corner has the same regions.
    EXPECT_EQ(rectHandleAt(QRectF(90, 90, -90, -90), 3, 3, QPointF(0, 0)), 2);
}

// The dark pixels' box of an image.
QRect inkBox(const QImage &image)
{
    // A null rectangle united with a pixel becomes that pixel, so an image with no dark pixel
    // returns a null box, which callers can test with isNull().
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

using UnscaledText = WidgetTest;

TEST_F(UnscaledText, KeepsItsPixelSizeAtEveryZoomAndSitsCentredAtTheBottom)
{
    QZOVUnscaledTextItem item;
    item.setRect(QRectF(0, 0, 40, 20), false);
    item.setText(QStringLiteral("Hg"), false);
    EXPECT_EQ(item.boundingRect(), QRectF(0, 0, 40, 20));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    int heights[2] = {0, 0};
    const int zooms[2] = {1, 8};
    for (int k = 0; k < 2; ++k) {
        const int z = zooms[k];
        // Ten spare pixels on each side let ink that leaves the rectangle show up in the box
        // instead of being cut off by the image edge.
        QImage image(40 * z + 20, 20 * z + 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(font);
            // The shift comes before the scale, so the margin stays 10 device pixels at both
            // zooms.
            painter.translate(10, 10);
            painter.scale(z, z);
            item.paint(&painter, nullptr, nullptr);
        }
        // With the margin taken off, the rectangle spans 40 * z by 20 * z pixels: at zoom 8 the
        // ink must centre near x = 160 and end between 154 and 161.
        const QRect ink = inkBox(image).translated(-10, -10);
        ASSERT_FALSE(ink.isNull()) << z;
        heights[k] = ink.height();
        // Centred across the rectangle, ending near its bottom.
        EXPECT_NEAR(ink.center().x(), 20 * z, 3) << z;
        EXPECT_LE(ink.bottom(), 20 * z + 1) << z;
        EXPECT_GE(ink.bottom(), 20 * z - 6) << z;
    }
    // Text that scaled with the painter would be about eight times as high in the second image.
    EXPECT_NEAR(heights[0], heights[1], 1);
}

TEST_F(UnscaledText, AnUnchangedTextOrRectangleTellsNoFunction)
{
    QZOVGraphicsEditorScene scene;
    CallLog log;
    LoggingFunction function(QStringLiteral("f"), &log, &scene);
    auto *item = new QZOVUnscaledTextItem(nullptr, &scene);
    item->setRect(QRectF(0, 0, 10, 10), true);
    item->setText(QStringLiteral("a"), true);
    log.lines.clear();
    item->setText(QStringLiteral("a"), true);
    // The height differs by only 1e-13, which has to count as the same rectangle.
    item->setRect(QRectF(0, 0, 10, 10 + 1e-13), true);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(' ').toStdString();
    item->setText(QStringLiteral("b"), true);
    EXPECT_FALSE(log.lines.isEmpty());
    EXPECT_EQ(item->text(), QStringLiteral("b"));
    log.lines.clear();
    // Outside an update only the value changes.
    item->setText(QStringLiteral("c"), false);
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(item->text(), QStringLiteral("c"));
}

TEST_F(UnscaledText, TheSceneRectangleIsAWhiteSheetOnLightBlue)
{
    QZOVGraphicsEditorScene scene;
    auto *display = new QZOVSceneRectDisplay;
    scene.addGroundItem(display);
    ASSERT_EQ(scene.sceneRect(), QRectF(0, 0, 1, 1));
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        // The unit scene rectangle covers pixels 0 to 100 at this scale, so (50, 50) lies on the
        // sheet and the other two probes lie beside it.
        painter.scale(100, 100);
        display->draw(&painter, QRectF(0, 0, 2, 2), nullptr);
    }
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::white));
    EXPECT_EQ(image.pixel(150, 150), QColor(Qt::blue).lighter(190).rgb());
    EXPECT_EQ(image.pixel(150, 50), QColor(Qt::blue).lighter(190).rgb());
    // Without a painter or a scene: nothing, and no crash.
    display->draw(nullptr, QRectF(0, 0, 2, 2), nullptr);
    QZOVSceneRectDisplay loose;
    QPainter painter(&image);
    loose.draw(&painter, QRectF(0, 0, 2, 2), nullptr);
}

} // namespace
