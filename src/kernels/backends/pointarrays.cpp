#include "pointarrays.h"

#include "outline/records/rwbcontours.h"
#include "outline/records/rwbkernels.h"

#include <cstddef>
#include <vector>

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

// A closed quadratic contour whose closing repeat is a control point
// starts off the curve: its cubic form starts where the curve through that
// control begins, at the point before it or at their implied midpoint.
bool offCurveStartToBe(Output &out, const int16_t *types, const float *x, const float *y, int first,
                       int last)
{
    const int m = last - first; // the points without the closing repeat
    std::vector<int16_t> t;
    std::vector<float> px, py;
    t.reserve(size_t(m) + 2);
    px.reserve(size_t(m) + 2);
    py.reserve(size_t(m) + 2);
    const int before = last - 1;
    int end = last; // the points first .. end - 1 follow the new start
    if (m > 1 && types[before] != kOff) {
        t.push_back(kStart);
        px.push_back(x[before]);
        py.push_back(y[before]);
        end = before;
    } else {
        t.push_back(kStart);
        px.push_back((x[before] + x[first]) / 2);
        py.push_back((y[before] + y[first]) / 2);
    }
    for (int i = first; i < end; ++i) {
        t.push_back(i == first ? int16_t(kOff) : types[i]);
        px.push_back(x[i]);
        py.push_back(y[i]);
    }
    t.push_back(kOn);
    px.push_back(px.front());
    py.push_back(py.front());
    return contourToBe(out, t.data(), px.data(), py.data(), 0, int(t.size()) - 1);
}

bool startsOffCurve(const int16_t *types, const float *x, const float *y, int first, int last)
{
    return last > first && types[last] == kOff && x[last] == x[first] && y[last] == y[first];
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
        const bool converted = startsOffCurve(types, x, y, first - 1, last - 1)
            ? offCurveStartToBe(out, types, x, y, first - 1, last - 1)
            : contourToBe(out, types, x, y, first - 1, last - 1);
        if (!converted)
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
