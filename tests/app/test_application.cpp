/*
 * Checks which messages reach which sinks: a stream, log files, a status bar, a text edit and a
 * messenger. The fixture gives each of its tests a fresh application with a fixed name and
 * version, and destroys it before closing the stream. Tests attach sinks, post messages and
 * compare what arrived, including the open and close notes. One plain test needs the opposite, a
 * process without an application.
 */
#include "qzovapplication.h"
#include "qzovmessage.h"
#include "qzovmessenger.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <cstdio>
#include <memory>

namespace {

struct AppFixture : ::testing::Test {
    // QApplication keeps a reference to argc and uses argv for its whole life, so these are
    // members declared before app and not locals of SetUp().
    int argc = 1;
    char arg0[8] = "pivra";
    char *argv[2] = {arg0, nullptr};
    std::unique_ptr<QZOVApplication> app;
    FILE *stream = nullptr;

    QTemporaryDir config;

    void SetUp() override
    {
        // Windows read and write their settings: never the user's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        // Made after the settings path is set, because setPath() affects only QSettings objects
        // created later.
        app = std::make_unique<QZOVApplication>(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("KYV"));
        app->setVersion(QStringLiteral("3.70"));
        stream = tmpfile();
        // A failure here skips the test body but not TearDown(), which is why that checks the
        // stream for null.
        ASSERT_NE(stream, nullptr);
    }
    void TearDown() override
    {
        // The application may still hold the stream, so it goes first and cannot write to a closed
        // one.
        app.reset();
        if (stream)
            fclose(stream);
    }
    // Returns the whole text since the start, not just what is new, so a message searched for
    // needs wording of its own.
    std::string streamText()
    {
        fflush(stream);
        rewind(stream);
        std::string out;
        char buf[512];
        size_t n;
        // Reads up to the end of the file. That leaves the position where later messages append,
        // and C allows a write directly after a read only there or after a seek.
        while ((n = fread(buf, 1, sizeof buf, stream)) > 0)
            out.append(buf, n);
        return out;
    }
};

} // namespace

TEST_F(AppFixture, MessagesReachEveryAttachedSinkByLevel)
{
    EXPECT_EQ(app->fullName(), QStringLiteral("KYV 3.70"));
    QStatusBar bar;
    QTextEdit edit;
    app->setLogStream(stream);
    app->setLogStatusBar(&bar);
    app->setLogTextEdit(&edit);
    EXPECT_TRUE(edit.toPlainText().startsWith(QStringLiteral("[NOTE] Open log for KYV 3.70 on ")));

    postMessage(QStringLiteral("[NOTE] first"), true);
    EXPECT_EQ(bar.currentMessage(), QStringLiteral("[NOTE] first"));
    EXPECT_TRUE(edit.toPlainText().endsWith(QStringLiteral("[NOTE] first\n")));

    // While windows paint, only the log file and the log stream hear anything.
    quietMessages();
    postMessage(QStringLiteral("[WARNING] quiet"), true);
    EXPECT_EQ(bar.currentMessage(), QStringLiteral("[NOTE] first"));
    EXPECT_FALSE(edit.toPlainText().contains(QStringLiteral("quiet")));
    normalMessages();

    // A text without line end continues the line.
    postMessage(QStringLiteral("[NOTE] part"), false);
    postMessage(QStringLiteral(" two"), true);
    EXPECT_TRUE(edit.toPlainText().endsWith(QStringLiteral("[NOTE] part two\n")));

    std::string s = streamText();
    EXPECT_NE(s.find("[NOTE] Open log for KYV 3.70 on "), std::string::npos);
    // One search over three adjoining lines proves their order, that nothing came between them,
    // and that the quiet warning did reach the stream.
    EXPECT_NE(s.find("\n[NOTE] first\n[WARNING] quiet\n[NOTE] part two\n"), std::string::npos);
    app->setMessageLevel(0);
    postMessage(QStringLiteral("[NOTE] silent"), true);
    EXPECT_EQ(streamText().find("silent"), std::string::npos);
}

TEST_F(AppFixture, SinkLevelsAndReattachment)
{
    QZOVMessenger messenger;
    QStatusBar bar;
    app->setLogStream(stream);
    app->setLogMessenger(&messenger);
    app->setLogStatusBar(&bar);
    // Level 0 silences everything, level 1 reaches the stream only, and levels 2 and 3 reach the
    // windows too. Each text is different because the stream and the messenger keep the earlier
    // ones. Ending with 3 shows that the silence at 0 does not last.
    struct Case {
        int level;
        const char *text;
        bool toStream, toWindows;
    } cases[] = {{2, "[NOTE] level two", true, true},
                 {1, "[NOTE] level one", true, false},
                 {0, "[NOTE] level zero", false, false},
                 {3, "[NOTE] level three", true, true}};
    for (const Case &c : cases) {
        app->setMessageLevel(c.level);
        postMessage(QString::fromLatin1(c.text), true);
        EXPECT_EQ(streamText().find(c.text) != std::string::npos, c.toStream) << c.level;
        EXPECT_EQ(messenger.text().contains(QString::fromLatin1(c.text)), c.toWindows) << c.level;
        EXPECT_EQ(bar.currentMessage() == QString::fromLatin1(c.text), c.toWindows) << c.level;
    }
    app->setMessageLevel(2);
    // Attaching the same bar again closes it and opens it anew.
    QStringList shown;
    // The open note replaces the close note in the bar at once, so currentMessage() would miss the
    // latter; the signal records both.
    QObject::connect(&bar, &QStatusBar::messageChanged, [&](const QString &m) { shown << m; });
    app->setLogStatusBar(&bar);
    // Stops the test before shown[0] could index an empty list.
    ASSERT_GE(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("[NOTE] Close log for ")));
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("[NOTE] Open log for ")));
    // The messenger is emptied when attached and shows the open note first.
    app->setLogMessenger(&messenger);
    EXPECT_TRUE(messenger.text().startsWith(QStringLiteral("[NOTE] Open log for ")));
    EXPECT_FALSE(messenger.text().contains(QStringLiteral("level two")));
    app->closeLogs();
    EXPECT_TRUE(messenger.text().contains(QStringLiteral("[NOTE] Close log for ")));
}

TEST_F(AppFixture, SinksAreDetachedWithCloseNotes)
{
    QStatusBar bar, other;
    app->setLogStream(stream);
    app->setLogStatusBar(&bar);
    // Detaching a bar that is not attached changes nothing.
    app->removeLogStatusBar(&other);
    postMessage(QStringLiteral("[NOTE] still here"), true);
    EXPECT_EQ(bar.currentMessage(), QStringLiteral("[NOTE] still here"));
    app->removeLogStatusBar(&bar);
    // The close note stays visible in the detached bar, and later messages no longer replace it.
    EXPECT_TRUE(bar.currentMessage().startsWith(QStringLiteral("[NOTE] Close log for KYV 3.70 on ")));
    postMessage(QStringLiteral("[NOTE] after"), true);
    EXPECT_FALSE(bar.currentMessage().contains(QStringLiteral("after")));

    app->closeLogs();
    // closeLogs() leaves the stream itself open: it is read here and closed in TearDown().
    std::string s = streamText();
    EXPECT_NE(s.find("[NOTE] after\n[NOTE] Close log for KYV 3.70 on "), std::string::npos);
}

TEST_F(AppFixture, LogFileIsEmptiedAndClosedWhenReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString first = dir.filePath(QStringLiteral("a.log")), second = dir.filePath(QStringLiteral("b.log"));
    app->setLogFile(first);
    postMessage(QStringLiteral("[NOTE] into a"), true);
    // Replacing the file has to end the first log with its close note, before anything goes to the
    // second.
    app->setLogFile(second);
    postMessage(QStringLiteral("[NOTE] into b"), true);
    app->closeLogs();
    auto read = [](const QString &name) {
        QFile f(name);
        // A file that fails to open reads as empty, which the startsWith and contains checks then
        // report.
        f.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(f.readAll());
    };
    QString a = read(first), b = read(second);
    EXPECT_TRUE(a.startsWith(QStringLiteral("[NOTE] Open log for")));
    EXPECT_TRUE(a.contains(QStringLiteral("[NOTE] into a\n[NOTE] Close log for")));
    EXPECT_FALSE(a.contains(QStringLiteral("into b")));
    EXPECT_TRUE(b.contains(QStringLiteral("[NOTE] into b\n[NOTE] Close log for")));
    // A log file that cannot be opened is silently not attached.
    app->setLogFile(dir.filePath(QStringLiteral("missing/dir/c.log")));
    postMessage(QStringLiteral("[NOTE] nowhere"), true);
}

TEST(Messages, WithoutAnApplicationTheyGoToStandardOutput)
{
    // Holds in any test order, since the fixture destroys its application after each test.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    testing::internal::CaptureStdout();
    postMessage(QStringLiteral("[ERROR] plain"), true);
    postMessage(QStringLiteral("[NOTE] no line end"), false);
    postCMessage("[NOTE] from C\n", true);
    // The C text brings its own line end and is posted with true, yet only one line end comes out.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ERROR] plain\n[NOTE] no line end[NOTE] from C\n");
}

TEST_F(AppFixture, EveryMessageIsOnDiskBeforeTheNextOne)
{
    // A program that is killed keeps what it logged only if nothing waits in a buffer.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logName = dir.filePath(QStringLiteral("run.log"));
    const QString streamName = dir.filePath(QStringLiteral("stdout.txt"));
    // A named file instead of the fixture's stream, so that it can be read through a second handle
    // while this one is open.
    FILE *out = fopen(QFile::encodeName(streamName).constData(), "w");
    ASSERT_NE(out, nullptr);
    app->setLogFile(logName);
    app->setLogStream(out);
    auto onDisk = [](const QString &name) {
        QFile f(name);
        f.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(f.readAll());
    };
    postMessage(QStringLiteral("[NOTE] last words"), true);
    postMessage(QStringLiteral("[NOTE] no line end"), false);
    // Read before closeLogs(), since closing would write out any buffer and hide a missing flush.
    // The last message has no line end, so flushing only at line ends would not pass either.
    for (const QString &name : {logName, streamName}) {
        const QString text = onDisk(name);
        EXPECT_TRUE(text.startsWith(QStringLiteral("[NOTE] Open log for KYV 3.70 on "))) << name.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\n[NOTE] last words\n[NOTE] no line end"))) << name.toStdString();
    }
    app->closeLogs();
    // Closed only after closeLogs(), which still writes the close note to it.
    fclose(out);
}
