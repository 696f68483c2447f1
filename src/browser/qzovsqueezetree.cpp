/*
 * Keeps a tree of named QObject nodes, one for each nested table that is open, and works out where
 * rows lie in the resulting layout. Free functions add, toggle and remove children by name. The
 * tree holds names rather than node pointers, so blockHeight and rowOffset resolve the names
 * against the data nodes again as they walk down. For a list that lookup selects an item, so the
 * list's current item may differ afterwards.
 */
#include "qzovsqueezetree.h"

#include "nodepath.h"
#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovffxnode.h"
#include "qzovnodetypes.h"

#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

QZOVffSqueezeInTree::QZOVffSqueezeInTree(QObject *parent, const char *name, QZOVffSqueezeInTree *source)
    : QObject(parent), m_name(name ? name : "")
{
    setObjectName(QString::fromLatin1(m_name));
    // The QObject base has already added this tree to the parent's children, so the parent's
    // cached item list is out of date from here on.
    if (auto *tree = qobject_cast<QZOVffSqueezeInTree *>(parent))
        tree->invalidateItemCache();
    // Taken before anything is created: the source may be this tree's own parent.
    if (source)
        buildFrom(shapeOf(source, this));
}

// Also when deleted on its own, not through a toggle.
QZOVffSqueezeInTree::~QZOVffSqueezeInTree()
{
    // If the parent itself is being destroyed, its QObject destructor deletes the children; by
    // then the cast yields null and the cache, already gone, is not touched.
    if (auto *tree = qobject_cast<QZOVffSqueezeInTree *>(parent()))
        tree->invalidateItemCache();
}

// Copies the names by value, depth first. The skip pointer leaves out the tree under construction,
// which is already a child of source when source is its parent and would otherwise turn up in its
// own copy.
QZOVffSqueezeInTree::Shape QZOVffSqueezeInTree::shapeOf(const QZOVffSqueezeInTree *tree, const QObject *skip)
{
    Shape shape;
    shape.name = tree->m_name;
    for (QZOVffSqueezeInTree *child : tree->childTrees())
        if (child != skip)
            shape.children.push_back(shapeOf(child, skip));
    return shape;
}

void QZOVffSqueezeInTree::buildFrom(const Shape &shape)
{
    for (const Shape &child : shape.children)
        (new QZOVffSqueezeInTree(this, child.name.constData()))->buildFrom(child);
}

// Direct children only, as a list of its own, so a caller may delete trees while going through it.
QList<QZOVffSqueezeInTree *> QZOVffSqueezeInTree::childTrees() const
{
    QList<QZOVffSqueezeInTree *> trees;
    for (QObject *child : children())
        if (auto *tree = qobject_cast<QZOVffSqueezeInTree *>(child))
            trees.append(tree);
    return trees;
}

const std::vector<int> &QZOVffSqueezeInTree::squeezedItems() const
{
    if (!m_itemCacheValid) {
        static const QRegularExpression itemPrefix(QStringLiteral("^#([0-9]+)/"));
        m_itemCache.clear();
        for (QZOVffSqueezeInTree *child : childTrees()) {
            const QRegularExpressionMatch m = itemPrefix.match(QString::fromLatin1(child->m_name));
            bool ok = false;
            // toInt fails on a number beyond int, and such a child is left out like one without an
            // index. Children #3/a, #1/b and #3/c give 1 and 3.
            const int n = m.hasMatch() ? m.captured(1).toInt(&ok) : -1;
            if (ok)
                m_itemCache.push_back(n);
        }
        std::sort(m_itemCache.begin(), m_itemCache.end());
        m_itemCache.erase(std::unique(m_itemCache.begin(), m_itemCache.end()), m_itemCache.end());
        m_itemCacheValid = true;
    }
    return m_itemCache;
}

namespace {

QZOVffSqueezeInTree *directChild(QZOVffSqueezeInTree *tree, const QByteArray &name)
{
    for (QZOVffSqueezeInTree *child : tree->childTrees())
        if (child->name() == name)
            return child;
    return nullptr;
}

} // namespace

QZOVffSqueezeInTree *findOrCreateSqueezeChild(QZOVffSqueezeInTree *tree, const char *name, int itemIndex, bool create)
{
    if (!tree || !name)
        return nullptr;
    const QByteArray childName =
        itemIndex < 0 ? QByteArray(name) : "#" + QByteArray::number(itemIndex) + "/" + QByteArray(name);
    if (QZOVffSqueezeInTree *child = directChild(tree, childName))
        return child;
    return create ? new QZOVffSqueezeInTree(tree, childName.constData()) : nullptr;
}

bool hasSqueezeChild(QZOVffSqueezeInTree *tree, const char *path)
{
    return tree && path && directChild(tree, lastPathComponent(path));
}

bool toggleSqueezeChild(QZOVffSqueezeInTree *tree, const char *path)
{
    if (!tree || !path)
        return false;
    const QByteArray name = lastPathComponent(path);
    if (QZOVffSqueezeInTree *child = directChild(tree, name)) {
        // Takes the whole subtree below the child along; the destructor invalidates the cache of
        // tree.
        delete child;
        return false;
    }
    new QZOVffSqueezeInTree(tree, name.constData());
    return true;
}

void clearSqueezeChildren(QZOVffSqueezeInTree *tree)
{
    if (!tree)
        return;
    qDeleteAll(tree->childTrees());
}

QByteArray lastPathComponent(const char *path)
{
    const QByteArray p(path ? path : "");
    const qsizetype slash = p.lastIndexOf('/');
    if (slash < 0)
        return p;
    // Only the component just before the last slash is searched for an index: Glyphs#12/a/b gives
    // b, since the scan stops at the slash before a.
    for (qsizetype i = slash - 1; i >= 0 && p[i] != '/'; --i)
        if (p[i] == '#')
            return p.mid(i);
    return p.mid(slash + 1);
}

int nextSqueezedItem(QZOVffSqueezeInTree *tree, int first)
{
    if (!tree)
        return -1;
    const std::vector<int> &items = tree->squeezedItems();
    // With items 1 and 3, first 2 gives 3 and first 4 gives -1; passing the last result plus 1
    // steps through the items.
    auto it = std::lower_bound(items.begin(), items.end(), first);
    return it == items.end() ? -1 : *it;
}

QList<QZOVffNode *> childNodesOf(QZOVffNode *node)
{
    return node ? node->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded) : QList<QZOVffNode *>();
}

QZOVffNode *nodeForSqueezeChild(QZOVffNode *node, const char *childName)
{
    // An empty name would resolve to the node itself, a leading "/" from the file.
    if (!node || !childName || !*childName || *childName == '/')
        return nullptr;
    auto *list = qobject_cast<QZOVffList *>(node);
    if (!list)
        return node->findNode(childName, 3);
    static const QRegularExpression itemChild(QStringLiteral("^#([0-9]+)/(.+)$"));
    const QRegularExpressionMatch m = itemChild.match(QString::fromLatin1(childName));
    if (!m.hasMatch())
        return nullptr;
    bool ok = false;
    const int n = m.captured(1).toInt(&ok);
    if (!ok || !list->selectItem(n))
        return nullptr;
    return list->findNode(m.captured(2).toLatin1(), 3);
}

// Opens up to maxChildren children of node that are not plain values and goes on into each with
// one level less, so depth 1 adds a single level. The limit applies to each node separately, and
// children that are already open count towards it.
void squeezeInRecursively(QZOVffSqueezeInTree *tree, QZOVffNode *node, int depth, int maxItems, int maxChildren)
{
    if (!tree || !node || depth <= 0 || isValueNode(node))
        return;
    int created = 0;
    if (auto *list = qobject_cast<QZOVffList *>(node)) {
        // The names are copied: recursing may rebuild the list's items.
        const std::vector<std::string> names = list->columnNames();
        for (int j = 0; j < maxItems && created < maxChildren && list->selectItem(j); ++j) {
            for (const std::string &name : names) {
                if (created >= maxChildren)
                    break;
                // The recursion below may leave the list on another item or rebuild its items, so
                // item j is selected again before each name.
                if (!list->selectItem(j))
                    break;
                QZOVffNode *child = list->findNode(name.c_str(), 3);
                if (!child || isValueNode(child))
                    continue;
                if (QZOVffSqueezeInTree *sub = findOrCreateSqueezeChild(tree, name.c_str(), j, true))
                    squeezeInRecursively(sub, child, depth - 1, maxItems, maxChildren);
                ++created;
            }
        }
        return;
    }
    for (QZOVffNode *child : childNodesOf(node)) {
        if (created >= maxChildren)
            break;
        if (isValueNode(child))
            continue;
        const QByteArray name = child->name();
        if (QZOVffSqueezeInTree *sub = findOrCreateSqueezeChild(tree, name.constData(), -1, true))
            squeezeInRecursively(sub, child, depth - 1, maxItems, maxChildren);
        ++created;
    }
}

namespace {

// The sums are kept in 64 bits and cut to the int range only at the end, so a huge list gives
// INT_MAX rather than a wrapped value.
int clampRows(int64_t v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

// One header row, one row per item or child, plus the blocks of the open children. With h 1, five
// items and one open child of three rows this is 1 + 5 + 4 = 10. A child whose node can't be found
// still takes h.
int64_t blockHeight64(QZOVffNode *node, QZOVffSqueezeInTree *tree, int h)
{
    if (!node)
        return h;
    auto *list = qobject_cast<QZOVffList *>(node);
    const int64_t count = list ? int64_t(list->count()) : int64_t(node->childCount());
    int64_t height = h + int64_t(h) * count;
    if (tree)
        for (QZOVffSqueezeInTree *child : tree->childTrees())
            height += blockHeight64(nodeForSqueezeChild(node, child->name().constData()), child, h);
    return height;
}

int itemCountOf(QZOVffNode *node)
{
    auto *list = qobject_cast<QZOVffList *>(node);
    return list ? int(qMin<uint32_t>(list->count(), INT_MAX)) : 0;
}

std::vector<QByteArray> childNamesOf(QZOVffNode *node)
{
    std::vector<QByteArray> names;
    for (QZOVffNode *child : childNodesOf(node))
        names.push_back(child->name());
    return names;
}

int positionOf(const std::vector<QByteArray> &names, const QByteArray &name)
{
    for (size_t i = 0; i < names.size() && i < size_t(INT_MAX); ++i)
        if (names[i] == name)
            return int(i);
    return -1;
}

QZOVffNode *itemChildOf(QZOVffList *list, int item, const char *path)
{
    if (!path || !*path || !list->selectItem(item))
        return nullptr;
    return list->findNode(path, 3);
}

// Starts at b for the header. With an empty path the wanted row of a list is last; otherwise item
// picks the row and the path goes on into that row's open child, with index as the item for the
// next level. An item out of range returns just the header.
int64_t rowOffset64(const char *path, int last, QZOVffNode *node, int item, QZOVffSqueezeInTree *tree, int b)
{
    int64_t result = b;
    QByteArray name;
    int index = -1;
    const char *rest = path ? nodePathParseIndex(path, name, &index) : nullptr;
    if (!rest)
        index = -1;
    if (!node)
        return result;

    if (auto *list = qobject_cast<QZOVffList *>(node)) {
        int a = name.isEmpty() ? last : item;
        if (a < 0 || uint32_t(a) >= list->count())
            return result;
        result += int64_t(b) * a;
        if (!tree)
            return result;
        bool matched = false;
        for (QZOVffSqueezeInTree *child : tree->childTrees()) {
            QByteArray childName;
            int childItem = -1;
            const char *childRest = nodePathParseIndex(child->name().constData(), childName, &childItem);
            if (childItem < 0)
                continue;
            // Open children of earlier items push the row down by their full height. For the same
            // item only those ahead of the target in tree order do so; if the row itself is
            // wanted, its own blocks lie below it and add nothing.
            if (childItem < a) {
                result += blockHeight64(itemChildOf(list, childItem, childRest), child, b);
            } else if (childItem == a && !matched) {
                QZOVffNode *x = itemChildOf(list, a, childRest);
                const bool isTarget = childRest ? name == childRest : name.isEmpty();
                if (isTarget) {
                    matched = true;
                    // With b 1, item 2 and last 3 in the nested list give 1 + 2 for the outer row,
                    // 1 + 3 inside the block and 1 more: offset 8. With nothing to descend to, the
                    // offset stays at the outer row.
                    if (rest || (last != -1 && last < itemCountOf(x)))
                        result += rowOffset64(rest, last, x, index, child, b) + 1;
                } else if (!name.isEmpty()) {
                    result += blockHeight64(x, child, b);
                }
            }
        }
        return result;
    }

    const std::vector<QByteArray> names = childNamesOf(node);
    const int d = positionOf(names, name);
    if (d < 0)
        return result;
    result += int64_t(b) * d;
    if (!tree)
        return result;
    // A node that is not a list goes by position: with b 1, the target at position 4 and an open
    // child of height 6 at position 2, the offset is 1 + 4 + 6 = 11. Open children after the
    // target lie below it and are skipped.
    for (QZOVffSqueezeInTree *child : tree->childTrees()) {
        const int e = positionOf(names, child->name());
        if (e < 0 || e > d)
            continue;
        QZOVffNode *x = node->findNode(child->name().constData(), 3);
        if (e < d)
            result += blockHeight64(x, child, b);
        else if (rest || (last != -1 && last < itemCountOf(x)))
            result += rowOffset64(rest, last, x, index, child, b) + 1;
    }
    return result;
}

} // namespace

int blockHeight(QZOVffNode *node, QZOVffSqueezeInTree *tree, int rowHeight)
{
    return clampRows(blockHeight64(node, tree, rowHeight));
}

int rowOffset(const char *path, int lastIndex, const QZOVffXNode &node, int itemIndex, QZOVffSqueezeInTree *tree,
              int rowUnit)
{
    return clampRows(rowOffset64(path, lastIndex, node.node(), itemIndex, tree, rowUnit));
}
