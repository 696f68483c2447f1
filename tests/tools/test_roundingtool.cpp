// The Rounding tool on real glyphs: the corners of a TrueType and a CFF
// glyph become arcs as one undo step that undo takes back, the panel's
// edits and button drive the tool, and radii and distances follow the em
// while angles and the factor stay.
#include "glyphfixtures.h"
#include "qzovffroundingtool.h"
#include "qzovglyphundostore.h"
#include "qzovoutline.h"
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <vector>

namespace {

// Loads real glyphs into the scene and runs the rounding tool on them, judging the result by the
// outline's point count, point codes and coordinates and by the number of undo versions kept for
// the glyph. The fixture's helpers read the item's current outline at each call, so a snapshot has
// to be taken before the tool runs. One test calls the tool directly, one reaches it through the
// panel's signals, and the last leaves the outline alone and follows the parameters through em
// changes and the settings. That last test empties the shared settings before and after itself.
struct RoundingToolTest : GlyphSceneTest {
    int undos() const { return scene->editor()->undoStore()->versionCount(item->gid()); }
    // Copies the values out as x, y pairs in point order, so the result stays valid after the tool
    // has changed the outline.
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
    int cornerCodes() const
    {
        const QZOVOutline *o = item->outline();
        int n = 0;
        for (int i = 0; i < o->pointCount(); ++i) {
            const int t = o->pointTypes()[i];
            n += t == 113 || t == 1113 || t == 2113;
        }
        return n;
    }
};

} // namespace

TEST_F(RoundingToolTest, CornersBecomeArcsAsOneUndoStep)
{
    struct Case {
        const char *font;
        char ch;
    } cases[] = {{kDejaVuSans, 'H'}, {kFreeSerif, 'H'}, {kDejaVuSans, 'E'}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + c.ch);
        load(c.font, c.ch);
        QZOVffFuncCharRounding tool(item, scene.get());
        ASSERT_NE(tool.executableState(), 0) << "executable whatever is selected";
        const std::vector<float> before = coordinates();
        const int points = item->outline()->pointCount();
        // Starts from the tool's own parameters and replaces just the four radii, so distances,
        // angles and factor keep their defaults.
        RoundingParam p = tool.parameter();
        p.outroc = p.outric = p.innroc = p.innric = 30;
        tool.setParameter(p);
        // Keeps what the run prints out of the test log. Each capture must be ended by its
        // GetCapturedStdout before the next pass, as googletest aborts on a second open capture.
        testing::internal::CaptureStdout();
        tool.execute();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(messages.errors(), 0) << messages.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(undos(), 1);
        EXPECT_GT(item->outline()->pointCount(), points) << "every corner of an unselected glyph is rounded";
        EXPECT_EQ(cornerCodes(), 0) << "no classification mark stays in the outline";
        tool.undo();
        // Compares floats exactly: undo has to restore the stored values, not come close to them.
        EXPECT_EQ(coordinates(), before);
    }
}

TEST_F(RoundingToolTest, PanelEditsAndButtonDriveTheTool)
{
    load(kDejaVuSans, 'H');
    QZOVffFuncCharRounding tool(item, scene.get());
    QZOVffRoundingParamWidget panel;
    // The panel wired as the dock wires it.
    QObject::connect(&panel, &QZOVffRoundingParamWidget::parameterChanged, &tool,
                     &QZOVffFuncCharRounding::setParameter);
    QObject::connect(&panel, &QZOVffRoundingParamWidget::executeFunction, &tool, &QZOVffFuncCharRounding::execute);
    // Fills the panel from the tool first, since an edit hands a whole parameter set to
    // setParameter and would otherwise carry the panel's own values along with the changed one.
    panel.setParameter(tool.parameter());
    auto *edit = panel.findChild<QLineEdit *>(QStringLiteral("m_lineEdit_out_con_out_corners"));
    auto *button = panel.findChild<QPushButton *>(QStringLiteral("m_exec_button"));
    ASSERT_TRUE(edit && button);
    EXPECT_EQ(button->text(), QStringLiteral("Execute rounding"));
    edit->setText(QStringLiteral("42.5"));
    // setText alone does not emit editingFinished, so the signal is sent by hand, as leaving the
    // field would do.
    emit edit->editingFinished();
    EXPECT_FLOAT_EQ(tool.parameter().outroc, 42.5f);
    const int points = item->outline()->pointCount();
    testing::internal::CaptureStdout();
    // The connection is direct within one thread, so execute has finished when click returns and
    // the checks can follow at once.
    button->click();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(undos(), 1);
    EXPECT_GT(item->outline()->pointCount(), points);
}

TEST_F(RoundingToolTest, LengthsFollowTheEmAnglesAndFactorStay)
{
    QZOVSettings::clear();
    load(kDejaVuSans, 'H');
    QZOVffFuncCharRounding tool(item, scene.get());
    tool.itemChanged(item, QRectF()); // the tool learns the font's 2048 units
    RoundingParam p;
    // Every field gets a different value, so two fields swapped on the way would show.
    p.outroc = 10.1f;
    p.outric = 33;
    p.innroc = 7;
    p.innric = 1;
    p.dblmindist = 250;
    p.dblmaxdist = 999.9f;
    p.dbloverhang = 3;
    p.outminang = 15;
    p.outmaxang = 150;
    p.innminang = 25;
    p.innmaxang = 160;
    p.dblfactor = 0.7f;
    tool.setParameter(p);
    // Lengths grow by 2048 / 1000 and are rounded to one decimal: 10.1 * 2.048 = 20.6848 becomes
    // 20.7. The tolerance of 1e-3 below is tight enough to reject the unrounded product.
    tool.emSizeChanged(1000, 2048);
    const RoundingParam &q = tool.parameter();
    struct Length {
        float got, want;
    } lengths[] = {{q.outroc, 20.7f}, {q.outric, 67.6f},  {q.innroc, 14.3f},  {q.innric, 2.0f},
                   {q.dblmindist, 512}, {q.dblmaxdist, 2047.8f}, {q.dbloverhang, 6.1f}};
    for (const Length &l : lengths)
        EXPECT_NEAR(l.got, l.want, 1e-3);
    EXPECT_EQ(q.outminang, 15);
    EXPECT_EQ(q.outmaxang, 150);
    EXPECT_EQ(q.innminang, 25);
    EXPECT_EQ(q.innmaxang, 160);
    EXPECT_FLOAT_EQ(q.dblfactor, 0.7f);
    // Back again: the values first given, not rounding collected twice.
    tool.emSizeChanged(2048, 1000);
    EXPECT_FLOAT_EQ(tool.parameter().outroc, 10.1f);
    EXPECT_FLOAT_EQ(tool.parameter().dblmaxdist, 999.9f);

    // The settings hold the body copy, in units of the 15000-unit em.
    tool.emSizeChanged(1000, 2048);
    tool.exchangeSettings(true);
    // 10.1 * 15000 / 1000 = 151.5. Working back from the rounded 20.7 at 2048 units would give
    // about 151.6 and fail, so the stored value must not come from the displayed one.
    EXPECT_NEAR(QZOVSettings::value(QStringLiteral("/function/rounding/outroc")).toDouble(), 151.5, 1e-3);
    EXPECT_NEAR(QZOVSettings::value(QStringLiteral("/function/rounding/outminang")).toDouble(), 15, 1e-6);
    QZOVSettings::setValue(QStringLiteral("/function/rounding/innric"), 1500);
    QZOVSettings::setValue(QStringLiteral("/function/rounding/dblfactor"), 2.5);
    // With false the call reads the settings into the tool: the length is scaled, 1500 * 2048 /
    // 15000 = 204.8, while the factor is taken as it stands.
    tool.exchangeSettings(false);
    EXPECT_NEAR(tool.parameter().innric, 204.8, 0.05) << "1500 of the body at 2048 units";
    EXPECT_FLOAT_EQ(tool.parameter().dblfactor, 2.5f);
    QZOVSettings::clear();
}
