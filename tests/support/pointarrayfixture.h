#pragma once
// Point arrays built in a test: types, x and y side by side, numbered from 1
// by the kernels.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

struct PointArrays {
    std::vector<int16_t> types;
    std::vector<float> x, y;

    PointArrays &add(int type, float px, float py)
    {
        types.push_back(int16_t(type));
        x.push_back(px);
        y.push_back(py);
        return *this;
    }
    // A closed polygon: a type-12 start, corners, and the start repeated.
    PointArrays &polygon(const std::vector<std::pair<float, float>> &corners)
    {
        for (size_t k = 0; k < corners.size(); ++k)
            add(k ? 13 : 12, corners[k].first, corners[k].second);
        return add(13, corners[0].first, corners[0].second);
    }
    // An axis-aligned square, counterclockwise (y up) unless told.
    PointArrays &square(float x0, float y0, float size, bool ccw = true)
    {
        if (ccw)
            return polygon({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}});
        return polygon({{x0, y0}, {x0, y0 + size}, {x0 + size, y0 + size}, {x0 + size, y0}});
    }
    int count() const { return int(types.size()); }
};

// ZR contours that conversions must get through without reading or writing
// outside the arrays.
struct NamedPoints {
    const char *name;
    PointArrays points;
};

inline std::vector<NamedPoints> degenerateZrRuns()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {"coincident curve points", PointArrays().add(12, 5, 5).add(14, 5, 5).add(14, 5, 5).add(13, 5, 5)},
        {"NaN curve point", PointArrays().add(12, 0, 0).add(14, nan, 50).add(14, 100, 50).add(13, 100, 0)},
        {"open run of curve points", PointArrays().add(12, 0, 0).add(14, 50, 40).add(14, 100, 50).add(14, 150, 40)},
        {"closed contour of two curve points", PointArrays().add(12, 0, 0).add(14, 100, 0).add(14, 0, 0)},
    };
}
