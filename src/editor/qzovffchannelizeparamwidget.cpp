/*
 * Moves tolerance and italic angle between the two edits and a channelize_parameter. Each edit has
 * its own validator, which also does the conversion in readForm and writeForm. A finished edit
 * calls tellParameter and the button calls executeFunction, both inherited from the panel base.
 */
#include "qzovffchannelizeparamwidget.h"

#include "qzovvalidator.h"

#include <QLineEdit>
#include <QPushButton>

QZOVffChannelizeParamWidget::QZOVffChannelizeParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget<Ui::QZOVffChannelizeSetup, channelize_parameter>(parent, flags),
      m_toleranceValidator(new QZOVValidator(this, QZOVValidator::VT_FLOAT, QZOVValidator::MODE_DEC)),
      m_angleValidator(new QZOVValidator(this, QZOVValidator::VT_FLOAT, QZOVValidator::MODE_DEC))
{
    m_ui.m_tolerance_edit->setValidator(m_toleranceValidator);
    m_ui.m_italic_angle_edit->setValidator(m_angleValidator);
    // editingFinished comes on Return or loss of focus, and with a validator set only for
    // acceptable text, so half-typed numbers are not reported.
    for (QLineEdit *edit : {m_ui.m_tolerance_edit, m_ui.m_italic_angle_edit})
        connect(edit, &QLineEdit::editingFinished, this, &QZOVFunctionWidgetBase::tellParameter,
                Qt::UniqueConnection);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this,
            &QZOVFunctionWidgetBase::executeFunction, Qt::UniqueConnection);
}

void QZOVffChannelizeParamWidget::readForm(channelize_parameter &p)
{
    // One flag serves both conversions, so it must be tested before the next one overwrites it.
    // Text that does not convert gives 0, not the value p had before.
    bool ok = false;
    const double t = m_toleranceValidator->textToDouble(m_ui.m_tolerance_edit->text(), &ok);
    p.tolerance = ok ? float(t) : 0.0f;
    const double a = m_angleValidator->textToDouble(m_ui.m_italic_angle_edit->text(), &ok);
    p.italic_angle = ok ? float(a) : 0.0f;
}

void QZOVffChannelizeParamWidget::writeForm(const channelize_parameter &p)
{
    // setText does not send editingFinished, so filling the form does not report the parameter
    // back through tellParameter.
    m_ui.m_tolerance_edit->setText(m_toleranceValidator->doubleToText(double(p.tolerance)));
    m_ui.m_italic_angle_edit->setText(m_angleValidator->doubleToText(double(p.italic_angle)));
}
