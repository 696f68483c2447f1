/*
 * Builds the widget that shows a node by passing the request down a chain of editors. Each
 * makeWidget handles the one widget kind it knows and hands every other kind to its base class,
 * down to the table editor. The handling branch runs beginMakeWidget, drops a widget that does not
 * fit, creates one if none is left, loads the node and runs endMakeWidget.
 */
#include "qzovffeditwindows.h"

#include "qzovffbrowserapplication.h"
#include "qzovffdumper.h"
#include "qzovffwidget.h"
#include "qzovffxnode.h"

#include <QCoreApplication>
#include <QScrollBar>

namespace {

// Null when the application object is missing or of another class, so callers test the result
// before use.
QZOVffBrowserApplication *browserApp()
{
    return qobject_cast<QZOVffBrowserApplication *>(QCoreApplication::instance());
}

} // namespace

QZOVffPowerEdit::QZOVffPowerEdit(QZOVffFile *fileNode, const QByteArray &nodePath, QObject *parent, const char *name)
    : QZOVffTableEditor(fileNode, nodePath, parent, name)
{
}

QZOVffSelection QZOVffPowerEdit::selection()
{
    // The class of the present widget decides here, not widgetKind, so a missing widget also falls
    // through to the table editor.
    if (auto *w = qobject_cast<QZOVffWidget *>(widget()))
        return *w->selection();
    return QZOVffTableEditor::selection();
}

void QZOVffPowerEdit::makeWidget()
{
    if (widgetKind() != EditNodeWidget) {
        QZOVffTableEditor::makeWidget();
        return;
    }
    beginMakeWidget();
    if (widget() && !qobject_cast<QZOVffWidget *>(widget()))
        deleteWidget();
    auto *w = qobject_cast<QZOVffWidget *>(widget());
    if (!w) {
        w = new QZOVffWidget(parentWidget());
        // Connected on creation only: a kept widget still has its connections, and connecting
        // again would run updateFocus twice per signal.
        connect(w, &QZOVffWidget::focusChanged, this, &QZOVffEditor::updateFocus);
        if (QZOVffBrowserApplication *app = browserApp())
            connect(w, &QZOVffWidget::selectionChanged, app, &QZOVffBrowserApplication::enableDisableActions);
        attachWidget(parentWidget(), w);
        setWidget(w);
    }
    w->showNode(QZOVffXNode(node()), 0, 0, 0, 0);
    endMakeWidget();
}

int QZOVffPowerEdit::getScrollValue(Qt::Orientation orientation)
{
    // -1 stands for no position, and setScrollValue ignores negative values, so a saved -1 leaves
    // the bars alone.
    if (!widget())
        return -1;
    int value = -1;
    // Only bars that are in use count: a hidden bar holds no position.
    for (QScrollBar *bar : widget()->findChildren<QScrollBar *>())
        if (bar->orientation() == orientation && !bar->isHidden())
            value = bar->value();
    return value;
}

void QZOVffPowerEdit::setScrollValue(Qt::Orientation orientation, int value)
{
    if (!widget() || value < 0)
        return;
    // Hidden bars are set too, unlike in getScrollValue. Qt limits the value to each bar's range,
    // so 500 on a bar that ends at 300 gives 300.
    for (QScrollBar *bar : widget()->findChildren<QScrollBar *>())
        if (bar->orientation() == orientation)
            bar->setValue(value);
}

QZOVffDumpWindow::QZOVffDumpWindow(QZOVffFile *fileNode, const QByteArray &nodePath, QObject *parent,
                                   const char *name)
    : QZOVffPowerEdit(fileNode, nodePath, parent, name)
{
}

void QZOVffDumpWindow::makeWidget()
{
    if (widgetKind() != EditDump) {
        QZOVffPowerEdit::makeWidget();
        return;
    }
    beginMakeWidget();
    if (widget() && !qobject_cast<QZOVffDumper *>(widget()))
        deleteWidget();
    auto *dumper = qobject_cast<QZOVffDumper *>(widget());
    if (!dumper) {
        dumper = new QZOVffDumper(parentWidget(), Qt::WindowFlags());
        attachWidget(parentWidget(), dumper);
        connect(dumper, &QZOVffDumper::focusChanged, this, &QZOVffEditor::updateFocus);
        setWidget(dumper);
    }
    dumper->setNode(node());
    endMakeWidget();
}

QZOVffDrawWindow::QZOVffDrawWindow(QZOVffFile *fileNode, const QByteArray &nodePath, QObject *parent,
                                   const char *name)
    : QZOVffDumpWindow(fileNode, nodePath, parent, name)
{
}

QZOVffSelection QZOVffDrawWindow::selection()
{
    QZOVffBrowserApplication *app = browserApp();
    if (app && app->isFontDisplayEditor(this))
        return app->fontDisplaySelection(this);
    return QZOVffDumpWindow::selection();
}

void QZOVffDrawWindow::makeWidget()
{
    if (widgetKind() != EditFontDisplay) {
        QZOVffDumpWindow::makeWidget();
        return;
    }
    beginMakeWidget();
    if (QZOVffBrowserApplication *app = browserApp()) {
        // The application decides whether the widget is a font display. A kept display and a new
        // one both go through updateFontDisplay.
        if (!app->isFontDisplayEditor(this))
            deleteWidget();
        if (!widget())
            setWidget(app->createFontDisplay(this));
        app->updateFontDisplay(this);
    } else {
        deleteWidget();
    }
    endMakeWidget();
}

void QZOVffDrawWindow::print()
{
    QZOVffBrowserApplication *app = browserApp();
    // The base class prints when there is no browser application or when it reports that it
    // printed nothing.
    if (!app || !app->printFontDisplay(this))
        QZOVffDumpWindow::print();
}
