#pragma once
// The browser's application: the main window that shows the open files, and
// the defaults of the services the browser asks for (dialogs, file factory,
// import, export, font viewer), which the program's application supplies.
#include "qzovffapplication.h"
#include "qzovffselection.h"

#include <QByteArray>
#include <QStringList>

class QAction;
class QEvent;
class QZOVffBrowserMainWindow;
class QZOVffEditor;
class QZOVffNode;

class QZOVffBrowserApplication : public QZOVffApplication
{
    Q_OBJECT
public:
    QZOVffBrowserApplication(int &argc, char **argv);
    ~QZOVffBrowserApplication() override;

    QAction *openAction() override;
    QList<QZOVffFile *> openFileNodes() override;

    virtual bool isFontDisplay(QWidget *widget) { return false; }
    virtual QStringList getOpenFileNames() { return {}; }
    virtual QString getSaveFileName(QZOVffFile *file) { return {}; }
    // The one place where a path becomes a file node.
    virtual QZOVffFile *createFileNode(const QString &path) { return nullptr; }
    virtual void importFile(QZOVffNode *node, const QZOVffSelection &selection) {}
    virtual void exportFile(QZOVffNode *node, const QZOVffSelection &selection) {}
    virtual bool isFontDisplayEditor(QZOVffEditor *editor) { return false; }
    virtual QByteArray fontDisplayPath(QZOVffEditor *editor) { return QByteArrayLiteral("/"); }
    virtual QWidget *createFontDisplay(QZOVffEditor *editor) { return nullptr; }
    virtual void updateFontDisplay(QZOVffEditor *editor) {}
    // False when the editor has to print in its own way.
    virtual bool printFontDisplay(QZOVffEditor *editor) { return false; }
    virtual QZOVffSelection fontDisplaySelection(QZOVffEditor *editor) { return QZOVffSelection(); }

    QZOVffBrowserMainWindow *mainWindow() const { return m_mainWindow; }

public slots:
    // Opens a path in the main window's browser; a path already open is
    // only brought forward.
    void fileOpenPath(const QString &path);
    void enableDisableActions();

protected:
    bool event(QEvent *event) override;
    void setMainWindow(QZOVffBrowserMainWindow *w) { m_mainWindow = w; }

private:
    QZOVffBrowserMainWindow *m_mainWindow = nullptr;
};
