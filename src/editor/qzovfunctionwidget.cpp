/*
 * Relays requests from a tool panel to its tool as signals, and turns closing the window into a
 * request to cancel.
 */
#include "qzovfunctionwidget.h"

#include <QCloseEvent>
#include <QLayout>
#include <cstdio>

QZOVFunctionWidgetBase::QZOVFunctionWidgetBase(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

QSize QZOVFunctionWidgetBase::sizeHint() const
{
    if (QLayout *l = layout())
        return l->minimumSize();
    return QWidget::sizeHint();
}

void QZOVFunctionWidgetBase::executeParameter()
{
    // The parameters go out first, so that a directly connected tool already has the form's values
    // when it is told to execute.
    tellParameter();
    emit executeFunction();
}

void QZOVFunctionWidgetBase::executeReset()
{
    emit resetFunction();
    emit executeFunction();
}

void QZOVFunctionWidgetBase::tellParameter()
{
    announceParameter();
}

void QZOVFunctionWidgetBase::enableActions(int state)
{
    applyExecutableState(state);
}

void QZOVFunctionWidgetBase::closeEvent(QCloseEvent *event)
{
    std::printf("close event for %s\n", objectName().toLocal8Bit().constData());
    std::fflush(stdout);
    event->ignore();
    emit cancelFunction();
}
