#include "pointarrays.h"
#include "rwbqq.h"

#include "sfnt/zovalloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

struct Sample {
    float x, y;
};

// Points along every segment of an outline at t = 0, 1/8, ..., 1: QQ when
// quadratic (two off-curve points in a row imply their midpoint), else BE
// (two control points between on-curve points).
std::vector<Sample> sampleOutline(const int16_t *types, const float *x, const float *y, int n,
                                  bool quadratic)
{
    std::vector<Sample> out;
    auto put = [&](auto at) {
        for (int k = 0; k <= 8; ++k)
            out.push_back(at(float(k) / 8));
    };
    for (int a = 0; a < n;) {
        int b = a + 1;
        while (b < n && types[b] != 12)
            ++b;
        float px = x[a], py = y[a];
        for (int i = a + 1; i < b; ++i) {
            const float x0 = px, y0 = py;
            if (types[i] != 14) {
                put([&](float t) { return Sample{x0 + t * (x[i] - x0), y0 + t * (y[i] - y0)}; });
            } else if (quadratic) {
                const bool implied = i + 1 < b && types[i + 1] == 14;
                const float ex = implied ? (x[i] + x[i + 1]) / 2 : x[i + 1];
                const float ey = implied ? (y[i] + y[i + 1]) / 2 : y[i + 1];
                const float cx = x[i], cy = y[i];
                put([&](float t) {
                    const float u = 1 - t;
                    return Sample{u * u * x0 + 2 * u * t * cx + t * t * ex,
                                  u * u * y0 + 2 * u * t * cy + t * t * ey};
                });
                if (!implied)
                    ++i;
                px = ex;
                py = ey;
                continue;
            } else {
                const int j = i;
                put([&](float t) {
                    const float u = 1 - t;
                    return Sample{u * u * u * x0 + 3 * u * u * t * x[j] + 3 * u * t * t * x[j + 1]
                                      + t * t * t * x[j + 2],
                                  u * u * u * y0 + 3 * u * u * t * y[j] + 3 * u * t * t * y[j + 1]
                                      + t * t * t * y[j + 2]};
                });
                i += 2;
            }
            px = x[i];
            py = y[i];
        }
        a = b;
    }
    return out;
}

// A small TrueType-like glyph: an outer contour with runs of off-curve
// points (implied on-curve points) and a straight side, and an inner
// quadratic contour, both closed by a repeated start.
PointArrays smallGlyph()
{
    PointArrays g;
    g.add(12, 100, 0).add(14, 300, 0).add(14, 400, 200).add(13, 400, 400).add(13, 400, 600);
    g.add(14, 400, 700).add(14, 250, 720).add(14, 100, 700).add(13, 100, 500).add(13, 100, 0);
    g.add(12, 200, 200).add(14, 250, 150).add(13, 300, 200).add(14, 300, 400).add(13, 200, 400);
    g.add(13, 200, 200);
    return g;
}

// The QQ to BE conversion of points in arrays of the given capacity, with
// every other argument at its usual value.
struct QqToBe {
    PointArrays pts;
    int capacity;
    std::vector<float> header = std::vector<float>(100, -1);
    std::vector<int16_t> table = std::vector<int16_t>(602);
    int tableCapacity = 602, number = 65, n = 0, status = -1;
    float width = 500;
    const char *target = "be";
    int16_t unit = 1000, unit2 = 1000;

    QqToBe(const PointArrays &p, int cap) : pts(p), capacity(cap)
    {
        n = pts.count();
        pts.types.resize(size_t(cap));
        pts.x.resize(size_t(cap));
        pts.y.resize(size_t(cap));
    }
    int run()
    {
        return qqtobe_kernel(pts.types.data(), pts.x.data(), pts.y.data(), &n, &number, &width,
                             header.data(), table.data(), &tableCapacity, target, unit, unit2,
                             &status, &capacity);
    }
};

} // namespace

// Raising the degree is exact: both outlines pass through the same points.
TEST(QqToBe, SameCurveAsTheQuadratics)
{
    const PointArrays qq = smallGlyph();
    QqToBe k(qq, 64);
    ASSERT_EQ(k.run(), 0);
    ASSERT_EQ(k.status, 0);
    const std::vector<int16_t> types(k.pts.types.begin(), k.pts.types.begin() + k.n);
    EXPECT_EQ(types, (std::vector<int16_t>{12, 14, 14, 15, 14, 14, 15, 13, 14, 14, 15, 14, 14, 15, 14, 14,
                                           15, 13, 12, 14, 14, 15, 14, 14, 15, 13}));
    // The left edge moved to 0; shift the cubic back before comparing.
    std::vector<float> bx(k.pts.x.begin(), k.pts.x.begin() + k.n);
    for (float &v : bx)
        v += 100;
    const std::vector<Sample> want = sampleOutline(qq.types.data(), qq.x.data(), qq.y.data(), qq.count(), true);
    const std::vector<Sample> got = sampleOutline(types.data(), bx.data(), k.pts.y.data(), k.n, false);
    ASSERT_EQ(got.size(), want.size());
    for (size_t s = 0; s < got.size(); ++s) {
        EXPECT_NEAR(got[s].x, want[s].x, 1e-3) << s;
        EXPECT_NEAR(got[s].y, want[s].y, 1e-3) << s;
    }
    const float expectHeader[][2] = {{2, 3},   {3, 65},  {5, 12},  {7, 26},  {8, 500}, {9, 100},
                                     {10, 300}, {11, 100}, {12, 0}, {13, 300}, {14, 0}, {15, 710 + 20.0f / 3}};
    // The box is that of the points, cubic control points included.
    for (const auto &h : expectHeader)
        EXPECT_FLOAT_EQ(k.header[size_t(h[0])], h[1]) << "header " << h[0];
    EXPECT_EQ(k.header[0], -1);
    EXPECT_EQ(k.header[16], -1);
}

TEST(QqToBe, UnitsScaleThePointsAndTheWidth)
{
    struct Case {
        int16_t unit, unit2;
        float scale;
    } cases[] = {{2000, 1000, 2}, {1000, 1000, 1}, {0, 0, 15000.0f / 2048}, {1000, -4, 1000.0f / 2048}};
    for (const Case &c : cases) {
        PointArrays qq;
        qq.add(12, 10, 20).add(14, 30, 40).add(13, 10, 20);
        QqToBe k(qq, 8);
        k.unit = c.unit;
        k.unit2 = c.unit2;
        ASSERT_EQ(k.run(), 0) << c.unit << " " << c.unit2;
        ASSERT_EQ(k.n, 4);
        EXPECT_FLOAT_EQ(k.header[8], 500 * c.scale);
        EXPECT_FLOAT_EQ(k.header[9], 10 * c.scale);
        EXPECT_FLOAT_EQ(k.pts.x[0], 0);
        EXPECT_FLOAT_EQ(k.pts.y[0], 20 * c.scale);
        EXPECT_FLOAT_EQ(k.header[15], 40 * c.scale * 2 / 3 + 20 * c.scale / 3);
    }
}

TEST(QqToBe, EmptyAndSinglePointOutlines)
{
    QqToBe empty(PointArrays(), 4);
    empty.width = 101;
    ASSERT_EQ(empty.run(), 0);
    EXPECT_EQ(empty.n, 0);
    EXPECT_FLOAT_EQ(empty.header[9], 50.5f);
    EXPECT_FLOAT_EQ(empty.header[11], 50.5f);
    EXPECT_FLOAT_EQ(empty.header[10], 0);
    EXPECT_FLOAT_EQ(empty.header[7], 0);

    PointArrays one;
    one.add(12, 40, 30);
    QqToBe single(one, 1);
    single.unit = 2000;
    ASSERT_EQ(single.run(), 0);
    EXPECT_EQ(single.n, 1);
    EXPECT_EQ(single.pts.types[0], 12);
    EXPECT_FLOAT_EQ(single.pts.x[0], 0);
    EXPECT_FLOAT_EQ(single.pts.y[0], 60);
    EXPECT_FLOAT_EQ(single.header[9], 80);
    EXPECT_FLOAT_EQ(single.header[11], 1000 - 80);
}

// The cubic form has more points than the quadratic one: arrays sized for
// the input alone must be refused, not overrun (the sanitizer watches).
TEST(QqToBe, FailuresLeaveThePoints)
{
    const PointArrays qq = smallGlyph();
    struct Case {
        const char *name;
        int capacity, tableCapacity;
        const char *target;
        int failAfter, status;
    } cases[] = {
        {"capacity of the quadratic points", 16, 602, "be", -1, 17},
        {"one point short", 25, 602, "be", -1, 17},
        {"contour table too small", 64, 7, "be", -1, 17},
        {"no memory", 64, 602, "be", 0, 100},
        {"memory for part of the work", 64, 602, "be", 2, 100},
        {"other target", 64, 602, "qq", -1, 101},
        {"no target", 64, 602, nullptr, -1, 101},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QqToBe k(qq, c.capacity);
        k.tableCapacity = c.tableCapacity;
        k.table.assign(size_t(c.tableCapacity), 0);
        k.target = c.target;
        zovSetAllocFailAfter(c.failAfter);
        const int status = k.run();
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(k.status, c.status);
        ASSERT_EQ(k.n, qq.count());
        for (int i = 0; i < qq.count(); ++i) {
            EXPECT_EQ(k.pts.types[size_t(i)], qq.types[size_t(i)]) << i;
            EXPECT_EQ(k.pts.x[size_t(i)], qq.x[size_t(i)]) << i;
            EXPECT_EQ(k.pts.y[size_t(i)], qq.y[size_t(i)]) << i;
        }
        EXPECT_EQ(k.header[7], -1);
    }
    QqToBe exact(qq, 26);
    EXPECT_EQ(exact.run(), 0);
}

TEST(QqToBe, DegenerateInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *name;
        PointArrays pts;
        int count;
    } cases[] = {
        {"coincident points", PointArrays().add(12, 5, 5).add(14, 5, 5).add(14, 5, 5).add(13, 5, 5), 7},
        {"open contour ending off-curve", PointArrays().add(12, 0, 0).add(13, 100, 0).add(14, 100, 100), 5},
        {"NaN control point", PointArrays().add(12, 0, 0).add(14, nan, 50).add(13, 0, 0), 4},
        {"points before the first start", PointArrays().add(13, 9, 9).add(12, 0, 0).add(13, 10, 0), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QqToBe k(c.pts, 16);
        EXPECT_EQ(k.run(), 0);
        EXPECT_EQ(k.n, c.count);
    }
}
