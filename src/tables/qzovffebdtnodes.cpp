/*
 * Presents an embedded bitmap location table and its data table as an editable node tree and
 * writes the two back as one pair. Decoding the location table also decodes the data bytes from
 * the font's directory and links the glyph entries to them. List items copy values between child
 * nodes and records, and a change below a strike marks it for rebuilding. On store the children go
 * into the record first, then both tables are encoded and handed to the font. Metrics nodes hold
 * raw pointers into record arrays, so they are reset when a list changes size.
 */
#include "qzovffebdtnodes.h"

#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffselection.h"
#include "qzovffvalue.h"
#include "qzovglyphimage.h"
#include "qzovmessage.h"
#include "sfntfile.h"
#include "sfntnum.h"

#include <cstddef>
#include <cstdlib>

namespace {

enum : int { kS8 = 3, kU8 = 5, kU16 = 10, kFixed = 15, kU32 = 17 };

const SfntField eblcHeaderFields[] = {
    SFNT_FIELD(EblcRecord, version, SFNT_FIELD_U32, 0),
    SFNT_FIELD(EblcRecord, strikeCount, SFNT_FIELD_U32, 4),
};

// The second string must equal a name in eblcHeaderFields, because fieldOf joins the two tables by
// string; a row without a match shows no child and stores nothing.
const QZOVffFieldRow eblcHeaderRows[] = {
    {"version", "version", kFixed, true, 1},
    {"numSizes", "strikeCount", kU32, false, 1},
};

const SfntField ebdtHeaderFields[] = {
    SFNT_FIELD(EbdtRecord, version, SFNT_FIELD_U32, 0),
};

const QZOVffFieldRow ebdtHeaderRows[] = {
    {"version", "version", kFixed, true, 1},
};

const QZOVffFieldRow lineMetricsRows[] = {
    {"ascender", "ascender", kS8, false, 2},
    {"descender", "descender", kS8, false, 2},
    {"widthMax", "widthMax", kU8, false, 1},
    {"caretSlopeNumerator", "caretSlopeNumerator", kS8, false, 2},
    {"caretSlopeDenominator", "caretSlopeDenominator", kS8, false, 2},
    {"caretOffset", "caretOffset", kS8, false, 2},
    {"minOriginSB", "minOriginSB", kS8, false, 1},
    {"minAdvanceSB", "minAdvanceSB", kS8, false, 1},
    {"maxBeforeBL", "maxBeforeBL", kS8, false, 1},
    {"minAfterBL", "minAfterBL", kS8, false, 1},
    {"pad1", "pad1", kS8, true, 1},
    {"pad2", "pad2", kS8, true, 1},
};

// Height and width are read-only: an edit here would change the numbers but not the stored bitmap
// they describe.
const QZOVffFieldRow glyphMetricsRows[] = {
    {"height", "height", kU8, false, 1},
    {"width", "width", kU8, false, 1},
    {"horiBearingX", "horiBearingX", kS8, false, 2},
    {"horiBearingY", "horiBearingY", kS8, false, 2},
    {"horiAdvance", "horiAdvance", kU8, false, 2},
    {"vertBearingX", "vertBearingX", kS8, false, 2},
    {"vertBearingY", "vertBearingY", kS8, false, 2},
    {"vertAdvance", "vertAdvance", kU8, false, 2},
};

template <class T, size_t N> constexpr int countOf(const T (&)[N])
{
    return int(N);
}

QString tagText(uint32_t tag)
{
    // Four tag characters and the terminator. The QString copies them, so the buffer may end with
    // this call.
    char buf[5];
    return QString::fromLatin1(SfntTagToString(tag, buf));
}

// The item index that path gives the list at listPath, or -1.
int itemIndexBelow(const QByteArray &listPath, const QByteArray &path)
{
    // The '#' keeps a list whose name merely starts the same from matching. For the list
    // "x/bitmapSizeTable" the path "x/bitmapSizeTable#3/strike#7" gives 3, as reading stops at the
    // next '/'.
    const QByteArray prefix = listPath + '#';
    if (!path.startsWith(prefix))
        return -1;
    int n = 0;
    int digits = 0;
    // The bound on n prevents int overflow: the largest n that still takes a digit is 134217726,
    // and ten times that plus 9 is below 2147483647.
    for (qsizetype i = prefix.size(); i < path.size() && path[i] >= '0' && path[i] <= '9' && n < 0x7FFFFFF; ++i) {
        n = n * 10 + (path[i] - '0');
        ++digits;
    }
    return digits ? n : -1;
}

// Inside a child update of list: the struct made by createListItems shows
// record.
template <class T> void keepStruct(QZOVffNode *list, const char *name, void *record)
{
    if (T *s = QZOVff::find<T>(list, name)) {
        // setRecord also marks the struct unloaded, so its values are read again from the new
        // item.
        s->setRecord(record);
        list->addChild(s);
    }
}

} // namespace

// ---- location table

QZOVffEBLCNode::QZOVffEBLCNode(QZOVffNode *parent, const char *name, int accessFlags)
    : QZOVffOTFTabNode(parent, name, accessFlags)
{
    // The node's name is its tag. One class serves both spellings of the table, and partnerTag
    // chooses the data table from this value.
    setTag(SfntStringToTag(name));
    setEditFlags(editFlags() | EditRemove);
}

QZOVffEBLCNode::~QZOVffEBLCNode()
{
    QZOVffEBLCNode::freeRecord();
}

uint32_t QZOVffEBLCNode::partnerTag() const
{
    return SfntStringToTag(tag() == SfntStringToTag("EBLC") ? "EBDT" : "bdat");
}

uint16_t QZOVffEBLCNode::decode(const uint8_t *bytes, uint32_t count)
{
    // The old pair goes first, as a node can be decoded again after dropRecord. The result reports
    // on the location table alone; trouble with the data table only posts a message.
    freeRecord();
    const uint16_t rc = SfntExtIntEblc(bytes, &m_record, count);
    if (rc == 0)
        linkDataTable();
    return rc;
}

void QZOVffEBLCNode::linkDataTable()
{
    // The bytes come from the font's table directory, not from the partner node, which may not
    // exist yet. Without a font or a data table m_data stays as freeRecord left it, and the update
    // below still runs.
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0);
    SfntTableEntry *entry = nullptr;
    if (font && font->findTable(partnerTag(), &entry) == 0 && entry)
        SfntExtIntEbdt(entry->data, &m_data, entry->length);
    if (SfntStatus rc = SfntEblcFullTableUpdateData(m_record, m_data))
        postMessage(tr("[ERROR] '%1' entries point outside the bitmap data of '%2' (error code %3); they show no "
                       "bitmap.")
                        .arg(tagText(tag()), tagText(partnerTag()))
                        .arg(int(rc)),
                    true);
}

uint16_t QZOVffEBLCNode::encode(uint8_t **bytes, uint32_t *count)
{
    // The location table cannot be encoded alone, since its offsets depend on how the data table
    // is laid out. internToExtern produces both.
    encodesNothing(nullptr, bytes, count);
    return SFNT_INVALID;
}

void QZOVffEBLCNode::freeRecord()
{
    SfntFreeEblc(&m_record);
    SfntFreeEbdt(&m_data);
}

bool QZOVffEBLCNode::internToExtern()
{
    const uint32_t partner = partnerTag();
    // After a successful conversion both blocks belong to this method, and each is either handed
    // to setExternalTable or freed here.
    uint8_t *location = nullptr;
    uint8_t *data = nullptr;
    uint32_t locationLength = 0;
    uint32_t dataLength = 0;
    const SfntStatus rc = SfntIntExtEblc(m_record, 0x20000, &location, &locationLength, &data, &dataLength);
    if (rc) {
        postMessage(tr("[ERROR] Intern to extern conversion of '%1' and '%2' tables failed with error code %3.")
                        .arg(tagText(partner), tagText(tag()))
                        .arg(int(rc)),
                    true);
        setStatus(2);
        return false;
    }
    postMessage(tr("[NOTE] Intern to extern conversion of '%1' and '%2' tables successfully done.")
                    .arg(tagText(partner), tagText(tag())),
                true);
    if (location && locationLength && data && dataLength) {
        // setExternalTable owns the bytes from here, whatever it returns.
        const bool dataStored = setExternalTable(partner, data, dataLength) == 0;
        // Storing the data first means that a refusal leaves the font's location table untouched.
        // The location bytes were not handed over in that case, so they are freed here.
        if (!dataStored) {
            free(location);
            return false;
        }
        return setExternalTable(tag(), location, locationLength) == 0;
    }
    // One of the two may be null, which free accepts.
    free(location);
    free(data);
    // When one length is set, the other table is the empty one: 40 location bytes and 0 data bytes
    // name the partner in the message.
    if (locationLength || dataLength)
        postMessage(tr("[ERROR] Cannot save '%1' and '%2' tables because '%3' table is empty.")
                        .arg(tagText(partner), tagText(tag()), tagText(locationLength ? partner : tag())),
                    true);
    else
        postMessage(tr("[ERROR] Cannot save '%1' and '%2' tables because both tables are empty.")
                        .arg(tagText(partner), tagText(tag())),
                    true);
    setStatus(2);
    return false;
}

void QZOVffEBLCNode::loadChildren()
{
    ensureRecord();
    beginChildUpdate();
    if (m_record) {
        keepRecordChild<QZOVffEBLCHeader>("Header", m_record);
        keepRecordChild<QZOVffEBLCBitmapSizeTable>("bitmapSizeTable", m_record);
    }
    endChildUpdate();
}

void QZOVffEBLCNode::storeChildren()
{
    // Must run first: it brings edited child values into m_record, which internToExtern then
    // encodes.
    QZOVffNode::storeChildren();
    // An opened but untouched pair goes back as read.
    if (!m_record || !isChanged())
        return;
    if (!internToExtern())
        return; // stays changed, so that the next save tries again
    // Offsets and sizes in the old records no longer match the bytes just written, so both nodes
    // let go of theirs and decode anew when next needed. The flag is cleared last, so that the
    // next store stops at the isChanged test.
    dropRecord();
    dropDataTable();
    setChanged(basePath());
    setChangedFlag(false);
}

void QZOVffEBLCNode::dropDataTable()
{
    char buf[5];
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(this, 0);
    auto *partner = font ? dynamic_cast<QZOVffOTFTabNode *>(font->child(SfntTagToString(partnerTag(), buf)))
                         : nullptr;
    // The data table's node may not have been created, and then there is nothing stale to drop.
    if (!partner)
        return;
    partner->dropRecord();
    setChanged(partner->nodePath());
}

// Runs in stages: check size and glyph number, find or add the strike, find or add the glyph
// entry, write the bitmap into it, then reload the children. A negative glyph number asks for the
// strike only and succeeds once that exists.
bool QZOVffEBLCNode::setGlyphImage(const ZOVGid &gid, const QZOVGlyphImage &image, QZOVffSelection &sel)
{
    ensureLoaded();
    if (!m_record)
        return false;
    const int ppemX = image.pixelWidth(), ppemY = image.pixelHeight();
    // The strike keeps each ppem in one byte, so 256 would be cut to 0 by the casts below.
    if (ppemX < 1 || ppemX > 255 || ppemY < 1 || ppemY > 255) {
        postMessage(tr("[ERROR] Cannot store a glyph bitmap of %1 x %2 pixels per em in '%3': a strike holds 1 to "
                       "255.")
                        .arg(ppemX)
                        .arg(ppemY)
                        .arg(tagText(tag())),
                    true);
        return false;
    }
    const int64_t number = gid.number();
    // Entries hold 16-bit glyph numbers; 0x10000 would turn into glyph 0 in the cast further down.
    // Negative numbers pass on purpose.
    if (number > 0xFFFF) {
        postMessage(tr("[ERROR] Cannot store a glyph bitmap for glyph %1 in '%2'.").arg(number).arg(tagText(tag())),
                    true);
        return false;
    }
    auto *strikes = QZOVff::find<QZOVffEBLCBitmapSizeTable>(this, "bitmapSizeTable");
    // The first path wins: after a new strike has been handed out, a glyph entry added to it does
    // not replace that wider path.
    auto handOut = [&](const QZOVffSelection &touched) {
        setChangedFlag(true);
        if (!sel.hasNodepath())
            sel = touched;
    };
    EblcStrike *strike = tteblcFindStrike(m_record, uint8_t(ppemX), uint8_t(ppemY));
    if (!strike && strikes) {
        // A new strike starts as a copy of strike 0 (at index 1), which then
        // turns into the new size without glyphs.
        const uint32_t before = strikes->count();
        const QZOVffSelection grown(strikes->basePath(), -1, -1);
        strikes->growSelection(grown, 1, true);
        // The count check protects existing data: unless exactly one item was added, item 0 has no
        // copy behind it and emptying it would lose its glyphs. With strikes of 12 and 16 ppem and
        // a new size of 14, the list goes to 12, 12, 16 and then item 0 becomes 14.
        if (strikes->count() == before + 1 && strikes->selectItem(0)) {
            auto *glyphs = QZOVff::find<QZOVffEBLCStrikeList>(strikes, "strike");
            // The range includes its last index, so five glyphs are removed as 0 to 4. An empty
            // list is skipped because the unsigned count minus one would wrap.
            if (glyphs && glyphs->count())
                glyphs->removeRange(0, glyphs->count() - 1);
            strikes->setIntValue("ppemX", ppemX, false);
            strikes->setIntValue("ppemY", ppemY, false);
            strikes->touchSelection(grown, 1, true);
            handOut(grown);
            // Searched for again, as growing the list may have moved the array. It stays null if
            // the new size did not reach the record.
            strike = tteblcFindStrike(m_record, uint8_t(ppemX), uint8_t(ppemY));
        }
    }
    // The bitmap written is one bit per pixel: a strike of another depth
    // would read it wrongly.
    if (strike && strike->bitDepth != 1 && number >= 0) {
        postMessage(tr("[ERROR] Cannot store a one-bit glyph bitmap in the %1 x %2 strike of '%3', which holds %4 "
                       "bits per pixel.")
                        .arg(ppemX)
                        .arg(ppemY)
                        .arg(tagText(tag()))
                        .arg(strike->bitDepth),
                    true);
        return false;
    }
    EblcGlyphEntry *entry = nullptr;
    if (strike && number >= 0) {
        const auto glyph = uint16_t(number);
        // Kept as an index so that the strike can be taken from the record again after the list
        // has grown.
        const int strikeIndex = int(strike - m_record->strikes);
        entry = tteblcFindGlyph(strike, glyph);
        // Selecting the strike points the nested glyph list at it, through loadItem, so the growth
        // below lands in the right strike.
        if (!entry && strikes && strikes->selectItem(strikeIndex)) {
            auto *glyphs = QZOVff::find<QZOVffEBLCStrikeList>(strikes, "strike");
            const uint32_t before = glyphs ? glyphs->count() : 0;
            const QZOVffSelection grown(glyphs ? glyphs->basePath() : QByteArray(), -1, -1);
            if (glyphs && glyphs->growSelection(grown, 1, true) && glyphs->count() == before + 1
                && glyphs->selectItem(0)) {
                glyphs->setIntValue("GID", glyph, false);
                // Sorted, as the writer of a rebuilt strike needs its entries.
                glyphs->touchSelection(grown, 3, true);
                handOut(grown);
                strike = &m_record->strikes[strikeIndex];
                // Looked up by glyph and not as item 0, since sorting may have moved it: adding 7
                // to entries 5 and 9 puts it at index 1.
                entry = tteblcFindGlyph(strike, glyph);
            }
        }
    }
    bool ok = false;
    if (entry) {
        ok = image.toBitmapRecord(entry);
        // Reached without a path when nothing was added or the caller gave none before. Pointer
        // distances give the indexes: entry 7 of strike 2 becomes
        // "/bitmapSizeTable#2/strike#7/metrics".
        if (!sel.hasNodepath())
            sel.set(nodePath() + "/bitmapSizeTable#" + QByteArray::number(int(strike - m_record->strikes))
                        + "/strike#" + QByteArray::number(int(entry - strike->glyphs)) + "/metrics",
                    -1, -1);
        // The children show the new entry; loaded again at once, so that
        // the next store of the font reaches this node.
        markUnloaded();
        ensureLoaded();
        // Without the flag storeChildren would return before encoding.
        setChangedFlag(true);
    } else if (strike && number < 0) {
        ok = true; // the strike is there; no glyph to store
    }
    // The bitmap was written directly into the entry, bypassing the list's setChanged, so the mark
    // is set by hand. The pointer is used after the reload, which therefore must keep the same
    // m_record.
    if (strike)
        strike->state |= EBLC_STATE_REBUILD;
    return ok;
}

QZOVffEBLCHeader::QZOVffEBLCHeader(EblcRecord *record, QZOVffNode *parent, int accessFlags)
    : QZOVffFieldStruct("Header", record, parent, eblcHeaderFields, countOf(eblcHeaderFields), eblcHeaderRows,
                        countOf(eblcHeaderRows), accessFlags)
{
}

// The inherited store writes read-only rows back too, which would overwrite strikeCount from the
// numSizes child.
void QZOVffEBLCHeader::storeChildren()
{
    // numSizes only shows the strike count; the list keeps it equal to the
    // array, and a stale value must never outgrow it.
    if (auto *r = static_cast<EblcRecord *>(record()))
        moveValue(&r->version, findValueChild("version"), sizeof r->version);
}

QZOVffEBLCSBLineMetrics::QZOVffEBLCSBLineMetrics(void *record, QZOVffNode *parent, const char *name,
                                                 int accessFlags)
    : QZOVffFieldStruct(name, record, parent, sfntSbitLineMetricsFields, sfntSbitLineMetricsFieldCount,
                        lineMetricsRows, countOf(lineMetricsRows), accessFlags)
{
}

QZOVffEBLCGlyphMetrics::QZOVffEBLCGlyphMetrics(void *record, QZOVffNode *parent, const char *name, int accessFlags)
    : QZOVffFieldStruct(name, record, parent, sfntBigGlyphMetricsFields, sfntBigGlyphMetricsFieldCount,
                        glyphMetricsRows, countOf(glyphMetricsRows), accessFlags)
{
}

// ---- strikes

QZOVffEBLCBitmapSizeTable::QZOVffEBLCBitmapSizeTable(EblcRecord *record, QZOVffNode *parent, int accessFlags)
    : QZOVffColorList(tteblcStrikeArrayAccessor, parent, "bitmapSizeTable", accessFlags)
{
    // These are the names of the children made in createListItems and loadItem, and storeItem
    // finds them by the same strings, so a rename has to be made in all of them.
    m_columnNames = {"colorRef", "hori", "vert", "ppemX", "ppemY", "bitDepth", "flags", "strike"};
    setRecord(record);
}

QZOVffColorList *QZOVffEBLCBitmapSizeTable::nestedList() const
{
    return QZOVff::find<QZOVffEBLCStrikeList>(const_cast<QZOVffEBLCBitmapSizeTable *>(this), "strike");
}

void QZOVffEBLCBitmapSizeTable::setCount(uint32_t n)
{
    // Afterwards the metrics nodes have no record, and so neither show nor store anything until
    // loadItem points them at a strike.
    QZOVffColorList::setCount(n);
    // The line metrics point into the current strike, which may have moved.
    for (const char *name : {"hori", "vert"})
        if (auto *metrics = QZOVff::find<QZOVffEBLCSBLineMetrics>(this, name))
            metrics->setRecord(nullptr);
}

// Builds the columns with zero values and null records while no strike is selected; loadItem fills
// them in.
void QZOVffEBLCBitmapSizeTable::createListItems()
{
    beginChildUpdate();
    keepIntValue("colorRef", kU32, 0, AccessRead);
    for (const char *name : {"hori", "vert"}) {
        auto *metrics = QZOVff::create<QZOVffEBLCSBLineMetrics>(child(name), this, name);
        metrics->setRecord(nullptr);
        addChild(metrics);
    }
    keepIntValue("ppemX", kU8, 0, AccessWrite);
    keepIntValue("ppemY", kU8, 0, AccessWrite);
    keepIntValue("bitDepth", kU8, 0, AccessRead);
    keepIntValue("flags", kU8, 0, AccessWrite, true);
    auto *strike = QZOVff::create<QZOVffEBLCStrikeList>(child("strike"), this, "strike");
    strike->setRecord(nullptr);
    addChild(strike);
    endChildUpdate();
}

bool QZOVffEBLCBitmapSizeTable::loadItem(uint32_t n)
{
    auto *strike = static_cast<EblcStrike *>(item(n));
    QZOVffColorList *glyphs = nestedList();
    // Tested before the child update begins, so a refused item leaves the children as they were.
    if (!strike || !glyphs)
        return false;
    beginChildUpdate();
    keepIntValue("colorRef", kU32, int(strike->colorRef), AccessRead);
    keepStruct<QZOVffEBLCSBLineMetrics>(this, "hori", &strike->hori);
    keepStruct<QZOVffEBLCSBLineMetrics>(this, "vert", &strike->vert);
    keepIntValue("ppemX", kU8, strike->ppemX, AccessWrite);
    keepIntValue("ppemY", kU8, strike->ppemY, AccessWrite);
    keepIntValue("bitDepth", kU8, strike->bitDepth, AccessRead);
    // The cast keeps the shown value within 0 to 255, so a byte of 0x80 reads as 128 even if the
    // member is signed.
    keepIntValue("flags", kU8, uint8_t(strike->flags), AccessWrite, true);
    glyphs->setRecord(strike);
    addChild(glyphs);
    endChildUpdate();
    return true;
}

void QZOVffEBLCBitmapSizeTable::storeItem()
{
    auto *strike = static_cast<EblcStrike *>(currentItem());
    if (!strike)
        return;
    // Only the editable one-byte members are copied; colorRef and bitDepth are just shown. Nested
    // nodes write their own part, and only if they were loaded.
    moveValue(&strike->ppemX, findValueChild("ppemX"), 1);
    moveValue(&strike->ppemY, findValueChild("ppemY"), 1);
    moveValue(&strike->flags, findValueChild("flags"), 1);
    for (const char *name : {"hori", "vert", "strike"})
        if (QZOVffNode *c = child(name))
            c->storeIfLoaded();
}

void QZOVffEBLCBitmapSizeTable::setChanged(const QByteArray &path)
{
    // A change at "#2/strike#7/GID" below this list marks strike 2. The list's own path has no
    // index, gives -1 and marks no strike.
    const int n = itemIndexBelow(basePath(), path);
    if (n >= 0) {
        auto *strike = static_cast<EblcStrike *>(item(uint32_t(n)));
        if (strike)
            strike->state |= EBLC_STATE_REBUILD;
    }
    QZOVffColorList::setChanged(path);
}

// ---- glyph entries

QZOVffEBLCStrikeList::QZOVffEBLCStrikeList(void *strike, QZOVffNode *parent, const char *name, int accessFlags)
    : QZOVffColorList(tteblcStrikeAccessor, parent, name, accessFlags)
{
    m_columnNames = {"GID", "indexFormat", "imageFormat", "imageOffset", "imageSize", "metrics"};
    setRecord(strike);
}

void QZOVffEBLCStrikeList::setCount(uint32_t n)
{
    QZOVffColorList::setCount(n);
    // The metrics point into the glyph array, which may have moved with the new count.
    if (auto *metrics = QZOVff::find<QZOVffEBLCGlyphMetrics>(this, "metrics"))
        metrics->setRecord(nullptr);
}

void QZOVffEBLCStrikeList::createListItems()
{
    beginChildUpdate();
    keepIntValue("GID", kU16, 0, AccessWrite);
    keepIntValue("indexFormat", kU16, 0, AccessRead);
    keepIntValue("imageFormat", kU16, 0, AccessRead);
    keepIntValue("imageOffset", kU32, 0, AccessRead);
    keepIntValue("imageSize", kU32, 0, AccessRead);
    auto *metrics = QZOVff::create<QZOVffEBLCGlyphMetrics>(child("metrics"), this, "metrics");
    metrics->setRecord(nullptr);
    addChild(metrics);
    endChildUpdate();
}

bool QZOVffEBLCStrikeList::loadItem(uint32_t n)
{
    auto *entry = static_cast<EblcGlyphEntry *>(item(n));
    if (!entry)
        return false;
    beginChildUpdate();
    keepIntValue("GID", kU16, entry->glyph, AccessWrite);
    keepIntValue("indexFormat", kU16, entry->indexFormat, AccessRead);
    keepIntValue("imageFormat", kU16, entry->imageFormat, AccessRead);
    // Value children take an int, so an offset above 0x7FFFFFFF arrives as a negative number with
    // the same 32 bits; the type passed along marks it as unsigned.
    keepIntValue("imageOffset", kU32, int(entry->dataOffset), AccessRead);
    keepIntValue("imageSize", kU32, int(entry->dataSize), AccessRead);
    keepStruct<QZOVffEBLCGlyphMetrics>(this, "metrics", &entry->metrics);
    endChildUpdate();
    return true;
}

void QZOVffEBLCStrikeList::storeItem()
{
    auto *entry = static_cast<EblcGlyphEntry *>(currentItem());
    if (!entry)
        return;
    // The formats, offset and size are not written back, as they describe where the existing
    // bitmap lies.
    moveValue(&entry->glyph, findValueChild("GID"), sizeof entry->glyph);
    if (QZOVffNode *metrics = child("metrics"))
        metrics->storeIfLoaded();
}

// ---- data table

QZOVffEBDTNode::QZOVffEBDTNode(QZOVffNode *parent, const char *name, int accessFlags)
    : QZOVffOTFTabNode(parent, name, accessFlags)
{
    setTag(SfntStringToTag(name));
    setEditFlags(editFlags() | EditRemove);
}

QZOVffEBDTNode::~QZOVffEBDTNode()
{
    // This record is separate from the copy held by the location node, so either node can go
    // first.
    SfntFreeEbdt(&m_record);
}

uint16_t QZOVffEBDTNode::decode(const uint8_t *bytes, uint32_t count)
{
    freeRecord();
    return SfntExtIntEbdt(bytes, &m_record, count);
}

uint16_t QZOVffEBDTNode::encode(uint8_t **bytes, uint32_t *count)
{
    encodesNothing(nullptr, bytes, count);
    return SFNT_INVALID;
}

void QZOVffEBDTNode::freeRecord()
{
    SfntFreeEbdt(&m_record);
}

void QZOVffEBDTNode::loadChildren()
{
    ensureRecord();
    beginChildUpdate();
    if (m_record) {
        keepRecordChild<QZOVffEBDTHeader>("Header", m_record);
        keepRecordChild<QZOVffEBDTData>("Data", m_record);
    }
    endChildUpdate();
}

QZOVffEBDTHeader::QZOVffEBDTHeader(EbdtRecord *record, QZOVffNode *parent, int accessFlags)
    : QZOVffFieldStruct("Header", record, parent, ebdtHeaderFields, countOf(ebdtHeaderFields), ebdtHeaderRows,
                        countOf(ebdtHeaderRows), accessFlags)
{
}

QZOVffEBDTData::QZOVffEBDTData(EbdtRecord *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "Data", accessFlags)
{
    m_columnNames = {"bitmaps"};
    setRecord(record);
}

void QZOVffEBDTData::setRecord(EbdtRecord *record)
{
    m_record = record;
    // One list item per byte. A record without data counts as empty whatever its size says, and
    // m_record is set beforehand because items are read through it.
    setCount(record && record->data ? record->size : 0);
    createListItems();
}

void QZOVffEBDTData::createListItems()
{
    beginChildUpdate();
    keepIntValue("bitmaps", kU8, 0, AccessRead, true);
    endChildUpdate();
}

bool QZOVffEBDTData::loadItem(uint32_t n)
{
    // Checked against the record itself, so an index beyond the data is refused before any byte is
    // read.
    if (!m_record || !m_record->data || n >= m_record->size)
        return false;
    beginChildUpdate();
    keepIntValue("bitmaps", kU8, m_record->data[n], AccessRead, true);
    endChildUpdate();
    return true;
}

void QZOVffEBDTData::storeItem()
{
    // Signed, so that a negative index is turned away before the cast to unsigned.
    const int n = currentIndex();
    if (m_record && m_record->data && n >= 0 && uint32_t(n) < m_record->size)
        moveValue(&m_record->data[n], findValueChild("bitmaps"), 1);
}
