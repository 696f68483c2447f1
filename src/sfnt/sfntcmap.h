#pragma once
// Codec of the 'cmap' table. Every subtable becomes a plain list of
// mappings (code, selector, glyph); the encoder chooses the layout of each
// format itself. A second, listing decoder keeps each subtable in its own
// layout. Also: the subtable choice and lookups, the variation-sequence file
// reader and the conversion of mappings into a code list.
#include "sfntstatus.h"
#include "uclist.h"

#include <cstdint>

// The selector of every mapping outside format 14; only takes part in sorting.
const uint32_t kCmapPlainSelector = 0xE0100;
// In format 14: the glyph of the base subtable is meant.
const uint16_t kCmapDefaultGlyph = 0xFFFF;

struct CmapMapping {
    uint32_t code;
    uint32_t selector;
    uint16_t glyph;
    uint16_t unused;
};

struct CmapMappingList {
    uint32_t count;
    uint32_t capacity;
    CmapMapping *entries;
};

struct CmapSubtable {
    uint16_t platformID;
    uint16_t encodingID;
    uint16_t format;
    uint32_t language;
    uint32_t length;
    // Formats 8, 10 and unknown ones: the bytes after the header, unparsed,
    // rawLength of them.
    uint8_t *raw;
    uint32_t rawLength;
    CmapMappingList mappings;
};

struct CmapTable {
    int16_t version;
    uint16_t numTables;
    uint32_t glyphLimit;
    CmapSubtable *subtables;
};

struct CmapUvsRange {
    uint32_t startUnicodeValue;
    uint8_t additionalCount;
};

struct CmapUvsMapping {
    uint32_t unicodeValue;
    uint16_t glyphID;
};

struct CmapVarSelectorRecord {
    uint32_t varSelector;
    uint32_t defaultUVSOffset;
    uint32_t nonDefaultUVSOffset;
    uint32_t numUnicodeValueRanges;
    CmapUvsRange *ranges;
    uint32_t numUVSMappings;
    CmapUvsMapping *uvsMappings;
};

struct CmapRawSubtable {
    uint16_t platformID;
    uint16_t encodingID;
    uint16_t format;
    uint16_t language16;
    uint16_t length16;
    uint32_t length;
    uint32_t language;
    uint32_t numGroups;
    uint32_t numVarSelectorRecords;
    CmapVarSelectorRecord *varSelectorRecords;
    // Format 0: 256 bytes; 2, 4, 6: 16-bit words in host order; 12, 13: groups
    // of three 32-bit words in host order; other formats: the bytes after
    // their header as read. dataLength bytes.
    uint8_t *data;
    uint32_t dataLength;
};

struct CmapRawTable {
    uint16_t version;
    uint16_t numTables;
    CmapRawSubtable *subtables;
};

// Decodes a table of length bytes: 0, 8001 (mappings to glyphs above 65534
// left out), 7002, or 7006 for malformed data (*out null then).
SfntStatus SfntExtIntCmap(const uint8_t *bytes, CmapTable **out, uint32_t length);
// Encodes into a zero-padded buffer of a multiple of 4 bytes; *length is the
// unpadded length. 7023 when a length or offset does not fit its 16-bit
// field (the cause names the subtable), 7006 for an opaque subtable shorter
// than its format's minimum.
SfntStatus SfntIntExtCmap(const CmapTable *table, uint8_t **data, uint32_t *length);
void SfntFreeCmap(CmapTable **table);
void SfntFreeCmapSubtableLists(CmapTable *table);
SfntStatus SfntCmapSubtblLength(const CmapTable *table, int index, uint32_t *length);

// The listing decoder; every count and offset is checked against length.
// Both decoders refuse (7006) format 14 records whose ranges and mappings,
// shared lists counted for each record, outnumber the subtable's bytes.
// After a failure the caller frees the partly filled record.
SfntStatus SfntExtIntCmapSubtables(const uint8_t *bytes, uint32_t length, CmapRawTable **out);
void SfntFreeCmapSubtables(CmapRawTable **table);

bool SfntIsUnicodeEncoding(uint16_t platformID, uint16_t encodingID);
bool SfntCmapIsUnicodeSubtable(const CmapTable *table, int index);
int SfntCmapFindUcs4Subtable(const CmapTable *table);
int SfntCmapFindUnicodeSubtable(const CmapTable *table);
int SfntCmapFindBestUnicodeSubtable(const CmapTable *table);
int SfntCmapFindUvsSubtable(const CmapTable *table);
int SfntCmapFindUvsBase(const CmapTable *table, int index);
uint16_t SfntCmapLookupCode(const CmapTable *table, int index, uint32_t code);
void SfntCmapMapCodes(const CmapTable *table, const uint32_t *codes, int32_t *glyphs, int n);
int SfntCmapFormatCodeType(uint16_t format);
int SfntCmapFormatVariationType(uint16_t format);

// Sorts, masks and drops mappings as the encoder of that format would.
void SfntCmapNormalizeMappings(CmapMappingList *list, uint32_t glyphLimit, uint16_t format);
// A copy with capacity = count; 7002 when out of memory.
SfntStatus SfntCmapCopyMappings(const CmapMappingList *from, CmapMappingList *to);

void ttcmapUvsFreeCodeGidList(CmapMappingList *list);
int ttcmapUvsFindCode(uint32_t code, uint32_t n, const CmapMapping *entries);
int ttcmapUvsFindSelector(uint32_t selector, uint32_t n, const CmapMapping *entries);
int ttcmapUvsFindCodeSelector(uint32_t code, uint32_t selector, uint32_t n, const CmapMapping *entries);
int ttcmapUvsFindCodeGid(uint32_t code, uint32_t glyph, uint32_t n, const CmapMapping *entries);
int ttcmapUvsFindSelectorGid(uint32_t selector, uint32_t glyph, uint32_t n, const CmapMapping *entries);
int ttcmapUvsFindCodeSelectorGid(uint32_t code, uint32_t selector, uint32_t glyph, uint32_t n,
                                 const CmapMapping *entries);
int ttcmapUvsFindGidFrom(uint32_t glyph, uint32_t n, const CmapMapping *entries, int start);

// Reads a variation-sequence description file; 0 also when the file cannot
// be opened or lines are skipped, 7002 when the list cannot be allocated.
SfntStatus ttcmapUvsAllocCodeGidList(const char *path, const uclList *cids, const uclList *names,
                                     CmapMappingList *out);
// The same; *skipped (when not null) counts the lines that are neither blank
// nor comments and give no sequence: they do not parse, or name a CID or
// glyph that is not in the lists.
SfntStatus ttcmapUvsReadCodeGidList(const char *path, const uclList *cids, const uclList *names,
                                    CmapMappingList *out, uint32_t *skipped);

// 0; 3 without list or mappings, 1 when the list cannot be resized, 2 when
// an entry cannot be reached.
int uclCmapFill(uclList *list, const CmapMappingList *mappings, uint16_t format);
// A new code list (uclFree) filled by uclCmapFill; null on failure, with
// *status 1 when no list could be had, else the status of the fill.
uclList *uclCmapList(const CmapMappingList *mappings, uint16_t format, int *status);
