#pragma once
// Binds check boxes, checkable actions and colour buttons to the numbered
// display properties and colours of glyph display settings; the
// preferences page, the viewers and the glyph editor share it.
#include "qzovcharsettings.h"

#include <QObject>
#include <QPointer>

class QAction;
class QCheckBox;
class QPushButton;
class QWidget;

class QZOVCharSettingsMediator : public QObject
{
    Q_OBJECT

public:
    static constexpr int Count = 32;
    // Property 31 selects the second profile rather than a flag.
    static constexpr int ProfileProperty = 31;

    QZOVCharSettingsMediator();

    // An index outside 0 to 31 binds nothing; a null object releases.
    void setPropertyButton(int n, QCheckBox *box);
    void setPropertyAction(int n, QAction *action);
    void setColorButton(int n, QPushButton *button, QWidget *label);

    // Only visible bound widgets and actions are read or written.
    void setSettings(const QZOVCharSettings &s);
    void getSettings(QZOVCharSettings &s) const;
    void setProfiles(const QZOVCharProfiles &p);
    void getProfiles(QZOVCharProfiles &p) const;

    void setReducedMode(bool on);

    bool propertyState(int n, bool *ok) const;
    // Returns whether any widget changed; emits nothing.
    bool setPropertyState(int n, bool checked);
    QColor color(int n, bool *ok) const;
    bool setColor(int n, const QColor &c);

    QAction *propertyAction(int n, bool visibleOnly) const;
    QCheckBox *propertyButton(int n, bool visibleOnly) const;
    QPushButton *colorButton(int n, bool visibleOnly) const;
    QWidget *colorLabel(int n, bool visibleOnly) const;

signals:
    void colorChanged(int n);
    void propertyChanged(int n);

public slots:
    void selectColor();
    void tellProperty();

private:
    // Guarded: a bound widget may be deleted by its owner before the
    // mediator forgets it.
    QPointer<QWidget> labels[Count];
    QPointer<QPushButton> colorButtons[Count];
    QPointer<QCheckBox> propertyButtons[Count];
    QPointer<QAction> propertyActions[Count];
};
