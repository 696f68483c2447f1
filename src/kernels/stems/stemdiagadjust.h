#pragma once
// Diagonal stems made thicker or thinner at the end of a recognition: the
// kind 5 and kind 11 stems of the stem list are collected, each edge gets a
// displacement along its normal, the edge points move where the shifted
// edge line meets the outline (curve control points follow), and the moved
// contours are copied back into the point table once every stem is done.
// The work buffers are module state: one run at a time.
//
// Subtypes (low two bits): 0 every stem value times as wide, 1 value wide,
// 2 value wider (narrower when negative), 3 no change.
// Internal statuses: 1 success, 1000 a failure already reported, 999 passed
// on unreported, 1001 to 1012 the raw failures of the message table.
#include "stemtables.h"

#include <cstdint>

struct DiagLine {
    int16_t flags;   // 2 absolute, 4 relative; 1 both ends are edge ends; 0x100 shared
    int16_t partner; // shared: 2 i absolute, 2 i + 1 relative line of record i
    float displacement;
    double length;
    double ux, uy;
    int first, last;                           // point numbers from 0
    int contour, contourFirst, contourLast;    // contour from 1, its points
    int16_t sign;                              // 1 or -1: the side of the normal
};

struct DiagStem {
    int16_t type; // 1 kind 5, 2 kind 11
    float width;
    DiagLine absolute, relative;
};

struct DiagPoint {
    int16_t flags; // 0x1000 starts, 0x2000 ends an edge, 0x4000 used before; low bits the contour
    int16_t type;  // 12 to 15, 99, 114 a marked extreme
    double x, y;
};

// The phase: *status 0 on success or nothing to do, 2 after a reported
// failure, 3 when the buffers cannot be released.
void diagstem_adjust(const int *subtype, const float *value, StemPointTable *t, StemList *list, int *status);

int diagstem_value_check(const int *subtype, const float *value);
int diagstem_alloc(const StemList *list, const StemPointTable *t);
int diagstem_collect(const StemList *list, const StemPointTable *t);
int diagstem_contour_points(const int *p, const int *q, const StemPointTable *t);
int diagstem_line_setup(int line, const int *p, const int *q, const StemPointTable *t, DiagLine *l);
int diagstem_offsets(const int *subtype, const float *value, const StemPointTable *t, DiagStem *stem);
int diagstem_write_back(StemPointTable *t, const int *count);
int diagstem_release();
int diagstem_report(int status);
int diagstem_finish(int status);
const char *diagstem_message(int n);
int diagstem_unit_vector(double x1, double y1, double x2, double y2, double *length, double *ux, double *uy);
int diagstem_move_line(const StemPointTable *t, DiagLine *l);

// The module's buffers, for the tests that look into a run.
DiagStem *diagstem_stems(int *count);
DiagPoint *diagstem_points(int *count);
