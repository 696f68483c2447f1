/*
 * Holds the working data of a feature-file parse: the source texts, a table of name ids, and a
 * stack of parse states, each paired with a saved lexer state. The standard hooks act on the top
 * state of the context passed to them and do nothing, or answer 0, when there is none. Value, name
 * and include position gather in that state until the span hook turns them into one statement,
 * hands it to the state's sink and clears value and name, so those hooks must run before span.
 * Statement lists live outside the context and hold positions into its text buffers, not copies of
 * the text.
 */
#include "pedcontext.h"

#include "dynarray.h"
#include "pedlexer.h"
#include "sidtable.h"

#include <cstdlib>
#include <cstring>

namespace {

// Plain process-wide variables without locking, so all threads share one current context and one
// active hook table.
PedContext *g_current = nullptr;
PedHooks g_hooks{};
bool g_haveHooks = false;

// Tells the dynArray calls where the count and storage of the state stack lie. A context offers a
// single list through this accessor, so callers pass index 0 and any other index yields null.
dynArray *stateItems(void *owner, int index, dynArray *d, int mode)
{
    auto *c = static_cast<PedContext *>(owner);
    return index == 0 ? dynArrayMember(&c->stateCount, &c->states, d, mode, nullptr, nullptr, nullptr) : nullptr;
}

dynArray *fileItems(void *owner, int index, dynArray *d, int mode)
{
    auto *c = static_cast<PedContext *>(owner);
    return index == 0 ? dynArrayMember(&c->fileCount, &c->files, d, mode, nullptr, nullptr, nullptr) : nullptr;
}

// Orders statements by their text slice, then by type, then by sid. The value takes no part, so
// two statements that differ only in value compare equal.
int compareStatements(const void *a, const void *b)
{
    const auto *x = static_cast<const PedStatement *>(a);
    const auto *y = static_cast<const PedStatement *>(b);
    const PedTextSlice sx{x->pos, x->size, x->pstr}, sy{y->pos, y->size, y->pstr};
    if (int c = pedSliceCompare(&sx, &sy))
        return c;
    if (x->type != y->type)
        return x->type < y->type ? -1 : 1;
    return x->sid < y->sid ? -1 : x->sid > y->sid;
}

dynArray *statementItems(void *owner, int index, dynArray *d, int mode)
{
    auto *l = static_cast<PedStatementList *>(owner);
    return index == 0 ? dynArrayMember(&l->count, &l->items, d, mode, nullptr, compareStatements, nullptr)
                      : nullptr;
}

PedState *state(PedContext *c) { return c ? c->current : nullptr; }

} // namespace

// Open-addressed hash table with linear probing from name to sid. Entries are never removed, so a
// probe may stop at the first free slot. At least one slot must stay free or a probe for a new
// name would not end; sidOf grows the table once it is half full.
struct PedNameCache {
    // The text is the pool's own copy, by its offset (which stays valid when
    // the pool's buffer moves): no copy of each name to make and free.
    struct Entry {
        // Kept in full so that growing can place the entry anew without reading its string again.
        uint32_t hash;
        uint32_t sidPlusOne;  // 0 for a free slot
        uint32_t position;
        uint32_t length;
    };
    uint32_t capacity;  // a power of two
    // Number of filled slots. sidOf compares it with the SID table's count to learn whether the
    // table holds names the cache has not seen.
    uint32_t used;
    Entry *entries;
};

namespace {

// Eight bytes at a time: hashing byte by byte cost more than the probe.
uint32_t hashOf(const char *s, size_t n)
{
    uint64_t h = uint64_t(n) * 0x9E3779B97F4A7C15ull;
    for (; n >= 8; s += 8, n -= 8) {
        uint64_t w;
        memcpy(&w, s, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    // The tail of fewer than eight bytes. An 11-byte name goes through the loop above once and
    // leaves 3 bytes, packed here into bits 0 to 23 of the last word.
    if (n) {
        // Byte by byte: a copy of a variable length into the word stalls its load.
        uint64_t w = 0;
        for (size_t i = 0; i < n; ++i)
            w |= uint64_t(uint8_t(s[i])) << (8 * i);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    h *= 0xC4CEB9FE1A85EC53ull;
    return uint32_t(h >> 32);
}

void freeNames(PedNameCache **cache)
{
    if (!cache || !*cache)
        return;
    free((*cache)->entries);
    free(*cache);
    *cache = nullptr;
}

// Doubles the table, or starts it at 1024 slots. The new array is filled before the old one is
// freed, so a failed allocation returns false with the cache still usable as it was.
bool growNames(PedNameCache *cache)
{
    const uint32_t room = cache->capacity ? cache->capacity * 2 : 1024;
    // Zeroed memory matters here: sidPlusOne 0 is what marks a slot as free.
    auto *entries = static_cast<PedNameCache::Entry *>(calloc(room, sizeof(PedNameCache::Entry)));
    if (!entries)
        return false;
    for (uint32_t i = 0; i < cache->capacity; ++i) {
        const PedNameCache::Entry &e = cache->entries[i];
        if (!e.sidPlusOne)
            continue;
        // The power-of-two size lets a mask stand in for the remainder. Entries are already
        // distinct, so finding a free slot is enough and no names are compared.
        uint32_t k = e.hash & (room - 1);
        while (entries[k].sidPlusOne)
            k = (k + 1) & (room - 1);
        entries[k] = e;
    }
    free(cache->entries);
    cache->entries = entries;
    cache->capacity = room;
    return true;
}

// The id of a name, through the cache; the SID table stays the one owner of ids.
int32_t sidOf(PedContext *c, const char *text)
{
    if (!c->names)
        c->names = static_cast<PedNameCache *>(calloc(1, sizeof(PedNameCache)));
    PedNameCache *cache = c->names;
    // A fresh cache has used 0 and capacity 0, so this test also makes the first allocation. With
    // 1024 slots it grows at 512 names, before the probe, because growing moves the slots. When
    // memory runs out the SID table is asked directly and the name stays uncached.
    if (!cache || (cache->used * 2 >= cache->capacity && !growNames(cache)))
        return int32_t(SidTableGetSid(c->sids, text));
    const size_t length = strlen(text);
    if (length >= UINT32_MAX)
        return int32_t(SidTableGetSid(c->sids, text));
    const uint32_t h = hashOf(text, length);
    uint32_t k = h & (cache->capacity - 1);
    const SidTable *pool = c->sids;
    // Ends with k at the free slot where the name belongs. The insertion below reuses k, so
    // nothing in between may grow or fill the cache.
    for (; cache->entries[k].sidPlusOne; k = (k + 1) & (cache->capacity - 1)) {
        const PedNameCache::Entry &e = cache->entries[k];
        if (e.hash == h && e.length == length && memcmp(pool->pstrings + e.position, text, length) == 0)
            return int32_t(e.sidPlusOne - 1);
    }
    // Names reach the pool only through here, so one the cache lacks is new
    // to the pool as well (a caller may add names of its own, hence the look-up then).
    const bool onlyHere = SidTableCount(c->sids) == cache->used;
    // When the counts agree, the failed probe already proves the name absent and the table's own
    // search can be skipped. Otherwise the table must search, or a name it already holds would get
    // a second id.
    const uint32_t sid = onlyHere ? SidTableAddAbsent(c->sids, text) : SidTableGetSid(c->sids, text);
    if (sid == SID_NONE)
        return -1;
    // A name just added is the pool's last string.
    const char *stored = onlyHere && pool->nstrings > length ? pool->pstrings + (pool->nstrings - length - 1)
                                                             : SidTableGetString(c->sids, sid);
    // Only a string inside the pool can be kept as an offset; for any other the sid is still
    // returned, just not cached. In the line above, a pool of 20 bytes ending in a new 4-letter
    // name gives 20 - 4 - 1 = 15 as its start, with the terminator at 19.
    if (stored >= pool->pstrings && stored < pool->pstrings + pool->nstrings) {
        cache->entries[k] = {h, sid + 1, uint32_t(stored - pool->pstrings), uint32_t(length)};
        ++cache->used;
    }
    return int32_t(sid);
}

void setFlags(PedContext *c, uint32_t bits)
{
    if (PedState *s = state(c))
        s->flags |= bits;
}
void clearFlags(PedContext *c, uint32_t bits)
{
    if (PedState *s = state(c))
        s->flags &= ~bits;
}
int incReturnMode(PedContext *c) { return state(c) ? state(c)->incReturnMode : 0; }
int tagReturnMode(PedContext *c) { return state(c) ? state(c)->tagReturnMode : 0; }
// The offset is where the include keyword starts; span later stretches the statement back to it.
void include(PedContext *c, int mode, uint32_t offset)
{
    if (PedState *s = state(c)) {
        s->incReturnMode = mode;
        s->incStart = offset;
    }
}
void setTagReturnMode(PedContext *c, int mode)
{
    if (PedState *s = state(c))
        s->tagReturnMode = mode;
}
void number(PedContext *c, int32_t n)
{
    if (PedState *s = state(c))
        s->value = n;
}
void name(PedContext *c, const char *text)
{
    if (PedState *s = state(c))
        s->stmtSid = text ? sidOf(c, text) : -1;
}

// Reports a finished statement to the sink. Offset and length are relative to the state's
// rdSource, while the statement carries a position in the whole buffer. Value and name are reset
// even without a sink, so the next statement cannot inherit them.
void span(PedContext *c, int kind, uint32_t offset, uint32_t length)
{
    PedState *s = state(c);
    if (!s)
        return;
    if (s->sink) {
        // The keyword lies in front of its file name unless the mode was set from outside.
        if (kind == PED_INCLUDE && offset >= s->incStart) {
            // The length comes from the name set earlier, so the name hook must have run for this
            // statement. With incStart 100, offset 108 and a 5-letter file name, the length
            // becomes 8 + 5 = 13 and the offset 100.
            const char *file = SidTableGetString(c->sids, uint32_t(s->stmtSid));
            length = offset - s->incStart + uint32_t(strlen(file));
            offset = s->incStart;
        }
        PedTextSlice at = s->rdSource;
        const uint32_t n = pedTextBufferCount(at.pstr);
        // Added in 64 bits so that a large offset cannot wrap round to a small position. The
        // result is then held within the buffer: with 50 bytes, pos 40 and length 20 give size 10,
        // and a position past the end gives an empty slice at 50.
        const uint64_t pos = uint64_t(at.pos) + offset;
        at.pos = uint32_t(pos > n ? n : pos);
        at.size = length > n - at.pos ? n - at.pos : length;
        const PedStatement st{kind, s->value, s->stmtSid, at.pos, at.size, at.pstr};
        // The statement is a local, so a sink must copy what it wants to keep.
        s->sink(s->owner, &st);
    }
    s->value = 0;
    s->stmtSid = -1;
}

// Filled by position, so the order must follow the members of PedHooks.
const PedHooks kStandard = {setFlags, clearFlags, incReturnMode, tagReturnMode, include,
                            setTagReturnMode, number, name, span};

// Indexed directly by statement type in pedStatementTypeName, so the order must match the type
// values, with an entry for each from 0 to PED_STATEMENT.
const char *const kTypeNames[] = {
    "none", "include", "table", "feature", "stand-alone lookup", "feature lookup", "use lookup",
    "language system assignment", "glyph class assignment", "mark statement", "substitution", "substitute by",
    "alternate substitution", "reverse chaining single substitution", "positioning", "single positioning",
    "pair positioning", "glyph", "glyph class", "glyph class reference", "glyph range operator",
    "value record A", "value record B", "metric", "tag", "lookup flag assignment", "script assignment",
    "language assignment", "statement",
};

// The dumps show a pointer by its low 32 bits, as the format has room for.
unsigned low32(const void *p) { return unsigned(uintptr_t(p) & 0xFFFFFFFFu); }

} // namespace

const PedHooks *pedStandardHooks() { return &kStandard; }
PedContext *pedCurrentContext() { return g_current; }
void pedSetCurrentContext(PedContext *context) { g_current = context; }
const PedHooks *pedActiveHooks() { return g_haveHooks ? &g_hooks : nullptr; }
// Copies the table, so the caller's need not outlive the call. Null switches the hooks off, and
// pedActiveHooks then returns null.
void pedSetActiveHooks(const PedHooks *table)
{
    g_haveHooks = table != nullptr;
    g_hooks = table ? *table : PedHooks{};
}

// Zeroed memory is the valid empty context: no states, no files, no current state, and a name
// cache that sidOf creates on first use.
PedContext *pedContextNew()
{
    auto *c = static_cast<PedContext *>(calloc(1, sizeof(PedContext)));
    if (!c)
        return nullptr;
    c->sids = SidTableNew();
    if (!c->sids) {
        free(c);
        return nullptr;
    }
    return c;
}

// Frees the saved lexer states without restoring them, unlike pedPopState. Both the global current
// context and the caller's pointer are cleared so that neither is left dangling.
void pedContextFree(PedContext **context)
{
    if (!context || !*context)
        return;
    PedContext *c = *context;
    for (uint32_t i = 0; i < c->stateCount; ++i)
        free(c->states[i].saved);
    free(c->states);
    for (uint32_t i = 0; i < c->fileCount; ++i)
        pedTextBufferDelete(&c->files[i].text);
    free(c->files);
    SidTableFree(&c->sids);
    freeNames(&c->names);
    if (g_current == c)
        g_current = nullptr;
    free(c);
    *context = nullptr;
}

void pedContextSortNames(PedContext *context)
{
    if (context)
        SidTableSort(context->sids);
}

SidTable *pedContextSids(const PedContext *context) { return context ? context->sids : nullptr; }
uint32_t pedContextFileCount(const PedContext *context) { return context ? context->fileCount : 0; }

// Takes ownership of text: the file list holds it on success, and it is deleted here on failure.
static int appendFile(PedContext *context, int32_t sid, PedTextBuffer *text)
{
    const PedFile f{sid, text};
    if (dynArrayMemberAppend(context, 0, fileItems, &f) != DYNARRAY_OK) {
        pedTextBufferDelete(&text);
        return 2;
    }
    return 0;
}

int pedAddFile(PedContext *context, const char *path)
{
    if (!context || !path)
        return 1;
    PedTextBuffer *text = pedTextBufferLoad(nullptr, path, true);
    if (!text || text->status != PED_TEXT_OK) {
        pedTextBufferDelete(&text);
        return 1;
    }
    return appendFile(context, sidOf(context, path), text);
}

// Data may be null when length is 0, which adds an empty file. A null name is stored as sid -1,
// for which pedFileName returns null.
int pedAddText(PedContext *context, const char *name, const void *data, uint32_t length)
{
    if (!context || (length && !data))
        return 1;
    PedTextBuffer *text = pedTextBufferNew();
    if (!text || (length && !pedTextBufferAppendBytes(text, static_cast<const uint8_t *>(data), length))) {
        pedTextBufferDelete(&text);
        return 1;
    }
    return appendFile(context, name ? sidOf(context, name) : -1, text);
}

static const PedFile *fileAt(const PedContext *context, int index)
{
    if (!context || !context->fileCount)
        return nullptr;
    // Index -1 means the file added last; other negative indexes find nothing.
    if (index == -1)
        index = int(context->fileCount) - 1;
    return index >= 0 && uint32_t(index) < context->fileCount ? &context->files[index] : nullptr;
}

const char *pedFileName(const PedContext *context, int index)
{
    const PedFile *f = fileAt(context, index);
    return f && f->sid != -1 ? SidTableGetString(context->sids, uint32_t(f->sid)) : nullptr;
}

PedTextBuffer *pedFileText(const PedContext *context, int index)
{
    const PedFile *f = fileAt(context, index);
    return f ? f->text : nullptr;
}

// Pushes a copy of the current state, so flags, source and sink carry over while later changes
// stay with the new one. The lexer's state at this moment is saved with it for pedPopState to
// restore. Returns 0, or 1 to 3 on failure, with current left as it was.
int pedPushState(PedContext *context)
{
    if (!context)
        return 1;
    PedState fresh{};
    fresh.stmtSid = -1;
    if (context->current) {
        fresh = *context->current;
        // The struct copy above also copied this pointer. Each state must own its block, otherwise
        // two pops would free the same one.
        fresh.saved = nullptr;
        if (context->current->saved) {
            fresh.saved = static_cast<PedSavedLexState *>(malloc(sizeof(PedSavedLexState)));
            if (!fresh.saved)
                return 1;
            *fresh.saved = *context->current->saved;
        }
    }
    if (!fresh.saved) {
        fresh.saved = static_cast<PedSavedLexState *>(calloc(1, sizeof(PedSavedLexState)));
        if (!fresh.saved)
            return 2;
    }
    if (dynArrayMemberAppend(context, 0, stateItems, &fresh) != DYNARRAY_OK) {
        free(fresh.saved);
        return 3;
    }
    // Taken afresh after each append, since growing the array may move the states.
    context->current = &context->states[context->stateCount - 1];
    lexSaveState(&context->current->saved->lex);
    context->current->saved->lineStart = context->current->saved->lex.lineStart;
    return 0;
}

int pedPopState(PedContext *context)
{
    if (!context || !context->stateCount)
        return 1;
    PedState *s = &context->states[context->stateCount - 1];
    if (s->saved) {
        lexRestoreState(&s->saved->lex);
        free(s->saved);
        // Cleared so that pedContextFree does not free the block again if dropping the state
        // fails.
        s->saved = nullptr;
    }
    if (dynArrayMemberDropLast(context, 0, stateItems) != DYNARRAY_OK)
        return 1;
    context->current = context->stateCount ? &context->states[context->stateCount - 1] : nullptr;
    return 0;
}

int pedAppendStatement(void *list, const PedStatement *statement)
{
    auto *l = static_cast<PedStatementList *>(list);
    if (!l || !statement)
        return DYNARRAY_NO_DATA;
    if (l->count == l->capacity) {
        // Room goes 64, 128, 256 and so on; past half the 32-bit range it jumps to the maximum
        // instead of overflowing. A list already at the maximum fails the next test.
        const uint32_t room = l->capacity < 64 ? 64 : l->capacity > UINT32_MAX / 2 ? UINT32_MAX : l->capacity * 2;
        if (room <= l->count)
            return DYNARRAY_NO_MEMORY;
        // Kept in a separate pointer because a failed realloc leaves the old block valid and still
        // owned by the list.
        void *grown = realloc(l->items, size_t(room) * sizeof(PedStatement));
        if (!grown)
            return DYNARRAY_NO_MEMORY;
        l->items = static_cast<PedStatement *>(grown);
        l->capacity = room;
    }
    // Field by field (each read on its own): a sink's statement was just
    // built from narrow stores, which a copy in wide moves waits for.
    const volatile PedStatement &from = *statement;
    PedStatement &to = l->items[l->count++];
    to.type = from.type;
    to.value = from.value;
    to.sid = from.sid;
    to.pos = from.pos;
    to.size = from.size;
    to.pstr = from.pstr;
    return DYNARRAY_OK;
}

// Leaves an empty list that can be filled again. The list struct itself and the text buffers its
// statements point into are not freed.
void pedStatementListRelease(PedStatementList *list)
{
    if (!list)
        return;
    free(list->items);
    list->items = nullptr;
    list->count = 0;
    list->capacity = 0;
}

void pedSortStatements(PedStatementList *list)
{
    if (list)
        dynArrayMemberSort(list, 0, statementItems, nullptr);
}

// Returns the first match in list order, so where statements nest, sorting the list can change the
// answer.
int pedFindStatementBySlice(const PedStatementList *list, const PedTextSlice *slice)
{
    if (!list || !slice)
        return -1;
    for (uint32_t i = 0; i < list->count; ++i) {
        const PedStatement &s = list->items[i];
        const PedTextSlice outer{s.pos, s.size, s.pstr};
        if (pedSliceContains(&outer, slice))
            return int(i);
    }
    return -1;
}

const char *pedStatementTypeName(int type)
{
    if (type >= 0 && type <= PED_STATEMENT)
        return kTypeNames[type];
    // One buffer shared by all calls: the text for an unknown type lasts only until the next
    // unknown type is asked for.
    static char text[32];
    snprintf(text, sizeof text, "type %d", type);
    return text;
}

bool pedIsPositioningType(int type) { return type == PED_POSITIONING || type == PED_PAIR_POS; }

void pedDumpStates(const PedContext *context)
{
    printf("Begin states:\n");
    printf("states->count = %u\n", context ? context->stateCount : 0u);
    for (uint32_t i = 0; context && i < context->stateCount; ++i) {
        const PedState &s = context->states[i];
        printf("#%u, flags = 0x%08x\n", i, s.flags);
        printf("#%u, rdSource: pos=%u, size=%u, pstr=0x%08x\n", i, s.rdSource.pos, s.rdSource.size,
               low32(s.rdSource.pstr));
        printf("#%u, rdPosition = %u\n", i, s.rdPosition);
        printf("#%u, tagReturnMode = %d\n", i, s.tagReturnMode);
        printf("#%u, incReturnMode = %d\n", i, s.incReturnMode);
        printf("#%u, incStart = %u\n", i, s.incStart);
        printf("#%u, stmtSid = %lu (%s)\n", i, (unsigned long)uint32_t(s.stmtSid),
               SidTableGetString(context->sids, uint32_t(s.stmtSid)));
    }
    printf("End states.\n");
}

void pedDumpFiles(const PedContext *context)
{
    printf("Begin files:\n");
    for (uint32_t i = 0; context && i < context->fileCount; ++i) {
        const PedFile &f = context->files[i];
        printf("#%u, sid = %lu (%s), size = %u\n", i, (unsigned long)uint32_t(f.sid),
               SidTableGetString(context->sids, uint32_t(f.sid)), pedTextBufferCount(f.text));
    }
    printf("End files.\n");
}

void pedContextDump(const PedContext *context)
{
    printf("Begin PED feature context dump:\n");
    if (context) {
        pedDumpStates(context);
        pedDumpFiles(context);
    }
    printf("End PED feature context dump.\n");
}

// The sids must be the table the statements' ids came from. A statement without a name, sid -1,
// shows "_" for both number and text.
void pedDumpStatements(const SidTable *sids, const PedStatementList *list)
{
    printf("statements->count = %u\n", list ? list->count : 0u);
    for (uint32_t i = 0; list && i < list->count; ++i) {
        const PedStatement &s = list->items[i];
        char number[24] = "_";
        const char *text = "_";
        if (s.sid != -1) {
            snprintf(number, sizeof number, "%lu", (unsigned long)uint32_t(s.sid));
            text = SidTableGetString(sids, uint32_t(s.sid));
        }
        printf("#%u, type = %d (%s), value = %ld, sid = %s (%s), pos=%u, size=%u, pstr=0x%08x\n", i, s.type,
               pedStatementTypeName(s.type), long(s.value), number, text, s.pos, s.size, low32(s.pstr));
        if (s.type == PED_NONE || s.type == PED_STATEMENT) {
            const PedTextSlice slice{s.pos, s.size, s.pstr};
            printf("begin--->");
            pedSlicePrint(&slice);
            printf("<---end\n");
        }
    }
}
