#include "qzovfffuncquickmode.h"

#include "qzoveditorservices.h"
#include "qzovffcharacteritem.h"
#include "qzovoutline.h"
#include "qzovpaintmapping.h"

#include "rwbcharacter.h"

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QTransform>

namespace {

const char *const kText = QT_TRANSLATE_NOOP("FN", "Quick Mode");
const char *const kGroup = "Transformation Actions";

QString fn(const char *text)
{
    return QCoreApplication::translate("FN", text);
}

// The nearest point anywhere counts as grabbed.
constexpr int kAnywherePixels = 1000000;

} // namespace

QZOVffFuncCharQuickMode::QZOVffFuncCharQuickMode(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                                 QObject *parent)
    : QZOVffCharacterFunction(item, scene, parent)
{
    m_action = createAction(this, fn(kText), SLOT(updateActivity()), Checkable);
    m_action->setIcon(QIcon(QStringLiteral(":/quickmode.png")));
    updateActivity();
    completeRegistration(this);
}

QZOVffFuncCharQuickMode::~QZOVffFuncCharQuickMode()
{
    rwb_delete(&m_pressCopy);
}

void QZOVffFuncCharQuickMode::registerShortcuts()
{
    QZOVffCharacterFunction::registerShortcuts();
    QZOVEditorServices::applyShortcut(m_action, 68);
}

void QZOVffFuncCharQuickMode::joinActionGroups(bool leave)
{
    joinActionGroup(m_action, QString::fromLatin1(kGroup), leave);
}

void QZOVffFuncCharQuickMode::installActions(QWidget *window, bool remove)
{
    installToolBoxAction(toolBox(window, QStringLiteral("Tools"), remove), m_action, remove);
    installMenuAction(menu(window, {fn(QT_TRANSLATE_NOOP("FN", "&Tools"))}, remove), m_action, remove);
}

void QZOVffFuncCharQuickMode::updateActivity()
{
    const bool on = m_action && m_action->isChecked();
    // Switched off mid-drag the release never comes here: the gesture ends
    // now, keeping what was dragged so far as its one version.
    if (!on && isDragging())
        endDrag();
    setActivity(on, MouseDoubleClickActivity | MouseMoveActivity | MousePressActivity | MouseReleaseActivity);
    if (on)
        deselectAllPoints();
}

void QZOVffFuncCharQuickMode::itemChanged(QGraphicsItem *item, const QRectF &area)
{
    QZOVffCharacterFunction::itemChanged(item, area);
    if (!characterItem() || item != static_cast<QGraphicsItem *>(characterItem()))
        return;
    // Another glyph or font came under the drag: it does not go on there.
    if (isDragging() && characterItem()->gid() != m_dragGid)
        endDrag();
    if (m_action->isChecked() && !isDragging())
        deselectAllPoints();
}

void QZOVffFuncCharQuickMode::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    if (isDragging())
        return;
    const QPointF at = event->scenePos();
    switch (buttonCodeOf(event->button(), event->modifiers())) {
    case 1: startDrag(event); break;
    case 2: insertPoint(at, 0); break;
    case 3: deletePoint(at); break;
    case 4: changePointLabel(at); break;
    case 5: insertPoint(at, 1); break;
    case 6: shiftPoint(at, 1); break;
    default: break;
    }
}

// Every step of a drag is stored in the font at once, inside its own item
// update: the glyph may reload its outline from the font whenever its
// mapping changes (an sfnt glyph at the view's pixel size), so an outline
// only shown would be lost, and the function would hold a freed one.
void QZOVffFuncCharQuickMode::startDrag(QGraphicsSceneMouseEvent *event)
{
    QZOVOutline *o = prepareEditOutline(tr("shift point"));
    if (!o)
        return;
    const unsigned gid = characterItem()->gid();
    pickPoints(event, &m_grab, kAnywherePixels);
    QZOVOutline *copy = o->clone();
    if (copy) {
        copy->shiftPoint(sceneToCharacter(event->scenePos()), 0);
        copy->selection().reset();
    }
    commitEditOutline(copy);
    QZOVOutline *stored = undoPushed() ? outline() : nullptr;
    rwb_delete(&m_pressCopy);
    if (stored) {
        m_pressCopy = rwb_clone(stored->rwbCharacter());
        m_dragGid = gid;
    }
}

void QZOVffFuncCharQuickMode::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    if (!isDragging())
        return;
    const QPointF delta = mouseDragDelta(event, Qt::LeftButton, (event->modifiers() & Qt::ShiftModifier) != 0);
    const QPointF down = event->buttonDownScenePos(Qt::LeftButton);
    const QPointF d = sceneToCharacter(down + delta) - sceneToCharacter(down);
    if (!prepareEditOutline(QString()))
        return;
    // Each move starts from the state at the press.
    QZOVOutline *o = QZOVOutline::fromRecord(m_pressCopy);
    if (o) {
        QZOVOutlineSelection s = m_grab;
        s.setMode(QZOVOutlineSelection::Points);
        o->setSelection(s);
        o->shiftSelected(QTransform::fromTranslate(d.x(), d.y()), 0);
        o->selection().reset();
        o->selection().setMode(outline() ? outline()->selection().mode() : QZOVOutlineSelection::Points);
    }
    commitEditOutline(o);
}

void QZOVffFuncCharQuickMode::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    if (isDragging())
        endDrag();
}

void QZOVffFuncCharQuickMode::endDrag()
{
    rwb_delete(&m_pressCopy);
    m_grab.reset();
}
