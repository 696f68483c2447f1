#pragma once
// SMF stroke fonts: an element file says which strokes make up each element
// (a character or a component) and into which box each is fitted; a stroke
// file holds the strokes as digitised point runs. Both are comma-separated
// text tables.
#include <cstdint>

struct SmfStrokeUse {
    int32_t stroke;
    int16_t left, right, bottom, top;
};

struct SmfElementEntry {
    int32_t number;
    int32_t count;
    SmfStrokeUse *uses;
};

struct SmfPiece {
    int32_t number;
    int32_t count;
    int16_t *types;
    int16_t *x;
    int16_t *y;
};

struct SmfStroke {
    int32_t number;
    char *name;
    int32_t count;
    SmfPiece *pieces;
};

struct SmfFont {
    char *elementPath;
    int32_t elementCount;
    SmfElementEntry *elements;
    char *strokePath;
    int32_t strokeCount;
    SmfStroke *strokes;
};

enum : int32_t { SMF_MAX_POINTS = 500 };

// One element looked up as point runs, fitted into the boxes of its strokes.
struct SmfElement {
    int32_t count; // points
    int16_t *types;
    float *x;
    float *y;
    int32_t strokes;
    int32_t *first; // per stroke: index of its first and last point
    int32_t *last;
    int32_t *numbers;
    char **names;
    float *left;
    float *right;
    float *bottom;
    float *top;
};

// Reads both files into a new handle; null when either cannot be read.
SmfFont *smf_open(const char *elementPath, const char *strokePath);
SmfFont *smf_new();
void smf_close(SmfFont **font);
// 0, or 1 when the file cannot be read or a line has the wrong cell count;
// the handle keeps its former contents on failure.
int smf_read_elements(SmfFont *font, const char *path);
int smf_read_strokes(SmfFont *font, const char *path);

// Status 1: no handle or no such element; 2: no memory or more than
// SMF_MAX_POINTS points; 3: a stroke the element uses is missing.
SmfElement *smf_get_element(const SmfFont *font, int32_t number, int *status);
SmfElement *smf_get_element_by(const SmfFont *const *font, const int32_t *number, int *status);
void smf_element_free(SmfElement **element);

// Result 2: no such element; 1: the element does not use the stroke; 3: the
// stroke's box is at least width by height; 0: it is smaller.
void smf_check_stroke_box(const SmfFont *font, int32_t element, int32_t stroke, int width, int height,
                          int *result);
// The piece numbers of all pieces of the strokes the element uses. 0, or 1
// when they do not fit into capacity (list holds the first capacity ones).
int smf_piece_keys(const SmfFont *font, int32_t element, int32_t *list, int32_t *count, int32_t capacity);
void smf_sort_elements(SmfElementEntry *elements, int32_t count);
void smf_sort_strokes(SmfStroke *strokes, int32_t count);

// 0, or 1 when the file cannot be written; an old file of that path is then
// left as it was. Without a path: "e.new" and "s.new".
int smf_write_elements(const SmfFont *font, const char *path);
int smf_write_elements(const SmfFont *font);
int smf_write_strokes(const SmfFont *font, const char *path);
int smf_write_strokes(const SmfFont *font);

// Scales and centres n points into the box: mode 1 each axis alone, 2 with
// the aspect kept, 3 as if the points spanned 0 to 255.
void smf_fit_points(int mode, int n, float *x, float *y, float left, float right, float bottom, float top);
