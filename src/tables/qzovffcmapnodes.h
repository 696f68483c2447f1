/*
 * Declares the editor tree for a character map table. The table node holds the decoded CmapTable
 * and, beside it, a second raw form; the header struct and the subtable list work on that same
 * CmapTable, and the code list works on a single CmapSubtable. These are bare pointers, so a new
 * record has to reach the parts through their setRecord methods.
 */
#pragma once
// The 'cmap' table node: a header struct and a list of subtables, each with
// the list of its mappings ("GlyphMapping"). Saving rebuilds every subtable
// from its mappings in the subtable's format.
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"
#include "sfntcmap.h"

class QZOVffCmapNode : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    QZOVffCmapNode(QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffCmapNode() override;

    void loadChildren() override;
    void setChanged(const QByteArray &path) override;
    // Null until a decode has filled the record, so callers have to test the result.
    void *record() const override { return m_record; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

    // The table as written, in the listing decoder's layout; owned by the node.
    CmapRawTable *rawSubtables();

private:
    CmapTable *m_record = nullptr;
    CmapRawTable *m_raw = nullptr;
};

class QZOVffCmapHeaderStruct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    QZOVffCmapHeaderStruct(CmapTable *record, QZOVffNode *parent, int accessFlags = 0);
    void loadChildren() override;
    void storeChildren() override;
    void setRecord(void *record) override;
    void *record() const override { return m_record; }

private:
    // Has no default here, unlike the node's own pointer, so the constructor must set it.
    CmapTable *m_record;
};

class QZOVffCmapCodeList;

class QZOVffCmapSubList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffCmapSubList(CmapTable *record, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    void setChanged(const QByteArray &path) override;
    bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    void fixup(int level) override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    bool removeRange(uint32_t first, uint32_t last) override;
    bool copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last) override;
    bool createItem() override;
    // Takes the concrete type, unlike the header struct's override with a void pointer, so it
    // cannot be called through a general node pointer.
    void setRecord(CmapTable *record);
    CmapTable *record() const { return m_record; }

    int codeType();
    int variationType();
    // A new copy of the current subtable's mappings (free with free()).
    CmapMapping *currentMappings(uint32_t *count);

private:
    int currentFormat(bool *ok);
    void detachMappings();
    CmapTable *m_record;
};

class QZOVffCmapCodeList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffCmapCodeList(CmapSubtable *subtable, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    void fixup(int level) override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    bool removeRange(uint32_t first, uint32_t last) override;
    bool copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last) override;
    bool createItem() override;
    void setRecord(CmapSubtable *subtable);
    CmapSubtable *record() const { return m_subtable; }

    // The result is const and not a copy for the caller to free, in contrast to currentMappings of
    // the subtable list.
    const CmapMapping *codeRecords(uint32_t *count) const;

private:
    void afterChange();
    CmapSubtable *m_subtable;
};
