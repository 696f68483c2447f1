// A table node's text dump goes through the lister of its tag, with the
// font's glyph names for the layout tables, or notes that there is none.
#include "nodefixtures.h"
#include "qzovfflist.h"
#include "qzovffotf.h"
#include "ttdumplayout.h"
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

namespace {

// Each test opens the font, has a node write its listing to a file in a temporary folder, and
// compares the text read back. A failed dump shows only as an [ERROR] message on standard output,
// so a capture runs beside the font and is searched at the end. The cases cover whole tables, a
// list that narrows its listing to the selected glyph, and a target that cannot be opened.
const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(TableListing, TableNodesListThroughTheListerOfTheirTag)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared before the font, so that messages printed while it opens are captured too.
    StdoutCapture out;
    QZOVffOTF file(QString::fromLatin1(kDejaVuSans), 1);
    struct Case {
        const char *node;
        // May be empty, as for FFTM, where the title and the closing note are the checks on the
        // text.
        std::vector<std::string> parts; // in this order
        std::string end;
    };
    const Case cases[] = {
        // The ligature fi of f and i, under the font's own names.
        {"/OTF/GSUB",
         {"    *  'GSUB' - Glyph Substitution Table  *", "Substitute ligature with GlyphID 5042 <fi> by these 2 IDs:\n"
                                                      "                   73 <f>\n                   76 <i> \n"},
         "\n"},
        {"/OTF/GPOS", {"    *  'GPOS' - Glyph Positioning Table  *", "        FeatureTag: kern\n"}, "\n"},
        {"/OTF/GDEF", {"    *  'GDEF' - Glyph Definition Table   *", "ClassRange 0 Start 3 End 688 Class 1"},
         "    (End dump MarkGlyphSetsTable)\n\n"},
        {"/OTF/glyf", {"   ******** Short character listing *******", "\n     36       65         2     11"}, "\n"},
        {"/OTF/FFTM", {}, "\n[NOTE] ttdump( /OTF/FFTM ) not yet implemented"},
    };
    for (const Case &c : cases) {
        QZOVffNode *node = file.findNode(c.node);
        ASSERT_NE(node, nullptr) << c.node;
        const QString path = dir.filePath(QStringLiteral("listing.txt"));
        node->dumpText(path);
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << c.node;
        const std::string text = in.readAll().toStdString();
        EXPECT_NE(text.find("True Type Table Listing\n"), std::string::npos) << c.node;
        size_t at = 0;
        for (const std::string &part : c.parts) {
            // Each search starts where the previous part was found, which enforces the order.
            // After a miss the position is npos, so the parts that follow fail as well.
            at = text.find(part, at);
            EXPECT_NE(at, std::string::npos) << c.node << ": " << part;
        }
        // Guards the unsigned subtraction below: a text of 1 character against an end of 2 would
        // wrap to a huge position, and substr would throw.
        ASSERT_GE(text.size(), c.end.size());
        EXPECT_EQ(text.substr(text.size() - c.end.size()), c.end) << c.node;
        // The glyph names may be set only while a dump runs; the pointer has to be null again
        // before the next node.
        EXPECT_EQ(ttdumpGlyphNames, nullptr) << c.node;
    }
    const std::string log = out.take();
    EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
}

// The glyph list lists the glyph it shows; without one, its table.
TEST(TableListing, TheGlyphListListsItsCurrentGlyph)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StdoutCapture out;
    QZOVffOTF file(QString::fromLatin1(kDejaVuSans), 1);
    auto *list = qobject_cast<QZOVffList *>(file.findNode("/OTF/glyf/List#36"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->currentIndex(), 36);
    const QString path = dir.filePath(QStringLiteral("glyph.txt"));
    const auto listing = [&] {
        list->dumpText(path);
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : std::string();
    };
    std::string text = listing();
    EXPECT_NE(text.find("True Type Table Listing\n"), std::string::npos);
    EXPECT_NE(text.find("   ************ glyph [    36] ************\n"), std::string::npos);
    // Points count from 0, so an end at point 10 means 11 points, which agrees with the 11 in the
    // short listing's row for glyph 36 above.
    EXPECT_NE(text.find("   EndPtsOfContours[     1]:      10\n"), std::string::npos);
    EXPECT_EQ(text.find("glyph [    37]"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "\n\n\n\n");
    // With index -1 there is no current glyph, and the same call falls back to the whole table.
    list->unselectItem();
    ASSERT_EQ(list->currentIndex(), -1);
    text = listing();
    EXPECT_NE(text.find("   ******** Short character listing *******"), std::string::npos);
    EXPECT_EQ(out.take().find("[ERROR]"), std::string::npos);
}

TEST(TableListing, AListingInAMissingFolderIsReportedWithStatus10)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StdoutCapture out;
    QZOVffOTF file(QString::fromLatin1(kDejaVuSans), 1);
    QZOVffNode *node = file.findNode("/OTF/GSUB");
    ASSERT_NE(node, nullptr);
    // The temporary folder has no subfolder "missing", so the file cannot be created there.
    const QString path = dir.filePath(QStringLiteral("missing/listing.txt"));
    node->dumpText(path);
    const std::string log = out.take();
    // The message names the table and the cause, not the caller's file.
    const std::string expected = "[ERROR] Node \"/OTF/GSUB\" : ttdump() of table 'GSUB' failed with error code 10: "
                                 "Can't open file !";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    EXPECT_EQ(log.find(path.toStdString()), std::string::npos) << log;
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
