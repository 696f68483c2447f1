#pragma once
// The font interface: the one road by which viewers, editor, tools and
// exporters reach the glyph data of an open font. File nodes of font kinds
// implement it as a second base; every operation has a body here, which is
// what a font class gets when it does not override the operation.
#include "qzovffxnode.h"
#include "zovgid.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <vector>

class QZOVffNode;
class QZOVGlyphImage;
class QZOVOutline;
class ZOVCodeGidList;
struct ChaTable;
struct CmapMapping;
struct StemArrays;

// A node path, as the glyph operations hand it out.
typedef QByteArray QZOVffPath;

// Char indices grouped by how their glyph id compares with a searched one.
struct IndexMatch {
    std::vector<unsigned> lower; // carry the greatest glyph id below it
    std::vector<unsigned> equal;
    std::vector<unsigned> upper; // carry the smallest glyph id above it
};

class QZOVffFont
{
public:
    virtual ~QZOVffFont() = default;

    // Font flags word.
    enum : int {
        FlagTrueTypeOutlines = 0x01,
        FlagCffOutlines = 0x02,
        FlagVerticalMetrics = 0x10,
        FlagSfnt = 0x20,
        FlagCodeDisplayMask = 0x180,
        // The outline table cannot be read: its glyphs show the placeholder,
        // the reason having been said once when the table was opened.
        FlagUnreadableOutlines = 0x200,
    };

    virtual int fontCount();
    virtual int glyphCount(int fontIndex);
    virtual int fontFlags(int fontIndex);
    virtual ZOVGid firstGid(int fontIndex);
    virtual ZOVGid nextFreeGid(int fontIndex);
    virtual QString nameString(int fontIndex, int nameId, const QString *fallback);
    virtual double italicAngle(int fontIndex, bool *ok);
    virtual double underlinePosition(int fontIndex, bool *ok);
    virtual double underlineThickness(int fontIndex, bool *ok);
    virtual bool isFixedPitch(int fontIndex, bool *ok);
    virtual bool autohintingGuidelines(int fontIndex, int first, int second, const int codes[11],
                                       const int gids[11], float values[11]);
    // The metrics of a font without tables: unitsPerEm is also an input, 0
    // asks for 1000; the flags are 0.
    static void defaultFontMetrics(double *unitsPerEm, double *xMin, double *yMin, double *xMax, double *yMax,
                                   double *ascender, double *descender, double *typoAscender, double *typoDescender,
                                   double *winAscent, double *winDescent, int *flags);
    // unitsPerEm is also an input: 0 asks for the default of 1000.
    virtual bool fontMetrics(int fontIndex, double *unitsPerEm, double *xMin, double *yMin, double *xMax,
                             double *yMax, double *ascender, double *descender, double *typoAscender,
                             double *typoDescender, double *winAscent, double *winDescent, int *flags);
    virtual QString fontName(int fontIndex);
    virtual QZOVffXNode glyphListNode(int fontIndex);
    virtual const char *defaultKeyName();
    virtual const ChaTable *characterLayout();
    virtual bool setFontFlags(int fontIndex, int flags);
    virtual bool newGlyph(int fontIndex);
    virtual bool attachCharacterLayout(const QString &path);
    virtual void detachCharacterLayout();
    virtual IndexMatch charIndices(const ZOVGid &gid, int fontIndex);
    virtual int charIndex(ZOVGid gid, int fontIndex);
    virtual ZOVGid gid(int charIndex, int fontIndex);
    virtual QString glyphName(ZOVGid gid, int fontIndex);
    virtual ZOVGid gidByName(const QString &name, int fontIndex);
    virtual QZOVffPath glyphPath(int fontIndex, int charIndex);
    virtual void indicesFromPath(const char *path, int *fontIndex, int *charIndex);
    virtual bool glyphMetrics(int fontIndex, int charIndex, double *lsb, double *rsb, double *tsb, double *bsb,
                              double *xMin, double *yMin, double *xMax, double *yMax);
    virtual QZOVOutline *outline(int fontIndex, int charIndex, int pixelWidth, int pixelHeight, double xScale,
                                 double yScale, unsigned flags);
    virtual QZOVGlyphImage *image(int fontIndex, int charIndex, int pixelWidth, int pixelHeight, unsigned flags);
    virtual StemArrays *glyphHints(int fontIndex, int charIndex);
    virtual QZOVffNode *pointListNode(int fontIndex, int charIndex);
    virtual int glyphVersionOriginal(int fontIndex, int charIndex);
    virtual int glyphVersionCurrent(int fontIndex, int charIndex);
    virtual int glyphChanged(int fontIndex, int charIndex, int increment);
    virtual int glyphFlags(int fontIndex, int charIndex);
    virtual bool setOutline(int fontIndex, int charIndex, QZOVOutline *outline);
    virtual bool setImage(int fontIndex, int charIndex, QZOVGlyphImage *image);
    virtual bool setHorizontalMetrics(int fontIndex, int charIndex, double lsb, double advanceWidth);
    virtual bool setVerticalMetrics(int fontIndex, int charIndex, double tsb, double advanceHeight);
    virtual bool setGid(int fontIndex, int charIndex, const ZOVGid &gid);
    virtual bool revertGlyph(int fontIndex, int charIndex);
    virtual bool saveGlyph(int fontIndex, int charIndex);
    virtual int encodingCount(int fontIndex);
    virtual int defaultEncoding(int fontIndex);
    virtual QString encodingName(int fontIndex, int encoding);
    // entries receives a new array of entryCount mappings that the caller frees.
    virtual bool encodingInfo(int fontIndex, int encoding, int *entryCount, CmapMapping **entries, int *codeType,
                              int *variationType, int *widthClass, bool *isCmap);
    virtual int keyCount(int fontIndex);
    virtual int unicodeKey(int fontIndex);
    virtual int cidKey(int fontIndex);
    virtual int uvsKey(int fontIndex);
    virtual QString keyName(int fontIndex, int key);
    virtual bool fillCodeGidList(int fontIndex, int key, ZOVCodeGidList *list);

    // Built on the operations above.
    double unitsPerEm(int fontIndex);
    int codeDisplayMode(int fontIndex);
    QString glyphNameOfGid(uint32_t number, int fontIndex) { return glyphName(ZOVGid(number), fontIndex); }
    int charIndexOfGid(uint32_t number, int fontIndex) { return charIndex(ZOVGid(number), fontIndex); }
    bool charIndexExists(const ZOVGid &gid, int fontIndex) { return charIndex(gid, fontIndex) != -1; }
    bool hasGid(uint32_t number, int fontIndex) { return charIndexOfGid(number, fontIndex) != -1; }
    int64_t gidNumber(int charIndex, int fontIndex) { return gid(charIndex, fontIndex).number(); }
    // -256 when the font has no such key.
    int fillUnicodeCodeGidList(int fontIndex, ZOVCodeGidList *list);
    int fillCodeGidListFor(int fontIndex, ZOVCodeGidList *list);
    int fillUvsCodeGidList(int fontIndex, ZOVCodeGidList *list);
    ZOVGid gidOfUnicode(uint32_t code, int fontIndex);
    ZOVGid gidOfCid(uint32_t code, int fontIndex);
    ZOVGid gidFromGlyphName(const QString &name, int fontIndex);

    // Columns of the attached character layout.
    int keyIndex(const char *name);
    int defaultKeyColumn();
    int columnId(const char *name);
    int columnIdAt(int position);
    const char *columnName(int id);
    int columnCount();
    const char *characterLayoutName();
    std::vector<int> keyColumns();
    int keyColumn(int key);
    QString glyphLabel(const ZOVGid &gid, int fontIndex);

    void removeMissingGids(int fontIndex, ZOVCodeGidList *list);
    bool fillGidCodeList(int fontIndex, ZOVCodeGidList *list);
    // Glyph drags carry a file URL whose fragment lists font and glyphs.
    QUrl commaListUrl(const QString &path, int fontIndex, const QList<ZOVGid> &gids);
    static void parseCommaList(const QUrl &url, QString *path, int *fontIndex, QList<int> *gids);

private:
    int fillByKey(int fontIndex, int key, ZOVCodeGidList *list);
    ZOVGid gidOfCode(ZOVCodeGidList &list, uint32_t code);
};
