/*
 * Ties the merge parameters to a form with a glyph selector, a group of mode buttons and three
 * number edits. User changes go through tellParameter, which reads the form, and writeForm shows a
 * record with the widgets' signals held back. The panel either has its own run button or acts as a
 * dialog with OK and Cancel. OK follows whether the form names a source glyph, and it is refreshed
 * on each announcement, on a new record and on a change of mode.
 */
#include "qzovffmergeparamwidget.h"

#include "qzovffcharselector.h"
#include "qzovfffontselector.h"
#include "qzovpanelvalidator.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalBlocker>

QZOVffMergeParamWidget::QZOVffMergeParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget(parent, flags)
{
    setDialogMode(false);
    m_selector = new QZOVffCharSelector(this, m_ui.m_font_combo, m_ui.m_fontindex_combo, m_ui.m_font_button,
                                        m_ui.m_gid_charwidget, m_ui.m_gid_scroll, m_ui.m_gid_edit, m_ui.m_code_edit,
                                        m_ui.m_gid_label, m_ui.m_code_label);
    m_group = new QButtonGroup(this);
    // The ids are the values of the record's mode: readForm stores the checked id and writeForm
    // looks the button up by it, so renumbering would change what a record means.
    m_group->addButton(m_ui.m_lsblsb_radio, 0);
    m_group->addButton(m_ui.m_rsbrsb_radio, 1);
    m_group->addButton(m_ui.m_lsbrsb_radio, 2);
    m_group->addButton(m_ui.m_rsblsb_radio, 3);
    m_group->addButton(m_ui.m_width_radio, 4);
    m_group->addButton(m_ui.m_totalwidth_radio, 5);
    m_group->addButton(m_ui.m_numeric_radio, 6);
    m_validator = new QZOVPanelValidator(this, QZOVValidator::VT_SHORT, QZOVValidator::MODE_DEC);
    for (QLineEdit *edit : {m_ui.m_x_edit, m_ui.m_y_edit, m_ui.m_yoffset_edit}) {
        edit->setValidator(m_validator);
        connect(edit, &QLineEdit::editingFinished, this, &QZOVffMergeParamWidget::tellParameter);
    }
    connect(m_selector, &QZOVffCharSelector::gidSelChanged, this, &QZOVffMergeParamWidget::tellParameter);
    connect(m_group, &QButtonGroup::buttonClicked, this, &QZOVffMergeParamWidget::tellParameter);
    connect(m_ui.m_keepwidth_checkbox, &QCheckBox::toggled, this, &QZOVffMergeParamWidget::tellParameter);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffMergeParamWidget::executeFunction);
    connect(m_ui.m_dialog_button_box->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
            &QZOVffMergeParamWidget::executeFunction);
    connect(m_ui.m_dialog_button_box->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &QZOVffMergeParamWidget::cancelFunction);
}

// Shows either the run button or the OK and Cancel box, never both.
void QZOVffMergeParamWidget::setDialogMode(bool on)
{
    m_dialogMode = on;
    m_ui.m_exec_button->setVisible(!on);
    // The constructor calls this before it makes the selector, the group and the validator.
    // Refreshing OK reads the form through the last two, hence the test below.
    m_ui.m_dialog_button_box->setVisible(on);
    if (m_selector)
        updateOkButton();
}

void QZOVffMergeParamWidget::setParameter(const QZOVffFuncCharMergeParameter &p)
{
    QZOVParameterWidget::setParameter(p);
    // writeForm silences the selector, so its change signal cannot bring the OK button up to date;
    // that is done here.
    updateOkButton();
}

// Reads the form afresh instead of using the record last set, because writeForm can keep an older
// font or glyph when the record has none.
void QZOVffMergeParamWidget::updateOkButton()
{
    QZOVffFuncCharMergeParameter p;
    readForm(p);
    // A merge without a source glyph has nothing to run on.
    m_ui.m_dialog_button_box->button(QDialogButtonBox::Ok)->setEnabled(p.hasSource());
}

void QZOVffMergeParamWidget::emitParameterChanged(const QZOVffFuncCharMergeParameter &p)
{
    // The button is set before the signal goes out, so receivers already find it matching the new
    // record.
    m_ui.m_dialog_button_box->button(QDialogButtonBox::Ok)->setEnabled(p.hasSource());
    emit parameterChanged(p);
}

void QZOVffMergeParamWidget::readForm(QZOVffFuncCharMergeParameter &p)
{
    p.file = QZOVffFontSelector::fileNodeFromCombo(m_ui.m_font_combo);
    p.fontIndex = m_ui.m_fontindex_combo->count() > 0 ? std::max(m_ui.m_fontindex_combo->currentIndex(), 0) : 0;
    // Without a font file the glyph widget's number means nothing, so -1 is stored.
    p.glyph = p.file ? m_ui.m_gid_charwidget->glyphId() : -1;
    // checkedId gives -1 when no button is checked, as writeForm leaves the group for an unknown
    // mode.
    p.mode = m_group->checkedId();
    p.keepWidth = m_ui.m_keepwidth_checkbox->isChecked() ? 1 : 0;
    p.yoff = m_validator->value(m_ui.m_yoffset_edit->text());
    p.xpos = m_validator->value(m_ui.m_x_edit->text());
    p.ypos = m_validator->value(m_ui.m_y_edit->text());
}

void QZOVffMergeParamWidget::writeForm(const QZOVffFuncCharMergeParameter &p)
{
    {
        const QSignalBlocker blocker(m_selector);
        if (p.file) {
            m_selector->setFontSel(p.file, uint(std::max(p.fontIndex, 0)));
            // An index past the end of the list is ignored: with two entries, 0 and 1 are taken,
            // and 2 leaves the combo as it is.
            if (p.fontIndex >= 0 && m_ui.m_fontindex_combo->count() > p.fontIndex)
                m_ui.m_fontindex_combo->setCurrentIndex(p.fontIndex);
        }
        if (p.glyph >= 0)
            m_selector->setGid(uint(p.glyph));
    }
    {
        const QSignalBlocker blocker(m_group);
        if (QAbstractButton *button = m_group->button(p.mode)) {
            button->setChecked(true);
        } else if (QAbstractButton *checked = m_group->checkedButton()) {
            // No button stands for the mode: none is shown checked.
            m_group->setExclusive(false);
            checked->setChecked(false);
            m_group->setExclusive(true);
        }
    }
    {
        // This box is connected through toggled, which setChecked fires as well, so the blocker is
        // needed to avoid announcing the record being written.
        const QSignalBlocker blocker(m_ui.m_keepwidth_checkbox);
        m_ui.m_keepwidth_checkbox->setChecked(p.keepWidth != 0);
    }
    const std::pair<QLineEdit *, int32_t> numbers[] = {
        {m_ui.m_yoffset_edit, p.yoff}, {m_ui.m_x_edit, p.xpos}, {m_ui.m_y_edit, p.ypos}};
    for (const auto &[edit, value] : numbers) {
        const QSignalBlocker blocker(edit);
        edit->setText(m_validator->intToText(value));
    }
}
