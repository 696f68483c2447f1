/*
 * Drives the display helpers on real widgets and compares what a user would see or what a signal
 * carries. The combo box and choice grid cases use hand-made data, while the scale and glyph name
 * cases open an installed font and take the expected numbers from fontTools. Several cases fill
 * the same widget twice, because the helpers reuse what an earlier call left behind. In those the
 * order of the calls is part of the test.
 */
#include "appfixture.h"
#include "pythonrun.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovidcombobox.h"
#include "qzovlayoutdisplayhelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QWidget>

struct DisplayHelpers : WidgetTest {
};

TEST_F(DisplayHelpers, IdComboSignalsCarryTheIdentifierFirst)
{
    QZOVIDComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(combo.id(), 0);
    combo.setId(2);
    QSignalSpy activated(&combo, &QZOVIDComboBox::activated);
    QSignalSpy highlighted(&combo, &QZOVIDComboBox::highlighted);
    // The derived class has signals of the same names with two arguments, so the cast picks the
    // one of QComboBox. Index 1 with id 2 shows the order: the id comes first, then the index.
    emit static_cast<QComboBox &>(combo).activated(1);
    emit static_cast<QComboBox &>(combo).highlighted(2);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0][0].toInt(), 2);
    EXPECT_EQ(activated[0][1].toInt(), 1);
    ASSERT_EQ(highlighted.size(), 1);
    EXPECT_EQ(highlighted[0][0].toInt(), 2);
    EXPECT_EQ(highlighted[0][1].toInt(), 2);
}

TEST_F(DisplayHelpers, GlyphChoicesOutsideTheTableAreMinusOne)
{
    // The middle row is empty, so a row that exists can still have no choice at 0. The cases step
    // past the end of a row, past the table and below zero in either index.
    const GlyphChoiceTable table = {{5, 6}, {}, {9}};
    const struct {
        int a, b, gid;
    } cases[] = {{0, 0, 5}, {0, 1, 6}, {0, 2, -1}, {1, 0, -1}, {2, 0, 9}, {3, 0, -1}, {-1, 0, -1}, {0, -1, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(glyphChoiceAt(c.a, c.b, table), c.gid) << c.a << "," << c.b;
    EXPECT_EQ(applyHintText(true), QStringLiteral("Click on values you don't want to apply."));
    EXPECT_EQ(applyHintText(false), QStringLiteral("All values match."));
}

TEST_F(DisplayHelpers, ChoiceGridReusesRowsAndHidesTheSurplus)
{
    QWidget container;
    // The helper receives just the container, so the layout has to be installed on it beforehand.
    // The container owns the grid.
    auto *grid = new QGridLayout(&container);
    (void)grid;
    GlyphChoiceTable five(5), two(2);
    // The last argument numbers the rows from the end: with five rows, row 0 shows 5 - 1 - 0 = 4.
    // The later call with false shows 0 in the same label.
    fillGlyphChoiceGrid(&five, nullptr, nullptr, &container, nullptr, true);
    auto *label0 = container.findChild<QLabel *>(QStringLiteral("label0"));
    ASSERT_NE(label0, nullptr);
    EXPECT_EQ(label0->text(), QStringLiteral("4"));
    auto *combo3 = container.findChild<QZOVIDComboBox *>(QStringLiteral("combo3"));
    ASSERT_NE(combo3, nullptr);
    EXPECT_EQ(combo3->id(), 3);
    // This entry gives the surplus combo something to lose, so the count of 0 below proves that
    // hiding a row also empties it.
    combo3->addItem(QStringLiteral("left over"));
    fillGlyphChoiceGrid(&two, nullptr, nullptr, &container, nullptr, false);
    EXPECT_EQ(container.findChild<QLabel *>(QStringLiteral("label0")), label0);
    EXPECT_EQ(label0->text(), QStringLiteral("0"));
    for (int i = 2; i < 5; ++i) {
        // Asks for isHidden because the container is never shown: isVisible would be false for the
        // rows in use as well.
        EXPECT_TRUE(container.findChild<QLabel *>(QStringLiteral("label%1").arg(i))->isHidden());
        auto *combo = container.findChild<QZOVIDComboBox *>(QStringLiteral("combo%1").arg(i));
        EXPECT_TRUE(combo->isHidden());
        EXPECT_EQ(combo->count(), 0);
    }
    EXPECT_EQ(container.findChildren<QZOVIDComboBox *>().size(), 5);
    fillGlyphChoiceGrid(nullptr, nullptr, nullptr, &container, nullptr, false);
    EXPECT_TRUE(container.isHidden());
}

TEST_F(DisplayHelpers, GlyphBoxScaleFollowsTheFontHeader)
{
    const char *path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The expected scale is the font's bounding box in units of the em, enlarged by 5 percent.
    // Nine decimals round by at most 5e-10, which stays inside the 1e-9 allowed below.
    const std::string header = runPython("import sys\nfrom fontTools.ttLib import TTFont\n"
                                         "h = TTFont(sys.argv[1])['head']\n"
                                         "print('%.9f %.9f' % ((h.yMax - h.yMin) * 1.05 / h.unitsPerEm,"
                                         " (h.xMax - h.xMin) * 1.05 / h.unitsPerEm))",
                                         {path});
    double expectedHeight = 0, expectedWidth = 0;
    ASSERT_EQ(std::sscanf(header.c_str(), "%lf %lf", &expectedHeight, &expectedWidth), 2) << header;
    QZOVffOTF file(QString::fromLatin1(path), 1);
    double height = 0, width = 0;
    glyphBoxScale(&file, 0, &height, &width);
    EXPECT_NEAR(height, expectedHeight, 1e-9);
    EXPECT_NEAR(width, expectedWidth, 1e-9);
    // Without a file both scales fall back to 1.333, and the values from the call before are
    // overwritten.
    glyphBoxScale(nullptr, 0, &height, &width);
    EXPECT_EQ(height, 1.333);
    EXPECT_EQ(width, 1.333);

    // A font without bitmaps: no table pair, a disabled combo.
    QComboBox tables;
    fillBitmapTableCombo(&tables, nullptr, &file, 0);
    EXPECT_EQ(tables.count(), 0);
    EXPECT_FALSE(tables.isEnabled());

    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
    QComboBox glyphs;
    int gid = 0;
    // The gid of 0 is not among the glyphs, so the first entry is selected and 36 is written back.
    fillGlyphCombo(&glyphs, {36, 37, 38}, font, &gid, false, false);
    ASSERT_EQ(glyphs.count(), 3);
    EXPECT_EQ(glyphs.itemText(0), QStringLiteral("A"));
    EXPECT_EQ(gid, 36);
    glyphs.setCurrentIndex(1);
    // Three old entries and two new ones make 5, so glyphs 37 and 38 appear twice, and the
    // selected "B" stays selected.
    fillGlyphCombo(&glyphs, {38, 37}, font, &gid, true, true);
    EXPECT_EQ(glyphs.count(), 5);
    EXPECT_EQ(glyphs.currentText(), QStringLiteral("B"));
    // A single glyph leaves nothing to choose, so the combo is disabled, but its gid is still
    // written back.
    fillGlyphCombo(&glyphs, {40}, font, &gid, false, false);
    EXPECT_FALSE(glyphs.isEnabled());
    EXPECT_EQ(gid, 40);
}
