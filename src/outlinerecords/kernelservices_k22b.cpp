/*
 * The sign of n sets the copying direction.
 */
#include "kernelservices_k22b.h"

int zr_wordcopy(const int16_t *src, const int *n, int16_t *dst)
{
    if (*n >= 0) {
        for (int k = 0; k < *n; ++k)
            dst[k] = src[k];
    } else {
        // With n = -3, k runs 2, 1, 0.
        for (int k = -*n - 1; k >= 0; --k)
            dst[k] = src[k];
    }
    return 0;
}
