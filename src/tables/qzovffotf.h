#pragma once
// The file node of an opened sfnt font or collection: reads the whole file
// when built, holds its font or collection handle, builds the font nodes and
// writes the file on save.
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "chatable.h"

#include <QString>
#include <memory>
#include <set>
#include <string>

struct SfntFont;
struct CmapTable;
struct TTCFont;
struct UGLRepository;
class QZOVffOTFMainNode;
class QZOVffUGLNode;
class QZOVffXNode;
class ZOVCodeGidList;
class QZOVffEBLCNode;
class QZOVffSelection;
struct EblcRecord;
struct EblcStrike;
struct EblcGlyphEntry;
struct FT_FaceRec_;

class QZOVffOTF : public QZOVffFile, public QZOVffFont
{
    Q_OBJECT
public:
    QZOVffOTF(const QString &path, int accessFlags = 0);
    ~QZOVffOTF() override;

    bool exportFormat(const char *argument, const char *format) override;
    bool writeFormat(const char *argument, const char *format) override;
    void loadChildren() override;
    void storeChildren() override;
    void unloadChildren() override;
    void setChanged(const QByteArray &path) override;
    void setFilePath(const QString &path) override;

    uint16_t readFile();
    uint16_t writeFile();
    uint16_t writeSfnt();
    uint16_t writeCollection();
    void closeFont();
    SfntFont *sfntFont() const { return m_sfnt; }
    TTCFont *collection() const { return m_ttc; }
    int memberCount() const;
    QZOVffOTFMainNode *fontNode(int n);
    void applyFileSettings();
    void stampModifiedDates();
    void autohintOnSave();
    void rewriteDamagedGlyf();
    void updateInstructionMaxima();
    // Autohints the glyphs of font n that ask for it (glyph -1: all of them,
    // while the file attribute "uglautohint" is set). Autohinting itself is
    // not built yet, so only the file settings are taken up.
    void autohintGlyphs(int n, int glyph);
    // The 25 glyph statistics of the font with the glyph holding each (-1
    // none, -2 'fpgm', -3 'prep'); a font without glyph data keeps the start
    // values. Always true.
    static bool instructionMaxima(QZOVffOTFMainNode *font, int32_t maxima[25], int32_t sources[25]);
    void flushDeferredChanges();
    void showWrittenHead();
    void showWrittenHead(int n);
    // Status of the last save: 0, or why the file was not written.
    uint16_t lastSaveStatus() const { return m_lastSaveStatus; }
    bool storeFailed() const override { return m_lastSaveStatus != 0; }
    long long glyphVersionStamp() const { return m_glyphStamp; }

    // Node-to-font helpers.
    static QZOVffOTF *fileOf(QZOVffNode *node);
    static bool isFontFileNode(QZOVffNode *node);
    static QZOVffOTFMainNode *fontNodeOf(QZOVffNode *node, int fontIndex);
    // Font n of the file that owns the reference; empty when it has none.
    static QZOVffXNode fontXNodeOf(const QZOVffXNode &ref, int fontIndex);
    static QZOVffNode *fontChildNode(const char *path, QZOVffNode *node, int fontIndex);
    static QString fontPathOf(QZOVffNode *node, int fontIndex);
    static QByteArray fontPathStdOf(QZOVffNode *node, int fontIndex);
    static QString fontChildPath(const char *name, QZOVffNode *node, int fontIndex);
    static SfntFont *sfntFontOf(QZOVffNode *node, int fontIndex);
    static int numGlyphsOf(QZOVffNode *node, bool *ok, int fontIndex);
    static int fontIndexOf(QZOVffNode *node);
    static int fontIndexOfFontNode(QZOVffNode *fontNode);
    static bool isTrueTypeFont(QZOVffNode *node, int fontIndex);
    static bool isCffFont(QZOVffNode *node, int fontIndex);
    static bool isCidFont(QZOVffNode *node, int fontIndex);
    // Name-keyed CFF, or glyph names of the attached character layout.
    static bool hasPostScriptNames(QZOVffNode *node, int fontIndex = 0);
    static QZOVffNode *outlineTableNodeOf(QZOVffNode *fontNode);
    static UGLRepository *glyphRepositoryOf(QZOVffNode *fontNode);
    static CmapTable *cmapTableOf(QZOVffNode *fontNode);
    static bool isComponentOf(QZOVffOTFMainNode *font, int a, int b);

    // Font information texts: 0 PostScript name, 1 full name, 2 family, 3
    // weight, 4 version, 5 notice, 6 encoding, 7 rights notice.
    static QString fontInfoText(QZOVffOTFMainNode *font, int kind, const QString *fallback);
    bool fillCidCodeGidList(int fontIndex, ZOVCodeGidList *list);
    bool fillCmapCodeGidList(int fontIndex, int k, ZOVCodeGidList *list);
    // Column id of the attached character layout, -1 while none is attached.
    int layoutColumn(const char *name) const;
    // Reads a character layout file into the font file; false when it cannot
    // be read (the font then has none).
    bool attachCharacterLayout(const QString &path) override;
    void detachCharacterLayout() override;
    const ChaTable *characterLayout() const { return &m_layout; }
    // Ids of the "GlyInd", "UNINum" and "PSName" columns, looked up once on attach.
    int layoutGlyphColumn() const { return m_layoutGlyphColumn; }
    int layoutUnicodeColumn() const { return m_layoutUnicodeColumn; }
    int layoutNameColumn() const { return m_layoutNameColumn; }

    // Font interface: font-level operations.
    int fontCount() override;
    int glyphCount(int fontIndex) override;
    int fontFlags(int fontIndex) override;
    QString nameString(int fontIndex, int nameId, const QString *fallback) override;
    double italicAngle(int fontIndex, bool *ok) override;
    double underlinePosition(int fontIndex, bool *ok) override;
    double underlineThickness(int fontIndex, bool *ok) override;
    bool isFixedPitch(int fontIndex, bool *ok) override;
    bool fontMetrics(int fontIndex, double *unitsPerEm, double *xMin, double *yMin, double *xMax, double *yMax,
                     double *ascender, double *descender, double *typoAscender, double *typoDescender,
                     double *winAscent, double *winDescent, int *flags) override;
    QString fontName(int fontIndex) override;
    QZOVffXNode glyphListNode(int fontIndex) override;
    const ChaTable *characterLayout() override;
    int charIndex(ZOVGid gid, int fontIndex) override;
    ZOVGid gid(int charIndex, int fontIndex) override;
    QString glyphName(ZOVGid gid, int fontIndex) override;
    ZOVGid gidByName(const QString &name, int fontIndex) override;
    QZOVffPath glyphPath(int fontIndex, int charIndex) override;
    // The "Points" list of a simple TrueType glyph; null for any other.
    QZOVffNode *pointListNode(int fontIndex, int charIndex) override;
    void indicesFromPath(const char *path, int *fontIndex, int *charIndex) override;
    int encodingCount(int fontIndex) override;
    int defaultEncoding(int fontIndex) override;
    QString encodingName(int fontIndex, int encoding) override;
    bool encodingInfo(int fontIndex, int encoding, int *entryCount, CmapMapping **entries, int *codeType,
                      int *variationType, int *widthClass, bool *isCmap) override;
    int keyCount(int fontIndex) override;
    int unicodeKey(int fontIndex) override;
    int cidKey(int fontIndex) override;
    int uvsKey(int fontIndex) override;
    QString keyName(int fontIndex, int key) override;
    bool fillCodeGidList(int fontIndex, int key, ZOVCodeGidList *list) override;
    void dumpText(const QString &fileName) override;
    static QByteArray normalizedFontPath(const QByteArray &path);
    // Glyph operations of the font interface.
    bool glyphMetrics(int fontIndex, int charIndex, double *lsb, double *rsb, double *tsb, double *bsb, double *xMin,
                      double *yMin, double *xMax, double *yMax) override;
    int glyphVersionOriginal(int fontIndex, int charIndex) override;
    int glyphVersionCurrent(int fontIndex, int charIndex) override;
    int glyphChanged(int fontIndex, int charIndex, int increment) override;
    int glyphFlags(int fontIndex, int charIndex) override;
    bool setHorizontalMetrics(int fontIndex, int charIndex, double lsb, double advanceWidth) override;
    bool setVerticalMetrics(int fontIndex, int charIndex, double tsb, double advanceHeight) override;
    bool revertGlyph(int fontIndex, int charIndex) override;
    bool newGlyph(int fontIndex) override;
    // glyph outlines
    QZOVOutline *outline(int fontIndex, int charIndex, int pixelWidth, int pixelHeight, double xScale, double yScale,
                         unsigned flags) override;
    StemArrays *glyphHints(int fontIndex, int charIndex) override;
    bool setOutline(int fontIndex, int charIndex, QZOVOutline *outline) override;
    // 0 where path names no table; found says which, as 0 is a tag too.
    static uint32_t tagOfTablePath(const QByteArray &path, bool *found = nullptr);

    // glyph images
    ZOVGid nextFreeGid(int fontIndex) override;
    // bodySize scales the values to that body (font units when 0 or less);
    // the second integer has no use here.
    bool autohintingGuidelines(int fontIndex, int bodySize, int second, const int codes[11], const int gids[11],
                               float values[11]) override;
    QZOVGlyphImage *image(int fontIndex, int charIndex, int pixelWidth, int pixelHeight, unsigned flags) override;
    bool setImage(int fontIndex, int charIndex, QZOVGlyphImage *image) override;
    // FreeType's face of the font as its file on disk holds it; opened when
    // first asked for and again once the program has written the file, its
    // path has changed or the file on disk has changed (looked at a few
    // times a second at most).
    FT_FaceRec_ *ftFace(QZOVffOTFMainNode *font);
    int openFace(QZOVffOTFMainNode *font);
    void closeFace(QZOVffOTFMainNode *font);
    // Every font's face: the file they read is being rewritten.
    void closeFaces();
    // index: the glyph's rendering index, as the glyph repository gives it.
    QZOVGlyphImage *renderGlyph(QZOVffOTFMainNode *font, int index, int pixelWidth, int pixelHeight, bool gray,
                                bool hinted);
    // The glyph's outline as points scaled to the pixel size (types 12
    // contour start, 13 on-curve, 14 control point), for TrueType and CFF
    // fonts. The outputs point into buffers of the font, of maxGlyphPoints
    // entries, that the next call overwrites.
    bool glyphPoints(QZOVffOTFMainNode *font, int gid, int pixelWidth, int pixelHeight, double xFactor,
                     double yFactor, unsigned flags, int *count, const float **x, const float **y,
                     const int16_t **types, int *mark);
    static const int maxGlyphPoints = 30000;
    // Bitmap table choice: 1 'EBLC' else 'bloc', 3 'EBLC' only, 5 'bloc' only.
    static QZOVGlyphImage *bitmapImage(QZOVffOTFMainNode *font, int gid, int ppemX, int ppemY, int choice);
    static bool setBitmapImage(QZOVffOTFMainNode *font, const ZOVGid &gid, const QZOVGlyphImage *image,
                               int choice);
    static QZOVffEBLCNode *bitmapLocationNode(QZOVffOTFMainNode *font, int choice, bool store = true);
    static EblcRecord *bitmapLocationRecord(QZOVffOTFMainNode *font, int choice);
    static EblcGlyphEntry *findBitmapGlyph(QZOVffOTFMainNode *font, int gid, int ppemX, int ppemY,
                                           EblcStrike **strike, int choice);
    static QZOVffEBLCNode *createBitmapTables(QZOVffOTFMainNode *font, int choice, QZOVffSelection *sel);
    // The choice that setImage writes to, from the file's attributes.
    int bitmapChoice() const;

private:
    // The nodes every glyph query reads, per font of the file, found once.
    struct GlyphNodes;
    struct GlyphNodesFree {
        void operator()(GlyphNodes *nodes) const;
    };
    std::unique_ptr<GlyphNodes, GlyphNodesFree> m_glyphNodes;
    GlyphNodes *glyphNodes(int fontIndex);
    QZOVffOTFMainNode *keptFontNode(int fontIndex);
    // The font's glyph repository node: 'CFF ', else 'glyf'.
    QZOVffUGLNode *glyphRepositoryNode(int fontIndex);
    QZOVffUGLNode *glyphRepositoryNode(GlyphNodes *g);
    // The count of 'maxp', 0 when unknown.
    int glyphCountOf(GlyphNodes *g);
    // head.unitsPerEm of the font, its node found once.
    int unitsPerEmOf(QZOVffOTFMainNode *font);
    // The integer at path (in table) of the font, its node found once and
    // kept in slot (0 to KeptValueSlots - 1); 0 where there is none.
    static constexpr int KeptValueSlots = 12;
    int keptIntValue(int fontIndex, int slot, const char *table, const char *path);
    // boxFromHeader: the glyph's data is known to read, so that its header
    // alone gives the box.
    bool readGlyphMetrics(int fontIndex, int charIndex, double m[8], bool boxFromHeader = false,
                          bool boxFromOutline = true);
    bool readGlyphMetrics(GlyphNodes *g, int fontIndex, int charIndex, double m[8], bool boxFromHeader,
                          bool boxFromOutline);

    // FreeType faces and outline point buffers, per font of the file.
    struct RenderState;
    struct RenderStateFree {
        void operator()(RenderState *state) const;
    };
    std::unique_ptr<RenderState, RenderStateFree> m_render;

    QString fileKindText() const;
    void takeInfo(QZOVffOTFMainNode *font, SfntFont *sfnt);

    SfntFont *m_sfnt = nullptr;
    TTCFont *m_ttc = nullptr;
    std::set<std::string> *m_deferred = nullptr;
    long long m_glyphStamp = 0;
    uint16_t m_lastSaveStatus = 0;
    // The modified date of the save under way (LONGDATETIME low half), 0
    // outside a save.
    uint32_t m_saveStamp = 0;
    ChaTable m_layout{};
    // Column ids of "GlyInd", "UNINum" and "PSName", -1 while none is attached.
    int m_layoutGlyphColumn = -1;
    int m_layoutUnicodeColumn = -1;
    int m_layoutNameColumn = -1;
};
