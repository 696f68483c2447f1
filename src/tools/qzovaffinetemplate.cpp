/*
 * Builds and draws the frame round the selected contours and turns mouse positions into a new item
 * transform. The constructor fixes the path and the rectangle once in scene coordinates; after
 * that just the transform changes. A press stores the point, the transform and the handle under
 * the mouse, and each drag works out the new transform from that stored state until the handle is
 * cleared. Without a selection box of positive width and height, painting, pressing and the cursor
 * do nothing.
 */
#include "qzovaffinetemplate.h"

#include "qzovffcharacteritem.h"
#include "qzovoutline.h"
#include "qzovoutlineselection.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPen>
#include <QPixmap>

#include <cmath>

namespace {

bool invertible(const QTransform &m)
{
    // The absolute value lets mirrored matrices through. A uniform scale of 1e-7 has the
    // determinant 1e-14 and counts as not invertible.
    return std::fabs(m.determinant()) > 1e-12;
}

// A frame taken a million ems away, or grown to that size, is no preview
// worth drawing or pressing: its coordinates are beyond what painting and
// the glyph's float points hold.
bool withinReach(const QRectF &r)
{
    constexpr double limit = 1e6;
    // Written as "within the limit" so that a NaN edge, for which each comparison is false, gives
    // false as well.
    return std::fabs(r.left()) <= limit && std::fabs(r.right()) <= limit && std::fabs(r.top()) <= limit
           && std::fabs(r.bottom()) <= limit;
}

} // namespace

// Without an item, an outline or a selection box the constructor stops early, and hasFrame() stays
// false for the life of the object. The frame is a snapshot: a changed selection needs a new
// object, which the tool's updateTemplate() creates.
QZOVAffineTemplate::QZOVAffineTemplate(QZOVffCharacterItem *item, int mode, QGraphicsItem *parent)
    : QZOVGraphicsEditorItem(parent), m_mode(mode)
{
    QZOVOutline *o = item ? item->outline() : nullptr;
    if (!o)
        return;
    // The glyph item's own coordinates reach the scene through its scene
    // transform; the frame, its path and the drags work in the scene.
    const QRectF local = item->selectionRect();
    const QTransform toScene = item->sceneTransform();
    m_rect = toScene.mapRect(local);
    if (!hasFrame())
        return;
    m_mapping = item->paintMapping();
    const int level = o->selection().mode();
    const bool clip = level <= QZOVOutlineSelection::Points;
    o->buildPainterPath(&m_path, &m_mapping, o->selectedContourList(), clip ? &local : nullptr);
    if (!toScene.isIdentity()) {
        m_path.closedPath() = toScene.map(m_path.closedPath());
        for (QPainterPath &open : m_path.openPaths())
            open = toScene.map(open);
    }
}

QRectF QZOVAffineTemplate::boundingRect() const
{
    if (!m_rect.isValid())
        return m_rect;
    // The outline is stroked on the edge of the rectangle, so half of the pen falls outside it.
    // The margin is 2% a side: a frame 500 wide gains 10 left and right.
    const double mx = m_rect.width() * 0.02, my = m_rect.height() * 0.02;
    return m_rect.adjusted(-mx, -my, mx, my);
}

void QZOVAffineTemplate::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!painter || !hasFrame() || !withinReach(transform().mapRect(m_rect)))
        return;
    // The painter belongs to the caller and is good for this call alone, so the mapping gives it
    // up again before the return.
    m_mapping.setPainter(painter);
    painter->save();
    QPen pen(QColor(255, 128, 0));
    pen.setCosmetic(true);
    m_path.draw(painter, pen, Qt::NoBrush);
    pen.setColor(QColor(255, 64, 0));
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_rect);
    if (canRotate()) {
        // The centre marker stays small on the screen however far one zooms.
        const QPointF c = m_rect.center();
        double s = std::min(m_rect.width(), m_rect.height());
        // The root of the determinant is the mean scale from item units to pixels. With a shorter
        // side of 400 units at 0.5 pixels per unit, 200 pixels exceed 32, so s becomes 64 units
        // and the cross spans 32 pixels.
        const double pixelsPerUnit = std::sqrt(std::fabs(painter->worldTransform().determinant()));
        if (pixelsPerUnit > 0 && s * pixelsPerUnit > 32)
            s = 32 / pixelsPerUnit;
        const double h = s / 2;
        painter->drawEllipse(c, h / 2, h / 2);
        painter->drawLine(QPointF(c.x(), c.y() + h), QPointF(c.x(), c.y() - h));
        painter->drawLine(QPointF(c.x() + h, c.y()), QPointF(c.x() - h, c.y()));
    }
    m_mapping.setPainter(nullptr);
    painter->restore();
}

int QZOVAffineTemplate::regionAt(const QPointF &itemPos) const
{
    // Tested in the item's untransformed coordinates, with a tenth of the width and height as the
    // handle margins; callers map the scene point back first.
    return rectHandleRegion(m_rect, m_rect.width() / 10, m_rect.height() / 10, itemPos);
}

// Maps a region to a handle, then replaces what the mode does not allow. In mode 2 region 10 is
// ShearTop and becomes Top, while region 18 gives no handle; in mode 4 a corner, an edge or the
// inside turns into Rotate; mode 6 keeps them all. The range tests rely on the numeric order of
// the Handle enum.
int QZOVAffineTemplate::handleAction(int region) const
{
    int h = NoHandle;
    switch (region) {
    case 2: h = TopLeft; break;
    case 3: h = TopRight; break;
    case 4: h = BottomLeft; break;
    case 5: h = BottomRight; break;
    case 6: h = Top; break;
    case 7: h = Left; break;
    case 8: h = Right; break;
    case 9: h = Bottom; break;
    case 10:
    case 11: h = ShearTop; break;
    case 16:
    case 17: h = ShearBottom; break;
    case 12:
    case 14: h = ShearLeft; break;
    case 13:
    case 15: h = ShearRight; break;
    case 18: h = Rotate; break;
    case 0:
    case 1: h = Move; break;
    default: return NoHandle;
    }
    const int fallback = canRotate() ? Rotate : (canMove() ? Move : NoHandle);
    if (h == Rotate && !canRotate())
        h = (region == -1 || region == 18) ? NoHandle : Move;
    if (h == Move && !canMove())
        h = canRotate() ? Rotate : NoHandle;
    if (h >= TopLeft && h <= BottomRight && !canScale())
        h = fallback;
    if (h >= ShearLeft && h <= ShearBottom && !canShear()) {
        if (!canScale())
            h = fallback;
        else
            h = h == ShearLeft ? Left : h == ShearRight ? Right : h == ShearTop ? Top : Bottom;
    }
    return h;
}

void QZOVAffineTemplate::press(const QPointF &scenePos)
{
    // Cleared first, so that a press refused below leaves no handle of an earlier drag.
    m_handle = NoHandle;
    if (!hasFrame() || !invertible(transform()) || !withinReach(transform().mapRect(m_rect)))
        return;
    m_pressPoint = scenePos;
    m_pressMatrix = transform();
    m_handle = handleAction(regionAt(m_pressMatrix.inverted().map(scenePos)));
}

// Each step starts from the matrix and point of the press, not from the last step, so rounding
// does not add up and a return to the press point restores the frame.
bool QZOVAffineTemplate::drag(const QPointF &scenePos, bool shift)
{
    if (m_handle == NoHandle || !invertible(m_pressMatrix))
        return false;
    const QTransform &p = m_pressMatrix;
    const QTransform inverse = p.inverted();
    const QPointF m = inverse.map(scenePos), q = inverse.map(m_pressPoint);
    const QRectF &r = m_rect;
    QTransform next = transform();
    switch (m_handle) {
    case TopLeft:
    case Top:
    case TopRight:
    case Left:
    case Right:
    case BottomLeft:
    case Bottom:
    case BottomRight: {
        QPointF a;
        switch (m_handle) {
        case TopLeft: a = r.bottomRight(); break;
        case TopRight: a = r.bottomLeft(); break;
        case BottomLeft: a = r.topRight(); break;
        case BottomRight: a = r.topLeft(); break;
        case Top:
        case Left: a = r.bottomRight(); break;
        case Right: a = r.bottomLeft(); break;
        default: a = r.topLeft(); break;
        }
        const bool corner = m_handle == TopLeft || m_handle == TopRight || m_handle == BottomLeft
                            || m_handle == BottomRight;
        const bool scalesX = corner || m_handle == Left || m_handle == Right;
        const bool scalesY = corner || m_handle == Top || m_handle == Bottom;
        // With Shift a corner keeps the proportions, and the horizontal movement alone sets the
        // factor.
        const bool uniform = corner && shift;
        double sx = 1, sy = 1;
        // The press lies in the band of its handle, away from the anchor.
        if (scalesX || uniform)
            sx = (m.x() - a.x()) / (q.x() - a.x());
        if (scalesY)
            sy = uniform ? sx : (m.y() - a.y()) / (q.y() - a.y());
        // Scales about the anchor a, which stays put, before the press matrix applies. With the
        // Right handle, an anchor at x 0 and a press at x 95, dragging to 190 gives sx 2: an edge
        // at 100 lands on 200.
        next = QTransform(sx, 0, 0, sy, a.x() * (1 - sx), a.y() * (1 - sy)) * p;
        break;
    }
    case Move: {
        QPointF d = scenePos - m_pressPoint;
        if (shift) {
            if (std::fabs(d.y()) > std::fabs(d.x()))
                d.setX(0);
            else
                d.setY(0);
        }
        // The translation is multiplied on the right because d is a scene distance and must not be
        // scaled or turned by p.
        next = p * QTransform::fromTranslate(d.x(), d.y());
        break;
    }
    case Rotate: {
        const QPointF c = p.map(r.center());
        const QPointF u = m_pressPoint - c, v = scenePos - c;
        // The y values are negated because the scene's y axis points down. A press at (10, 0) from
        // the centre dragged to (0, 10) gives 0 - (-90) = 90 degrees, which takes the first point
        // onto the second.
        const double a = std::atan2(-u.y(), u.x()) - std::atan2(-v.y(), v.x());
        const double cs = std::cos(a), sn = std::sin(a);
        next = p * QTransform(cs, sn, -sn, cs, c.x() * (1 - cs) + c.y() * sn, c.y() * (1 - cs) - c.x() * sn);
        break;
    }
    case ShearLeft:
    case ShearRight: {
        const QPointF c = r.center();
        // At the centre's x the slope has no value: the frame stays as it is.
        if (std::fabs(m.x() - c.x()) < 1e-6)
            return false;
        // The slope makes the pressed side follow the mouse while the centre column stays. With
        // the centre at x 50 and the mouse at x 100, moved by 10 in y, g is 0.2.
        const double g = (m.y() - q.y()) / (m.x() - c.x());
        next = QTransform(1, g, 0, 1, 0, -c.x() * g) * p;
        break;
    }
    case ShearTop:
    case ShearBottom: {
        const QPointF c = r.center();
        if (std::fabs(m.y() - c.y()) < 1e-6)
            return false;
        const double g = (m.x() - q.x()) / (m.y() - c.y());
        next = QTransform(1, 0, g, 1, -c.y() * g, 0) * p;
        break;
    }
    default: return false;
    }
    // A factor of no finite value (the anchor's own line) is no frame.
    for (double e : {next.m11(), next.m12(), next.m21(), next.m22(), next.dx(), next.dy()})
        if (!std::isfinite(e))
            return false;
    // The tool sets its own matrix just when this returns true, so a step without effect stays
    // silent.
    if (next == transform())
        return false;
    setTransform(next);
    return true;
}

void QZOVAffineTemplate::updateCursor(const QPointF &scenePos)
{
    QGraphicsScene *s = scene();
    if (!hasFrame() || !s || !invertible(transform()) || !withinReach(transform().mapRect(m_rect)))
        return;
    // A held handle keeps its cursor even when the mouse leaves its region during the drag.
    const int h = m_handle != NoHandle ? m_handle : handleAction(regionAt(transform().inverted().map(scenePos)));
    QCursor cursor;
    bool set = true;
    switch (h) {
    case TopLeft:
    case BottomRight: cursor = QCursor(Qt::SizeBDiagCursor); break;
    case TopRight:
    case BottomLeft: cursor = QCursor(Qt::SizeFDiagCursor); break;
    case Left:
    case Right:
    case ShearTop:
    case ShearBottom: cursor = QCursor(Qt::SizeHorCursor); break;
    case Top:
    case Bottom:
    case ShearLeft:
    case ShearRight: cursor = QCursor(Qt::SizeVerCursor); break;
    case Move: cursor = QCursor(Qt::SizeAllCursor); break;
    case Rotate: {
        const QPixmap image(QStringLiteral(":/rotate.png"));
        cursor = QCursor(image, image.width() / 2, image.height() / 2);
        break;
    }
    default: set = false; break;
    }
    for (QGraphicsView *view : s->views()) {
        if (set)
            view->viewport()->setCursor(cursor);
        else
            view->viewport()->unsetCursor();
    }
}
