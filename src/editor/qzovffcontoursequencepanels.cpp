/*
 * Translates the radio buttons and check box of two panels to and from a single integer. User
 * changes call tellParameter(), readForm() computes the number, and writeForm() sets the widgets
 * with signals blocked, so that filling a form does not report a change. The contour sequence
 * panel also changes its button text and enabled widgets with the tool's executable state.
 */
#include "qzovffcontoursequencepanels.h"

#include <QButtonGroup>
#include <QSignalBlocker>

#include <array>

QZOVffContourSequenceParamWidget::QZOVffContourSequenceParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget(parent, flags), m_group(new QButtonGroup(this))
{
    // The ids are the parameter values themselves. They stay below 4, because readForm() adds 4
    // for the check box.
    m_group->addButton(m_ui.m_top_radio, 1);
    m_group->addButton(m_ui.m_bottom_radio, 0);
    m_group->addButton(m_ui.m_automatic_radio, 2);
    // buttonClicked comes from clicks only, so checking a button from code does not report a
    // change.
    connect(m_group, &QButtonGroup::buttonClicked, this, &QZOVffContourSequenceParamWidget::tellParameter);
    connect(m_ui.m_click_checkbox, &QCheckBox::toggled, this, &QZOVffContourSequenceParamWidget::tellParameter);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffContourSequenceParamWidget::executeFunction);
}

void QZOVffContourSequenceParamWidget::readForm(int &p)
{
    // Automatic with the check box on gives 2 + 4 = 6; bottom with it off gives 0.
    p = m_group->checkedId() + (m_ui.m_click_checkbox->isChecked() ? 4 : 0);
}

void QZOVffContourSequenceParamWidget::writeForm(const int &p)
{
    {
        const QSignalBlocker block(m_group);
        // Masking off 4 leaves the button id: 6 looks up button 2. An id without a button leaves
        // the present choice as it is.
        if (QAbstractButton *b = m_group->button(p & ~4))
            b->setChecked(true);
    }
    const QSignalBlocker block(m_ui.m_click_checkbox);
    m_ui.m_click_checkbox->setChecked((p & 4) != 0);
}

// The state is a set of bits: 1 enables the execute button, 4 selects point mode, and 2 disables
// the check box outside point mode. State 5 shows "Move Start Point" with the radio buttons off
// and execution enabled; state 3 shows "Move Contours" with the check box off.
void QZOVffContourSequenceParamWidget::applyExecutableState(int state)
{
    const bool pointMode = (state & 4) != 0;
    for (QAbstractButton *b : m_group->buttons())
        b->setEnabled(!pointMode);
    if (pointMode) {
        m_ui.m_exec_button->setText(tr("Move Start Point"));
        m_ui.m_click_checkbox->setEnabled(true);
    } else {
        m_ui.m_exec_button->setText(tr("Move Contours"));
        m_ui.m_click_checkbox->setEnabled((state & 2) == 0);
    }
    m_ui.m_exec_button->setEnabled((state & 1) != 0);
}

namespace {

// The buttons in the order of their values 0 to 5.
std::array<QRadioButton *, 6> senseButtons(Ui::QZOVffSenseOfRotationSetup &ui)
{
    return {ui.m_reverse_radio, ui.m_clockwise_radio, ui.m_counter_clockwise_radio, ui.m_right_black_radio,
            ui.m_left_black_radio, ui.m_automatic_radio};
}

} // namespace

QZOVffSenseOfRotationParamWidget::QZOVffSenseOfRotationParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget(parent, flags)
{
    for (QRadioButton *b : senseButtons(m_ui))
        connect(b, &QRadioButton::toggled, this, &QZOVffSenseOfRotationParamWidget::tellParameter);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffSenseOfRotationParamWidget::executeFunction);
}

void QZOVffSenseOfRotationParamWidget::readForm(int &p)
{
    // One bit per checked button: counter-clockwise alone gives 4 and so p = 2. No button, or more
    // than one, matches no single bit and leaves -1.
    int bits = 0;
    const auto buttons = senseButtons(m_ui);
    for (int v = 0; v < 6; ++v)
        if (buttons[size_t(v)]->isChecked())
            bits |= 1 << v;
    p = -1;
    for (int v = 0; v < 6; ++v)
        if (bits == 1 << v)
            p = v;
}

void QZOVffSenseOfRotationParamWidget::writeForm(const int &p)
{
    const QSignalBlocker block(this);
    const auto buttons = senseButtons(m_ui);
    // Exclusive radio buttons keep the checked one, so a value without a
    // button (-1, 6) would leave the old choice showing and announced:
    // each is set with its exclusivity lifted, which clears them all.
    for (int v = 0; v < 6; ++v) {
        QRadioButton *b = buttons[size_t(v)];
        // The earlier blocking state is kept and restored, so a block that was already in place
        // survives.
        const bool wasBlocked = b->blockSignals(true);
        b->setAutoExclusive(false);
        b->setChecked(v == p);
        b->setAutoExclusive(true);
        b->blockSignals(wasBlocked);
    }
}
