#pragma once
// The registry of an editing window's functions: every tool, view aid and
// menu builder is a QZOVEditorFunction registered with one QZOVEditor, which
// numbers them, owns them while they are registered, forwards the window's
// requests to them and holds the undo and redo versions they keep of glyphs.
#include "qzovglyphundostore.h"

#include <QActionGroup>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QDockWidget;
class QLineEdit;
class QMainWindow;
class QMenu;
class QToolBar;
class QWidget;
class QZOVEditor;
class QZOVToolBox;

class QZOVEditorFunction : public QObject
{
    Q_OBJECT
public:
    enum Activity {
        MouseDoubleClickActivity = 0x001,
        MouseMoveActivity = 0x002,
        MousePressActivity = 0x004,
        MouseReleaseActivity = 0x008,
        KeyPressActivity = 0x010,
        KeyReleaseActivity = 0x020,
        DragEnterActivity = 0x040,
        DragLeaveActivity = 0x080,
        DragMoveActivity = 0x100,
        DropActivity = 0x200,
        ContextMenuActivity = 0x400,
    };
    // createAction flags.
    enum ActionFlag { Checkable = 0x1, Checked = 0x2, Disabled = 0x4 };

    explicit QZOVEditorFunction(QObject *parent = nullptr);
    // A function deleted while registered leaves its editor first.
    ~QZOVEditorFunction() override;

    virtual void registerShortcuts() {}
    virtual void joinActionGroups(bool leave) {}
    virtual void installActions(QWidget *window, bool remove) {}
    virtual void updateViewAttributes(QWidget *view, bool remove) {}
    // A QMessageBox standard button value; 0 asks nothing.
    virtual int queryClose(QWidget *window, int previousAnswer) { return 0; }
    virtual void exchangeSettings(bool write) {}
    virtual int executableState() { return -1; }
    virtual bool isModified() { return false; }
    virtual void pushUndo(const QString &label) {}
    virtual void pushRedo(const QString &label) {}
    virtual void undo() {}
    virtual void redo() {}
    virtual bool canUndo() { return false; }
    virtual bool canRedo() { return false; }
    virtual void dropUndo(bool all) {}
    // The format with %1 filled by the newest label; the base has none.
    virtual QString undoText(const QString &format);
    virtual QString redoText(const QString &format);
    virtual QString undoLabel() { return QString(); }

    QZOVEditor *editor() const { return m_editor; }
    int id() const { return m_id; }
    int editorId() const;
    QZOVGlyphUndoStore *undoStore() const;
    QZOVGlyphUndoStore *redoStore() const;
    void notifyEditor();

    int activities() const { return m_activities; }
    bool setActivities(int mask);
    void setActivity(bool on, int bits);
    bool isActive(int bit) const { return (m_activities & bit) != 0; }
    bool isMouseDoubleClickActive() const { return isActive(MouseDoubleClickActivity); }
    bool isMouseMoveActive() const { return isActive(MouseMoveActivity); }
    bool isMousePressActive() const { return isActive(MousePressActivity); }
    bool isMouseReleaseActive() const { return isActive(MouseReleaseActivity); }
    bool isKeyPressActive() const { return isActive(KeyPressActivity); }
    bool isKeyReleaseActive() const { return isActive(KeyReleaseActivity); }
    bool isDragEnterActive() const { return isActive(DragEnterActivity); }
    bool isDragLeaveActive() const { return isActive(DragLeaveActivity); }
    bool isDragMoveActive() const { return isActive(DragMoveActivity); }
    bool isDropActive() const { return isActive(DropActivity); }
    bool isContextMenuActive() const { return isActive(ContextMenuActivity); }

    // "%1.%2.%3": the object name of everything a function puts into a window.
    static QString objectKey(const QString &name, int editorId, int functionId);

    QAction *createAction(QObject *parent, const QString &text, const char *slot = nullptr, uint flags = 0,
                          bool findOnly = false, bool retain = false);
    QAction *findAction(QObject *parent, const QString &text) const;
    void retainAction(QObject *action);
    bool isActionRetained(QObject *action) const;
    void releaseAction(QObject *action);
    // Deletes the action unless it is retained; returns what is left of it.
    QAction *disposeAction(QAction *action);
    int actionReferences(QObject *action) const { return m_actionRefs.value(action); }
    bool joinActionGroup(QAction *action, const QString &groupName, bool leave);

    // Installation into a window's menus, tool bars, tool boxes and docks.
    // Menu titles and action texts are shown as given (callers translate them
    // in the context "FN"). Tool bar, tool box and dock names are the
    // untranslated texts of the context "FN": they are shown translated, and
    // their object keys come from the untranslated text, so that a window
    // state saved under one language restores under another. An empty name
    // or title gives null and creates nothing.
    static QStringList &dockMenuPath();
    static QStringList &dockWidgetMenuPath() { return dockMenuPath(); }
    static QStringList &toolBarMenuPath();
    // Fills both paths as the glyph editor window does: "&View" then
    // "Dock Widgets" and "Tool Bars", translated in the context "FN".
    static void setStandardMenuPaths();
    static int menuBaseline() { return s_menuBaseline; }
    static int toolBarBaseline() { return s_toolBarBaseline; }
    static bool isEmptyMenu(QMenu *menu);
    static bool isEmptyToolBar(QToolBar *toolBar);
    static QString translatedName(const QString &name);

    QMenu *findMenu(QWidget *window, const QStringList &path) const;
    QMenu *menu(QWidget *window, const QStringList &path, bool findOnly);
    QMenu *createMenu(QWidget *window, const QStringList &path, bool remove);
    QMenu *pruneMenu(QMenu *menu);
    void installMenuAction(QMenu *menu, QAction *action, bool remove);
    void installAction(QWidget *window, const QStringList &path, QAction *action, bool remove);

    QToolBar *toolBar(QWidget *window, const QString &name, bool findOnly);
    QToolBar *findToolBar(QWidget *window, const QString &name) const;
    QToolBar *createToolBar(QWidget *window, const QString &name, bool remove);
    QToolBar *pruneToolBar(QToolBar *toolBar);
    void installToolBarAction(QToolBar *toolBar, QAction *action, bool remove);
    QLineEdit *toolBarLineEdit(QToolBar *toolBar, const QString &name, bool remove);

    QZOVToolBox *toolBox(QWidget *window, const QString &name, bool findOnly);
    QZOVToolBox *findToolBox(QWidget *window, const QString &name) const;
    QZOVToolBox *createToolBox(QWidget *window, const QString &name, bool remove);
    // An empty tool box goes together with the dock that holds it, so that
    // a later toolBox call builds both afresh.
    QZOVToolBox *pruneToolBox(QZOVToolBox *box);
    void installToolBoxAction(QZOVToolBox *box, QAction *action, bool remove);

    QDockWidget *dockWidget(QWidget *window, const QString &name, bool findOnly);
    QDockWidget *findDockWidget(QWidget *window, const QString &name) const;
    QDockWidget *createDockWidget(QWidget *window, const QString &name, bool remove);
    QDockWidget *pruneDockWidget(QDockWidget *dock);

    void installWidgetAction(QWidget *widget, QAction *action, bool remove);

    // The dock of class Dock named by the title and this function's id.
    template <class Dock>
    Dock *installDockWidget(QWidget *window, const QString &title, bool remove)
    {
        return dockOfId<Dock>(window, title, remove, m_id);
    }
    template <class Dock>
    Dock *dock(QWidget *window, const QString &title, bool remove)
    {
        return dockOfId<Dock>(window, title, remove, m_id);
    }
    // A panel of class W stacked from the top in the content of a dock.
    template <class W>
    W *dockContent(QDockWidget *dock, const QString &name, bool remove);
    // The tool box page of class W registered for the action.
    template <class W>
    W *installToolWidget(QZOVToolBox *box, QAction *action, bool remove);
    // A panel of class W as a window of its own, child of the parent window.
    template <class W>
    W *installDialogWidget(QWidget *parent, const QString &title, Qt::WindowFlags flags,
                           Qt::WindowModality modality, bool remove);

public slots:
    void undoChanges();
    void redoChanges();
    void readSettings();
    void writeSettings();
    virtual void cancel() {}
    virtual void execute() {}
    virtual void reset() {}
    virtual void updateActivities() {}

signals:
    void executableChanged(int state);

private:
    friend class QZOVEditor;

    template <class Dock>
    Dock *dockOfId(QWidget *window, const QString &title, bool remove, int functionId);
    void placeDock(QMainWindow *window, QDockWidget *dock);
    void removeDock(QWidget *window, QDockWidget *dock);
    void detachDock(QDockWidget *dock);

    QZOVEditor *m_editor = nullptr;
    int m_activities = 0;
    int m_id = 0;
    QMap<QObject *, int> m_actionRefs;

    static int s_menuBaseline;
    static int s_toolBarBaseline;
};

class QZOVEditor : public QObject
{
    Q_OBJECT
public:
    explicit QZOVEditor(QObject *parent = nullptr);
    ~QZOVEditor() override;

    int id() const { return m_id; }
    QZOVGlyphUndoStore *undoStore() { return &m_undoStore; }
    QZOVGlyphUndoStore *redoStore() { return &m_redoStore; }
    int nextFunctionId() { return ++m_functionCounter; }

    void addFunction(QZOVEditorFunction *function);
    bool removeFunction(QZOVEditorFunction *function);
    // In registration order.
    QList<QZOVEditorFunction *> functions() const;
    // The same, guarded: a function may remove or delete others while the
    // list is walked.
    QList<QPointer<QZOVEditorFunction>> guardedFunctions() const;
    bool isRegistered(const QZOVEditorFunction *function) const
    {
        return function && function->m_editor == this && function->parent() == this;
    }

    void installActions(QWidget *window, bool remove);
    void updateViewAttributes(QWidget *view, bool remove);
    void registerShortcuts();
    int queryClose(QWidget *window, int previousAnswer);
    void notifyFunctionChanged(QZOVEditorFunction *function);

public slots:
    void updateShortcuts();

signals:
    void functionChanged(QZOVEditorFunction *function, bool leaving);

private:
    const int m_id;
    int m_functionCounter = 0;
    QZOVGlyphUndoStore m_undoStore;
    QZOVGlyphUndoStore m_redoStore;
};

// The exclusive group of a function's checkable tool actions; it checks its
// default action again when none is checked.
class QZOVActionGroup : public QActionGroup
{
    Q_OBJECT
public:
    explicit QZOVActionGroup(QObject *parent = nullptr);

    QAction *defaultAction() const { return m_default; }
    void setDefaultAction(QAction *action) { m_default = action; }
    static void setGroupDefault(QAction *action, bool remove);
    static bool linkEnsureDefault(QActionGroup *group, QAction *action, bool leave);

public slots:
    void ensureDefault();

private:
    QPointer<QAction> m_default;
};

#include "qzoveditorinstall.h"
