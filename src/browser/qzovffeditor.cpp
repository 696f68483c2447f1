/*
 * Gives the browser's editors their common behavior: an editor ties a file and a node path to at
 * most one widget, which it deletes itself. A rebuild runs through beginMakeWidget(),
 * deleteWidget() and endMakeWidget(), which keep the visibility, refresh the title and report a
 * changed widget. Widgets reach their editor through QZOVffWidgetInterface, which calls the
 * reporter by method name; calls the other way pass through QZOVffEditorInterface. A static
 * pointer names the editor that commands act on: updateFocus(true) sets it, clearFocus() and the
 * destructor empty it.
 */
#include "qzovffeditor.h"

#include "qzovdisplay.h"
#include "qzovffbrowserapplication.h"
#include "qzovfffile.h"
#include "qzovmessage.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMetaObject>
#include <QWidget>

namespace {

QZOVffEditor *s_currentEditor = nullptr;

QZOVffBrowserApplication *browserApplication()
{
    return qobject_cast<QZOVffBrowserApplication *>(QCoreApplication::instance());
}

} // namespace

// The method is looked up by name at run time, so the reporter must offer selectNode with these
// argument types; otherwise Qt prints a warning and nothing is called. On the same thread the call
// is direct, and path need not outlive it.
void QZOVffWidgetInterface::reportSelectNode(QZOVffFile *file, const char *path)
{
    if (m_reporter)
        QMetaObject::invokeMethod(m_reporter, "selectNode", Q_ARG(QZOVffFile *, file), Q_ARG(const char *, path));
}

void QZOVffWidgetInterface::reportTakeNode(QZOVffFile *file, const char *path)
{
    if (m_reporter)
        QMetaObject::invokeMethod(m_reporter, "takeNode", Q_ARG(QZOVffFile *, file), Q_ARG(const char *, path));
}

void QZOVffWidgetInterface::reportFocusChanged(bool in)
{
    if (m_reporter)
        QMetaObject::invokeMethod(m_reporter, "focusChanged", Q_ARG(bool, in));
}

QZOVffEditorInterface::QZOVffEditorInterface(QObject *parent, const char *name) : QObject(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

// This and the next four calls are dropped while m_widgetInterface is null.
void QZOVffEditorInterface::watchFormat(const char *path)
{
    if (m_widgetInterface)
        m_widgetInterface->watchFormat(path);
}

void QZOVffEditorInterface::changeFormat(int row, int column)
{
    if (m_widgetInterface)
        m_widgetInterface->changeFormat(row, column);
}

void QZOVffEditorInterface::tellNode(int row, int column)
{
    if (m_widgetInterface)
        m_widgetInterface->tellNode(row, column);
}

void QZOVffEditorInterface::tellNode(QTreeWidgetItem *item)
{
    if (m_widgetInterface)
        m_widgetInterface->tellNode(item);
}

void QZOVffEditorInterface::editSelChanged()
{
    if (m_widgetInterface)
        m_widgetInterface->editSelChanged();
}

QZOVffEditor::QZOVffEditor(QZOVffFile *fileNode, const QByteArray &nodePath, QObject *parent, const char *name)
    : QZOVffEditorInterface(parent, name), m_nodePath(nodePath), m_fileNode(fileNode)
{
    // A widget that is not rebuilt on a new path still names the file.
    if (fileNode)
        connect(fileNode, &QZOVffFile::filePathChanged, this, &QZOVffEditor::updateEditTitle);
}

// Empties the shared pointer too, so that currentEditor() never returns a deleted editor.
QZOVffEditor::~QZOVffEditor()
{
    deleteWidget();
    if (m_parentWidget)
        disconnect(m_parentWidget, &QObject::destroyed, this, &QZOVffEditor::forgetParent);
    if (s_currentEditor == this)
        s_currentEditor = nullptr;
}

QZOVffEditor *QZOVffEditor::currentEditor()
{
    return s_currentEditor;
}

// Looked up by path on each call, so no node pointer is kept that could outlive its node.
QZOVffNode *QZOVffEditor::node()
{
    if (!m_fileNode)
        return nullptr;
    return m_fileNode->findNode(m_nodePath.constData(), 3);
}

QByteArray QZOVffEditor::nodePath() const
{
    return m_nodePath;
}

QZOVffFile *QZOVffEditor::fileNode() const
{
    return m_fileNode.data();
}

int QZOVffEditor::editType() const
{
    return m_editType;
}

QWidget *QZOVffEditor::widget() const
{
    return m_widget;
}

QWidget *QZOVffEditor::parentWidget() const
{
    return m_parentWidget;
}

QZOVffSelection QZOVffEditor::selection()
{
    return QZOVffSelection(m_nodePath, -1, -1);
}

bool QZOVffEditor::hasFocus() const
{
    return s_currentEditor == this;
}

QString QZOVffEditor::editTitle() const
{
    return m_widget ? m_widget->windowTitle() : QString();
}

// The mode counts only when the parent is a QMainWindow: 2 leaves the widget where it is, 1 adds
// it to the central widget's layout. Without a widget the parent is just recorded.
void QZOVffEditor::setParentWidget(QWidget *parent, int mode)
{
    if (parent == m_parentWidget)
        return;
    if (m_parentWidget)
        disconnect(m_parentWidget, &QObject::destroyed, this, &QZOVffEditor::forgetParent);
    if (m_widget) {
        m_widget->hide();
        auto *mainWindow = qobject_cast<QMainWindow *>(parent);
        if (mode == 2 && mainWindow) {
            // Stays where it is, or is a window of its own.
        } else if (mode == 1 && mainWindow) {
            QWidget *central = mainWindow->centralWidget();
            if (central && central->layout()) {
                if (central->layout()->indexOf(m_widget) < 0)
                    central->layout()->addWidget(m_widget);
            }
        } else if (parent) {
            attachWidget(parent, m_widget);
        }
        // Records where the widget really sits, not what was asked for: a layout makes its host
        // the parent, so mode 1 gives the central widget here, not the main window.
        parent = m_widget->parentWidget();
    }
    m_parentWidget = parent;
    if (m_widget && m_visible)
        m_widget->show();
    if (m_parentWidget)
        connect(m_parentWidget, &QObject::destroyed, this, &QZOVffEditor::forgetParent);
}

void QZOVffEditor::attachWidget(QWidget *host, QWidget *child)
{
    if (!host || !child)
        return;
    if (!host->layout())
        new QVBoxLayout(host);
    // Placing twice must not give the widget two layout items.
    if (host->layout()->indexOf(child) < 0)
        host->layout()->addWidget(child);
}

// Goes by the type that was set; hasFontDisplay() asks about the widget that is there.
bool QZOVffEditor::isFontDisplayType() const
{
    return m_editType >= 4 && m_editType <= 6;
}

bool QZOVffEditor::hasFontDisplay() const
{
    QZOVffBrowserApplication *app = browserApplication();
    return app && app->isFontDisplay(m_widget);
}

void QZOVffEditor::saveEditState(QZOVffEditState &state)
{
    state.valid = true;
    state.focused = hasFocus();
    state.editType = editType();
    state.nodePath = nodePath();
    state.horizontal = getScrollValue(Qt::Horizontal);
    state.vertical = getScrollValue(Qt::Vertical);
}

// Scroll values fit only the same view. A state saved from type 1 at "/a" can give the focus to an
// editor of type 1 at "/b", but not the scroll position.
void QZOVffEditor::restoreEditState(const QZOVffEditState &state)
{
    if (!state.valid)
        return;
    if (state.focused)
        setFocus();
    if (state.editType == editType() && state.nodePath == nodePath()) {
        setScrollValue(Qt::Horizontal, state.horizontal);
        setScrollValue(Qt::Vertical, state.vertical);
    }
}

void QZOVffEditor::show()
{
    m_visible = true;
    if (m_widget)
        m_widget->show();
}

void QZOVffEditor::hide()
{
    m_visible = false;
    if (m_widget)
        m_widget->hide();
}

// Calls updateFocus() itself, so the editor becomes current even when it has no widget.
void QZOVffEditor::setFocus()
{
    if (m_widget)
        m_widget->setFocus();
    updateFocus(true);
}

void QZOVffEditor::clearFocus()
{
    if (m_widget)
        m_widget->clearFocus();
    if (s_currentEditor == this)
        s_currentEditor = nullptr;
}

void QZOVffEditor::setGeometry(const QRect &rect)
{
    if (m_parentWidget)
        m_parentWidget->setGeometry(rect);
    else if (m_widget)
        m_widget->setGeometry(rect);
}

void QZOVffEditor::setEditTitle(const QString &title)
{
    if (!m_widget || m_widget->windowTitle() == title)
        return;
    m_widget->setWindowTitle(title);
    emit editTitleChanged(title);
}

void QZOVffEditor::setEditType(EditType type)
{
    if (int(type) == m_editType)
        return;
    m_editType = int(type);
    m_widgetKind = int(type);
    makeWidget();
}

// This version builds no new widget, so m_widget ends up null. beginMakeWidget() has to come
// first, as it notes the old widget that endMakeWidget() compares with.
void QZOVffEditor::makeWidget()
{
    beginMakeWidget();
    deleteWidget();
    endMakeWidget();
}

// Losing the focus changes nothing, so a menu or dialog that takes the keyboard does not take away
// the editor that commands act on.
void QZOVffEditor::updateFocus(bool in)
{
    if (!in || s_currentEditor == this)
        return;
    s_currentEditor = this;
    if (QZOVffBrowserApplication *app = browserApplication())
        app->enableDisableActions();
}

// The parts are joined without separators: a read-only "/tmp/a" at node "/b" gives "/tmp/a(read
// only)/b" when untranslated.
void QZOVffEditor::updateEditTitle()
{
    QString title = tr("no file");
    if (m_fileNode) {
        title = m_fileNode->filePath();
        if (m_fileNode->isReadOnly())
            title += tr("(read only)");
    }
    title += QString::fromLatin1(m_nodePath);
    setEditTitle(title);
}

void QZOVffEditor::setNoSelection()
{
}

void QZOVffEditor::setNodeSelected(const char *)
{
    setNoSelection();
}

void QZOVffEditor::forgetWidget()
{
    m_widget = nullptr;
}

void QZOVffEditor::forgetParent()
{
    m_parentWidget = nullptr;
}

void QZOVffEditor::importFile()
{
    postMessage(tr("[ERROR] Don't know how to import file to node \"%1\".").arg(QString::fromLatin1(m_nodePath)),
                true);
}

void QZOVffEditor::exportFile()
{
    postMessage(tr("[ERROR] Don't know how to export node \"%1\" to file.").arg(QString::fromLatin1(m_nodePath)),
                true);
}

void QZOVffEditor::print()
{
    postMessage(tr("[ERROR] Don't know how to print node \"%1\".").arg(QString::fromLatin1(m_nodePath)), true);
}

void QZOVffEditor::copy()
{
}

void QZOVffEditor::cut()
{
}

void QZOVffEditor::paste()
{
}

void QZOVffEditor::create()
{
}

void QZOVffEditor::fixup(int)
{
}

int QZOVffEditor::getScrollValue(Qt::Orientation)
{
    return -1;
}

void QZOVffEditor::setScrollValue(Qt::Orientation, int)
{
}

// forgetWidget() is disconnected here and connected again in endMakeWidget(), so a widget that is
// kept does not collect a second connection.
void QZOVffEditor::beginMakeWidget()
{
    if (m_widget) {
        m_widget->hide();
        disconnect(m_widget, &QObject::destroyed, this, &QZOVffEditor::forgetWidget);
    }
    m_previousWidget = m_widget;
    m_previousDeleted = false;
}

void QZOVffEditor::deleteWidget()
{
    if (!m_widget)
        return;
    QWidget *w = m_widget;
    // Emptied before the delete, so code that runs meanwhile finds no widget rather than a half
    // destroyed one.
    m_widget = nullptr;
    if (w == m_previousWidget) {
        // A new widget may come at the same address: remember the change.
        m_previousWidget = nullptr;
        m_previousDeleted = true;
    }
    // Node displays keep their settings across rebuilds.
    if (auto *display = qobject_cast<QZOVDisplay *>(w))
        display->writeSettings();
    w->disconnect();
    disconnect(this, nullptr, w, nullptr);
    delete w;
}

void QZOVffEditor::endMakeWidget()
{
    if (m_widget) {
        updateEditTitle();
        if (m_visible)
            m_widget->show();
        else
            m_widget->hide();
        connect(m_widget, &QObject::destroyed, this, &QZOVffEditor::forgetWidget);
    }
    // No widget before and after is no change, and neither is a widget that was kept. A deleted
    // one is a change even when none follows; widgetChanged then carries null.
    const bool changed = m_previousDeleted || m_widget != m_previousWidget;
    m_previousWidget = nullptr;
    m_previousDeleted = false;
    if (changed)
        emit widgetChanged(m_widget);
}
