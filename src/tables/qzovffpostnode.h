#pragma once
// The 'post' table node: its header as "Header" and, for a version 2.0
// table, the glyph names as "List", one item per glyph.
#include "qzovfffieldstruct.h"
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"
#include "sfntpost.h"

class QZOVClipboard;

class QZOVffPostNode : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    explicit QZOVffPostNode(QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffPostNode() override;

    void loadChildren() override;
    void setChanged(const QByteArray &path) override;
    void *record() const override { return m_record; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

    PostTable *postTable() const { return m_record; }
    // The glyph names of a version 2.0 table, converting the table first;
    // null for any other version or a table that does not decode. Glyph g is
    // named PostGlyphNameOf (glyphNames(), g).
    const PostGlyphNames *glyphNames();

private:
    void fitNameList();

    PostTable *m_record = nullptr;
};

class QZOVffPostHeaderStruct : public QZOVffFieldStruct
{
    Q_OBJECT
public:
    QZOVffPostHeaderStruct(PostTable *record, QZOVffNode *parent, int accessFlags = 0);
};

class QZOVffPostNameList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffPostNameList(PostGlyphNames *names, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    void setChanged(const QByteArray &path) override;
    bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    void fixup(int mode) override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    bool removeRange(uint32_t first, uint32_t last) override;
    bool copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last) override;
    bool createItem() override;
    void setRecord(PostGlyphNames *names);
    PostGlyphNames *record() const { return m_names; }

    // Glyph slots come and go with the font's glyphs, never through the
    // browser's range operations.
    bool pasteNames(QZOVClipboard *clip, int position, int count, int blockIndex);
    bool removeNames(int first, int last);

private:
    void invalidateFontGlyphNames();

    PostGlyphNames *m_names = nullptr;
    bool m_syncing = false;
};
