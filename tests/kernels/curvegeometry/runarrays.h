#pragma once
// The nine run arrays of a ZR curve run, numbered from 1 as the kernels
// number them, built point by point in a test.
#include "rwbgeometry.h"

#include <cmath>
#include <cstdint>
#include <vector>

struct RunArrays {
    std::vector<int16_t> types;
    std::vector<float> x, y, tx, ty, work, cdx, cdy, clen;

    explicit RunArrays(int size)
        : types(size_t(size), 13), x(size_t(size)), y(size_t(size)), tx(size_t(size)),
          ty(size_t(size)), work(size_t(size)), cdx(size_t(size)), cdy(size_t(size)),
          clen(size_t(size))
    {
    }
    // Point k (from 1) with its type and unit tangent at angle a.
    RunArrays &point(int k, int type, float px, float py, float a)
    {
        types[size_t(k - 1)] = int16_t(type);
        x[size_t(k - 1)] = px;
        y[size_t(k - 1)] = py;
        tx[size_t(k - 1)] = std::cos(a);
        ty[size_t(k - 1)] = std::sin(a);
        return *this;
    }
    // Chords 1 .. last - 1 from the points.
    RunArrays &chords(int last)
    {
        for (int k = 1; k < last; ++k)
            dirlen(&x[size_t(k - 1)], &y[size_t(k - 1)], &x[size_t(k)], &y[size_t(k)],
                   &clen[size_t(k - 1)], &cdx[size_t(k - 1)], &cdy[size_t(k - 1)]);
        return *this;
    }
};
