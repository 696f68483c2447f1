/*
 * Builds a tree of nodes over the decoded display record of a 'GDEF' table. The table node owns
 * that record beside the raw bytes, and loadChildren gives the children pointers into it. Lists
 * inside lists are pointed at a new sub-record whenever the outer list loads an item, so an outer
 * item has to be stored before the next one is loaded. Writing starts from the kept bytes, not
 * from the display record, and internTable decodes that output once more into a second record with
 * a lifetime of its own.
 */
#include "qzovffgdefnodes.h"

#include "qzovfflayoutlists.h"
#include "qzovffvalue.h"

namespace {

// Just the version is described here; the other parts of the record have sibling nodes of their
// own.
constexpr SfntField gdefHeaderFields[] = {
    SFNT_FIELD(GdefTable, version, SFNT_FIELD_U32, 0),
};

const QZOVffFieldRow gdefHeaderRows[] = {
    {"version", "version", 17, false, 1},
};

// Writes a value child back into a record field; read-only values only
// return what was loaded.
template <class Field> void storeValue(QZOVffNode *list, const char *name, Field *field)
{
    // A missing child leaves the field as it was. The cast narrows to the field's own type, so an
    // unsigned 16-bit field would take 65537 as 1.
    if (QZOVffValue *v = list->findValueChild(name))
        *field = Field(v->intValue());
}

} // namespace

// Both row counts are worked out from the arrays, so a new field or row needs no change here.
QZOVffGDEFHeader::QZOVffGDEFHeader(GdefTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffFieldStruct("Header", record, parent, gdefHeaderFields,
                        int(sizeof gdefHeaderFields / sizeof gdefHeaderFields[0]), gdefHeaderRows,
                        int(sizeof gdefHeaderRows / sizeof gdefHeaderRows[0]), accessFlags)
{
}

// ---- glyph classes

QZOVffGDEFGlyphClassList::QZOVffGDEFGlyphClassList(ClassDefGlyphList *record, QZOVffNode *parent, const char *name,
                                                   int accessFlags)
    : QZOVffOTFTabList(parent, name, accessFlags)
{
    // A view of a record owned elsewhere: no item is removed, copied or added.
    setEditFlags(0);
    m_columnNames = {"GID", "ClassValue"};
    setRecord(record);
}

// Serves two different class lists, told apart by the node name given to the constructor. A null
// record, or one without entries, gives an empty list whose columns still exist.
void QZOVffGDEFGlyphClassList::setRecord(ClassDefGlyphList *record)
{
    m_record = record;
    setCount(record && record->entries ? record->count : 0);
    createListItems();
}

void QZOVffGDEFGlyphClassList::createListItems()
{
    layoutValueChild(this, "GID", 10);
    layoutValueChild(this, "ClassValue", 10);
}

bool QZOVffGDEFGlyphClassList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->entries || n >= m_record->count)
        return false;
    layoutValueChild(this, "GID", 10)->setInt(m_record->entries[n].glyph);
    layoutValueChild(this, "ClassValue", 10)->setInt(m_record->entries[n].classValue);
    return true;
}

void QZOVffGDEFGlyphClassList::storeItem()
{
    const int n = currentIndex();
    // The sign is tested before the cast, as the count is compared unsigned.
    if (!m_record || !m_record->entries || n < 0 || uint32_t(n) >= m_record->count)
        return;
    storeValue(this, "GID", &m_record->entries[n].glyph);
    storeValue(this, "ClassValue", &m_record->entries[n].classValue);
}

// ---- attachment points

QZOVffGDEFAttachList::QZOVffGDEFAttachList(GdefAttachGlyphList *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "AttachList", accessFlags)
{
    setEditFlags(0);
    m_columnNames = {"GID", "AttachPoint"};
    setRecord(record);
}

void QZOVffGDEFAttachList::setRecord(GdefAttachGlyphList *record)
{
    m_record = record;
    setCount(record && record->entries ? record->count : 0);
    createListItems();
}

// Makes the inner list without a record; it has nothing to show until loadItem points it at the
// points of one glyph.
void QZOVffGDEFAttachList::createListItems()
{
    layoutValueChild(this, "GID", 10);
    QZOVff::create<QZOVffLayoutIndexList>(child("AttachPoint"), this, "AttachPoint");
}

bool QZOVffGDEFAttachList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->entries || n >= m_record->count)
        return false;
    GdefAttachGlyph &glyph = m_record->entries[n];
    layoutValueChild(this, "GID", 10)->setInt(glyph.glyphID);
    // The inner list gets an address inside the entries array. It stays usable as long as the
    // record lives, and moves on with the next item loaded.
    QZOVff::create<QZOVffLayoutIndexList>(child("AttachPoint"), this, "AttachPoint")->setRecord(&glyph.points);
    return true;
}

void QZOVffGDEFAttachList::storeItem()
{
    const int n = currentIndex();
    if (!m_record || !m_record->entries || n < 0 || n >= m_record->count)
        return;
    storeValue(this, "GID", &m_record->entries[n].glyphID);
    // The inner list writes to the glyph it was last pointed at, which is the current one as long
    // as storing comes before the next loadItem.
    if (QZOVffNode *points = child("AttachPoint"))
        points->storeIfLoaded();
}

// ---- carets of one ligature

QZOVffGDEFLigCaretValueList::QZOVffGDEFLigCaretValueList(GdefCaretValueList *record, QZOVffNode *parent,
                                                         int accessFlags)
    : QZOVffOTFTabList(parent, "LigGlyph", accessFlags)
{
    setEditFlags(0);
    m_columnNames = {"CaretValueFormat", "CaretCoordinate", "DeviceTable", "CaretValuePoint"};
    setRecord(record);
}

// Runs again for each ligature that the outer list loads, so the count follows that ligature's
// number of carets.
void QZOVffGDEFLigCaretValueList::setRecord(GdefCaretValueList *record)
{
    m_record = record;
    setCount(record && record->entries ? record->count : 0);
    createListItems();
}

void QZOVffGDEFLigCaretValueList::createListItems()
{
    layoutValueChild(this, "CaretValueFormat", 10);
    layoutValueChild(this, "CaretCoordinate", 6);
    QZOVff::create<QZOVffLayoutDeviceTable>(child("DeviceTable"), this, "DeviceTable");
    layoutValueChild(this, "CaretValuePoint", 10);
}

// Fills the four columns whatever the caret's format is; the format itself is shown as a plain
// number and selects nothing here.
bool QZOVffGDEFLigCaretValueList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->entries || n >= m_record->count)
        return false;
    GdefCaretValue &caret = m_record->entries[n];
    layoutValueChild(this, "CaretValueFormat", 10)->setInt(caret.format);
    layoutValueChild(this, "CaretCoordinate", 6)->setInt(caret.coordinate);
    QZOVff::create<QZOVffLayoutDeviceTable>(child("DeviceTable"), this, "DeviceTable")
        ->setRecord(&caret.deviceDeltas);
    layoutValueChild(this, "CaretValuePoint", 10)->setInt(caret.pointIndex);
    return true;
}

void QZOVffGDEFLigCaretValueList::storeItem()
{
    const int n = currentIndex();
    if (!m_record || !m_record->entries || n < 0 || n >= m_record->count)
        return;
    GdefCaretValue &caret = m_record->entries[n];
    storeValue(this, "CaretValueFormat", &caret.format);
    storeValue(this, "CaretCoordinate", &caret.coordinate);
    storeValue(this, "CaretValuePoint", &caret.pointIndex);
    // The deltas have a node of their own, which writes them if it was loaded; the three plain
    // values are already stored by then.
    if (QZOVffNode *deltas = child("DeviceTable"))
        deltas->storeIfLoaded();
}

// ---- ligature carets

QZOVffGDEFLigCaretList::QZOVffGDEFLigCaretList(GdefLigCaretGlyphList *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "LigCaretList", accessFlags)
{
    setEditFlags(0);
    m_columnNames = {"GID", "LigGlyph"};
    setRecord(record);
}

void QZOVffGDEFLigCaretList::setRecord(GdefLigCaretGlyphList *record)
{
    m_record = record;
    setCount(record && record->entries ? record->count : 0);
    createListItems();
}

void QZOVffGDEFLigCaretList::createListItems()
{
    layoutValueChild(this, "GID", 10);
    QZOVff::create<QZOVffGDEFLigCaretValueList>(child("LigGlyph"), this);
}

// Loading goes down one level at a time. Item 2 points the inner list at entries[2].carets, and
// item 1 chosen there then shows entries[2].carets.entries[1].
bool QZOVffGDEFLigCaretList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->entries || n >= m_record->count)
        return false;
    GdefLigCaretGlyph &glyph = m_record->entries[n];
    layoutValueChild(this, "GID", 10)->setInt(glyph.glyphID);
    QZOVff::create<QZOVffGDEFLigCaretValueList>(child("LigGlyph"), this)->setRecord(&glyph.carets);
    return true;
}

// Storing goes down the same way: first the glyph, then the current caret of the inner list, which
// in turn stores its device deltas.
void QZOVffGDEFLigCaretList::storeItem()
{
    const int n = currentIndex();
    if (!m_record || !m_record->entries || n < 0 || n >= m_record->count)
        return;
    storeValue(this, "GID", &m_record->entries[n].glyphID);
    if (QZOVffNode *carets = child("LigGlyph"))
        carets->storeIfLoaded();
}

// ---- table node

QZOVffGDEFNode::QZOVffGDEFNode(QZOVffNode *parent, int accessFlags) : QZOVffOTFExtTable(parent, "GDEF", accessFlags)
{
}

// The two records made by this node are released here, including the one from internTable, which
// freeRecord leaves alone. The kept bytes are the base's.
QZOVffGDEFNode::~QZOVffGDEFNode()
{
    SfntFreeGdefClassDefs(&m_tables);
    SfntFreeGdef(&m_display);
}

// The children hold addresses inside m_display, so they depend on that record staying in place.
// Classes that take a node name in their constructor go through keepNamedRecordChild, since the
// same class can stand under several names.
void QZOVffGDEFNode::loadChildren()
{
    ensureRecord();
    beginChildUpdate();
    if (GdefTable *t = m_display) {
        keepRecordChild<QZOVffGDEFHeader>("Header", t);
        keepNamedRecordChild<QZOVffGDEFGlyphClassList>("GlyphClassDef", &t->glyphClasses);
        keepRecordChild<QZOVffGDEFAttachList>("AttachList", &t->attachGlyphs);
        keepRecordChild<QZOVffGDEFLigCaretList>("LigCaretList", &t->ligCaretGlyphs);
        keepNamedRecordChild<QZOVffGDEFGlyphClassList>("MarkAttachClassDef", &t->markAttachClasses);
        keepNamedRecordChild<QZOVffLayoutIndexListList>("MarkGlyphSetsDef", &t->markGlyphSets);
    }
    endChildUpdate();
}

// Succeeds as a whole or leaves no display record: the new one stays in a local until the base has
// taken the bytes, and is freed if the base fails. Either status is returned as it came.
uint16_t QZOVffGDEFNode::decode(const uint8_t *bytes, uint32_t count)
{
    freeRecord();
    GdefTable *display = nullptr;
    const SfntStatus rc = SfntExtIntGdef(bytes, count, &display);
    if (rc)
        return rc;
    // The bytes are kept only beside a record that decoded.
    const uint16_t kept = QZOVffOTFExtTable::decode(bytes, count);
    if (kept) {
        SfntFreeGdef(&display);
        return kept;
    }
    m_display = display;
    return 0;
}

uint16_t QZOVffGDEFNode::encode(uint8_t **bytes, uint32_t *count)
{
    // Asks for the kept bytes rather than the display record, since the bytes are what gets
    // written.
    if (keptBytes())
        return QZOVffOTFExtTable::encode(bytes, count);
    // A table that did not decode is written as the directory holds it.
    return encodeAsRead(bytes, count);
}

// Drops the display record and the bytes together, so neither describes a table that the other no
// longer holds. m_tables stays, and with it the pointer last returned by internTable.
void QZOVffGDEFNode::freeRecord()
{
    SfntFreeGdef(&m_display);
    QZOVffOTFExtTable::freeRecord();
}

// A pointer from an earlier call is dead once this starts. Pending edits of the children are
// stored and the children loaded again before the encoded bytes are decoded into the new record.
GdefTables *QZOVffGDEFNode::internTable()
{
    SfntFreeGdefClassDefs(&m_tables);
    storeChildren();
    loadChildren();
    decodeEncoded(SfntExtIntGdefTables, &m_tables);
    return m_tables;
}
