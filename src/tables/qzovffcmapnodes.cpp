/*
 * Shows a decoded 'cmap' table as a tree of nodes: a header, a list of subtables and, for the
 * current subtable, its list of code-to-glyph mappings. The table node owns the CmapTable record
 * and passes it to the header and the subtable list, and loading a subtable points the mapping
 * list at that element of the subtable array. Edits travel back through storeChildren and
 * storeItem into the same record, from which encode makes the table bytes. Because the mapping
 * list borrows a pointer into the array, code that replaces or reorders the array must detach it
 * afterwards. Pasting, removing and sorting also keep numTables and the list's own count in step.
 */
#include "qzovffcmapnodes.h"

#include "nodepath.h"
#include "qzovclipboard.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"
#include "sfntcause.h"
#include "sfntnum.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace {

const uint32_t kRecordSize = 32; // one subtable in a clipboard block
// Code (4 bytes), selector (4), glyph (2) and two bytes left zero.
const uint32_t kMappingSize = 12;

// Orders by code, then selector, then glyph. The 32-bit fields are compared rather than subtracted
// because their difference may not fit an int; two 16-bit glyph numbers can be subtracted without
// overflow.
int compareMappings(const void *a, const void *b)
{
    auto *x = static_cast<const CmapMapping *>(a), *y = static_cast<const CmapMapping *>(b);
    if (x->code != y->code)
        return x->code < y->code ? -1 : 1;
    if (x->selector != y->selector)
        return x->selector < y->selector ? -1 : 1;
    return int(x->glyph) - int(y->glyph);
}

// The mapping list of a subtable as member 0.
dynArray *mappingAccess(void *owner, int index, dynArray *d, int mode)
{
    auto *s = static_cast<CmapSubtable *>(owner);
    if (!s || index != 0 || !d)
        return nullptr;
    // On write the record takes over the array held by the dynArray, and its capacity is cut to
    // the count.
    if (mode & DYNARRAY_WRITE) {
        s->mappings.count = s->mappings.capacity = d->count;
        s->mappings.entries = static_cast<CmapMapping *>(d->data);
        return d;
    }
    // Reading for a load reports zero elements whatever the record holds; other reads report the
    // real count.
    return dynArrayInit(mode == DYNARRAY_READ_FOR_LOAD ? 0 : s->mappings.count, s->mappings.entries,
                        sizeof(CmapMapping), nullptr, compareMappings, nullptr, d);
}

// When the glyph count is unknown or not positive, the result is 0xFFFFFFFF, which is above any
// 16-bit glyph number and so excludes none.
uint32_t glyphCountOf(QZOVffNode *node)
{
    bool ok = false;
    const int n = QZOVffOTF::numGlyphsOf(node, &ok, 0);
    return ok && n > 0 ? uint32_t(n) : 0xFFFFFFFFu;
}

// Reuses the child of that name if there is one, resetting its type, value and flags, since the
// same name can need another type after the subtable's format changes. It is added to the parent
// again so that it counts as part of the current child update.
QZOVffValue *keepValue(QZOVffNode *parent, const char *name, int type, int value, bool hex, int access)
{
    if (QZOVffValue *v = parent->findValueChild(name)) {
        v->setValueType(type);
        v->setInt(value);
        v->setHexMode(hex);
        v->setAccessFlags(access);
        parent->addChild(v);
        return v;
    }
    return new QZOVffValue(parent, type, value, hex, name, access);
}

// Writes the low n bytes of v, lowest first, whatever the host's byte order: 0x0104 with n = 2
// gives 04 01.
void putLE(uint8_t *p, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// The inverse of putLE: it starts at the last byte, so 04 01 becomes 0x01, then 0x0104.
uint32_t getLE(const uint8_t *p, int n)
{
    uint32_t v = 0;
    for (int i = n; i-- > 0;)
        v = (v << 8) | p[i];
    return v;
}

// The subtable with a fresh copy of its mappings; raw bytes copied too.
bool copySubtable(const CmapSubtable &from, CmapSubtable *to)
{
    *to = from;
    // The struct assignment has copied the source's pointers. They are cleared before anything can
    // fail, so that the copy never shares memory with the source.
    to->raw = nullptr;
    to->mappings = CmapMappingList{};
    if (from.raw && from.rawLength) {
        to->raw = static_cast<uint8_t *>(malloc(from.rawLength));
        if (!to->raw)
            return false;
        memcpy(to->raw, from.raw, from.rawLength);
    }
    if (SfntCmapCopyMappings(&from.mappings, &to->mappings)) {
        // The caller releases only finished copies, so a half-made one has to give back its raw
        // bytes here.
        free(to->raw);
        to->raw = nullptr;
        return false;
    }
    return true;
}

// Releases what the first n elements own, then the array; a null array is accepted. Callers pass
// the number of completed elements, not the allocated size.
void freeSubtables(CmapSubtable *subs, uint32_t n)
{
    for (uint32_t i = 0; subs && i < n; ++i) {
        free(subs[i].raw);
        ttcmapUvsFreeCodeGidList(&subs[i].mappings);
    }
    free(subs);
}

// Installs a new subtable array in place of the old one.
void install(CmapTable *t, CmapSubtable *subs, uint32_t n)
{
    // The old lists are freed while the table still points at them. The new array must therefore
    // share no mapping or raw pointer with the old one, which is why removeRange makes deep
    // copies.
    SfntFreeCmapSubtableLists(t);
    t->subtables = subs;
    t->numTables = uint16_t(n);
}

} // namespace

// --- Table node

QZOVffCmapNode::QZOVffCmapNode(QZOVffNode *parent, int accessFlags) : QZOVffOTFTabNode(parent, "cmap", accessFlags)
{
    setTag(SfntStringToTag("cmap"));
    setEditFlags(editFlags() | EditRemove);
}

QZOVffCmapNode::~QZOVffCmapNode()
{
    QZOVffCmapNode::freeRecord();
    SfntFreeCmapSubtables(&m_raw);
}

void QZOVffCmapNode::loadChildren()
{
    QZOVffOTFTabNode::loadChildren();
    beginChildUpdate();
    if (m_record) {
        keepRecordChild<QZOVffCmapHeaderStruct>("Header", m_record);
        keepRecordChild<QZOVffCmapSubList>("List", m_record);
    }
    endChildUpdate();
}

void QZOVffCmapNode::setChanged(const QByteArray &path)
{
    QZOVffOTFTabNode::setChanged(path);
    // The next store encodes, then shows the table as written.
    setStructureState(1);
}

// A partial result is reported as a warning but returned as 0, so the entries that could be
// decoded are kept. Any other status goes to the caller unchanged.
uint16_t QZOVffCmapNode::decode(const uint8_t *bytes, uint32_t count)
{
    freeRecord();
    const SfntStatus st = SfntExtIntCmap(bytes, &m_record, count);
    if (st == SFNT_WARN_CMAP_PARTIAL) {
        postMessage(tr("[WARNING] Left out some 'cmap' table entries with GIDs > 65534."), true);
        return 0;
    }
    return st;
}

uint16_t QZOVffCmapNode::encode(uint8_t **bytes, uint32_t *count)
{
    if (encodesNothing(m_record, bytes, count))
        return 0;
    // The limit comes from the font's present glyph count, not from the 'cmap' table, so it is
    // refreshed before each encoding.
    m_record->glyphLimit = glyphCountOf(this);
    return SfntIntExtCmap(m_record, bytes, count);
}

void QZOVffCmapNode::freeRecord()
{
    SfntFreeCmap(&m_record);
}

// Stores pending edits, then decodes the table's encoded form into m_raw. The node owns the
// result: the next call replaces it and the destructor frees it, so callers must not keep the
// pointer. A failed decode releases whatever was produced.
CmapRawTable *QZOVffCmapNode::rawSubtables()
{
    SfntFreeCmapSubtables(&m_raw);
    // Only the children: the table's own store would write the directory.
    QZOVffNode::storeChildren();
    loadChildren();
    if (decodeEncoded(SfntExtIntCmapSubtables, &m_raw))
        SfntFreeCmapSubtables(&m_raw);
    return m_raw;
}

// --- Header

QZOVffCmapHeaderStruct::QZOVffCmapHeaderStruct(CmapTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabStruct(parent, "Header", accessFlags), m_record(record)
{
}

void QZOVffCmapHeaderStruct::loadChildren()
{
    beginChildUpdate();
    if (m_record) {
        addIntValue("version", 10, uint16_t(m_record->version), true, 1);
        addIntValue("NumTables", 10, m_record->numTables, false, 1);
    }
    endChildUpdate();
}

void QZOVffCmapHeaderStruct::storeChildren()
{
    if (!m_record)
        return;
    QZOVff::moveValue(&m_record->version, findValueChild("version"), 2);
    // This writes the subtable count from the value node back into the record. The value must
    // match the subtable array, as loops over the array are bounded by numTables; setChanged of
    // the subtable list updates it.
    QZOVff::moveValue(&m_record->numTables, findValueChild("NumTables"), 2);
}

void QZOVffCmapHeaderStruct::setRecord(void *record)
{
    m_record = static_cast<CmapTable *>(record);
    markUnloaded();
}

// --- Subtable list

QZOVffCmapSubList::QZOVffCmapSubList(CmapTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "List", accessFlags), m_record(nullptr)
{
    m_columnNames = {"platformID", "encodingID", "format", "length", "languageID", "GlyphMapping"};
    // The record is set through setRecord, not the initializer, so that the count and the child
    // nodes are made along with it.
    setRecord(record);
}

void QZOVffCmapSubList::setRecord(CmapTable *record)
{
    m_record = record;
    setCount(record ? record->numTables : 0);
    // The children must exist before detachMappings runs, because it looks up the mapping list by
    // name.
    createListItems();
    detachMappings();
}

void QZOVffCmapSubList::detachMappings()
{
    // The mapping list points into the subtable array; after the array is
    // replaced or reordered it waits for the next loadItem.
    if (auto *codes = QZOVff::find<QZOVffCmapCodeList>(this, "GlyphMapping"))
        codes->setRecord(nullptr);
}

void QZOVffCmapSubList::createListItems()
{
    // The values and the mapping list are kept across items.
    if (!findValueChild("platformID")) {
        new QZOVffValue(this, 10, 0, false, "platformID", 0);
        new QZOVffValue(this, 10, 0, false, "encodingID", 0);
        new QZOVffValue(this, 10, 0, false, "format", 0);
        new QZOVffValue(this, 17, 0, false, "length", 1);
        new QZOVffValue(this, 17, 0, false, "languageID", 0);
    }
    if (!QZOVff::find<QZOVffCmapCodeList>(this, "GlyphMapping"))
        new QZOVffCmapCodeList(nullptr, this, 0);
}

// Fills the shared value nodes from subtable n and aims the mapping list at that element. The
// element's address holds only until the array is next replaced or reordered.
bool QZOVffCmapSubList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->subtables || n >= m_record->numTables)
        return false;
    CmapSubtable &s = m_record->subtables[n];
    beginChildUpdate();
    keepValue(this, "platformID", 10, s.platformID, false, 0);
    keepValue(this, "encodingID", 10, s.encodingID, false, 0);
    keepValue(this, "format", 10, s.format, false, 0);
    keepValue(this, "length", 17, int(s.length), false, 1);
    // The 32-bit fields pass through int and are cast back in storeItem, so 0xFFFFFFFF is held as
    // -1 and stored as 0xFFFFFFFF again.
    keepValue(this, "languageID", 17, int(s.language), false, 0);
    keepRecordChild<QZOVffCmapCodeList>("GlyphMapping", &s);
    endChildUpdate();
    return true;
}

// Writes the value nodes to the current subtable; a missing child leaves its field as it was. The
// mapping list then stores its own current item, which does nothing while it is detached.
void QZOVffCmapSubList::storeItem()
{
    const int n = currentIndex();
    if (!m_record || !m_record->subtables || n < 0 || n >= m_record->numTables)
        return;
    CmapSubtable &s = m_record->subtables[n];
    s.platformID = uint16_t(childIntValue("platformID", s.platformID));
    s.encodingID = uint16_t(childIntValue("encodingID", s.encodingID));
    s.format = uint16_t(childIntValue("format", s.format));
    s.length = uint32_t(childIntValue("length", int(s.length)));
    s.language = uint32_t(childIntValue("languageID", int(s.language)));
    if (auto *codes = QZOVff::find<QZOVffCmapCodeList>(this, "GlyphMapping"))
        codes->storeChildren();
}

// Reacts to two kinds of change. A change inside a subtable, such as a path holding "cmap/List#2",
// recomputes the length of subtable 2; a change of the list itself copies its count to the
// header's NumTables.
void QZOVffCmapSubList::setChanged(const QByteArray &path)
{
    static const QRegularExpression item(QStringLiteral("cmap/List#([0-9]+)"));
    const QRegularExpressionMatch m = item.match(QString::fromLatin1(path));
    // A change of the length value is left out, as the result of this computation is no reason to
    // compute it again.
    if (nodePathLastName(path) != "length" && m.hasMatch()) {
        const int n = m.captured(1).toInt();
        // The length is worked out from the record, so edits still held in the value nodes must be
        // stored first.
        storeChildren();
        uint32_t length = 0;
        // Starting from an error status sends a null record into the error branch below.
        SfntStatus st = SFNT_INVALID;
        SfntClearCause();
        if (m_record) {
            m_record->glyphLimit = glyphCountOf(this);
            st = SfntCmapSubtblLength(m_record, n, &length);
        }
        if (QZOVffValue *v = findValueChild("length")) {
            if (st) {
                v->changeInt(0);
                postMessage(tr("[ERROR] SfntCmapSubtblLength() failed with error code %1.").arg(int(st)), true);
                postCause();
            } else if (n == currentIndex()) {
                // The length node shows only the current subtable, so a result for another index
                // must not be put there.
                v->changeInt(int(length));
            }
        }
    } else if (path == nodePath() || path == basePath()) {
        if (QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0))
            font->setIntValue("cmap/Header/NumTables", int(count()), true);
    }
    QZOVffOTFTabList::setChanged(path);
}

// Builds a new array without the range and installs it only when every copy has succeeded, so
// running out of memory leaves the table as it was.
bool QZOVffCmapSubList::removeRange(uint32_t first, uint32_t last)
{
    if (!m_record || (!m_record->subtables && m_record->numTables) || first >= m_record->numTables) {
        postMessage(tr("[ERROR] Cannot remove cmap subtable range [%1 - %2].").arg(first).arg(last), true);
        return false;
    }
    const uint32_t n = m_record->numTables;
    // With 5 subtables, removing 1 to 2 keeps 1 + (5 - 2 - 1) = 3. A last index past the end, such
    // as 9, keeps just the first one; testing it first stops the unsigned subtraction from
    // wrapping.
    const uint32_t kept = last < n ? first + (n - last - 1) : first;
    // At least one element is requested because calloc may return null for size zero, which would
    // look like a lack of memory.
    auto *subs = static_cast<CmapSubtable *>(calloc(kept ? kept : 1, sizeof(CmapSubtable)));
    bool ok = subs != nullptr;
    uint32_t made = 0;
    for (uint32_t i = 0; ok && i < n; ++i) {
        if (i >= first && i <= last)
            continue;
        ok = copySubtable(m_record->subtables[i], &subs[made]);
        if (ok)
            ++made;
    }
    if (!ok) {
        freeSubtables(subs, made);
        postMessage(tr("[ERROR] Not enough memory to remove cmap subtables."), true);
        return false;
    }
    install(m_record, subs, kept);
    setCount(kept);
    detachMappings();
    return true;
}

// Writes one block: a 32-byte record per subtable, then all their mappings in the same order. Each
// record holds the offset of its mappings from the start of the block. Raw bytes are not included.
bool QZOVffCmapSubList::copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last)
{
    if (!clip || !m_record || (!m_record->subtables && m_record->numTables) || first >= m_record->numTables)
        return false;
    last = std::min<uint32_t>(last, m_record->numTables - 1u);
    const uint32_t k = last - first + 1;
    // The size is summed in 64 bits and then limited to the int range, since setBlock is given the
    // size as an int.
    uint64_t size = uint64_t(kRecordSize) * k;
    for (uint32_t i = first; i <= last; ++i)
        size += uint64_t(kMappingSize) * m_record->subtables[i].mappings.count;
    if (size > 0x7FFFFFFF) {
        postMessage(tr("[ERROR] Not enough memory to copy cmap subtables."), true);
        return false;
    }
    QByteArray block;
    block.resize(qsizetype(size));
    if (block.size() != qsizetype(size)) {
        postMessage(tr("[ERROR] Not enough memory to copy cmap subtables."), true);
        return false;
    }
    // Zeroing gives the bytes that no field covers a defined value, such as record bytes 6 to 7
    // and 16 to 19.
    block.fill('\0');
    auto *p = reinterpret_cast<uint8_t *>(block.data());
    // For two subtables with 3 and 2 mappings, the first list starts at 64, the second at 64 + 36
    // = 100, and the block ends at 124.
    uint32_t at = kRecordSize * k;
    for (uint32_t i = first; i <= last; ++i) {
        const CmapSubtable &s = m_record->subtables[i];
        uint8_t *r = p + kRecordSize * (i - first);
        putLE(r, s.platformID, 2);
        putLE(r + 2, s.encodingID, 2);
        putLE(r + 4, s.format, 2);
        putLE(r + 8, s.language, 4);
        putLE(r + 12, s.length, 4);
        // The count is written at offsets 20 and 24; pasting reads it from 20.
        putLE(r + 20, s.mappings.count, 4);
        putLE(r + 24, s.mappings.count, 4);
        putLE(r + 28, at, 4);
        for (uint32_t m = 0; m < s.mappings.count; ++m, at += kMappingSize) {
            putLE(p + at, s.mappings.entries[m].code, 4);
            putLE(p + at + 4, s.mappings.entries[m].selector, 4);
            putLE(p + at + 8, s.mappings.entries[m].glyph, 2);
        }
    }
    clip->setBlock(block.constData(), int(block.size()), basePath().constData(), -1);
    return true;
}

// Checks the whole block before allocating, then inserts its subtables before the selection's
// first item, or at the front without a selection. A failure leaves the table unchanged.
bool QZOVffCmapSubList::pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    if (!m_record || (!m_record->subtables && m_record->numTables)) {
        postMessage(tr("[ERROR] Invalid internal data when pasting clipboard data."), true);
        return false;
    }
    const char *data = nullptr;
    int size = 0;
    if (clip)
        clip->lastBlock(&data, &size);
    const auto *p = reinterpret_cast<const uint8_t *>(data);
    // The block has no record count of its own. Mappings start right after the records, so the
    // first record's mapping offset gives it: 64 / 32 = 2 subtables. An offset of 0 gives none and
    // is refused below.
    const uint32_t first = p && size >= int(kRecordSize) ? getLE(p + 28, 4) : 1;
    bool fits = p && size >= int(kRecordSize) && first % kRecordSize == 0 && first <= uint32_t(size);
    const uint32_t k = fits ? first / kRecordSize : 0;
    // Every record's mappings must lie inside the block.
    for (uint32_t i = 0; fits && i < k; ++i) {
        const uint8_t *r = p + kRecordSize * i;
        // These are 64-bit so that the product cannot wrap: a count of 357913942 times 12 would
        // come out as 8 in 32 bits and seem to fit.
        const uint64_t count = getLE(r + 20, 4), at = getLE(r + 28, 4);
        fits = at >= first && at + count * kMappingSize <= uint64_t(size);
    }
    // The total must fit the 16-bit numTables.
    if (!fits || k == 0 || uint64_t(m_record->numTables) + k > 0xFFFF) {
        postMessage(tr("[ERROR] Clipboard data \"%1\" do not match target \"%2\".")
                        .arg(QString::fromLatin1(clip ? clip->lastName() : ""), QString::fromLatin1(nodePath())),
                    true);
        return false;
    }
    const uint32_t n = m_record->numTables;
    const uint32_t at = std::min<uint32_t>(sel.hasRange() ? uint32_t(sel.first()) : 0, n);
    auto *subs = static_cast<CmapSubtable *>(calloc(n + k, sizeof(CmapSubtable)));
    bool ok = subs != nullptr;
    uint32_t made = 0;
    for (uint32_t i = 0; ok && i < k; ++i) {
        const uint8_t *r = p + kRecordSize * i;
        CmapSubtable &s = subs[at + i];
        s.platformID = uint16_t(getLE(r, 2));
        s.encodingID = uint16_t(getLE(r + 2, 2));
        s.format = uint16_t(getLE(r + 4, 2));
        s.language = getLE(r + 8, 4);
        s.length = getLE(r + 12, 4);
        const uint32_t count = getLE(r + 20, 4), from = getLE(r + 28, 4);
        if (count) {
            s.mappings.entries = static_cast<CmapMapping *>(calloc(count, sizeof(CmapMapping)));
            ok = s.mappings.entries != nullptr;
            for (uint32_t m = 0; ok && m < count; ++m) {
                const uint8_t *e = p + from + kMappingSize * m;
                s.mappings.entries[m] = CmapMapping{getLE(e, 4), getLE(e + 4, 4), uint16_t(getLE(e + 8, 2)), 0};
            }
            s.mappings.count = s.mappings.capacity = ok ? count : 0;
        }
        // A subtable whose allocation failed is counted too; its mapping count was set to 0 just
        // above.
        made = i + 1;
    }
    if (!ok) {
        // Pasted subtables have no raw bytes, so only their mapping lists need releasing.
        for (uint32_t i = 0; subs && i < made; ++i)
            ttcmapUvsFreeCodeGidList(&subs[at + i].mappings);
        free(subs);
        postMessage(tr("[ERROR] Not enough memory to paste cmap subtables."), true);
        return false;
    }
    // The old subtables move over whole; their lists now belong to the new array.
    for (uint32_t i = 0; i < n; ++i)
        subs[i < at ? i : i + k] = m_record->subtables[i];
    // Only the array is freed. Using install here would also free the lists that have just been
    // moved.
    free(m_record->subtables);
    m_record->subtables = subs;
    m_record->numTables = uint16_t(n + k);
    setCount(n + k);
    detachMappings();
    return true;
}

// Replaces the table's content with a single subtable without mappings: Windows platform, Unicode
// BMP encoding, format 4.
bool QZOVffCmapSubList::createItem()
{
    if (!m_record) {
        postMessage(tr("[ERROR] Invalid data pointer when creating initial cmap subtable."), true);
        return false;
    }
    auto *subs = static_cast<CmapSubtable *>(calloc(1, sizeof(CmapSubtable)));
    if (!subs) {
        postMessage(tr("[ERROR] Not enough memory to create initial cmap subtable."), true);
        return false;
    }
    subs->platformID = 3;
    subs->encodingID = 1;
    subs->format = 4;
    install(m_record, subs, 1);
    setCount(1);
    detachMappings();
    return true;
}

// From level 3 the subtables are sorted by platform, encoding and language; from level 4, those
// repeating a key are dropped as well. From level 1 the list's count is taken from the record
// again.
void QZOVffCmapSubList::fixup(int level)
{
    if (m_record && m_record->subtables && level >= 3) {
        CmapSubtable *s = m_record->subtables;
        const uint32_t n = m_record->numTables;
        auto key = [](const CmapSubtable &x) { return std::make_tuple(x.platformID, x.encodingID, x.language); };
        // A stable sort keeps subtables with equal keys in their former order, so the pass below
        // retains the one that came first.
        std::stable_sort(s, s + n, [&](const CmapSubtable &a, const CmapSubtable &b) { return key(a) < key(b); });
        if (level >= 4) {
            uint32_t kept = 0;
            for (uint32_t i = 0; i < n; ++i) {
                // Equal keys are neighbours after the sort, so comparing with the last kept one is
                // enough. Keys A, A, B leave A and B, with kept = 2.
                if (kept && key(s[kept - 1]) == key(s[i])) {
                    free(s[i].raw);
                    ttcmapUvsFreeCodeGidList(&s[i].mappings);
                    continue;
                }
                s[kept++] = s[i];
            }
            // Slots past the new count still hold old pointers, some of them freed; the lower
            // count is what keeps them from being used.
            m_record->numTables = uint16_t(kept);
        }
        setCount(m_record->numTables);
        detachMappings();
    }
    if (level >= 1)
        setCount(m_record ? m_record->numTables : 0);
    QZOVffOTFTabList::fixup(level);
}

// Reads the value node rather than the record, so a format edit that is not yet stored already
// counts.
int QZOVffCmapSubList::currentFormat(bool *ok)
{
    QZOVffValue *v = hasCurrentItem() ? findValueChild("format") : nullptr;
    *ok = v != nullptr;
    return v ? v->intValue() : 0;
}

// Falls back to 4 when no subtable is current; variationType falls back to 0.
int QZOVffCmapSubList::codeType()
{
    bool ok = false;
    const int f = currentFormat(&ok);
    return ok ? SfntCmapFormatCodeType(uint16_t(f)) : 4;
}

int QZOVffCmapSubList::variationType()
{
    bool ok = false;
    const int f = currentFormat(&ok);
    return ok ? SfntCmapFormatVariationType(uint16_t(f)) : 0;
}

// Returns a copy of the current subtable's mappings that the caller owns, with pending edits
// stored first. If there is no current subtable or the copy fails, it returns null with a count of
// 0.
CmapMapping *QZOVffCmapSubList::currentMappings(uint32_t *count)
{
    *count = 0;
    storeChildren();
    const int n = currentIndex();
    if (!m_record || !m_record->subtables || n < 0 || n >= m_record->numTables)
        return nullptr;
    CmapMappingList copy{};
    if (SfntCmapCopyMappings(&m_record->subtables[n].mappings, &copy))
        return nullptr;
    *count = copy.count;
    return copy.entries;
}

// --- Mapping list

QZOVffCmapCodeList::QZOVffCmapCodeList(CmapSubtable *subtable, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "GlyphMapping", accessFlags), m_subtable(nullptr)
{
    setRecord(subtable);
}

// The subtable is borrowed, not owned; null empties the list. The columns are rebuilt because they
// depend on the subtable's format.
void QZOVffCmapCodeList::setRecord(CmapSubtable *subtable)
{
    m_subtable = subtable;
    setCount(subtable ? subtable->mappings.count : 0);
    createListItems();
}

namespace {

struct CodeLayout {
    int codeType;
    int gidType;
    int access;
    bool variation;
};

// Chooses value types and access by subtable format. A missing subtable gives -1, which matches no
// case, so it gets the same default as an unlisted format. Format 14 alone has a variation
// selector.
CodeLayout layoutOf(const CmapSubtable *s)
{
    const int f = s ? s->format : -1;
    CodeLayout l{17, 10, 1, false};
    switch (f) {
    case 0:
        l = {5, 5, 2, false};
        break;
    case 2:
    case 4:
    case 6:
        l = {10, 10, 2, false};
        break;
    case 12:
        l = {17, 10, 2, false};
        break;
    case 14:
        l = {12, 10, 2, true};
        break;
    default:
        break;
    }
    return l;
}

} // namespace

// Sets up the columns and values for the subtable's format. Values start at 0 and get their
// content in loadItem.
void QZOVffCmapCodeList::createListItems()
{
    const CodeLayout l = layoutOf(m_subtable);
    m_columnNames = l.variation ? std::vector<std::string>{"Code", "varSelector", "GID"}
                                : std::vector<std::string>{"Code", "GID"};
    beginChildUpdate();
    keepValue(this, "Code", l.codeType, 0, true, l.access);
    if (l.variation)
        keepValue(this, "varSelector", 12, 0, true, l.access);
    keepValue(this, "GID", l.gidType, 0, false, l.access);
    endChildUpdate();
}

bool QZOVffCmapCodeList::loadItem(uint32_t n)
{
    if (!m_subtable || !m_subtable->mappings.entries || n >= m_subtable->mappings.count)
        return false;
    const CmapMapping &m = m_subtable->mappings.entries[n];
    if (QZOVffValue *v = findValueChild("Code"))
        v->setInt(int(m.code));
    if (QZOVffValue *v = findValueChild("varSelector"))
        v->setInt(int(m.selector));
    if (QZOVffValue *v = findValueChild("GID"))
        v->setInt(m.glyph);
    return true;
}

void QZOVffCmapCodeList::storeItem()
{
    const int n = currentIndex();
    if (!m_subtable || !m_subtable->mappings.entries || n < 0 || uint32_t(n) >= m_subtable->mappings.count)
        return;
    CmapMapping &m = m_subtable->mappings.entries[n];
    m.code = uint32_t(childIntValue("Code", int(m.code)));
    // Without a selector node the record keeps its selector, so storing an item of another format
    // does not clear it.
    if (findValueChild("varSelector"))
        m.selector = uint32_t(childIntValue("varSelector", int(m.selector)));
    m.glyph = uint16_t(childIntValue("GID", m.glyph));
}

// Brings capacity and the list's count back in line with the record after an operation that may
// have replaced the mapping array. Callers run it whether or not the operation succeeded.
void QZOVffCmapCodeList::afterChange()
{
    if (m_subtable)
        m_subtable->mappings.capacity = m_subtable->mappings.count;
    setCount(m_subtable ? m_subtable->mappings.count : 0);
}

bool QZOVffCmapCodeList::removeRange(uint32_t first, uint32_t last)
{
    const bool ok = removeRangeChecked(first, last, m_subtable, 0, mappingAccess);
    afterChange();
    return ok;
}

bool QZOVffCmapCodeList::copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last)
{
    return copyRangeChecked(clip, first, last, m_subtable, 0, mappingAccess);
}

bool QZOVffCmapCodeList::pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    const bool ok = pasteClipboardChecked(clip, sel, m_subtable, 0, mappingAccess);
    afterChange();
    return ok;
}

bool QZOVffCmapCodeList::createItem()
{
    const bool ok = createInitialItemChecked(m_subtable, 0, mappingAccess);
    afterChange();
    return ok;
}

// Level 2 is treated as 4 here and in the base class call, so it normalizes the mappings. Level 3
// only sorts them by code, selector and glyph, and level 1 only refreshes the count.
void QZOVffCmapCodeList::fixup(int level)
{
    if (level == 2)
        level = 4;
    if (m_subtable && m_subtable->mappings.entries) {
        CmapMappingList &l = m_subtable->mappings;
        if (level == 3 && l.count > 1)
            qsort(l.entries, l.count, sizeof(CmapMapping), compareMappings);
        if (level >= 4)
            SfntCmapNormalizeMappings(&l, glyphCountOf(this), m_subtable->format);
    }
    if (level >= 1)
        setCount(m_subtable ? m_subtable->mappings.count : 0);
    QZOVffOTFTabList::fixup(level);
}

// The pointer returned leads into the subtable itself, so it must not be freed and is good only
// while the mapping array stays in place. An empty list gives null. The count call is qualified
// because the parameter hides the method's name.
const CmapMapping *QZOVffCmapCodeList::codeRecords(uint32_t *count) const
{
    *count = QZOVffList::count();
    return m_subtable && *count ? m_subtable->mappings.entries : nullptr;
}
