#include "qzovffbrowsermainwindow.h"

#include "qzovapplication.h"
#include "qzovfffile.h"
#include "qzovshortcuts.h"

#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

QZOVffBrowserMainWindow::QZOVffBrowserMainWindow(QWidget *parent) : QMainWindow(parent)
{
    m_list = new QListWidget(this);
    setCentralWidget(m_list);
    setWindowTitle(QCoreApplication::applicationName());
    resize(800, 600);
    QMenu *file = menuBar()->addMenu(tr("&File"));
    QAction *messages = file->addAction(tr("&Messages"));
    QAction *quit = file->addAction(tr("&Quit"));
    QZOVShortcutObject::instance()->applyShortcut(messages, 22);
    QZOVShortcutObject::instance()->applyShortcut(quit, 24);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    if (QZOVApplication *app = QZOVApplication::instance()) {
        connect(messages, &QAction::triggered, app, &QZOVApplication::showMessenger);
        app->setLogStatusBar(statusBar());
    }
}

QZOVffBrowserMainWindow::~QZOVffBrowserMainWindow()
{
    if (QZOVApplication *app = QZOVApplication::instance())
        app->removeLogStatusBar(statusBar());
    qDeleteAll(m_files);
}

void QZOVffBrowserMainWindow::addFile(QZOVffFile *file)
{
    if (!file || m_files.contains(file))
        return;
    m_files.append(file);
    refresh();
}

QZOVffFile *QZOVffBrowserMainWindow::fileOfPath(const QString &absolutePath) const
{
    for (QZOVffFile *f : m_files)
        if (f->filePath() == absolutePath)
            return f;
    return nullptr;
}

void QZOVffBrowserMainWindow::refresh()
{
    m_list->clear();
    for (QZOVffFile *f : m_files)
        m_list->addItem(f->filePath());
}
