/*
 * Checks how the 'OS/2' and 'PCLT' tables are shown, edited and saved through the node tree.
 * Values of real fonts are compared with those FreeType reads. Other tests put a made-up table
 * into a font, edit it by node path, save, and compare the whole table with an expected copy
 * patched at the same offsets, so a change to any other byte shows as well. The OS/2 version
 * decides which fields exist, so changing it rebuilds the nodes, which are then looked up again by
 * path. Saved files are read back after the block holding the QZOVffOTF object has ended.
 */
#include "sharedfontfiles.h"
#include "fontcopies.h"
#include "nodefixtures.h"
#include "qzovffos2nodes.h"
#include "qzovffotf.h"
#include "qzovffselection.h"
#include "qzovffvalue.h"
#include "realfonts.h"
#include "sfntfile.h"
#include "sfntnum.h"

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
#include <utility>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;
const uint32_t tagOs2 = 0x4F532F32;
const uint32_t tagPclt = 0x50434C54;

// Overwrites two bytes in place, high byte first. at() throws if the offset lies outside the
// table, so a wrong offset in a test cannot corrupt memory.
void put16(Bytes &b, size_t at, uint16_t v)
{
    b.at(at) = uint8_t(v >> 8);
    b.at(at + 1) = uint8_t(v);
}

QByteArray asQt(const Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// An 'OS/2' table of the given version and length with small distinct values.
Bytes os2Table(uint16_t version, size_t length)
{
    // Odd offsets hold their own number and even ones hold 0, so a 16-bit field at offset k reads
    // k + 1: usWeightClass at 4 gives 5, usUpperPointSize at 98 gives 99. A field read from the
    // wrong place thus shows a wrong number.
    Bytes b(length);
    for (size_t i = 0; i < length; ++i)
        b[i] = uint8_t(i % 2 ? i : 0);
    put16(b, 0, version);
    // The vendor id fills bytes 58 to 61; a table cut shorter than that goes without it.
    if (length >= 62)
        std::memcpy(&b[58], "KYV ", 4);
    return b;
}

// LiberationMono with the given table put in place of its own (or added).
QString fontWith(const QTemporaryDir &dir, const char *name, uint32_t tag, const Bytes &table)
{
    SfntFont *font = nullptr;
    EXPECT_EQ(SfntRead(&font, kLiberationMono), 0);
    if (!font)
        return QString();
    // Removing comes first so that the tag does not occur twice. The status is not checked here,
    // because the base font need not have the table, as with 'PCLT'.
    SfntRemoveTable(font, tag);
    SfntTableEntry entry{};
    entry.tag = tag;
    entry.length = uint32_t(table.size());
    // Zeroed space rounded to a multiple of four: 86 bytes get 88, 54 get 56. entry.length keeps
    // the unpadded size.
    entry.data = static_cast<uint8_t *>(calloc(1, (table.size() + 4) & ~size_t(3)));
    memcpy(entry.data, table.data(), table.size());
    EXPECT_EQ(SfntAddTable(font, &entry), 0);
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_EQ(SfntWrite(font, QFile::encodeName(path).constData()), 0);
    SfntClose(&font);
    return path;
}

// A missing node, or one that is not a value, gives an empty array, so the comparison in the test
// fails instead of a null pointer being used.
QByteArray rawOf(QZOVffOTF &file, const char *path)
{
    auto *v = qobject_cast<QZOVffValue *>(file.findNode(path));
    return v ? v->rawData() : QByteArray();
}

} // namespace

TEST(OS2Node, RealFontsShowFreeTypesValues)
{
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    // The number is the face index in a collection, or -1 for a file with a single font.
    std::vector<std::pair<std::string, int>> faces;
    for (const std::string &path : realFonts())
        faces.push_back({path, -1});
    for (const char *ttc :
         {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "/usr/share/fonts/truetype/arphic/uming.ttc"})
        faces.push_back({ttc, 1});
    for (const auto &[path, index] : faces) {
        SCOPED_TRACE(path);
        StdoutCapture quiet;
        QZOVffOTF &file = sharedFontFile(path);
        // Face index 1 is the node /TTC/OTF2, because the node path counts members from 1.
        const QByteArray base =
            index < 0 ? QByteArray("/OTF/OS2/Struct/") : "/TTC/OTF" + QByteArray::number(index + 1) + "/OS2/Struct/";
        FT_Face face;
        ASSERT_EQ(FT_New_Face(lib, path.c_str(), index < 0 ? 0 : index, &face), 0);
        // The structure belongs to the face and is valid until FT_Done_Face() below.
        const auto *ft = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        ASSERT_NE(ft, nullptr);
        // The ok flag tells a field that is missing from one that holds 0. EXPECT_TRUE is used
        // because an ASSERT_ cannot leave a lambda that returns a value.
        auto value = [&](const char *name) {
            bool ok = false;
            const int v = file.intValue((base + name).constData(), &ok);
            EXPECT_TRUE(ok) << name;
            return v;
        };
        // The casts mirror how the nodes return their numbers. fsType and the panose bytes come
        // back signed, and a 32-bit range with its top bit set comes back as a negative int, while
        // FreeType keeps it in an unsigned long that may be wider.
        const std::pair<const char *, long> expected[] = {
            {"version", ft->version},
            {"xAvgCharWidth", ft->xAvgCharWidth},
            {"usWeightClass", ft->usWeightClass},
            {"usWidthClass", ft->usWidthClass},
            {"fsType", int16_t(ft->fsType)},
            {"ySubscriptXSize", ft->ySubscriptXSize},
            {"ySubscriptYSize", ft->ySubscriptYSize},
            {"ySubscriptXOffset", ft->ySubscriptXOffset},
            {"ySubscriptYOffset", ft->ySubscriptYOffset},
            {"ySuperscriptXSize", ft->ySuperscriptXSize},
            {"ySuperscriptYSize", ft->ySuperscriptYSize},
            {"ySuperscriptXOffset", ft->ySuperscriptXOffset},
            {"ySuperscriptYOffset", ft->ySuperscriptYOffset},
            {"yStrikeoutSize", ft->yStrikeoutSize},
            {"yStrikeoutPosition", ft->yStrikeoutPosition},
            {"sFamilyClass", ft->sFamilyClass},
            {"panose.bFamilyType", int8_t(ft->panose[0])},
            {"panose.bSerifStyle", int8_t(ft->panose[1])},
            {"panose.bWeight", int8_t(ft->panose[2])},
            {"panose.bProportion", int8_t(ft->panose[3])},
            {"panose.bContrast", int8_t(ft->panose[4])},
            {"panose.bStrokeVariation", int8_t(ft->panose[5])},
            {"panose.bArmStyle", int8_t(ft->panose[6])},
            {"panose.bLetterform", int8_t(ft->panose[7])},
            {"panose.bMidline", int8_t(ft->panose[8])},
            {"panose.bXHeight", int8_t(ft->panose[9])},
            {"ulUnicodeRange1", int32_t(ft->ulUnicodeRange1)},
            {"ulUnicodeRange2", int32_t(ft->ulUnicodeRange2)},
            {"ulUnicodeRange3", int32_t(ft->ulUnicodeRange3)},
            {"ulUnicodeRange4", int32_t(ft->ulUnicodeRange4)},
            {"fsSelection", ft->fsSelection},
            {"usFirstCharIndex", ft->usFirstCharIndex},
            {"usLastCharIndex", ft->usLastCharIndex},
            {"sTypoAscender", ft->sTypoAscender},
            {"sTypoDescender", ft->sTypoDescender},
            {"sTypoLineGap", ft->sTypoLineGap},
            {"usWinAscent", ft->usWinAscent},
            {"usWinDescent", ft->usWinDescent},
        };
        for (const auto &[name, v] : expected)
            EXPECT_EQ(value(name), v) << name;
        // The vendor id is four bytes without a terminator, so it is compared as raw data of fixed
        // length.
        EXPECT_EQ(rawOf(file, (base + "achVendID").constData()),
                  QByteArray(reinterpret_cast<const char *>(ft->achVendID), 4));
        // Older versions do not have these fields, so they are compared only from the version that
        // introduced them: 1 for the code pages, 2 for the five after them.
        if (ft->version >= 1) {
            EXPECT_EQ(value("ulCodePageRange1"), int32_t(ft->ulCodePageRange1));
            EXPECT_EQ(value("ulCodePageRange2"), int32_t(ft->ulCodePageRange2));
        }
        if (ft->version >= 2) {
            EXPECT_EQ(value("sxHeight"), ft->sxHeight);
            EXPECT_EQ(value("sCapHeight"), ft->sCapHeight);
            EXPECT_EQ(value("usDefaultChar"), ft->usDefaultChar);
            EXPECT_EQ(value("usBreakChar"), ft->usBreakChar);
            EXPECT_EQ(value("usMaxContext"), ft->usMaxContext);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
}

TEST(OS2Node, EachVersionShowsItsFieldsAndEditingTheVersionRebuildsThem)
{
    QTemporaryDir dir;
    // 39 counts the fields of version 0, with each of the ten panose bytes as its own value.
    // Version 1 adds 2 code page ranges, versions 2 to 4 add 5 more, and version 5 adds 2 point
    // sizes. Version 6 is not known and shows the 39 basic fields.
    const struct {
        uint16_t version;
        int values;
    } shown[] = {{0, 39}, {1, 41}, {3, 46}, {5, 48}, {6, 39}};
    for (const auto &c : shown) {
        StdoutCapture quiet;
        // 100 bytes are enough for version 5, so the version alone decides what is shown, not the
        // length.
        QZOVffOTF file(fontWith(dir, "v.ttf", tagOs2, os2Table(c.version, 100)), 1);
        QZOVffNode *s = file.findNode("/OTF/OS2/Struct");
        ASSERT_NE(s, nullptr) << c.version;
        EXPECT_EQ(s->childCount(), c.values) << c.version;
        EXPECT_EQ(file.findNode("/OTF/OS2/Struct/ulCodePageRange1") != nullptr, c.values > 39) << c.version;
        EXPECT_EQ(file.findNode("/OTF/OS2/Struct/usUpperPointSize") != nullptr, c.values == 48) << c.version;
    }

    // Version 1 to 4: the new fields start at 0 and the table grows to 96 bytes.
    const QString v1 = fontWith(dir, "v1.ttf", tagOs2, os2Table(1, 86));
    ASSERT_TRUE(otsAccepts(v1));
    {
        StdoutCapture quiet;
        QZOVffOTF file(v1);
        ASSERT_EQ(file.findNode("/OTF/OS2/Struct")->childCount(), 41);
        file.setIntValue("/OTF/OS2/Struct/version", 4, true);
        ASSERT_NE(file.lastChangeSelection(), nullptr);
        // The change is reported on the parent node, not on the version value, because all values
        // below it were rebuilt.
        EXPECT_EQ(file.lastChangeSelection()->path(), QByteArray("/OTF/OS2/Struct"));
        EXPECT_EQ(file.findNode("/OTF/OS2/Struct")->childCount(), 46);
        for (const char *name : {"sxHeight", "sCapHeight", "usDefaultChar", "usBreakChar", "usMaxContext"}) {
            bool ok = false;
            EXPECT_EQ(file.intValue((QByteArray("/OTF/OS2/Struct/") + name).constData(), &ok), 0) << name;
            EXPECT_TRUE(ok) << name;
        }
        file.setIntValue("/OTF/OS2/Struct/sCapHeight", 700, true);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << quiet.take();
    }
    Bytes expected = os2Table(1, 86);
    // The five added 16-bit fields take 10 bytes, from 86 to 96, and start as zeros. sCapHeight is
    // the second of them, at offset 88, and holds the 700 set above.
    expected.resize(96, 0);
    put16(expected, 0, 4);
    put16(expected, 88, 700);
    EXPECT_EQ(tableOf(v1, tagOs2), asQt(expected));
    EXPECT_TRUE(otsAccepts(v1));

    // Version 0 declares no code pages; raised to 1 it still declares none.
    {
        StdoutCapture quiet;
        QZOVffOTF file(fontWith(dir, "v0.ttf", tagOs2, os2Table(0, 78)));
        file.setIntValue("/OTF/OS2/Struct/version", 1, true);
        // The text is compared, since it also shows the full eight hex digits of the field.
        EXPECT_EQ(file.valueText("/OTF/OS2/Struct/ulCodePageRange1"), QStringLiteral("0x00000000"));
        EXPECT_EQ(file.valueText("/OTF/OS2/Struct/ulCodePageRange2"), QStringLiteral("0x00000000"));
    }

    // Lowering 5 to 2 hides the point sizes; the record keeps them for 5.
    {
        StdoutCapture quiet;
        QZOVffOTF file(fontWith(dir, "v5.ttf", tagOs2, os2Table(5, 100)));
        const int upper = file.intValue("/OTF/OS2/Struct/usUpperPointSize");
        // The low byte of the field at offset 98, as filled in by os2Table(). A value other than 0
        // is needed to tell a kept field from one that was cleared.
        EXPECT_EQ(upper, 99);
        file.setIntValue("/OTF/OS2/Struct/version", 2, true);
        EXPECT_EQ(file.findNode("/OTF/OS2/Struct/usUpperPointSize"), nullptr);
        EXPECT_EQ(file.findNode("/OTF/OS2/Struct")->childCount(), 46);
        file.setIntValue("/OTF/OS2/Struct/version", 5, true);
        EXPECT_EQ(file.intValue("/OTF/OS2/Struct/usUpperPointSize"), upper);
    }
}

TEST(OS2Node, ValuesShowAndStoreTheirFieldsWidths)
{
    QTemporaryDir dir;
    Bytes table = os2Table(3, 96);
    // The panose bytes start at 32 and the weight is the third. 200 is above 127, so it shows
    // whether the byte is treated as signed.
    table[34] = 200; // panose weight
    const QString path = fontWith(dir, "edit.ttf", tagOs2, table);
    {
        StdoutCapture quiet;
        QZOVffOTF file(path);
        // One byte, two views: the text is the unsigned hex form 0xc8, the number is 200 - 256 =
        // -56.
        EXPECT_EQ(file.valueText("/OTF/OS2/Struct/panose.bWeight"), QStringLiteral("0xc8"));
        EXPECT_EQ(file.intValue("/OTF/OS2/Struct/panose.bWeight"), -56);
        EXPECT_EQ(rawOf(file, "/OTF/OS2/Struct/achVendID"), QByteArray("KYV "));
        // The glyph names read the weight through this path.
        EXPECT_EQ(file.intValue("/OTF/OS2/Struct/usWeightClass"), 5);
        file.setIntValue("/OTF/OS2/Struct/usWeightClass", 700, true);
        file.setIntValue("/OTF/OS2/Struct/sTypoDescender", -300, true);
        file.setValueText("/OTF/OS2/Struct/achVendID", QStringLiteral("ABCD"), true);
        // Seven characters do not fit the four-byte field. The text is refused as a whole, not
        // cut, and "ABCD" stays.
        file.setValueText("/OTF/OS2/Struct/achVendID", QStringLiteral("TOOLONG"), true);
        EXPECT_EQ(rawOf(file, "/OTF/OS2/Struct/achVendID"), QByteArray("ABCD"));
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << quiet.take();
    }
    put16(table, 4, 700);
    // Two's complement turns -300 into 0xFED4, stored as FE D4 at the offset of sTypoDescender.
    put16(table, 70, uint16_t(-300));
    std::memcpy(&table[58], "ABCD", 4);
    EXPECT_EQ(tableOf(path, tagOs2), asQt(table));
}

TEST(OS2Node, DamagedTablesShowAnErrorAndAreSavedAsRead)
{
    QTemporaryDir dir;
    // Each table is shorter than its version requires: 60 of 78 bytes, 86 of 96, 98 of 100, and 40
    // of 54 for 'PCLT'. The third lacks just its last field, so a check that allows for a missing
    // tail would be noticed.
    const struct {
        const char *name;
        uint32_t tag;
        const char *node;
        Bytes table;
    } cases[] = {
        {"OS/2 version 0 cut", tagOs2, "OS2", os2Table(0, 60)},
        {"OS/2 version 2 of version 1's length", tagOs2, "OS2", os2Table(2, 86)},
        {"OS/2 version 5 cut", tagOs2, "OS2", os2Table(5, 98)},
        {"PCLT cut", tagPclt, "PCLT", Bytes(40, 7)},
    };
    for (const auto &c : cases) {
        const QString path = fontWith(dir, "bad.ttf", c.tag, c.table);
        StdoutCapture out;
        {
            QZOVffOTF file(path);
            QZOVffNode *node = file.findNode(QByteArray("/OTF/") + c.node);
            ASSERT_NE(node, nullptr) << c.name;
            // The table's node is there, but without a Struct child, so no field of a half-read
            // record can be edited.
            EXPECT_EQ(node->childCount(), 0) << c.name;
            const std::string posted = out.take();
            EXPECT_NE(posted.find(std::string("[ERROR] Extern to intern conversion of '") + c.node
                                  + "' table failed with error code 7006."),
                      std::string::npos)
                << c.name << ": " << posted;
            StdoutCapture save;
            // An edit in 'head' makes the save write the font, which must carry the damaged table
            // along unchanged.
            file.setIntValue("/OTF/head/Struct/lowestRecPPEM", 11, true);
            file.storeChildren();
            EXPECT_EQ(file.lastSaveStatus(), 0) << c.name << ": " << save.take();
        }
        EXPECT_EQ(tableOf(path, c.tag), asQt(c.table)) << c.name;
    }
}

TEST(PCLTNode, ShowsAndStoresEveryFieldAndKeepsTheVersionReadOnly)
{
    QTemporaryDir dir;
    Bytes table(54);
    // The letters A to Z over and over, so each byte tells its offset within a run of 26.
    // FontNumber at offset 4 reads "EFGH", which is 0x45464748, and SymbolSet at 18 reads "ST",
    // which is 0x5354.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uint8_t(0x41 + i % 26);
    // 0xF9 is 249, and as a signed byte 249 - 256 = -7.
    table[50] = 0xF9; // stroke weight -7
    const QString path = fontWith(dir, "pclt.ttf", tagPclt, table);
    {
        StdoutCapture quiet;
        QZOVffOTF file(path);
        QZOVffNode *s = file.findNode("/OTF/PCLT/Struct");
        ASSERT_NE(s, nullptr);
        // The eight bytes of CharacterComplement count as eight values; Typeface and FileName
        // count as one each.
        EXPECT_EQ(s->childCount(), 22);
        EXPECT_TRUE(file.findNode("/OTF/PCLT/Struct/Version")->isReadOnly());
        EXPECT_FALSE(file.findNode("/OTF/PCLT/Struct/FontNumber")->isReadOnly());
        EXPECT_EQ(uint32_t(file.intValue("/OTF/PCLT/Struct/FontNumber")), 0x45464748u);
        EXPECT_EQ(file.intValue("/OTF/PCLT/Struct/SymbolSet"), 0x5354);
        // The last complement byte lies at offset 43, and 43 % 26 = 17 gives the letter R.
        EXPECT_EQ(file.intValue("/OTF/PCLT/Struct/CharacterComplement8"), 0x41 + 43 % 26);
        EXPECT_EQ(file.intValue("/OTF/PCLT/Struct/StrokeWeight"), -7);
        EXPECT_EQ(rawOf(file, "/OTF/PCLT/Struct/Typeface"), asQt(Bytes(table.begin() + 20, table.begin() + 36)));
        EXPECT_EQ(rawOf(file, "/OTF/PCLT/Struct/FileName"), asQt(Bytes(table.begin() + 44, table.begin() + 50)));

        // 17 characters for a field of 16: the text is refused and the old bytes stay. The six of
        // "KYV001" fill FileName exactly.
        file.setValueText("/OTF/PCLT/Struct/Typeface", QStringLiteral("ABCDEFGHIJKLMNOPQ"), true);
        EXPECT_EQ(rawOf(file, "/OTF/PCLT/Struct/Typeface"), asQt(Bytes(table.begin() + 20, table.begin() + 36)));
        file.setValueText("/OTF/PCLT/Struct/FileName", QStringLiteral("KYV001"), true);
        file.setIntValue("/OTF/PCLT/Struct/Pitch", 600, true);
        file.setIntValue("/OTF/PCLT/Struct/WidthType", -2, true);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << quiet.take();
    }
    // Pitch lies at offset 8, FileName at 44 to 49 and WidthType at 51, where -2 is stored as
    // 0xFE. The refused Typeface leaves no trace in the expected table.
    put16(table, 8, 600);
    std::memcpy(&table[44], "KYV001", 6);
    table[51] = 0xFE;
    EXPECT_EQ(tableOf(path, tagPclt), asQt(table));
}

TEST(OS2Node, RealFontsWithAChangedVersionPassTheSanitizerAndReadBackInFreeType)
{
    // The length follows from the version set: 96 bytes for versions 2 and 4, 100 for version 5
    // with its two point sizes.
    const struct {
        const char *font;
        int version;
        int length;
    } cases[] = {
        {kLiberationMono, 4, 96},
        {kLiberationMono, 5, 100},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 2, 96},
    };
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.font) + " to " + std::to_string(c.version));
        const QString path = dir.filePath(QFileInfo(QString::fromLatin1(c.font)).fileName());
        // Two cases use the same font and so the same file name, and QFile::copy() does not
        // overwrite an existing file.
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(QString::fromLatin1(c.font), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // The untouched copy has to pass first, so that a later rejection can be put down to the
        // edit.
        ASSERT_TRUE(otsAccepts(path));
        int weight = 0;
        {
            StdoutCapture quiet;
            QZOVffOTF file(path);
            // Read before the version changes, to check below that the rebuilt and saved table
            // still has the old weight.
            weight = file.intValue("/OTF/OS2/Struct/usWeightClass");
            file.setIntValue("/OTF/OS2/Struct/version", c.version, true);
            file.storeChildren();
            ASSERT_EQ(file.lastSaveStatus(), 0) << quiet.take();
        }
        EXPECT_EQ(tableOf(path, tagOs2).size(), c.length);
        EXPECT_TRUE(otsAccepts(path));
        FT_Face face;
        ASSERT_EQ(FT_New_Face(lib, QFile::encodeName(path).constData(), 0, &face), 0);
        const auto *ft = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        ASSERT_NE(ft, nullptr);
        EXPECT_EQ(ft->version, c.version);
        EXPECT_EQ(ft->usWeightClass, weight);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
}
