#pragma once
// The 'kern' table node: a header struct and the list of subtables; for a
// version 0 table each subtable item carries the list of its kerning pairs
// ("KerningPairs"). Version 1 (Apple) subtables show their headers only.
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"
#include "sfntkern.h"

class QZOVClipboard;

class QZOVffKernNode : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    explicit QZOVffKernNode(QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffKernNode() override;

    void loadChildren() override;
    void *record() const override { return m_record; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

private:
    KernTable *m_record = nullptr;
};

class QZOVffKernHeaderStruct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    QZOVffKernHeaderStruct(KernTable *record, QZOVffNode *parent, int accessFlags = 0);

    void loadChildren() override;
    void storeChildren() override;
    void setRecord(void *record) override;
    void *record() const override { return m_record; }

private:
    KernTable *m_record;
};

class QZOVffKernSubList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffKernSubList(KernTable *record, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    void setChanged(const QByteArray &path) override;
    bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    void fixup(int mode) override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    bool removeRange(uint32_t first, uint32_t last) override;
    bool copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last) override;
    bool createItem() override;
    void setRecord(KernTable *record);
    KernTable *record() const { return m_record; }

private:
    // Takes the new subtable array (n of them) in place of the old one,
    // whose array (not its data) is freed.
    void install(KernSubtable *subtables, uint32_t n);
    void detachPairs();
    void dropDuplicates();
    KernTable *m_record;
};

class QZOVffKernPairList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffKernPairList(KernSubtable *subtable, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    void setChanged(const QByteArray &path) override;
    bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    void fixup(int mode) override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    bool removeRange(uint32_t first, uint32_t last) override;
    bool copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last) override;
    bool createItem() override;
    void setRecord(KernSubtable *subtable);
    KernSubtable *record() const { return m_subtable; }

    uint32_t pairCount() const;
    void setPairCount(uint32_t n);

private:
    bool isFormat0() const { return SfntKernFormat0(m_subtable) != nullptr; }
    KernSubtable *m_subtable;
};
