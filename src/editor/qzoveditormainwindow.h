#pragma once
// The windows bound to an editor: its functions put their menus, tool bars,
// tool boxes and docks into the window and are asked before it closes.
#include "qzoveditor.h"

#include <QMainWindow>
#include <QPointer>

class QZOVGraphicsEditorScene;

class QZOVEditorMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit QZOVEditorMainWindow(QZOVEditor *editor = nullptr, QWidget *parent = nullptr,
                                  Qt::WindowFlags flags = Qt::WindowFlags());
    ~QZOVEditorMainWindow() override;

    QZOVEditor *editor() const { return m_editor; }
    // Takes the previous editor's functions out of the window and installs
    // the new one's, in registration order.
    void setEditor(QZOVEditor *editor);
    int queryResult() const { return m_queryResult; }
    // The answer the next close event takes instead of asking again.
    void setQueryResult(int answer) { m_queryResult = answer; }

    virtual int queryClose(int previousAnswer);
    virtual QString mainWindowName();
    virtual void exchangeSettings(bool write);
    virtual QString settingsKey();

public slots:
    void updateFunctionWidgets(QZOVEditorFunction *function, bool leaving);
    void readSettings();
    void writeSettings();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<QZOVEditor> m_editor;
    int m_queryResult = 0;
};

class QZOVGraphicsEditorMainWindow : public QZOVEditorMainWindow
{
    Q_OBJECT
public:
    explicit QZOVGraphicsEditorMainWindow(QZOVEditor *editor = nullptr, QWidget *parent = nullptr,
                                          Qt::WindowFlags flags = Qt::WindowFlags());

    // The scene of the central graphics editor view, or null.
    QZOVGraphicsEditorScene *editorScene() const;
};

// Creates the File, Edit and View menus first, so that they lead the menu
// bar whatever the later functions add.
class QZOVFuncMenuSetup : public QZOVEditorFunction
{
    Q_OBJECT
public:
    explicit QZOVFuncMenuSetup(QObject *parent = nullptr) : QZOVEditorFunction(parent) {}
    void installActions(QWidget *window, bool remove) override;
};
