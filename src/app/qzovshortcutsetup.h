#pragma once
// The "Shortcuts" page of the preferences: the configurable actions in a
// table whose "Portable" column edits a copy of the shortcut table.
#include "qzovshortcuts.h"

#include <QAbstractItemModel>
#include <QWidget>

class QTableView;
namespace Ui {
class QZOVShortcutSetup;
}

class QZOVShortcutModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { NumberColumn, ActionColumn, PortableColumn, NativeColumn, ColumnCount };
    static constexpr int RowCount = QZOVShortcutTable::LastEntry;

    explicit QZOVShortcutModel(QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setTable(const QZOVShortcutTable &table);
    const QZOVShortcutTable &table() const { return m_table; }

    // Entries 0 and 104 name the undefined action; other numbers outside the
    // table give an empty text.
    static QString actionName(int n);
    QString keyText(int n, QKeySequence::SequenceFormat format) const;
    void setKeyText(int n, const QString &text);

private:
    // A cell of this model inside the table.
    bool isCell(const QModelIndex &index) const;
    static bool isEditableEntry(int row);

    QZOVShortcutTable m_table;
};

class QZOVShortcutSetup : public QWidget
{
    Q_OBJECT
public:
    explicit QZOVShortcutSetup(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~QZOVShortcutSetup() override;

    void setTable(const QZOVShortcutTable &table);
    void getTable(QZOVShortcutTable &table) const;

    QZOVShortcutModel *model() { return &m_model; }
    QTableView *view() const;

private:
    Ui::QZOVShortcutSetup *m_ui;
    QZOVShortcutModel m_model;
};
