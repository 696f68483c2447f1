/*
 * Drives OTFGlyfDisplay windows over real and generated fonts and checks that the glyph area, code
 * field, glyph id box, code list and title agree on the glyph shown. A typical case binds a file
 * with setOTF, picks a glyph list through m_code_combo and then moves by typed code, list index,
 * glyph id or wheel. Entry 0 of that combo is the plain glyph id list, so cmap subtable n sits at
 * entry n + 1. Files on the stack are declared before the viewers bound to them, so the viewer
 * goes first; one case destroys the file first to test that order. Saved edits are read back with
 * fontTools, not with the code being tested.
 */
#include "cmapviewfixtures.h"
#include "realfonts.h"
#include "otfcodewidget.h"
#include "otfglyfdisplay.h"
#include "qzovffotf.h"
#include "qzovvalidator.h"

#include "qzovsettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <memory>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTemporaryDir>

using namespace cmapfonts;

namespace {

using GlyfDisplay = ViewerTest;

// One value fontTools computes from a font, for checking saved files.
QString fontToolsValue(const QString &path, const QString &expression)
{
    // The expression is pasted into the script as Python source, while the path travels as an
    // argument of its own and needs no quoting. Only standard output is read, so a script that
    // fails returns an empty string; callers that compare two results must first check that one is
    // not empty.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\n"
                                                       "f = TTFont(sys.argv[1])\nprint(%1)\n")
                                            .arg(expression),
                  path});
    // Blocks for at most 60 seconds. After a timeout, whatever was printed so far is still
    // returned.
    python.waitForFinished(60000);
    // Trimming removes the newline that print adds, so "1234\n" compares equal to "1234".
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// Reads the glyph from the scroll area that displays it, not from the id box, so that the tests
// can compare the two.
int shownGlyph(OTFGlyfDisplay &viewer)
{
    return viewer.m_CharScroll->charIndex();
}

TEST_F(GlyfDisplay, EachGlyphListSetsTheCodeFieldsType)
{
    QTemporaryDir dir;
    QZOVffOTF file(fontWithCmap(dir, threeSubtables()), 1);
    OTFGlyfDisplay viewer;
    viewer.setOTF(&file, 0);
    // The glyph id list plus three subtables. The loop below selects entries up to 3, so a shorter
    // list has to stop the test here.
    ASSERT_EQ(viewer.m_code_combo->count(), 4);
    EXPECT_EQ(viewer.m_code_combo->itemText(0), QStringLiteral("Glyph Index (GID)"));
    // The viewer is never shown in this case, and isVisible() would be false for any child of it.
    // isVisibleTo() tells whether the group would appear if the viewer did.
    EXPECT_FALSE(viewer.m_ttc_groupbox->isVisibleTo(&viewer));
    EXPECT_EQ(viewer.windowTitle().contains(QStringLiteral("Glyph Viewer")), true);
    struct Case {
        int entry;
        int type;
        bool hex;
        int accepted;
        // A code just outside the list's range, or -1 where no refused code is tried.
        int refused;
    } cases[] = {
        {0, QZOVValidator::VT_USHORT, false, 0, 70000},
        {1, QZOVValidator::VT_USHORT, true, 0xFFFF, 0x10000},
        // A format 0 subtable takes the codes 0-255.
        {2, QZOVValidator::VT_BYTE, true, 255, 256},
        {3, QZOVValidator::VT_ULONG, true, 0x1F600, -1},
    };
    for (const Case &c : cases) {
        viewer.m_code_combo->setCurrentIndex(c.entry);
        EXPECT_EQ(viewer.hasList(), c.entry > 0) << c.entry;
        EXPECT_EQ(viewer.codeValidator()->type(), c.type) << c.entry;
        EXPECT_EQ(viewer.codeValidator()->isHexMode(), c.hex) << c.entry;
        // The subtable index is one less than the combo position: entry 3 is subtable 2, and the
        // glyph id list gives -1.
        EXPECT_EQ(viewer.encodingIndex(), c.entry - 1) << c.entry;
        EXPECT_FALSE(viewer.m_varsel_edit->isEnabled()) << c.entry;
        if (c.entry > 0) {
            int lo = 0, hi = 0;
            // The bounds come back through the two references. For entry 1 the pair 0xFFFF and
            // 0x10000 tests both sides of the upper bound.
            viewer.codeValidator()->range(lo, hi);
            EXPECT_LE(lo, c.accepted);
            if (c.refused >= 0)
                EXPECT_EQ(viewer.codeValidator()->isIntInRange(c.refused), false) << c.entry;
            EXPECT_TRUE(viewer.codeValidator()->isIntInRange(c.accepted)) << c.entry;
        }
    }
}

// The wheel over the glyph steps through the glyph list, once the glyph
// has nothing left to scroll in its area.
TEST_F(GlyfDisplay, TheWheelOverTheGlyphStepsThroughTheList)
{
    // Fixes the step for the whole application, so the expected positions don't depend on desktop
    // settings. One notch is a delta of 120 and moves three entries.
    QApplication::setWheelScrollLines(3);
    QZOVffOTF file(QString::fromLatin1(kDejaVuSans), 1);
    OTFGlyfDisplay viewer;
    viewer.setOTF(&file, 0);
    viewer.resize(800, 600);
    viewer.show();
    // The pending show and layout events must run first, because the scroll range of the glyph
    // area depends on its real size.
    QCoreApplication::processEvents();
    viewer.m_codeScroll->setValue(5);
    const int before = shownGlyph(viewer);
    QWidget *area = viewer.m_CharScroll->viewport();
    // A glyph larger than its area scrolls there first.
    QScrollBar *inner = viewer.m_CharScroll->verticalScrollBar();
    // At its maximum the inner bar can't take a downward turn, so the wheel reaches the list: one
    // notch moves it from 5 to 8. The upward turn needs the bar at its minimum for the same
    // reason.
    inner->setValue(inner->maximum());
    EXPECT_TRUE(turnWheel(area, -120));
    EXPECT_EQ(viewer.m_codeScroll->value(), 8);
    EXPECT_NE(shownGlyph(viewer), before);
    inner->setValue(inner->minimum());
    // Three notches up are nine entries, and 8 - 9 lies below the list, so the position stops at
    // 0.
    EXPECT_TRUE(turnWheel(area, 360));
    EXPECT_EQ(viewer.m_codeScroll->value(), 0);
}

TEST_F(GlyfDisplay, TypedCodesShowTheirGlyphOrSayTheyAreUnmapped)
{
    QTemporaryDir dir;
    QZOVffOTF file(fontWithCmap(dir, threeSubtables()), 1);
    OTFGlyfDisplay viewer;
    viewer.show();
    viewer.setOTF(&file, 0);
    // The rows run in order on one viewer, and the order matters: "99999" expects glyph 5 only
    // because the row before it left glyph 5 showing. Unmapped codes are expected to show glyph 0.
    struct Case {
        int entry;
        const char *typed;
        int glyph;
        bool unmapped;
    } cases[] = {
        {0, "5", 5, false},
        // Beyond the last glyph id: ignored, glyph 5 stays.
        {0, "99999", 5, false},
        {1, "0x41", 68, false},
        {1, "0x2603", 0, true},
        {3, "0x1F600", 68, false},
        {3, "0x1F601", 0, true},
    };
    for (const Case &c : cases) {
        if (viewer.m_code_combo->currentIndex() != c.entry)
            viewer.m_code_combo->setCurrentIndex(c.entry);
        typeInto(viewer.m_code_edit, QString::fromLatin1(c.typed));
        // The glyph area, the id box and the code list are separate widgets; one typed code has to
        // bring all three to the same glyph.
        EXPECT_EQ(shownGlyph(viewer), c.glyph) << c.typed;
        EXPECT_EQ(viewer.m_gidSpinBox->value(), c.glyph) << c.typed;
        EXPECT_EQ(viewer.m_CodeWidget->charIndex(), c.glyph) << c.typed;
        // The title names the glyph shown, and says when the code maps to none.
        EXPECT_TRUE(viewer.windowTitle().contains(QStringLiteral(" - %1").arg(c.glyph))) << c.typed;
        EXPECT_EQ(viewer.windowTitle().contains(QStringLiteral("not mapped")), c.unmapped) << c.typed;
    }
}

TEST_F(GlyfDisplay, IndicesOutsideTheLoadedListAreRefused)
{
    QTemporaryDir dir;
    QZOVffOTF file(fontWithCmap(dir, threeSubtables()), 1);
    OTFGlyfDisplay viewer;
    viewer.setOTF(&file, 0);
    viewer.m_code_combo->setCurrentIndex(3);
    // With two entries, only the indices 0 and 1 are valid.
    ASSERT_EQ(viewer.entryCount(), 2);
    viewer.setCodeIndex(1);
    // The expected text is built by the viewer's own validator, so the check doesn't fix how a
    // code is spelled.
    EXPECT_EQ(viewer.m_code_edit->text(), viewer.codeValidator()->intToText(0x1F600));
    const QString title = viewer.windowTitle();
    // One past the end, below the start and far beyond. A refused index must leave glyph, title
    // and scroll position as setCodeIndex(1) set them; clamping 2 to 1 would look the same, but
    // clamping -1 to 0 would move the scroll bar.
    for (int n : {2, -1, 1000000}) {
        viewer.setCodeIndex(n);
        EXPECT_EQ(shownGlyph(viewer), 68) << n;
        EXPECT_EQ(viewer.windowTitle(), title) << n;
        EXPECT_EQ(viewer.m_codeScroll->value(), 1) << n;
    }
}

TEST_F(GlyfDisplay, SelectorListsPreferTheShownGlyphsEntries)
{
    QTemporaryDir dir;
    // Code 0x41 has two entries in the format 14 subtable: glyph 70 under selector 0xFE00 and
    // glyph 68 under 0xFE01. The code alone is therefore ambiguous, and the glyph on show has to
    // decide.
    QZOVffOTF file(fontWithCmap(dir, cmapOf({{3, 1, format4(0x20, 0x7E, 3)},
                                             {0, 5, format14({{0xFE00, {{0x41, 70}}}, {0xFE01, {{0x41, 68}}}})}})),
                   1);
    OTFGlyfDisplay viewer;
    viewer.show();
    viewer.setOTF(&file, 0);
    viewer.m_code_combo->setCurrentIndex(2);
    ASSERT_EQ(viewer.selectorSize(), 3);
    EXPECT_TRUE(viewer.m_varsel_edit->isEnabled());
    struct Case {
        int glyph;
        uint32_t code, selector;
    } cases[] = {{68, 0x41, 0xFE01}, {70, 0x41, 0xFE00}};
    for (const Case &c : cases) {
        // Goes from glyph to code: asking for glyph 68 must find the 0xFE01 entry, although the
        // 0xFE00 entry for the same code comes first in the table.
        viewer.setCharInfo(c.glyph);
        EXPECT_EQ(shownGlyph(viewer), c.glyph);
        EXPECT_EQ(viewer.m_code_edit->text(), viewer.codeValidator()->intToText(int(c.code))) << c.glyph;
        bool ok = false;
        // Base 16 accepts the 0x prefix. Text that doesn't parse gives 0, which matches neither
        // selector.
        EXPECT_EQ(uint32_t(viewer.m_varsel_edit->text().toUInt(&ok, 16)), c.selector) << c.glyph;
    }
    // The code alone keeps the shown glyph's entry; with a selector, that entry.
    typeInto(viewer.m_code_edit, QStringLiteral("0x41"));
    // The loop ended on glyph 70, so 0x41 without a new selector must stay there and not jump to
    // 68.
    EXPECT_EQ(shownGlyph(viewer), 70);
    // The selector goes in before the code is typed, so that the lookup started by typing finds
    // both.
    viewer.m_varsel_edit->setText(QStringLiteral("0xFE01"));
    typeInto(viewer.m_code_edit, QStringLiteral("0x41"));
    EXPECT_EQ(shownGlyph(viewer), 68);
}

// The same five labels and fields serve both outline kinds: one font is expected to show bounding
// box names and a 'post' name, the other side names and a 'CFF ' id.
TEST_F(GlyfDisplay, OutlineKindsLabelAndBindTheirFields)
{
    struct Case {
        const char *path;
        const char *labels[5];
        bool adwFilled;
    } cases[] = {
        {kDejaVuSans, {"xMin:", "yMin:", "xMax:", "yMax:", "'post' name:"}, true},
        {kFreeSerif, {"left:", "bottom:", "right:", "top:", "'CFF ' id:"}, true},
    };
    for (const Case &c : cases) {
        QZOVffOTF file(QString::fromLatin1(c.path), 1);
        OTFGlyfDisplay viewer;
        viewer.setOTF(&file, 0);
        viewer.setCharInfo(36);
        QLabel *labels[] = {viewer.m_xmin_label, viewer.m_ymin_label, viewer.m_xmax_label, viewer.m_ymax_label,
                            viewer.m_psname_label};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(labels[i]->text(), QString::fromLatin1(c.labels[i])) << c.path;
        EXPECT_EQ(!viewer.m_advw_edit->text().isEmpty(), c.adwFilled) << c.path;
        EXPECT_FALSE(viewer.m_xmax_edit->text().isEmpty()) << c.path;
        EXPECT_FALSE(viewer.m_psname_edit->text().isEmpty()) << c.path;
    }
}

TEST_F(GlyfDisplay, EditsThroughTheViewerReachTheSavedFont)
{
    QTemporaryDir dir;
    // The edits work on a copy in the temporary directory, so the installed font is left alone.
    const QString source = copyInto(dir, kDejaVuSans);
    const QString saved = dir.filePath(QStringLiteral("saved.ttf"));
    {
        // File and viewer live in this inner block, so both are gone before fontTools opens the
        // saved font.
        QZOVffOTF file(source, 3);
        OTFGlyfDisplay viewer;
        viewer.show();
        viewer.setOTF(&file, 0);
        viewer.setCharInfo(36);
        ASSERT_EQ(shownGlyph(viewer), 36);
        typeInto(viewer.m_advw_edit, QStringLiteral("1234"));
        // A code for the glyph in the first Unicode BMP subtable.
        OTFSubCodeWidget *row = nullptr;
        // Takes the first row with a 3 in its label, an enabled combo and no selector part. The
        // getcmap(3,1) lookup on the saved font later confirms that the new code went into the
        // intended subtable.
        for (OTFSubCodeWidget *r : viewer.m_CodeWidget->rows())
            if (!row && r->label()->text().contains(QStringLiteral("3")) && r->codeCombo()->isEnabled() &&
                !r->hasSelectorPart())
                row = r;
        ASSERT_TRUE(row);
        QLineEdit *edit = row->codeCombo()->lineEdit();
        edit->setFocus();
        // With the old text selected, the typed code replaces it instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("0xE123"));
        QTest::keyClick(edit, Qt::Key_Return);
        // Deferred deletions otherwise wait for an event loop, which this test doesn't run. Don't
        // use row or edit after this point, since the entry may have rebuilt the rows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(file.isChanged());
        // 1 is a whole write.
        EXPECT_EQ(file.saveAs(saved), 1);
    }
    const QString name = fontToolsValue(saved, QStringLiteral("f.getGlyphOrder()[36]"));
    // A failed script also yields an empty string, and the cmap comparison below would then pass
    // with two empty strings.
    ASSERT_FALSE(name.isEmpty());
    // fontTools keys its metrics by glyph name, hence the detour through the glyph order. Element
    // 0 of an hmtx entry is the advance width, element 1 the left side bearing.
    EXPECT_EQ(fontToolsValue(saved, QStringLiteral("f['hmtx'][f.getGlyphOrder()[36]][0]")), QStringLiteral("1234"));
    EXPECT_EQ(fontToolsValue(saved, QStringLiteral("f['cmap'].getcmap(3,1).cmap.get(0xE123)")), name);
    EXPECT_TRUE(otsAccepts(saved));
}

TEST_F(GlyfDisplay, FontsWithoutCodesStillShowGlyphs)
{
    QTemporaryDir dir;
    const auto fonts = codelessFonts(dir);
    struct Case {
        CodelessFont font;
        // The expected number of glyph lists, where 1 means the glyph id list alone. -1 leaves the
        // number unchecked.
        int entries;
        bool ttcShown;
    } cases[] = {
        {fonts[0], 1, false},
        {fonts[1], 1, false},
        {fonts[2], 2, false},
        {fonts[3], -1, true},
    };
    for (const Case &c : cases) {
        QZOVffOTF file(c.font.path, 1);
        OTFGlyfDisplay viewer;
        viewer.setOTF(&file, uint(c.font.fontIndex));
        if (c.entries >= 0)
            EXPECT_EQ(viewer.m_code_combo->count(), c.entries) << c.font.path.toStdString();
        EXPECT_EQ(viewer.m_ttc_groupbox->isVisibleTo(&viewer), c.ttcShown) << c.font.path.toStdString();
        // Each list gets an index, a glyph and a code, whether or not it can resolve them. The
        // only demand is that the viewer survives and still shows a valid glyph id.
        for (int e = 0; e < viewer.m_code_combo->count(); ++e) {
            viewer.m_code_combo->setCurrentIndex(e);
            viewer.setCodeIndex(0);
            viewer.setCharInfo(3);
            viewer.m_code_edit->setText(QStringLiteral("0x41"));
            // setText() sends no key events, so the lookup is started by hand.
            viewer.updateCode();
            EXPECT_GE(shownGlyph(viewer), 0);
        }
        if (c.ttcShown)
            viewer.setFontIndex(0);
    }
    // Without a file the calls must do nothing harmful, and the glyph id entry stays as the only
    // list.
    OTFGlyfDisplay unbound;
    unbound.setOTF(nullptr, 0);
    unbound.setCodeIndex(3);
    unbound.updateCode();
    EXPECT_EQ(unbound.m_code_combo->count(), 1);
}

TEST_F(GlyfDisplay, SubtableChangesRefillOrReloadOnlyWhatTheyTouch)
{
    QTemporaryDir dir;
    QZOVffOTF file(fontWithCmap(dir, threeSubtables()), 3);
    OTFGlyfDisplay viewer;
    viewer.setOTF(&file, 0);
    // Entry 3 shows subtable List#2, so paths below List#2 concern the list on show and paths
    // below List#0 don't.
    viewer.m_code_combo->setCurrentIndex(3);
    ASSERT_EQ(viewer.entryCount(), 2);
    // A new entry in the shown subtable reloads its list.
    ASSERT_TRUE(file.setIntValue("/OTF/cmap/List#2/GlyphMapping#0/GID", 69, true));
    // watchFormat() is called directly with the path of the change. The edit altered an existing
    // mapping, so the count stays 2 and only the glyph of entry 0 becomes 69.
    viewer.watchFormat("/OTF/cmap/List#2/GlyphMapping");
    EXPECT_EQ(viewer.entryCount(), 2);
    viewer.setCodeIndex(0);
    EXPECT_EQ(shownGlyph(viewer), 69);
    // A change of another subtable's mapping leaves the list as it is.
    viewer.watchFormat("/OTF/cmap/List#0/GlyphMapping");
    EXPECT_EQ(viewer.m_code_combo->currentIndex(), 3);
    const QString text = viewer.m_code_combo->currentText();
    // The platform id itself was not altered, so the entry must read the same after this notice.
    viewer.watchFormat("/OTF/cmap/List#2/platformID");
    EXPECT_EQ(viewer.m_code_combo->currentText(), text);
}

} // namespace

namespace {

TEST_F(GlyfDisplay, ASeriousChangeRebindsAndTheViewerStillClosesWithItsFile)
{
    QTemporaryDir dir;
    auto file = std::make_unique<QZOVffOTF>(fontWithCmap(dir, threeSubtables()), 1);
    // The viewer must be on the heap, because WA_DeleteOnClose makes Qt delete it. The QPointer
    // turns null when that happens, which is what the last check reads.
    QPointer<OTFGlyfDisplay> viewer = new OTFGlyfDisplay(nullptr, Qt::Window);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setOTF(file.get(), 0);
    // destroyed() is sent from the QObject destructor, when the font part of the object is already
    // gone. Nothing that runs during close() may call into the file any more.
    QObject::connect(file.get(), &QObject::destroyed, viewer.data(), &QWidget::close);
    viewer->show();
    // Moves away from entry 0 first, so that the return to it shows that the viewer was rebound.
    viewer->m_code_combo->setCurrentIndex(1);
    viewer->watchFormat("/OTF/cmap");
    // Rebound: the selector is back at the glyph ids.
    EXPECT_EQ(viewer->m_code_combo->currentIndex(), 0);
    EXPECT_EQ(viewer->m_code_combo->count(), 4);
    file.reset();
    // The close only schedules the deletion, so the deferred delete has to be delivered before the
    // pointer can be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
}

TEST_F(GlyfDisplay, AnotherFontOfTheCollectionKeepsTheSubtableAndTheCode)
{
    QZOVffOTF file(QString::fromLatin1(kUmingCollection), 1);
    OTFGlyfDisplay viewer;
    viewer.show();
    viewer.setOTF(&file, 0);
    EXPECT_TRUE(viewer.m_ttc_groupbox->isVisibleTo(&viewer));
    // Entry 1 is selected next, so the collection's first font needs at least one subtable.
    ASSERT_GT(viewer.m_code_combo->count(), 1);
    viewer.m_code_combo->setCurrentIndex(1);
    // Kept as text, not as an index, so the check holds even if the other font lists its subtables
    // in another order.
    const QString subtable = viewer.m_code_combo->currentText();
    typeInto(viewer.m_code_edit, QStringLiteral("0x41"));
    ASSERT_FALSE(viewer.m_code_edit->text().isEmpty());
    viewer.setFontIndex(1);
    EXPECT_EQ(viewer.fontIndex(), 1u);
    EXPECT_EQ(viewer.m_code_combo->currentText(), subtable);
    // The same code, looked up in the other font.
    EXPECT_EQ(viewer.codeValidator()->textToInt(viewer.m_code_edit->text()), 0x41);
    // Glyph 0 would mean that the code found no mapping in the other font.
    EXPECT_GT(viewer.m_gidSpinBox->value(), 0);
    EXPECT_EQ(viewer.m_CharScroll->charIndex(), viewer.m_gidSpinBox->value());
    EXPECT_TRUE(viewer.windowTitle().contains(QStringLiteral(" - %1").arg(viewer.m_gidSpinBox->value())));
}

TEST_F(GlyfDisplay, StoredSettingsComeBackOnlyWhereTheyExist)
{
    // Starts without settings left by earlier cases; the clear at the end keeps 96 and the outline
    // flag from reaching later ones.
    QZOVSettings::clear();
    {
        OTFGlyfDisplay fresh;
        // No stored show flags: the boxes keep their defaults.
        EXPECT_TRUE(fresh.m_image_checkbox->isChecked());
        EXPECT_FALSE(fresh.m_outline_checkbox->isChecked());
        EXPECT_EQ(fresh.m_ppem_spinbox->value(), 160);
        // Both values differ from the defaults just checked, so the second viewer can show them
        // only if they were stored and read back.
        fresh.m_outline_checkbox->setChecked(true);
        fresh.m_ppem_spinbox->setValue(96);
        fresh.exchangeSettings(true);
    }
    OTFGlyfDisplay again;
    EXPECT_TRUE(again.m_outline_checkbox->isChecked());
    EXPECT_EQ(again.m_ppem_spinbox->value(), 96);
    // The mask looks at this bit alone, whatever the other boxes contribute to the flags.
    EXPECT_EQ(again.currentShowFlags() & 0x2, 0x2u);
    QZOVSettings::clear();
}

} // namespace
