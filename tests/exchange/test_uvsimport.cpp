/*
 * Imports variation sequence lists, lines such as "41 FE00; Test; a", into the cmap table of
 * copied fonts and checks what lands on disk. The usual path is to write the list, open the font,
 * import, call storeChildren, close the font, and only then have fontTools read the file back.
 * Failure comes back as the returned text, empty on success, while skipped lines go to stdout as a
 * warning. Refused and failed imports must leave the font unchanged. A CJK font takes the same
 * path with thousands of sequences named by CID.
 */
#include "fontcopies.h"
#include "fontexchange.h"
#include "layoutnodes.h"
#include "nodefixtures.h"
#include "pythonrun.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffxnode.h"
#include "uvsimport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

const char *kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// The file is closed when f goes out of scope, so the text is on disk before the caller uses the
// path. Opening for writing truncates, which lets a test reuse one name for several texts. The
// open is checked with EXPECT because ASSERT cannot be used in a function that returns a value.
QString writeText(const QTemporaryDir &dir, const char *name, const char *text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

// The sequences of the saved font's (0, 5) format 14 subtable as fontTools
// reads them, a default sequence resolved through the font's Unicode
// subtable, one "base selector glyph" line each; or "none".
const char kSequences[] = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
t = f['cmap'].getcmap(0, 5)
if t is None or t.format != 14:
    print('none')
    sys.exit()
best = f['cmap'].getBestCmap()
print('count', sum(1 for x in f['cmap'].tables if (x.platformID, x.platEncID, x.format) == (0, 5, 14)))
for s in sorted(t.uvsDict):
    for b, g in sorted(t.uvsDict[s]):
        print('%X %X %s' % (b, s, g or best.get(b)))
)";

struct VariationCase {
    const char *name;
    const char *list;
    const char *expected; // fontTools' reading after the save
};

TEST(VariationSequenceImport, TheFormat14SubtableTakesTheSequencesThatNameGlyphs)
{
    // Liberation Sans has no CID key, so a CID names no glyph; a name it has
    // gives that glyph; lines that cannot be read give nothing.
    const char *list = "41 FE00; Test-Collection; a\n"
                       "# a comment\n"
                       "42 FE01; Test-Collection; CID+12\n"
                       "43 FE00; Test-Collection; nosuchglyph\n"
                       "garbage line\n"
                       "44 ; Test; b\n"
                       "ZZ FE00; Test; b\n"
                       "61 E0100; Test-Collection; aring\n"
                       "\n";
    QTemporaryDir dir;
    const QString target = copyInto(dir, kLiberationSans);
    const QString file = writeText(dir, "list.txt", list);
    {
        StdoutCapture out;
        QZOVffOTF font(target);
        const QZOVffXNode ref(font.fontNode(0));
        QZOVffXNode subtables = QZOVffOTF::fontXNodeOf(ref, 0);
        subtables.setChildPath("cmap/List");
        const int before = subtables.itemCount();
        // With false the call only searches, and -1 means no format 14 subtable. Should one exist
        // already, the count of before + 1 below would not hold.
        ASSERT_EQ(findOrAddUvsSubtable(subtables, false), -1);
        EXPECT_EQ(importUvsEncoding(ref, 0, file).toStdString(), "");
        EXPECT_EQ(subtables.itemCount(), before + 1);
        const int index = findOrAddUvsSubtable(subtables, false);
        ASSERT_GE(index, 0);
        // Platform 0 (Unicode) with encoding 5 is the place OpenType gives to variation sequences,
        // and format 14 is the form it requires there.
        for (const auto &[field, value] :
             {std::pair{"platformID", 0}, {"encodingID", 5}, {"format", 14}, {"languageID", 0}})
            EXPECT_EQ(subtables.itemIntValue(index, field), value) << field;
        // The five lines that give nothing are counted; the comment and the
        // blank line are not.
        const std::string messages = out.take();
        // Skipped are the lines for 42 (a CID), 43 (an unknown glyph name), 44 (no selector), ZZ
        // (not hexadecimal) and the garbage line. That leaves the two sequences found after the
        // save, 41 FE00 and 61 E0100.
        EXPECT_NE(messages.find(QStringLiteral("[WARNING] Import unicode variation sequence file, 5 lines of \"%1\" "
                                               "skipped: they do not read as a sequence or name no glyph of the font.")
                                    .arg(file)
                                    .toStdString()),
                  std::string::npos)
            << messages;
        font.storeChildren();
        EXPECT_EQ(font.lastSaveStatus(), 0);
    }
    EXPECT_EQ(runPython(kSequences, {target.toStdString()}), "count 1\n41 FE00 a\n61 E0100 aring");
    EXPECT_TRUE(otsAccepts(target));

    // A second list replaces the mappings of the subtable now there and adds
    // no subtable; read whole, it warns of nothing.
    {
        StdoutCapture out;
        QZOVffOTF font(target);
        EXPECT_EQ(importUvsEncoding(QZOVffXNode(font.fontNode(0)), 0,
                                    writeText(dir, "again.txt", "62 FE00; Test; b\n63 FE00; Test; c\n"))
                      .toStdString(),
                  "");
        font.storeChildren();
        EXPECT_EQ(font.lastSaveStatus(), 0);
        const std::string messages = out.take();
        EXPECT_EQ(messages.find("[WARNING]"), std::string::npos) << messages;
    }
    // The sequences for 41 and 61 are gone: an import replaces the whole mapping and does not
    // merge.
    EXPECT_EQ(runPython(kSequences, {target.toStdString()}), "count 1\n62 FE00 b\n63 FE00 c");
    EXPECT_TRUE(otsAccepts(target));
}

// A file that gives no sequence (a feature file picked under the filter the
// dialog remembered, a list of comments, names the font lacks) is refused:
// an empty format 14 subtable would make the font invalid. Neither a font
// without such a subtable nor one with it changes.
TEST(VariationSequenceImport, AFileThatGivesNoSequenceIsRefused)
{
    // The last field is the tail of the error text. Its line count leaves out blank lines as well
    // as comments: the feature file has five lines, one of them blank, so it says 4.
    const struct {
        const char *name;
        const char *text;
        const char *why;
    } cases[] = {
        {"a feature file", "languagesystem DFLT dflt;\n\nfeature liga {\n    sub f i by fi;\n} liga;\n",
         "all its 4 lines other than comments skipped, since they do not read as a sequence or name no glyph of the "
         "font"},
        {"comments only", "# nothing\n\n# at all\n", "it holds nothing but comments and blank lines"},
        {"an empty file", "", "it holds nothing but comments and blank lines"},
        {"glyphs the font lacks", "41 FE00; Test; nosuchglyph\n42 FE00; Test; CID+12\n",
         "all its 2 lines other than comments skipped, since they do not read as a sequence or name no glyph of the "
         "font"},
    };
    QTemporaryDir dir;
    const QString without = copyInto(dir, kLiberationSans);
    const QString with = dir.filePath(QStringLiteral("with14.ttf"));
    ASSERT_TRUE(QFile::copy(without, with));
    {
        StdoutCapture out;
        QZOVffOTF font(with);
        ASSERT_EQ(importUvsEncoding(QZOVffXNode(font.fontNode(0)), 0, writeText(dir, "one.txt", "41 FE00; T; a\n"))
                      .toStdString(),
                  "");
        font.storeChildren();
        ASSERT_EQ(font.lastSaveStatus(), 0);
    }
    for (const QString &target : {without, with}) {
        // The table's tag as four ASCII bytes, 63 6D 61 70 for c, m, a, p.
        const uint32_t cmap = 0x636D6170;
        // Taken once per target and compared after every case, so a change made by one refused
        // list also shows in the cases after it.
        const QByteArray before = tableOf(target, cmap);
        const std::string sequences = runPython(kSequences, {target.toStdString()});
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " into " + target.toStdString());
            const QString file = writeText(dir, "nothing.txt", c.text);
            // The capture outlives the inner block, so the check for warnings also covers what is
            // printed while the font is stored and closed.
            StdoutCapture out;
            {
                QZOVffOTF font(target);
                const QZOVffXNode ref(font.fontNode(0));
                QZOVffXNode subtables = QZOVffOTF::fontXNodeOf(ref, 0);
                subtables.setChildPath("cmap/List");
                const int count = subtables.itemCount();
                EXPECT_EQ(importUvsEncoding(ref, 0, file),
                          QStringLiteral("no variation sequence read from \"%1\": %2").arg(file, QLatin1String(c.why)));
                EXPECT_EQ(subtables.itemCount(), count);
                // The changed flag is checked before storeChildren, so it tells of the import
                // alone. The store then runs all the same, to show that saving after a refusal
                // keeps the bytes of 'cmap'.
                EXPECT_FALSE(font.isChanged());
                font.storeChildren();
            }
            EXPECT_EQ(out.take().find("[WARNING]"), std::string::npos);
            EXPECT_EQ(tableOf(target, cmap), before);
        }
        EXPECT_EQ(runPython(kSequences, {target.toStdString()}), sequences);
        EXPECT_TRUE(otsAccepts(target));
    }
}

TEST(VariationSequenceImport, FailuresLeaveTheFontAsItWas)
{
    QTemporaryDir dir;
    const QString target = copyInto(dir, kLiberationSans);
    // A list that would import, so the errors for the empty node and the read-only font come from
    // the target and not from the file.
    const QString good = writeText(dir, "good.txt", "41 FE00; Test; a\n");
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    StdoutCapture out;
    QZOVffOTF writable(target);
    QZOVffOTF readOnly(target, QZOVffNode::AccessRead);
    const struct {
        const char *name;
        QZOVffXNode ref;
        QString path;
        QString error;
    } cases[] = {
        {"no font", QZOVffXNode(), good, QStringLiteral("missing target font interface")},
        {"missing file", QZOVffXNode(writable.fontNode(0)), missing,
         QStringLiteral("cannot open file \"%1\"").arg(missing)},
        {"read-only target", QZOVffXNode(readOnly.fontNode(0)), good,
         QStringLiteral("no write permission for target file node")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importUvsEncoding(c.ref, 0, c.path), c.error);
    }
    EXPECT_FALSE(writable.isChanged());
    EXPECT_FALSE(readOnly.isChanged());
}

// Member 0 of the CJK collection as a font of its own, that font without its
// format 14 subtable, and its sequences as the export writes them.
const char kCjkFixture[] = R"(
import sys
from fontTools.ttLib import TTCollection, TTFont
c = TTCollection('/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc', lazy=True)
f = c.fonts[0]
f.save(sys.argv[1])
# Without the box recalculation fontTools would draw every CFF glyph.
f = TTFont(sys.argv[1], recalcBBoxes=False)
cmap = f['cmap']
t = cmap.getcmap(0, 5)
best = cmap.getBestCmap()
ros = f['CFF '].cff.topDictIndex[0].ROS
collection = '%s-%s-%d' % ros
with open(sys.argv[3], 'w') as out:
    for s in sorted(t.uvsDict):
        for b, g in sorted(t.uvsDict[s]):
            g = g or best[b]
            out.write('%X %X; %s; CID+%d\n' % (b, s, collection, int(g[3:])))
cmap.tables = [x for x in cmap.tables if x.format != 14]
f.save(sys.argv[2])
)";

// Both fonts' sequences, resolved to glyph names, compared.
const char kCjkCompare[] = R"(
import sys
from fontTools.ttLib import TTFont
def sequences(path):
    f = TTFont(path)
    t = f['cmap'].getcmap(0, 5)
    best = f['cmap'].getBestCmap()
    return {(b, s): g or best.get(b) for s in t.uvsDict for b, g in t.uvsDict[s]}
a, b = sequences(sys.argv[1]), sequences(sys.argv[2])
print(len(a), 'same' if a == b else 'differs in %d' % len(set(a.items()) ^ set(b.items())))
)";

TEST(VariationSequenceImport, TheCjkSequencesReturnIntoAFontThatLostThem)
{
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("member0.otf"));
    const QString target = dir.filePath(QStringLiteral("without14.otf"));
    const QString list = dir.filePath(QStringLiteral("sequences.txt"));
    // The script writes the whole font, the font without its format 14 subtable, and the list.
    // Glyph names of the font are CID names, so cid01200 becomes CID+1200 in the list. A default
    // sequence, which stores no glyph, is written with the CID of its base character's glyph, so
    // each line names a glyph.
    ASSERT_EQ(runPython(kCjkFixture, {original.toStdString(), target.toStdString(), list.toStdString()}), "");
    {
        StdoutCapture out;
        QZOVffOTF font(target);
        EXPECT_EQ(importUvsEncoding(QZOVffXNode(font.fontNode(0)), 0, list).toStdString(), "");
        font.storeChildren();
        EXPECT_EQ(font.lastSaveStatus(), 0);
    }
    // Both fonts are read with default sequences resolved to the base character's glyph, so it
    // makes no difference whether a sequence is stored as a default or with its glyph named. 14787
    // is the number of sequences in the first font.
    EXPECT_EQ(runPython(kCjkCompare, {original.toStdString(), target.toStdString()}), "14787 same");
    // Each text is a base character followed by a variation selector, five from the E0100 range
    // and one FE00. U+3402 comes with two selectors, so the selector has to count as well as the
    // character. Shaping checks that the sequences work in use and do not merely read the same.
    for (const char *text : {"\u4E00\U000E0100", "\u5026\U000E0100", "\u3402\U000E0101", "\u3402\U000E0102",
                             "\u9089\U000E010E", "\u4FAE\uFE00"})
        EXPECT_EQ(shaped(target, text), shaped(original, text)) << text;
    EXPECT_TRUE(otsAccepts(target));
}

} // namespace
