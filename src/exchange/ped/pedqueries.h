#pragma once
// Selections and searches over a parsed statement list (postfix order: a
// construct's parts lie before it, inside its slice): lists of statement
// indexes behind a small source interface, filters by statement type, the
// enclosing block of a statement, the features that use a lookup, and a
// structural comparison of two statements.
#include "pedcontext.h"

#include <cstdint>

struct PedIndexSource {
    void *owner;
    int (*push)(void *owner, int32_t index);
    void (*reset)(void *owner);
    int (*count)(void *owner);
    int32_t (*at)(void *owner, int position);
};

constexpr int PED_INDEX_INLINE = 1024;

struct PedIndexList {
    int32_t *begin;
    int32_t *capacityEnd;
    int32_t *next;
    int32_t inlineSlots[PED_INDEX_INLINE];
    // The overflow block (count entries allocated), null while inline.
    uint32_t overflowCount;
    int32_t *overflow;
    PedIndexSource source;
};

typedef bool (*PedStatementFilter)(const PedStatementList *statements, const void *argument, int index);

void pedIndexListInit(PedIndexList *list);
void pedIndexListClear(PedIndexList *list);
int pedIndexListPush(PedIndexList *list, int32_t index);
int pedIndexListCount(const PedIndexList *list);
int32_t pedIndexListAt(const PedIndexList *list, int position);
uint32_t pedIndexListCapacity(const PedIndexList *list);

void pedIndexSourceNull(PedIndexSource *source);
bool pedIndexSourceValid(const PedIndexSource *source);
int32_t pedIndexSourceFirst(const PedIndexSource *source);
int32_t pedIndexSourceLast(const PedIndexSource *source);
int pedIndexSourcePrint(const PedIndexSource *source);

uint32_t pedStatementCount(const PedStatementList *list);
const PedStatement *pedStatementAt(const PedStatementList *list, int index);
// The first part of a statement: walk back while the slices lie inside.
int pedFirstPart(const PedStatementList *statements, int index);

int pedFindPosition(const PedStatementList *statements, const PedIndexSource *source, const void *argument,
                    PedStatementFilter filter, int from);
int pedFind(const PedStatementList *statements, const PedIndexSource *source, const void *argument,
            PedStatementFilter filter, int from);
int pedFindIndex(const PedStatementList *statements, const PedIndexSource *source, const void *argument,
                 PedStatementFilter filter, int from);
int pedCollect(const PedStatementList *statements, const PedIndexSource *source, const void *argument,
               PedStatementFilter filter, PedIndexSource *out);
int pedCollectParts(const PedStatementList *statements, int index, const void *argument, PedStatementFilter filter,
                    bool inclusive, PedIndexSource *out);
int pedFindEnclosing(const PedStatementList *statements, int index, const void *argument, PedStatementFilter filter,
                     bool inclusive);
int pedCollectLookupUses(const PedStatementList *statements, int index, PedIndexSource *out);
int pedCollectFeatures(const PedStatementList *statements, int index, PedIndexSource *out);
int pedCompareStatements(const PedStatementList *statements, int a, int b);

// Filters; arguments as their comments say.
bool pedNeverFilter(const PedStatementList *, const void *, int);
bool pedScriptTagFilter(const PedStatementList *statements, const void *, int index);
bool pedLanguageTagFilter(const PedStatementList *statements, const void *, int index);
bool pedFeatureFilter(const PedStatementList *statements, const void *sid, int index); // const int32_t *
bool pedLookupBlockFilter(const PedStatementList *statements, const void *, int index);
bool pedTopLevelBlockFilter(const PedStatementList *statements, const void *, int index);
bool pedBlockFilter(const PedStatementList *statements, const void *, int index);
bool pedLookupFlagFilter(const PedStatementList *statements, const void *, int index);
bool pedLookupOrLanguageFilter(const PedStatementList *statements, const void *sid, int index);
bool pedLanguageSystemFilter(const PedStatementList *statements, const void *pair, int index); // const int32_t[2]
bool pedNameFilter(const PedStatementList *statements, const void *sid, int index);
// The argument is the index (const int32_t *) of the statement to compare with.
bool pedEqualStatementFilter(const PedStatementList *statements, const void *argument, int index);
bool pedSameIndexFilter(const PedStatementList *statements, const void *index, int at); // const int32_t *
