// The Stem-adjust tool on real glyphs: FreeSerif's cubic "H" gets wider
// stems as one undo step that undo takes back; a TrueType glyph and a
// refused value post their messages and leave the glyph and the undo
// history as they were; nothing to change is not executable; absolute
// values follow the em, relative ones do not.
#include "glyphfixtures.h"
#include "qzovffstemadjusttool.h"
#include "qzovglyphundostore.h"
#include "qzovoutline.h"
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Both helpers go through item on every call, so a test can compare the glyph before and after a
// step even if the step gives the item another outline.
struct StemAdjustToolTest : GlyphSceneTest {
    int undos() const { return scene->editor()->undoStore()->versionCount(item->gid()); }
    // Flattens the points to x0, y0, x1, y1 and so on. Comparing two such vectors checks the
    // number of points and every position exactly, with no tolerance, so an undo has to restore
    // the very same floats.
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
    // Clears the whole parameter, then sets one vertical-stem value in the group that type
    // selects: 0 is rel, 1 is abs, anything else fix. So values(2, -20) gives type 2 with
    // fix.vstraight at -20 and the other values cleared.
    static StemAdjustParam values(int type, int32_t vstraight)
    {
        StemAdjustParam p;
        stem_adjust_param_clear(&p);
        p.type = type;
        (type == 0 ? p.rel : type == 1 ? p.abs : p.fix).vstraight = vstraight;
        return p;
    }
};

} // namespace

TEST_F(StemAdjustToolTest, RunsRefusesAndFails)
{
    struct Case {
        const char *what;
        const char *font;
        StemAdjustParam param;
        const char *message; // null: the stems move
    } cases[] = {
        {"cubic glyph, +20", kFreeSerif, values(1, 20), nullptr},
        {"quadratic glyph", kDejaVuSans, values(1, 20),
         "[ERROR] Stem adjustment not supported for current outline format."},
        {"fixed -20", kFreeSerif, values(2, -20), "[ERROR] Stem Adjustment failed with error code 10."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load(c.font, 'H');
        // Cleared after the load, so that only what the tool itself posts is judged.
        messages.lines.clear();
        QZOVffFuncCharStemAdjust tool(item, scene.get());
        tool.setParameter(c.param);
        // Holds for the refused cases too: the state depends on the values entered, and the
        // refusal comes only from execute().
        ASSERT_NE(tool.executableState(), 0);
        const std::vector<float> before = coordinates();
        tool.execute();
        if (!c.message) {
            EXPECT_EQ(messages.errors(), 0) << messages.lines.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(undos(), 1);
            EXPECT_NE(coordinates(), before);
            EXPECT_EQ(int(coordinates().size()), int(before.size())) << "no point is added or lost";
            tool.undo();
            EXPECT_EQ(coordinates(), before);
        } else {
            EXPECT_TRUE(messages.lines.join(QLatin1Char('\n')).contains(QLatin1String(c.message)))
                << messages.lines.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(undos(), 0);
            EXPECT_EQ(coordinates(), before);
        }
    }
}

TEST_F(StemAdjustToolTest, ExecutableOnlyWithAValueOfTheChosenKind)
{
    load(kFreeSerif, 'H');
    QZOVffFuncCharStemAdjust tool(item, scene.get());
    EXPECT_EQ(tool.executableState(), 0) << "all values 0";
    // Type 0 looks at the rel group alone, so abs.hcurve at 5 leaves the state 0 until the type
    // becomes 1.
    StemAdjustParam p = values(0, 0);
    p.abs.hcurve = 5; // another kind's value does not count
    tool.setParameter(p);
    EXPECT_EQ(tool.executableState(), 0);
    p.type = 1;
    tool.setParameter(p);
    EXPECT_NE(tool.executableState(), 0);
}

TEST_F(StemAdjustToolTest, AbsoluteValuesFollowTheEm)
{
    QZOVSettings::clear();
    load(kFreeSerif, 'H');
    QZOVffFuncCharStemAdjust tool(item, scene.get());
    tool.itemChanged(item, QRectF());
    StemAdjustParam p = values(1, 15);
    p.rel.vstraight = 1050;
    p.fix.hstraight = -7;
    tool.setParameter(p);
    // Scales by 2048/1000: 15 becomes 30.72 and is shown as 31, -7 becomes -14.336 and is shown as
    // -14. The relative 1050 has no unit of length and stays.
    tool.emSizeChanged(1000, 2048);
    EXPECT_EQ(tool.parameter().abs.vstraight, 31) << "30.72 to the nearest unit";
    EXPECT_EQ(tool.parameter().fix.hstraight, -14) << "-14.336, halves away from zero";
    EXPECT_EQ(tool.parameter().rel.vstraight, 1050);
    tool.emSizeChanged(2048, 1000);
    EXPECT_EQ(tool.parameter().abs.vstraight, 15) << "back without rounding twice";
    tool.exchangeSettings(true);
    // Absolute values are stored for an em of 15000: 15 * 15000 / 1000 = 225. The relative one is
    // stored as it is.
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/stemadjust/abs/vstraight")).toInt(), 225);
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/stemadjust/rel/vstraight")).toInt(), 1050);
    QZOVSettings::clear();
}
