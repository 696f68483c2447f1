/*
 * Implements the tree of nodes that present a file's data: building and discarding children, path
 * lookup, access to values, and passing edits of a selection to the node it names. Named nodes
 * hang in registry entries under their parent, and loadChildren builds children on first need,
 * between beginChildUpdate and endChildUpdate. Edits keep an order: store loaded children, change
 * the data, call fixup, then report the change up the parents. Paths are cached per node and must
 * be invalidated when a list index above them changes.
 */
#include "qzovffnode.h"

#include "nodepath.h"
#include "qzovclipboard.h"
#include "qzovfflist.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"

#include <cstdio>
#include <cstring>

int32_t liveNodeCount = 0;
int32_t createdNodeCount = 0;
int32_t maxLiveNodeCount = 0;
uint32_t findNodeCallCount = 0;

QZOVffNode::QZOVffNode(QZOVffNode *parent, const char *name, int accessFlags)
    : QObject(nullptr),
      m_parent(parent),
      m_fileNode(parent ? parent->m_fileNode : nullptr),
      m_accessFlags(accessFlags)
{
    registerChild(name);
    ++liveNodeCount;
    ++createdNodeCount;
    if (liveNodeCount > maxLiveNodeCount)
        maxLiveNodeCount = liveNodeCount;
}

QZOVffNode::~QZOVffNode()
{
    ++s_unloads;
    QZOVffNode::unloadChildren();
    // A node deleted by deleteSubtree or endChildUpdate arrives here with m_registry already
    // cleared, so its entry is left to that caller and not deleted twice.
    if (m_registry) {
        QZOVffRegistry *reg = m_registry;
        m_registry = nullptr;
        // A parent in the middle of a rebuild must not meet a dead child at its end.
        if (reg->parent() && reg->parent()->isUpdating())
            reg->parent()->dropChild(reg);
        delete reg;
    }
    --liveNodeCount;
}

// A node without a name below a parent gets no registry entry, so child() cannot find it and
// children created under it stay unregistered too. A root gets an entry with or without a name.
void QZOVffNode::registerChild(const char *name)
{
    if (!name || !*name) {
        if (!m_parent)
            m_registry = new QZOVffRegistry(this);
        return;
    }
    if (!m_parent) {
        m_registry = new QZOVffRegistry(this);
        return;
    }
    QZOVffRegistry *parentReg = m_parent->m_registry;
    if (!parentReg)
        return;
    // Two living siblings of one name would share a registry entry; the newer wins.
    if (QZOVffNode *old = parentReg->find(name))
        delete old;
    m_registry = new QZOVffRegistry(this);
    if (parentReg->isUpdating())
        parentReg->updateChild(name, m_registry);
    else
        parentReg->addChild(name, m_registry);
}

QZOVffNode *QZOVffNode::parentNode() const
{
    return m_parent;
}

QList<QZOVffNode *> QZOVffNode::childNodes(int flags)
{
    QList<QZOVffNode *> out;
    if (flags & ChildrenLoad)
        ensureLoaded();
    if (!(flags & ChildrenAlways) && !((flags & ChildrenIfLoaded) && m_loaded))
        return out;
    if (!m_registry)
        return out;
    for (QZOVffRegistry *reg : m_registry->children())
        if (reg && reg->value())
            out.append(reg->value());
    return out;
}

QZOVffNode *QZOVffNode::fileNode() const
{
    return m_fileNode;
}

int QZOVffNode::fileType() const
{
    // The base version must stop at the file node, which would otherwise call itself without end.
    if (m_fileNode && m_fileNode != this)
        return m_fileNode->fileType();
    return 0;
}

int QZOVffNode::accessFlags() const
{
    if (!m_parent)
        return m_accessFlags;
    // Zero means inherit. Other flags can only narrow what the parents grant: own 3 under a parent
    // with 1 gives 1.
    if (m_accessFlags == 0)
        return m_parent->accessFlags();
    return m_accessFlags & m_parent->accessFlags();
}

bool QZOVffNode::canRemoveSelection(QZOVClipboard *, const QZOVffSelection &)
{
    return (m_editFlags & EditRemove) && !isReadOnly();
}

bool QZOVffNode::canCopySelection(QZOVClipboard *clip, const QZOVffSelection &)
{
    return (m_editFlags & EditCopy) && clip;
}

bool QZOVffNode::canPasteClipboard(QZOVClipboard *, const QZOVffSelection &)
{
    return false;
}

bool QZOVffNode::canGrowSelection(const QZOVffSelection &)
{
    return false;
}

// The node a selection names when it is not this one; never this node again,
// so that a path that resolves back here cannot recurse.
static QZOVffNode *resolveOther(QZOVffNode *self, const QZOVffSelection &sel)
{
    QZOVffNode *n = self->findNode(sel.nodepath(), 3);
    return n == self ? nullptr : n;
}

// A selection takes one of three ways here: without a path it fails, for this node the parent does
// the removal, and for another node the call is repeated there. The root has no parent and so
// cannot be removed.
bool QZOVffNode::removeSelection(const QZOVffSelection &sel, int fixupMode, bool notify)
{
    if (!sel.hasNodepath())
        return false;
    if (nodePathSameNode(sel.nodepath(), basePath().constData())) {
        if (!m_parent)
            return false;
        m_parent->storeIfLoaded();
        return m_parent->removeChild(nodePath(), fixupMode, notify);
    }
    QZOVffNode *n = resolveOther(this, sel);
    return n ? n->removeSelection(sel, fixupMode, notify) : false;
}

bool QZOVffNode::copySelection(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    if (!clip || !sel.hasNodepath())
        return false;
    if (nodePathSameNode(sel.nodepath(), basePath().constData())) {
        if (!canCopySelection(clip, sel))
            return false;
        storeIfLoaded();
        return copyToClipboard(clip);
    }
    QZOVffNode *n = resolveOther(this, sel);
    return n ? n->copySelection(clip, sel) : false;
}

bool QZOVffNode::pasteClipboard(QZOVClipboard *clip, const QZOVffSelection &sel, int fixupMode, bool notify)
{
    if (!clip || !sel.hasNodepath())
        return false;
    // Indices are ignored so that a path naming one item of a list still counts as the list
    // itself.
    if (!nodePathEqualIgnoringIndices(sel.nodepath(), basePath().constData())) {
        QZOVffNode *n = resolveOther(this, sel);
        return n ? n->pasteClipboard(clip, sel, fixupMode, notify) : false;
    }
    if (!canPasteClipboard(clip, sel))
        return false;
    // Pasted items replace the selected ones.
    if (sel.hasRange() && canRemoveSelection(clip, sel))
        removeSelection(sel, 0, false);
    else
        storeIfLoaded();
    // The removal above ran with mode 0 and no notice, so that the caller's fixup and the change
    // report come once, after the insert. They do not depend on ok, since the selected items may
    // be gone even if the paste fails.
    bool ok = pasteFromClipboard(clip, sel);
    fixup(fixupMode);
    if (notify && fixupMode > 0)
        setChanged(nodePath());
    return ok;
}

bool QZOVffNode::growSelection(const QZOVffSelection &sel, int fixupMode, bool notify)
{
    if (!sel.hasNodepath())
        return false;
    if (nodePathSameNode(sel.nodepath(), basePath().constData())) {
        if (!canGrowSelection(sel))
            return false;
        storeIfLoaded();
        bool ok = grow(sel);
        fixup(fixupMode);
        if (notify && fixupMode > 0)
            setChanged(basePath());
        return ok;
    }
    if (QZOVffNode *n = resolveOther(this, sel))
        return n->growSelection(sel, fixupMode, notify);
    // A selection of an item not there yet grows the list above it.
    QByteArray parentPath = nodePathParent(sel.path(), true);
    QZOVffNode *p = findNode(parentPath.constData(), 3);
    if (!p || !p->canGrowSelection(sel))
        return false;
    p->storeIfLoaded();
    bool ok = p->grow(sel);
    p->fixup(fixupMode);
    if (notify && fixupMode > 0)
        p->setChanged(sel.path());
    return ok;
}

bool QZOVffNode::touchSelection(const QZOVffSelection &sel, int fixupMode, bool notify)
{
    if (!sel.hasNodepath())
        return false;
    if (nodePathSameNode(sel.nodepath(), basePath().constData())) {
        storeIfLoaded();
        fixup(fixupMode);
        if (notify && fixupMode > 0)
            setChanged(nodePath());
        return true;
    }
    QZOVffNode *n = resolveOther(this, sel);
    return n ? n->touchSelection(sel, fixupMode, notify) : false;
}

// The request climbs until an ancestor overrides it; at the root the answer is false.
bool QZOVffNode::exportFormat(const char *argument, const char *format)
{
    return m_parent ? m_parent->exportFormat(argument, format) : false;
}

bool QZOVffNode::writeFormat(const char *argument, const char *format)
{
    return m_parent ? m_parent->writeFormat(argument, format) : false;
}

void QZOVffNode::loadChildren()
{
    // Nothing is built between the two calls here, yet endChildUpdate is needed to set the loaded
    // flag, or each ensureLoaded would load again.
    beginChildUpdate();
    endChildUpdate();
}

void QZOVffNode::storeChildren()
{
    for (QZOVffNode *c : childNodes(ChildrenIfLoaded))
        c->storeIfLoaded();
}

// Deletes the child nodes, unlike markUnloaded, which keeps them for reuse; pointers to them are
// dead afterwards.
void QZOVffNode::unloadChildren()
{
    if (m_registry) {
        deleteSubtree(m_registry);
        m_registry->clear();
    }
    ++s_unloads;
    m_loaded = false;
}

void QZOVffNode::createListItems()
{
}

void QZOVffNode::setChanged(const QByteArray &path)
{
    m_changed = true;
    if (m_parent)
        m_parent->setChanged(path);
}

QZOVffSelection *QZOVffNode::lastChangeSelection()
{
    return m_fileNode && m_fileNode != this ? m_fileNode->lastChangeSelection() : nullptr;
}

QZOVffSelection *QZOVffNode::secondSelection()
{
    return m_fileNode && m_fileNode != this ? m_fileNode->secondSelection() : nullptr;
}

QZOVffSelection *QZOVffNode::thirdSelection()
{
    return m_fileNode && m_fileNode != this ? m_fileNode->thirdSelection() : nullptr;
}

void QZOVffNode::updateNodePath()
{
    if (!m_parent) {
        m_nodePath = "/";
        return;
    }
    const QByteArray &parentPath = m_parent->nodePath();
    static const std::string noName;
    const std::string &own = m_registry ? m_registry->name() : noName;
    // In place, with room for a list's item index: every item selection
    // rebuilds the paths below it.
    m_nodePath.resize(0);
    // The 12 spare bytes are the slash, the # and ten digits, enough for index 2147483647.
    m_nodePath.reserve(parentPath.size() + qsizetype(own.size()) + 12);
    m_nodePath.append(parentPath.constData(), parentPath.size());
    if (parentPath != "/")
        m_nodePath.append('/');
    m_nodePath.append(own.data(), qsizetype(own.size()));
}

bool QZOVffNode::removeChild(const QByteArray &childPath, int, bool)
{
    postMessage(tr("[ERROR] Don't know how to remove child node \"%1\".").arg(QString::fromLatin1(childPath)), true);
    return false;
}

bool QZOVffNode::copyToClipboard(QZOVClipboard *)
{
    postMessage(tr("[ERROR] Don't know how to copy node \"%1\".").arg(QString::fromLatin1(nodePath())), true);
    return false;
}

bool QZOVffNode::pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &)
{
    const char *last = clip ? clip->lastName() : nullptr;
    postMessage(tr("[ERROR] Don't know how to paste \"%1\" to node \"%2\".")
                    .arg(QString::fromLatin1(last ? last : ""), QString::fromLatin1(nodePath())),
                true);
    return false;
}

bool QZOVffNode::grow(const QZOVffSelection &)
{
    postMessage(tr("[ERROR] Don't know how to grow node \"%1\".").arg(QString::fromLatin1(nodePath())), true);
    return false;
}

void QZOVffNode::fixup(int)
{
}

QByteArray QZOVffNode::name() const
{
    return m_registry ? QByteArray::fromStdString(m_registry->name()) : QByteArray();
}

const QByteArray &QZOVffNode::nodePath()
{
    if (!m_pathValid) {
        // The base path is made when asked for: it would share the buffer
        // the next rebuild reuses.
        m_basePath = QByteArray();
        updateNodePath();
        m_pathValid = true;
    }
    return m_nodePath;
}

const QByteArray &QZOVffNode::basePath()
{
    // This must run first: a stale path clears m_basePath there, and only then does a null value
    // mean that it has to be made anew.
    nodePath();
    if (m_basePath.isNull() && !m_nodePath.isEmpty())
        m_basePath = nodePathStripIndex(m_nodePath);
    return m_basePath;
}

int QZOVffNode::depth()
{
    return int(nodePath().count('/'));
}

// Walks the path one segment at a time. For "list#3/x" the first round finds child "list" and
// selects item 3, which loads it; the second finds "x" among that item's fields. A lookup can thus
// change the item a list shows, and a path that ends in a list without an index unselects its
// item.
QZOVffNode *QZOVffNode::findNode(const char *path, int flags)
{
    ++findNodeCallCount;
    if (!path || !*path)
        return this;
    // A path of "/" alone leaves an empty rest, for which the file node returns itself.
    if (path[0] == '/')
        return m_fileNode ? m_fileNode->findNode(path + 1, flags) : nullptr;
    size_t len = strlen(path);
    if (len > PathLimit) {
        postMessage(tr("[ERROR] Node path overflow with \"%1\".").arg(QString::fromLatin1(path)), true);
        return nullptr;
    }
    ensureLoaded();
    // The walk cuts the text with zero bytes, so it works on a copy; the extra byte holds the
    // terminator.
    char buf[PathLimit + 1];
    memcpy(buf, path, len + 1);
    // Without this cut, "list/" would leave an empty last segment and the list would count as an
    // intermediate one.
    if (len > 1 && buf[len - 1] == '/')
        buf[len - 1] = 0;

    QZOVffNode *current = this;
    char *p = buf;
    while (current && p) {
        char *next = strchr(p, '/');
        if (next)
            *next++ = 0;
        char *hash = strchr(p, '#');
        const char *indexText = nullptr;
        if (hash) {
            *hash = 0;
            indexText = hash + 1;
        }
        const char *name = p;
        // An empty name, as in "#2", keeps the current node, so a list can apply the index to
        // itself.
        if (*name) {
            if (strcmp(name, "..") == 0)
                current = current->m_parent;
            else if (strcmp(name, ".") != 0)
                current = current->child(name);
        }
        QZOVffList *list = qobject_cast<QZOVffList *>(current);
        if (current && indexText) {
            if (list) {
                int index = -1;
                if (sscanf(indexText, "%d", &index) != 1)
                    index = -1;
                if (index < 0 || !list->selectItem(index))
                    current = nullptr;
            } else {
                if (*name)
                    postMessage(tr("[WARNING] Element index given for none list node \"%1\".")
                                    .arg(QString::fromLatin1(name)),
                                true);
                current = nullptr;
            }
        } else if (list) {
            if (next) {
                // A step to ".." leaves the list again and needs no item; any other step needs
                // one, because its fields are the children searched next.
                if (strcmp(next, "..") != 0 && strncmp(next, "../", 3) != 0 && !list->hasCurrentItem()) {
                    postMessage(tr("[WARNING] No index given for unloaded intermediate list node \"%1\".")
                                    .arg(QString::fromLatin1(name)),
                                true);
                    current = nullptr;
                }
            } else {
                list->unselectItem();
            }
        }
        if (next && current)
            current->ensureLoaded();
        p = next;
    }
    return current;
}

QString QZOVffNode::valueText(const char *path, bool *ok, int flags)
{
    QZOVffNode *n = findNode(path, flags);
    if (QZOVffValue *v = qobject_cast<QZOVffValue *>(n)) {
        if (ok)
            *ok = true;
        return v->text();
    }
    if (ok)
        *ok = false;
    // "noval" means the node exists but is no value node, "none" that no node was found.
    return QString::fromLatin1(n ? "noval" : "none");
}

int QZOVffNode::intValue(const char *path, bool *ok, int flags)
{
    QZOVffNode *n = findNode(path, flags);
    bool is = isIntValueNode(n);
    if (ok)
        *ok = is;
    // isIntValueNode has already checked the class, so the static cast holds. A missing or other
    // node gives 0, which only ok tells apart from a real 0.
    return is ? static_cast<QZOVffValue *>(n)->intValue() : 0;
}

double QZOVffNode::floatValue(const char *path, bool *ok, int flags)
{
    QZOVffNode *n = findNode(path, flags);
    bool is = isFloatValueNode(n);
    if (ok)
        *ok = is;
    return is ? static_cast<QZOVffValue *>(n)->floatValue() : 0.0;
}

void QZOVffNode::setValueText(const char *path, const QString &text, bool notify)
{
    QZOVffValue *v = qobject_cast<QZOVffValue *>(findNode(path, 3));
    if (!v)
        return;
    if (notify) {
        v->changeText(text);
    } else {
        v->parseText(text);
        v->setChangedFlag(true);
    }
}

bool QZOVffNode::setIntValue(const char *path, int value, bool notify)
{
    QZOVffNode *n = findNode(path, 3);
    if (!isIntValueNode(n))
        return false;
    QZOVffValue *v = static_cast<QZOVffValue *>(n);
    if (notify) {
        v->changeInt(value);
    } else {
        v->setInt(value);
        v->setChangedFlag(true);
    }
    return true;
}

bool QZOVffNode::setFloatValue(const char *path, double value, bool notify)
{
    QZOVffNode *n = findNode(path, 3);
    if (!isFloatValueNode(n))
        return false;
    QZOVffValue *v = static_cast<QZOVffValue *>(n);
    if (notify) {
        v->changeFloat(value);
    } else {
        v->setFloat(value);
        v->setChangedFlag(true);
    }
    return true;
}

QString QZOVffNode::selectListItem(int n, const char *relativePath)
{
    QZOVffList *list = qobject_cast<QZOVffList *>(this);
    if (!list || !list->selectItem(n))
        return QString();
    // The path starts at the list, whose children are now the fields of item n. An empty result
    // can mean a failed selection, no value node or an empty text.
    QZOVffValue *v = qobject_cast<QZOVffValue *>(findNode(relativePath, 3));
    return v ? v->text() : QString();
}

bool QZOVffNode::pasteClipboardChecked(QZOVClipboard *clip, const QZOVffSelection &sel, void *owner, int index,
                                       DynArrayAccessor accessor)
{
    const char *data = nullptr;
    int size = 0;
    if (clip)
        clip->lastBlock(&data, &size);
    uint32_t inSize = size > 0 ? uint32_t(size) : 0;
    // Without a range the index is all bits set, which the insert clamps to the end.
    SfntStatus rc = dynArrayMemberInsertRange(owner, index, accessor, data, &inSize, uint32_t(sel.first()));
    if (rc) {
        postMessage(tr("[ERROR] Paste clipboard to node \"%1\" failed with error code %2.")
                        .arg(QString::fromLatin1(nodePath()))
                        .arg(int(rc)),
                    true);
        return false;
    }
    return true;
}

// Looks only at children already registered and does not load, so it can be used while
// loadChildren is still running; loading here would start that load again.
QZOVffNode *QZOVffNode::child(const char *name) const
{
    return m_registry && name ? m_registry->find(name) : nullptr;
}

QZOVffValue *QZOVffNode::findValueChild(const char *name) const
{
    return qobject_cast<QZOVffValue *>(child(name));
}

// Reusing the node keeps pointers to it alive across a rebuild. Type, access flags and hex count
// only for a new one. A child of that name that is no value node is deleted by registerChild when
// the new one is made.
QZOVffValue *QZOVffNode::keepIntValue(const char *name, int type, int value, int accessFlags, bool hex)
{
    if (QZOVffValue *v = findValueChild(name)) {
        v->setInt(value);
        // Renews the kept child in the running update; without this endChildUpdate would take it
        // for obsolete and delete it.
        addChild(v);
        return v;
    }
    return new QZOVffValue(this, type, value, hex, name, accessFlags);
}

// Unlike keepIntValue, this neither sets the value of an existing child nor renews it in a running
// update; a new one starts at 0.
QZOVffValue *QZOVffNode::intValueChild(const char *name, int type, int accessFlags)
{
    if (QZOVffValue *v = findValueChild(name))
        return v;
    return new QZOVffValue(this, type, 0, false, name, accessFlags);
}

int QZOVffNode::childIntValue(const char *name, int fallback) const
{
    QZOVffValue *v = findValueChild(name);
    return v ? v->intValue() : fallback;
}

// True tells that loadChildren was called now, not that the node is loaded: a list with no item
// selected stays unloaded and is asked again next time.
bool QZOVffNode::ensureLoaded()
{
    if (m_loaded)
        return false;
    loadChildren();
    return true;
}

void QZOVffNode::storeIfLoaded()
{
    if (m_loaded)
        storeChildren();
}

int QZOVffNode::childCount()
{
    ensureLoaded();
    return m_registry ? int(m_registry->count()) : 0;
}

void QZOVffNode::beginChildUpdate()
{
    if (m_registry)
        m_registry->prepareUpdate();
}

// Has an effect only between beginChildUpdate and endChildUpdate; at other times the call is
// ignored.
void QZOVffNode::addChild(QZOVffNode *child)
{
    if (m_registry && m_registry->isUpdating() && child && child->m_registry)
        m_registry->updateChild(child->m_registry->name(), child->m_registry);
}

void QZOVffNode::endChildUpdate()
{
    if (m_registry) {
        // The nodes below go before the node itself, and each is cut off from its entry before it
        // is deleted, so that its destructor does not delete an entry that is still in use here.
        for (QZOVffRegistry *reg : m_registry->obsoleteValues()) {
            QZOVffNode *node = reg->value();
            deleteSubtree(reg);
            if (node) {
                node->m_registry = nullptr;
                reg->setValue(nullptr);
                delete node;
            }
        }
        m_registry->finishUpdate(true);
    }
    // The flag must be set first, since invalidatePaths reaches children only through loaded
    // nodes; reversed, they would keep their old paths.
    m_loaded = true;
    invalidatePaths();
}

// Deletes the nodes below reg from the leaves up, but leaves the node of reg itself and the
// entries in place for the caller to deal with.
void QZOVffNode::deleteSubtree(QZOVffRegistry *reg)
{
    for (QZOVffRegistry *c : reg->children()) {
        if (!c)
            continue;
        QZOVffNode *node = c->value();
        deleteSubtree(c);
        if (node) {
            node->m_registry = nullptr;
            c->setValue(nullptr);
            delete node;
        }
    }
}

void QZOVffNode::markNew()
{
    ensureLoaded();
    m_changed = true;
    m_structureState = 1;
}

void QZOVffNode::markUnloaded()
{
    if (!m_loaded)
        return;
    if (m_registry) {
        for (QZOVffRegistry *reg : m_registry->children()) {
            if (QZOVffNode *c = reg ? reg->value() : nullptr) {
                // Paths go stale before the child is marked, because invalidatePaths does not
                // descend into an unloaded child.
                c->invalidatePaths();
                c->markUnloaded();
            }
        }
    }
    ++s_unloads;
    m_loaded = false;
}

// A path contains the paths above it, so the loaded nodes below go stale too. This node's flag
// falls first: a slot that asks a child for its path on the signal then gets it rebuilt from a
// fresh parent path.
void QZOVffNode::invalidatePaths()
{
    m_pathValid = false;
    for (QZOVffNode *c : childNodes(ChildrenIfLoaded))
        c->invalidatePaths();
    emit nodePathChanged();
}

bool isIntValueNode(const QZOVffNode *node)
{
    const QZOVffValue *v = qobject_cast<const QZOVffValue *>(node);
    if (!v)
        return false;
    return isIntValueType(v->valueType());
}

bool isFloatValueNode(const QZOVffNode *node)
{
    const QZOVffValue *v = qobject_cast<const QZOVffValue *>(node);
    if (!v)
        return false;
    int t = v->valueType();
    // 18 and 19 are the value types that floatValue and setFloatValue accept; other types are
    // refused, not converted.
    return t == 18 || t == 19;
}
