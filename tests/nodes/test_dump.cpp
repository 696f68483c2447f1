/*
 * Checks the text that node trees write about themselves, mainly the XML from dumpXml and at the
 * end the note that dumpText appends to a file. The trees are built in memory and dumped into a
 * string, which is compared with exact text or read back with an XML reader. Lists get the closest
 * look, as a dump steps through their items, shortens long ones around a comment and leaves no
 * item selected. The remaining tests cover indentation, attributes, and names or texts that XML
 * does not allow as they stand.
 */
#include "nodefixtures.h"
#include "qzovvalidator.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamReader>

#include <map>
#include <memory>

namespace {

// The stream may still hold text of its own, so it is flushed before the string is returned. The
// default limit of 8 keeps four items from each end of a longer list.
QString dump(QZOVffNode *node, int limit = 8)
{
    QString text;
    QTextStream out(&text);
    node->dumpXml(out, limit);
    out.flush();
    return text;
}

// The index attributes of the item elements, in order of appearance.
std::vector<int> dumpedIndices(const QString &text)
{
    std::vector<int> out;
    // Matches opening tags of elements named List that carry an index, so it finds nothing for a
    // list created under another name.
    static const QRegularExpression re(QStringLiteral("<List index=\"(\\d+)\">"));
    for (auto it = re.globalMatch(text); it.hasNext();)
        out.push_back(it.next().captured(1).toInt());
    return out;
}

// Both ends are included: range(0, 3) holds four numbers. A last below first gives an empty
// vector.
std::vector<int> range(int first, int last)
{
    std::vector<int> out;
    for (int i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}

// Holds a list node together with the records it shows. Members are destroyed in reverse order, so
// items, declared first, outlives root. The node is given the addresses of items and root, so an
// object of this type should stay where it was built and not be copied.
struct ListRoot {
    std::vector<TestRecord> items;
    TestRoot root;
    TestList *list;
    explicit ListRoot(int n, const char *name = "List")
    {
        // Record i gets tag i and value 100 + i, so a dumped field tells which record it came
        // from. The records are in place before the node is created.
        for (int i = 0; i < n; ++i)
            items.push_back({i, 100 + i});
        list = new TestList(&root, name, &items);
    }
};

} // namespace

TEST(Dump, LongListsKeepTheirFirstAndLastItems)
{
    // A list longer than the limit keeps limit / 2 items from each end, and the comment counts the
    // rest: 20 items at limit 8 leave out 20 - 2 * 4 = 12. A limit of 0 or less acts like 8 here,
    // so 3 items at limit 0 are written in full. A list of exactly the limit is not shortened
    // either.
    struct Case {
        int count;
        int limit;
        std::vector<int> indices;
        const char *comment; // expected comment text, or nullptr for none
    } cases[] = {
        {20, 8, [] { auto v = range(0, 3); auto b = range(16, 19); v.insert(v.end(), b.begin(), b.end()); return v; }(),
         "... left out 12 out of 20 <List> nodes ..."},
        {20, 0, [] { auto v = range(0, 3); auto b = range(16, 19); v.insert(v.end(), b.begin(), b.end()); return v; }(),
         "... left out 12 out of 20 <List> nodes ..."},
        {20, -5, [] { auto v = range(0, 3); auto b = range(16, 19); v.insert(v.end(), b.begin(), b.end()); return v; }(),
         "... left out 12 out of 20 <List> nodes ..."},
        // An odd limit still takes limit / 2 from each end.
        {20, 9, [] { auto v = range(0, 3); auto b = range(16, 19); v.insert(v.end(), b.begin(), b.end()); return v; }(),
         "... left out 12 out of 20 <List> nodes ..."},
        {9, 8, [] { auto v = range(0, 3); auto b = range(5, 8); v.insert(v.end(), b.begin(), b.end()); return v; }(),
         "... left out 1 out of 9 <List> nodes ..."},
        {8, 8, range(0, 7), nullptr},
        {3, 0, range(0, 2), nullptr},
        {12, 100, range(0, 11), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, limit " << c.limit);
        ListRoot t(c.count);
        const QString text = dump(t.list, c.limit);
        EXPECT_EQ(dumpedIndices(text), c.indices);
        const int comments = int(text.count(QStringLiteral("<!--")));
        EXPECT_EQ(comments, c.comment ? 1 : 0);
        if (c.comment) {
            // The comment block has no indentation, unlike the elements around it, and its dots
            // and line ends are part of the expected text.
            const QString block = QStringLiteral("<!-- ...\n.\n.\n.\n") + QLatin1String(c.comment)
                                + QStringLiteral("\n.\n.\n.\n ...-->\n");
            // The block stands between the last front item and the first back item.
            const QString lastFront = QStringLiteral(" </List>\n");
            const qsizetype at = text.indexOf(block);
            ASSERT_GE(at, 0) << text.toStdString();
            EXPECT_TRUE(text.left(at).endsWith(lastFront));
            // The middle entry of the expected indices is the first item after the gap: 16 for 20
            // items, 5 for 9 items.
            EXPECT_TRUE(text.mid(at + block.size()).startsWith(QStringLiteral(" <List index=\"%1\">\n")
                                                                   .arg(c.indices[c.indices.size() / 2])));
        }
        // Dumping selects the items in turn, and the list must be left without a selection
        // afterwards.
        EXPECT_FALSE(t.list->hasCurrentItem());
    }
}

TEST(Dump, EmptyListWritesNothing)
{
    ListRoot t(0);
    EXPECT_EQ(dump(t.list), QString());
    EXPECT_FALSE(t.list->hasCurrentItem());
}

TEST(Dump, ItemElementsHoldTheFieldsOfTheirItem)
{
    ListRoot t(2);
    // Selecting an item first shows that the dump starts from index 0 regardless, and that the
    // earlier selection is dropped, not restored.
    ASSERT_TRUE(t.list->selectItem(1));
    EXPECT_EQ(dump(t.list).toStdString(),
              " <List index=\"0\">\n"
              "  <tag>0</tag>\n"
              "  <value>100</value>\n"
              " </List>\n"
              " <List index=\"1\">\n"
              "  <tag>1</tag>\n"
              "  <value>101</value>\n"
              " </List>\n");
    EXPECT_FALSE(t.list->hasCurrentItem());
}

TEST(Dump, WholeTreeFromTheRootAndSubtreesWithoutDeclaration)
{
    TestRoot root;
    // The nested functions add the children of the branch they receive, so the calls have the same
    // shape as the expected XML.
    auto *otf = new TestBranch(&root, "OTF", [](TestBranch *o) {
        o->keep<TestBranch>("head", "head", [](TestBranch *h) {
            h->keep<TestBranch>("Struct", "Struct", [](TestBranch *s) {
                s->keep<QZOVffValue>("unitsPerEm", QZOVValidator::VT_USHORT, 1000, false, "unitsPerEm");
                s->keep<QZOVffValue>("note", QStringLiteral("plain"), "note");
            });
        });
    });
    ASSERT_NE(otf, nullptr);

    EXPECT_EQ(dump(&root).toStdString(),
              "<?xml version=\"1.0\"?>\n"
              "<ZOVFFL>\n"
              " <OTF>\n"
              "  <head>\n"
              "   <Struct>\n"
              "    <unitsPerEm>1000</unitsPerEm>\n"
              "    <note>plain</note>\n"
              "   </Struct>\n"
              "  </head>\n"
              " </OTF>\n"
              "</ZOVFFL>\n");

    // The path starts below the root, so the root's own element name is not part of it. Dumped
    // alone, the node keeps the three spaces of its depth in the whole tree and gets no XML
    // declaration.
    QZOVffNode *st = root.findNode("/OTF/head/Struct");
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(dump(st).toStdString(),
              "   <Struct>\n"
              "    <unitsPerEm>1000</unitsPerEm>\n"
              "    <note>plain</note>\n"
              "   </Struct>\n");
    // Without a leading slash the path is looked up from the node it is called on.
    EXPECT_EQ(dump(st->findNode("note")).toStdString(), "    <note>plain</note>\n");
}

TEST(Dump, AttributeIsWrittenOnlyWithNameAndValue)
{
    TestRoot root;
    auto *s = new QZOVffStruct(&root, "s");
    // The attribute needs both parts; if either is null the element is written without it. Quotes
    // and angle brackets in the value have to be escaped, or they would end the attribute or break
    // the markup. The node has no children, yet both of its tags are written.
    struct Case {
        const char *name;
        const char *value;
        const char *expected;
    } cases[] = {
        {"id", "7", " <s id=\"7\">\n </s>\n"},
        {"id", nullptr, " <s>\n </s>\n"},
        {nullptr, "7", " <s>\n </s>\n"},
        {"id", "a\"b<c", " <s id=\"a&quot;b&lt;c\">\n </s>\n"},
    };
    for (const Case &c : cases) {
        QString text;
        QTextStream out(&text);
        s->dumpXml(out, 8, c.name, c.value);
        out.flush();
        EXPECT_EQ(text.toStdString(), c.expected);
    }
}

// Value texts and node names from a font may hold anything; the dump must
// still read back as XML with the same texts.
TEST(Dump, OutputIsWellFormedXmlAndTextsReadBack)
{
    // The key serves as node name and the text as value. An XML reader turns a raw carriage return
    // plus line feed into a line feed, so "blanks" reads back unchanged only if the carriage
    // return is written as a character reference. The "amp" text already contains an entity, which
    // must come back as those five characters and not as a single ampersand.
    const std::map<std::string, QString> texts = {
        {"lt", QStringLiteral("a<b")},
        {"amp", QStringLiteral("R&D &amp; more")},
        {"gt", QStringLiteral("x > y ]]> z")},
        {"quotes", QStringLiteral("\"double\" and 'single'")},
        {"blanks", QStringLiteral("tab\there\r\nline two")},
        {"markup", QStringLiteral("<!-- not a comment --><tag attr=\"1\"/>")},
        {"wide", QStringLiteral("caf\u00e9 \u4e2d \U0001F600")},
    };
    // Twenty records exceed the default limit of 8, so the list writes its comment and the node
    // name appears inside it.
    std::vector<TestRecord> items(20);
    TestRoot root;
    new TestBranch(&root, "names", [&](TestBranch *b) {
        for (const auto &kv : texts)
            b->keep<QZOVffValue>(kv.first.c_str(), kv.second, kv.first.c_str());
        // Names that are no XML names as they stand.
        b->keep<QZOVffValue>("CFF ", QStringLiteral("cff"), "CFF ");
        b->keep<QZOVffValue>("2nd", QStringLiteral("digit"), "2nd");
        b->keep<QZOVffValue>("a:b", QStringLiteral("colon"), "a:b");
        b->keep<QZOVffValue>("bad\x02name", QStringLiteral("ctrl\x01"), "bad\x02name");
        // This name is valid for an element, but two hyphens in a row are not allowed inside a
        // comment. The comment therefore shows it as odd-_list- while the element keeps its name.
        b->keep<TestList>("odd--list-", "odd--list-", &items);
    });

    const QString text = dump(&root);
    QXmlStreamReader reader(text);
    std::map<QString, QString> read;
    QStringList comments;
    QString current;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            current = reader.name().toString();
            // Creates the entry even if no text follows, so elements that hold just other elements
            // can be found by name later.
            read[current];
            break;
        case QXmlStreamReader::Characters:
            // Skips the line ends and indentation between elements. Text is added and not
            // assigned, because the reader may deliver one value in several pieces.
            if (!reader.isWhitespace())
                read[current] += reader.text().toString();
            break;
        case QXmlStreamReader::Comment:
            comments << reader.text().toString();
            break;
        default:
            break;
        }
    }
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " at line " << reader.lineNumber()
                                    << "\n"
                                    << text.toStdString();
    for (const auto &kv : texts)
        EXPECT_EQ(read[QString::fromLatin1(kv.first.c_str())].toStdString(), kv.second.toStdString()) << kv.first;
    // A character not allowed in a name becomes an underscore, as the trailing blank does here,
    // while a leading digit is kept and gets an underscore put before it.
    EXPECT_EQ(read[QStringLiteral("CFF_")].toStdString(), "cff");
    EXPECT_EQ(read[QStringLiteral("_2nd")].toStdString(), "digit");
    EXPECT_EQ(read[QStringLiteral("a_b")].toStdString(), "colon");
    // A control character has no XML form at all; it is replaced, not dropped.
    EXPECT_EQ(read[QStringLiteral("bad_name")], QStringLiteral("ctrl\ufffd"));
    EXPECT_EQ(read.count(QStringLiteral("odd--list-")), 1u);
    // One comment in total also proves that the value that looks like a comment was read as text.
    ASSERT_EQ(comments.size(), 1);
    EXPECT_TRUE(comments[0].contains(QStringLiteral("left out 12 out of 20 <odd-_list-> nodes")))
        << comments[0].toStdString();
}

TEST(Dump, DumpTextAppendsTheNoteToTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dump.txt"));
    {
        // The file object lives in its own block so that it is closed, and its line written out,
        // before dumpText opens the same path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier line\n");
    }
    TestTree t;
    QZOVffNode *head = t.root.findNode("font/head");
    ASSERT_NE(head, nullptr);
    head->dumpText(path);
    // The second call shows that the note is added at the end and nothing is overwritten. No line
    // end is written after a note, so the two stand on one line.
    head->dumpText(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "earlier line\n"
                                         "[NOTE] Don't know how to dump node \"/font/head\"."
                                         "[NOTE] Don't know how to dump node \"/font/head\".");

    // A file that cannot be opened is left alone.
    const QString missing = dir.filePath(QStringLiteral("no/such/dir/dump.txt"));
    head->dumpText(missing);
    EXPECT_FALSE(QFile::exists(missing));
}
