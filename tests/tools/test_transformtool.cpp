// The transform tools' base on a real glyph: its matrix and flags told only
// on a change, one undo step named after its mode, its panel kept up to
// date, and the conversion of matrices between the scene and glyph units.
#include "glyphfixtures.h"
#include "qzovfftransformtool.h"
#include "qzovglyphundostore.h"
#include "qzovoutlineselection.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>

namespace {

struct TransformToolTest : GlyphSceneTest {
    int undos() const { return scene->editor()->undoStore()->versionCount(item->gid()); }
    void selectFirstContour()
    {
        int first = -1, last = -1;
        item->outline()->contourRange(0, &first, &last);
        item->outline()->setSelection(
            QZOVOutlineSelection(uint32_t(first), uint32_t(last), QZOVOutlineSelection::Contours));
    }
};

} // namespace

TEST_F(TransformToolTest, StepsAreNamedAfterTheMode)
{
    load(kDejaVuSans, 'o');
    QZOVffFuncCharTransform tool(item, scene.get());
    struct Case {
        int mode;
        const char *label;
    };
    for (const Case &c : {Case{0, "matrix transformation"}, Case{1, "shift"}, Case{2, "scale"},
                          Case{3, "scale intelligent"}, Case{4, "rotate"}, Case{5, "mirror"},
                          Case{6, "affine transformation"}, Case{9, "matrix transformation"}}) {
        tool.setMode(c.mode);
        EXPECT_EQ(tool.modeLabel(), QString::fromLatin1(c.label)) << c.mode;
    }

    // One step under the mode's name; the name is gone again afterwards.
    tool.setMode(1);
    selectFirstContour();
    const float x0 = item->outline()->xArray()[0];
    tool.setMatrix(QZOVffFuncCharTransform::translationMatrix(40, 0));
    tool.transform();
    EXPECT_EQ(undos(), 1);
    EXPECT_EQ(tool.undoText(QStringLiteral("%1")), QStringLiteral("shift"));
    EXPECT_TRUE(tool.undoLabel().isEmpty());
    EXPECT_NEAR(item->outline()->xArray()[0], x0 + 40, 0.5);
    // Reset after the step: the matrix is the identity and nothing runs.
    tool.transformAndReset();
    EXPECT_EQ(undos(), 2);
    EXPECT_TRUE(tool.matrix().isIdentity());
    EXPECT_EQ(tool.executableState(), 0);
}

TEST_F(TransformToolTest, TellsOnlyChangesAndItsExecutableState)
{
    load(kDejaVuSans, 'o');
    QZOVffFuncCharTransform tool(item, scene.get());
    QSignalSpy matrices(&tool, &QZOVffFuncCharTransform::matrixChanged);
    QSignalSpy flags(&tool, &QZOVffFuncCharTransform::transformFlagsChanged);
    QSignalSpy states(&tool, &QZOVffFuncCharTransform::executableChanged);
    selectFirstContour();
    tool.setMatrix(QTransform());
    EXPECT_EQ(matrices.size(), 0);
    tool.setMatrix(QTransform::fromScale(2, 2));
    tool.setMatrix(QTransform::fromScale(2, 2));
    EXPECT_EQ(matrices.size(), 1);
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states.last().at(0).toInt(), 1);
    tool.setTransformFlagBits(true, 2 | 4);
    tool.setTransformFlagBits(true, 4);
    tool.setTransformFlagBits(false, 2);
    EXPECT_EQ(flags.size(), 2);
    EXPECT_EQ(tool.transformFlags(), 4);
    // Nothing selected, or no outline level: nothing to run.
    item->outline()->setSelection(QZOVOutlineSelection(QZOVOutlineSelection::Contours));
    EXPECT_EQ(tool.executableState(), 0);
}

TEST_F(TransformToolTest, APanelFollowsItsTool)
{
    load(kDejaVuSans, 'o');
    QZOVffFuncCharTransform tool(item, scene.get());
    selectFirstContour();
    tool.setMatrix(QZOVffFuncCharTransform::translationMatrix(12, 0));
    tool.setTransformFlags(8);
    QZOVffShiftWidget panel;
    QSignalSpy back(&tool, &QZOVffFuncCharTransform::matrixChanged);
    tool.connectWidget(&panel, true);
    EXPECT_EQ(panel.matrix(), tool.matrix());
    EXPECT_EQ(panel.flags(), 8);
    EXPECT_TRUE(panel.ui()->m_exec_button->isEnabled());
    EXPECT_EQ(back.size(), 0);
    // The panel's Execute steps and resets.
    emit panel.executeFunction();
    EXPECT_EQ(undos(), 1);
    EXPECT_TRUE(panel.matrix().isIdentity());
    // Let go: the panel is cleared, and the tool's changes no longer reach it.
    tool.connectWidget(&panel, false);
    tool.setMatrix(QZOVffFuncCharTransform::translationMatrix(5, 5));
    EXPECT_TRUE(panel.matrix().isIdentity());
}

TEST_F(TransformToolTest, SceneMatricesInGlyphUnits)
{
    QZOVffCharacterMainWindow window;
    window.resize(800, 600);
    QZOVffFuncCharTransform tool(window.characterItem(), window.characterScene());
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
    window.setFontInfo(font.get());
    window.setCharInfo(glyphOfCode(kDejaVuSans, 'o'));
    window.show();
    // A rotation in the scene, expressed in glyph units: glyph points that
    // the result maps are where the scene rotation takes their scene images.
    // (A scene whose y runs against the glyph's turns the angle round.)
    auto *glyphItem = window.characterItem();
    auto toScene = [&](QPointF p) { return glyphItem->mapToScene(glyphItem->paintMapping().toDevice(p)); };
    const double a = 30;
    QTransform sceneRotation;
    sceneRotation.rotate(a);
    const QTransform glyph = tool.toCharacterMatrix(sceneRotation);
    for (const QPointF p : {QPointF(0, 0), QPointF(500, 0), QPointF(120, 700), QPointF(-300, -80)}) {
        const QPointF want = sceneRotation.map(toScene(p));
        const QPointF got = toScene(glyph.map(p));
        EXPECT_NEAR(got.x(), want.x(), 1e-6) << p.x() << " " << p.y();
        EXPECT_NEAR(got.y(), want.y(), 1e-6) << p.x() << " " << p.y();
    }
    const bool flips = (toScene(QPointF(0, 1)).y() - toScene(QPointF(0, 0)).y()) < 0;
    EXPECT_NEAR(std::atan2(glyph.m12(), glyph.m11()) * 180 / 3.141592653589793, flips ? -a : a, 1e-6);
    // And back, with the entries that are almost exact made exact.
    const QTransform again = tool.toSceneMatrix(glyph);
    EXPECT_NEAR(again.m12(), sceneRotation.m12(), 1e-9);
    EXPECT_NEAR(again.dx(), 0, 1e-6);
    // Scaling and turning about the selection's centre leave that centre
    // where it is; in glyph units a scale by 2 in x is (2, 0, 0, 1, -cx, 0).
    QZOVOutline *o = glyphItem->outline();
    o->setSelection(QZOVOutlineSelection(0, uint32_t(o->pointCount() - 1), QZOVOutlineSelection::Contours));
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    o->selectionBounds(&xmin, &xmax, &ymin, &ymax);
    const QPointF centre((xmin + xmax) / 2, (ymin + ymax) / 2);
    const QPointF sceneCentre = toScene(centre);
    for (const QTransform &m : {tool.scaleMatrix(2, 0.5), tool.rotationMatrix(35)}) {
        const QPointF moved = m.map(sceneCentre);
        EXPECT_NEAR(moved.x(), sceneCentre.x(), 1e-9);
        EXPECT_NEAR(moved.y(), sceneCentre.y(), 1e-9);
    }
    const QTransform scale = tool.toCharacterMatrix(tool.scaleMatrix(2, 1));
    EXPECT_NEAR(scale.m11(), 2, 1e-9);
    EXPECT_NEAR(scale.m22(), 1, 1e-9);
    EXPECT_NEAR(scale.dx(), -centre.x(), 1e-6);
    EXPECT_NEAR(scale.dy(), 0, 1e-6);
    const QTransform shift = tool.toCharacterMatrix(QTransform::fromTranslate(0, 0));
    EXPECT_TRUE(shift.isIdentity());
    // Without a character there is nothing to convert through.
    QZOVffFuncCharTransform lone(nullptr, window.characterScene());
    EXPECT_TRUE(lone.toCharacterMatrix(sceneRotation).isIdentity());
}
