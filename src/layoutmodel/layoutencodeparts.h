#pragma once
// Encoders of the parts that many GSUB/GPOS subtables share. Each writes its
// part at pos, returns the position behind it and sets *status (0 first);
// a caller stops at the first non-zero status and passes it up. Offsets are
// written back into the model where it keeps them.
#include "layoutmodel.h"
#include "layoutwriter.h"
#include "sfntstatus.h"

#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

uint32_t IntExtCoverageTable(LayoutWriter *w, uint32_t pos, const CoverageTable *coverage, SfntStatus *status);
// recordedFormat is the copy kept beside the reference; 1 when it differs
// from the table's own, 7022 when it is neither 1 nor 2.
uint32_t IntExtClassDefTab(LayoutWriter *w, uint32_t pos, uint16_t recordedFormat, const ClassDefTable *classDef,
                           SfntStatus *status);
// A variation index is written as its three words; 7006 for a delta format
// other than 0 to 3 and 0x8000, and for an EndSize below StartSize outside a
// variation index.
uint32_t IntExtDeviceTable(LayoutWriter *w, uint32_t pos, const DeviceTable *device, SfntStatus *status);
uint32_t IntExtAnchorTable(LayoutWriter *w, uint32_t pos, AnchorTable *anchor, SfntStatus *status);

// The ValueFormat as written: the eight defined bits.
uint16_t layoutWrittenValueFormat(uint16_t valueFormat);

// Where the device tables of a subtable's value records were written: the
// offset of each table of the store from the table that its records'
// offsets count from, 0 for one not written there; named marks the tables
// that the records written next name, each written once behind them.
struct ValueDevicePlaces {
    const ValueDeviceStore *store;
    uint16_t *offsets;
    uint8_t *named;
};
// Room for every table of store (none for an empty store); 7002 without
// memory. Release with layoutFreeValueDevicePlaces, also on failure.
SfntStatus layoutValueDevicePlaces(const ValueDeviceStore *store, ValueDevicePlaces *places);
void layoutFreeValueDevicePlaces(ValueDevicePlaces *places);

// The value format bits of the device words.
constexpr uint16_t kLayoutValueDeviceBits = 0x00F0;
// Calls use(word) with the place of every device word of the packed record
// values (none when null) under valueFormat; Value is int16_t, or const
// int16_t to read only.
template <class Value, class Use> void layoutEachDeviceWord(uint16_t valueFormat, Value *values, Use use)
{
    int k = 0;
    for (uint16_t bit = 0x0001; values && bit <= 0x0080; bit <<= 1) {
        if (!(valueFormat & bit))
            continue;
        if (bit & kLayoutValueDeviceBits)
            use(&values[k]);
        ++k;
    }
}

// Marks the tables that the device words of a packed record name.
void layoutNameValueDevices(ValueDevicePlaces *places, uint16_t valueFormat, const int16_t *values);
// Bytes of the tables marked; their marks are cleared.
uint32_t layoutNamedValueDeviceSize(ValueDevicePlaces *places);
// The tables of the store marked named, their marks then cleared, written
// from pos on, their offsets from start in places, the others' offsets 0;
// the position behind them. 7023 when one lies beyond a 16-bit offset.
uint32_t IntExtValueDevices(LayoutWriter *w, uint32_t start, uint32_t pos, ValueDevicePlaces *places,
                            SfntStatus *status);

// A packed value record under valueFormat, as written (no status); each
// device word points at its table in devices, 0 when it names none there.
uint32_t IntExtValueRecord(LayoutWriter *w, uint32_t pos, uint16_t valueFormat, const int16_t *values,
                           const ValueDevicePlaces *devices);
uint32_t IntExtPairValueRecord(LayoutWriter *w, uint32_t pos, uint16_t valueFormat1, uint16_t valueFormat2,
                               const PairValueRecord *record, const ValueDevicePlaces *devices);
uint32_t IntExtSequenceLookupRecords(LayoutWriter *w, uint32_t pos, const SequenceLookupRecord *records,
                                     uint16_t count);

uint32_t IntExtMarkArray(LayoutWriter *w, uint32_t pos, MarkArrayTable *marks, SfntStatus *status);
uint32_t IntExtBaseArray(LayoutWriter *w, uint32_t pos, BaseArrayTable *bases, uint16_t classCount,
                         SfntStatus *status);
uint32_t IntExtLigatureArray(LayoutWriter *w, uint32_t pos, LigatureArrayTable *ligatures, uint16_t classCount,
                             SfntStatus *status);

// The offset of a coverage or class definition placed at pos, measured from
// base, into the field at fieldPos and *model, then the part itself; the
// position behind it. A missing coverage or class definition gives 7006.
uint32_t layoutPlaceCoverage(LayoutWriter *w, uint32_t fieldPos, uint32_t base, uint32_t pos,
                             const CoverageTable *coverage, uint16_t *model, SfntStatus *status);
uint32_t layoutPlaceClassDef(LayoutWriter *w, uint32_t fieldPos, uint32_t base, uint32_t pos, uint16_t recordedFormat,
                             const ClassDefTable *classDef, uint16_t *model, SfntStatus *status);

// Whether a class definition placed at pos would reach past a 16-bit offset
// from base, leaving what follows it out of reach: such a one is written
// behind the other parts of its subtable instead. Tables that fit keep the
// usual order.
bool layoutClassDefGoesLast(uint32_t base, uint32_t pos, uint16_t recordedFormat, const ClassDefTable *classDef);

// The order in which parts of the given sizes are placed from room bytes
// behind the start of the table whose 16-bit offsets reach them, so that each
// starts within 0xFFFF of it: as given when that fits, else with the largest
// moved behind the others, which leaves the most room to the rest. False
// when no order fits.
bool layoutPartOrder(uint32_t room, const uint32_t *sizes, uint32_t count, uint32_t *order);

// Parts that a table reaches through its own offsets and that read the same
// wherever they stand (glyph sets, ligature sets, anchors), and which of them
// are equal: fonts share them among many glyphs, and where a copy for each
// would push the later ones out of reach of their 16-bit offsets they are
// written once.
struct LayoutSharedParts {
    std::vector<uint32_t> first; // per part: the first part with the same bytes
    std::vector<uint32_t> size;  // per part
    std::vector<uint32_t> at;    // per part: where its bytes begin in bytes
    std::vector<uint8_t> bytes;  // the distinct parts back to back
    std::unordered_map<uint64_t, std::vector<uint32_t>> byHash; // distinct parts by a hash of their bytes
};
// write(w, i, status) writes part i at position 0 of w and gives its end.
// With share false every part stands alone (the few parts of a subtable
// header, which keep the layout they are read with). The first non-zero
// status of a part, or of the scratch block.
template <class Write>
SfntStatus layoutShareParts(uint32_t count, Write write, LayoutSharedParts *parts, bool share = true);
SfntStatus layoutShareScratch(LayoutSharedParts *parts, LayoutWriter *scratch, uint32_t part, uint32_t end,
                              bool share);

// Writes the distinct parts of shared and the coverage behind pos, the
// coverage last unless that would put a part out of reach of its offset from
// start; part i's offset goes into the field at fields[i] (and *offsets[i]
// when given), the coverage's into coverageField; kLayoutNoField for none.
// Offsets are measured from start, or from bases[i] when given (bases at or
// behind start). The position behind them.
constexpr uint32_t kLayoutNoField = 0xFFFFFFFFu;
uint32_t layoutPlaceShared(LayoutWriter *w, uint32_t start, uint32_t pos, const LayoutSharedParts &shared,
                           const uint32_t *fields, uint16_t *const *offsets, uint32_t coverageField,
                           const CoverageTable *coverage, uint16_t *coverageOffset, SfntStatus *status,
                           const uint32_t *bases = nullptr);
// The fields count offsets from first on, step bytes apart.
std::vector<uint32_t> layoutFieldRun(uint32_t first, uint32_t count, uint32_t step);

// Bytes of a coverage as written; 0 for a format that is not written.
uint32_t layoutCoverageSize(const CoverageTable *coverage);

// Where a pair subtable of format 1 is cut into several of the same lookup
// because its pair sets, shared where they are equal, do not all fit behind
// 16-bit offsets: the first pair set of every piece but the first, in *cuts;
// none when it fits whole.
void layoutPairCuts(const PairPosFormat1Subtable *s, std::vector<uint16_t> *cuts);

// One piece of a cut pair subtable: a view of the model's pair sets from
// first to end with a coverage of their first glyphs (the last piece also
// takes the coverage's glyphs behind the last pair set). The pieces together
// cover each first glyph once, in the model's order, so a pair is still
// taken by the subtable that held it.
struct LayoutPairPiece {
    SubTableStruct sub;
    PairPosFormat1Subtable pair;
    CoverageTable coverage;
    CoverageFormat1 format1;
    CoverageFormat2 format2;
    std::vector<uint16_t> glyphs;
    std::vector<RangeRecord> ranges;
};
// Sets up piece as the sets [first, end) of s; the view points into piece
// itself, so the piece must not move while it is written.
void layoutPairPiece(PairPosFormat1Subtable *s, uint16_t first, uint16_t end, bool last, LayoutPairPiece *piece);

// The end of a part: the block's own failure when the part has none.
inline uint32_t layoutFinishPart(const LayoutWriter *w, uint32_t pos, SfntStatus *status)
{
    if (!*status)
        *status = w->status;
    return pos;
}

// Writes the parts of the given sizes and the coverage behind pos, the
// coverage last unless that would put a part out of reach of its offset from
// start (coverageField kLayoutNoField: none), and gives the position behind
// them. Each part keeps bytes of its own, as read, wherever all of them fit
// in the usual order: an edit of one part then moves nothing else. Equal
// parts are written once only where copies would leave one out of reach,
// roots() then giving each part the first equal to it. write(part, pos,
// status) writes a part at pos and gives its end; offset(i, target, status)
// writes part i's offset to where it stands, false on failure.
template <class Roots, class Write, class Offset>
uint32_t layoutPlaceParts(LayoutWriter *w, uint32_t start, uint32_t pos, const std::vector<uint32_t> &partSizes,
                          Roots roots, Write write, Offset offset, uint32_t coverageField,
                          const CoverageTable *coverage, uint16_t *coverageOffset, SfntStatus *status)
{
    const uint32_t count = uint32_t(partSizes.size());
    const uint32_t coveragePart = count;
    const bool withCoverage = coverageField != kLayoutNoField;
    const uint32_t coverageSize = withCoverage ? layoutCoverageSize(coverage) : 0;
    uint64_t total = coverageSize;
    for (uint32_t size : partSizes)
        total += size;
    const uint64_t last = withCoverage ? coverageSize : count ? partSizes[count - 1] : 0;
    const bool apart = uint64_t(pos - start) + total - last <= 0xFFFF;
    std::vector<uint32_t> root(count);
    if (apart)
        for (uint32_t i = 0; i < count; ++i)
            root[i] = i;
    else
        root = roots();
    // Parts in the usual order: the distinct ones as first used, the coverage.
    std::vector<uint32_t> parts, sizes;
    for (uint32_t i = 0; i < count; ++i)
        if (root[i] == i) {
            parts.push_back(i);
            sizes.push_back(partSizes[i]);
        }
    if (withCoverage) {
        parts.push_back(coveragePart);
        sizes.push_back(coverageSize);
    }
    std::vector<uint32_t> order(parts.size());
    if (!layoutPartOrder(pos - start, sizes.data(), uint32_t(sizes.size()), order.data())) {
        *status = SFNT_OFFSET_OVERFLOW;
        return pos;
    }
    std::vector<uint32_t> placed(count, 0);
    for (uint32_t k : order) {
        const uint32_t part = parts[k];
        if (part == coveragePart)
            pos = layoutPlaceCoverage(w, coverageField, start, pos, coverage, coverageOffset, status);
        else {
            placed[part] = pos;
            pos = write(part, pos, status);
        }
        if (*status)
            return pos;
    }
    for (uint32_t i = 0; i < count; ++i)
        if (!offset(i, placed[root[i]], status))
            return pos;
    return pos;
}

template <class Write> SfntStatus layoutShareParts(uint32_t count, Write write, LayoutSharedParts *parts, bool share)
{
    *parts = LayoutSharedParts{};
    parts->first.resize(count);
    parts->size.resize(count);
    parts->at.resize(count);
    LayoutWriter scratch{nullptr, 0, SFNT_OK};
    SfntStatus status = SFNT_OK;
    for (uint32_t i = 0; i < count && !status; ++i) {
        SfntStatus part = SFNT_OK;
        const uint32_t end = write(&scratch, i, &part);
        status = part ? part : layoutShareScratch(parts, &scratch, i, end, share);
    }
    std::free(scratch.data);
    return status;
}

// The anchors of a cursive, base or ligature table, each set apart by its
// bytes, so that equal ones can share one place when copies would not fit.
inline SfntStatus layoutShareAnchors(const std::vector<AnchorTable *> &anchors, LayoutSharedParts *parts)
{
    return layoutShareParts(
        uint32_t(anchors.size()),
        [&anchors](LayoutWriter *scratch, uint32_t i, SfntStatus *part) {
            return IntExtAnchorTable(scratch, 0, anchors[i], part);
        },
        parts);
}
