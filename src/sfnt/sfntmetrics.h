#pragma once
// Codecs of the per-glyph metrics tables ('hmtx', 'vmtx'), the vertical
// header ('vhea') and the vertical origins ('VORG'). The metrics tables are
// read with the glyph count ('maxp') and the number of long metrics ('hhea' or
// 'vhea'). Decoders take the table length and refuse (7006) a table shorter
// than its counts imply; encoders return a zero-filled buffer of the table
// length rounded up to 4 and the exact length. Everything goes back with the
// C free, through the free functions.
#include "sfntfields.h"
#include "sfntstatus.h"

#include <cstdint>

struct HmtxEntry {
    uint16_t advanceWidth;
    int16_t leftSideBearing;
};

// Exactly the 36-byte table in host byte order.
struct VheaRecord {
    uint32_t version; // 16.16
    int16_t ascender;
    int16_t descender;
    int16_t lineGap;
    int16_t advanceHeightMax;
    int16_t minTopSideBearing;
    int16_t minBottomSideBearing;
    int16_t yMaxExtent;
    int16_t caretSlopeRise;
    int16_t caretSlopeRun;
    int16_t caretOffset;
    int16_t reserved1;
    int16_t reserved2;
    int16_t reserved3;
    int16_t reserved4;
    int16_t metricDataFormat;
    uint16_t numberOfLongVerMetrics;
};

// Each array is null when its count is 0; the record owns them.
struct VmtxRecord {
    uint16_t *advanceHeight; // numberOfLongVerMetrics
    int16_t *topSideBearing; // numberOfLongVerMetrics
    int16_t *shortTopSideBearing; // numGlyphs - numberOfLongVerMetrics
};

struct VorgEntry {
    uint16_t glyphIndex;
    int16_t vertOriginY;
};

struct VorgRecord {
    uint16_t majorVersion;
    uint16_t minorVersion;
    int16_t defaultVertOriginY;
    uint16_t numVertOriginYMetrics;
    VorgEntry *entries; // null when numVertOriginYMetrics is 0
};

extern const SfntField sfntVheaFields[];
extern const int sfntVheaFieldCount;

// Table length of a metrics table with these counts.
inline uint32_t SfntMetricsLength(uint16_t numGlyphs, uint16_t numberOfLongMetrics)
{
    return 2u * (uint32_t(numGlyphs) + numberOfLongMetrics);
}

// One entry per glyph; the glyphs beyond the long metrics get the advance of
// the last long metric. 7006 when numberOfHMetrics is 0 or above numGlyphs or
// the table is too short; 7002 without memory. *out is null on failure.
SfntStatus SfntExtIntHmtx(const uint8_t *bytes, uint32_t length, uint16_t numGlyphs, uint16_t numberOfHMetrics,
                          HmtxEntry **out);
// entries holds numGlyphs entries; the advances beyond numberOfHMetrics are
// not written.
SfntStatus SfntIntExtHmtx(const HmtxEntry *entries, uint16_t numGlyphs, uint16_t numberOfHMetrics, uint8_t **data,
                          uint32_t *length);
void SfntFreeHmtx(HmtxEntry **entries);

SfntStatus SfntExtIntVhea(const uint8_t *bytes, uint32_t length, VheaRecord **out);
SfntStatus SfntIntExtVhea(const VheaRecord *record, uint8_t **data, uint32_t *length);
void SfntFreeVhea(VheaRecord **record);

// 7006 as for 'hmtx', before anything is allocated. The record is stored in
// *out before its arrays, so after a 7002 the caller frees the partly built
// record with SfntFreeVmtx.
SfntStatus SfntExtIntVmtx(const uint8_t *bytes, uint32_t length, VmtxRecord **out, uint16_t numGlyphs,
                          uint16_t numberOfLongVerMetrics);
SfntStatus SfntIntExtVmtx(const VmtxRecord *record, uint16_t numGlyphs, uint16_t numberOfLongVerMetrics,
                          uint8_t **data, uint32_t *length);
void SfntFreeVmtx(VmtxRecord **record);

// 7006 when the table is shorter than its count implies.
SfntStatus SfntExtIntVorg(const uint8_t *bytes, uint32_t length, VorgRecord **out);
// Entries are written in array order, the count as stored.
SfntStatus SfntIntExtVorg(const VorgRecord *record, uint8_t **data, uint32_t *length);
void SfntFreeVorg(VorgRecord **record);

// qsort comparator on glyphIndex.
int SfntVorgCompareEntries(const void *a, const void *b);
// On entries sorted by glyphIndex keeps the first of every run of equal
// glyphIndex and sets the count to the number kept.
SfntStatus SfntVorgUniqueEntries(VorgRecord *record);
