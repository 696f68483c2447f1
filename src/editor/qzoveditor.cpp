/*
 * Registers functions with an editor, passes a window's requests on to them and manages the
 * actions they create. Registration sets the parent, editor and id before the function joins
 * groups, reads settings and registers shortcuts; leaving saves the settings and unjoins while all
 * three are still set. Actions are found again by object name, which contains the function's id,
 * and a count per action decides whether disposal deletes it. Exclusive groups are children of the
 * editor, shared by name, and check their default action again when no member is checked.
 */
#include "qzoveditor.h"

#include "qzoveditorservices.h"
#include "qzovhelpers.h"

#include <QAction>
#include <QCoreApplication>

namespace {

// Every editor takes its id from here; it never changes, so object keys are
// the same in every window and every run.
const int kEditorId = 0;

} // namespace

QZOVEditor::QZOVEditor(QObject *parent) : QObject(parent), m_id(kEditorId)
{
    // Without services or a registry the editor still works but does not follow preference
    // changes. The registry is known here only as a QObject, so its signal is named as text.
    if (QZOVEditorServices *services = QZOVEditorServices::instance()) {
        if (QObject *registry = services->shortcutRegistry())
            toggleConnection(registry, SIGNAL(prefsChanged()), this, SLOT(updateShortcuts()), true);
    }
}

QZOVEditor::~QZOVEditor()
{
    // Functions still registered go with the editor, each leaving it first.
    for (const QPointer<QZOVEditorFunction> &function : guardedFunctions()) {
        if (isRegistered(function)) {
            // Removal comes before the delete, while the object is whole, so that the virtual
            // calls in removeFunction() reach the overrides of the derived class. The function's
            // destructor then finds no editor to leave.
            removeFunction(function);
            delete function.data();
        }
    }
}

QList<QZOVEditorFunction *> QZOVEditor::functions() const
{
    QList<QZOVEditorFunction *> list;
    for (QObject *child : children()) {
        // The action groups made by joinActionGroup() are children too; the cast skips them.
        if (auto *function = qobject_cast<QZOVEditorFunction *>(child))
            list.append(function);
    }
    return list;
}

QList<QPointer<QZOVEditorFunction>> QZOVEditor::guardedFunctions() const
{
    QList<QPointer<QZOVEditorFunction>> list;
    for (QZOVEditorFunction *function : functions())
        list.append(function);
    return list;
}

void QZOVEditor::addFunction(QZOVEditorFunction *function)
{
    if (!function)
        return;
    // Also taken when the function is already in this editor: it saves its settings, moves to the
    // end of the order and gets a new id.
    if (function->m_editor)
        function->m_editor->removeFunction(function);
    function->setParent(this);
    function->m_editor = this;
    // Ids start at 1 and are not reused: of two functions, the first one added again gets 3. Id 0
    // is left for objects that functions share, such as menus.
    function->m_id = nextFunctionId();
    function->joinActionGroups(false);
    function->readSettings();
    function->registerShortcuts();
    emit functionChanged(function, false);
}

// Afterwards the function has no parent, so the caller owns it.
bool QZOVEditor::removeFunction(QZOVEditorFunction *function)
{
    if (!isRegistered(function))
        return false;
    emit functionChanged(function, true);
    function->writeSettings();
    function->joinActionGroups(true);
    function->m_id = 0;
    function->m_editor = nullptr;
    function->setParent(nullptr);
    return true;
}

void QZOVEditor::installActions(QWidget *window, bool remove)
{
    for (const QPointer<QZOVEditorFunction> &function : guardedFunctions()) {
        if (isRegistered(function))
            function->installActions(window, remove);
    }
}

void QZOVEditor::updateViewAttributes(QWidget *view, bool remove)
{
    for (const QPointer<QZOVEditorFunction> &function : guardedFunctions()) {
        if (isRegistered(function))
            function->updateViewAttributes(view, remove);
    }
}

void QZOVEditor::registerShortcuts()
{
    for (const QPointer<QZOVEditorFunction> &function : guardedFunctions()) {
        if (isRegistered(function))
            function->registerShortcuts();
    }
}

// Each function gets the same previousAnswer, and the last answer given is the result. If three
// functions answer 0, 0x4000 and 0x10000, the result is 0x10000 and a fourth is not asked.
int QZOVEditor::queryClose(QWidget *window, int previousAnswer)
{
    int answer = 0;
    for (const QPointer<QZOVEditorFunction> &function : guardedFunctions()) {
        if (!isRegistered(function))
            continue;
        answer = function->queryClose(window, previousAnswer);
        // Yes lets the next function ask; Yes to All and any refusal end it.
        if (answer != 0 && answer != 0x4000)
            break;
    }
    return answer;
}

void QZOVEditor::notifyFunctionChanged(QZOVEditorFunction *function)
{
    emit functionChanged(function, false);
}

void QZOVEditor::updateShortcuts()
{
    registerShortcuts();
}

// ---------------------------------------------------------------------------

QZOVEditorFunction::QZOVEditorFunction(QObject *parent) : QObject(parent) {}

QZOVEditorFunction::~QZOVEditorFunction()
{
    if (m_editor)
        m_editor->removeFunction(this);
}

int QZOVEditorFunction::editorId() const
{
    return m_editor ? m_editor->id() : 0;
}

QZOVGlyphUndoStore *QZOVEditorFunction::undoStore() const
{
    return m_editor ? m_editor->undoStore() : nullptr;
}

QZOVGlyphUndoStore *QZOVEditorFunction::redoStore() const
{
    return m_editor ? m_editor->redoStore() : nullptr;
}

void QZOVEditorFunction::notifyEditor()
{
    if (m_editor)
        m_editor->notifyFunctionChanged(this);
}

bool QZOVEditorFunction::setActivities(int mask)
{
    if (mask == m_activities)
        return false;
    m_activities = mask;
    return true;
}

void QZOVEditorFunction::setActivity(bool on, int bits)
{
    // With a mask of 0x006, turning 0x002 off leaves 0x004.
    setActivities(on ? (m_activities | bits) : (m_activities & ~bits));
}

QString QZOVEditorFunction::undoText(const QString &format)
{
    // The empty label would leave a blank behind: "Undo %1" becomes "Undo " and, trimmed, "Undo".
    return format.arg(QString()).trimmed();
}

QString QZOVEditorFunction::redoText(const QString &format)
{
    return format.arg(QString()).trimmed();
}

QString QZOVEditorFunction::objectKey(const QString &name, int editorId, int functionId)
{
    // One arg() call fills all three places at once, so a "%2" inside the name stays as it is. The
    // name "Pen" with editor 0 and function 3 gives "Pen.0.3".
    return QStringLiteral("%1.%2.%3").arg(name, QString::number(editorId), QString::number(functionId));
}

QAction *QZOVEditorFunction::findAction(QObject *parent, const QString &text) const
{
    if (!parent)
        return nullptr;
    // The key holds the current id, so an action made under one registration is not found after
    // the function has been given another id.
    return parent->findChild<QAction *>(objectKey(text, editorId(), m_id));
}

QAction *QZOVEditorFunction::createAction(QObject *parent, const QString &text, const char *slot, uint flags,
                                          bool findOnly, bool retain)
{
    QAction *action = findAction(parent, text);
    if (findOnly || !parent)
        return action;
    if (!action) {
        action = new QAction(parent);
        action->setObjectName(objectKey(text, editorId(), m_id));
        // Counted on creation only, so repeated calls for the same action do not raise the count.
        if (retain)
            retainAction(action);
    }
    action->setText(text);
    action->setEnabled(!(flags & Disabled));
    const char *signal = nullptr;
    if (flags & Checkable) {
        action->setCheckable(true);
        action->setChecked((flags & Checked) != 0);
        signal = SIGNAL(toggled(bool));
    } else {
        action->setCheckable(false);
        signal = SIGNAL(triggered(bool));
    }
    // Connected after setChecked(), so the initial state of a new action does not call the slot.
    // When the action already existed, an earlier connection is in place and a changed check state
    // does reach it.
    if (slot)
        toggleConnection(action, signal, this, slot, true);
    return action;
}

void QZOVEditorFunction::retainAction(QObject *action)
{
    // Each call needs a releaseAction() of its own: retained twice and released once, the action
    // still has a count of 1 and disposeAction() keeps it.
    if (action)
        ++m_actionRefs[action];
}

bool QZOVEditorFunction::isActionRetained(QObject *action) const
{
    return m_actionRefs.value(action) > 0;
}

void QZOVEditorFunction::releaseAction(QObject *action)
{
    auto it = m_actionRefs.find(action);
    if (it == m_actionRefs.end())
        return;
    if (--it.value() <= 0)
        m_actionRefs.erase(it);
}

QAction *QZOVEditorFunction::disposeAction(QAction *action)
{
    if (!action || isActionRetained(action))
        return action;
    delete action;
    return nullptr;
}

bool QZOVEditorFunction::joinActionGroup(QAction *action, const QString &groupName, bool leave)
{
    if (!m_editor || groupName.isEmpty())
        return false;
    auto *group = m_editor->findChild<QZOVActionGroup *>(groupName, Qt::FindDirectChildrenOnly);
    if (!group) {
        group = new QZOVActionGroup(m_editor);
        group->setObjectName(groupName);
    }
    if (!action)
        return false;
    const bool member = action->actionGroup() == group;
    // Nothing to do when joining as a member (false == false) or leaving as a non-member (true ==
    // true).
    if (leave == !member)
        return false;
    if (leave) {
        group->removeAction(action);
        // The function takes the action over, so that it no longer depends on the life of its
        // former parent.
        action->setParent(this);
    } else {
        group->addAction(action);
    }
    return QZOVActionGroup::linkEnsureDefault(group, action, leave);
}

void QZOVEditorFunction::undoChanges()
{
    if (canUndo())
        undo();
}

void QZOVEditorFunction::redoChanges()
{
    if (canRedo())
        redo();
}

void QZOVEditorFunction::readSettings()
{
    exchangeSettings(false);
}

void QZOVEditorFunction::writeSettings()
{
    exchangeSettings(true);
}

// ---------------------------------------------------------------------------

QZOVActionGroup::QZOVActionGroup(QObject *parent) : QActionGroup(parent) {}

// Runs on each toggle of a linked action. While one member replaces another, a checked one is
// found and nothing changes; a default action that has been deleted reads as null and ends the
// call.
void QZOVActionGroup::ensureDefault()
{
    if (!m_default)
        return;
    for (QAction *action : actions()) {
        if (action->isChecked())
            return;
    }
    m_default->setChecked(true);
}

// Works only while the action is in its group, so call it after joining and before leaving. With
// remove set, it clears the group's default, whichever action that is.
void QZOVActionGroup::setGroupDefault(QAction *action, bool remove)
{
    auto *group = action ? qobject_cast<QZOVActionGroup *>(action->actionGroup()) : nullptr;
    if (group)
        group->setDefaultAction(remove ? nullptr : action);
}

bool QZOVActionGroup::linkEnsureDefault(QActionGroup *group, QAction *action, bool leave)
{
    if (!group || !action)
        return false;
    return toggleConnection(action, SIGNAL(toggled(bool)), group, SLOT(ensureDefault()), !leave);
}
