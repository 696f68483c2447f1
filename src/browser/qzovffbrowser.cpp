/*
 * Wraps the browser widget as an editor, so that the main window can drive it through the editor
 * interface. The constructor makes the widget and passes its caption on as the edit title. Later
 * commands look the widget up again through browserWidget() and do nothing, or give an empty
 * answer, once it is gone.
 */
#include "qzovffbrowser.h"

#include "qzovffbrowserwidget.h"

QZOVffBrowser::QZOVffBrowser(QZOVffFile *fileNode, const QByteArray &nodePath, QObject *parent, const char *name)
    : QZOVffEditor(fileNode, nodePath, parent, name)
{
    auto *w = new QZOVffBrowserWidget(this, "browserwidget");
    connect(w, &QZOVffBrowserWidget::editCaptionChanged, this, &QZOVffEditor::setEditTitle);
    setWidget(w);
    // The main window's central widget owns it from then on.
    connect(w, &QObject::destroyed, this, &QZOVffEditor::forgetWidget);
}

QZOVffBrowserWidget *QZOVffBrowser::browserWidget() const
{
    // Null when no widget is set, which is why the callers test the result.
    return qobject_cast<QZOVffBrowserWidget *>(widget());
}

bool QZOVffBrowser::closeAllFiles()
{
    QZOVffBrowserWidget *w = browserWidget();
    // Without a widget no file can hold up closing, so the answer is true and a quit may go on.
    return w ? w->closeAllFiles() : true;
}

QZOVffDrawWindow *QZOVffBrowser::drawWindowOf(QZOVffFile *file)
{
    QZOVffBrowserWidget *w = browserWidget();
    return w ? w->drawWindowOf(file) : nullptr;
}

QList<QZOVffFile *> QZOVffBrowser::fileNodes()
{
    QZOVffBrowserWidget *w = browserWidget();
    return w ? w->fileNodes() : QList<QZOVffFile *>();
}

void QZOVffBrowser::setEditType(EditType type)
{
    // The browser widget stays; the type goes to the editors it makes.
    setEditTypeOnly(int(type));
    if (QZOVffBrowserWidget *w = browserWidget())
        w->setEditType(int(type));
}

void QZOVffBrowser::makeWidget()
{
    // Keeps the existing widget and only refreshes its editor; the main window relies on this
    // after a change of number mode.
    if (QZOVffBrowserWidget *w = browserWidget())
        w->updateEditor();
}

// The first argument carries the slot's parameter list, the second the call made on the widget.
// Note that close() goes to closeFile(), since QWidget::close() would close the widget itself.
#define KYV_FORWARD(slot, call)                                                                                        \
    void QZOVffBrowser::slot                                                                                           \
    {                                                                                                                  \
        if (QZOVffBrowserWidget *w = browserWidget())                                                                  \
            w->call;                                                                                                   \
    }

KYV_FORWARD(copy(), copy())
KYV_FORWARD(cut(), cut())
KYV_FORWARD(paste(), paste())
KYV_FORWARD(create(), create())
KYV_FORWARD(fixup(int level), fixup(level))
KYV_FORWARD(selectParent(), selectParent())
KYV_FORWARD(selectNeighborA(), selectNeighborA())
KYV_FORWARD(selectNeighborB(), selectNeighborB())
KYV_FORWARD(newFile(), newFile())
KYV_FORWARD(open(), open())
KYV_FORWARD(openPath(const QString &path), openPath(path))
KYV_FORWARD(close(), closeFile())
KYV_FORWARD(closeAll(), closeAll())
KYV_FORWARD(print(), print())
KYV_FORWARD(importFile(), importFile())
KYV_FORWARD(exportFile(), exportFile())
KYV_FORWARD(save(), save())
KYV_FORWARD(saveAs(), saveAs())
KYV_FORWARD(saveAll(), saveAll())

#undef KYV_FORWARD
