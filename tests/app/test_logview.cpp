/*
 * Drives a QZOVLogView in a shown window with live buttons, a find field and a status label, and
 * checks what a user would notice: lines, status text, scroll ranges, matches, red pixels and
 * saved files. The fixture builds the widgets anew for each test and sizes the view to ten lines,
 * so the expected line ranges follow from that height. Finds take their pattern from the field,
 * and save names come from a callback instead of a dialog. Line numbers in the code count from 0,
 * while the range and the "found" texts count from 1.
 */
#include "appfixture.h"
#include "qzovlogview.h"
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The window is the Qt parent of every other widget here, so the raw pointers stay valid until
// TearDown resets it. A test may still delete a control itself, because a deleted child takes
// itself off its parent's list.
struct LogViewFixture : WidgetTest {
    std::unique_ptr<QWidget> window;
    QZOVLogView *view = nullptr;
    QPushButton *clearButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *findButton = nullptr;
    QLineEdit *findField = nullptr;
    QLabel *status = nullptr;

    void SetUp() override
    {
        // The base set-up runs before any widget exists and the base tear-down after the last one
        // is gone, so whatever the base prepares surrounds the widgets' whole life.
        WidgetTest::SetUp();

        window = std::make_unique<QWidget>();
        view = new QZOVLogView(window.get());
        clearButton = new QPushButton(window.get());
        saveButton = new QPushButton(window.get());
        findButton = new QPushButton(window.get());
        findField = new QLineEdit(window.get());
        status = new QLabel(window.get());
        // The caption given here must stay in step with the save test, which expects "Save Test"
        // to reach the file name callback.
        view->setButtons(clearButton, saveButton, findButton, findField, status,
                         QStringLiteral("Save Test"));
        // Qt holds back resize events for hidden widgets, so the window is shown before the view
        // gets its ten-line height; otherwise the visible line count would still be the old one
        // when it is checked.
        window->show();
        resizeToLines(10);
    }
    void TearDown() override
    {
        // Deletes the view and all remaining controls in one go, while the base fixture is still
        // set up.
        window.reset();
        WidgetTest::TearDown();
    }

    // Every pixel position is derived from the viewport's own font, so the tests do not depend on
    // which font the machine offers.
    int lineHeight() const { return QFontMetrics(view->viewport()->font()).lineSpacing(); }

    // Room for exactly n lines (and half a line more) beside both scroll bars.
    void resizeToLines(int n)
    {
        // With a line spacing of 16, a scroll bar of 14 and a frame of 1, ten lines need 160 + 8 +
        // 14 + 2 = 184 pixels. The spare half line must not be counted as an eleventh line.
        const int h = n * lineHeight() + lineHeight() / 2 + view->horizontalScrollBar()->sizeHint().height()
                      + 2 * view->frameWidth();
        view->setGeometry(0, 0, 400, h);
        // A fatal assertion in a helper leaves only the helper, so the calling test goes on after
        // a failure here.
        ASSERT_EQ(view->visibleLineCount(), n);
    }

    // The index counts from the first visible line, not from the start of the text. With a line
    // spacing of 16, index 3 clicks at y = 3 * 16 + 8 = 56, the middle of the fourth row, so
    // rounding cannot land it on a neighbour.
    void clickLine(int visibleIndex)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(5, visibleIndex * lineHeight() + lineHeight() / 2));
    }

    // The pattern travels through the find field because findExpression takes no argument. Calling
    // it directly works whether the find button is enabled or not.
    void find(const QString &pattern)
    {
        findField->setText(pattern);
        view->findExpression();
    }

    // Grabbing the viewport renders it afresh, so the count reflects the present state without
    // waiting for a paint event.
    int redPixels()
    {
        const QImage image = view->viewport()->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The limits are loose so that slightly blended glyph edges count too; a pixel of
                // (200, 80, 80) passes and a grey one does not. The condition yields 1 or 0, which
                // is what gets added.
                n += c.red() > 150 && c.green() < 100 && c.blue() < 100;
            }
        return n;
    }

    static QStringList numbered(int n)
    {
        QStringList lines;
        for (int i = 0; i < n; ++i)
            lines << QStringLiteral("line %1").arg(i);
        return lines;
    }
};

QString readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields a marker text, so it cannot be mistaken for an empty
    // file. Opening without text mode keeps the line breaks as they are on disk.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    return QString::fromUtf8(f.readAll());
}

} // namespace

// An added line closes itself, which shows as an empty last entry; an added string leaves the last
// line open, and the next text continues it.
TEST_F(LogViewFixture, AppendingSplitsAndJoinsLines)
{
    enum Op { Line, String, Set, Clear };
    // The list is the whole expected content after the step, not just what the step adds. For
    // Clear the text is unused.
    struct Step {
        Op op;
        const char *text;
        QStringList lines;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    // In the first case "one" leaves an empty last line, "two" fills it, and "three\nfour" joins
    // on to give "twothree", "four" and a new empty line. An empty line added to an empty view
    // gives one entry, not two, and an empty string gives none.
    const Case cases[] = {
        {"line, string, two-part line",
         {{Line, "one", {"one", ""}},
          {String, "two", {"one", "two"}},
          {Line, "three\nfour", {"one", "twothree", "four", ""}}}},
        {"empty texts",
         {{String, "", {}},
          {Line, "", {""}},
          {Line, "", {"", ""}},
          {String, "", {"", ""}}}},
        {"string on empty view", {{String, "a\nb", {"a", "b"}}, {String, "c", {"a", "bc"}}}},
        {"set replaces, keeps empty parts",
         {{Line, "x", {"x", ""}},
          {Set, "a\n\nb\n", {"a", "", "b", ""}},
          {Set, "", {}},
          {Set, "\n", {"", ""}}}},
        {"clear", {{Line, "x\ny", {"x", "y", ""}}, {Clear, "", {}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One view serves all cases, so it is emptied before each one; the first step of a case
        // relies on starting with no lines.
        view->clearText();
        for (const Step &s : c.steps) {
            SCOPED_TRACE(s.text);
            const QString text = QString::fromLatin1(s.text);
            switch (s.op) {
            case Line: view->addLine(text); break;
            case String: view->addString(text); break;
            case Set: view->setText(text); break;
            case Clear: view->clearText(); break;
            }
            // Both checks are needed: no lines and one empty line give the same joined text, and
            // only the list tells them apart.
            EXPECT_EQ(view->lines(), s.lines);
            EXPECT_EQ(view->text(), s.lines.join(QLatin1Char('\n')));
        }
    }
}

TEST_F(LogViewFixture, StatusShowsLineRangeAndFollowsAddedLines)
{
    // The spy is attached before the clearing, so the signal sent by clearText itself is counted.
    QSignalSpy ranges(view, &QZOVLogView::lineRangeChanged);
    view->clearText();
    EXPECT_EQ(status->text(), QStringLiteral("no lines of nothing"));
    EXPECT_GT(ranges.count(), 0);

    view->setText(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(status->text(), QStringLiteral("line 1-3 of 3"));

    view->setText(numbered(25).join(QLatin1Char('\n')));
    EXPECT_EQ(status->text(), QStringLiteral("line 1-10 of 25"));
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 15);
    EXPECT_EQ(view->verticalScrollBar()->pageStep(), 9);

    // "tail" continues the last line; the new empty last line becomes the
    // last visible line.
    view->addLine(QStringLiteral("tail"));
    // The text ended without a line break, so only the new empty line adds to the count: 25 + 1 =
    // 26. With 10 lines visible the view then shows indexes 16 to 25, given in the status as
    // 17-26.
    EXPECT_EQ(view->lineCount(), 26);
    EXPECT_EQ(view->lines().at(24), QStringLiteral("line 24tail"));
    EXPECT_EQ(view->firstVisibleLine(), 16);
    EXPECT_EQ(view->lastVisibleLine(), 25);
    EXPECT_EQ(status->text(), QStringLiteral("line 17-26 of 26"));

    // Scrolling up by the bar shows the new range at once.
    ranges.clear();
    // Bar value 3 makes index 3 the first visible line and 12 the last, hence "4-13".
    view->verticalScrollBar()->setValue(3);
    EXPECT_EQ(status->text(), QStringLiteral("line 4-13 of 26"));
    EXPECT_GT(ranges.count(), 0);
}

TEST_F(LogViewFixture, ViewTooLowForOneLineShowsNoLine)
{
    view->setText(QStringLiteral("a\nb\nc"));
    // Beside the horizontal bar only half a line of height is left, and the frame takes its share
    // of that, so no whole line fits.
    view->setGeometry(0, 0, 400, view->horizontalScrollBar()->sizeHint().height() + lineHeight() / 2);
    EXPECT_EQ(view->visibleLineCount(), 0);
    // The first visible index is 0 and the last lies one before it, which the status shows as 1
    // and 0. The page step stays at 1 instead of following "visible lines minus one" down to -1.
    EXPECT_EQ(status->text(), QStringLiteral("line 1-0 of 3"));
    EXPECT_EQ(view->verticalScrollBar()->pageStep(), 1);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 3);
    EXPECT_EQ(redPixels(), 0); // paints nothing, and does not crash
}

TEST_F(LogViewFixture, HorizontalRangeMeasuresOnlyVisibleLines)
{
    QStringList lines = numbered(30);
    lines[0] = QString(300, QLatin1Char('W'));
    view->setText(lines.join(QLatin1Char('\n')));
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
    view->verticalScrollBar()->setValue(5);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    view->verticalScrollBar()->setValue(0);
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
}

TEST_F(LogViewFixture, FindWalksMatchesAndReportsStatus)
{
    struct Step {
        const char *pattern;
        int signal; // argument of lineFound
        int line, column, length;
        const char *status;
    };
    // The steps of a case build on each other, since each find starts behind the previous match.
    // After "alpha" at columns 0 to 4, the pattern "a" is first met at column 9, at the end of
    // "beta"; the one at column 4 is already passed.
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    // Lines: 0 "alpha beta alpha", 1 "gamma", 2 "beta"
    const Case cases[] = {
        {"two in one line, then the end, then the top again",
         {{"alpha", 0, 0, 0, 5, "expression found at line 1 of 3"},
          {"alpha", 0, 0, 11, 5, "expression found at line 1 of 3"},
          {"alpha", -1, 0, 0, 0, "expression not found starting from line 0"},
          {"alpha", 0, 0, 0, 5, "expression found at line 1 of 3"}}},
        {"to a later line; a failure names the start line counted from 0",
         {{"beta", 0, 0, 6, 4, "expression found at line 1 of 3"},
          {"beta", 2, 2, 0, 4, "expression found at line 3 of 3"},
          {"beta", ~2, 0, 0, 0, "expression not found starting from line 2"}}},
        {"a new pattern keeps the position",
         {{"alpha", 0, 0, 0, 5, "expression found at line 1 of 3"},
          {"a", 0, 0, 9, 1, "expression found at line 1 of 3"},
          {"m+", 1, 1, 2, 2, "expression found at line 2 of 3"}}},
        {"empty match stays put",
         {{"^", 0, 0, 0, 0, "expression found at line 1 of 3"},
          {"^", 0, 0, 0, 0, "expression found at line 1 of 3"}}},
        {"no match from the top", {{"zzz", -1, 0, 0, 0, "expression not found starting from line 0"}}},
        {"invalid expression", {{"(", -1, 0, 0, 0, "expression not found starting from line 0"}}},
        {"case-sensitive", {{"GAMMA", -1, 0, 0, 0, "expression not found starting from line 0"}}},
        {"capture groups count the whole match",
         {{"(b)(e)ta", 0, 0, 6, 4, "expression found at line 1 of 3"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->setText(QStringLiteral("alpha beta alpha\ngamma\nbeta"));
        QSignalSpy found(view, &QZOVLogView::lineFound);
        for (const Step &s : c.steps) {
            SCOPED_TRACE(s.pattern);
            find(QString::fromLatin1(s.pattern));
            // Taking the signal out in the next line empties the spy, so the count of 1 holds for
            // every step: one signal per find, found or not.
            ASSERT_EQ(found.count(), 1);
            EXPECT_EQ(found.takeFirst().at(0).toInt(), s.signal);
            EXPECT_EQ(view->matchLine(), s.line);
            EXPECT_EQ(view->matchColumn(), s.column);
            EXPECT_EQ(view->matchLength(), s.length);
            EXPECT_EQ(status->text(), QString::fromLatin1(s.status));
        }
    }
}

TEST_F(LogViewFixture, FindOnEmptyViewAndNotFoundAfterStartLine)
{
    // With no lines at all a find must still end with the ordinary failure text.
    view->clearText();
    find(QStringLiteral("x"));
    EXPECT_EQ(status->text(), QStringLiteral("expression not found starting from line 0"));

    // A refresh forgets the match: the next find starts at the top.
    view->setText(QStringLiteral("x\ny\nx"));
    find(QStringLiteral("x"));
    find(QStringLiteral("x"));
    EXPECT_EQ(view->matchLine(), 2);
    view->addString(QStringLiteral("!"));
    EXPECT_EQ(view->matchLine(), 0);
    EXPECT_EQ(view->matchLength(), 0);
    find(QStringLiteral("x"));
    EXPECT_EQ(view->matchLine(), 0);
}

TEST_F(LogViewFixture, FoundLineIsScrolledIntoView)
{
    QStringList lines = numbered(40);
    lines[33] = QStringLiteral("needle");
    lines[2] = QStringLiteral("needle");
    view->setText(lines.join(QLatin1Char('\n')));
    find(QStringLiteral("needle"));
    EXPECT_EQ(view->firstVisibleLine(), 0);
    find(QStringLiteral("needle"));
    EXPECT_EQ(view->matchLine(), 33);
    // Scrolling down brings the match in as the last visible line, so the first one is 33 - 9 =
    // 24.
    EXPECT_EQ(view->lastVisibleLine(), 33);
    EXPECT_EQ(view->firstVisibleLine(), 24);

    // Back above the first visible line: it becomes the first.
    view->verticalScrollBar()->setValue(30);
    view->findExpression(); // fails, restarts at the top
    // The bar is set once more after the failing find, so the next match certainly lies above the
    // visible part.
    view->verticalScrollBar()->setValue(30);
    find(QStringLiteral("needle"));
    EXPECT_EQ(view->matchLine(), 2);
    EXPECT_EQ(view->firstVisibleLine(), 2);
}

TEST_F(LogViewFixture, ClickSetsFindStartAndReportsLine)
{
    view->setText(QStringLiteral("beta\ngamma\nbeta\nend"));
    QSignalSpy clicked(view, &QZOVLogView::lineClicked);
    find(QStringLiteral("beta"));
    EXPECT_EQ(view->matchLine(), 0);

    clickLine(1);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(status->text(), QStringLiteral("mouse button pressed at line 2 of 4"));
    EXPECT_EQ(view->matchLength(), 0);
    find(QStringLiteral("beta"));
    EXPECT_EQ(view->matchLine(), 2);

    // A click on a line that is itself a match searches from its beginning.
    clickLine(2);
    find(QStringLiteral("beta"));
    EXPECT_EQ(view->matchLine(), 2);
    EXPECT_EQ(view->matchColumn(), 0);

    // Below the last line nothing happens.
    clickLine(6);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(view->matchLength(), 4);

    // Scrolled, the click counts from the first visible line.
    view->setText(numbered(30).join(QLatin1Char('\n')));
    view->verticalScrollBar()->setValue(12);
    clicked.clear();
    clickLine(3);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.takeFirst().at(0).toInt(), 15);
}

TEST_F(LogViewFixture, StatusReturnsToRangeAfterThreeSeconds)
{
    view->setText(QStringLiteral("a\nb"));
    find(QStringLiteral("b"));
    EXPECT_EQ(status->text(), QStringLiteral("expression found at line 2 of 2"));
    // The find's text stays for three seconds, then the range comes back;
    // the timer is checked, not waited for.
    const QTimer &timer = view->statusTimer();
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(timer.isSingleShot());
    EXPECT_EQ(timer.interval(), 3000);
    // Calling showLineRange directly puts the range text back without waiting for the timeout.
    view->showLineRange();
    EXPECT_EQ(status->text(), QStringLiteral("line 1-2 of 2"));
}

TEST_F(LogViewFixture, MatchIsPaintedRedOnlyWhileItHasLength)
{
    view->setText(QStringLiteral("plain text here\nsecond"));
    // The plain text must have no red pixels by itself, or the count after the find would prove
    // nothing.
    EXPECT_EQ(redPixels(), 0);
    find(QStringLiteral("text"));
    EXPECT_GT(redPixels(), 0);
    // This pattern matches with length 0, so there is nothing to colour and the red of "text" has
    // to vanish.
    find(QStringLiteral("^"));
    EXPECT_EQ(view->matchLength(), 0);
    EXPECT_EQ(redPixels(), 0);
}

TEST_F(LogViewFixture, ControlsAreWiredAndCanBeReplaced)
{
    findField->clear();
    // A line edit that is already empty sends no change signal when cleared, so the button state
    // is brought up to date by hand. From here on, typing and clearing must do it through the
    // field's signal.
    view->updateFindButton();
    EXPECT_FALSE(findButton->isEnabled());
    QTest::keyClicks(findField, QStringLiteral("b"));
    EXPECT_TRUE(findButton->isEnabled());
    findField->clear();
    EXPECT_FALSE(findButton->isEnabled());

    view->setText(QStringLiteral("a\nb"));
    findField->setText(QStringLiteral("b"));
    QTest::mouseClick(findButton, Qt::LeftButton);
    EXPECT_EQ(view->matchLine(), 1);
    QTest::mouseClick(clearButton, Qt::LeftButton);
    EXPECT_EQ(view->lineCount(), 0);

    // New controls replace the old ones, which no longer reach the view.
    QPushButton otherClear;
    QLabel otherStatus;
    // Controls may be left out: save, find and the find field are null from now on.
    view->setButtons(&otherClear, nullptr, nullptr, nullptr, &otherStatus, QString());
    view->setText(QStringLiteral("x"));
    EXPECT_EQ(otherStatus.text(), QStringLiteral("line 1-1 of 1"));
    QTest::mouseClick(clearButton, Qt::LeftButton);
    EXPECT_EQ(view->lineCount(), 1);
    findField->setText(QStringLiteral("x"));
    QTest::mouseClick(findButton, Qt::LeftButton);
    // A length of 0 shows that the click on the old button started no find, since "x" would have
    // matched with length 1.
    EXPECT_EQ(view->matchLength(), 0);
    QTest::mouseClick(&otherClear, Qt::LeftButton);
    EXPECT_EQ(view->lineCount(), 0);
    // Without a find field the find uses an empty pattern.
    view->setText(QStringLiteral("x"));
    view->findExpression();
    EXPECT_EQ(otherStatus.text(), QStringLiteral("expression found at line 1 of 1"));
}

TEST_F(LogViewFixture, ControlsDeletedBeforeTheViewAreForgotten)
{
    // The controls go while the view still refers to them. Setting text, finding, updating the
    // button and replacing the controls all have to cope with that.
    delete status;
    delete findButton;
    delete clearButton;
    view->setText(QStringLiteral("a"));
    find(QStringLiteral("a"));
    view->updateFindButton();
    view->setButtons(nullptr, nullptr, nullptr, nullptr, nullptr, QString());
    EXPECT_EQ(view->lineCount(), 1);
}

TEST_F(LogViewFixture, SaveWritesLinesAndRemembersDirectory)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    struct Asked {
        QWidget *parent;
        QString caption, directory, filter;
    };
    std::vector<Asked> asked;
    // The callback captures this variable by reference, so assigning to it later decides what the
    // next question returns; an empty string stands for a cancelled dialog.
    QString answer;
    view->setSaveFileNameProvider([&](QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter) {
        asked.push_back({parent, caption, dir, filter});
        return answer;
    });

    struct Case {
        const char *name;
        const char *text;
        const char *file;
    };
    const Case cases[] = {
        {"two lines", "a\nb", "a\nb"},
        {"last line empty", "a\n", "a\n"},
        {"empty view", "", ""},
        {"non-ASCII", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file, log0.txt to log3.txt, all in the same folder.
        answer = out.filePath(QStringLiteral("log%1.txt").arg(n++));
        {
            // The file already holds more than any case writes, so a save that did not truncate it
            // would leave an old tail behind. The inner block closes the file before the view
            // writes to it.
            QFile old(answer);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("longer old content that must go");
        }
        view->setText(QString::fromUtf8(c.text));
        QTest::mouseClick(saveButton, Qt::LeftButton);
        EXPECT_EQ(readFile(answer), QString::fromUtf8(c.file));
    }

    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].parent, view);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Save Test"));
    EXPECT_EQ(asked[0].filter, QStringLiteral("text file (*.txt)"));
    // Nothing is remembered at the first question, so it starts in the current directory. The
    // second one already starts in the folder of the first answer.
    EXPECT_EQ(asked[0].directory, QDir(QStringLiteral("./")).absolutePath());
    EXPECT_EQ(asked[1].directory, out.path());
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/directory/text")).toString(), out.path());

    // Cancelled: nothing written, nothing remembered.
    answer.clear();
    // The stored folder is changed to a value no save could have produced, so finding it again
    // proves that cancelling leaves it alone.
    QZOVSettings::setValue(QStringLiteral("/directory/text"), QStringLiteral("/nowhere/kept"));
    view->saveText();
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/directory/text")).toString(), QStringLiteral("/nowhere/kept"));
    EXPECT_EQ(asked.back().directory, QStringLiteral("/nowhere/kept"));

    // A file that cannot be opened is not written, but its folder is kept.
    const QString missingDir = out.filePath(QStringLiteral("missing"));
    answer = missingDir + QStringLiteral("/log.txt");
    // The failing save prints an error. It is swallowed here to keep the test output tidy; its
    // wording is checked in the next test.
    testing::internal::CaptureStdout();
    view->saveText();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(QFile::exists(answer));
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/directory/text")).toString(), missingDir);
}

TEST_F(LogViewFixture, AFailedSaveIsReported)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QString answer;
    view->setSaveFileNameProvider([&](QWidget *, const QString &, const QString &, const QString &) { return answer; });
    view->setText(QStringLiteral("some text"));
    // The cases fail at different moments: the first two when the file is opened, while /dev/full
    // opens normally and refuses the data, which may show only when buffers are flushed.
    struct Case {
        const char *name;
        QString file;
    } cases[] = {
        {"folder missing", out.filePath(QStringLiteral("missing/log.txt"))},
        {"a folder", out.path()},
        {"device full", QStringLiteral("/dev/full")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // This device does not exist on every platform, and without it the case would test
        // something else.
        if (c.file.startsWith(QLatin1String("/dev/")) && !QFile::exists(c.file))
            continue;
        answer = c.file;
        testing::internal::CaptureStdout();
        view->saveText();
        const std::string posted = testing::internal::GetCapturedStdout();
        const std::string head = "[ERROR] Failed to save text to file \"" + c.file.toStdString() + "\": ";
        // Only the fixed beginning is compared, because the reason after it depends on the system.
        // The single line break shows that exactly one message was printed.
        EXPECT_EQ(posted.substr(0, head.size()), head);
        EXPECT_EQ(std::count(posted.begin(), posted.end(), '\n'), 1);
    }

    // A save that works says nothing.
    answer = out.filePath(QStringLiteral("log.txt"));
    testing::internal::CaptureStdout();
    view->saveText();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(readFile(answer), QStringLiteral("some text"));
}
