#pragma once
// Line writing shared by the table listers: every line is composed whole and
// in the file once its line feed is written, so that a listing stays complete
// up to its last line whatever fails later. A listing opened through
// ttOpenListing takes the text straight into its mapping; any other stream
// is flushed at every line end. Fragments continue a line.
#include <cstdint>
#include <cstdio>

struct SfntTableEntry;

// A line: the formatted text and a newline.
void ttLine(FILE *f, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Formatted text without newline or flush.
void ttFragment(FILE *f, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Ends the current line (or writes an empty one).
void ttNewline(FILE *f);
// The lines of a long body (pairs, values, glyph blocks, bitmap rows): a
// line, or a line end, kept like every other line so that a listing cut
// short keeps every line written.
void ttRow(FILE *f, const char *format, ...) __attribute__((format(printf, 2, 3)));
void ttRowEnd(FILE *f);
// Three blanks and count copies of c.
void ttRule(FILE *f, char c, int count);
// Rule of width asterisks, the title, the rule again, (blank), the entry's
// Offset and Length lines and (blank).
void ttBanner(FILE *f, int width, const char *title, const SfntTableEntry *entry);
// Closes f: 40 when that fails, else status.
uint16_t ttClose(FILE *f, uint16_t status);
// The C library's asctime text (English names, ending with a newline) of
// a count of seconds since 1970 in local time; a time the library cannot
// convert gives "invalid time" and the newline.
const char *ttTimeText(int64_t seconds, char *buffer, int size);

// One number block of the listings: a label, then ten values to a row, the
// next row labelled with the first label plus the values written so far.
struct TtNumberBlock {
    FILE *f;
    long label;
    long count;
};
TtNumberBlock ttBlockStart(FILE *f, long firstLabel);
void ttBlockValue(TtNumberBlock *block, long value);
