// Review Changes: the button states over the glyphs with versions or
// unsaved changes, stepping between them, reverting and clearing.
#include "glyphfixtures.h"
#include "qzovffcharset.h"
#include "qzovfffunccharreview.h"

#include "rwbtransform.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace {

using R = QZOVffFuncCharReview;

// Puts the review tool beside a second tool that makes small edits, both on the same window, so
// the review has real versions and changes to report. Tests choose a glyph with show(), edit it
// with nudge(), and compare the tool's state with its buttons.
struct ReviewTest : GlyphSceneTest {
    std::unique_ptr<QZOVffCharacterMainWindow> window;
    QZOVffFuncCharReview *review = nullptr;
    EditTool *edit = nullptr;

    void SetUp() override
    {
        GlyphSceneTest::SetUp();
        window = std::make_unique<QZOVffCharacterMainWindow>();
        review = new QZOVffFuncCharReview(window->characterItem(), window->characterScene());
        edit = new EditTool(window->characterItem(), window->characterScene());
        edit->setUndoLabel(QStringLiteral("nudge"));
        // Changes the outline in place and returns the same pointer, so the edit does not create a
        // second outline.
        edit->edit = [](QZOVOutline *o) {
            rwb_transform(o->rwbCharacter(), 1, 1, 0, 0, 1, 10, 0);
            return o;
        };
        font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
        window->setFontInfo(font.get());
        item = window->characterItem();
        // The glyph list of the window follows its font, as the glyph
        // loading of the window keeps it.
        item->charset()->setFontInfo(font.get(), 0);
        show(10);
        // Checking the action turns the tool on. That comes after the font and glyph 10 are in
        // place, so each test starts on that glyph with the tool active.
        review->action()->setChecked(true);
    }
    void TearDown() override
    {
        // The window uses the font through a plain pointer, so it is destroyed first.
        window.reset();
        GlyphSceneTest::TearDown();
    }
    void show(unsigned gid) { window->setCharInfo(gid); }
    // Leaves the edited glyph as the current one. A test that wants to look from another glyph has
    // to call show() afterwards.
    void nudge(unsigned gid)
    {
        show(gid);
        edit->execute();
    }
    QZOVffReviewWidget *panel() const { return window->findChild<QZOVffReviewWidget *>(); }
    int enabledButtons() const
    {
        auto *u = panel()->ui();
        // The order of the array is the order of the state bits, so the result can be compared
        // with reviewState(). With Next and Clear All enabled, bits 1 and 7 are set and the result
        // is 2 + 128 = 130. A button moved within this list would break the comparison.
        QPushButton *buttons[8] = {u->m_previous_button, u->m_next_button,   u->m_undo_button,
                                   u->m_redo_button,     u->m_revert_button, u->m_clear_button,
                                   u->m_revertall_button, u->m_clearall_button};
        int bits = 0;
        for (int b = 0; b < 8; ++b)
            if (buttons[b]->isEnabled())
                bits |= 1 << b;
        return bits;
    }
    QZOVGlyphUndoStore *undo() const { return window->characterScene()->editor()->undoStore(); }
    QZOVGlyphUndoStore *redo() const { return window->characterScene()->editor()->redoStore(); }
    // The font answers -1 for a glyph without changes; other values count as changed.
    bool changed(unsigned gid) const { return font->glyphChanged(0, int(gid), 0) != -1; }
};

} // namespace

TEST_F(ReviewTest, ButtonStatesForOneModifiedGlyph)
{
    ASSERT_TRUE(panel());
    struct Case {
        const char *name;
        std::function<void(ReviewTest &)> prepare;
        int state;
    };
    // Versions and changes are judged separately. Undo, Redo and the two Clear bits come from
    // stored versions, the Revert bits from a glyph that differs from the font, and Previous and
    // Next from other glyphs that have either. So an undone edit can be cleared but not reverted,
    // and an edit whose versions are cleared can be reverted but not undone.
    const Case cases[] = {
        {"nothing changed", [](ReviewTest &) {}, 0},
        {"the current glyph edited once", [](ReviewTest &t) { t.nudge(10); },
         R::Undo | R::Revert | R::Clear | R::RevertAll | R::ClearAll},
        {"edited, then undone: redo only, unchanged", [](ReviewTest &t) {
             t.nudge(10);
             t.review->undoChanges();
         },
         R::Redo | R::Clear | R::ClearAll},
        {"edited, versions cleared: still modified", [](ReviewTest &t) {
             t.nudge(10);
             t.review->clearUndo();
         },
         R::Revert | R::RevertAll},
        {"another glyph after this one edited", [](ReviewTest &t) {
             t.nudge(20);
             t.show(10);
         },
         R::Next | R::RevertAll | R::ClearAll},
        {"another glyph before this one edited", [](ReviewTest &t) {
             t.nudge(5);
             t.show(10);
         },
         R::Previous | R::RevertAll | R::ClearAll},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(*this);
        EXPECT_EQ(review->reviewState(), c.state);
        // The state and the buttons are checked on their own, since a correct state is of no use
        // if the panel was not refreshed.
        EXPECT_EQ(enabledButtons(), c.state);
        // Start afresh.
        review->revertAll();
        // Has to come after the revert, which pushes undo versions itself; in the other order
        // those would remain and the next case would not start from zero.
        review->clearUndoAll();
        show(10);
        EXPECT_EQ(review->reviewState(), 0);
        EXPECT_EQ(enabledButtons(), 0);
    }
}

TEST_F(ReviewTest, UndoAndRedoCaptionsFollowTheGlyph)
{
    ASSERT_TRUE(panel());
    nudge(10);
    EXPECT_EQ(panel()->ui()->m_undo_button->text(), QStringLiteral("Undo nudge"));
    EXPECT_EQ(panel()->ui()->m_redo_button->text(), QStringLiteral("Redo"));
    // Emitting the signal runs the connected code as a click would, without the button having to
    // be on screen.
    emit panel()->ui()->m_undo_button->clicked();
    EXPECT_EQ(panel()->ui()->m_undo_button->text(), QStringLiteral("Undo"));
    EXPECT_EQ(panel()->ui()->m_redo_button->text(), QStringLiteral("Redo nudge"));
    EXPECT_FALSE(changed(10));
}

TEST_F(ReviewTest, PreviousAndNextStepThroughChangedGlyphs)
{
    ASSERT_TRUE(panel());
    for (unsigned g : {30u, 12u, 50u})
        nudge(g);
    // Undone glyphs with redo versions count too.
    nudge(40);
    // The undo acts on the current glyph, which is 40 after the nudge. It ends up unchanged, with
    // a redo version.
    review->undoChanges();
    show(12);
    struct Step {
        const char *button;
        unsigned gid;
    };
    // Steps go by glyph index and not by the order of editing, which was 30, 12, 50, 40. The
    // repeated 50 and 12 are the ends: there the step finds nothing and the glyph stays.
    const Step steps[] = {{"next", 30}, {"next", 40}, {"next", 50}, {"next", 50}, {"previous", 40},
                          {"previous", 30}, {"previous", 12}, {"previous", 12}};
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.button) + " to " + std::to_string(s.gid));
        QPushButton *b = std::string(s.button) == "next" ? panel()->ui()->m_next_button
                                                         : panel()->ui()->m_previous_button;
        emit b->clicked();
        EXPECT_EQ(item->gid(), s.gid);
        // The index in the glyph list has to move along with the glyph shown.
        EXPECT_EQ(item->charset()->currentIndex(), int(s.gid));
    }
    // At the last one, Next is off.
    show(50);
    EXPECT_FALSE(review->reviewState() & R::Next);
    EXPECT_TRUE(review->reviewState() & R::Previous);
}

TEST_F(ReviewTest, RevertAllLeavesOneRevertVersionPerGlyph)
{
    ASSERT_TRUE(panel());
    const unsigned glyphs[] = {20, 30, 5};
    for (unsigned g : glyphs)
        nudge(g);
    nudge(30); // two versions there
    // An undone edit elsewhere keeps its redo version: nothing to revert.
    nudge(60);
    review->undoChanges();
    // Makes an unchanged glyph current, so the revert has to work on glyphs that are not on
    // display.
    show(10);
    review->revertAll();
    struct Case {
        unsigned gid;
        int versions;
    };
    // The revert is itself a version on top of the edits: one edit gives 1 + 1 = 2, and the two
    // edits of glyph 30 give 2 + 1 = 3.
    const Case cases[] = {{20, 2}, {30, 3}, {5, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gid);
        EXPECT_FALSE(changed(c.gid));
        EXPECT_EQ(undo()->versionCount(c.gid), c.versions);
        EXPECT_EQ(undo()->lastVersion(c.gid)->text(), QStringLiteral("revert to saved"));
        EXPECT_EQ(redo()->versionCount(c.gid), 0);
    }
    EXPECT_EQ(redo()->versionCount(60), 1);
    // The current glyph had no changes, so no empty revert version is added to it.
    EXPECT_EQ(undo()->versionCount(10), 0);
    // Each can be undone by itself: glyph 20 comes back edited.
    show(20);
    // Takes back the revert and not the edit, which is why the glyph counts as changed again.
    review->undoChanges();
    EXPECT_TRUE(changed(20));
    EXPECT_FALSE(changed(30));
    // The current glyph modified: reverted too, undoably.
    nudge(10);
    // Two glyphs are modified at this point: 10 by the new edit and 20 by the undone revert.
    review->revertAll();
    EXPECT_FALSE(changed(10));
    EXPECT_FALSE(changed(20));
    EXPECT_EQ(undo()->lastVersion(10)->text(), QStringLiteral("revert to saved"));
}

TEST_F(ReviewTest, ClearAllRefreshesThePanelAlsoForOtherGlyphs)
{
    ASSERT_TRUE(panel());
    nudge(20);
    review->undoChanges(); // glyph 20: a redo version, no changes
    show(10);
    // Glyph 20 lies after glyph 10 and has a redo version, hence Next; it is unchanged, hence no
    // Revert All.
    ASSERT_EQ(enabledButtons(), R::Next | R::ClearAll);
    // The current glyph has no versions: no item change is announced, yet
    // no button may stay on for versions that are gone.
    emit panel()->ui()->m_clearall_button->clicked();
    EXPECT_EQ(redo()->versionCount(20), 0);
    EXPECT_EQ(review->reviewState(), 0);
    EXPECT_EQ(enabledButtons(), 0);
    // Clear Undo Stack forgets the current glyph's versions only.
    nudge(20);
    nudge(10);
    emit panel()->ui()->m_clear_button->clicked();
    EXPECT_EQ(undo()->versionCount(10), 0);
    EXPECT_EQ(undo()->versionCount(20), 1);
    // Glyph 10 has lost its versions but is still modified, so Revert stays while Undo and Clear
    // are off. Glyph 20 keeps its version, which gives Next and Clear All.
    EXPECT_EQ(enabledButtons(), R::Revert | R::RevertAll | R::Next | R::ClearAll);
}

TEST_F(ReviewTest, AnEncodingTurnsTheToolOff)
{
    ASSERT_TRUE(review->isActivated());
    EXPECT_EQ(item->charset()->fontEncoding(), -1);
    EXPECT_EQ(review->activities(), 0);
    // The encoding is changed inside an item update, and the tool is expected to have reacted once
    // the update is finished.
    item->beginUpdate();
    item->charset()->setFontEncoding(0);
    item->finishUpdate();
    EXPECT_FALSE(review->isActivated());
    // On again: glyph index order.
    review->action()->setChecked(true);
    // Switching the tool on takes the encoding away again, since its steps run through glyph
    // indices.
    EXPECT_EQ(item->charset()->fontEncoding(), -1);
}

TEST_F(ReviewTest, NoFontNoGlyphNothingFound)
{
    window->setFontInfo(nullptr);
    EXPECT_EQ(review->findUndoOrRevertGlyph(0, false), -1);
    // The masked bits are left open. What must be off without a font are Previous, Next, Revert
    // and Revert All, which need glyphs to look at.
    EXPECT_EQ(review->reviewState() & ~(R::Undo | R::Redo | R::Clear | R::ClearAll), 0);
    // These calls have no visible result here; the test is that they return without a font and
    // leave no error message.
    review->revertAll();
    review->loadNextUndoOrRevert();
    review->clearUndoAll();
    window->setFontInfo(font.get());
    show(999999);
    // The search starts at an id far beyond the last glyph and still has to end with -1.
    EXPECT_EQ(review->findUndoOrRevertGlyph(999999, false), -1);
    review->loadPreviousUndoOrRevert();
    EXPECT_EQ(messages.errors(), 0);
}
