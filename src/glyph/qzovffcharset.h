#pragma once
// A font seen as an ordered list of glyph entries: the glyphs in char index
// order or the entries of one of the font's code lists, narrowed by a code
// and a variation selector selection, with a current entry and the hilite
// selection that a glyph grid marks and drags.
#include "qzovfffont.h"
#include "qzovffxnode.h"
#include "uclist.h"
#include "zovgid.h"
#include "zovselection.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <qnamespace.h>
#include <cstdint>
#include <memory>
#include <vector>

class QZOVffNode;

// The program-wide stroke data as the glyph list needs it. The glyph floor
// cannot reach the application's object; the application registers one.
class QZOVSmfCodeSource
{
public:
    virtual ~QZOVSmfCodeSource() = default;
    virtual bool isEnabled() = 0;
    // Clears the list and fills it with the elements the selection admits,
    // marked valid and sorted with the uclSort flags of sortMode.
    virtual void fillCodeList(ZOVCodeGidList *list, const ZOVIndexSelection &selection, int sortMode) = 0;
    virtual void setCode(uint32_t number) = 0;

    // Null while none is registered: stroke data then counts as disabled.
    static QZOVSmfCodeSource *instance();
    static void setInstance(QZOVSmfCodeSource *source);
};

class QZOVffFontInfo
{
public:
    QZOVffFontInfo() = default;
    QZOVffFontInfo(QZOVffNode *fileNode, int fontIndex);
    QZOVffFontInfo(const QZOVffFontInfo &other);
    QZOVffFontInfo &operator=(const QZOVffFontInfo &other);
    virtual ~QZOVffFontInfo() = default;

    // True when the node or the font index changed.
    bool setFontInfo(QZOVffNode *fileNode, int fontIndex);
    bool setFontInfo(const QZOVffFontInfo &other) { return setFontInfo(other.fileNode(), other.fontIndex()); }
    bool setFontIndex(int fontIndex);

    int fontIndex() const { return m_fontIndex; }
    const QZOVffXNode &fontXNode() const { return m_fontReference; }
    QZOVffNode *fileNode() const { return m_fontReference.owner(); }
    QZOVffFont *font() const { return m_fontReference.font(); }

    double unitsPerEm() const;
    double italicAngle(bool *ok) const;
    QZOVffXNode glyphListNode() const;
    int charIndex(const ZOVGid &gid) const;
    bool charIndexExists(const ZOVGid &gid) const;

protected:
    virtual void fontChanged() {}
    virtual void fontIndexChanged() {}

private:
    int m_fontIndex = -1;
    QZOVffXNode m_fontReference;
};

class QZOVffCharset : public QZOVffFontInfo
{
public:
    enum HiliteMode { NoHilite = 0, SingleHilite = 1, ExtendedHilite = 2 };

    QZOVffCharset() = default;
    QZOVffCharset(const QZOVffCharset &other);
    QZOVffCharset &operator=(const QZOVffCharset &other);
    ~QZOVffCharset() override;

    unsigned entryCount() const;
    // Every output may be null; false for an entry past the end or whose
    // requested code or glyph id is not set.
    bool entryInfo(int n, ZOVCode *code, ZOVGid *gid, bool *fromEncoding = nullptr, bool *hilited = nullptr,
                   int *rawIndex = nullptr) const;
    bool currentEntryInfo(ZOVCode *code, ZOVGid *gid, bool *fromEncoding = nullptr, bool *hilited = nullptr,
                          int *rawIndex = nullptr) const
    {
        return entryInfo(m_currentIndex, code, gid, fromEncoding, hilited, rawIndex);
    }
    int currentIndex() const { return m_currentIndex; }
    int setCurrentIndex(int n);
    int nextIndex(bool backwards, bool wrap) const;
    int indexOfCode(const ZOVCode &code, int from) const;
    int indexOfGid(const ZOVGid &gid, int from) const;
    IndexMatch codeNeighbours(const ZOVCode &code) const;
    int cachedIndexOfGid(const ZOVGid &gid);

    int fontEncoding() const { return m_fontEncoding; }
    const ZOVCodeGidList &encoding() const { return m_encoding; }
    // Flag 1 marks a list that holds an encoding.
    bool hasEncoding() const { return m_encoding.isSorted(); }
    void setEncoding(const ZOVCodeGidList &list);
    void setFontEncoding(int key);

    const ZOVIndexSelection &codeSelection() const { return m_codeSelection; }
    const ZOVIndexSelection &varselSelection() const { return m_varselSelection; }
    void setCodeSelection(const ZOVIndexSelection &selection);
    void setVarselSelection(const ZOVIndexSelection &selection);
    void setCodeVarselSelection(const ZOVIndexSelection &codes, const ZOVIndexSelection &varsels);
    bool isCodeSelected(const ZOVCode &code) const;
    bool hasIndexList() const { return m_indexList != nullptr; }

    int hiliteMode() const { return m_hiliteMode; }
    bool setHiliteMode(int mode);
    const ZOVIndexSelection &hiliteSelection() const { return m_hiliteSelection; }
    ZOVIndexSelection &hiliteSelection() { return m_hiliteSelection; }
    bool setHiliteSelection(const ZOVIndexSelection &selection);
    // modifiers is the exact keyboard modifier word of the click.
    bool updateHiliteSelection(int rawIndex, Qt::KeyboardModifiers modifiers);

    QString selectedGlyphText() const;
    QList<ZOVGid> selectedGlyphs() const;
    QUrl selectionDescription() const;

    void rebuildIndexList();
    void rebuildCodeList();
    void clearIndexList() { m_indexList.reset(); }
    void syncSmfCode(int rawIndex);

protected:
    void fontChanged() override { setFontEncoding(-1); }
    void fontIndexChanged() override { setFontEncoding(-1); }

private:
    // -1 for an entry past the end.
    int rawIndexOf(int n) const;

    int m_fontEncoding = -1;
    ZOVCodeGidList m_encoding;
    int m_currentIndex = -1;
    int m_hiliteMode = ExtendedHilite;
    ZOVIndexSelection m_codeSelection;
    ZOVIndexSelection m_varselSelection;
    ZOVIndexSelection m_hiliteSelection;
    std::unique_ptr<std::vector<uint32_t>> m_indexList;
};
