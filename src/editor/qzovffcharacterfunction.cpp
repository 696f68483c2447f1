/*
 * Runs edits, undo and redo, selection changes, picking and view resets on the glyph of the
 * character item in m_item. Outline tools share one road: prepareEditOutline opens an item update
 * and pushes an undo version, the tool works on the outline, and commitEditOutline stores or
 * cancels the result and closes the update. m_undoPushed carries between these two whether a
 * version was really written, so a cancelled edit takes back its own version and no older one.
 * Every beginUpdate therefore needs its finishUpdate, on the failing paths too. Versions lie in
 * the undo and redo stores by glyph id, and undo and redo move them from one store to the other.
 */
#include "qzovffcharacterfunction.h"

#include "qzovffcharacteritem.h"
#include "qzovfffont.h"
#include "qzovgraphicseditorview.h"
#include "qzovmessage.h"
#include "qzovoutline.h"

#include "rwbcharacter.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QMainWindow>

#include <cstring>

QZOVffCharacterFunction::QZOVffCharacterFunction(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                                 QObject *parent)
    : QZOVGraphicsEditorFunction(scene, parent), m_item(item)
{
}

void QZOVffCharacterFunction::completeRegistration(QZOVEditorFunction *function)
{
    // A function without an editor has nowhere to register, so nothing is done for it.
    if (!function || !function->editor())
        return;
    function->joinActionGroups(false);
    function->readSettings();
    function->registerShortcuts();
    function->notifyEditor();
}

// --- glyph identity ------------------------------------------------------------

QZOVffFont *QZOVffCharacterFunction::font() const
{
    return m_item ? m_item->font() : nullptr;
}

QZOVffNode *QZOVffCharacterFunction::fileNode() const
{
    return m_item ? m_item->fontNode() : nullptr;
}

int QZOVffCharacterFunction::fontIndex() const
{
    // The index counts only together with a font; an item without one answers -1, whatever index
    // it holds.
    return m_item && m_item->font() ? m_item->fontIndex() : -1;
}

// Narrows the item's unsigned id to int. NoGlyph and ids above 2147483647 become -1, so callers
// need to test only for a negative value.
int QZOVffCharacterFunction::glyphId() const
{
    if (!m_item || m_item->gid() == QZOVffCharacter::NoGlyph || m_item->gid() > uint32_t(INT32_MAX))
        return -1;
    return int(m_item->gid());
}

// Translates the glyph id into the glyph's position in the font, the index that the font's
// version, flag and metric calls take. It is -1 when there is no font, no glyph id, or the font
// does not have the id.
int QZOVffCharacterFunction::charIndex() const
{
    QZOVffFont *f = font();
    const int gid = glyphId();
    return f && gid >= 0 ? f->charIndexOfGid(uint32_t(gid), fontIndex()) : -1;
}

int QZOVffCharacterFunction::glyphFlags() const
{
    QZOVffFont *f = font();
    const int ci = charIndex();
    return f && ci >= 0 ? f->glyphFlags(fontIndex(), ci) : 0;
}

QZOVOutline *QZOVffCharacterFunction::outline() const
{
    return m_item ? m_item->outline() : nullptr;
}

QZOVffCharset *QZOVffCharacterFunction::charset() const
{
    return m_item ? m_item->charset() : nullptr;
}

// Each pointer that is not null is filled in even after an earlier value has failed, so the caller
// can see which one was missing. Values not asked for do not count: a call for font and index
// succeeds with no glyph loaded.
bool QZOVffCharacterFunction::characterInfo(QZOVffFont **fontOut, int *fontIndexOut, int *glyphIdOut,
                                            int *charIndexOut, int *glyphFlagsOut) const
{
    bool ok = true;
    if (fontOut) {
        *fontOut = font();
        ok = ok && *fontOut;
    }
    if (fontIndexOut) {
        *fontIndexOut = fontIndex();
        ok = ok && *fontIndexOut != -1;
    }
    if (glyphIdOut) {
        *glyphIdOut = glyphId();
        ok = ok && *glyphIdOut != -1;
    }
    if (charIndexOut) {
        *charIndexOut = charIndex();
        ok = ok && *charIndexOut != -1;
    }
    if (glyphFlagsOut) {
        *glyphFlagsOut = glyphFlags();
        // Bit 0 of the flags must be set. glyphFlags answers 0 for a missing glyph, so that case
        // fails here as well.
        ok = ok && (*glyphFlagsOut & 1);
    }
    return ok;
}

// --- versions ---------------------------------------------------------------------

bool QZOVffCharacterFunction::isModified()
{
    QZOVffFont *f = font();
    const int ci = charIndex();
    if (!f || ci < 0)
        return false;
    // Compares version marks, not outlines, so the cost does not grow with the glyph. A glyph
    // outside the font counts as unmodified.
    return f->glyphVersionCurrent(fontIndex(), ci) != f->glyphVersionOriginal(fontIndex(), ci);
}

void QZOVffCharacterFunction::pushUndo(const QString &label)
{
    if (m_item && undoStore())
        m_item->writeVersion(undoStore(), label);
}

void QZOVffCharacterFunction::pushRedo(const QString &label)
{
    if (m_item && redoStore())
        m_item->writeVersion(redoStore(), label);
}

bool QZOVffCharacterFunction::canUndo()
{
    // The count is that of the shown glyph alone; versions of other glyphs in the same store do
    // not enable undo here.
    return m_item && undoStore() && undoStore()->versionCount(m_item->gid()) > 0;
}

bool QZOVffCharacterFunction::canRedo()
{
    return m_item && redoStore() && redoStore()->versionCount(m_item->gid()) > 0;
}

void QZOVffCharacterFunction::dropUndo(bool all)
{
    if (!m_item || !undoStore())
        return;
    // Only this glyph's versions: those of the others wait for their glyph.
    if (all)
        undoStore()->removeGlyph(m_item->gid());
    else
        undoStore()->takeLastVersion(m_item->gid());
}

void QZOVffCharacterFunction::dropRedo(bool all)
{
    if (!m_item || !redoStore())
        return;
    if (all)
        redoStore()->removeGlyph(m_item->gid());
    else
        redoStore()->takeLastVersion(m_item->gid());
}

QString QZOVffCharacterFunction::undoText(const QString &format)
{
    const QString label = m_item && undoStore() ? undoStore()->lastVersion(m_item->gid())->text() : QString();
    // Trimming removes the gap an empty label leaves: "Undo %1" gives "Undo shift point" with a
    // label and plain "Undo" without one.
    return format.arg(label).trimmed();
}

QString QZOVffCharacterFunction::redoText(const QString &format)
{
    const QString label = m_item && redoStore() ? redoStore()->lastVersion(m_item->gid())->text() : QString();
    return format.arg(label).trimmed();
}

void QZOVffCharacterFunction::undo()
{
    restoreFrom(undoStore(), redoStore(), true);
}

void QZOVffCharacterFunction::redo()
{
    restoreFrom(redoStore(), undoStore(), false);
}

// Saves the present state in the other store, then restores the newest version and removes it from
// its own store. If the restore fails, the saved state is taken out again, so both stores end as
// they began.
void QZOVffCharacterFunction::restoreFrom(QZOVGlyphUndoStore *from, QZOVGlyphUndoStore *to, bool fromUndo)
{
    if (!from || !to || !m_item)
        return;
    m_item->beginUpdate();
    const uint32_t gid = m_item->gid();
    const QZOVClipboard *newest = from->lastVersion(gid);
    // The entry is used without a null test, so lastVersion has to answer one even for a glyph
    // without versions; isEmpty then tells the two cases apart.
    const bool any = !newest->isEmpty();
    const QString label = newest->text();
    const QByteArray storedFormat(newest->name(0) ? newest->name(0) : "");
    // writeVersion does not say here whether it added anything, so the counts do. With 3 versions
    // before and 3 after, pushed is false and a failed restore must not remove the third, which is
    // older.
    const int before = to->versionCount(gid);
    // The present state has to be written before restoreVersion replaces it. It takes the label of
    // the step, so redo shows the same text that undo did.
    if (any)
        m_item->writeVersion(to, label);
    const bool pushed = to->versionCount(gid) > before;
    if (m_item->restoreVersion(from)) {
        from->takeLastVersion(gid);
    } else {
        if (pushed)
            to->takeLastVersion(gid);
        if (any) {
            // The versions stay as they were; the user learns why nothing
            // happened instead of seeing the step vanish.
            QZOVOutline *o = m_item->outline();
            const char *current = o ? o->formatName() : nullptr;
            const QString what = fromUndo ? tr("undo") : tr("redo");
            // A stored format name that differs from the glyph's present one explains the failure,
            // so the message names both. Other failures get the general text.
            if (current && storedFormat != current)
                postMessage(tr("[ERROR] Cannot %1 \"%2\": the version holds a %3, the glyph is a %4; both are kept.")
                                .arg(what, label, QString::fromLatin1(storedFormat), QString::fromLatin1(current)));
            else
                postMessage(tr("[ERROR] Cannot %1 \"%2\": the version cannot be restored; it is kept.").arg(what, label));
        }
    }
    m_item->finishUpdate();
}

// --- item changes -------------------------------------------------------------------

void QZOVffCharacterFunction::itemChanged(QGraphicsItem *item, const QRectF &area)
{
    QZOVGraphicsEditorFunction::itemChanged(item, area);
    // The base class hears of every item, but the glyph hooks below run only for this function's
    // own.
    if (!m_item || item != static_cast<QGraphicsItem *>(m_item))
        return;
    const double old = m_emSize;
    QZOVffFont *f = nullptr;
    int index = -1;
    // When font or index cannot be had, the last em size is kept and emSizeChanged is not called.
    if (characterInfo(&f, &index))
        m_emSize = f->unitsPerEm(index);
    if (m_emSize != old)
        emSizeChanged(old, m_emSize);
    // Order matters to derived classes: emSizeChanged has already run when characterUpdated is
    // called, and the signal goes out last, after the function itself is up to date.
    characterUpdated();
    emit characterChanged(m_item);
}

// --- the edit-outline protocol ------------------------------------------------------

QZOVOutline *QZOVffCharacterFunction::prepareEditOutline(const QString &label)
{
    if (!m_item)
        return nullptr;
    // The update stays open when an outline is returned, and the caller must end it with
    // commitEditOutline. On a null return it is already closed and commit must not be called.
    m_item->beginUpdate();
    m_undoPushed = false;
    if (!label.isEmpty()) {
        // An empty label means an edit without a version. Otherwise the count before and after
        // shows whether the store took one; 2 growing to 3 sets m_undoPushed.
        const int before = undoStore() ? undoStore()->versionCount(m_item->gid()) : 0;
        pushUndo(label);
        m_undoPushed = undoStore() && undoStore()->versionCount(m_item->gid()) > before;
    }
    QZOVOutline *o = m_item->outline();
    if (!o) {
        // Nothing to edit: the version just pushed would undo nothing.
        if (m_undoPushed)
            dropUndo(false);
        m_undoPushed = false;
        m_item->finishUpdate();
        return nullptr;
    }
    return o;
}

QZOVOutline *QZOVffCharacterFunction::setOutline(QZOVOutline *o)
{
    if (!m_item)
        return nullptr;
    m_item->setOutline(o);
    // Shows an intermediate outline while the update stays open; commitEditOutline still has to
    // follow. Callers should go on with the returned pointer, which is the one the item now holds.
    m_item->continueUpdate();
    return m_item->outline();
}

void QZOVffCharacterFunction::commitEditOutline(QZOVOutline *o)
{
    if (!m_item)
        return;
    if (o) {
        m_item->setOutline(o);
        // A glyph that is not in the font has nowhere to be stored, so a failed store is accepted
        // for it. After a successful edit the redo versions no longer follow from the present
        // state and all go. m_undoPushed stays true here, and pasteOutline reads it as proof of
        // success.
        if (m_item->storeOutline() || charIndex() < 0) {
            dropRedo(true);
        } else {
            // The font refused the outline (it said why): showing it would
            // promise an edit that is not in the font, so the glyph comes
            // back from the font and the step is no step.
            m_item->setCharInfo(m_item->gid());
            if (m_undoPushed)
                dropUndo(false);
            m_undoPushed = false;
        }
    } else if (m_undoPushed) {
        // A null outline cancels the edit: the version pushed by prepareEditOutline goes, and the
        // redo versions stay.
        dropUndo(false);
        m_undoPushed = false;
    }
    m_item->finishUpdate();
}

bool QZOVffCharacterFunction::bitmapForEdit(QZOVGlyphImage **image)
{
    if (!m_item || !image)
        return false;
    // After a true result setBitmap must be called to close this update, with null if nothing
    // changed. The image handed out can itself be null, so test the result and not the pointer.
    m_item->beginUpdate();
    *image = m_item->image();
    return true;
}

void QZOVffCharacterFunction::setBitmap(QZOVGlyphImage *image)
{
    if (!m_item)
        return;
    if (image) {
        m_item->setImage(image);
        // The image is written to the font without any undo version, and the redo versions are
        // left alone.
        m_item->storeImage();
    }
    m_item->finishUpdate();
}

void QZOVffCharacterFunction::execute()
{
    executeEditOutline();
}

// editOutline has three ways to answer: an outline to commit, null to cancel, or the same pointer
// after editFailed(), meaning the live outline was left half changed. Only the last needs the
// repair below.
void QZOVffCharacterFunction::executeEditOutline()
{
    QZOVOutline *o = prepareEditOutline(undoLabel());
    if (!o)
        return;
    // Cleared before the call so that an earlier report cannot spoil this edit.
    m_editFailed = false;
    QZOVOutline *result = editOutline(o);
    // A failure reported together with a different pointer or null takes the normal commit road.
    const bool failedInPlace = m_editFailed && result == o;
    m_editFailed = false;
    if (!failedInPlace) {
        commitEditOutline(result);
        return;
    }
    const uint32_t gid = m_item->gid();
    // Restoring comes first and removal second, because the version is the source of the restore.
    // Redo versions stay, since the glyph is back where it was.
    if (m_undoPushed && undoStore() && m_item->restoreVersion(undoStore())) {
        undoStore()->takeLastVersion(gid);
    } else {
        // No version to take it from: the font never saw the edit, so the
        // glyph comes back from the font.
        m_item->setCharInfo(gid);
        if (m_undoPushed)
            dropUndo(false);
    }
    m_undoPushed = false;
    m_item->finishUpdate();
}

// Common road of the four point edits. The label comes in marked by QT_TR_NOOP and is translated
// here, so the callers pass the plain literal.
bool QZOVffCharacterFunction::runPointEdit(PointEdit edit, const char *label, const QPointF &scenePosition,
                                           int flag)
{
    const QPointF p = sceneToCharacter(scenePosition);
    QZOVOutline *o = prepareEditOutline(tr(label));
    if (!o)
        return false;
    // The edit runs on a copy: one that fails or changes nothing leaves the
    // glyph, its versions and its redo steps as they were.
    QZOVOutline *copy = o->clone();
    bool ok = copy != nullptr;
    if (ok) {
        switch (edit) {
        // Only Shift and Insert use the flag; the other two edits ignore it.
        case PointEdit::Shift: ok = copy->shiftPoint(p, flag); break;
        case PointEdit::Insert: ok = copy->insertPoint(p, flag); break;
        case PointEdit::Delete: ok = copy->deletePoint(p); break;
        case PointEdit::Label: ok = copy->changePointLabel(p); break;
        }
    }
    // An edit that reports success but leaves a record equal to the live one is treated as failed.
    // Otherwise the user would get an undo step that changes nothing, and lose the redo steps.
    if (ok && rwb_compare(copy->rwbCharacter(), o->rwbCharacter(), 1) == 0)
        ok = false;
    if (!ok) {
        delete copy;
        copy = nullptr;
    }
    // Must be reached in either case, since it closes the update; null also removes the version
    // pushed above.
    commitEditOutline(copy);
    return ok;
}

bool QZOVffCharacterFunction::shiftPoint(const QPointF &scenePosition, int flag)
{
    return runPointEdit(PointEdit::Shift, QT_TR_NOOP("shift point"), scenePosition, flag);
}

bool QZOVffCharacterFunction::insertPoint(const QPointF &scenePosition, int flag)
{
    return runPointEdit(PointEdit::Insert, QT_TR_NOOP("insert point"), scenePosition, flag);
}

bool QZOVffCharacterFunction::deletePoint(const QPointF &scenePosition)
{
    return runPointEdit(PointEdit::Delete, QT_TR_NOOP("delete point"), scenePosition, 0);
}

bool QZOVffCharacterFunction::changePointLabel(const QPointF &scenePosition)
{
    return runPointEdit(PointEdit::Label, QT_TR_NOOP("change point label"), scenePosition, 0);
}

void QZOVffCharacterFunction::removeSelected()
{
    QZOVOutline *o = prepareEditOutline(tr("delete selection"));
    if (!o)
        return;
    QZOVOutline *copy = o->clone();
    if (copy) {
        copy->removeSelected();
        // Nothing selected, or the library refused (it has said why).
        if (rwb_compare(copy->rwbCharacter(), o->rwbCharacter(), 1) == 0) {
            delete copy;
            copy = nullptr;
        }
    }
    // copy is null here when cloning failed or nothing was removed, which makes the commit a
    // cancel.
    commitEditOutline(copy);
}

void QZOVffCharacterFunction::revertCharacter()
{
    if (!m_item)
        return;
    m_item->beginUpdate();
    const int before = undoStore() ? undoStore()->versionCount(m_item->gid()) : 0;
    // Pushed before the revert, so that the revert itself can be undone, unlike resetCharacter.
    pushUndo(tr("revert to saved"));
    const bool pushed = undoStore() && undoStore()->versionCount(m_item->gid()) > before;
    // The glyph has left the line the redo versions belong to, so they go. On failure only the
    // version just pushed is removed.
    if (m_item->revertToOriginal())
        dropRedo(true);
    else if (pushed)
        dropUndo(false);
    m_item->finishUpdate();
}

// Goes back to the original and forgets the glyph's whole undo and redo history. An unmodified
// glyph skips the revert but loses its history too; a failed revert keeps it.
void QZOVffCharacterFunction::resetCharacter()
{
    if (!m_item)
        return;
    m_item->beginUpdate();
    const int mode = selectionMode();
    bool reverted = true;
    if (isModified())
        reverted = m_item->revertToOriginal();
    if (reverted) {
        dropUndo(true);
        dropRedo(true);
    }
    // The mode belongs to the outline's selection, so it is read before the revert and set again
    // after it. The false argument fits the update already open here.
    setSelectionMode(mode, false);
    m_item->finishUpdate();
}

// --- selection ------------------------------------------------------------------------

void QZOVffCharacterFunction::selectAllPoints()
{
    QZOVOutline *o = outline();
    // The test for points also protects the subtraction below: with 0 points, 0 - 1 would turn
    // into 4294967295 as uint32_t.
    if (!o || o->pointCount() <= 0 || o->isAllSelected())
        return;
    m_item->beginUpdate();
    // The range names its last index, so five points give 0 to 4. The bounds are reset after it
    // because the selection has changed.
    o->selection().addRange(0, uint32_t(o->pointCount() - 1));
    o->selection().resetBounds();
    m_item->finishUpdate();
}

void QZOVffCharacterFunction::deselectAllPoints()
{
    QZOVOutline *o = outline();
    if (!o || !o->selection().hasItems())
        return;
    m_item->beginUpdate();
    o->selection().reset();
    m_item->finishUpdate();
}

void QZOVffCharacterFunction::toggleSelectAllPoints()
{
    QZOVOutline *o = outline();
    if (!o || o->pointCount() <= 0)
        return;
    if (o->isAllSelected())
        deselectAllPoints();
    else
        selectAllPoints();
}

void QZOVffCharacterFunction::setShowflags(int showFlags, int guideFlags)
{
    if (!m_item)
        return;
    const QZOVCharSettings &current = m_item->charSettings();
    if (current.showFlags() == showFlags && current.guideFlags() == guideFlags)
        return;
    m_item->beginUpdate();
    // Works on a copy, since current refers to the item's own settings; the other settings pass
    // through unchanged.
    QZOVCharSettings s = current;
    s.setShowFlags(showFlags);
    s.setGuideFlags(guideFlags);
    m_item->setCharSettings(s);
    m_item->finishUpdate();
}

int QZOVffCharacterFunction::selectionMode() const
{
    QZOVOutline *o = outline();
    // Without an outline the mode reads as 0, the same value a real mode can have.
    return o ? o->selection().mode() : 0;
}

bool QZOVffCharacterFunction::setSelectionMode(int mode, bool finish)
{
    QZOVOutline *o = outline();
    if (!o || o->selection().mode() == mode)
        return false;
    // Pass finish as false when an update is already open; the caller then closes it.
    if (finish)
        m_item->beginUpdate();
    o->selection().setMode(mode);
    if (finish)
        m_item->finishUpdate();
    return true;
}

// Brings the mode into the range: with limits 1 and 2, mode 0 becomes 1 and mode 3 becomes 2. True
// means the mode was really changed.
bool QZOVffCharacterFunction::clampSelectionMode(int minimum, int maximum, bool finish)
{
    const int mode = selectionMode();
    int clamped = mode < minimum ? minimum : mode;
    if (clamped > maximum)
        clamped = maximum;
    return clamped != mode && setSelectionMode(clamped, finish);
}

bool QZOVffCharacterFunction::isSelectionModeValid(int minimum, int maximum, bool needSelection) const
{
    const int mode = selectionMode();
    if (mode < minimum || mode > maximum)
        return false;
    // Mode 0 is valid without selected items even if needSelection is set.
    if (needSelection && mode != 0) {
        QZOVOutline *o = outline();
        return o && o->selection().hasItems();
    }
    return true;
}

bool QZOVffCharacterFunction::enforceSelectionMode(int minimum, int maximum, bool selectAll)
{
    QZOVOutline *o = outline();
    if (!o || isSelectionModeValid(minimum, maximum, selectAll))
        return false;
    m_item->beginUpdate();
    // False, because this method holds the update itself and shows both changes at once.
    clampSelectionMode(minimum, maximum, false);
    // Everything is selected only when nothing was, so an existing selection survives.
    if (selectAll && !o->selection().hasItems() && o->pointCount() > 0)
        o->selection().addRange(0, uint32_t(o->pointCount() - 1));
    m_item->finishUpdate();
    return true;
}

// --- picking ---------------------------------------------------------------------------

double QZOVffCharacterFunction::pickTolerance(QGraphicsSceneMouseEvent *event, int pixels) const
{
    if (pixels == 0)
        return 0;
    // The sign goes through to the scene, as a negative count has a meaning there. Without a scene
    // only the size is left: -1 gives 1.
    if (QZOVGraphicsEditorScene *s = scene())
        return s->snapDistance(event, pixels);
    return pixels < 0 ? -pixels : pixels;
}

int QZOVffCharacterFunction::pointAt(QGraphicsSceneMouseEvent *event, int pixels) const
{
    QZOVOutline *o = outline();
    if (!o || !event)
        return -1;
    // The mouse position is turned from scene to item coordinates; the paint mapping goes along so
    // the outline can relate them to its points. -1 means no point or nothing to search.
    const QPointF p = m_item->mapFromScene(event->scenePos());
    return o->pointAt(p.x(), p.y(), &m_item->paintMapping(), pickTolerance(event, pixels));
}

QZOVOutline *QZOVffCharacterFunction::pickPoints(QGraphicsSceneMouseEvent *event, QZOVOutlineSelection *selection,
                                                 int pixels) const
{
    // Emptied before any test, so a selection passed in never keeps old picks. Without an event
    // the outline is still returned, with nothing picked.
    if (selection)
        selection->reset();
    QZOVOutline *o = outline();
    if (!o || !event || !selection)
        return o && selection ? o : nullptr;
    const QPointF p = m_item->mapFromScene(event->scenePos());
    o->selectPointAt(p, &m_item->paintMapping(), selection, pickTolerance(event, pixels));
    return o;
}

QPointF QZOVffCharacterFunction::sceneToCharacter(const QPointF &scenePoint) const
{
    if (!m_item)
        return scenePoint;
    // Two steps: scene to item, then back through the paint mapping to the character's own units.
    // Without an item the point comes back unchanged.
    return m_item->paintMapping().fromDevice(m_item->mapFromScene(scenePoint));
}

// --- views ------------------------------------------------------------------------------

void QZOVffCharacterFunction::resetView(QWidget *windowOrView)
{
    // Accepts a main window, whose central widget is then used, or the view itself.
    auto *main = qobject_cast<QMainWindow *>(windowOrView);
    auto *view = qobject_cast<QZOVGraphicsEditorView *>(main ? main->centralWidget() : windowOrView);
    if (!view || !m_item)
        return;
    view->setZoomFactor(1.0);
    const int flags = m_item->showFlags();
    // The flags are changed only while displayRect is measured, then put back: 0x65 becomes 0x15
    // for the centring and is 0x65 again afterwards.
    m_item->setShowFlags((flags & ~0x60) | 0x10);
    view->centerOn(m_item->mapToScene(m_item->displayRect()).boundingRect().center());
    m_item->setShowFlags(flags);
}

void QZOVffCharacterFunction::setViewUpdatesSuspended(QWidget *window, bool suspend)
{
    auto *main = qobject_cast<QMainWindow *>(window);
    auto *view = qobject_cast<QGraphicsView *>(main ? main->centralWidget() : window);
    // Acts on the viewport, where a graphics view paints. Each suspend needs a later call with
    // false, or the view stays frozen.
    if (view && view->viewport())
        view->viewport()->setUpdatesEnabled(!suspend);
}
