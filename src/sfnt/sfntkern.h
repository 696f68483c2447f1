#pragma once
// Codec of the 'kern' table, both layouts: version 0 (OpenType: 16-bit
// version and count, 6-byte subtable headers) and version 1 (Apple: 32-bit
// version and count, 8-byte subtable headers). Format 0 bodies (sorted pairs)
// are held in host byte order; Apple format 1 (state table) and format 2
// (class table) bodies part by part in host order; any other body as read.
// The decoder takes the table length and refuses (7006) a table whose counts,
// lengths or offsets point outside it. Everything goes back with the C free,
// through SfntFreeKern.
#include "sfntstatus.h"

#include <cstdint>

struct KernPair {
    uint16_t left;
    uint16_t right;
    int16_t value;
};

// The first 8 bytes of a format 0 body; the pairs follow.
struct KernFormat0Header {
    uint16_t nPairs;
    uint16_t searchRange;
    uint16_t entrySelector;
    uint16_t rangeShift;
};

struct KernSubtable {
    uint16_t version;    // table version 0: the subtable's version; 1: 0
    uint32_t length;     // header included, as read or as set
    uint16_t format;     // version 0: coverage high byte; version 1: low byte
    uint16_t coverage;   // as in the file
    uint16_t tupleIndex; // version 1 only
    uint8_t *data;       // the body behind the header, KernSubtableDataSize bytes
};

struct KernTable {
    uint16_t version;    // 0 or 1 (high half of the Apple 32-bit version)
    uint16_t versionLow; // version 1: low half of the 32-bit version
    uint32_t nTables;
    KernSubtable *subtables; // nTables entries
};

// Header bytes of a subtable in a table of this version.
inline uint32_t KernSubtableHeaderSize(uint16_t tableVersion) { return tableVersion == 1 ? 8u : 6u; }

// Bytes of a format 0 body with n pairs.
inline uint32_t KernFormat0DataSize(uint32_t nPairs) { return 8u + 6u * nPairs; }

// The length written for a format 0 subtable with n pairs: header and body,
// for version 1 also the terminating entry (0xFFFF, 0xFFFF, 0).
inline uint64_t KernFormat0Length(uint16_t tableVersion, uint32_t nPairs)
{
    return uint64_t(KernSubtableHeaderSize(tableVersion)) + KernFormat0DataSize(nPairs) + (tableVersion == 1 ? 6 : 0);
}

// Format 0: the pair data, sized by the pair count (a version 1 subtable's
// terminating entry is not part of it). Other formats: length less the
// header, 0 for a length smaller than the header.
uint32_t KernSubtableDataSize(const KernSubtable *subtable, uint16_t tableVersion);

// The coverage word with its format byte taken from format (version 0: the
// high byte, version 1: the low byte).
uint16_t SfntKernCoverageOf(const KernSubtable *subtable, uint16_t tableVersion);

// The format 0 search words and pairs inside a subtable's data; null for
// another format or no data.
KernFormat0Header *SfntKernFormat0(const KernSubtable *subtable);
KernPair *SfntKernPairs(const KernSubtable *subtable);

// nPairs = n and the binary-search words recomputed from it (entrySelector
// 65535 when n is 0).
void SfntKernSetSearchWords(KernFormat0Header *header, uint16_t n);

SfntStatus SfntExtIntKern(const uint8_t *bytes, uint32_t length, KernTable **out);
// 7006 for another version or an inconsistent record; 7023 for a version 0
// subtable length or count that does not fit its 16-bit field (a format 0
// subtable of more than 10920 pairs): refused, never written wrapped.
SfntStatus SfntIntExtKern(const KernTable *table, uint8_t **data, uint32_t *length);
void SfntFreeKern(KernTable **table);

// qsort comparators: pairs by left, then right; subtables of a version 0
// table by the coverage low byte, then format; of a version 1 table by the
// coverage high byte, then format.
int SfntKernPairCompare(const void *a, const void *b);
int SfntKernSubtableCompareV0(const void *a, const void *b);
int SfntKernSubtableCompareV1(const void *a, const void *b);
// The same orders under the names the subtable sort knows them by: the
// class word is a subtable's coverage and the word stored before it is its
// format; Low orders by the coverage low byte (V0), High by its high byte (V1).
int SfntKernPairCompareLow(const void *a, const void *b);
int SfntKernPairCompareHigh(const void *a, const void *b);

// Whether two subtables compare equal and also hold the same tuple index and
// the same body bytes.
bool SfntKernSubtablesEqual(const KernSubtable *a, const KernSubtable *b, uint16_t tableVersion);
