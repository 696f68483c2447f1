#pragma once
// The guidelines of one glyph: 35 words of font lines, line flags, em square
// and grid settings, then the list of free guidelines the user places, with
// the snapping geometry that tools use to pull points onto them. Coordinates
// are outline units with x measured from the glyph origin; angles are
// radians. A null record is accepted everywhere.
#include "dynarray.h"

#include <cstddef>
#include <cstdint>

enum : int32_t {
    GUIDELINE_HORIZONTAL = 1,
    GUIDELINE_VERTICAL = 2,
    GUIDELINE_DIAGONAL = 4,
    GUIDELINE_PARABOLIC = 8,
};

enum : int32_t {
    GUIDELINE_SNAP_HORIZONTAL = 1,
    GUIDELINE_SNAP_VERTICAL = 2,
    GUIDELINE_SNAP_ORTHOGONAL = 3,
};

enum : int32_t { GUIDELINE_UNSET = 2147483647 };

// Zero-filled before its fields are set, so that lists compare byte for byte.
struct ZovGuideline {
    int32_t kind;
    int32_t reserved;
    float a; // y of a horizontal, x of a vertical, x of the point otherwise
    float b; // y of the point of a diagonal or parabolic guideline
    union {
        double angle; // diagonal
        struct {
            float y, x;
        } t1; // parabolic: tangent at the first point
    };
    float c, d; // parabolic: the second point
    float t2y, t2x;
};
static_assert(sizeof(ZovGuideline) == 40);

struct ZovGuidelineList {
    uint32_t count;
    ZovGuideline *entries;
};

// The word order is binding: owners store and compare words 0-7, 8-27 and
// 28-34 as blocks.
struct ZovGuidelines {
    int32_t horizontalLines[8]; // words 0-7, GUIDELINE_UNSET when not set
    int32_t showLsb, showRsb, showXmin, showXmax, showCenterWidth, showCenterTotalWidth;
    int32_t verticalLines[8]; // words 14-21
    int32_t showEmSquare, showEmFrame, emSize, emOffsetY, emFramePercent;
    float italicAngle; // degrees
    int32_t gridMethod, gridDistanceX, gridDistanceY, gridLinesX, gridLinesY, gridOrigin, gridInsideEmOnly;
    ZovGuidelineList list;
};
static_assert(offsetof(ZovGuidelines, showLsb) == 8 * 4);
static_assert(offsetof(ZovGuidelines, gridMethod) == 28 * 4);
static_assert(offsetof(ZovGuidelines, list) >= 35 * 4);

enum : size_t {
    GUIDELINES_WORDS = 35,
    GUIDELINES_HLINE_WORD = 0,
    GUIDELINES_FLAGS_WORD = 8,
    GUIDELINES_GRID_WORD = 28,
};

// The adjust-to-guidelines parameters, as far as the nearest search reads
// them: the snap mode and whether the horizontal font lines count.
struct ZovGlAdjustParam {
    int32_t mode;
    int32_t includeFontLines;
    int32_t group;
    float referenceX, referenceY;
};

// Record and list
void guidelines_defaults(ZovGuidelines *set);
void guidelines_clear(ZovGuidelines *set);
void guidelines_reset(ZovGuidelines *set);
uint32_t guidelines_count(const ZovGuidelines *set);
SfntStatus guidelines_copy(ZovGuidelines *dest, const ZovGuidelines *src);
// The 35 words and an own deep copy of the list: the one way to copy a
// whole record, since a byte copy would share the entries.
SfntStatus guidelines_assign(ZovGuidelines *dest, const ZovGuidelines *src);
ZovGuidelines *guidelines_duplicate(const ZovGuidelines *set);
void guidelines_free(ZovGuidelines **set);

// Entries
void guideline_zero(ZovGuideline *entry);
SfntStatus guidelines_add(ZovGuidelines *set, const ZovGuideline *entry);
SfntStatus guidelines_add_horizontal(ZovGuidelines *set, float y);
SfntStatus guidelines_add_vertical(ZovGuidelines *set, float x);
SfntStatus guidelines_add_diagonal(ZovGuidelines *set, float x1, float y1, float x2, float y2);
SfntStatus guidelines_add_parabolic(ZovGuidelines *set, float x1, float y1, float t1y, float t1x, float x2, float y2,
                                    float t2y, float t2x);
// Null for an index outside the list.
const ZovGuideline *guidelines_entry(const ZovGuidelines *set, int n);
void guidelines_remove(ZovGuidelines *set, int n);
void guidelines_remove_nearest(ZovGuidelines *set, float x, float y);
int guidelines_move(ZovGuidelines *set, float x1, float y1, float x2, float y2);
int guideline_compare(const void *a, const void *b);
dynArray *guidelines_list_access(void *header, int index, dynArray *d, int mode);
void guidelines_dump(const ZovGuidelines *set);

// Snapping: distances are -1 where a guideline cannot be reached.
float guideline_distance(const ZovGuideline *entry, float x, float y, int mode, float *sx, float *sy);
int guidelines_nearest(const ZovGuidelines *set, float x, float y, float *dist);
int guidelines_nearest_of_kinds(const ZovGuidelines *set, const ZovGlAdjustParam *adjust, float x, float y,
                                int kinds, float *sx, float *sy, float *dist);
int guidelines_nearest_segment(const ZovGuidelines *set, float x, float y, float *x1, float *y1, float *x2,
                               float *y2);
float diagonal_distance(float x0, float y0, double angle, float x, float y, float *ux, float *uy, float *fx,
                        float *fy);
float parabola_nearest(float x1, float y1, float t1y, float t1x, float x2, float y2, float t2y, float t2x, float x,
                       float y, float *sx, float *sy);
int parabola_axis_snap(int direction, float x1, float y1, float t1y, float t1x, float x2, float y2, float t2y,
                       float t2x, float x, float y, float *sx, float *sy, float *dist);
int line_point(float x1, float y1, float dx1, float dy1, float x2, float y2, float dx2, float dy2, float *x,
               float *y);
void parabola_point(float x0, float y0, float x2, float y2, float cx, float cy, float t, float *x, float *y);
