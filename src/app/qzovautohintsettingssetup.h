#pragma once
// The "Autohinting" page of the preferences (stand-in until the full page
// arrives): holds the record it is given.
#include "qzovautohintsettings.h"

#include <QWidget>

class QZOVAutohintingSetup : public QWidget
{
    Q_OBJECT
public:
    explicit QZOVAutohintingSetup(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    void setSettings(const QZOVAutohintSettings &settings) { m_settings = settings; }
    void getSettings(QZOVAutohintSettings &settings) const { settings = m_settings; }

private:
    QZOVAutohintSettings m_settings{1000.0};
};
