#pragma once
// The 'GDEF' table, shown read-only: the node keeps the table's bytes and
// writes exactly those back; its children show the display record of the
// GDEF codec. Glyph index lists, mark glyph sets and device deltas are shown
// by the layout list nodes.
#include "qzovfffieldstruct.h"
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"
#include "sfntgdef.h"

class QZOVffGDEFHeader : public QZOVffFieldStruct
{
    Q_OBJECT
public:
    QZOVffGDEFHeader(GdefTable *record, QZOVffNode *parent, int accessFlags = 0);
};

// (glyph, class) pairs of "GlyphClassDef" or "MarkAttachClassDef".
class QZOVffGDEFGlyphClassList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffGDEFGlyphClassList(ClassDefGlyphList *record, QZOVffNode *parent, const char *name, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(ClassDefGlyphList *record);
    ClassDefGlyphList *record() const { return m_record; }

private:
    ClassDefGlyphList *m_record = nullptr;
};

class QZOVffGDEFAttachList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffGDEFAttachList(GdefAttachGlyphList *record, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(GdefAttachGlyphList *record);
    GdefAttachGlyphList *record() const { return m_record; }

private:
    GdefAttachGlyphList *m_record = nullptr;
};

// The carets of one ligature glyph ("LigGlyph").
class QZOVffGDEFLigCaretValueList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffGDEFLigCaretValueList(GdefCaretValueList *record, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(GdefCaretValueList *record);
    GdefCaretValueList *record() const { return m_record; }

private:
    GdefCaretValueList *m_record = nullptr;
};

class QZOVffGDEFLigCaretList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffGDEFLigCaretList(GdefLigCaretGlyphList *record, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(GdefLigCaretGlyphList *record);
    GdefLigCaretGlyphList *record() const { return m_record; }

private:
    GdefLigCaretGlyphList *m_record = nullptr;
};

class QZOVffGDEFNode : public QZOVffOTFExtTable
{
    Q_OBJECT
public:
    explicit QZOVffGDEFNode(QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffGDEFNode() override;

    void loadChildren() override;
    void *record() const override { return m_display; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

    // The file-structure record of the table as it will be written, owned by
    // the node until the next call; null when the bytes are unavailable or do
    // not decode.
    GdefTables *internTable();
    // The bytes kept since the last decode (null while there are none).
    const ExtTableRecord *keptBytes() const
    {
        return static_cast<const ExtTableRecord *>(QZOVffOTFExtTable::record());
    }

private:
    GdefTable *m_display = nullptr;
    GdefTables *m_tables = nullptr;
};
