#pragma once
// The tree of a file's nodes, the widget of a table editor that shows a file
// node. Items remember node paths; a change of the file updates the item of
// the changed path with its subtree, keeping expanded items and selection.
#include "qzovff.h"
#include "qzovffeditor.h"

#include <QByteArray>
#include <QTreeWidget>
#include <QTreeWidgetItem>

class QZOVffFile;
class QZOVffNode;
class QZOVffTableEditor;

class QZOVffTWItem;

class QZOVffEditorTreeWidget : public QTreeWidget, public QZOVffWidgetInterface
{
    Q_OBJECT
public:
    explicit QZOVffEditorTreeWidget(QZOVffTableEditor *owner);

    void rebuild();
    QByteArray selectedPath() const;
    QTreeWidgetItem *findItem(const QByteArray &path) const;
    void selectPath(const QByteArray &path);
    QZOVffTableEditor *owner() const { return m_owner; }

    using QZOVffWidgetInterface::tellNode;

signals:
    void selectNode(QZOVffFile *file, const char *path);
    void takeNode(QZOVffFile *file, const char *path);
    void focusChanged(bool in);

public slots:
    void tellNode(QTreeWidgetItem *item) override;
    void watchFormat(const char *path) override;
    void editSelChanged() override;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QZOVffFile *ownerFile() const;
    // Decodes a deferred table and builds its child items; false when its
    // node is gone or still cannot list children.
    bool populate(QZOVffTWItem *item);
    // The item of the path, opening deferred tables on the way to it.
    QTreeWidgetItem *itemShowing(const QByteArray &path);

    QZOVffTableEditor *m_owner;
};

class QZOVffTWItem : public QTreeWidgetItem, public QZOVff
{
public:
    QZOVffTWItem(QTreeWidget *tree, QZOVffNode *node);
    QZOVffTWItem(QTreeWidgetItem *parent, QZOVffNode *node);

    // Makes the item and its subtree show the node again; items of child
    // nodes that still exist are kept.
    void setNode(QZOVffNode *node);
    const QByteArray &path() const { return m_path; }
    // A table that nobody has looked at yet shows no child items: listing
    // them would decode the table. Its items come when it is expanded.
    bool isDeferred() const { return m_deferred; }

private:
    struct Tracking;
    void update(QZOVffNode *node, Tracking &tracking);

    QByteArray m_path;
    bool m_deferred = false;
};
