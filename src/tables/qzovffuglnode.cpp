#include "qzovffuglnode.h"

#include "sfntcause.h"

#include "cffnames.h"
#include "cffoutline.h"
#include "qzovclipboard.h"
#include "qzovffcffnodes.h"
#include "qzovffmetricsnodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffpostnode.h"
#include "qzovffselection.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"
#include "nodepath.h"
#include "sfntcmap.h"
#include "sfntcursor.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "sfntpost.h"
#include "ttdump.h"
#include "ttdumpglyphs.h"
#include "uglrepository.h"
#include "zovalloc.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <vector>

namespace {

// A glyph whose 'loca' entry or bytes keep it from being read as stored;
// one that only runs on past its data reads as any other.
bool glyphUnreadable(UGLRepository *r, int n, char *why = nullptr, size_t size = 0)
{
    const int kind = uglGlyfGlyphFault(r, n, why, size);
    return kind == 1 || kind == 2;
}

const uint32_t kTagGlyf = 0x676C7966;
const uint32_t kTagLoca = 0x6C6F6361;

void makeValues(QZOVffNode *list, std::initializer_list<std::tuple<const char *, int, bool>> values)
{
    list->beginChildUpdate();
    for (const auto &[name, type, hex] : values)
        list->keepIntValue(name, type, 0, 1, hex);
    list->endChildUpdate();
}

// Glyphs that reach themselves through their components, in glyph order:
// those of a strongly connected part of more than one glyph, or with a
// component of their own. Tarjan's walk without recursion, so that a long
// chain of composites cannot exhaust the stack.
std::vector<uint32_t> selfContainingGlyphs(const UGLGlyfSource *data)
{
    if (!data || data->loca.count < 2)
        return {};
    const uint32_t n = data->loca.count - 1;
    std::vector<uint32_t> start(size_t(n) + 1), edges;
    for (uint32_t g = 0; g < n; ++g) {
        start[g] = uint32_t(edges.size());
        uint32_t length = 0;
        const uint8_t *glyph = ttGlyphData(data->glyf, data->glyfLength, data->loca.offsets, data->loca.count, g, &length);
        // Most glyphs are simple: their contour count says so at once.
        if (!glyph || int16_t(uint16_t(glyph[0] << 8 | glyph[1])) >= 0)
            continue;
        for (const uint8_t *c = ttGlyphComponent(glyph, length, 0); c; c = ttNextComponent(glyph, length, c))
            if (ttComponentGid(c) < n)
                edges.push_back(ttComponentGid(c));
    }
    start[n] = uint32_t(edges.size());
    // A glyph without components is in no loop: its edges are dropped, and
    // the walk starts only from composites. Most fonts then have no edge
    // left at all.
    const auto composite = [&](uint32_t g) { return start[g] != start[g + 1]; };
    bool anyEdge = false;
    for (uint32_t w : edges)
        if (composite(w)) {
            anyEdge = true;
            break;
        }
    if (!anyEdge)
        return {};

    constexpr uint32_t unseen = UINT32_MAX;
    std::vector<uint32_t> index(n, unseen), low(n), open;
    std::vector<uint8_t> onOpen(n), cyclic(n);
    struct Frame {
        uint32_t glyph, edge;
    };
    std::vector<Frame> frames;
    uint32_t counter = 0;
    auto enter = [&](uint32_t g) {
        index[g] = low[g] = counter++;
        open.push_back(g);
        onOpen[g] = 1;
        frames.push_back({g, start[g]});
    };
    for (uint32_t root = 0; root < n; ++root) {
        if (index[root] != unseen || !composite(root))
            continue;
        enter(root);
        while (!frames.empty()) {
            const uint32_t v = frames.back().glyph;
            if (frames.back().edge < start[v + 1]) {
                const uint32_t w = edges[frames.back().edge++];
                if (w == v)
                    cyclic[v] = 1;
                if (!composite(w))
                    continue;
                if (index[w] == unseen)
                    enter(w);
                else if (onOpen[w])
                    low[v] = std::min(low[v], index[w]);
                continue;
            }
            frames.pop_back();
            if (!frames.empty())
                low[frames.back().glyph] = std::min(low[frames.back().glyph], low[v]);
            if (low[v] != index[v])
                continue;
            const size_t first = size_t(std::find(open.rbegin(), open.rend(), v).base() - open.begin()) - 1;
            for (size_t k = first; k < open.size(); ++k) {
                onOpen[open[k]] = 0;
                if (open.size() - first > 1)
                    cyclic[open[k]] = 1;
            }
            open.resize(first);
        }
    }
    std::vector<uint32_t> glyphs;
    for (uint32_t g = 0; g < n; ++g)
        if (cyclic[g])
            glyphs.push_back(g);
    return glyphs;
}

// The instruction view of a glyph: its bytes as the glyph holds them, with
// lines made again on demand after the glyph changed.
void pointCode(InstructionCode *code, uint16_t length, uint8_t *bytes)
{
    SfntFreeInstructionMnemonics(code);
    code->length = bytes ? length : 0;
    code->code = bytes;
}

} // namespace

// ---- the outline table node

QZOVffUGLNode::QZOVffUGLNode(QZOVffNode *parent, const char *name, int accessFlags)
    : QZOVffOTFTabNode(parent, name, accessFlags)
{
    setTag(SfntStringToTag(name));
    // Removal and pasting of the whole table stay as for a raw table.
    setEditFlags(editFlags() | EditRemove);
}

QZOVffUGLNode::~QZOVffUGLNode()
{
    // The children go with this node, and the 'loca' node checks that the
    // repository it borrowed is still this node's before it uses it.
    uglDeleteCff(&m_repository);
}

bool QZOVffUGLNode::isGlyf() const
{
    return tag() == kTagGlyf;
}

int QZOVffUGLNode::targetType()
{
    return uglGetTargetType(glyphRepository(this));
}

UGLRepository *QZOVffUGLNode::glyphRepository(QZOVffUGLNode *node)
{
    if (!node)
        return nullptr;
    // A table that failed to convert is not converted again on every glyph
    // the font interface asks for; it stays failed until it is reloaded.
    if (!node->m_repository && node->status() != 2)
        node->ensureRecord();
    return node->m_repository;
}

void QZOVffUGLNode::forgetRepository()
{
    if (auto *list = QZOVff::find<QZOVffUGLGlyfList>(this, "List"))
        list->setRecord(nullptr);
    cffAttachTableChildren(this, nullptr);
    // The 'loca' node borrows the same repository.
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0);
    if (auto *loca = font ? qobject_cast<QZOVffUGLLocaNode *>(font->child("loca")) : nullptr) {
        loca->freeRecord();
        loca->markUnloaded();
    }
}

void QZOVffUGLNode::freeRecord()
{
    if (!m_repository)
        return;
    forgetRepository();
    uglDeleteCff(&m_repository);
}

void QZOVffUGLNode::externToIntern()
{
    if (!isGlyf()) {
        QZOVffOTFTabNode::externToIntern();
        return;
    }
    freeRecord();
    convertGlyf();
    markUnloaded();
}

namespace {

// The glyphs that cannot be read as stored, and those whose range runs on
// past their data, each in words (the first ten of each; the rest counted):
// when the font is read, and again when a save writes those without bytes
// empty and the others with their data alone.
void reportGlyphFaults(UGLRepository *r, bool saving)
{
    constexpr uint32_t kSaid = 10;
    uint32_t faults = 0, overruns = 0;
    char why[160];
    for (uint32_t n = 0, count = uglGetGlyphCount(r); n < count; ++n) {
        const int kind = uglGlyfGlyphFault(r, int(n), why, sizeof why);
        if (kind == 0 || (saving && kind == 2))
            continue;
        if (++(kind == 3 ? overruns : faults) > kSaid)
            continue;
        const QString cause = QString::fromLatin1(why);
        if (kind == 3)
            postMessage((saving ? QZOVffUGLNode::tr("[WARNING] Glyph %1 of the 'glyf' table was saved trimmed to its "
                                                    "data: %2.")
                                : QZOVffUGLNode::tr("[WARNING] Glyph %1 of the 'glyf' table holds bytes past the end "
                                                    "of its data: %2. It is saved trimmed to its data."))
                            .arg(n)
                            .arg(cause));
        else if (saving)
            postMessage(QZOVffUGLNode::tr("[WARNING] Glyph %1 of the 'glyf' table was saved empty: %2.")
                            .arg(n)
                            .arg(cause));
        else
            postMessage(QZOVffUGLNode::tr("[ERROR] Glyph %1 of the 'glyf' table cannot be read: %2. Its outline is "
                                          "empty, and it is saved %3.")
                            .arg(n)
                            .arg(cause, kind == 1 ? QZOVffUGLNode::tr("empty") : QZOVffUGLNode::tr("as read")));
    }
    if (faults > kSaid)
        postMessage(saving ? QZOVffUGLNode::tr("[WARNING] %1 more glyphs of the 'glyf' table were saved empty.")
                                 .arg(faults - kSaid)
                           : QZOVffUGLNode::tr("[ERROR] %1 more glyphs of the 'glyf' table cannot be read.")
                                 .arg(faults - kSaid));
    if (overruns > kSaid)
        postMessage((saving ? QZOVffUGLNode::tr("[WARNING] %1 more glyphs of the 'glyf' table were saved trimmed to "
                                                "their data.")
                            : QZOVffUGLNode::tr("[WARNING] %1 more glyphs of the 'glyf' table hold bytes past the end "
                                                "of their data."))
                        .arg(overruns - kSaid));
}

} // namespace

bool QZOVffUGLNode::hasDamagedEntries(QZOVffUGLNode *node)
{
    if (!node || !node->isGlyf() || node->isChanged())
        return false;
    QZOVffTableDirectory *directory = tableDirectoryOf(node);
    SfntTableEntry *glyf = nullptr, *loca = nullptr, *head = nullptr, *maxp = nullptr;
    const auto found = [directory](uint32_t tag, SfntTableEntry **entry) {
        return directory->findTable(tag, entry) == 0 && *entry && (*entry)->data;
    };
    // Read from the tables' bytes: a save converts no table for this.
    if (!directory || !found(kTagGlyf, &glyf) || !found(kTagLoca, &loca) || !found(SfntStringToTag("head"), &head)
        || !found(SfntStringToTag("maxp"), &maxp) || head->length < 54 || maxp->length < 6)
        return false;
    // Entries in order and inside 'glyf', each glyph's range ending with its
    // data and its padding, damage no glyph: a sound font is not converted
    // for this, and its save stays as it was. A table that cannot be read
    // at all is written as read.
    SfntCursor h = sfntCursor(head->data, head->length, 50), m = sfntCursor(maxp->data, maxp->length, 4);
    const int16_t format = sfntS16(&h);
    const uint32_t glyphs = sfntU16(&m), size = format == 1 ? 4 : 2;
    if ((format != 0 && format != 1) || loca->length / size < glyphs + 1)
        return false;
    SfntCursor c = sfntCursor(loca->data, loca->length);
    bool inOrder = true, overrun = false;
    for (uint32_t k = 0, previous = 0; k <= glyphs && inOrder; ++k) {
        const uint32_t offset = format == 1 ? sfntU32(&c) : 2u * sfntU16(&c);
        inOrder = offset >= previous && offset <= glyf->length;
        if (inOrder && k > 0 && !overrun) {
            overrun = ttGlyphOverrunEnd(glyf->data + previous, offset - previous) != 0;
        }
        previous = offset;
    }
    if (inOrder && !overrun)
        return false;
    UGLRepository *r = glyphRepository(node);
    for (uint32_t n = 0, count = uglGetGlyphCount(r); n < count; ++n) {
        const int kind = uglGlyfGlyphFault(r, int(n), nullptr, 0);
        if (kind == 1 || kind == 3)
            return true;
    }
    return false;
}

void QZOVffUGLNode::convertGlyf()
{
    const uint8_t *glyf = nullptr, *loca = nullptr;
    uint32_t glyfLength = 0, locaLength = 0;
    if (externalTableData(kTagGlyf, &glyf, &glyfLength) || externalTableData(kTagLoca, &loca, &locaLength))
        return;
    const int units = unitsPerEm(this);
    const int format = indexToLocFormat(this);
    bool ok = false;
    const int glyphs = QZOVffOTF::numGlyphsOf(this, &ok, 0);
    // Every glyph of 'maxp' needs an entry for its start and its end; an
    // entry out of range or out of order loses its glyph alone.
    const uint32_t entry = format == 1 ? 4 : 2;
    QString why;
    if (format != 0 && format != 1)
        why = tr("'head' gives the 'loca' format %1, neither 0 (short offsets) nor 1 (long offsets)").arg(format);
    else if (!ok || glyphs < 0)
        why = tr("'maxp' gives no glyph count");
    else if (locaLength / entry < uint32_t(glyphs) + 1)
        why = tr("the %1 bytes of 'loca' hold %2 offsets, too few for the %3 glyphs of 'maxp'")
                  .arg(locaLength)
                  .arg(locaLength / entry)
                  .arg(glyphs);
    SfntStatus rc = SFNT_INVALID;
    if (why.isEmpty()) {
        const uint32_t used = (uint32_t(glyphs) + 1) * entry;
        // The file image outlives this node (closing the file deletes the
        // nodes first), and a table written anew is a block of its own.
        QZOVffTableDirectory *directory = tableDirectoryOf(this);
        const bool inFile = directory && SfntIsFileBlock(directory->sfntFont(), glyf);
        rc = uglExtIntGlyfData(glyf, glyfLength, loca, used, format, units, &m_repository, inFile);
    }
    if (rc) {
        if (!why.isEmpty())
            postMessage(tr("[ERROR] The 'glyf' and 'loca' tables cannot be read: %1.").arg(why), true);
        else
            postMessage(tr("[ERROR] Extern to intern conversion of 'glyf' and 'loca' tables failed with eror code %1.")
                            .arg(rc),
                        true);
        setStatus(2);
        // A partly built repository would show glyphs the table does not hold.
        uglDelete(&m_repository);
        return;
    }
    postMessage(tr("[NOTE] Extern to intern conversion of 'glyf' and 'loca' tables successfully done."), true);
    // The font interface reads metrics from the repository before any list
    // attached them: the tables' own bytes give them now.
    if (QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0)) {
        SfntTableEntry *hmtx = nullptr, *vmtx = nullptr;
        if (font->findTable(SfntStringToTag("hmtx"), &hmtx) == 0 && hmtx)
            uglSetPackedMetrics(m_repository, hmtx->data, hmtx->length, nullptr, 0);
        if (font->findTable(SfntStringToTag("vmtx"), &vmtx) == 0 && vmtx)
            uglSetPackedMetrics(m_repository, nullptr, 0, vmtx->data, vmtx->length);
    }
    reportGlyphFaults(m_repository, false);
    // Accepted as read, but worth a word: such a glyph has no finite outline.
    const std::vector<uint32_t> looped = selfContainingGlyphs(
        m_repository->sourceCount ? static_cast<const UGLGlyfSource *>(m_repository->sources[0].handle) : nullptr);
    if (looped.size() == 1)
        postMessage(tr("[WARNING] Glyph %1 of the 'glyf' table contains itself through its components.")
                        .arg(looped.front()));
    else if (looped.size() > 1)
        postMessage(tr("[WARNING] %1 glyphs of the 'glyf' table contain themselves through their components; the "
                       "first is glyph %2.")
                        .arg(looped.size())
                        .arg(looped.front()));
}

uint16_t QZOVffUGLNode::decode(const uint8_t *bytes, uint32_t count)
{
    uglDeleteCff(&m_repository);
    // As for 'glyf': the file image outlives this node, and a table written
    // anew is a block of its own, so a table read from the file is read in
    // place. A collection's fonts share one such table.
    QZOVffTableDirectory *directory = tableDirectoryOf(this);
    const bool inFile = directory && SfntIsFileBlock(directory->sfntFont(), bytes);
    return uglExtIntCff(bytes, count, &m_repository, inFile);
}

uint16_t QZOVffUGLNode::encode(uint8_t **bytes, uint32_t *count)
{
    *bytes = nullptr;
    *count = 0;
    if (isGlyf()) {
        // A copy of the table holds what a save would write: 'glyf' bytes.
        uint8_t *glyf = nullptr, *loca = nullptr;
        uint32_t glyfLength = 0, locaLength = 0;
        int format = -1, units = 0;
        SfntStatus rc = uglIntExtGlyfData(m_repository, uglOptionFlags(this, -1), &glyf, &glyfLength, &loca,
                                          &locaLength, &format, &units);
        if (rc == 0)
            rc = paddedCopy(glyf, glyfLength, bytes, count);
        std::free(glyf);
        std::free(loca);
        return rc;
    }
    return uglIntExtCff(m_repository, uglOptionFlags(this, -1), bytes, count);
}

bool QZOVffUGLNode::internToExtern()
{
    if (!isGlyf()) {
        if (!QZOVffOTFTabNode::internToExtern())
            return false;
        updateCffFontBox();
        return true;
    }
    uint8_t *glyf = nullptr, *loca = nullptr;
    uint32_t glyfLength = 0, locaLength = 0;
    int format = -1, units = 0;
    reportGlyphFaults(m_repository, true);
    const SfntStatus rc = uglIntExtGlyfData(m_repository, uglOptionFlags(this, -1), &glyf, &glyfLength, &loca,
                                            &locaLength, &format, &units);
    if (rc) {
        std::free(glyf);
        std::free(loca);
        postMessage(tr("[ERROR] Intern to extern conversion of 'glyf' and 'loca' tables failed with error code %1.")
                        .arg(rc),
                    true);
        setStatus(2);
        return false;
    }
    postMessage(tr("[NOTE] Intern to extern conversion of 'glyf' and 'loca' tables successfully done."), true);
    const bool hasGlyf = glyf && glyfLength, hasLoca = loca && locaLength;
    if (hasGlyf && hasLoca) {
        if (!replaceGlyfAndLoca(glyf, glyfLength, loca, locaLength)) {
            setStatus(2);
            return false;
        }
        setIndexToLocFormat(this, format);
        setUnitsPerEm(this, units);
        updateFontStatistics();
        return true;
    }
    std::free(glyf);
    std::free(loca);
    if (hasGlyf || hasLoca)
        postMessage(tr("[ERROR] Cannot save 'glyf' and 'loca' tables because '%1' table is empty.")
                        .arg(hasLoca ? QStringLiteral("glyf") : QStringLiteral("loca")),
                    true);
    else
        postMessage(tr("[ERROR] Cannot save 'glyf' and 'loca' tables because both tables are empty."), true);
    setStatus(2);
    return false;
}

// 'glyf' and 'loca' index each other: both are replaced, or neither. The
// entries that hold them now take the new bytes in place, which cannot fail
// halfway as a remove and add of each could.
bool QZOVffUGLNode::replaceGlyfAndLoca(uint8_t *glyf, uint32_t glyfLength, uint8_t *loca, uint32_t locaLength)
{
    uint8_t *newGlyf = nullptr, *newLoca = nullptr;
    uint32_t n = 0;
    // The directory keeps its tables padded to a multiple of 4.
    SfntStatus rc = paddedCopy(glyf, glyfLength, &newGlyf, &n);
    if (rc == 0)
        rc = paddedCopy(loca, locaLength, &newLoca, &n);
    std::free(glyf);
    std::free(loca);
    QZOVffTableDirectory *dir = tableDirectoryOf(this);
    SfntTableEntry *glyfEntry = nullptr, *locaEntry = nullptr;
    if (rc == 0
        && (!dir || dir->findTable(kTagGlyf, &glyfEntry) || !glyfEntry || dir->findTable(kTagLoca, &locaEntry)
            || !locaEntry))
        rc = SFNT_TABLE_NOT_FOUND;
    if (rc) {
        std::free(newGlyf);
        std::free(newLoca);
        postMessage(tr("[ERROR] Adding or replacing external '%1' table failed with error code %2.")
                        .arg(QStringLiteral("glyf"))
                        .arg(rc),
                    true);
        return false;
    }
    uint8_t *oldGlyf = glyfEntry->data, *oldLoca = locaEntry->data;
    glyfEntry->data = newGlyf;
    glyfEntry->length = glyfLength;
    locaEntry->data = newLoca;
    locaEntry->length = locaLength;
    SfntFreeTableData(dir->sfntFont(), &oldGlyf);
    SfntFreeTableData(dir->sfntFont(), &oldLoca);
    return true;
}

namespace {

// Stores a table node whose values were just set, so that its bytes are in
// the directory whether it comes before or after 'glyf'.
void storeTable(QZOVffOTFMainNode *font, const char *name)
{
    if (QZOVffNode *table = font->findNode(name))
        if (table->isChanged())
            table->storeChildren();
}

void setValue(QZOVffOTFMainNode *font, const char *path, int value)
{
    bool ok = false;
    if (font->intValue(path, &ok) != value && ok)
        font->setIntValue(path, value, true);
}

} // namespace

// The font's box and the 'maxp' maxima follow the glyphs just written.
void QZOVffUGLNode::updateFontStatistics()
{
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0);
    SfntTableEntry *glyf = nullptr, *loca = nullptr;
    if (!font || font->findTable(kTagGlyf, &glyf) || !glyf || font->findTable(kTagLoca, &loca) || !loca)
        return;
    LocaTable table{};
    const int format = indexToLocFormat(this);
    if (SfntExtIntLoca(&table, loca->data, loca->length, int16_t(format), glyf->length))
        return;
    uint32_t maxima[25];
    int16_t box[4];
    uglGlyfMaxima(glyf->data, glyf->length, table.offsets, table.count ? table.count - 1 : 0, maxima, box);
    SfntFreeLoca(&table);
    static const char *const boxNames[4] = {"head/Struct/xMin", "head/Struct/yMin", "head/Struct/xMax",
                                            "head/Struct/yMax"};
    for (int k = 0; k < 4; ++k)
        setValue(font, boxNames[k], box[k]);
    static const struct {
        const char *path;
        int entry;
    } maxp[] = {{"maxp/Struct/maxPoints", 0},
                {"maxp/Struct/maxContours", 1},
                {"maxp/Struct/maxCompositePoints", 2},
                {"maxp/Struct/maxCompositeContours", 3},
                {"maxp/Struct/maxComponentElements", 11}};
    for (const auto &m : maxp)
        setValue(font, m.path, int(std::min<uint32_t>(maxima[m.entry], 0xFFFF)));
    storeTable(font, "head");
    storeTable(font, "maxp");
}

// The charstrings just written are those of the repository, whose glyph
// scan gives the font's box.
void QZOVffUGLNode::updateCffFontBox()
{
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0);
    static const char *const sides[4] = {"head/Struct/xMin", "head/Struct/yMin", "head/Struct/xMax",
                                         "head/Struct/yMax"};
    // The stored box and the edited glyphs mostly tell the new box without
    // running every glyph's charstring.
    int stored[4];
    bool known = font && m_repository;
    for (int k = 0; k < 4 && known; ++k)
        stored[k] = font->intValue(sides[k], &known);
    if (known && stored[0] <= stored[2] && stored[1] <= stored[3] && uglUpdateCffFontBox(m_repository, stored) == 0) {
        for (int k = 0; k < 4; ++k)
            setValue(font, sides[k], std::clamp(stored[k], -32768, 32767));
        storeTable(font, "head");
        return;
    }
    int32_t values[UGL_STAT_ROWS], gids[UGL_STAT_ROWS];
    if (!font || !m_repository || uglGetGlyphCount(m_repository) == 0 || uglEvalGlyphMetrics(m_repository, 0, values, gids))
        return;
    // No glyph with an outline leaves the scan's start values.
    if (values[UGL_STAT_XMIN] > values[UGL_STAT_XMAX] || values[UGL_STAT_YMIN] > values[UGL_STAT_YMAX])
        return;
    static const struct {
        const char *path;
        int row;
    } box[] = {{"head/Struct/xMin", UGL_STAT_XMIN},
               {"head/Struct/yMin", UGL_STAT_YMIN},
               {"head/Struct/xMax", UGL_STAT_XMAX},
               {"head/Struct/yMax", UGL_STAT_YMAX}};
    for (const auto &b : box)
        setValue(font, b.path, std::clamp(values[b.row], int32_t(-32768), int32_t(32767)));
    storeTable(font, "head");
}

void QZOVffUGLNode::loadChildren()
{
    if (!m_repository && status() != 2)
        ensureRecord();
    beginChildUpdate();
    const int target = uglGetTargetType(m_repository);
    if (target == UGL_TARGET_GLYF)
        keepRecordChild<QZOVffUGLGlyfList>("List", m_repository);
    else if (target == UGL_TARGET_CFF || target == UGL_TARGET_CID)
        loadCffChildren(target);
    endChildUpdate();
}

void QZOVffUGLNode::loadCffChildren(int)
{
    cffAttachTableChildren(this, m_repository);
    attachMetrics(this);
}

void QZOVffUGLNode::setChanged(const QByteArray &path)
{
    const QByteArray last = nodePathLastName(path);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0);
    if ((last == "GlyphInfo" || last == "List") && font && m_repository) {
        font->invalidateCaches();
        // The metrics lists are read against the old glyph count, before
        // 'maxp' takes the new one.
        font->findNode("hmtx/List");
        font->findNode("vmtx/List");
        font->setIntValue("maxp/Struct/numGlyphs", int(uglGetGlyphCount(m_repository)), true);
        takeMetrics("hmtx/List", false);
        takeMetrics("vmtx/List", true);
        if (QZOVffNode *loca = font->child("loca")) {
            if (auto *node = qobject_cast<QZOVffUGLLocaNode *>(loca))
                node->freeRecord();
            loca->markUnloaded();
            QZOVffNode::setChanged(nodePathAppend(loca->basePath(), "List"));
        }
    }
    QZOVffNode::setChanged(path);
    // The stored bytes, charstrings and dictionaries alike, are what the
    // repository is made from again.
    setStructureState(1);
}

// The metrics list takes one entry per glyph of the repository. When the
// array cannot be had the list keeps what it holds: a count without entries
// would be worse than metrics one edit behind.
void QZOVffUGLNode::takeMetrics(const char *listPath, bool vertical)
{
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0);
    auto *list = font ? qobject_cast<QZOVffMetricsEntryList *>(font->findNode(listPath)) : nullptr;
    if (!list || (vertical ? !qobject_cast<QZOVffVmtxEntryList *>(list) : !qobject_cast<QZOVffHmtxEntryList *>(list)))
        return;
    uint8_t *pairs = nullptr;
    uint32_t count = 0;
    const SfntStatus rc =
        vertical ? uglGetAdvanceHeights(m_repository, &pairs, &count) : uglGetAdvanceWidths(m_repository, &pairs, &count);
    if (rc || !pairs) {
        postMessage(tr("[ERROR] The metrics of node \"%1\" cannot follow the glyphs (error code %2); they are "
                       "left as they were.")
                        .arg(QString::fromLatin1(list->basePath()))
                        .arg(rc),
                    true);
        return;
    }
    list->replaceData(reinterpret_cast<HmtxEntry *>(pairs), count);
}

bool QZOVffUGLNode::attachMetrics(QZOVffUGLNode *node)
{
    QZOVffOTFMainNode *font = node ? QZOVffOTF::fontNodeOf(node, 0) : nullptr;
    if (!font || !node->m_repository)
        return false;
    for (bool vertical : {false, true}) {
        auto *list = qobject_cast<QZOVffMetricsEntryList *>(font->findNode(vertical ? "vmtx/List" : "hmtx/List"));
        HmtxEntry **entries = list ? list->record() : nullptr;
        if (!entries || !*entries)
            continue;
        if (vertical)
            uglSetAdvanceHeights(node->m_repository, 0, *entries, list->count());
        else
            uglSetAdvanceWidths(node->m_repository, 0, *entries, list->count());
    }
    return true;
}

int QZOVffUGLNode::unitsPerEm(QZOVffUGLNode *node)
{
    QZOVffOTFMainNode *font = node ? QZOVffOTF::fontNodeOf(node, 0) : nullptr;
    return font ? font->intValue("head/Struct/unitsPerEm") : 0;
}

int QZOVffUGLNode::indexToLocFormat(QZOVffUGLNode *node)
{
    QZOVffOTFMainNode *font = node ? QZOVffOTF::fontNodeOf(node, 0) : nullptr;
    bool ok = false;
    const int value = font ? font->intValue("head/Struct/indexToLocFormat", &ok) : 0;
    return ok ? int(int16_t(value)) : -1;
}

void QZOVffUGLNode::setUnitsPerEm(QZOVffUGLNode *node, int value)
{
    if (QZOVffOTFMainNode *font = node ? QZOVffOTF::fontNodeOf(node, 0) : nullptr)
        setValue(font, "head/Struct/unitsPerEm", int(uint16_t(value)));
}

void QZOVffUGLNode::setIndexToLocFormat(QZOVffUGLNode *node, int value)
{
    if (QZOVffOTFMainNode *font = node ? QZOVffOTF::fontNodeOf(node, 0) : nullptr)
        setValue(font, "head/Struct/indexToLocFormat", int(int16_t(value)));
}

// Whole-font autohinting writes each glyph's points in the hinter's order
// with implied points made explicit; the deltas of a variable font's 'gvar'
// address the points as stored, so such a font keeps its glyphs.
static bool hasGlyphVariations(QZOVffNode *node)
{
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(node, 0);
    SfntTableEntry *entry = nullptr;
    return font && font->findTable(SfntStringToTag("gvar"), &entry) == 0 && entry;
}

uint32_t uglOptionFlags(QZOVffNode *node, int n)
{
    QZOVffOTF *file = node ? QZOVffOTF::fileOf(node) : nullptr;
    if (!file)
        return 0;
    // The settings may have changed since the file was opened; the
    // glyphs are written, and a marked glyph is shown, with the
    // autohinting parameters in force now.
    file->autohintGlyphs(std::max(QZOVffOTF::fontIndexOf(node), 0), n);
    if (n != -1)
        return 0;
    uint32_t flags = 0;
    if (file->hasAttribute("uglautohint") && !hasGlyphVariations(node))
        flags |= UGL_OP_AUTOHINT;
    if (file->hasAttribute("cff_subrize"))
        flags |= UGL_OP_SUBROUTINIZE;
    return flags;
}

// ---- the font interface

int QZOVffUGLNode::renderGlyphIndex(QZOVffUGLNode *node, int glyph)
{
    UGLRepository *r = glyphRepository(node);
    if (uglGetTargetType(r) != UGL_TARGET_CID)
        return glyph;
    int cid = -1;
    uglGetGlyphInfo(r, glyph, nullptr, nullptr, nullptr, &cid, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr);
    return cid;
}

bool QZOVffUGLNode::collectGlyphInfo(QZOVffUGLNode *node, uint32_t *count, CmapMapping **records, int *codeSize,
                                     int *glyphSize)
{
    if (count)
        *count = 0;
    if (records)
        *records = nullptr;
    if (codeSize)
        *codeSize = 2;
    if (glyphSize)
        *glyphSize = 2;
    UGLRepository *r = glyphRepository(node);
    const uint32_t n = uglGetGlyphCount(r);
    if (uglGetTargetType(r) != UGL_TARGET_CID || n == 0 || !count || !records)
        return false;
    auto *out = static_cast<CmapMapping *>(zovmalloc(int(sizeof(CmapMapping) * n)));
    if (!out)
        return false;
    uint32_t k = 0;
    for (uint32_t g = 0; g < n; ++g) {
        int cid = -1;
        uglGetGlyphInfo(r, int(g), nullptr, nullptr, nullptr, &cid, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr);
        if (cid != -1)
            out[k++] = CmapMapping{uint32_t(cid), kCmapPlainSelector, uint16_t(g), 0};
    }
    *count = k;
    *records = out;
    return true;
}

namespace {

// A glyph's points that could not be read, said once for both ways of
// taking them, with the reader's cause beside the status when it left one
// (the caller cleared it before the read).
bool outlineLoaded(QZOVffUGLNode *node, UGLRepository *r, int glyph, int capacity, SfntStatus rc)
{
    const QString cause = QString::fromLatin1(SfntCause());
    SfntClearCause();
    if (rc == UGL_TOO_MANY_POINTS)
        postMessage(QZOVffUGLNode::tr("[ERROR] Glyph %1 has more than %2 outline points; its outline is not taken.")
                        .arg(glyph)
                        .arg(capacity));
    // A glyph that cannot be read as stored was named with its cause when
    // the table was read.
    else if (rc && uglGetGlyph(r, glyph) && !glyphUnreadable(r, glyph))
        postMessage((cause.isEmpty() ? QZOVffUGLNode::tr("[ERROR] uglOutlinePoints() failed with error code %1.").arg(rc)
                                     : QZOVffUGLNode::tr("[ERROR] uglOutlinePoints() failed with error code %1: %2.")
                                           .arg(rc)
                                           .arg(cause))
                    + QZOVffUGLNode::tr("\nGlyph %1 of node %2.").arg(glyph).arg(QString::fromUtf8(node->nodePath())));
    return rc == 0;
}

} // namespace

bool QZOVffUGLNode::copyOutlinePoints(QZOVffUGLNode *node, int glyph, int kind, int capacity, int *count, float *x,
                                      float *y, int16_t *types, int *mark)
{
    if (count)
        *count = 0;
    UGLRepository *r = glyphRepository(node);
    if (!r)
        return false;
    SfntClearCause();
    const SfntStatus rc =
        uglOutlinePoints(r, glyph, kind == 3 ? UGL_OUTLINE_FROM_SOURCE : 0, capacity, count, x, y, types, mark);
    return outlineLoaded(node, r, glyph, capacity, rc);
}

bool QZOVffUGLNode::copyOutlineRecord(QZOVffUGLNode *node, int glyph, int kind, int capacity, double sx, double sy,
                                      RwbCharacter *rec, int *mark)
{
    UGLRepository *r = glyphRepository(node);
    if (!r)
        return false;
    SfntClearCause();
    const SfntStatus rc =
        uglOutlineRecord(r, glyph, kind == 3 ? UGL_OUTLINE_FROM_SOURCE : 0, capacity, sx, sy, rec, mark);
    return outlineLoaded(node, r, glyph, capacity, rc);
}

namespace {

// The path a glyph's edit is reported at; a save stores only loaded nodes,
// so an edit made before anything showed the table's children must load
// them.
void reportGlyph(QZOVffUGLNode *node, int glyph)
{
    node->ensureLoaded();
    node->setChanged(node->nodePath() + (node->isGlyf() ? "/List#" : "/GlyphInfo#") + QByteArray::number(glyph));
}

} // namespace

bool QZOVffUGLNode::setGlyphOutline(QZOVffUGLNode *node, int charIndex, RwbCharacter *outline)
{
    UGLRepository *r = glyphRepository(node);
    const int rc = r && outline ? uglIndexSetRwb(r, charIndex, outline, 1) : 1;
    if (rc == 0)
        reportGlyph(node, charIndex);
    if (rc == 0 || rc == -1)
        return true;
    postMessage(tr("[ERROR] uglIndexSetRwb() failed with error code %1.").arg(rc));
    return false;
}

bool QZOVffUGLNode::revertGlyph(QZOVffUGLNode *node, int charIndex)
{
    UGLRepository *r = glyphRepository(node);
    if (!r)
        return false;
    // A glyph beyond the repository is missing in the saved file as well.
    const int rc = uglGetGlyph(r, charIndex) ? uglIndexRevertGlyph(r, charIndex) : -2;
    if (rc == -2) {
        postMessage(tr("[ERROR] Failed to revert newly created glyph %1 missing in saved file.").arg(charIndex));
        return false;
    }
    if (rc != 0 && rc != -1) {
        postMessage(tr("[ERROR] uglIndexRevertGlyph() failed with error code %1.").arg(rc));
        return false;
    }
    if (rc == 0)
        reportGlyph(node, charIndex);
    return true;
}

int QZOVffUGLNode::nextChangedGlyph(QZOVffUGLNode *node, int charIndex, int direction)
{
    return uglNextChangedGlyph(glyphRepository(node), charIndex, direction);
}

StemArrays *QZOVffUGLNode::glyphHints(QZOVffUGLNode *node, int glyph)
{
    StemArrays *stems = nullptr;
    if (uglGetGlyphHints(glyphRepository(node), glyph, &stems))
        StemArraysFree(&stems);
    return stems;
}

// ---- glyph range transfer

namespace {

// Glyph records travel in the clipboard in their 64-byte form: character
// number at byte 4, index in source at 12, FD override at 20 and the four
// metrics at 24 to 31, the pointer slots zero, so that no pointer of the
// repository leaves it and the form does not depend on the pointer size.
const int kClipRecordSize = 64;

QByteArray packRecords(const UGLGlyph *glyphs, uint32_t count)
{
    QByteArray out(int(count) * kClipRecordSize, '\0');
    for (uint32_t i = 0; glyphs && i < count; ++i) {
        char *at = out.data() + i * kClipRecordSize;
        const UGLGlyph &g = glyphs[i];
        std::memcpy(at + 4, &g.charNumber, 4);
        std::memcpy(at + 12, &g.index, 4);
        std::memcpy(at + 20, &g.fd, 4);
        std::memcpy(at + 24, &g.advanceWidth, 2);
        std::memcpy(at + 26, &g.lsb, 2);
        std::memcpy(at + 28, &g.advanceHeight, 2);
        std::memcpy(at + 30, &g.tsb, 2);
    }
    return out;
}

// Only the metrics of a record are taken over by a paste.
std::vector<UGLGlyph> unpackRecords(const char *data, int size)
{
    std::vector<UGLGlyph> out;
    if (!data || size <= 0 || size % kClipRecordSize)
        return out;
    out.resize(size_t(size / kClipRecordSize));
    for (size_t i = 0; i < out.size(); ++i) {
        const char *at = data + i * kClipRecordSize;
        UGLGlyph &g = out[i];
        std::memcpy(&g.advanceWidth, at + 24, 2);
        std::memcpy(&g.lsb, at + 26, 2);
        std::memcpy(&g.advanceHeight, at + 28, 2);
        std::memcpy(&g.tsb, at + 30, 2);
    }
    return out;
}

} // namespace

QZOVffPostNameList *QZOVffUGLNode::postNameList(QZOVffUGLNode *node)
{
    QZOVffOTFMainNode *font = node ? QZOVffOTF::fontNodeOf(node, 0) : nullptr;
    return font && font->child("post") ? qobject_cast<QZOVffPostNameList *>(font->findNode("post/List")) : nullptr;
}

PostGlyphNames *QZOVffUGLNode::postRecord(QZOVffUGLNode *node)
{
    QZOVffPostNameList *list = postNameList(node);
    return list ? list->record() : nullptr;
}

bool QZOVffUGLNode::copyPostNames(QZOVffUGLNode *node, QZOVClipboard *clip, int first, int last,
                                  const char *blockName, int blockIndex)
{
    PostGlyphNames *names = postRecord(node);
    const uint32_t size = PostNamesSize(names, first, last);
    QByteArray packed(int(size), '\0');
    if (size)
        PostNamesPack(names, first, last, reinterpret_cast<uint8_t *>(packed.data()), size);
    clip->setBlock(packed.constData(), packed.size(), blockName, blockIndex);
    return size > 0;
}

bool QZOVffUGLNode::pastePostNames(QZOVffUGLNode *node, QZOVClipboard *clip, int position, int count, int blockIndex)
{
    QZOVffPostNameList *list = postNameList(node);
    return list ? list->pasteNames(clip, position, count, blockIndex) : true;
}

bool QZOVffUGLNode::removePostNames(QZOVffUGLNode *node, int first, int last)
{
    QZOVffPostNameList *list = postNameList(node);
    return list ? list->removeNames(first, last) : true;
}

bool QZOVffUGLNode::removeGlyphRange(QZOVffUGLNode *node, int first, int last)
{
    UGLRepository *r = glyphRepository(node);
    if (!r || uglRemoveGlyphs(r, first, last) != 0)
        return false;
    return removePostNames(node, first, last);
}

bool QZOVffUGLNode::copyGlyphRange(QZOVffUGLNode *node, QZOVClipboard *clip, int first, int last)
{
    UGLRepository *r = glyphRepository(node);
    if (!r || !clip || first < 0 || last < first || uint32_t(last) >= uglGetGlyphCount(r))
        return false;
    QZOVffFile *file = QZOVffOTF::fileOf(node);
    uint32_t flags = UGL_OP_NEW_CFF | UGL_OP_LONG_LOCA;
    if (file && file->hasAttribute("uglnohints"))
        flags |= UGL_OP_NO_HINTS;
    if (file && file->hasAttribute("uglnocomposite"))
        flags |= UGL_OP_NO_COMPOSITE;
    const uint32_t count = uint32_t(last - first + 1);
    std::vector<uint32_t> list(count);
    for (uint32_t i = 0; i < count; ++i)
        list[i] = uint32_t(first) + i;
    const QByteArray records = packRecords(uglGetGlyph(r, first), count);
    if (!node->isGlyf()) {
        uint8_t *cff = nullptr;
        uint32_t cffLength = 0;
        const SfntStatus rc = uglWriteCffGlyphs(r, count, list.data(), flags, &cff, &cffLength);
        const bool copied = rc == 0 && cff && cffLength && !records.isEmpty();
        if (copied) {
            const QByteArray name = nodePathAppend(node->nodePath(), "GlyphInfo");
            clip->setBlock(records.constData(), records.size(), name.constData(), 0);
            clip->setBlock(cff, int(cffLength), name.constData(), 1);
            copyPostNames(node, clip, first, last, name.constData(), 2);
        }
        std::free(cff);
        return copied;
    }
    uint8_t *glyf = nullptr, *loca = nullptr;
    uint32_t glyfLength = 0, locaLength = 0;
    int units = 0;
    const SfntStatus rc = uglWriteGlyfLoca(r, count, list.data(), flags, &glyf, &glyfLength, &loca, &locaLength,
                                           nullptr, &units);
    const bool copied = rc == 0 && (glyf || glyfLength == 0) && loca && locaLength && !records.isEmpty();
    if (copied) {
        const QByteArray name = nodePathAppend(node->nodePath(), "List");
        const uint16_t unitsPerEm = uint16_t(units);
        clip->setBlock(records.constData(), records.size(), name.constData(), 0);
        clip->setBlock(loca, int(locaLength), name.constData(), 1);
        clip->setBlock(glyf, int(glyfLength), name.constData(), 2);
        clip->setBlock(&unitsPerEm, 2, name.constData(), 3);
        copyPostNames(node, clip, first, last, name.constData(), 4);
    }
    std::free(glyf);
    std::free(loca);
    return copied;
}

bool QZOVffUGLNode::pasteGlyphs(QZOVffUGLNode *node, QZOVClipboard *clip, const QZOVffSelection &sel)
{
    UGLRepository *r = glyphRepository(node);
    if (!clip)
        return false;
    const char *data = nullptr;
    int size = 0;
    clip->block(0, &data, &size);
    const std::vector<UGLGlyph> metrics = unpackRecords(data, size);
    const UGLGlyph *records = metrics.empty() ? nullptr : metrics.data();
    const uint32_t count = uint32_t(metrics.size());
    const int position = sel.first();
    const QString last = QString::fromLatin1(clip->lastName());
    const uint32_t before = uglGetGlyphCount(r);
    SfntStatus rc = 1;
    int namesBlock = -1;
    if (last.contains(QRegularExpression(QStringLiteral("CFF /GlyphInfo$")))) {
        if (!r || clip->blockCount() != 3)
            return false;
        const char *cff = nullptr;
        int cffSize = 0;
        clip->block(1, &cff, &cffSize);
        rc = uglInsertCff(r, position, reinterpret_cast<const uint8_t *>(cff), cff && cffSize > 0 ? uint32_t(cffSize) : 0,
                          records, count);
        namesBlock = 2;
    } else if (last.contains(QRegularExpression(QStringLiteral("glyf/List$")))) {
        if (!r || clip->blockCount() != 5)
            return false;
        const char *unitBytes = nullptr, *loca = nullptr, *glyf = nullptr;
        int unitSize = 0, locaSize = 0, glyfSize = 0;
        clip->block(3, &unitBytes, &unitSize);
        uint16_t units = 0;
        if (unitBytes && unitSize == 2)
            std::memcpy(&units, unitBytes, 2);
        clip->block(1, &loca, &locaSize);
        clip->block(2, &glyf, &glyfSize);
        rc = uglInsertGlyfData(r, position, reinterpret_cast<const uint8_t *>(glyf), glyf && glyfSize > 0 ? uint32_t(glyfSize) : 0,
                               reinterpret_cast<const uint8_t *>(loca), loca && locaSize > 0 ? uint32_t(locaSize) : 0, 1,
                               units, records, count);
        namesBlock = 4;
    } else {
        return false;
    }
    const uint32_t inserted = uglGetGlyphCount(r) - before;
    if (rc == 0 && inserted == 0) {
        // The insertions accept an item without glyph data and do nothing:
        // its names must not arrive without their glyphs.
        postMessage(tr("[ERROR] No glyphs pasted into node \"%1\": the clipboard item holds no glyph data.")
                        .arg(QString::fromLatin1(node->nodePath())),
                    true);
        return false;
    }
    if (rc) {
        postMessage(tr("[ERROR] Pasting glyphs into node \"%1\" failed with error code %2.")
                        .arg(QString::fromLatin1(node->nodePath()))
                        .arg(rc),
                    true);
        return false;
    }
    pastePostNames(node, clip, position, int(count), namesBlock);
    return true;
}

bool QZOVffUGLNode::createGlyph(QZOVffUGLNode *)
{
    return false;
}

bool QZOVffUGLNode::fixupGlyphs(QZOVffUGLNode *, int)
{
    return true;
}

// ---- the 'loca' node

QZOVffUGLLocaNode::QZOVffUGLLocaNode(QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabNode(parent, "loca", accessFlags)
{
}

QZOVffUGLLocaNode::~QZOVffUGLLocaNode()
{
    m_repository = nullptr;
}

void *QZOVffUGLLocaNode::record() const
{
    // The repository is borrowed: once its owner has freed or replaced it,
    // this node has none until it takes the current one again.
    return m_owner && m_owner->record() == m_repository ? m_repository : nullptr;
}

void QZOVffUGLLocaNode::externToIntern()
{
    freeRecord();
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0);
    // The table 'loca' indexes comes first, also in a font that has 'CFF '
    // beside it.
    auto *owner = font ? qobject_cast<QZOVffUGLNode *>(font->child("glyf")) : nullptr;
    if (!owner && font)
        owner = qobject_cast<QZOVffUGLNode *>(QZOVffOTF::outlineTableNodeOf(font));
    if (owner) {
        m_repository = QZOVffUGLNode::glyphRepository(owner);
        m_owner = owner;
    }
    markUnloaded();
}

bool QZOVffUGLLocaNode::internToExtern()
{
    return true;
}

uint16_t QZOVffUGLLocaNode::decode(const uint8_t *, uint32_t)
{
    return SFNT_INVALID;
}

uint16_t QZOVffUGLLocaNode::encode(uint8_t **bytes, uint32_t *count)
{
    *bytes = nullptr;
    *count = 0;
    return SFNT_INVALID;
}

void QZOVffUGLLocaNode::freeRecord()
{
    m_repository = nullptr;
    m_owner.clear();
}

void QZOVffUGLLocaNode::loadChildren()
{
    // Taken afresh on every load: the owner may have rebuilt it since.
    externToIntern();
    UGLRepository *repository = static_cast<UGLRepository *>(record());
    beginChildUpdate();
    if (repository)
        keepRecordChild<QZOVffUGLLocaList>("List", repository);
    endChildUpdate();
}

QZOVffUGLLocaList::QZOVffUGLLocaList(UGLRepository *repository, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "List", accessFlags)
{
    m_columnNames = {"Offset", "Length"};
    setRecord(repository);
}

void QZOVffUGLLocaList::setRecord(UGLRepository *repository)
{
    m_repository = repository;
    setCount(uglGetGlyphCount(repository));
    createListItems();
}

void QZOVffUGLLocaList::createListItems()
{
    makeValues(this, {{"Offset", 12, false}, {"Length", 12, false}});
}

bool QZOVffUGLLocaList::loadItem(uint32_t n)
{
    auto *owner = qobject_cast<QZOVffUGLLocaNode *>(parentNode());
    UGLRepository *r = owner && owner->record() == m_repository ? m_repository : nullptr;
    if (!r || n >= uglGetGlyphCount(r))
        return false;
    uglOptionFlags(this, int(n));
    m_offset = m_length = 0;
    if (uglGetGlyfLocation(r, int(n), &m_offset, &m_length))
        m_offset = m_length = 0;
    beginChildUpdate();
    keepIntValue("Offset", 12, int(m_offset), 1);
    keepIntValue("Length", 12, int(m_length), 1);
    endChildUpdate();
    return true;
}

void QZOVffUGLLocaList::storeItem()
{
    m_offset = uint32_t(childIntValue("Offset", 0));
    m_length = uint32_t(childIntValue("Length", 0));
}

// ---- the glyph list

QZOVffUGLGlyfList::QZOVffUGLGlyfList(UGLRepository *repository, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "List", accessFlags)
{
    setEditFlags(editFlags() | EditRemove | EditCopy | EditGrow);
    m_columnNames = {"numberOfContours", "xMin", "yMin", "xMax", "yMax"};
    SfntExtIntGlyf(&m_glyph, nullptr, 0);
    setRecord(repository);
}

QZOVffUGLGlyfList::~QZOVffUGLGlyfList()
{
    freeGlyph();
}

QZOVffUGLNode *QZOVffUGLGlyfList::tableNode() const
{
    return qobject_cast<QZOVffUGLNode *>(parentNode());
}

void QZOVffUGLGlyfList::setRecord(UGLRepository *repository)
{
    freeGlyph();
    m_repository = repository;
    if (QZOVffUGLNode *node = tableNode(); node && repository)
        QZOVffUGLNode::attachMetrics(node);
    setCount(uglGetGlyphCount(repository));
    createListItems();
}

void QZOVffUGLGlyfList::createListItems()
{
    makeValues(this, {{"numberOfContours", 6, false}, {"xMin", 6, false}, {"yMin", 6, false}, {"xMax", 6, false},
                      {"yMax", 6, false}});
}

void QZOVffUGLGlyfList::freeGlyph()
{
    if (m_decodedIndex == -1)
        return;
    // The struct below points into the glyph: it is re-pointed first.
    if (auto *s = qobject_cast<QZOVffOTFTabStruct *>(child("glyphData")))
        s->setRecord(nullptr);
    SfntFreeGlyf(&m_glyph);
    m_decodedIndex = -1;
}

bool QZOVffUGLGlyfList::decodeGlyph(int n)
{
    freeGlyph();
    QZOVffUGLNode *node = tableNode();
    // Only the repository the table node holds now is ever used.
    UGLRepository *r = node && node->record() == m_repository ? m_repository : nullptr;
    if (!r)
        return false;
    uglOptionFlags(this, n);
    const SfntStatus rc = uglDecodeGlyfData(r, n, &m_glyph);
    if (rc == 0) {
        m_decodedIndex = n;
        return true;
    }
    SfntFreeGlyf(&m_glyph);
    char why[160];
    if (glyphUnreadable(r, n, why, sizeof why))
        postMessage(tr("[ERROR] Glyph %1 of the 'glyf' table cannot be read: %2.").arg(n).arg(QString::fromLatin1(why)));
    else
        postMessage(tr("[ERROR] uglDecodeGlyfData() failed with error code %1.\nGlyph %2 of node %3.")
                        .arg(rc)
                        .arg(n)
                        .arg(QString::fromUtf8(nodePath())));
    return false;
}

bool QZOVffUGLGlyfList::loadItem(uint32_t n)
{
    if (n >= count())
        return false;
    decodeGlyph(int(n));
    beginChildUpdate();
    keepIntValue("numberOfContours", 6, m_glyph.numberOfContours, 1);
    keepIntValue("xMin", 6, m_glyph.xMin, 1);
    keepIntValue("yMin", 6, m_glyph.yMin, 1);
    keepIntValue("xMax", 6, m_glyph.xMax, 1);
    keepIntValue("yMax", 6, m_glyph.yMax, 1);
    QZOVffNode *current = child("glyphData");
    if (m_glyph.data && m_glyph.numberOfContours < 0)
        addChild(QZOVff::createWithRecord<QZOVffGlyfCompositeStruct>(current, this, m_glyph.data));
    else if (m_glyph.data)
        addChild(QZOVff::createWithRecord<QZOVffGlyfSimpleStruct>(current, this, m_glyph.data));
    else
        delete current;
    endChildUpdate();
    return true;
}

void QZOVffUGLGlyfList::storeItem()
{
    if (QZOVffNode *s = child("glyphData"))
        s->storeIfLoaded();
    freeGlyph();
}

bool QZOVffUGLGlyfList::canPasteClipboard(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    if (QZOVffOTFTabList::canPasteClipboard(clip, sel))
        return true;
    // Glyphs of a CFF font's glyph list paste into a TrueType font too.
    return clip && !clip->isEmpty() && !isReadOnly()
           && QString::fromLatin1(clip->lastName()).contains(QRegularExpression(QStringLiteral("CFF /GlyphInfo$")));
}

// The table node's results are passed on: a cut removes the glyphs only
// when their copy succeeded, and a failed edit is not reported as done.
bool QZOVffUGLGlyfList::removeRange(uint32_t first, uint32_t last)
{
    QZOVffUGLNode *node = tableNode();
    return node && QZOVffUGLNode::removeGlyphRange(node, int(first), int(last));
}

bool QZOVffUGLGlyfList::copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last)
{
    QZOVffUGLNode *node = tableNode();
    return node && QZOVffUGLNode::copyGlyphRange(node, clip, int(first), int(last));
}

bool QZOVffUGLGlyfList::pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    QZOVffUGLNode *node = tableNode();
    return node && QZOVffUGLNode::pasteGlyphs(node, clip, sel);
}

bool QZOVffUGLGlyfList::createItem()
{
    QZOVffUGLNode *node = tableNode();
    return node && QZOVffUGLNode::createGlyph(node);
}

void QZOVffUGLGlyfList::fixup(int n)
{
    if (QZOVffUGLNode *node = tableNode()) {
        QZOVffUGLNode::fixupGlyphs(node, n);
        if (n > 0)
            setCount(uglGetGlyphCount(m_repository));
    }
    QZOVffOTFTabList::fixup(n);
}

// The glyph the list shows, as the font's stored tables hold it; its status
// is not reported (a font without 'glyf' leaves the title block alone).
void QZOVffUGLGlyfList::dumpText(const QString &fileName)
{
    QZOVffTableDirectory *directory = tableDirectoryOf(this);
    SfntFont *font = directory ? directory->sfntFont() : nullptr;
    // The stored glyph that the current item shows: its own when it is
    // unchanged, the one it now stands for when glyphs before it were
    // removed or inserted. An edited glyph or one from another font has no
    // stored bytes of its own.
    int stored = -1;
    if (font && hasCurrentItem()) {
        const int glyph = currentIndex();
        const UGLGlyph *g = uglGetGlyph(m_repository, glyph);
        const UGLSource *target = m_repository->sourceCount ? &m_repository->sources[0] : nullptr;
        if (uglGlyphIsUnchanged(m_repository, glyph, 0))
            stored = glyph;
        else if (g && !g->outline && target && g->source == target && uglFindInSource(target, g->index) >= 0)
            stored = g->index;
    }
    if (stored >= 0 && stored <= 0xFFFF) {
        const QByteArray local = QFile::encodeName(fileName);
        if (ttdumpHeader(font, local.constData()) == 0)
            ttdumpGlyph(font, local.constData(), uint16_t(stored));
        return;
    }
    if (QZOVffNode *p = parentNode())
        p->dumpText(fileName);
}

// ---- glyph structs

QZOVffGlyfSimpleStruct::QZOVffGlyfSimpleStruct(GlyfSimple *data, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabStruct(parent, "glyphData", accessFlags ? accessFlags : 1)
{
    setRecord(data);
}

QZOVffGlyfSimpleStruct::~QZOVffGlyfSimpleStruct()
{
    SfntFreeInstructionMnemonics(&m_code);
}

void QZOVffGlyfSimpleStruct::dumpText(const QString &fileName)
{
    if (QZOVffNode *p = parentNode())
        p->dumpText(fileName);
}

void QZOVffGlyfSimpleStruct::setRecord(void *record)
{
    m_data = static_cast<GlyfSimple *>(record);
    pointCode(&m_code, m_data ? m_data->instructionLength : 0, m_data ? m_data->instructions : nullptr);
    markUnloaded();
}

// A reload keeps a struct's child lists, given the new record, so that an
// open view of them stays valid.
void QZOVffGlyfSimpleStruct::loadChildren()
{
    beginChildUpdate();
    if (m_data) {
        addIntValue("numberOfContours", 10, m_data->contourCount, false, 1);
        addIntValue("numberOfPoints", 10, m_data->pointCount, false, 1);
        addIntValue("numberOfInstructions", 10, m_code.length, false, 1);
        keepRecordChild<QZOVffGlyfContourList>("Contours", m_data, 1);
        keepRecordChild<QZOVffGlyfPointList>("Points", m_data, 1);
        keepRecordChild<QZOVffInstructionList>("Instructions", &m_code, 1);
    }
    endChildUpdate();
}

QZOVffGlyfCompositeStruct::QZOVffGlyfCompositeStruct(GlyfComposite *data, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabStruct(parent, "glyphData", accessFlags ? accessFlags : 1)
{
    setRecord(data);
}

QZOVffGlyfCompositeStruct::~QZOVffGlyfCompositeStruct()
{
    SfntFreeInstructionMnemonics(&m_code);
}

void QZOVffGlyfCompositeStruct::dumpText(const QString &fileName)
{
    if (QZOVffNode *p = parentNode())
        p->dumpText(fileName);
}

void QZOVffGlyfCompositeStruct::setRecord(void *record)
{
    m_data = static_cast<GlyfComposite *>(record);
    pointCode(&m_code, m_data ? m_data->instructionLength : 0, m_data ? m_data->instructions : nullptr);
    markUnloaded();
}

void QZOVffGlyfCompositeStruct::loadChildren()
{
    beginChildUpdate();
    if (m_data) {
        addIntValue("numberOfParts", 10, m_data->componentCount, false, 1);
        addIntValue("numberOfInstructions", 10, m_code.length, false, 1);
        keepRecordChild<QZOVffGlyfCompositeList>("Components", m_data, 1);
        keepRecordChild<QZOVffInstructionList>("Instructions", &m_code, 1);
    }
    endChildUpdate();
}

// ---- glyph lists

QZOVffGlyfContourList::QZOVffGlyfContourList(GlyfSimple *data, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "Contours", accessFlags ? accessFlags : 1)
{
    setEditFlags(0);
    m_columnNames = {"first", "last"};
    createListItems();
    setRecord(data);
}

void QZOVffGlyfContourList::dumpText(const QString &fileName)
{
    if (QZOVffNode *p = parentNode())
        p->dumpText(fileName);
}

void QZOVffGlyfContourList::createListItems()
{
    makeValues(this, {{"first", 10, false}, {"last", 10, false}});
}

void QZOVffGlyfContourList::setRecord(GlyfSimple *data)
{
    m_data = data;
    setCount(data ? data->contourCount : 0);
}

bool QZOVffGlyfContourList::loadItem(uint32_t n)
{
    if (!m_data || n >= m_data->contourCount)
        return false;
    beginChildUpdate();
    keepIntValue("first", 10, m_data->contours[n].first, 1);
    keepIntValue("last", 10, m_data->contours[n].last, 1);
    endChildUpdate();
    return true;
}

QZOVffGlyfPointList::QZOVffGlyfPointList(GlyfSimple *data, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "Points", accessFlags ? accessFlags : 1)
{
    setEditFlags(0);
    m_columnNames = {"flags", "xoff", "yoff"};
    createListItems();
    setRecord(data);
}

void QZOVffGlyfPointList::dumpText(const QString &fileName)
{
    if (QZOVffNode *p = parentNode())
        p->dumpText(fileName);
}

void QZOVffGlyfPointList::createListItems()
{
    makeValues(this, {{"flags", 3, true}, {"xoff", 6, false}, {"yoff", 6, false}});
}

void QZOVffGlyfPointList::setRecord(GlyfSimple *data)
{
    m_data = data;
    setCount(data ? data->pointCount : 0);
}

bool QZOVffGlyfPointList::loadItem(uint32_t n)
{
    if (!m_data || n >= m_data->pointCount)
        return false;
    const GlyfPoint &p = m_data->points[n];
    beginChildUpdate();
    keepIntValue("flags", 3, p.flags, 1, true);
    keepIntValue("xoff", 6, p.x, 1);
    keepIntValue("yoff", 6, p.y, 1);
    endChildUpdate();
    return true;
}

QZOVffGlyfCompositeList::QZOVffGlyfCompositeList(GlyfComposite *data, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "Components", accessFlags ? accessFlags : 1)
{
    setEditFlags(0);
    m_columnNames = {"flags", "glyphindex", "argument1", "argument2", "xscale", "scale01", "scale10", "yscale"};
    createListItems();
    setRecord(data);
}

void QZOVffGlyfCompositeList::dumpText(const QString &fileName)
{
    if (QZOVffNode *p = parentNode())
        p->dumpText(fileName);
}

void QZOVffGlyfCompositeList::createListItems()
{
    makeValues(this, {{"flags", 10, true}, {"glyphindex", 10, false}, {"argument1", 6, true}, {"argument2", 6, true},
                      {"xscale", 9, false}, {"scale01", 9, false}, {"scale10", 9, false}, {"yscale", 9, false}});
}

void QZOVffGlyfCompositeList::setRecord(GlyfComposite *data)
{
    m_data = data;
    setCount(data ? data->componentCount : 0);
}

bool QZOVffGlyfCompositeList::loadItem(uint32_t n)
{
    if (!m_data || n >= m_data->componentCount)
        return false;
    const GlyfComponent &c = m_data->components[n];
    beginChildUpdate();
    keepIntValue("flags", 10, c.flags, 1, true);
    keepIntValue("glyphindex", 10, c.glyphIndex, 1);
    keepIntValue("argument1", 6, c.argument1, 1, true);
    keepIntValue("argument2", 6, c.argument2, 1, true);
    keepIntValue("xscale", 9, c.xscale, 1);
    keepIntValue("scale01", 9, c.scale01, 1);
    keepIntValue("scale10", 9, c.scale10, 1);
    keepIntValue("yscale", 9, c.yscale, 1);
    endChildUpdate();
    return true;
}

QZOVffInstructionList::QZOVffInstructionList(InstructionCode *code, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "Instructions", accessFlags ? accessFlags : 1)
{
    setEditFlags(0);
    m_columnNames = {"opcode"};
    createListItems();
    setRecord(code);
}

void QZOVffInstructionList::dumpText(const QString &fileName)
{
    if (QZOVffNode *p = parentNode())
        p->dumpText(fileName);
}

void QZOVffInstructionList::createListItems()
{
    makeValues(this, {{"opcode", 5, true}});
}

void QZOVffInstructionList::setRecord(InstructionCode *code)
{
    m_code = code;
    setCount(code && code->code ? code->length : 0);
}

bool QZOVffInstructionList::loadItem(uint32_t n)
{
    if (!m_code || !m_code->code || n >= m_code->length)
        return false;
    beginChildUpdate();
    keepIntValue("opcode", 5, m_code->code[n], 1, true);
    endChildUpdate();
    return true;
}

QString QZOVffInstructionList::mnemonicText()
{
    const int n = currentIndex();
    if (!m_code || !m_code->code || n < 0 || uint32_t(n) >= m_code->length)
        return QString();
    if (!m_code->lines) {
        if (const SfntStatus rc = SfntMakeInstructionMnemonics(m_code)) {
            postMessage(tr("[ERROR] SfntMakeInstructionMnemonics() failed with error code %1.").arg(rc));
            return QString();
        }
    }
    return m_code->lines && m_code->lines[n] ? QString::fromLatin1(m_code->lines[n]) : QString();
}
