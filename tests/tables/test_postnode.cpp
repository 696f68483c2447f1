/*
 * Checks how the 'post' table of a font is shown, edited and saved through the node tree that
 * QZOVffOTF builds. Small helpers write a table byte by byte and put it into a copy of a real
 * font; a test then opens that file, reads or sets values by node path, and compares the result
 * with FreeType, with expected names or with the table bytes read back from disk. Edits reach the
 * file only through storeChildren(), so lastSaveStatus() is checked before the bytes are. Messages
 * go to standard output, which a StdoutCapture holds until take() hands over the text.
 */
#include "sharedfontfiles.h"
#include "fontcopies.h"
#include "nodefixtures.h"
#include "qzovclipboard.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffpostnode.h"
#include "realfonts.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "sfntpost.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;
// The four ASCII bytes of "post", first letter in the highest byte.
const uint32_t tagPost = 0x706F7374;

// Appends the high byte first, as sfnt tables store numbers: 258 (0x0102) becomes 01 02.
void put16(Bytes &b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

void put32(Bytes &b, uint32_t v)
{
    put16(b, uint16_t(v >> 16));
    put16(b, uint16_t(v));
}

// Builds the 32 bytes that open a table of either version: 4 for the version, 4 for the angle, 2 +
// 2 for the underline and five zero fields of 4. The underline position is at byte 8 and the
// thickness at byte 10.
Bytes postHeader(uint32_t version)
{
    Bytes b;
    put32(b, version);
    put32(b, 0);
    // A signed field stored through its two's complement: -100 is written as FF 9C.
    put16(b, uint16_t(-100));
    put16(b, 50);
    for (int i = 0; i < 5; ++i)
        put32(b, 0);
    return b;
}

// Lays out header, glyph count, one index per glyph, then the pool as length-prefixed strings. An
// index below 258 means a standard name, and 258 + k means pool[k]. Indices are not checked
// against the pool, which lets a test build a broken table on purpose.
Bytes postV2(const std::vector<uint16_t> &indices, const std::vector<std::string> &pool)
{
    Bytes b = postHeader(POST_VERSION_2);
    put16(b, uint16_t(indices.size()));
    for (uint16_t i : indices)
        put16(b, i);
    for (const std::string &s : pool) {
        // The length takes one byte, so a pool string may have at most 255 characters.
        b.push_back(uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

QByteArray asQt(const Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// LiberationMono with the given 'post' table and, when numGlyphs is not
// negative, that glyph count in 'maxp'.
QString fontWithPost(const QTemporaryDir &dir, const char *name, const Bytes &post, int numGlyphs = -1)
{
    SfntFont *font = nullptr;
    EXPECT_EQ(SfntRead(&font, kLiberationMono), 0);
    // EXPECT_EQ records a failed read but carries on, so the null font has to be caught here.
    if (!font)
        return QString();
    // The old table goes first, so that the font does not end up with two entries of the same tag.
    SfntRemoveTable(font, tagPost);
    SfntTableEntry entry{};
    entry.tag = tagPost;
    entry.length = uint32_t(post.size());
    // Rounds up to a multiple of four that is larger than the data, leaving one to four zero bytes
    // behind it: 50 bytes get 52 and 32 get 36. entry.length keeps the unpadded size.
    entry.data = static_cast<uint8_t *>(calloc(1, (post.size() + 4) & ~size_t(3)));
    memcpy(entry.data, post.data(), post.size());
    EXPECT_EQ(SfntAddTable(font, &entry), 0);
    SfntTableEntry *maxp = nullptr;
    if (numGlyphs >= 0 && SfntFindTable(font, SfntStringToTag("maxp"), &maxp)) {
        // Bytes 4 and 5 of 'maxp' hold the glyph count, high byte first, so 261 is stored as 01
        // 05. The count in font->info is set to the same value to keep the two in step.
        maxp->data[4] = uint8_t(numGlyphs >> 8);
        maxp->data[5] = uint8_t(numGlyphs);
        font->info->numGlyphs = uint16_t(numGlyphs);
    }
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_EQ(SfntWrite(font, QFile::encodeName(path).constData()), 0);
    SfntClose(&font);
    return path;
}

// The bytes of one table of a font file on disk.
QZOVffPostNameList *nameList(QZOVffOTF &file)
{
    // Gives null when the path finds no node as well as when the node is of another class, so
    // callers can use it to ask whether a list exists.
    return qobject_cast<QZOVffPostNameList *>(file.findNode("/OTF/post/List"));
}

// Returns the names in glyph order, or an empty vector when the font has no name list.
std::vector<std::string> listNames(QZOVffOTF &file)
{
    std::vector<std::string> out;
    QZOVffPostNameList *list = nameList(file);
    for (uint32_t i = 0; list && i < list->count(); ++i)
        out.push_back(list->selectListItem(int(i), "names").toStdString());
    return out;
}

} // namespace

TEST(PostNode, RealFontsShowFreeTypesHeaderAndGlyphNames)
{
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    for (const std::string &path : realFonts()) {
        StdoutCapture quiet;
        QZOVffOTF &file = sharedFontFile(path);
        FT_Face face;
        ASSERT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0) << path;
        auto *post = static_cast<TT_Postscript *>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
        ASSERT_NE(post, nullptr) << path;
        // Both sides are cast to 32 unsigned bits, so the comparison does not depend on the
        // signedness or width of FreeType's fields.
        EXPECT_EQ(uint32_t(file.intValue("/OTF/post/Header/formatType")), uint32_t(post->FormatType)) << path;
        // The angle is compared as the raw 16.16 number, not as degrees.
        EXPECT_EQ(file.intValue("/OTF/post/Header/italicAngle"), int(post->italicAngle)) << path;
        EXPECT_EQ(file.intValue("/OTF/post/Header/underlinePosition"), post->underlinePosition) << path;
        EXPECT_EQ(file.intValue("/OTF/post/Header/underlineThickness"), post->underlineThickness) << path;
        EXPECT_EQ(uint32_t(file.intValue("/OTF/post/Header/isFixedPitch")), uint32_t(post->isFixedPitch)) << path;
        EXPECT_EQ(uint32_t(file.intValue("/OTF/post/Header/maxMemType1")), uint32_t(post->maxMemType1)) << path;
        QZOVffPostNameList *list = nameList(file);
        // Only version 2 stores an index per glyph, so a list must exist for that version and for
        // no other.
        EXPECT_EQ(list != nullptr, uint32_t(post->FormatType) == POST_VERSION_2) << path;
        if (list) {
            ASSERT_EQ(long(list->count()), face->num_glyphs) << path;
            // Samples every 29th glyph, starting at 0, instead of walking through large fonts
            // whole.
            for (long g = 0; g < face->num_glyphs; g += 29) {
                // Room for the longest name the table can store, 255 characters, and its
                // terminator.
                char ft[256] = {};
                FT_Get_Glyph_Name(face, FT_UInt(g), ft, sizeof ft);
                EXPECT_EQ(list->selectListItem(int(g), "names").toStdString(), std::string(ft)) << path << " " << g;
            }
        }
        FT_Done_Face(face);
        quiet.take();
    }
    FT_Done_FreeType(lib);
}

TEST(PostNode, AnEditedRealTableIsWrittenBackWithOnlyTheEdit)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kLiberationMono);
    const QByteArray before = tableOf(path, tagPost);
    // Also guarantees that bytes 10 and 11, changed below, exist.
    ASSERT_GT(before.size(), 1000);
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        const int thickness = file.intValue("/OTF/post/Header/underlineThickness");
        file.setIntValue("/OTF/post/Header/underlineThickness", thickness + 1, true);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    QByteArray expected = before;
    // The casts to uint8_t stop a negative char from spreading its sign into the high byte. The
    // sum may carry: 00 FF plus one gives 01 00.
    const uint16_t thickness = uint16_t(((uint8_t(before[10]) << 8) | uint8_t(before[11])) + 1);
    expected[10] = char(thickness >> 8);
    expected[11] = char(thickness);
    EXPECT_EQ(tableOf(path, tagPost), expected);
    out.take();
}

TEST(PostNode, ChangingTheFormatTypeMakesAndDropsTheNameList)
{
    QTemporaryDir dir;
    StdoutCapture out;
    // A version 3.0 table in a font of 5 glyphs.
    const QString path = fontWithPost(dir, "v3.ttf", postHeader(POST_VERSION_3), 5);
    {
        QZOVffOTF file(path);
        QZOVffNode *post = file.findNode("/OTF/post");
        ASSERT_NE(post, nullptr);
        EXPECT_EQ(post->childCount(), 1);
        EXPECT_NE(file.findNode("/OTF/post/Header"), nullptr);
        EXPECT_EQ(file.valueText("/OTF/post/Header/formatType"), QStringLiteral("3.000"));
        file.setValueText("/OTF/post/Header/formatType", QStringLiteral("2"), true);
        // The Header node stays and List joins it. The version 3 table held no names, so each of
        // the 5 glyphs starts as .notdef.
        EXPECT_EQ(post->childCount(), 2);
        EXPECT_EQ(listNames(file), std::vector<std::string>(5, ".notdef"));
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
        // Header, glyph count and five 2-byte indices make 44 bytes; .notdef is a standard name,
        // so no string follows.
        EXPECT_EQ(tableOf(path, tagPost).size(), 32 + 2 + 10);
        file.setValueText("/OTF/post/Header/formatType", QStringLiteral("3"), true);
        EXPECT_EQ(file.findNode("/OTF/post/List"), nullptr);
        EXPECT_EQ(post->childCount(), 1);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    // Going to version 2 and back leaves no trace: the file holds the very bytes it started with.
    EXPECT_EQ(tableOf(path, tagPost), asQt(postHeader(POST_VERSION_3)));

    // Three slots leaving and coming back fit themselves to the glyph count.
    const struct {
        int glyphs;
        std::vector<std::string> names;
    } cases[] = {
        {5, {".notdef", "space", "foo", ".notdef", ".notdef"}},
        {2, {".notdef", "space"}},
        {3, {".notdef", "space", "foo"}},
    };
    // The table has three slots in each case, with indices 0, 3 and 258 for .notdef, space and
    // foo, while 'maxp' says 5, 2 or 3 glyphs. Dropping the list and making it again keeps the
    // names, pads with .notdef up to 5 and cuts foo off at 2.
    for (const auto &c : cases) {
        const QString p = fontWithPost(dir, "fit.ttf", postV2({0, 3, 258}, {"foo"}), c.glyphs);
        QZOVffOTF file(p);
        file.setValueText("/OTF/post/Header/formatType", QStringLiteral("3"), true);
        file.setValueText("/OTF/post/Header/formatType", QStringLiteral("2"), true);
        EXPECT_EQ(listNames(file), c.names) << c.glyphs;
    }
    out.take();
}

TEST(PostNode, EditingANameOrAnIndexShowsTheOther)
{
    QTemporaryDir dir;
    StdoutCapture out;
    const QString path = copyInto(dir, kLiberationMono);
    QZOVffOTF file(path);
    QZOVffPostNameList *list = nameList(file);
    ASSERT_NE(list, nullptr);
    // Taken before any edit, as the count at the end is checked against it.
    const uint32_t customBefore = list->record()->nameCount;
    ASSERT_TRUE(list->selectItem(40));
    // path, text typed, index then shown, name then shown
    const struct {
        const char *path;
        QString text;
        // Further codes: -1 accepts any index from 258 up, whether the name was added or found in
        // the pool, and -2 means the text is refused and the index of the step before must remain.
        int index;   // -1: a new custom name
        // Null stands for the typed text itself.
        const char *name;
    } steps[] = {
        {"/OTF/post/List#40/names", QStringLiteral("brandnew"), -1, "brandnew"},
        {"/OTF/post/List#40/glyphNameIndex", QStringLiteral("3"), 3, "space"},
        {"/OTF/post/List#40/glyphNameIndex", QStringLiteral("65000"), 0, ".notdef"},
        {"/OTF/post/List#40/names", QStringLiteral("uni00A0"), -1, "uni00A0"},
        {"/OTF/post/List#40/names", QStringLiteral("nonbreakingspace"), -1, "nonbreakingspace"},
        {"/OTF/post/List#40/names", QString(256, QLatin1Char('x')), -2, "nonbreakingspace"},
        {"/OTF/post/List#40/names", QString(255, QLatin1Char('x')), -1, nullptr},
    };
    int lastIndex = -1;
    // The steps build on each other, all on glyph 40, so their order matters: the refused 256
    // characters must leave "nonbreakingspace" from the step before. Index 65000 lies past the
    // custom names and falls back to 0.
    for (const auto &s : steps) {
        file.setValueText(s.path, s.text, true);
        const int index = file.intValue("/OTF/post/List#40/glyphNameIndex");
        if (s.index >= 0) {
            EXPECT_EQ(index, s.index) << s.path;
        } else if (s.index == -1) {
            EXPECT_GE(index, 258) << s.path;
        } else {
            EXPECT_EQ(index, lastIndex) << "a refused name keeps the index";
        }
        lastIndex = index;
        EXPECT_EQ(file.valueText("/OTF/post/List#40/names"), s.name ? QString::fromLatin1(s.name) : s.text);
    }
    const std::string posted = out.take();
    EXPECT_NE(posted.find("[ERROR] Glyph name of 256 characters in node \"/OTF/post/List#40\" refused"),
              std::string::npos)
        << posted;
    // The font has a custom "uni00A0" already; "brandnew", "nonbreakingspace"
    // (not at glyph 172) and the 255 x's were pooled.
    EXPECT_EQ(list->record()->nameCount, customBefore + 3);
    StdoutCapture save;
    file.storeChildren();
    ASSERT_EQ(file.lastSaveStatus(), 0) << save.take();
    // Opens the saved file a second time, so the name comes from disk and not from the edited
    // tree.
    QZOVffOTF saved(path, 1);
    EXPECT_EQ(saved.valueText("/OTF/post/List#40/names"), QString(255, QLatin1Char('x')));
    save.take();
}

TEST(PostNode, GlyphSlotsComeAndGoOnlyThroughTheFont)
{
    QTemporaryDir dir;
    StdoutCapture out;
    std::vector<uint16_t> indices;
    // Glyphs 0 to 2 take standard names and the rest the pool in order: glyph 3 gets 258 for "g3"
    // and glyph 9 gets 264 for "g9".
    for (uint16_t i = 0; i < 10; ++i)
        indices.push_back(i < 3 ? i : uint16_t(258 + i - 3));
    std::vector<std::string> pool;
    for (int i = 3; i < 10; ++i)
        pool.push_back("g" + std::to_string(i));
    QZOVffOTF file(fontWithPost(dir, "ten.ttf", postV2(indices, pool), 10));
    QZOVffPostNameList *list = nameList(file);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 10u);
    // A reversed range and one that starts past the last glyph both succeed without removing
    // anything.
    EXPECT_TRUE(list->removeNames(5, 2));
    EXPECT_TRUE(list->removeNames(10, 12));
    EXPECT_EQ(list->count(), 10u);

    // Names of glyphs 4 and 5 packed as a copy of two glyphs does it.
    QZOVClipboard clip;
    // The range includes both ends, so the block carries "g4" and "g5". PostNamesSize() must be
    // asked with the same range, as it sets the buffer size for the packing.
    Bytes packed(PostNamesSize(list->record(), 4, 5));
    PostNamesPack(list->record(), 4, 5, packed.data(), uint32_t(packed.size()));
    clip.setBlock(packed.data(), int(packed.size()), "glyphs");
    // Inserts two slots before glyph 1, pushing .null and what follows it up by two.
    EXPECT_TRUE(list->pasteNames(&clip, 1, 2, 0));
    EXPECT_EQ(list->count(), 12u);
    EXPECT_EQ(listNames(file), (std::vector<std::string>{".notdef", "g4", "g5", ".null", "nonmarkingreturn", "g3",
                                                         "g4", "g5", "g6", "g7", "g8", "g9"}));
    // A glyph count past 16 bits is refused, not wrapped.
    out.take();
    StdoutCapture refused;
    // 12 slots plus 65524 make 65536, one more than 16 bits can hold.
    EXPECT_FALSE(list->pasteNames(&clip, 0, 65535 - 11, 0));
    EXPECT_EQ(list->count(), 12u);
    EXPECT_NE(refused.take().find("[ERROR] Node \"/OTF/post/List\" : PostInsertGlyphNames() failed with error code 7006."),
              std::string::npos);
    // An end past the last glyph is cut to it, so glyphs 3 to 11 go and three remain.
    EXPECT_TRUE(list->removeNames(3, 1000));
    EXPECT_EQ(listNames(file), (std::vector<std::string>{".notdef", "g4", "g5"}));
    // The browser's range operations leave the list alone.
    EXPECT_FALSE(list->removeRange(0, 1));
    EXPECT_FALSE(list->createItem());
    EXPECT_EQ(list->count(), 3u);

    // Custom names no glyph uses stay below fixup mode 5.
    EXPECT_EQ(list->record()->nameCount, 7u);
    list->fixup(4);
    EXPECT_EQ(list->record()->nameCount, 7u);
    list->fixup(5);
    // Only "g4" and "g5" are still in use. With two names left the valid custom indices are 258
    // and 259, so "g5", formerly 260, must be renumbered for the names below to hold.
    EXPECT_EQ(list->record()->nameCount, 2u);
    EXPECT_EQ(listNames(file), (std::vector<std::string>{".notdef", "g4", "g5"}));
    out.take();
}

TEST(PostNode, LookalikesOfStandardNamesStayCustomThroughASave)
{
    QTemporaryDir dir;
    StdoutCapture out;
    // Glyphs 1, 2 and 172 are where the standard order has .null, nonmarkingreturn and
    // nonbreakingspace. Here they carry custom names for the same characters, and the other glyphs
    // are .notdef.
    std::vector<uint16_t> indices(173, 0);
    indices[1] = 258;
    indices[2] = 259;
    indices[172] = 260;
    const Bytes table = postV2(indices, {"uni0000", "uni000D", "uni00A0"});
    const QString path = fontWithPost(dir, "lookalikes.ttf", table, 173);
    {
        QZOVffOTF file(path);
        nameList(file)->fixup(5);
        // Written anew, not copied: the node counts as edited.
        file.findNode("/OTF/post")->setChanged("/OTF/post");
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    // Equal bytes show that no custom index became 1, 2 or 172 and that the pool kept its order.
    EXPECT_EQ(tableOf(path, tagPost), asQt(table));
    out.take();
}

TEST(PostNode, DamagedTablesShowAnErrorAndAreSavedAsRead)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        Bytes post;
    } cases[] = {
        {"header cut", Bytes(20, 0)},
        {"glyph count past the end", [] {
             Bytes b = postHeader(POST_VERSION_2);
             // Announces 400 indices, which need 800 bytes, but only one follows.
             put16(b, 400);
             put16(b, 0);
             return b;
         }()},
        {"name index past the names", postV2({0, 258, 262}, {"a", "b"})},
        {"truncated name", [] {
             Bytes b = postV2({0, 258, 259}, {"a", "bcdefg"});
             // The last string announces 6 characters and keeps 3.
             b.resize(b.size() - 3);
             return b;
         }()},
    };
    for (const auto &c : cases) {
        const QString path = fontWithPost(dir, "bad.ttf", c.post);
        StdoutCapture out;
        {
            QZOVffOTF file(path);
            QZOVffNode *post = file.findNode("/OTF/post");
            ASSERT_NE(post, nullptr) << c.name;
            // A table that fails to decode still has its node, but without Header or List.
            EXPECT_EQ(post->childCount(), 0) << c.name;
            EXPECT_EQ(file.findNode("/OTF/post/Header"), nullptr) << c.name;
            const std::string posted = out.take();
            EXPECT_NE(posted.find("[ERROR] Extern to intern conversion of 'post' table failed with error code 7006."),
                      std::string::npos)
                << c.name << ": " << posted;
            StdoutCapture save;
            // An edit in another table gives the save something to write while 'post' remains
            // undecoded.
            file.setIntValue("/OTF/head/Struct/lowestRecPPEM", 11, true);
            file.storeChildren();
            EXPECT_EQ(file.lastSaveStatus(), 0) << c.name << ": " << save.take();
        }
        EXPECT_EQ(tableOf(path, tagPost), asQt(c.post)) << c.name;
        // lowestRecPPEM fills bytes 46 and 47 of 'head', so a value of 11 shows in the second.
        EXPECT_EQ(tableOf(path, SfntStringToTag("head")).at(47), char(11)) << c.name;
    }
}

TEST(PostNode, SmallTablesNameTheirGlyphsAsFreeTypeDoes)
{
    QTemporaryDir dir;
    // Every standard name at its number, then custom names that look like
    // three of them.
    std::vector<uint16_t> indices;
    // Runs through 0 to 257 for the standard names and 258 to 260 for the three custom ones,
    // giving 261 glyphs.
    for (uint16_t i = 0; i < 261; ++i)
        indices.push_back(i);
    const struct {
        const char *name;
        Bytes post;
        int glyphs;
    } cases[] = {
        {"v2.ttf", postV2(indices, {"uni0000", "uni000D", "uni00A0"}), 261},
        {"v3.ttf", postHeader(POST_VERSION_3), 261},
    };
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    for (const auto &c : cases) {
        const QString path = fontWithPost(dir, c.name, c.post, c.glyphs);
        StdoutCapture quiet;
        QZOVffOTF file(path, 1);
        FT_Face face;
        ASSERT_EQ(FT_New_Face(lib, QFile::encodeName(path).constData(), 0, &face), 0) << c.name;
        QZOVffPostNameList *list = nameList(file);
        // For the version 3 font both sides are false: FreeType reports no glyph names and the
        // tree has no list. The loop below then does nothing.
        ASSERT_EQ(list != nullptr, bool(FT_HAS_GLYPH_NAMES(face))) << c.name;
        // The names the font's glyph naming reads, without the list.
        auto *post = qobject_cast<QZOVffPostNode *>(file.findNode("/OTF/post"));
        ASSERT_NE(post, nullptr);
        const PostGlyphNames *names = post->glyphNames();
        EXPECT_EQ(names != nullptr, list != nullptr) << c.name;
        for (int g = 0; list && g < c.glyphs; ++g) {
            char ft[64] = {};
            ASSERT_EQ(FT_Get_Glyph_Name(face, FT_UInt(g), ft, sizeof ft), 0);
            EXPECT_EQ(list->selectListItem(g, "names").toStdString(), std::string(ft)) << c.name << " " << g;
            // Checks the second way to a name, from the record that glyphNames() returns, against
            // the same FreeType answer as the list.
            EXPECT_STREQ(PostGlyphNameOf(names, g), ft) << c.name << " " << g;
        }
        FT_Done_Face(face);
        quiet.take();
    }
    FT_Done_FreeType(lib);
}
