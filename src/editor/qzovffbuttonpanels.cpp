/*
 * Applies the texts and enabled states that a tool hands to its button panel. The states arrive as
 * one integer with a bit for each button, and every call sets all the buttons of the panel, so a
 * bit left at 0 disables its button.
 */
#include "qzovffbuttonpanels.h"

#include <QPushButton>

QZOVffHintingWidget::QZOVffHintingWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVFunctionWidget<Ui::QZOVffHintingSetup>(parent, flags)
{
}

void QZOVffHintingWidget::setAutohintText(const QString &text)
{
    m_ui.m_autohint_button->setText(text);
}

void QZOVffHintingWidget::setOrighintText(const QString &text)
{
    m_ui.m_orighint_button->setText(text);
}

void QZOVffHintingWidget::applyExecutableState(int state)
{
    // For example state 2 disables the autohint button and enables the other.
    m_ui.m_autohint_button->setEnabled(state & 0x1);
    m_ui.m_orighint_button->setEnabled(state & 0x2);
}

QZOVffReviewWidget::QZOVffReviewWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVFunctionWidget<Ui::QZOVffReviewSetup>(parent, flags)
{
}

void QZOVffReviewWidget::setUndoText(const QString &text)
{
    m_ui.m_undo_button->setText(text);
}

void QZOVffReviewWidget::setRedoText(const QString &text)
{
    m_ui.m_redo_button->setText(text);
}

void QZOVffReviewWidget::applyExecutableState(int state)
{
    // The position in this array is the bit number, so its order must not change. State 0x0C, bits
    // 2 and 3, enables Undo and Redo and disables the other six.
    QPushButton *const buttons[8] = {m_ui.m_previous_button, m_ui.m_next_button,   m_ui.m_undo_button,
                                     m_ui.m_redo_button,     m_ui.m_revert_button, m_ui.m_clear_button,
                                     m_ui.m_revertall_button, m_ui.m_clearall_button};
    for (int bit = 0; bit < 8; ++bit)
        buttons[bit]->setEnabled(state & (1 << bit));
}
