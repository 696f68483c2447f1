#pragma once
// The value field of the checker pages: a line edit that carries its own
// value mediator, so that binding it to a node is all a page does to show,
// edit and propose that node's value.
#include "qzovffmediator.h"

#include <QLineEdit>

class QMouseEvent;
class QZOVffXNode;

class QZOVffXLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit QZOVffXLineEdit(QWidget *parent = nullptr);
    ~QZOVffXLineEdit() override;

    QZOVffValueMediator &mediator() { return m_mediator; }
    void setXNode(const QZOVffXNode &node);

protected:
    // A click into a proposal takes it back: the stored value shows again.
    void mousePressEvent(QMouseEvent *event) override;

private:
    void attachMediator();

    QZOVffValueMediator m_mediator;
};
