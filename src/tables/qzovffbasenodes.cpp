/*
 * Presents a font's BASE table as an editable tree and writes edits back into the decoded record.
 * The table node owns the record that decode fills; its children hold plain pointers to members of
 * it, so they work in place and free nothing. The array lists share one mechanism: a field table
 * says where a value lies in an element, loadItem copies the current element into value children,
 * and storeItem copies them back. An axis list also carries two nested lists that follow the
 * script last loaded. Steps that may move or resize an array end in arrayChanged, which recounts
 * the items and detaches those nested lists.
 */
#include "qzovffbasenodes.h"

#include "qzovclipboard.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"
#include "sfntnum.h"

#include <cstring>

namespace {

// The name is both the column title and the key by which loadItem and storeItem find the value
// child. The width has to match the member, because the bytes are copied without a type check.
const QZOVffBASEField scriptFields[] = {
    {"BaseScriptTag", 14, offsetof(BaseScript, scriptTag), 4, false},
    {"DefaultBaselineTag", 14, offsetof(BaseScript, defaultBaselineTag), 4, false},
};

// Offsets reach through the embedded coord member, so one flat row of values covers a nested
// structure. Only the coordinate is signed; glyph and point numbers use the full 16 bits.
const QZOVffBASEField valueFields[] = {
    {"BaselineTag", 14, offsetof(BaseValue, baselineTag), 4, false},
    {"BaseCoordFormat", 10, offsetof(BaseValue, coord.format), 2, false},
    {"Coordinate", 6, offsetof(BaseValue, coord.coordinate), 2, true},
    {"ReferenceGlyph", 10, offsetof(BaseValue, coord.referenceGlyph), 2, false},
    {"BaseCoordPoint", 10, offsetof(BaseValue, coord.baseCoordPoint), 2, false},
};

const QZOVffBASEField extentFields[] = {
    {"BaseLangSysTag", 14, offsetof(BaseExtent, langSysTag), 4, false},
    {"FeatureTableTag", 14, offsetof(BaseExtent, featureTag), 4, false},
    {"MinFormat", 10, offsetof(BaseExtent, min.format), 2, false},
    {"MinCoord", 6, offsetof(BaseExtent, min.coordinate), 2, true},
    {"MinGlyph", 10, offsetof(BaseExtent, min.referenceGlyph), 2, false},
    {"MinPoint", 10, offsetof(BaseExtent, min.baseCoordPoint), 2, false},
    {"MaxFormat", 10, offsetof(BaseExtent, max.format), 2, false},
    {"MaxCoord", 6, offsetof(BaseExtent, max.coordinate), 2, true},
    {"MaxGlyph", 10, offsetof(BaseExtent, max.referenceGlyph), 2, false},
    {"MaxPoint", 10, offsetof(BaseExtent, max.baseCoordPoint), 2, false},
};

// Taking the array by reference lets the compiler deduce N and rejects a plain pointer, whose
// element count would be unknown.
template <size_t N> constexpr int countOf(const QZOVffBASEField (&)[N])
{
    return int(N);
}

// Copies the bytes instead of casting the pointer, so alignment and aliasing do not matter. The
// sign flag counts for 2-byte fields only: the stored value 0xFF38 reads as -200 when signed and
// as 65336 when not.
int readField(const void *element, const QZOVffBASEField &f)
{
    const auto *p = static_cast<const uint8_t *>(element) + f.offset;
    if (f.width == 4) {
        uint32_t v;
        memcpy(&v, p, 4);
        return int(v);
    }
    uint16_t v;
    memcpy(&v, p, 2);
    return f.isSigned ? int(int16_t(v)) : int(v);
}

// The inverse of readField. A 2-byte field takes the low 16 bits, so -200 is stored as 0xFF38 and
// reads back as -200 through a signed field.
void writeField(void *element, const QZOVffBASEField &f, int value)
{
    auto *p = static_cast<uint8_t *>(element) + f.offset;
    if (f.width == 4) {
        const uint32_t v = uint32_t(value);
        memcpy(p, &v, 4);
    } else {
        const uint16_t v = uint16_t(value);
        memcpy(p, &v, 2);
    }
}

// Adding the node again, even when it was there before, keeps it through the running child update;
// both callers have one open.
template <class T> T *keepChild(QZOVffNode *parent, const char *name)
{
    T *node = QZOVff::create<T>(parent->child(name), parent);
    parent->addChild(node);
    return node;
}

} // namespace

// --- Table node

QZOVffBASENode::QZOVffBASENode(QZOVffNode *parent, int accessFlags) : QZOVffOTFTabNode(parent, "BASE", accessFlags)
{
    setTag(SfntStringToTag("BASE"));
    setEditFlags(editFlags() | EditRemove);
}

QZOVffBASENode::~QZOVffBASENode()
{
    // Two separate structures are released here: the one handed out by internTable and the edited
    // record. The qualified call names the version that runs anyway, since virtual dispatch in a
    // destructor stops at this class.
    SfntFreeBaseRecord(&m_tables);
    QZOVffBASENode::freeRecord();
}

void QZOVffBASENode::loadChildren()
{
    QZOVffOTFTabNode::loadChildren();
    beginChildUpdate();
    if (m_record) {
        keepRecordChild<QZOVffBASEHeaderStruct>("Header", m_record);
        const struct {
            const char *name;
            BaseScriptArray *axis;
        } axes[] = {{"HorizAxis", &m_record->horizAxis}, {"VertAxis", &m_record->vertAxis}};
        // Each axis list gets the address of a member inside m_record, so its pointer is good only
        // as long as this record lives.
        for (const auto &a : axes)
            keepNamedRecordChild<QZOVffBASEAxisList>(a.name, a.axis);
    }
    endChildUpdate();
}

void QZOVffBASENode::setChanged(const QByteArray &path)
{
    QZOVffOTFTabNode::setChanged(path);
    // The next store encodes, then shows the table as written.
    setStructureState(1);
}

// The former record is released first, because SfntExtIntBase gets the address of the same pointer
// for its result.
uint16_t QZOVffBASENode::decode(const uint8_t *bytes, uint32_t count)
{
    freeRecord();
    return SfntExtIntBase(bytes, count, &m_record);
}

uint16_t QZOVffBASENode::encode(uint8_t **bytes, uint32_t *count)
{
    if (encodesNothing(m_record, bytes, count))
        return 0;
    return SfntIntExtBase(m_record, bytes, count);
}

void QZOVffBASENode::freeRecord()
{
    SfntFreeBase(&m_record);
}

// The pointer returned by an earlier call is dead once this starts. Pending edits have to reach
// m_record before decodeEncoded runs, hence the store first; the children are then loaded again
// from the record.
BaseTables *QZOVffBASENode::internTable()
{
    SfntFreeBaseRecord(&m_tables);
    // Only the children: the table's own store would write the directory.
    QZOVffNode::storeChildren();
    loadChildren();
    decodeEncoded(SfntExtIntBaseHeader, &m_tables);
    return m_tables;
}

// --- Header

QZOVffBASEHeaderStruct::QZOVffBASEHeaderStruct(BaseTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabStruct(parent, "Header", accessFlags), m_record(record)
{
}

void QZOVffBASEHeaderStruct::loadChildren()
{
    beginChildUpdate();
    if (m_record)
        addIntValue("Version", 15, int(m_record->version), false, 1);
    endChildUpdate();
}

void QZOVffBASEHeaderStruct::storeChildren()
{
    if (m_record)
        QZOVff::moveValue(&m_record->version, findValueChild("Version"), 4);
}

// The children still show the former record, so the node is marked unloaded along with the change
// of pointer.
void QZOVffBASEHeaderStruct::setRecord(void *record)
{
    m_record = static_cast<BaseTable *>(record);
    markUnloaded();
}

// --- Lists over the record's arrays

QZOVffBASEArrayList::QZOVffBASEArrayList(QZOVffNode *parent, const char *name, DynArrayAccessor accessor,
                                         const QZOVffBASEField *fields, int fieldCount, int accessFlags)
    : QZOVffOTFTabList(parent, name, accessFlags), m_accessor(accessor), m_fields(fields), m_fieldCount(fieldCount)
{
    // The field table itself is kept by pointer, so it must outlive the list; the tables above are
    // static. The record is not set here: the derived constructors do it, when their own
    // createNestedLists can be reached by virtual dispatch.
    for (int i = 0; i < fieldCount; ++i)
        m_columnNames.push_back(fields[i].name);
}

void QZOVffBASEArrayList::setRecord(void *array)
{
    m_array = array;
    setCount(dynArrayMemberCount(array, 0, m_accessor));
    createListItems();
}

void QZOVffBASEArrayList::createListItems()
{
    // The values (and nested lists) are made once and kept across items.
    for (int i = 0; i < m_fieldCount; ++i)
        if (!findValueChild(m_fields[i].name))
            new QZOVffValue(this, m_fields[i].type, 0, false, m_fields[i].name, 2);
    createNestedLists();
}

// Looks the element up anew on each call instead of keeping a pointer, since the array's storage
// can move when items are added or removed. Null means no current item, no array or a failed
// access.
void *QZOVffBASEArrayList::currentElement() const
{
    const int n = currentIndex();
    dynArray d;
    if (n < 0 || !m_array || !m_accessor(m_array, 0, &d, DYNARRAY_READ))
        return nullptr;
    return dynArrayItem(&d, uint32_t(n));
}

// The element is resolved before the child update begins, so a failed load leaves the children as
// they were. Nested lists are handled inside the same update as the values.
bool QZOVffBASEArrayList::loadItem(uint32_t n)
{
    dynArray d;
    void *element = m_array && m_accessor(m_array, 0, &d, DYNARRAY_READ) ? dynArrayItem(&d, n) : nullptr;
    if (!element)
        return false;
    beginChildUpdate();
    for (int i = 0; i < m_fieldCount; ++i) {
        const QZOVffBASEField &f = m_fields[i];
        keepIntValue(f.name, f.type, readField(element, f), 2);
    }
    loadNested(element);
    endChildUpdate();
    return true;
}

// Fields whose value child is missing keep what the record holds.
void QZOVffBASEArrayList::storeItem()
{
    void *element = currentElement();
    if (!element)
        return;
    for (int i = 0; i < m_fieldCount; ++i)
        if (QZOVffValue *v = findValueChild(m_fields[i].name))
            writeField(element, m_fields[i], v->intValue());
    storeNested();
}

void QZOVffBASEArrayList::arrayChanged()
{
    setCount(dynArrayMemberCount(m_array, 0, m_accessor));
}

bool QZOVffBASEArrayList::removeRange(uint32_t first, uint32_t last)
{
    // The recount runs whether or not the removal succeeded, so the item count matches what the
    // array holds afterwards.
    const bool ok = removeRangeChecked(first, last, m_array, 0, m_accessor);
    arrayChanged();
    return ok;
}

bool QZOVffBASEArrayList::copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last)
{
    return copyRangeChecked(clip, first, last, m_array, 0, m_accessor);
}

bool QZOVffBASEArrayList::pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    const bool ok = pasteClipboardChecked(clip, sel, m_array, 0, m_accessor);
    arrayChanged();
    return ok;
}

bool QZOVffBASEArrayList::createItem()
{
    const bool ok = createInitialItemChecked(m_array, 0, m_accessor);
    arrayChanged();
    return ok;
}

void QZOVffBASEArrayList::fixup(int mode)
{
    sortItems(mode, m_array, 0, m_accessor, nullptr);
    if (mode >= 1)
        arrayChanged();
}

// --- Axis list

QZOVffBASEAxisList::QZOVffBASEAxisList(BaseScriptArray *axis, QZOVffNode *parent, const char *name,
                                       int accessFlags)
    : QZOVffBASEArrayList(parent, name, BaseScriptArrayAccess, scriptFields, countOf(scriptFields), accessFlags)
{
    m_columnNames.push_back("BaseValues");
    m_columnNames.push_back("MinMax");
    // Comes last, because setRecord builds the children, nested lists included.
    setRecord(axis);
}

void QZOVffBASEAxisList::createNestedLists()
{
    beginChildUpdate();
    // The update keeps only children that are added again, so the values made by createListItems
    // just before have to be listed here too.
    for (int i = 0; i < countOf(scriptFields); ++i)
        addChild(findValueChild(scriptFields[i].name));
    // Until an item is loaded they point at no script: the record they
    // pointed into may be gone.
    keepChild<QZOVffBASEValueList>(this, "BaseValues")->setRecord(nullptr);
    keepChild<QZOVffBASEExtentsList>(this, "MinMax")->setRecord(nullptr);
    endChildUpdate();
}

// Points both nested lists at members of this very script, so their edits land in the axis's array
// without a copy back.
void QZOVffBASEAxisList::loadNested(void *element)
{
    auto *s = static_cast<BaseScript *>(element);
    keepChild<QZOVffBASEValueList>(this, "BaseValues")->setRecord(&s->values);
    keepChild<QZOVffBASEExtentsList>(this, "MinMax")->setRecord(&s->extents);
}

void QZOVffBASEAxisList::storeNested()
{
    if (auto *v = QZOVff::find<QZOVffBASEValueList>(this, "BaseValues"))
        v->storeChildren();
    if (auto *e = QZOVff::find<QZOVffBASEExtentsList>(this, "MinMax"))
        e->storeChildren();
}

void QZOVffBASEAxisList::arrayChanged()
{
    QZOVffBASEArrayList::arrayChanged();
    // The nested lists point into the script array; they wait for the next
    // item to be loaded.
    if (auto *v = QZOVff::find<QZOVffBASEValueList>(this, "BaseValues"))
        v->setRecord(nullptr);
    if (auto *e = QZOVff::find<QZOVffBASEExtentsList>(this, "MinMax"))
        e->setRecord(nullptr);
}

// Sorting comes first, then from mode 2 on the axis is normalized. A failure is reported, yet
// arrayChanged still runs, as the array may have been altered before the error.
void QZOVffBASEAxisList::fixup(int mode)
{
    QZOVffBASEArrayList::fixup(mode);
    if (mode > 1 && axis()) {
        const SfntStatus st = BaseNormalizeAxis(axis());
        if (st)
            postMessage(tr("[ERROR] Fixup list node \"%1\" to format level failed with error code %2.")
                            .arg(QString::fromLatin1(nodePath()))
                            .arg(int(st)),
                        true);
        arrayChanged();
    }
    QZOVffOTFTabList::fixup(mode);
}

// --- Value and extent lists

QZOVffBASEValueList::QZOVffBASEValueList(BaseValueArray *values, QZOVffNode *parent, int accessFlags)
    : QZOVffBASEArrayList(parent, "BaseValues", BaseValueArrayAccess, valueFields, countOf(valueFields),
                          accessFlags)
{
    setRecord(values);
}

void QZOVffBASEValueList::fixup(int mode)
{
    QZOVffBASEArrayList::fixup(mode);
    // A script's values are ordered against its axis, which only the enclosing axis list knows;
    // under another parent, or with no script loaded, this step is left out.
    auto *axisList = qobject_cast<QZOVffBASEAxisList *>(parentNode());
    if (mode > 1 && axisList && record()) {
        BaseNormalizeScriptValues(static_cast<BaseValueArray *>(record()), axisList->axis());
        arrayChanged();
    }
    QZOVffOTFTabList::fixup(mode);
}

QZOVffBASEExtentsList::QZOVffBASEExtentsList(BaseExtentArray *extents, QZOVffNode *parent, int accessFlags)
    : QZOVffBASEArrayList(parent, "MinMax", BaseExtentArrayAccess, extentFields, countOf(extentFields),
                          accessFlags)
{
    setRecord(extents);
}
