/*
 * Turns the widget's own action list into a grid of tool buttons and shows the page of the first
 * checked action, with its title. Adding or removing an action arrives in actionEvent(), which
 * connects or disconnects it, rebuilds the grid and then refreshes title and page through
 * updateWidget(). Pages sit in a map keyed by action, where the null key holds the fallback for a
 * tool without a page.
 */
#include "qzovtoolbox.h"

#include <QAction>
#include <QActionEvent>
#include <QDockWidget>
#include <QLabel>
#include <QToolButton>

namespace {

const int kButtonsPerRow = 7;

} // namespace

QZOVToolBox::QZOVToolBox(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setupUi(this);
    auto *none = new QLabel(tr("no parameters or options required"));
    none->setWordWrap(true);
    none->setAlignment(Qt::AlignCenter);
    // Needs the stack that setupUi() creates, so it has to come after it.
    setToolWidget(nullptr, none);
}

QWidget *QZOVToolBox::toolWidget(QAction *action) const
{
    return m_toolWidgets.value(action);
}

bool QZOVToolBox::isEmpty() const
{
    return actions().isEmpty();
}

void QZOVToolBox::removeToolWidget(QAction *action)
{
    // take() drops the map entry even when the panel is already gone and the guard reads null, so
    // no stale key stays behind.
    const QPointer<QWidget> widget = m_toolWidgets.take(action);
    if (widget) {
        m_widget_stack->removeWidget(widget);
        delete widget;
    }
}

void QZOVToolBox::setToolWidget(QAction *action, QWidget *widget)
{
    // Registering the same panel again must not delete it, so removal runs only when the widget
    // differs; the insertion below is then skipped too.
    QWidget *registered = toolWidget(action);
    if (registered != widget)
        removeToolWidget(action);
    if (!toolWidget(action) && widget) {
        m_toolWidgets.insert(action, widget);
        m_widget_stack->addWidget(widget);
    }
    // addAction() delivers ActionAdded to actionEvent(), which itself ends in updateWidget(); the
    // direct call serves a null or already listed action.
    if (action && !actions().contains(action))
        addAction(action);
    else
        updateWidget();
}

void QZOVToolBox::updateWidget()
{
    QAction *current = nullptr;
    for (QAction *action : actions()) {
        if (action->isChecked()) {
            current = action;
            break;
        }
    }
    QWidget *page = toolWidget(current);
    if (!page)
        page = toolWidget(nullptr);
    if (page)
        m_widget_stack->setCurrentWidget(page);
    m_function_label->setText(current ? current->iconText() : tr("- no tool selected -"));
}

void QZOVToolBox::makeToolboxVisible(bool visible)
{
    if (visible)
        raiseDock();
}

void QZOVToolBox::raiseDock()
{
    auto *dock = qobject_cast<QDockWidget *>(parent());
    if (!dock)
        return;
    dock->show();
    dock->raise();
}

void QZOVToolBox::actionEvent(QActionEvent *event)
{
    QAction *action = event->action();
    switch (event->type()) {
    case QEvent::ActionAdded:
        connect(action, &QAction::toggled, this, &QZOVToolBox::updateWidget);
        connect(action, &QAction::triggered, this, &QZOVToolBox::makeToolboxVisible);
        break;
    case QEvent::ActionRemoved:
        disconnect(action, &QAction::toggled, this, &QZOVToolBox::updateWidget);
        disconnect(action, &QAction::triggered, this, &QZOVToolBox::makeToolboxVisible);
        removeToolWidget(action);
        break;
    default:
        QWidget::actionEvent(event);
        return;
    }
    rebuildButtons();
    updateWidget();
}

void QZOVToolBox::rebuildButtons()
{
    auto buttonAt = [this](int i) -> QToolButton * {
        // Index 9 lies in row 1, column 2.
        QLayoutItem *item = m_select_layout->itemAtPosition(i / kButtonsPerRow, i % kButtonsPerRow);
        return item ? qobject_cast<QToolButton *>(item->widget()) : nullptr;
    };
    const QList<QAction *> tools = actions();
    for (int i = 0; i < tools.size(); ++i) {
        QToolButton *button = buttonAt(i);
        if (!button) {
            button = new QToolButton(this);
            button->setIconSize(QSize(32, 32));
            m_select_layout->addWidget(button, i / kButtonsPerRow, i % kButtonsPerRow);
        }
        QAction *tool = tools.at(i);
        button->setDefaultAction(tool);
        // A tool without an icon image would show an empty button: it shows its name.
        button->setToolButtonStyle(tool->icon().pixmap(QSize(16, 16)).isNull() ? Qt::ToolButtonTextOnly
                                                                               : Qt::ToolButtonIconOnly);
    }
    // Buttons fill the cells without gaps, so the first empty cell ends the surplus. Going from 8
    // tools to 7 deletes the button at row 1, column 0.
    for (int i = int(tools.size()); QToolButton *button = buttonAt(i); ++i) {
        m_select_layout->removeWidget(button);
        delete button;
    }
}
