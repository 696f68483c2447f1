/*
 * Checks what an opened OpenType file answers at font level: counts, flags, names, paths,
 * encodings, metrics and text dumps. The tests load real fonts as QZOVffOTF, query them through a
 * QZOVffFont reference, and compare the answers with FreeType's reading of the same file or, where
 * FreeType has no counterpart, with fixed values. Font indices start at 0, and an index that names
 * no font has to give neutral values instead of failing. Captured standard output keeps the runs
 * quiet and is also searched for the error messages that some calls must or must not print.
 */
#include "nodefixtures.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "realfonts.h"
#include "sfntcmap.h"
#include "testpaths.h"
#include "uclist.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Holds one library and one face for the life of the object. The constructor does not check the
// FreeType calls, so a file that cannot be opened shows up only as a null face, which a test
// asserts before it reads through it.
struct FreeType {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    explicit FreeType(const char *path)
    {
        FT_Init_FreeType(&lib);
        FT_New_Face(lib, path, 0, &face);
    }
    ~FreeType()
    {
        // The face has to go before the library, because closing the library also destroys the
        // faces it still holds.
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    bool hasTable(FT_ULong tag) const
    {
        FT_ULong length = 0;
        // With a null buffer and a length of 0, FreeType loads nothing and only reports the
        // table's size. A missing table gives an error code, and a table of zero length counts as
        // missing too.
        return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0;
    }
};

// Lets gtest compare with plain literals and print both sides legibly when a check fails.
std::string text(const QString &s)
{
    return s.toStdString();
}

// The font file as the rest of the program holds it.
QZOVffFont &asFont(QZOVffOTF &file)
{
    return file;
}

} // namespace

// The two fonts cover both outline formats: FreeSerif has a 'CFF ' table and Liberation Mono has
// 'glyf', so each side of the flag choice below is reached.
TEST(FontInterfaceFontLevel, CountsFlagsNamesAndPostValuesEqualFreeType)
{
    for (const char *path : {kFreeSerif, kLiberationMono}) {
        SCOPED_TRACE(path);
        FreeType ft(path);
        ASSERT_NE(ft.face, nullptr);
        // Declared before the file, so that what loading prints is caught and can be shown if no
        // font node comes out.
        StdoutCapture quiet;
        QZOVffOTF file(QString::fromLatin1(path), 1);
        QZOVffFont &font = asFont(file);
        ASSERT_NE(file.fontNode(0), nullptr) << quiet.take();
        // A file with a single font reports -1, while a collection reports its number of members.
        // A loop over fonts therefore cannot use this value as its bound without handling -1.
        EXPECT_EQ(font.fontCount(), -1);
        EXPECT_EQ(text(font.fontName(0)), "OTF1");
        EXPECT_EQ(font.glyphCount(0), int(ft.face->num_glyphs));
        const bool cff = ft.hasTable(TTAG_CFF);
        // 0x20 is expected for both fonts, one of 0x01 and 0x02 tells the outline format, and 0x10
        // is added for vertical metrics. Liberation Mono, with 'glyf' and no 'vmtx', gives 0x20 |
        // 0x01 = 0x21.
        const int flags = 0x20 | (cff ? 0x02 : 0x01) | (ft.hasTable(TTAG_vmtx) ? 0x10 : 0);
        EXPECT_EQ(font.fontFlags(0), flags);

        auto *post = static_cast<TT_Postscript *>(FT_Get_Sfnt_Table(ft.face, FT_SFNT_POST));
        ASSERT_NE(post, nullptr);
        bool ok = false;
        // FreeType keeps the angle as a 16.16 fixed-point number, so a stored -786432 stands for
        // -786432 / 65536 = -12 degrees. The flag starts as false, which makes the check after
        // this call prove that the call set it.
        EXPECT_DOUBLE_EQ(font.italicAngle(0, &ok), post->italicAngle / 65536.0);
        EXPECT_TRUE(ok);
        EXPECT_EQ(font.underlinePosition(0, &ok), post->underlinePosition);
        EXPECT_EQ(font.underlineThickness(0, &ok), post->underlineThickness);
        EXPECT_EQ(font.isFixedPitch(0, &ok), post->isFixedPitch != 0);

        double em = 0, xMin, yMin, xMax, yMax, asc, desc, tAsc, tDesc, wAsc, wDesc;
        int fl = 0;
        // The order of the eleven values matters beyond this test: em, the four box edges, then
        // the ascender and descender pairs of 'hhea', of the typographic fields and of the Windows
        // fields. Other tests here pass an array in the same order and refer to the values by
        // position.
        ASSERT_TRUE(font.fontMetrics(0, &em, &xMin, &yMin, &xMax, &yMax, &asc, &desc, &tAsc, &tDesc, &wAsc, &wDesc,
                                     &fl));
        // These structures belong to the face, so they are valid only while it is open and are not
        // freed here.
        auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(ft.face, FT_SFNT_OS2));
        auto *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(ft.face, FT_SFNT_HHEA));
        ASSERT_TRUE(os2 && hhea);
        EXPECT_EQ(em, ft.face->units_per_EM);
        EXPECT_EQ(xMin, ft.face->bbox.xMin);
        EXPECT_EQ(yMin, ft.face->bbox.yMin);
        EXPECT_EQ(xMax, ft.face->bbox.xMax);
        EXPECT_EQ(yMax, ft.face->bbox.yMax);
        EXPECT_EQ(asc, hhea->Ascender);
        EXPECT_EQ(desc, hhea->Descender);
        EXPECT_EQ(tAsc, os2->sTypoAscender);
        EXPECT_EQ(tDesc, os2->sTypoDescender);
        EXPECT_EQ(wAsc, os2->usWinAscent);
        EXPECT_EQ(wDesc, os2->usWinDescent);
        EXPECT_EQ(fl, flags);

        // Glyph names of a sample of glyphs, and the lookup back by name.
        const int n = font.glyphCount(0);
        // Takes about 25 glyphs spread over the font: 1000 glyphs give a step of 40. The lower
        // bound of 1 matters for fonts with fewer than 25 glyphs, where the division gives 0 and
        // the loop would not advance.
        for (int g = 0; g < n; g += std::max(1, n / 25)) {
            char name[64] = {};
            if (FT_Get_Glyph_Name(ft.face, FT_UInt(g), name, sizeof name) != 0 || !name[0])
                continue;
            EXPECT_EQ(text(font.glyphName(ZOVGid(uint32_t(g)), 0)), name) << g;
            // Compared with FreeType's lookup instead of g, because several glyphs may share a
            // name and the lookup can return only one of them.
            EXPECT_EQ(font.gidByName(QString::fromLatin1(name), 0).number(), int64_t(FT_Get_Name_Index(ft.face, name)));
        }
        EXPECT_FALSE(font.gidByName(QStringLiteral("no-such-glyph-name"), 0).isValid());
    }
}

TEST(FontInterfaceFontLevel, GlyphIndicesAndPathsOfTheFontFile)
{
    // The path of a glyph depends on the outline format. The blank in "CFF " belongs to the path,
    // since table tags are four characters long.
    struct Case {
        const char *path;
        const char *glyph5;
    } cases[] = {
        {kLiberationMono, "/OTF/glyf/List#5"},
        {kFreeSerif, "/OTF/CFF /GlyphInfo#5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        StdoutCapture quiet;
        QZOVffOTF file(QString::fromLatin1(c.path), 1);
        QZOVffFont &font = asFont(file);
        const int n = font.glyphCount(0);
        // Glyph 5 is used by number below, so the font must have at least six glyphs.
        ASSERT_GT(n, 5);
        EXPECT_EQ(font.glyphPath(0, 5), QByteArray(c.glyph5));
        EXPECT_TRUE(font.glyphPath(0, -1).isEmpty());
        EXPECT_TRUE(font.glyphPath(1, 5).isEmpty());
        // Starts from 9, which is neither expected result, so an output that was left unwritten is
        // noticed.
        int fi = 9, ci = 9;
        font.indicesFromPath(font.glyphPath(0, 5).constData(), &fi, &ci);
        EXPECT_EQ(fi, 0);
        EXPECT_EQ(ci, 5);

        // Valid glyph numbers run from 0 to n - 1. The checks stand on both sides of that range
        // and then ask for a font that is not there.
        EXPECT_EQ(font.gid(n - 1, 0).number(), n - 1);
        EXPECT_FALSE(font.gid(n, 0).isValid());
        EXPECT_FALSE(font.gid(-1, 0).isValid());
        EXPECT_FALSE(font.gid(0, 1).isValid());
        EXPECT_EQ(font.charIndex(ZOVGid(uint32_t(n - 1)), 0), n - 1);
        EXPECT_EQ(font.charIndex(ZOVGid(uint32_t(n)), 0), -1);
        // An empty glyph id and one made from a name carry no number, so there is no character
        // index to return. The same two ids get the placeholder name below, while a number that is
        // merely too large still gets some non-empty name.
        EXPECT_EQ(font.charIndex(ZOVGid(), 0), -1);
        EXPECT_EQ(font.charIndex(ZOVGid("a"), 0), -1);
        EXPECT_TRUE(font.firstGid(0).isValid());
        EXPECT_EQ(text(font.glyphName(ZOVGid(), 0)), ".noindex.");
        EXPECT_EQ(text(font.glyphName(ZOVGid("a"), 0)), ".noindex.");
        EXPECT_FALSE(text(font.glyphName(ZOVGid(uint32_t(n)), 0)).empty());
        EXPECT_FALSE(text(font.glyphName(ZOVGid(0xFFFFFFF0u), 0)).empty());
        // A font that does not exist answers the neutral values.
        EXPECT_EQ(font.glyphCount(3), 0);
        // This equals the flags of an ordinary TrueType font without vertical metrics, so the
        // flags alone do not reveal a missing font; the glyph count of 0 does.
        EXPECT_EQ(font.fontFlags(3), 0x21);
        EXPECT_EQ(font.defaultEncoding(3), -1);
        EXPECT_EQ(font.unicodeKey(3), -1);
        EXPECT_EQ(text(font.glyphName(ZOVGid(5u), 3)), "F3C-1");
        EXPECT_EQ(text(font.nameString(3, 1, nullptr)), "font-index3-name-string-id1-not-available");
        // Preset to true, so that the false expected below must have been written by the call.
        bool ok = true;
        EXPECT_EQ(font.italicAngle(3, &ok), 0);
        EXPECT_FALSE(ok);

        // The glyph list reference resolves without an error; a missing font
        // has no list and says so.
        quiet.take();
        StdoutCapture messages;
        EXPECT_NE(font.glyphListNode(0).node(), nullptr);
        EXPECT_EQ(messages.take().find("[ERROR]"), std::string::npos);
        StdoutCapture missing;
        EXPECT_EQ(font.glyphListNode(3).node(), nullptr);
        EXPECT_NE(missing.take().find("[ERROR] Unknown font format or missing glyph list."), std::string::npos);
    }
}

TEST(FontInterfaceFontLevel, IndicesFromNodePaths)
{
    // Member names count from one, so OTF2 is font index 1 and OTF0 is no font. Numbers that do
    // not fit a 32-bit int, such as 99999999999, give -1 instead of a wrapped value. The two
    // results are independent: "/other/glyf/List#4" has no font but still glyph 4, and the 'hmtx'
    // list yields a font but no glyph.
    struct Case {
        const char *path;
        int font;
        int glyph;
    } cases[] = {
        {"/TTC/OTF2/glyf/List#7", 1, 7},
        {"/TTC/OTF0/glyf/List#7", -1, 7},
        {"/TTC/OTF99999999999/glyf/List#7", -1, 7},
        {"/OTF/CFF /GlyphInfo#12", 0, 12},
        {"/OTF/glyf/List", 0, -1},
        {"/OTF/hmtx/List#3", 0, -1},
        {"/OTF/glyf/List#99999999999", 0, -1},
        {"/other/glyf/List#4", -1, 4},
        {"", -1, -1},
    };
    StdoutCapture quiet;
    // Any open font will do, since only the text of the path counts: this single font also
    // resolves paths that begin with /TTC.
    QZOVffOTF file(QString::fromLatin1(kLiberationMono), 1);
    for (const Case &c : cases) {
        // No row expects 5, so an output that was not written makes the check fail.
        int fi = 5, ci = 5;
        asFont(file).indicesFromPath(c.path, &fi, &ci);
        EXPECT_EQ(fi, c.font) << c.path;
        EXPECT_EQ(ci, c.glyph) << c.path;
    }
}

TEST(FontInterfaceFontLevel, EncodingsAndKeysFollowTheCmapList)
{
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kLiberationMono), 1);
    QZOVffFont &font = asFont(file);
    QZOVffOTFMainNode *main = file.fontNode(0);
    ASSERT_NE(main, nullptr);
    FreeType ft(kLiberationMono);
    const int subtables = int(ft.face->num_charmaps);
    ASSERT_GT(subtables, 0);
    EXPECT_EQ(font.encodingCount(0), subtables);
    EXPECT_EQ(font.keyCount(0), subtables);
    // Key -1 stands for the glyph index itself. It has a name but is not included in the counts
    // above.
    EXPECT_EQ(text(font.encodingName(0, -1)), "Glyph Index (GID)");
    EXPECT_EQ(text(font.keyName(0, -1)), "Glyph Index (GID)");
    const int unicode = font.defaultEncoding(0);
    // A negative index would mean that there is no default encoding; it must be excluded before
    // the index is used on FreeType's array.
    ASSERT_GE(unicode, 0);
    EXPECT_EQ(font.unicodeKey(0), unicode);
    // Using our index on FreeType's array relies on both listing the subtables in the same order.
    // Formats 4 and 12 are the usual ones for Unicode, the latter reaching beyond U+FFFF.
    const FT_Long format = FT_Get_CMap_Format(ft.face->charmaps[unicode]);
    EXPECT_TRUE(format == 4 || format == 12) << format;
    EXPECT_FALSE(text(font.encodingName(0, unicode)).empty());
    EXPECT_EQ(font.encodingName(0, unicode), font.keyName(0, unicode));
    EXPECT_EQ(font.cidKey(0), -1);

    int count = 0, codeType = 0, variation = 0, kind = 0;
    bool isCmap = false;
    CmapMapping *entries = nullptr;
    // The glyph index key has no mapping table behind it, so the call refuses it and leaves the
    // entries pointer null.
    EXPECT_FALSE(font.encodingInfo(0, -1, &count, &entries, &codeType, &variation, &kind, &isCmap));
    EXPECT_EQ(entries, nullptr);
    ASSERT_TRUE(font.encodingInfo(0, unicode, &count, &entries, &codeType, &variation, &kind, &isCmap));
    EXPECT_TRUE(isCmap);
    ASSERT_NE(entries, nullptr);
    ASSERT_GT(count, 0);
    // Every mapping agrees with FreeType's reading of the same subtable.
    FT_Set_Charmap(ft.face, ft.face->charmaps[unicode]);
    // Samples about 50 mappings; the step is at least 1 so that short subtables still advance.
    for (int i = 0; i < count; i += std::max(1, count / 50))
        EXPECT_EQ(entries[i].glyph, FT_Get_Char_Index(ft.face, entries[i].code)) << entries[i].code;
    // The caller owns the array and releases it with free, not delete, once the last entry has
    // been read.
    free(entries);

    ZOVCodeGidList list;
    EXPECT_TRUE(font.fillCodeGidList(0, unicode, &list));
    // Valid keys run from 0 to subtables - 1. Refused are the first one past the end, one further
    // out, and -1, which is a named key above but has no code list.
    struct Bad {
        int key;
    } bad[] = {{subtables}, {-1}, {subtables + 4}};
    for (const Bad &b : bad) {
        quiet.take();
        StdoutCapture messages;
        EXPECT_FALSE(font.fillCodeGidList(0, b.key, &list));
        const std::string wanted = "[ERROR] Font encoding index " + std::to_string(b.key) + " out of range [0-"
            + std::to_string(subtables) + "].";
        EXPECT_NE(messages.take().find(wanted), std::string::npos) << b.key;
    }
}

// The metric values' nodes are found once and kept: an edit of any of them
// is what the next question gets, in every table they come from.
TEST(FontInterfaceFontLevel, MetricsFollowTheirValuesAsEdited)
{
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kLiberationMono), 1);
    QZOVffFont &font = asFont(file);
    auto metrics = [&] {
        // Eleven values in the argument order of fontMetrics. The flags pointer may be null, as it
        // is here.
        std::vector<double> v(11);
        EXPECT_TRUE(font.fontMetrics(0, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10],
                                     nullptr));
        return v;
    };
    // This first query must come before the edits: it is the one that makes the font find and keep
    // the nodes, whose later values are then checked.
    const std::vector<double> before = metrics();
    // The index is the position of the edited field in the metrics vector, so the ascender of
    // 'hhea' is number 5.
    const struct {
        const char *path;
        int index;
    } edits[] = {{"/OTF/head/Struct/unitsPerEm", 0}, {"/OTF/head/Struct/yMin", 2}, {"/OTF/hhea/Struct/ascender", 5},
                 {"/OTF/OS2/Struct/sTypoDescender", 8}, {"/OTF/OS2/Struct/usWinDescent", 10}};
    std::vector<double> expected = before;
    for (const auto &e : edits) {
        // Earlier edits stay in place, so the expected values accumulate and each round also
        // proves that nothing else moved. A field holding 2048 is set to 2055.
        expected[size_t(e.index)] = before[size_t(e.index)] + 7;
        file.setValueText(e.path, QString::number(int(expected[size_t(e.index)])), true);
        EXPECT_EQ(metrics(), expected) << e.path;
    }
}

TEST(FontInterfaceFontLevel, MetricsOfAMissingFontAreThoseOfThousandUnits)
{
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kFreeSerif), 1);
    // Only the first element becomes 2048 and the others 0, so the expected 1000 shows that the em
    // size was overwritten.
    double v[11] = {2048};
    int flags = 0;
    // The call returns true even for a font that does not exist, so its result cannot be used to
    // detect one.
    ASSERT_TRUE(asFont(file).fontMetrics(4, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                                         &v[10], &flags));
    // Em size first, then the box from (0, -250) to (1000, 750), which is one em high, then three
    // ascender and descender pairs. The last descender is positive because the Windows field
    // counts downwards.
    const double expected[11] = {1000, 0, -250, 1000, 750, 500, -200, 500, -200, 500, 200};
    for (int i = 0; i < 11; ++i)
        EXPECT_DOUBLE_EQ(v[i], expected[i]) << i;
    EXPECT_EQ(flags, 0x21);
}

TEST(FontInterfaceFontLevel, LayoutKeysFollowTheEncodings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("keys.cha"));
    {
        // The inner scope closes the file, which puts its text on disk before the layout is read
        // from there. The single row gives glyph 3 the name "renamed".
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("Version 002.000\nStarttable\nGlyInd;PSName;UNINum\n3;renamed;x41\nEndtable\n");
    }
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kLiberationMono), 1);
    QZOVffFont &font = asFont(file);
    const int encodings = font.encodingCount(0);
    EXPECT_EQ(font.characterLayout(), nullptr);
    EXPECT_EQ(font.keyCount(0), encodings);
    // The spy is never cleared, so its count adds up: two signals for attaching, then a third for
    // detaching.
    QSignalSpy changed(&file, &QZOVffFile::attachmentChanged);
    ASSERT_TRUE(font.attachCharacterLayout(path)) << quiet.take();
    EXPECT_EQ(changed.count(), 2);
    ASSERT_NE(font.characterLayout(), nullptr);
    // The layout's own keys come after the font's encodings.
    EXPECT_EQ(font.keyCount(0), encodings + 2);
    // The qualified call bypasses the override and asks the base class, which numbers the layout's
    // keys from 0. In the font they are shifted by the number of encodings: with three encodings,
    // key 3 is the layout's key 0.
    EXPECT_EQ(font.keyName(0, encodings), font.QZOVffFont::keyName(0, 0));
    EXPECT_EQ(font.keyName(0, encodings + 1), font.QZOVffFont::keyName(0, 1));
    EXPECT_EQ(font.gidByName(QStringLiteral("renamed"), 0).number(), 3);
    // The font's Unicode subtable wins over the layout's Unicode column.
    EXPECT_EQ(font.unicodeKey(0), font.defaultEncoding(0));
    font.detachCharacterLayout();
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(font.characterLayout(), nullptr);
    EXPECT_EQ(font.keyCount(0), encodings);
}

TEST(FontInterfaceFontLevel, CollectionMembersAreAddressedByIndex)
{
    const QByteArray path = QByteArray(KYV_FUZZ_INPUTS) + "/seeds/liberation-sans.ttc";
    FreeType ft(path.constData());
    ASSERT_NE(ft.face, nullptr);
    // Opening face 0 is enough to learn how many faces the whole collection has.
    const int members = int(ft.face->num_faces);
    ASSERT_GE(members, 2);
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(path), 1);
    QZOVffFont &font = asFont(file);
    EXPECT_EQ(font.fontCount(), members);
    for (int i = 0; i < members; ++i) {
        SCOPED_TRACE(i);
        FT_Face member = nullptr;
        // Each member is opened on the library that ft owns, so it must be released before ft goes
        // out of scope; the loop does so as soon as the count is compared.
        ASSERT_EQ(FT_New_Face(ft.lib, path.constData(), i, &member), 0);
        EXPECT_EQ(font.glyphCount(i), int(member->num_glyphs));
        FT_Done_Face(member);
        EXPECT_EQ(text(font.fontName(i)), "OTF" + std::to_string(i + 1));
        const QByteArray glyph = font.glyphPath(i, 3);
        // The index counts from 0 and the name from 1, so index 0 lives under /TTC/OTF1/. The
        // closing slash keeps OTF1 from matching OTF10.
        EXPECT_TRUE(glyph.startsWith("/TTC/OTF" + QByteArray::number(i + 1) + "/")) << glyph.constData();
        int fi = -5, ci = -5;
        font.indicesFromPath(glyph.constData(), &fi, &ci);
        EXPECT_EQ(fi, i);
        EXPECT_EQ(ci, 3);
    }
    EXPECT_EQ(font.glyphCount(members), 0);
    EXPECT_EQ(font.glyphCount(-1), 0);
    EXPECT_TRUE(font.glyphPath(members, 3).isEmpty());
}

TEST(FontInterfaceFontLevel, FileDumpIsThatOfItsSingleFont)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes the node's dump to a file and reads it back. An empty result means either that no
    // file was made or that it has no content.
    auto dumpOf = [&](QZOVffNode &node, const char *name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        node.dumpText(path);
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    StdoutCapture quiet;
    QZOVffOTF single(QString::fromLatin1(kLiberationMono), 1);
    ASSERT_NE(single.fontNode(0), nullptr);
    const QByteArray fileDump = dumpOf(single, "file.txt");
    // Without this check, the comparison below would also pass if both dumps had failed and come
    // back empty.
    EXPECT_FALSE(fileDump.isEmpty());
    EXPECT_EQ(fileDump, dumpOf(*single.fontNode(0), "font.txt"));

    QZOVffOTF collection(QString::fromLatin1(KYV_FUZZ_INPUTS "/seeds/liberation-sans.ttc"), 1);
    ASSERT_NE(collection.fontNode(0), nullptr);
    // A collection has no single font to pass the request on to, and its dump yields nothing.
    EXPECT_TRUE(dumpOf(collection, "collection.txt").isEmpty());
}
