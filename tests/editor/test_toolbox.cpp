/*
 * Checks a box that keeps one button per tool action and shows the panel of a checked tool under
 * its name, or a default page if there is none. Checking an action drives the title and the page,
 * while adding, removing or deleting one rearranges the buttons. The box takes ownership of the
 * panels but not of the actions, which the fixture keeps in creation order. The tests read the
 * label, the page stack and the button grid directly from the box's members.
 */
#include "appfixture.h"
#include "qzovtoolbox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <memory>
#include <vector>

namespace {

struct ToolBoxTest : WidgetTest {
    std::unique_ptr<QZOVToolBox> box;
    std::vector<std::unique_ptr<QAction>> tools;

    void SetUp() override
    {
        WidgetTest::SetUp();
        box = std::make_unique<QZOVToolBox>();
    }
    void TearDown() override
    {
        // The box goes before the actions, because deleting an action that it still holds makes it
        // rearrange its buttons.
        box.reset();
        tools.clear();
        WidgetTest::TearDown();
    }
    // The action stays owned by the fixture and is in no action group, so two tools can be checked
    // at the same time. It must be checkable, since the box follows the checked state.
    QAction *tool(const QString &text)
    {
        tools.push_back(std::make_unique<QAction>(text));
        tools.back()->setCheckable(true);
        return tools.back().get();
    }
    QString title() const { return box->m_function_label->text(); }
    QWidget *page() const { return box->m_widget_stack->currentWidget(); }
    QToolButton *button(int row, int column) const
    {
        // An empty cell has no layout item and gives null, so a test may ask for places behind the
        // last button.
        QLayoutItem *item = box->m_select_layout->itemAtPosition(row, column);
        return item ? qobject_cast<QToolButton *>(item->widget()) : nullptr;
    }
    // The search goes through all descendants, panels included; the panels used here are plain
    // labels and add nothing.
    int buttonCount() const { return int(box->findChildren<QToolButton *>().size()); }
};

} // namespace

TEST_F(ToolBoxTest, WithoutACheckedToolTheDefaultPageShows)
{
    EXPECT_EQ(box->objectName(), QStringLiteral("QZOVToolBoxWidget"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Tool Box"));
    EXPECT_TRUE(box->isEmpty());
    EXPECT_EQ(title(), QStringLiteral("- no tool selected -"));
    auto *none = qobject_cast<QLabel *>(box->toolWidget(nullptr));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), QStringLiteral("no parameters or options required"));
    EXPECT_TRUE(none->wordWrap());
    EXPECT_EQ(page(), none);

    QAction *pen = tool(QStringLiteral("Pen"));
    QAction *knife = tool(QStringLiteral("Knife"));
    box->addAction(pen);
    box->addAction(knife);
    EXPECT_FALSE(box->isEmpty());
    EXPECT_EQ(button(0, 0)->defaultAction(), pen);
    EXPECT_EQ(button(0, 1)->defaultAction(), knife);
    EXPECT_EQ(button(0, 0)->iconSize(), QSize(32, 32));

    // A tool without a panel shows its name over the default page.
    knife->setChecked(true);
    EXPECT_EQ(title(), QStringLiteral("Knife"));
    EXPECT_EQ(page(), none);

    auto *penPanel = new QLabel(QStringLiteral("pen panel"));
    box->setToolWidget(pen, penPanel);
    // Knife is the checked tool, so giving Pen a panel must not bring that panel forward.
    EXPECT_EQ(page(), none);
    pen->setChecked(true);
    // The first checked tool in the order of the tool box wins.
    EXPECT_EQ(title(), QStringLiteral("Pen"));
    EXPECT_EQ(page(), penPanel);
    pen->setChecked(false);
    knife->setChecked(false);
    EXPECT_EQ(title(), QStringLiteral("- no tool selected -"));
    EXPECT_EQ(page(), none);
}

TEST_F(ToolBoxTest, ButtonsFillRowsOfSevenAndGoWithTheirActions)
{
    for (int i = 0; i < 15; ++i)
        box->addAction(tool(QStringLiteral("T%1").arg(i)));
    EXPECT_EQ(buttonCount(), 15);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        // Index 14 lands in row 14 / 7 = 2, column 14 % 7 = 0, so the cell beside it stays empty.
        ASSERT_NE(button(i / 7, i % 7), nullptr);
        EXPECT_EQ(button(i / 7, i % 7)->defaultAction(), tools[size_t(i)].get());
    }
    EXPECT_EQ(button(2, 1), nullptr);

    // Removing two shifts the later ones and deletes the last two buttons.
    box->removeAction(tools[3].get());
    tools.pop_back(); // deleting an action removes it as well
    // T3 and T14 are gone. Row 0 now holds T0 to T2 and T4 to T7, and row 1 holds T8 to T13 in
    // columns 0 to 5. T3 was only taken out of the box, so the fixture's indexes up to 13 still
    // hold.
    EXPECT_EQ(buttonCount(), 13);
    EXPECT_EQ(button(2, 0), nullptr);
    EXPECT_EQ(button(1, 6), nullptr);
    EXPECT_EQ(button(0, 3)->defaultAction(), tools[4].get());
    EXPECT_EQ(button(1, 5)->defaultAction(), tools[13].get());
}

TEST_F(ToolBoxTest, PanelsAreOwnedAndReplaced)
{
    QAction *pen = tool(QStringLiteral("Pen"));
    // QPointer becomes null when its widget is deleted, which shows when the box disposes of a
    // panel.
    QPointer<QWidget> first = new QLabel(QStringLiteral("first"));
    // Registering adds a tool that is not yet in the box.
    box->setToolWidget(pen, first);
    EXPECT_EQ(box->actions(), QList<QAction *>({pen}));
    EXPECT_EQ(buttonCount(), 1);
    pen->setChecked(true);
    EXPECT_EQ(page(), first.data());

    // Setting the same panel again must not count as a replacement, or the box would delete the
    // widget it is about to show.
    box->setToolWidget(pen, first);
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(box->toolWidget(pen), first.data());
    EXPECT_EQ(buttonCount(), 1);

    QPointer<QWidget> second = new QLabel(QStringLiteral("second"));
    box->setToolWidget(pen, second);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(box->toolWidget(pen), second.data());
    EXPECT_EQ(page(), second.data());

    // A null widget removes the panel; the default page takes over.
    box->setToolWidget(pen, nullptr);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(box->toolWidget(pen), nullptr);
    EXPECT_EQ(page(), box->toolWidget(nullptr));

    QPointer<QWidget> third = new QLabel(QStringLiteral("third"));
    box->setToolWidget(pen, third);
    box->removeAction(pen);
    EXPECT_TRUE(third.isNull());
    EXPECT_TRUE(box->isEmpty());
    EXPECT_EQ(buttonCount(), 0);
    EXPECT_EQ(title(), QStringLiteral("- no tool selected -"));

    // A removed tool no longer drives the box.
    pen->setChecked(false);
    // The action stayed checked when it was removed. It is cleared first because setChecked(true)
    // on a checked action emits nothing and would prove nothing.
    pen->setChecked(true);
    EXPECT_EQ(title(), QStringLiteral("- no tool selected -"));

    // A panel deleted from outside leaves no dangling page.
    QAction *knife = tool(QStringLiteral("Knife"));
    auto *outside = new QLabel(QStringLiteral("outside"));
    box->setToolWidget(knife, outside);
    knife->setChecked(true);
    delete outside;
    // Knife is still checked but has lost its panel, so choosing the page again ends at the
    // default page.
    box->updateWidget();
    EXPECT_EQ(box->toolWidget(knife), nullptr);
    EXPECT_EQ(page(), box->toolWidget(nullptr));
}

TEST_F(ToolBoxTest, TriggeringAToolRaisesTheDockOfTheBox)
{
    QMainWindow window;
    auto *dock = new QDockWidget(QStringLiteral("Tools"), &window);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    auto *docked = new QZOVToolBox(dock);
    dock->setWidget(docked);
    window.show();
    // The window is shown first, since a dock inside a hidden window is never visible; hiding the
    // dock then makes its own state the one that is tested.
    dock->hide();
    QAction *pen = tool(QStringLiteral("Pen"));
    docked->addAction(pen);
    docked->makeToolboxVisible(false);
    EXPECT_FALSE(dock->isVisible());
    // Triggering a checkable action also toggles it, so this one call both raises the dock and
    // puts the tool's name in the title.
    pen->trigger();
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(docked->m_function_label->text(), QStringLiteral("Pen"));

    // Outside a dock nothing happens.
    box->makeToolboxVisible(true);
    EXPECT_FALSE(box->isVisible());
}
