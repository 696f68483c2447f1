#pragma once
// The project's CFF reader: a name-keyed or CID-keyed CFF font (the 'CFF '
// table of an OpenType font) read through caller-supplied memory and stream
// callbacks, its top dictionary and FD array handed out once, and each
// glyph's Type 2 charstring played through a record of glyph callbacks in a
// fixed order: begin, width, then move/line/curve/stem/flex as the charstring
// draws, seac for an accented glyph, end. Coordinates are absolute, in font
// units. Every INDEX offset, DICT operand, charset, encoding and FDSelect
// entry is checked when the font begins, and every charstring is run with a
// checked stack and call depth: a damaged font gives a status, never a read
// outside its bytes. Plain C style; the reader prints nothing.
#include <cstddef>
#include <cstdint>

constexpr long CFF_READER_VERSION = 0x20029;

// Stream ids the reader asks for: the source font.
constexpr int CFF_SRC_STREAM_ID = 5;

// Statuses.
enum : int {
    cffSuccess = 0,
    cffErrNoMemory,
    cffErrSrcStream,   // the source stream cannot be opened or read
    cffErrVersion,     // an interface version the reader does not offer
    cffErrBadHeader,
    cffErrBadIndex,    // an INDEX runs past its data or has falling offsets
    cffErrBadDict,     // a DICT operand or operator is malformed or out of range
    cffErrBadCharset,
    cffErrBadEncoding,
    cffErrBadFDSelect,
    cffErrBadPrivate,
    cffErrNoGlyphs,
    cffErrCharstringType, // Type 1 charstrings or CFF2 data
    cffErrBadCharstring,  // an operator or operand the charstring cannot have
    cffErrStackOverflow,
    cffErrStackUnderflow,
    cffErrSubrDepth,   // subroutines nested deeper than 10 (or calling themselves)
    cffErrBadSubr,     // a subroutine number outside its INDEX
    cffErrBadSeac,     // an accent component that the charset does not name
    cffErrBadTag,      // a glyph tag outside the font
    cffErrNoFont,      // no font begun
    cffErrCallback,    // a glyph callback answered "fail"
    cffErrCount
};

// Answers of the begin glyph callback.
enum : int {
    CFF_GLYPH_CONTINUE = 0, // read the whole glyph
    CFF_GLYPH_WIDTH = 1,    // report the width, then end
    CFF_GLYPH_SKIP = 2,     // report nothing more of this glyph
    CFF_GLYPH_QUIT = 3,     // stop iterating, successfully
    CFF_GLYPH_FAIL = 4,     // stop with cffErrCallback
};

// Stem flags.
enum : int {
    CFF_STEM_VERT = 0x1,      // a vertical stem (x edges)
    CFF_STEM_CNTR = 0x2,      // a stem of a counter mask, not a hint
    CFF_STEM_STEM3 = 0x4,     // a Type 1 stem3 stem (never from Type 2)
    CFF_STEM_NEW_HINTS = 0x8, // the first stem of a new hint mask
};

// Glyph info flags and top dictionary supplementary flags.
constexpr uint16_t CFF_GLYPH_CID = 0x1;
constexpr long CFF_SUP_CID = 0x1;

struct CffMemCallbacks {
    void *ctx;
    // size 0 frees old and gives null; otherwise old resized or a new block.
    void *(*manage)(CffMemCallbacks *cb, void *old, size_t size);
};

struct CffStmCallbacks {
    void *direct_ctx;
    void *indirect_ctx;
    void *(*open)(CffStmCallbacks *cb, int id, size_t size);
    int (*seek)(CffStmCallbacks *cb, void *stream, long offset);
    long (*tell)(CffStmCallbacks *cb, void *stream);
    // The next block of the stream: its length, its address in *ptr.
    size_t (*read)(CffStmCallbacks *cb, void *stream, char **ptr);
    size_t (*write)(CffStmCallbacks *cb, void *stream, size_t count, char *ptr);
    int (*status)(CffStmCallbacks *cb, void *stream);
    int (*close)(CffStmCallbacks *cb, void *stream);
};

// A string of the font: its text (zero-terminated, null when absent) and
// its string id (-1 when it has none).
struct CffString {
    char *ptr;
    long impl;
};

// One character code of a glyph; further codes follow through next.
struct CffSupCode {
    CffSupCode *next;
    long code; // -1: unencoded
};

struct CffGlyphInfo {
    uint16_t flags; // CFF_GLYPH_CID
    uint16_t tag;   // glyph index
    CffString gname; // name-keyed: the glyph's name
    CffSupCode encoding;
    uint16_t cid;
    uint8_t iFD;
    struct {
        long begin, end; // the charstring's span in the source
    } sup;
};

struct CffGlyphCallbacks {
    void *direct_ctx;
    void *indirect_ctx;
    CffGlyphInfo *info; // the glyph being read, set before begin
    int (*beg)(CffGlyphCallbacks *cb, CffGlyphInfo *info);
    void (*width)(CffGlyphCallbacks *cb, float hAdv);
    void (*move)(CffGlyphCallbacks *cb, float x0, float y0);
    void (*line)(CffGlyphCallbacks *cb, float x1, float y1);
    void (*curve)(CffGlyphCallbacks *cb, float x1, float y1, float x2, float y2, float x3, float y3);
    void (*stem)(CffGlyphCallbacks *cb, int flags, float edge0, float edge1);
    void (*flex)(CffGlyphCallbacks *cb, float depth, float x1, float y1, float x2, float y2, float x3, float y3,
                 float x4, float y4, float x5, float y5, float x6, float y6);
    // Operators with no drawing meaning (dotsection): operands and operator
    // (escaped operators as 0x0c00 + byte).
    void (*genop)(CffGlyphCallbacks *cb, int cnt, float *args, int op);
    // An accented glyph: accent offset, Standard Encoding codes of base and
    // accent. When this entry is null the reader draws both components
    // itself, the accent moved by (adx, ady).
    void (*seac)(CffGlyphCallbacks *cb, float adx, float ady, int bchar, int achar);
    void (*end)(CffGlyphCallbacks *cb);
};

struct CffFontMatrix {
    long cnt; // 0: the default matrix; 6: array holds the font's
    float array[6];
};

struct CffDeltaArray {
    long cnt;
    float array[14];
};

struct CffStemArray {
    long cnt;
    float array[12];
};

struct CffPrivateDict {
    CffDeltaArray BlueValues;
    CffDeltaArray OtherBlues;
    CffDeltaArray FamilyBlues;
    CffDeltaArray FamilyOtherBlues;
    float BlueScale;
    float BlueShift;
    float BlueFuzz;
    float StdHW;
    float StdVW;
    CffStemArray StemSnapH;
    CffStemArray StemSnapV;
    long ForceBold;
    long LanguageGroup;
    float ExpansionFactor;
    float initialRandomSeed;
    float defaultWidthX;
    float nominalWidthX;
};

struct CffFontDict {
    CffString FontName;
    long PaintType;
    CffFontMatrix FontMatrix; // the font's whole matrix (a CID font's top matrix applied)
    CffPrivateDict Private;
};

struct CffTopDict {
    CffString version;
    CffString Notice;
    CffString Copyright;
    CffString FullName;
    CffString FamilyName;
    CffString Weight;
    long isFixedPitch;
    float ItalicAngle;
    float UnderlinePosition;
    float UnderlineThickness;
    long UniqueID;
    float FontBBox[4];
    float StrokeWidth;
    long FSType; // from "/FSType n def" in the PostScript string; -1 none
    struct {
        long cnt;
        long array[16];
    } XUID;
    CffString PostScript;
    CffString BaseFontName;
    struct {
        long cnt;
        float array[16];
    } BaseFontBlend;
    struct {
        CffString CIDFontName; // the Name INDEX entry of a CID-keyed font
        CffString Registry;
        CffString Ordering;
        long Supplement;
        float CIDFontVersion;
        long CIDFontRevision;
        long CIDFontType;
        long CIDCount;
        long UIDBase;
    } cid;
    struct {
        long flags;  // CFF_SUP_CID
        long nGlyphs; // -1 when not given
    } sup;
    struct {
        long cnt;
        CffFontDict *array;
    } FDArray;
};

struct CffReader;

// Null when memory is short, a callback is missing or the version is not
// CFF_READER_VERSION.
CffReader *cffReaderNew(CffMemCallbacks *mem, CffStmCallbacks *stm, long version);
// Reads and checks the first font of the source stream. top receives the
// top dictionary, owned by the reader until cffReaderEndFont.
int cffReaderBeginFont(CffReader *h, long flags, long origin, CffTopDict **top);
int cffReaderGetGlyphByTag(CffReader *h, unsigned short tag, CffGlyphCallbacks *cb);
// Every glyph in tag order.
int cffReaderIterateGlyphs(CffReader *h, CffGlyphCallbacks *cb);
// Every glyph is marked read once passed on; this clears the marks.
int cffReaderResetGlyphs(CffReader *h);
// 1 when the glyph was passed on since the last reset, 0 otherwise.
int cffReaderGlyphIsRead(const CffReader *h, unsigned short tag);
int cffReaderEndFont(CffReader *h);
int cffReaderFree(CffReader *h);
const char *cffReaderErrStr(int status);

// The predefined encodings (code to string id, 0 for none); the standard
// strings and predefined charsets are in cffnames.h.
unsigned cffStdEncodingSid(unsigned code);
unsigned cffExpertEncodingSid(unsigned code);
