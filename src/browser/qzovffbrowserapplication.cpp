#include "qzovffbrowserapplication.h"

#include "qzovfffile.h"
#include "qzovffbrowsermainwindow.h"
#include "qzovfilefactory.h"

#include <QFileInfo>

QZOVffBrowserApplication::QZOVffBrowserApplication(int &argc, char **argv) : QZOVffApplication(argc, argv)
{
    connect(this, &QZOVApplication::clipboardChanged, this, &QZOVffBrowserApplication::enableDisableActions);
}

QZOVffBrowserApplication::~QZOVffBrowserApplication()
{
    delete m_mainWindow;
    m_mainWindow = nullptr;
}

QList<QZOVffFile *> QZOVffBrowserApplication::openFileNodes()
{
    return m_mainWindow ? m_mainWindow->files() : QList<QZOVffFile *>();
}

QZOVffFile *QZOVffBrowserApplication::createFileNode(const QString &path)
{
    return ::createFileNode(path);
}

void QZOVffBrowserApplication::fileOpenPath(const QString &path)
{
    if (!m_mainWindow)
        return;
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (QZOVffFile *open = m_mainWindow->fileOfPath(absolute)) {
        Q_UNUSED(open);
        m_mainWindow->activateWindow();
        return;
    }
    if (QZOVffFile *file = createFileNode(path)) {
        m_mainWindow->addFile(file);
        emit fileNodesChanged();
    }
}

void QZOVffBrowserApplication::enableDisableActions()
{
}
