#pragma once
// A pool of distinct zero-terminated strings (glyph and class names), each
// with a string id handed out from 1 in order of first addition, without
// gaps. Strings are compared byte by byte; the pool owns every copy.
#include <cstdint>

// The id that means "none".
constexpr uint32_t SID_NONE = 0xFFFFFFFFu;

struct SidInfo {
    // Offset of the string in pstrings: stays valid when the buffer moves.
    uint32_t position;
    uint32_t sid;
};

struct SidTable {
    char *pstrings;     // all strings back to back, each with its zero byte
    uint32_t lstrings;  // allocated bytes of pstrings
    uint32_t nstrings;  // bytes of pstrings in use
    SidInfo *pSIList;   // sorted part by string, then the unsorted tail
    SidInfo *pSIListR;  // the sorted part by id; null until the first sort
    uint32_t linfos;    // allocated entries of pSIList
    uint32_t ninfos;    // number of strings
    uint32_t nsorted;   // entries in the sorted part
    uint32_t sidnext;   // id of the next new string
};

// A new empty pool, or null when memory runs out.
SidTable *SidTableNew();

// Frees the pool and its strings and nulls the owner's pointer.
void SidTableFree(SidTable **table);

// The string's id, adding the string first when it is absent; SID_NONE for a
// null pool or string or when the copy cannot be stored.
uint32_t SidTableGetSid(SidTable *table, const char *string);

// Adds a string the caller knows to be absent (it keeps its own index of
// the pool's strings) without searching for it first; SID_NONE for a null
// pool or string or when the copy cannot be stored.
uint32_t SidTableAddAbsent(SidTable *table, const char *string);

// The string's id without adding it; SID_NONE when absent.
uint32_t SidTableLookupSid(const SidTable *table, const char *string);

// The pooled string of an id, or ".si.not.defined." for an unknown id. The
// result moves when a string is added: callers that keep it copy it.
const char *SidTableGetString(const SidTable *table, uint32_t sid);

// strcmp of the strings of two ids; an unknown id takes part as
// ".si.not.defined.".
int SidTableCompare(const SidTable *table, uint32_t a, uint32_t b);

// Number of strings (ids 1 to this count), 0 for null.
uint32_t SidTableCount(const SidTable *table);

// Brings every entry into the sorted part and rebuilds the list by id.
void SidTableSort(SidTable *table);

// Prints the pool on standard output.
void SidTableDump(const SidTable *table);
