#pragma once
// A walk over a BE outline that hands every subpath to five writer
// callbacks, and the writer table of the EPS glyph file.
#include "rwbcharacter.h"

#include <string>

// Where the writers put the file: the text is collected here and the file
// is put in place only once it is whole, so that a failed export leaves no
// partial file behind.
struct RwbPathOutput {
    std::string text;
    const char *path = nullptr;
};

struct RwbPathWriter {
    int (*begin)(RwbPathOutput *out, RwbCharacter *rec, const char *creator, const char *title,
                 const char *path);
    int (*moveto)(RwbPathOutput *out, double x, double y);
    int (*lineto)(RwbPathOutput *out, double x, double y);
    int (*curveto)(RwbPathOutput *out, double x1, double y1, double x2, double y2, double x3, double y3);
    int (*end)(RwbPathOutput *out);
};

// The EPS writer: begin 100 when the path cannot be written at all, end 100
// when the file cannot be created or written whole.
extern const RwbPathWriter eps_writer;

// 0, the status of begin or end, or 102 when a control point without its
// partners was written as a line point (the file is complete).
int rwb_write_path(RwbPathOutput *out, const RwbPathWriter *writer, RwbCharacter *rec, const char *creator,
                   const char *title, const char *path);

// printf into the output's text.
void rwb_output_printf(RwbPathOutput *out, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The text into the file at path through a file beside it: 0, or 1.
int rwb_output_commit(const RwbPathOutput *out, const char *path);
