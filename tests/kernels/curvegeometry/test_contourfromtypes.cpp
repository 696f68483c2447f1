#include "pointarrayfixture.h"
#include "contourfromtypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Built {
    std::vector<int16_t> words;
    int status = -1;
};

Built build(const PointArrays &p, int cap = 200)
{
    Built b;
    b.words.assign(size_t(cap), int16_t(0x5555));
    const int n = p.count();
    buildcontours2(p.types.data(), p.x.data(), p.y.data(), &n, b.words.data(), &cap, &b.status);
    return b;
}

// The table words as written, up to its length.
std::vector<int> wordsOf(const Built &b)
{
    const int length = 2048 * b.words[0] + b.words[1];
    return std::vector<int>(b.words.begin(), b.words.begin() + std::min<int>(length, 200));
}

} // namespace

TEST(ContourFromTypes, TablesOfTheEdgeCases)
{
    PointArrays none, one, noStart, twoStarts, openInside, nested, leading, huge;
    one.add(12, 5, 5);
    noStart.add(13, 0, 0).add(14, 1, 1).add(13, 0, 0);
    twoStarts.add(12, 50, 50).square(0, 0, 10);
    // An open polyline inside a square: no sense, never counted as nested.
    openInside.square(0, 0, 100).add(12, 10, 10).add(13, 20, 10).add(13, 20, 20);
    // A clockwise square inside a counterclockwise one inside another.
    nested.square(0, 0, 100).square(10, 10, 80, false).square(20, 20, 60);
    leading.add(13, 7, 7).add(14, 8, 8).square(0, 0, 10);
    // Far beyond 16 bits: the provisional boxes shrink, the nesting stays.
    huge.square(-200000, -200000, 400000).square(100000, 100000, 50000, false);
    struct Case {
        const char *name;
        const PointArrays *points;
        std::vector<int> words;
    } cases[] = {
        {"no points", &none, {0, 2}},
        {"one point", &one, {0, 8, 0, 3, 0, 0, 0, 1}},
        {"no start point", &noStart, {0, 2}},
        {"two starts in a row", &twoStarts, {0, 14, 0, 3, 0, 0, 0, 1, 0, 5, 1, 0, 0, 5}},
        {"open contour", &openInside, {0, 14, 0, 3, 1, 0, 0, 5, 0, 13, 0, 0, 0, 3}},
        {"nested squares",
         &nested,
         {0, 20, 0, 3, 1, 0, 0, 5, 0, 13, -1, 1, 0, 5, 0, 23, 1, 2, 0, 5}},
        {"points before the first start", &leading, {0, 8, 0, 7, 1, 0, 0, 5}},
        {"huge coordinates", &huge, {0, 14, 0, 3, 1, 0, 0, 5, 0, 13, -1, 1, 0, 5}},
    };
    for (const Case &c : cases) {
        const Built b = build(*c.points);
        EXPECT_EQ(b.status, 0) << c.name;
        EXPECT_EQ(wordsOf(b), c.words) << c.name;
    }
}

TEST(ContourFromTypes, CapacityAndTheLengthWordsAt2048)
{
    // 341 one-point contours need 2048 words: the length pair is (0, 2048),
    // never (1, 0); one contour more does not fit.
    struct Case {
        int contours, cap, status, high, low;
    } cases[] = { { 341, 2048, 0, 0, 2048 }, { 342, 2054, 0, 1, 6 }, { 342, 2048, 17, 0, 0 },
        { 1, 7, 17, 0, 0 } };
    for (const Case &c : cases) {
        PointArrays p;
        for (int k = 0; k < c.contours; ++k)
            p.add(12, float(k), 0);
        const Built b = build(p, c.cap);
        EXPECT_EQ(b.status, c.status) << c.contours;
        if (c.status)
            continue;
        EXPECT_EQ(b.words[0], c.high) << c.contours;
        EXPECT_EQ(b.words[1], c.low) << c.contours;
        // The last contour's address, 2 x 341 + 1 or 2 x 342 + 1, split the same way.
        const int16_t *last = &b.words[2 + 6 * (c.contours - 1)];
        EXPECT_EQ(2048 * last[0] + last[1], 2 * c.contours + 1) << c.contours;
        EXPECT_EQ(last[5], 1);
    }
}
