/*
 * Declares the font node and its two read-only companions for the directory header and the
 * directory records. The font node is both a tree node and the table directory through which
 * tables are found, added and removed by tag. It holds lazily built caches for glyph names,
 * character codes and outline flags, which have to be invalidated when the data behind them
 * changes. All three classes keep plain pointers to font data, so replacing the font means passing
 * the new pointer on to the companions, which happens when the children are loaded.
 */
#pragma once
// The node of one font: its table directory, then one node per table.
#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovffotftabnode.h"
#include "qzovffstruct.h"
#include "zovgid.h"

#include <QString>
#include <cstdint>

struct SfntFont;
struct SfntDirectory;
struct SfntTableEntry;
struct CmapMapping;
class QZOVffOTF;

// QZOVffNode has to stay the first base, because Qt's meta-object compiler expects the QObject
// branch there.
class QZOVffOTFMainNode : public QZOVffNode, public QZOVffTableDirectory
{
    Q_OBJECT
public:
    QZOVffOTFMainNode(SfntFont *font, QZOVffNode *parent, const char *name, int accessFlags = 0);
    ~QZOVffOTFMainNode() override;

    bool canPasteClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    void dumpText(const QString &fileName) override;
    bool writeFormat(const char *argument, const char *format) override;
    void loadChildren() override;
    void setChanged(const QByteArray &path) override;
    bool removeChild(const QByteArray &childPath, int fixupMode, bool notify) override;
    bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    void fixup(int mode) override;

    void setSfntFont(SfntFont *font);
    // May be null; the methods that use the font test for this themselves.
    SfntFont *sfntFont() const override { return m_font; }
    uint16_t findTable(uint32_t tag, SfntTableEntry **entry) override;
    uint16_t addTable(const SfntTableEntry *entry) override;
    void removeTable(uint32_t tag) override;
    // The form that the table directory interface asks for; ok is handed to the value lookup, so a
    // caller can tell a failed lookup from a real count.
    int numGlyphs(bool *ok) override { return intValue("maxp/Struct/numGlyphs", ok); }
    void buildListingGlyphNames() override { buildGlyphNameTable(this); }
    // The table belongs to the process and not to this node, so freeing it takes the names away
    // from listings of other fonts too.
    void freeListingGlyphNames() override { freeGlyphNameTable(); }
    void updateDirectory();
    // Only the flags are reset. The arrays stay allocated until a rebuild or the destructor deals
    // with them, so code must check the flag and not just the pointer.
    void invalidateCaches()
    {
        m_unicodeValid = false;
        m_glyphNamesValid = false;
    }
    void invalidateUnicodeCache() { m_unicodeValid = false; }
    void invalidateGlyphNameCache() { m_glyphNamesValid = false; }
    // Zero is the "not computed" mark, so the next outlineFlags() call looks at the outline tables
    // again.
    void clearOutlineFlags() { m_outlineFlags = 0; }
    uint32_t outlineFlags();
    int numGlyphs();
    bool modifiedEdited() const { return m_modifiedEdited; }
    void setModifiedEdited(bool edited) { m_modifiedEdited = edited; }
    QZOVffOTF *fontFile() const;
    bool hasLayoutGlyphNames() const;

    // Glyph names and character lookup; each builds the cache it needs.
    const char *glyphName(int gid);
    void glyphNameInfo(QString &text, int gid, bool withNote);
    const char *cachedGlyphName(int gid);
    const char *layoutGlyphName(int gid);
    ZOVGid gidOfCachedName(const char *name);
    int32_t unicodeOfGlyph(int gid);
    int glyphOfUnicode(uint32_t code);
    const int32_t *unicodeCache();
    int bmpUnicodeCmapIndex();
    int fullUnicodeCmapIndex();
    char **allocGlyphNames(int *count);
    static void freeGlyphNames(char **names, int count);
    bool cmapSubtableMappings(int k, uint32_t *count, CmapMapping **mappings, int *codeType, int *variationType,
                              int *kind);
    bool cidMappings(uint32_t *count, CmapMapping **records, int *codeSize, int *glyphSize);

    // The process-wide glyph name table that the table listings read: 65536
    // names of at most 31 characters.
    static void buildGlyphNameTable(QZOVffOTFMainNode *font);
    static void freeGlyphNameTable();
    // Returns a pointer to rows of 32 characters, 31 for the name and one for the terminator: row
    // 5 starts 5 * 32 = 160 bytes in.
    static const char (*glyphNameTable())[32];

private:
    // Meant for use inside a child update, as loadChildren() does it.
    void addTableNode(const SfntTableEntry &entry);
    void buildGlyphNameCache();
    void buildUnicodeCache();
    void freeGlyphNameCache();
    void freeUnicodeCache();

    // 0 until outlineFlags() has run; every result it stores is non-zero.
    uint32_t m_outlineFlags = 0;
    char m_nameBuffer[32] = {};
    // Each flag covers one cache, so a 'cmap' edit can outdate the codes and leave the names
    // alone.
    bool m_unicodeValid = false;
    bool m_glyphNamesValid = false;
    char **m_glyphNames = nullptr;
    uint32_t m_glyphNameCount = 0;
    int32_t *m_unicode = nullptr;
    uint32_t m_unicodeCount = 0;
    // Both indexes start at -1, which is no valid position, so 0 can stand for the first subtable.
    int32_t m_bmpUnicodeIndex = -1;
    int32_t m_fullUnicodeIndex = -1;
    // Not released by the destructor; change it through setSfntFont(), which also resets what
    // depends on it.
    SfntFont *m_font = nullptr;
    bool m_modifiedEdited = false;
};

// "TDHeader": the directory header, read-only; the writer recomputes it.
class QZOVffOTFDirHeader : public QZOVffStruct
{
    Q_OBJECT
public:
    QZOVffOTFDirHeader(SfntDirectory *dir, QZOVffNode *parent, int accessFlags = 0);
    void setDirectory(SfntDirectory *dir);
    void loadChildren() override;
    // Empty on purpose: the values are shown only, and nothing goes back into the directory.
    void storeChildren() override {}
    void dumpText(const QString &fileName) override;

private:
    // Borrowed from the font and possibly null, in which case the node has no values.
    SfntDirectory *m_dir;
};

// "TDEntry": the directory records, one item at a time, read-only.
class QZOVffOTFTDList : public QZOVffList
{
    Q_OBJECT
public:
    QZOVffOTFTDList(SfntFont *font, QZOVffNode *parent, int accessFlags = 0);
    void setSfntFont(SfntFont *font);
    void createListItems() override;
    // Overwrites the values of the item loaded before, so read them before asking for another one.
    bool loadItem(uint32_t n) override;
    void dumpText(const QString &fileName) override;

private:
    // Kept as the font and not as its directory, so each loadItem() goes through the font's
    // current directory pointer.
    SfntFont *m_font;
};
