// The channelize tool on real glyphs: the glyph lined up in place as one
// undo step, its trace line, a bitmap glyph refused, and the tolerance kept
// in units of the 15000-unit em across em sizes and in the settings.
#include "glyphfixtures.h"
#include "qzovffchannelizetool.h"
#include "qzovglyphundostore.h"
#include "qzovoutlineselection.h"
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

struct ChannelizeToolTest : GlyphSceneTest {
    int undos() const { return scene->editor()->undoStore()->versionCount(item->gid()); }
    static std::vector<QPointF> points(const QZOVOutline *o)
    {
        std::vector<QPointF> out;
        for (int i = 0; i < o->pointCount(); ++i)
            out.emplace_back(o->xArray()[i], o->yArray()[i]);
        return out;
    }
    static void selectAll(QZOVOutline *o)
    {
        QZOVOutlineSelection s(QZOVOutlineSelection::Points);
        s.addRange(0, uint32_t(o->pointCount() - 1));
        o->setSelection(s);
    }
    static channelize_parameter param(float tolerance, float angle)
    {
        channelize_parameter p;
        p.tolerance = tolerance;
        p.italic_angle = angle;
        return p;
    }
};

} // namespace

TEST_F(ChannelizeToolTest, LinesUpTheGlyphInPlaceAsOneStep)
{
    load(kFreeSerif, 'a');
    QZOVffFuncChannelize tool(item, scene.get());
    tool.itemChanged(item, QRectF());
    ASSERT_EQ(tool.unitsPerEm(), 1000);
    EXPECT_EQ(tool.parameterState(), 1);
    tool.setParameter(param(10, 0));
    const std::vector<QPointF> before = points(item->outline());

    testing::internal::CaptureStdout();
    tool.execute();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "QZOVffFuncChannelize::editOutline() : m_p.tolerance = 10.000000, m_p.italic_angle = "
              "0.000000\n");
    EXPECT_EQ(undos(), 1);
    EXPECT_EQ(messages.errors(), 0);
    const std::vector<QPointF> after = points(item->outline());
    ASSERT_EQ(after.size(), before.size());
    int moved = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_LE(std::fabs(after[i].x() - before[i].x()), 10.0) << i;
        EXPECT_LE(std::fabs(after[i].y() - before[i].y()), 10.0) << i;
        moved += after[i] != before[i];
    }
    EXPECT_GT(moved, 0) << "no selection: every on-curve point takes part";
    EXPECT_FALSE(item->outline()->selection().hasItems());

    // The undo version is the glyph as it was.
    testing::internal::CaptureStdout();
    tool.undo();
    testing::internal::GetCapturedStdout();
    const std::vector<QPointF> undone = points(item->outline());
    ASSERT_EQ(undone.size(), before.size());
    for (size_t i = 0; i < undone.size(); ++i)
        EXPECT_NEAR(undone[i].x(), before[i].x(), 1e-3) << i;
}

TEST_F(ChannelizeToolTest, RefusalsLeaveThePoints)
{
    // A bitmap glyph and a tolerance the back-end refuses: the message, the
    // points as they were, and the edit still finished with the selection
    // cleared.
    load(kFreeSerif, 'H');
    QZOVffFuncChannelize tool(item, scene.get());
    struct Case {
        const char *what;
        int format;
        float tolerance;
        const char *message;
    } cases[] = {
        {"bitmap", RWB_FORMAT_BITMAP, 10, "[ERROR] Bad point selection ."},
        {"negative tolerance", RWB_FORMAT_BE, -1, "[ERROR] Channelizing failed with error code 101"},
        {"tolerance not a number", RWB_FORMAT_BE, std::nanf(""),
         "[ERROR] Channelizing failed with error code 101"},
    };
    for (const Case &c : cases) {
        messages.lines.clear();
        std::unique_ptr<QZOVOutline> copy(item->outline()->clone());
        rwb_set_format(copy->rwbCharacter(), c.format);
        selectAll(copy.get());
        const std::vector<QPointF> before = points(copy.get());
        tool.setParameter(param(c.tolerance, 0));
        testing::internal::CaptureStdout();
        EXPECT_EQ(tool.editOutline(copy.get()), copy.get()) << c.what;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(messages.lines, QStringList{QString::fromLatin1(c.message)}) << c.what;
        EXPECT_EQ(points(copy.get()), before) << c.what;
        EXPECT_FALSE(copy->selection().hasItems()) << c.what;
    }
    // No outline: nothing to do, no message.
    messages.lines.clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(tool.editOutline(nullptr), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(messages.lines.isEmpty());
}

TEST_F(ChannelizeToolTest, RightButtonRunsTheTool)
{
    load(kFreeSerif, 'H');
    QZOVffFuncChannelize tool(item, scene.get());
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(button);
        tool.mousePressEvent(&press);
        EXPECT_EQ(press.isAccepted(), button == Qt::RightButton) << int(button);
    }
}

TEST_F(ChannelizeToolTest, ToleranceKeptInBodyUnits)
{
    QZOVSettings::clear();
    load(kFreeSerif, 'H');
    QZOVffFuncChannelize tool(item, scene.get());
    tool.itemChanged(item, QRectF());
    // The default 100 of the body is 6.7 units of a 1000-unit font.
    EXPECT_FLOAT_EQ(tool.parameter().tolerance, 6.7f);
    tool.setParameter(param(100, 0.2f));
    tool.exchangeSettings(true);
    EXPECT_DOUBLE_EQ(QZOVSettings::value(QStringLiteral("/function/channelize/tolerance")).toDouble(), 1500);
    EXPECT_FLOAT_EQ(QZOVSettings::value(QStringLiteral("/function/channelize/angle")).toFloat(), 0.2f);

    // Em changes, each from the one before; 0 and below count as 15000, and
    // going back gives the first value exactly.
    struct Step {
        double from, to;
        float tolerance;
    } steps[] = {
        {1000, 2048, 204.8f}, {2048, 1000, 100}, {1000, 0, 1500}, {0, -1, 1500}, {-1, 1000, 100},
    };
    for (const Step &s : steps) {
        tool.emSizeChanged(s.from, s.to);
        EXPECT_FLOAT_EQ(tool.parameter().tolerance, s.tolerance) << s.from << " -> " << s.to;
        EXPECT_FLOAT_EQ(tool.parameter().italic_angle, 0.2f) << "the angle is never scaled";
    }

    // Reading: a stored tolerance in body units, and an angle that is no
    // number, which keeps the tool's.
    QZOVSettings::setValue(QStringLiteral("/function/channelize/tolerance"), 3000);
    QZOVSettings::setValue(QStringLiteral("/function/channelize/angle"), QStringLiteral("steep"));
    tool.exchangeSettings(false);
    EXPECT_FLOAT_EQ(tool.parameter().tolerance, 200);
    EXPECT_FLOAT_EQ(tool.parameter().italic_angle, 0.2f);
    EXPECT_FLOAT_EQ(tool.bodyParameter().tolerance, 3000);
    QZOVSettings::clear();
}

TEST_F(ChannelizeToolTest, PanelRunsTheToolInTheWindow)
{
    // The tool in a glyph window: its panel's tolerance and Execute button
    // drive it. KYV_TOOL_SHOTS=folder keeps a picture of the window after.
    auto window = std::make_unique<QZOVffCharacterMainWindow>();
    window->resize(900, 700);
    QZOVffCharacterItem *glyph = window->characterItem();
    auto *tool = new QZOVffFuncChannelize(glyph, window->characterScene());
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kFreeSerif));
    window->setFontInfo(font.get());
    window->setCharInfo(glyphOfCode(kFreeSerif, 'a'));
    window->show();
    tool->action()->setChecked(true);
    QCoreApplication::processEvents();
    auto *panel = window->findChild<QZOVffChannelizeParamWidget *>();
    ASSERT_NE(panel, nullptr);
    auto *edit = panel->findChild<QLineEdit *>(QStringLiteral("m_tolerance_edit"));
    auto *button = panel->findChild<QPushButton *>(QStringLiteral("m_exec_button"));
    ASSERT_TRUE(edit && button);
    EXPECT_EQ(button->text(), QStringLiteral("Execute Channelizing"));
    edit->setText(QStringLiteral("10"));
    emit edit->editingFinished();
    EXPECT_FLOAT_EQ(tool->parameter().tolerance, 10);
    const std::vector<QPointF> before = points(glyph->outline());
    testing::internal::CaptureStdout();
    button->click();
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_NE(trace.find("m_p.tolerance = 10.000000"), std::string::npos) << trace;
    EXPECT_EQ(window->characterScene()->editor()->undoStore()->versionCount(glyph->gid()), 1);
    EXPECT_NE(points(glyph->outline()), before);
    const QString shots = qEnvironmentVariable("KYV_TOOL_SHOTS");
    if (!shots.isEmpty()) {
        QCoreApplication::processEvents();
        window->grab().save(shots + QStringLiteral("/channelize.png"));
    }
    window.reset();
}
