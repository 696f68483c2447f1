/*
 * Drives the panels for merging a glyph and for showing a background glyph, and checks the records
 * and run requests they send. Each test writes a record or works the widgets, then reads the last
 * parameterChanged signal and, where it matters, counts executeFunction. Writing a record has to
 * announce it once without running the tool, while user clicks may do both. Fonts are owned by the
 * tests and lent to the panels through services, so the list is emptied before a font is destroyed
 * early.
 */
#include "panelfixtures.h"
#include "qzovffcharbkgparamwidget.h"
#include "qzovffcharselector.h"
#include "qzovffmergeparamwidget.h"
#include "qzovffotf.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using MergePanel = ToolPanelTest;
using BackgroundPanel = ToolPanelTest;

// button() returns null if the box has no such button, so the panel's form must keep an OK button
// in its box.
QPushButton *okButton(QZOVffMergeParamWidget &panel)
{
    return panel.ui()->m_dialog_button_box->button(QDialogButtonBox::Ok);
}

TEST_F(MergePanel, DialogModeSwapsTheButtons)
{
    QZOVffMergeParamWidget panel;
    // isVisible is true only below a shown parent, so without this every visibility check would
    // read false.
    panel.show();
    EXPECT_TRUE(panel.ui()->m_exec_button->isVisible());
    EXPECT_FALSE(panel.ui()->m_dialog_button_box->isVisible());
    panel.setDialogMode(true);
    EXPECT_FALSE(panel.ui()->m_exec_button->isVisible());
    EXPECT_TRUE(panel.ui()->m_dialog_button_box->isVisible());
    panel.setDialogMode(false);
    EXPECT_TRUE(panel.ui()->m_exec_button->isVisible());
    EXPECT_FALSE(panel.ui()->m_dialog_button_box->isVisible());
    // No open file, no source glyph: OK cannot be pressed.
    panel.setDialogMode(true);
    EXPECT_FALSE(okButton(panel)->isEnabled());
    // Another click makes the panel work out its state again; choosing an adjustment must not
    // enable OK while the source is still missing.
    panel.ui()->m_lsbrsb_radio->click();
    EXPECT_FALSE(okButton(panel)->isEnabled());
}

TEST_F(MergePanel, AFontIndexBeyondTheFileReadsAsTheFirstFont)
{
    QZOVffOTF font(QString::fromLatin1(kPanelSans), 1);
    services.files = {&font};
    QZOVffMergeParamWidget panel;
    QSignalSpy spy(&panel, &QZOVffMergeParamWidget::parameterChanged);
    // Both 5 and -3 come back as 0, so the index is corrected on either side. The glyph id 3 must
    // survive that correction.
    for (int index : {5, -3, 0}) {
        QZOVffFuncCharMergeParameter p;
        p.file = &font;
        p.fontIndex = index;
        p.glyph = 3;
        // Once the index reads as 0 the records would all look alike; the offset keeps each one
        // different from the one before.
        p.yoff = index;
        panel.setParameter(p);
        EXPECT_EQ(lastRecord<QZOVffFuncCharMergeParameter>(spy).fontIndex, 0) << index;
        EXPECT_EQ(lastRecord<QZOVffFuncCharMergeParameter>(spy).glyph, 3) << index;
    }
}

TEST_F(MergePanel, AdjustmentsAnnounceTheirIds)
{
    QZOVffMergeParamWidget panel;
    QSignalSpy spy(&panel, &QZOVffMergeParamWidget::parameterChanged);
    // The ids do not follow the order of the rows, so each caption is tied to its own number. "LSB
    // / LSB" comes last, when another button holds the check, so that clicking it is a real
    // change.
    const struct {
        const char *text;
        int mode;
    } cases[] = {{"LSB / RSB", 2}, {"RSB / RSB", 1}, {"RSB / LSB", 3}, {"Center Width", 4},
                 {"Center Total Width", 5}, {"Numeric:", 6}, {"LSB / LSB", 0}};
    for (const auto &c : cases) {
        QAbstractButton *button = nullptr;
        // Buttons are found by their caption, not by id, which is what is being checked. A
        // reworded caption ends the test at the assertion below.
        for (QAbstractButton *b : panel.group()->buttons())
            if (b->text() == QString::fromLatin1(c.text))
                button = b;
        ASSERT_NE(button, nullptr) << c.text;
        button->click();
        EXPECT_EQ(lastRecord<QZOVffFuncCharMergeParameter>(spy).mode, c.mode) << c.text;
    }
    // Without files: no font index entries, index 0, no source.
    const QZOVffFuncCharMergeParameter p = lastRecord<QZOVffFuncCharMergeParameter>(spy);
    EXPECT_EQ(p.fontIndex, 0);
    EXPECT_EQ(p.file.data(), nullptr);
    EXPECT_EQ(p.glyph, -1);
}

TEST_F(MergePanel, AModeNoButtonStandsForChecksNone)
{
    QZOVffMergeParamWidget panel;
    QSignalSpy spy(&panel, &QZOVffMergeParamWidget::parameterChanged);
    QZOVffFuncCharMergeParameter p;
    // A valid mode goes first so that a button is checked and has to be released. Mode 9 then
    // leaves none checked and is announced as -1, the id QButtonGroup gives for no button. Mode 1
    // afterwards shows that the group still takes a choice.
    p.mode = 4;
    panel.setParameter(p);
    EXPECT_EQ(panel.group()->checkedId(), 4);
    p.mode = 9;
    panel.setParameter(p);
    EXPECT_EQ(panel.group()->checkedButton(), nullptr);
    EXPECT_EQ(lastRecord<QZOVffFuncCharMergeParameter>(spy).mode, -1);
    p.mode = 1;
    panel.setParameter(p);
    EXPECT_EQ(panel.group()->checkedId(), 1);
}

TEST_F(MergePanel, WritingTheFormAnnouncesOnceAndNumbersAreChecked)
{
    QZOVffMergeParamWidget panel;
    QSignalSpy spy(&panel, &QZOVffMergeParamWidget::parameterChanged);
    QZOVffFuncCharMergeParameter p;
    p.mode = 6;
    p.keepWidth = 1;
    p.yoff = -120;
    p.xpos = 300;
    p.ypos = -1234;
    panel.setParameter(p);
    // The write touches several widgets, but their own changes must not be announced one by one.
    ASSERT_EQ(spy.count(), 1);
    const QZOVffFuncCharMergeParameter back = lastRecord<QZOVffFuncCharMergeParameter>(spy);
    EXPECT_EQ(back.mode, 6);
    EXPECT_EQ(back.keepWidth, 1);
    EXPECT_EQ(back.yoff, -120);
    EXPECT_EQ(back.ypos, -1234);
    EXPECT_EQ(panel.ui()->m_x_edit->text(), QStringLiteral("300"));

    // Characters that do not fit are dropped while the rest still goes in: 40000 loses its last
    // zero, the point vanishes from 12.5 and leaves 125, and 0x1F keeps only 01, which reads as 1.
    // The lower end -32768 is accepted whole.
    const struct {
        const char *typed;
        const char *shown;
    } cases[] = {{"40000", "4000"}, {"a-7b", "-7"}, {"12.5", "125"}, {"-32768", "-32768"}, {"0x1F", "01"}};
    for (const auto &c : cases) {
        typeAndFinish(panel.ui()->m_yoffset_edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(panel.ui()->m_yoffset_edit->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(lastRecord<QZOVffFuncCharMergeParameter>(spy).yoff, QString::fromLatin1(c.shown).toInt());
    }
}

TEST_F(MergePanel, ButtonsAskTheToolAndOkWaitsForASourceGlyph)
{
    auto font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kPanelSans), 1);
    services.files = {font.get()};
    QZOVffMergeParamWidget panel;
    QSignalSpy spy(&panel, &QZOVffMergeParamWidget::parameterChanged);
    QSignalSpy runs(&panel, &QZOVffMergeParamWidget::executeFunction);
    QSignalSpy cancels(&panel, &QZOVffMergeParamWidget::cancelFunction);
    panel.setDialogMode(true);
    QZOVffFuncCharMergeParameter none;
    none.mode = 1;
    panel.setParameter(none);
    // Does not fix which glyph, if any, the panel settles on for a record without a file; OK only
    // has to agree with the glyph shown.
    EXPECT_EQ(okButton(panel)->isEnabled(), panel.ui()->m_gid_charwidget->glyphId() != -1);

    QZOVffFuncCharMergeParameter chosen;
    chosen.file = font.get();
    chosen.glyph = int32_t(font->gidOfUnicode('J', 0).number());
    panel.setParameter(chosen);
    EXPECT_EQ(lastRecord<QZOVffFuncCharMergeParameter>(spy).glyph, chosen.glyph);
    EXPECT_TRUE(okButton(panel)->isEnabled());
    okButton(panel)->click();
    panel.ui()->m_dialog_button_box->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(runs.count(), 1);
    EXPECT_EQ(cancels.count(), 1);

    // The executable state reaches the Execute button only.
    panel.enableActions(0);
    EXPECT_FALSE(panel.ui()->m_exec_button->isEnabled());
    EXPECT_TRUE(okButton(panel)->isEnabled());
    // A disabled button ignores click(), so Execute has to be enabled again first. Its run is
    // counted by the same spy as the one from OK, which brings the count to 2.
    panel.enableActions(1);
    panel.setDialogMode(false);
    panel.ui()->m_exec_button->click();
    EXPECT_EQ(runs.count(), 2);

    // The file closes: the record the tool holds names no file, OK waits.
    panel.setDialogMode(true);
    services.setFiles({});
    font.reset();
    // The record still has its glyph number, but its file pointer has turned null with the font,
    // and that alone makes the source count as missing.
    EXPECT_FALSE(chosen.hasSource());
    panel.ui()->m_keepwidth_checkbox->click();
    const QZOVffFuncCharMergeParameter after = lastRecord<QZOVffFuncCharMergeParameter>(spy);
    EXPECT_EQ(after.file.data(), nullptr);
    EXPECT_EQ(after.glyph, -1);
    EXPECT_FALSE(okButton(panel)->isEnabled());
    // Writing the outdated record back must not enable OK through the glyph number it still
    // carries.
    panel.setParameter(chosen);
    EXPECT_FALSE(okButton(panel)->isEnabled());
}

TEST_F(BackgroundPanel, AFreshPanelShowsItsBuiltInChoices)
{
    // Nothing is written to the panel here, since a record without flags would clear these boxes.
    QZOVffCharBkgParamWidget panel;
    EXPECT_TRUE(panel.ui()->m_lsb_radio->isChecked());
    EXPECT_TRUE(panel.ui()->m_image_checkbox->isChecked());
    EXPECT_TRUE(panel.ui()->m_baseline_checkbox->isChecked());
    EXPECT_FALSE(panel.ui()->m_outline_checkbox->isChecked());
}

TEST_F(BackgroundPanel, AnotherReferenceStartsWithoutOffsets)
{
    QZOVffCharBkgParamWidget panel;
    QSignalSpy spy(&panel, &QZOVffCharBkgParamWidget::parameterChanged);
    QSignalSpy runs(&panel, &QZOVffCharBkgParamWidget::executeFunction);
    QZOVffFuncCharBkgParam p;
    // Offsets are kept per reference, with the position as index. The edit shows entry 0, the
    // reference in force here. Entry 4 is never shown in this test, but the clicks below must
    // clear it too.
    p.xoff[0] = 5;
    p.yoff[0] = 6;
    p.xoff[4] = -70;
    panel.setParameter(p);
    EXPECT_EQ(panel.ui()->m_xoff_edit->text(), QStringLiteral("5"));

    // Typed offsets stand for the checked reference; any reference clicked
    // then, the same one too, starts again from none.
    panel.ui()->m_xmin_radio->click();
    typeAndFinish(panel.ui()->m_xoff_edit, QStringLiteral("30"));
    typeAndFinish(panel.ui()->m_yoff_edit, QStringLiteral("-10"));
    // The xmin reference has position 2, so the typed numbers land in that entry.
    EXPECT_EQ(lastRecord<QZOVffFuncCharBkgParam>(spy).xoff[2], 30);
    EXPECT_EQ(lastRecord<QZOVffFuncCharBkgParam>(spy).yoff[2], -10);
    for (QRadioButton *button : {panel.ui()->m_lsb_radio, panel.ui()->m_xmin_radio, panel.ui()->m_xcenter_radio,
                                 panel.ui()->m_rsb_radio}) {
        // A click on a reference asks the tool to run exactly once, although the same click also
        // sets both offset edits back to 0.
        const int before = runs.count();
        button->click();
        EXPECT_EQ(runs.count(), before + 1);
        EXPECT_EQ(panel.ui()->m_xoff_edit->text(), QStringLiteral("0"));
        EXPECT_EQ(panel.ui()->m_yoff_edit->text(), QStringLiteral("0"));
    }
    const QZOVffFuncCharBkgParam back = lastRecord<QZOVffFuncCharBkgParam>(spy);
    // The rsb button was clicked last and stands for position 1, so positions do not follow the
    // order of the buttons in the loop.
    EXPECT_EQ(back.position, 1);
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(back.xoff[n], 0) << n;
        EXPECT_EQ(back.yoff[n], 0) << n;
    }
    // The background flag is always set; the boxes set and clear their masks.
    EXPECT_TRUE(back.showFlags & QZOVffCharBkgParamWidget::kBackgroundFlag);
    // The record's flags (none) cleared every box.
    EXPECT_EQ(back.showFlags, QZOVffCharBkgParamWidget::kBackgroundFlag);
    panel.ui()->m_image_checkbox->click();
    panel.ui()->m_outline_checkbox->click();
    // The masks of the two boxes join the background flag already set: 0x60001, 0x2 and 0x800000
    // make 0x860003.
    EXPECT_EQ(lastRecord<QZOVffFuncCharBkgParam>(spy).showFlags, 0x60001u | 0x2u | 0x800000u);
}

TEST_F(BackgroundPanel, WritingARecordRunsNothing)
{
    auto font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kPanelSans), 1);
    services.files = {font.get()};
    QZOVffCharBkgParamWidget panel;
    QSignalSpy spy(&panel, &QZOVffCharBkgParamWidget::parameterChanged);
    QSignalSpy runs(&panel, &QZOVffCharBkgParamWidget::executeFunction);
    QZOVffFuncCharBkgParam p;
    p.file = font.get();
    p.gid = int32_t(font->gidOfUnicode('T', 0).number());
    p.showFlags = 0x2 | 0x4;
    p.match = 1;
    p.show = 1;
    p.position = 3;
    panel.setParameter(p);
    // Writing position 3 selects a reference just as a click would, but only a click by the user
    // may run the tool.
    EXPECT_EQ(runs.count(), 0);
    ASSERT_EQ(spy.count(), 1);
    const QZOVffFuncCharBkgParam back = lastRecord<QZOVffFuncCharBkgParam>(spy);
    EXPECT_EQ(back.gid, p.gid);
    EXPECT_EQ(back.file.data(), font.get());
    // The test never sets an em; the panel takes it from the chosen font.
    EXPECT_EQ(back.emSize, 2048.0);
    EXPECT_EQ(back.position, 3);
    EXPECT_EQ(back.showFlags, 0x2u | 0x4u | QZOVffCharBkgParamWidget::kBackgroundFlag);
    EXPECT_TRUE(panel.ui()->m_outline_checkbox->isChecked());
    EXPECT_FALSE(panel.ui()->m_image_checkbox->isChecked());

    // Matching the foreground locks the manual choice.
    panel.enableActions(3);
    EXPECT_FALSE(panel.ui()->m_gid_edit->isEnabled());
    EXPECT_FALSE(panel.ui()->m_gid_scroll->isEnabled());
    // The value 1 differs from 3 only in bit 2, so it is that bit which locks the glyph choice.
    panel.enableActions(1);
    EXPECT_TRUE(panel.ui()->m_code_edit->isEnabled());

    // A position the tool should never send shows no offset at all.
    QZOVffFuncCharBkgParam odd = back;
    // The offsets have five entries, so 6 must not be used as an index. The 9 in entry 3 would
    // show up if the panel kept using the earlier position.
    odd.position = 6;
    odd.xoff[3] = 9;
    panel.setParameter(odd);
    EXPECT_EQ(panel.ui()->m_xoff_edit->text(), QStringLiteral("0"));

    // The file closes: the next record carries no file and no em.
    services.setFiles({});
    font.reset();
    // Any box would do; the click makes the panel announce what it holds now that the font is
    // gone.
    panel.ui()->m_show_checkbox->click();
    EXPECT_EQ(lastRecord<QZOVffFuncCharBkgParam>(spy).file.data(), nullptr);
    EXPECT_EQ(lastRecord<QZOVffFuncCharBkgParam>(spy).emSize, 0.0);
    EXPECT_EQ(lastRecord<QZOVffFuncCharBkgParam>(spy).gid, -1);
}

TEST_F(BackgroundPanel, OnlySfntFontsHaveThreeAscenderBoxes)
{
    QZOVffOTF font(QString::fromLatin1(kPanelSans), 1);
    // The path need not exist. The file only serves as one that is no sfnt font.
    QZOVffFile plain(QStringLiteral("/nonexistent/glyphs.txt"));
    QZOVffCharBkgParamWidget panel;
    panel.show();
    // The font comes again at the end to show that boxes hidden for the two rows before it return.
    const struct {
        QZOVffFile *file;
        bool three;
    } cases[] = {{&font, true}, {nullptr, false}, {&plain, false}, {&font, true}};
    for (const auto &c : cases) {
        panel.updateAscDscWidgets(c.file, 0);
        EXPECT_EQ(panel.ui()->m_adsc_checkbox->text(),
                  c.three ? QStringLiteral("hhea asc/dsc") : QStringLiteral("Font Metrics"));
        EXPECT_EQ(panel.ui()->m_typoadsc_checkbox->isVisible(), c.three);
        EXPECT_EQ(panel.ui()->m_winadsc_checkbox->isEnabled(), c.three);
        // A box taken out of view must not stay checked, since the user could no longer clear it.
        if (!c.three)
            EXPECT_FALSE(panel.ui()->m_winadsc_checkbox->isChecked());
    }
    EXPECT_EQ(panel.ui()->m_winadsc_checkbox->text(), QStringLiteral("win asc/dsc"));
}

} // namespace
