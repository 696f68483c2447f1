#pragma once
// Codecs of the OS/2 and Windows metrics table ('OS/2', versions 0 to 5) and
// of the PCL 5 table ('PCLT'), in the calling form of the 'head' codecs:
// decoders allocate the record, encoders return a zero-filled buffer rounded
// up to 4 with the exact length, free functions release and null the record.
#include "sfntstatus.h"

#include <cstdint>

// Room for every field of version 5; the version decides which are read and
// written. Fields a table's version lacks hold fixed values after decoding.
struct Os2Record {
    uint16_t version;
    int16_t xAvgCharWidth;
    uint16_t usWeightClass;
    uint16_t usWidthClass;
    uint16_t fsType;
    int16_t ySubscriptXSize;
    int16_t ySubscriptYSize;
    int16_t ySubscriptXOffset;
    int16_t ySubscriptYOffset;
    int16_t ySuperscriptXSize;
    int16_t ySuperscriptYSize;
    int16_t ySuperscriptXOffset;
    int16_t ySuperscriptYOffset;
    int16_t yStrikeoutSize;
    int16_t yStrikeoutPosition;
    int16_t sFamilyClass;
    uint8_t panose[10];
    uint32_t ulUnicodeRange1;
    uint32_t ulUnicodeRange2;
    uint32_t ulUnicodeRange3;
    uint32_t ulUnicodeRange4;
    char achVendID[4];
    uint16_t fsSelection;
    uint16_t usFirstCharIndex;
    uint16_t usLastCharIndex;
    int16_t sTypoAscender;
    int16_t sTypoDescender;
    int16_t sTypoLineGap;
    uint16_t usWinAscent;
    uint16_t usWinDescent;
    uint32_t ulCodePageRange1; // version 1 and up
    uint32_t ulCodePageRange2;
    int16_t sxHeight; // version 2 and up
    int16_t sCapHeight;
    uint16_t usDefaultChar;
    uint16_t usBreakChar;
    uint16_t usMaxContext;
    uint16_t usLowerOpticalPointSize; // version 5
    uint16_t usUpperOpticalPointSize;
};

struct PcltRecord {
    uint32_t version; // 16.16
    uint32_t fontNumber;
    uint16_t pitch;
    uint16_t xHeight;
    uint16_t style;
    uint16_t typeFamily;
    uint16_t capHeight;
    uint16_t symbolSet;
    char typeface[16];
    uint8_t characterComplement[8];
    char fileName[6];
    int8_t strokeWeight;
    int8_t widthType;
    uint8_t serifStyle;
    uint8_t reserved;
};

// Table length of an 'OS/2' version: 86 for 1, 96 for 2 to 4, 100 for 5, and
// the 78 bytes of version 0 for every other version.
uint32_t SfntOs2Length(uint16_t version);

// 0; 7006 when bytes is null or the table is shorter than its version's
// layout (a truncated table is refused rather than half read); 7002 when the
// record cannot be allocated. *out is null after every failure.
SfntStatus SfntExtIntOs2(const uint8_t *bytes, uint32_t length, Os2Record **out);
SfntStatus SfntExtIntPclt(const uint8_t *bytes, uint32_t length, PcltRecord **out);

// 0; 7002 when the buffer cannot be allocated, 7006 without a record. *data is
// null and *length 0 after every failure.
SfntStatus SfntIntExtOs2(const Os2Record *record, uint8_t **data, uint32_t *length);
SfntStatus SfntIntExtPclt(const PcltRecord *record, uint8_t **data, uint32_t *length);

void SfntFreeOs2(Os2Record **record);
void SfntFreePclt(PcltRecord **record);
