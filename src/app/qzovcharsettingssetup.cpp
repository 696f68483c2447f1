/*
 * Connects the form's check boxes and colour buttons to a settings mediator and keeps a profile
 * set behind the page. The constructor registers each control under a number, then listens for
 * changes. Single settings go straight through the mediator, while profiles are also held in
 * m_profiles. The two slots keep that copy in step with the page, so that edits are still there
 * after a switch between profiles.
 */
#include "qzovcharsettingssetup.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QPalette>
#include <QPushButton>

namespace {

// The page shows only what its check boxes set, and always the filled
// outline under a glyph's status text.
void clearForPage(QZOVCharSettings &s)
{
    // Both flag words are replaced, so bits from the caller's record are gone before the mediator
    // fills it.
    s.setShowFlags(0x800000);
    s.setGuideFlags(0);
}

} // namespace

QZOVCharSettingsSetup::QZOVCharSettingsSetup(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    // Has to come first: it creates the widgets whose pointers the tables below copy.
    setupUi(this);

    // The numbers are the mediator's property numbers, not positions in the form; they have gaps
    // and need not be in order.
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

    // Colours are numbered apart from the properties: 2 is the image check box above but the
    // contour colour here.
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

    // Connected after all controls are registered, so nothing signalled during registration
    // reaches the slots.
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
    // Clearing must come before the mediator's turn; done afterwards it would wipe out the flags
    // just collected.
    clearForPage(s);
    m_mediator.getSettings(s);
}

void QZOVCharSettingsSetup::setProfiles(const QZOVCharProfiles &p)
{
    // The copy is kept because onPropertyChanged() needs the profiles that are not on show.
    m_profiles = p;
    m_mediator.setProfiles(m_profiles);
}

void QZOVCharSettingsSetup::getProfiles(QZOVCharProfiles &p)
{
    // Starting from the kept set preserves the profiles not on show; only the current one is
    // cleared and refilled. The slots pass m_profiles itself, which makes this a harmless
    // self-assignment.
    p = m_profiles;
    QZOVCharSettings s = p.current();
    clearForPage(s);
    p.setCurrent(s);
    m_mediator.getProfiles(p);
}

void QZOVCharSettingsSetup::onPropertyChanged(int n)
{
    // Anything but a profile switch is an ordinary edit and is stored in the current profile at
    // once.
    if (n != QZOVCharSettingsMediator::ProfileProperty) {
        getProfiles(m_profiles);
        return;
    }
    // The user switched profiles: show the other one as it was kept.
    QZOVCharProfiles selected;
    // Only the index is taken from this temporary set. The control values gathered with it are
    // dropped, since storing them would overwrite the kept values of a profile.
    getProfiles(selected);
    m_profiles.setCurrentIndex(selected.currentIndex());
    m_mediator.setProfiles(m_profiles);
}

void QZOVCharSettingsSetup::onColorChanged(int)
{
    // The colour number is ignored: whichever colour changed, the whole page is collected again.
    getProfiles(m_profiles);
}
