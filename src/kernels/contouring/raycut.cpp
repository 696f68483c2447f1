#include "raycut.h"

#include <cmath>

int raycut(const int *i, const float *x, const float *y, const float *d0x, const float *d0y,
           const float *d1x, const float *d1y, float *xo, float *yo, float *factor)
{
    const float vx = x[*i] - x[0], vy = y[*i] - y[0];
    const float len = std::sqrt(vx * vx + vy * vy);
    // Coincident ends have no chord to measure the tangents against.
    if (!(len > 0))
        return 0;
    const float cx = vx / len, cy = vy / len;
    if (!(std::fabs(*d0x * cy - *d0y * cx) > 0.001f) || !(std::fabs(cx * *d1y - cy * *d1x) > 0.001f))
        return 0;
    const float den = *d0x * *d1y - *d0y * *d1x;
    if (den == 0)
        return 0;
    const float t = vx * *d1y - vy * *d1x, u = vx * *d0y - vy * *d0x;
    // Opposite signs alone also pass two rays that both point away from
    // the meeting point: the start's ray must reach it going forwards.
    const float ahead = t / den;
    if (!((t > 0 && u < 0) || (t < 0 && u > 0)) || !(ahead > 0))
        return 0;
    const float px = x[0] + *d0x * ahead, py = y[0] + *d0y * ahead;
    if (!std::isfinite(px) || !std::isfinite(py))
        return 0;
    *xo = px;
    *yo = py;
    *factor = kRaycutFactor;
    return 1;
}

int raycut2(int n, const float *x, const float *y, const float *c0, const float *s0,
            const float *c1, const float *s1, float *xo, float *yo, int *count)
{
    float px, py, factor;
    if (!raycut(&n, x, y, c0, s0, c1, s1, &px, &py, &factor))
        return 0;
    *xo = px;
    *yo = py;
    *count = 1;
    return 1;
}
