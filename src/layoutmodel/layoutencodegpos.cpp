// GPOS subtable encoders of lookup types 1 to 6.
#include "layoutencodeparts.h"
#include "layoutformats.h"

#include <cstdio>

namespace {

// Bytes of a value record as written.
uint32_t valueSize(uint16_t valueFormat)
{
    uint32_t n = 0;
    for (uint16_t f = layoutWrittenValueFormat(valueFormat); f; f &= uint16_t(f - 1))
        n += 2;
    return n;
}

uint32_t pairFormat1(LayoutWriter *w, uint32_t pos, PairPosFormat1Subtable *s, SfntStatus *status)
{
    const uint32_t start = pos;
    layoutPutU16(w, pos, 1);
    layoutPutU16(w, pos + 4, layoutWrittenValueFormat(s->valueFormat1));
    layoutPutU16(w, pos + 6, layoutWrittenValueFormat(s->valueFormat2));
    layoutPutU16(w, pos + 8, s->pairSetCount);
    pos += 10 + 2 * uint32_t(s->pairSetCount);
    // Device offsets count from the pair set: each set is followed by the
    // device tables its records name.
    ValueDevicePlaces devices{};
    *status = layoutValueDevicePlaces(&s->devices, &devices);
    const uint32_t recordSize = 2 + valueSize(s->valueFormat1) + valueSize(s->valueFormat2);
    for (uint16_t i = 0; i < s->pairSetCount && !*status; ++i) {
        if (!layoutPutOffset(w, start + 10 + 2 * uint32_t(i), start, pos, status))
            break;
        const PairSetTable *set = s->pairSets ? &s->pairSets[i] : nullptr;
        const uint16_t count = set && set->pairValueRecords ? set->pairValueCount : 0;
        layoutPutU16(w, pos, count);
        for (uint16_t k = 0; k < count; ++k) {
            const PairValueRecord &r = set->pairValueRecords[k];
            layoutNameValueDevices(&devices, s->valueFormat1, r.value1 ? r.value1->values : nullptr);
            layoutNameValueDevices(&devices, s->valueFormat2, r.value2 ? r.value2->values : nullptr);
        }
        const uint32_t setStart = pos;
        const uint32_t behind =
            IntExtValueDevices(w, setStart, setStart + 2 + recordSize * count, &devices, true, status);
        pos += 2;
        for (uint16_t k = 0; k < count && !*status; ++k)
            pos = IntExtPairValueRecord(w, pos, s->valueFormat1, s->valueFormat2, &set->pairValueRecords[k],
                                        &devices);
        pos = behind;
    }
    layoutFreeValueDevicePlaces(&devices);
    if (*status)
        return pos;
    return layoutPlaceCoverage(w, start + 2, start, pos, s->coverage, &s->coverageOffset, status);
}

uint32_t pairFormat2(LayoutWriter *w, uint32_t pos, PairPosFormat2Subtable *s, SfntStatus *status)
{
    const uint32_t start = pos;
    layoutPutU16(w, pos, 2);
    layoutPutU16(w, pos + 4, layoutWrittenValueFormat(s->valueFormat1));
    layoutPutU16(w, pos + 6, layoutWrittenValueFormat(s->valueFormat2));
    layoutPutU16(w, pos + 12, s->class1Count);
    layoutPutU16(w, pos + 14, s->class2Count);
    pos += 16;
    const uint32_t recordSize = valueSize(s->valueFormat1) + valueSize(s->valueFormat2);
    ValueDevicePlaces devices{};
    const uint64_t recordsEnd = pos + uint64_t(recordSize) * s->class1Count * s->class2Count;
    if (recordsEnd > kLayoutBlockLimit) {
        *status = SFNT_OFFSET_OVERFLOW;
        return pos;
    }
    // The device tables follow the class records, whose size is known first.
    *status = layoutValueDevicePlaces(&s->devices, &devices);
    for (uint16_t i = 0; i < s->class1Count && s->class1Records; ++i)
        for (uint16_t k = 0; k < s->class2Count && s->class1Records[i]; ++k) {
            layoutNameValueDevices(&devices, s->valueFormat1, s->class1Records[i][k].value1);
            layoutNameValueDevices(&devices, s->valueFormat2, s->class1Records[i][k].value2);
        }
    uint32_t behind = uint32_t(recordsEnd);
    if (!*status)
        behind = IntExtValueDevices(w, start, behind, &devices, true, status);
    for (uint16_t i = 0; i < s->class1Count && !*status; ++i) {
        const Class2Record *row = s->class1Records ? s->class1Records[i] : nullptr;
        for (uint16_t k = 0; k < s->class2Count; ++k) {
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
    pos = behind;
    pos = layoutPlaceCoverage(w, start + 2, start, pos, s->coverage, &s->coverageOffset, status);
    const bool late = layoutClassDefGoesLast(start, pos, s->classDef1Format, s->classDef1);
    if (!*status && !late)
        pos = layoutPlaceClassDef(w, start + 8, start, pos, s->classDef1Format, s->classDef1, &s->classDef1Offset,
                                  status);
    if (!*status)
        pos = layoutPlaceClassDef(w, start + 10, start, pos, s->classDef2Format, s->classDef2, &s->classDef2Offset,
                                  status);
    if (!*status && late)
        pos = layoutPlaceClassDef(w, start + 8, start, pos, s->classDef1Format, s->classDef1, &s->classDef1Offset,
                                  status);
    return pos;
}

// An entry or exit anchor, present by its model offset.
uint32_t cursiveAnchor(LayoutWriter *w, uint32_t start, uint32_t fieldPos, uint32_t pos, uint16_t *offset,
                       AnchorTable *anchor, SfntStatus *status)
{
    if (!*offset)
        return pos;
    if (!layoutPutOffset(w, fieldPos, start, pos, status, offset))
        return pos;
    return IntExtAnchorTable(w, pos, anchor, status);
}

// The mark attachment subtables share their header: format, two coverages,
// ClassCount and two arrays, the second array written by secondArray.
template <class Subtable, class SecondArray>
uint32_t markAttachment(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, uint16_t *secondCoverageOffset,
                        const CoverageTable *secondCoverage, uint16_t *secondArrayOffset, SecondArray secondArray,
                        SfntStatus *status)
{
    auto *s = static_cast<Subtable *>(sub->subtable);
    const uint32_t start = pos;
    layoutPutU16(w, pos, 1);
    layoutPutU16(w, pos + 6, s->classCount);
    pos = layoutPlaceCoverage(w, start + 2, start, pos + 12, s->markCoverage, &s->markCoverageOffset, status);
    if (!*status)
        pos = layoutPlaceCoverage(w, start + 4, start, pos, secondCoverage, secondCoverageOffset, status);
    if (!*status && layoutPutOffset(w, start + 8, start, pos, status, &s->markArrayOffset))
        pos = IntExtMarkArray(w, pos, &s->markArray, status);
    if (!*status && layoutPutOffset(w, start + 10, start, pos, status, secondArrayOffset))
        pos = secondArray(pos);
    return layoutFinishPart(w, pos, status);
}

} // namespace

uint32_t IntExtGposLookupTypeSingleAdjustment(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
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
    const uint32_t recordsAt = pos + (format == 1 ? 6 : 8);
    ValueDevicePlaces devices{};
    *status = layoutValueDevicePlaces(&s->devices, &devices);
    for (uint32_t i = 0; i < records && s->valueRecords; ++i)
        layoutNameValueDevices(&devices, s->valueFormat, s->valueRecords[i]);
    uint32_t behind = recordsAt + records * valueSize(s->valueFormat);
    if (!*status)
        behind = IntExtValueDevices(w, start, behind, &devices, true, status);
    if (!*status) {
        if (format == 2)
            layoutPutU16(w, pos + 6, s->valueCount);
        pos = recordsAt;
        for (uint32_t i = 0; i < records; ++i)
            pos = IntExtValueRecord(w, pos, s->valueFormat, s->valueRecords ? s->valueRecords[i] : nullptr, &devices);
    }
    layoutFreeValueDevicePlaces(&devices);
    if (*status)
        return pos;
    pos = behind;
    pos = layoutPlaceCoverage(w, start + 2, start, pos, s->coverage, &s->coverageOffset, status);
    return layoutFinishPart(w, pos, status);
}

uint32_t IntExtGposLookupTypePairAdjustment(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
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
    auto *s = static_cast<CursivePosSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !s) {
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    const uint32_t start = pos;
    layoutPutU16(w, pos, s->format);
    layoutPutU16(w, pos + 4, s->entryExitCount);
    pos += 6 + 4 * uint32_t(s->entryExitCount);
    for (uint16_t i = 0; i < s->entryExitCount && s->entryExitRecords && !*status; ++i) {
        EntryExitRecord &r = s->entryExitRecords[i];
        const uint32_t field = start + 6 + 4 * uint32_t(i);
        pos = cursiveAnchor(w, start, field, pos, &r.entryAnchorOffset, &r.entryAnchor, status);
        if (!*status)
            pos = cursiveAnchor(w, start, field + 2, pos, &r.exitAnchorOffset, &r.exitAnchor, status);
    }
    if (!*status)
        pos = layoutPlaceCoverage(w, start + 2, start, pos, &s->coverage, &s->coverageOffset, status);
    return layoutFinishPart(w, pos, status);
}

uint32_t IntExtGposLookupTypeMarkToBase(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
    auto *s = static_cast<MarkBasePosSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !s) {
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    return markAttachment<MarkBasePosSubtable>(
        w, pos, sub, &s->baseCoverageOffset, s->baseCoverage, &s->baseArrayOffset,
        [&](uint32_t at) { return IntExtBaseArray(w, at, &s->baseArray, s->classCount, status); }, status);
}

uint32_t IntExtGposLookupTypeMarkToLigature(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status)
{
    *status = SFNT_OK;
    auto *s = static_cast<MarkLigPosSubtable *>(sub->subtable);
    if (sub->SubstFormat != 1 || !s) {
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    return markAttachment<MarkLigPosSubtable>(
        w, pos, sub, &s->ligatureCoverageOffset, s->ligatureCoverage, &s->ligatureArrayOffset,
        [&](uint32_t at) { return IntExtLigatureArray(w, at, &s->ligatureArray, s->classCount, status); }, status);
}
