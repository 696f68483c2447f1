#include "qzovffuglnode.h"

#include "cffnames.h"
#include "qzovffcffnodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovmessage.h"
#include "qzovffvalue.h"
#include "sfntcmap.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "uglrepository.h"
#include "zovalloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <vector>

QZOVffUGLNode::QZOVffUGLNode(QZOVffNode *parent, const char *name, int accessFlags)
    : QZOVffOTFTabNode(parent, name, accessFlags)
{
    setTag(SfntStringToTag(name));
    // Removal and pasting of the whole table stay as for a raw table.
    setEditFlags(editFlags() | EditRemove);
}

QZOVffUGLNode::~QZOVffUGLNode()
{
    QZOVffUGLNode::freeRecord();
}

namespace {

const uint32_t kTagGlyf = 0x676C7966;
const uint32_t kTagLoca = 0x6C6F6361;

void makeValues(QZOVffNode *list, std::initializer_list<std::tuple<const char *, int, bool>> values)
{
    list->beginChildUpdate();
    for (const auto &[name, type, hex] : values)
        list->keepIntValue(name, type, 0, 1, hex);
    list->endChildUpdate();
}

void freeGlyfData(UglGlyfData **data)
{
    if (!*data)
        return;
    SfntFreeLocaRecord(&(*data)->loca);
    std::free((*data)->glyf);
    std::free(*data);
    *data = nullptr;
}

// Glyphs that reach themselves through their components, in glyph order:
// those of a strongly connected part of more than one glyph, or with a
// component of their own. Tarjan's walk without recursion, so that a long
// chain of composites cannot exhaust the stack.
std::vector<uint32_t> selfContainingGlyphs(const UglGlyfData *data)
{
    const uint32_t n = data->loca->count - 1;
    std::vector<uint32_t> start(size_t(n) + 1), edges;
    for (uint32_t g = 0; g < n; ++g) {
        start[g] = uint32_t(edges.size());
        uint32_t length = 0;
        const uint8_t *glyph = ttGlyphData(data->glyf, data->length, data->loca->offsets, data->loca->count, g, &length);
        for (const uint8_t *c = ttGlyphComponent(glyph, length, 0); c; c = ttNextComponent(glyph, length, c))
            if (ttComponentGid(c) < n)
                edges.push_back(ttComponentGid(c));
    }
    start[n] = uint32_t(edges.size());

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
        if (index[root] != unseen)
            continue;
        enter(root);
        while (!frames.empty()) {
            const uint32_t v = frames.back().glyph;
            if (frames.back().edge < start[v + 1]) {
                const uint32_t w = edges[frames.back().edge++];
                if (w == v)
                    cyclic[v] = 1;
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

bool QZOVffUGLNode::isGlyf() const
{
    return tag() == kTagGlyf;
}

uint16_t QZOVffUGLNode::decode(const uint8_t *bytes, uint32_t count)
{
    freeRecord();
    const uint16_t rc = isGlyf() ? decodeGlyf(bytes, count) : CffExtIntGlyphNames(bytes, count, &m_names);
    if (!SfntStatus(rc) || SfntIsWarning(rc))
        makeRepository(bytes, count);
    return rc;
}

void QZOVffUGLNode::makeRepository(const uint8_t *bytes, uint32_t count)
{
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0);
    const int unitsPerEm = font ? font->intValue("head/Struct/unitsPerEm") : 0;
    SfntStatus rc = 0;
    if (m_glyf && m_glyf->loca) {
        // The glyphs of 'maxp', as the 'loca' record was cut to them.
        const uint8_t *loca = nullptr;
        uint32_t locaLength = 0;
        externalTableData(kTagLoca, &loca, &locaLength);
        const uint32_t entry = m_glyf->loca->format ? 4 : 2;
        locaLength = std::min<uint32_t>(locaLength, m_glyf->loca->count * entry);
        rc = uglExtIntGlyfData(m_glyf->glyf, m_glyf->length, loca, locaLength, m_glyf->loca->format, unitsPerEm,
                               &m_repository);
        if (rc)
            uglDelete(&m_repository);
    } else if (m_names) {
        rc = uglExtIntCff(bytes, count, &m_repository);
    }
    if (m_repository && font) {
        // Fonts without vertical metrics, or with metrics that do not fit
        // the glyph count, keep zero metrics in the repository.
        SfntTableEntry *hmtx = nullptr, *vmtx = nullptr;
        if (font->findTable(SfntStringToTag("hmtx"), &hmtx) == 0 && hmtx)
            uglSetPackedMetrics(m_repository, hmtx->data, hmtx->length, nullptr, 0);
        if (font->findTable(SfntStringToTag("vmtx"), &vmtx) == 0 && vmtx)
            uglSetPackedMetrics(m_repository, nullptr, 0, vmtx->data, vmtx->length);
    }
    if (rc)
        postMessage(tr("[ERROR] Building the glyph repository of node %1 failed with error code %2.")
                        .arg(QString::fromUtf8(nodePath()))
                        .arg(rc));
}

UGLRepository *QZOVffUGLNode::repository()
{
    ensureRecord();
    return m_repository;
}

void QZOVffUGLNode::markGlyph(int glyph)
{
    // A save stores only loaded nodes: an edit made before anything showed
    // the table's children must still reach the file.
    ensureLoaded();
    setChanged(nodePath() + (isGlyf() ? "/List#" : "/GlyphInfo#") + QByteArray::number(glyph));
}

int QZOVffUGLNode::renderGlyphIndex(QZOVffUGLNode *node, int glyph)
{
    UGLRepository *r = node ? node->repository() : nullptr;
    int index = -1;
    uglGetGlyphInfo(r, glyph, &index, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr);
    return index;
}

bool QZOVffUGLNode::outlinePoints(QZOVffUGLNode *node, int glyph, int kind, int capacity, int *count, float *x,
                                  float *y, int16_t *types, int *mark)
{
    if (count)
        *count = 0;
    UGLRepository *r = node ? node->repository() : nullptr;
    if (!r)
        return false;
    const SfntStatus rc = uglOutlinePoints(r, glyph, kind == 3 ? UGL_OUTLINE_FROM_SOURCE : 0, capacity, count, x, y,
                                           types, mark);
    if (rc == UGL_TOO_MANY_POINTS)
        postMessage(tr("[ERROR] Glyph %1 has more than %2 outline points; its outline is not taken.")
                        .arg(glyph)
                        .arg(capacity));
    else if (rc && uglGetGlyph(r, glyph))
        postMessage(tr("[ERROR] uglOutlinePoints() failed with error code %1.\nGlyph %2 of node %3.")
                        .arg(rc)
                        .arg(glyph)
                        .arg(QString::fromUtf8(node->nodePath())));
    return rc == 0;
}

bool QZOVffUGLNode::setGlyphOutline(QZOVffUGLNode *node, int charIndex, RwbCharacter *outline)
{
    UGLRepository *r = node ? node->repository() : nullptr;
    if (r && uglGetTargetType(r) != UGL_TARGET_GLYF) {
        // The CFF writer is not there yet: an edit would be lost at save.
        postMessage(tr("[ERROR] Edited CFF outlines cannot be written back yet; glyph %1 keeps its outline.")
                        .arg(charIndex));
        return false;
    }
    const int rc = r && outline ? uglIndexSetRwb(r, charIndex, outline, 1) : 1;
    if (rc == 0)
        node->markGlyph(charIndex);
    if (rc == 0 || rc == -1)
        return true;
    postMessage(tr("[ERROR] uglIndexSetRwb() failed with error code %1.").arg(rc));
    return false;
}

bool QZOVffUGLNode::revertGlyph(QZOVffUGLNode *node, int charIndex)
{
    UGLRepository *r = node ? node->repository() : nullptr;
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
        node->markGlyph(charIndex);
    return true;
}

int QZOVffUGLNode::changedGlyph(QZOVffUGLNode *node, int charIndex, int step)
{
    return uglNextChangedGlyph(node ? node->repository() : nullptr, charIndex, step);
}

StemArrays *QZOVffUGLNode::glyphHints(QZOVffUGLNode *, int)
{
    return nullptr;
}

void QZOVffUGLNode::freeRebuilt()
{
    std::free(m_rebuiltGlyf);
    std::free(m_rebuiltLoca);
    m_rebuiltGlyf = m_rebuiltLoca = nullptr;
    m_rebuiltGlyfLength = m_rebuiltLocaLength = 0;
}

bool QZOVffUGLNode::rebuiltLoca(uint8_t **bytes, uint32_t *count)
{
    if (!m_rebuiltLoca)
        return false;
    return paddedCopy(m_rebuiltLoca, m_rebuiltLocaLength, bytes, count) == 0;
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

void raiseValue(QZOVffOTFMainNode *font, const char *path, uint32_t value)
{
    bool ok = false;
    const int old = font->intValue(path, &ok);
    if (ok && uint32_t(old) < value)
        font->setIntValue(path, int(std::min<uint32_t>(value, 0xFFFF)), true);
}

void setValue(QZOVffOTFMainNode *font, const char *path, int value)
{
    bool ok = false;
    if (font->intValue(path, &ok) != value && ok)
        font->setIntValue(path, value, true);
}

} // namespace

SfntStatus QZOVffUGLNode::rebuildGlyf()
{
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0);
    auto *loca = font ? qobject_cast<QZOVffUGLLocaNode *>(font->findNode("loca")) : nullptr;
    QZOVffOTF *file = QZOVffOTF::fileOf(this);
    if (!loca || !file)
        return SFNT_TABLE_NOT_FOUND;
    uint32_t flags = 0;
    if (file->hasAttribute("uglautohint"))
        flags |= UGL_OP_AUTOHINT;
    if (file->hasAttribute("cff_subrize"))
        flags |= UGL_OP_SUBROUTINIZE;
    int format = -1, unitsPerEm = 0;
    SfntStatus rc = uglIntExtGlyfData(m_repository, flags, &m_rebuiltGlyf, &m_rebuiltGlyfLength, &m_rebuiltLoca,
                                      &m_rebuiltLocaLength, &format, &unitsPerEm);
    if (rc)
        return rc;
    LocaTable table{};
    if ((rc = SfntExtIntLoca(&table, m_rebuiltLoca, m_rebuiltLocaLength, int16_t(format), m_rebuiltGlyfLength)))
        return rc;
    uint32_t maxima[25];
    int16_t box[4];
    uglGlyfMaxima(m_rebuiltGlyf, m_rebuiltGlyfLength, table.offsets, table.count - 1, maxima, box);
    SfntFreeLoca(&table);
    setValue(font, "head/Struct/indexToLocFormat", format);
    static const char *const boxNames[4] = {"head/Struct/xMin", "head/Struct/yMin", "head/Struct/xMax",
                                            "head/Struct/yMax"};
    for (int k = 0; k < 4; ++k)
        setValue(font, boxNames[k], box[k]);
    static const char *const maxpNames[4] = {"maxp/Struct/maxPoints", "maxp/Struct/maxContours",
                                             "maxp/Struct/maxCompositePoints", "maxp/Struct/maxCompositeContours"};
    for (int k = 0; k < 4; ++k)
        raiseValue(font, maxpNames[k], maxima[k]);
    raiseValue(font, "maxp/Struct/maxComponentElements", maxima[11]);
    loca->setChanged(loca->nodePath());
    loca->storeChildren();
    storeTable(font, "head");
    storeTable(font, "maxp");
    return 0;
}

void QZOVffUGLNode::storeChildren()
{
    QZOVffOTF *file = QZOVffOTF::fileOf(this);
    if (isGlyf() && isChanged() && file && file->hasAttribute("uglautohint"))
        postMessage(tr("[NOTE] The glyphs of node %1 are written without new instructions: TrueType autohinting is "
                       "not available yet.")
                        .arg(QString::fromUtf8(nodePath())));
    if (isGlyf() && isChanged() && m_repository && uglNextChangedGlyph(m_repository, -1, 1) >= 0) {
        if (const SfntStatus rc = rebuildGlyf()) {
            freeRebuilt();
            postMessage(tr("[ERROR] Rebuilding the 'glyf' table failed with error code %1.").arg(rc));
            return;
        }
        // The repository is made again from the written table: what was
        // edited is now the saved data.
        setStructureState(1);
    }
    QZOVffOTFTabNode::storeChildren();
    freeRebuilt();
}

uint16_t QZOVffUGLNode::decodeGlyf(const uint8_t *bytes, uint32_t count)
{
    const uint8_t *loca = nullptr;
    uint32_t locaLength = 0;
    if (uint16_t rc = externalTableData(kTagLoca, &loca, &locaLength))
        return rc;
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0);
    if (!font || !font->findNode("head/Struct/indexToLocFormat"))
        return SFNT_INVALID;
    const int format = font->intValue("head/Struct/indexToLocFormat");
    if (format != 0 && format != 1)
        return SFNT_INVALID;
    auto *data = static_cast<UglGlyfData *>(std::calloc(1, sizeof(UglGlyfData)));
    if (!data)
        return SFNT_NO_MEMORY;
    const SfntStatus rc = SfntExtIntLocaRecord(loca, locaLength, int16_t(format), &data->loca, count);
    // Every glyph of 'maxp' needs its start and end offset.
    bool ok = false;
    const int glyphs = QZOVffOTF::numGlyphsOf(this, &ok, 0);
    if (!data->loca || !ok || glyphs < 0 || data->loca->count < uint32_t(glyphs) + 1) {
        freeGlyfData(&data);
        return rc ? rc : SfntStatus(SFNT_INVALID);
    }
    data->loca->count = uint32_t(glyphs) + 1;
    data->glyf = static_cast<uint8_t *>(std::malloc(count ? count : 1));
    if (!data->glyf) {
        freeGlyfData(&data);
        return SFNT_NO_MEMORY;
    }
    if (count)
        memcpy(data->glyf, bytes, count);
    data->length = count;
    m_glyf = data;
    // Accepted as read, but worth a word: such a glyph has no finite outline.
    const std::vector<uint32_t> looped = selfContainingGlyphs(data);
    if (looped.size() == 1)
        postMessage(tr("[WARNING] Glyph %1 of the 'glyf' table contains itself through its components.")
                        .arg(looped.front()));
    else if (looped.size() > 1)
        postMessage(tr("[WARNING] %1 glyphs of the 'glyf' table contain themselves through their components; the "
                       "first is glyph %2.")
                        .arg(looped.size())
                        .arg(looped.front()));
    return rc;
}

UglGlyfData *QZOVffUGLNode::glyfData()
{
    ensureRecord();
    return m_glyf;
}

uint16_t QZOVffUGLNode::encode(uint8_t **bytes, uint32_t *count)
{
    if (m_rebuiltGlyf)
        return paddedCopy(m_rebuiltGlyf, m_rebuiltGlyfLength, bytes, count);
    // CFF outlines, and a 'glyf' table without edited glyphs, go back byte
    // for byte.
    return encodeAsRead(bytes, count);
}

void QZOVffUGLNode::freeRecord()
{
    cffAttachTableChildren(this, nullptr);
    uglDelete(&m_repository);
    CffFreeGlyphNames(&m_names);
    freeGlyfData(&m_glyf);
}

CffGlyphNames *QZOVffUGLNode::glyphNames()
{
    ensureRecord();
    return m_names;
}

int QZOVffUGLNode::targetType()
{
    if (isGlyf())
        return glyfData() ? 3 : 0;
    CffGlyphNames *names = glyphNames();
    return names ? (names->isCid ? 5 : 4) : 0;
}

bool QZOVffUGLNode::collectGlyphInfo(QZOVffUGLNode *node, uint32_t *count, CmapMapping **records, int *codeSize,
                                     int *glyphSize)
{
    CffGlyphNames *names = node ? node->glyphNames() : nullptr;
    if (!names || !names->isCid || !count || !records)
        return false;
    const uint32_t n = names->glyphCount;
    auto *out = static_cast<CmapMapping *>(zovmalloc(int(sizeof(CmapMapping) * (n ? n : 1))));
    if (!out)
        return false;
    for (uint32_t g = 0; g < n; ++g)
        out[g] = CmapMapping{names->ids[g], kCmapPlainSelector, uint16_t(g), 0};
    *count = n;
    *records = out;
    if (codeSize)
        *codeSize = 2;
    if (glyphSize)
        *glyphSize = 2;
    return true;
}

void QZOVffUGLNode::loadChildren()
{
    ensureRecord();
    beginChildUpdate();
    if (m_glyf)
        keepRecordChild<QZOVffUGLGlyfList>("List", m_glyf);
    if (m_names)
        cffAttachTableChildren(this, m_repository);
    endChildUpdate();
}

QZOVffUGLLocaNode::QZOVffUGLLocaNode(QZOVffNode *parent, int accessFlags)
    : QZOVffOTFExtTable(parent, "loca", accessFlags)
{
}

uint16_t QZOVffUGLLocaNode::encode(uint8_t **bytes, uint32_t *count)
{
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0);
    auto *glyf = font ? qobject_cast<QZOVffUGLNode *>(font->findNode("glyf")) : nullptr;
    if (glyf && glyf->rebuiltLoca(bytes, count))
        return 0;
    return QZOVffOTFExtTable::encode(bytes, count);
}

// ---- glyph list

QZOVffUGLGlyfList::QZOVffUGLGlyfList(UglGlyfData *data, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "List", accessFlags ? accessFlags : 1)
{
    // Glyphs are neither removed, copied nor added here.
    setEditFlags(0);
    m_columnNames = {"numberOfContours", "xMin", "yMin", "xMax", "yMax"};
    createListItems();
    setRecord(data);
}

QZOVffUGLGlyfList::~QZOVffUGLGlyfList()
{
    releaseGlyph();
}

void QZOVffUGLGlyfList::releaseGlyph()
{
    // The structs below point into the glyph: they are re-pointed first.
    if (auto *s = qobject_cast<QZOVffOTFTabStruct *>(child("glyphData")))
        s->setRecord(nullptr);
    SfntFreeGlyf(&m_glyph);
}

void QZOVffUGLGlyfList::setRecord(UglGlyfData *data)
{
    releaseGlyph();
    m_data = data;
    uint32_t n = 0;
    if (data && data->loca && data->loca->count > 0)
        n = data->loca->count - 1;
    setCount(n);
}

void QZOVffUGLGlyfList::createListItems()
{
    makeValues(this, {{"numberOfContours", 6, false}, {"xMin", 6, false}, {"yMin", 6, false}, {"xMax", 6, false},
                      {"yMax", 6, false}});
}

bool QZOVffUGLGlyfList::loadItem(uint32_t n)
{
    if (!m_data || !m_data->loca || n >= count())
        return false;
    releaseGlyph();
    const uint32_t *offsets = m_data->loca->offsets;
    uint32_t length = 0;
    const uint8_t *bytes = nullptr;
    // An empty glyph has no bytes; one of 10 bytes or fewer is only a header.
    if (offsets[n + 1] > offsets[n] && offsets[n + 1] <= m_data->length) {
        length = offsets[n + 1] - offsets[n];
        bytes = m_data->glyf + offsets[n];
    }
    if (bytes) {
        if (const SfntStatus rc = SfntExtIntGlyf(&m_glyph, bytes, length)) {
            postMessage(tr("[ERROR] SfntExtIntGlyf() failed with error code %1.\nGlyph %2 of node %3.")
                            .arg(rc)
                            .arg(n)
                            .arg(QString::fromUtf8(nodePath())));
            SfntFreeGlyf(&m_glyph);
        }
    }
    beginChildUpdate();
    keepIntValue("numberOfContours", 6, m_glyph.numberOfContours, 1);
    keepIntValue("xMin", 6, m_glyph.xMin, 1);
    keepIntValue("yMin", 6, m_glyph.yMin, 1);
    keepIntValue("xMax", 6, m_glyph.xMax, 1);
    keepIntValue("yMax", 6, m_glyph.yMax, 1);
    QZOVffNode *current = child("glyphData");
    if (m_glyph.data && m_glyph.numberOfContours < 0) {
        auto *s = QZOVff::create<QZOVffGlyfCompositeStruct>(current, this);
        s->setRecord(m_glyph.data);
        addChild(s);
    } else if (m_glyph.data) {
        auto *s = QZOVff::create<QZOVffGlyfSimpleStruct>(current, this);
        s->setRecord(m_glyph.data);
        addChild(s);
    } else {
        delete current;
    }
    endChildUpdate();
    return true;
}

void QZOVffUGLGlyfList::storeItem()
{
    if (QZOVffNode *s = child("glyphData"))
        s->storeChildren();
    releaseGlyph();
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
