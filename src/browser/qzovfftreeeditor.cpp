/*
 * Keeps a tree of items in step with the nodes of one file and turns clicks on them into signals
 * carrying the file and a path. An item holds a path and no node pointer, so the node is looked up
 * again through the file each time it is needed. A change reported by the file reaches the
 * matching item, whose update rebuilds the subtree while reusing items whose paths still exist.
 * Tables not yet loaded stay closed placeholders until they are expanded or a path inside them has
 * to be shown. Selection is put aside with signals blocked during an update, and is announced
 * again only when it had to move.
 */
#include "qzovfftreeeditor.h"

#include "qzovfffile.h"
#include "qzovfflist.h"
#include "qzovffotftabnode.h"
#include "qzovffstruct.h"
#include "qzovfftableeditor.h"
#include "qzovnodetypes.h"

#include <QFocusEvent>
#include <QList>
#include <QPair>
#include <QSignalBlocker>
#include <QTreeWidgetItemIterator>

namespace {

bool isAtOrBelowItem(const QTreeWidgetItem *item, const QTreeWidgetItem *top)
{
    // The item itself counts as below itself, and a null item gives false.
    for (; item; item = item->parent())
        if (item == top)
            return true;
    return false;
}

// Taking an item out of the tree forgets the expanded state of its whole
// subtree, so it is noted first and given back afterwards.
void noteExpanded(QTreeWidgetItem *item, QList<QPair<QTreeWidgetItem *, bool>> &states)
{
    states.append({item, item->isExpanded()});
    for (int i = 0; i < item->childCount(); ++i)
        noteExpanded(item->child(i), states);
}

} // namespace

QZOVffEditorTreeWidget::QZOVffEditorTreeWidget(QZOVffTableEditor *owner)
    : QTreeWidget(owner ? owner->parentWidget() : nullptr), m_owner(owner)
{
    setRootIsDecorated(true);
    setSortingEnabled(false);
    setColumnCount(1);
    // A double click ends in takeNode, a plain change of selection in selectNode; both carry the
    // path of the item concerned.
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            qOverload<QTreeWidgetItem *>(&QZOVffEditorTreeWidget::tellNode));
    connect(this, &QTreeWidget::itemSelectionChanged, this, &QZOVffEditorTreeWidget::editSelChanged);
    // Expanding is what loads a placeholder: populate decodes the table and adds its child items
    // while the tree opens the item.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        auto *table = dynamic_cast<QZOVffTWItem *>(item);
        if (table && table->isDeferred())
            populate(table);
    });
    if (QZOVffFile *file = ownerFile())
        connect(file, qOverload<const char *>(&QZOVffFile::formatChanged), this,
                &QZOVffEditorTreeWidget::watchFormat);
    rebuild();
}

QZOVffFile *QZOVffEditorTreeWidget::ownerFile() const
{
    return m_owner ? m_owner->fileNode() : nullptr;
}

void QZOVffEditorTreeWidget::rebuild()
{
    clear();
    QZOVffNode *node = m_owner ? m_owner->node() : nullptr;
    if (!node)
        return;
    auto *file = qobject_cast<QZOVffFile *>(node->fileNode());
    setHeaderLabel(file ? file->fileName() : QString());
    auto *top = new QZOVffTWItem(this, node);
    scrollToItem(top);
    resizeColumnToContents(0);
}

QByteArray QZOVffEditorTreeWidget::selectedPath() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return QByteArray();
    auto *item = dynamic_cast<QZOVffTWItem *>(selected.first());
    return item ? item->path() : QByteArray();
}

QTreeWidgetItem *QZOVffEditorTreeWidget::findItem(const QByteArray &path) const
{
    for (QTreeWidgetItemIterator it(const_cast<QZOVffEditorTreeWidget *>(this)); *it; ++it) {
        auto *item = dynamic_cast<QZOVffTWItem *>(*it);
        if (item && item->path() == path)
            return item;
    }
    return nullptr;
}

bool QZOVffEditorTreeWidget::populate(QZOVffTWItem *item)
{
    QZOVffFile *file = ownerFile();
    QZOVffNode *node = file ? file->findNode(item->path().constData()) : nullptr;
    if (!node)
        return false;
    // Called for its loading effect only: setNode then finds the node loaded, drops the deferred
    // mark and lists the children.
    node->childNodes(QZOVffNode::ChildrenLoad);
    item->setNode(node);
    // A table that stays unloaded must report false, or itemShowing would pick the same item again
    // without end.
    return !item->isDeferred();
}

QTreeWidgetItem *QZOVffEditorTreeWidget::itemShowing(const QByteArray &path)
{
    // A path inside a table not yet shown: the tables on the way are opened
    // up until the item exists or no deferred item is left to open.
    for (;;) {
        if (QTreeWidgetItem *item = findItem(path))
            return item;
        // The longest matching path wins, so each round opens the placeholder nearest to the
        // target. A round returns or leaves one placeholder less on the way, which ends the loop.
        QZOVffTWItem *deepest = nullptr;
        for (QTreeWidgetItemIterator it(this); *it; ++it) {
            auto *item = dynamic_cast<QZOVffTWItem *>(*it);
            if (item && item->isDeferred() && path.startsWith(item->path() + '/') &&
                (!deepest || item->path().size() > deepest->path().size()))
                deepest = item;
        }
        if (!deepest || !populate(deepest))
            return nullptr;
        deepest->setExpanded(true);
    }
}

void QZOVffEditorTreeWidget::selectPath(const QByteArray &path)
{
    QTreeWidgetItem *item = itemShowing(path);
    if (!item) {
        clearSelection();
        return;
    }
    {
        // Clearing and moving the current item would each be announced. With signals held back,
        // and NoUpdate keeping setCurrentItem off the selection, only the setSelected below is
        // heard.
        const QSignalBlocker blocker(this);
        clearSelection();
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
    item->setSelected(true);
    scrollToItem(item);
}

void QZOVffEditorTreeWidget::tellNode(QTreeWidgetItem *item)
{
    QZOVffFile *file = ownerFile();
    auto *twItem = dynamic_cast<QZOVffTWItem *>(item);
    if (!file || !twItem)
        return;
    // Copied because a receiver of the signal may rebuild the tree and delete the item that owns
    // the path.
    const QByteArray path = twItem->path();
    emit takeNode(file, path.constData());
}

void QZOVffEditorTreeWidget::editSelChanged()
{
    QZOVffFile *file = ownerFile();
    if (!file || selectedItems().isEmpty())
        return;
    const QByteArray path = selectedPath();
    emit selectNode(file, path.constData());
}

void QZOVffEditorTreeWidget::watchFormat(const char *changed)
{
    // The text belongs to the file node and is rewritten by the next change.
    const QByteArray path(changed ? changed : "");
    QZOVffFile *file = ownerFile();
    if (!file || path.isEmpty())
        return;
    QZOVffNode *node = file->findNode(path.constData(), 3);
    auto *item = dynamic_cast<QZOVffTWItem *>(findItem(path));
    if (node && item)
        item->setNode(node);
}

void QZOVffEditorTreeWidget::focusInEvent(QFocusEvent *)
{
    emit focusChanged(true);
}

void QZOVffEditorTreeWidget::focusOutEvent(QFocusEvent *)
{
    emit focusChanged(false);
}

// The item selected when an update began, and whether it had to give way to
// an ancestor because its node went away.
struct QZOVffTWItem::Tracking {
    QTreeWidgetItem *selected = nullptr;
    bool moved = false;
};

QZOVffTWItem::QZOVffTWItem(QTreeWidget *tree, QZOVffNode *node) : QTreeWidgetItem(tree, 0)
{
    setNode(node);
    if (!m_deferred)
        setExpanded(true);
}

QZOVffTWItem::QZOVffTWItem(QTreeWidgetItem *parent, QZOVffNode *node) : QTreeWidgetItem(parent, 0)
{
    setNode(node);
    if (!m_deferred)
        setExpanded(true);
}

void QZOVffTWItem::setNode(QZOVffNode *node)
{
    QTreeWidget *tree = treeWidget();
    QTreeWidgetItem *selected = nullptr;
    if (tree) {
        const QList<QTreeWidgetItem *> items = tree->selectedItems();
        if (!items.isEmpty())
            selected = items.first();
    }
    bool wasBlocked = false;
    if (selected) {
        // Items are taken out and put back during the update, which disturbs the selection;
        // listeners must not hear of these passing states.
        wasBlocked = tree->blockSignals(true);
        tree->clearSelection();
    }
    Tracking tracking;
    tracking.selected = selected;
    update(node, tracking);
    if (tracking.selected) {
        tree->clearSelection();
        tracking.selected->setSelected(true);
    }
    if (selected) {
        const QList<QTreeWidgetItem *> items = tree->selectedItems();
        QTreeWidgetItem *now = items.isEmpty() ? nullptr : items.first();
        tree->blockSignals(wasBlocked);
        // Only a selection that had to move is announced again.
        if (tracking.moved && now) {
            // Cleared and set once more with signals back on, because selecting an item that is
            // already selected would emit nothing.
            tree->clearSelection();
            now->setSelected(true);
        }
    }
}

void QZOVffTWItem::update(QZOVffNode *node, Tracking &tracking)
{
    QTreeWidget *tree = treeWidget();
    auto *list = qobject_cast<QZOVffList *>(node);
    if (list)
        list->unselectItem();
    m_path = node ? node->nodePath() : QByteArray();
    setText(0, dictNodeLabel(node));

    QList<QZOVffTWItem *> old;
    for (int i = 0; i < childCount(); ++i)
        if (auto *c = dynamic_cast<QZOVffTWItem *>(child(i)))
            old.append(c);

    // Only an unloaded table node is deferred. The indicator is forced on below, since an item
    // without children would otherwise offer nothing to expand.
    m_deferred = node && !node->isLoaded() && qobject_cast<QZOVffOTFTabNode *>(node);
    setChildIndicatorPolicy(m_deferred ? QTreeWidgetItem::ShowIndicator
                                       : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // Lists and structs stay leaves here, and a deferred table must not be asked for children
    // because that would load it.
    if (node && !list && !m_deferred && !qobject_cast<QZOVffStruct *>(node)) {
        const QList<QZOVffNode *> children = node->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded);
        for (QZOVffNode *c : children) {
            if (c->name().isEmpty())
                continue;
            if (auto *childList = qobject_cast<QZOVffList *>(c))
                childList->unselectItem();
            const QByteArray childPath = c->nodePath();
            QZOVffTWItem *kept = nullptr;
            // Old items are matched by path, not by node pointer, as the nodes may have been made
            // anew since the last update.
            for (QZOVffTWItem *o : old)
                if (o->m_path == childPath) {
                    kept = o;
                    break;
                }
            if (!kept) {
                new QZOVffTWItem(this, c);
                continue;
            }
            // Appended again at the end, so the items follow the nodes' order.
            QList<QPair<QTreeWidgetItem *, bool>> expanded;
            noteExpanded(kept, expanded);
            takeChild(indexOfChild(kept));
            addChild(kept);
            // Reinserting may leave a selection behind; setNode restores the tracked one once the
            // whole update is done.
            if (tree)
                tree->clearSelection();
            for (const auto &e : expanded)
                e.first->setExpanded(e.second);
            old.removeOne(kept);
            kept->update(c, tracking);
        }
    }

    // What is left in the old list belongs to nodes that are gone. A selection inside such a
    // subtree is moved to this item before the delete, as the tracked pointer would otherwise
    // refer to a deleted item.
    for (QZOVffTWItem *gone : old) {
        if (tracking.selected && isAtOrBelowItem(tracking.selected, gone)) {
            tracking.selected = this;
            tracking.moved = true;
        }
        delete gone;
    }
}
