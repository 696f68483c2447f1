#pragma once
// Glyph classes of a parsed statement list: class elements (single glyphs,
// ranges, class references), their expansion into glyphs, the enumeration of
// glyph-name ranges, and class definitions written back as feature text.
#include "pedcontext.h"
#include "pedqueries.h"

#include <cstdint>

struct SidTable;

// Status codes of expansion; a caller's non-zero callback result comes back
// increased by PED_CALLBACK_BASE.
enum : int {
    PED_CLASS_OK = 0,
    PED_CLASS_NO_MEMORY = 1,
    PED_CLASS_UNDEFINED = 100,
    PED_CLASS_BAD_RANGE = 101,
    PED_CLASS_TOO_DEEP = 102,
    PED_CALLBACK_BASE = 10000,
};

constexpr int PED_CLASS_MAX_DEPTH = 32;

struct PedGlyphRef {
    int32_t isCid;
    int32_t first; // a glyph (CID or name id), -1 for a class reference
    int32_t last;  // -1 single glyph; range end; class name id of a reference
};

// An element list: count and elements (zovmalloc blocks).
struct PedGlyphRefList {
    uint32_t count;
    PedGlyphRef *items;
};

struct PedClassDef {
    int32_t sid;
    PedGlyphRefList elements;
};

struct PedClassDefList {
    uint32_t count;
    PedClassDef *items;
};

typedef int (*PedGlyphCallback)(void *argument, int32_t glyph);
typedef int (*PedGlyphRefCallback)(void *out, const PedGlyphRef *ref);

bool pedStatementGlyphRef(PedGlyphRef *ref, const PedStatementList *statements, int index);
bool pedClassElementFilter(const PedStatementList *statements, const void *argument, int index);
bool pedClassAssignFilter(const PedStatementList *statements, const void *argument, int index);

int pedCollectClassRefs(const PedStatementList *statements, int index, void *out, PedGlyphRefCallback callback);
int pedClassRefs(const PedStatementList *statements, int index, PedGlyphRefList **list);
void pedGlyphRefListFree(PedGlyphRefList **list);

int pedExpandRange(SidTable *sids, int32_t first, int32_t last, void *argument, PedGlyphCallback callback);
int pedExpandGlyphRef(const PedStatementList *statements, PedIndexSource *source, SidTable *sids,
                      const PedGlyphRef *ref, void *argument, PedGlyphCallback callback, int depth);
int pedExpandClass(const PedStatementList *statements, PedIndexSource *source, SidTable *sids, int32_t classId,
                   void *argument, PedGlyphCallback callback, int depth);
int pedExpandClassByName(const PedStatementList *statements, PedIndexSource *source, SidTable *sids,
                         const char *name, void *argument, PedGlyphCallback callback);
int pedExpandStatement(const PedStatementList *statements, PedIndexSource *source, SidTable *sids, int index,
                       void *argument, PedGlyphCallback callback);
int pedCheckGlyphRef(const PedStatementList *statements, PedIndexSource *source, SidTable *sids,
                     const PedGlyphRef *ref);
int pedGlyphIndexInClass(const PedStatementList *statements, PedIndexSource *source, SidTable *sids,
                         int32_t classId, int32_t glyph);

int pedCollectClassDefs(const PedStatementList *statements, PedIndexSource *source, PedClassDefList **list);
void pedClassDefListFree(PedClassDefList **list);

int pedWriteGlyphRef(const SidTable *sids, const char *cidFormat, const PedGlyphRef *ref, PedTextBuffer *buffer);
int pedWriteClassDef(const SidTable *sids, const char *cidFormat, int cidMode, int32_t classId,
                     const PedGlyphRefList *elements, PedTextBuffer *buffer);
int pedWriteClassDefs(const SidTable *sids, const char *cidFormat, int cidMode, const PedClassDefList *list,
                      PedTextBuffer *buffer);
PedTextSlice pedInsertionPoint(PedTextBuffer *buffer, const PedStatementList *statements, PedIndexSource *source);
void pedPrintClasses(const PedStatementList *statements, const SidTable *sids);
