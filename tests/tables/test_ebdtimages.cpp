/*
 * Checks the embedded bitmaps that QZOVffOTF hands out and stores, with FreeType as the
 * independent reader. Both sides are turned into the same text by bitmapText, so a test compares
 * strings of size, placement, advance and pixels. The tests that save work on copies in a
 * temporary directory: they open the copy, choose a table pair by attribute, call setImage, save
 * with storeChildren, and then read the file again with FreeType and ots. The others cover plain
 * reading, the creation of empty tables and the refusal of bad input.
 */
#include "ebdtbytes.h"
#include "fontcopies.h"
#include "fonttoolsxml.h"
#include "nodefixtures.h"
#include "qzovffebdtnodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffselection.h"
#include "qzovglyphimage.h"
#include "sfntfile.h"
#include "sfntnum.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const char *kUming = "/usr/share/fonts/truetype/arphic/uming.ttc";
const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Size, placement, advance (pixels) and ink of a bitmap, as one text.
std::string bitmapText(int width, int rows, int left, int top, int advance, const std::function<bool(int, int)> &ink)
{
    std::string s = std::to_string(width) + "x" + std::to_string(rows) + " at " + std::to_string(left) + ","
                    + std::to_string(top) + " advance " + std::to_string(advance) + " ";
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x)
            s += ink(x, y) ? '#' : '.';
        s += '/';
    }
    return s;
}

// The interface's image in the same form: its box in font units turned back
// into pixels, the shift of the image taken off again.
std::string imageText(const QZOVGlyphImage &image, double shift)
{
    // The box is in font units, so each distance is divided by the units per pixel of its axis.
    // With 2048 units and 12 pixels per em, an advance of 2048 * 11 / 12 = 1877.33 units over
    // 170.67 units per pixel rounds to 11. Only the left edge carries the shift, and only the
    // value 255 counts as ink.
    const double ux = image.unitsPerPixelX(), uy = image.unitsPerPixelY();
    return bitmapText(image.width(), image.height(), int(std::lround((image.left() - shift) / ux)),
                      int(std::lround(image.top() / uy)), int(std::lround(image.advance() / ux)),
                      [&](int x, int y) { return image.pixel(QPoint(x, y)) == 255; });
}

// What FreeType shows of the strike of that ppem for each glyph: its bitmap,
// or "none" when the strike has none (FreeType then scales the outline).
std::map<int, std::string> freeTypeBitmaps(const QString &path, int face, int ppem, const std::vector<int> &glyphs)
{
    std::map<int, std::string> out;
    FT_Library lib = nullptr;
    FT_Face f = nullptr;
    if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, QFile::encodeName(path).constData(), face, &f) == 0) {
        // Sizes are in 26.6 fixed point, so 16 ppem is found as 16 << 6 = 1024. When the strike or
        // the face is not there, the map stays empty; that differs from "none", which says that
        // the strike exists but gave no bitmap for the glyph. Two tests check the size of the map
        // for this reason.
        for (int i = 0; i < f->num_fixed_sizes; ++i)
            if (f->available_sizes[i].x_ppem == ppem << 6 && FT_Select_Size(f, i) == 0) {
                for (int g : glyphs) {
                    // The default load flags let FreeType fall back to the outline, so the slot's
                    // format tells whether the strike held a bitmap. A failed load counts as
                    // "none" as well.
                    if (FT_Load_Glyph(f, FT_UInt(g), FT_LOAD_DEFAULT) != 0
                        || f->glyph->format != FT_GLYPH_FORMAT_BITMAP) {
                        out[g] = "none";
                        continue;
                    }
                    const FT_GlyphSlot s = f->glyph;
                    const FT_Bitmap &b = s->bitmap;
                    out[g] = bitmapText(int(b.width), int(b.rows), s->bitmap_left, s->bitmap_top,
                                        int(s->advance.x >> 6), [&](int x, int y) {
                                            // Pixels are packed eight to a byte with the leftmost
                                            // in the highest bit, and pitch is the step from row
                                            // to row. Pixel x = 10 is in byte 1 under the mask
                                            // 0x80 >> 2 = 0x20.
                                            return (b.buffer[y * b.pitch + x / 8] & (0x80 >> (x % 8))) != 0;
                                        });
                }
            }
        FT_Done_Face(f);
    }
    FT_Done_FreeType(lib);
    return out;
}

// The same glyphs through the font interface, embedded bitmaps only.
std::map<int, std::string> interfaceBitmaps(QZOVffOTF &file, int font, int ppem, const std::vector<int> &glyphs,
                                            unsigned flags = 0x10000)
{
    std::map<int, std::string> out;
    for (int g : glyphs) {
        std::unique_ptr<QZOVGlyphImage> image(file.image(font, g, ppem, ppem, flags));
        // The image's left edge is offset by xMin - lsb against the bitmap's own bearing. FreeType
        // reports the bearing without it, so the difference is passed on as the shift to remove.
        double lsb = 0, xMin = 0;
        file.glyphMetrics(font, g, &lsb, nullptr, nullptr, nullptr, &xMin, nullptr, nullptr, nullptr);
        out[g] = image ? imageText(*image, xMin - lsb) : "none";
    }
    return out;
}

QByteArray bytesOf(const Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// DejaVu Sans with the fixture's pair, its composite glyph left out: a
// strike that is rebuilt is written as plain bitmaps.
QString fontWithFixturePair(const QTemporaryDir &dir, const char *locationTag = "EBLC", const char *dataTag = "EBDT")
{
    std::vector<EbdtStrike> strikes = ebdtFixtureStrikes(true);
    // Dropping the last subtable of strike 0 is what leaves the composite out. It has to happen
    // before buildEbdtPair lays out both tables from the list.
    strikes[0].subtables.pop_back();
    const EbdtPair pair = buildEbdtPair(strikes);
    // The tables go in one at a time, each into a new file: data.ttf gets the data table, and
    // pair.ttf, made from it, has both. Only the second path is returned.
    const QString first = fontWithTable(dir, kDejaVuSans, "data.ttf", SfntStringToTag(dataTag), bytesOf(pair.data));
    return fontWithTable(dir, QFile::encodeName(first).constData(), "pair.ttf", SfntStringToTag(locationTag),
                         bytesOf(pair.location));
}

const std::vector<int> kFixtureGlyphs = {9, 10, 13, 14, 20, 21, 30, 31, 40, 42, 45, 50, 60, 61};

uint32_t tableLength(QZOVffOTFMainNode *font, const char *tag)
{
    SfntTableEntry *e = nullptr;
    return font->findTable(SfntStringToTag(tag), &e) == 0 && e ? e->length : 0;
}

} // namespace

TEST(EbdtImages, UmingBitmapsThroughTheInterfaceEqualFreeType)
{
    StdoutCapture out;
    QZOVffOTF file(QString::fromLatin1(kUming));
    out.take();
    std::vector<int> sample;
    // Every 131st glyph from 0 to 27117 gives 208 samples, spread over the whole range without
    // loading all 27123 for each of the eight member and size pairs.
    for (int g = 0; g < 27123; g += 131)
        sample.push_back(g);
    for (int member = 0; member < 4; ++member)
        for (int ppem : {11, 16}) {
            SCOPED_TRACE(testing::Message() << "member " << member << " ppem " << ppem);
            const std::map<int, std::string> expected = freeTypeBitmaps(kUming, member, ppem, sample);
            ASSERT_EQ(expected.size(), sample.size());
            int bitmaps = 0;
            for (const auto &[g, text] : expected)
                bitmaps += text != "none";
            // Without this count the comparison could pass with "none" on both sides for each
            // glyph.
            EXPECT_GT(bitmaps, 100);
            const std::map<int, std::string> seen = interfaceBitmaps(file, member, ppem, sample);
            for (int g : sample)
                ASSERT_EQ(seen.at(g), expected.at(g)) << "glyph " << g;
        }
    // Either pair of tables: 'EBLC' is what the font has; 'bloc' only finds none.
    std::unique_ptr<QZOVGlyphImage> none(file.image(0, 97, 16, 16, 0x20000));
    EXPECT_EQ(none, nullptr);
}

// The font is changed in place: FreeType reads its bitmaps first, two pixels of glyph 13 are
// flipped and stored through the interface, and the same file is read again after the save. The
// cases combine each pair of tables with its own attribute and with the one that accepts either.
TEST(EbdtImages, EditedBitmapIsSavedAndFreeTypeShowsItWithEveryOtherGlyphKept)
{
    const struct {
        const char *name;
        const char *locationTag, *dataTag, *attribute;
    } cases[] = {
        {"EBLC, any pair", "EBLC", "EBDT", "EBAny"},
        {"EBLC only", "EBLC", "EBDT", "EBEbdt"},
        {"bloc only", "bloc", "bdat", "EBBdat"},
        {"bloc, any pair", "bloc", "bdat", "EBAny"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = fontWithFixturePair(dir, c.locationTag, c.dataTag);
        // These must be taken before the file is opened for editing, because the save overwrites
        // the same path.
        const auto before12 = freeTypeBitmaps(path, 0, 12, kFixtureGlyphs);
        const auto before10 = freeTypeBitmaps(path, 0, 10, kFixtureGlyphs);
        ASSERT_NE(before12.at(13), "none");
        std::string edited;
        {
            StdoutCapture out;
            QZOVffOTF file(path);
            file.addAttribute(c.attribute);
            const unsigned pair = c.locationTag[0] == 'b' ? 0x20000 : 0x10000;
            std::unique_ptr<QZOVGlyphImage> image(file.image(0, 13, 12, 12, pair));
            ASSERT_NE(image, nullptr);
            // Either pair finds 'bloc' when there is no 'EBLC'; 'EBLC' only does not.
            std::unique_ptr<QZOVGlyphImage> any(file.image(0, 13, 12, 12, 0x10000));
            EXPECT_NE(any, nullptr);
            std::unique_ptr<QZOVGlyphImage> ebdtOnly(QZOVffOTF::bitmapImage(file.fontNode(0), 13, 12, 12, 3));
            EXPECT_EQ(ebdtOnly == nullptr, pair == 0x20000);
            image->togglePixel(QPoint(0, 0));
            image->togglePixel(QPoint(2, 0));
            edited = imageText(*image, 0);
            ASSERT_TRUE(file.setImage(0, 13, image.get()));
            // The interface shows the new bitmap before the save.
            std::unique_ptr<QZOVGlyphImage> shown(file.image(0, 13, 12, 12, pair));
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(imageText(*shown, 0), edited);
            file.storeChildren();
            ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
        }
        EXPECT_NE(edited.find("#.#"), 0u);
        const auto after12 = freeTypeBitmaps(path, 0, 12, kFixtureGlyphs);
        const auto after10 = freeTypeBitmaps(path, 0, 10, kFixtureGlyphs);
        // At 12 ppem only glyph 13 may change, and it must equal the text taken from the image
        // before the save. The strike at 10 ppem must not change at all.
        for (int g : kFixtureGlyphs) {
            SCOPED_TRACE(g);
            EXPECT_EQ(after12.at(g), g == 13 ? edited : before12.at(g));
            EXPECT_EQ(after10.at(g), before10.at(g));
        }
        EXPECT_TRUE(otsAccepts(path));
    }
}

// Stores the same small image under different starting conditions and checks which tables the save
// leaves. With no attribute set, a font that already has tables refuses the image, while a font
// without them gets 'EBLC'. Where 'bloc' is made beside 'EBLC', FreeType cannot show the result,
// so that case checks that 'bloc' is there and 'EBLC' unchanged.
TEST(EbdtImages, NewGlyphsAndStrikesAreAddedAndTablesMadeWhereNeeded)
{
    const struct {
        const char *name;
        bool fixture; // the font starts with the fixture pair, else none
        const char *attribute;
        int glyph, ppem;
        bool stored;
        const char *location; // the location table there after the save
        bool freeTypeSees;    // FreeType reads that table (it prefers 'EBLC')
    } cases[] = {
        {"new glyph in a strike", true, "EBEbdt", 11, 12, true, "EBLC", true},
        {"new strike copied from strike 0", true, "EBAny", 13, 20, true, "EBLC", true},
        {"no pair chosen, tables there", true, nullptr, 13, 12, false, "EBLC", false},
        {"no pair chosen, no tables", false, nullptr, 36, 20, true, "EBLC", true},
        {"bloc made for a font without", false, "EBBdat", 36, 20, true, "bloc", true},
        {"bloc made beside EBLC", true, "EBBdat", 36, 20, true, "bloc", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = c.fixture ? fontWithFixturePair(dir) : copyInto(dir, kDejaVuSans);
        const QByteArray fixtureLocation = tableOf(path, SfntStringToTag("EBLC"));
        std::string edited;
        {
            StdoutCapture out;
            QZOVffOTF file(path);
            if (c.attribute)
                file.addAttribute(c.attribute);
            // 10 x 5 pixels of two bits' depth: only full ink becomes bits.
            const uint8_t rows[] = {0xFF, 0xF0, 0, 0xC3, 0x30, 0, 0xAA, 0xA0, 0, 0xC0, 0x30, 0, 0xFF, 0xF0, 0};
            // The bitmap is 10 x 5 pixels at 1,7. An advance of 2048 * 11 / ppem units is 11
            // pixels at each size, so one expected text fits all cases.
            QZOVGlyphImage image(2048, 2048.0 * 11 / c.ppem, c.ppem, c.ppem, 1, 7, 10, 5, 2, 2, 24, 1, rows,
                                 sizeof rows);
            edited = imageText(image, 0);
            // The second row shows the packing: 0xC3 is 11 00 00 11 and gives "#..#", 0x30 is 00
            // 11 00 00 and gives ".#..", and the top half of the third byte gives "..". In the
            // third row each pixel of 0xAA is 10, partial ink, and comes out blank.
            EXPECT_EQ(edited, "10x5 at 1,7 advance 11 ######..../#..#.#..../........../#....#..../######..../");
            EXPECT_EQ(file.setImage(0, c.glyph, &image), c.stored);
            file.storeChildren();
            const std::string text = out.take();
            ASSERT_EQ(file.lastSaveStatus(), 0) << text;
            EXPECT_EQ(text.find("[ERROR] QZOVffOTF::setImage(fontindex=0,charindex=") != std::string::npos, !c.stored)
                << text;
        }
        EXPECT_FALSE(tableOf(path, SfntStringToTag(c.location)).isEmpty());
        if (!c.freeTypeSees) {
            // The pair there before is kept byte for byte.
            EXPECT_EQ(tableOf(path, SfntStringToTag("EBLC")), fixtureLocation);
            continue;
        }
        const auto seen = freeTypeBitmaps(path, 0, c.ppem, {c.glyph});
        // A missing strike gives an empty map, so this also checks that the font has a strike of
        // the size asked for.
        ASSERT_EQ(seen.size(), 1u) << "no strike of ppem " << c.ppem;
        EXPECT_EQ(seen.at(c.glyph), edited);
        // Only the case whose name contains this word goes in here, so renaming that case would
        // silently drop the checks.
        if (QByteArray(c.name).contains("copied")) {
            // The new strike comes first, with the line metrics of strike 0.
            const std::string xml = fontToolsTableXml(QFile::encodeName(path).toStdString(), "EBLC");
            const size_t first = xml.find("<strike index=\"0\">"), second = xml.find("<strike index=\"1\">");
            ASSERT_NE(second, std::string::npos) << xml;
            const std::string strike0 = xml.substr(first, second - first);
            for (const char *value : {"<ascender value=\"10\"/>", "<descender value=\"-2\"/>",
                                      "<ppemX value=\"20\"/>", "<flags value=\"1\"/>", "glyphLoc id=\"13\""})
                EXPECT_NE(strike0.find(value), std::string::npos) << value;
            // Only the line metrics come from the copied strike, not its glyphs: glyph 10 has a
            // bitmap at 12 ppem but must not show up at 20.
            EXPECT_EQ(strike0.find("glyphLoc id=\"10\""), std::string::npos);
        }
        if (c.fixture) {
            // The strikes there before keep their glyphs.
            const auto kept = freeTypeBitmaps(path, 0, 12, kFixtureGlyphs);
            EXPECT_NE(kept.at(10), "none");
            EXPECT_NE(kept.at(50), "none");
        }
        EXPECT_TRUE(otsAccepts(path));
    }
}

// Calls createBitmapTables directly, without an image to store. Of the four choices, 5 makes
// 'bloc' and 'bdat' and the others make 'EBLC' and 'EBDT'. The new tables are then looked up by
// tree path, which works only if the font's nodes include them.
TEST(EbdtImages, MakingTheTablesGivesEmptyTablesAndRebuildsTheFontNode)
{
    for (int choice : {0, 1, 3, 5}) {
        SCOPED_TRACE(choice);
        QTemporaryDir dir;
        const QString path = copyInto(dir, kDejaVuSans);
        StdoutCapture out;
        QZOVffOTF file(path);
        QZOVffOTFMainNode *font = file.fontNode(0);
        ASSERT_NE(font, nullptr);
        QZOVffSelection sel;
        QZOVffEBLCNode *node = QZOVffOTF::createBitmapTables(font, choice, &sel);
        ASSERT_NE(node, nullptr);
        const bool bloc = choice == 5;
        EXPECT_EQ(node->name(), QByteArray(bloc ? "bloc" : "EBLC"));
        // Both tables are bare headers: 4 bytes of version for the bitmap data, and 8 bytes for
        // the locations, the version and a strike count of 0.
        EXPECT_EQ(tableLength(font, bloc ? "bdat" : "EBDT"), 4u);
        EXPECT_EQ(tableLength(font, bloc ? "bloc" : "EBLC"), 8u);
        EXPECT_EQ(file.intValue(QByteArray("/OTF/") + (bloc ? "bloc" : "EBLC") + "/Header/numSizes"), 0);
        EXPECT_NE(file.findNode(QByteArray("/OTF/") + (bloc ? "bdat" : "EBDT") + "/Header"), nullptr);
        EXPECT_EQ(sel.path(), font->nodePath());
        EXPECT_EQ(out.take().find("[ERROR]"), std::string::npos);
    }
}

// Sends setImage a series of requests that must be refused, and two that look odd but are valid,
// to a font with the pair and to one without it.
TEST(EbdtImages, BadInputGivesTheStatesAndMessagesAndNoCrash)
{
    QTemporaryDir dir;
    const QString path = fontWithFixturePair(dir);
    const QString bare = copyInto(dir, kDejaVuSans);
    StdoutCapture out;
    QZOVffOTF file(path);
    QZOVffOTF plain(bare);
    file.addAttribute("EBAny");
    plain.addAttribute("EBAny");
    std::unique_ptr<QZOVGlyphImage> image(file.image(0, 13, 12, 12, 0x10000));
    ASSERT_NE(image, nullptr);
    const int glyphs = file.glyphCount(0);
    QZOVGlyphImage empty(1000, 0, 0);
    // 300 does not fit the single byte that a strike has for its ppem, whose limit is 255.
    QZOVGlyphImage tooLarge(1000, 300, 300);
    QZOVGlyphImage blank(1000, 12, 12);
    const std::string failed = "[ERROR] QZOVffOTF::setImage(fontindex=";
    // The order matters for plain: its refused case must come before the one with glyph -1, which
    // creates 'EBLC'. After that, the check that a refused glyph leaves the font without tables
    // could no longer hold.
    const struct {
        const char *name;
        QZOVffOTF *file;
        int font, glyph;
        QZOVGlyphImage *image;
        bool ok;
        const char *message;
    } cases[] = {
        {"glyph past the font", &file, 0, glyphs, image.get(), false, "charindex=%1,image) failed."},
        {"glyph past a font without tables", &plain, 0, glyphs + 7, image.get(), false, "image) failed."},
        {"glyph far past the font", &file, 0, 1 << 20, image.get(), false, "charindex=1048576,image) failed."},
        {"font past the file", &file, 1, 13, image.get(), false, "(fontindex=1,charindex=13,image) failed."},
        {"no image", &file, 0, 13, nullptr, false, "(fontindex=0,charindex=13,image) failed."},
        {"zero ppem", &file, 0, 13, &empty, false, "[ERROR] Cannot store a glyph bitmap of 0 x 0 pixels per em"},
        {"ppem over a byte", &file, 0, 13, &tooLarge, false, "of 300 x 300 pixels per em in 'EBLC'"},
        {"no glyph only makes the strike", &plain, 0, -1, image.get(), true, nullptr},
        {"blank bitmap", &file, 0, 14, &blank, true, nullptr},
    };
    out.take();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StdoutCapture one;
        EXPECT_EQ(c.file->setImage(c.font, c.glyph, c.image), c.ok);
        const std::string text = one.take();
        QString message = QString::fromLatin1(c.message ? c.message : "");
        if (message.contains(QLatin1String("%1")))
            message = message.arg(glyphs);
        if (c.message)
            EXPECT_NE(text.find(message.toStdString()), std::string::npos) << text;
        EXPECT_EQ(text.find(failed) != std::string::npos, !c.ok) << text;
        // A refused glyph makes no tables either.
        EXPECT_EQ(c.file->fontNode(0)->child("EBLC") != nullptr, c.file == &file || c.ok);
    }
    // Nothing was stored for the refused glyphs; the font without strikes
    // now has one for 12 ppem, with no glyph in it.
    EXPECT_EQ(file.intValue("/OTF/EBLC/Header/numSizes"), 2);
    EXPECT_EQ(plain.intValue("/OTF/EBLC/bitmapSizeTable#0/ppemX"), 12);
    EXPECT_EQ(plain.intValue("/OTF/EBLC/bitmapSizeTable#0/bitDepth"), 1);
    EXPECT_EQ(plain.intValue("/OTF/EBLC/bitmapSizeTable#0/flags"), 1);
    auto *strikeList = plain.findNode("/OTF/EBLC/bitmapSizeTable#0/strike");
    ASSERT_NE(strikeList, nullptr);
    EXPECT_EQ(qobject_cast<QZOVffList *>(strikeList)->count(), 0u);
    // Bitmap requests of glyphs past the font or at sizes without strike.
    for (const auto &[glyph, ppem] : {std::pair{glyphs, 12}, std::pair{-1, 12}, std::pair{13, 0}, std::pair{13, 268}}) {
        std::unique_ptr<QZOVGlyphImage> none(file.image(0, glyph, ppem, ppem, 0x10000));
        EXPECT_EQ(none, nullptr) << glyph << " at " << ppem;
    }
}
