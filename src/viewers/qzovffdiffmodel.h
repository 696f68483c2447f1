#pragma once
// The same record of several fonts side by side: one column per font, one row
// per field, coloured by whether each font's value equals the first font's.
#include "qzovff.h"
#include "qzovffxnode.h"

#include <QAbstractItemModel>
#include <QItemDelegate>
#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QTableView;

class QZOVffDiffModel : public QAbstractItemModel, public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffDiffModel(QObject *parent = nullptr);
    ~QZOVffDiffModel() override;

    // References without an owner file are dropped; an equal list changes nothing.
    void setNodes(const std::vector<QZOVffXNode> &nodes);
    int nodeCount() const { return int(m_nodes.size()); }
    const QZOVffXNode *comparedNode(int column) const;
    int listLength() const { return m_listLength; }
    const std::vector<std::string> &rowNames() const { return m_rowNames; }

    QZOVffXNode nodeAt(const QModelIndex &index) const;
    QModelIndex indexOfNode(const QZOVffXNode &node) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    void removeDestroyedFileNodes();
    void updateOnChangedNode();

private:
    QZOVffXNode cellNode(int row, int column) const;
    int descriptionColumn() const { return int(m_nodes.size()); }
    void rebuildRows();
    std::vector<QZOVffXNode> currentNodes() const;

    // Heap-held: each reference is a sender whose connections must survive
    // the growth of the list.
    std::vector<std::unique_ptr<QZOVffXNode>> m_nodes;
    std::vector<std::string> m_rowNames;
    int m_listLength = -1;
};

class QZOVffDiffDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit QZOVffDiffDelegate(QObject *parent = nullptr) : QItemDelegate(parent) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // The wrap width of long free texts in a font.
    static int wrapWidth(const QFont &font);
};

class QZOVffDiffMediator : public QObject, public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffDiffMediator(QObject *parent = nullptr) : QObject(parent) {}

    void setup(QZOVffDiffModel *model, QTableView *view);
    void setNodes(const std::vector<QZOVffXNode> &nodes);
    void selectOrigin(const QZOVffXNode &node);

private:
    QPointer<QZOVffDiffModel> m_model;
    QPointer<QTableView> m_view;
};
