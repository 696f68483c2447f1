#pragma once
// The panel of the glyph tools: a button per tool action, and below them the
// title and the parameter panel of the tool that is switched on.
#include "qzovtoolboxform.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

class QAction;
class QActionEvent;

class QZOVToolBox : public QWidget, public Ui::QZOVToolBoxWidget
{
    Q_OBJECT
public:
    explicit QZOVToolBox(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // The tool box owns the panels; a null action stands for "no tool", a
    // null widget removes the tool's panel.
    void setToolWidget(QAction *action, QWidget *widget);
    QWidget *toolWidget(QAction *action) const;
    bool isEmpty() const;

    // A new panel of class W registered for the action; never null.
    template <class W>
    W *createToolWidget(QAction *action)
    {
        auto *panel = new W(nullptr, Qt::WindowFlags());
        setToolWidget(action, panel);
        return panel;
    }

public slots:
    void updateWidget();
    void makeToolboxVisible(bool visible);

protected:
    void actionEvent(QActionEvent *event) override;

private:
    void removeToolWidget(QAction *action);
    void rebuildButtons();
    void raiseDock();

    // Guarded: a panel deleted from outside leaves no dangling page.
    QMap<QAction *, QPointer<QWidget>> m_toolWidgets;
};
