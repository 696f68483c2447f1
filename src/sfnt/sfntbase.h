#pragma once
// Codec of the 'BASE' table (baseline data). SfntExtIntBaseHeader keeps the
// file's structure (offsets, tag lists, records) for listings and exports;
// SfntExtIntBase turns it into the editable record, one array of scripts per
// axis, every value carrying its baseline tag and every extent its language
// system and feature tag. SfntIntExtBase derives each axis's tag list from the
// values and writes every script's values in that order.
//
// Decoders take the table length; an offset or count that reaches past the
// table gives 7006. Device tables of format 3 coordinates and the item
// variation store of version 1.1 are kept as bytes and written back.
//
// What the encoder writes is the table's normalised form: both axes; in each
// axis the Axis table, tag list, script list and then every script's
// BaseScript, BaseValues and MinMax tables (default first, then language
// systems in tag order), each followed by its coordinates and their device
// tables; a block the file shared between several references is written once
// for each; a default MinMax table without own min/max or feature records is
// left out; the variation store comes last.
#include "dynarray.h"
#include "sfntstatus.h"

#include <cstdint>

// --- Editable record

struct BaseCoord {
    uint16_t format; // 1, 2, 3; 0 = absent
    int16_t coordinate;
    uint16_t referenceGlyph; // format 2
    uint16_t baseCoordPoint; // format 2
    // Format 3: 1 when device holds the device table read from the file
    // (none when its offset was 0); 0 for a coordinate made here, which is
    // written with an empty device table.
    uint16_t deviceKept;
    uint16_t deviceLength;
    uint8_t *device;
};

struct BaseValue {
    uint32_t baselineTag;
    BaseCoord coord;
};

struct BaseExtent {
    uint32_t langSysTag; // 0: the script's default min/max
    uint32_t featureTag; // 0: the language system's own min/max
    BaseCoord min;
    BaseCoord max;
};

struct BaseValueArray {
    uint16_t count;
    BaseValue *values;
};

struct BaseExtentArray {
    uint16_t count;
    BaseExtent *extents;
};

struct BaseScript {
    uint32_t scriptTag;
    uint32_t defaultBaselineTag;
    BaseValueArray values;
    BaseExtentArray extents;
};

struct BaseScriptArray {
    uint16_t count;
    BaseScript *scripts;
};

struct BaseTable {
    uint32_t version; // 16.16 as read
    BaseScriptArray horizAxis;
    BaseScriptArray vertAxis;
    // Version 1.1: the item variation store as read, or none.
    uint32_t varStoreLength;
    uint8_t *varStore;
};

struct BaseTagList {
    uint16_t count;
    uint32_t *tags; // ascending; free with free()
};

// --- File structure

struct BaseCoordPart {
    uint16_t offset;
    uint16_t format;
    int16_t coordinate;
    uint16_t referenceGlyph;
    uint16_t baseCoordPoint;
    uint16_t deviceOffset; // format 3
    // Where the device table lies in the table and its length (0 for none).
    uint32_t deviceStart;
    uint16_t deviceLength;
};

struct BaseFeatMinMaxPart {
    uint32_t tag;
    BaseCoordPart min;
    BaseCoordPart max;
};

struct BaseMinMaxPart {
    BaseCoordPart min;
    BaseCoordPart max;
    uint16_t featMinMaxCount;
    BaseFeatMinMaxPart *features;
};

struct BaseLangSysPart {
    uint32_t tag;
    uint16_t minMaxOffset;
    BaseMinMaxPart minMax;
};

struct BaseScriptPart {
    uint32_t tag;
    uint16_t offset;
    uint16_t baseValuesOffset;
    uint16_t defaultMinMaxOffset;
    uint16_t baseLangSysCount;
    BaseLangSysPart *langSys;
    uint16_t defaultBaselineIndex;
    uint16_t baseCoordCount;
    BaseCoordPart *coords;
    BaseMinMaxPart defaultMinMax;
};

struct BaseAxisPart {
    uint16_t baseTagListOffset;
    uint16_t baseScriptListOffset;
    uint16_t baseTagCount;
    uint32_t *baseTags;
    uint16_t baseScriptCount;
    BaseScriptPart *scripts;
};

struct BaseTables {
    uint32_t version;
    uint16_t horizAxisOffset;
    uint16_t vertAxisOffset;
    uint32_t itemVarStoreOffset; // version 1.1
    uint32_t itemVarStoreLength;
    BaseAxisPart horizAxis;
    BaseAxisPart vertAxis;
};

// Shared subtables unfold into one record per reference; a table that would
// unfold into more records than this is refused (7006).
constexpr uint32_t kBaseRecordLimit = 1u << 18;

// 7006 without out pointer, for a major version other than 1 or any offset or
// count that does not fit the table; 7002 without memory. *out is null then.
SfntStatus SfntExtIntBaseHeader(const uint8_t *bytes, uint32_t length, BaseTables **out);
void SfntFreeBaseRecord(BaseTables **table);

SfntStatus SfntExtIntBase(const uint8_t *bytes, uint32_t length, BaseTable **out);
// Version 1.1 and above is written as 1.1 with the kept store (offset 0
// without one); 1.0 as stored. 7006 for a value coordinate of a format other
// than 1, 2 or 3 and for offsets that do not fit. The record is not changed.
SfntStatus SfntIntExtBase(const BaseTable *table, uint8_t **data, uint32_t *length);
void SfntFreeBase(BaseTable **table);

SfntStatus BaseAxisTagList(const BaseScriptArray *axis, BaseTagList *out);
SfntStatus BaseValuesToTagOrder(BaseValueArray *values, const BaseTagList *tags);
SfntStatus BaseNormalizeScriptValues(BaseValueArray *values, const BaseScriptArray *axis);
SfntStatus BaseNormalizeAxis(BaseScriptArray *axis);

// Accessors of the member arrays, each at index 0 of its array field.
dynArray *BaseScriptArrayAccess(void *owner, int index, dynArray *d, int mode);
dynArray *BaseValueArrayAccess(void *owner, int index, dynArray *d, int mode);
dynArray *BaseExtentArrayAccess(void *owner, int index, dynArray *d, int mode);
