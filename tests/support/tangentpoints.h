#pragma once
// Cubic outlines mark their smooth joins as tangent points (15) where
// FreeType has plain on-curve points. foldTangentPoints turns each 15 that
// has a control point beside it in its closed contour (the closing point's
// next neighbour is the contour's second point) back into 13 and counts them.
#include <cstdint>
#include <vector>

template <class Type> int foldTangentPoints(Type *types, int n)
{
    int folded = 0;
    int first = 0;
    for (int k = 0; k < n; ++k) {
        if (types[k] == 12) {
            first = k;
            continue;
        }
        if (types[k] != 15)
            continue;
        int last = k;
        while (last + 1 < n && types[last + 1] != 12)
            ++last;
        const int next = k < last ? k + 1 : first + 1;
        if (types[k - 1] == 14 || (next < n && types[next] == 14)) {
            types[k] = 13;
            ++folded;
        }
    }
    return folded;
}
