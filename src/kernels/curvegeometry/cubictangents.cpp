/*
 * Fills 101 tangent vectors of a cubic: the two ends from point differences, the 99 between from
 * the derivative, whose four weights add up to 0 at each step.
 */
#include "cubictangents.h"

void cubictangentsamples(const float *px, const float *py, float *vx, float *vy)
{
    auto leg = [&](int a, int b, int c, float *dx, float *dy) {
        *dx = px[b] - px[a];
        *dy = py[b] - py[a];
        if (*dx == 0 && *dy == 0) {
            *dx = px[c] - px[a];
            *dy = py[c] - py[a];
        }
    };
    leg(0, 1, 2, &vx[0], &vy[0]);
    // Measured backwards from point 3, hence the sign change below; both ends lack the inner
    // entries' factor 3.
    leg(3, 2, 1, &vx[100], &vy[100]);
    vx[100] = -vx[100];
    vy[100] = -vy[100];
    for (int step = 1; step < 100; ++step) {
        const float T = float(step) / 100.0f, u = 1 - T;
        const float k0 = -u * u, k1 = 1 - 4 * T + 3 * T * T, k2 = 2 * T - 3 * T * T, k3 = T * T;
        vx[step] = 3 * (k0 * px[0] + k1 * px[1] + k2 * px[2] + k3 * px[3]);
        vy[step] = 3 * (k0 * py[0] + k1 * py[1] + k2 * py[2] + k3 * py[3]);
    }
}
