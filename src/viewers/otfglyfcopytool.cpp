/*
 * Copies a glyph from a source font to a target font, either appended or in place of a target
 * glyph. Each side runs the same chain: the file combo fills the font combo, the font choice goes
 * to bindSide, and a select method then shows one glyph in the cell, the scroll bar and the edits
 * together. Those widgets are written with signals blocked, so that one choice does not set off
 * the others. apply reads the choice back from the widgets, calls the installed copier and binds
 * the sides again, as the copy may have changed the glyph count.
 */
#include "otfglyfcopytool.h"

#include "qzovffcharwidget.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffxnode.h"
#include "qzovmessage.h"
#include "qzovsettings.h"
#include "qzovvalidator.h"
#include "qzovviewerservices.h"

#include <QSignalBlocker>

#include <algorithm>

namespace {

// Built on first use, so a copier can be installed however early. Until then it is empty and apply
// reports that no copy is available.
OTFGlyfCopyTool::Copier &copier()
{
    static OTFGlyfCopyTool::Copier c;
    return c;
}

// While this is empty, ask shows real message boxes.
QZOVffQuestion &messageBox()
{
    static QZOVffQuestion box;
    return box;
}

// An edit holding text the user has not yet confirmed.
bool unconfirmed(const QLineEdit *edit) { return edit->isModified(); }

} // namespace

// The former copier is returned so that a caller can put it back later. The slot is shared by all
// tools in the process, not held per window.
OTFGlyfCopyTool::Copier OTFGlyfCopyTool::setCopier(Copier c)
{
    Copier previous = std::move(copier());
    copier() = std::move(c);
    return previous;
}

QZOVffQuestion OTFGlyfCopyTool::setMessageBox(QZOVffQuestion box)
{
    QZOVffQuestion previous = std::move(messageBox());
    messageBox() = std::move(box);
    return previous;
}

OTFGlyfCopyTool::OTFGlyfCopyTool(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
    readSettings();
    m_unicodeValidator = new QZOVValidator(this, QZOVValidator::VT_ULONG, QZOVValidator::MODE_HEX);
    m_gidValidator = new QZOVValidator(this, QZOVValidator::VT_USHORT, QZOVValidator::MODE_DEC);
    setWindowTitle(QZOVViewerServices::currentApplicationName() + QLatin1Char(' ') + tr("Glyph Copy Tool"));
    m_source_charwidget->setZoomIndex(10);
    m_target_charwidget->setZoomIndex(10);
    m_source_gid_edit->setValidator(m_gidValidator);
    m_target_gid_edit->setValidator(m_gidValidator);
    m_source_unicode_edit->setValidator(m_unicodeValidator);
    m_target_unicode_edit->setValidator(m_unicodeValidator);

    connect(m_source_font_combo, &QComboBox::currentIndexChanged, this, &OTFGlyfCopyTool::updateSourceTTCCombo);
    // currentIndexChanged also fires when code refills the file combos, whereas the font combos
    // below react to the user alone. Code that fills a font combo therefore has to call the scroll
    // update itself.
    connect(m_target_font_combo, &QComboBox::currentIndexChanged, this, &OTFGlyfCopyTool::updateTargetTTCCombo);
    connect(m_source_ttc_combo, &QComboBox::activated, this, &OTFGlyfCopyTool::updateSourceScroll);
    connect(m_target_ttc_combo, &QComboBox::activated, this, &OTFGlyfCopyTool::updateTargetScroll);
    connect(m_source_scroll, &QScrollBar::valueChanged, this, &OTFGlyfCopyTool::updateSourceCharWidget);
    connect(m_target_scroll, &QScrollBar::valueChanged, this, &OTFGlyfCopyTool::updateTargetCharWidget);
    connect(m_source_unicode_edit, &QLineEdit::editingFinished, this, &OTFGlyfCopyTool::selectSourceUnicode);
    connect(m_source_gid_edit, &QLineEdit::editingFinished, this, &OTFGlyfCopyTool::selectSourceGID);
    connect(m_target_unicode_edit, &QLineEdit::editingFinished, this, &OTFGlyfCopyTool::selectTargetUnicode);
    connect(m_target_gid_edit, &QLineEdit::editingFinished, this, &OTFGlyfCopyTool::selectTargetGID);
    // Qt calls slots in the order they were connected. On editingFinished the select slots above
    // run first and clear the modified flag, so the button check that follows sees the edit as
    // confirmed. textChanged covers typing, which turns the button off.
    for (QLineEdit *edit : {m_source_unicode_edit, m_source_gid_edit, m_target_unicode_edit, m_target_gid_edit}) {
        connect(edit, &QLineEdit::editingFinished, this, &OTFGlyfCopyTool::enableDisableCopyButton);
        connect(edit, &QLineEdit::textChanged, this, &OTFGlyfCopyTool::enableDisableCopyButton);
    }
    connect(m_same_as_source_checkbox, &QCheckBox::toggled, this, &OTFGlyfCopyTool::fitTargetToSourceFont);
    connect(m_supersede_checkbox, &QCheckBox::toggled, this, &OTFGlyfCopyTool::updateSupersedeMode);
    if (QZOVViewerServices *services = QZOVViewerServices::instance())
        if (QObject *notifier = services->fileListNotifier())
            connect(notifier, SIGNAL(fileNodesChanged()), this, SLOT(updateFontCombos()));
    connect(m_copy_button, &QPushButton::clicked, this, &OTFGlyfCopyTool::apply);
    connectToOpenAction(m_open_button);
    // The combos and the mode texts are brought to their starting state by hand, after the
    // connections exist.
    updateFontCombos();
    updateSupersedeMode(m_supersede_checkbox->isChecked());
}

OTFGlyfCopyTool::~OTFGlyfCopyTool() = default;

QString OTFGlyfCopyTool::displayName() const
{
    return tr("Glyph Copy Tool");
}

void OTFGlyfCopyTool::exchangeSettings(bool write)
{
    if (isWindow())
        QZOVSettings::exchangeGeometry(QStringLiteral("/tool/glyfcopy/geometry"), this, write);
}

// The source goes last on purpose: with "same as source" checked its update ends in
// fitTargetToSourceFont, which binds the target again to the source's choice.
void OTFGlyfCopyTool::updateFontCombos()
{
    fillOpenFileCombo(m_source_font_combo, true);
    fillOpenFileCombo(m_target_font_combo, true);
    updateTargetTTCCombo(m_target_font_combo->currentIndex());
    updateSourceTTCCombo(m_source_font_combo->currentIndex());
}

void OTFGlyfCopyTool::updateSourceTTCCombo(int index)
{
    fillFontIndexCombo(m_source_ttc_combo, nullptr, fileNodeFromCombo(m_source_font_combo, index), 0);
    // Filling the combo does not emit activated, so the binding is started here.
    updateSourceScroll(m_source_ttc_combo->currentIndex());
}

void OTFGlyfCopyTool::updateTargetTTCCombo(int index)
{
    fillFontIndexCombo(m_target_ttc_combo, nullptr, fileNodeFromCombo(m_target_font_combo, index), 0);
    updateTargetScroll(m_target_ttc_combo->currentIndex());
}

// Binds one side to its chosen file and font and returns the glyph count, 0 without a font. The
// cell tells source from target. An empty font combo reports -1, which is taken as font 0. The
// caller must select a glyph afterwards, since the edits are not brought up to date here for the
// source.
int OTFGlyfCopyTool::bindSide(QComboBox *fileCombo, QZOVffCharWidget *cell, QScrollBar *scroll, int fontIndex,
                              QPointer<QZOVffOTFMainNode> &font)
{
    const int f = std::max(fontIndex, 0);
    QZOVffFile *file = fileNodeFromCombo(fileCombo);
    QZOVffFont *glyphs = QZOVff::toFont(file);
    const int n = glyphs ? glyphs->glyphCount(f) : 0;
    font = file ? QZOVffOTF::fontNodeOf(file, f) : nullptr;
    switchUnicodeType(font);
    cell->setFontInfo(static_cast<QZOVffNode *>(file), f);
    {
        // Only the source's scroll bar is quiet here: the target's moves its cell.
        const QSignalBlocker blocker(cell == m_source_charwidget ? scroll : nullptr);
        // The last glyph index is one below the count: 258 glyphs give 0 to 257. Without glyphs
        // the range shrinks to 0.
        scroll->setMaximum(std::max(n - 1, 0));
    }
    watchFile(file, cell == m_source_charwidget);
    return n;
}

// The disconnect covers every signal from an open file to this tool, so any further connection of
// that kind would be lost here as well and have to be made again.
void OTFGlyfCopyTool::watchFile(QZOVffFile *file, bool source)
{
    // Both sides drop every file's connections first, so only the side bound
    // last stays connected.
    for (QZOVffFile *open : QZOVViewerServices::currentOpenFiles())
        if (open)
            disconnect(open, nullptr, this, nullptr);
    if (!file)
        return;
    if (source)
        connect(file, qOverload<const char *>(&QZOVffFile::formatChanged), this, &OTFGlyfCopyTool::watchSourceFormat);
    else
        connect(file, qOverload<const char *>(&QZOVffFile::formatChanged), this, &OTFGlyfCopyTool::watchTargetFormat);
}

void OTFGlyfCopyTool::updateSourceScroll(int fontIndex)
{
    // The index is read before binding and chosen again afterwards, so changing the font keeps the
    // glyph position as far as the new font reaches: 300 becomes 257 in a font of 258 glyphs.
    const int typed = parsedIndex(m_source_gid_edit);
    bindSide(m_source_font_combo, m_source_charwidget, m_source_scroll, fontIndex, m_sourceFont);
    selectSourceGlyph(typed, true);
    if (m_same_as_source_checkbox->isChecked())
        fitTargetToSourceFont(true);
}

void OTFGlyfCopyTool::updateTargetScroll(int fontIndex)
{
    // This has to come first: lowering the scroll bar's maximum can move its value, and that
    // signal rewrites the index edit.
    const int typed = parsedIndex(m_target_gid_edit);
    const int n = bindSide(m_target_font_combo, m_target_charwidget, m_target_scroll, fontIndex, m_targetFont);
    if (n > 0)
        updateTargetCharWidget(m_target_scroll->value());
    selectTargetGlyph(typed, true);
}

void OTFGlyfCopyTool::updateSourceCharWidget(int value)
{
    selectSourceGlyph(value < 0 ? -1 : value, true);
}

void OTFGlyfCopyTool::updateTargetCharWidget(int value)
{
    selectTargetGlyph(value < 0 ? -1 : value, true);
}

void OTFGlyfCopyTool::selectSourceGID()
{
    selectSourceGlyph(parsedIndex(m_source_gid_edit), true);
    // showGlyph skips setText when the text is already right, and then the modified flag would
    // stay set and keep the copy button off.
    m_source_gid_edit->setModified(false);
}

void OTFGlyfCopyTool::selectTargetGID()
{
    selectTargetGlyph(parsedIndex(m_target_gid_edit), true);
    m_target_gid_edit->setModified(false);
}

// An empty, unreadable or zero code gives glyph -1, which the selection turns into glyph 0. The
// Unicode edit is left out of that selection, so the typed code is not replaced by the glyph's
// own; it is then rewritten in the validator's form.
void OTFGlyfCopyTool::selectSourceUnicode()
{
    const uint32_t u = parsedCode(m_source_unicode_edit);
    const int g = m_sourceFont && u ? m_sourceFont->glyphOfUnicode(u) : -1;
    selectSourceGlyph(g, false);
    m_source_unicode_edit->setText(u ? m_unicodeValidator->intToText(int(u)) : QString());
    m_source_unicode_edit->setModified(false);
}

// Unlike the source, the target may keep its glyph when the code is not mapped. The code stays in
// the edit either way, because apply reads it from there.
void OTFGlyfCopyTool::selectTargetUnicode()
{
    const uint32_t u = parsedCode(m_target_unicode_edit);
    const int g = m_targetFont && u ? m_targetFont->glyphOfUnicode(u) : -1;
    selectTargetGlyph(g, false);
    m_target_unicode_edit->setText(u ? m_unicodeValidator->intToText(int(u)) : QString());
    m_target_unicode_edit->setModified(false);
}

// Each widget is written just when it differs, with its signals blocked; an unblocked scroll bar
// would call back into the selection that is running.
void OTFGlyfCopyTool::showGlyph(QZOVffCharWidget *cell, QScrollBar *scroll, QLineEdit *gidEdit, int gid)
{
    if (cell->glyphId() != gid) {
        const QSignalBlocker blocker(cell);
        cell->setCharInfo(uint(gid));
    }
    if (scroll->value() != gid) {
        const QSignalBlocker blocker(scroll);
        scroll->setValue(gid);
    }
    const QString text = m_gidValidator->intToText(gid);
    if (gidEdit->text() != text) {
        const QSignalBlocker blocker(gidEdit);
        gidEdit->setText(text);
    }
}

void OTFGlyfCopyTool::showUnicode(QLineEdit *edit, QZOVffOTFMainNode *font, int gid)
{
    const int32_t u = font ? font->unicodeOfGlyph(gid) : 0;
    const QSignalBlocker blocker(edit);
    // Zero or a negative value means there is no code to show. As textChanged is blocked, the
    // callers refresh the copy button themselves.
    edit->setText(u > 0 ? m_unicodeValidator->intToText(u) : QString());
    edit->setModified(false);
}

void OTFGlyfCopyTool::selectSourceGlyph(int gid, bool withUnicode)
{
    // Out-of-range input is clamped, not refused: -1 becomes 0, and 300 becomes 257 when the
    // maximum is 257.
    const int g = std::min(gid < 0 ? 0 : gid, m_source_scroll->maximum());
    showGlyph(m_source_charwidget, m_source_scroll, m_source_gid_edit, g);
    if (withUnicode)
        showUnicode(m_source_unicode_edit, m_sourceFont, g);
    enableDisableCopyButton();
}

void OTFGlyfCopyTool::selectTargetGlyph(int gid, bool withUnicode)
{
    const int m = m_target_scroll->maximum();
    const int shown = m_target_charwidget->glyphId();
    const int32_t c = m_targetFont && shown >= 0 ? m_targetFont->unicodeOfGlyph(shown) : 0;
    // A code the target does not map yet, typed while superseding a glyph
    // without a code, keeps that glyph: the copy maps the code to it.
    if (!(withUnicode || (gid >= 0 && gid <= m) || c != 0 || !m_supersede_checkbox->isChecked()))
        return;
    const int g = std::min(gid < 0 ? 0 : gid, m);
    showGlyph(m_target_charwidget, m_target_scroll, m_target_gid_edit, g);
    if (withUnicode)
        showUnicode(m_target_unicode_edit, m_targetFont, g);
    enableDisableCopyButton();
}

// Without a font, or without a full Unicode cmap in it, input is held to 16-bit codes.
void OTFGlyfCopyTool::switchUnicodeType(QZOVffOTFMainNode *font)
{
    m_unicodeValidator->setType(font && font->fullUnicodeCmapIndex() != -1 ? QZOVValidator::VT_ULONG
                                                                           : QZOVValidator::VT_USHORT);
}

// 0 stands for both no code and unreadable text, so code 0 itself cannot be chosen.
uint32_t OTFGlyfCopyTool::parsedCode(const QLineEdit *edit) const
{
    bool ok = false;
    const int v = m_unicodeValidator->textToInt(edit->text(), &ok);
    return ok ? uint32_t(v) : 0;
}

// Failure is -1 here and not 0, because 0 is a valid glyph index.
int OTFGlyfCopyTool::parsedIndex(const QLineEdit *edit) const
{
    bool ok = false;
    const int v = m_gidValidator->textToInt(edit->text(), &ok);
    return ok ? v : -1;
}

void OTFGlyfCopyTool::fitTargetToSourceFont(bool on)
{
    if (on) {
        {
            // The target is bound once, below, not on each index change.
            const QSignalBlocker blocker(m_target_font_combo);
            m_target_font_combo->setCurrentIndex(m_source_font_combo->currentIndex());
        }
        // The source's font index is carried over too, so both sides name the same font of a
        // collection.
        fillFontIndexCombo(m_target_ttc_combo, nullptr, fileNodeFromCombo(m_target_font_combo),
                           std::max(m_source_ttc_combo->currentIndex(), 0));
        m_target_font_combo->setEnabled(false);
        m_target_ttc_combo->setEnabled(false);
        updateTargetScroll(m_target_ttc_combo->currentIndex());
        return;
    }
    m_target_font_combo->setEnabled(true);
    // Releasing the target keeps its file but starts again at font 0, the choice
    // updateTargetTTCCombo makes.
    updateTargetTTCCombo(m_target_font_combo->currentIndex());
}

void OTFGlyfCopyTool::updateSupersedeMode(bool on)
{
    if (on) {
        m_target_gid_label->setText(tr("Target Glyph Index (GID):"));
        m_copy_button->setText(tr("Supersede Target Glyph by Source Glyph"));
        return;
    }
    m_target_gid_label->setText(tr("Glyph Index (GID) Selector:"));
    m_copy_button->setText(tr("Append Source Glyph to Target Font"));
    // While superseding, an unmapped code may have left an unrelated glyph in place. That
    // exception ends with the mode, so the code is looked up again.
    if (parsedCode(m_target_unicode_edit) != 0)
        selectTargetUnicode();
}

void OTFGlyfCopyTool::watchSourceFormat(const char *) {}

void OTFGlyfCopyTool::watchTargetFormat(const char *) {}

// An index edit with unconfirmed text blocks the copy even when empty, since the cell still shows
// another glyph than the edit says. An emptied Unicode edit does not block, as a copy without a
// code is possible.
void OTFGlyfCopyTool::enableDisableCopyButton()
{
    const bool blocked = unconfirmed(m_source_gid_edit) || unconfirmed(m_target_gid_edit) ||
                         (unconfirmed(m_source_unicode_edit) && !m_source_unicode_edit->text().isEmpty()) ||
                         (unconfirmed(m_target_unicode_edit) && !m_target_unicode_edit->text().isEmpty());
    m_copy_button->setEnabled(!blocked);
}

QMessageBox::StandardButton OTFGlyfCopyTool::ask(const QString &text, QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    const QString title = tr("Glyph Copy Tool");
    if (const QZOVffQuestion &box = messageBox())
        return box(this, title, text, buttons, defaultButton);
    // A lone OK button marks a notice and gets the warning box; other button sets are questions
    // whose answer the caller needs.
    if (buttons == QMessageBox::Ok)
        return QMessageBox::warning(this, title, text, buttons, defaultButton);
    return QMessageBox::question(this, title, text, buttons, defaultButton);
}

void OTFGlyfCopyTool::apply()
{
    QZOVffFile *sourceFile = fileNodeFromCombo(m_source_font_combo);
    QZOVffFile *targetFile = fileNodeFromCombo(m_target_font_combo);
    const int sourceFont = std::max(m_source_ttc_combo->currentIndex(), 0);
    const int targetFont = std::max(m_target_ttc_combo->currentIndex(), 0);
    const int sourceGlyph = m_source_charwidget->glyphId();
    const bool supersede = m_supersede_checkbox->isChecked();
    // Target glyph -1 tells the copier to append.
    const int targetGlyph = supersede ? m_target_charwidget->glyphId() : -1;
    const uint32_t code = parsedCode(m_target_unicode_edit);
    const QZOVffXNode source = sourceFile ? QZOVffXNode(sourceFile) : QZOVffXNode();
    const QZOVffXNode target = targetFile ? QZOVffXNode(targetFile) : QZOVffXNode();
    const QString error = copier() ? copier()(source, sourceFont, target, targetFont, sourceGlyph, targetGlyph, code,
                                              m_copy_instructions_checkbox->isChecked(), true)
                                   : tr("no glyph copy available");
    // The copier reports failure by a non-empty text. Nothing is saved or bound again in that
    // case.
    if (!error.isEmpty()) {
        const QString text = tr("[ERROR] Glyph Copy Tool failure : %1.").arg(error);
        ask(text, QMessageBox::Ok, QMessageBox::Ok);
        postMessage(text);
        return;
    }
    if (targetFile && targetFile->isChanged()) {
        if (m_save_target_checkbox->isChecked() &&
            ask(tr("Save changes to file \"%1\"?").arg(targetFile->filePath()), QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No) == QMessageBox::Yes)
            targetFile->storeIfLoaded();
        // Asked again because the file is still changed when saving was not requested, was
        // declined or did not succeed.
        if (targetFile->isChanged()) {
            const QString text = tr("[WARNING] Glyph display may fail because target font has not been saved.");
            ask(text, QMessageBox::Ok, QMessageBox::Ok);
            postMessage(text);
        }
    }
    // Binding again picks up the new glyph count before the scroll bar is used below.
    updateTargetScroll(m_target_ttc_combo->currentIndex());
    // An appended glyph is the last one: going from 258 to 259 glyphs raises the maximum to 258.
    // setValue is not blocked here, so its signal brings the cell and the edits along.
    if (!supersede)
        m_target_scroll->setValue(m_target_scroll->maximum());
    // When both sides show the same font, the source's count is out of date too. If this binds the
    // target once more, it keeps the new glyph, whose index is already in the target's edit.
    if (sourceFile == targetFile && sourceFont == targetFont)
        updateSourceScroll(m_source_ttc_combo->currentIndex());
}
