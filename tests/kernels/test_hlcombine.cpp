// Boolean combinations of small ZR outlines through the whole core: link
// step, tracing, whole contours, output order and writing.
#include "hlcombine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Signed sum of twice each contour's area, so contours that run in opposite directions, such as an
// outline and its hole, subtract.
double totalArea2(const ZrOutline &z)
{
    double a = 0;
    for (auto c : zrContours(z))
        a += polygonArea2(z, c);
    return a;
}

std::string dump(const ZrOutline &z)
{
    std::string s;
    for (int i = 0; i < z.count(); ++i)
        s += std::to_string(z.types[size_t(i)]) + ":" + std::to_string(int(z.x[size_t(i)])) + ","
             + std::to_string(int(z.y[size_t(i)])) + " ";
    return s;
}

} // namespace

TEST(HlCombine, TwoSquaresInEveryMode)
{
    // The squares share a 50 by 50 corner: the union is 10000 + 10000 - 2500 = 17500, and either
    // square less the other is 7500. The table holds these doubled.
    const ZrOutline a = hlSquare(0, 0, 100), b = hlSquare(50, 50, 100);
    struct Case {
        int mode;
        int contours;
        double area2;
    } cases[] = {
        {3, 1, 2 * 17500.0}, {0, 1, 2 * 2500.0}, {1, 1, 2 * 7500.0}, {2, 1, 2 * 7500.0},
        {7, 1, 2 * 17500.0}, {-1, 1, 2 * 2500.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        const HlResult r = hlCombine(a, b, c.mode);
        ASSERT_EQ(r.status, 0);
        SCOPED_TRACE(dump(r.z));
        EXPECT_EQ(int(zrContours(r.z).size()), c.contours);
        // The absolute value is compared, so the direction of the result's contours does not
        // matter here.
        EXPECT_NEAR(std::fabs(totalArea2(r.z)), c.area2, 1);
    }
}
