#pragma once
// The small readers of the listings: raw big-endian table bytes into native
// records. Each reader stores its record through the caller's pointer before
// it reads anything and is given the table length: a count, record size or
// offset that reaches past it gives 7006; an allocation that fails gives
// 7002. After any failure the caller frees what was built with the matching
// free operation, which accepts a null record and nulls the pointer.
#include "sfntstatus.h"

#include <cstdint>

// The signed high half plus the unsigned low half over 65536.
void SfntFixedToDouble(int32_t value, double *out);

struct PostHeader {
    uint32_t version; // 16.16
    int32_t italicAngle; // 16.16
    int16_t underlinePosition;
    int16_t underlineThickness;
    uint32_t isFixedPitch;
    uint32_t minMemType42;
    uint32_t maxMemType42;
    uint32_t minMemType1;
    uint32_t maxMemType1;
};

struct HdmxDeviceRecord {
    uint8_t pixelSize;
    uint8_t maxWidth;
    uint8_t *widths; // numGlyphs bytes
};

struct HdmxTable {
    uint16_t version;
    uint16_t numRecords;
    uint16_t numGlyphs; // the caller's glyph count, not read from the table
    uint32_t sizeDeviceRecord;
    HdmxDeviceRecord *records;
};

struct LtshTable {
    uint16_t version;
    uint16_t numGlyphs;
    uint8_t *yPels;
};

struct VdmxRatio {
    uint8_t bCharSet;
    uint8_t xRatio;
    uint8_t yStartRatio;
    uint8_t yEndRatio;
};

struct VdmxEntry {
    uint16_t yPelHeight;
    int16_t yMax;
    int16_t yMin;
};

struct VdmxGroup {
    uint16_t recs;
    uint8_t startsz;
    uint8_t endsz;
    VdmxEntry *entries;
};

struct VdmxTable {
    uint16_t version;
    uint16_t numRecs;
    uint16_t numRatios;
    VdmxRatio *ratios;
    uint16_t *offsets;
    // One per ratio; ratios sharing an offset get copies of the same group.
    VdmxGroup *groups;
};

SfntStatus SfntPostHeaderDecode(const uint8_t *table, PostHeader **out, uint32_t length);
void SfntPostHeaderFree(PostHeader **header);
// Device record i is read at byte 8 + i * sizeDeviceRecord.
SfntStatus SfntExtIntHdmx(const uint8_t *table, HdmxTable **out, uint16_t numGlyphs, uint32_t length);
void SfntFreeHdmx(HdmxTable **table);
SfntStatus SfntExtIntLTSH(const uint8_t *table, LtshTable **out, uint32_t length);
void SfntFreeLTSH(LtshTable **table);
SfntStatus SfntExtIntVDMX(const uint8_t *table, VdmxTable **out, uint32_t length);
void SfntFreeVDMX(VdmxTable **table);
