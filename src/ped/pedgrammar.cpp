// The feature grammar, one procedure per rule of pedfeatgram. Each rule
// chooses by the current token alone; a mismatch reports a syntax error,
// skips to a token that may follow the rule (its recovery set) and returns,
// and the caller carries on as if the rule had succeeded.
#include "pedgrammar.h"

#include "pedcontext.h"
#include "pedlexer.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// Each rule invocation takes one entry of this stack and each matched token another, held until
// the invocation around them ends. The limit therefore covers nesting depth and the tokens matched
// at every open level together.
constexpr int kStackSize = 400;
TokenAttribute g_attributes[kStackSize];
// Index of the next free entry. All invocations share it, and each sets it back to its own
// starting value when it ends.
int g_depth = 0;
// False after an error whose recovery found itself already on an acceptable token. Only
// resynchronize and pedResetRecovery write it again, so tokens matched in between do not restore
// it.
bool g_recover = true;
// Set by a stack overflow. From then on tok() reads as end of file, match() refuses and fail()
// stays silent, so the rules unwind through their normal returns.
bool g_abort = false;

// One bit per token number: the number divided by 8 picks the byte, the remainder the bit. Token
// 10 goes into byte 1 with mask 4.
constexpr PedTokenSet set(std::initializer_list<int> tokens)
{
    PedTokenSet s{};
    for (int t : tokens)
        s.bits[t >> 3] = uint8_t(s.bits[t >> 3] | (1u << (t & 7)));
    return s;
}

// The loop runs over 20 bytes, which covers token numbers 0 to 159. A larger set type would need
// this bound raised, or the higher tokens would drop out of each united set.
constexpr PedTokenSet unite(std::initializer_list<PedTokenSet> sets)
{
    PedTokenSet s{};
    for (const PedTokenSet &x : sets)
        for (int i = 0; i < 20; ++i)
            s.bits[i] = uint8_t(s.bits[i] | x.bits[i]);
    return s;
}

constexpr PedTokenSet without(PedTokenSet s, std::initializer_list<int> tokens)
{
    for (int t : tokens)
        s.bits[t >> 3] = uint8_t(s.bits[t >> 3] & ~(1u << (t & 7)));
    return s;
}

// First sets of the rules that begin a choice somewhere.
constexpr PedTokenSet kGlyph = set({T_GNAME, T_CID});
// A class is either a name or a bracketed list; together with a glyph it makes an element, the
// unit that patterns and sequences are built from.
constexpr PedTokenSet kClass = set({T_GCLASS, TOK_LBRACKET});
constexpr PedTokenSet kElement = unite({kGlyph, kClass});
// K_lookup is absent on purpose of the loops that use this set: lookupBody accepts these tokens
// alone, so a lookup cannot nest in a lookup, while featureBlock adds K_lookup for itself.
constexpr PedTokenSet kStatement =
    set({K_feature, K_script, K_language, K_lookupflag, T_GCLASS, K_ignore, K_except, K_substitute, K_reverse,
         K_markClass, K_enumerate, K_position, K_parameters, K_sizemenuname, K_subtable, TOK_SEMICOLON});
constexpr PedTokenSet kTopItem =
    set({T_GCLASS, K_languagesystem, K_markClass, TOK_SEMICOLON, K_feature, K_table, K_lookup});
constexpr PedTokenSet kFlagItem = set({K_RightToLeft, K_IgnoreBaseGlyphs, K_IgnoreLigatures, K_IgnoreMarks,
                                       K_UseMarkFilteringSet, K_MarkAttachmentType});
constexpr PedTokenSet kNumber = set({T_NUM});
constexpr PedTokenSet kId = set({T_NUMEXT, T_NUM});

// What may follow each rule anywhere in the grammar (FOLLOW sets), worked
// out once from the rules below; Eof ends every skip besides.
constexpr PedTokenSet kAfterStatement = unite({kStatement, set({K_lookup, TOK_RBRACE})});
constexpr PedTokenSet kAfterTop = unite({kTopItem, set({TOK_EOF})});
// T_NUM belongs here because a GDEF entry puts metrics straight after its pattern, and the comma
// because except and ignore rules list several patterns.
constexpr PedTokenSet kAfterPattern =
    set({TOK_COMMA, TOK_SEMICOLON, K_substitute, K_reverse, K_by, K_from, T_NUM});
constexpr PedTokenSet kAfterSequence =
    set({K_BeginValue, T_NUM, K_lookup, K_cursive, K_markBase, K_markLigature, K_mark, TOK_SEMICOLON});
constexpr PedTokenSet kAfterPatternElement = unite({kElement, set({K_BeginValue, T_NUM, K_lookup, TOK_SEMICOLON})});
constexpr PedTokenSet kAfterGlyph =
    unite({kElement, kAfterPattern, kAfterSequence, kAfterPatternElement,
           set({TOK_MINUS, TOK_RBRACKET, TOK_APOSTROPHE, K_lookup, K_BeginValue, TOK_COMMA, TOK_SEMICOLON})});
// Inside brackets a class name is read by className and not by glyphClass, so neither "-" nor "]"
// can follow the glyphClass rule, though both can follow a glyph.
constexpr PedTokenSet kAfterClass = without(kAfterGlyph, {TOK_MINUS, TOK_RBRACKET});
constexpr PedTokenSet kAfterValueRecord = unite({kElement, set({TOK_SEMICOLON})});
constexpr PedTokenSet kAfterMetric = unite({kAfterValueRecord, set({T_NUM, K_EndValue, K_contourpoint})});
constexpr PedTokenSet kAfterFlagNumber = unite({kFlagItem, set({T_NUM, TOK_SEMICOLON})});
constexpr PedTokenSet kSemicolon = set({TOK_SEMICOLON});
constexpr PedTokenSet kCommaOrSemicolon = set({TOK_COMMA, TOK_SEMICOLON});

// The values index kRecovery, so a new rule must take the same place in both lists; R_ruleCount
// gives that table its size and has to stay last.
enum Rule {
    R_featureFile, R_topLevelStatement, R_featureBlock, R_tableBlock, R_lookupBlockStandAlone, R_statement,
    R_lookupBlockOrUse, R_glyphClassAssign, R_scriptAssign, R_languageAssign, R_languagesystemAssign,
    R_lookupflagAssign, R_lookupflagItem, R_featureUse, R_subtable, R_sizemenunameStatement, R_ignoreRule,
    R_substituteRule, R_markStatement, R_parametersStatement, R_positionRule, R_glyph, R_glyphClass, R_pattern,
    R_glyphSequence, R_patternElement, R_cursiveAnchors, R_markToBaseAnchors, R_markToLigatureAnchors,
    R_valueRecordA, R_valueRecordB, R_anchor, R_metric, R_int16Value, R_uint16Value, R_uint8Value,
    R_parameterValue, R_idValue, R_contourPoint, R_table_BASE, R_baseHorizAxis, R_baseVertAxis,
    R_baseScriptRecord, R_table_GDEF, R_optionalGlyphClass, R_table_name, R_table_OS_2, R_ruleCount
};

// One recovery set per rule.
constexpr PedTokenSet kRecovery[R_ruleCount] = {
    /* featureFile */ set({TOK_EOF}),
    /* topLevelStatement */ kAfterTop,
    /* featureBlock */ kAfterTop,
    /* tableBlock */ kAfterTop,
    /* lookupBlockStandAlone */ kAfterTop,
    /* statement */ kAfterStatement,
    /* lookupBlockOrUse */ kAfterStatement,
    /* glyphClassAssign */ kSemicolon,
    /* scriptAssign */ kSemicolon,
    /* languageAssign */ kSemicolon,
    /* languagesystemAssign */ kSemicolon,
    /* lookupflagAssign */ kSemicolon,
    /* lookupflagItem */ kAfterFlagNumber,
    /* featureUse */ kSemicolon,
    /* subtable */ kSemicolon,
    /* sizemenunameStatement */ kSemicolon,
    /* ignoreRule */ kSemicolon,
    /* substituteRule */ kSemicolon,
    /* markStatement */ kSemicolon,
    /* parametersStatement */ kSemicolon,
    /* positionRule */ unite({kSemicolon, set({TOK_EOF})}),
    /* glyph */ kAfterGlyph,
    /* glyphClass */ kAfterClass,
    /* pattern */ kAfterPattern,
    /* glyphSequence */ kAfterSequence,
    /* patternElement */ kAfterPatternElement,
    /* cursiveAnchors */ kAfterValueRecord,
    /* markToBaseAnchors */ kAfterValueRecord,
    /* markToLigatureAnchors */ kAfterValueRecord,
    /* valueRecordA */ kAfterValueRecord,
    /* valueRecordB */ kAfterValueRecord,
    /* anchor */ unite({kElement, set({T_GCLASS, K_BeginValue, TOK_SEMICOLON, K_mark, K_LigatureComponent})}),
    /* metric */ kAfterMetric,
    /* int16Value */ unite({kAfterMetric, set({TOK_COMMA})}),
    /* uint16Value */ unite({kAfterFlagNumber, set({K_EndValue})}),
    /* uint8Value */ kAfterFlagNumber,
    /* parameterValue */ set({T_FONTREV, T_NUM, TOK_SEMICOLON}),
    /* idValue */ set({T_NUMEXT, T_NUM, T_STRING}),
    /* contourPoint */ set({K_EndValue}),
    /* table_BASE */ kSemicolon,
    /* baseHorizAxis */ set({K_VertAxis_BaseTagList, TOK_RBRACE}),
    /* baseVertAxis */ set({TOK_RBRACE}),
    /* baseScriptRecord */ kCommaOrSemicolon,
    /* table_GDEF */ kSemicolon,
    /* optionalGlyphClass */ kCommaOrSemicolon,
    /* table_name */ kSemicolon,
    /* table_OS_2 */ kSemicolon,
};

// The end-of-file token is in none of the sets that keep a loop going, so after an abort the loops
// stop and each choice falls to its failure branch.
int tok() { return g_abort ? TOK_EOF : lexToken(); }
bool in(const PedTokenSet &s) { return pedSetHas(&s, tok()); }
// Spans are computed as end minus start, and taking one off the begin position makes that the
// token's length: lexBegin 5 with lexEnd 8 gives offset 4 and length 4. Read it before the token
// is consumed.
uint32_t startOffset() { return lexBegin() - 1; }

PedContext *ctx() { return pedCurrentContext(); }
// With no hook table, or a null entry in it, the report is dropped and the parse goes on just the
// same.
void hookNumber(int32_t v)
{
    if (const PedHooks *h = pedActiveHooks(); h && h->numberHook)
        h->numberHook(ctx(), v);
}
// A null text is a legal argument and means that there is no name, so a name hook has to accept
// it.
void hookName(const char *text)
{
    if (const PedHooks *h = pedActiveHooks(); h && h->nameHook)
        h->nameHook(ctx(), text);
}
// The lengths are unsigned, so an end at or before the start becomes 0 here and does not wrap
// round to a huge length.
void hookSpan(int kind, uint32_t start, uint32_t end)
{
    if (const PedHooks *h = pedActiveHooks(); h && h->spanHook)
        h->spanHook(ctx(), kind, start, end > start ? end - start : 0);
}

// Control returns to the rule that ran out of room. Nothing is thrown; the flag alone makes the
// remaining calls give up.
void overflow(int line)
{
    fprintf(stderr, "fatal: attrib/AST stack overflow %s(%d)!\n", "pedfeatgram", line);
    g_abort = true;
}

// One per rule invocation, most never read: the texts are set to empty
// strings, not cleared whole.
struct ErrorRecord {
    int offendingToken = 0;
    char offendingText[256];
    char missingText[256];
    // Zero means that no single token was missing; missingSet then describes the alternatives, if
    // it is set.
    int missingToken = 0;
    // Borrowed, not copied, so the set must outlive the record. The callers pass constants with
    // static storage.
    const PedTokenSet *missingSet = nullptr;
    int depth = 1;
    ErrorRecord() { offendingText[0] = missingText[0] = 0; }
};

// At most 255 characters, without padding the rest of the record.
void copyText(char *to, const char *from)
{
    const char *text = from ? from : "";
    // Stopping at 255 keeps the last of the 256 bytes for the terminator, so the destination must
    // be at least that large. A null source gives an empty string.
    const size_t n = strnlen(text, 255);
    memcpy(to, text, n);
    to[n] = 0;
}

// One invocation of a rule: its attribute entry, its error record, and the
// depth to set back to however it returns.
struct Invocation {
    // Selects the recovery set when this invocation fails.
    Rule rule;
    // The depth before this invocation's own entry, so going back to it drops that entry and each
    // one pushed later.
    int saved;
    ErrorRecord er;
    explicit Invocation(Rule r) : rule(r), saved(g_depth)
    {
        // On overflow no entry is pushed, but saved is still right and the destructor needs no
        // special case.
        if (g_depth >= kStackSize)
            overflow(__LINE__);
        else
            g_attributes[g_depth++] = pedZeroAttribute();
    }
    // Nested invocations end in reverse order, so the outermost value is written last. If a rule
    // saved 10 and its group 11, a failure sets the depth to 10, the group's end to 11 and the
    // rule's end to 10 again.
    ~Invocation() { g_depth = saved; }
    Invocation(const Invocation &) = delete;
    Invocation &operator=(const Invocation &) = delete;

    // matchToken: the attribute of the current token, or null on a mismatch.
    const TokenAttribute *match(int expected)
    {
        // A match does not advance the lexer. The caller can still read the token's text and end
        // position, and must call consume() itself. A mismatch only fills the record; nothing is
        // reported until fail().
        if (!g_abort && lexToken() == expected) {
            if (g_depth >= kStackSize) {
                overflow(__LINE__);
                return nullptr;
            }
            pedTokenAttribute(&g_attributes[g_depth], expected, lexText());
            // The pointer refers to the shared stack and holds until the innermost open invocation
            // ends or one around it fails; after that the slot is used again.
            return &g_attributes[g_depth++];
        }
        // Both texts come from the token that was found. What was expected is carried by
        // missingToken alone.
        copyText(er.offendingText, lexText());
        copyText(er.missingText, lexText());
        er.missingToken = expected;
        er.offendingToken = tok();
        er.missingSet = nullptr;
        return nullptr;
    }

    // failAlternatives followed by the failure itself.
    void failAlternatives(const PedTokenSet &expected)
    {
        copyText(er.missingText, lexText());
        // If the current token is itself one of the alternatives, no set is passed on. This
        // happens where a set also lists what may come later, as with "]" directly after "[".
        er.missingSet = in(expected) ? nullptr : &expected;
        er.missingToken = 0;
        er.offendingToken = tok();
        copyText(er.offendingText, lexText());
        er.depth = 1;
        fail();
    }

    void fail()
    {
        // The entries go before the report, so the stack is already back at the caller's level.
        // After an abort the return comes before the report, which keeps one overflow from
        // producing an error at each level.
        g_depth = saved;
        if (g_abort)
            return;
        pedSyntaxError(er.missingText, er.offendingToken, "", er.missingSet, er.missingToken, er.depth,
                       er.offendingText);
        resynchronize(kRecovery[rule]);
    }

    static void resynchronize(const PedTokenSet &recovery)
    {
        // The previous error stopped without moving, so one token is dropped here whatever it is.
        // Without this step two rules could go on failing at the same token and the parse would
        // make no progress.
        if (!g_recover) {
            nextToken();
            // Set again, so that the next error skips to its set once more.
            g_recover = true;
            return;
        }
        // The token already fits what may follow the rule, so it stays for the caller. Clearing
        // the flag makes sure that the next error moves on.
        if (pedSetHas(&recovery, lexToken()) || lexToken() == TOK_EOF) {
            g_recover = false;
            return;
        }
        // The end of the file is tested besides the set, since many sets do not hold it and the
        // loop would otherwise not stop.
        while (!pedSetHas(&recovery, lexToken()) && lexToken() != TOK_EOF)
            nextToken();
        g_recover = true;
    }
};

void consume() { nextToken(); }

// Matches and consumes a token with no action of its own.
#define EXPECT(tokenNumber)                                                                                            \
    do {                                                                                                               \
        if (!r.match(tokenNumber)) {                                                                                   \
            r.fail();                                                                                                  \
            return result;                                                                                             \
        }                                                                                                              \
        consume();                                                                                                     \
    } while (0)

// Like EXPECT, this needs an Invocation named r and a variable named result in scope and returns
// from the enclosing function. The set is static because the error record keeps a pointer to it.
// Inside a group the failure still belongs to r and uses the recovery set of its rule.
#define FAIL_ALTERNATIVES(...)                                                                                         \
    do {                                                                                                               \
        static constexpr PedTokenSet expected_ = __VA_ARGS__;                                                          \
        r.failAlternatives(expected_);                                                                                 \
        return result;                                                                                                 \
    } while (0)

// Four characters and the terminator.
struct Tag {
    char text[5];
};

// The attribute of a tag token carries the tag as a number. The text is returned by value, so it
// stays good while further tokens are read and the stack entry is reused.
Tag tagOf(const TokenAttribute *a)
{
    Tag t{};
    memcpy(t.text, pedTagText(uint32_t(a->number)), 5);
    return t;
}

int glyphClass();

// Reports the name or number first and the span last, since the span call is what completes a
// construct and the earlier calls supply its details.
int glyph()
{
    Invocation r(R_glyph);
    int result = 0;
    const uint32_t start = startOffset();
    if (tok() == T_GNAME) {
        const TokenAttribute *a = r.match(T_GNAME);
        hookName(a->text);
    } else if (tok() == T_CID) {
        const TokenAttribute *a = r.match(T_CID);
        // A CID has no name, so null takes the name's place and the number follows.
        hookName(nullptr);
        hookNumber(a->number);
    } else {
        FAIL_ALTERNATIVES(kGlyph);
    }
    // Taken before consume(), after which the lexer's positions describe the next token.
    const uint32_t end = lexEnd();
    consume();
    hookSpan(PED_GLYPH, start, end);
    return result;
}

// Pushes its attribute through the caller's record, so the entry is released with the caller's
// group or rule and not when this function returns.
void className(Invocation &r)
{
    const uint32_t start = startOffset();
    const TokenAttribute *a = r.match(T_GCLASS);
    hookName(a->text);
    const uint32_t end = lexEnd();
    consume();
    hookSpan(PED_CLASS_REFERENCE, start, end);
}

// Reads a class name or a bracketed list. A list reports its members as they are read and the
// PED_GLYPH_CLASS span, which covers both brackets, after them.
int glyphClass()
{
    Invocation r(R_glyphClass);
    int result = 0;
    if (tok() == T_GCLASS) {
        className(r);
        return result;
    }
    if (tok() != TOK_LBRACKET)
        FAIL_ALTERNATIVES(kClass);
    const uint32_t start = startOffset();
    EXPECT(TOK_LBRACKET);
    static constexpr PedTokenSet items = set({T_GNAME, T_CID, T_GCLASS});
    do {
        // A second entry for one round of the loop. When it ends, the depth falls back and the
        // tokens matched in that round are freed; without it a long class would fill the stack.
        // Failures still go through r.
        Invocation group(R_glyphClass);
        if (in(kGlyph)) {
            glyph();
            if (tok() == TOK_MINUS) {
                // The range's span covers just the "-" and is reported between the two glyphs. For
                // "[a - c @x]" the order is glyph a, range, glyph c, class reference and then the
                // whole class.
                const uint32_t s = startOffset(), e = lexEnd();
                r.match(TOK_MINUS);
                consume();
                hookSpan(PED_RANGE, s, e);
                glyph();
            } else if (!in(items) && tok() != TOK_RBRACKET) {
                FAIL_ALTERNATIVES(set({TOK_MINUS, T_GNAME, T_CID, T_GCLASS, TOK_RBRACKET}));
            }
        } else if (tok() == T_GCLASS) {
            className(r);
        } else {
            // "[]" would else be a syntax error at "]" that names nothing missing.
            if (tok() == TOK_RBRACKET)
                lexError("empty glyph class");
            FAIL_ALTERNATIVES(set({T_GNAME, T_CID, T_GCLASS, TOK_RBRACKET}));
        }
    } while (in(items));
    // Written out instead of EXPECT because the end of "]" is needed between the match and the
    // consume.
    if (!r.match(TOK_RBRACKET)) {
        r.fail();
        return result;
    }
    const uint32_t end = lexEnd();
    hookSpan(PED_GLYPH_CLASS, start, end);
    consume();
    return result;
}

// A glyph or class, then an apostrophe that only some rules allow.
void markedElement(Invocation &r, bool marks)
{
    if (in(kGlyph))
        glyph();
    else
        glyphClass();
    if (tok() == TOK_APOSTROPHE) {
        // The mark is reported and then consumed all the same, so one misplaced apostrophe does
        // not upset the rest of the rule.
        if (!marks)
            lexError("marked glyphs not allowed in this rule");
        r.match(TOK_APOSTROPHE);
        consume();
    }
}

// Needs at least one element. Each may be followed by lookup names, which are checked for form but
// not reported to the hooks.
int pattern(bool marks)
{
    Invocation r(R_pattern);
    int result = 0;
    do {
        Invocation group(R_pattern);
        if (!in(kElement))
            FAIL_ALTERNATIVES(unite({kElement, kAfterPattern}));
        markedElement(r, marks);
        // Several lookups on one glyph are called in turn there.
        while (tok() == K_lookup) {
            EXPECT(K_lookup);
            EXPECT(T_LABEL);
        }
    } while (in(kElement));
    return result;
}

// Yields the number of elements, by which positionRule tells single from pair positioning. A class
// counts as one however many glyphs it holds, and a failure at the first element yields 0.
int glyphSequence(bool marks)
{
    Invocation r(R_glyphSequence);
    int result = 0;
    do {
        Invocation group(R_glyphSequence);
        if (!in(kElement))
            FAIL_ALTERNATIVES(unite({kElement, kAfterSequence}));
        markedElement(r, marks);
        ++result;
    } while (in(kElement));
    return result;
}

int patternElement(bool marks)
{
    Invocation r(R_patternElement);
    int result = 0;
    if (!in(kElement))
        FAIL_ALTERNATIVES(kElement);
    markedElement(r, marks);
    return result;
}

// Yields the length of the number's text and not its value: "-120" gives 4. The value goes to the
// number hook, and a missing number gives 0.
int int16Value()
{
    Invocation r(R_int16Value);
    int result = 0;
    const TokenAttribute *a = r.match(T_NUM);
    if (!a) {
        r.fail();
        return result;
    }
    // The range is symmetric, so -32768 is refused. An error here does not stop the rule: the
    // value is still reported and the number consumed.
    if (a->number < -32767 || a->number > 32767)
        lexError("not in range -32767 .. 32767");
    hookNumber(a->number);
    // Must be read before consume(), while the number is still the current token.
    result = int(lexTextLength());
    consume();
    return result;
}

// Unlike int16Value this yields the value itself, and 0 when the number is missing. A value out of
// range is reported as an error and still passed on.
int uint16Value()
{
    Invocation r(R_uint16Value);
    int result = 0;
    const TokenAttribute *a = r.match(T_NUM);
    if (!a) {
        r.fail();
        return result;
    }
    if (a->number < 0 || a->number > 65535)
        lexError("not in range 0 .. 65535");
    hookNumber(a->number);
    result = a->number;
    consume();
    return result;
}

// Checks the range but does not call the number hook, so the value reaches a caller's sink through
// the text of an enclosing span alone.
int uint8Value()
{
    Invocation r(R_uint8Value);
    int result = 0;
    const TokenAttribute *a = r.match(T_NUM);
    if (!a) {
        r.fail();
        return result;
    }
    if (a->number < 0 || a->number > 255)
        lexError("not in range 0 .. 255");
    consume();
    return result;
}

int parameterValue()
{
    Invocation r(R_parameterValue);
    int result = 0;
    if (tok() == T_FONTREV)
        EXPECT(T_FONTREV);
    else if (tok() == T_NUM)
        EXPECT(T_NUM);
    else
        FAIL_ALTERNATIVES(set({T_FONTREV, T_NUM}));
    return result;
}

int idValue()
{
    Invocation r(R_idValue);
    int result = 0;
    if (tok() == T_NUMEXT)
        EXPECT(T_NUMEXT);
    else if (tok() == T_NUM)
        EXPECT(T_NUM);
    else
        FAIL_ALTERNATIVES(kId);
    return result;
}

// Yields the length of the number's text, so that a missing number still
// gives a span (of length 0).
int metric()
{
    Invocation r(R_metric);
    // The start has to be saved first, because int16Value consumes the number before the span can
    // be reported.
    const uint32_t start = startOffset();
    const int length = int16Value();
    hookSpan(PED_METRIC, start, start + uint32_t(length));
    return length;
}

int contourPoint()
{
    Invocation r(R_contourPoint);
    int result = 0;
    EXPECT(K_contourpoint);
    uint16Value();
    return result;
}

// The short form, a bare number. It reports two spans over the same text: "-50" gives a PED_METRIC
// and then a PED_VALUE_RECORD_A, both of length 3.
int valueRecordA()
{
    Invocation r(R_valueRecordA);
    const uint32_t start = startOffset();
    const int length = metric();
    hookSpan(PED_VALUE_RECORD_A, start, start + uint32_t(length));
    return 0;
}

// The bracketed form, holding a name or exactly four numbers. The metrics are reported first and
// the record's span, from the opening to the closing token, last.
int valueRecordB()
{
    Invocation r(R_valueRecordB);
    int result = 0;
    const uint32_t start = startOffset();
    EXPECT(K_BeginValue);
    if (tok() == T_GNAME) {
        EXPECT(T_GNAME);
    } else if (tok() == T_NUM) {
        // Runs four times even if a number is missing; each missing one is reported by int16Value,
        // which recovers and returns as usual.
        for (int i = 0; i < 4; ++i)
            metric();
    } else {
        FAIL_ALTERNATIVES(set({T_GNAME, T_NUM}));
    }
    if (!r.match(K_EndValue)) {
        r.fail();
        return result;
    }
    hookSpan(PED_VALUE_RECORD_B, start, lexEnd());
    consume();
    return result;
}

// Yields 1 for a NULL anchor.
int anchor()
{
    Invocation r(R_anchor);
    int result = 0;
    EXPECT(K_BeginValue);
    EXPECT(K_anchor);
    if (tok() == T_NUM) {
        metric();
        metric();
        // The contour point is optional and may follow only after both coordinates.
        if (tok() == K_contourpoint)
            contourPoint();
    } else if (tok() == K_NULL) {
        EXPECT(K_NULL);
        // Tells markToAnchors that this ligature component may stand without a mark class.
        result = 1;
    } else if (tok() == T_GNAME) {
        EXPECT(T_GNAME);
    } else {
        FAIL_ALTERNATIVES(set({T_NUM, K_NULL, T_GNAME}));
    }
    EXPECT(K_EndValue);
    return result;
}

// Two anchors are required; either may be the NULL form, whose result is of no interest here.
int cursiveAnchors(bool marks)
{
    Invocation r(R_cursiveAnchors);
    int result = 0;
    if (!in(kElement))
        FAIL_ALTERNATIVES(kElement);
    markedElement(r, marks);
    anchor();
    anchor();
    return result;
}

// Serves both attachment rules. ligature selects the rule, and with it the recovery set, and
// allows several components separated by K_LigatureComponent.
int markToAnchors(bool marks, bool ligature)
{
    Invocation r(ligature ? R_markToLigatureAnchors : R_markToBaseAnchors);
    int result = 0;
    if (!in(kElement))
        FAIL_ALTERNATIVES(kElement);
    markedElement(r, marks);
    if (!in(kElement) && tok() != K_BeginValue)
        FAIL_ALTERNATIVES(unite({kElement, set({K_BeginValue})}));
    // Further elements may stand before the first anchor. The group borrows r's rule, so it serves
    // both forms.
    while (in(kElement)) {
        Invocation group(r.rule);
        markedElement(r, marks);
    }
    do {
        Invocation group(r.rule);
        // A ligature component without an anchor is "<anchor NULL>" alone.
        if (anchor() == 1 && ligature && tok() != K_mark) {
            if (tok() == K_LigatureComponent)
                EXPECT(K_LigatureComponent);
            continue;
        }
        EXPECT(K_mark);
        EXPECT(T_GCLASS);
        if (ligature && tok() == K_LigatureComponent)
            EXPECT(K_LigatureComponent);
        if (tok() == TOK_APOSTROPHE)
            EXPECT(TOK_APOSTROPHE);
    } while (tok() == K_BeginValue);
    return result;
}

// Yields the statement type for endStatement. The type is set step by step, so a failure late in
// the rule returns what was known by then, and an early one returns 0.
int positionRule()
{
    Invocation r(R_positionRule);
    int result = 0;
    if (tok() == K_enumerate)
        EXPECT(K_enumerate);
    if (tok() != K_position)
        FAIL_ALTERNATIVES(set({K_position}));
    EXPECT(K_position);
    static constexpr PedTokenSet forms =
        set({K_lookup, K_BeginValue, K_mark, K_cursive, K_markBase, K_markLigature, T_NUM});
    int count = 0;
    // The sequence may be left out, in which case one of the forms must follow directly and the
    // count stays 0.
    if (in(kElement))
        count = glyphSequence(true);
    else if (!in(forms))
        FAIL_ALTERNATIVES(unite({kElement, forms}));
    // A first guess from the elements before the first value. "position a 10" is single and
    // "position a b 10" a pair; three or more elements, or none, give the general type.
    result = count == 2 ? PED_PAIR_POS : count == 1 ? PED_SINGLE_POS : PED_POSITIONING;
    switch (tok()) {
    case K_BeginValue:
    case T_NUM:
        if (tok() == T_NUM)
            valueRecordA();
        else
            valueRecordB();
        // An element after a value overrides the guess: "position a 10 b 20" starts as single and
        // ends as PED_POSITIONING. In this loop an element may lack a value if another element or
        // ";" follows.
        while (in(kElement)) {
            Invocation group(R_positionRule);
            patternElement(true);
            result = PED_POSITIONING;
            if (tok() == T_NUM)
                valueRecordA();
            else if (tok() == K_BeginValue)
                valueRecordB();
            else if (!in(kElement) && tok() != TOK_SEMICOLON)
                FAIL_ALTERNATIVES(unite({kElement, set({T_NUM, K_BeginValue, TOK_SEMICOLON})}));
        }
        return result;
    case K_lookup:
        EXPECT(K_lookup);
        result = PED_POSITIONING;
        EXPECT(T_LABEL);
        // Several lookups may be named at one element, the same as in pattern().
        while (tok() == K_lookup) {
            EXPECT(K_lookup);
            EXPECT(T_LABEL);
        }
        while (in(kElement)) {
            Invocation group(R_positionRule);
            patternElement(true);
            while (tok() == K_lookup) {
                EXPECT(K_lookup);
                EXPECT(T_LABEL);
            }
        }
        return result;
    case K_cursive:
    case K_markBase:
    case K_markLigature:
    case K_mark: {
        // Kept in a variable because EXPECT moves to the next token, while the choice of the
        // anchor rule below still depends on this one.
        const int form = tok();
        EXPECT(form);
        result = PED_POSITIONING;
        if (form == K_cursive)
            cursiveAnchors(true);
        else
            markToAnchors(true, form == K_markLigature);
        // Elements after the anchors are trailing context. They are read as a sequence, and the
        // count is not used.
        if (in(kElement))
            glyphSequence(true);
        else if (tok() != TOK_SEMICOLON)
            FAIL_ALTERNATIVES(unite({kElement, kSemicolon}));
        return result;
    }
    default:
        FAIL_ALTERNATIVES(set({K_BeginValue, T_NUM, K_lookup, K_cursive, K_markBase, K_markLigature, K_mark}));
    }
}

// "NULL" or a pattern whose elements may not be marked.
void replacement(Invocation &r)
{
    // Callers first check that NULL or an element is there, so that their own error can name both.
    if (tok() == K_NULL) {
        r.match(K_NULL);
        consume();
    } else {
        pattern(false);
    }
}

// Yields the statement type: PED_REVERSE, PED_SUBSTITUTE_BY, PED_ALTERNATE, or PED_SUBSTITUTION
// when neither "by" nor "from" follows. A rule that fails before the type is known yields 0.
int substituteRule()
{
    Invocation r(R_substituteRule);
    int result = 0;
    // The exceptions come before the rule proper, as one or more patterns separated by commas, and
    // are followed by a substitute or reverse rule.
    if (tok() == K_except) {
        EXPECT(K_except);
        pattern(true);
        while (tok() == TOK_COMMA) {
            Invocation group(R_substituteRule);
            EXPECT(TOK_COMMA);
            pattern(true);
        }
    }
    if (tok() == K_reverse) {
        EXPECT(K_reverse);
        pattern(true);
        if (tok() == K_by) {
            EXPECT(K_by);
            if (tok() != K_NULL && !in(kElement))
                FAIL_ALTERNATIVES(unite({kElement, set({K_NULL})}));
            replacement(r);
        } else if (tok() != TOK_SEMICOLON) {
            FAIL_ALTERNATIVES(set({K_by, TOK_SEMICOLON}));
        }
        result = PED_REVERSE;
    } else if (tok() == K_substitute) {
        EXPECT(K_substitute);
        pattern(true);
        if (tok() == K_by || tok() == K_from) {
            // Has to be decided before the EXPECT below, which consumes the keyword. EXPECT(tok())
            // then accepts whichever of the two was found.
            result = tok() == K_by ? PED_SUBSTITUTE_BY : PED_ALTERNATE;
            EXPECT(tok());
            if (tok() != K_NULL && !in(kElement))
                FAIL_ALTERNATIVES(unite({kElement, set({K_NULL})}));
            replacement(r);
        } else if (tok() == TOK_SEMICOLON) {
            result = PED_SUBSTITUTION;
        } else {
            FAIL_ALTERNATIVES(set({K_by, K_from, TOK_SEMICOLON}));
        }
    } else {
        FAIL_ALTERNATIVES(set({K_substitute, K_reverse}));
    }
    return result;
}

// One keyword covers the whole list, so the patterns after a comma do not repeat it.
int ignoreRule()
{
    Invocation r(R_ignoreRule);
    int result = 0;
    EXPECT(K_ignore);
    if (tok() == K_substitute || tok() == K_reverse || tok() == K_position)
        EXPECT(tok());
    else
        FAIL_ALTERNATIVES(set({K_substitute, K_reverse, K_position}));
    pattern(true);
    while (tok() == TOK_COMMA) {
        Invocation group(R_ignoreRule);
        EXPECT(TOK_COMMA);
        pattern(true);
    }
    return result;
}

// A glyph or class, its anchor and the name of the mark class it joins.
int markStatement()
{
    Invocation r(R_markStatement);
    int result = 0;
    EXPECT(K_markClass);
    if (in(kGlyph))
        glyph();
    else if (in(kClass))
        glyphClass();
    else
        FAIL_ALTERNATIVES(kElement);
    anchor();
    const TokenAttribute *a = r.match(T_GCLASS);
    if (!a) {
        r.fail();
        return result;
    }
    // Reported after the glyphs, which call the name hook too, so the mark class is the last name
    // given before the statement's span.
    hookName(a->text);
    consume();
    return result;
}

int parametersStatement()
{
    Invocation r(R_parametersStatement);
    int result = 0;
    EXPECT(K_parameters);
    do
        parameterValue();
    while (tok() == T_FONTREV || tok() == T_NUM);
    return result;
}

// One, two or four ids: the optional second may be followed by two more.
void idValues(int maxCount)
{
    idValue();
    if (in(kId)) {
        idValue();
        if (maxCount > 2 && in(kId)) {
            idValue();
            idValue();
        }
    }
}

int sizemenunameStatement()
{
    Invocation r(R_sizemenunameStatement);
    int result = 0;
    EXPECT(K_sizemenuname);
    // None, one or three ids.
    if (in(kId)) {
        idValue();
        // A second id makes the third one mandatory; two ids alone are an error.
        if (in(kId)) {
            idValue();
            idValue();
        }
    }
    EXPECT(T_STRING);
    return result;
}

int glyphClassAssign()
{
    Invocation r(R_glyphClassAssign);
    int result = 0;
    const TokenAttribute *a = r.match(T_GCLASS);
    if (!a) {
        r.fail();
        return result;
    }
    // The copy reads 64 bytes whatever the length of the name, so the attribute's text must be at
    // least that long.
    char name[64];
    memcpy(name, a->text, sizeof name);
    consume();
    EXPECT(TOK_EQUALS);
    glyphClass();
    // The class on the right calls the name hook for its own members. For "@A = [b c]" the hook
    // gets b, c and then the assigned name, which is thus the last one before the statement's
    // span.
    hookName(name);
    return result;
}

int scriptAssign()
{
    Invocation r(R_scriptAssign);
    int result = 0;
    EXPECT(K_script);
    const TokenAttribute *a = r.match(T_TAG);
    if (!a) {
        r.fail();
        return result;
    }
    hookName(tagOf(a).text);
    consume();
    return result;
}

int languageAssign()
{
    Invocation r(R_languageAssign);
    int result = 0;
    EXPECT(K_language);
    const TokenAttribute *a = r.match(T_TAG);
    if (!a) {
        r.fail();
        return result;
    }
    const Tag tag = tagOf(a);
    consume();
    // Including the default rules is what holds when no keyword is given.
    int include = 1;
    switch (tok()) {
    case K_excludeDFLT:
    case K_exclude_dflt:
        include = 0;
        [[fallthrough]];
    case K_includeDFLT:
    case K_include_dflt:
        EXPECT(tok());
        break;
    case TOK_SEMICOLON:
        break;
    // A name is accepted only if it reads "required"; any other falls through to the error. The
    // word itself is consumed after the switch, where it may also follow an include or exclude
    // keyword.
    case T_GNAME:
        if (strcmp(lexText(), "required") == 0)
            break;
        [[fallthrough]];
    default:
        FAIL_ALTERNATIVES(set({K_includeDFLT, K_excludeDFLT, K_include_dflt, K_exclude_dflt, TOK_SEMICOLON}));
    }
    // "required" (not a keyword, so a glyph may still be named so) makes the
    // feature the language system's required one.
    if (tok() == T_GNAME && strcmp(lexText(), "required") == 0)
        EXPECT(T_GNAME);
    // The number is 1 for include and 0 for exclude, so "exclude_dflt" reports 0 and a bare tag
    // reports 1.
    hookNumber(include);
    hookName(tag.text);
    return result;
}

int languagesystemAssign()
{
    Invocation r(R_languagesystemAssign);
    int result = 0;
    EXPECT(K_languagesystem);
    // Script first, then language. Each tag gives its name and a PED_TAG span, so the sink sees
    // two tags and then the whole statement.
    for (int i = 0; i < 2; ++i) {
        const uint32_t start = startOffset();
        const TokenAttribute *a = r.match(T_TAG);
        if (!a) {
            r.fail();
            return result;
        }
        hookName(tagOf(a).text);
        hookSpan(PED_TAG, start, lexEnd());
        // Set before consume(), because that call reads the next token and the second tag has to
        // be read as a tag and not as a word of another kind.
        if (i == 0)
            setLexMode(1);
        consume();
    }
    return result;
}

// Keywords, class names and the attachment number are checked but not sent to the hooks; what they
// say is left to the text of the statement's span.
int lookupflagItem()
{
    Invocation r(R_lookupflagItem);
    int result = 0;
    switch (tok()) {
    case K_RightToLeft:
    case K_IgnoreBaseGlyphs:
    case K_IgnoreLigatures:
    case K_IgnoreMarks:
        EXPECT(tok());
        break;
    case K_UseMarkFilteringSet:
        EXPECT(K_UseMarkFilteringSet);
        EXPECT(T_GCLASS);
        break;
    case K_MarkAttachmentType:
        EXPECT(K_MarkAttachmentType);
        if (tok() == T_NUM)
            uint8Value();
        else if (tok() == T_GCLASS)
            EXPECT(T_GCLASS);
        else
            FAIL_ALTERNATIVES(set({T_NUM, T_GCLASS}));
        break;
    default:
        FAIL_ALTERNATIVES(kFlagItem);
    }
    return result;
}

int lookupflagAssign()
{
    Invocation r(R_lookupflagAssign);
    int result = 0;
    EXPECT(K_lookupflag);
    // Numbers and keywords may be mixed in any order, and at least one must be present. Plain
    // numbers are reported by uint16Value.
    do {
        Invocation group(R_lookupflagAssign);
        if (tok() == T_NUM)
            uint16Value();
        else if (in(kFlagItem))
            lookupflagItem();
        else
            FAIL_ALTERNATIVES(unite({kFlagItem, kNumber, kSemicolon}));
    } while (tok() == T_NUM || in(kFlagItem));
    return result;
}

// The tag is checked here but not reported by name, unlike that of a feature block.
int featureUse()
{
    Invocation r(R_featureUse);
    int result = 0;
    EXPECT(K_feature);
    EXPECT(T_TAG);
    return result;
}

int subtable()
{
    Invocation r(R_subtable);
    int result = 0;
    EXPECT(K_subtable);
    return result;
}

// The ";" that ends a statement, and the statement's span through it.
void endStatement(Invocation &r, int type, uint32_t start)
{
    // Inner rules return as if they had succeeded even after an error, and many of them recover at
    // ";". That token is then matched here and the faulty statement still yields a span.
    if (!r.match(TOK_SEMICOLON)) {
        r.fail();
        return;
    }
    // Type 0 comes from a rule that failed before it knew its kind, and is reported as a plain
    // statement.
    hookSpan(type ? type : PED_STATEMENT, start, lexEnd());
    consume();
}

int statement()
{
    Invocation r(R_statement);
    int result = 0;
    const uint32_t start = startOffset();
    // Resets the name before the inner rule runs, so a statement that reports no name of its own
    // starts from null.
    hookName(nullptr);
    int type = 0;
    // Rules with several forms supply the type themselves; the others have a fixed one. A lone ";"
    // is a statement with nothing before its end.
    switch (tok()) {
    case K_feature: featureUse(); type = PED_STATEMENT; break;
    case K_script: scriptAssign(); type = PED_SCRIPT; break;
    case K_language: languageAssign(); type = PED_LANGUAGE; break;
    case K_lookupflag: lookupflagAssign(); type = PED_LOOKUPFLAG; break;
    case T_GCLASS: glyphClassAssign(); type = PED_CLASS_ASSIGN; break;
    case K_ignore: ignoreRule(); type = PED_STATEMENT; break;
    case K_except:
    case K_substitute:
    case K_reverse: type = substituteRule(); break;
    case K_markClass: markStatement(); type = PED_STATEMENT; break;
    case K_enumerate:
    case K_position: type = positionRule(); break;
    case K_parameters: parametersStatement(); type = PED_STATEMENT; break;
    case K_sizemenuname: sizemenunameStatement(); type = PED_STATEMENT; break;
    case K_subtable: subtable(); type = PED_STATEMENT; break;
    case TOK_SEMICOLON: type = PED_STATEMENT; break;
    default: FAIL_ALTERNATIVES(kStatement);
    }
    endStatement(r, type, start);
    return result;
}

int topLevelStatement()
{
    Invocation r(R_topLevelStatement);
    int result = 0;
    const uint32_t start = startOffset();
    hookName(nullptr);
    int type = 0;
    switch (tok()) {
    case T_GCLASS: glyphClassAssign(); type = PED_CLASS_ASSIGN; break;
    case K_languagesystem: languagesystemAssign(); type = PED_LANGUAGESYSTEM; break;
    // At the top level a mark class has a type of its own, while the same rule within a block is
    // reported as PED_STATEMENT.
    case K_markClass: markStatement(); type = PED_MARK_STATEMENT; break;
    case TOK_SEMICOLON: type = PED_STATEMENT; break;
    default: FAIL_ALTERNATIVES(set({T_GCLASS, K_languagesystem, K_markClass, TOK_SEMICOLON}));
    }
    endStatement(r, type, start);
    return result;
}

// "{", statements, "}" and the closing label of a lookup block.
bool lookupBody(Invocation &r)
{
    // Returns false when the error has already been reported and recovered from, so callers just
    // return and must not call fail() again. Failures use the caller's rule and its recovery set.
    if (tok() == K_useExtension) {
        r.match(K_useExtension);
        consume();
    }
    if (!r.match(TOK_LBRACE)) {
        r.fail();
        return false;
    }
    consume();
    do {
        Invocation group(r.rule);
        // The body needs at least one statement, so "{ }" is an error. Later rounds are entered
        // only on a token that passes this test.
        if (!in(kStatement)) {
            static constexpr PedTokenSet expected = unite({kStatement, set({TOK_RBRACE})});
            r.failAlternatives(expected);
            return false;
        }
        statement();
    } while (in(kStatement));
    if (!r.match(TOK_RBRACE)) {
        r.fail();
        return false;
    }
    // The mode must be in place before "}" is consumed, since that step reads the closing name,
    // which has to arrive as a label.
    setLexMode(2);
    consume();
    if (!r.match(T_LABEL)) {
        r.fail();
        return false;
    }
    consume();
    return true;
}

int lookupBlockOrUse()
{
    Invocation r(R_lookupBlockOrUse);
    int result = 0;
    const uint32_t start = startOffset();
    EXPECT(K_lookup);
    const TokenAttribute *a = r.match(T_LABEL);
    if (!a) {
        r.fail();
        return result;
    }
    // Kept apart from the stack because the statements in the body report names of their own and
    // the block's label is needed after them.
    char label[64];
    memcpy(label, a->text, sizeof label);
    consume();
    int type;
    if (tok() == K_useExtension || tok() == TOK_LBRACE) {
        if (!lookupBody(r))
            return result;
        type = PED_FEATURE_LOOKUP;
    } else if (tok() == TOK_SEMICOLON) {
        // Without a body this is a call of a lookup defined elsewhere, told from a definition by
        // the token after the label.
        type = PED_USE_LOOKUP;
    } else {
        FAIL_ALTERNATIVES(set({K_useExtension, TOK_LBRACE, TOK_SEMICOLON}));
    }
    if (!r.match(TOK_SEMICOLON)) {
        r.fail();
        return result;
    }
    // Reported after the body, so the last name before the span is the label. The same order
    // serves to close stand-alone lookups and features.
    hookName(label);
    hookSpan(type, start, lexEnd());
    consume();
    return result;
}

// The top-level form always has a body; "lookup NAME;" without one is an error here, though it is
// allowed inside a feature.
int lookupBlockStandAlone()
{
    Invocation r(R_lookupBlockStandAlone);
    int result = 0;
    const uint32_t start = startOffset();
    EXPECT(K_lookup);
    const TokenAttribute *a = r.match(T_LABEL);
    if (!a) {
        r.fail();
        return result;
    }
    char label[64];
    memcpy(label, a->text, sizeof label);
    consume();
    if (!lookupBody(r))
        return result;
    if (!r.match(TOK_SEMICOLON)) {
        r.fail();
        return result;
    }
    hookName(label);
    hookSpan(PED_STANDALONE_LOOKUP, start, lexEnd());
    consume();
    return result;
}

int featureBlock()
{
    Invocation r(R_featureBlock);
    int result = 0;
    const uint32_t start = startOffset();
    EXPECT(K_feature);
    const TokenAttribute *a = r.match(T_TAG);
    if (!a) {
        r.fail();
        return result;
    }
    // Saved now, because the body's names pass through the same hook before the block is reported.
    const Tag tag = tagOf(a);
    consume();
    if (tok() == K_useExtension)
        EXPECT(K_useExtension);
    EXPECT(TOK_LBRACE);
    // What may repeat in a feature body: the plain statements, and lookup blocks or calls.
    static constexpr PedTokenSet items = unite({kStatement, set({K_lookup})});
    do {
        Invocation group(R_featureBlock);
        if (tok() == K_lookup)
            lookupBlockOrUse();
        else if (in(kStatement))
            statement();
        else
            FAIL_ALTERNATIVES(unite({items, set({TOK_RBRACE})}));
    } while (in(items));
    if (!r.match(TOK_RBRACE)) {
        r.fail();
        return result;
    }
    // Makes the closing name come back as a tag; a lookup block asks for a label at the same
    // point.
    setLexMode(1);
    consume();
    EXPECT(T_TAG);
    if (!r.match(TOK_SEMICOLON)) {
        r.fail();
        return result;
    }
    hookName(tag.text);
    hookSpan(PED_FEATURE, start, lexEnd());
    consume();
    return result;
}

// The keyword, "{" and the closing "}" and tag shared by the table rules;
// body reads what lies between.
template <class Body> int tableRule(Rule rule, int keyword, Body body)
{
    Invocation r(rule);
    int result = 0;
    const TokenAttribute *a = r.match(keyword);
    if (!a) {
        r.fail();
        return result;
    }
    // The keyword's own attribute carries the table's tag, so the tag is not spelled out again.
    const Tag tag = tagOf(a);
    consume();
    EXPECT(TOK_LBRACE);
    // False means that the body has reported its error through r and recovered, so nothing more is
    // matched here.
    if (!body(r))
        return result;
    if (!r.match(TOK_RBRACE)) {
        r.fail();
        return result;
    }
    setLexMode(1);
    consume();
    EXPECT(T_TAG);
    hookName(tag.text);
    // Numbers in the body went through the same hook. This call makes 0 the last one before the
    // table's span, which tableBlock reports after the closing ";".
    hookNumber(0);
    return result;
}

// Two tags and then one or more numbers. The count of numbers is not compared with the count of
// tags in the axis list.
int baseScriptRecord()
{
    Invocation r(R_baseScriptRecord);
    int result = 0;
    if (!r.match(T_TAG)) {
        r.fail();
        return result;
    }
    setLexMode(1);
    consume();
    EXPECT(T_TAG);
    do
        int16Value();
    while (tok() == T_NUM);
    return result;
}

int baseAxis(bool vertical)
{
    Invocation r(vertical ? R_baseVertAxis : R_baseHorizAxis);
    int result = 0;
    EXPECT(vertical ? K_VertAxis_BaseTagList : K_HorizAxis_BaseTagList);
    // Reads the axis's tags until something else comes. The mode is set after each tag as another
    // may follow, so the lexer must still return the script list keyword as such in this mode.
    do {
        if (!r.match(T_TAG)) {
            r.fail();
            return result;
        }
        setLexMode(1);
        consume();
    } while (tok() == T_TAG);
    EXPECT(vertical ? K_VertAxis_BaseScriptList : K_HorizAxis_BaseScriptList);
    baseScriptRecord();
    // Records are separated by commas and the list ends with ";". As after a tag, the mode is set
    // before the comma is consumed because the next record starts with one.
    while (tok() == TOK_COMMA) {
        Invocation group(r.rule);
        if (!r.match(TOK_COMMA)) {
            r.fail();
            return result;
        }
        setLexMode(1);
        consume();
        baseScriptRecord();
    }
    EXPECT(TOK_SEMICOLON);
    return result;
}

// An omitted class is valid: a comma or semicolon is left for the caller to match, and nothing is
// reported.
int optionalGlyphClass()
{
    Invocation r(R_optionalGlyphClass);
    int result = 0;
    if (in(kClass))
        glyphClass();
    else if (!in(kCommaOrSemicolon))
        FAIL_ALTERNATIVES(unite({kClass, kCommaOrSemicolon}));
    return result;
}

bool gdefBody(Invocation &)
{
    static constexpr PedTokenSet entries =
        set({K_GlyphClassDef, K_Attach, K_LigatureCaret1, K_LigatureCaret2, TOK_SEMICOLON});
    // This loop may run zero times, so an empty GDEF table is accepted, while the name and OS/2
    // bodies require at least one entry.
    while (in(entries)) {
        Invocation r(R_table_GDEF);
        // EXPECT returns this variable. It is true so that tableRule goes on to look for the
        // closing brace after an entry's error, which has been reported by then.
        bool result = true;
        if (tok() == K_GlyphClassDef) {
            EXPECT(K_GlyphClassDef);
            optionalGlyphClass();
            // Four classes with three commas, any of them empty. In "@BASE,,@MARK,;" the second
            // and the fourth are left out.
            for (int i = 0; i < 3; ++i) {
                EXPECT(TOK_COMMA);
                optionalGlyphClass();
            }
        } else if (tok() != TOK_SEMICOLON) {
            // The remaining entries share one form, a pattern without marks followed by one or
            // more metrics.
            EXPECT(tok());
            pattern(false);
            do
                metric();
            while (tok() == T_NUM);
        }
        EXPECT(TOK_SEMICOLON);
    }
    return true;
}

bool nameBody(Invocation &outer)
{
    static constexpr PedTokenSet entries = set({K_nameid, TOK_SEMICOLON});
    do {
        Invocation r(R_table_name);
        bool result = true;
        if (tok() == K_nameid) {
            EXPECT(K_nameid);
            idValues(4);
            EXPECT(T_STRING);
        } else if (tok() != TOK_SEMICOLON) {
            static constexpr PedTokenSet expected = set({K_nameid, TOK_SEMICOLON, TOK_RBRACE});
            // Reported through the table's own invocation, and false stops tableRule. The local
            // invocation's end leaves the depth right, as the outer one is closed after it.
            outer.failAlternatives(expected);
            return false;
        }
        EXPECT(TOK_SEMICOLON);
    } while (in(entries));
    return true;
}

bool os2Body(Invocation &outer)
{
    static constexpr PedTokenSet entries =
        set({K_TypoAscender, K_TypoDescender, K_TypoLineGap, K_winAscent, K_winDescent, K_XHeight, K_CapHeight,
             K_Panose, K_FSType, K_FSType2, K_UnicodeRange, K_CodePageRange, K_WeightClass, K_WidthClass,
             K_Vendor, TOK_SEMICOLON});
    do {
        Invocation r(R_table_OS_2);
        bool result = true;
        // Remembered because the keyword is consumed before the switch that depends on it.
        const int key = tok();
        if (!in(entries)) {
            static constexpr PedTokenSet expected = unite({entries, set({TOK_RBRACE})});
            outer.failAlternatives(expected);
            return false;
        }
        if (key != TOK_SEMICOLON)
            EXPECT(key);
        switch (key) {
        case K_TypoAscender: case K_TypoDescender: case K_TypoLineGap: case K_winAscent: case K_winDescent:
            int16Value();
            break;
        // These two go through metric() and so give a PED_METRIC span as well as the number; the
        // ascender group above gives the number alone.
        case K_XHeight: case K_CapHeight:
            metric();
            break;
        // Takes one or more numbers without counting them. They are checked by uint8Value, so none
        // of them reaches the number hook.
        case K_Panose:
            do
                uint8Value();
            while (tok() == T_NUM);
            break;
        case K_UnicodeRange: case K_CodePageRange:
            do
                uint16Value();
            while (tok() == T_NUM);
            break;
        case K_FSType: case K_FSType2: case K_WeightClass: case K_WidthClass:
            uint16Value();
            break;
        case K_Vendor:
            EXPECT(T_STRING);
            break;
        default:
            break;
        }
        EXPECT(TOK_SEMICOLON);
    } while (in(entries));
    return true;
}

int tableBlock()
{
    Invocation r(R_tableBlock);
    int result = 0;
    const uint32_t start = startOffset();
    EXPECT(K_table);
    switch (tok()) {
    case K_BASE:
        // The horizontal axis is required and the vertical one optional. The body yields true even
        // after an error in an axis, so the closing brace is still looked for.
        tableRule(R_table_BASE, K_BASE, [](Invocation &) {
            baseAxis(false);
            if (lexToken() == K_VertAxis_BaseTagList)
                baseAxis(true);
            return true;
        });
        break;
    case K_GDEF: tableRule(R_table_GDEF, K_GDEF, gdefBody); break;
    case K_name: tableRule(R_table_name, K_name, nameBody); break;
    case K_OS_2: tableRule(R_table_OS_2, K_OS_2, os2Body); break;
    default: FAIL_ALTERNATIVES(set({K_BASE, K_GDEF, K_name, K_OS_2}));
    }
    // Reached after a faulty table too, since tableRule returns normally in either case; the ";"
    // is then matched from wherever recovery stopped.
    endStatement(r, PED_TABLE, start);
    return result;
}

// A positioning statement parsed again alone: the rule, then its ";" and
// the statement's own span, as a block or a class assignment reports itself.
int positionStatement()
{
    // Runs under the statement rule, so a missing ";" is recovered from as it would be within a
    // block.
    Invocation r(R_statement);
    const uint32_t start = startOffset();
    hookName(nullptr);
    const int type = positionRule();
    endStatement(r, type, start);
    return 0;
}

int featureFile()
{
    Invocation r(R_featureFile);
    int result = 0;
    static constexpr PedTokenSet topFirst = set({T_GCLASS, K_languagesystem, K_markClass, TOK_SEMICOLON});
    // The first item is mandatory, so an empty file is a syntax error. A bad first token skips to
    // the end of the file, as that is this rule's recovery set.
    do {
        Invocation group(R_featureFile);
        if (in(topFirst))
            topLevelStatement();
        else if (tok() == K_feature)
            featureBlock();
        else if (tok() == K_table)
            tableBlock();
        else if (tok() == K_lookup)
            lookupBlockStandAlone();
        else
            FAIL_ALTERNATIVES(kAfterTop);
    } while (in(kTopItem));
    // Reached when the loop stops at a token that starts no item. An abort is left out, as the
    // rest of the input was then not read.
    if (!g_abort && lexToken() != TOK_EOF)
        lexError("expecting EOF");
    return result;
}

} // namespace

// The lexer must already hold the first token and suit the chosen rule, since the rules look at
// the current token before they advance.
void pedRunStartRule(PedStartRule rule)
{
    g_abort = false;
    // The stack need not be empty at the start: the new entries go above the existing ones, and
    // the depth is put back afterwards.
    const int before = g_depth;
    switch (rule) {
    case PED_RULE_FEATURE_FILE: featureFile(); break;
    case PED_RULE_FEATURE_BLOCK: featureBlock(); break;
    case PED_RULE_LOOKUP_BLOCK: lookupBlockStandAlone(); break;
    case PED_RULE_POSITION: positionStatement(); break;
    }
    g_depth = before;
    g_abort = false;
}

int pedAttributeDepth() { return g_depth; }
// A run does not reset this state itself, so it begins with whatever the last error left. Call
// this first when a parse must not depend on an earlier one.
void pedResetRecovery() { g_recover = true; }
