#pragma once
// The project's CFF writer: glyphs fed one by one through the writer's own
// glyph callbacks record (begin, width, move, line, curve, stem, flex, end,
// the same record the CFF reader plays a charstring through), then one
// name-keyed or CID-keyed CFF font built from them and a top dictionary:
// charset (a predefined one when the names follow it), a predefined encoding
// or a custom one without supplements (which fontTools and ots-sanitize
// refuse), FDArray and FDSelect, one Private DICT per FD with the width
// defaults chosen from its glyphs, stem hints and hint masks, flex. The
// charstrings are written without subroutines, unless the font rebuilt
// keeps its own for the charstrings copied from it, or the set asks for
// subroutines: then every charstring is flattened and the font's
// subroutines are found anew (cffsubrs.h), kept where they take fewer
// bytes than what was there. Plain C style; the writer prints nothing.
#include "cffreader.h"

#include <cstddef>
#include <cstdint>

constexpr long CFF_WRITER_VERSION = 0x10022;

// Begin-set flags: the base set, and subroutinizing on top of it.
constexpr long CFF_WRITE_BASE = 0x70;
constexpr long CFF_WRITE_SUBRIZE = 0x01;

// Statuses, after the reader's.
enum : int {
    cffwSuccess = 0,
    cffwErrNoMemory = 100,
    cffwErrDstStream,    // the output stream cannot be opened or written
    cffwErrVersion,
    cffwErrState,        // an operation out of order (no set, no font, a glyph not ended)
    cffwErrNoGlyphs,
    cffwErrTooManyGlyphs, // more than 65535
    cffwErrBadValue,     // a coordinate, width or stem edge not finite or beyond what a charstring holds
    cffwErrBadPath,      // a line or curve before the first move
    cffwErrTooManyStems, // more stems than a charstring may declare
    cffwErrBadFD,        // an FD index outside the FD array, or no FD array
    cffwErrTooLarge,     // the font outgrows 32-bit offsets or an encoding's counts
    cffwErrOverflow,     // the data pass outgrew the size the size pass measured
    cffwErrNoFont,
    cffwErrBadSource,    // the structure of a font whose charstrings are replaced cannot be followed
    cffwErrEnd
};

// Most stems of one glyph, as Type 2 charstrings allow.
constexpr int CFF_WRITE_MAX_STEMS = 96;

struct CffWriter;

CffWriter *cffWriterNew(CffMemCallbacks *mem, CffStmCallbacks *stm, long version);
int cffWriterBeginSet(CffWriter *h, long flags);
int cffWriterBeginFont(CffWriter *h);
// The writer's own glyph callbacks: direct context the writer, no seac entry
// (a reader then draws accented glyphs whole).
CffGlyphCallbacks *cffWriterGlyphCallbacks(CffWriter *h);
// The status of the last glyph ended, 0 when it was taken.
int cffWriterGlyphStatus(const CffWriter *h);
// Drops a glyph begun and never ended (its reader failed half way), so
// that the font goes on without it.
void cffWriterAbandonGlyph(CffWriter *h);
// Builds the font from the glyphs fed so far; a null top dictionary drops
// them and ends the font without one.
int cffWriterEndFont(CffWriter *h, const CffTopDict *top);
// Writes the finished font to stream CFF_DST_STREAM_ID (11).
int cffWriterEndSet(CffWriter *h);
int cffWriterFree(CffWriter *h);
const char *cffWriterErrStr(int status);

// The charstring of glyph index (in the order fed) of the font being fed,
// its width written against the default and nominal widths given (those of
// the FD it goes to): its length in *length, and its bytes in out when
// capacity holds them. cffwErrState for no such glyph.
int cffWriterGlyphCharstring(const CffWriter *h, uint32_t index, float defaultWidth, float nominalWidth, uint8_t *out,
                             uint32_t capacity, uint32_t *length);

// A rebuild of a font that keeps its subroutines: after begin font and
// before any glyph, the font as read (borrowed until end font) and each
// FD's width defaults as read. The new font then carries the font's
// Global Subr INDEX, each FD's local Subrs after its Private DICT and those
// width defaults; glyphs drawn through the callbacks are written against
// them. cffwErrBadSource when the font's structure cannot be followed.
int cffWriterKeepSubroutines(CffWriter *h, const uint8_t *font, uint32_t length, const float *defaultWidths,
                             const float *nominalWidths, uint32_t fdCount);
// Glyph glyph of the kept font, its charstring copied as it stands, under
// the information given (name or CID, FD, codes; with ownFd the FD the
// kept font gives it). cffwErrBadFD when a CID-keyed glyph would change its
// FD (its subroutine calls would reach another FD's): the caller draws it
// instead.
int cffWriterCopySourceGlyph(CffWriter *h, const CffGlyphInfo *info, uint32_t glyph, int ownFd);

// One replaced charstring: glyph id and the new program, width included.
struct CffCharstringEdit {
    uint32_t glyph;
    const uint8_t *bytes;
    uint32_t length;
};

// A copy of a CFF font (the first of its set) whose charstrings of the
// edited glyphs (ascending, distinct glyph ids) are replaced; every other
// charstring, the subroutines, Private DICTs, charset, encoding and FDSelect
// keep their bytes, and only the offsets that point past moved data change.
// The copy is a new buffer (std::free). cffwErrBadSource when an INDEX,
// DICT or offset of the font cannot be followed (nothing is written then).
int cffWriterReplaceCharstrings(const uint8_t *font, uint32_t length, const CffCharstringEdit *edits,
                                uint32_t editCount, uint8_t **out, uint32_t *outLength);

// Tests: the size pass measures this many bytes fewer, so that the data
// pass must notice it outgrows its buffer.
void cffWriterSetMeasureShortfall(long bytes);

// Why the last font ended found no subroutines (a cffs status of
// cffsubrs.h: a charstring that cannot be flattened, a format limit), 0
// when they were found or not asked for; its glyphs are then written as
// they were fed.
int cffWriterSubroutineStatus(const CffWriter *h);

// Tests: at most this many subroutines per INDEX (CFF_SUBR_MAX_COUNT
// unless set).
void cffWriterSetSubroutineLimit(uint32_t count);

// Tests: keep the subroutines found even where they save nothing.
void cffWriterSetKeepFoundSubroutines(int keep);
