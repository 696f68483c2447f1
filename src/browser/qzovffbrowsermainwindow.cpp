/*
 * Builds the main window's actions and menus around one browser editor and passes the commands on
 * to it. The constructor makes the actions first, since shortcuts, menus and connections index the
 * same m_actions array. Afterwards a triggered action runs a slot here, which calls the browser,
 * while enableDisableActions() derives what is enabled from the current editor, its selection, the
 * open files and the clipboard. Quitting and closing the window both ask the browser to close its
 * files first and store the geometry only if that succeeds.
 */
#include "qzovffbrowsermainwindow.h"

#include "qzovapplication.h"
#include "qzovclipboard.h"
#include "qzovdisplay.h"
#include "qzovffbrowser.h"
#include "qzovfffile.h"
#include "qzovffselection.h"
#include "qzovffxnode.h"
#include "qzovsettings.h"
#include "qzovshortcuts.h"
#include "qzovvalidator.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>

namespace {

// Read in the constructor and written by storeGeometry(); both must use the same key, or the
// window forgets its place.
const char *const kGeometryKey = "/browser/geometry";

} // namespace

QZOVffBrowserMainWindow::QZOVffBrowserMainWindow(QWidget *parent) : QMainWindow(parent)
{
    // The default geometry comes first, so the window has a usable size when no stored one exists
    // to replace it.
    initGeometry();
    if (QZOVSettings::contains(QString::fromLatin1(kGeometryKey)))
        QZOVSettings::exchangeGeometry(QString::fromLatin1(kGeometryKey), this, false);
    setEditTitle(QString());
    setAcceptDrops(true);

    QZOVApplication *app = QZOVApplication::instance();
    struct Spec {
        Action id;
        const char *text;
        bool enabled;
    };
    // One row for each Action below ActionCount. A missing row would leave a null pointer in
    // m_actions, which the code below dereferences. The flag is only the starting state: commands
    // that need a file or a selection start disabled until enableDisableActions() runs.
    const Spec specs[] = {
        {FileNew, QT_TR_NOOP("&New..."), true},
        {FileOpen, QT_TR_NOOP("&Open..."), true},
        {FileClose, QT_TR_NOOP("&Close"), false},
        {FileCloseAll, QT_TR_NOOP("Clos&e All"), false},
        {FileSave, QT_TR_NOOP("&Save"), false},
        {FileSaveAs, QT_TR_NOOP("Save &As..."), false},
        {FileSaveAll, QT_TR_NOOP("Save A&ll"), false},
        {FileImport, QT_TR_NOOP("&Import..."), false},
        {FileExport, QT_TR_NOOP("E&xport..."), false},
        {FilePrint, QT_TR_NOOP("&Print..."), false},
        {Prefs, QT_TR_NOOP("Pre&ferences"), true},
        {Messages, QT_TR_NOOP("&Messages"), true},
        {Clipboard, QT_TR_NOOP("Clipboar&d"), true},
        {FileQuit, QT_TR_NOOP("&Quit"), true},
        {EditCut, QT_TR_NOOP("C&ut"), false},
        {EditCopy, QT_TR_NOOP("Co&py"), false},
        {EditPaste, QT_TR_NOOP("Pas&te"), false},
        {EditGrow, QT_TR_NOOP("&Grow"), false},
        {EditSort, QT_TR_NOOP("Sort"), true},
        {EditFixup, QT_TR_NOOP("Fixup"), true},
        {ViewTables, QT_TR_NOOP("&Nested Tables"), true},
        {ViewDump, QT_TR_NOOP("&Text Dump"), true},
        {NumbHex, QT_TR_NOOP("&hex"), true},
        {NumbDec, QT_TR_NOOP("&dec"), true},
        {NumbFit, QT_TR_NOOP("best &fitting"), true},
        {ViewAbove, QT_TR_NOOP("Next File Above"), true},
        {ViewBelow, QT_TR_NOOP("Next File Below"), true},
    };
    for (const Spec &s : specs) {
        // QT_TR_NOOP above only marks the texts for translation; the lookup happens here.
        m_actions[s.id] = new QAction(tr(s.text), this);
        m_actions[s.id]->setEnabled(s.enabled);
    }
    m_viewGroup = new QActionGroup(this);
    m_viewGroup->setExclusive(true);
    m_numberGroup = new QActionGroup(this);
    m_numberGroup->setExclusive(true);
    for (Action a : {ViewTables, ViewDump}) {
        m_actions[a]->setCheckable(true);
        m_viewGroup->addAction(m_actions[a]);
    }
    for (Action a : {NumbHex, NumbDec, NumbFit}) {
        m_actions[a]->setCheckable(true);
        m_numberGroup->addAction(m_actions[a]);
    }
    // toggle() emits toggled but not triggered, so neither viewAction() nor numbAction() runs for
    // these defaults. The matching edit type is therefore set on the browser explicitly further
    // down.
    m_actions[ViewTables]->toggle();
    m_actions[NumbFit]->toggle();
    m_aboutAction = new QAction(tr("About..."), this);

    // Has to follow the loop that creates the actions, because it applies shortcuts to the
    // pointers in m_actions.
    updateShortcuts();

    QMenu *file = menuBar()->addMenu(tr("&File"));
    // ActionCount is no real action, so the menu lists use it to mark a separator.
    const Action fileItems[] = {FileNew,    FileOpen,   ActionCount, FileClose, FileCloseAll, ActionCount,
                                FileSave,   FileSaveAs, FileSaveAll, ActionCount, FileImport, FileExport,
                                ActionCount, FilePrint, ActionCount, Prefs,     Messages,     Clipboard,
                                ActionCount, FileQuit};
    for (Action a : fileItems) {
        if (a == ActionCount)
            file->addSeparator();
        else
            file->addAction(m_actions[a]);
    }
    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    for (Action a : {EditCut, EditCopy, EditPaste, EditGrow, ActionCount, EditSort, EditFixup}) {
        if (a == ActionCount)
            edit->addSeparator();
        else
            edit->addAction(m_actions[a]);
    }
    QMenu *view = menuBar()->addMenu(tr("&View"));
    for (Action a : {ViewTables, ViewDump, ActionCount, NumbHex, NumbDec, NumbFit, ActionCount, ViewAbove, ViewBelow}) {
        if (a == ActionCount)
            view->addSeparator();
        else
            view->addAction(m_actions[a]);
    }
    QMenu *help = menuBar()->addMenu(tr("&Help"));
    m_helpMenuAction = help->menuAction();
    help->addAction(m_aboutAction);

    auto *central = new QWidget(this);
    new QHBoxLayout(central);
    central->layout()->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(central);
    // Created without a QObject parent; the destructor deletes it explicitly.
    m_browser = new QZOVffBrowser(nullptr, QByteArray(), nullptr, "browser");
    m_browser->setEditType(EditNodeWidget);
    m_browser->setParentWidget(this, 1);
    m_browser->show();

    if (app)
        app->setLogStatusBar(statusBar());

    // Actions handled by this window's own slots. Preferences, messages and clipboard go to the
    // application instead, and the view and number choices are reported by their action groups.
    const struct {
        Action id;
        void (QZOVffBrowserMainWindow::*slot)();
    } own[] = {
        {FileNew, &QZOVffBrowserMainWindow::fileNew},       {FileOpen, &QZOVffBrowserMainWindow::fileOpen},
        {FileClose, &QZOVffBrowserMainWindow::fileClose},   {FileCloseAll, &QZOVffBrowserMainWindow::fileCloseAll},
        {FileSave, &QZOVffBrowserMainWindow::fileSave},     {FileSaveAs, &QZOVffBrowserMainWindow::fileSaveAs},
        {FileSaveAll, &QZOVffBrowserMainWindow::fileSaveAll}, {FileImport, &QZOVffBrowserMainWindow::fileImport},
        {FileExport, &QZOVffBrowserMainWindow::fileExport}, {FilePrint, &QZOVffBrowserMainWindow::filePrint},
        {FileQuit, &QZOVffBrowserMainWindow::fileQuit},     {EditCut, &QZOVffBrowserMainWindow::editCut},
        {EditCopy, &QZOVffBrowserMainWindow::editCopy},     {EditPaste, &QZOVffBrowserMainWindow::editPaste},
        {EditGrow, &QZOVffBrowserMainWindow::editGrow},     {EditSort, &QZOVffBrowserMainWindow::editSort},
        {EditFixup, &QZOVffBrowserMainWindow::editFixup},   {ViewAbove, &QZOVffBrowserMainWindow::viewAbove},
        {ViewBelow, &QZOVffBrowserMainWindow::viewBelow},
    };
    for (const auto &c : own)
        connect(m_actions[c.id], &QAction::triggered, this, c.slot);
    // Without an application these entries stay in the menus but trigger nothing.
    if (app) {
        connect(m_actions[Prefs], &QAction::triggered, app, &QZOVApplication::doPreferencesDialog);
        connect(m_actions[Messages], &QAction::triggered, app, &QZOVApplication::showMessenger);
        connect(m_actions[Clipboard], &QAction::triggered, app, &QZOVApplication::doClipboardDialog);
        connect(m_aboutAction, &QAction::triggered, app, &QZOVApplication::showAboutMessage);
    }
    connect(m_viewGroup, &QActionGroup::triggered, this, &QZOVffBrowserMainWindow::viewAction);
    connect(m_numberGroup, &QActionGroup::triggered, this, &QZOVffBrowserMainWindow::numbAction);
    connect(m_browser, &QZOVffEditor::editTitleChanged, this, &QZOVffBrowserMainWindow::setEditTitle);
    // Applies the shortcuts again when the preferences change, so the menus follow without a
    // restart.
    connect(QZOVShortcutObject::instance(), &QZOVShortcutObject::prefsChanged, this,
            &QZOVffBrowserMainWindow::updateShortcuts);
}

QZOVffBrowserMainWindow::~QZOVffBrowserMainWindow()
{
    // The status bar is destroyed with this window, so the application must let go of it before
    // that.
    if (QZOVApplication *app = QZOVApplication::instance())
        app->removeLogStatusBar(statusBar());
    // The browser widget goes with the central widget; its editor goes here.
    QWidget *w = centralWidget();
    // The widget goes before its editor, so that the editor is still there to receive the widget's
    // destroyed signal and forget the pointer.
    delete w;
    delete m_browser;
    m_browser = nullptr;
}

void QZOVffBrowserMainWindow::initGeometry()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen, a plain 1024 by 768 area stands in for the work area.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    setGeometry(initialGeometry(area, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this)));
}

QRect QZOVffBrowserMainWindow::initialGeometry(const QRect &area, int titleBarHeight)
{
    // A style may report no title bar height; 16 then keeps the insets from vanishing.
    const int t = titleBarHeight > 0 ? titleBarHeight : 16;
    // For an area of 1920 by 1040 at the origin and t = 30, the insets leave 1800 by 890 at (60,
    // 90). The width is 776 too large, so 388 comes off each side; the height is 122 too large, so
    // 61 comes off top and bottom. The result is 1024 by 768 at (448, 151).
    QRect r = area.adjusted(2 * t, 3 * t, -2 * t, -2 * t);
    if (r.width() > 1024) {
        const int cut = (r.width() - 1024) / 2;
        r.adjust(cut, 0, -cut, 0);
    }
    if (r.height() > 768) {
        const int cut = (r.height() - 768) / 2;
        r.adjust(0, cut, 0, -cut);
    }
    return r;
}

void QZOVffBrowserMainWindow::setEditTitle(const QString &title)
{
    // An empty title, as the constructor passes, leaves the application name followed by the
    // colon.
    setWindowTitle(QCoreApplication::applicationName() + QLatin1Char(':') + title);
}

void QZOVffBrowserMainWindow::openPath(const QString &path)
{
    if (m_browser)
        m_browser->openPath(path);
}

QList<QZOVffFile *> QZOVffBrowserMainWindow::fileNodes() const
{
    return m_browser ? m_browser->fileNodes() : QList<QZOVffFile *>();
}

QZOVffFile *QZOVffBrowserMainWindow::currentFileNode() const
{
    // The current editor is looked up globally rather than through m_browser, and there may be
    // none, in which case there is no current file either.
    QZOVffEditor *e = QZOVffEditor::currentEditor();
    return e ? e->fileNode() : nullptr;
}

void QZOVffBrowserMainWindow::writeChildSettings(QObject *object)
{
    if (!object)
        return;
    // findChildren() searches recursively, so displays nested at any depth below the object write
    // their settings too.
    for (QZOVDisplay *d : object->findChildren<QZOVDisplay *>())
        d->writeSettings();
}

// Defines a slot without parameters that calls the browser, or does nothing when there is no
// browser.
#define KYV_FORWARD(slot, call)                                                                                        \
    void QZOVffBrowserMainWindow::slot()                                                                               \
    {                                                                                                                  \
        if (m_browser)                                                                                                 \
            m_browser->call;                                                                                           \
    }

// The names differ in places: editGrow calls create(), and editSort and editFixup share fixup(),
// told apart only by the level, 3 or 5.
KYV_FORWARD(fileNew, newFile())
KYV_FORWARD(fileOpen, open())
KYV_FORWARD(fileSave, save())
KYV_FORWARD(fileSaveAs, saveAs())
KYV_FORWARD(fileSaveAll, saveAll())
KYV_FORWARD(fileClose, close())
KYV_FORWARD(fileCloseAll, closeAll())
KYV_FORWARD(fileImport, importFile())
KYV_FORWARD(fileExport, exportFile())
KYV_FORWARD(filePrint, print())
KYV_FORWARD(editCut, cut())
KYV_FORWARD(editCopy, copy())
KYV_FORWARD(editPaste, paste())
KYV_FORWARD(editGrow, create())
KYV_FORWARD(editSort, fixup(3))
KYV_FORWARD(editFixup, fixup(5))
KYV_FORWARD(viewBack, selectParent())
KYV_FORWARD(viewAbove, selectNeighborA())
KYV_FORWARD(viewBelow, selectNeighborB())

#undef KYV_FORWARD

void QZOVffBrowserMainWindow::storeGeometry()
{
    QZOVSettings::exchangeGeometry(QString::fromLatin1(kGeometryKey), this, true);
}

void QZOVffBrowserMainWindow::fileQuit()
{
    // A false answer means that not everything was closed; the quit is then dropped and the stored
    // geometry stays as it was.
    if (m_browser && !m_browser->closeAllFiles())
        return;
    storeGeometry();
    QCoreApplication::quit();
}

void QZOVffBrowserMainWindow::viewAction(QAction *action)
{
    if (!m_browser)
        return;
    // Compared by pointer, since the group reports only which action was triggered. The browser
    // hands the new type on to its widget.
    if (action == m_actions[ViewDump])
        m_browser->setEditType(EditDump);
    else if (action == m_actions[ViewTables])
        m_browser->setEditType(EditNodeWidget);
}

void QZOVffBrowserMainWindow::numbAction(QAction *action)
{
    // Decimal gives 1, hex gives 2, and anything else, which is best fitting, gives 0.
    const int mode = action == m_actions[NumbDec] ? 1 : action == m_actions[NumbHex] ? 2 : 0;
    // Raises the changed flag only when the mode really changes.
    QZOVValidator::setDisplayOverride(mode);
    // Refreshes the editor so that numbers already on screen are shown in the new mode.
    if (m_browser)
        m_browser->makeWidget();
}

// Recomputes the enabled states from scratch, so it can be called at any time and in any order;
// the application calls it when the clipboard changes. It copes with a missing editor, file or
// application by treating the commands that depend on them as unavailable.
void QZOVffBrowserMainWindow::enableDisableActions()
{
    QZOVffEditor *current = QZOVffEditor::currentEditor();
    QZOVffFile *f = current ? current->fileNode() : nullptr;
    const QZOVffSelection s = current ? current->selection() : QZOVffSelection();
    const QList<QZOVffFile *> open = fileNodes();
    QZOVApplication *app = QZOVApplication::instance();
    QZOVClipboard *clip = app ? &app->currentClipboard() : nullptr;

    // The node reference answers for the node at the selection, and for
    // growing asks the node above an item that is not there yet.
    const bool asked = f && clip && s.hasNodepath() && !s.path().isEmpty();
    // Holds a null node when asked is false; the queries on it below are therefore all guarded by
    // asked, directly or through copy.
    const QZOVffXNode ref(asked ? f : nullptr);
    QZOVffNode *n = asked ? f->findNode(s.nodepath(), 3) : nullptr;
    bool otherChanged = false;
    // Looks for changes outside the current file. If only the current file has changed, Save is
    // enabled and Save All is not; without a current file, any changed open file counts.
    for (QZOVffFile *o : open)
        otherChanged |= o != f && o->isChanged();
    const bool copy = asked && ref.canCopySelection(clip, s);

    m_actions[FileClose]->setEnabled(f);
    m_actions[FileSaveAs]->setEnabled(f);
    m_actions[FileSave]->setEnabled(f && f->isChanged());
    m_actions[FileSaveAll]->setEnabled(otherChanged);
    // With a single open file Close already does the job, so this needs at least two.
    m_actions[FileCloseAll]->setEnabled(open.size() > 1);
    m_actions[EditCopy]->setEnabled(copy);
    // Cut also requires copy, because a selection that cannot be copied would be lost when
    // removed.
    m_actions[EditCut]->setEnabled(copy && ref.canCut(clip, s));
    m_actions[EditPaste]->setEnabled(asked && ref.canPasteClipboard(clip, s));
    m_actions[EditGrow]->setEnabled(asked && ref.canGrowSelection(s));
    // Import and export need a node that exists, so they depend on findNode() having found one,
    // not merely on a selected path.
    m_actions[FileImport]->setEnabled(n);
    m_actions[FileExport]->setEnabled(n);
    m_actions[FilePrint]->setEnabled(current && current->hasFontDisplay());
    for (Action a : {FileNew, FileOpen, FileQuit, EditSort, EditFixup})
        m_actions[a]->setEnabled(true);
}

void QZOVffBrowserMainWindow::updateShortcuts()
{
    QZOVShortcutObject *shortcuts = QZOVShortcutObject::instance();
    if (!shortcuts)
        return;
    // Pairs actions with entry numbers of the shortcut object. The numbers must match its table,
    // since a wrong one silently gives an action another command's keys. Sort, Fixup and Nested
    // Tables have no entry here.
    const struct {
        Action id;
        int entry;
    } table[] = {
        {FileNew, 25},  {FileOpen, 26},   {FileClose, 27},  {FileCloseAll, 28}, {FileSave, 29},  {FileSaveAs, 30},
        {FileSaveAll, 31}, {FileImport, 18}, {FileExport, 19}, {FilePrint, 20},  {Prefs, 21},     {Messages, 22},
        {Clipboard, 23}, {FileQuit, 24},  {EditCut, 5},     {EditCopy, 6},      {EditPaste, 7},  {EditGrow, 9},
        {ViewDump, 36}, {NumbHex, 33},    {NumbDec, 32},    {NumbFit, 35},      {ViewAbove, 12}, {ViewBelow, 13},
    };
    for (const auto &t : table)
        shortcuts->applyShortcut(m_actions[t.id], t.entry);
}

void QZOVffBrowserMainWindow::closeEvent(QCloseEvent *event)
{
    if (!event)
        return;
    // The files are closed before the event is accepted; if that fails, the event is ignored and
    // the window stays open.
    if (m_browser && m_browser->closeAllFiles()) {
        storeGeometry();
        event->accept();
        return;
    }
    event->ignore();
}

void QZOVffBrowserMainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    QZOVApplication *app = QZOVApplication::instance();
    if (app && event->mimeData()) {
        // One supported file is enough to accept the drag; dropEvent() sorts out the rest. For a
        // URL that is not a local file, toLocalFile() gives an empty path.
        for (const QUrl &url : event->mimeData()->urls()) {
            if (app->isSupportedFile(url.toLocalFile())) {
                event->acceptProposedAction();
                return;
            }
        }
    }
    event->ignore();
}

void QZOVffBrowserMainWindow::dropEvent(QDropEvent *event)
{
    QZOVApplication *app = QZOVApplication::instance();
    if (!app || !event->mimeData())
        return;
    // Tests each path again, because a drag with mixed contents is accepted as a whole: of two
    // supported files and one other, the two are opened.
    for (const QUrl &url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        if (app->isSupportedFile(path))
            openPath(path);
    }
}

void QZOVffBrowserMainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange) {
        // On activation the keyboard focus returns to the current editor, so typing continues
        // there. On deactivation the displays inside the window save their settings, without
        // waiting for the program to end.
        if (isActiveWindow()) {
            QZOVffEditor *current = QZOVffEditor::currentEditor();
            if (current && current->widget())
                current->widget()->setFocus();
        } else {
            writeChildSettings(this);
        }
    }
    QMainWindow::changeEvent(event);
}
