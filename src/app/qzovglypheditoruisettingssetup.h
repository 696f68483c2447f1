#pragma once
// The "User Interface" page of the preferences (stand-in until the full page
// arrives): holds the record it is given.
#include "qzovglypheditoruisettings.h"

#include <QWidget>

class QZOVGlyphEditorUiSettingsSetup : public QWidget
{
    Q_OBJECT
public:
    explicit QZOVGlyphEditorUiSettingsSetup(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    void load(const QZOVGlyphEditorUiSettings &settings) { m_settings = settings; }
    void store(QZOVGlyphEditorUiSettings &settings) const { settings = m_settings; }

private:
    QZOVGlyphEditorUiSettings m_settings;
};
