/*
 * Moves a font table between its raw bytes, held by the table directory, and a decoded record.
 * ensureRecord decodes through externToIntern when there is no record; storeChildren encodes a
 * changed one through internToExtern and hands the result to setExternalTable. The changed flag
 * picks the source of encodedTableData: the record if set, the directory if not. Bytes from the
 * directory are borrowed, encoded ones are heap buffers that must be freed or handed over.
 */
#include "qzovffotftabnode.h"

#include "qzovclipboard.h"
#include "qzovmessage.h"
#include "sfntcause.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "ttdump.h"
#include "ttdumplisters.h"
#include "zovalloc.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>

QZOVffOTFTabNode::QZOVffOTFTabNode(QZOVffNode *parent, const char *name, int accessFlags)
    : QZOVffNode(parent, name, accessFlags)
{
    setEditFlags(editFlags() | EditCopy);
}

namespace {
// Null until setTableDirectoryLookup runs; until then tableDirectoryOf gives null and table access
// ends in SFNT_TABLE_NOT_FOUND.
QZOVffTableDirectory *(*s_directoryLookup)(QZOVffNode *) = nullptr;
}

QZOVffTableDirectory *tableDirectoryOf(QZOVffNode *node)
{
    return s_directoryLookup ? s_directoryLookup(node) : nullptr;
}

void setTableDirectoryLookup(QZOVffTableDirectory *(*lookup)(QZOVffNode *node))
{
    s_directoryLookup = lookup;
}

static bool tagIsItsName(uint32_t tag)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char(tag >> shift);
        if (c == 0 || c == '/')
            return false;
    }
    return true;
}

bool tableNodeNamedByNumber(uint32_t tag)
{
    // OS/2 contains a slash and would fail the byte test, but it has the name OS2, so it is ruled
    // out first.
    return tag != SfntStringToTag("OS/2") && !tagIsItsName(tag);
}

QByteArray tableNodeName(uint32_t tag)
{
    char buf[16];
    if (tag == SfntStringToTag("OS/2"))
        return QByteArrayLiteral("OS2");
    if (!tableNodeNamedByNumber(tag))
        return QByteArray(SfntTagToString(tag, buf), 4);
    // Tag 1 becomes 0x00000001, ten characters in all, which is the length tagOfTableNodeName
    // looks for.
    snprintf(buf, sizeof buf, "0x%08x", unsigned(tag));
    return QByteArray(buf);
}

uint32_t tagOfTableNodeName(const QByteArray &name, bool *found)
{
    uint32_t tag = 0;
    bool ok = false;
    if (name == "OS2") {
        tag = SfntStringToTag("OS/2");
        ok = true;
    } else if (name.size() == 4) {
        tag = SfntStringToTag(name.constData());
        ok = tagIsItsName(tag);
    } else if (name.size() == 10 && name.startsWith("0x")) {
        // The round trip below refuses 0x676c7966, because that tag is glyf and its node is named
        // so. It also refuses capital hex digits, since tableNodeName writes small ones.
        tag = name.mid(2).toUInt(&ok, 16);
        // Only the one spelling of a tag that has no name of its own.
        ok = ok && tableNodeName(tag) == name;
    }
    // Failure returns 0, but 0 is also the tag of the name 0x00000000, so a caller that must tell
    // them apart needs found.
    if (found)
        *found = ok;
    return ok ? tag : 0;
}

static QString tagText(uint32_t tag)
{
    char buf[5];
    return QString::fromLatin1(SfntTagToString(tag, buf));
}

// Lends the pointer held in the directory's entry: the caller must not free it, nor keep it once
// the table is replaced.
uint16_t QZOVffOTFTabNode::externalTableData(uint32_t tag, const uint8_t **bytes, uint32_t *count)
{
    *bytes = nullptr;
    *count = 0;
    QZOVffTableDirectory *font = tableDirectoryOf(this);
    SfntTableEntry *entry = nullptr;
    uint16_t rc = font ? font->findTable(tag, &entry) : uint16_t(SFNT_TABLE_NOT_FOUND);
    if (rc == 0 && entry) {
        *bytes = entry->data;
        *count = entry->length;
        return 0;
    }
    postMessage(tr("[ERROR] External '%1' table data access failed with error code %2.")
                    .arg(QString::fromLatin1(name()))
                    .arg(rc),
                true);
    setStatus(2);
    return rc;
}

uint16_t QZOVffOTFTabNode::encodedTableData(uint8_t **bytes, uint32_t *count)
{
    // A changed table gives a new buffer from encode, an unchanged one the directory's own bytes,
    // which must not be written to despite the const_cast. Either result is released through
    // freeEncodedTableData.
    if (isChanged())
        return encode(bytes, count);
    const uint8_t *ext = nullptr;
    uint16_t rc = externalTableData(&ext, count);
    *bytes = const_cast<uint8_t *>(ext);
    return rc;
}

uint16_t QZOVffOTFTabNode::encodeAsRead(uint8_t **bytes, uint32_t *count)
{
    *bytes = nullptr;
    *count = 0;
    const uint8_t *ext = nullptr;
    uint32_t length = 0;
    if (uint16_t rc = externalTableData(&ext, &length))
        return rc;
    return paddedCopy(ext, length, bytes, count);
}

uint16_t QZOVffOTFTabNode::paddedCopy(const uint8_t *source, uint32_t length, uint8_t **bytes, uint32_t *count)
{
    *bytes = nullptr;
    *count = 0;
    // Rounds up to a multiple of 4: 10 gives 12, 8 stays 8. The sum is done in 64 bits because a
    // length near the 32-bit limit would wrap. The caller's count still gets the unpadded 10, and
    // the extra bytes stay zero.
    const uint64_t padded = (uint64_t(length) + 3) & ~uint64_t(3);
    if (padded > 0x7FFFFFFF)
        return SFNT_NO_MEMORY;
    auto *out = static_cast<uint8_t *>(ttCalloc(int(padded)));
    if (!out)
        return SFNT_NO_MEMORY;
    if (length)
        memcpy(out, source, length);
    *bytes = out;
    *count = length;
    return 0;
}

void QZOVffOTFTabNode::freeEncodedTableData(uint8_t **bytes)
{
    if (!*bytes)
        return;
    // A borrowed buffer is recognised by comparing pointers, so this has to run before the
    // directory's entry for the tag changes.
    const uint8_t *ext = nullptr;
    QZOVffTableDirectory *font = tableDirectoryOf(this);
    SfntTableEntry *entry = nullptr;
    // The directory's own bytes are never freed here.
    if (font && font->findTable(m_tag, &entry) == 0 && entry)
        ext = entry->data;
    if (ext != *bytes)
        free(*bytes);
    *bytes = nullptr;
}

uint16_t QZOVffOTFTabNode::setExternalTable(uint32_t tag, uint8_t *bytes, uint32_t count)
{
    QZOVffTableDirectory *font = tableDirectoryOf(this);
    uint16_t rc = SFNT_INVALID;
    if (font && bytes && count) {
        font->removeTable(tag);
        SfntTableEntry entry{};
        entry.data = bytes;
        entry.tag = tag;
        entry.checkSum = 0;
        entry.offset = 0;
        entry.length = count;
        // An accepted buffer is left to the directory, so callers must not free it; one that
        // addTable refuses is freed here.
        rc = font->addTable(&entry);
        if (rc)
            free(bytes);
    }
    if (rc) {
        postMessage(tr("[ERROR] Adding or replacing external '%1' table failed with error code %2.")
                        .arg(tagText(tag))
                        .arg(rc),
                    true);
        setStatus(2);
    }
    return rc;
}

void QZOVffOTFTabNode::ensureRecord()
{
    if (!record())
        externToIntern();
}

void QZOVffOTFTabNode::dropRecord()
{
    // Edits not yet stored are lost: with the flag cleared, encodedTableData goes back to the
    // directory's bytes.
    freeRecord();
    markUnloaded();
    setChangedFlag(false);
}

void QZOVffOTFTabNode::externToIntern()
{
    freeRecord();
    const uint8_t *bytes = nullptr;
    uint32_t count = 0;
    if (externalTableData(&bytes, &count) == 0) {
        // Clears a cause left by earlier work, so that postCause reports on this decode.
        SfntClearCause();
        uint16_t rc = decode(bytes, count);
        if (rc) {
            postMessage(tr("[ERROR] Extern to intern conversion of '%1' table failed with error code %2.")
                            .arg(QString::fromLatin1(name()))
                            .arg(rc),
                        true);
            postCause();
            setStatus(2);
        } else {
            postMessage(tr("[NOTE] Extern to intern conversion of '%1' table successfully done.")
                            .arg(QString::fromLatin1(name())),
                        true);
        }
    }
    markUnloaded();
}

bool QZOVffOTFTabNode::internToExtern()
{
    uint8_t *bytes = nullptr;
    uint32_t count = 0;
    SfntClearCause();
    uint16_t rc = encode(&bytes, &count);
    if (rc) {
        postMessage(tr("[ERROR] Intern to extern conversion of '%1' table failed with error code %2.")
                        .arg(QString::fromLatin1(name()))
                        .arg(rc),
                    true);
        postCause();
        free(bytes);
        setStatus(2);
        return false;
    }
    postMessage(tr("[NOTE] Intern to extern conversion of '%1' table successfully done.")
                    .arg(QString::fromLatin1(name())),
                true);
    // The buffer passes to setExternalTable, so no free follows the call. An empty result is not
    // handed over but freed and reported below.
    if (bytes && count)
        return setExternalTable(m_tag, bytes, count) == 0;
    free(bytes);
    postMessage(tr("[ERROR] Cannot save empty '%1' table.").arg(QString::fromLatin1(name())), true);
    setStatus(2);
    return false;
}

void QZOVffOTFTabNode::loadChildren()
{
    ensureRecord();
}

void QZOVffOTFTabNode::storeChildren()
{
    // The base class step runs before the test, so a changed flag set during it still leads to an
    // encode.
    QZOVffNode::storeChildren();
    if (!isChanged())
        return;
    if (!internToExtern()) {
        // The edit is not in the directory: stay changed so that the save
        // reports it and the next one tries again.
        return;
    }
    // With a structure state of 1 or less the record is dropped too, so the next ensureRecord
    // decodes the bytes just stored. The flag is cleared after setChanged, so the node ends
    // unchanged whatever that call does to it.
    if (structureState() <= 1) {
        freeRecord();
        markUnloaded();
        setChanged(nodePath());
    }
    setStructureState(2);
    setChangedFlag(false);
}

void QZOVffOTFTabNode::unloadChildren()
{
    // The children's turn comes before the record is freed, because they may hold pointers into
    // it.
    QZOVffNode::unloadChildren();
    freeRecord();
}

bool QZOVffOTFTabNode::copyToClipboard(QZOVClipboard *clip)
{
    loadChildren();
    uint8_t *bytes = nullptr;
    uint32_t count = 0;
    uint16_t rc = encodedTableData(&bytes, &count);
    bool ok = false;
    if (rc == 0 && bytes) {
        clip->setBlock(bytes, int(count), nodePath().constData(), -1);
        ok = true;
    } else if (rc) {
        postMessage(tr("[ERROR] Intern to extern conversion of '%1' table failed with error code %2.")
                        .arg(QString::fromLatin1(name()))
                        .arg(rc),
                    true);
    } else {
        postMessage(tr("[ERROR] Cannot copy empty '%1' table to clipboard.").arg(QString::fromLatin1(name())),
                    true);
    }
    freeEncodedTableData(&bytes);
    return ok;
}

uint16_t QZOVffOTFTabNode::dumpTable(SfntFont *font, const char *fileName)
{
    if (const TableListerRow *row = ttdumpFindLister(m_tag)) {
        // Glyph names are built only for listers that ask for them, and are freed whatever status
        // the lister returns.
        QZOVffTableDirectory *directory = row->glyphNames ? tableDirectoryOf(this) : nullptr;
        if (directory)
            directory->buildListingGlyphNames();
        const uint16_t rc = row->list(font, fileName);
        if (directory)
            directory->freeListingGlyphNames();
        return rc;
    }
    QFile file(QString::fromLocal8Bit(fileName));
    // Append keeps the header that dumpText has already had written. The 0 returned below means a
    // table without a lister is not reported as an error.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QStringLiteral("[NOTE] ttdump( %1 ) not yet implemented")
                       .arg(QString::fromLatin1(nodePath()))
                       .toLocal8Bit());
    return 0;
}

void QZOVffOTFTabNode::dumpText(const QString &fileName)
{
    QZOVffTableDirectory *directory = tableDirectoryOf(this);
    SfntFont *font = directory ? directory->sfntFont() : nullptr;
    // This value stays when there is no directory or font, so that case is reported below too.
    uint16_t rc = SFNT_INVALID;
    const QByteArray local = QFile::encodeName(fileName);
    SfntClearCause();
    if (font) {
        rc = ttdumpHeader(font, local.constData());
        if (rc == 0)
            rc = dumpTable(font, local.constData());
    }
    // The file is the caller's, often a temporary one: the table and the
    // cause tell what failed.
    if (rc)
        postMessage(tr("[ERROR] Node \"%1\" : ttdump() of table '%2' failed with error code %3: %4")
                        .arg(QString::fromLatin1(nodePath()), tagText(m_tag))
                        .arg(rc)
                        .arg(QString::fromLatin1(ttdumpStatusText(rc))),
                    true);
    SfntClearCause();
}

QZOVffOTFExtTable::QZOVffOTFExtTable(QZOVffNode *parent, const char *tagName, int accessFlags)
    : QZOVffOTFTabNode(parent, tagName, accessFlags)
{
    // Needs a name that is the tag itself; names such as OS2 or 0x00000001 go to the other
    // constructor together with their tag.
    setTag(SfntStringToTag(tagName));
    setEditFlags(editFlags() | EditRemove);
}

QZOVffOTFExtTable::QZOVffOTFExtTable(QZOVffNode *parent, const char *name, uint32_t tag, int accessFlags)
    : QZOVffOTFTabNode(parent, name, accessFlags)
{
    setTag(tag);
    setEditFlags(editFlags() | EditRemove);
}

QZOVffOTFExtTable::~QZOVffOTFExtTable()
{
    // Freed here because, once the base class destructor runs, a virtual call no longer reaches
    // this class's freeRecord.
    QZOVffOTFExtTable::freeRecord();
}

uint16_t QZOVffOTFExtTable::decode(const uint8_t *bytes, uint32_t count)
{
    freeRecord();
    auto *rec = static_cast<ExtTableRecord *>(zovmalloc(int(sizeof(ExtTableRecord))));
    if (!rec)
        return SFNT_NO_MEMORY;
    // The record gets its own copy, so it does not depend on the directory's entry staying in
    // place. An empty table gives a record with null bytes and size 0, which is not the same as
    // having no record.
    rec->bytes = count ? static_cast<uint8_t *>(malloc(count)) : nullptr;
    if (count && !rec->bytes) {
        free(rec);
        return SFNT_NO_MEMORY;
    }
    if (count)
        memcpy(rec->bytes, bytes, count);
    rec->size = count;
    m_record = rec;
    return 0;
}

uint16_t QZOVffOTFExtTable::encode(uint8_t **bytes, uint32_t *count)
{
    if (encodesNothing(m_record, bytes, count))
        return 0;
    return paddedCopy(m_record->bytes, m_record->size, bytes, count);
}

void QZOVffOTFExtTable::freeRecord()
{
    if (!m_record)
        return;
    free(m_record->bytes);
    free(m_record);
    // The null lets decode and the destructor call this again without freeing twice.
    m_record = nullptr;
}

QZOVffOTFTabStruct::QZOVffOTFTabStruct(QZOVffNode *parent, const char *name, int accessFlags)
    : QZOVffStruct(parent, name, accessFlags)
{
}

void QZOVffOTFTabStruct::dumpText(const QString &fileName)
{
    // Lists the whole table, not just this part: nested structs pass the call up until a parent
    // with a dumpText of its own handles it. Without a parent nothing is written.
    if (QZOVffNode *p = parentNode())
        p->dumpText(fileName);
}
