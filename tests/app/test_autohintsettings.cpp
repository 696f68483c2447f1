/*
 * Tests the autohint settings record against the settings store and against its preferences page.
 * customRecord() is the usual starting point: a test loads a stored value or reads the page into
 * one copy and compares it with a second copy that carries just the expected change. exchange()
 * moves the record both ways, storing with true and loading with false, while setSettings() and
 * getSettings() do the same for the page. Where a test writes and then loads, the fixture's
 * reopen() stands between the two. The case tables use a null function for input that must leave
 * the record alone.
 */
#include "nodefixtures.h"
#include "qzovautohintsettings.h"
#include "qzovautohintsettingssetup.h"
#include "qzovfflineedit.h"
#include "qzovsettings.h"
#include "settingspagefixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QString>
#include <algorithm>
#include <functional>

namespace {

const QString kPrefix = QStringLiteral("/tool/gedt/func");
// Valid reference indexes run from 0 to kCount - 1. The stored keys unc0 to unc10 and gid0 to
// gid10 and the caption table further down follow the same numbering.
constexpr int kCount = QZOVAutohintSettings::ReferenceCount;

// A record with every field away from its default.
QZOVAutohintSettings customRecord()
{
    // The constructor argument is the units per em from which the defaults are scaled: 1000 gives
    // a base size of 1000 and a minimum stem length of 1000 * 500 / 15000, about 33.3.
    QZOVAutohintSettings s(1000.0);
    s.setFlags(0x1D);
    s.setBodySize(2048.0);
    s.setStemTolerance(1.25);
    s.setStemLength(40.5);
    int32_t codes[kCount];
    int32_t glyphs[kCount];
    for (int i = 0; i < kCount; ++i) {
        codes[i] = 0x3041 + i;
        // Even indexes hold -1, no glyph, and odd ones a real index, for example 201 at 1 and 205
        // at 5. Both kinds thus pass through every round trip, and a case that sets glyph 1 to -1
        // makes a visible change.
        glyphs[i] = i % 2 ? 200 + i : -1;
    }
    s.setReferenceCodes(codes);
    s.setReferenceGlyphs(glyphs);
    return s;
}

// The record takes its codes as a whole array, so one code is changed by copying them out,
// replacing the entry and setting them all again. The index is not checked and must lie in 0 to
// kCount - 1.
void setCode(QZOVAutohintSettings &s, int i, int32_t code)
{
    int32_t codes[kCount];
    std::copy(s.referenceCodes(), s.referenceCodes() + kCount, codes);
    codes[i] = code;
    s.setReferenceCodes(codes);
}

// Works like setCode() on the glyph array, with -1 standing for no glyph.
void setGlyph(QZOVAutohintSettings &s, int i, int32_t glyph)
{
    int32_t glyphs[kCount];
    std::copy(s.referenceGlyphs(), s.referenceGlyphs() + kCount, glyphs);
    glyphs[i] = glyph;
    s.setReferenceGlyphs(glyphs);
}

using AutohintStore = SettingsStore;
using AutohintPage = SettingsPage;

// A stored value that is no number of the field's type, or lies outside the
// field's range, keeps the field; the limits themselves are taken.
TEST_F(AutohintStore, StoredValuesOutsideTheirRangeKeepTheField)
{
    using Edit = std::function<void(QZOVAutohintSettings &)>;
    struct Case {
        const char *key;
        const char *stored;
        Edit expect; // null: the record stays as it was
    };
    // Limits are tested in pairs. 1114111 is 0x10FFFF and is taken, while 1114112, one more,
    // leaves code 3 at 0x3044; likewise glyph 65535 is taken and 65536 leaves glyph 5 at 205.
    // 4294967295 would turn into -1 if it were cut to 32 bits, so it must be refused before any
    // such conversion. "nan" and "inf" do parse as doubles and have to fall to the range check.
    const Case cases[] = {
        {"/autohint/flags", "3.5", nullptr},
        {"/autohint/flags", "", nullptr},
        {"/autohint/bodysize", "-1", nullptr},
        {"/autohint/bodysize", "nan", nullptr},
        {"/autohint/bodysize", "inf", nullptr},
        {"/autohint/bodysize", "0", [](QZOVAutohintSettings &s) { s.setBodySize(0.0); }},
        {"/autohint/stemtol", "1e300", nullptr},
        {"/autohint/stemlen", "-0.5", nullptr},
        {"/autohint/stemlen", "1000000", [](QZOVAutohintSettings &s) { s.setStemLength(1.0e6); }},
        {"/autohint/unc3", "1114112", nullptr},
        {"/autohint/unc3", "-1", nullptr},
        {"/autohint/unc3", "1114111", [](QZOVAutohintSettings &s) { setCode(s, 3, 0x10FFFF); }},
        {"/autohint/unc10", "4294967295", nullptr},
        {"/autohint/gid0", "-2", nullptr},
        {"/autohint/gid5", "65536", nullptr},
        {"/autohint/gid5", "65535", [](QZOVAutohintSettings &s) { setGlyph(s, 5, 0xFFFF); }},
        {"/autohint/gid1", "-1", [](QZOVAutohintSettings &s) { setGlyph(s, 1, -1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
        // Without this the keys of earlier cases would still be there: the base size of 0 that one
        // case stores would be loaded again in the stem cases after it and spoil their comparison.
        QZOVSettings::clear();
        QZOVSettings::setValue(kPrefix + QLatin1String(c.key), QString::fromLatin1(c.stored));
        reopen();
        QZOVAutohintSettings s = customRecord();
        // Just one key is in the store, so the comparison also shows that a missing key leaves its
        // field as it was, not reset to a default.
        s.exchange(kPrefix, false);
        QZOVAutohintSettings expected = customRecord();
        if (c.expect)
            c.expect(expected);
        EXPECT_EQ(s, expected);
    }
}

// exchange() gives no result that the test looks at; a failed write shows itself as an error line
// on standard output that names the group it was writing.
TEST_F(AutohintPage, FailingWriteIsReported)
{
    blockStore();
    StdoutCapture out;
    QZOVAutohintSettings s(1000.0);
    s.exchange(kPrefix, true);
    const std::string text = out.take();
    EXPECT_NE(text.find("[ERROR] "), std::string::npos) << text;
    EXPECT_NE(text.find("/tool/gedt/func/autohint"), std::string::npos) << text;
}

TEST_F(AutohintPage, SucceedingWriteIsWrittenOutAndSilent)
{
    StdoutCapture out;
    QZOVAutohintSettings s = customRecord();
    s.exchange(kPrefix, true);
    EXPECT_EQ(out.take(), "");
    // On disk already, before the store is released.
    QSettings onDisk(m_dir->filePath(QStringLiteral("ZOV++/KYV.conf")), QSettings::IniFormat);
    // QSettings drops the leading slash of a key, so this names the same entry as kPrefix with
    // "/autohint/unc10". It is the last code of customRecord(), 0x304B, so a store that stopped
    // early would be noticed.
    EXPECT_EQ(onDisk.value(QStringLiteral("tool/gedt/func/autohint/unc10")).toInt(), 0x3041 + 10);
}

// Pins the captions and default values together, since the rows below tie each caption to the
// index that codeEdit() and glyphEdit() use.
TEST_F(AutohintPage, ShowsDefaultsAsTheFormGivesThem)
{
    QZOVAutohintingSetup page;
    page.setSettings(QZOVAutohintSettings(1000.0));
    EXPECT_EQ(page.windowTitle(), QStringLiteral("Form"));
    EXPECT_TRUE(page.m_straightstems_checkbox->isChecked());
    EXPECT_TRUE(page.m_curvestems_checkbox->isChecked());
    EXPECT_FALSE(page.m_diagonalstems_checkbox->isChecked());
    EXPECT_FALSE(page.m_ignore_baselines_checkbox->isChecked());
    EXPECT_FALSE(page.m_autohint_all_unhinted_checkbox->isChecked());
    EXPECT_EQ(page.m_autohint_all_unhinted_checkbox->text(),
              QStringLiteral("Autohint all unhinted glyphs when saving font."));
    EXPECT_EQ(page.m_stemrecognition_group->title(), QStringLiteral("Recognition of Stems"));
    EXPECT_EQ(page.m_keycharacters_group->title(), QStringLiteral("Key Characters"));
    EXPECT_EQ(page.m_stemtol_label->text(),
              QStringLiteral("Tolerance for Recognition of Straight Stems [units]:"));
    EXPECT_EQ(page.m_stemlen_label->text(), QStringLiteral("Minimum Length of Straight Stems [units]"));
    EXPECT_EQ(page.m_bodysize_label->text(), QStringLiteral("Base Size [unitsPerEm]:"));
    EXPECT_EQ(page.m_bodysize_edit->text(), QStringLiteral("1000"));
    // Shown to the validator's precision.
    EXPECT_NEAR(QZOVAutohintingSetup::editDouble(page.m_stemlen_edit, -1.0), 1000.0 * 500 / 15000, 1e-6);
    EXPECT_TRUE(page.m_bodysize_edit->alignment() & Qt::AlignRight);

    struct Row {
        QLabel *label;
        const char *caption;
        const char *code;
    };
    // The order is that of the record's reference indexes. Each index needs its row here: if
    // ReferenceCount grew without a new row, the rest of the array would hold null labels and the
    // loop below would dereference them. "none" is how the page shows code 0 and glyph -1.
    const Row rows[kCount] = {
        {page.m_baseline_label, "baseline:", "none"},
        {page.m_baseline_overshoot_label, "baseline overshoot:", "0x0000004f"},
        {page.m_ascender_label, "ascender:", "none"},
        {page.m_ascender_overshoot_label, "ascender overshoot:", "none"},
        {page.m_xheight_label, "xheight:", "0x00000078"},
        {page.m_xheight_overshoot_label, "xheight overshoot:", "0x0000006f"},
        {page.m_capheight_label, "capheight:", "0x00000048"},
        {page.m_capheight_overshoot_label, "capheight overshoot:", "0x0000004f"},
        {page.m_figureheight_label, "figureheight:", "0x00000035"},
        {page.m_figureheight_overshoot_label, "figureheight overshoot:", "0x00000030"},
        {page.m_descender_label, "descender:", "0x00000070"},
    };
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].label->text(), QLatin1String(rows[i].caption));
        EXPECT_EQ(page.codeEdit(i)->text(), QLatin1String(rows[i].code));
        EXPECT_EQ(page.glyphEdit(i)->text(), QStringLiteral("none"));
    }

    // The tab key runs through the edits row by row.
    auto nextTab = [](QWidget *w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    EXPECT_EQ(nextTab(page.m_diagonalstems_checkbox), page.m_stemtol_edit);
    EXPECT_EQ(nextTab(page.m_bodysize_edit), page.codeEdit(0));
    EXPECT_EQ(nextTab(page.codeEdit(0)), page.glyphEdit(0));
    EXPECT_EQ(nextTab(page.glyphEdit(0)), page.codeEdit(1));
    EXPECT_EQ(nextTab(page.glyphEdit(kCount - 1)), page.m_ignore_baselines_checkbox);
}

// What the dialog does: show the stored record, take it back from the page
// into a fresh record and store that.
TEST_F(AutohintPage, RecordRoundTripsThroughPageAndStore)
{
    QZOVAutohintSettings stored = customRecord();
    stored.exchange(kPrefix, true);
    reopen();
    // The receiving records start from defaults, which differ from customRecord() in every field.
    // A field that the store or the page failed to carry would keep its default and show up in the
    // comparison.
    QZOVAutohintSettings loaded(1000.0);
    loaded.exchange(kPrefix, false);

    QZOVAutohintingSetup page;
    page.setSettings(loaded);
    QZOVAutohintSettings fromPage(1000.0);
    page.getSettings(fromPage);
    EXPECT_EQ(fromPage, customRecord());
    fromPage.exchange(kPrefix, true);
    reopen();
    QZOVAutohintSettings again(1000.0);
    again.exchange(kPrefix, false);
    EXPECT_EQ(again, customRecord());
}

TEST_F(AutohintPage, EachFlagHasItsBox)
{
    QZOVAutohintingSetup page;
    struct Case {
        int mask;
        QCheckBox *box;
        const char *caption;
    };
    const Case cases[] = {
        {QZOVAutohintSettings::StraightStems, page.m_straightstems_checkbox, "Straight Stems"},
        {QZOVAutohintSettings::CurveStems, page.m_curvestems_checkbox, "Curve Stems"},
        {QZOVAutohintSettings::DiagonalStems, page.m_diagonalstems_checkbox, "Diagonal Stems"},
        {QZOVAutohintSettings::IgnoreBaselines, page.m_ignore_baselines_checkbox, "Ignore Baselines"},
        {QZOVAutohintSettings::AutohintOnSave, page.m_autohint_all_unhinted_checkbox,
         "Autohint all unhinted glyphs when saving font."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.box->text(), QLatin1String(c.caption));
        // One flag is set at a time and every box is looked at, so two boxes exchanged with each
        // other or tied to the same bit are found, which setting all flags at once could not show.
        page.setCheckedFlags(c.mask);
        for (const Case &other : cases)
            EXPECT_EQ(other.box->isChecked(), other.mask == c.mask) << other.caption;
        EXPECT_EQ(page.checkedFlags(), c.mask);
    }
    page.setCheckedFlags(0x1F);
    EXPECT_EQ(page.checkedFlags(), 0x1F);

    // Bits above 4 are neither shown nor given back.
    page.setCheckedFlags(0x30);
    EXPECT_EQ(page.checkedFlags(), 0x10);
    EXPECT_FALSE(page.m_straightstems_checkbox->isChecked());
    EXPECT_TRUE(page.m_autohint_all_unhinted_checkbox->isChecked());
    QZOVAutohintSettings s(1000.0);
    s.setFlags(0x7FFFFF00 | 0x0C);
    page.setSettings(s);
    // The record that is read into still has the flags set above, so this also shows that the page
    // replaces the flags instead of adding its own bits to them.
    page.getSettings(s);
    EXPECT_EQ(s.flags(), 0x0C);
}

// Text the validators cannot parse, or a value outside the record's range,
// keeps the record's value; "none" reads as no code and no glyph.
TEST_F(AutohintPage, EditsThatDoNotParseKeepTheRecordsValue)
{
    QZOVAutohintingSetup page;
    using Edit = std::function<void(QZOVAutohintSettings &)>;
    struct Case {
        // A function rather than a pointer, so that the edit is looked up when the case runs; the
        // lambdas hold the page by reference and must not outlive it.
        std::function<QZOVLineEdit *()> edit;
        const char *text;
        Edit expect; // null: the record stays as it was
    };
    // 0x00110000 is one past the last valid code, and 0xFFFFFFFF would be -1 as a signed 32-bit
    // number; both leave code 4 at 0x3045. Glyph -7 parses as a number but lies below -1, so glyph
    // 3 stays 203.
    const Case cases[] = {
        {[&] { return page.codeEdit(2); }, "none", [](QZOVAutohintSettings &s) { setCode(s, 2, 0); }},
        {[&] { return page.glyphEdit(1); }, "none", [](QZOVAutohintSettings &s) { setGlyph(s, 1, -1); }},
        {[&] { return page.codeEdit(2); }, "0x00000041", [](QZOVAutohintSettings &s) { setCode(s, 2, 0x41); }},
        {[&] { return page.glyphEdit(0); }, "17", [](QZOVAutohintSettings &s) { setGlyph(s, 0, 17); }},
        {[&] { return page.codeEdit(4); }, "0x00110000", nullptr},
        {[&] { return page.codeEdit(4); }, "0xFFFFFFFF", nullptr},
        {[&] { return page.codeEdit(4); }, "xyz", nullptr},
        {[&] { return page.glyphEdit(3); }, "-7", nullptr},
        {[&] { return page.m_stemtol_edit; }, "abc", nullptr},
        {[&] { return page.m_stemlen_edit; }, "-3", nullptr},
        {[&] { return page.m_bodysize_edit; }, "1e12", nullptr},
        {[&] { return page.m_bodysize_edit; }, "512", [](QZOVAutohintSettings &s) { s.setBodySize(512.0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The page is filled afresh for each case, so that a text typed by an earlier one does not
        // count again.
        page.setSettings(customRecord());
        c.edit()->setText(QLatin1String(c.text));
        QZOVAutohintSettings s = customRecord();
        page.getSettings(s);
        QZOVAutohintSettings expected = customRecord();
        if (c.expect)
            c.expect(expected);
        EXPECT_EQ(s, expected);
    }
}

} // namespace
