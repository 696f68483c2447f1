/*
 * Presents one flag of the file settings as a check box, translating between the flag and the box
 * in both directions.
 */
#include "qzovfilesettingssetup.h"

#include "qzovfilesettings.h"
#include "qzovfilesettingssetupform.h"

QZOVFileSettingsSetup::QZOVFileSettingsSetup(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_ui(new Ui::QZOVFileSettingsSetup)
{
    m_ui->setupUi(this);
}

QZOVFileSettingsSetup::~QZOVFileSettingsSetup()
{
    // The form object is no QObject, so Qt's parent ownership does not free it.
    delete m_ui;
}

void QZOVFileSettingsSetup::setSettings(const QZOVFileSettings &settings)
{
    m_ui->m_subrize_checkbox->setChecked(settings.flags() & QZOVFileSettings::SubroutinizeCff);
}

void QZOVFileSettingsSetup::getSettings(QZOVFileSettings &settings) const
{
    // Passes this flag alone or 0; other flags of the record are not carried over.
    settings.setFlags(m_ui->m_subrize_checkbox->isChecked() ? QZOVFileSettings::SubroutinizeCff : 0);
}
