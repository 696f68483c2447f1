/*
 * Shows the shortcut table as a flat grid in which the key text can be edited. The page holds the
 * model by value and the view borrows it: setTable copies a table in, accepted edits reach that
 * copy through setData, and getTable copies the result out. The caller's table therefore stays as
 * it was until getTable is called. Rows count from 0 and entries from 1, so row 0 shows entry 1.
 */
#include "qzovshortcutsetup.h"

#include "qzovshortcutsetupform.h"

#include <QHeaderView>

namespace {
// The close command is tied to its platform and stays as configured.
constexpr int FixedEntry = QZOVShortcutTable::LastEntry;
} // namespace

QZOVShortcutModel::QZOVShortcutModel(QObject *parent) : QAbstractItemModel(parent) {}

QModelIndex QZOVShortcutModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid())
        return QModelIndex();
    // Row and column are not checked here; isCell does that before data, setData and flags use an
    // index.
    return createIndex(row, column, quintptr(0));
}

QModelIndex QZOVShortcutModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int QZOVShortcutModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : RowCount;
}

int QZOVShortcutModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool QZOVShortcutModel::isCell(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && index.row() >= 0 && index.row() < RowCount &&
           index.column() >= 0 && index.column() < ColumnCount;
}

bool QZOVShortcutModel::isEditableEntry(int row)
{
    // With row + 1 as the entry number, the read-only row is the last one, RowCount - 1.
    return row + 1 != FixedEntry;
}

QVariant QZOVShortcutModel::data(const QModelIndex &index, int role) const
{
    // Both roles give the same value, so an editor opens on the text the cell shows.
    if (!isCell(index) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const int n = index.row() + 1;
    switch (index.column()) {
    case NumberColumn:
        return n;
    case ActionColumn:
        return actionName(n);
    case PortableColumn:
        return keyText(n, QKeySequence::PortableText);
    default:
        return keyText(n, QKeySequence::NativeText);
    }
}

bool QZOVShortcutModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!isCell(index) || index.column() != PortableColumn || role != Qt::EditRole ||
        !isEditableEntry(index.row()))
        return false;
    setKeyText(index.row() + 1, value.toString());
    // Portable and Native are two spellings of one key sequence and adjacent columns, so this
    // range repaints both after an edit.
    emit dataChanged(index, index.siblingAtColumn(NativeColumn));
    return true;
}

QVariant QZOVShortcutModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    switch (section) {
    case NumberColumn:
        return tr("#");
    case ActionColumn:
        return tr("Action");
    case PortableColumn:
        return tr("Portable");
    case NativeColumn:
        return tr("Native");
    default:
        return QVariant();
    }
}

Qt::ItemFlags QZOVShortcutModel::flags(const QModelIndex &index) const
{
    if (isCell(index) && index.column() == PortableColumn && isEditableEntry(index.row()))
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    // The remaining cells still show their text but can be neither selected nor edited.
    return Qt::NoItemFlags;
}

void QZOVShortcutModel::setTable(const QZOVShortcutTable &table)
{
    // The reset makes attached views drop their old indexes and read the whole table again.
    beginResetModel();
    m_table = table;
    endResetModel();
}

QString QZOVShortcutModel::actionName(int n)
{
    if (n == QZOVShortcutTable::EntryCount)
        return QZOVShortcutTable::actionName(0);
    return QZOVShortcutTable::actionName(n);
}

QString QZOVShortcutModel::keyText(int n, QKeySequence::SequenceFormat format) const
{
    return QZOVShortcutTable::toText(m_table.entry(n), format);
}

void QZOVShortcutModel::setKeyText(int n, const QString &text)
{
    m_table.setEntry(n, QZOVShortcutTable::fromText(text));
}

QZOVShortcutSetup::QZOVShortcutSetup(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_ui(new Ui::QZOVShortcutSetup)
{
    m_ui->setupUi(this);
    m_ui->m_shortcut_table->setModel(&m_model);
    m_ui->m_shortcut_table->setRootIndex(QModelIndex());
    // The widths fit the table the model starts with; setTable does not adjust them later.
    m_ui->m_shortcut_table->resizeColumnsToContents();
}

QZOVShortcutSetup::~QZOVShortcutSetup()
{
    // The view lets go of the model before the model goes.
    m_ui->m_shortcut_table->setModel(nullptr);
    // This frees the record of widget pointers. The view itself is a child widget that the QWidget
    // base deletes after m_model is gone, which is why it has to be detached first.
    delete m_ui;
}

QTableView *QZOVShortcutSetup::view() const
{
    return m_ui->m_shortcut_table;
}

void QZOVShortcutSetup::setTable(const QZOVShortcutTable &table)
{
    m_model.setTable(table);
}

void QZOVShortcutSetup::getTable(QZOVShortcutTable &table) const
{
    table = m_model.table();
}
