#pragma once
// A small SVG document walker over libxml2: parses a text held in memory and
// calls a table of render callbacks for its elements in document order, the
// way libsvg's render engine is called. Paths arrive resolved to absolute
// move, line, cubic, quadratic and arc steps; polygons and polylines as
// paths; every transform attribute as one matrix. Lengths are passed by
// their number, whatever their unit. The walker never reads anything beside
// the given text: no DTD, no external entity, no network, no referenced
// element or image.
#include <cstddef>

enum svg_status_t {
    SVG_STATUS_SUCCESS = 0,
    SVG_STATUS_NO_MEMORY = 1,
    SVG_STATUS_IO_ERROR = 2,
    SVG_STATUS_FILE_NOT_FOUND = 3,
    SVG_STATUS_INVALID_VALUE = 4,
    SVG_STATUS_INVALID_CALL = 5,
    SVG_STATUS_PARSE_ERROR = 6,
};

struct svg_length_t {
    double value;
    int unit; // 0 none, 1 px, 2 pt, 3 mm, 4 cm, 5 in, 6 pc, 7 em, 8 ex, 9 percent
};

struct svg_view_box_t {
    double x, y, width, height;
};

// Every callback returns 0 to go on; a non-zero answer ends the walk with
// that status. A null entry is skipped. Texts are zero-terminated UTF-8.
struct svg_render_engine_t {
    int (*begin_group)(void *closure, double opacity);
    int (*begin_element)(void *closure);
    int (*end_element)(void *closure);
    int (*end_group)(void *closure, double opacity);
    int (*move_to)(void *closure, double x, double y);
    int (*line_to)(void *closure, double x, double y);
    int (*curve_to)(void *closure, double x1, double y1, double x2, double y2, double x3, double y3);
    int (*quadratic_curve_to)(void *closure, double x1, double y1, double x2, double y2);
    int (*arc_to)(void *closure, double rx, double ry, double x_axis_rotation, int large_arc_flag, int sweep_flag,
                  double x, double y);
    int (*close_path)(void *closure);
    int (*set_color)(void *closure, const char *color);
    int (*set_fill_opacity)(void *closure, double opacity);
    int (*set_fill_paint)(void *closure, const char *paint);
    int (*set_fill_rule)(void *closure, int evenodd);
    int (*set_font_family)(void *closure, const char *family);
    int (*set_font_size)(void *closure, double size);
    int (*set_font_style)(void *closure, const char *style);
    int (*set_font_weight)(void *closure, const char *weight);
    int (*set_opacity)(void *closure, double opacity);
    int (*set_stroke_dash_array)(void *closure, const double *dashes, int count);
    int (*set_stroke_dash_offset)(void *closure, const svg_length_t *offset);
    int (*set_stroke_line_cap)(void *closure, const char *cap);
    int (*set_stroke_line_join)(void *closure, const char *join);
    int (*set_stroke_miter_limit)(void *closure, double limit);
    int (*set_stroke_opacity)(void *closure, double opacity);
    int (*set_stroke_paint)(void *closure, const char *paint);
    int (*set_stroke_width)(void *closure, const svg_length_t *width);
    int (*set_text_anchor)(void *closure, const char *anchor);
    int (*transform)(void *closure, double a, double b, double c, double d, double e, double f);
    int (*apply_viewbox)(void *closure, svg_view_box_t view_box, const svg_length_t *width,
                         const svg_length_t *height);
    int (*set_viewport_dimension)(void *closure, const svg_length_t *width, const svg_length_t *height);
    int (*render_line)(void *closure, const svg_length_t *x1, const svg_length_t *y1, const svg_length_t *x2,
                       const svg_length_t *y2);
    int (*render_path)(void *closure);
    int (*render_ellipse)(void *closure, const svg_length_t *cx, const svg_length_t *cy, const svg_length_t *rx,
                          const svg_length_t *ry);
    int (*render_rect)(void *closure, const svg_length_t *x, const svg_length_t *y, const svg_length_t *width,
                       const svg_length_t *height, const svg_length_t *rx, const svg_length_t *ry);
    int (*render_text)(void *closure, const svg_length_t *x, const svg_length_t *y, const char *utf8);
    // No image is ever loaded: data is null and its size 0 by 0.
    int (*render_image)(void *closure, const unsigned char *data, unsigned data_width, unsigned data_height,
                        const svg_length_t *x, const svg_length_t *y, const svg_length_t *width,
                        const svg_length_t *height);
    // Not libsvg's: the name of each drawing element that reaches the engine
    // without path steps (circle, ellipse, line, text, image) or not at all
    // (use), before its own callback.
    int (*shape_element)(void *closure, const char *name);
};

struct svg_t;

svg_status_t svg_create(svg_t **svg);
// SVG_STATUS_PARSE_ERROR for text that is not well-formed XML or whose root
// is not an svg element; a second parse replaces the first document.
svg_status_t svg_parse_buffer(svg_t *svg, const char *buffer, size_t count);
// SVG_STATUS_INVALID_CALL before a successful parse; otherwise 0 or the
// first non-zero answer of a callback.
int svg_render(svg_t *svg, const svg_render_engine_t *engine, void *closure);
svg_status_t svg_destroy(svg_t *svg);

// The path data walker alone: calls the path callbacks (move_to to
// close_path) of engine for d, which need not be terminated. Data that stops
// being valid ends the path where it stops, as SVG renders it; returns 0 or
// a callback's non-zero answer.
int svg_walk_path_data(const char *d, size_t length, const svg_render_engine_t *engine, void *closure);
