/*
 * Checks the metrics, outlines and glyph list of single glyphs in QZOVffOTF, with FreeType as the
 * independent reader. Much of it rests on one sum: left bearing, box width and right bearing
 * together give the advance, and the same holds vertically. Tests that save work on a copy in a
 * temporary directory, close the file object and only then read the result back. The last tests
 * change or unload tables between two queries, because a query keeps nodes from the one before and
 * must not answer from outdated ones.
 */
#include "fontcopies.h"
#include "nodefixtures.h"
#include "qzovfflist.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovoutline.h"
#include "realfonts.h"
#include "sfntfile.h"
#include "sfntnum.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const char *kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// Owns a library and a face for one path. Failures are recorded without stopping, as a constructor
// cannot use the fatal assertions of gtest, so the face may still be null afterwards.
struct FreeType {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    explicit FreeType(const QString &path)
    {
        EXPECT_EQ(FT_Init_FreeType(&lib), 0);
        // FreeType takes a byte path, hence the conversion to the file system's encoding. The
        // temporary array lives until the call has returned, which is long enough.
        EXPECT_EQ(FT_New_Face(lib, QFile::encodeName(path).constData(), 0, &face), 0);
    }
    ~FreeType()
    {
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    long advance(int glyph, bool vertical = false) const
    {
        // Without scaling, FreeType returns the advance in font units, the unit the tables store,
        // so it can be compared directly. The vertical flag selects the advance height instead of
        // the width.
        FT_Fixed a = 0;
        EXPECT_EQ(FT_Get_Advance(face, FT_UInt(glyph), FT_LOAD_NO_SCALE | (vertical ? FT_LOAD_VERTICAL_LAYOUT : 0), &a),
                  0);
        return long(a);
    }
    FT_BBox box(int glyph) const
    {
        FT_BBox b{};
        // Loading puts the glyph into the face's only slot, so the outline stays readable there
        // until the next load. The box covers the control points, including those off the curve.
        EXPECT_EQ(FT_Load_Glyph(face, FT_UInt(glyph), FT_LOAD_NO_SCALE), 0);
        FT_Outline_Get_CBox(&face->glyph->outline, &b);
        return b;
    }
};

// The order of the values is left, right, top and bottom side bearing, then xMin, yMin, xMax and
// yMax. The sums in the tests depend on these positions.
struct Metrics {
    double v[8] = {};
    bool read(QZOVffOTF &file, int fontIndex, int glyph)
    {
        // Fills in a value that no test expects, so that an output the call leaves alone is not
        // mistaken for a real 0.
        for (double &d : v)
            d = 12345;
        return file.glyphMetrics(fontIndex, glyph, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
    }
};

// Box, side bearings and advances of TrueType glyphs as FreeType reads them;
// without 'vmtx' the vertical values are 0.
TEST(FontInterfaceGlyphs, MetricsOfTrueTypeGlyphsMatchFreeType)
{
    for (const char *source : {kLiberationMono, kLiberationSans}) {
        SCOPED_TRACE(source);
        StdoutCapture out;
        QZOVffOTF file(QString::fromLatin1(source));
        FreeType ft(QString::fromLatin1(source));
        ASSERT_TRUE(ft.face);
        const int glyphs = int(ft.face->num_glyphs);
        for (int g : {0, 3, 36, 68, glyphs / 2, glyphs - 1}) {
            SCOPED_TRACE(g);
            Metrics m;
            ASSERT_TRUE(m.read(file, 0, g));
            // This call has to come before the point count is read, since it loads glyph g into
            // the slot.
            const FT_BBox b = ft.box(g);
            // Glyphs without points, such as a space, have no box worth comparing; their advance
            // is still checked.
            if (ft.face->glyph->outline.n_points > 0) {
                EXPECT_EQ(m.v[4], b.xMin);
                EXPECT_EQ(m.v[5], b.yMin);
                EXPECT_EQ(m.v[6], b.xMax);
                EXPECT_EQ(m.v[7], b.yMax);
            }
            // For example, a left bearing of 100, a box from 100 to 900 and a right bearing of 300
            // give 100 + 900 - 100 + 300 = 1200.
            EXPECT_EQ(m.v[0] + m.v[6] - m.v[4] + m.v[1], ft.advance(g));
            EXPECT_EQ(m.v[2], 0);
            EXPECT_EQ(m.v[3], 0);
        }
    }
}

// CFF glyphs take their bearings from 'hmtx'; with the box they add up to
// FreeType's advance.
TEST(FontInterfaceGlyphs, MetricsOfCffGlyphsKeepFreeTypesAdvance)
{
    StdoutCapture out;
    QZOVffOTF file(QString::fromLatin1(kFreeSerif));
    FreeType ft(QString::fromLatin1(kFreeSerif));
    ASSERT_TRUE(ft.face);
    for (int g : {1, 36, int(ft.face->num_glyphs) - 1}) {
        SCOPED_TRACE(g);
        Metrics m;
        ASSERT_TRUE(m.read(file, 0, g));
        EXPECT_EQ(m.v[0] + m.v[6] - m.v[4] + m.v[1], ft.advance(g));
        EXPECT_EQ(m.v[0], file.intValue(("/OTF/hmtx/List#" + std::to_string(g) + "/leftSideBearing").c_str()));
    }
}

TEST(FontInterfaceGlyphs, MissingFontOrGlyphGivesZeroMetricsAndNoWrite)
{
    StdoutCapture out;
    QZOVffOTF file(QString::fromLatin1(kLiberationMono));
    const int glyphs = file.intValue("/OTF/maxp/Struct/numGlyphs");
    ASSERT_GT(glyphs, 10);
    // Covers a font index on either side of the only font, and glyph indices just below and just
    // above the valid range. 1 << 30 still fits an int, but four times that, the byte offset of a
    // metric, no longer fits 32 bits.
    const struct {
        int fontIndex;
        int glyph;
    } cases[] = {{1, 5}, {-1, 5}, {0, -1}, {0, glyphs}, {0, 1 << 30}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fontIndex << "/" << c.glyph);
        Metrics m;
        // Reading reports success and writes zeros, while the setters below return false; only the
        // setters tell the caller that the glyph is missing.
        EXPECT_TRUE(m.read(file, c.fontIndex, c.glyph));
        for (double d : m.v)
            EXPECT_EQ(d, 0);
        EXPECT_FALSE(file.setHorizontalMetrics(c.fontIndex, c.glyph, 1, 2));
        EXPECT_FALSE(file.setVerticalMetrics(c.fontIndex, c.glyph, 1, 2));
    }
    // A refused write must leave no trace, or the file would be offered for saving without any
    // edit.
    EXPECT_FALSE(file.isChanged());
    // No 'vmtx' in this font.
    EXPECT_FALSE(file.setVerticalMetrics(0, 5, 1, 2));
    EXPECT_EQ(file.glyphVersionCurrent(0, 5), file.glyphVersionOriginal(0, 5));
    EXPECT_EQ(file.glyphChanged(0, -1, 1), -1);
    // An unedited glyph reverts to what it is.
    EXPECT_TRUE(file.revertGlyph(0, 5));
    EXPECT_FALSE(file.isChanged());
}

// Bearings are floored and advances rounded; the saved font shows the new
// metrics to FreeType and every other glyph as it was.
TEST(FontInterfaceGlyphs, WrittenHorizontalMetricsAreRoundedAndSaved)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kLiberationMono);
    std::vector<long> before;
    int glyphs = 0;
    {
        // Reads all advances before the edit. The scope closes the face again before the file is
        // opened for writing.
        FreeType ft(path);
        glyphs = int(ft.face->num_glyphs);
        for (int g = 0; g < glyphs; ++g)
            before.push_back(ft.advance(g));
    }
    // The negative bearing tells flooring from truncation: -0.5 becomes -1, not 0. The advances go
    // to the nearest integer, so 500.5 becomes 501, while 0.4 becomes 0 and 1300.49 becomes 1300.
    const struct {
        int glyph;
        double lsb, advance;
        int storedLsb, storedAdvance;
    } cases[] = {
        {5, 10.6, 500.5, 10, 501},
        {6, -0.5, 0.4, -1, 0},
        {7, 30, 1300.49, 30, 1300},
    };
    {
        StdoutCapture out;
        QZOVffOTF file(path);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.glyph);
            ASSERT_TRUE(file.setHorizontalMetrics(0, c.glyph, c.lsb, c.advance));
            Metrics m;
            m.read(file, 0, c.glyph);
            EXPECT_EQ(m.v[0], c.storedLsb);
            // The right bearing is not stored but follows from the other values, so the sum gives
            // back the stored advance.
            EXPECT_EQ(m.v[0] + m.v[6] - m.v[4] + m.v[1], c.storedAdvance);
        }
        EXPECT_TRUE(file.isChanged());
        // Saves to the path the file was opened from. A status of 0 means success; otherwise the
        // captured output is shown.
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    EXPECT_TRUE(otsAccepts(path));
    FreeType ft(path);
    ASSERT_EQ(int(ft.face->num_glyphs), glyphs);
    std::vector<long> expected = before;
    for (const auto &c : cases)
        expected[size_t(c.glyph)] = c.storedAdvance;
    // Every glyph is compared, not just the edited three, since a table written with shifted
    // entries would show up in the neighbours. The fatal form stops at the first difference.
    for (int g = 0; g < glyphs; ++g)
        ASSERT_EQ(ft.advance(g), expected[size_t(g)]) << g;
    const QByteArray hmtx = tableOf(path, 0x686D7478);
    for (const auto &c : cases) {
        // A full entry has four bytes, the advance followed by the bearing, both big-endian. For
        // glyph 5 the bearing starts at 4 * 5 + 2 = 22. The cast to a signed 16-bit value turns
        // the bytes FF FF into -1.
        const int at = 4 * c.glyph + 2;
        EXPECT_EQ(int16_t((uint8_t(hmtx[at]) << 8) | uint8_t(hmtx[at + 1])), c.storedLsb) << c.glyph;
    }
}

// A copy of Liberation Mono with one long vertical metric: every glyph 2048
// high, top side bearing = glyph index.
QString withVerticalMetrics(const QTemporaryDir &dir, int *glyphs)
{
    // Stays null if the font cannot be read; the glyph count is then 0, which the caller's
    // assertion catches.
    SfntFont *font = nullptr;
    EXPECT_EQ(SfntRead(&font, kLiberationMono), 0);
    *glyphs = font ? font->info->numGlyphs : 0;
    SfntClose(&font);
    // A 'vhea' table has 36 bytes. The first four hold version 1.1 as 00 01 10 00, and the last
    // two say that 'vmtx' has one long metric.
    QByteArray vhea(36, '\0');
    vhea[1] = 0x01, vhea[2] = 0x10;
    vhea[35] = 1;
    QByteArray vmtx;
    // The one long entry belongs to glyph 0: an advance of 0x0800 = 2048 and a bearing of 0. The
    // remaining glyphs have only a two-byte bearing and share the last advance, so glyph 300 is
    // stored as 01 2C.
    vmtx.append('\x08').append('\0').append('\0').append('\0');
    for (int g = 1; g < *glyphs; ++g)
        vmtx.append(char(g >> 8)).append(char(g & 0xFF));
    // The second call starts from the font written by the first, so the result contains both
    // tables.
    const QString header = fontWithTable(dir, kLiberationMono, "vhea.ttf", SfntStringToTag("vhea"), vhea);
    return fontWithTable(dir, QFile::encodeName(header).constData(), "vmtx.ttf", SfntStringToTag("vmtx"), vmtx);
}

TEST(FontInterfaceGlyphs, VerticalMetricsAreReadAndWrittenBack)
{
    QTemporaryDir dir;
    int glyphs = 0;
    const QString path = withVerticalMetrics(dir, &glyphs);
    ASSERT_GT(glyphs, 40);
    {
        StdoutCapture out;
        QZOVffOTF file(path);
        for (int g : {3, 36, glyphs - 1}) {
            SCOPED_TRACE(g);
            Metrics m;
            m.read(file, 0, g);
            EXPECT_EQ(m.v[2], g);
            EXPECT_EQ(m.v[2] + m.v[7] - m.v[5] + m.v[3], 2048);
        }
        // Same rounding as for the horizontal values: the bearing 12.9 is floored to 12 and the
        // advance 999.5 becomes 1000.
        ASSERT_TRUE(file.setVerticalMetrics(0, 5, 12.9, 999.5));
        Metrics m;
        m.read(file, 0, 5);
        EXPECT_EQ(m.v[2], 12);
        EXPECT_EQ(m.v[2] + m.v[7] - m.v[5] + m.v[3], 1000);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    FreeType ft(path);
    // Glyph 5 had no advance of its own, so storing one must not change the value that the other
    // glyphs shared before.
    for (int g = 0; g < glyphs; ++g)
        ASSERT_EQ(ft.advance(g, true), g == 5 ? 1000 : 2048) << g;
    const QByteArray vmtx = tableOf(path, SfntStringToTag("vmtx"));
    // Six full entries make 24 bytes, the least needed to hold the long entry of glyph 5, whose
    // bearing occupies bytes 22 and 23.
    ASSERT_GE(vmtx.size(), 4 * 6);
    EXPECT_EQ((uint8_t(vmtx[4 * 5 + 2]) << 8) | uint8_t(vmtx[4 * 5 + 3]), 12);
}

// The glyph list of a TrueType font, handed out as the font interface does.
class GlyfListFile : public QZOVffOTF
{
public:
    using QZOVffOTF::QZOVffOTF;
    // Looks the list up afresh at each call. For an index other than 0 the reference is empty, and
    // that is what makes newGlyph refuse.
    QZOVffXNode glyphListNode(int fontIndex) override
    {
        QZOVffNode *list = fontIndex == 0 ? findNode("/OTF/glyf/List") : nullptr;
        return list ? QZOVffXNode(list) : QZOVffXNode();
    }
};

// A new glyph of a TrueType font is a copy of glyph 0 appended to the glyph
// list, which 'maxp' and the list count follow; a font index without a list
// gets none.
TEST(FontInterfaceGlyphs, NewGlyphCopiesGlyphZeroToTheEnd)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kLiberationMono);
    StdoutCapture out;
    GlyfListFile file(path);
    const int n = file.intValue("/OTF/maxp/Struct/numGlyphs");
    ASSERT_GT(n, 10);
    EXPECT_FALSE(file.newGlyph(1));
    // Discards what has been printed so far, so that the text searched below comes from the
    // successful call alone.
    out.take();
    StdoutCapture during;
    EXPECT_TRUE(file.newGlyph(0));
    const std::string printed = during.take();
    // The two messages show that the new glyph is made by copying to the local clipboard and
    // pasting from it.
    EXPECT_NE(printed.find("copy selection to local clipboard\n"), std::string::npos);
    EXPECT_NE(printed.find("paste local clipboard to glyph list\n"), std::string::npos);
    auto *list = qobject_cast<QZOVffList *>(file.findNode("/OTF/glyf/List"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(int(list->count()), n + 1);
    EXPECT_EQ(file.intValue("/OTF/maxp/Struct/numGlyphs"), n + 1);
    // The old glyphs have the indices 0 to n - 1, so the appended one is found at n.
    for (const char *value : {"numberOfContours", "xMin", "yMax"})
        EXPECT_EQ(list->selectListItem(n, value), list->selectListItem(0, value)) << value;
}

} // namespace

namespace {

// A heap copy of bytes as a table entry of the font takes it, padded to
// four bytes.
SfntTableEntry tableEntry(const char *tag, const QByteArray &bytes)
{
    // Rounds up to a multiple of four: 5 bytes take 8, and 8 stay 8. The cleared allocation makes
    // the padding zero, while the entry's length keeps the unpadded size.
    const uint32_t padded = (uint32_t(bytes.size()) + 3) & ~3u;
    auto *data = static_cast<uint8_t *>(std::calloc(padded, 1));
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    SfntTableEntry e{};
    e.data = data;
    e.tag = SfntStringToTag(tag);
    e.length = uint32_t(bytes.size());
    return e;
}

// A font asked for its vertical metrics while it had none finds the
// 'vhea' and 'vmtx' tables added to it later, also when as many other
// tables went first, so that the font holds as many tables as before.
TEST(FontInterfaceGlyphs, VerticalMetricsAddedLaterAreFound)
{
    // The first run removes nothing; the second removes two tables before two are added, which
    // leaves the count unchanged. A check that only compared the number of tables would miss the
    // second case.
    const std::vector<const char *> removals[] = {{}, {"gasp", "FFTM"}};
    for (const auto &removed : removals) {
        SCOPED_TRACE(removed.size());
        StdoutCapture out;
        QZOVffOTF file(QString::fromLatin1(kLiberationMono));
        const int glyphs = file.intValue("/OTF/maxp/Struct/numGlyphs");
        ASSERT_GT(glyphs, 40);
        // This query must run before the tables are added, because the font has to have looked for
        // them once without success.
        Metrics before;
        ASSERT_TRUE(before.read(file, 0, 36));
        EXPECT_EQ(before.v[2], 0);
        EXPECT_EQ(before.v[3], 0);

        QByteArray vhea(36, '\0');
        vhea[1] = 0x01, vhea[2] = 0x10;
        vhea[35] = 1;
        QByteArray vmtx;
        vmtx.append('\x08').append('\0').append('\0').append('\0');
        for (int g = 1; g < glyphs; ++g)
            vmtx.append(char(g >> 8)).append(char(g & 0xFF));
        auto *font = qobject_cast<QZOVffOTFMainNode *>(file.findNode("/OTF"));
        ASSERT_NE(font, nullptr);
        for (const char *tag : removed)
            font->removeTable(SfntStringToTag(tag));
        for (const auto &[tag, bytes] : {std::pair{"vhea", vhea}, std::pair{"vmtx", vmtx}}) {
            SfntTableEntry e = tableEntry(tag, bytes);
            ASSERT_EQ(font->addTable(&e), 0) << tag;
        }
        // Unloading and loading again rebuilds the nodes below the font, so that the added tables
        // can be found by path.
        font->unloadChildren();
        font->ensureLoaded();

        Metrics after;
        ASSERT_TRUE(after.read(file, 0, 36));
        // The table built above gives each glyph a top bearing equal to its index and an advance
        // of 2048.
        EXPECT_EQ(after.v[2], 36);
        EXPECT_EQ(after.v[2] + after.v[7] - after.v[5] + after.v[3], 2048);
        // The horizontal values stay as they were.
        EXPECT_EQ(after.v[0], before.v[0]);
        EXPECT_EQ(after.v[1], before.v[1]);
    }
}

// The nodes a glyph query keeps from the one before are found again once a
// table above them was unloaded or marked unloaded between the queries:
// metrics, glyph count and outline stay what they were.
TEST(FontInterfaceGlyphs, QueriesAfterAnUnloadFindTheirNodesAgain)
{
    struct Case {
        const char *name;
        const char *path;
        bool mark; // markUnloaded instead of unloadChildren
    };
    // The rows reach the tables behind the separate answers, namely outline, advance and glyph
    // count, and then the font node above them all. A kept node can thus go stale at its own table
    // or further up.
    const Case cases[] = {
        {"glyph table unloaded", "/OTF/glyf", false},
        {"metrics table unloaded", "/OTF/hmtx", false},
        {"glyph count table unloaded", "/OTF/maxp", false},
        {"font unloaded", "/OTF", false},
        {"font marked unloaded", "/OTF", true},
        {"metrics table marked unloaded", "/OTF/hmtx", true},
    };
    const int glyph = 36;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StdoutCapture out;
        QZOVffOTF file(QString::fromLatin1(kLiberationMono));
        // The queries up to the outline make the file keep its nodes; without them, there would be
        // nothing outdated to find after the unload.
        Metrics before;
        ASSERT_TRUE(before.read(file, 0, glyph));
        const int glyphs = file.glyphCount(0);
        ASSERT_GT(glyphs, glyph);
        // The caller owns the outline that is returned, and this one must outlast the unload
        // because its points are compared afterwards.
        std::unique_ptr<QZOVOutline> first(file.outline(0, glyph, 0, 0, 1.0, 1.0, 0));
        ASSERT_TRUE(first);
        QZOVffNode *node = file.findNode(c.path);
        ASSERT_NE(node, nullptr);
        if (c.mark)
            node->markUnloaded();
        else
            node->unloadChildren();
        Metrics after;
        ASSERT_TRUE(after.read(file, 0, glyph));
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(after.v[k], before.v[k]) << k;
        EXPECT_EQ(file.glyphCount(0), glyphs);
        std::unique_ptr<QZOVOutline> again(file.outline(0, glyph, 0, 0, 1.0, 1.0, 0));
        ASSERT_TRUE(again);
        // Has to be fatal: the loop indexes both outlines by the first one's count and would read
        // past the end of a shorter second one.
        ASSERT_EQ(again->pointCount(), first->pointCount());
        for (int i = 0; i < first->pointCount(); ++i) {
            EXPECT_EQ(again->xArray()[i], first->xArray()[i]) << i;
            EXPECT_EQ(again->yArray()[i], first->yArray()[i]) << i;
        }
        EXPECT_EQ(again->advanceWidth(), first->advanceWidth());
        EXPECT_EQ(again->leftSideBearing(), first->leftSideBearing());
    }
}

} // namespace
