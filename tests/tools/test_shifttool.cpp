// The shift tool on real glyphs, driven by scene key and mouse events as
// the glyph editor delivers them: arrow steps and axis locks, drags with
// their modifiers, the right-button repeat, the middle-button point edit,
// the paste offsets across em sizes, and a drag cut short by the glyph or
// the tool changing under it.
#include "glyphfixtures.h"
#include "qzovffshifttool.h"
#include "qzovffsimpletool.h"
#include "qzovglyphundostore.h"
#include "qzovoutlineselection.h"
#include "qzovsettings.h"
#include "qzovtoolbox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class OtherTool : public QZOVffFuncCharSimpleTool
{
public:
    OtherTool(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene) : QZOVffFuncCharSimpleTool(item, scene)
    {
        setupTool(QStringLiteral("Other"), QIcon(), 0, {QStringLiteral("&Tools")}, QStringLiteral("Tools"),
                  QStringLiteral("Transformation Actions"), 0, 4);
        // Kept when the window lets go of it, as the shift tool keeps its own.
        retainAction(action());
    }
};

struct ShiftToolTest : GlyphSceneTest {
    std::unique_ptr<QZOVffCharacterMainWindow> window;
    QZOVffFuncCharShift *shift = nullptr;
    OtherTool *other = nullptr;

    void SetUp() override
    {
        GlyphSceneTest::SetUp();
        window = std::make_unique<QZOVffCharacterMainWindow>();
        other = new OtherTool(window->characterItem(), window->characterScene());
        shift = new QZOVffFuncCharShift(window->characterItem(), window->characterScene());
        item = window->characterItem();
    }
    void TearDown() override
    {
        window.reset();
        fonts.clear();
        GlyphSceneTest::TearDown();
    }
    // Each font opens once: the window keeps pointing at the one it shows.
    std::vector<std::unique_ptr<QZOVffOTF>> fonts;
    std::vector<std::string> paths;
    void open(const char *path, unsigned long code)
    {
        QZOVffOTF *f = nullptr;
        for (size_t i = 0; i < paths.size(); ++i)
            if (paths[i] == path)
                f = fonts[i].get();
        if (!f) {
            fonts.push_back(std::make_unique<QZOVffOTF>(QString::fromLatin1(path)));
            paths.push_back(path);
            f = fonts.back().get();
        }
        if (item->fontNode() != f)
            window->setFontInfo(f);
        window->setCharInfo(glyphOfCode(path, code));
    }
    QZOVOutline *outline() const { return item->outline(); }
    QPointF pointAt(int n) const { return QPointF(outline()->xArray()[n], outline()->yArray()[n]); }
    std::vector<QPointF> points() const
    {
        std::vector<QPointF> v;
        for (int i = 0; i < outline()->pointCount(); ++i)
            v.push_back(pointAt(i));
        return v;
    }
    QPointF toScene(const QPointF &glyph) const { return item->mapToScene(item->paintMapping().toDevice(glyph)); }
    // The first contour at the given level.
    void selectFirstContour(int mode = QZOVOutlineSelection::Contours)
    {
        int first = -1, last = -1;
        outline()->contourRange(0, &first, &last);
        item->beginUpdate();
        outline()->setSelection(QZOVOutlineSelection(uint32_t(first), uint32_t(last), mode));
        item->finishUpdate();
    }
    int firstContourEnd() const
    {
        int first = -1, last = -1;
        outline()->contourRange(0, &first, &last);
        return last;
    }
    bool key(int k, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent e(QEvent::KeyPress, k, modifiers);
        QCoreApplication::sendEvent(window->characterScene(), &e);
        return e.isAccepted();
    }
    QGraphicsSceneMouseEvent *event(QEvent::Type type, Qt::MouseButton button, const QPointF &glyph,
                                    Qt::KeyboardModifiers modifiers, const QPointF &downGlyph)
    {
        auto *e = new QGraphicsSceneMouseEvent(type);
        e->setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
        e->setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
        e->setScenePos(toScene(glyph));
        e->setButtonDownScenePos(button, toScene(downGlyph));
        e->setModifiers(modifiers);
        return e;
    }
    // Through the scene, as the editor's functions get it.
    void mouse(QEvent::Type type, Qt::MouseButton button, const QPointF &glyph, Qt::KeyboardModifiers modifiers,
               const QPointF &downGlyph)
    {
        std::unique_ptr<QGraphicsSceneMouseEvent> e(event(type, button, glyph, modifiers, downGlyph));
        QCoreApplication::sendEvent(window->characterScene(), e.get());
    }
    // To the tool alone: whether it took the event (the scene's own
    // handling after the functions sets the flag its own way).
    bool toTool(QEvent::Type type, Qt::MouseButton button, const QPointF &glyph, Qt::KeyboardModifiers modifiers,
                const QPointF &downGlyph)
    {
        std::unique_ptr<QGraphicsSceneMouseEvent> e(event(type, button, glyph, modifiers, downGlyph));
        e->ignore();
        switch (type) {
        case QEvent::GraphicsSceneMousePress: shift->mousePressEvent(e.get()); break;
        case QEvent::GraphicsSceneMouseMove: shift->mouseMoveEvent(e.get()); break;
        default: shift->mouseReleaseEvent(e.get()); break;
        }
        return e->isAccepted();
    }
    // A left drag from a glyph position by a glyph offset, in two moves.
    void drag(const QPointF &from, const QPointF &by, Qt::KeyboardModifiers modifiers)
    {
        mouse(QEvent::GraphicsSceneMousePress, Qt::LeftButton, from, Qt::NoModifier, from);
        mouse(QEvent::GraphicsSceneMouseMove, Qt::LeftButton, from + by * 3, modifiers, from);
        mouse(QEvent::GraphicsSceneMouseMove, Qt::LeftButton, from + by, modifiers, from);
        mouse(QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, from + by, modifiers, from);
    }
    QZOVGlyphUndoStore *undoStore() { return window->characterScene()->editor()->undoStore(); }
    int versions() { return undoStore()->versionCount(item->gid()); }
    QString lastLabel() { return undoStore()->lastVersion(item->gid())->text(); }
};

} // namespace

TEST_F(ShiftToolTest, ArrowKeysMoveTheSelectionByTheirStep)
{
    open(kDejaVuSans, 'o');
    ASSERT_TRUE(outline());
    const int last = firstContourEnd();
    ASSERT_LT(last + 1, outline()->pointCount()) << "a second contour stays put";
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int arrowBase;
        bool accepted;
        QPointF moved;     // of every selected point, in glyph units
        const char *label; // null: no step
    };
    const Case cases[] = {
        {"left", Qt::Key_Left, Qt::NoModifier, 1, true, {-1, 0}, "key move left"},
        {"Shift + left", Qt::Key_Left, Qt::ShiftModifier, 1, true, {-10, 0}, "key move left"},
        {"Alt + left", Qt::Key_Left, Qt::AltModifier, 1, true, {-100, 0}, "key move left"},
        {"up goes up in the glyph", Qt::Key_Up, Qt::NoModifier, 1, true, {0, 1}, "key move up"},
        {"right times the base", Qt::Key_Right, Qt::ShiftModifier, 5, true, {50, 0}, "key move right"},
        {"Alt + down", Qt::Key_Down, Qt::AltModifier, 1, true, {0, -100}, "key move down"},
        {"the keypad's arrows", Qt::Key_Left, Qt::KeypadModifier, 1, true, {-1, 0}, "key move left"},
        {"base 0 moves nothing", Qt::Key_Right, Qt::NoModifier, 0, true, {0, 0}, nullptr},
        {"Control is not a step", Qt::Key_Left, Qt::ControlModifier, 1, false, {0, 0}, nullptr},
        {"Shift + Alt is not either", Qt::Key_Up, Qt::ShiftModifier | Qt::AltModifier, 1, false, {0, 0}, nullptr},
        {"another key", Qt::Key_A, Qt::NoModifier, 1, false, {0, 0}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        selectFirstContour();
        shift->setOther(c.arrowBase, 0, shift->pasteOffsets());
        const std::vector<QPointF> before = points();
        const int versionsBefore = versions();
        EXPECT_EQ(key(c.key, c.modifiers), c.accepted);
        EXPECT_EQ(versions() - versionsBefore, c.label ? 1 : 0);
        if (c.label)
            EXPECT_EQ(lastLabel(), QString::fromLatin1(c.label));
        for (int i = 0; i < outline()->pointCount(); ++i) {
            const QPointF want = i <= last ? before[size_t(i)] + c.moved : before[size_t(i)];
            EXPECT_NEAR(pointAt(i).x(), want.x(), 1e-3) << i;
            EXPECT_NEAR(pointAt(i).y(), want.y(), 1e-3) << i;
        }
        // The matrix stays at the last step: the panel shows it.
        if (c.label)
            EXPECT_EQ(shift->matrix(), QTransform::fromTranslate(c.moved.x(), c.moved.y()));
    }
}

TEST_F(ShiftToolTest, AnArrowKeyUnlocksTheAxisItMoves)
{
    open(kDejaVuSans, 'o');
    selectFirstContour();
    struct Case {
        int flags, key, after;
    };
    for (const Case &c : {Case{1, Qt::Key_Left, 0}, Case{1, Qt::Key_Up, 1}, Case{2, Qt::Key_Down, 0},
                          Case{2, Qt::Key_Right, 2}, Case{3, Qt::Key_Right, 2}}) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.key);
        shift->setOther(1, c.flags, shift->pasteOffsets());
        QSignalSpy told(shift, &QZOVffFuncCharShift::otherChanged);
        ASSERT_TRUE(key(c.key, Qt::NoModifier));
        EXPECT_EQ(shift->shiftFlags(), c.after);
        EXPECT_EQ(told.size(), c.after != c.flags ? 1 : 0);
        // Written at once, for the next window.
        EXPECT_EQ(QZOVSettings::intValue(QStringLiteral("/function/shift/flags"), -1), c.after);
    }
}

TEST_F(ShiftToolTest, ADragMovesTheSelectionAsOneStepThatUndoes)
{
    open(kDejaVuSans, 'o');
    const int last = firstContourEnd();
    struct Case {
        const char *name;
        int locks;
        Qt::KeyboardModifiers modifiers;
        QPointF by, moved;
        int flagsDuring; // transform flags seen at the last move
    };
    const Case cases[] = {
        {"free", 0, Qt::NoModifier, {120, 40}, {120, 40}, 0},
        {"Shift keeps the larger axis", 0, Qt::ShiftModifier, {120, 40}, {120, 0}, 0},
        {"Shift keeps the larger axis, upright", 0, Qt::ShiftModifier, {-30, -90}, {0, -90}, 0},
        {"y locked moves sideways only", 2, Qt::NoModifier, {120, 40}, {120, 0}, 0},
        {"x locked moves up and down only", 1, Qt::NoModifier, {120, 40}, {0, 40}, 0},
        {"with a lock, Shift does not constrain", 1, Qt::ShiftModifier, {20, 40}, {0, 40}, 0},
        {"Alt keeps curve stems", 0, Qt::AltModifier, {60, 0}, {60, 0}, 8},
        {"Control keeps tangents in line", 0, Qt::ControlModifier, {60, 0}, {60, 0}, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(kDejaVuSans, 'o');
        selectFirstContour(QZOVOutlineSelection::Groups);
        shift->setOther(1, c.locks, shift->pasteOffsets());
        const std::vector<QPointF> before = points();
        const int versionsBefore = versions();
        const QPointF from = before[0] + QPointF(3, 2);
        int flagsDuring = -1;
        mouse(QEvent::GraphicsSceneMousePress, Qt::LeftButton, from, Qt::NoModifier, from);
        mouse(QEvent::GraphicsSceneMouseMove, Qt::LeftButton, from + c.by * 3, c.modifiers, from);
        EXPECT_TRUE(toTool(QEvent::GraphicsSceneMouseMove, Qt::LeftButton, from + c.by, c.modifiers, from));
        EXPECT_TRUE(shift->isDragging());
        flagsDuring = shift->transformFlags();
        // The level is lowered to contours while the points move.
        EXPECT_EQ(outline()->selection().mode(), QZOVOutlineSelection::Contours);
        EXPECT_TRUE(toTool(QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, from + c.by, c.modifiers, from));
        EXPECT_FALSE(shift->isDragging());
        EXPECT_EQ(flagsDuring, c.flagsDuring);
        EXPECT_EQ(shift->transformFlags(), 0);
        EXPECT_EQ(outline()->selection().mode(), QZOVOutlineSelection::Groups);
        EXPECT_EQ(versions() - versionsBefore, 1);
        EXPECT_EQ(lastLabel(), QStringLiteral("shift"));
        ASSERT_EQ(size_t(outline()->pointCount()), before.size());
        // Stem and tangent keeping move neighbours of their own: only the
        // plain shifts are checked point by point.
        if (c.flagsDuring == 0) {
            for (int i = 0; i < outline()->pointCount(); ++i) {
                const QPointF want = i <= last ? before[size_t(i)] + c.moved : before[size_t(i)];
                EXPECT_NEAR(pointAt(i).x(), want.x(), 0.5) << i;
                EXPECT_NEAR(pointAt(i).y(), want.y(), 0.5) << i;
            }
        }
        EXPECT_NEAR(pointAt(0).x(), before[0].x() + c.moved.x(), 0.5);
        shift->undo();
        EXPECT_EQ(versions(), versionsBefore);
        EXPECT_EQ(points(), before);
    }
}

// Mouse releases by their code: left 1, middle 2, right 3, 3 more with
// Control; Alt changes nothing.
TEST_F(ShiftToolTest, ReleasesByButtonCode)
{
    open(kDejaVuSans, 'o');
    struct Case {
        const char *name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int code;
        bool pressedFirst, smoothOnly, identity;
        bool accepted;
        int steps;
    };
    const Case cases[] = {
        {"right repeats the shift", Qt::RightButton, Qt::NoModifier, 3, false, false, false, true, 1},
        {"Control + right too", Qt::RightButton, Qt::ControlModifier, 6, false, false, false, true, 1},
        {"Alt + right too", Qt::RightButton, Qt::AltModifier, 3, false, false, false, true, 1},
        {"right with nothing to repeat", Qt::RightButton, Qt::NoModifier, 3, false, false, true, false, 0},
        {"right under Shift Smooth", Qt::RightButton, Qt::NoModifier, 3, false, true, false, false, 0},
        {"middle", Qt::MiddleButton, Qt::NoModifier, 2, false, false, false, false, 0},
        {"Control + middle", Qt::MiddleButton, Qt::ControlModifier, 5, false, false, false, false, 0},
        {"left without a press", Qt::LeftButton, Qt::NoModifier, 1, false, false, false, false, 0},
        {"left after a press", Qt::LeftButton, Qt::NoModifier, 1, true, false, false, true, 0},
        {"Control + left after a press", Qt::LeftButton, Qt::ControlModifier, 4, true, false, false, true, 0},
        {"Alt + left after a press", Qt::LeftButton, Qt::AltModifier, 1, true, false, false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        (c.smoothOnly ? shift->smoothAction() : shift->shiftAction())->setChecked(true);
        selectFirstContour(QZOVOutlineSelection::Points);
        shift->setMatrix(c.identity ? QTransform() : QTransform::fromTranslate(7, 0));
        const QPointF at = pointAt(0) + QPointF(500, 500);
        if (c.pressedFirst)
            mouse(QEvent::GraphicsSceneMousePress, c.button, at, Qt::NoModifier, at);
        std::unique_ptr<QGraphicsSceneMouseEvent> e(
            event(QEvent::GraphicsSceneMouseRelease, c.button, at, c.modifiers, at));
        EXPECT_EQ(mouseActionCode(e.get()), c.code);
        const QPointF x0 = pointAt(0);
        const int versionsBefore = versions();
        EXPECT_EQ(toTool(QEvent::GraphicsSceneMouseRelease, c.button, at, c.modifiers, at), c.accepted);
        EXPECT_EQ(versions() - versionsBefore, c.steps);
        EXPECT_NEAR(pointAt(0).x(), x0.x() + 7 * c.steps, 1e-3);
        if (c.steps)
            EXPECT_EQ(lastLabel(), QStringLiteral("shift"));
        // The matrix stays for the next repeat.
        EXPECT_EQ(shift->matrix().isIdentity(), c.identity);
    }
    EXPECT_EQ(mouseActionCode(nullptr), 0);
}

TEST_F(ShiftToolTest, TheActionsSetModeActivityAndSmoothShift)
{
    open(kDejaVuSans, 'o');
    // The Shift action starts checked: the fallback tool of the group.
    EXPECT_TRUE(shift->shiftAction()->isChecked());
    EXPECT_EQ(shift->mode(), 1);
    EXPECT_EQ(shift->activities(), 31);
    selectFirstContour();
    shift->smoothAction()->setChecked(true);
    EXPECT_FALSE(shift->shiftAction()->isChecked());
    EXPECT_EQ(shift->transformFlags() & 1, 1);
    EXPECT_EQ(outline()->selection().mode(), QZOVOutlineSelection::Points);
    // A smooth drag is named so.
    const QPointF from = pointAt(0);
    drag(from, {30, 0}, Qt::NoModifier);
    EXPECT_EQ(lastLabel(), QStringLiteral("shift smooth"));
    // Contours again: smooth shifting goes, and Shift comes back.
    window->characterItem()->beginUpdate();
    outline()->selection().setMode(QZOVOutlineSelection::Contours);
    window->characterItem()->finishUpdate();
    EXPECT_FALSE(shift->smoothAction()->isChecked());
    EXPECT_TRUE(shift->shiftAction()->isChecked());
    EXPECT_EQ(shift->transformFlags() & 1, 0);
    // Another tool switches the shift tool off; that tool off, Shift is back.
    other->action()->setChecked(true);
    EXPECT_FALSE(shift->shiftAction()->isChecked());
    EXPECT_EQ(shift->mode(), 0);
    EXPECT_EQ(shift->activities(), 0);
    EXPECT_FALSE(key(Qt::Key_Left, Qt::NoModifier));
    other->action()->setChecked(false);
    EXPECT_TRUE(shift->shiftAction()->isChecked());
    EXPECT_EQ(shift->activities(), 31);
}

TEST_F(ShiftToolTest, TheMiddleButtonRelabelsOrInserts)
{
    struct Case {
        const char *path;
        bool onPoint; // on a point that is not a Bezier control
        bool onControl;
        bool inserts; // else the points stay and one changes its label
    };
    for (const Case &c : {Case{kDejaVuSans, true, false, false}, Case{kDejaVuSans, false, false, true},
                          Case{kFreeSerif, true, false, false}, Case{kFreeSerif, false, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.path << " " << c.onPoint << c.onControl);
        open(c.path, 'o');
        QZOVOutline *o = outline();
        ASSERT_TRUE(o);
        int target = -1;
        for (int i = 0; i < o->pointCount() && target < 0; ++i) {
            const bool control = o->format() == 2 && o->pointTypes()[i] == 14;
            if ((c.onPoint || c.onControl) && control == c.onControl && o->pointTypes()[i] != 12)
                target = i;
        }
        QPointF at;
        if (c.onPoint || c.onControl) {
            ASSERT_GE(target, 0);
            at = pointAt(target);
        } else {
            // Near the outline between two points, off both.
            at = (pointAt(2) * 3 + pointAt(3)) / 4 + QPointF(3, 3);
        }
        // What the edit should give: the same outline edit on a copy.
        std::unique_ptr<QZOVOutline> want(o->clone());
        ASSERT_TRUE(c.inserts ? want->insertPoint(at, 1) : want->changePointLabel(at));
        const std::vector<QPointF> before = points();
        const std::vector<int16_t> types(o->pointTypes(), o->pointTypes() + o->pointCount());
        const bool quadratic = o->format() == 1;
        const int versionsBefore = versions();
        EXPECT_TRUE(toTool(QEvent::GraphicsSceneMousePress, Qt::MiddleButton, at, Qt::NoModifier, at));
        EXPECT_FALSE(toTool(QEvent::GraphicsSceneMouseRelease, Qt::MiddleButton, at, Qt::NoModifier, at));
        EXPECT_EQ(versions() - versionsBefore, 1);
        EXPECT_EQ(lastLabel(), QStringLiteral("integrated quick mode"));
        EXPECT_FALSE(outline()->selection().hasItems());
        EXPECT_EQ(messages.errors(), 0) << messages.lines.join('\n').toStdString();
        // A quadratic glyph comes back from the font with its implied
        // on-curve points dropped: there, only that it changed as it should.
        if (quadratic) {
            const bool changed = points() != before
                || !std::equal(types.begin(), types.end(), outline()->pointTypes());
            EXPECT_TRUE(changed);
            continue;
        }
        ASSERT_EQ(outline()->pointCount(), want->pointCount());
        for (int i = 0; i < want->pointCount(); ++i) {
            EXPECT_EQ(outline()->pointTypes()[i], want->pointTypes()[i]) << i;
            EXPECT_NEAR(pointAt(i).x(), want->xArray()[i], 0.5) << i;
            EXPECT_NEAR(pointAt(i).y(), want->yArray()[i], 0.5) << i;
        }
    }
}

TEST_F(ShiftToolTest, PasteOffsetsFollowTheEmSize)
{
    struct Case {
        double value, from, to, want;
    };
    // Whole units, halves away from zero; a size of 0 is a 15000-unit body.
    for (const Case &c : {Case{600, 1000, 2048, 1229}, Case{300, 1000, 2048, 614}, Case{-600, 1000, 2048, -1229},
                          Case{1, 2, 1, 1}, Case{-1, 2, 1, -1}, Case{3000, 0, 1000, 200}, Case{123.4, 1000, 1000, 123.4}}) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.from << "->" << c.to);
        EXPECT_EQ(QZOVffFuncCharShift::scalePaste({c.value, 0}, c.from, c.to).dx, c.want);
    }
    // Through the glyphs of two fonts: FreeSerif has 1000 units, DejaVu 2048.
    open(kFreeSerif, 'o');
    EXPECT_EQ(shift->pasteOffsets().dx, 200);
    EXPECT_EQ(shift->pasteOffsets().dy, 100);
    shift->setOther(1, 0, {600, 300});
    open(kDejaVuSans, 'o');
    EXPECT_EQ(shift->pasteOffsets().dx, 1229);
    EXPECT_EQ(shift->pasteOffsets().dy, 614);
    // The body copy is what the paste of the editing function reads.
    EXPECT_EQ(QZOVSettings::lengthValue(QStringLiteral("/function/edit/shiftpastex"), 0), 9000);
    EXPECT_EQ(QZOVSettings::lengthValue(QStringLiteral("/function/edit/shiftpastey"), 0), 4500);
    open(kFreeSerif, 'o');
    EXPECT_EQ(shift->pasteOffsets().dx, 600);
    EXPECT_EQ(shift->pasteOffsets().dy, 300);
    // Settings read back into the font's units.
    QZOVSettings::setValue(QStringLiteral("/function/shift/arrowbase"), 7);
    QZOVSettings::setValue(QStringLiteral("/function/edit/shiftpastex"), 1500.0);
    shift->readSettings();
    EXPECT_EQ(shift->arrowBase(), 7);
    EXPECT_EQ(shift->pasteOffsets().dx, 100);
    EXPECT_EQ(shift->pasteOffsets().dy, 300);
}

TEST_F(ShiftToolTest, NothingToMoveLeavesNoStep)
{
    // No glyph at all.
    const QPointF at(100, 100);
    EXPECT_TRUE(key(Qt::Key_Left, Qt::NoModifier));
    drag(at, {50, 0}, Qt::NoModifier);
    EXPECT_FALSE(shift->isDragging());
    mouse(QEvent::GraphicsSceneMousePress, Qt::MiddleButton, at, Qt::NoModifier, at);
    EXPECT_EQ(undoStore()->versionCount(0), 0);
    // A glyph with nothing selected.
    open(kDejaVuSans, 'o');
    item->beginUpdate();
    outline()->setSelection(QZOVOutlineSelection(QZOVOutlineSelection::Points));
    item->finishUpdate();
    const std::vector<QPointF> before = points();
    EXPECT_TRUE(key(Qt::Key_Left, Qt::NoModifier));
    drag(before[0], {50, 0}, Qt::NoModifier);
    EXPECT_FALSE(shift->isDragging());
    // The whole-glyph level with no ranges: nothing either.
    item->beginUpdate();
    outline()->setSelection(QZOVOutlineSelection(QZOVOutlineSelection::Glyph));
    item->finishUpdate();
    drag(before[0], {50, 0}, Qt::NoModifier);
    EXPECT_TRUE(key(Qt::Key_Up, Qt::NoModifier));
    shift->setMatrix(QTransform::fromTranslate(5, 0));
    EXPECT_EQ(shift->executableState(), 0);
    EXPECT_FALSE(toTool(QEvent::GraphicsSceneMouseRelease, Qt::RightButton, before[0], Qt::NoModifier, before[0]));
    EXPECT_EQ(versions(), 0);
    EXPECT_EQ(points(), before);
    // A press and release without a move is no drag either.
    selectFirstContour();
    mouse(QEvent::GraphicsSceneMousePress, Qt::LeftButton, before[0], Qt::NoModifier, before[0]);
    mouse(QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, before[0], Qt::NoModifier, before[0]);
    EXPECT_EQ(versions(), 0);
    EXPECT_EQ(messages.errors(), 0);
}

// The drag is cut short by the tool going off, by another glyph and by an
// undo: each time it ends with what it moved kept as its one step, and the
// outline it dragged is never touched again.
TEST_F(ShiftToolTest, ADragEndsWhenTheToolOrTheGlyphChanges)
{
    enum Cut { ToolOff, OtherGlyph, Undo };
    for (Cut cut : {ToolOff, OtherGlyph, Undo}) {
        SCOPED_TRACE(int(cut));
        open(kDejaVuSans, 'o');
        selectFirstContour();
        const uint32_t gid = item->gid();
        const std::vector<QPointF> before = points();
        const QPointF from = before[0];
        mouse(QEvent::GraphicsSceneMousePress, Qt::LeftButton, from, Qt::NoModifier, from);
        mouse(QEvent::GraphicsSceneMouseMove, Qt::LeftButton, from + QPointF(200, 0), Qt::NoModifier, from);
        ASSERT_TRUE(shift->isDragging());
        switch (cut) {
        case ToolOff: other->action()->setChecked(true); break;
        case OtherGlyph: window->setCharInfo(glyphOfCode(kDejaVuSans, 'x')); break;
        case Undo: shift->undo(); break;
        }
        EXPECT_FALSE(shift->isDragging());
        const std::vector<QPointF> now = points();
        // Further moves and the release reach nobody's drag.
        mouse(QEvent::GraphicsSceneMouseMove, Qt::LeftButton, from + QPointF(400, 0), Qt::NoModifier, from);
        mouse(QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, from + QPointF(400, 0), Qt::NoModifier, from);
        EXPECT_EQ(points(), now);
        if (cut == OtherGlyph) {
            // The glyph left mid-drag holds the move, undoable.
            window->setCharInfo(gid);
        }
        const double moved = pointAt(0).x() - before[0].x();
        EXPECT_NEAR(moved, cut == Undo ? 0 : 200, 0.5);
        EXPECT_EQ(versions(), cut == Undo ? 0 : 1);
        if (cut != Undo) {
            shift->undo();
            EXPECT_EQ(points(), before);
        }
        other->action()->setChecked(false);
        ASSERT_TRUE(shift->shiftAction()->isChecked());
        undoStore()->clear();
    }
    EXPECT_EQ(messages.errors(), 0);
}

// Each action has a panel in the tool box, both tied to the one tool.
TEST_F(ShiftToolTest, BothActionsGetAConnectedPanel)
{
    open(kDejaVuSans, 'o');
    window->characterScene()->editor()->installActions(window.get(), false);
    QZOVToolBox *box = shift->toolBox(window.get(), QStringLiteral("Tools"), true);
    ASSERT_NE(box, nullptr);
    auto *a = dynamic_cast<QZOVffShiftWidget *>(box->toolWidget(shift->shiftAction()));
    auto *b = dynamic_cast<QZOVffShiftWidget *>(box->toolWidget(shift->smoothAction()));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    shift->setOther(4, 2, {10, 20});
    for (QZOVffShiftWidget *panel : {a, b}) {
        EXPECT_EQ(panel->arrowShiftBase(), 4);
        EXPECT_FALSE(panel->ui()->m_dy_checkbox->isChecked());
    }
    // A panel's change reaches the tool and the other panel.
    a->ui()->m_arrowbase_edit->setText(QStringLiteral("9"));
    a->updateOther();
    EXPECT_EQ(shift->arrowBase(), 9);
    EXPECT_EQ(b->ui()->m_arrowbase_edit->text(), QStringLiteral("9"));
    // A key move shows in the panel.
    selectFirstContour();
    ASSERT_TRUE(key(Qt::Key_Up, Qt::NoModifier));
    EXPECT_EQ(a->ui()->m_dy_edit->text(), QStringLiteral("9"));
    EXPECT_TRUE(a->ui()->m_dy_checkbox->isChecked());
    EXPECT_TRUE(a->ui()->m_exec_button->isEnabled());
    // Taken out of the window, the panels go and the actions stay.
    window->characterScene()->editor()->installActions(window.get(), true);
    EXPECT_EQ(shift->toolBox(window.get(), QStringLiteral("Tools"), true), nullptr);
    ASSERT_TRUE(key(Qt::Key_Up, Qt::NoModifier));
    EXPECT_TRUE(shift->shiftAction()->isChecked());
}

// Under an X server (KYV_SHOT_DIR set), the screen in the middle of a drag.
TEST_F(ShiftToolTest, ScreenshotOfADragInProgress)
{
    const QString dir = qEnvironmentVariable("KYV_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "no screen to look at";
    window->resize(900, 700);
    window->move(0, 0);
    window->characterScene()->editor()->installActions(window.get(), false);
    open(kFreeSerif, 'g');
    window->show();
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    // Two neighbouring points of the outer contour, pulled well away.
    item->beginUpdate();
    outline()->setSelection(QZOVOutlineSelection(11, 13, QZOVOutlineSelection::Points));
    item->finishUpdate();
    const QPointF from = pointAt(12);
    mouse(QEvent::GraphicsSceneMousePress, Qt::LeftButton, from, Qt::NoModifier, from);
    mouse(QEvent::GraphicsSceneMouseMove, Qt::LeftButton, from + QPointF(90, 60), Qt::NoModifier, from);
    mouse(QEvent::GraphicsSceneMouseMove, Qt::LeftButton, from + QPointF(180, 120), Qt::NoModifier, from);
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(shift->isDragging());
    EXPECT_EQ(QProcess::execute(QStringLiteral("import"), {"-window", "root", dir + "/shift-drag.png"}), 0);
    mouse(QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, from + QPointF(180, 120), Qt::NoModifier, from);
    EXPECT_EQ(versions(), 1);
}
