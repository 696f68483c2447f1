/*
 * Carries values between the widgets of two tool panels and their parameter records. User changes
 * arrive at tellParameter(); readForm() builds a record from the widgets, and writeForm() fills
 * the widgets with their signals blocked, so that showing a record is not taken for an edit. The
 * contouring panel walks tables of member pointers, which keeps wiring, reading and writing on the
 * same set of fields. The Hidden Lines panel maps four radio buttons to one number.
 */
#include "qzovffcontouringpanels.h"

#include <QSignalBlocker>

#include <array>

namespace {

// Ties a record field to its line edit through member pointers. One more row in kDistances is
// wired, read and written without further code.
struct Distance {
    float CN_PARAM::*field;
    QLineEdit *Ui::QZOVffCnSetup::*edit;
    float start; // what an empty or unreadable text gives
};
const Distance kDistances[] = {
    {&CN_PARAM::contour1x, &Ui::QZOVffCnSetup::m_contour1_x_edit, 0},
    {&CN_PARAM::contour1y, &Ui::QZOVffCnSetup::m_contour1_y_edit, 0},
    {&CN_PARAM::contour2x, &Ui::QZOVffCnSetup::m_contour2_x_edit, 0},
    {&CN_PARAM::contour2y, &Ui::QZOVffCnSetup::m_contour2_y_edit, 0},
    {&CN_PARAM::contour3x, &Ui::QZOVffCnSetup::m_contour3_x_edit, 0},
    {&CN_PARAM::contour3y, &Ui::QZOVffCnSetup::m_contour3_y_edit, 0},
    {&CN_PARAM::factor_x, &Ui::QZOVffCnSetup::m_factorx_edit, 1},
    {&CN_PARAM::factor_y, &Ui::QZOVffCnSetup::m_factory_edit, 1},
};

// The same pairing for flags, which are stored as 0 or 1.
struct Check {
    int32_t CN_PARAM::*field;
    QCheckBox *Ui::QZOVffCnSetup::*box;
};
const Check kChecks[] = {
    {&CN_PARAM::keep_original, &Ui::QZOVffCnSetup::m_keep_original_checkbox},
    {&CN_PARAM::remove_overlaps, &Ui::QZOVffCnSetup::m_remove_overlaps_checkbox},
    {&CN_PARAM::keep_baseline, &Ui::QZOVffCnSetup::m_keep_baseline_checkbox},
};

// Hidden Lines buttons by value 0 to 3.
std::array<QRadioButton *, 4> modeButtons(Ui::QZOVffHlSetup &ui)
{
    // The position in the array is the parameter value, so the order here must follow the meaning
    // of the modes.
    return {ui.m_intersect_radio, ui.m_1minus2_radio, ui.m_2minus1_radio, ui.m_union_radio};
}

} // namespace

QZOVffCnParamWidget::QZOVffCnParamWidget(QWidget *parent, Qt::WindowFlags flags) : QZOVParameterWidget(parent, flags)
{
    for (const Distance &d : kDistances)
        connect(m_ui.*d.edit, &QLineEdit::editingFinished, this, &QZOVffCnParamWidget::tellParameter);
    for (const Check &c : kChecks)
        connect(m_ui.*c.box, &QCheckBox::toggled, this, &QZOVffCnParamWidget::tellParameter);
    // One change of choice toggles two buttons, the one let go and the one taken, so
    // tellParameter() is called for both.
    for (QRadioButton *r : {m_ui.m_radio_corners_no_treatment, m_ui.m_radio_corners_cut, m_ui.m_radio_corners_round})
        connect(r, &QRadioButton::toggled, this, &QZOVffCnParamWidget::tellParameter);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffCnParamWidget::executeFunction);
}

void QZOVffCnParamWidget::readForm(CN_PARAM &p)
{
    for (const Distance &d : kDistances) {
        bool ok = false;
        const QString text = (m_ui.*d.edit)->text();
        const float v = text.toFloat(&ok);
        // toFloat() reads the C locale, with a point as decimal sign. The text "1,5" therefore
        // fails and gives 0 for a contour distance and 1 for a factor.
        p.*d.field = !text.isEmpty() && ok ? v : d.start;
    }
    for (const Check &c : kChecks)
        p.*c.field = (m_ui.*c.box)->isChecked() ? 1 : 0;
    // The button for no treatment has no field of its own: it is the case where both flags are 0.
    p.corners_cut = m_ui.m_radio_corners_cut->isChecked() ? 1 : 0;
    p.corners_round = m_ui.m_radio_corners_round->isChecked() ? 1 : 0;
}

void QZOVffCnParamWidget::writeForm(const CN_PARAM &p)
{
    const QSignalBlocker block(this);
    const QSignalBlocker blockNone(m_ui.m_radio_corners_no_treatment);
    const QSignalBlocker blockCut(m_ui.m_radio_corners_cut);
    const QSignalBlocker blockRound(m_ui.m_radio_corners_round);
    // Values are shown with six significant digits, so 12.34567 appears as 12.3457.
    for (const Distance &d : kDistances) {
        const QSignalBlocker blockEdit(m_ui.*d.edit);
        (m_ui.*d.edit)->setText(QString::number(double(p.*d.field), 'g', 6));
    }
    for (const Check &c : kChecks) {
        const QSignalBlocker blockBox(m_ui.*c.box);
        (m_ui.*c.box)->setChecked(p.*c.field != 0);
    }
    // A checked exclusive radio button ignores setChecked(false). With both flags 0, the third
    // button has to be checked first to release the other two.
    if (!p.corners_cut && !p.corners_round)
        m_ui.m_radio_corners_no_treatment->setChecked(true);
    m_ui.m_radio_corners_cut->setChecked(p.corners_cut != 0);
    m_ui.m_radio_corners_round->setChecked(p.corners_round != 0);
}

QZOVffHlParamWidget::QZOVffHlParamWidget(QWidget *parent, Qt::WindowFlags flags) : QZOVParameterWidget(parent, flags)
{
    for (QRadioButton *b : modeButtons(m_ui))
        connect(b, &QRadioButton::toggled, this, &QZOVffHlParamWidget::tellParameter);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffHlParamWidget::executeFunction);
}

void QZOVffHlParamWidget::readForm(long &p)
{
    // Each checked button sets the bit of its value, and only a single bit finds a match below.
    // Button 2 alone gives 4 and p = 2; buttons 1 and 3 together would give 10, which matches
    // nothing, so p stays -1.
    int bits = 0;
    const auto buttons = modeButtons(m_ui);
    for (int v = 0; v < 4; ++v)
        if (buttons[size_t(v)]->isChecked())
            bits |= 1 << v;
    p = -1;
    for (int v = 0; v < 4; ++v)
        if (bits == 1 << v)
            p = v;
}

void QZOVffHlParamWidget::writeForm(const long &p)
{
    const QSignalBlocker block(this);
    // An exclusive radio button cannot be unchecked directly, so a value
    // without a button (-1 none) would keep the old choice showing and
    // announced: exclusivity is lifted while each one is set.
    for (int v = 0; v < 4; ++v) {
        QRadioButton *b = modeButtons(m_ui)[size_t(v)];
        const QSignalBlocker blockButton(b);
        b->setAutoExclusive(false);
        b->setChecked(v == p);
        b->setAutoExclusive(true);
    }
}
