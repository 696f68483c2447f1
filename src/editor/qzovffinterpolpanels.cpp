/*
 * Carries one interpolation record between its fields and the widgets of two panels. A record
 * enters through writeForm and leaves through readForm, and each panel keeps in m_stored the
 * fields it has no widget for, so they survive the trip through it. Changes by the user end in
 * tellParameter, the buttons in executeFunction or cancelFunction. In the control panel the
 * sliders hold the values: a finished edit only moves its slider, and the slider's slot then
 * rewrites the edit and announces the change.
 */
#include "qzovffinterpolpanels.h"

#include "qzovffcharselector.h"
#include "qzovvalidator.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

QZOVffInterpolParamWidget::QZOVffInterpolParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget(parent, flags)
{
    m_selectors[0] = new QZOVffCharSelector(this, m_ui.m_font1_combo, m_ui.m_fontindex1_combo, m_ui.m_font_button,
                                            m_ui.m_gid1_charwidget, m_ui.m_gid1_scroll, m_ui.m_gid1_edit,
                                            m_ui.m_code1_edit, m_ui.m_gid1_label, m_ui.m_code1_label);
    m_selectors[1] = new QZOVffCharSelector(this, m_ui.m_font2_combo, m_ui.m_fontindex2_combo, nullptr,
                                            m_ui.m_gid2_charwidget, m_ui.m_gid2_scroll, m_ui.m_gid2_edit,
                                            m_ui.m_code2_edit, m_ui.m_gid2_label, m_ui.m_code2_label);
    for (QZOVffCharSelector *selector : m_selectors) {
        selector->setFlag(true, QZOVffCharSelector::ContourSelection);
        connect(selector, &QZOVffCharSelector::fontSelChanged, this, &QZOVffInterpolParamWidget::tellParameter);
        connect(selector, &QZOVffCharSelector::gidSelChanged, this, &QZOVffInterpolParamWidget::tellParameter);
        connect(selector, &QZOVffCharSelector::contourSelChanged, this, &QZOVffInterpolParamWidget::tellParameter);
    }
    // setChecked does not fire clicked, so writeForm can set both boxes without a signal blocker.
    connect(m_ui.m_complex_checkbox, &QCheckBox::clicked, this, &QZOVffInterpolParamWidget::tellParameter);
    connect(m_ui.m_inglyph_checkbox, &QCheckBox::clicked, this, &QZOVffInterpolParamWidget::tellParameter);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffInterpolParamWidget::executeFunction);
}

// Fills every part of the record this panel knows: fonts, glyphs and contours from the selectors,
// two flags from the boxes, and the rest from m_stored.
void QZOVffInterpolParamWidget::readForm(QZOVffInterpolParameter &p)
{
    for (int n = 0; n < 2; ++n) {
        const QZOVffCharSelector *selector = m_selectors[n];
        p.file[n] = selector->fileNode();
        // Without a file the index is 0, and a negative index from the selector also becomes 0.
        p.fontIndex[n] = p.file[n] ? std::max(selector->fontIndex(), 0) : 0;
        const ZOVGid gid = selector->gid();
        // The glyph number must fit an int32_t; an invalid or larger one is recorded as -1, which
        // writeForm takes as no glyph to set.
        p.gid[n] = gid.isValid() && gid.number() >= 0 && gid.number() <= INT32_MAX ? int32_t(gid.number()) : -1;
        p.contours[n].clear();
        const QZOVOutlineSelection contours = selector->contours();
        // A selection in another mode than Contours leaves the record's contour list empty.
        if (contours.mode() == QZOVOutlineSelection::Contours)
            p.contours[n] = contours;
    }
    // Only the two bits with a box here are replaced. A stored SameFactors bit, which belongs to
    // the control panel, passes through unchanged.
    p.flags = (m_stored.flags & ~(QZOVffInterpolParameter::Complex | QZOVffInterpolParameter::InGlyph)) |
              (m_ui.m_complex_checkbox->isChecked() ? QZOVffInterpolParameter::Complex : 0) |
              (m_ui.m_inglyph_checkbox->isChecked() ? QZOVffInterpolParameter::InGlyph : 0);
    p.fx = m_stored.fx;
    p.fy = m_stored.fy;
    p.dx = m_stored.dx;
    p.dy = m_stored.dy;
    p.bodysize = m_stored.bodysize;
}

// Shows the record and remembers what has no widget here. A missing file or a glyph of -1 leaves
// the selector's present choice, while the contours are replaced in any case.
void QZOVffInterpolParamWidget::writeForm(const QZOVffInterpolParameter &p)
{
    for (int n = 0; n < 2; ++n) {
        QZOVffCharSelector *selector = m_selectors[n];
        // The selector's three signals lead to tellParameter, so without the blocker a
        // half-written form would be announced as a change by the user.
        const QSignalBlocker blocker(selector);
        // A closed file reads as none and leaves the choice as it is.
        if (p.file[n])
            selector->setFontSel(p.file[n], uint(std::max(p.fontIndex[n], 0)));
        if (p.gid[n] >= 0)
            selector->setGid(uint(p.gid[n]));
        // Starting from an empty selection in Contours mode means that a record without contours
        // clears the ones shown before.
        QZOVOutlineSelection contours(QZOVOutlineSelection::Contours);
        contours.add(p.contours[n]);
        selector->setContours(contours);
    }
    m_ui.m_complex_checkbox->setChecked(p.flags & QZOVffInterpolParameter::Complex);
    m_ui.m_inglyph_checkbox->setChecked(p.flags & QZOVffInterpolParameter::InGlyph);
    m_stored.fx = p.fx;
    m_stored.fy = p.fy;
    m_stored.dx = p.dx;
    m_stored.dy = p.dy;
    m_stored.bodysize = p.bodysize;
    m_stored.flags = p.flags;
}

// Bit 0 of the state enables the button and bit 1 the selectors, so a state of 1 allows running
// with the glyph choice locked.
void QZOVffInterpolParamWidget::applyExecutableState(int state)
{
    m_ui.m_exec_button->setEnabled(state & 1);
    for (QZOVffCharSelector *selector : m_selectors)
        selector->setWidgetsEnabled(state & 2);
}

QZOVffInterpolControl::QZOVffInterpolControl(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget(parent, flags)
{
    // One validator serves all four edits, and the slots also use it to turn numbers into text and
    // back. Qt holds back editingFinished while the validator does not accept the text.
    m_validator = new QZOVValidator(this, QZOVValidator::VT_FLOAT, QZOVValidator::MODE_DEC);
    for (QLineEdit *edit : {m_ui.m_fx_edit, m_ui.m_fy_edit, m_ui.m_dx_edit, m_ui.m_dy_edit})
        edit->setValidator(m_validator);
    connect(m_ui.m_fx_slider, &QSlider::valueChanged, this, &QZOVffInterpolControl::onFxSliderMoved);
    connect(m_ui.m_fy_slider, &QSlider::valueChanged, this, &QZOVffInterpolControl::onFySliderMoved);
    connect(m_ui.m_dx_slider, &QSlider::valueChanged, this, &QZOVffInterpolControl::onDxSliderMoved);
    connect(m_ui.m_dy_slider, &QSlider::valueChanged, this, &QZOVffInterpolControl::onDySliderMoved);
    connect(m_ui.m_fx_edit, &QLineEdit::editingFinished, this, &QZOVffInterpolControl::onFxEditFinished);
    connect(m_ui.m_fy_edit, &QLineEdit::editingFinished, this, &QZOVffInterpolControl::onFyEditFinished);
    connect(m_ui.m_dx_edit, &QLineEdit::editingFinished, this, &QZOVffInterpolControl::onDxEditFinished);
    connect(m_ui.m_dy_edit, &QLineEdit::editingFinished, this, &QZOVffInterpolControl::onDyEditFinished);
    connect(m_ui.m_fxy_checkbox, &QCheckBox::toggled, this, &QZOVffInterpolControl::onFxyCheckToggled);
    connect(m_ui.m_dialog_button_box->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
            &QZOVffInterpolControl::executeFunction);
    connect(m_ui.m_dialog_button_box->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &QZOVffInterpolControl::cancelFunction);
}

// Picks the first usable size: the record's own, then the em of the first font, then that of the
// second, then the fixed fallback. The result feeds the range of the offset sliders.
int QZOVffInterpolControl::effectiveBodySize(const QZOVffInterpolParameter &p)
{
    // Twice the size must still be an int.
    const int largest = 1 << 24;
    if (p.bodysize > 0)
        return std::min(p.bodysize, largest);
    for (int n = 0; n < 2; ++n) {
        const double em = fontEm(p.file[n], p.fontIndex[n]);
        if (em > 0)
            return int(std::min(em, double(largest)));
    }
    return 15000;
}

void QZOVffInterpolControl::readForm(QZOVffInterpolParameter &p)
{
    // Starting from the stored record keeps the files, glyphs, contours and body size, for which
    // this panel has no widgets.
    p = m_stored;
    p.fx = m_ui.m_fx_slider->value();
    p.fy = m_ui.m_fy_slider->value();
    p.dx = m_ui.m_dx_slider->value();
    p.dy = m_ui.m_dy_slider->value();
    p.flags = (m_stored.flags & ~QZOVffInterpolParameter::SameFactors) |
              (m_ui.m_fxy_checkbox->isChecked() ? QZOVffInterpolParameter::SameFactors : 0);
}

void QZOVffInterpolControl::writeForm(const QZOVffInterpolParameter &p)
{
    // Only the panel's own announcements are held back: the sliders still
    // update their edits.
    const QSignalBlocker blocker(this);
    m_stored = p;
    // The ranges must be set before the values, because a slider clamps a value to its present
    // range. A body size of 1000 gives -2000 to 2000, and the fallback of 15000 gives -30000 to
    // 30000.
    const int range = 2 * effectiveBodySize(p);
    m_ui.m_dx_slider->setRange(-range, range);
    m_ui.m_dy_slider->setRange(-range, range);
    m_ui.m_fx_slider->setValue(p.fx);
    m_ui.m_fy_slider->setValue(p.fy);
    m_ui.m_dx_slider->setValue(p.dx);
    m_ui.m_dy_slider->setValue(p.dy);
    // A slider that kept its value told its edit nothing: every edit shows
    // its slider, the first record included.
    m_ui.m_fx_edit->setText(m_validator->doubleToText(m_ui.m_fx_slider->value() / 100.0));
    m_ui.m_fy_edit->setText(m_validator->doubleToText(m_ui.m_fy_slider->value() / 100.0));
    m_ui.m_dx_edit->setText(m_validator->doubleToText(m_ui.m_dx_slider->value()));
    m_ui.m_dy_edit->setText(m_validator->doubleToText(m_ui.m_dy_slider->value()));
    m_ui.m_fxy_checkbox->setChecked(p.flags & QZOVffInterpolParameter::SameFactors);
}

// Common path of both factor sliders. A slider counts hundredths, so a position of 150 shows as
// 1.5 in the edit. With the box checked, the other slider and its edit take the same value.
void QZOVffInterpolControl::factorMoved(QSlider *from, QLineEdit *fromEdit, QSlider *to, QLineEdit *toEdit)
{
    const QString text = m_validator->doubleToText(from->value() / 100.0);
    fromEdit->setText(text);
    if (m_ui.m_fxy_checkbox->isChecked()) {
        toEdit->setText(text);
        // Silences the second slider, whose slot would otherwise come back here with the roles
        // swapped and announce the same change again.
        const QSignalBlocker blocker(to);
        to->setValue(from->value());
    }
    // Comes last, so that readForm finds both sliders already in step and one announcement covers
    // both factors.
    tellParameter();
}

void QZOVffInterpolControl::onFxSliderMoved()
{
    factorMoved(m_ui.m_fx_slider, m_ui.m_fx_edit, m_ui.m_fy_slider, m_ui.m_fy_edit);
}

void QZOVffInterpolControl::onFySliderMoved()
{
    factorMoved(m_ui.m_fy_slider, m_ui.m_fy_edit, m_ui.m_fx_slider, m_ui.m_fx_edit);
}

// Turns typed text into slider hundredths. The edit is not touched here; if the slider moves, its
// slot writes the new text.
void QZOVffInterpolControl::factorEdited(QLineEdit *edit, QSlider *slider)
{
    // Digits past the second decimal are cut off toward zero: 1.239 gives 123, and -0.456 gives
    // -45.
    const double v = std::trunc(m_validator->textToDouble(edit->text()) * 100.0);
    // Converting a double outside the range of int is undefined, so the value is clamped first;
    // infinity and NaN become 0. The slider then clamps to its own range.
    slider->setValue(std::isfinite(v) ? int(std::clamp(v, -1e9, 1e9)) : 0);
}

void QZOVffInterpolControl::onFxEditFinished()
{
    factorEdited(m_ui.m_fx_edit, m_ui.m_fx_slider);
}

void QZOVffInterpolControl::onFyEditFinished()
{
    factorEdited(m_ui.m_fy_edit, m_ui.m_fy_slider);
}

// Offsets are whole units, so the slider position is the shown number, without the factor of 100
// the factors use. The two offsets are never linked.
void QZOVffInterpolControl::onDxSliderMoved()
{
    m_ui.m_dx_edit->setText(m_validator->doubleToText(m_ui.m_dx_slider->value()));
    tellParameter();
}

void QZOVffInterpolControl::onDySliderMoved()
{
    m_ui.m_dy_edit->setText(m_validator->doubleToText(m_ui.m_dy_slider->value()));
    tellParameter();
}

// Works as factorEdited does but without hundredths: 12.5 gives 13 and -12.5 gives -13.
void QZOVffInterpolControl::offsetEdited(QLineEdit *edit, QSlider *slider)
{
    // Halves away from zero.
    const double v = std::round(m_validator->textToDouble(edit->text()));
    // The same guard as for the factors: the clamp keeps the conversion to int defined, and a
    // value that is not finite gives 0.
    slider->setValue(std::isfinite(v) ? int(std::clamp(v, -1e9, 1e9)) : 0);
}

void QZOVffInterpolControl::onDxEditFinished()
{
    offsetEdited(m_ui.m_dx_edit, m_ui.m_dx_slider);
}

void QZOVffInterpolControl::onDyEditFinished()
{
    offsetEdited(m_ui.m_dy_edit, m_ui.m_dy_slider);
}

// On checking, the fx slider wins: with 120 and 80 in the sliders, both become 120, provided the
// fy slider's range allows it.
void QZOVffInterpolControl::onFxyCheckToggled()
{
    if (m_ui.m_fxy_checkbox->isChecked())
        onFxSliderMoved();
}
