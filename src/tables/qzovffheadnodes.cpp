/*
 * Presents three SFNT tables, 'head', 'hhea' and 'maxp', as editable tree nodes. A table node
 * holds one decoded record behind a void pointer and reaches the sfnt routines through a codec of
 * three functions, so decoding, encoding and freeing are written once for all three tables.
 * Loading a node makes sure of the record, then hangs a "Struct" child on it whose rows come from
 * the static arrays below. The child works on the node's record without owning it, and a new
 * decode frees the old record first.
 */
#include "qzovffheadnodes.h"

#include "nodepath.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "sfntnum.h"

#include <cstdlib>

namespace {

// The constructor takes the row count from the size of this array, so adding or removing a row
// needs no count mended elsewhere.
const QZOVffFieldRow headRows[] = {
    {"version", "version", 15, true, 1},
    {"fontRevision", "fontRevision", 15, false, 2},
    {"checkSumAdjustment", "checkSumAdjustment", 17, true, 1},
    {"magicNumber", "magicNumber", 17, true, 1},
    {"flags", "flags", 10, true, 2},
    {"unitsPerEm", "unitsPerEm", 10, false, 2},
    {"created", "created", 16, false, 2},
    {"modified", "modified", 16, false, 2},
    {"xMin", "xMin", 8, false, 2},
    {"yMin", "yMin", 8, false, 2},
    {"xMax", "xMax", 8, false, 2},
    {"yMax", "yMax", 8, false, 2},
    {"macStyle", "macStyle", 10, true, 2},
    {"lowestRecPPEM", "lowestRecPPEM", 10, false, 2},
    {"fontDirectionHint", "fontDirectionHint", 6, false, 2},
    {"indexToLocFormat", "indexToLocFormat", 6, false, 1},
    {"glyphDataFormat", "glyphDataFormat", 6, false, 1},
};

// The two names of a row can differ: "maxInterCharExpansion" goes with "caretOffset" and
// "slopRatio" with "reserved4". The columns are therefore not interchangeable.
const QZOVffFieldRow hheaRows[] = {
    {"version", "version", 15, true, 1},
    {"ascender", "ascender", 8, false, 2},
    {"descender", "descender", 8, false, 2},
    {"lineGap", "lineGap", 8, false, 2},
    {"advanceWidthMax", "advanceWidthMax", 11, false, 2},
    {"minLeftSideBearing", "minLeftSideBearing", 8, false, 2},
    {"minRightSideBearing", "minRightSideBearing", 8, false, 2},
    {"xMaxExtent", "xMaxExtent", 8, false, 2},
    {"caretSlopeRise", "caretSlopeRise", 6, false, 2},
    {"caretSlopeRun", "caretSlopeRun", 6, false, 2},
    {"maxInterCharExpansion", "caretOffset", 8, false, 2},
    {"maxInterCharCompression", "reserved1", 8, false, 2},
    {"spaceCharMax", "reserved2", 8, false, 2},
    {"spaceCharMin", "reserved3", 8, false, 2},
    {"slopRatio", "reserved4", 10, false, 2},
    {"metricDataFormat", "metricDataFormat", 6, false, 2},
    {"numberLongMetrics", "numberOfHMetrics", 10, false, 1},
};

// Order matters here: visibleRows() cuts the list after two rows for the short form, so "version"
// and "numGlyphs" must stay first.
const QZOVffFieldRow maxpRows[] = {
    {"version", "version", 15, true, 1},
    {"numGlyphs", "numGlyphs", 10, false, 1},
    {"maxPoints", "maxPoints", 10, false, 2},
    {"maxContours", "maxContours", 10, false, 2},
    {"maxCompositePoints", "maxCompositePoints", 10, false, 2},
    {"maxCompositeContours", "maxCompositeContours", 10, false, 2},
    {"maxZones", "maxZones", 10, false, 2},
    {"maxTwilightPoints", "maxTwilightPoints", 10, false, 2},
    {"maxStorage", "maxStorage", 10, false, 2},
    {"maxFunctionDefs", "maxFunctionDefs", 10, false, 2},
    {"maxInstructionDefs", "maxInstructionDefs", 10, false, 2},
    {"maxStackElements", "maxStackElements", 10, false, 2},
    {"maxSizeOfInstructions", "maxSizeOfInstructions", 10, false, 2},
    {"maxComponentElements", "maxComponentElements", 10, false, 2},
    {"maxComponentDepth", "maxComponentDepth", 10, false, 2},
};

// The lambdas capture nothing, which is what lets them convert to plain function pointers. Their
// casts fix the record type, so a codec may only be given records that its own decode made.
const QZOVffTableCodec headCodec = {
    [](const uint8_t *b, uint32_t n, void **r) -> uint16_t {
        return SfntExtIntHead(b, n, reinterpret_cast<HeadRecord **>(r));
    },
    [](const void *r, uint8_t **b, uint32_t *n) -> uint16_t {
        return SfntIntExtHead(static_cast<const HeadRecord *>(r), b, n);
    },
    [](void **r) { SfntFreeHead(reinterpret_cast<HeadRecord **>(r)); },
};

const QZOVffTableCodec hheaCodec = {
    [](const uint8_t *b, uint32_t n, void **r) -> uint16_t {
        return SfntExtIntHhea(b, n, reinterpret_cast<HheaRecord **>(r));
    },
    [](const void *r, uint8_t **b, uint32_t *n) -> uint16_t {
        return SfntIntExtHhea(static_cast<const HheaRecord *>(r), b, n);
    },
    [](void **r) { SfntFreeHhea(reinterpret_cast<HheaRecord **>(r)); },
};

const QZOVffTableCodec maxpCodec = {
    [](const uint8_t *b, uint32_t n, void **r) -> uint16_t {
        // The length goes last here, unlike in the head and hhea calls.
        return SfntExtIntMaxp(b, reinterpret_cast<MaxpRecord **>(r), n);
    },
    [](const void *r, uint8_t **b, uint32_t *n) -> uint16_t {
        auto *m = static_cast<const MaxpRecord *>(r);
        // The glyph count is read out of the record before the call, so a null record must be
        // turned away earlier; the node's encode() asks encodesNothing() first.
        return SfntIntExtMaxp(m, m->numGlyphs, b, n);
    },
    [](void **r) { SfntFreeMaxp(reinterpret_cast<MaxpRecord **>(r)); },
};

} // namespace

QZOVffHeadStruct::QZOVffHeadStruct(HeadRecord *record, QZOVffNode *parent, int accessFlags)
    : QZOVffFieldStruct(record, parent, sfntHeadFields, sfntHeadFieldCount, headRows,
                        int(sizeof headRows / sizeof headRows[0]), accessFlags)
{
}

// Compares the dates before and after the base class writes the rows. A date whose low half did
// not change keeps its high half, so storing an unedited table does not alter it.
void QZOVffHeadStruct::storeChildren()
{
    auto *rec = static_cast<HeadRecord *>(record());
    if (!rec) {
        QZOVffFieldStruct::storeChildren();
        return;
    }
    const uint32_t created = rec->created, modified = rec->modified;
    QZOVffFieldStruct::storeChildren();
    // A new date is a date of this century's 32 bits: its high half goes.
    if (rec->created != created)
        rec->createdHigh = 0;
    if (rec->modified != modified)
        rec->modifiedHigh = 0;
}

void QZOVffHeadStruct::setChanged(const QByteArray &path)
{
    // An edit of "modified" is flagged on the font node, if there is one, before the change is
    // passed on like any other.
    if (nodePathLastName(path) == "modified")
        if (QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0))
            font->setModifiedEdited(true);
    QZOVffFieldStruct::setChanged(path);
}

QZOVffHheaStruct::QZOVffHheaStruct(HheaRecord *record, QZOVffNode *parent, int accessFlags)
    : QZOVffFieldStruct(record, parent, sfntHheaFields, sfntHheaFieldCount, hheaRows,
                        int(sizeof hheaRows / sizeof hheaRows[0]), accessFlags)
{
}

QZOVffMaxpStruct::QZOVffMaxpStruct(MaxpRecord *record, QZOVffNode *parent, int accessFlags)
    : QZOVffFieldStruct(record, parent, sfntMaxpFields, sfntMaxpFieldCount, maxpRows,
                        int(sizeof maxpRows / sizeof maxpRows[0]), accessFlags)
{
}

int QZOVffMaxpStruct::visibleRows() const
{
    // The short form is 6 bytes long: 4 for the version and 2 for numGlyphs, hence two rows.
    // Without a record all 15 rows count as visible.
    auto *rec = static_cast<MaxpRecord *>(record());
    // The 0.5 form has no maxima.
    if (rec && rec->tableLength == 6)
        return 2;
    return int(sizeof maxpRows / sizeof maxpRows[0]);
}

// The codec is kept by reference, so it must outlive the node; the three used here are constants
// of static storage.
QZOVffRecordTableNode::QZOVffRecordTableNode(QZOVffNode *parent, const char *tag, const QZOVffTableCodec &codec,
                                             int accessFlags)
    : QZOVffOTFTabNode(parent, tag, accessFlags), m_codec(codec)
{
    setTag(SfntStringToTag(tag));
}

QZOVffRecordTableNode::~QZOVffRecordTableNode()
{
    // Virtual dispatch in a destructor goes no further than this class, and the qualified name
    // says so openly.
    QZOVffRecordTableNode::freeRecord();
}

void QZOVffRecordTableNode::loadChildren()
{
    ensureRecord();
    beginChildUpdate();
    // No record means no "Struct" child. The lambda defers to createStruct(), through which each
    // derived node picks its own struct type for the untyped record.
    if (m_record)
        keepRecordChild<QZOVffOTFTabStruct>("Struct", m_record, [&] { return createStruct(m_record); });
    endChildUpdate();
}

uint16_t QZOVffRecordTableNode::decode(const uint8_t *bytes, uint32_t count)
{
    // The codec writes a new pointer into m_record, so the old record has to go first or it would
    // leak.
    freeRecord();
    return m_codec.decode(bytes, count, &m_record);
}

uint16_t QZOVffRecordTableNode::encode(uint8_t **bytes, uint32_t *count)
{
    // A node with nothing to write reports success (0) without reaching the codec, which may
    // dereference the record.
    if (encodesNothing(m_record, bytes, count))
        return 0;
    return m_codec.encode(m_record, bytes, count);
}

void QZOVffRecordTableNode::freeRecord()
{
    if (m_record)
        m_codec.free(&m_record);
    // With the pointer cleared a second call does nothing, as when decode() frees the record and
    // the destructor follows.
    m_record = nullptr;
}

QZOVffHeadNode::QZOVffHeadNode(QZOVffNode *parent, int accessFlags)
    : QZOVffRecordTableNode(parent, "head", headCodec, accessFlags)
{
}

QZOVffOTFTabStruct *QZOVffHeadNode::createStruct(void *record)
{
    return new QZOVffHeadStruct(static_cast<HeadRecord *>(record), this, 0);
}

QZOVffHheaNode::QZOVffHheaNode(QZOVffNode *parent, int accessFlags)
    : QZOVffRecordTableNode(parent, "hhea", hheaCodec, accessFlags)
{
}

QZOVffOTFTabStruct *QZOVffHheaNode::createStruct(void *record)
{
    return new QZOVffHheaStruct(static_cast<HheaRecord *>(record), this, 0);
}

QZOVffMaxpNode::QZOVffMaxpNode(QZOVffNode *parent, int accessFlags)
    : QZOVffRecordTableNode(parent, "maxp", maxpCodec, accessFlags)
{
}

QZOVffOTFTabStruct *QZOVffMaxpNode::createStruct(void *record)
{
    return new QZOVffMaxpStruct(static_cast<MaxpRecord *>(record), this, 0);
}
