#pragma once
// A lasting handle on a node: owner file node plus base path, resolved on
// demand. The tree below may be rebuilt, items re-selected and the file
// closed; the handle notices and never keeps a dead node.
#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class QZOVClipboard;
class QZOVffFont;
class QZOVffList;
class QZOVffNode;
class QZOVffSelection;
class QZOVffValue;

extern uint32_t xnodeValidateCount;
extern uint32_t xnodeCheckpathCount;

class QZOVffXNode : public QObject
{
    Q_OBJECT
public:
    struct childCursor;
    struct nameCursor;

    QZOVffXNode();
    explicit QZOVffXNode(QZOVffNode *node);
    QZOVffXNode(const QZOVffXNode &other);
    ~QZOVffXNode() override;

    QZOVffXNode &operator=(QZOVffNode *node);
    QZOVffXNode &operator=(const QZOVffXNode &other);
    bool operator==(const QZOVffXNode &other) const;
    bool operator!=(const QZOVffXNode &other) const { return !(*this == other); }

    void assignNode(QZOVffNode *node);
    void assign(const QZOVffXNode &other);
    void setOwnerAndPath(QZOVffNode *owner, const std::string &path);
    void setPath(QZOVffNode *owner, const char *path);
    void setPath(const char *path);
    void setChildPath(int index, const char *name);
    void setChildPath(const char *name) { setChildPath(-1, name); }
    void clearPath() { setChildPath(-1, nullptr); }
    QZOVffXNode childXNode(int index, const char *name) const;
    QZOVffXNode childXNode(const char *name) const { return childXNode(-1, name); }
    void clear();

    // Resolving; the cache is the reference's own business, so these are const.
    QZOVffNode *validate() const;
    QZOVffNode *node() const;
    QZOVffValue *valueNode() const;
    QZOVffList *listNode() const;
    bool isNull() const { return !m_owner || m_path.empty(); }
    bool isValid() const { return node() != nullptr; }
    bool hasValueNode() const { return valueNode() != nullptr; }
    bool hasListNode() const { return listNode() != nullptr; }

    QZOVffNode *owner() const { return m_owner; }
    QZOVffFont *font() const;
    const char *path() const { return m_path.c_str(); }
    QString pathString() const { return QString::fromLatin1(m_path.c_str()); }
    QString filePath() const;
    QString fileDisplayPath() const;
    QZOVffNode *parentNode() const;
    bool isReadOnly() const;
    int fileType() const;
    int childCount() const;
    std::vector<std::string> childNames() const;
    int childIndex(const char *name) const;

    QString valueText(bool *ok = nullptr) const;
    int intValue(bool *ok = nullptr) const;
    int valueType() const;
    void setValueText(const QString &text);

    QZOVffNode *childNode(const char *name) const;
    QString childValueText(const char *name, bool *ok = nullptr) const;
    int childIntValue(const char *name, bool *ok = nullptr) const;
    double childFloatValue(const char *name, bool *ok = nullptr) const;
    bool setChildIntValue(const char *name, int value, bool notify);
    bool setChildFloatValue(const char *name, double value, bool notify);

    int itemCount() const;
    QZOVffList *listItem(int n) const;
    QZOVffNode *itemChild(int n, const char *name) const;
    QString itemValueText(int n, const char *name, bool *ok = nullptr) const;
    int itemIntValue(int n, const char *name, bool *ok = nullptr) const;
    void setChildString(int n, const char *name, const QString &text, bool notify);
    bool setChildInt(int n, const char *name, int value, bool notify);

    bool removeSelection(const QZOVffSelection &sel, int fixupMode, bool notify);
    bool growSelection(const QZOVffSelection &sel, int fixupMode, bool notify);
    bool touchSelection(const QZOVffSelection &sel, int fixupMode, bool notify);
    bool copySelection(QZOVClipboard *clip, const QZOVffSelection &sel);
    bool pasteClipboard(QZOVClipboard *clip, const QZOVffSelection &sel, int fixupMode, bool notify);

    bool canCut(QZOVClipboard *clip, const QZOVffSelection &sel) const;
    bool canCopySelection(QZOVClipboard *clip, const QZOVffSelection &sel) const;
    bool canPasteClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) const;
    bool canGrowSelection(const QZOVffSelection &sel) const;

signals:
    void droppedOwner();
    void formatChanged(const char *path);
    void formatChanged();
    void changedFlagChanged();
    void attachmentChanged(const char *path);
    void attributesChanged();

public slots:
    void checkpath();
    void invalidate();
    void dropOwner();

private:
    void setNode(QZOVffNode *node) const;
    void connectOwner();
    void disconnectFrom(QObject *sender) const;
    void disconnectNode() const;
    void clearCache() const;
    static void dropConnections(QList<QMetaObject::Connection> &list);
    QZOVffNode *selectionNode(const QZOVffSelection &sel) const;

    QZOVffNode *m_owner = nullptr;
    // The owner's font interface, looked up once per owner: a font file's
    // class does not change, and every glyph painted asks for it.
    mutable QZOVffNode *m_fontOwner = nullptr;
    mutable QZOVffFont *m_font = nullptr;
    mutable QZOVffNode *m_parent = nullptr;
    mutable QZOVffNode *m_node = nullptr;
    mutable QZOVffValue *m_value = nullptr;
    mutable QZOVffList *m_list = nullptr;
    mutable bool m_check = false;
    std::string m_path;

    // Handles, so that exactly what was connected is disconnected, even from
    // a sender that is already gone.
    mutable QList<QMetaObject::Connection> m_ownerConnections;
    mutable QList<QMetaObject::Connection> m_nodeConnections;
    mutable QList<QMetaObject::Connection> m_parentConnections;
};

// Walks the children of a referenced node as references.
struct QZOVffXNode::childCursor {
    childCursor() = default;
    explicit childCursor(const QZOVffXNode &ref);
    // Moves to the next child; false (index -1) past the last one.
    bool next();

    QZOVffXNode xnode;
    int index = -1;
    int count = 0;
    QZOVffXNode child;

private:
    void load();
};

// Walks the child names of a referenced node (column names of a list).
struct QZOVffXNode::nameCursor {
    nameCursor() = default;
    explicit nameCursor(const QZOVffXNode &ref);
    bool next();

    QZOVffXNode xnode;
    int index = -1;
    int count = 0;
    QByteArray name;

private:
    void load();
};

// The empty reference; defaults are copies of it.
extern QZOVffXNode nullXNode;
