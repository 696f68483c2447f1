#pragma once
// The 'COLR' and 'CPAL' table nodes: a header struct, the base glyphs with
// their layers, and the palettes with their colours, all edited straight in
// the codec's record. The colour glyph viewer reads the tree by these names.
// A table of a version the codec does not write is shown by its version-0
// part and saved as read, as is a table that could not be decoded.
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"
#include "sfntcolr.h"

class QZOVffValue;

class QZOVffCOLR2Node : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    explicit QZOVffCOLR2Node(QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffCOLR2Node() override;

    void loadChildren() override;
    void *record() const override { return m_record; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

private:
    ColrTable *m_record = nullptr;
};

class QZOVffCPAL2Node : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    explicit QZOVffCPAL2Node(QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffCPAL2Node() override;

    void loadChildren() override;
    // Every edit re-encodes the table and reads it again, so the tree shows
    // the palettes as written.
    void setChanged(const QByteArray &path) override;
    void *record() const override { return m_record; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

private:
    CpalTable *m_record = nullptr;
};

class QZOVffCOLRHeaderStruct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    QZOVffCOLRHeaderStruct(ColrTable *record, QZOVffNode *parent, int accessFlags = 0);

    void loadChildren() override;
    void storeChildren() override;
    void setRecord(void *record) override;
    void *record() const override { return m_record; }

private:
    ColrTable *m_record = nullptr;
};

class QZOVffCPAL2Struct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    QZOVffCPAL2Struct(CpalTable *record, QZOVffNode *parent, int accessFlags = 0);

    void loadChildren() override;
    void storeChildren() override;
    void setRecord(void *record) override;
    void *record() const override { return m_record; }

private:
    CpalTable *m_record = nullptr;
};

// The common part of the four lists: items are the elements of one dynamic
// array member, reached through its accessor; the range operations are the
// checked ones of the base. A list with a nested list detaches it whenever
// its current item goes, since the nested list points into that item.
class QZOVffColorList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffColorList(DynArrayAccessor accessor, QZOVffNode *parent, const char *name, int accessFlags);

    bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    void fixup(int mode) override;
    bool removeRange(uint32_t first, uint32_t last) override;
    bool copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last) override;
    bool createItem() override;
    void setCount(uint32_t n) override;
    void setRecord(void *member);
    void *record() const { return m_member; }

protected:
    void *item(uint32_t n) const;
    void *currentItem() const;
    uint32_t memberCount() const;
    QZOVffValue *keepValue(const char *name, int type, int value = 0);
    void reportFixupFailure(SfntStatus status);
    // Runs after sorting in fixup, before the node base.
    virtual void fixupFormat(int mode);
    virtual QZOVffColorList *nestedList() const { return nullptr; }

private:
    void *m_member = nullptr;
    DynArrayAccessor m_accessor;
};

class QZOVffCOLRLayerList : public QZOVffColorList
{
    Q_OBJECT
public:
    QZOVffCOLRLayerList(ColorArray<ColrLayer> *layers, QZOVffNode *parent, const char *name, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
};

class QZOVffCOLR2BaseGlyphList : public QZOVffColorList
{
    Q_OBJECT
public:
    QZOVffCOLR2BaseGlyphList(ColorArray<ColrBaseGlyph> *baseGlyphs, QZOVffNode *parent, const char *name = nullptr,
                             int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;

protected:
    QZOVffColorList *nestedList() const override;
};

class QZOVffCPALColorList : public QZOVffColorList
{
    Q_OBJECT
public:
    QZOVffCPALColorList(CpalPalette *palette, QZOVffNode *parent, const char *name, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;

protected:
    void fixupFormat(int mode) override;
};

class QZOVffCPAL2PaletteList : public QZOVffColorList
{
    Q_OBJECT
public:
    QZOVffCPAL2PaletteList(ColorArray<CpalPalette> *palettes, QZOVffNode *parent, const char *name = nullptr,
                           int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;

protected:
    void fixupFormat(int mode) override;
    QZOVffColorList *nestedList() const override;
};
