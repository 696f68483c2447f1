#pragma once
// Base of every node of an open file's tree.
#include "qzovff.h"
#include "qzovffselection.h"
#include "dynarray.h"
#include "zovnode.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <concepts>
#include <cstdint>

class QZOVClipboard;
class QZOVffNode;
class QZOVffValue;
class QTextStream;

typedef zovnode<QZOVffNode> QZOVffRegistry;

// Process-wide node statistics, written at exit.
extern int32_t liveNodeCount;
extern int32_t createdNodeCount;
extern int32_t maxLiveNodeCount;
extern uint32_t findNodeCallCount;

class QZOVffNode : public QObject, public QZOVff
{
    Q_OBJECT
public:
    enum EditFlag { EditRemove = 0x1, EditCopy = 0x2, EditGrow = 0x4 };
    enum AccessFlag { AccessRead = 0x1, AccessWrite = 0x2 };
    enum ChildFlag { ChildrenLoad = 0x1, ChildrenIfLoaded = 0x2, ChildrenAlways = 0x4 };
    enum { PathLimit = 1023 };

    QZOVffNode(QZOVffNode *parent, const char *name, int accessFlags = 0);
    ~QZOVffNode() override;

    virtual QZOVffNode *parentNode() const;
    virtual QList<QZOVffNode *> childNodes(int flags);
    virtual QZOVffNode *fileNode() const;
    virtual int fileType() const;
    virtual int accessFlags() const;
    virtual bool canRemoveSelection(QZOVClipboard *clip, const QZOVffSelection &sel);
    virtual bool canCopySelection(QZOVClipboard *clip, const QZOVffSelection &sel);
    virtual bool canPasteClipboard(QZOVClipboard *clip, const QZOVffSelection &sel);
    virtual bool canGrowSelection(const QZOVffSelection &sel);
    virtual bool removeSelection(const QZOVffSelection &sel, int fixupMode, bool notify);
    virtual bool copySelection(QZOVClipboard *clip, const QZOVffSelection &sel);
    virtual bool pasteClipboard(QZOVClipboard *clip, const QZOVffSelection &sel, int fixupMode, bool notify);
    virtual bool growSelection(const QZOVffSelection &sel, int fixupMode, bool notify);
    virtual bool touchSelection(const QZOVffSelection &sel, int fixupMode, bool notify);
    virtual void dumpXml(QTextStream &out, int itemLimit, const char *attrName = nullptr,
                         const char *attrValue = nullptr);
    virtual void dumpText(const QString &fileName);
    virtual bool exportFormat(const char *argument, const char *format);
    virtual bool writeFormat(const char *argument, const char *format);
    virtual void loadChildren();
    virtual void storeChildren();
    virtual void unloadChildren();
    virtual void createListItems();
    virtual void setChanged(const QByteArray &path);
    virtual QZOVffSelection *lastChangeSelection();
    virtual QZOVffSelection *secondSelection();
    virtual QZOVffSelection *thirdSelection();
    virtual void updateNodePath();
    virtual bool removeChild(const QByteArray &childPath, int fixupMode, bool notify);
    virtual bool copyToClipboard(QZOVClipboard *clip);
    virtual bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel);
    virtual bool grow(const QZOVffSelection &sel);
    virtual void fixup(int mode);

    QByteArray name() const;
    const QByteArray &nodePath();
    const QByteArray &basePath();
    int depth();
    QZOVffNode *findNode(const char *path, int flags = 3);
    QZOVffNode *findNode(const QByteArray &path, int flags = 3) { return findNode(path.constData(), flags); }

    QString valueText(const char *path, bool *ok = nullptr, int flags = 3);
    int intValue(const char *path, bool *ok = nullptr, int flags = 3);
    double floatValue(const char *path, bool *ok = nullptr, int flags = 3);
    void setValueText(const char *path, const QString &text, bool notify);
    bool setIntValue(const char *path, int value, bool notify);
    bool setFloatValue(const char *path, double value, bool notify);
    QString selectListItem(int n, const char *relativePath);

    // Inserts the clipboard's last block into a dynamic array member at the
    // selection's first index.
    bool pasteClipboardChecked(QZOVClipboard *clip, const QZOVffSelection &sel, void *owner, int index,
                               DynArrayAccessor accessor);

    QZOVffNode *child(const char *name) const;
    QZOVffValue *findValueChild(const char *name) const;
    // Inside a child update: the int value child of the name takes value and
    // stays; a missing one is made with type, hex mode and access.
    QZOVffValue *keepIntValue(const char *name, int type, int value, int accessFlags, bool hex = false);
    // The value child of the name, or a new int value of 0 under it.
    QZOVffValue *intValueChild(const char *name, int type, int accessFlags);
    // The int of the value child of the name, or fallback without one.
    int childIntValue(const char *name, int fallback) const;
    bool ensureLoaded();
    void storeIfLoaded();
    int childCount();
    void beginChildUpdate();
    void addChild(QZOVffNode *child);
    void endChildUpdate();
    void markNew();
    void markUnloaded();
    void invalidatePaths();
    void setChangedFlag(bool changed) { m_changed = changed; }
    bool isChanged() const { return m_changed; }
    void setAccessFlags(int flags) { m_accessFlags = flags; }
    bool isReadOnly() const { return !(accessFlags() & AccessWrite); }
    bool isLoaded() const { return m_loaded; }
    // Counts the unloads and deletions of nodes: a node found standing under
    // loaded parents, whose links never change, stands as long as the count
    // stays.
    static uint64_t unloadCount() { return s_unloads; }

    int status() const { return m_status; }
    void setStatus(int s) { m_status = s; }
    int editFlags() const { return m_editFlags; }
    void setEditFlags(int f) { m_editFlags = f; }
    int structureState() const { return m_structureState; }
    void setStructureState(int s) { m_structureState = s; }
    QZOVffRegistry *registry() const { return m_registry; }

signals:
    void nodePathChanged();

protected:
    void setFileNode(QZOVffNode *file) { m_fileNode = file; }
    void setLoaded(bool loaded)
    {
        s_unloads += m_loaded && !loaded;
        m_loaded = loaded;
    }
    // Inside a child update: the child of class T under name gets the record
    // and stays; a missing one is made by make() on it.
    template <class T, class R, std::invocable Make>
    T *keepRecordChild(const char *name, R *record, Make make);
    template <class T, class R>
    T *keepRecordChild(const char *name, R *record, int accessFlags = 0)
    {
        return keepRecordChild<T>(name, record, [&] { return new T(record, this, accessFlags); });
    }
    // For a class whose constructor takes the child's name.
    template <class T, class R>
    T *keepNamedRecordChild(const char *name, R *record)
    {
        return keepRecordChild<T>(name, record, [&] { return new T(record, this, name, 0); });
    }
    QByteArray m_nodePath;

private:
    void registerChild(const char *name);
    void deleteSubtree(QZOVffRegistry *reg);
    QZOVffNode *resolveParentOfSelection(const QZOVffSelection &sel);

    QZOVffNode *m_parent;
    QZOVffNode *m_fileNode;
    QByteArray m_basePath;
    int32_t m_status = 1;
    int32_t m_editFlags = 0;
    int32_t m_accessFlags;
    int32_t m_structureState = 2;
    bool m_loaded = false;
    bool m_pathValid = false;
    bool m_changed = false;
    QZOVffRegistry *m_registry = nullptr;
    static inline uint64_t s_unloads = 1;
};

// Whether a value node of this type holds an integer.
inline bool isIntValueType(int t)
{
    return t != 1 && t != 2 && t != 18 && t != 19;
}
bool isIntValueNode(const QZOVffNode *node);
bool isFloatValueNode(const QZOVffNode *node);

template <class T>
T *QZOVff::find(QZOVffNode *parent, const char *name)
{
    return parent ? dynamic_cast<T *>(parent->child(name)) : nullptr;
}

template <class T, class R, std::invocable Make>
T *QZOVffNode::keepRecordChild(const char *name, R *record, Make make)
{
    if (T *kept = QZOVff::find<T>(this, name)) {
        kept->setRecord(record);
        addChild(kept);
        return kept;
    }
    return make();
}

template <class T>
T *QZOVff::create(QZOVffNode *current, QZOVffNode *parent)
{
    if (T *same = dynamic_cast<T *>(current))
        return same;
    delete current;
    return new T(nullptr, parent, 0);
}

template <class T>
T *QZOVff::create(QZOVffNode *current, QZOVffNode *parent, const char *name)
{
    if (T *same = dynamic_cast<T *>(current))
        return same;
    delete current;
    return new T(nullptr, parent, name, 0);
}

template <class T, class R>
T *QZOVff::createWithRecord(QZOVffNode *current, QZOVffNode *parent, R *record)
{
    T *node = create<T>(current, parent);
    node->setRecord(record);
    return node;
}
