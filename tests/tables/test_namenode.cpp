/*
 * Checks how a font's 'name' table is shown, edited and saved through the node tree. The helpers
 * build a table from byte-exact records and write it into a new font file based on a real font.
 * Tests then change records through the list node and its value children, call storeChildren(),
 * and read the saved file back, mostly with FreeType as an independent reader. The list shows one
 * record at a time, so selectListItem() has to run before the fields or value children of that
 * record are read. Where a test reads a saved file back, the QZOVffOTF object sits in an inner
 * block that ends first.
 */
#include "sharedfontfiles.h"
#include "fontcopies.h"
#include "nodefixtures.h"
#include "qzovclipboard.h"
#include "qzovffnamenodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffselection.h"
#include "qzovffvalue.h"
#include "realfonts.h"
#include "sfntfile.h"
#include "sfntnum.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;
// The ASCII letters "name", first letter in the highest byte, as sfnt tags are stored.
const uint32_t tagName = 0x6E616D65;

// Appends the high byte first, because sfnt numbers are big-endian: 0x0409 becomes 04 09.
void put16(Bytes &b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

struct Rec {
    // Platform, encoding, language and name id, in the order the file stores them. The brace
    // initialisers below and freeTypeRecords() rely on this order.
    uint16_t p, e, l, n;
    Bytes s; // as in the file
};

// Widens each byte to one UTF-16 unit, so "A" becomes 00 41. That is right for ASCII; UTF-8
// sequences would not be decoded. The cast to uint8_t keeps bytes above 0x7F from being
// sign-extended.
Bytes be16Text(const char *text)
{
    Bytes b;
    for (const char *c = text; *c; ++c)
        put16(b, uint8_t(*c));
    return b;
}

// Builds a format 0 table: a 6-byte header, 12 bytes per record, then the strings. Records stay in
// the order given and equal strings are not shared. For kSmall the strings start at 6 + 12 * 5 =
// 66, their lengths 4, 2, 8, 14 and 24 give the offsets 0, 4, 6, 14 and 28, and the table takes
// 118 bytes.
Bytes nameTable(const std::vector<Rec> &recs)
{
    Bytes b;
    put16(b, 0);
    put16(b, uint16_t(recs.size()));
    put16(b, uint16_t(6 + 12 * recs.size()));
    // String offsets count from the start of the string storage, not of the table. They are 16
    // bits wide and would wrap, so the strings before the last one must total less than 65536
    // bytes.
    uint16_t off = 0;
    for (const Rec &r : recs) {
        for (uint16_t v : {r.p, r.e, r.l, r.n, uint16_t(r.s.size()), off})
            put16(b, v);
        off = uint16_t(off + r.s.size());
    }
    for (const Rec &r : recs)
        b.insert(b.end(), r.s.begin(), r.s.end());
    return b;
}

// LiberationMono with the given 'name' table.
QString fontWithName(const QTemporaryDir &dir, const char *file, const Bytes &name)
{
    // ASSERT_ macros return without a value and cannot be used in a function that returns a
    // QString. A failed read is therefore recorded by EXPECT_EQ and answered with an empty path.
    SfntFont *font = nullptr;
    EXPECT_EQ(SfntRead(&font, kLiberationMono), 0);
    if (!font)
        return QString();
    // The base font brings its own 'name' table, which has to go before another with the same tag
    // is added.
    SfntRemoveTable(font, tagName);
    SfntTableEntry entry{};
    entry.tag = tagName;
    entry.length = uint32_t(name.size());
    // The buffer is zeroed and its size is a multiple of four, the alignment of sfnt tables, while
    // entry.length keeps the true size. 118 bytes get a buffer of 120, and 120 bytes get 124. Even
    // an empty table gets four bytes.
    entry.data = static_cast<uint8_t *>(calloc(1, (name.size() + 4) & ~size_t(3)));
    memcpy(entry.data, name.data(), name.size());
    EXPECT_EQ(SfntAddTable(font, &entry), 0);
    const QString path = dir.filePath(QString::fromLatin1(file));
    EXPECT_EQ(SfntWrite(font, QFile::encodeName(path).constData()), 0);
    SfntClose(&font);
    return path;
}

// The records FreeType reads from a font file: ids and file bytes.
std::vector<Rec> freeTypeRecords(const QString &path, int face = 0)
{
    // If FreeType cannot start or open the face, the result is empty, so callers check the size
    // before they index it. A record that FreeType fails to return is left out.
    std::vector<Rec> out;
    FT_Library lib;
    if (FT_Init_FreeType(&lib))
        return out;
    FT_Face f = nullptr;
    if (FT_New_Face(lib, QFile::encodeName(path).constData(), face, &f) == 0) {
        for (FT_UInt i = 0; i < FT_Get_Sfnt_Name_Count(f); ++i) {
            FT_SfntName n;
            // The string belongs to the face and has no terminator, so its bytes are copied by
            // length before FT_Done_Face().
            if (FT_Get_Sfnt_Name(f, i, &n) == 0)
                out.push_back({n.platform_id, n.encoding_id, n.language_id, n.name_id,
                               Bytes(n.string, n.string + n.string_len)});
        }
        FT_Done_Face(f);
    }
    FT_Done_FreeType(lib);
    return out;
}

// Returns null when the path leads to no node or to a node of another type. For a collection, the
// font argument names the member, as in "/TTC/OTF2".
QZOVffNameRecordList *recordList(QZOVffNode &file, const char *font = "/OTF")
{
    return qobject_cast<QZOVffNameRecordList *>(file.findNode((std::string(font) + "/name/List").c_str()));
}

// Joins byte pairs into UTF-16 units: 00 E9 gives U+00E9. An odd last byte is dropped.
QString textOfBigEndian(const Bytes &b)
{
    QString s;
    for (size_t k = 0; k + 1 < b.size(); k += 2)
        s += QChar(uint16_t((b[k] << 8) | b[k + 1]));
    return s;
}

// A failed ASSERT_ leaves this helper but not the calling test, so the caller's loop goes on to
// its next font.
void expectFreeTypesRecords(QZOVffNode &file, const char *font, const QString &path, int face)
{
    const std::vector<Rec> ft = freeTypeRecords(path, face);
    QZOVffNameRecordList *list = recordList(file, font);
    ASSERT_NE(list, nullptr) << path.toStdString();
    ASSERT_EQ(list->count(), ft.size()) << path.toStdString();
    ASSERT_FALSE(ft.empty());
    for (uint32_t i = 0; i < list->count(); ++i) {
        // Selecting the item comes first: the intValue() calls below read the fields of the
        // selected record.
        const QString text = list->selectListItem(int(i), "nameString");
        const Rec &r = ft[i];
        EXPECT_EQ(list->intValue("platformID"), r.p) << i;
        EXPECT_EQ(list->intValue("encodingID"), r.e) << i;
        EXPECT_EQ(list->intValue("languageID"), r.l) << i;
        EXPECT_EQ(list->intValue("nameID"), r.n) << i;
        // Text is compared where the expected string can be worked out without a codec. Unicode
        // records are plain UTF-16, and Mac Roman agrees with Latin-1 below 0x80. For other
        // records the ids alone are compared.
        if (SfntNameIsUnicodeRecord(r.p, r.e, r.l))
            EXPECT_EQ(text, textOfBigEndian(r.s)) << path.toStdString() << " record " << i;
        else if (r.p == 1 && r.e == 0 && std::all_of(r.s.begin(), r.s.end(), [](uint8_t c) { return c < 0x80; }))
            EXPECT_EQ(text, QString::fromLatin1(reinterpret_cast<const char *>(r.s.data()), qsizetype(r.s.size())))
                << path.toStdString() << " record " << i;
    }
}

} // namespace

TEST(NameNode, RealFontsShowFreeTypesRecords)
{
    for (const std::string &path : realFonts()) {
        StdoutCapture quiet;
        QZOVffOTF &file = sharedFontFile(path);
        expectFreeTypesRecords(file, "/OTF", QString::fromStdString(path), 0);
    }
    // The node path counts collection members from 1, FreeType from 0, so OTF2 goes with face 1.
    const struct {
        const char *path;
        const char *font;
        int face;
    } members[] = {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "/TTC/OTF2", 1},
                   {"/usr/share/fonts/truetype/arphic/uming.ttc", "/TTC/OTF1", 0}};
    for (const auto &m : members) {
        // A collection that is not installed is skipped.
        if (!QFileInfo::exists(QString::fromLatin1(m.path)))
            continue;
        StdoutCapture quiet;
        QZOVffOTF file(QString::fromLatin1(m.path), 1);
        expectFreeTypesRecords(file, m.font, QString::fromLatin1(m.path), m.face);
    }
}

namespace {

// Mac Roman "Test", symbol-encoded "A", Unicode "Test".
const std::vector<Rec> kSmall = {{1, 0, 0, 1, {'T', 'e', 's', 't'}},
                                 {3, 0, 0x409, 1, {0, 'A'}},
                                 {3, 1, 0x409, 1, be16Text("Test")},
                                 {3, 1, 0x409, 2, be16Text("Regular")},
                                 {3, 1, 0x409, 4, be16Text("Test Regular")}};

} // namespace

TEST(NameNode, EditedRecordsAreReencodedForTheirPlatform)
{
    // Each case changes one value of one kSmall record and gives the whole record expected on
    // disk. The same accented letter must be saved as 00 E9 in UTF-16 and as 8E in Mac Roman.
    // Moving record 2 to platform 1, encoding 1 shrinks its text from two bytes per letter to one.
    // The two cases that change an id of record 0 expect its four bytes to stay as they were.
    const struct {
        const char *what;
        int index;
        const char *value;    // the edited value's name
        int number;           // for an identifier
        const char *text;     // for "nameString" (UTF-8)
        Rec expected;         // the saved record, ids and file bytes
    } cases[] = {
        {"accented text in UTF-16", 2, "nameString", 0, "T\xc3\xa9st", {3, 1, 0x409, 1, {0, 'T', 0, 0xE9, 0, 's', 0, 't'}}},
        {"accented text in Mac Roman", 0, "nameString", 0, "T\xc3\xa9st", {1, 0, 0, 1, {'T', 0x8E, 's', 't'}}},
        {"Unicode to Shift-JIS", 2, "platformID", 1, nullptr, {1, 1, 0x409, 1, {'T', 'e', 's', 't'}}},
        {"Mac Roman to Unicode", 0, "platformID", 3, nullptr, {3, 0, 0, 1, {'T', 'e', 's', 't'}}},
        {"Mac Roman to UTF-16", 0, "encodingID", 10, nullptr, {1, 10, 0, 1, {'T', 'e', 's', 't'}}},
        {"name id only", 3, "nameID", 16, nullptr, {3, 1, 0x409, 16, be16Text("Regular")}},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        // The font is written anew for every case, so no edit carries over to the next.
        const QString path = fontWithName(dir, "edit.ttf", nameTable(kSmall));
        StdoutCapture out;
        {
            QZOVffOTF file(path);
            QZOVffNameRecordList *list = recordList(file);
            ASSERT_NE(list, nullptr) << c.what;
            list->selectListItem(c.index, "nameString");
            QZOVffValue *v = list->findValueChild(c.value);
            ASSERT_NE(v, nullptr) << c.what;
            if (c.text)
                v->changeText(QString::fromUtf8(c.text));
            else
                v->changeInt(c.number);
            file.storeChildren();
            ASSERT_EQ(file.lastSaveStatus(), 0) << c.what << ": " << out.take();
        }
        // The block above has ended, so the file is read after the font object is gone.
        const std::vector<Rec> saved = freeTypeRecords(path);
        ASSERT_EQ(saved.size(), kSmall.size()) << c.what;
        // The record is searched for by content, not by index, because a changed id can give it
        // another place in the saved order.
        bool found = false;
        for (const Rec &r : saved)
            found = found || (r.p == c.expected.p && r.e == c.expected.e && r.l == c.expected.l && r.n == c.expected.n
                              && r.s == c.expected.s);
        EXPECT_TRUE(found) << c.what;
        EXPECT_TRUE(otsAccepts(path)) << c.what;
    }
}

TEST(NameNode, RecordsWithoutACodecAreShownRawAndKeptAsRead)
{
    QTemporaryDir dir;
    const QString path = fontWithName(dir, "symbol.ttf", nameTable({{3, 0, 0x409, 1, {0, 'A'}},
                                                                     {3, 0, 0x409, 2, {'B', 0, 'C'}},
                                                                     {3, 1, 0x409, 4, be16Text("X")}}));
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        QZOVffNameRecordList *list = recordList(file);
        ASSERT_NE(list, nullptr);
        // The undecoded bytes are shown up to the first zero byte: 00 41 gives an empty text, 42
        // 00 43 gives "B". Such a value is read-only, since writing the shortened text back would
        // lose the rest.
        EXPECT_EQ(list->selectListItem(0, "nameString"), QString());
        EXPECT_TRUE(list->findValueChild("nameString")->isReadOnly());
        EXPECT_EQ(list->selectListItem(1, "nameString"), QStringLiteral("B"));
        // Language 0x409 appears in the message as decimal 1033.
        const std::string posted = out.take();
        EXPECT_NE(posted.find("[WARNING] No text codec for platform 3, encoding 0, language 1033. Using undecoded "
                              "data instead."),
                  std::string::npos)
            << posted;
        EXPECT_EQ(list->selectListItem(2, "nameString"), QStringLiteral("X"));
        EXPECT_FALSE(list->findValueChild("nameString")->isReadOnly());
        // Editing another record re-encodes the table; these keep their bytes.
        list->findValueChild("nameString")->changeText(QStringLiteral("Y"));
        StdoutCapture save;
        file.storeChildren();
        EXPECT_EQ(file.lastSaveStatus(), 0) << save.take();
    }
    const std::vector<Rec> saved = freeTypeRecords(path);
    ASSERT_EQ(saved.size(), 3u);
    // The full byte strings are compared, including what lies behind the zero bytes and was not
    // visible in the shown text.
    EXPECT_EQ(saved[0].s, (Bytes{0, 'A'}));
    EXPECT_EQ(saved[1].s, (Bytes{'B', 0, 'C'}));
    EXPECT_EQ(saved[2].s, be16Text("Y"));
}

TEST(NameNode, TrueTypeFontNamesAreWritable)
{
    // Only a CFF font name locks its records; a TrueType font's stay open.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mono.ttf"));
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(kLiberationMono), path));
    // QFile::copy() carries over the permissions of the source, and an installed font may be
    // read-only.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    StdoutCapture quiet;
    QZOVffOTF file(path);
    QZOVffNameRecordList *list = recordList(file);
    // Looks for the Windows Unicode US English record with name id 6, the PostScript name. A
    // missing list also gives -1, so the "i >= 0" tests below guard the null pointer too.
    const int i = list ? NameTableFindRecord(list->record(), 0, 3, 1, 0x409, 6) : -1;
    const QString text = i >= 0 ? list->selectListItem(i, "nameString") : QString();
    const bool readOnly = i >= 0 && list->findValueChild("nameString")->isReadOnly();
    const bool locked = i >= 0 && list->isLockedName(text, 3, 1, 0x409, 6);
    // The results are gathered first and checked after the capture is taken, so that a failed
    // lookup can print what was posted.
    const std::string posted = quiet.take();
    ASSERT_GE(i, 0) << posted;
    EXPECT_EQ(text, QStringLiteral("LiberationMono"));
    EXPECT_FALSE(readOnly);
    EXPECT_FALSE(locked);
}

TEST(NameNode, RangesAreRemovedCopiedPastedAndFixedUp)
{
    QTemporaryDir dir;
    const QString path = fontWithName(dir, "ranges.ttf", nameTable(kSmall));
    StdoutCapture out;
    QZOVffOTF file(path);
    QZOVffNameRecordList *list = recordList(file);
    ASSERT_NE(list, nullptr);

    QZOVClipboard clip;
    // Copies the symbol "A" and the Unicode "Test" records.
    ASSERT_TRUE(list->copyRange(&clip, 1, 2));
    // The end may lie past the last record: of 2 to 9 only 2, 3 and 4 exist, which leaves two
    // records. The count in the table header must follow each change.
    ASSERT_TRUE(list->removeRange(2, 9));
    EXPECT_EQ(list->count(), 2u);
    EXPECT_EQ(file.intValue("/OTF/name/Header/numberOfRecords"), 2);
    // With an empty selection the records are appended, in the order they were copied. The
    // encoding ids 0 and 1 checked below tell the two apart.
    ASSERT_TRUE(list->pasteFromClipboard(&clip, QZOVffSelection()));
    ASSERT_EQ(list->count(), 4u);
    EXPECT_EQ(file.intValue("/OTF/name/Header/numberOfRecords"), 4);
    EXPECT_EQ(list->selectListItem(3, "nameString"), QStringLiteral("Test"));
    EXPECT_EQ(list->intValue("encodingID"), 1);
    EXPECT_EQ(list->selectListItem(2, "nameString"), QString());
    EXPECT_EQ(list->intValue("encodingID"), 0);

    // Records 1 and 2 are now the same pair twice: fixup 4 keeps one of each.
    list->fixup(4);
    // The symbol record stood at 1 and 2, so four records become three.
    ASSERT_EQ(list->count(), 3u);
    EXPECT_EQ(list->selectListItem(0, "nameString"), QStringLiteral("Test"));
    EXPECT_EQ(list->intValue("platformID"), 1);

    out.take();
    StdoutCapture refused;
    // Three records are left, at 0 to 2. A range that starts past the last one is refused, unlike
    // one that merely ends there.
    EXPECT_FALSE(list->removeRange(3, 3));
    QZOVClipboard small;
    // The path matches the target, but ten arbitrary bytes are not a valid block of records, so
    // the paste has to be refused and the count stays 3.
    small.setBlock("0123456789", 10, "/OTF/name/List");
    EXPECT_FALSE(list->pasteFromClipboard(&small, QZOVffSelection()));
    const std::string posted = refused.take();
    EXPECT_NE(posted.find("[ERROR] Cannot remove naming range [3 - 3]."), std::string::npos) << posted;
    EXPECT_NE(posted.find("[ERROR] Clipboard data \"/OTF/name/List\" do not match target \"/OTF/name/List\"."),
              std::string::npos)
        << posted;
    EXPECT_EQ(list->count(), 3u);

    // Emptied, the list starts again from one Windows Unicode record.
    ASSERT_TRUE(list->removeRange(0, 2));
    EXPECT_EQ(list->count(), 0u);
    ASSERT_TRUE(list->createItem());
    ASSERT_EQ(list->count(), 1u);
    EXPECT_EQ(list->selectListItem(0, "nameString"), QStringLiteral("Copyright ..."));
    EXPECT_EQ(std::vector<int>({list->intValue("platformID"), list->intValue("encodingID"), list->intValue("languageID"),
                                list->intValue("nameID")}),
              std::vector<int>({3, 1, 1033, 0}));
}

TEST(NameNode, MergedNamesAreSaved)
{
    // The Windows record is given first on purpose; the replaced table is expected to be saved
    // with the Macintosh record, "M", ahead of it.
    const Bytes external = nameTable({{3, 1, 0x409, 1, be16Text("Merged")}, {1, 0, 0, 1, {'M'}}});
    // With replace, both external records take the place of the five in the font. Without it the
    // merge is expected to report 7006 and leave the three nameID 1 records of kSmall, and the
    // save still has to succeed.
    const struct {
        bool replace;
        const char *message;
        std::vector<std::string> familyNames; // the saved nameID 1 texts
    } cases[] = {
        {true, nullptr, {"M", "Merged"}},
        {false, "[ERROR] NameTableMergeExtInt() failed with error code 7006.", {"Test", "", "Test"}},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        const QString path = fontWithName(dir, "merge.ttf", nameTable(kSmall));
        StdoutCapture out;
        {
            QZOVffOTF file(path);
            auto *node = qobject_cast<QZOVffNamingNode *>(file.findNode("/OTF/name"));
            ASSERT_NE(node, nullptr);
            QZOVClipboard clip;
            clip.setBlock(external.data(), int(external.size()), "name");
            node->mergeExternal(&clip, c.replace);
            file.storeChildren();
            const std::string posted = out.take();
            EXPECT_EQ(file.lastSaveStatus(), 0) << posted;
            if (c.message)
                EXPECT_NE(posted.find(c.message), std::string::npos) << posted;
        }
        // Collects the texts in file order, so the comparison checks the order of the records as
        // well.
        std::vector<std::string> family;
        for (const Rec &r : freeTypeRecords(path))
            if (r.n == 1)
                family.push_back(SfntNameIsUnicodeRecord(r.p, r.e, r.l)
                                     ? textOfBigEndian(r.s).toStdString()
                                     : std::string(r.s.begin(), r.s.end()));
        if (!c.replace)
            family[1] = ""; // the symbol record's bytes, not text
        EXPECT_EQ(family, c.familyNames) << c.replace;
        EXPECT_TRUE(otsAccepts(path)) << c.replace;
    }
}

TEST(NameNode, DamagedAndOversizedTablesKeepTheirBytes)
{
    Bytes pastTheEnd = nameTable(kSmall);
    // This is the low byte of the record count. 40 records would need 6 + 480 bytes, but the table
    // has 118.
    pastTheEnd[3] = 40; // more records than the bytes hold
    Bytes stringOutside = nameTable({{3, 1, 0x409, 1, be16Text("A")}});
    // Byte 11 of a record is the low byte of its string offset. The strings start at 18, so the
    // text would begin at 18 + 48 = 66 in a table of 20 bytes.
    stringOutside[6 + 11] = 0x30;
    const struct {
        const char *what;
        Bytes table;
        const char *message;
    } cases[] = {
        {"count past the end", pastTheEnd, "[ERROR] Extern to intern conversion of 'name' table failed"},
        {"string outside", stringOutside, "[ERROR] Extern to intern conversion of 'name' table failed"},
        {"format 1", [] {
             Bytes b = nameTable(kSmall);
             // The low byte of the format field, turning format 0 into 1.
             b[1] = 1;
             return b;
         }(),
         "failed with error code 7015."},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        const QString path = fontWithName(dir, "bad.ttf", c.table);
        StdoutCapture out;
        {
            QZOVffOTF file(path);
            QZOVffNode *name = file.findNode("/OTF/name");
            ASSERT_NE(name, nullptr) << c.what;
            // The node of an unreadable table still exists, but has no children to edit.
            EXPECT_EQ(name->childCount(), 0) << c.what;
            const std::string posted = out.take();
            EXPECT_NE(posted.find(c.message), std::string::npos) << c.what << ": " << posted;
            StdoutCapture save;
            // Changing another table gives the save something to write; the damaged table has to
            // come through it byte for byte.
            file.setIntValue("/OTF/head/Struct/lowestRecPPEM", 11, true);
            file.storeChildren();
            EXPECT_EQ(file.lastSaveStatus(), 0) << c.what << ": " << save.take();
        }
        EXPECT_EQ(tableOf(path, tagName),
                  QByteArray(reinterpret_cast<const char *>(c.table.data()), qsizetype(c.table.size())))
            << c.what;
    }

    // Two strings cut to 65535 bytes each pass the 16-bit string offsets:
    // the table is refused, never written wrapped.
    const QString path = fontWithName(dir, "big.ttf", nameTable(kSmall));
    const QByteArray before = tableOf(path, tagName);
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        QZOVffNameRecordList *list = recordList(file);
        ASSERT_NE(list, nullptr);
        // 40000 letters need 80000 bytes and are cut to 32767 letters, or 65534 bytes. With 6
        // bytes of strings before record 2, the string of record 3 would start at 65540, past the
        // 16-bit limit.
        for (int i : {2, 3}) {
            list->selectListItem(i, "nameString");
            list->findValueChild("nameString")->changeText(QString(40000, QLatin1Char('w')));
        }
        EXPECT_EQ(list->selectListItem(3, "nameString").size(), 65535 / 2);
        file.storeChildren();
        const std::string posted = out.take();
        EXPECT_NE(file.lastSaveStatus(), 0) << posted;
        EXPECT_NE(posted.find("the table is not written"), std::string::npos) << posted;
    }
    // A refused save leaves the table on disk as it was before the edits.
    EXPECT_EQ(tableOf(path, tagName), before);
}

TEST(NameNode, FontInformationShowsEditedRecordTexts)
{
    QTemporaryDir dir;
    const QString path = fontWithName(dir, "info.ttf", nameTable(kSmall));
    StdoutCapture out;
    QZOVffOTF file(path);
    auto *font = qobject_cast<QZOVffOTFMainNode *>(file.findNode("/OTF"));
    QZOVffNameRecordList *list = recordList(file);
    ASSERT_TRUE(font && list);
    // The Windows Unicode US English record wins over the Macintosh one.
    EXPECT_EQ(QZOVffOTF::fontInfoText(font, 2, nullptr), QStringLiteral("Test"));
    // The Macintosh record still says "Test" after this edit. Since both held the same text
    // before, it is the changed result below that shows which record is read.
    list->selectListItem(2, "nameString");
    list->findValueChild("nameString")->changeText(QString::fromUtf8("\xc3\x89t\xc3\xa9"));
    list->selectListItem(4, "nameString");
    list->findValueChild("nameString")->changeText(QStringLiteral("Full"));
    EXPECT_EQ(QZOVffOTF::fontInfoText(font, 2, nullptr), QString::fromUtf8("\xc3\x89t\xc3\xa9"));
    // The number passed is not a name id: 1 gives the text of the nameID 4 record, 2 that of
    // nameID 1. Nothing has been saved here, so the texts come from the edited records in memory.
    EXPECT_EQ(QZOVffOTF::fontInfoText(font, 1, nullptr), QStringLiteral("Full"));
}
