#pragma once
// The glyphs of a CFF font below its 'CFF ' node: "GlyphInfo", one item per
// glyph with its name (and FD index in a CID-keyed font), advance and
// bounding box, and for a name-keyed font "Encoding", one item per code 0 to
// 255 with the name of the glyph the code shows. Both read the table node's
// glyph repository; names and FD indices edited here go back into it, and
// range edits of glyphs are the table node's.
#include "qzovffotftablist.h"

class QZOVClipboard;
class QZOVffSelection;
struct UGLRepository;

// The table node's side of the glyph lists, registered by the node that
// owns the repository; a list whose parent registered nothing shows its
// items and offers no range edits.
struct QZOVffCffGlyphTableOps {
    bool (*attachMetrics)(QZOVffNode *table);
    bool (*removeGlyphRange)(QZOVffNode *table, int first, int last);
    bool (*copyGlyphRange)(QZOVffNode *table, QZOVClipboard *clip, int first, int last);
    bool (*pasteGlyphs)(QZOVffNode *table, QZOVClipboard *clip, const QZOVffSelection &sel);
    bool (*createGlyph)(QZOVffNode *table);
    bool (*fixupGlyphs)(QZOVffNode *table, int n);
};
void cffSetGlyphTableOps(const QZOVffCffGlyphTableOps *ops);
const QZOVffCffGlyphTableOps *cffGlyphTableOps();

// What the two glyph lists share; the lists themselves are the two classes
// below, told apart by class.
class QZOVffCffGlyphInfoList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    bool canPasteClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    void createListItems() override;
    void setChanged(const QByteArray &path) override;
    bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    void fixup(int mode) override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    bool removeRange(uint32_t first, uint32_t last) override;
    bool copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last) override;
    bool createItem() override;
    void setRecord(UGLRepository *repository);
    UGLRepository *record() const { return m_repository; }
    bool isCid() const { return m_cid; }

protected:
    QZOVffCffGlyphInfoList(UGLRepository *repository, bool cid, QZOVffNode *parent, int accessFlags);

private:
    // The table node, when the parent owns the repository.
    QZOVffNode *table() const;
    // The glyph other than n that has the name, -1 for none.
    int glyphNamed(const QByteArray &name, int n) const;

    UGLRepository *m_repository = nullptr;
    bool m_cid = false;
};

class QZOVffCffT1GlyphInfoList : public QZOVffCffGlyphInfoList
{
    Q_OBJECT
public:
    QZOVffCffT1GlyphInfoList(UGLRepository *repository, QZOVffNode *parent, int accessFlags = 0);
};

// "id" reads "CID%d" of the glyph's CID; "iFD" is its FD index.
class QZOVffCffCIDGlyphInfoList : public QZOVffCffGlyphInfoList
{
    Q_OBJECT
public:
    QZOVffCffCIDGlyphInfoList(UGLRepository *repository, QZOVffNode *parent, int accessFlags = 0);
};

class QZOVffCffEncodingList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffCffEncodingList(UGLRepository *repository, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(UGLRepository *repository);
    UGLRepository *record() const { return m_repository; }

private:
    UGLRepository *m_repository = nullptr;
};
