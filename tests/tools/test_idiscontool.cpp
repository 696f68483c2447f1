// The I-Disconnector tool on real glyphs: a right-button drag across a stem
// cuts the glyph in place as one undo step, two selected points are cut
// between, a refused cut posts its message and leaves the outline, and the
// overlap is kept in units of the 15000-unit em.
#include "glyphfixtures.h"
#include "qzovffidiscontool.h"
#include "qzovglyphundostore.h"
#include "qzovgraphicseditorview.h"
#include "qzovoutlineselection.h"
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Drives a cutting tool over real glyph outlines in three ways: synthetic scene events passed
// straight to its handlers, direct calls on a cloned outline, and mouse events sent to a live
// view. The press stores the start of the cutting line, and the release stores its end and runs
// the cut on the item's outline. Before events are sent, the tool is told of its item and its
// action is checked. The item, scene, font and message list come from the fixture, so each test
// loads its glyph before it builds the tool.
struct IDisconToolTest : GlyphSceneTest {
    // Counts the versions kept for the current glyph id. The drag test expects exactly 1 on each
    // pass of its loop, so it relies on a freshly loaded glyph starting without versions.
    int undos() const { return scene->editor()->undoStore()->versionCount(item->gid()); }
    // The scene position of a point in glyph units.
    QPointF scenePoint(double x, double y) const { return item->mapToScene(item->paintMapping().toDevice(QPointF(x, y))); }
    // Calls the handler itself instead of going through the scene, so the accept flag read back is
    // the tool's own answer. A type other than press is handed to the release handler.
    void send(QZOVffFuncCharIDiscon &tool, QEvent::Type type, Qt::MouseButton button, double x, double y,
              bool *accepted = nullptr)
    {
        QGraphicsSceneMouseEvent e(type);
        e.setButton(button);
        e.setScenePos(scenePoint(x, y));
        // The event starts out accepted, so a false read back later can come only from the handler
        // having ignored it.
        e.setAccepted(true);
        if (type == QEvent::GraphicsSceneMousePress)
            tool.mousePressEvent(&e);
        else
            tool.mouseReleaseEvent(&e);
        if (accepted)
            *accepted = e.isAccepted();
    }
    // The glyph's box and the count of contours.
    void box(float *x0, float *x1, float *y0, float *y1) const
    {
        // Control points count as well as on-curve points, so this is the box of the whole point
        // array. The outline must hold at least one point, because the result of the search is
        // dereferenced.
        const QZOVOutline *o = item->outline();
        const int n = o->pointCount();
        *x0 = *std::min_element(o->xArray(), o->xArray() + n);
        *x1 = *std::max_element(o->xArray(), o->xArray() + n);
        *y0 = *std::min_element(o->yArray(), o->yArray() + n);
        *y1 = *std::max_element(o->yArray(), o->yArray() + n);
    }
};

} // namespace

TEST_F(IDisconToolTest, RightDragAcrossTheStemCutsInPlace)
{
    // The expected count depends on the shape. Cutting one leg off the single contour of H makes
    // two, while cutting one wall of O joins its outer and inner contours into one.
    struct Case {
        const char *font;
        char ch;
        int contours; // after the cut
    } cases[] = {{kFreeSerif, 'H', 2}, {kDejaVuSans, 'H', 2}, {kFreeSerif, 'O', 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ch);
        load(c.font, c.ch);
        QZOVffFuncCharIDiscon tool(item, scene.get());
        tool.itemChanged(item, QRectF());
        tool.action()->setChecked(true);
        float x0, x1, y0, y1;
        box(&x0, &x1, &y0, &y1);
        // H is cut a quarter of the way up, below the crossbar, so the line meets just the left
        // leg: a box from 0 to 660 gives y = 165. O is cut at half height, through its left wall.
        const double y = y0 + (c.ch == 'H' ? 0.25 : 0.5) * (y1 - y0);
        bool accepted = false;
        send(tool, QEvent::GraphicsSceneMousePress, Qt::LeftButton, x0 - 20, y, &accepted);
        EXPECT_FALSE(accepted) << "only the right button places the line";
        send(tool, QEvent::GraphicsSceneMousePress, Qt::RightButton, x0 - 20, y, &accepted);
        EXPECT_TRUE(accepted);
        EXPECT_TRUE(tool.rightButtonHeld());
        EXPECT_NEAR(tool.parameter().x1, x0 - 20, 0.01);
        // Capturing has to begin before the release, since the release runs the cut and that
        // writes the line's coordinates to standard output.
        testing::internal::CaptureStdout();
        // The drag ends at the middle of the box, between the legs of H or inside the counter of
        // O, so the right half stays uncut.
        send(tool, QEvent::GraphicsSceneMouseRelease, Qt::RightButton, (x0 + x1) / 2, y);
        const std::string trace = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(tool.rightButtonHeld());
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the trace begins with the text.
        EXPECT_EQ(trace.rfind("x1 = ", 0), 0u) << trace;
        EXPECT_NEAR(tool.parameter().x2, (x0 + x1) / 2, 0.01) << "the release point is stored before the run";
        EXPECT_EQ(undos(), 1);
        EXPECT_EQ(messages.errors(), 0) << messages.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(item->outline()->contourCount(), c.contours);
    }
}

TEST_F(IDisconToolTest, SelectedPointsAndRefusals)
{
    load(kFreeSerif, 'H');
    QZOVffFuncCharIDiscon tool(item, scene.get());
    tool.itemChanged(item, QRectF());
    struct Case {
        const char *what;
        bool neighbours; // else the point across the stem
        bool fails;
    } cases[] = {{"neighbours", true, true}, {"across the stem", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        messages.lines.clear();
        // Each case edits its own clone, so the item's glyph stays as loaded and the second case
        // starts from the same outline as the first.
        std::unique_ptr<QZOVOutline> copy(item->outline()->clone());
        const int n = copy->pointCount();
        const int16_t *t = copy->pointTypes();
        // The first straight edge between two on-curve points.
        int a = 1;
        // The bound keeps a + 1 inside the array. If no edge qualifies, the search stops at a = n
        // - 2 and b becomes n - 1, still a valid index.
        while (a + 2 < n && (t[a] == 14 || t[a + 1] == 14 || t[a + 1] == 12))
            ++a;
        int b = a + 1;
        if (!c.neighbours) {
            // The point straight across from point a, at its height.
            float best = 1e9f;
            for (int i = 1; i < n; ++i) {
                const float dy = std::fabs(copy->yArray()[i] - copy->yArray()[a]);
                const float dx = std::fabs(copy->xArray()[i] - copy->xArray()[a]);
                // The lower limit on dx rules out point a itself and points straight above or
                // below it, and the index tests rule out its two neighbours. Among the rest the
                // smallest height difference wins: dy = 0 beats dy = 5, and the first of equals is
                // kept.
                if (copy->pointTypes()[i] != 14 && dx > 10 && dx < 200 && dy < best && i != a + 1 && i + 1 != a) {
                    best = dy;
                    b = i;
                }
            }
        }
        QZOVOutlineSelection s(QZOVOutlineSelection::Points);
        s.addRange(uint32_t(a), uint32_t(a));
        s.addRange(uint32_t(b), uint32_t(b));
        copy->setSelection(s);
        // Copied before the call, because the outline is edited in place.
        const std::vector<float> x0(copy->xArray(), copy->xArray() + n);
        testing::internal::CaptureStdout();
        // The same pointer comes back whether the cut succeeds or is refused, so the outcome has
        // to be read from the messages and the points.
        EXPECT_EQ(tool.editOutline(copy.get()), copy.get());
        testing::internal::GetCapturedStdout();
        if (c.fails) {
            EXPECT_EQ(messages.lines, QStringList{QStringLiteral("[ERROR] in  I  disconnector.")});
            // Comparing whole vectors also compares their lengths, so an added or removed point
            // would show up here.
            EXPECT_EQ(std::vector<float>(copy->xArray(), copy->xArray() + copy->pointCount()), x0);
        } else {
            EXPECT_TRUE(messages.lines.isEmpty()) << messages.lines.join(QLatin1Char('\n')).toStdString();
            EXPECT_NE(copy->pointCount(), n);
        }
        // The selection is used up in both cases, even when the cut is refused.
        EXPECT_FALSE(copy->selection().hasItems());
    }
    messages.lines.clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(tool.editOutline(nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("x1 = ", 0), 0u) << "the line is written on every run";
    EXPECT_TRUE(messages.lines.isEmpty());
}

TEST_F(IDisconToolTest, OverlapKeptInBodyUnits)
{
    // Cleared before the tool exists, so that a stored overlap cannot stand in for the default
    // checked below.
    QZOVSettings::clear();
    load(kFreeSerif, 'H');
    QZOVffFuncCharIDiscon tool(item, scene.get());
    tool.itemChanged(item, QRectF());
    EXPECT_FLOAT_EQ(tool.parameter().overlap, 20) << "300 of the body at 1000 units";
    idisconnector_parameter p = tool.parameter();
    p.x1 = 12.5f;
    tool.setParameter(p);
    // The overlap scales by the ratio of the em sizes: 20 * 15000 / 1000 = 300, and the way back
    // gives 20 again.
    tool.emSizeChanged(1000, 15000);
    EXPECT_FLOAT_EQ(tool.parameter().overlap, 300);
    EXPECT_FLOAT_EQ(tool.parameter().x1, 12.5f) << "coordinates are not scaled";
    tool.emSizeChanged(15000, 1000);
    EXPECT_FLOAT_EQ(tool.parameter().overlap, 20);
    tool.exchangeSettings(true);
    // The stored value is in body units although the tool now shows 20 at an em of 1000. Reading
    // reverses this, so the 600 written next becomes 600 / 15 = 40.
    EXPECT_DOUBLE_EQ(QZOVSettings::value(QStringLiteral("/function/idiscon/overlap")).toDouble(), 300);
    QZOVSettings::setValue(QStringLiteral("/function/idiscon/overlap"), 600);
    tool.exchangeSettings(false);
    EXPECT_FLOAT_EQ(tool.parameter().overlap, 40);
    QZOVSettings::clear();
}

TEST_F(IDisconToolTest, PanelAndRubberBandInTheWindow)
{
    // KYV_TOOL_SHOTS=folder keeps pictures of the window during the drag
    // and after the cut.
    auto window = std::make_unique<QZOVffCharacterMainWindow>();
    window->resize(900, 700);
    QZOVffCharacterItem *glyph = window->characterItem();
    auto *tool = new QZOVffFuncCharIDiscon(glyph, window->characterScene());
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kFreeSerif));
    window->setFontInfo(font.get());
    window->setCharInfo(glyphOfCode(kFreeSerif, 'H'));
    window->show();
    tool->action()->setChecked(true);
    QCoreApplication::processEvents();
    auto *panel = window->findChild<QZOVffIDisconParamWidget *>();
    ASSERT_NE(panel, nullptr);
    auto *button = panel->findChild<QPushButton *>(QStringLiteral("m_exec_button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Execute I-Disconnector"));
    const QString shots = qEnvironmentVariable("KYV_TOOL_SHOTS");
    const QZOVOutline *o = glyph->outline();
    const int n = o->pointCount();
    const float x0 = *std::min_element(o->xArray(), o->xArray() + n);
    const float x1 = *std::max_element(o->xArray(), o->xArray() + n);
    const float y1 = *std::max_element(o->yArray(), o->yArray() + n);
    // A real right-button drag on the view: the press and release reach
    // the tool through the scene, the move draws the line rubber band.
    auto *view = window->findChild<QZOVGraphicsEditorView *>();
    ASSERT_NE(view, nullptr);
    const QZOVPaintMapping &m = glyph->paintMapping();
    // Goes from glyph units through device, item and scene to the viewport. The view returns whole
    // pixels, so the ends of the drag are rounded, and the test checks the contour count instead
    // of coordinates.
    auto at = [&](double x, double y) {
        return QPointF(view->mapFromScene(glyph->mapToScene(m.toDevice(QPointF(x, y)))));
    };
    const QPointF from = at(x0 - 20, y1 / 4), to = at((x0 + x1) / 2, y1 / 4);
    QWidget *port = view->viewport();
    // A press names its button in both arguments, a move has no button of its own but still
    // reports the held one, and a release names the button while no longer listing it as held.
    auto mouse = [&](QEvent::Type type, const QPointF &pos, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, pos, port->mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(port, &e);
    };
    mouse(QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    ASSERT_TRUE(tool->rightButtonHeld());
    mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::RightButton);
    mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::RightButton);
    QCoreApplication::processEvents();
    EXPECT_NE(view->rubberBand(), nullptr) << "the line rubber band shows while the right button is held";
    if (!shots.isEmpty())
        window->grab().save(shots + QStringLiteral("/idiscon-drag.png"));
    testing::internal::CaptureStdout();
    mouse(QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::NoButton);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(tool->rightButtonHeld());
    EXPECT_EQ(glyph->outline()->contourCount(), 2);
    if (!shots.isEmpty()) {
        QCoreApplication::processEvents();
        window->grab().save(shots + QStringLiteral("/idiscon.png"));
    }
    // The window was given a raw pointer to the fixture's font, so it is destroyed while the font
    // still exists.
    window.reset();
}
