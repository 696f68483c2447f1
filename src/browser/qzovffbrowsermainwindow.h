/*
 * Declares the window that turns menu choices, dropped files and close requests into calls on one
 * browser editor. Its actions live in a single array indexed by a private enum, and outside code
 * reaches them through the accessors. Slots for the single commands mostly forward to the browser,
 * whereas the view and number slots receive the chosen action from an exclusive group. The enabled
 * states do not update themselves: enableDisableActions() has to be called after a change they
 * depend on.
 */
#pragma once
// The program's main window: the browser in the middle, the File, Edit, View
// and Help menus that drive it, a status bar that shows messages, and a title
// that follows the browser's editing caption. It closes only after every open
// file has closed.
#include <QList>
#include <QMainWindow>

class QAction;
class QActionGroup;
class QZOVffBrowser;
class QZOVffFile;

class QZOVffBrowserMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit QZOVffBrowserMainWindow(QWidget *parent = nullptr);
    ~QZOVffBrowserMainWindow() override;

    QZOVffBrowser *browser() const { return m_browser; }
    void openPath(const QString &path);
    QList<QZOVffFile *> fileNodes() const;
    QZOVffFile *currentFileNode() const;
    // Static and given any object, so it also works for windows other than this one; null is
    // accepted and ignored.
    static void writeChildSettings(QObject *object);
    // The start geometry within a screen's work area: inset by the title
    // bar height, at most 1024 by 768, centred.
    static QRect initialGeometry(const QRect &area, int titleBarHeight);

    // The accessors return actions owned by this window. They are set once the constructor has run
    // and must not be used after the window is gone.
    QAction *fileNewAction() const { return m_actions[FileNew]; }
    QAction *fileOpenAction() const { return m_actions[FileOpen]; }
    QAction *fileCloseAction() const { return m_actions[FileClose]; }
    QAction *fileCloseAllAction() const { return m_actions[FileCloseAll]; }
    QAction *fileSaveAction() const { return m_actions[FileSave]; }
    QAction *fileSaveAsAction() const { return m_actions[FileSaveAs]; }
    QAction *fileSaveAllAction() const { return m_actions[FileSaveAll]; }
    QAction *fileImportAction() const { return m_actions[FileImport]; }
    QAction *fileExportAction() const { return m_actions[FileExport]; }
    QAction *filePrintAction() const { return m_actions[FilePrint]; }
    QAction *prefsAction() const { return m_actions[Prefs]; }
    QAction *messagesAction() const { return m_actions[Messages]; }
    QAction *clipboardAction() const { return m_actions[Clipboard]; }
    QAction *fileQuitAction() const { return m_actions[FileQuit]; }
    QAction *editCutAction() const { return m_actions[EditCut]; }
    QAction *editCopyAction() const { return m_actions[EditCopy]; }
    QAction *editPasteAction() const { return m_actions[EditPaste]; }
    QAction *editGrowAction() const { return m_actions[EditGrow]; }
    QAction *editSortAction() const { return m_actions[EditSort]; }
    QAction *editFixupAction() const { return m_actions[EditFixup]; }
    QAction *viewTablesAction() const { return m_actions[ViewTables]; }
    QAction *viewDumpAction() const { return m_actions[ViewDump]; }
    QAction *numbHexAction() const { return m_actions[NumbHex]; }
    QAction *numbDecAction() const { return m_actions[NumbDec]; }
    QAction *numbFitAction() const { return m_actions[NumbFit]; }
    QAction *viewAboveAction() const { return m_actions[ViewAbove]; }
    QAction *viewBelowAction() const { return m_actions[ViewBelow]; }
    // Derived windows put their menus in front of this one.
    QAction *helpMenuAction() const { return m_helpMenuAction; }
    QAction *aboutAction() const { return m_aboutAction; }

public slots:
    void setEditTitle(const QString &title);
    void fileNew();
    void fileOpen();
    void fileSave();
    void fileSaveAs();
    void fileSaveAll();
    void fileClose();
    void fileCloseAll();
    void fileImport();
    void fileExport();
    void filePrint();
    void fileQuit();
    void editCut();
    void editCopy();
    void editPaste();
    void editGrow();
    void editSort();
    void editFixup();
    void viewAction(QAction *action);
    void viewBack();
    void viewAbove();
    void viewBelow();
    void numbAction(QAction *action);
    // Public because the application calls it from outside when the clipboard changes.
    void enableDisableActions();
    void updateShortcuts();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The values index m_actions, so ActionCount must stay last: it gives the array its size and
    // also marks separators in the menu lists. A new value needs a row in the constructor's table.
    enum Action {
        FileNew, FileOpen, FileClose, FileCloseAll, FileSave, FileSaveAs, FileSaveAll, FileImport, FileExport,
        FilePrint, Prefs, Messages, Clipboard, FileQuit, EditCut, EditCopy, EditPaste, EditGrow, EditSort,
        EditFixup, ViewTables, ViewDump, NumbHex, NumbDec, NumbFit, ViewAbove, ViewBelow, ActionCount
    };
    void initGeometry();
    // Called only after closeAllFiles() has let a quit or close go ahead.
    void storeGeometry();

    // Owned by this window and deleted in its destructor, after the central widget.
    QZOVffBrowser *m_browser = nullptr;
    QAction *m_actions[ActionCount] = {};
    // Both groups are exclusive, so one view and one number mode is checked at a time.
    QActionGroup *m_viewGroup = nullptr;
    QActionGroup *m_numberGroup = nullptr;
    QAction *m_helpMenuAction = nullptr;
    QAction *m_aboutAction = nullptr;
};
