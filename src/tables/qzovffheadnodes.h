/*
 * Declares a shared base for table nodes that hold a single record, with three thin table nodes on
 * top and a struct class for the rows of each. The base owns the record and handles its lifetime
 * through the codec; a derived node supplies only the tag, the codec and the struct to show.
 */
#pragma once
// The 'head', 'hhea' and 'maxp' table nodes and their "Struct" children.
#include "qzovfffieldstruct.h"
#include "sfnthead.h"

class QZOVffHeadStruct : public QZOVffFieldStruct
{
    Q_OBJECT
public:
    QZOVffHeadStruct(HeadRecord *record, QZOVffNode *parent, int accessFlags = 0);
    void storeChildren() override;
    void setChanged(const QByteArray &path) override;
};

class QZOVffHheaStruct : public QZOVffFieldStruct
{
    Q_OBJECT
public:
    QZOVffHheaStruct(HheaRecord *record, QZOVffNode *parent, int accessFlags = 0);
};

class QZOVffMaxpStruct : public QZOVffFieldStruct
{
    Q_OBJECT
public:
    QZOVffMaxpStruct(MaxpRecord *record, QZOVffNode *parent, int accessFlags = 0);

protected:
    // Depends on the record's length, since a short table has fewer fields.
    int visibleRows() const override;
};

// A table node over one fixed record: the codec triple and a "Struct" child.
struct QZOVffTableCodec {
    // Hands the new record over through the last argument; the caller then owns it and releases it
    // with the free of the same triple.
    uint16_t (*decode)(const uint8_t *bytes, uint32_t count, void **record);
    uint16_t (*encode)(const void *record, uint8_t **bytes, uint32_t *count);
    void (*free)(void **record);
};

class QZOVffRecordTableNode : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    QZOVffRecordTableNode(QZOVffNode *parent, const char *tag, const QZOVffTableCodec &codec, int accessFlags);
    ~QZOVffRecordTableNode() override;
    void loadChildren() override;
    void *record() const override { return m_record; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

protected:
    // Gets the node's own record, already known not to be null; the struct must not free it.
    virtual QZOVffOTFTabStruct *createStruct(void *record) = 0;

private:
    const QZOVffTableCodec &m_codec;
    // Null until a decode succeeds in making a record, and again after freeRecord().
    void *m_record = nullptr;
};

class QZOVffHeadNode : public QZOVffRecordTableNode
{
    Q_OBJECT
public:
    explicit QZOVffHeadNode(QZOVffNode *parent, int accessFlags = 0);

protected:
    QZOVffOTFTabStruct *createStruct(void *record) override;
};

class QZOVffHheaNode : public QZOVffRecordTableNode
{
    Q_OBJECT
public:
    explicit QZOVffHheaNode(QZOVffNode *parent, int accessFlags = 0);

protected:
    QZOVffOTFTabStruct *createStruct(void *record) override;
};

class QZOVffMaxpNode : public QZOVffRecordTableNode
{
    Q_OBJECT
public:
    explicit QZOVffMaxpNode(QZOVffNode *parent, int accessFlags = 0);

protected:
    QZOVffOTFTabStruct *createStruct(void *record) override;
};
