#pragma once
// The editor of edit type 1: a file node as a tree, a list node as a table of
// its items, any other node as a table of its children. Value cells are
// edited in place; copy, cut, paste, create and fixup act on the selection
// through the file node.
#include "qzovff.h"
#include "qzovffeditor.h"

#include <QTableWidget>
#include <QTableWidgetItem>

class QZOVffFile;
class QZOVffList;
class QZOVffNode;

class QZOVffTableEditor : public QZOVffEditor
{
    Q_OBJECT
public:
    QZOVffTableEditor(QZOVffFile *fileNode, const QByteArray &nodePath, QObject *parent = nullptr,
                      const char *name = nullptr);

    QZOVffSelection selection() override;

public slots:
    void makeWidget() override;
    void setNoSelection() override;
    void setNodeSelected(const char *path) override;
    void copy() override;
    void cut() override;
    void paste() override;
    void create() override;
    void fixup(int level) override;
};

class QZOVffTableEditorItem : public QTableWidgetItem, public QZOVff
{
public:
    enum Kind {
        ItemIndex = 1,
        ValueCell = 2,
        CommentCell = 3,
        ChildLabel = 4,
        MissingChild = 5,
        TypeName = 6,
        FieldName = 7
    };
    QZOVffTableEditorItem(int kind, const QString &text, bool editable = false);
    int kind() const { return m_kind; }

private:
    int m_kind;
};

class QZOVffEditorTable : public QTableWidget, public QZOVffWidgetInterface
{
    Q_OBJECT
public:
    explicit QZOVffEditorTable(QZOVffTableEditor *owner);

    virtual void rebuild() = 0;
    QZOVffTableEditor *owner() const { return m_owner; }
    QZOVffTableEditorItem *cell(int row, int column) const;

    using QZOVffWidgetInterface::tellNode;

signals:
    void selectNode(QZOVffFile *file, const char *path);
    void takeNode(QZOVffFile *file, const char *path);
    void focusChanged(bool in);

public slots:
    void changeFormat(int row, int column) override {}
    void watchFormat(const char *path) override {}
    void tellNode(int row, int column) override {}
    void editSelChanged() override;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    // Replaces whatever item was at the place.
    void putCell(int row, int column, QZOVffTableEditorItem *item);
    // A value cell of the value node's text, editable when the value is.
    void putValueCell(int row, int column, QZOVffNode *value);
    // The cell takes the node's text after an edit when the two differ.
    void writeBack(int row, int column, const QByteArray &path);
    QZOVffFile *ownerFile() const;
    QZOVffNode *ownerNode() const;
    QByteArray ownerPath() const;

private:
    QZOVffTableEditor *m_owner;
};

class QZOVffEditorStructTable : public QZOVffEditorTable
{
    Q_OBJECT
public:
    explicit QZOVffEditorStructTable(QZOVffTableEditor *owner);

    void rebuild() override;

    using QZOVffWidgetInterface::tellNode;

public slots:
    void changeFormat(int row, int column) override;
    void watchFormat(const char *path) override;
    void tellNode(int row, int column) override;
};

class QZOVffEditorListTable : public QZOVffEditorTable
{
    Q_OBJECT
public:
    explicit QZOVffEditorListTable(QZOVffTableEditor *owner);

    void rebuild() override;

    using QZOVffWidgetInterface::tellNode;

public slots:
    void changeFormat(int row, int column) override;
    void watchFormat(const char *path) override;
    void tellNode(int row, int column) override;

private:
    QZOVffList *ownerList() const;
    int fieldColumn(const QByteArray &field) const;
};
