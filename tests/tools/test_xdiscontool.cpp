// The X-disconnector tool on real letters: a right click at the crossing
// of "X" marks the point in glyph units and executing takes the letter
// apart into its two strokes as one undo step; a click away from any
// crossing reports the bad selection and leaves the glyph; other buttons
// are not taken.
#include "glyphfixtures.h"
#include "qzovffxdiscontool.h"
#include "qzovglyphundostore.h"

#include <gtest/gtest.h>

#include <QGraphicsSceneMouseEvent>

#include <vector>

namespace {

struct XDisconToolTest : GlyphSceneTest {
    int undos() const { return scene->editor()->undoStore()->versionCount(item->gid()); }
    static std::vector<QPointF> points(const QZOVOutline *o)
    {
        std::vector<QPointF> out;
        for (int i = 0; i < o->pointCount(); ++i)
            out.emplace_back(o->xArray()[i], o->yArray()[i]);
        return out;
    }
    // A right-button press at a place in glyph units.
    bool press(QZOVffFuncCharXDiscon &tool, QPointF glyph, Qt::MouseButton button = Qt::RightButton)
    {
        QGraphicsSceneMouseEvent e(QEvent::GraphicsSceneMousePress);
        e.setButton(button);
        e.setScenePos(item->mapToScene(item->paintMapping().toDevice(glyph)));
        e.setAccepted(false);
        tool.mousePressEvent(&e);
        return e.isAccepted();
    }
};

} // namespace

TEST_F(XDisconToolTest, RightClickAtTheCrossingTakesTheLetterApart)
{
    struct Case {
        const char *font;
        char ch;
        QPointF at; // the middle of the crossing, in glyph units
        int contours;
        const char *message;
    };
    const Case cases[] = {
        {kDejaVuSans, 'X', {718, 746.5}, 2, nullptr},
        {kFreeSerif, 'x', {229, 251}, 2, nullptr},
        {kDejaVuSans, 'X', {-300, -300}, 1, "[ERROR] Bad point selection ."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(1, c.ch) + " at " + std::to_string(c.at.x()));
        load(c.font, c.ch);
        messages.lines.clear();
        QZOVffFuncCharXDiscon tool(item, scene.get());
        tool.itemChanged(item, QRectF());
        EXPECT_EQ(tool.parameterState(), 1);
        const std::vector<QPointF> before = points(item->outline());
        const int undosBefore = undos();
        EXPECT_FALSE(press(tool, c.at, Qt::LeftButton));
        EXPECT_EQ(tool.parameter().x, 0);
        ASSERT_TRUE(press(tool, c.at));
        EXPECT_NEAR(tool.parameter().x, c.at.x(), 0.01);
        EXPECT_NEAR(tool.parameter().y, c.at.y(), 0.01);
        testing::internal::CaptureStdout();
        tool.execute();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(item->outline()->contourCount(), c.contours);
        EXPECT_EQ(undos(), undosBefore + 1);
        if (c.message) {
            EXPECT_EQ(messages.errors(), 1);
            EXPECT_TRUE(messages.lines.contains(QString::fromLatin1(c.message)));
            EXPECT_EQ(points(item->outline()), before);
        } else {
            EXPECT_EQ(messages.errors(), 0) << messages.lines.join(QLatin1Char('\n')).toStdString();
            EXPECT_NE(points(item->outline()), before);
        }
        // The midpoint is the user's mark, not a setting: it stays as set.
        EXPECT_NEAR(tool.parameter().x, c.at.x(), 0.01);
    }
}
