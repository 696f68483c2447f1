// Contouring's rounding to the caller's whole units: two points that land
// on one place become one whose type keeps the contour whole, in ZR and in
// BE types.
#include "cnfixtures.h"
#include "typedpoints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs a table of small outlines through cn_whole_units and compares the points left with a list
// written by hand. Each case is copied into parallel type, x and y arrays, which the call rewrites
// in place together with the point count. The cases pair the same kind of collision under both
// readings of type 14, since a curve point may be dropped where a control has to stay.
TEST(CnWholeUnits, PointsLandingOnTheirNeighbourGoWithTheirTypesKept)
{
    struct Case {
        const char *name;
        // 0 for the ZR cases, where 14 is a point on the curve, and 1 for the BE cases, where 14
        // is a control. A 14 landing on its neighbour goes in the first case but stays in the
        // first BE case.
        int controls;
        // Size of one whole unit in input coordinates. Results are counted in units: with 2, x =
        // 200.6 gives 100.3 and rounds to 100, the place where 200 lands too.
        float unit;
        std::vector<TypedPoint> in, out;
    } cases[] = {
        {"ZR curve point on a corner: the corner stays", 0, 1,
         {{12, 0.2f, -0.4f}, {13, 0, 1000}, {13, 1000, 1000}, {14, 1000.3f, 999.8f},
          {13, 1000.4f, 0}, {13, 0.2f, -0.4f}},
         {{12, 0, 0}, {13, 0, 1000}, {13, 1000, 1000}, {13, 1000, 0}, {13, 0, 0}}},
        {"ZR curve point on a tangent point: the tangent point stays", 0, 1,
         {{12, 0, 0}, {13, 0, 1000}, {15, 600, 1000}, {14, 600.4f, 1000.2f}, {14, 900, 800},
          {15, 1000, 500}, {13, 1000, 0}, {13, 0, 0}},
         {{12, 0, 0}, {13, 0, 1000}, {15, 600, 1000}, {14, 900, 800}, {15, 1000, 500},
          {13, 1000, 0}, {13, 0, 0}}},
        {"ZR corner on the start: the start becomes a corner and stays the start", 0, 1,
         {{12, 0, 0}, {13, 0.2f, 0.4f}, {13, 0, 1000}, {14, 500, 1200}, {13, 1000, 1000},
          {13, 1000, 0}, {14, 0, 0}},
         {{12, 0, 0}, {13, 0, 1000}, {14, 500, 1200}, {13, 1000, 1000}, {13, 1000, 0},
          {13, 0, 0}}},
        {"ZR points a unit apart both stay", 0, 1,
         {{12, 0, 0}, {13, 0, 1000}, {14, 400, 1100}, {14, 401, 1100}, {13, 1000, 1000},
          {13, 1000, 0}, {13, 0, 0}},
         {{12, 0, 0}, {13, 0, 1000}, {14, 400, 1100}, {14, 401, 1100}, {13, 1000, 1000},
          {13, 1000, 0}, {13, 0, 0}}},
        {"BE control on its on-curve point stays", 1, 1,
         {{12, 0, 0}, {14, 0.4f, 0.3f}, {14, 10, 20}, {15, 20, 20}, {13, 0, 0}},
         {{12, 0, 0}, {14, 0, 0}, {14, 10, 20}, {15, 20, 20}, {13, 0, 0}}},
        {"BE straight piece of no length, in units of 2: the corner stays", 1, 2,
         {{12, 0, 0}, {13, 200, 0}, {15, 200.6f, -0.4f}, {13, 200, 200}, {13, 0, 0}},
         {{12, 0, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 0}}},
        {"BE cubic of no size goes with its controls", 1, 1,
         {{12, 0, 0}, {13, 100, 0}, {15, 100, 100}, {14, 100.2f, 100.1f}, {14, 99.8f, 100.3f},
          {13, 100.4f, 99.7f}, {13, 0, 0}},
         {{12, 0, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 0}}},
        {"BE contours apart: a point never merges into the next contour's start", 1, 1,
         {{12, 0, 0}, {13, 10, 0}, {13, 10, 10}, {13, 0, 0}, {12, 0.3f, 0.2f}, {13, 0, 10},
          {13, 0, 0}},
         {{12, 0, 0}, {13, 10, 0}, {13, 10, 10}, {13, 0, 0}, {12, 0, 0}, {13, 0, 10},
          {13, 0, 0}}},
    };
    for (const Case &c : cases) {
        std::vector<int16_t> t;
        std::vector<float> x, y;
        for (const TypedPoint &p : c.in) {
            t.push_back(int16_t(p.t));
            x.push_back(p.x);
            y.push_back(p.y);
        }
        int n = int(t.size());
        // n goes in as the input count and comes back as the count kept.
        cn_whole_units(&n, t.data(), x.data(), y.data(), &c.unit, &c.controls);
        std::vector<TypedPoint> got;
        // Only the first n entries belong to the result, as the vectors keep their input length
        // after a merge.
        for (int i = 0; i < n; ++i)
            got.push_back({t[size_t(i)], x[size_t(i)], y[size_t(i)]});
        EXPECT_EQ(showPoints(got), showPoints(c.out)) << c.name;
    }
}
