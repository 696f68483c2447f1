#pragma once
// The feature-file lexer (eight modes, one character of pushback), the
// message sink and error hook that lexer and grammar report through, and the
// token attributes the grammar keeps for every matched token.
#include <cstdint>
#include <cstdio>

enum : int {
    TOK_INVALID = 0,
    TOK_EOF = 1,
    TOK_INCLUDE = 5,
    TOK_TAG_SEMICOLON = 6,
    T_TAG = 7,
    T_LABEL = 11,
    TOK_INCLFILE = 15,
    K_feature = 35,
    K_table = 36,
    K_script = 37,
    K_language = 38,
    K_languagesystem = 39,
    K_subtable = 40,
    K_lookup = 41,
    K_lookupflag = 42,
    K_RightToLeft = 43,
    K_IgnoreBaseGlyphs = 44,
    K_IgnoreLigatures = 45,
    K_IgnoreMarks = 46,
    K_UseMarkFilteringSet = 47,
    K_MarkAttachmentType = 48,
    K_anon = 49,
    K_includeDFLT = 50,
    K_excludeDFLT = 51,
    K_include_dflt = 52,
    K_exclude_dflt = 53,
    K_useExtension = 54,
    K_BeginValue = 55,
    K_EndValue = 56,
    K_enumerate = 57,
    K_except = 58,
    K_ignore = 59,
    K_substitute = 60,
    K_reverse = 61,
    K_by = 62,
    K_from = 63,
    K_position = 64,
    K_parameters = 65,
    K_feat_names = 66,
    K_sizemenuname = 67,
    K_contourpoint = 68,
    K_device = 69,
    K_anchor = 70,
    K_anchordef = 71,
    K_valueRecordDef = 72,
    K_mark = 73,
    K_markClass = 74,
    K_cursive = 75,
    K_markBase = 76,
    K_markLigature = 77,
    K_LigatureComponent = 78,
    K_caret = 79,
    K_NULL = 80,
    K_BASE = 81,
    K_HorizAxis_BaseTagList = 82,
    K_HorizAxis_BaseScriptList = 83,
    K_VertAxis_BaseTagList = 84,
    K_VertAxis_BaseScriptList = 85,
    K_GDEF = 86,
    K_GlyphClassDef = 87,
    K_Attach = 88,
    K_GDEFMarkAttachClass = 89,
    K_LigatureCaret1 = 90,
    K_LigatureCaret2 = 91,
    K_LigatureCaret3 = 92,
    K_head = 93,
    K_FontRevision = 94,
    K_hhea = 95,
    K_name = 100,
    K_nameid = 101,
    K_OS_2 = 102,
    K_FSType = 103,
    K_FSType2 = 104,
    K_Panose = 105,
    K_TypoAscender = 106,
    K_TypoDescender = 107,
    K_TypoLineGap = 108,
    K_winAscent = 109,
    K_winDescent = 110,
    K_XHeight = 111,
    K_CapHeight = 112,
    K_UnicodeRange = 113,
    K_CodePageRange = 114,
    K_WeightClass = 115,
    K_WidthClass = 116,
    K_Vendor = 117,
    K_vhea = 118,
    K_vmtx = 122,
    K_VertAdvanceY = 124,
    T_FONTREV = 125,
    T_NUMEXT = 126,
    T_NUM = 127,
    T_GCLASS = 128,
    T_CID = 129,
    T_GNAME = 130,
    T_STRING = 131,
    TOK_LBRACKET = 132,
    TOK_MINUS = 133,
    TOK_RBRACKET = 134,
    TOK_APOSTROPHE = 135,
    TOK_COMMA = 136,
    TOK_EQUALS = 137,
    TOK_SEMICOLON = 138,
    TOK_LBRACE = 139,
    TOK_RBRACE = 140,
    PED_TOKEN_COUNT = 141,
};

constexpr uint32_t PED_LEX_BUFFER = 2000;
constexpr int PED_LEX_MODES = 8;

enum : int { PED_LEX_NONE = 0, PED_LEX_SKIP = 1, PED_LEX_MORE = 2 };

// The whole scanner state; a nested parse saves and restores it.
struct PedLexState {
    int inputKind;  // 0 none, 1 file, 2 function, 3 string, 4 memory
    FILE *file;
    int (*function)();
    const char *string;
    uint64_t stringPos;
    const uint8_t *memory;  // the next byte of a memory input
    const uint8_t *memoryEnd;
    int mode;
    int look;          // pending character, -1 at end of input
    bool havePending;  // look is read but not consumed
    uint32_t bufferSize;
    char text[PED_LEX_BUFFER];
    uint32_t textLen;
    bool overflow;
    uint32_t begin;  // counter of the token's first character (offset + 1)
    uint32_t end;    // characters consumed since the input was set
    int line;
    int tokenLine;
    uint32_t lineStart;
    int token;
    int request;
};

struct PedSavedLexState {
    uint32_t lineStart;
    PedLexState lex;
};

typedef void (*PedErrorHook)(const char *text);
typedef void (*PedMessageSink)(const char *text, int last);

void lexInputFromFunction(int (*function)());
void lexInputFromFile(FILE *file);
void lexInputFromString(const char *text);
// Bytes in place, NULs among them: what a function handing out the same
// bytes one call each gives, without the call per character.
void lexInputFromMemory(const uint8_t *begin, const uint8_t *end);
// Bytes of a memory input not read yet.
uint64_t lexMemoryLeft();
// Scans one token and returns its number.
int nextToken();
void setLexMode(int mode);
void skipToken();
void moreToken();
void lexSaveState(PedLexState *record);
void lexRestoreState(const PedLexState *record);
bool lexIsLineBreak(int c);
void lexReplaceTextChar(int c);
void lexReplaceText(const char *text);
// Resets the whole scanner (no input, mode 0) and sets the text capacity.
void lexReset(uint32_t bufferSize);

int lexToken();
const char *lexText();
uint32_t lexTextLength();
bool lexOverflow();
uint32_t lexBegin();
uint32_t lexEnd();
int lexLine();
uint32_t lexLineStart();
int lexMode();
// The character after the current token, -1 at the end of the input.
int lexCurrentChar();

void lexSetErrorHook(PedErrorHook hook);
PedErrorHook lexErrorHook();
void lexError(const char *text);

// Messages
void pedSetMessageSinkOnly(PedMessageSink sink);
PedMessageSink pedMessageSink();
void pedLexicalError(const char *text);
void pedReportError(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Token sets: 160 bits, bit n of byte n/8 for token n.
struct PedTokenSet {
    uint8_t bits[20];
};
bool pedSetHas(const PedTokenSet *set, int token);
int pedSetSize(const PedTokenSet *set);
void pedSyntaxError(const char *text, int token, const char *group, const PedTokenSet *expected, int expectedToken,
                    int depth, const char *badText);
const char *pedTokenName(int token);
// The display name written into out (at least 64 bytes).
const char *pedTokenDisplayName(int token, char *out, size_t size);
void pedPrintTokenName(FILE *file, int token);
void pedPrintTokenSet(const PedTokenSet *set);
void pedTrace(const char *format, ...) __attribute__((format(printf, 1, 2)));
const char *pedTracePosition();
const char *pedLexModeName();
const char *pedModeName(int mode);
const char *pedTagText(uint32_t tag);

struct TokenAttribute {
    union {
        char text[64];
        int32_t number;
    };
};

uint32_t pedPackTag(const char *text);
void pedTokenAttribute(TokenAttribute *attribute, int token, const char *text);
TokenAttribute pedCreateAttribute(int token, const char *text);
TokenAttribute pedZeroAttribute();
void pedSetTrace(bool on);
