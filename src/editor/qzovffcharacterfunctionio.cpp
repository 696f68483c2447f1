// The character function's glyph loading, saving, clipboard and printing.
#include "qzovffcharacterfunction.h"

#include "qzoveditorclipboard.h"
#include "qzovffcharacteritem.h"
#include "qzovffcharset.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "qzovoutlineselection.h"

#include "rwbheader.h"

#include "qzovffprint.h"

#include <QApplication>
#include <QMessageBox>
#include <QTransform>

namespace {
// One printer for all character functions. It is empty until setGlyphPrinter is called, and
// printCharacter tests for that.
QZOVffCharacterFunction::GlyphPrinter s_printer;
}

void QZOVffCharacterFunction::setGlyphPrinter(GlyphPrinter printer)
{
    // Replaces the former printer; passing an empty function brings back the fallback in
    // printCharacter.
    s_printer = std::move(printer);
}

void QZOVffCharacterFunction::announceItem()
{
    if (m_item)
        itemAreaChanged(m_item, QRectF(), false);
}

// Needs an item and an open update, because neither is checked or opened here. The mode is read
// first, since loading the glyph can bring in another outline with its own selection.
void QZOVffCharacterFunction::reloadKeepingMode(uint32_t gid)
{
    const int mode = selectionMode();
    m_item->setCharInfo(gid);
    setSelectionMode(mode, false);
}

int64_t QZOVffCharacterFunction::gidNumberOf(const ZOVGid &gid) const
{
    // Numbers must fit an int, because glyph ids travel as int in this class: 2147483647 passes,
    // 2147483648 gives -1.
    if (gid.type() == ZOVGid::Number)
        return gid.number() <= uint32_t(INT32_MAX) ? int64_t(gid.number()) : -1;
    QZOVffFont *f = font();
    if (!f || !gid.isValid())
        return -1;
    // A named id takes two steps, name to position and position to number. Either can fail, and
    // the number is held to the same range.
    const int ci = f->charIndex(gid, fontIndex());
    const int64_t n = ci >= 0 ? f->gidNumber(ci, fontIndex()) : -1;
    return n >= 0 && n <= int64_t(INT32_MAX) ? n : -1;
}

// --- loading ------------------------------------------------------------------------

bool QZOVffCharacterFunction::loadCharacter(int gid)
{
    // The glyph already shown is not loaded again, so its outline and selection stay untouched.
    if (gid == glyphId())
        return true;
    QZOVffFont *f = font();
    if (!f)
        return false;
    // font() answered, so m_item is not null here. The tests run in this order so that an update
    // is opened only for a glyph the font has; a refused update ends in the message below.
    if (gid >= 0 && f->hasGid(uint32_t(gid), fontIndex()) && m_item->beginUpdate()) {
        reloadKeepingMode(uint32_t(gid));
        m_item->finishUpdate();
        return true;
    }
    postMessage(tr("[ERROR] Missing %1 %2.").arg(f->encodingName(fontIndex(), -1)).arg(gid));
    // The shown glyph has not changed, but the functions are told of the item again, for instance
    // when one of them still displays the number that failed.
    announceItem();
    return false;
}

bool QZOVffCharacterFunction::loadCharacter(const ZOVGid &gid)
{
    // The cast loses nothing, as gidNumberOf answers -1 or a value in int range.
    return loadCharacter(int(gidNumberOf(gid)));
}

// Steps through the glyph list and not through the ids, so the order is that of the list's present
// encoding.
void QZOVffCharacterFunction::loadAdjacentCharacter(bool previous, bool wrap)
{
    QZOVffCharset *list = charset();
    if (!list || !m_item)
        return;
    const int n = list->nextIndex(previous, wrap);
    ZOVGid g;
    const int64_t number = n != -1 && list->entryInfo(n, nullptr, &g) ? gidNumberOf(g) : -1;
    // Reaching the same entry again counts as not found, and so does an entry whose id has no
    // number. The list index is moved only once the update is open, so a failed step leaves the
    // list where it was.
    if (n != list->currentIndex() && number >= 0 && m_item->beginUpdate()) {
        list->setCurrentIndex(n);
        // Neighbouring entries can name the same glyph; then only the index moves and the outline
        // is not reloaded.
        if (number != int64_t(glyphId()))
            reloadKeepingMode(uint32_t(number));
        m_item->finishUpdate();
        return;
    }
    postMessage(tr("[ERROR] Failed to find %1 glyph.").arg(previous ? tr("previous") : tr("next")));
    announceItem();
}

void QZOVffCharacterFunction::loadNewCharacter()
{
    QZOVffFont *f = font();
    const int fi = fontIndex();
    if (!f || !f->newGlyph(fi) || !m_item->beginUpdate())
        return;
    const int mode = selectionMode();
    // The new glyph is taken to be the last one: with 120 glyphs after newGlyph, its index is 119.
    const int n = f->glyphCount(fi) - 1;
    const int64_t g = f->gidNumber(n, fi);
    m_item->setCharInfo(g >= 0 && g <= int64_t(INT32_MAX) ? uint32_t(g) : QZOVffCharacter::NoGlyph);
    if (QZOVOutline *o = m_item->outline()) {
        RwbCharacter *rec = o->rwbCharacter();
        // The origin is updated while the old points are still there, then the points are removed,
        // and the bearings are set from the origin. Changing this order would derive the origin
        // from an empty outline.
        rwb_update_origin(rec);
        if (o->beginEdit()) {
            rwb_set_points(rec, 0, nullptr, nullptr, nullptr);
            o->endEdit();
        }
        rwb_set_bearings_from_origin(rec);
        double lsb = 0, rsb = 0, tsb = 0, bsb = 0, xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        // Keeps the sum of top bearing and yMax. With tsb 100, bsb 50, yMin -200, yMax 700 and an
        // emptied outline whose yMax is 0, the new top bearing is 100 + 700 - 0 = 800 and the
        // height is 100 + 50 + 700 + 200 = 1050.
        if (f->glyphMetrics(fi, n, &lsb, &rsb, &tsb, &bsb, &xMin, &yMin, &xMax, &yMax))
            // The vertical origin stays where it was.
            f->setVerticalMetrics(fi, n, tsb + yMax - o->yMax(), tsb + bsb + yMax - yMin);
        // The item is given a clone, because o is the outline it already holds. No undo version is
        // pushed for any of this.
        m_item->setOutline(o->clone());
        m_item->storeOutline();
    }
    setSelectionMode(mode, false);
    if (QZOVffCharset *list = charset()) {
        // The list goes back to unencoded first, because n is a position in the font and would
        // mean another entry under an encoding.
        list->setFontEncoding(-1);
        list->setCurrentIndex(n);
    }
    m_item->finishUpdate();
}

// --- saving ---------------------------------------------------------------------------

bool QZOVffCharacterFunction::storeFont()
{
    QZOVffNode *node = fileNode();
    if (!node)
        return false;
    node->storeChildren();
    // Only a QZOVffFile can report a failed write; any other node counts as stored.
    auto *file = qobject_cast<QZOVffFile *>(node);
    // The file node has said why; the glyph keeps every version it had.
    return !(file && file->storeFailed());
}

void QZOVffCharacterFunction::saveFont()
{
    storeFont();
}

// Saves the one glyph where the font allows it, and the whole font where it does not. Nothing
// happens unless font, font index, glyph id and char index are all valid.
void QZOVffCharacterFunction::saveCharacter(bool ask)
{
    QZOVffFont *f = nullptr;
    int fi = -1, g = -1, c = -1;
    if (!characterInfo(&f, &fi, &g, &c))
        return;
    if (!(f->fontFlags(fi) & FlagSavesSingleGlyphs)) {
        saveFont();
        return;
    }
    auto *file = qobject_cast<QZOVffFile *>(fileNode());
    const QString name = file ? file->fileName() : QString();
    const QString title = tr("Save Single Character");
    // The changed test is for the answer to be c itself, not merely for an answer that is not
    // zero.
    if (f->glyphChanged(fi, c, 0) == c) {
        // Starts as Yes, so with ask false the glyph is saved without a question.
        QMessageBox::StandardButton answer = QMessageBox::Yes;
        if (ask)
            answer = QMessageBox::question(QApplication::activeWindow(), title,
                                           tr("Save changes to character %1 in file \"%2\"?").arg(g).arg(name),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // A glyph the font could not save keeps its versions.
        if (answer == QMessageBox::Yes && f->saveGlyph(fi, c) && m_item->beginUpdate()) {
            // Runs only after saveGlyph succeeded. The glyph is read back from the font, and its
            // history is dropped, so undo cannot go back past the save.
            reloadKeepingMode(uint32_t(g));
            dropUndo(true);
            dropRedo(true);
            m_item->finishUpdate();
        }
        return;
    }
    QMessageBox::information(QApplication::activeWindow(), title,
                             tr("No changes need to be saved for character %1 in file \"%2\".").arg(g).arg(name),
                             QMessageBox::Ok);
}

void QZOVffCharacterFunction::saveCharacter()
{
    saveCharacter(true);
}

void QZOVffCharacterFunction::setGidDisplayMode(int mode)
{
    QZOVffFont *f = font();
    const int fi = fontIndex();
    if (!f || fi < 0)
        return;
    const int flags = f->fontFlags(fi);
    // Only the bits under the mask come from mode; the other font flags stay. If the mask were
    // 0x30, flags 0x15 and mode 0x20 would give 0x25.
    const int wanted = (flags & ~QZOVffFont::FlagCodeDisplayMask) | (mode & QZOVffFont::FlagCodeDisplayMask);
    if (wanted == flags || !m_item->beginUpdate())
        return;
    f->setFontFlags(fi, wanted);
    m_item->finishUpdate();
}

void QZOVffCharacterFunction::printCharacter()
{
    if (!m_item)
        return;
    // Both roads pass the same node, font index, glyph id, show flags and the zoom index 5, so
    // they print the same glyph state.
    if (!s_printer) {
        printGlyph(nullptr, m_item->fontNode(), m_item->fontIndex(), glyphId(), -1, -1, -1, 0, 0, false, 0,
                   m_item->showFlags(), 5);
        return;
    }
    s_printer(m_item->fontNode(), m_item->fontIndex(), glyphId(), m_item->showFlags(), 5);
}

// --- clipboard ------------------------------------------------------------------------

void QZOVffCharacterFunction::copyToClipboard()
{
    QZOVEditorClipboard *ring = QZOVEditorClipboard::instance();
    // The ring's entry is filled in place. Without an outline it is cleared, so that no earlier
    // copy remains in it, and listeners are told only when the entry is complete.
    QZOVClipboard &entry = ring->clipboardAt(1);
    if (QZOVOutline *o = outline())
        o->copyToClipboard(&entry);
    else
        entry.clear();
    ring->notifyDataChanged();
}

void QZOVffCharacterFunction::pasteFromClipboard()
{
    pasteOutline(&QZOVEditorClipboard::instance()->current(), QPointF());
}

void QZOVffCharacterFunction::cutSelected()
{
    // The copy has to come first, as removeSelected takes away the points it reads. Only the
    // removal makes an undo step.
    copyToClipboard();
    removeSelected();
}

bool QZOVffCharacterFunction::canPaste() const
{
    QZOVOutline *o = outline();
    const QZOVClipboard &entry = QZOVEditorClipboard::instance()->current();
    // Makes the same format test as pasteOutline, so an action enabled by this is not turned down
    // there for its format.
    return o && !entry.isEmpty() && o->matchesFormatName(entry.lastName());
}

// Appends the clipboard's outline to a copy of the glyph, moves it if asked, and commits the copy
// as one undo step. The tests before prepareEditOutline leave glyph and stores untouched.
bool QZOVffCharacterFunction::pasteOutline(const QZOVClipboard *item, const QPointF &shift)
{
    if (!item || item->isEmpty() || !m_item)
        return false;
    QZOVOutline *current = outline();
    // A block of another program or format is not an outline of this glyph.
    if (!current || !current->matchesFormatName(item->lastName()))
        return false;
    QZOVOutline *pasted = QZOVOutline::fromClipboard(item);
    if (!pasted)
        return false;
    // The point append leaves out closed contours that are selected whole;
    // a selection of every point is the whole outline, appended as contours.
    if (pasted->selection().mode() == QZOVOutlineSelection::Points && pasted->isAllSelected())
        pasted->selection().setMode(QZOVOutlineSelection::Glyph);
    bool done = false;
    if (QZOVOutline *o = prepareEditOutline(tr("paste from clipboard"))) {
        // The paste runs on a copy: one that appends nothing commits nothing.
        QZOVOutline *copy = o->clone();
        const int before = o->pointCount();
        if (copy) {
            copy->appendSelected(pasted);
            // The point count shows whether anything arrived: 12 before and 12 after means nothing
            // was appended, and the null copy cancels the edit.
            if (copy->pointCount() <= before) {
                delete copy;
                copy = nullptr;
            }
        }
        if (copy && !shift.isNull()) {
            // The shift is made in Points mode, and the mode the append left is put back, so the
            // user does not see it change.
            const int mode = copy->selection().mode();
            copy->selection().setMode(QZOVOutlineSelection::Points);
            copy->shiftSelected(QTransform::fromTranslate(shift.x(), shift.y()), 0);
            copy->selection().setMode(mode);
        }
        done = copy != nullptr;
        commitEditOutline(copy);
        // The commit clears the flag when the font refuses the outline, so true needs both a
        // changed copy and a version that was kept.
        done = done && undoPushed();
    }
    // pasted belongs to this method and goes on every road from here, whether or not the edit
    // could start.
    delete pasted;
    return done;
}

// --- glyph list -------------------------------------------------------------------------

bool QZOVffCharacterFunction::selectFontEncoding(int n)
{
    // n counts from 1, with 0 and below standing for unencoded: 0 gives -1, 1 gives 0, 3 gives 2.
    const int e = n <= 0 ? -1 : n - 1;
    QZOVffCharset *list = charset();
    // Choosing the encoding already in use answers false, as nothing changes.
    if (!list || list->fontEncoding() == e || !m_item->beginUpdate())
        return false;
    list->setFontEncoding(e);
    if (list->entryCount() == 0) {
        postMessage(tr("[ERROR] Font encoding is empty, falling back to unencoded."));
        list->setFontEncoding(-1);
    }
    const int shown = glyphId();
    const int index = shown >= 0 ? list->cachedIndexOfGid(ZOVGid(uint32_t(shown))) : -1;
    list->setCurrentIndex(index);
    // When the chosen encoding lacks the shown glyph, its first entry is loaded instead, or no
    // glyph if that entry has no number. In the unencoded list the glyph stays and the index is
    // simply -1.
    if (index < 0 && list->fontEncoding() != -1) {
        list->setCurrentIndex(0);
        ZOVGid g;
        const int64_t number = list->entryInfo(0, nullptr, &g) ? gidNumberOf(g) : -1;
        reloadKeepingMode(number >= 0 ? uint32_t(number) : QZOVffCharacter::NoGlyph);
    }
    m_item->finishUpdate();
    return true;
}

// Fits the list to the shown glyph and never loads another one, the reverse of selectFontEncoding.
// True means the list's font, encoding or index changed.
bool QZOVffCharacterFunction::syncCharset(QZOVffCharset *list)
{
    if (!list || !m_item)
        return false;
    bool changed = false;
    if (list->fileNode() != m_item->fontNode() || list->fontIndex() != m_item->fontIndex())
        changed = list->setFontInfo(m_item->fontNode(), m_item->fontIndex());
    // Read after setFontInfo, so it covers only index changes made below; a change of font is
    // already in changed.
    const int before = list->currentIndex();
    const int shown = glyphId();
    int index = shown >= 0 ? list->cachedIndexOfGid(ZOVGid(uint32_t(shown))) : -1;
    // An encoding without the shown glyph is given up for the unencoded list, and the search is
    // repeated there.
    if (index < 0 && shown >= 0 && list->fontEncoding() != -1) {
        list->setFontEncoding(-1);
        index = list->cachedIndexOfGid(ZOVGid(uint32_t(shown)));
        changed = true;
    }
    list->setCurrentIndex(index);
    if (list->currentIndex() != before)
        changed = true;
    // Reported only if the unencoded list does not have the glyph either; the index is then -1.
    if (list->fontEncoding() == -1 && shown >= 0 && index < 0)
        postMessage(tr("[ERROR] Current glyph identifier %1 is missing in font.").arg(shown));
    return changed;
}

int QZOVffCharacterFunction::syncCharsetIndex(QZOVffCharset *list) const
{
    const int shown = glyphId();
    if (!list || shown < 0)
        return -1;
    ZOVGid g;
    // The search runs only if the current entry shows another glyph. If entries 5 and 9 both hold
    // glyph 40 and 9 is current, it stays 9; searching from 0 could move it to 5 and upset
    // stepping through the list.
    if (!(list->currentEntryInfo(nullptr, &g) && g == ZOVGid(uint32_t(shown))))
        list->setCurrentIndex(list->indexOfGid(ZOVGid(uint32_t(shown)), 0));
    return list->currentIndex();
}
