/*
 * Checks the cell labels of the node widget: the path, text, kind and look that each show call
 * gives them, and how they then react to file changes, selections and clicks. Most tests point the
 * widget at a node first and set the label second, because child names and indices are joined to
 * the path of the widget's node. The selection lives in the widget, and labels read and change it
 * there. The tables of cases reuse one label, so anything left over from the previous kind shows
 * up as a failure.
 */
#include "cellfixtures.h"
#include "qzovfffile.h"
#include "qzovfflabel.h"
#include "qzovfflist.h"
#include "qzovffvalue.h"
#include "qzovffwidget.h"
#include "qzovffwidgetmetrics.h"
#include "qzovnodetypes.h"
#include "qzovsqueezetree.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QTest>

namespace {

// Tells how many receivers the file's change note has.
class WatchedFont : public QZOVffOTF
{
public:
    using QZOVffOTF::QZOVffOTF;
    // receivers() is protected in QObject, hence the subclass. It counts connections, so a label
    // connected twice to the same signal would count as two.
    int watchers() const { return receivers(SIGNAL(formatChanged(const char *))); }
};

// A file node without a path, marked as loaded, that serves as the root for hand-made nodes.
class GrowFile : public QZOVffFile
{
public:
    GrowFile() : QZOVffFile(QString(), 3) { setLoaded(true); }
};

// A branch that says whether something may be grown below it.
class GrowBranch : public QZOVffNode
{
public:
    GrowBranch(QZOVffNode *parent, const char *name) : QZOVffNode(parent, name) { setLoaded(true); }
    // Notes the path it was asked about and answers with the flag, so a test can check the
    // question and steer the answer.
    bool canGrowSelection(const QZOVffSelection &sel) override
    {
        asked = sel.path();
        return grows;
    }
    bool grows = true;
    QByteArray asked;
};

struct GrowTest : WidgetTest {
};

// Holds one node widget for the labels of a test. It is destroyed before the base fixture cleans
// up, and the labels made by label() go with it.
struct LabelTest : FontTest {
    std::unique_ptr<QZOVffWidget> widget;

    void SetUp() override
    {
        FontTest::SetUp();
        widget = std::make_unique<QZOVffWidget>();
    }
    void TearDown() override
    {
        widget.reset();
        FontTest::TearDown();
    }
    // May be called again within a test: the same widget moves to the new node, and labels made
    // earlier stay its children.
    void show(const char *path, QZOVffSqueezeInTree *tree = nullptr)
    {
        widget->setNode(QZOVffXNode(node(path)), 0, tree, nullptr);
    }
    // The widget is the label's parent and deletes it, so tests must not.
    QZOVffLabel *label() { return new QZOVffLabel(widget.get()); }
    void click(QZOVffLabel *l, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Clicks close to the top left corner, which lies inside even a narrow label.
        QTest::mouseClick(l, Qt::LeftButton, mods, QPoint(2, 2));
    }
    // Returns a copy, so a value already taken is not changed by a later click.
    QZOVffSelection selection() const { return *widget->selection(); }
};

} // namespace

TEST_F(LabelTest, HeaderCellsShowTheirTitles)
{
    show("/OTF/head/Struct");
    // Rows with a name go through showHeaderName, the others through showColumnTitle. Columns 4
    // and -1 lie outside the four titled ones and give "void". Of the names, "#i#" and "#c#" are
    // replaced by a title, while "#i" lacks the closing mark and is shown as it stands.
    struct {
        int column;
        const char *name;
        const char *text;
    } cases[] = {
        {0, nullptr, "Type"}, {1, nullptr, "Name"},    {2, nullptr, "Value"},      {3, nullptr, "Comment"},
        {4, nullptr, "void"}, {-1, nullptr, "void"},   {0, "#i#", "#"},            {0, "#c#", "Comment"},
        {0, "tag", "tag"},    {0, "#i", "#i"},
    };
    QZOVffLabel *l = label();
    for (const auto &c : cases) {
        if (c.name)
            l->showHeaderName(c.name);
        else
            l->showColumnTitle(c.column);
        EXPECT_EQ(l->text(), QString::fromLatin1(c.text)) << c.column << " " << (c.name ? c.name : "");
        EXPECT_EQ(l->kind(), QZOVffLabel::Header);
        EXPECT_EQ(l->path(), QByteArray("/OTF/head/Struct"));
        EXPECT_EQ(l->frameStyle(), int(QFrame::StyledPanel | QFrame::Raised));
        EXPECT_EQ(l->alignment(), Qt::AlignCenter);
    }
}

TEST_F(LabelTest, EachKindTakesItsPathTextAndStyle)
{
    QZOVffNode *units = node("/OTF/head/Struct/unitsPerEm");
    QZOVffNode *macStyle = node("/OTF/head/Struct/macStyle");
    QZOVffNode *struct_ = node("/OTF/head/Struct");
    const QZOVffWidgetMetrics &metrics = nodeWidgetMetrics();
    struct Case {
        const char *shown;
        std::function<void(QZOVffLabel *)> set;
        // The two paths differ for the index label only: its path is "/OTF/TDEntry#3", while its
        // base path stays the node "/OTF/TDEntry".
        const char *path;
        const char *basePath;
        // The label's kind as a number. 0 is a released label, which has no expected path here, so
        // its paths and text are not compared.
        int kind;
        QString text;
        bool italic;
        Qt::Alignment align;
    } cases[] = {
        {"/OTF/TDEntry", [](QZOVffLabel *l) { l->showIndex(3); }, "/OTF/TDEntry#3", "/OTF/TDEntry", 2,
         QStringLiteral("3"), false, Qt::AlignCenter},
        {"/OTF/head/Struct", [&](QZOVffLabel *l) { l->showTypeName(units); }, "/OTF/head/Struct/unitsPerEm",
         "/OTF/head/Struct/unitsPerEm", 3, QStringLiteral("USHORT"), false, Qt::AlignLeft | Qt::AlignVCenter},
        {"/OTF/head/Struct", [&](QZOVffLabel *l) { l->showTypeName(struct_); }, "/OTF/head/Struct",
         "/OTF/head/Struct", 3, dictTypeName(struct_), false, Qt::AlignLeft | Qt::AlignVCenter},
        {"/OTF/head/Struct", [](QZOVffLabel *l) { l->showChildName("unitsPerEm"); }, "/OTF/head/Struct/unitsPerEm",
         "/OTF/head/Struct/unitsPerEm", 4, QStringLiteral("unitsPerEm"), false, Qt::AlignLeft | Qt::AlignVCenter},
        {"/OTF/head/Struct", [&](QZOVffLabel *l) { l->showValueText(macStyle); }, "/OTF/head/Struct/macStyle",
         "/OTF/head/Struct/macStyle", 6, QStringLiteral("Regular"), true, Qt::AlignLeft | Qt::AlignVCenter},
        {"/OTF/head/Struct", [&](QZOVffLabel *l) { l->showComment(units); }, "/OTF/head/Struct/unitsPerEm",
         "/OTF/head/Struct/unitsPerEm", 7, dictNodeComment(units), true, Qt::AlignLeft | Qt::AlignVCenter},
        {"/OTF", [](QZOVffLabel *l) { l->showExpander("FFTM"); }, "/OTF/FFTM", "/OTF/FFTM", 5, QStringLiteral("*"),
         false, Qt::AlignCenter},
        {"/OTF/head/Struct", [](QZOVffLabel *l) { l->release(); }, nullptr, nullptr, 0, QString(), false,
         Qt::AlignLeft | Qt::AlignVCenter},
    };
    QZOVffLabel *l = label();
    for (const Case &c : cases) {
        // The widget has to move before the label is set: "unitsPerEm" becomes
        // "/OTF/head/Struct/unitsPerEm" only while the widget shows the Struct node.
        show(c.shown);
        c.set(l);
        if (c.path) {
            EXPECT_EQ(l->path(), QByteArray(c.path)) << c.kind;
            EXPECT_EQ(l->basePath(), QByteArray(c.basePath)) << c.kind;
            EXPECT_EQ(l->text(), c.text) << c.kind;
        }
        EXPECT_EQ(l->kind(), c.kind);
        EXPECT_EQ(l->font(), c.italic ? metrics.italicFont : metrics.plainFont) << c.kind;
        EXPECT_EQ(l->alignment(), c.align) << c.kind;
        EXPECT_FALSE(l->autoFillBackground());
        // The height is the same for each kind, the released one included, so reusing a label does
        // not change the height of its row.
        EXPECT_EQ(l->height(), metrics.fontHeight + 6);
        // isHidden() asks about the label itself, whereas isVisible() would also be false as long
        // as its parent is not on screen.
        EXPECT_EQ(l->isHidden(), c.kind == 0);
    }
}

TEST_F(LabelTest, ValueTextsAndCommentsFollowTheFile)
{
    show("/OTF/head/Struct");
    QZOVffNode *macStyle = node("/OTF/head/Struct/macStyle");
    QZOVffLabel *value = label();
    QZOVffLabel *comment = label();
    QZOVffLabel *name = label();
    value->showValueText(macStyle);
    comment->showComment(macStyle);
    name->showChildName("macStyle");
    ASSERT_EQ(value->text(), QStringLiteral("Regular"));

    StdoutCapture out;
    // In macStyle bit 0 means bold and bit 1 italic, so 0x0003 reads "Bold Italic". The labels are
    // not set again; they have to pick up the change from the file's signal.
    file->setValueText("/OTF/head/Struct/macStyle", QStringLiteral("0x0003"), true);
    out.take();
    EXPECT_EQ(value->text(), QStringLiteral("Bold Italic"));
    EXPECT_EQ(value->text(), dictValueText(macStyle));
    EXPECT_EQ(comment->text(), dictNodeComment(macStyle));
    EXPECT_EQ(name->text(), QStringLiteral("macStyle"));

    // Released labels no longer watch.
    value->release();
    // A marker that the next edit would overwrite if the released label were still connected. The
    // comment label was not released and must go on following the file.
    value->setText(QStringLiteral("kept"));
    StdoutCapture out2;
    file->setValueText("/OTF/head/Struct/macStyle", QStringLiteral("0x0001"), true);
    out2.take();
    EXPECT_EQ(value->text(), QStringLiteral("kept"));
    EXPECT_EQ(comment->text(), dictNodeComment(macStyle));
}

TEST_F(LabelTest, AKindIsConnectedToTheFileOnce)
{
    StdoutCapture quiet;
    WatchedFont watched(file->filePath());
    WatchedFont other(QString::fromLatin1(kFreeSerif), 1);
    // Both nodes are looked up once while the output is captured, before any connections are
    // counted.
    watched.findNode("/OTF/head/Struct");
    other.findNode("/OTF/head/Struct");
    quiet.take();
    // No room for rows: the cells of the table would watch the file as well.
    widget->resize(0, 0);
    widget->setNode(QZOVffXNode(watched.findNode("/OTF/head/Struct")), 0, nullptr, nullptr);
    // Already includes the widget's own connection to the file, so what follows measures the label
    // alone.
    const int base = watched.watchers();
    QZOVffLabel *l = label();
    l->showValueText(watched.findNode("/OTF/head/Struct/macStyle"));
    EXPECT_EQ(watched.watchers(), base + 1);
    l->showValueText(watched.findNode("/OTF/head/Struct/flags"));
    EXPECT_EQ(watched.watchers(), base + 1) << "the same kind again";
    // Another kind that follows the file takes over the place of the old connection, so the count
    // stays at one more than the base.
    l->showComment(watched.findNode("/OTF/head/Struct/flags"));
    EXPECT_EQ(watched.watchers(), base + 1);
    // A child's name does not depend on the file's values, so this kind drops the connection.
    l->showChildName("flags");
    EXPECT_EQ(watched.watchers(), base);

    // A widget moved to another file takes its labels along.
    l->showValueText(watched.findNode("/OTF/head/Struct/macStyle"));
    const int otherBase = other.watchers();
    widget->setNode(QZOVffXNode(other.findNode("/OTF/head/Struct")), 0, nullptr, nullptr);
    l->showValueText(other.findNode("/OTF/head/Struct/macStyle"));
    // The base held the widget's connection and the label had added one. Ending at one below the
    // base means that both are gone.
    EXPECT_EQ(watched.watchers(), base - 1) << "neither the widget nor the label is left on the old file";
    EXPECT_EQ(other.watchers(), otherBase + 2) << "the widget's reference and the label";
    l->release();
    EXPECT_EQ(other.watchers(), otherBase + 1);
}

TEST_F(LabelTest, ExpanderMarksTellWhatCanBeDoneWithTheChild)
{
    StdoutCapture quiet;
    // The same font opened a second time in another mode. Its FFTM table is marked "+" where the
    // fixture's file gives "*".
    auto readOnly = std::make_unique<QZOVffOTF>(file->filePath(), 1);
    readOnly->findNode("/OTF/head/Struct");
    quiet.take();
    struct Case {
        QZOVffNode *shown;
        const char *name;
        // A name is joined to the node's path with a slash, but one that starts with "#" is
        // appended directly: "/OTF/TDEntry" and "#3/tag" give "/OTF/TDEntry#3/tag". Item 99 does
        // not exist, so its mark is "-".
        const char *path;
        const char *mark;
    } cases[] = {
        // Raw tables can be copied and removed, decoded ones only copied.
        {node("/OTF"), "FFTM", "/OTF/FFTM", "*"},
        {readOnly->findNode("/OTF"), "FFTM", "/OTF/FFTM", "+"},
        {node("/OTF"), "head", "/OTF/head", "+"},
        {node("/OTF/head"), "Struct", "/OTF/head/Struct", "+"},
        {node("/OTF/head"), "nothere", "/OTF/head/nothere", "-"},
        {node("/OTF/TDEntry"), "#3/tag", "/OTF/TDEntry#3/tag", "+"},
        {node("/OTF/TDEntry"), "#99/tag", "/OTF/TDEntry#99/tag", "-"},
    };
    QZOVffLabel *l = label();
    for (const Case &c : cases) {
        // Takes the node itself and not a path, since one of the rows comes from the second file.
        widget->setNode(QZOVffXNode(c.shown), 0, nullptr, nullptr);
        l->showExpander(c.name);
        EXPECT_EQ(l->path(), QByteArray(c.path));
        EXPECT_EQ(l->text(), QString::fromLatin1(c.mark)) << c.path;
        // Only the "-" label is disabled; both other marks stand for something a click can do.
        EXPECT_EQ(l->isEnabled(), c.mark[0] != '-') << c.path;
        EXPECT_EQ(l->kind(), QZOVffLabel::Expander);
    }
    // A "-" label reused for another kind takes clicks again.
    l->showChildName("Struct");
    EXPECT_TRUE(l->isEnabled());
}

TEST_F(GrowTest, AMissingChildThatCanBeGrownIsMarkedAsStar)
{
    // Declared before the widget and the label, so it is destroyed after them. The label in turn
    // goes before its parent widget, which therefore never tries to delete an object on the stack.
    GrowFile file;
    auto *branch = new GrowBranch(&file, "B");
    QZOVffWidget widget;
    widget.setNode(QZOVffXNode(branch), 0, nullptr, nullptr);
    QZOVffLabel l(&widget);
    l.showExpander("missing");
    EXPECT_EQ(l.text(), QStringLiteral("*"));
    EXPECT_TRUE(l.isEnabled());
    // There is no node at the missing path, so the branch above it is asked, and it is given the
    // full path of the child.
    EXPECT_EQ(branch->asked, QByteArray("/B/missing"));
    branch->grows = false;
    // The same call on the same label has to ask again: an answer remembered from the first time
    // would leave the star in place.
    l.showExpander("missing");
    EXPECT_EQ(l.text(), QStringLiteral("-"));
    EXPECT_FALSE(l.isEnabled());
}

TEST_F(LabelTest, LabelsLightUpWhileTheSelectionCoversThem)
{
    // Index 3 is lit by the ranges 2..4 and 3..3 but not by 4..5. Selecting the whole node lights
    // its header and not its items, and the path "/OTF/TDEntry#3" does not light the index label
    // either. An expander lights up for its item's range as well as for its own path. Paths must
    // match in full: "unitsPerE" does not light "unitsPerEm".
    struct Case {
        const char *shown;
        std::function<void(QZOVffLabel *)> set;
        QZOVffSelection sel;
        bool selected;
    } cases[] = {
        {"/OTF/TDEntry", [](QZOVffLabel *l) { l->showIndex(3); }, {"/OTF/TDEntry", 2, 4}, true},
        {"/OTF/TDEntry", [](QZOVffLabel *l) { l->showIndex(3); }, {"/OTF/TDEntry", 3, 3}, true},
        {"/OTF/TDEntry", [](QZOVffLabel *l) { l->showIndex(3); }, {"/OTF/TDEntry", 4, 5}, false},
        {"/OTF/TDEntry", [](QZOVffLabel *l) { l->showIndex(3); }, {"/OTF/TDEntry"}, false},
        {"/OTF/TDEntry", [](QZOVffLabel *l) { l->showIndex(3); }, {"/OTF/TDEntry#3"}, false},
        {"/OTF/TDEntry", [](QZOVffLabel *l) { l->showExpander("#3/tag"); }, {"/OTF/TDEntry", 2, 4}, true},
        {"/OTF/TDEntry", [](QZOVffLabel *l) { l->showExpander("#3/tag"); }, {"/OTF/TDEntry#3/tag"}, true},
        {"/OTF/TDEntry", [](QZOVffLabel *l) { l->showExpander("#3/tag"); }, {"/OTF/TDEntry", 5, 6}, false},
        {"/OTF/TDEntry", [](QZOVffLabel *l) { l->showHeaderName("tag"); }, {"/OTF/TDEntry"}, true},
        {"/OTF/TDEntry", [](QZOVffLabel *l) { l->showHeaderName("tag"); }, {"/OTF/TDEntry", 1, 1}, false},
        {"/OTF/head/Struct", [](QZOVffLabel *l) { l->showChildName("unitsPerEm"); },
         {"/OTF/head/Struct/unitsPerEm"}, true},
        {"/OTF/head/Struct", [](QZOVffLabel *l) { l->showChildName("unitsPerEm"); },
         {"/OTF/head/Struct/unitsPerE"}, false},
        {"/OTF/head/Struct", [](QZOVffLabel *l) { l->showChildName("unitsPerEm"); }, {"/OTF/head/Struct"}, false},
        {"/OTF/head/Struct", [](QZOVffLabel *l) { l->showExpander("unitsPerEm"); },
         {"/OTF/head/Struct/unitsPerEm"}, true},
    };
    QZOVffLabel *l = label();
    // A fixed width makes sure that the pixel tested below lies inside the label, whatever its
    // text.
    l->resize(20, l->height());
    for (const Case &c : cases) {
        show(c.shown);
        c.set(l);
        widget->setSelection(c.sel);
        EXPECT_EQ(l->isSelected(), c.selected) << l->path().constData() << " in " << c.sel.nodepath() << " "
                                               << c.sel.first() << ".." << c.sel.last();
        QImage image(l->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        l->render(&image);
        // isSelected() is only the state; the rendered pixel near the corner shows that painting
        // follows it.
        EXPECT_EQ(image.pixelColor(1, 1) == QColor(Qt::yellow), c.selected) << l->path().constData();
    }
}

TEST_F(LabelTest, ClicksSelectRowsAndItems)
{
    show("/OTF/head/Struct");
    QZOVffLabel *name = label();
    name->showChildName("unitsPerEm");
    QZOVffLabel *header = label();
    header->showColumnTitle(1);
    click(name);
    EXPECT_EQ(selection(), QZOVffSelection("/OTF/head/Struct/unitsPerEm"));
    click(name);
    EXPECT_FALSE(selection().hasNodepath()) << "a second click clears";
    // The third click selects the row again, so the context menu opens on a selected row. If the
    // menu event toggled like a click, the row would be cleared.
    click(name);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), name->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(name, &menu);
    EXPECT_EQ(selection(), QZOVffSelection("/OTF/head/Struct/unitsPerEm")) << "the menu keeps the row";
    // A header stands for the whole node, so the selection moves from the child to its parent.
    click(header);
    EXPECT_EQ(selection(), QZOVffSelection("/OTF/head/Struct"));

    show("/OTF/TDEntry");
    QZOVffLabel *two = label();
    two->showIndex(2);
    QZOVffLabel *five = label();
    five->showIndex(5);
    QZOVffLabel *type = label();
    // The label shows the type of a field inside item 5. In a list a click selects the item, so it
    // gives the range 5..5 and not the path of the field.
    type->showTypeName(node("/OTF/TDEntry#5/tag"));
    click(two);
    EXPECT_EQ(selection(), QZOVffSelection("/OTF/TDEntry", 2, 2));
    // Shift extends the selection from the item already chosen: 2 and a click on 5 give 2..5.
    click(five, Qt::ShiftModifier);
    EXPECT_EQ(selection(), QZOVffSelection("/OTF/TDEntry", 2, 5));
    // Item 5 is already part of 2..5, yet a plain click narrows the selection to 5..5. Only the
    // next click, on exactly what is selected, clears it.
    click(type);
    EXPECT_EQ(selection(), QZOVffSelection("/OTF/TDEntry", 5, 5));
    click(type);
    EXPECT_FALSE(selection().hasNodepath());
    // This header was set while the widget showed the Struct node. It now selects "/OTF/TDEntry",
    // so the click uses the node shown at present.
    click(header);
    EXPECT_EQ(selection(), QZOVffSelection("/OTF/TDEntry"));
}

TEST_F(LabelTest, ExpanderClicksToggleTheSqueezeIn)
{
    // The tree starts at the node shown and has no children yet. The first click adds the child's
    // path and the second takes it out again.
    QZOVffSqueezeInTree tree(nullptr, "/OTF/head");
    show("/OTF/head", &tree);
    QZOVffLabel *l = label();
    l->showExpander("Struct");
    click(l);
    EXPECT_TRUE(hasSqueezeChild(&tree, "/OTF/head/Struct"));
    // The same label is clicked again, so it has to outlive the change to the tree made by its
    // first click.
    click(l);
    EXPECT_FALSE(hasSqueezeChild(&tree, "/OTF/head/Struct"));
    EXPECT_FALSE(selection().hasNodepath()) << "expanders select nothing";
}

// Labels can have a plain widget as parent. With no node widget there is no selection to read or
// change, and click() has to cope with that for each kind.
TEST_F(FontTest, LabelsOutsideANodeWidgetNeverLightUpAndIgnoreClicks)
{
    QWidget parent;
    QZOVffLabel l(&parent);
    EXPECT_EQ(l.nodeWidget(), nullptr);
    // With no node to start from, the base path is empty and the names give "/x" and "#2". The
    // value label takes its path from the node it is handed.
    struct {
        std::function<void()> set;
        const char *path;
    } cases[] = {
        {[&] { l.showChildName("x"); }, "/x"},
        {[&] { l.showIndex(2); }, "#2"},
        {[&] { l.showExpander("x"); }, "/x"},
        {[&] { l.showValueText(node("/OTF/head/Struct/macStyle")); }, "/OTF/head/Struct/macStyle"},
    };
    for (const auto &c : cases) {
        c.set();
        EXPECT_EQ(l.path(), QByteArray(c.path));
        EXPECT_FALSE(l.isSelected());
        EXPECT_EQ(l.node(), nullptr);
        // Called directly and not through mouse events, once with both flags off and once with
        // both on.
        l.click(false, false);
        l.click(true, true);
    }
    // The last case left a value label behind. Its text is the one for a null node although a real
    // node was passed in, which agrees with node() being null above.
    EXPECT_EQ(l.text(), dictValueText(nullptr));
}
