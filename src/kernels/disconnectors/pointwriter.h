#pragma once
// Points written one after another into a destination of fixed capacity:
// a point past the capacity is refused and marks the writer full.
#include <cstdint>

struct PointWriter {
    int16_t *t;
    float *x, *y;
    int cap, n;
    bool full;
    void put(int type, float px, float py)
    {
        if (n >= cap) {
            full = true;
            return;
        }
        t[n] = int16_t(type);
        x[n] = px;
        y[n] = py;
        ++n;
    }
    // Point i (from 1) of a source, with its own type or the one given.
    void copy(const int16_t *st, const float *sx, const float *sy, int i, int type = -1)
    {
        put(type < 0 ? st[i - 1] : type, sx[i - 1], sy[i - 1]);
    }
};
