#pragma once
// What every glyph editor window carries: the four basic File actions and
// the glyph's display options in two profiles ("2nd Options" switches),
// offered as actions under "&View" > "Display Options" and as the
// "Foreground Character" panel in the "Properties" dock; and the window
// title naming the file and the glyph.
#include "qzovcharsettings.h"
#include "qzovff.h"
#include "qzovffcharacterfunction.h"
#include "ui_qzovfrgcharsetup.h"

#include <QList>
#include <QWidget>

class QAction;
class QCheckBox;
class QZOVCharSettingsBinder;
class QZOVffCharacterItem;

// The display options' property numbers, in the order of the menu.
struct QZOVDisplayOption {
    const char *text;
    int property;
    int shortcut;
    const char *checkBox;
};
extern const QZOVDisplayOption kDisplayOptions[23];

class QZOVffFrgCharSetupWidget : public QWidget, public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffFrgCharSetupWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QZOVffFrgCharSetupWidget() override;

    Ui::QZOVFrgCharSetup *ui() { return &m_ui; }
    const QZOVCharProfiles &profiles() const { return m_profiles; }

public slots:
    void onPropertyChanged(int n);
    void setProfiles(const QZOVCharProfiles &p);
    void updateUi(QZOVffCharacterItem *item);

signals:
    void profilesChanged(const QZOVCharProfiles &p);

private:
    Ui::QZOVFrgCharSetup m_ui;
    QZOVCharSettingsBinder *m_binder = nullptr;
    QZOVCharProfiles m_profiles;
};

class QZOVffFuncCharSetup : public QZOVffCharacterFunction
{
    Q_OBJECT
public:
    QZOVffFuncCharSetup(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    const QZOVCharProfiles &profiles() const { return m_profiles; }
    const QList<QAction *> &displayActions() const { return m_displayActions; }
    QAction *fileAction(int n) const { return n >= 0 && n < 4 ? m_fileActions[n] : nullptr; }

    void registerShortcuts() override;
    void installActions(QWidget *window, bool remove) override;
    void exchangeSettings(bool write) override;
    void characterUpdated() override;

    static QString settingsKey() { return QStringLiteral("/tool/gedt/frg"); }

public slots:
    void onPropertyChanged(int n);
    void setProfiles(const QZOVCharProfiles &p);

signals:
    void profilesChanged(const QZOVCharProfiles &p);

private:
    QZOVCharSettingsBinder *m_binder = nullptr;
    QZOVCharProfiles m_profiles{1};
    QList<QAction *> m_displayActions;
    QAction *m_fileActions[4] = {};
};

class QZOVffFuncMainWindowTitleSetup : public QZOVffCharacterFunction
{
    Q_OBJECT
public:
    QZOVffFuncMainWindowTitleSetup(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                   QObject *parent = nullptr);

    // Of the item, or of none.
    QString windowTitle(QZOVffCharacterItem *item) const;

    void installActions(QWidget *window, bool remove) override;
    void itemChanged(QGraphicsItem *item, const QRectF &area) override;

signals:
    void windowTitleChanged(const QString &title);
};
