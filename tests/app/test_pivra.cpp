/*
 * Runs the whole program in-process through pivraMain and checks its exit code, its captured
 * output, its saved settings and its window behaviour. A started hook gives each test that needs
 * it access to the live PivraApplication, and a zero-delay timer set there ends the event loop so
 * that pivraMain returns. Hooks and the FreeType override are global to the process, so they are
 * set before a run and reset to null after it. The fixture points user settings at a temporary
 * directory before each test body runs.
 */
#include "otfglyfcopytool.h"
#include "pivraapplication.h"
#include "pivramain.h"
#include "pivramainwindow.h"
#include "qzovautohintsettings.h"
#include "qzovfffile.h"
#include "qzovmessage.h"
#include "qzovmessenger.h"
#include "qzovsettings.h"
#include "sfntnum.h"
#include "ttdumplisters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <string>
#include <vector>

namespace {

// The -1 defaults mark values that were never filled in: openFiles stays -1 if pivraMain returns
// without calling the started hook.
struct ProgramRun {
    int rc = -1;
    std::string out, err;
    int openFiles = -1;
    QStringList messengerLines;
};

// Runs the program in this process; it quits as soon as its loop starts.
ProgramRun runPivra(std::vector<std::string> args)
{
    args.insert(args.begin(), "pivra");
    // The pointers refer to the strings' own buffers, so args must not be changed or resized once
    // this loop has begun.
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    // C programs expect argv[argc] to be null. The null is not an argument, hence the size minus
    // one passed as argc: {"pivra", "-style", "fusion"} gives four entries and an argc of 3.
    argv.push_back(nullptr);
    ProgramRun run;
    pivraSetStartedHook([&](PivraApplication *app) {
        run.openFiles = int(app->openFileNodes().size());
        // The timer fires only once events are processed, so the quit takes effect inside the
        // loop; calling quit directly before the loop runs would do nothing.
        QTimer::singleShot(0, app, &QCoreApplication::quit);
    });
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run.rc = pivraMain(int(argv.size()) - 1, argv.data());
    run.err = testing::internal::GetCapturedStderr();
    run.out = testing::internal::GetCapturedStdout();
    // The hook holds a reference to the local run, so it must not outlive this function.
    pivraSetStartedHook(nullptr);
    return run;
}

struct PivraFixture : ::testing::Test {
    QTemporaryDir config;
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        // QSettings applies a path only to objects constructed afterwards, so this has to come
        // before the program or a test opens its settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    }
    QString settingsFile() const { return config.filePath(QStringLiteral("ZOV++/KYV.conf")); }
};

} // namespace

TEST_F(PivraFixture, StartsOpensFontsRunsAndEndsWithStatistics)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(text).open(QIODevice::WriteOnly);
    const std::string missing = dir.filePath(QStringLiteral("missing.ttf")).toStdString();
    ProgramRun run = runPivra({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "-style", "fusion", missing,
                        text.toStdString()});
    EXPECT_EQ(run.rc, 0);
    // A toolkit option is not a file; a bad path is reported and start-up goes on.
    EXPECT_EQ(run.openFiles, 1);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(run.out.rfind("[NOTE] Open log for KYV 3.70 on ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("[ERROR] File \"" + missing + "\" does not exist."), std::string::npos);
    EXPECT_NE(run.out.find("[ERROR] Format of file \"" + text.toStdString() + "\" not supported."),
              std::string::npos);
    EXPECT_NE(run.out.find("[NOTE] Close log for KYV 3.70 on "), std::string::npos);
    const char *lines[] = {"*** total of findNode() calls = ", "*** total of checkpath() calls = ",
                           "*** total of validate() calls = ", "*** total of new nodes = ",
                           "*** total of nodes left = ",       "*** max number of nodes = "};
    size_t at = 0;
    for (const char *l : lines) {
        // Each search begins where the previous line was found, so the statistics must appear in
        // the listed order, not merely be present.
        at = run.err.find(l, at);
        ASSERT_NE(at, std::string::npos) << l << " in " << run.err;
    }
    // The statistics go to standard error only.
    EXPECT_EQ(run.out.find("*** total"), std::string::npos);
    // Nodes of the file still open at the end count as left.
    const size_t left = run.err.find("*** total of nodes left = ");
    EXPECT_NE(run.err.substr(left, 30), "*** total of nodes left = 0 *");
}

TEST_F(PivraFixture, FreeTypeFailureEndsWithExitCodeOne)
{
    // A nonzero result stands for a failed initialisation. The exact comparison of the output
    // below also proves that no opening note is written in this case.
    pivraSetFreeTypeInit([](void **) { return 1; });
    ProgramRun run = runPivra({});
    pivraSetFreeTypeInit(nullptr);
    EXPECT_EQ(run.rc, 1);
    EXPECT_EQ(run.out, "[ERROR] Unable to load the FreeType library.\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(PivraFixture, AutohintOnSaveIsSwitchedOffAtEveryStart)
{
    {
        QSettings s(settingsFile(), QSettings::IniFormat);
        // 0x13 is 0x10 plus 0x03. Start-up must clear the 0x10 bit and keep the two low ones,
        // which leaves 0x03.
        s.setValue(QStringLiteral("tool/gedt/func/autohint/flags"), 0x13);
        s.sync();
    }
    ProgramRun run = runPivra({});
    EXPECT_EQ(run.rc, 0);
    QSettings s(settingsFile(), QSettings::IniFormat);
    EXPECT_EQ(s.value(QStringLiteral("tool/gedt/func/autohint/flags")).toInt(), 0x03);
}

TEST_F(PivraFixture, StartUpAddsTheAatListers)
{
    // Empties the lister table first; the assertion on "mort" confirms it, so the rows found after
    // the run must come from start-up.
    ttdumpAddListers(nullptr, 0);
    ASSERT_EQ(ttdumpFindLister(SfntStringToTag("mort")), nullptr);
    ProgramRun run = runPivra({});
    EXPECT_EQ(run.rc, 0);
    for (const char *tag : {"bsln", "mort", "fvar", "gvar", "vhea", "vmtx"}) {
        const TableListerRow *row = ttdumpFindLister(SfntStringToTag(tag));
        ASSERT_NE(row, nullptr) << tag;
        EXPECT_STREQ(row->tag, tag);
    }
}

TEST_F(PivraFixture, MessagesReachTheMessengerFramedByTheNotes)
{
    QStringList lines;
    pivraSetStartedHook([&](PivraApplication *app) {
        // Two calls build one line: the second, with true, continues the text of the first, giving
        // "[WARNING] one line".
        postMessage(QStringLiteral("[WARNING] one"), false);
        postMessage(QStringLiteral(" line"), true);
        if (QZOVMessenger *m = app->messenger())
            lines = m->text().split(QLatin1Char('\n'));
        QTimer::singleShot(0, app, &QCoreApplication::quit);
    });
    // The arguments are built by hand because runPivra would install its own hook over the one set
    // above.
    std::vector<std::string> args = {"pivra"};
    std::vector<char *> argv = {args[0].data(), nullptr};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    pivraMain(1, argv.data());
    testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    pivraSetStartedHook(nullptr);
    // Stops the test before first() is called on an empty list, which is what remains if there was
    // no messenger.
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("[NOTE] Open log for KYV 3.70 on ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("[WARNING] one line")));
    EXPECT_NE(out.find("[WARNING] one line\n"), std::string::npos);
}

// The Glyph Copy Tool belongs to the main window: closing the main window
// leaves no window of the program's own, so the program ends, and the tool
// goes with the main window.
TEST_F(PivraFixture, ClosingTheMainWindowWithTheGlyphCopyToolOpenEndsTheProgram)
{
    // QPointer turns null when the widget is destroyed, which lets the last check see that the
    // tool is gone without touching freed memory.
    QPointer<QWidget> tool;
    bool endedByItself = false, toolShownWithMain = false;
    pivraSetStartedHook([&](PivraApplication *app) {
        auto *main = qobject_cast<PivraMainWindow *>(app->mainWindow());
        ASSERT_NE(main, nullptr);
        tool = main->makeGlyphCopyTool();
        // The tool must be both a child of the main window, which ties its lifetime to it, and a
        // top-level window of its own.
        toolShownWithMain = tool && tool->isVisible() && tool->parentWidget() == main && tool->isWindow();
        QObject::connect(app, &QGuiApplication::lastWindowClosed, [&] { endedByItself = true; });
        QTimer::singleShot(0, main, &QWidget::close);
        // Only reached when closing the main window left the program running.
        QTimer::singleShot(0, app, [app] { QTimer::singleShot(0, app, &QCoreApplication::quit); });
    });
    std::vector<std::string> args = {"pivra"};
    std::vector<char *> argv = {args[0].data(), nullptr};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int rc = pivraMain(1, argv.data());
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    pivraSetStartedHook(nullptr);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(toolShownWithMain);
    EXPECT_TRUE(endedByItself);
    EXPECT_TRUE(tool.isNull());
}
