#pragma once
// Two services of the feature-file writer: the readable name of a feature
// tag for the comment above a lookup block, and the class line writer, which
// writes a glyph class's members as escaped names (" \name") and wraps lines.
#include <cstdio>

// The name of the first row of the friendly name table whose tag equals tag
// (exact, case-sensitive), else "no_friendly_name_available". The row of
// ss01 names "to 'ss20' Stylistic Set 1 to 20": ss02 to ss20 have no row.
const char *featureFriendlyName(const char *tag);

// The class line: one line buffer of 200 bytes (module state, one writer at
// a time). Begin clears it; add first wraps a line of more than 80
// characters (written, then a line break and 8 spaces), then appends a
// space, a backslash and the name; flush writes the line without a line
// break and clears it. A name that does not fit the buffer is written
// straight to the file, whole, and the line goes on after it.
void classLineBegin();
void classLineAdd(const char *glyphName, FILE *file);
void classLineFlush(FILE *file);
