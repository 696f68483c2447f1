/*
 * Declares geometry helpers in layers, from single points and arcs through segments and contours
 * up to trees, Signets and fonts, along with operations on the containment tree. Several come in
 * float and double forms, for TGF_Box and TGF_Box_D. The small polynomial helpers are defined
 * inline and keep no state, so they depend on their arguments alone.
 */
#pragma once
// Boxes of contours (all six kinds), Signets, lists of Signets and fonts, and the containment
// tree of a Signet's contours. Boxes are XMin, XMax, YMin, YMax, unset at +1e35 / -1e35.
#include "tgfrecords.h"

void TGF_Box_Add_Point(TGF_Box *box, float x, float y);
void TGF_Box_Add_Point_D(TGF_Box_D *box, double x, double y);
void TGF_Box_Union(TGF_Box *out, const TGF_Box *a, const TGF_Box *b);
int TGF_Quadrant(double x, double y, double cx, double cy);
int TGF_Quadrant_Float(float x, float y, float cx, float cy);
void TGF_Arc_Box(float x1, float y1, float x2, float y2, float cx, float cy, float r, TGF_Box *out);
void TGF_Arc_Box_D(double x1, double y1, double x2, double y2, double cx, double cy, double r, TGF_Box_D *out);
void TGF_Arc_Bounds(TGF_Box *out, float x1, float y1, float x2, float y2, float cx, float cy, float r);
void TGF_Arc_Bounds_D(TGF_Box_D *out, double x1, double y1, double x2, double y2, double cx, double cy, double r);
void TGF_BSpline_Segment_Point(float t, const TGF_BSpline_Segment *segment, float *x, float *y);
void TGF_Poly_Segment_Point(float t, const TGF_Poly_Segment *segment, float *x, float *y);

void TGF_Point_Array_Bounds(TGF_Box *box, const TGF_Point *points, int32_t n);
void TGF_Points_Bounds(TGF_Box *box, const TGF_Element *elements);
void TGF_Polygon_Bounds(TGF_Box *box, const TGF_Polygon *polygon, int32_t n);
void TGF_Poly_Bounds(TGF_Box *box, const TGF_Poly_Segment *segments);
void TGF_BSpline_Bounds(TGF_Box *box, const TGF_BSpline_Segment *segments);
void TGF_Segments_Bounds(TGF_Box *box, TGF_Segment *ring);

void TGF_Contour_Bounds(TGF_Contour *contour);
void TGF_Tree_Bounds(TGF_Contour *contours);
void TGF_Tree_Box_Add(TGF_Contour *contours, TGF_Signet *signet);
void TGF_Signet_Box_From_Tree(TGF_Signet *signet, TGF_Contour *contours);
void TGF_Signet_Bounds(TGF_Signet *signet);
void TGF_List_Bounds(const TGF_Signet_Node *list, TGF_Box *box);
void TGF_Font_Bounds(TGF_Font *font);

TGF_Contour *TGF_Merge_Contour_Tree(TGF_Contour *A, TGF_Contour *B);
TGF_Contour *TGF_Insert_Contour_Tree(TGF_Contour *T, TGF_Contour *S);
void TGF_Signet_Sort_Contours(TGF_Signet *signet);

// Polynomial and angle primitives of the contour geometry.
struct TGF_Poly3 {
    // c[i] is the factor of t to the power i, constant term first. A lower degree still needs its
    // upper entries set to zero, because the evaluators read all four.
    double c[4];
};
// Horner's scheme, from the highest power down: c = {1, 2, 3, 4} at t = 2 gives 11, then 24, then
// 49.
inline double TGF_Poly3_Value(const TGF_Poly3 &p, double t) { return ((p.c[3] * t + p.c[2]) * t + p.c[1]) * t + p.c[0]; }
// For the same c and t this gives 2 * (24 + 6) + 2 = 62.
inline double TGF_Poly3_Deriv1(const TGF_Poly3 &p, double t) { return t * (3 * p.c[3] * t + 2 * p.c[2]) + p.c[1]; }
inline double TGF_Poly3_Deriv2(const TGF_Poly3 &p, double t) { return 6 * p.c[3] * t + 2 * p.c[2]; }
double TGF_Interpolate_Angle(float a, float b, bool direction, double t);
// Each target needs room for two floats. The coordinates arrive by value, so a call may swap p1
// and p2 by passing their own contents crosswise.
inline void TGF_Store_Point_Pair(float x1, float y1, float x2, float y2, float *p1, float *p2)
{
    p1[0] = x1;
    p1[1] = y1;
    p2[0] = x2;
    p2[1] = y2;
}
