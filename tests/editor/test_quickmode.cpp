// Point editing by mouse buttons alone, driven by scene mouse events.
#include "editorfixtures.h"
#include "glyphfixtures.h"
#include "qzovffchartooltemplates.h"
#include "qzovfffuncquickmode.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsSceneMouseEvent>

#include <cmath>

namespace {

// A second tool with no editing code of its own. The tests check its action to see quick mode
// being switched off by a neighbour in the exclusive group.
class OtherTool : public QZOVffFuncCharSimpleTool
{
public:
    OtherTool(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene) : QZOVffFuncCharSimpleTool(item, scene)
    {
        setupTool(QStringLiteral("Other"), QIcon(), 0, {QStringLiteral("&Tools")}, QStringLiteral("Tools"),
                  QStringLiteral("Transformation Actions"), 0, 4);
    }
};

// Builds a real character window showing the letter o, with quick mode on. Tests give positions in
// glyph units; the helpers turn them into scene events and read the result back from the outline
// and the undo store.
struct QuickModeTest : GlyphSceneTest {
    std::unique_ptr<QZOVffCharacterMainWindow> window;
    QZOVffFuncCharQuickMode *quick = nullptr;
    OtherTool *other = nullptr;
    LoggingFunction *watcher = nullptr;
    CallLog log;

    // The tools are made before the font and glyph are loaded, and quick mode is checked last, so
    // each test starts with it active on a loaded glyph.
    void SetUp() override
    {
        GlyphSceneTest::SetUp();
        window = std::make_unique<QZOVffCharacterMainWindow>();
        other = new OtherTool(window->characterItem(), window->characterScene());
        quick = new QZOVffFuncCharQuickMode(window->characterItem(), window->characterScene());
        watcher = new LoggingFunction(QStringLiteral("w"), &log, window->characterScene());
        font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
        window->setFontInfo(font.get());
        window->setCharInfo(glyphOfCode(kDejaVuSans, 'o'));
        item = window->characterItem();
        quick->action()->setChecked(true);
    }
    // The window goes first, while the font it got as a raw pointer still exists. Leaving it to
    // the member destructors would also destroy log, declared after window, before the window,
    // although watcher was given the address of log.
    void TearDown() override
    {
        window.reset();
        GlyphSceneTest::TearDown();
    }
    QZOVOutline *outline() const { return item->outline(); }
    // Two steps: the paint mapping takes glyph units to the item's coordinates, then the item maps
    // those to the scene.
    QPointF toScene(const QPointF &glyph) const { return item->mapToScene(item->paintMapping().toDevice(glyph)); }
    QPointF pointAt(int n) const { return QPointF(outline()->xArray()[n], outline()->yArray()[n]); }
    // Predicts which point a press will grab, so it must be called before the press moves
    // anything. On equal distances the strict comparison keeps the lower index, which matters when
    // two points of a contour coincide. An outline without points gives -1.
    int nearest(const QPointF &glyph) const
    {
        int best = -1;
        double bestDistance = 1e300;
        for (int i = 0; i < outline()->pointCount(); ++i) {
            const double d = QLineF(pointAt(i), glyph).length();
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }
    // Fills the event as Qt does for a real mouse. In a left drag the press has button and buttons
    // both left, the move has no button but left in buttons, and the release has button left and
    // empty buttons. downGlyph is where the drag began and stays the same for the whole gesture.
    // sendEvent delivers synchronously, so callers can check the result at once.
    void send(QEvent::Type type, Qt::MouseButton button, const QPointF &glyph, Qt::KeyboardModifiers modifiers,
              const QPointF &downGlyph)
    {
        QGraphicsSceneMouseEvent e(type);
        e.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
        e.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
        e.setScenePos(toScene(glyph));
        e.setButtonDownScenePos(button, toScene(downGlyph));
        e.setModifiers(modifiers);
        QCoreApplication::sendEvent(window->characterScene(), &e);
    }
    // Counts for the glyph the item shows now. After another glyph is loaded the number refers to
    // that one, so counts from before and after a load can't be compared.
    int versions() { return window->characterScene()->editor()->undoStore()->versionCount(item->gid()); }
    QString lastLabel() { return window->characterScene()->editor()->undoStore()->lastVersion(item->gid())->text(); }
};

} // namespace

// Each case is a click: press and release at the same spot, with no move between. The edit must be
// complete and stored as a single version when the release returns.
TEST_F(QuickModeTest, ButtonsRunTheirPointEditAsOneVersion)
{
    ASSERT_TRUE(outline());
    struct Case {
        const char *name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int pointDelta; // its sign: a quadratic point may come or go with its twin
        const char *label; // null: nothing happens
    };
    const Case cases[] = {
        {"middle inserts", Qt::MiddleButton, Qt::NoModifier, 1, "insert point"},
        {"right deletes", Qt::RightButton, Qt::NoModifier, -1, "delete point"},
        {"Ctrl + left relabels", Qt::LeftButton, Qt::ControlModifier, -9, "change point label"},
        {"Ctrl + middle inserts the other way", Qt::MiddleButton, Qt::ControlModifier, 1, "insert point"},
        {"Ctrl + right shifts", Qt::RightButton, Qt::ControlModifier, 0, "shift point"},
        {"Alt does not change the code: right still deletes", Qt::RightButton, Qt::AltModifier, -1, "delete point"},
        {"another button does nothing", Qt::BackButton, Qt::NoModifier, 0, nullptr},
    };
    // The cases run on the same glyph one after another, so each starts from the outline the
    // previous one left. That is why the position and both counts are taken anew in each round.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Near a point but off it, between it and its neighbour.
        const QPointF at = (pointAt(2) * 3 + pointAt(3)) / 4 + QPointF(3, 3);
        const int before = outline()->pointCount();
        const int versionsBefore = versions();
        send(QEvent::GraphicsSceneMousePress, c.button, at, c.modifiers, at);
        send(QEvent::GraphicsSceneMouseRelease, c.button, at, c.modifiers, at);
        EXPECT_FALSE(quick->isDragging());
        const int delta = outline()->pointCount() - before;
        // -9 marks a case whose point count is not checked. Otherwise only the sign is compared: a
        // deletion that takes two points gives delta -2, which counts as -1.
        if (c.pointDelta != -9)
            EXPECT_EQ(delta > 0 ? 1 : delta < 0 ? -1 : 0, c.pointDelta);
        EXPECT_EQ(versions() - versionsBefore, c.label ? 1 : 0);
        if (c.label)
            EXPECT_EQ(lastLabel(), QString::fromLatin1(c.label));
    }
}

// Drags with the left button and checks where the grabbed point lands, how many points moved with
// it, and that the whole gesture is one version.
TEST_F(QuickModeTest, LeftDragMovesTheNearestPointOnly)
{
    ASSERT_TRUE(outline());
    const int n = outline()->pointCount();
    struct Case {
        const char *name;
        QPointF press;          // offset from point 0's position
        QPointF release;        // offset of the release from the press
        Qt::KeyboardModifiers modifiers;
        QPointF expectedOffset; // of the grabbed point from the press position
        int maxMoved;           // a far jump drags off-curve neighbours along
    };
    // Shift keeps the axis with the larger absolute distance: (120, 40) becomes (120, 0), and
    // (-30, -90) becomes (0, -90).
    const Case cases[] = {
        {"press far away, no move: the nearest point jumps to the press", {-3000, -3000}, {0, 0}, Qt::NoModifier, {0, 0}, 8},
        {"free drag follows the mouse", {10, 0}, {120, 40}, Qt::NoModifier, {120, 40}, 2},
        {"Shift keeps the dominant axis", {10, 0}, {120, 40}, Qt::ShiftModifier, {120, 0}, 2},
        {"Shift with a vertical drag", {10, 0}, {-30, -90}, Qt::ShiftModifier, {0, -90}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken from point 0 as it is now, since the earlier cases have already moved points.
        const QPointF press = pointAt(0) + c.press;
        const int grabbed = nearest(press);
        std::vector<QPointF> before;
        for (int i = 0; i < n; ++i)
            before.push_back(pointAt(i));
        const int versionsBefore = versions();
        // The press carries no modifier even in the Shift cases; Shift comes only with the moves
        // and the release.
        send(QEvent::GraphicsSceneMousePress, Qt::LeftButton, press, Qt::NoModifier, press);
        EXPECT_TRUE(quick->isDragging());
        // Several moves start from the press state each time.
        send(QEvent::GraphicsSceneMouseMove, Qt::LeftButton, press + c.release * 3, c.modifiers, press);
        // The move before this went three times as far. If moves added up, the free drag would end
        // at 360 + 120 = 480 in x instead of the expected 120.
        send(QEvent::GraphicsSceneMouseMove, Qt::LeftButton, press + c.release, c.modifiers, press);
        send(QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, press + c.release, c.modifiers, press);
        EXPECT_FALSE(quick->isDragging());
        EXPECT_EQ(versions() - versionsBefore, 1);
        EXPECT_EQ(lastLabel(), QStringLiteral("shift point"));
        // The comparison below pairs points by index, so it makes sense only while the count is
        // unchanged.
        ASSERT_EQ(outline()->pointCount(), n);
        const QPointF expected = press + c.expectedOffset;
        EXPECT_NEAR(pointAt(grabbed).x(), expected.x(), 0.5);
        EXPECT_NEAR(pointAt(grabbed).y(), expected.y(), 0.5);
        int moved = 0;
        for (int i = 0; i < n; ++i)
            if (QLineF(pointAt(i), before[size_t(i)]).length() > 1e-3)
                ++moved;
        // The grabbed point, and its closing twin when it starts a contour.
        EXPECT_GE(moved, 1);
        EXPECT_LE(moved, c.maxMoved);
        EXPECT_FALSE(outline()->selection().hasItems());
    }
}

// Quick mode is turned off between a move and its release. The drag must be closed and stored at
// that moment, not left open for a release that comes too late.
TEST_F(QuickModeTest, SwitchedOffMidDragTheGestureEndsAsOneVersion)
{
    ASSERT_TRUE(outline());
    const QPointF press = pointAt(0) + QPointF(5, 5);
    const int grabbed = nearest(press);
    const int versionsBefore = versions();
    send(QEvent::GraphicsSceneMousePress, Qt::LeftButton, press, Qt::NoModifier, press);
    // Drops what the press logged, so the count below covers the single move.
    log.lines.clear();
    send(QEvent::GraphicsSceneMouseMove, Qt::LeftButton, press + QPointF(200, 0), Qt::NoModifier, press);
    ASSERT_TRUE(quick->isDragging());
    // Each step's item update is finished: the scene heard of the move.
    EXPECT_EQ(log.lines.filter(QStringLiteral("w:item")).size(), 1);
    // Another tool of the exclusive group turns quick mode off.
    other->action()->setChecked(true);
    EXPECT_FALSE(quick->action()->isChecked());
    EXPECT_FALSE(quick->isDragging());
    EXPECT_EQ(quick->activities(), 0);
    EXPECT_EQ(versions() - versionsBefore, 1);
    EXPECT_NEAR(pointAt(grabbed).x(), press.x() + 200, 0.5);
    // The release that follows reaches nobody's drag; undo restores the glyph.
    send(QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, press + QPointF(200, 0), Qt::NoModifier, press);
    EXPECT_EQ(versions() - versionsBefore, 1);
    // The grabbed point started at most about 7.1 units from the press, the length of (5, 5). Once
    // undone it is therefore far more than 10 units from the dragged position 200 units away, and
    // the loose limit below is enough.
    quick->undo();
    EXPECT_EQ(versions(), versionsBefore);
    EXPECT_GT(std::fabs(pointAt(grabbed).x() - (press.x() + 200)), 10);
}

// The function asks for mouse events only while its action is checked, so activities() must drop
// to 0 and come back with the action.
TEST_F(QuickModeTest, ActivityFollowsTheActionAndTheGroup)
{
    EXPECT_EQ(quick->activities(), QZOVEditorFunction::MouseDoubleClickActivity | QZOVEditorFunction::MouseMoveActivity
                                       | QZOVEditorFunction::MousePressActivity
                                       | QZOVEditorFunction::MouseReleaseActivity);
    other->action()->setChecked(true);
    EXPECT_FALSE(quick->action()->isChecked());
    EXPECT_EQ(quick->activities(), 0);
    // Turning quick mode on turns the tool off, and clears the selection.
    item->beginUpdate();
    // The selection is changed between beginUpdate and finishUpdate, so the item's update is
    // closed before quick mode is switched on.
    outline()->selection().add(1);
    item->finishUpdate();
    quick->action()->setChecked(true);
    EXPECT_FALSE(other->action()->isChecked());
    EXPECT_FALSE(outline()->selection().hasItems());
    // Off, a press edits nothing.
    other->action()->setChecked(true);
    const int versionsBefore = versions();
    // With quick mode on, a right press on a point would delete it and add a version, so an
    // unchanged count shows that the press was ignored.
    send(QEvent::GraphicsSceneMousePress, Qt::RightButton, pointAt(1), Qt::NoModifier, pointAt(1));
    EXPECT_EQ(versions(), versionsBefore);
}

// A drag belongs to the outline it began on. Loading another glyph must end it, or later moves
// would shift points of the new glyph.
TEST_F(QuickModeTest, AnotherGlyphLoadedMidDragEndsTheDrag)
{
    const QPointF press = pointAt(0) + QPointF(5, 5);
    send(QEvent::GraphicsSceneMousePress, Qt::LeftButton, press, Qt::NoModifier, press);
    ASSERT_TRUE(quick->isDragging());
    window->setCharInfo(glyphOfCode(kDejaVuSans, 'x'));
    EXPECT_FALSE(quick->isDragging());
    // Counted only after the load, because versions() now asks for the new glyph.
    const int versionsBefore = versions();
    const int n = outline()->pointCount();
    std::vector<QPointF> before;
    for (int i = 0; i < n; ++i)
        before.push_back(pointAt(i));
    // The rest of the old gesture still arrives, with its original press position, and must leave
    // the new outline as it was.
    send(QEvent::GraphicsSceneMouseMove, Qt::LeftButton, press + QPointF(300, 0), Qt::NoModifier, press);
    send(QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, press + QPointF(300, 0), Qt::NoModifier, press);
    EXPECT_EQ(versions(), versionsBefore);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(pointAt(i), before[size_t(i)]);
}

// Runs a full gesture with each main button on an item that has no outline to edit.
TEST_F(QuickModeTest, GlyphWithoutOutlineDoesNothing)
{
    window->setCharInfo(uint(-1));
    // A fixed position, since pointAt() reads the outline and can't be used here.
    const QPointF at(100, 100);
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton}) {
        send(QEvent::GraphicsSceneMousePress, b, at, Qt::NoModifier, at);
        send(QEvent::GraphicsSceneMouseMove, b, at + QPointF(10, 10), Qt::NoModifier, at);
        send(QEvent::GraphicsSceneMouseRelease, b, at, Qt::NoModifier, at);
        EXPECT_FALSE(quick->isDragging());
    }
    EXPECT_EQ(messages.errors(), 0);
}
