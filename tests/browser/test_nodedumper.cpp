/*
 * Checks the dump window, which shows a node as XML or as a text listing depending on its check
 * box. The fixture opens a real font and a small tree of plain nodes, and dumperOn() sets the box
 * before the node, so the first view already has the kind a test asks for. A text listing travels
 * through a temporary file that the node writes and the dumper reads back; ProbeNode watches that
 * from the node's side and TempFolderScope from the folder's. Further tests cover refreshing on
 * changes, closing with the file and keeping the kind in the settings.
 */
#include "qzovffdumper.h"
#include "qzovffotf.h"
#include "qzovsettings.h"
#include "appfixture.h"
#include "nodefixtures.h"
#include "realfonts.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QXmlStreamReader>
#include <memory>

namespace {

// Points the platform's temporary folder at a folder of the test's own, so
// the test sees everything a dump leaves there.
class TempFolderScope
{
public:
    // m_dir is declared first and so is created while TMPDIR still has its old value. The separate
    // flag is needed because qgetenv() gives an empty array both for an unset variable and for an
    // empty one.
    TempFolderScope() : m_old(qgetenv("TMPDIR")), m_hadOld(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", m_dir.path().toLocal8Bit());
    }
    // The variable is restored first; m_dir removes the folder afterwards, when the members are
    // destroyed.
    ~TempFolderScope()
    {
        if (m_hadOld)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }
    QString path() const { return m_dir.path(); }
    bool isValid() const { return m_dir.isValid(); }
    QStringList entries() const
    {
        // Without Hidden and System, a leftover dot file would go unnoticed and the folder would
        // look empty.
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_hadOld;
};

// Records where and how the dumper asks for the listing.
class ProbeNode : public QZOVffNode
{
public:
    using QZOVffNode::QZOVffNode;
    // The file and its folder are gone once the dump is over, so what the tests want to know about
    // them has to be noted during this call.
    void dumpText(const QString &fileName) override
    {
        name = fileName;
        // Has to come before open(), which would create a missing file and make the answer always
        // true.
        existed = QFile::exists(fileName);
        folderPermissions = QFileInfo(QFileInfo(fileName).absolutePath()).permissions();
        QFile f(fileName);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write("probe listing\n");
    }
    QString name;
    bool existed = false;
    QFile::Permissions folderPermissions;
};

// atEnd() also turns true on a parse error, so the loop ends on malformed text as well. At least
// one element is required, so text without any markup cannot pass.
bool parsesAsXml(const QString &text, QString *error)
{
    QXmlStreamReader reader(text);
    int elements = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            ++elements;
    }
    *error = reader.errorString();
    return !reader.hasError() && elements > 0;
}

struct NodeDumper : WidgetTest {
    std::unique_ptr<QZOVffOTF> font;
    TestTree tree;

    void SetUp() override
    {
        WidgetTest::SetUp();
        // Lives until the end of SetUp() and captures what loading the font prints.
        StdoutCapture quiet;
        font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kLiberationMono), 1);
        // A fatal failure in SetUp() makes googletest skip the test body, so no test runs on a
        // font without this table.
        ASSERT_NE(font->findNode("/OTF/head"), nullptr);
    }
    void TearDown() override
    {
        // The font goes before the base fixture is torn down, the reverse of the order in SetUp().
        font.reset();
        WidgetTest::TearDown();
    }
    // The dumper starts with the kind given, whatever the settings say.
    std::unique_ptr<QZOVffDumper> dumperOn(QZOVffNode *node, bool xml)
    {
        auto d = std::make_unique<QZOVffDumper>();
        {
            // With signals blocked, presetting the box does not start a rebuild while the dumper
            // has no node yet; setNode() then builds the view in the chosen kind.
            QSignalBlocker block(d->m_xml_checkbox);
            d->m_xml_checkbox->setChecked(xml);
        }
        d->setNode(node);
        return d;
    }
};

TEST_F(NodeDumper, XmlDumpParsesBackForTablesRecordsListsAndPlainNodes)
{
    // A list dumps its items side by side, the elements its parent's element
    // would enclose; on its own it is read as such a fragment.
    struct Case {
        QZOVffNode *root;
        const char *path;
        bool fragment;
    };
    const Case cases[] = {
        {font.get(), "/OTF/head", false},
        {font.get(), "/OTF/head/Struct", false},
        {font.get(), "/OTF/head/Struct/unitsPerEm", false},
        {font.get(), "/OTF/TDEntry", true},
        {&tree.root, "/font", false},
        {&tree.root, "/font/List", true},
        {&tree.root, "/font/b/leaf", false},
    };
    for (const Case &c : cases) {
        QZOVffNode *node = c.root->findNode(c.path);
        ASSERT_NE(node, nullptr) << c.path;
        auto d = dumperOn(node, true);
        QString text = d->m_logview->text();
        // XML allows a single root element, so several items side by side would be reported as an
        // error without this wrapper.
        if (c.fragment)
            text = QStringLiteral("<items>") + text + QStringLiteral("</items>");
        QString error;
        EXPECT_TRUE(parsesAsXml(text, &error)) << c.path << ": " << error.toStdString();
    }
}

TEST_F(NodeDumper, TextListingShowsTheTableListingOrTheBaseNote)
{
    struct Case {
        QZOVffNode *node;
        std::vector<QString> expected;
    };
    // The third case is a table whose listing consists of the heading and a note; the last is a
    // plain node that has no table listing at all.
    const Case cases[] = {
        {font->findNode("/OTF/head"),
         {QStringLiteral("True Type Table Listing"), QStringLiteral("   ********* 'head' - font header *********"),
          QStringLiteral("   UnitsPerEm:              2048")}},
        {font->findNode("/OTF/fpgm"),
         {QStringLiteral("True Type Table Listing"), QStringLiteral("   ********* 'fpgm' - font program ********"),
          QStringLiteral("      FDEF[]")}},
        {font->findNode("/OTF/FFTM"),
         {QStringLiteral("True Type Table Listing"), QStringLiteral("[NOTE] ttdump( /OTF/FFTM ) not yet implemented")}},
        {tree.root.findNode("/font/b"), {QStringLiteral("[NOTE] Don't know how to dump node \"/font/b\".")}},
    };
    for (const Case &c : cases) {
        // The paths were looked up while the table was built, so one that did not resolve is
        // caught here, before it reaches a dumper.
        ASSERT_NE(c.node, nullptr);
        auto d = dumperOn(c.node, false);
        const QString text = d->m_logview->text();
        for (const QString &line : c.expected)
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\nin:\n" << text.toStdString();
    }
}

TEST_F(NodeDumper, SwitchingTheCheckBoxRebuildsInTheChosenKind)
{
    auto d = dumperOn(font->findNode("/OTF/head"), false);
    EXPECT_TRUE(d->m_logview->text().contains(QStringLiteral("True Type Table Listing")));
    // Signals are not blocked here, so the toggle itself has to cause the rebuild.
    d->m_xml_checkbox->setChecked(true);
    QString error;
    EXPECT_TRUE(parsesAsXml(d->m_logview->text(), &error)) << error.toStdString();
    EXPECT_FALSE(d->m_logview->text().contains(QStringLiteral("True Type Table Listing")));
    d->m_xml_checkbox->setChecked(false);
    EXPECT_TRUE(d->m_logview->text().contains(QStringLiteral("True Type Table Listing")));
}

TEST_F(NodeDumper, FileChangesRefreshOnlyAnXmlDumpOfARelatedNode)
{
    struct Case {
        bool xml;
        const char *changed;
        bool refreshed;
    };
    // Related works in both directions: a change below the node, at it or above it refreshes the
    // XML. A text listing stays as it is even for a change inside the node.
    const Case cases[] = {
        {true, "/OTF/head/Struct/unitsPerEm", true},
        {true, "/OTF/head", true},
        {true, "/OTF", true},
        {true, "/", true},
        {true, "/OTF/hhea/Struct/ascender", false},
        // A longer name that merely begins like the node is another branch.
        {true, "/OTF/headX", false},
        {false, "/OTF/head/Struct/unitsPerEm", false},
    };
    const QString marker = QStringLiteral("marker");
    for (const Case &c : cases) {
        auto d = dumperOn(font->findNode("/OTF/head"), c.xml);
        // The signal below is emitted by hand and no value changes, so a rebuild would produce the
        // same dump again. Only the replaced text makes it visible.
        d->m_logview->setText(marker);
        emit font->formatChanged(c.changed);
        EXPECT_EQ(d->m_logview->text() != marker, c.refreshed) << c.xml << " " << c.changed;
    }
}

TEST_F(NodeDumper, ANodeThatNoLongerResolvesKeepsTheView)
{
    auto d = dumperOn(font->findNode("/OTF/head"), true);
    d->m_logview->setText(QStringLiteral("kept"));
    d->setNode(nullptr);
    // Both kinds are asked for, since each has to leave the text alone when there is no node.
    d->updateContents(true);
    d->updateContents(false);
    EXPECT_EQ(d->m_logview->text(), QStringLiteral("kept"));
}

TEST_F(NodeDumper, ClosingTheFileClosesATopLevelDumper)
{
    // A plain pointer, because WA_DeleteOnClose lets the window delete itself; a smart pointer
    // would delete it a second time.
    auto *d = new QZOVffDumper();
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setNode(font->findNode("/OTF/head/Struct"));
    d->show();
    QPointer<QZOVffDumper> watch(d);
    font.reset();
    // deleteLater() only posts an event, and no event loop runs here to deliver it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    // Reached only if the expectation above failed; it keeps the window from surviving into the
    // next tests.
    if (watch)
        delete watch.data();
}

TEST_F(NodeDumper, ListingGoesThroughAFreshPrivateFileThatIsGoneAfterwards)
{
    // Has to be in place before the first dump, which picks its folder through TMPDIR.
    TempFolderScope temp;
    ASSERT_TRUE(temp.isValid());
    TestRoot root;
    auto *probe = new ProbeNode(&root, "probe");
    ASSERT_EQ(root.findNode("/probe"), probe);

    // Declared after root, so the dumper is destroyed before the tree it shows.
    auto d = dumperOn(probe, false);
    EXPECT_EQ(d->m_logview->text().trimmed(), QStringLiteral("probe listing"));
    const QFileInfo used(probe->name);
    EXPECT_TRUE(used.fileName().startsWith(QStringLiteral("pivra"))) << probe->name.toStdString();
    // The five letters of the prefix and six more characters.
    EXPECT_EQ(used.fileName().size(), 11);
    // Created before the node writes, in a folder of its own below the
    // temporary folder, that only the user may enter.
    EXPECT_TRUE(probe->existed);
    EXPECT_EQ(QFileInfo(used.absolutePath()).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    // Masks out everything but the rights of group and others; none of them may remain.
    EXPECT_EQ(probe->folderPermissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_FALSE(QFileInfo::exists(used.absolutePath()));
    EXPECT_TRUE(temp.entries().isEmpty()) << temp.entries().join(QLatin1Char(' ')).toStdString();

    // Two dumps never share a name.
    const QString first = probe->name;
    // Dumps the same node again, so the probe records a second name to compare with the first.
    d->updateContents(false);
    EXPECT_NE(probe->name, first);

    // A real table listing leaves nothing behind either.
    d->setNode(font->findNode("/OTF/head"));
    EXPECT_TRUE(d->m_logview->text().contains(QStringLiteral("True Type Table Listing")));
    EXPECT_TRUE(temp.entries().isEmpty()) << temp.entries().join(QLatin1Char(' ')).toStdString();
}

TEST_F(NodeDumper, DumpKindIsKeptInTheSettings)
{
    {
        auto d = dumperOn(&tree.root, true);
        d->writeSettings();
    }
    // Gets no node: the box has to take its state from the settings during construction.
    QZOVffDumper next;
    EXPECT_TRUE(next.m_xml_checkbox->isChecked());
    // The opposite value is stored as well, since one of the two is the default and would come
    // back even if nothing had been saved.
    next.m_xml_checkbox->setChecked(false);
    next.writeSettings();
    QZOVffDumper third;
    EXPECT_FALSE(third.m_xml_checkbox->isChecked());
}

} // namespace
