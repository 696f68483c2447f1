/*
 * Keeps a slider, a glyph view, a glyph ID field and a character code field on the same glyph of
 * the chosen font. Input arrives in setCharIndex, setGid or setGidFromCodeEdit, and the latter two
 * normally end in the first. Controls are updated with their signals blocked, so a change made
 * here does not come back as input, and gidSelChanged follows when something moved. After a change
 * of font or file, updateCharWidgets refits the controls and then restores the former code or
 * glyph.
 */
#include "qzovffcharselector.h"

#include "qzovffcharwidget.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovfffontselector.h"
#include "qzovoutline.h"
#include "qzovvalidator.h"
#include "qzovwheelstepper.h"

#include <QAbstractSlider>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Positions run from 0, so 300 glyphs give 0 to 299. With one glyph or none there is nothing to
// choose and the slider is disabled. Signals are blocked so that setCharIndex does not run while
// the other controls still belong to the old font.
void setupSlider(QAbstractSlider *slider, int count)
{
    if (!slider)
        return;
    const QSignalBlocker blocker(slider);
    slider->setMinimum(0);
    slider->setMaximum(count > 0 ? count - 1 : 0);
    slider->setValue(0);
    slider->setEnabled(count > 1);
}

uclValue numberCode(uint32_t code)
{
    uclValue v{};
    uclValueSetNumber(&v, code);
    return v;
}

uclGid numberGid(uint32_t number)
{
    uclGid g{};
    uclGidSetNumber(&g, number);
    return g;
}

} // namespace

QZOVffCharSelector::QZOVffCharSelector(QObject *parent, QComboBox *fileCombo, QComboBox *indexCombo,
                                       QAbstractButton *openButton, QZOVffCharWidget *glyphWidget,
                                       QAbstractSlider *slider, QLineEdit *gidEdit, QLineEdit *codeEdit,
                                       QLabel *keyLabel, QWidget *codeCaption)
    : QObject(parent), m_glyphWidget(glyphWidget), m_slider(slider), m_gidEdit(gidEdit), m_codeEdit(codeEdit),
      m_keyLabel(keyLabel), m_codeCaption(codeCaption)
{
    m_gidValidator = new QZOVValidator(this, QZOVValidator::VT_ULONG, QZOVValidator::MODE_DEC);
    m_codeValidator = new QZOVValidator(this, QZOVValidator::VT_ULONG, QZOVValidator::MODE_HEX);
    m_fontSelector = new QZOVffFontSelector(this, fileCombo, indexCombo, openButton);
    connect(m_fontSelector, &QZOVffFontSelector::formatChanged, this, &QZOVffCharSelector::watchFormat);
    connect(m_fontSelector, &QZOVffFontSelector::attachmentChanged, this, &QZOVffCharSelector::watchFormat);
    connect(m_fontSelector, &QZOVffFontSelector::selectionChanged, this, &QZOVffCharSelector::watchFontSelection);
    if (glyphWidget)
        glyphWidget->setZoomIndex(10);
    if (slider)
        connect(slider, &QAbstractSlider::valueChanged, this, &QZOVffCharSelector::setCharIndex);
    if (glyphWidget && slider)
        (new QZOVWheelStepper(slider, this))->watch(glyphWidget);
    if (codeEdit) {
        codeEdit->setValidator(m_codeValidator);
        // Slots run in the order of their connection: the entry is taken over and its modified
        // mark cleared before updateValidity looks at it.
        connect(codeEdit, &QLineEdit::editingFinished, this, &QZOVffCharSelector::setGidFromCodeEdit);
        connect(codeEdit, &QLineEdit::editingFinished, this, &QZOVffCharSelector::updateValidity);
        connect(codeEdit, &QLineEdit::textChanged, this, &QZOVffCharSelector::updateValidity);
    }
    if (gidEdit) {
        gidEdit->setValidator(m_gidValidator);
        connect(gidEdit, &QLineEdit::editingFinished, this, &QZOVffCharSelector::setGidFromGidEdit);
        connect(gidEdit, &QLineEdit::editingFinished, this, &QZOVffCharSelector::updateValidity);
        connect(gidEdit, &QLineEdit::textChanged, this, &QZOVffCharSelector::updateValidity);
    }
    // Fills the controls for the initial selection; it needs the validators and the font selector
    // created above.
    watchFontSelection();
}

QZOVffFile *QZOVffCharSelector::fileNode() const
{
    return m_fontSelector->fileNode();
}

QZOVffFont *QZOVffCharSelector::font() const
{
    return m_fontSelector->font();
}

int QZOVffCharSelector::fontIndex() const
{
    return m_fontSelector->fontIndex();
}

// The font's value 0xFFFFFFFF stands for no glyph and becomes -1. The 64-bit result keeps -1 apart
// from all 32-bit glyph numbers.
int64_t QZOVffCharSelector::gidOfPosition(int position) const
{
    QZOVffFont *f = font();
    if (!f || position < 0)
        return -1;
    const int64_t g = f->gidNumber(position, fontIndex());
    return g == 0xFFFFFFFFll ? -1 : g;
}

// The glyph view is asked first because, with AcceptMissingGids, it can show a glyph that has no
// slider position. The slider is the fallback, then an unset glyph.
ZOVGid QZOVffCharSelector::gid() const
{
    if (m_glyphWidget && m_glyphWidget->glyphId() != -1)
        return ZOVGid(uint32_t(m_glyphWidget->glyphId()));
    if (m_slider) {
        const int64_t g = gidOfPosition(m_slider->value());
        if (g >= 0)
            return ZOVGid(uint32_t(g));
    }
    return ZOVGid();
}

QZOVOutlineSelection QZOVffCharSelector::contours() const
{
    if (m_glyphWidget)
        if (QZOVOutline *o = m_glyphWidget->outline())
            return o->selection();
    return QZOVOutlineSelection(QZOVOutlineSelection::Points);
}

void QZOVffCharSelector::setWidgetsEnabled(bool on)
{
    m_fontSelector->setEnabled(on);
    for (QWidget *w : {static_cast<QWidget *>(m_slider.data()), static_cast<QWidget *>(m_gidEdit.data()),
                       static_cast<QWidget *>(m_codeEdit.data())})
        if (w)
            w->setEnabled(on);
}

bool QZOVffCharSelector::setFlags(int flags)
{
    if (flags == m_flags)
        return false;
    m_flags = flags;
    // The flags decide what happens to a code missing from the font, so the code field is
    // evaluated again under the new ones.
    setGidFromCodeEdit();
    if (m_glyphWidget) {
        const bool contoursOn = flags & ContourSelection;
        m_glyphWidget->setContoursEnabled(contoursOn);
        m_glyphWidget->setAutozoomEnabled(contoursOn);
        // Contour selection may already be on when another flag changes; the unique connection
        // keeps the signal from being delivered twice.
        if (contoursOn)
            connect(m_glyphWidget, &QZOVffCharWidget::contoursChanged, this,
                    &QZOVffCharSelector::contourSelChanged, Qt::UniqueConnection);
        else
            disconnect(m_glyphWidget, &QZOVffCharWidget::contoursChanged, this,
                       &QZOVffCharSelector::contourSelChanged);
    }
    return true;
}

bool QZOVffCharSelector::setFlag(bool on, int bits)
{
    return setFlags(on ? m_flags | bits : m_flags & ~bits);
}

void QZOVffCharSelector::setFontSel(QZOVffFile *file, uint index)
{
    m_fontSelector->setSelection(file, index);
}

// Returns whether the view had to change, which callers use to decide on gidSelChanged.
bool QZOVffCharSelector::showInGlyphWidget(int64_t g)
{
    if (!m_glyphWidget || m_glyphWidget->glyphId() == g)
        return false;
    const QSignalBlocker blocker(m_glyphWidget.data());
    m_glyphWidget->setCharInfo(uint(g));
    return true;
}

// The blocked signals include textChanged, so updateValidity has to be called by hand.
bool QZOVffCharSelector::setEditText(QLineEdit *edit, const QString &text)
{
    if (!edit || edit->text() == text)
        return false;
    {
        const QSignalBlocker blocker(edit);
        edit->setText(text);
        edit->setModified(false);
    }
    updateValidity();
    return true;
}

bool QZOVffCharSelector::showInEdits(int64_t g)
{
    bool changed = setEditText(m_gidEdit, g < 0 ? QString() : m_gidValidator->intToText(int(uint32_t(g))));
    if (m_codeEdit && m_codeList.count() > 0) {
        QString text;
        if (g >= 0) {
            bool ok = false;
            // Several codes can lead to one glyph. If the typed code is among those of the new
            // glyph it stays; otherwise the first code found for the glyph is shown. With 20 and
            // A0 both on one glyph, a typed A0 is not replaced by 20.
            const int typed = m_codeValidator->textToInt(m_codeEdit->text(), &ok);
            const uclGid target = numberGid(uint32_t(g));
            int entry = ok ? m_codeList.findCodeGid(numberCode(uint32_t(typed)), target) : -1;
            if (entry < 0)
                entry = m_codeList.findGidFrom(target, 0);
            if (entry >= 0)
                text = m_codeValidator->intToText(int(m_codeList.codeAt(uint32_t(entry)).number));
        }
        // The call stands before the || so that it is made even when the other field has already
        // changed.
        changed = setEditText(m_codeEdit, text) || changed;
    }
    return changed;
}

void QZOVffCharSelector::setCharIndex(int position)
{
    // The clamp also catches the -1 that setGid passes for a glyph without a position, which then
    // selects the lowest position.
    if (m_slider)
        position = std::clamp(position, m_slider->minimum(), m_slider->maximum());
    else
        position = -1;
    const int64_t g = gidOfPosition(position);
    bool changed = showInGlyphWidget(g);
    if (m_slider && m_slider->value() != position) {
        // Without the blocker the slider would call this method again.
        const QSignalBlocker blocker(m_slider.data());
        m_slider->setValue(position);
        changed = true;
    }
    changed = showInEdits(g) || changed;
    if (changed)
        emit gidSelChanged(g < 0 ? ZOVGid() : ZOVGid(uint32_t(g)));
}

void QZOVffCharSelector::setGid(uint g)
{
    QZOVffFont *f = font();
    const int position = f ? f->charIndexOfGid(g, fontIndex()) : -1;
    // Shows a glyph the font has no position for, leaving the slider where it is. Without the flag
    // such a glyph ends up at the slider's minimum through setCharIndex.
    if (position == -1 && (m_flags & AcceptMissingGids)) {
        const bool widgetChanged = showInGlyphWidget(int64_t(g));
        showInEdits(int64_t(g));
        if (widgetChanged)
            emit gidSelChanged(ZOVGid(uint32_t(g)));
        return;
    }
    setCharIndex(position);
}

void QZOVffCharSelector::setGidFromGidEdit()
{
    if (!m_gidEdit)
        return;
    // Cleared first, because setGid can lead to updateValidity, which takes a modified field for
    // an unfinished entry.
    m_gidEdit->setModified(false);
    bool ok = false;
    const int v = m_gidValidator->textToInt(m_gidEdit->text(), &ok);
    setGid(uint(v));
}

void QZOVffCharSelector::setGidFromCodeEdit()
{
    if (!m_codeEdit)
        return;
    m_codeEdit->setModified(false);
    if (m_codeList.count() == 0)
        return;
    bool ok = false;
    const uint32_t code = uint32_t(m_codeValidator->textToInt(m_codeEdit->text(), &ok));
    QZOVffFont *f = font();
    const int entry = ok ? m_codeList.findCode(numberCode(code)) : -1;
    bool hasTarget = false;
    uint32_t target = 0;
    if (entry >= 0) {
        const uclGid g = m_codeList.gidAt(uint32_t(entry));
        // Only a glyph given by number can be passed to setGid; for another kind the current
        // slider position is applied again below.
        hasTarget = g.type == UCLNumType;
        target = g.number;
    } else if (f) {
        const ZOVGid shown = gid();
        const bool shownHasCode =
            shown.number() >= 0 && m_codeList.findGidFrom(numberGid(uint32_t(shown.number())), 0) >= 0;
        // A code missing from the list leads to the font's first glyph. The exception is
        // KeepUnencoded while the shown glyph has no code either: that glyph is not replaced by
        // the first one.
        if (!(m_flags & KeepUnencoded) || shownHasCode) {
            const ZOVGid first = f->firstGid(fontIndex());
            if (first.number() >= 0) {
                hasTarget = true;
                target = uint32_t(first.number());
            }
        }
    }
    if (hasTarget)
        setGid(target);
    else if (m_slider)
        setCharIndex(m_slider->value());
    // The calls above may have replaced the text with the code of the glyph now shown. An unknown
    // code other than 0 is put back so the user still sees what was typed.
    if (ok && code != 0 && entry < 0)
        setEditText(m_codeEdit, m_codeValidator->intToText(int(code)));
}

void QZOVffCharSelector::setContours(const QZOVOutlineSelection &selection)
{
    if (m_glyphWidget)
        m_glyphWidget->selectContours(selection);
}

void QZOVffCharSelector::updateCodeGidList()
{
    m_codeList.clear();
    QZOVffFont *f = font();
    bool filled = false;
    if (f && f->unicodeKey(fontIndex()) != -1)
        filled = f->fillCodeGidList(fontIndex(), f->unicodeKey(fontIndex()), &m_codeList);
    // Codes of four bytes, or no filled list, need the wide type; otherwise the field accepts only
    // 16-bit values.
    m_codeValidator->setType(m_codeList.codeSize() == 4 || !filled ? QZOVValidator::VT_ULONG
                                                                     : QZOVValidator::VT_USHORT);
    m_codeValidator->setMode(QZOVValidator::MODE_HEX);
    const bool shown = m_codeList.count() > 0;
    if (m_codeEdit) {
        // Without any codes the field is hidden along with its caption.
        m_codeEdit->setEnabled(shown);
        m_codeEdit->setVisible(shown);
    }
    if (m_codeCaption)
        m_codeCaption->setVisible(shown);
}

void QZOVffCharSelector::updateGidValidator()
{
    QZOVffFont *f = font();
    m_gidValidator->setMode(f ? f->codeDisplayMode(fontIndex()) : QZOVValidator::MODE_DEC);
    if (m_gidValidator->isChanged() && m_gidEdit) {
        bool ok = false;
        const int v = m_gidValidator->textToInt(m_gidEdit->text(), &ok);
        if (ok)
            setEditText(m_gidEdit, m_gidValidator->intToText(v));
    }
    m_gidValidator->setChanged(false);
}

void QZOVffCharSelector::updateCharWidgets()
{
    // Code and glyph are noted before the slider and the glyph view are set up for the new font,
    // which can change what they show.
    QString keptText = m_codeEdit ? m_codeEdit->text() : QString();
    const int keptGid = m_glyphWidget ? m_glyphWidget->glyphId() : -1;
    QZOVffFont *f = font();
    setupSlider(m_slider, f ? f->glyphCount(fontIndex()) : 0);
    if (m_keyLabel)
        m_keyLabel->setText(f ? f->keyName(fontIndex(), f->unicodeKey(fontIndex())) : QString());
    if (m_glyphWidget)
        m_glyphWidget->setFontInfo(fileNode(), uint(std::max(fontIndex(), 0)));
    updateCodeGidList();
    // With no code list the old code means nothing, so the glyph number is restored instead.
    if (m_codeList.count() == 0)
        keptText.clear();
    if (!keptText.isEmpty()) {
        {
            const QSignalBlocker blocker(m_codeEdit.data());
            m_codeEdit->setText(keptText);
        }
        setGidFromCodeEdit();
    } else {
        setGid(uint(keptGid));
    }
}

// Also serves attachment changes. The selected font stays the same, so fontSelChanged is not
// emitted.
void QZOVffCharSelector::watchFormat()
{
    updateCharWidgets();
}

void QZOVffCharSelector::watchFontSelection()
{
    updateCharWidgets();
    updateGidValidator();
    // Sent last, so listeners find the controls already fitted to the new font.
    emit fontSelChanged(fileNode(), uint(fontIndex()));
}

void QZOVffCharSelector::updateValidity()
{
    // A field counts as invalid while it holds an edit not yet taken over, except that an emptied
    // code field is accepted. The signal goes out only when the overall state flips.
    const bool valid = (!m_gidEdit || !m_gidEdit->isModified())
                       && (!m_codeEdit || !m_codeEdit->isModified() || m_codeEdit->text().isEmpty());
    if (valid == m_valid)
        return;
    m_valid = valid;
    emit validityChanged(valid);
}
