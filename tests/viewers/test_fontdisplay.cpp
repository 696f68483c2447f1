/*
 * Drives the font viewer through its own controls and checks the grid of glyphs inside it.
 * Choosing a file fills the boxes for collection fonts and encodings, the encoding decides what
 * the grid lists, and a confirmed range narrows that list. Range texts are also parsed directly,
 * without a viewer. Further tests cover what survives between viewers through the stored settings,
 * and what happens when the encodings are listed again or the file is closed.
 */
#include "viewerfixtures.h"
#include "otffontdisplay.h"
#include "qzovfffont.h"
#include "qzovfffontwidget.h"
#include "qzovffotf.h"
#include "qzovsettings.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <utility>
#include <vector>

namespace {

using FontDisplay = ViewerTest;

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

// Turns a selection into pairs that can be compared as a whole. Both ends of a pair are included,
// so a single number has equal ends.
Ranges rangesOf(const ZOVIndexSelection &s)
{
    Ranges out;
    for (int i = 0; i < s.rangeCount(); ++i)
        out.emplace_back(s.rangeFirst(i), s.rangeLast(i));
    return out;
}

// Types the text into an editable range box and confirms it.
void enterRange(QComboBox *combo, const QString &text)
{
    // Typing then replaces the old text instead of adding to it.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), text);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
}

// Entry 0 of the encoding box is the glyph index order, so key k of the font is entry k + 1. A
// failed assertion leaves only this helper, and the calling test goes on.
void selectUnicode(OTFFontDisplay &viewer, QZOVffOTF &font)
{
    const int key = font.unicodeKey(0);
    ASSERT_GE(key, 0);
    viewer.m_code_combo->setCurrentIndex(key + 1);
}

TEST_F(FontDisplay, RangeTextsParseIntoSortedMergedSelections)
{
    // In "65;2" the first number moves up by 16 bits: 65 * 65536 + 2 = 4259842. A leading zero
    // means octal, so "010" is 8. A range written backwards is turned round, and 3, 1-2 and 2-5
    // merge into 1-5.
    struct Case {
        const char *text;
        Ranges expected;
    } cases[] = {
        {"0x41-0x5a, 0x61-0x7a", {{0x41, 0x5a}, {0x61, 0x7a}}},
        {"65;2", {{4259842, 4259842}}},
        {"010", {{8, 8}}},
        {"x", {}},
        {"", {}},
        // Everything up to the last colon is a label.
        {"Latin: 90-65", {{65, 90}}},
        // A second dash or a third number drops the item, not its neighbours.
        {"1-2-3, 7", {{7, 7}}},
        {"3, 1-2, 2-5", {{1, 5}}},
        // A bare letter is no number.
        {"0x30-0x39,a", {{0x30, 0x39}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rangesOf(OTFFontDisplay::parseRanges(QString::fromLatin1(c.text))), c.expected) << c.text;
}

TEST_F(FontDisplay, ConfirmedRangesRestrictTheGridAndUnusableOnesLeaveTheList)
{
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 1);
    OTFFontDisplay viewer;
    viewer.setOTF(&font, 0);
    selectUnicode(viewer, font);
    QZOVffFontWidget *grid = viewer.fontWidget();
    const unsigned all = grid->entryCount();
    // The full count must be well above the restricted ones, or a range that had no effect could
    // pass unnoticed.
    ASSERT_GT(all, 1000u);

    // The letter ranges hold 26 codes each, 52 together. The listed counts build up from case to
    // case, so the order matters: "x" leaves the count at 1, and the next two usable texts raise
    // it to 2 and 3.
    struct Case {
        const char *text;
        unsigned entries; // 0: unrestricted
        int listed;       // entries left in the box's list
    } cases[] = {
        {"0x41-0x5a, 0x61-0x7a", 52, 1},
        {"x", 0, 1},
        {"0x30-0x39", 10, 2},
        {"48", 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        enterRange(viewer.m_coderange_combo, QString::fromLatin1(c.text));
        // An unusable text lifts the restriction of the case before it, so the grid shows
        // everything and not the previous 52 entries.
        EXPECT_EQ(grid->entryCount(), c.entries ? c.entries : all);
        EXPECT_EQ(viewer.m_coderange_combo->count(), c.listed);
        EXPECT_EQ(viewer.m_coderange_combo->findText(QStringLiteral("x")), -1);
    }
    // Clearing the text lifts the restriction at once.
    viewer.m_coderange_combo->clearEditText();
    // No Return key is needed for this, unlike for a new range.
    EXPECT_EQ(grid->entryCount(), all);

    // Choosing another encoding empties both range boxes; DejaVu Sans has no
    // variation sequences, so their box stays hidden.
    enterRange(viewer.m_coderange_combo, QStringLiteral("0x41"));
    // Makes sure a restriction is in force, so that its removal by the change of encoding can be
    // seen.
    EXPECT_EQ(grid->entryCount(), 1u);
    viewer.m_code_combo->setCurrentIndex(0);
    EXPECT_EQ(viewer.m_coderange_combo->count(), 0);
    EXPECT_TRUE(viewer.m_coderange_combo->currentText().isEmpty());
    // Entry 0 lists by glyph index, so the grid now counts glyphs and not encoded characters.
    EXPECT_EQ(grid->entryCount(), unsigned(font.glyphCount(0)));
    EXPECT_TRUE(viewer.m_varselrange_combo->isHidden());
    // In glyph index order the ranges select glyph ids.
    enterRange(viewer.m_coderange_combo, QStringLiteral("3-5"));
    // Both ends count: glyphs 3, 4 and 5.
    EXPECT_EQ(grid->entryCount(), 3u);
}

TEST_F(FontDisplay, TheCollectionBoxShowsOnlyForCollectionsAndTheTitleNamesTheFile)
{
    QZOVffOTF single(QString::fromLatin1(kDejaVuSans), 1);
    QZOVffOTF collection(QString::fromLatin1(kUmingCollection), 1);
    ASSERT_GE(collection.fontCount(), 2);
    // One viewer goes through all the cases, so the collection box has to appear for the second
    // file and disappear again when the file is taken away.
    struct Case {
        QZOVffOTF *font;
        uint index;
        bool box;
        QString title;
    } cases[] = {
        {&single, 0, false, QStringLiteral("KYV Font Viewer - %1 (read only)").arg(QString::fromLatin1(kDejaVuSans))},
        {&collection, 1, true,
         QStringLiteral("KYV Font Viewer - %1 (read only)").arg(QString::fromLatin1(kUmingCollection))},
        {nullptr, 0, false, QStringLiteral("KYV Font Viewer")},
    };
    OTFFontDisplay viewer;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        viewer.setOTF(c.font, c.index);
        EXPECT_EQ(viewer.windowTitle(), c.title);
        EXPECT_EQ(viewer.m_ttc_groupbox->isHidden(), !c.box);
        EXPECT_EQ(viewer.file(), c.font);
        if (!c.box)
            continue;
        EXPECT_EQ(viewer.m_ttc_combo->count(), c.font->fontCount());
        EXPECT_TRUE(viewer.m_ttc_combo->isEnabled());
        EXPECT_EQ(viewer.m_ttc_combo->currentIndex(), int(c.index));
        EXPECT_EQ(viewer.fontWidget()->fontIndex(), int(c.index));
        // Another font of the collection from the box.
        viewer.m_ttc_combo->setCurrentIndex(0);
        // Qt sends this signal only for a choice made by the user, not for setCurrentIndex, so the
        // test sends it itself.
        emit viewer.m_ttc_combo->activated(0);
        EXPECT_EQ(viewer.fontWidget()->fontIndex(), 0);
        EXPECT_EQ(viewer.fontIndex(), 0u);
    }
    // The last case set no file, which must also empty the grid.
    EXPECT_EQ(viewer.fontWidget()->entryCount(), 0u);
}

TEST_F(FontDisplay, StartsFromTheFormsDefaultsAndKeepsItsSettings)
{
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 1);
    {
        OTFFontDisplay viewer;
        viewer.setOTF(&font, 0);
        // These defaults show only as long as no viewer settings have been stored.
        EXPECT_EQ(viewer.fontWidget()->columns(), 8);
        EXPECT_EQ(viewer.fontWidget()->zoomIndex(), 5);
        // Written as separate bits to keep them readable; together they are 0x8A0C091.
        EXPECT_EQ(viewer.currentShowFlags(), 0x800000u | 0x1u | 0xC090u | 0x200000u | 0x8000000u);
        EXPECT_EQ(viewer.fontWidget()->layoutFlags(), viewer.currentShowFlags());
        viewer.m_outline_checkbox->click();
        EXPECT_EQ(viewer.fontWidget()->layoutFlags() & 0x2u, 0x2u);
        viewer.m_split_spinbox->setValue(12);
        viewer.m_zoom_spinbox->setValue(20);
        EXPECT_EQ(viewer.fontWidget()->columns(), 12);
        EXPECT_EQ(viewer.fontWidget()->zoomIndex(), 20);
        // The settings are stored while the first viewer is alive, and the block then ends it, so
        // the second viewer can take its state only from there.
        viewer.writeSettings();
    }
    // The defaults 0x8A0C091 with the outline bit 0x2 added.
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/display/font/showflags")).toUInt(), 0x8A0C093u);
    OTFFontDisplay again;
    EXPECT_TRUE(again.m_outline_checkbox->isChecked());
    EXPECT_EQ(again.m_split_spinbox->value(), 12);
    // The grid has to follow the restored controls as well, even though no file has been set in
    // this viewer.
    EXPECT_EQ(again.fontWidget()->columns(), 12);
    EXPECT_EQ(again.fontWidget()->zoomIndex(), 20);
    EXPECT_EQ(again.fontWidget()->layoutFlags() & 0x2u, 0x2u);
}

TEST_F(FontDisplay, ARefillOfTheKeysKeepsTheChosenKeyByItsText)
{
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 1);
    OTFFontDisplay viewer;
    viewer.setOTF(&font, 0);
    selectUnicode(viewer, font);
    const int chosen = viewer.m_code_combo->currentIndex();
    const QString text = viewer.m_code_combo->currentText();
    enterRange(viewer.m_coderange_combo, QStringLiteral("0x41-0x5a"));
    // The range gives the grid a state that a refill would visibly change.
    ASSERT_EQ(viewer.fontWidget()->entryCount(), 26u);
    // Another attachment leaves everything as it was.
    viewer.watchAttachment("glyf");
    EXPECT_EQ(viewer.fontWidget()->entryCount(), 26u);
    // A character layout came or went: the keys are listed again.
    viewer.watchAttachment("CHA");
    EXPECT_EQ(viewer.m_code_combo->currentIndex(), chosen);
    EXPECT_EQ(viewer.m_code_combo->currentText(), text);
    // The grid counts encodings from 0 while the box has the glyph index order in front, hence the
    // difference of one.
    EXPECT_EQ(viewer.fontWidget()->fontEncoding(), chosen - 1);
    EXPECT_EQ(viewer.m_code_combo->count(), font.keyCount(0) + 1);
    EXPECT_EQ(viewer.m_coderange_combo->count(), 0);
    // The chosen key survives the refill but the ranges don't, so the grid shows the whole
    // encoding again and not just the 26 capitals.
    EXPECT_GT(viewer.fontWidget()->entryCount(), 26u);
}

TEST_F(FontDisplay, OnlyAViewerWindowKeepsItsGeometry)
{
    const QString key = QStringLiteral("/display/font/geometry");
    {
        // Inside a browser pane the viewer's size is the pane's, not a window's.
        QWidget pane;
        auto *inside = new OTFFontDisplay(&pane);
        inside->resize(123, 77);
        inside->writeSettings();
        // This has to be checked before the separate window writes the same key, or the value
        // would already exist.
        EXPECT_FALSE(QZOVSettings::value(key).isValid());
    }
    // The window flag and the missing parent make this viewer a window of its own, so its size is
    // worth keeping.
    OTFFontDisplay window(nullptr, Qt::Window);
    window.resize(500, 400);
    window.writeSettings();
    EXPECT_TRUE(QZOVSettings::value(key).isValid());
}

TEST_F(FontDisplay, ForgetsAClosedFile)
{
    // Held by pointer so that the file can be destroyed while the viewer still shows it.
    auto font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans), 1);
    OTFFontDisplay viewer;
    viewer.setOTF(font.get(), 0);
    EXPECT_GT(viewer.fontWidget()->entryCount(), 0u);
    font.reset();
    // The viewer must drop its pointer when the file goes, since painting or printing would
    // otherwise use a destroyed object.
    EXPECT_EQ(viewer.file(), nullptr);
    // Painting and printing an emptied viewer are harmless.
    viewer.grab();
    viewer.print();
}

TEST_F(FontDisplay, ReportsFocusInAndOut)
{
    OTFFontDisplay viewer;
    QSignalSpy spy(&viewer, &OTFFontDisplay::focusChanged);
    // The events are sent by hand, so the result doesn't depend on the viewer being shown or on
    // which window the desktop has made active.
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&viewer, &in);
    QCoreApplication::sendEvent(&viewer, &out);
    // The grid inside holds the focus on the viewer's behalf.
    QCoreApplication::sendEvent(viewer.fontWidget(), &in);
    // sendEvent delivers at once, so the signals can be counted without running an event loop.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_TRUE(spy[0][0].toBool());
    EXPECT_FALSE(spy[1][0].toBool());
    // The third report comes from the event sent to the grid, which reaches listeners through the
    // viewer's own signal.
    EXPECT_TRUE(spy[2][0].toBool());
}

} // namespace
