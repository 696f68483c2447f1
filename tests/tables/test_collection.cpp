/*
 * Tests reading, editing and saving TrueType collections through the QZOVffOTF node tree. A
 * typical test copies a collection into a temporary directory, changes a value by node path, saves
 * with storeChildren(), then compares the bytes before and after with a small directory parser and
 * with FreeType, neither of which uses the tree. The tests centre on block sharing: a table stored
 * once in the file may serve several fonts, yet fonts in memory must not share blocks the program
 * allocated. Write and allocation failures are injected through global switches, which each test
 * turns off again before checking results.
 */
#include "fontbytes.h"
#include "nodefixtures.h"
#include "qzovclipboard.h"
#include "qzovffselection.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffttcnodes.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "testpaths.h"
#include "ttcfile.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

namespace {

// These two collections come from the system and may be absent, in which case the parameterised
// tests skip. The seed below ships with the test inputs, so a test that needs it fails without it.
const char *kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char *kUming = "/usr/share/fonts/truetype/arphic/uming.ttc";
const QString kSeed = QStringLiteral(KYV_FUZZ_INPUTS "/seeds/liberation-sans.ttc");

// Stores v big-endian at the given offset. The array is taken by value, so the caller's bytes stay
// as they were and one good file can yield many damaged ones. The four bytes from the offset on
// must lie inside the array.
QByteArray patch32(QByteArray b, qsizetype at, uint32_t v)
{
    // The shift runs 24, 16, 8, 0, so 0x0000000B is written as 00 00 00 0B.
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (24 - 8 * i));
    return b;
}

// tag -> table bytes of every member of a collection, read straight from the
// file's directories (views into file, which must outlive them); empty when
// the file is no collection.
std::vector<std::map<uint32_t, QByteArray>> membersOf(const QByteArray &file)
{
    std::vector<std::map<uint32_t, QByteArray>> out;
    // Twelve bytes are the tag, the version and the font count, so the read at offset 8 below
    // stays inside the file.
    if (file.size() < 12 || !file.startsWith("ttcf"))
        return out;
    const uint32_t n = be32(file, 8);
    // Offset i fills bytes 12 + 4i to 15 + 4i. The bound stops at the last offset that is wholly
    // in the file, whatever count the header claims.
    for (uint32_t i = 0; i < n && 12 + 4 * (i + 1) <= uint32_t(file.size()); ++i) {
        const uint32_t at = be32(file, 12 + 4 * i);
        std::map<uint32_t, QByteArray> tables;
        // A directory that starts too near the end counts as having no tables. Its empty map is
        // still appended, so an index in the result remains the font's index.
        const uint16_t count = at + 12 <= uint32_t(file.size()) ? be16(file, at + 4) : 0;
        for (uint16_t k = 0; k < count && at + 12 + 16 * (k + 1) <= uint32_t(file.size()); ++k) {
            const qsizetype rec = at + 12 + 16 * k;
            // A directory record is 16 bytes: tag at 0, checksum at 4, offset at 8 and length at
            // 12.
            const uint32_t off = be32(file, rec + 8), len = be32(file, rec + 12);
            // The sum is taken in 64 bits because offset and length can wrap in 32: 0xFFFFFFF0 +
            // 0x20 would come out as 0x10 and pass. A table that runs past the end is left out of
            // the map.
            if (uint64_t(off) + len <= uint64_t(file.size()))
                tables[be32(file, rec)] = QByteArray::fromRawData(file.constData() + off, qsizetype(len));
        }
        out.push_back(tables);
    }
    return out;
}

// Sum of the lengths of the distinct table blocks the file stores, padded to
// 4 bytes or as they are.
uint64_t storedTableBytes(const QByteArray &file, bool pad = true)
{
    // Keying by offset makes a block that several fonts refer to count once, while a second copy
    // of the same bytes at another offset adds to the sum. There are no bounds checks here, so the
    // file must be a well-formed collection.
    std::map<uint32_t, uint32_t> blocks; // offset -> length
    const uint32_t n = be32(file, 8);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t at = be32(file, 12 + 4 * i);
        for (uint16_t k = 0; k < be16(file, at + 4); ++k) {
            const qsizetype rec = at + 12 + 16 * k;
            const uint32_t length = be32(file, rec + 12);
            // Rounds up to a multiple of 4: a length of 54 gives 57 & ~3 = 56, and 56 stays 56.
            blocks[be32(file, rec + 8)] = pad ? (length + 3) & ~3u : length;
        }
    }
    uint64_t sum = 0;
    for (auto &[offset, length] : blocks)
        sum += length;
    return sum;
}

// 'head' without the fields every save rewrites: checkSumAdjustment and the
// stamped modified date.
QByteArray headWithoutStamp(QByteArray head)
{
    // The modified date ends at byte 28 + 8 = 36. A shorter table is returned unchanged, since
    // replacing bytes past its end would alter its size.
    if (head.size() >= 36) {
        head.replace(8, 4, QByteArray(4, 0));
        head.replace(28, 8, QByteArray(8, 0));
    }
    return head;
}

// Both fonts' 'gasp' replaced by the first font's bytes: blocks of their own
// with the same bytes, which a write shares and the unshare after it must copy
// apart again.
void pasteFirstGaspIntoBoth(QZOVffOTF &file)
{
    QZOVClipboard clip;
    // A fatal assertion here leaves only this helper; the calling test carries on with its next
    // statement.
    ASSERT_TRUE(file.copySelection(&clip, QZOVffSelection("/TTC/OTF1/gasp")));
    // The first font is pasted over as well, so that neither font's 'gasp' is still the block that
    // was read from the file.
    for (const char *font : {"/TTC/OTF1", "/TTC/OTF2"})
        ASSERT_TRUE(file.pasteClipboard(&clip, QZOVffSelection(font), 1, true)) << font;
}

// Only blocks of the file stand for more than one font's table.
void expectOnlyFileBlocksShared(TTCFont *ttc)
{
    TTCHeaderRecord *h = ttc->header;
    // Walks the tables of the first font and looks each up in the second, so it needs at least two
    // fonts and says nothing about a third. Pointers are compared, not contents: equal bytes in
    // separate blocks are fine.
    for (uint32_t k = 0; k < h->fonts[0]->directory->numTables; ++k) {
        const SfntTableEntry &a = h->fonts[0]->directory->entries[k];
        SfntTableEntry *b = nullptr;
        if (SfntFindTable(h->fonts[1], a.tag, &b) && a.data == b->data)
            EXPECT_TRUE(SfntIsFileBlock(h->fonts[1], b->data)) << "table " << a.tag;
    }
}

// The defaults describe a face FreeType could not open, so check ok before trusting the other
// fields.
struct Face {
    bool ok = false;
    long glyphs = 0;
    std::string family;
    long revision = 0; // 'head' fontRevision
};

// What FreeType reads of every face of a collection file.
std::vector<Face> facesOf(const QString &path, int count)
{
    // The result has one entry per requested face, failed ones included, so index i is face i. It
    // is empty only when FreeType itself cannot start or count is not positive.
    std::vector<Face> out;
    FT_Library lib;
    if (FT_Init_FreeType(&lib))
        return out;
    for (int i = 0; i < count; ++i) {
        Face f;
        FT_Face face;
        if (FT_New_Face(lib, QFile::encodeName(path).constData(), i, &face) == 0) {
            f.ok = true;
            f.glyphs = face->num_glyphs;
            // FreeType may leave family_name null, and a std::string must not be built from a null
            // pointer.
            f.family = face->family_name ? face->family_name : "";
            // The returned table belongs to the face and is null when the font has none, so the
            // value is copied out before FT_Done_Face.
            if (auto *head = static_cast<TT_Header *>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD)))
                f.revision = head->Font_Revision;
            FT_Done_Face(face);
        }
        out.push_back(f);
    }
    FT_Done_FreeType(lib);
    return out;
}

QString copyInto(const QTemporaryDir &dir, const QString &source, const QString &name = QString())
{
    // Without a name the copy keeps the source's file name, and with it the extension.
    QString target = dir.filePath(name.isEmpty() ? QFileInfo(source).fileName() : name);
    QFile::copy(source, target);
    // QFile::copy carries over the source's permissions, and an installed font is usually
    // read-only. The tests save over the copy, so the owner gets write access.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The file is closed and flushed when f goes out of scope, so the bytes are on disk once the
    // caller has the path.
    f.write(bytes);
    return path;
}

// A parameter of the suite: a collection and the number of fonts it is expected to hold. The path
// is a plain pointer and must outlive the tests, as the constants above do.
struct RealCollection {
    const char *path;
    int fonts;
};

class RealCollectionTest : public ::testing::TestWithParam<RealCollection>
{
protected:
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running, so the bodies can assume the
        // file exists.
        if (!QFile::exists(QString::fromLatin1(GetParam().path)))
            GTEST_SKIP() << GetParam().path << " is not installed";
    }
};

} // namespace

TEST_P(RealCollectionTest, OpensAsCollectionNodeWithHeaderAndFontNodes)
{
    const RealCollection &c = GetParam();
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(c.path), 1);
    ASSERT_NE(file.collection(), nullptr) << quiet.take();
    EXPECT_EQ(file.sfntFont(), nullptr);
    QList<QZOVffNode *> top = file.childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded);
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(top[0]->nodePath(), QByteArray("/TTC"));
    QList<QZOVffNode *> children = top[0]->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded);
    // One header node comes first, then one node per font. That is why font i is children[1 + i]
    // while its name counts from 1.
    ASSERT_EQ(children.size(), 1 + c.fonts);
    EXPECT_EQ(children[0]->name(), QByteArray("TTCHeader"));
    EXPECT_EQ(file.intValue("/TTC/TTCHeader/numFonts"), c.fonts);
    EXPECT_EQ(file.intValue("/TTC/TTCHeader/Version"), 0x00010000);
    EXPECT_TRUE(file.findNode("/TTC/TTCHeader/numFonts")->isReadOnly());
    EXPECT_EQ(file.fontCount(), c.fonts);
    // FreeType reads the same file independently, which gives the glyph counts an outside
    // reference.
    const std::vector<Face> faces = facesOf(QString::fromLatin1(c.path), c.fonts);
    for (int i = 0; i < c.fonts; ++i) {
        const QByteArray name = "OTF" + QByteArray::number(i + 1);
        EXPECT_EQ(children[1 + i]->name(), name);
        EXPECT_EQ(file.fontNode(i), children[1 + i]);
        // fontIndexOfFontNode must undo fontNode: the node named OTF3 gives index 2.
        EXPECT_EQ(QZOVffOTF::fontIndexOfFontNode(children[1 + i]), i);
        // Each font node is built like a single font's.
        EXPECT_NE(file.findNode("/TTC/" + name + "/TDHeader"), nullptr);
        ASSERT_TRUE(faces[size_t(i)].ok);
        EXPECT_EQ(file.intValue("/TTC/" + name + "/maxp/Struct/numGlyphs"), faces[size_t(i)].glyphs) << name.data();
    }
    // The index just past the last font gives null instead of a node.
    EXPECT_EQ(file.fontNode(c.fonts), nullptr);
    quiet.take();
}

TEST_P(RealCollectionTest, SaveWithoutEditsKeepsEveryTableAndStoresSharedOnesOnce)
{
    const RealCollection &c = GetParam();
    QTemporaryDir dir;
    const QString path = copyInto(dir, QString::fromLatin1(c.path));
    // The bytes are taken before the file is opened, since the save below overwrites this path.
    const QByteArray before = readAll(path);
    {
        StdoutCapture out;
        QZOVffOTF file(path);
        for (int i = 0; i < c.fonts; ++i)
            ASSERT_NE(file.findNode("/TTC/OTF" + QByteArray::number(i + 1) + "/head/Struct"), nullptr);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
        EXPECT_FALSE(file.isChanged());
        // The members own their patched blocks again after the write.
        TTCHeaderRecord *h = file.collection()->header;
        SfntTableEntry *a = nullptr, *b = nullptr;
        ASSERT_TRUE(SfntFindTable(h->fonts[0], SfntStringToTag("hhea"), &a));
        ASSERT_TRUE(SfntFindTable(h->fonts[1], SfntStringToTag("hhea"), &b));
        // Addresses are compared here. Were both fonts left on one 'hhea' block, an edit of the
        // first would show up in the second.
        EXPECT_NE(a->data, b->data);
    }
    const QByteArray after = readAll(path);
    // A table stored twice would show here. A packed original lacks the 4-byte
    // alignment of its tables that the writer gives them.
    const uint64_t alignment = storedTableBytes(before) - storedTableBytes(before, false);
    // The allowance is the padding the original lacks: a packed table of 54 bytes, written padded
    // to 56, adds 2.
    EXPECT_LE(uint64_t(after.size()), uint64_t(before.size()) + alignment);
    // Both sums are padded, so alignment cancels out and a rise can only come from tables that
    // grew or were stored again.
    EXPECT_LE(storedTableBytes(after), storedTableBytes(before));
    auto a = membersOf(before), b = membersOf(after);
    ASSERT_EQ(a.size(), size_t(c.fonts));
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        // Equal sizes, together with every old tag being found below, prove that both fonts have
        // the same set of tags.
        ASSERT_EQ(a[i].size(), b[i].size()) << "font " << i;
        for (auto &[tag, bytes] : a[i]) {
            // The lookup has to come before b[i][tag], because operator[] on a map would insert an
            // empty table for a missing tag.
            ASSERT_TRUE(b[i].count(tag)) << "font " << i;
            if (tag == SfntStringToTag("head"))
                EXPECT_EQ(headWithoutStamp(bytes), headWithoutStamp(b[i][tag])) << "font " << i;
            else
                EXPECT_TRUE(bytes == b[i][tag]) << "font " << i << " table " << tag;
        }
    }
    const std::vector<Face> original = facesOf(QString::fromLatin1(c.path), c.fonts);
    const std::vector<Face> written = facesOf(path, c.fonts);
    for (int i = 0; i < c.fonts; ++i) {
        ASSERT_TRUE(written[size_t(i)].ok) << "face " << i;
        EXPECT_EQ(written[size_t(i)].glyphs, original[size_t(i)].glyphs) << "face " << i;
        EXPECT_EQ(written[size_t(i)].family, original[size_t(i)].family) << "face " << i;
    }
}

TEST_P(RealCollectionTest, AnEditOfOneFontLeavesTheOthers)
{
    const RealCollection &c = GetParam();
    QTemporaryDir dir;
    const QString path = copyInto(dir, QString::fromLatin1(c.path));
    const QByteArray before = readAll(path);
    // OTF2 is the second font, index 1 in the loops below.
    const QByteArray revision = "/TTC/OTF2/head/Struct/fontRevision";
    int oldRevision = 0;
    {
        StdoutCapture out;
        QZOVffOTF file(path);
        oldRevision = file.intValue(revision);
        // fontRevision is a 16.16 fixed number, so this is 7 + 8/65536. The raw integer is what
        // the node, the file bytes and FreeType's Font_Revision are all compared with.
        file.setIntValue(revision, 0x00070008, true);
        EXPECT_TRUE(file.isChanged());
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    // If the font already had the new value, the checks below would pass without any edit having
    // been saved.
    ASSERT_NE(oldRevision, 0x00070008);
    const QByteArray after = readAll(path);
    EXPECT_LE(storedTableBytes(after), storedTableBytes(before));
    auto a = membersOf(before), b = membersOf(after);
    ASSERT_EQ(b.size(), a.size());
    const uint32_t head = SfntStringToTag("head");
    for (size_t i = 0; i < a.size(); ++i) {
        for (auto &[tag, bytes] : a[i]) {
            if (tag != head) {
                EXPECT_TRUE(bytes == b[i][tag]) << "font " << i << " table " << tag;
            } else if (i != 1) {
                EXPECT_EQ(headWithoutStamp(bytes), headWithoutStamp(b[i][tag])) << "font " << i;
            } else {
                // fontRevision fills bytes 4 to 7 of 'head'. In the comparison below the stamps
                // are blanked before those bytes are removed, because headWithoutStamp works with
                // offsets into the full table.
                EXPECT_EQ(be32(b[i][tag], 4), 0x00070008u);
                // Nothing else of the edited 'head' moved.
                EXPECT_EQ(headWithoutStamp(bytes).remove(4, 4), headWithoutStamp(b[i][tag]).remove(4, 4));
            }
        }
    }
    StdoutCapture quiet;
    QZOVffOTF reopened(path, 1);
    EXPECT_EQ(reopened.intValue(revision), 0x00070008);
    // The first font is compared with the bytes from before the edit; a[0] is a view into before,
    // which is still alive here.
    EXPECT_EQ(reopened.intValue("/TTC/OTF1/head/Struct/fontRevision"), int(be32(a[0][head], 4)));
    const std::vector<Face> faces = facesOf(path, c.fonts), original = facesOf(QString::fromLatin1(c.path), c.fonts);
    for (int i = 0; i < c.fonts; ++i) {
        ASSERT_TRUE(faces[size_t(i)].ok) << "face " << i;
        EXPECT_EQ(faces[size_t(i)].revision, i == 1 ? 0x00070008 : original[size_t(i)].revision) << "face " << i;
        EXPECT_EQ(faces[size_t(i)].glyphs, original[size_t(i)].glyphs) << "face " << i;
    }
    quiet.take();
}

INSTANTIATE_TEST_SUITE_P(Installed, RealCollectionTest,
                         ::testing::Values(RealCollection{kNotoCjk, 10}, RealCollection{kUming, 4}),
                         [](const ::testing::TestParamInfo<RealCollection> &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so NotoSansCJK-Regular.ttc becomes NotoSansCJKRegular.
                             const QString name = QFileInfo(QString::fromLatin1(info.param.path)).baseName();
                             return QString(name).remove('-').toStdString();
                         });

TEST(Collection, HeaderShowsVersionAsFixedAndFontNodesSurviveARead)
{
    ASSERT_TRUE(QFile::exists(kSeed));
    StdoutCapture quiet;
    QZOVffOTF file(kSeed, 1);
    EXPECT_EQ(file.valueText("/TTC/TTCHeader/Version"), QStringLiteral("1.000"));
    EXPECT_EQ(file.valueText("/TTC/TTCHeader/numFonts"), QStringLiteral("2"));
    QZOVffNode *second = file.findNode("/TTC/OTF2");
    ASSERT_NE(second, nullptr);
    // From a node deep in the tree, fontPathOf must give the path of the font it belongs to, not
    // just "/TTC".
    EXPECT_EQ(QZOVffOTF::fontPathOf(file.findNode("/TTC/OTF2/head"), 1), QStringLiteral("/TTC/OTF2"));
    // A new read of the file keeps the font nodes and points them at the new
    // member fonts, so paths and references held by views stay valid.
    ASSERT_EQ(file.readFile(), 0);
    file.childNodes(QZOVffNode::ChildrenLoad);
    // The children are loaded level by level, first the root and then /TTC, before the font nodes
    // are looked up again.
    file.findNode("/TTC")->childNodes(QZOVffNode::ChildrenLoad);
    // The same pointer is required, not merely an equal path, since a view may still hold the old
    // one.
    EXPECT_EQ(file.findNode("/TTC/OTF2"), second);
    EXPECT_EQ(file.fontNode(1)->sfntFont(), file.collection()->header->fonts[1]);
    EXPECT_NE(file.findNode("/TTC/OTF2/head/Struct/unitsPerEm"), nullptr);
    quiet.take();
}

TEST(Collection, AFileThatBeginsWithTheCollectionTagOpensAsOne)
{
    QTemporaryDir dir;
    // The bytes are a collection but the extension is that of a single font, so only the content
    // can lead to a /TTC tree.
    const QString path = writeFile(dir, readAll(kSeed), QStringLiteral("named-as-a-font.ttf"));
    StdoutCapture quiet;
    QZOVffOTF file(path);
    EXPECT_NE(file.findNode("/TTC/OTF2/maxp"), nullptr) << quiet.take();
    EXPECT_EQ(file.findNode("/OTF"), nullptr);
    // The edit gives the save a change to write; the file must still be a collection afterwards,
    // despite its name.
    file.setIntValue("/TTC/OTF1/head/Struct/lowestRecPPEM", 9, true);
    file.storeChildren();
    EXPECT_EQ(file.lastSaveStatus(), 0) << quiet.take();
    EXPECT_TRUE(readAll(path).startsWith("ttcf"));
}

TEST(Collection, SaveAsWritesTheNewPathAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kSeed);
    const QByteArray before = readAll(path);
    const QString other = dir.filePath(QStringLiteral("copy.ttc"));
    {
        StdoutCapture out;
        QZOVffOTF file(path);
        file.setIntValue("/TTC/OTF2/head/Struct/lowestRecPPEM", 13, true);
        // The path changes after the edit and before the save, so the edit must reach the new file
        // only.
        file.setFilePath(other);
        file.storeChildren();
        EXPECT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    EXPECT_EQ(readAll(path), before);
    StdoutCapture quiet;
    QZOVffOTF reopened(other, 1);
    EXPECT_EQ(reopened.intValue("/TTC/OTF2/head/Struct/lowestRecPPEM"), 13);
    EXPECT_EQ(facesOf(other, 2)[1].ok, true);
    quiet.take();
}

TEST(Collection, AFailedWriteKeepsTheFileAndTheFontsApart)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kSeed);
    const QByteArray before = readAll(path);
    StdoutCapture out;
    QZOVffOTF file(path);
    file.setIntValue("/TTC/OTF1/hhea/Struct/ascender", 1234, true);
    pasteFirstGaspIntoBoth(file);
    // The switch is global and stays on until it is set to -1. It has to be off before the retry
    // further down, which is expected to succeed.
    SfntSetWriteFailAfter(100);
    file.storeChildren();
    SfntSetWriteFailAfter(-1);
    const std::string posted = out.take();
    EXPECT_NE(posted.find("[ERROR] TTCShare() or TTCWrite() failed with error code 7005."), std::string::npos)
        << posted;
    EXPECT_NE(posted.find("[ERROR] Failed to write TrueType font collection file"), std::string::npos);
    EXPECT_EQ(file.lastSaveStatus(), 7005);
    // The error came in the middle of writing, yet the file on disk must still hold its old bytes
    // in full.
    EXPECT_EQ(readAll(path), before);
    // The failed write shared the pasted blocks between the fonts; they are
    // apart again.
    expectOnlyFileBlocksShared(file.collection());
    SfntTableEntry *a = nullptr, *b = nullptr;
    ASSERT_TRUE(SfntFindTable(file.collection()->header->fonts[0], SfntStringToTag("gasp"), &a));
    ASSERT_TRUE(SfntFindTable(file.collection()->header->fonts[1], SfntStringToTag("gasp"), &b));
    EXPECT_NE(a->data, b->data);
    StdoutCapture out2;
    // The retry uses the same object with no new edit, so it shows that the failed save lost
    // nothing.
    file.storeChildren();
    EXPECT_EQ(file.lastSaveStatus(), 0) << out2.take();
    // The ascender is at byte 4 of 'hhea', and 1234 is 0x04D2. The temporary file bytes live until
    // the end of the full expression, so the views membersOf returns are still valid here.
    EXPECT_EQ(membersOf(readAll(path))[0][SfntStringToTag("hhea")].mid(4, 2), QByteArray("\x04\xd2", 2));
}

TEST(Collection, DamagedCollectionsGiveErrorsNeverACrash)
{
    const QByteArray good = readAll(kSeed);
    ASSERT_GT(good.size(), 100);
    // The font offsets start at byte 12, four bytes each, so the second one is at 16.
    const uint32_t font0 = be32(good, 12), font1 = be32(good, 16);
    const uint16_t tables1 = be16(good, font1 + 4);
    // Hides a table by giving its record another tag. The record count, offsets and data stay the
    // same, so the missing table is the only damage.
    auto renamed = [&](uint32_t font, const char *tag) {
        QByteArray b = good;
        for (uint16_t k = 0; k < be16(b, font + 4); ++k)
            if (be32(b, font + 12 + 16 * k) == SfntStringToTag(tag))
                b = patch32(b, font + 12 + 16 * k, SfntStringToTag("zzzz"));
        return b;
    };
    // The last record of the second font: with 15 tables it starts 12 + 16 * 14 = 236 bytes into
    // the directory.
    const qsizetype lastRecord = font1 + 12 + 16 * (tables1 - 1);
    // Each case damages one thing. The truncated directory keeps three whole records of the first
    // font, the table past the end starts 2 bytes before the end of the file, and the cut at 9
    // bytes falls inside the font count. A null printed means that no further message is looked
    // for.
    struct Case {
        const char *name;
        QByteArray bytes;
        int status;
        const char *printed;
    } cases[] = {
        {"bad tag", QByteArray("ttcx") + good.mid(4), 7006, "bad file - ttcf tag not found \n"},
        {"numFonts 0", patch32(good, 8, 0), 7006, "bad file - no font in the collection\n"},
        {"numFonts 11", patch32(good, 8, 11), 7006, "Too many Directory Tables (>MAXTTFS)\n"},
        {"offset past the end", patch32(good, 16, uint32_t(good.size())), 7004, nullptr},
        {"truncated directory", good.left(font0 + 12 + 16 * 3), 7004, nullptr},
        {"table past the end", patch32(good, lastRecord + 8, uint32_t(good.size()) - 2), 7004, nullptr},
        {"member without maxp", renamed(font1, "maxp"), 7014, nullptr},
        {"cut in the header", good.left(9), 7004, nullptr},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = writeFile(dir, c.bytes, QStringLiteral("bad.ttc"));
        StdoutCapture out;
        QZOVffOTF file(path);
        // Noted before the save, so that it reflects what the open alone left behind.
        const bool tree = file.findNode("/TTC") != nullptr;
        file.storeChildren();
        const std::string posted = out.take();
        EXPECT_FALSE(tree) << c.name;
        EXPECT_EQ(file.collection(), nullptr) << c.name;
        const std::string error =
            "[ERROR] TTCRead() or TTCUnShare() failed with error code " + std::to_string(c.status) + ".";
        EXPECT_NE(posted.find(error), std::string::npos) << c.name << ": " << posted;
        EXPECT_NE(posted.find("[ERROR] Failed to read TTC font file \"" + path.toStdString() + "\"."),
                  std::string::npos)
            << c.name;
        if (c.printed) {
            EXPECT_NE(posted.find(c.printed), std::string::npos) << c.name << ": " << posted;
        }
        // Nothing half-read is kept, and a save writes nothing.
        EXPECT_NE(file.lastSaveStatus(), 0) << c.name;
        EXPECT_EQ(readAll(path), c.bytes) << c.name;
    }
}

#include "zovalloc.h"

TEST(Collection, AllocationFailuresDuringASaveNeverLeaveFontsSharingBlocks)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kSeed);
    const QByteArray before = readAll(path);
    bool closed = false;
    int saved = -1;
    // Fail every C allocation of the save in turn, from the first on.
    for (int n = 0; n < 100 && saved < 0; ++n) {
        // Each round starts from a fresh seed. QFile::copy does not overwrite an existing file, so
        // the old copy has to go first.
        QFile::remove(path);
        QFile::copy(kSeed, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        StdoutCapture out;
        QZOVffOTF file(path);
        file.setIntValue("/TTC/OTF2/hhea/Struct/ascender", 1500, true);
        pasteFirstGaspIntoBoth(file);
        // Armed only after the open, the edit and the paste, so that n counts allocations of the
        // save alone. It is disarmed right after the save, before the checks allocate anything
        // themselves.
        zovSetAllocFailAfter(n);
        file.storeChildren();
        zovSetAllocFailAfter(-1);
        const std::string posted = out.take();
        if (file.lastSaveStatus() == 0) {
            // The first n at which the save succeeds ends the loop: with 8, the rounds 0 to 7 each
            // failed and were checked.
            saved = n;
            break;
        }
        EXPECT_NE(posted.find("[ERROR] "), std::string::npos) << n;
        // A failed save may end in two ways, and each has its own rules: the collection was
        // closed, or it is still open with its fonts apart.
        if (posted.find("[ERROR] TTCUnShare() failed with error code 7002.") != std::string::npos) {
            // The fonts could not be given their own blocks again: the tree
            // is gone rather than left with blocks two fonts free.
            closed = true;
            EXPECT_NE(posted.find("was closed; open it again."), std::string::npos);
            EXPECT_EQ(file.collection(), nullptr);
            EXPECT_EQ(file.findNode("/TTC/OTF2"), nullptr);
            StdoutCapture again;
            file.storeChildren();
            // A later save on the closed object must report failure too, rather than write an
            // empty collection.
            EXPECT_NE(file.lastSaveStatus(), 0);
            again.take();
        } else {
            // Nothing was written, and the edit is still there for a retry.
            expectOnlyFileBlocksShared(file.collection());
            EXPECT_EQ(readAll(path), before) << n << ": " << posted;
            EXPECT_EQ(file.intValue("/TTC/OTF2/hhea/Struct/ascender"), 1500) << n;
        }
    }
    // Makes sure the closing branch was reached in some round; otherwise its checks would have
    // proved nothing.
    EXPECT_TRUE(closed);
    // Also fails if no save succeeded within 100 rounds, as saved is then still -1.
    EXPECT_GT(saved, 3);
}

TEST(Collection, AllocationFailuresDuringAnOpenLeaveNoHalfReadCollection)
{
    std::string lastFailure;
    int opened = -1;
    for (int n = 0; n < 200 && opened < 0; ++n) {
        StdoutCapture out;
        // Armed before the constructor, because that is where the file is read. The seed can be
        // opened in place, as nothing is saved.
        zovSetAllocFailAfter(n);
        QZOVffOTF file(kSeed, 1);
        zovSetAllocFailAfter(-1);
        const std::string posted = out.take();
        if (file.collection()) {
            opened = n;
            // A table stored once is one block of the file for both fonts,
            // and 'hhea', which the writer patches, is each font's own.
            TTCHeaderRecord *h = file.collection()->header;
            SfntTableEntry *a = nullptr, *b = nullptr;
            ASSERT_TRUE(SfntFindTable(h->fonts[0], SfntStringToTag("GSUB"), &a));
            ASSERT_TRUE(SfntFindTable(h->fonts[1], SfntStringToTag("GSUB"), &b));
            // Equal addresses are right for 'GSUB', since its block belongs to the file and no
            // font owns it alone.
            EXPECT_EQ(a->data, b->data);
            EXPECT_TRUE(SfntIsFileBlock(h->fonts[1], b->data));
            ASSERT_TRUE(SfntFindTable(h->fonts[0], SfntStringToTag("hhea"), &a));
            ASSERT_TRUE(SfntFindTable(h->fonts[1], SfntStringToTag("hhea"), &b));
            EXPECT_NE(a->data, b->data);
            break;
        }
        // The code is matched only up to 700, so 7002 and 7004 both pass: which step reports the
        // failure depends on n.
        EXPECT_NE(posted.find("[ERROR] TTCRead() or TTCUnShare() failed with error code 700"), std::string::npos)
            << n << ": " << posted;
        EXPECT_EQ(file.findNode("/TTC"), nullptr) << n;
        // Overwritten in each failed round, so after the loop it holds the output of the last
        // failure before the open succeeded.
        lastFailure = posted;
    }
    // Requires at least six failed rounds, and fails as well when opened is still -1.
    EXPECT_GT(opened, 5);
    // The last allocation of an open is the info record of the last font.
    EXPECT_NE(lastFailure.find("failed with error code 7002."), std::string::npos) << lastFailure;
}

TEST(Collection, TheFontCountFollowsTheFontsHeld)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kSeed);
    StdoutCapture out;
    QZOVffOTF file(path);
    file.setIntValue("/TTC/TTCHeader/Version", 0x00010000, true);
    // The seed holds two fonts, so one value is too low and the other too high.
    for (int wrong : {1, 3}) {
        file.setIntValue("/TTC/TTCHeader/numFonts", wrong, true);
        file.storeChildren();
        EXPECT_EQ(file.lastSaveStatus(), 0);
        // The save succeeds in spite of the wrong value and puts the real count back in the node;
        // the next line checks the count in the file.
        EXPECT_EQ(file.intValue("/TTC/TTCHeader/numFonts"), 2);
        EXPECT_EQ(membersOf(readAll(path)).size(), 2u) << wrong;
    }
    const std::string posted = out.take();
    EXPECT_NE(posted.find("[ERROR] Node \"/TTC/TTCHeader/numFonts\" : the collection holds 2 fonts; the value 1 is "
                          "not stored."),
              std::string::npos)
        << posted;
}
