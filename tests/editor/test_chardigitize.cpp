// The Digitize tool driven by scene mouse events: each press that changes
// the outline is one version, presses that change nothing leave none, a
// right release runs nothing, and with the tool off presses go on.
#include "editorfixtures.h"
#include "glyphfixtures.h"
#include "qzovfffuncchardigitize.h"

#include "rwbcharacter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>

namespace {

// Runs the tool in a real character window, with a logging function beside it in the same scene.
// Tests send presses in glyph coordinates and then compare point counts, stored versions and log
// lines.
struct DigitizeTest : GlyphSceneTest {
    std::unique_ptr<QZOVffCharacterMainWindow> window;
    QZOVffFuncCharDigitize *tool = nullptr;
    LoggingFunction *watcher = nullptr;
    CallLog log;

    void open(const char *path, unsigned long code)
    {
        window = std::make_unique<QZOVffCharacterMainWindow>();
        tool = new QZOVffFuncCharDigitize(window->characterItem(), window->characterScene());
        // Created after the tool, the watcher comes behind it and logs a press only when the tool
        // has let it go on.
        watcher = new LoggingFunction(QStringLiteral("w"), &log, window->characterScene());
        watcher->setActivity(true, QZOVEditorFunction::MousePressActivity);
        font = std::make_unique<QZOVffOTF>(QString::fromLatin1(path));
        window->setFontInfo(font.get());
        window->setCharInfo(glyphOfCode(path, code));
        item = window->characterItem();
        // Checking the action turns the tool on, once the glyph it is to work on has been set.
        tool->action()->setChecked(true);
    }
    void TearDown() override
    {
        // The window goes first, while the font it was given and the log its watcher writes to
        // still exist.
        window.reset();
        GlyphSceneTest::TearDown();
    }
    QZOVOutline *outline() const { return item->outline(); }
    // Goes from glyph units through the item's paint mapping to the scene, so the press tables can
    // be written in font units.
    QPointF toScene(const QPointF &glyph) const { return item->mapToScene(item->paintMapping().toDevice(glyph)); }
    QPointF pointAt(int n) const { return QPointF(outline()->xArray()[n], outline()->yArray()[n]); }
    void send(QEvent::Type type, Qt::MouseButton button, const QPointF &glyph,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QGraphicsSceneMouseEvent e(type);
        e.setButton(button);
        // buttons() tells what is held after the event: the pressed button on a press, none on a
        // release.
        e.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
        e.setScenePos(toScene(glyph));
        e.setButtonDownScenePos(button, toScene(glyph));
        e.setModifiers(modifiers);
        // The snap distance is in pixels of the view the press came from.
        if (auto *view = qobject_cast<QGraphicsView *>(window->centralWidget()))
            e.setWidget(view->viewport());
        // Delivery is synchronous, so the caller can check the outline and the versions as soon as
        // this returns.
        QCoreApplication::sendEvent(window->characterScene(), &e);
    }
    // Counts the versions stored for this glyph's item. Tests compare counts before and after, so
    // it does not matter how many there are at the start.
    int versions() { return window->characterScene()->editor()->undoStore()->versionCount(item->gid()); }
    QString lastLabel() { return window->characterScene()->editor()->undoStore()->lastVersion(item->gid())->text(); }
};

// One step of a table. The steps work on the same outline, so each depends on the ones before it
// and their order matters. The trace is the exact text expected on standard output, empty when the
// press prints nothing.
struct Press {
    const char *name;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    QPointF at;
    int points; // added by the press
    bool version;
    const char *trace;
};

} // namespace

// FreeSerif's "o" is cubic and its last contour closed: a middle press has
// no contour to go to until a left press starts one.
TEST_F(DigitizeTest, PressesOnACubicGlyph)
{
    open(kFreeSerif, 'o');
    ASSERT_TRUE(outline());
    // The number in the trace is 1, 2 or 3 for left, middle and right, plus 3 with Control:
    // Control+right is 3 + 3 = 6. The new contour grows by 1 + 1 + 3 + 0 + 1 = 6 points; the step
    // that places the handle moves existing points, so it makes a version without adding any.
    const Press presses[] = {
        {"a middle press after the closed contour adds nothing", Qt::MiddleButton, Qt::NoModifier, {900, 100}, 0,
         false, "Knopf 2\n"},
        {"Control+right adds nothing", Qt::RightButton, Qt::ControlModifier, {900, 100}, 0, false, "Knopf 6\n"},
        {"another button is no code", Qt::BackButton, Qt::NoModifier, {900, 100}, 0, false, ""},
        {"a left press starts a contour at the cursor", Qt::LeftButton, Qt::NoModifier, {900, 100}, 1, true,
         "Knopf 1\n"},
        {"a middle press extends it", Qt::MiddleButton, Qt::NoModifier, {1200, 100}, 1, true, "Knopf 2\n"},
        {"a right press leaves a pending curve", Qt::RightButton, Qt::NoModifier, {1300, 300}, 3, true, "Knopf 3\n"},
        {"a middle press where the pending curve's points are changes nothing", Qt::MiddleButton, Qt::NoModifier,
         {1300, 300}, 0, false, "Knopf 2\n"},
        {"a middle press places the second handle", Qt::MiddleButton, Qt::NoModifier, {1200, 500}, 0, true,
         "Knopf 2\n"},
        {"Control+middle closes the contour", Qt::MiddleButton, Qt::ControlModifier, {0, 0}, 1, true, "Knopf 5\n"},
    };
    for (const Press &p : presses) {
        SCOPED_TRACE(p.name);
        outline()->selection().setMode(QZOVOutlineSelection::Points);
        const int before = outline()->pointCount();
        const int versionsBefore = versions();
        testing::internal::CaptureStdout();
        send(QEvent::GraphicsSceneMousePress, p.button, p.at, p.modifiers);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), p.trace);
        ASSERT_TRUE(outline());
        EXPECT_EQ(outline()->pointCount() - before, p.points);
        EXPECT_EQ(versions() - versionsBefore, p.version ? 1 : 0);
        if (p.version)
            EXPECT_EQ(lastLabel(), QStringLiteral("Digitize"));
        // New points go at the end, so the old count is the index of the contour's start. The
        // position has passed through the scene mapping and back, hence a tolerance of one unit.
        if (p.points == 1 && p.button == Qt::LeftButton)
            EXPECT_LT(QLineF(pointAt(before), p.at).length(), 1.0);
        // The outline's record must stay valid after every press, including those that change
        // nothing.
        EXPECT_EQ(rwb_get_status(outline()->rwbCharacter()), 0);
    }
    // The new contour: start, line, the curve and the closing line.
    const int n = outline()->pointCount();
    // The six new points are n - 6 to n - 1: start, line end, two handles, curve end and closing
    // point, the last lying on the start again. The press at (1200, 500) moved both the second
    // handle, n - 3, and the end of the pending curve, n - 2, from (1300, 300).
    EXPECT_LT(QLineF(pointAt(n - 1), pointAt(n - 6)).length(), 1e-3);
    EXPECT_LT(QLineF(pointAt(n - 3), QPointF(1200, 500)).length(), 1.0);
    EXPECT_LT(QLineF(pointAt(n - 2), QPointF(1200, 500)).length(), 1.0);
}

// DejaVuSans's "o" is quadratic and closed as well; closing a new contour
// makes the implied on-curve point between two controls explicit.
TEST_F(DigitizeTest, PressesOnAQuadraticGlyph)
{
    open(kDejaVuSans, 'o');
    ASSERT_TRUE(outline());
    // The new contour again gains six points, 1 + 1 + 1 + 1 + 2. The implied point of the last
    // step lies halfway between the controls (1800, 400) and (1500, 400), at (1650, 400).
    const Press presses[] = {
        {"Control+left is not supported", Qt::LeftButton, Qt::ControlModifier, {900, 100}, 0, false,
         "Knopf 4\nqq tangent points not yet supported\n"},
        {"a middle press after the closed contour adds nothing", Qt::MiddleButton, Qt::NoModifier, {900, 100}, 0,
         false, "Knopf 2\n"},
        {"a left press starts a contour", Qt::LeftButton, Qt::NoModifier, {1500, 100}, 1, true, "Knopf 1\n"},
        {"a middle press appends an on-curve point", Qt::MiddleButton, Qt::NoModifier, {1800, 100}, 1, true,
         "Knopf 2\n"},
        {"a right press appends a control point", Qt::RightButton, Qt::NoModifier, {1800, 400}, 1, true,
         "Knopf 3\n"},
        {"and another", Qt::RightButton, Qt::NoModifier, {1500, 400}, 1, true, "Knopf 3\n"},
        {"Control+middle closes: the start again and the implied point", Qt::MiddleButton, Qt::ControlModifier,
         {0, 0}, 2, true, "Knopf 5\n"},
    };
    for (const Press &p : presses) {
        SCOPED_TRACE(p.name);
        const int before = outline()->pointCount();
        const int versionsBefore = versions();
        testing::internal::CaptureStdout();
        send(QEvent::GraphicsSceneMousePress, p.button, p.at, p.modifiers);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), p.trace);
        ASSERT_TRUE(outline());
        EXPECT_EQ(outline()->pointCount() - before, p.points);
        EXPECT_EQ(versions() - versionsBefore, p.version ? 1 : 0);
    }
}

// Other simple tools run on a right release; this one only presses. With
// the tool off, presses reach the functions after it and change nothing.
TEST_F(DigitizeTest, ARightReleaseRunsNothingAndAToolOffLetsPressesOn)
{
    open(kFreeSerif, 'o');
    ASSERT_TRUE(outline());
    EXPECT_NE(tool->executableState(), 0);
    // The trace is compared in the tests above; here the capture only keeps it out of the output,
    // and its text is dropped further down.
    testing::internal::CaptureStdout();
    send(QEvent::GraphicsSceneMousePress, Qt::LeftButton, {900, 100});
    send(QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, {900, 100});
    // Taken after the left press and its release, so the right press alone accounts for the one
    // version and three points that follow.
    const int afterLeft = versions();
    const int points = outline()->pointCount();
    send(QEvent::GraphicsSceneMousePress, Qt::RightButton, {1000, 100});
    EXPECT_EQ(versions(), afterLeft + 1);
    send(QEvent::GraphicsSceneMouseRelease, Qt::RightButton, {1000, 100});
    EXPECT_EQ(versions(), afterLeft + 1);
    EXPECT_EQ(outline()->pointCount(), points + 3);
    // With the tool on, it kept both presses to itself and the watcher behind it saw neither.
    EXPECT_FALSE(log.lines.contains(QStringLiteral("w:press")));

    tool->action()->setChecked(false);
    // The same kind of press that started a contour before now reaches the watcher, and the
    // version and point counts stay where the right press left them.
    send(QEvent::GraphicsSceneMousePress, Qt::LeftButton, {500, 500});
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(log.lines.contains(QStringLiteral("w:press")));
    EXPECT_EQ(versions(), afterLeft + 1);
    EXPECT_EQ(outline()->pointCount(), points + 3);
    EXPECT_EQ(tool->text(), QStringLiteral("Digitize"));
    EXPECT_EQ(tool->shortcutId(), 69);
}
