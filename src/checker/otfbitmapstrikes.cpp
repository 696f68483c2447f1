// The operations of the bitmap editor function that put bitmaps into
// strikes: a new strike, a picture stored for one glyph, and outlines
// rendered into the current strike, with the small dialogs they ask through.
#include "otfbitmapfunction.h"

#include "dynarray.h"
#include "qzovffcharacteritem.h"
#include "qzovffdisplayhelpers.h"
#include "qzovffebdtnodes.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffselection.h"
#include "qzovglyphimage.h"
#include "qzovmessage.h"
#include "qzovvalidator.h"
#include "sfntebdt.h"
#include "ui_qzovlineeditdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalBlocker>

#include <memory>
#include <unordered_map>

namespace {

// The function-local static is built on first use and returned by reference, so setDialogRunner
// can assign to it and runDialog reads the same object. It starts as an empty function, which
// stands for the default behaviour.
OTFBitmapFunction::DialogRunner &dialogRunner()
{
    static OTFBitmapFunction::DialogRunner runner;
    return runner;
}

OTFBitmapFunction::Question &question()
{
    static OTFBitmapFunction::Question q;
    return q;
}

OTFBitmapFunction::PicturePathAsker &picturePathAsker()
{
    static OTFBitmapFunction::PicturePathAsker asker;
    return asker;
}

// Modal dialogs of these operations go through here, so an installed runner replaces exec() for
// them. Its result is compared with QDialog::Accepted by the callers.
int runDialog(QDialog *dialog)
{
    const OTFBitmapFunction::DialogRunner &runner = dialogRunner();
    return runner ? runner(dialog) : dialog->exec();
}

QMessageBox::StandardButton ask(QWidget *parent, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons)
{
    const OTFBitmapFunction::Question &q = question();
    if (q)
        return q(parent, title, text, buttons);
    // A lone Ok button marks a message that only needs acknowledging and gets the warning icon.
    // Other button sets are real questions, and NoButton leaves the choice of default button to
    // Qt.
    if (buttons == QMessageBox::Ok)
        return QMessageBox::warning(parent, title, text, buttons);
    return QMessageBox::question(parent, title, text, buttons, QMessageBox::NoButton);
}

// An owned copy of a strike's entry list, freed unless handed over.
struct WorkingList {
    // Zeroed at the start, so the destructor finds an empty list when the copy was never made.
    EblcStrike strike{};
    ~WorkingList()
    {
        // The accessor describes the entry array as a dynArray, and freeing it whole also covers
        // what the entries own. Whoever hands the entries over must first null the pointer and the
        // count here, or they would be freed twice.
        dynArray d;
        if (tteblcStrikeAccessor(&strike, 0, &d, DYNARRAY_READ))
            dynArrayFree(&d, DYNARRAY_WHOLE);
    }
};

} // namespace

OTFBitmapFunction::DialogRunner OTFBitmapFunction::setDialogRunner(DialogRunner runner)
{
    // Copied before the assignment below overwrites it, so that a caller can put the previous
    // runner back afterwards.
    DialogRunner previous = dialogRunner();
    dialogRunner() = std::move(runner);
    return previous;
}

OTFBitmapFunction::Question OTFBitmapFunction::setQuestion(Question q)
{
    Question previous = question();
    question() = std::move(q);
    return previous;
}

// There is no wrapper for this hook as there is for the other two: importBmpFile tests it itself
// and falls back to the file dialog when it is empty.
OTFBitmapFunction::PicturePathAsker OTFBitmapFunction::setPicturePathAsker(PicturePathAsker asker)
{
    PicturePathAsker previous = picturePathAsker();
    picturePathAsker() = std::move(asker);
    return previous;
}

// ---- dialogs

bool OTFBitmapFunction::askNewStrike(bool showCheckbox, int *ppem, bool *render)
{
    QDialog dialog(dialogParent());
    Ui::QZOVLineEditDialog form;
    form.setupUi(&dialog);
    form.m_info_label->hide();
    form.m_label->setText(tr("Create a new strike with ppemX = ppemY = "));
    form.m_edit->setAlignment(Qt::AlignRight);
    form.m_edit->setValidator(new QZOVValidator(form.m_edit, QZOVValidator::VT_BYTE, QZOVValidator::MODE_DEC));
    // The caller's value is the suggestion; without one the field starts at 12.
    form.m_edit->setText(QString::number(ppem ? *ppem : 12));
    form.m_checkbox->setText(tr("Initialize strike with bitmaps for all glyphs."));
    form.m_checkbox->setChecked(render && *render);
    form.m_checkbox->setVisible(showCheckbox);
    dialog.setWindowTitle(tr("New Strike"));
    if (runDialog(&dialog) != QDialog::Accepted) {
        postMessage(tr("[NOTE] Create new strike canceled by user."), true);
        return false;
    }
    // An empty field converts to 0, which the range check below refuses.
    const int value = form.m_edit->text().toInt();
    // Written back before the checks, so after a false return *ppem may hold the refused value.
    // Callers must look at the return value first.
    if (ppem)
        *ppem = value;
    if (render)
        *render = form.m_checkbox->isChecked();
    // The choice is remembered only when the user could see the box. ensureStrike hides it and
    // passes false, which must not overwrite the remembered setting.
    if (showCheckbox)
        m_autofill = form.m_checkbox->isChecked();
    // Two conditions are checked: the size lies in 1 to 255, and no strike of that size exists, as
    // findStrikeSize answers -1 for a free size. With a 16 pixel strike present, 16 is refused and
    // 17 passes.
    QString error;
    if (value < 1 || value > 255)
        error = tr("Pixels per Em %1 out of range 1 - 255.").arg(value);
    else if (findStrikeSize(value, value) != -1)
        error = tr("A strike with %1 pixels per Em is already existing.").arg(value);
    if (error.isEmpty())
        return true;
    ask(dialogParent(), dialog.windowTitle(), error, QMessageBox::Ok);
    postMessage(tr("[ERROR] %1").arg(error), true);
    return false;
}

bool OTFBitmapFunction::askTargetGlyph(QZOVffFont *font, int fontIndex, ZOVGid *gid)
{
    QDialog dialog(dialogParent());
    Ui::QZOVLineEditDialog form;
    form.setupUi(&dialog);
    form.m_checkbox->hide();
    // Without a preset glyph the shift hint stays hidden, because applyPicture skips this dialog
    // only when a glyph is already known.
    const bool valid = gid && gid->number() >= 0;
    form.m_edit->setAlignment(Qt::AlignRight);
    form.m_edit->setValidator(new QZOVValidator(form.m_edit, QZOVValidator::VT_USHORT, QZOVValidator::MODE_DEC));
    if (valid) {
        form.m_info_label->setText(tr("(use shift key to skip dialogs)"));
        form.m_edit->setText(QString::number(gid->number()));
    } else {
        form.m_info_label->hide();
        form.m_edit->setText(QStringLiteral("0"));
    }
    form.m_label->setText(tr("Import bitmap for glyph"));
    dialog.setWindowTitle(tr("Import Bitmap"));
    if (runDialog(&dialog) != QDialog::Accepted) {
        postMessage(tr("[NOTE] Import bitmap canceled by user."), true);
        return false;
    }
    const int g = form.m_edit->text().toInt();
    // Without a font the count is 0, so the largest valid id is -1 and every entry is refused,
    // even 0. With 300 glyphs, 299 is the last one accepted.
    const int count = font ? font->glyphCount(fontIndex) : 0;
    if (g < 0 || g > count - 1) {
        const QString error = tr("Glyph identifier %1 out of range 0 - %2.").arg(g).arg(count - 1);
        ask(dialogParent(), dialog.windowTitle(), error, QMessageBox::Ok);
        postMessage(tr("[ERROR] %1").arg(error), true);
        return false;
    }
    if (gid)
        *gid = ZOVGid(uint32_t(g));
    return true;
}

bool OTFBitmapFunction::askReplaceBitmap(QZOVffFont *font, int fontIndex, const ZOVGid &gid, int hints)
{
    const QString name = font ? font->glyphName(gid, fontIndex) : QString();
    QString text = tr("Replace existing bitmap for glyph %1 (%2)").arg(gid.number()).arg(name);
    // The hints are bits: 1 names the control key, 2 the shift key, and 3 lists both with a comma
    // between them. Any other value leaves the bracketed line out.
    if (hints >= 1 && hints <= 3) {
        text += QStringLiteral("\n(");
        if (hints & 1)
            text += tr("use control key to keep the target");
        if (hints == 3)
            text += QStringLiteral(", ");
        if (hints & 2)
            text += tr("use shift key to skip dialogs");
        text += QStringLiteral(")");
    }
    if (ask(dialogParent(), tr("Replace Bitmap"), text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok)
        return true;
    postMessage(tr("[NOTE] User refused to replace existing glyph %1 (%2).").arg(gid.number()).arg(name), true);
    return false;
}

// ---- slots

void OTFBitmapFunction::newStrike()
{
    int ppem = defaultNewPpem();
    QZOVffFont *f = nullptr;
    int fi = -1;
    QString error;
    if (!characterInfo(&f, &fi)) {
        error = tr("[ERROR] Failed to create a new strike, font information not availble.");
    } else {
        bool render = m_autofill;
        // On a cancelled or refused dialog the error stays empty, since askNewStrike has already
        // posted its own message.
        if (askNewStrike(true, &ppem, &render)) {
            QVector<ZOVGid> glyphs;
            if (render) {
                const int n = f->glyphCount(fi);
                glyphs.reserve(std::max(n, 0));
                for (int g = 0; g < n; ++g)
                    glyphs.append(ZOVGid(uint32_t(g)));
            }
            // The list is passed even when it is empty; createStrike then makes the strike and
            // skips the rendering.
            error = createStrike(f, fi, ppem, ppem, &glyphs);
        }
    }
    if (!error.isEmpty())
        postMessage(error, true);
}

void OTFBitmapFunction::importBmpFile()
{
    QString path;
    if (const PicturePathAsker &asker = picturePathAsker())
        path = asker(dialogParent());
    else
        path = QFileDialog::getOpenFileName(dialogParent(), QString(), QString(),
                                            tr("BMP files") + QStringLiteral(" (*.bmp);;") + tr("All files")
                                                + QStringLiteral(" (*)"));
    QString reason;
    // An empty path gives a null pointer, and a file Qt cannot decode gives a null image. The test
    // below treats both as unreadable.
    std::unique_ptr<QImage> picture(path.isEmpty() ? nullptr : new QImage(path));
    QZOVffFont *f = nullptr;
    int fi = -1;
    if (!picture || picture->isNull()) {
        reason = tr("unable to read file \"%1\"").arg(QFileInfo(path).fileName());
    } else if (!characterInfo(&f, &fi)) {
        reason = tr("font information not available");
    } else {
        int x = 0, y = 0;
        // May open the new strike dialog when none is chosen, so it runs only after the picture
        // has loaded and the font is known.
        if (!ensureStrike(f, fi, &x, &y))
            reason = tr("size information not available");
        if (reason.isEmpty())
            reason = applyPicture(f, fi, x, y, *picture);
    }
    if (!reason.isEmpty())
        postError(reason);
}

// ---- operations

QString OTFBitmapFunction::createStrike(QZOVffFont *font, int fontIndex, int ppemX, int ppemY,
                                        const QVector<ZOVGid> *glyphs)
{
    if (!font)
        return tr("[ERROR] Failed to create a new strike, font information not availble.");
    // An image without ink, stored under character index -1, serves to bring the strike into being
    // at this size. The result of setImage is not used; success is judged below by finding the
    // size in the refreshed choice.
    QZOVGlyphImage empty(font->unitsPerEm(fontIndex), ppemX, ppemY);
    setBitmapKindAttribute();
    font->setImage(fontIndex, -1, &empty);
    clearFileAttributes();
    // A font without tables has them now: the choices follow.
    if (bitmapTableKind() == 0)
        runChain(1, 3);
    else
        updateSizeTableReference();
    updateSizeChoice();
    const int n = findStrikeSize(ppemX, ppemY);
    if (n < 0)
        return tr("[ERROR] Failed to create a new strike with xem = %1, yem = %2.").arg(ppemX).arg(ppemY);
    if (m_strikeCombo) {
        // The index change must not fire the connected slot by itself; the explicit fitToSizeIndex
        // call below runs the refresh once, after the selection is in place.
        const QSignalBlocker blocker(m_strikeCombo);
        m_strikeCombo->setCurrentIndex(n);
    }
    fitToSizeIndex();
    // Runs only after the new strike has been selected, because renderStrikeGlyphs writes into the
    // current strike, not into one looked up by its size.
    if (glyphs && !glyphs->isEmpty()) {
        const QString error = renderStrikeGlyphs(font, fontIndex, ppemX, ppemY, *glyphs);
        if (!error.isEmpty())
            return tr("[ERROR] Initialize strike, %1.").arg(error);
    }
    return QString();
}

QString OTFBitmapFunction::applyPicture(QZOVffFont *font, int fontIndex, int ppemX, int ppemY,
                                        const QImage &picture)
{
    if (currentStrikeBitDepth() != 1)
        return tr("the strike holds %1 bits per pixel, only one-bit bitmaps can be stored").arg(currentStrikeBitDepth());
    QZOVffCharacterItem *item = characterItem();
    ZOVGid target;
    if (item && item->gid() != QZOVffCharacter::NoGlyph)
        target = ZOVGid(item->gid());
    const bool shift = bitmapFunctionModifiers() & Qt::ShiftModifier;
    // The dialog is skipped only when a glyph is shown and shift is held. A cancel or a bad id
    // returns an empty text, since askTargetGlyph has already told the user, so an empty answer
    // here does not prove that a picture was stored.
    if (target.number() < 0 || !shift)
        if (!askTargetGlyph(font, fontIndex, &target))
            return QString();
    const int t = int(target.number());
    const int position = findStrikePosition(t, true);
    // Scrolls to the existing entry first, so that the user sees the bitmap the next question is
    // about.
    if (position != -1 && m_strikeScroll)
        m_strikeScroll->setValue(position);
    // The modifiers are read again because the target dialog may have been open in between; shift
    // pressed meanwhile also skips this question.
    if (position != -1 && !(bitmapFunctionModifiers() & Qt::ShiftModifier))
        if (!askReplaceBitmap(font, fontIndex, target, 2))
            return QString();
    // Only the em size and the descender are wanted, as they place the picture in glyph space; the
    // other outputs are passed as null.
    double em = 0, descender = 0;
    font->fontMetrics(fontIndex, &em, nullptr, nullptr, nullptr, nullptr, nullptr, &descender, nullptr, nullptr,
                      nullptr, nullptr, nullptr);
    QZOVGlyphImage image(em, descender, ppemX, ppemY, picture);
    // An entry holds at most 255 pixels a side: a larger picture is refused
    // before the font makes an entry for it.
    bool ok = picture.width() <= 255 && picture.height() <= 255;
    if (ok) {
        setBitmapKindAttribute();
        ok = font->setImage(fontIndex, font->charIndex(target, fontIndex), &image);
        clearFileAttributes();
    }
    if (!ok)
        return tr("unable to set bitmap of size %1 x %2 for glyph %3 (%4)")
            .arg(ppemX)
            .arg(ppemY)
            .arg(t)
            .arg(font->glyphName(target, fontIndex));
    // moveToGlyph is also false when the bar already stands on the entry. The bitmap has changed
    // even so, so the display is refreshed explicitly.
    if (!moveToGlyph(t))
        fitToStrikeIndex();
    return QString();
}

// Works on a private copy of the strike's entries and swaps it in at the end, so an error on any
// glyph leaves the strike's record as it was. A refused replacement is no error: it stops the
// loop, but the glyphs done before it are kept. With glyphs 5, 6 and 7 and 6 refused, 5 is stored,
// 6 keeps its old bitmap and 7 is not reached.
QString OTFBitmapFunction::renderStrikeGlyphs(QZOVffFont *font, int fontIndex, int ppemX, int ppemY,
                                              const QVector<ZOVGid> &glyphs)
{
    // Override cursors stack in Qt, so each set needs its restore. The loop restores before a
    // question and sets again after it, which leaves exactly one for the end of the method.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Qt::KeyboardModifiers modifiers = bitmapFunctionModifiers();
    bool shift = modifiers & Qt::ShiftModifier;
    QZOVffCharacterItem *item = characterItem();
    const bool shown = item && item->gid() != QZOVffCharacter::NoGlyph;
    // With control held, a single glyph is rendered into the entry of the glyph on show instead of
    // its own. With several glyphs this is off, as they would all land in one entry.
    const bool keepTarget = glyphs.size() == 1 && shown && (modifiers & Qt::ControlModifier);
    const int shownGid = shown ? int(item->gid()) : -1;

    QString error;
    int lastGlyph = -1;
    // The strike's edits so far are in its record before it is copied.
    if (QZOVffOTFMainNode *fontNode = QZOVffOTF::fontNodeOf(fontFileNode(), fontIndex))
        QZOVffOTF::bitmapLocationNode(fontNode, bitmapTableKind());
    auto *list = qobject_cast<QZOVffEBLCStrikeList *>(m_strike.node());
    auto *strike = list ? static_cast<EblcStrike *>(list->record()) : nullptr;
    WorkingList work;
    std::unordered_map<int, uint32_t> positions;
    uint32_t next = 0;
    if (!strike) {
        error = tr("internal strike list not available");
    } else if (strike->bitDepth != 1) {
        error = tr("the strike holds %1 bits per pixel, only one-bit bitmaps can be stored").arg(strike->bitDepth);
    } else {
        dynArray src, dst;
        tteblcStrikeAccessor(strike, 0, &src, DYNARRAY_READ);
        // Sorting with duplicates removed gives each glyph one entry, so the position map below is
        // unambiguous. An empty list skips the sort.
        if (dynArrayCopy(&dst, &src, DYNARRAY_WHOLE) != DYNARRAY_OK
            || !tteblcStrikeAccessor(&work.strike, 0, &dst, DYNARRAY_WRITE)
            || (work.strike.glyphCount > 0 && !dynArrayMemberSortUnique(&work.strike, 0, tteblcStrikeAccessor, nullptr))) {
            error = tr("unable to copy internal strike list");
        } else {
            for (uint32_t i = 0; i < work.strike.glyphCount; ++i)
                positions[work.strike.glyphs[i].glyph] = i;
            next = work.strike.glyphCount;
            // Room for the worst case, in which every glyph is new, is made once before the loop.
            // The loop then only fills slots, and the indices in the map stay valid.
            if (dynArrayMemberResize(&work.strike, 0, tteblcStrikeAccessor, next + uint32_t(glyphs.size()))
                != DYNARRAY_OK)
                error = tr("unable to extend internal strike list");
        }
    }
    for (int k = 0; error.isEmpty() && k < glyphs.size(); ++k) {
        const ZOVGid &gid = glyphs.at(k);
        const int64_t number = gid.number();
        const int ci = number >= 0 ? font->charIndex(gid, fontIndex) : -1;
        // A negative glyph number or character index gives a null image, which ends the loop with
        // an error.
        std::unique_ptr<QZOVGlyphImage> image(ci >= 0 ? font->image(fontIndex, ci, ppemX, ppemY, 3) : nullptr);
        if (!image) {
            error = tr("unable to render bitmap for glyph %1").arg(number);
            break;
        }
        if (!image->isEmpty() && image->inkRect().isNull()) {
            // A glyph without ink gets an entry of 0 x 0 that keeps its advance.
            auto blank = std::make_unique<QZOVGlyphImage>(image->emSize(), ppemX, ppemY);
            blank->setAdvance(image->advance());
            image = std::move(blank);
        }
        const int target = keepTarget ? shownGid : int(number);
        auto found = positions.find(target);
        uint32_t at = 0;
        if (found != positions.end() && !shift) {
            QApplication::restoreOverrideCursor();
            int hints = 2;
            // The control hint is added only for a single glyph when the view had to move to its
            // entry. If the target was already on show, keeping the target would make no
            // difference.
            if (moveToGlyph(target)) {
                if (glyphs.size() == 1)
                    hints |= 1;
            } else {
                fitToStrikeIndex();
            }
            const bool replace = askReplaceBitmap(font, fontIndex, ZOVGid(uint32_t(target)), hints);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            if (!replace) {
                lastGlyph = target;
                break;
            }
            // Holding shift while answering turns the questions off for the remaining glyphs. Once
            // set it stays set, because this branch is then no longer entered.
            shift = bitmapFunctionModifiers() & Qt::ShiftModifier;
            at = found->second;
        } else if (found != positions.end()) {
            at = found->second;
        } else {
            at = next++;
            // A glyph given twice comes back to this entry.
            positions[target] = at;
        }
        EblcGlyphEntry *entry = &work.strike.glyphs[at];
        // The range test comes first, so no bitmap is written for an id that does not fit the
        // 16-bit glyph field.
        if (target < 0 || target > 0xFFFF || !image->toBitmapRecord(entry)) {
            error = tr("strike conversion error for glyph %1").arg(target);
            break;
        }
        entry->glyph = uint16_t(target);
        lastGlyph = target;
    }
    // Drops the slots that were reserved but not used. With 10 entries and 3 glyphs, 2 of them
    // already present, the list grew to 13, next ends at 11, and it is cut to 11.
    if (error.isEmpty() && next < work.strike.glyphCount
        && dynArrayMemberResize(&work.strike, 0, tteblcStrikeAccessor, next) != DYNARRAY_OK)
        error = tr("unable to reduce internal strike list");
    if (error.isEmpty()) {
        // Ascending glyph ids, one entry each, as the writer and the lookups
        // need them.
        if (work.strike.glyphCount > 1)
            dynArrayMemberSort(&work.strike, 0, tteblcStrikeAccessor, nullptr);
        // Fetched again rather than reused: the questions and scroll moves in the loop may have
        // run other code since the pointer was taken.
        list = qobject_cast<QZOVffEBLCStrikeList *>(m_strike.node());
        strike = list ? static_cast<EblcStrike *>(list->record()) : nullptr;
        if (!strike) {
            error = tr("internal strike list not available");
        } else {
            // The order matters: the old entries are freed before their pointer is overwritten,
            // then the copy's entries move over, and then the copy is emptied so that its
            // destructor does not free what the strike now owns.
            dynArray old;
            if (tteblcStrikeAccessor(strike, 0, &old, DYNARRAY_READ))
                dynArrayFree(&old, DYNARRAY_WHOLE);
            strike->glyphs = work.strike.glyphs;
            strike->glyphCount = work.strike.glyphCount;
            // Set with a bitwise or, so the other state bits survive.
            strike->state |= EBLC_STATE_REBUILD;
            work.strike.glyphs = nullptr;
            work.strike.glyphCount = 0;
            list->setRecord(strike);
            m_strike.touchSelection(QZOVffSelection(QByteArray(m_strike.path()), -1, -1), 1, true);
        }
    }
    // Shows the last glyph stored, or the one whose replacement was refused. When there is none,
    // or the bar does not move, the display is refreshed in place.
    if (lastGlyph < 0 || !moveToGlyph(lastGlyph))
        fitToStrikeIndex();
    QApplication::restoreOverrideCursor();
    return error;
}

bool OTFBitmapFunction::ensureStrike(QZOVffFont *font, int fontIndex, int *ppemX, int *ppemY)
{
    // An existing strike is used without asking.
    if (currentStrikePpem(ppemX, ppemY))
        return true;
    int ppem = defaultNewPpem();
    bool render = false;
    if (askNewStrike(false, &ppem, &render)) {
        // No glyph list is passed, so the new strike starts without rendered bitmaps.
        const QString failed = createStrike(font, fontIndex, ppem, ppem);
        if (!failed.isEmpty())
            postMessage(failed, true);
    }
    // The size is read back from the current choice instead of taken from the dialog, so a
    // cancelled dialog or a failed creation gives false.
    return currentStrikePpem(ppemX, ppemY);
}
