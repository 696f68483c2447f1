#include "qzovdialogitems.h"
#include "qzovpathfunctions.h"
#include "qzovpathselector.h"
#include "qzovsettings.h"
#include "scripteddialogs.h"
#include "qzovlayoutselector.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

namespace {

// The default button is not kept, so the tests say nothing about it.
struct BoxCall {
    QString title, text;
    QMessageBox::StandardButtons buttons;
};

// Answers the boxes of the path functions and records them.
struct PathBoxes {
    QList<BoxCall> calls;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    // The handler that was installed before. The destructor puts it back, so the recording ends
    // with the test.
    QZOVffQuestion previous;

    PathBoxes()
    {
        // The installed function refers to this object, which must therefore stay where it is
        // until its destructor has removed the function again.
        previous = setPathMessageBox([this](QWidget *, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) {
            calls.append({title, text, buttons});
            return answer;
        });
    }
    ~PathBoxes() { setPathMessageBox(std::move(previous)); }
};

// A folder with one file and one sub-folder.
struct Tree {
    // Removes the folder with everything in it when the tree goes out of scope, including files
    // the tests add later.
    QTemporaryDir dir;
    QString file, sub;
    Tree()
    {
        file = dir.filePath(QStringLiteral("font.smf"));
        sub = dir.filePath(QStringLiteral("sub"));
        // Opening for writing is enough to create the file, and it is closed when the constructor
        // ends.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
    }
    // Builds a path inside the folder without creating anything, so it also serves for names that
    // must not exist.
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
};

// The order matters to many tests: index 0 lets only .smf names and names without a suffix
// through, index 1 takes everything.
const QStringList kSmfFilters = {QStringLiteral("*.smf"), QStringLiteral("*")};
const QStringList kSmfNames = {QStringLiteral("SMF file"), QStringLiteral("All files")};

} // namespace

TEST(PathFunctions, SplitAndComposeTakeNamesApartAtTheFirstAndLastDot)
{
    // The base ends at the first dot and the suffix starts after the last one, so "x.tar.gz" gives
    // "x" and "gz" and the middle part is in neither.
    struct Split {
        const char *path, *directory, *base, *suffix;
    } splits[] = {
        {"name.txt", "", "name", "txt"},
        {"/a/b/name", "/a/b", "name", ""},
        {"/a/b/x.tar.gz", "/a/b", "x", "gz"},
        {"./y.z", ".", "y", "z"},
        {"", "", "", ""},
    };
    for (const Split &c : splits) {
        SCOPED_TRACE(c.path);
        // The question marks show that every output is written, even when the result is an empty
        // string.
        QString directory = QStringLiteral("?"), base = QStringLiteral("?"), suffix = QStringLiteral("?");
        splitFilePath(QLatin1String(c.path), &directory, &base, &suffix);
        EXPECT_EQ(directory, QLatin1String(c.directory));
        EXPECT_EQ(base, QLatin1String(c.base));
        EXPECT_EQ(suffix, QLatin1String(c.suffix));
    }
    // Each output may be left out by passing null.
    splitFilePath(QStringLiteral("a/b.c"), nullptr, nullptr, nullptr);

    // The name is cut at its first dot before the new suffix is added: "x.tar.gz" with "txt" in
    // "/d" becomes "/d/x.txt". An empty suffix adds no dot, an absolute name ignores the
    // directory, and a slash at the end of the directory is not doubled.
    struct Compose {
        const char *name, *directory, *suffix, *result;
    } composes[] = {
        {"x.tar.gz", "/d", "txt", "/d/x.txt"},
        {"x.a", "/d", "", "/d/x"},
        {"x.a", "", "b", "x.b"},
        {"/abs/x.a", "/d", "b", "/abs/x.b"},
        {"sub/x.a", "/d", "b", "/d/sub/x.b"},
        {"x", "/d/", "b", "/d/x.b"},
    };
    for (const Compose &c : composes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(composeFilePath(QLatin1String(c.name), QLatin1String(c.directory), QLatin1String(c.suffix)),
                  QLatin1String(c.result));
    }
}

TEST(PathFunctions, CheckPathGivesOneCodePerProblem)
{
    Tree t;
    const QString missing = t.path("gone");
    // An empty path is reported before any other problem, whatever is asked for. A path of the
    // wrong kind is refused even when it need not exist, while an absent one is an error only when
    // it must exist, even if it should also be writable.
    struct Case {
        const char *name;
        QString path;
        bool mustExist, wantDirectory, writable;
        int status;
    } cases[] = {
        {"empty", QString(), false, false, false, PathEmpty},
        {"empty even when a directory is wanted", QString(), true, true, true, PathEmpty},
        {"directory where a file is wanted", t.sub, false, false, false, NotAFile},
        {"file where a directory is wanted", t.file, true, true, false, NotADirectory},
        {"missing, need not exist", missing, false, false, false, PathOk},
        {"missing, need not exist, directory", missing, false, true, true, PathOk},
        {"missing file", missing, true, false, false, FileMissing},
        {"missing directory", missing, true, true, false, DirectoryMissing},
        {"file", t.file, true, false, true, PathOk},
        {"directory", t.sub, true, true, true, PathOk},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkPath(c.path, c.mustExist, c.wantDirectory, c.writable), c.status);
    }
    EXPECT_TRUE(fileExists(t.file));
    // Despite the name, an existing folder counts too.
    EXPECT_TRUE(fileExists(t.sub));
    EXPECT_FALSE(fileExists(missing));
    EXPECT_FALSE(fileExists(QString()));

    // A file on a read-only file system (as root nothing else is read-only).
    const QString readOnly = QStringLiteral("/proc/sys/kernel/ostype");
    // The check depends on the system, so it is skipped where this file is absent or can be
    // written. The same path passes as soon as writing is not asked for.
    if (QFileInfo(readOnly).isFile() && !QFileInfo(readOnly).isWritable()) {
        EXPECT_EQ(checkPath(readOnly, true, false, true), NotWritable);
        EXPECT_EQ(checkPath(readOnly, true, false, false), PathOk);
    }
}

TEST(PathFunctions, ReportPathErrorExplainsEachCode)
{
    PathBoxes boxes;
    // Codes without a text of their own, such as 99, share the general message. The last two cases
    // open no box: one has no error to report, the other has the showing switched off.
    struct Case {
        int status;
        bool show;
        const char *text; // nullptr: no box
    } cases[] = {
        {PathEmpty, true, "Please enter a valid file name."},
        {NotWritable, true, "Please enter a valid file name."},
        {99, true, "Please enter a valid file name."},
        {FileMissing, true, "File \"/p\" does not exist."},
        {DirectoryMissing, true, "Directory \"/p\" does not exist."},
        {NotAFile, true, "\"/p\" is a directory but should be a file."},
        {NotADirectory, true, "\"/p\" is a file but should be a directory."},
        {PathOk, true, nullptr},
        {FileMissing, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        // The calls are cleared for each case, so the size check below covers one report only.
        boxes.calls.clear();
        reportPathError(QStringLiteral("/p"), c.status, c.show);
        if (!c.text) {
            EXPECT_TRUE(boxes.calls.isEmpty());
            continue;
        }
        ASSERT_EQ(boxes.calls.size(), 1);
        EXPECT_EQ(boxes.calls[0].title, QStringLiteral("alert"));
        EXPECT_EQ(boxes.calls[0].text, QLatin1String(c.text));
        EXPECT_EQ(boxes.calls[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

TEST(PathFunctions, DialogsStartInTheNearestExistingFolder)
{
    Tree t;
    // The folder to fall back on when neither the path nor its parent can be used.
    const QString cwd = QDir::currentPath();
    // Only the direct parent is tried. For "gone/new.smf" the parent "gone" is missing, so the
    // result is the current directory and not the existing folder above it.
    struct Case {
        const char *name;
        QString path, result;
        bool found;
    } cases[] = {
        {"empty", QString(), cwd, false},
        {"existing folder", t.sub, t.sub, true},
        {"missing file in an existing folder", t.path("new.smf"), t.dir.path(), true},
        {"existing file", t.file, t.dir.path(), true},
        {"missing folder", t.path("gone/new.smf"), cwd, false},
        {"bare name", QStringLiteral("new.smf"), cwd, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so a flag that is not written makes the
        // check fail.
        bool found = !c.found;
        EXPECT_EQ(dialogStartPath(c.path, &found), c.result);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(dialogStartPath(c.path), c.result);
    }
    EXPECT_EQ(currentDirFilePath(QString()), cwd);
    // An absolute path is returned as it is; only relative and empty ones are completed with the
    // current directory.
    EXPECT_EQ(currentDirFilePath(QStringLiteral("/abs/x")), QStringLiteral("/abs/x"));
    EXPECT_EQ(currentDirFilePath(QStringLiteral("rel/x")), cwd + QStringLiteral("/rel/x"));
}

TEST(PathFunctions, ConfirmReplaceQuotesEveryPath)
{
    PathBoxes boxes;
    // The box would answer Cancel, so the Ok for an empty list can only come from the function
    // itself, which has nothing to ask.
    boxes.answer = QMessageBox::Cancel;
    EXPECT_EQ(confirmReplaceFiles({}), QMessageBox::Ok);
    EXPECT_TRUE(boxes.calls.isEmpty());

    struct Case {
        QStringList paths;
        const char *text;
    } cases[] = {
        {{QStringLiteral("/a")}, "Replace existing file \"/a\"?"},
        {{QStringLiteral("/a"), QStringLiteral("/b")}, "Replace existing files \"/a\", \"/b\"?"},
        {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
         "Replace existing files \"a\", \"b\", \"c\"?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        boxes.calls.clear();
        // The user's answer is passed through. One path gives the singular wording, several are
        // quoted one by one and joined with commas.
        EXPECT_EQ(confirmReplaceFiles(c.paths), QMessageBox::Cancel);
        ASSERT_EQ(boxes.calls.size(), 1);
        EXPECT_EQ(boxes.calls[0].title, QStringLiteral("confirmation"));
        EXPECT_EQ(boxes.calls[0].text, QLatin1String(c.text));
        EXPECT_EQ(boxes.calls[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }
    boxes.answer = QMessageBox::Ok;
    EXPECT_EQ(confirmReplaceFile(QStringLiteral("/a")), QMessageBox::Ok);
}

TEST(FileFilter, ConstructionClampsTheIndexAndNamesEveryFilter)
{
    // An index outside the list, too high or negative, becomes the last filter: both 5 and -3 give
    // 1 with two filters. Without filters there is no valid index, which is shown as -1.
    struct Case {
        const char *name;
        QStringList filters, names;
        int index, expected;
    } cases[] = {
        {"index past the end", kSmfFilters, kSmfNames, 5, 1},
        {"negative index", kSmfFilters, kSmfNames, -3, 1},
        {"valid index", kSmfFilters, kSmfNames, 0, 0},
        {"no filters", {}, {}, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QZOVFileFilter filter(nullptr, c.filters, c.names, QString(), c.index);
        EXPECT_EQ(filter.index(), c.expected);
        EXPECT_EQ(filter.names().size(), c.filters.size());
        // There is one path per filter from the start, all of them empty.
        EXPECT_EQ(filter.paths(), QStringList(c.filters.size(), QString()));
    }
    // Two filters with a single name: the second gets "Unknown", so names and filters always pair
    // up.
    QZOVFileFilter unnamed(nullptr, kSmfFilters, {QStringLiteral("SMF file")}, QString(), 0);
    EXPECT_EQ(unnamed.dialogFilter(), QStringLiteral("SMF file (*.smf);;Unknown (*)"));

    // A filter object without filters has to answer every call: it restricts nothing, returns
    // empty texts, and ignores paths and indexes set on it.
    QZOVFileFilter none(nullptr, {}, {}, QString(), 0);
    EXPECT_EQ(none.dialogFilter(), QString());
    EXPECT_EQ(none.selectedFilter(), QString());
    EXPECT_EQ(none.indexOfFilter(QStringLiteral("All files (*)")), -1);
    EXPECT_TRUE(none.accepts(QStringLiteral("a.txt")));
    EXPECT_EQ(none.filterPath(0), QString());
    none.setFilterPath(QStringLiteral("/x"), -2);
    none.setIndex(0);
    EXPECT_EQ(none.index(), -1);
}

TEST(FileFilter, FilterTextsIndexesAndAcceptedNames)
{
    QZOVFileFilter filter(nullptr, kSmfFilters, kSmfNames, QString(), 0);
    EXPECT_EQ(filter.dialogFilter(), QStringLiteral("SMF file (*.smf);;All files (*)"));
    EXPECT_EQ(filter.selectedFilter(), QStringLiteral("SMF file (*.smf)"));
    EXPECT_EQ(filter.indexOfFilter(QStringLiteral("All files (*)")), 1);
    // The whole dialog text has to match, including the pattern in brackets; the name alone is not
    // found.
    EXPECT_EQ(filter.indexOfFilter(QStringLiteral("All files")), -1);
    EXPECT_EQ(filter.indexOfFilter(QString()), 0);

    // Only the last suffix of the file name counts, in either case of letters. "a.smf.txt" is
    // refused, and "dir.smf/x" is accepted because "x" itself has no suffix and such names pass.
    struct Case {
        int index;
        const char *name;
        bool accepted;
    } cases[] = {
        {0, "a.smf", true},    {0, "/x/A.SMF", true}, {0, "a.Smf", true},   {0, "a.txt", false},
        {0, "a.smf.txt", false}, {0, "noext", true},  {0, "dir.smf/x", true}, {1, "a.txt", true},
        {1, "noext", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        filter.setIndex(c.index);
        EXPECT_EQ(filter.accepts(QLatin1String(c.name)), c.accepted);
    }

    // One filter may hold several patterns separated by any run of blanks and tabs, and a pattern
    // in capitals matches a name in small letters as well.
    QZOVFileFilter fonts(nullptr, {QStringLiteral(" *.otf \t *.TTF ")}, {QStringLiteral("Fonts")}, QString(), 0);
    EXPECT_TRUE(fonts.accepts(QStringLiteral("a.ttf")));
    EXPECT_TRUE(fonts.accepts(QStringLiteral("a.OTF")));
    EXPECT_FALSE(fonts.accepts(QStringLiteral("a.ttc")));
    // A filter made of blanks holds no pattern, and so restricts nothing.
    QZOVFileFilter blank(nullptr, {QStringLiteral("  ")}, {QStringLiteral("Blank")}, QString(), 0);
    EXPECT_TRUE(blank.accepts(QStringLiteral("a.ttc")));

    // -1 keeps a valid index and repairs an invalid one.
    filter.setIndex(1);
    filter.setIndex(-1);
    EXPECT_EQ(filter.index(), 1);
    // Index 7 is past the end and becomes the last filter, 1.
    filter.setIndex(7);
    EXPECT_EQ(filter.index(), 1);

    // -2 sets the path of every filter and -1 that of the current one. An index past the end, such
    // as 2 here, is ignored when setting and gives an empty path when reading.
    filter.setFilterPath(QStringLiteral("/all"), -2);
    EXPECT_EQ(filter.paths(), QStringList({QStringLiteral("/all"), QStringLiteral("/all")}));
    filter.setIndex(0);
    filter.setFilterPath(QStringLiteral("/current"), -1);
    filter.setFilterPath(QStringLiteral("/one"), 1);
    filter.setFilterPath(QStringLiteral("/bad"), 2);
    EXPECT_EQ(filter.filterPath(), QStringLiteral("/current"));
    EXPECT_EQ(filter.filterPath(1), QStringLiteral("/one"));
    EXPECT_EQ(filter.filterPath(2), QString());
}

namespace {

// Adds a simulated restart to the base fixture. Tests call reopen between writing and reading
// whenever the stored form matters.
struct DialogItems : PivraAppTest {
    // Writes the store out and reads it back from a fresh folder, as at the
    // next start: only then do values come back in the form the file gives.
    std::unique_ptr<QTemporaryDir> reread;
    void reopen()
    {
        // The store has to be let go first, so that the files on disk are complete when they are
        // copied and no open store goes on using the old folder.
        QZOVSettings::release();
        auto next = std::make_unique<QTemporaryDir>();
        // The first call copies from the base fixture's folder, later ones from the copy made
        // last, so several restarts in one test build on each other.
        const QString root = reread ? reread->path() : config.path();
        QDirIterator current(root, {QStringLiteral("*.conf")}, QDir::Files, QDirIterator::Subdirectories);
        while (current.hasNext()) {
            const QString file = current.next();
            // The path below the root is kept in the copy, because the settings are looked up
            // again under the same relative name.
            const QString relative = QDir(root).relativeFilePath(file);
            QDir(next->path()).mkpath(QFileInfo(relative).path());
            ASSERT_TRUE(QFile::copy(file, next->filePath(relative)));
        }
        // Replacing the pointer deletes the previous copy, which is why this waits until all files
        // have been taken from it.
        reread = std::move(next);
        // The new path applies to settings objects created from now on, so this works only with
        // the store released above.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, reread->path());
    }
};

} // namespace

TEST_F(DialogItems, FilterPathsAreKeptAsLongAsTheFilterList)
{
    const QString key = QStringLiteral("/test/filter");
    QZOVFileFilter three(nullptr, {QStringLiteral("*.a"), QStringLiteral("*.b"), QStringLiteral("*.c")},
                         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, key, 2);
    three.setFilterPath(QStringLiteral("/p0"), 0);
    three.setFilterPath(QStringLiteral("/p1"), 1);
    three.setFilterPath(QStringLiteral("/p2"), 2);
    three.writeSettings();
    EXPECT_EQ(QZOVSettings::value(key + QStringLiteral("/class")).toString(), QStringLiteral("QZOVFileFilter"));
    reopen();

    QZOVFileFilter two(nullptr, kSmfFilters, kSmfNames, key, 0);
    two.readSettings();
    // The third stored path has no filter to belong to in this object and is dropped.
    EXPECT_EQ(two.paths(), QStringList({QStringLiteral("/p0"), QStringLiteral("/p1")}));
    // The index read back is kept as stored; its users check it.
    EXPECT_EQ(two.index(), 2);
    // Index 2 points past the two filters. Until it is repaired no filter is selected, and every
    // name is accepted.
    EXPECT_EQ(two.selectedFilter(), QString());
    EXPECT_TRUE(two.accepts(QStringLiteral("a.txt")));
    // Passing -1 repairs the index: 2 is out of range for two filters and becomes the last one, 1.
    two.setIndex(-1);
    EXPECT_EQ(two.index(), 1);

    // One path comes back from the text file as a plain string.
    QZOVFileFilter one(nullptr, {QStringLiteral("*.a")}, {QStringLiteral("A")}, key, 0);
    one.readSettings();
    // Writes back a list of one path, which is the case where the text file no longer shows that
    // it was a list.
    one.writeSettings();
    reopen();
    QZOVFileFilter four(nullptr, {QStringLiteral("*.a"), QStringLiteral("*.b"), QStringLiteral("*.c"),
                                  QStringLiteral("*.d")},
                        {}, key, 0);
    four.readSettings();
    // The single string fills the first place and the other three are padded with empty paths, so
    // the list is again as long as the filter list.
    EXPECT_EQ(four.paths(), QStringList({QStringLiteral("/p0"), QString(), QString(), QString()}));
    EXPECT_EQ(takeMessages(), "");
}

TEST_F(DialogItems, StoredValuesOfAnotherTypeReadAsTheDefault)
{
    const QString key = QStringLiteral("/test/typed");
    // Without the matching class entry the values below would not be read at all, and every case
    // would just show the defaults.
    QZOVSettings::setValue(key + QStringLiteral("/class"), QStringLiteral("QZOVFileFilter"));
    // Index and paths are judged separately: in the first case "abc" leaves the index at 0 while
    // both paths are taken. The text "1" counts as a number, but true and 1.5 do not, and numbers
    // are not taken as paths. A single text fills the first place and empties the second.
    struct Case {
        const char *name;
        QVariant index, paths;
        int expectedIndex;
        QStringList expectedPaths;
    } cases[] = {
        {"text index", QStringLiteral("abc"), QStringList{QStringLiteral("/a"), QStringLiteral("/b")}, 0,
         {QStringLiteral("/a"), QStringLiteral("/b")}},
        {"number as text", QStringLiteral("1"), QStringLiteral("/one"), 1, {QStringLiteral("/one"), QString()}},
        {"bool index, number paths", true, 42, 0, {QStringLiteral("/d0"), QStringLiteral("/d1")}},
        {"list of numbers", 1.5, QVariantList{1, 2}, 0, {QStringLiteral("/d0"), QStringLiteral("/d1")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QZOVSettings::setValue(key + QStringLiteral("/index"), c.index);
        QZOVSettings::setValue(key + QStringLiteral("/paths"), c.paths);
        QZOVFileFilter filter(nullptr, kSmfFilters, kSmfNames, key, 0);
        // These paths tell the two outcomes apart: refused values leave /d0 and /d1, accepted ones
        // replace them.
        filter.setFilterPath(QStringLiteral("/d0"), 0);
        filter.setFilterPath(QStringLiteral("/d1"), 1);
        filter.readSettings();
        EXPECT_EQ(filter.index(), c.expectedIndex);
        EXPECT_EQ(filter.paths(), c.expectedPaths);
    }
}

TEST_F(DialogItems, SettingsOfAnotherClassAreNotRead)
{
    const QString key = QStringLiteral("/pathsel/shared");
    // Without a settings key the class check fails for both arguments, and writing must do
    // nothing.
    QZOVFileFilter keyless(nullptr, kSmfFilters, kSmfNames, QString(), 0);
    EXPECT_FALSE(keyless.checkSettingsClass(0));
    EXPECT_FALSE(keyless.checkSettingsClass(1));
    keyless.writeSettings();

    // A new key has nothing to read and says nothing.
    QZOVFileFilter fresh(nullptr, kSmfFilters, kSmfNames, key, 1);
    EXPECT_FALSE(fresh.checkSettingsClass(0));
    EXPECT_TRUE(fresh.checkSettingsClass(1));

    QZOVPathSelStandard selector(nullptr, kSmfFilters, kSmfNames, 0, key, QStringLiteral("/kept"));
    // Leaves the selector's class name under the shared key, which makes the filter's later reads
    // fail.
    selector.writeSettings();
    // Stores an index the filter could read. Its own index staying at 1 proves that it stops at
    // the class entry.
    QZOVSettings::setValue(key + QStringLiteral("/index"), 0);

    // Reading twice shows that the warning comes each time and not just once.
    for (int read = 0; read < 2; ++read) {
        fresh.readSettings();
        EXPECT_EQ(fresh.index(), 1);
        EXPECT_EQ(takeMessages(), "[WARNING] Failed to read QZOVPathSelStandard settings with key "
                                  "/pathsel/shared into QZOVFileFilter object.\n");
    }

    // A collector warns at the selector level and again at its own.
    QLineEdit field;
    QZOVPathColEdit collector(nullptr, &field, kSmfFilters, kSmfNames, 0, key, QStringLiteral("/start"));
    collector.readSettings();
    EXPECT_EQ(collector.startPath(), QStringLiteral("/start"));
    const std::string warning = "[WARNING] Failed to read QZOVPathSelStandard settings with key /pathsel/shared "
                                "into QZOVPathColEdit object.\n";
    // The two warnings are identical, since both levels name the collector as the object being
    // read into.
    EXPECT_EQ(takeMessages(), warning + warning);

    // Writing its own settings replaces the class entry.
    collector.writeSettings();
    selector.readSettings();
    EXPECT_EQ(selector.startPath(), QStringLiteral("/kept"));
    EXPECT_EQ(takeMessages(), "[WARNING] Failed to read QZOVPathColEdit settings with key /pathsel/shared "
                              "into QZOVPathSelStandard object.\n");
}

TEST_F(DialogItems, StandardSelectorAsksEveryTimeAndForgetsNothingOnCancel)
{
    Tree t;
    QZOVPathSelStandard selector(nullptr, kSmfFilters, kSmfNames, QZOVPathSelector::SinglePath,
                                 QStringLiteral("/pathsel/bmp"), t.path("new.smf"));
    // A selector given filter lists makes its own filter object and owns it. Its settings live
    // under the selector's key with "/filter" added.
    EXPECT_TRUE(selector.ownsFilter());
    EXPECT_EQ(selector.filter()->settingsKey(), QStringLiteral("/pathsel/bmp/filter"));

    // The scripted dialog returns this name and reports the second filter as picked, so the
    // selector has to take over both: the path as its new start path and the filter index 1.
    dialogs->openName = t.file;
    dialogs->pickFilter = QStringLiteral("All files (*)");
    EXPECT_EQ(selector.currentPath(), t.file);
    ASSERT_EQ(dialogs->calls.size(), 1);
    // A missing file in an existing folder: the dialog starts at the name itself.
    EXPECT_EQ(dialogs->calls[0].directory, t.path("new.smf"));
    EXPECT_EQ(dialogs->calls[0].caption, QString());
    EXPECT_EQ(dialogs->calls[0].filter, QStringLiteral("SMF file (*.smf);;All files (*)"));
    EXPECT_EQ(dialogs->calls[0].preselected, QStringLiteral("SMF file (*.smf)"));
    EXPECT_EQ(selector.filter()->index(), 1);
    EXPECT_EQ(selector.startPath(), t.file);

    // An empty answer means cancelled: no path is delivered, but the start path stays, and the
    // next dialog opens at the last file.
    dialogs->openName.clear();
    EXPECT_EQ(selector.currentPath(), QString());
    ASSERT_EQ(dialogs->calls.size(), 2);
    EXPECT_EQ(dialogs->calls[1].directory, t.file);
    EXPECT_EQ(selector.startPath(), t.file);
    // Counting the paths opens the dialog too, which is why a third call is recorded. Asking for
    // the count has a visible effect in this class.
    EXPECT_EQ(selector.pathCount(), 0);
    EXPECT_EQ(dialogs->calls.size(), 3);

    // Several files in the modes of several paths, delivered one by one.
    QZOVPathSelStandard several(nullptr, selector.filter(), QZOVPathSelector::SelectedPaths, QString(), t.sub);
    // This selector borrows the filter of the first one and must not delete it, so the first has
    // to outlive it.
    EXPECT_FALSE(several.ownsFilter());
    dialogs->openNames = {t.file, t.path("b.smf")};
    QStringList delivered;
    // The required order: beginPaths asks and collects, nextPath stays above 0 while there is an
    // entry, currentEntry reads it, and advancePath moves on.
    for (several.beginPaths(); several.nextPath() > 0; several.advancePath())
        delivered.append(several.currentEntry());
    EXPECT_EQ(delivered, dialogs->openNames);
    EXPECT_EQ(dialogs->calls.last().directory, t.sub);
    EXPECT_EQ(several.pathCount(), 2);
    // Of several chosen files, the first becomes the start path.
    EXPECT_EQ(several.startPath(), t.file);
    // Keyless: nothing is written.
    several.writeSettings();
    // With an empty key the class entry would have ended up under "/class", so its absence shows
    // that nothing was written.
    EXPECT_FALSE(QZOVSettings::contains(QStringLiteral("/class")));

    // The place and the filter come back through the store.
    selector.filter()->setFilterPath(t.sub, 1);
    selector.writeSettings();
    reopen();
    // Created with an empty start path, so the file found after reading must have come from the
    // store.
    QZOVPathSelStandard next(nullptr, kSmfFilters, kSmfNames, 0, QStringLiteral("/pathsel/bmp"), QString());
    next.readSettings();
    EXPECT_EQ(next.startPath(), t.file);
    EXPECT_EQ(next.filter()->index(), 1);
    EXPECT_EQ(next.filter()->filterPath(1), t.sub);
    dialogs->openName.clear();
    next.currentPath();
    EXPECT_EQ(dialogs->calls.last().directory, t.file);
    EXPECT_EQ(dialogs->calls.last().preselected, QStringLiteral("All files (*)"));
    EXPECT_EQ(takeMessages(), "");
}

TEST_F(DialogItems, OutputPathIsCheckedAndLosesATrailingSlash)
{
    Tree t;
    PathBoxes boxes;
    QZOVPathSelStandard file(nullptr, kSmfFilters, kSmfNames, QZOVPathSelector::SinglePath, QString(), t.file);
    // The start path follows the dialog's answer as it was given, even when the result is empty or
    // loses its slash: "new/" is delivered as "new" but remembered as "new/".
    struct Case {
        const char *name;
        QString chosen, result;
        bool confirm;
    } cases[] = {
        {"new file", t.path("out.smf"), t.path("out.smf"), false},
        {"existing file, confirmed", t.file, t.file, true},
        {"existing directory", t.sub, QString(), false},
        {"trailing slash", t.path("new/"), t.path("new"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->saveName = c.chosen;
        EXPECT_EQ(file.outputPath(c.confirm), c.result);
        // When no confirmation is wanted, the dialog's own overwrite question is switched off as
        // well.
        EXPECT_EQ(dialogs->calls.last().options.testFlag(QFileDialog::DontConfirmOverwrite), !c.confirm);
        EXPECT_EQ(file.startPath(), c.chosen);
    }
    // Problems are reported only when asked for.
    EXPECT_TRUE(boxes.calls.isEmpty());
    // The second argument is false, so the flag is added without being applied to the present
    // selection. From now on a refused path opens a box.
    file.addFlags(QZOVPathSelector::ReportPathErrors, false);
    dialogs->saveName = t.sub;
    EXPECT_EQ(file.outputPath(false), QString());
    ASSERT_EQ(boxes.calls.size(), 1);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("\"%1\" is a directory but should be a file.").arg(t.sub));

    dialogs->saveName.clear();
    EXPECT_EQ(file.outputPath(false), QString());
    // Cancelling leaves the start path at the last answer, even though that one had been refused.
    EXPECT_EQ(file.startPath(), t.sub);

    // A folder in the modes of several paths.
    QZOVPathSelStandard folder(nullptr, nullptr, QZOVPathSelector::SelectedPaths | QZOVPathSelector::ReportPathErrors,
                               QString(), t.file);
    dialogs->directoryName = t.sub + QLatin1Char('/');
    EXPECT_EQ(folder.outputPath(false), t.sub);
    // The start path names a file, so the folder dialog opens in the folder that contains it.
    EXPECT_EQ(dialogs->calls.last().directory, t.dir.path());
    EXPECT_TRUE(dialogs->calls.last().options.testFlag(QFileDialog::ShowDirsOnly));
    // An output folder has to exist already, unlike an output file, which may be new.
    dialogs->directoryName = t.path("gone");
    EXPECT_EQ(folder.outputPath(false), QString());
    ASSERT_EQ(boxes.calls.size(), 2);
    EXPECT_EQ(boxes.calls[1].text, QStringLiteral("Directory \"%1\" does not exist.").arg(t.path("gone")));
}

TEST_F(DialogItems, FlagsAndSelectionChangeOnlyWhenTheyShould)
{
    QZOVPathSelStandard selector(nullptr, nullptr, QZOVPathSelector::SinglePath, QString(), QStringLiteral("/s"));
    // Selecting everything has no effect while the selector is in single path mode.
    selector.setAllSelected(true, 1);
    EXPECT_FALSE(selector.allSelected());
    selector.selectAll();
    EXPECT_FALSE(selector.allSelected());

    // An empty start path clears only the selected path; a no-op setFlags
    // or addFlags leaves it cleared.
    selector.setStartPath(QString());
    EXPECT_EQ(selector.selectedPath(), QString());
    EXPECT_EQ(selector.startPath(), QStringLiteral("/s"));
    // The three calls change no flag: the mode is already set and the removed flag was not there.
    // The selected path would come back if they applied anything.
    selector.setFlags(QZOVPathSelector::SinglePath, true);
    selector.addFlags(QZOVPathSelector::SinglePath, true);
    selector.removeFlags(QZOVPathSelector::ReportPathErrors, true);
    EXPECT_EQ(selector.selectedPath(), QString());
    selector.addFlags(QZOVPathSelector::SelectedPaths, true);
    EXPECT_EQ(selector.mode(), QZOVPathSelector::SelectedPaths);

    // The second argument decides here: 2 leaves the selection off, 1 switches it on.
    selector.setAllSelected(true, 2);
    EXPECT_FALSE(selector.allSelected());
    selector.setAllSelected(true, 1);
    EXPECT_TRUE(selector.allSelected());
    selector.deselect();
    EXPECT_FALSE(selector.allSelected());
    selector.selectAll();
    EXPECT_TRUE(selector.allSelected());
    // Changing the mode with apply switches the selection off.
    selector.setFlags(QZOVPathSelector::AllPaths, true);
    EXPECT_FALSE(selector.allSelected());
    // The dialog delivers no files, yet beginPaths selects everything in this mode, and deselect
    // cannot undo that.
    dialogs->openNames.clear();
    selector.beginPaths();
    EXPECT_TRUE(selector.allSelected());
    selector.deselect();
    EXPECT_TRUE(selector.allSelected());
    // Without apply the mode drops back to a single path but the selection stays as it was, so the
    // two may disagree until something applies the flags.
    selector.removeFlags(QZOVPathSelector::AllPaths, false);
    EXPECT_TRUE(selector.allSelected());
    EXPECT_EQ(selector.mode(), QZOVPathSelector::SinglePath);

    // The path of each filter, when asked for.
    QZOVPathSelStandard perFilter(nullptr, kSmfFilters, kSmfNames, QZOVPathSelector::PerFilterPath, QString(),
                                  QString());
    // The start path is also stored with the filter that is current at that moment: /a.smf goes to
    // filter 0 and, after the switch, /b to filter 1.
    perFilter.setStartPath(QStringLiteral("/a.smf"));
    perFilter.filter()->setIndex(1);
    perFilter.setStartPath(QStringLiteral("/b"));
    EXPECT_EQ(perFilter.filter()->paths(), QStringList({QStringLiteral("/a.smf"), QStringLiteral("/b")}));
    // Clearing empties the selector's start path but leaves the path kept by the filter.
    perFilter.clearPath();
    EXPECT_EQ(perFilter.startPath(), QString());
    EXPECT_EQ(perFilter.filter()->filterPath(), QStringLiteral("/b"));
}

TEST_F(DialogItems, LineEditCollectorBrowsesSavesClearsAndRemembers)
{
    Tree t;
    const QString key = QStringLiteral("/pathsel/test");
    QLineEdit field;
    auto collector = std::make_unique<QZOVPathColEdit>(nullptr, &field, kSmfFilters, kSmfNames,
                                                       QZOVPathSelector::SinglePath, key, t.dir.path());
    // The collector disables the field, so the user changes the path through the buttons and not
    // by typing.
    EXPECT_FALSE(field.isEnabled());
    EXPECT_EQ(collector->entryCount(), 0);
    QSignalSpy triggered(collector.get(), &QZOVDialogItem::triggered);

    dialogs->openName.clear();
    collector->OnBrowse();
    // A cancelled browse changes nothing and therefore does not trigger. This differs from saving,
    // which triggers even then.
    EXPECT_EQ(triggered.size(), 0);
    EXPECT_EQ(dialogs->calls.last().directory, t.dir.path());

    dialogs->openName = t.file;
    collector->OnBrowse();
    EXPECT_EQ(triggered.size(), 1);
    EXPECT_EQ(field.text(), t.file);
    EXPECT_EQ(collector->entryCount(), 1);
    EXPECT_EQ(collector->indexOf(t.file), 0);
    // An empty text is not an entry, so looking for it gives -1 and not the position of an empty
    // field.
    EXPECT_EQ(collector->indexOf(QString()), -1);
    EXPECT_EQ(collector->currentPath(), t.file);
    EXPECT_EQ(collector->outputPath(false), t.file);

    // The filter decides what addPath takes.
    collector->addPath(t.path("notes.txt"), true);
    EXPECT_EQ(field.text(), t.file);
    // Only the name is tested when a path is added; the file need not exist. Delivering it is
    // stricter.
    collector->addPath(t.path("other.smf"), true);
    EXPECT_EQ(field.text(), t.path("other.smf"));
    // A path that is not a file is not delivered.
    EXPECT_EQ(collector->currentPath(), QString());
    collector->addPath(t.file, true);

    // The collector holds one path at most, so clearing it and removing the current entry have to
    // give the same result.
    for (auto clear : {&QZOVPathCollector::OnClear, &QZOVPathCollector::OnRemove}) {
        collector->addPath(t.file, true);
        const int before = int(triggered.size());
        (collector.get()->*clear)();
        EXPECT_EQ(triggered.size(), before + 1);
        EXPECT_EQ(field.text(), QString());
        EXPECT_EQ(collector->currentPath(), QString());
        // Emptying the field leaves the start path, and outputPath falls back on it when no path
        // is shown.
        EXPECT_EQ(collector->startPath(), t.file);
        EXPECT_EQ(collector->outputPath(false), t.file);
    }

    // Saving asks without the overwrite question and always triggers.
    const int saves = int(triggered.size());
    dialogs->saveName = t.path("fresh.smf");
    collector->browseSavePath();
    EXPECT_EQ(dialogs->calls.last().options.testFlag(QFileDialog::DontConfirmOverwrite), true);
    EXPECT_EQ(field.text(), t.path("fresh.smf"));
    dialogs->saveName.clear();
    collector->browseSavePath();
    EXPECT_EQ(field.text(), t.path("fresh.smf"));
    // Both saves triggered, the confirmed one and the cancelled one, although the second changed
    // nothing.
    EXPECT_EQ(triggered.size(), saves + 2);

    // A save path that does not exist yet survives only as the start path.
    collector->writeSettings();
    EXPECT_EQ(QZOVSettings::value(key + QStringLiteral("/startpath")).toString(), t.path("fresh.smf"));
    reopen();
    QLineEdit field2;
    QZOVPathColEdit later(nullptr, &field2, kSmfFilters, kSmfNames, 0, key, QString());
    later.readSettings();
    // The stored path names a file that does not exist, so it is not shown, yet outputPath still
    // returns it from the start path.
    EXPECT_EQ(field2.text(), QString());
    EXPECT_EQ(later.outputPath(false), t.path("fresh.smf"));

    // An existing file comes back in the line edit.
    collector->addPath(t.file, true);
    collector->writeSettings();
    reopen();
    QLineEdit field3;
    QZOVPathColEdit again(nullptr, &field3, kSmfFilters, kSmfNames, 0, key, QString());
    again.readSettings();
    EXPECT_EQ(field3.text(), t.file);
    EXPECT_EQ(again.currentPath(), t.file);
    EXPECT_EQ(takeMessages(), "");

    // The dialog may delete its field first.
    auto owned = std::make_unique<QLineEdit>();
    QZOVPathColEdit orphan(nullptr, owned.get(), kSmfFilters, kSmfNames, 0, QString(), QString());
    orphan.addPath(t.file, true);
    // Deletes the field while the collector still refers to it. After that the collector must act
    // as if it were empty, and clearing it must not touch the field.
    owned.reset();
    EXPECT_EQ(orphan.currentPath(), QString());
    EXPECT_EQ(orphan.entryCount(), 0);
    orphan.OnClear();
}

TEST_F(DialogItems, LineEditCollectorReportsAShownPathThatIsNoFile)
{
    Tree t;
    PathBoxes boxes;
    QLineEdit field;
    // Without filters every name is accepted, so paths that cannot be delivered get into the field
    // and the error reports can be tested.
    QZOVPathColEdit collector(nullptr, &field, {}, {}, QZOVPathSelector::ReportPathErrors, QString(), QString());
    collector.addPath(t.path("gone.smf"), true);
    EXPECT_EQ(collector.currentPath(), QString());
    ASSERT_EQ(boxes.calls.size(), 1);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("File \"%1\" does not exist.").arg(t.path("gone.smf")));
    collector.addPath(t.sub, true);
    EXPECT_EQ(collector.currentPath(), QString());
    ASSERT_EQ(boxes.calls.size(), 2);
    EXPECT_EQ(boxes.calls[1].text, QStringLiteral("\"%1\" is a directory but should be a file.").arg(t.sub));
    // Removing a path that is not shown keeps the shown one.
    collector.editEntries(QZOVPathSelector::RemovePath, t.file, true);
    EXPECT_EQ(field.text(), t.sub);
    collector.editEntries(QZOVPathSelector::RemovePath, t.sub, true);
    EXPECT_EQ(field.text(), QString());
}

TEST_F(DialogItems, StartPathsComeBackFromTheTextFileAsWritten)
{
    const QString key = QStringLiteral("/pathsel/odd");
    // Commas, semicolons, equals signs and a leading @ have a meaning of their own in the settings
    // file, and "12" looks like a number. Each has to come back as the same text.
    const QString paths[] = {QStringLiteral("/a, b/c.smf"), QStringLiteral("@Invalid()"), QStringLiteral("/x=y;z"),
                             QStringLiteral("12")};
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        QZOVPathSelStandard written(nullptr, kSmfFilters, kSmfNames, 0, key, path);
        written.writeSettings();
        reopen();
        // The default differs from every tested path, so a value that was not read back shows at
        // once.
        QZOVPathSelStandard read(nullptr, kSmfFilters, kSmfNames, 0, key, QStringLiteral("/default"));
        read.readSettings();
        EXPECT_EQ(read.startPath(), path);
    }
    // A list where one path belongs reads as the default.
    QZOVSettings::setValue(key + QStringLiteral("/startpath"), QStringList{QStringLiteral("/a"), QStringLiteral("/b")});
    QZOVPathSelStandard listed(nullptr, kSmfFilters, kSmfNames, 0, key, QStringLiteral("/default"));
    listed.readSettings();
    EXPECT_EQ(listed.startPath(), QStringLiteral("/default"));
}

TEST_F(DialogItems, CollectorsTakePathsFromOtherSelectorsThroughTheirFilter)
{
    Tree t;
    const QString text = t.path("notes.txt");
    // The temporary object creates an empty file and closes it at the end of the statement.
    QFile(text).open(QIODevice::WriteOnly);
    QLineEdit field;
    QZOVPathColEdit collector(nullptr, &field, kSmfFilters, kSmfNames, 0, QString(), t.dir.path());

    QZOVPathSelStandard source(nullptr, nullptr, QZOVPathSelector::SelectedPaths, QString(), t.dir.path());
    // The source has no filter and offers both files, but the collector's own filter lets only the
    // .smf one through.
    dialogs->openNames = {t.file, text};
    EXPECT_TRUE(collector.addPaths(&source, true));
    EXPECT_EQ(field.text(), t.file);
    dialogs->openNames = {text};
    // Nothing passes the filter, so the call returns false and the field keeps its path.
    EXPECT_FALSE(collector.addPaths(&source, true));
    EXPECT_EQ(field.text(), t.file);

    dialogs->saveName = t.path("out.txt");
    EXPECT_FALSE(collector.addSavePath(&source, false, true));
    QZOVPathSelStandard saver(nullptr, nullptr, QZOVPathSelector::SinglePath, QString(), t.dir.path());
    // The name passes the dialog but not the collector's filter, so it is refused. Confirmation
    // was asked for this time, so the dialog keeps its overwrite question.
    EXPECT_FALSE(collector.addSavePath(&saver, true, true));
    EXPECT_FALSE(dialogs->calls.last().options.testFlag(QFileDialog::DontConfirmOverwrite));
    dialogs->saveName = t.path("out.smf");
    EXPECT_TRUE(collector.addSavePath(&saver, false, true));
    EXPECT_EQ(field.text(), t.path("out.smf"));

    // What the user picks in the collector's own dialog is taken as it is.
    dialogs->openName = text;
    // Without a source the collector opens its own dialog. The text file is then shown although
    // the preselected filter would refuse it.
    EXPECT_TRUE(collector.addPaths(nullptr, true));
    EXPECT_EQ(field.text(), text);
    EXPECT_EQ(dialogs->calls.last().preselected, QStringLiteral("SMF file (*.smf)"));

    // OnSave asks for an output path and keeps it as the start path.
    QZOVPathSelStandard output(nullptr, kSmfFilters, kSmfNames, 0, QString(), t.file);
    QSignalSpy triggered(&output, &QZOVDialogItem::triggered);
    dialogs->saveName = t.path("saved.smf");
    output.OnSave();
    EXPECT_EQ(triggered.size(), 1);
    EXPECT_EQ(output.startPath(), t.path("saved.smf"));
    EXPECT_TRUE(dialogs->calls.last().options.testFlag(QFileDialog::DontConfirmOverwrite));
    dialogs->saveName.clear();
    // A cancelled save triggers as well. The start path survives, but the selected path is empty,
    // which is how a receiver can tell that nothing was chosen.
    output.OnSave();
    EXPECT_EQ(triggered.size(), 2);
    EXPECT_EQ(output.startPath(), t.path("saved.smf"));
    EXPECT_EQ(output.selectedPath(), QString());
}

// The layout file chooser: asked alone it offers the CHA filter and keeps
// its path when the dialog is cancelled; with the dialog's list it takes
// the list's path, and removing or clearing the list leaves it with the
// list's (now empty) path. Every button saves the path and triggers.
TEST_F(DialogItems, LayoutSelectorTakesTheChosenFileAndForgetsItWithTheList)
{
    Tree t;
    const QString key = QStringLiteral("/pathsel/layout");
    const QString cha = t.path("glyphs.cha");
    // Creates the empty layout file that the dialog will return.
    QFile(cha).open(QIODevice::WriteOnly);

    QZOVLayoutSelector alone(nullptr, key);
    QSignalSpy triggered(&alone, &QZOVDialogItem::triggered);
    dialogs->openName = cha;
    alone.OnBrowse();
    EXPECT_EQ(alone.path(), cha);
    EXPECT_TRUE(dialogs->calls.last().filter.contains(QStringLiteral("*.cha")));
    // The answer is empty from here on, so the next browse is a cancelled one.
    dialogs->openName.clear();
    alone.OnBrowse();
    EXPECT_EQ(alone.path(), cha);
    EXPECT_EQ(QZOVSettings::value(key + QStringLiteral("/path")).toString(), cha);
    // Without a list there is nothing to remove: the path stays.
    alone.OnRemove();
    EXPECT_EQ(alone.path(), cha);
    // One signal for each button pressed: the browse, the cancelled browse and the removal without
    // a list.
    EXPECT_EQ(triggered.size(), 3);
    reopen();
    QZOVLayoutSelector later(nullptr, key);
    later.readSettings();
    EXPECT_EQ(later.path(), cha);

    QLineEdit field;
    // The list has no settings key and so stores nothing itself; what is found under the layout
    // key comes from the layout selector.
    QZOVPathColEdit list(nullptr, &field, {QStringLiteral("*.cha")}, {QStringLiteral("CHA")},
                         QZOVPathSelector::SinglePath, QString(), t.dir.path());
    for (auto edit : {&QZOVLayoutSelector::OnRemove, &QZOVLayoutSelector::OnClear}) {
        // A new selector is made for each button, while the list is shared and was left empty by
        // the round before.
        QZOVLayoutSelector withList(nullptr, key, &list);
        QSignalSpy edits(&withList, &QZOVDialogItem::triggered);
        dialogs->openName = cha;
        withList.OnBrowse();
        EXPECT_EQ(withList.path(), cha);
        EXPECT_EQ(field.text(), cha);
        (withList.*edit)();
        EXPECT_EQ(withList.path(), QString());
        EXPECT_EQ(field.text(), QString());
        // The emptied path is also stored, so a later start does not bring the removed file back.
        EXPECT_EQ(QZOVSettings::value(key + QStringLiteral("/path")).toString(), QString());
        // Two signals: one from browsing and one from removing or clearing.
        EXPECT_EQ(edits.size(), 2);
    }
}
