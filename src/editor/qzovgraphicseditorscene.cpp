/*
 * Routes scene events to the registered functions and tracks the area that the items occupy. Each
 * event is offered to the functions in the editor's order, filtered by activity, until one accepts
 * it; mouse events go on to QGraphicsScene in either case, other events only when nobody accepted.
 * Items announce changes through itemAreaChanged, which grows the scene rectangle, repaints on
 * request and informs the functions. Handlers may remove or delete functions, so walks use a list
 * of guarded pointers and recheck each entry. The free functions at the end interpret mouse
 * positions and buttons.
 */
#include "qzovgraphicseditorscene.h"

#include "qzoveditorservices.h"
#include "qzovpaintmapping.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace {

// Zero or negative extents count as no area, so the rectangle of a perfectly horizontal line does
// not qualify.
bool isValidArea(const QRectF &r)
{
    return r.width() > 0 && r.height() > 0;
}

} // namespace

// --- ground items ------------------------------------------------------------

QZOVGraphicsEditorGroundItem::~QZOVGraphicsEditorGroundItem()
{
    // Leaving the list here keeps the scene from holding a dangling pointer when an item is
    // deleted directly.
    if (m_scene)
        m_scene->removeGroundItem(this);
}

void QZOVGraphicsEditorGroundItem::update()
{
    if (m_scene)
        m_scene->emitGroundChanged(this);
}

// --- items -------------------------------------------------------------------

QZOVGraphicsEditorItem::QZOVGraphicsEditorItem(QGraphicsItem *parent) : QGraphicsItem(parent) {}

bool QZOVGraphicsEditorItem::beginUpdate()
{
    // The old rectangle is stored for endUpdate, and prepareGeometryChange must run before the
    // bounding rectangle changes, or the scene's item index goes stale.
    m_cachedRect = boundingRect();
    prepareGeometryChange();
    return true;
}

void QZOVGraphicsEditorItem::endUpdate(bool notify)
{
    // An intermediate step acts like a fresh beginUpdate: the present rectangle becomes the cached
    // one and nothing is announced.
    if (!notify) {
        m_cachedRect = boundingRect();
        prepareGeometryChange();
        return;
    }
    // The announced area covers both the old and new place, in item coordinates: (0, 0, 10, 10)
    // changed to (5, 5, 10, 10) gives (0, 0, 15, 15). An item that has become empty announces its
    // old rectangle, so that its former place is repainted.
    QRectF area = boundingRect();
    if (isValidArea(area)) {
        if (isValidArea(m_cachedRect))
            area = area.united(m_cachedRect);
    } else {
        area = m_cachedRect;
    }
    if (auto *editorScene = qobject_cast<QZOVGraphicsEditorScene *>(scene()))
        editorScene->itemAreaChanged(this, area, true);
    m_cachedRect = QRectF();
}

// --- functions ---------------------------------------------------------------

QZOVGraphicsEditorFunction::QZOVGraphicsEditorFunction(QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVEditorFunction(parent)
{
    if (scene)
        scene->addFunction(this);
}

// This and the following default handlers accept the event. A function that is active for an event
// but does not override its handler therefore ends the offer, and functions behind it do not see
// the event.
void QZOVGraphicsEditorFunction::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    event->accept();
}
void QZOVGraphicsEditorFunction::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    event->accept();
}
void QZOVGraphicsEditorFunction::dragLeaveEvent(QGraphicsSceneDragDropEvent *event)
{
    event->accept();
}
void QZOVGraphicsEditorFunction::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    event->accept();
}
void QZOVGraphicsEditorFunction::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    event->accept();
}
void QZOVGraphicsEditorFunction::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}
void QZOVGraphicsEditorFunction::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}
void QZOVGraphicsEditorFunction::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
}
void QZOVGraphicsEditorFunction::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
}
void QZOVGraphicsEditorFunction::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
}
void QZOVGraphicsEditorFunction::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
}

void QZOVGraphicsEditorFunction::bindScene(QZOVGraphicsEditorScene *scene)
{
    m_scene = scene;
    // The editor pointer itself belongs to the registration (QZOVEditor).
}

bool QZOVGraphicsEditorFunction::itemAreaChanged(QGraphicsItem *item, const QRectF &area, bool repaint)
{
    return m_scene ? m_scene->itemAreaChanged(item, area, repaint) : false;
}

// --- scene -------------------------------------------------------------------

QZOVGraphicsEditorScene::QZOVGraphicsEditorScene(QObject *parent) : QGraphicsScene(parent)
{
    // Sets the rectangle to (0, 0, 1, 1). An explicit scene rectangle turns off QGraphicsScene's
    // automatic growth, so later growth depends on calls to updateSceneRect.
    updateSceneRect();
}

QZOVGraphicsEditorScene::~QZOVGraphicsEditorScene()
{
    // Functions go first, while the scene and its editor are still intact for their
    // sceneChanged(true) calls.
    deleteFunctions();
    const QList<QZOVGraphicsEditorGroundItem *> ground = m_groundItems;
    m_groundItems.clear();
    for (QZOVGraphicsEditorGroundItem *item : ground) {
        // Clearing the link stops the item's destructor from calling back into removeGroundItem.
        item->setScene(nullptr);
        delete item;
    }
}

void QZOVGraphicsEditorScene::addFunction(QZOVEditorFunction *function)
{
    if (!function)
        return;
    auto *graphics = qobject_cast<QZOVGraphicsEditorFunction *>(function);
    // A function belongs to one scene at a time, so it leaves its former scene before joining this
    // one.
    if (graphics && graphics->scene())
        graphics->scene()->removeFunction(graphics);
    {
        // The editor's signals stay blocked while the function is registered but not yet bound to
        // this scene. The notifyEditor call at the end comes after binding, when scene() is valid.
        const QSignalBlocker blocker(&m_editor);
        m_editor.addFunction(function);
    }
    if (graphics) {
        graphics->bindScene(this);
        graphics->sceneChanged(false);
    }
    function->notifyEditor();
}

bool QZOVGraphicsEditorScene::removeFunction(QZOVEditorFunction *function)
{
    const bool removed = m_editor.removeFunction(function);
    auto *graphics = qobject_cast<QZOVGraphicsEditorFunction *>(function);
    if (removed && graphics) {
        // Called before unbinding, so the function can still reach the scene it leaves. The
        // function is not deleted here.
        graphics->sceneChanged(true);
        graphics->bindScene(nullptr);
    }
    return removed;
}

void QZOVGraphicsEditorScene::deleteFunctions()
{
    for (const QPointer<QZOVEditorFunction> &function : m_editor.guardedFunctions()) {
        if (m_editor.isRegistered(function)) {
            // Removal precedes deletion because sceneChanged(true) can reach the subclass's
            // override only while the object is whole.
            removeFunction(function);
            delete function.data();
        }
    }
}

void QZOVGraphicsEditorScene::addEditorItem(QZOVGraphicsEditorItem *item)
{
    if (!item)
        return;
    // The item must be in the scene first, since itemAreaChanged rejects items of other scenes. No
    // repaint is requested because addItem already schedules one.
    addItem(item);
    itemAreaChanged(item, item->boundingRect(), false);
}

void QZOVGraphicsEditorScene::addGroundItem(QZOVGraphicsEditorGroundItem *item)
{
    if (!item)
        return;
    // Also prevents duplicates: adding an item again to the same scene moves it to the end of the
    // list, where it is drawn last.
    if (item->scene())
        item->scene()->removeGroundItem(item);
    m_groundItems.append(item);
    item->setScene(this);
}

void QZOVGraphicsEditorScene::removeGroundItem(QZOVGraphicsEditorGroundItem *item)
{
    m_groundItems.removeAll(item);
    if (item && item->scene() == this)
        item->setScene(nullptr);
}

void QZOVGraphicsEditorScene::drawGroundItems(QPainter *painter, const QRectF &exposed, QGraphicsView *view)
{
    // A ground item may take itself off while drawing.
    const QList<QZOVGraphicsEditorGroundItem *> items = m_groundItems;
    for (QZOVGraphicsEditorGroundItem *item : items) {
        // The check compares pointers only, so an item deleted by an earlier one, whose destructor
        // took it off the list, is not touched.
        if (m_groundItems.contains(item))
            item->draw(painter, exposed, view);
    }
}

bool QZOVGraphicsEditorScene::itemAreaChanged(QGraphicsItem *item, const QRectF &area, bool repaint)
{
    if (!item || item->scene() != this)
        return false;
    // The area arrives in item coordinates and is mapped to an upright scene rectangle, which is
    // larger for a rotated item: a 10 by 10 square turned by 45 degrees covers about 14.1 by 14.1.
    // Functions receive the unmapped area.
    const QRectF sceneArea = item->mapToScene(area).boundingRect();
    updateSceneRect(sceneArea);
    if (repaint)
        update(sceneArea);
    for (const QPointer<QZOVGraphicsEditorFunction> &function : graphicsFunctions()) {
        if (isMine(function))
            function->itemChanged(item, area);
    }
    return true;
}

void QZOVGraphicsEditorScene::updateSceneRect(const QRectF &area)
{
    // An empty area leaves a valid rectangle as it is. Since the constructor starts with (0, 0, 1,
    // 1), that square stays included: adding (10, 10, 5, 5) gives (0, 0, 15, 15).
    QRectF rect = sceneRect();
    if (!isValidArea(rect))
        rect = area;
    else if (isValidArea(area))
        rect = rect.united(area);
    if (!isValidArea(rect))
        rect = QRectF(0, 0, 1, 1);
    setSceneRect(rect);
}

qreal QZOVGraphicsEditorScene::snapDistance(QGraphicsSceneEvent *event, int pixels) const
{
    if (pixels == -1)
        pixels = QZOVEditorServices::currentPointSnapDistance();
    if (pixels <= 0)
        return 0;
    QGraphicsView *view = viewOfEvent(event);
    // Without a view there is no scale to apply, so pixels count as scene units.
    if (!view)
        return pixels;
    // Mapping a pixel square through the view takes account of its zoom: 8 pixels at double
    // magnification are about 4 scene units.
    return view->mapToScene(QRect(0, 0, pixels, pixels)).boundingRect().width();
}

QGraphicsView *QZOVGraphicsEditorScene::viewOfEvent(QGraphicsSceneEvent *event) const
{
    QWidget *widget = event ? event->widget() : nullptr;
    if (!widget)
        return nullptr;
    // A scene event carries the viewport that received it, not the view, hence the comparison with
    // viewport().
    for (QGraphicsView *view : views()) {
        if (view->viewport() == widget)
            return view;
    }
    return nullptr;
}

QList<QPointer<QZOVGraphicsEditorFunction>> QZOVGraphicsEditorScene::graphicsFunctions() const
{
    // Builds a separate list, so handlers can change the editor's registrations during a walk; a
    // deleted function shows up as a null pointer.
    QList<QPointer<QZOVGraphicsEditorFunction>> list;
    for (QZOVEditorFunction *function : m_editor.functions()) {
        if (auto *graphics = qobject_cast<QZOVGraphicsEditorFunction *>(function))
            list.append(graphics);
    }
    return list;
}

bool QZOVGraphicsEditorScene::isMine(QZOVGraphicsEditorFunction *function) const
{
    // A function removed by one that ran before it in this walk is skipped.
    return function && m_editor.isRegistered(function) && function->scene() == this;
}

template <class Event, class Call>
bool QZOVGraphicsEditorScene::offer(Event *event, int bit, Call call)
{
    // Starting from ignored makes acceptance a deliberate answer: a handler that ignores the
    // event, as QZOVFuncView does for keys other than Shift and Space, passes it to the next
    // function. The activity is tested at each function's turn, so changes made by an earlier
    // handler count.
    event->ignore();
    for (const QPointer<QZOVGraphicsEditorFunction> &function : graphicsFunctions()) {
        if (!isMine(function) || !function->isActive(bit))
            continue;
        call(function.data(), event);
        if (event->isAccepted())
            return true;
    }
    return false;
}

void QZOVGraphicsEditorScene::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    // An accepted event ends here; otherwise the scene's items get their chance.
    if (!offer(event, QZOVEditorFunction::ContextMenuActivity,
               [](QZOVGraphicsEditorFunction *f, QGraphicsSceneContextMenuEvent *e) { f->contextMenuEvent(e); }))
        QGraphicsScene::contextMenuEvent(event);
}

void QZOVGraphicsEditorScene::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    event->ignore();
    for (const QPointer<QZOVGraphicsEditorFunction> &function : graphicsFunctions()) {
        if (!isMine(function) || !function->isDragEnterActive())
            continue;
        function->dragEnterEvent(event);
        // The handler may have deleted its own function, in which case there is nowhere to store
        // the answer.
        if (!function)
            continue;
        // The answer is remembered because dragMoveEvent repeats it for functions that do not
        // handle moves themselves.
        function->setDragAccepted(event->isAccepted());
        if (function->dragAccepted())
            return;
    }
    QGraphicsScene::dragEnterEvent(event);
}

void QZOVGraphicsEditorScene::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    event->ignore();
    for (const QPointer<QZOVGraphicsEditorFunction> &function : graphicsFunctions()) {
        if (!isMine(function))
            continue;
        if (function->isDragMoveActive()) {
            function->dragMoveEvent(event);
            if (event->isAccepted())
                return;
        } else if (function->isDragEnterActive()) {
            // Every move needs its own acceptance, so a function that handles only the enter step
            // answers with what it said then.
            event->setAccepted(function->dragAccepted());
            if (event->isAccepted())
                return;
        }
    }
    QGraphicsScene::dragMoveEvent(event);
}

void QZOVGraphicsEditorScene::offerDragEnd(QGraphicsSceneDragDropEvent *event, int bit,
                                           void (QZOVGraphicsEditorFunction::*handler)(QGraphicsSceneDragDropEvent *))
{
    event->ignore();
    for (const QPointer<QZOVGraphicsEditorFunction> &function : graphicsFunctions()) {
        if (!isMine(function))
            continue;
        if (function->isActive(bit)) {
            (function.data()->*handler)(event);
            if (event->isAccepted())
                return;
        } else if (function->isDragEnterActive()) {
            // A function that handles the enter step but not this ending has its stored answer
            // reset, so it does not carry over to the next drag.
            function->setDragAccepted(false);
        }
    }
    // Reached only when no function accepted; the bit that filtered the functions also picks the
    // matching base handler.
    if (bit == QZOVEditorFunction::DragLeaveActivity)
        QGraphicsScene::dragLeaveEvent(event);
    else
        QGraphicsScene::dropEvent(event);
}

void QZOVGraphicsEditorScene::dragLeaveEvent(QGraphicsSceneDragDropEvent *event)
{
    offerDragEnd(event, QZOVEditorFunction::DragLeaveActivity, &QZOVGraphicsEditorFunction::dragLeaveEvent);
}

void QZOVGraphicsEditorScene::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    offerDragEnd(event, QZOVEditorFunction::DropActivity, &QZOVGraphicsEditorFunction::dropEvent);
}

void QZOVGraphicsEditorScene::keyPressEvent(QKeyEvent *event)
{
    if (!offer(event, QZOVEditorFunction::KeyPressActivity,
               [](QZOVGraphicsEditorFunction *f, QKeyEvent *e) { f->keyPressEvent(e); }))
        QGraphicsScene::keyPressEvent(event);
}

void QZOVGraphicsEditorScene::keyReleaseEvent(QKeyEvent *event)
{
    if (!offer(event, QZOVEditorFunction::KeyReleaseActivity,
               [](QZOVGraphicsEditorFunction *f, QKeyEvent *e) { f->keyReleaseEvent(e); }))
        QGraphicsScene::keyReleaseEvent(event);
}

void QZOVGraphicsEditorScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The result is dropped on purpose of the flow below: QGraphicsScene gets the press even when
    // a function accepted it, so item selection and mouse grabbing work alongside the functions.
    offer(event, QZOVEditorFunction::MousePressActivity,
          [](QZOVGraphicsEditorFunction *f, QGraphicsSceneMouseEvent *e) { f->mousePressEvent(e); });
    QGraphicsScene::mousePressEvent(event);
}

void QZOVGraphicsEditorScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    offer(event, QZOVEditorFunction::MouseMoveActivity,
          [](QZOVGraphicsEditorFunction *f, QGraphicsSceneMouseEvent *e) { f->mouseMoveEvent(e); });
    QGraphicsScene::mouseMoveEvent(event);
}

void QZOVGraphicsEditorScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    offer(event, QZOVEditorFunction::MouseReleaseActivity,
          [](QZOVGraphicsEditorFunction *f, QGraphicsSceneMouseEvent *e) { f->mouseReleaseEvent(e); });
    QGraphicsScene::mouseReleaseEvent(event);
}

void QZOVGraphicsEditorScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    offer(event, QZOVEditorFunction::MouseDoubleClickActivity,
          [](QZOVGraphicsEditorFunction *f, QGraphicsSceneMouseEvent *e) { f->mouseDoubleClickEvent(e); });
    QGraphicsScene::mouseDoubleClickEvent(event);
}

QPointF mouseDragDelta(QGraphicsSceneMouseEvent *event, Qt::MouseButton button, bool constrain)
{
    if (!event)
        return QPointF();
    // Measured in scene units, so the zoom of the view does not matter. Constrained, a travel of
    // (3, -7) becomes (0, -7) and (5, 5) becomes (5, 0).
    QPointF d = event->scenePos() - event->buttonDownScenePos(button);
    if (constrain) {
        if (qAbs(d.y()) > qAbs(d.x()))
            d.setX(0);
        else
            d.setY(0);
    }
    return d;
}

int rectHandleRegion(const QRectF &rect, double tx, double ty, const QPointF &p)
{
    const double l = rect.left(), r = rect.right(), t = rect.top(), b = rect.bottom();
    const double x = p.x(), y = p.y();
    // The tests are written as negated inclusions, so a NaN coordinate fails them and yields -1.
    // With the rectangle (0, 0, 100, 100) and tolerances of 5, the point (-8, 50) passes this test
    // but fails the next one and yields 18.
    if (!(x >= l - 2 * tx && x <= r + 2 * tx && y >= t - 2 * ty && y <= b + 2 * ty))
        return -1;
    if (!(x >= l - tx && x <= r + tx && y >= t - ty && y <= b + ty))
        return 18;
    // Bands keep their boundary; the third boundaries go to the outer thirds.
    const bool left = x <= l + tx, right = !left && x >= r - tx;
    // Left and top are tested first and win where opposite bands overlap, as they do in a
    // rectangle narrower than two tolerances.
    const bool top = y <= t + ty, bottom = !top && y >= b - ty;
    // The thirds divide the span between the bands: for 0 to 100 with tolerance 5 that is 5 to 95,
    // cut at 35 and 65. In a tiny rectangle the widths turn negative, but a column or row is used
    // only for a point between the bands, where its span is positive.
    const double w3 = ((r - tx) - (l + tx)) / 3, h3 = ((b - ty) - (t + ty)) / 3;
    const double x1 = l + tx + w3, x2 = x1 + w3, y1 = t + ty + h3, y2 = y1 + h3;
    const int col = x <= x1 ? 0 : (x < x2 ? 1 : 2);
    const int row = y <= y1 ? 0 : (y < y2 ? 1 : 2);
    // Corners must come before the bands, because a corner point lies in two of them. In the same
    // rectangle (2, 97) is left and bottom and gives 4, while (50, 3) is top only, in the middle
    // column, and gives 6.
    if ((left || right) && (top || bottom))
        return top ? (left ? 2 : 3) : (left ? 4 : 5);
    if (top)
        return col == 1 ? 6 : (col == 0 ? 10 : 11);
    if (bottom)
        return col == 1 ? 9 : (col == 0 ? 16 : 17);
    if (left)
        return row == 1 ? 7 : (row == 0 ? 12 : 14);
    if (right)
        return row == 1 ? 8 : (row == 0 ? 13 : 15);
    // Clear of all bands, (50, 50) is in the middle column and row and gives 0; (20, 50) is in the
    // first column and gives 1.
    return col == 1 && row == 1 ? 0 : 1;
}

int mouseActionCode(const QGraphicsSceneMouseEvent *event)
{
    // Reads button(), the button that caused the event, not the set held down, so a plain move
    // yields 0 even during a drag.
    return event ? buttonCodeOf(event->button(), event->modifiers()) : 0;
}
