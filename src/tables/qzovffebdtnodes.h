#pragma once
// The embedded bitmap tables: the location table ('EBLC' or 'bloc') shows its
// strikes and their glyph entries and writes itself and its data table as one
// pair; the data table ('EBDT' or 'bdat') shows its bytes.
#include "qzovffcolrnodes.h"
#include "qzovfffieldstruct.h"
#include "qzovffotftabnode.h"
#include "sfntebdt.h"
#include "zovgid.h"

class QZOVGlyphImage;
class QZOVffSelection;

class QZOVffEBLCNode : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    QZOVffEBLCNode(QZOVffNode *parent, const char *name, int accessFlags = 0);
    ~QZOVffEBLCNode() override;

    void *record() const override { return m_record; }
    bool internToExtern() override;
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;
    void loadChildren() override;
    void storeChildren() override;

    // The data table's tag: 'EBDT' for 'EBLC', 'bdat' for 'bloc'.
    uint32_t partnerTag() const;
    // Stores the image as the bitmap of the glyph in the strike of the
    // image's ppem, adding strike and glyph entry when missing. A selection
    // without path receives the node that views should refresh.
    bool setGlyphImage(const ZOVGid &gid, const QZOVGlyphImage &image, QZOVffSelection &sel);

private:
    void linkDataTable();
    void dropDataTable();

    EblcRecord *m_record = nullptr;
    // The data table the entries point into, decoded from the directory
    // with the location table, so that linking does not depend on which of
    // the two nodes is opened first and no entry outlives its bytes.
    EbdtRecord *m_data = nullptr;
};

class QZOVffEBLCHeader : public QZOVffFieldStruct
{
    Q_OBJECT
public:
    QZOVffEBLCHeader(EblcRecord *record, QZOVffNode *parent, int accessFlags = 0);
    void storeChildren() override;
};

class QZOVffEBLCSBLineMetrics : public QZOVffFieldStruct
{
    Q_OBJECT
public:
    QZOVffEBLCSBLineMetrics(void *record, QZOVffNode *parent, const char *name, int accessFlags = 0);
};

class QZOVffEBLCGlyphMetrics : public QZOVffFieldStruct
{
    Q_OBJECT
public:
    QZOVffEBLCGlyphMetrics(void *record, QZOVffNode *parent, const char *name, int accessFlags = 0);
};

class QZOVffEBLCStrikeList : public QZOVffColorList
{
    Q_OBJECT
public:
    QZOVffEBLCStrikeList(void *strike, QZOVffNode *parent, const char *name, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setCount(uint32_t n) override;
};

class QZOVffEBLCBitmapSizeTable : public QZOVffColorList
{
    Q_OBJECT
public:
    QZOVffEBLCBitmapSizeTable(EblcRecord *record, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setCount(uint32_t n) override;
    // A change below a strike item marks that strike for rebuilding.
    void setChanged(const QByteArray &path) override;

protected:
    QZOVffColorList *nestedList() const override;
};

class QZOVffEBDTNode : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    QZOVffEBDTNode(QZOVffNode *parent, const char *name, int accessFlags = 0);
    ~QZOVffEBDTNode() override;

    void *record() const override { return m_record; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    // The data table is written by its location table.
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;
    void loadChildren() override;

private:
    EbdtRecord *m_record = nullptr;
};

class QZOVffEBDTHeader : public QZOVffFieldStruct
{
    Q_OBJECT
public:
    QZOVffEBDTHeader(EbdtRecord *record, QZOVffNode *parent, int accessFlags = 0);
};

class QZOVffEBDTData : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffEBDTData(EbdtRecord *record, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(EbdtRecord *record);
    EbdtRecord *record() const { return m_record; }

private:
    EbdtRecord *m_record = nullptr;
};
