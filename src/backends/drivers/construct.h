#pragma once
// The construct back-end: one new closed contour of a simple shape
// (triangle, rectangle, regular polygon, star, circle, ellipse) appended
// to a record, sized by the box of two points: where a drag began and
// where it is now.
#include <cstdint>

struct RwbCharacter;

// Eight 32-bit fields, compared and copied as a whole.
struct ConstructParam {
    int32_t shape = 2; // 1 triangle, 2 rectangle, 3 polygon, 4 star, 5 circle, 6 ellipse; else a rectangle
    int32_t poly = 4;  // corners of the polygon
    int32_t star = 5;  // points of the star
    float x1 = 0, y1 = 0; // where the drag began: the centre, or the rectangle's corner
    float x2 = 0, y2 = 0; // where it is
    int32_t constrained = 0; // 1: as high as wide
};
static_assert(sizeof(ConstructParam) == 8 * 4, "ConstructParam is eight words");

void constructparam_defaults(ConstructParam *p);
// The points the shape adds, its closing point included: 4, 5, poly + 1,
// 2 star + 1, 13, 25; 100 reserved for another shape value.
int construct_points(const ConstructParam *p);
// 0; the record status when its arrays cannot take the points, or 101 for
// a polygon of fewer than 3 corners or a star of fewer than 2 points (in
// both cases nothing appended). A circle or ellipse in a format other than
// ZR and BE adds nothing.
int rwb_construct(RwbCharacter *rec, const ConstructParam *p);
// The cubic circle of 13 points (kappa 0.5522) from its top, clockwise.
void construct_be_circle(float cx, float cy, float r, int16_t *types, float *x, float *y, int *count);
// The cubic ellipse of 25 points: from the top clockwise when rx > ry,
// else from the right end counter-clockwise.
void construct_be_ellipse(float cx, float cy, float rx, float ry, int16_t *types, float *x, float *y, int *count);
