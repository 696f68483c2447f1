/*
 * Builds small 'name' tables, places them in copies of Liberation Mono and checks how OTFNameModel
 * judges, edits and saves their strings. A Rec list passes through nameTable and fontWith into a
 * font file, which the model reads in setFontNode. Text given to setData stays pending in the
 * model: clear drops it, applyNames moves it into the font, and storeChildren then writes the
 * file. Model rows follow the order of the records, so the row numbers in the tests are positions
 * in kNames.
 */
#include "fontdicttest.h"
#include "fontcopies.h"
#include "fonttoolsxml.h"
#include "nodefixtures.h"
#include "otfnamemodel.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffotfnodedict.h"
#include "realfonts.h"
#include "sfntfile.h"

#include <QBrush>
#include <QSignalSpy>
#include <QTextEdit>

#include <memory>

namespace {

// The table tag: the four ASCII bytes of "name", first letter in the highest byte.
const uint32_t tagName = 0x6E616D65;

// One name record before encoding. The four numbers are written in this order as the record's
// first four fields; length and offset are computed from the text.
struct Rec {
    uint16_t p, e, l, n;
    const char *text; // ASCII
};

// Appends a number with its high byte first, as font tables store it: 1033, or 0x0409, becomes the
// bytes 04 09.
void put16(QByteArray &b, uint16_t v)
{
    b.append(char(v >> 8));
    b.append(char(v));
}

// Lays out a format 0 table: header, records, then all strings in one block. Records and strings
// grow in separate buffers, because each record needs the offset of its string before the block is
// complete.
QByteArray nameTable(const std::vector<Rec> &recs)
{
    QByteArray head, strings;
    put16(head, 0);
    put16(head, uint16_t(recs.size()));
    // The strings start after 6 header bytes and 12 bytes per record; the 11 records of kNames put
    // them at 138.
    put16(head, uint16_t(6 + 12 * recs.size()));
    for (const Rec &r : recs) {
        QByteArray s;
        for (const char *c = r.text; *c; ++c) {
            // Platform 3 strings are UTF-16 with the high byte first, so each ASCII character gets
            // a zero byte before it. "Test" takes 8 bytes there and 4 on platform 1.
            if (r.p == 3)
                s.append('\0');
            s.append(*c);
        }
        // The offset is the block's size before this string joins it, so the append must come
        // after. "Test" gets offset 0 and length 4, and the following "Regular" offset 4 and
        // length 7.
        for (uint16_t v : {r.p, r.e, r.l, r.n, uint16_t(s.size()), uint16_t(strings.size())})
            put16(head, v);
        strings += s;
    }
    return head + strings;
}

// Sorted by platform, encoding, language and name ID. Tests address the records by position: 0 to
// 3 are the Macintosh names, 4 to 10 the Microsoft ones. Changing the order or the texts changes
// expected verdicts; record 10 repeats record 4's text, which makes it the one failing row.
const std::vector<Rec> kNames = {
    {1, 0, 0, 1, "Test"},
    {1, 0, 0, 2, "Regular"},
    {1, 0, 0, 4, "Test"},
    {1, 0, 0, 6, "Test-Regular"},
    {3, 1, 1033, 0, "Copyright Test"},
    {3, 1, 1033, 1, "Test"},
    {3, 1, 1033, 2, "Regular"},
    {3, 1, 1033, 4, "Test"},
    {3, 1, 1033, 5, "Version 1.000;PS 1.0"},
    {3, 1, 1033, 6, "Test-Regular"},
    {3, 1, 1033, 7, "Copyright Test"},
};

struct NameModelTest : FontDictionaryTest {
    // The file name is fixed unless given, so a second font in the same test needs a name of its
    // own to leave the first alone.
    QString fontWith(const std::vector<Rec> &recs, const char *file = "names.ttf")
    {
        return fontWithTable(dir, kLiberationMono, file, tagName, nameTable(recs));
    }
};

} // namespace

TEST_F(NameModelTest, VerdictsFollowTheNamingGuidelines)
{
    QZOVffOTF file(fontWith(kNames));
    OTFNameModel model;
    {
        StdoutCapture out;
        model.setFontNode(&file, 0);
    }
    ASSERT_EQ(model.rowCount(), int(kNames.size()));
    EXPECT_EQ(model.columnCount(), 2);
    // Status 1 means the string fits or no rule applies, 2 that it doesn't fit. Only the trademark
    // in row 10 fails.
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.checkStatus(model.index(row, 0)), row == 10 ? 2 : 1) << model.checkMessage(model.index(row, 0)).toStdString();
    EXPECT_TRUE(model.checkMessage(model.index(10, 0)).endsWith(QStringLiteral(
        "This Trademark string does not fit the OTF guidelines because it exactly matches the copyright notice in "
        "the name ID 0 string.")));
    // The message begins with the rule itself even for a string that fits; the verdict follows it.
    EXPECT_TRUE(model.checkMessage(model.index(9, 0)).startsWith(
        QStringLiteral("The PostScript name string must be no longer than 63 characters")));
    EXPECT_EQ(model.data(model.index(10, 0), Qt::BackgroundRole).value<QBrush>(), QBrush(Qt::red));
    EXPECT_EQ(model.data(model.index(9, 0), Qt::BackgroundRole), QVariant());

    // Exactly 63 characters, the longest PostScript name allowed. It fails only for differing from
    // the Macintosh name, while one more character makes the length the reported reason.
    const QString long63 = QStringLiteral("T") + QString(62, QLatin1Char('x'));
    const struct {
        int row;
        QString text;
        bool fits;
        const char *verdict;
    } cases[] = {
        {8, QStringLiteral("Version 1.000;PS 1.0"), true, "This version string seems to fit the OTF guidelines."},
        {8, QStringLiteral("VERSION 12345.1"), true, "This version string seems to fit the OTF guidelines."},
        {8, QStringLiteral("Version1.0"), false, "This version string does not fit the OTF guidelines."},
        {8, QStringLiteral("v1.0"), false, "This version string does not fit the OTF guidelines."},
        {9, long63, false, "because it differs from the respective Macintosh PostScript name string \"Test-Regular\"."},
        {9, long63 + QLatin1Char('x'), false, "because it's longer than 63 characters."},
        {9, QStringLiteral("Test/Regular"), false, "because it's not restricted to the permitted character subset."},
        {9, QStringLiteral("Test Regular"), false, "because it's not restricted to the permitted character subset."},
        {3, QStringLiteral("Other-Name"), false, "because it differs from the respective Microsoft PostScript name"},
        {6, QStringLiteral("Bold"), false, "This Font Subfamily name does not fit the OTF guidelines."},
        {7, QStringLiteral("Test Regular"), false, "This Full font name string does not fit the OTF guidelines."},
        {4, QStringLiteral("Copyright Other"), true, "No OTF guideline information available about this name string."},
        {10, QStringLiteral("Test TM"), true, "This Trademark string seems to fit the OTF guidelines."},
    };
    for (const auto &c : cases) {
        // The verdict is taken from the pending text, with nothing applied to the font.
        ASSERT_TRUE(model.setData(model.index(c.row, 1), c.text));
        const QString message = model.checkMessage(model.index(c.row, 0));
        EXPECT_EQ(model.checkStatus(model.index(c.row, 0)), c.fits ? 1 : 2) << c.text.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.verdict))) << c.text.toStdString() << ": " << message.toStdString();
        // Drops the edit, so that each case is judged against the stored names. A leftover
        // PostScript name in row 9 would also change the verdict on its counterpart in row 3.
        model.clear();
    }
    EXPECT_FALSE(model.hasPendingTexts());
}

TEST_F(NameModelTest, PendingEditsCheckTheirCounterpartsAndComeBackToTheStoredText)
{
    StdoutCapture out;
    QZOVffOTF file(fontWith(kNames));
    OTFNameModel model;
    model.setFontNode(&file, 0);
    // The signal's argument tells whether pending edits remain: true after the first edit, false
    // once the stored text is back.
    QSignalSpy alt(&model, &OTFNameModel::altChanged);

    // The family name of record 0 changes the Macintosh full name's verdict at once.
    ASSERT_TRUE(model.setData(model.index(0, 1), QStringLiteral("Fam")));
    // Row 2 was not touched. Its full name "Test" no longer matches because the check uses the
    // pending family name "Fam" in place of the stored one.
    EXPECT_EQ(model.checkStatus(model.index(2, 0)), 2);
    EXPECT_TRUE(model.checkMessage(model.index(2, 0)).contains(
        QStringLiteral("Font Family name (ID 1 ) is \"Fam\", Font Subfamily name (ID 2) is \"Regular\".")));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::ForegroundRole).value<QBrush>(), QBrush(Qt::red));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Fam"));
    ASSERT_EQ(alt.count(), 1);
    EXPECT_TRUE(alt.last().at(0).toBool());
    // Back to the stored text: no pending edit remains.
    ASSERT_TRUE(model.setData(model.index(0, 1), QStringLiteral("Test")));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::ForegroundRole), QVariant());
    EXPECT_FALSE(alt.last().at(0).toBool());
    // Column 0 holds the record's ids and refuses edits; only the string column takes them.
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("x")));
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::NoItemFlags);

    // A bold weight makes "Regular" wrong; the style values come from the font.
    EXPECT_EQ(model.checkStatus(model.index(6, 0)), 1);
    // This changes the font directly, past the model. The next check must see 700 without a new
    // setFontNode, so the style values can't be cached at binding time.
    QZOVffXNode weight(QZOVffOTF::fontNodeOf(&file, 0));
    weight.setChildPath("OS2/Struct/usWeightClass");
    weight.setValueText(QStringLiteral("700"));
    EXPECT_EQ(model.checkStatus(model.index(6, 0)), 2);
    EXPECT_TRUE(model.checkMessage(model.index(6, 0)).contains(QStringLiteral("usWeightClass = 700")));

    EXPECT_EQ(model.headerData(4, Qt::Vertical).toInt(), 4);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("[p;e;l;id]"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name String"));
    EXPECT_TRUE(model.recordLabel(model.index(4, 1)).startsWith(QStringLiteral("#4 [")));
    EXPECT_EQ(model.recordLabel(QModelIndex()), QStringLiteral("no name string selected"));
    EXPECT_TRUE(model.data(model.index(4, 0)).toString().startsWith(QLatin1Char('[')));

    // The delegate edits in a frameless text editor.
    OTFNameDelegate delegate;
    QWidget parent;
    // The editor is declared after its parent and so destroyed first, which takes it off the
    // parent's child list. In the reverse order both would delete it.
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(5, 1)));
    auto *text = qobject_cast<QTextEdit *>(editor.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->frameStyle(), 0);
    delegate.setEditorData(text, model.index(5, 1));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Test"));
    text->setPlainText(QStringLiteral("Edited"));
    // The delegate writes through the model, so the edited text becomes a pending edit like one
    // made with setData.
    delegate.setModelData(text, &model, model.index(5, 1));
    EXPECT_EQ(model.data(model.index(5, 1)).toString(), QStringLiteral("Edited"));
}

TEST_F(NameModelTest, AppliedNamesAreSavedAndReadByOutsideReaders)
{
    const QString path = fontWith(kNames);
    StdoutCapture out;
    {
        // The block closes the font before the outside readers open the same path.
        QZOVffOTF file(path);
        OTFNameModel model;
        model.setFontNode(&file, 0);
        QSignalSpy alt(&model, &OTFNameModel::altChanged);
        ASSERT_TRUE(model.setData(model.index(5, 1), QStringLiteral("Fam")));
        ASSERT_TRUE(model.setData(model.index(8, 1), QStringLiteral("Version 2.000")));
        // The texts now belong to the font: they still read "Fam" and "Version 2.000", but without
        // the red that marks a pending edit. The file on disk changes only with storeChildren.
        model.applyNames();
        EXPECT_FALSE(model.hasPendingTexts());
        EXPECT_FALSE(alt.last().at(0).toBool());
        ASSERT_EQ(model.rowCount(), int(kNames.size()));
        EXPECT_EQ(model.data(model.index(5, 1)).toString(), QStringLiteral("Fam"));
        EXPECT_EQ(model.data(model.index(8, 1)).toString(), QStringLiteral("Version 2.000"));
        EXPECT_EQ(model.data(model.index(5, 1), Qt::ForegroundRole), QVariant());
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    const std::string xml = fontToolsTableXml(path.toStdString(), "name");
    ASSERT_FALSE(xml.empty());
    EXPECT_NE(xml.find("Fam"), std::string::npos) << xml;
    EXPECT_NE(xml.find("Version 2.000"), std::string::npos);
    // The old version text must be gone. "Test" can't be checked this way, because the Macintosh
    // records still hold it.
    EXPECT_EQ(xml.find("Version 1.000"), std::string::npos);
    EXPECT_TRUE(otsAccepts(path));
}

TEST_F(NameModelTest, MissingCounterpartsEmptyTablesAndFontsWithoutNames)
{
    StdoutCapture out;
    {
        // The first record has no Macintosh counterpart, which counts as a failure. The second has
        // a language without a known rule, which counts as fitting.
        QZOVffOTF file(fontWith({{3, 1, 1033, 6, "Test-Regular"}, {3, 1, 1040, 2, "Normale"}}));
        OTFNameModel model;
        model.setFontNode(&file, 0);
        ASSERT_EQ(model.rowCount(), 2);
        EXPECT_EQ(model.checkStatus(model.index(0, 0)), 2);
        EXPECT_TRUE(model.checkMessage(model.index(0, 0)).endsWith(QStringLiteral(
            "This Microsoft PostScript name string does not fit the OTF guidelines because the respective "
            "Macintosh PostScript name string does not exist.")));
        EXPECT_EQ(model.checkStatus(model.index(1, 0)), 1);
        EXPECT_TRUE(model.checkMessage(model.index(1, 0)).contains(QStringLiteral(
            "No OTF guideline information available about Font Subfamily names with Platform ID/Language ID")));
    }
    {
        // A table with no records is just its 6-byte header. Applying and clearing must cope with
        // having no rows.
        QZOVffOTF file(fontWith({}, "empty.ttf"));
        OTFNameModel model;
        model.setFontNode(&file, 0);
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_EQ(model.recordLabel(QModelIndex()), QStringLiteral("'name' table is empty"));
        model.applyNames();
        model.clear();
    }
    {
        SfntFont *font = nullptr;
        ASSERT_EQ(SfntRead(&font, kLiberationMono), 0);
        // Here the table itself is missing, not just empty. The model is expected to describe both
        // states with the same label.
        SfntRemoveTable(font, tagName);
        const QString path = dir.filePath(QStringLiteral("nameless.ttf"));
        ASSERT_EQ(SfntWrite(font, QFile::encodeName(path).constData()), 0);
        SfntClose(&font);
        QZOVffOTF file(path);
        OTFNameModel model;
        model.setFontNode(&file, 0);
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_EQ(model.recordLabel(model.index(0, 0)), QStringLiteral("'name' table is empty"));
        QString message;
        // With no row selected there is nothing to judge, so the check returns true and says so in
        // the message.
        EXPECT_TRUE(model.checkGuidelines(QStringLiteral("x"), 0, message));
        EXPECT_EQ(message, QStringLiteral("No name string selected."));
    }
    // No font at all.
    OTFNameModel none;
    // Binding a null font must leave a usable model with no rows.
    none.setFontNode(nullptr, 0);
    EXPECT_EQ(none.rowCount(), 0);
}
