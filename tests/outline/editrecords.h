#pragma once
// Records for the edit tests: points given as a list, a point selection,
// and checks that every contour stays closed and the contour table matches.
#include "outlinerecords.h"
#include "rwbcontours.h"
#include "rwbheader.h"
#include "rwbselect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

inline Record recordOf(int format, const std::vector<OutlinePoint> &points)
{
    Record rec = newRecord();
    const PointArrays arrays = arraysOf(points);
    rwb_set_format(rec.get(), format);
    rwb_set_points(rec.get(), arrays.count(), arrays.types.data(), arrays.x.data(), arrays.y.data());
    return rec;
}

inline void selectPoints(RwbCharacter *rec, const std::vector<int> &points)
{
    rwb_set_selection_mode(rec, RWB_SELECT_POINTS);
    int32_t *flags = rwb_selection(rec, RWB_SELECTION_CLEAR);
    for (int i : points)
        flags[i] = 1;
}

inline std::vector<OutlinePoint> pointsOf(const RwbCharacter *rec)
{
    std::vector<OutlinePoint> out;
    for (int i = 0; i < rec->pointCount; ++i)
        out.push_back({rec->types[i], rec->x[i], rec->y[i]});
    return out;
}

inline std::string describe(const std::vector<OutlinePoint> &points)
{
    std::string s;
    for (const OutlinePoint &p : points)
        s += std::to_string(p.type) + "(" + std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)) + ") ";
    return s;
}

// Empty when every contour of the record is closed, starts with type 12 and
// the table's point counts add up to the record's; else what is wrong.
inline std::string contourFault(const RwbCharacter *rec)
{
    int contours = 0, last = 0;
    contourcount(rec->contours, &contours, &last);
    if (last != rec->pointCount)
        return "table covers " + std::to_string(last) + " of " + std::to_string(rec->pointCount) + " points";
    for (int c = 1; c <= contours; ++c) {
        int sense, nesting, first, end, status;
        zr4poi(rec->contours, &c, &sense, &nesting, &first, &end, &status);
        if (rec->types[first - 1] != RWB_FIRST)
            return "contour " + std::to_string(c) + " has no start";
        if (rec->x[first - 1] != rec->x[end - 1] || rec->y[first - 1] != rec->y[end - 1])
            return "contour " + std::to_string(c) + " is open";
    }
    return {};
}
