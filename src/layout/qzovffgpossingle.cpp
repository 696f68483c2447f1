/*
 * Shows single adjustment and cursive attachment subtables of GPOS as lists of glyph entries and
 * writes edits back to the model. For a single adjustment, the struct builds a flattened list
 * whenever its children load, the value list edits entries of it, and the struct packs them into
 * the model's records on storing. The cursive list owns its flattened list, builds it in setRecord
 * and copies the anchor coordinates to the model in storeItem. In both, children that point into a
 * flattened list are detached before it is freed.
 */
#include "qzovffgpossingle.h"

#include "layoutwalkers.h"
#include "qzovffgposanchors.h"
#include "qzovffvalue.h"

#include <algorithm>
#include <iterator>

namespace {

const int kUint16Type = 10;
const int kInt16Type = 6;

// The value record's fields in bit order of the value format; the device
// words are references, shown as they are stored.
struct ValueField {
    const char *name;
    int16_t ValueRecord::*field;
    bool device;
};

// The row number is the bit number in the value format: 0x0011 has bits 0 and 4 set and selects
// XPlc and XPlcDev.
const ValueField kValueFields[] = {
    {"XPlc", &ValueRecord::xPlacement, false},   {"YPlc", &ValueRecord::yPlacement, false},
    {"XAdv", &ValueRecord::xAdvance, false},     {"YAdv", &ValueRecord::yAdvance, false},
    {"XPlcDev", &ValueRecord::xPlaDevice, true}, {"YPlcDev", &ValueRecord::yPlaDevice, true},
    {"XAdvDev", &ValueRecord::xAdvDevice, true}, {"YAdvDev", &ValueRecord::yAdvDevice, true},
};

bool hasField(uint16_t valueFormat, size_t bit)
{
    return valueFormat & (1u << bit);
}

// Same order as the anchors array in loadItem, which is indexed along with it.
const char *const kAnchorNames[] = {"EntryAnchor", "ExitAnchor"};

} // namespace

// ---- single adjustment

QZOVffGPOSLut1Struct::QZOVffGPOSLut1Struct(SubTableStruct *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabStruct(parent, "Positioning", accessFlags)
{
    QZOVffGPOSLut1Struct::setRecord(record);
}

QZOVffGPOSLut1Struct::~QZOVffGPOSLut1Struct()
{
    GPOSLut1GIDValueListFree(&m_list);
}

// Takes over the record but builds no list: that waits for loadChildren. Until then m_list still
// holds the previous record's entries, which is why the node is marked unloaded.
void QZOVffGPOSLut1Struct::setRecord(void *record)
{
    m_record = static_cast<SubTableStruct *>(record);
    // Cleared first, so a null record or a format other than 1 and 2 leaves an empty view with no
    // value records to pack into.
    m_view = SinglePosSubtable{};
    const auto *single = m_record ? static_cast<SinglePosSubtable *>(m_record->subtable) : nullptr;
    if (single && (m_record->SubstFormat == 1 || m_record->SubstFormat == 2)) {
        // Copies the pointers, not what they point to: packing through m_view.valueRecords still
        // writes into the model.
        m_view = *single;
        if (m_record->SubstFormat == 1)
            m_view.valueCount = single->valueRecords ? 1 : 0;
    }
    markUnloaded();
}

void QZOVffGPOSLut1Struct::loadChildren()
{
    beginChildUpdate();
    if (m_record) {
        // The values child lets go of the old list before it is freed.
        if (auto *values = QZOVff::find<QZOVffGPOSLut1GIDValueList>(this, "GIDValues"))
            values->setRecord(nullptr);
        GPOSLut1GIDValueListFree(&m_list);
        if (const SfntStatus rc = GPOSLut1GIDValueListAlloc(m_record, &m_list))
            postListBuildFailure(tr("[ERROR] GPOSLut1GIDValueListAlloc() failed with error code %1 %2."), rc);
        addIntValue("CoverageFormat", kUint16Type, m_view.coverage ? m_view.coverage->coverageFormat : 0, false,
                    AccessRead);
        addIntValue("ValueFormat", kUint16Type, m_view.valueFormat, false, AccessRead);
        addIntValue("GIDValueCount", kUint16Type, m_list ? int(m_list->count) : 0, false, AccessRead);
        // Ends the time without a list that began with setRecord(nullptr) above: the values child
        // gets the new one.
        keepRecordChild<QZOVffGPOSLut1GIDValueList>("GIDValues", m_list);
    }
    endChildUpdate();
}

void QZOVffGPOSLut1Struct::storeChildren()
{
    // Unloaded children still show the list of the previous record.
    if (!m_record || !isLoaded())
        return;
    // The values child writes its shown item into m_list first; the packing below reads from
    // there.
    if (QZOVffNode *values = child("GIDValues"))
        values->storeChildren();
    if (!m_list || !m_list->entries || !m_view.valueRecords)
        return;
    // The smaller count wins. In format 1 the view counts one record, so with 40 glyphs in the
    // list only entry 0 is packed and the other 39 are ignored.
    const uint32_t n = std::min<uint32_t>(m_view.valueCount, m_list->count);
    for (uint32_t i = 0; i < n; ++i)
        if (m_view.valueRecords[i])
            ValueRecordPack(m_view.valueRecords[i], m_view.valueFormat, &m_list->entries[i].values);
}

// In format 2 each glyph has its own record and the plain notice is enough. In format 1 an edit of
// entry 0 changes what every entry shows, so the edit is stored, the flattened list is left to be
// rebuilt on the next load, and the whole GIDValues list is reported as changed instead of the one
// path.
void QZOVffGPOSLut1Struct::setChanged(const QByteArray &path)
{
    if (!m_record || m_record->SubstFormat != 1) {
        QZOVffOTFTabStruct::setChanged(path);
        return;
    }
    // Has to come before markUnloaded: storeChildren returns at once on an unloaded node, and the
    // edit would be lost with the old list.
    storeChildren();
    markUnloaded();
    QZOVffOTFTabStruct::setChanged(nodePath() + "/GIDValues");
}

// ---- single adjustment values

QZOVffGPOSLut1GIDValueList::QZOVffGPOSLut1GIDValueList(GPOSLut1GIDValueList *record, QZOVffNode *parent,
                                                       int accessFlags)
    : QZOVffOTFTabList(parent, "GIDValues", accessFlags)
{
    // One entry per covered glyph: none is removed, copied or added.
    setEditFlags(0);
    setRecord(record);
}

// Null is a normal argument, used by the struct while it replaces the list: it leaves the GID
// column alone with a count of 0.
void QZOVffGPOSLut1GIDValueList::setRecord(GPOSLut1GIDValueList *record)
{
    m_record = record;
    const uint16_t format = record ? record->ValueFormat : 0;
    m_columnNames = {"GID"};
    for (size_t bit = 0; bit < std::size(kValueFields); ++bit)
        if (hasField(format, bit))
            m_columnNames.push_back(kValueFields[bit].name);
    setCount(record && record->entries ? record->count : 0);
    createListItems();
}

// Adds missing columns and deletes those the format no longer has. Value columns start out
// read-only; loadItem opens them item by item.
void QZOVffGPOSLut1GIDValueList::createListItems()
{
    intValueChild("GID", kUint16Type, AccessRead);
    const uint16_t format = m_record ? m_record->ValueFormat : 0;
    for (size_t bit = 0; bit < std::size(kValueFields); ++bit) {
        const ValueField &f = kValueFields[bit];
        QZOVffValue *present = findValueChild(f.name);
        if (!hasField(format, bit))
            delete present;
        else if (!present && f.device)
            new QZOVffValue(this, kUint16Type, 0, true, f.name, AccessRead);
        else if (!present)
            new QZOVffValue(this, kInt16Type, 0, false, f.name, AccessRead);
        if (f.device)
            LayoutValueDeviceColumns::keep(this, f.name, hasField(format, bit));
    }
}

bool QZOVffGPOSLut1GIDValueList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->entries || n >= m_record->count)
        return false;
    // In format 1 every glyph shows the one shared record: only the first edits it.
    const int access = m_record->PosFormat == 2 || n == 0 ? AccessWrite : AccessRead;
    const GPOSLut1GIDValue &entry = m_record->entries[n];
    intValueChild("GID", kUint16Type, AccessRead)->setInt(entry.glyph);
    for (size_t bit = 0; bit < std::size(kValueFields); ++bit) {
        const ValueField &f = kValueFields[bit];
        QZOVffValue *v = findValueChild(f.name);
        if (!v)
            continue;
        if (f.device) {
            // The stored word is signed but the device reference is shown unsigned, so -1 appears
            // as 65535.
            v->setInt(uint16_t(entry.values.*f.field));
            // Device bits 4 to 7 become slots 0 to 3; there is only one value record per glyph
            // here.
            m_devices.show(this, f.name, int(bit) - 4, m_record->devices, entry.values.*f.field);
        } else {
            // One set of children serves all items, so the access is set on each load; otherwise
            // item 1 would keep the write access given to item 0.
            v->setAccessFlags(access);
            v->setInt(entry.values.*f.field);
        }
    }
    return true;
}

// Changes the flattened entry only; the struct's storeChildren packs it into the model afterwards.
void QZOVffGPOSLut1GIDValueList::storeItem()
{
    const int n = currentIndex();
    if (!m_record || !m_record->entries || n < 0 || uint32_t(n) >= m_record->count)
        return;
    GPOSLut1GIDValue &entry = m_record->entries[n];
    if (QZOVffValue *v = findValueChild("GID"))
        entry.glyph = uint16_t(v->intValue());
    for (const ValueField &f : kValueFields)
        if (QZOVffValue *v = findValueChild(f.name))
            entry.values.*f.field = int16_t(v->intValue());
}

// ---- cursive attachment

QZOVffGPOSLut3List::QZOVffGPOSLut3List(CursivePosSubtable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "Positioning", accessFlags)
{
    setEditFlags(0);
    m_columnNames = {"GID", "EntryAnchor", "ExitAnchor"};
    setRecord(record);
}

QZOVffGPOSLut3List::~QZOVffGPOSLut3List()
{
    GPOSLut3ListFree(&m_list);
}

void QZOVffGPOSLut3List::setRecord(CursivePosSubtable *record)
{
    m_record = record;
    // The anchor children point into the list about to be freed.
    for (const char *name : kAnchorNames)
        if (auto *anchor = QZOVff::find<QZOVffGPOSAnchorStruct>(this, name))
            anchor->setRecord(nullptr);
    // Freed even when record is null, which then leaves the list without a record to show.
    GPOSLut3ListFree(&m_list);
    if (record)
        if (const SfntStatus rc = GPOSLut3ListAlloc(record, &m_list))
            postListBuildFailure(tr("[ERROR] GPOSLut3ListAlloc() failed with error code %1 %2."), rc);
    setCount(m_list && m_list->entries ? m_list->count : 0);
    createListItems();
}

void QZOVffGPOSLut3List::createListItems()
{
    // Only the glyph has a fixed child. The anchors are made and deleted in loadItem, as each
    // entry may have either, both or neither.
    intValueChild("GID", kUint16Type, AccessRead);
}

bool QZOVffGPOSLut3List::loadItem(uint32_t n)
{
    if (!m_list || !m_list->entries || n >= m_list->count)
        return false;
    GPOSLut3Entry &entry = m_list->entries[n];
    intValueChild("GID", kUint16Type, AccessRead)->setInt(entry.glyph);
    LayoutAnchorEntry *anchors[] = {&entry.entryAnchor, &entry.exitAnchor};
    for (size_t i = 0; i < std::size(kAnchorNames); ++i) {
        // Format 0 stands for an absent anchor: its child is removed, so that the anchor of the
        // item shown before does not remain.
        if (anchors[i]->anchorFormat != 0)
            QZOVff::create<QZOVffGPOSAnchorStruct>(child(kAnchorNames[i]), this, kAnchorNames[i])->setRecord(anchors[i]);
        else
            delete child(kAnchorNames[i]);
    }
    return true;
}

void QZOVffGPOSLut3List::storeItem()
{
    const int n = currentIndex();
    if (!m_list || !m_list->entries || n < 0 || n >= m_list->count)
        return;
    if (QZOVffValue *v = findValueChild("GID"))
        m_list->entries[n].glyph = uint16_t(v->intValue());
    // The anchor children write into the flattened entry, so they are stored before its
    // coordinates are copied to the model below.
    for (const char *name : kAnchorNames)
        if (QZOVffNode *anchor = child(name))
            anchor->storeChildren();
    // Only this entry can have changed since it was loaded.
    if (!m_record || !m_record->entryExitRecords || n >= m_record->entryExitCount)
        return;
    // Entry n of the list and record n of the subtable are taken as the same glyph.
    EntryExitRecord &model = m_record->entryExitRecords[n];
    const GPOSLut3Entry &shown = m_list->entries[n];
    // Only x and y go back; the anchor formats and the glyph in the model are left alone.
    model.entryAnchor.xCoordinate = shown.entryAnchor.xCoordinate;
    model.entryAnchor.yCoordinate = shown.entryAnchor.yCoordinate;
    model.exitAnchor.xCoordinate = shown.exitAnchor.xCoordinate;
    model.exitAnchor.yCoordinate = shown.exitAnchor.yCoordinate;
}
