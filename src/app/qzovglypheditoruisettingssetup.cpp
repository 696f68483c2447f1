#include "qzovglypheditoruisettingssetup.h"

#include "qzovfflineedit.h"
#include "qzovglypheditoruisettings.h"
#include "qzovvalidator.h"

QZOVGlyphEditorUiSettingsSetup::QZOVGlyphEditorUiSettingsSetup(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setupUi(this);
    m_validator = new QZOVValidator(this, QZOVValidator::VT_ULONG, QZOVValidator::MODE_DEC);
    for (QZOVLineEdit *edit : {m_pdtollow_edit, m_zoomrate_edit}) {
        edit->setValueValidator(m_validator);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void QZOVGlyphEditorUiSettingsSetup::load(const QZOVGlyphEditorUiSettings &settings)
{
    setLineEditInteger(m_pdtollow_edit, settings.pointSnapDistance());
    setLineEditInteger(m_zoomrate_edit, settings.zoomRate());
}

void QZOVGlyphEditorUiSettingsSetup::store(QZOVGlyphEditorUiSettings &settings) const
{
    const int snap = lineEditInteger(m_pdtollow_edit, settings.pointSnapDistance());
    if (QZOVGlyphEditorUiSettings::isValidPointSnapDistance(snap))
        settings.setPointSnapDistance(snap);
    const int zoom = lineEditInteger(m_zoomrate_edit, settings.zoomRate());
    if (QZOVGlyphEditorUiSettings::isValidZoomRate(zoom))
        settings.setZoomRate(zoom);
}
