/*
 * Checks the panel that edits a glyph's guidelines: a block of fixed words, followed by a list of
 * entries in memory of its own. The tests type and click in the form, then read the set last
 * announced by parameterChanged and count the runs asked for by executeFunction. Much of it is
 * about ownership: the panel copies the entries it is given, so a test must free the sets it
 * filled itself with guidelines_clear() and can still read them after the panel has dropped its
 * copy.
 */
#include "panelfixtures.h"
#include "qzovguidelinesparamwidget.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <cstring>

namespace {

using GuidelinesPanel = ToolPanelTest;

// The set is zeroed first, so no byte is undefined when sets are compared or copied as raw words,
// and the list starts out empty.
ZovGuidelines defaults()
{
    ZovGuidelines set;
    std::memset(&set, 0, sizeof(set));
    guidelines_defaults(&set);
    return set;
}

TEST_F(GuidelinesPanel, AFreshPanelShowsTheDefaults)
{
    QZOVGuidelinesParamWidget panel;
    auto *ui = panel.ui();
    // The first and last field of each direction stand for the rest. "none" is how an unset line
    // is shown; in the set it is INT_MAX, since 0 is a valid position.
    for (QLineEdit *edit : {ui->m_hor1_edit, ui->m_hor8_edit, ui->m_ver1_edit, ui->m_ver8_edit})
        EXPECT_EQ(edit->text(), QStringLiteral("none"));
    EXPECT_TRUE(ui->m_lsb_check->isChecked());
    EXPECT_TRUE(ui->m_rsb_check->isChecked());
    for (QCheckBox *box : {ui->m_xmin_check, ui->m_xmax_check, ui->m_center_width_check, ui->m_center_twid_check,
                           ui->m_em_check, ui->m_frame_check})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(ui->m_em_size_edit->text(), QStringLiteral("0"));
    EXPECT_EQ(ui->m_em_offset_edit->text(), QStringLiteral("0"));
    EXPECT_EQ(ui->m_percent_edit->text(), QStringLiteral("90"));
    EXPECT_EQ(ui->m_angle_edit->text(), QStringLiteral("0"));
    EXPECT_EQ(panel.objectName(), QStringLiteral("QZOVGuidelinesSetup"));
}

TEST_F(GuidelinesPanel, FinishedEditsSetTheirWordAndExecute)
{
    QZOVGuidelinesParamWidget panel;
    QSignalSpy changes(&panel, &QZOVGuidelinesParamWidget::parameterChanged);
    QSignalSpy runs(&panel, &QZOVGuidelinesParamWidget::executeFunction);
    auto *ui = panel.ui();
    // Word is the position in the set counted in 32-bit steps: the third horizontal line is word
    // 2, the second vertical one word 15. Rows for the same field build on each other: a line is
    // set first, so that emptying it or typing "none" is a real change back to INT_MAX.
    const struct {
        QLineEdit *edit;
        const char *typed;
        size_t word;
        int32_t value;
    } cases[] = {
        {ui->m_hor3_edit, "-250", 2, -250},
        {ui->m_hor3_edit, "", 2, INT_MAX},
        {ui->m_ver2_edit, "1200", 15, 1200},
        {ui->m_ver2_edit, "none", 15, INT_MAX},
        {ui->m_em_size_edit, "2048", 24, 2048},
        {ui->m_em_offset_edit, "-410", 25, -410},
        // Letters never reach the percentage; above 100 it is capped.
        {ui->m_percent_edit, "8x0", 26, 80},
        {ui->m_percent_edit, "150", 26, 100},
    };
    for (const auto &c : cases) {
        const int before = runs.count();
        typeAndFinish(c.edit, QString::fromLatin1(c.typed));
        // At least one more run is required, not exactly one, as typing and finishing may cause
        // several.
        ASSERT_GT(runs.count(), before) << c.typed;
        const ZovGuidelines p = changes.last().at(0).value<ZovGuidelines>();
        int32_t words[GUIDELINES_WORDS];
        // Copying the fixed words lets a case name its field by number. The list behind them is
        // left out.
        std::memcpy(words, &p, sizeof(words));
        EXPECT_EQ(words[c.word], c.value) << c.typed;
    }
    typeAndFinish(ui->m_angle_edit, QStringLiteral("-12.5"));
    // The angle is a float, so it is read by name and not as an integer word. -12.5 has an exact
    // binary form and can be compared directly.
    EXPECT_EQ(changes.last().at(0).value<ZovGuidelines>().italicAngle, -12.5f);
    ui->m_frame_check->click();
    EXPECT_EQ(changes.last().at(0).value<ZovGuidelines>().showEmFrame, 1);
}

TEST_F(GuidelinesPanel, AnEqualSetChangesNothingAndHiddenWordsPassThrough)
{
    QZOVGuidelinesParamWidget panel;
    QSignalSpy changes(&panel, &QZOVGuidelinesParamWidget::parameterChanged);
    ZovGuidelines set = defaults();
    panel.setParameter(set);
    // A new panel already holds the defaults, so receiving them is no change and is not announced.
    EXPECT_EQ(changes.count(), 0);

    // The grid words have no field in this form. They must come back untouched when the panel
    // announces a set after a click.
    set.gridMethod = 1;
    set.gridDistanceX = 77;
    ASSERT_EQ(guidelines_add_vertical(&set, 321.0f), DYNARRAY_OK);
    panel.setParameter(set);
    ASSERT_EQ(changes.count(), 1);
    // The same set again, entries at other addresses: still equal.
    ZovGuidelines copy = defaults();
    // Gives the copy entries of its own, so the panel can find the sets equal only by comparing
    // the contents of the entries, not their addresses.
    ASSERT_EQ(guidelines_assign(&copy, &set), DYNARRAY_OK);
    panel.setParameter(copy);
    EXPECT_EQ(changes.count(), 1);

    panel.ui()->m_xmax_check->click();
    const ZovGuidelines back = changes.last().at(0).value<ZovGuidelines>();
    EXPECT_EQ(back.gridMethod, 1);
    EXPECT_EQ(back.gridDistanceX, 77);
    ASSERT_EQ(back.list.count, 1u);
    EXPECT_EQ(back.list.entries[0].a, 321.0f);
    // The panel holds an own copy of the entries.
    EXPECT_NE(back.list.entries, set.list.entries);
    // Both sets own their entries and are freed one by one. The set read back is not freed here,
    // because its entries belong to the panel.
    guidelines_clear(&set);
    guidelines_clear(&copy);
}

TEST_F(GuidelinesPanel, ClearingFreesOnlyThePanelsCopy)
{
    QZOVGuidelinesParamWidget panel;
    QSignalSpy changes(&panel, &QZOVGuidelinesParamWidget::parameterChanged);
    QSignalSpy runs(&panel, &QZOVGuidelinesParamWidget::executeFunction);
    // The tool's set: owned here, as the tool owns its own.
    ZovGuidelines tool = defaults();
    // Words that differ from the defaults show that the clear button empties the list only and
    // does not reset the rest.
    tool.horizontalLines[0] = 700;
    tool.gridLinesX = 12;
    ASSERT_EQ(guidelines_add_horizontal(&tool, 100.0f), DYNARRAY_OK);
    ASSERT_EQ(guidelines_add_diagonal(&tool, 0, 0, 100, 100), DYNARRAY_OK);
    panel.setParameter(tool);

    panel.ui()->m_clear_button->click();
    ASSERT_EQ(runs.count(), 1);
    const ZovGuidelines cleared = changes.last().at(0).value<ZovGuidelines>();
    EXPECT_EQ(cleared.list.count, 0u);
    // Covers just the fixed words, four bytes each. The list after them must differ now, as it has
    // been emptied on one side.
    EXPECT_EQ(std::memcmp(&cleared, &tool, GUIDELINES_WORDS * 4), 0);
    EXPECT_EQ(panel.stored().list.count, 0u);
    // The tool's entries were not touched (the address sanitizer would see a
    // read of freed memory here).
    ASSERT_EQ(tool.list.count, 2u);
    EXPECT_EQ(tool.list.entries[0].a, 100.0f);
    EXPECT_EQ(tool.list.entries[1].kind, int32_t(GUIDELINE_DIAGONAL));
    guidelines_clear(&tool);
}

TEST_F(GuidelinesPanel, DefaultAsksForAResetBeforeTheRun)
{
    QZOVGuidelinesParamWidget panel;
    QStringList order;
    // Both handlers write to one list because the order matters: a run before the reset would
    // still use the old set. Two separate spies would give the counts but not the order.
    QObject::connect(&panel, &QZOVGuidelinesParamWidget::resetFunction, [&] { order << "reset"; });
    QObject::connect(&panel, &QZOVGuidelinesParamWidget::executeFunction, [&] { order << "execute"; });
    panel.ui()->m_default_button->click();
    EXPECT_EQ(order, QStringList({"reset", "execute"}));
}

} // namespace
