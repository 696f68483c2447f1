#pragma once
// The node of one font: its table directory, then one node per table.
#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovffstruct.h"

#include <cstdint>

struct SfntFont;
struct SfntDirectory;
struct SfntTableEntry;
class QZOVffOTF;

class QZOVffOTFMainNode : public QZOVffNode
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
    SfntFont *sfntFont() const { return m_font; }
    uint16_t findTable(uint32_t tag, SfntTableEntry **entry);
    uint16_t addTable(const SfntTableEntry *entry);
    void removeTable(uint32_t tag);
    void updateDirectory();
    void invalidateCaches() {}
    void invalidateUnicodeCache() {}
    void invalidateGlyphNameCache() {}
    void clearOutlineFlags() { m_outlineFlags = 0; }
    uint32_t outlineFlags();
    int numGlyphs();
    bool modifiedEdited() const { return m_modifiedEdited; }
    void setModifiedEdited(bool edited) { m_modifiedEdited = edited; }
    QZOVffOTF *fontFile() const;

private:
    void addTableNode(const SfntTableEntry &entry);

    uint32_t m_outlineFlags = 0;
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
    void storeChildren() override {}
    void dumpText(const QString &fileName) override;

private:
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
    bool loadItem(uint32_t n) override;
    void dumpText(const QString &fileName) override;

private:
    SfntFont *m_font;
};
