/*
 * Connects application-wide events to the main window: clipboard changes refresh its actions, and
 * file-open events from the system end in its openPath(). The window pointer is null until
 * setMainWindow() is called, so the methods test it first.
 */
#include "qzovffbrowserapplication.h"

#include "qzovfffile.h"
#include "qzovffbrowsermainwindow.h"

#include <QFileOpenEvent>

QZOVffBrowserApplication::QZOVffBrowserApplication(int &argc, char **argv) : QZOVffApplication(argc, argv)
{
    connect(this, &QZOVApplication::clipboardChanged, this, &QZOVffBrowserApplication::enableDisableActions);
}

QZOVffBrowserApplication::~QZOVffBrowserApplication()
{
    // Deleted here, in the destructor's body, while the base application still exists: the
    // window's own destructor calls the application to take back its status bar.
    delete m_mainWindow;
    m_mainWindow = nullptr;
}

QAction *QZOVffBrowserApplication::openAction()
{
    return m_mainWindow ? m_mainWindow->fileOpenAction() : nullptr;
}

QList<QZOVffFile *> QZOVffBrowserApplication::openFileNodes()
{
    return m_mainWindow ? m_mainWindow->fileNodes() : QList<QZOVffFile *>();
}

void QZOVffBrowserApplication::fileOpenPath(const QString &path)
{
    if (m_mainWindow)
        m_mainWindow->openPath(path);
}

void QZOVffBrowserApplication::enableDisableActions()
{
    if (m_mainWindow)
        m_mainWindow->enableDisableActions();
}

bool QZOVffBrowserApplication::event(QEvent *event)
{
    // Only files we can open are taken; anything else stays the toolkit's.
    if (event->type() == QEvent::FileOpen) {
        const QString path = static_cast<QFileOpenEvent *>(event)->file();
        if (isSupportedFile(path)) {
            fileOpenPath(path);
            return true;
        }
    }
    return QZOVffApplication::event(event);
}
