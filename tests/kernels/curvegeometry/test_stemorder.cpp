// The containment order of contours: every outer contour followed by those
// it encloses, nesting depths, and the contours rearranged in that order.
#include "stemservices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Outline {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    Outline &square(float x0, float y0, float s)
    {
        const float px[] = {x0, x0, x0 + s, x0 + s, x0}, py[] = {y0, y0 + s, y0 + s, y0, y0};
        for (int k = 0; k < 5; ++k) {
            t.push_back(int16_t(k == 0 ? 12 : 13));
            x.push_back(px[k]);
            y.push_back(py[k]);
        }
        return *this;
    }
};

} // namespace

TEST(StemOrder, OuterContoursComeBeforeWhatTheyEnclose)
{
    struct Case {
        const char *name;
        Outline o;
        std::vector<int> order, depth;
    } cases[] = {
        // A hole listed before its outer contour, and a second glyph part.
        {"hole first", Outline().square(10, 10, 20).square(0, 0, 100).square(200, 0, 50),
         {2, 1, 3}, {1, 0, 0}},
        // Three deep, listed inside out.
        {"nested", Outline().square(40, 40, 10).square(20, 20, 50).square(0, 0, 100),
         {3, 2, 1}, {2, 1, 0}},
        // Two holes of one contour keep their order behind it.
        {"two holes", Outline().square(60, 10, 20).square(0, 0, 100).square(10, 10, 20),
         {2, 1, 3}, {1, 0, 1}},
        {"apart", Outline().square(0, 0, 10).square(100, 0, 10), {1, 2}, {0, 0}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int n = int(c.o.t.size()), cap = 16;
        int list[16], count = 0, st = -1;
        startlist(c.o.t.data(), &n, &cap, &count, list, &st);
        ASSERT_EQ(st, 0);
        std::vector<int16_t> matrix(static_cast<size_t>(count * count));
        std::vector<int> depth(static_cast<size_t>(count)), order(static_cast<size_t>(count));
        const int cells = count * count;
        stemtopoints(c.o.x.data(), c.o.y.data(), list, &count, &n, &cells, matrix.data(),
                     depth.data(), order.data(), &st);
        ASSERT_EQ(st, 0);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(depth, c.depth);
        // Rearranged: contour k of the result is contour order[k] of the input.
        Outline before = c.o;
        std::vector<int16_t> wt(static_cast<size_t>(n));
        std::vector<float> wx(static_cast<size_t>(n)), wy(static_cast<size_t>(n));
        stemtable(c.o.t.data(), c.o.x.data(), c.o.y.data(), list, &count, &n, order.data(),
                  wt.data(), wx.data(), wy.data());
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(list[k], 5 * k + 1);
            const int from = 5 * (c.order[size_t(k)] - 1);
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(c.o.x[size_t(5 * k + i)], before.x[size_t(from + i)]);
                EXPECT_EQ(c.o.t[size_t(5 * k + i)], before.t[size_t(from + i)]);
            }
        }
    }
}

TEST(StemOrder, RefusesASmallMatrixAndABadOrder)
{
    Outline o = Outline().square(0, 0, 100).square(10, 10, 20);
    const int n = 10, two = 2, three = 3;
    int list[] = {1, 6}, depth[2] = {7, 7}, order[2] = {9, 9}, st = 0;
    int16_t matrix[4];
    stemtopoints(o.x.data(), o.y.data(), list, &two, &n, &three, matrix, depth, order, &st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(order[0], 9); // nothing written
    // A repeated contour number leaves the points as they are.
    const int twice[] = {1, 1};
    const Outline before = o;
    std::vector<int16_t> wt(10);
    std::vector<float> wx(10), wy(10);
    stemtable(o.t.data(), o.x.data(), o.y.data(), list, &two, &n, twice, wt.data(), wx.data(),
              wy.data());
    EXPECT_EQ(o.x, before.x);
    EXPECT_EQ(o.y, before.y);
}
