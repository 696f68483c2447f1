/*
 * Declares the data that passes from statements to lists and on to runs, with the functions for
 * each step. Lists and runs own malloc blocks and are released through their free functions, which
 * also null the caller's pointer. Records identify a pair by flags and sides together, and the
 * sort order built on these is what searching and run building depend on.
 */
#pragma once
// Pair-positioning rules of a parsed statement list as records: extraction,
// union, intersection, value synchronisation, filtering by size, output as a
// block of "pos" rules, and runs shaped like class pair subtables.
#include "pedclasses.h"
#include "pedcontext.h"
#include "pedqueries.h"

#include <cstdint>

struct SidTable;

// The bits combine: 6 is a pair of two classes, 5 a first class followed by a CID. The class bits
// decide how each side is read, and PED_PAIR_CID then applies to sides that are not classes.
enum : int32_t {
    PED_PAIR_CID = 1,
    PED_PAIR_SECOND_CLASS = 2,
    PED_PAIR_FIRST_CLASS = 4,
};

// A side holds a CID, a glyph name id or a class name id, depending on the flags; -1 means no
// usable side.
struct PedPairRecord {
    int32_t flags; // -1 fresh
    int32_t first;
    int32_t second;
    int16_t xPlacement;
    int16_t yPlacement;
    int16_t xAdvance;
    int16_t yAdvance;
};

// Must start zeroed or with a malloc block, as appending reallocates the items.
struct PedPairList {
    uint32_t count;
    PedPairRecord *items;
};

// In a run whose flags mark a side as a class, that side's field holds the class number within the
// run, not a glyph.
struct PedPairValue {
    uint16_t firstGlyph;
    int16_t values[4]; // xPlacement, yPlacement, xAdvance, yAdvance
    uint16_t secondGlyph;
};

struct PedClassEntry {
    uint16_t count;
    uint16_t *glyphs;
};

// The flags are shared by all pairs of the run. Class numbers in the pairs index the entry arrays
// of this same run, so they mean nothing in another run.
struct PedPairRun {
    int32_t flags;
    uint32_t pairCount;
    PedPairValue *pairs;
    uint16_t firstClassCount; // entry 0: the coverage
    PedClassEntry *firstClasses;
    uint16_t secondClassCount; // entry 0 stays empty
    PedClassEntry *secondClasses;
};

struct PedPairRunList {
    uint32_t count;
    PedPairRun *items;
};

// The record is a temporary of the collecting function, so a callback must copy what it wants to
// keep. A non-zero result stops the collection.
typedef int (*PedPairCallback)(void *out, const PedPairRecord *record);

PedPairRecord pedFreshPair();
bool pedIsSimplePair(const PedStatementList *statements, int index);
void pedPairFromStatements(PedPairRecord *record, const PedStatementList *statements, int index, bool vertical);
int pedCollectPairs(const PedStatementList *statements, int index, bool vertical, void *out, PedPairCallback callback);
int pedCollectPairsOfSource(const PedStatementList *statements, const PedIndexSource *source, bool vertical,
                            void *out, PedPairCallback callback);
int pedPairList(const PedStatementList *statements, int index, bool vertical, PedPairList **list);
int pedPairListOfSelection(const PedStatementList *statements, const SidTable *sids, const PedIndexSource *source,
                           bool vertical, int order, PedPairList **list);
void pedPairListFree(PedPairList **list);
int pedPairListAppend(PedPairList *list, const PedPairRecord *record);

int pedComparePairs(const SidTable *sids, const PedPairRecord *a, const PedPairRecord *b);
void pedSortPairs(const SidTable *sids, PedPairList *list, bool unique);

int pedFindPair(const PedPairList *list, const PedStatementList *statements, PedIndexSource *source, SidTable *sids,
                int32_t glyph1, int32_t glyph2);
int pedSyncPairValues(const SidTable *sids, PedPairList *list, int start, int count, const PedPairList *reference);
int pedCombinePairs(const SidTable *sids, PedPairList *a, int aStart, int aCount, PedPairList *b, int bStart,
                    int bCount, int operation, int kind, PedPairList *result, int *changed);
int pedFilterPairs(PedPairList *list, int start, int count, int minimum, int maximum, bool vertical);

bool pedPairValuesEqual(const PedPairRecord *a, const PedPairRecord *b);
bool pedPairValuesZero(const PedPairRecord *a);
void pedPairValuesCopy(PedPairRecord *to, const PedPairRecord *from);
void pedPairValuesClear(PedPairRecord *a);

int pedWritePairLookup(const SidTable *sids, int kind, int32_t nameId, int lookupflag, const PedPairList *list,
                       PedTextBuffer *buffer);

int pedBuildPairRuns(const PedPairList *pairs, const PedStatementList *statements, PedIndexSource *source,
                     SidTable *sids, PedPairRunList **runs);
void pedPairRunListFree(PedPairRunList **runs);
void pedSinglePairRunList(PedPairRunList *list, PedPairRun *run, PedPairValue *entry, const PedPairRecord *record);
void pedDumpPairRuns(const PedPairRunList *runs);
