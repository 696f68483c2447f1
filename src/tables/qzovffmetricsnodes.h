#pragma once
// The per-glyph metrics tables ('hmtx', 'vmtx') as lists of one item per
// glyph, the vertical header ('vhea') and the vertical origins ('VORG').
#include "qzovffheadnodes.h"
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"
#include "sfntmetrics.h"

class QZOVClipboard;

class QZOVffVheaStruct : public QZOVffFieldStruct
{
    Q_OBJECT
public:
    QZOVffVheaStruct(VheaRecord *record, QZOVffNode *parent, int accessFlags = 0);
};

class QZOVffVheaNode : public QZOVffRecordTableNode
{
    Q_OBJECT
public:
    explicit QZOVffVheaNode(QZOVffNode *parent, int accessFlags = 0);

protected:
    QZOVffOTFTabStruct *createStruct(void *record) override;
};

// Common part of the 'hmtx' and 'vmtx' lists: the items are the node's
// per-glyph entries (advance, side bearing), seen through the address of the
// node's array pointer so that the list always sees the current array.
class QZOVffMetricsEntryList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    // The number of long metrics the entries need: trailing glyphs that share
    // the last advance are covered by one long metric.
    static uint16_t longMetricsCount(const HmtxEntry *entries, uint32_t count);
    uint16_t longMetricsCount() const;

    void createListItems() override;
    void setChanged(const QByteArray &path) override;
    bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    bool removeRange(uint32_t first, uint32_t last) override;
    bool copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last) override;
    bool createItem() override;
    void setRecord(HmtxEntry **entries);
    HmtxEntry **record() const { return m_entries; }
    // Takes ownership of entries (count of them) in place of the current
    // array, for callers that changed the glyph count.
    void replaceData(HmtxEntry *entries, uint32_t count);

protected:
    QZOVffMetricsEntryList(HmtxEntry **entries, QZOVffNode *parent, const char *advanceName,
                           const char *bearingName, const char *headerPath, int accessFlags);

    // Whether a change in a font with CFF outlines is reported for the whole
    // list, whose item is then rebuilt.
    bool m_wholeListInCffFont = false;

private:
    HmtxEntry **m_entries = nullptr;
    const char *m_headerPath;
};

class QZOVffHmtxEntryList : public QZOVffMetricsEntryList
{
    Q_OBJECT
public:
    QZOVffHmtxEntryList(HmtxEntry **entries, QZOVffNode *parent, int accessFlags = 0);
};

class QZOVffVmtxEntryList : public QZOVffMetricsEntryList
{
    Q_OBJECT
public:
    QZOVffVmtxEntryList(HmtxEntry **entries, QZOVffNode *parent, int accessFlags = 0);
};

// Common part of the 'hmtx' and 'vmtx' nodes.
class QZOVffMetricsTableNode : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    ~QZOVffMetricsTableNode() override;
    void loadChildren() override;
    void *record() const override { return m_entries; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

    // Glyph count of the array the node holds.
    uint32_t entryCount() const { return m_entryCount; }
    void setEntryCount(uint32_t n) { m_entryCount = n; }

protected:
    QZOVffMetricsTableNode(QZOVffNode *parent, const char *tag, const char *headerPath, int accessFlags);
    // The glyph count and the number of long metrics of the font; false
    // without a font node.
    bool counts(uint16_t *numGlyphs, uint16_t *numberOfLongMetrics);
    virtual SfntStatus decodeWith(const uint8_t *bytes, uint32_t length, uint16_t numGlyphs, uint16_t nLong) = 0;
    virtual SfntStatus encodeWith(uint16_t numGlyphs, uint16_t nLong, uint8_t **bytes, uint32_t *length) = 0;
    virtual QZOVffMetricsEntryList *createList() = 0;

    HmtxEntry *m_entries = nullptr;

private:
    const char *m_headerPath;
    uint32_t m_entryCount = 0;
};

class QZOVffHmtxNode : public QZOVffMetricsTableNode
{
    Q_OBJECT
public:
    explicit QZOVffHmtxNode(QZOVffNode *parent, int accessFlags = 0);

protected:
    SfntStatus decodeWith(const uint8_t *bytes, uint32_t length, uint16_t numGlyphs, uint16_t nLong) override;
    SfntStatus encodeWith(uint16_t numGlyphs, uint16_t nLong, uint8_t **bytes, uint32_t *length) override;
    QZOVffMetricsEntryList *createList() override;
};

class QZOVffVmtxNode : public QZOVffMetricsTableNode
{
    Q_OBJECT
public:
    explicit QZOVffVmtxNode(QZOVffNode *parent, int accessFlags = 0);

    // 'vmtx' as one entry (advanceHeight, topSideBearing) per glyph.
    static SfntStatus decodeEntries(const uint8_t *bytes, uint32_t length, uint16_t numGlyphs,
                                    uint16_t numberOfLongVerMetrics, HmtxEntry **out);
    static SfntStatus encodeEntries(const HmtxEntry *entries, uint16_t numGlyphs, uint16_t numberOfLongVerMetrics,
                                    uint8_t **data, uint32_t *length);
    static void freeEntries(HmtxEntry **entries);

protected:
    SfntStatus decodeWith(const uint8_t *bytes, uint32_t length, uint16_t numGlyphs, uint16_t nLong) override;
    SfntStatus encodeWith(uint16_t numGlyphs, uint16_t nLong, uint8_t **bytes, uint32_t *length) override;
    QZOVffMetricsEntryList *createList() override;
};

class QZOVffVORGHeader : public QZOVffFieldStruct
{
    Q_OBJECT
public:
    QZOVffVORGHeader(VorgRecord *record, QZOVffNode *parent, int accessFlags = 0);
};

class QZOVffVORGList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffVORGList(VorgRecord *record, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    void setChanged(const QByteArray &path) override;
    bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    void fixup(int mode) override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    bool removeRange(uint32_t first, uint32_t last) override;
    bool copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last) override;
    bool createItem() override;
    void setRecord(VorgRecord *record);
    VorgRecord *record() const { return m_record; }

private:
    VorgRecord *m_record = nullptr;
};

class QZOVffVORGNode : public QZOVffOTFExtTable
{
    Q_OBJECT
public:
    explicit QZOVffVORGNode(QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffVORGNode() override;
    void loadChildren() override;
    void *record() const override { return m_record; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

private:
    VorgRecord *m_record = nullptr;
};
