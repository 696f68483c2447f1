/*
 * Adds the on-curve points that an outline only implies halfway between neighbouring control
 * points. Points come as parallel arrays of type, x and y, where a start point opens each contour.
 * The result is built in scratch arrays and copied over the input only when it fits the caller's
 * capacity, so a failure leaves the points as they were.
 */
#include "sfntimplied.h"

#include "zovalloc.h"

#include <cstring>

namespace {

constexpr int16_t kStart = 12;
constexpr int16_t kOn = 13;
constexpr int16_t kControl = 14;

// Index of the last point of the contour starting at start.
int contourEnd(const int16_t *types, int start, int n)
{
    int j = start + 1;
    while (j < n && types[j] != kStart)
        ++j;
    return j - 1;
}

} // namespace

int ttInsertImpliedPoints(int *count, int16_t *types, float *x, float *y, const int *capacity)
{
    const int n = count ? *count : 0;
    if (n <= 0) {
        if (count)
            *count = 0;
        return 0;
    }
    // Twice n floats must stay within an int of bytes.
    if (!types || !x || !y || n > 0x0FFFFFFF)
        return 1;
    // At most one point is added after each input point except the last, so 2n - 1 slots are the
    // most that can be used.
    int16_t *outTypes = static_cast<int16_t *>(zovmalloc(int(2 * n * sizeof(int16_t))));
    float *outX = static_cast<float *>(zovmalloc(int(2 * n * sizeof(float))));
    float *outY = static_cast<float *>(zovmalloc(int(2 * n * sizeof(float))));
    int status = 0;
    if (!outTypes || !outX || !outY) {
        status = 1;
    } else {
        int out = 0;
        int last = n - 1;
        for (int i = 0; i < n; ++i) {
            if (types[i] == kStart)
                last = contourEnd(types, i, n);
            outTypes[out] = types[i];
            outX[out] = x[i];
            outY[out] = y[i];
            ++out;
            if (i >= n - 1)
                continue;
            const bool twoControls = types[i] == kControl && types[i + 1] == kControl;
            // A start point between two controls, the contour's last point and its own successor,
            // is treated like a control. Start (0,0), controls (10,0) and (10,10) gain (5,0) here
            // and (10,5) from the pair of controls, making five points.
            const bool closingControls = types[i] == kStart && types[i + 1] == kControl && types[last] == kControl;
            if (twoControls || closingControls) {
                outTypes[out] = kOn;
                outX[out] = (x[i + 1] + x[i]) / 2.0f;
                outY[out] = (y[i + 1] + y[i]) / 2.0f;
                ++out;
            }
        }
        // Without a capacity the result is 2 even when no point was added.
        if (!capacity || out > *capacity) {
            status = 2;
        } else {
            std::memcpy(types, outTypes, size_t(out) * sizeof(int16_t));
            std::memcpy(x, outX, size_t(out) * sizeof(float));
            std::memcpy(y, outY, size_t(out) * sizeof(float));
            *count = out;
        }
    }
    zovfree(&outTypes);
    zovfree(&outX);
    zovfree(&outY);
    return status;
}

void ttInsertImpliedPointsByRef(int *count, int16_t **types, float **x, float **y, const int *capacity,
                                int *status)
{
    const int s = ttInsertImpliedPoints(count, types ? *types : nullptr, x ? *x : nullptr, y ? *y : nullptr,
                                        capacity);
    if (status)
        *status = s;
}
