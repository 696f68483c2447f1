#pragma once
// The feature context: source texts, a stack of reader states and the SID
// strings, and the statements that a parse hands to a caller's sink, in
// postfix order (a construct's parts before the construct).
#include "pedtext.h"

#include <cstdint>

struct SidTable;
struct PedContext;
struct PedSavedLexState;

enum PedStatementType : int32_t {
    PED_NONE = 0,
    PED_INCLUDE = 1,
    PED_TABLE = 2,
    PED_FEATURE = 3,
    PED_STANDALONE_LOOKUP = 4,
    PED_FEATURE_LOOKUP = 5,
    PED_USE_LOOKUP = 6,
    PED_LANGUAGESYSTEM = 7,
    PED_CLASS_ASSIGN = 8,
    PED_MARK_STATEMENT = 9,
    PED_SUBSTITUTION = 10,
    PED_SUBSTITUTE_BY = 11,
    PED_ALTERNATE = 12,
    PED_REVERSE = 13,
    PED_POSITIONING = 14,
    PED_SINGLE_POS = 15,
    PED_PAIR_POS = 16,
    PED_GLYPH = 17,
    PED_GLYPH_CLASS = 18,
    PED_CLASS_REFERENCE = 19,
    PED_RANGE = 20,
    PED_VALUE_RECORD_A = 21,
    PED_VALUE_RECORD_B = 22,
    PED_METRIC = 23,
    PED_TAG = 24,
    PED_LOOKUPFLAG = 25,
    PED_SCRIPT = 26,
    PED_LANGUAGE = 27,
    PED_STATEMENT = 28,
};

struct PedStatement {
    int32_t type;
    int32_t value;
    int32_t sid;  // -1 when none
    uint32_t pos;
    uint32_t size;
    PedTextBuffer *pstr;
};

struct PedStatementList {
    uint32_t count;
    PedStatement *items;
    // Room for this many: a parse appends tens of thousands of statements,
    // and growing by one element each time would copy the list as often.
    uint32_t capacity;
};

typedef int (*PedStatementSink)(void *owner, const PedStatement *statement);

struct PedState {
    uint32_t flags;
    void *owner;
    PedStatementSink sink;
    PedTextSlice rdSource;
    uint32_t rdPosition;
    int32_t tagReturnMode;
    int32_t incReturnMode;
    uint32_t incStart;
    int32_t value;
    int32_t stmtSid;
    PedSavedLexState *saved;
};

struct PedFile {
    int32_t sid;
    PedTextBuffer *text;
};

struct PedContext {
    PedState *current;
    uint32_t stateCount;
    PedState *states;
    uint32_t fileCount;
    PedFile *files;
    SidTable *sids;
    // Names already interned, by hash: the SID table searches its unsorted
    // tail linearly, and a parse interns a name for nearly every glyph.
    struct PedNameCache *names;
};

struct PedHooks {
    void (*setFlagsHook)(PedContext *, uint32_t bits);
    void (*clearFlagsHook)(PedContext *, uint32_t bits);
    int (*getIncReturnModeHook)(PedContext *);
    int (*getTagReturnModeHook)(PedContext *);
    void (*includeHook)(PedContext *, int mode, uint32_t offset);
    void (*setTagReturnModeHook)(PedContext *, int mode);
    void (*numberHook)(PedContext *, int32_t number);
    void (*nameHook)(PedContext *, const char *text);
    void (*spanHook)(PedContext *, int kind, uint32_t offset, uint32_t length);
};

// The table whose entries act on the current state as described above.
const PedHooks *pedStandardHooks();

PedContext *pedContextNew();
void pedContextFree(PedContext **context);
void pedContextSortNames(PedContext *context);
SidTable *pedContextSids(const PedContext *context);
uint32_t pedContextFileCount(const PedContext *context);

int pedAddFile(PedContext *context, const char *path);
int pedAddText(PedContext *context, const char *name, const void *data, uint32_t length);
const char *pedFileName(const PedContext *context, int index);
PedTextBuffer *pedFileText(const PedContext *context, int index);

int pedPushState(PedContext *context);
int pedPopState(PedContext *context);

int pedAppendStatement(void *list, const PedStatement *statement);
void pedStatementListRelease(PedStatementList *list);
void pedSortStatements(PedStatementList *list);
int pedFindStatementBySlice(const PedStatementList *list, const PedTextSlice *slice);
const char *pedStatementTypeName(int type);
bool pedIsPositioningType(int type);

void pedContextDump(const PedContext *context);
void pedDumpStates(const PedContext *context);
void pedDumpFiles(const PedContext *context);
void pedDumpStatements(const SidTable *sids, const PedStatementList *list);

// The process-wide parse state: the context the hooks act on while a parse
// runs, and the active hook table (a copy made when the hooks are installed).
PedContext *pedCurrentContext();
void pedSetCurrentContext(PedContext *context);
const PedHooks *pedActiveHooks();
void pedSetActiveHooks(const PedHooks *table);
