#pragma once
// Moving the selected points of an outline by (dx, dy): a plain shift that
// keeps BE tangents straight, an extended shift whose neighbouring curves
// stretch along, a shift constrained to tangent and handle lines, and a
// shift of control points along their tangents. Only coordinates (and, in
// the extended BE shift, tangent marks) change. Kernel style: every
// argument by address, arrays by their first element (point 0), flags one
// per point (non-zero = selected); the kernels may select further points.
#include "rwbcharacter.h"

#include <cstdint>

// The record's flagged points moved with shiftkernel; 0 without flags.
int rwb_shift_selected_points(RwbCharacter *rec, float dx, float dy);
// One flagged point with shiftone, several with shiftgroup.
int rwb_shift_selected_points_ex(RwbCharacter *rec, float dx, float dy);
// BE: each flagged point moves only along its tangent or handle line; other
// formats shift plainly. Returns the status of the plain shift, else 0.
int rwb_shift_selected_points_stemctl(RwbCharacter *rec, float dx, float dy);
// BE: flagged control points slide along their tangents, the partner
// handle of the curve growing by as much; other formats shift plainly.
int rwb_shift_selected_points_tangent(RwbCharacter *rec, float dx, float dy);

// ZR and QQ: the flagged points move; BE: the selection is widened first
// (beshiftselect) and the tangents next to moved points are repaired.
// 1 (nothing moved) for another format. The table is rebuilt.
int shiftkernel(const int *format, const int *n, int16_t *types, float *x, float *y,
                const int *capacity, const float *dx, const float *dy, int16_t *table,
                const int *tableCapacity, int32_t *flags);

// Point k (numbered from 0) moved by (dx, dy), the curve runs beside it
// stretched towards their far ends; BE re-marks its tangent points first.
// 1 for a format other than ZR and BE or without memory.
int shiftone(const int *format, const int *n, int16_t *types, float *x, float *y,
             const int *capacity, const float *dx, const float *dy, int16_t *table,
             const int *tableCapacity, const int *k);

// Every flagged point as shiftone moves one; QQ points move plainly. 1 for
// a format other than 1, 2 and 4 or without memory. The table is rebuilt.
int shiftgroup(const int *format, const int *n, int16_t *types, float *x, float *y,
               const int *capacity, const float *dx, const float *dy, int16_t *table,
               const int *tableCapacity, int32_t *flags);

// Widens a BE selection for a shift: a closed contour's ends together, a
// corner's controls, both controls of a smooth point between two curves;
// a smooth point's lone selected control is left to be re-aimed.
int beshiftselect(const int16_t *types, const float *x, const float *y, const int16_t *table,
                  int32_t *flags);
