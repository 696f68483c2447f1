#pragma once
// Points with their types, written out in one line so that a table of
// cases can compare a kernel's result with the points it should give.
#include <string>
#include <vector>

struct TypedPoint {
    int t;
    float x, y;
};

inline std::string showPoints(const std::vector<TypedPoint> &ps)
{
    std::string s;
    for (const TypedPoint &p : ps)
        s += std::to_string(p.t) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "; ";
    return s;
}
