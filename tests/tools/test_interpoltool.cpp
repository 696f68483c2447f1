// The Interpolation tool on real glyphs: a preview started by Execute and
// committed by Execute again is one undo step with the blend selected,
// Cancel puts count, width and bearing back and leaves no step, sources
// that do not match leave the tool not executable, chosen contours keep the
// width, and the preview's running bit never reaches the settings.
#include "glyphfixtures.h"
#include "qzovffinterpoltool.h"
#include "qzovglyphundostore.h"
#include "qzovoutline.h"
#include "qzovoutlineselection.h"
#include "qzovsettings.h"
#include "rwbcharacter.h"

#include <gtest/gtest.h>

#include <QAction>

#include <vector>

namespace {

struct InterpolToolTest : GlyphSceneTest {
    int undos() const { return scene->editor()->undoStore()->versionCount(item->gid()); }
    double width() const { return rwb_get_width(item->outline()->rwbCharacter()); }
    double lsb() const { return rwb_get_lsb(item->outline()->rwbCharacter()); }
    // The tool on the edited glyph, both sources naming glyphs of its font.
    std::unique_ptr<QZOVffFuncCharInterpol> start(char edited, char first, char second, int flags = 4)
    {
        load(kDejaVuSans, edited);
        auto tool = std::make_unique<QZOVffFuncCharInterpol>(item, scene.get());
        tool->itemChanged(item, QRectF());
        tool->action()->setChecked(true);
        QZOVffInterpolParameter p = tool->parameter();
        for (int i = 0; i < 2; ++i) {
            p.file[i] = font.get();
            p.fontIndex[i] = 0;
            p.gid[i] = int(glyphOfCode(kDejaVuSans, i == 0 ? first : second));
        }
        p.flags = flags;
        tool->setParameter(p);
        return tool;
    }
    void setOffsets(QZOVffFuncCharInterpol &tool, int fx, int dx, int dy)
    {
        QZOVffInterpolParameter p = tool.parameter();
        p.fx = p.fy = fx;
        p.dx = dx;
        p.dy = dy;
        tool.setParameter(p);
    }
};

} // namespace

TEST_F(InterpolToolTest, ExecuteOffsetsExecuteIsOneStepWithTheBlendSelected)
{
    auto tool = start('l', 'o', 'o');
    ASSERT_TRUE(tool->hasPreparedSources());
    EXPECT_EQ(tool->executableState() & 1, 1);
    EXPECT_EQ(tool->blendMode(), 7u);
    const QZOVOutline *o = item->outline();
    const int n = o->pointCount();
    const std::vector<float> x0(o->xArray(), o->xArray() + n), y0(o->yArray(), o->yArray() + n);

    // The source: the same glyph loaded alone, its points on its origin.
    load(kDejaVuSans, 'o');
    const int m = item->outline()->pointCount();
    const std::vector<float> ox(item->outline()->xArray(), item->outline()->xArray() + m);
    const std::vector<float> oy(item->outline()->yArray(), item->outline()->yArray() + m);
    const double sourceWidth = width();
    tool = start('l', 'o', 'o');

    tool->execute();
    ASSERT_TRUE(tool->isRunning());
    EXPECT_EQ(item->outline()->pointCount(), n + m) << "the first preview is shown at once";
    for (int dx : {10, 20, 35})
        setOffsets(*tool, 5000, dx, -5);
    EXPECT_EQ(item->outline()->pointCount(), n + m) << "each preview replaces the last";
    tool->execute();
    EXPECT_FALSE(tool->isRunning());
    EXPECT_EQ(undos(), 1);
    o = item->outline();
    ASSERT_EQ(o->pointCount(), n + m);
    for (int k = 0; k < n; ++k) {
        EXPECT_FLOAT_EQ(o->xArray()[k], x0[size_t(k)]);
        EXPECT_FLOAT_EQ(o->yArray()[k], y0[size_t(k)]);
    }
    // Two equal sources blend to themselves on the edited glyph's origin,
    // plus the last offsets.
    for (int k = 0; k < m; ++k) {
        EXPECT_NEAR(o->xArray()[n + k], ox[size_t(k)] + 35, 0.01);
        EXPECT_NEAR(o->yArray()[n + k], oy[size_t(k)] - 5, 0.01);
    }
    EXPECT_NEAR(width(), sourceWidth, 0.01) << "the width bit sets the blended width";
    const QZOVOutlineSelection &s = o->selection();
    for (int k = 0; k < n + m; ++k)
        EXPECT_EQ(s.contains(uint32_t(k)), k >= n) << k;
}

TEST_F(InterpolToolTest, CancelRestoresCountWidthAndBearingWithoutAStep)
{
    auto tool = start('l', 'o', 'o');
    const int n = item->outline()->pointCount();
    const double w = width(), b = lsb();
    tool->execute();
    setOffsets(*tool, 2500, 100, 0);
    ASSERT_GT(item->outline()->pointCount(), n);
    tool->cancel();
    EXPECT_FALSE(tool->isRunning());
    EXPECT_EQ(item->outline()->pointCount(), n);
    EXPECT_DOUBLE_EQ(width(), w);
    EXPECT_DOUBLE_EQ(lsb(), b);
    EXPECT_EQ(undos(), 0);
    // Deactivating the tool during a preview cancels it too.
    tool->execute();
    ASSERT_TRUE(tool->isRunning());
    tool->action()->setChecked(false);
    EXPECT_FALSE(tool->isRunning());
    EXPECT_EQ(item->outline()->pointCount(), n);
    EXPECT_EQ(undos(), 0);
}

TEST_F(InterpolToolTest, SourcesThatDoNotMatchAndChosenContours)
{
    {
        auto tool = start('l', 'o', 'H');
        EXPECT_FALSE(tool->hasPreparedSources());
        EXPECT_EQ(tool->executableState() & 1, 0);
        const int n = item->outline()->pointCount();
        tool->execute();
        EXPECT_FALSE(tool->isRunning());
        EXPECT_EQ(item->outline()->pointCount(), n);
        EXPECT_EQ(undos(), 0);
    }
    {
        // The outer contour of "o" against itself: only it is blended, and
        // the width is left alone.
        auto tool = start('l', 'o', 'o');
        QZOVffInterpolParameter p = tool->parameter();
        p.contours[0].add(0);
        p.contours[1].add(0);
        tool->setParameter(p);
        ASSERT_TRUE(tool->hasPreparedSources());
        EXPECT_EQ(tool->blendMode(), 3u);
        const int n = item->outline()->pointCount();
        const double w = width();
        tool->execute();
        tool->execute();
        EXPECT_DOUBLE_EQ(width(), w) << "the committed glyph keeps its width";
        const int added = item->outline()->pointCount() - n;
        EXPECT_GT(added, 0);
        load(kDejaVuSans, 'o');
        EXPECT_LT(added, item->outline()->pointCount()) << "one contour of two";

    }
}

TEST_F(InterpolToolTest, TheRunningBitIsNeitherStoredNorRead)
{
    QZOVSettings::clear();
    auto tool = start('l', 'o', 'o', 4 | 1);
    tool->execute();
    ASSERT_TRUE(tool->isRunning());
    tool->exchangeSettings(true);
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/interpol/flags")).toInt(), 5);
    tool->execute();
    ASSERT_FALSE(tool->isRunning());
    QZOVSettings::setValue(QStringLiteral("/function/interpol/flags"), 8 | 2);
    tool->exchangeSettings(false);
    EXPECT_FALSE(tool->isRunning()) << "no stale preview starts";
    QZOVSettings::clear();
}
