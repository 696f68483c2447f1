#include "cubicfitting.h"

#include "rwbkernels.h"

#include <cmath>
#include <cstring>

int bezresidual(const float *x0, const float *x1, const float *x2, const float *x3,
                const float *y0, const float *y1, const float *y2, const float *y3,
                const float *qx, const float *qy, const float *t, float *e, float *p)
{
    const float T = *t, u = 1 - T;
    const float bx = u * u * u * *x0 + 3 * u * u * T * *x1 + 3 * u * T * T * *x2 + T * T * T * *x3;
    const float by = u * u * u * *y0 + 3 * u * u * T * *y1 + 3 * u * T * T * *y2 + T * T * T * *y3;
    float tx = -u * u * *x0 + (u * u - 2 * u * T) * *x1 + (2 * u * T - T * T) * *x2 + T * T * *x3;
    float ty = -u * u * *y0 + (u * u - 2 * u * T) * *y1 + (2 * u * T - T * T) * *y2 + T * T * *y3;
    float len = std::sqrt(tx * tx + ty * ty);
    if (len == 0) {
        // A control point on its end point stops the curve there; the chord
        // then stands for the tangent.
        tx = *x3 - *x0;
        ty = *y3 - *y0;
        len = std::sqrt(tx * tx + ty * ty);
        if (len == 0) {
            tx = 1;
            len = 1;
        }
    }
    tx /= len;
    ty /= len;
    const float rx = *qx - bx, ry = *qy - by;
    *e = tx * ry - ty * rx;
    *p = rx * tx + ry * ty;
    return 0;
}
