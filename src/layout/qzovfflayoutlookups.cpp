/*
 * Shows a lookup list and, below its current item, the subtables of that lookup. Loading a lookup
 * fills its number values and points the one subtable list at it. Loading a subtable searches a
 * table of supported kinds by lookup type and format, then either has a node made for it or posts
 * a warning. Storing goes down the same path: the lookup's fields first, then the subtable list,
 * then the subtable's own node. Whether the list belongs to GPOS or GSUB is settled once, when the
 * subtable list is built.
 */
#include "qzovfflayoutlookups.h"

#include "qzovffvalue.h"
#include "qzovmessage.h"

#include <cstring>

namespace {

const int kUint16Type = 10;

// The lookup types and formats that have a subtable node; the node classes
// themselves come with the lookup-specific nodes.
struct SubtableKind {
    bool gpos;
    uint16_t lookupType;
    uint16_t format;
    const char *nodeClass;
};

// Rows are matched on table, type and format together, so a node class that serves two formats
// needs a row for each, as GPOS type 1 does.
const SubtableKind kSubtableKinds[] = {
    {true, 1, 1, "QZOVffGPOSLut1Struct"},
    {true, 1, 2, "QZOVffGPOSLut1Struct"},
    {true, 2, 1, "QZOVffGPOSLut2Fmt1Struct"},
    {true, 2, 2, "QZOVffGPOSLut2Fmt2Struct"},
    {true, 3, 1, "QZOVffGPOSLut3List"},
    {true, 4, 1, "QZOVffGPOSLut4Struct"},
    {true, 5, 1, "QZOVffGPOSLut5Struct"},
    {true, 6, 1, "QZOVffGPOSLut6Struct"},
    {true, 7, 2, "QZOVffGPOSLut7Fmt2Struct"},
    {true, 8, 2, "QZOVffGPOSLut8Fmt2Struct"},
    {true, 8, 3, "QZOVffLayoutChainContextFmt3Struct"},
    {false, 1, 1, "QZOVffGSUBLut1GIDSUBList"},
    {false, 1, 2, "QZOVffGSUBLut1GIDSUBList"},
    {false, 2, 1, "QZOVffGSUBLut2GIDMULList"},
    {false, 3, 1, "QZOVffGSUBLut3GIDALTList"},
    {false, 4, 1, "QZOVffGSUBLut4LigatureList"},
    {false, 5, 2, "QZOVffGSUBLut5Fmt2Struct"},
    {false, 6, 2, "QZOVffGSUBLut6Fmt2Struct"},
    {false, 6, 3, "QZOVffLayoutChainContextFmt3Struct"},
};

// The row of (table, type, format); *typeKnown tells whether the type has any.
const SubtableKind *findSubtableKind(bool gpos, uint16_t type, uint16_t format, bool *typeKnown)
{
    *typeKnown = false;
    for (const SubtableKind &k : kSubtableKinds) {
        if (k.gpos != gpos || k.lookupType != type)
            continue;
        *typeKnown = true;
        if (k.format == format)
            return &k;
    }
    // Reached when no row fits. GPOS type 8 with format 1 ends here with *typeKnown true, because
    // formats 2 and 3 have rows; GPOS type 9 ends here with it false.
    return nullptr;
}

} // namespace

// ---- lookup list

QZOVffLayoutLookupList::QZOVffLayoutLookupList(LookupListTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "LookupList", accessFlags)
{
    // Lookups are neither removed, copied nor added through the tree.
    setEditFlags(0);
    // These are the names of the children that createListItems makes; the two lists have to stay
    // in step.
    m_columnNames = {"LookupType", "LookupFlag", "SubTableCount", "SubTable", "MarkFilteringSet"};
    setRecord(record);
}

void QZOVffLayoutLookupList::setRecord(LookupListTable *record)
{
    m_record = record;
    setCount(record && record->lookups ? record->lookupCount : 0);
    createListItems();
}

QZOVffLayoutSubtableList *QZOVffLayoutLookupList::subtables() const
{
    return QZOVff::find<QZOVffLayoutSubtableList>(const_cast<QZOVffLayoutLookupList *>(this), "SubTable");
}

void QZOVffLayoutLookupList::createListItems()
{
    intValueChild("LookupType", kUint16Type, AccessRead);
    // This method runs again at each item load, so the flag is made only when missing; otherwise a
    // second child of the same name would be added.
    if (!findValueChild("LookupFlag"))
        new QZOVffValue(this, kUint16Type, 0, true, "LookupFlag", AccessRead);
    intValueChild("SubTableCount", kUint16Type, AccessRead);
    QZOVff::create<QZOVffLayoutSubtableList>(child("SubTable"), this);
    intValueChild("MarkFilteringSet", kUint16Type, AccessRead);
}

bool QZOVffLayoutLookupList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->lookups || n >= m_record->lookupCount)
        return false;
    LookupTable &lookup = m_record->lookups[n];
    // Makes sure the children exist, because the lines below use them without a null check.
    createListItems();
    findValueChild("LookupType")->setInt(lookup.lookupType);
    findValueChild("LookupFlag")->setInt(lookup.lookupFlag);
    findValueChild("SubTableCount")->setInt(lookup.subTableCount);
    // The same subtable list serves each lookup in turn and is given the lookup inside the record,
    // so edits below it reach the model directly.
    subtables()->setRecord(&lookup);
    // Shown whatever the flag says: a stale value is worth seeing.
    findValueChild("MarkFilteringSet")->setInt(lookup.markFilteringSet);
    return true;
}

void QZOVffLayoutLookupList::storeItem()
{
    const int n = currentIndex();
    if (!m_record || !m_record->lookups || n < 0 || n >= m_record->lookupCount)
        return;
    LookupTable &lookup = m_record->lookups[n];
    if (QZOVffValue *v = findValueChild("LookupType"))
        lookup.lookupType = uint16_t(v->intValue());
    if (QZOVffValue *v = findValueChild("LookupFlag"))
        lookup.lookupFlag = uint16_t(v->intValue());
    if (QZOVffValue *v = findValueChild("SubTableCount"))
        lookup.subTableCount = uint16_t(v->intValue());
    if (QZOVffValue *v = findValueChild("MarkFilteringSet"))
        lookup.markFilteringSet = uint16_t(v->intValue());
    if (QZOVffLayoutSubtableList *list = subtables())
        list->storeChildren();
}

// ---- subtable list

QZOVffLayoutSubtableList::QZOVffLayoutSubtableList(LookupTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "SubTable", accessFlags),
      m_gpos(!parent || parent->nodePath().contains("GPOS"))
{
    setEditFlags(0);
    // The names must be set before setRecord, whose createListItems reads the first one; the
    // second names the subtable node. A list without a parent is treated as GPOS.
    if (m_gpos)
        m_columnNames = {"PosFormat", "Positioning"};
    else
        m_columnNames = {"SubstFormat", "Substitution"};
    setRecord(record);
}

void QZOVffLayoutSubtableList::setRecord(LookupTable *record)
{
    m_record = record;
    setCount(record && record->subTables ? record->subTableCount : 0);
    createListItems();
}

QZOVffNode *QZOVffLayoutSubtableList::subtableNode() const
{
    return child(m_columnNames[1].c_str());
}

void QZOVffLayoutSubtableList::createListItems()
{
    // Only the format value can be made in advance. The class of the subtable node depends on the
    // item's type and format, so that node waits for loadSubtable.
    intValueChild(m_columnNames[0].c_str(), kUint16Type, AccessRead);
}

bool QZOVffLayoutSubtableList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->subTables || n >= m_record->subTableCount)
        return false;
    // The SubstFormat field carries the format of GPOS subtables as well.
    intValueChild(m_columnNames[0].c_str(), kUint16Type, AccessRead)->setInt(m_record->subTables[n].SubstFormat);
    // An unsupported subtable still counts as loaded: its format is shown and a warning is posted.
    loadSubtable(n);
    return true;
}

void QZOVffLayoutSubtableList::loadSubtable(uint32_t n)
{
    const uint16_t type = m_record->lookupType;
    const uint16_t format = m_record->subTables[n].SubstFormat;
    // A reference, so the assignment at the end updates the remembered format of the right table.
    int &lastFormat = m_gpos ? m_lastGposFormat : m_lastGsubFormat;
    // A different type or format may need a different node class, so the old node goes. Moving
    // from GPOS type 2 format 1 to format 2 deletes it; moving to another format 1 subtable keeps
    // it and hands it on below.
    if (type != m_lastLookupType || format != lastFormat)
        delete subtableNode();
    bool typeKnown = false;
    const SubtableKind *kind = findSubtableKind(m_gpos, type, format, &typeKnown);
    // Tested before kind, which is null for an unknown type too; the second branch thus means that
    // just the format is missing.
    if (!typeKnown) {
        postMessage((m_gpos ? tr("[WARNING] 'GPOS' lookup type %1 not supported.")
                            : tr("[WARNING] 'GSUB' lookup type %1 not supported."))
                        .arg(type),
                    true);
    } else if (!kind) {
        postMessage((m_gpos ? tr("[WARNING] 'GPOS' positioning format %1 not supported for lookup type %2.")
                            : tr("[WARNING] 'GSUB' substitution format %1 not supported for lookup type %2."))
                        .arg(format)
                        .arg(type),
                    true);
    }
    if (kind)
        makeSubtableNode(subtableNode(), type, m_record->subTables[n]);
    // Remembered for unsupported kinds as well, so the next load compares with the item loaded
    // last.
    m_lastLookupType = type;
    lastFormat = format;
}

void QZOVffLayoutSubtableList::storeItem()
{
    const int n = currentIndex();
    if (!m_record || !m_record->subTables || n < 0 || n >= m_record->subTableCount)
        return;
    if (QZOVffValue *v = findValueChild(m_columnNames[0].c_str()))
        m_record->subTables[n].SubstFormat = uint16_t(v->intValue());
    // Null when the loaded subtable has no supported kind; then only the format is stored.
    if (QZOVffNode *node = subtableNode())
        node->storeChildren();
}
