// The T-disconnector tool on real glyphs: a stem cut from the bar in place
// as one undo step, its messages for a bad selection and for a failed cut
// with the points as they were, the right click kept as the point to cut
// near, and the overlap kept in units of the 15000-unit em.
#include "glyphfixtures.h"
#include "qzovfftdiscontool.h"
#include "qzovglyphundostore.h"
#include "qzovoutlineselection.h"
#include "qzovsettings.h"
#include "rwbcharacter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

// The outline helpers are static and take the outline as an argument, so they serve the item's own
// outline, a clone of it and the outline in a glyph window alike.
struct TDisconToolTest : GlyphSceneTest {
    int undos() const { return scene->editor()->undoStore()->versionCount(item->gid()); }
    static std::vector<QPointF> points(const QZOVOutline *o)
    {
        std::vector<QPointF> out;
        for (int i = 0; i < o->pointCount(); ++i)
            out.emplace_back(o->xArray()[i], o->yArray()[i]);
        return out;
    }
    // Counts the entries of type 12, of which each contour has one. The const_cast is there only
    // because rwbCharacter() is not const; the types are just read.
    static int contours(const QZOVOutline *o)
    {
        const int16_t *t = rwb_get_types(const_cast<QZOVOutline *>(o)->rwbCharacter());
        int n = 0;
        for (int i = 0; i < o->pointCount(); ++i)
            n += t[i] == 12;
        return n;
    }
    // The first on-curve point at (x, y), -1 when there is none.
    static int pointAt(const QZOVOutline *o, float x, float y)
    {
        const int16_t *t = rwb_get_types(const_cast<QZOVOutline *>(o)->rwbCharacter());
        for (int i = 0; i < o->pointCount(); ++i)
            if (t[i] == 13 && o->xArray()[i] == x && o->yArray()[i] == y)
                return i;
        return -1;
    }
    // Each index goes in as a range of its own, so the points need not be neighbours or in order:
    // {3, 9} selects those two and nothing between them.
    static void select(QZOVOutline *o, const std::vector<int> &which)
    {
        QZOVOutlineSelection s(QZOVOutlineSelection::Points);
        for (int i : which)
            s.addRange(uint32_t(i), uint32_t(i));
        o->setSelection(s);
    }
};

} // namespace

TEST_F(TDisconToolTest, CutsTheStemFromTheBarAsOneStep)
{
    load(kFreeSerif, 'H');
    QZOVffFuncCharTDiscon tool(item, scene.get());
    tool.itemChanged(item, QRectF());
    EXPECT_EQ(tool.parameterState(), 1);
    QZOVOutline *o = item->outline();
    const int a = pointAt(o, 205, 315), b = pointAt(o, 508, 315);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // The left stem's corners at the bar's bottom and top; the top one is
    // the contour's start, taken at its closing repeat.
    std::vector<int> sel = {a};
    // Runs from the last point down, so that of several points at (205, 359) the one with the
    // highest index is taken.
    for (int i = o->pointCount() - 1; i >= 0; --i)
        if (o->xArray()[i] == 205 && o->yArray()[i] == 359
            && rwb_get_types(o->rwbCharacter())[i] == 13) {
            sel.push_back(i);
            break;
        }
    // With one corner missing the tool would refuse the selection, and the failure would point at
    // the cut instead of at the glyph data.
    ASSERT_EQ(sel.size(), 2u);
    select(o, sel);
    EXPECT_EQ(contours(o), 1);
    tool.execute();
    EXPECT_EQ(messages.errors(), 0) << messages.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(undos(), 1);
    // Read through the item again and not through o, since the step may have given the item
    // another outline. One contour more means the stem has come apart from the bar.
    EXPECT_EQ(contours(item->outline()), 2);
    EXPECT_FALSE(item->outline()->selection().hasItems());
    tool.undo();
    EXPECT_EQ(contours(item->outline()), 1);
}

// Calls editOutline() directly on a clone, without execute(), so the refusals can be checked on
// the outline passed in. It returns the same pointer even when it refuses, and the clone stays
// owned by the unique_ptr here.
TEST_F(TDisconToolTest, MessagesAndPointsAfterARefusal)
{
    load(kFreeSerif, 'H');
    QZOVffFuncCharTDiscon tool(item, scene.get());
    tool.itemChanged(item, QRectF());
    const QZOVOutline *o = item->outline();
    const int a = pointAt(o, 205, 315), b = pointAt(o, 508, 315);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    struct Case {
        const char *what;
        std::vector<int> sel;
        const char *message;
    } cases[] = {
        {"one selected point", {a}, "[ERROR] Bad point selection."},
        // Neighbours on one contour: the cut fails, which the frame's rule
        // reports.
        {"neighbours", {a, b}, "[ERROR] T-Disconnector failed with error code 1."},
    };
    for (const Case &c : cases) {
        messages.lines.clear();
        std::unique_ptr<QZOVOutline> copy(item->outline()->clone());
        select(copy.get(), c.sel);
        const std::vector<QPointF> before = points(copy.get());
        // Keeps anything the cut prints out of the test log. Google Test allows one capture at a
        // time, so it has to be ended before the next round; the check in between is an EXPECT,
        // which does not leave the test early.
        testing::internal::CaptureStdout();
        EXPECT_EQ(tool.editOutline(copy.get()), copy.get()) << c.what;
        testing::internal::GetCapturedStdout();
        // Compares the whole list: a refusal posts exactly one message.
        EXPECT_EQ(messages.lines, QStringList{QString::fromLatin1(c.message)}) << c.what;
        EXPECT_EQ(points(copy.get()), before) << c.what;
        EXPECT_FALSE(copy->selection().hasItems()) << c.what;
    }
    messages.lines.clear();
    // A null outline is handed back as null, without a message.
    EXPECT_EQ(tool.editOutline(nullptr), nullptr);
    EXPECT_TRUE(messages.lines.isEmpty());
}

TEST_F(TDisconToolTest, RightPressKeepsTheClick)
{
    load(kFreeSerif, 'H');
    QZOVffFuncCharTDiscon tool(item, scene.get());
    tool.itemChanged(item, QRectF());
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        // A Qt event starts out accepted, so the left press passes only if the tool ignores it,
        // while the right press has to stay accepted.
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(button);
        // Takes the glyph point to device and then to scene coordinates. The tool has to go the
        // same way back, hence the small tolerance on x and y below.
        press.setScenePos(item->mapToScene(item->paintMapping().toDevice(QPointF(300, 400))));
        tool.mousePressEvent(&press);
        EXPECT_EQ(press.isAccepted(), button == Qt::RightButton) << int(button);
    }
    EXPECT_NEAR(tool.parameter().x, 300, 0.01);
    EXPECT_NEAR(tool.parameter().y, 400, 0.01);
    EXPECT_FLOAT_EQ(tool.parameter().overlap, 20);
}

TEST_F(TDisconToolTest, ARightClickCutsBetweenTheNearestPoints)
{
    // Nothing selected: the click beside the left stem's inner corners at
    // the bar picks those two.
    load(kFreeSerif, 'H');
    QZOVffFuncCharTDiscon tool(item, scene.get());
    tool.itemChanged(item, QRectF());
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::RightButton);
    // 337 is halfway between the corners at y 315 and 359, and 200 is 5 units left of their x of
    // 205. Both are therefore equally near, about 22.6 units away.
    press.setScenePos(item->mapToScene(item->paintMapping().toDevice(QPointF(200, 337))));
    tool.mousePressEvent(&press);
    tool.execute();
    EXPECT_EQ(messages.errors(), 0) << messages.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(contours(item->outline()), 2);
}

TEST_F(TDisconToolTest, OverlapKeptInBodyUnits)
{
    QZOVSettings::clear();
    load(kFreeSerif, 'H');
    QZOVffFuncCharTDiscon tool(item, scene.get());
    tool.itemChanged(item, QRectF());
    // The body's 300 is 20 units of a 1000-unit font; the click is copied.
    tdisconnector_parameter p;
    p.overlap = 20;
    p.x = 12;
    p.y = 34;
    tool.setParameter(p);
    tool.exchangeSettings(true);
    // Stored for an em of 15000: 20 * 15000 / 1000 = 300.
    EXPECT_DOUBLE_EQ(QZOVSettings::value(QStringLiteral("/function/tdiscon/overlap")).toDouble(), 300);
    struct Step {
        double from, to;
        float overlap;
    } steps[] = {{1000, 15000, 300}, {15000, 1000, 20}, {1000, 2048, 41}};
    // Each step goes on from the result of the one before: 20 to 300, back to 20, then 20 * 2.048
    // = 40.96, which is kept as 41. The clicked point must not be scaled along.
    for (const Step &s : steps) {
        tool.emSizeChanged(s.from, s.to);
        EXPECT_FLOAT_EQ(tool.parameter().overlap, s.overlap) << s.from << " -> " << s.to;
        EXPECT_FLOAT_EQ(tool.parameter().x, 12);
        EXPECT_FLOAT_EQ(tool.parameter().y, 34);
    }
    QZOVSettings::setValue(QStringLiteral("/function/tdiscon/overlap"), 600);
    // Back to an em of 1000 before the settings are read, so the stored 600 becomes 600 * 1000 /
    // 15000 = 40. For 2048 units it would come to about 82.
    tool.emSizeChanged(2048, 1000);
    tool.exchangeSettings(false);
    EXPECT_FLOAT_EQ(tool.parameter().overlap, 40);
    QZOVSettings::clear();
}

TEST_F(TDisconToolTest, PanelRunsTheToolInTheWindow)
{
    // The tool in a glyph window: its panel's overlap and Execute button
    // drive it. KYV_TOOL_SHOTS=folder keeps a picture of the window after.
    auto window = std::make_unique<QZOVffCharacterMainWindow>();
    window->resize(900, 700);
    QZOVffCharacterItem *glyph = window->characterItem();
    auto *tool = new QZOVffFuncCharTDiscon(glyph, window->characterScene());
    // The window gets only a raw pointer; the fixture's member owns the font and keeps it alive
    // for as long as the window is used.
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
    window->setFontInfo(font.get());
    window->setCharInfo(glyphOfCode(kDejaVuSans, 'H'));
    window->show();
    tool->action()->setChecked(true);
    QCoreApplication::processEvents();
    auto *panel = window->findChild<QZOVffTDisconParamWidget *>();
    ASSERT_NE(panel, nullptr);
    auto *edit = panel->findChild<QLineEdit *>(QStringLiteral("m_overlap_edit"));
    auto *button = panel->findChild<QPushButton *>(QStringLiteral("m_exec_button"));
    ASSERT_TRUE(edit && button);
    EXPECT_EQ(button->text(), QStringLiteral("Execute T-Disconnector"));
    edit->setText(QStringLiteral("60"));
    // setText() does not emit editingFinished, so the signal a user's Enter would cause is sent by
    // hand; the tool's overlap is checked after it.
    emit edit->editingFinished();
    EXPECT_FLOAT_EQ(tool->parameter().overlap, 60);
    QZOVOutline *o = glyph->outline();
    // Two corners on the same vertical edge, x 403, where the bar meets the stem: its top at 881
    // and its bottom at 711.
    const int a = pointAt(o, 403, 881), b = pointAt(o, 403, 711);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    select(o, {a, b});
    button->click();
    EXPECT_EQ(window->characterScene()->editor()->undoStore()->versionCount(glyph->gid()), 1);
    EXPECT_EQ(contours(glyph->outline()), 2);
    const QString shots = qEnvironmentVariable("KYV_TOOL_SHOTS");
    if (!shots.isEmpty()) {
        // Lets pending repaints run first, so the picture shows the glyph after the cut.
        QCoreApplication::processEvents();
        window->grab().save(shots + QStringLiteral("/tdiscon.png"));
    }
    window.reset();
}
