#pragma once
// The 'OS/2' and 'PCLT' table nodes and their "Struct" children.
#include "qzovffotftabnode.h"
#include "sfntos2.h"

#include <cstddef>

// One value child over a record member: type and display for the value node,
// the member's place and width for the store-back.
struct QZOVffRecordRow {
    const char *name;
    int type; // value type of the validator; 2 is a fixed-length byte string
    bool hex;
    int access; // 1 read-only, 2 editable
    size_t offset;
    unsigned width;
};

// A struct whose values are the first visibleRows() rows of a row table.
class QZOVffRowStruct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    QZOVffRowStruct(void *record, QZOVffNode *parent, const QZOVffRecordRow *rows, int rowCount);

    void loadChildren() override;
    void storeChildren() override;
    void setRecord(void *record) override;
    void *record() const override { return m_record; }

protected:
    virtual int visibleRows() const { return m_rowCount; }

private:
    void *m_record = nullptr;
    const QZOVffRecordRow *m_rows;
    int m_rowCount;
};

// Shows the fields of the record's version; editing the version rebuilds it.
class QZOVffOS2Struct : public QZOVffRowStruct
{
    Q_OBJECT
public:
    QZOVffOS2Struct(Os2Record *record, QZOVffNode *parent);
    void setChanged(const QByteArray &path) override;

protected:
    int visibleRows() const override;
};

class QZOVffPCLTStruct : public QZOVffRowStruct
{
    Q_OBJECT
public:
    QZOVffPCLTStruct(PcltRecord *record, QZOVffNode *parent);
};

class QZOVffOS2Node : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    explicit QZOVffOS2Node(QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffOS2Node() override;
    void loadChildren() override;
    void *record() const override { return m_record; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

private:
    Os2Record *m_record = nullptr;
};

class QZOVffPCLTNode : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    explicit QZOVffPCLTNode(QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffPCLTNode() override;
    void loadChildren() override;
    void *record() const override { return m_record; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

private:
    PcltRecord *m_record = nullptr;
};
