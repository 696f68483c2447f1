/*
 * Presents a font's characters or glyphs as a numbered list that can be filtered, searched,
 * stepped through and hilited. Two kinds of index run through it: a position counts the entries
 * shown, while a raw index counts entries of the encoding or, without one, glyphs of the font. The
 * optional index list maps the first to the second, and entryInfo turns a position into a code and
 * glyph id for the searches and the selection output. Changing the encoding or a filter rebuilds
 * that list and drops the hilites, which are stored as raw indexes; the current index is a
 * position.
 */
#include "qzovffcharset.h"

#include "qzovfffile.h"
#include "qzovffnode.h"

namespace {

// Null until setInstance is called, so users of instance() have to test it. Replacing the pointer
// does not delete the previous object.
QZOVSmfCodeSource *smfSource = nullptr;

// Keeps in `held` the entries whose value is nearest to the searched one:
// `nearer` says whether a value beats the one held so far.
template <class Nearer>
void holdNearest(std::vector<unsigned> &held, ZOVCode &best, const ZOVCode &value, unsigned index, Nearer nearer)
{
    // `best` means nothing while `held` is empty, hence the emptiness test first. A nearer value
    // discards the indexes held so far; an equal one joins them, so duplicates are kept.
    if (held.empty() || nearer(value, best)) {
        held.assign(1, index);
        best = value;
    } else if (value == best) {
        held.push_back(index);
    }
}

} // namespace

QZOVSmfCodeSource *QZOVSmfCodeSource::instance()
{
    return smfSource;
}

void QZOVSmfCodeSource::setInstance(QZOVSmfCodeSource *source)
{
    smfSource = source;
}

QZOVffFontInfo::QZOVffFontInfo(QZOVffNode *fileNode, int fontIndex)
{
    setFontInfo(fileNode, fontIndex);
}

QZOVffFontInfo::QZOVffFontInfo(const QZOVffFontInfo &other)
{
    setFontInfo(other.fileNode(), other.fontIndex());
}

QZOVffFontInfo &QZOVffFontInfo::operator=(const QZOVffFontInfo &other)
{
    if (this != &other)
        setFontInfo(other.fileNode(), other.fontIndex());
    return *this;
}

// Returns whether anything changed. A different file node counts as a change even when the font
// index stays the same; with the same node only the index is compared, and fontIndexChanged is
// called instead of fontChanged.
bool QZOVffFontInfo::setFontInfo(QZOVffNode *fileNode, int fontIndex)
{
    if (fileNode == m_fontReference.owner())
        return setFontIndex(fontIndex);
    // Both fields are set before the call, so that fontChanged already sees the new font and
    // index.
    m_fontReference = fileNode;
    m_fontIndex = fontIndex;
    fontChanged();
    return true;
}

bool QZOVffFontInfo::setFontIndex(int fontIndex)
{
    if (fontIndex == m_fontIndex)
        return false;
    m_fontIndex = fontIndex;
    fontIndexChanged();
    return true;
}

double QZOVffFontInfo::unitsPerEm() const
{
    QZOVffFont *f = font();
    return f ? f->unitsPerEm(m_fontIndex) : 1000;
}

// Without a font the result is 0, which only `ok` tells apart from a real angle of 0.
double QZOVffFontInfo::italicAngle(bool *ok) const
{
    if (QZOVffFont *f = font())
        return f->italicAngle(m_fontIndex, ok);
    if (ok)
        *ok = false;
    return 0;
}

QZOVffXNode QZOVffFontInfo::glyphListNode() const
{
    QZOVffFont *f = font();
    return f ? f->glyphListNode(m_fontIndex) : QZOVffXNode();
}

int QZOVffFontInfo::charIndex(const ZOVGid &gid) const
{
    QZOVffFont *f = font();
    return f ? f->charIndex(gid, m_fontIndex) : -1;
}

bool QZOVffFontInfo::charIndexExists(const ZOVGid &gid) const
{
    QZOVffFont *f = font();
    return f && f->charIndexExists(gid, m_fontIndex);
}

// The members are copied by operator=, so a new member needs adding there only.
QZOVffCharset::QZOVffCharset(const QZOVffCharset &other) : QZOVffFontInfo(other)
{
    *this = other;
}

QZOVffCharset &QZOVffCharset::operator=(const QZOVffCharset &other)
{
    if (this == &other)
        return *this;
    // The base goes first because it may call the change hooks; the members copied below then have
    // the last word.
    QZOVffFontInfo::operator=(other);
    m_fontEncoding = other.m_fontEncoding;
    m_encoding = other.m_encoding;
    m_currentIndex = other.m_currentIndex;
    m_hiliteMode = other.m_hiliteMode;
    m_codeSelection = other.m_codeSelection;
    m_varselSelection = other.m_varselSelection;
    m_hiliteSelection = other.m_hiliteSelection;
    // Each object owns its own list. Null has to stay null, since it means "no filter", whereas an
    // empty list means that nothing passed the filter.
    m_indexList.reset(other.m_indexList ? new std::vector<uint32_t>(*other.m_indexList) : nullptr);
    return *this;
}

QZOVffCharset::~QZOVffCharset() = default;

// The sources are tried in order: the filtered list, the encoding, then the font's glyphs. A
// missing font or a negative glyph count gives 0.
unsigned QZOVffCharset::entryCount() const
{
    if (m_indexList)
        return unsigned(m_indexList->size());
    if (hasEncoding())
        return m_encoding.count();
    QZOVffFont *f = font();
    const int n = f ? f->glyphCount(fontIndex()) : 0;
    return n > 0 ? unsigned(n) : 0;
}

// Maps a position to a raw index, or -1 when out of range. With an index list of {3, 8, 9},
// position 1 gives 8; without a list it gives 1.
int QZOVffCharset::rawIndexOf(int n) const
{
    if (n < 0 || unsigned(n) >= entryCount())
        return -1;
    if (!m_indexList)
        return n;
    const uint32_t raw = (*m_indexList)[size_t(n)];
    return raw <= uint32_t(INT32_MAX) ? int(raw) : -1;
}

// Each non-null output is written even on failure. The result is false for a position out of
// range, and also when a requested code or gid is invalid, so passing null for one of them relaxes
// the test.
bool QZOVffCharset::entryInfo(int n, ZOVCode *code, ZOVGid *gid, bool *fromEncoding, bool *hilited,
                              int *rawIndex) const
{
    const int raw = rawIndexOf(n);
    ZOVCode c;
    ZOVGid g;
    if (raw >= 0 && hasEncoding()) {
        // codeAt and gidAt answer unset values past the list's end.
        c = ZOVCode::fromValue(m_encoding.codeAt(uint32_t(raw)));
        g = ZOVGid::fromValue(m_encoding.gidAt(uint32_t(raw)));
    } else if (raw >= 0) {
        QZOVffFont *f = font();
        const int64_t number = f ? f->gidNumber(raw, fontIndex()) : -1;
        // Without an encoding the glyph's number serves as both code and gid; one that does not
        // fit 32 bits leaves both unset.
        if (number >= 0 && number <= int64_t(UINT32_MAX)) {
            c = ZOVCode(uint32_t(number));
            g = ZOVGid(uint32_t(number));
        }
    }
    if (code)
        *code = c;
    if (gid)
        *gid = g;
    if (fromEncoding)
        *fromEncoding = hasEncoding();
    if (hilited)
        *hilited = raw >= 0 && m_hiliteSelection.contains(uint32_t(raw));
    if (rawIndex)
        *rawIndex = raw;
    if (raw < 0)
        return false;
    if (code && !c.isValid())
        return false;
    if (gid && !g.isValid())
        return false;
    return true;
}

int QZOVffCharset::setCurrentIndex(int n)
{
    m_currentIndex = n >= 0 && unsigned(n) < entryCount() ? n : -1;
    return m_currentIndex;
}

// Only computes the position; the current index stays as it is. With 5 entries, going forwards
// from 4 gives 0 with wrap and -1 without; going backwards from 0 gives 4 or -1. A current index
// that no longer fits the list counts as none.
int QZOVffCharset::nextIndex(bool backwards, bool wrap) const
{
    const unsigned count = entryCount();
    if (count == 0 || count > unsigned(INT32_MAX))
        return -1;
    const int c = int(count);
    const int i = m_currentIndex >= 0 && m_currentIndex < c ? m_currentIndex : -1;
    if (!backwards) {
        if (i == -1 || i == c - 1)
            return wrap ? 0 : -1;
        return i + 1;
    }
    if (i > 0)
        return i - 1;
    return wrap ? c - 1 : -1;
}

// Returns the first match at or after `from`; passing the last result plus one finds the next
// duplicate. The loop needs no count, as entryInfo fails past the last entry.
int QZOVffCharset::indexOfCode(const ZOVCode &code, int from) const
{
    if (!code.isValid() || from < 0)
        return -1;
    ZOVCode c;
    for (int n = from; entryInfo(n, &c, nullptr); ++n)
        if (c == code)
            return n;
    return -1;
}

int QZOVffCharset::indexOfGid(const ZOVGid &gid, int from) const
{
    if (!gid.isValid() || from < 0)
        return -1;
    ZOVGid g;
    for (int n = from; entryInfo(n, nullptr, &g); ++n)
        if (g == gid)
            return n;
    return -1;
}

// Fills the match with positions, not raw indexes, and does not need sorted entries. For codes 10,
// 20, 20, 40 and a search for 30, `lower` becomes {1, 2}, `upper` {3} and `equal` stays empty.
IndexMatch QZOVffCharset::codeNeighbours(const ZOVCode &code) const
{
    IndexMatch match;
    if (!code.isValid())
        return match;
    const unsigned count = entryCount();
    ZOVCode lower, upper;
    for (unsigned n = 0; n < count && n <= unsigned(INT32_MAX); ++n) {
        ZOVCode c;
        if (!entryInfo(int(n), &c, nullptr))
            continue;
        if (c < code)
            holdNearest(match.lower, lower, c, n, [](const ZOVCode &a, const ZOVCode &b) { return a > b; });
        else if (c > code)
            holdNearest(match.upper, upper, c, n, [](const ZOVCode &a, const ZOVCode &b) { return a < b; });
        else
            match.equal.push_back(n);
    }
    return match;
}

// Moves the current index to the entry found, or to -1 if there is none. Trying the current entry
// first saves the scan and keeps the place among entries sharing a gid.
int QZOVffCharset::cachedIndexOfGid(const ZOVGid &gid)
{
    ZOVGid g;
    if (entryInfo(m_currentIndex, nullptr, &g) && g == gid)
        return m_currentIndex;
    m_currentIndex = indexOfGid(gid, 0);
    return m_currentIndex;
}

void QZOVffCharset::setEncoding(const ZOVCodeGidList &list)
{
    // A list set from outside belongs to no font key; -1 also keeps syncSmfCode from acting on it.
    m_fontEncoding = -1;
    // The list goes in before the filter is rebuilt, so that the index list
    // never holds positions of the list it replaces.
    m_encoding = list;
    setCodeSelection(ZOVIndexSelection());
    m_hiliteSelection.clear();
}

void QZOVffCharset::setFontEncoding(int key)
{
    m_codeSelection.clear();
    m_fontEncoding = key;
    rebuildCodeList();
    // A variation selector filter stays in force over the new entries.
    rebuildIndexList();
}

void QZOVffCharset::setCodeSelection(const ZOVIndexSelection &selection)
{
    m_codeSelection = selection;
    rebuildIndexList();
}

void QZOVffCharset::setVarselSelection(const ZOVIndexSelection &selection)
{
    m_varselSelection = selection;
    rebuildIndexList();
}

void QZOVffCharset::setCodeVarselSelection(const ZOVIndexSelection &codes, const ZOVIndexSelection &varsels)
{
    m_codeSelection = codes;
    m_varselSelection = varsels;
    rebuildIndexList();
}

// A filter without items lets everything through. Codes that are neither numbers nor pairs pass
// both tests, while a pair has to satisfy the code filter and the selector filter.
bool QZOVffCharset::isCodeSelected(const ZOVCode &code) const
{
    const bool numeric = code.type() == ZOVCode::Number || code.type() == ZOVCode::Pair;
    if (m_codeSelection.hasItems() && numeric && !m_codeSelection.contains(code.number()))
        return false;
    if (m_varselSelection.hasItems() && code.type() == ZOVCode::Pair
        && !m_varselSelection.contains(code.selector()))
        return false;
    return true;
}

void QZOVffCharset::rebuildIndexList()
{
    // Selectors exist only in encodings, so without one that filter alone does not count.
    const bool filter = m_codeSelection.hasItems() || (hasEncoding() && m_varselSelection.hasItems());
    if (!filter) {
        clearIndexList();
        m_hiliteSelection.clear();
        return;
    }
    if (m_indexList)
        m_indexList->clear();
    else
        m_indexList = std::make_unique<std::vector<uint32_t>>();
    std::vector<uint32_t> &list = *m_indexList;
    if (hasEncoding()) {
        const uint32_t n = m_encoding.count();
        const int32_t type = m_encoding.codeType();
        if (type == UCLNumType || type == UCLVarType) {
            for (uint32_t i = 0; i < n; ++i)
                if (isCodeSelected(ZOVCode::fromValue(m_encoding.codeAt(i))))
                    list.push_back(i);
        } else if (m_encoding.gidType() == UCLNumType) {
            // When the codes are not numeric, the code filter is applied to the numeric gids
            // instead. If neither is numeric the list stays empty and no entry is shown.
            for (uint32_t i = 0; i < n; ++i) {
                const int64_t g = ZOVGid::fromValue(m_encoding.gidAt(i)).number();
                if (g >= 0 && m_codeSelection.contains(uint32_t(g)))
                    list.push_back(i);
            }
        }
    } else if (QZOVffFont *f = font()) {
        const int n = f->glyphCount(fontIndex());
        for (int i = 0; i < n; ++i) {
            const int64_t g = f->gidNumber(i, fontIndex());
            if (g >= 0 && g <= int64_t(UINT32_MAX) && m_codeSelection.contains(uint32_t(g)))
                list.push_back(uint32_t(i));
        }
    }
    m_hiliteSelection.clear();
}

void QZOVffCharset::rebuildCodeList()
{
    m_hiliteSelection.clear();
    m_encoding.clear();
    QZOVffFont *f = font();
    const int k = m_fontEncoding;
    if (k != -1) {
        const int keys = f ? f->keyCount(fontIndex()) : 0;
        // Keys below the font's key count are its own encodings; the next two come from the code
        // source. With 4 keys, 0 to 3 are read from the font, and 4 and 5 ask the source with 1
        // and 3.
        if (k >= 0 && k < keys) {
            f->fillCodeGidList(fontIndex(), k, &m_encoding);
        } else if (f && (k == keys || k == keys + 1)) {
            QZOVSmfCodeSource *smf = QZOVSmfCodeSource::instance();
            if (smf && smf->isEnabled()) {
                ZOVIndexSelection all;
                all.complement();
                smf->fillCodeList(&m_encoding, all, k == keys ? 1 : 3);
                f->removeMissingGids(fontIndex(), &m_encoding);
            }
        }
    }
    // Whatever the reason for ending up without an encoding, the key returns to -1, so a key that
    // gave nothing is not remembered.
    if (!hasEncoding()) {
        m_encoding.clear();
        m_fontEncoding = -1;
    }
}

bool QZOVffCharset::setHiliteMode(int mode)
{
    if (mode == m_hiliteMode)
        return false;
    m_hiliteMode = mode;
    return true;
}

bool QZOVffCharset::setHiliteSelection(const ZOVIndexSelection &selection)
{
    if (selection.isEqual(m_hiliteSelection))
        return false;
    m_hiliteSelection = selection;
    return true;
}

// Takes a raw index, not a position. The modifiers are compared exactly, so a combination such as
// Ctrl+Shift changes no hilite. The result tells only whether the hilites changed.
bool QZOVffCharset::updateHiliteSelection(int rawIndex, Qt::KeyboardModifiers modifiers)
{
    bool changed = false;
    if (m_hiliteMode != NoHilite && rawIndex >= 0) {
        const uint32_t i = uint32_t(rawIndex);
        const ZOVIndexSelection single(i);
        const auto plainClick = [&] {
            if (!m_hiliteSelection.contains(i))
                changed = setHiliteSelection(single);
        };
        if (modifiers == Qt::NoModifier) {
            plainClick();
        } else if (modifiers == Qt::ControlModifier) {
            // Ctrl removes a hilited entry in any mode that allows hilites, but adds one only in
            // extended mode.
            if (m_hiliteSelection.contains(i))
                changed = setHiliteSelection(ZOVIndexSelection::intersected(m_hiliteSelection, single.inverted()));
            else if (m_hiliteMode == ExtendedHilite)
                changed = setHiliteSelection(ZOVIndexSelection::united(m_hiliteSelection, single));
        } else if (modifiers == Qt::ShiftModifier && m_hiliteMode == ExtendedHilite) {
            // The range replaces the selection and is anchored at the start of its first range:
            // with 5 to 7 hilited, Shift on 12 gives 5 to 12. It spans raw indexes, so it can
            // include entries that the filter hides.
            if (m_hiliteSelection.hasItems())
                changed = setHiliteSelection(ZOVIndexSelection(i, m_hiliteSelection.rangeFirst(0)));
            else
                plainClick();
        }
    }
    // Runs even if hilites are off or unchanged, so a repeated click still passes its code on.
    syncSmfCode(rawIndex);
    return changed;
}

// Walks the shown entries, so hilited ones hidden by a filter are left out. Gids are written in
// list order, as numbers or names, separated by single spaces.
QString QZOVffCharset::selectedGlyphText() const
{
    QString text;
    const unsigned count = entryCount();
    for (unsigned n = 0; n < count && n <= unsigned(INT32_MAX); ++n) {
        ZOVGid g;
        bool hilited = false;
        if (!entryInfo(int(n), nullptr, &g, nullptr, &hilited) || !hilited)
            continue;
        if (g.type() == ZOVGid::Number)
            text += QStringLiteral("%1 ").arg(g.number());
        else
            text += QStringLiteral("%1 ").arg(QString::fromLatin1(g.name() ? g.name() : ""));
    }
    // Drops the trailing space; on an empty text this does nothing.
    text.chop(1);
    return text;
}

QList<ZOVGid> QZOVffCharset::selectedGlyphs() const
{
    QList<ZOVGid> gids;
    const unsigned count = entryCount();
    for (unsigned n = 0; n < count && n <= unsigned(INT32_MAX); ++n) {
        ZOVGid g;
        bool hilited = false;
        if (entryInfo(int(n), nullptr, &g, nullptr, &hilited) && hilited)
            gids.append(g);
    }
    return gids;
}

QUrl QZOVffCharset::selectionDescription() const
{
    QZOVffFont *f = font();
    if (!f)
        return QUrl();
    return f->commaListUrl(fontXNode().filePath(), fontIndex(), selectedGlyphs());
}

void QZOVffCharset::syncSmfCode(int rawIndex)
{
    QZOVSmfCodeSource *smf = QZOVSmfCodeSource::instance();
    if (!smf || rawIndex < 0 || m_fontEncoding == -1 || !font())
        return;
    // Only the keys from the font's key count upwards were filled by the code source, so codes of
    // the font's own encodings are not sent back to it.
    if (m_fontEncoding < font()->keyCount(fontIndex()) || !smf->isEnabled())
        return;
    const ZOVCode code = ZOVCode::fromValue(m_encoding.codeAt(uint32_t(rawIndex)));
    if (code.type() == ZOVCode::Number)
        smf->setCode(code.number());
}
