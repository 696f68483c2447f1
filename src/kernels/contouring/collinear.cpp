#include "collinear.h"

#include <cmath>
#include <cstring>

int dropcollinear(int *count, const int *first, int *last, int16_t *types, float *x, float *y)
{
    const int f = *first;
    int i = f + 1;
    while (i <= *last && *last - f >= 3) {
        const int l = *last;
        const int before = i - 1;
        const int after = i == l ? f + 1 : i + 1;
        // The start stands for the closing point, whose type tells.
        const int16_t beforeType = before == f ? types[l - 1] : types[before - 1];
        if (types[i - 1] == 14 || beforeType == 14 || types[after - 1] == 14) {
            ++i;
            continue;
        }
        const double ax = double(x[i - 1]) - x[before - 1], ay = double(y[i - 1]) - y[before - 1];
        const double bx = double(x[after - 1]) - x[i - 1], by = double(y[after - 1]) - y[i - 1];
        double sine = ax * by - ay * bx;
        // The squares tell the sine from 0.01 without the two roots, up to a
        // margin far beyond their rounding and that of the roots and
        // divisions below; only a sine that close (or no number, or a zero
        // side) takes them.
        const double cross2 = sine * sine,
                     sides2 = (ax * ax + ay * ay) * (bx * bx + by * by) * (0.01 * 0.01);
        if (cross2 > sides2 * (1 + 1e-9)) {
            ++i;
            continue;
        }
        if (!(cross2 < sides2 * (1 - 1e-9))) {
            const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
            if (la > 0)
                sine /= la;
            if (lb > 0)
                sine /= lb;
            if (std::fabs(sine) > 0.01) {
                ++i;
                continue;
            }
        }
        const int move = *count - i;
        if (move > 0) {
            std::memmove(types + i - 1, types + i, sizeof(int16_t) * size_t(move));
            std::memmove(x + i - 1, x + i, sizeof(float) * size_t(move));
            std::memmove(y + i - 1, y + i, sizeof(float) * size_t(move));
        }
        --*count;
        --*last;
        if (i == l) {
            x[f - 1] = x[*last - 1];
            y[f - 1] = y[*last - 1];
        }
    }
    return 0;
}
