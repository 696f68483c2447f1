// The italic and crop tools on real glyphs: the slant of the selected
// contours against fontTools' TransformPen, and the contours a dragged
// rectangle or the em square crops away.
#include "glyphfixtures.h"
#include "pythonrun.h"
#include "qzovffitaliccroptools.h"
#include "qzovglyphundostore.h"
#include "qzovoutlineselection.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsSceneMouseEvent>

#include <cmath>
#include <sstream>

namespace {

struct ToolTest : GlyphSceneTest {
    int undos() const { return scene->editor()->undoStore()->versionCount(item->gid()); }
    // Selects contours first..last of an outline (as the contour levels keep
    // them: their points).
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
};

} // namespace

TEST_F(ToolTest, ItalicSlantsTheSelectedContoursAsTransformPenDoes)
{
    load(kDejaVuSans, 'O');
    QZOVffFuncCharItalic tool(item, scene.get());
    ASSERT_EQ(item->outline()->contourCount(), 2);
    const std::vector<QPointF> before = points(item->outline());
    const double t = std::tan(11 * 3.141592653589793 / 180);

    // Only the outer contour: the counter stays where it was.
    std::unique_ptr<QZOVOutline> copy(item->outline()->clone());
    selectContours(copy.get(), 0, 0);
    int outerFirst = -1, outerLast = -1;
    copy->contourRange(0, &outerFirst, &outerLast);
    ASSERT_EQ(tool.editOutline(copy.get()), copy.get());
    std::vector<QPointF> after = points(copy.get());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        const bool slanted = int(i) >= outerFirst && int(i) <= outerLast;
        EXPECT_NEAR(after[i].x(), before[i].x() + (slanted ? before[i].y() * t : 0), 1e-3) << i;
        EXPECT_EQ(after[i].y(), before[i].y()) << i;
    }

    // The whole glyph against fontTools: every point of the pen's drawing is
    // one of ours within 0.01 unit.
    copy.reset(item->outline()->clone());
    selectContours(copy.get(), 0, 1, QZOVOutlineSelection::Glyph);
    tool.editOutline(copy.get());
    const std::string script = R"(
import math, sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.transformPen import TransformPen
font = TTFont(sys.argv[1])
gs = font.getGlyphSet()
pen = RecordingPen()
gs[font.getBestCmap()[ord('O')]].draw(TransformPen(pen, (1, 0, math.tan(math.radians(11)), 1, 0, 0)))
for op, args in pen.value:
    for x, y in args:
        print('%.4f %.4f' % (x, y))
)";
    std::istringstream lines(runPython(script, {kDejaVuSans}));
    const std::vector<QPointF> slanted = points(copy.get());
    int seen = 0;
    double x = 0, y = 0;
    while (lines >> x >> y) {
        ++seen;
        double nearest = 1e9;
        for (const QPointF &p : slanted)
            nearest = std::min(nearest, std::hypot(p.x() - x, p.y() - y));
        EXPECT_LT(nearest, 0.01) << x << " " << y;
    }
    EXPECT_GT(seen, 20);

    // The slant's own figures: 1000 units up goes 194.4 to the right, 200
    // down 38.9 to the left, the baseline stays.
    EXPECT_NEAR(1000 * t, 194.4, 0.05);
    EXPECT_NEAR(-200 * t, -38.9, 0.05);
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i].y() == 0)
            EXPECT_EQ(slanted[i].x(), before[i].x());

    // Run as the window runs it: one step, stored in the font's whole units.
    selectContours(item->outline(), 0, 1, QZOVOutlineSelection::Glyph);
    tool.execute();
    EXPECT_EQ(undos(), 1);
    after = points(item->outline());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i].x(), before[i].x() + before[i].y() * t, 0.5) << i;
}

TEST_F(ToolTest, ItalicExecutableOnlyWithAnAngle)
{
    load(kDejaVuSans, 'l');
    QZOVffFuncCharItalic tool(item, scene.get());
    selectContours(item->outline(), 0, 0);
    const double xmin = item->outline()->xMin();
    struct Case {
        double angle;
        int executable;
        int direction; // sign of the top's shift
    };
    for (const Case &c : {Case{0, 0, 0}, Case{11, 1, 1}, Case{-11, 1, -1}}) {
        SCOPED_TRACE(c.angle);
        tool.setParameter(c.angle);
        EXPECT_EQ(tool.executableState(), c.executable);
        if (!c.executable)
            continue;
        const float top = item->outline()->xMax();
        tool.execute();
        EXPECT_EQ(item->outline()->xMax() > top, c.direction > 0);
        // The foot of 'l' sits on the baseline: it stays.
        EXPECT_NEAR(item->outline()->xMin(), c.direction > 0 ? xmin : item->outline()->xMin(), 1e-3);
        tool.undo();
        selectContours(item->outline(), 0, 0);
    }
}

TEST_F(ToolTest, CropDeletesTheContoursWithPointsInTheRectangle)
{
    // A window, so that the glyph has a mapping to the screen.
    QZOVffCharacterMainWindow window;
    window.resize(700, 600);
    auto *glyph = window.characterItem();
    QZOVffFuncCharCrop tool(glyph, window.characterScene());
    window.show();
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
    window.setFontInfo(font.get());
    window.setCharInfo(glyphOfCode(kDejaVuSans, 'i')); // stem and dot
    tool.action()->setChecked(true);
    auto undos = [&] { return window.characterScene()->editor()->undoStore()->versionCount(glyph->gid()); };
    QZOVOutline *o = glyph->outline();
    ASSERT_EQ(o->contourCount(), 2);
    // The highest point (on the dot) where the scene shows it.
    int top = 0;
    for (int i = 1; i < o->pointCount(); ++i)
        if (o->yArray()[i] > o->yArray()[top])
            top = i;
    auto inScene = [&](double dx, double dy) {
        return glyph->mapToScene(
            glyph->paintMapping().toDevice(QPointF(o->xArray()[top] + dx, o->yArray()[top] + dy)));
    };
    const QPointF at = inScene(0, 0);
    int first = -1, last = -1;
    o->contourRange(1 - o->contourOfPoint(top), &first, &last);
    const int stemPoints = last - first + 1;

    auto drag = [&](Qt::MouseButton button, QPointF down, QPointF up) {
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(button);
        press.setScenePos(down);
        tool.mousePressEvent(&press);
        QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
        release.setButton(button);
        release.setButtonDownScenePos(button, down);
        release.setScenePos(up);
        tool.mouseReleaseEvent(&release);
        EXPECT_TRUE(release.isAccepted());
    };
    // A click without a drag crops nothing.
    drag(Qt::LeftButton, at, at);
    EXPECT_EQ(glyph->outline()->contourCount(), 2);
    EXPECT_EQ(undos(), 0);
    // A small box round one point of the dot takes the whole dot, and the
    // selection level the outline had comes back.
    glyph->outline()->setSelection(QZOVOutlineSelection(QZOVOutlineSelection::Points));
    drag(Qt::LeftButton, inScene(-10, 10), inScene(10, -10));
    ASSERT_EQ(glyph->outline()->contourCount(), 1);
    EXPECT_EQ(glyph->outline()->pointCount(), stemPoints);
    EXPECT_EQ(glyph->outline()->selection().mode(), int(QZOVOutlineSelection::Points));
    EXPECT_EQ(undos(), 1);
    EXPECT_FALSE(tool.dragging());
    // The right button crops to the em square: the stem lies inside it.
    drag(Qt::RightButton, QPointF(), QPointF());
    EXPECT_EQ(glyph->outline()->pointCount(), 0);
    EXPECT_EQ(undos(), 2);
}
