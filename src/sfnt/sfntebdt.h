#pragma once
// Codec of the embedded bitmap tables: the location table ('EBLC' or 'bloc')
// decodes into strikes of sorted glyph entries, the data table ('EBDT' or
// 'bdat') stays one block of bytes that linking points the entries into. The
// pair is written in one pass from the strikes. Status codes: 7002 no memory,
// 7006 bad argument or inconsistent data, 7022 unsupported format pairing,
// 7023 a 16-bit offset overflow.
#include "dynarray.h"
#include "sfntfields.h"
#include "sfntstatus.h"

#include <cstdint>

struct SbitLineMetrics {
    int8_t ascender;
    int8_t descender;
    uint8_t widthMax;
    int8_t caretSlopeNumerator;
    int8_t caretSlopeDenominator;
    int8_t caretOffset;
    int8_t minOriginSB;
    int8_t minAdvanceSB;
    int8_t maxBeforeBL;
    int8_t minAfterBL;
    int8_t pad1;
    int8_t pad2;
};

struct BigGlyphMetrics {
    uint8_t height;
    uint8_t width;
    int8_t horiBearingX;
    int8_t horiBearingY;
    uint8_t horiAdvance;
    int8_t vertBearingX;
    int8_t vertBearingY;
    uint8_t vertAdvance;
};

enum : uint32_t {
    EBLC_KIND_MASK = 0x03, // 0 none, 1 small horizontal, 2 small vertical, 3 big
    EBLC_KIND_NONE = 0,
    EBLC_KIND_SMALL_HORI = 1,
    EBLC_KIND_SMALL_VERT = 2,
    EBLC_KIND_BIG = 3,
    EBLC_RANGE_START = 0x04,
};

enum : int8_t {
    EBLC_STRIKE_HORIZONTAL = 0x01,
    EBLC_STRIKE_VERTICAL = 0x02,
};

enum : uint32_t {
    EBLC_STATE_REBUILD = 0x08,
};

struct EblcGlyphEntry {
    uint32_t flags;
    uint16_t glyph;
    uint16_t indexFormat;
    uint16_t imageFormat;
    uint32_t dataOffset; // in the data record's bytes (file offset − 4)
    uint32_t dataSize;   // metrics and bits; 0 for an empty entry
    const uint8_t *data; // set by linking; null while unlinked or edited
    BigGlyphMetrics metrics;
    // Edited bitmap: height rows of (width+7)/8 bytes, used while data is null.
    uint32_t bitmapSize;
    uint8_t *bitmap;
};

struct EblcStrike {
    uint32_t colorRef;
    SbitLineMetrics hori;
    SbitLineMetrics vert;
    uint8_t ppemX;
    uint8_t ppemY;
    uint8_t bitDepth;
    int8_t flags;
    uint32_t state;
    uint32_t glyphCount;
    EblcGlyphEntry *glyphs;
};

struct EbdtRecord;

struct EblcRecord {
    uint32_t version;
    uint32_t strikeCount;
    EblcStrike *strikes;
    // The data record the entries were last linked against; an entry's data
    // counts only while it lies inside these bytes.
    const EbdtRecord *linked;
};

struct EbdtRecord {
    uint32_t version;
    uint32_t size;
    uint32_t capacity;
    uint8_t *data;
};

// Field tables of the fixed records, for the nodes that show them.
extern const SfntField sfntSbitLineMetricsFields[];
extern const int sfntSbitLineMetricsFieldCount;
extern const SfntField sfntBigGlyphMetricsFields[];
extern const int sfntBigGlyphMetricsFieldCount;

SfntStatus SfntExtIntEblc(const uint8_t *bytes, EblcRecord **out, uint32_t length);
SfntStatus SfntIntExtEblc(EblcRecord *record, uint32_t dataVersion, uint8_t **locationData,
                          uint32_t *locationLength, uint8_t **dataData, uint32_t *dataLength);
void SfntFreeEblc(EblcRecord **record);
SfntStatus SfntExtIntEbdt(const uint8_t *bytes, EbdtRecord **out, uint32_t length);
void SfntFreeEbdt(EbdtRecord **record);
SfntStatus SfntEblcFullTableUpdateData(EblcRecord *record, const EbdtRecord *data);

// Format rules
int tteblcMetricsType(int imageFormat);
int tteblcMetricsKind(int metricsType, int strikeFlags);
int tteblcImageMetricsKind(int imageFormat, int strikeFlags);
int tteblcMetricsSize(uint32_t entryFlags);
int tteblcImageFormatMetricsSize(int imageFormat);
uint32_t tteblcImageDataSize(int width, int height, int alignmentCode);

// Lookups: null when not found or without record.
EblcStrike *tteblcFindStrike(EblcRecord *record, uint8_t ppemX, uint8_t ppemY);
EblcGlyphEntry *tteblcFindGlyph(EblcStrike *strike, uint16_t glyph);
EblcGlyphEntry *tteblcFindGlyphInStrike(EblcRecord *record, EblcStrike **strike, uint16_t glyph, uint8_t ppemX,
                                        uint8_t ppemY);

// Status 4 without entry, 10 for a size outside 0..255, else the resize
// status of the dynamic arrays.
SfntStatus ttBitmapAlloc(EblcGlyphEntry *entry, int width, int height);

typedef SfntStatus (*EblcRangeCallback)(void *context, EblcGlyphEntry *first, EblcGlyphEntry *end, int indexFormat,
                                        int imageFormat);
SfntStatus tteblcdtGlyphRangeLoop(EblcStrike *strike, void *context, EblcRangeCallback callback);

// Recomputes the line metrics of a strike that is rebuilt.
void tteblcUpdateLineMetrics(EblcStrike *strike);

// Dynamic array view of the record: the strikes are member 0 of the record,
// a strike's glyph entries its member 0, an entry's edited bitmap (bytes)
// its member 0. A strike that the array grows by starts with bit depth 1,
// horizontal metrics and the rebuild state.
dynArray *tteblcStrikeArrayAccessor(void *record, int index, dynArray *d, int mode);
dynArray *tteblcStrikeAccessor(void *strike, int index, dynArray *d, int mode);
dynArray *tteblcGlyphBitmapAccessor(void *entry, int index, dynArray *d, int mode);
int tteblcCompareGlyphIndex(const void *a, const void *b);
int tteblcCompareStrikeSize(const void *a, const void *b);
