/*
 * Shows one element of a counted array through a single set of child nodes, and routes edits of
 * index ranges to hooks that subclasses fill in. Control centers on selectItem, which stores the
 * item being left, calls loadItem for the new one and then refreshes the paths, since these carry
 * the item index. The count and the current index are shared by all steps. The base hooks for
 * removing, copying and creating items only report an error and fail.
 */
#include "qzovfflist.h"

#include "nodepath.h"
#include "qzovclipboard.h"
#include "qzovmessage.h"

#include <charconv>

QZOVffList::QZOVffList(QZOVffNode *parent, const char *name, int accessFlags)
    : QZOVffNode(parent, name, accessFlags)
{
}

bool QZOVffList::namesThis(const QZOVffSelection &sel)
{
    return sel.hasNodepath() && nodePathSameNode(sel.nodepath(), basePath().constData());
}

// The index alone is not enough: after markUnloaded, m_current may still hold 3 although the list
// counts as unloaded, and the next load then rebuilds item 3.
bool QZOVffList::hasCurrentItem() const
{
    return isLoaded() && m_current != -1;
}

const std::vector<std::string> &QZOVffList::columnNames() const
{
    return m_columnNames;
}

void QZOVffList::setCount(uint32_t n)
{
    if (hasCurrentItem()) {
        m_current = -1;
        invalidatePaths();
    }
    m_current = -1;
    m_count = n;
}

bool QZOVffList::loadItem(uint32_t)
{
    return false;
}

void QZOVffList::storeItem()
{
}

bool QZOVffList::removeRange(uint32_t first, uint32_t last)
{
    postMessage(tr("[ERROR] Don't know how to remove range %1 - %2 from node \"%3\".")
                    .arg(first)
                    .arg(last)
                    .arg(QString::fromLatin1(nodePath())),
                true);
    return false;
}

bool QZOVffList::copyRange(QZOVClipboard *, uint32_t first, uint32_t last)
{
    postMessage(tr("[ERROR] Don't know how to copy range %1 - %2 of node \"%3\".")
                    .arg(first)
                    .arg(last)
                    .arg(QString::fromLatin1(nodePath())),
                true);
    return false;
}

bool QZOVffList::createItem()
{
    postMessage(tr("[ERROR] Don't know how to create \"%1\" list item from scratch.")
                    .arg(QString::fromLatin1(nodePath())),
                true);
    return false;
}

bool QZOVffList::selectItem(int n)
{
    if (n == -1) {
        // Storing comes first, because setCount clears m_current and storeChildren skips the store
        // without it.
        storeIfLoaded();
        setCount(m_count);
        markUnloaded();
        invalidatePaths();
    } else if (n == m_current && isLoaded()) {
        // Already built: neither stored nor reloaded.
    } else if (uint32_t(n) < m_count) {
        storeIfLoaded();
        if (loadItem(uint32_t(n))) {
            // Index and loaded flag are set before the paths are invalidated, so that the walk
            // reaches the children and their new paths contain the new index.
            m_current = n;
            setLoaded(true);
            invalidatePaths();
        } else {
            unselectItem();
        }
    } else {
        // With a count of 5, both 5 and -2 end here, as the cast turns negatives into huge values;
        // the shown item is given up.
        unselectItem();
    }
    return hasCurrentItem();
}

bool QZOVffList::selectNextItem()
{
    if (!hasCurrentItem())
        return false;
    // Behind the last item the index equals the count, so no item stays selected and the result is
    // false, which can end a loop.
    return selectItem(m_current + 1);
}

void QZOVffList::loadChildren()
{
    selectItem(m_current);
}

void QZOVffList::storeChildren()
{
    if (m_current != -1 && uint32_t(m_current) < m_count && isLoaded())
        storeItem();
}

void QZOVffList::updateNodePath()
{
    QZOVffNode::updateNodePath();
    if (hasCurrentItem()) {
        char digits[12];
        digits[0] = '#';
        const auto end = std::to_chars(digits + 1, digits + sizeof digits, m_current).ptr;
        m_nodePath.append(digits, qsizetype(end - digits));
    }
}

bool QZOVffList::canRemoveSelection(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    return QZOVffNode::canRemoveSelection(clip, sel) && sel.hasRange() && uint32_t(sel.first()) < m_count;
}

bool QZOVffList::canCopySelection(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    return QZOVffNode::canCopySelection(clip, sel) && sel.hasRange() && uint32_t(sel.first()) < m_count;
}

bool QZOVffList::canPasteClipboard(QZOVClipboard *clip, const QZOVffSelection &)
{
    return clip && !clip->isEmpty() && !isReadOnly()
        && nodePathEqualIgnoringIndices(clip->lastName(), nodePath().constData());
}

bool QZOVffList::canGrowSelection(const QZOVffSelection &sel)
{
    return (editFlags() & EditGrow) && !isReadOnly() && namesThis(sel);
}

bool QZOVffList::removeSelection(const QZOVffSelection &sel, int fixupMode, bool notify)
{
    const ZOVIndexSelection &ranges = sel.indices();
    if (!sel.hasRange() || !namesThis(sel))
        return QZOVffNode::removeSelection(sel, fixupMode, notify);
    storeIfLoaded();
    bool ok = true;
    // From the highest range down, so that lower indices stay valid.
    for (int r = ranges.rangeCount() - 1; r >= 1; --r) {
        // The call stands left of &&, so the remaining ranges are still tried after one has
        // failed. With 2-3 and 7-8 selected, 7-8 goes first and 2-3 keeps its place.
        ok = removeRange(ranges.rangeFirst(r), ranges.rangeLast(r)) && ok;
        fixup(0);
    }
    ok = removeRange(ranges.rangeFirst(0), ranges.rangeLast(0)) && ok;
    fixup(fixupMode);
    if (notify && fixupMode > 0)
        setChanged(nodePath());
    return ok;
}

bool QZOVffList::copySelection(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    if (!sel.hasRange() || !namesThis(sel))
        return QZOVffNode::copySelection(clip, sel);
    if (!canCopySelection(clip, sel))
        return false;
    storeIfLoaded();
    return copyRange(clip, uint32_t(sel.first()), uint32_t(sel.last()));
}

bool QZOVffList::grow(const QZOVffSelection &sel)
{
    if (sel.hasRange()) {
        QZOVClipboard local;
        copyRange(&local, uint32_t(sel.first()), uint32_t(sel.last()));
        if (local.isEmpty())
            return false;
        // The range is duplicated directly behind itself.
        QZOVffSelection at(sel.path(), sel.last() + 1, sel.last() + 1);
        return pasteFromClipboard(&local, at);
    }
    // Without a range the first item serves as the template and its copy goes to index 1; an empty
    // list has no template and must create an item.
    if (m_count > 0)
        return grow(QZOVffSelection(sel.path(), 0, 0));
    return createItem();
}
