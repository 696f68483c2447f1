/*
 * Hands parent and window flags to QWidget and builds no child widgets.
 */
#include "qzovglypheditoruisettingssetup.h"

QZOVGlyphEditorUiSettingsSetup::QZOVGlyphEditorUiSettingsSetup(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}
