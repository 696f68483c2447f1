#pragma once
// The path builder: appends contours to a record the way a drawing
// interface does (begin, move to, line to, curve to, close, end). Its state
// lives in the record's flag word; a step in the wrong state sets status
// 108, and any non-zero status makes every later step do nothing until
// rwb_path_begin. Header and contour table follow at rwb_path_end.
#include "rwbcharacter.h"

void rwb_path_begin(RwbCharacter *rec);
void rwb_path_continue(RwbCharacter *rec, int autoclose);
void rwb_path_moveto(RwbCharacter *rec, float x, float y);
void rwb_path_lineto(RwbCharacter *rec, float x, float y);
void rwb_path_offcurve(RwbCharacter *rec, float x, float y);
void rwb_path_add_point(RwbCharacter *rec, float x, float y, int type);
void rwb_path_curveto(RwbCharacter *rec, float x1, float y1, float x2, float y2, float x3, float y3);
// n points moved so that the first lands on (x0, y0).
void rwb_path_append_points(RwbCharacter *rec, float x0, float y0, const int16_t *types,
                            const float *xs, const float *ys, int n);
// One click of BE digitizing: 2 after a curve point (a pending curve), 1
// when a pending curve got its end, else 0.
int rwb_path_add_be_point(RwbCharacter *rec, float x, float y, int type);
void rwb_path_close(RwbCharacter *rec);
void rwb_path_snap_close(RwbCharacter *rec, float d2);
void rwb_path_end(RwbCharacter *rec);

// Checks the path state against pattern (the path-open and contour-open
// bits, with the blocking bit clear) and makes room for k more points;
// returns the record's status.
int rwb_path_reserve(RwbCharacter *rec, int k, int pattern);
