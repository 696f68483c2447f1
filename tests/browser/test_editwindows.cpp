/*
 * Drives editor windows over the nodes of a font and checks which widget they hold after each
 * change of edit type. A test builds an editor on a path, parents it to the fixture's pane, picks
 * an edit type and casts widget() to the class it expects. Selection, scroll position, printed
 * output and the dumper's XML choice are then read back through the editor, the captured output or
 * the settings.
 */
#include "cellfixtures.h"
#include "qzovffdumper.h"
#include "qzovffeditwindows.h"
#include "qzovfftableeditor.h"
#include "qzovffwidget.h"
#include "qzovsettings.h"

#include <QPointer>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Gives the editors a host with a layout. The host is shown because isVisible() is false for a
// child of a hidden window, and the scroll bar checks rely on it.
struct EditWindows : FontTest {
    std::unique_ptr<QWidget> host;
    QWidget &pane() { return *host; }
    void SetUp() override
    {
        FontTest::SetUp();
        host = std::make_unique<QWidget>();
        new QVBoxLayout(host.get());
        host->resize(700, 300);
        host->show();
    }
    void TearDown() override
    {
        // The host goes first, together with any child widget still in it, and the base fixture
        // cleans up afterwards.
        host.reset();
        FontTest::TearDown();
    }
};

} // namespace

TEST_F(EditWindows, EachEditTypeBuildsItsOwnWidgetAndReplacesAnyOther)
{
    QZOVffDrawWindow editor(file.get(), "/OTF/TDEntry", nullptr, "BrowserEditor");
    editor.setParentWidget(&pane(), 0);
    editor.show();
    editor.setEditType(EditNodeWidget);
    // A QPointer turns null when its object is destroyed. No events run between the switch to the
    // dump and the check, so a deletion merely put off to the event loop would fail it.
    QPointer<QWidget> nodeWidget = qobject_cast<QZOVffWidget *>(editor.widget());
    ASSERT_NE(nodeWidget, nullptr);
    EXPECT_EQ(nodeWidget->parentWidget(), &pane());
    EXPECT_STREQ(static_cast<QZOVffWidget *>(nodeWidget.data())->currentXNode().path(), "/OTF/TDEntry");

    editor.setEditType(EditDump);
    EXPECT_TRUE(nodeWidget.isNull()) << "the node widget is deleted";
    auto *dumper = qobject_cast<QZOVffDumper *>(editor.widget());
    ASSERT_NE(dumper, nullptr);
    EXPECT_STREQ(dumper->xnode().path(), "/OTF/TDEntry");

    editor.setEditType(EditNodeWidget);
    EXPECT_NE(qobject_cast<QZOVffWidget *>(editor.widget()), nullptr);

    // Types the chain has no widget of its own for show the table.
    editor.setEditType(EditFontDisplay5);
    EXPECT_NE(qobject_cast<QTableWidget *>(editor.widget()), nullptr);
    // The kind reported is that of the widget really built, not the EditFontDisplay5 that was
    // asked for.
    EXPECT_EQ(editor.widgetKind(), int(EditTable));

    // Without a browser application there is no font display.
    editor.setEditType(EditFontDisplay);
    EXPECT_EQ(editor.widget(), nullptr);
}

TEST_F(EditWindows, TheNodeWidgetsSelectionIsTheEditors)
{
    QZOVffPowerEdit editor(file.get(), "/OTF/TDEntry");
    editor.setParentWidget(&pane(), 0);
    editor.setEditType(EditNodeWidget);
    auto *w = qobject_cast<QZOVffWidget *>(editor.widget());
    ASSERT_NE(w, nullptr);
    // The range is set on the widget alone, so the editor can only answer correctly by following
    // its widget.
    w->selectItems("/OTF/TDEntry", 2, 4);
    EXPECT_EQ(editor.selection(), QZOVffSelection("/OTF/TDEntry", 2, 4));
}

TEST_F(EditWindows, ScrollValuesComeFromTheBarsInUse)
{
    QZOVffPowerEdit editor(file.get(), "/OTF/head/Struct");
    editor.setParentWidget(&pane(), 0);
    editor.show();
    EXPECT_EQ(editor.getScrollValue(Qt::Vertical), -1) << "no widget";
    editor.setEditType(EditNodeWidget);
    auto *w = qobject_cast<QZOVffWidget *>(editor.widget());
    ASSERT_NE(w, nullptr);
    // At 2000 pixels high all rows fit and the bar hides. The events have to run first, so that
    // the layout passes the new size on to the widget.
    pane().resize(1200, 2000);
    QCoreApplication::processEvents();
    ASSERT_FALSE(w->verticalBar()->isVisible());
    EXPECT_EQ(editor.getScrollValue(Qt::Vertical), -1) << "the table fits";

    pane().resize(300, 150);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->verticalBar()->isVisible());
    editor.setScrollValue(Qt::Vertical, 3);
    EXPECT_EQ(editor.getScrollValue(Qt::Vertical), 3);
    // The -1 that getScrollValue gives when no bar is in use can therefore be handed back without
    // moving the view.
    editor.setScrollValue(Qt::Vertical, -1);
    EXPECT_EQ(editor.getScrollValue(Qt::Vertical), 3) << "a negative value changes nothing";
}

TEST_F(EditWindows, PrintingATableSaysItCannot)
{
    QZOVffDrawWindow editor(file.get(), "/OTF/head", nullptr, "BrowserEditor");
    editor.setParentWidget(&pane(), 0);
    editor.setEditType(EditTable);
    // Capturing starts after the table is built, so the exact comparison sees the output of
    // print() only.
    StdoutCapture out;
    editor.print();
    EXPECT_EQ(out.take(), "[ERROR] Don't know how to print node \"/OTF/head\".\n");
}

TEST_F(EditWindows, ADumperLeavingTheEditorKeepsItsDumpKind)
{
    QZOVffDrawWindow editor(file.get(), "/OTF/head", nullptr, "BrowserEditor");
    editor.setParentWidget(&pane(), 0);
    editor.setEditType(EditDump);
    auto *dumper = qobject_cast<QZOVffDumper *>(editor.widget());
    ASSERT_NE(dumper, nullptr);
    // Choosing the opposite of the present state makes the test independent of what the settings
    // held before; a value that was merely left alone would not pass.
    const bool xml = !dumper->m_xml_checkbox->isChecked();
    dumper->m_xml_checkbox->setChecked(xml);
    editor.setEditType(EditNodeWidget);
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/display/textdumper/xml")).toBool(), xml);

    // The next dumper starts with it.
    editor.setEditType(EditDump);
    // The earlier pointer belongs to the dumper that was replaced, so the new one has to be
    // fetched before its check box is read.
    dumper = qobject_cast<QZOVffDumper *>(editor.widget());
    ASSERT_NE(dumper, nullptr);
    EXPECT_EQ(dumper->m_xml_checkbox->isChecked(), xml);
}
