/*
 * Shows the bounding box of an EPS drawing and asks for a scale factor. execEpsImportDialog fills
 * the dialog, runs it and passes the factor back only if the user accepts. One validator checks
 * all eleven fields and also converts numbers to text and back, so display and reading follow the
 * same number format.
 */
#include "qzovepsimportdialog.h"

#include "qzovvalidator.h"

#include <QApplication>

EpsImportDialog::EpsImportDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags),
      m_validator(nullptr)
{
    setupUi(this);
    m_charmetrics_groupbox->hide();
    m_validator = new QZOVValidator(this, QZOVValidator::VT_FLOAT, QZOVValidator::MODE_DEC, 0);
    for (QLineEdit *e : {m_xmin_edit, m_ymin_edit, m_xmax_edit, m_ymax_edit, m_lsb_edit, m_adw_edit, m_rsb_edit,
                         m_tsb_edit, m_adh_edit, m_bsb_edit, m_scale_edit})
        e->setValidator(m_validator);
    // toggled is sent only when the radio changes, so the edit's enabled state at opening is the
    // one the form gives it.
    connect(m_scale_radio, &QRadioButton::toggled, m_scale_edit, &QLineEdit::setEnabled);
}

void EpsImportDialog::setValues(float xmin, float ymin, float xmax, float ymax, float lsb, float adw, float rsb,
                                float tsb, float adh, float bsb, float scale)
{
    // Values and edits are paired by index: both lists must keep the same order, and the loop's
    // count of 11 must follow their length.
    const float values[] = {xmin, ymin, xmax, ymax, lsb, adw, rsb, tsb, adh, bsb, scale};
    QLineEdit *const edits[] = {m_xmin_edit, m_ymin_edit, m_xmax_edit, m_ymax_edit, m_lsb_edit, m_adw_edit,
                                m_rsb_edit,  m_tsb_edit,  m_adh_edit,  m_bsb_edit, m_scale_edit};
    for (int i = 0; i < 11; ++i)
        edits[i]->setText(m_validator->doubleToText(double(values[i])));
}

double EpsImportDialog::scaleFactor() const
{
    // The radio decides, not the text: with 2.5 in the edit and the radio off the answer is still
    // 1.0.
    if (!m_scale_radio->isChecked())
        return 1.0;
    bool ok = false;
    const double f = m_validator->textToDouble(m_scale_edit->text(), &ok);
    return ok ? f : 1.0;
}

bool execEpsImportDialog(float xmin, float ymin, float xmax, float ymax, float lsb, float adw, float rsb, float tsb,
                         float adh, float bsb, double *factor)
{
    EpsImportDialog dialog(QApplication::activeWindow());
    dialog.setValues(xmin, ymin, xmax, ymax, lsb, adw, rsb, tsb, adh, bsb, factor ? float(*factor) : 1.0f);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's value is written only here, so a cancelled dialog leaves it unchanged. A null
    // factor is allowed: the dialog then starts with 1 and its factor is dropped.
    if (factor)
        *factor = dialog.scaleFactor();
    return true;
}
