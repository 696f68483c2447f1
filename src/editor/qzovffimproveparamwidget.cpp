/*
 * Shows an ImproveParam as a form and reads it back. Two tables tie the fields to their checkboxes
 * and line edits, and the constructor, readForm() and writeForm() all loop over them, so a new row
 * is wired, read and written without further code. Edits are passed on through tellParameter(),
 * while the three buttons go through run(), which also asks for execution.
 */
#include "qzovffimproveparamwidget.h"

#include "qzovvalidator.h"

#include <QSignalBlocker>

namespace {

// The switches in the order of the settings' flag bits, and the
// thresholds with their line edits.
struct Switch {
    // Pointers to members, so one static table serves every widget and parameter object. In
    // m_ui.*s.box the s.box part is evaluated first; a following -> binds tighter than .*, hence
    // the parentheses around it elsewhere.
    int32_t ImproveParam::*field;
    QCheckBox *Ui::QZOVffImproveSetup::*box;
};
const Switch kSwitches[] = {
    {&ImproveParam::extr_pnt_correction, &Ui::QZOVffImproveSetup::m_check_extr_pnt_correction},
    {&ImproveParam::tiny_contours, &Ui::QZOVffImproveSetup::m_check_tiny_contours},
    {&ImproveParam::aligned_lines, &Ui::QZOVffImproveSetup::m_check_aligned_lines},
    {&ImproveParam::double_points, &Ui::QZOVffImproveSetup::m_check_double_points},
    {&ImproveParam::double_contours, &Ui::QZOVffImproveSetup::m_check_double_contours},
    {&ImproveParam::channelize, &Ui::QZOVffImproveSetup::m_check_channelize},
    {&ImproveParam::inflections, &Ui::QZOVffImproveSetup::m_check_inflections},
    {&ImproveParam::fit_conic, &Ui::QZOVffImproveSetup::m_check_fit_conic},
    {&ImproveParam::sequence_of_contours, &Ui::QZOVffImproveSetup::m_check_sequence_of_contours},
    {&ImproveParam::overlaps, &Ui::QZOVffImproveSetup::m_check_overlaps},
    {&ImproveParam::open_contours, &Ui::QZOVffImproveSetup::m_check_open_contours},
    {&ImproveParam::start_point_correction, &Ui::QZOVffImproveSetup::m_check_start_point_corection},
    {&ImproveParam::single_tangent_points, &Ui::QZOVffImproveSetup::m_check_single_tangent_points},
    {&ImproveParam::tangent_continuity, &Ui::QZOVffImproveSetup::m_check_tangent_continuity},
};
struct Threshold {
    float ImproveParam::*field;
    QLineEdit *Ui::QZOVffImproveSetup::*edit;
};
const Threshold kThresholds[] = {
    {&ImproveParam::maxshiftext, &Ui::QZOVffImproveSetup::m_edit_extr_pnt_correction},
    {&ImproveParam::maxareatiny, &Ui::QZOVffImproveSetup::m_edit_single_start_tiny_contours},
    {&ImproveParam::maxdevalign, &Ui::QZOVffImproveSetup::m_edit_aligned_lines},
    {&ImproveParam::maxdistdblp, &Ui::QZOVffImproveSetup::m_edit_double_points},
    {&ImproveParam::maxdistdblc, &Ui::QZOVffImproveSetup::m_edit_double_contours},
    {&ImproveParam::chantol, &Ui::QZOVffImproveSetup::m_edit_channelize},
    {&ImproveParam::mindeviflct, &Ui::QZOVffImproveSetup::m_edit_inflections},
    {&ImproveParam::fitctol, &Ui::QZOVffImproveSetup::m_edit_fit_conic},
};

} // namespace

QZOVffImproveParamWidget::QZOVffImproveParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget(parent, flags),
      m_validator(new QZOVValidator(this, QZOVValidator::VT_FLOAT, QZOVValidator::MODE_DEC))
{
    // toggled() also fires when code changes a box, which is why writeForm() blocks signals.
    for (const Switch &s : kSwitches)
        connect(m_ui.*s.box, &QCheckBox::toggled, this, &QZOVffImproveParamWidget::tellParameter);
    for (const Threshold &t : kThresholds) {
        (m_ui.*t.edit)->setValidator(m_validator);
        connect(m_ui.*t.edit, &QLineEdit::editingFinished, this, &QZOVffImproveParamWidget::tellParameter);
    }
    connect(m_ui.m_button_display_only, &QPushButton::clicked, this,
            &QZOVffImproveParamWidget::func_Exec_Display_Only);
    connect(m_ui.m_button_clear_marks, &QPushButton::clicked, this, &QZOVffImproveParamWidget::func_ClearMarks);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffImproveParamWidget::func_Autocorrect);
}

// The mode is 0 to correct, 1 to display only and 2 to clear marks. It is set first because
// readForm() copies it into the parameter, and the parameter is announced before execution is
// requested, so that receivers already have it. The mode stays set afterwards, until another
// button or writeForm() changes it.
void QZOVffImproveParamWidget::run(int mode)
{
    m_mode = mode;
    announceParameter();
    emit executeFunction();
}

void QZOVffImproveParamWidget::func_Autocorrect()
{
    run(0);
}

void QZOVffImproveParamWidget::func_Exec_Display_Only()
{
    run(1);
}

void QZOVffImproveParamWidget::func_ClearMarks()
{
    run(2);
}

void QZOVffImproveParamWidget::readForm(ImproveParam &p)
{
    for (const Switch &s : kSwitches)
        p.*s.field = (m_ui.*s.box)->isChecked() ? 1 : 0;
    for (const Threshold &t : kThresholds)
        p.*t.field = float(m_validator->textToDouble((m_ui.*t.edit)->text()));
    // Mode and click position have no widget; they are kept in members so that values given to
    // writeForm() come back unchanged.
    p.mode = m_mode;
    p.clickx = m_pressx;
    p.clicky = m_pressy;
}

void QZOVffImproveParamWidget::writeForm(const ImproveParam &p)
{
    for (const Switch &s : kSwitches) {
        // Without the blocker, the first box to change would call tellParameter() while the rest
        // of the form still held old values. Any nonzero field checks its box, so a 2 written here
        // is read back as 1.
        const QSignalBlocker block(m_ui.*s.box);
        (m_ui.*s.box)->setChecked(p.*s.field != 0);
    }
    for (const Threshold &t : kThresholds) {
        const QSignalBlocker block(m_ui.*t.edit);
        (m_ui.*t.edit)->setText(m_validator->doubleToText(p.*t.field));
    }
    m_mode = p.mode;
    m_pressx = p.clickx;
    m_pressy = p.clicky;
}

void QZOVffImproveParamWidget::applyExecutableState(int state)
{
    // The two checks exist for ZR and BE outlines only; the buttons stay
    // usable whatever the state.
    const bool formatChecks = (state & 4) != 0;
    // Bit 4 decides: state 5 shows both boxes, state 3 hides them. Hiding does not uncheck a box,
    // so readForm() still reports its last state.
    m_ui.m_check_single_tangent_points->setVisible(formatChecks);
    m_ui.m_check_tangent_continuity->setVisible(formatChecks);
}
