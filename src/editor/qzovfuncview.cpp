/*
 * Keeps the mode of the view tools in the bits of m_state and turns changes of it into view
 * settings. Action slots, key handlers and mouse handlers alter the bits and then call
 * notifyEditor; updateViewAttributes reads them to set drag mode, cursor and zoom on one view. A
 * zoom is a short-lived request: ZoomPending is set just around a notifyEditor call, with
 * m_request pointing to the dragged rectangle, or null for a single step.
 */
#include "qzovfuncview.h"

#include "qzoveditorservices.h"
#include "qzovgraphicseditorview.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>

namespace {

QString fn(const char *text)
{
    return QCoreApplication::translate("FN", text);
}

// QT_TRANSLATE_NOOP only marks the text for extraction; the lookup happens when fn runs, after a
// translator can have been installed.
const char *const kScroll = QT_TRANSLATE_NOOP("FN", "&Scroll by Hand");
const char *const kZoom = QT_TRANSLATE_NOOP("FN", "&Zoom");
const char *const kZoomIn = QT_TRANSLATE_NOOP("FN", "Zoom In");
const char *const kZoomOut = QT_TRANSLATE_NOOP("FN", "Zoom Out");
const char *const kTools = QT_TRANSLATE_NOOP("FN", "Tools");
const char *const kToolsMenu = QT_TRANSLATE_NOOP("FN", "&Tools");

QCursor zoomCursor(bool out)
{
    const QPixmap pixmap(out ? QStringLiteral(":/zoomout.png") : QStringLiteral(":/zoomin.png"));
    // Without the embedded cursor image a plain cross still shows the mode.
    if (pixmap.isNull())
        return QCursor(Qt::CrossCursor);
    return QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
}

} // namespace

QZOVFuncView::QZOVFuncView(QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVGraphicsEditorFunction(scene, parent)
{
    m_scroll = createAction(this, fn(kScroll), SLOT(activateScroll(bool)), Checkable);
    m_scroll->setIcon(QIcon(QStringLiteral(":/scroll.png")));
    m_zoom = createAction(this, fn(kZoom), SLOT(activateZoom(bool)), Checkable);
    m_zoom->setIcon(QIcon(QStringLiteral(":/zoom.png")));
    m_zoomIn = createAction(this, fn(kZoomIn), SLOT(zoomIn()));
    m_zoomOut = createAction(this, fn(kZoomOut), SLOT(zoomOut()));
    recomputeActivities();
    // With a scene, the base constructor has already registered the function while virtual calls
    // still reached the base versions, so the overrides run here, once the actions exist.
    if (editor()) {
        joinActionGroups(false);
        registerShortcuts();
        notifyEditor();
    }
}

void QZOVFuncView::registerShortcuts()
{
    QZOVGraphicsEditorFunction::registerShortcuts();
    QZOVEditorServices::applyShortcut(m_scroll, 45);
    QZOVEditorServices::applyShortcut(m_zoom, 44);
    QZOVEditorServices::applyShortcut(m_zoomIn, 15);
    QZOVEditorServices::applyShortcut(m_zoomOut, 16);
}

void QZOVFuncView::joinActionGroups(bool leave)
{
    const QString group = QStringLiteral("Transformation Actions");
    joinActionGroup(m_scroll, group, leave);
    joinActionGroup(m_zoom, group, leave);
}

void QZOVFuncView::installActions(QWidget *window, bool remove)
{
    QZOVToolBox *box = toolBox(window, QString::fromLatin1(kTools), remove);
    installToolBoxAction(box, m_zoom, remove);
    installToolBoxAction(box, m_scroll, remove);
    QMenu *tools = menu(window, {fn(kToolsMenu)}, remove);
    installMenuAction(tools, m_zoom, remove);
    installMenuAction(tools, m_scroll, remove);
    installWidgetAction(window, m_zoomIn, remove);
    installWidgetAction(window, m_zoomOut, remove);
    if (!remove) {
        // Brings the check marks in line with the current mode. Should this reach activateScroll
        // or activateZoom, their early return leaves the state alone.
        m_scroll->setChecked(m_state & ScrollOn);
        m_zoom->setChecked(m_state & ZoomOn);
    }
}

void QZOVFuncView::recomputeActivities()
{
    // 63 contains every bit of 48, so entering a mode only adds activities. ZoomOutBit alone does
    // not count as a mode.
    setActivities((m_state & (ScrollOn | SpaceHeld | ZoomOn)) ? 63 : 48);
}

void QZOVFuncView::activateScroll(bool on)
{
    // Ignoring an unchanged request protects the other mode: once activateZoom(true) has set the
    // state to ZoomOn, a later activateScroll(false) finds ScrollOn clear and returns instead of
    // zeroing the state.
    if (on == bool(m_state & ScrollOn))
        return;
    m_state = on ? ScrollOn : 0;
    notifyEditor();
    recomputeActivities();
}

void QZOVFuncView::activateZoom(bool on)
{
    if (on == bool(m_state & ZoomOn))
        return;
    // Shift must be the sole modifier to start zooming out: Shift gives 0x04 | 0x08 = 0x0C,
    // Ctrl+Shift gives 0x04.
    if (on)
        m_state = QGuiApplication::keyboardModifiers() == Qt::ShiftModifier ? (ZoomOn | ZoomOutBit) : ZoomOn;
    else
        m_state = 0;
    notifyEditor();
    recomputeActivities();
}

void QZOVFuncView::zoomIn()
{
    zoomStep(false);
}

void QZOVFuncView::zoomOut()
{
    zoomStep(true);
}

void QZOVFuncView::zoomStep(bool out)
{
    // The direction bit is borrowed for one notification and then put back. Zooming in from 0x0C
    // goes to 0x04, is announced as 0x24, and returns to 0x0C with a second notification, so views
    // drop the borrowed direction. Zooming in from 0 ends at 0 and needs no second one.
    const int remembered = m_state;
    if (out)
        m_state |= ZoomOutBit;
    else
        m_state &= ~ZoomOutBit;
    m_state |= ZoomPending;
    m_request = nullptr;
    notifyEditor();
    m_state &= ~ZoomPending;
    if (m_state != remembered) {
        m_state = remembered;
        notifyEditor();
    }
}

void QZOVFuncView::handleKey(QKeyEvent *event, bool press)
{
    const int key = event->key();
    if (key != Qt::Key_Shift && key != Qt::Key_Space) {
        event->ignore();
        return;
    }
    event->accept();
    // Key changes during a drag are not recorded, so the zoom direction at the press holds until
    // the release. Auto-repeat is accepted but changes nothing, or a held key would flicker
    // between modes.
    if ((m_state & Dragging) || event->isAutoRepeat())
        return;
    const int bit = key == Qt::Key_Shift ? ZoomOutBit : SpaceHeld;
    const int before = m_state;
    if (press)
        m_state |= bit;
    else
        m_state &= ~bit;
    if (m_state != before) {
        notifyEditor();
        recomputeActivities();
    }
}

void QZOVFuncView::keyPressEvent(QKeyEvent *event)
{
    handleKey(event, true);
}

void QZOVFuncView::keyReleaseEvent(QKeyEvent *event)
{
    handleKey(event, false);
}

void QZOVFuncView::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // While Space is held the left button scrolls by hand, so no zoom rectangle is started.
    if (event->button() == Qt::LeftButton && (m_state & ZoomOn) && !(m_state & SpaceHeld)) {
        m_state |= Dragging;
        notifyEditor();
    }
    event->accept();
}

void QZOVFuncView::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && (m_state & Dragging)) {
        // Dragging is cleared before the notification, so the same pass that applies the zoom also
        // ends the view's resize notification.
        m_state &= ~Dragging;
        m_state |= ZoomPending;
        // Dragging up and left works too: a press at (50, 40) and release at (10, 20) normalise to
        // x 10, y 20, width 40, height 20.
        m_zoomRect = QRectF(event->buttonDownScenePos(Qt::LeftButton), event->scenePos()).normalized();
        m_request = &m_zoomRect;
        notifyEditor();
        m_request = nullptr;
        m_state &= ~ZoomPending;
    }
    event->accept();
}

void QZOVFuncView::updateViewAttributes(QWidget *widget, bool remove)
{
    auto *view = qobject_cast<QGraphicsView *>(widget);
    if (!view)
        return;
    auto *editorView = qobject_cast<QZOVGraphicsEditorView *>(view);
    view->setDragMode(!remove && (m_state & (ScrollOn | SpaceHeld)) ? QGraphicsView::ScrollHandDrag
                                                                    : QGraphicsView::NoDrag);
    if ((m_state & ZoomOn) && editorView)
        editorView->setResizeNotification(!remove && (m_state & Dragging));
    if ((m_state & ZoomPending) && editorView)
        editorView->applyZoom(m_request, (m_state & ZoomOutBit) != 0);
    // Comes after setDragMode, which changes the viewport cursor itself when entering or leaving
    // hand scrolling. In scroll mode neither branch runs, so the hand cursor stays.
    if (m_state & ZoomOn)
        view->viewport()->setCursor(zoomCursor(m_state & ZoomOutBit));
    else if (!(m_state & (ScrollOn | SpaceHeld)))
        view->viewport()->unsetCursor();
    // Keyboard focus lets the view receive the Shift and Space keys that handleKey depends on.
    if ((m_state & ZoomOn) && editorView)
        editorView->setFocus(Qt::OtherFocusReason);
}
