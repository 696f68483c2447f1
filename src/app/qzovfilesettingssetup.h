#pragma once
// The "File Options" page of the preferences.
#include <QWidget>

class QZOVFileSettings;
namespace Ui {
class QZOVFileSettingsSetup;
}

class QZOVFileSettingsSetup : public QWidget
{
    Q_OBJECT
public:
    explicit QZOVFileSettingsSetup(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~QZOVFileSettingsSetup() override;

    void setSettings(const QZOVFileSettings &settings);
    // The page knows only bit 0: the whole flags word becomes 1 or 0.
    void getSettings(QZOVFileSettings &settings) const;

    Ui::QZOVFileSettingsSetup *form() const { return m_ui; }

private:
    Ui::QZOVFileSettingsSetup *m_ui;
};
