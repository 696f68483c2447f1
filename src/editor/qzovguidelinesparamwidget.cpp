/*
 * Moves a glyph's guideline set between a form and a record that also carries a list of entries
 * the form does not show. m_stored owns its entries: writeForm fills the form and then takes a
 * deep copy, and readForm starts from m_stored and overlays what the form holds. A record from
 * readForm therefore shares the entries and must not release them. Finished edits and clicked
 * boxes run the tool.
 */
#include "qzovguidelinesparamwidget.h"

#include "qzovpanelvalidator.h"

#include <cmath>

QZOVGuidelinesParamWidget::QZOVGuidelinesParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget(parent, flags)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QZOVGuidelinesSetup"));
    m_intValidator = new QZOVPanelValidator(this, QZOVValidator::VT_LONG,
                                       QZOVValidator::MODE_DEC | QZOVValidator::MODE_SPECIAL_MAX);
    m_floatValidator = new QZOVValidator(this, QZOVValidator::VT_FLOAT, QZOVValidator::MODE_DEC);
    // A percentage of the em square: whole numbers (the byte type keeps
    // letters and signs out; readForm caps it at 100).
    m_percentValidator = new QZOVPanelValidator(this, QZOVValidator::VT_BYTE, QZOVValidator::MODE_DEC);
    QLineEdit *ver[] = {m_ui.m_ver1_edit, m_ui.m_ver2_edit, m_ui.m_ver3_edit, m_ui.m_ver4_edit,
                        m_ui.m_ver5_edit, m_ui.m_ver6_edit, m_ui.m_ver7_edit, m_ui.m_ver8_edit};
    QLineEdit *hor[] = {m_ui.m_hor1_edit, m_ui.m_hor2_edit, m_ui.m_hor3_edit, m_ui.m_hor4_edit,
                        m_ui.m_hor5_edit, m_ui.m_hor6_edit, m_ui.m_hor7_edit, m_ui.m_hor8_edit};
    for (int n = 0; n < 8; ++n) {
        m_verEdits[n] = ver[n];
        m_horEdits[n] = hor[n];
    }
    // Zeroed first, so that the entry list is empty with a null pointer before guidelines_defaults
    // and the later assignments see the record.
    std::memset(&m_stored, 0, sizeof(m_stored));
    guidelines_defaults(&m_stored);
    QZOVParameterWidget::setParameter(m_stored);

    for (int n = 0; n < 8; ++n) {
        m_verEdits[n]->setValidator(m_intValidator);
        m_horEdits[n]->setValidator(m_intValidator);
    }
    m_ui.m_em_size_edit->setValidator(m_intValidator);
    m_ui.m_em_offset_edit->setValidator(m_intValidator);
    m_ui.m_percent_edit->setValidator(m_percentValidator);
    m_ui.m_angle_edit->setValidator(m_floatValidator);

    QList<QLineEdit *> edits = {m_ui.m_em_size_edit, m_ui.m_em_offset_edit, m_ui.m_percent_edit, m_ui.m_angle_edit};
    for (int n = 0; n < 8; ++n)
        edits << m_verEdits[n] << m_horEdits[n];
    for (QLineEdit *edit : edits)
        connect(edit, &QLineEdit::editingFinished, this, &QZOVGuidelinesParamWidget::executeParameter);
    // The clicked signal comes from the user and not from setChecked, so writeForm can set the
    // boxes without running the tool.
    for (QCheckBox *box : {m_ui.m_lsb_check, m_ui.m_rsb_check, m_ui.m_xmin_check, m_ui.m_xmax_check,
                           m_ui.m_center_width_check, m_ui.m_center_twid_check, m_ui.m_em_check, m_ui.m_frame_check})
        connect(box, &QCheckBox::clicked, this, &QZOVGuidelinesParamWidget::executeParameter);
    connect(m_ui.m_clear_button, &QPushButton::clicked, this, &QZOVGuidelinesParamWidget::clearCharGuidelines);
    connect(m_ui.m_default_button, &QPushButton::clicked, this, &QZOVGuidelinesParamWidget::executeReset);
}

QZOVGuidelinesParamWidget::~QZOVGuidelinesParamWidget()
{
    // Releases the entries that belong to the panel's own copy.
    guidelines_clear(&m_stored);
}

void QZOVGuidelinesParamWidget::readForm(ZovGuidelines &p)
{
    // A plain copy, so whatever has no field in the form is carried over. The entry pointer is
    // copied as well and still belongs to m_stored.
    p = m_stored;
    for (int n = 0; n < 8; ++n) {
        p.horizontalLines[n] = m_intValidator->value(m_horEdits[n]->text());
        p.verticalLines[n] = m_intValidator->value(m_verEdits[n]->text());
    }
    p.showLsb = m_ui.m_lsb_check->isChecked();
    p.showRsb = m_ui.m_rsb_check->isChecked();
    p.showXmin = m_ui.m_xmin_check->isChecked();
    p.showXmax = m_ui.m_xmax_check->isChecked();
    p.showCenterWidth = m_ui.m_center_width_check->isChecked();
    p.showCenterTotalWidth = m_ui.m_center_twid_check->isChecked();
    p.showEmSquare = m_ui.m_em_check->isChecked();
    p.showEmFrame = m_ui.m_frame_check->isChecked();
    p.emSize = m_intValidator->value(m_ui.m_em_size_edit->text());
    p.emOffsetY = m_intValidator->value(m_ui.m_em_offset_edit->text());
    p.emFramePercent = std::min(m_percentValidator->value(m_ui.m_percent_edit->text()), 100);
    p.italicAngle = float(boundedItalicAngle(m_floatValidator->textToDouble(m_ui.m_angle_edit->text())));
}

void QZOVGuidelinesParamWidget::writeForm(const ZovGuidelines &p)
{
    // The form is filled first, then p becomes the new m_stored, from which the next readForm
    // starts. If guidelines_assign fails, GUIDELINES_WORDS words from the start of p are copied as
    // raw bytes instead.
    for (int n = 0; n < 8; ++n) {
        m_horEdits[n]->setText(m_intValidator->intToText(p.horizontalLines[n]));
        m_verEdits[n]->setText(m_intValidator->intToText(p.verticalLines[n]));
    }
    m_ui.m_lsb_check->setChecked(p.showLsb != 0);
    m_ui.m_rsb_check->setChecked(p.showRsb != 0);
    m_ui.m_xmin_check->setChecked(p.showXmin != 0);
    m_ui.m_xmax_check->setChecked(p.showXmax != 0);
    m_ui.m_center_width_check->setChecked(p.showCenterWidth != 0);
    m_ui.m_center_twid_check->setChecked(p.showCenterTotalWidth != 0);
    m_ui.m_em_check->setChecked(p.showEmSquare != 0);
    m_ui.m_frame_check->setChecked(p.showEmFrame != 0);
    m_ui.m_em_size_edit->setText(m_intValidator->intToText(p.emSize));
    m_ui.m_em_offset_edit->setText(m_intValidator->intToText(p.emOffsetY));
    m_ui.m_percent_edit->setText(QString::number(p.emFramePercent));
    m_ui.m_angle_edit->setText(m_floatValidator->doubleToText(double(p.italicAngle)));
    // An own copy of the entries; the copy reads the source before it lets
    // the old entries go, so a record that shares them is safe too.
    if (guidelines_assign(&m_stored, &p) != DYNARRAY_OK)
        std::memcpy(&m_stored, &p, GUIDELINES_WORDS * 4);
}

void QZOVGuidelinesParamWidget::clearCharGuidelines()
{
    ZovGuidelines emptied;
    std::memset(&emptied, 0, sizeof(emptied));
    // Values typed into the form are kept by the clearing; just the entry list is emptied below.
    // The list read here is shared with m_stored, so it is dropped from this record without being
    // freed.
    readForm(emptied);
    // The entries belong to the stored copy; writing the emptied record
    // releases them there, and only there.
    emptied.list = ZovGuidelineList{0, nullptr};
    writeForm(emptied);
    // Must follow writeForm: a record read from the form starts from m_stored and would bring the
    // old entries back if they were still there.
    executeParameter();
}
