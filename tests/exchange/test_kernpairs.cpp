// The pairs of a font's 'kern' table through the font node: as feature-file
// text and pooled glyph names beside what fontTools reads, and an empty
// table made where the font has none.
#include "fontcopies.h"
#include "kernpairs.h"
#include "nodefixtures.h"
#include "pythonrun.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffxnode.h"
#include "sidtable.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

const char *kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char *kLohit = "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf";

// Only the first subtable is read, since the slice [:1] stops there. Each pair prints as a
// positioning line that starts with a tab, with the kerning in the third value, the x advance, and
// the other three at zero.
const char *kPairsOracle = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
for table in f['kern'].kernTables[:1]:
    for (a, b), v in table.kernTable.items():
        print(f'\tpos {a} {b} <0 0 {v} 0>;')
)";

TEST(KernPairs, PairsBecomeFeatureTextAndPooledNamesAsFontToolsReadsThem)
{
    QZOVffOTF file(QString::fromLatin1(kLiberationSans), 1);
    const QZOVffXNode font(file.fontNode(0));
    std::string text;
    EXPECT_EQ(writeKernPairsAsFeatureText(font, 0, text, "\t").toStdString(), "");
    // The tab passed as indent matches the one the script prints. runPython's text lacks the
    // newline after the last pair, so one is added here.
    EXPECT_EQ(text, runPython(kPairsOracle, {kLiberationSans}) + "\n");
    std::string two;
    EXPECT_EQ(writeKernPairsAsFeatureText(font, 0, two).toStdString(), "");
    // Without an indent argument each line starts with two spaces. The first line is 30 characters
    // with its newline, so 32 also take in the indent of the second.
    EXPECT_EQ(two.substr(0, 32), "  pos uni00A0 A <0 0 -113 0>;\n  ");

    SidTable *pool = SidTableNew();
    std::vector<KernPairSids> pairs;
    EXPECT_EQ(collectKernPairs(font, 0, pool, &pairs).toStdString(), "");
    ASSERT_EQ(pairs.size(), 907u);
    EXPECT_STREQ(SidTableGetString(pool, pairs[0].left), "uni00A0");
    EXPECT_STREQ(SidTableGetString(pool, pairs[0].right), "A");
    EXPECT_EQ(pairs[0].value, -113);
    SidTableFree(&pool);
}

TEST(KernPairs, AFontWithoutKernGetsAnEmptyTableAndFailuresSayWhy)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kLohit);
    {
        QZOVffOTF file(path);
        const QZOVffXNode font(file.fontNode(0));
        std::string text;
        EXPECT_EQ(writeKernPairsAsFeatureText(font, 0, text).toStdString(), "'kern' table pair list missing or empty");
        // A missing list is an error here, found before the null pool and null vector matter. An
        // empty list, made below, is a success that leaves no pairs, while the text writer refuses
        // both cases with one message.
        EXPECT_EQ(collectKernPairs(font, 0, nullptr, nullptr).toStdString(), "missing 'kern' table pair list");
        StdoutCapture quiet;
        const QZOVffXNode list = ensureKernPairList(font, 0);
        ASSERT_NE(list.node(), nullptr);
        EXPECT_EQ(list.itemCount(), 0);
        EXPECT_EQ(ensureKernPairList(font, 0).node(), list.node());
        // The stale pair shows that the vector is cleared even when the table holds nothing to
        // add.
        std::vector<KernPairSids> pairs{{1, 2, 3}};
        EXPECT_EQ(collectKernPairs(font, 0, nullptr, &pairs).toStdString(), "");
        EXPECT_TRUE(pairs.empty());
        EXPECT_EQ(writeKernPairsAsFeatureText(font, 0, text).toStdString(), "'kern' table pair list missing or empty");
        file.storeChildren();
        EXPECT_EQ(file.lastSaveStatus(), 0);
    }
    // Version 0, one subtable, coverage 1 (horizontal kerning) and no pairs.
    EXPECT_EQ(runPython("import sys\nfrom fontTools.ttLib import TTFont\nk = TTFont(sys.argv[1])['kern']\n"
                        "print(k.version, len(k.kernTables), k.kernTables[0].coverage, len(k.kernTables[0].kernTable))",
                        {path.toStdString()}),
              "0 1 1 0");
    EXPECT_TRUE(otsAccepts(path));

    std::string text;
    const QZOVffXNode none;
    EXPECT_EQ(writeKernPairsAsFeatureText(none, 0, text).toStdString(), "missing OTF main node");
    EXPECT_EQ(collectKernPairs(none, 0, nullptr, nullptr).toStdString(), "missing OTF main node");
    EXPECT_EQ(ensureKernPairList(none, 0).node(), nullptr);
}

} // namespace
