/*
 * Runs the shared pass cn_offset_all behind an entry check; errors come back through status, not
 * the return value.
 */
#include "cnpassbe.h"

int cn_offset_all_be(int16_t *types, float *x, float *y, const int *cap, float *tx, float *ty,
                     float *tw, float *cdx, float *cdy, float *clen, int16_t *table,
                     const int *tablecap, float *header, const int *nomerge, int *status)
{
    // cn_offset_all sets status to 0 first, so calling it here would erase an earlier error.
    if (*status != 0)
        return 0;
    cn_offset_all(types, x, y, cap, tx, ty, tw, cdx, cdy, clen, table, tablecap, header, nomerge,
                  status);
    return 0;
}
