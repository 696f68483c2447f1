// The glyph editor window: scene rectangle, loading and view reset, the
// close question of a file, and glyphs that cannot be shown.
#include "glyphfixtures.h"
#include "qzovgraphicseditorview.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace {

// Checks the glyph window from its scene rectangle through zoom and centring to closing several
// windows of one file. The fixture adds nothing to GlyphSceneTest: the first test uses its scene,
// item and load(), the others make their own windows. In those, setFontInfo() hands over the file
// before setCharInfo() picks a glyph, and destroying the file empties and closes its window, so
// the order in which the two go matters. Refuser objects placed in the windows' scenes supply the
// close answers and count how often each window was asked.
struct CharWindowTest : GlyphSceneTest {};

// A function that answers the close question as told and counts the asks.
class Refuser : public QZOVGraphicsEditorFunction
{
public:
    // 0 raises no objection: cases made up of 0 and Yes let the windows close, while No stops
    // them.
    int answer = 0;
    int asked = 0;
    int queryClose(QWidget *, int) override
    {
        ++asked;
        return answer;
    }
};

// Takes the edges by axis, both x first and then both y: rectOf(-2, 3, -1, 2) is 5 wide and 3
// high.
QRectF rectOf(double x0, double x1, double y0, double y1)
{
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

} // namespace

TEST_F(CharWindowTest, SceneRectangleGrowsByWholeEms)
{
    struct Case {
        const char *name;
        QRectF area, current, expected;
    };
    const QRectF none;
    // An area that fits in the current rectangle leaves it alone. Otherwise the area is joined
    // with it, or with the em square at first, rounded out to whole ems and given a margin of one
    // em. First case of growth: x from -0.2 to 1.3 rounds to -1 to 2 and becomes -2 to 3. Last
    // case: x joins to -2 to 3.5, rounds to -2 to 4 and becomes -3 to 5; y gets the margin too,
    // from -1 to 2 to -2 to 3, though the area fitted there.
    const Case cases[] = {
        {"inside the em, first", rectOf(0.2, 0.8, 0.1, 0.9), none, QRectF(-1, -1, 3, 3)},
        {"no area, first", none, none, QRectF(-1, -1, 3, 3)},
        {"wider than the em, first", rectOf(-0.2, 1.3, 0.1, 0.9), none, rectOf(-2, 3, -1, 2)},
        {"smaller later", rectOf(0.4, 0.5, 0.4, 0.5), rectOf(-2, 3, -1, 2), rectOf(-2, 3, -1, 2)},
        {"poking out later", rectOf(0.4, 3.5, 0.4, 0.5), rectOf(-2, 3, -1, 2), rectOf(-3, 5, -2, 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QZOVffCharacterScene::grownSceneRect(c.area, c.current), c.expected);
    }
    // A fresh scene holds its placeholder by that rule; a glyph grows it
    // and a smaller one after it leaves it.
    QZOVffCharacterScene fresh;
    QZOVffCharacterItem *placeholder = fresh.characterItem();
    EXPECT_EQ(fresh.sceneRect(),
              QZOVffCharacterScene::grownSceneRect(placeholder->mapToScene(placeholder->boundingRect()).boundingRect(),
                                                   QRectF()));
    load(kDejaVuSans, 'g');
    const QRectF withG = scene->sceneRect();
    EXPECT_TRUE(withG.contains(item->mapToScene(item->boundingRect()).boundingRect()));
    load(kDejaVuSans, '.');
    EXPECT_EQ(scene->sceneRect(), withG);
}

TEST_F(CharWindowTest, LoadingResetsTheViewEachTime)
{
    QZOVffCharacterMainWindow window;
    window.resize(600, 500);
    auto *view = qobject_cast<QZOVGraphicsEditorView *>(window.centralWidget());
    ASSERT_TRUE(view);
    ASSERT_TRUE(window.characterItem());
    QZOVffOTF file(QString::fromLatin1(kDejaVuSans));
    window.setFontInfo(&file, 0);
    EXPECT_EQ(window.fontNode(), &file);
    // The placeholder until a glyph is loaded.
    EXPECT_EQ(window.characterItem()->glyphState(), QZOVffCharacter::NoGlyphSelected);
    const unsigned g = glyphOfCode(kDejaVuSans, 'g');
    window.setCharInfo(g);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);
    // 150 mm per em, y up.
    EXPECT_NEAR(view->transform().m11(), view->logicalDpiX() / 25.4 * 150, 1e-9);
    EXPECT_LT(view->transform().m22(), 0);
    // Zoom and scroll position are upset on purpose, so that the next load has something to reset.
    view->setZoomFactor(3);
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
    const int scrolled = view->horizontalScrollBar()->value();
    // The same glyph again: the view must be reset even when the glyph number does not change.
    window.setCharInfo(g);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);
    const QPointF centre = window.characterItem()->mapToScene(window.characterItem()->displayRect()).boundingRect().center();
    const QPointF shown = view->mapToScene(view->viewport()->rect().center());
    // The tolerance is in ems. Scrolling goes by whole pixels, about 0.0018 em each at 96 dpi, so
    // an exact match cannot be expected.
    EXPECT_NEAR(shown.x(), centre.x(), 0.01);
    EXPECT_NEAR(shown.y(), centre.y(), 0.01);
    (void)scrolled;
}

TEST_F(CharWindowTest, AnOpenedGlyphIsWhollyInSightWhateverTheWindowSize)
{
    // At 150 mm per em: FreeSerif's "I" lies well above the centre of its
    // font's box, DejaVu's "W" is wider than an em.
    struct Case {
        const char *name;
        const char *font;
        char letter;
        QSize window;
        bool zoomOne;    // the reset's zoom stays
        bool onFontBox;  // and its centre, on the font's box
    };
    // At 96 dpi an em takes about 567 pixels, so a "W" wider than that needs zooming out in a
    // window 420 wide. The low window can still hold the "I" at zoom 1 once the view moves off the
    // font's box to the glyph.
    const Case cases[] = {
        {"roomy window, untouched", kFreeSerif, 'I', QSize(900, 1000), true, true},
        {"low window, centred on the glyph", kFreeSerif, 'I', QSize(900, 480), true, false},
        {"narrow window, zoomed out", kDejaVuSans, 'W', QSize(420, 900), false, false},
        {"small window, zoomed out", kFreeSerif, 'I', QSize(300, 260), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QZOVffCharacterMainWindow window;
        window.resize(c.window);
        window.show();
        // The viewport has its real size only once the window is up, and the fit depends on that
        // size.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto *view = qobject_cast<QZOVGraphicsEditorView *>(window.centralWidget());
        ASSERT_TRUE(view);
        QZOVffOTF file(QString::fromLatin1(c.font));
        window.setFontInfo(&file, 0);
        window.setCharInfo(glyphOfCode(c.font, c.letter));
        QZOVffCharacterItem *item = window.characterItem();
        // Two boxes are in play: glyphBoxRect() is what must be in sight, displayRect() further
        // down is the font's box that the plain reset centres on.
        const QRect glyph = view->mapFromScene(item->mapToScene(item->glyphBoxRect())).boundingRect();
        EXPECT_TRUE(view->viewport()->rect().contains(glyph))
            << glyph.x() << ',' << glyph.y() << ' ' << glyph.width() << 'x' << glyph.height() << " in "
            << view->viewport()->width() << 'x' << view->viewport()->height();
        EXPECT_EQ(view->zoomFactor() == 1.0, c.zoomOne) << view->zoomFactor();
        // Fitting may only zoom out; a small glyph is not enlarged to fill the window.
        EXPECT_LE(view->zoomFactor(), 1.0);
        const QPointF box = item->mapToScene(item->displayRect()).boundingRect().center();
        const QPointF shown = view->mapToScene(view->viewport()->rect().center());
        EXPECT_EQ(std::abs(shown.y() - box.y()) < 0.01, c.onFontBox) << shown.y() << " vs " << box.y();
        // The file was declared after the window and is destroyed first, so the window lets go of
        // it here instead of being closed by its destruction.
        window.setFontInfo(nullptr, 0);
    }
}

TEST_F(CharWindowTest, BadGlyphsShowThePlaceholder)
{
    // Both are held by pointer so that the file can be destroyed while the window lives on.
    auto window = std::make_unique<QZOVffCharacterMainWindow>();
    auto file = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
    window->setFontInfo(file.get());
    QZOVffCharacterItem *shown = window->characterItem();
    struct Case {
        const char *name;
        unsigned gid;
        int state;
        bool outline;
    };
    // Glyph numbers run from 0 to the count less one, so the first two lie outside. The space is a
    // real glyph: it counts as loaded and has an outline object, unlike the other two.
    const Case cases[] = {
        {"past the font", unsigned(file->glyphCount(0)) + 5, QZOVffCharacter::NotInFont, false},
        {"the largest id", 0xFFFFFFFEu, QZOVffCharacter::NotInFont, false},
        {"an empty glyph", glyphOfCode(kDejaVuSans, ' '), QZOVffCharacter::Loaded, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window->setCharInfo(c.gid);
        EXPECT_EQ(shown->glyphState(), c.state);
        EXPECT_EQ(shown->outline() != nullptr, c.outline);
        // The picture is not compared; rendering makes the item paint itself in each state.
        QImage image(200, 200, QImage::Format_ARGB32);
        QPainter painter(&image);
        window->characterScene()->render(&painter);
    }
    // The file goes while its window is open: the placeholder, then closed.
    window->show();
    // The window is shown and holds a real glyph before the file goes, so the hidden window and
    // the missing font afterwards are the work of file.reset().
    window->setCharInfo(glyphOfCode(kDejaVuSans, 'g'));
    file.reset();
    EXPECT_EQ(shown->glyphState(), QZOVffCharacter::NoFont);
    EXPECT_EQ(window->fontNode(), nullptr);
    EXPECT_FALSE(window->isVisible());
    // A glyph number arriving after the file is gone must not bring an outline back.
    window->setCharInfo(3);
    EXPECT_EQ(shown->outline(), nullptr);
}

TEST_F(CharWindowTest, CloseAllAsksEveryWindowBeforeAnyCloses)
{
    QZOVffOTF file(QString::fromLatin1(kDejaVuSans));
    QZOVffOTF other(QString::fromLatin1(kDejaVuSans));
    // Static, so the lambda can use them without a capture; they outlive a run and are set again
    // before use.
    static int confirms;
    static bool confirmAnswer;
    confirms = 0;
    auto confirm = [](QZOVffFile *, QWidget *) {
        ++confirms;
        return confirmAnswer;
    };
    // The windows are asked in no particular order, so the cases say what
    // holds whatever the order.
    struct Case {
        const char *name;
        int answers[3];
        bool confirmAnswer;
        bool result;
        int totalAsked; // -1: between one and three
        bool open;
        int confirms;
    };
    const int yes = QMessageBox::Yes, all = QMessageBox::YesToAll, no = QMessageBox::No;
    // The file's question comes last and only if no window refused, hence 0 confirms for a refusal
    // and 1 otherwise. YesToAll from the first window asked ends the asking at 1. When the file's
    // question says no, all three were asked and all three stay open.
    const Case cases[] = {
        {"none refuse", {0, yes, 0}, true, true, 3, false, 1},
        {"yes to all asks no more", {all, all, all}, true, true, 1, false, 1},
        // Whichever is asked first, one of these refuses after another agreed.
        {"a refusal keeps every window (first)", {no, 0, 0}, true, false, -1, true, 0},
        {"a refusal keeps every window (second)", {0, no, 0}, true, false, -1, true, 0},
        {"a refusal keeps every window (third)", {0, 0, no}, true, false, -1, true, 0},
        {"the file question says no", {0, 0, 0}, false, false, 3, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        confirms = 0;
        confirmAnswer = c.confirmAnswer;
        // Local to the loop body, so each case's windows are gone before the next case; leftovers
        // of the same file would be asked as well.
        std::unique_ptr<QZOVffCharacterMainWindow> windows[3];
        Refuser *refusers[3];
        for (int i = 0; i < 3; ++i) {
            windows[i] = std::make_unique<QZOVffCharacterMainWindow>();
            refusers[i] = new Refuser;
            refusers[i]->answer = c.answers[i];
            windows[i]->characterScene()->addFunction(refusers[i]);
            windows[i]->setFontInfo(&file);
            windows[i]->show();
        }
        // A window of another file is not asked.
        QZOVffCharacterMainWindow stranger;
        auto *strangerRefuser = new Refuser;
        // It would refuse if asked, so a query reaching the wrong file would also spoil the
        // results.
        strangerRefuser->answer = no;
        stranger.characterScene()->addFunction(strangerRefuser);
        stranger.setFontInfo(&other);
        stranger.show();
        EXPECT_EQ(QZOVffCharacterMainWindow::queryCloseAll(&file, nullptr, confirm), c.result);
        EXPECT_EQ(confirms, c.confirms);
        EXPECT_EQ(strangerRefuser->asked, 0);
        EXPECT_TRUE(stranger.isVisible());
        int total = 0;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // Checked after the windows have closed, so it also shows that closing them did not
            // put the question a second time.
            EXPECT_LE(refusers[i]->asked, 1);
            total += refusers[i]->asked;
            EXPECT_EQ(windows[i]->isVisible(), c.open);
        }
        // With a refusal the total depends on the order, but the refusing window itself must have
        // been asked exactly once.
        if (c.totalAsked >= 0)
            EXPECT_EQ(total, c.totalAsked);
        else
            for (int i = 0; i < 3; ++i)
                if (c.answers[i] == no)
                    EXPECT_EQ(refusers[i]->asked, 1);
        // A window kept open asks afresh on its next close.
        if (c.open) {
            // Window 0 may be the one that refused, so its answer is cleared to let this close go
            // through; the count must still rise by one, as the earlier answer is not remembered.
            refusers[0]->answer = 0;
            const int before = refusers[0]->asked;
            windows[0]->close();
            EXPECT_EQ(refusers[0]->asked, before + 1);
            EXPECT_FALSE(windows[0]->isVisible());
        }
    }
    // Without glyph windows the file's question decides.
    confirms = 0;
    confirmAnswer = false;
    // The loop's windows are destroyed by now, so nobody is asked and the result is the callback's
    // false.
    EXPECT_FALSE(QZOVffCharacterMainWindow::queryCloseAll(&file, nullptr, confirm));
    EXPECT_EQ(confirms, 1);
}
