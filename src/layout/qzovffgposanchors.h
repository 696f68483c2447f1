#pragma once
// The anchors of the GPOS mark attachment lookups (mark-to-base, -ligature
// and -mark) and of cursive records. The array nodes show flattened lists
// built from their subtable and copy edited coordinates back into the model
// when stored; the anchor and component lists only point into their parent's
// list. Only anchor coordinates are editable.
#include "layoutflatlists.h"
#include "layoutmodel.h"
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"

// The present node when it is a T, else a new T in its place (name: the
// constructor's, for classes that take one); handed record either way, so a
// kept node shows the latest one. Every subtable node is made this way.
template <class T, class R, class... Name>
T *gposNodeWithRecord(QZOVffNode *present, QZOVffNode *parent, R *record, Name... name)
{
    T *node = QZOVff::create<T>(present, parent, name...);
    node->setRecord(record);
    return node;
}

// "EntryAnchor" or "ExitAnchor" of a cursive record.
class QZOVffGPOSAnchorStruct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    QZOVffGPOSAnchorStruct(LayoutAnchorEntry *record, QZOVffNode *parent, const char *name, int accessFlags = 0);

    void loadChildren() override;
    void storeChildren() override;
    void setRecord(void *record) override;
    void *record() const override { return m_record; }

private:
    LayoutAnchorEntry *m_record = nullptr;
};

// The anchors of one base glyph, second mark or ligature component.
class QZOVffGPOSAnchorList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffGPOSAnchorList(ClassAnchorList *record, QZOVffNode *parent, const char *name, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(ClassAnchorList *record);
    ClassAnchorList *record() const { return m_record; }

private:
    ClassAnchorList *m_record = nullptr;
};

// "MarkArray" or "Mark1Array": the mark coverage and mark records of a
// MarkBasePosSubtable (for mark-to-ligature, a view holding those two).
class QZOVffGPOSMarkArray : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffGPOSMarkArray(MarkBasePosSubtable *record, QZOVffNode *parent, const char *name, int accessFlags = 0);
    ~QZOVffGPOSMarkArray() override;

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(MarkBasePosSubtable *record);
    MarkBasePosSubtable *record() const { return m_record; }
    // The flattened entries the items show; the current item may hold an
    // edit not yet stored.
    GPOSMarkArrayList *list() const { return m_list; }

private:
    MarkBasePosSubtable *m_record = nullptr;
    GPOSMarkArrayList *m_list = nullptr;
};

// "BaseArray" or "Mark2Array" (the base fields of a mark-to-mark subtable
// hold the second marks).
class QZOVffGPOSBaseOrMark2Array : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffGPOSBaseOrMark2Array(MarkBasePosSubtable *record, QZOVffNode *parent, const char *name,
                               int accessFlags = 0);
    ~QZOVffGPOSBaseOrMark2Array() override;

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(MarkBasePosSubtable *record);
    MarkBasePosSubtable *record() const { return m_record; }
    GPOSBaseArrayList *list() const { return m_list; }

private:
    QZOVffGPOSAnchorList *anchors() const;

    MarkBasePosSubtable *m_record = nullptr;
    GPOSBaseArrayList *m_list = nullptr;
};

class QZOVffGPOSLigatureArray : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffGPOSLigatureArray(MarkLigPosSubtable *record, QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffGPOSLigatureArray() override;

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(MarkLigPosSubtable *record);
    MarkLigPosSubtable *record() const { return m_record; }

private:
    MarkLigPosSubtable *m_record = nullptr;
    GPOSLigArrayList *m_list = nullptr;
};

// "Component": the components of one ligature, each with its present anchors.
class QZOVffGPOSLigCompList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffGPOSLigCompList(GPOSLigArrayEntry *record, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(GPOSLigArrayEntry *record);
    GPOSLigArrayEntry *record() const { return m_record; }

private:
    QZOVffGPOSAnchorList *anchors() const;

    GPOSLigArrayEntry *m_record = nullptr;
};

// The "Positioning" struct of a mark attachment subtable: a mark array and
// the array of what the marks attach to, stored in that order.
class QZOVffGPOSMarkAttachStruct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    void storeChildren() override;
    void setRecord(void *record) override;
    void *record() const override { return m_record; }

protected:
    QZOVffGPOSMarkAttachStruct(void *record, QZOVffNode *parent, int accessFlags, const char *marks,
                               const char *targets);
    // Both arrays over the one MarkBasePosSubtable.
    void loadMarkBaseChildren();

    void *m_record = nullptr;
    const char *m_marks;
    const char *m_targets;
};

class QZOVffGPOSLut4Struct : public QZOVffGPOSMarkAttachStruct
{
    Q_OBJECT
public:
    QZOVffGPOSLut4Struct(MarkBasePosSubtable *record, QZOVffNode *parent, int accessFlags = 0);
    void loadChildren() override { loadMarkBaseChildren(); }
};

class QZOVffGPOSLut5Struct : public QZOVffGPOSMarkAttachStruct
{
    Q_OBJECT
public:
    QZOVffGPOSLut5Struct(MarkLigPosSubtable *record, QZOVffNode *parent, int accessFlags = 0);
    void loadChildren() override;

private:
    // Only the mark coverage and mark array are filled; the mark records
    // stay the model's, so the mark array writes into the model.
    MarkBasePosSubtable m_markView{};
};

class QZOVffGPOSLut6Struct : public QZOVffGPOSMarkAttachStruct
{
    Q_OBJECT
public:
    QZOVffGPOSLut6Struct(MarkBasePosSubtable *record, QZOVffNode *parent, int accessFlags = 0);
    void loadChildren() override { loadMarkBaseChildren(); }
};

// "[ERROR] <builder>() failed ..." for a list build that gave status rc.
void postListBuildFailure(const QString &text, SfntStatus rc);
