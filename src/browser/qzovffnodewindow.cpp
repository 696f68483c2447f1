/*
 * Wraps one node widget in a top-level window and keeps the title and status bar in step with it.
 * showNode and setNode pass the node on, then take over the title and follow the node's file. The
 * widget and the window end together: when the widget is destroyed, m_widget becomes null and the
 * window closes, so methods that use m_widget test it first.
 */
#include "qzovffnodewindow.h"

#include "qzovapplication.h"
#include "qzovclipboard.h"
#include "qzovffdisplayhelpers.h"
#include "qzovffselection.h"
#include "qzovffwidget.h"
#include "qzovffxnode.h"

#include <QMenuBar>
#include <QStatusBar>

QZOVffMainWindow::QZOVffMainWindow(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    m_widget = new QZOVffWidget(this);
    // Closing the widget deletes it, which sets off the destroyed handler below.
    m_widget->setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(m_widget);
    m_editMenu = menuBar()->addMenu(tr("&Edit"));
    m_widget->addEditActions(m_editMenu);
    m_viewMenu = menuBar()->addMenu(tr("&View"));
    m_widget->addViewActions(m_viewMenu);
    statusBar();
    connect(m_widget, &QZOVffWidget::aboutToShowContextMenu, this, &QZOVffMainWindow::showPasteMatch);
    connect(m_widget, &QObject::destroyed, this, [this] {
        // Cleared before close(), so that nothing run by closing reaches the dying widget.
        m_widget = nullptr;
        close();
    });
    // Connected once, to the widget's own reference object and not to a node, so it relies on
    // currentXNode() returning that same object later.
    connect(&m_widget->currentXNode(), qOverload<const char *>(&QZOVffXNode::formatChanged), this,
            &QZOVffMainWindow::watchFormat);
}

QZOVffMainWindow::~QZOVffMainWindow()
{
    // The widget dies with this window's children, when closing is no
    // longer safe.
    if (m_widget)
        disconnect(m_widget, nullptr, this, nullptr);
}

void QZOVffMainWindow::showNode(const QZOVffXNode &node, int firstRow, int depth, int maxItems, int maxTotal)
{
    if (!m_widget)
        return;
    m_widget->showNode(node, firstRow, depth, maxItems, maxTotal);
    setWindowTitle(m_widget->windowTitle());
    followWidgetFile();
}

void QZOVffMainWindow::setNode(const QZOVffXNode &node, int firstRow, QZOVffSqueezeInTree *tree,
                               const QZOVffSelection *selection)
{
    if (!m_widget)
        return;
    m_widget->setNode(node, firstRow, tree, selection);
    setWindowTitle(m_widget->windowTitle());
    followWidgetFile();
}

void QZOVffMainWindow::followWidgetFile()
{
    // Called after each change of node, since the new node may belong to another file. The
    // callback can run later, so it tests m_widget again.
    followFilePath(this, m_widget ? m_widget->currentXNode().owner() : nullptr, [this] {
        if (m_widget)
            setWindowTitle(displayWindowTitle(m_widget->currentXNode()));
    });
}

void QZOVffMainWindow::watchFormat(const char *path)
{
    if (!m_widget)
        return;
    const QZOVffXNode &ref = m_widget->currentXNode();
    // Both texts go into one arg() call, so a "%2" inside a file name is not taken for a
    // placeholder. The message stays for 60000 ms, one minute.
    statusBar()->showMessage(
        tr("\"%1\" has been changed at \"%2\".").arg(ref.fileDisplayPath(), QString::fromLatin1(path ? path : "")),
        60000);
    setWindowTitle(displayWindowTitle(ref));
}

QString QZOVffMainWindow::selectionText(const QZOVffSelection *selection)
{
    if (!selection || !selection->hasNodepath())
        return tr("selection is empty");
    const QString path = QString::fromLatin1(selection->path());
    if (!selection->hasRange())
        return tr("selection = \"%1\"").arg(path);
    // Items 3 to 3 of "/a" give "/a#3", items 3 to 5 give "/a#[3-5]".
    if (selection->first() == selection->last())
        return tr("selection = \"%1#%2\"").arg(path, QString::number(selection->first()));
    return tr("selection = \"%1#[%2-%3]\"")
        .arg(path, QString::number(selection->first()), QString::number(selection->last()));
}

QString QZOVffMainWindow::clipboardText()
{
    QZOVApplication *app = QZOVApplication::instance();
    if (!app || app->currentClipboard().isEmpty())
        return tr("clipboard is empty");
    const char *name = app->currentClipboard().lastName();
    return tr("clipboard = \"%1\"").arg(QString::fromLatin1(name ? name : ""));
}

void QZOVffMainWindow::showPasteMatch()
{
    const QZOVffSelection *selection = m_widget ? m_widget->selection() : nullptr;
    // The selection text copes with null, so this also works after the widget is gone. The message
    // stays for ten minutes unless another replaces it.
    statusBar()->showMessage(tr("Paste Info : %1, %2.").arg(selectionText(selection), clipboardText()), 600000);
}
