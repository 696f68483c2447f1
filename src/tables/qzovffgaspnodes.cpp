/*
 * Presents the size ranges, control values and program bytes of a font as children of their table
 * nodes. A table node gets its decoded record in loadChildren and hands pointers to it to its
 * children, so that header and lists work on the same memory. The range list can change the number
 * of entries, and its editing operations end in rangesChanged, which brings the item count and the
 * header's numRanges back in line with the record. The program nodes lay an instruction view over
 * bytes that the base class owns, and that view goes first.
 */
#include "qzovffgaspnodes.h"

#include "qzovclipboard.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffuglnode.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"

#include <algorithm>
#include <cstdlib>

namespace {

const QZOVffFieldRow gaspHeaderRows[] = {
    {"version", "version", 10, false, 2},
    {"numRanges", "numRanges", 10, false, 1},
};

} // namespace

// ---- gasp

QZOVffGaspHeaderStruct::QZOVffGaspHeaderStruct(GaspTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffFieldStruct("Header", record, parent, sfntGaspHeaderFields, sfntGaspHeaderFieldCount, gaspHeaderRows,
                        int(sizeof gaspHeaderRows / sizeof gaspHeaderRows[0]), accessFlags)
{
}

void QZOVffGaspHeaderStruct::storeChildren()
{
    // numRanges only shows the list's count: the range operations keep it
    // equal to the array, and a stale value must never outgrow the array.
    if (auto *table = static_cast<GaspTable *>(record()))
        moveValue(&table->version, findValueChild("version"), sizeof table->version);
}

QZOVffGaspRangeList::QZOVffGaspRangeList(GaspTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "List", accessFlags)
{
    setEditFlags(EditRemove | EditCopy | EditGrow);
    m_columnNames = {"rangeMaxPPEM", "rangeGaspBehaviour"};
    setRecord(record);
}

// Points the list at another record without loading an item: the count comes from the record, zero
// for null, and the columns hold 0 until loadItem fills them.
void QZOVffGaspRangeList::setRecord(GaspTable *record)
{
    m_record = record;
    setCount(record ? record->numRanges : 0);
    createListItems();
}

void QZOVffGaspRangeList::createListItems()
{
    beginChildUpdate();
    keepIntValue("rangeMaxPPEM", 10, 0, 2);
    keepIntValue("rangeGaspBehaviour", 10, 0, 2);
    endChildUpdate();
}

// The names must match those in createListItems and storeItem, since storeItem finds the values by
// name. The child is spelled "rangeGaspBehaviour" while the record field ends in "Behavior".
bool QZOVffGaspRangeList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->ranges || n >= m_record->numRanges)
        return false;
    beginChildUpdate();
    keepIntValue("rangeMaxPPEM", 10, m_record->ranges[n].rangeMaxPPEM, 2);
    keepIntValue("rangeGaspBehaviour", 10, m_record->ranges[n].rangeGaspBehavior, 2);
    endChildUpdate();
    return true;
}

void QZOVffGaspRangeList::storeItem()
{
    const int n = currentIndex();
    // The bound is the record's own count, not the list's, because the record is what gets written
    // to.
    if (!m_record || !m_record->ranges || n < 0 || n >= m_record->numRanges)
        return;
    GaspRange &range = m_record->ranges[n];
    moveValue(&range.rangeMaxPPEM, findValueChild("rangeMaxPPEM"), sizeof range.rangeMaxPPEM);
    moveValue(&range.rangeGaspBehavior, findValueChild("rangeGaspBehaviour"), sizeof range.rangeGaspBehavior);
}

void QZOVffGaspRangeList::showCount(bool notify)
{
    if (QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0))
        font->setIntValue("gasp/Header/numRanges", int(count()), notify);
}

// Runs after failed operations too: the count is read again from the record, whatever the
// operation left there. The result passes through unchanged so that callers can return it
// directly.
bool QZOVffGaspRangeList::rangesChanged(bool ok)
{
    markUnloaded();
    setCount(m_record ? m_record->numRanges : 0);
    showCount(false);
    return ok;
}

void QZOVffGaspRangeList::setChanged(const QByteArray &path)
{
    // Only a change of the list as a whole changes the count.
    if (path == nodePath() || path == basePath())
        showCount(true);
    QZOVffOTFTabList::setChanged(path);
}

bool QZOVffGaspRangeList::removeRange(uint32_t first, uint32_t last)
{
    if (!m_record)
        return false;
    // The helper gets the addresses of both count and array, as it may change either. The header
    // is brought up to date afterwards.
    return rangesChanged(removeItems(&m_record->numRanges, &m_record->ranges, 0, 0, ItemsCHeap, first, last));
}

bool QZOVffGaspRangeList::copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last)
{
    if (!m_record || !clip)
        return false;
    // Cleared after the null checks, so a call without a record leaves the clipboard as it was.
    clip->clear();
    return copyItems(clip, m_record->numRanges, m_record->ranges, sizeof(GaspRange), 0, first, last);
}

bool QZOVffGaspRangeList::pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    if (!m_record || !clip)
        return false;
    // The block whose name the paste check accepted.
    const bool ok = pasteItems(&m_record->numRanges, &m_record->ranges, 0, 0, ItemsCHeap, sel, clip,
                               clip->blockCount() - 1);
    return rangesChanged(ok);
}

bool QZOVffGaspRangeList::createItem()
{
    if (!m_record || !createInitialItem(&m_record->ranges, 0, 0, ItemsCHeap))
        return false;
    // One range up to 0xFFFF covers every size. createInitialItem is handed the array but not the
    // count, so the count is set here, before rangesChanged reads it.
    m_record->ranges[0] = GaspRange{0xFFFF, 0};
    m_record->numRanges = 1;
    return rangesChanged(true);
}

// The modes build on each other: from 1 the shown counts are refreshed, from 3 the ranges are
// sorted by SfntGaspRangeCompare, from 4 the last range is opened to 0xFFFF and repeated limits
// are dropped.
void QZOVffGaspRangeList::fixup(int mode)
{
    if (m_record && m_record->ranges && m_record->numRanges >= 2) {
        GaspRange *ranges = m_record->ranges;
        const int n = m_record->numRanges;
        if (mode >= 3)
            std::qsort(ranges, size_t(n), sizeof(GaspRange), SfntGaspRangeCompare);
        if (mode >= 4) {
            // The last range covers every size above the others.
            ranges[n - 1].rangeMaxPPEM = 0xFFFF;
            // Compares with the last range kept, which finds repeats because mode 4 has sorted
            // first. Limits 8, 16, 16, 40 become 8, 16, 16, 65535 and end as 8, 16, 65535 with
            // kept = 3; the first of two equal limits stays. The array keeps its size, just the
            // count shrinks.
            int kept = 1;
            for (int i = 1; i < n; ++i)
                if (ranges[i].rangeMaxPPEM != ranges[kept - 1].rangeMaxPPEM)
                    ranges[kept++] = ranges[i];
            m_record->numRanges = uint16_t(kept);
        }
    }
    if (mode >= 1)
        rangesChanged(true);
    QZOVffOTFTabList::fixup(mode);
}

QZOVffGaspNode::QZOVffGaspNode(QZOVffNode *parent, int accessFlags)
    : QZOVffCodecTableNode(parent, "gasp", accessFlags)
{
    setEditFlags(editFlags() | EditRemove);
}

void QZOVffGaspNode::loadChildren()
{
    ensureRecord();
    beginChildUpdate();
    if (m_record) {
        keepRecordChild<QZOVffGaspHeaderStruct>("Header", m_record);
        keepRecordChild<QZOVffGaspRangeList>("List", m_record);
    }
    endChildUpdate();
}

// ---- cvt

QZOVffCvtList::QZOVffCvtList(CvtTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "List", accessFlags)
{
    setEditFlags(0);
    m_columnNames = {"Value"};
    setRecord(record);
}

void QZOVffCvtList::setRecord(CvtTable *record)
{
    m_record = record;
    // A record with a count but no values shows as an empty list.
    setCount(record && record->values ? record->count : 0);
    createListItems();
}

void QZOVffCvtList::createListItems()
{
    beginChildUpdate();
    keepIntValue("Value", 8, 0, 1);
    endChildUpdate();
}

bool QZOVffCvtList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->values || n >= m_record->count)
        return false;
    beginChildUpdate();
    keepIntValue("Value", 8, m_record->values[n], 1);
    endChildUpdate();
    return true;
}

void QZOVffCvtList::storeItem()
{
    const int n = currentIndex();
    if (!m_record || !m_record->values || n < 0 || uint32_t(n) >= m_record->count)
        return;
    moveValue(&m_record->values[n], findValueChild("Value"), sizeof(int16_t));
}

// The trailing blank belongs to the name: table tags have four characters.
QZOVffCvtNode::QZOVffCvtNode(QZOVffNode *parent, int accessFlags) : QZOVffCodecTableNode(parent, "cvt ", accessFlags)
{
}

void QZOVffCvtNode::loadChildren()
{
    ensureRecord();
    beginChildUpdate();
    if (m_record)
        keepRecordChild<QZOVffCvtList>("List", m_record);
    endChildUpdate();
}

// ---- fpgm, prep

QZOVffProgramNode::QZOVffProgramNode(QZOVffNode *parent, const char *tagName, int accessFlags)
    : QZOVffOTFExtTable(parent, tagName, accessFlags)
{
}

// Frees the mnemonic lines while the bytes they were made from still exist; the base destructor
// runs after this one.
QZOVffProgramNode::~QZOVffProgramNode()
{
    SfntFreeInstructionMnemonics(&m_code);
}

void QZOVffProgramNode::loadChildren()
{
    QZOVffOTFTabNode::loadChildren();
    beginChildUpdate();
    const auto *table = static_cast<const ExtTableRecord *>(record());
    if (table && table->bytes) {
        // The instruction list counts in 16 bits: a longer program is shown
        // as far as that reaches, and still written back whole.
        if (table->size > 0xFFFF)
            postMessage(tr("[WARNING] Table '%1' has %2 bytes: only the first 65535 are shown as instructions.")
                            .arg(QString::fromLatin1(name()))
                            .arg(table->size),
                        true);
        // Lines go by the length they were made for, before it changes.
        SfntFreeInstructionMnemonics(&m_code);
        // Clamped before the narrowing: 70000 bytes give 65535, where a plain cast would give
        // 4464.
        m_code.length = uint16_t(std::min<uint32_t>(table->size, 0xFFFF));
        // Shares the base's bytes without a copy, so the pointer holds until freeRecord.
        m_code.code = table->bytes;
        keepRecordChild<QZOVffInstructionList>("Instructions", &m_code);
    }
    endChildUpdate();
}

void QZOVffProgramNode::freeRecord()
{
    // The code points into the bytes about to go.
    SfntFreeInstructionMnemonics(&m_code);
    // Without the reset, code and length would still describe the released bytes.
    m_code = InstructionCode{};
    QZOVffOTFExtTable::freeRecord();
}
