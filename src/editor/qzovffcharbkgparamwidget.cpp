/*
 * Carries the settings of the background glyph between the form and a parameter record. readForm
 * builds a record from the widgets, and writeForm fills the widgets from one without setting off
 * an execution; user actions end in executeParameter. What the form cannot show at once, the
 * offsets of the other reference points and the flag bits without a check box, stays in m_xoff,
 * m_yoff and m_showFlags between the two. A change of font in the selector also relabels or hides
 * the ascender and descender boxes.
 */
#include "qzovffcharbkgparamwidget.h"

#include "qzovffcharselector.h"
#include "qzovfffontselector.h"
#include "qzovpanelvalidator.h"

#include <QSignalBlocker>

#include <algorithm>

QZOVffCharBkgParamWidget::QZOVffCharBkgParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget(parent, flags)
{
    m_validator = new QZOVPanelValidator(this, QZOVValidator::VT_TEXT, QZOVValidator::MODE_DEC);
    m_selector = new QZOVffCharSelector(this, m_ui.m_font_combo, m_ui.m_fontindex_combo, m_ui.m_font_button,
                                        m_ui.m_gid_charwidget, m_ui.m_gid_scroll, m_ui.m_gid_edit, m_ui.m_code_edit,
                                        m_ui.m_gid_label, m_ui.m_code_label);
    m_group = new QButtonGroup(this);
    // The button ids are the reference positions themselves: they are stored in the record and
    // index m_xoff and m_yoff, so they must stay below References.
    m_group->addButton(m_ui.m_lsb_radio, 0);
    m_group->addButton(m_ui.m_rsb_radio, 1);
    m_group->addButton(m_ui.m_xmin_radio, 2);
    m_group->addButton(m_ui.m_xmax_radio, 3);
    m_group->addButton(m_ui.m_xcenter_radio, 4);
    // Called by hand because fontSelChanged is connected only further down, so a font the selector
    // already holds would go unnoticed. The clamp keeps an index of -1 from turning into a huge
    // unsigned number.
    updateAscDscWidgets(m_selector->fileNode(), uint(std::max(m_selector->fontIndex(), 0)));
    m_validator->setType(QZOVValidator::VT_LONG);
    m_ui.m_xoff_edit->setValidator(m_validator);
    m_ui.m_yoff_edit->setValidator(m_validator);

    connect(m_selector, &QZOVffCharSelector::fontSelChanged, this, &QZOVffCharBkgParamWidget::updateAscDscWidgets);
    connect(m_selector, &QZOVffCharSelector::gidSelChanged, this, &QZOVffCharBkgParamWidget::executeParameter);
    // The clicked signal reports user actions only. Calls of setChecked in writeForm and
    // updateAscDscWidgets do not emit it, so they start no execution.
    for (int n = 0; n < 8; ++n)
        connect(displayBox(n), &QCheckBox::clicked, this, &QZOVffCharBkgParamWidget::executeParameter);
    connect(m_ui.m_show_checkbox, &QCheckBox::clicked, this, &QZOVffCharBkgParamWidget::executeParameter);
    connect(m_ui.m_match_checkbox, &QCheckBox::clicked, this, &QZOVffCharBkgParamWidget::executeParameter);
    connect(m_ui.m_xoff_edit, &QLineEdit::editingFinished, this, &QZOVffCharBkgParamWidget::onDxyEditFinished);
    connect(m_ui.m_yoff_edit, &QLineEdit::editingFinished, this, &QZOVffCharBkgParamWidget::onDxyEditFinished);
    connect(m_group, &QButtonGroup::idClicked, this, &QZOVffCharBkgParamWidget::onPosIdChanged);
}

QCheckBox *QZOVffCharBkgParamWidget::displayBox(int n) const
{
    // The order must match kDisplayMasks, as both are indexed by the same n: box 0 goes with
    // 0x60001 and box 7 with 0x3000. n must lie in 0 to 7.
    QCheckBox *boxes[] = {m_ui.m_image_checkbox,    m_ui.m_outline_checkbox, m_ui.m_points_checkbox,
                          m_ui.m_numbers_checkbox,  m_ui.m_baseline_checkbox, m_ui.m_adsc_checkbox,
                          m_ui.m_typoadsc_checkbox, m_ui.m_winadsc_checkbox};
    return boxes[n];
}

void QZOVffCharBkgParamWidget::readForm(QZOVffFuncCharBkgParam &p)
{
    p = QZOVffFuncCharBkgParam();
    p.file = QZOVffFontSelector::fileNodeFromCombo(m_ui.m_font_combo);
    p.fontIndex = m_ui.m_fontindex_combo->count() > 0 ? std::max(m_ui.m_fontindex_combo->currentIndex(), 0) : 0;
    // Without a font there is no glyph, which the record marks with -1; writeForm leaves the
    // selected glyph alone on a negative id.
    p.gid = p.file ? m_ui.m_gid_charwidget->glyphId() : -1;
    // Starting from the stored flags preserves bits that no box controls. With 0x10002 stored and
    // only the image box checked, the background flag gives 0x810002, the image mask 0x870003, and
    // the unchecked outline box clears 0x2, leaving 0x870001.
    uint32_t flags = m_showFlags | kBackgroundFlag;
    for (int n = 0; n < 8; ++n) {
        if (displayBox(n)->isChecked())
            flags |= kDisplayMasks[n];
        else
            flags &= ~kDisplayMasks[n];
    }
    p.showFlags = flags;
    p.position = std::max(m_group->checkedId(), 0);
    p.match = m_ui.m_match_checkbox->isChecked() ? 1 : 0;
    p.show = m_ui.m_show_checkbox->isChecked() ? 1 : 0;
    std::copy(std::begin(m_xoff), std::end(m_xoff), p.xoff);
    std::copy(std::begin(m_yoff), std::end(m_yoff), p.yoff);
    p.emSize = fontEm(p.file, p.fontIndex);
}

void QZOVffCharBkgParamWidget::writeForm(const QZOVffFuncCharBkgParam &p)
{
    {
        // An unblocked gidSelChanged would run executeParameter while the form is only half
        // written. The font is selected before the face index and the glyph, since both are
        // meaningful only within it.
        const QSignalBlocker blocker(m_selector);
        if (p.file) {
            m_selector->setFontSel(p.file, uint(std::max(p.fontIndex, 0)));
            if (p.fontIndex >= 0 && m_ui.m_fontindex_combo->count() > p.fontIndex)
                m_ui.m_fontindex_combo->setCurrentIndex(p.fontIndex);
        }
        if (p.gid >= 0)
            m_selector->setGid(uint(p.gid));
    }
    {
        const QSignalBlocker blocker(m_group);
        // A position without a button gives null here, and the present choice stays checked.
        if (QAbstractButton *button = m_group->button(p.position))
            button->setChecked(true);
    }
    for (QCheckBox *box : {m_ui.m_match_checkbox, m_ui.m_show_checkbox}) {
        const QSignalBlocker blocker(box);
        box->setChecked(box == m_ui.m_match_checkbox ? p.match != 0 : p.show != 0);
    }
    {
        const QSignalBlocker blocker(this);
        // A mask of several bits shows as checked only when all of them are set. With 0x100 alone,
        // the 0x300 box stays unchecked, and the next readForm clears that bit too.
        for (int n = 0; n < 8; ++n)
            displayBox(n)->setChecked((p.showFlags & kDisplayMasks[n]) == kDisplayMasks[n]);
    }
    m_showFlags = p.showFlags;
    std::copy(std::begin(p.xoff), std::end(p.xoff), m_xoff);
    std::copy(std::begin(p.yoff), std::end(p.yoff), m_yoff);
    // Comes after the copies, because it reads the offsets from m_xoff and m_yoff.
    showOffsets(p.position);
}

void QZOVffCharBkgParamWidget::showOffsets(int position)
{
    // A reference outside the five shows no offset at all.
    const bool known = position >= 0 && position < QZOVffFuncCharBkgParam::References;
    m_ui.m_xoff_edit->setText(m_validator->intToText(known ? m_xoff[position] : 0));
    m_ui.m_yoff_edit->setText(m_validator->intToText(known ? m_yoff[position] : 0));
}

void QZOVffCharBkgParamWidget::onDxyEditFinished()
{
    // With no reference checked the typed offsets have nowhere to go and are dropped, but the
    // parameter is still executed. Both edits are read whichever one was finished.
    const int position = m_group->checkedId();
    if (position >= 0 && position < QZOVffFuncCharBkgParam::References) {
        m_xoff[position] = m_validator->value(m_ui.m_xoff_edit->text());
        m_yoff[position] = m_validator->value(m_ui.m_yoff_edit->text());
    }
    executeParameter();
}

void QZOVffCharBkgParamWidget::onPosIdChanged(int id)
{
    // An offset belongs to the reference it was given for: another reference
    // starts again on the foreground glyph's.
    std::fill(std::begin(m_xoff), std::end(m_xoff), 0);
    std::fill(std::begin(m_yoff), std::end(m_yoff), 0);
    showOffsets(id);
    executeParameter();
}

void QZOVffCharBkgParamWidget::updateAscDscWidgets(QZOVffFile *file, unsigned int)
{
    const int kind = file ? file->fileKind() : 0;
    const bool sfnt = (kind >= 11 && kind <= 13) || kind == 15;
    if (sfnt) {
        m_ui.m_adsc_checkbox->setText(tr("hhea asc/dsc"));
        m_ui.m_typoadsc_checkbox->setText(tr("typo asc/dsc"));
        m_ui.m_winadsc_checkbox->setText(tr("win asc/dsc"));
    } else {
        m_ui.m_adsc_checkbox->setText(tr("Font Metrics"));
    }
    for (QCheckBox *box : {m_ui.m_typoadsc_checkbox, m_ui.m_winadsc_checkbox}) {
        // The boxes are unchecked as well as hidden, so that readForm clears 0xC00 and 0x3000 for
        // such a font. Returning to an sfnt font shows them again but does not restore their
        // checks.
        if (!sfnt) {
            box->setText(QString());
            box->setChecked(false);
        }
        box->setEnabled(sfnt);
        box->setVisible(sfnt);
    }
}

void QZOVffCharBkgParamWidget::applyExecutableState(int state)
{
    // Matching the foreground glyph takes the choice out of the user's hands.
    const bool manual = !(state & 2);
    // Only the bit of value 2 counts: states 0 and 1 enable these three widgets, states 2 and 3
    // disable them.
    for (QWidget *w : {static_cast<QWidget *>(m_ui.m_gid_scroll), static_cast<QWidget *>(m_ui.m_gid_edit),
                       static_cast<QWidget *>(m_ui.m_code_edit)})
        w->setEnabled(manual);
}
