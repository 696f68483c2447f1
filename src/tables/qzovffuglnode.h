#pragma once
// The outline table node of a font, 'glyf' or 'CFF ': it owns the font's
// glyph repository, builds it when first asked, serves the font interface,
// shows the repository as children and writes it back when the font is
// stored. The 'loca' node and the glyph lists below only borrow the
// repository, and are handed the current one each time they load.
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"

#include <QPointer>

#include "sfntglyf.h"
#include "sfntinstr.h"

struct CffGlyphNames;
struct CmapMapping;
struct PostGlyphNames;
struct RwbCharacter;
struct StemArrays;
struct UGLRepository;
class QZOVClipboard;
class QZOVffPostNameList;
class QZOVffSelection;

class QZOVffUGLNode : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    QZOVffUGLNode(QZOVffNode *parent, const char *name, int accessFlags = 0);
    ~QZOVffUGLNode() override;

    void loadChildren() override;
    void setChanged(const QByteArray &path) override;
    void *record() const override { return m_repository; }
    void externToIntern() override;
    bool internToExtern() override;
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

    bool isGlyf() const;
    // The repository's target kind: 3 'glyf', 4 name-keyed, 5 CID-keyed CFF;
    // 0 when the table does not read.
    int targetType();
    UGLRepository *repository() { return glyphRepository(this); }

    // The font interface's operations.
    static UGLRepository *glyphRepository(QZOVffUGLNode *node);
    static int renderGlyphIndex(QZOVffUGLNode *node, int glyph);
    // For a CID-keyed font one record per glyph with a CID (code = CID,
    // glyph = glyph index) in a new array, code and glyph sizes 2; false
    // otherwise.
    static bool collectGlyphInfo(QZOVffUGLNode *node, uint32_t *count, CmapMapping **records, int *codeSize,
                                 int *glyphSize);
    static StemArrays *glyphHints(QZOVffUGLNode *node, int glyph);
    // The glyph's outline points in kind 1 (or 3, the stored outline) when
    // it has at most capacity points; count 0 and false otherwise, with a
    // message for a glyph too large or damaged.
    static bool copyOutlinePoints(QZOVffUGLNode *node, int glyph, int kind, int capacity, int *count, float *x,
                                  float *y, int16_t *types, int *mark);
    // The same points in the record's own arrays, scaled by sx and sy, and
    // taken by the record; false, with the same messages, when they cannot
    // be read.
    static bool copyOutlineRecord(QZOVffUGLNode *node, int glyph, int kind, int capacity, double sx, double sy,
                                  RwbCharacter *rec, int *mark);
    static bool setGlyphOutline(QZOVffUGLNode *node, int charIndex, RwbCharacter *outline);
    static bool revertGlyph(QZOVffUGLNode *node, int charIndex);
    static int nextChangedGlyph(QZOVffUGLNode *node, int charIndex, int direction);
    // Whether an unchanged 'glyf' table holds glyphs whose 'loca' entries
    // are damaged, or whose ranges run on past their data: they were said
    // to be saved empty or trimmed, so a save without an edit must write
    // the table anew as well.
    static bool hasDamagedEntries(QZOVffUGLNode *node);

    // For the child lists and neighbours.
    static bool attachMetrics(QZOVffUGLNode *node);
    static int unitsPerEm(QZOVffUGLNode *node);
    static int indexToLocFormat(QZOVffUGLNode *node);
    static void setUnitsPerEm(QZOVffUGLNode *node, int value);
    static void setIndexToLocFormat(QZOVffUGLNode *node, int value);

    // Glyph range edits of the glyph lists.
    static bool removeGlyphRange(QZOVffUGLNode *node, int first, int last);
    static bool copyGlyphRange(QZOVffUGLNode *node, QZOVClipboard *clip, int first, int last);
    static bool pasteGlyphs(QZOVffUGLNode *node, QZOVClipboard *clip, const QZOVffSelection &sel);
    static bool createGlyph(QZOVffUGLNode *node);
    static bool fixupGlyphs(QZOVffUGLNode *node, int n);
    static QZOVffPostNameList *postNameList(QZOVffUGLNode *node);
    static PostGlyphNames *postRecord(QZOVffUGLNode *node);
    static bool copyPostNames(QZOVffUGLNode *node, QZOVClipboard *clip, int first, int last, const char *blockName,
                              int blockIndex);
    static bool pastePostNames(QZOVffUGLNode *node, QZOVClipboard *clip, int position, int count, int blockIndex);
    static bool removePostNames(QZOVffUGLNode *node, int first, int last);

private:
    // The children of a CFF repository, all made here.
    void loadCffChildren(int target);
    void convertGlyf();
    bool replaceGlyfAndLoca(uint8_t *glyf, uint32_t glyfLength, uint8_t *loca, uint32_t locaLength);
    void updateFontStatistics();
    void updateCffFontBox();
    void takeMetrics(const char *listPath, bool vertical);
    // The children and the 'loca' node drop the repository about to go.
    void forgetRepository();

    UGLRepository *m_repository = nullptr;
};

// Option flags for writing (0x02 "uglautohint", 0x40 "cff_subrize") from
// the font file's attributes; 0 for a glyph index n other than -1.
uint32_t uglOptionFlags(QZOVffNode *node, int n);

// The 'loca' table: a view of the glyph locations of the font's repository.
// Nothing is written from here; the 'glyf' node writes 'loca' with 'glyf'.
class QZOVffUGLLocaNode : public QZOVffOTFTabNode
{
    Q_OBJECT
public:
    explicit QZOVffUGLLocaNode(QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffUGLLocaNode() override;

    void loadChildren() override;
    void *record() const override;
    void externToIntern() override;
    bool internToExtern() override;
    uint16_t decode(const uint8_t *bytes, uint32_t count) override;
    uint16_t encode(uint8_t **bytes, uint32_t *count) override;
    void freeRecord() override;

private:
    UGLRepository *m_repository = nullptr;
    QPointer<QZOVffUGLNode> m_owner;
};

class QZOVffUGLLocaList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffUGLLocaList(UGLRepository *repository, QZOVffNode *parent, int accessFlags = 0);

    void setRecord(UGLRepository *repository);
    UGLRepository *record() const { return m_repository; }
    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;

private:
    UGLRepository *m_repository = nullptr;
    uint32_t m_offset = 0;
    uint32_t m_length = 0;
};

// One item per glyph of the repository: the glyph's header as the
// repository delivers its data now and, when the glyph has data, its
// decoded record as "glyphData". Read-only; ranges are removed, copied,
// pasted and grown through the table node.
class QZOVffUGLGlyfList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffUGLGlyfList(UGLRepository *repository, QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffUGLGlyfList() override;

    void setRecord(UGLRepository *repository);
    UGLRepository *record() const { return m_repository; }
    bool canPasteClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    void dumpText(const QString &fileName) override;
    void createListItems() override;
    bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    void fixup(int n) override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    bool removeRange(uint32_t first, uint32_t last) override;
    bool copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last) override;
    bool createItem() override;

    bool decodeGlyph(int n);
    void freeGlyph();

private:
    QZOVffUGLNode *tableNode() const;

    UGLRepository *m_repository = nullptr;
    int m_decodedIndex = -1;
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
