/*
 * Steps through the glyphs that have undo or redo versions or unsaved changes, and clears or
 * reverts them one at a time or all together. findUndoOrRevertGlyph is the core: it gives the
 * nearest such glyph in one direction, and reviewState, loadUndoOrRevert and revertAll all walk by
 * calling it, feeding each find back in as the next start. The state bits from reviewState decide
 * which buttons can work. Clearing and reverting compare that state before and after, because
 * changes to other glyphs alter the buttons without touching the shown one.
 */
#include "qzovfffunccharreview.h"

#include "qzovffcharacteritem.h"
#include "qzovffcharset.h"
#include "qzovfffont.h"

#include <QCoreApplication>
#include <QPushButton>

#include <algorithm>

namespace {

QString fn(const char *text)
{
    return QCoreApplication::translate("FN", text);
}

} // namespace

QZOVffFuncCharReview::QZOVffFuncCharReview(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffFuncCharDockTool<QZOVffReviewWidget>(item, scene, parent)
{
    setupTool(fn(QT_TRANSLATE_NOOP("FN", "Review Changes")), QIcon(QStringLiteral(":/review.png")), 66,
              {fn(QT_TRANSLATE_NOOP("FN", "&Tools"))}, QStringLiteral("Tools"),
              QStringLiteral("Transformation Actions"), 0, 4);
}

// Strips the menu mnemonic from the translated word and adds a place for the step's label.
QString QZOVffFuncCharReview::undoFormat()
{
    return fn(QT_TRANSLATE_NOOP("FN", "&Undo")).remove(QLatin1Char('&')) + QStringLiteral(" %1");
}

QString QZOVffFuncCharReview::redoFormat()
{
    return fn(QT_TRANSLATE_NOOP("FN", "Redo")).remove(QLatin1Char('&')) + QStringLiteral(" %1");
}

int QZOVffFuncCharReview::nearestWithVersions(QZOVGlyphUndoStore *store, int gid, bool backward,
                                              int glyphCount) const
{
    // The store's keys, not every glyph id between: most glyphs have no
    // version, and this runs for every glyph that has one.
    if (gid < 0)
        return -1;
    // The key stays 64 bits wide until it has been compared with the glyph count, so a large id
    // cannot wrap into a valid one.
    const int64_t key = store->nextKey(uint32_t(gid), backward);
    // A stored id past the font's glyphs (a smaller font reopened) is none.
    return key < std::max(glyphCount, 0) ? int(key) : -1;
}

// Takes the nearest of three candidates: undo versions, redo versions and unsaved changes. Going
// forward from 10 with 15, 12 and 20 it finds 12; going backward with 7, 3 and none it finds 7.
// The out parameters describe the glyph found and stay untouched when the result is -1, so callers
// set them beforehand.
int QZOVffFuncCharReview::findUndoOrRevertGlyph(int gid, bool backward, bool *hasUndo, bool *hasRedo, bool *changed,
                                                int *charIndexOut)
{
    QZOVffFont *f = font();
    const int fi = fontIndex();
    QZOVGlyphUndoStore *undo = undoStore(), *redo = redoStore();
    if (!undo || !redo || !f || fi == -1 || gid < 0)
        return -1;
    const int c = f->charIndexOfGid(uint32_t(gid), fi);
    const int count = f->glyphCount(fi);
    if (c == -1 || count <= 0)
        return -1;
    const int u = nearestWithVersions(undo, gid, backward, count);
    const int r = nearestWithVersions(redo, gid, backward, count);
    const int changedIndex = f->glyphChanged(fi, c, backward ? -1 : 1);
    // glyphChanged answers with a character index, while the stores give glyph ids, so it is
    // converted before the three are compared.
    const int64_t changedGid = changedIndex == -1 ? -1 : f->gidNumber(changedIndex, fi);
    int64_t best = -1;
    for (int64_t candidate : {int64_t(u), int64_t(r), changedGid}) {
        if (candidate < 0 || candidate > INT32_MAX)
            continue;
        if (best == -1 || (backward ? candidate > best : candidate < best))
            best = candidate;
    }
    if (best == -1)
        return -1;
    const int found = int(best);
    const int ci = f->charIndexOfGid(uint32_t(found), fi);
    // Each property is asked anew for the found glyph, since it may have versions and unsaved
    // changes at the same time, whichever candidate won.
    if (hasUndo)
        *hasUndo = !undo->lastVersion(uint32_t(found))->isEmpty();
    if (hasRedo)
        *hasRedo = !redo->lastVersion(uint32_t(found))->isEmpty();
    // Direction 0 asks about the glyph itself instead of searching for a neighbour.
    if (changed)
        *changed = ci != -1 && f->glyphChanged(fi, ci, 0) != -1;
    if (charIndexOut)
        *charIndexOut = ci;
    return found;
}

// Collects a bit for each button that has something to do: first from the shown glyph, then from
// its neighbours in both directions. A neighbour's versions enable ClearAll but not Clear, and its
// unsaved changes RevertAll but not Revert.
int QZOVffFuncCharReview::reviewState()
{
    if (!characterItem())
        return 0;
    int state = 0;
    if (canUndo())
        state |= ClearAll | Clear | Undo;
    if (canRedo())
        state |= ClearAll | Clear | Redo;
    if (isModified())
        state |= RevertAll | Revert;
    const int current = glyphId();
    for (bool backward : {false, true}) {
        const int step = backward ? Previous : Next;
        int g = current;
        while (true) {
            bool u = false, r = false, c = false;
            g = findUndoOrRevertGlyph(g, backward, &u, &r, &c);
            if (g == -1)
                break;
            if (u || r)
                state |= ClearAll | step;
            if (c)
                state |= RevertAll | step;
            // Once both "all" bits and this direction's step are set, going on could add nothing,
            // so the walk need not visit every edited glyph.
            if ((state & (ClearAll | RevertAll)) == (ClearAll | RevertAll) && (state & step))
                break;
        }
    }
    return state;
}

void QZOVffFuncCharReview::installActions(QWidget *window, bool remove)
{
    QZOVffFuncCharDockTool<QZOVffReviewWidget>::installActions(window, remove);
    // m_loading is set only during loadUndoOrRevert, so the view is reset for a glyph reached by
    // stepping, not on other installs.
    if (!remove && m_loading)
        resetView(window);
}

// Starting the review puts the list back to encoding -1, the one value characterUpdated accepts;
// with another encoding the next update would switch the tool off again.
void QZOVffFuncCharReview::updateActivities()
{
    // No mouse or key events: the panel's buttons do everything.
    if (isActivated())
        selectFontEncoding(0);
}

void QZOVffFuncCharReview::characterUpdated()
{
    QZOVffCharset *c = charset();
    // An encoding chosen in "Glyph Set" ends the review.
    if (isActivated() && action() && c && c->fontEncoding() != -1)
        setActionChecked(false);
    // The texts carry the label of the shown glyph's next step, so they are sent on every update.
    emit undoTextChanged(undoText(undoFormat()));
    emit redoTextChanged(redoText(redoFormat()));
}

void QZOVffFuncCharReview::connectWidget(QZOVffReviewWidget *panel)
{
    auto *u = panel->ui();
    const struct {
        QPushButton *button;
        void (QZOVffFuncCharReview::*slot)();
    } wiring[] = {
        {u->m_previous_button, &QZOVffFuncCharReview::loadPreviousUndoOrRevert},
        {u->m_next_button, &QZOVffFuncCharReview::loadNextUndoOrRevert},
        {u->m_undo_button, &QZOVffFuncCharReview::undoChanges},
        {u->m_redo_button, &QZOVffFuncCharReview::redoChanges},
        {u->m_revert_button, &QZOVffFuncCharReview::revertCharacter},
        {u->m_clear_button, &QZOVffFuncCharReview::clearUndo},
        {u->m_revertall_button, &QZOVffFuncCharReview::revertAll},
        {u->m_clearall_button, &QZOVffFuncCharReview::clearUndoAll},
    };
    // Unique connections matter here: a button wired twice would undo two steps or skip a glyph
    // with one click.
    for (const auto &w : wiring)
        connect(w.button, &QPushButton::clicked, this, w.slot, Qt::UniqueConnection);
    connect(this, &QZOVffFuncCharReview::undoTextChanged, panel, &QZOVffReviewWidget::setUndoText,
            Qt::UniqueConnection);
    connect(this, &QZOVffFuncCharReview::redoTextChanged, panel, &QZOVffReviewWidget::setRedoText,
            Qt::UniqueConnection);
    panel->setUndoText(undoText(undoFormat()));
    panel->setRedoText(redoText(redoFormat()));
}

void QZOVffFuncCharReview::loadNextUndoOrRevert()
{
    loadUndoOrRevert(false);
}

void QZOVffFuncCharReview::loadPreviousUndoOrRevert()
{
    loadUndoOrRevert(true);
}

void QZOVffFuncCharReview::loadUndoOrRevert(bool backward)
{
    QZOVffCharacterItem *item = characterItem();
    int index = -1;
    // The index comes back along with the glyph id, because the list is positioned by index and
    // the glyph loaded by id.
    const int found = item ? findUndoOrRevertGlyph(glyphId(), backward, nullptr, nullptr, nullptr, &index) : -1;
    if (found == -1)
        return;
    // Raised before notifyEditor, so that installActions sees it and resets the view.
    m_loading = true;
    if (QZOVffCharset *c = charset())
        c->setCurrentIndex(index);
    loadCharacter(found);
    notifyEditor();
    m_loading = false;
}

void QZOVffFuncCharReview::clearUndo()
{
    clearUndoStores(false);
}

void QZOVffFuncCharReview::clearUndoAll()
{
    clearUndoStores(true);
}

void QZOVffFuncCharReview::clearUndoStores(bool all)
{
    QZOVffCharacterItem *item = characterItem();
    // Both values are taken before anything is cleared, as they cannot be worked out afterwards.
    const bool had = canUndo() || canRedo();
    const int before = reviewState();
    if (all) {
        if (undoStore())
            undoStore()->clear();
        if (redoStore())
            redoStore()->clear();
    } else {
        dropUndo(true);
        dropRedo(true);
    }
    // Only a shown glyph that had versions of its own is reported as changed.
    if (had && item) {
        if (QZOVGraphicsEditorScene *s = scene())
            s->itemAreaChanged(item, item->boundingRect(), true);
    }
    // Versions of other glyphs gone change the buttons as well, though the
    // glyph itself did not change.
    const int after = reviewState();
    // A glyph without versions got no itemAreaChanged above, so the signal is sent then even when
    // the state is the same.
    if (after != before || !had)
        emit executableChanged(executableState());
}

// Reverts the other glyphs first, walking outward from the shown one in both directions, and
// leaves the shown glyph to revertCharacter at the end. The state each glyph had is stored as an
// undo version, so its revert can be undone.
void QZOVffFuncCharReview::revertAll()
{
    QZOVffCharacterItem *item = characterItem();
    const int before = reviewState();
    QZOVGlyphUndoStore *undo = undoStore(), *redo = redoStore();
    if (item && undo && redo && font()) {
        // A separate character does the work, so the glyph on screen is not switched during the
        // walk.
        QZOVffCharacter glyph;
        glyph.setFontInfo(item->fontNode(), item->fontIndex());
        const int current = glyphId();
        for (bool backward : {false, true}) {
            int g = current;
            while (true) {
                bool changed = false;
                // The search goes on from g and away from the start, so reverting g does not
                // disturb the rest of the walk.
                g = findUndoOrRevertGlyph(g, backward, nullptr, nullptr, &changed);
                if (g == -1)
                    break;
                // A glyph without unsaved changes has nothing to revert, and
                // its redo versions are all that is left of its undone edits.
                if (!changed)
                    continue;
                glyph.setCharInfo(uint32_t(g));
                // The count shows whether writeVersion really added a version. If it goes from 2
                // to 3 and the revert then fails, the new one is taken off again; without the
                // check an older version could be lost instead.
                const int count = undo->versionCount(uint32_t(g));
                glyph.writeVersion(undo, tr("revert to saved"));
                const bool written = undo->versionCount(uint32_t(g)) > count;
                // After a successful revert the redo versions no longer follow from the glyph's
                // state, so they go.
                if (glyph.revertToOriginal())
                    redo->removeGlyph(uint32_t(g));
                else if (written)
                    undo->takeLastVersion(uint32_t(g));
            }
        }
    }
    // The walk searches away from the shown glyph and never returns it, so it is handled here. If
    // it has no changes, the buttons are told only when the state differs.
    if (isModified()) {
        revertCharacter();
    } else {
        const int after = reviewState();
        if (after != before)
            emit executableChanged(after);
    }
}
