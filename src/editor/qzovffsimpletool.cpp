/*
 * Runs a glyph tool from one checkable action. setupTool stores the settings, creates the action
 * and completes the registration; the install and join methods then place that action in a window
 * and a group. activateFunction brings the selection mode into range and refreshes the activities,
 * after which a right-button release executes the tool unless executableState gives 0. A tool set
 * up without a text has no action and counts as switched on at all times.
 */
#include "qzovffsimpletool.h"

#include "qzoveditorservices.h"
#include "qzovffcharacteritem.h"
#include "qzovoutline.h"

#include <QAction>
#include <QGraphicsSceneMouseEvent>

QZOVffFuncCharSimpleTool::QZOVffFuncCharSimpleTool(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                                   QObject *parent)
    : QZOVffCharacterFunction(item, scene, parent)
{
}

void QZOVffFuncCharSimpleTool::setupTool(const QString &text, const QIcon &icon, int shortcutId,
                                         const QStringList &menuPath, const QString &toolBoxName,
                                         const QString &actionGroupName, int minimumMode, int maximumMode)
{
    m_shortcutId = shortcutId;
    m_menuPath = menuPath;
    m_toolBoxName = toolBoxName;
    m_actionGroupName = actionGroupName;
    m_minimumMode = minimumMode;
    m_maximumMode = maximumMode;
    if (!text.isEmpty()) {
        m_action = createAction(this, text, SLOT(activateFunction(bool)), Checkable);
        if (!icon.isNull())
            m_action->setIcon(icon);
    }
    // The ampersand marks the access key in a menu text and is dropped for display, so "&Fold"
    // becomes "Fold".
    m_text = text.isEmpty() ? tr("Simple Tool") : QString(text).remove(QLatin1Char('&'));
    setUndoLabel(m_text);
    // Comes last, when the action, the undo label and the range of modes are in place.
    completeRegistration(this);
}

bool QZOVffFuncCharSimpleTool::isActivated() const
{
    return !m_action || m_action->isChecked();
}

void QZOVffFuncCharSimpleTool::setActionChecked(bool on)
{
    if (m_action)
        m_action->setChecked(on);
}

void QZOVffFuncCharSimpleTool::registerShortcuts()
{
    QZOVffCharacterFunction::registerShortcuts();
    if (m_action && m_shortcutId > 0)
        QZOVEditorServices::applyShortcut(m_action, m_shortcutId);
}

void QZOVffFuncCharSimpleTool::joinActionGroups(bool leave)
{
    if (m_action)
        joinActionGroup(m_action, m_actionGroupName, leave);
}

void QZOVffFuncCharSimpleTool::installActions(QWidget *window, bool remove)
{
    if (!m_action)
        return;
    if (!m_toolBoxName.isEmpty()) {
        if (QZOVToolBox *box = toolBox(window, m_toolBoxName, remove)) {
            // The last action out deletes the tool box: its page goes first.
            if (remove)
                createWidget(box, m_action, true);
            // On installing the order is reversed: the action goes in first, then its page.
            installToolBoxAction(box, m_action, remove);
            if (!remove)
                createWidget(box, m_action, false);
        }
    } else {
        // A tool without a tool box name may offer a dock instead; the default createDock does
        // nothing.
        createDock(window, remove);
    }
    if (!m_menuPath.isEmpty())
        installMenuAction(menu(window, m_menuPath, remove), m_action, remove);
}

void QZOVffFuncCharSimpleTool::updateActivities()
{
    setActivity(isActivated(), MouseReleaseActivity);
}

int QZOVffFuncCharSimpleTool::executableState()
{
    // 0 means that the tool cannot run. Within the range the subclass decides by parameterState,
    // whose default of -1 counts as executable because the mouse handler tests only for 0.
    if (!isSelectionModeValid(m_minimumMode, m_maximumMode, m_minimumMode != 0))
        return 0;
    return parameterState();
}

void QZOVffFuncCharSimpleTool::itemChanged(QGraphicsItem *item, const QRectF &area)
{
    QZOVffCharacterFunction::itemChanged(item, area);
    // Only changes of this tool's own glyph item matter, and only while its action is checked.
    if (!characterItem() || item != static_cast<QGraphicsItem *>(characterItem()) || !m_action
        || !m_action->isChecked())
        return;
    // activateFunction adjusts the mode when the tool is switched on; a mode that leaves the range
    // later switches the tool off instead.
    if (!isSelectionModeValid(m_minimumMode, m_maximumMode, false))
        m_action->setChecked(false);
    else
        emit executableChanged(executableState());
}

void QZOVffFuncCharSimpleTool::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    const bool run = event->button() == Qt::RightButton && executableState() != 0;
    // The event is accepted only when the tool is about to run; a left-button release or a state
    // of 0 leaves it ignored.
    event->setAccepted(run);
    if (run)
        execute();
}

void QZOVffFuncCharSimpleTool::activateFunction(bool on)
{
    // Done before the rest, so that the state emitted at the end is worked out for the adjusted
    // mode.
    if (on)
        clampSelectionMode(m_minimumMode, m_maximumMode, true);
    notifyEditor();
    updateActivities();
    if (on)
        emit executableChanged(executableState());
}
