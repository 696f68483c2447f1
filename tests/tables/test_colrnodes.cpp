/*
 * Checks how a font's COLR and CPAL tables are shown as a node tree, edited through it and written
 * back. Byte tables built by fixture helpers are put into a copy of DejaVuSans in a temporary
 * directory, and Opened loads that font and reaches nodes by path, where "#n" picks an item of a
 * list. Tests that save then read the tables from disk and compare them byte for byte with
 * expected ones, some also through fontTools or the otsAccepts check. A nested list such as the
 * layers shows the items of its parent's current item, so the order of lookups, fixups and edits
 * matters.
 */
#include "colrfixtures.h"
#include "fontbytes.h"
#include "fontcopies.h"
#include "fonttoolsxml.h"
#include "nodefixtures.h"
#include "qzovclipboard.h"
#include "qzovffcolrnodes.h"
#include "qzovffotf.h"
#include "qzovffselection.h"
#include "qzovffvalue.h"
#include "sfntnum.h"
#include "zovalloc.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace {

// Passes the size explicitly, so zero bytes inside a table don't end the copy early. The result
// owns its own bytes.
QByteArray asQt(const Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// DejaVuSans with both colour tables; an empty table is left out.
QString fontWithColor(const QTemporaryDir &dir, const char *name, const Bytes &colr, const Bytes &cpal)
{
    // The tables go in one after the other: half.ttf gets COLR, and the final font is made from
    // half.ttf by adding CPAL. Calls with the same directory share the half.ttf name, so only the
    // returned path should be kept.
    const QString half = fontWithTable(dir, kDejaVuSans, "half.ttf", kTagCOLR, asQt(colr));
    return fontWithTable(dir, QFile::encodeName(half).constData(), name, kTagCPAL, asQt(cpal));
}

// Members are built in order and destroyed in reverse, so the capture is running before the font
// loads and ends after it closes. Moving out below file would lose the messages posted while
// loading.
struct Opened {
    StdoutCapture out;
    QZOVffOTF file;
    explicit Opened(const QString &path) : file(path) {}
    // Gives null when the path leads to no node or to one that isn't a colour list, which is why
    // tests assert on the result before using it.
    QZOVffColorList *list(const char *path) { return qobject_cast<QZOVffColorList *>(file.findNode(path)); }
    int value(const QByteArray &path) { return file.intValue(path.constData()); }
    void save()
    {
        // Writes changed tables back to the font at its own path. A non-zero status fails the test
        // and prints what was captured up to then.
        file.storeChildren();
        EXPECT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
};

// Bytes are in the order blue, green, red, alpha, so kRed has its 255 in third place and kBlue in
// first. The alphas differ, so a mix-up of channels or colours shows up in comparisons.
const Color kRed{0, 0, 255, 255}, kGreen{0, 128, 0, 200}, kBlue{255, 0, 0, 128}, kGrey{1, 2, 3, 4};
// The colour that palettes are filled up with when they have to become longer: mid grey, fully
// opaque.
const Color kDefault{127, 127, 127, 255};

// Base glyphs are given as glyph, first layer, layer count; layers as glyph, palette index. Glyph
// 36 owns layers 0 and 1 (glyphs 37 and 38), and glyph 68 owns layer 2 (glyph 69).
Bytes sampleColr()
{
    return colrTable({{36, 0, 2}, {68, 2, 1}}, {{37, 0}, {38, 1}, {69, 1}});
}

Bytes sampleCpal()
{
    return cpalPalettes({{kRed, kGreen}, {kBlue, kGrey}});
}

// Reads the GID column by selecting one item after another, so it moves the list's current item.
// Lookups that follow must name their item with "#n" again. A missing list gives an empty vector.
std::vector<int> glyphsOf(Opened &o)
{
    std::vector<int> out;
    QZOVffColorList *list = o.list("/OTF/COLR/BaseGlyphRecords");
    for (uint32_t i = 0; list && i < list->count(); ++i)
        out.push_back(list->selectListItem(int(i), "GID").toInt());
    return out;
}

// Blue, green, red, alpha of one colour as the tree shows it.
Color colorAt(Opened &o, int palette, int index)
{
    // Naming both the palette and the colour selects them on the way, so the result doesn't depend
    // on what was current before. The braces follow the stored byte order, not the column order of
    // the tree.
    const QByteArray at = "/OTF/CPAL/Struct/palettes#" + QByteArray::number(palette) + "/colorRecords#"
                          + QByteArray::number(index) + "/";
    return Color{uint8_t(o.value(at + "blue")), uint8_t(o.value(at + "green")), uint8_t(o.value(at + "red")),
                 uint8_t(o.value(at + "alpha"))};
}

uint32_t paletteSize(Opened &o, int palette)
{
    // A missing list gives 0xFFFFFFFF rather than 0, so it can't be mistaken for an empty palette.
    QZOVffColorList *colors =
        o.list(("/OTF/CPAL/Struct/palettes#" + QByteArray::number(palette) + "/colorRecords").constData());
    return colors ? colors->count() : 0xFFFFFFFFu;
}

// Adds copies of items first to last: growing 2 to 3 in a list of four gives six. On an empty
// list, -1 and -1 create a first item instead. Mode 1 leaves the other palettes at their sizes and
// base glyphs in their order.
bool grow(QZOVffColorList *list, int first, int last, int fixupMode)
{
    return list && list->growSelection(QZOVffSelection(list->basePath(), first, last), fixupMode, true);
}

} // namespace

TEST(ColrNodes, TreeShowsBaseGlyphsLayersAndPalettesByTheirNames)
{
    QTemporaryDir dir;
    Opened o(fontWithColor(dir, "colr.ttf", sampleColr(), sampleCpal()));
    auto *colr = qobject_cast<QZOVffCOLR2Node *>(o.file.findNode("/OTF/COLR"));
    auto *cpal = qobject_cast<QZOVffCPAL2Node *>(o.file.findNode("/OTF/CPAL"));
    ASSERT_TRUE(colr && cpal);
    // The table nodes can be removed and copied but not grown; growing belongs to the lists inside
    // them, as the flags of the base glyph list below show.
    EXPECT_EQ(colr->editFlags(), QZOVffNode::EditRemove | QZOVffNode::EditCopy);
    EXPECT_EQ(cpal->editFlags(), QZOVffNode::EditRemove | QZOVffNode::EditCopy);
    EXPECT_EQ(colr->tag(), kTagCOLR);
    EXPECT_EQ(o.value("/OTF/COLR/Header/Version"), 0);
    QZOVffColorList *bases = o.list("/OTF/COLR/BaseGlyphRecords");
    ASSERT_TRUE(bases);
    EXPECT_EQ(bases->count(), 2u);
    EXPECT_EQ(bases->columnNames(), (std::vector<std::string>{"GID", "layers"}));
    EXPECT_EQ(bases->editFlags(), QZOVffNode::EditRemove | QZOVffNode::EditCopy | QZOVffNode::EditGrow);
    EXPECT_EQ(o.value("/OTF/COLR/BaseGlyphRecords#1/GID"), 68);
    QZOVffColorList *layers = o.list("/OTF/COLR/BaseGlyphRecords#0/layers");
    ASSERT_TRUE(qobject_cast<QZOVffCOLRLayerList *>(layers));
    EXPECT_EQ(layers->count(), 2u);
    EXPECT_EQ(layers->columnNames(), (std::vector<std::string>{"GID", "paletteIndex"}));
    EXPECT_EQ(o.value("/OTF/COLR/BaseGlyphRecords#0/layers#1/GID"), 38);
    EXPECT_EQ(o.value("/OTF/COLR/BaseGlyphRecords#0/layers#1/paletteIndex"), 1);
    // Layer numbers in the tree count from the start of the glyph's own run. Layer 0 of the second
    // base glyph is therefore record 2 of the table, glyph 69.
    EXPECT_EQ(o.value("/OTF/COLR/BaseGlyphRecords#1/layers#0/GID"), 69);
    EXPECT_EQ(o.list("/OTF/COLR/BaseGlyphRecords#1/layers")->count(), 1u);

    EXPECT_EQ(o.value("/OTF/CPAL/Struct/version"), 0);
    QZOVffColorList *palettes = o.list("/OTF/CPAL/Struct/palettes");
    ASSERT_TRUE(qobject_cast<QZOVffCPAL2PaletteList *>(palettes));
    EXPECT_EQ(palettes->count(), 2u);
    EXPECT_EQ(palettes->columnNames(), (std::vector<std::string>{"colorRecords"}));
    EXPECT_EQ(o.list("/OTF/CPAL/Struct/palettes#1/colorRecords")->columnNames(),
              (std::vector<std::string>{"red", "green", "blue", "alpha"}));
    EXPECT_EQ(colorAt(o, 0, 1), kGreen);
    EXPECT_EQ(colorAt(o, 1, 0), kBlue);

    // Versions are read-only; colour values take 0-255 only.
    EXPECT_TRUE(o.file.findNode("/OTF/COLR/Header/Version")->isReadOnly());
    EXPECT_TRUE(o.file.findNode("/OTF/CPAL/Struct/version")->isReadOnly());
    EXPECT_FALSE(o.file.findNode("/OTF/COLR/BaseGlyphRecords#0/GID")->isReadOnly());
    EXPECT_FALSE(o.file.findNode("/OTF/CPAL/Struct/palettes#0/colorRecords#0/alpha")->isReadOnly());
    // The value starts at 255. Wrapping to a byte would turn 256 into 0, and clamping would turn
    // -1 into 0, so finding 255 after both shows that such input is refused and the old value
    // kept. The 0 that follows shows the field can still be changed.
    o.file.setValueText("/OTF/CPAL/Struct/palettes#0/colorRecords#0/red", "256", true);
    EXPECT_EQ(o.value("/OTF/CPAL/Struct/palettes#0/colorRecords#0/red"), 255);
    o.file.setValueText("/OTF/CPAL/Struct/palettes#0/colorRecords#0/red", "-1", true);
    EXPECT_EQ(o.value("/OTF/CPAL/Struct/palettes#0/colorRecords#0/red"), 255);
    o.file.setValueText("/OTF/CPAL/Struct/palettes#0/colorRecords#0/red", "0", true);
    EXPECT_EQ(o.value("/OTF/CPAL/Struct/palettes#0/colorRecords#0/red"), 0);
}

TEST(ColrNodes, EditsAreSavedAndReadBackByFontTools)
{
    QTemporaryDir dir;
    const QString path = fontWithColor(dir, "colr.ttf", sampleColr(), sampleCpal());
    // Checking the font before the edits ties a failure of the same check at the end to the save,
    // not to the fixture.
    ASSERT_TRUE(otsAccepts(path));
    {
        // The block closes the font before the file is read again below.
        Opened o(path);
        o.file.setIntValue("/OTF/CPAL/Struct/palettes#1/colorRecords#0/red", 200, true);
        o.file.setIntValue("/OTF/CPAL/Struct/palettes#0/colorRecords#1/alpha", 17, true);
        o.file.setIntValue("/OTF/COLR/BaseGlyphRecords#0/layers#1/paletteIndex", 0, true);
        o.file.setIntValue("/OTF/COLR/BaseGlyphRecords#1/GID", 70, true);
        o.file.setIntValue("/OTF/COLR/BaseGlyphRecords#1/layers#0/GID", 71, true);
        o.save();
    }
    // Only the edited fields differ from the sample: the second layer of glyph 36 now uses palette
    // index 0, glyph 68 became 70 and its layer glyph 69 became 71. Layer runs stay where they
    // were.
    EXPECT_EQ(tableOf(path, kTagCOLR), asQt(colrTable({{36, 0, 2}, {70, 2, 1}}, {{37, 0}, {38, 0}, {71, 1}})));
    const std::string cpal = fontToolsTableXml(path.toStdString(), "CPAL");
    // The first colour of palette 1 was blue 255 with alpha 128; with red set to 200 it reads C8,
    // 00, FF, 80. The next check is green 128 with its alpha changed to 17, which is hex 11.
    EXPECT_NE(cpal.find("value=\"#C800FF80\""), std::string::npos) << cpal; // #RRGGBBAA
    EXPECT_NE(cpal.find("value=\"#00800011\""), std::string::npos) << cpal;
    const std::string colr = fontToolsTableXml(path.toStdString(), "COLR");
    // Glyph 70, set above as the second base glyph, is called "c" in this font.
    EXPECT_NE(colr.find("<ColorGlyph name=\"c\">"), std::string::npos) << colr;
    EXPECT_TRUE(otsAccepts(path));
}

TEST(ColrNodes, AFirstBaseGlyphIsCreatedInAnEmptyTable)
{
    QTemporaryDir dir;
    const QString path = fontWithColor(dir, "colr.ttf", colrTable({}, {}), sampleCpal());
    {
        Opened o(path);
        QZOVffColorList *bases = o.list("/OTF/COLR/BaseGlyphRecords");
        ASSERT_TRUE(bases);
        EXPECT_EQ(bases->count(), 0u);
        // There is nothing to copy in an empty list, so the new record starts with glyph 0 and no
        // layers.
        ASSERT_TRUE(grow(bases, -1, -1, 1));
        ASSERT_EQ(bases->count(), 1u);
        EXPECT_EQ(o.value("/OTF/COLR/BaseGlyphRecords#0/GID"), 0);
        QZOVffColorList *layers = o.list("/OTF/COLR/BaseGlyphRecords#0/layers");
        ASSERT_TRUE(layers);
        EXPECT_EQ(layers->count(), 0u);
        // A first layer, then a copy of it behind.
        ASSERT_TRUE(grow(layers, -1, -1, 1));
        o.file.setIntValue("/OTF/COLR/BaseGlyphRecords#0/layers#0/GID", 37, true);
        // The glyph is set to 37 before the layer is copied, so both layers carry 37 in the
        // expected table. The palette index was never set and stays 0 in both.
        ASSERT_TRUE(grow(o.list("/OTF/COLR/BaseGlyphRecords#0/layers"), 0, 0, 1));
        o.file.setIntValue("/OTF/COLR/BaseGlyphRecords#0/GID", 36, true);
        o.save();
    }
    EXPECT_EQ(tableOf(path, kTagCOLR), asQt(colrTable({{36, 0, 2}}, {{37, 0}, {37, 0}})));
    EXPECT_TRUE(otsAccepts(path));
}

TEST(ColrNodes, BaseGlyphFixupSortsAndDropsRepeats)
{
    // The input order is 50, 36, 68, 50. Mode 4 sorts and keeps one record per glyph, mode 3 sorts
    // but keeps both 50s, and mode 1 leaves the order alone.
    const struct {
        int mode;
        std::vector<int> glyphs;
    } cases[] = {
        {4, {36, 50, 68}},
        {3, {36, 50, 50, 68}},
        {1, {50, 36, 68, 50}},
    };
    QTemporaryDir dir;
    const QString path = fontWithColor(dir, "colr.ttf",
                                       colrTable({{50, 0, 1}, {36, 1, 2}, {68, 0, 0}, {50, 2, 1}},
                                                 {{51, 0}, {37, 1}, {38, 0}}),
                                       sampleCpal());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        // The font is loaded afresh for each mode and never saved, so one case can't pass its
        // sorted list on to the next.
        Opened o(path);
        QZOVffColorList *bases = o.list("/OTF/COLR/BaseGlyphRecords");
        ASSERT_TRUE(bases);
        bases->fixup(c.mode);
        EXPECT_EQ(glyphsOf(o), c.glyphs);
        // Layers travel with their glyph.
        EXPECT_EQ(o.value("/OTF/COLR/BaseGlyphRecords#" + QByteArray::number(c.mode == 1 ? 1 : 0) + "/layers#1/GID"),
                  38);
        // After sorting, index 1 holds a glyph 50. Both records of 50 have one layer, so the count
        // is 1 whichever of them mode 4 keeps.
        EXPECT_EQ(o.list("/OTF/COLR/BaseGlyphRecords#1/layers")->count(), c.mode == 1 ? 2u : 1u);
    }
}

TEST(ColrNodes, PaletteFixupGivesEveryPaletteTheLargestSize)
{
    QTemporaryDir dir;
    const QString path = fontWithColor(dir, "colr.ttf", sampleColr(),
                                       cpalPalettes({{kRed, kGreen, kBlue, kGrey}, {kGrey, kGrey, kGrey, kGrey},
                                                     {kBlue, kBlue, kBlue, kBlue}}));
    Opened o(path);
    QZOVffColorList *colors = o.list("/OTF/CPAL/Struct/palettes#1/colorRecords");
    // With mode 1 only palette 1 grows, from four colours to six, and palette 0 is still four
    // until the fixup below evens them out.
    ASSERT_TRUE(grow(colors, 2, 3, 1));
    EXPECT_EQ(paletteSize(o, 1), 6u);
    EXPECT_EQ(colorAt(o, 1, 5), kGrey);
    EXPECT_EQ(paletteSize(o, 0), 4u);
    // Mode 2 fills shorter palettes at the end up to the longest. Palette 0 keeps its colours 0 to
    // 3 and gets the default colour at 4 and 5.
    o.list("/OTF/CPAL/Struct/palettes")->fixup(2);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(paletteSize(o, p), 6u);
    }
    EXPECT_EQ(colorAt(o, 0, 3), kGrey);
    EXPECT_EQ(colorAt(o, 0, 4), kDefault);
    EXPECT_EQ(colorAt(o, 2, 5), kDefault);
    // The colour list's own fixup pads its palette to the largest.
    colors = o.list("/OTF/CPAL/Struct/palettes#2/colorRecords");
    // Palette 2 holds four blues and two defaults. Removing the first two blues leaves four
    // colours, and mode 2 adds two defaults, so index 0 is still blue and index 3 is a default.
    ASSERT_TRUE(colors->removeSelection(QZOVffSelection(colors->basePath(), 0, 1), 2, true));
    EXPECT_EQ(paletteSize(o, 2), 6u);
    EXPECT_EQ(colorAt(o, 2, 0), kBlue);
    EXPECT_EQ(colorAt(o, 2, 3), kDefault);

    // Without memory the palettes keep the sizes they reached, and say so.
    ASSERT_TRUE(grow(o.list("/OTF/CPAL/Struct/palettes#0/colorRecords"), 0, 0, 1));
    o.out.take();
    // A second capture, begun after the first is emptied, keeps the text checked below to what the
    // fixup posts.
    StdoutCapture posted;
    // From here allocations fail until the call with -1 turns that off again. Only the lookup by
    // path and the fixup run in between, so the lookup itself has to work without new memory.
    zovSetAllocFailAfter(0);
    o.list("/OTF/CPAL/Struct/palettes")->fixup(2);
    zovSetAllocFailAfter(-1);
    const std::string text = posted.take();
    EXPECT_NE(text.find("[ERROR] Fixup list node \"/OTF/CPAL/Struct/palettes\" to format level failed with error "
                        "code 7002."),
              std::string::npos)
        << text;
    // Palette 0 had been grown to seven without a fixup. Palette 1 staying at six shows that the
    // failed fixup left it as it was.
    EXPECT_EQ(paletteSize(o, 0), 7u);
    EXPECT_EQ(paletteSize(o, 1), 6u);
}

TEST(ColrNodes, ANestedListWithoutItsParentItemTakesNoItems)
{
    QTemporaryDir dir;
    Opened o(fontWithColor(dir, "colr.ttf", sampleColr(), sampleCpal()));
    QZOVffColorList *layers = o.list("/OTF/COLR/BaseGlyphRecords#0/layers");
    ASSERT_TRUE(layers);
    ASSERT_EQ(layers->count(), 2u);
    // Sorting the base glyphs lets go of the current one.
    o.list("/OTF/COLR/BaseGlyphRecords")->fixup(3);
    // The pointer still refers to a live node, but without a current base glyph it has no record:
    // it counts zero items and refuses to create one. Looking it up again through "#0" selects
    // glyph 36, still first after sorting, and its two layers are back.
    EXPECT_EQ(layers->count(), 0u);
    EXPECT_EQ(layers->record(), nullptr);
    EXPECT_FALSE(layers->createItem());
    EXPECT_EQ(o.list("/OTF/COLR/BaseGlyphRecords#0/layers")->count(), 2u);
}

TEST(ColrNodes, AfterAnyPaletteEditTheTreeShowsThePalettesAsWritten)
{
    QTemporaryDir dir;
    const QString path = fontWithColor(dir, "colr.ttf", sampleColr(), sampleCpal());
    {
        Opened o(path);
        // Grown without the palette fixup: only palette 0 has 3 colours.
        ASSERT_TRUE(grow(o.list("/OTF/CPAL/Struct/palettes#0/colorRecords"), 0, 0, 1));
        EXPECT_EQ(paletteSize(o, 1), 2u);
        // A CPAL table has one colour count for all its palettes, so unequal sizes can't be
        // written. Saving fills palette 1 up to three colours, and the tree must then show that
        // too, not the two it had before.
        o.save();
        EXPECT_EQ(paletteSize(o, 0), 3u);
        EXPECT_EQ(paletteSize(o, 1), 3u);
        EXPECT_EQ(colorAt(o, 1, 2), kDefault);
        // A new palette, and one removed, through the palette list.
        QZOVffColorList *palettes = o.list("/OTF/CPAL/Struct/palettes");
        // Palette 1, now blue, grey and default, is copied, and then palette 0 is removed. What
        // remains is the same palette twice, as the expected table below says.
        ASSERT_TRUE(grow(palettes, 1, 1, 1));
        ASSERT_TRUE(palettes->removeSelection(QZOVffSelection(palettes->basePath(), 0, 0), 1, true));
        o.save();
        EXPECT_EQ(o.list("/OTF/CPAL/Struct/palettes")->count(), 2u);
    }
    EXPECT_EQ(tableOf(path, kTagCPAL), asQt(cpalPalettes({{kBlue, kGrey, kDefault}, {kBlue, kGrey, kDefault}})));
    EXPECT_TRUE(otsAccepts(path));
}

TEST(ColrNodes, CopyAndPasteOfBaseGlyphsTakesTheirLayers)
{
    QTemporaryDir dir;
    const QString path = fontWithColor(dir, "colr.ttf", sampleColr(), sampleCpal());
    {
        Opened o(path);
        QZOVffColorList *bases = o.list("/OTF/COLR/BaseGlyphRecords");
        QZOVClipboard clip;
        ASSERT_TRUE(bases->copySelection(&clip, QZOVffSelection(bases->basePath(), 0, 0)));
        // Pasting onto the selected item 1 replaces it, so the list keeps two records. The pasted
        // glyph 36 gets a GID of its own next, which keeps the two records distinct.
        ASSERT_TRUE(bases->pasteClipboard(&clip, QZOVffSelection(bases->basePath(), 1, 1), 1, true));
        o.file.setIntValue("/OTF/COLR/BaseGlyphRecords#1/GID", 40, true);
        o.save();
    }
    // The pasted glyph has its own copies of the layers: its run starts at record 2, after the two
    // of glyph 36, and the old layer glyph 69 is gone.
    EXPECT_EQ(tableOf(path, kTagCOLR), asQt(colrTable({{36, 0, 2}, {40, 2, 2}}, {{37, 0}, {38, 1}, {37, 0}, {38, 1}})));
}

TEST(ColrNodes, VersionOneDataSurvivesAnEditOfTheVersionZeroPart)
{
    QTemporaryDir dir;
    LaterOffsets offsets;
    // This call fills in offsets, so it has to come before the colrTable calls that use them.
    const Bytes later = colrLaterBlock(36, 37, 1, &offsets);
    const CpalV1 v1{{1, 2}, {256, kCpalNoLabel}, {300, kCpalNoLabel}};
    const QString path = fontWithColor(dir, "colr.ttf", colrTable({{36, 0, 1}}, {{37, 0}}, 1, later, offsets),
                                       cpalPalettes({{kRed, kGreen}, {kBlue, kGrey}}, 1, v1));
    ASSERT_TRUE(otsAccepts(path));
    {
        Opened o(path);
        EXPECT_EQ(o.value("/OTF/COLR/Header/Version"), 1);
        o.file.setIntValue("/OTF/COLR/BaseGlyphRecords#0/layers#0/paletteIndex", 1, true);
        o.file.setIntValue("/OTF/CPAL/Struct/palettes#1/colorRecords#1/green", 99, true);
        o.save();
    }
    // The edit changes a value but no record count, so the expected table can reuse the same later
    // block and offsets.
    const Bytes colr = colrTable({{36, 0, 1}}, {{37, 1}}, 1, later, offsets);
    Color grey = kGrey;
    // Index 1 is the green byte, matching the edit of "green" above.
    grey[1] = 99;
    const Bytes cpal = cpalPalettes({{kRed, kGreen}, {kBlue, grey}}, 1, v1);
    EXPECT_EQ(tableOf(path, kTagCOLR), asQt(colr));
    EXPECT_EQ(tableOf(path, kTagCPAL), asQt(cpal));
    const QString expected = fontWithColor(dir, "expected.ttf", colr, cpal);
    for (const char *tag : {"COLR", "CPAL"}) {
        const std::string xml = fontToolsTableXml(path.toStdString(), tag);
        // Without this check, two empty results would compare as equal and hide a failed dump.
        EXPECT_FALSE(xml.empty()) << tag;
        EXPECT_EQ(xml, fontToolsTableXml(expected.toStdString(), tag)) << tag;
    }
    EXPECT_TRUE(otsAccepts(path));
}

TEST(ColrNodes, TablesOfLaterVersionsAreSavedAsRead)
{
    QTemporaryDir dir;
    Bytes colr = sampleColr(), cpal = sampleCpal();
    // The version is the first 16-bit field of both tables. Only that number changes, so the
    // version 0 layout behind it can still be shown.
    put16(colr, 0, 2);
    put16(cpal, 0, 3);
    // Six extra bytes that no record refers to. They have to be in the saved table as well.
    colr.resize(colr.size() + 6, 0xAB);
    const QString path = fontWithColor(dir, "colr.ttf", colr, cpal);
    {
        Opened o(path);
        EXPECT_EQ(o.value("/OTF/COLR/BaseGlyphRecords#0/layers#1/GID"), 38);
        EXPECT_EQ(o.value("/OTF/CPAL/Struct/version"), 3);
        std::string posted = o.out.take();
        EXPECT_NE(posted.find("[WARNING] 'COLR' table version 2 is shown by its version-0 part and saved as read"),
                  std::string::npos)
            << posted;
        EXPECT_NE(posted.find("[WARNING] 'CPAL' table version 3"), std::string::npos) << posted;
        StdoutCapture save;
        // Both edits are made in the tree and the save reports success, yet the tables on disk
        // must equal the original bytes. The warning is expected a second time, in this capture,
        // so the user learns of it when changing or saving too.
        o.file.setIntValue("/OTF/COLR/BaseGlyphRecords#0/layers#1/GID", 40, true);
        o.file.setIntValue("/OTF/CPAL/Struct/palettes#0/colorRecords#0/red", 1, true);
        o.file.storeChildren();
        EXPECT_EQ(o.file.lastSaveStatus(), 0);
        posted = save.take();
        EXPECT_NE(posted.find("[WARNING] 'COLR' table version 2"), std::string::npos) << posted;
    }
    EXPECT_EQ(tableOf(path, kTagCOLR), asQt(colr));
    EXPECT_EQ(tableOf(path, kTagCPAL), asQt(cpal));
}

TEST(ColrNodes, DamagedTablesShowAnErrorAndAreSavedAsRead)
{
    QTemporaryDir dir;
    const Bytes colr = sampleColr(), cpal = sampleCpal();
    // The sample COLR has a 14-byte header, two 6-byte base records and three 4-byte layers, 38
    // bytes in all. Nine base records would need 68. Byte 24 is the layer count of the second
    // record: starting at layer 2, a count of 2 ends at 4, past the three layers.
    const struct {
        const char *name;
        Bytes colr, cpal;
        // The table expected to fail; the other one is intact. In the last CPAL case byte 14 is
        // the start of palette 1: from 3, its two colours end at 5, but there are only four
        // records.
        const char *broken;
    } cases[] = {
        {"COLR header cut", cutTo(colr, 13), cpal, "COLR"},
        {"COLR layer records past the end", cutTo(colr, colr.size() - 2), cpal, "COLR"},
        {"COLR base glyph count past the end", with16(colr, 2, 9), cpal, "COLR"},
        {"COLR layer run beyond the records", with16(colr, 14 + 6 + 4, 2), cpal, "COLR"},
        {"COLR v1 offset past the end", with32(colrTable({}, {}, 1), 26, 40), cpal, "COLR"},
        {"CPAL header cut", colr, cutTo(cpal, 11), "CPAL"},
        {"CPAL colour records past the end", colr, cutTo(cpal, cpal.size() - 1), "CPAL"},
        {"CPAL palette run beyond the records", colr, with16(cpal, 14, 3), "CPAL"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fontWithColor(dir, "bad.ttf", c.colr, c.cpal);
        const QByteArray node = QByteArray("/OTF/") + c.broken;
        {
            Opened o(path);
            QZOVffNode *table = o.file.findNode(node.constData());
            ASSERT_NE(table, nullptr);
            // A table that fails to convert keeps its node but has no children, so no fields can
            // be edited.
            EXPECT_EQ(table->childCount(), 0);
            const std::string posted = o.out.take();
            EXPECT_NE(posted.find(std::string("[ERROR] Extern to intern conversion of '") + c.broken
                                  + "' table failed with error code 7006."),
                      std::string::npos)
                << posted;
            StdoutCapture save;
            // An edit in an unrelated table gives the save something real to write. Finding it on
            // disk afterwards proves the file was rewritten, so the unchanged colour tables aren't
            // just the result of a save that did nothing.
            o.file.setIntValue("/OTF/head/Struct/lowestRecPPEM", 11, true);
            // Even marked changed, a table without a record is written as read.
            table->setChanged(table->nodePath());
            o.file.storeChildren();
            EXPECT_EQ(o.file.lastSaveStatus(), 0) << save.take();
        }
        EXPECT_EQ(tableOf(path, kTagCOLR), asQt(c.colr));
        EXPECT_EQ(tableOf(path, kTagCPAL), asQt(c.cpal));
        // lowestRecPPEM is a big-endian 16-bit field at bytes 46 and 47 of head, so the value 11
        // shows in byte 47.
        EXPECT_EQ(tableOf(path, SfntStringToTag("head")).at(47), char(11));
    }
}
