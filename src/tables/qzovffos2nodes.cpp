/*
 * Shows 'OS/2' and 'PCLT' records as editable values driven by row tables that give each value its
 * name, type, offset and width. A table node decodes bytes into a record it owns and lends the
 * pointer to its "Struct" child. The child builds values from the rows on load and writes them
 * back through the same rows on store, after which the node encodes the record to bytes. For
 * 'OS/2' the version decides how many rows count, so the row order and the counts in visibleRows
 * must agree.
 */
#include "qzovffos2nodes.h"

#include "nodepath.h"
#include "qzovff.h"
#include "qzovffvalue.h"
#include "sfntnum.h"

#include <cstring>

namespace {

// The member name doubles as the child's name and the width comes from the member itself. Only the
// type is given by hand, and it must match the member's signedness because readRow relies on it.
#define OS2(member, type, hex) {#member, type, hex, 2, offsetof(Os2Record, member), sizeof(Os2Record::member)}
#define PANOSE(name, i) {"panose." name, 3, true, 2, offsetof(Os2Record, panose) + i, 1}

// Version-dependent rows come last so that a version shows a prefix.
const QZOVffRecordRow os2Rows[] = {
    OS2(version, 10, true),
    OS2(xAvgCharWidth, 6, false),
    OS2(usWeightClass, 10, false),
    OS2(usWidthClass, 10, false),
    OS2(fsType, 6, true),
    OS2(ySubscriptXSize, 6, false),
    OS2(ySubscriptYSize, 6, false),
    OS2(ySubscriptXOffset, 6, false),
    OS2(ySubscriptYOffset, 6, false),
    OS2(ySuperscriptXSize, 6, false),
    OS2(ySuperscriptYSize, 6, false),
    OS2(ySuperscriptXOffset, 6, false),
    OS2(ySuperscriptYOffset, 6, false),
    OS2(yStrikeoutSize, 6, false),
    OS2(yStrikeoutPosition, 6, false),
    OS2(sFamilyClass, 6, true),
    PANOSE("bFamilyType", 0),
    PANOSE("bSerifStyle", 1),
    PANOSE("bWeight", 2),
    PANOSE("bProportion", 3),
    PANOSE("bContrast", 4),
    PANOSE("bStrokeVariation", 5),
    PANOSE("bArmStyle", 6),
    PANOSE("bLetterform", 7),
    PANOSE("bMidline", 8),
    PANOSE("bXHeight", 9),
    OS2(ulUnicodeRange1, 17, true),
    OS2(ulUnicodeRange2, 17, true),
    OS2(ulUnicodeRange3, 17, true),
    OS2(ulUnicodeRange4, 17, true),
    OS2(achVendID, 2, false),
    OS2(fsSelection, 10, true),
    OS2(usFirstCharIndex, 10, true),
    OS2(usLastCharIndex, 10, true),
    OS2(sTypoAscender, 6, false),
    OS2(sTypoDescender, 6, false),
    OS2(sTypoLineGap, 6, false),
    OS2(usWinAscent, 10, false),
    OS2(usWinDescent, 10, false),
    OS2(ulCodePageRange1, 17, true),
    OS2(ulCodePageRange2, 17, true),
    OS2(sxHeight, 6, false),
    OS2(sCapHeight, 6, false),
    OS2(usDefaultChar, 10, true),
    OS2(usBreakChar, 10, true),
    OS2(usMaxContext, 10, false),
    {"usLowerPointSize", 10, false, 2, offsetof(Os2Record, usLowerOpticalPointSize), 2},
    {"usUpperPointSize", 10, false, 2, offsetof(Os2Record, usUpperOpticalPointSize), 2},
};
constexpr int os2RowCount = int(sizeof os2Rows / sizeof os2Rows[0]);
// visibleRows returns fixed prefix lengths of this table, so a row added or removed must stop the
// build until those counts are checked. Moving a row is not caught here.
static_assert(os2RowCount == 48);

#define PCLT(name, member, type, hex, access) \
    {name, type, hex, access, offsetof(PcltRecord, member), sizeof(PcltRecord::member)}
// The names count from 1 and the bytes from 0: COMPLEMENT(8) is the byte at index 7.
#define COMPLEMENT(i) {"CharacterComplement" #i, 4, true, 2, offsetof(PcltRecord, characterComplement) + i - 1, 1}

const QZOVffRecordRow pcltRows[] = {
    PCLT("Version", version, 15, true, 1),
    PCLT("FontNumber", fontNumber, 17, true, 2),
    PCLT("Pitch", pitch, 10, false, 2),
    PCLT("xHeight", xHeight, 10, false, 2),
    PCLT("Style", style, 10, false, 2),
    PCLT("TypeFamily", typeFamily, 10, true, 2),
    PCLT("CapHeight", capHeight, 10, false, 2),
    PCLT("SymbolSet", symbolSet, 10, false, 2),
    PCLT("Typeface", typeface, 2, false, 2),
    COMPLEMENT(1),
    COMPLEMENT(2),
    COMPLEMENT(3),
    COMPLEMENT(4),
    COMPLEMENT(5),
    COMPLEMENT(6),
    COMPLEMENT(7),
    COMPLEMENT(8),
    PCLT("FileName", fileName, 2, false, 2),
    PCLT("StrokeWeight", strokeWeight, 4, true, 2),
    PCLT("WidthType", widthType, 4, true, 2),
    PCLT("SerifStyle", serifStyle, 4, true, 2),
    PCLT("Reserved", reserved, 4, true, 2),
};

// The member as the value node takes it: one-byte types are signed, and the
// 16-bit ones signed or not as their type says.
int readRow(const void *record, const QZOVffRecordRow &row)
{
    const char *p = static_cast<const char *>(record) + row.offset;
    switch (row.width) {
    case 1: {
        // A byte of 0xFF comes out as -1, not 255.
        int8_t v;
        std::memcpy(&v, p, 1);
        return v;
    }
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        // The bytes FF FF give -1 for type 6 and 65535 for type 10.
        return row.type == 6 ? int(int16_t(v)) : int(v);
    }
    default: {
        // Unsigned 32-bit members pass through as signed with the same bits: 0x80000000 becomes
        // -2147483648.
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

} // namespace

// The row table is kept by pointer, not copied, so it has to outlive the struct; both callers pass
// static arrays.
QZOVffRowStruct::QZOVffRowStruct(void *record, QZOVffNode *parent, const QZOVffRecordRow *rows, int rowCount)
    : QZOVffOTFTabStruct(parent, "Struct", 0), m_rows(rows), m_rowCount(rowCount)
{
    // Values are not built here: during construction visibleRows would still resolve to this class
    // and ignore the version.
    QZOVffRowStruct::setRecord(record);
}

void QZOVffRowStruct::setRecord(void *record)
{
    m_record = record;
    markUnloaded();
}

void QZOVffRowStruct::loadChildren()
{
    beginChildUpdate();
    // Without a record the struct ends up with no values, but the update is still closed.
    if (m_record) {
        const int n = visibleRows();
        for (int i = 0; i < n; ++i) {
            const QZOVffRecordRow &row = m_rows[i];
            // Byte strings are handed over as they lie in the record, since readRow can only
            // return an int.
            if (row.type == 2)
                addRawValue(row.name, row.width, static_cast<const char *>(m_record) + row.offset, row.access);
            else
                addIntValue(row.name, row.type, readRow(m_record, row), row.hex, row.access);
        }
    }
    endChildUpdate();
}

void QZOVffRowStruct::storeChildren()
{
    if (!m_record)
        return;
    // The count is asked again after each row: a version stored first decides
    // which of the later rows belong to the record now.
    for (int i = 0; i < visibleRows(); ++i) {
        const QZOVffRecordRow &row = m_rows[i];
        // After a change from version 1 to 2 the count grows from 41 to 46 before the five new
        // values exist. Their rows find no child and leave the record's bytes alone.
        QZOVffValue *v = findValueChild(row.name);
        if (v)
            moveValue(static_cast<char *>(m_record) + row.offset, v, row.width);
    }
}

QZOVffOS2Struct::QZOVffOS2Struct(Os2Record *record, QZOVffNode *parent)
    : QZOVffRowStruct(record, parent, os2Rows, os2RowCount)
{
}

int QZOVffOS2Struct::visibleRows() const
{
    const auto *r = static_cast<const Os2Record *>(record());
    // Versions 1, 2 and 5 each lengthen the prefix: the first 39 rows end at usWinDescent, 41 add
    // the code page ranges, 46 run to usMaxContext and 48 add the point sizes. Version 0, an
    // unknown version and a missing record all get 39.
    switch (r ? r->version : 0) {
    case 1:
        return 41;
    case 2:
    case 3:
    case 4:
        return 46;
    case 5:
        return 48;
    default:
        return 39;
    }
}

void QZOVffOS2Struct::setChanged(const QByteArray &path)
{
    if (nodePathLastName(path) == "version") {
        // Storing comes first so that the record holds the new version, and the other edits, when
        // the rows are next counted and rebuilt.
        storeIfLoaded();
        markUnloaded();
        // The struct's own path is reported instead of the version's, because the whole set of
        // values may change.
        QZOVffRowStruct::setChanged(nodePath());
        return;
    }
    QZOVffRowStruct::setChanged(path);
}

QZOVffPCLTStruct::QZOVffPCLTStruct(PcltRecord *record, QZOVffNode *parent)
    : QZOVffRowStruct(record, parent, pcltRows, int(sizeof pcltRows / sizeof pcltRows[0]))
{
}

QZOVffOS2Node::QZOVffOS2Node(QZOVffNode *parent, int accessFlags) : QZOVffOTFTabNode(parent, "OS2", accessFlags)
{
    // The node name has no slash because '/' separates the names in a node path; the tag keeps it.
    setTag(SfntStringToTag("OS/2"));
    setEditFlags(editFlags() | EditRemove);
}

QZOVffOS2Node::~QZOVffOS2Node()
{
    QZOVffOS2Node::freeRecord();
}

void QZOVffOS2Node::loadChildren()
{
    // The record must exist before the child is set up, as the child only borrows its pointer. If
    // it stays null, no child is offered.
    ensureRecord();
    beginChildUpdate();
    if (m_record)
        keepRecordChild<QZOVffOS2Struct>("Struct", m_record, [&] { return new QZOVffOS2Struct(m_record, this); });
    endChildUpdate();
}

uint16_t QZOVffOS2Node::decode(const uint8_t *bytes, uint32_t count)
{
    // The old record goes first, since the conversion overwrites the only owning pointer.
    freeRecord();
    return SfntExtIntOs2(bytes, count, &m_record);
}

uint16_t QZOVffOS2Node::encode(uint8_t **bytes, uint32_t *count)
{
    // Having nothing to encode returns 0, the same status as success, and skips the converter.
    if (encodesNothing(m_record, bytes, count))
        return 0;
    return SfntIntExtOs2(m_record, bytes, count);
}

void QZOVffOS2Node::freeRecord()
{
    // Also reached with a null record, from the first decode and from the destructor of a node
    // that never converted its table.
    SfntFreeOs2(&m_record);
}

QZOVffPCLTNode::QZOVffPCLTNode(QZOVffNode *parent, int accessFlags) : QZOVffOTFTabNode(parent, "PCLT", accessFlags)
{
    setTag(SfntStringToTag("PCLT"));
    setEditFlags(editFlags() | EditRemove);
}

QZOVffPCLTNode::~QZOVffPCLTNode()
{
    // Qualified because a destructor never dispatches to a derived class; the node owns the record
    // and releases it here.
    QZOVffPCLTNode::freeRecord();
}

void QZOVffPCLTNode::loadChildren()
{
    ensureRecord();
    beginChildUpdate();
    if (m_record)
        keepRecordChild<QZOVffPCLTStruct>("Struct", m_record, [&] { return new QZOVffPCLTStruct(m_record, this); });
    endChildUpdate();
}

uint16_t QZOVffPCLTNode::decode(const uint8_t *bytes, uint32_t count)
{
    // Any pointer the "Struct" child still holds is stale from here until setRecord gives it the
    // new record.
    freeRecord();
    return SfntExtIntPclt(bytes, count, &m_record);
}

uint16_t QZOVffPCLTNode::encode(uint8_t **bytes, uint32_t *count)
{
    if (encodesNothing(m_record, bytes, count))
        return 0;
    return SfntIntExtPclt(m_record, bytes, count);
}

void QZOVffPCLTNode::freeRecord()
{
    SfntFreePclt(&m_record);
}
