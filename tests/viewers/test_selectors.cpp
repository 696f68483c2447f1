/*
 * Drives the font selector, the glyph selector and the glyph cell through their widgets and
 * compares what they show with what the font itself answers. The open files come from the
 * fixture's services: the list is filled before a selector is built, and setFiles() changes it
 * later in a way the selector follows by itself. In the glyph selector the slider, the two edits
 * and the cell all describe one glyph, so a change in one is checked in the others. Signal spies
 * count the announcements, since a change must be announced once and a repeated value not at all.
 * Fonts are declared before the widgets that refer to them and so outlive them, except where a
 * closed file is the subject.
 */
#include "viewerfixtures.h"
#include "qzovffcharselector.h"
#include "qzovffcharwidget.h"
#include "qzovfffont.h"
#include "qzovfffontselector.h"
#include "qzovffotf.h"
#include "qzovoutline.h"
#include "qzovvalidator.h"
#include "realfonts.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <memory>

namespace {

using FontSelector = ViewerTest;

TEST_F(FontSelector, FollowsTheOpenFilesAndAnnouncesEachChangeOnce)
{
    QZOVffOTF collection(QString::fromLatin1(kUmingCollection), 1);
    QZOVffOTF single(QString::fromLatin1(kDejaVuSans), 1);
    // At least three members are needed, because index 2 is selected below.
    const int members = collection.fontCount();
    ASSERT_GE(members, 3);
    services.files = {&collection};
    QComboBox files, indices;
    QPushButton open;
    QZOVffFontSelector selector(nullptr, &files, &indices, &open);
    // No open action: no button that does nothing.
    EXPECT_TRUE(open.isHidden());
    EXPECT_EQ(selector.fileNode(), &collection);
    EXPECT_EQ(selector.fontIndex(), 0);
    EXPECT_EQ(indices.count(), members);
    EXPECT_FALSE(indices.isHidden());
    EXPECT_TRUE(indices.isEnabled());

    QSignalSpy changes(&selector, &QZOVffFontSelector::selectionChanged);
    indices.setCurrentIndex(2);
    ASSERT_EQ(changes.count(), 1);
    // The signal carries the file first and the font index second.
    EXPECT_EQ(changes.at(0).at(1).toUInt(), 2u);
    // Setting what is already selected must stay silent; otherwise views that answer the signal by
    // setting the selection could go round in circles.
    selector.setSelection(&collection, 2);
    EXPECT_EQ(changes.count(), 1);

    // The collection closes; a single font takes its place.
    services.setFiles({&single});
    // The index falls back from 2 to 0 together with the file, in one announcement and not one for
    // each.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(1).at(0).value<QZOVffFile *>(), &single);
    EXPECT_EQ(changes.at(1).at(1).toUInt(), 0u);
    EXPECT_EQ(indices.count(), 0);
    EXPECT_TRUE(indices.isHidden());

    // Every file closed: no selection, announced once.
    services.setFiles({});
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(selector.fileNode(), nullptr);
}

// All widgets are null here, so the selection lives in the selector alone and is changed through
// setSelection().
TEST_F(FontSelector, WithoutComboBoxesTheSelectionIsSetAndForgetsAClosedFile)
{
    auto file = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans), 1);
    services.files = {file.get()};
    QZOVffFontSelector selector(nullptr, nullptr, nullptr, nullptr);
    QSignalSpy changes(&selector, &QZOVffFontSelector::selectionChanged);
    selector.setSelection(file.get(), 3);
    ASSERT_EQ(changes.count(), 1);
    // A single font has one member: the index is clamped without a second
    // announcement.
    EXPECT_EQ(selector.fontIndex(), 0);
    services.files = {};
    // The font is destroyed before updateSelection() runs. The selector may therefore compare its
    // old pointer with the list of open files but must not follow it.
    file.reset();
    selector.updateSelection();
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(selector.fileNode(), nullptr);
}

// A form with every widget of the glyph selector.
struct SelectorForm {
    QComboBox files, indices;
    QZOVffCharWidget cell;
    QSlider slider{Qt::Horizontal};
    QLineEdit gidEdit, codeEdit;
    QLabel key, caption;
    // Declared last and so destroyed first, while the widgets it was given pointers to still
    // exist.
    std::unique_ptr<QZOVffCharSelector> selector;

    SelectorForm()
    {
        cell.resize(120, 120);
        selector = std::make_unique<QZOVffCharSelector>(nullptr, &files, &indices, nullptr, &cell, &slider, &gidEdit,
                                                       &codeEdit, &key, &caption);
    }
    // Replaces the text key by key as a user would, so the edit passes through the empty text and
    // every partial entry. Without confirm the entry is left pending, as no Return is sent.
    void type(QLineEdit &edit, const QString &text, bool confirm)
    {
        edit.setFocus();
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClicks(&edit, text);
        if (confirm)
            QTest::keyClick(&edit, Qt::Key_Return);
    }
};

using CharSelector = ViewerTest;

// A code as the selector writes it for its code list.
QString codeText(const QZOVffCharSelector &sel, uint32_t code)
{
    // The width follows the code list: four-byte codes are written as VT_ULONG, others as
    // VT_USHORT. Comparing with a fixed text would tie the tests to one kind of list.
    QZOVValidator v(nullptr, sel.codeList().codeSize() == 4 ? QZOVValidator::VT_ULONG : QZOVValidator::VT_USHORT,
                    QZOVValidator::MODE_HEX);
    return v.intToText(int(code));
}

TEST_F(CharSelector, GlyphIdAndCodeEntriesEndInOneShownGlyph)
{
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 1);
    services.files = {&font};
    SelectorForm form;
    QZOVffCharSelector &sel = *form.selector;
    QZOVffFont &f = font;
    const uint32_t gidA = uint32_t(f.gidOfUnicode(0x41, 0).number());
    ASSERT_GT(gidA, 0u);
    // The slider counts character indices from 0, not glyph ids, so its values are converted with
    // charIndexOfGid() below.
    EXPECT_EQ(form.slider.maximum(), f.glyphCount(0) - 1);
    EXPECT_FALSE(form.codeEdit.isHidden());
    EXPECT_FALSE(form.caption.isHidden());
    EXPECT_TRUE(sel.isValid());

    QSignalSpy shown(&sel, &QZOVffCharSelector::gidSelChanged);
    QSignalSpy validity(&sel, &QZOVffCharSelector::validityChanged);
    // Typing makes the selection invalid until Enter confirms it.
    form.type(form.gidEdit, QString::number(gidA), false);
    // Clearing the edit and typing each digit may all report, so only the last report is compared.
    ASSERT_GE(validity.count(), 1);
    EXPECT_FALSE(validity.last().at(0).toBool());
    QTest::keyClick(&form.gidEdit, Qt::Key_Return);
    EXPECT_TRUE(sel.isValid());
    EXPECT_EQ(form.cell.glyphId(), int(gidA));
    EXPECT_EQ(form.slider.value(), f.charIndexOfGid(gidA, 0));
    EXPECT_EQ(form.codeEdit.text(), codeText(sel, 0x41));
    // The typing, the Return and the updates of the other widgets together announce the glyph
    // once.
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.last().at(0).value<ZOVGid>().number(), gidA);

    // Typing into the code edit and deleting it all keeps the selection valid.
    form.type(form.codeEdit, QStringLiteral("4"), false);
    EXPECT_FALSE(sel.isValid());
    form.codeEdit.selectAll();
    QTest::keyClick(&form.codeEdit, Qt::Key_Backspace);
    EXPECT_TRUE(sel.isValid());

    // A code the font lacks shows the first glyph beside the typed code in
    // its canonical form.
    form.type(form.codeEdit, QStringLiteral("f"), true);
    EXPECT_EQ(form.cell.glyphId(), int(f.firstGid(0).number()));
    EXPECT_EQ(form.codeEdit.text(), codeText(sel, 0xF));
    // Makes sure that the canonical form differs from the typed one; if they were equal, the line
    // above would not prove that the edit was rewritten.
    EXPECT_NE(form.codeEdit.text(), QStringLiteral("f"));

    // A known code selects its glyph; the slider follows.
    form.type(form.codeEdit, QStringLiteral("0x42"), true);
    const int gidB = int(f.gidOfUnicode(0x42, 0).number());
    EXPECT_EQ(form.cell.glyphId(), gidB);
    EXPECT_EQ(form.gidEdit.text(), QString::number(gidB));

    // The slider moves the glyph and the edits.
    form.slider.setValue(f.charIndexOfGid(gidA, 0));
    EXPECT_EQ(form.cell.glyphId(), int(gidA));
    EXPECT_EQ(form.codeEdit.text(), codeText(sel, 0x41));
}

// The wheel over the glyph steps through the glyphs as the slider does.
TEST_F(CharSelector, TheWheelOverTheGlyphStepsTheSlider)
{
    // Fixes the step at three per notch whatever the desktop is set to, so that one notch of 120
    // moves the slider from 10 to 13 and the opposite notch brings it back.
    QApplication::setWheelScrollLines(3);
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 1);
    services.files = {&font};
    SelectorForm form;
    QZOVffCharSelector &sel = *form.selector;
    QZOVffFont &f = font;
    form.cell.show();
    form.slider.setValue(10);
    QSignalSpy shown(&sel, &QZOVffCharSelector::gidSelChanged);
    EXPECT_TRUE(turnWheel(&form.cell, -120));
    EXPECT_EQ(form.slider.value(), 13);
    EXPECT_EQ(form.cell.glyphId(), int(f.gidNumber(13, 0)));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(turnWheel(&form.cell, 120));
    EXPECT_EQ(form.cell.glyphId(), int(f.gidNumber(10, 0)));
    form.slider.setValue(0);
    // At the lower end the slider can't move any further, and the wheel event is reported as not
    // handled.
    EXPECT_FALSE(turnWheel(&form.cell, 120));
}

TEST_F(CharSelector, AnUnknownCodeKeepsAnUnencodedGlyphOnlyWithItsFlag)
{
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 1);
    services.files = {&font};
    SelectorForm form;
    QZOVffCharSelector &sel = *form.selector;
    const ZOVCodeGidList &list = sel.codeList();
    ASSERT_GT(list.count(), 0u);
    // An unencoded glyph: no entry of the list names it.
    int unencoded = -1;
    // Searches from the last glyph downwards and leaves out glyph 0. The loop ends at the first
    // glyph for which the list has no entry, shown by a negative index.
    for (int g = font.glyphCount(0) - 1; g > 0 && unencoded < 0; --g) {
        uclGid id{};
        uclGidSetNumber(&id, uint32_t(g));
        if (list.findGidFrom(id, 0) < 0)
            unencoded = g;
    }
    ASSERT_GT(unencoded, 0);
    struct Case {
        int flags;
        bool kept;
    } cases[] = {{QZOVffCharSelector::KeepUnencoded, true}, {0, false}};
    for (const Case &c : cases) {
        sel.setFlags(c.flags);
        // Set again for each case, because the typed code may have moved the selection to another
        // glyph in the round before.
        sel.setGid(uint(unencoded));
        ASSERT_EQ(form.cell.glyphId(), unencoded);
        EXPECT_TRUE(form.codeEdit.text().isEmpty());
        form.type(form.codeEdit, QStringLiteral("f"), true);
        // The typed "f" is a code the font lacks. With KeepUnencoded the glyph stays; without the
        // flag the selection leaves it.
        EXPECT_EQ(form.cell.glyphId() == unencoded, c.kept) << c.flags;
    }
}

TEST_F(CharSelector, AnotherFontKeepsTheCodeElseTheGlyphId)
{
    QZOVffOTF dejavu(QString::fromLatin1(kDejaVuSans), 1);
    QZOVffOTF mono(QString::fromLatin1(kLiberationMono), 1);
    services.files = {&dejavu, &mono};
    SelectorForm form;
    QZOVffCharSelector &sel = *form.selector;
    QSignalSpy fonts(&sel, &QZOVffCharSelector::fontSelChanged);
    form.type(form.codeEdit, QStringLiteral("0x41"), true);
    ASSERT_EQ(form.cell.glyphId(), int(static_cast<QZOVffFont &>(dejavu).gidOfUnicode(0x41, 0).number()));
    form.files.setCurrentIndex(1);
    ASSERT_EQ(fonts.count(), 1);
    EXPECT_EQ(sel.fileNode(), &mono);
    // The same character usually has different glyph ids in two fonts, so the expected id is asked
    // from the new font and not carried over.
    EXPECT_EQ(form.cell.glyphId(), int(static_cast<QZOVffFont &>(mono).gidOfUnicode(0x41, 0).number()));
    EXPECT_EQ(form.codeEdit.text(), codeText(sel, 0x41));

    // No code: the glyph id stays.
    form.codeEdit.clear();
    sel.setGid(7);
    // Cleared a second time because setGid() may write the code of glyph 7 into the edit, and a
    // code there would take precedence over the glyph id.
    form.codeEdit.clear();
    form.files.setCurrentIndex(0);
    EXPECT_EQ(form.cell.glyphId(), 7);

    // Without a font the selector shows nothing and hides the code edit.
    services.setFiles({});
    EXPECT_EQ(sel.fileNode(), nullptr);
    EXPECT_FALSE(sel.gid().isValid());
    // With no font the cell reports -1, since 0 is a real glyph id.
    EXPECT_EQ(form.cell.glyphId(), -1);
    EXPECT_TRUE(form.codeEdit.isHidden());
    EXPECT_EQ(form.slider.maximum(), 0);
}

using CharWidget = ViewerTest;

TEST_F(CharWidget, ShowsGlyphsOfItsFontAndFitsThemWithAnInset)
{
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 1);
    QZOVffCharWidget cell;
    cell.resize(200, 200);
    EXPECT_EQ(cell.windowTitle(), QStringLiteral("no file"));
    cell.setFontInfo(&font, 0u);
    EXPECT_EQ(cell.windowTitle(), cell.fontReference().fileDisplayPath() + QStringLiteral(" (read only)"));
    QSignalSpy changes(&cell, &QZOVffCharWidget::gidChanged);
    const uint gidA = uint(static_cast<QZOVffFont &>(font).gidOfUnicode(0x41, 0).number());
    cell.setCharInfo(gidA);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(cell.glyphState(), QZOVffCharacter::Loaded);
    // The same glyph again must not emit a second time.
    cell.setCharInfo(gidA);
    EXPECT_EQ(changes.count(), 1);

    // Autozoom leaves at least 5 percent around a glyph that fits.
    struct Case {
        // The inset is the zoom index itself, raised to 5 only under autozoom: index 0 gives 5,
        // index 12 stays 12, and without autozoom 0 stays 0.
        bool autozoom;
        int zoomIndex;
        int inset;
    } cases[] = {{true, 0, 5}, {true, 12, 12}, {false, 0, 0}, {false, 3, 3}};
    for (const Case &c : cases) {
        cell.setAutozoomEnabled(c.autozoom);
        // Goes through a neighbouring index first, so that the next call is a real change even if
        // the wanted index was already set.
        cell.setZoomIndex(c.zoomIndex + 1);
        cell.setZoomIndex(c.zoomIndex);
        EXPECT_EQ(cell.effectiveInset(), c.inset) << c.autozoom << " " << c.zoomIndex;
    }

    // A glyph id the font lacks and the path of the shown glyph.
    cell.setCharInfo(uint(font.glyphCount(0) + 10));
    EXPECT_EQ(cell.glyphState(), QZOVffCharacter::NotInFont);
    // Renders the cell without showing it, which runs the painting code for a glyph that is not in
    // the font.
    cell.grab();
    QSignalSpy selected(&cell, &QZOVffCharWidget::selectNode);
    cell.setCharInfo(gidA);
    cell.selectCharWidget();
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(cell.glyphNodePath(),
              static_cast<QZOVffFont &>(font).glyphPath(0, static_cast<QZOVffFont &>(font).charIndexOfGid(gidA, 0)));

    // A closed file leaves a cell without font that still paints.
    cell.forgetFileNode();
    EXPECT_EQ(cell.glyphState(), QZOVffCharacter::NoFont);
    // Without a font there is no node to select, so the count stays at one.
    cell.selectCharWidget();
    EXPECT_EQ(selected.count(), 1);
    cell.grab();
}

TEST_F(CharWidget, SwitchingContoursOffClearsTheSelection)
{
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 1);
    QZOVffCharWidget cell;
    cell.resize(100, 100);
    cell.setFontInfo(&font, 0u);
    cell.setCharInfo(uint(static_cast<QZOVffFont &>(font).gidOfUnicode(0x41, 0).number()));
    QSignalSpy contours(&cell, &QZOVffCharWidget::contoursChanged);
    // Ignored while contour selection is off.
    cell.selectContours(QZOVOutlineSelection(0, 3, QZOVOutlineSelection::Contours));
    // The ignored selection must not be announced either.
    EXPECT_EQ(contours.count(), 0);
    cell.setContoursEnabled(true);
    cell.selectContours(QZOVOutlineSelection(0, 3, QZOVOutlineSelection::Contours));
    ASSERT_EQ(contours.count(), 1);
    ASSERT_NE(cell.outline(), nullptr);
    EXPECT_EQ(cell.outline()->selection().mode(), QZOVOutlineSelection::Contours);
    EXPECT_GT(cell.outline()->selection().rangeCount(), 0);
    cell.setContoursEnabled(false);
    // Switching off drops the ranges and reports it once; switching off again below changes
    // nothing and stays silent.
    ASSERT_EQ(contours.count(), 2);
    EXPECT_EQ(cell.outline()->selection().rangeCount(), 0);
    cell.setContoursEnabled(false);
    EXPECT_EQ(contours.count(), 2);
}

} // namespace
