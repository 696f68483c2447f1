// Glyphs loaded by id, by the glyph list and as a new glyph, saved, and
// copied and pasted through the clipboard, in the character function and
// the Edit menu function, over real fonts.
#include "glyphfixtures.h"
#include "fontcopies.h"
#include "qzoveditorclipboard.h"
#include "qzovffcharset.h"
#include "qzovffprint.h"
#include "qzovfffunccharedit.h"
#include "qzovglyphundostore.h"
#include "qzovoutlineselection.h"
#include "qzovsettings.h"
#include "qzovvalidator.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <set>

namespace {

// Puts the edit function on the base fixture's scene. The editor clipboard is a single shared
// instance, so it is emptied before and after each test; otherwise a block copied in one test
// would enable pasting in the next.
struct GlyphIoTest : GlyphSceneTest {
    QZOVffFuncCharEdit *edit = nullptr;
    void SetUp() override
    {
        GlyphSceneTest::SetUp();
        QZOVEditorClipboard::instance()->current().clear();
        edit = new QZOVffFuncCharEdit(item, scene.get());
    }
    void TearDown() override
    {
        QZOVEditorClipboard::instance()->current().clear();
        GlyphSceneTest::TearDown();
    }
    // Loads the glyph of a character code, moves the glyph list onto it and refreshes the actions,
    // so that a test starts with all three in step.
    void open(const char *path, unsigned long code)
    {
        load(path, code);
        edit->syncCharset(edit->charset());
        edit->characterUpdated();
    }
    // Like open(), but for a font file at any path, such as a temporary copy, and for a glyph id
    // instead of a code. Font and glyph are set within one update, so the item never shows the new
    // font with the old glyph id.
    void openFile(const QString &path, unsigned gid)
    {
        font = std::make_unique<QZOVffOTF>(path);
        item->beginUpdate();
        item->setFontInfo(font.get(), 0);
        item->setCharInfo(gid);
        item->finishUpdate();
        edit->syncCharset(edit->charset());
    }
    // Counts the versions of the shown glyph only; after another glyph is loaded the same call
    // looks at a different history.
    int undos() const { return scene->editor()->undoStore()->versionCount(item->gid()); }
    int redos() const { return scene->editor()->redoStore()->versionCount(item->gid()); }
    bool enabled(int n) const { return edit->action(n)->isEnabled(); }
    // The outline moved right by dx, one undo step.
    void nudge(float dx)
    {
        auto *tool = new EditTool(item, scene.get());
        tool->setUndoLabel(QStringLiteral("nudge"));
        // The edit returns a changed clone and leaves the outline it was given untouched, so the
        // previous state remains available for undo.
        tool->edit = [dx](QZOVOutline *o) {
            QZOVOutline *c = o->clone();
            c->translate(dx, 0);
            return c;
        };
        tool->execute();
        delete tool;
    }
    // The range includes its last index, hence the count minus 1. The outline needs at least one
    // point: with none, the cast would turn -1 into a huge index. The refresh at the end enables
    // the actions that need a selection.
    void selectAll()
    {
        item->beginUpdate();
        item->outline()->selection().setMode(QZOVOutlineSelection::Points);
        item->outline()->selection().addRange(0, uint32_t(item->outline()->pointCount() - 1));
        item->finishUpdate();
        edit->characterUpdated();
    }
};

// Answers the next message box with the button and keeps its text.
struct BoxAnswer {
    QString text;
    bool shown = false;
    bool cancel = false; // the box offered Cancel
    // Call this before the step that opens the box. That step blocks in the box's own event loop,
    // and the zero timer fires there. If no box opens, the timer waits for the next event
    // processing, which is why tests call processEvents() while this object still exists.
    void arm(QMessageBox::StandardButton button)
    {
        QTimer::singleShot(0, [this, button] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = true;
                text = box->text();
                cancel = box->button(QMessageBox::Cancel) != nullptr;
                // A box without the wanted button is rejected, so that a surprise fails the test
                // instead of blocking it forever.
                box->button(button) ? box->button(button)->click() : box->reject();
            }
        });
    }
};

} // namespace

TEST_F(GlyphIoTest, LoadOfTheShownId)
{
    open(kDejaVuSans, 'A');
    const uint32_t a = item->gid(), b = glyphOfCode(kDejaVuSans, 'B');
    const int count = font->glyphCount(0);
    struct Case {
        const char *name;
        int gid;
        bool answer;
        uint32_t shown;
        int errors;
        QString message;
    };
    const Case cases[] = {
        {"the shown id is not reloaded", int(a), true, a, 0, {}},
        {"another id loads", int(b), true, b, 0, {}},
        {"an id past the font", count + 5, false, a, 1,
         QStringLiteral("[ERROR] Missing Glyph Index (GID) %1.").arg(count + 5)},
        {"a negative id", -7, false, a, 1, QStringLiteral("[ERROR] Missing Glyph Index (GID) -7.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from A again, because a case before it may have loaded another glyph.
        item->beginUpdate();
        item->setCharInfo(a);
        item->finishUpdate();
        // A mode kept over the load shows that the load went through the item update.
        edit->setSelectionMode(QZOVOutlineSelection::Contours, true);
        messages.lines.clear();
        // The address tells whether a reload took place: for the shown id the outline must be the
        // same object, not an equal new one.
        QZOVOutline *before = item->outline();
        EXPECT_EQ(edit->loadCharacter(c.gid), c.answer);
        // A refused id leaves A on display, both for one past the end of the font and for a
        // negative one.
        EXPECT_EQ(item->gid(), c.shown);
        EXPECT_EQ(messages.errors(), c.errors);
        if (!c.message.isEmpty())
            EXPECT_TRUE(messages.lines.contains(c.message)) << messages.lines.join('\n').toStdString();
        if (c.gid == int(a))
            EXPECT_EQ(item->outline(), before);
        EXPECT_EQ(edit->selectionMode(), QZOVOutlineSelection::Contours);
    }
}

TEST_F(GlyphIoTest, SelectFontEncoding)
{
    open(kDejaVuSans, 'A');
    QZOVffCharset *list = edit->charset();
    // The list starts unencoded, which it reports as -1.
    ASSERT_EQ(list->fontEncoding(), -1);
    struct Case {
        int n;
        bool answer;
        int encoding;
    };
    // The argument counts from 1, so n selects encoding n - 1: 2 gives encoding 1. Zero and below
    // mean unencoded. The answer tells whether anything changed, so -4 right after 0 gives false.
    const Case cases[] = {
        {1, true, 0},   // encoding 0
        {1, false, 0},  // already selected
        {0, true, -1},  // unencoded
        {-4, false, -1}, // any negative number is unencoded too
        {2, true, 1},
        {-1, true, -1},
    };
    const uint32_t shown = item->gid();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(edit->selectFontEncoding(c.n), c.answer);
        EXPECT_EQ(list->fontEncoding(), c.encoding);
        // 'A' is in every encoding of the font: the glyph stays and is current.
        EXPECT_EQ(item->gid(), shown);
        // The list has to find the shown glyph again after each switch, because its entries are
        // different ones under another encoding.
        ZOVGid g;
        ASSERT_TRUE(list->currentEntryInfo(nullptr, &g));
        EXPECT_EQ(g, ZOVGid(shown));
    }
    EXPECT_EQ(messages.errors(), 0);
}

TEST_F(GlyphIoTest, PreviousAndNextFollowTheGlyphList)
{
    open(kDejaVuSans, 'A');
    ASSERT_TRUE(edit->loadCharacter(0));
    edit->syncCharset(edit->charset());
    edit->characterUpdated();
    // Glyph ids start at 0, so the last one is the count minus 1.
    const int last = font->glyphCount(0) - 1;
    struct Case {
        const char *name;
        std::function<void()> step;
        uint32_t gid;
        bool previous, next;
        QString error;
    };
    // Each step continues from the glyph the one before left. The list is unencoded, so it runs by
    // glyph id and next takes 0 to 1. At either end a further step posts an error and changes
    // neither the glyph nor the buttons.
    const Case cases[] = {
        {"first entry", [] {}, 0, false, true, {}},
        {"previous on the first entry does not wrap", [this] { edit->previousCharacter(); },
         0, false, true, QStringLiteral("[ERROR] Failed to find previous glyph.")},
        {"next", [this] { edit->action(QZOVffFuncCharEdit::NextAction)->trigger(); }, 1, true, true, {}},
        {"previous", [this] { edit->previousCharacter(); }, 0, false, true, {}},
        {"last entry", [this, last] {
             // Jumps to the end directly instead of stepping through thousands of glyphs, then
             // moves the list there and refreshes the buttons by hand.
             edit->loadCharacter(last);
             edit->syncCharset(edit->charset());
             edit->characterUpdated();
         },
         uint32_t(last), true, false, {}},
        {"next on the last entry does not wrap", [this] { edit->nextCharacter(); }, uint32_t(last), true, false,
         QStringLiteral("[ERROR] Failed to find next glyph.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.lines.clear();
        c.step();
        EXPECT_EQ(item->gid(), c.gid);
        EXPECT_EQ(enabled(QZOVffFuncCharEdit::PreviousAction), c.previous);
        EXPECT_EQ(enabled(QZOVffFuncCharEdit::NextAction), c.next);
        if (c.error.isEmpty())
            EXPECT_EQ(messages.errors(), 0);
        else
            EXPECT_EQ(messages.lines, QStringList{c.error});
    }
}

TEST_F(GlyphIoTest, UndoTextsAndSelectionActions)
{
    open(kDejaVuSans, 'O');
    using E = QZOVffFuncCharEdit;
    EXPECT_EQ(edit->action(E::UndoAction)->text(), QStringLiteral("Undo"));
    EXPECT_EQ(edit->action(E::RedoAction)->text(), QStringLiteral("Redo"));
    // Nothing has been edited or selected and the clipboard was emptied in SetUp, so none of these
    // actions has anything to work on.
    for (int n : {E::RevertAction, E::UndoAction, E::RedoAction, E::DeleteAction, E::CutAction, E::CopyAction,
                  E::PasteAction, E::PasteShiftAction})
        EXPECT_FALSE(enabled(n)) << n;
    // An edit of the protocol names itself in the undo action.
    auto *tool = new EditTool(item, scene.get());
    tool->setUndoLabel(QStringLiteral("shift point"));
    tool->edit = [](QZOVOutline *o) {
        QZOVOutline *c = o->clone();
        c->translate(5, 0);
        return c;
    };
    tool->execute();
    delete tool;
    // The action texts and states are brought up to date here, so this must come before they are
    // read.
    edit->characterUpdated();
    EXPECT_EQ(edit->action(E::UndoAction)->text(), QStringLiteral("Undo shift point"));
    EXPECT_TRUE(enabled(E::UndoAction));
    EXPECT_TRUE(enabled(E::RevertAction));
    // Undoing moves the step to the redo side together with its label.
    edit->undoChanges();
    EXPECT_EQ(edit->action(E::RedoAction)->text(), QStringLiteral("Redo shift point"));
    selectAll();
    EXPECT_TRUE(enabled(E::DeleteAction));
    EXPECT_TRUE(enabled(E::CutAction));
    EXPECT_TRUE(enabled(E::CopyAction));
}

// Checks where a shifted paste puts the points. The default shift is 200 and 100 at 1000 units per
// em and grows with the em: at 2048 units it is 409.6 and 204.8, rounded to 410 and 205. Stored
// values of 1500 and -750 give 100 and -50 at 1000 units.
TEST_F(GlyphIoTest, PasteAndShiftOffsets)
{
    struct Case {
        const char *name;
        const char *path;
        double storedX, storedY; // negative: no setting
        QPointF shift;
    };
    const Case cases[] = {
        {"defaults at 1000 upem", kFreeSerif, -1, -1, {200, 100}},
        {"defaults at 2048 upem round half away from zero", kDejaVuSans, -1, -1, {410, 205}},
        {"stored settings at 1000 upem", kFreeSerif, 1500, -750, {100, -50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what an earlier case stored, so that the default cases really run on defaults.
        QZOVSettings::clear();
        // Only the x value marks a case without a setting; y may be negative as a real value, as
        // in the last case.
        if (c.storedX >= 0) {
            QZOVSettings::setValue(QStringLiteral("/function/edit/shiftpastex"), c.storedX);
            QZOVSettings::setValue(QStringLiteral("/function/edit/shiftpastey"), c.storedY);
        }
        open(c.path, 'l');
        EXPECT_EQ(edit->shiftPasteOffset(), c.shift);
        selectAll();
        QZOVOutline *o = item->outline();
        const int n = o->pointCount();
        // The coordinates are copied, since the paste puts another outline into the item and the
        // old arrays cannot be relied on afterwards.
        std::vector<float> x(o->xArray(), o->xArray() + n), y(o->yArray(), o->yArray() + n);
        edit->copyToClipboard();
        EXPECT_TRUE(edit->canPaste());
        EXPECT_TRUE(enabled(QZOVffFuncCharEdit::PasteShiftAction));
        edit->action(QZOVffFuncCharEdit::PasteShiftAction)->trigger();
        // Fetched again because the pointer from before the paste may no longer be the shown
        // outline.
        o = item->outline();
        ASSERT_EQ(o->pointCount(), 2 * n) << messages.lines.join('\n').toStdString();
        EXPECT_EQ(undos(), 1);
        // The glyph's own points stay; every pasted one lies at its source plus the shift.
        std::multiset<std::pair<float, float>> have, want;
        for (int i = 0; i < 2 * n; ++i)
            have.insert({o->xArray()[i], o->yArray()[i]});
        for (int i = 0; i < n; ++i) {
            want.insert({x[i], y[i]});
            want.insert({float(x[i] + c.shift.x()), float(y[i] + c.shift.y())});
        }
        // The sets ignore order, so it does not matter where in the outline the pasted points
        // went. They also count duplicates, so points that share a position must appear the right
        // number of times.
        EXPECT_EQ(have, want);
        EXPECT_EQ(scene->editor()->undoStore()->lastVersion(item->gid())->text(),
                  QStringLiteral("paste from clipboard"));
        edit->undoChanges();
        edit->undoChanges();
    }
}

TEST_F(GlyphIoTest, PasteOfForeignBlocksIsRefused)
{
    open(kDejaVuSans, 'A');
    QZOVClipboard own;
    // A valid block in the font's own format. The damaged cases below are made from its bytes and
    // its name.
    item->outline()->copyToClipboard(&own);
    const char *data = nullptr;
    int size = 0;
    own.lastBlock(&data, &size);
    // This constructor copies the data, so the bytes no longer depend on the clipboard entry they
    // came from.
    const QByteArray bytes(data, size);
    struct Case {
        const char *name;
        std::function<void(QZOVClipboard &)> fill;
        // Whether pasting is offered depends on the block's format name alone. Its content is
        // examined only when it is pasted, so a damaged block under the right name is offered and
        // still refused.
        bool offered;
    };
    const Case cases[] = {
        {"an empty entry", [](QZOVClipboard &) {}, false},
        {"another outline format",
         [&](QZOVClipboard &e) { e.setBlock(bytes.constData(), int(bytes.size()), "UnknownOutline"); }, false},
        {"another program's block", [](QZOVClipboard &e) { e.setBlock("<svg/>", 6, "image/svg+xml"); }, false},
        {"our name over bytes of another program",
         [&](QZOVClipboard &e) { e.setBlock("PK\3\4 not an outline", 20, own.lastName()); }, true},
        {"our name over a cut-off block",
         [&](QZOVClipboard &e) { e.setBlock(bytes.constData(), int(bytes.size() / 2), own.lastName()); }, true},
        {"a block whose length says more than it holds",
         [&](QZOVClipboard &e) {
             QByteArray b = bytes;
             // Changes the leading byte, so that the length stored there exceeds the real size.
             // Writing to b detaches it from bytes, which stays intact.
             b[0] = char(0x7f);
             e.setBlock(b.constData(), int(b.size()), own.lastName());
         },
         true},
    };
    // Keeps the glyph's record as it was before any attempt, for comparison after each case.
    RecordCopy original(record());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QZOVClipboard &entry = QZOVEditorClipboard::instance()->current();
        entry.clear();
        c.fill(entry);
        // The entry was filled directly, without the editor's knowledge; the paste action learns
        // of the new content only through this notice.
        QZOVEditorClipboard::instance()->notifyDataChanged();
        EXPECT_EQ(edit->canPaste(), c.offered);
        EXPECT_EQ(enabled(QZOVffFuncCharEdit::PasteAction), c.offered);
        // Tries all three ways to paste, since each must refuse the block without an undo step and
        // without touching the outline.
        EXPECT_FALSE(edit->pasteOutline(&entry, QPointF()));
        edit->pasteFromClipboard();
        edit->shiftPasteFromClipboard();
        EXPECT_EQ(undos(), 0);
        EXPECT_EQ(rwb_compare(item->outline()->rwbCharacter(), original.rec, 0), 0);
    }
}

TEST_F(GlyphIoTest, CopyAndCutThroughTheRing)
{
    open(kDejaVuSans, 'O');
    selectAll();
    const int n = item->outline()->pointCount();
    edit->action(QZOVffFuncCharEdit::CutAction)->trigger();
    // Cutting with all points selected leaves an empty outline, not a missing one, so the paste
    // that follows still has a glyph to go into.
    EXPECT_EQ(item->outline()->pointCount(), 0);
    EXPECT_EQ(undos(), 1);
    EXPECT_TRUE(edit->canPaste());
    edit->action(QZOVffFuncCharEdit::PasteAction)->trigger();
    EXPECT_EQ(item->outline()->pointCount(), n);
    // Cut and paste are one undo step each.
    EXPECT_EQ(undos(), 2);
    // The pasted glyph goes into the other font of the same format.
    edit->loadCharacter(glyphOfCode(kDejaVuSans, 'C'));
    const int m = item->outline()->pointCount();
    EXPECT_TRUE(edit->canPaste());
    edit->pasteFromClipboard();
    // Pasting adds to the glyph and replaces nothing, so its own m points remain beside the n
    // pasted ones. The same block can be pasted more than once.
    EXPECT_EQ(item->outline()->pointCount(), m + n);
}

TEST_F(GlyphIoTest, SaveThatCannotWriteKeepsVersions)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kDejaVuSans);
    // The file's bytes before any attempt; a failed save must leave them exactly like this.
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    struct Case {
        const char *name;
        std::function<void()> spoil; // makes the write fail
        std::function<void()> save;
    };
    const Case cases[] = {
        {"saveCharacter into a folder that went away",
         [&] { font->setFilePath(dir.filePath(QStringLiteral("gone/DejaVuSans.ttf"))); },
         [this] { edit->saveCharacter(false); }},
        {"saveFont on a read-only file system", [&] { font->setFilePath(QStringLiteral("/proc/DejaVuSans.ttf")); },
         [this] { edit->saveFont(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Opens the font anew for each case, which also takes back the path that the case before
        // has spoiled.
        openFile(path, glyphOfCode(kDejaVuSans, 'A'));
        // Versions are kept by glyph id and outlast the font that was replaced, so the histories
        // must be emptied for the counts below to hold.
        scene->editor()->undoStore()->removeGlyph(item->gid());
        scene->editor()->redoStore()->removeGlyph(item->gid());
        // Two edits and one undo leave one version on each side, so the loss of either history
        // would be noticed.
        nudge(40);
        nudge(-15);
        edit->undoChanges();
        ASSERT_EQ(undos(), 1);
        ASSERT_EQ(redos(), 1);
        RecordCopy edited(record());
        // The path is changed only after the edits, so loading and editing work and nothing but
        // the write fails.
        c.spoil();
        messages.lines.clear();
        c.save();
        // Asks for the result directly, as saveCharacter() and saveFont() are called without
        // looking at an answer.
        EXPECT_FALSE(edit->storeFont());
        EXPECT_EQ(undos(), 1);
        EXPECT_EQ(redos(), 1);
        EXPECT_GE(messages.errors(), 1);
        // The edited outline must survive the failed save too, so that the user can try again
        // elsewhere.
        EXPECT_EQ(rwb_compare(item->outline()->rwbCharacter(), edited.rec, 0), 0);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
}

TEST_F(GlyphIoTest, FontClosedDuringAnEdit)
{
    open(kDejaVuSans, 'A');
    // Fills the clipboard and the undo history first, so that the calls below would have something
    // to work on if they missed that the font is gone.
    selectAll();
    edit->copyToClipboard();
    nudge(10);
    // Destroys the font while the item still shows its glyph, as when a font is closed in the
    // middle of an edit.
    font.reset();
    messages.lines.clear();
    // Nothing refers to the closed font: each step answers no or does nothing.
    EXPECT_FALSE(edit->loadCharacter(3));
    edit->loadAdjacentCharacter(false, false);
    edit->saveCharacter(true);
    edit->saveFont();
    EXPECT_FALSE(edit->storeFont());
    edit->loadNewCharacter();
    edit->selectFontEncoding(2);
    edit->setGidDisplayMode(0x80);
    edit->pasteFromClipboard();
    edit->shiftPasteFromClipboard();
    edit->characterUpdated();
    // The clipboard still holds a valid block, but without a font there is no glyph to paste it
    // into.
    EXPECT_FALSE(edit->canPaste());
}

TEST_F(GlyphIoTest, SaveCharacterOfAFontWithoutSingleSavesWritesTheFile)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kFreeSerif);
    openFile(path, glyphOfCode(kFreeSerif, 'e'));
    // The font saves no single glyphs: the whole file is written, and the
    // glyph's versions stay with it.
    ASSERT_FALSE(font->fontFlags(0) & QZOVffCharacterFunction::FlagSavesSingleGlyphs);
    nudge(25);
    BoxAnswer answer;
    // No question is expected. If one came up after all, this would answer it and the shown flag
    // would report it.
    answer.arm(QMessageBox::Yes);
    edit->saveCharacter();
    // Lets the unused timer fire while the object it refers to still exists.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answer.shown);
    EXPECT_EQ(undos(), 1);
    // Reads the file through a second font object, so the comparison uses what is on disk and not
    // the edited outline in memory.
    QZOVffOTF reread(path);
    QZOVOutline *o = reread.outline(0, reread.charIndexOfGid(item->gid(), 0), 0, 0, 1, 1, 0);
    ASSERT_TRUE(o);
    QZOVOutline *shown = item->outline();
    ASSERT_EQ(o->pointCount(), shown->pointCount());
    for (int i = 0; i < o->pointCount(); ++i) {
        // Half a unit of tolerance allows for coordinates being rounded to whole font units in the
        // file.
        EXPECT_NEAR(o->xArray()[i], shown->xArray()[i], 0.5) << i;
        EXPECT_NEAR(o->yArray()[i], shown->yArray()[i], 0.5) << i;
    }
    // The outline was handed to the caller, who has to delete it.
    delete o;
}

TEST_F(GlyphIoTest, CodeFieldLoadsByCode)
{
    QMainWindow window;
    open(kDejaVuSans, 'A');
    // The default encoding counts from 0, while the selection counts from 1 and keeps 0 for
    // unencoded.
    edit->selectFontEncoding(font->defaultEncoding(0) + 1);
    // The code field belongs to the installed actions, so it does not exist before this call.
    edit->installActions(&window, false);
    QLineEdit *line = edit->codeEdit();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->objectName().section('.', 0, 0), QStringLiteral("codeEdit"));
    EXPECT_EQ(line->width(), 120);
    // A case with NoButton expects no dialog and compares with gid. With Ok or Cancel gid is not
    // used: Ok must lead to some other glyph, Cancel must keep the shown one.
    struct Case {
        const char *name;
        QString typed;
        QMessageBox::StandardButton answer; // NoButton: no dialog expected
        uint32_t gid;
        const char *offer; // what the dialog offers
    };
    // The first time 'Z' is current and the nearest code above is offered; then that
    // one is current, above the typed code, and the nearest below is offered.
    const Case cases[] = {
        {"the shown code loads nothing", line->text(), QMessageBox::NoButton, glyphOfCode(kDejaVuSans, 'A'), ""},
        {"a mapped code", edit->codeValidator()->intToText('Z'), QMessageBox::NoButton,
         glyphOfCode(kDejaVuSans, 'Z'), ""},
        {"an unmapped code, the next one taken", edit->codeValidator()->intToText(0x0870), QMessageBox::Ok, 0,
         " does not exist, load next existing "},
        {"an unmapped code below the current one, cancelled", edit->codeValidator()->intToText(0x0870),
         QMessageBox::Cancel, 0, " does not exist, load previous existing "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t shown = item->gid();
        BoxAnswer box;
        if (c.answer != QMessageBox::NoButton)
            box.arm(c.answer);
        line->setText(c.typed);
        // Returns only after a dialog it opened has been closed, so the box must be armed before.
        edit->loadLineEditCode();
        QCoreApplication::processEvents();
        EXPECT_EQ(box.shown, c.answer != QMessageBox::NoButton);
        if (c.answer == QMessageBox::Cancel)
            EXPECT_EQ(item->gid(), shown);
        else if (c.answer == QMessageBox::Ok)
            EXPECT_NE(item->gid(), shown);
        else
            EXPECT_EQ(item->gid(), c.gid);
        if (box.shown) {
            EXPECT_TRUE(box.text.contains(QString::fromLatin1(c.offer))) << box.text.toStdString();
            EXPECT_TRUE(box.cancel);
        }
        // The views are frozen during a load by code and must be released on every way out, also
        // when the user cancels or nothing is loaded.
        EXPECT_EQ(edit->viewFreezeState(), 0);
    }
}

TEST_F(GlyphIoTest, EditMenuAndToolBarOrder)
{
    QMainWindow window;
    open(kDejaVuSans, 'A');
    edit->installActions(&window, false);
    QStringList menu, bar;
    for (QAction *a : window.menuBar()->actions())
        if (a->menu() && a->text() == QStringLiteral("&Edit"))
            for (QAction *m : a->menu()->actions())
                menu << m->text();
    // The code field is a widget and not a button, so it is listed as [code] to make its place
    // visible.
    for (QToolBar *t : window.findChildren<QToolBar *>())
        for (QAction *a : t->actions())
            bar << (t->widgetForAction(a) && qobject_cast<QLineEdit *>(t->widgetForAction(a)) ? "[code]" : a->text());
    // Delete appears in the menu alone and the code field in the tool bar alone, between Previous
    // and Next.
    EXPECT_EQ(menu, (QStringList{"Revert to Saved", "Undo", "Redo", "&Delete", "Cu&t", "&Copy", "P&aste",
                                 "Paste && Shift", "&Previous", "&Next"}));
    EXPECT_EQ(bar, (QStringList{"Revert to Saved", "Undo", "Redo", "Cu&t", "&Copy", "P&aste", "Paste && Shift",
                                "&Previous", "[code]", "&Next"}));
    // The icon images are built in: every button shows its icon.
    for (QToolBar *t : window.findChildren<QToolBar *>())
        for (QAction *a : t->actions())
            if (auto *button = qobject_cast<QToolButton *>(t->widgetForAction(a))) {
                EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << a->text().toStdString();
                EXPECT_FALSE(button->icon().pixmap(QSize(32, 32)).isNull()) << a->text().toStdString();
            }
    edit->installActions(&window, true);
    EXPECT_FALSE(edit->codeEdit());
}

TEST_F(GlyphIoTest, NewGlyphIsAppendedEmptyAndLast)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kDejaVuSans);
    openFile(path, glyphOfCode(kDejaVuSans, 'A'));
    // An encoding is selected on purpose: the new glyph has no code and would not appear in such a
    // list, so loading it must switch the list back to unencoded.
    edit->selectFontEncoding(1);
    const int before = font->glyphCount(0);
    edit->loadNewCharacter();
    ASSERT_EQ(font->glyphCount(0), before + 1);
    // Ids count from 0, so the new glyph's id is the old number of glyphs. In the unencoded list
    // that is also its index.
    EXPECT_EQ(item->gid(), uint32_t(before));
    ASSERT_TRUE(item->outline());
    EXPECT_EQ(item->outline()->pointCount(), 0);
    QZOVffCharset *list = edit->charset();
    EXPECT_EQ(list->fontEncoding(), -1);
    EXPECT_EQ(list->currentIndex(), before);
    edit->characterUpdated();
    EXPECT_FALSE(enabled(QZOVffFuncCharEdit::NextAction));
    EXPECT_TRUE(enabled(QZOVffFuncCharEdit::PreviousAction));
    // Adding the glyph is not an edit of it, so its history starts empty.
    EXPECT_EQ(undos(), 0);
}

TEST_F(GlyphIoTest, PrintingGoesToTheRegisteredPrinter)
{
    open(kDejaVuSans, 'A');
    struct Case {
        const char *name;
        bool registered;
        int calls;
        int errors;
    };
    const Case cases[] = {{"the glyph sheet", false, 0, 0}, {"a registered printer", true, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int dialogs = 0;
        // The setter returns the runner that was in place, which is put back at the end of the
        // case. The one used here counts and answers false, so the sheet stops at the dialog and
        // nothing is printed.
        const QZOVPrintDialogRunner previous =
            setPrintDialogRunner([&](QPrinter *, QWidget *, QAbstractPrintDialog::PrintDialogOptions) {
                ++dialogs;
                return false;
            });
        int calls = 0;
        QList<int> seen;
        QZOVffNode *node = nullptr;
        if (c.registered)
            QZOVffCharacterFunction::setGlyphPrinter([&](QZOVffNode *n, int fi, int gid, int show, int zoom) {
                ++calls;
                node = n;
                seen = {fi, gid, show, zoom};
            });
        messages.lines.clear();
        edit->printCharacter();
        // The printer is shared by all character functions and captures variables of this loop, so
        // it must be removed before they go out of scope.
        QZOVffCharacterFunction::setGlyphPrinter(nullptr);
        setPrintDialogRunner(previous);
        // A registered printer takes over completely, without the dialog; only the built-in sheet
        // asks first.
        EXPECT_EQ(dialogs, c.registered ? 0 : 1) << "the sheet asks the print dialog first";
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(messages.errors(), c.errors);
        if (calls) {
            EXPECT_EQ(node, static_cast<QZOVffNode *>(font.get()));
            EXPECT_EQ(seen, (QList<int>{0, int(item->gid()), item->showFlags(), 5}));
        }
    }
}

TEST_F(GlyphIoTest, GlyphListFollowsTheShownGlyph)
{
    for (const char *path : {kDejaVuSans, kFreeSerif}) {
        SCOPED_TRACE(path);
        // No explicit sync: loading alone puts the list on the glyph.
        load(path, 'B');
        QZOVffCharset *list = edit->charset();
        ZOVGid g;
        ASSERT_TRUE(list->currentEntryInfo(nullptr, &g));
        EXPECT_EQ(g, ZOVGid(item->gid()));
        EXPECT_TRUE(enabled(QZOVffFuncCharEdit::PreviousAction));
        edit->nextCharacter();
        // The list is unencoded here, so the next entry is the next glyph id and not the next
        // letter.
        EXPECT_EQ(item->gid(), glyphOfCode(path, 'B') + 1);
        edit->previousCharacter();
        EXPECT_EQ(item->gid(), glyphOfCode(path, 'B'));
        EXPECT_EQ(messages.errors(), 0);
        // Takes the font away from the item, since the next round replaces the font object it
        // would still point to.
        item->beginUpdate();
        item->setFontInfo(nullptr, 0);
        item->finishUpdate();
    }
}

namespace {

// A font that saves one glyph at a time, with the answer the test gives.
class SingleSaveFont : public QZOVffOTF
{
public:
    using QZOVffOTF::QZOVffOTF;
    // Set by the test: the result that saveGlyph() reports, which decides whether the glyph's
    // versions may be dropped.
    bool saves = true;
    int saveCalls = 0;
    // Adds the single-glyph flag to the real ones, so that saveCharacter() calls saveGlyph()
    // instead of writing the whole file.
    int fontFlags(int fontIndex) override
    {
        return QZOVffOTF::fontFlags(fontIndex) | QZOVffCharacterFunction::FlagSavesSingleGlyphs;
    }
    // Only counts the call and gives the prepared answer; the font file is never written.
    bool saveGlyph(int, int) override
    {
        ++saveCalls;
        return saves;
    }
};

} // namespace

// Saving one glyph drops its versions only when the font reports success. With one undo and one
// redo version at the start, declining makes no save call and keeps 1 and 1, a refusing font is
// called once and also keeps them, and a good save leaves 0 and 0. An unedited glyph gets a notice
// instead of a question.
TEST_F(GlyphIoTest, SaveSingleCharacter)
{
    struct Case {
        const char *name;
        bool edited;
        bool ask;
        QMessageBox::StandardButton answer; // NoButton: no box expected
        bool saves;
        int saveCalls;
        int undos, redos;
        const char *text;
    };
    const Case cases[] = {
        {"asked and declined", true, true, QMessageBox::No, true, 0, 1, 1,
         "Save changes to character %1 in file \"DejaVuSans.ttf\"?"},
        {"the font refuses: the versions stay", true, false, QMessageBox::NoButton, false, 1, 1, 1, nullptr},
        {"saved: the versions go", true, true, QMessageBox::Yes, true, 1, 0, 0,
         "Save changes to character %1 in file \"DejaVuSans.ttf\"?"},
        {"nothing to save", false, true, QMessageBox::Ok, true, 0, 0, 0,
         "No changes need to be saved for character %1 in file \"DejaVuSans.ttf\"."},
    };
    QTemporaryDir dir;
    const QString path = copyInto(dir, kDejaVuSans);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *f = new SingleSaveFont(path);
        // The fixture's pointer owns the font; f is kept beside it to set the answer and read the
        // call count.
        font.reset(f);
        f->saves = c.saves;
        item->beginUpdate();
        item->setFontInfo(f, 0);
        item->setCharInfo(glyphOfCode(kDejaVuSans, 'A'));
        item->finishUpdate();
        scene->editor()->undoStore()->removeGlyph(item->gid());
        scene->editor()->redoStore()->removeGlyph(item->gid());
        // Leaves one version to undo and one to redo, so that both histories are seen to stay or
        // go.
        if (c.edited) {
            nudge(20);
            nudge(20);
            edit->undoChanges();
        }
        BoxAnswer box;
        if (c.answer != QMessageBox::NoButton)
            box.arm(c.answer);
        edit->saveCharacter(c.ask);
        // Runs the timer now if no box has used it, before the local box object is destroyed at
        // the end of the round.
        QCoreApplication::processEvents();
        EXPECT_EQ(box.shown, c.answer != QMessageBox::NoButton);
        if (c.text)
            EXPECT_EQ(box.text, QString::fromLatin1(c.text).arg(item->gid()));
        EXPECT_EQ(f->saveCalls, c.saveCalls);
        EXPECT_EQ(undos(), c.undos);
        EXPECT_EQ(redos(), c.redos);
        // The next round destroys this font, so the item must stop referring to it first.
        item->beginUpdate();
        item->setFontInfo(nullptr, 0);
        item->finishUpdate();
    }
}

TEST_F(GlyphIoTest, CodeAboveTheLastWithTheLastLoaded)
{
    QMainWindow window;
    open(kDejaVuSans, 'A');
    edit->selectFontEncoding(font->defaultEncoding(0) + 1);
    edit->installActions(&window, false);
    QZOVffCharset *list = edit->charset();
    const int last = int(list->entryCount()) - 1;
    ZOVGid g;
    // Glyph ids and list positions differ under an encoding, so the id of the last entry has to be
    // looked up.
    ASSERT_TRUE(list->entryInfo(last, nullptr, &g));
    list->setCurrentIndex(last);
    edit->loadCharacter(g);
    // Brings the field in line with the glyph just loaded before another code is typed over it.
    edit->updateCodeEdit();
    const uint32_t shown = item->gid();
    BoxAnswer box;
    box.arm(QMessageBox::Ok);
    // The largest positive 32-bit number, far above any character code, so that no existing code
    // can follow it.
    edit->codeEdit()->setText(edit->codeValidator()->intToText(0x7fffffff));
    edit->loadLineEditCode();
    QCoreApplication::processEvents();
    ASSERT_TRUE(box.shown);
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Character Code "))) << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith(QStringLiteral(" is currently loaded."))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("last existing"))) << box.text.toStdString();
    // The nearest existing code is already loaded, so the box only informs: there is nothing to
    // choose and nothing to load.
    EXPECT_FALSE(box.cancel);
    EXPECT_EQ(item->gid(), shown);
    EXPECT_EQ(list->currentIndex(), last);
}

TEST_F(GlyphIoTest, EmptyGlyphListShowsNoDialog)
{
    QMainWindow window;
    open(kDejaVuSans, 'A');
    edit->selectFontEncoding(font->defaultEncoding(0) + 1);
    edit->installActions(&window, false);
    QZOVffCharset *list = edit->charset();
    // Codes the font does not map narrow the list to nothing.
    list->setCodeSelection(ZOVIndexSelection(0x10FFF0, 0x10FFF1));
    ASSERT_EQ(list->entryCount(), 0u);
    const uint32_t shown = item->gid();
    BoxAnswer box;
    // Armed only to notice and close a box that should not appear.
    box.arm(QMessageBox::Ok);
    edit->codeEdit()->setText(edit->codeValidator()->intToText('Z'));
    edit->loadLineEditCode();
    QCoreApplication::processEvents();
    EXPECT_FALSE(box.shown);
    EXPECT_EQ(item->gid(), shown);
    // No code is current in an empty list, so the typed text is cleared instead of standing for a
    // glyph that was not loaded.
    EXPECT_TRUE(edit->codeEdit()->text().isEmpty());
}

namespace {

// Notes whether the window's view repaints whenever the glyph changes.
class ViewWatch : public QZOVffCharacterFunction
{
public:
    ViewWatch(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QWidget *view)
        : QZOVffCharacterFunction(item, scene), m_view(view)
    {
    }
    // One entry per update of the glyph, true if the watched widget was allowed to repaint at that
    // moment.
    QList<bool> repainting;
    void characterUpdated() override { repainting << m_view->updatesEnabled(); }

private:
    QWidget *m_view;
};

} // namespace

// The load announces itself to the window, which installs the actions again;
// the typed code must survive that, and the view stays frozen while it loads.
TEST_F(GlyphIoTest, CodeLoadFreezesTheViewsOfTheEditor)
{
    QZOVffCharacterMainWindow window;
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
    auto *code = new QZOVffFuncCharEdit(window.characterItem(), window.characterScene());
    auto *view = qobject_cast<QGraphicsView *>(window.centralWidget());
    ASSERT_TRUE(view);
    // Watches the viewport, because that is the widget on which a graphics view paints its scene.
    auto *watch = new ViewWatch(window.characterItem(), window.characterScene(), view->viewport());
    window.setFontInfo(font.get(), 0);
    window.setCharInfo(glyphOfCode(kDejaVuSans, 'A'));
    code->selectFontEncoding(font->defaultEncoding(0) + 1);
    ASSERT_TRUE(code->codeEdit());
    // Opening the font and the first glyph has made entries of its own; only those of the load by
    // code matter here.
    watch->repainting.clear();
    code->codeEdit()->setText(code->codeValidator()->intToText('Z'));
    code->loadLineEditCode();
    EXPECT_EQ(window.characterItem()->gid(), glyphOfCode(kDejaVuSans, 'Z'));
    // Without at least one entry the next check would pass although nothing had been observed.
    ASSERT_FALSE(watch->repainting.isEmpty());
    EXPECT_FALSE(watch->repainting.contains(true));
    // Once the load is done, the viewport must repaint again and the freeze must be fully undone.
    EXPECT_TRUE(view->viewport()->updatesEnabled());
    EXPECT_EQ(code->viewFreezeState(), 0);
}
