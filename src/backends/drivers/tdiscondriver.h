#pragma once
// The T-disconnector back-end of the glyph functions: a glyph outline cut
// between two points, each side closed across the cut by the overlap.
// Messages go to standard output; not reentrant.
#include <cstdint>

struct tdisconnector_parameter {
    float overlap = 300.0f; // outline units
    float x = 0;         // the last right-button click, outline units
    float y = 0;
};

// Words of the contour table of the input.
inline constexpr int kTdiscTableWords = 10000;

// Cuts the count points (format 1 ZR, 2 BE, 4 QQ) in place between the two
// selected on-curve points, or with none selected between the two points
// nearest to the click (x, y). selected: one int per point, non-zero when
// selected. unit is not used. 0 done, 1 failure, 2 bad point selection (a
// selected control point, one or three selected on-curve points); after a
// failure the arrays and count are as they were.
int pivra_tdisconnector(int format, const float *x, const float *y, int *count, int16_t *types,
                        float *xs, float *ys, int capacity, const int32_t *selected, int overlap,
                        int unit);

// The same cut with the kernel chosen by selector, of which
// pivra_tdisconnector passes the straight-line kernel's 4424: 4096 + value
// the straight-line kernel, 8192 + value the curve kernel, the value alone
// the straight-line kernel without overlap; any other selector gives 1.
int tdisconnector_selecting(int selector, int format, const float *x, const float *y, int *count,
                            int16_t *types, float *xs, float *ys, int capacity,
                            const int32_t *selected, int overlap, int unit);
