/*
 * Shows a glyph's metrics and turns one typed value into a consistent set of them. m_kept holds
 * the record behind the form at full precision: writeForm fills the fields and renews it, and
 * readForm starts from it and lays the typed texts over it. editMetrics works out the values that
 * depend on the edited field, sends the result through writeForm, and then announces it. The
 * bounding box fields are written but not read back.
 */
#include "qzovffcharmetricsparamwidget.h"

#include "qzovvalidator.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>

QZOVffCharMetricsParamWidget::QZOVffCharMetricsParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget<Ui::QZOVffCharMetricsSetup, QZOVffFuncCharMetricsParameter>(parent, flags)
{
    m_kept.clear();
    m_validator = new QZOVValidator(this, QZOVValidator::VT_DOUBLE, QZOVValidator::MODE_DEC, 0);
    for (QLineEdit *e : {m_ui.m_lsb_edit, m_ui.m_adw_edit, m_ui.m_rsb_edit, m_ui.m_tsb_edit, m_ui.m_adh_edit,
                         m_ui.m_bsb_edit}) {
        e->setValidator(m_validator);
        connect(e, &QLineEdit::editingFinished, this, &QZOVffCharMetricsParamWidget::editMetrics);
    }
    // The button is hidden, but its enabled state still matters: editMetrics executes at once only
    // while it is enabled.
    m_ui.m_exec_button->hide();
}

void QZOVffCharMetricsParamWidget::emitParameterChanged(const QZOVffFuncCharMetricsParameter &p)
{
    emit parameterChanged(p);
}

void QZOVffCharMetricsParamWidget::writeForm(const QZOVffFuncCharMetricsParameter &p)
{
    const bool vertical = p.vertical != 0;
    for (QWidget *w : {static_cast<QWidget *>(m_ui.m_tsb_label), static_cast<QWidget *>(m_ui.m_tsb_edit),
                       static_cast<QWidget *>(m_ui.m_adh_label), static_cast<QWidget *>(m_ui.m_adh_edit),
                       static_cast<QWidget *>(m_ui.m_bsb_label), static_cast<QWidget *>(m_ui.m_bsb_edit)})
        w->setVisible(vertical);
    const struct {
        QLineEdit *edit;
        double value;
    } fields[] = {
        {m_ui.m_lsb_edit, p.lsb},   {m_ui.m_adw_edit, p.advanceWidth}, {m_ui.m_rsb_edit, p.rsb},
        {m_ui.m_tsb_edit, p.tsb},   {m_ui.m_adh_edit, p.advanceHeight}, {m_ui.m_bsb_edit, p.bsb},
        {m_ui.m_xmin_edit, p.xmin}, {m_ui.m_ymin_edit, p.ymin},         {m_ui.m_xmax_edit, p.xmax},
        {m_ui.m_ymax_edit, p.ymax},
    };
    for (const auto &f : fields) {
        // The former blocking state is put back afterwards, so a block set by a caller outlasts
        // this loop.
        const bool blocked = f.edit->blockSignals(true);
        f.edit->setText(m_validator->doubleToText(f.value));
        f.edit->blockSignals(blocked);
    }
    m_ui.m_bbox_groupbox->setTitle(tr("Bounding Box (%1 points, %2 contours)").arg(p.points).arg(p.contours));
    m_kept = p;
    // Passing m_kept itself makes the first assignment in readForm a self-assignment. What changes
    // is that vertical becomes 0 or 1 and the six metrics become what the form reads back.
    readForm(m_kept);
}

void QZOVffCharMetricsParamWidget::readForm(QZOVffFuncCharMetricsParameter &p)
{
    p = m_kept;
    // isHidden reports what writeForm set on the label itself. isVisible would also be false while
    // the whole panel is not shown, and a vertical glyph would lose its flag.
    p.vertical = m_ui.m_tsb_label->isHidden() ? 0 : 1;
    // A value shown with fewer digits than it holds keeps all of them until
    // it is typed over.
    const struct {
        QLineEdit *edit;
        double *value;
    } fields[] = {
        {m_ui.m_lsb_edit, &p.lsb}, {m_ui.m_adw_edit, &p.advanceWidth}, {m_ui.m_rsb_edit, &p.rsb},
        {m_ui.m_tsb_edit, &p.tsb}, {m_ui.m_adh_edit, &p.advanceHeight}, {m_ui.m_bsb_edit, &p.bsb},
    };
    for (const auto &f : fields)
        *f.value = m_validator->textToDoubleDefault(f.edit->text(), *f.value);
}

namespace {

// The change of an advance split between its two bearings: the whole half
// to the first, the rest (the odd unit, and any fraction) to the second.
void splitAdvance(double typed, double *advance, double *first, double *second)
{
    // From 500 to 505 the first bearing gains 2 and the second 3; from 500 to 495 they lose 2 and
    // 3, since trunc rounds toward zero. The bearings together change by exactly the advance's
    // change, so the glyph's own extent stays the same.
    const double delta = typed - *advance;
    const double half = std::trunc(delta / 2);
    *first += half;
    *second += delta - half;
    *advance = typed;
}

} // namespace

void QZOVffCharMetricsParamWidget::editMetrics()
{
    // sender() is set only during a call through a signal, so a direct call does nothing.
    auto *edit = qobject_cast<QLineEdit *>(sender());
    if (!edit)
        return;
    // The stored record is the base, not the form, so only the edited field's text is parsed and
    // the other metrics keep all their digits.
    QZOVffFuncCharMetricsParameter w = m_kept;
    auto typed = [&](double stored) { return m_validator->textToDoubleDefault(edit->text(), stored); };
    if (edit == m_ui.m_lsb_edit) {
        const double v = typed(w.lsb);
        // The advance must be moved before the old bearing is overwritten. Changing lsb from 50 to
        // 60 takes an advance of 500 to 510 and leaves rsb alone; the other bearings follow the
        // same pattern.
        w.advanceWidth += v - w.lsb;
        w.lsb = v;
    } else if (edit == m_ui.m_rsb_edit) {
        const double v = typed(w.rsb);
        w.advanceWidth += v - w.rsb;
        w.rsb = v;
    } else if (edit == m_ui.m_adw_edit) {
        splitAdvance(typed(w.advanceWidth), &w.advanceWidth, &w.lsb, &w.rsb);
    } else if (edit == m_ui.m_tsb_edit) {
        const double v = typed(w.tsb);
        w.advanceHeight += v - w.tsb;
        w.tsb = v;
    } else if (edit == m_ui.m_bsb_edit) {
        const double v = typed(w.bsb);
        w.advanceHeight += v - w.bsb;
        w.bsb = v;
    } else if (edit == m_ui.m_adh_edit) {
        splitAdvance(typed(w.advanceHeight), &w.advanceHeight, &w.tsb, &w.bsb);
    } else {
        return;
    }
    // The form and m_kept must hold the derived values before the change is announced, or a reader
    // of the form would get the typed value beside outdated ones.
    writeForm(w);
    tellParameter();
    if (m_ui.m_exec_button->isEnabled())
        emit executeFunction();
}

void QZOVffCharMetricsParamWidget::setMetricsEditable(bool on)
{
    // Disabling a group box disables its child widgets with it.
    m_ui.m_charmetrics_groupbox->setEnabled(on);
}
