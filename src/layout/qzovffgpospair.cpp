/*
 * Presents a GPOS pair adjustment subtable as a tree of named values and carries edits back into
 * it. A struct's setRecord frees and rebuilds the flattened pair list, then feeds the children
 * again if there were any; the list child shows one flattened entry at a time in its value
 * columns. Storing runs the other way: the list child writes its columns into the flattened entry,
 * and packPairs then packs the entries into the model's value records. This works only while
 * forEachModelPair visits pairs in the order of the flattened list.
 */
#include "qzovffgpospair.h"

#include "layoutwalkers.h"
#include "qzovfflayoutcontextlookups.h"
#include "qzovfflayoutlists.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"

#include <QCoreApplication>
#include <string>

namespace {

const int kShortType = 6;
const int kUint16Type = 10;
const int kUint32Type = 17;

// The eight words of a value record in bit order; the four device words are
// offsets, shown but not edited.
struct ValueColumn {
    const char *name;
    // A pointer to member lets one loop over the bits read and write all eight words.
    int16_t ValueRecord::*field;
};

// The row number is the bit number in the value format, so rows cannot be reordered: format 0x0005
// has bits 0 and 2 set and selects XPlc and XAdv.
const ValueColumn kValueColumns[8] = {
    {"XPlc", &ValueRecord::xPlacement},  {"YPlc", &ValueRecord::yPlacement},
    {"XAdv", &ValueRecord::xAdvance},    {"YAdv", &ValueRecord::yAdvance},
    {"XPlcDev", &ValueRecord::xPlaDevice}, {"YPlcDev", &ValueRecord::yPlaDevice},
    {"XAdvDev", &ValueRecord::xAdvDevice}, {"YAdvDev", &ValueRecord::yAdvDevice},
};

bool isDeviceColumn(int bit)
{
    return bit >= 4;
}

std::string valueColumnName(int side, int bit)
{
    // Sides count from 0 but the names from 1: side 0 with bit 2 gives XAdv1, side 1 with bit 4
    // gives XPlcDev2.
    return std::string(kValueColumns[bit].name) + (side == 0 ? "1" : "2");
}

uint16_t valueFormatOf(const GPOSLut2PairList *list, int side)
{
    // A null list counts as format 0, which leaves only the two element columns.
    return list ? (side == 0 ? list->ValueFormat1 : list->ValueFormat2) : 0;
}

uint16_t &elementOf(GPOSLut2Pair &pair, int side)
{
    return side == 0 ? pair.first : pair.second;
}

ValueRecord &valuesOf(GPOSLut2Pair &pair, int side)
{
    return side == 0 ? pair.values1 : pair.values2;
}

// Every pair of the model in the order of its flattened list, with the packed
// value records it holds (null where a record is missing).
template <class Visit>
void forEachModelPair(void *record, uint16_t format, Visit visit)
{
    if (!record)
        return;
    if (format == 1) {
        auto *f = static_cast<PairPosFormat1Subtable *>(record);
        // A set without a record array adds no visits, so it takes up no index either.
        for (uint32_t i = 0; f->pairSets && i < f->pairSetCount; ++i) {
            PairSetTable &set = f->pairSets[i];
            for (uint32_t j = 0; set.pairValueRecords && j < set.pairValueCount; ++j) {
                PairValueRecord &r = set.pairValueRecords[j];
                visit(r.value1 ? r.value1->values : nullptr, r.value2 ? r.value2->values : nullptr);
            }
        }
    } else if (format == 2) {
        auto *f = static_cast<PairPosFormat2Subtable *>(record);
        for (uint32_t c1 = 0; f->class1Records && c1 < f->class1Count; ++c1)
            for (uint32_t c2 = 0; c2 < f->class2Count; ++c2) {
                // A missing class 1 row is still visited class2Count times, with null records, so
                // the caller's running index does not slip. With 3 classes on the second side, the
                // pair of class 1 = 1 and class 2 = 2 is visit 1 * 3 + 2 = 5, counted from 0.
                Class2Record *r = f->class1Records[c1] ? &f->class1Records[c1][c2] : nullptr;
                visit(r ? r->value1 : nullptr, r ? r->value2 : nullptr);
            }
    }
}

} // namespace

// ---- pair lists

QZOVffGPOSLut2PairColumns::QZOVffGPOSLut2PairColumns(GPOSLut2PairList *record, QZOVffNode *parent, int accessFlags,
                                                     const char *name, const char *firstName,
                                                     const char *secondName)
    : QZOVffOTFTabList(parent, name, accessFlags), m_elementNames{firstName, secondName}
{
    // The pairs of a subtable are fixed; only their values change.
    setEditFlags(0);
    // Needs m_elementNames, which the initializer list has filled by now: both the column names
    // and the children take their names from it.
    setRecord(record);
}

// Switches the node to another flattened list, or to none when record is null. The columns follow
// the two value formats: formats 0x0004 and 0 give the first element, XAdv1 and the second
// element. m_record is set first because createListItems reads the formats from it.
void QZOVffGPOSLut2PairColumns::setRecord(GPOSLut2PairList *record)
{
    m_record = record;
    m_columnNames.clear();
    for (int side = 0; side < 2; ++side) {
        m_columnNames.push_back(m_elementNames[side]);
        const uint16_t format = valueFormatOf(record, side);
        for (int bit = 0; bit < 8; ++bit)
            if (format & (1u << bit))
                m_columnNames.push_back(valueColumnName(side, bit));
    }
    // A list without an entry array counts as empty, so no item can be asked for that has no data.
    setCount(record && record->entries ? record->count : 0);
    createListItems();
}

// Brings the children in line with the current formats and can run again after each change of
// record: present columns stay, missing ones are added, and those whose bit is gone are deleted.
// From then on loadItem and storeItem take the existence of a child as the sign that its bit is
// set.
void QZOVffGPOSLut2PairColumns::createListItems()
{
    for (int side = 0; side < 2; ++side) {
        intValueChild(m_elementNames[side], kUint16Type, AccessRead);
        const uint16_t format = valueFormatOf(m_record, side);
        for (int bit = 0; bit < 8; ++bit) {
            const std::string name = valueColumnName(side, bit);
            QZOVffValue *v = findValueChild(name.c_str());
            // v is null if the column was never made; deleting null does nothing.
            if (!(format & (1u << bit)))
                delete v;
            else if (!v && isDeviceColumn(bit))
                new QZOVffValue(this, kUint16Type, 0, true, name.c_str(), AccessRead);
            else if (!v)
                new QZOVffValue(this, kShortType, 0, false, name.c_str(), AccessWrite);
            // Whatever accompanies a device column is kept or dropped by the same bit, before
            // loadItem fills it through m_devices.
            if (isDeviceColumn(bit))
                LayoutValueDeviceColumns::keep(this, name, format & (1u << bit));
        }
    }
}

bool QZOVffGPOSLut2PairColumns::loadItem(uint32_t n)
{
    if (!m_record || !m_record->entries || n >= m_record->count)
        return false;
    GPOSLut2Pair &pair = m_record->entries[n];
    for (int side = 0; side < 2; ++side) {
        if (QZOVffValue *v = findValueChild(m_elementNames[side]))
            v->setInt(elementOf(pair, side));
        const ValueRecord &values = valuesOf(pair, side);
        for (int bit = 0; bit < 8; ++bit) {
            // The temporary string lives until the end of this statement, long enough for the
            // lookup by its characters.
            QZOVffValue *v = findValueChild(valueColumnName(side, bit).c_str());
            if (!v)
                continue;
            const int16_t word = values.*kValueColumns[bit].field;
            // The model keeps a device offset in a signed field, so it is shown through uint16_t:
            // a stored -32768 appears as 32768, while a placement of -50 stays -50.
            v->setInt(isDeviceColumn(bit) ? int(uint16_t(word)) : int(word));
            // Both sides share one run of eight device slots: side 0 uses 0 to 3 and side 1 uses 4
            // to 7. YPlcDev2 is side 1, bit 5, hence 1 * 4 + 5 - 4 = 5.
            if (isDeviceColumn(bit))
                m_devices.show(this, valueColumnName(side, bit), side * 4 + bit - 4, m_record->devices, word);
        }
    }
    return true;
}

// Writes the current item's children into its flattened entry only. The model sees the change when
// the struct above calls packPairs.
void QZOVffGPOSLut2PairColumns::storeItem()
{
    const int n = currentIndex();
    if (!m_record || !m_record->entries || n < 0 || uint32_t(n) >= m_record->count)
        return;
    GPOSLut2Pair &pair = m_record->entries[n];
    for (int side = 0; side < 2; ++side) {
        if (QZOVffValue *v = findValueChild(m_elementNames[side]))
            elementOf(pair, side) = uint16_t(v->intValue());
        ValueRecord &values = valuesOf(pair, side);
        // A word without a column keeps its value in the entry. The cast to int16_t undoes the
        // unsigned display of device words: 65535 goes back as -1.
        for (int bit = 0; bit < 8; ++bit)
            if (QZOVffValue *v = findValueChild(valueColumnName(side, bit).c_str()))
                values.*kValueColumns[bit].field = int16_t(v->intValue());
    }
}

QZOVffGPOSLut2Fmt1PairList::QZOVffGPOSLut2Fmt1PairList(GPOSLut2PairList *record, QZOVffNode *parent,
                                                       int accessFlags)
    : QZOVffGPOSLut2PairColumns(record, parent, accessFlags, "GIDPairValues", "GID1", "GID2")
{
}

QZOVffGPOSLut2Fmt2PairList::QZOVffGPOSLut2Fmt2PairList(GPOSLut2PairList *record, QZOVffNode *parent,
                                                       int accessFlags)
    : QZOVffGPOSLut2PairColumns(record, parent, accessFlags, "ClassPairValues", "Class1", "Class2")
{
}

// ---- structs

QZOVffGPOSLut2Struct::QZOVffGPOSLut2Struct(QZOVffNode *parent, int accessFlags, uint16_t format)
    : QZOVffOTFTabStruct(parent, "Positioning", accessFlags), m_format(format)
{
}

QZOVffGPOSLut2Struct::~QZOVffGPOSLut2Struct()
{
    // Only the flattened list is freed; m_record belongs to the model.
    GPOSLut2PairListFree(&m_pairs);
}

// message needs two markers: %1 takes the status and %2 a note that stays empty unless memory ran
// out. arg() fills the lowest marker first, so the two calls cannot change places.
void QZOVffGPOSLut2Struct::postBuildFailure(const char *message, SfntStatus rc)
{
    // Translated in the context of the concrete class, as its own tr() would.
    const QString text = QCoreApplication::translate(metaObject()->className(), message);
    postMessage(text.arg(rc).arg(rc == SFNT_NO_MEMORY ? QStringLiteral("out of memory") : QString()), true);
}

// Leaves the list child pointing at the freed list, so a caller has to go on to refreshChildren
// before anything reads the children. A null record ends here, with the old list freed and none
// built.
void QZOVffGPOSLut2Struct::rebuildPairs(void *record)
{
    m_record = record;
    GPOSLut2PairListFree(&m_pairs);
    if (!record)
        return;
    // A nonzero status means failure; whatever was built up to then is freed, so a partial list is
    // not shown.
    if (const SfntStatus rc = GPOSLut2PairListAlloc(record, m_format, &m_pairs)) {
        GPOSLut2PairListFree(&m_pairs);
        postBuildFailure("[ERROR] GPOSLut2PairListAlloc() failed with error code %1 %2.", rc);
    }
}

void QZOVffGPOSLut2Struct::refreshChildren()
{
    // A struct that was never shown has no children to mislead; one that was
    // is shown again from the new lists before anything reads its children.
    const bool shown = !childNodes(ChildrenAlways).isEmpty();
    // Done whether or not children exist; only a struct that already had some is loaded again
    // right here.
    markUnloaded();
    if (shown)
        loadChildren();
}

// Packs every entry, not just the edited one. The formats are read from the record, after
// storeChildren has written its format values back, and decide which words each packed record
// holds.
void QZOVffGPOSLut2Struct::packPairs()
{
    if (!m_record || !m_pairs || !m_pairs->entries)
        return;
    uint16_t format1 = 0, format2 = 0;
    // The two subtable formats are separate record types behind one void pointer, so m_format
    // decides the cast.
    if (m_format == 1) {
        format1 = static_cast<PairPosFormat1Subtable *>(m_record)->valueFormat1;
        format2 = static_cast<PairPosFormat1Subtable *>(m_record)->valueFormat2;
    } else {
        format1 = static_cast<PairPosFormat2Subtable *>(m_record)->valueFormat1;
        format2 = static_cast<PairPosFormat2Subtable *>(m_record)->valueFormat2;
    }
    uint32_t n = 0;
    forEachModelPair(m_record, m_format, [&](int16_t *packed1, int16_t *packed2) {
        // A flattened list shorter than the model ends the packing, not the walk: n still counts
        // the remaining pairs, but no entry past the end is read.
        if (n < m_pairs->count) {
            ValueRecordPack(packed1, format1, &m_pairs->entries[n].values1);
            ValueRecordPack(packed2, format2, &m_pairs->entries[n].values2);
        }
        ++n;
    });
}

QZOVffGPOSLut2Fmt1Struct::QZOVffGPOSLut2Fmt1Struct(PairPosFormat1Subtable *record, QZOVffNode *parent,
                                                   int accessFlags)
    : QZOVffGPOSLut2Struct(parent, accessFlags, 1)
{
    // Named with its class because a virtual call from a constructor does not reach a further
    // derived class.
    QZOVffGPOSLut2Fmt1Struct::setRecord(record);
}

void QZOVffGPOSLut2Fmt1Struct::setRecord(void *record)
{
    // The rebuild comes first: refreshed earlier, the children would be fed the list that is about
    // to be freed.
    rebuildPairs(record);
    refreshChildren();
}

void QZOVffGPOSLut2Fmt1Struct::loadChildren()
{
    beginChildUpdate();
    // Without a record no value is added, but the update begun above is still ended below.
    if (PairPosFormat1Subtable *r = subtable()) {
        addIntValue("CoverageFormat", kUint16Type, r->coverage ? r->coverage->coverageFormat : 0, false, AccessRead);
        addIntValue("ValueFormat1", kUint16Type, r->valueFormat1, false, AccessRead);
        addIntValue("ValueFormat2", kUint16Type, r->valueFormat2, false, AccessRead);
        addIntValue("GIDPairCount", kUint32Type, m_pairs ? int(m_pairs->count) : 0, false, AccessRead);
        keepRecordChild<QZOVffGPOSLut2Fmt1PairList>("GIDPairValues", m_pairs);
    }
    endChildUpdate();
}

void QZOVffGPOSLut2Fmt1Struct::storeChildren()
{
    PairPosFormat1Subtable *r = subtable();
    if (!r)
        return;
    if (r->coverage)
        QZOVff::moveValue(&r->coverage->coverageFormat, findValueChild("CoverageFormat"), 2);
    QZOVff::moveValue(&r->valueFormat1, findValueChild("ValueFormat1"), 2);
    QZOVff::moveValue(&r->valueFormat2, findValueChild("ValueFormat2"), 2);
    // The list's current item has to reach m_pairs before packPairs reads it; in the other order
    // the last edit would miss the model.
    if (auto *pairs = QZOVff::find<QZOVffGPOSLut2Fmt1PairList>(this, "GIDPairValues"))
        pairs->storeIfLoaded();
    packPairs();
}

QZOVffGPOSLut2Fmt2Struct::QZOVffGPOSLut2Fmt2Struct(PairPosFormat2Subtable *record, QZOVffNode *parent,
                                                   int accessFlags)
    : QZOVffGPOSLut2Struct(parent, accessFlags, 2)
{
    QZOVffGPOSLut2Fmt2Struct::setRecord(record);
}

QZOVffGPOSLut2Fmt2Struct::~QZOVffGPOSLut2Fmt2Struct()
{
    // Frees the three index lists only; the pair list follows in the base destructor.
    freeLists();
}

// The lists start as {0, nullptr}, so the first setRecord, run from the constructor, can call this
// before anything was built.
void QZOVffGPOSLut2Fmt2Struct::freeLists()
{
    CoverageIndexListFree(&m_coverage);
    GlyphClassDefinitionLayoutIndexListListFree(&m_classes1);
    GlyphClassDefinitionLayoutIndexListListFree(&m_classes2);
}

void QZOVffGPOSLut2Fmt2Struct::setRecord(void *record)
{
    rebuildPairs(record);
    freeLists();
    if (PairPosFormat2Subtable *r = subtable()) {
        const uint16_t glyphs = glyphCountOf(this);
        SfntStatus rc = GlyphClassDefinitionLayoutIndexListListAlloc(r->classDef1, r->classDef1Format, glyphs,
                                                                     &m_classes1);
        // The second class list is built only if the first succeeded, so one message at most
        // covers both. The coverage is tried in either case and has its own status.
        if (rc == 0)
            rc = GlyphClassDefinitionLayoutIndexListListAlloc(r->classDef2, r->classDef2Format, glyphs, &m_classes2);
        if (rc)
            postBuildFailure("[ERROR] GlyphClassDefinitionLayoutIndexListListAlloc() failed with error code %1 %2.",
                             rc);
        if (const SfntStatus crc = CoverageIndexListAlloc(r->coverage, &m_coverage))
            postBuildFailure("[ERROR] CoverageIndexListAlloc() failed with error code %1 %2.", crc);
    }
    // The index list children hold the addresses of m_coverage, m_classes1 and m_classes2. Those
    // stay the same over a rebuild while the contents change, so existing children must be fed
    // again.
    refreshChildren();
}

void QZOVffGPOSLut2Fmt2Struct::loadChildren()
{
    beginChildUpdate();
    if (PairPosFormat2Subtable *r = subtable()) {
        addIntValue("CoverageFormat", kUint16Type, r->coverage ? r->coverage->coverageFormat : 0, false, AccessRead);
        keepNamedRecordChild<QZOVffLayoutIndexList>("Coverage", &m_coverage);
        addIntValue("ValueFormat1", kUint16Type, r->valueFormat1, false, AccessRead);
        addIntValue("ValueFormat2", kUint16Type, r->valueFormat2, false, AccessRead);
        addIntValue("ClassFormat1", kUint16Type, r->classDef1Format, false, AccessRead);
        addIntValue("ClassFormat2", kUint16Type, r->classDef2Format, false, AccessRead);
        addIntValue("Class1Count", kUint16Type, r->class1Count, false, AccessRead);
        keepNamedRecordChild<QZOVffLayoutIndexListList>("ClassDef1", &m_classes1);
        addIntValue("Class2Count", kUint16Type, r->class2Count, false, AccessRead);
        keepNamedRecordChild<QZOVffLayoutIndexListList>("ClassDef2", &m_classes2);
        addIntValue("ClassPairCount", kUint32Type, m_pairs ? int(m_pairs->count) : 0, false, AccessRead);
        keepRecordChild<QZOVffGPOSLut2Fmt2PairList>("ClassPairValues", m_pairs);
    }
    endChildUpdate();
}

void QZOVffGPOSLut2Fmt2Struct::storeChildren()
{
    PairPosFormat2Subtable *r = subtable();
    if (!r)
        return;
    if (r->coverage)
        QZOVff::moveValue(&r->coverage->coverageFormat, findValueChild("CoverageFormat"), 2);
    if (QZOVffNode *c = child("Coverage"))
        c->storeIfLoaded();
    QZOVff::moveValue(&r->valueFormat1, findValueChild("ValueFormat1"), 2);
    QZOVff::moveValue(&r->valueFormat2, findValueChild("ValueFormat2"), 2);
    QZOVff::moveValue(&r->classDef1Format, findValueChild("ClassFormat1"), 2);
    QZOVff::moveValue(&r->classDef2Format, findValueChild("ClassFormat2"), 2);
    QZOVff::moveValue(&r->class1Count, findValueChild("Class1Count"), 2);
    if (QZOVffNode *c = child("ClassDef1"))
        c->storeIfLoaded();
    QZOVff::moveValue(&r->class2Count, findValueChild("Class2Count"), 2);
    if (QZOVffNode *c = child("ClassDef2"))
        c->storeIfLoaded();
    // As in format 1, the shown pair is stored before the packing. packPairs then walks
    // class1Count times class2Count pairs, using the counts written back above.
    if (auto *pairs = QZOVff::find<QZOVffGPOSLut2Fmt2PairList>(this, "ClassPairValues"))
        pairs->storeIfLoaded();
    packPairs();
}
