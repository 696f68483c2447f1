// The scale, rotate and affine tool on real glyphs: its modes and frame, its
// three panels, the clicks that execute, the matrices that must not touch an
// outline, and its results against fontTools' TransformPen. Under xvfb-run
// with QT_QPA_PLATFORM=xcb, KYV_TOOL_SHOTS=folder keeps pictures of the
// frame in each mode, before and during a drag.
#include "glyphfixtures.h"
#include "pythonrun.h"
#include "qzovaffinetemplate.h"
#include "qzovffaffinetransformtool.h"
#include "qzovglyphundostore.h"
#include "qzovoutlineselection.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace {

constexpr double kPi = 3.141592653589793;

struct AffineToolTest : GlyphSceneTest {
    int undos() const { return scene->editor()->undoStore()->versionCount(item->gid()); }
    static void selectContours(QZOVOutline *o, int first, int last, int mode = QZOVOutlineSelection::Contours)
    {
        QZOVOutlineSelection s(mode);
        for (int c = first; c <= last; ++c) {
            int a = -1, b = -1;
            ASSERT_TRUE(o->contourRange(c, &a, &b));
            s.addRange(uint32_t(a), uint32_t(b));
        }
        o->setSelection(s);
    }
    static std::vector<QPointF> points(const QZOVOutline *o)
    {
        std::vector<QPointF> out;
        for (int i = 0; i < o->pointCount(); ++i)
            out.emplace_back(o->xArray()[i], o->yArray()[i]);
        return out;
    }
    static QPointF centre(QZOVOutline *o)
    {
        double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
        o->selectionBounds(&xmin, &xmax, &ymin, &ymax);
        return QPointF((xmin + xmax) / 2, (ymin + ymax) / 2);
    }
    static void type(QLineEdit *edit, const char *text)
    {
        edit->setText(QString::fromLatin1(text));
        emit edit->editingFinished();
    }
    // A mouse event of the scene, as the scene hands it to the tool.
    static std::unique_ptr<QGraphicsSceneMouseEvent> mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons,
                                                           Qt::KeyboardModifiers modifiers)
    {
        auto e = std::make_unique<QGraphicsSceneMouseEvent>(type);
        e->setScenePos(at);
        e->setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : buttons);
        e->setButton(Qt::MouseButton(int(buttons) & -int(buttons)));
        e->setModifiers(modifiers);
        return e;
    }
    static void expectMatrix(const QTransform &got, const QTransform &want, double tol)
    {
        EXPECT_NEAR(got.m11(), want.m11(), tol);
        EXPECT_NEAR(got.m12(), want.m12(), tol);
        EXPECT_NEAR(got.m21(), want.m21(), tol);
        EXPECT_NEAR(got.m22(), want.m22(), tol);
        EXPECT_NEAR(got.dx(), want.dx(), tol * 1000);
        EXPECT_NEAR(got.dy(), want.dy(), tol * 1000);
    }
};

// Glyph units to the viewport of the view: what the user sees, y down.
QTransform glyphToDevice(QZOVffCharacterItem *glyph, QGraphicsView *view)
{
    const QZOVPaintMapping &m = glyph->paintMapping();
    auto toScene = [&](QPointF p) { return glyph->mapToScene(m.toDevice(p)); };
    const QPointF o = toScene(QPointF(0, 0));
    const QPointF ex = toScene(QPointF(1, 0)) - o, ey = toScene(QPointF(0, 1)) - o;
    return QTransform(ex.x(), ex.y(), ey.x(), ey.y(), o.x(), o.y()) * view->viewportTransform();
}

} // namespace

TEST_F(AffineToolTest, TypedFactorsScaleAboutTheSelectionsCentre)
{
    load(kDejaVuSans, 'o');
    QZOVffFuncCharAffineTransform tool(item, scene.get());
    selectContours(item->outline(), 0, 1);
    tool.scaleAction()->setChecked(true);
    ASSERT_EQ(tool.mode(), 2);
    ASSERT_NE(tool.affineTemplate(), nullptr);
    QZOVffScaleWidget panel;
    panel.setFunction(&tool);
    const QPointF c = centre(item->outline());
    const QRectF frame = tool.affineTemplate()->frame();

    // 2 into fx: (2, 0, 0, 1, -cx, 0) in glyph units, and the frame twice as
    // wide about the same centre.
    type(panel.ui()->m_fx_edit, "2");
    expectMatrix(tool.matrix(), QTransform(2, 0, 0, 1, -c.x(), 0), 1e-9);
    const QRectF shown = tool.affineTemplate()->transform().mapRect(frame);
    EXPECT_NEAR(shown.width(), 2 * frame.width(), 1e-9);
    EXPECT_NEAR(shown.center().x(), frame.center().x(), 1e-9);
    EXPECT_EQ(panel.ui()->m_dx_edit->text(), QString::number(-c.x(), 'f', 0));
    EXPECT_EQ(tool.executableState(), 1);
    EXPECT_TRUE(panel.ui()->m_exec_button->isEnabled());
    EXPECT_TRUE(panel.ui()->m_reset_button->isEnabled());
    // Then 0.5 into fy, about the same centre.
    type(panel.ui()->m_fy_edit, "0.5");
    expectMatrix(tool.matrix(), QTransform(2, 0, 0, 0.5, -c.x(), 0.5 * c.y()), 1e-9);
    // A shift typed is taken as it stands; a factor typed after it scales
    // about the centre again and drops it.
    type(panel.ui()->m_dx_edit, "100");
    expectMatrix(tool.matrix(), QTransform(2, 0, 0, 0.5, 100, 0.5 * c.y()), 1e-9);
    type(panel.ui()->m_fx_edit, "3");
    expectMatrix(tool.matrix(), QTransform(3, 0, 0, 0.5, -2 * c.x(), 0.5 * c.y()), 1e-9);
    // An unreadable text keeps the factor.
    type(panel.ui()->m_fx_edit, "many");
    EXPECT_EQ(tool.matrix().m11(), 3);
    EXPECT_EQ(panel.ui()->m_fx_edit->text(), QStringLiteral("many"));

    // The curve stem control is flag value 4, shown only where the
    // intelligent scaling runs (state bit 1).
    struct FlagCase {
        int flags;
        bool checked;
    };
    for (const FlagCase &f : {FlagCase{4, true}, FlagCase{2, false}, FlagCase{6, true}, FlagCase{0, false}}) {
        tool.setTransformFlags(f.flags);
        EXPECT_EQ(panel.ui()->m_curve_checkbox->isChecked(), f.checked) << f.flags;
    }
    panel.ui()->m_curve_checkbox->click();
    EXPECT_EQ(tool.transformFlags(), 4);
    EXPECT_FALSE(panel.ui()->m_curve_checkbox->isVisibleTo(&panel));

    // Execute: one step named "scale", and the matrix is the identity again.
    panel.ui()->m_exec_button->click();
    EXPECT_EQ(undos(), 1);
    EXPECT_EQ(tool.undoText(QStringLiteral("%1")), QStringLiteral("scale"));
    EXPECT_TRUE(tool.matrix().isIdentity());
    EXPECT_EQ(panel.ui()->m_fx_edit->text(), QStringLiteral("1"));
    EXPECT_FALSE(panel.ui()->m_exec_button->isEnabled());
    ASSERT_NE(tool.affineTemplate(), nullptr);
    EXPECT_NEAR(tool.affineTemplate()->frame().width(), 3 * frame.width(), 0.01 * frame.width());
    EXPECT_EQ(panel.ui()->m_exec_button->text(), QStringLiteral("Execute Scale"));
}

TEST_F(AffineToolTest, TheAffinePanelShowsRoundedAndKeepsWhatWasTyped)
{
    load(kDejaVuSans, 'o');
    QZOVffFuncCharAffineTransform tool(item, scene.get());
    selectContours(item->outline(), 0, 1);
    tool.affineAction()->setChecked(true);
    QZOVffAffineWidget panel;
    panel.setFunction(&tool);
    auto &ui = *panel.ui();
    struct Case {
        QLineEdit *edit;
        const char *typed;
        const char *shown;
        double (QTransform::*entry)() const;
        double value;
    };
    const Case cases[] = {
        {ui.m_dx_edit, "15000", "15000", &QTransform::dx, 15000},
        {ui.m_m11_edit, "0.5", "0.5", &QTransform::m11, 0.5},
        {ui.m_m11_edit, "1.23456789", "1.23457", &QTransform::m11, 1.23456789},
        // The shown text finished again keeps the value unrounded.
        {ui.m_m11_edit, "1.23457", "1.23457", &QTransform::m11, 1.23456789},
        {ui.m_m11_edit, "junk", "junk", &QTransform::m11, 1.23456789},
        {ui.m_m21_edit, "0.25", "0.25", &QTransform::m21, 0.25},
        {ui.m_m12_edit, "-0.125", "-0.125", &QTransform::m12, -0.125},
        {ui.m_m22_edit, "2", "2", &QTransform::m22, 2},
        {ui.m_dy_edit, "-40.4", "-40", &QTransform::dy, -40.4},
        {ui.m_dy_edit, "-40", "-40", &QTransform::dy, -40.4},
    };
    for (const Case &c : cases) {
        type(c.edit, c.typed);
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ((tool.matrix().*c.entry)(), c.value) << c.typed;
        EXPECT_EQ((panel.matrix().*c.entry)(), c.value) << c.typed;
    }
    // The entries are taken in glyph units as they stand: no centre.
    EXPECT_EQ(tool.matrix(), QTransform(1.23456789, -0.125, 0.25, 2, 15000, -40.4));
    EXPECT_EQ(ui.m_exec_button->text(), QStringLiteral("Execute Transformation"));
    EXPECT_EQ(ui.m_reset_button->text(), QStringLiteral("Reset Matrix"));
    ui.m_reset_button->click();
    EXPECT_TRUE(tool.matrix().isIdentity());
    EXPECT_EQ(ui.m_m11_edit->text(), QStringLiteral("1"));
}

// The angle as the user sees it: a typed angle turns counter-clockwise on
// the screen, and the angle read back from the matrix is the typed one, so
// a rebuild keeps a pending rotation and the panel keeps showing it. In
// this program the scene's y runs up and the view turns it, so a scene
// rotation keeps its angle in glyph units, while a rotation on the screen
// (y down) is one by the opposite angle in glyph units.
TEST_F(AffineToolTest, ATypedAngleTurnsCounterClockwiseAndSurvivesARebuild)
{
    QZOVffCharacterMainWindow window;
    window.resize(800, 600);
    auto *glyph = window.characterItem();
    QZOVffFuncCharAffineTransform tool(glyph, window.characterScene());
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
    window.setFontInfo(font.get());
    window.setCharInfo(glyphOfCode(kDejaVuSans, 'R'));
    window.show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(window.characterScene()->views().isEmpty());
    QGraphicsView *view = window.characterScene()->views().first();
    selectContours(glyph->outline(), 0, glyph->outline()->contourCount() - 1);
    const QTransform toDevice = glyphToDevice(glyph, view);
    ASSERT_LT(toDevice.m22(), 0); // glyph y up, screen y down

    // Rotations on the screen by a are rotations by -a in glyph units; those
    // of the scene keep their angle.
    for (double a : {30.0, -45.0, 90.0, 170.0}) {
        SCOPED_TRACE(a);
        QTransform r;
        r.rotate(a);
        const QTransform inGlyph = toDevice * r * toDevice.inverted();
        EXPECT_NEAR(std::atan2(inGlyph.m12(), inGlyph.m11()) * 180 / kPi, -a, 1e-9);
        const QTransform fromScene = tool.toCharacterMatrix(r);
        EXPECT_NEAR(std::atan2(fromScene.m12(), fromScene.m11()) * 180 / kPi, a, 1e-9);
    }

    tool.rotateAction()->setChecked(true);
    ASSERT_EQ(tool.mode(), 4);
    QZOVffRotateWidget panel;
    panel.setFunction(&tool);
    EXPECT_EQ(panel.ui()->m_exec_button->text(), QStringLiteral("Execute Rotate"));
    type(panel.ui()->m_angle_edit, "30");
    const QTransform typed = tool.matrix();
    EXPECT_NEAR(tool.typedAngle(typed), 30, 1e-9);
    EXPECT_EQ(panel.ui()->m_angle_edit->text(), QStringLiteral("30.00"));
    // Seen on the screen: a point right of the centre goes up, and the
    // selection's centre stays.
    const QPointF c = centre(glyph->outline());
    const QTransform seen = toDevice.inverted() * typed * toDevice;
    const QPointF dc = toDevice.map(c), right = dc + QPointF(100, 0);
    EXPECT_LT(seen.map(right).y(), right.y() - 40);
    EXPECT_NEAR(std::atan2(seen.m12(), seen.m11()) * 180 / kPi, -30, 1e-9);
    EXPECT_NEAR(typed.map(c).x(), c.x(), 1e-6);
    EXPECT_NEAR(typed.map(c).y(), c.y(), 1e-6);

    // A rebuild, directly and through a change of the glyph item, keeps the
    // pending rotation and its angle in the panel.
    tool.updateTemplate();
    expectMatrix(tool.matrix(), typed, 1e-9);
    glyph->beginUpdate();
    glyph->finishUpdate();
    expectMatrix(tool.matrix(), typed, 1e-9);
    EXPECT_EQ(panel.ui()->m_angle_edit->text(), QStringLiteral("30.00"));
    EXPECT_NEAR(panel.angle(), 30, 1e-9);

    // A quarter turn executed: x becomes y about the centre, through one
    // step named "rotate".
    type(panel.ui()->m_angle_edit, "90");
    std::vector<QPointF> before = points(glyph->outline());
    const QPointF q = centre(glyph->outline());
    panel.ui()->m_exec_button->click();
    const std::vector<QPointF> after = points(glyph->outline());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_NEAR(after[i].x(), q.x() - (before[i].y() - q.y()), 0.5) << i;
        EXPECT_NEAR(after[i].y(), q.y() + (before[i].x() - q.x()), 0.5) << i;
    }
    EXPECT_EQ(tool.undoText(QStringLiteral("%1")), QStringLiteral("rotate"));
    EXPECT_TRUE(tool.matrix().isIdentity());
    EXPECT_EQ(panel.ui()->m_angle_edit->text(), QStringLiteral("0.00"));

    // With a scene whose y runs down, as the glyph would be drawn without
    // the view's turn, the glyph-unit angle is the opposite one, and the
    // angle read back is still the typed one.
    glyph->updateMapping(0, 0, 1.0, 1.0, 1);
    selectContours(glyph->outline(), 0, glyph->outline()->contourCount() - 1);
    type(panel.ui()->m_angle_edit, "20");
    EXPECT_NEAR(std::atan2(tool.matrix().m12(), tool.matrix().m11()) * 180 / kPi, -20, 1e-9);
    EXPECT_NEAR(tool.typedAngle(tool.matrix()), 20, 1e-9);
    const QTransform pending = tool.matrix();
    tool.updateTemplate();
    expectMatrix(tool.matrix(), pending, 1e-9);
    EXPECT_EQ(panel.ui()->m_angle_edit->text(), QStringLiteral("20.00"));
}

TEST_F(AffineToolTest, ClicksApplyResetOrKeepTheMatrix)
{
    load(kDejaVuSans, 'o');
    QZOVffFuncCharAffineTransform tool(item, scene.get());
    selectContours(item->outline(), 0, 1);
    tool.scaleAction()->setChecked(true);
    struct Case {
        const char *what;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        bool executes, keeps;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Case cases[] = {
        {"right: apply and reset", Qt::RightButton, none, true, false},
        {"middle: apply and keep", Qt::MiddleButton, none, true, true},
        {"left with Control: apply and reset", Qt::LeftButton, Qt::ControlModifier, true, false},
        {"left with Alt: apply and keep", Qt::LeftButton, Qt::AltModifier, true, true},
        {"left: preview only", Qt::LeftButton, none, false, true},
        {"right with Shift: Shift does not count", Qt::RightButton, Qt::ShiftModifier, true, false},
        {"right with Control: apply and keep", Qt::RightButton, Qt::ControlModifier, true, true},
        {"left with Control and Alt: apply and keep", Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, true,
         true},
        {"left and right: nothing", Qt::LeftButton | Qt::RightButton, none, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QTransform pending = tool.toCharacterMatrix(tool.scaleMatrix(1.01, 1.01));
        tool.setMatrix(pending);
        ASSERT_NE(tool.affineTemplate(), nullptr);
        const QPointF at = tool.affineTemplate()->frame().center();
        const int steps = undos();
        auto press = mouse(QEvent::GraphicsSceneMousePress, at, c.buttons, c.modifiers);
        tool.mousePressEvent(press.get());
        EXPECT_TRUE(press->isAccepted());
        auto release = mouse(QEvent::GraphicsSceneMouseRelease, at, c.buttons, c.modifiers);
        tool.mouseReleaseEvent(release.get());
        EXPECT_TRUE(release->isAccepted());
        EXPECT_EQ(undos(), steps + (c.executes ? 1 : 0));
        if (c.keeps)
            EXPECT_EQ(tool.matrix(), pending);
        else
            EXPECT_TRUE(tool.matrix().isIdentity());
    }
    // With nothing pending a right click runs nothing; a press outside the
    // frame is not the tool's.
    tool.setMatrix(QTransform());
    const int steps = undos();
    const QRectF frame = tool.affineTemplate()->frame();
    auto press = mouse(QEvent::GraphicsSceneMousePress, frame.center(), Qt::RightButton, Qt::NoModifier);
    tool.mousePressEvent(press.get());
    auto release = mouse(QEvent::GraphicsSceneMouseRelease, frame.center(), Qt::RightButton, Qt::NoModifier);
    tool.mouseReleaseEvent(release.get());
    EXPECT_EQ(undos(), steps);
    auto far = mouse(QEvent::GraphicsSceneMousePress, frame.center() + QPointF(5 * frame.width(), 0),
                     Qt::LeftButton, Qt::NoModifier);
    tool.mousePressEvent(far.get());
    EXPECT_FALSE(far->isAccepted());

    // A left drag previews: the move shows in the matrix, in glyph units.
    tool.setMatrix(QTransform());
    press = mouse(QEvent::GraphicsSceneMousePress, frame.center(), Qt::LeftButton, Qt::NoModifier);
    tool.mousePressEvent(press.get());
    const QPointF d(frame.width() / 4, 0);
    auto move = mouse(QEvent::GraphicsSceneMouseMove, frame.center() + d, Qt::LeftButton, Qt::NoModifier);
    tool.mouseMoveEvent(move.get());
    EXPECT_TRUE(move->isAccepted());
    const QTransform shift = tool.toCharacterMatrix(QTransform::fromTranslate(d.x(), d.y()));
    expectMatrix(tool.matrix(), shift, 1e-9);
    EXPECT_GT(tool.matrix().dx(), 10);
    release = mouse(QEvent::GraphicsSceneMouseRelease, frame.center() + d, Qt::LeftButton, Qt::NoModifier);
    tool.mouseReleaseEvent(release.get());
    EXPECT_EQ(undos(), steps);
    // Then Alt and a left click apply it, and it stays for the next one.
    press = mouse(QEvent::GraphicsSceneMousePress, frame.center() + d, Qt::LeftButton, Qt::AltModifier);
    tool.mousePressEvent(press.get());
    release = mouse(QEvent::GraphicsSceneMouseRelease, frame.center() + d, Qt::LeftButton, Qt::AltModifier);
    tool.mouseReleaseEvent(release.get());
    EXPECT_EQ(undos(), steps + 1);
    expectMatrix(tool.matrix(), shift, 1e-9);
}

TEST_F(AffineToolTest, ModesComeAndGoWithTheirFrame)
{
    load(kDejaVuSans, 'o');
    QZOVffFuncCharAffineTransform tool(item, scene.get());
    QZOVOutline *o = item->outline();
    o->setSelection(QZOVOutlineSelection(0, 0, QZOVOutlineSelection::Points));
    EXPECT_EQ(tool.activities() & 14, 0);
    tool.scaleAction()->setChecked(true);
    ASSERT_NE(tool.affineTemplate(), nullptr);
    EXPECT_EQ(tool.affineTemplate()->mode(), 2);
    EXPECT_EQ(tool.activities() & 14, 14);
    EXPECT_EQ(tool.affineTemplate()->zValue(), 3000);
    EXPECT_EQ(tool.affineTemplate()->scene(), scene.get());
    // A pending scale is not carried into another mode.
    tool.setMatrix(tool.toCharacterMatrix(tool.scaleMatrix(2, 2)));
    tool.rotateAction()->setChecked(true);
    EXPECT_FALSE(tool.scaleAction()->isChecked());
    EXPECT_EQ(tool.mode(), 4);
    EXPECT_TRUE(tool.matrix().isIdentity());
    EXPECT_EQ(tool.affineTemplate()->mode(), 4);
    tool.setMatrix(tool.toCharacterMatrix(tool.rotationMatrix(15)));
    tool.affineAction()->setChecked(true);
    EXPECT_EQ(tool.mode(), 6);
    EXPECT_TRUE(tool.matrix().isIdentity());

    // The selection level drops to 0: frame and mode go, the action stays
    // checked; the frame returns when the action is checked again.
    item->beginUpdate();
    o->selection().reset();
    o->selection().setMode(0);
    item->finishUpdate();
    EXPECT_EQ(tool.affineTemplate(), nullptr);
    EXPECT_EQ(tool.mode(), 0);
    EXPECT_TRUE(tool.affineAction()->isChecked());
    EXPECT_EQ(tool.activities() & 14, 0);
    tool.affineAction()->setChecked(false);
    tool.affineAction()->setChecked(true);
    ASSERT_NE(tool.affineTemplate(), nullptr);
    EXPECT_GE(o->selection().mode(), 1);

    // The intelligent scaling: contour groups at least, executable with the
    // identity, and its panel offers the curve stem control.
    QZOVffScaleWidget panel;
    panel.show();
    panel.setFunction(&tool);
    tool.activateScaleIntelligentMode(true);
    EXPECT_EQ(tool.mode(), 3);
    EXPECT_EQ(o->selection().mode(), 3);
    EXPECT_EQ(tool.transformFlags() & 2, 2);
    EXPECT_EQ(tool.executableState(), 2);
    panel.setFunction(&tool);
    EXPECT_TRUE(panel.ui()->m_curve_checkbox->isVisible());
    EXPECT_FALSE(panel.ui()->m_exec_button->isEnabled());
    tool.activateScaleIntelligentMode(false);
    EXPECT_EQ(tool.transformFlags() & 2, 2); // cleared on entering another mode
    tool.activateScaleMode(true);
    EXPECT_EQ(tool.transformFlags() & 2, 0);

    // Taken out of its scene, the tool drops its frame.
    tool.sceneChanged(true);
    EXPECT_EQ(tool.affineTemplate(), nullptr);
    EXPECT_EQ(tool.mode(), 0);
}

TEST_F(AffineToolTest, MatricesThatWouldRuinTheOutlineChangeNothing)
{
    load(kDejaVuSans, 'o');
    QZOVffFuncCharAffineTransform tool(item, scene.get());
    selectContours(item->outline(), 0, 0);
    tool.affineAction()->setChecked(true);
    QZOVffAffineWidget panel;
    panel.setFunction(&tool);
    RecordCopy before(record());
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        QTransform m;
    };
    const Case cases[] = {
        {"factor 0", QTransform(0, 0, 0, 1, 0, 0)},
        {"both factors 0", QTransform(0, 0, 0, 0, 10, 10)},
        {"singular shear", QTransform(1, 2, 2, 4, 0, 0)},
        {"huge", QTransform(1e30, 0, 0, 1e30, 0, 0)},
        {"huge shift", QTransform(1, 0, 0, 1, 5e7, 0)},
        {"infinite", QTransform(inf, 0, 0, 1, 0, 0)},
        {"not a number", QTransform(std::nan(""), 0, 0, 1, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tool.setMatrix(c.m);
        EXPECT_EQ(tool.executableState(), 0);
        EXPECT_FALSE(panel.ui()->m_exec_button->isEnabled());
        // The frame offers nothing to drag.
        ASSERT_NE(tool.affineTemplate(), nullptr);
        tool.affineTemplate()->press(tool.affineTemplate()->frame().center());
        EXPECT_FALSE(tool.affineTemplate()->hasHandle());
        tool.affineTemplate()->clearHandle();
        tool.transform();
        tool.transformAndReset();
        EXPECT_EQ(undos(), 0);
        EXPECT_EQ(rwb_compare(item->outline()->rwbCharacter(), before.rec, 1), 0);
    }
    // Nothing selected: a good matrix changes nothing either.
    tool.setMatrix(QTransform(2, 0, 0, 2, 0, 0));
    item->beginUpdate();
    item->outline()->selection().reset();
    item->finishUpdate();
    EXPECT_EQ(tool.executableState(), 0);
    tool.transform();
    EXPECT_EQ(undos(), 0);
    EXPECT_EQ(rwb_compare(item->outline()->rwbCharacter(), before.rec, 1), 0);
    EXPECT_EQ(messages.errors(), 0);
}

// Scale, rotate and affine transformation of one contour of real glyphs,
// set through each mode's panel, against fontTools' TransformPen with the
// tool's matrix: every point of the pen's drawing of that contour is one of
// ours within 1e-3 unit and the other way round, and the other contours
// keep every coordinate.
TEST_F(AffineToolTest, SelectionsTransformAsTransformPenDoes)
{
    const std::string script = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.transformPen import TransformPen
font = TTFont(sys.argv[1])
gs = font.getGlyphSet()
name = font.getGlyphOrder()[int(sys.argv[2])]
want = int(sys.argv[3])
pen = RecordingPen()
gs[name].draw(TransformPen(pen, tuple(float(a) for a in sys.argv[4:10])))
contours, cur = [], None
for op, args in pen.value:
    if op == 'moveTo' or (op == 'qCurveTo' and args[-1] is None and cur is None):
        cur = []
        contours.append(cur)
    if op in ('closePath', 'endPath'):
        cur = None
        continue
    pts = [p for p in args if p is not None]
    for i, p in enumerate(pts):
        cur.append((p[0], p[1], 1))
        # Between two off-curve points of a quadratic run lies an implied
        # on-curve point.
        if op == 'qCurveTo' and i + 1 < len(pts) and (i + 1 < len(pts) - 1 or args[-1] is None):
            q = pts[i + 1]
            cur.append(((p[0] + q[0]) / 2, (p[1] + q[1]) / 2, 0))
print(len(contours))
for x, y, e in contours[want]:
    print('%.6f %.6f %d' % (x, y, e))
)";
    struct Case {
        const char *font;
        unsigned long code;
        int mode;
        int contour;
    };
    const Case cases[] = {
        {kDejaVuSans, 'B', 2, 0}, {kDejaVuSans, 'B', 4, 1}, {kDejaVuSans, 'g', 6, 0},
        {kFreeSerif, 'B', 2, 1},  {kFreeSerif, 'g', 4, 0},  {kFreeSerif, 'B', 6, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + char(c.code) + " mode " + std::to_string(c.mode));
        load(c.font, c.code);
        auto tool = std::make_unique<QZOVffFuncCharAffineTransform>(item, scene.get());
        QZOVOutline *o = item->outline();
        ASSERT_NE(o, nullptr);
        ASSERT_GT(o->contourCount(), c.contour);
        selectContours(o, c.contour, c.contour);
        const std::vector<QPointF> before = points(o);
        QZOVffScaleWidget scale;
        QZOVffRotateWidget rotate;
        QZOVffAffineWidget affine;
        if (c.mode == 2) {
            tool->scaleAction()->setChecked(true);
            scale.setFunction(tool.get());
            type(scale.ui()->m_fx_edit, "1.7");
            type(scale.ui()->m_fy_edit, "0.6");
        } else if (c.mode == 4) {
            tool->rotateAction()->setChecked(true);
            rotate.setFunction(tool.get());
            type(rotate.ui()->m_angle_edit, "37.5");
        } else {
            tool->affineAction()->setChecked(true);
            affine.setFunction(tool.get());
            type(affine.ui()->m_m11_edit, "0.9");
            type(affine.ui()->m_m21_edit, "0.35");
            type(affine.ui()->m_m12_edit, "-0.2");
            type(affine.ui()->m_m22_edit, "1.1");
            type(affine.ui()->m_dx_edit, "40");
            type(affine.ui()->m_dy_edit, "-25");
        }
        const QTransform m = tool->matrix();
        ASSERT_FALSE(m.isIdentity());
        ASSERT_EQ(tool->executableState(), 1);

        // The tool's edit, on a copy with the same selection.
        std::unique_ptr<QZOVOutline> copy(o->clone());
        copy->setSelection(o->selection());
        ASSERT_EQ(tool->editOutline(copy.get()), copy.get());
        const std::vector<QPointF> after = points(copy.get());
        ASSERT_EQ(after.size(), before.size());
        int first = -1, last = -1;
        ASSERT_TRUE(o->contourRange(c.contour, &first, &last));
        for (int i = 0; i < int(after.size()); ++i)
            if (i < first || i > last) {
                EXPECT_EQ(after[i].x(), before[i].x()) << i;
                EXPECT_EQ(after[i].y(), before[i].y()) << i;
            }

        std::vector<std::string> args = {c.font, std::to_string(item->gid())};
        args.push_back(std::to_string(c.contour));
        for (double e : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()}) {
            std::ostringstream s;
            s.precision(17);
            s << e;
            args.push_back(s.str());
        }
        std::istringstream lines(runPython(script, args));
        int contours = 0;
        ASSERT_TRUE(lines >> contours);
        EXPECT_EQ(contours, o->contourCount());
        std::vector<std::pair<QPointF, bool>> pen;
        double x = 0, y = 0;
        int explicitPoint = 0;
        while (lines >> x >> y >> explicitPoint)
            pen.emplace_back(QPointF(x, y), explicitPoint != 0);
        ASSERT_GT(pen.size(), 4u);
        auto nearest = [](const QPointF &p, auto begin, auto end, auto pick) {
            double best = 1e18;
            for (auto it = begin; it != end; ++it)
                best = std::min(best, std::hypot(pick(*it).x() - p.x(), pick(*it).y() - p.y()));
            return best;
        };
        const auto self = [](const QPointF &q) { return q; };
        for (const auto &[p, isExplicit] : pen)
            if (isExplicit)
                EXPECT_LT(nearest(p, after.begin() + first, after.begin() + last + 1, self), 1e-3)
                    << p.x() << " " << p.y();
        for (int i = first; i <= last; ++i)
            EXPECT_LT(nearest(after[i], pen.begin(), pen.end(), [](const auto &e) { return e.first; }), 1e-3)
                << i << ": " << after[i].x() << " " << after[i].y();

        // And as the window runs it: one step, the font's rounding aside.
        tool->transformAndReset();
        EXPECT_EQ(undos(), 1);
        const std::vector<QPointF> stored = points(item->outline());
        ASSERT_EQ(stored.size(), after.size());
        for (size_t i = 0; i < stored.size(); ++i) {
            EXPECT_NEAR(stored[i].x(), after[i].x(), 0.5) << i;
            EXPECT_NEAR(stored[i].y(), after[i].y(), 0.5) << i;
        }
        tool.reset();
        scene->editor()->undoStore()->clear();
    }
}

// The frame in each mode, before and during a drag, driven with the mouse
// on the view as a user does it.
TEST_F(AffineToolTest, TheFrameFollowsAMouseDragInEachMode)
{
    QZOVffCharacterMainWindow window;
    window.resize(900, 700);
    auto *glyph = window.characterItem();
    QZOVffFuncCharAffineTransform tool(glyph, window.characterScene());
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kFreeSerif));
    window.setFontInfo(font.get());
    window.setCharInfo(glyphOfCode(kFreeSerif, 'R'));
    window.show();
    QCoreApplication::processEvents();
    QGraphicsView *view = window.characterScene()->views().first();
    selectContours(glyph->outline(), 0, glyph->outline()->contourCount() - 1);
    const QString shots = qEnvironmentVariable("KYV_TOOL_SHOTS");
    const bool screen = qEnvironmentVariable("QT_QPA_PLATFORM") == QStringLiteral("xcb");
    auto shoot = [&](const QString &name) {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        if (shots.isEmpty())
            return;
        if (screen)
            QProcess::execute(QStringLiteral("import"), {"-window", "root", shots + QLatin1Char('/') + name});
        else
            window.grab().save(shots + QLatin1Char('/') + name);
    };
    struct Case {
        const char *name;
        QAction *action;
        double pu, pv; // press, as fractions of the frame (v from its smaller y)
        double du, dv; // drag by, as fractions of the frame
        int handle;
    };
    const Case cases[] = {
        {"scale", tool.scaleAction(), 0.95, 0.95, 0.3, 0.2, 8},
        {"rotate", tool.rotateAction(), 0.8, 0.5, -0.3, 0.4, 9},
        {"affine", tool.affineAction(), 0.2, 0.95, 0.3, 0, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.action->setChecked(true);
        QZOVAffineTemplate *frame = tool.affineTemplate();
        ASSERT_NE(frame, nullptr);
        const QRectF r = frame->frame();
        const QPointF press(r.left() + c.pu * r.width(), r.top() + c.pv * r.height());
        const QPointF to = press + QPointF(c.du * r.width(), c.dv * r.height());
        shoot(QStringLiteral("affine-%1-before.png").arg(QLatin1String(c.name)));
        const QPoint from = view->mapFromScene(press), dest = view->mapFromScene(to);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        ASSERT_EQ(tool.affineTemplate(), frame);
        EXPECT_EQ(frame->handle(), c.handle);
        // In steps, as a hand moves it.
        for (int s = 1; s <= 4; ++s)
            QTest::mouseMove(view->viewport(), from + (dest - from) * s / 4);
        EXPECT_FALSE(tool.matrix().isIdentity());
        EXPECT_EQ(frame->transform(), tool.toSceneMatrix(tool.matrix()));
        shoot(QStringLiteral("affine-%1-during.png").arg(QLatin1String(c.name)));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, dest);
        // A left drag only previews.
        EXPECT_EQ(window.characterScene()->editor()->undoStore()->versionCount(glyph->gid()), 0);
        EXPECT_FALSE(tool.affineTemplate()->hasHandle());
        tool.setMatrix(QTransform());
    }
}

// In the window every rebuild installs the actions again: switching modes
// leaves one action checked, and a mode left for want of a selection keeps
// its action checked without checking another tool.
TEST_F(AffineToolTest, TheWindowsActionsFollowTheModes)
{
    QZOVffCharacterMainWindow window;
    window.resize(900, 700);
    auto *glyph = window.characterItem();
    QZOVffFuncCharAffineTransform tool(glyph, window.characterScene());
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
    window.setFontInfo(font.get());
    window.setCharInfo(glyphOfCode(kDejaVuSans, 'o'));
    window.show();
    QCoreApplication::processEvents();
    selectContours(glyph->outline(), 0, 1);
    QAction *actions[] = {tool.scaleAction(), tool.rotateAction(), tool.affineAction()};
    struct Case {
        int action;
        int mode;
    };
    for (const Case &c : {Case{0, 2}, Case{1, 4}, Case{2, 6}, Case{0, 2}, Case{2, 6}}) {
        actions[c.action]->trigger();
        EXPECT_EQ(tool.mode(), c.mode);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(actions[i]->isChecked(), i == c.action) << c.mode << " " << i;
        ASSERT_NE(tool.affineTemplate(), nullptr);
        EXPECT_EQ(tool.affineTemplate()->mode(), c.mode);
    }
    // Each action has its panel in the tool box, connected to the tool.
    auto *affine = window.findChild<QZOVffAffineWidget *>();
    ASSERT_NE(affine, nullptr);
    EXPECT_EQ(affine->function(), static_cast<QZOVffTransformFunction *>(&tool));
    EXPECT_NE(window.findChild<QZOVffScaleWidget *>(), nullptr);
    EXPECT_NE(window.findChild<QZOVffRotateWidget *>(), nullptr);

    glyph->beginUpdate();
    glyph->outline()->selection().reset();
    glyph->outline()->selection().setMode(0);
    glyph->finishUpdate();
    EXPECT_EQ(tool.mode(), 0);
    EXPECT_EQ(tool.affineTemplate(), nullptr);
    EXPECT_TRUE(tool.affineAction()->isChecked());
    EXPECT_FALSE(tool.scaleAction()->isChecked());
    EXPECT_FALSE(tool.rotateAction()->isChecked());
    tool.affineAction()->setChecked(false);
    tool.affineAction()->setChecked(true);
    EXPECT_EQ(tool.mode(), 6);
    EXPECT_NE(tool.affineTemplate(), nullptr);
}

// Scaled to 0.8 in x with stem control, DejaVu Sans H keeps the widths of
// its two stems while its box narrows: run as the window runs it (under an
// X server with KYV_TOOL_SHOTS set, the window is shot before and after).
TEST_F(AffineToolTest, IntelligentScalingKeepsTheStemsOfH)
{
    QZOVffCharacterMainWindow window;
    window.resize(900, 700);
    auto *glyph = window.characterItem();
    QZOVffFuncCharAffineTransform tool(glyph, window.characterScene());
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
    window.setFontInfo(font.get());
    window.setCharInfo(glyphOfCode(kDejaVuSans, 'H'));
    window.show();
    const QString shots = qEnvironmentVariable("KYV_TOOL_SHOTS");
    const bool screen = qEnvironmentVariable("QT_QPA_PLATFORM") == QStringLiteral("xcb");
    auto shoot = [&](const QString &name) {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        if (shots.isEmpty())
            return;
        if (screen)
            QProcess::execute(QStringLiteral("import"), {"-window", "root", shots + QLatin1Char('/') + name});
        else
            window.grab().save(shots + QLatin1Char('/') + name);
    };
    // The distinct x of the H's corners: its stems are the first two and
    // the last two apart.
    auto columns = [&] {
        std::vector<double> xs;
        const QZOVOutline *o = glyph->outline();
        for (int i = 0; i < o->pointCount(); ++i)
            xs.push_back(std::round(o->xArray()[i]));
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        return xs;
    };
    const std::vector<double> before = columns();
    ASSERT_EQ(before.size(), 4u);
    selectContours(glyph->outline(), 0, glyph->outline()->contourCount() - 1);
    tool.activateScaleIntelligentMode(true);
    QZOVffScaleWidget panel;
    panel.setFunction(&tool);
    type(panel.ui()->m_fx_edit, "0.8");
    shoot(QStringLiteral("stemscale-H-before.png"));
    tool.transformAndReset();
    const std::vector<double> after = columns();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_NEAR(after[3] - after[0], 0.8 * (before[3] - before[0]), 1);
    EXPECT_NEAR(after[1] - after[0], before[1] - before[0], 1) << "left stem";
    EXPECT_NEAR(after[3] - after[2], before[3] - before[2], 1) << "right stem";
    shoot(QStringLiteral("stemscale-H-after.png"));
}
