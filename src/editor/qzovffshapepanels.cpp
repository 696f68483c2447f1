/*
 * Fills and reads the forms of the shape tools' panels. The constructors connect the widgets to
 * tellParameter and executeFunction, readForm builds a record from the widgets, and writeForm
 * shows a record in them. Parts of a record without a widget, such as a rectangle or a cut point,
 * are put into members by writeForm and copied out by readForm, so they survive the round trip.
 * The stem panel goes further and uses its stored record to switch between sets of values.
 */
#include "qzovffshapepanels.h"

#include "qzovpanelvalidator.h"

#include <QSignalBlocker>

#include <cmath>

QZOVCropParamWidget::QZOVCropParamWidget(QWidget *parent, Qt::WindowFlags flags) : QZOVParameterWidget(parent, flags)
{
    // Either radio button toggles the first, so each change is told once.
    connect(m_ui.m_keep_overlap_radio, &QRadioButton::toggled, this, &QZOVCropParamWidget::tellParameter);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVCropParamWidget::executeFunction);
}

void QZOVCropParamWidget::readForm(CropParam &p)
{
    // Has to come first, as the mode and the rectangle are set on top of it.
    initRecord(p);
    p.mode = m_ui.m_keep_overlap_radio->isChecked() ? 1 : 0;
    p.rect = m_rect;
}

void QZOVCropParamWidget::writeForm(const CropParam &p)
{
    // Written quietly: setParameter announces the record once itself.
    const QSignalBlocker blocker(m_ui.m_keep_overlap_radio);
    // Every mode except 0 selects the first button, so a record with mode 5 is read back as mode
    // 1.
    if (p.mode != 0)
        m_ui.m_keep_overlap_radio->setChecked(true);
    else
        m_ui.m_crop_overlap_radio->setChecked(true);
    m_rect = p.rect;
}

QZOVffFoldParamWidget::QZOVffFoldParamWidget(QWidget *parent, Qt::WindowFlags flags) : QZOVParameterWidget(parent, flags)
{
    QRadioButton *buttons[] = {m_ui.m_left_right_radio,   m_ui.m_top_bottom_radio,    m_ui.m_topleft_bottomright_radio,
                               m_ui.m_bottom_to_top_radio, m_ui.m_left_to_right_radio, m_ui.m_top_to_bottom_radio,
                               m_ui.m_right_to_left_radio, m_ui.m_quadrant1_radio,     m_ui.m_quadrant2_radio,
                               m_ui.m_quadrant3_radio,     m_ui.m_quadrant4_radio};
    // The ids are the parameter values, so the order of the array matters: left-right is 1, bottom
    // to top is 4 and the fourth quadrant is 11. Moving an entry would change the meaning of the
    // records.
    int id = 1;
    for (QRadioButton *button : buttons)
        m_group.addButton(button, id++);
    // buttonClicked answers the user's clicks and not setChecked, so writeForm is not announced
    // from here.
    connect(&m_group, &QButtonGroup::buttonClicked, this, &QZOVffFoldParamWidget::tellParameter);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffFoldParamWidget::executeFunction);
}

void QZOVffFoldParamWidget::readForm(int &p)
{
    // QButtonGroup gives -1 while no button is checked.
    p = m_group.checkedId();
}

void QZOVffFoldParamWidget::writeForm(const int &p)
{
    // An id outside 1 to 11 finds no button and leaves the present choice standing.
    if (QAbstractButton *button = m_group.button(p))
        button->setChecked(true);
}

namespace {

// The overlap as the validator shows it: at most six significant digits.
QString overlapText(const QZOVValidator *validator, float overlap)
{
    return validator->doubleToText(double(overlap));
}

// The bound lies just under the largest float, about 3.4028e38, so the cast cannot overflow. NaN,
// infinity and a converted value such as 1e39 become 0.
float overlapValue(const QZOVValidator *validator, const QString &text)
{
    const double v = validator->textToDouble(text);
    return std::isfinite(v) && std::fabs(v) <= 3.4e38 ? float(v) : 0.0f;
}

} // namespace

QZOVffIDisconParamWidget::QZOVffIDisconParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget(parent, flags)
{
    m_validator = new QZOVValidator(this, QZOVValidator::VT_FLOAT, QZOVValidator::MODE_DEC);
    m_ui.m_overlap_edit->setValidator(m_validator);
    // editingFinished comes on Return or on loss of focus, not on each key and not from setText,
    // so writeForm causes no echo.
    connect(m_ui.m_overlap_edit, &QLineEdit::editingFinished, this, &QZOVffIDisconParamWidget::tellParameter);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffIDisconParamWidget::executeFunction);
}

void QZOVffIDisconParamWidget::readForm(idisconnector_parameter &p)
{
    p.overlap = overlapValue(m_validator, m_ui.m_overlap_edit->text());
    // These are zero until the first writeForm, since the members start at 0.
    p.x1 = m_x1;
    p.y1 = m_y1;
    p.x2 = m_x2;
    p.y2 = m_y2;
}

void QZOVffIDisconParamWidget::writeForm(const idisconnector_parameter &p)
{
    m_ui.m_overlap_edit->setText(overlapText(m_validator, p.overlap));
    m_x1 = p.x1;
    m_y1 = p.y1;
    m_x2 = p.x2;
    m_y2 = p.y2;
}

QZOVffTDisconParamWidget::QZOVffTDisconParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget(parent, flags)
{
    m_validator = new QZOVValidator(this, QZOVValidator::VT_FLOAT, QZOVValidator::MODE_DEC);
    m_ui.m_overlap_edit->setValidator(m_validator);
    connect(m_ui.m_overlap_edit, &QLineEdit::editingFinished, this, &QZOVffTDisconParamWidget::tellParameter);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffTDisconParamWidget::executeFunction);
}

// Works as in the panel above, with one hidden point in place of two.
void QZOVffTDisconParamWidget::readForm(tdisconnector_parameter &p)
{
    p.overlap = overlapValue(m_validator, m_ui.m_overlap_edit->text());
    p.x = m_x;
    p.y = m_y;
}

void QZOVffTDisconParamWidget::writeForm(const tdisconnector_parameter &p)
{
    m_ui.m_overlap_edit->setText(overlapText(m_validator, p.overlap));
    m_x = p.x;
    m_y = p.y;
}

QZOVffXDisconParamWidget::QZOVffXDisconParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget(parent, flags)
{
    // The cut point comes from the mouse alone; the label stays as a title.
    m_ui.m_overlap_edit->hide();
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffXDisconParamWidget::executeFunction);
}

void QZOVffXDisconParamWidget::readForm(midpoint &p)
{
    // No widget adds anything here: the record is the point last written.
    p = m_point;
}

void QZOVffXDisconParamWidget::writeForm(const midpoint &p)
{
    m_point = p;
}

QZOVffConstructParamWidget::QZOVffConstructParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget(parent, flags)
{
    // readForm copies the coordinates and the constrained flag from m_kept, so they need defined
    // values before the first writeForm.
    initRecord(m_kept);
    m_kept.x1 = m_kept.y1 = m_kept.x2 = m_kept.y2 = 0;
    m_kept.constrained = 0;
    m_validator = new QZOVPanelValidator(this, QZOVValidator::VT_BYTE, QZOVValidator::MODE_DEC);
    m_ui.m_polygon_edit->setValidator(m_validator);
    m_ui.m_star_edit->setValidator(m_validator);
    m_group = new QButtonGroup(this);
    QRadioButton *buttons[] = {m_ui.m_triangle_radio, m_ui.m_rectangle_radio, m_ui.m_polygon_radio,
                               m_ui.m_star_radio,     m_ui.m_circle_radio,    m_ui.m_ellipse_radio};
    // The ids are the shape values of the record: triangle is 1, polygon 3, star 4 and ellipse 6.
    int id = 1;
    for (QRadioButton *button : buttons)
        m_group->addButton(button, id++);
    connect(m_group, &QButtonGroup::idClicked, this, &QZOVffConstructParamWidget::tellParameter);
    connect(m_ui.m_polygon_edit, &QLineEdit::editingFinished, this, &QZOVffConstructParamWidget::tellParameter);
    connect(m_ui.m_star_edit, &QLineEdit::editingFinished, this, &QZOVffConstructParamWidget::tellParameter);
    // The drag in the editor runs the tool.
    m_ui.m_exec_button->hide();
}

void QZOVffConstructParamWidget::readForm(ConstructParam &p)
{
    // This is -1 while no shape is checked.
    p.shape = m_group->checkedId();
    p.poly = m_validator->value(m_ui.m_polygon_edit->text());
    p.star = m_validator->value(m_ui.m_star_edit->text());
    p.x1 = m_kept.x1;
    p.y1 = m_kept.y1;
    p.x2 = m_kept.x2;
    p.y2 = m_kept.y2;
    p.constrained = m_kept.constrained;
}

void QZOVffConstructParamWidget::writeForm(const ConstructParam &p)
{
    // A shape outside 1 to 6 leaves the checked button alone, and a later readForm returns that
    // button's id instead of p.shape.
    if (QAbstractButton *button = m_group->button(p.shape))
        button->setChecked(true);
    m_ui.m_polygon_edit->setText(m_validator->intToText(p.poly));
    m_ui.m_star_edit->setText(m_validator->intToText(p.star));
    // Kept whole, although readForm takes only the coordinates and the flag from it; the shape and
    // the two numbers are read from the widgets.
    m_kept = p;
}

QZOVStemAdjustParamWidget::QZOVStemAdjustParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget(parent, flags)
{
    m_validator = new QZOVPanelValidator(this, QZOVValidator::VT_FLOAT, QZOVValidator::MODE_DEC);
    // clicked comes once for each choice of the user. toggled would come twice, for the button
    // going off and the one going on, and also from the setChecked calls in writeForm.
    for (QRadioButton *button : {m_ui.m_relative_radio, m_ui.m_absolute_radio, m_ui.m_fixed_radio})
        connect(button, &QRadioButton::clicked, this, &QZOVStemAdjustParamWidget::onTypeChanged);
    for (int n = 0; n < 5; ++n) {
        edit(n)->setValidator(m_validator);
        connect(edit(n), &QLineEdit::editingFinished, this, &QZOVStemAdjustParamWidget::onValueChanged);
    }
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVStemAdjustParamWidget::executeFunction);
    // readForm starts from m_stored and writeForm shows it, so it must be cleared before either
    // runs.
    stemadjust_clear(&m_stored);
    writeForm(m_stored);
}

QZOVValidator *QZOVStemAdjustParamWidget::validator() const
{
    return m_validator;
}

// n must be 0 to 4. The order has to match that of the five values behind stemadjust_values,
// because readForm and writeForm use one index for both.
QLineEdit *QZOVStemAdjustParamWidget::edit(int n) const
{
    QLineEdit *edits[] = {m_ui.m_horstraight_edit, m_ui.m_verstraight_edit, m_ui.m_horcurve_edit,
                          m_ui.m_vercurve_edit, m_ui.m_diastraight_edit};
    return edits[n];
}

// The answer is 2 for the fixed button, and also when no button is checked.
int QZOVStemAdjustParamWidget::checkedType() const
{
    if (m_ui.m_relative_radio->isChecked())
        return 0;
    return m_ui.m_absolute_radio->isChecked() ? 1 : 2;
}

void QZOVStemAdjustParamWidget::readForm(StemAdjustParam &p)
{
    // Only the five values that stemadjust_values gives for the checked type are overwritten
    // below; the rest of the record comes from here.
    p = m_stored;
    p.type = checkedType();
    int32_t *values = stemadjust_values(&p, p.type);
    for (int n = 0; n < 5; ++n) {
        const QString text = edit(n)->text();
        // For example, 87.5 is stored as 8750, 0.125 as 13 and -0.125 as -12, since floor after
        // adding a half moves halves upwards.
        if (p.type == 0) {
            // Hundredths of a percent, halves rounded up.
            const double hundredths = std::floor(m_validator->textToDouble(text) * 100.0 + 0.5);
            // The limit of 2e9 lies below the int32 maximum of 2147483647, so the cast cannot
            // overflow. NaN, infinity and larger values give 0.
            values[n] = std::isfinite(hundredths) && std::fabs(hundredths) < 2e9 ? int32_t(hundredths) : 0;
        } else {
            values[n] = m_validator->value(text);
        }
    }
}

void QZOVStemAdjustParamWidget::writeForm(const StemAdjustParam &p)
{
    // stemadjust_values takes a pointer to a record that is not const, so the lookup runs on a
    // copy.
    StemAdjustParam shown = p;
    // When the lookup gives null for a type, the form stays as it was, but the record is still
    // stored below.
    if (int32_t *values = stemadjust_values(&shown, p.type)) {
        // Type 0 holds hundredths of a percent and is edited as a fraction, the other types as
        // whole numbers: a stored 8750 is shown as the number 87.5 for type 0 and as 8750 for
        // types 1 and 2.
        m_validator->setType(p.type == 0 ? QZOVValidator::VT_FLOAT : QZOVValidator::VT_SHORT);
        m_ui.m_relative_radio->setChecked(p.type == 0);
        m_ui.m_absolute_radio->setChecked(p.type == 1);
        m_ui.m_fixed_radio->setChecked(p.type == 2);
        for (int n = 0; n < 5; ++n) {
            edit(n)->setText(p.type == 0 ? m_validator->doubleToText(values[n] / 100.0)
                                         : m_validator->intToText(values[n]));
        }
    }
    m_stored = p;
}

// Takes the values from m_stored and not from the edits, because the edits still show those of the
// previous type and would be taken for the new one's. writeForm must run before tellParameter, so
// that the form already shows the new type when the change is told.
void QZOVStemAdjustParamWidget::onTypeChanged()
{
    StemAdjustParam p = m_stored;
    p.type = checkedType();
    writeForm(p);
    tellParameter();
}

// Reading and writing back puts the typed text into m_stored, from which onTypeChanged builds its
// record, and shows the number as it was rounded.
void QZOVStemAdjustParamWidget::onValueChanged()
{
    StemAdjustParam p;
    stemadjust_clear(&p);
    readForm(p);
    writeForm(p);
    tellParameter();
}

QZOVGlAdjustParamWidget::QZOVGlAdjustParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget(parent, flags)
{
    // Whatever gladjust_defaults does not set is zero because of this.
    std::memset(&m_stored, 0, sizeof(m_stored));
    gladjust_defaults(&m_stored);
    // Shown before the connections exist. The font line box is connected by toggled, which
    // setChecked also emits, so the first display would otherwise be announced.
    writeForm(m_stored);
    for (QRadioButton *button : {m_ui.m_horizontal_checkbox, m_ui.m_vertical_checkbox, m_ui.m_orthogonal_checkbox,
                                 m_ui.m_intersect_checkbox})
        connect(button, &QRadioButton::clicked, this, &QZOVGlAdjustParamWidget::tellParameter);
    connect(m_ui.m_include_hori_fontlines, &QCheckBox::toggled, this, &QZOVGlAdjustParamWidget::tellParameter);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVGlAdjustParamWidget::executeFunction);
}

void QZOVGlAdjustParamWidget::readForm(ZovGlAdjustParam &p)
{
    p = m_stored;
    QRadioButton *buttons[] = {m_ui.m_horizontal_checkbox, m_ui.m_vertical_checkbox, m_ui.m_orthogonal_checkbox,
                               m_ui.m_intersect_checkbox};
    // The first checked button in array order gives the mode, 1 to 4; it stays 0 when none is
    // checked.
    p.mode = 0;
    for (int n = 0; n < 4 && !p.mode; ++n) {
        if (buttons[n]->isChecked())
            p.mode = n + 1;
    }
    p.includeFontLines = m_ui.m_include_hori_fontlines->isChecked() ? 1 : 0;
}

void QZOVGlAdjustParamWidget::writeForm(const ZovGlAdjustParam &p)
{
    QRadioButton *buttons[] = {m_ui.m_horizontal_checkbox, m_ui.m_vertical_checkbox, m_ui.m_orthogonal_checkbox,
                               m_ui.m_intersect_checkbox};
    // Radio buttons exclude each other only while one is checked; clearing
    // all of them needs the exclusivity off for a moment.
    for (QRadioButton *button : buttons)
        button->setAutoExclusive(false);
    // Mode 3 checks the orthogonal button, at index 2. Mode 0, or one outside 1 to 4, clears all
    // four.
    for (int n = 0; n < 4; ++n)
        buttons[n]->setChecked(p.mode == n + 1);
    for (QRadioButton *button : buttons)
        button->setAutoExclusive(true);
    // Only the value 1 checks the box; any other number is read back as 0.
    m_ui.m_include_hori_fontlines->setChecked(p.includeFontLines == 1);
    m_stored = p;
}

QZOVffItalicParamWidget::QZOVffItalicParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget(parent, flags)
{
    m_ui.m_angle_edit->setValidator(new QZOVValidator(this, QZOVValidator::VT_FLOAT, QZOVValidator::MODE_DEC));
    connect(m_ui.m_angle_edit, &QLineEdit::editingFinished, this, &QZOVffItalicParamWidget::tellParameter);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffItalicParamWidget::executeFunction);
}

void QZOVffItalicParamWidget::readForm(double &angle)
{
    // The constructor keeps no pointer to the validator, so it is fetched back from the edit. If
    // the cast fails, the angle is 0.
    const auto *validator = qobject_cast<const QZOVValidator *>(m_ui.m_angle_edit->validator());
    angle = validator ? boundedItalicAngle(validator->textToDouble(m_ui.m_angle_edit->text())) : 0.0;
}

void QZOVffItalicParamWidget::writeForm(const double &angle)
{
    const auto *validator = qobject_cast<const QZOVValidator *>(m_ui.m_angle_edit->validator());
    // The bound is applied on the way in as well as in readForm, so an angle beyond it is already
    // shown as the bounded one.
    if (validator)
        m_ui.m_angle_edit->setText(validator->doubleToText(boundedItalicAngle(angle)));
}
