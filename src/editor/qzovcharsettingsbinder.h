#pragma once
// Display options bound to check boxes and checkable actions by property
// number, as the editor sees the application's settings mediator: the
// mediator lives on the application floor, and the application hands the
// editor binders through its registered services.
#include "qzovcharsettings.h"

#include <QObject>

class QAction;
class QCheckBox;

class QZOVCharSettingsBinder : public QObject
{
    Q_OBJECT
public:
    static constexpr int ProfileProperty = 31;

    using QObject::QObject;

    virtual void setPropertyAction(int n, QAction *action) = 0;
    virtual void setPropertyButton(int n, QCheckBox *box) = 0;
    // Property 31 on exactly when profile 1 is current, the others from the
    // current profile.
    virtual void setProfiles(const QZOVCharProfiles &p) = 0;
    // The current index from property 31, then the current profile's flags
    // from the bound properties.
    virtual void getProfiles(QZOVCharProfiles &p) const = 0;

signals:
    void propertyChanged(int n);
};

// The binder over a mediator class with those operations and the signal
// propertyChanged(int).
template <class Mediator>
class QZOVCharSettingsBinderOf : public QZOVCharSettingsBinder
{
public:
    explicit QZOVCharSettingsBinderOf(QObject *parent = nullptr) : QZOVCharSettingsBinder(parent)
    {
        QObject::connect(&m_mediator, &Mediator::propertyChanged, this, &QZOVCharSettingsBinder::propertyChanged);
    }

    void setPropertyAction(int n, QAction *action) override { m_mediator.setPropertyAction(n, action); }
    void setPropertyButton(int n, QCheckBox *box) override { m_mediator.setPropertyButton(n, box); }
    void setProfiles(const QZOVCharProfiles &p) override { m_mediator.setProfiles(p); }
    void getProfiles(QZOVCharProfiles &p) const override { m_mediator.getProfiles(p); }
    Mediator &mediator() { return m_mediator; }

private:
    Mediator m_mediator;
};
