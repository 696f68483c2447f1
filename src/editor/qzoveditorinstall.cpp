// Installation of editor functions into a window: menus, tool bars, tool
// boxes and docks, found again by object key and pruned when they empty.
#include "qzovdockwidget.h"
#include "qzoveditor.h"
#include "qzovtoolbox.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

// How many descendants a menu or tool bar has before anything is put into it, shared by all
// functions and windows. While a value is -1 it has not been measured, and the emptiness tests
// answer false, so nothing is pruned.
int QZOVEditorFunction::s_menuBaseline = -1;
int QZOVEditorFunction::s_toolBarBaseline = -1;

namespace {

// What a menu or tool bar holds: its widgets and actions. Helpers of the
// style (animations and the like) come and go and do not count, nor do tool
// buttons that a tool bar deletes later for actions it no longer has.
int descendantCount(QObject *object)
{
    int count = 0;
    for (QObject *child : object->findChildren<QObject *>()) {
        if (!child->isWidgetType() && !qobject_cast<QAction *>(child))
            continue;
        // The overflow button belongs to the tool bar itself. It is in the baseline as well as in
        // later counts, so it does not make a bar look filled.
        if (qobject_cast<QToolButton *>(child) && child->objectName() != QLatin1String("qt_toolbar_ext_button"))
            continue;
        ++count;
    }
    return count;
}

QMainWindow *mainWindowOf(QWidget *window)
{
    return qobject_cast<QMainWindow *>(window);
}

} // namespace

// While the path is empty, createMenu() gives null and docks get no menu entry. The path has to
// stay the same between placing a dock and removing it, or removal looks for the entry in another
// menu.
QStringList &QZOVEditorFunction::dockMenuPath()
{
    static QStringList path;
    return path;
}

QStringList &QZOVEditorFunction::toolBarMenuPath()
{
    static QStringList path;
    return path;
}

void QZOVEditorFunction::setStandardMenuPaths()
{
    // Translated at the time of the call. createMenu() builds its keys from these titles, so a
    // call under another language can lead to different menus.
    const QString view = QCoreApplication::translate("FN", "&View");
    dockMenuPath() = QStringList{view, QCoreApplication::translate("FN", "Dock Widgets")};
    toolBarMenuPath() = QStringList{view, QCoreApplication::translate("FN", "Tool Bars")};
}

QString QZOVEditorFunction::translatedName(const QString &name)
{
    return QCoreApplication::translate("FN", name.toUtf8().constData());
}

bool QZOVEditorFunction::isEmptyMenu(QMenu *menu)
{
    // Both tests count: actions() sees entries that belong to other objects, and descendantCount()
    // sees children that are not in the action list.
    return menu && s_menuBaseline >= 0 && menu->actions().isEmpty() && descendantCount(menu) <= s_menuBaseline;
}

bool QZOVEditorFunction::isEmptyToolBar(QToolBar *toolBar)
{
    return toolBar && s_toolBarBaseline >= 0 && toolBar->actions().isEmpty() &&
           descendantCount(toolBar) <= s_toolBarBaseline;
}

// --- menus -----------------------------------------------------------------

QMenu *QZOVEditorFunction::findMenu(QWidget *window, const QStringList &path) const
{
    QMainWindow *main = mainWindowOf(window);
    if (!main || path.isEmpty())
        return nullptr;
    QWidget *level = main->menuBar();
    QMenu *found = nullptr;
    for (const QString &title : path) {
        // Only direct children are searched, because the key holds the title and not the path: two
        // menus may each have a submenu of the same title.
        found = level->findChild<QMenu *>(objectKey(title, editorId(), 0), Qt::FindDirectChildrenOnly);
        if (!found)
            return nullptr;
        level = found;
    }
    return found;
}

QMenu *QZOVEditorFunction::menu(QWidget *window, const QStringList &path, bool findOnly)
{
    QMenu *found = findMenu(window, path);
    if (!found && !findOnly)
        found = createMenu(window, path, false);
    return found;
}

// Walks the path from the menu bar down, creating what is missing. With remove set it creates
// nothing, deletes the first empty menu it meets and then prunes upwards; the result is the
// nearest menu that remains, which may be one above the path's end, or null.
QMenu *QZOVEditorFunction::createMenu(QWidget *window, const QStringList &path, bool remove)
{
    QMainWindow *main = mainWindowOf(window);
    if (!main || path.isEmpty())
        return nullptr;
    QMenuBar *bar = main->menuBar();
    QMenu *current = nullptr;
    for (int level = 0; level < path.size(); ++level) {
        const QString &title = path.at(level);
        if (title.isEmpty())
            return nullptr;
        const QString key = objectKey(title, editorId(), 0);
        QWidget *parentWidget = current ? static_cast<QWidget *>(current) : bar;
        QMenu *found = parentWidget->findChild<QMenu *>(key, Qt::FindDirectChildrenOnly);
        bool created = false;
        if (!found && !remove) {
            found = current ? current->addMenu(title) : bar->addMenu(title);
            found->setObjectName(key);
            created = true;
        } else if (found && remove && isEmptyMenu(found)) {
            // The menus above may have held only this one.
            delete found;
            return pruneMenu(current);
        }
        if (level == 0 && s_menuBaseline < 0 && found) {
            // Measured on a menu that holds nothing of ours yet.
            if (created) {
                s_menuBaseline = descendantCount(found);
            } else {
                // A menu that was already there may hold entries. Counting them would raise the
                // baseline and make filled menus pass as empty, so a bare menu is measured
                // instead.
                QMenu probe;
                s_menuBaseline = descendantCount(&probe);
            }
        }
        current = found;
        if (!current)
            break;
    }
    if (remove)
        current = pruneMenu(current);
    return current;
}

// Climbs from an empty menu to the first one that still holds something. If "Dock Widgets" was the
// only entry of "&View", both go. The menu bar is no QMenu, so the cast gives null there and ends
// the climb. The pointer passed in may be dead afterwards; go on with the result.
QMenu *QZOVEditorFunction::pruneMenu(QMenu *menu)
{
    while (menu && isEmptyMenu(menu)) {
        // Read before the delete, which also takes the submenu's entry out of the parent and may
        // leave that one empty in turn.
        QObject *parent = menu->parent();
        delete menu;
        menu = qobject_cast<QMenu *>(parent);
    }
    return menu;
}

// An action installed in a menu and a tool bar is retained twice. Removing it from the menu leaves
// a count of 1, so disposeAction() deletes it only once it has left the bar too.
void QZOVEditorFunction::installMenuAction(QMenu *menu, QAction *action, bool remove)
{
    installWidgetAction(menu, action, remove);
    if (remove) {
        pruneMenu(menu);
        disposeAction(action);
    }
}

// Unlike installMenuAction(), this neither retains nor disposes of the action. It suits the toggle
// actions of docks and tool bars, which belong to those widgets.
void QZOVEditorFunction::installAction(QWidget *window, const QStringList &path, QAction *action, bool remove)
{
    if (!action)
        return;
    QMenu *target = createMenu(window, path, remove);
    if (!target)
        return;
    if (remove) {
        target->removeAction(action);
        // The call above found the menu still holding the action and so kept it; now that the
        // action is out, this second call can prune the menu and those above it.
        createMenu(window, path, true);
    } else if (!target->actions().contains(action)) {
        target->addAction(action);
    }
}

// --- tool bars -------------------------------------------------------------

QToolBar *QZOVEditorFunction::findToolBar(QWidget *window, const QString &name) const
{
    QMainWindow *main = mainWindowOf(window);
    if (!main || name.isEmpty())
        return nullptr;
    return main->findChild<QToolBar *>(objectKey(name, editorId(), 0));
}

QToolBar *QZOVEditorFunction::toolBar(QWidget *window, const QString &name, bool findOnly)
{
    QToolBar *found = findToolBar(window, name);
    if (!found && !findOnly)
        found = createToolBar(window, name, false);
    return found;
}

QToolBar *QZOVEditorFunction::createToolBar(QWidget *window, const QString &name, bool remove)
{
    QMainWindow *main = mainWindowOf(window);
    if (!main || name.isEmpty())
        return nullptr;
    QToolBar *found = findToolBar(window, name);
    if (!remove) {
        if (!found) {
            found = new QToolBar(translatedName(name), main);
            found->setObjectName(objectKey(name, editorId(), 0));
            main->addToolBar(found);
            // Measured before a caller can add anything. The bar's own toggle action is its child
            // and is counted here, so it does not stand in the way of pruning later.
            if (s_toolBarBaseline < 0)
                s_toolBarBaseline = descendantCount(found);
            installAction(main, toolBarMenuPath(), found->toggleViewAction(), false);
        }
        return found;
    }
    return pruneToolBar(found);
}

QToolBar *QZOVEditorFunction::pruneToolBar(QToolBar *toolBar)
{
    if (!isEmptyToolBar(toolBar))
        return toolBar;
    // The menu that listed the tool bar goes too when it is left empty.
    installAction(toolBar->parentWidget(), toolBarMenuPath(), toolBar->toggleViewAction(), true);
    // The toggle action dies with the bar, which is why it had to be taken out of the menu first.
    delete toolBar;
    return nullptr;
}

void QZOVEditorFunction::installToolBarAction(QToolBar *toolBar, QAction *action, bool remove)
{
    installWidgetAction(toolBar, action, remove);
    if (remove) {
        pruneToolBar(toolBar);
        disposeAction(action);
        // The bar and the action may both be deleted by now, so the code below must not run.
        return;
    }
    // A button without its icon image would show nothing at all.
    if (toolBar && action && action->icon().pixmap(QSize(16, 16)).isNull())
        if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

QLineEdit *QZOVEditorFunction::toolBarLineEdit(QToolBar *toolBar, const QString &name, bool remove)
{
    if (!toolBar || name.isEmpty())
        return nullptr;
    // The key carries the function's id, so two functions can each have a line edit of the same
    // name in one bar.
    const QString key = objectKey(name, editorId(), m_id);
    QLineEdit *edit = toolBar->findChild<QLineEdit *>(key);
    if (remove) {
        if (edit) {
            // The tool bar's action for the widget goes too, or the bar
            // would never count as empty again; it may take the widget.
            QPointer<QLineEdit> guard = edit;
            for (QAction *action : toolBar->actions()) {
                if (toolBar->widgetForAction(action) == edit) {
                    toolBar->removeAction(action);
                    delete action;
                    break;
                }
            }
            // Null, and so harmless to delete, when the action has already taken the widget with
            // it.
            delete guard.data();
        }
        return nullptr;
    }
    if (!edit) {
        edit = new QLineEdit(toolBar);
        edit->setObjectName(key);
        toolBar->addWidget(edit);
    }
    return edit;
}

// --- tool boxes ------------------------------------------------------------

QZOVToolBox *QZOVEditorFunction::findToolBox(QWidget *window, const QString &name) const
{
    QMainWindow *main = mainWindowOf(window);
    if (!main || name.isEmpty())
        return nullptr;
    return main->findChild<QZOVToolBox *>(objectKey(name, editorId(), 0));
}

QZOVToolBox *QZOVEditorFunction::toolBox(QWidget *window, const QString &name, bool findOnly)
{
    QZOVToolBox *found = findToolBox(window, name);
    if (!found && !findOnly)
        found = createToolBox(window, name, false);
    return found;
}

QZOVToolBox *QZOVEditorFunction::createToolBox(QWidget *window, const QString &name, bool remove)
{
    auto *dock = dockOfId<QZOVDockWidget<QZOVToolBox>>(window, name, remove, 0);
    if (!dock)
        return nullptr;
    // A checked cast, because the dock's widget may have been replaced by something that is not a
    // tool box.
    auto *box = qobject_cast<QZOVToolBox *>(dock->widget());
    if (!box) {
        // A dock whose tool box went elsewhere gets a new one.
        box = new QZOVToolBox(dock);
        dock->setWidget(box);
    }
    // Set on each call, since findToolBox() relies on it.
    box->setObjectName(objectKey(name, editorId(), 0));
    return box;
}

QZOVToolBox *QZOVEditorFunction::pruneToolBox(QZOVToolBox *box)
{
    if (!box || !box->isEmpty())
        return box;
    // The dock goes through removeDock(), so that its menu entry is cleared as well. A box that is
    // not the widget of such a dock is deleted alone.
    auto *dock = qobject_cast<QZOVDockWidgetBase *>(box->parentWidget());
    if (dock && dock->widget() == box)
        removeDock(dock->parentWidget(), dock);
    else
        delete box;
    return nullptr;
}

void QZOVEditorFunction::installToolBoxAction(QZOVToolBox *box, QAction *action, bool remove)
{
    installWidgetAction(box, action, remove);
    if (remove) {
        pruneToolBox(box);
        disposeAction(action);
    }
}

// --- docks -----------------------------------------------------------------

QDockWidget *QZOVEditorFunction::findDockWidget(QWidget *window, const QString &name) const
{
    QMainWindow *main = mainWindowOf(window);
    if (!main || name.isEmpty())
        return nullptr;
    // The dock is kept only for items in its content's layout. Content without a layout counts as
    // empty even if it has child widgets, so panels must be added through the layout.
    return main->findChild<QDockWidget *>(objectKey(name, editorId(), 0));
}

QDockWidget *QZOVEditorFunction::dockWidget(QWidget *window, const QString &name, bool findOnly)
{
    QDockWidget *found = findDockWidget(window, name);
    if (!found && !findOnly)
        found = createDockWidget(window, name, false);
    return found;
}

QDockWidget *QZOVEditorFunction::createDockWidget(QWidget *window, const QString &name, bool remove)
{
    return dockOfId<QZOVDockWidget<QWidget>>(window, name, remove, 0);
}

QDockWidget *QZOVEditorFunction::pruneDockWidget(QDockWidget *dock)
{
    if (!dock)
        return nullptr;
    QWidget *content = dock->widget();
    if (content && content->layout() && content->layout()->count() > 0)
        return dock;
    removeDock(dock->parentWidget(), dock);
    return nullptr;
}

void QZOVEditorFunction::placeDock(QMainWindow *window, QDockWidget *dock)
{
    // The first dock already at the right, in the window's child order.
    QDockWidget *first = nullptr;
    // A new dock becomes a tab on the one found here: with A and B at the right, in that child
    // order, C joins A. With none there, it stands alone.
    for (QDockWidget *other : window->findChildren<QDockWidget *>()) {
        if (other != dock && window->dockWidgetArea(other) == Qt::RightDockWidgetArea) {
            first = other;
            break;
        }
    }
    window->addDockWidget(Qt::RightDockWidgetArea, dock);
    if (first)
        window->tabifyDockWidget(first, dock);
    installAction(window, dockMenuPath(), dock->toggleViewAction(), false);
}

void QZOVEditorFunction::removeDock(QWidget *window, QDockWidget *dock)
{
    // Comes before the delete, as the toggle action belongs to the dock and its menu can be pruned
    // only through this call.
    installAction(window, dockMenuPath(), dock->toggleViewAction(), true);
    delete dock;
}

void QZOVEditorFunction::detachDock(QDockWidget *dock)
{
    // The caller connects afresh. Only connections between this function and
    // the dock go: the main window's own links to the dock must stay.
    disconnect(this, nullptr, dock, nullptr);
    // Connections of the dock's content are not touched, because only the dock object itself is
    // named as sender or receiver.
    disconnect(dock, nullptr, this, nullptr);
}

// Keeps the count in step with the widgets that hold the action: adding it twice to one widget
// counts once, and removing it where it is absent releases nothing. An action added here must also
// be removed here; a bare removeAction() would leave the count up and disposeAction() would keep
// the action.
void QZOVEditorFunction::installWidgetAction(QWidget *widget, QAction *action, bool remove)
{
    if (!widget || !action)
        return;
    const bool present = widget->actions().contains(action);
    if (!remove && !present) {
        widget->addAction(action);
        retainAction(action);
    } else if (remove && present) {
        widget->removeAction(action);
        releaseAction(action);
    }
}
