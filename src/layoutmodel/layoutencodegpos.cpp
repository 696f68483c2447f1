// GPOS subtable encoders of lookup types 1 to 6.
#include "layoutencodeparts.h"
#include "layoutformats.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Bytes of a value record as written.
uint32_t valueSize(uint16_t valueFormat)
{
    // Counts the written format, not the model's, so the size agrees with the format word in the
    // header. Each turn clears the lowest set bit: a written format of 0x0005 takes two turns and
    // gives 4 bytes.
    uint32_t n = 0;
    for (uint16_t f = layoutWrittenValueFormat(valueFormat); f; f &= uint16_t(f - 1))
        n += 2;
    return n;
}

// Values a cell of the model holds under valueFormat, the numbers of its
// device tables among them.
uint32_t cellValues(uint16_t valueFormat)
{
    // Unlike valueSize, this counts the model's own format, and its low byte only. A format of
    // 0x0011 gives 2 values, one from each half of that byte.
    uint32_t n = 0;
    for (uint16_t f = valueFormat & 0x00FF; f; f &= uint16_t(f - 1))
        ++n;
    return n;
}

int16_t cellValue(const ValueRecordCell *cell, uint32_t k)
{
    // A missing cell reads as zeros, so samePairSet finds it equal to a cell whose values are all
    // zero.
    return cell && cell->values ? cell->values[k] : 0;
}

// Marks in devices the device tables that the records of pair set i name.
void nameSetDevices(ValueDevicePlaces *devices, const PairPosFormat1Subtable *s, uint16_t i)
{
    // A set without an array or without records names nothing, whatever its count says.
    const PairSetTable *set = s->pairSets ? &s->pairSets[i] : nullptr;
    for (uint16_t k = 0; set && set->pairValueRecords && k < set->pairValueCount; ++k) {
        const PairValueRecord &r = set->pairValueRecords[k];
        layoutNameValueDevices(devices, s->valueFormat1, r.value1 ? r.value1->values : nullptr);
        layoutNameValueDevices(devices, s->valueFormat2, r.value2 ? r.value2->values : nullptr);
    }
}

uint32_t pairSetRecordsSize(const PairPosFormat1Subtable *s, uint16_t i)
{
    // The count word, then for each pair the second glyph and its two value records. Three pairs
    // with value sizes of 2 and 0 bytes take 2 + 3 * (2 + 2 + 0) = 14 bytes.
    const uint32_t count = s->pairSets ? s->pairSets[i].pairValueCount : 0;
    return 2 + count * (2 + valueSize(s->valueFormat1) + valueSize(s->valueFormat2));
}

// The set with the device tables behind it.
uint32_t pairSetSize(const PairPosFormat1Subtable *s, uint16_t i, ValueDevicePlaces *devices)
{
    // The marks have to be made first: the size of the device tables is asked of devices alone,
    // which knows the set only through them.
    nameSetDevices(devices, s, i);
    return pairSetRecordsSize(s, i) + layoutNamedValueDeviceSize(devices);
}

// Whether two pair sets read the same, value by value.
bool samePairSet(const PairPosFormat1Subtable *s, const PairSetTable &a, const PairSetTable &b)
{
    // Compares the model, not encoded bytes. Missing records read as glyph 0 with zero values.
    // Device tables are compared by their numbers, so two sets that name different numbers stay
    // apart even if the tables themselves hold the same deltas.
    if (a.pairValueCount != b.pairValueCount)
        return false;
    const uint32_t n1 = cellValues(s->valueFormat1), n2 = cellValues(s->valueFormat2);
    for (uint16_t k = 0; k < a.pairValueCount; ++k) {
        const PairValueRecord *x = a.pairValueRecords ? &a.pairValueRecords[k] : nullptr;
        const PairValueRecord *y = b.pairValueRecords ? &b.pairValueRecords[k] : nullptr;
        if ((x ? x->secondGlyph : 0) != (y ? y->secondGlyph : 0))
            return false;
        for (uint32_t v = 0; v < n1; ++v)
            if (cellValue(x ? x->value1 : nullptr, v) != cellValue(y ? y->value1 : nullptr, v))
                return false;
        for (uint32_t v = 0; v < n2; ++v)
            if (cellValue(x ? x->value2 : nullptr, v) != cellValue(y ? y->value2 : nullptr, v))
                return false;
    }
    return true;
}

uint64_t pairSetHash(const PairPosFormat1Subtable *s, const PairSetTable &set)
{
    // The hash only picks candidates for samePairSet, which decides. A collision therefore costs a
    // comparison and cannot merge different sets, and two equal sets that hashed apart would
    // merely be written twice.
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint16_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(set.pairValueCount);
    const uint32_t n1 = cellValues(s->valueFormat1), n2 = cellValues(s->valueFormat2);
    for (uint16_t k = 0; k < set.pairValueCount && set.pairValueRecords; ++k) {
        const PairValueRecord &r = set.pairValueRecords[k];
        mix(r.secondGlyph);
        for (uint32_t v = 0; v < n1; ++v)
            mix(uint16_t(cellValue(r.value1, v)));
        for (uint32_t v = 0; v < n2; ++v)
            mix(uint16_t(cellValue(r.value2, v)));
    }
    return h;
}

// For every pair set the first one that reads the same: fonts share one set
// among many first glyphs, and writing a copy for each would push the later
// sets out of reach of their 16-bit offsets.
std::vector<uint16_t> pairSetSharing(const PairPosFormat1Subtable *s)
{
    const uint16_t n = s->pairSetCount;
    if (!s->pairSets)
        return std::vector<uint16_t>(n, 0); // all empty
    std::vector<uint16_t> same(n);
    std::vector<std::pair<uint64_t, uint16_t>> byHash(n);
    for (uint16_t i = 0; i < n; ++i) {
        // Each set starts out standing for itself and keeps that unless an earlier equal one is
        // found below.
        same[i] = i;
        byHash[i] = {pairSetHash(s, s->pairSets[i]), i};
    }
    // Pairs sort by hash and then by index, so equal hashes lie together with their indexes
    // ascending. That makes the set kept for a group of equals the first of them, and same[i]
    // never exceeds i.
    std::sort(byHash.begin(), byHash.end());
    for (size_t g = 0; g < byHash.size();) {
        size_t end = g;
        while (end < byHash.size() && byHash[end].first == byHash[g].first)
            ++end;
        // Within a run of equal hashes, each set is tried against the earlier ones. If sets 2, 5
        // and 9 share a hash and only 2 and 9 are equal, 5 keeps itself and same[9] becomes 2.
        for (size_t i = g + 1; i < end; ++i)
            for (size_t j = g; j < i; ++j) {
                const uint16_t a = byHash[j].second, b = byHash[i].second;
                // Only sets that stand for themselves are compared, since one already mapped to
                // another would just repeat that comparison. It also keeps the mapping one step
                // deep: same[same[i]] equals same[i].
                if (same[a] == a && samePairSet(s, s->pairSets[a], s->pairSets[b])) {
                    same[b] = a;
                    break;
                }
            }
        g = end;
    }
    return same;
}

// Device offsets count from the pair set: the tables its records name
// follow it.
uint32_t pairSet(LayoutWriter *w, uint32_t pos, const PairPosFormat1Subtable *s, uint16_t i,
                 ValueDevicePlaces *devices, SfntStatus *status)
{
    const PairSetTable *set = s->pairSets ? &s->pairSets[i] : nullptr;
    const uint16_t count = set ? set->pairValueCount : 0;
    nameSetDevices(devices, s, i);
    // The device tables go in before the records, at the place where the records will end, because
    // the records are then written with the help of devices. The position returned is the end of
    // the device tables, not of the records.
    const uint32_t behind = IntExtValueDevices(w, pos, pos + pairSetRecordsSize(s, i), devices, status);
    if (*status)
        return behind;
    layoutPutU16(w, pos, count);
    pos += 2;
    // A count without a record array still writes that many records from this zeroed one, which
    // keeps the length that pairSetRecordsSize promised for the device tables' place.
    const PairValueRecord empty{};
    for (uint16_t k = 0; k < count; ++k)
        pos = IntExtPairValueRecord(w, pos, s->valueFormat1, s->valueFormat2,
                                    set->pairValueRecords ? &set->pairValueRecords[k] : &empty, devices);
    return behind;
}

// The pair sets, each followed by the device tables its records name, and
// the coverage of a subtable whose header ends at pos.
uint32_t pairSetsAndCoverage(LayoutWriter *w, uint32_t start, uint32_t pos, PairPosFormat1Subtable *s,
                             ValueDevicePlaces *devices, SfntStatus *status)
{
    // Every set is measured, duplicates included, since the sharing is not known yet. It is passed
    // as a callback, so the hashing and comparing run only if layoutPlaceParts asks for them.
    std::vector<uint32_t> sizes(s->pairSetCount);
    for (uint16_t i = 0; i < s->pairSetCount; ++i)
        sizes[i] = pairSetSize(s, i, devices);
    return layoutPlaceParts(
        w, start, pos, sizes,
        [s] {
            const std::vector<uint16_t> same = pairSetSharing(s);
            return std::vector<uint32_t>(same.begin(), same.end());
        },
        [w, s, devices](uint32_t part, uint32_t at, SfntStatus *failed) {
            // The part number is a pair set index, and the set is encoded straight into w at the
            // place chosen for it.
            return pairSet(w, at, s, uint16_t(part), devices, failed);
        },
        [w, start](uint32_t i, uint32_t target, SfntStatus *failed) {
            // Field i of the offset array, counted from the start of the subtable: the offset of
            // set 3 lies at start + 16.
            return layoutPutOffset(w, start + 10 + 2 * i, start, target, failed);
        },
        start + 2, s->coverage, &s->coverageOffset, status);
}

// The header and its offsets, then each distinct pair set once and the
// coverage, the largest of them last when the usual order would put a later
// part out of reach.
uint32_t pairFormat1(LayoutWriter *w, uint32_t pos, PairPosFormat1Subtable *s, SfntStatus *status)
{
    const uint32_t start = pos;
    const uint16_t n = s->pairSetCount;
    // The word at pos + 2 is left out here: it holds the coverage offset, which is known only once
    // the coverage has been placed.
    layoutPutU16(w, pos, 1);
    layoutPutU16(w, pos + 4, layoutWrittenValueFormat(s->valueFormat1));
    layoutPutU16(w, pos + 6, layoutWrittenValueFormat(s->valueFormat2));
    layoutPutU16(w, pos + 8, n);
    pos += 10 + 2 * uint32_t(n);
    ValueDevicePlaces devices{};
    *status = layoutValueDevicePlaces(&s->devices, &devices);
    if (*status) {
        // The device places belong to this function, so both ways out after they are requested
        // release them.
        layoutFreeValueDevicePlaces(&devices);
        return pos;
    }
    const uint32_t written = pairSetsAndCoverage(w, start, pos, s, &devices, status);
    layoutFreeValueDevicePlaces(&devices);
    return written;
}

uint32_t pairFormat2(LayoutWriter *w, uint32_t pos, PairPosFormat2Subtable *s, SfntStatus *status)
{
    // The header takes 16 bytes. Its offsets at 2, 8 and 10, for the coverage and the two class
    // definitions, are filled in at the end when those parts have their places.
    const uint32_t start = pos;
    layoutPutU16(w, pos, 2);
    layoutPutU16(w, pos + 4, layoutWrittenValueFormat(s->valueFormat1));
    layoutPutU16(w, pos + 6, layoutWrittenValueFormat(s->valueFormat2));
    layoutPutU16(w, pos + 12, s->class1Count);
    layoutPutU16(w, pos + 14, s->class2Count);
    pos += 16;
    const uint32_t recordSize = valueSize(s->valueFormat1) + valueSize(s->valueFormat2);
    ValueDevicePlaces devices{};
    // Computed in 64 bits because the class counts multiply: 65535 by 65535 classes with 4-byte
    // records need about 17 billion bytes. The limit is tested before the value is narrowed to 32
    // bits below, and before there are device places to release.
    const uint64_t recordsEnd = pos + uint64_t(recordSize) * s->class1Count * s->class2Count;
    if (recordsEnd > kLayoutBlockLimit) {
        *status = SFNT_OFFSET_OVERFLOW;
        return pos;
    }
    // The device tables follow the class records, whose size is known first.
    *status = layoutValueDevicePlaces(&s->devices, &devices);
    // All cells name their device tables before the first one is written, because the tables form
    // a single block behind the whole class grid.
    for (uint16_t i = 0; i < s->class1Count && s->class1Records; ++i)
        for (uint16_t k = 0; k < s->class2Count && s->class1Records[i]; ++k) {
            layoutNameValueDevices(&devices, s->valueFormat1, s->class1Records[i][k].value1);
            layoutNameValueDevices(&devices, s->valueFormat2, s->class1Records[i][k].value2);
        }
    uint32_t behind = uint32_t(recordsEnd);
    // Device offsets count from the subtable here, hence start as the base, whereas in format 1
    // they count from the pair set.
    if (!*status)
        behind = IntExtValueDevices(w, start, behind, &devices, status);
    for (uint16_t i = 0; i < s->class1Count && !*status; ++i) {
        const Class2Record *row = s->class1Records ? s->class1Records[i] : nullptr;
        for (uint16_t k = 0; k < s->class2Count; ++k) {
            // A missing row still takes the room of its class2Count records, so the rows after it
            // stay where their class index expects them.
            if (!row) {
                pos += recordSize;
                continue;
            }
            pos = IntExtValueRecord(w, pos, s->valueFormat1, row[k].value1, &devices);
            pos = IntExtValueRecord(w, pos, s->valueFormat2, row[k].value2, &devices);
        }
    }
    layoutFreeValueDevicePlaces(&devices);
    if (*status)
        return pos;
    // The records end where the device tables begin, so writing goes on behind those tables.
    pos = behind;
    // All three parts are required, and the encoders called below are handed these pointers
    // without a further test.
    if (!s->coverage || !s->classDef1 || !s->classDef2) {
        *status = SFNT_INVALID;
        return pos;
    }
    LayoutSharedParts shared;
    *status = layoutShareParts(
        3,
        [&](LayoutWriter *scratch, uint32_t i, SfntStatus *part) {
            // Each part is encoded from position 0 of a scratch writer, so its inner offsets do
            // not depend on where it is placed later.
            if (i == 0)
                return IntExtCoverageTable(scratch, 0, s->coverage, part);
            if (i == 1)
                return IntExtClassDefTab(scratch, 0, s->classDef1Format, s->classDef1, part);
            return IntExtClassDefTab(scratch, 0, s->classDef2Format, s->classDef2, part);
        },
        &shared, false);
    if (*status)
        return pos;
    // Entry i of both arrays must belong to part i of the callback above: coverage, first class
    // definition, second class definition. A part added or moved in one place has to be changed in
    // all three.
    const uint32_t fields[3] = {start + 2, start + 8, start + 10};
    uint16_t *const offsets[3] = {&s->coverageOffset, &s->classDef1Offset, &s->classDef2Offset};
    // The coverage is already part 0, so the separate coverage arguments at the end stay empty.
    return layoutPlaceShared(w, start, pos, shared, fields, offsets, kLayoutNoField, nullptr, nullptr, status);
}

// The mark attachment subtables share their header: format, two coverages,
// ClassCount and two arrays, the second array written by secondArray. The
// four parts follow in that order, the largest last when a later one would
// be out of reach.
template <class Subtable, class SecondArray>
uint32_t markAttachment(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, uint16_t *secondCoverageOffset,
                        const CoverageTable *secondCoverage, uint16_t *secondArrayOffset, SecondArray secondArray,
                        SfntStatus *status)
{
    // The callers have to rule out a null subtable, as it is used here unchecked. The template
    // needs only the mark side and classCount from Subtable. The base or ligature side comes in
    // through the other arguments, because its members have different names.
    auto *s = static_cast<Subtable *>(sub->subtable);
    const uint32_t start = pos;
    layoutPutU16(w, pos, 1);
    layoutPutU16(w, pos + 6, s->classCount);
    // Only the coverages can be missing: they are held by pointer, while the mark array is a
    // member of the subtable.
    if (!s->markCoverage || !secondCoverage) {
        *status = SFNT_INVALID;
        return pos + 12;
    }
    LayoutSharedParts shared;
    *status = layoutShareParts(
        4,
        [&](LayoutWriter *scratch, uint32_t i, SfntStatus *part) {
            // Part order is mark coverage, second coverage, mark array, second array. The fields
            // and offsets below follow the same order and must change with it.
            if (i == 0)
                return IntExtCoverageTable(scratch, 0, s->markCoverage, part);
            if (i == 1)
                return IntExtCoverageTable(scratch, 0, secondCoverage, part);
            if (i == 2)
                return IntExtMarkArray(scratch, 0, &s->markArray, part);
            return secondArray(scratch, part);
        },
        &shared, false);
    if (*status)
        return pos + 12;
    // The field at start + 6 is skipped because it holds ClassCount, already written above.
    const uint32_t fields[4] = {start + 2, start + 4, start + 8, start + 10};
    uint16_t *const offsets[4] = {&s->markCoverageOffset, secondCoverageOffset, &s->markArrayOffset,
                                  secondArrayOffset};
    pos = layoutPlaceShared(w, start, pos + 12, shared, fields, offsets, kLayoutNoField, nullptr, nullptr, status);
    return layoutFinishPart(w, pos, status);
}

} // namespace

uint32_t IntExtGposLookupTypeSingleAdjustment(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
    // Format 1 has one value record for all covered glyphs, format 2 one for each coverage index.
    // Both are handled in a single pass that differs only in the record count and in where the
    // records begin.
    auto *s = static_cast<SinglePosSubtable *>(sub->subtable);
    const uint16_t format = sub->SubstFormat;
    if ((format != 1 && format != 2) || !s) {
        printf("<IntExtGposLookupTypeSingleAdjustment> unsupported format: %d\n", format);
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    const uint32_t start = pos;
    layoutPutU16(w, pos, format);
    layoutPutU16(w, pos + 4, layoutWrittenValueFormat(s->valueFormat));
    // The device tables follow the value records, whose size is known first.
    const uint32_t records = format == 1 ? 1 : s->valueCount;
    // Format 2 has its record count at offset 6, which pushes the records to 8. With ten records
    // of 4 bytes the device tables then begin at pos + 48.
    const uint32_t recordsAt = pos + (format == 1 ? 6 : 8);
    ValueDevicePlaces devices{};
    *status = layoutValueDevicePlaces(&s->devices, &devices);
    for (uint32_t i = 0; i < records && s->valueRecords; ++i)
        layoutNameValueDevices(&devices, s->valueFormat, s->valueRecords[i]);
    uint32_t behind = recordsAt + records * valueSize(s->valueFormat);
    // The device tables are written ahead of the records, which need them placed. The records then
    // fill the gap left from recordsAt on.
    if (!*status)
        behind = IntExtValueDevices(w, start, behind, &devices, status);
    if (!*status) {
        if (format == 2)
            layoutPutU16(w, pos + 6, s->valueCount);
        pos = recordsAt;
        for (uint32_t i = 0; i < records; ++i)
            pos = IntExtValueRecord(w, pos, s->valueFormat, s->valueRecords ? s->valueRecords[i] : nullptr, &devices);
    }
    // Released before the status test, so a failure in any step above passes through here too.
    layoutFreeValueDevicePlaces(&devices);
    if (*status)
        return pos;
    // Skips the device tables already written, so that the coverage lands behind them.
    pos = behind;
    pos = layoutPlaceCoverage(w, start + 2, start, pos, s->coverage, &s->coverageOffset, status);
    return layoutFinishPart(w, pos, status);
}

uint32_t IntExtGposLookupTypePairAdjustment(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
    // The format picks the type that the untyped subtable pointer is cast to, so SubstFormat has
    // to agree with what the pointer holds. A null pointer is answered like an unknown format,
    // with nothing written by the two format encoders.
    if (sub->subtable && sub->SubstFormat == 1)
        pos = pairFormat1(w, pos, static_cast<PairPosFormat1Subtable *>(sub->subtable), status);
    else if (sub->subtable && sub->SubstFormat == 2)
        pos = pairFormat2(w, pos, static_cast<PairPosFormat2Subtable *>(sub->subtable), status);
    else
        *status = SFNT_BAD_FORMAT;
    return layoutFinishPart(w, pos, status);
}

uint32_t IntExtGposLookupTypeCursive(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
    // Each record holds two offsets, to an entry and an exit anchor. The anchors present are
    // gathered into one list of parts, and the coverage is passed apart from them.
    auto *s = static_cast<CursivePosSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !s) {
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    const uint32_t start = pos;
    layoutPutU16(w, pos, s->format);
    layoutPutU16(w, pos + 4, s->entryExitCount);
    pos += 6 + 4 * uint32_t(s->entryExitCount);
    // The anchors present by their model offsets, entry before exit.
    std::vector<AnchorTable *> anchors;
    // The three vectors grow together: entry i of each is an anchor, the field that gets its
    // offset, and the model's copy of that offset.
    std::vector<uint32_t> fields;
    std::vector<uint16_t *> offsets;
    for (uint16_t i = 0; i < s->entryExitCount && s->entryExitRecords; ++i) {
        EntryExitRecord &r = s->entryExitRecords[i];
        const uint32_t field = start + 6 + 4 * uint32_t(i);
        // A nonzero offset is the only sign that the anchor exists, as the anchor itself is a
        // member of the record. With only an exit anchor, record 2 adds a single part, whose field
        // is at start + 16.
        if (r.entryAnchorOffset) {
            anchors.push_back(&r.entryAnchor);
            fields.push_back(field);
            offsets.push_back(&r.entryAnchorOffset);
        }
        if (r.exitAnchorOffset) {
            anchors.push_back(&r.exitAnchor);
            fields.push_back(field + 2);
            offsets.push_back(&r.exitAnchorOffset);
        }
    }
    LayoutSharedParts shared;
    *status = layoutShareAnchors(anchors, &shared);
    if (!*status)
        pos = layoutPlaceShared(w, start, pos, shared, fields.data(), offsets.data(), start + 2, &s->coverage,
                                &s->coverageOffset, status);
    return layoutFinishPart(w, pos, status);
}

uint32_t IntExtGposLookupTypeMarkToBase(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
    auto *s = static_cast<MarkBasePosSubtable *>(sub->subtable);
    // The null test has to stay ahead of markAttachment, which reads the subtable at once.
    if (sub->SubstFormat != 1 || !s) {
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    return markAttachment<MarkBasePosSubtable>(
        w, pos, sub, &s->baseCoverageOffset, s->baseCoverage, &s->baseArrayOffset,
        [&](LayoutWriter *scratch, SfntStatus *part) {
            // The class count goes along because each base record has one anchor offset for every
            // mark class.
            return IntExtBaseArray(scratch, 0, &s->baseArray, s->classCount, part);
        },
        status);
}

uint32_t IntExtGposLookupTypeMarkToLigature(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
    auto *s = static_cast<MarkLigPosSubtable *>(sub->subtable);
    // As for mark to base, the subtable must be known to exist before markAttachment reads it.
    if (sub->SubstFormat != 1 || !s) {
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    return markAttachment<MarkLigPosSubtable>(
        w, pos, sub, &s->ligatureCoverageOffset, s->ligatureCoverage, &s->ligatureArrayOffset,
        [&](LayoutWriter *scratch, SfntStatus *part) {
            // Here the class count gives the number of anchor offsets for each component of a
            // ligature.
            return IntExtLigatureArray(scratch, 0, &s->ligatureArray, s->classCount, part);
        },
        status);
}

void layoutPairCuts(const PairPosFormat1Subtable *s, std::vector<uint16_t> *cuts)
{
    // Splits the pair sets greedily into pieces whose offsets fit 16 bits. The result lists the
    // index of the first set of each piece after the first one, so an empty list means that no
    // split is needed. The sizes are estimates made without writing anything.
    cuts->clear();
    const uint16_t n = s->pairSetCount;
    if (!n)
        return;
    const std::vector<uint16_t> same = pairSetSharing(s);
    // The coverage of a piece is bounded by its share of first glyphs (and,
    // in each piece, by the glyphs the coverage holds past the last set).
    uint32_t perGlyph = 0, extra = 0;
    // For a glyph list the bound is 2 bytes a glyph. With 120 glyphs over 100 sets, the 20 left
    // over add 40 bytes to each piece's estimate.
    if (s->coverage && s->coverage->format && s->coverage->coverageFormat == 1) {
        const uint16_t glyphs = static_cast<const CoverageFormat1 *>(s->coverage->format)->glyphCount;
        perGlyph = 2;
        extra = glyphs > n ? 2 * uint32_t(glyphs - n) : 0;
    } else if (s->coverage && s->coverage->format && s->coverage->coverageFormat == 2) {
        // At worst each first glyph is a range of its own, 6 bytes long. That can far exceed the
        // truth, so fits caps it at the size of the whole coverage.
        perGlyph = 6;
        extra = 0;
    }
    const uint32_t rangeBytes = layoutCoverageSize(s->coverage);
    // Each piece writes the device tables of its sets behind them; without
    // memory for their marks the sizes leave them out, and the piece's own
    // encoding fails.
    ValueDevicePlaces devices{};
    if (layoutValueDevicePlaces(&s->devices, &devices) != SFNT_OK) {
        layoutFreeValueDevicePlaces(&devices);
        devices = ValueDevicePlaces{};
    }
    // The piece a set was last placed in, by the first set that reads the same.
    std::vector<uint32_t> seenIn(n, 0);
    // Pieces count from 1, so the 0 that seenIn starts with means not placed yet. Raising piece
    // makes all older marks stale at once, with no need to clear them.
    uint32_t piece = 1, k = 0;
    uint64_t sets = 0, largestSet = 0;
    for (uint16_t i = 0; i < n; ++i) {
        // A set equal to one already in this piece costs only its offset. In a new piece it counts
        // in full again, since pieces cannot share bytes.
        const bool fresh = seenIn[same[i]] != piece;
        const uint32_t size = fresh ? pairSetSize(s, i, &devices) : 0;
        const auto fits = [&](uint32_t count, uint64_t setBytes, uint64_t largest) {
            uint64_t coverage = 4 + uint64_t(perGlyph) * count + extra;
            if (perGlyph == 6 && coverage > rangeBytes)
                coverage = rangeBytes;
            // Offsets reach the start of a part, not its end, so the largest part can go last and
            // its length does not count. With 1000 glyph-list sets of 66000 bytes, the largest
            // 5000, the sum is 2010 + 66000 + 2004 - 5000 = 65014, which fits although the total
            // is 70014.
            const uint64_t room = 10 + 2 * uint64_t(count);
            const uint64_t biggest = coverage > largest ? coverage : largest;
            return room + setBytes + coverage - biggest <= 0xFFFF;
        };
        const uint64_t grown = size > largestSet ? size : largestSet;
        // The first set of a piece is taken without the test, even if it is too large by itself.
        // Otherwise the same set would be retried forever.
        if (k && !fits(k + 1, sets + size, grown)) {
            cuts->push_back(i);
            ++piece;
            k = 0;
            sets = 0;
            largestSet = 0;
            // A nonzero k means a set was taken before, so i is at least 1 and does not wrap.
            // Repeating the turn also works out fresh and size anew for the new piece.
            i = uint16_t(i - 1); // this set again, as the first of the new piece
            continue;
        }
        // Marked only once the set is accepted, so a refused set does not count as present in the
        // piece it was refused from.
        seenIn[same[i]] = piece;
        ++k;
        sets += size;
        largestSet = grown;
    }
    layoutFreeValueDevicePlaces(&devices);
}

void layoutPairPiece(PairPosFormat1Subtable *s, uint16_t first, uint16_t end, bool last, LayoutPairPiece *piece)
{
    // A shallow copy: the pair sets and device tables still belong to s, which must outlive the
    // piece. Several pointers set below lead into the piece itself, so copying or moving it
    // afterwards would leave them aimed at the old object.
    piece->pair = *s;
    piece->pair.pairSetCount = uint16_t(end - first);
    piece->pair.pairSets = s->pairSets ? s->pairSets + first : nullptr;
    // The model's offsets describe the undivided subtable and do not apply to a piece.
    piece->pair.pairSetOffsets = nullptr;
    piece->pair.coverage = &piece->coverage;
    piece->coverage = {s->coverage ? s->coverage->coverageFormat : uint16_t(0), nullptr};
    piece->glyphs.clear();
    piece->ranges.clear();
    // Coverage indexes of the piece: [first, end), or on from first for the last.
    const uint32_t stop = last ? 0x10000u : end;
    if (s->coverage && s->coverage->format && s->coverage->coverageFormat == 1) {
        const auto *f = static_cast<const CoverageFormat1 *>(s->coverage->format);
        // In a glyph list the position is the coverage index, so the piece takes a plain slice.
        // The last piece also keeps the glyphs past the last set.
        for (uint32_t i = first; i < stop && i < f->glyphCount && f->glyphArray; ++i)
            piece->glyphs.push_back(f->glyphArray[i]);
        // The data pointer is taken after the last push_back, because growth can move the storage.
        piece->format1 = {uint16_t(piece->glyphs.size()), piece->glyphs.data()};
        piece->coverage.format = &piece->format1;
    } else if (s->coverage && s->coverage->format && s->coverage->coverageFormat == 2) {
        const auto *f = static_cast<const CoverageFormat2 *>(s->coverage->format);
        for (uint16_t i = 0; i < f->rangeCount && f->rangeRecords; ++i) {
            const RangeRecord &r = f->rangeRecords[i];
            // A reversed range covers nothing, and its length below would come out negative before
            // the cast.
            if (r.endGlyphId < r.startGlyphId)
                continue;
            // Clips the range to the piece and renumbers it from 0. Glyphs 50 to 59 with start
            // index 20, cut for sets 25 to 27, give from 25 and to 27, hence glyphs 55 to 57 with
            // start index 0.
            const uint32_t lo = r.startCoverageIndex;
            const uint32_t hi = lo + uint32_t(r.endGlyphId - r.startGlyphId); // inclusive
            const uint32_t from = lo > first ? lo : first;
            const uint32_t to = hi < stop - 1 ? hi : stop - 1;
            if (from > to)
                continue;
            piece->ranges.push_back({uint16_t(r.startGlyphId + (from - lo)), uint16_t(r.startGlyphId + (to - lo)),
                                     uint16_t(from - first)});
        }
        piece->format2 = {uint16_t(piece->ranges.size()), piece->ranges.data()};
        piece->coverage.format = &piece->format2;
    } else {
        // With no coverage that can be sliced, the piece keeps the original pointer, null
        // included, and the encoder treats it as it would the whole subtable's.
        piece->pair.coverage = s->coverage;
    }
    // The wrapper gives the piece the form the subtable encoders take, and it too points into the
    // piece.
    piece->sub = {0, 1, &piece->pair};
}
