// Pairing the contours of two outlines: counts per nesting level, relative
// positions, the identification limits and its second attempt, and the
// reordering of the second outline into the first one's order.
#include "interpolationfixtures.h"

#include "interpolationdrivers.h"
#include "contourident.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

int nestingOf(const Points &p, int c) { return p.table[size_t(2 + 6 * (c - 1) + 3)]; }

// n squares of side 20 on a grid, each distinct in size so that the
// scores tell them apart.
Points grid(int n)
{
    Points p;
    for (int i = 0; i < n; ++i)
        p.square(float(100 * (i % 10)), float(100 * (i / 10)), 20.0f + float(i % 7));
    return p;
}

TEST(ContourPairing, CountsPerLevel)
{
    struct Case {
        const char *name;
        int extraPoints; // points of the surplus third contour, 0 for none
        bool nestedSecond; // the second outline's contour 2 inside contour 1
        int status, count;
    } cases[] = {
        {"same", 0, false, 0, 2},
        {"one-point surplus", 1, false, 0, 2},
        {"two-point surplus", 2, false, 1, 0},
        {"level 1 differs", 0, true, 1, 0},
    };
    for (const Case &c : cases) {
        Points a, b;
        a.square(0, 0, 100);
        a.square(300, 0, 100);
        b.square(0, 0, 100);
        if (c.nestedSecond)
            b.square(30, 30, 40);
        else
            b.square(300, 0, 100);
        for (int i = 0; i < c.extraPoints; ++i)
            b.add(i == 0 ? 12 : 13, 900, float(900 + i));
        ASSERT_EQ(a.map(), 0);
        ASSERT_EQ(b.map(), 0);
        int count = -1, status = -1;
        sorcon_counts(a.table.data(), b.table.data(), &count, &status);
        EXPECT_EQ(status, c.status) << c.name;
        if (c.status == 0)
            EXPECT_EQ(count, c.count) << c.name;
    }
}

TEST(ContourPairing, NestingFromThePolygon)
{
    Points p;
    p.square(0, 0, 500);
    p.square(100, 100, 300);
    p.square(200, 200, 100);
    p.square(700, 0, 100);
    ASSERT_EQ(p.map(), 0);
    EXPECT_EQ(nestingOf(p, 1), 0);
    EXPECT_EQ(nestingOf(p, 2), 1);
    EXPECT_EQ(nestingOf(p, 3), 2);
    EXPECT_EQ(nestingOf(p, 4), 0);

    // An outline with no positive extent is refused, its nesting kept.
    Points neg;
    neg.square(-500, -500, 400);
    neg.square(-400, -400, 100);
    ASSERT_EQ(neg.map(), 0);
    int length = 6 * 2 + 2, status = 0;
    const std::vector<int16_t> before = neg.table;
    sorcon_nesting(neg.table.data(), &length, neg.types.data(), neg.x.data(), neg.y.data(), &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(neg.table, before);
}

// A ring of ZR curve points: a start, curve points around a circle, and a
// corner closing it on the start.
void zrRing(Points &p, float cx, float cy, float r, int steps)
{
    for (int i = 0; i <= steps; ++i) {
        const double a = 2 * M_PI * (i % steps) / steps;
        p.add(i == 0 ? 12 : (i == steps ? 13 : 14), float(cx + r * std::cos(a)), float(cy + r * std::sin(a)));
    }
}

TEST(ContourPairing, NestingAndInsideOfCurvePointsOnTheOutline)
{
    // A ring of 24 curve points about a counter of 24: read as cubic
    // controls, each run is one chord from its start back to it, and
    // nothing lies inside anything; on the outline, the counter lies inside.
    for (int onOutline : {0, 1}) {
        Points p;
        zrRing(p, 300, 300, 200, 24);
        zrRing(p, 300, 300, 150, 24);
        const int before = sorcon_curvepoints(&onOutline);
        EXPECT_EQ(p.map(), 0);
        EXPECT_EQ(nestingOf(p, 2), onOutline) << onOutline;
        // Given the counter as a child, the pass over level 0 takes it with
        // the ring only when it lies inside.
        p.table[2 + 6 + 3] = 1;
        const int level = 0, count = 2, capacity = 1000, tableCapacity = int(p.table.size());
        std::vector<int16_t> wt(capacity);
        std::vector<float> wx(capacity), wy(capacity);
        int contours = 0, points = 0, status = -1;
        sorcon_reorder(&level, &count, p.table.data(), &tableCapacity, p.types.data(), p.x.data(),
                       p.y.data(), wt.data(), wx.data(), wy.data(), &capacity, &contours, &points, &status);
        const int restored = sorcon_curvepoints(&before);
        EXPECT_EQ(restored, onOutline);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(contours, onOutline ? 2 : 1) << onOutline;
    }
}

// The counts of an outline met before, its contours reordered, are reused;
// an outline that differs by one point from one met before gets its own.
TEST(ContourPairing, NestingOfOutlinesMetBefore)
{
    struct Square {
        float x, y, size;
    };
    const Square outer{0, 0, 500}, inner{100, 100, 300}, core{200, 200, 100}, apart{700, 0, 100};
    struct Case {
        const char *name;
        std::vector<Square> squares;
        std::vector<int> nesting;
    } cases[] = {
        {"first", {outer, inner, core, apart}, {0, 1, 2, 0}},
        {"reversed", {apart, core, inner, outer}, {0, 2, 1, 0}},
        {"core moved out", {outer, inner, {600, 200, 100}, apart}, {0, 1, 0, 0}},
        {"core moved by a hair", {outer, inner, {200, 200, 100.5f}, apart}, {0, 1, 2, 0}},
        {"inner grown past outer", {outer, {100, 100, 450}, core, apart}, {0, 0, 2, 0}},
        {"first again", {outer, inner, core, apart}, {0, 1, 2, 0}},
        {"rotated", {inner, core, apart, outer}, {1, 2, 0, 0}},
    };
    for (const Case &c : cases) {
        Points p;
        for (const Square &s : c.squares)
            p.square(s.x, s.y, s.size);
        ASSERT_EQ(p.map(), 0) << c.name;
        for (size_t k = 0; k < c.nesting.size(); ++k)
            EXPECT_EQ(nestingOf(p, int(k) + 1), c.nesting[k]) << c.name << " contour " << k + 1;
    }
}

// Contours far from every other one take no part in the polygon nesting;
// the counts of the others are as they would be with them. A contour only
// near another (a gap of a unit) still takes part. Rings of cubics, whose
// polygons are not their point boxes, among squares.
TEST(ContourPairing, NestingWithContoursApart)
{
    struct Shape {
        bool ring;
        float x, y, size;
    };
    auto ring = [](Points &p, float cx, float cy, float r) {
        const float k = 0.5523f * r;
        p.add(12, cx + r, cy);
        p.add(14, cx + r, cy + k), p.add(14, cx + k, cy + r), p.add(15, cx, cy + r);
        p.add(14, cx - k, cy + r), p.add(14, cx - r, cy + k), p.add(15, cx - r, cy);
        p.add(14, cx - r, cy - k), p.add(14, cx - k, cy - r), p.add(15, cx, cy - r);
        p.add(14, cx + k, cy - r), p.add(14, cx + r, cy - k), p.add(15, cx + r, cy);
    };
    struct Case {
        const char *name;
        std::vector<Shape> shapes;
        std::vector<int> nesting;
    } cases[] = {
        {"apart first", {{false, 700, 0, 90}, {false, 0, 0, 510}, {false, 100, 100, 310}}, {0, 0, 1}},
        {"apart between",
         {{false, 0, 0, 520}, {false, 700, 0, 95}, {false, 100, 100, 320}, {false, 200, 200, 110}},
         {0, 0, 1, 2}},
        {"apart last", {{false, 0, 0, 530}, {false, 100, 100, 330}, {false, 700, 600, 80}}, {0, 1, 0}},
        {"all apart", {{false, 0, 0, 100}, {false, 300, 0, 100}, {false, 0, 300, 100}}, {0, 0, 0}},
        {"a unit apart", {{false, 0, 0, 400}, {false, 401, 0, 400}, {false, 100, 100, 100}}, {0, 0, 1}},
        {"rings",
         {{true, 300, 300, 290}, {false, 700, 700, 150}, {true, 300, 300, 150}, {false, 250, 250, 100},
          {true, 800, 100, 60}},
         {0, 0, 1, 2, 0}},
    };
    for (const Case &c : cases) {
        Points p;
        for (const Shape &s : c.shapes) {
            if (s.ring)
                ring(p, s.x, s.y, s.size);
            else
                p.square(s.x, s.y, s.size);
        }
        ASSERT_EQ(p.map(), 0) << c.name;
        for (size_t k = 0; k < c.nesting.size(); ++k)
            EXPECT_EQ(nestingOf(p, int(k) + 1), c.nesting[k]) << c.name << " contour " << k + 1;
    }
}

TEST(ContourPairing, ContradictingPositionsFailThePairing)
{
    // Contour 2 lies wholly right of contour 1 in a, wholly left in b.
    Points a, b;
    a.square(0, 0, 100);
    a.square(300, 0, 60);
    b.square(300, 0, 100);
    b.square(0, 0, 60);
    ASSERT_EQ(a.map(), 0);
    ASSERT_EQ(b.map(), 0);
    int count = 2, status = 0;
    sorcon_labels(a.table.data(), a.types.data(), a.x.data(), a.y.data(), b.table.data(),
                  b.types.data(), b.x.data(), b.y.data(), &count, &status);
    EXPECT_EQ(status, 1);
    const int cap = int(a.table.size());
    sorcon(a.table.data(), a.types.data(), a.x.data(), a.y.data(), &cap, b.table.data(),
           b.types.data(), b.x.data(), b.y.data(), &cap, &status);
    EXPECT_EQ(status, 1);
}

TEST(ContourPairing, IdentificationLimits)
{
    struct Case {
        int contours, status;
        const char *message;
    } cases[] = {
        {65, 3, "af-error 1010: buffer for contour-data too small ---"},
        {64, 3, "af-error 1040: buffer for contour-data too small ---"},
        {63, 0, ""},
        {1, 0, ""},
    };
    for (const Case &c : cases) {
        Points a = grid(c.contours), b = grid(c.contours);
        int n1 = a.count(), n2 = b.count(), count = 0, status = -1, length = 80;
        std::vector<int32_t> partner(70, -1);
        char message[80];
        sorcon_identify(a.types.data(), a.x.data(), a.y.data(), &n1, b.types.data(), b.x.data(),
                        b.y.data(), &n2, partner.data(), &count, &status, message, &length);
        EXPECT_EQ(status, c.status) << c.contours;
        const std::string text(message, 80);
        EXPECT_EQ(text.substr(0, std::strlen(c.message)), c.message) << c.contours;
        EXPECT_EQ(text.find_first_not_of(' ', std::strlen(c.message)), std::string::npos)
            << "blank padded: " << text;
        if (c.status == 0)
            for (int i = 0; i < c.contours; ++i)
                EXPECT_EQ(partner[size_t(i)], i + 1) << c.contours << " contour " << i + 1;
    }
}

TEST(ContourPairing, CountMismatchMessage)
{
    Points a = grid(3), b = grid(2);
    int n1 = a.count(), n2 = b.count(), count = 0, status = -1, length = 80;
    int32_t partner[8];
    char message[80];
    sorcon_identify(a.types.data(), a.x.data(), a.y.data(), &n1, b.types.data(), b.x.data(),
                    b.y.data(), &n2, partner, &count, &status, message, &length);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(std::string(message, 40), "number of contours zr1/zr2 are not equal");
}

TEST(ContourPairing, SecondAttemptRestoresTheAxisWeights)
{
    // Open contours: both attempts end in af-error 1023.
    Points a, b;
    for (Points *p : {&a, &b}) {
        p->add(12, 0, 0);
        p->add(13, 100, 0);
        p->add(13, 100, 100);
        p->add(12, 300, 0);
        p->add(13, 400, 0);
        p->add(13, 400, 100);
        ASSERT_EQ(p->map(), 0);
    }
    int status = 0;
    const int cap = int(a.table.size());
    sorcon(a.table.data(), a.types.data(), a.x.data(), a.y.data(), &cap, b.table.data(),
           b.types.data(), b.x.data(), b.y.data(), &cap, &status);
    EXPECT_EQ(status, 1);
    EXPECT_FLOAT_EQ(afWeights[4][0], 2.5f);
    EXPECT_FLOAT_EQ(afWeights[4][1], 3.0f);
    EXPECT_FLOAT_EQ(afWeights[4][2], 1.5f);
    EXPECT_FLOAT_EQ(afWeights[4][3], 1.0f);
}

TEST(ContourPairing, SecondOutlineTakesTheFirstOnesOrder)
{
    // A C shape and a square inside its box but outside the shape: their
    // boxes enclose each other, so listing them the other way round
    // contradicts no position, and the identification restores the order.
    auto shapeC = [](Points &p, float d) {
        p.polygon({{d, 0}, {400 + d, 0}, {400 + d, 100}, {100 + d, 100}, {100 + d, 300},
                   {400 + d, 300}, {400 + d, 400}, {d, 400}});
    };
    Points a, b;
    shapeC(a, 0);
    a.square(200, 150, 100);
    b.square(205, 155, 95);
    shapeC(b, 5);
    ASSERT_EQ(a.map(), 0);
    ASSERT_EQ(b.map(), 0);
    int status = -1;
    const int cap = int(a.table.size());
    sorcon(a.table.data(), a.types.data(), a.x.data(), a.y.data(), &cap, b.table.data(),
           b.types.data(), b.x.data(), b.y.data(), &cap, &status);
    ASSERT_EQ(status, 0);
    for (int c = 1; c <= 2; ++c) {
        int fa, la, fb, lb;
        khead_range(&c, a.table.data(), &fa, &la);
        khead_range(&c, b.table.data(), &fb, &lb);
        EXPECT_EQ(la - fa, lb - fb) << c;
        EXPECT_NEAR(a.x[size_t(fa - 1)], b.x[size_t(fb - 1)], 10) << c;
        EXPECT_NEAR(a.y[size_t(fa - 1)], b.y[size_t(fb - 1)], 10) << c;
    }
}

} // namespace

namespace {

// Two ranges compared in step, 1-based as the tables are numbered: each
// differing position is named by both indices.
TEST(ContourPairing, TheDebugComparisonListsWhereTheRangesDiffer)
{
    const int16_t k[] = {5, 6, 7, 8, 9};
    const int16_t kk[] = {0, 6, 1, 8};
    const struct {
        int a1, e1, a2, e2;
        int reached;
        const char *printed;
    } cases[] = {
        {2, 5, 1, 4, 6,
         "ccords: table fortran koanf1 2 koend1 5 / koanf2 1 koend2 4\n"
         "k[2] != kk[1]  ----  6  0\n"
         "k[3] != kk[2]  ----  7  6\n"
         "k[4] != kk[3]  ----  8  1\n"
         "k[5] != kk[4]  ----  9  8\n"},
        {2, 4, 2, 4, 5, "ccords: table fortran koanf1 2 koend1 4 / koanf2 2 koend2 4\nk[3] != kk[3]  ----  7  1\n"},
        // The shorter range ends the walk.
        {1, 5, 4, 4, 2, "ccords: table fortran koanf1 1 koend1 5 / koanf2 4 koend2 4\nk[1] != kk[4]  ----  5  8\n"},
        {3, 2, 1, 4, 3, "ccords: table fortran koanf1 3 koend1 2 / koanf2 1 koend2 4\n"},
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStdout();
        const int reached = ccords("table", k, &c.a1, &c.e1, kk, &c.a2, &c.e2);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(reached, c.reached) << c.printed;
    }
}

} // namespace
