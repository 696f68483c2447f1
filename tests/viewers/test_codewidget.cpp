/*
 * Builds fonts with small made-up cmap tables, shows a glyph's codes in the widget under test and
 * compares the combos of its rows with the mapping entries in the file's nodes, before and after
 * edits. The widget hears of node changes when a test connects the file's formatChanged to
 * watchFormat, which has to come before the edit. An edit may replace rows, so tests that run the
 * deferred deletes fetch the row again afterwards.
 */
#include "cmapviewfixtures.h"
#include "otfcodewidget.h"
#include "qzovffcmapnodes.h"
#include "qzovffotf.h"
#include "qzovvalidator.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <memory>
#include <vector>

using namespace cmapfonts;

namespace {

using CodeWidget = ViewerTest;
using Codes = std::vector<uint32_t>;

// Item texts go back through the combo's own validator, so the result does not depend on how a
// code is written. Without a QZOVValidator the list is empty, just as for a combo without items.
Codes itemsOf(QComboBox *combo)
{
    Codes out;
    auto *v = qobject_cast<const QZOVValidator *>(combo->validator());
    for (int i = 0; v && i < combo->count(); ++i)
        out.push_back(uint32_t(v->textToInt(combo->itemText(i))));
    return out;
}

// The codes of the glyph in one subtable as the node model holds them.
Codes nodeCodes(QZOVffOTF &file, int subtable, int gid)
{
    Codes out;
    auto *list = dynamic_cast<QZOVffCmapCodeList *>(
        file.findNode("/OTF/cmap/List#" + QByteArray::number(subtable) + "/GlyphMapping"));
    uint32_t n = 0;
    const CmapMapping *m = list ? list->codeRecords(&n) : nullptr;
    for (uint32_t i = 0; m && i < n; ++i)
        if (m[i].glyph == gid)
            out.push_back(m[i].code);
    return out;
}

// Counts the entries of the subtable for whatever glyph, so an added or removed code changes it
// and a re-pointed one does not. A path that finds no list counts as 0.
uint32_t entryCount(QZOVffOTF &file, int subtable)
{
    auto *list = dynamic_cast<QZOVffCmapCodeList *>(
        file.findNode("/OTF/cmap/List#" + QByteArray::number(subtable) + "/GlyphMapping"));
    uint32_t n = 0;
    if (list)
        list->codeRecords(&n);
    return n;
}

// Goes through key events and Return, so the field's own connections are exercised; other tests
// call addCode directly. The row may be replaced by the edit.
void typeCode(OTFSubCodeWidget *row, const QString &text)
{
    typeInto(row->codeCombo()->lineEdit(), text);
}

TEST_F(CodeWidget, RowsListTheCodesOfTheGlyphPerSubtable)
{
    QTemporaryDir dir;
    QZOVffOTF file(fontWithCmap(dir, threeSubtables()), 1);
    OTFCodeWidget widget;
    widget.setOTF(&file, 0);
    ASSERT_TRUE(widget.heading());
    EXPECT_EQ(widget.heading()->text(), QStringLiteral("'cmap' subtable codes:"));
    const QList<OTFSubCodeWidget *> rows = widget.rows();
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(rows[i]->label()->text().startsWith(QStringLiteral("(%1) ").arg(i))) << i;

    // The format 4 subtable maps a code to code + 3: 0x41 is 65 and gives glyph 68, 0x61 gives
    // 100. Glyph 300 would need code 297, past its end at 0x7E.
    struct Case {
        int gid;
        Codes codes[3];
        bool format0Enabled;
    } cases[] = {
        {68, {{0x41}, {0x41, 0x61}, {0x41, 0x1F600}}, true},
        {100, {{0x61}, {}, {}}, true},
        // Beyond what a format 0 subtable can hold: its combos are disabled.
        {300, {{}, {}, {}}, false},
    };
    for (const Case &c : cases) {
        // The rows fetched once above are used for each glyph, so changing the glyph must refresh
        // them in place.
        widget.setCharIndex(c.gid);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(itemsOf(rows[i]->codeCombo()), c.codes[i]) << c.gid << " row " << i;
        EXPECT_EQ(rows[1]->codeCombo()->isEnabled(), c.format0Enabled) << c.gid;
        // No row of these subtables has selectors.
        for (OTFSubCodeWidget *row : rows)
            EXPECT_FALSE(row->selectorCombo()->isVisibleTo(&widget));
    }
}

TEST_F(CodeWidget, FontsWithoutCodesShowEmptyWidgets)
{
    QTemporaryDir dir;
    const auto fonts = codelessFonts(dir);
    // A row count of -1 stands for some number above zero.
    struct Case {
        CodelessFont font;
        int rows;
        bool editable;
    } cases[] = {
        {fonts[0], 0, false},
        {fonts[1], 0, false},
        // A subtable without entries keeps its label and stays read-only.
        {fonts[2], 1, false},
        {fonts[3], -1, true},
    };
    for (const Case &c : cases) {
        QZOVffOTF file(c.font.path, 1);
        OTFCodeWidget widget;
        widget.setOTF(&file, c.font.fontIndex);
        widget.setCharIndex(36);
        const QList<OTFSubCodeWidget *> rows = widget.rows();
        if (c.rows >= 0) {
            EXPECT_EQ(rows.size(), c.rows) << c.font.path.toStdString();
            EXPECT_EQ(widget.heading() != nullptr, c.rows > 0) << c.font.path.toStdString();
        } else {
            EXPECT_GT(rows.size(), 0);
        }
        for (OTFSubCodeWidget *row : rows) {
            EXPECT_EQ(row->codeCombo()->isEnabled(), c.editable) << c.font.path.toStdString();
            // Typing and removing do nothing where there is nothing to edit.
            const uint32_t before = entryCount(file, row->subtableNumber());
            // On a disabled combo these calls go past what a user could do, so the methods must
            // hold back by themselves.
            row->codeCombo()->setEditText(QStringLiteral("0x42"));
            row->addCode();
            row->removeCode();
            if (!c.editable)
                EXPECT_EQ(entryCount(file, row->subtableNumber()), before);
        }
        // An index five past the font's own lies beyond the fonts of the file and must leave no
        // rows.
        widget.setFontIndex(c.font.fontIndex + 5);
        EXPECT_TRUE(widget.rows().isEmpty());
    }
}

TEST_F(CodeWidget, TypedCodesAreAddedRepointedOrLeftAlone)
{
    // codesAfter is checked against both the nodes and the combo. firstEntryCode stays 0x20
    // throughout, which shows that an added code is not put in front.
    struct Case {
        const char *name;
        const char *typed;
        int gid;
        int countChange;
        Codes codesAfter;
        uint32_t firstEntryCode;
        bool changed;
    } cases[] = {
        {"maps to the glyph already", "0x41", 68, 0, {0x41}, 0x20, false},
        // 0x42 belonged to glyph 69; it is re-pointed without a question.
        {"maps to another glyph", "0x42", 68, 0, {0x41, 0x42}, 0x20, true},
        // The node model keeps the entries in code order.
        {"new code", "0x2603", 68, 1, {0x41, 0x2603}, 0x20, true},
        {"no number", "zz", 68, 0, {0x41}, 0x20, false},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        QZOVffOTF file(fontWithCmap(dir, threeSubtables()), 3);
        OTFCodeWidget widget;
        QObject::connect(&file, qOverload<const char *>(&QZOVffFile::formatChanged), &widget, &OTFCodeWidget::watchFormat);
        widget.setOTF(&file, 0);
        widget.setCharIndex(c.gid);
        widget.show();
        OTFSubCodeWidget *row = widget.rows().value(0);
        ASSERT_TRUE(row);
        const uint32_t before = entryCount(file, 0);
        typeCode(row, QString::fromLatin1(c.typed));
        // No event loop runs here, so replaced rows waiting for deleteLater are destroyed by hand;
        // row may dangle from now on and is fetched again below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cast before subtracting, so that a lost entry shows as -1 instead of wrapping.
        EXPECT_EQ(int(entryCount(file, 0)) - int(before), c.countChange) << c.name;
        EXPECT_EQ(nodeCodes(file, 0, c.gid), c.codesAfter) << c.name;
        EXPECT_EQ(uint32_t(file.intValue("/OTF/cmap/List#0/GlyphMapping#0/Code")), c.firstEntryCode) << c.name;
        EXPECT_EQ(file.isChanged(), c.changed) << c.name;
        row = widget.rows().value(0);
        ASSERT_TRUE(row);
        EXPECT_EQ(itemsOf(row->codeCombo()), c.codesAfter) << c.name;
        // Just the re-pointed code meets this: the combo must then show it as current, compared as
        // a number because the text may be formatted differently.
        if (c.changed && c.countChange == 0) {
            auto *v = qobject_cast<const QZOVValidator *>(row->codeCombo()->validator());
            EXPECT_EQ(uint32_t(v->textToInt(row->codeCombo()->currentText())),
                      uint32_t(v->textToInt(QString::fromLatin1(c.typed))))
                << c.name;
        }
    }
}

TEST_F(CodeWidget, EditsTheFileRefusesLeaveTheRowsAsTheNodesAre)
{
    struct Case {
        const char *name;
        int accessFlags;
        int row;
        int gid;
        const char *typed;
    } cases[] = {
        {"read-only file, new code", 1, 0, 68, "0x2603"},
        {"read-only file, code of another glyph", 1, 0, 68, "0x42"},
        // A format 0 subtable cannot hold glyph 300: it would be stored cut short.
        {"glyph beyond a format 0 subtable", 3, 1, 300, "0x42"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        // Nothing connects formatChanged in this test, so addCode itself must bring the row back
        // in line after the refusal.
        QZOVffOTF file(fontWithCmap(dir, threeSubtables()), c.accessFlags);
        OTFCodeWidget widget;
        widget.setOTF(&file, 0);
        widget.setCharIndex(c.gid);
        OTFSubCodeWidget *row = widget.rows().value(c.row);
        ASSERT_TRUE(row);
        const Codes before = nodeCodes(file, c.row, c.gid);
        const uint32_t count = entryCount(file, c.row);
        // The glyph of code 0x42, which must survive the refused edit. Subtable 0 starts at code
        // 0x20, so the entry is number 34; format 0 has an entry for each code from 0, so there it
        // is number 66.
        const int owner42 = file.intValue(QByteArray("/OTF/cmap/List#") + QByteArray::number(c.row) + "/GlyphMapping#" +
                                          QByteArray::number(c.row == 0 ? 0x42 - 0x20 : 0x42) + "/GID");
        row->codeCombo()->setEditText(QString::fromLatin1(c.typed));
        row->addCode();
        EXPECT_EQ(entryCount(file, c.row), count) << c.name;
        EXPECT_EQ(nodeCodes(file, c.row, c.gid), before) << c.name;
        EXPECT_EQ(file.intValue(QByteArray("/OTF/cmap/List#") + QByteArray::number(c.row) + "/GlyphMapping#" +
                                QByteArray::number(c.row == 0 ? 0x42 - 0x20 : 0x42) + "/GID"),
                  owner42)
            << c.name;
        EXPECT_FALSE(file.isChanged()) << c.name;
        EXPECT_EQ(itemsOf(row->codeCombo()), before) << c.name;
        EXPECT_NE(row->codeCombo()->currentText(), QString::fromLatin1(c.typed)) << c.name;
    }
}

TEST_F(CodeWidget, SelectorRowsAreSeparateAndRemovedOneByOne)
{
    QTemporaryDir dir;
    QZOVffOTF file(fontWithCmap(dir, cmapOf({{3, 1, format4(0x20, 0x7E, 3)},
                                             {0, 5, format14({{0xFE00, {{0x41, 68}}}, {0xFE01, {{0x41, 68}}}})}})),
                   3);
    OTFCodeWidget widget;
    QObject::connect(&file, qOverload<const char *>(&QZOVffFile::formatChanged), &widget, &OTFCodeWidget::watchFormat);
    widget.setOTF(&file, 0);
    widget.setCharIndex(68);
    OTFSubCodeWidget *row = widget.rows().value(1);
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->hasSelectorPart());
    // The same code and glyph under two selectors make two entries, so 0x41 is listed twice and
    // the index, not the code, tells them apart.
    EXPECT_EQ(itemsOf(row->codeCombo()), (Codes{0x41, 0x41}));
    EXPECT_EQ(itemsOf(row->selectorCombo()), (Codes{0xFE00, 0xFE01}));
    // The two combos always show the same entry.
    row->selectorCombo()->setCurrentIndex(1);
    EXPECT_EQ(row->codeCombo()->currentIndex(), 1);
    // Emitted in place of a click; it removes the entry at the current index, the one with 0xFE01.
    row->removeButton()->pressed();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    row = widget.rows().value(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(itemsOf(row->selectorCombo()), (Codes{0xFE00}));
    EXPECT_EQ(entryCount(file, 1), 1u);
    EXPECT_EQ(file.intValue("/OTF/cmap/List#1/GlyphMapping#0/varSelector"), 0xFE00);
}

TEST_F(CodeWidget, ChangesOfOneEntryRefreshTheRowAndWholeListsRebuild)
{
    QTemporaryDir dir;
    QZOVffOTF file(fontWithCmap(dir, threeSubtables()), 3);
    OTFCodeWidget widget;
    QObject::connect(&file, qOverload<const char *>(&QZOVffFile::formatChanged), &widget, &OTFCodeWidget::watchFormat);
    widget.setOTF(&file, 0);
    widget.setCharIndex(68);
    OTFSubCodeWidget *first = widget.rows().value(0);
    ASSERT_TRUE(first);
    // 'B' of subtable 0 moves to glyph 68: the same row shows it.
    ASSERT_TRUE(file.setIntValue("/OTF/cmap/List#0/GlyphMapping#34/GID", 68, true));
    // Entry 34 is code 0x42, as the list starts at 0x20. A path naming one entry keeps the row
    // object and updates its items.
    EXPECT_EQ(widget.rows().value(0), first);
    EXPECT_EQ(itemsOf(first->codeCombo()), (Codes{0x41, 0x42}));
    // The path without an entry number stands for the whole list, so the rows are made anew.
    widget.watchFormat("/OTF/cmap/List#0/GlyphMapping");
    ASSERT_EQ(widget.rows().size(), 3);
    // The old pointer serves as an address to compare and is not used as a row any more.
    EXPECT_NE(widget.rows().value(0), first);
    EXPECT_EQ(itemsOf(widget.rows().value(0)->codeCombo()), (Codes{0x41, 0x42}));
}

} // namespace
