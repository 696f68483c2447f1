/*
 * Moves display settings between two packed flag words, a set of colours and the controls bound to
 * them. One table gives each property number its word, the bits to write and the bits to test;
 * setSettings uses it to check the controls, and getSettings turns checked states back into bits
 * in a separate order. Colours travel through the palettes of the colour buttons. A click reaches
 * one of two slots, which finds the number by searching the bound pointers for the sender and
 * emits it. Lookups by number share one bounds-checked helper that can skip hidden objects.
 */
#include "qzovcharsettingsmediator.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QPalette>
#include <QPushButton>

#include <initializer_list>
#include <type_traits>

namespace {

// Show and Guide pick the flag word. Profile belongs to neither, so its number must stay out of
// kReadOrder: getSettings treats anything but Show as Guide.
enum Word { Show, Guide, Profile };

struct Property {
    Word word;
    // The bits written back, which may be more than those tested: property 7 writes with 0xC090
    // but is shown checked by 0x10 alone.
    int32_t mask;
    // The property shows checked when any of these bits is set.
    int32_t test;
};

// Indexed by property number; 0 is unused and 31 picks the profile.
constexpr Property kProperties[QZOVCharSettingsMediator::Count] = {
    {Show, 0, 0},
    {Show, 0x1, 0x1},
    {Show, 0x60001, 0x1},
    {Show, 0x2, 0x2},
    {Show, 0x4, 0x4},
    {Show, 0x8, 0x8},
    {Show, 0x20000000, 0x20000000},
    {Show, 0xC090, 0x10},
    {Show, 0xC0A0, 0x20},
    {Show, 0x400C000, 0x4000000},
    {Show, 0x300, 0x300},
    {Show, 0xC00, 0xC00},
    {Show, 0x3000, 0x3000},
    {Guide, 0x10, 0x10},
    {Guide, 0x20, 0x20},
    {Guide, 0x40, 0x40},
    {Guide, 0x80, 0x80},
    {Guide, 0x100, 0x100},
    {Guide, 0x200, 0x200},
    {Show, 0x100000, 0x100000},
    {Show, 0x200000, 0x200000},
    {Show, 0x8000000, 0x8000000},
    {Show, 0x10000000, 0x10000000},
    {Show, 0x400000, 0x400000},
    {Guide, 0x1, 0x1},
    {Guide, 0x2, 0x2},
    {Guide, 0x4, 0x4},
    {Guide, 0x8, 0x8},
    {Guide, 0x400, 0x400},
    {Guide, 0x800, 0x800},
    {Guide, 0x1000, 0x1000},
    {Profile, 0, 0},
};

// Where masks overlap (1 and 2; 7, 8 and 9) the later property decides.
constexpr int kReadOrder[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 19, 20, 21,
                              22, 23, 13, 14, 15, 16, 17, 18, 24, 25, 26, 27, 28, 29, 30};

constexpr int kReducedProperties[] = {6, 13, 14, 15, 16, 17, 18, 24, 25, 26, 27, 28, 29, 30, 31};
// Colour numbers are counted apart from property numbers: 28 here is a colour, in the list above a
// flag.
constexpr int kReducedColors[] = {28, 29, 25, 26, 27, 22, 23, 21, 24, 17, 30, 31};

bool validIndex(int n)
{
    return n >= 0 && n < QZOVCharSettingsMediator::Count;
}

// Asks whether the widget is hidden itself, not whether it is on screen. With plain isVisible,
// settings loaded before the window is shown would reach no control.
bool shown(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return parent ? widget->isVisibleTo(parent) : !widget->isHidden();
}

// Gives null for a number out of range, an empty slot, an object already deleted and, if
// visibleOnly is set, a hidden one.
template <typename T>
T *bound(const QPointer<T> *table, int n, bool visibleOnly)
{
    if (!validIndex(n))
        return nullptr;
    T *object = table[n].data();
    if (object && visibleOnly) {
        // An action is not a widget and carries its own visible flag, so the widget test must not
        // even be compiled for it.
        if constexpr (std::is_same_v<T, QAction>) {
            if (!object->isVisible())
                return nullptr;
        } else if (!shown(object)) {
            return nullptr;
        }
    }
    return object;
}

// The lowest matching number wins. The test on object matters: a null sender would otherwise match
// the first empty slot.
template <typename T>
int indexOf(const QPointer<T> *table, const QObject *object)
{
    for (int n = 0; object && n < QZOVCharSettingsMediator::Count; ++n) {
        if (table[n] == object)
            return n;
    }
    return -1;
}

// Reads the Active group, one of the two that setColor writes, so the answer does not depend on
// which window has the focus.
QColor buttonColor(const QPushButton *button)
{
    return button->palette().color(QPalette::Active, QPalette::Button);
}

} // namespace

QZOVCharSettingsMediator::QZOVCharSettingsMediator() = default;

void QZOVCharSettingsMediator::setPropertyButton(int n, QCheckBox *box)
{
    if (!validIndex(n))
        return;
    // The old box is disconnected before its slot is given up, or its clicks would still arrive
    // here. With a null box this is the whole release.
    if (propertyButtons[n] && propertyButtons[n] != box) {
        disconnect(propertyButtons[n], &QCheckBox::clicked, this, &QZOVCharSettingsMediator::tellProperty);
        propertyButtons[n] = nullptr;
    }
    if (box) {
        // Binding the same box again must not report each click twice.
        connect(box, &QCheckBox::clicked, this, &QZOVCharSettingsMediator::tellProperty,
                Qt::UniqueConnection);
        propertyButtons[n] = box;
    }
}

// A number can hold an action and a check box together. Both are connected by signals that
// setChecked does not raise, so loading settings reports no change.
void QZOVCharSettingsMediator::setPropertyAction(int n, QAction *action)
{
    if (!validIndex(n))
        return;
    if (propertyActions[n] && propertyActions[n] != action) {
        disconnect(propertyActions[n], &QAction::triggered, this, &QZOVCharSettingsMediator::tellProperty);
        propertyActions[n] = nullptr;
    }
    if (action) {
        connect(action, &QAction::triggered, this, &QZOVCharSettingsMediator::tellProperty,
                Qt::UniqueConnection);
        propertyActions[n] = action;
    }
}

// Flat and auto-filled, the button shows its palette's Button colour as a swatch; both are undone
// when it is released. The label gets no connection and is replaced on every call, also by null.
void QZOVCharSettingsMediator::setColorButton(int n, QPushButton *button, QWidget *label)
{
    if (!validIndex(n))
        return;
    QPushButton *old = colorButtons[n].data();
    if (old && old != button) {
        old->setFlat(false);
        old->setAutoFillBackground(false);
        disconnect(old, &QPushButton::clicked, this, &QZOVCharSettingsMediator::selectColor);
        colorButtons[n] = nullptr;
    }
    if (button && button != old) {
        button->setFlat(true);
        button->setAutoFillBackground(true);
        connect(button, &QPushButton::clicked, this, &QZOVCharSettingsMediator::selectColor,
                Qt::UniqueConnection);
        colorButtons[n] = button;
    }
    labels[n] = label;
}

void QZOVCharSettingsMediator::setSettings(const QZOVCharSettings &s)
{
    for (int n = 1; n < ProfileProperty; ++n) {
        // Numbers 0 and 31 hold no flag and are left out. Show flags of 0x100 check property 10,
        // whose test is 0x300.
        const Property &p = kProperties[n];
        setPropertyState(n, ((p.word == Show ? s.showFlags() : s.guideFlags()) & p.test) != 0);
    }
    for (int n = 0; n < Count; ++n)
        setColor(n, s.color(n));
}

// Bits and colours without a visible control keep what s held on entry, so the caller passes in
// settings that are already filled.
void QZOVCharSettingsMediator::getSettings(QZOVCharSettings &s) const
{
    for (int n : kReadOrder) {
        bool ok = false;
        const bool checked = propertyState(n, &ok);
        if (!ok)
            continue;
        if (kProperties[n].word == Show)
            s.setFlag(checked, kProperties[n].mask);
        else
            s.setGuideFlag(checked, kProperties[n].mask);
    }
    for (int n = 0; n < Count; ++n) {
        if (const QPushButton *button = colorButton(n, true))
            s.setColor(n, buttonColor(button));
    }
}

void QZOVCharSettingsMediator::setProfiles(const QZOVCharProfiles &p)
{
    setPropertyState(ProfileProperty, p.currentIndex() == 1);
    setSettings(p.current());
}

// The index is set first, so that the settings fetched and stored below belong to the chosen
// profile. Without a visible profile control, index 0 is chosen.
void QZOVCharSettingsMediator::getProfiles(QZOVCharProfiles &p) const
{
    bool ok = false;
    const bool second = propertyState(ProfileProperty, &ok);
    p.setCurrentIndex(ok && second ? 1 : 0);
    QZOVCharSettings s = p.current();
    getSettings(s);
    p.setCurrent(s);
}

void QZOVCharSettingsMediator::setReducedMode(bool on)
{
    // Looks up hidden objects too, or leaving reduced mode could not find what entering it hid.
    // While hidden, these controls take no part in setSettings and getSettings.
    for (int n : kReducedProperties) {
        if (QAction *action = propertyAction(n, false))
            action->setVisible(!on);
        if (QCheckBox *box = propertyButton(n, false))
            box->setVisible(!on);
    }
    for (int n : kReducedColors) {
        if (QPushButton *button = colorButton(n, false))
            button->setVisible(!on);
        if (QWidget *label = colorLabel(n, false))
            label->setVisible(!on);
    }
}

bool QZOVCharSettingsMediator::propertyState(int n, bool *ok) const
{
    bool valid = true;
    bool checked = false;
    // A visible action is asked before the check box and decides alone if both are bound.
    if (const QAction *action = propertyAction(n, true))
        checked = action->isChecked();
    else if (const QCheckBox *box = propertyButton(n, true))
        checked = box->isChecked();
    else
        valid = false;
    if (ok)
        *ok = valid;
    return checked;
}

bool QZOVCharSettingsMediator::setPropertyState(int n, bool checked)
{
    bool changed = false;
    if (QAction *action = propertyAction(n, true); action && action->isChecked() != checked) {
        action->setChecked(checked);
        changed = true;
    }
    if (QCheckBox *box = propertyButton(n, true); box && box->isChecked() != checked) {
        box->setChecked(checked);
        changed = true;
    }
    return changed;
}

QColor QZOVCharSettingsMediator::color(int n, bool *ok) const
{
    const QPushButton *button = colorButton(n, true);
    if (ok)
        *ok = button != nullptr;
    return button ? buttonColor(button) : QColor();
}

bool QZOVCharSettingsMediator::setColor(int n, const QColor &c)
{
    QPushButton *button = colorButton(n, true);
    if (!c.isValid() || !button)
        return false;
    // Starting from the button's own palette keeps its other colours. Active and Inactive are both
    // set, so the swatch stays the same when the window loses the focus.
    QPalette palette = button->palette();
    palette.setColor(QPalette::Active, QPalette::Button, c);
    palette.setColor(QPalette::Inactive, QPalette::Button, c);
    if (palette == button->palette())
        return false;
    button->setPalette(palette);
    return true;
}

QAction *QZOVCharSettingsMediator::propertyAction(int n, bool visibleOnly) const
{
    return bound(propertyActions, n, visibleOnly);
}

QCheckBox *QZOVCharSettingsMediator::propertyButton(int n, bool visibleOnly) const
{
    return bound(propertyButtons, n, visibleOnly);
}

QPushButton *QZOVCharSettingsMediator::colorButton(int n, bool visibleOnly) const
{
    return bound(colorButtons, n, visibleOnly);
}

QWidget *QZOVCharSettingsMediator::colorLabel(int n, bool visibleOnly) const
{
    return bound(labels, n, visibleOnly);
}

void QZOVCharSettingsMediator::selectColor()
{
    const int n = indexOf(colorButtons, qobject_cast<QPushButton *>(sender()));
    if (n < 0)
        return;
    bool ok = false;
    const QColor initial = color(n, &ok);
    if (!ok || !initial.isValid())
        return;
    // A cancelled dialog returns an invalid colour, which setColor refuses, so neither cancelling
    // nor picking the same colour emits a signal.
    const QColor chosen =
        QColorDialog::getColor(initial, nullptr, QString(), QColorDialog::ShowAlphaChannel);
    if (setColor(n, chosen))
        emit colorChanged(n);
}

void QZOVCharSettingsMediator::tellProperty()
{
    QObject *source = sender();
    int n = -1;
    if (QAction *action = qobject_cast<QAction *>(source))
        n = indexOf(propertyActions, action);
    else if (QCheckBox *box = qobject_cast<QCheckBox *>(source))
        n = indexOf(propertyButtons, box);
    if (n < 0)
        return;
    // Only the number is sent, and only if propertyState can answer for it, since a listener has
    // to ask for the state itself.
    bool ok = false;
    propertyState(n, &ok);
    if (ok)
        emit propertyChanged(n);
}
