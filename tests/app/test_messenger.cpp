/*
 * Checks the messenger window as the holder of a log view: text goes in through its add functions,
 * its buttons and find field act on the view inside, and its geometry is kept in the settings. The
 * tests read the inner widgets directly to see that each control is connected. Storing the
 * geometry depends on window activation, so that test needs real activation changes between two
 * windows.
 */
#include "appfixture.h"
#include "qzovlogview.h"
#include "qzovmessenger.h"
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

namespace {

// Adds nothing to its base; it gives these tests a suite name of their own.
struct MessengerFixture : WidgetTest {
};

void makeActive(QWidget *w)
{
    // Activation is asynchronous, so the helper waits until the window system confirms it. A
    // failed wait leaves this helper but not the calling test.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

} // namespace

TEST_F(MessengerFixture, NewMessengerIsEmptyWithInitialStatusAndNoHelp)
{
    QZOVMessenger messenger(nullptr, Qt::Window);
    EXPECT_EQ(messenger.objectName(), QStringLiteral("QZOVMessenger"));
    EXPECT_EQ(messenger.windowTitle(), QStringLiteral("KYV - Messages"));
    EXPECT_EQ(messenger.text(), QString());
    EXPECT_EQ(messenger.m_logview->lineCount(), 0);
    // A new messenger has its own initial status text; the text for an empty view appears only
    // after clear has been called.
    EXPECT_EQ(messenger.m_label_status->text(), QStringLiteral("line info"));
    // Children count as visible only once their window is shown, so the button checks have to
    // follow this call.
    messenger.show();
    EXPECT_FALSE(messenger.m_button_help->isVisible());
    EXPECT_TRUE(messenger.m_button_clear->isVisible());
    messenger.helpMessenger(); // no help system: nothing happens

    messenger.clear();
    EXPECT_EQ(messenger.m_label_status->text(), QStringLiteral("no lines of nothing"));
}

TEST_F(MessengerFixture, LinesAndStringsAppend)
{
    enum Op { Line, String, Clear };
    struct Step {
        Op op;
        const char *text;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        const char *text;
        // The line count includes the empty line after a final break: "a\nb\n" has 3 lines, "a\nb"
        // has 2.
        int lines;
    };
    const Case cases[] = {
        {"two lines", {{Line, "a"}, {Line, "b"}}, "a\nb\n", 3},
        {"strings continue the line", {{String, "[NOTE] part"}, {String, " one"}, {Line, " two"}},
         "[NOTE] part one two\n", 2},
        {"string after a line starts a new line", {{Line, "a"}, {String, "b"}}, "a\nb", 2},
        {"clear empties", {{Line, "a"}, {Clear, ""}, {Line, "b"}}, "b\n", 2},
        {"multi-line text", {{Line, "x\ny"}}, "x\ny\n", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new messenger for each case keeps text from one case out of the next.
        QZOVMessenger messenger(nullptr, Qt::Window);
        for (const Step &s : c.steps) {
            const QString text = QString::fromLatin1(s.text);
            switch (s.op) {
            case Line: messenger.addLine(text); break;
            case String: messenger.addString(text); break;
            case Clear: messenger.clear(); break;
            }
        }
        EXPECT_EQ(messenger.text(), QString::fromLatin1(c.text));
        EXPECT_EQ(messenger.m_logview->lineCount(), c.lines);
    }
}

TEST_F(MessengerFixture, ButtonsReachTheLogView)
{
    QZOVMessenger messenger(nullptr, Qt::Window);
    messenger.show();
    messenger.addLine(QStringLiteral("first"));
    messenger.addLine(QStringLiteral("second first"));

    QTest::keyClicks(messenger.m_edit_find, QStringLiteral("first"));
    EXPECT_TRUE(messenger.m_button_find->isEnabled());
    QTest::mouseClick(messenger.m_button_find, Qt::LeftButton);
    // The second click continues behind the first match and finds "first" in "second first", at
    // column 7 of index 1. The status counts three lines because the last added line left an empty
    // one open.
    QTest::mouseClick(messenger.m_button_find, Qt::LeftButton);
    EXPECT_EQ(messenger.m_logview->matchLine(), 1);
    EXPECT_EQ(messenger.m_logview->matchColumn(), 7);
    EXPECT_EQ(messenger.m_label_status->text(), QStringLiteral("expression found at line 2 of 3"));

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString file = out.filePath(QStringLiteral("messages.txt"));
    QString caption, filter;
    // The callback replaces the file dialog, and the captured caption and filter show what the
    // messenger would have asked for.
    messenger.m_logview->setSaveFileNameProvider(
        [&](QWidget *, const QString &c, const QString &, const QString &f) {
            caption = c;
            filter = f;
            return file;
        });
    QTest::mouseClick(messenger.m_button_save, Qt::LeftButton);
    EXPECT_EQ(caption, QStringLiteral("Save Log Messages"));
    EXPECT_EQ(filter, QStringLiteral("text file (*.txt)"));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("first\nsecond first\n"));

    QTest::mouseClick(messenger.m_button_clear, Qt::LeftButton);
    EXPECT_EQ(messenger.text(), QString());
    EXPECT_EQ(messenger.m_label_status->text(), QStringLiteral("no lines of nothing"));
}

TEST_F(MessengerFixture, GeometryIsStoredOnLeavingAndRestoredByANewMessenger)
{
    const QRect placed(90, 80, 500, 260);
    QWidget other;
    {
        QZOVMessenger first(nullptr, Qt::Window);
        first.show();
        makeActive(&first);
        first.setGeometry(placed);
        // Lets the pending move and resize events arrive, so the check that follows shows that
        // placing the window alone stores nothing.
        QCoreApplication::processEvents();
        EXPECT_FALSE(QZOVSettings::contains(QStringLiteral("/display/messenger")));
        other.show();
        // Activating another window takes the activation away from the messenger, and that is the
        // moment its geometry is written.
        makeActive(&other);
        EXPECT_TRUE(QZOVSettings::contains(QStringLiteral("/display/messenger")));
    }

    // The constructor already restores the stored geometry; the window need not be shown.
    QZOVMessenger second(nullptr, Qt::Window);
    EXPECT_EQ(second.geometry(), placed);

    // activate() reads again: a geometry changed meanwhile is put back.
    second.setGeometry(QRect(10, 10, 300, 150));
    second.activate();
    EXPECT_EQ(second.geometry(), placed);

    // A widget inside another window is no window: nothing stored or restored.
    QWidget holder;
    QZOVMessenger embedded(&holder);
    embedded.setGeometry(QRect(1, 2, 50, 60));
    // Both calls are made by hand on an embedded messenger, although a geometry is stored by now;
    // reading it would move the widget to the other window's place.
    embedded.writeSettings();
    embedded.readSettings();
    EXPECT_EQ(embedded.geometry(), QRect(1, 2, 50, 60));
}
