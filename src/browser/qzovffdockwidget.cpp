/*
 * Wraps a node tree in a dock for the left or right side and passes each new node to it as a node
 * reference.
 */
#include "qzovffdockwidget.h"

#include "qzovffwidget.h"
#include "qzovffxnode.h"

QZOVffDockWidget::QZOVffDockWidget(const QString &title, QWidget *parent, Qt::WindowFlags flags)
    : QDockWidget(title, parent, flags)
{
    setWidget(new QZOVffWidget(this, Qt::WindowFlags()));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    nodeWidget()->hideColumn("#c#");
}

QZOVffDockWidget::~QZOVffDockWidget() = default;

QZOVffWidget *QZOVffDockWidget::nodeWidget() const
{
    // Null when the dock holds another kind of widget; setNode() then does nothing.
    return qobject_cast<QZOVffWidget *>(widget());
}

void QZOVffDockWidget::setNode(QZOVffNode *node)
{
    QZOVffWidget *tree = nodeWidget();
    if (!tree)
        return;
    const QZOVffXNode ref(node);
    tree->showNode(ref, 0, 0, 0, 0);
}
