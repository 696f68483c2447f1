// The rounding of a Contouring result to the caller's whole units. Two
// points less than a unit apart land on one place there; the second is
// dropped at once, so that a clean-up of the rounded result finds nothing
// left to merge.
#include "contouring.h"

#include <cmath>

namespace {

// Which type a merged point keeps: a corner over a tangent or smooth point
// over a curve point; any other type is kept by the point before.
int rank(int16_t t)
{
    switch (t) {
    case 13: return 3;
    case 15: return 2;
    case 14: return 1;
    default: return 0;
    }
}

int16_t stronger(int16_t kept, int16_t gone)
{
    return rank(gone) > rank(kept) ? gone : kept;
}

} // namespace

int cn_whole_units(int *n, int16_t *types, float *x, float *y, const float *unit,
                   const int *controls)
{
    const int count = *n;
    const float u = *unit > 0 ? *unit : 1;
    const bool be = *controls != 0;
    int w = 0;
    for (int a = 0; a < count;) {
        int b = a + 1;
        while (b < count && types[b] != 12)
            ++b;
        const int start = w;
        // The type a point merged into the start brings, for the closing
        // point that stands for the start.
        int16_t intoStart = 0;
        auto same = [&](int k, float px, float py) { return x[k] == px && y[k] == py; };
        for (int i = a; i < b; ++i) {
            const int16_t t = types[i];
            // Adding 0 turns a rounded -0 into 0.
            const float px = std::round(x[i] / u) + 0.0f, py = std::round(y[i] / u) + 0.0f;
            int into = -1;
            if (w > start && t != 12) {
                const int k = w - 1;
                if (!be) {
                    if (same(k, px, py))
                        into = k;
                } else if (t != 14) {
                    // A straight piece of no length, or a cubic all of whose
                    // points lie on one place; a control point alone always
                    // stays, the cubic keeps its two.
                    if (types[k] != 14 && same(k, px, py))
                        into = k;
                    else if (k - 2 >= start && types[k] == 14 && types[k - 1] == 14
                             && types[k - 2] != 14 && same(k, px, py) && same(k - 1, px, py)
                             && same(k - 2, px, py)) {
                        w -= 2;
                        into = k - 2;
                    }
                }
            }
            if (into < 0) {
                types[w] = t;
                x[w] = px;
                y[w] = py;
                ++w;
                continue;
            }
            if (into == start)
                intoStart = stronger(intoStart, t);
            else
                types[into] = stronger(types[into], t);
        }
        const int last = w - 1;
        if (intoStart != 0 && last > start && same(start, x[last], y[last]))
            types[last] = stronger(types[last], intoStart);
        a = b;
    }
    *n = w;
    // Rounding moves a point by up to half a unit each way, and a dropped
    // point leaves its neighbours new neighbours: either may make a point
    // straight or a tangent point a corner, which a clean-up of the result
    // would then change; the finish decides them on the rounded points.
    if (!be)
        cn_finish(n, types, x, y);
    return 0;
}
