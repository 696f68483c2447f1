#include "pointarrays.h"

#include "outline/records/rwbcontours.h"
#include "outline/records/rwbkernels.h"

namespace {

constexpr int kStart = 12, kOn = 13, kOff = 14, kSmooth = 15;
const float kUnit = 1.0f;

// Arguments of the output shared by every append of one conversion.
struct Output {
    const int *capacity;
    int *count;
    int16_t *types;
    float *x, *y;
    int *status;

    bool put(int type, float px, float py)
    {
        appendpoint(capacity, &kUnit, &type, &px, &py, count, types, x, y, status);
        return *status == 0;
    }
};

// The cubic of the quadratic from (x0, y0) over (cx, cy) to (x1, y1): its
// controls at two thirds of the way from each end to the control point.
bool putQuadratic(Output &out, float x0, float y0, float cx, float cy, float x1, float y1)
{
    const float k = 2.0f / 3.0f;
    return out.put(kOff, x0 + k * (cx - x0), y0 + k * (cy - y0))
        && out.put(kOff, x1 + k * (cx - x1), y1 + k * (cy - y1));
}

// One contour first..last (numbered from 0).
bool contourToBe(Output &out, const int16_t *types, const float *x, const float *y, int first,
                 int last)
{
    if (!out.put(kStart, x[first], y[first]))
        return false;
    float penx = x[first], peny = y[first];
    for (int i = first + 1; i <= last; ++i) {
        if (types[i] != kOff) {
            if (!out.put(types[i - 1] == kOff ? kSmooth : kOn, x[i], y[i]))
                return false;
            penx = x[i];
            peny = y[i];
            continue;
        }
        float ex, ey;
        bool implied = false;
        if (i == last) {
            ex = x[first];
            ey = y[first];
            implied = true;
        } else if (types[i + 1] == kOff) {
            ex = (x[i] + x[i + 1]) / 2;
            ey = (y[i] + y[i + 1]) / 2;
            implied = true;
        } else {
            ex = x[i + 1];
            ey = y[i + 1];
        }
        if (!putQuadratic(out, penx, peny, x[i], y[i], ex, ey))
            return false;
        // A real end point is written at its own turn.
        if (implied && !out.put(kSmooth, ex, ey))
            return false;
        penx = ex;
        peny = ey;
    }
    return true;
}

} // namespace

int contourorder(const int16_t *table, const int16_t *types, const float *x, const float *y,
                 int16_t *otypes, float *ox, float *oy, const int *capacity, int *count,
                 int *status)
{
    *count = 0;
    *status = 0;
    Output out{capacity, count, otypes, ox, oy, status};
    for (int c = 1;; ++c) {
        int sense, nesting, first, last, found;
        zr4poi(table, &c, &sense, &nesting, &first, &last, &found);
        if (found != 0)
            break;
        if (last < first)
            continue;
        if (!contourToBe(out, types, x, y, first - 1, last - 1))
            break;
    }
    return 0;
}

int dropdeleted(int *n, int16_t *types, float *x, float *y)
{
    int kept = 0;
    for (int i = 0; i < *n; ++i) {
        if (types[i] == 0)
            continue;
        types[kept] = types[i];
        x[kept] = x[i];
        y[kept] = y[i];
        ++kept;
    }
    *n = kept;
    return 0;
}
