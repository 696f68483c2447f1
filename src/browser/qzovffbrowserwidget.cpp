/*
 * Turns signals into windows: open() and newFile() lead to openPath(), which makes a file node and
 * its file window, and a selectNode from that window leads to createEditor(), which replaces the
 * node editor. syncSelector() then marks the editor's node in the file window without starting the
 * round again. Editors are looked up among this widget's children by object name:
 * "BrowserSelector" for file windows, "BrowserEditor" for the node editor, "DockEditor" for
 * clones. Commands act either on QZOVffEditor::currentEditor(), which the whole process shares, or
 * on m_nodeEditor.
 */
#include "qzovffbrowserwidget.h"

#include "pivracharactermainwindow.h"
#include "qzovffbrowser.h"
#include "qzovffbrowserapplication.h"
#include "qzovffbrowsermainwindow.h"
#include "qzovffeditwindows.h"
#include "qzovfffile.h"
#include "qzovffxnode.h"
#include "qzovmessage.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFileInfo>
#include <QPalette>
#include <QSplitter>

namespace {

QZOVffQuestion &warningBox()
{
    static QZOVffQuestion box;
    return box;
}

QMessageBox::StandardButton warn(const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton)
{
    if (warningBox())
        return warningBox()(nullptr, title, text, buttons, defaultButton);
    return QMessageBox::warning(nullptr, title, text, buttons, defaultButton);
}

// Null when the running application object is of another class, so callers test the result before
// they use it.
QZOVffBrowserApplication *browserApp()
{
    return qobject_cast<QZOVffBrowserApplication *>(QCoreApplication::instance());
}

// The identity of a file: the path the file really has where it exists, so
// that a link or a ".." never opens one file twice.
QString fileIdentity(const QString &path)
{
    const QFileInfo info(path);
    // canonicalFilePath() is empty for a file that does not exist, so a new file is known by its
    // absolute path. An existing "/a/x/../b", with x a plain folder, becomes "/a/b".
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

void post(const QString &text)
{
    postMessage(text, true);
}


} // namespace

QZOVffQuestion QZOVffBrowserWidget::setWarningBox(QZOVffQuestion box)
{
    QZOVffQuestion previous = warningBox();
    warningBox() = std::move(box);
    return previous;
}

QZOVffBrowserWidget::QZOVffBrowserWidget(QZOVffBrowser *browser, const char *name) : QWidget(nullptr), m_browser(browser)
{
    setObjectName(QString::fromLatin1(name ? name : ""));
    createPanes();
    QPalette pal = palette();
    pal.setColor(QPalette::Disabled, QPalette::Text, Qt::darkGray);
    setPalette(pal);
    if (m_browser) {
        if (QZOVffApplication *app = qobject_cast<QZOVffApplication *>(QCoreApplication::instance()))
            connect(this, &QZOVffBrowserWidget::fileNodesChanged, app, &QZOVffApplication::fileNodesChanged);
    }
}

QZOVffBrowserWidget::~QZOVffBrowserWidget()
{
    m_editorList.clear();
    // The file nodes belong to the browser: they go with their windows.
    const QList<QZOVffFile *> files = fileNodes();
    // The list of files had to be taken first, since fileNodes() finds them through the windows
    // deleted here. The loop runs over the copy that editors() returned.
    for (QZOVffEditor *e : editors(nullptr))
        delete e;
    m_nodeEditor = nullptr;
    qDeleteAll(files);
}

// The selector pane is made first and so gets index 0, on the left. The stretch factors 1 and 3
// share out extra width: of 400 more pixels it gets about 100, the editor pane about 300.
void QZOVffBrowserWidget::createPanes()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter);
    for (QWidget **pane : {&m_selectorPane, &m_editorPane}) {
        *pane = new QWidget(splitter);
        auto *box = new QVBoxLayout(*pane);
        box->setAlignment(Qt::AlignTop);
        box->setContentsMargins(2, 2, 2, 2);
        box->setSpacing(2);
        splitter->addWidget(*pane);
    }
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
}

// Searches the children anew at each call, so an editor just made is found. The result is a copy
// of m_editorList: callers may delete editors or call this again while they loop over it.
QList<QZOVffEditor *> QZOVffBrowserWidget::editors(const char *name)
{
    m_editorList.clear();
    const QString wanted = QString::fromLatin1(name ? name : "");
    for (QZOVffEditor *e : findChildren<QZOVffEditor *>())
        if (!name || e->objectName() == wanted)
            m_editorList.append(e);
    return m_editorList;
}

QZOVffEditor *QZOVffBrowserWidget::editorOfPath(const QString &path)
{
    const QString wanted = fileIdentity(path);
    for (QZOVffEditor *e : editors(nullptr)) {
        QZOVffFile *file = e->fileNode();
        if (file && (file->filePath() == path || fileIdentity(file->filePath()) == wanted))
            return e;
    }
    return nullptr;
}

QZOVffDrawWindow *QZOVffBrowserWidget::drawWindowOf(QZOVffFile *file)
{
    if (!file)
        return nullptr;
    for (QZOVffEditor *e : editors("BrowserSelector"))
        if (e->fileNode() == file)
            return qobject_cast<QZOVffDrawWindow *>(e);
    return nullptr;
}

// The order is that of the file windows, and selectNeighbor() takes it as above and below. A
// window counts when its node() casts to a file.
QList<QZOVffFile *> QZOVffBrowserWidget::fileNodes()
{
    QList<QZOVffFile *> out;
    for (QZOVffEditor *e : editors("BrowserSelector"))
        if (auto *file = qobject_cast<QZOVffFile *>(e->node()))
            out.append(file);
    return out;
}

void QZOVffBrowserWidget::openPath(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (QZOVffEditor *open = editorOfPath(absolute)) {
        open->setFocus();
        return;
    }
    QZOVffBrowserApplication *app = browserApp();
    QZOVffFile *file = app ? app->createFileNode(absolute) : nullptr;
    // The node has to exist before isReadOnly() can be asked. No window refers to it yet, so
    // Cancel can delete it here and go on to the branch for a missing file below. Type 8 is opened
    // without the question.
    if (file && file->isReadOnly() && file->fileType() != 8) {
        const QString text = tr("File \"%1\" is read only. Any changes will be discarded on close.").arg(file->filePath());
        if (warn(tr("File Open"), text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) ==
            QMessageBox::Cancel) {
            post(tr("[NOTE] Open file without write permission canceled by user."));
            delete file;
            file = nullptr;
        }
    }
    if (!file) {
        if (m_nodeEditor)
            m_nodeEditor->setFocus();
        return;
    }
    if (app)
        connect(file, &QZOVffFile::changedFlagChanged, app, &QZOVffBrowserApplication::enableDisableActions);
    // Taken before the new window is made: as a child of the same name it would be in the list
    // too, and its selection would clear itself.
    const QList<QZOVffEditor *> others = editors("BrowserSelector");
    auto *window = new QZOVffDrawWindow(file, "/", this, "BrowserSelector");
    if (app)
        connect(window, &QZOVffEditorInterface::selectNode, app, &QZOVffBrowserApplication::enableDisableActions);
    // Connected before setNodeSelected("/") below, so that a selection reported there already
    // brings up the node editor for the root.
    connect(window, &QZOVffEditorInterface::selectNode, this, &QZOVffBrowserWidget::createEditor);
    connect(window, &QZOVffEditor::editTitleChanged, this,
            [this, window](const QString &title) { showCaption(window, title); });
    // A selection in one file window clears it in all the others.
    for (QZOVffEditor *w : others) {
        connect(window, &QZOVffEditorInterface::selectNode, w, &QZOVffEditor::setNoSelection);
        connect(w, &QZOVffEditorInterface::selectNode, window, &QZOVffEditor::setNoSelection);
    }
    window->setEditType(EditTable);
    window->setParentWidget(m_selectorPane, 0);
    window->setNodeSelected("/");
    window->setFocus();
    window->show();
    emit fileNodesChanged();
}

// Each chosen path goes through openPath() by itself, so canceling the read-only question for one
// file leaves the others to be opened.
void QZOVffBrowserWidget::open()
{
    QZOVffBrowserApplication *app = browserApp();
    const QStringList paths = app ? app->getOpenFileNames() : QStringList();
    if (paths.isEmpty()) {
        post(tr("[NOTE] Open file canceled by user."));
        if (m_nodeEditor)
            m_nodeEditor->setFocus();
        return;
    }
    for (const QString &p : paths)
        openPath(p);
}

void QZOVffBrowserWidget::newFile()
{
    QZOVffBrowserApplication *app = browserApp();
    const QString path = app ? app->getSaveFileName(nullptr) : QString();
    if (path.isEmpty()) {
        if (m_nodeEditor)
            m_nodeEditor->setFocus();
        return;
    }
    // A new file never takes the place of one that exists: that would
    // delete it before anything new was written.
    if (QFileInfo::exists(path)) {
        post(tr("[ERROR] File \"%1\" already exists, choose another name for the new file.").arg(path));
        return;
    }
    openPath(path);
}

// Closes the file of the current editor together with its file window, node editor and clones. The
// order matters: ask, delete the editors of the file, delete the file node, then make the first
// window left the current one. When queryCloseAll() refuses, nothing is deleted here and the focus
// is given back.
void QZOVffBrowserWidget::closeFile()
{
    QZOVffEditor *current = QZOVffEditor::currentEditor();
    QZOVffFile *file = current ? current->fileNode() : nullptr;
    QWidget *focus = QApplication::focusWidget();
    if (focus)
        focus->clearFocus();
    if (file && PivraCharacterMainWindow::queryCloseAll(file, this)) {
        for (QZOVffEditor *e : editors(nullptr)) {
            if (e->fileNode() != file)
                continue;
            e->clearFocus();
            // Cleared before the delete, because the methods that use m_nodeEditor test it for
            // null and could not notice a deleted editor.
            if (e == m_nodeEditor)
                m_nodeEditor = nullptr;
            delete e;
        }
        delete file;
        const QList<QZOVffEditor *> windows = editors("BrowserSelector");
        if (!windows.isEmpty()) {
            windows.first()->setFocus();
            windows.first()->setNodeSelected("/");
        } else {
            emit editCaptionChanged(QString());
        }
        emit fileNodesChanged();
        return;
    }
    current = QZOVffEditor::currentEditor();
    if (current)
        current->updateFocus(true);
    if (focus && (!current || focus != current->widget()))
        focus->setFocus();
}

// Closes one file per round through closeFile(). If the current editor is the same afterwards,
// nothing was closed, so the loop stops at the first refusal instead of asking forever; files
// closed earlier stay closed. By then "before" may point to a deleted editor, so it is only
// compared.
void QZOVffBrowserWidget::closeAll()
{
    for (;;) {
        QZOVffEditor *before = QZOVffEditor::currentEditor();
        if (!before || before == static_cast<QZOVffEditor *>(m_browser))
            return;
        closeFile();
        if (QZOVffEditor::currentEditor() == before) {
            post(tr("[NOTE] Close all canceled by user."));
            return;
        }
    }
}

// closeAll() returns nothing, so success is read from the current editor: after a refusal it is
// still one of the refused file.
bool QZOVffBrowserWidget::closeAllFiles()
{
    closeAll();
    QZOVffEditor *current = QZOVffEditor::currentEditor();
    return !current || current == static_cast<QZOVffEditor *>(m_browser);
}

void QZOVffBrowserWidget::save()
{
    QZOVffEditor *current = QZOVffEditor::currentEditor();
    QZOVffFile *file = current ? current->fileNode() : nullptr;
    if (!file)
        return;
    if (!file->isReadOnly()) {
        QZOVWaitCursor wait;
        file->storeIfLoaded();
        return;
    }
    const QString text = tr("File \"%1\" is read only, try Save As with a different file name.").arg(file->filePath());
    warn(tr("File Save"), text, QMessageBox::Ok, QMessageBox::NoButton);
    post(tr("[NOTE] %1").arg(text));
}

void QZOVffBrowserWidget::saveAs()
{
    QZOVffEditor *current = QZOVffEditor::currentEditor();
    QZOVffFile *file = current ? current->fileNode() : nullptr;
    if (!file)
        return;
    QZOVffBrowserApplication *app = browserApp();
    const QString path = app ? app->getSaveFileName(file) : QString();
    if (path.isEmpty())
        return;
    // The file's own path is tested before the search for open files, which would find this very
    // file and refuse. This test compares text; editorOfPath() also compares identities, so a link
    // to an open file is refused.
    if (QFileInfo(path).absoluteFilePath() == file->filePath()) {
        save();
        return;
    }
    if (editorOfPath(QFileInfo(path).absoluteFilePath())) {
        warn(tr("File Save As"),
             tr("Refused to replace file \"%1\" which is currently open, please close this file first.").arg(path),
             QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    // Every editor of the file retitles itself, each announcing its title;
    // the caption stays with the editor it named before.
    const QPointer<QZOVffEditor> shown = m_captionEditor;
    file->saveAs(path);
    if (shown)
        showCaption(shown, shown->editTitle());
    emit fileNodesChanged();
}

void QZOVffBrowserWidget::showCaption(QZOVffEditor *editor, const QString &title)
{
    m_captionEditor = editor;
    emit editCaptionChanged(title);
}

void QZOVffBrowserWidget::saveAll()
{
    for (QZOVffFile *file : fileNodes())
        if (file->isChanged())
            file->storeIfLoaded();
}

void QZOVffBrowserWidget::importFile()
{
    QZOVffEditor *current = QZOVffEditor::currentEditor();
    QZOVffBrowserApplication *app = browserApp();
    if (app && current)
        app->importFile(current->fileNode(), current->selection());
}

void QZOVffBrowserWidget::exportFile()
{
    QZOVffEditor *current = QZOVffEditor::currentEditor();
    QZOVffBrowserApplication *app = browserApp();
    if (app && current)
        app->exportFile(current->fileNode(), current->selection());
}

// Goes to the node editor even while a file window is current, unlike copy() and the commands
// after it.
void QZOVffBrowserWidget::print()
{
    if (m_nodeEditor)
        m_nodeEditor->print();
}

// The current editor may be a file window, the node editor or a clone. QZOVffEditor has empty
// versions of this and the next four commands, so an editor that does not override one ignores it.
void QZOVffBrowserWidget::copy()
{
    if (QZOVffEditor *e = QZOVffEditor::currentEditor())
        e->copy();
}

void QZOVffBrowserWidget::cut()
{
    if (QZOVffEditor *e = QZOVffEditor::currentEditor())
        e->cut();
}

void QZOVffBrowserWidget::paste()
{
    if (QZOVffEditor *e = QZOVffEditor::currentEditor())
        e->paste();
}

void QZOVffBrowserWidget::create()
{
    if (QZOVffEditor *e = QZOVffEditor::currentEditor())
        e->create();
}

void QZOVffBrowserWidget::fixup(int level)
{
    if (QZOVffEditor *e = QZOVffEditor::currentEditor())
        e->fixup(level);
}

// A font display goes straight to the root. Otherwise the selected path, or else the editor's own,
// loses its last step and then whatever follows a "#" in the new last step: "/a/b#2/c" becomes
// "/a/b#2" and then "/a/b". In "/a" the last slash is at 0, so nothing happens.
void QZOVffBrowserWidget::selectParent()
{
    if (!m_nodeEditor)
        return;
    QZOVffFile *file = m_nodeEditor->fileNode();
    if (m_nodeEditor->isFontDisplayType()) {
        if (m_nodeEditor->nodePath() != "/")
            createEditor(file, "/");
        return;
    }
    const QZOVffSelection sel = m_nodeEditor->selection();
    QByteArray path = sel.hasNodepath() && !sel.path().isEmpty() ? sel.path() : m_nodeEditor->nodePath();
    const int slash = path.lastIndexOf('/');
    if (slash <= 0)
        return;
    path.truncate(slash);
    const int hash = path.lastIndexOf('#');
    if (hash > path.lastIndexOf('/'))
        path.truncate(hash);
    if (file && !path.isEmpty())
        createEditor(file, path.constData());
}

void QZOVffBrowserWidget::selectNeighborA()
{
    selectNeighbor(false);
}

void QZOVffBrowserWidget::selectNeighborB()
{
    selectNeighbor(true);
}

// Looks for the same path in the other open files, from the one next to the editor's file towards
// one end of the list, skipping files without that node. With four files and the editor on index
// 1, below tries 2 and then 3, above tries 0.
bool QZOVffBrowserWidget::selectNeighbor(bool below)
{
    if (!m_nodeEditor || m_nodeEditor->nodePath().isEmpty())
        return false;
    // A copy of its own, because the selection made below can replace the node editor it came
    // from.
    const QByteArray path = m_nodeEditor->nodePath();
    const QList<QZOVffFile *> files = fileNodes();
    const int i = int(files.indexOf(m_nodeEditor->fileNode()));
    if (i < 0)
        return false;
    QZOVffFile *found = nullptr;
    for (int j = below ? i + 1 : i - 1; j >= 0 && j < files.size(); j += below ? 1 : -1) {
        QZOVffXNode ref;
        ref.setPath(files[j], path.constData());
        if (ref.isValid()) {
            found = files[j];
            break;
        }
    }
    QZOVffDrawWindow *window = drawWindowOf(found);
    if (!window)
        return false;
    // Reported like a user's selection, so the node editor follows.
    window->setNodeSelected(path.constData());
    if (window->selection().path() == path)
        window->setFocus();
    else if (m_nodeEditor)
        m_nodeEditor->setFocus();
    return true;
}

// Overwrites m_nodeEditor without a look at the old value, so deleteNodeEditor() has to run first.
QZOVffDrawWindow *QZOVffBrowserWidget::makeNodeEditor(QZOVffFile *file, const char *path)
{
    auto *editor = new QZOVffDrawWindow(file, QByteArray(path), this, "BrowserEditor");
    m_nodeEditor = editor;
    if (QZOVffBrowserApplication *app = browserApp())
        connect(editor, &QZOVffEditorInterface::selectNode, app, &QZOVffBrowserApplication::enableDisableActions);
    connect(editor, &QZOVffEditorInterface::takeNode, this, &QZOVffBrowserWidget::createOrCloneEditor);
    connect(editor, &QZOVffEditor::editTitleChanged, this,
            [this, editor](const QString &title) { showCaption(editor, title); });
    return editor;
}

// Replaces the node editor by one of the node edit type. The old state has to be saved before that
// editor goes, and it is restored once the new widget has been made and placed. A null path or "/"
// is left to createTool().
void QZOVffBrowserWidget::createEditor(QZOVffFile *file, const char *path)
{
    if (!path || QByteArray(path) == "/") {
        createTool(file, path);
        return;
    }
    QZOVffEditState state;
    if (m_nodeEditor)
        m_nodeEditor->saveEditState(state);
    deleteNodeEditor();
    QZOVWaitCursor wait;
    QZOVffDrawWindow *editor = makeNodeEditor(file, path);
    editor->setEditType(EditType(m_nodeEditType));
    editor->setParentWidget(m_editorPane, 0);
    editor->show();
    editor->restoreEditState(state);
    syncSelector();
}

// Replaces the node editor by one of the font display type; with a null file or path the pane just
// stays empty. The focus is read first, because deleteNodeEditor() clears it.
void QZOVffBrowserWidget::createTool(QZOVffFile *file, const char *path)
{
    const bool focused = m_nodeEditor && m_nodeEditor->hasFocus();
    deleteNodeEditor();
    if (!file || !path)
        return;
    QZOVWaitCursor wait;
    QZOVffDrawWindow *editor = makeNodeEditor(file, path);
    editor->setEditType(EditType(m_displayType));
    editor->setParentWidget(m_editorPane, 0);
    if (focused)
        editor->setFocus();
    editor->show();
    syncSelector();
}

// Taking the node that the editor already shows opens a clone of it. Another node replaces the
// editor, and a font display is followed by a font display.
void QZOVffBrowserWidget::createOrCloneEditor(QZOVffFile *file, const char *path)
{
    if (m_nodeEditor && file && path && file == m_nodeEditor->fileNode() && m_nodeEditor->nodePath() == path)
        cloneEditor();
    else if (m_nodeEditor && m_nodeEditor->isFontDisplayType())
        createTool(file, path);
    else
        createEditor(file, path);
}

// The clone is a child of this widget, so closeFile() deletes it with its file, but it never
// becomes m_nodeEditor and later selections do not replace it.
void QZOVffBrowserWidget::cloneEditor()
{
    QZOVffBrowserApplication *app = browserApp();
    if (!m_nodeEditor || !app)
        return;
    QRect r;
    if (QWidget *w = m_nodeEditor->widget())
        r = w->geometry();
    auto *clone = new QZOVffDrawWindow(m_nodeEditor->fileNode(), m_nodeEditor->nodePath(), this, "DockEditor");
    clone->setEditType(EditType(m_nodeEditor->editType()));
    clone->setParentWidget(app->mainWindow(), 2);
    if (r.isValid()) {
        r.moveTopLeft(QPoint(20, 30));
        clone->setGeometry(r);
    }
    clone->show();
}

void QZOVffBrowserWidget::detachEditor()
{
    if (!m_nodeEditor)
        return;
    if (m_nodeEditor->parentWidget() == m_editorPane)
        m_nodeEditor->setParentWidget(nullptr, 0);
    else
        m_nodeEditor->setParentWidget(m_editorPane, 0);
}

void QZOVffBrowserWidget::updateEditor()
{
    if (m_nodeEditor)
        m_nodeEditor->makeWidget();
}

// m_nodeEditor is null at once, but the object lives until the event loop deletes it: the call may
// come from a signal of this very editor, such as takeNode, and an immediate delete would destroy
// it while its code still runs. Its connections are cut so that no late signal reaches this
// widget.
void QZOVffBrowserWidget::deleteNodeEditor()
{
    if (!m_nodeEditor)
        return;
    QZOVffDrawWindow *editor = m_nodeEditor;
    m_nodeEditor = nullptr;
    editor->hide();
    editor->setParentWidget(nullptr, 0);
    editor->updateFocus(false);
    editor->disconnect();
    // It is no longer the editor the commands act on.
    editor->clearFocus();
    editor->deleteLater();
}

// Types 4 to 6 are font displays and go to m_displayType, the others to m_nodeEditType, so each
// choice survives a switch to the other. Choosing 4 while it is already 4 selects the root in the
// file window, with signals on. A new node type waits for the next createEditor() while a font
// display is shown.
void QZOVffBrowserWidget::setEditType(int type)
{
    if (type >= 4 && type <= 6) {
        if (type != m_displayType) {
            m_displayType = type;
            if (m_nodeEditor)
                m_nodeEditor->setEditType(EditType(type));
        } else if (m_nodeEditor) {
            if (QZOVffDrawWindow *window = drawWindowOf(m_nodeEditor->fileNode()))
                window->setNodeSelected("/");
        }
    } else if (type != m_nodeEditType) {
        m_nodeEditType = type;
        if (m_nodeEditor && !m_nodeEditor->isFontDisplayType())
            m_nodeEditor->setEditType(EditType(type));
    }
    syncSelector();
}

// The signals must be blocked: a selectNode from the window would call createEditor(), which would
// replace the editor just made and end up here again.
void QZOVffBrowserWidget::syncSelector()
{
    if (!m_nodeEditor)
        return;
    QZOVffDrawWindow *window = drawWindowOf(m_nodeEditor->fileNode());
    if (!window)
        return;
    const QByteArray path = m_nodeEditor->nodePath();
    {
        const QSignalBlocker block(window);
        window->setNodeSelected(path.constData());
    }
    if (window->selection().path() == path)
        window->setFocus();
    else
        m_nodeEditor->setFocus();
}
