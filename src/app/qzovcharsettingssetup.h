#pragma once
// The preferences page of glyph display settings, built on the settings
// mediator.
#include "qzovcharsettings.h"
#include "qzovcharsettingsmediator.h"
#include "qzovcharsettingssetupform.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QPushButton;

class QZOVCharSettingsSetup : public QWidget, public Ui::QZOVCharSettingsSetup
{
    Q_OBJECT

public:
    explicit QZOVCharSettingsSetup(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    void setReducedMode(bool on);
    // One settings object: the "Background Character" page.
    void setSettings(const QZOVCharSettings &s);
    void getSettings(QZOVCharSettings &s);
    // The profile set: the "Foreground Character" page.
    void setProfiles(const QZOVCharProfiles &p);
    void getProfiles(QZOVCharProfiles &p);

public slots:
    void onPropertyChanged(int n);
    void onColorChanged(int n);

private:
    QZOVCharSettingsMediator m_mediator;
    QZOVCharProfiles m_profiles{0};
};
