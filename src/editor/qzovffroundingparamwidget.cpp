/*
 * Moves the rounding record between a RoundingParam and twelve line edits. Two parallel tables,
 * one of widgets and one of member pointers, are walked with the same index, so readForm and
 * writeForm need no code for a single field. One float validator checks the typing and converts
 * the text in both directions. A finished edit and a click on the button go to slots of the base
 * class.
 */
#include "qzovffroundingparamwidget.h"

#include "qzovvalidator.h"

#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace {

// The line edits in the order of the record's fields.
std::array<QLineEdit *, 12> edits(Ui::QZOVffRoundingSetup *ui)
{
    return {ui->m_lineEdit_out_con_out_corners, ui->m_lineEdit_out_con_inn_corners,
            ui->m_lineEdit_out_con_min_angle,   ui->m_lineEdit_out_con_max_angle,
            ui->m_lineEdit_inn_con_out_corners, ui->m_lineEdit_inn_con_inn_corners,
            ui->m_lineEdit_inn_con_min_angle,   ui->m_lineEdit_inn_con_max_angle,
            ui->m_lineEdit_dbl_cor_min_dist,    ui->m_lineEdit_dbl_cor_max_dist,
            ui->m_lineEdit_dbl_cor_overhang,    ui->m_lineEdit_dbl_cor_factor};
}

// Entry k belongs to the line edit at entry k of edits(). A new value has to go to the same
// position in both lists, and both array sizes must grow together.
std::array<float RoundingParam::*, 12> fields()
{
    return {&RoundingParam::outroc,    &RoundingParam::outric,     &RoundingParam::outminang,
            &RoundingParam::outmaxang, &RoundingParam::innroc,     &RoundingParam::innric,
            &RoundingParam::innminang, &RoundingParam::innmaxang,  &RoundingParam::dblmindist,
            &RoundingParam::dblmaxdist, &RoundingParam::dbloverhang, &RoundingParam::dblfactor};
}

} // namespace

QZOVffRoundingParamWidget::QZOVffRoundingParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget<Ui::QZOVffRoundingSetup, RoundingParam>(parent, flags),
      m_validator(new QZOVValidator(this, QZOVValidator::VT_FLOAT, QZOVValidator::MODE_DEC))
{
    for (QLineEdit *edit : edits(&m_ui)) {
        edit->setValidator(m_validator);
        connect(edit, &QLineEdit::editingFinished, this, &QZOVFunctionWidgetBase::tellParameter,
                Qt::UniqueConnection);
    }
    connect(m_ui.m_exec_button, &QPushButton::clicked, this,
            &QZOVFunctionWidgetBase::executeFunction, Qt::UniqueConnection);
}

void QZOVffRoundingParamWidget::readForm(RoundingParam &p)
{
    const auto e = edits(&m_ui);
    const auto f = fields();
    for (size_t k = 0; k < e.size(); ++k) {
        bool ok = false;
        const double v = m_validator->textToDouble(e[k]->text(), &ok);
        // A text that the validator reports as not convertible is stored as 0, so the field never
        // keeps what the caller had in the record.
        p.*f[k] = ok ? float(v) : 0.0f;
    }
}

void QZOVffRoundingParamWidget::writeForm(const RoundingParam &p)
{
    const auto e = edits(&m_ui);
    const auto f = fields();
    for (size_t k = 0; k < e.size(); ++k)
        e[k]->setText(m_validator->doubleToText(double(p.*f[k])));
}
