#pragma once
// The stem-adjust back-end: the stems of the selected contours of a ZR or
// BE outline widened or narrowed by kind (straight and curved, horizontal
// and vertical, diagonal straight), by a percentage, a number of units or
// to a fixed width, through the stem engine's adjustment runs. Kernel
// style: arguments by address; not reentrant.
#include <cstdint>

struct RwbCharacter;

struct StemAdjustValues {
    int32_t hstraight, vstraight, hcurve, vcurve, dstraight;
};

struct StemAdjustParam {
    int32_t type; // 0 relative, 1 absolute, 2 fixed
    StemAdjustValues rel, abs, fix;
};

StemAdjustParam *stem_adjust_param_clear(StemAdjustParam *param);

// 0 on success; 101 for a format other than ZR or BE, a null parameter or
// a type outside 0-2; 10 for values the kernel refuses; 2, 3, 4 from the
// engine's runs; 17 when the contour table is full. A record without
// selection flags (contour mode) is left alone with 0; no flag set means
// every contour.
int rwb_stem_adjust(RwbCharacter *rec, const StemAdjustParam *param);

// The kernel over n points (from 0): mode 0 factors, 1 target widths, 2
// width changes, values in the order vstraight, hstraight, vcurve, hcurve,
// dstraight; senses and nestings one per contour. The switches, bearings
// and the two 100-float arrays are handed on as the engine's callers give
// them and not read here. Coordinates come back rounded to integers.
int stemadjust_zr(const int *mode, int16_t *types, float *x, float *y, const int *n, const int *senses,
                  const int *nestings, const float values[5], const int *switch1, const int *switch2,
                  const int *switch3, const float *lsb, const float *rsb, float *array1, float *array2,
                  int *status, const float *unit);

// The engine value of a kernel value in a mode: sign x value + offset.
float stemadjust_encode(int mode, float value);
