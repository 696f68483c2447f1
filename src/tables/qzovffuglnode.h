#pragma once
// The outline table node of a CFF font and its glyph list "GlyphInfo": one
// item per glyph index with the glyph's name as "id". The table is shown
// read-only; its bytes are written back as they were read, except that a
// 'glyf' table with glyphs edited through the font interface is rebuilt.
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"

#include "sfntglyf.h"
#include "sfntinstr.h"

struct CffGlyphNames;
struct CmapMapping;
struct RwbCharacter;
struct StemArrays;
struct UGLRepository;

// The record of a 'glyf' node: a copy of the table's bytes and its 'loca'
// offsets, so that glyphs are cut out of the table as read.
struct UglGlyfData {
    uint8_t *glyf;
    uint32_t length;
    LocaTable *loca;
};

class QZOVffUGLNode : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    QZOVffUGLNode(QZOVffNode *parent, const char *name, int accessFlags = 0);
    ~QZOVffUGLNode() override;

    void loadChildren() override;
    void *record() const override { return m_glyf ? static_cast<void *>(m_glyf) : m_names; }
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

    UglGlyfData *glyfData();
    // The font's glyph repository: edited outlines and change marks over
    // the glyph data as saved; null when the table does not read.
    UGLRepository *repository();
    void storeChildren() override;
    // The rebuilt 'loca' bytes while a save of edited glyphs is under way.
    bool rebuiltLoca(uint8_t **bytes, uint32_t *count);

    static int renderGlyphIndex(QZOVffUGLNode *node, int glyph);
    // The glyph's outline points in kind 1 (or 3, the stored outline) when
    // it has at most capacity points; count 0 and false otherwise, with a
    // message for a glyph too large or damaged.
    static bool outlinePoints(QZOVffUGLNode *node, int glyph, int kind, int capacity, int *count, float *x, float *y,
                              int16_t *types, int *mark);
    static bool setGlyphOutline(QZOVffUGLNode *node, int charIndex, RwbCharacter *outline);
    static bool revertGlyph(QZOVffUGLNode *node, int charIndex);
    static int changedGlyph(QZOVffUGLNode *node, int charIndex, int step);
    // Hints are made by the autohinter, which is not there yet: null.
    static StemArrays *glyphHints(QZOVffUGLNode *node, int glyph);

private:
    bool isGlyf() const;
    uint16_t decodeGlyf(const uint8_t *bytes, uint32_t count);
    void makeRepository(const uint8_t *bytes, uint32_t count);
    SfntStatus rebuildGlyf();
    void markGlyph(int glyph);
    void freeRebuilt();

    CffGlyphNames *m_names = nullptr;
    UglGlyfData *m_glyf = nullptr;
    UGLRepository *m_repository = nullptr;
    // The tables a save writes for edited TrueType glyphs.
    uint8_t *m_rebuiltGlyf = nullptr;
    uint32_t m_rebuiltGlyfLength = 0;
    uint8_t *m_rebuiltLoca = nullptr;
    uint32_t m_rebuiltLocaLength = 0;
};

// The 'loca' table: its offsets are read through the 'glyf' node; its bytes
// are written back as they were read unless edited glyphs moved them.
class QZOVffUGLLocaNode : public QZOVffOTFExtTable
{
    Q_OBJECT
public:
    explicit QZOVffUGLLocaNode(QZOVffNode *parent, int accessFlags = 0);
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
};

// One item per glyph of 'glyf': the item shows the glyph's header and, when
// the glyph has data, its decoded record as "glyphData". Read-only.
class QZOVffUGLGlyfList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffUGLGlyfList(UglGlyfData *data, QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffUGLGlyfList() override;

    void setRecord(UglGlyfData *data);
    UglGlyfData *record() const { return m_data; }
    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;

private:
    void releaseGlyph();

    UglGlyfData *m_data = nullptr;
    GlyfGlyph m_glyph{};
};

class QZOVffGlyfSimpleStruct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    QZOVffGlyfSimpleStruct(GlyfSimple *data, QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffGlyfSimpleStruct() override;
    void dumpText(const QString &fileName) override;
    void loadChildren() override;
    void setRecord(void *record) override;
    void *record() const override { return m_data; }

private:
    GlyfSimple *m_data = nullptr;
    InstructionCode m_code{};
};

class QZOVffGlyfCompositeStruct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    QZOVffGlyfCompositeStruct(GlyfComposite *data, QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffGlyfCompositeStruct() override;
    void dumpText(const QString &fileName) override;
    void loadChildren() override;
    void setRecord(void *record) override;
    void *record() const override { return m_data; }

private:
    GlyfComposite *m_data = nullptr;
    InstructionCode m_code{};
};

class QZOVffGlyfContourList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffGlyfContourList(GlyfSimple *data, QZOVffNode *parent, int accessFlags = 0);
    void dumpText(const QString &fileName) override;
    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void setRecord(GlyfSimple *data);
    GlyfSimple *record() const { return m_data; }

private:
    GlyfSimple *m_data = nullptr;
};

class QZOVffGlyfPointList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffGlyfPointList(GlyfSimple *data, QZOVffNode *parent, int accessFlags = 0);
    void dumpText(const QString &fileName) override;
    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void setRecord(GlyfSimple *data);
    GlyfSimple *record() const { return m_data; }

private:
    GlyfSimple *m_data = nullptr;
};

class QZOVffGlyfCompositeList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffGlyfCompositeList(GlyfComposite *data, QZOVffNode *parent, int accessFlags = 0);
    void dumpText(const QString &fileName) override;
    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void setRecord(GlyfComposite *data);
    GlyfComposite *record() const { return m_data; }

private:
    GlyfComposite *m_data = nullptr;
};

class QZOVffInstructionList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffInstructionList(InstructionCode *code, QZOVffNode *parent, int accessFlags = 0);
    void dumpText(const QString &fileName) override;
    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void setRecord(InstructionCode *code);
    InstructionCode *record() const { return m_code; }
    // The mnemonic line of the current item; empty without one.
    QString mnemonicText();

private:
    InstructionCode *m_code = nullptr;
};
