// The handle frame of the scale, rotate and affine tool: where a press lands
// on the frame, what each mode lets that press do, and the transform that a
// drag of each handle gives, on a real glyph's selection.
#include "glyphfixtures.h"
#include "qzovaffinetemplate.h"
#include "qzovoutlineselection.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

struct AffineTemplateTest : GlyphSceneTest {
    void selectAll()
    {
        QZOVOutline *o = item->outline();
        o->setSelection(QZOVOutlineSelection(0, uint32_t(o->pointCount() - 1), QZOVOutlineSelection::Contours));
    }
    // A point of the frame given as fractions of its width and height from
    // its left and its smaller y.
    static QPointF at(const QRectF &r, double u, double v)
    {
        return QPointF(r.left() + u * r.width(), r.top() + v * r.height());
    }
    static void expectNear(const QPointF &got, const QPointF &want, double tol, const char *what)
    {
        EXPECT_NEAR(got.x(), want.x(), tol) << what;
        EXPECT_NEAR(got.y(), want.y(), tol) << what;
    }
};

} // namespace

TEST(RectHandleRegion, EveryRegionAndItsBoundaries)
{
    // 300 by 300 with tolerances 30: bands end at 30 and 270, thirds of the
    // inner 240 at 110 and 190.
    const QRectF r(0, 0, 300, 300);
    struct Case {
        double x, y;
        int region;
    };
    const Case cases[] = {
        {-61, 150, -1},  {150, 361, -1}, {-60, 150, 18},  {150, -45, 18},  {330.5, 150, 18}, {-30, -30, 2},
        {30, 30, 2},     {15, 15, 2},    {285, 10, 3},    {10, 290, 4},    {290, 290, 5},    {150, 10, 6},
        {150, 290, 9},   {10, 150, 7},   {290, 150, 8},   {110, 10, 10},   {80, 30, 10},     {110.5, 10, 6},
        {190, 10, 11},   {189.5, 10, 6}, {80, 290, 16},   {220, 290, 17},  {10, 110, 12},    {10, 220, 14},
        {290, 80, 13},   {290, 190, 15}, {150, 150, 0},   {111, 189, 0},   {110, 150, 1},    {150, 190, 1},
        {31, 31, 1},     {269, 269, 1},  {30.5, 150, 1},  {270, 150, 8},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rectHandleRegion(r, 30, 30, QPointF(c.x, c.y)), c.region) << c.x << " " << c.y;
}

TEST_F(AffineTemplateTest, EachModeFiltersTheHandles)
{
    load(kDejaVuSans, 'o');
    selectAll();
    QZOVAffineTemplate scale(item, 2), intelligent(item, 3), rotate(item, 4), affine(item, 6);
    struct Case {
        int region;
        int scale, rotate, affine;
    };
    // Scale modes: shear bands scale like their edge, the ring does nothing;
    // the rotate mode turns wherever it is pressed; the affine mode has all.
    const Case cases[] = {
        {2, 1, 9, 1},    {3, 3, 9, 3},    {4, 6, 9, 6},    {5, 8, 9, 8},    {6, 2, 9, 2},   {7, 4, 9, 4},
        {8, 5, 9, 5},    {9, 7, 9, 7},    {10, 2, 9, 13},  {11, 2, 9, 13},  {16, 7, 9, 14}, {17, 7, 9, 14},
        {12, 4, 9, 11},  {14, 4, 9, 11},  {13, 5, 9, 12},  {15, 5, 9, 12},  {18, 0, 9, 9},  {0, 10, 9, 10},
        {1, 10, 9, 10},  {-1, 0, 0, 0},   {19, 0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(scale.handleAction(c.region), c.scale) << c.region;
        EXPECT_EQ(intelligent.handleAction(c.region), c.scale) << c.region;
        EXPECT_EQ(rotate.handleAction(c.region), c.rotate) << c.region;
        EXPECT_EQ(affine.handleAction(c.region), c.affine) << c.region;
    }
    EXPECT_TRUE(scale.canMove() && scale.canScale() && !scale.canRotate() && !scale.canShear());
    EXPECT_TRUE(!rotate.canMove() && !rotate.canScale() && rotate.canRotate() && !rotate.canShear());
    EXPECT_TRUE(affine.canMove() && affine.canScale() && affine.canRotate() && affine.canShear());
}

TEST_F(AffineTemplateTest, TheFrameIsTheSelectionWithItsContours)
{
    load(kDejaVuSans, 'o');
    QZOVOutline *o = item->outline();
    ASSERT_EQ(o->contourCount(), 2);
    // The inner contour alone: its box, and only its path.
    int first = -1, last = -1;
    ASSERT_TRUE(o->contourRange(1, &first, &last));
    o->setSelection(QZOVOutlineSelection(uint32_t(first), uint32_t(last), QZOVOutlineSelection::Contours));
    QZOVAffineTemplate inner(item, 2);
    const QRectF want = item->sceneTransform().mapRect(item->selectionRect());
    EXPECT_EQ(inner.frame(), want);
    EXPECT_GT(inner.frame().width(), 0);
    EXPECT_LT(inner.path().closedPath().boundingRect().width(), want.width() * 1.001);
    const QRectF b = inner.boundingRect();
    EXPECT_NEAR(b.width(), want.width() * 1.04, 1e-9);
    EXPECT_NEAR(b.height(), want.height() * 1.04, 1e-9);
    // One selected point: the box of its contour.
    o->setSelection(QZOVOutlineSelection(uint32_t(first), uint32_t(first), QZOVOutlineSelection::Points));
    QZOVAffineTemplate point(item, 6);
    EXPECT_NEAR(point.frame().width(), want.width(), 1e-9);
    // Nothing selected: no frame, nothing to press.
    o->setSelection(QZOVOutlineSelection(QZOVOutlineSelection::Contours));
    QZOVAffineTemplate none(item, 6);
    EXPECT_FALSE(none.boundingRect().isValid());
    none.press(QPointF(0, 0));
    EXPECT_FALSE(none.hasHandle());
    EXPECT_FALSE(none.drag(QPointF(5, 5), false));
    none.updateCursor(QPointF(0, 0));
    QZOVAffineTemplate lone(nullptr, 6);
    lone.press(QPointF(0, 0));
    EXPECT_FALSE(lone.hasHandle());
}

TEST_F(AffineTemplateTest, DragsOfEachHandle)
{
    load(kDejaVuSans, 'o');
    selectAll();
    QZOVAffineTemplate probe(item, 6);
    const QRectF r = probe.frame();
    ASSERT_GT(r.width(), 0);
    const QPointF c = r.center();
    struct Case {
        const char *what;
        int mode;
        double pu, pv; // press, as fractions of the frame
        double du, dv; // drag by, as fractions of the frame
        bool shift;
        int handle;
    };
    const Case cases[] = {
        {"corner smaller x and y", 6, 0.05, 0.05, -0.25, -0.5, false, 1},
        {"corner, past its anchor: mirrored", 2, 0.05, 0.05, 1.5, 1.2, false, 1},
        {"corner held to one factor", 2, 0.95, 0.95, 0.45, 0.1, true, 8},
        {"edge of smaller y", 6, 0.5, 0.05, 0.3, -0.2, false, 2},
        {"right edge", 2, 0.95, 0.5, 0.3, 0.4, false, 5},
        {"inside: move", 6, 0.5, 0.5, 0.2, -0.1, false, 10},
        {"inside: move held to one axis", 2, 0.3, 0.6, 0.2, -0.3, true, 10},
        {"ring: a quarter turn", 6, 1.15, 0.5, -0.65, 0.65, false, 9},
        {"rotate mode, inside", 4, 0.8, 0.5, -0.3, 0.3, false, 9},
        {"left band: vertical shear", 6, 0.05, 0.2, 0, 0.15, false, 11},
        {"band of larger y: horizontal shear", 6, 0.2, 0.95, 0.25, 0, false, 14},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        QZOVAffineTemplate t(item, k.mode);
        const QPointF press = at(r, k.pu, k.pv);
        const QPointF to = press + QPointF(k.du * r.width(), k.dv * r.height());
        t.press(press);
        ASSERT_EQ(t.handle(), k.handle);
        ASSERT_TRUE(t.drag(to, k.shift));
        const QTransform m = t.transform();
        switch (k.handle) {
        case 1:
        case 8: {
            // The opposite corner stays; the pressed one follows the mouse
            // (both axes by the x factor when held).
            const QPointF anchor = k.handle == 1 ? r.bottomRight() : r.topLeft();
            expectNear(m.map(anchor), anchor, 1e-6, "anchor");
            if (k.shift) {
                EXPECT_DOUBLE_EQ(m.m11(), m.m22());
                EXPECT_NEAR(m.map(press).x(), to.x(), 1e-6);
            } else {
                expectNear(m.map(press), to, 1e-6, "pressed corner");
            }
            if (k.du > 1)
                EXPECT_TRUE(m.m11() < 0 && m.m22() < 0);
            break;
        }
        case 2:
        case 5: {
            // One axis only, about the opposite edge.
            const QPointF anchor = k.handle == 2 ? r.bottomRight() : r.bottomLeft();
            expectNear(m.map(anchor), anchor, 1e-6, "anchor edge");
            if (k.handle == 2) {
                EXPECT_EQ(m.m11(), 1);
                EXPECT_NEAR(m.map(press).y(), to.y(), 1e-6);
            } else {
                EXPECT_EQ(m.m22(), 1);
                EXPECT_NEAR(m.map(press).x(), to.x(), 1e-6);
            }
            break;
        }
        case 10: {
            QPointF d = to - press;
            if (k.shift)
                d = std::fabs(d.y()) > std::fabs(d.x()) ? QPointF(0, d.y()) : QPointF(d.x(), 0);
            EXPECT_TRUE(m.isAffine() && m.m11() == 1 && m.m22() == 1 && m.m12() == 0 && m.m21() == 0);
            EXPECT_NEAR(m.dx(), d.x(), 1e-9);
            EXPECT_NEAR(m.dy(), d.y(), 1e-9);
            break;
        }
        case 9: {
            // The centre stays and the pressed point turns onto the ray of
            // the mouse.
            expectNear(m.map(c), c, 1e-6, "centre");
            const QPointF u = m.map(press) - c, v = to - c;
            EXPECT_NEAR(u.x() * v.y() - u.y() * v.x(), 0, 1e-6 * std::hypot(u.x(), u.y()) * std::hypot(v.x(), v.y()));
            EXPECT_GT(u.x() * v.x() + u.y() * v.y(), 0);
            if (k.pu > 1) {
                // From the right of the centre to straight above it.
                EXPECT_NEAR(m.m11(), 0, 1e-9);
                EXPECT_NEAR(std::fabs(m.m12()), 1, 1e-9);
            }
            break;
        }
        case 11: {
            // Points on the centre's x stay; the slope is the drag over the
            // distance from the centre.
            expectNear(m.map(QPointF(c.x(), r.top())), QPointF(c.x(), r.top()), 1e-6, "centre line");
            EXPECT_NEAR(m.m12(), (to.y() - press.y()) / (press.x() - c.x()), 1e-9);
            break;
        }
        case 14: {
            expectNear(m.map(QPointF(r.left(), c.y())), QPointF(r.left(), c.y()), 1e-6, "centre line");
            EXPECT_NEAR(m.m21(), (to.x() - press.x()) / (press.y() - c.y()), 1e-9);
            break;
        }
        }
        // The drag ends; the same position again changes nothing.
        EXPECT_FALSE(t.drag(to, k.shift));
        t.clearHandle();
        EXPECT_FALSE(t.drag(press, false));
    }
}

TEST_F(AffineTemplateTest, AShearThroughTheCentreKeepsThePreviousFrame)
{
    load(kDejaVuSans, 'o');
    selectAll();
    QZOVAffineTemplate t(item, 6);
    const QRectF r = t.frame();
    const QPointF c = r.center();
    struct Case {
        const char *what;
        QPointF press;
        QPointF off;   // a first drag that shears
        QPointF onto;  // a drag onto the centre's line
    };
    const Case cases[] = {
        {"vertical shear onto the centre's x", at(r, 0.05, 0.2), at(r, 0.2, 0.3), QPointF(c.x(), r.top() + 30)},
        {"within 1e-6 of it", at(r, 0.95, 0.8), at(r, 0.8, 0.7), QPointF(c.x() + 5e-7, r.top())},
        {"horizontal shear onto the centre's y", at(r, 0.8, 0.05), at(r, 0.7, 0.2), QPointF(r.left(), c.y())},
        {"within 1e-6 of it", at(r, 0.2, 0.95), at(r, 0.3, 0.8), QPointF(r.right(), c.y() - 9e-7)},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        t.setTransform(QTransform());
        t.press(k.press);
        ASSERT_GE(t.handle(), 11);
        ASSERT_TRUE(t.drag(k.off, false));
        const QTransform before = t.transform();
        EXPECT_FALSE(t.drag(k.onto, false));
        EXPECT_EQ(t.transform(), before);
        for (double e : {before.m11(), before.m12(), before.m21(), before.m22(), before.dx(), before.dy()})
            EXPECT_TRUE(std::isfinite(e));
        t.clearHandle();
    }
}

TEST_F(AffineTemplateTest, ASingularOrHugeFrameOffersNoHandle)
{
    load(kDejaVuSans, 'o');
    selectAll();
    QZOVAffineTemplate t(item, 6);
    scene->addItem(&t);
    const QPointF c = t.frame().center();
    for (const QTransform &m :
         {QTransform(0, 0, 0, 1, 0, 0), QTransform(1, 2, 2, 4, 0, 0), QTransform(0, 0, 0, 0, 5, 5)}) {
        t.setTransform(m);
        t.press(c);
        EXPECT_FALSE(t.hasHandle());
        EXPECT_FALSE(t.drag(c + QPointF(10, 10), false));
        t.updateCursor(c);
    }
    // A corner dragged onto its anchor's x gives a factor 0; the frame then
    // offers no handle until its transform changes.
    t.setTransform(QTransform());
    const QRectF r = t.frame();
    t.press(at(r, 0.05, 0.05));
    EXPECT_EQ(t.handle(), 1);
    EXPECT_TRUE(t.drag(QPointF(r.right(), r.top()), false));
    t.clearHandle();
    t.press(c);
    EXPECT_FALSE(t.hasHandle());
    // Huge, in size or in distance: not drawn, nothing to press, and the
    // scene paints around it.
    QImage image(200, 200, QImage::Format_ARGB32);
    for (const QTransform &m : {QTransform(1e150, 0, 0, 1e150, 0, 0), QTransform(1, 0, 0, 1, 1e12, 0),
                                QTransform(1e7, 0, 0, 1, 0, 0)}) {
        t.setTransform(m);
        t.press(m.map(c));
        EXPECT_FALSE(t.hasHandle());
        t.updateCursor(m.map(c));
        image.fill(Qt::white);
        QPainter painter(&image);
        scene->render(&painter, QRectF(0, 0, 200, 200), t.frame());
    }
    // Within reach again, it has its handles.
    t.setTransform(QTransform::fromTranslate(3, 0));
    t.press(QTransform::fromTranslate(3, 0).map(c));
    EXPECT_EQ(t.handle(), 10);
    scene->removeItem(&t);
}
