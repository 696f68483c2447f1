#include "qzovautohintsettingssetup.h"

#include "qzovfflineedit.h"
#include "qzovvalidator.h"

#include <QCheckBox>
#include <iterator>

namespace {

// Bit i of the flag word is box i.
QCheckBox *QZOVAutohintingSetup::*const kFlagBoxes[] = {
    &QZOVAutohintingSetup::m_straightstems_checkbox, &QZOVAutohintingSetup::m_curvestems_checkbox,
    &QZOVAutohintingSetup::m_diagonalstems_checkbox, &QZOVAutohintingSetup::m_ignore_baselines_checkbox,
    &QZOVAutohintingSetup::m_autohint_all_unhinted_checkbox};

} // namespace

QZOVAutohintingSetup::QZOVAutohintingSetup(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setupUi(this);
    m_codeValidator = new QZOVValidator(this, QZOVValidator::VT_ULONG,
                                        QZOVValidator::MODE_HEX | QZOVValidator::MODE_SPECIAL_ZERO);
    m_glyphValidator = new QZOVValidator(this, QZOVValidator::VT_USHORT,
                                         QZOVValidator::MODE_DEC | QZOVValidator::MODE_SPECIAL_MINUS1);
    m_valueValidator = new QZOVValidator(this, QZOVValidator::VT_DOUBLE, QZOVValidator::MODE_DEC);
    for (QZOVLineEdit *edit : {m_stemtol_edit, m_stemlen_edit, m_bodysize_edit})
        setValidatorAlignment(edit, m_valueValidator);

    QZOVLineEdit *const codes[] = {
        m_baseline_unicode_edit,           m_baseline_overshoot_unicode_edit,
        m_ascender_unicode_edit,           m_ascender_overshoot_unicode_edit,
        m_xheight_unicode_edit,            m_xheight_overshoot_unicode_edit,
        m_capheight_unicode_edit,          m_capheight_overshoot_unicode_edit,
        m_figureheight_unicode_edit,       m_figureheight_overshoot_unicode_edit,
        m_descender_unicode_edit};
    QZOVLineEdit *const glyphs[] = {
        m_baseline_gid_edit,               m_baseline_overshoot_gid_edit,
        m_ascender_gid_edit,               m_ascender_overshoot_gid_edit,
        m_xheight_gid_edit,                m_xheight_overshoot_gid_edit,
        m_capheight_gid_edit,              m_capheight_overshoot_gid_edit,
        m_figureheight_gid_edit,           m_figureheight_overshoot_gid_edit,
        m_descender_gid_edit};
    for (int i = 0; i < QZOVAutohintSettings::ReferenceCount; ++i) {
        m_codeEdits[i] = codes[i];
        m_glyphEdits[i] = glyphs[i];
        setValidatorAlignment(codes[i], m_codeValidator);
        setValidatorAlignment(glyphs[i], m_glyphValidator);
    }
}

void QZOVAutohintingSetup::setSettings(const QZOVAutohintSettings &settings)
{
    setCheckedFlags(settings.flags());
    setEditDouble(m_stemtol_edit, settings.stemTolerance());
    setEditDouble(m_stemlen_edit, settings.stemLength());
    setEditDouble(m_bodysize_edit, settings.bodySize());
    for (int i = 0; i < QZOVAutohintSettings::ReferenceCount; ++i) {
        setEditInteger(m_codeEdits[i], settings.referenceCodes()[i]);
        setEditInteger(m_glyphEdits[i], settings.referenceGlyphs()[i]);
    }
}

void QZOVAutohintingSetup::getSettings(QZOVAutohintSettings &settings) const
{
    auto units = [](QZOVLineEdit *edit, double current) {
        const double v = editDouble(edit, current);
        return QZOVAutohintSettings::isValidUnits(v) ? v : current;
    };
    settings.setFlags(checkedFlags());
    settings.setStemTolerance(units(m_stemtol_edit, settings.stemTolerance()));
    settings.setStemLength(units(m_stemlen_edit, settings.stemLength()));
    settings.setBodySize(units(m_bodysize_edit, settings.bodySize()));
    int32_t codes[QZOVAutohintSettings::ReferenceCount];
    int32_t glyphs[QZOVAutohintSettings::ReferenceCount];
    for (int i = 0; i < QZOVAutohintSettings::ReferenceCount; ++i) {
        const int32_t code = editInteger(m_codeEdits[i], settings.referenceCodes()[i]);
        const int32_t glyph = editInteger(m_glyphEdits[i], settings.referenceGlyphs()[i]);
        codes[i] = QZOVAutohintSettings::isValidCode(code) ? code : settings.referenceCodes()[i];
        glyphs[i] = QZOVAutohintSettings::isValidGlyph(glyph) ? glyph : settings.referenceGlyphs()[i];
    }
    settings.setReferenceCodes(codes);
    settings.setReferenceGlyphs(glyphs);
}

int QZOVAutohintingSetup::checkedFlags() const
{
    int flags = 0;
    for (int bit = 0; bit < int(std::size(kFlagBoxes)); ++bit)
        if ((this->*kFlagBoxes[bit])->isChecked())
            flags |= 1 << bit;
    return flags;
}

void QZOVAutohintingSetup::setCheckedFlags(int flags)
{
    if (flags == checkedFlags())
        return;
    for (int bit = 0; bit < int(std::size(kFlagBoxes)); ++bit)
        (this->*kFlagBoxes[bit])->setChecked(flags & (1 << bit));
}

double QZOVAutohintingSetup::editDouble(QZOVLineEdit *edit, double fallback)
{
    return lineEditDouble(edit, fallback);
}

int QZOVAutohintingSetup::editInteger(QZOVLineEdit *edit, int fallback)
{
    return lineEditInteger(edit, fallback);
}

void QZOVAutohintingSetup::setEditDouble(QZOVLineEdit *edit, double value)
{
    setLineEditDouble(edit, value);
}

void QZOVAutohintingSetup::setEditInteger(QZOVLineEdit *edit, int value)
{
    setLineEditInteger(edit, value);
}
