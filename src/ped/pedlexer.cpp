/*
 * Turns feature-file text into tokens for the parser, and holds the shared helpers that print
 * tokens and errors and turn token text into attributes. nextToken runs the scanner of the current
 * mode, which takes characters through get and unget and collects them in the text buffer;
 * runAction then counts lines, calls the context's hooks, chooses the mode for the next token and
 * asks for layout tokens to be dropped. The state sits in one file-level record, so a nested scan
 * must save and restore it. An input has to be chosen with one of the lexInputFrom functions
 * before the first token is asked for.
 */
#include "pedlexer.h"

#include "pedcontext.h"

#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// The whole lexer position, including the current text and the input pointers. lexSaveState and
// lexRestoreState copy it as one value, so scanning state kept outside it is not carried along.
PedLexState g_lex{};
PedErrorHook g_errorHook = nullptr;
PedMessageSink g_sink = nullptr;
// Traces are formatted only when asked for: nothing reads them, and
// formatting one per token would cost more than the scan itself.
bool g_trace = false;
char g_traceBuffer[4096];

// The arguments are evaluated only while tracing is on, so calls such as pedTracePosition cost
// nothing otherwise. The do/while makes the macro a single statement that is safe after an if
// without braces.
#define PED_TRACE(...)                                                                                                 \
    do {                                                                                                               \
        if (g_trace)                                                                                                   \
            pedTrace(__VA_ARGS__);                                                                                     \
    } while (0)

struct Keyword {
    const char *text;
    int token;
};

// Spellings are case-sensitive: FSType and fsType are different tokens, while sub and substitute
// share one. An entry must consist of name characters, since scanStart looks up a whole run of
// them; this is why OS/2, with its slash, is matched in scanStart instead. An entry longer than 24
// characters would also need the limit in keywordToken raised.
const Keyword kKeywords[] = {
    {"Ascender", 96},
    {"Attach", 88},
    {"BASE", 81},
    {"CapHeight", 112},
    {"CaretOffset", 99},
    {"CodePageRange", 114},
    {"Descender", 97},
    {"FSType", 103},
    {"FontRevision", 94},
    {"GDEF", 86},
    {"GlyphClassDef", 87},
    {"HorizAxis.BaseScriptList", 83},
    {"HorizAxis.BaseTagList", 82},
    {"IgnoreBaseGlyphs", 44},
    {"IgnoreLigatures", 45},
    {"IgnoreMarks", 46},
    {"LigatureCaretByDev", 92},
    {"LigatureCaretByIndex", 91},
    {"LigatureCaretByPos", 90},
    {"LineGap", 98},
    {"MarkAttachClass", 89},
    {"MarkAttachmentType", 48},
    {"NULL", 80},
    {"Panose", 105},
    {"RightToLeft", 43},
    {"TypoAscender", 106},
    {"TypoDescender", 107},
    {"TypoLineGap", 108},
    {"UnicodeRange", 113},
    {"UseMarkFilteringSet", 47},
    {"Vendor", 117},
    {"VertAdvanceY", 124},
    {"VertAxis.BaseScriptList", 85},
    {"VertAxis.BaseTagList", 84},
    {"VertOriginY", 123},
    {"VertTypoAscender", 119},
    {"VertTypoDescender", 120},
    {"VertTypoLineGap", 121},
    {"WeightClass", 115},
    {"WidthClass", 116},
    {"XHeight", 111},
    {"anchor", 70},
    {"anchorDef", 71},
    {"anon", 49},
    {"anonymous", 49},
    {"base", 76},
    {"by", 62},
    {"caret", 79},
    {"contourpoint", 68},
    {"cursive", 75},
    {"device", 69},
    {"enum", 57},
    {"enumerate", 57},
    {"except", 58},
    {"excludeDFLT", 51},
    {"exclude_dflt", 53},
    {"feature", 35},
    {"featureNames", 66},
    {"from", 63},
    {"fsType", 104},
    {"head", 93},
    {"hhea", 95},
    {"ignore", 59},
    {"include", 5},
    {"includeDFLT", 50},
    {"include_dflt", 52},
    {"language", 38},
    {"languagesystem", 39},
    {"lig", 77},
    {"ligComponent", 78},
    {"ligature", 77},
    {"lookup", 41},
    {"lookupflag", 42},
    {"mark", 73},
    {"markClass", 74},
    {"name", 100},
    {"nameid", 101},
    {"parameters", 65},
    {"pos", 64},
    {"position", 64},
    {"reversesub", 61},
    {"rsub", 61},
    {"script", 37},
    {"sizemenuname", 67},
    {"sub", 60},
    {"substitute", 60},
    {"subtable", 40},
    {"table", 36},
    {"useExtension", 54},
    {"valueRecordDef", 72},
    {"vhea", 118},
    {"vmtx", 122},
    {"winAscent", 109},
    {"winDescent", 110},
};

// Indexed by token number, so an entry must stay at its token's position. The K_ and T_ prefixes
// matter too: pedTokenDisplayName strips them for messages.
const char *const kTokenNames[PED_TOKEN_COUNT] = {
    "Invalid", "Eof", "[\\ \\t]+", "\\r\\n", "[\\r\\n]", "K_include", ";", "T_TAG", "[\\ \\t]+", "\\r\\n",
    "[\\r\\n]", "T_LABEL", "[\\ \\t]+", "\\r\\n", "[\\r\\n]", "INCLFILE", "[\\ \\t]+", "\\r\\n", "[\\r\\n]", "\\{",
    "#~[\\r\\n]*", "[\\ \\t]+", "\\r\\n", "[\\r\\n]", "\\r\\n", "[\\r\\n]", "~[]", "\"", "\\r\\n", "[\\r\\n]",
    "[\\0x20-\\0x7E]", "#~[\\r\\n]*", "[\\ \\t]+", "\\r\\n", "[\\r\\n]",
    "K_feature", "K_table", "K_script", "K_language", "K_languagesystem", "K_subtable", "K_lookup",
    "K_lookupflag", "K_RightToLeft", "K_IgnoreBaseGlyphs", "K_IgnoreLigatures", "K_IgnoreMarks",
    "K_UseMarkFilteringSet", "K_MarkAttachmentType", "K_anon", "K_includeDFLT", "K_excludeDFLT",
    "K_include_dflt", "K_exclude_dflt", "K_useExtension", "K_BeginValue", "K_EndValue", "K_enumerate",
    "K_except", "K_ignore", "K_substitute", "K_reverse", "K_by", "K_from", "K_position", "K_parameters",
    "K_feat_names", "K_sizemenuname", "K_contourpoint", "K_device", "K_anchor", "K_anchordef",
    "K_valueRecordDef", "K_mark", "K_markClass", "K_cursive", "K_markBase", "K_markLigature",
    "K_LigatureComponent", "K_caret", "K_NULL", "K_BASE", "K_HorizAxis_BaseTagList",
    "K_HorizAxis_BaseScriptList", "K_VertAxis_BaseTagList", "K_VertAxis_BaseScriptList", "K_GDEF",
    "K_GlyphClassDef", "K_Attach", "K_GDEFMarkAttachClass", "K_LigatureCaret1", "K_LigatureCaret2",
    "K_LigatureCaret3", "K_head", "K_FontRevision", "K_hhea", "K_Ascender", "K_Descender", "K_LineGap",
    "K_CaretOffset", "K_name", "K_nameid", "K_OS_2", "K_FSType", "K_FSType2", "K_Panose", "K_TypoAscender",
    "K_TypoDescender", "K_TypoLineGap", "K_winAscent", "K_winDescent", "K_XHeight", "K_CapHeight",
    "K_UnicodeRange", "K_CodePageRange", "K_WeightClass", "K_WidthClass", "K_Vendor", "K_vhea",
    "K_VertTypoAscender", "K_VertTypoDescender", "K_VertTypoLineGap", "K_vmtx", "K_VertOriginY",
    "K_VertAdvanceY", "T_FONTREV", "T_NUMEXT", "T_NUM", "T_GCLASS", "T_CID", "T_GNAME", "T_STRING", "\\[",
    "\\-", "\\]", "'", ",", "=", ";", "\\{", "\\}",
};

// Indexed by the mode numbers that nextToken switches on.
const char *const kModeNames[PED_LEX_MODES] = {
    "start mode",         "tag mode",           "label mode",     "include mode",
    "anon header 1 mode", "anon header 2 mode", "anon body mode", "string mode",
};

// The keywords by hash, built on first use: a name is looked up once per
// glyph-name token, the commonest token of a feature file.
struct KeywordSlot {
    // Null marks a free slot, which is what ends a probe in keywordToken.
    const char *text;
    uint32_t length;
    int token;
};
// Must be a power of two, because the hash and the probe wrap with a mask, and must stay larger
// than the number of keywords: a lookup of an unknown name stops only at a free slot.
constexpr uint32_t kKeywordSlots = 512;

uint32_t keywordHash(const char *text, uint32_t n)
{
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < n; ++i)
        h = (h ^ uint8_t(text[i])) * 16777619u;
    return h & (kKeywordSlots - 1);
}

const KeywordSlot *keywordSlots()
{
    static KeywordSlot slots[kKeywordSlots];
    static bool built = false;
    if (!built) {
        for (const Keyword &k : kKeywords) {
            const uint32_t n = uint32_t(strlen(k.text));
            // A taken slot sends the entry on to the next one, wrapping from 511 to 0.
            // keywordToken walks the same path, so both must use the same hash and the same step.
            uint32_t i = keywordHash(k.text, n);
            while (slots[i].text)
                i = (i + 1) & (kKeywordSlots - 1);
            slots[i] = {k.text, n, k.token};
        }
        built = true;
    }
    return slots;
}

int keywordToken(const char *text, uint32_t n)
{
    // The longest keyword, HorizAxis.BaseScriptList, has 24 characters, so a longer name is
    // refused without hashing. The result 0 means no keyword, as no table entry uses that number.
    if (n == 0 || n > 24)
        return 0;
    const KeywordSlot *slots = keywordSlots();
    for (uint32_t i = keywordHash(text, n); slots[i].text; i = (i + 1) & (kKeywordSlots - 1))
        if (slots[i].length == n && memcmp(slots[i].text, text, n) == 0)
            return slots[i].token;
    return 0;
}

constexpr bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool isNameStart(int c) { return isLetter(c) || c == '_' || c == '.'; }

// Name characters by table: every glyph name's run is tested character by character.
struct NameChars {
    bool of[256];
    constexpr NameChars() : of()
    {
        for (int c = 0; c < 256; ++c)
            of[c] = isNameStart(c) || isDigit(c);
    }
};
constexpr NameChars kNameChars;
// The range test comes first so that -1, the end of input, is refused instead of indexing the
// table.
bool isNameChar(int c) { return c >= 0 && c < 256 && kNameChars.of[c]; }
// Printable characters other than the blank and the semicolon. End of input, being -1, fails the
// first comparison.
bool isTagChar(int c) { return c > 0x20 && c <= 0x7E && c != ';'; }

// Takes one character from the chosen input, giving -1 at the end. It neither counts nor stores
// it; get does both.
int readRaw()
{
    switch (g_lex.inputKind) {
    case 4:
        return g_lex.memory < g_lex.memoryEnd ? *g_lex.memory++ : -1;
    case 1:
        return g_lex.file ? fgetc(g_lex.file) : -1;
    case 2:
        return g_lex.function ? g_lex.function() : -1;
    case 3: {
        const unsigned char c = static_cast<unsigned char>(g_lex.string[g_lex.stringPos]);
        // The position stays on the terminator, so reading again at the end of the string gives -1
        // again.
        if (!c)
            return -1;
        ++g_lex.stringPos;
        return c;
    }
    default:
        fputs("No input stream, function, or string\n", stderr);
        return -1;
    }
}

// Tells unget whether the last character reached the text buffer. When the buffer is full a
// character is counted in end but not stored, and giving it back must then leave the text length
// alone.
bool g_lastStored = false;

// Reads the next character of the token, a given-back or peeked one first. End of input is
// returned without being counted or stored.
[[gnu::always_inline]] inline int get()
{
    int c;
    if (g_lex.havePending) {
        g_lex.havePending = false;
        c = g_lex.look;
    } else {
        c = readRaw();
    }
    g_lastStored = false;
    if (c == -1)
        return c;
    ++g_lex.end;
    // One byte is held back for the terminator: with a buffer size of 8, seven characters are
    // stored and the eighth sets the overflow mark. Characters beyond that still advance end, so
    // positions stay right.
    if (g_lex.textLen + 1 < g_lex.bufferSize) {
        g_lex.text[g_lex.textLen++] = char(c);
        g_lastStored = true;
    } else {
        g_lex.overflow = true;
    }
    return c;
}

// Gives back the character just read: it becomes the next token's first.
void unget(int c)
{
    // There is room for one character only, so a scanner may look one character past its token and
    // no further. End of input can be given back as well and is then seen again by the next get.
    g_lex.look = c;
    g_lex.havePending = true;
    if (c == -1)
        return;
    --g_lex.end;
    if (g_lastStored && g_lex.textLen)
        --g_lex.textLen;
    g_lastStored = false;
}

// Looks at the next character without counting it or adding it to the text; the next get does
// that.
int peek()
{
    if (!g_lex.havePending) {
        g_lex.look = readRaw();
        g_lex.havePending = true;
    }
    return g_lex.look;
}

// The test is a template argument, so that it is inlined into the run's loop.
template <bool (*accept)(int)> [[gnu::always_inline]] inline void readWhile()
{
    // A pending character comes before the memory pointer in reading order, so the in-place run
    // would pass over it; the loop below handles that case and the other kinds of input.
    if (g_lex.inputKind == 4 && !g_lex.havePending) {
        // In place: the run is found and stored at once, leaving the lexer
        // where reading it character by character and giving the first
        // refused one back would (a full buffer then marks the overflow).
        const uint8_t *run = g_lex.memory;
        const uint8_t *stop = run;
        while (stop < g_lex.memoryEnd && accept(*stop))
            ++stop;
        const uint32_t n = uint32_t(stop - run);
        // Space left before the terminator's byte: a buffer size of 8 with 3 characters stored
        // leaves 4. The comparison keeps the unsigned subtraction from wrapping when the buffer is
        // already full.
        const uint32_t room = g_lex.bufferSize > g_lex.textLen + 1 ? g_lex.bufferSize - 1 - g_lex.textLen : 0;
        const uint32_t kept = n < room ? n : room;
        memcpy(g_lex.text + g_lex.textLen, run, kept);
        g_lex.textLen += kept;
        // The second half covers a run that fits exactly. With a size of 8 and 7 characters
        // stored, the loop would still read the refused character into a full buffer and mark the
        // overflow; at the end of the input there is no such character and no mark.
        if (kept < n || (stop < g_lex.memoryEnd && g_lex.textLen + 1 >= g_lex.bufferSize))
            g_lex.overflow = true;
        g_lex.end += n;
        g_lex.memory = stop;
        g_lastStored = false;
        return;
    }
    for (;;) {
        const int c = get();
        if (c == -1 || !accept(c)) {
            unget(c);
            return;
        }
    }
}

bool isBlankChar(int c) { return c == ' ' || c == '\t'; }

// Blanks and line breaks, shared by every mode: the housekeeping token of
// the mode (base is its blanks token, base+1 CR LF, base+2 a lone break), or
// 0 when c starts none of them.
int housekeeping(int c, int base)
{
    if (isBlankChar(c)) {
        readWhile<isBlankChar>();
        return base;
    }
    if (c == '\r') {
        // CR LF is taken as one token so that it counts as one line. For a lone CR the character
        // after it is given back to start the next token.
        const int d = get();
        if (d == '\n')
            return base + 1;
        unget(d);
        return base + 2;
    }
    if (c == '\n')
        return base + 2;
    return 0;
}

// Sorts a run that began with a digit but may hold other name characters. Whatever matches no
// number form is a glyph name, so 1abc is one name and not a number followed by a name.
int classifyDigits()
{
    const char *t = g_lex.text;
    const uint32_t n = g_lex.textLen;
    // The stored text is cut short, so testing its characters could mistake a long name for a
    // number.
    if (g_lex.overflow)
        return T_GNAME;
    // Settles a single 0 as a plain number before the octal test sees it, and lets the tests below
    // read the second character.
    if (n == 1)
        return T_NUM;
    bool allDigits = true;
    for (uint32_t i = 0; i < n; ++i)
        allDigits = allDigits && isDigit(t[i]);
    // 120 is a plain number. A leading zero leads to the octal and hexadecimal tests: 017 passes
    // as T_NUMEXT, while 08 has no octal form and ends up as a glyph name.
    if (t[0] != '0' && allDigits)
        return T_NUM;
    if (t[0] == '0') {
        bool octal = true;
        for (uint32_t i = 1; i < n; ++i)
            octal = octal && t[i] >= '0' && t[i] <= '7';
        if (octal)
            return T_NUMEXT;
        // Only a lower-case x counts, and at least one digit must follow it: 0x1F is a number, 0x
        // and 0X1F are glyph names.
        if (t[1] == 'x' && n > 2) {
            bool hex = true;
            for (uint32_t i = 2; i < n; ++i)
                hex = hex && (isDigit(t[i]) || (t[i] >= 'a' && t[i] <= 'f') || (t[i] >= 'A' && t[i] <= 'F'));
            if (hex)
                return T_NUMEXT;
        }
    }
    const char *dot = static_cast<const char *>(memchr(t, '.', n));
    // The period needs digits on both sides and may occur once: 1.000 is T_FONTREV, while 1. and
    // 1.0.0 are glyph names.
    if (dot && dot > t && dot < t + n - 1) {
        bool rev = true;
        for (const char *p = t; p < t + n; ++p)
            rev = rev && (p == dot || isDigit(*p));
        if (rev)
            return T_FONTREV;
    }
    return T_GNAME;
}

// Scanner of the main mode. It picks the token's form from the first character and leaves mode
// changes to runAction.
int scanStart()
{
    const int c = get();
    if (c == -1)
        return TOK_EOF;
    // The comment stops before the line break, which becomes a token of its own so that runAction
    // counts the line.
    if (c == '#') {
        for (;;) {
            const int d = get();
            if (d == -1 || d == '\r' || d == '\n') {
                unget(d);
                return 31;
            }
        }
    }
    // Gives 32 for blanks, 33 for CR LF and 34 for a lone break.
    if (const int h = housekeeping(c, 32))
        return h;
    if (isNameStart(c)) {
        readWhile<isNameChar>();
        // The slash is not a name character, so the run stops after OS and the rest of OS/2 is
        // matched by hand. OS followed by anything but a slash is an ordinary glyph name.
        if (g_lex.textLen == 2 && g_lex.text[0] == 'O' && g_lex.text[1] == 'S') {
            const int d = get();
            if (d != '/') {
                unget(d);
                return T_GNAME;
            }
            const int e = get();
            if (e == '2')
                return K_OS_2;
            // Only one character is given back: "OS/" is not a token.
            unget(e);
            return TOK_INVALID;
        }
        // A cut name might equal a keyword by its first characters, so it is not looked up.
        if (g_lex.overflow)
            return T_GNAME;
        g_lex.text[g_lex.textLen] = 0;
        const int k = keywordToken(g_lex.text, g_lex.textLen);
        return k ? k : T_GNAME;
    }
    // Behind a backslash a name is not looked up as a keyword, so \sub is a glyph name, and \123
    // is a CID. The backslash stays in the text; pedTokenAttribute strips it.
    if (c == '\\') {
        const int d = get();
        if (isNameStart(d)) {
            readWhile<isNameChar>();
            return T_GNAME;
        }
        if (isDigit(d)) {
            readWhile<isDigit>();
            return T_CID;
        }
        unget(d);
        return TOK_INVALID;
    }
    // At least one name character must follow, and it may be a digit.
    if (c == '@') {
        const int d = get();
        if (isNameChar(d)) {
            readWhile<isNameChar>();
            return T_GCLASS;
        }
        unget(d);
        return TOK_INVALID;
    }
    if (isDigit(c)) {
        readWhile<isNameChar>();
        return classifyDigits();
    }
    switch (c) {
    // A sign joins the number only when the next digit is 1 to 9: -12 is one T_NUM, but -0 is a
    // minus followed by the number 0.
    case '-': {
        const int d = get();
        if (d >= '1' && d <= '9') {
            readWhile<isDigit>();
            return T_NUM;
        }
        unget(d);
        return TOK_MINUS;
    }
    // Only the opening quote belongs to this token. runAction switches to the string mode, where
    // the contents are read one character at a time.
    case '"':
        return T_STRING;
    case '[':
        return TOK_LBRACKET;
    case ']':
        return TOK_RBRACKET;
    case '\'':
        return TOK_APOSTROPHE;
    case ',':
        return TOK_COMMA;
    case '=':
        return TOK_EQUALS;
    case ';':
        return TOK_SEMICOLON;
    case '{':
        return TOK_LBRACE;
    case '}':
        return TOK_RBRACE;
    case '<':
        return K_BeginValue;
    case '>':
        return K_EndValue;
    default:
        return TOK_INVALID;
    }
}

// Reads a tag of one to four characters, ended early by a blank, a line break, a semicolon or the
// end of input. After four characters it stops without looking ahead, except when they are incl,
// which may begin the word include.
int scanTag()
{
    const int c = get();
    if (c == -1)
        return TOK_EOF;
    if (const int h = housekeeping(c, 2))
        return h;
    if (c == ';')
        return TOK_TAG_SEMICOLON;
    if (!isTagChar(c))
        return TOK_INVALID;
    for (int n = 1; n < 4; ++n) {
        const int d = get();
        if (!isTagChar(d)) {
            unget(d);
            return T_TAG;
        }
    }
    // Once a u follows incl, the whole word include is required. For inclx the x is given back and
    // incl is a tag; inclux is invalid, because the u cannot be given back along with the x.
    if (memcmp(g_lex.text, "incl", 4) != 0 || g_lex.overflow)
        return T_TAG;
    int d = get();
    if (d != 'u') {
        unget(d);
        return T_TAG;
    }
    for (const char want : {'d', 'e'}) {
        d = get();
        if (d != want) {
            unget(d);
            return TOK_INVALID;
        }
    }
    return TOK_INCLUDE;
}

// Reads a lookup's label without a keyword lookup, so a label may be spelled like a keyword. A
// leading digit is accepted here and reported later by pedTokenAttribute.
int scanLabel()
{
    const int c = get();
    if (c == -1)
        return TOK_EOF;
    if (const int h = housekeeping(c, 8))
        return h;
    if (!isNameChar(c))
        return TOK_INVALID;
    readWhile<isNameChar>();
    return T_LABEL;
}

int scanInclude()
{
    const int c = get();
    if (c == -1)
        return TOK_EOF;
    if (const int h = housekeeping(c, 12))
        return h;
    if (c != '(')
        return TOK_INVALID;
    // The first character is tested apart so that an empty pair of parentheses is refused.
    int d = get();
    if (d == -1 || d == ')') {
        unget(d);
        return TOK_INVALID;
    }
    // Takes everything up to the closing parenthesis, blanks included. Both parentheses are part
    // of the token's text and so reach the name hook.
    for (;;) {
        d = get();
        if (d == ')')
            return TOK_INCLFILE;
        if (d == -1) {
            unget(d);
            return TOK_INVALID;
        }
    }
}

// Serves modes 4, 5 and 6, which runAction does not choose itself; they come from setLexMode or
// from a hook's return mode.
int scanAnon(int mode)
{
    const int c = get();
    if (c == -1)
        return TOK_EOF;
    // Body characters, blanks among them, come back singly as token 26. Only breaks go to
    // housekeeping, where base 23 gives 24 for CR LF and 25 for a lone break.
    if (mode == 6) {
        if (c == '\r' || c == '\n')
            return housekeeping(c, 23);
        return 26;
    }
    if (mode == 5 && c == '#') {
        for (;;) {
            const int d = get();
            if (d == -1 || d == '\r' || d == '\n') {
                unget(d);
                return 20;
            }
        }
    }
    if (const int h = housekeeping(c, mode == 4 ? 16 : 21))
        return h;
    if (mode == 4 && c == '{')
        return 19;
    return TOK_INVALID;
}

// Each character of a string is a token of its own, and all of these are on the skipped list.
// After T_STRING the next call to nextToken therefore runs through the contents and the closing
// quote and returns the token behind them.
int scanString()
{
    const int c = get();
    if (c == -1)
        return TOK_EOF;
    if (c == '"')
        return 27;
    // Base 27 gives 28 for CR LF and 29 for a lone break. Blanks do not come this way, so 27 keeps
    // its meaning as the closing quote.
    if (c == '\r' || c == '\n')
        return housekeeping(c, 27);
    if (c >= 0x20 && c <= 0x7E)
        return 30;
    return TOK_INVALID;
}

// The CR LF and lone-break tokens of the modes. A break token added to a mode must be listed here,
// or its lines go uncounted.
bool isLineToken(int t)
{
    switch (t) {
    case 3: case 4: case 9: case 10: case 13: case 14: case 17: case 18:
    case 22: case 23: case 24: case 25: case 28: case 29: case 33: case 34:
        return true;
    default:
        return false;
    }
}

// Tokens that act inside the lexer but are not returned to the parser. Besides layout and string
// contents these are the include keyword, its file name and the semicolon met in tag mode: their
// hooks and mode changes have run by the time they are dropped.
bool isSkipped(int t)
{
    return (t >= 2 && t <= 6) || (t >= 8 && t <= 10) || (t >= 12 && t <= 18) || (t >= 20 && t <= 25) ||
           (t >= 27 && t <= 34);
}

// Carries out a token's effects after its scan: the line count, the hooks, the next mode and the
// request to skip. scannedMode is the mode the token was read in, as g_lex.mode may change on the
// way.
void runAction(int t, int scannedMode)
{
    PedContext *ctx = pedCurrentContext();
    const PedHooks *h = pedActiveHooks();
    // Comes before the hooks so that they see the new line. lineStart is the number of characters
    // read so far, so the first character of the new line has column begin - lineStart = 1.
    if (isLineToken(t)) {
        ++g_lex.line;
        g_lex.lineStart = g_lex.end;
    }
    switch (t) {
    case TOK_INVALID:
        PED_TRACE("%s: %s invalid token\n", pedTracePosition(), pedModeName(scannedMode));
        lexError("invalid token");
        // Also drops the character after the invalid text, often the one the scanner gave back,
        // and takes it out of the buffer again. The scan then goes on in the same mode.
        if (get() != -1 && g_lastStored)
            --g_lex.textLen;
        skipToken();
        return;
    case TOK_INCLUDE:
        // begin counts from 1, so the hook is given a zero-based offset.
        if (h && h->includeHook)
            h->includeHook(ctx, scannedMode, g_lex.begin - 1);
        g_lex.mode = 3;
        break;
    case TOK_INCLFILE:
        // The name is reported before the span, and the return mode is asked for last. Without
        // that hook the lexer goes back to the start mode.
        if (h && h->nameHook)
            h->nameHook(ctx, g_lex.text);
        if (h && h->spanHook)
            h->spanHook(ctx, 1, g_lex.begin - 1, 0);
        g_lex.mode = h && h->getIncReturnModeHook ? h->getIncReturnModeHook(ctx) : 0;
        break;
    case TOK_TAG_SEMICOLON:
    case T_TAG:
        g_lex.mode = h && h->getTagReturnModeHook ? h->getTagReturnModeHook(ctx) : 0;
        break;
    case T_LABEL:
    case 27:
        g_lex.mode = 0;
        break;
    case T_STRING:
        g_lex.mode = 7;
        break;
    case K_feature:
    case K_languagesystem:
        // These two keywords reset the tag's return mode to the start mode; the group below enters
        // the tag mode with the return mode left as it was.
        if (h && h->setTagReturnModeHook)
            h->setTagReturnModeHook(ctx, 0);
        g_lex.mode = 1;
        break;
    case K_script:
    case K_language:
    case K_HorizAxis_BaseTagList:
    case K_HorizAxis_BaseScriptList:
    case K_VertAxis_BaseTagList:
    case K_VertAxis_BaseScriptList:
        g_lex.mode = 1;
        break;
    case K_lookup:
        g_lex.mode = 2;
        break;
    default:
        break;
    }
    // The mode may have come from a hook, which can return any number. One out of range falls back
    // to the start mode before nextToken uses it.
    if (g_lex.mode < 0 || g_lex.mode >= PED_LEX_MODES)
        g_lex.mode = 0;
    PED_TRACE("%s: %s token %d '%s'\n", pedTracePosition(), pedModeName(scannedMode), t, g_lex.text);
    if (isSkipped(t))
        skipToken();
}

} // namespace

void lexReset(uint32_t bufferSize)
{
    // Clears the fields in front of the text buffer only; the buffer's old contents stay, and the
    // empty first byte and zero length make it read as empty.
    memset(&g_lex, 0, offsetof(PedLexState, text));
    g_lex.text[0] = 0;
    g_lex.textLen = 0;
    g_lex.overflow = false;
    g_lex.begin = g_lex.end = 0;
    g_lex.line = g_lex.tokenLine = 1;
    g_lex.lineStart = 0;
    g_lex.token = TOK_INVALID;
    g_lex.request = PED_LEX_NONE;
    g_lex.look = -1;
    // Kept between 2 and PED_LEX_BUFFER, so that there is room for at least one character and the
    // terminator.
    g_lex.bufferSize = bufferSize < 2 ? 2 : bufferSize > PED_LEX_BUFFER ? PED_LEX_BUFFER : bufferSize;
}

// Restarts the counters and forgets the character looked ahead in the former input. The mode and a
// pending request are left alone, so a caller that wants those cleared as well calls lexReset
// first.
static void startInput()
{
    g_lex.line = 1;
    g_lex.tokenLine = 1;
    g_lex.begin = g_lex.end = 0;
    g_lex.lineStart = 0;
    g_lex.havePending = false;
    g_lex.look = -1;
    if (!g_lex.bufferSize)
        g_lex.bufferSize = PED_LEX_BUFFER;
}

void lexInputFromFunction(int (*function)())
{
    // A null function leaves the current input in place; the file and string variants do the same.
    if (!function)
        return;
    g_lex.inputKind = 2;
    g_lex.function = function;
    startInput();
}

void lexInputFromMemory(const uint8_t *begin, const uint8_t *end)
{
    g_lex.inputKind = 4;
    g_lex.memory = begin;
    // A null begin, or an end at or before it, makes an empty input. The bytes are read in place,
    // so the caller must keep them alive while the lexer reads.
    g_lex.memoryEnd = begin && end > begin ? end : begin;
    startInput();
}

// A character that was peeked or given back has already left the memory range and is not included.
uint64_t lexMemoryLeft()
{
    return g_lex.inputKind == 4 ? uint64_t(g_lex.memoryEnd - g_lex.memory) : 0;
}

void lexInputFromFile(FILE *file)
{
    if (!file)
        return;
    g_lex.inputKind = 1;
    g_lex.file = file;
    startInput();
}

void lexInputFromString(const char *text)
{
    if (!text)
        return;
    g_lex.inputKind = 3;
    g_lex.string = text;
    g_lex.stringPos = 0;
    startInput();
}

namespace {

// Blanks, line breaks and comments of the start mode, read in place: the
// tokens the start mode skips, with only their effect on the counters (the
// end, the line and its start), as no hook or text outlives them.
void skipLayout()
{
    const uint8_t *p = g_lex.memory;
    const uint8_t *const e = g_lex.memoryEnd;
    const uint8_t *const from = p;
    int line = g_lex.line;
    // Start of the last line met, or null when the run held no break and lineStart must stay as it
    // is.
    const uint8_t *lineAt = nullptr;
    while (p < e) {
        const uint8_t c = *p;
        if (c == ' ' || c == '\t') {
            ++p;
        } else if (c == '\n') {
            ++p;
            ++line;
            lineAt = p;
        } else if (c == '\r') {
            ++p;
            if (p < e && *p == '\n')
                ++p;
            ++line;
            lineAt = p;
        } else if (c == '#') {
            // Stops at the break, which the next turn of the loop counts.
            while (p < e && *p != '\r' && *p != '\n')
                ++p;
        } else {
            break;
        }
    }
    // Must come before end moves on, since the offset is taken from the run's start. With end at
    // 10 and a line feed and two blanks ahead, lineStart becomes 11 and end 13; the next token
    // then begins at 14, in column 3.
    if (lineAt)
        g_lex.lineStart = g_lex.end + uint32_t(lineAt - from);
    g_lex.end += uint32_t(p - from);
    g_lex.line = line;
    g_lex.memory = p;
}

} // namespace

// Scans until a token is left that nobody asked to skip or extend, and returns it. At the end of
// input it gives TOK_EOF.
int nextToken()
{
    if (!g_lex.bufferSize)
        g_lex.bufferSize = PED_LEX_BUFFER;
    for (;;) {
        // Layout is skipped in bulk only where nothing could tell the difference: a trace would
        // show each token, a pending character comes before the memory pointer, and a token being
        // extended must go on where it stopped.
        if (g_lex.request != PED_LEX_MORE && g_lex.mode == 0 && g_lex.inputKind == 4 && !g_lex.havePending &&
            !g_trace)
            skipLayout();
        // After a request for more, the text, its start and the overflow mark are kept, so the
        // next scan appends to the same token.
        if (g_lex.request != PED_LEX_MORE) {
            g_lex.textLen = 0;
            g_lex.overflow = false;
            g_lex.begin = g_lex.end + 1;
            g_lex.tokenLine = g_lex.line;
        }
        // Cleared before the scan, so that what is found afterwards was asked for by this token's
        // action.
        g_lex.request = PED_LEX_NONE;
        const int mode = g_lex.mode;
        int t;
        switch (mode) {
        case 0: t = scanStart(); break;
        case 1: t = scanTag(); break;
        case 2: t = scanLabel(); break;
        case 3: t = scanInclude(); break;
        case 7: t = scanString(); break;
        default: t = scanAnon(mode); break;
        }
        // The hooks and the error report called from runAction take the text as a C string, so it
        // has to be terminated first.
        g_lex.text[g_lex.textLen] = 0;
        runAction(t, mode);
        if (g_lex.request == PED_LEX_NONE) {
            g_lex.token = t;
            return t;
        }
    }
}

void setLexMode(int mode)
{
    // A mode out of range is reported and the current one kept.
    if (mode < 0 || mode >= PED_LEX_MODES) {
        pedReportError("Invalid automaton mode = %d ", mode);
        return;
    }
    g_lex.mode = mode;
}

// Only records the request; nextToken acts on it once the token's action has returned. Asked for
// between two calls, a skip has no effect, while moreToken makes the next scan append to the last
// text.
void skipToken() { g_lex.request = PED_LEX_SKIP; }
void moreToken() { g_lex.request = PED_LEX_MORE; }
// Copies the record with its text buffer, but only the pointers to the input. The input must still
// exist when the state is restored, and a file's own read position is not put back.
void lexSaveState(PedLexState *record)
{
    if (record)
        *record = g_lex;
}
void lexRestoreState(const PedLexState *record)
{
    if (record)
        g_lex = *record;
}
// Accepts 10 to 13, which is wider than the scanners, where only CR and LF end a line.
bool lexIsLineBreak(int c) { return c >= 10 && c <= 13; }

void lexReplaceTextChar(int c)
{
    const char s[2] = {char(c), 0};
    lexReplaceText(s);
}

void lexReplaceText(const char *text)
{
    // Null leaves the token as it is. The text must not point into the lexer's own buffer, as
    // memcpy needs separate ranges.
    if (!text)
        return;
    const size_t n = strlen(text);
    const size_t room = g_lex.bufferSize ? g_lex.bufferSize - 1 : 0;
    // Set afresh from the new text, so a short replacement also clears the mark of an overlong
    // token.
    g_lex.overflow = n > room;
    g_lex.textLen = uint32_t(n > room ? room : n);
    memcpy(g_lex.text, text, g_lex.textLen);
    g_lex.text[g_lex.textLen] = 0;
}

int lexToken() { return g_lex.token; }
// Points into the shared buffer, which the next token overwrites; a caller that needs the text
// longer must copy it.
const char *lexText() { return g_lex.text; }
uint32_t lexTextLength() { return g_lex.textLen; }
bool lexOverflow() { return g_lex.overflow; }
// Counts from 1, with lexEnd naming the last character: a two-character token at the start of the
// input has begin 1 and end 2.
uint32_t lexBegin() { return g_lex.begin; }
uint32_t lexEnd() { return g_lex.end; }
int lexLine() { return g_lex.line; }
uint32_t lexLineStart() { return g_lex.lineStart; }
int lexMode() { return g_lex.mode; }
// Reads ahead when nothing is pending, and gives -1 at the end of the input. The character remains
// the next one to be scanned.
int lexCurrentChar() { return peek(); }

void lexSetErrorHook(PedErrorHook hook) { g_errorHook = hook; }
PedErrorHook lexErrorHook() { return g_errorHook; }

// A hook takes the place of the message on stderr. It is given the text alone and has to ask
// lexLine and lexText for the position.
void lexError(const char *text)
{
    if (g_errorHook) {
        g_errorHook(text);
        return;
    }
    fprintf(stderr, "%s near line %d (text was '%s')\n", text ? text : "Lexical error", g_lex.line, g_lex.text);
}

void pedSetMessageSinkOnly(PedMessageSink sink) { g_sink = sink; }
PedMessageSink pedMessageSink() { return g_sink; }

// Reports through the message sink in pieces, of which only the last is marked with 1. lexError,
// by contrast, looks at the error hook and not at the sink.
void pedLexicalError(const char *text)
{
    if (!g_sink) {
        fprintf(stderr, "%s near line %d (text was '%s')\n", text ? text : "Lexical error", g_lex.line,
                g_lex.text);
        return;
    }
    char line[16];
    snprintf(line, sizeof line, "%d", g_lex.line);
    g_sink("[WARNING] Parser message: ", 0);
    g_sink(text ? text : "lexical error", 0);
    g_sink(" near line ", 0);
    g_sink(line, 0);
    g_sink(" (text was '", 0);
    g_sink(g_lex.text, 0);
    g_sink("').", 1);
}

void pedReportError(const char *format, ...)
{
    char message[1024];
    va_list ap;
    va_start(ap, format);
    // A longer message is cut to 1023 characters. It goes out through lexError, so an installed
    // error hook receives it.
    vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    lexError(message);
}

bool pedSetHas(const PedTokenSet *set, int token)
{
    // Eight tokens to a byte, lowest bit first: token 35 is bit 3 of byte 4. A null set contains
    // nothing, and tokens from 160 on lie outside the set.
    return set && token >= 0 && token < 160 && (set->bits[token >> 3] >> (token & 7) & 1);
}

int pedSetSize(const PedTokenSet *set)
{
    int n = 0;
    for (int t = 0; set && t < 160; ++t)
        n += pedSetHas(set, t);
    return n;
}

const char *pedTokenName(int token)
{
    return token >= 0 && token < PED_TOKEN_COUNT ? kTokenNames[token] : "Invalid";
}

const char *pedTokenDisplayName(int token, char *out, size_t size)
{
    const char *name = pedTokenName(token);
    const size_t n = strlen(name);
    // Must precede the prefix test, which would print OS_2. Otherwise K_feature becomes feature,
    // and a single punctuation mark, with or without its backslash, is put in double quotes.
    if (strcmp(name, "K_OS_2") == 0)
        snprintf(out, size, "OS/2");
    else if (n > 2 && (strncmp(name, "K_", 2) == 0 || strncmp(name, "T_", 2) == 0))
        snprintf(out, size, "%s", name + 2);
    else if (n == 2 && name[0] == '\\' && strchr("[]{}-", name[1]))
        snprintf(out, size, "\"%c\"", name[1]);
    else if (n == 1 && strchr(";,'@=<>", name[0]))
        snprintf(out, size, "\"%c\"", name[0]);
    else
        snprintf(out, size, "%s", name);
    return out;
}

void pedPrintTokenName(FILE *file, int token)
{
    char name[64];
    pedTokenDisplayName(token, name, sizeof name);
    // The sink has priority over the file; with neither, nothing is printed.
    if (g_sink)
        g_sink(name, 0);
    else if (file)
        fputs(name, file);
}

void pedPrintTokenSet(const PedTokenSet *set)
{
    const int n = pedSetSize(set);
    auto put = [](const char *s) {
        if (g_sink)
            g_sink(s, 0);
        else
            fputs(s, stderr);
    };
    // Braces are written only around two or more tokens, so a single one reads as a plain name.
    if (n > 1)
        put(" {");
    for (int t = 0; t < 160; ++t) {
        if (!pedSetHas(set, t))
            continue;
        put(" ");
        pedPrintTokenName(stderr, t);
    }
    if (n > 1)
        put(" }");
}

namespace {

// Appends to a bounded line; what does not fit is cut.
struct Line {
    // Not terminated until the first add, so a line must be added to before it is read.
    char text[2048];
    size_t n = 0;
    void add(const char *s)
    {
        while (*s && n + 1 < sizeof text)
            text[n++] = *s++;
        text[n] = 0;
    }
};

} // namespace

void pedSyntaxError(const char *, int token, const char *group, const PedTokenSet *expected, int expectedToken,
                    int depth, const char *badText)
{
    const char *bad = badText ? badText : "";
    const char *offending = token == TOK_EOF ? "EOF" : bad;
    const int setSize = pedSetSize(expected);
    const bool haveSet = expected && setSize > 0;
    char number[16];
    snprintf(number, sizeof number, "%d", g_lex.line);
    char name[64];
    // Without a sink the message is gathered first, so that it goes out in one write.
    if (!g_sink) {
        Line l;
        l.add("line ");
        l.add(number);
        l.add(": syntax error at \"");
        l.add(offending);
        l.add("\"");
        if (expectedToken || haveSet) {
            if (depth == 1) {
                l.add(" missing");
            } else {
                l.add("; \"");
                l.add(bad);
                l.add("\" not");
                if (setSize > 1)
                    l.add(" in");
            }
            if (!haveSet) {
                l.add(" ");
                l.add(pedTokenDisplayName(expectedToken, name, sizeof name));
            } else {
                if (setSize > 1)
                    l.add(" {");
                for (int t = 0; t < 160; ++t)
                    if (pedSetHas(expected, t)) {
                        l.add(" ");
                        // One name buffer serves the whole list, because add copies the characters
                        // before the next name replaces them.
                        l.add(pedTokenDisplayName(t, name, sizeof name));
                    }
                if (setSize > 1)
                    l.add(" }");
            }
        }
        if (group && *group) {
            l.add(" in ");
            l.add(group);
        }
        fprintf(stderr, "%s\n", l.text);
        return;
    }
    g_sink("[WARNING] Parser message: line ", 0);
    g_sink(number, 0);
    g_sink(": syntax error at \"", 0);
    g_sink(offending, 0);
    g_sink("\"", 0);
    if (expectedToken || haveSet) {
        if (depth == 1) {
            g_sink(" missing", 0);
        } else {
            g_sink("; \"", 0);
            g_sink(bad, 0);
            g_sink("\" not", 0);
            if (setSize > 1)
                g_sink(" in", 0);
        }
        if (!haveSet) {
            g_sink(" ", 0);
            pedPrintTokenName(nullptr, expectedToken);
        } else {
            pedPrintTokenSet(expected);
        }
    }
    if (group && *group) {
        g_sink(" in ", 0);
        g_sink(group, 0);
    }
    g_sink(".", 1);
}

void pedTrace(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    // Each trace overwrites the one before; text beyond the buffer is cut.
    vsnprintf(g_traceBuffer, sizeof g_traceBuffer, format, ap);
    va_end(ap);
}

const char *pedTracePosition()
{
    // Shared by all calls, so the result holds only until the next one.
    static char position[64];
    snprintf(position, sizeof position, "L%d,C%d,N%u", g_lex.line, int(g_lex.begin - g_lex.lineStart),
             g_lex.textLen);
    return position;
}

const char *pedModeName(int mode) { return mode >= 0 && mode < PED_LEX_MODES ? kModeNames[mode] : "unknown mode"; }
const char *pedLexModeName() { return pedModeName(g_lex.mode); }

const char *pedTagText(uint32_t tag)
{
    // Shared by all calls: two tags cannot be shown in one printf, as the second call would
    // overwrite the first. The highest byte comes first, so 0x6B65726E gives kern.
    static char text[5];
    for (int i = 0; i < 4; ++i)
        text[i] = char(tag >> (24 - 8 * i));
    text[4] = 0;
    return text;
}

uint32_t pedPackTag(const char *text)
{
    uint32_t tag = 0;
    bool ended = !text;
    for (int i = 0; i < 4; ++i) {
        // Once the terminator is met no further character is read, and the rest is filled with
        // blanks: abc packs to 0x61626320, and a null text to four blanks. Characters after the
        // fourth are ignored.
        const unsigned char c = ended ? 0 : static_cast<unsigned char>(text[i]);
        ended = ended || !c;
        tag = tag << 8 | (ended ? ' ' : c);
    }
    return tag;
}

static int32_t clampedNumber(const char *text, int base)
{
    errno = 0;
    // The lexer's decimal numbers, at most 18 digits, without the library's
    // locale-aware parse; anything else as strtoll reads it.
    if (base == 10) {
        const char *p = text[0] == '-' ? text + 1 : text;
        int64_t v = 0;
        int n = 0;
        // Eighteen digits fit in 64 bits without overflowing. A nineteenth leaves the text
        // unfinished here, so the number goes to strtoll.
        while (n < 18 && isDigit(p[n]))
            v = v * 10 + (p[n++] - '0');
        if (n > 0 && p[n] == 0) {
            v = p == text ? v : -v;
            return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
        }
    }
    const long long v = strtoll(text, nullptr, base);
    // Values outside 32 bits stop at the nearest limit instead of wrapping, so -3000000000 gives
    // INT32_MIN. With base 0 the prefix decides: 0x1F is 31 and 017 is 15.
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// Fills the record the parser keeps for a token: a number for tags, numeric tokens and the listed
// table keywords, and otherwise the text. Errors are reported but do not stop the conversion.
void pedTokenAttribute(TokenAttribute *attribute, int token, const char *text)
{
    if (!attribute)
        return;
    memset(attribute, 0, sizeof *attribute);
    const char *t = text ? text : "";
    switch (token) {
    case T_TAG: case K_BASE: case K_GDEF: case K_head: case K_hhea: case K_name: case K_OS_2: case K_vhea:
    case K_vmtx:
        // Table keywords are packed like tags, so that GDEF yields the same number whether it was
        // read as a keyword or as a tag.
        attribute->number = int32_t(pedPackTag(t));
        return;
    case T_NUM:
        attribute->number = clampedNumber(t, 10);
        return;
    case T_NUMEXT:
        attribute->number = clampedNumber(t, 0);
        return;
    case T_CID:
        attribute->number = clampedNumber(t[0] == '\\' ? t + 1 : t, 10);
        // The number was clamped rather than wrapped, so a huge CID cannot slip into the range. An
        // out-of-range value is reported and left in the record.
        if (attribute->number < 0 || attribute->number > 65535)
            lexError("not in range 0 .. 65535");
        return;
    default:
        break;
    }
    const size_t whole = strlen(t);
    const size_t skipped = token == T_GNAME && t[0] == '\\' ? 1 : 0;
    t += skipped;
    // The backslash counts towards this length. After the report the first 63 characters of the
    // name are still kept.
    if (whole > 63)
        pedReportError("token too long; max length is %d", 63);
    // Behind a backslash a name may begin with a period (\.null), as the
    // syntax allows for glyph names that would otherwise not be names.
    const bool period = t[0] == '.' && !(token == T_GNAME && (skipped || strcmp(t, ".notdef") == 0));
    // Scanning lets such names through: classifyDigits makes 1abc a glyph name, and scanLabel
    // takes a leading digit. Of the glyph names with a leading period, .notdef and those behind a
    // backslash pass, while .null is reported.
    if ((isDigit(t[0]) || period) && (token == T_GNAME || token == T_LABEL))
        lexError("invalid first character in name");
    // The record is cleared above: copying the characters is enough.
    const size_t kept = whole - skipped;
    memcpy(attribute->text, t, kept < 63 ? kept : 63);
}

TokenAttribute pedCreateAttribute(int token, const char *text)
{
    TokenAttribute a;
    pedTokenAttribute(&a, token, text);
    return a;
}

TokenAttribute pedZeroAttribute()
{
    TokenAttribute a;
    memset(&a, 0, sizeof a);
    return a;
}

// Tracing also turns off the bulk skipping in nextToken, so blanks, breaks and comments are
// scanned and traced one token at a time.
void pedSetTrace(bool on) { g_trace = on; }
