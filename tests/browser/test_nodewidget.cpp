/*
 * Drives the node widget through its layout, scrolling and keyboard selection. It uses records and
 * lists of real fonts where the shown values matter, and a generated list of 20000 items where the
 * number of rows does. The widget creates editors for the rows in view and reuses them while
 * scrolling, so the tests count its children and look editors up by node path. editFor() and
 * itemRow() report only what is on show. Both fixtures destroy the widget before the data it
 * displays.
 */
#include "cellfixtures.h"
#include "qzovfffile.h"
#include "qzovfflabel.h"
#include "qzovfflineedit.h"
#include "qzovfflist.h"
#include "qzovffvalue.h"
#include "qzovffwidget.h"
#include "qzovffxnode.h"
#include "qzovsqueezetree.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

class HandFile : public QZOVffFile
{
public:
    // Marked as loaded although nothing was read: there is no path, and the nodes below are added
    // by hand.
    HandFile() : QZOVffFile(QString(), 3) { setLoaded(true); }
};

// Item n holds a = n and b = n % 1000.
class LongList : public QZOVffList
{
public:
    LongList(QZOVffNode *parent, uint32_t count) : QZOVffList(parent, "Long")
    {
        m_columnNames = {"a", "b"};
        setCount(count);
    }
    // The list does not hold 20000 pairs of nodes. Loading an item writes its numbers into the
    // child values, so these stand for the item loaded last, and anyone who needs another item has
    // to load it first.
    bool loadItem(uint32_t n) override
    {
        beginChildUpdate();
        keep("a", int(n));
        keep("b", int(n % 1000));
        endChildUpdate();
        return true;
    }
    // A value left from an earlier item is refilled and added again within the running child
    // update; a new node is made only when none is found under the name.
    void keep(const char *name, int v)
    {
        if (QZOVffValue *c = findValueChild(name)) {
            c->setInt(v);
            addChild(c);
        } else {
            new QZOVffValue(this, 13, v, false, name);
        }
    }
};

int childWidgets(const QWidget &w)
{
    // Hidden children count too, so widgets kept for reuse are included. Those inside a nested
    // table are not, as they are children of that table.
    return int(w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size());
}

QZOVffLineEdit *editFor(const QWidget &w, const QByteArray &path)
{
    // The search goes through nested tables as well. Hidden editors are passed over, and the path
    // is wrapped in a QByteArray so that the text is compared and not the pointers.
    for (QZOVffLineEdit *e : w.findChildren<QZOVffLineEdit *>())
        if (e->isVisible() && QByteArray(e->xnode().path()) == path)
            return e;
    return nullptr;
}

// The visible row of a list item, or null.
const QZOVffWidget::Row *itemRow(const QZOVffWidget &w, int index)
{
    // A row cut by the upper or lower edge does not count as visible. Rows with an entry name,
    // such as the header's "#h#", are skipped. The result points into the widget's own rows, so
    // look it up again after scrolling.
    for (const QZOVffWidget::Row &r : w.rows())
        if (r.index == index && r.entry.isNull() && r.y >= 0 && r.y + r.h <= w.viewHeight())
            return &r;
    return nullptr;
}

struct NodeWidgetFontTest : FontTest {
    std::unique_ptr<QZOVffWidget> widget;
    void SetUp() override
    {
        FontTest::SetUp();
        widget = std::make_unique<QZOVffWidget>();
        widget->resize(900, 500);
        widget->show();
    }
    void TearDown() override
    {
        // The widget goes first, while the font nodes it shows are still there.
        widget.reset();
        FontTest::TearDown();
    }
};

struct LongListTest : WidgetTest {
    std::unique_ptr<HandFile> file;
    LongList *list = nullptr;
    std::unique_ptr<QZOVffWidget> widget;
    void SetUp() override
    {
        WidgetTest::SetUp();
        file = std::make_unique<HandFile>();
        // The list is created as a child of the file, so the fixture keeps only a plain pointer to
        // it.
        list = new LongList(file.get(), 20000);
        widget = std::make_unique<QZOVffWidget>();
        widget->resize(500, 300);
        widget->show();
        widget->setNode(QZOVffXNode(list), 0, nullptr, nullptr);
    }
    void TearDown() override
    {
        // The widget still refers to the list, so it has to go before the file.
        widget.reset();
        file.reset();
        WidgetTest::TearDown();
    }
    QZOVffSelection sel() const { return *widget->selection(); }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(widget.get(), Qt::Key(k), mods);
    }
};

} // namespace

TEST_F(NodeWidgetFontTest, HeadRecordShowsOneRowPerChildWithEditorsForValues)
{
    QZOVffNode *head = node("/OTF/head/Struct");
    widget->setNode(QZOVffXNode(head), 0, nullptr, nullptr);
    const QList<QZOVffNode *> children = childNodesOf(head);
    ASSERT_GT(children.size(), 10);
    // The header takes one row of the same height as the children's rows, hence the added 1.
    EXPECT_EQ(widget->contentHeight(), widget->rowHeight() * (1 + int(children.size())));
    ASSERT_EQ(widget->columns().size(), 4);
    ASSERT_GE(widget->rows().size(), 2);
    EXPECT_EQ(widget->rows()[0].entry, QStringLiteral("#h#"));
    // Because of the header, child n is found in row n + 1.
    EXPECT_EQ(widget->rows()[1].entry, QString::fromLatin1(children[0]->name()));
    EXPECT_EQ(widget->rows()[1].y, widget->rowHeight());

    QZOVffLineEdit *units = editFor(*widget, "/OTF/head/Struct/unitsPerEm");
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->text().trimmed(), QZOVffXNode(node("/OTF/head/Struct/unitsPerEm")).valueText().trimmed());
    // The editor belongs in the third of the four columns.
    EXPECT_EQ(units->x(), widget->columns()[2].position);
    QStringList titles;
    for (QZOVffLabel *l : widget->findChildren<QZOVffLabel *>())
        if (l->isVisible() && l->kind() == QZOVffLabel::Header)
            titles << l->text();
    EXPECT_EQ(titles.size(), 4);
    EXPECT_TRUE(titles.contains(QStringLiteral("Comment")));
}

TEST_F(NodeWidgetFontTest, TableDirectoryListShowsItemRowsWithColumnsOfTheList)
{
    auto *entries = qobject_cast<QZOVffList *>(node("/OTF/TDEntry"));
    ASSERT_NE(entries, nullptr);
    ASSERT_GT(entries->count(), 5u);
    widget->setNode(QZOVffXNode(entries), 0, nullptr, nullptr);
    const auto &cols = widget->columns();
    // The list's own columns stand between an index column "#i#" at the left and a comment column
    // "#c#" at the right.
    ASSERT_EQ(cols.size(), qsizetype(entries->columnNames().size() + 2));
    EXPECT_EQ(cols.first().entry, QStringLiteral("#i#"));
    EXPECT_EQ(cols.last().entry, QStringLiteral("#c#"));
    EXPECT_EQ(widget->contentHeight(), widget->rowHeight() * (1 + int(entries->count())));
    ASSERT_NE(itemRow(*widget, 0), nullptr);
    ASSERT_NE(itemRow(*widget, 5), nullptr);
    const QByteArray field = QByteArray::fromStdString(entries->columnNames().front());
    QZOVffLineEdit *edit = editFor(*widget, "/OTF/TDEntry#3/" + field);
    ASSERT_NE(edit, nullptr);
    // Items 0 and 5 are known to be in view, so item 3 between them is too and its row needs no
    // null check.
    EXPECT_EQ(edit->y(), itemRow(*widget, 3)->y);
}

TEST_F(LongListTest, ScrollingThousandsOfRowsKeepsTheChildWidgetsBounded)
{
    QScrollBar *bar = widget->verticalBar();
    ASSERT_TRUE(bar->isVisible());
    // The bar counts rows, not pixels, and the division rounds up so the last row can be reached.
    // With rows of 20 pixels and 405 pixels too many, (405 + 19) / 20 gives 21 steps.
    EXPECT_EQ(bar->maximum(),
              (widget->contentHeight() - widget->viewHeight() + widget->rowHeight() - 1) / widget->rowHeight());
    const int before = childWidgets(*widget);
    const int rowsShown = int(widget->rows().size());
    ASSERT_GT(rowsShown, 3);
    // A row cut by the top edge and one cut by the bottom may show together.
    const int bound = before + int(widget->columns().size());
    // The last value reached is 37 * 162 = 5994, which puts item 6000 a few rows below the top,
    // fully in view.
    for (int v = 0; v <= 6000; v += 37)
        bar->setValue(v);
    EXPECT_LE(childWidgets(*widget), bound);
    const QZOVffWidget::Row *row = itemRow(*widget, 6000);
    ASSERT_NE(row, nullptr);
    QZOVffLineEdit *b = editFor(*widget, "/Long#6000/b");
    ASSERT_NE(b, nullptr);
    // 6000 % 1000 is 0. The editor has to show the value of its own item, although the rows around
    // it were loaded through the same child nodes.
    EXPECT_EQ(b->text().trimmed(), QStringLiteral("0"));
    EXPECT_EQ(b->y(), row->y);

    bar->setValue(bar->maximum());
    EXPECT_NE(itemRow(*widget, 19999), nullptr);
    // The steps need not hit 0 exactly, so the bar is set there explicitly afterwards.
    for (int v = bar->maximum(); v >= 0; v -= 173)
        bar->setValue(v);
    bar->setValue(0);
    EXPECT_LE(childWidgets(*widget), bound);
    EXPECT_EQ(int(widget->rows().size()), rowsShown);
    // Back at the top one of the rows is the header, and each of the others has an editor for a
    // and one for b.
    EXPECT_EQ(widget->widgetsInUse(QZOVffWidget::EditKind), 2 * (rowsShown - 1));
}

TEST_F(LongListTest, SelectItemsOfTheShownNodeSignalsOnlyAChange)
{
    QSignalSpy changed(widget.get(), &QZOVffWidget::selectionChanged);
    struct Case {
        int first, last;
        int emitted;
    } cases[] = {{3, 5, 1}, {3, 5, 0}, {7, 7, 1}, {-1, -1, 1}};
    // Selecting 3 to 5 a second time changes nothing and stays silent. The pair -1, -1 stands for
    // the list itself without items, which is a change again.
    for (const Case &c : cases) {
        // The spy collects signals over all cases, so it is emptied before each one.
        changed.clear();
        widget->selectItems(c.first, c.last);
        EXPECT_EQ(sel(), QZOVffSelection("/Long", c.first, c.last)) << c.first;
        EXPECT_EQ(changed.count(), c.emitted) << c.first << " " << c.last;
    }
}

TEST_F(LongListTest, UpAndDownMoveTheSelectionAndScrollItIntoView)
{
    widget->selectItems("/Long", 0, 0);
    key(Qt::Key_Up);
    EXPECT_EQ(sel(), QZOVffSelection("/Long", 0, 0)) << "nothing above the first item";
    key(Qt::Key_Down, Qt::NoModifier, 40);
    EXPECT_EQ(sel(), QZOVffSelection("/Long", 40, 40));
    EXPECT_GT(widget->verticalBar()->value(), 0);
    EXPECT_NE(itemRow(*widget, 40), nullptr) << "the selected item is scrolled into view";
    // From item 40, 38 presses lead to item 2, which lies above the view by then and forces
    // scrolling upwards.
    key(Qt::Key_Up, Qt::NoModifier, 38);
    EXPECT_EQ(sel(), QZOVffSelection("/Long", 2, 2));
    EXPECT_NE(itemRow(*widget, 2), nullptr);

    widget->verticalBar()->setValue(widget->verticalBar()->maximum());
    widget->selectItems("/Long", 19999, 19999);
    key(Qt::Key_Down);
    EXPECT_EQ(sel(), QZOVffSelection("/Long", 19999, 19999)) << "nothing below the last item";
}

TEST_F(LongListTest, ShiftExtendsTheRangeOneItemPerPress)
{
    widget->selectItems("/Long", 10, 10);
    for (int n = 1; n <= 30; ++n) {
        key(Qt::Key_Down, Qt::ShiftModifier);
        // The first item stays as the anchor and only the end moves, so after 30 presses the range
        // is 10 to 40.
        ASSERT_EQ(sel().first(), 10);
        ASSERT_EQ(sel().last(), 10 + n);
    }
    EXPECT_NE(itemRow(*widget, 40), nullptr);
    // The step starts from the end of the range, so 10 to 40 becomes 41 and not 11.
    key(Qt::Key_Down);
    EXPECT_EQ(sel(), QZOVffSelection("/Long", 41, 41)) << "without Shift the range collapses";
}

TEST_F(LongListTest, ASqueezedItemAboveTheViewKeepsTheRowsBelowInPlace)
{
    QZOVffSqueezeInTree tree(nullptr, "/Long");
    // The entry is relative to "/Long": it opens child a of item 3 as a nested table below that
    // item's row.
    new QZOVffSqueezeInTree(&tree, "#3/a");
    widget->setNode(QZOVffXNode(list), 0, &tree, nullptr);
    const int nested = blockHeight(nodeForSqueezeChild(list, "#3/a"), nullptr, widget->rowHeight());
    // 20000 items and the header make 20001 rows, and the nested table adds its own height once.
    EXPECT_EQ(widget->contentHeight(), widget->rowHeight() * 20001 + nested);
    widget->verticalBar()->setValue(100);
    const QZOVffWidget::Row *row = itemRow(*widget, 110);
    ASSERT_NE(row, nullptr);
    // The header and 110 items lie above item 110, and 100 rows are scrolled away, which leaves 11
    // rows. The nested height comes on top because a step of the bar moves by a plain row even
    // past the nested table.
    EXPECT_EQ(row->y, widget->rowHeight() * (1 + 110 - 100) + nested);
    widget->verticalBar()->setValue(0);
    ASSERT_EQ(widget->squeezeRows().size(), 1);
    // The header and items 0 to 3 are the five rows above it.
    EXPECT_EQ(widget->squeezeRows()[0].y, widget->rowHeight() * 5);
    EXPECT_EQ(widget->widgetsInUse(QZOVffWidget::NestedKind), 1);

    // Scrolled away the nested table is released, and taken again on return;
    // the selection stays through both.
    widget->selectItems("/Long", 7, 9);
    widget->verticalBar()->setValue(500);
    EXPECT_EQ(widget->widgetsInUse(QZOVffWidget::NestedKind), 0);
    const int away = childWidgets(*widget);
    widget->verticalBar()->setValue(2);
    ASSERT_EQ(widget->widgetsInUse(QZOVffWidget::NestedKind), 1);
    // Taking the nested table back must not add a child: the released widget was still counted
    // while scrolled away.
    EXPECT_EQ(childWidgets(*widget), away);
    auto *inner = widget->findChildren<QZOVffWidget *>(Qt::FindDirectChildrenOnly).value(0);
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->currentXNode().path(), "/Long#3/a");
    EXPECT_EQ(inner->rootNodeWidget(), widget.get());
    EXPECT_EQ(*widget->selection(), QZOVffSelection("/Long", 7, 9));
}

TEST_F(NodeWidgetFontTest, UpAndDownInARecordWalkTheSiblings)
{
    QZOVffNode *head = node("/OTF/head/Struct");
    widget->setNode(QZOVffXNode(head), 0, nullptr, nullptr);
    const QList<QZOVffNode *> children = childNodesOf(head);
    ASSERT_GT(children.size(), 3);
    const QByteArray first = children[0]->nodePath(), second = children[1]->nodePath();
    // With -1, -1 the node itself is selected, which equals a selection made from the path alone.
    widget->selectItems(first.constData(), -1, -1);
    QTest::keyClick(widget.get(), Qt::Key_Up);
    EXPECT_EQ(*widget->selection(), QZOVffSelection(first)) << "nothing before the first child";
    QTest::keyClick(widget.get(), Qt::Key_Down);
    EXPECT_EQ(*widget->selection(), QZOVffSelection(second));
    QTest::keyClick(widget.get(), Qt::Key_Up);
    EXPECT_EQ(*widget->selection(), QZOVffSelection(first));
}

TEST_F(NodeWidgetFontTest, ScrollBarsFollowTheSizeOfTheView)
{
    widget->setNode(QZOVffXNode(node("/OTF/head/Struct")), 0, nullptr, nullptr);
    EXPECT_FALSE(widget->horizontalBar()->isVisible()) << "the table fits";
    // Whether the record fits in the height depends on the font, so the expectation is computed
    // and not fixed.
    const bool tall = widget->contentHeight() > widget->height();
    EXPECT_EQ(widget->verticalBar()->isVisible(), tall);

    widget->resize(200, 120);
    ASSERT_TRUE(widget->horizontalBar()->isVisible());
    ASSERT_TRUE(widget->verticalBar()->isVisible());
    EXPECT_LT(widget->viewWidth(), 200);
    EXPECT_LT(widget->viewHeight(), 120);
    widget->horizontalBar()->setValue(3);
    // The horizontal bar counts in steps of indent(), and scrolling right moves the origin to the
    // left, hence the minus sign.
    EXPECT_EQ(widget->x0(), -3 * widget->indent());
    EXPECT_EQ(widget->columns()[0].position, widget->x0());

    // Only the width grows back; the height stays small, so just the horizontal bar has to go.
    widget->resize(900, 120);
    EXPECT_FALSE(widget->horizontalBar()->isVisible());
    EXPECT_EQ(widget->x0(), 0) << "the offset returns with the bar hidden";
    EXPECT_EQ(widget->columns()[0].position, 0);
}

TEST_F(NodeWidgetFontTest, AWidgetShowingASqueezeTreeIsDestroyedCleanly)
{
    // Its own squeeze-in tree dies after it; nothing may call back into it.
    widget->showNode(QZOVffXNode(node("/OTF/head/Struct")), 0, 1, 10, 100);
    widget.reset();
    SUCCEED();
}

// Columns with no child in some items (a language system's LookupOrder, a
// feature without parameters) must not take the values of the columns after
// them.
TEST_F(NodeWidgetFontTest, ListColumnsAfterAColumnWithoutChildShowTheirValues)
{
    std::unique_ptr<QZOVffOTF> dejavu = openCopy("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    struct Case {
        const char *list, *field;
    } cases[] = {
        {"/OTF/GPOS/ScriptList#1/LangSysList", "FeatureCount"},
        {"/OTF/GPOS/ScriptList#1/LangSysList", "ReqFeatureIndex"},
        {"/OTF/GPOS/ScriptList#1/DefaultLangSys", "FeatureCount"},
        {"/OTF/GPOS/FeatureList", "LookupCount"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list + std::string("/") + c.field);
        auto *list = qobject_cast<QZOVffList *>(dejavu->findNode(c.list));
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->count(), 0u);
        // Starts before setNode(), so that a warning printed while the rows are filled is caught.
        StdoutCapture messages;
        widget->setNode(QZOVffXNode(list), 0, nullptr, nullptr);
        const QByteArray path = QByteArray(c.list) + "#0/" + c.field;
        QZOVffLineEdit *edit = editFor(*widget, path);
        // A missing editor becomes readable text that fails the comparison, instead of a null
        // pointer being used.
        const QString shown = edit ? edit->text().trimmed() : QStringLiteral("no editor");
        const std::string posted = messages.take();
        EXPECT_EQ(shown, dejavu->valueText(path.constData()).trimmed());
        // Equality alone is not enough, since the editor and the file could agree on "none".
        EXPECT_NE(shown, QStringLiteral("none"));
        EXPECT_EQ(posted.find("[WARNING]"), std::string::npos) << posted;
    }
}
