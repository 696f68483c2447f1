/*
 * Keeps an owner pointer and a path as the lasting identity of a node, and treats the node found
 * for them as a cache that may be emptied between two uses. node() returns the cached pointer or
 * goes through validate(), which asks the owner's findNode() and lets setNode() store the result
 * and connect to the signals that make it stale. checkpath() only marks the cache as doubtful,
 * invalidate() empties it, and dropOwner() also gives up owner and path. Value access starts from
 * node(), while selection operations start from the owner and the selection's own path.
 */
#include "qzovffxnode.h"

#include "nodepath.h"
#include "qzovfffile.h"
#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovffvalue.h"

#include <climits>

// Counts the lookups made for an empty cache; a doubtful node that validate() confirms returns
// before the increment and is not counted.
uint32_t xnodeValidateCount = 0;
uint32_t xnodeCheckpathCount = 0;

QZOVffXNode nullXNode;

QZOVffXNode::QZOVffXNode() : QObject(nullptr)
{
}

QZOVffXNode::QZOVffXNode(QZOVffNode *node) : QObject(nullptr)
{
    assignNode(node);
}

// Only owner and path are taken over. The copy makes its own owner connections and resolves its
// node on first use.
QZOVffXNode::QZOVffXNode(const QZOVffXNode &other) : QObject(nullptr)
{
    assign(other);
}

QZOVffXNode::~QZOVffXNode() = default;

QZOVffXNode &QZOVffXNode::operator=(QZOVffNode *node)
{
    assignNode(node);
    return *this;
}

// Assigning a reference to itself finds owner and path equal, so cache and connections stay as
// they are.
QZOVffXNode &QZOVffXNode::operator=(const QZOVffXNode &other)
{
    assign(other);
    return *this;
}

// Compares without resolving, so two references to the same nonexistent node are equal.
bool QZOVffXNode::operator==(const QZOVffXNode &other) const
{
    return m_owner == other.m_owner && m_path == other.m_path;
}

void QZOVffXNode::assignNode(QZOVffNode *node)
{
    if (node)
        setOwnerAndPath(node->fileNode(), node->basePath().toStdString());
    else
        clear();
}

void QZOVffXNode::assign(const QZOVffXNode &other)
{
    setOwnerAndPath(other.m_owner, other.m_path);
}

// Every change of owner to a non-null node passes through here. Equal owner and path leave the
// cache untouched; a new path alone keeps the owner connections and the font lookup.
void QZOVffXNode::setOwnerAndPath(QZOVffNode *owner, const std::string &path)
{
    if (owner != m_owner) {
        invalidate();
        // Must run before m_owner is overwritten, because disconnectFrom() picks the connection
        // list by comparing the sender with m_owner.
        disconnectFrom(m_owner);
        m_owner = owner;
        m_fontOwner = nullptr;
        m_font = nullptr;
        m_path = path;
        connectOwner();
    } else if (path != m_path) {
        invalidate();
        m_path = path;
    }
}

void QZOVffXNode::setPath(QZOVffNode *owner, const char *path)
{
    setOwnerAndPath(owner, nodePathStripIndex(QByteArray(path ? path : "")).toStdString());
}

// Keeps the owner, so its connections and cached font survive; a null path is stored as an empty
// one.
void QZOVffXNode::setPath(const char *path)
{
    const std::string stripped = nodePathStripIndex(QByteArray(path ? path : "")).toStdString();
    if (stripped != m_path) {
        invalidate();
        m_path = stripped;
    }
}

// With path "/a" and name "b", index -1 gives "/a/b", while index 2 first passes "/a" through
// nodePathAppendIndex(). A name starting with '/' replaces the whole path when index is negative.
// With an index of 0 or more, a null, empty or absolute name leaves the path empty.
void QZOVffXNode::setChildPath(int index, const char *name)
{
    QByteArray next;
    if (name && *name && *name != '/') {
        const QByteArray current = QByteArray::fromStdString(m_path);
        // The root already ends in its separator, so adding another would give "//b"; an index is
        // ignored here.
        if (current == "/")
            next = "/";
        else if (index < 0)
            next = current + '/';
        else
            next = nodePathAppendIndex(current, unsigned(index)) + '/';
        next += name;
    } else if (index < 0) {
        next = name ? name : "";
    }
    // next holds its own copy of the text, so name may point into m_path, which setPath() is about
    // to overwrite.
    setPath(next.constData());
}

// Works on a copy and looks nothing up, so the result may name a child that does not exist.
QZOVffXNode QZOVffXNode::childXNode(int index, const char *name) const
{
    QZOVffXNode child(*this);
    child.setChildPath(index, name);
    return child;
}

void QZOVffXNode::clear()
{
    invalidate();
    disconnectFrom(m_owner);
    m_owner = nullptr;
    m_fontOwner = nullptr;
    m_font = nullptr;
    m_path.clear();
}

// A failed lookup is not remembered: while m_node is null, each call searches again, so a node
// that appears later is found. The pointer is good only until the tree changes; keep the reference
// instead.
QZOVffNode *QZOVffXNode::node() const
{
    if (m_node && !m_check)
        return m_node;
    return validate();
}

// Works in stages: without an owner it empties the cache, a doubtful node is confirmed or dropped,
// and an empty cache is filled by a fresh lookup.
QZOVffNode *QZOVffXNode::validate() const
{
    if (!m_owner) {
        disconnectNode();
        clearCache();
        return nullptr;
    }
    if (m_node && m_check) {
        // A node that moved to another path is dropped without a lookup. An equal path is not
        // enough, since another node may now stand there, so findNode() must also return the same
        // pointer.
        bool drop = QByteArray::fromStdString(m_path) != m_node->basePath();
        if (!drop) {
            QZOVffNode *found = m_owner->findNode(m_path.c_str(), 3);
            // Resolving may rebuild the tree and take the cached node with it.
            drop = m_node && found != m_node;
        }
        // If the lookup destroyed the cached node, invalidate() has already emptied the cache.
        // drop is then false, m_node is null, and the lookup below takes over.
        if (drop) {
            disconnectNode();
            clearCache();
        }
    }
    if (m_node) {
        m_check = false;
        return m_node;
    }
    ++xnodeValidateCount;
    QZOVffNode *found = m_path.empty() ? nullptr : m_owner->findNode(m_path.c_str(), 3);
    setNode(found);
    return found;
}

// Replaces the whole cache at once, so m_value and m_list match m_node and are null when the node
// is of another class. A null node is accepted and leaves nothing connected.
void QZOVffXNode::setNode(QZOVffNode *node) const
{
    disconnectNode();
    m_node = node;
    m_value = qobject_cast<QZOVffValue *>(node);
    m_list = qobject_cast<QZOVffList *>(node);
    m_check = false;
    m_parent = nullptr;
    // The owner needs no node connections, as its destruction already reaches dropOwner().
    // m_parent stays null for it.
    if (!node || node == m_owner)
        return;
    // connect() needs a non-const receiver; the slots connected here change only the mutable cache
    // and a global counter.
    auto *self = const_cast<QZOVffXNode *>(this);
    m_parent = node->parentNode();
    m_nodeConnections.append(connect(node, &QObject::destroyed, self, &QZOVffXNode::invalidate));
    if (m_parent && m_parent != m_owner) {
        m_parentConnections.append(connect(m_parent, &QZOVffNode::nodePathChanged, self, &QZOVffXNode::checkpath));
        // A parent cannot die before its children in the node model; should one
        // ever do, the reference must not hand it out.
        m_parentConnections.append(connect(m_parent, &QObject::destroyed, self, &QZOVffXNode::invalidate));
    }
}

// File signals are relayed through the reference, so a listener connected to it stays connected
// when the owner changes and only the relays move.
void QZOVffXNode::connectOwner()
{
    if (!m_owner)
        return;
    m_ownerConnections.append(connect(m_owner, &QObject::destroyed, this, &QZOVffXNode::dropOwner));
    if (QZOVffFile *file = qobject_cast<QZOVffFile *>(m_owner)) {
        m_ownerConnections.append(connect(file, qOverload<const char *>(&QZOVffFile::formatChanged), this,
                                          qOverload<const char *>(&QZOVffXNode::formatChanged)));
        m_ownerConnections.append(
            connect(file, qOverload<>(&QZOVffFile::formatChanged), this, qOverload<>(&QZOVffXNode::formatChanged)));
        m_ownerConnections.append(
            connect(file, &QZOVffFile::changedFlagChanged, this, &QZOVffXNode::changedFlagChanged));
        m_ownerConnections.append(
            connect(file, &QZOVffFile::attachmentChanged, this, &QZOVffXNode::attachmentChanged));
        m_ownerConnections.append(
            connect(file, &QZOVffFile::attributesChanged, this, &QZOVffXNode::attributesChanged));
    }
}

// Only through the handles: the sender may be in the middle of its destruction.
void QZOVffXNode::dropConnections(QList<QMetaObject::Connection> &list)
{
    for (const QMetaObject::Connection &c : list)
        QObject::disconnect(c);
    list.clear();
}

// The tests are separate because one object can fill several roles, for instance when the path
// resolves to the owner itself.
void QZOVffXNode::disconnectFrom(QObject *sender) const
{
    if (!sender)
        return;
    if (sender == m_owner)
        dropConnections(m_ownerConnections);
    if (sender == m_node)
        dropConnections(m_nodeConnections);
    if (sender == m_parent)
        dropConnections(m_parentConnections);
}

void QZOVffXNode::disconnectNode() const
{
    // Nothing of the owner is ever among these; its connections stay.
    dropConnections(m_nodeConnections);
    dropConnections(m_parentConnections);
}

// Leaves the connections alone, so callers run disconnectNode() first; otherwise handles of the
// old node would stay in the lists.
void QZOVffXNode::clearCache() const
{
    m_node = nullptr;
    m_parent = nullptr;
    m_value = nullptr;
    m_list = nullptr;
    m_check = false;
}

// The cached node is kept until the next use, so several path changes in a row cost one recheck.
void QZOVffXNode::checkpath()
{
    m_check = true;
    ++xnodeCheckpathCount;
}

// Owner and path survive, which lets the next node() call find the successor in a rebuilt tree.
void QZOVffXNode::invalidate()
{
    disconnectNode();
    clearCache();
}

// Clears before emitting, so listeners already see a null reference. A plain clear() or a change
// of owner does not emit this signal.
void QZOVffXNode::dropOwner()
{
    clear();
    emit droppedOwner();
}

QZOVffValue *QZOVffXNode::valueNode() const
{
    // Called for its side effect: it brings m_value up to date before it is returned.
    node();
    return m_value;
}

QZOVffList *QZOVffXNode::listNode() const
{
    node();
    return m_list;
}

QZOVffFont *QZOVffXNode::font() const
{
    if (m_fontOwner != m_owner || !m_owner) {
        m_fontOwner = m_owner;
        m_font = nullptr;
    }
    // The file's kind is checked each time (toFont's test); the cast that
    // follows it only once.
    const QZOVffFile *file = qobject_cast<QZOVffFile *>(m_owner);
    if (!file)
        return nullptr;
    // A null result from toFont() is not kept and is asked for again next time. A found font stays
    // cached while the file's kind is not a font kind, and is handed out again once it is.
    if (!m_font)
        m_font = QZOVff::toFont(m_owner);
    else if (!QZOVff::isFontKind(file->fileKind()))
        return nullptr;
    return m_font;
}

QString QZOVffXNode::filePath() const
{
    const QZOVffFile *file = qobject_cast<const QZOVffFile *>(m_owner);
    return file ? file->filePath() : QString();
}

QString QZOVffXNode::fileDisplayPath() const
{
    const QZOVffFile *file = qobject_cast<const QZOVffFile *>(m_owner);
    return file ? file->fileName() : QString();
}

QZOVffNode *QZOVffXNode::parentNode() const
{
    // node() has to run first because it refreshes m_parent.
    return node() ? m_parent : nullptr;
}

// A reference that resolves to nothing counts as read-only, so a caller testing this will not try
// to edit it.
bool QZOVffXNode::isReadOnly() const
{
    QZOVffNode *n = node();
    return !n || n->isReadOnly();
}

int QZOVffXNode::fileType() const
{
    QZOVffNode *n = node();
    return n ? n->fileType() : 0;
}

int QZOVffXNode::childCount() const
{
    QZOVffNode *n = node();
    return n ? n->childCount() : 0;
}

// For a list these are the column names, not the items; itemCount() gives the number of items.
std::vector<std::string> QZOVffXNode::childNames() const
{
    QZOVffNode *n = node();
    if (!n)
        return {};
    if (m_list)
        return m_list->columnNames();
    std::vector<std::string> names;
    for (QZOVffNode *c : n->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded))
        names.push_back(c->name().toStdString());
    return names;
}

// Positions refer to the order of childNames(), and the first of several equal names wins. The
// INT_MAX bound keeps the cast to int in range.
int QZOVffXNode::childIndex(const char *name) const
{
    if (!name)
        return -1;
    const std::vector<std::string> names = childNames();
    for (size_t i = 0; i < names.size() && i <= size_t(INT_MAX); ++i)
        if (names[i] == name)
            return int(i);
    return -1;
}

// Without a value the text is "noval" if the node exists and "none" if it does not. A real value
// may hold the same text, so only ok tells them apart.
QString QZOVffXNode::valueText(bool *ok) const
{
    QZOVffNode *n = node();
    if (ok)
        *ok = m_value != nullptr;
    if (m_value)
        return m_value->text();
    return QString::fromLatin1(n ? "noval" : "none");
}

// m_value is used without a null test, which relies on isIntValueNode() accepting nothing but
// QZOVffValue nodes.
int QZOVffXNode::intValue(bool *ok) const
{
    QZOVffNode *n = node();
    const bool is = isIntValueNode(n);
    if (ok)
        *ok = is;
    return is ? m_value->intValue() : 0;
}

int QZOVffXNode::valueType() const
{
    QZOVffValue *v = valueNode();
    return v ? v->valueType() : 0;
}

void QZOVffXNode::setValueText(const QString &text)
{
    if (QZOVffValue *v = valueNode())
        v->changeText(text);
}

// The name is looked up from the resolved node. The returned pointer is not tracked by this
// reference; childXNode() gives a lasting one.
QZOVffNode *QZOVffXNode::childNode(const char *name) const
{
    QZOVffNode *n = node();
    return n ? n->findNode(name, 3) : nullptr;
}

QString QZOVffXNode::childValueText(const char *name, bool *ok) const
{
    if (QZOVffNode *n = node())
        return n->valueText(name, ok, 3);
    if (ok)
        *ok = false;
    return QString();
}

int QZOVffXNode::childIntValue(const char *name, bool *ok) const
{
    if (QZOVffNode *n = node())
        return n->intValue(name, ok, 3);
    if (ok)
        *ok = false;
    return 0;
}

double QZOVffXNode::childFloatValue(const char *name, bool *ok) const
{
    if (QZOVffNode *n = node())
        return n->floatValue(name, ok, 3);
    if (ok)
        *ok = false;
    return 0.0;
}

// False may mean that the reference did not resolve or that the node did not take the value.
bool QZOVffXNode::setChildIntValue(const char *name, int value, bool notify)
{
    QZOVffNode *n = node();
    return n && n->setIntValue(name, value, notify);
}

bool QZOVffXNode::setChildFloatValue(const char *name, double value, bool notify)
{
    QZOVffNode *n = node();
    return n && n->setFloatValue(name, value, notify);
}

// The count is clamped before the cast, so 3000000000 items are reported as 2147483647 instead of
// a negative number.
int QZOVffXNode::itemCount() const
{
    QZOVffList *list = listNode();
    return list ? int(qMin<uint32_t>(list->count(), INT_MAX)) : 0;
}

// Returns the list node itself, positioned on item n, not a separate object for the item.
// Selecting another item changes what an earlier result refers to, so use it before the next call.
QZOVffList *QZOVffXNode::listItem(int n) const
{
    QZOVffList *list = listNode();
    return list && list->selectItem(n) ? list : nullptr;
}

QZOVffNode *QZOVffXNode::itemChild(int n, const char *name) const
{
    QZOVffList *list = listItem(n);
    return list ? list->findNode(name, 3) : nullptr;
}

QString QZOVffXNode::itemValueText(int n, const char *name, bool *ok) const
{
    if (QZOVffList *list = listItem(n))
        return list->valueText(name, ok, 3);
    if (ok)
        *ok = false;
    return QString::fromLatin1("none");
}

int QZOVffXNode::itemIntValue(int n, const char *name, bool *ok) const
{
    if (QZOVffList *list = listItem(n))
        return list->intValue(name, ok, 3);
    if (ok)
        *ok = false;
    return 0;
}

// Does nothing, and reports nothing, if the item cannot be selected; setChildInt() returns false
// in that case.
void QZOVffXNode::setChildString(int n, const char *name, const QString &text, bool notify)
{
    if (QZOVffList *list = listItem(n))
        list->setValueText(name, text, notify);
}

bool QZOVffXNode::setChildInt(int n, const char *name, int value, bool notify)
{
    QZOVffList *list = listItem(n);
    return list && list->setIntValue(name, value, notify);
}

// This and the following selection edits need only an owner; m_path plays no part, because the
// selection brings its own path.
bool QZOVffXNode::removeSelection(const QZOVffSelection &sel, int fixupMode, bool notify)
{
    return m_owner && m_owner->removeSelection(sel, fixupMode, notify);
}

bool QZOVffXNode::growSelection(const QZOVffSelection &sel, int fixupMode, bool notify)
{
    return m_owner && m_owner->growSelection(sel, fixupMode, notify);
}

bool QZOVffXNode::touchSelection(const QZOVffSelection &sel, int fixupMode, bool notify)
{
    return m_owner && m_owner->touchSelection(sel, fixupMode, notify);
}

bool QZOVffXNode::copySelection(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    return m_owner && m_owner->copySelection(clip, sel);
}

bool QZOVffXNode::pasteClipboard(QZOVClipboard *clip, const QZOVffSelection &sel, int fixupMode, bool notify)
{
    return m_owner && m_owner->pasteClipboard(clip, sel, fixupMode, notify);
}

// Searches afresh on each call and leaves the cached node alone.
QZOVffNode *QZOVffXNode::selectionNode(const QZOVffSelection &sel) const
{
    if (!m_owner || !sel.hasNodepath())
        return nullptr;
    return m_owner->findNode(sel.nodepath(), 3);
}

bool QZOVffXNode::canCut(QZOVClipboard *clip, const QZOVffSelection &sel) const
{
    QZOVffNode *n = selectionNode(sel);
    return n && n->canCopySelection(clip, sel) && n->canRemoveSelection(clip, sel);
}

bool QZOVffXNode::canCopySelection(QZOVClipboard *clip, const QZOVffSelection &sel) const
{
    QZOVffNode *n = selectionNode(sel);
    return n && n->canCopySelection(clip, sel);
}

bool QZOVffXNode::canPasteClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) const
{
    QZOVffNode *n = selectionNode(sel);
    return n && n->canPasteClipboard(clip, sel);
}

// The owner is tested here as well, because a null result of selectionNode() does not tell a
// missing owner from a missing node, and the fallback uses m_owner.
bool QZOVffXNode::canGrowSelection(const QZOVffSelection &sel) const
{
    if (!m_owner || !sel.hasNodepath())
        return false;
    QZOVffNode *n = selectionNode(sel);
    // An item not there yet is grown by the node above it.
    if (!n)
        n = m_owner->findNode(nodePathParent(sel.path(), false), 3);
    return n && n->canGrowSelection(sel);
}

// The first child is loaded here, so a loop handles child before calling next(). With three
// children index runs 0, 1, 2, -1; with none it starts at -1.
QZOVffXNode::childCursor::childCursor(const QZOVffXNode &ref) : xnode(ref)
{
    count = xnode.childCount();
    index = count > 0 ? 0 : -1;
    load();
}

bool QZOVffXNode::childCursor::next()
{
    if (index < 0)
        return false;
    index = index + 1 < count ? index + 1 : -1;
    load();
    return index >= 0;
}

void QZOVffXNode::childCursor::load()
{
    QZOVffNode *n = index >= 0 ? xnode.node() : nullptr;
    if (!n) {
        child.clear();
        return;
    }
    // The children are listed anew at each step while count stays fixed, so a list that has shrunk
    // gives an empty child instead of an access past its end.
    const QList<QZOVffNode *> children = n->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded);
    child.assignNode(index < children.size() ? children[index] : nullptr);
}

QZOVffXNode::nameCursor::nameCursor(const QZOVffXNode &ref) : xnode(ref)
{
    QZOVffList *list = xnode.listNode();
    // For a list count must come from the columns, because load() reads childNames(), which
    // returns column names there.
    count = list ? int(qMin<size_t>(list->columnNames().size(), INT_MAX)) : xnode.childCount();
    index = count > 0 ? 0 : -1;
    load();
}

bool QZOVffXNode::nameCursor::next()
{
    if (index < 0)
        return false;
    index = index + 1 < count ? index + 1 : -1;
    load();
    return index >= 0;
}

void QZOVffXNode::nameCursor::load()
{
    name.clear();
    if (index < 0)
        return;
    // If the names have become fewer than count, name stays empty and the walk still ends after
    // count steps.
    const std::vector<std::string> names = xnode.childNames();
    if (size_t(index) < names.size())
        name = QByteArray::fromStdString(names[size_t(index)]);
}
