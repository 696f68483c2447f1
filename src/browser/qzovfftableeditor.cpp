/*
 * Shows one node of a file as a tree, a list table or a field table and carries edits in both
 * directions. makeWidget picks the widget by the kind of node and reuses one that fits. A user's
 * edit runs from cellChanged through changeFormat to writeBack, which stores the text in the file
 * and reads it back. A change in the file arrives at watchFormat, which updates single cells or
 * rebuilds the table. Code for lists shares the list node's one current item, so selectItem has to
 * come before an item's fields are read.
 */
#include "qzovfftableeditor.h"

#include "nodepath.h"
#include "qzovapplication.h"
#include "qzovclipboard.h"
#include "qzovclipring.h"
#include "qzovfffile.h"
#include "qzovfflist.h"
#include "qzovffvalue.h"
#include "qzovfftreeeditor.h"
#include "qzovmessage.h"
#include "qzovnodetypes.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStringList>
#include <climits>

namespace {

QByteArray childPath(const QByteArray &parent, const QByteArray &name)
{
    // The root path already ends in a slash: "/" and "a" give "/a", while "/a" and "b" give
    // "/a/b".
    return parent.endsWith('/') ? parent + name : parent + '/' + name;
}

// The part of path below ancestor; empty when path is ancestor itself.
QByteArray relativePath(const QByteArray &ancestor, const QByteArray &path)
{
    if (path.size() <= ancestor.size())
        return QByteArray();
    // Expects path to lie below ancestor and does not check it. "/a" and "/a/b/c" give "b/c"; for
    // the root, whose slash is part of its own path, one character is dropped and not two.
    return path.mid(ancestor.endsWith('/') ? ancestor.size() : ancestor.size() + 1);
}

// Whether a change at changed touches the shown node as a whole: the node
// itself or one of its ancestors. A list is the same node with or without its
// current item, and a shown node inside item n of a changed list is below it.
bool changeReachesShownNode(const QByteArray &changed, const QByteArray &shown)
{
    const QByteArray node = nodePathStripIndex(changed);
    if (node.isEmpty())
        return false;
    if (nodePathIsAtOrBelow(node.constData(), shown.constData()))
        return true;
    if (shown.size() > node.size() && shown.startsWith(node) && shown[node.size()] == '#') {
        qsizetype end = node.size() + 1;
        while (end < shown.size() && shown[end] >= '0' && shown[end] <= '9')
            ++end;
        // Takes the item index out of the shown path so that both paths can be compared as plain
        // ones. With "/a" changed and "/a#12/b" shown, the loop stops after "12" and leaves
        // "/a/b", which is below "/a".
        const QByteArray withoutItem = node + shown.mid(end);
        return nodePathIsAtOrBelow(node.constData(), withoutItem.constData());
    }
    return false;
}

} // namespace

QZOVffTableEditor::QZOVffTableEditor(QZOVffFile *fileNode, const QByteArray &nodePath, QObject *parent,
                                     const char *name)
    : QZOVffEditor(fileNode, nodePath, parent, name)
{
}

QZOVffSelection QZOVffTableEditor::selection()
{
    // A range of -1 to -1 stands for the node as a whole, without items.
    if (auto *tree = qobject_cast<QZOVffEditorTreeWidget *>(widget()))
        return QZOVffSelection(tree->selectedPath(), -1, -1);
    if (auto *table = qobject_cast<QZOVffEditorListTable *>(widget())) {
        const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
        if (ranges.isEmpty())
            return QZOVffSelection(nodePath(), -1, -1);
        // Row n shows item n, so rows serve directly as the item range. A selection holds a single
        // range, so of several separate blocks just the first one returned by Qt is used.
        return QZOVffSelection(nodePath(), ranges.first().topRow(), ranges.first().bottomRow());
    }
    return QZOVffEditor::selection();
}

void QZOVffTableEditor::makeWidget()
{
    beginMakeWidget();
    setWidgetKind(1);
    QZOVffNode *node = this->node();
    QZOVffFile *file = fileNode();
    if (node && file) {
        // The file node itself is shown as a tree, a list as a table of its items and any other
        // node as a table of its children.
        enum { Tree, List, Struct } needed = node == file ? Tree : isListNode(node) ? List : Struct;
        QWidget *current = widget();
        const bool fits = current
            && ((needed == Tree && qobject_cast<QZOVffEditorTreeWidget *>(current))
                || (needed == List && qobject_cast<QZOVffEditorListTable *>(current))
                || (needed == Struct && qobject_cast<QZOVffEditorStructTable *>(current)));
        // A widget of the wrong kind has to go before its successor is made. One that fits is
        // refilled instead and keeps its signal connections.
        if (current && !fits)
            deleteWidget();
        if (fits) {
            if (auto *tree = qobject_cast<QZOVffEditorTreeWidget *>(current))
                tree->rebuild();
            else if (auto *table = qobject_cast<QZOVffEditorTable *>(current))
                table->rebuild();
        } else if (needed == Tree) {
            auto *tree = new QZOVffEditorTreeWidget(this);
            setWidget(tree);
            // The tree is attached here, whereas the tables attach themselves in their base
            // constructor.
            attachWidget(parentWidget(), tree);
            connect(tree, &QZOVffEditorTreeWidget::selectNode, this, &QZOVffEditorInterface::selectNode);
            connect(tree, &QZOVffEditorTreeWidget::takeNode, this, &QZOVffEditorInterface::takeNode);
            connect(tree, &QZOVffEditorTreeWidget::focusChanged, this, &QZOVffEditor::updateFocus);
            // makeWidget can run many times for the same file; the unique connection keeps one
            // change of path from refilling the tree several times.
            connect(file, &QZOVffFile::filePathChanged, this, &QZOVffTableEditor::makeWidget, Qt::UniqueConnection);
        } else {
            QZOVffEditorTable *table = nullptr;
            if (needed == List)
                table = new QZOVffEditorListTable(this);
            else
                table = new QZOVffEditorStructTable(this);
            setWidget(table);
            // Connected after construction, so signals sent while the constructor fills the table
            // do not reach this editor.
            connect(table, &QZOVffEditorTable::selectNode, this, &QZOVffEditorInterface::selectNode);
            connect(table, &QZOVffEditorTable::takeNode, this, &QZOVffEditorInterface::takeNode);
            connect(table, &QZOVffEditorTable::focusChanged, this, &QZOVffEditor::updateFocus);
        }
    } else {
        deleteWidget();
    }
    // Reports a node for which no widget came about. Without a node an empty editor is the normal
    // result and no message is posted.
    if (!widget() && node)
        postMessage(tr("[ERROR] No table display for node \"%1\".").arg(QString::fromLatin1(node->nodePath())),
                    true);
    endMakeWidget();
}

void QZOVffTableEditor::setNoSelection()
{
    // Acts on the tree alone; a table keeps its selection.
    if (auto *tree = qobject_cast<QZOVffEditorTreeWidget *>(widget()))
        tree->clearSelection();
}

void QZOVffTableEditor::setNodeSelected(const char *path)
{
    if (auto *tree = qobject_cast<QZOVffEditorTreeWidget *>(widget()))
        tree->selectPath(QByteArray(path ? path : ""));
}

void QZOVffTableEditor::copy()
{
    copySelectionToRing(fileNode(), selection(), false);
}

void QZOVffTableEditor::cut()
{
    copySelectionToRing(fileNode(), selection(), true);
}

void QZOVffTableEditor::paste()
{
    QZOVffFile *file = fileNode();
    QZOVApplication *app = QZOVApplication::instance();
    if (!file || !app)
        return;
    // The current selection is the target of the paste, be it the tree's node, the list's rows or
    // the shown node.
    file->pasteClipboard(&app->currentClipboard(), selection(), 1, true);
}

void QZOVffTableEditor::create()
{
    if (QZOVffFile *file = fileNode())
        file->growSelection(selection(), 1, true);
}

void QZOVffTableEditor::fixup(int level)
{
    QZOVffFile *file = fileNode();
    if (!file)
        return;
    const QZOVffSelection sel = selection();
    // The root is left out, so a fixup needs a node below it to be selected.
    if (sel.path() == "/")
        return;
    file->touchSelection(sel, level, true);
}

QZOVffTableEditorItem::QZOVffTableEditorItem(int kind, const QString &text, bool editable)
    : QTableWidgetItem(text, QTableWidgetItem::UserType), m_kind(kind)
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        f |= Qt::ItemIsEditable;
    // Replaces Qt's default flags, which would let the user edit the cell. Type, name, label and
    // comment cells therefore stay read-only.
    setFlags(f);
}

QZOVffEditorTable::QZOVffEditorTable(QZOVffTableEditor *owner) : QTableWidget(nullptr), m_owner(owner)
{
    setShowGrid(true);
    setSortingEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
    verticalHeader()->hide();
    // The table is created without a parent and gets its place from the owner here, before a
    // subclass fills it.
    if (m_owner)
        m_owner->attachWidget(m_owner->parentWidget(), this);
    // cellChanged also fires when code sets a cell, not just after typing. Code that fills cells
    // must block the table's signals, or the fill would be written to the file as edits.
    connect(this, &QTableWidget::cellChanged, this, &QZOVffEditorTable::changeFormat);
    connect(this, &QTableWidget::cellDoubleClicked, this, qOverload<int, int>(&QZOVffEditorTable::tellNode));
    connect(this, &QTableWidget::itemSelectionChanged, this, &QZOVffEditorTable::editSelChanged);
    if (QZOVffFile *file = ownerFile())
        connect(file, qOverload<const char *>(&QZOVffFile::formatChanged), this, &QZOVffEditorTable::watchFormat);
}

QZOVffTableEditorItem *QZOVffEditorTable::cell(int row, int column) const
{
    // Null for an empty cell or one outside the table, so callers have to test the result.
    return dynamic_cast<QZOVffTableEditorItem *>(item(row, column));
}

QZOVffFile *QZOVffEditorTable::ownerFile() const
{
    return m_owner ? m_owner->fileNode() : nullptr;
}

QZOVffNode *QZOVffEditorTable::ownerNode() const
{
    return m_owner ? m_owner->node() : nullptr;
}

QByteArray QZOVffEditorTable::ownerPath() const
{
    return m_owner ? m_owner->nodePath() : QByteArray();
}

void QZOVffEditorTable::putCell(int row, int column, QZOVffTableEditorItem *cellItem)
{
    // takeItem passes ownership of the old item to the caller, so it is deleted here; an empty
    // cell gives null, which delete accepts.
    delete takeItem(row, column);
    setItem(row, column, cellItem);
}

void QZOVffEditorTable::putValueCell(int row, int column, QZOVffNode *node)
{
    auto *value = qobject_cast<QZOVffValue *>(node);
    // For null or a node that is not a value the cell stays as it is.
    if (!value)
        return;
    putCell(row, column, new QZOVffTableEditorItem(QZOVffTableEditorItem::ValueCell, value->text(),
                                                   !value->isReadOnly()));
}

void QZOVffEditorTable::writeBack(int row, int column, const QByteArray &path)
{
    QZOVffFile *file = ownerFile();
    QZOVffTableEditorItem *c = cell(row, column);
    if (!file || !c)
        return;
    file->setValueText(path.constData(), c->text(), true);
    bool ok = false;
    // The file has the last word: if it keeps the old value or stores another spelling, the cell
    // is set to what the file returns.
    const QString text = file->valueText(path.constData(), &ok);
    // The change note may have rebuilt the table: look the cell up again.
    c = cell(row, column);
    // setText fires cellChanged and so leads back into this method. The comparison ends that loop
    // once the cell and the file agree.
    if (ok && c && c->text() != text)
        c->setText(text);
}

void QZOVffEditorTable::editSelChanged()
{
    auto *list = qobject_cast<QZOVffList *>(ownerNode());
    if (!list)
        return;
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    // A single row becomes the list's current item, so that other users of the node see the same
    // item. No row or several rows leave the list without one.
    if (!ranges.isEmpty() && ranges.first().rowCount() == 1)
        list->selectItem(ranges.first().topRow());
    else
        list->unselectItem();
    auto *file = qobject_cast<QZOVffFile *>(list->fileNode());
    // Held in a local because the signal carries a bare pointer; receivers must copy the text if
    // they need it after the emit.
    const QByteArray path = list->nodePath();
    emit selectNode(file, path.constData());
}

void QZOVffEditorTable::focusInEvent(QFocusEvent *event)
{
    QTableWidget::focusInEvent(event);
    emit focusChanged(true);
}

void QZOVffEditorTable::focusOutEvent(QFocusEvent *event)
{
    QTableWidget::focusOutEvent(event);
    emit focusChanged(false);
}

QZOVffEditorStructTable::QZOVffEditorStructTable(QZOVffTableEditor *owner) : QZOVffEditorTable(owner)
{
    // Called here and not in the base constructor, where a call would not yet reach this class's
    // version.
    rebuild();
}

void QZOVffEditorStructTable::rebuild()
{
    // Emptied before the node is looked up, so a node that has gone leaves an empty table and no
    // stale rows.
    clear();
    setRowCount(0);
    setColumnCount(0);
    if (QZOVffNode *node = ownerNode()) {
        // Without this, each value cell put in below would pass through changeFormat and be
        // written back to the file.
        const QSignalBlocker blocker(this);
        setSelectionBehavior(QAbstractItemView::SelectItems);
        setSelectionMode(QAbstractItemView::NoSelection);
        const QList<QZOVffNode *> children = node->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded);
        setColumnCount(4);
        setRowCount(int(children.size()));
        setHorizontalHeaderLabels({tr("Type"), tr("Name"), tr("Value"), tr("Comment")});
        verticalHeader()->hide();
        setUpdatesEnabled(false);
        for (int row = 0; row < int(children.size()); ++row) {
            QZOVffNode *c = children[row];
            putCell(row, 0, new QZOVffTableEditorItem(QZOVffTableEditorItem::TypeName, dictTypeName(c)));
            // The name cell doubles as the row's key: changeFormat, watchFormat and tellNode turn
            // its text back into Latin-1 to find the child. A changed display text here would
            // break all three.
            putCell(row, 1,
                    new QZOVffTableEditorItem(QZOVffTableEditorItem::FieldName, QString::fromLatin1(c->name())));
            if (isValueNode(c))
                putValueCell(row, 2, c);
            else
                putCell(row, 2, new QZOVffTableEditorItem(QZOVffTableEditorItem::ChildLabel, dictNodeLabel(c)));
            putCell(row, 3, new QZOVffTableEditorItem(QZOVffTableEditorItem::CommentCell, dictValueText(c)));
        }
        setUpdatesEnabled(true);
        viewport()->update();
        resizeColumnsToContents();
    }
    // Comes after the blocker's scope, so that focusChanged from gaining focus is sent.
    setFocus(Qt::OtherFocusReason);
}

void QZOVffEditorStructTable::changeFormat(int row, int column)
{
    if (column != 2)
        return;
    QZOVffTableEditorItem *value = cell(row, 2);
    QZOVffTableEditorItem *name = cell(row, 1);
    // Labels of children that are not values share this column but have nothing to write.
    if (!value || !name || value->kind() != QZOVffTableEditorItem::ValueCell)
        return;
    writeBack(row, 2, childPath(ownerPath(), name->text().toLatin1()));
}

void QZOVffEditorStructTable::watchFormat(const char *changed)
{
    const QByteArray path(changed ? changed : "");
    const QByteArray shown = ownerPath();
    if (shown.isEmpty() || path.isEmpty())
        return;
    // A change at the shown node or above it may have replaced the children, so the rows are read
    // anew instead of patched.
    if (changeReachesShownNode(path, shown)) {
        rebuild();
        return;
    }
    if (!nodePathIsAtOrBelow(shown.constData(), path.constData()))
        return;
    // Only the shown node's own children have rows; a deeper node of the
    // same name as a row is another node.
    const QByteArray rowName = relativePath(shown, path);
    // With "/a" shown, "/a/b" gives "b" and is looked up, while "/a/b/c" gives "b/c" and is
    // ignored.
    if (rowName.isEmpty() || rowName.contains('/'))
        return;
    QZOVffFile *file = ownerFile();
    if (!file)
        return;
    bool ok = false;
    const QString text = file->valueText(path.constData(), &ok);
    if (!ok)
        return;
    for (int row = 0; row < rowCount(); ++row) {
        QZOVffTableEditorItem *name = cell(row, 1);
        if (!name || name->text().toLatin1() != rowName)
            continue;
        QZOVffTableEditorItem *value = cell(row, 2);
        // Equal text is left alone, since setText would fire cellChanged and send the value back
        // to the file.
        if (value && value->text() != text)
            value->setText(text);
        return;
    }
}

void QZOVffEditorStructTable::tellNode(int row, int column)
{
    QZOVffNode *node = ownerNode();
    if (!node)
        return;
    // A double-click outside the value column, or a negative row, means the shown node itself and
    // not a child.
    if (column != 2 || row < 0) {
        const QByteArray path = node->nodePath();
        emit takeNode(qobject_cast<QZOVffFile *>(node->fileNode()), path.constData());
        return;
    }
    QZOVffTableEditorItem *name = cell(row, 1);
    if (!name)
        return;
    const QByteArray childName = name->text().toLatin1();
    QZOVffNode *child = node->findNode(childName.constData(), 3);
    // Value nodes are not opened, as they are edited in their cell.
    if (child && !isValueNode(child)) {
        const QByteArray path = child->nodePath();
        emit takeNode(qobject_cast<QZOVffFile *>(child->fileNode()), path.constData());
    }
}

QZOVffEditorListTable::QZOVffEditorListTable(QZOVffTableEditor *owner) : QZOVffEditorTable(owner)
{
    rebuild();
}

QZOVffList *QZOVffEditorListTable::ownerList() const
{
    return qobject_cast<QZOVffList *>(ownerNode());
}

int QZOVffEditorListTable::fieldColumn(const QByteArray &field) const
{
    // Skips the index column and the description column, so a field with the same name as one of
    // those headers is still found in its own place. With two fields there are four columns, and 1
    // and 2 are searched.
    for (int column = 1; column < columnCount() - 1; ++column) {
        QTableWidgetItem *header = horizontalHeaderItem(column);
        if (header && header->text().toLatin1() == field)
            return column;
    }
    return -1;
}

void QZOVffEditorListTable::rebuild()
{
    clear();
    setRowCount(0);
    setColumnCount(0);
    if (QZOVffList *list = ownerList()) {
        const QSignalBlocker blocker(this);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        const std::vector<std::string> &names = list->columnNames();
        const int fields = int(names.size());
        // Rows are counted in int, so a larger unsigned count is cut off at INT_MAX instead of
        // turning negative.
        const int rows = int(qMin<uint32_t>(list->count(), uint32_t(INT_MAX)));
        // One column for the index in front and one for the description at the end; the fields lie
        // between them, field j in column j + 1.
        setColumnCount(fields + 2);
        setRowCount(rows);
        QStringList labels{QStringLiteral("#")};
        for (const std::string &n : names)
            labels << QString::fromStdString(n);
        labels << tr("Description");
        setHorizontalHeaderLabels(labels);
        verticalHeader()->hide();
        setUpdatesEnabled(false);
        for (int row = 0; row < rows; ++row) {
            // Makes the row's item the current one, which child() and dictNodeComment() below then
            // read. An item that cannot be selected keeps an empty row, so later rows still match
            // their item numbers.
            if (!list->selectItem(row))
                continue;
            putCell(row, 0, new QZOVffTableEditorItem(QZOVffTableEditorItem::ItemIndex, QString::number(row)));
            for (int j = 0; j < fields; ++j) {
                QZOVffNode *c = list->child(names[size_t(j)].c_str());
                // An item may lack a field that the list has a column for. The null child gets a
                // cell of its own kind, which changeFormat does not write back.
                if (isValueNode(c))
                    putValueCell(row, j + 1, c);
                else
                    putCell(row, j + 1,
                            new QZOVffTableEditorItem(c ? QZOVffTableEditorItem::ChildLabel
                                                        : QZOVffTableEditorItem::MissingChild,
                                                      dictNodeLabel(c)));
            }
            putCell(row, fields + 1,
                    new QZOVffTableEditorItem(QZOVffTableEditorItem::CommentCell, dictNodeComment(list)));
        }
        setUpdatesEnabled(true);
        viewport()->update();
        resizeColumnsToContents();
    }
    setFocus(Qt::OtherFocusReason);
}

void QZOVffEditorListTable::changeFormat(int row, int column)
{
    // Leaves out the index in column 0 and the description in the last column.
    if (column < 1 || column > columnCount() - 2 || row < 0)
        return;
    QZOVffTableEditorItem *value = cell(row, column);
    QTableWidgetItem *header = horizontalHeaderItem(column);
    if (!value || !header || value->kind() != QZOVffTableEditorItem::ValueCell)
        return;
    // The owner's path can carry the index of a current item, which is stripped before the row's
    // own is put in. Row 3 and field "f" of "/a#7" give "/a#3/f".
    const QByteArray path = nodePathIndexedChild(nodePathStripIndex(ownerPath()).constData(), unsigned(row),
                                                 header->text().toLatin1().constData());
    writeBack(row, column, path);
}

void QZOVffEditorListTable::watchFormat(const char *changed)
{
    const QByteArray path(changed ? changed : "");
    const QByteArray shown = ownerPath();
    if (shown.isEmpty() || path.isEmpty())
        return;
    if (changeReachesShownNode(path, shown)) {
        rebuild();
        return;
    }
    // A cell belongs to a field of an item of this list: <list>#n/<field>.
    const QByteArray itemPrefix = nodePathStripIndex(shown) + '#';
    // Paths without an item index straight after the list's path belong to no cell.
    if (!path.startsWith(itemPrefix))
        return;
    qsizetype end = itemPrefix.size();
    while (end < path.size() && path[end] >= '0' && path[end] <= '9')
        ++end;
    // For "/a#12/f" the prefix is "/a#", the digits end at position 5 and a slash follows, which
    // gives row 12 and field "f". At most nine digits are accepted, so the number always fits an
    // int.
    if (end == itemPrefix.size() || end - itemPrefix.size() > 9 || end >= path.size() || path[end] != '/')
        return;
    const int row = path.mid(itemPrefix.size(), end - itemPrefix.size()).toInt();
    const QByteArray field = path.mid(end + 1);
    // A slash in the rest means a node deeper than a field, which has no cell.
    if (field.isEmpty() || field.contains('/'))
        return;
    QZOVffFile *file = ownerFile();
    if (!file)
        return;
    bool ok = false;
    const QString text = file->valueText(path.constData(), &ok);
    // An item past the last row is ignored, as this path adds no rows.
    if (!ok || row >= rowCount())
        return;
    const int column = fieldColumn(field);
    if (column < 0)
        return;
    QZOVffTableEditorItem *value = cell(row, column);
    // A row whose item could not be selected during the rebuild has empty cells; such a cell is
    // created now that the value can be read.
    if (!value)
        putValueCell(row, column, file->findNode(path.constData(), 3));
    else if (value->text() != text)
        value->setText(text);
    QZOVffList *list = ownerList();
    // The description is made from the whole item, so a change in one field may alter it. The item
    // has to be current for dictNodeComment to read it.
    if (list && list->selectItem(row)) {
        if (QZOVffTableEditorItem *description = cell(row, columnCount() - 1))
            description->setText(dictNodeComment(list));
    }
}

void QZOVffEditorListTable::tellNode(int row, int column)
{
    QZOVffList *list = ownerList();
    if (!list)
        return;
    auto *file = qobject_cast<QZOVffFile *>(list->fileNode());
    if (column == 0 || column == columnCount() - 1 || row < 0) {
        // The index and description columns stand for the list as a whole, so the current item is
        // dropped before the path is taken.
        list->unselectItem();
        const QByteArray path = list->nodePath();
        emit takeNode(file, path.constData());
        return;
    }
    // The child has to be looked up in the clicked row's item, and its path is then taken from
    // there.
    if (!list->selectItem(row))
        return;
    QTableWidgetItem *header = horizontalHeaderItem(column);
    if (!header)
        return;
    const QByteArray field = header->text().toLatin1();
    QZOVffNode *child = list->findNode(field.constData(), 3);
    // A field that is a value is edited in place; other children are handed on to be opened.
    if (child && !isValueNode(child)) {
        const QByteArray path = child->nodePath();
        emit takeNode(file, path.constData());
    }
}
