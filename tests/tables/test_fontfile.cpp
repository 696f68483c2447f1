/*
 * Checks the font file node tree against two independent views of the same file: FreeType's
 * reading of it and the raw bytes on disk. Most tests copy a real font into a temporary directory,
 * open it as a QZOVffOTF, reach values by path such as "/OTF/head/Struct/unitsPerEm", edit some,
 * save with storeChildren() and read the file again. StdoutCapture holds the printed messages, so
 * a test can search them for the expected errors and notes. Saving comes before lastSaveStatus(),
 * and checkAccess() with another path comes before a save to that path. The remaining tests cover
 * damaged files, clipboard transfer, the file factory and the settings behind the file attributes.
 */
#include "sharedfontfiles.h"
#include "fontbytes.h"
#include "nodefixtures.h"
#include "qzovclipboard.h"
#include "qzovffheadnodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffotftabnode.h"
#include "qzovmessage.h"
#include "realfonts.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "testpaths.h"
#include "zovalloc.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

namespace {

// The values FreeType reads from a font, as a second opinion on the node tree. The defaults stand
// when the file can't be opened, so check ok before trusting the numbers.
struct FaceInfo {
    bool ok = false;
    long glyphs = 0;
    int unitsPerEm = 0;
    int ascender = 0;
};

// Opens the first face of the file with its own FreeType library and releases both before
// returning, so no handle on the file outlives the call.
FaceInfo faceInfo(const QString &path)
{
    FaceInfo info;
    FT_Library lib;
    if (FT_Init_FreeType(&lib))
        return info;
    FT_Face face;
    if (FT_New_Face(lib, QFile::encodeName(path).constData(), 0, &face) == 0) {
        info.ok = true;
        info.glyphs = face->num_glyphs;
        info.unitsPerEm = face->units_per_EM;
        // FT_Get_Sfnt_Table gives null for a font without 'hhea', which leaves ascender at 0. The
        // table belongs to the face, so its value is copied out before FT_Done_Face.
        if (auto *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA)))
            info.ascender = hhea->Ascender;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return info;
}

// Copies a font into the temporary directory and returns the new path. An empty name keeps the
// source's file name. QFile::copy does not overwrite, so two copies in one directory need
// different names.
QString copyInto(const QTemporaryDir &dir, const char *source, const QString &name = QString())
{
    QString target = dir.filePath(name.isEmpty() ? QFileInfo(QString::fromLatin1(source)).fileName() : name);
    QFile::copy(QString::fromLatin1(source), target);
    // QFile::copy carries the source's permissions over, and installed fonts are often read-only.
    // Without this the tests could not save to their copy.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

} // namespace

TEST(FontFile, EveryRealFontBecomesANodeTreeWithItsValues)
{
    std::vector<std::string> fonts = realFonts();
    // A minimum count keeps the loop below from passing just because few or no fonts were found.
    ASSERT_GE(fonts.size(), 20u);
    for (const std::string &path : fonts) {
        StdoutCapture quiet;
        QZOVffOTF &file = sharedFontFile(path);
        QZOVffNode *otf = file.findNode("/OTF");
        ASSERT_NE(otf, nullptr) << path;
        SfntFont *sfnt = file.sfntFont();
        ASSERT_NE(sfnt, nullptr);
        QList<QZOVffNode *> children = otf->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded);
        // Two fixed nodes, TDHeader and TDEntry, come ahead of the tables. The table with
        // directory index i is therefore child 2 + i, in directory order.
        ASSERT_EQ(children.size(), 2 + sfnt->directory->numTables) << path;
        EXPECT_EQ(children[0]->name(), QByteArray("TDHeader"));
        EXPECT_EQ(children[1]->name(), QByteArray("TDEntry"));
        for (int i = 0; i < sfnt->directory->numTables; ++i) {
            char tag[5];
            SfntTagToString(sfnt->directory->entries[i].tag, tag);
            // A slash separates the parts of a node path, so the 'OS/2' table goes by "OS2" in the
            // tree.
            QByteArray expected = QByteArray(tag) == "OS/2" ? QByteArray("OS2") : QByteArray(tag);
            EXPECT_EQ(children[2 + i]->name(), expected) << path;
        }
        FaceInfo face = faceInfo(QString::fromStdString(path));
        ASSERT_TRUE(face.ok);
        bool ok = false;
        // The flag tells a value that was really found from a number returned for a path that
        // leads nowhere.
        EXPECT_EQ(file.intValue("/OTF/head/Struct/unitsPerEm", &ok), face.unitsPerEm) << path;
        EXPECT_TRUE(ok);
        EXPECT_EQ(file.intValue("/OTF/maxp/Struct/numGlyphs"), face.glyphs) << path;
        EXPECT_EQ(file.intValue("/OTF/hhea/Struct/ascender"), face.ascender) << path;
        EXPECT_EQ(file.intValue("/OTF/TDHeader/numTables"), sfnt->directory->numTables);
        quiet.take();
    }
}

TEST(FontFile, StructValuesShowInTheirDisplayForms)
{
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kLiberationMono), 1);
    EXPECT_EQ(file.valueText("/OTF/head/Struct/version"), QStringLiteral("0x00010000"));
    EXPECT_TRUE(file.valueText("/OTF/head/Struct/flags").startsWith(QStringLiteral("0x")));
    // Six characters are "0x" and four hex digits, the full width of a 16-bit field with its
    // leading zeros.
    EXPECT_EQ(file.valueText("/OTF/head/Struct/flags").size(), 6);
    EXPECT_EQ(file.valueText("/OTF/head/Struct/magicNumber"), QStringLiteral("0x5f0f3cf5"));
    // These two fields describe how 'loca' and 'hmtx' are stored. A value typed by hand would
    // contradict those tables, so the nodes refuse edits.
    EXPECT_TRUE(file.findNode("/OTF/head/Struct/indexToLocFormat")->isReadOnly());
    EXPECT_TRUE(file.findNode("/OTF/hhea/Struct/numberLongMetrics")->isReadOnly());
    EXPECT_NE(file.findNode("/OTF/hhea/Struct/slopRatio"), nullptr);
    // A version 1.0 'maxp' has 15 fields: version, numGlyphs and 13 limits for TrueType outlines.
    // A version 0.5 table would have only the first two.
    EXPECT_EQ(file.findNode("/OTF/maxp/Struct")->childCount(), 15);
    // The directory list shows one record at a time, read-only.
    EXPECT_EQ(file.valueText("/OTF/TDEntry#0/tag").size(), 6);
    EXPECT_TRUE(file.valueText("/OTF/TDEntry#0/checkSum").startsWith(QStringLiteral("0x")));
    EXPECT_TRUE(file.findNode("/OTF/TDEntry#0/offset")->isReadOnly());
    quiet.take();
}

// One case per real font, so that no single test runs long.
class SavedFont : public ::testing::TestWithParam<std::string>
{
};

// Opens a copy, saves it unedited and compares the tables by tag rather than the files as a whole,
// since the stamped date and the checksum may differ.
TEST_P(SavedFont, SaveWithoutEditsKeepsEveryOtherTableByteForByte)
{
    const std::string &font = GetParam();
    QTemporaryDir dir;
    QString path = copyInto(dir, font.c_str());
    QByteArray before = readAll(path);
    {
        StdoutCapture quiet;
        QZOVffOTF file(path);
        // Reaches into the values of 'head' without changing them, so the save is also checked for
        // a table that was looked at but not edited.
        file.findNode("/OTF/head/Struct");
        file.storeChildren();
        // The text after << is evaluated only when the check fails, so take() does not empty the
        // capture on a passing run.
        EXPECT_EQ(file.lastSaveStatus(), 0) << quiet.take();
        EXPECT_FALSE(file.isChanged());
    }
    QByteArray after = readAll(path);
    auto a = tablesOf(before), b = tablesOf(after);
    // Equal counts here, together with the lookup of each old tag below, prove that both files
    // hold the same set of tags: none lost and none added.
    ASSERT_EQ(a.size(), b.size());
    for (auto &[tag, bytes] : a) {
        ASSERT_TRUE(b.count(tag));
        if (tag == SfntStringToTag("head")) {
            // Only checkSumAdjustment and the stamped modified date move.
            QByteArray x = bytes, y = b[tag];
            ASSERT_EQ(x.size(), y.size());
            // Blanks the fields that may differ in both copies: checkSumAdjustment is the 4 bytes
            // at offset 8, modified the 8 bytes at offset 28. The rest of 'head' must match
            // exactly.
            x.replace(8, 4, QByteArray(4, 0));
            y.replace(8, 4, QByteArray(4, 0));
            x.replace(28, 8, QByteArray(8, 0));
            y.replace(28, 8, QByteArray(8, 0));
            EXPECT_EQ(x, y);
        } else {
            EXPECT_EQ(bytes, b[tag]) << "table " << tag;
        }
    }
    FaceInfo original = faceInfo(QString::fromStdString(font)), written = faceInfo(path);
    ASSERT_TRUE(written.ok);
    EXPECT_EQ(written.glyphs, original.glyphs);
}

INSTANTIATE_TEST_SUITE_P(RealFonts, SavedFont, ::testing::ValuesIn(realFonts()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             // GoogleTest wants parameter names that are unique and made of
                             // letters, digits and underscores. A file "Some-Font.ttf" becomes
                             // "Some_Font", so two fonts with the same base name would clash.
                             std::string name = QFileInfo(QString::fromStdString(info.param)).baseName().toStdString();
                             for (char &c : name)
                                 if (!isalnum((unsigned char)c))
                                     c = '_';
                             return name;
                         });

// First tries a value outside the 16-bit range, then a valid one. The refused value must leave
// both the old number and the unchanged state in place, so that it can't cause a write later.
TEST(FontFile, EditedValueIsSavedAndRefusedValueIsNot)
{
    QTemporaryDir dir;
    QString path = copyInto(dir, kLiberationMono);
    {
        StdoutCapture out;
        QZOVffOTF file(path);
        file.setValueText("/OTF/head/Struct/unitsPerEm", QStringLiteral("70000"), true);
        EXPECT_NE(out.take().find("[ERROR] Node \"/OTF/head/Struct/unitsPerEm\" value 70000 out of range (0 - 65535)."),
                  std::string::npos);
        EXPECT_EQ(file.intValue("/OTF/head/Struct/unitsPerEm"), 2048);
        EXPECT_FALSE(file.isChanged());
        // The first capture was emptied by take() above. This one collects only the messages of
        // the valid edit and its save.
        StdoutCapture out2;
        file.setValueText("/OTF/head/Struct/unitsPerEm", QStringLiteral("1000"), true);
        EXPECT_TRUE(file.isChanged());
        file.storeChildren();
        EXPECT_EQ(file.lastSaveStatus(), 0) << out2.take();
    }
    StdoutCapture quiet;
    // Reads the result through a new file object and through FreeType, so a value that only lived
    // in the first object's memory would not pass.
    QZOVffOTF reopened(path, 1);
    EXPECT_EQ(reopened.intValue("/OTF/head/Struct/unitsPerEm"), 1000);
    EXPECT_EQ(faceInfo(path).unitsPerEm, 1000);
    quiet.take();
}

TEST(FontFile, HeadShowsTheChecksumAdjustmentThatWasWritten)
{
    QTemporaryDir dir;
    QString path = copyInto(dir, kLiberationMono);
    StdoutCapture out;
    QZOVffOTF file(path);
    // Taken before the edit, to show later that the node moved from the old adjustment to the new
    // one.
    const uint32_t read = uint32_t(file.intValue("/OTF/head/Struct/checkSumAdjustment"));
    file.setIntValue("/OTF/head/Struct/unitsPerEm", 1000, true);
    file.storeChildren();
    ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    const QByteArray saved = readAll(path);
    const QByteArray head = tablesOf(saved)[SfntStringToTag("head")];
    ASSERT_GE(head.size(), 54);
    // The whole file sums to the magic value only with the adjustment it holds.
    uint32_t sum = 0;
    // The checksum adds 32-bit words, so the file is padded with zeros to a multiple of 4. With 10
    // bytes, 4 - 2 adds 2; with 12 bytes, 4 - 0 is 4 and the outer % 4 turns it into 0.
    QByteArray padded = saved + QByteArray((4 - saved.size() % 4) % 4, 0);
    for (qsizetype at = 0; at < padded.size(); at += 4)
        sum += be32(padded, at);
    EXPECT_EQ(sum, 0xB1B0AFBAu);
    const uint32_t written = be32(head, 8);
    EXPECT_NE(written, read);
    // The save computes the adjustment after the edit, so the open node has to take over the
    // number from the written bytes. Doing so must not count as an edit, as the next check shows.
    EXPECT_EQ(uint32_t(file.intValue("/OTF/head/Struct/checkSumAdjustment")), written);
    EXPECT_FALSE(file.isChanged());
    // A second save without edits keeps the same file and shows the same value.
    file.storeChildren();
    EXPECT_EQ(file.lastSaveStatus(), 0);
    EXPECT_EQ(uint32_t(file.intValue("/OTF/head/Struct/checkSumAdjustment")), be32(tablesOf(readAll(path))[SfntStringToTag("head")], 8));
    out.take();
}

// Covers both dates in 'head': a created date of zero has to pass through a save that changes
// another field, and a modified date set by hand has to win over the automatic one.
TEST(FontFile, DatesTheUserDidNotEditSurviveASave)
{
    QTemporaryDir dir;
    QString path = copyInto(dir, kLiberationMono);
    // A 'created' of 0 (1904) is common in real fonts.
    {
        SfntFont *f = nullptr;
        // Prepares the font with the sfnt functions directly, below the node tree, so that the
        // zero date doesn't depend on the code being tested.
        ASSERT_EQ(SfntRead(&f, QFile::encodeName(path).constData()), 0);
        SfntTableEntry *head = nullptr;
        ASSERT_TRUE(SfntFindTable(f, SfntStringToTag("head"), &head));
        // The created date is the 8 bytes at offset 20 of 'head', counted in seconds from the
        // start of 1904.
        memset(head->data + 20, 0, 8);
        ASSERT_EQ(SfntWrite(f, f->path), 0);
        SfntClose(&f);
    }
    {
        StdoutCapture out;
        QZOVffOTF file(path);
        EXPECT_EQ(file.intValue("/OTF/head/Struct/created"), 0);
        EXPECT_EQ(file.valueText("/OTF/head/Struct/created"), QStringLiteral("1904-Jan-01 00:00:00"));
        file.setIntValue("/OTF/head/Struct/unitsPerEm", 1024, true);
        file.storeChildren();
        std::string posted = out.take();
        // Zero is a valid date here. The save must not run it through a range check that refuses
        // it.
        EXPECT_EQ(posted.find("out of range"), std::string::npos) << posted;
        EXPECT_EQ(file.lastSaveStatus(), 0);
    }
    QByteArray head = tablesOf(readAll(path))[SfntStringToTag("head")];
    // The 64-bit date is compared as two big-endian halves, the high one at offset 20 and the low
    // one at 24.
    EXPECT_EQ(be32(head, 20), 0u);
    EXPECT_EQ(be32(head, 24), 0u);

    // A typed modified date is kept instead of the save's stamp.
    {
        StdoutCapture out;
        QZOVffOTF file(path);
        file.setValueText("/OTF/head/Struct/modified", QStringLiteral("2001-Feb-03 04:05:06"), true);
        file.storeChildren();
        out.take();
    }
    head = tablesOf(readAll(path))[SfntStringToTag("head")];
    // 981173106 is 2001-02-03 04:05:06 UTC in Unix seconds, and 2082844800 is the distance from
    // 1904 to 1970. The sum, 3064017906, still fits in 32 bits, so the low half at offset 32 holds
    // the whole date.
    EXPECT_EQ(be32(head, 32), 981173106u + 2082844800u);
}

TEST(FontFile, AnEditConvertsOnlyItsTableFromOpenToSave)
{
    // A table nobody looked at is neither decoded for the glyph name and
    // Unicode caches, nor for the values the writer patches, nor for the
    // save's date, which goes into an unconverted 'head' all the same.
    const QString seed = QStringLiteral(KYV_FUZZ_INPUTS "/seeds/liberation-sans.ttc");
    // Each case names a font, the one field to edit and the tables expected in the conversion
    // notes. The notes use node names, hence "OS2" and not "OS/2".
    const struct {
        QString font;
        const char *edit;
        std::vector<std::string> converted;
    } cases[] = {
        {QString::fromLatin1(kLiberationMono), "/OTF/head/Struct/fontRevision", {"head"}},
        {QString::fromLatin1(kFreeSerif), "/OTF/head/Struct/fontRevision", {"head"}},
        {QString::fromLatin1(kLiberationMono), "/OTF/OS2/Struct/usWeightClass", {"OS2"}},
        {seed, "/TTC/OTF2/head/Struct/fontRevision", {"head"}},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = copyInto(dir, QFile::encodeName(c.font).constData());
        // Taken before the file is opened, so a date stamped by the save can't be smaller. It is
        // in the 1904-based seconds that 'head' uses.
        const uint32_t start = unixToLongDateTime(uint32_t(QDateTime::currentSecsSinceEpoch()));
        StdoutCapture out;
        {
            QZOVffOTF file(path);
            ASSERT_TRUE(file.setIntValue(c.edit, 600, true)) << c.edit;
            file.storeChildren();
            ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
        }
        const std::string posted = out.take();
        for (const char *way : {"Extern to intern", "Intern to extern"}) {
            std::vector<std::string> tables;
            const std::string prefix = std::string("[NOTE] ") + way + " conversion of '";
            // Collects the names between the quotes in message order. "[NOTE] Extern to intern
            // conversion of 'head'" gives "head", and the search then goes on one character past
            // the last match.
            for (size_t at = posted.find(prefix); at != std::string::npos; at = posted.find(prefix, at + 1)) {
                const size_t begin = at + prefix.size();
                tables.push_back(posted.substr(begin, posted.find('\'', begin) - begin));
            }
            // The whole list is compared, so a second conversion of the right table fails just
            // like a conversion of an unrelated one.
            EXPECT_EQ(tables, c.converted) << way << " " << c.edit << "\n" << posted;
        }
        const QByteArray saved = readAll(path);
        // A collection starts with a "ttcf" header instead of a table directory, so its 'head' is
        // not looked up and the date check is skipped for it.
        const QByteArray head = saved.startsWith("ttcf") ? QByteArray() : tablesOf(saved)[SfntStringToTag("head")];
        if (!head.isEmpty())
            EXPECT_GE(be32(head, 32), start) << "the modified date of " << c.edit;
    }
}

// Makes the conversion of an edited table fail during a save. The edit has to stay pending in the
// node and the file on disk must keep its bytes, so that the user can simply save again.
TEST(FontFile, AFailedEncodeKeepsTheEditAndTheFileUntouched)
{
    QTemporaryDir dir;
    QString path = copyInto(dir, kLiberationMono);
    QByteArray before = readAll(path);
    StdoutCapture out;
    QZOVffOTF file(path);
    file.setIntValue("/OTF/hhea/Struct/ascender", 1234, true);
    auto *hhea = qobject_cast<QZOVffOTFTabNode *>(file.findNode("/OTF/hhea"));
    ASSERT_NE(hhea, nullptr);
    // The failure is armed after the edit and the node lookup and switched off right after the
    // save. Only the save runs out of memory, and the retry below works normally.
    zovSetAllocFailAfter(0);
    file.storeChildren();
    zovSetAllocFailAfter(-1);
    std::string posted = out.take();
    EXPECT_NE(posted.find("[ERROR] Intern to extern conversion of 'hhea' table failed with error code 7002."),
              std::string::npos)
        << posted;
    EXPECT_NE(posted.find("[ERROR] Failed to write OpenType font file"), std::string::npos);
    EXPECT_NE(file.lastSaveStatus(), 0);
    // The table must still count as changed, or the next save would skip it and lose the new
    // ascender.
    EXPECT_TRUE(hhea->isChanged());
    EXPECT_EQ(readAll(path), before);

    // The next save tries again and succeeds.
    StdoutCapture out2;
    file.storeChildren();
    EXPECT_EQ(file.lastSaveStatus(), 0) << out2.take();
    EXPECT_EQ(faceInfo(path).ascender, 1234);
}

TEST(FontFile, SaveAsWritesTheNewPathAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    QString path = copyInto(dir, kLiberationMono);
    QByteArray before = readAll(path);
    QString other = dir.filePath(QStringLiteral("copy.ttf"));
    {
        StdoutCapture out;
        QZOVffOTF file(path);
        file.setIntValue("/OTF/head/Struct/lowestRecPPEM", 11, true);
        // This call directs the following save to the other path, since storeChildren() takes no
        // path itself. The result must be 1 for the target to be usable.
        EXPECT_EQ(file.checkAccess(other), 1);
        file.storeChildren();
        EXPECT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    EXPECT_EQ(readAll(path), before);
    EXPECT_TRUE(faceInfo(other).ok);
    StdoutCapture quiet;
    QZOVffOTF reopened(other, 1);
    EXPECT_EQ(reopened.intValue("/OTF/head/Struct/lowestRecPPEM"), 11);
    quiet.take();
}

// Feeds damaged variants of one good font through open and save. Files whose structure can't be
// read give no "/OTF" node; files that only lack a required table still show their tree but refuse
// to be saved.
TEST(FontFile, BadFilesGiveErrorsNeverACrash)
{
    QByteArray good = readAll(QString::fromLatin1(kLiberationMono));
    ASSERT_GT(good.size(), 1000);
    const uint16_t numTables = be16(good, 4);
    // Writes a big-endian 32-bit value, highest byte first. The array is taken by value, so the
    // good font stays intact for the next case.
    auto patch32 = [](QByteArray b, qsizetype at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(v >> (24 - 8 * i));
        return b;
    };
    // Hides a table by changing its tag in the directory to "zzzz"; its data stays in place.
    // Directory records are 16 bytes each after a 12-byte header and begin with the tag.
    auto renameTag = [&](const char *tag) {
        QByteArray b = good;
        for (uint16_t i = 0; i < numTables; ++i)
            if (be32(b, 12 + 16 * i) == SfntStringToTag(tag))
                b = patch32(b, 12 + 16 * i, SfntStringToTag("zzzz"));
        return b;
    };
    // The tree flag says whether "/OTF" exists after the failed read. In the patched cases, 12 + 8
    // and 12 + 12 are the offset and length fields of the first directory record, and the
    // directory cut leaves three whole records.
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *message;
        bool tree;
    } cases[] = {
        {"empty", QByteArray(), "[ERROR] SfntRead() failed with error code 7004.", false},
        {"not a font", QByteArray("This is a text file, not a font.\n"), "[ERROR] SfntRead() failed with error code", false},
        {"cut in header", good.left(7), "failed with error code 7004.", false},
        {"cut in directory", good.left(12 + 16 * 3), "failed with error code 7004.", false},
        {"cut in a table", good.left(good.size() / 2), "failed with error code 7004.", false},
        {"numTables huge", [&] { QByteArray b = good; b[4] = char(0xFF); b[5] = char(0xFF); return b; }(),
         "failed with error code 7004.", false},
        {"offset past end", patch32(good, 12 + 8, 0xFFFFFFF0u), "failed with error code 7004.", false},
        {"length past end", patch32(good, 12 + 12, 0x7FFFFFFFu), "failed with error code 7004.", false},
        {"no head", renameTag("head"), "[ERROR] SfntRead() failed with error code 7010.", true},
        {"no hhea", renameTag("hhea"), "[ERROR] SfntRead() failed with error code 7011.", true},
        {"no maxp", renameTag("maxp"), "[ERROR] SfntRead() failed with error code 7014.", true},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("bad.ttf"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closing flushes the bytes to disk before the font object opens the same path.
        f.close();
        StdoutCapture out;
        QZOVffOTF file(path);
        QZOVffNode *otf = file.findNode("/OTF");
        std::string posted = out.take();
        EXPECT_NE(posted.find(c.message), std::string::npos) << c.name << ": " << posted;
        EXPECT_NE(posted.find("[ERROR] Failed to read sfnt font file"), std::string::npos) << c.name;
        EXPECT_EQ(otf != nullptr, c.tree) << c.name;
        if (otf) {
            // Every table still shows; a save refuses and leaves the file as it was.
            otf->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded);
            StdoutCapture out2;
            file.storeChildren();
            std::string saved = out2.take();
            // A save from an incomplete read must not replace the original, so it has to report a
            // failure and leave the exact bytes that were written above.
            EXPECT_NE(file.lastSaveStatus(), 0) << c.name;
            EXPECT_NE(saved.find("[ERROR] "), std::string::npos) << c.name;
            EXPECT_EQ(readAll(path), c.bytes) << c.name;
        }
    }
}

TEST(FontFile, TablesCopyPasteAndRemoveThroughTheFontNode)
{
    QTemporaryDir dir;
    StdoutCapture quiet;
    QZOVffOTF a(copyInto(dir, kLiberationMono, QStringLiteral("a.ttf")));
    QZOVffOTF b(copyInto(dir, kFreeSerif, QStringLiteral("b.otf")));
    QZOVClipboard clip;
    ASSERT_TRUE(a.copySelection(&clip, QZOVffSelection("/OTF/head")));
    EXPECT_STREQ(clip.lastName(), "/OTF/head");
    const char *data = nullptr;
    int size = 0;
    clip.lastBlock(&data, &size);
    // The clipboard holds the table in its file form: 54 bytes is the fixed length of 'head'.
    EXPECT_EQ(size, 54);
    // A table copied from one font pastes into the font node of another.
    auto *fontB = b.fontNode(0);
    ASSERT_TRUE(fontB->canPasteClipboard(&clip, QZOVffSelection("/OTF")));
    ASSERT_TRUE(b.pasteClipboard(&clip, QZOVffSelection("/OTF"), 1, true));
    // 2048 is the value of the first font, so the paste replaced the 'head' of the second one.
    EXPECT_EQ(b.intValue("/OTF/head/Struct/unitsPerEm"), 2048);

    // Removing a raw table takes it out of the directory.
    const int tables = fontB->sfntFont()->directory->numTables;
    ASSERT_NE(b.findNode("/OTF/FFTM"), nullptr);
    EXPECT_TRUE(b.removeSelection(QZOVffSelection("/OTF/FFTM"), 1, true));
    EXPECT_EQ(fontB->sfntFont()->directory->numTables, tables - 1);
    EXPECT_EQ(b.findNode("/OTF/FFTM"), nullptr);
    // After a fixup the directory offsets follow one another.
    const SfntDirectory *d = fontB->sfntFont()->directory;
    // The first table starts right after the 12-byte header and 16 bytes per record. Each length
    // is rounded up to a multiple of 4, so the 54 bytes of 'head' take up 56.
    uint32_t offset = 12 + 16 * d->numTables;
    for (int i = 0; i < d->numTables; ++i) {
        EXPECT_EQ(d->entries[i].offset, offset);
        offset += (d->entries[i].length + 3) & ~3u;
    }
    EXPECT_EQ(QZOVffOTF::tagOfTablePath("/OTF/OS2"), SfntStringToTag("OS/2"));
    // The 'OS/2' node is named "OS2" but reads and copies its own table.
    auto *os2 = qobject_cast<QZOVffOTFTabNode *>(a.findNode("/OTF/OS2"));
    ASSERT_NE(os2, nullptr);
    EXPECT_EQ(os2->tag(), SfntStringToTag("OS/2"));
    QZOVClipboard os2Clip;
    ASSERT_TRUE(a.copySelection(&os2Clip, QZOVffSelection("/OTF/OS2")));
    os2Clip.lastBlock(&data, &size);
    // 78 bytes is the length of the oldest 'OS/2' version; later ones are longer.
    EXPECT_GE(size, 78);
    EXPECT_EQ(os2->status(), 1);
    // The trailing space belongs to the tag and must survive the path. A path that goes below the
    // table, as in the next check, names no table and gives 0.
    EXPECT_EQ(QZOVffOTF::tagOfTablePath("/TTC/OTF1/cvt "), SfntStringToTag("cvt "));
    EXPECT_EQ(QZOVffOTF::tagOfTablePath("/OTF/head/Struct"), 0u);
    // A font inside a collection and a single font get the same path, so paths from both can be
    // compared.
    EXPECT_EQ(QZOVffOTF::normalizedFontPath("/TTC/OTF12/cmap"), QByteArray("/OTF/cmap"));
    EXPECT_EQ(QZOVffOTF::normalizedFontPath("/OTF/cmap"), QByteArray("/OTF/cmap"));
    quiet.take();
}

TEST(FontFile, ATableOfAnyTagBelongsToItsFontAndSavesAsRead)
{
    // A zero byte would end the tag's name and a slash split its path: such
    // tags are named by their number, and their nodes still have a parent.
    struct Case {
        uint32_t tag;
        const char *name;
    } cases[] = {
        {0x00000000u, "0x00000000"},
        {0x00414243u, "0x00414243"},
        {0x41420043u, "0x41420043"},
        {SfntStringToTag("a/b "), "0x612f6220"},
        {SfntStringToTag("zz1 "), "zz1 "},
    };
    const QByteArray good = readAll(QString::fromLatin1(kLiberationMono));
    ASSERT_GT(good.size(), 1000);
    const uint32_t fftm = SfntStringToTag("FFTM");
    // The contents of 'FFTM' are the reference for each case: only the tag changes, so the same
    // bytes must come back after a paste and after a save.
    const QByteArray raw = tablesOf(good).at(fftm);
    for (const Case &c : cases) {
        QByteArray bytes = good;
        // Overwrites the four tag bytes of the 'FFTM' record. For "a/b " they are 61 2f 62 20, the
        // digits of the expected name.
        for (uint16_t i = 0; i < be16(good, 4); ++i)
            if (be32(good, 12 + 16 * i) == fftm)
                for (int k = 0; k < 4; ++k)
                    bytes[12 + 16 * i + k] = char(c.tag >> (24 - 8 * k));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tag.ttf"));
        const QString other = dir.filePath(QStringLiteral("saved.ttf"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const QByteArray nodePath = QByteArray("/OTF/") + c.name;
        {
            QZOVffOTF file(path);
            auto *table = qobject_cast<QZOVffOTFTabNode *>(file.findNode(nodePath.constData()));
            ASSERT_NE(table, nullptr) << c.name;
            EXPECT_EQ(table->tag(), c.tag) << c.name;
            EXPECT_EQ(table->name(), QByteArray(c.name));
            EXPECT_EQ(table->nodePath(), nodePath);
            EXPECT_EQ(table->parentNode(), file.fontNode(0)) << c.name;
            EXPECT_TRUE(file.fontNode(0)->childNodes(QZOVffNode::ChildrenAlways).contains(table)) << c.name;
            // Tag 0 is a real tag in the first case, yet 0 is also the answer for a path that
            // names no table. Only this flag tells the two apart.
            bool found = false;
            EXPECT_EQ(QZOVffOTF::tagOfTablePath(nodePath, &found), c.tag) << c.name;
            EXPECT_TRUE(found) << c.name;
            EXPECT_EQ(QZOVffOTF::tagOfTablePath(nodePath + "/Struct", &found), 0u);
            EXPECT_FALSE(found) << c.name;

            // Copied and pasted into another font, it keeps its tag and bytes.
            QZOVffOTF target(copyInto(dir, kLiberationMono, QStringLiteral("target.ttf")));
            QZOVClipboard clip;
            ASSERT_TRUE(file.copySelection(&clip, QZOVffSelection(nodePath.constData()))) << c.name;
            ASSERT_TRUE(target.pasteClipboard(&clip, QZOVffSelection("/OTF"), 1, true)) << c.name;
            ASSERT_NE(target.findNode(nodePath.constData()), nullptr) << c.name;
            SfntTableEntry *pasted = nullptr;
            ASSERT_EQ(target.fontNode(0)->findTable(c.tag, &pasted), 0) << c.name;
            // The pasted entry is read from the target font's own directory, which shows that tag
            // and contents arrived there and not just a node of that name.
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(pasted->data), int(pasted->length)), raw);

            // An edit elsewhere saves the table under its tag as it was read.
            file.setIntValue("/OTF/head/Struct/lowestRecPPEM", 11, true);
            EXPECT_EQ(file.checkAccess(other), 1);
            file.storeChildren();
            EXPECT_EQ(file.lastSaveStatus(), 0) << c.name;
        }
        const std::map<uint32_t, QByteArray> saved = tablesOf(readAll(other));
        ASSERT_EQ(saved.count(c.tag), 1u) << c.name;
        EXPECT_EQ(saved.at(c.tag), raw) << c.name;
        // The old tag must not return, which would mean the table was saved twice or under its
        // former name.
        EXPECT_EQ(saved.count(fftm), 0u) << c.name;
    }
}

#include "qzovfilefactory.h"

// Walks through the reasons for refusing a path, from none given to contents that aren't a font.
// Each must give null and its own message.
TEST(FileFactory, OnlyReadableFontsBecomeFileNodes)
{
    QTemporaryDir dir;
    QString text = dir.filePath(QStringLiteral("notes.txt"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(text).open(QIODevice::WriteOnly);
    QString fake = dir.filePath(QStringLiteral("fake.otf"));
    {
        // This name has a font extension, so it gets as far as the font reader, which fails on the
        // four bytes of content.
        QFile f(fake);
        f.open(QIODevice::WriteOnly);
        f.write("nope");
    }
    struct Case {
        QString path;
        const char *message;
    } cases[] = {
        {QString(), "[ERROR] File not specified.\n"},
        {dir.filePath(QStringLiteral("missing.ttf")), "does not exist."},
        {dir.path(), "is not a regular file."},
        {text, "not supported."},
        {fake, "[ERROR] SfntRead() failed with error code 7004."},
    };
    for (const Case &c : cases) {
        StdoutCapture out;
        EXPECT_EQ(createFileNode(c.path), nullptr) << c.path.toStdString();
        EXPECT_NE(out.take().find(c.message), std::string::npos) << c.path.toStdString();
    }
    StdoutCapture out;
    // The caller owns the node that the factory returns, so the unique_ptr deletes it.
    std::unique_ptr<QZOVffFile> font(createFileNode(QString::fromLatin1(kLiberationMono)));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->fileKind(), 11);
    EXPECT_NE(font->findNode("/OTF/head/Struct/unitsPerEm"), nullptr);
    out.take();
}

#include "qzovsettings.h"

#include <QSettings>

TEST(FontFile, AttributesFollowTheFileAndAutohintSettings)
{
    QTemporaryDir config;
    // Sends user settings to a temporary directory, away from the real ones. QSettings objects
    // that already exist keep their old path, so this comes before the release and the first
    // setValue().
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    QZOVSettings::release();
    struct Case {
        int fileFlags, autohintFlags;
        const char *attributes;
    } cases[] = {{0, 0, ""}, {1, 0, "cff_subrize"}, {0, 0x10, "uglautohint"}, {1, 0x13, "cff_subrize,uglautohint"}};
    for (const Case &c : cases) {
        QZOVSettings::setValue(QStringLiteral("/file/flags"), c.fileFlags);
        QZOVSettings::setValue(QStringLiteral("/tool/gedt/func/autohint/flags"), c.autohintFlags);
        StdoutCapture quiet;
        // A new file object is made for each case after its settings are stored, so the attributes
        // reflect that case's flags.
        QZOVffOTF file(QString::fromLatin1(kLiberationMono), 1);
        EXPECT_EQ(file.attributes(), QByteArray(c.attributes));
        quiet.take();
    }
    // Drops the values set here, so that they don't carry over into tests that run later in the
    // same process.
    QZOVSettings::clear();
    QZOVSettings::release();
}
