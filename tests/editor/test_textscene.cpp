// Rows of glyph items in a text scene: placement by writing direction,
// counts and positions, suspended updates, hit tests and teardown.
#include "glyphfixtures.h"
#include "qzovfftextview.h"

#include <gtest/gtest.h>

#include <QGraphicsView>

namespace {

// Every test gets a fresh font and an empty text scene. The text pointer is borrowed from the
// scene and is valid only until TearDown resets it.
struct TextSceneTest : WidgetTest {
    std::unique_ptr<QZOVffOTF> font;
    std::unique_ptr<QZOVffTextScene> scene;
    QZOVffItemText *text = nullptr;
    void SetUp() override
    {
        WidgetTest::SetUp();
        font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
        scene = std::make_unique<QZOVffTextScene>();
        text = scene->itemText();
    }
    void TearDown() override
    {
        // The scene goes before the font, because its glyph items were handed a raw pointer to
        // that font in put().
        scene.reset();
        font.reset();
        WidgetTest::TearDown();
    }
    // The glyph id is looked up in the same font file that SetUp opened, so id and font belong
    // together. A call outside an update bracket sets the glyph without asking for a new layout
    // here.
    void put(int row, int column, char code, double x = 0, double y = 0)
    {
        text->setCharacter(row, column, font.get(), 0, glyphOfCode(kDejaVuSans, code), 1, -1, x, y, 0, 0,
                           QZOVffCharacterItem::DefaultShowFlags, QColor(0, 0, 0, 255), 0);
    }
    void word(int row, const char *letters)
    {
        // Bracketing the whole word defers the layout to endUpdate, so positions may be read only
        // after word() has returned.
        text->beginUpdate();
        for (int c = 0; letters[c]; ++c)
            put(row, c, letters[c]);
        text->endUpdate();
    }
    QPointF at(int row, int column) const { return text->item({row, column})->scenePos(); }
    // Components count here as well as the items they belong to; scene items of other classes fail
    // the cast and add 0.
    int characterItems() const
    {
        int n = 0;
        for (QGraphicsItem *i : scene->items())
            n += dynamic_cast<QZOVffCharacterItem *>(i) != nullptr;
        return n;
    }
};

using S = QZOVffItemText::Selection;

} // namespace

TEST_F(TextSceneTest, RowsByDirection)
{
    struct Case {
        int direction;
        int sx, sy; // signs of the step from one glyph to the next
        bool sceneLeft, sceneDown; // the rows grow to the left / downward of the first glyph
    };
    const Case cases[] = {
        {0, 1, 0, false, false},
        {1, 1, 0, false, false},
        {2, -1, 0, true, false},
        {3, 0, 1, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.direction);
        // Dropping the rows first makes each direction start from an empty text, and the direction
        // is set before the glyphs that it places.
        text->setRowCount(0);
        text->setDirection(c.direction);
        word(0, "HHH");
        QZOVffCharacterItem *first = text->item({0, 0});
        const QPointF step = at(0, 1) - at(0, 0);
        const QPointF step2 = at(0, 2) - at(0, 1);
        // Steps below 1e-9 count as 0, so rounding noise on the axis across the row does not pass
        // for movement.
        auto sign = [](double v) { return std::fabs(v) < 1e-9 ? 0 : v > 0 ? 1 : -1; };
        EXPECT_EQ(sign(step.x()), c.sx);
        EXPECT_EQ(sign(step.y()), c.sy);
        // Equal glyphs, equal steps: each sits at the advance of the one before.
        EXPECT_NEAR(step.x(), step2.x(), 1e-9);
        EXPECT_NEAR(step.y(), step2.y(), 1e-9);
        // Only the axis along the row is compared with the cell size. The cell height is taken
        // without its sign, since direction 3 steps towards positive y.
        if (c.sx)
            EXPECT_NEAR(std::fabs(step.x()), first->cellWidthOnDevice(), 1e-9);
        if (c.sy)
            EXPECT_NEAR(step.y(), std::fabs(first->cellHeightOnDevice()), 1e-9);
        // The qualified call takes the box of the QZOVffCharacter base, whatever the item itself
        // answers for boundingRect.
        const QRectF own = first->mapToScene(first->QZOVffCharacter::boundingRect()).boundingRect();
        const QRectF all = scene->sceneRect();
        // The scene rectangle passes the first glyph on the left for direction 2 and at the bottom
        // for direction 3; in the other directions these two edges must stay with the first glyph.
        EXPECT_EQ(all.left() < own.left() - 1e-9, c.sceneLeft);
        EXPECT_EQ(all.bottom() > own.bottom() + 1e-9, c.sceneDown);
        EXPECT_GE(all.width() + 1e-9, own.width());
    }
}

TEST_F(TextSceneTest, CountsAndPositions)
{
    struct Case {
        const char *name;
        std::function<bool()> step;
        bool answer;
        QList<int> rowCounts;
        int items; // character items in the scene
    };
    // The steps share one text and depend on their order. 2 items in row 3, plus 3 made for
    // position (1, 2), are 5; 2 components make 7; emptying row 1 takes 3 items and 2 components
    // away and leaves 2.
    const Case cases[] = {
        {"items of row 3 of an empty text", [this] { text->setItemCount(3, 2); return true; }, true, {0, 0, 0, 2}, 2},
        {"a missing position is made with its predecessors",
         [this] { return text->beginItemUpdate(S(1, 2)) && text->endItemUpdate(S(1, 2)); }, true, {0, 3, 0, 2}, 5},
        {"components of an item", [this] { return text->setCount(S(1, 0), 2); }, true, {0, 3, 0, 2}, 7},
        {"a component has no children", [this] { return text->setCount(S(1, 0, 0), 1); }, false, {0, 3, 0, 2}, 7},
        {"fewer items drop the last ones and their components",
         [this] { return text->setCount(S(1), 0); }, true, {0, 0, 0, 2}, 2},
        {"no rows", [this] { text->setRowCount(0); return true; }, true, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.step(), c.answer);
        QList<int> counts;
        // The empty selection stands for the text, so its count is the number of rows. A row's
        // count leaves out components, which is why adding two changes the item total but not this
        // list.
        for (int r = 0; r < text->count(S()); ++r)
            counts << text->count(S(r));
        EXPECT_EQ(counts, c.rowCounts);
        EXPECT_EQ(characterItems(), c.items);
    }
    // No rows are left now: a missing position counts 0. An item can be made only for a position
    // with a column, so the empty selection and a bare row give null.
    EXPECT_EQ(text->count(S(0, 0, 0)), 0);
    EXPECT_EQ(text->ensureItem(S()), nullptr);
    EXPECT_EQ(text->ensureItem(S(2)), nullptr);
}

TEST_F(TextSceneTest, IterationPutsComponentsBeforeTheirItem)
{
    text->setItemCount(0, 2);
    text->setCount(S(0, 1), 2);
    text->setItemCount(1, 1);
    QList<S> seen;
    for (QZOVffItemText::Iterator i(text); !i.atEnd(); i.next())
        seen << i.position();
    // An item without components stands alone, while (0, 1) follows its components (0, 1, 0) and
    // (0, 1, 1).
    EXPECT_EQ(seen, (QList<S>{S(0, 0), S(0, 1, 0), S(0, 1, 1), S(0, 1), S(1, 0)}));
    EXPECT_EQ(S(0, 1, 1).previous(), S(0, 1, 0));
    EXPECT_EQ(S(0, 0).previous(), S());
    // Stepping works on the indexes alone: row 2 leads to row 3 although the text has just rows 0
    // and 1. Before column 0 there is no position, and the empty selection stays empty.
    EXPECT_EQ(S(2).next(), S(3));
    EXPECT_EQ(S().next(), S());
}

TEST_F(TextSceneTest, SettingTheFirstGlyphMovesTheRow)
{
    text->setDirection(1);
    word(0, "iii");
    const double before = at(0, 2).x();
    const double narrow = text->item({0, 0})->cellWidthOnDevice();
    // The bracket around the replacement has the row laid out again at its end; the glyphs behind
    // are not set anew.
    text->beginItemUpdate(0, 0);
    put(0, 0, 'W');
    text->endItemUpdate(0, 0);
    const double wide = text->item({0, 0})->cellWidthOnDevice();
    EXPECT_GT(wide, narrow);
    // Only the first glyph changed its width, so the third moves by exactly the difference between
    // W and i.
    EXPECT_NEAR(at(0, 2).x() - before, wide - narrow, 1e-9);
    // The row moves with its first item.
    text->setRowPosition(0, 5, 7);
    // The row position is where the first glyph sits; the second follows at 5 plus the new width
    // of the first.
    EXPECT_EQ(at(0, 0), QPointF(5, 7));
    EXPECT_NEAR(at(0, 1).x(), 5 + wide, 1e-9);
}

TEST_F(TextSceneTest, SuspendedUpdatesLayOutOnce)
{
    QGraphicsView view(scene.get());
    word(0, "H");
    const QRectF one = scene->sceneRect();
    EXPECT_TRUE(text->beginUpdate());
    EXPECT_TRUE(text->beginUpdate()); // no nesting
    EXPECT_FALSE(view.viewport()->updatesEnabled());
    // Position (0, 1) does not exist yet, and beginning its update creates it.
    EXPECT_TRUE(text->beginItemUpdate(0, 1));
    put(0, 1, 'H');
    // While the whole text is suspended, ending a single item lays nothing out and answers false;
    // the scene rectangle keeps the size of one glyph until endUpdate.
    EXPECT_FALSE(text->endItemUpdate(0, 1));
    EXPECT_EQ(scene->sceneRect(), one);
    EXPECT_TRUE(text->endUpdate());
    // Two begins were closed by a single end, so this second end finds nothing open.
    EXPECT_FALSE(text->endUpdate());
    EXPECT_TRUE(view.viewport()->updatesEnabled());
    EXPECT_GT(scene->sceneRect().width(), one.width());
    // The rectangle shrinks with the text.
    text->setItemCount(0, 1);
    text->endItemUpdate(0, 0);
    EXPECT_EQ(scene->sceneRect(), one);
}

TEST_F(TextSceneTest, HitTests)
{
    text->setDirection(1);
    word(0, "HO");
    QZOVffCharacterItem *o = text->item({0, 1});
    const QPointF inside = o->mapToScene(o->displayRect().center());
    EXPECT_EQ(text->itemsAt(inside), QList<S>{S(0, 1)});
    EXPECT_EQ(text->advanceItemsAt(inside), QList<S>{S(0, 1)});
    EXPECT_TRUE(text->itemsAt(QPointF(-1e6, -1e6)).isEmpty());
    struct Case {
        const char *name;
        std::function<QPointF()> point;
        int answer;
    };
    // Answers below 0 are not list indexes: -1 and -2 are the derived anchors and -3 means none
    // was hit. Anchors go from glyph units through the paint mapping to the item and then to the
    // scene, which must agree within the tolerance of 1e-6.
    const Case cases[] = {
        {"far from every anchor", [] { return QPointF(-1e6, 1e6); }, -3},
        {"the derived first anchor", [o] {
             const QZOVffCharacter::AnchorPoint a = o->firstAnchorPoint(1);
             return o->mapToScene(o->paintMapping().toDevice(QPointF(a.x, a.y)));
         }, -1},
        {"the derived second anchor", [o] {
             const QZOVffCharacter::AnchorPoint a = o->secondAnchorPoint(1);
             return o->mapToScene(o->paintMapping().toDevice(QPointF(a.x, a.y)));
         }, -2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text->anchorAt(S(0, 1), c.point(), 1e-6), c.answer);
    }
    // A position without an item answers like a miss, even at a point where another item lies.
    EXPECT_EQ(text->anchorAt(S(5, 5), inside, 1), -3);
    o->addAnchorPoint(100, 200, 0, 0);
    const QPointF listed = o->mapToScene(o->paintMapping().toDevice(QPointF(100, 200)));
    // An anchor added to the item's own list answers with its index, here 0 for the first.
    // anchorItemAt returns the item's position instead, or the empty selection for a miss.
    EXPECT_EQ(text->anchorAt(S(0, 1), listed, 1e-6), 0);
    EXPECT_EQ(text->anchorItemAt(listed, 1e-6), S(0, 1));
    EXPECT_EQ(text->anchorItemAt(QPointF(-1e6, 1e6), 1e-6), S());
}

TEST_F(TextSceneTest, ViewOwnsItsTextScene)
{
    // Being local, the view is destroyed with its scene at the end of the test, before TearDown
    // releases the font that its items were given.
    QZOVffTextView view;
    ASSERT_TRUE(view.textScene());
    EXPECT_EQ(view.scene(), view.textScene());
    view.setDirection(2);
    view.setCharacter(0, 0, font.get(), 0, glyphOfCode(kDejaVuSans, 'A'), 1, -1, 0, 0, 0, 0,
                      QZOVffCharacterItem::DefaultShowFlags, Qt::black, 0);
    view.setCharacter(0, 1, font.get(), 0, glyphOfCode(kDejaVuSans, 'B'), 1, -1, 0, 0, 0, 0,
                      QZOVffCharacterItem::DefaultShowFlags, Qt::black, 0);
    // In direction 2 the row runs to the left from a first glyph at 0, so the second has a
    // negative x.
    EXPECT_LT(view.itemText()->item({0, 1})->scenePos().x(), 0);
    EXPECT_EQ(view.itemText()->item({0, 1})->gid(), glyphOfCode(kDejaVuSans, 'B'));
    view.setItemCount(0, 5);
    EXPECT_EQ(view.itemText()->count(S(0)), 5);
}
