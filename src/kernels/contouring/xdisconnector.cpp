/*
 * Searches outline points near a position, and orders and marks the points of a crossing.
 * xdisc_nearest walks the contour table by number until zr4poi returns a nonzero status, letting
 * locnex_c search each contour. angle3 gives xdisc_angles the angles it compares; xdisc_markused
 * works on its own, and no state is kept between calls.
 */
#include "xdisconnector.h"

#include "rwbcontours.h"

#include <cmath>
#include <cstdio>
#include <utility>

int locnex_c(const int *from, const int *to, const float *x, const float *y, const float *px,
             const float *py, float *distance, int *index)
{
    float best = 1.0e10f;
    *index = -1;
    if (*to < *from) {
        std::printf("locnex_c: bad from/to %d/%d\n", *from, *to);
        *distance = std::sqrt(best);
        return 0;
    }
    for (int i = *from; i <= *to; ++i) {
        const float dx = x[i] - *px, dy = y[i] - *py;
        const float d = dx * dx + dy * dy;
        // The first point is taken however far away it lies.
        if (i == *from || d < best) {
            best = d;
            *index = i;
        }
    }
    *distance = std::sqrt(best);
    return 0;
}

int xdisc_nearest(const int16_t *table, const float *x, const float *y, const float *px,
                  const float *py, int *point, int *contour)
{
    // best holds a distance, not a square, so a point farther than 4.0e7 counts as none; point and
    // contour then stay unwritten.
    float best = 4.0e7f;
    bool found = false;
    for (int c = 1;; ++c) {
        int sense, nesting, f, l, st;
        zr4poi(table, &c, &sense, &nesting, &f, &l, &st);
        if (st != 0)
            break;
        const int from = f - 1, to = l - 1;
        float d;
        int i;
        locnex_c(&from, &to, x, y, px, py, &d, &i);
        if (i >= 0 && d <= best) {
            best = d;
            *point = i;
            *contour = c - 1;
            found = true;
        }
    }
    return found ? 0 : 1;
}

float angle3(float ax, float ay, float cx, float cy, float bx, float by)
{
    const float ux = ax - cx, uy = ay - cy, vx = bx - cx, vy = by - cy;
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

int xdisc_angles(int *s, const float *x, const float *y)
{
    auto at = [&](int p, int q) {
        return std::fabs(angle3(x[p], y[p], x[s[0]], y[s[0]], x[q], y[q]));
    };
    // The two arms with the widest angle end in s[1] and s[2], the third in s[3]: a = 1, b = 2, c
    // = 1 swaps s[3] with s[2].
    const float a = at(s[1], s[2]), b = at(s[1], s[3]), c = at(s[2], s[3]);
    if (a <= c && b <= c)
        std::swap(s[3], s[1]);
    else if (a <= c)
        std::swap(s[3], s[2]);
    else if (b >= a)
        std::swap(s[3], s[2]);
    return 0;
}

int xdisc_markused(int *firsts, int *seconds, const int *flags, int k, int e)
{
    if (flags[k] == 0) {
        firsts[k] = -firsts[k];
        seconds[k] = -seconds[k];
    } else if (firsts[k] == e) {
        firsts[k] = -firsts[k];
    } else if (seconds[k] == e) {
        seconds[k] = -seconds[k];
    }
    return 0;
}
