#pragma once
// Codecs of the font header ('head'), the horizontal header ('hhea') and the
// maximum profile ('maxp'). Decoders allocate the record; encoders return a
// zero-filled buffer of the table length rounded up to 4 and the exact length;
// free functions release the record and null the pointer. Records and buffers
// go back with the C free.
#include "sfntfields.h"
#include "sfntstatus.h"

#include <cstdint>

struct HeadRecord {
    uint32_t version; // 16.16
    uint32_t fontRevision; // 16.16
    uint32_t checkSumAdjustment;
    uint32_t magicNumber;
    uint16_t flags;
    uint16_t unitsPerEm;
    uint32_t created; // low 32 bits of the LONGDATETIME, seconds since 1904
    uint32_t modified;
    int16_t xMin;
    int16_t yMin;
    int16_t xMax;
    int16_t yMax;
    uint16_t macStyle;
    uint16_t lowestRecPPEM;
    int16_t fontDirectionHint;
    int16_t indexToLocFormat;
    int16_t glyphDataFormat;
    // High 32 bits of the two dates, kept only so that an unedited date is
    // written back exactly as read. Whoever stores a new created or modified
    // clears the matching high half.
    uint32_t createdHigh;
    uint32_t modifiedHigh;
};

// Exactly the 36-byte table in host byte order.
struct HheaRecord {
    uint32_t version; // 16.16
    int16_t ascender;
    int16_t descender;
    int16_t lineGap;
    uint16_t advanceWidthMax;
    int16_t minLeftSideBearing;
    int16_t minRightSideBearing;
    int16_t xMaxExtent;
    int16_t caretSlopeRise;
    int16_t caretSlopeRun;
    // Carried through unchanged; the codec gives them no meaning.
    int16_t caretOffset;
    int16_t reserved1;
    int16_t reserved2;
    int16_t reserved3;
    uint16_t reserved4;
    int16_t metricDataFormat;
    uint16_t numberOfHMetrics;
};

struct MaxpRecord {
    uint32_t version; // 16.16
    uint16_t numGlyphs;
    uint16_t maxPoints;
    uint16_t maxContours;
    uint16_t maxCompositePoints;
    uint16_t maxCompositeContours;
    uint16_t maxZones;
    uint16_t maxTwilightPoints;
    uint16_t maxStorage;
    uint16_t maxFunctionDefs;
    uint16_t maxInstructionDefs;
    uint16_t maxStackElements;
    uint16_t maxSizeOfInstructions;
    uint16_t maxComponentElements;
    uint16_t maxComponentDepth;
    // Byte length of the decoded table; 6 keeps the short (0.5) form on
    // encoding, anything else gives the 32-byte form whatever the version.
    int32_t tableLength;
};

// Field tables in record order. The last two 'head' entries are the kept high
// halves of the dates, not values of their own. The first
// sfntMaxpShortFieldCount 'maxp' entries make up the 6-byte form.
extern const SfntField sfntHeadFields[];
extern const int sfntHeadFieldCount;
extern const SfntField sfntHheaFields[];
extern const int sfntHheaFieldCount;
extern const SfntField sfntMaxpFields[];
extern const int sfntMaxpFieldCount;
extern const int sfntMaxpShortFieldCount;

// Decoders: 0; 7006 when bytes is null or the table is too short for its
// layout ('head' 54 bytes, 'hhea' 36, 'maxp' 6 or at least 32); 7002 when
// the record cannot be allocated. *out is null after every failure.
SfntStatus SfntExtIntHead(const uint8_t *bytes, uint32_t length, HeadRecord **out);
SfntStatus SfntExtIntHhea(const uint8_t *bytes, uint32_t length, HheaRecord **out);
SfntStatus SfntExtIntMaxp(const uint8_t *bytes, MaxpRecord **out, uint32_t length);

// Encoders: 0; 7002 when the buffer cannot be allocated, 7006 without a
// record. *data is null and *length 0 after every failure.
SfntStatus SfntIntExtHead(const HeadRecord *record, uint8_t **data, uint32_t *length);
SfntStatus SfntIntExtHhea(const HheaRecord *record, uint8_t **data, uint32_t *length);
// numGlyphs is written in place of the record's own.
SfntStatus SfntIntExtMaxp(const MaxpRecord *record, uint16_t numGlyphs, uint8_t **data, uint32_t *length);

void SfntFreeHead(HeadRecord **record);
void SfntFreeHhea(HheaRecord **record);
void SfntFreeMaxp(MaxpRecord **record);
