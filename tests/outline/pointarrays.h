#pragma once
// Point arrays built in a test: types, x and y side by side, numbered from 1
// by the kernels.
#include <cstddef>
#include <cstdint>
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
