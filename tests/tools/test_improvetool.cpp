// The Improve tool on real glyphs: its three modes and the marks they leave,
// the right click that records where it was made, the em-size rule of its
// thresholds and their settings.
#include "glyphfixtures.h"
#include "qzovffcharactermainwindow.h"
#include "qzovffimprovetool.h"
#include "qzovffsupdata.h"
#include "qzovglyphundostore.h"
#include "qzovoutlineselection.h"
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsSceneMouseEvent>

#include <vector>

namespace {

struct ImproveToolTest : GlyphSceneTest {
    int undos() const { return scene->editor()->undoStore()->versionCount(item->gid()); }
    int marks() { return item->pointBuffer()->count; }
    std::vector<float> coordinates() const
    {
        std::vector<float> out;
        const QZOVOutline *o = item->outline();
        for (int i = 0; i < o->pointCount(); ++i) {
            out.push_back(o->xArray()[i]);
            out.push_back(o->yArray()[i]);
        }
        return out;
    }
    // The back-end reports its findings on standard output.
    std::string run(QZOVffFuncCharImprove &tool)
    {
        testing::internal::CaptureStdout();
        tool.execute();
        return testing::internal::GetCapturedStdout();
    }
    // Every check on, in the given mode.
    static ImproveParam everything(int mode)
    {
        ImproveParam p;
        improve_param_init(&p);
        p.extr_pnt_correction = p.tiny_contours = p.aligned_lines = p.double_points = p.double_contours = 1;
        p.inflections = p.sequence_of_contours = p.overlaps = p.open_contours = 1;
        p.start_point_correction = p.tangent_continuity = 1;
        p.mode = mode;
        return p;
    }
};

} // namespace

TEST_F(ImproveToolTest, DisplayOnlyLeavesMarksCorrectingLeavesNoneAndClearingEmptiesThem)
{
    // A glyph with extremes between its points: findings to show and correct.
    for (const char *path : {kDejaVuSans, kFreeSerif}) {
        SCOPED_TRACE(path);
        load(path, 'Q');
        QZOVffFuncCharImprove tool(item, scene.get());
        ASSERT_NE(tool.executableState(), 0);
        const std::vector<float> before = coordinates();

        tool.setParameter(everything(1));
        run(tool);
        EXPECT_EQ(coordinates(), before);
        EXPECT_GT(marks(), 0);
        EXPECT_EQ(undos(), 1);

        // Clear marks: the points stay, the marks go, and it is a step.
        tool.setParameter(everything(2));
        run(tool);
        EXPECT_EQ(coordinates(), before);
        EXPECT_EQ(marks(), 0);
        EXPECT_EQ(undos(), 2);

        // Correcting changes the outline and leaves no marks behind.
        tool.setParameter(everything(1));
        run(tool);
        ASSERT_GT(marks(), 0);
        // An outline kept without spare room still gets room for the
        // points the corrections insert.
        item->outline()->shrinkRecords();
        tool.setParameter(everything(0));
        run(tool);
        EXPECT_NE(coordinates(), before);
        EXPECT_EQ(marks(), 0);
        EXPECT_EQ(messages.errors(), 0) << messages.lines.join(QLatin1Char('\n')).toStdString();
        tool.undo();
        EXPECT_EQ(coordinates(), before);
    }
}

TEST_F(ImproveToolTest, ARightClickRecordsWhereItWasAndRunsInTheModeLastChosen)
{
    load(kDejaVuSans, 'Q');
    QZOVffFuncCharImprove tool(item, scene.get());
    tool.action()->setChecked(true);
    EXPECT_EQ(tool.activities() & 12, 12);
    tool.setParameter(everything(2));
    item->pointBuffer()->count = 3;

    const QPointF at(123, 456);
    const QPointF scenePos = item->mapToScene(item->paintMapping().toDevice(at));
    QGraphicsSceneMouseEvent left(QEvent::GraphicsSceneMousePress);
    left.setButton(Qt::LeftButton);
    left.setScenePos(scenePos);
    tool.mousePressEvent(&left);
    EXPECT_FALSE(left.isAccepted());

    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::RightButton);
    press.setScenePos(scenePos);
    tool.mousePressEvent(&press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_NEAR(tool.parameter().clickx, at.x(), 1e-3);
    EXPECT_NEAR(tool.parameter().clicky, at.y(), 1e-3);
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    release.setButton(Qt::RightButton);
    release.setScenePos(scenePos);
    tool.mouseReleaseEvent(&release);
    EXPECT_EQ(undos(), 1);
    EXPECT_EQ(marks(), 0); // cleared again: the mode stayed 2
    EXPECT_EQ(tool.parameter().mode, 2);
}

TEST_F(ImproveToolTest, ThresholdsFollowTheEmAndComeBackUnrounded)
{
    QZOVffFuncCharImprove tool(item, scene.get());
    struct Step {
        double from, to;
        float area, shift, align;
    };
    // The body holds area 4, shift 30, alignment 1 (the defaults).
    const Step steps[] = {
        {15000, 1000, 0.0f, 2.0f, 0.1f},
        {1000, 2048, 0.0f, 4.1f, 0.1f},
        {2048, 1000, 0.0f, 2.0f, 0.1f},
        {1000, 15000, 4.0f, 30.0f, 1.0f},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.to);
        tool.emSizeChanged(s.from, s.to);
        EXPECT_FLOAT_EQ(tool.parameter().maxareatiny, s.area);
        EXPECT_FLOAT_EQ(tool.parameter().maxshiftext, s.shift);
        EXPECT_FLOAT_EQ(tool.parameter().maxdevalign, s.align);
        EXPECT_FLOAT_EQ(tool.bodyParameter().maxareatiny, 4.0f);
    }
    // A value typed at one em is the user's: it scales from there on.
    tool.emSizeChanged(15000, 1000);
    ImproveParam p = tool.parameter();
    p.maxshiftext = 3;
    tool.setParameter(p);
    tool.emSizeChanged(1000, 2000);
    EXPECT_FLOAT_EQ(tool.parameter().maxshiftext, 6.0f);
    EXPECT_FLOAT_EQ(tool.bodyParameter().maxshiftext, 45.0f);
}

TEST_F(ImproveToolTest, SettingsHoldTheBodyValuesAndTheSwitchMask)
{
    QZOVffFuncCharImprove tool(item, scene.get());
    QZOVffFuncCharImprove other(item, scene.get());
    load(kFreeSerif, 'o'); // a 1000-unit em
    ImproveParam p = tool.parameter();
    p.maxshiftext = 3;
    p.tiny_contours = 1;
    p.tangent_continuity = 1;
    tool.setParameter(p);
    tool.exchangeSettings(true);
    EXPECT_DOUBLE_EQ(QZOVSettings::lengthValue(QStringLiteral("/function/improve/maxshiftext"), -1), 45.0);
    EXPECT_DOUBLE_EQ(QZOVSettings::lengthValue(QStringLiteral("/function/improve/maxareatiny"), -1), 4.0);
    EXPECT_EQ(QZOVSettings::intValue(QStringLiteral("/function/improve/flags"), -1), 0x2 | 0x2000);

    other.exchangeSettings(false);
    EXPECT_FLOAT_EQ(other.parameter().maxshiftext, 3.0f);
    EXPECT_EQ(other.parameter().tiny_contours, 1);
    EXPECT_EQ(other.parameter().tangent_continuity, 1);
    EXPECT_EQ(other.parameter().overlaps, 0);
}

// Display only in a window, as a user runs it: the findings are drawn on the
// glyph. KYV_TOOL_SHOTS=folder keeps a picture of the window.
TEST_F(ImproveToolTest, DisplayOnlyDrawsItsFindingsOnTheGlyph)
{
    QZOVffCharacterMainWindow window;
    window.resize(900, 700);
    auto *glyph = window.characterItem();
    QZOVffFuncCharImprove tool(glyph, window.characterScene());
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kFreeSerif));
    window.setFontInfo(font.get());
    window.setCharInfo(glyphOfCode(kFreeSerif, 'Q'));
    window.show();
    tool.action()->setChecked(true);
    QCoreApplication::processEvents();
    const QImage before = window.grab().toImage();
    tool.setParameter(everything(1));
    run(tool);
    QCoreApplication::processEvents();
    const QImage after = window.grab().toImage();
    EXPECT_GT(glyph->pointBuffer()->count, 0);
    EXPECT_NE(before, after);
    const QString shots = qEnvironmentVariable("KYV_TOOL_SHOTS");
    if (!shots.isEmpty())
        after.save(shots + QStringLiteral("/improve-display-only.png"));
}
