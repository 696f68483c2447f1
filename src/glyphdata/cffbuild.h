#pragma once
// One CFF source of the glyph repository: the CFF reader over the source
// bytes (borrowed, kept alive and unchanged by the caller), the memory
// streams the reader and a writer are handed, the reader's top dictionary
// and an own deep copy of it, and the one glyph whose information and
// metrics are current. Plain C style: codes, null results and -1, nothing
// printed. Results in static storage stay valid until the next such call.
#include "cffreader.h"
#include "cffwriter.h"

#include <cstddef>
#include <cstdint>

// Output and scratch streams of a writer.
constexpr int CFF_DST_STREAM_ID = 11;
constexpr int CFF_TMP_STREAM_ID = 12;

struct CffMemStream {
    const uint8_t *borrowed; // bytes read but not owned
    uint8_t *buffer;         // own bytes (C allocator)
    uint32_t size;
    uint32_t position;
    int error; // -1 after a failed seek or allocation
};

void cffMemStreamInit(CffMemStream *s, const uint8_t *data, uint32_t size);
int cffMemStreamResize(CffMemStream *s, uint32_t n);
int cffMemStreamSeek(CffMemStream *s, long offset);
long cffMemStreamTell(CffMemStream *s);
// The rest of the stream in one block.
size_t cffMemStreamRead(CffMemStream *s, char **ptr);
size_t cffMemStreamWrite(CffMemStream *s, size_t count, const char *bytes);
void cffMemStreamFree(CffMemStream *s);
// Hands out the fields and clears the stream; the receiver frees *buffer
// with std::free.
void cffMemStreamDetach(CffMemStream *s, const uint8_t **borrowed, uint8_t **buffer, uint32_t *size);
uint32_t cffMemStreamSize(const CffMemStream *s);

// The deep copy of a top dictionary: every string duplicated (impl -1), a
// fresh FD array.
using CffFontInfo = CffTopDict;

// The glyph metrics of the current glyph, 80 bytes.
struct CffGlyphMetrics {
    int32_t flags;
    float left, bottom, right, top; // the outline's bounding box, curves' extremes included
    float hAdv;
    int32_t reserved[14];
};
static_assert(sizeof(CffGlyphMetrics) == 80);

struct CffBuildContext {
    CffMemCallbacks mem;
    CffStmCallbacks stm;
    CffGlyphCallbacks glyphCallbacks; // the slot every glyph read fills first
    CffReader *reader;
    CffWriter *writer;
    CffTopDict *top;
    CffFontInfo *info;
    int32_t currentGlyph;
    CffMemStream source, output, scratch;
    CffGlyphMetrics metrics;
};

// 0; 1 no memory; 2 no reader; 3 no writer; 4 the font cannot be begun (damaged data);
// 5 the top dictionary cannot be copied. On failure *out is null.
int cffBuildOpen(const uint8_t *data, uint32_t size, CffBuildContext **out);
void cffBuildClose(CffBuildContext **context);

CffReader *cffBuildReader(CffBuildContext *c);
CffWriter *cffBuildWriter(CffBuildContext *c);
CffMemStream *cffBuildSourceStream(CffBuildContext *c);
CffMemStream *cffBuildOutputStream(CffBuildContext *c);
CffGlyphCallbacks *cffBuildGlyphCallbacks(CffBuildContext *c);
CffFontInfo *cffBuildFontInfo(CffBuildContext *c);
void cffBuildSetGlyphCallbacks(CffBuildContext *c, const CffGlyphCallbacks *cb);

int cffBuildIsCid(const CffBuildContext *c);
int cffBuildGlyphCount(const CffBuildContext *c);
CffFontDict *cffBuildFontDict(CffBuildContext *c, int n);
int cffBuildFontDictCount(const CffBuildContext *c);
// From FD n's font matrix: 0 without FD n, 1000 for a matrix that is not
// six values, 0 for a zero determinant, else sqrt(a² + c²) / |ad - bc|
// rounded.
double cffBuildUnitsPerEm(CffBuildContext *c, int n);

// Counted arrays of a font info: count word, items after it (indirect: the
// word after the count points at the items, as in the FD array).
long cffArrayCount(const long *array);
void *cffArrayItems(long *array, int indirect);

int cffFontInfoCopy(CffFontInfo **copy, const CffTopDict *top);
void cffFontInfoFree(CffFontInfo **copy);
int cffStringCopy(CffString *dst, const CffString *src);
int cffFontDictCopy(CffFontDict *dst, const CffFontDict *src);

// Reads the glyph's information and metrics; nothing when it is current.
int cffBuildLoadGlyph(CffBuildContext *c, int tag);
void cffBuildForgetGlyph(CffBuildContext *c);
// The current glyph's information, or a static placeholder (tag 0, no
// code, CID 0, FD 0; named "void" in a name-keyed font).
const CffGlyphInfo *cffBuildGlyphInfo(CffBuildContext *c);
int cffBuildGlyphCid(CffBuildContext *c);
// "CID%d" (static buffer) for a CID-keyed glyph, else its name or "null".
const char *cffBuildGlyphName(CffBuildContext *c);
int cffBuildGlyphFd(CffBuildContext *c);
const CffGlyphMetrics *cffBuildGlyphMetrics(CffBuildContext *c);
int cffBuildCidOfGlyph(CffBuildContext *c, int tag);
const char *cffBuildNameOfGlyph(CffBuildContext *c, int tag);
