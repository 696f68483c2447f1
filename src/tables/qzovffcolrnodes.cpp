/*
 * Shows the COLR and CPAL tables as editable trees and writes the edits back. A table node decodes
 * the bytes into a record, loadChildren hands parts of that record to a header struct and to
 * lists, and each list loads its current item into value children that storeItem later copies
 * back. The four lists share one base class that reaches its array through an accessor function.
 * Pointers run straight into the record, so replacing it or changing an array means binding the
 * lists anew. Records of version 0 or 1 go back through the codec; others are written as they were
 * read.
 */
#include "qzovffcolrnodes.h"

#include "qzovclipboard.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"
#include "sfntnum.h"

#include <QCoreApplication>

namespace {

// Value types of the validator.
const int kByte = 5;
const int kUShort = 10;

// The context is the class name under which translators find the text, so the caller passes its
// own. Runs on decoding as well as on encoding, so opening and then saving a version 2 table posts
// it twice.
void postLaterVersion(QZOVffNode *node, const char *context, int version)
{
    postMessage(QCoreApplication::translate(context, "[WARNING] '%1' table version %2 is shown by its "
                                                           "version-0 part and saved as read; edits are not written.")
                    .arg(QString::fromLatin1(node->name()))
                    .arg(version),
                true);
}

// Decoding and encoding of both tables: a version the codec does not write
// is kept as read, and said so.
template <class Record>
uint16_t decodeTable(QZOVffOTFTabNode *node, const char *context, Record **record,
                     SfntStatus (*decode)(const uint8_t *, Record **, uint32_t), const uint8_t *bytes, uint32_t count)
{
    const uint16_t rc = decode(bytes, record, count);
    // The record is looked at only after success. Version 2 still returns 0 here: the user gets a
    // warning, not a failed load, and the tree is shown.
    if (!rc && (*record)->version > 1)
        postLaterVersion(node, context, (*record)->version);
    return rc;
}

template <class Record>
uint16_t encodeTable(QZOVffOTFTabNode *node, const char *context, const Record *record,
                     SfntStatus (*encode)(const Record *, uint8_t **, uint32_t *), uint8_t **bytes, uint32_t *count)
{
    // Three cases follow: version 0 or 1 is encoded from the record, a later version is warned
    // about and kept as read, and a null record is kept as read without a warning.
    if (record && record->version <= 1)
        return encode(record, bytes, count);
    if (record)
        postLaterVersion(node, context, record->version);
    // The codec cannot write a later version back faithfully: saving it
    // must not change it.
    return node->encodeAsRead(bytes, count);
}

} // namespace

// ---- table nodes

QZOVffCOLR2Node::QZOVffCOLR2Node(QZOVffNode *parent, int accessFlags) : QZOVffOTFTabNode(parent, "COLR", accessFlags)
{
    setTag(SfntStringToTag("COLR"));
    // Adds to the flags the base has set, whereas the lists below replace theirs.
    setEditFlags(editFlags() | EditRemove);
}

QZOVffCOLR2Node::~QZOVffCOLR2Node()
{
    // Freed here because a virtual freeRecord called from the base destructor would no longer
    // reach this class.
    SfntFreeColr(&m_record);
}

void QZOVffCOLR2Node::loadChildren()
{
    QZOVffOTFTabNode::loadChildren();
    beginChildUpdate();
    if (m_record) {
        keepRecordChild<QZOVffCOLRHeaderStruct>("Header", m_record);
        // The list gets the address of the array inside the record, not a copy, so it is valid
        // only as long as this record is.
        keepNamedRecordChild<QZOVffCOLR2BaseGlyphList>("BaseGlyphRecords", &m_record->baseGlyphs);
    }
    endChildUpdate();
}

uint16_t QZOVffCOLR2Node::decode(const uint8_t *bytes, uint32_t count)
{
    // The old record goes before m_record takes the new one. Pointers that children hold into the
    // old one are dead from here on, until loadChildren passes the new record out.
    freeRecord();
    return decodeTable(this, "QZOVffCOLR2Node", &m_record, SfntExtIntColr, bytes, count);
}

uint16_t QZOVffCOLR2Node::encode(uint8_t **bytes, uint32_t *count)
{
    return encodeTable<ColrTable>(this, "QZOVffCOLR2Node", m_record, SfntIntExtColr, bytes, count);
}

void QZOVffCOLR2Node::freeRecord()
{
    SfntFreeColr(&m_record);
}

QZOVffCPAL2Node::QZOVffCPAL2Node(QZOVffNode *parent, int accessFlags) : QZOVffOTFTabNode(parent, "CPAL", accessFlags)
{
    setTag(SfntStringToTag("CPAL"));
    setEditFlags(editFlags() | EditRemove);
}

QZOVffCPAL2Node::~QZOVffCPAL2Node()
{
    SfntFreeCpal(&m_record);
}

void QZOVffCPAL2Node::loadChildren()
{
    QZOVffOTFTabNode::loadChildren();
    beginChildUpdate();
    if (m_record)
        keepRecordChild<QZOVffCPAL2Struct>("Struct", m_record);
    endChildUpdate();
}

void QZOVffCPAL2Node::setChanged(const QByteArray &path)
{
    QZOVffOTFTabNode::setChanged(path);
    // Done for every path, whichever value was edited, after the base has handled the change. The
    // COLR node has no such step.
    setStructureState(1);
}

uint16_t QZOVffCPAL2Node::decode(const uint8_t *bytes, uint32_t count)
{
    freeRecord();
    return decodeTable(this, "QZOVffCPAL2Node", &m_record, SfntExtIntCpal, bytes, count);
}

uint16_t QZOVffCPAL2Node::encode(uint8_t **bytes, uint32_t *count)
{
    return encodeTable<CpalTable>(this, "QZOVffCPAL2Node", m_record, SfntIntExtCpal, bytes, count);
}

void QZOVffCPAL2Node::freeRecord()
{
    SfntFreeCpal(&m_record);
}

// ---- header structs

QZOVffCOLRHeaderStruct::QZOVffCOLRHeaderStruct(ColrTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabStruct(parent, "Header", accessFlags), m_record(record)
{
}

void QZOVffCOLRHeaderStruct::loadChildren()
{
    beginChildUpdate();
    // Read-only, because the version decides in encodeTable whether the table is encoded from the
    // record at all.
    if (m_record)
        addIntValue("Version", kUShort, m_record->version, false, AccessRead);
    endChildUpdate();
}

// The child is found by name, so the string must match the one in loadChildren, including its
// case: "Version" here, but "version" in the CPAL struct.
void QZOVffCOLRHeaderStruct::storeChildren()
{
    if (m_record)
        QZOVff::moveValue(&m_record->version, findValueChild("Version"), 2);
}

// The cast is unchecked, so the pointer must be a ColrTable. Marking the node unloaded makes the
// values be built again from the new record.
void QZOVffCOLRHeaderStruct::setRecord(void *record)
{
    m_record = static_cast<ColrTable *>(record);
    markUnloaded();
}

QZOVffCPAL2Struct::QZOVffCPAL2Struct(CpalTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabStruct(parent, "Struct", accessFlags), m_record(record)
{
}

void QZOVffCPAL2Struct::loadChildren()
{
    beginChildUpdate();
    if (m_record) {
        addIntValue("version", kUShort, m_record->version, false, AccessRead);
        keepNamedRecordChild<QZOVffCPAL2PaletteList>("palettes", &m_record->palettes);
    }
    endChildUpdate();
}

void QZOVffCPAL2Struct::storeChildren()
{
    if (!m_record)
        return;
    QZOVff::moveValue(&m_record->version, findValueChild("version"), 2);
    // Storing goes down the tree: the palette list passes it on to the colour list of its current
    // palette.
    if (QZOVffNode *palettes = child("palettes"))
        palettes->storeChildren();
}

void QZOVffCPAL2Struct::setRecord(void *record)
{
    m_record = static_cast<CpalTable *>(record);
    markUnloaded();
}

// ---- lists

QZOVffColorList::QZOVffColorList(DynArrayAccessor accessor, QZOVffNode *parent, const char *name, int accessFlags)
    : QZOVffOTFTabList(parent, name, accessFlags), m_accessor(accessor)
{
    setEditFlags(EditRemove | EditCopy | EditGrow);
}

// A null member detaches the list: its count becomes 0. The member has to be set first, since
// memberCount reads it.
void QZOVffColorList::setRecord(void *member)
{
    m_member = member;
    setCount(memberCount());
    createListItems();
}

uint32_t QZOVffColorList::memberCount() const
{
    dynArray d;
    // The null test comes first, so d is read only after the accessor has filled it. An array
    // without data counts as empty whatever its count says.
    return m_member && m_accessor(m_member, 0, &d, DYNARRAY_READ) && d.data ? d.count : 0;
}

// Returns a pointer into the array itself, so it must not be kept across an operation that can
// resize or reorder the array.
void *QZOVffColorList::item(uint32_t n) const
{
    dynArray d;
    return m_member && m_accessor(m_member, 0, &d, DYNARRAY_READ) ? dynArrayItem(&d, n) : nullptr;
}

void *QZOVffColorList::currentItem() const
{
    const int n = currentIndex();
    // Negative means no current item. Without this test, -1 would turn into index 4294967295.
    return n < 0 ? nullptr : item(uint32_t(n));
}

void QZOVffColorList::setCount(uint32_t n)
{
    QZOVffOTFTabList::setCount(n);
    // The nested list comes back here with a null record and so a count of 0; having no nested
    // list of its own, it ends the chain. While the constructor runs there is no such child yet,
    // and nothing is detached.
    if (QZOVffColorList *nested = nestedList())
        nested->setRecord(nullptr);
}

QZOVffValue *QZOVffColorList::keepValue(const char *name, int type, int value)
{
    return keepIntValue(name, type, value, AccessWrite);
}

// A nested list without a current item of its parent has no array to take
// items; the range operations would do nothing and call that success.
bool QZOVffColorList::pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    if (!m_member)
        return false;
    const bool ok = pasteClipboardChecked(clip, sel, m_member, 0, m_accessor);
    // The count is read back from the array, even after a failed paste, so it cannot drift from
    // what is there. This also detaches the nested list, whose item may have moved.
    setCount(memberCount());
    return ok;
}

bool QZOVffColorList::removeRange(uint32_t first, uint32_t last)
{
    const bool ok = removeRangeChecked(first, last, m_member, 0, m_accessor);
    setCount(memberCount());
    return ok;
}

bool QZOVffColorList::copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last)
{
    // The array is only read, so the count and the nested list stay as they are.
    return copyRangeChecked(clip, first, last, m_member, 0, m_accessor);
}

bool QZOVffColorList::createItem()
{
    if (!m_member)
        return false;
    const bool ok = createInitialItemChecked(m_member, 0, m_accessor);
    setCount(memberCount());
    return ok;
}

void QZOVffColorList::fixup(int mode)
{
    sortItems(mode, m_member, 0, m_accessor, nullptr);
    fixupFormat(mode);
    // Calls the node base directly, past QZOVffOTFTabList, so a fixup in the list base would not
    // run.
    QZOVffNode::fixup(mode);
}

// The default does nothing, which is what the layer and base glyph lists use; the two CPAL lists
// override it.
void QZOVffColorList::fixupFormat(int)
{
}

void QZOVffColorList::reportFixupFailure(SfntStatus status)
{
    // The context is the class name of the actual list, so translations are looked up under the
    // subclass and not under this base.
    postMessage(QCoreApplication::translate(metaObject()->className(),
                                            "[ERROR] Fixup list node \"%1\" to format level failed with error code %2.")
                    .arg(QString::fromLatin1(nodePath()))
                    .arg(int(status)),
                true);
}

QZOVffCOLRLayerList::QZOVffCOLRLayerList(ColorArray<ColrLayer> *layers, QZOVffNode *parent, const char *name,
                                         int accessFlags)
    : QZOVffColorList(ColrLayerArrayAccess, parent, name, accessFlags)
{
    m_columnNames = {"GID", "paletteIndex"};
    // Called here and not in the base constructor, because it calls createListItems, and a virtual
    // call made there would not reach this class.
    setRecord(layers);
}

void QZOVffCOLRLayerList::createListItems()
{
    beginChildUpdate();
    keepValue("GID", kUShort);
    keepValue("paletteIndex", kUShort);
    endChildUpdate();
}

bool QZOVffCOLRLayerList::loadItem(uint32_t n)
{
    auto *layer = static_cast<ColrLayer *>(item(n));
    if (!layer)
        return false;
    beginChildUpdate();
    keepValue("GID", kUShort, layer->glyphID);
    keepValue("paletteIndex", kUShort, layer->paletteIndex);
    endChildUpdate();
    return true;
}

void QZOVffCOLRLayerList::storeItem()
{
    if (auto *layer = static_cast<ColrLayer *>(currentItem())) {
        // The cast keeps the low 16 bits, so 65537 would be stored as 1.
        layer->glyphID = uint16_t(childIntValue("GID", layer->glyphID));
        layer->paletteIndex = uint16_t(childIntValue("paletteIndex", layer->paletteIndex));
    }
}

// The name argument is ignored: the node is always called "BaseGlyphRecords".
QZOVffCOLR2BaseGlyphList::QZOVffCOLR2BaseGlyphList(ColorArray<ColrBaseGlyph> *baseGlyphs, QZOVffNode *parent,
                                                   const char *, int accessFlags)
    : QZOVffColorList(ColrBaseGlyphArrayAccess, parent, "BaseGlyphRecords", accessFlags)
{
    m_columnNames = {"GID", "layers"};
    setRecord(baseGlyphs);
}

QZOVffColorList *QZOVffCOLR2BaseGlyphList::nestedList() const
{
    // Looked up by name on each call and not cached, so the result is null until createListItems
    // has added the child.
    return QZOVff::find<QZOVffCOLRLayerList>(const_cast<QZOVffCOLR2BaseGlyphList *>(this), "layers");
}

void QZOVffCOLR2BaseGlyphList::createListItems()
{
    beginChildUpdate();
    keepValue("GID", kUShort);
    auto *layers = QZOVff::create<QZOVffCOLRLayerList>(child("layers"), this, "layers");
    // No item is current yet, so the layers stay unbound until loadItem gives them an array.
    layers->setRecord(nullptr);
    addChild(layers);
    endChildUpdate();
}

bool QZOVffCOLR2BaseGlyphList::loadItem(uint32_t n)
{
    auto *glyph = static_cast<ColrBaseGlyph *>(item(n));
    QZOVffColorList *layers = nestedList();
    if (!glyph || !layers)
        return false;
    beginChildUpdate();
    keepValue("GID", kUShort, glyph->glyphID);
    // Binds the nested list to the layers inside this array element, so its edits go straight into
    // the record.
    layers->setRecord(&glyph->layers);
    addChild(layers);
    endChildUpdate();
    return true;
}

void QZOVffCOLR2BaseGlyphList::storeItem()
{
    auto *glyph = static_cast<ColrBaseGlyph *>(currentItem());
    if (!glyph)
        return;
    glyph->glyphID = uint16_t(childIntValue("GID", glyph->glyphID));
    // The layer list writes its own current item; the other layers are already in the record.
    if (QZOVffColorList *layers = nestedList())
        layers->storeChildren();
}

QZOVffCPALColorList::QZOVffCPALColorList(CpalPalette *palette, QZOVffNode *parent, const char *name,
                                         int accessFlags)
    : QZOVffColorList(CpalColorArrayAccess, parent, name, accessFlags)
{
    m_columnNames = {"red", "green", "blue", "alpha"};
    // The whole palette is passed, not an array member, because that is what CpalColorArrayAccess
    // is given here. The parameter is a void pointer, so the compiler would not catch a mismatch.
    setRecord(palette);
}

void QZOVffCPALColorList::createListItems()
{
    beginChildUpdate();
    for (const char *name : {"red", "green", "blue", "alpha"})
        keepValue(name, kByte);
    endChildUpdate();
}

bool QZOVffCPALColorList::loadItem(uint32_t n)
{
    auto *color = static_cast<CpalColor *>(item(n));
    if (!color)
        return false;
    beginChildUpdate();
    keepValue("red", kByte, color->red);
    keepValue("green", kByte, color->green);
    keepValue("blue", kByte, color->blue);
    keepValue("alpha", kByte, color->alpha);
    endChildUpdate();
    return true;
}

void QZOVffCPALColorList::storeItem()
{
    if (auto *color = static_cast<CpalColor *>(currentItem())) {
        // Keeps the low 8 bits of each channel, so 256 would be stored as 0.
        color->red = uint8_t(childIntValue("red", color->red));
        color->green = uint8_t(childIntValue("green", color->green));
        color->blue = uint8_t(childIntValue("blue", color->blue));
        color->alpha = uint8_t(childIntValue("alpha", color->alpha));
    }
}

// In a CPAL table all palettes have the same number of entries, so this one is brought to the size
// found over the whole list: if that is 5, a palette of 3 colours is resized to 5. Modes up to 1
// skip this, as does a list without a palette or a palette list as parent.
void QZOVffCPALColorList::fixupFormat(int mode)
{
    auto *palettes = qobject_cast<QZOVffCPAL2PaletteList *>(parentNode());
    if (mode <= 1 || !palettes || !record())
        return;
    const auto *all = static_cast<const ColorArray<CpalPalette> *>(palettes->record());
    if (SfntStatus st = CpalResizePalette(static_cast<CpalPalette *>(record()), CpalMaxPaletteSize(all)))
        reportFixupFailure(st);
    // Runs after a failure too, so the list shows the colours the palette really holds.
    setCount(memberCount());
}

QZOVffCPAL2PaletteList::QZOVffCPAL2PaletteList(ColorArray<CpalPalette> *palettes, QZOVffNode *parent, const char *,
                                               int accessFlags)
    : QZOVffColorList(CpalPaletteArrayAccess, parent, "palettes", accessFlags)
{
    m_columnNames = {"colorRecords"};
    setRecord(palettes);
}

QZOVffColorList *QZOVffCPAL2PaletteList::nestedList() const
{
    return QZOVff::find<QZOVffCPALColorList>(const_cast<QZOVffCPAL2PaletteList *>(this), "colorRecords");
}

void QZOVffCPAL2PaletteList::createListItems()
{
    beginChildUpdate();
    auto *colors = QZOVff::create<QZOVffCPALColorList>(child("colorRecords"), this, "colorRecords");
    colors->setRecord(nullptr);
    addChild(colors);
    endChildUpdate();
}

bool QZOVffCPAL2PaletteList::loadItem(uint32_t n)
{
    auto *palette = static_cast<CpalPalette *>(item(n));
    QZOVffColorList *colors = nestedList();
    if (!palette || !colors)
        return false;
    beginChildUpdate();
    colors->setRecord(palette);
    addChild(colors);
    endChildUpdate();
    return true;
}

void QZOVffCPAL2PaletteList::storeItem()
{
    // A palette has no values of its own here, so storing it means storing its colours. Without a
    // current palette there is nothing to write to.
    if (QZOVffColorList *colors = nestedList(); colors && currentItem())
        colors->storeChildren();
}

// Works on all palettes in one call, while the colour list's version resizes only its own. Here
// too, only modes above 1 change anything.
void QZOVffCPAL2PaletteList::fixupFormat(int mode)
{
    if (mode <= 1)
        return;
    if (SfntStatus st = CpalEqualizePalettes(static_cast<ColorArray<CpalPalette> *>(record())))
        reportFixupFailure(st);
}
