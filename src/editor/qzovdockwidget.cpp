/*
 * Builds docks that a main window accepts only at its left or right edge.
 */
#include "qzovdockwidget.h"

QZOVDockWidgetBase::QZOVDockWidgetBase(const QString &title, QWidget *parent, Qt::WindowFlags flags)
    : QDockWidget(title, parent, flags)
{
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
}

QZOVDockWidgetBase::~QZOVDockWidgetBase() = default;
