// The program's glyph editor starts with the shift tool on: a point pressed
// and dragged with the mouse moves, as one "shift" step; Quick Mode still
// drags the nearest point its own way, and when it goes off the shift tool
// is back. Digitize from the Tools menu draws a contour with clicks on the
// view.
#include "appfixture.h"
#include "pivracharactermainwindow.h"
#include "qzovffcharacteritem.h"
#include "qzovfffuncchardigitize.h"
#include "qzovfffunccharedit.h"
#include "qzovffotf.h"
#include "qzovffshifttool.h"
#include "qzovglyphundostore.h"
#include "qzovoutline.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsView>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>

#include "rwbcharacter.h"

namespace {

const char *const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// 'A' of DejaVuSans.
const int kGlyphA = 36;

struct DefaultToolTest : WidgetTest {
    std::unique_ptr<QZOVffOTF> font;
    std::unique_ptr<PivraCharacterMainWindow> window;

    void SetUp() override
    {
        WidgetTest::SetUp();
        font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
        window = std::make_unique<PivraCharacterMainWindow>();
        window->resize(1000, 800);
        window->setFontInfo(font.get(), 0);
        window->setCharInfo(kGlyphA);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        font.reset();
        WidgetTest::TearDown();
    }
    template <class F> F *function() const
    {
        for (QZOVEditorFunction *f : window->characterScene()->editor()->functions())
            if (auto *found = qobject_cast<F *>(f))
                return found;
        return nullptr;
    }
    QAction *toolsAction(const QString &text) const
    {
        for (QAction *top : window->menuBar()->actions())
            if (top->menu() && top->text() == QStringLiteral("&Tools"))
                for (QAction *a : top->menu()->actions())
                    if (a->text() == text)
                        return a;
        return nullptr;
    }
};

} // namespace

TEST_F(DefaultToolTest, TheShiftToolIsOnUntilAnotherToolIsAndBackAfterIt)
{
    auto *shift = function<QZOVffFuncCharShift>();
    ASSERT_NE(shift, nullptr);
    QAction *quick = toolsAction(QStringLiteral("Quick Mode"));
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(toolsAction(QStringLiteral("Shift")), shift->shiftAction());
    EXPECT_EQ(toolsAction(QStringLiteral("Shift Smooth")), shift->smoothAction());
    EXPECT_TRUE(shift->shiftAction()->isChecked());
    quick->trigger();
    EXPECT_TRUE(quick->isChecked());
    EXPECT_FALSE(shift->shiftAction()->isChecked());
    quick->setChecked(false);
    EXPECT_TRUE(shift->shiftAction()->isChecked());
}

TEST_F(DefaultToolTest, APointDraggedWithTheMouseMoves)
{
    QAction *quick = toolsAction(QStringLiteral("Quick Mode"));
    ASSERT_NE(quick, nullptr);
    QZOVffCharacterItem *item = window->characterItem();
    auto *view = qobject_cast<QGraphicsView *>(window->centralWidget());
    ASSERT_NE(view, nullptr);
    auto toView = [&](QPointF glyph) {
        return view->mapFromScene(item->mapToScene(item->paintMapping().toDevice(glyph)));
    };
    auto toGlyph = [&](QPoint at) { return item->paintMapping().fromDevice(item->mapFromScene(view->mapToScene(at))); };
    struct Case {
        bool quickMode;
        const char *label;
    };
    for (const Case &c : {Case{false, "shift"}, Case{true, "shift point"}}) {
        SCOPED_TRACE(c.label);
        quick->setChecked(c.quickMode);
        QZOVOutline *o = item->outline();
        ASSERT_NE(o, nullptr);
        // The point farthest right, dragged right and down by 60 pixels.
        const RwbCharacter *rec = o->rwbCharacter();
        int far = -1;
        for (int i = 0; i < rec->pointCount; ++i)
            if (far < 0 || rec->x[i] > rec->x[far])
                far = i;
        ASSERT_GE(far, 0);
        const QPointF point(rec->x[far], rec->y[far]);
        const QPoint press = toView(point), release = press + QPoint(60, 30);
        const int before = window->characterScene()->editor()->undoStore()->versionCount(item->gid());
        QWidget *viewport = view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(viewport, press + QPoint(30, 15));
        QTest::mouseMove(viewport, release);
        // Under an X server (KYV_SHOT_DIR set), the screen mid-drag.
        const QString shots = qEnvironmentVariable("KYV_SHOT_DIR");
        if (!shots.isEmpty() && !c.quickMode) {
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
            QProcess::execute(QStringLiteral("import"),
                              {"-window", "root", shots + QStringLiteral("/glypheditor-shift-drag.png")});
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, release);
        QZOVGlyphUndoStore *undo = window->characterScene()->editor()->undoStore();
        EXPECT_EQ(undo->versionCount(item->gid()) - before, 1);
        EXPECT_EQ(undo->lastVersion(item->gid())->text(), QString::fromLatin1(c.label));
        // Where the mouse left it, give or take the whole units stored.
        const QPointF moved = toGlyph(release) - toGlyph(press);
        o = item->outline();
        const double slack = 0.6 + 2 * std::abs(toGlyph(QPoint(1, 0)).x() - toGlyph(QPoint(0, 0)).x());
        EXPECT_NEAR(o->xArray()[far], point.x() + moved.x(), slack);
        EXPECT_NEAR(o->yArray()[far], point.y() + moved.y(), slack);
        EXPECT_GT(moved.x(), 20);
    }
}

// The offsets the shift panel shows are the ones Paste & Shift moves by.
TEST_F(DefaultToolTest, PasteAndShiftMovesByTheShiftToolsOffsets)
{
    auto *shift = function<QZOVffFuncCharShift>();
    auto *edit = function<QZOVffFuncCharEdit>();
    ASSERT_NE(shift, nullptr);
    ASSERT_NE(edit, nullptr);
    // DejaVuSans has 2048 units: the body's 3000 and 1500 are 410 and 205.
    EXPECT_EQ(edit->shiftPasteOffset(), QPointF(410, 205));
    EXPECT_EQ(shift->pasteOffsets().dx, 410);
    shift->setOther(1, 0, {1229, -614});
    EXPECT_EQ(edit->shiftPasteOffset(), QPointF(1229, -614));
}

namespace {

bool viewportHas(QGraphicsView *view, QPoint at)
{
    return view->viewport()->rect().contains(at);
}

} // namespace

// Clicks on the view right of the glyph: a left click starts a contour, a
// middle click adds an on-curve point, right clicks controls; a click two
// pixels from the start (within the five of the snap distance) lands on it
// and closes the contour, and the implied point between the two controls
// is made explicit. Each click is one "Digitize" step.
TEST_F(DefaultToolTest, DigitizeDrawsAContourWithClicksOnTheView)
{
    auto *digitize = function<QZOVffFuncCharDigitize>();
    ASSERT_NE(digitize, nullptr);
    QAction *action = toolsAction(QStringLiteral("Digitize"));
    ASSERT_EQ(action, digitize->action());
    action->trigger();
    ASSERT_TRUE(action->isChecked());
    auto *shift = function<QZOVffFuncCharShift>();
    ASSERT_NE(shift, nullptr);
    EXPECT_FALSE(shift->shiftAction()->isChecked());
    QZOVffCharacterItem *item = window->characterItem();
    auto *view = qobject_cast<QGraphicsView *>(window->centralWidget());
    ASSERT_NE(view, nullptr);
    // Zoomed out, so that the new contour lies in the view beside the glyph.
    view->scale(0.6, 0.6);
    view->centerOn(item->mapToScene(item->paintMapping().toDevice(QPointF(1000, 700))));
    auto toView = [&](QPointF glyph) {
        return view->mapFromScene(item->mapToScene(item->paintMapping().toDevice(glyph)));
    };
    auto toGlyph = [&](QPoint at) { return item->paintMapping().fromDevice(item->mapFromScene(view->mapToScene(at))); };
    ASSERT_TRUE(viewportHas(view, toView(QPointF(1950, 750))));
    QZOVGlyphUndoStore *undo = window->characterScene()->editor()->undoStore();
    const int versions = undo->versionCount(item->gid());
    const int points = item->outline()->pointCount();
    const QPoint start = toView(QPointF(1500, 100));
    struct Click {
        Qt::MouseButton button;
        QPoint at;
    };
    const Click clicks[] = {{Qt::LeftButton, start},
                            {Qt::MiddleButton, toView(QPointF(1900, 100))},
                            {Qt::RightButton, toView(QPointF(1900, 700))},
                            {Qt::RightButton, toView(QPointF(1500, 700))}};
    QWidget *viewport = view->viewport();
    testing::internal::CaptureStdout();
    for (const Click &c : clicks)
        QTest::mouseClick(viewport, c.button, Qt::NoModifier, c.at);
    EXPECT_EQ(item->outline()->pointCount(), points + 4);
    // Under an X server (KYV_SHOT_DIR set), the contour being digitized.
    const QString shots = qEnvironmentVariable("KYV_SHOT_DIR");
    if (!shots.isEmpty()) {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QProcess::execute(QStringLiteral("import"),
                          {"-window", "root", shots + QStringLiteral("/glypheditor-digitizing.png")});
    }
    QTest::mouseClick(viewport, Qt::MiddleButton, Qt::NoModifier, start + QPoint(2, 2));
    // Each press traces its button code; the file's change notes come between.
    QStringList traces;
    for (const QString &line : QString::fromStdString(testing::internal::GetCapturedStdout()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Knopf")))
            traces << line;
    EXPECT_EQ(traces, QStringList({"Knopf 1", "Knopf 2", "Knopf 3", "Knopf 3", "Knopf 2"}));
    EXPECT_EQ(undo->versionCount(item->gid()) - versions, 5);
    EXPECT_EQ(undo->lastVersion(item->gid())->text(), QStringLiteral("Digitize"));
    const QZOVOutline *o = item->outline();
    ASSERT_EQ(o->pointCount(), points + 6);
    const QPointF first(o->xArray()[points], o->yArray()[points]);
    // The font keeps whole units.
    EXPECT_LT(QLineF(first, toGlyph(start)).length(), 0.75);
    EXPECT_EQ(QPointF(o->xArray()[points + 5], o->yArray()[points + 5]), first);
    // The implied point half way between the two controls.
    const QPointF implied(o->xArray()[points + 3], o->yArray()[points + 3]);
    EXPECT_LT(QLineF(implied, (toGlyph(clicks[2].at) + toGlyph(clicks[3].at)) / 2).length(), 0.75);
}
