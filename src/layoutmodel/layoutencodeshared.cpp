/*
 * Encodes the parts that layout subtables share into a growing block, where a position goes in and
 * the position behind the part comes out. Coverages, class definitions, device tables and single
 * anchors are written straight at that position. Mark, base and ligature arrays lay out their
 * fixed records first, render each anchor into a scratch block to find equal ones, then place the
 * anchors behind the records and fill in the offset fields. Value records depend on order: their
 * device tables are named, then written, which settles the offsets, and after that the records can
 * be written with them. Failures of the block itself collect in w->status and are mostly picked up
 * once, at the end of a part.
 */
#include "layoutencodeparts.h"

#include "layoutalloc.h"
#include "layoutcoverage.h"

#include <cstdio>
#include <cstring>

// The number of bytes follows from the count alone: 3 glyphs in format 1 take 4 + 6 = 10 bytes, 2
// ranges in format 2 take 4 + 12 = 16. layoutCoverageSize computes the same lengths in advance, so
// a change to the layout here has to be made there too.
uint32_t IntExtCoverageTable(LayoutWriter *w, uint32_t pos, const CoverageTable *coverage, SfntStatus *status)
{
    *status = SFNT_OK;
    const uint16_t format = coverage->coverageFormat;
    if (format == 1 && coverage->format) {
        const auto *f = static_cast<const CoverageFormat1 *>(coverage->format);
        layoutPutU16(w, pos, 1);
        layoutPutU16(w, pos + 2, f->glyphCount);
        pos = layoutPutU16s(w, pos + 4, f->glyphArray, f->glyphCount);
    } else if (format == 2 && coverage->format) {
        const auto *f = static_cast<const CoverageFormat2 *>(coverage->format);
        layoutPutU16(w, pos, 2);
        layoutPutU16(w, pos + 2, f->rangeCount);
        pos += 4;
        for (uint16_t i = 0; i < f->rangeCount; ++i, pos += 6) {
            // Without a range array zero records are written, so the bytes still match the count
            // already put in the header.
            const RangeRecord r = f->rangeRecords ? f->rangeRecords[i] : RangeRecord{};
            layoutPutU16(w, pos, r.startGlyphId);
            layoutPutU16(w, pos + 2, r.endGlyphId);
            layoutPutU16(w, pos + 4, r.startCoverageIndex);
        }
    } else {
        printf("IntExtCoverageTable> ERROR, unsupported CoverageFormat %d\n", format);
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    *status = w->status;
    return pos;
}

// A null definition gets SFNT_BAD_FORMAT here, but callers that come through layoutPlaceClassDef
// have it caught earlier as SFNT_INVALID. The lengths, 6 + 2 per glyph or 4 + 6 per range, are
// repeated in layoutClassDefGoesLast and must stay the same in both.
uint32_t IntExtClassDefTab(LayoutWriter *w, uint32_t pos, uint16_t recordedFormat, const ClassDefTable *classDef,
                           SfntStatus *status)
{
    *status = SFNT_OK;
    if ((recordedFormat != 1 && recordedFormat != 2) || !classDef) {
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    // The layout follows the recorded format only when the data really is of
    // that format; anything else would read a record of the other kind.
    if (classDef->format != recordedFormat) {
        printf("<IntExtClassDefTab> Error: format %d != ClassFormat %d !\n", recordedFormat, classDef->format);
        *status = 1;
        return pos;
    }
    layoutPutU16(w, pos, classDef->format);
    if (recordedFormat == 1) {
        const auto *f = static_cast<const ClassDefFormat1 *>(classDef);
        layoutPutU16(w, pos + 2, f->startGlyphId);
        layoutPutU16(w, pos + 4, f->glyphCount);
        pos = layoutPutU16s(w, pos + 6, f->classValueArray, f->glyphCount);
    } else {
        const auto *f = static_cast<const ClassDefFormat2 *>(classDef);
        layoutPutU16(w, pos + 2, f->classRangeCount);
        pos += 4;
        for (uint16_t i = 0; i < f->classRangeCount; ++i, pos += 6) {
            // As in the coverage, a missing array gives zero ranges and keeps the length that the
            // count promises.
            const ClassRangeRecord r = f->classRangeRecords ? f->classRangeRecords[i] : ClassRangeRecord{};
            layoutPutU16(w, pos, r.startGlyphId);
            layoutPutU16(w, pos + 2, r.endGlyphId);
            layoutPutU16(w, pos + 4, r.classValue);
        }
    }
    *status = w->status;
    return pos;
}

// device must not be null; anchorDevice checks that before it calls. The three header words are
// the same for a variation index, which ends after them, so it takes 6 bytes.
uint32_t IntExtDeviceTable(LayoutWriter *w, uint32_t pos, const DeviceTable *device, SfntStatus *status)
{
    *status = SFNT_OK;
    // A size range that runs backwards would wrap the size count to tens of
    // thousands of words read from a short array; a variation index holds
    // two indices there instead.
    const bool variation = device->deltaFormat == kVariationIndexFormat;
    if (!variation && device->endSize < device->startSize) {
        printf("<IntExtDeviceTable> EndSize %d below StartSize %d\n", device->endSize, device->startSize);
        *status = SFNT_INVALID;
        return pos;
    }
    layoutPutU16(w, pos, device->startSize);
    layoutPutU16(w, pos + 2, device->endSize);
    layoutPutU16(w, pos + 4, device->deltaFormat);
    pos += 6;
    // Both end sizes count: 12 to 17 is 17 - 12 + 1 = 6 deltas. An unknown delta format is noticed
    // here through status, before any delta is read.
    const uint32_t words =
        variation ? 0
                  : DeviceDeltaWordCount(uint32_t(device->endSize - device->startSize + 1), device->deltaFormat, status);
    if (*status)
        return pos;
    pos = layoutPutU16s(w, pos, device->deltaValues, words);
    *status = w->status;
    return pos;
}

namespace {

// A format-3 anchor's device table counts as present when it has sizes or a
// format: a variation index may name outer and inner index 0.
bool devicePresent(const DeviceTable *device)
{
    return device && (device->startSize || device->endSize || device->deltaFormat);
}

// One device table of a format-3 anchor at pos, its offset from the anchor
// into the field at fieldPos and the model's offset.
uint32_t anchorDevice(LayoutWriter *w, uint32_t anchor, uint32_t fieldPos, uint32_t pos, const DeviceTable *device,
                      uint16_t *modelOffset, SfntStatus *status)
{
    // The field in the block is not written in this case and has to read as zero already. For
    // anchors rendered into the scratch block, layoutShareScratch sees to that by clearing it
    // after each part.
    if (!devicePresent(device)) {
        *modelOffset = 0;
        return pos;
    }
    // The offset is settled before the table is written, so a table out of reach is not written at
    // all.
    if (!layoutPutOffset(w, fieldPos, anchor, pos, status, modelOffset))
        return pos;
    return IntExtDeviceTable(w, pos, device, status);
}

} // namespace

// The anchor is not const because a format 3 anchor gets its device offsets written back. Those
// offsets count from the anchor's own start, so its bytes are the same wherever it stands; the
// comparison and copying of rendered anchors rest on this.
uint32_t IntExtAnchorTable(LayoutWriter *w, uint32_t pos, AnchorTable *anchor, SfntStatus *status)
{
    *status = SFNT_OK;
    const uint32_t start = pos;
    layoutPutU16(w, pos, anchor->anchorFormat);
    layoutPutU16(w, pos + 2, uint16_t(anchor->xCoordinate));
    layoutPutU16(w, pos + 4, uint16_t(anchor->yCoordinate));
    pos += 6;
    switch (anchor->anchorFormat) {
    case 1:
        break;
    case 2:
        layoutPutU16(w, pos, anchor->anchorPoint);
        pos += 2;
        break;
    case 3:
        // Steps over the two device offset fields, which anchorDevice fills in. The first device
        // table present therefore starts 10 bytes behind the anchor, and with an x table of 8
        // bytes the y table starts at 18.
        pos += 4;
        pos = anchorDevice(w, start, start + 6, pos, anchor->xDevice, &anchor->xDeviceOffset, status);
        if (*status)
            return pos;
        pos = anchorDevice(w, start, start + 8, pos, anchor->yDevice, &anchor->yDeviceOffset, status);
        if (*status)
            return pos;
        break;
    default:
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    *status = w->status;
    return pos;
}

uint16_t layoutWrittenValueFormat(uint16_t valueFormat)
{
    // Drops the high byte, so 0x0105 becomes 0x0005. IntExtValueRecord walks the same eight bits,
    // which keeps the format written in step with the words written under it.
    return valueFormat & 0x00FF;
}

SfntStatus layoutValueDevicePlaces(const ValueDeviceStore *store, ValueDevicePlaces *places)
{
    *places = ValueDevicePlaces{store, nullptr, nullptr};
    // Both arrays stay null, which the other functions take as having no device tables:
    // deviceIndex gives -1, the size is 0 and IntExtValueDevices writes nothing.
    if (!store || !store->count || !store->devices)
        return SFNT_OK;
    places->offsets = layoutArray<uint16_t>(store->count);
    places->named = layoutArray<uint8_t>(store->count);
    return places->offsets && places->named ? SfntStatus(SFNT_OK) : SfntStatus(SFNT_NO_MEMORY);
}

void layoutFreeValueDevicePlaces(ValueDevicePlaces *places)
{
    zovfree(&places->offsets);
    zovfree(&places->named);
}

namespace {

// The table of the store that a device word names (its number from 1), or -1.
int deviceIndex(const ValueDevicePlaces *places, int16_t word)
{
    // Numbers above 32767 sit in the signed word as negative values, so a stored -1 means table
    // 65535. Counting starts at 1 because 0 stands for no table: word 3 gives index 2.
    const uint16_t n = uint16_t(word);
    if (!places || !places->offsets || n == 0 || n > places->store->count)
        return -1;
    return n - 1;
}

} // namespace

// Call this for each record of a group before the group's tables are sized or written. Records
// that name the same table set the same mark, so the table is counted and written once; a word
// that names no table is passed over.
void layoutNameValueDevices(ValueDevicePlaces *places, uint16_t valueFormat, const int16_t *values)
{
    layoutEachDeviceWord(valueFormat, values, [places](const int16_t *word) {
        const int i = deviceIndex(places, *word);
        if (i >= 0 && places->named)
            places->named[i] = 1;
    });
}

// Because the marks are cleared while counting, the records must be named again before
// IntExtValueDevices is to write the same tables. Each table counts 6 bytes and two for each delta
// word; a variation index counts just the 6.
uint32_t layoutNamedValueDeviceSize(ValueDevicePlaces *places)
{
    uint32_t size = 0;
    for (uint16_t i = 0; places->named && i < places->store->count; ++i) {
        if (!places->named[i])
            continue;
        const DeviceTable &d = places->store->devices[i];
        SfntStatus status = SFNT_OK;
        // A table whose words cannot be counted fails when it is written.
        if (d.deltaFormat != kVariationIndexFormat && d.endSize >= d.startSize)
            size += 2 * DeviceDeltaWordCount(uint32_t(d.endSize - d.startSize + 1), d.deltaFormat, &status);
        size += 6;
        places->named[i] = 0;
    }
    return size;
}

// Must run before the value records that use these tables are written, with start being the table
// their offsets count from. A later call for another group replaces the offsets, so the records of
// one group have to be written before the tables of the next.
uint32_t IntExtValueDevices(LayoutWriter *w, uint32_t start, uint32_t pos, ValueDevicePlaces *places,
                            SfntStatus *status)
{
    *status = SFNT_OK;
    if (!places->offsets)
        return pos;
    for (uint16_t i = 0; i < places->store->count; ++i) {
        // Resetting the offset first keeps a place measured from an earlier start out of the
        // records written next.
        places->offsets[i] = 0;
        if (!places->named[i])
            continue;
        places->named[i] = 0;
        // With start 100, position 65635 is still in reach at offset 65535, and 65636 is not. The
        // first test is needed because the unsigned difference would wrap.
        if (pos < start || pos - start > 0xFFFF) {
            *status = SFNT_OFFSET_OVERFLOW;
            return pos;
        }
        places->offsets[i] = uint16_t(pos - start);
        pos = IntExtDeviceTable(w, pos, &places->store->devices[i], status);
        if (*status)
            return pos;
    }
    return layoutFinishPart(w, pos, status);
}

// values is packed, so k moves on just for bits that are set: format 0x0011 with values 20 and 2
// writes 20, then the offset of the second device table. Null values give zero words, and the
// record keeps the length its format demands.
uint32_t IntExtValueRecord(LayoutWriter *w, uint32_t pos, uint16_t valueFormat, const int16_t *values,
                           const ValueDevicePlaces *devices)
{
    int k = 0;
    for (uint16_t bit = 0x0001; bit <= 0x0080; bit <<= 1) {
        if (!(valueFormat & bit))
            continue;
        const int16_t word = values ? values[k] : 0;
        uint16_t out = uint16_t(word);
        if (bit >= 0x0010) {
            const int i = deviceIndex(devices, word);
            // An index of 0 or more also means that devices and its offsets are there, as
            // deviceIndex has checked both.
            out = i >= 0 ? devices->offsets[i] : 0;
        }
        layoutPutU16(w, pos, out);
        pos += 2;
        ++k;
    }
    return pos;
}

// Missing records are written as zeros, so count records of 4 bytes are there in either case.
uint32_t IntExtSequenceLookupRecords(LayoutWriter *w, uint32_t pos, const SequenceLookupRecord *records,
                                     uint16_t count)
{
    for (uint16_t i = 0; i < count; ++i, pos += 4) {
        const SequenceLookupRecord r = records ? records[i] : SequenceLookupRecord{};
        layoutPutU16(w, pos, r.sequenceIndex);
        layoutPutU16(w, pos + 2, r.lookupListIndex);
    }
    return pos;
}

uint32_t IntExtMarkArray(LayoutWriter *w, uint32_t pos, MarkArrayTable *marks, SfntStatus *status)
{
    *status = SFNT_OK;
    const uint32_t start = pos;
    // Without records there are no anchors to place, but MarkCount is still written and the room
    // for its records left.
    const uint16_t count = marks->markRecords ? marks->MarkCount : 0;
    layoutPutU16(w, pos, marks->MarkCount);
    // Each record is a class and an anchor offset. With 3 marks the anchors begin at start + 14
    // and the offset fields are at start + 4, 8 and 12.
    pos += 2 + 4 * uint32_t(marks->MarkCount);
    for (uint16_t i = 0; i < count; ++i)
        layoutPutU16(w, start + 2 + 4 * uint32_t(i), marks->markRecords[i].markClass);
    LayoutSharedParts shared;
    *status = layoutShareParts(
        count,
        [&](LayoutWriter *scratch, uint32_t i, SfntStatus *part) {
            return IntExtAnchorTable(scratch, 0, &marks->markRecords[i].markAnchor, part);
        },
        &shared);
    if (*status)
        return pos;
    // The temporary vector of fields lives until the call has returned, so the pointer into it
    // stays valid.
    return layoutPlaceShared(w, start, pos, shared, layoutFieldRun(start + 4, count, 4).data(), nullptr,
                             kLayoutNoField, nullptr, nullptr, status);
}

uint32_t IntExtBaseArray(LayoutWriter *w, uint32_t pos, BaseArrayTable *bases, uint16_t classCount,
                         SfntStatus *status)
{
    *status = SFNT_OK;
    const uint32_t start = pos;
    layoutPutU16(w, pos, bases->BaseCount);
    // The offsets form rows of classCount fields, one row for each base: 2 bases and 3 classes
    // take 12 bytes, so the anchors begin at start + 14.
    pos += 2 + 2 * uint32_t(bases->BaseCount) * classCount;
    // The anchors present, by their offset fields; absent ones keep offset 0.
    std::vector<AnchorTable *> anchors;
    // Runs parallel to anchors: entry i of both belongs to the same anchor, the order
    // layoutPlaceShared relies on.
    std::vector<uint32_t> fields;
    uint32_t field = start + 2;
    for (uint16_t i = 0; i < bases->BaseCount; ++i) {
        BaseAnchorRecord *row = bases->baseRecords ? bases->baseRecords[i] : nullptr;
        // field moves on for absent anchors too, since a field's place in the matrix is what tells
        // its base and class.
        for (uint16_t c = 0; c < classCount; ++c, field += 2) {
            if (!row || !row[c].anchorOffset)
                continue;
            anchors.push_back(&row[c].anchor);
            fields.push_back(field);
        }
    }
    LayoutSharedParts shared;
    *status = layoutShareAnchors(anchors, &shared);
    if (*status)
        return pos;
    return layoutPlaceShared(w, start, pos, shared, fields.data(), nullptr, kLayoutNoField, nullptr, nullptr,
                             status);
}

// Works in two passes, sizing first and filling in second. With 2 classes and ligatures of 3 and 1
// components, the LigatureAttach tables start at start + 6 and start + 20, and the anchors at 6 +
// 14 + 6 = start + 26.
uint32_t IntExtLigatureArray(LayoutWriter *w, uint32_t pos, LigatureArrayTable *ligatures, uint16_t classCount,
                             SfntStatus *status)
{
    *status = SFNT_OK;
    const uint32_t start = pos;
    const uint16_t count = ligatures->LigCount;
    layoutPutU16(w, pos, count);
    // Every LigatureAttach table is sized before any anchor is placed, so the
    // anchors of all ligatures follow the last of them.
    const uint32_t firstAttach = pos + 2 + 2 * uint32_t(count);
    uint32_t attach = firstAttach;
    // Summed in 64 bits, since the product of two 16-bit counts over many ligatures can pass 32
    // bits. It is narrowed only after layoutReserve has accepted it.
    uint64_t anchorsAt = attach;
    for (uint16_t i = 0; i < count && ligatures->ligatureAttaches; ++i)
        anchorsAt += 2 + 2 * uint64_t(ligatures->ligatureAttaches[i].componentCount) * classCount;
    if (!layoutReserve(w, anchorsAt))
        return pos;
    pos = uint32_t(anchorsAt);
    // The anchors present, by their offset fields and the LigatureAttach
    // table each is measured from.
    std::vector<AnchorTable *> anchors;
    std::vector<uint32_t> fields, bases;
    for (uint16_t i = 0; i < count; ++i) {
        if (!layoutPutOffset(w, start + 2 + 2 * uint32_t(i), start, attach, status))
            return pos;
        const LigatureAttachTable *lig = ligatures->ligatureAttaches ? &ligatures->ligatureAttaches[i] : nullptr;
        const uint16_t components = lig ? lig->componentCount : 0;
        layoutPutU16(w, attach, components);
        uint32_t field = attach + 2;
        for (uint16_t k = 0; k < components; ++k) {
            ComponentRecord *component = lig->componentRecords ? &lig->componentRecords[k] : nullptr;
            for (uint16_t c = 0; c < classCount; ++c, field += 2) {
                // An absent anchor is passed over, but its field still takes up its place in the
                // row.
                if (!component || !component->ligatureAnchorOffsets || !component->ligatureAnchorOffsets[c]
                    || !component->ligatureAnchors)
                    continue;
                anchors.push_back(&component->ligatureAnchors[c]);
                fields.push_back(field);
                bases.push_back(attach);
            }
        }
        // field now stands behind the last offset of this table, which is where the next one
        // starts. The sizes summed above must agree with this walk, or the anchors would overlap
        // the tables.
        attach = field;
    }
    // Equal anchors can be shared across ligatures, because each offset still counts from its own
    // LigatureAttach table: an anchor at start + 40 is at 34 from a table at start + 6 and at 20
    // from one at start + 20.
    LayoutSharedParts shared;
    *status = layoutShareAnchors(anchors, &shared);
    if (*status)
        return pos;
    // The first LigatureAttach table is the farthest from the anchors.
    return layoutPlaceShared(w, firstAttach, pos, shared, fields.data(), nullptr, kLayoutNoField, nullptr, nullptr,
                             status, bases.data());
}

// A missing value is written as zeros under its format, so all records under the same two formats
// have one length. Formats 0x0004 and 0 give 4 bytes: the second glyph and one word.
uint32_t IntExtPairValueRecord(LayoutWriter *w, uint32_t pos, uint16_t valueFormat1, uint16_t valueFormat2,
                               const PairValueRecord *record, const ValueDevicePlaces *devices)
{
    layoutPutU16(w, pos, record->secondGlyph);
    pos = IntExtValueRecord(w, pos + 2, valueFormat1, record->value1 ? record->value1->values : nullptr, devices);
    return IntExtValueRecord(w, pos, valueFormat2, record->value2 ? record->value2->values : nullptr, devices);
}

uint32_t layoutPlaceCoverage(LayoutWriter *w, uint32_t fieldPos, uint32_t base, uint32_t pos,
                             const CoverageTable *coverage, uint16_t *model, SfntStatus *status)
{
    if (!coverage) {
        *status = SFNT_INVALID;
        return pos;
    }
    // The offset goes in first, so nothing of a coverage out of reach is written.
    if (!layoutPutOffset(w, fieldPos, base, pos, status, model))
        return pos;
    return IntExtCoverageTable(w, pos, coverage, status);
}

uint32_t layoutPlaceClassDef(LayoutWriter *w, uint32_t fieldPos, uint32_t base, uint32_t pos, uint16_t recordedFormat,
                             const ClassDefTable *classDef, uint16_t *model, SfntStatus *status)
{
    if (!classDef) {
        *status = SFNT_INVALID;
        return pos;
    }
    if (!layoutPutOffset(w, fieldPos, base, pos, status, model))
        return pos;
    return IntExtClassDefTab(w, pos, recordedFormat, classDef, status);
}

bool layoutClassDefGoesLast(uint32_t base, uint32_t pos, uint16_t recordedFormat, const ClassDefTable *classDef)
{
    // A definition whose format differs from the recorded one is refused by IntExtClassDefTab, so
    // its place does not matter. The last test guards the unsigned subtraction below.
    if (!classDef || classDef->format != recordedFormat || pos < base)
        return false;
    uint64_t size = 0;
    if (recordedFormat == 1)
        size = 6 + 2 * uint64_t(static_cast<const ClassDefFormat1 *>(classDef)->glyphCount);
    else if (recordedFormat == 2)
        size = 4 + 6 * uint64_t(static_cast<const ClassDefFormat2 *>(classDef)->classRangeCount);
    // The end is tested, not the start, because the next part begins there. At 100 bytes behind
    // base, a format 1 table of 32714 glyphs ends at 65534 and keeps its place; one more glyph
    // ends at 65536 and sends it last.
    return uint64_t(pos - base) + size > 0xFFFF;
}

// order[k] is the part to write in place k. With room 10 and sizes 60000, 8000 and 4000, the last
// part would start at 68010; with the largest moved to the end it starts at 12010, and the order
// becomes 1, 2, 0.
bool layoutPartOrder(uint32_t room, const uint32_t *sizes, uint32_t count, uint32_t *order)
{
    uint64_t total = 0;
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        order[i] = i;
        total += sizes[i];
        if (sizes[i] > sizes[largest])
            largest = i;
    }
    // Handled before the lines below, which read the size of the last part.
    if (!count)
        return room <= 0xFFFF;
    // Each part starts behind the ones before it, so the last start is the
    // one that has to fit.
    if (room + total - sizes[count - 1] <= 0xFFFF)
        return true;
    if (room + total - sizes[largest] > 0xFFFF)
        return false;
    // Closes the gap that the largest part leaves, so the others keep their order among
    // themselves.
    for (uint32_t i = largest; i + 1 < count; ++i)
        order[i] = i + 1;
    order[count - 1] = largest;
    return true;
}

uint32_t layoutCoverageSize(const CoverageTable *coverage)
{
    if (!coverage || !coverage->format)
        return 0;
    if (coverage->coverageFormat == 1)
        return 4 + 2 * uint32_t(static_cast<const CoverageFormat1 *>(coverage->format)->glyphCount);
    if (coverage->coverageFormat == 2)
        return 4 + 6 * uint32_t(static_cast<const CoverageFormat2 *>(coverage->format)->rangeCount);
    return 0;
}

// The part is taken from the first end bytes of the scratch block. For three 6-byte parts A, B, A
// it leaves first as 0, 1, 0 and at as 0, 6, 0, with 12 bytes kept.
SfntStatus layoutShareScratch(LayoutSharedParts *parts, LayoutWriter *scratch, uint32_t part, uint32_t end,
                              bool share)
{
    if (scratch->status)
        return scratch->status;
    // An encoder may step over its last bytes without writing them, so the block must reach to end
    // before they are read.
    if (end && !layoutReserve(scratch, end))
        return scratch->status;
    const uint8_t *bytes = scratch->data;
    // The hash just narrows the search; parts count as equal after their bytes are compared, so a
    // collision does no harm.
    uint64_t hash = 1469598103934665603ull;
    for (uint32_t k = 0; k < end; ++k)
        hash = (hash ^ bytes[k]) * 1099511628211ull;
    parts->size[part] = end;
    // The next part is written over this one, and encoders step over bytes
    // that must read as zero.
    struct Clear {
        uint8_t *bytes;
        uint32_t end;
        ~Clear()
        {
            // Runs on each return below, after the bytes have been compared or copied.
            if (end)
                std::memset(bytes, 0, end);
        }
    } clear{scratch->data, end};
    // Without sharing, the part's own number is the key, so its list is empty and it stands alone.
    std::vector<uint32_t> &alike = parts->byHash[share ? hash : part];
    for (uint32_t j : alike) {
        if (parts->size[j] == end && (end == 0 || std::memcmp(parts->bytes.data() + parts->at[j], bytes, end) == 0)) {
            parts->first[part] = j;
            parts->at[part] = parts->at[j];
            return SFNT_OK;
        }
    }
    alike.push_back(part);
    parts->first[part] = part;
    parts->at[part] = uint32_t(parts->bytes.size());
    parts->bytes.insert(parts->bytes.end(), bytes, bytes + end);
    return SFNT_OK;
}

// Supplies layoutPlaceParts with the rendered bytes. shared.size holds the full size of duplicates
// too, since they get copies of their own while those fit; their entry in at points to the same
// bytes, so either way the right ones are written.
uint32_t layoutPlaceShared(LayoutWriter *w, uint32_t start, uint32_t pos, const LayoutSharedParts &shared,
                           const uint32_t *fields, uint16_t *const *offsets, uint32_t coverageField,
                           const CoverageTable *coverage, uint16_t *coverageOffset, SfntStatus *status,
                           const uint32_t *bases)
{
    pos = layoutPlaceParts(
        w, start, pos, shared.size, [&shared] { return shared.first; },
        [w, &shared](uint32_t part, uint32_t at, SfntStatus *) {
            // The status parameter goes unused: a failure to write stays in the block, and
            // layoutFinishPart passes it on at the end.
            return layoutPutBytes(w, at, shared.bytes.data() + shared.at[part], shared.size[part]);
        },
        [w, start, fields, offsets, bases](uint32_t i, uint32_t target, SfntStatus *failed) {
            // Reach is judged from start, and a base at or behind start makes the offset no larger
            // than that.
            return layoutPutOffset(w, fields[i], bases ? bases[i] : start, target, failed,
                                   offsets ? offsets[i] : nullptr);
        },
        coverageField, coverage, coverageOffset, status);
    return layoutFinishPart(w, pos, status);
}

// For example, first 10, count 3 and step 4 give 10, 14 and 18.
std::vector<uint32_t> layoutFieldRun(uint32_t first, uint32_t count, uint32_t step)
{
    std::vector<uint32_t> fields(count);
    for (uint32_t i = 0; i < count; ++i)
        fields[i] = first + step * i;
    return fields;
}
