/*
 * Presents the 'kern' table as a tree: a header, a list of subtables and, in version 0 tables, a
 * list of kerning pairs inside it. The table node owns the record; the lists edit its arrays in
 * place, and the pair list points at the one subtable last loaded. Operations that replace or
 * reorder the subtable array must therefore detach the pair list, which stays empty until the next
 * loadItem(). Removing and pasting build the new memory first and swap it in only on success, so a
 * failed allocation leaves the table as it was.
 */
#include "qzovffkernnodes.h"

#include "qzovclipboard.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffselection.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"
#include "sfntnum.h"
#include "zovalloc.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One subtable in a clipboard block, in native byte order; the block starts
// with the table version (2 bytes), then one record per subtable, then the
// subtables' data in order.
struct KernClipRecord {
    uint16_t version;
    // The two pads fill the places where alignment would leave gaps, so no undefined bytes reach
    // the clipboard.
    uint16_t pad0;
    uint32_t length;
    uint16_t format;
    uint16_t coverage;
    uint16_t tupleIndex;
    uint16_t pad1;
    uint32_t dataOffset; // from the start of the block
};
// The struct is copied to and from the block as raw bytes, so its layout is the clipboard format.
// A changed field should stop the build here.
static_assert(sizeof(KernClipRecord) == 20 && offsetof(KernClipRecord, dataOffset) == 16);

const uint32_t kClipVersionSize = 2;
const uint32_t kPairSize = sizeof(KernPair);
// The pair count is stored in 16 bits, which caps a subtable at 65535 pairs.
const uint32_t kMaxPairs = 0xFFFF;

// Pair data is handled as one run of bytes, an 8-byte header and then 6 bytes a pair, so neither
// struct may gain padding.
static_assert(kPairSize == 6 && sizeof(KernFormat0Header) == 8);

// Copies the record out because the 2-byte version in front leaves the records misaligned for
// their 32-bit fields: record 0 starts at byte 2, record 1 at 22. The caller must know that the
// block reaches that far.
KernClipRecord clipRecordAt(const char *block, uint32_t i)
{
    KernClipRecord r;
    std::memcpy(&r, block + kClipVersionSize + sizeof(KernClipRecord) * i, sizeof r);
    return r;
}

// Frees what the subtables point to but not the array itself. Null data pointers do no harm, so a
// partly filled array can be passed.
void freeSubtableData(KernSubtable *subtables, uint32_t n)
{
    for (uint32_t i = 0; subtables && i < n; ++i)
        std::free(subtables[i].data);
}

// Skips names with no child, which lets loadItem() set every column although each table version
// has only some of them.
void setIntOf(QZOVffNode *node, const char *name, int value)
{
    if (QZOVffValue *v = node->findValueChild(name))
        v->setInt(value);
}

using SubtableCompare = int (*)(const void *, const void *);

// Sorting and duplicate removal must both use this order, since the latter relies on like
// subtables lying side by side.
SubtableCompare subtableOrder(uint16_t tableVersion)
{
    return tableVersion == 1 ? SfntKernSubtableCompareV1 : SfntKernSubtableCompareV0;
}

// 0 or 1; the header shows version 1 as the 32-bit 1.0.
uint16_t tableVersionOf(QZOVffNode *node)
{
    // The version is read from the header node because a pair list knows its subtable but not the
    // table around it. 65536, the 1.0 form, becomes 1; with no font node or no value the result is
    // 0.
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(node, 0);
    bool ok = false;
    const int version = font ? font->intValue("kern/Header/version", &ok) : 0;
    return ok && version != 0 ? 1 : 0;
}

} // namespace

// --- Table node

QZOVffKernNode::QZOVffKernNode(QZOVffNode *parent, int accessFlags) : QZOVffOTFTabNode(parent, "kern", accessFlags)
{
    setTag(SfntStringToTag("kern"));
    setEditFlags(editFlags() | EditRemove);
}

QZOVffKernNode::~QZOVffKernNode()
{
    SfntFreeKern(&m_record);
}

void QZOVffKernNode::loadChildren()
{
    QZOVffOTFTabNode::loadChildren();
    beginChildUpdate();
    // Both children get the node's own record and do not own it.
    if (m_record) {
        keepRecordChild<QZOVffKernHeaderStruct>("Header", m_record);
        keepRecordChild<QZOVffKernSubList>("List", m_record);
    }
    endChildUpdate();
}

uint16_t QZOVffKernNode::decode(const uint8_t *bytes, uint32_t count)
{
    // The old record is freed before its pointer is overwritten.
    freeRecord();
    return SfntExtIntKern(bytes, count, &m_record);
}

uint16_t QZOVffKernNode::encode(uint8_t **bytes, uint32_t *count)
{
    if (encodesNothing(m_record, bytes, count))
        return 0;
    return SfntIntExtKern(m_record, bytes, count);
}

void QZOVffKernNode::freeRecord()
{
    SfntFreeKern(&m_record);
}

// --- Header

QZOVffKernHeaderStruct::QZOVffKernHeaderStruct(KernTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabStruct(parent, "Header", accessFlags), m_record(record)
{
}

// The version decides the width of both values. Version 1 is shown as a 32-bit number, 65536 when
// versionLow is 0. Another version gets a note and no values at all.
void QZOVffKernHeaderStruct::loadChildren()
{
    beginChildUpdate();
    if (m_record && m_record->version == 0) {
        addIntValue("version", 10, m_record->version, false, 1);
        addIntValue("nTables", 10, int(m_record->nTables), false, 1);
    } else if (m_record && m_record->version == 1) {
        addIntValue("version", 15, int(0x10000u + m_record->versionLow), false, 1);
        addIntValue("nTables", 17, int(m_record->nTables), false, 1);
    } else if (m_record) {
        postMessage(tr("[NOTE] 'kern' table version %1 not supported.").arg(m_record->version), true);
    }
    endChildUpdate();
}

void QZOVffKernHeaderStruct::storeChildren()
{
    // Every header value follows the record; nothing is written back.
}

void QZOVffKernHeaderStruct::setRecord(void *record)
{
    m_record = static_cast<KernTable *>(record);
    // The values shown belong to the old record, so they have to be loaded anew.
    markUnloaded();
}

// --- Subtable list

QZOVffKernSubList::QZOVffKernSubList(KernTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "List", accessFlags), m_record(nullptr)
{
    // The member starts as null and setRecord() does the rest, so columns, children and count are
    // set up in one place for new and replaced records alike.
    setRecord(record);
}

void QZOVffKernSubList::setRecord(KernTable *record)
{
    m_record = record;
    if (record && record->version == 0)
        m_columnNames = {"version", "length", "format", "coverage", "KerningPairs"};
    else if (record && record->version == 1)
        m_columnNames = {"length", "format", "coverage", "tupleIndex"};
    else
        m_columnNames.clear();
    // The children must exist before detachPairs() looks for the pair list; that call also sets
    // the row count.
    createListItems();
    detachPairs();
}

// Makes the value children that fit the table version, with -1 standing for no record or an
// unsupported version. The type of an existing "length" child tells which version the children
// were made for: going from version 0 to 1 finds type 10 where 17 is wanted, so they are all
// dropped and rebuilt.
void QZOVffKernSubList::createListItems()
{
    const int version = m_record && m_record->version <= 1 ? m_record->version : -1;
    // "length" is 16 bits in a version 0 table, 32 bits in a version 1 table.
    QZOVffValue *length = findValueChild("length");
    const bool otherVersion = length && length->valueType() != (version == 1 ? 17 : 10);
    if (version < 0 || otherVersion)
        unloadChildren();
    if (version == 0) {
        intValueChild("version", 10, 1);
        intValueChild("length", 10, 1);
    } else if (version == 1) {
        intValueChild("length", 17, 1);
    }
    if (version >= 0) {
        intValueChild("format", 5, 1);
        intValueChild("coverage", 10, 2);
    }
    if (version == 1)
        intValueChild("tupleIndex", 10, 1);
    // The pair list starts without a subtable; loadItem() gives it one.
    if (version == 0 && !QZOVff::find<QZOVffKernPairList>(this, "KerningPairs"))
        new QZOVffKernPairList(nullptr, this, 0);
}

// Copies subtable n into the value children and points the pair list at it. That pointer leads
// into the subtable array and is good only until the array is replaced or reordered.
bool QZOVffKernSubList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->subtables || n >= m_record->nTables)
        return false;
    KernSubtable &s = m_record->subtables[n];
    setIntOf(this, "version", s.version);
    setIntOf(this, "length", int(s.length));
    setIntOf(this, "format", s.format);
    setIntOf(this, "coverage", s.coverage);
    setIntOf(this, "tupleIndex", s.tupleIndex);
    if (m_record->version == 0)
        if (auto *pairs = QZOVff::find<QZOVffKernPairList>(this, "KerningPairs"))
            pairs->setRecord(&s);
    return true;
}

// Coverage is the only column written back; the others describe the stored data and are not taken
// from the values. The index is checked again because there may be no current row, or one beyond
// the end of the list.
void QZOVffKernSubList::storeItem()
{
    const int n = currentIndex();
    if (!m_record || !m_record->subtables || n < 0 || uint32_t(n) >= m_record->nTables)
        return;
    if (QZOVffValue *v = findValueChild("coverage"))
        m_record->subtables[n].coverage = uint16_t(v->intValue());
    if (auto *pairs = QZOVff::find<QZOVffKernPairList>(this, "KerningPairs"))
        pairs->storeChildren();
}

void QZOVffKernSubList::setChanged(const QByteArray &path)
{
    // These two paths mean the list as a whole and not one value in it, so the number of rows may
    // have changed and the header's nTables has to follow.
    if (path == nodePath() || path == basePath())
        if (QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0))
            font->setIntValue("kern/Header/nTables", int(count()), true);
    QZOVffOTFTabList::setChanged(path);
}

// Takes ownership of the new array and frees the old one, but not the data its subtables point to.
// The caller must have moved those pointers to the new array or freed them already. The pair list
// is detached last, when nTables holds the new count.
void QZOVffKernSubList::install(KernSubtable *subtables, uint32_t n)
{
    std::free(m_record->subtables);
    m_record->subtables = subtables;
    m_record->nTables = n;
    detachPairs();
}

void QZOVffKernSubList::detachPairs()
{
    // The pair list points into the array as it was until the next loadItem.
    if (auto *pairs = QZOVff::find<QZOVffKernPairList>(this, "KerningPairs"))
        pairs->setRecord(nullptr);
    // A missing array counts as no rows, whatever nTables says.
    setCount(m_record && m_record->subtables ? m_record->nTables : 0);
}

// Removes first to last inclusive, with last cut to the end of the list; first must not exceed
// last. With 5 subtables and the range 1 to 2, kept is 1 + (5 - 2 - 1) = 3: subtable 0 stays and 3
// and 4 move to places 1 and 2.
bool QZOVffKernSubList::removeRange(uint32_t first, uint32_t last)
{
    if (!m_record || (!m_record->subtables && m_record->nTables) || first >= m_record->nTables) {
        postMessage(tr("[ERROR] Cannot remove kern subtable range [%1 - %2].").arg(first).arg(last), true);
        return false;
    }
    const uint32_t n = m_record->nTables;
    last = std::min(last, n - 1);
    const uint32_t kept = first + (n - last - 1);
    // When nothing is kept, room for one subtable is still asked for, so that a null result can
    // only mean a lack of memory.
    auto *subs = static_cast<KernSubtable *>(ttCalloc(int(sizeof(KernSubtable) * (kept ? kept : 1))));
    if (!subs) {
        postMessage(tr("[ERROR] Not enough memory to remove kern subtables."), true);
        return false;
    }
    KernSubtable *old = m_record->subtables;
    std::copy(old, old + first, subs);
    std::copy(old + last + 1, old + n, subs + first);
    // Only the removed subtables lose their data; the others' pointers now live in the new array.
    freeSubtableData(old + first, last - first + 1);
    install(subs, kept);
    return true;
}

// Writes the range as one block: version, records, then the data. For two subtables the data
// starts at 2 + 2 * 20 = 42, which is the first record's dataOffset. The size is summed in 64 bits
// so that it cannot wrap before it is checked.
bool QZOVffKernSubList::copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last)
{
    if (!clip || !m_record || !m_record->subtables || first >= m_record->nTables)
        return false;
    last = std::min(last, m_record->nTables - 1);
    const uint16_t version = m_record->version;
    const uint32_t k = last - first + 1;
    uint64_t size = kClipVersionSize + uint64_t(sizeof(KernClipRecord)) * k;
    for (uint32_t i = first; i <= last; ++i)
        size += KernSubtableDataSize(&m_record->subtables[i], version);
    QByteArray block;
    // The clipboard takes an int size. A larger block is left empty here, and the size comparison
    // that follows then reports it.
    if (size <= 0x7FFFFFFF)
        block.resize(qsizetype(size));
    if (block.size() != qsizetype(size)) {
        postMessage(tr("[ERROR] Not enough memory to copy kern subtables."), true);
        return false;
    }
    block.fill('\0');
    char *p = block.data();
    std::memcpy(p, &version, kClipVersionSize);
    uint32_t at = uint32_t(kClipVersionSize + sizeof(KernClipRecord) * k);
    for (uint32_t i = first; i <= last; ++i) {
        const KernSubtable &s = m_record->subtables[i];
        const KernClipRecord r{s.version, 0, s.length, s.format, s.coverage, s.tupleIndex, 0, at};
        std::memcpy(p + kClipVersionSize + sizeof r * (i - first), &r, sizeof r);
        // Format 0 data is sized by its pairs: nothing behind them is read.
        const uint32_t dataSize = KernSubtableDataSize(&s, version);
        // A subtable without data may have a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (dataSize)
            std::memcpy(p + at, s.data, dataSize);
        at += dataSize;
    }
    clip->setBlock(block.constData(), int(block.size()), basePath().constData(), -1);
    return true;
}

// Inserts the copied subtables before the selection, or at the end if nothing is selected. The
// whole block is checked before anything is allocated, and the table changes only once all the new
// data has been copied.
bool QZOVffKernSubList::pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    if (!m_record || (!m_record->subtables && m_record->nTables)) {
        postMessage(tr("[ERROR] Invalid internal data when pasting clipboard data."), true);
        return false;
    }
    const char *data = nullptr;
    int size = 0;
    if (clip)
        clip->lastBlock(&data, &size);
    const uint32_t blockSize = data && size > 0 ? uint32_t(size) : 0;
    // 23 bytes are the least that can make sense: 2 for the version, 20 for one record and 1 of
    // data.
    const uint32_t firstData = blockSize >= 23 ? clipRecordAt(data, 0).dataOffset : 0;
    const uint32_t recordBytes = firstData >= kClipVersionSize ? firstData - kClipVersionSize : 0;
    // The block does not store its record count; it follows from where the data starts. A first
    // offset of 42 leaves 40 bytes of records, so k is 2.
    const uint32_t k = recordBytes / sizeof(KernClipRecord);
    // Every record's data must lie in the block, in order, and be as long as
    // the record says, so that the encoder never reads past it.
    bool fits = blockSize >= 23 && k > 0 && recordBytes % sizeof(KernClipRecord) == 0 && firstData <= blockSize;
    uint16_t version = 0;
    if (fits)
        std::memcpy(&version, data, kClipVersionSize);
    for (uint32_t i = 0; fits && i < k; ++i) {
        const KernClipRecord r = clipRecordAt(data, i);
        // A subtable's data runs up to the next one's offset, or to the end of the block for the
        // last.
        const uint32_t end = i + 1 < k ? clipRecordAt(data, i + 1).dataOffset : blockSize;
        fits = r.dataOffset >= firstData && r.dataOffset <= end && end <= blockSize;
        // Format 0 data must be exactly as long as the pair count in its first two bytes demands.
        // Other formats are checked against the record's length, which includes the subtable
        // header.
        if (fits && r.format == 0) {
            uint16_t nPairs = 0;
            if (end - r.dataOffset >= sizeof nPairs)
                std::memcpy(&nPairs, data + r.dataOffset, sizeof nPairs);
            fits = end - r.dataOffset == KernFormat0DataSize(nPairs);
        } else if (fits) {
            fits = uint64_t(r.length) == uint64_t(end - r.dataOffset) + KernSubtableHeaderSize(version);
        }
    }
    if (!fits) {
        postMessage(tr("[ERROR] Clipboard data \"%1\" do not match target \"%2\".")
                        .arg(QString::fromLatin1(clip ? clip->lastName() : ""), QString::fromLatin1(nodePath())),
                    true);
        return false;
    }
    // The size of a subtable header and the order of subtables depend on the table version, so
    // subtables are not carried from one version to the other.
    if (version != m_record->version) {
        postMessage(tr("[ERROR] Cannot copy version %1 subtables to version %2 kern table")
                        .arg(version)
                        .arg(m_record->version),
                    true);
        return false;
    }
    const uint32_t n = m_record->nTables;
    // With 3 subtables, a selection starting at 1 and 2 pasted, the new ones take places 1 and 2,
    // and the old 1 and 2 move to 3 and 4.
    const uint32_t at = sel.first() >= 0 ? std::min(uint32_t(sel.first()), n) : n;
    auto *subs = static_cast<KernSubtable *>(ttCalloc(int(sizeof(KernSubtable) * (uint64_t(n) + k))));
    bool ok = subs != nullptr;
    for (uint32_t i = 0; ok && i < k; ++i) {
        const KernClipRecord r = clipRecordAt(data, i);
        const uint32_t end = i + 1 < k ? clipRecordAt(data, i + 1).dataOffset : blockSize;
        KernSubtable &s = subs[at + i];
        // The data pointer is null until its own allocation succeeds, so the clean-up below can
        // free each slot.
        s = KernSubtable{r.version, r.length, r.format, r.coverage, r.tupleIndex, nullptr};
        s.data = static_cast<uint8_t *>(ttCalloc(int(end - r.dataOffset)));
        ok = s.data != nullptr;
        if (ok)
            std::memcpy(s.data, data + r.dataOffset, end - r.dataOffset);
    }
    if (!ok) {
        // Only the new slots are freed. Those the loop never reached must be null, which relies on
        // ttCalloc zeroing the array.
        if (subs)
            freeSubtableData(subs + at, k);
        std::free(subs);
        postMessage(tr("[ERROR] Not enough memory to paste kern subtables."), true);
        return false;
    }
    // The old subtables move over whole, their data with them.
    const KernSubtable *old = m_record->subtables;
    std::copy(old, old + at, subs);
    std::copy(old + at, old + n, subs + at + k);
    // The old array is freed here, but the data lives on through the pointers copied above.
    install(subs, n + k);
    return true;
}

// Leaves the table with exactly one subtable, of format 0 and without pairs. Subtables that were
// there before are freed, but only after both allocations have succeeded.
bool QZOVffKernSubList::createItem()
{
    if (!m_record) {
        postMessage(tr("[ERROR] Invalid data pointer when creating initial kern subtable."), true);
        return false;
    }
    auto *subs = static_cast<KernSubtable *>(ttCalloc(int(sizeof(KernSubtable))));
    auto *data = static_cast<uint8_t *>(ttCalloc(int(KernFormat0DataSize(0))));
    if (!subs || !data) {
        // One of the two may have succeeded, and freeing a null pointer does nothing.
        std::free(subs);
        std::free(data);
        postMessage(tr("[ERROR] Not enough memory to create initial kern subtable."), true);
        return false;
    }
    // The starting length and coverage both depend on the table version.
    const uint16_t version = m_record->version;
    *subs = KernSubtable{0, uint32_t(KernFormat0Length(version, 0)), 0,
                         uint16_t(version == 0 ? 1 : 0), 0, data};
    freeSubtableData(m_record->subtables, m_record->nTables);
    install(subs, 1);
    return true;
}

// Needs a sorted array. Each subtable is compared with all those kept from its run, meaning
// neighbours the order calls equal, because copies need not be adjacent. For A, A2, A, B, where A2
// differs from A only in its pairs, the third is found equal to the first and freed, B starts a
// new run at place 2, and 3 remain.
void QZOVffKernSubList::dropDuplicates()
{
    // Only a subtable equal in its pairs too goes; one merely of the same
    // coverage and format is a subtable of its own.
    const uint16_t version = m_record->version;
    KernSubtable *s = m_record->subtables;
    uint32_t kept = 0, runStart = 0;
    for (uint32_t i = 0; i < m_record->nTables; ++i) {
        if (kept && subtableOrder(version)(&s[kept - 1], &s[i]) != 0)
            runStart = kept;
        bool repeated = false;
        for (uint32_t j = runStart; j < kept && !repeated; ++j)
            repeated = SfntKernSubtablesEqual(&s[j], &s[i], version);
        if (repeated)
            std::free(s[i].data);
        else
            s[kept++] = s[i];
    }
    // The array keeps its size. Slots past the new count still hold old pointers, some of them
    // freed, and must not be read.
    m_record->nTables = kept;
}

// Each mode includes the lower ones: 1 sets the count, 2 recomputes coverage, 3 sorts, 4 drops
// duplicates. Coverage is settled before the subtables are sorted and compared.
void QZOVffKernSubList::fixup(int mode)
{
    if (m_record && m_record->subtables) {
        const uint16_t version = m_record->version;
        KernSubtable *s = m_record->subtables;
        const uint32_t n = m_record->nTables;
        if (mode >= 2)
            for (uint32_t i = 0; i < n; ++i)
                s[i].coverage = SfntKernCoverageOf(&s[i], version);
        if (mode >= 3 && n >= 2) {
            const auto order = subtableOrder(version);
            // A stable sort leaves subtables that the order calls equal in the sequence they had.
            std::stable_sort(s, s + n, [order](const KernSubtable &a, const KernSubtable &b) {
                return order(&a, &b) < 0;
            });
        }
        if (mode >= 4 && n >= 2)
            dropDuplicates();
        // Sorting may have put another subtable where the pair list points, and dropping may have
        // freed its data.
        if (mode >= 2)
            detachPairs();
    }
    if (mode >= 1)
        setCount(m_record && m_record->subtables ? m_record->nTables : 0);
    QZOVffOTFTabList::fixup(mode);
}

// --- Pair list

QZOVffKernPairList::QZOVffKernPairList(KernSubtable *subtable, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "KerningPairs", accessFlags), m_subtable(nullptr)
{
    m_columnNames = {"left", "right", "value"};
    setRecord(subtable);
}

void QZOVffKernPairList::setRecord(KernSubtable *subtable)
{
    // Null detaches the list: the count falls to 0, so loading and storing then touch nothing.
    m_subtable = subtable;
    setCount(pairCount());
    createListItems();
}

uint32_t QZOVffKernPairList::pairCount() const
{
    const KernFormat0Header *h = SfntKernFormat0(m_subtable);
    // No format 0 header, no pairs. This is also what empties a detached list.
    return h ? h->nPairs : 0;
}

// Rewrites the header's search words for the new count, then takes the row count back from the
// header so that the two agree. New data must already be in the subtable, and n must fit 16 bits.
void QZOVffKernPairList::setPairCount(uint32_t n)
{
    if (KernFormat0Header *h = SfntKernFormat0(m_subtable))
        SfntKernSetSearchWords(h, uint16_t(n));
    setCount(pairCount());
}

void QZOVffKernPairList::createListItems()
{
    intValueChild("left", 10, 2);
    intValueChild("right", 10, 2);
    intValueChild("value", 8, 2);
}

bool QZOVffKernPairList::loadItem(uint32_t n)
{
    if (n >= pairCount())
        return false;
    const KernPair &p = SfntKernPairs(m_subtable)[n];
    setIntOf(this, "left", p.left);
    setIntOf(this, "right", p.right);
    setIntOf(this, "value", p.value);
    return true;
}

void QZOVffKernPairList::storeItem()
{
    const int n = currentIndex();
    if (n < 0 || uint32_t(n) >= pairCount())
        return;
    // A reference into the subtable's own data, so the values are written straight into the
    // record.
    KernPair &p = SfntKernPairs(m_subtable)[n];
    if (QZOVffValue *v = findValueChild("left"))
        p.left = uint16_t(v->intValue());
    if (QZOVffValue *v = findValueChild("right"))
        p.right = uint16_t(v->intValue());
    if (QZOVffValue *v = findValueChild("value"))
        p.value = int16_t(v->intValue());
}

void QZOVffKernPairList::setChanged(const QByteArray &path)
{
    // When the list as a whole changes, the length shown in the subtable row has to follow the
    // pair count. A detached list has no such row to update.
    if ((path == nodePath() || path == basePath()) && m_subtable) {
        setIntValue("../length", int(KernFormat0Length(tableVersionOf(this), pairCount())), true);
    }
    QZOVffOTFTabList::setChanged(path);
}

bool QZOVffKernPairList::removeRange(uint32_t first, uint32_t last)
{
    uint32_t n = pairCount();
    // With no subtable the count is 0, so this test also keeps the line that reads
    // m_subtable->data from a null pointer.
    if (first >= n) {
        postMessage(tr("[ERROR] Cannot remove kerning pair range [%1 - %2].").arg(first).arg(last), true);
        return false;
    }
    // The call works on local copies of pointer and count. They go back to the subtable only on
    // success, the pointer first, because setPairCount() writes into the header it leads to.
    void *data = m_subtable->data;
    if (!removeItems(&n, &data, kPairSize, sizeof(KernFormat0Header), 0, ItemsCHeap, first, last)) {
        postMessage(tr("[ERROR] No memory to remove kerning pairs."), true);
        return false;
    }
    m_subtable->data = static_cast<uint8_t *>(data);
    setPairCount(n);
    return true;
}

bool QZOVffKernPairList::copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last)
{
    // Only the pairs: a version 1 terminator behind them is never copied.
    return copyItems(clip, pairCount(), isFormat0() ? m_subtable->data : nullptr, kPairSize,
                     sizeof(KernFormat0Header), first, last);
}

bool QZOVffKernPairList::pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    if (!m_subtable) {
        postMessage(tr("[ERROR] Invalid internal data when pasting clipboard data."), true);
        return false;
    }
    // Pairs put into another format would be written by its stored length.
    if (!isFormat0()) {
        postMessage(tr("[ERROR] Kerning pairs can only be pasted into a format 0 subtable."), true);
        return false;
    }
    const char *data = nullptr;
    int size = 0;
    if (clip)
        clip->lastBlock(&data, &size);
    // The block must hold whole pairs: 18 bytes are three, 20 are refused.
    if (!data || size <= 0 || size % int(kPairSize)) {
        postMessage(tr("[ERROR] Clipboard data \"%1\" do not match target \"%2\".")
                        .arg(QString::fromLatin1(clip ? clip->lastName() : ""), QString::fromLatin1(nodePath())),
                    true);
        return false;
    }
    uint32_t n = pairCount();
    // More pairs than nPairs holds are refused, and reported, by the paste.
    const bool tooMany = uint64_t(n) + uint32_t(size) / kPairSize > kMaxPairs;
    void *pairs = m_subtable->data;
    if (!pasteItemBytes(&n, &pairs, kPairSize, sizeof(KernFormat0Header), 0, ItemsCHeap, sel, data, size_t(size),
                        kMaxPairs)) {
        // With 65530 pairs present, pasting 10 more would make 65540 and exceed the limit. The
        // paste has reported that itself, so only the other failure gets a message here.
        if (!tooMany)
            postMessage(tr("[ERROR] No memory to paste clipboard data."), true);
        return false;
    }
    m_subtable->data = static_cast<uint8_t *>(pairs);
    setPairCount(n);
    return true;
}

bool QZOVffKernPairList::createItem()
{
    if (!m_subtable) {
        postMessage(tr("[ERROR] Invalid data pointer when creating initial kerning pair."), true);
        return false;
    }
    // The new data is laid out as a format 0 header and one pair, which would be wrong under
    // another format number.
    if (m_subtable->format != 0) {
        postMessage(tr("[ERROR] Kerning pairs can only be created in a format 0 subtable."), true);
        return false;
    }
    void *data = m_subtable->data;
    if (!createInitialItem(&data, kPairSize, sizeof(KernFormat0Header), 0, ItemsCHeap)) {
        postMessage(tr("[ERROR] Not enough memory to create initial kerning pair."), true);
        return false;
    }
    m_subtable->data = static_cast<uint8_t *>(data);
    // Must come after the data is stored, since the count is written into the new block's header.
    setPairCount(1);
    return true;
}

// Mode 3 sorts the pairs, as a binary search over them requires, and mode 4 also drops repeats,
// which sorting has put next to each other.
void QZOVffKernPairList::fixup(int mode)
{
    const uint32_t n = pairCount();
    if (n >= 2) {
        KernPair *p = SfntKernPairs(m_subtable);
        if (mode >= 3)
            std::stable_sort(p, p + n,
                             [](const KernPair &a, const KernPair &b) { return SfntKernPairCompare(&a, &b) < 0; });
        if (mode >= 4) {
            // Pairs are compared by left and right but not by value, and the first of a run stays:
            // (1, 2, -10), (1, 2, -20), (1, 3, 5) becomes the first and the third, so kept is 2.
            uint32_t kept = 1;
            for (uint32_t i = 1; i < n; ++i)
                if (p[i].left != p[kept - 1].left || p[i].right != p[kept - 1].right)
                    p[kept++] = p[i];
            // Done even if no pair was dropped, so mode 4 renews the search words of a list with
            // two or more pairs.
            setPairCount(kept);
        }
    }
    if (mode >= 1)
        setCount(pairCount());
    QZOVffOTFTabList::fixup(mode);
}
