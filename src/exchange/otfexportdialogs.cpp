/*
 * Keeps the OK button of the two feature file dialogs in step with their table boxes: a toggled
 * box calls updateAcceptable, which looks at all five again.
 */
#include "otfexportdialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>

#include <initializer_list>

OTFFeatureExportDialog::OTFFeatureExportDialog(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    for (QCheckBox *box : {m_checkbox_BASE, m_checkbox_GDEF, m_checkbox_GPOS, m_checkbox_GSUB, m_checkbox_name})
        connect(box, &QCheckBox::toggled, this, &OTFFeatureExportDialog::updateAcceptable);
    updateAcceptable();
}

void OTFFeatureExportDialog::updateAcceptable()
{
    bool any = false;
    for (QCheckBox *box : {m_checkbox_BASE, m_checkbox_GDEF, m_checkbox_GPOS, m_checkbox_GSUB, m_checkbox_name})
        any = any || box->isChecked();
    if (QPushButton *ok = m_button_box->button(QDialogButtonBox::Ok))
        ok->setEnabled(any);
}

OTFFeatureImportDialog::OTFFeatureImportDialog(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    for (QCheckBox *box : {m_checkbox_BASE, m_checkbox_GDEF, m_checkbox_GPOS, m_checkbox_GSUB, m_checkbox_name})
        connect(box, &QCheckBox::toggled, this, &OTFFeatureImportDialog::updateAcceptable);
}

// A disabled box does not count here, even if checked. Enabling or disabling a box emits no
// toggled signal, so code that does so after construction has to call this itself to bring OK up
// to date.
void OTFFeatureImportDialog::updateAcceptable()
{
    bool any = false;
    for (QCheckBox *box : {m_checkbox_BASE, m_checkbox_GDEF, m_checkbox_GPOS, m_checkbox_GSUB, m_checkbox_name})
        any = any || (box->isEnabled() && box->isChecked());
    if (QPushButton *ok = m_button_box->button(QDialogButtonBox::Ok))
        ok->setEnabled(any);
}
