/*
 * Ties a line edit to a node by passing the binding and mouse presses to its mediator.
 */
#include "qzovffxlineedit.h"

#include "qzovffxnode.h"

QZOVffXLineEdit::QZOVffXLineEdit(QWidget *parent) : QLineEdit(parent)
{
    attachMediator();
}

QZOVffXLineEdit::~QZOVffXLineEdit() = default;

void QZOVffXLineEdit::attachMediator()
{
    m_mediator.attachLineEdit(this);
}

void QZOVffXLineEdit::setXNode(const QZOVffXNode &node)
{
    m_mediator.attachXNode(node);
}

void QZOVffXLineEdit::mousePressEvent(QMouseEvent *event)
{
    // The base places the cursor before the mediator acts.
    QLineEdit::mousePressEvent(event);
    m_mediator.updateCheck(false);
}
