/*
 * Checks the viewer of kerning pairs on real fonts: the subtables it lists, the pair it previews,
 * the advance it draws and its closing with the file. The fixture installs fake node tables first,
 * and a viewer then makes its table through them. Tests bind a font with setOTF(), select pairs in
 * the fake table, whose signal updates the preview, and read the preview back. HarfBuzz's
 * hb-shape, run as a separate process, gives the reference advances.
 */
#include "viewerfixtures.h"
#include "cmapfonts.h"
#include "nodetablefake.h"
#include "otfkerndisplay.h"
#include "qzovffcharacteritem.h"
#include "qzovffotf.h"
#include "qzovfftextview.h"
#include "realfonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <memory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

using namespace cmapfonts;

namespace {

// The instance is a plain pointer to a member of this fixture, so it must be set before a test
// builds its viewer and taken back before the fixture is destroyed.
struct KernDisplay : ViewerTest {
    FakeNodeTables tables;
    void SetUp() override
    {
        ViewerTest::SetUp();
        QZOVNodeTableServices::setInstance(&tables);
    }
    void TearDown() override
    {
        QZOVNodeTableServices::setInstance(nullptr);
        ViewerTest::TearDown();
    }
};

constexpr uint32_t kGposTag = 0x47504F53;
const char *kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

unsigned glyphOf(const QString &path, unsigned long code)
{
    FT_Face face = nullptr;
    unsigned gid = 0;
    if (FT_New_Face(processFreeTypeLibrary(), QFile::encodeName(path).constData(), 0, &face) == 0) {
        gid = FT_Get_Char_Index(face, code);
        FT_Done_Face(face);
    }
    return gid;
}

// HarfBuzz's advances of the glyphs of the text, in font units.
QList<int> hbAdvances(const QString &path, const QString &text, bool kerning)
{
    QProcess hb;
    QStringList args{QStringLiteral("--no-glyph-names"), QStringLiteral("--no-clusters")};
    if (!kerning)
        args << QStringLiteral("--features=-kern");
    args << path << text;
    hb.start(QStringLiteral("hb-shape"), args);
    hb.waitForFinished(30000);
    const QString out = QString::fromUtf8(hb.readAllStandardOutput());
    QList<int> advances;
    // Without names and clusters the output reads like [36+1400|57+1300], so each number after a
    // plus sign is one glyph's advance. If hb-shape did not run, the list is empty, and the
    // caller's check of its size stops the test.
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("\\+(-?[0-9]+)")).globalMatch(out);
    while (it.hasNext())
        advances << it.next().captured(1).toInt();
    return advances;
}

// NAN for a missing item makes each later comparison fail, where 0 could pass for a position.
double itemX(OTFKernDisplay &viewer, int row, int column)
{
    QZOVffCharacterItem *item = viewer.m_text_view->itemText()->item(QZOVffItemText::Selection(row, column));
    return item ? item->scenePos().x() : NAN;
}

TEST_F(KernDisplay, SubtablesAndPairsOfEachFont)
{
    QTemporaryDir dir;
    // With one subtable there is nothing to choose, so the combo is filled but disabled; five
    // enable it, and none leaves it empty and disabled.
    struct Case {
        QString path;
        int subtables;
        bool enabled;
    } cases[] = {
        {QString::fromLatin1(kDejaVuBold), 1, false},
        {QString::fromLatin1(kFreeSerif), 5, true},
        {fontWithoutTable(dir, kDejaVuBold, 0x6B65726E, "nokern.ttf"), 0, false},
        {fontWithoutTable(dir, kCmapSource, kCmapTag, "nocmap.ttf"), 0, false},
    };
    for (const Case &c : cases) {
        QZOVffOTF file(c.path, 1);
        OTFKernDisplay viewer;
        viewer.setOTF(&file, 0);
        EXPECT_EQ(viewer.m_subtable_combo->count(), c.subtables) << c.path.toStdString();
        EXPECT_EQ(viewer.m_subtable_combo->isEnabled(), c.enabled) << c.path.toStdString();
        if (c.subtables > 0) {
            EXPECT_EQ(viewer.m_subtable_combo->itemText(0), QStringLiteral("Subtable 0"));
            // The first pair is previewed.
            EXPECT_GE(viewer.previewLeft(), 0) << c.path.toStdString();
            EXPECT_GE(viewer.previewRight(), 0) << c.path.toStdString();
            EXPECT_TRUE(static_cast<FakeNodeTable *>(viewer.tableWidget())->shownPath.endsWith("KerningPairs"));
        } else {
            EXPECT_EQ(viewer.previewLeft(), -1);
            EXPECT_EQ(viewer.previewRight(), -1);
        }
        EXPECT_FALSE(viewer.m_ttc_group->isVisibleTo(&viewer));
    }
    OTFKernDisplay unbound;
    EXPECT_EQ(unbound.m_subtable_combo->count(), 0);
    EXPECT_EQ(unbound.previewLeft(), -1);
}

TEST_F(KernDisplay, OnlyOnePairIsPreviewed)
{
    QZOVffOTF file(QString::fromLatin1(kDejaVuBold), 1);
    OTFKernDisplay viewer;
    viewer.setOTF(&file, 0);
    auto *table = static_cast<FakeNodeTable *>(viewer.tableWidget());
    const QByteArray path = viewer.pairs().node()->nodePath();
    // A preview needs exactly one selected pair: a range, two single pairs or no selection clear
    // it, and the last case shows that it comes back.
    struct Case {
        const char *ranges;
        bool pair;
    } cases[] = {{"3", true}, {"3-4", false}, {"1,5", false}, {"", false}, {"7", true}};
    for (const Case &c : cases) {
        table->chooseRanges(path, c.ranges);
        EXPECT_EQ(viewer.previewLeft() >= 0, c.pair) << c.ranges;
        if (c.pair) {
            const int i = atoi(c.ranges);
            EXPECT_EQ(viewer.previewLeft(), viewer.pairs().childXNode(i, "left").intValue());
            EXPECT_EQ(viewer.previewValue(), viewer.pairs().childXNode(i, "value").intValue());
        }
    }
}

TEST_F(KernDisplay, ThePreviewedAdvanceIsHarfBuzzs)
{
    // Without GPOS, HarfBuzz kerns with the 'kern' table.
    QTemporaryDir dir;
    const QString path = fontWithoutTable(dir, kDejaVuBold, kGposTag, "kernonly.ttf");
    QZOVffOTF file(path, 1);
    OTFKernDisplay viewer;
    viewer.setOTF(&file, 0);
    auto *table = static_cast<FakeNodeTable *>(viewer.tableWidget());
    const int a = int(glyphOf(path, 'A')), v = int(glyphOf(path, 'V'));
    ASSERT_GT(a, 0);
    int found = -1;
    for (int i = 0; i < viewer.pairs().itemCount() && found < 0; ++i)
        if (viewer.pairs().childXNode(i, "left").intValue() == a && viewer.pairs().childXNode(i, "right").intValue() == v)
            found = i;
    ASSERT_GE(found, 0);
    table->choose(viewer.pairs().node()->nodePath(), found, found);
    ASSERT_NE(viewer.previewValue(), 0);
    const QList<int> plain = hbAdvances(path, QStringLiteral("AV"), false);
    const QList<int> kerned = hbAdvances(path, QStringLiteral("AV"), true);
    ASSERT_EQ(plain.size(), 2);
    ASSERT_EQ(kerned.size(), 2);
    // HarfBuzz shares the value out between the two glyphs; the pair's
    // advance grows by all of it.
    const int kerning = kerned[0] + kerned[1] - plain[0] - plain[1];
    // As an example, plain advances 1400 and 1300 against kerned 1350 and 1250 give a kerning of
    // -100.
    EXPECT_EQ(kerning, viewer.previewValue());
    // The right glyph of the kerned row stands the value further from its left glyph.
    const double unkernedStep = itemX(viewer, 0, 1) - itemX(viewer, 0, 0);
    const double kernedStep = itemX(viewer, 1, 1) - itemX(viewer, 1, 0);
    ASSERT_GT(unkernedStep, 0);
    // The scene's scale is not known here, so a ratio is compared: with an advance of 1400 and a
    // kerning of -100 it is 1300 / 1400, about 0.929.
    EXPECT_NEAR(kernedStep / unkernedStep, double(plain[0] + kerning) / plain[0], 1e-3);
    EXPECT_DOUBLE_EQ(itemX(viewer, 0, 0), itemX(viewer, 1, 0));
}

} // namespace

namespace {

TEST_F(KernDisplay, TheViewerClosesWhenItsFileGoes)
{
    auto file = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuBold), 1);
    QPointer<OTFKernDisplay> viewer = new OTFKernDisplay(nullptr, Qt::Window);
    // With this attribute closing the viewer also deletes it, so it has to be on the heap, and the
    // QPointer turns null when it goes.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setOTF(file.get(), 0);
    viewer->show();
    ASSERT_GE(viewer->previewLeft(), 0);
    // A change of a pair refreshes the preview.
    const QByteArray pair = viewer->pairs().node()->nodePath() + "#0/value";
    // Pair 0 is the one previewed after setOTF(); taking 11 off makes the new value differ from
    // the old, so a preview that was not refreshed would be seen.
    ASSERT_TRUE(file->setIntValue(pair.constData(), viewer->previewValue() - 11, true));
    QZOVffXNode value = viewer->pairs().childXNode(0, "value");
    EXPECT_EQ(viewer->previewValue(), value.intValue());
    file.reset();
    // Closing only posts the deletion, and no event loop runs here to carry it out, so the posted
    // event is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
}

} // namespace
