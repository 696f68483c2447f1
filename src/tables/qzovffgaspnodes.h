#pragma once
// The 'gasp' table (a header and an editable list of size ranges), the
// 'cvt ' table (a read-only list of control values) and the program tables
// 'fpgm' and 'prep' (their bytes, shown as an instruction list).
#include "qzovfffieldstruct.h"
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"
#include "sfntgasp.h"
#include "sfntinstr.h"
#include "sfntnum.h"

class QZOVClipboard;

class QZOVffGaspHeaderStruct : public QZOVffFieldStruct
{
    Q_OBJECT
public:
    QZOVffGaspHeaderStruct(GaspTable *record, QZOVffNode *parent, int accessFlags = 0);
    void storeChildren() override;
};

class QZOVffGaspRangeList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffGaspRangeList(GaspTable *record, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    void setChanged(const QByteArray &path) override;
    bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    void fixup(int mode) override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    bool removeRange(uint32_t first, uint32_t last) override;
    bool copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last) override;
    bool createItem() override;
    void setRecord(GaspTable *record);
    GaspTable *record() const { return m_record; }

private:
    // The header's numRanges shows the item count.
    void showCount(bool notify);
    // The array changed: the items and the header's count follow it.
    bool rangesChanged(bool ok);

    GaspTable *m_record = nullptr;
};

// A table node whose record comes from one codec triple.
template <class Codec> class QZOVffCodecTableNode : public QZOVffOTFTabNode
{
public:
    using Record = typename Codec::Record;
    QZOVffCodecTableNode(QZOVffNode *parent, const char *tag, int accessFlags)
        : QZOVffOTFTabNode(parent, tag, accessFlags)
    {
        setTag(SfntStringToTag(tag));
    }
    ~QZOVffCodecTableNode() override { Codec::release(&m_record); }
    void *record() const override { return m_record; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override
    {
        freeRecord();
        return Codec::decode(bytes, &m_record, count);
    }
    uint16_t encode(uint8_t **bytes, uint32_t *count) override
    {
        if (encodesNothing(m_record, bytes, count))
            return Codec::withoutRecord;
        return Codec::encode(m_record, bytes, count);
    }
    void freeRecord() override { Codec::release(&m_record); }

protected:
    Record *m_record = nullptr;
};

struct QZOVffGaspCodec {
    using Record = GaspTable;
    static constexpr auto decode = SfntExtIntGasp;
    static constexpr auto encode = SfntIntExtGasp;
    static constexpr auto release = SfntFreeGasp;
    static constexpr uint16_t withoutRecord = 0;
};

struct QZOVffCvtCodec {
    using Record = CvtTable;
    static constexpr auto decode = SfntExtIntCvt;
    static constexpr auto encode = SfntIntExtCvt;
    static constexpr auto release = SfntFreeCvt;
    static constexpr uint16_t withoutRecord = SFNT_INVALID;
};

class QZOVffGaspNode : public QZOVffCodecTableNode<QZOVffGaspCodec>
{
    Q_OBJECT
public:
    explicit QZOVffGaspNode(QZOVffNode *parent, int accessFlags = 0);
    void loadChildren() override;
};

class QZOVffCvtList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffCvtList(CvtTable *record, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(CvtTable *record);
    CvtTable *record() const { return m_record; }

private:
    CvtTable *m_record = nullptr;
};

class QZOVffCvtNode : public QZOVffCodecTableNode<QZOVffCvtCodec>
{
    Q_OBJECT
public:
    explicit QZOVffCvtNode(QZOVffNode *parent, int accessFlags = 0);
    void loadChildren() override;
};

// 'fpgm' or 'prep': written back from its bytes as read.
class QZOVffProgramNode : public QZOVffOTFExtTable
{
    Q_OBJECT
public:
    QZOVffProgramNode(QZOVffNode *parent, const char *tagName, int accessFlags = 0);
    ~QZOVffProgramNode() override;
    void loadChildren() override;
    void freeRecord() override;

private:
    // Points into the base's bytes; owns only its mnemonic lines.
    InstructionCode m_code{};
};
