#pragma once
// The browser's application: the open files and the main window that shows them.
#include "qzovffapplication.h"

#include <QPointer>

class QZOVffBrowserMainWindow;

class QZOVffBrowserApplication : public QZOVffApplication
{
    Q_OBJECT
public:
    QZOVffBrowserApplication(int &argc, char **argv);
    ~QZOVffBrowserApplication() override;

    QList<QZOVffFile *> openFileNodes() override;
    // Whether the widget is a font viewer; the program's application knows them.
    virtual bool isFontDisplay(QWidget *widget) { return false; }
    virtual QZOVffFile *createFileNode(const QString &path);
    QZOVffBrowserMainWindow *mainWindow() const { return m_mainWindow; }

public slots:
    // Opens a path in the main window's browser; a path already open is
    // only brought forward.
    void fileOpenPath(const QString &path);
    void enableDisableActions();

protected:
    void setMainWindow(QZOVffBrowserMainWindow *w) { m_mainWindow = w; }

private:
    QZOVffBrowserMainWindow *m_mainWindow = nullptr;
};
