#include "pointarrays.h"

#include "rwbcontours.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Points {
    std::vector<int16_t> types;
    std::vector<float> x, y;

    Points &add(int type, float px, float py)
    {
        types.push_back(int16_t(type));
        x.push_back(px);
        y.push_back(py);
        return *this;
    }
    int count() const { return int(types.size()); }
};

// QQ points through the table the conversions give them; returns the status.
int toBe(const Points &qq, int capacity, Points &be)
{
    std::vector<int16_t> table(602);
    const int n = qq.count(), words = int(table.size());
    int status = 0;
    fkhzr_(qq.types.data(), qq.x.data(), qq.y.data(), &n, table.data(), &words, &status);
    EXPECT_EQ(status, 0);
    be.types.assign(size_t(capacity), -1);
    be.x.assign(size_t(capacity), -1);
    be.y.assign(size_t(capacity), -1);
    int count = -5;
    contourorder(table.data(), qq.types.data(), qq.x.data(), qq.y.data(), be.types.data(),
                 be.x.data(), be.y.data(), &capacity, &count, &status);
    be.types.resize(size_t(count));
    be.x.resize(size_t(count));
    be.y.resize(size_t(count));
    return status;
}

} // namespace

TEST(ContourOrder, TypesOfTheCubicForm)
{
    struct Case {
        const char *name;
        Points qq;
        std::vector<int16_t> be;
    } cases[] = {
        {"corners only", Points().add(12, 0, 0).add(13, 10, 0).add(13, 10, 10).add(13, 0, 0),
         {12, 13, 13, 13}},
        {"one off-curve point", Points().add(12, 0, 0).add(14, 5, 10).add(13, 0, 0), {12, 14, 14, 15}},
        {"corner after a curve is smooth-typed",
         Points().add(12, 0, 0).add(14, 5, 10).add(13, 10, 0).add(13, 0, 0), {12, 14, 14, 15, 13}},
        {"two off-curve points imply their midpoint",
         Points().add(12, 0, 0).add(14, 0, 10).add(14, 10, 10).add(13, 10, 0).add(13, 0, 0),
         {12, 14, 14, 15, 14, 14, 15, 13}},
        {"open contour ending off-curve closes to its start",
         Points().add(12, 0, 0).add(13, 10, 0).add(14, 10, 10), {12, 13, 14, 14, 15}},
        {"two contours",
         Points().add(12, 0, 0).add(14, 5, 5).add(13, 0, 0).add(12, 20, 0).add(13, 30, 0).add(13, 20, 0),
         {12, 14, 14, 15, 12, 13, 13}},
        {"a lone start", Points().add(12, 4, 4).add(12, 8, 8).add(13, 9, 9), {12, 12, 13}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Points be;
        ASSERT_EQ(toBe(c.qq, 64, be), 0);
        EXPECT_EQ(be.types, c.be);
    }
}

// The cubic controls sit two thirds of the way from each end to the
// quadratic control, the implied point halfway between the two off-curve
// points, and the closing point lands exactly on the start.
TEST(ContourOrder, ControlPointsAndImpliedPoint)
{
    Points qq;
    qq.add(12, 0, 0).add(14, 0, 30).add(14, 30, 30).add(13, 0, 0);
    Points be;
    ASSERT_EQ(toBe(qq, 64, be), 0);
    const float want[][2] = {{0, 0}, {0, 20}, {5, 30}, {15, 30}, {25, 30}, {20, 20}, {0, 0}};
    ASSERT_EQ(be.count(), 7);
    for (int k = 0; k < 7; ++k) {
        EXPECT_FLOAT_EQ(be.x[size_t(k)], want[k][0]) << k;
        EXPECT_FLOAT_EQ(be.y[size_t(k)], want[k][1]) << k;
    }
}

TEST(ContourOrder, FullOutputStopsWithStatus17)
{
    Points qq;
    qq.add(12, 0, 0).add(14, 0, 10).add(14, 10, 10).add(13, 10, 0).add(13, 0, 0);
    for (int capacity : {0, 1, 3, 7}) {
        Points be;
        EXPECT_EQ(toBe(qq, capacity, be), 17) << capacity;
        EXPECT_EQ(be.count(), capacity);
    }
    Points be;
    EXPECT_EQ(toBe(qq, 8, be), 0);
    EXPECT_EQ(be.count(), 8);
}

// Contours found from the types convert as through the table contourranges
// builds, and the table written beside the points is the one contourranges
// builds from them, word for word; a table too small for the contours gives
// status 17.
TEST(ContourOrder, ContoursOfTheStartsAndTheirRanges)
{
    struct Case {
        const char *name;
        Points qq;
    } cases[] = {
        {"one contour", Points().add(12, 0, 0).add(14, 0, 10).add(14, 10, 10).add(13, 10, 0).add(13, 0, 0)},
        {"two contours",
         Points().add(12, 0, 0).add(14, 5, 5).add(13, 0, 0).add(12, 20, 0).add(13, 30, 0).add(13, 20, 0)},
        {"lone starts", Points().add(12, 4, 4).add(12, 8, 8).add(13, 9, 9)},
        {"a single point", Points().add(12, 4, 4)},
        {"points before the first start", Points().add(13, 500, 500).add(14, 600, 600).add(12, 0, 0).add(13, 9, 0)
             .add(13, 0, 0)},
        {"no start at all", Points().add(13, 500, 500).add(14, 600, 600)},
        {"starting off the curve, then a square past eight points",
         Points().add(12, 0, 0).add(13, 100, 0).add(14, 200, 0).add(13, 200, 100).add(14, 0, 0).add(12, 300, 0)
             .add(13, 400, 0).add(13, 400, 100).add(13, 300, 100).add(13, 300, 0).add(12, 0, 500).add(13, 9, 500)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int n = c.qq.count(), words = 602;
        Points plain;
        ASSERT_EQ(toBe(c.qq, 64, plain), 0);
        Points be;
        be.types.assign(64, -1);
        be.x.assign(64, -1);
        be.y.assign(64, -1);
        std::vector<int16_t> written(602, -1), built(602, -1);
        int capacity = 64, count = -5, status = -1;
        contourorderofstarts(c.qq.types.data(), c.qq.x.data(), c.qq.y.data(), &n, be.types.data(), be.x.data(),
                             be.y.data(), &capacity, &count, written.data(), &words, &status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(count, plain.count());
        be.types.resize(size_t(count));
        be.x.resize(size_t(count));
        be.y.resize(size_t(count));
        EXPECT_EQ(be.types, plain.types);
        EXPECT_EQ(be.x, plain.x);
        EXPECT_EQ(be.y, plain.y);
        contourranges(be.types.data(), be.x.data(), be.y.data(), &count, built.data(), &words, &status);
        ASSERT_EQ(status, 0);
        const size_t used = size_t(6 * rwbContourTotal(built.data()) + 2);
        EXPECT_EQ(std::vector<int16_t>(written.begin(), written.begin() + long(used)),
                  std::vector<int16_t>(built.begin(), built.begin() + long(used)));
        // One word short of the contours' records, or of the length words.
        const int small = int(used) - 1;
        contourorderofstarts(c.qq.types.data(), c.qq.x.data(), c.qq.y.data(), &n, be.types.data(), be.x.data(),
                             be.y.data(), &capacity, &count, written.data(), &small, &status);
        EXPECT_EQ(status, 17);
    }
}

TEST(DropDeleted, KeepsTheOthersInOrder)
{
    struct Case {
        std::vector<int16_t> types;
        std::vector<int16_t> kept;
    } cases[] = {
        {{0, 0, 0}, {}},
        {{12, 13, 14}, {12, 13, 14}},
        {{0, 12, 0, 0, 14, 13, 0}, {12, 14, 13}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        std::vector<int16_t> types = c.types;
        std::vector<float> x, y;
        for (size_t k = 0; k < types.size(); ++k) {
            x.push_back(float(k));
            y.push_back(-float(k));
        }
        int n = int(types.size());
        EXPECT_EQ(dropdeleted(&n, types.data(), x.data(), y.data()), 0);
        ASSERT_EQ(n, int(c.kept.size()));
        types.resize(size_t(n));
        EXPECT_EQ(types, c.kept);
        // The coordinates travel with their types.
        for (int k = 0, from = 0; k < n; ++k, ++from) {
            while (c.types[size_t(from)] == 0)
                ++from;
            EXPECT_EQ(x[size_t(k)], float(from));
            EXPECT_EQ(y[size_t(k)], -float(from));
        }
    }
}
