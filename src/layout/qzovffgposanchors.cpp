/*
 * Shows the anchors of GPOS mark attachment subtables and cursive records as tree nodes and writes
 * edits back. An array node's setRecord builds a flattened list from the subtable, loadItem points
 * the children at one entry, and storeItem copies the children into that entry and then its
 * coordinates into the model. Nested lists and device nodes point into the list of the array above
 * them, so they are detached before it is freed or rebuilt. The attachment structs pair a mark
 * array with a target array and pass storing down to both.
 */
#include "qzovffgposanchors.h"

#include "qzovfflayoutlists.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"

#include <algorithm>

namespace {

const int kUint16Type = 10;
const int kInt16Type = 6;
const char *const kDeviceNames[] = {"XDevTab", "YDevTab"};

// The device children point into a flattened list: they let go of it before
// the list is rebuilt or freed.
void dropDeviceRecords(QZOVffNode *node)
{
    // A null record detaches the node but leaves it in the tree, ready for the next anchor. Names
    // without a device child are passed over.
    for (const char *name : kDeviceNames)
        if (auto *device = QZOVff::find<QZOVffLayoutDeviceTable>(node, name))
            device->setRecord(nullptr);
}

// Reuses the device child already there or makes one in its place, so it can run on each load
// without piling up nodes.
QZOVffLayoutDeviceTable *deviceChild(QZOVffNode *list, const char *name)
{
    return QZOVff::create<QZOVffLayoutDeviceTable>(list->child(name), list, name);
}

// The coordinate, device and anchor point children of an anchor shown as a
// list item.
void createAnchorItems(QZOVffNode *list)
{
    list->intValueChild("XCoord", kInt16Type, QZOVffNode::AccessWrite);
    list->intValueChild("YCoord", kInt16Type, QZOVffNode::AccessWrite);
    for (const char *name : kDeviceNames)
        deviceChild(list, name);
    list->intValueChild("AnchPnt", kUint16Type, QZOVffNode::AccessRead);
}

// Device children exist only while the anchor shown has format 3.
void loadAnchorItems(QZOVffNode *list, LayoutAnchorEntry &anchor)
{
    const bool devices = anchor.anchorFormat == 3;
    // The list shows one anchor at a time, so stepping from a format 3 anchor to a format 1 anchor
    // deletes both nodes, and stepping back makes new ones. Deleting a child that is not there is
    // a null delete and does nothing.
    for (const char *name : kDeviceNames)
        if (devices)
            deviceChild(list, name);
        else
            delete list->child(name);
    list->intValueChild("XCoord", kInt16Type, QZOVffNode::AccessWrite)->setInt(anchor.xCoordinate);
    list->intValueChild("YCoord", kInt16Type, QZOVffNode::AccessWrite)->setInt(anchor.yCoordinate);
    if (devices) {
        // The loop above has just made both nodes, so neither lookup comes back null here. They
        // receive the addresses of the entry's own device tables.
        QZOVff::find<QZOVffLayoutDeviceTable>(list, "XDevTab")->setRecord(&anchor.xDevice);
        QZOVff::find<QZOVffLayoutDeviceTable>(list, "YDevTab")->setRecord(&anchor.yDevice);
    }
    list->intValueChild("AnchPnt", kUint16Type, QZOVffNode::AccessRead)->setInt(anchor.anchorPoint);
}

void storeAnchorItems(QZOVffNode *list, LayoutAnchorEntry &anchor)
{
    // A missing child leaves its field unchanged. Coordinates are signed and the anchor point is
    // unsigned, hence the different casts: -20 stays -20 as a coordinate and 40000 stays 40000 as
    // a point.
    if (QZOVffValue *v = list->findValueChild("XCoord"))
        anchor.xCoordinate = int16_t(v->intValue());
    if (QZOVffValue *v = list->findValueChild("YCoord"))
        anchor.yCoordinate = int16_t(v->intValue());
    for (const char *name : kDeviceNames)
        if (QZOVffNode *device = list->child(name))
            device->storeChildren();
    if (QZOVffValue *v = list->findValueChild("AnchPnt"))
        anchor.anchorPoint = uint16_t(v->intValue());
}

// What the list copies back into a model anchor.
void copyAnchor(AnchorTable &model, const LayoutAnchorEntry &entry)
{
    // The anchor format and the device tables are left out, so those of the model stay as they
    // are.
    model.xCoordinate = entry.xCoordinate;
    model.yCoordinate = entry.yCoordinate;
    model.anchorPoint = entry.anchorPoint;
}

// Reads a null list, or one without an entries array, as empty, so callers can test an index
// against the result before touching entries.
template <class L> uint32_t entryCount(const L *list)
{
    return list && list->entries ? list->count : 0;
}

// Whether n is an index of a list of count items.
bool isIndexIn(int n, uint32_t count)
{
    // A negative index is refused before the unsigned comparison. With a count of 3, indexes 0 to
    // 2 pass, while -1 and 3 do not.
    return n >= 0 && uint32_t(n) < count;
}

} // namespace

// The text must hold %1 for the status and %2 for a note. Status 7002 ends the message with "error
// code 7002 (out of memory)."; for other codes the note is empty.
void postListBuildFailure(const QString &text, SfntStatus rc)
{
    postMessage(text.arg(rc).arg(rc == 7002 ? QStringLiteral("(out of memory)") : QString()), true);
}

// ---- anchor struct

QZOVffGPOSAnchorStruct::QZOVffGPOSAnchorStruct(LayoutAnchorEntry *record, QZOVffNode *parent, const char *name,
                                               int accessFlags)
    : QZOVffOTFTabStruct(parent, name, accessFlags)
{
    // Named with its class because a virtual call made during construction does not reach a
    // derived override.
    QZOVffGPOSAnchorStruct::setRecord(record);
}

void QZOVffGPOSAnchorStruct::setRecord(void *record)
{
    m_record = static_cast<LayoutAnchorEntry *>(record);
    dropDeviceRecords(this);
    // Pairs with the isLoaded test in storeChildren: without this mark, a store before the next
    // load would write the old anchor's numbers into the new one.
    markUnloaded();
}

void QZOVffGPOSAnchorStruct::loadChildren()
{
    beginChildUpdate();
    if (m_record) {
        addIntValue("AnchorFormat", kUint16Type, m_record->anchorFormat, false, AccessRead);
        addIntValue("XCoord", kInt16Type, m_record->xCoordinate, false, AccessWrite);
        addIntValue("YCoord", kInt16Type, m_record->yCoordinate, false, AccessWrite);
        // In OpenType only format 3 anchors carry device tables. The two children are asked for
        // between YCoord and AnchPnt, matching the column order of the anchor lists.
        if (m_record->anchorFormat == 3) {
            keepNamedRecordChild<QZOVffLayoutDeviceTable>("XDevTab", &m_record->xDevice);
            keepNamedRecordChild<QZOVffLayoutDeviceTable>("YDevTab", &m_record->yDevice);
        }
        addIntValue("AnchPnt", kUint16Type, m_record->anchorPoint, false, AccessRead);
    }
    endChildUpdate();
}

void QZOVffGPOSAnchorStruct::storeChildren()
{
    // Unloaded children still show the previous record's values.
    if (!m_record || !isLoaded())
        return;
    QZOVff::moveValue(&m_record->anchorFormat, findValueChild("AnchorFormat"), 2);
    QZOVff::moveValue(&m_record->xCoordinate, findValueChild("XCoord"), 2);
    QZOVff::moveValue(&m_record->yCoordinate, findValueChild("YCoord"), 2);
    for (const char *name : kDeviceNames)
        if (QZOVffNode *device = child(name))
            device->storeChildren();
    QZOVff::moveValue(&m_record->anchorPoint, findValueChild("AnchPnt"), 2);
}

// ---- anchor list

QZOVffGPOSAnchorList::QZOVffGPOSAnchorList(ClassAnchorList *record, QZOVffNode *parent, const char *name,
                                           int accessFlags)
    : QZOVffOTFTabList(parent, name, accessFlags)
{
    // Anchors belong to the parent's entry: none is removed, copied or added.
    setEditFlags(0);
    // Each name matches a child made by createListItems, so a change to one has to be made in the
    // other.
    m_columnNames = {"Class", "XCoord", "YCoord", "XDevTab", "YDevTab", "AnchPnt"};
    setRecord(record);
}

void QZOVffGPOSAnchorList::setRecord(ClassAnchorList *record)
{
    // The record is borrowed from the parent's entry, neither copied nor freed. It is set before
    // the count, so that loadItem and the count refer to the same entries.
    m_record = record;
    dropDeviceRecords(this);
    setCount(entryCount(record));
    createListItems();
}

void QZOVffGPOSAnchorList::createListItems()
{
    intValueChild("Class", kUint16Type, AccessRead);
    createAnchorItems(this);
}

bool QZOVffGPOSAnchorList::loadItem(uint32_t n)
{
    // With a null record the count is 0, so each index is refused before m_record is dereferenced.
    if (n >= entryCount(m_record))
        return false;
    ClassAnchor &entry = m_record->entries[n];
    intValueChild("Class", kUint16Type, AccessRead)->setInt(entry.classValue);
    loadAnchorItems(this, entry.anchor);
    return true;
}

void QZOVffGPOSAnchorList::storeItem()
{
    // Writes into the flattened entry only. Carrying the change on to the model is the job of the
    // array that owns that entry.
    const int n = currentIndex();
    if (!isIndexIn(n, entryCount(m_record)))
        return;
    ClassAnchor &entry = m_record->entries[n];
    if (QZOVffValue *v = findValueChild("Class"))
        entry.classValue = uint16_t(v->intValue());
    storeAnchorItems(this, entry.anchor);
}

// ---- mark array

QZOVffGPOSMarkArray::QZOVffGPOSMarkArray(MarkBasePosSubtable *record, QZOVffNode *parent, const char *name,
                                         int accessFlags)
    : QZOVffOTFTabList(parent, name, accessFlags)
{
    setEditFlags(0);
    m_columnNames = {"GID", "Class", "XCoord", "YCoord", "XDevTab", "YDevTab", "AnchPnt"};
    setRecord(record);
}

QZOVffGPOSMarkArray::~QZOVffGPOSMarkArray()
{
    // The flattened list belongs to this node; the subtable it was built from does not and is left
    // alone.
    GPOSMarkArrayListFree(&m_list);
}

void QZOVffGPOSMarkArray::setRecord(MarkBasePosSubtable *record)
{
    m_record = record;
    // The device children point into m_list, so they must let go before the next line frees it. On
    // the first call, from the constructor, there are no such children yet and m_list is null.
    dropDeviceRecords(this);
    GPOSMarkArrayListFree(&m_list);
    // The coverage supplies the glyphs that go with the mark records, so without one no list is
    // built. A failed build is reported to the user and the node is still set up.
    if (record && record->markCoverage)
        if (const SfntStatus rc = GPOSMarkArrayListAlloc(record->markCoverage, &record->markArray, &m_list))
            postListBuildFailure(tr("[ERROR] GPOSMarkArrayListAlloc() failed with error code %1 %2."), rc);
    setCount(entryCount(m_list));
    createListItems();
}

void QZOVffGPOSMarkArray::createListItems()
{
    intValueChild("GID", kUint16Type, AccessRead);
    intValueChild("Class", kUint16Type, AccessRead);
    createAnchorItems(this);
}

bool QZOVffGPOSMarkArray::loadItem(uint32_t n)
{
    if (n >= entryCount(m_list))
        return false;
    // Must be a reference: for a format 3 anchor the device children keep the addresses of this
    // entry's device tables after the call returns, and a local copy would leave them dangling.
    GPOSMarkArrayEntry &entry = m_list->entries[n];
    intValueChild("GID", kUint16Type, AccessRead)->setInt(entry.glyph);
    intValueChild("Class", kUint16Type, AccessRead)->setInt(entry.classValue);
    loadAnchorItems(this, entry.anchor);
    return true;
}

void QZOVffGPOSMarkArray::storeItem()
{
    // Glyph and class go no further than the flattened entry; the anchor alone is copied on to the
    // model, and only where the model has a mark record at the same index.
    const int n = currentIndex();
    if (!isIndexIn(n, entryCount(m_list)))
        return;
    GPOSMarkArrayEntry &entry = m_list->entries[n];
    if (QZOVffValue *v = findValueChild("GID"))
        entry.glyph = uint16_t(v->intValue());
    if (QZOVffValue *v = findValueChild("Class"))
        entry.classValue = uint16_t(v->intValue());
    storeAnchorItems(this, entry.anchor);
    // Only this entry can have changed since it was loaded.
    if (m_record && m_record->markArray.markRecords && uint32_t(n) < m_record->markArray.MarkCount)
        copyAnchor(m_record->markArray.markRecords[n].markAnchor, entry.anchor);
}

// ---- base or mark2 array

QZOVffGPOSBaseOrMark2Array::QZOVffGPOSBaseOrMark2Array(MarkBasePosSubtable *record, QZOVffNode *parent,
                                                       const char *name, int accessFlags)
    : QZOVffOTFTabList(parent, name, accessFlags)
{
    setEditFlags(0);
    // Mark-to-base and mark-to-mark use the same record type, so the node name decides the second
    // column. QByteArray compares the text and not the pointers; a null name counts as a base
    // array.
    const bool mark2 = name && QByteArray(name) == "Mark2Array";
    m_columnNames = {"GID", mark2 ? "Mark2Anchor" : "BaseAnchor"};
    setRecord(record);
}

QZOVffGPOSBaseOrMark2Array::~QZOVffGPOSBaseOrMark2Array()
{
    GPOSBaseArrayListFree(&m_list);
}

QZOVffGPOSAnchorList *QZOVffGPOSBaseOrMark2Array::anchors() const
{
    // Looks the child up under the name chosen in the constructor. It returns null until
    // createListItems has run once, which is why setRecord tests the result. The cast is there
    // because the lookup is done on a non-const node.
    return QZOVff::find<QZOVffGPOSAnchorList>(const_cast<QZOVffGPOSBaseOrMark2Array *>(this),
                                              m_columnNames[1].c_str());
}

void QZOVffGPOSBaseOrMark2Array::setRecord(MarkBasePosSubtable *record)
{
    m_record = record;
    // The nested list holds a pointer into an entry of m_list, and its device children point
    // deeper still. Clearing its record releases both before the list is freed.
    if (QZOVffGPOSAnchorList *list = anchors())
        list->setRecord(nullptr);
    GPOSBaseArrayListFree(&m_list);
    // classCount goes along with the base array because it is the length of each base record's row
    // of anchors, the same limit that storeItem applies.
    if (record && record->baseCoverage)
        if (const SfntStatus rc =
                GPOSBaseArrayListAlloc(record->baseCoverage, record->classCount, &record->baseArray, &m_list))
            postListBuildFailure(tr("[ERROR] GPOSBaseArrayListAlloc() failed with error code %1 %2."), rc);
    setCount(entryCount(m_list));
    createListItems();
}

void QZOVffGPOSBaseOrMark2Array::createListItems()
{
    intValueChild("GID", kUint16Type, AccessRead);
    const char *name = m_columnNames[1].c_str();
    QZOVff::create<QZOVffGPOSAnchorList>(child(name), this, name);
}

bool QZOVffGPOSBaseOrMark2Array::loadItem(uint32_t n)
{
    if (n >= entryCount(m_list))
        return false;
    // Makes sure the anchor list child exists, so that anchors() below can be used without a test.
    createListItems();
    intValueChild("GID", kUint16Type, AccessRead)->setInt(m_list->entries[n].glyph);
    // The nested list works directly on this entry's anchors, so its edits land in m_list without
    // a copy back.
    anchors()->setRecord(&m_list->entries[n].anchors);
    return true;
}

void QZOVffGPOSBaseOrMark2Array::storeItem()
{
    const int n = currentIndex();
    if (!isIndexIn(n, entryCount(m_list)))
        return;
    if (QZOVffValue *v = findValueChild("GID"))
        m_list->entries[n].glyph = uint16_t(v->intValue());
    // Has to come before the model copy: the nested list may hold an edit that is not yet in
    // m_list, and the loop below reads from m_list.
    if (QZOVffGPOSAnchorList *list = anchors())
        list->storeChildren();
    // Only this entry can have changed since it was loaded.
    if (!m_record || !m_record->baseArray.baseRecords || uint32_t(n) >= m_record->baseArray.BaseCount)
        return;
    BaseAnchorRecord *records = m_record->baseArray.baseRecords[n];
    const ClassAnchorList &shown = m_list->entries[n].anchors;
    if (!records)
        return;
    // The class value, not j, selects the model anchor. If a base has anchors for classes 0 and 2
    // out of 3, the list has two entries and the one at j = 1 goes to records[2]. A class of 3
    // would lie past the row and is skipped.
    for (uint32_t j = 0; j < entryCount(&shown); ++j)
        if (shown.entries[j].classValue < m_record->classCount)
            copyAnchor(records[shown.entries[j].classValue].anchor, shown.entries[j].anchor);
}

// ---- ligature array

QZOVffGPOSLigatureArray::QZOVffGPOSLigatureArray(MarkLigPosSubtable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "LigatureArray", accessFlags)
{
    setEditFlags(0);
    m_columnNames = {"GID", "Component"};
    setRecord(record);
}

QZOVffGPOSLigatureArray::~QZOVffGPOSLigatureArray()
{
    GPOSLigArrayListFree(&m_list);
}

void QZOVffGPOSLigatureArray::setRecord(MarkLigPosSubtable *record)
{
    m_record = record;
    // One call releases the whole chain: the component list clears its anchor list, which in turn
    // detaches its device children. Only then may m_list be freed.
    if (auto *components = QZOVff::find<QZOVffGPOSLigCompList>(this, "Component"))
        components->setRecord(nullptr);
    GPOSLigArrayListFree(&m_list);
    if (record && record->ligatureCoverage)
        if (const SfntStatus rc = GPOSLigArrayListAlloc(record->ligatureCoverage, record->classCount,
                                                        &record->ligatureArray, &m_list))
            postListBuildFailure(tr("[ERROR] GPOSLigArrayListAlloc() failed with error code %1 %2."), rc);
    setCount(entryCount(m_list));
    createListItems();
}

void QZOVffGPOSLigatureArray::createListItems()
{
    intValueChild("GID", kUint16Type, AccessRead);
    QZOVff::create<QZOVffGPOSLigCompList>(child("Component"), this);
}

bool QZOVffGPOSLigatureArray::loadItem(uint32_t n)
{
    if (n >= entryCount(m_list))
        return false;
    createListItems();
    intValueChild("GID", kUint16Type, AccessRead)->setInt(m_list->entries[n].glyph);
    // The component list keeps this address, so it stays valid only until setRecord or the
    // destructor frees m_list.
    QZOVff::find<QZOVffGPOSLigCompList>(this, "Component")->setRecord(&m_list->entries[n]);
    return true;
}

void QZOVffGPOSLigatureArray::storeItem()
{
    const int n = currentIndex();
    if (!isIndexIn(n, entryCount(m_list)))
        return;
    if (QZOVffValue *v = findValueChild("GID"))
        m_list->entries[n].glyph = uint16_t(v->intValue());
    // Storing passes down through the components to the shown anchor and so brings m_list up to
    // date before the model copy reads it.
    if (QZOVffNode *components = child("Component"))
        components->storeChildren();
    // Only this entry can have changed since it was loaded.
    const LigatureArrayTable *model = m_record ? &m_record->ligatureArray : nullptr;
    // The same index n is used for the flattened entry and for the model's ligature, so it is
    // checked against both counts.
    if (!model || !model->ligatureAttaches || uint32_t(n) >= model->LigCount)
        return;
    const GPOSLigArrayEntry &shown = m_list->entries[n];
    const LigatureAttachTable &attach = model->ligatureAttaches[n];
    if (!shown.components || !attach.componentRecords)
        return;
    // The smaller count keeps j inside both arrays: with 3 components shown and 2 in the model,
    // only components 0 and 1 are copied.
    const uint32_t components = std::min<uint32_t>(shown.componentCount, attach.componentCount);
    for (uint32_t j = 0; j < components; ++j) {
        // A component without anchors in the model is skipped, and the ones after it are still
        // copied.
        AnchorTable *anchors = attach.componentRecords[j].ligatureAnchors;
        const ClassAnchorList &present = shown.components[j];
        if (!anchors)
            continue;
        // The list holds the present anchors only: Class names the model's.
        for (uint32_t k = 0; k < entryCount(&present); ++k)
            if (present.entries[k].classValue < m_record->classCount)
                copyAnchor(anchors[present.entries[k].classValue], present.entries[k].anchor);
    }
}

// ---- ligature components

QZOVffGPOSLigCompList::QZOVffGPOSLigCompList(GPOSLigArrayEntry *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "Component", accessFlags)
{
    setEditFlags(0);
    m_columnNames = {"LigatureAnchor"};
    setRecord(record);
}

QZOVffGPOSAnchorList *QZOVffGPOSLigCompList::anchors() const
{
    return QZOVff::find<QZOVffGPOSAnchorList>(const_cast<QZOVffGPOSLigCompList *>(this), "LigatureAnchor");
}

void QZOVffGPOSLigCompList::setRecord(GPOSLigArrayEntry *record)
{
    m_record = record;
    // The anchor list points at a component of the old record, so it is emptied before the new one
    // is shown. On the first call the child does not exist yet.
    if (QZOVffGPOSAnchorList *list = anchors())
        list->setRecord(nullptr);
    setCount(record && record->components ? record->componentCount : 0);
    createListItems();
}

void QZOVffGPOSLigCompList::createListItems()
{
    QZOVff::create<QZOVffGPOSAnchorList>(child("LigatureAnchor"), this, "LigatureAnchor");
}

bool QZOVffGPOSLigCompList::loadItem(uint32_t n)
{
    // Repeats the conditions under which setRecord gives a count of 0, so a null record or
    // components array is refused here too.
    if (!m_record || !m_record->components || n >= m_record->componentCount)
        return false;
    createListItems();
    anchors()->setRecord(&m_record->components[n]);
    return true;
}

// A component has no value of its own to store. No index is checked because the anchor list
// already holds its component and tests its own current index.
void QZOVffGPOSLigCompList::storeItem()
{
    if (QZOVffGPOSAnchorList *list = anchors())
        list->storeChildren();
}

// ---- mark attachment structs

QZOVffGPOSMarkAttachStruct::QZOVffGPOSMarkAttachStruct(void *record, QZOVffNode *parent, int accessFlags,
                                                       const char *marks, const char *targets)
    : QZOVffOTFTabStruct(parent, "Positioning", accessFlags), m_marks(marks), m_targets(targets)
{
    // m_marks and m_targets keep the pointers and not copies of the text, so the strings must
    // outlive the node; the derived constructors pass literals.
    QZOVffGPOSMarkAttachStruct::setRecord(record);
}

void QZOVffGPOSMarkAttachStruct::setRecord(void *record)
{
    // The type is lost here and restored by a cast when loading, so the caller must pass what the
    // class expects: a MarkLigPosSubtable for QZOVffGPOSLut5Struct and a MarkBasePosSubtable for
    // the other two.
    m_record = record;
    markUnloaded();
}

void QZOVffGPOSMarkAttachStruct::storeChildren()
{
    // Unloaded arrays still hold the lists of the previous record.
    if (!m_record || !isLoaded())
        return;
    for (const char *name : {m_marks, m_targets})
        if (QZOVffNode *array = child(name))
            array->storeChildren();
}

void QZOVffGPOSMarkAttachStruct::loadMarkBaseChildren()
{
    beginChildUpdate();
    if (auto *record = static_cast<MarkBasePosSubtable *>(m_record)) {
        // Both arrays receive the same subtable. One reads its mark fields and the other its base
        // fields, and each builds and frees its own flattened list.
        keepNamedRecordChild<QZOVffGPOSMarkArray>(m_marks, record);
        keepNamedRecordChild<QZOVffGPOSBaseOrMark2Array>(m_targets, record);
    }
    endChildUpdate();
}

QZOVffGPOSLut4Struct::QZOVffGPOSLut4Struct(MarkBasePosSubtable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffGPOSMarkAttachStruct(record, parent, accessFlags, "MarkArray", "BaseArray")
{
}

// Differs from the type 4 struct in the child names alone. "Mark2Array" is also the text that
// makes the target array call its anchor column Mark2Anchor.
QZOVffGPOSLut6Struct::QZOVffGPOSLut6Struct(MarkBasePosSubtable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffGPOSMarkAttachStruct(record, parent, accessFlags, "Mark1Array", "Mark2Array")
{
}

QZOVffGPOSLut5Struct::QZOVffGPOSLut5Struct(MarkLigPosSubtable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffGPOSMarkAttachStruct(record, parent, accessFlags, "MarkArray", "LigatureArray")
{
}

void QZOVffGPOSLut5Struct::loadChildren()
{
    beginChildUpdate();
    if (auto *record = static_cast<MarkLigPosSubtable *>(m_record)) {
        // The view is a member because the mark array keeps a pointer to it and uses it again when
        // storing; a local would be gone by then. It is refilled on each load so that it follows
        // the current record, and its base fields stay empty, which the mark array does not read.
        m_markView = MarkBasePosSubtable{};
        m_markView.markCoverage = record->markCoverage;
        m_markView.markArray = record->markArray;
        keepNamedRecordChild<QZOVffGPOSMarkArray>("MarkArray", &m_markView);
        // This one gets the real subtable. Its constructor takes no name, hence the call that
        // differs from the one for the mark array.
        keepRecordChild<QZOVffGPOSLigatureArray>("LigatureArray", record);
    }
    endChildUpdate();
}
