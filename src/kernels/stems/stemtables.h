#pragma once
// The records of one stem recognition: the point table, three work tables,
// the stem list and the scratch, each a set of parallel arrays of n entries
// obtained up front, and the stem parameters with the set-up that fills
// them. Point numbers count from 0. A record starts cleared ({}), so that
// its release frees exactly what its allocation obtained.
#include "stempointpart.h"

#include <cstdint>

struct StemPointTable {
    int tag;
    int16_t marker1, marker2;
    int count; // negative asks the engine for its zone mode
    double rightEdge, zero1, xExtent, zero2;
    double xmin, xmax, ymin, ymax;
    int groupCount;
    int *groupEnds;
    int contourCount;
    int *contourEnds;
    int16_t *contourFlags;
    int16_t *firstWords;
    int16_t *secondWords;
    StemPointPart points; // count, flags, partner, x, y
    int count3;
    int *spare;
};

// The curve stem lists of the first work table (kinds 8 to 11) and the kind
// 5 list of the second share this shape: four point numbers and eight
// coordinates held in the stem's slots 1, 3, 2, 4, and for curve stems a
// width.
struct StemRowList {
    int *p[4];
    double *c[8];
    double *width;
};

struct StemWorkTable1 {
    int *ints1[8]; // 3rd to 6th: the kind 8 point numbers
    int workCount1;
    int count8;
    int *ints2[2];
    int workCount2;
    double *doubles1[19]; // 11th to 19th: the kind 8 coordinates and widths
    int *ints3[4];
    double constants[8];
    int *ints4[17]; // 3rd to 14th: the kind 9, 10 and 11 point numbers
    int workCount3;
    int count9, count10, count11;
    double *doubles2[31]; // 5th to 31st: the kind 9, 10 and 11 coordinates and widths
};

struct StemWorkTable2 {
    int *ints1[7]; // 3rd to 6th: the kind 5 point numbers
    int count5;
    int *ints2;
    double *coords[8];
    int *ints3;
    double constants[4];
};

// One axis stem list of the third work table, in the stem's own order.
struct StemAxisRows {
    int *p[4];
    double *c[8]; // x1, y1, x2, y2, x3, y3, x4, y4
};

struct StemWorkTable3 {
    int horizontalCount, verticalCount;
    StemAxisRows horizontal, vertical;
};

// The counters of a stem list, by their numbers 1 to 16.
enum {
    STEMS_HORIZONTAL = 0,
    STEMS_VERTICAL,
    STEMS_DIAGONAL,
    STEMS_YEXT_LOOSE,
    STEMS_XEXT_LOOSE,
    STEMS_CURVE8,
    STEMS_CURVE9,
    STEMS_CURVE10,
    STEMS_CURVE11,
    STEMS_YEXT_HELD,
    STEMS_XEXT_HELD,
    STEMS_SLANTED_PAIRS,
    STEMS_YPEAKS,
    STEMS_XPEAKS,
    STEMS_YEXTREMES,
    STEMS_XEXTREMES,
    STEMS_COUNTERS
};

struct StemList {
    int counters[STEMS_COUNTERS];
    int stemCount;
    int *p[4];
    double *c[8]; // x1, y1, x2, y2, x3, y3, x4, y4
    double *width;
    int16_t *t[4];
    int *kind;
    int *slanted[2];
    int *yExtremes, *xExtremes, *yPeaks, *xPeaks;
    double *slantedXY[4]; // x, y of the first point, x, y of the second
    double *yExtXY[2], *xExtXY[2], *yPeakXY[2], *xPeakXY[2];
    int room; // the n entries every array holds
};

struct StemScratch {
    double *a[6];
    int size;
};

struct StemParams {
    int16_t flags;
    int countC;
    double axisTolerance, overlapFactor, secondFactor;
    double halfXExtent, halfYExtent;
    double stemLength, zoneDepth, zoneTolerance, limitB;
    double hGridStep, vGridStep;
    double unitSize;
    double dirCos, dirSin;
    int engineCount1, engineCount2;
    double *engineArray1, *engineArray2;
    int zoneCapacity, zoneCount;
    double *zones; // pairs {height, height on the grid}
    int16_t *zoneKinds; // 1 top zone, 2 bottom zone
    int hGridCount, vGridCount;
    double bands[7][2]; // {centre, half extent}
};

// The bound on n that keeps every array's size within the allocator's range.
enum { STEM_MAX_POINTS = 0x7FFFFFFF / 8 };

// Allocation status 0, or 1 when an array cannot be had (those obtained
// stay for the release); the scratch gives 1004 instead of 1.
int16_t stempoints_alloc(StemPointTable *t, int n);
void stempoints_free(StemPointTable *t);
int16_t stemtab1_alloc(StemWorkTable1 *t, int n);
void stemtab1_free(StemWorkTable1 *t);
int16_t stemtab2_alloc(StemWorkTable2 *t, int n);
void stemtab2_free(StemWorkTable2 *t);
int16_t stemtab3_alloc(StemWorkTable3 *t, int n);
void stemtab3_free(StemWorkTable3 *t);
int16_t stemlist_alloc(StemList *t, int n);
void stemlist_free(StemList *t);
void stemscratch_init(StemScratch *s);
int16_t stemscratch_alloc(StemScratch *s, int n);
void stemscratch_free(StemScratch *s);

// The six records of one recognition, obtained together.
struct StemRecordSet {
    StemPointTable points;
    StemWorkTable1 w1;
    StemWorkTable2 w2;
    StemWorkTable3 w3;
    StemList list;
    StemScratch scratch;
    bool kept; // lent from the thread's kept records
};

// The six records for n points: 0, 1 when a table cannot be had, 2 when the
// scratch cannot. The arrays kept for the thread by the last release are
// lent when they are free and large enough (obtaining 174 arrays for every
// glyph cost more than recognising most glyphs), those a recognition reads
// before writing them zero-filled as fresh ones, the rest holding what the
// last recognition left; while failures are being injected, or for a large
// outline, every array is obtained zero-filled, one after another, as the
// allocations above do.
int16_t stemrecords_take(StemRecordSet *r, int n);
// Releases what the take obtained, or hands the lent arrays back.
void stemrecords_give(StemRecordSet *r);

// The kind 8 list of the first work table, and the kind 9, 10, 11 lists
// (kind - 8 = 0 .. 3); the kind 5 list of the second.
StemRowList stemtab1_rows(const StemWorkTable1 *t, int kind);
StemRowList stemtab2_rows(const StemWorkTable2 *t);

// Fills the point table from the n points (types 12 to 15; x, y) and the
// per-contour words (nwords of each; a contour beyond them gets 0), the
// stem parameters with their defaults for the unit size (0 or below: 15000),
// and clears every counter of the work tables and the stem list. The tables
// hold at least n entries. Points before the first start belong to no
// contour; nothing is written outside the tables.
void stemsetup(StemPointTable *pt, StemWorkTable1 *w1, StemWorkTable2 *w2, StemWorkTable3 *w3,
               StemList *list, StemParams *params, int n, const int16_t *types, const float *x,
               const float *y, const int *firstWords, const int *secondWords, int nwords,
               float unit);
