#pragma once
// The contour fuzz entry's B-spline, listing and crossing part.
#include "tgfrecords.h"

#include <cstddef>
#include <cstdint>

// The bytes as knots and coefficients of B-splines of any order, knots in or out of order, through
// every evaluation; the Signet listed in both forms (standard output muted); its contours fitted
// into segment chains, collinear lines shifted apart and every pair of segments cut, the vertex
// list emptied after each contour pair.
void fuzzSplinesAndCuts(const TGF_Signet *s, const uint8_t *data, size_t size);
