/*
 * Checks the table view of a node against the node model, in both directions. An editor on a
 * record builds one row for each child, an editor on a list one row for each item. Typing into a
 * cell writes the node, and changes in the model come back as an update of one cell or a rebuild
 * of the table. Expected texts are mostly read from the model, and captured standard output shows
 * which notes or errors an edit caused. Selection, double clicks and fixup are checked through the
 * editor's signals and the list's own record of calls.
 */
#include "cellfixtures.h"
#include "appfixture.h"
#include "nodefixtures.h"
#include "qzovfffile.h"
#include "qzovfflist.h"
#include "qzovffotf.h"
#include "qzovffotfnodedict.h"
#include "qzovfftableeditor.h"
#include "qzovffvalue.h"
#include "qzovnodetypes.h"
#include "qzovffnodedictionary.h"
#include "realfonts.h"

#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>


namespace {



// Every column needs a header item, since the text is read from it directly.
QStringList headers(QTableWidget *t)
{
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c)
        out << t->horizontalHeaderItem(c)->text();
    return out;
}

QString textAt(QTableWidget *t, int row, int column)
{
    QTableWidgetItem *i = t->item(row, column);
    return i ? i->text() : QStringLiteral("<none>");
}

// A missing cell counts as not editable, so a check for true also proves that the cell exists.
bool editable(QTableWidget *t, int row, int column)
{
    QTableWidgetItem *i = t->item(row, column);
    return i && (i->flags() & Qt::ItemIsEditable);
}

// Gives 0 for a missing cell and for an item of another class. The tests expect 1 for row numbers,
// 2 for values, 3 for comments and descriptions, 4 for a child that is no value, 6 for types and 7
// for names.
int kindAt(QTableWidget *t, int row, int column)
{
    auto *i = dynamic_cast<QZOVffTableEditorItem *>(t->item(row, column));
    return i ? i->kind() : 0;
}

// Works on record tables, where column 1 holds the name. The first match wins, and -1 means there
// is none.
int rowNamed(QTableWidget *t, const QString &name)
{
    for (int r = 0; r < t->rowCount(); ++r)
        if (textAt(t, r, 1) == name)
            return r;
    return -1;
}

// A hand-built file:
//   /N  { a = 1, b = 2, sub { a = 3 } }
//   /N2 { a = 4 }
//   /L  list of (tag, value) items, /L2 another, /E an empty one
class HandFile : public QZOVffFile
{
public:
    explicit HandFile(int access = 3) : QZOVffFile(QStringLiteral("/fonts/hand.otf"), access)
    {
        setLoaded(true);
        new TestBranch(this, "N", [](TestBranch *n) {
            n->keep<QZOVffValue>("a", 10, 1, false, "a");
            n->keep<QZOVffValue>("b", 10, 2, false, "b");
            n->keep<TestBranch>("sub", "sub", [](TestBranch *s) { s->keep<QZOVffValue>("a", 10, 3, false, "a"); });
        });
        new TestBranch(this, "N2", [](TestBranch *n) { n->keep<QZOVffValue>("a", 10, 4, false, "a"); });
        // The lists get pointers to the vectors below, which therefore have to live in the file
        // object along with them. Items are stored back there, so a test can compare the vector
        // with what the table shows.
        list = new TestList(this, "L", &items);
        list2 = new TestList(this, "L2", &items2);
        empty = new TestList(this, "E", &none);
    }
    std::vector<TestRecord> items{{1, 10}, {2, 20}, {3, 30}};
    std::vector<TestRecord> items2{{7, 70}, {8, 80}};
    std::vector<TestRecord> none;
    TestList *list, *list2, *empty;
};

// Gives null if the editor has no widget or one that is no table, so tests check the result before
// they use it.
struct TableEditor : DictionaryTest {
    static QTableWidget *tableOf(QZOVffTableEditor &editor) { return qobject_cast<QTableWidget *>(editor.widget()); }
};

} // namespace

TEST_F(TableEditor, HeadShowsAsARecordTable)
{
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kLiberationMono), 1);
    QZOVffTableEditor editor(&file, "/OTF/head/Struct");
    // The table exists only after the edit type is set, so tableOf comes after this.
    editor.setEditType(EditTable);
    QTableWidget *table = tableOf(editor);
    ASSERT_NE(qobject_cast<QZOVffEditorStructTable *>(table), nullptr);
    EXPECT_EQ(headers(table), (QStringList{"Type", "Name", "Value", "Comment"}));
    EXPECT_FALSE(table->verticalHeader()->isVisible());
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::NoSelection);
    QZOVffNode *head = file.findNode("/OTF/head/Struct");
    const QList<QZOVffNode *> children = head->childNodes(3);
    // The loop below reads children by row number, so the counts have to agree first.
    ASSERT_EQ(table->rowCount(), children.size());
    for (int r = 0; r < table->rowCount(); ++r) {
        QZOVffNode *c = children[r];
        EXPECT_EQ(textAt(table, r, 0), dictTypeName(c));
        EXPECT_EQ(textAt(table, r, 1), QString::fromLatin1(c->name()));
        EXPECT_EQ(textAt(table, r, 2), file.valueText(c->nodePath().constData()));
        EXPECT_EQ(textAt(table, r, 3), dictValueText(c));
        EXPECT_EQ(kindAt(table, r, 0), 6);
        EXPECT_EQ(kindAt(table, r, 1), 7);
        EXPECT_EQ(kindAt(table, r, 2), 2);
        EXPECT_EQ(kindAt(table, r, 3), 3);
        // A read-only file has no editable cell.
        for (int col = 0; col < 4; ++col)
            EXPECT_FALSE(editable(table, r, col)) << r << "," << col;
    }
    // The loop compares the table with the model only. These two fixed texts also tie it to known
    // content of the font.
    EXPECT_EQ(textAt(table, rowNamed(table, "unitsPerEm"), 2), QStringLiteral("2048"));
    EXPECT_EQ(textAt(table, rowNamed(table, "unitsPerEm"), 0), QStringLiteral("USHORT"));

    // The table node above shows its record as a child that is no value.
    QZOVffTableEditor above(&file, "/OTF/head");
    above.setEditType(EditTable);
    QTableWidget *t = tableOf(above);
    ASSERT_EQ(t->rowCount(), 1);
    EXPECT_EQ(textAt(t, 0, 1), QStringLiteral("Struct"));
    EXPECT_EQ(kindAt(t, 0, 2), 4);
    EXPECT_EQ(textAt(t, 0, 2), dictNodeLabel(file.findNode("/OTF/head/Struct")));
    quiet.take();
}

TEST_F(TableEditor, TheDirectoryShowsAsAListTable)
{
    StdoutCapture quiet;
    QTemporaryDir dir;
    // Writable file, read-only list: still no editable cell.
    QZOVffOTF file(writableCopy(dir, kFreeSerif, QStringLiteral("b.otf")));
    QZOVffTableEditor editor(&file, "/OTF/TDEntry");
    editor.setEditType(EditTable);
    QTableWidget *table = tableOf(editor);
    ASSERT_NE(qobject_cast<QZOVffEditorListTable *>(table), nullptr);
    EXPECT_EQ(headers(table), (QStringList{"#", "tag", "checkSum", "offset", "length", "Description"}));
    EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::ExtendedSelection);
    const int tables = file.intValue("/OTF/TDHeader/numTables");
    ASSERT_EQ(table->rowCount(), tables);
    for (int r = 0; r < tables; ++r) {
        EXPECT_EQ(textAt(table, r, 0), QString::number(r));
        EXPECT_EQ(kindAt(table, r, 0), 1);
        // The header text doubles as the field name: row 3 under "tag" is compared with the node
        // "/OTF/TDEntry#3/tag". Columns 1 to 4 are the fields, between the row number and the
        // description.
        const QByteArray item = "/OTF/TDEntry#" + QByteArray::number(r) + "/";
        for (int c = 1; c <= 4; ++c) {
            const QByteArray field = table->horizontalHeaderItem(c)->text().toLatin1();
            EXPECT_EQ(textAt(table, r, c), file.valueText((item + field).constData()));
            EXPECT_EQ(kindAt(table, r, c), 2);
            EXPECT_FALSE(editable(table, r, c));
        }
        EXPECT_EQ(kindAt(table, r, 5), 3);
    }
    quiet.take();
}

TEST_F(TableEditor, EditingACellWritesTheNodeAndShowsItsText)
{
    QTemporaryDir dir;
    StdoutCapture load;
    QZOVffOTF file(writableCopy(dir, kLiberationMono, QStringLiteral("a.ttf")));
    QZOVffTableEditor editor(&file, "/OTF/head/Struct");
    editor.setEditType(EditTable);
    QTableWidget *table = tableOf(editor);
    ASSERT_NE(table, nullptr);
    // Ends the capture of the loading output, so that the captures below hold only what an edit
    // prints.
    load.take();
    const int row = rowNamed(table, "unitsPerEm");
    ASSERT_GE(row, 0);
    EXPECT_TRUE(editable(table, row, 2));
    EXPECT_FALSE(editable(table, row, 1));
    // A writable file does not make every value editable: this field stays closed, and so does the
    // name column above.
    EXPECT_FALSE(editable(table, rowNamed(table, "indexToLocFormat"), 2));

    struct Case {
        const char *typed;
        const char *shown;
        int value;
        bool note;
    };
    // The cases run in order on one file. The second types what the first has left there, and the
    // third is 0x800 = 2048, which brings back the font's original value.
    const Case cases[] = {
        {"1000", "1000", 1000, true},
        // The same text again changes nothing and says nothing.
        {"1000", "1000", 1000, false},
        // Another notation of a number: the node's form comes back.
        {"0x800", "2048", 2048, true},
    };
    for (const Case &c : cases) {
        // The file stays changed after the first case, so a silent edit is checked against the
        // state before it and not against false.
        const bool wasChanged = file.isChanged();
        StdoutCapture out;
        // Setting the text of the item stands in for typing: the table reports the change and the
        // editor writes the node.
        table->item(row, 2)->setText(QString::fromLatin1(c.typed));
        const std::string said = out.take();
        EXPECT_EQ(textAt(table, row, 2), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(file.intValue("/OTF/head/Struct/unitsPerEm"), c.value) << c.typed;
        if (c.note) {
            EXPECT_EQ(said, "[NOTE] \"a.ttf\" has been changed at \"/OTF/head/Struct/unitsPerEm\".\n") << c.typed;
            EXPECT_TRUE(file.isChanged());
        } else {
            EXPECT_EQ(said, "") << c.typed;
            EXPECT_EQ(file.isChanged(), wasChanged);
        }
    }

    // A text the value refuses leaves it and puts its text back.
    StdoutCapture out;
    // 70000 is above 65535, the largest value of this field. The 2048 from the last case must
    // survive in both the node and the cell.
    table->item(row, 2)->setText(QStringLiteral("70000"));
    const std::string said = out.take();
    EXPECT_EQ(file.intValue("/OTF/head/Struct/unitsPerEm"), 2048);
    EXPECT_EQ(textAt(table, row, 2), QStringLiteral("2048"));
    EXPECT_EQ(said, "[ERROR] Node \"/OTF/head/Struct/unitsPerEm\" value 70000 out of range (0 - 65535).\n");
}

TEST_F(TableEditor, ListCellsWriteTheirItemsField)
{
    HandFile file;
    QZOVffTableEditor editor(&file, "/L");
    editor.setEditType(EditTable);
    QTableWidget *table = tableOf(editor);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(textAt(table, 1, 2), QStringLiteral("20"));
    EXPECT_TRUE(editable(table, 1, 2));
    StdoutCapture out;
    // Row 1 and column 2 lead to the field "value" of item 1, so the note names "/L#1/value".
    table->item(1, 2)->setText(QStringLiteral("-25"));
    EXPECT_EQ(out.take(), "[NOTE] \"hand.otf\" has been changed at \"/L#1/value\".\n");
    EXPECT_EQ(file.intValue("/L#1/value"), -25);
    file.list->unselectItem(); // stores the item back
    // The vector is compared only after the item has been let go. The cell must keep its text
    // then, although the list no longer holds that item.
    EXPECT_EQ(file.items[1].value, -25);
    EXPECT_EQ(textAt(table, 1, 2), QStringLiteral("-25"));

    // An empty list still has its columns.
    QZOVffTableEditor none(&file, "/E");
    none.setEditType(EditTable);
    QTableWidget *e = tableOf(none);
    ASSERT_NE(e, nullptr);
    // With no item to load, the headings can only come from the list itself.
    EXPECT_EQ(headers(e), (QStringList{"#", "tag", "value", "Description"}));
    EXPECT_EQ(e->rowCount(), 0);
}

TEST_F(TableEditor, ChangesBelowTheShownNodeReachOnlyTheirOwnCell)
{
    // Each change is made in the node model; the table shows what it heard.
    struct Case {
        const char *shown;
        const char *changed;
        const char *text;
        int row;
        int column;
        const char *cell; // the text of (row, column) afterwards
    };
    // Each case starts from a new file, so an untouched cell still shows its first value: 1 for
    // /N/a and 2 for the tag of item 1 in /L. The changed paths that must not reach the table
    // resemble the shown one, as a comparison of names or of path beginnings alone would take them
    // for it.
    const Case cases[] = {
        {"/N", "/N/a", "11", 0, 2, "11"},
        // A deeper node of the same name as a row is another node.
        {"/N", "/N/sub/a", "33", 0, 2, "1"},
        // A sibling whose name begins with the shown node's name.
        {"/N", "/N2/a", "44", 0, 2, "1"},
        {"/L", "/L#2/tag", "9", 2, 1, "9"},
        {"/L", "/L2#1/tag", "9", 1, 1, "2"},
        {"/L", "/L#1/value", "21", 1, 2, "21"},
    };
    for (const Case &c : cases) {
        HandFile file;
        QZOVffTableEditor editor(&file, c.shown);
        editor.setEditType(EditTable);
        QTableWidget *table = tableOf(editor);
        ASSERT_NE(table, nullptr) << c.shown;
        // Kept so that the end of the loop can tell an updated item from a new one.
        QTableWidgetItem *before = table->item(c.row, c.column);
        StdoutCapture out;
        file.setValueText(c.changed, QString::fromLatin1(c.text), true);
        out.take();
        EXPECT_EQ(file.valueText(c.changed), QString::fromLatin1(c.text)) << c.changed;
        EXPECT_EQ(textAt(table, c.row, c.column), QString::fromLatin1(c.cell)) << c.shown << " " << c.changed;
        // One cell is touched, the table is not rebuilt.
        EXPECT_EQ(table->item(c.row, c.column), before) << c.changed;
    }
}

TEST_F(TableEditor, AChangeOfTheShownNodeOrAnAncestorRebuildsAndTakesTheFocus)
{
    // "/" is an ancestor of the shown node and "/N" the node itself. "/L#1" names an item of the
    // shown list without a field, and that also rebuilds the whole table.
    for (const char *changed : {"/N", "/", "/L#1"}) {
        HandFile file;
        QWidget host;
        const char *shown = QByteArray(changed).startsWith("/L") ? "/L" : "/N";
        QZOVffTableEditor editor(&file, shown);
        editor.setParentWidget(&host, 0);
        editor.setEditType(EditTable);
        editor.show();
        host.show();
        host.activateWindow();
        // A widget has the focus only while its window is active, so the focus checks below depend
        // on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        // It lives on the stack but has host as its parent. Being declared later, it is destroyed
        // first and leaves host, which would otherwise delete it.
        QWidget other(&host);
        other.setFocusPolicy(Qt::StrongFocus);
        other.show();
        other.setFocus();
        // The test starts with the focus elsewhere and no current editor, so both can only come
        // from the rebuild.
        editor.clearFocus();
        ASSERT_EQ(QZOVffEditor::currentEditor(), nullptr);
        QTableWidget *table = tableOf(editor);
        // A rebuilt table has new items, which may take the freed addresses
        // of the old ones: a mark on the old item tells them apart.
        const int mark = Qt::UserRole + 77;
        ASSERT_NE(table->item(0, 2), nullptr);
        table->item(0, 2)->setData(mark, true);
        StdoutCapture out;
        // No value is altered here. The table gets only the notice of a change at this path, and
        // that alone has to cause the rebuild.
        file.findNode(changed)->setChanged(changed);
        out.take();
        ASSERT_NE(table->item(0, 2), nullptr) << changed;
        EXPECT_FALSE(table->item(0, 2)->data(mark).toBool()) << changed;
        EXPECT_TRUE(table->hasFocus()) << changed;
        EXPECT_EQ(QZOVffEditor::currentEditor(), &editor) << changed;
    }
}

TEST_F(TableEditor, SelectingRowsSelectsItemsAndSpansTheFirstRange)
{
    HandFile file;
    QZOVffTableEditor editor(&file, "/L");
    editor.setEditType(EditTable);
    QTableWidget *table = tableOf(editor);
    // Listening starts after the table is built, so that only the selections made below are
    // counted.
    NodeSignals heard(&editor);
    EXPECT_EQ(editor.selection(), QZOVffSelection("/L", -1, -1));

    table->selectRow(1);
    // A single row selects that item in the model too: the signal carries "/L#1" and the list
    // makes item 1 its current one.
    ASSERT_EQ(heard.selected.size(), 1);
    EXPECT_EQ(heard.selected.last().first, &file);
    EXPECT_EQ(heard.selected.last().second, QByteArray("/L#1"));
    EXPECT_EQ(file.list->currentIndex(), 1);
    EXPECT_EQ(editor.selection(), QZOVffSelection("/L", 1, 1));

    table->clearSelection();
    // The range covers all columns of rows 1 and 2. Two items cannot both be current, so the
    // signal names the list, the list lets its item go, and only the selection keeps the span 1 to
    // 2.
    table->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, table->columnCount() - 1), true);
    EXPECT_EQ(heard.selected.last().second, QByteArray("/L"));
    EXPECT_FALSE(file.list->hasCurrentItem());
    EXPECT_EQ(editor.selection(), QZOVffSelection("/L", 1, 2));

    // The struct table selects nothing and says nothing.
    QZOVffTableEditor record(&file, "/N");
    record.setEditType(EditTable);
    NodeSignals quiet(&record);
    // The record table has the mode NoSelection, so selecting a row has no effect and the
    // selection remains the node without a range.
    tableOf(record)->selectRow(0);
    EXPECT_TRUE(quiet.selected.isEmpty());
    EXPECT_EQ(record.selection(), QZOVffSelection("/N", -1, -1));
}

TEST_F(TableEditor, DoubleClicksAskForEditorsOfNodesThatAreNoValues)
{
    struct Case {
        const char *shown;
        int row;
        int column;
        const char *taken; // null: nothing asked
    };
    // A cell that belongs to no child, such as column 0, the description or row -1, asks for the
    // shown node itself. The value cell of row 2 in /N stands for sub, which is no value, so its
    // own path is asked for.
    const Case cases[] = {
        {"/N", 0, 0, "/N"},
        {"/N", -1, 2, "/N"},
        {"/N", 0, 2, nullptr},     // a value is edited in place
        {"/N", 2, 2, "/N/sub"},
        {"/L", 1, 0, "/L"},
        {"/L", 1, 3, "/L"},        // the description column
        {"/L", 1, 1, nullptr},
    };
    for (const Case &c : cases) {
        HandFile file;
        QZOVffTableEditor editor(&file, c.shown);
        editor.setEditType(EditTable);
        NodeSignals heard(&editor);
        auto *table = qobject_cast<QZOVffEditorTable *>(editor.widget());
        ASSERT_NE(table, nullptr);
        // Called directly in place of a mouse event, which also allows row -1, where no cell could
        // be clicked.
        table->tellNode(c.row, c.column);
        if (!c.taken) {
            EXPECT_TRUE(heard.taken.isEmpty()) << c.shown << " " << c.row << "," << c.column;
            continue;
        }
        ASSERT_EQ(heard.taken.size(), 1) << c.shown << " " << c.row << "," << c.column;
        EXPECT_EQ(heard.taken[0].first, &file);
        EXPECT_EQ(heard.taken[0].second, QByteArray(c.taken));
    }
}

TEST_F(TableEditor, FixupLeavesTheRootAloneAndRebuiltEmptyTablesGoAway)
{
    HandFile file;
    QZOVffTableEditor tree(&file, "/");
    tree.setEditType(EditTable);
    // fixup works on the node that is selected here and not on the one the editor shows. With the
    // root selected it prints nothing and leaves the file unchanged.
    tree.setNodeSelected("/");
    StdoutCapture out;
    tree.fixup(5);
    EXPECT_EQ(out.take(), "");
    EXPECT_FALSE(file.isChanged());
    tree.setNodeSelected("/L");
    StdoutCapture out2;
    tree.fixup(5);
    EXPECT_EQ(out2.take(), "[NOTE] \"hand.otf\" has been changed at \"/L\".\n");
    // The list has recorded exactly one call, so the fixup made with the root selected did not
    // reach it.
    EXPECT_EQ(file.list->calls, (std::vector<std::string>{"fixup 5"}));

    // The shown node goes away: the table empties, the next build drops it.
    QTemporaryDir dir;
    StdoutCapture quiet;
    QZOVffOTF font(writableCopy(dir, kFreeSerif, QStringLiteral("b.otf")));
    QZOVffTableEditor editor(&font, "/OTF/FFTM");
    editor.setEditType(EditTable);
    QTableWidget *table = tableOf(editor);
    ASSERT_NE(table, nullptr);
    // Removing the node the editor shows empties the table at once, but the widget itself remains,
    // and the two counts can still be read from it.
    ASSERT_TRUE(font.removeSelection(QZOVffSelection("/OTF/FFTM"), 1, true));
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(table->columnCount(), 0);
    quiet.take();
    StdoutCapture out3;
    // The next build finds no node and leaves the editor without a widget, so the table pointer
    // from above is not used after this call.
    editor.makeWidget();
    EXPECT_EQ(editor.widget(), nullptr);
    EXPECT_EQ(out3.take(), "");
}
