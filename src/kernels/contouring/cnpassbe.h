#pragma once
// One Contouring pass over ZR contours converted from BE: as the ZR pass,
// with the node curve points (10014) of the input followed through the
// offset into the node list, so that the BE result keeps them as nodes.
// Arguments by address, points numbered from 1.
#include "contouring.h"

#include <cstdint>

// The pass: offset, clean-up and merge as on ZR outlines, the node curve
// points followed through the offset into the node list (the BE twin of
// the offset of one contour). Nothing is done when status is not 0 on
// entry; header[7] holds the point count in and out. Unlike the merge flag of the original,
// a pass that dropped small contours leaves merging on for later passes.
int cn_offset_all_be(int16_t *types, float *x, float *y, const int *cap, float *tx, float *ty,
                     float *tw, float *cdx, float *cdy, float *clen, int16_t *table,
                     const int *tablecap, float *header, const int *nomerge, int *status);
inline int cn_offset_contour(int16_t *types, float *x, float *y, const int *cap, float *tx,
                             float *ty, float *tw, float *cdx, float *cdy, float *clen,
                             int16_t *table, const int *tablecap, float *header,
                             const int *nomerge, int *status)
{
    return cn_offset_all_be(types, x, y, cap, tx, ty, tw, cdx, cdy, clen, table, tablecap, header,
                            nomerge, status);
}
