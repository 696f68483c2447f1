#pragma once
// The one table of GSUB/GPOS subtable formats: every (table, lookup type,
// format) that the model holds a record for appears once, with the functions
// that decode, encode and release that record. The lookup decoders, the table
// encoders and the releases dispatch through it instead of switching on
// lookup types each on their own.
#include "layoutmodel.h"
#include "layoutwriter.h"
#include "sfntcursor.h"
#include "sfntstatus.h"

#include <cstddef>
#include <cstdint>

enum LayoutTableKind : uint16_t {
    LAYOUT_GSUB = 1,
    LAYOUT_GPOS = 2,
};

// State of one table decode: the whole table's bytes, so that every offset is
// checked against the table's end, and an element budget that bounds the model
// a table of shared subtables can expand to.
struct LayoutDecodeContext {
    const uint8_t *bytes;
    size_t length;
    uint16_t table; // LayoutTableKind
    uint64_t budget; // array elements still allowed
    // First damage found (truncation, offset past the end, over budget, no
    // memory); unsupported formats are not damage.
    SfntStatus damage;
};

// Decodes the subtable at offset (from the table start) into sub->subtable;
// sub->SubstFormat is already set. The status is the subtable's own (an
// unsupported variant may give one without damage); damage also goes to
// ctx->damage. What was allocated stays in sub for the release.
typedef SfntStatus (*LayoutSubtableDecoder)(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);

// Writes the subtable at pos of the block, its offsets measured from there,
// and returns the position behind it; *status 0 or the failure (7022
// unsupported, 7023 offset overflow, 7002 when the block cannot grow). The
// offsets of its parts are written back into the record.
typedef uint32_t (*LayoutSubtableEncoder)(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status);

// Frees sub->subtable with everything it owns and nulls it.
typedef void (*LayoutSubtableRelease)(SubTableStruct *sub);

// Calls visit for every lookup record (the lookups a context subtable
// applies) that sub holds, in stored order.
typedef void (*LayoutLookupRecordVisit)(void *context, const SequenceLookupRecord *record);
typedef void (*LayoutSubtableLookupRecords)(const SubTableStruct *sub, LayoutLookupRecordVisit visit, void *context);

struct LayoutFormat {
    uint16_t table; // LayoutTableKind
    uint16_t lookupType;
    uint16_t format;
    LayoutSubtableDecoder decode;
    LayoutSubtableEncoder encode; // null: not written (7022)
    LayoutSubtableRelease release;
    LayoutSubtableLookupRecords lookupRecords; // null: the format holds none
};

extern const LayoutFormat kLayoutFormats[];
extern const size_t kLayoutFormatCount;

// The row of (table, lookupType, format), or null.
const LayoutFormat *LayoutFindFormat(uint16_t table, uint16_t lookupType, uint16_t format);

// What the decoder says of a format that has no row, per lookup type: the
// line(s) printed (a %d takes the format) and the subtable's status. A lookup
// type without a row here has no decoder at all.
struct LayoutLookupKind {
    uint16_t table;
    uint16_t lookupType;
    const char *badFormatLine; // null: nothing printed
    SfntStatus badFormatStatus;
};

const LayoutLookupKind *LayoutFindLookupKind(uint16_t table, uint16_t lookupType);

// The parameter group a feature tag selects, scanned as the C library scans
// it ('cv7 ' is character variant 7; 'cv00' and 'ss21' select none).
enum LayoutParamsKind : uint16_t { PARAMS_NONE, PARAMS_CHARACTER_VARIANT, PARAMS_SIZE, PARAMS_STYLISTIC_SET };
LayoutParamsKind LayoutFeatureParamsKind(uint32_t tag);

// The extension lookup type of a table: 9 for GPOS, 7 for GSUB.
inline uint16_t LayoutExtensionType(uint16_t table) { return table == LAYOUT_GPOS ? 9 : 7; }

// ---- Subtable encoders (the format table's encode slots) ----
uint32_t IntExtGposLookupTypeSingleAdjustment(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status);
uint32_t IntExtGposLookupTypePairAdjustment(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status);
uint32_t IntExtGposLookupTypeCursive(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status);
uint32_t IntExtGposLookupTypeMarkToBase(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status);
uint32_t IntExtGposLookupTypeMarkToLigature(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status);
uint32_t IntExtGposLookupTypeContext(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status);
uint32_t IntExtGposChainContextFormat2(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status);
uint32_t IntExtGposChainContextFormat3(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status);
uint32_t IntExtGsubLookupTypeSingle(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status);
uint32_t IntExtGsubLookupTypeMultiple(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status);
uint32_t IntExtGsubLookupTypeAlternate(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status);
uint32_t IntExtGsubLookupTypeLigature(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status);
uint32_t IntExtGsubLookupTypeContext(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status);
uint32_t IntExtGsubLookupTypeChainingContext(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status);
uint32_t IntExtGsubLookupTypeReverseChaining(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status);
// A RawSubtable's bytes as they were read; 7022 without them.
uint32_t IntExtLayoutRawSubtable(LayoutWriter *w, uint32_t pos, SubTableStruct *sub, SfntStatus *status);
