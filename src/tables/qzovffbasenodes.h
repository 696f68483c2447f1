#pragma once
// The 'BASE' table node: a header and one list of scripts per axis, each
// script item with its baseline values and min/max extents as nested lists.
// Edits go straight into the record; saving derives each axis's baseline tag
// list and puts every script's values into its order.
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"
#include "sfntbase.h"

#include <cstddef>

class QZOVffBASENode : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    QZOVffBASENode(QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffBASENode() override;

    void loadChildren() override;
    void setChanged(const QByteArray &path) override;
    void *record() const override { return m_record; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

    // The file structure of the table as it will be written; owned by the
    // node until the next call.
    BaseTables *internTable();

private:
    BaseTable *m_record = nullptr;
    BaseTables *m_tables = nullptr;
};

class QZOVffBASEHeaderStruct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    QZOVffBASEHeaderStruct(BaseTable *record, QZOVffNode *parent, int accessFlags = 0);
    void loadChildren() override;
    void storeChildren() override;
    void setRecord(void *record) override;
    void *record() const override { return m_record; }

private:
    BaseTable *m_record;
};

// One value child per field of the array's elements.
struct QZOVffBASEField {
    const char *name;
    int type;
    size_t offset;
    int width; // 2 or 4 bytes
    bool isSigned;
};

// A list over one dynamic array member of the record, its items' values
// driven by a field table.
class QZOVffBASEArrayList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffBASEArrayList(QZOVffNode *parent, const char *name, DynArrayAccessor accessor,
                        const QZOVffBASEField *fields, int fieldCount, int accessFlags);

    void createListItems() override;
    bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    void fixup(int mode) override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    bool removeRange(uint32_t first, uint32_t last) override;
    bool copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last) override;
    bool createItem() override;
    void setRecord(void *array);
    void *record() const { return m_array; }

protected:
    void *currentElement() const;
    // After the array changed under the items.
    virtual void arrayChanged();
    virtual void createNestedLists() {}
    virtual void loadNested(void *) {}
    virtual void storeNested() {}

private:
    void *m_array = nullptr;
    DynArrayAccessor m_accessor;
    const QZOVffBASEField *m_fields;
    int m_fieldCount;
};

class QZOVffBASEAxisList : public QZOVffBASEArrayList
{
    Q_OBJECT
public:
    QZOVffBASEAxisList(BaseScriptArray *axis, QZOVffNode *parent, const char *name, int accessFlags = 0);
    void fixup(int mode) override;
    BaseScriptArray *axis() const { return static_cast<BaseScriptArray *>(record()); }

protected:
    void arrayChanged() override;
    void createNestedLists() override;
    void loadNested(void *element) override;
    void storeNested() override;
};

class QZOVffBASEValueList : public QZOVffBASEArrayList
{
    Q_OBJECT
public:
    QZOVffBASEValueList(BaseValueArray *values, QZOVffNode *parent, int accessFlags = 0);
    void fixup(int mode) override;
};

class QZOVffBASEExtentsList : public QZOVffBASEArrayList
{
    Q_OBJECT
public:
    QZOVffBASEExtentsList(BaseExtentArray *extents, QZOVffNode *parent, int accessFlags = 0);
};
