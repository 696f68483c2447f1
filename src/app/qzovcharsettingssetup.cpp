#include "qzovcharsettingssetup.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QPalette>
#include <QPushButton>

#include <initializer_list>
#include <type_traits>

namespace {

enum Word { Show, Guide, Profile };

struct Property {
    Word word;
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
constexpr int kReducedColors[] = {28, 29, 25, 26, 27, 22, 23, 21, 24, 17, 30, 31};

bool validIndex(int n)
{
    return n >= 0 && n < QZOVCharSettingsMediator::Count;
}

bool shown(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return parent ? widget->isVisibleTo(parent) : !widget->isHidden();
}

template <typename T>
T *bound(const QPointer<T> *table, int n, bool visibleOnly)
{
    if (!validIndex(n))
        return nullptr;
    T *object = table[n].data();
    if (object && visibleOnly) {
        if constexpr (std::is_same_v<T, QAction>) {
            if (!object->isVisible())
                return nullptr;
        } else if (!shown(object)) {
            return nullptr;
        }
    }
    return object;
}

template <typename T>
int indexOf(const QPointer<T> *table, const QObject *object)
{
    for (int n = 0; object && n < QZOVCharSettingsMediator::Count; ++n) {
        if (table[n] == object)
            return n;
    }
    return -1;
}

QColor buttonColor(const QPushButton *button)
{
    return button->palette().color(QPalette::Active, QPalette::Button);
}

// The page shows only what its check boxes set, and always the filled
// outline under a glyph's status text.
void clearForPage(QZOVCharSettings &s)
{
    s.setShowFlags(0x800000);
    s.setGuideFlags(0);
}

} // namespace

QZOVCharSettingsMediator::QZOVCharSettingsMediator() = default;

void QZOVCharSettingsMediator::setPropertyButton(int n, QCheckBox *box)
{
    if (!validIndex(n))
        return;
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
        const Property &p = kProperties[n];
        setPropertyState(n, ((p.word == Show ? s.showFlags() : s.guideFlags()) & p.test) != 0);
    }
    for (int n = 0; n < Count; ++n)
        setColor(n, s.color(n));
}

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
    bool ok = false;
    propertyState(n, &ok);
    if (ok)
        emit propertyChanged(n);
}

QZOVCharSettingsSetup::QZOVCharSettingsSetup(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setupUi(this);

    const struct {
        int n;
        QCheckBox *box;
    } properties[] = {
        {2, m_image_checkbox},        {3, m_outline_checkbox},  {4, m_points_checkbox},
        {5, m_numbers_checkbox},      {6, m_numberscnt_checkbox}, {9, m_baseline_checkbox},
        {22, m_largelsbrsb_checkbox}, {10, m_adsc_checkbox},    {11, m_typoadsc_checkbox},
        {12, m_winadsc_checkbox},     {23, m_hinting_checkbox}, {21, m_winding_checkbox},
        {31, m_secondary_checkbox},
    };
    for (const auto &p : properties)
        m_mediator.setPropertyButton(p.n, p.box);

    const struct {
        int n;
        QPushButton *button;
        QWidget *label;
    } colors[] = {
        {1, m_image_color_button, m_image_color_label},
        {2, m_contour_color_button, m_contour_color_label},
        {3, m_start_point_color_button, m_start_point_color_label},
        {4, m_anchor_point_color_button, m_anchor_point_color_label},
        {5, m_soft_anchor_point_color_button, m_soft_anchor_point_color_label},
        {6, m_control_point_color_button, m_control_point_color_label},
        {7, m_point_number_color_button, m_point_number_color_label},
        {10, m_side_bearings_color_button, m_side_bearings_color_label},
        {11, m_base_line_color_button, m_base_line_color_label},
        {12, m_adsc_color_button, m_adsc_color_label},
        {13, m_typoadsc_color_button, m_typoadsc_color_label},
        {14, m_winadsc_color_button, m_winadsc_color_label},
        {21, m_grid_color_button, m_grid_color_label},
        {22, m_hguide_color_button, m_hguide_color_label},
        {23, m_vguide_color_button, m_vguide_color_label},
        {24, m_cguide_color_button, m_cguide_color_label},
        {25, m_stemHV_color_button, m_stemHV_color_label},
        {26, m_stemD_color_button, m_stemD_color_label},
        {27, m_stemC_color_button, m_stemC_color_label},
        {28, m_inflection_color_button, m_inflection_color_label},
        {29, m_flatcurve_color_button, m_flatcurve_color_label},
        {17, m_selection_color_button, m_selection_color_label},
    };
    for (const auto &c : colors)
        m_mediator.setColorButton(c.n, c.button, c.label);

    // The target colours belong to the target outline's own settings.
    for (QWidget *target : std::initializer_list<QWidget *>{m_trgimage_color_button, m_trgimage_color_label,
                                                          m_trgoutline_color_button, m_trgoutline_color_label})
        target->hide();

    connect(&m_mediator, &QZOVCharSettingsMediator::propertyChanged, this,
            &QZOVCharSettingsSetup::onPropertyChanged);
    connect(&m_mediator, &QZOVCharSettingsMediator::colorChanged, this,
            &QZOVCharSettingsSetup::onColorChanged);
}

void QZOVCharSettingsSetup::setReducedMode(bool on)
{
    m_mediator.setReducedMode(on);
}

void QZOVCharSettingsSetup::setSettings(const QZOVCharSettings &s)
{
    m_mediator.setSettings(s);
}

void QZOVCharSettingsSetup::getSettings(QZOVCharSettings &s)
{
    clearForPage(s);
    m_mediator.getSettings(s);
}

void QZOVCharSettingsSetup::setProfiles(const QZOVCharProfiles &p)
{
    m_profiles = p;
    m_mediator.setProfiles(m_profiles);
}

void QZOVCharSettingsSetup::getProfiles(QZOVCharProfiles &p)
{
    p = m_profiles;
    QZOVCharSettings s = p.current();
    clearForPage(s);
    p.setCurrent(s);
    m_mediator.getProfiles(p);
}

void QZOVCharSettingsSetup::onPropertyChanged(int n)
{
    if (n != QZOVCharSettingsMediator::ProfileProperty) {
        getProfiles(m_profiles);
        return;
    }
    // The user switched profiles: show the other one as it was kept.
    QZOVCharProfiles selected;
    getProfiles(selected);
    m_profiles.setCurrentIndex(selected.currentIndex());
    m_mediator.setProfiles(m_profiles);
}

void QZOVCharSettingsSetup::onColorChanged(int)
{
    getProfiles(m_profiles);
}
