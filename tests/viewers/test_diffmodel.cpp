/*
 * Checks how font records are compared side by side, from the model through the mediator to the
 * table view's delegate. Each test makes references into the node trees of open files or of small
 * built trees and hands them over with setNodes; each reference becomes a column, and a
 * description column follows the last. The first column is what the later ones are coloured
 * against. Edits travel from the model to the node, so the tests read the result back from both
 * sides.
 */
#include "fontdicttest.h"
#include "difffixtures.h"
#include "fontcopies.h"
#include "nodefixtures.h"
#include "qzovffdiffmodel.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffotfnodedict.h"
#include "realfonts.h"

#include <QBrush>
#include <QLineEdit>
#include <QPalette>
#include <QSignalSpy>
#include <QTableView>
#include <QTextEdit>

#include <memory>

namespace {

// Copies under different names start with equal values but are separate files, so one can be
// edited while the other keeps the value to compare with.
struct DiffModelTest : FontDictionaryTest {
    // A writable copy of LiberationMono under its own name.
    QString copyOf(const char *name) { return writableCopy(dir, kLiberationMono, name); }
};

// The path is relative to the node of font 0, so callers write "head/Struct" without any prefix
// for the font.
QZOVffXNode tableOf(QZOVffOTF &file, const char *table)
{
    QZOVffXNode ref(QZOVffOTF::fontNodeOf(&file, 0));
    ref.setChildPath(table);
    return ref;
}

// Finds a row by its vertical header, so the tests don't depend on the order of a record's fields.
// A missing name gives -1, which must be ruled out before the result is used as a row.
int rowOf(const QZOVffDiffModel &model, const char *name)
{
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.headerData(r, Qt::Vertical).toString() == QLatin1String(name))
            return r;
    return -1;
}

} // namespace

TEST_F(DiffModelTest, EqualRecordsAreGreenAndAnEditedValueTurnsRedInItsColumnOnly)
{
    QZOVffOTF first(copyOf("a.ttf"));
    QZOVffOTF second(copyOf("b.ttf"));
    QZOVffDiffModel model;
    model.setNodes({tableOf(first, "head/Struct"), tableOf(second, "head/Struct")});
    // Two value columns and the description.
    ASSERT_EQ(model.columnCount(), 3);
    const int revision = rowOf(model, "fontRevision");
    ASSERT_GE(revision, 0);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Description"));
    EXPECT_TRUE(model.headerData(1, Qt::Horizontal).toString().endsWith(QStringLiteral("b.ttf")));
    for (int r = 0; r < model.rowCount(); ++r) {
        // The first column has nothing before it to be compared with, so it keeps the plain
        // background even though its values equal those of the second.
        EXPECT_EQ(colour(model, r, 0), 'B') << r;
        EXPECT_EQ(colour(model, r, 1), 'G') << model.headerData(r, Qt::Vertical).toString().toStdString();
        EXPECT_EQ(colour(model, r, 2), 'B') << r;
    }
    EXPECT_FALSE(model.data(model.index(revision, 2)).toString().isEmpty());

    // An edit through the model: the node changes and the row is announced.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(model.flags(model.index(revision, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.setData(model.index(revision, 1), QStringLiteral("3.5")));
    // The expected text comes from the node and not from the typed "3.5", because the node decides
    // how its number is written.
    EXPECT_EQ(model.data(model.index(revision, 1)).toString(), tableOf(second, "head/Struct/fontRevision").valueText());
    EXPECT_NE(model.data(model.index(revision, 1)), model.data(model.index(revision, 0)));
    // One edit may announce more than once; what counts is that the last announcement names the
    // edited row.
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), revision);
    for (int r = 0; r < model.rowCount(); ++r)
        EXPECT_EQ(colour(model, r, 1), r == revision ? 'R' : 'G') << r;
    // The description column belongs to no node, so it refuses writes and offers no flags.
    EXPECT_FALSE(model.setData(model.index(revision, 2), QStringLiteral("x")));
    EXPECT_EQ(model.flags(model.index(revision, 2)), Qt::NoItemFlags);

    // The index of a node is its cell; a node outside the columns has none.
    EXPECT_EQ(model.indexOfNode(tableOf(second, "head/Struct/fontRevision")), model.index(revision, 1));
    // This node exists in the same file, but it lies in another table than the compared record.
    EXPECT_FALSE(model.indexOfNode(tableOf(second, "hhea/Struct/ascender")).isValid());

    // Closing a file drops its column.
    QZOVffDiffModel three;
    // Held by pointer so that the file can be closed while the model still refers to it. It sits
    // in the middle, so its removal has to move the column behind it.
    auto closing = std::make_unique<QZOVffOTF>(copyOf("c.ttf"));
    three.setNodes({tableOf(first, "head/Struct"), tableOf(*closing, "head/Struct"), tableOf(second, "head/Struct")});
    ASSERT_EQ(three.nodeCount(), 3);
    closing.reset();
    EXPECT_EQ(three.nodeCount(), 2);
    // The edited second file has moved from column 2 to column 1 and is still compared with the
    // first. The row number found in the other model holds here because both show the same record.
    EXPECT_EQ(colour(three, revision, 1), 'R');
}

TEST_F(DiffModelTest, MissingTablesAreHatchedAndAMissingFirstTableGivesTheWindowBrush)
{
    // hhea's bytes make a valid 'vhea' of the same layout.
    const QString withVhea =
        fontWithTable(dir, kLiberationMono, "vhea.ttf", tagVhea, tableOf(QString::fromLatin1(kLiberationMono), tagHhea));
    QZOVffOTF vertical(withVhea);
    QZOVffOTF plain(copyOf("plain.ttf"));
    struct Case {
        const char *what;
        QZOVffOTF *first, *second;
        char firstColumn, secondColumn;
    } cases[] = {
        {"second lacks the table", &vertical, &plain, 'B', 'H'},
        {"first lacks the table", &plain, &vertical, 'H', 'W'},
    };
    // The same two fonts are compared in both orders, so only the position of the missing table
    // differs between the cases.
    for (const Case &c : cases) {
        QZOVffDiffModel model;
        model.setNodes({tableOf(*c.first, "vhea/Struct"), tableOf(*c.second, "vhea/Struct")});
        ASSERT_GT(model.rowCount(), 5) << c.what << ": the row names come from the font with the table";
        for (int r = 0; r < model.rowCount(); ++r) {
            EXPECT_EQ(colour(model, r, 0), c.firstColumn) << c.what;
            // With the table missing from the first font there is no value to compare with, so the
            // second column is neither green nor red.
            EXPECT_EQ(colour(model, r, 1), c.secondColumn) << c.what;
        }
        // Only the first case has 'H' in the second column, giving 1; in the other case the
        // hatched column is the first, giving 0.
        const int missing = c.secondColumn == 'H' ? 1 : 0;
        // A missing value is an invalid QVariant, not an empty string, and its cell can't be
        // selected or edited.
        EXPECT_EQ(model.data(model.index(0, missing)), QVariant()) << c.what;
        EXPECT_EQ(model.flags(model.index(0, missing)), Qt::NoItemFlags) << c.what;
    }
    // No compared font has the record: no rows at all.
    QZOVffDiffModel none;
    // Table tags have four characters, hence the space after CFF. LiberationMono has no such
    // table, so only the columns remain: one for the node and one for the description.
    none.setNodes({tableOf(plain, "CFF /FontInfo")});
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_EQ(none.columnCount(), 2);
}

TEST_F(DiffModelTest, ListsGiveOneRowPerItemAndNameAndSubRecordsAreYellow)
{
    // Tree a keeps three items and b has two. The first items agree, and in the second only the
    // value 21 differs.
    TestTree a, b;
    a.items.resize(3);
    b.items = {{1, 10}, {2, 21}};
    auto listOf = [](TestTree &t) {
        QZOVffXNode ref;
        ref.setPath(&t.root, "/font/List");
        return ref;
    };
    QZOVffDiffModel model;
    model.setNodes({listOf(a), listOf(b)});
    // The longest list sets the length: three items against two gives 3, and with two fields per
    // item 3 * 2 = 6 rows.
    ASSERT_EQ(model.listLength(), 3);
    ASSERT_EQ(model.rowCount(), 6);
    const char *headers[] = {"#0/tag", "#0/value", "#1/tag", "#1/value", "#2/tag", "#2/value"};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(model.headerData(r, Qt::Vertical).toString(), QLatin1String(headers[r]));
    const QPalette p = QApplication::palette();
    EXPECT_EQ(model.data(model.index(0, 0), Qt::BackgroundRole).value<QBrush>(), p.base());
    // The background alternates by item and not by row: rows 0 and 1 belong to item 0, and row 2
    // starts item 1.
    EXPECT_EQ(model.data(model.index(2, 0), Qt::BackgroundRole).value<QBrush>(), p.alternateBase());
    // Rows 0 to 2 agree, row 3 holds the differing value, and rows 4 and 5 belong to the item that
    // the second list lacks.
    const char expected[] = {'G', 'G', 'G', 'R', 'H', 'H'};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(colour(model, r, 1), expected[r]) << headers[r];
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), QStringLiteral("21"));
    QZOVffXNode item;
    item.setPath(&a.root, "/font/List#2/value");
    // Field 1 of item 2 is row 2 * 2 + 1 = 5, and tree a is column 0.
    EXPECT_EQ(model.indexOfNode(item), model.index(5, 0));

    // A record of records: its struct child counts children, yellow and selectable.
    TestTree c, d;
    auto fontOf = [](TestTree &t) {
        QZOVffXNode ref;
        ref.setPath(&t.root, "/font");
        return ref;
    };
    QZOVffDiffModel records;
    records.setNodes({fontOf(c), fontOf(d)});
    const int head = rowOf(records, "head");
    ASSERT_GE(head, 0);
    EXPECT_EQ(records.data(records.index(head, 0)).toString(), QStringLiteral("2 child nodes"));
    EXPECT_EQ(colour(records, head, 1), 'Y');
    // Unlike a value cell, the cell of a sub-record isn't editable, as it shows only a count.
    EXPECT_EQ(records.flags(records.index(head, 1)), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    const int list = rowOf(records, "List");
    // These trees keep their initial items, unlike the two resized above.
    EXPECT_EQ(records.data(records.index(list, 1)).toString(), QStringLiteral("4 list entries"));
}

TEST_F(DiffModelTest, TheTableViewEditsLongTextsInAWrappedEditorAndNumbersWithTheNodesValidator)
{
    QZOVffOTF first(copyOf("a.ttf"));
    QZOVffOTF second(copyOf("b.ttf"));
    QTableView view;
    QZOVffDiffModel model;
    QZOVffDiffMediator mediator;
    // The delegate is taken from the view further down, so the setup has to come first.
    mediator.setup(&model, &view);
    // Record 0 of LiberationMono's names is its copyright notice, a long text.
    auto names = [](QZOVffOTF &f) {
        QZOVffXNode ref(QZOVffOTF::fontNodeOf(&f, 0));
        ref.setChildPath("name/List");
        return ref;
    };
    mediator.setNodes({names(first), names(second)});
    const int string = rowOf(model, "#0/nameString");
    ASSERT_GE(string, 0);
    auto *delegate = qobject_cast<QZOVffDiffDelegate *>(view.itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QStyleOptionViewItem option;
    option.font = view.font();
    // The wrap width is computed from the font, so the option must carry the view's font for the
    // sizes to be comparable.
    const int w0 = QZOVffDiffDelegate::wrapWidth(option.font);
    const QSize wrapped = delegate->sizeHint(option, model.index(string, 0));
    EXPECT_EQ(wrapped.width(), w0);
    // The view is the editor's parent, but the pointer is destroyed first and the editor then
    // leaves its parent's child list, so it isn't deleted twice.
    std::unique_ptr<QWidget> editor(delegate->createEditor(&view, option, model.index(string, 1)));
    auto *text = qobject_cast<QTextEdit *>(editor.get());
    ASSERT_NE(text, nullptr);
    // The editor takes the size of the wrapped cell, so the text has the same room while it is
    // edited.
    EXPECT_EQ(text->size(), wrapped);
    delegate->setEditorData(text, model.index(string, 1));
    // Comparing with column 0 works only before the edit, while both copies still hold the same
    // notice.
    EXPECT_EQ(text->toPlainText(), model.data(model.index(string, 0)).toString());
    text->setPlainText(QStringLiteral("Edited notice"));
    delegate->setModelData(text, &model, model.index(string, 1));
    EXPECT_EQ(names(second).itemValueText(0, "nameString"), QStringLiteral("Edited notice"));
    EXPECT_EQ(colour(model, string, 1), 'R');

    const int nameID = rowOf(model, "#0/nameID");
    std::unique_ptr<QWidget> numberEditor(delegate->createEditor(&view, option, model.index(nameID, 1)));
    auto *line = qobject_cast<QLineEdit *>(numberEditor.get());
    ASSERT_NE(line, nullptr);
    // A short numeric field gets a single-line editor whose validator limits what can be typed.
    EXPECT_NE(line->validator(), nullptr);
    EXPECT_EQ(line->alignment(), Qt::AlignRight | Qt::AlignVCenter);

    // The reference names the whole list and no single cell, so the selection goes to the top row
    // of that font's column.
    mediator.selectOrigin(names(first));
    EXPECT_EQ(view.currentIndex(), model.index(0, 0));
}
