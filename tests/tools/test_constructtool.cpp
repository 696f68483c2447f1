// The construct tool dragged in a glyph window: the shape follows the drag
// as one undo step, Shift alone makes it as high as wide, and the new
// points come out selected. KYV_TOOL_SHOTS=folder keeps a picture of a star
// being dragged.
#include "glyphfixtures.h"
#include "qzovffconstructtool.h"
#include "qzovglyphundostore.h"
#include "qzovoutlineselection.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsSceneMouseEvent>

namespace {

// Drives the tool's mouse handlers with hand-made events and reads the result from the glyph's
// outline, its selection and the undo count. SetUp builds a window on the letter 'o' of kFreeSerif
// and switches the tool on. Each test then notes the point count, sends press, move and release in
// glyph coordinates, and compares. New points follow the existing ones, so the old point count is
// also the index of the shape's first point.
struct ConstructToolTest : GlyphSceneTest {
    std::unique_ptr<QZOVffCharacterMainWindow> window;
    QZOVffFuncCharConstruct *tool = nullptr;
    // Taken from window in SetUp, so it is valid only as long as window lives.
    QZOVffCharacterItem *glyph = nullptr;

    void SetUp() override
    {
        GlyphSceneTest::SetUp();
        window = std::make_unique<QZOVffCharacterMainWindow>();
        window->resize(900, 700);
        glyph = window->characterItem();
        tool = new QZOVffFuncCharConstruct(glyph, window->characterScene());
        font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kFreeSerif));
        window->setFontInfo(font.get());
        window->setCharInfo(glyphOfCode(kFreeSerif, 'o'));
        window->show();
        tool->action()->setChecked(true);
    }
    void TearDown() override
    {
        // The window was given font as a raw pointer, so it goes before the base fixture is torn
        // down.
        window.reset();
        GlyphSceneTest::TearDown();
    }
    int undos() const { return window->characterScene()->editor()->undoStore()->versionCount(glyph->gid()); }
    // Goes from glyph units through the item's current paint mapping to the scene, so the tests
    // can use outline coordinates whatever the zoom.
    QPointF scenePoint(double x, double y) const
    {
        return glyph->mapToScene(glyph->paintMapping().toDevice(QPointF(x, y)));
    }
    // Calls the handlers directly, without the scene's own dispatch. The fields follow Qt's
    // convention: a move has no button() but reports the held one in buttons(), and a release
    // names its button while buttons() is already empty.
    void send(QEvent::Type type, QPointF glyphAt, Qt::MouseButton button, Qt::KeyboardModifiers mods = {})
    {
        QGraphicsSceneMouseEvent ev(type);
        ev.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
        ev.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
        ev.setScenePos(scenePoint(glyphAt.x(), glyphAt.y()));
        ev.setModifiers(mods);
        if (type == QEvent::GraphicsSceneMousePress)
            tool->mousePressEvent(&ev);
        else if (type == QEvent::GraphicsSceneMouseMove)
            tool->mouseMoveEvent(&ev);
        else
            tool->mouseReleaseEvent(&ev);
    }
};

} // namespace

TEST_F(ConstructToolTest, AShapeFollowsTheDragAsOneStep)
{
    const int before = glyph->outline()->pointCount();
    ConstructParam p = tool->parameter();
    p.shape = 2; // rectangle
    tool->setParameter(p);
    send(QEvent::GraphicsSceneMousePress, {100, 100}, Qt::LeftButton);
    EXPECT_TRUE(tool->dragging());
    // Each move replaces the rectangle of the move before.
    send(QEvent::GraphicsSceneMouseMove, {600, 400}, Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseMove, {300, 200}, Qt::LeftButton, Qt::ShiftModifier);
    // The rectangle has five points; had the one of the first move stayed, there would be ten
    // more. The assertion stops the test here because the checks below index the new points.
    ASSERT_EQ(glyph->outline()->pointCount(), before + 5);
    // Shift alone: a square.
    EXPECT_NEAR(glyph->outline()->yArray()[before + 2], 300, 1);
    send(QEvent::GraphicsSceneMouseMove, {300, 200}, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    // With Control added the height follows the pointer again: 200, where Shift alone gave 100 +
    // (300 - 100) = 300.
    EXPECT_NEAR(glyph->outline()->yArray()[before + 2], 200, 1);
    send(QEvent::GraphicsSceneMouseRelease, {300, 200}, Qt::LeftButton);
    EXPECT_FALSE(tool->dragging());
    // Three moves changed the outline, yet the whole drag counts once.
    EXPECT_EQ(undos(), 1);
    EXPECT_EQ(tool->undoText(QStringLiteral("%1")), QStringLiteral("Construct Rectangle"));
    const QZOVOutlineSelection &s = glyph->outline()->selection();
    ASSERT_EQ(s.rangeCount(), 1);
    EXPECT_EQ(int(s.rangeFirst(0)), before);
    // The range includes its last index: before to before + 4 are the five new points.
    EXPECT_EQ(int(s.rangeLast(0)), before + 4);
    // The font has the rectangle: read again, it is there.
    glyph->beginUpdate();
    glyph->setCharInfo(glyph->gid());
    glyph->finishUpdate();
    EXPECT_EQ(glyph->outline()->pointCount(), before + 5);
    tool->undo();
    EXPECT_EQ(glyph->outline()->pointCount(), before);
}

TEST_F(ConstructToolTest, ClicksAndOtherButtons)
{
    const int before = glyph->outline()->pointCount();
    // A move or release without a left press is not the tool's.
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    // The button is held but no press came first, so the tool has to go by its own drag state and
    // not by buttons().
    move.setButtons(Qt::LeftButton);
    tool->mouseMoveEvent(&move);
    // Qt events start out accepted, so false means that the handler ignored this one itself.
    EXPECT_FALSE(move.isAccepted());
    send(QEvent::GraphicsSceneMousePress, {100, 100}, Qt::RightButton);
    EXPECT_FALSE(tool->dragging());
    // Pressed and released without a move: the glyph as it was, one step.
    send(QEvent::GraphicsSceneMousePress, {100, 100}, Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseRelease, {100, 100}, Qt::LeftButton);
    EXPECT_EQ(glyph->outline()->pointCount(), before);
    EXPECT_EQ(undos(), 1);
    EXPECT_EQ(tool->executableState(), 0);
}

TEST_F(ConstructToolTest, AStarBeingDragged)
{
    ConstructParam p = tool->parameter();
    p.shape = 4;
    p.star = 6;
    tool->setParameter(p);
    const int before = glyph->outline()->pointCount();
    send(QEvent::GraphicsSceneMousePress, {250, 300}, Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseMove, {330, 480}, Qt::LeftButton);
    // A star value of 6 adds 2 * 6 + 1 = 13 points.
    EXPECT_EQ(glyph->outline()->pointCount(), before + 13);
    const QString shots = qEnvironmentVariable("KYV_TOOL_SHOTS");
    if (!shots.isEmpty()) {
        QCoreApplication::processEvents();
        // Grabbed before the release, so the picture shows the drag in progress. The result of
        // save() is not checked: a folder that does not exist gives no picture and no failure.
        window->grab().save(shots + QStringLiteral("/star-drag.png"));
    }
    send(QEvent::GraphicsSceneMouseRelease, {330, 480}, Qt::LeftButton);
    EXPECT_EQ(glyph->outline()->pointCount(), before + 13);
    EXPECT_EQ(messages.errors(), 0);
}
