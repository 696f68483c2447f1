#pragma once
// Line writing shared by the listers that open through ttOpenListing: every line is its
// indentation, its text and a line feed, flushed at once so that the file
// holds everything up to a failure.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Opens the listing for appending (created when missing), null when it
// cannot be. The text so far and what is appended go into a new file beside
// it, which takes its place when the stream is closed, as the exports are
// written: a listing stopped half way leaves the file as it was. The stream
// writes into a shared mapping of that file, grown by its own size up to a
// megabyte at a time and cut to the text's length when closed, without a
// system call per line. Where the file is not a regular one, or cannot be
// mapped, it is an ordinary stream in mode "a+". fclose gives EOF when the
// text could not be kept (what was written before a failure is kept).
// Such a listing is written only through the helpers below, which put each
// line straight into the mapping.
FILE *ttOpenListing(const char *path);

// True once the listing cannot take more text (a full disk, a file size
// limit): the listers stop rather than go through the rest of the table.
bool ttListingFailed(FILE *f);

// Indentation blanks, the formatted text and a line feed.
void ttLine(FILE *f, int indent, const char *format, ...) __attribute__((format(printf, 3, 4)));
// The same without the line feed; the next text continues the line.
void ttPart(FILE *f, int indent, const char *format, ...) __attribute__((format(printf, 3, 4)));
// A line feed alone: an empty line, or the end of a line begun with ttPart.
void ttEnd(FILE *f);
// ttPart with its arguments in a list, and bytes as they stand: for writers
// of their own that must keep to the listing's order.
void ttPartV(FILE *f, int indent, const char *format, va_list args);
void ttWrite(FILE *f, const char *text, size_t size);
struct CoverageTable;

// The glyphs of a coverage by index, as GetSingleCoverageValue gives them
// (-1, with its note on standard output, for an index outside), in constant
// time for consecutive indices: a listing asks for every index in turn.
struct CoverageWalk {
    const CoverageTable *coverage;
    int32_t next; // the index the walk stands at
    uint32_t range; // format 2: the range that holds it
    int64_t offset; // its place in that range
};
CoverageWalk ttCoverageWalk(const CoverageTable *coverage);
// -1 without a coverage.
int32_t ttCoverageGlyph(CoverageWalk *walk, int32_t index);

// The name of glyph g in the glyph-name table; "?" for an id outside it (the
// -1 of an index past a coverage) or while no table exists.
const char *ttGlyphName(int32_t g);
