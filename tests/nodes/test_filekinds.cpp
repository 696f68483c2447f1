/*
 * Checks how paths are sorted into numeric file kinds, how those kinds decide access checks and
 * error messages, and how nodes are told apart by type and described. The path tests build real
 * files and links in a temporary directory, because the answers depend on what is on disk, and the
 * message tests compare captured standard output. The dictionary tests share the global
 * nodeDictionary pointer: one needs it null, the other installs an EchoDictionary for a limited
 * scope and must leave null behind, or the result would depend on test order.
 */
#include "qzovffnodedictionary.h"
#include "qzovfffont.h"
#include "nodefixtures.h"
#include "qzovff.h"
#include "qzovfffile.h"
#include "qzovfilehelpers.h"
#include "qzovnodetypes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Creates an empty file and returns its path; the QFile destructor closes it. A failed open is
// only recorded with EXPECT_TRUE, because the ASSERT macros need a function that returns void, so
// the path comes back either way.
QString touch(const QTemporaryDir &dir, const char *name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name;
    return path;
}

// Runs f while standard output is captured and returns the text. A result of f has to leave
// through a captured variable, as the access test does with ok.
std::string posted(const std::function<void()> &f)
{
    StdoutCapture out;
    f();
    return out.take();
}

// A file node of a chosen kind, with or without the font interface.
class KindFile : public QZOVffFile
{
public:
    // The path is empty and the kind is set by hand, so a node of any kind can be made without a
    // file on disk.
    explicit KindFile(int kind) : QZOVffFile(QString()) { setFileKind(kind); }
};

// The font interface is a second base class, so its address inside the object can differ from that
// of the QZOVffFile part. The toFont test therefore compares with a static_cast pointer.
class FontFile : public QZOVffFile, public QZOVffFont
{
public:
    explicit FontFile(int kind) : QZOVffFile(QString()) { setFileKind(kind); }
};

// Answers every question with the operation's name and the node path, and
// counts what it was asked.
class EchoDictionary : public QZOVffNodeDictionary
{
public:
    QString nodeLabel(QZOVffNode *n) override { return answer("label", n); }
    QString nodeDescription(QZOVffNode *n) override { return answer("description", n); }
    QString valueText(QZOVffNode *n) override { return answer("value", n); }
    QString nodeComment(QZOVffNode *n) override { return answer("comment", n); }
    QString typeName(QZOVffNode *n) override { return answer("type", n); }
    int calls = 0;

private:
    QString answer(const char *what, QZOVffNode *n)
    {
        ++calls;
        // The node may be null, since the accessors pass a null node on; it is answered as "null"
        // instead of being dereferenced.
        return QLatin1String(what) + QLatin1Char(':') + (n ? QString::fromLatin1(n->nodePath()) : QStringLiteral("null"));
    }
};

// Installs a dictionary for one test and always leaves the global null.
class InstalledDictionary
{
public:
    explicit InstalledDictionary(QZOVffNodeDictionary *d) { nodeDictionary = d; }
    // Resetting in the destructor also covers a test that returns early from a failed ASSERT;
    // otherwise the global would point at a dead local dictionary.
    ~InstalledDictionary() { nodeDictionary = nullptr; }
};

} // namespace

TEST(FileKinds, KindOfPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ttf = touch(dir, "a.ttf");
    const QString txt = touch(dir, "notes.txt");
    ASSERT_TRUE(QFile::link(ttf, dir.filePath("font-link")));
    ASSERT_TRUE(QFile::link(txt, dir.filePath("text-link.ttf")));
    // The target gone.ttf is never created, so this link dangles and must count as missing (1) in
    // spite of its .ttf name.
    ASSERT_TRUE(QFile::link(dir.filePath("gone.ttf"), dir.filePath("broken.ttf")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub.ttf"));

    // With create set, the loop makes the file just before asking. Without it, the entry was
    // prepared above or, like missing.ttf, has to stay absent. The rows show that case is ignored,
    // that only the last suffix counts (archive.ttf.bak is 3) and that a bare name "ttf" has no
    // suffix.
    struct Case {
        const char *name;
        bool create;
        int kind;
    } cases[] = {
        {"Font.OTF", true, 11},
        {"x.TTC", true, 15},
        {"a.ttf", false, 11},
        {"b.fea", true, 4},
        {"c.be", true, 5},
        {"c.zr", true, 6},
        {"c.qq", true, 7},
        {"c.sc", true, 8},
        {"c.xq", true, 9},
        {"c.QJ", true, 10},
        {"notes.txt", false, 3},
        {"archive.ttf.bak", true, 3},
        {"Makefile", true, 3},
        {"ttf", true, 3},
        {"sub.ttf", false, 2},
        {"missing.ttf", false, 1},
        // A link is judged by its target, name and all.
        {"font-link", false, 11},
        {"text-link.ttf", false, 3},
        {"broken.ttf", false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.create ? touch(dir, c.name) : dir.filePath(QString::fromLatin1(c.name));
        EXPECT_EQ(fileKindOf(path), c.kind);
        EXPECT_TRUE(isFileKind(path, c.kind));
    }
    EXPECT_EQ(fileKindOf(dir.path()), 2);
    // A null and an empty string both give 0, which keeps "no path given" apart from 1, a path
    // that leads to nothing.
    EXPECT_EQ(fileKindOf(QString()), 0);
    EXPECT_EQ(fileKindOf(QStringLiteral("")), 0);
}

TEST(FileKinds, Accessible)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = touch(dir, "a.ttf");
    const QString fresh = dir.filePath("new.ttf");
    const QString inMissingDir = dir.filePath("nodir/new.ttf");
    // The rows pair a path with a mode. Mode 2 accepts a file that does not exist yet if its
    // directory does, mode 1 needs the file itself, and mode 0 accepts even a path in a missing
    // directory. An empty path fails in modes 0 and 2.
    struct Case {
        QString path;
        int mode;
        bool accessible;
    } cases[] = {
        {fresh, 2, true},
        {existing, 2, true},
        {inMissingDir, 2, false},
        {fresh, 1, false},
        {existing, 1, true},
        {fresh, 0, true},
        {inMissingDir, 0, true},
        {QString(), 0, false},
        {QString(), 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " mode " + std::to_string(c.mode));
        EXPECT_EQ(fileAccessible(c.path, c.mode), c.accessible);
    }
    // Asking whether a new file could be written must not leave one behind.
    EXPECT_FALSE(QFile::exists(fresh));
}

TEST(FileKinds, CheckAccessReportsTheKind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath("missing.ttf");
    const QString ttf = touch(dir, "a.ttf");
    const QString txt = touch(dir, "notes.txt");
    const QString inMissingDir = dir.filePath("nodir/new.ttf");
    // The kind is compared first, then the access. A missing file checked against 11 is reported
    // as an unsupported format, while the same file checked against 1 passes the kind test and in
    // mode 1 fails with "access denied".
    struct Case {
        QString path;
        int expected, mode;
        bool ok;
        QString message;
    } cases[] = {
        {missing, 11, 1, false, "[ERROR] Format of file \"" + missing + "\" not supported.\n"},
        {txt, 11, 1, false, "[ERROR] Format of file \"" + txt + "\" not supported.\n"},
        {ttf, 15, 0, false, "[ERROR] Format of file \"" + ttf + "\" not supported.\n"},
        {ttf, 11, 1, true, QString()},
        {ttf, 11, 2, true, QString()},
        {missing, 1, 2, true, QString()},
        {inMissingDir, 1, 2, false, "[ERROR] File \"" + inMissingDir + "\" access denied.\n"},
        {missing, 1, 1, false, "[ERROR] File \"" + missing + "\" access denied.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Starts as the opposite of the expected result, so a call that never assigned ok would
        // fail the test.
        bool ok = !c.ok;
        EXPECT_EQ(posted([&] { ok = checkFileAccess(c.path, c.expected, c.mode); }), c.message.toStdString());
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(FileKinds, KindMessages)
{
    // The kind is passed in, so the text follows from the number and not from whether this path
    // exists. Kinds 3 and 11 share one text.
    const QString p = QStringLiteral("/tmp/x.ttf");
    struct Case {
        int kind;
        const char *text;
    } cases[] = {
        {0, "File not specified."},
        {1, "File \"/tmp/x.ttf\" does not exist."},
        {2, "File \"/tmp/x.ttf\" is not a regular file."},
        {3, "Format of file \"/tmp/x.ttf\" not supported."},
        {11, "Format of file \"/tmp/x.ttf\" not supported."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fileKindMessage(p, c.kind), QLatin1String(c.text));
        EXPECT_EQ(posted([&] { reportFileKind(p, c.kind); }), std::string("[ERROR] ") + c.text + "\n");
    }
}

TEST(NodeTypes, TypeTests)
{
    TestRoot root;
    QZOVffValue value(&root, 5, 1, false, "v");
    TestList list(&root, "L", new std::vector<TestRecord>());
    QZOVffFile file{QString()};
    QObject plain;
    struct Case {
        const char *what;
        const QObject *object;
        bool isValue, isList, isFile;
    } cases[] = {
        {"value", &value, true, false, false}, {"list", &list, false, true, false},
        {"file", &file, false, false, true},   {"plain node", &root, false, false, false},
        {"plain object", &plain, false, false, false}, {"null", nullptr, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isValueNode(c.object), c.isValue);
        EXPECT_EQ(isListNode(c.object), c.isList);
        EXPECT_EQ(isFileNode(c.object), c.isFile);
    }
    // The vector was allocated by this test and is freed by it. The list node is still alive here,
    // so its items must not be used after this line.
    delete list.items;
}

TEST(NodeTypes, ToFontOnlyForFontKindsThatImplementIt)
{
    for (int kind = 0; kind <= 16; ++kind) {
        SCOPED_TRACE(kind);
        // Kinds 5 to 13 and 15 count as fonts. The loop runs from 0 to 16 to cover both sides of
        // each edge: 4, 14 and 16 must give null even for an object that has the interface.
        const bool fontKind = (kind >= 5 && kind <= 13) || kind == 15;
        FontFile font(kind);
        EXPECT_EQ(QZOVff::toFont(&font), fontKind ? static_cast<QZOVffFont *>(&font) : nullptr);
        // A font kind alone is not enough: without the QZOVffFont base the answer is null.
        KindFile plainFile(kind);
        EXPECT_EQ(QZOVff::toFont(&plainFile), nullptr);
    }
    TestRoot root;
    EXPECT_EQ(QZOVff::toFont(&root), nullptr);
    EXPECT_EQ(QZOVff::toFont(nullptr), nullptr);
}

TEST(NodeTypes, DictionaryAccessorsWithoutDictionary)
{
    // Precondition of the fallback texts below; a dictionary left over from another test would
    // change them.
    ASSERT_EQ(nodeDictionary, nullptr);
    TestRoot root;
    QZOVffValue value(&root, 5, 1, false, "v");
    QZOVffNode *null = nullptr;
    const QString empty = QStringLiteral("node dictionary is empty");

    EXPECT_EQ(dictNodeLabel(&value), QStringLiteral("/v"));
    EXPECT_EQ(dictNodeLabel(null), QStringLiteral("void"));
    EXPECT_EQ(dictTypeName(&value), QStringLiteral("QZOVffValue"));
    EXPECT_EQ(dictTypeName(&root), QStringLiteral("QZOVffNode"));
    EXPECT_EQ(dictTypeName(null), QStringLiteral("void"));
    // The cast gives both list elements the same pointer type, which the braced list needs to
    // deduce its own.
    for (QZOVffNode *n : {static_cast<QZOVffNode *>(&value), null}) {
        EXPECT_EQ(dictNodeDescription(n), empty);
        EXPECT_EQ(dictValueText(n), empty);
        EXPECT_EQ(dictNodeComment(n), empty);
    }
}

TEST(NodeTypes, DictionaryAccessorsAskTheDictionary)
{
    TestRoot root;
    QZOVffValue value(&root, 5, 1, false, "v");
    EchoDictionary dict;
    {
        InstalledDictionary installed(&dict);
        EXPECT_EQ(dictNodeLabel(&value), QStringLiteral("label:/v"));
        EXPECT_EQ(dictNodeDescription(&value), QStringLiteral("description:/v"));
        EXPECT_EQ(dictValueText(&value), QStringLiteral("value:/v"));
        EXPECT_EQ(dictNodeComment(&value), QStringLiteral("comment:/v"));
        EXPECT_EQ(dictTypeName(&value), QStringLiteral("type:/v"));
        // A null node goes to the dictionary too.
        EXPECT_EQ(dictNodeLabel(nullptr), QStringLiteral("label:null"));
        EXPECT_EQ(dictTypeName(nullptr), QStringLiteral("type:null"));
    }
    // Five questions about the value and two about null make 7, so each accessor call asked
    // exactly once.
    EXPECT_EQ(dict.calls, 7);
    EXPECT_EQ(nodeDictionary, nullptr);
}
