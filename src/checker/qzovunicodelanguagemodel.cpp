#include "qzovunicodelanguagemodel.h"

namespace {

// A script row's index has no internal id; a language row's holds its
// script row plus one.
constexpr quintptr kScriptLevel = 0;

} // namespace

QZOVUnicodeLanguageModel::ScriptRow::ScriptRow(int scriptIndex) : m_scriptIndex(scriptIndex)
{
}

QZOVUnicodeLanguageModel::ScriptRow::~ScriptRow() = default;

QZOVUnicodeLanguageModel::QZOVUnicodeLanguageModel(QObject *parent) : QAbstractItemModel(parent)
{
}

QZOVUnicodeLanguageModel::~QZOVUnicodeLanguageModel() = default;

QModelIndex QZOVUnicodeLanguageModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount(parent) || row >= rowCount(parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, kScriptLevel);
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex QZOVUnicodeLanguageModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kScriptLevel)
        return QModelIndex();
    return createIndex(int(child.internalId() - 1), 0, kScriptLevel);
}

int QZOVUnicodeLanguageModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_rows.size());
    if (parent.internalId() != kScriptLevel || parent.column() != 0 || size_t(parent.row()) >= m_rows.size())
        return 0;
    return int(m_rows[size_t(parent.row())].languages().size());
}

int QZOVUnicodeLanguageModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant QZOVUnicodeLanguageModel::data(const QModelIndex &, int) const
{
    // The texts of the rows come with the language table.
    return QVariant();
}
