/*
 * Turns left-button gestures in the glyph scene into selections on the outline, and keeps the mode
 * and select-all actions in step with the glyph. A press or double click passes through
 * beginGesture(), which records the kind of gesture and the modifiers in m_gesture; applyHit()
 * then asks the outline what was hit and stores the result inside an item update. A press that
 * finds no point turns into a rubber band, which the release completes from the remembered state
 * before clearing it. Mode changes go to the base class, and the actions are set back to the real
 * mode when it refuses.
 */
#include "qzovffcharselect.h"

#include "qzoveditorservices.h"
#include "qzovffcharacteritem.h"
#include "qzovglyphimage.h"
#include "qzovgraphicseditorview.h"
#include "qzovoutline.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QKeySequence>

namespace {

// text is the untranslated source string, looked up by fn() when the action is made. shortcut is
// the number handed to applyShortcut(), not a key code.
struct ModeEntry {
    const char *text;
    const char *icon;
    int shortcut;
};

// Row i belongs to selection mode i + 1. The constructor, modeAction() and setSelectionMode() all
// count on this order, so a row cannot be moved on its own.
const ModeEntry kModes[4] = {
    {QT_TRANSLATE_NOOP("FN", "Select Points"), "selpoint", 37},
    {QT_TRANSLATE_NOOP("FN", "Select Contours"), "selcont", 38},
    {QT_TRANSLATE_NOOP("FN", "Select Contour Groups"), "selgroup", 39},
    {QT_TRANSLATE_NOOP("FN", "Select Character"), "selchar", 40},
};
const char *const kSelectAll = QT_TRANSLATE_NOOP("FN", "Select All");
const char *const kDeselectAll = QT_TRANSLATE_NOOP("FN", "Deselect All");

// QT_TRANSLATE_NOOP only marks a string for extraction; the lookup happens here and must use the
// same "FN" context.
QString fn(const char *text)
{
    return QCoreApplication::translate("FN", text);
}

// A double click picks the nearest point wherever it is.
constexpr int kAnywherePixels = 1000000;

} // namespace

QZOVffFuncCharSelect::QZOVffFuncCharSelect(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                           QObject *parent)
    : QZOVffCharacterFunction(item, scene, parent)
{
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    // triggered comes from the user activating an action, not from setChecked(), so
    // syncModeActions() can move the check mark without landing in setSelectionMode() again.
    connect(m_group, &QActionGroup::triggered, this, qOverload<QAction *>(&QZOVffFuncCharSelect::setSelectionMode));
    for (int i = 0; i < 4; ++i) {
        m_modes[i] = createAction(m_group, fn(kModes[i].text), nullptr, Checkable);
        m_modes[i]->setIcon(setToggleIcon(QString::fromLatin1(kModes[i].icon)));
        m_modes[i]->setData(i + 1);
    }
    m_selectAll = createAction(this, fn(kSelectAll), SLOT(toggleSelectAllPoints()));
    m_selectAll->setIcon(setToggleIcon(QStringLiteral("selall")));
    m_selectAll->setShortcut(QKeySequence::SelectAll);
    setActivity(true, MouseDoubleClickActivity | MousePressActivity | MouseReleaseActivity);
    completeRegistration(this);
}

// The whole combination has to match, so Ctrl+Alt gives 0 just as Alt alone does. Other modifiers,
// such as the keypad's, are masked off first and do not spoil a gesture.
int QZOVffFuncCharSelect::modifierFlags(Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers m = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
                                                 | Qt::MetaModifier);
    if (m == Qt::NoModifier)
        return 8;
    if (m == Qt::ControlModifier)
        return 16;
    if (m == Qt::ShiftModifier)
        return 32;
    if (m == (Qt::ControlModifier | Qt::ShiftModifier))
        return 48;
    return 0;
}

// A mode outside 1 to 4 gives null, which syncModeActions() takes as the sign to uncheck all four
// actions.
QAction *QZOVffFuncCharSelect::modeAction(int mode) const
{
    return mode >= 1 && mode <= 4 ? m_modes[mode - 1] : nullptr;
}

void QZOVffFuncCharSelect::registerShortcuts()
{
    QZOVffCharacterFunction::registerShortcuts();
    for (int i = 0; i < 4; ++i)
        QZOVEditorServices::applyShortcut(m_modes[i], kModes[i].shortcut);
    QZOVEditorServices::applyShortcut(m_selectAll, 14);
}

void QZOVffFuncCharSelect::installActions(QWidget *window, bool remove)
{
    QToolBar *bar = toolBar(window, QStringLiteral("Selection"), remove);
    for (QAction *a : m_modes)
        installToolBarAction(bar, a, remove);
    QMenu *edit = menu(window, {fn(QT_TRANSLATE_NOOP("FN", "&Edit"))}, remove);
    installMenuAction(edit, m_selectAll, remove);
    for (QAction *a : m_modes)
        installMenuAction(edit, a, remove);
}

// The band shows only while Banding is set in m_gesture, and is switched off when the view is
// being removed.
void QZOVffFuncCharSelect::updateViewAttributes(QWidget *view, bool remove)
{
    if (auto *editorView = qobject_cast<QZOVGraphicsEditorView *>(view))
        editorView->showRectRubberBand(!remove && (m_gesture & Banding));
}

void QZOVffFuncCharSelect::characterUpdated()
{
    QZOVOutline *o = outline();
    m_selectAll->setText(fn(o && o->isAllSelected() ? kDeselectAll : kSelectAll));
    syncModeActions();
}

void QZOVffFuncCharSelect::syncModeActions()
{
    const int mode = selectionMode();
    if (QAction *a = modeAction(mode)) {
        // Checking one action is enough here: the exclusive group unchecks the previous one.
        if (!a->isChecked())
            a->setChecked(true);
        return;
    }
    // An exclusive group keeps one action checked: it lets go for this.
    m_group->setExclusive(false);
    for (QAction *a : m_modes)
        a->setChecked(false);
    m_group->setExclusive(true);
}

void QZOVffFuncCharSelect::setSelectionMode(QAction *action)
{
    int mode = 0;
    for (int i = 0; i < 4; ++i)
        if (action == m_modes[i])
            mode = i + 1;
    // Qt has already checked the clicked action by now. If the mode is refused, the check mark has
    // to go back to the mode still in force.
    if (mode == 0 || !QZOVffCharacterFunction::setSelectionMode(mode, true))
        syncModeActions();
}

// The flag word goes in with the modifiers and comes back with what selectAt() found. Scene points
// are mapped to item coordinates first, and an absent p or q stays a null pointer. The selection
// is replaced only when beginUpdate() agrees, and finishUpdate() closes just such an update; the
// flags are returned either way.
int QZOVffFuncCharSelect::applyHit(int flags, const QPointF *p, const QPointF *q, double tolerance)
{
    QZOVOutline *o = outline();
    QZOVffCharacterItem *item = characterItem();
    if (!o || !item)
        return 0;
    const QPointF ip = p ? item->mapFromScene(*p) : QPointF();
    const QPointF iq = q ? item->mapFromScene(*q) : QPointF();
    QZOVOutlineSelection result(QZOVOutlineSelection::Points);
    if (o->selectAt(&result, &flags, p ? &ip : nullptr, q ? &iq : nullptr, tolerance, &item->paintMapping())
        && item->beginUpdate()) {
        o->setSelection(result);
        item->finishUpdate();
    }
    return flags;
}

int QZOVffFuncCharSelect::beginGesture(QGraphicsSceneMouseEvent *event, int kind)
{
    // Another button leaves m_gesture alone, so pressing it during a left drag does not end the
    // band. A refused modifier on the left button does clear the state.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return 0;
    }
    const int m = modifierFlags(event->modifiers());
    if (m == 0) {
        m_gesture = 0;
        event->ignore();
        return 0;
    }
    // The modifiers are kept with the gesture for the release. A Ctrl press has m = 16 and stores
    // Pressed | CtrlHeld, 0x09; with m = 48 both held bits are set.
    m_gesture = kind | (m & 16 ? CtrlHeld : 0) | (m & 32 ? ShiftHeld : 0);
    event->accept();
    return m;
}

void QZOVffFuncCharSelect::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const int m = beginGesture(event, Pressed);
    if (m == 0)
        return;
    const QPointF p = event->scenePos();
    const int flags = applyHit(m | 0x44, &p, nullptr, pickTolerance(event, -1));
    // No point under the cursor: the drag becomes a rubber band. The bit is set before
    // notifyEditor(), because updateViewAttributes() reads it.
    if (!(flags & QZOVOutline::HitPointFound)) {
        m_gesture |= Banding;
        notifyEditor();
    }
    // This takes back the accept made in beginGesture(), so a press on a selected point is passed
    // on, while m_gesture still holds Pressed for the release.
    if (flags & QZOVOutline::HitPointSelected)
        event->ignore();
}

// Qt sends press, release, double click, release, so the selection of the first click has already
// been applied when this runs.
void QZOVffFuncCharSelect::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    const int m = beginGesture(event, DoubleClicked);
    if (m == 0)
        return;
    const QPointF p = event->scenePos();
    applyHit(m | 0x41, &p, nullptr, pickTolerance(event, kAnywherePixels));
}

void QZOVffFuncCharSelect::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (m_gesture & Pressed) {
        if (m_gesture & Banding) {
            event->accept();
            // The flags are rebuilt from the modifiers held at the press, so letting go of Ctrl
            // during the drag changes nothing. Both held bits give 16 | 32 = 48, neither gives 8,
            // the same values modifierFlags() returns.
            int flags = 0;
            if (m_gesture & CtrlHeld)
                flags |= 16;
            if (m_gesture & ShiftHeld)
                flags |= 32;
            if (!flags)
                flags = 8;
            const QPointF p = event->buttonDownScenePos(Qt::LeftButton);
            const QPointF q = event->scenePos();
            applyHit(flags | 0x84, &p, &q, 0);
            // Banding must be gone before the editor is told, or the views would be asked to keep
            // showing the band.
            m_gesture &= ~Banding;
            notifyEditor();
        } else {
            event->ignore();
        }
    } else if (m_gesture & DoubleClicked) {
        event->accept();
    } else {
        event->ignore();
    }
    m_gesture = 0;
}
