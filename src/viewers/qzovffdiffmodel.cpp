/*
 * Shows the children of several file nodes side by side as an editable table. setNodes keeps
 * private copies of the nodes, one per column, and rebuildRows merges their child names into rows;
 * a last column holds descriptions. cellNode turns a row and column into a node reference, and
 * data, flags and setData build on it, so cell values are looked up afresh and not cached. An edit
 * goes to the node itself, whose change signal comes back through updateOnChangedNode to repaint a
 * row or rebuild the table. The delegate gives long free text a multi-line editor, and the
 * mediator connects model and view.
 */
#include "qzovffdiffmodel.h"

#include "nodepath.h"
#include "qzovfffont.h"
#include "qzovffnode.h"
#include "qzovffnodedictionary.h"
#include "qzovffselection.h"
#include "qzovffvalue.h"
#include "qzovhelpers.h"
#include "qzovvalidator.h"

#include <QApplication>
#include <QBrush>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPalette>
#include <QTableView>
#include <QTextEdit>

#include <algorithm>

namespace {

// Gives -1 for a node without a value or validator, so callers can compare with VT_TEXT without
// checking first.
int validatorType(const QZOVffXNode &node)
{
    QZOVffValue *value = node.valueNode();
    return value && value->validator() ? value->validator()->type() : -1;
}

// 0 equal, 1 a record beside a value or record, 2 different values, 3 no first value.
int compareCells(const QZOVffXNode &first, const QZOVffXNode &other)
{
    if (!first.isValid())
        return 3;
    if (first.hasValueNode() && other.hasValueNode())
        return first.valueText() == other.valueText() ? 0 : 2;
    return 1;
}

QBrush comparisonBrush(int result)
{
    switch (result) {
    case 0:
        return QBrush(Qt::green);
    case 1:
        return QBrush(Qt::yellow);
    case 2:
        return QBrush(Qt::red);
    default:
        return QApplication::palette().window();
    }
}

// Just the width of this text matters: wrapWidth measures it to get the limit beyond which free
// text wraps.
const char *const referenceText = "a suitable size for a text entry of type TypeAnyString";

} // namespace

QZOVffDiffModel::QZOVffDiffModel(QObject *parent) : QAbstractItemModel(parent) {}

QZOVffDiffModel::~QZOVffDiffModel() = default;

const QZOVffXNode *QZOVffDiffModel::comparedNode(int column) const
{
    return column >= 0 && column < int(m_nodes.size()) ? m_nodes[size_t(column)].get() : nullptr;
}

std::vector<QZOVffXNode> QZOVffDiffModel::currentNodes() const
{
    std::vector<QZOVffXNode> out;
    out.reserve(m_nodes.size());
    for (const auto &n : m_nodes)
        out.emplace_back(*n);
    return out;
}

// Nodes without an owner are dropped. Order and duplicates count in the comparison, and an equal
// list returns before the reset, so the view keeps its state.
void QZOVffDiffModel::setNodes(const std::vector<QZOVffXNode> &nodes)
{
    std::vector<const QZOVffXNode *> kept;
    for (const QZOVffXNode &n : nodes)
        if (n.owner())
            kept.push_back(&n);
    bool same = kept.size() == m_nodes.size();
    for (size_t i = 0; same && i < kept.size(); ++i)
        same = *kept[i] == *m_nodes[i];
    if (same)
        return;
    beginResetModel();
    m_nodes.clear();
    for (const QZOVffXNode *n : kept) {
        auto copy = std::make_unique<QZOVffXNode>(*n);
        // The signal is connected on the stored copy, because updateOnChangedNode finds the
        // compared node by casting its sender. The unique_ptr keeps the copy at one address while
        // the vector grows.
        toggleConnection(copy.get(), SIGNAL(formatChanged()), this, SLOT(updateOnChangedNode()), true);
        toggleConnection(copy->owner(), SIGNAL(destroyed()), this, SLOT(removeDestroyedFileNodes()), true);
        m_nodes.push_back(std::move(copy));
    }
    rebuildRows();
    endResetModel();
}

// Names are merged in the order first met: children A, B and then B, C give A, B, C. A length of
// -1 means no node has a list, while 0 means the lists are empty and leaves no rows. Lists of 2
// and 5 items give 5. The caller wraps this in a model reset.
void QZOVffDiffModel::rebuildRows()
{
    m_rowNames.clear();
    m_listLength = -1;
    for (const auto &n : m_nodes) {
        for (const std::string &name : n->childNames())
            if (std::find(m_rowNames.begin(), m_rowNames.end(), name) == m_rowNames.end())
                m_rowNames.push_back(name);
        if (n->hasListNode())
            m_listLength = std::max(m_listLength, std::max(0, n->itemCount()));
    }
}

// Rows run through the names of one item before the next item: with 3 names, row 7 is item 2, name
// 1, both counted from 0. A column without a node falls back to the first node, which supplies the
// path for the description. A node without a list ignores the item and repeats its record. The
// result may be invalid where a node lacks the child, so callers test it.
QZOVffXNode QZOVffDiffModel::cellNode(int row, int column) const
{
    if (m_nodes.empty() || m_rowNames.empty() || row < 0)
        return QZOVffXNode();
    const QZOVffXNode &base = *m_nodes[column >= 0 && column < int(m_nodes.size()) ? size_t(column) : 0];
    QZOVffXNode cell(base);
    const int n = int(m_rowNames.size());
    const char *name = m_rowNames[size_t(row % n)].c_str();
    if (base.hasListNode())
        cell.setChildPath(row / n, name);
    else
        cell.setChildPath(name);
    return cell;
}

QZOVffXNode QZOVffDiffModel::nodeAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.column() >= descriptionColumn())
        return QZOVffXNode();
    return cellNode(index.row(), index.column());
}

// The inverse of cellNode: item 2 and name 1 of 3 names give row 7. A node compared twice is found
// in its first column, and an item past the longest list gives an invalid index.
QModelIndex QZOVffDiffModel::indexOfNode(const QZOVffXNode &node) const
{
    const QByteArray path(node.path());
    const QByteArray parentPath = nodePathParent(path);
    int column = -1;
    for (size_t i = 0; i < m_nodes.size() && column < 0; ++i)
        if (m_nodes[i]->owner() == node.owner() && parentPath == m_nodes[i]->path())
            column = int(i);
    if (column < 0)
        return QModelIndex();
    const std::string last = nodePathLastName(path).toStdString();
    const auto it = std::find(m_rowNames.begin(), m_rowNames.end(), last);
    if (it == m_rowNames.end())
        return QModelIndex();
    int row = int(it - m_rowNames.begin());
    if (m_nodes[size_t(column)]->hasListNode()) {
        const int item = nodePathIndex(path.constData(), 1);
        if (item < 0)
            return QModelIndex();
        row += item * int(m_rowNames.size());
    }
    return row < rowCount() ? index(row, column) : QModelIndex();
}

QModelIndex QZOVffDiffModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex QZOVffDiffModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int QZOVffDiffModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return (m_listLength < 0 ? 1 : m_listLength) * int(m_rowNames.size());
}

int QZOVffDiffModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_nodes.size()) + 1;
}

QVariant QZOVffDiffModel::data(const QModelIndex &index, int role) const
{
    // The row check also guards the divisions below: without names rowCount is 0 and the call ends
    // here.
    if (!index.isValid() || index.model() != this || index.row() >= rowCount() || index.column() > descriptionColumn())
        return QVariant();
    const int column = index.column();
    const bool described = column == descriptionColumn();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QZOVffXNode cell = cellNode(index.row(), column);
        if (described)
            return nodeDictionary ? nodeDictionary->nodeDescription(cell.pathString()) : cell.pathString();
        if (cell.hasValueNode())
            return cell.valueText();
        if (cell.hasListNode())
            return tr("%1 list entries").arg(cell.itemCount());
        if (cell.isValid())
            return tr("%1 child nodes").arg(cell.childCount());
        return QVariant();
    }
    case Qt::TextAlignmentRole: {
        if (described)
            return QVariant();
        const QZOVffXNode cell = cellNode(index.row(), column);
        if (cell.hasValueNode())
            return validatorType(cell) == QZOVValidator::VT_TEXT ? int(Qt::AlignLeft | Qt::AlignTop)
                                                                 : int(Qt::AlignRight | Qt::AlignVCenter);
        if (cell.isValid())
            return int(Qt::AlignCenter);
        return QVariant();
    }
    case Qt::BackgroundRole: {
        // The bands follow list items, not rows: with 3 names, rows 0 to 2 share one shade and
        // rows 3 to 5 the other.
        const int item = index.row() / int(m_rowNames.size());
        const QPalette palette = QApplication::palette();
        const QBrush base = item % 2 == 0 ? palette.base() : palette.alternateBase();
        if (described)
            return base;
        const QZOVffXNode cell = cellNode(index.row(), column);
        // A child that this node lacks is hatched before the comparison, so it does not get the
        // colour of a differing cell.
        if (!cell.isValid())
            return QBrush(Qt::black, Qt::BDiagPattern);
        if (column == 0)
            return base;
        return comparisonBrush(compareCells(cellNode(index.row(), 0), cell));
    }
    default:
        return QVariant();
    }
}

bool QZOVffDiffModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole)
        return false;
    QZOVffXNode cell = nodeAt(index);
    if (!cell.hasValueNode())
        return false;
    // The node's format change repaints the cell.
    cell.setValueText(value.toString());
    return true;
}

QVariant QZOVffDiffModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        if (section == descriptionColumn())
            return tr("Description");
        if (section > descriptionColumn())
            return QVariant();
        const QZOVffXNode &node = *m_nodes[size_t(section)];
        QString text = node.fileDisplayPath();
        QZOVffFont *font = QZOVff::toFont(node.owner());
        if (font && font->fontCount() >= 1) {
            int fontIndex = -1, charIndex = -1;
            font->indicesFromPath(node.path(), &fontIndex, &charIndex);
            // For a path inside font 1 the file path gets #1 appended; an index left at -1 adds
            // nothing.
            if (fontIndex != -1)
                text += QStringLiteral("#%1").arg(fontIndex);
        }
        return text;
    }
    if (section >= rowCount())
        return QVariant();
    // n is not 0 here, as rowCount would be 0 without names. With 3 names, row 7 reads #2/
    // followed by the second name.
    const int n = int(m_rowNames.size());
    const QString name = QString::fromStdString(m_rowNames[size_t(section % n)]);
    if (m_listLength < 0)
        return name;
    return QStringLiteral("#%1/%2").arg(section / n).arg(name);
}

Qt::ItemFlags QZOVffDiffModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= descriptionColumn())
        return Qt::NoItemFlags;
    const QZOVffXNode cell = nodeAt(index);
    // Editable values are not selectable, while records and lists can be selected but not edited.
    if (cell.hasValueNode())
        return cell.isReadOnly() ? Qt::NoItemFlags : Qt::ItemIsEnabled | Qt::ItemIsEditable;
    if (cell.isValid())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::NoItemFlags;
}

void QZOVffDiffModel::removeDestroyedFileNodes()
{
    // The sender is being destroyed: compare the pointer only.
    QObject *gone = sender();
    std::vector<QZOVffXNode> nodes;
    for (const auto &n : m_nodes)
        if (static_cast<QObject *>(n->owner()) != gone)
            nodes.emplace_back(*n);
    // Survivors were copied first, because clearing destroys the stored nodes. With the model
    // empty, setNodes sees a different list and rebuilds; without survivors it returns at once and
    // the table stays empty.
    beginResetModel();
    m_nodes.clear();
    m_rowNames.clear();
    m_listLength = -1;
    endResetModel();
    setNodes(nodes);
}

void QZOVffDiffModel::updateOnChangedNode()
{
    auto *ref = qobject_cast<QZOVffXNode *>(sender());
    if (!ref || !ref->owner())
        return;
    QZOVffSelection *change = ref->owner()->lastChangeSelection();
    if (!change || !change->hasNodepath())
        return;
    const char *changed = change->nodepath();
    // A change matters if it lies below the compared node or above it, as when a whole branch
    // holding the node is replaced.
    if (!nodePathStartsWith(changed, ref->path()) && !nodePathStartsWith(ref->path(), changed))
        return;
    QZOVffXNode node;
    node.setPath(ref->owner(), changed);
    const QModelIndex at = indexOfNode(node);
    if (at.isValid()) {
        // Every column of the row: the other fonts' colours compare with this value.
        emit dataChanged(index(at.row(), 0), index(at.row(), descriptionColumn()));
        return;
    }
    // A changed path that is no cell of its own may have added or removed children or items, so
    // the rows are collected anew.
    beginResetModel();
    rebuildRows();
    endResetModel();
}

int QZOVffDiffDelegate::wrapWidth(const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(QString::fromLatin1(referenceText));
}

namespace {

// The cell of a free-text value, or an empty reference.
QZOVffXNode textCell(const QModelIndex &index)
{
    const auto *model = qobject_cast<const QZOVffDiffModel *>(index.model());
    if (!model)
        return QZOVffXNode();
    QZOVffXNode cell = model->nodeAt(index);
    return validatorType(cell) == QZOVValidator::VT_TEXT ? cell : QZOVffXNode();
}

// The size a long free text wraps to, or an invalid size when it fits a line.
QSize wrappedSize(const QFont &font, const QString &text)
{
    const int w0 = QZOVffDiffDelegate::wrapWidth(font);
    const QRect box = QFontMetrics(font).boundingRect(text);
    if (w0 <= 0 || box.width() <= w0)
        return QSize();
    // The width is divided as integers: text 500 wide with a limit of 200 and a height of 15 gives
    // 15 * 2 * 2 = 60. The quotient is at least 1 here, and doubling it makes up for the dropped
    // remainder.
    return QSize(w0, box.height() * (box.width() / w0) * 2);
}

} // namespace

QSize QZOVffDiffDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QZOVffXNode cell = textCell(index);
    if (cell.hasValueNode()) {
        const QString text = cell.valueText();
        const QSize wrapped = wrappedSize(option.font, text);
        return wrapped.isValid() ? wrapped : QFontMetrics(option.font).boundingRect(text).size();
    }
    return QItemDelegate::sizeHint(option, index);
}

QWidget *QZOVffDiffDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const QZOVffXNode cell = textCell(index);
    if (cell.hasValueNode()) {
        // Text within the limit falls through to the default editor below, so editing switches at
        // the same width as sizeHint.
        const QSize wrapped = wrappedSize(option.font, cell.valueText());
        if (wrapped.isValid()) {
            auto *edit = new QTextEdit(parent);
            edit->setFrameStyle(QFrame::NoFrame);
            edit->resize(wrapped);
            return edit;
        }
    }
    QWidget *editor = QItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        const auto *model = qobject_cast<const QZOVffDiffModel *>(index.model());
        const QZOVffXNode node = model ? model->nodeAt(index) : QZOVffXNode();
        if (QZOVffValue *value = node.valueNode()) {
            // Typing is checked by the validator of the value itself, which the line edit does not
            // come to own.
            line->setValidator(value->validator());
            line->setAlignment(validatorType(node) == QZOVValidator::VT_TEXT ? Qt::AlignLeft | Qt::AlignTop
                                                                             : Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    return editor;
}

void QZOVffDiffDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *text = qobject_cast<QTextEdit *>(editor)) {
        // QItemDelegate would go through the user property of QTextEdit, which is HTML; plain text
        // keeps characters such as angle brackets unchanged.
        text->setPlainText(index.data(Qt::EditRole).toString());
        return;
    }
    QItemDelegate::setEditorData(editor, index);
}

void QZOVffDiffDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *text = qobject_cast<QTextEdit *>(editor)) {
        // Plain text goes back for the same reason; otherwise HTML markup would end up in the
        // value.
        if (model)
            model->setData(index, text->toPlainText(), Qt::EditRole);
        return;
    }
    QItemDelegate::setModelData(editor, model, index);
}

void QZOVffDiffMediator::setup(QZOVffDiffModel *model, QTableView *view)
{
    m_model = model;
    m_view = view;
    if (!model || !view)
        return;
    view->setModel(model);
    view->setRootIndex(QModelIndex());
    // The view does not take ownership of a delegate, so the mediator is its parent.
    view->setItemDelegate(new QZOVffDiffDelegate(this));
    view->resizeColumnsToContents();
    connect(model, &QAbstractItemModel::modelReset, view, &QTableView::resizeColumnsToContents);
}

void QZOVffDiffMediator::setNodes(const std::vector<QZOVffXNode> &nodes)
{
    if (m_model)
        m_model->setNodes(nodes);
}

void QZOVffDiffMediator::selectOrigin(const QZOVffXNode &node)
{
    if (!m_model || !m_view)
        return;
    QModelIndex at = m_model->indexOfNode(node);
    const QZOVffXNode *first = m_model->comparedNode(0);
    // The compared node itself has no cell, so the first cell stands in for the first node. With
    // no rows the index is invalid and the current cell stays.
    if (!at.isValid() && first && *first == node)
        at = m_model->index(0, 0);
    if (at.isValid())
        m_view->setCurrentIndex(at);
}
