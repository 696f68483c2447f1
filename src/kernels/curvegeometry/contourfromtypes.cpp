#include "contourfromtypes.h"

#include "rwbcontours.h"

int buildcontours2(const int16_t *types, const float *x, const float *y, const int *n,
                   int16_t *table, const int *cap, int *status)
{
    // The outline core builds its own table by the same two passes (boxes
    // scaled into 16 bits, nesting, then addresses and senses).
    return fkhzr_(types, x, y, n, table, cap, status);
}
