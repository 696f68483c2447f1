// The contouring tool as the glyph editor runs it: its lengths across em
// sizes and in the settings, when it can execute, what it does to a real
// glyph as one step, and a failure that leaves the glyph as it was.
#include "glyphfixtures.h"
#include "qzovffcharactermainwindow.h"
#include "qzovffcontouringtool.h"
#include "qzovglyphundostore.h"
#include "qzovoutlineselection.h"
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <QAction>

#include <algorithm>

namespace {

// The extremes of the outline's own x coordinates.
std::pair<float, float> xRange(const QZOVOutline *o)
{
    const float *x = o->xArray();
    const auto [lo, hi] = std::minmax_element(x, x + o->pointCount());
    return {*lo, *hi};
}

struct ContouringToolTest : GlyphSceneTest {
    int undos() const { return scene->editor()->undoStore()->versionCount(item->gid()); }
    void selectAll()
    {
        QZOVOutline *o = item->outline();
        o->setSelection(QZOVOutlineSelection(0, uint32_t(o->pointCount() - 1), QZOVOutlineSelection::Contours));
    }
};

CN_PARAM outward(float d)
{
    CN_PARAM p = CN_PARAM::defaults();
    p.contour1x = p.contour1y = d;
    p.keep_original = 0;
    p.keep_baseline = 0;
    return p;
}

} // namespace

TEST_F(ContouringToolTest, LengthsFollowTheEmSizeWithoutDrift)
{
    QZOVffFuncCharCn tool(item, scene.get());
    // The defaults hold 300 in the body: 20 at an em of 1000; an em of 0
    // counts as 15000 and shows the body's values.
    struct Step {
        double from, to;
        float shown;
    };
    for (const Step &s : {Step{15000, 1000, 20}, Step{1000, 0, 300}, Step{0, 2048, 41}}) {
        tool.emSizeChanged(s.from, s.to);
        EXPECT_FLOAT_EQ(tool.parameter().contour1x, s.shown) << s.to;
        EXPECT_FLOAT_EQ(tool.parameter().contour1y, s.shown) << s.to;
        EXPECT_FLOAT_EQ(tool.bodyParameter().contour1x, 300) << s.to;
    }
    // 33.3 typed at 1000 shows 68.2 at 2048 (68.1984 to one decimal); the
    // body keeps 499.5 and going back gives 33.3 again. The factors and
    // flags are not scaled.
    tool.emSizeChanged(2048, 1000);
    CN_PARAM p = tool.parameter();
    p.contour2x = 33.3f;
    p.factor_x = 2;
    tool.setParameter(p);
    tool.emSizeChanged(1000, 2048);
    EXPECT_FLOAT_EQ(tool.parameter().contour2x, 68.2f);
    EXPECT_FLOAT_EQ(tool.bodyParameter().contour2x, 499.5f);
    EXPECT_FLOAT_EQ(tool.parameter().contour1x, 41);
    EXPECT_FLOAT_EQ(tool.parameter().factor_x, 2);
    tool.emSizeChanged(2048, 1000);
    EXPECT_FLOAT_EQ(tool.parameter().contour2x, 33.3f);
    EXPECT_FLOAT_EQ(tool.parameter().contour1x, 20);
}

TEST_F(ContouringToolTest, SettingsHoldTheBodyCopyAndTheFlagsWord)
{
    // The tools learn the em size (1000) from the glyph loaded after them.
    QZOVffFuncCharCn tool(item, scene.get()), again(item, scene.get()), third(item, scene.get());
    load(kFreeSerif, 'o');
    {
        CN_PARAM p = outward(20);
        p.contour3y = -4.5f;
        p.factor_y = 0.5f;
        cn_param_set_flags(&p, 2 | 16);
        tool.setParameter(p);
        tool.exchangeSettings(true);
    }
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/cn/flags")).toInt(), 2 | 16);
    EXPECT_DOUBLE_EQ(QZOVSettings::value(QStringLiteral("/function/cn/contour1x")).toDouble(), 300);
    EXPECT_DOUBLE_EQ(QZOVSettings::value(QStringLiteral("/function/cn/contour3y")).toDouble(), -67.5);
    EXPECT_DOUBLE_EQ(QZOVSettings::value(QStringLiteral("/function/cn/factor_y")).toDouble(), 0.5);
    again.exchangeSettings(false);
    const CN_PARAM &q = again.parameter();
    EXPECT_FLOAT_EQ(q.contour1x, 20);
    EXPECT_FLOAT_EQ(q.contour3y, -4.5f);
    EXPECT_FLOAT_EQ(q.factor_y, 0.5f);
    EXPECT_EQ(cn_param_flags(&q), 2 | 16);
    // A value no length can be keeps the body's.
    QZOVSettings::setValue(QStringLiteral("/function/cn/contour1x"), QStringLiteral("wide"));
    third.exchangeSettings(false);
    EXPECT_FLOAT_EQ(third.parameter().contour1x, 20);
}

TEST_F(ContouringToolTest, ExecutesOnACopyAsOneStep)
{
    QZOVffFuncCharCn tool(item, scene.get());
    load(kFreeSerif, 'o');
    // A factor of 0 in either direction: not executable.
    struct Factors {
        float fx, fy;
        int state;
    };
    for (const Factors &f : {Factors{0, 1, 0}, Factors{1, 0, 0}, Factors{0.5f, 2, 1}}) {
        CN_PARAM p = outward(20);
        p.factor_x = f.fx;
        p.factor_y = f.fy;
        tool.setParameter(p);
        EXPECT_EQ(tool.parameterState(), f.state) << f.fx << " " << f.fy;
    }
    // Nothing selected: nothing done, no step.
    tool.setParameter(outward(20));
    item->outline()->setSelection(QZOVOutlineSelection(QZOVOutlineSelection::Contours));
    tool.execute();
    EXPECT_EQ(undos(), 0);

    const QZOVOutline *before = item->outline();
    const auto [xmin, xmax] = xRange(before);
    const int contours = before->contourCount();
    selectAll();
    tool.execute();
    EXPECT_EQ(messages.errors(), 0) << messages.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(undos(), 1);
    EXPECT_NE(item->outline(), before); // a copy took its place
    EXPECT_EQ(item->outline()->contourCount(), contours);
    EXPECT_NEAR(xRange(item->outline()).first, xmin - 20, 1);
    EXPECT_NEAR(xRange(item->outline()).second, xmax + 20, 1);
    EXPECT_FALSE(item->outline()->selection().hasItems());
    tool.undo();
    EXPECT_NEAR(xRange(item->outline()).first, xmin, 0.01);

    // Every distance 0: the back-end refuses, the tool says so and the
    // outline stays.
    tool.setParameter(outward(0));
    selectAll();
    const float x0 = item->outline()->xArray()[0];
    const int points = item->outline()->pointCount();
    tool.execute();
    EXPECT_EQ(messages.errors(), 1);
    EXPECT_TRUE(messages.lines.join(QLatin1Char('\n')).contains(
        QStringLiteral("[ERROR] Contouring failed with error code 1")));
    EXPECT_EQ(item->outline()->pointCount(), points);
    EXPECT_EQ(item->outline()->xArray()[0], x0);
}

// A glyph contoured in a window, as a user does it. KYV_TOOL_SHOTS=folder
// keeps pictures of the window before and after.
TEST_F(ContouringToolTest, AGlyphIsContouredInTheWindow)
{
    QZOVffCharacterMainWindow window;
    window.resize(900, 700);
    auto *glyph = window.characterItem();
    QZOVffFuncCharCn tool(glyph, window.characterScene());
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
    window.setFontInfo(font.get());
    window.setCharInfo(glyphOfCode(kDejaVuSans, 'R'));
    window.show();
    QCoreApplication::processEvents();
    const QString shots = qEnvironmentVariable("KYV_TOOL_SHOTS");
    auto shoot = [&](const char *name) {
        QCoreApplication::processEvents();
        if (!shots.isEmpty())
            window.grab().save(shots + QLatin1Char('/') + QLatin1String(name));
    };
    shoot("contour-before.png");
    QZOVOutline *o = glyph->outline();
    ASSERT_NE(o, nullptr);
    const float xmin = xRange(o).first;
    const int contours = o->contourCount();
    tool.action()->setChecked(true);
    // 60 units outward with the original kept: a ring around the glyph.
    CN_PARAM p = outward(60);
    p.keep_original = 1;
    tool.setParameter(p);
    o->setSelection(QZOVOutlineSelection(0, uint32_t(o->pointCount() - 1), QZOVOutlineSelection::Contours));
    tool.execute();
    shoot("contour-after.png");
    EXPECT_EQ(messages.errors(), 0) << messages.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(glyph->outline()->contourCount(), 2 * contours);
    EXPECT_NEAR(xRange(glyph->outline()).first, xmin - 60, 1.5);
}
