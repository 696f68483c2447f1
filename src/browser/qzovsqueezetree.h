#pragma once
// Which children of a shown node are squeezed in, as nested tables below
// their rows: a small tree of QObjects whose object names are node paths
// relative to the node that the parent stands for ("name", or "#n/name" for
// a field of list item n). It outlives the widgets that show it and gives
// them the heights and row positions of nested blocks.
#include "qzovff.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <vector>

class QZOVffNode;
class QZOVffXNode;

class QZOVffSqueezeInTree : public QObject, public QZOVff
{
    Q_OBJECT
public:
    // Copies the whole subtree of source, when given, below the new tree.
    QZOVffSqueezeInTree(QObject *parent, const char *name, QZOVffSqueezeInTree *source = nullptr);
    ~QZOVffSqueezeInTree() override;

    const QByteArray &name() const { return m_name; }
    QList<QZOVffSqueezeInTree *> childTrees() const;
    // The sorted list item indices that have squeezed-in children.
    const std::vector<int> &squeezedItems() const;
    void invalidateItemCache() { m_itemCacheValid = false; }

private:
    struct Shape {
        QByteArray name;
        std::vector<Shape> children;
    };
    static Shape shapeOf(const QZOVffSqueezeInTree *tree, const QObject *skip);
    void buildFrom(const Shape &shape);

    mutable bool m_itemCacheValid = false;
    mutable std::vector<int> m_itemCache;
    QByteArray m_name;
};

QZOVffSqueezeInTree *findOrCreateSqueezeChild(QZOVffSqueezeInTree *tree, const char *name, int itemIndex, bool create);
bool hasSqueezeChild(QZOVffSqueezeInTree *tree, const char *path);
// Squeezes the child that the path names in or out; true when it is now in.
bool toggleSqueezeChild(QZOVffSqueezeInTree *tree, const char *path);
void clearSqueezeChildren(QZOVffSqueezeInTree *tree);
// The part of a path that names a squeeze-in child: "#12/Outline" for
// ".../Glyphs#12/Outline", "Struct" for ".../head/Struct".
QByteArray lastPathComponent(const char *path);
// The smallest squeezed list item index >= first, or -1.
int nextSqueezedItem(QZOVffSqueezeInTree *tree, int first);

QList<QZOVffNode *> childNodesOf(QZOVffNode *node);
// The node a child tree's name stands for below node; for a list this makes
// the named item current.
QZOVffNode *nodeForSqueezeChild(QZOVffNode *node, const char *childName);
void squeezeInRecursively(QZOVffSqueezeInTree *tree, QZOVffNode *node, int depth, int maxItems, int maxChildren);
// Height of a node's table with its squeezed-in children, in row heights of h.
int blockHeight(QZOVffNode *node, QZOVffSqueezeInTree *tree, int rowHeight);
// Offset from the top of node's table (header included) of the row that the
// relative path names, in units of rowUnit.
int rowOffset(const char *path, int lastIndex, const QZOVffXNode &node, int itemIndex, QZOVffSqueezeInTree *tree,
              int rowUnit);
