/*
 * Draws a horizontal and a vertical line through the mouse position, across the whole scene
 * rectangle, while a checkable action is on. Switching it on creates the graphics item and turns
 * on mouse tracking in the scene's views; each move then hands the item a position and calls
 * refresh, which repaints only thin strips around the lines. Painting records where the lines were
 * drawn, so that the next refresh can clear that place.
 */
#include "qzovcrosshairs.h"

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

const char *const kText = QT_TRANSLATE_NOOP("FN", "Cross &Hairs");
const char *const kViewMenu = QT_TRANSLATE_NOOP("FN", "&View");

// Above the glyph and every tool's marks.
constexpr double kCrossHairsZ = 5000;

} // namespace

QZOVGraphicsCrossHairs::QZOVGraphicsCrossHairs()
{
    setZValue(kCrossHairsZ);
    // The lines are a pointer, not a thing on the glyph.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

QRectF QZOVGraphicsCrossHairs::sceneArea() const
{
    return scene() ? scene()->sceneRect() : QRectF();
}

QRectF QZOVGraphicsCrossHairs::boundingRect() const
{
    // The cached area, not the live scene rectangle: the scene must be told before an item's
    // bounds change, and refresh does that.
    return m_area;
}

void QZOVGraphicsCrossHairs::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF area = sceneArea();
    if (area.isEmpty())
        return;
    painter->save();
    QPen pen(QColor(0, 128, 255, 200));
    pen.setCosmetic(true);
    painter->setPen(pen);
    const QPointF &p = m_position;
    painter->drawLine(QPointF(area.left(), p.y()), QPointF(area.right(), p.y()));
    painter->drawLine(QPointF(p.x(), area.top()), QPointF(p.x(), area.bottom()));
    painter->restore();
    // Several moves can pass before one paint, so the strips to clear belong to the position last
    // drawn, not to the previous move.
    m_painted = p;
    m_wasPainted = true;
}

void QZOVGraphicsCrossHairs::updateStrips(const QPointF &at)
{
    const QRectF area = sceneArea();
    // Two device pixels on each side of a line in every view, whatever its zoom.
    double pad = 0;
    if (QGraphicsScene *s = scene())
        for (QGraphicsView *view : s->views()) {
            const QTransform t = view->transform();
            // Lengths of the mapped unit vectors, so a rotated or mirrored view still gives its
            // true scale. Zoom 4 needs a pad of 0.5 scene units and zoom 0.5 needs 4; the largest
            // wins, as one update serves all views.
            const double sx = std::hypot(t.m11(), t.m12()), sy = std::hypot(t.m21(), t.m22());
            if (sx > 0 && sy > 0)
                pad = std::max(pad, 2.0 / std::min(sx, sy));
        }
    if (pad <= 0)
        pad = 2;
    update(QRectF(area.left(), at.y() - pad, area.width(), 2 * pad));
    update(QRectF(at.x() - pad, area.top(), 2 * pad, area.height()));
}

void QZOVGraphicsCrossHairs::refresh()
{
    if (sceneArea() != m_area) {
        // Must precede the change of m_area, or the scene's index keeps stale bounds.
        prepareGeometryChange();
        m_area = sceneArea();
    }
    if (m_wasPainted)
        updateStrips(m_painted);
    updateStrips(m_position);
}

QZOVFuncCrossHairs::QZOVFuncCrossHairs(QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVGraphicsEditorFunction(scene, parent)
{
    m_action = createAction(this, QCoreApplication::translate("FN", kText), SLOT(activateCrossHairs(bool)), Checkable);
    if (editor())
        notifyEditor();
}

QZOVFuncCrossHairs::~QZOVFuncCrossHairs()
{
    delete m_crossHairs;
}

void QZOVFuncCrossHairs::installActions(QWidget *window, bool remove)
{
    QMenu *view = menu(window, {QCoreApplication::translate("FN", kViewMenu)}, remove);
    installMenuAction(view, m_action, remove);
}

void QZOVFuncCrossHairs::updateViewAttributes(QWidget *widget, bool remove)
{
    // A view hears moves without a button only while it tracks the mouse.
    // Tracking is left on when the lines go: hover items may rely on it.
    auto *view = qobject_cast<QGraphicsView *>(widget);
    if (view && !remove && m_action->isChecked())
        view->viewport()->setMouseTracking(true);
}

void QZOVFuncCrossHairs::activateCrossHairs(bool on)
{
    setActivity(on, MouseMoveActivity);
    if (scene())
        for (QGraphicsView *view : scene()->views())
            updateViewAttributes(view, false);
    if (!on || !scene()) {
        delete m_crossHairs;
        m_crossHairs = nullptr;
        return;
    }
    if (!m_crossHairs) {
        m_crossHairs = new QZOVGraphicsCrossHairs;
        scene()->addItem(m_crossHairs);
        // Only after addItem: refresh takes the area from the item's scene, and without one the
        // bounds would stay empty.
        m_crossHairs->refresh();
    }
}

void QZOVFuncCrossHairs::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_crossHairs && event) {
        m_crossHairs->setPosition(event->scenePos());
        m_crossHairs->refresh();
    }
    // Every tool after this one still gets the move.
    if (event)
        event->ignore();
}
