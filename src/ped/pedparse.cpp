/*
 * Runs the feature-file grammar over text held by a context. The file, text and statement entry
 * points each reduce their input to a slice; pedParseSlice then pushes a state for it, runs the
 * parser and pops the state. The statement type picks the start rule. A zero result means only
 * that setup succeeded, since pedRunParser returns 0 whatever the grammar met.
 */
#include "pedparse.h"

#include "pedgrammar.h"

#include <algorithm>

int pedInstallHooks(PedMessageSink sink, const PedHooks *table)
{
    pedSetMessageSinkOnly(sink);
    lexSetErrorHook(pedLexicalError);
    pedSetActiveHooks(table);
    return 0;
}

int pedSetMessageSink(PedMessageSink sink) { return pedInstallHooks(sink, pedStandardHooks()); }

// Also serves as a marker: pedRunParser compares its input with this function's address to choose
// reading in place.
int pedReadChar()
{
    // Called once per character of every parse: the slice is read in place.
    PedContext *c = pedCurrentContext();
    PedState *s = c ? c->current : nullptr;
    const PedTextBuffer *b = s ? s->rdSource.pstr : nullptr;
    if (!b || s->rdPosition >= s->rdSource.size)
        return -1;
    // Both limits apply: with pos 10, size 5 and a buffer count of 12, bytes 10 and 11 are
    // returned, then -1.
    const uint64_t at = uint64_t(s->rdSource.pos) + s->rdPosition;
    if (at >= b->count)
        return -1;
    ++s->rdPosition;
    return b->data[at];
}

int pedRunParser(PedContext *context, int type, int (*input)())
{
    // Kept so that a parse started inside another one hands the outer context back when it ends.
    PedContext *outer = pedCurrentContext();
    pedSetCurrentContext(context);
    PedStartRule rule;
    bool run = true;
    switch (type) {
    case PED_NONE: case PED_LANGUAGESYSTEM: case PED_CLASS_ASSIGN: case PED_MARK_STATEMENT:
        rule = PED_RULE_FEATURE_FILE;
        break;
    case PED_FEATURE: rule = PED_RULE_FEATURE_BLOCK; break;
    case PED_STANDALONE_LOOKUP: rule = PED_RULE_LOOKUP_BLOCK; break;
    case PED_POSITIONING: case PED_PAIR_POS: rule = PED_RULE_POSITION; break;
    // A type without a start rule reads nothing and still returns 0.
    default: run = false; rule = PED_RULE_FEATURE_FILE; break;
    }
    if (run) {
        lexReset(PED_LEX_BUFFER);
        // The slice reader hands out the current slice byte by byte: the
        // lexer reads the same bytes in place.
        PedState *s = input == pedReadChar && context ? context->current : nullptr;
        const PedTextBuffer *b = s ? s->rdSource.pstr : nullptr;
        const uint8_t *begin = nullptr, *end = nullptr;
        if (b && b->data) {
            const uint64_t from = uint64_t(s->rdSource.pos) + s->rdPosition;
            // The end is clipped to the buffer. With pos 100, size 50, count 120 and rdPosition 0,
            // the lexer gets bytes 100 to 119; if 5 stay unread, rdPosition grows by 15.
            const uint64_t to = std::min<uint64_t>(uint64_t(s->rdSource.pos) + s->rdSource.size, b->count);
            if (from < to) {
                begin = b->data + from;
                end = b->data + to;
            }
        }
        if (s)
            lexInputFromMemory(begin, end);
        else
            lexInputFromFunction(input);
        // A text's statements never depend on how an earlier parse recovered.
        pedResetRecovery();
        // The start rule begins with its first token already scanned, so the input must be set
        // before this.
        nextToken();
        pedRunStartRule(rule);
        // A sink may have parsed again meanwhile: the state is looked up anew.
        if (s && begin && context->current)
            context->current->rdPosition += uint32_t(uint64_t(end - begin) - lexMemoryLeft());
    }
    pedSetCurrentContext(outer);
    return 0;
}

int pedParseSlice(PedContext *context, const PedTextSlice *slice, int type, void *owner, PedStatementSink sink)
{
    if (!context || !slice)
        return 1;
    if (pedPushState(context) != 0)
        return 2;
    PedState *s = context->current;
    s->rdPosition = 0;
    // The slice is copied into the new state, which exists only until the pop below.
    s->rdSource = *slice;
    s->owner = owner;
    s->sink = sink;
    s->value = 0;
    s->stmtSid = -1;
    pedRunParser(context, type, pedReadChar);
    pedPopState(context);
    return 0;
}

int pedParseFileAt(PedContext *context, int index, void *owner, PedStatementSink sink)
{
    PedTextBuffer *text = pedFileText(context, index);
    if (!text)
        return 1;
    PedTextSlice all;
    pedSliceOver(&all, text, PED_SET_END);
    return pedParseSlice(context, &all, PED_NONE, owner, sink);
}

int pedParseFile(PedContext *context, const char *path, void *owner, PedStatementSink sink)
{
    if (!context || !path)
        return 1;
    if (pedAddFile(context, path) != 0)
        return 2;
    return pedParseFileAt(context, -1, owner, sink) ? 3 : 0;
}

int pedParseText(PedContext *context, const char *name, const void *data, uint32_t length, void *owner,
                 PedStatementSink sink)
{
    // Null data is accepted only with length 0.
    if (!context || (length && !data))
        return 1;
    if (pedAddText(context, name, data, length) != 0)
        return 2;
    return pedParseFileAt(context, -1, owner, sink) ? 3 : 0;
}

int pedParseStatementText(PedContext *context, const PedStatement *statement, void *owner, PedStatementSink sink)
{
    if (!context || !statement)
        return 1;
    const PedTextSlice slice{statement->pos, statement->size, statement->pstr};
    // The statement's own type selects the rule, so its text is parsed again as that construct
    // alone.
    return pedParseSlice(context, &slice, statement->type, owner, sink) ? 2 : 0;
}
