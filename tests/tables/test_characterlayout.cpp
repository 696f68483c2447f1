/*
 * Checks character layout tables in both directions: the layout a font writes out, and the effect
 * of a layout attached to an open font. Each test opens a real font and reaches its main node
 * through mainNodeOf. font->writeFormat then produces a file, which is read back through the
 * chatab functions or compared as bytes, while file.exportFormat takes in a small layout made by
 * writeText and attaches it. After that call the names from font->glyphName and the ids from
 * file.layoutColumn show what the layout changed.
 */
#include "chatable.h"
#include "nodefixtures.h"
#include "outfileio.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "realfonts.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <string>

namespace {

// Gives null when the path is missing or leads to a node of another type, so callers assert on the
// result before using it.
QZOVffOTFMainNode *mainNodeOf(QZOVffOTF &file)
{
    return qobject_cast<QZOVffOTFMainNode *>(file.findNode("/OTF"));
}

// Returns void because ASSERT_TRUE needs that. A failed open ends this function but not the test
// that called it.
void writeText(const QString &path, const char *text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The font node's layout export of a real font reads back with one row per
// glyph, each holding the glyph's index, code and name.
TEST(CharacterLayout, ExportOfRealFontsReadsBackWithEveryGlyph)
{
    QTemporaryDir dir;
    for (const char *path : {kLiberationMono, kFreeSerif}) {
        SCOPED_TRACE(path);
        StdoutCapture quiet;
        QZOVffOTF file(QString::fromLatin1(path), 1);
        QZOVffOTFMainNode *font = mainNodeOf(file);
        ASSERT_NE(font, nullptr);
        const QByteArray cha = QFile::encodeName(dir.filePath(QStringLiteral("export.cha")));
        ASSERT_TRUE(font->writeFormat(cha.constData(), "cha"));
        ChaTable table{};
        ASSERT_EQ(chatab_read(cha.constData(), &table), 0);
        const int n = font->numGlyphs();
        ASSERT_GT(n, 200);
        ASSERT_EQ(chatab_rows(&table), n);
        // The cells come back untyped, so each cast has to match the column's storage: 32-bit for
        // GlyInd and UNINum, 16-bit for ANNum, and string pointers for PSName.
        const auto *gid = static_cast<const int32_t *>(chatab_column_cells(&table, chatab_column_id(&table, "GlyInd")));
        const auto *uni = static_cast<const int32_t *>(chatab_column_cells(&table, chatab_column_id(&table, "UNINum")));
        const auto *names = static_cast<char *const *>(chatab_column_cells(&table, chatab_column_id(&table, "PSName")));
        const auto *ansi = static_cast<const int16_t *>(chatab_column_cells(&table, chatab_column_id(&table, "ANNum")));
        ASSERT_TRUE(gid && uni && names && ansi);
        int mismatches = 0;
        for (int i = 0; i < n; ++i) {
            // A glyph without a code is exported as -1 in both number columns, and ANNum holds
            // codes 1 to 255 only. A glyph at 0x41 has 65 in both columns, while one at 0x20AC has
            // 8364 in UNINum and -1 in ANNum.
            const int32_t u = font->unicodeOfGlyph(i);
            const bool same = gid[i] == i && uni[i] == (u > 0 ? u : -1) && std::string(names[i]) == font->glyphName(i)
                              && ansi[i] == (u >= 1 && u <= 255 ? u : -1);
            // Mismatches are counted so that a broken column gives one failure instead of one for
            // each glyph.
            mismatches += same ? 0 : 1;
        }
        EXPECT_EQ(mismatches, 0);
        // The column pointers were taken from this table, so it is freed after the last
        // comparison.
        chatab_free(&table);
    }
}

TEST(CharacterLayout, FailedExportKeepsTheOldFile)
{
    QTemporaryDir dir;
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kLiberationMono), 1);
    quiet.take();
    QZOVffOTFMainNode *font = mainNodeOf(file);
    ASSERT_NE(font, nullptr);
    const QString path = dir.filePath(QStringLiteral("old.cha"));
    writeText(path, "old layout\n");
    const QByteArray local = QFile::encodeName(path);
    // Both the write step and the final rename are made to fail in turn. After either, the old
    // file must still hold its text.
    for (OutFileOp op : {OUTFILE_OP_WRITE, OUTFILE_OP_RENAME}) {
        outfile_fail_nth(op, 1, true);
        EXPECT_FALSE(font->writeFormat(local.constData(), "cha"));
        EXPECT_FALSE(font->writeFormat(local.constData(), "n2g"));
        // Clears the forced failure so that the next round runs with only its own operation
        // failing.
        outfile_reset_failures();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old layout\n"));
    }
}

// An attached layout names the glyphs it lists and answers column ids; a
// layout that cannot be read leaves none attached.
TEST(CharacterLayout, AttachedLayoutNamesGlyphs)
{
    QTemporaryDir dir;
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kLiberationMono), 1);
    quiet.take();
    QZOVffOTFMainNode *font = mainNodeOf(file);
    ASSERT_NE(font, nullptr);
    // Read before any layout is attached, so it is the font's own name and the value expected
    // wherever glyph3 is null.
    const std::string original = font->glyphName(3);
    struct Case {
        const char *name;
        const char *text;
        bool attached;
        // Ids belong to the column, not to its place in the text: PSName is 4 although it stands
        // second in the file. A column that is absent has -1.
        int glyphColumn, nameColumn;
        const char *glyph3; // null: the font's own name
        const char *warning;
    } cases[] = {
        {"keyed by glyph", "Version 002.000\nStarttable\nGlyInd;PSName\n3;renamed\n4;\nEndtable\n", true, 19, 4,
         "renamed", nullptr},
        {"keyed by Unicode", "Version 002.000\nStarttable\nUNINum;PSName\nx41;Alpha\nEndtable\n", true, -1, 4, nullptr,
         "[WARNING] Missing key \"GlyInd\""},
        {"without names", "Version 002.000\nStarttable\nGlyInd;UNINum\n3;x41\nEndtable\n", true, 19, -1, nullptr,
         "[WARNING] Missing key \"PSName\""},
        {"no version", "Starttable\nGlyInd;PSName\n3;renamed\nEndtable\n", false, -1, -1, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("layout.cha"));
        writeText(path, c.text);
        // The spy has to exist before exportFormat runs, or the signals of that call would be
        // missed.
        QSignalSpy changed(&file, &QZOVffFile::attachmentChanged);
        StdoutCapture out;
        const QByteArray local = QFile::encodeName(path);
        EXPECT_EQ(file.exportFormat(local.constData(), "cha"), c.attached);
        const std::string messages = out.take();
        // Two signals are expected per call, also in the last case, where the read fails.
        EXPECT_EQ(changed.count(), 2);
        EXPECT_EQ(file.layoutColumn("PSName"), c.nameColumn);
        EXPECT_EQ(file.layoutColumn("GlyInd"), c.glyphColumn);
        EXPECT_EQ(std::string(font->glyphName(3)), c.glyph3 ? c.glyph3 : original);
        // The first case lists glyph 4 with an empty name. Its name must still equal the cached
        // one.
        EXPECT_EQ(std::string(font->glyphName(4)), std::string(font->cachedGlyphName(4)));
        if (c.warning)
            EXPECT_NE(messages.find(c.warning), std::string::npos) << messages;
        else
            EXPECT_EQ(messages.find("[WARNING]"), std::string::npos) << messages;
    }
    // A path that cannot be opened also leaves no columns and no layout names behind.
    EXPECT_FALSE(file.exportFormat("/nonexistent/kyv/layout.cha", "cha"));
    EXPECT_EQ(file.layoutColumn("INDEX"), -1);
    EXPECT_FALSE(font->hasLayoutGlyphNames());
}

TEST(CharacterLayout, LayoutKeyedByUnicodeNamesItsGlyph)
{
    QTemporaryDir dir;
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kLiberationMono), 1);
    quiet.take();
    QZOVffOTFMainNode *font = mainNodeOf(file);
    ASSERT_NE(font, nullptr);
    const int a = font->glyphOfUnicode(0x41);
    // Glyph 0 would mean that the font has no glyph for the code, and the name check below would
    // prove nothing.
    ASSERT_GT(a, 0);
    const QString path = dir.filePath(QStringLiteral("uni.cha"));
    writeText(path, "Version 002.000\nStarttable\nUNINum;PSName\nx41;Alpha\nEndtable\n");
    ASSERT_TRUE(file.exportFormat(QFile::encodeName(path).constData(), "cha"));
    EXPECT_TRUE(font->hasLayoutGlyphNames());
    EXPECT_STREQ(font->glyphName(a), "Alpha");
}

} // namespace
