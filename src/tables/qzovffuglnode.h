#pragma once
// The outline table node of a CFF font and its glyph list "GlyphInfo": one
// item per glyph index with the glyph's name as "id". The table is shown
// read-only; its bytes are written back as they were read.
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"

struct CffGlyphNames;
struct CmapMapping;

class QZOVffUGLNode : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    QZOVffUGLNode(QZOVffNode *parent, const char *name, int accessFlags = 0);
    ~QZOVffUGLNode() override;

    void loadChildren() override;
    void *record() const override { return m_names; }
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

    // The decoded glyph names, after converting the table when needed.
    CffGlyphNames *glyphNames();
    // 4 for a name-keyed, 5 for a CID-keyed CFF; 0 when the table does not read.
    int targetType();

    // For a CID-keyed font one record per glyph (code = CID, glyph = glyph
    // index) in a new array, with code and glyph sizes 2; false otherwise.
    static bool collectGlyphInfo(QZOVffUGLNode *node, uint32_t *count, CmapMapping **records, int *codeSize,
                                 int *glyphSize);

private:
    CffGlyphNames *m_names = nullptr;
};

class QZOVffCffT1GlyphInfoList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffCffT1GlyphInfoList(CffGlyphNames *names, QZOVffNode *parent, int accessFlags = 0);

    void setRecord(CffGlyphNames *names);
    CffGlyphNames *record() const { return m_names; }
    void createListItems() override;
    bool loadItem(uint32_t n) override;

private:
    CffGlyphNames *m_names = nullptr;
};

// The glyph list of a CID-keyed font: "id" reads "CID%d" of the glyph's CID.
class QZOVffCffCIDGlyphInfoList : public QZOVffCffT1GlyphInfoList
{
    Q_OBJECT
public:
    QZOVffCffCIDGlyphInfoList(CffGlyphNames *names, QZOVffNode *parent, int accessFlags = 0);
};
