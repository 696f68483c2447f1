// Thin outlines and marks filled as pixel spans against the raster painter's
// own line stroker: the same pixels for every pen and transform, whole or
// fractional coordinates, and the stroker itself wherever a fill would not be
// exact.
#include "appfixture.h"
#include "qzovplaintarget.h"
#include "qzovthinlines.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <functional>
#include <random>
#include <vector>

namespace {

struct ThinLines : WidgetTest {
    void TearDown() override
    {
        QZOVThinLines::setStrokedAlways(false);
        setPlainRasterTargetRefused(false);
        WidgetTest::TearDown();
    }
};

struct PenCase {
    const char *name;
    QPen pen;
    bool antialiased;
};

struct TransformCase {
    const char *name;
    QTransform transform;
};

std::vector<PenCase> pens()
{
    QPen thin(QColor(200, 30, 60), 0);
    QPen one(QColor(10, 120, 250), 1);
    QPen half(QColor(0, 0, 0), 0.5);
    QPen flat(QColor(40, 160, 40), 0);
    flat.setCapStyle(Qt::FlatCap);
    QPen dashed(QColor(90, 90, 90), 0, Qt::DashLine);
    QPen seeThrough(QColor(0, 0, 255, 100), 0);
    QPen wide(QColor(0, 0, 0), 3);
    return {{"cosmetic", thin, false},    {"width one", one, false},       {"width half", half, false},
            {"flat caps", flat, false},   {"dashed", dashed, false},       {"translucent", seeThrough, false},
            {"three wide", wide, false},  {"antialiased", thin, true}};
}

std::vector<TransformCase> transforms()
{
    QTransform rotated;
    rotated.translate(60, 10).rotate(20);
    return {{"identity", QTransform()},
            {"whole shift", QTransform::fromTranslate(7, 3)},
            {"fractional shift", QTransform::fromTranslate(0.3, 0.71)},
            {"scaled", QTransform::fromScale(1.37, 0.83)},
            {"scaled down", QTransform(0.41, 0, 0, 0.6, 2.5, 1.25)},
            {"flipped", QTransform(1, 0, 0, -1, 0, 150)},
            {"rotated", rotated}};
}

QImage paint(const std::function<void(QPainter &)> &draw)
{
    QImage image(160, 150, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 250, 240));
    QPainter p(&image);
    draw(p);
    return image;
}

// The stroker's pixels, those set straight into the image, and those the
// painter fills where it is not given the image's pixels.
void expectBothWays(const std::function<void(QPainter &)> &draw, const std::string &what)
{
    QZOVThinLines::setStrokedAlways(true);
    const QImage stroked = paint(draw);
    QZOVThinLines::setStrokedAlways(false);
    const QImage filled = paint(draw);
    EXPECT_TRUE(stroked == filled) << what;
    setPlainRasterTargetRefused(true);
    const QImage painted = paint(draw);
    setPlainRasterTargetRefused(false);
    EXPECT_TRUE(stroked == painted) << what << ", through the painter";
}

// The fill must stand in for the stroker in most of the cases it can take,
// or the comparisons above prove nothing.
struct FilledAtLeast {
    long before = QZOVThinLines::filledCount();
    long least;
    explicit FilledAtLeast(long n) : least(n) {}
    ~FilledAtLeast() { EXPECT_GE(QZOVThinLines::filledCount() - before, least); }
};

double coordinate(std::mt19937 &rng, bool whole, double lo, double hi)
{
    std::uniform_real_distribution<double> d(lo, hi);
    const double v = d(rng);
    return whole ? std::floor(v) : v;
}

TEST_F(ThinLines, RectanglesMatchTheStrokerForEveryPenAndTransform)
{
    std::mt19937 rng(68);
    const FilledAtLeast filled(1000);
    for (const PenCase &pc : pens())
        for (const TransformCase &tc : transforms())
            for (int k = 0; k < 150; ++k) {
                const bool whole = k % 3 == 0;
                // Halves and quarters sit on the stroker's rounding edges.
                const double snap = k % 5 == 1 ? 0.5 : k % 5 == 2 ? 0.25 : 0;
                // Now and then past the image's edges, where the stroker cuts.
                double x = coordinate(rng, whole, -40, 140), y = coordinate(rng, whole, -40, 130);
                double w = coordinate(rng, whole, 0, 90), h = coordinate(rng, whole, 0, 80);
                if (snap > 0) {
                    x = std::floor(x) + snap;
                    y = std::floor(y) + 1 - snap;
                    w = std::floor(w) + snap;
                }
                const QRectF r(x, y, w, h);
                expectBothWays(
                    [&](QPainter &p) {
                        p.setRenderHint(QPainter::Antialiasing, pc.antialiased);
                        p.setTransform(tc.transform);
                        p.setPen(pc.pen);
                        p.setBrush(Qt::NoBrush);
                        QZOVThinLines::drawRect(&p, r);
                    },
                    std::string(pc.name) + ", " + tc.name + ", rect " + std::to_string(x) + " " + std::to_string(y)
                        + " " + std::to_string(w) + " " + std::to_string(h));
            }
}

TEST_F(ThinLines, MarksMatchTheStrokerForEveryPenAndTransform)
{
    std::mt19937 rng(7);
    const FilledAtLeast filled(500);
    for (const PenCase &pc : pens())
        for (const TransformCase &tc : transforms())
            for (int k = 0; k < 150; ++k) {
                const bool whole = k % 3 == 0;
                const double x = coordinate(rng, whole, -20, 150), y = coordinate(rng, whole, -20, 150);
                const double a = coordinate(rng, k % 4 == 0, -12, 12), b = coordinate(rng, false, -12, 12);
                // Marks as the cells draw them: a tick and a stem at each
                // end, and now and then a slanted or empty one.
                const QLineF lines[] = {QLineF(x - a, y, x, y), QLineF(x, y, x, y + b),
                                        QLineF(x + 30, y + b, x + 30, y),
                                        k % 7 == 3 ? QLineF(x, y, x + a, y + b) : QLineF(x + 30, y, x + 30 + a, y),
                                        k % 11 == 5 ? QLineF(x, y, x, y) : QLineF(x + 0.2, y, x + 0.2, y - a)};
                expectBothWays(
                    [&](QPainter &p) {
                        p.setRenderHint(QPainter::Antialiasing, pc.antialiased);
                        p.setTransform(tc.transform);
                        p.setPen(pc.pen);
                        p.setBrush(Qt::NoBrush);
                        QZOVThinLines::drawLines(&p, lines, 5);
                    },
                    std::string(pc.name) + ", " + tc.name + ", marks at " + std::to_string(x) + " "
                        + std::to_string(y) + " " + std::to_string(a) + " " + std::to_string(b));
            }
}

// The dashed lines a cell draws across itself (baseline, origin, ascender
// and descender): long enough for many dashes, in both directions along each
// axis, now and then past the image's edges where the stroker cuts them and
// the pattern starts at the cut; every dash style and a few dash offsets.
TEST_F(ThinLines, DashedLinesMatchTheStrokerInEveryDirection)
{
    std::mt19937 rng(41);
    const FilledAtLeast filled(1000);
    struct DashCase {
        const char *name;
        Qt::PenStyle style;
        double offset;
        double width;
    };
    const DashCase dashes[] = {{"dash", Qt::DashLine, 0, 0},          {"dot", Qt::DotLine, 0, 0},
                               {"dash dot", Qt::DashDotLine, 0, 0},   {"dash dot dot", Qt::DashDotDotLine, 0, 0},
                               {"dash, offset 1.5", Qt::DashLine, 1.5, 0}, {"dot, offset 2.3", Qt::DotLine, 2.3, 0},
                               {"dash, width one", Qt::DashLine, 0, 1}};
    const TransformCase moves[] = {{"identity", QTransform()},
                                   {"whole shift", QTransform::fromTranslate(7, 3)},
                                   {"fractional shift", QTransform::fromTranslate(0.3, 0.71)},
                                   {"scaled", QTransform::fromScale(1.37, 0.83)},
                                   {"flipped", QTransform(1, 0, 0, -1, 0, 150)}};
    for (const DashCase &dc : dashes)
        for (const TransformCase &tc : moves)
            for (int k = 0; k < 60; ++k) {
                const bool whole = k % 3 == 0;
                const double x = coordinate(rng, whole, -30, 150), y = coordinate(rng, whole, -30, 140);
                const double a = coordinate(rng, whole, -170, 170), b = coordinate(rng, whole, -160, 160);
                const QLineF lines[] = {QLineF(x, y, x + a, y), QLineF(x, y, x, y + b)};
                QPen pen(QColor(90, 90, 90), dc.width, dc.style);
                pen.setDashOffset(dc.offset);
                expectBothWays(
                    [&](QPainter &p) {
                        p.setTransform(tc.transform);
                        p.setPen(pen);
                        p.setBrush(Qt::NoBrush);
                        QZOVThinLines::drawLines(&p, &lines[0], 1);
                        QZOVThinLines::drawLines(&p, &lines[1], 1);
                    },
                    std::string(dc.name) + ", " + tc.name + ", lines at " + std::to_string(x) + " "
                        + std::to_string(y) + " " + std::to_string(a) + " " + std::to_string(b));
            }
}

// A widget painted into its parent's image paints through an offset the
// painter's own transform does not show.
class BoxWidget : public QWidget
{
public:
    using QWidget::QWidget;
    QRectF box;
    QPen pen;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(pen);
        QZOVThinLines::drawRect(&p, box);
        const QLineF marks[] = {QLineF(box.left() - 3, box.bottom(), box.left(), box.bottom()),
                                QLineF(box.left(), box.bottom() - 5.5, box.left(), box.bottom() + 5.5)};
        QZOVThinLines::drawLines(&p, marks, 2);
    }
};

TEST_F(ThinLines, WidgetPaintedAtAnOffsetMatchesTheStroker)
{
    QWidget parent;
    parent.resize(200, 160);
    auto *w = new BoxWidget(&parent);
    w->setGeometry(17, 11, 120, 110);
    w->pen = QPen(QColor(20, 20, 200), 0);
    const FilledAtLeast filled(6);
    for (const QRectF &box : {QRectF(10, 10, 60, 70), QRectF(10.6, 9.4, 55.5, 70.2), QRectF(3.5, 2.5, 90, 90)}) {
        w->box = box;
        QImage stroked(200, 160, QImage::Format_ARGB32_Premultiplied), filled(stroked.size(), stroked.format());
        QZOVThinLines::setStrokedAlways(true);
        stroked.fill(Qt::white);
        parent.render(&stroked);
        QZOVThinLines::setStrokedAlways(false);
        for (const bool refused : {false, true}) {
            setPlainRasterTargetRefused(refused);
            filled.fill(Qt::white);
            parent.render(&filled);
            EXPECT_TRUE(stroked == filled) << box.x() << " " << box.y() << (refused ? " through the painter" : "");
        }
        setPlainRasterTargetRefused(false);
    }
}

} // namespace
