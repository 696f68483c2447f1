/*
 * Shows one glyph of one font at a time and keeps the glyph area, scroll bar, code and selector
 * fields, metrics fields and title in step. Without a list, the scroll bar position is the glyph
 * index; once useCmapSubtable has loaded a list into m_list, it is a position in that list.
 * setCharInfo and updateCode turn a glyph or a typed code into such a position and hand it to
 * setCodeIndex, which updates the controls with their signals blocked. After a change of font or
 * list, the validator and ranges must be set up again before fields are read, because both decide
 * which text counts as valid.
 */
#include "otfglyfdisplay.h"

#include "qzovcharsettings.h"
#include "qzovffdisplayhelpers.h"
#include "qzovfffont.h"
#include "qzovfffontwidget.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "otfshowflags.h"
#include "qzovffprint.h"
#include "qzovffxnode.h"
#include "qzovglyphidentifiercombo.h"
#include "qzovsettings.h"
#include "qzovvalidator.h"
#include "sfntcmap.h"
#include "qzovwheelstepper.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QtGlobal>
#include <cstdlib>

namespace {

// Pairs a checkbox of the form, held as a pointer to member, with the mediator property it
// switches. The constructor resolves the pointer against its own object, so the table can be
// constant and shared by all viewers.
struct ViewBox {
    QCheckBox *Ui::OTFGlyfDisplay::*box;
    int property;
};

const ViewBox kViewBoxes[] = {
    {&Ui::OTFGlyfDisplay::m_image_checkbox, 1},     {&Ui::OTFGlyfDisplay::m_outline_checkbox, 3},
    {&Ui::OTFGlyfDisplay::m_points_checkbox, 4},    {&Ui::OTFGlyfDisplay::m_numbers_checkbox, 5},
    {&Ui::OTFGlyfDisplay::m_fontbox_checkbox, 7},   {&Ui::OTFGlyfDisplay::m_hhea_checkbox, 10},
    {&Ui::OTFGlyfDisplay::m_typo_checkbox, 11},     {&Ui::OTFGlyfDisplay::m_win_checkbox, 12},
    {&Ui::OTFGlyfDisplay::m_hinting_checkbox, 23},  {&Ui::OTFGlyfDisplay::m_gridfit_checkbox, 19},
    {&Ui::OTFGlyfDisplay::m_grayscale_checkbox, 20},
};

// Passed to mediatorShowFlags as the flags to start from, in addition to what the checkboxes stand
// for.
constexpr unsigned kBaseShowFlags = 0x800000 | QZOVCharSettings::ShowWindingFill;

// Returned as 64 bits so that limits and unsigned 32-bit codes can be compared without a sign
// problem.
int64_t lowestOf(const QZOVValidator *v)
{
    int lo = 0, hi = 0;
    v->range(lo, hi);
    return lo;
}

int64_t highestOf(const QZOVValidator *v)
{
    // The 32-bit unsigned type reports its range as signed ints.
    if (v->type() == QZOVValidator::VT_ULONG)
        return 0xFFFFFFFFll;
    int lo = 0, hi = 0;
    v->range(lo, hi);
    return hi;
}

} // namespace

OTFGlyfDisplay::OTFGlyfDisplay(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
    // The buttons are registered before the first flag update below, which reads the mediator.
    for (const ViewBox &v : kViewBoxes)
        m_mediator.setPropertyButton(v.property, this->*(v.box));
    updateCharScrollShowflags();

    m_codeValidator = new QZOVValidator(this, QZOVValidator::VT_TEXT, QZOVValidator::MODE_DEC);
    m_varselValidator = new QZOVValidator(this, QZOVValidator::VT_UINT24, QZOVValidator::MODE_HEX);
    m_code_edit->clear();
    m_varsel_edit->clear();
    m_code_edit->setValidator(m_codeValidator);
    m_varsel_edit->setValidator(m_varselValidator);
    // Needs m_codeValidator to exist; with no list loaded yet it selects decimal glyph numbers.
    setupCodeValidator();
    setupSelectorField();

    // Pushed by hand because the connections made further down report changes, not the values the
    // form starts with.
    m_CharScroll->setPixelSize(m_ppem_spinbox->value());
    m_CharScroll->setZoomFactor(m_zoom_spinbox->value());
    // The spin box is hidden but still in use: its range and value follow the shown glyph, and its
    // valueChanged signal leads to setCharInfo.
    m_button_map->hide();
    m_glyph_label->hide();
    m_gidSpinBox->hide();

    connect(m_ttc_combo, &QComboBox::activated, this, &OTFGlyfDisplay::setFontIndex);
    connect(m_gidSpinBox, &QSpinBox::valueChanged, this, &OTFGlyfDisplay::setCharInfo);
    connect(m_codeScroll, &QScrollBar::valueChanged, this, &OTFGlyfDisplay::setCodeIndex);
    // A glyph larger than its area scrolls first; then the wheel steps glyphs.
    (new QZOVWheelStepper(m_codeScroll, this))->watch(m_CharScroll);
    connect(m_code_combo, &QComboBox::currentIndexChanged, this, &OTFGlyfDisplay::useCmapSubtable);
    connect(m_code_edit, &QLineEdit::editingFinished, this, &OTFGlyfDisplay::updateCode);
    connect(m_varsel_edit, &QLineEdit::editingFinished, this, &OTFGlyfDisplay::updateCode);
    connect(&m_mediator, &QZOVCharSettingsMediator::propertyChanged, this,
            &OTFGlyfDisplay::updateCharScrollShowflags);
    connect(m_button_print, &QPushButton::pressed, this, &OTFGlyfDisplay::print);
    connect(m_CharScroll, &QZOVffCharScrollArea::gidChanged, this, &OTFGlyfDisplay::gidChanged);
    connect(m_ppem_spinbox, &QSpinBox::valueChanged, m_CharScroll, &QZOVffCharScrollArea::setPixelSize);
    connect(m_zoom_spinbox, &QSpinBox::valueChanged, m_CharScroll, &QZOVffCharScrollArea::setZoomFactor);
    // Comes after the connections, so a spin box changed while settings are read passes its new
    // value on to the glyph area.
    readSettings();
}

OTFGlyfDisplay::~OTFGlyfDisplay()
{
    freeList();
}

QString OTFGlyfDisplay::displayName() const
{
    return tr("Glyph Viewer");
}

unsigned OTFGlyfDisplay::currentShowFlags() const
{
    return mediatorShowFlags(m_mediator, kBaseShowFlags);
}

void OTFGlyfDisplay::exchangeSettings(bool write)
{
    // Taken before anything is exchanged, so the flags handed on below are those in force on
    // entry.
    const unsigned flags = currentShowFlags();
    // An embedded viewer has no geometry of its own to keep; its parent decides its place.
    if (isWindow())
        QZOVSettings::exchangeGeometry(QStringLiteral("/display/glyph/geometry"), this, write);
    QZOVSettings::exchange(QStringLiteral("/display/glyph/ppem"), m_ppem_spinbox, write);
    QZOVSettings::exchange(QStringLiteral("/display/glyph/zoom"), m_zoom_spinbox, write);
    if (exchangeShowFlags(QStringLiteral("/display/glyph/showflags"), m_mediator, flags, write))
        updateCharScrollShowflags();
}

// Entry 0 of the selector stands for plain glyph indices, so the encodings start at entry 1. The
// test of m_list makes the result -1 while no list is loaded, whatever the combo shows.
int OTFGlyfDisplay::encodingIndex() const
{
    return m_list ? m_code_combo->currentIndex() - 1 : -1;
}

// In a CID font the first encoding is not a cmap subtable, so the subtables sit one place further
// on. With entry 3 chosen, encodingIndex gives 2, which is subtable 1 in a CID font and subtable 2
// otherwise; entry 1 of a CID font gives -1.
int OTFGlyfDisplay::shownSubtable() const
{
    const int e = encodingIndex();
    if (e < 0)
        return -1;
    return m_cid ? e - 1 : e;
}

// The list is C memory owned by this object, hence free and not delete. Resetting the pointer
// matters as much as the release, since a null m_list is what tells the other methods that glyph
// indices are shown.
void OTFGlyfDisplay::freeList()
{
    free(m_list);
    m_list = nullptr;
    m_count = 0;
}

// Keeps setValue and setText from re-entering the slots that called them. Blocking does not nest:
// a call with false unblocks at once, so a method that uses this pair must not call another one
// that does while its own block is meant to hold.
void OTFGlyfDisplay::blockControls(bool on)
{
    for (QObject *o : std::initializer_list<QObject *>{m_code_edit, m_varsel_edit, m_code_combo, m_codeScroll,
                                                       m_gidSpinBox})
        o->blockSignals(on);
}

// An empty field is invalid, not zero, because ok stays false. With a list the limits are those of
// the validator; without one the number is a glyph index and must lie within the scroll bar's
// range. Callers therefore have to read the field before they replace the list or the range.
uint32_t OTFGlyfDisplay::readCode(bool *valid) const
{
    bool ok = false;
    const QString text = m_code_edit->text();
    // The cast through uint32_t turns a negative int back into the large code it stands for: -1
    // becomes 4294967295, which can then be compared with the limit from highestOf.
    const int64_t v = text.isEmpty() ? 0 : int64_t(uint32_t(m_codeValidator->textToInt(text, &ok)));
    if (ok)
        ok = m_list ? (v >= lowestOf(m_codeValidator) && v <= highestOf(m_codeValidator))
                    : (v >= m_codeScroll->minimum() && v <= m_codeScroll->maximum());
    *valid = ok;
    return ok ? uint32_t(v) : 0;
}

// A selector counts only while the loaded list has selectors. In other cases it is reported as
// invalid, and the searches go by the code alone.
uint32_t OTFGlyfDisplay::readSelector(bool *valid) const
{
    *valid = false;
    if (!m_list || m_varselSize == 0)
        return 0;
    bool ok = false;
    const QString text = m_varsel_edit->text();
    const int v = text.isEmpty() ? 0 : m_varselValidator->textToInt(text, &ok);
    ok = ok && v >= 0 && v <= 0xFFFFFF;
    *valid = ok;
    return ok ? uint32_t(v) : 0;
}

// A value outside the validator's range empties the field instead of showing a wrong number. Text
// that is already right is left alone, so the cursor does not jump while the user works in the
// field.
void OTFGlyfDisplay::writeField(QLineEdit *edit, const QZOVValidator *validator, int64_t value)
{
    QString text;
    if (value >= lowestOf(validator) && value <= highestOf(validator))
        text = validator->intToText(int(value));
    if (edit->text() != text)
        edit->setText(text);
}

void OTFGlyfDisplay::setOTF(QZOVffOTF *file, uint fontIndex)
{
    disconnect(m_watch);
    m_file = file;
    // Without a file the index falls back to 0, so no index of the previous collection lingers.
    m_fontIndex = file ? fontIndex : 0;
    setDisplayTitle(this, displayName(), file);
    m_titleNote.clear();
    // The callback reads m_titleNote when it runs, so a renamed file keeps whatever note the title
    // has at that moment.
    followFilePath(this, file, [this] { showGlyphTitle(m_titleNote); });
    fillFontIndexCombo(m_ttc_combo, nullptr, file, int(m_fontIndex));
    QZOVffFont *font = QZOVff::toFont(file);
    m_ttc_groupbox->setVisible(font && font->fontCount() > 1);
    m_trueType = file && QZOVffOTF::isTrueTypeFont(file, int(m_fontIndex));
    m_cid = file && QZOVffOTF::isCidFont(file, int(m_fontIndex));
    m_CharScroll->setFontInfo(file, m_fontIndex);
    m_CodeWidget->setOTF(file, int(m_fontIndex));
    bindGlyphEditors();
    m_code_edit->clear();
    m_varsel_edit->clear();
    // Drops the list of the previous font before updateRanges and setCharInfo could search it.
    refillSelector(QString());
    setupCodeValidator();
    updateRanges();
    setupSelectorField();
    if (file) {
        // Only the format watch is renewed: the creator's close-with-the-file
        // connection must outlive a rebinding after a serious change.
        disconnect(file, qOverload<const char *>(&QZOVffFile::formatChanged), this, nullptr);
        m_watch = connect(file, qOverload<const char *>(&QZOVffFile::formatChanged), this,
                          qOverload<const char *>(&OTFGlyfDisplay::watchFormat));
    }
}

void OTFGlyfDisplay::setFontIndex(int index)
{
    // A combo box without a selection has index -1, which would turn into a huge unsigned font
    // index.
    if (index < 0)
        return;
    // Field and selector are read first, since the steps below clear the fields and free the list
    // that readCode depends on.
    bool codeValid = false;
    const uint32_t code = readCode(&codeValid);
    const QString codeText = m_code_edit->text();
    const QString selectorText = m_code_combo->currentText();
    m_fontIndex = uint(index);
    m_CharScroll->setFontIndex(m_fontIndex);
    m_CodeWidget->setFontIndex(index);
    bindGlyphEditors();
    m_code_edit->clear();
    m_varsel_edit->clear();
    refillSelector(selectorText);
    setupCodeValidator();
    updateRanges();
    setupSelectorField();
    Q_UNUSED(code);
    // The typed code is carried over only if it was valid and the new font offers an encoding with
    // the same text that is now loaded. Under another encoding the same number could mean a
    // different character.
    if (codeValid && m_list && m_code_combo->currentText() == selectorText) {
        m_code_edit->setText(codeText);
        updateCode();
    }
}

void OTFGlyfDisplay::refillSelector(const QString &text)
{
    freeList();
    // Defaults for the state without a list: four-byte codes, two-byte glyph indices, cmap style.
    m_codeSize = 4;
    m_gidSize = 2;
    m_cmap = true;
    fillGlyphIdentifierCombo(m_code_combo, m_file, int(m_fontIndex), text, 0);
}

// Replaces the list by the one behind a selector entry; entry 0 leaves no list and returns to
// glyph indices. The current glyph stays the starting point, because updateRanges ends by looking
// it up in the new list.
void OTFGlyfDisplay::useCmapSubtable(int entry)
{
    // Without a list the field holds a glyph number, which must not be taken for a code of the new
    // list. Between two lists the code is kept, so that setCharInfo can prefer it.
    if (!m_list)
        m_code_edit->clear();
    freeList();
    m_codeSize = 4;
    m_varselSize = 0;
    m_gidSize = 2;
    m_cmap = true;
    if (entry > 0 && m_file) {
        int count = 0, codeType = 4, variationType = 0, widthClass = 2;
        bool isCmap = true;
        CmapMapping *entries = nullptr;
        // Selector entries are one ahead of encodings, so entry 1 asks for encoding 0. On success
        // the entries become this object's to free.
        if (m_file->encodingInfo(int(m_fontIndex), entry - 1, &count, &entries, &codeType, &variationType,
                                 &widthClass, &isCmap)) {
            m_list = entries;
            m_count = entries ? std::max(count, 0) : 0;
            m_codeSize = codeType;
            m_varselSize = variationType;
            m_gidSize = widthClass;
            m_cmap = isCmap;
        }
        // A loaded list that is empty differs from no list.
        if (!m_list) {
            // One zeroed entry serves as a non-null marker with a count of 0. The controls then
            // behave as for a list in which nothing is found, and freeList can release it like any
            // other.
            m_list = static_cast<CmapMapping *>(calloc(1, sizeof(CmapMapping)));
            m_count = 0;
        }
    }
    setupCodeValidator();
    updateRanges();
    setupSelectorField();
}

// Glyph indices are typed in decimal with a 16-bit range. With a list the width follows the code
// size, and the mode is hexadecimal for a cmap and decimal otherwise. The settings are copied into
// the existing validator because the line edit holds a pointer to it.
void OTFGlyfDisplay::setupCodeValidator()
{
    int type = QZOVValidator::VT_USHORT;
    int mode = QZOVValidator::MODE_DEC;
    if (m_list) {
        mode = m_cmap ? QZOVValidator::MODE_HEX : QZOVValidator::MODE_DEC;
        switch (m_codeSize) {
        case 1: type = QZOVValidator::VT_BYTE; break;
        case 2: type = QZOVValidator::VT_USHORT; break;
        case 3: type = QZOVValidator::VT_UINT24; break;
        default: type = QZOVValidator::VT_ULONG; break;
        }
    }
    QZOVValidator settings(nullptr, type, mode);
    m_codeValidator->copySettings(settings);
}

// The list is tested as well as the size, since refillSelector frees the list without resetting
// m_varselSize.
void OTFGlyfDisplay::setupSelectorField()
{
    const bool on = m_list && m_varselSize != 0;
    m_varsel_edit->setEnabled(on);
    if (!on)
        m_varsel_edit->clear();
}

void OTFGlyfDisplay::updateRanges()
{
    // setRange can clamp the current value and emit valueChanged, which would call setCodeIndex
    // with only part of the ranges updated.
    blockControls(true);
    bool ok = false;
    const int glyphs = m_file ? QZOVffOTF::numGlyphsOf(m_file, &ok, int(m_fontIndex)) : 0;
    const int lastGlyph = ok && glyphs > 0 ? glyphs - 1 : 0;
    m_gidSpinBox->setRange(0, lastGlyph);
    // Positions count from 0: a font of 300 glyphs gives 0 to 299, a list of 120 entries 0 to 119.
    // An empty list still gives 0 to 0, and setCodeIndex refuses that position because it compares
    // with m_count.
    m_codeScroll->setRange(0, m_list ? std::max(m_count - 1, 0) : lastGlyph);
    blockControls(false);
    setCharInfo(m_CharScroll->charIndex() < 0 ? 0 : m_CharScroll->charIndex());
}

// Shows a glyph and finds the list entry to go with it. Several codes may map to one glyph, so an
// entry matching the code and selector already in the fields is preferred. If codes 20 and A0 both
// lead to glyph 3 and the field says A0, the viewer stays on A0 and does not jump to 20.
void OTFGlyfDisplay::setCharInfo(int gid)
{
    if (!m_list) {
        setCodeIndex(gid);
        return;
    }
    m_CharScroll->setCharInfo(uint(std::max(gid, 0)));
    // Read back from the area, so the search uses the glyph it really shows and not the one asked
    // for.
    const int shown = std::max(m_CharScroll->charIndex(), 0);
    const uint32_t g = uint32_t(shown);
    bool codeValid = false, selectorValid = false;
    const uint32_t c = readCode(&codeValid);
    const uint32_t s = readSelector(&selectorValid);
    const uint32_t n = uint32_t(m_count);
    int found = -1;
    if (codeValid && selectorValid) {
        found = ttcmapUvsFindCodeSelectorGid(c, s, g, n, m_list);
        if (found < 0)
            codeValid = selectorValid = false;
    } else if (codeValid) {
        found = ttcmapUvsFindCodeGid(c, g, n, m_list);
        if (found < 0)
            codeValid = false;
    } else if (selectorValid) {
        found = ttcmapUvsFindSelectorGid(s, g, n, m_list);
        if (found < 0)
            selectorValid = false;
    }
    // The fields did not lead to this glyph, so the first entry from position 0 that maps to it is
    // taken.
    if (found < 0 && !codeValid && !selectorValid)
        found = ttcmapUvsFindGidFrom(g, n, m_list, 0);
    if (found >= 0) {
        setCodeIndex(found);
        return;
    }
    // No entry maps to the glyph. It is still shown, but with empty fields; the scroll bar keeps
    // its old position, which print has to allow for.
    m_CharScroll->setGlyphName(QString());
    m_CodeWidget->setCharIndex(shown);
    bindGlyphEditors();
    blockControls(true);
    m_gidSpinBox->setValue(shown);
    m_code_edit->clear();
    m_varsel_edit->clear();
    blockControls(false);
    showGlyphTitle();
}

// Moves to position n and brings every control into line with it. The area is set first, because
// the code list, the metrics fields and the title all take the glyph from it.
void OTFGlyfDisplay::setCodeIndex(int n)
{
    uint32_t code = 0, selector = 0;
    int shown = 0;
    if (m_list) {
        // Only the scroll bar's range is meant; anything else is refused.
        if (n < 0 || n >= m_count)
            return;
        code = m_list[n].code;
        selector = m_list[n].selector;
        m_CharScroll->setCharInfo(m_list[n].glyph);
        shown = std::max(m_CharScroll->charIndex(), 0);
        m_CharScroll->setGlyphCode(code, selector, m_codeSize, m_varselSize, m_cmap);
    } else {
        if (n < 0 || n > m_codeScroll->maximum())
            return;
        m_CharScroll->setCharInfo(uint(n));
        shown = std::max(m_CharScroll->charIndex(), 0);
        code = uint32_t(shown);
        // The position follows the glyph the area settled on, so scroll bar and code field agree
        // with the picture.
        n = shown;
        m_CharScroll->setGlyphName(QString());
    }
    m_CodeWidget->setCharIndex(shown);
    bindGlyphEditors();
    blockControls(true);
    m_gidSpinBox->setValue(shown);
    m_codeScroll->setValue(n);
    writeField(m_code_edit, m_codeValidator, code);
    if (m_list && m_varselSize != 0)
        writeField(m_varsel_edit, m_varselValidator, selector);
    blockControls(false);
    showGlyphTitle();
}

// Turns typed text into a position. An entry that also maps to the glyph on show wins over the
// first match, so leaving a field unchanged does not move the view when a code occurs more than
// once in the list.
void OTFGlyfDisplay::updateCode()
{
    const uint32_t g = uint32_t(std::max(m_CharScroll->charIndex(), 0));
    bool codeValid = false, selectorValid = false;
    const uint32_t c = readCode(&codeValid);
    const uint32_t s = readSelector(&selectorValid);
    if (!codeValid && !selectorValid) {
        blockControls(true);
        // Nothing usable was typed: a list has no code to fall back on, while in glyph mode the
        // field returns to the current glyph's number.
        if (m_list)
            m_code_edit->clear();
        else
            writeField(m_code_edit, m_codeValidator, g);
        blockControls(false);
        return;
    }
    int found = -1;
    if (!m_list) {
        found = int(c) <= m_codeScroll->maximum() ? int(c) : -1;
    } else {
        const uint32_t n = uint32_t(m_count);
        if (codeValid && selectorValid) {
            // With both fields valid the pair must match; there is no retreat to the code alone,
            // so an unlisted pair ends as not mapped.
            found = ttcmapUvsFindCodeSelectorGid(c, s, g, n, m_list);
            if (found < 0)
                found = ttcmapUvsFindCodeSelector(c, s, n, m_list);
        } else if (codeValid) {
            found = ttcmapUvsFindCodeGid(c, g, n, m_list);
            if (found < 0)
                found = ttcmapUvsFindCode(c, n, m_list);
        } else {
            found = ttcmapUvsFindSelectorGid(s, g, n, m_list);
            if (found < 0)
                found = ttcmapUvsFindSelector(s, n, m_list);
        }
    }
    if (found >= 0) {
        setCodeIndex(found);
        return;
    }
    if (!m_list)
        return;
    // The code maps to nothing: glyph 0 stands for it, and both the area and
    // the title say which glyph that is.
    m_CharScroll->setCharInfo(0);
    m_CharScroll->setGlyphCode(c, s, m_codeSize, m_varselSize, m_cmap);
    m_CodeWidget->setCharIndex(0);
    bindGlyphEditors();
    blockControls(true);
    m_gidSpinBox->setValue(0);
    if (codeValid)
        writeField(m_code_edit, m_codeValidator, c);
    if (selectorValid)
        writeField(m_varsel_edit, m_varselValidator, s);
    blockControls(false);
    showGlyphTitle(QStringLiteral(" - ") + tr("code %1 is not mapped").arg(m_codeValidator->intToText(int(c))));
}

void OTFGlyfDisplay::showGlyphTitle(const QString &note)
{
    m_titleNote = note;
    setWindowTitle(QZOVffDisplay::glyphTitle(displayName(), m_CharScroll) + note);
}

// Points the nine metrics fields at the nodes of the current glyph, so it must run again after
// each change of glyph or font. The tables below run in parallel: position i in fields,
// trueTypeNames and cffNames means the same field, and an insertion in one needs the same in the
// others.
void OTFGlyfDisplay::bindGlyphEditors()
{
    deleteChildWidgets(this);
    QZOVffOTFMainNode *font = m_file ? QZOVffOTF::fontNodeOf(m_file, int(m_fontIndex)) : nullptr;
    const QByteArray item = "#" + QByteArray::number(std::max(m_CharScroll->charIndex(), 0)) + "/";
    struct Field {
        QLineEdit *edit;
        const char *trueType;
        const char *cff;
    };
    const Field fields[] = {
        {m_xmin_edit, "glyf/List", "CFF /GlyphInfo"}, {m_ymin_edit, "glyf/List", "CFF /GlyphInfo"},
        {m_xmax_edit, "glyf/List", "CFF /GlyphInfo"}, {m_ymax_edit, "glyf/List", "CFF /GlyphInfo"},
        {m_lsb_edit, "hmtx/List", "hmtx/List"},       {m_advw_edit, "hmtx/List", "hmtx/List"},
        {m_tsb_edit, "vmtx/List", "vmtx/List"},       {m_advh_edit, "vmtx/List", "vmtx/List"},
        {m_psname_edit, "post/List", "CFF /GlyphInfo"},
    };
    const char *const trueTypeNames[] = {"xMin", "yMin", "xMax", "yMax", "leftSideBearing", "advanceWidth",
                                         "topSideBearing", "advanceHeight", "names"};
    const char *const cffNames[] = {"left", "bottom", "right", "top", "leftSideBearing", "advanceWidth",
                                    "topSideBearing", "advanceHeight", "id"};
    // Only the box and the name are called differently in the two formats, so five labels suffice.
    // The name is the fifth label but the ninth field.
    QLabel *const labels[] = {m_xmin_label, m_ymin_label, m_xmax_label, m_ymax_label, m_psname_label};
    const char *const trueTypeLabels[] = {"xMin:", "yMin:", "xMax:", "yMax:", "'post' name:"};
    const char *const cffLabels[] = {"left:", "bottom:", "right:", "top:", "'CFF ' id:"};
    for (int i = 0; i < 5; ++i)
        labels[i]->setText(tr(m_trueType ? trueTypeLabels[i] : cffLabels[i]));
    for (int i = 0; i < 9; ++i) {
        const Field &f = fields[i];
        if (!font) {
            f.edit->clear();
            continue;
        }
        // For glyph 5 the first field becomes "glyf/List#5/xMin" in a TrueType font and "CFF
        // /GlyphInfo#5/left" otherwise. The space in "CFF " belongs to the four-character table
        // tag.
        const QByteArray path = QByteArray(m_trueType ? f.trueType : f.cff) + item +
                                (m_trueType ? trueTypeNames[i] : cffNames[i]);
        QZOVffXNode ref(font);
        ref.setChildPath(path.constData());
        // A value that cannot be watched leaves an empty field, not the number of the previous
        // glyph.
        if (!QZOVffDisplay::watchValue(this, ref, f.edit))
            f.edit->clear();
    }
}

void OTFGlyfDisplay::updateCharScrollShowflags()
{
    QZOVCharSettings settings(0);
    settings.setShowFlags(int(currentShowFlags()));
    settings.setGuideFlags(0);
    m_CharScroll->setShowFlags(settings);
}

// Takes over flags and encoding from a glyph grid. The grid counts encodings from 0 and uses a
// negative number for none, so encoding 2 selects entry 3; an entry this selector lacks falls back
// to glyph indices.
void OTFGlyfDisplay::copyViewOptions(QZOVffFontWidget *grid)
{
    if (!grid)
        return;
    if (grid->layoutFlags() != currentShowFlags()) {
        setMediatorShowFlags(m_mediator, grid->layoutFlags());
        updateCharScrollShowflags();
    }
    const int e = grid->fontEncoding();
    const int entry = e + 1;
    m_code_combo->setCurrentIndex(e < 0 || entry >= m_code_combo->count() ? 0 : entry);
}

void OTFGlyfDisplay::print()
{
    const int shown = std::max(m_CharScroll->charIndex(), 0);
    int code = -1, selector = -1;
    const int n = m_codeScroll->value();
    // The scroll bar may still stand on an earlier entry when the shown glyph has no code. Its
    // code is printed only if that entry maps to this very glyph; otherwise code and selector stay
    // -1.
    if (m_list && n >= 0 && n < m_count && m_list[n].glyph == shown) {
        code = int(m_list[n].code);
        selector = int(m_list[n].selector);
    }
    const int flags = (m_CharScroll->showFlags() | 0x20000) & ~0x40000;
    printGlyph(this, m_file, int(m_fontIndex), shown, encodingIndex(), code, selector, m_codeSize, m_varselSize,
               m_cmap, 0, flags, 5);
}

// Hides the QWidget function of the same name, which is not virtual, so a call through a QWidget
// pointer does not get here. The focus ends on the glyph area.
void OTFGlyfDisplay::setFocus()
{
    activateWindow();
    QWidget::setFocus();
    m_CharScroll->setFocus();
}

// Sorts a changed path by how much it invalidates, most drastic first: the whole font is bound
// again, the selector is refilled, or one list is reloaded. Other paths go to the glyph area, and
// the code list is told in every case.
void OTFGlyfDisplay::watchFormat(const char *path)
{
    static const QRegularExpression serious(QStringLiteral("^/TTC$|^/TTC/OTF([0-9]+)$|^/OTF$|cmap$"));
    static const QRegularExpression subtables(
        QStringLiteral("cmap/List$|cmap/List#[0-9]+/platformID$|cmap/List#[0-9]+/encodingID$"));
    static const QRegularExpression mapping(QStringLiteral("cmap/List#([0-9]+)/GlyphMapping"));
    const QByteArray bytes(path ? path : "");
    const QString text = QString::fromLatin1(bytes);
    if (serious.match(text).hasMatch()) {
        qWarning("*** something serious changed : %s ***", bytes.constData());
        setOTF(m_file, m_fontIndex);
    } else if (subtables.match(text).hasMatch()) {
        qWarning("*** subtable list changed : %s ***", bytes.constData());
        refillSelector(m_code_combo->currentText());
    } else if (const QRegularExpressionMatch m = mapping.match(text); m.hasMatch()) {
        // A path with "cmap/List#2/GlyphMapping" reloads the list only while subtable 2 is shown.
        // With glyph indices or CIDs shownSubtable is -1, which no captured number can equal.
        if (m_list && m.captured(1).toInt() == shownSubtable())
            useCmapSubtable(m_code_combo->currentIndex());
    } else {
        m_CharScroll->watchFormat(path);
    }
    m_CodeWidget->watchFormat(path);
}

void OTFGlyfDisplay::focusInEvent(QFocusEvent *event)
{
    OTFDisplay::focusInEvent(event);
    emit focusChanged(true);
}

void OTFGlyfDisplay::focusOutEvent(QFocusEvent *event)
{
    OTFDisplay::focusOutEvent(event);
    emit focusChanged(false);
}
