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
    int visibleRows() const override;
};

class QZOVffHeadNode : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    explicit QZOVffHeadNode(QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffHeadNode() override;
    void loadChildren() override;
    void *record() const override { return m_record; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

private:
    HeadRecord *m_record = nullptr;
};

class QZOVffHheaNode : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    explicit QZOVffHheaNode(QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffHheaNode() override;
    void loadChildren() override;
    void *record() const override { return m_record; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

private:
    HheaRecord *m_record = nullptr;
};

class QZOVffMaxpNode : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    explicit QZOVffMaxpNode(QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffMaxpNode() override;
    void loadChildren() override;
    void *record() const override { return m_record; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

private:
    MaxpRecord *m_record = nullptr;
};
