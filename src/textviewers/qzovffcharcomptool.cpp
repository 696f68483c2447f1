/*
 * Shows one character code side by side in the fonts of the open files, with a text row and a Line
 * for each font. A Line's index is its row; its position is its place from left to right, -1 when
 * hidden, and visible positions run from 0 without gaps. The code lists of the visible lines give
 * m_set, the typed range narrows that to m_codeList, the scroll bar picks an ordinal in it, and
 * updateGidIndex then lays out glyphs, labels, edit text and title. A change enters at its own
 * step and reruns the later ones.
 */
#include "qzovffcharcomptool.h"

#include "qzovcharsettings.h"
#include "qzovffcharacter.h"
#include "qzovffcharacteritem.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovfftextview.h"
#include "qzovgraphicseditorview.h"
#include "qzovsettings.h"
#include "qzovunscaledtextitem.h"
#include "qzovvalidator.h"
#include "qzovviewerservices.h"
#include "qzovwheelstepper.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// Given to items by rebuildLines only; layoutGlyphs hands each item's own flags back, so changed
// flags last until the next rebuild.
constexpr int kNewShowFlags = 0xA6C091 | QZOVCharSettings::ShowWindingFill;
constexpr uint32_t kNoGlyph = QZOVffCharacter::NoGlyph;

// Texts made once, before any catalogue is loaded, so they stay as written.
const QString &fixedText(int n)
{
    // These texts are also keys: codeSetOfText compares the combo's text with them, so the combo
    // must be filled from the same strings. The index n is not checked and must be 0 to 2.
    static const QString texts[3] = {
        QCoreApplication::translate("QObject", "codes mapped in any font"),
        QCoreApplication::translate("QObject", "codes mapped in all fonts"),
        QCoreApplication::translate("QObject", "codes mapped in %1 but unmapped in other fonts"),
    };
    return texts[n];
}

// Ranges include both ends, hence the + 1. The sum is 64 bits wide because the full range 0 to
// 0xFFFFFFFF holds 2^32 codes, one more than 32 bits can count.
uint64_t sizeOf(const ZOVIndexSelection &s)
{
    uint64_t n = 0;
    for (int i = 0; i < s.rangeCount(); ++i)
        n += uint64_t(s.rangeLast(i)) - s.rangeFirst(i) + 1;
    return n;
}

// The n-th code of a selection, -1 beyond its end.
int64_t nthOf(const ZOVIndexSelection &s, uint64_t n)
{
    // Skips whole ranges, taking their sizes off n. With ranges 5-7 and 10-12, n = 4 passes the
    // first three codes, leaves 1 and gives 11.
    for (int i = 0; i < s.rangeCount(); ++i) {
        const uint64_t size = uint64_t(s.rangeLast(i)) - s.rangeFirst(i) + 1;
        if (n < size)
            return int64_t(s.rangeFirst(i) + n);
        n -= size;
    }
    return -1;
}

// The inverse of nthOf: in ranges 5-7 and 10-12, code 11 has three codes before its range and one
// within it, so its ordinal is 4. A code outside the selection gives -1.
int64_t ordinalOf(const ZOVIndexSelection &s, uint32_t code)
{
    uint64_t before = 0;
    for (int i = 0; i < s.rangeCount(); ++i) {
        if (code >= s.rangeFirst(i) && code <= s.rangeLast(i))
            return int64_t(before + (code - s.rangeFirst(i)));
        before += uint64_t(s.rangeLast(i)) - s.rangeFirst(i) + 1;
    }
    return -1;
}

} // namespace

// The first updateDisplay runs before setControls, so each step it calls has to cope with null
// controls.
QZOVffCharCompFunction::QZOVffCharCompFunction(QZOVffItemText *text, QZOVGraphicsEditorScene *scene,
                                               QObject *parent)
    : QZOVffTextFunction(text, scene, parent)
{
    m_validator = new QZOVValidator(this, QZOVValidator::VT_TEXT, QZOVValidator::MODE_DEC);
    m_validator->copySettings(QZOVValidator(nullptr, QZOVValidator::VT_ULONG,
                                            QZOVValidator::MODE_HEX | QZOVValidator::MODE_SPECIAL_MINUS1));
    setActivities(MousePressActivity | ContextMenuActivity);
    if (QZOVViewerServices *services = QZOVViewerServices::instance())
        if (QObject *notifier = services->fileListNotifier())
            connect(notifier, SIGNAL(fileNodesChanged()), this, SLOT(updateDisplay()));
    updateDisplay();
}

QZOVffCharCompFunction::~QZOVffCharCompFunction()
{
    // Line holds a plain pointer and has no destructor, so the labels must be deleted by hand.
    // Deleting a graphics item also takes it out of its scene.
    for (Line &l : m_lines) {
        delete l.label;
        l.label = nullptr;
    }
}

QString QZOVffCharCompFunction::anyFontText() { return fixedText(0); }
QString QZOVffCharCompFunction::allFontsText() { return fixedText(1); }
QString QZOVffCharCompFunction::oneFontText() { return fixedText(2); }

// The number is added only where the font reports a count of zero or more: font 1 of a.ttc becomes
// "a.ttc#1", while a file with a negative count shows its bare name. rowOfLabel reads this form
// back.
QString QZOVffCharCompFunction::fontLabel(QZOVffNode *fileNode, int fontIndex)
{
    auto *file = qobject_cast<QZOVffFile *>(fileNode);
    QZOVffFont *font = QZOVff::toFont(fileNode);
    if (!file || !font)
        return QString();
    QString label = file->fileName();
    if (font->fontCount() >= 0)
        label += QStringLiteral("#%1").arg(fontIndex);
    return label;
}

void QZOVffCharCompFunction::setControls(QScrollBar *scroll, QComboBox *codeRange, QComboBox *codeSet,
                                         QLineEdit *codeEdit)
{
    m_scroll = scroll;
    m_codeRange = codeRange;
    m_codeSet = codeSet;
    m_codeEdit = codeEdit;
    if (m_codeEdit)
        m_codeEdit->setValidator(m_validator);
    // Clearing, filling and the first update come before the connections below, so that they do
    // not set off the slots. The connections are not unique ones, so a second call with the same
    // widgets would double them.
    if (m_codeRange)
        m_codeRange->clear();
    fillCodeSetCombo();
    updateDescrCodes();
    if (m_codeEdit)
        connect(m_codeEdit, &QLineEdit::editingFinished, this, &QZOVffCharCompFunction::setSliderIndexByCodeEdit);
    if (m_scroll)
        connect(m_scroll, &QScrollBar::valueChanged, this, &QZOVffCharCompFunction::updateGidIndex);
    if (m_codeRange) {
        // Typing acts at once only when it empties the field; a range being typed waits until it
        // is activated, so half of it is never applied.
        connect(m_codeRange, &QComboBox::editTextChanged, this, &QZOVffCharCompFunction::setEmptyCodeRange);
        connect(m_codeRange, &QComboBox::textActivated, this, &QZOVffCharCompFunction::updateRangeCodes);
    }
    if (m_codeSet)
        connect(m_codeSet, &QComboBox::textActivated, this, &QZOVffCharCompFunction::updateDescrCodes);
}

int QZOVffCharCompFunction::visibleCount() const
{
    return int(std::count_if(m_lines.begin(), m_lines.end(), [](const Line &l) { return l.position >= 0; }));
}

int QZOVffCharCompFunction::rowAtPosition(int position) const
{
    // Hidden lines all share position -1, so without the test for position >= 0 a search for -1
    // would find one of them. Callers can thus ask for a neighbour beyond either end and get -1.
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].position == position && position >= 0)
            return int(i);
    return -1;
}

double QZOVffCharCompFunction::glyphStep() const
{
    const int v = visibleCount();
    // Up to three glyphs share a total width of 3.6: one gets 3.6, two get 1.8 each, three get
    // 1.2. From there on the step stays 1.2 and the row grows wider.
    return v > 2 ? 1.2 : v > 0 ? 3.6 / v : 3.6;
}

void QZOVffCharCompFunction::rebuildLines()
{
    struct Entry {
        QZOVffFile *file;
        int fontIndex;
    };
    std::vector<Entry> entries;
    for (QZOVffFile *file : QZOVViewerServices::currentOpenFiles()) {
        QZOVffFont *font = QZOVff::toFont(file);
        if (!font)
            continue;
        // A count of zero or below still stands for one font, at index 0.
        const int n = std::max(font->fontCount(), 1);
        for (int i = 0; i < n; ++i)
            entries.push_back({file, i});
    }
    int rows = 0;
    for (const Entry &e : entries) {
        // rows advances only when an item was really set up, so the rows stay dense and
        // setRowCount below cuts off leftovers of an earlier, longer list. The items start without
        // a glyph; layoutGlyphs supplies it.
        if (m_text && m_text->ensureItem(rows, 0) && m_text->beginItemUpdate(rows, 0)) {
            m_text->setCharacter(rows, 0, e.file, e.fontIndex, kNoGlyph, 120, 120, 0, 0, 0, 0, kNewShowFlags,
                                 Qt::black, 0);
            if (QZOVffCharacterItem *item = m_text->item(QZOVffItemText::Selection(rows, 0)))
                item->QZOVffCharacter::setSelected(false);
            m_text->endItemUpdate(rows, 0);
            ++rows;
        }
        // This runs again on each change of the file list and once for each font of a file; the
        // unique connection keeps updateEncoding from being called several times for one signal.
        connect(e.file, &QZOVffFile::attachmentChanged, this, &QZOVffCharCompFunction::updateEncoding,
                Qt::UniqueConnection);
    }
    if (m_text)
        m_text->setRowCount(rows);
}

void QZOVffCharCompFunction::resizeLines()
{
    // The first call deletes the labels of lines that are about to be dropped, as shrinking the
    // vector would lose their pointers. The second creates labels for the lines just added.
    sceneChanged(false);
    const int rows = m_text ? m_text->count(QZOVffItemText::Selection()) : 0;
    m_lines.resize(size_t(std::max(rows, 0)));
    sceneChanged(false);
}

void QZOVffCharCompFunction::sceneChanged(bool leaving)
{
    // A scene that is going away may have deleted the text already.
    const int rows = !leaving && m_text ? m_text->count(QZOVffItemText::Selection()) : 0;
    // Brings the labels in step with the text: lines past the last row, or all of them when
    // leaving, lose their label, and the others get one and are moved into the current scene.
    // Repeated calls do no harm, since an existing label is kept.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        Line &l = m_lines[i];
        if (leaving || int(i) >= rows) {
            if (l.label && scene() && l.label->scene() == scene())
                scene()->removeItem(l.label);
            delete l.label;
            l.label = nullptr;
            continue;
        }
        if (!l.label)
            l.label = new QZOVUnscaledTextItem;
        if (scene() && l.label->scene() != scene())
            scene()->addItem(l.label);
    }
}

void QZOVffCharCompFunction::resetLinePositions()
{
    // Makes every line visible again in row order, which drops any moving and hiding done by the
    // user.
    for (size_t i = 0; i < m_lines.size(); ++i)
        m_lines[i].position = int(i);
}

void QZOVffCharCompFunction::fillLineCodeLists()
{
    for (size_t r = 0; r < m_lines.size(); ++r) {
        // A line whose list stays empty is treated as addressed by glyph number: lineCodes then
        // lists its glyph numbers and glyphOfRow takes the code as the glyph.
        m_lines[r].codes.clear();
        QZOVffCharacterItem *item = m_text ? m_text->item(QZOVffItemText::Selection(int(r), 0)) : nullptr;
        if (item && item->font())
            item->font()->fillUnicodeCodeGidList(item->fontIndex(), &m_lines[r].codes);
    }
}

void QZOVffCharCompFunction::updateCodeValidator()
{
    uint32_t size = 0;
    bool charCodes = false;
    for (const Line &l : m_lines) {
        if (l.position < 0 || l.codes.count() == 0)
            continue;
        // The widest code among the visible lines decides: sizes 2 and 4 give 4, and so VT_ULONG.
        // The cap at 4 keeps the index inside types; with no codes at all the size is 0, which
        // selects VT_LONG.
        size = std::max(size, std::min(l.codes.codeSize(), 4u));
        charCodes = charCodes || l.codes.hasCharCodes();
    }
    static const int types[5] = {QZOVValidator::VT_LONG, QZOVValidator::VT_BYTE, QZOVValidator::VT_USHORT,
                                 QZOVValidator::VT_UINT24, QZOVValidator::VT_ULONG};
    const int mode = (charCodes ? QZOVValidator::MODE_HEX : QZOVValidator::MODE_DEC) |
                     QZOVValidator::MODE_SPECIAL_MINUS1;
    m_validator->copySettings(QZOVValidator(nullptr, types[size], mode));
}

ZOVIndexSelection QZOVffCharCompFunction::lineCodes(int row) const
{
    ZOVIndexSelection out;
    if (row < 0 || row >= int(m_lines.size()))
        return out;
    const Line &l = m_lines[size_t(row)];
    ZOVIndexSelection::RangeList ranges;
    bool open = false;
    uint32_t first = 0, last = 0;
    // Joins codes that follow one another into ranges, so 65, 66, 67, 80 become 65-67 and 80-80. A
    // gap or a step back closes the open range; the last one is still open after the loop and is
    // added there. Negative values, used here for codes that are not numbers, are skipped.
    auto take = [&](int64_t code) {
        if (code < 0)
            return;
        const uint32_t c = uint32_t(code);
        if (open && c == last + 1) {
            last = c;
            return;
        }
        if (open)
            ranges.emplace_back(first, last);
        first = last = c;
        open = true;
    };
    if (l.codes.count() > 0) {
        for (uint32_t i = 0; i < l.codes.count(); ++i) {
            const uclValue v = l.codes.codeAt(i);
            take(uclIsNumericType(v.type) ? int64_t(v.number) : -1);
        }
    } else {
        QZOVffCharacterItem *item = m_text ? m_text->item(QZOVffItemText::Selection(row, 0)) : nullptr;
        if (item && item->font()) {
            const int n = item->font()->glyphCount(item->fontIndex());
            for (int g = 0; g < n; ++g)
                take(item->font()->gidNumber(g, item->fontIndex()));
        }
    }
    if (open)
        ranges.emplace_back(first, last);
    out.addRanges(ranges);
    return out;
}

int QZOVffCharCompFunction::rowOfLabel(const QString &label) const
{
    // A file name may itself hold '#', which the split below would cut; the
    // labels the combo offers are matched whole first.
    for (size_t r = 0; r < m_lines.size(); ++r) {
        QZOVffCharacterItem *item = m_text ? m_text->item(QZOVffItemText::Selection(int(r), 0)) : nullptr;
        if (item && !label.isEmpty() && fontLabel(item->fontNode(), item->fontIndex()) == label)
            return int(r);
    }
    // Accepts a name without a number as font 0, so "a.ttc" finds the same row as "a.ttc#0". If
    // several rows match, the first one wins.
    static const QRegularExpression split(QStringLiteral("^([^#]+)(#[0-9]+)?$"));
    const QRegularExpressionMatch m = split.match(label);
    if (!m.hasMatch())
        return -1;
    const QString name = m.captured(1);
    const int index = m.captured(2).isEmpty() ? 0 : m.captured(2).mid(1).toInt();
    for (size_t r = 0; r < m_lines.size(); ++r) {
        QZOVffCharacterItem *item = m_text ? m_text->item(QZOVffItemText::Selection(int(r), 0)) : nullptr;
        auto *file = item ? qobject_cast<QZOVffFile *>(item->fontNode()) : nullptr;
        if (file && file->fileName() == name && item->fontIndex() == index)
            return int(r);
    }
    return -1;
}

// Turns a combo text back into a set of codes, looking at the visible lines: the union for any
// font, the intersection for all fonts, and a difference for one named font. A text of none of
// these forms, or one naming an unknown font, gives an empty set.
ZOVIndexSelection QZOVffCharCompFunction::codeSetOfText(const QString &text) const
{
    ZOVIndexSelection out;
    const int v = visibleCount();
    if (text == anyFontText()) {
        for (int p = 0; p < v; ++p)
            out.add(lineCodes(rowAtPosition(p)));
        return out;
    }
    if (text == allFontsText()) {
        if (v == 0)
            return out;
        out = lineCodes(rowAtPosition(0));
        for (int p = 1; p < v; ++p)
            out = ZOVIndexSelection::intersected(out, lineCodes(rowAtPosition(p)));
        return out;
    }
    const QString fixed = oneFontText();
    const qsizetype at = fixed.indexOf(QStringLiteral("%1"));
    // The fixed parts are escaped so that they match literally, and only the place of %1 captures
    // the font label; at + 2 steps over the two characters of the marker.
    const QString pattern = at < 0 ? QRegularExpression::escape(fixed)
                                   : QRegularExpression::escape(fixed.left(at)) + QStringLiteral("(.+)") +
                                         QRegularExpression::escape(fixed.mid(at + 2));
    const QRegularExpression one(QRegularExpression::anchoredPattern(pattern));
    const QRegularExpressionMatch m = one.match(text);
    if (!m.hasMatch())
        return out;
    const int row = rowOfLabel(m.captured(1));
    if (row < 0)
        return out;
    // Collects the codes that at least one other visible font lacks, not those that all of them
    // lack. If the named font maps 1-5 and two others map 1-3 and 1-4, the result is 4-5, although
    // the last font does map 4.
    ZOVIndexSelection unmappedSomewhere;
    bool other = false;
    for (int p = 0; p < v; ++p) {
        const int r = rowAtPosition(p);
        if (r == row)
            continue;
        other = true;
        unmappedSomewhere.add(lineCodes(r).inverted());
    }
    // With no other visible font there is nothing to compare with, and the set is empty rather
    // than the whole font.
    if (!other)
        return out;
    return ZOVIndexSelection::intersected(lineCodes(row), unmappedSomewhere);
}

void QZOVffCharCompFunction::fillCodeSetCombo()
{
    if (!m_codeSet)
        return;
    const QSignalBlocker blocker(m_codeSet.data());
    // The choice is carried over by its text, since indexes shift as fonts come and go; if its
    // font is no longer listed, the first entry takes over. The choice may thus change silently
    // here, so callers run updateDescrCodes afterwards.
    const QString kept = m_codeSet->currentText();
    m_codeSet->clear();
    m_codeSet->addItem(anyFontText());
    m_codeSet->addItem(allFontsText());
    for (int p = 0; p < visibleCount(); ++p) {
        const int r = rowAtPosition(p);
        QZOVffCharacterItem *item = m_text ? m_text->item(QZOVffItemText::Selection(r, 0)) : nullptr;
        if (item && item->fontNode() && item->font())
            m_codeSet->addItem(oneFontText().arg(fontLabel(item->fontNode(), item->fontIndex())));
    }
    const int found = m_codeSet->findText(kept, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_codeSet->setCurrentIndex(found >= 0 ? found : 0);
}

// The order matters: rows must exist before the lines are sized to them, positions and code lists
// must be set before the validator and combo read them, and the combo must be filled before its
// text selects the codes.
void QZOVffCharCompFunction::updateDisplay()
{
    rebuildLines();
    resizeLines();
    resetLinePositions();
    fillLineCodeLists();
    updateCodeValidator();
    fillCodeSetCombo();
    updateDescrCodes();
}

// The fonts are the same and only their codes changed, so rows, order and hidden lines are kept,
// unlike in updateDisplay.
void QZOVffCharCompFunction::updateEncoding()
{
    fillLineCodeLists();
    updateCodeValidator();
    updateDescrCodes();
}

void QZOVffCharCompFunction::updateDescrCodes()
{
    m_set = codeSetOfText(m_codeSet ? m_codeSet->currentText() : anyFontText());
    updateRangeCodes();
}

void QZOVffCharCompFunction::updateRangeCodes()
{
    ZOVIndexSelection range;
    if (m_codeRange)
        range.setText(m_codeRange->currentText().toLatin1().constData());
    applyRange(range);
}

void QZOVffCharCompFunction::setEmptyCodeRange(const QString &text)
{
    if (text.isEmpty())
        applyRange(ZOVIndexSelection());
}

void QZOVffCharCompFunction::applyRange(const ZOVIndexSelection &range)
{
    // A range without items means no restriction. With a set of 0-255, the range 65-90 leaves
    // 65-90, and an empty one leaves all 256 codes.
    m_codeList = range.hasItems() ? ZOVIndexSelection::intersected(m_set, range) : m_set;
    updateGidScroll();
}

void QZOVffCharCompFunction::updateGidScroll()
{
    if (m_scroll) {
        // Blocked because both the new range and the new value could emit valueChanged, each
        // causing a full layout; the one call of updateGidIndex at the end replaces them.
        const QSignalBlocker blocker(m_scroll.data());
        const uint64_t n = sizeOf(m_codeList);
        // The slider holds ordinals, not codes: 26 codes give 0 to 25. Its values are int, so a
        // longer list is reachable only up to INT_MAX.
        m_scroll->setRange(0, n > 0 ? int(std::min<uint64_t>(n - 1, uint64_t(INT_MAX))) : 0);
        // Tries to stay on the code shown in the edit, whose ordinal may differ in the new list.
        // If the code is gone, the edit takes over the code at the slider's place.
        setSliderIndexByCodeEdit();
    }
    updateGidIndex();
}

int64_t QZOVffCharCompFunction::currentCode() const
{
    if (!m_scroll)
        return 0;
    const int v = m_scroll->value();
    // An empty list still leaves the slider at 0, where nthOf finds nothing and gives -1, meaning
    // no code.
    return v >= 0 ? nthOf(m_codeList, uint64_t(v)) : -1;
}

void QZOVffCharCompFunction::updateCodeEdit()
{
    if (m_codeEdit)
        m_codeEdit->setText(m_validator->intToText(int(currentCode())));
}

void QZOVffCharCompFunction::setSliderIndexByCodeEdit()
{
    if (!m_scroll)
        return;
    if (!m_codeEdit) {
        m_scroll->setValue(0);
        return;
    }
    bool ok = false;
    const int code = m_validator->textToInt(m_codeEdit->text(), &ok);
    // The validator works with int, so a code from 0x80000000 up arrives negative and the cast to
    // uint32_t restores it. -1 stands for no code and is not looked up.
    const int64_t n = ok && code != -1 ? ordinalOf(m_codeList, uint32_t(code)) : -1;
    if (n >= 0 && n <= INT_MAX)
        m_scroll->setValue(int(n));
    else
        updateCodeEdit();
}

// Glyphs go first: the labels are placed by the items' position and box, and the title reads the
// glyph numbers set there.
void QZOVffCharCompFunction::updateGidIndex()
{
    layoutGlyphs();
    layoutLabels();
    updateCodeEdit();
    updateWindowTitle();
}

// The row must be a valid index into m_lines. Gives -1 where the font does not map the code; a
// line without codes passes the code through as its glyph number, -1 included.
int QZOVffCharCompFunction::glyphOfRow(int row, int64_t code) const
{
    const Line &l = m_lines[size_t(row)];
    if (l.codes.count() == 0)
        return int(code);
    if (code < 0)
        return -1;
    uclValue v{};
    uclValueSetNumber(&v, uint32_t(code));
    const int32_t e = l.codes.findCode(v);
    if (e < 0)
        return -1;
    const uclGid g = l.codes.gidAt(uint32_t(e));
    return int(uclGidNumber(&g));
}

void QZOVffCharCompFunction::layoutGlyphs()
{
    if (!m_text)
        return;
    const double s = glyphStep();
    const int64_t code = currentCode();
    for (size_t r = 0; r < m_lines.size(); ++r) {
        const int row = int(r);
        const int g = glyphOfRow(row, code);
        QZOVffCharacterItem *item = m_text->item(QZOVffItemText::Selection(row, 0));
        if (!item || !m_text->beginItemUpdate(row, 0))
            continue;
        // The current scale is read before the character is set and passed back for both sizes, so
        // changing the glyph keeps the size.
        const double k = item->paintMapping().dxUnits(1.0);
        m_text->setCharacter(row, 0, item->fontNode(), item->fontIndex(), g < 0 ? kNoGlyph : uint32_t(g), k, k, 0,
                             0, 0, 0, item->showFlags(), item->charSettings().color(0), 0);
        const Line &l = m_lines[r];
        if (l.position < 0) {
            item->hide();
        } else {
            double ox = 0, oy = 0;
            // ox is where the glyph's own origin falls inside the item; subtracting it puts the
            // origins, not the boxes, at equal steps. With three visible glyphs and k = 120 the
            // step is 144, so position 2 has its origin at 288.
            item->paintMapping().applyUnitScale(0, 0, &ox, &oy);
            item->setPos(l.position * s * k - ox, 0);
            item->show();
        }
        m_text->endItemUpdate(row, 0);
    }
}

void QZOVffCharCompFunction::layoutLabels()
{
    const double bottom = scene() ? scene()->sceneRect().bottom() : 0;
    const double s = glyphStep();
    for (size_t r = 0; r < m_lines.size(); ++r) {
        Line &l = m_lines[r];
        if (!l.label)
            continue;
        QZOVffCharacterItem *item = m_text ? m_text->item(QZOVffItemText::Selection(int(r), 0)) : nullptr;
        if (l.position < 0 || !item || !item->fontNode()) {
            l.label->hide();
            continue;
        }
        const double u = item->paintMapping().dxUnits(1.0);
        const QRectF box = item->boundingRect();
        const double w = box.width();
        // One step wide, a little less, so that neighbours' labels keep apart.
        const double width = 0.94 * s * u;
        if (l.label->beginUpdate()) {
            l.label->setRect(QRectF(0, 0, width, w), true);
            l.label->setText(fontLabel(item->fontNode(), item->fontIndex()), true);
            // Half the difference in width is taken off the left, which centres the label on the
            // glyph's box; its lower edge lies on the bottom of the scene.
            l.label->setPos(item->x() + box.left() - (width - w) / 2, bottom - w);
            l.label->show();
            l.label->finishUpdate();
        }
    }
}

void QZOVffCharCompFunction::updateWindowTitle()
{
    if (!m_scroll || !m_scroll->window())
        return;
    QString title = tr("%1 Side by Side Viewer - %2")
                        .arg(QZOVViewerServices::currentApplicationName(),
                             m_validator->intToText(int(currentCode())));
    // Goes from left to right and takes the name from the first visible font that has the glyph.
    // The loop ends there even if that font has no name to give, and the title then shows the code
    // alone.
    for (int p = 0; p < visibleCount(); ++p) {
        const int r = rowAtPosition(p);
        QZOVffCharacterItem *item = m_text ? m_text->item(QZOVffItemText::Selection(r, 0)) : nullptr;
        if (!item || !item->font() || item->gid() == kNoGlyph || !item->font()->hasGid(item->gid(), item->fontIndex()))
            continue;
        QString label = item->font()->glyphLabel(ZOVGid(item->gid()), item->fontIndex());
        if (label.isEmpty())
            label = item->font()->glyphNameOfGid(item->gid(), item->fontIndex());
        if (!label.isEmpty())
            title += QStringLiteral(" - ") + label;
        break;
    }
    m_scroll->window()->setWindowTitle(title);
}

// Only positions are swapped, so rows and code lists stay valid. The set of codes does not depend
// on the order, which is why a new layout is enough.
void QZOVffCharCompFunction::moveLineLeft(int row)
{
    if (row < 0 || row >= lineCount())
        return;
    const int p = m_lines[size_t(row)].position;
    const int other = rowAtPosition(p - 1);
    if (p <= 0 || other < 0)
        return;
    std::swap(m_lines[size_t(row)].position, m_lines[size_t(other)].position);
    updateGidIndex();
}

void QZOVffCharCompFunction::moveLineRight(int row)
{
    if (row < 0 || row >= lineCount())
        return;
    const int p = m_lines[size_t(row)].position;
    const int other = rowAtPosition(p + 1);
    // The test for p < 0 is needed here: for a hidden line p + 1 is 0, and the swap would hide the
    // leftmost glyph in its place.
    if (p < 0 || other < 0)
        return;
    std::swap(m_lines[size_t(row)].position, m_lines[size_t(other)].position);
    updateGidIndex();
}

void QZOVffCharCompFunction::hideLine(int row)
{
    if (row < 0 || row >= lineCount() || m_lines[size_t(row)].position < 0)
        return;
    const int p = m_lines[size_t(row)].position;
    m_lines[size_t(row)].position = -1;
    // Closes the gap, as loops over 0 to visibleCount() - 1 rely on it: hiding the middle one of
    // 0, 1, 2 leaves 0, -1, 1.
    for (Line &l : m_lines)
        if (l.position > p)
            --l.position;
    afterVisibilityChange();
}

void QZOVffCharCompFunction::showHiddenLines(int mode)
{
    if (mode == 0) {
        resetLinePositions();
    } else {
        // Both counts are taken before any position changes. From positions 1, -1, 0, -1, mode 1
        // shifts the visible ones by 2 and gives 3, 0, 2, 1; mode 2 appends the hidden ones and
        // gives 1, 2, 0, 3. Hidden lines come back in row order.
        const int v = visibleCount();
        const int hidden = lineCount() - v;
        int next = mode == 1 ? 0 : v;
        if (mode == 1)
            for (Line &l : m_lines)
                if (l.position >= 0)
                    l.position += hidden;
        for (Line &l : m_lines)
            if (l.position < 0)
                l.position = next++;
    }
    afterVisibilityChange();
}

// Validator, combo and code set all depend on which lines are visible, so hiding or showing a font
// can change the codes on offer, not just the layout.
void QZOVffCharCompFunction::afterVisibilityChange()
{
    updateCodeValidator();
    fillCodeSetCombo();
    updateDescrCodes();
    notifyEditor();
}

QMenu *QZOVffCharCompFunction::contextMenu(const QPointF &scenePos)
{
    auto *menu = new QMenu;
    const QList<QZOVffItemText::Selection> hits = m_text ? m_text->itemsAt(scenePos) : QList<QZOVffItemText::Selection>();
    // Without a glyph under the pointer the menu holds only the entries that concern all lines.
    const int row = hits.isEmpty() ? -1 : hits.first().row;
    const int v = visibleCount();
    if (row >= 0 && row < lineCount()) {
        const int p = m_lines[size_t(row)].position;
        QZOVffCharacterItem *item = m_text->item(QZOVffItemText::Selection(row, 0));
        const QString label = item ? fontLabel(item->fontNode(), item->fontIndex()) : QString();
        QAction *left = menu->addAction(tr("Move Left"), this, [this, row] { moveLineLeft(row); });
        left->setEnabled(p > 0);
        QAction *right = menu->addAction(tr("Move Right"), this, [this, row] { moveLineRight(row); });
        right->setEnabled(p >= 0 && p < v - 1);
        QAction *hide = menu->addAction(tr("Hide %1").arg(label), this, [this, row] { hideLine(row); });
        hide->setEnabled(p >= 0);
    }
    const bool anyHidden = v < lineCount();
    menu->addAction(tr("Show Hidden Left"), this, [this] { showHiddenLines(1); })->setEnabled(anyHidden);
    menu->addAction(tr("Show Hidden Right"), this, [this] { showHiddenLines(2); })->setEnabled(anyHidden);
    // Stays enabled with nothing hidden, because it also undoes a changed order.
    menu->addAction(tr("Reset"), this, [this] { showHiddenLines(0); });
    return menu;
}

void QZOVffCharCompFunction::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    QMenu *menu = contextMenu(event->scenePos());
    // exec returns only once the menu is closed, so it can be deleted right after.
    menu->exec(event->screenPos());
    delete menu;
    event->accept();
}

void QZOVffCharCompFunction::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (m_text) {
        const QList<QZOVffItemText::Selection> hits = m_text->itemsAt(event->scenePos());
        QZOVffCharacterItem *hit = hits.isEmpty() ? nullptr : m_text->item(hits.first());
        m_text->beginUpdate();
        for (QZOVffItemText::Iterator it(m_text); !it.atEnd(); it.next()) {
            QZOVffCharacterItem *item = m_text->item(it.position());
            // Leaves at most one glyph selected: the one hit is toggled and all others are
            // cleared, so a second click on it, or a click beside the glyphs, selects nothing.
            if (item)
                item->QZOVffCharacter::setSelected(item == hit && !item->QZOVffCharacter::isSelected());
        }
        m_text->endUpdate();
    }
    event->accept();
}

void QZOVffCharCompFunction::updateViewAttributes(QWidget *view, bool remove)
{
    auto *textView = qobject_cast<QZOVffTextView *>(view);
    if (!textView)
        return;
    if (remove) {
        textView->setResizeNotification(false);
        return;
    }
    textView->setResizeNotification(true);
    QRectF rect = textView->scene() ? textView->scene()->sceneRect() : QRectF();
    // A thin margin around the scene: 1000 by 500 gives 1.5 on each side.
    const double e = 0.001 * (rect.width() + rect.height());
    rect.adjust(-e, -e, e, e);
    textView->applyZoom(&rect, false);
}

QZOVffCharCompTool::QZOVffCharCompTool(QWidget *parent, Qt::WindowFlags flags) : QZOVffDisplay(parent, flags)
{
    setupUi(this);
    readSettings();
    m_function = new QZOVffCharCompFunction(m_text_view->itemText());
    m_text_view->textScene()->addFunction(m_function);
    m_text_view->textScene()->addGroundItem(new QZOVSceneRectDisplay);
    // Comes last because it fills the combos and runs a first layout, for which the function
    // should already be in its scene.
    m_function->setControls(m_gid_scroll, m_coderange_combo, m_codeset_combo, m_code_edit);
    // The view shows one code of every font: the wheel over it walks the codes.
    (new QZOVWheelStepper(m_gid_scroll, this))->watch(m_text_view);
}

QZOVffCharCompTool::~QZOVffCharCompTool() = default;

void QZOVffCharCompTool::exchangeSettings(bool write)
{
    QZOVSettings::exchangeGeometry(QStringLiteral("/tool/glyfcomp/geometry"), this, write);
}
