// The merge tool as the glyph editor runs it: its numbers across em sizes
// and in the settings, glyphs dropped on the editor, a CFF glyph merged into
// a TrueType glyph as one step, and the merges it refuses.
#include "glyphfixtures.h"
#include "qzovffmergetool.h"
#include "qzovglyphundostore.h"
#include "qzovoutlineselection.h"
#include "qzovsettings.h"
#include "qzovviewerservices.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGraphicsSceneDragDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>

// Declared here but defined elsewhere; SetUp assigns it, so widgets made inside a test body find
// it already set.
extern FT_Library freeTypeLibrary;

namespace {

// Stands in for the application around the tool: a test decides which files count as open by
// filling the list. Notifier and open action are null, so code run under these tests has to cope
// without them.
class OpenFiles : public QZOVViewerServices
{
public:
    QList<QZOVffFile *> openFiles() override { return files; }
    QObject *fileListNotifier() override { return nullptr; }
    QAction *openAction() override { return nullptr; }
    QString applicationName() override { return QStringLiteral("KYV"); }
    QList<QZOVffFile *> files;
};

// A font whose outline kind reads as the test says.
class KindFont : public QZOVffOTF
{
public:
    // The outlines still come from the real font at the path; just the reported kind is replaced,
    // and it is the same for every font index asked for.
    KindFont(const QString &path, int flags) : QZOVffOTF(path), m_flags(flags) {}
    int fontFlags(int) override { return m_flags; }

private:
    int m_flags;
};

// Answers the next message box with OK and keeps its title and text.
struct BoxAnswer {
    // The timer captures this object, so it has to stay alive until the timer has fired.
    QString title, text;
    bool shown = false;
    void arm()
    {
        // A zero timer fires once an event loop runs. Calling arm() before the blocking call lets
        // the box's own modal loop deliver it, when the box is already the active modal widget. If
        // no message box is up by then, nothing is clicked and shown stays false.
        QTimer::singleShot(0, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = true;
                title = box->windowTitle();
                text = box->text();
                // Without an OK button the box is rejected instead, so that its modal loop ends
                // and the test does not hang.
                box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
            }
        });
    }
};

struct MergeToolTest : GlyphSceneTest {
    OpenFiles services;
    std::unique_ptr<QZOVffOTF> serif;

    // The services and the library are in place before a test body builds a tool or a window,
    // since both may be asked for from then on.
    void SetUp() override
    {
        GlyphSceneTest::SetUp();
        // The panels' glyph cells paint through the process's library.
        static FT_Library library = [] {
            FT_Library lib = nullptr;
            return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
        }();
        // The static above is initialised once per process, so the tests share one library; if
        // FreeType fails to start, the pointer is null.
        freeTypeLibrary = library;
        QZOVViewerServices::setInstance(&services);
        serif = std::make_unique<QZOVffOTF>(QString::fromLatin1(kFreeSerif));
    }
    void TearDown() override
    {
        // The services object is a member of the fixture and dies with it, so the global pointer
        // is cleared first. The serif font goes last, after the base fixture has taken its scene
        // down.
        QZOVViewerServices::setInstance(nullptr);
        GlyphSceneTest::TearDown();
        serif.reset();
    }
    // Counts the undo versions kept under the current glyph's id, so a test sees one step per
    // change to that glyph.
    int undos() const { return scene->editor()->undoStore()->versionCount(item->gid()); }
    QZOVffFuncCharMergeParameter serifGlyph(char c, int mode = 0) const
    {
        QZOVffFuncCharMergeParameter p;
        p.file = serif.get();
        // The cast keeps a character above 127 from turning into a negative code where char is
        // signed.
        p.glyph = int(glyphOfCode(kFreeSerif, (unsigned char)c));
        p.mode = mode;
        return p;
    }
};

// The sign of the signed area of the largest contour among contours
// from..to-1: +1 counter-clockwise, -1 clockwise.
int outerSense(const QZOVOutline *o, int from, int to)
{
    // The largest contour by absolute area decides, so a counter running the opposite way inside
    // it cannot flip the answer.
    double best = 0;
    for (int c = from; c < to; ++c) {
        int first = -1, last = -1;
        if (!o->contourRange(c, &first, &last))
            continue;
        double a = 0;
        // Each neighbouring pair adds its cross product, which is positive for a counter-clockwise
        // turn. The points (0,0), (10,0), (10,10) give 0 + 100 = 100, so the answer is +1. The sum
        // is twice an area, which does no harm because just its sign and relative size are used.
        for (int i = first; i < last; ++i)
            a += double(o->xArray()[i]) * o->yArray()[i + 1] - double(o->xArray()[i + 1]) * o->yArray()[i];
        if (std::fabs(a) > std::fabs(best))
            best = a;
    }
    // Zero means that no contour could be read or that the areas came out as nothing.
    return best > 0 ? 1 : best < 0 ? -1 : 0;
}

// What a drag from the font grid carries: the file path and "#font,gid,...".
QUrl glyphUrl(const char *path, const QString &numbers)
{
    QUrl url = QUrl::fromLocalFile(QString::fromLatin1(path));
    // A null string leaves the URL without any fragment, which is the "no numbers" case; an empty
    // but non-null string would still set one.
    if (!numbers.isNull())
        url.setFragment(numbers);
    return url;
}

// The pair of events of one drop, to be handed to the tool in order: enter, then drop. The events
// keep just a pointer to the mime data, which is declared first and is therefore destroyed after
// them.
struct Drop {
    QMimeData mime;
    QGraphicsSceneDragDropEvent enter{QEvent::GraphicsSceneDragEnter};
    QGraphicsSceneDragDropEvent drop{QEvent::GraphicsSceneDrop};
    Drop(const QList<QUrl> &urls, Qt::MouseButtons buttons, Qt::KeyboardModifiers held)
    {
        // An empty list stands for a drag of plain text, which has no URL to read a glyph from.
        if (!urls.isEmpty())
            mime.setUrls(urls);
        else
            mime.setText(QStringLiteral("A"));
        for (QGraphicsSceneDragDropEvent *e : {&enter, &drop}) {
            e->setMimeData(&mime);
            e->setModifiers(held);
            // Both start as refused, so an accepted event afterwards shows that the tool accepted
            // it.
            e->setAccepted(false);
        }
        enter.setButtons(buttons);
        // The tool can learn the buttons from the enter event alone, so a drop without its enter
        // would not know which action was meant.
        drop.setButtons(Qt::NoButton); // released by the time of the drop
    }
};

} // namespace

TEST_F(MergeToolTest, NumbersFollowTheEmSizeAndTheSettingsHoldTheBody)
{
    // The second tool never gets a parameter directly; what it holds at the end has come through
    // the settings.
    QZOVffFuncCharMerge tool(item, scene.get()), again(item, scene.get());
    QZOVffFuncCharMergeParameter p;
    p.xpos = 100;
    p.yoff = 100;
    p.ypos = -7;
    tool.setParameter(p);
    // 100 at 1000 is 1500 in the body, 204.8 at 2048, and 100 again.
    struct Step {
        double from, to;
        int xpos, ypos, yoff;
    };
    // The steps form a chain, each starting at the em size where the one before ended. An em size
    // of 0 stands for the body's own units, 15000 to the em: 100 * 15000 / 1000 = 1500 and -7 * 15
    // = -105. At 2048 the latter becomes -14.3, shown as -14.
    for (const Step &s : {Step{1000, 2048, 205, -14, 205}, Step{2048, 1000, 100, -7, 100}, Step{1000, 0, 1500, -105, 1500},
                          Step{0, 1000, 100, -7, 100}}) {
        tool.emSizeChanged(s.from, s.to);
        EXPECT_EQ(tool.parameter().xpos, s.xpos) << s.to;
        EXPECT_EQ(tool.parameter().ypos, s.ypos) << s.to;
        EXPECT_EQ(tool.parameter().yoff, s.yoff) << s.to;
        // The body value must not be worked out again from the rounded figure: 205 at 2048 would
        // give 205 * 15000 / 2048 = 1501.5, and repeated em changes would drift.
        EXPECT_EQ(tool.bodyParameter().xpos, 1500) << s.to;
    }
    // The centroid mark is no length: it stays through em changes.
    p = tool.parameter();
    // Taken as a length, -1234 would become -2527 at 2048 units and lose its special meaning.
    p.xpos = p.ypos = -1234;
    tool.setParameter(p);
    tool.emSizeChanged(1000, 2048);
    EXPECT_EQ(tool.parameter().xpos, -1234);
    EXPECT_EQ(tool.parameter().ypos, -1234);
    tool.emSizeChanged(2048, 1000);
    EXPECT_EQ(tool.parameter().xpos, -1234);

    // Settings written for FreeSerif's em of 1000: the body's values.
    load(kFreeSerif, 'o');
    p = tool.parameter();
    p.xpos = 100;
    p.ypos = 0;
    p.yoff = 100;
    p.mode = 5;
    p.keepWidth = 1;
    tool.setParameter(p);
    // True writes the tool's numbers to the settings, false reads them back. The settings hold
    // body units, so they do not depend on the em size of the glyph shown at the time.
    tool.exchangeSettings(true);
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/merge/yoff")).toInt(), 1500);
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/merge/xpos")).toInt(), 1500);
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/merge/ypos")).toInt(), 0);
    // One number holds both choices: the mode in the low bits and the keep-width switch as 16,
    // here 5 + 16 = 21.
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/merge/flags")).toInt(), 5 | 16);
    again.exchangeSettings(false);
    // Read at an em of 1000, the stored 1500 becomes 100 again.
    EXPECT_EQ(again.parameter().yoff, 100);
    EXPECT_EQ(again.parameter().xpos, 100);
    EXPECT_EQ(again.parameter().mode, 5);
    EXPECT_EQ(again.parameter().keepWidth, 1);
    EXPECT_FALSE(again.parameter().file); // the glyph is not kept
}

// The state is 1 when the file, font index, glyph and mode are all valid, and 0 as soon as one of
// them is not.
TEST_F(MergeToolTest, ExecutableOnlyWithAGlyphInsideAnOpenFile)
{
    QZOVffFuncCharMerge tool(item, scene.get());
    EXPECT_EQ(tool.parameterState(), 0); // the default names no glyph
    // Valid glyphs run from 0 to this count less one; modes run from 0 to 6. The table tries both
    // ends of each range and the first value past them.
    const int glyphs = serif->glyphCount(0);
    struct Case {
        int fontIndex, glyph, mode, state;
    } cases[] = {{0, 5, 0, 1},  {0, glyphs - 1, 6, 1}, {0, glyphs, 0, 0}, {0, -1, 0, 0},
                 {1, 5, 0, 0},  {-1, 5, 0, 0},         {0, 5, 7, 0},      {0, 5, -1, 0}};
    for (const Case &c : cases) {
        QZOVffFuncCharMergeParameter p;
        p.file = serif.get();
        p.fontIndex = c.fontIndex;
        p.glyph = c.glyph;
        p.mode = c.mode;
        tool.setParameter(p);
        EXPECT_EQ(tool.parameterState(), c.state) << c.fontIndex << " " << c.glyph << " " << c.mode;
    }
}

TEST_F(MergeToolTest, DroppedUrlsNameAGlyphOnlyInsideAnOpenFile)
{
    QZOVffFuncCharMerge tool(item, scene.get());
    // URLs are matched against this list, so it has to be filled before the first drop is read.
    services.files = {serif.get()};
    const int glyphs = serif->glyphCount(0);
    const QString last = QString::number(glyphs - 1);
    // Numbers that fail a check are dropped as a pair: "3,7" gives font 0 and glyph -1, not font
    // 3. A third number is ignored. For a file that is not open the numbers are kept as read, and
    // the null file alone makes the parameter unusable.
    struct Case {
        const char *what;
        QList<QUrl> urls;
        bool file;
        int fontIndex, glyph;
    } cases[] = {
        {"font 0, glyph 7", {glyphUrl(kFreeSerif, QStringLiteral("0,7,9"))}, true, 0, 7},
        {"the last glyph", {glyphUrl(kFreeSerif, QStringLiteral("0,") + last)}, true, 0, glyphs - 1},
        {"the first URL counts", {glyphUrl(kFreeSerif, QStringLiteral("0,3")), glyphUrl(kFreeSerif, QStringLiteral("0,4"))}, true, 0, 3},
        {"a file not open", {glyphUrl(kDejaVuSans, QStringLiteral("0,7"))}, false, 0, 7},
        {"no numbers", {glyphUrl(kFreeSerif, QString())}, true, 0, -1},
        {"a font index only", {glyphUrl(kFreeSerif, QStringLiteral("0"))}, true, 0, -1},
        {"words, not numbers", {glyphUrl(kFreeSerif, QStringLiteral("x,y"))}, true, 0, -1},
        {"a glyph past the font", {glyphUrl(kFreeSerif, QStringLiteral("0,") + QString::number(glyphs))}, true, 0, -1},
        {"a huge glyph", {glyphUrl(kFreeSerif, QStringLiteral("0,2147483647"))}, true, 0, -1},
        {"a negative glyph", {glyphUrl(kFreeSerif, QStringLiteral("0,-5"))}, true, 0, -1},
        {"a font past the file", {glyphUrl(kFreeSerif, QStringLiteral("3,7"))}, true, 0, -1},
        {"a negative font", {glyphUrl(kFreeSerif, QStringLiteral("-1,7"))}, true, 0, -1},
        {"text, no URL", {}, false, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Drop d(c.urls, Qt::MiddleButton, Qt::NoModifier);
        // Reading the event leaves the choice of action out, so the result can be compared below
        // with what the tool holds after the whole enter and drop.
        const QZOVffFuncCharMergeParameter p = tool.parameterFromDrop(&d.enter);
        EXPECT_EQ(p.file.data() == serif.get(), c.file);
        if (!c.file)
            EXPECT_FALSE(p.file);
        EXPECT_EQ(p.fontIndex, c.fontIndex);
        EXPECT_EQ(p.glyph, c.glyph);
        // Entered only with a glyph; the middle button merges nothing.
        tool.dragEnterEvent(&d.enter);
        EXPECT_EQ(d.enter.isAccepted(), c.file && c.glyph != -1);
        tool.dropEvent(&d.drop);
        // The drop is accepted even where the enter was refused, and the tool then holds the
        // unusable parameter with state 0.
        EXPECT_TRUE(d.drop.isAccepted());
        EXPECT_TRUE(tool.parameter() == p);
        EXPECT_EQ(tool.parameterState(), c.file && c.glyph != -1 ? 1 : 0);
        EXPECT_EQ(undos(), 0);
    }
}

TEST_F(MergeToolTest, ADropMergesAtOnceOrOpensTheDialog)
{
    QZOVffFuncCharMerge tool(item, scene.get());
    services.files = {serif.get()};
    load(kDejaVuSans, 'l');
    const QString o = QStringLiteral("0,") + QString::number(glyphOfCode(kFreeSerif, 'o'));
    // The right button alone merges at once, also with Alt held. The left button alone merges
    // without a modifier and opens the dialog with Alt, Control or Shift. Both buttons together do
    // neither, though the drag is still accepted.
    struct Case {
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers held;
        bool merged, dialog;
    } cases[] = {
        {Qt::RightButton, Qt::NoModifier, true, false},
        {Qt::LeftButton, Qt::NoModifier, true, false},
        {Qt::RightButton, Qt::AltModifier, true, false},
        {Qt::LeftButton, Qt::AltModifier, false, true},
        {Qt::LeftButton, Qt::ControlModifier, false, true},
        {Qt::LeftButton, Qt::ShiftModifier, false, true},
        {Qt::LeftButton | Qt::RightButton, Qt::NoModifier, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.buttons) << " " << int(c.held));
        // Merges are not undone between the cases, so the glyph and its undo count keep growing;
        // the figures are taken afresh each time and only the difference is checked.
        const int points = item->outline()->pointCount(), steps = undos();
        Drop d({glyphUrl(kFreeSerif, o)}, c.buttons, c.held);
        testing::internal::CaptureStdout();
        tool.dragEnterEvent(&d.enter);
        tool.dropEvent(&d.drop);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(d.enter.isAccepted());
        EXPECT_EQ(item->outline()->pointCount() > points, c.merged);
        EXPECT_EQ(undos(), steps + (c.merged ? 1 : 0));
        // The merge prints the angle it works with, so empty output confirms that no merge ran
        // behind an opened dialog or an ignored drop.
        EXPECT_EQ(out, c.merged ? "italic_angle = 0\n" : "");
        EXPECT_EQ(tool.isDialogShown(), c.dialog);
        // Closes the dialog a case may have opened, so the next one starts without it; the cases
        // without a dialog take the same call.
        tool.cancel();
        EXPECT_FALSE(tool.isDialogShown());
    }
    EXPECT_EQ(messages.errors(), 0) << messages.lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MergeToolTest, ACffGlyphMergesIntoATrueTypeGlyphAsOneStep)
{
    QZOVffFuncCharMerge tool(item, scene.get());
    load(kDejaVuSans, 'l');
    QZOVOutline *o = item->outline();
    ASSERT_NE(o, nullptr);
    const int points = o->pointCount();
    // The width before any merge, which the cases below add to or expect to find unchanged.
    const double width = o->advanceWidth();
    // FreeSerif's "o": advance 491 at 1000 units, 1005.568 at 2048.
    struct Case {
        int mode, keep;
        double width;
    } cases[] = {{0, 0, 1005.568}, {2, 0, width + 1005.568}, {6, 0, width}, {0, 1, width}};
    // The cases tell the width rules apart: mode 0 takes the added glyph's advance, 491 * 2048 /
    // 1000 = 1005.568, mode 2 adds it to the old one, and mode 6 leaves the old one. The keep
    // switch overrides mode 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "switch " << c.mode << " keep " << c.keep);
        // A record without room to spare, as glyphs held for painting
        // keep theirs: the tool makes the room.
        item->outline()->shrinkRecords();
        // Proves that the record really is full, since with spare room the merge would pass
        // without ever having to grow it.
        ASSERT_EQ(rwb_get_point_capacity(item->outline()->rwbCharacter()), points);
        QZOVffFuncCharMergeParameter p = serifGlyph('o', c.mode);
        p.keepWidth = c.keep;
        tool.setParameter(p);
        ASSERT_EQ(tool.parameterState(), 1);
        testing::internal::CaptureStdout();
        tool.execute();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "italic_angle = 0\n");
        EXPECT_EQ(messages.errors(), 0) << messages.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(undos(), 1);
        EXPECT_GT(item->outline()->pointCount(), points + 20);
        // One contour of the "l" and two of the "o", the added ones following at index 1 and 2.
        EXPECT_EQ(item->outline()->contourCount(), 3);
        // The "o" turned the TrueType way, as the "l" turns.
        EXPECT_EQ(outerSense(item->outline(), 1, 3), -1);
        // The "l" itself must not be turned round: both outer contours run clockwise.
        EXPECT_EQ(outerSense(item->outline(), 0, 1), -1);
        EXPECT_NEAR(item->outline()->advanceWidth(), c.width, 0.5);
        // Undo has to bring back the points as well as the advance, since the next case measures
        // against both.
        tool.undo();
        EXPECT_EQ(item->outline()->pointCount(), points);
        EXPECT_NEAR(item->outline()->advanceWidth(), width, 1e-6);
        // The undone step waits in the redo store. Both stores are emptied so that the next case
        // again counts exactly one undo step.
        scene->editor()->redoStore()->clear();
        scene->editor()->undoStore()->clear();
    }
}

TEST_F(MergeToolTest, ATrueTypeGlyphMergesIntoAnItalicCffGlyphMeasuredUpright)
{
    // FreeSerifItalic leans right by 15.5 degrees (its post table: -15.5).
    const char *italic = "/usr/share/fonts/opentype/freefont/FreeSerifItalic.otf";
    QZOVffFuncCharMerge tool(item, scene.get());
    load(italic, 'o');
    // About 0.277, the sideways shift per unit of height.
    const double t = std::tan(15.5 * 3.14159265358979 / 180);
    QZOVOutline *o = item->outline();
    ASSERT_NE(o, nullptr);
    const int points = o->pointCount();
    // The centre of the points' x extent, upright.
    auto uprightCentre = [t](const QZOVOutline *g, int from, int to) {
        // Each point is sheared back to upright before it is measured: one at a height of 400
        // moves about 111 to the left. Without this a tall glyph's extent would reach further
        // right than a low one's, and their centres could not be compared.
        double lo = 1e9, hi = -1e9;
        for (int i = from; i < to; ++i) {
            const double x = g->xArray()[i] - g->yArray()[i] * t;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        return (lo + hi) / 2;
    };
    const double centre = uprightCentre(o, 0, points);
    const double width = o->advanceWidth();
    QZOVffOTF sans(QString::fromLatin1(kDejaVuSans));
    QZOVffFuncCharMergeParameter p;
    p.file = &sans;
    p.glyph = int(glyphOfCode(kDejaVuSans, 'l'));
    // In this mode the added glyph is placed with its centre on the old glyph's centre, as the
    // checks below measure it. Keeping the width leaves the advance out of the placement.
    p.mode = 4;
    p.keepWidth = 1;
    tool.setParameter(p);
    testing::internal::CaptureStdout();
    tool.execute();
    // The angle is that of the glyph being edited, not of the added upright font, and is negative
    // for a lean to the right.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "italic_angle = -15.5\n");
    EXPECT_EQ(messages.errors(), 0) << messages.lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(undos(), 1);
    // Fetched again after the merge, so that the checks do not rest on the earlier pointer.
    o = item->outline();
    ASSERT_EQ(o->format(), 2); // cubic, at the italic font's 1000 units
    ASSERT_GT(o->pointCount(), points);
    // The "l" turned the CFF way, as the "o" turns.
    const int contours = o->contourCount();
    // The added "l" is the last contour, so all before it belong to the "o". Both must run
    // counter-clockwise here, the opposite of the TrueType case.
    EXPECT_EQ(outerSense(o, 0, contours - 1), 1);
    EXPECT_EQ(outerSense(o, contours - 1, contours), 1);
    // Within whole units, as the glyph stores its points; the slant taken
    // the other way would be some 90 units off.
    EXPECT_NEAR(uprightCentre(o, points, o->pointCount()), centre, 0.75);
    EXPECT_NEAR(uprightCentre(o, 0, points), centre, 0.75);
    // 1556 * 1000 / 2048 is 759.8, and whole units store 760, which is within the half unit
    // allowed.
    EXPECT_NEAR(o->yMax(), 1556 * 1000.0 / 2048, 0.5); // "l" rescaled from 2048 units
    EXPECT_NEAR(o->advanceWidth(), width, 1e-6);
}

// Three kinds of refusal: outline kinds that cannot go together, a glyph with nothing in it, and a
// failure from the back-end. The points and the undo count must be the same after each.
TEST_F(MergeToolTest, RefusedMergesChangeNothing)
{
    QZOVffFuncCharMerge tool(item, scene.get());
    load(kDejaVuSans, 'l');
    const int points = item->outline()->pointCount();
    // Outline kinds that do not go together: a warning box and the message.
    struct Kind {
        int flags;
        const char *text;
    } kinds[] = {{0, "[ERROR] Cannot merge  outline into QSpline outline."},
                 {3, "[ERROR] Cannot merge  outline into QSpline outline."}};
    for (const Kind &k : kinds) {
        // The file is the same as the serif font's, so the glyph index from serifGlyph() is valid
        // here too and only the kind stands in the way.
        KindFont other(QString::fromLatin1(kFreeSerif), k.flags);
        QZOVffFuncCharMergeParameter p = serifGlyph('o');
        p.file = &other;
        tool.setParameter(p);
        BoxAnswer box;
        // Armed before execute(), which does not return until the warning box has been answered.
        box.arm();
        tool.execute();
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.title, QStringLiteral("Glyph Editor"));
        EXPECT_EQ(box.text, QString::fromLatin1(k.text));
        EXPECT_TRUE(messages.lines.contains(QString::fromLatin1(k.text)));
        EXPECT_EQ(undos(), 0);
        EXPECT_EQ(item->outline()->pointCount(), points);
        // The font of this round is destroyed at the end of the loop body, so the tool is made to
        // let go of it first.
        tool.setParameter(QZOVffFuncCharMergeParameter());
    }
    // An empty glyph: the selection goes, nothing else, no step.
    messages.lines.clear();
    // Something has to be selected beforehand, or the check that the selection goes would pass by
    // itself.
    item->outline()->setSelection(QZOVOutlineSelection(0, 2, QZOVOutlineSelection::Points));
    tool.setParameter(serifGlyph(' '));
    testing::internal::CaptureStdout();
    tool.execute();
    // The captured text is thrown away; capturing just keeps the tool's printout from mixing with
    // the test's own.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(undos(), 0);
    EXPECT_EQ(item->outline()->pointCount(), points);
    EXPECT_FALSE(item->outline()->selection().hasItems());
    EXPECT_EQ(messages.errors(), 0);
    // A record the back-end cannot convert into: its status is reported.
    rwb_set_format(item->outline()->rwbCharacter(), RWB_FORMAT_BITMAP);
    tool.setParameter(serifGlyph('o'));
    testing::internal::CaptureStdout();
    tool.execute();
    testing::internal::GetCapturedStdout();
    // The true format is put back before anything reads the outline again, as the record was never
    // really a bitmap.
    rwb_set_format(item->outline()->rwbCharacter(), RWB_FORMAT_QQ);
    EXPECT_EQ(messages.errors(), 1);
    // Exactly one message must carry this beginning; the code after it is left open.
    EXPECT_TRUE(messages.lines.filter(QStringLiteral("[ERROR] rwb_merge() failed with error code ")).size() == 1)
        << messages.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(undos(), 0);
    EXPECT_EQ(item->outline()->pointCount(), points);
}

// A glyph dropped with Alt held opens the panel as a dialog in the window,
// and its OK merges. KYV_TOOL_SHOTS=folder keeps pictures of both.
TEST_F(MergeToolTest, TheDialogOfAModifiedDropMergesOnOk)
{
    // The file is open before the panels list the open files.
    services.files = {serif.get()};
    // The window is declared before the tool, so the tool is destroyed first, while the glyph item
    // it works on still exists.
    QZOVffCharacterMainWindow window;
    window.resize(900, 700);
    auto *glyph = window.characterItem();
    QZOVffFuncCharMerge tool(glyph, window.characterScene());
    // The fixture owns the font, so it outlives the window that shows it.
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
    window.setFontInfo(font.get());
    window.setCharInfo(glyphOfCode(kDejaVuSans, 'l'));
    window.show();
    QCoreApplication::processEvents();
    const QString shots = qEnvironmentVariable("KYV_TOOL_SHOTS");
    // Without a folder this only runs the waiting events. With one, it saves the widget's picture,
    // and on a visible display also the whole screen if the import program is found.
    auto shoot = [&](QWidget *w, const char *name) {
        QCoreApplication::processEvents();
        if (shots.isEmpty())
            return;
        w->grab().save(shots + QLatin1Char('/') + QLatin1String(name));
        // On a real display, the screen as well.
        const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
        if (QGuiApplication::platformName() != QLatin1String("offscreen") && !import.isEmpty()) {
            // Gives the display a moment to draw the window before the screen is taken.
            QTest::qWait(300);
            QProcess::execute(import, {QStringLiteral("-window"), QStringLiteral("root"),
                                       shots + QStringLiteral("/screen-") + QLatin1String(name)});
        }
    };
    const int points = glyph->outline()->pointCount();
    EXPECT_EQ(tool.dialog(), nullptr);
    Drop d({glyphUrl(kFreeSerif, QStringLiteral("0,") + QString::number(glyphOfCode(kFreeSerif, 'o')))},
           Qt::LeftButton, Qt::AltModifier);
    tool.dragEnterEvent(&d.enter);
    tool.dropEvent(&d.drop);
    QZOVffMergeParamWidget *dialog = tool.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isDialogMode());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Merge"));
    // Opening the dialog changes nothing yet; the merge waits for OK.
    EXPECT_EQ(glyph->outline()->pointCount(), points);
    shoot(dialog, "merge-dialog.png");
    testing::internal::CaptureStdout();
    // The dialog pointer is not used after this click, because the tool gives its dialog up on OK
    // and returns null from then on.
    dialog->ui()->m_dialog_button_box->button(QDialogButtonBox::Ok)->click();
    testing::internal::GetCapturedStdout();
    QCoreApplication::processEvents();
    EXPECT_GT(glyph->outline()->pointCount(), points);
    EXPECT_FALSE(tool.isDialogShown());
    EXPECT_EQ(tool.dialog(), nullptr);
    shoot(&window, "merge-after.png");
    EXPECT_EQ(messages.errors(), 0) << messages.lines.join(QLatin1Char('\n')).toStdString();
}
