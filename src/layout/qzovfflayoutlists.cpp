/*
 * Shows flattened layout arrays one item at a time: setRecord points a list node at a record and
 * sets the item count, loadItem copies one entry into value children, and storeItem writes the
 * children back to the entry at the current index. The list of lists keeps a single inner index
 * list and points it at the array of the loaded item. A device table switches between two sets of
 * columns, depending on whether its record is a variation index. For value records a helper owns
 * the expanded device tables, so a node has to let go of a table before the helper frees it.
 */
#include "qzovfflayoutlists.h"

#include "layoutcoverage.h"
#include "qzovffvalue.h"

#include <cstring>

namespace {

bool nameIn(const char *name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (std::strcmp(name, n) == 0)
            return true;
    return false;
}

} // namespace

QZOVffValue *layoutValueChild(QZOVffNode *list, const char *name, int type)
{
    return list->intValueChild(name, type, QZOVffNode::AccessRead);
}

// ---- index list

const char *QZOVffLayoutIndexList::itemNameFor(const char *listName, const QByteArray &parentPath)
{
    // Comes first because strcmp must not be given a null pointer.
    if (!listName)
        return "Index";
    if (nameIn(listName, {"Alternate", "Sequence", "Coverage", "ClassGIDList", "MarkGlyphSet", "Component"}))
        return "GID";
    // Rules of a class-based context set hold class numbers.
    if (nameIn(listName, {"Backtrack", "Input", "Lookahead"}))
        return parentPath.contains("ClassRules") ? "Class" : "GID";
    if (std::strcmp(listName, "AttachPoint") == 0)
        return "PointIndex";
    return "Index";
}

QZOVffLayoutIndexList::QZOVffLayoutIndexList(CoverageIndexList *record, QZOVffNode *parent, const char *name,
                                             int accessFlags)
    : QZOVffOTFTabList(parent, name, accessFlags)
{
    // A view of a record owned elsewhere: no item is removed, copied or added.
    setEditFlags(0);
    // Set before setRecord, which reaches createListItems and reads the first column name there.
    m_columnNames = {itemNameFor(name, parent ? parent->nodePath() : QByteArray())};
    setRecord(record);
}

void QZOVffLayoutIndexList::setRecord(CoverageIndexList *record)
{
    m_record = record;
    // A record whose array is null counts as empty, whatever its count field says.
    setCount(record && record->glyphs ? record->count : 0);
    createListItems();
}

void QZOVffLayoutIndexList::createListItems()
{
    layoutValueChild(this, m_columnNames[0].c_str(), 10);
}

bool QZOVffLayoutIndexList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->glyphs || n >= m_record->count)
        return false;
    layoutValueChild(this, m_columnNames[0].c_str(), 10)->setInt(m_record->glyphs[n]);
    return true;
}

void QZOVffLayoutIndexList::storeItem()
{
    const int n = currentIndex();
    QZOVffValue *v = findValueChild(m_columnNames[0].c_str());
    // A negative index, or one at or past the record's count, stores nothing. The array belongs to
    // the record's owner, so the owner sees the new number at once.
    if (m_record && m_record->glyphs && v && n >= 0 && n < m_record->count)
        m_record->glyphs[n] = uint16_t(v->intValue());
}

// ---- list of index lists

const char *QZOVffLayoutIndexListList::itemNameFor(const char *listName)
{
    if (listName && nameIn(listName, {"ClassDef1", "ClassDef2", "BacktrackClassDef", "InputClassDef",
                                      "LookaheadClassDef"}))
        return "ClassGIDList";
    if (listName && std::strcmp(listName, "MarkGlyphSetsDef") == 0)
        return "MarkGlyphSet";
    return "Coverage";
}

QZOVffLayoutIndexListList::QZOVffLayoutIndexListList(CoverageIndexListList *record, QZOVffNode *parent,
                                                     const char *name, int accessFlags)
    : QZOVffOTFTabList(parent, name, accessFlags)
{
    setEditFlags(0);
    m_columnNames = {itemNameFor(name)};
    setRecord(record);
}

void QZOVffLayoutIndexListList::setRecord(CoverageIndexListList *record)
{
    m_record = record;
    // The inner list gets an array only at an item load; the one it holds
    // may have gone with the old record.
    if (auto *l = inner())
        l->setRecord(nullptr);
    setCount(record && record->lists ? record->count : 0);
    createListItems();
}

QZOVffLayoutIndexList *QZOVffLayoutIndexListList::inner() const
{
    // The cast is there because the lookup starts from a non-const node; nothing is changed by it.
    return QZOVff::find<QZOVffLayoutIndexList>(const_cast<QZOVffLayoutIndexListList *>(this),
                                               m_columnNames[0].c_str());
}

void QZOVffLayoutIndexListList::createListItems()
{
    const char *name = m_columnNames[0].c_str();
    QZOVff::create<QZOVffLayoutIndexList>(child(name), this, name);
}

bool QZOVffLayoutIndexListList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->lists || n >= m_record->count)
        return false;
    const char *name = m_columnNames[0].c_str();
    // The inner list works on the array inside the record, not on a copy, so storing an inner item
    // changes m_record->lists[n] directly.
    QZOVff::create<QZOVffLayoutIndexList>(child(name), this, name)->setRecord(&m_record->lists[n]);
    return true;
}

void QZOVffLayoutIndexListList::storeItem()
{
    // No index is needed here: the inner list still points at the array that loadItem gave it.
    if (QZOVffLayoutIndexList *list = inner())
        list->storeChildren();
}

// ---- device table

QZOVffLayoutDeviceTable::QZOVffLayoutDeviceTable(DeviceDeltaList *record, QZOVffNode *parent, const char *name,
                                                 int accessFlags)
    : QZOVffOTFTabList(parent, name, accessFlags)
{
    setEditFlags(0);
    setRecord(record);
}

namespace {

// A variation index has no sizes: its one item shows the format and the two
// indices into the item variation store.
const char *const kVariationColumns[] = {"DeltaFormat", "DeltaSetOuterIndex", "DeltaSetInnerIndex"};
const char *const kDeltaColumns[] = {"Size", "DeltaValue"};

bool isVariationIndex(const DeviceDeltaList *record)
{
    // A null record is not a variation index, so callers fall through to their handling of an
    // empty delta table.
    return record && record->deltaFormat == kVariationIndexFormat;
}

} // namespace

void QZOVffLayoutDeviceTable::setRecord(DeviceDeltaList *record)
{
    m_record = record;
    if (isVariationIndex(record)) {
        m_columnNames = {kVariationColumns[0], kVariationColumns[1], kVariationColumns[2]};
        // One item whatever the record's count says, since the three numbers form a single row.
        setCount(1);
    } else {
        m_columnNames = {kDeltaColumns[0], kDeltaColumns[1]};
        setCount(record && record->entries ? record->count : 0);
    }
    createListItems();
}

void QZOVffLayoutDeviceTable::createListItems()
{
    const bool variation = isVariationIndex(m_record);
    // The other kind's columns go before this kind's are added. A list that moves from deltas to a
    // variation index thus ends with three children, not five. A column that is not there gives a
    // null pointer, which delete ignores.
    for (const char *name : kVariationColumns)
        if (!variation)
            delete findValueChild(name);
    for (const char *name : kDeltaColumns)
        if (variation)
            delete findValueChild(name);
    if (variation) {
        for (const char *name : kVariationColumns)
            layoutValueChild(this, name, 10);
        return;
    }
    layoutValueChild(this, "Size", 10);
    layoutValueChild(this, "DeltaValue", 3);
}

bool QZOVffLayoutDeviceTable::loadItem(uint32_t n)
{
    if (isVariationIndex(m_record)) {
        // Item 0 is the only row of a variation index.
        if (n != 0)
            return false;
        layoutValueChild(this, "DeltaFormat", 10)->setInt(m_record->deltaFormat);
        layoutValueChild(this, "DeltaSetOuterIndex", 10)->setInt(m_record->outerIndex);
        layoutValueChild(this, "DeltaSetInnerIndex", 10)->setInt(m_record->innerIndex);
        return true;
    }
    if (!m_record || !m_record->entries || n >= m_record->count)
        return false;
    layoutValueChild(this, "Size", 10)->setInt(m_record->entries[n].size);
    // Signed: a delta of -1 is never shown as 255.
    layoutValueChild(this, "DeltaValue", 3)->setInt(m_record->entries[n].delta);
    return true;
}

void QZOVffLayoutDeviceTable::storeItem()
{
    const int n = currentIndex();
    // A variation index is never written back: createListItems has removed its "Size" and
    // "DeltaValue" children, so neither store below happens for it.
    if (!m_record || !m_record->entries || n < 0 || n >= m_record->count)
        return;
    if (QZOVffValue *v = findValueChild("Size"))
        m_record->entries[n].size = uint16_t(v->intValue());
    // Goes back through int8_t, the signed range of -128 to 127, so a shown -1 is stored as -1.
    if (QZOVffValue *v = findValueChild("DeltaValue"))
        m_record->entries[n].delta = int8_t(v->intValue());
}

// ---- device tables of value records

LayoutValueDeviceColumns::~LayoutValueDeviceColumns()
{
    // The expanded tables belong to this object, while the device nodes hold plain pointers to
    // them. It must therefore outlive the use of those nodes.
    for (DeviceDeltaList &l : m_lists)
        DeviceDeltaListFree(&l);
}

void LayoutValueDeviceColumns::keep(QZOVffNode *list, const std::string &column, bool present)
{
    const std::string name = column + "Tab";
    if (present)
        QZOVff::create<QZOVffLayoutDeviceTable>(list->child(name.c_str()), list, name.c_str());
    else
        delete list->child(name.c_str());
}

void LayoutValueDeviceColumns::show(QZOVffNode *list, const std::string &column, int slot,
                                    const ValueDeviceStore *store, int16_t word)
{
    // A slot outside 0 to 7 changes nothing, and no device node is made for it.
    if (slot < 0 || slot >= kSlots)
        return;
    const std::string name = column + "Tab";
    auto *device = QZOVff::create<QZOVffLayoutDeviceTable>(list->child(name.c_str()), list, name.c_str());
    // Detaches the node before its table is freed; otherwise it would keep pointing at released
    // entries.
    device->setRecord(nullptr);
    DeviceDeltaListFree(&m_lists[slot]);
    // Leaves an empty list in the slot, which is what the node shows if the word names no table.
    m_lists[slot] = DeviceDeltaList{};
    // Read as unsigned, so that table numbers above 32767 survive the signed parameter: -32768
    // becomes 32768. Numbers start at 1, so a word of 3 selects devices[2] and a word of 0 selects
    // none.
    const uint16_t n = uint16_t(word);
    // A table that cannot be expanded shows as none: the word keeps it.
    if (store && store->devices && n >= 1 && n <= store->count
        && DeviceDeltaListAlloc(&store->devices[n - 1], &m_lists[slot]) != SFNT_OK)
        DeviceDeltaListFree(&m_lists[slot]);
    device->setRecord(&m_lists[slot]);
}
