#pragma once
// The glyph display page of the preferences (stand-in until the full page
// arrives): holds the settings it is given.
#include "qzovcharsettings.h"

#include <QWidget>

class QZOVCharSettingsSetup : public QWidget
{
    Q_OBJECT
public:
    explicit QZOVCharSettingsSetup(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    void setReducedMode(bool) {}
    void setSettings(const QZOVCharSettings &settings) { m_profiles.setCurrent(settings); }
    void getSettings(QZOVCharSettings &settings) const { settings = m_profiles.current(); }
    void setProfiles(const QZOVCharProfiles &profiles) { m_profiles = profiles; }
    void getProfiles(QZOVCharProfiles &profiles) const { profiles = m_profiles; }

private:
    QZOVCharProfiles m_profiles;
};
