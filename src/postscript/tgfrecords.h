#pragma once
// The contour records: one TGF_Signet per drawing or glyph holding a tree of TGF_Contour records
// ordered by containment, each contour's geometry in one of six kinds; their creation, release
// and the choice of a closed contour's start point.
#include "psstring.h"
#include "vmutil.h"

#include <cstdint>

struct TGF_Box {
    float XMin, XMax, YMin, YMax;
};
struct TGF_Box_D {
    double XMin, XMax, YMin, YMax;
};

enum : int32_t {
    TGF_KIND_POINTS = 0,
    TGF_KIND_LC = 1,
    TGF_KIND_POLYGON = 2,
    TGF_KIND_POLY = 3,
    TGF_KIND_BSPLINE = 4,
    TGF_KIND_SEGMENTS = 5,
};
enum : int32_t {
    TGF_UNKNOWN_ORIENTED = 0,
    TGF_CW_ORIENTED = 1,
    TGF_CCW_ORIENTED = 2,
};
enum : int32_t {
    TGF_POINT_UNKNOWN = 0,
    TGF_POINT_START = 1,
    TGF_POINT_CORNER = 2,
    TGF_POINT_CURVE = 3,
    TGF_POINT_TANGENT = 4,
};
// The names the dumps print for point types 0 to 8.
extern const char *const TGF_Point_Type_Names[9];

struct TGF_Point {
    int32_t type;
    float x, y;
};
struct TGF_Element {
    TGF_Element *next;
    int32_t type; // 0 line, 1 circle
    float x, y;
    float radius;
};
struct TGF_Polygon {
    float *X, *Y;
};
struct TGF_Poly_Segment {
    TGF_Poly_Segment *next;
    float PA, PE;
    int32_t degree[4]; // X, Y, Z, W; -1 = no polynomial
    float *coeff[4];
};
struct TGF_BSpline_Segment {
    TGF_BSpline_Segment *next;
    int32_t k; // order
    int32_t n; // dimension: number of de Boor points
    uint8_t periodic;
    float Ta, Te;
    float *knots; // n + k
    float *X, *Y, *Z, *W;
};
struct TGF_Segment {
    TGF_Segment *next, *prev;
    int32_t colorIndex;
    uint8_t flags[2];
    TGF_Box_D box;
    double sweep;
    double sx, sy, ex, ey;
    int32_t type; // 0 line, 1 arc
    double ax, ay; // line: the direction; arc: the centre
    double radius;
};
struct TGF_Contour {
    TGF_Contour *children;
    TGF_Contour *next;
    TGF_Box box;
    int32_t colorIndex;
    int32_t paintNumber;
    uint8_t closed;
    int32_t N;
    int32_t attribute;
    int32_t orientation;
    int32_t kind;
    void *data;
    TGF_Element *LC;
    uint8_t flag;
};
struct TGF_Signet {
    VM_Heap heap;
    PS_String name;
    uint8_t copyOnRef;
    int32_t refs;
    TGF_Contour *contours;
    TGF_Box EE;
    TGF_Box BB;
    int32_t attribute;
    float LSB, RSB;
    float LMin, RMax;
    float attributes[2];
};
struct TGF_Signet_Node {
    TGF_Signet *signet;
    TGF_Signet_Node *next;
};
constexpr int TGF_FONT_CODES = 223; // codes 32 to 254
constexpr int32_t TGF_FONT_AUX_SIZE = 378;
struct TGF_Font {
    TGF_Box box;
    TGF_Signet *codes[TGF_FONT_CODES];
    void *aux;
    TGF_Signet_Node *list;
};

void TGF_Box_Init(TGF_Box *box);
inline void TGF_Box_Reset(TGF_Box *box) { TGF_Box_Init(box); }
void TGF_Box_Init_D(TGF_Box_D *box);

void TGF_Create_Signet(TGF_Signet *&signet, const char *name);
void TGF_Create_Contour(TGF_Contour *&contour, int32_t kind, VM_Heap heap);
void TGF_Contour_Alloc_Points(TGF_Signet *signet, TGF_Contour *contour, int32_t n);
TGF_Contour *TGF_Contour_Resize_Points(TGF_Signet *signet, TGF_Contour *contour, int32_t n);
void TGF_Contour_Alloc_Polygon(TGF_Contour *contour, int32_t n, VM_Heap heap);
void TGF_Contour_Resize_Polygon(TGF_Contour *contour, int32_t n, VM_Heap heap);
void TGF_Create_BSpline_Segment(VM_Heap heap, TGF_BSpline_Segment *&segment, int32_t n, int32_t k);
void TGF_Contour_Alloc_BSpline(VM_Heap heap, TGF_Contour *contour, int32_t n, int32_t k);
void TGF_Create_Poly_Segment(VM_Heap heap, TGF_Poly_Segment *&segment, int32_t degreeX, int32_t degreeY,
                             int32_t degreeZ, int32_t degreeW);
void TGF_Create_Font(TGF_Font *&font);
// One element appended to a contour's element chain (kind 1) or to its LC elements (kind 0).
TGF_Element *TGF_Add_Element(TGF_Element *&chain, int32_t type, float x, float y, float radius, VM_Heap heap);

void TGF_Delete_Point_Array(TGF_Point *&points, int32_t n, VM_Heap heap);
void TGF_Delete_Element_List(TGF_Element *&elements, VM_Heap heap);
void TGF_Delete_Polygon(TGF_Polygon *&polygon, int32_t n, VM_Heap heap);
void TGF_Delete_Poly_Segment(TGF_Poly_Segment *&segment, VM_Heap heap);
void TGF_Delete_Poly_List(TGF_Poly_Segment *&segments, VM_Heap heap);
void TGF_Delete_BSpline_Segment(TGF_BSpline_Segment *&segment, VM_Heap heap);
void TGF_Delete_BSpline_List(TGF_BSpline_Segment *&segments, VM_Heap heap);
void TGF_Delete_Segment_Ring(TGF_Segment *&ring, VM_Heap heap);
void TGF_Delete_Contour(TGF_Contour *&contour, VM_Heap heap);
void TGF_Delete_Contour_Tree(TGF_Contour *&contours, VM_Heap heap);
void TGF_Delete_Contour_Root(TGF_Contour *&root, VM_Heap heap);
void TGF_Release_Signet(TGF_Signet *&signet);
inline void TGF_Release_Signet(TGF_Signet **signet) { TGF_Release_Signet(*signet); }
void TGF_Delete_Signet_List(TGF_Signet_Node *&list, VM_Heap heap);
inline void TGF_Delete_Signet_List(TGF_Signet_Node **list, VM_Heap heap) { TGF_Delete_Signet_List(*list, heap); }
void TGF_Delete_Font(TGF_Font *&font);

void TGF_Rotate_Points(TGF_Point *points, int32_t n, int32_t k);
void TGF_Move_Start_Point(TGF_Point *points, int32_t n, int32_t k);
void TGF_Contour_Best_Start(TGF_Contour *contour);
void TGF_Tree_Best_Start(TGF_Contour *contours);
void TGF_Signet_Best_Start(TGF_Signet *signet);

void TGF_Copy_Signet_Attributes(const TGF_Signet *source, TGF_Signet *target);
void TGF_Copy_Contour_Attributes(const TGF_Contour *source, TGF_Contour *target);
inline bool TGF_Uses_Default_Heap(const TGF_Signet *signet) { return signet->heap == nullptr; }

// Calls f on every contour of a level and of all levels below it, walking with a stack of its
// own so that a deep tree never deepens the call stack.
template <typename F> bool TGF_For_Each_Contour(TGF_Contour *level, F f);
#include "tgfwalk.h"
