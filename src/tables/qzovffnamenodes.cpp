/*
 * Turns the font's 'name' table into editable nodes and back. The table node decodes the bytes
 * into one NameTable, which it owns, and hands that same record to a header child and a list
 * child. The list shows one record at a time: loading decodes its raw string to text through a
 * codec picked from the record's IDs, and storing encodes the text back with the same choice.
 * Strings are separate heap blocks owned by their records, so operations that add, drop or move
 * records must keep ownership and the count in step.
 */
#include "qzovffnamenodes.h"

#include "nodepath.h"
#include "qzovclipboard.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffselection.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"
#include "sfntnum.h"
#include "zovalloc.h"

#include <QCoreApplication>
#include <QTextCodec>
#include <cstdlib>
#include <cstring>

namespace {

// Each clipboard record is six 16-bit values (four IDs, the length and a zero) followed by a
// 32-bit string offset at byte 12, all in host order.
const uint32_t kClipRecordSize = 16; // one record in a clipboard block
const char *kUtf16 = "UTF-16";

QString trName(const char *text)
{
    return QCoreApplication::translate("QZOVffNameRecordList", text);
}

// Strings with this codec bypass Qt's converter in both directions, because the record holds them
// in host order without a byte-order mark, while Qt's UTF-16 encoder writes a mark by default.
bool isUtf16(QTextCodec *codec)
{
    return codec && codec->name() == kUtf16;
}

QTextCodec *codecNamed(const char *name)
{
    return QTextCodec::codecForName(name);
}

// Two-byte strings are held in host order; a leading byte-order mark tells
// the order of a string that came in otherwise.
QString decodeHostUtf16(const uint8_t *bytes, uint16_t length)
{
    // Units are fetched with memcpy, so the bytes need no alignment. A first unit that reads
    // 0xFFFE means the opposite order: the mark is skipped and each later unit is swapped, so
    // 0x4100 becomes 0x0041, "A".
    QString out;
    bool swap = false;
    uint16_t k = 0;
    if (length >= 2) {
        uint16_t unit;
        memcpy(&unit, bytes, 2);
        if (unit == 0xFEFF || unit == 0xFFFE) {
            swap = unit == 0xFFFE;
            k = 2;
        }
    }
    out.reserve(length / 2);
    // An odd last byte is dropped: a length of 5 without a mark gives two units.
    for (; k + 1 < length; k += 2) {
        uint16_t unit;
        memcpy(&unit, bytes + k, 2);
        if (swap)
            unit = uint16_t((unit << 8) | (unit >> 8));
        out += QChar(unit);
    }
    return out;
}

// Frees the strings and then the array that holds them. A null array is accepted whatever the
// count is, which removeRange() relies on when no record is left.
void freeRecords(NameRecord *records, uint32_t count)
{
    for (uint32_t i = 0; records && i < count; ++i)
        free(records[i].string);
    free(records);
}

} // namespace

// Picks the codec from platform and encoding; the language is ignored. Null means that the pair is
// not handled here or that Qt has no such codec, and callers then treat the string as raw bytes.
QTextCodec *nameTextCodec(int platformID, int encodingID, int)
{
    switch (platformID) {
    case 0:
        return codecNamed(kUtf16);
    case 1:
        switch (encodingID) {
        case 0:
            return codecNamed("Apple Roman");
        case 1:
            // Qt may know this codec under either spelling, so the second is tried when the first
            // is not found.
            if (QTextCodec *c = codecNamed("Shift-JIS"))
                return c;
            return codecNamed("Shift_JIS");
        case 2:
            return codecNamed("Big5");
        case 25:
            return codecNamed("GB18030");
        }
        return nullptr;
    case 3:
        switch (encodingID) {
        case 1:
        case 10:
            return codecNamed(kUtf16);
        case 3:
            return codecNamed("GB18030");
        case 4:
            return codecNamed("Big5");
        }
        return nullptr;
    }
    return nullptr;
}

// True for strings whose text cannot be converted back faithfully. loadItem() makes them read-only
// and storeNameString() leaves their bytes alone, so raw data is not overwritten by its fallback
// display text.
bool hasNoNameCodec(int platformID, int encodingID, int languageID)
{
    return !nameTextCodec(platformID, encodingID, languageID);
}

QString decodeNameString(const uint8_t *bytes, uint16_t length, int platformID, int encodingID, int languageID)
{
    if (!bytes)
        length = 0;
    QTextCodec *codec = nameTextCodec(platformID, encodingID, languageID);
    if (isUtf16(codec))
        return decodeHostUtf16(bytes, length);
    if (codec)
        return codec->toUnicode(reinterpret_cast<const char *>(bytes), length);
    postMessage(trName("[WARNING] No text codec for platform %1, encoding %2, language %3. Using undecoded data "
                       "instead.")
                    .arg(platformID)
                    .arg(encodingID)
                    .arg(languageID),
                true);
    // Without a codec the text is the bytes up to the first zero, read as Latin-1. It serves for
    // display; the record keeps its full bytes.
    uint16_t n = 0;
    while (n < length && bytes[n])
        ++n;
    return QString::fromLatin1(reinterpret_cast<const char *>(bytes), n);
}

// Returns a new block that the caller must release with free(), or null with a length of 0 when
// memory runs out. Characters the codec cannot represent are reported but do not stop the
// encoding.
uint8_t *encodeNameString(const QString &text, int platformID, int encodingID, int languageID, uint16_t *length)
{
    *length = 0;
    QByteArray bytes;
    QTextCodec *codec = nameTextCodec(platformID, encodingID, languageID);
    if (isUtf16(codec)) {
        // Host order, no byte-order mark: the codec writes the file's order.
        bytes = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    } else if (codec) {
        if (!codec->canEncode(text))
            postMessage(trName("[WARNING] Cannot fully encode \"%1\" with text codec \"%2\".")
                            .arg(text, QString::fromLatin1(codec->name())),
                        true);
        bytes = codec->fromUnicode(text);
    } else {
        postMessage(trName("[WARNING] No codec for platform %1, encoding %2, language %3. Using ASCII encoding "
                           "instead.")
                        .arg(platformID)
                        .arg(encodingID)
                        .arg(languageID),
                    true);
        bytes = text.toLatin1();
    }
    // The record's length field has 16 bits, so bytes past 65535 are cut off: 70000 encoded bytes
    // are stored as 65535.
    const uint16_t n = uint16_t(qMin<qsizetype>(bytes.size(), 0xFFFF));
    auto *out = static_cast<uint8_t *>(zovmalloc(n));
    if (!out) {
        postMessage(trName("[ERROR] Out of memory when allocating name string."), true);
        return nullptr;
    }
    memcpy(out, bytes.constData(), n);
    *length = n;
    return out;
}

// Replaces a record's string with the edited text. A missing value counts as success with nothing
// to do; a missing codec returns false and keeps the old bytes. The IDs passed in must be the ones
// the record will carry from now on, since they choose the encoding.
bool storeNameString(uint8_t **string, uint16_t *length, QZOVffValue *value, int platformID, int encodingID,
                     int languageID)
{
    if (!value)
        return true;
    if (hasNoNameCodec(platformID, encodingID, languageID))
        return false;
    // The old string is released before the new one exists, so a failed encoding must leave a null
    // pointer with length 0, never a length without bytes.
    const QString text = value->text();
    free(*string);
    *string = encodeNameString(text, platformID, encodingID, languageID, length);
    if (!*string) {
        postMessage(trName("[ERROR] Failed to save name string \"%1\".").arg(text), true);
        *length = 0;
        return false;
    }
    return true;
}

// Duplicates a string so that two records never share one block. A null source gives the encoded
// word "unknown", which lets callers take a null result as a memory failure.
uint8_t *copyNameString(const uint8_t *bytes, uint16_t length, int platformID, int encodingID, int languageID,
                        uint16_t *outLength)
{
    *outLength = 0;
    if (!bytes)
        return encodeNameString(QStringLiteral("unknown"), platformID, encodingID, languageID, outLength);
    auto *out = static_cast<uint8_t *>(zovmalloc(length));
    if (!out) {
        postMessage(trName("[ERROR] Out of memory when allocating name string."), true);
        return nullptr;
    }
    memcpy(out, bytes, length);
    *outLength = length;
    return out;
}

// --- Table node

QZOVffNamingNode::QZOVffNamingNode(QZOVffNode *parent, int accessFlags) : QZOVffOTFTabNode(parent, "name", accessFlags)
{
    setTag(SfntStringToTag("name"));
    setEditFlags(editFlags() | EditRemove);
}

QZOVffNamingNode::~QZOVffNamingNode()
{
    QZOVffNamingNode::freeRecord();
}

// Both children point at the record this node owns and must be given a new pointer whenever that
// record is replaced.
void QZOVffNamingNode::loadChildren()
{
    ensureRecord();
    beginChildUpdate();
    if (m_record) {
        keepRecordChild<QZOVffNameHeaderStruct>("Header", m_record);
        keepRecordChild<QZOVffNameRecordList>("List", m_record);
    }
    endChildUpdate();
}

// The record held so far is released first, since decoding puts a new one in the same pointer.
uint16_t QZOVffNamingNode::decode(const uint8_t *bytes, uint32_t count)
{
    freeRecord();
    return SfntExtIntName(bytes, count, &m_record);
}

uint16_t QZOVffNamingNode::encode(uint8_t **bytes, uint32_t *count)
{
    if (encodesNothing(m_record, bytes, count))
        return 0;
    const SfntStatus rc = SfntIntExtName(m_record, bytes, count);
    if (rc == SFNT_OFFSET_OVERFLOW)
        postMessage(tr("[ERROR] Node \"%1\" : the name strings pass the 65535 bytes the table's offsets can reach; "
                       "the table is not written.")
                        .arg(QString::fromLatin1(nodePath())),
                    true);
    return rc;
}

void QZOVffNamingNode::freeRecord()
{
    SfntFreeName(&m_record);
}

// Merges a 'name' table in its file form, taken from the clipboard's last block, into the record.
// The order matters: pending edits are stored, the merge runs on the record, and then the children
// are rebuilt from the result. If the merge fails, the children are not rebuilt.
void QZOVffNamingNode::mergeExternal(QZOVClipboard *clip, bool replace)
{
    const char *data = nullptr;
    int size = 0;
    if (clip)
        clip->lastBlock(&data, &size);
    if (!data || size <= 0)
        return;
    ensureRecord();
    if (!m_record)
        return;
    // Pending edits go into the record only: encoding here could drop it.
    QZOVffNode::storeChildren();
    const SfntStatus rc = NameTableMergeExtInt(reinterpret_cast<const uint8_t *>(data), uint32_t(size), m_record,
                                               replace ? NAME_MERGE_REPLACE : 0);
    if (rc) {
        postMessage(tr("[ERROR] NameTableMergeExtInt() failed with error code %1.").arg(rc), true);
        return;
    }
    // The children are rebuilt from the merged table at once: a node left
    // unloaded would not be stored, and merged names must reach the saved font.
    markUnloaded();
    ensureLoaded();
    QZOVffOTFTabNode::setChanged(nodePath());
}

// --- Header

QZOVffNameHeaderStruct::QZOVffNameHeaderStruct(NameTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabStruct(parent, "Header", accessFlags), m_record(record)
{
}

void QZOVffNameHeaderStruct::loadChildren()
{
    beginChildUpdate();
    if (m_record) {
        addIntValue("format", 10, m_record->format, false, 1);
        addIntValue("numberOfRecords", 10, m_record->count, false, 1);
    }
    endChildUpdate();
}

// The pointer is borrowed from the table node. Marking the node unloaded makes its values be read
// again from the new record.
void QZOVffNameHeaderStruct::setRecord(void *record)
{
    m_record = static_cast<NameTable *>(record);
    markUnloaded();
}

// --- Record list

QZOVffNameRecordList::QZOVffNameRecordList(NameTable *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "List", accessFlags)
{
    setEditFlags(EditRemove | EditCopy | EditGrow);
    m_columnNames = {"platformID", "encodingID", "languageID", "nameID", "nameString"};
    setRecord(record);
}

// The list keeps its own item count beside the record's; code here that changes the record's count
// also calls setCount().
void QZOVffNameRecordList::setRecord(NameTable *record)
{
    m_record = record;
    setCount(record ? record->count : 0);
    createListItems();
}

void QZOVffNameRecordList::createListItems()
{
}

// Tells whether a name must stay equal to the font name in the CFF table. Candidates are name ID 4
// on platform 3, and name ID 6 for the IDs 1/0/0 and 3/1/0x409. The name is locked only while its
// text really matches, so one that already differs stays editable.
bool QZOVffNameRecordList::isLockedName(const QString &text, int platformID, int encodingID, int languageID,
                                        int nameID)
{
    const bool candidate = (nameID == 4 && platformID == 3)
                           || (nameID == 6
                               && ((platformID == 1 && encodingID == 0 && languageID == 0)
                                   || (platformID == 3 && encodingID == 1 && languageID == 0x409)));
    if (!candidate)
        return false;
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0);
    if (!font || !(font->outlineFlags() & 2))
        return false;
    bool ok = false;
    // A CID-keyed font has its name under CIDFontName, which is tried when FontName is not there.
    QString fontName = font->valueText("CFF /FontInfo/FontName", &ok);
    if (!ok)
        fontName = font->valueText("CFF /FontInfo/CIDFontName", &ok);
    return ok && text == fontName;
}

// Fills the child values from record n. Existing children are reused, and access is worked out
// again each time because it depends on the record's IDs and text.
bool QZOVffNameRecordList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->records || n >= m_record->count)
        return false;
    const NameRecord &r = m_record->records[n];
    const QString text = decodeNameString(r.string, r.length, r.platformID, r.encodingID, r.languageID);
    const bool readOnly = hasNoNameCodec(r.platformID, r.encodingID, r.languageID)
                          || isLockedName(text, r.platformID, r.encodingID, r.languageID, r.nameID);
    beginChildUpdate();
    keepIntValue("platformID", 10, r.platformID, 2);
    keepIntValue("encodingID", 10, r.encodingID, 2);
    keepIntValue("languageID", 10, r.languageID, 2);
    keepIntValue("nameID", 10, r.nameID, 2);
    QZOVffValue *s = findValueChild("nameString");
    if (s) {
        s->parseText(text);
        addChild(s);
    } else {
        s = new QZOVffValue(this, text, "nameString", 0);
    }
    s->setAccessFlags(readOnly ? AccessRead : 0);
    endChildUpdate();
    return true;
}

void QZOVffNameRecordList::storeItem()
{
    const int n = currentIndex();
    if (!m_record || !m_record->records || n < 0 || n >= m_record->count)
        return;
    // The IDs are stored before the string, because storeNameString() encodes with the new ones.
    // After a change from platform 3, encoding 1 to encoding 3, the text is written as GB18030
    // instead of UTF-16. A missing child leaves its field as it was.
    NameRecord &r = m_record->records[n];
    r.platformID = uint16_t(childIntValue("platformID", r.platformID));
    r.encodingID = uint16_t(childIntValue("encodingID", r.encodingID));
    r.languageID = uint16_t(childIntValue("languageID", r.languageID));
    r.nameID = uint16_t(childIntValue("nameID", r.nameID));
    storeNameString(&r.string, &r.length, findValueChild("nameString"), r.platformID, r.encodingID, r.languageID);
}

void QZOVffNameRecordList::setChanged(const QByteArray &path)
{
    // A change of the list as a whole may alter the number of records, so the header's displayed
    // count is updated through its path in the font.
    if (path == nodePath() || path == basePath()) {
        if (QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0))
            font->setIntValue("name/Header/numberOfRecords", int(count()), true);
        QZOVffOTFTabList::setChanged(path);
        return;
    }
    // These fields affect how the string is decoded or whether it is locked. The edit must reach
    // the record before the node is marked unloaded, since the item is then rebuilt from the
    // record.
    const QByteArray last = nodePathLastName(path);
    if (last == "platformID" || last == "encodingID" || last == "nameID" || last == "nameString") {
        const int current = currentIndex();
        storeChildren();
        markUnloaded();
        // The item is read again: new decoding, new access.
        if (current >= 0)
            selectItem(current);
        QZOVffOTFTabList::setChanged(nodePath());
        return;
    }
    QZOVffOTFTabList::setChanged(path);
}

// Builds a second array from deep copies of the remaining records and swaps it in only when all
// copies succeeded, so a memory failure leaves the table unchanged.
bool QZOVffNameRecordList::removeRange(uint32_t first, uint32_t last)
{
    if (!m_record || (m_record->count > 0 && !m_record->records) || first >= m_record->count) {
        postMessage(tr("[ERROR] Cannot remove naming range [%1 - %2].").arg(first).arg(last), true);
        return false;
    }
    const uint32_t count = m_record->count;
    // With 10 records, removing 3 to 5 leaves 3 + (10 - 5 - 1) = 7. A last index past the end
    // removes everything from first on.
    const uint32_t newCount = last < count ? first + (count - last - 1) : first;
    NameRecord *records = nullptr;
    if (newCount && !(records = static_cast<NameRecord *>(zovmalloc(int(newCount * sizeof(NameRecord))))))
        return false;
    uint32_t k = 0;
    bool ok = true;
    for (uint32_t i = 0; i < count; ++i) {
        if (i >= first && i <= last)
            continue;
        const NameRecord &r = m_record->records[i];
        records[k] = r;
        // The struct assignment above copied the string pointer too; it is replaced at once,
        // because the old array's strings are freed below.
        records[k].string = copyNameString(r.string, r.length, r.platformID, r.encodingID, r.languageID,
                                           &records[k].length);
        ok = ok && records[k].string;
        ++k;
    }
    if (!ok) {
        freeRecords(records, newCount);
        postMessage(tr("[ERROR] Not enough memory to resize name table."), true);
        return false;
    }
    freeRecords(m_record->records, count);
    m_record->records = records;
    m_record->count = uint16_t(newCount);
    setCount(newCount);
    return true;
}

// Writes one block: all fixed-size records first, then their strings back to back. Two strings of
// 10 and 6 bytes give 2 * 16 + 16 = 48 bytes, with offsets 32 and 42. The block is named by the
// list's base path.
bool QZOVffNameRecordList::copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last)
{
    if (!clip || !m_record || !m_record->records || first >= m_record->count)
        return false;
    if (last >= m_record->count)
        last = m_record->count - 1;
    if (last < first)
        return false;
    const uint32_t n = last - first + 1;
    uint32_t size = n * kClipRecordSize;
    for (uint32_t i = first; i <= last; ++i)
        size += m_record->records[i].length;
    QByteArray block(int(size), '\0');
    uint8_t *p = reinterpret_cast<uint8_t *>(block.data());
    uint32_t at = n * kClipRecordSize;
    for (uint32_t i = first; i <= last; ++i, p += kClipRecordSize) {
        const NameRecord &r = m_record->records[i];
        const uint16_t ids[] = {r.platformID, r.encodingID, r.languageID, r.nameID, r.length, 0};
        memcpy(p, ids, sizeof ids);
        memcpy(p + 12, &at, 4);
        // A record with a length but no bytes keeps its space, which stays zero-filled, so later
        // offsets still hold.
        if (r.length && r.string)
            memcpy(block.data() + at, r.string, r.length);
        at += r.length;
    }
    clip->setBlock(block.constData(), block.size(), basePath().constData());
    return true;
}

// Inserts the clipboard's records before the first selected one, or at the end when there is no
// valid selection. The table is not touched until all new strings are allocated.
bool QZOVffNameRecordList::pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    if (!m_record || (m_record->count && !m_record->records)) {
        postMessage(tr("[ERROR] Invalid internal data when pasting clipboard data."), true);
        return false;
    }
    const char *data = nullptr;
    int size = 0;
    if (clip)
        clip->lastBlock(&data, &size);
    uint32_t firstOffset = 0;
    if (data && size >= int(kClipRecordSize))
        memcpy(&firstOffset, data + 12, 4);
    // The first string starts right after the fixed-size records, so its offset gives their
    // number: 32 / 16 = 2. It must therefore be a nonzero multiple of 16 inside the block, which
    // also keeps the record reads below in bounds.
    if (!data || size < int(kClipRecordSize) || firstOffset % kClipRecordSize || firstOffset == 0
        || firstOffset > uint32_t(size)) {
        postMessage(tr("[ERROR] Clipboard data \"%1\" do not match target \"%2\".")
                        .arg(QString::fromLatin1(clip ? clip->lastName() : ""), QString::fromLatin1(basePath())),
                    true);
        return false;
    }
    const uint32_t n = firstOffset / kClipRecordSize;
    const uint32_t count = m_record->count;
    // The table's record count is a 16-bit field.
    if (count + n > 0xFFFF) {
        postMessage(tr("[ERROR] Not enough memory to paste name table records."), true);
        return false;
    }
    uint32_t at = sel.first() < 0 || uint32_t(sel.first()) > count ? count : uint32_t(sel.first());
    auto *records = static_cast<NameRecord *>(zovmalloc(int((count + n) * sizeof(NameRecord))));
    bool ok = records;
    for (uint32_t i = 0; ok && i < n; ++i) {
        const uint8_t *p = reinterpret_cast<const uint8_t *>(data) + i * kClipRecordSize;
        uint16_t ids[5];
        memcpy(ids, p, sizeof ids);
        // A string's length comes from the next record's offset, or from the block's end for the
        // last one, not from the stored length: with offsets 32 and 42 in 48 bytes, the lengths
        // are 10 and 6.
        uint32_t from, to = uint32_t(size);
        memcpy(&from, p + 12, 4);
        if (i + 1 < n)
            memcpy(&to, p + kClipRecordSize + 12, 4);
        // Offsets out of order or past the block give an empty string.
        if (from > uint32_t(size) || to > uint32_t(size) || to < from)
            to = from = 0;
        const uint16_t length = uint16_t(qMin<uint32_t>(to - from, 0xFFFF));
        NameRecord &r = records[at + i];
        r = {ids[0], ids[1], ids[2], ids[3], length, static_cast<uint8_t *>(zovmalloc(length))};
        ok = r.string;
        if (ok && length)
            memcpy(r.string, data + from, length);
        // On failure the strings made in earlier rounds are released here; the other slots of the
        // new array are not filled yet.
        if (!ok)
            for (uint32_t k = 0; k < i; ++k)
                free(records[at + k].string);
    }
    if (!ok) {
        free(records);
        postMessage(tr("[ERROR] Not enough memory to paste name table records."), true);
        return false;
    }
    // Pending edits must be stored before the old records are moved, since storing can free a
    // string and put another pointer in its record.
    storeIfLoaded();
    // Old records from the insertion point on move up by n: with 5 records and 2 pasted at 3, old
    // 3 and 4 land at 5 and 6. Their strings change owner with them, so just the old array is
    // freed.
    for (uint32_t i = 0; i < count; ++i)
        records[i < at ? i : i + n] = m_record->records[i];
    free(m_record->records);
    m_record->records = records;
    m_record->count = uint16_t(count + n);
    setCount(m_record->count);
    setChanged(nodePath());
    return true;
}

// Replaces whatever the table holds with a single starter record. The new record is complete
// before the old ones are freed, so a failure changes nothing.
bool QZOVffNameRecordList::createItem()
{
    if (!m_record) {
        postMessage(tr("[ERROR] Invalid data pointer when creating initial name entry."), true);
        return false;
    }
    auto *record = static_cast<NameRecord *>(zovmalloc(int(sizeof(NameRecord))));
    uint16_t length = 0;
    uint8_t *string = record ? encodeNameString(QStringLiteral("Copyright ..."), 3, 1, 1033, &length) : nullptr;
    if (!string) {
        free(record);
        postMessage(tr("[ERROR] Not enough memory to create initial name record."), true);
        return false;
    }
    *record = {3, 1, 1033, 0, length, string};
    freeRecords(m_record->records, m_record->count);
    m_record->records = record;
    m_record->count = 1;
    setCount(1);
    return true;
}

// Higher modes include the work of lower ones: from 1 the item count is taken from the record
// again, from 3 the records are sorted, and from 4 duplicates are dropped.
void QZOVffNameRecordList::fixup(int mode)
{
    if (m_record && m_record->records) {
        // Sorting brings equal records together, which the duplicate check below needs as it
        // compares neighbours. qsort() promises no order among equals, so which duplicate survives
        // is not fixed.
        if (mode >= 3)
            qsort(m_record->records, m_record->count, sizeof(NameRecord), NameRecordCompare);
        if (mode >= 4 && m_record->count) {
            // Compacts in place, with kept as the number of records retained so far. For keys A,
            // A, B the second A is freed and B moves to index 1, leaving a count of 2; the array
            // itself is not shrunk.
            uint32_t kept = 1;
            for (uint32_t i = 1; i < m_record->count; ++i) {
                NameRecord &r = m_record->records[i];
                const NameRecord &before = m_record->records[kept - 1];
                if (NameRecordCompare(&r, &before) == 0) {
                    free(r.string);
                    continue;
                }
                m_record->records[kept++] = r;
            }
            m_record->count = uint16_t(kept);
        }
    }
    // The base class runs last, so it works with the count left after duplicates are gone.
    if (mode >= 1 && m_record)
        setCount(m_record->count);
    QZOVffOTFTabList::fixup(mode);
}
