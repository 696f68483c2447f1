/*
 * Shows and edits the 'vhea' header, the per-glyph 'hmtx' and 'vmtx' metrics and the 'VORG'
 * vertical origins as nodes of a font tree. The hmtx, vmtx and VORG nodes each decode bytes into
 * data they own, build children over it, let those children write edits back, and encode the
 * result. Metrics depend on other tables: decode and encode need the font's glyph count and the
 * long-metrics count from 'hhea' or 'vhea', and the metric lists send a new long count there on a
 * change. Metric lists hold the address of the node's array pointer, while the VORG children hold
 * the record pointer itself.
 */
#include "qzovffmetricsnodes.h"

#include "nodepath.h"
#include "qzovclipboard.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffselection.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"
#include "sfntnum.h"
#include "zovalloc.h"

#include <cstdlib>
#include <cstring>

namespace {

// The two names in a row need not agree: the reserved words are numbered from 0 in the first
// column and from 1 in the second, so "reserved0" goes with "reserved1".
const QZOVffFieldRow vheaRows[] = {
    {"version", "version", 15, true, 1},
    {"ascender", "ascender", 6, false, 2},
    {"descender", "descender", 6, false, 2},
    {"lineGap", "lineGap", 6, false, 2},
    {"advanceHeightMax", "advanceHeightMax", 6, false, 2},
    {"minTopSideBearing", "minTopSideBearing", 6, false, 2},
    {"minBottomSideBearing", "minBottomSideBearing", 6, false, 2},
    {"yMaxExtent", "yMaxExtent", 6, false, 2},
    {"caretSlopeRise", "caretSlopeRise", 6, false, 2},
    {"caretSlopeRun", "caretSlopeRun", 6, false, 2},
    {"caretOffset", "caretOffset", 6, false, 2},
    {"reserved0", "reserved1", 6, false, 2},
    {"reserved1", "reserved2", 6, false, 2},
    {"reserved2", "reserved3", 6, false, 2},
    {"reserved3", "reserved4", 6, false, 2},
    {"metricDataFormat", "metricDataFormat", 6, false, 2},
    {"numberOfLongVerMetrics", "numberOfLongVerMetrics", 10, false, 1},
};

// The lambdas capture nothing and only adapt the typed 'vhea' functions to void pointers, so that
// the general record table node can decode, encode and free a record without knowing its type.
const QZOVffTableCodec vheaCodec = {
    [](const uint8_t *b, uint32_t n, void **r) -> uint16_t {
        // The address of the caller's pointer is cast, not the pointer itself, because the decoder
        // allocates the record and has to hand it back through that pointer.
        return SfntExtIntVhea(b, n, reinterpret_cast<VheaRecord **>(r));
    },
    [](const void *r, uint8_t **b, uint32_t *n) -> uint16_t {
        return SfntIntExtVhea(static_cast<const VheaRecord *>(r), b, n);
    },
    [](void **r) { SfntFreeVhea(reinterpret_cast<VheaRecord **>(r)); },
};

// Only the node's view of the header; the file layout is the codec's.
constexpr SfntField vorgHeaderFields[] = {
    SFNT_FIELD(VorgRecord, majorVersion, SFNT_FIELD_U16, 0),
    SFNT_FIELD(VorgRecord, minorVersion, SFNT_FIELD_U16, 2),
    SFNT_FIELD(VorgRecord, defaultVertOriginY, SFNT_FIELD_S16, 4),
    SFNT_FIELD(VorgRecord, numVertOriginYMetrics, SFNT_FIELD_U16, 6),
};

// The second name in a row matches a field in vorgHeaderFields, the first is the node's own name
// for it; they differ only for the default origin. setChanged of the VORG list addresses the count
// by its name here, so renaming that row would break the path.
const QZOVffFieldRow vorgHeaderRows[] = {
    {"majorVersion", "majorVersion", 10, false, 2},
    {"minorVersion", "minorVersion", 10, false, 2},
    {"defaultVerticalOrigin", "defaultVertOriginY", 6, false, 2},
    {"numVertOriginYMetrics", "numVertOriginYMetrics", 10, false, 1},
};

} // namespace

QZOVffVheaStruct::QZOVffVheaStruct(VheaRecord *record, QZOVffNode *parent, int accessFlags)
    : QZOVffFieldStruct(record, parent, sfntVheaFields, sfntVheaFieldCount, vheaRows,
                        int(sizeof vheaRows / sizeof vheaRows[0]), accessFlags)
{
}

QZOVffVheaNode::QZOVffVheaNode(QZOVffNode *parent, int accessFlags)
    : QZOVffRecordTableNode(parent, "vhea", vheaCodec, accessFlags)
{
}

QZOVffOTFTabStruct *QZOVffVheaNode::createStruct(void *record)
{
    return new QZOVffVheaStruct(static_cast<VheaRecord *>(record), this, 0);
}

// ---- metric lists

QZOVffMetricsEntryList::QZOVffMetricsEntryList(HmtxEntry **entries, QZOVffNode *parent, const char *advanceName,
                                               const char *bearingName, const char *headerPath, int accessFlags)
    : QZOVffOTFTabList(parent, "List", accessFlags), m_headerPath(headerPath)
{
    // One item per glyph: items come and go only with the font's glyphs.
    setEditFlags(0);
    // The names must be in place before createListItems, which makes one value child per name and
    // treats the first as the advance.
    m_columnNames = {advanceName, bearingName};
    createListItems();
    setRecord(entries);
}

// Finds the smallest number of long metrics that loses no advance: glyphs past that number share
// the last long advance, so the trailing run of equal advances needs just one long entry. Advances
// 500, 600, 700, 700, 700 step n from 5 down to 2 and give 3. If all are equal, n reaches 0 and
// the result is 1; an empty or null array gives 0.
uint16_t QZOVffMetricsEntryList::longMetricsCount(const HmtxEntry *entries, uint32_t count)
{
    uint32_t n = uint16_t(count);
    if (n == 0 || !entries)
        return 0;
    const uint16_t last = entries[n - 1].advanceWidth;
    while (n != 0 && entries[n - 1].advanceWidth == last)
        --n;
    return uint16_t(n + 1);
}

uint16_t QZOVffMetricsEntryList::longMetricsCount() const
{
    return longMetricsCount(m_entries ? *m_entries : nullptr, count());
}

// Value children that exist are added again rather than made anew, so calling this repeatedly
// yields no second column of the same name.
void QZOVffMetricsEntryList::createListItems()
{
    beginChildUpdate();
    for (const std::string &name : m_columnNames)
        if (!findValueChild(name.c_str()))
            new QZOVffValue(this, name == m_columnNames[0] ? 11 : 8, 0, false, name.c_str(), 2);
        else
            addChild(findValueChild(name.c_str()));
    endChildUpdate();
}

// Takes the address of the owner's array pointer, not the array, so a later swap of the array is
// seen here without another call. With 300 glyphs in the font but 298 decoded entries the list
// gets 298 items; with no array, or no usable glyph count, it gets none.
void QZOVffMetricsEntryList::setRecord(HmtxEntry **entries)
{
    m_entries = entries;
    uint32_t n = 0;
    if (entries && *entries) {
        bool ok = false;
        const int glyphs = QZOVffOTF::numGlyphsOf(this, &ok, 0);
        n = ok && glyphs > 0 ? uint32_t(glyphs) : 0;
        // Never more items than the array holds.
        if (auto *node = qobject_cast<QZOVffMetricsTableNode *>(parentNode()))
            n = std::min(n, node->entryCount());
    }
    setCount(n);
}

// Copies entry n into the two value children; storeItem is the way back and must use the same
// column names.
bool QZOVffMetricsEntryList::loadItem(uint32_t n)
{
    if (!m_entries || !*m_entries || n >= count())
        return false;
    const HmtxEntry &e = (*m_entries)[n];
    beginChildUpdate();
    keepIntValue(m_columnNames[0].c_str(), 11, e.advanceWidth, 2);
    keepIntValue(m_columnNames[1].c_str(), 8, e.leftSideBearing, 2);
    endChildUpdate();
    return true;
}

// Writes the two values to the entry at the current index and does nothing if there is no current
// item, no array or a missing column. Values are cut to 16 bits, the advance as unsigned and the
// bearing as signed: an advance of 65537 would be stored as 1.
void QZOVffMetricsEntryList::storeItem()
{
    const int n = currentIndex();
    QZOVffValue *advance = findValueChild(m_columnNames[0].c_str());
    QZOVffValue *bearing = findValueChild(m_columnNames[1].c_str());
    if (!m_entries || !*m_entries || n < 0 || uint32_t(n) >= count() || !advance || !bearing)
        return;
    (*m_entries)[n].advanceWidth = uint16_t(advance->intValue());
    (*m_entries)[n].leftSideBearing = int16_t(bearing->intValue());
}

// Stores the edited item first, because the long-metrics count is then worked out from the array
// and would otherwise miss the edit. Changing the last glyph's advance from 700 to 650 after 600,
// 700, 700 raises the count from 2 to 3, and the header has to follow, since encode reads the
// count from there.
void QZOVffMetricsEntryList::setChanged(const QByteArray &path)
{
    storeIfLoaded();
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0);
    if (font)
        font->setIntValue(m_headerPath, longMetricsCount(), true);
    // In this case the change is reported for the list as a whole instead of the edited item's
    // path, and the loaded item is marked unloaded.
    if (font && m_wholeListInCffFont && (font->outlineFlags() & 2)) {
        markUnloaded();
        QZOVffOTFTabList::setChanged(basePath());
        return;
    }
    QZOVffOTFTabList::setChanged(path);
}

// Takes ownership of the new array in every case: it is freed at once if the list has no record to
// put it in, otherwise it replaces the old one, which is freed. The array must therefore come from
// the malloc family and not be used by the caller to free it again.
void QZOVffMetricsEntryList::replaceData(HmtxEntry *entries, uint32_t count)
{
    if (!m_entries) {
        std::free(entries);
        return;
    }
    std::free(*m_entries);
    *m_entries = entries;
    // The owner's entry count has to change together with the array, as encode compares it with
    // the font's glyph count before reading the entries.
    if (auto *node = qobject_cast<QZOVffMetricsTableNode *>(parentNode()))
        node->setEntryCount(entries ? count : 0);
    // Must come before setChanged, which begins with storeIfLoaded: the value children still show
    // an item of the old array and must not be written into the new one.
    markUnloaded();
    setCount(entries ? count : 0);
    setChanged(nodePath());
}

// The glyph slots follow the font's glyphs (replaceData); the browser's
// range operations are refused.
bool QZOVffMetricsEntryList::pasteFromClipboard(QZOVClipboard *, const QZOVffSelection &)
{
    return false;
}

bool QZOVffMetricsEntryList::removeRange(uint32_t, uint32_t)
{
    return false;
}

bool QZOVffMetricsEntryList::copyRange(QZOVClipboard *, uint32_t, uint32_t)
{
    return false;
}

bool QZOVffMetricsEntryList::createItem()
{
    return false;
}

QZOVffHmtxEntryList::QZOVffHmtxEntryList(HmtxEntry **entries, QZOVffNode *parent, int accessFlags)
    : QZOVffMetricsEntryList(entries, parent, "advanceWidth", "leftSideBearing", "hhea/Struct/numberLongMetrics",
                             accessFlags)
{
    // Makes setChanged report the whole list, not a single item, when the font's outline flags
    // have the bit it tests.
    m_wholeListInCffFont = true;
}

QZOVffVmtxEntryList::QZOVffVmtxEntryList(HmtxEntry **entries, QZOVffNode *parent, int accessFlags)
    : QZOVffMetricsEntryList(entries, parent, "advanceHeight", "topSideBearing",
                             "vhea/Struct/numberOfLongVerMetrics", accessFlags)
{
}

// ---- metric table nodes

QZOVffMetricsTableNode::QZOVffMetricsTableNode(QZOVffNode *parent, const char *tag, const char *headerPath,
                                               int accessFlags)
    : QZOVffOTFTabNode(parent, tag, accessFlags), m_headerPath(headerPath)
{
    setTag(SfntStringToTag(tag));
    setEditFlags(EditRemove | EditCopy);
}

QZOVffMetricsTableNode::~QZOVffMetricsTableNode()
{
    std::free(m_entries);
    m_entries = nullptr;
}

// Fetches the two numbers the codecs need, neither of which is stored in the metrics table itself.
// False means only that there is no font node; a number that is absent, negative or above 65535
// comes back as 0 with a true result, so callers must not take true as proof of usable counts.
bool QZOVffMetricsTableNode::counts(uint16_t *numGlyphs, uint16_t *numberOfLongMetrics)
{
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0);
    if (!font)
        return false;
    bool ok = false;
    const int glyphs = QZOVffOTF::numGlyphsOf(this, &ok, 0);
    const int nLong = font->intValue(m_headerPath);
    *numGlyphs = ok && glyphs > 0 && glyphs <= 0xFFFF ? uint16_t(glyphs) : 0;
    *numberOfLongMetrics = nLong > 0 && nLong <= 0xFFFF ? uint16_t(nLong) : 0;
    return true;
}

// ensureRecord has to run first, since the list child is made only if an array exists. The
// creating call goes through createList so that each table supplies its own list class with its
// own column names.
void QZOVffMetricsTableNode::loadChildren()
{
    ensureRecord();
    beginChildUpdate();
    if (m_entries)
        keepRecordChild<QZOVffMetricsEntryList>("List", &m_entries, [&] { return createList(); });
    endChildUpdate();
}

// Drops the old array before anything can fail, so an early return leaves the node empty rather
// than holding entries from earlier bytes.
uint16_t QZOVffMetricsTableNode::decode(const uint8_t *bytes, uint32_t count)
{
    freeRecord();
    uint16_t numGlyphs = 0, nLong = 0;
    if (!counts(&numGlyphs, &nLong))
        return SFNT_INVALID;
    const SfntStatus rc = decodeWith(bytes, count, numGlyphs, nLong);
    // Follows the array rather than the status code, so the count is 0 whenever there is nothing
    // to index.
    m_entryCount = m_entries ? numGlyphs : 0;
    return rc;
}

// Uses the font's current counts, not those seen at decode, so the header's long count must
// already match the entries; the list's setChanged sees to that. An array of 300 entries is
// refused once 'maxp' says 301, until replaceData supplies one of the right length.
uint16_t QZOVffMetricsTableNode::encode(uint8_t **bytes, uint32_t *count)
{
    if (encodesNothing(m_entries, bytes, count))
        return 0;
    uint16_t numGlyphs = 0, nLong = 0;
    if (!counts(&numGlyphs, &nLong))
        return SFNT_INVALID;
    // A glyph count that no longer matches the array would read past it.
    if (numGlyphs != m_entryCount) {
        postMessage(tr("[ERROR] '%1' table holds %2 glyphs but 'maxp' numGlyphs is %3.")
                        .arg(QString::fromLatin1(name()))
                        .arg(m_entryCount)
                        .arg(numGlyphs),
                    true);
        return SFNT_INVALID;
    }
    return encodeWith(numGlyphs, nLong, bytes, count);
}

// Clears the count along with the array, keeping the rule that a null array has 0 entries.
void QZOVffMetricsTableNode::freeRecord()
{
    std::free(m_entries);
    m_entries = nullptr;
    m_entryCount = 0;
}

QZOVffHmtxNode::QZOVffHmtxNode(QZOVffNode *parent, int accessFlags)
    : QZOVffMetricsTableNode(parent, "hmtx", "hhea/Struct/numberLongMetrics", accessFlags)
{
}

SfntStatus QZOVffHmtxNode::decodeWith(const uint8_t *bytes, uint32_t length, uint16_t numGlyphs, uint16_t nLong)
{
    return SfntExtIntHmtx(bytes, length, numGlyphs, nLong, &m_entries);
}

SfntStatus QZOVffHmtxNode::encodeWith(uint16_t numGlyphs, uint16_t nLong, uint8_t **bytes, uint32_t *length)
{
    return SfntIntExtHmtx(m_entries, numGlyphs, nLong, bytes, length);
}

QZOVffMetricsEntryList *QZOVffHmtxNode::createList()
{
    return new QZOVffHmtxEntryList(&m_entries, this, 0);
}

QZOVffVmtxNode::QZOVffVmtxNode(QZOVffNode *parent, int accessFlags)
    : QZOVffMetricsTableNode(parent, "vmtx", "vhea/Struct/numberOfLongVerMetrics", accessFlags)
{
}

// Goes through decodeEntries because the 'vmtx' codec fills a VmtxRecord, while the list and the
// base class work on one HmtxEntry per glyph.
SfntStatus QZOVffVmtxNode::decodeWith(const uint8_t *bytes, uint32_t length, uint16_t numGlyphs, uint16_t nLong)
{
    return decodeEntries(bytes, length, numGlyphs, nLong, &m_entries);
}

SfntStatus QZOVffVmtxNode::encodeWith(uint16_t numGlyphs, uint16_t nLong, uint8_t **bytes, uint32_t *length)
{
    return encodeEntries(m_entries, numGlyphs, nLong, bytes, length);
}

QZOVffMetricsEntryList *QZOVffVmtxNode::createList()
{
    return new QZOVffVmtxEntryList(&m_entries, this, 0);
}

// Spreads the codec's separate arrays into one entry per glyph; the advance and bearing fields
// then hold the height and the top bearing. On failure *out stays null, on success the caller owns
// the array.
SfntStatus QZOVffVmtxNode::decodeEntries(const uint8_t *bytes, uint32_t length, uint16_t numGlyphs,
                                         uint16_t numberOfLongVerMetrics, HmtxEntry **out)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    VmtxRecord *record = nullptr;
    SfntStatus rc = SfntExtIntVmtx(bytes, length, &record, numGlyphs, numberOfLongVerMetrics);
    if (rc == SFNT_OK) {
        auto *entries = static_cast<HmtxEntry *>(ttCalloc(int(sizeof(HmtxEntry)) * numGlyphs));
        if (!entries) {
            rc = SFNT_NO_MEMORY;
        } else {
            const int nLong = numberOfLongVerMetrics;
            // With 5 glyphs and 3 long metrics, glyphs 0 to 2 take their own height and bearing;
            // glyphs 3 and 4 repeat advanceHeight[2] and take shortTopSideBearing[0] and [1].
            for (int i = 0; i < numGlyphs; ++i) {
                entries[i].advanceWidth = record->advanceHeight[i < nLong ? i : nLong - 1];
                entries[i].leftSideBearing =
                    i < nLong ? record->topSideBearing[i] : record->shortTopSideBearing[i - nLong];
            }
            *out = entries;
        }
    }
    // Runs on success and failure alike, as the entries are copies and nothing returned points
    // into the record.
    SfntFreeVmtx(&record);
    return rc;
}

// Reverses decodeEntries: the first nLong glyphs keep height and bearing, the others only their
// bearing. Heights past the long part are dropped without a check, so the caller's count must
// cover them. Heights 1000, 900, 900 need a count of 2; with 1, all three would read back as 1000.
SfntStatus QZOVffVmtxNode::encodeEntries(const HmtxEntry *entries, uint16_t numGlyphs,
                                         uint16_t numberOfLongVerMetrics, uint8_t **data, uint32_t *length)
{
    if (!data || !length)
        return SFNT_INVALID;
    *data = nullptr;
    *length = 0;
    if (!entries || numberOfLongVerMetrics == 0 || numberOfLongVerMetrics > numGlyphs)
        return SFNT_INVALID;
    const int nLong = numberOfLongVerMetrics;
    // Cannot be negative, because a long count above the glyph count was refused above. It is 0
    // when each glyph has a long metric, and then the short array stays null, which the check
    // after the allocations allows for.
    const int nShort = numGlyphs - nLong;
    VmtxRecord record{};
    record.advanceHeight = static_cast<uint16_t *>(ttCalloc(int(sizeof(uint16_t)) * nLong));
    record.topSideBearing = static_cast<int16_t *>(ttCalloc(int(sizeof(int16_t)) * nLong));
    if (nShort > 0)
        record.shortTopSideBearing = static_cast<int16_t *>(ttCalloc(int(sizeof(int16_t)) * nShort));
    // Stands as the result if any allocation failed; otherwise the codec's status replaces it.
    // Either way control reaches the three frees, which accept null because the record was zeroed
    // at the start.
    SfntStatus rc = SFNT_NO_MEMORY;
    if (record.advanceHeight && record.topSideBearing && (nShort == 0 || record.shortTopSideBearing)) {
        for (int i = 0; i < nLong; ++i) {
            record.advanceHeight[i] = entries[i].advanceWidth;
            record.topSideBearing[i] = entries[i].leftSideBearing;
        }
        for (int i = 0; i < nShort; ++i)
            record.shortTopSideBearing[i] = entries[nLong + i].leftSideBearing;
        rc = SfntIntExtVmtx(&record, numGlyphs, numberOfLongVerMetrics, data, length);
    }
    std::free(record.advanceHeight);
    std::free(record.topSideBearing);
    std::free(record.shortTopSideBearing);
    return rc;
}

void QZOVffVmtxNode::freeEntries(HmtxEntry **entries)
{
    zovfree(entries);
}

// ---- VORG

QZOVffVORGHeader::QZOVffVORGHeader(VorgRecord *record, QZOVffNode *parent, int accessFlags)
    : QZOVffFieldStruct("Header", record, parent, vorgHeaderFields,
                        int(sizeof vorgHeaderFields / sizeof vorgHeaderFields[0]), vorgHeaderRows,
                        int(sizeof vorgHeaderRows / sizeof vorgHeaderRows[0]), accessFlags)
{
}

QZOVffVORGList::QZOVffVORGList(VorgRecord *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "vertOriginYMetrics", accessFlags)
{
    setEditFlags(EditRemove | EditCopy | EditGrow);
    m_columnNames = {"GID", "Y"};
    setRecord(record);
}

// Here the record carries its own count, so the font's glyph count plays no part, unlike in the
// metric lists.
void QZOVffVORGList::setRecord(VorgRecord *record)
{
    m_record = record;
    setCount(record && record->entries ? record->numVertOriginYMetrics : 0);
    createListItems();
}

void QZOVffVORGList::createListItems()
{
    beginChildUpdate();
    if (QZOVffValue *v = findValueChild("GID"))
        addChild(v);
    else
        new QZOVffValue(this, 10, 0, false, "GID", 2);
    if (QZOVffValue *v = findValueChild("Y"))
        addChild(v);
    else
        new QZOVffValue(this, 6, 0, false, "Y", 2);
    endChildUpdate();
}

// Checks against the record's count rather than the list's, because that is the one that goes with
// the array, and removeRange changes it without touching the list's.
bool QZOVffVORGList::loadItem(uint32_t n)
{
    if (!m_record || !m_record->entries || n >= m_record->numVertOriginYMetrics)
        return false;
    beginChildUpdate();
    keepIntValue("GID", 10, m_record->entries[n].glyphIndex, 2);
    keepIntValue("Y", 6, m_record->entries[n].vertOriginY, 2);
    endChildUpdate();
    return true;
}

// Overwrites the entry in place and does not move it, so a new GID may leave the entries out of
// order until fixup sorts them with mode 3 or higher.
void QZOVffVORGList::storeItem()
{
    const int n = currentIndex();
    QZOVffValue *gid = findValueChild("GID");
    QZOVffValue *y = findValueChild("Y");
    if (!m_record || !m_record->entries || n < 0 || n >= m_record->numVertOriginYMetrics || !gid || !y)
        return;
    m_record->entries[n].glyphIndex = uint16_t(gid->intValue());
    m_record->entries[n].vertOriginY = int16_t(y->intValue());
}

// Editing operations write the count into the record directly; this passes the list's count on to
// the header's value child, so that the header shows the same number.
void QZOVffVORGList::setChanged(const QByteArray &path)
{
    // Only a change of the list as a whole changes the count.
    if (path == nodePath() || path == basePath())
        if (QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0))
            font->setIntValue("VORG/Header/numVertOriginYMetrics", int(count()), true);
    QZOVffOTFTabList::setChanged(path);
}

// Higher modes include the work of lower ones: from 1 the item count is refreshed, from 3 the
// entries are sorted, and from 4 duplicates are dropped after the sort. Mode 3 thus leaves
// duplicates in place.
void QZOVffVORGList::fixup(int mode)
{
    if (m_record && m_record->entries) {
        if (mode >= 3 && m_record->numVertOriginYMetrics > 1)
            std::qsort(m_record->entries, m_record->numVertOriginYMetrics, sizeof(VorgEntry),
                       SfntVorgCompareEntries);
        if (mode >= 4)
            SfntVorgUniqueEntries(m_record);
    }
    if (mode >= 1) {
        // Sorting and dropping can put another entry at the loaded index and lower the count, so
        // both are refreshed only after those steps.
        markUnloaded();
        setCount(m_record && m_record->entries ? m_record->numVertOriginYMetrics : 0);
    }
    QZOVffOTFTabList::fixup(mode);
}

// Removes first to last, both included. From 10 entries, removing 3 to 5 moves the 4 entries from
// 6 on down to 3 and leaves 7. The block is not shrunk, and only the record's count changes here.
// A range that is empty or starts past the end changes nothing and still returns true.
bool QZOVffVORGList::removeRange(uint32_t first, uint32_t last)
{
    if (!m_record)
        return true;
    const uint32_t n = m_record->entries ? m_record->numVertOriginYMetrics : 0;
    if (last < first || first >= n)
        return true;
    // A range reaching past the end is cut to the last entry; without this the length of the move
    // below would wrap around.
    if (last >= n)
        last = n - 1;
    std::memmove(m_record->entries + first, m_record->entries + last + 1, (n - last - 1) * sizeof(VorgEntry));
    m_record->numVertOriginYMetrics = uint16_t(n - (last - first + 1));
    return true;
}

bool QZOVffVORGList::copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last)
{
    if (!clip || !m_record || !m_record->entries)
        return true;
    const uint32_t n = m_record->numVertOriginYMetrics;
    if (last < first || first >= n)
        return true;
    if (last >= n)
        last = n - 1;
    // Cleared only after the range has proved non-empty, so a copy of nothing leaves the earlier
    // clipboard content alone while still returning true.
    clip->clear();
    // The block is the entries' raw memory, tagged with the list's base path; pasteFromClipboard
    // relies on the same VorgEntry layout when it works out how many entries there are.
    clip->setBlock(m_record->entries + first, int((last - first + 1) * sizeof(VorgEntry)), basePath().constData(),
                   -1);
    return true;
}

// Inserts the entries of the clipboard's first block in front of the selected item. It does not
// sort or look for duplicates; that is left to fixup.
bool QZOVffVORGList::pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel)
{
    if (!m_record || !clip || clip->blockCount() < 1)
        return false;
    const char *data = nullptr;
    int size = 0;
    clip->block(0, &data, &size);
    const uint32_t have = m_record->entries ? m_record->numVertOriginYMetrics : 0;
    // Whole entries only: leftover bytes at the end of the block are ignored, and a block smaller
    // than one entry counts as none.
    const uint32_t add = data && size > 0 ? uint32_t(size) / sizeof(VorgEntry) : 0;
    if (add == 0)
        return false;
    // The count field is 16 bits: refused, never wrapped.
    if (have + add > 0xFFFF) {
        postMessage(tr("[ERROR] Paste into list node \"%1\" refused: more than 65535 vertical origins.")
                        .arg(QString::fromLatin1(basePath())),
                    true);
        return false;
    }
    // With no selection, or one past the end, the entries are appended.
    const uint32_t at = sel.first() < 0 || uint32_t(sel.first()) > have ? have : uint32_t(sel.first());
    auto *grown = static_cast<VorgEntry *>(zovrealloc(m_record->entries, (have + add) * sizeof(VorgEntry)));
    if (!grown) {
        postMessage(tr("[ERROR] Paste into list node \"%1\" failed with error code %2.")
                        .arg(QString::fromLatin1(basePath()))
                        .arg(int(SFNT_NO_MEMORY)),
                    true);
        return false;
    }
    // Opens the gap before filling it. With 5 entries, 2 to add and position 3, old entries 3 and
    // 4 move to 5 and 6, and the new ones land at 3 and 4. The ranges can overlap, hence memmove.
    // The record's pointer and count are assigned only once the larger block is filled.
    std::memmove(grown + at + add, grown + at, (have - at) * sizeof(VorgEntry));
    std::memcpy(grown + at, data, add * sizeof(VorgEntry));
    m_record->entries = grown;
    m_record->numVertOriginYMetrics = uint16_t(have + add);
    markUnloaded();
    setCount(have + add);
    return true;
}

// Leaves the list with exactly one entry, discarding whatever it held. The new entry is allocated
// before the old array is freed, so running out of memory leaves the list as it was.
bool QZOVffVORGList::createItem()
{
    if (!m_record)
        return false;
    auto *entry = static_cast<VorgEntry *>(ttCalloc(int(sizeof(VorgEntry))));
    if (!entry) {
        postMessage(tr("[ERROR] Create initial item for list node \"%1\" failed with error code %2.")
                        .arg(QString::fromLatin1(basePath()))
                        .arg(int(SFNT_NO_MEMORY)),
                    true);
        return false;
    }
    std::free(m_record->entries);
    m_record->entries = entry;
    m_record->numVertOriginYMetrics = 1;
    setCount(1);
    return true;
}

QZOVffVORGNode::QZOVffVORGNode(QZOVffNode *parent, int accessFlags) : QZOVffOTFExtTable(parent, "VORG", accessFlags)
{
    setEditFlags(EditRemove | EditCopy);
}

QZOVffVORGNode::~QZOVffVORGNode()
{
    SfntFreeVorg(&m_record);
}

// Header and list are given the same record pointer, so both work on one count and one array. They
// do not own it; the node frees it, and must pass the new pointer on when the record is replaced.
void QZOVffVORGNode::loadChildren()
{
    ensureRecord();
    beginChildUpdate();
    if (m_record) {
        keepRecordChild<QZOVffVORGHeader>("Header", m_record);
        keepRecordChild<QZOVffVORGList>("vertOriginYMetrics", m_record);
    }
    endChildUpdate();
}

// Frees the earlier record first, as the decoder overwrites m_record and the old block would
// otherwise be lost.
uint16_t QZOVffVORGNode::decode(const uint8_t *bytes, uint32_t count)
{
    freeRecord();
    return SfntExtIntVorg(bytes, count, &m_record);
}

uint16_t QZOVffVORGNode::encode(uint8_t **bytes, uint32_t *count)
{
    if (encodesNothing(m_record, bytes, count))
        return 0;
    return SfntIntExtVorg(m_record, bytes, count);
}

void QZOVffVORGNode::freeRecord()
{
    SfntFreeVorg(&m_record);
}
