// The removal of flat points from a combination's result: a corner or
// tangent point on a straight line between its neighbours goes, unless the
// neighbour before it is a start that its closing copy makes a curve point.
#include "hiddenlines.h"
#include "typedpoints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(HlDropFlat, FlatPointsGoButNotAfterACurveStart)
{
    struct Case {
        const char *name;
        std::vector<TypedPoint> in, out;
    } cases[] = {
        {"after a corner start",
         {{12, 0, 0}, {15, 6, 0}, {13, 1000, 0}, {13, 1000, 1000}, {13, 0, 1000}, {13, 0, 0}},
         {{12, 0, 0}, {13, 1000, 0}, {13, 1000, 1000}, {13, 0, 1000}, {13, 0, 0}}},
        {"between two corners",
         {{12, 0, 0}, {13, 500, 0}, {13, 1000, 0}, {13, 1000, 1000}, {13, 0, 1000}, {13, 0, 0}},
         {{12, 0, 0}, {13, 1000, 0}, {13, 1000, 1000}, {13, 0, 1000}, {13, 0, 0}}},
        // The tangent point ends the curve through the start: without it the
        // curve would run on to the far corner.
        {"after a curve start",
         {{12, 0, 0}, {15, 6, 0}, {13, 1000, 0}, {13, 1000, 1000}, {15, 0, 1000}, {14, -300, 500},
          {14, 0, 0}},
         {{12, 0, 0}, {15, 6, 0}, {13, 1000, 0}, {13, 1000, 1000}, {15, 0, 1000}, {14, -300, 500},
          {14, 0, 0}}},
        // A spike back along the line is no flat point, on either side of it.
        {"turning back along the line",
         {{12, 0, 0}, {13, 200, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 0}},
         {{12, 0, 0}, {13, 200, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 0}}},
    };
    for (const Case &c : cases) {
        std::vector<int16_t> t;
        std::vector<float> x, y;
        for (const TypedPoint &p : c.in) {
            t.push_back(int16_t(p.t));
            x.push_back(p.x);
            y.push_back(p.y);
        }
        // The removal reads one point past the count.
        t.push_back(0);
        x.push_back(0);
        y.push_back(0);
        int n = int(c.in.size());
        hl_drop_flat(&n, t.data(), x.data(), y.data());
        std::vector<TypedPoint> got;
        for (int i = 0; i < n; ++i)
            got.push_back({t[size_t(i)], x[size_t(i)], y[size_t(i)]});
        EXPECT_EQ(showPoints(got), showPoints(c.out)) << c.name;
    }
}
