// The Hinting and Review panels, and the Character Hinting tool on a real
// glyph: texts name what a click does, each effective click one version.
#include "glyphfixtures.h"
#include "qzovffbuttonpanels.h"
#include "qzovfffunccharhinting.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace {

// Checks two button panels driven by a bit mask, then the hinting tool that sets the texts and
// enabled states of one of them. The panel tests need no font: they pass masks and texts in and
// read the buttons back. The tool tests open a character window on a real glyph, send clicks
// through the panel and follow their effect in the undo store, the glyph's state flags and the
// button texts. The window owns the scene and undo store used there, so versions are counted in
// the window's store and not in that of the base fixture.
struct ButtonPanelTest : WidgetTest {};

// The order is the bit order of the action mask: previous is bit 0, undo is bit 2 (0x04) and clear
// all is bit 7 (0x80). Reordering the list would break the mask rebuilt from it.
std::vector<QPushButton *> reviewButtons(QZOVffReviewWidget &w)
{
    auto *u = w.ui();
    return {u->m_previous_button, u->m_next_button,   u->m_undo_button,      u->m_redo_button,
            u->m_revert_button,   u->m_clear_button,  u->m_revertall_button, u->m_clearall_button};
}

} // namespace

TEST_F(ButtonPanelTest, ButtonsFollowTheirBits)
{
    QZOVffHintingWidget hinting;
    QZOVffReviewWidget review;
    // Before a tool connects: the form's texts, everything enabled.
    EXPECT_EQ(hinting.ui()->m_autohint_button->text(), QStringLiteral("Autohinting"));
    EXPECT_EQ(hinting.ui()->m_orighint_button->text(), QStringLiteral("Original Hinting"));
    EXPECT_EQ(review.ui()->m_undo_button->text(), QStringLiteral("Undo"));
    EXPECT_EQ(review.ui()->m_redo_button->text(), QStringLiteral("Redo"));
    EXPECT_EQ(hinting.windowTitle(), QStringLiteral("Choose Hinting Mode"));
    EXPECT_EQ(review.windowTitle(), QStringLiteral("Review Changes"));
    for (QPushButton *b : reviewButtons(review))
        EXPECT_TRUE(b->isEnabled());
    // Both panels get the same mask. The hinting panel reads bits 0 and 1, the review panel bits 0
    // to 7.
    struct Case {
        int mask;
        bool autohint, orighint;
        unsigned review; // expected enabled bits
    };
    // Bits above the eighth are ignored: 0x1A5 leaves 0xA5 for the review panel, where bit 0 is
    // set and bit 1 is clear, so autohinting is enabled and original hinting is not. For -1 all
    // bits are set.
    const Case cases[] = {
        {0, false, false, 0},       {255, true, true, 255},    {1, true, false, 1},
        {2, false, true, 2},        {0xFC, false, false, 0xFC}, {0x100, false, false, 0},
        {0x1A5, true, false, 0xA5}, {-1, true, true, 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        hinting.enableActions(c.mask);
        review.enableActions(c.mask);
        EXPECT_EQ(hinting.ui()->m_autohint_button->isEnabled(), c.autohint);
        EXPECT_EQ(hinting.ui()->m_orighint_button->isEnabled(), c.orighint);
        // The mask is rebuilt from the buttons' real states, so a wrongly enabled button is caught
        // as well as a missing one.
        unsigned enabled = 0;
        const std::vector<QPushButton *> buttons = reviewButtons(review);
        for (size_t bit = 0; bit < buttons.size(); ++bit)
            if (buttons[bit]->isEnabled())
                enabled |= 1u << bit;
        EXPECT_EQ(enabled, c.review);
    }
    // Only the undo bit is set, to show that an empty text does not disable the button.
    review.enableActions(0x04);
    review.setUndoText(QString());
    EXPECT_EQ(review.ui()->m_undo_button->text(), QString());
    EXPECT_TRUE(review.ui()->m_undo_button->isEnabled());
    review.setRedoText(QStringLiteral("Redo shift point"));
    EXPECT_EQ(review.ui()->m_redo_button->text(), QStringLiteral("Redo shift point"));
    hinting.setAutohintText(QStringLiteral("x"));
    hinting.setOrighintText(QStringLiteral("y"));
    EXPECT_EQ(hinting.ui()->m_autohint_button->text(), QStringLiteral("x"));
    EXPECT_EQ(hinting.ui()->m_orighint_button->text(), QStringLiteral("y"));
}

namespace {

struct HintingToolTest : GlyphSceneTest {
    std::unique_ptr<QZOVffCharacterMainWindow> window;
    QZOVffFuncCharHinting *tool = nullptr;
    // A second tool on the same item and scene, used to change the glyph behind the hinting tool's
    // back.
    EditTool *other = nullptr;

    void SetUp() override
    {
        GlyphSceneTest::SetUp();
        window = std::make_unique<QZOVffCharacterMainWindow>();
        // Both tools exist before the font and glyph are set, so they see the glyph arrive through
        // the window.
        tool = new QZOVffFuncCharHinting(window->characterItem(), window->characterScene());
        other = new EditTool(window->characterItem(), window->characterScene());
        font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
        window->setFontInfo(font.get());
        window->setCharInfo(glyphOfCode(kDejaVuSans, 'o'));
        item = window->characterItem();
        // The tool is switched on here because the tests look for its panel among the window's
        // children.
        tool->action()->setChecked(true);
    }
    void TearDown() override
    {
        // The window goes first, while the font it was given still exists.
        window.reset();
        GlyphSceneTest::TearDown();
    }
    // Gives null when the window has no such panel. The button accessors below dereference the
    // result, which is why the tests assert panel() before using them.
    QZOVffHintingWidget *panel() const { return window->findChild<QZOVffHintingWidget *>(); }
    QPushButton *autohint() const { return panel()->ui()->m_autohint_button; }
    QPushButton *orighint() const { return panel()->ui()->m_orighint_button; }
    QZOVGlyphUndoStore *undo() const { return window->characterScene()->editor()->undoStore(); }
};

} // namespace

TEST_F(HintingToolTest, ClicksMarkAndOmitAsOneVersionEach)
{
    ASSERT_TRUE(panel());
    const unsigned gid = item->gid();
    // The steps build on one another, so their order matters. A null button stands for looking at
    // the glyph without clicking.
    struct Step {
        const char *name;
        QPushButton *(HintingToolTest::*button)() const;
        int versions;            // after the click
        const char *label;       // of the newest version
        // The flags run 0x1, 0x7, 0x3: marking adds 0x2 and 0x4, and taking the mark off clears
        // 0x4 but leaves 0x2. While 0x2 is set the original hints button stays disabled.
        int flags;               // glyph state bits after the click
        const char *autohintText, *orighintText;
        bool orighintEnabled;
    };
    const Step steps[] = {
        {"unedited glyph", nullptr, 0, "", 0x1, "Autohinting On", "Omit Original Hints", true},
        {"mark for autohinting", &HintingToolTest::autohint, 1, "Autohinting On", 0x7, "Autohinting Off",
         "Use Original Hints", false},
        {"take the mark off", &HintingToolTest::autohint, 2, "Autohinting Off", 0x3, "Autohinting On",
         "Use Original Hints", false},
        // Disabled, but a click that arrives still changes nothing.
        {"original hints cannot come back by a click", &HintingToolTest::orighint, 2, "Autohinting Off", 0x3,
         "Autohinting On", "Use Original Hints", false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        // The signal is emitted directly because click() does nothing on a disabled button, and
        // the last step needs the click to arrive.
        if (s.button)
            emit (this->*s.button)()->clicked();
        EXPECT_EQ(undo()->versionCount(gid), s.versions);
        // This also runs with no versions at all, where the newest version is expected to have an
        // empty text.
        EXPECT_EQ(undo()->lastVersion(gid)->text(), QString::fromLatin1(s.label));
        EXPECT_EQ(tool->glyphFlags(), s.flags);
        EXPECT_EQ(autohint()->text(), QString::fromLatin1(s.autohintText));
        EXPECT_EQ(orighint()->text(), QString::fromLatin1(s.orighintText));
        EXPECT_TRUE(autohint()->isEnabled());
        EXPECT_EQ(orighint()->isEnabled(), s.orighintEnabled);
    }
    // Undo brings the mark back, then the glyph's original state.
    tool->undo();
    EXPECT_EQ(tool->glyphFlags() & 0x4, 0x4);
    tool->undo();
    // The second undo also clears 0x2, which a click on the buttons could not do, and so the
    // original hints can be omitted again.
    EXPECT_EQ(tool->glyphFlags(), 0x1);
    EXPECT_EQ(orighint()->text(), QStringLiteral("Omit Original Hints"));
    EXPECT_TRUE(orighint()->isEnabled());
}

TEST_F(HintingToolTest, OmittingOriginalHintsKeepsTheOutline)
{
    ASSERT_TRUE(panel());
    const unsigned gid = item->gid();
    // The outline is fetched from the item on each call, since a click may replace the object.
    auto points = [this] {
        std::vector<std::pair<float, float>> out;
        for (int i = 0; i < item->outline()->pointCount(); ++i)
            out.emplace_back(item->outline()->xArray()[i], item->outline()->yArray()[i]);
        return out;
    };
    const auto before = points();
    const double advance = item->outline()->advanceWidth();
    emit orighint()->clicked();
    EXPECT_EQ(undo()->versionCount(gid), 1);
    EXPECT_EQ(undo()->lastVersion(gid)->text(), QStringLiteral("Omit Original Hints"));
    EXPECT_EQ(tool->glyphFlags() & 0x2, 0x2);
    EXPECT_EQ(orighint()->text(), QStringLiteral("Use Original Hints"));
    EXPECT_FALSE(orighint()->isEnabled());
    EXPECT_TRUE(autohint()->isEnabled());
    // Storing rounds to whole units: implied midpoints of two quadratic
    // controls lose their half unit.
    const auto after = points();
    // The sizes must match before both lists are indexed together.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        // A midpoint at 100.5 is stored as 100 or 101, either of them within the half unit
        // allowed.
        EXPECT_NEAR(after[i].first, before[i].first, 0.5) << i;
        EXPECT_NEAR(after[i].second, before[i].second, 0.5) << i;
    }
    EXPECT_EQ(item->outline()->advanceWidth(), advance);
}

TEST_F(HintingToolTest, AnotherToolsEditAndMissingGlyphsDisableButtons)
{
    ASSERT_TRUE(panel());
    // Any edit gives the glyph its own record.
    other->edit = [](QZOVOutline *o) { return o; };
    other->setUndoLabel(QStringLiteral("edit"));
    // The edit returns the outline unchanged, yet unlike a null result it still counts as an edit,
    // and that is enough to disable the original hints button.
    other->execute();
    EXPECT_FALSE(orighint()->isEnabled());
    EXPECT_EQ(orighint()->text(), QStringLiteral("Use Original Hints"));
    // A glyph not in the font's glyph data.
    window->setCharInfo(999999);
    EXPECT_FALSE(autohint()->isEnabled());
    EXPECT_FALSE(orighint()->isEnabled());
    // Neither an arriving click nor a direct call may create a version for a glyph without data,
    // and both must stay silent.
    emit autohint()->clicked();
    tool->setOrighintFlag(false);
    EXPECT_EQ(undo()->versionCount(999999), 0);
    EXPECT_EQ(messages.errors(), 0);
}
