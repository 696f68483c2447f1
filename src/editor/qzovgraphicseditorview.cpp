/*
 * Shows a scene through a transform made of two parts, a base mapping and a zoom factor, and keeps
 * a rubber band in step with the mouse, zooming and scrolling. A change to either part ends in
 * applyMatrix, which rebuilds the transform from both. The press position is shared state: a press
 * sets it, scrolling and zooming shift it, and the band stretches from it to the mouse. A scene is
 * replaced through setEditorScene, which drops the old links before it makes new ones.
 */
#include "qzovgraphicseditorview.h"

#include "qzoveditorservices.h"
#include "qzovgraphicseditorscene.h"
#include "qzovhelpers.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

QZOVRubberBand::QZOVRubberBand(Shape shape, QWidget *parent) : QRubberBand(shape, parent) {}

void QZOVRubberBand::setBandRect(const QRect &rect)
{
    m_bandRect = rect;
    // Corner to corner, whichever way the band was drawn.
    const QRect normal(QPoint(qMin(rect.left(), rect.right()), qMin(rect.top(), rect.bottom())),
                       QPoint(qMax(rect.left(), rect.right()), qMax(rect.top(), rect.bottom())));
    // A band drawn from (50, 40) to (10, 20) covers (10, 20) to (50, 40), while m_bandRect keeps
    // the drawn direction. The line shape gets a pixel more on each side, so its ends are off the
    // widget's edge.
    setGeometry(shape() == Rectangle ? normal : normal.adjusted(-1, -1, 1, 1));
}

void QZOVRubberBand::paintEvent(QPaintEvent *event)
{
    if (shape() == Rectangle) {
        QRubberBand::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.save();
    QPen pen(Qt::black, 0, Qt::DotLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    // m_bandRect is in the parent's coordinates but the painter starts at the band's own corner,
    // so pos() is taken off both ends.
    const QPoint origin = pos();
    painter.drawLine(m_bandRect.topLeft() - origin, m_bandRect.bottomRight() - origin);
    painter.restore();
}

// ---------------------------------------------------------------------------

QZOVGraphicsEditorView::QZOVGraphicsEditorView(QWidget *parent) : QGraphicsView(parent)
{
    init();
}

QZOVGraphicsEditorView::QZOVGraphicsEditorView(QGraphicsScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent)
{
    init();
}

void QZOVGraphicsEditorView::init()
{
    setFocusPolicy(Qt::StrongFocus);
    setZoomFactor(1.0);
    m_resizeNotification = false;
    connectScene();
}

void QZOVGraphicsEditorView::setEditorScene(QGraphicsScene *scene)
{
    disconnectScene();
    setScene(scene);
    connectScene();
}

void QZOVGraphicsEditorView::disconnectScene()
{
    // Qt clears a QPointer before it sends destroyed, so when forgetScene comes here for a dying
    // scene the pointer is null and the scene's editor is not touched.
    QZOVGraphicsEditorScene *old = m_connectedScene;
    if (!old)
        return;
    disconnect(old, nullptr, viewport(), nullptr);
    disconnect(old, nullptr, this, nullptr);
    disconnect(old->editor(), nullptr, this, nullptr);
    m_connectedScene = nullptr;
}

bool QZOVGraphicsEditorView::connectScene()
{
    auto *editorScene = qobject_cast<QZOVGraphicsEditorScene *>(scene());
    if (!editorScene)
        return false;
    m_connectedScene = editorScene;
    toggleConnection(editorScene, SIGNAL(groundChanged(QZOVGraphicsEditorGroundItem*)), viewport(),
                     SLOT(update()), true);
    toggleConnection(editorScene->editor(), SIGNAL(functionChanged(QZOVEditorFunction*,bool)), this,
                     SLOT(updateFunctionAttributes(QZOVEditorFunction*,bool)), true);
    return toggleConnection(editorScene, SIGNAL(destroyed(QObject*)), this, SLOT(forgetScene()), true);
}

void QZOVGraphicsEditorView::forgetScene()
{
    setEditorScene(nullptr);
}

void QZOVGraphicsEditorView::updateFunctionAttributes(QZOVEditorFunction *function, bool leaving)
{
    if (function)
        function->updateViewAttributes(this, leaving);
}

void QZOVGraphicsEditorView::setZoomFactor(qreal factor)
{
    m_zoomFactor = factor;
    applyMatrix();
}

qreal QZOVGraphicsEditorView::zoomFactor() const
{
    const qreal base = m_baseMatrix.m11();
    return base != 0 ? transform().m11() / base : m_zoomFactor;
}

void QZOVGraphicsEditorView::applyMatrix()
{
    const QTransform &b = m_baseMatrix;
    const qreal z = m_zoomFactor;
    // The zoom multiplies the scale and shear entries but not the offset, which stays the same
    // number of pixels.
    setTransform(QTransform(b.m11() * z, b.m12() * z, b.m21() * z, b.m22() * z, b.dx(), b.dy()));
}

void QZOVGraphicsEditorView::setBaseMapping(qreal offsetX, qreal offsetY, qreal scaleX, qreal scaleY)
{
    const qreal px = viewport()->logicalDpiX() / 25.4;
    const qreal py = viewport()->logicalDpiY() / 25.4;
    // At 96 dpi there are about 3.78 pixels to a millimetre, so a scale of 0.5 gives 1.89 pixels
    // per scene unit at zoom 1.
    m_baseMatrix = QTransform(px * scaleX, 0, 0, py * scaleY, px * offsetX, py * offsetY);
    applyMatrix();
}

void QZOVGraphicsEditorView::applyZoom(const QRectF *rect, bool zoomOut)
{
    QPointF bandTopLeft, bandBottomRight;
    // The band's corners are kept as scene points, because its view positions mean other places
    // once the transform changes.
    if (m_rubberBand) {
        bandTopLeft = mapToScene(m_rubberBand->bandRect().topLeft());
        bandBottomRight = mapToScene(m_rubberBand->bandRect().bottomRight());
    }
    const QSize size = maximumViewportSize();
    const QRectF visible = mapToScene(QRect(0, 0, size.width(), size.height())).boundingRect();

    qreal factor = m_zoomFactor;
    QPointF centre;
    bool underCursor = false;
    if (rect && rect->width() > 0 && rect->height() > 0) {
        const qreal rx = visible.width() / rect->width();
        const qreal ry = visible.height() / rect->height();
        // The smaller ratio lets both sides fit: with 400 x 300 visible and a rectangle of 100 x
        // 150 the ratios are 4 and 2, so a zoom of 1 becomes 2.
        factor = zoomFactor() * (rx < ry ? rx : ry);
        centre = rect->center();
    } else {
        const qreal rate = QZOVEditorServices::currentZoomRate();
        // The rate is a percentage: from zoom 1, a rate of 125 gives 1.25 going in and 0.8 going
        // out.
        factor = zoomOut ? m_zoomFactor * 100.0 / rate : m_zoomFactor * rate / 100.0;
        if (rect) {
            centre = rect->center();
        } else {
            const QPointF cursor = mapToScene(viewport()->mapFromGlobal(QCursor::pos()));
            if (visible.contains(cursor)) {
                centre = cursor;
                underCursor = true;
            } else {
                centre = visible.center();
            }
        }
    }
    if (!(factor <= MaxZoom)) // also a factor that is no number
        factor = MaxZoom;
    else if (factor < MinZoom)
        factor = MinZoom;
    setZoomFactor(factor);
    centerOn(centre);

    // This comes after centerOn, whose scrolling also moves m_pressPos; the anchor is now set
    // afresh from its scene point.
    if (m_rubberBand) {
        m_pressPos = mapFromScene(bandTopLeft);
        m_rubberBand->setBandRect(QRect(m_pressPos, mapFromScene(bandBottomRight)));
    }
    // The point that was under the cursor is now elsewhere in the view, so the cursor follows it
    // and a further step zooms about the same place.
    if (underCursor)
        QCursor::setPos(viewport()->mapToGlobal(mapFromScene(centre)));
}

QZOVRubberBand *QZOVGraphicsEditorView::showRubberBand(QRubberBand::Shape shape, bool show)
{
    if (show) {
        // A band that is already there is returned as it is, so the shape counts only when a new
        // one is made.
        if (!m_rubberBand) {
            m_rubberBand = new QZOVRubberBand(shape, viewport());
            m_rubberBand->setGeometry(QRect(m_pressPos, QSize()));
            m_rubberBand->show();
        }
        return m_rubberBand;
    }
    delete m_rubberBand.data();
    m_rubberBand = nullptr;
    return nullptr;
}

void QZOVGraphicsEditorView::mousePressEvent(QMouseEvent *event)
{
    // Set before the base class passes the press on to the scene, so that a handler that shows a
    // band there anchors it at this press.
    m_pressPos = event->position().toPoint();
    QGraphicsView::mousePressEvent(event);
}

void QZOVGraphicsEditorView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_rubberBand)
        m_rubberBand->setBandRect(QRect(m_pressPos, event->position().toPoint()));
    QGraphicsView::mouseMoveEvent(event);
}

void QZOVGraphicsEditorView::resizeEvent(QResizeEvent *event)
{
    if (m_resizeNotification) {
        if (auto *editorScene = qobject_cast<QZOVGraphicsEditorScene *>(scene()))
            editorScene->editor()->updateViewAttributes(this, false);
    }
    QGraphicsView::resizeEvent(event);
}

void QZOVGraphicsEditorView::scrollContentsBy(int dx, int dy)
{
    // The anchor moves with the contents and so stays on the same scene point.
    m_pressPos += QPoint(dx, dy);
    QGraphicsView::scrollContentsBy(dx, dy);
}

void QZOVGraphicsEditorView::drawBackground(QPainter *painter, const QRectF &rect)
{
    auto *editorScene = qobject_cast<QZOVGraphicsEditorScene *>(scene());
    if (painter && editorScene)
        editorScene->drawGroundItems(painter, rect, this);
}

void QZOVGraphicsEditorView::drawForeground(QPainter *, const QRectF &) {}
