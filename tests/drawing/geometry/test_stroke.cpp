// Stroking of paths: a line with each cap, a corner with each join and the miter limit, a straight
// continuation, a closed square's two boundaries, a zero-length piece, and caps, joins and widths
// outside their ranges.
#include "combinefixtures.h"
#include "tgfcrossings.h"
#include "tgfstroke.h"
#include "treefixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Outline {
    TGF_Contour *tree = nullptr;
    ~Outline() { TGF_Delete_Contour_Tree(tree, nullptr); }
};

TGF_Contour *path(const std::vector<std::pair<float, float>> &pts, bool closed = false)
{
    std::vector<El> els;
    for (const auto &p : pts)
        els.push_back({0, p.first, p.second, 0});
    TGF_Contour *c = lcContour(els, closed);
    c->colorIndex = 7;
    TGF_Contour_Bounds(c);
    return c;
}

int arcsOf(const TGF_Contour *c)
{
    int n = 0;
    for (const TGF_Element *e = elementsOfContour(c); e; e = e->next)
        n += e->type == 1;
    return n;
}

bool hasCorner(const TGF_Contour *c, float x, float y)
{
    for (const TGF_Element *e = elementsOfContour(c); e; e = e->next)
        if (std::fabs(e->x - x) < 1e-4 && std::fabs(e->y - y) < 1e-4)
            return true;
    return false;
}

} // namespace

TEST(PathStroke, CapsJoinsAndClosedPaths)
{
    UseDrawingServices services;
    const std::vector<std::pair<float, float>> line = {{0, 0}, {10, 0}}, corner = {{0, 0}, {10, 0}, {10, 10}};
    struct Case {
        const char *name;
        std::vector<std::pair<float, float>> pts;
        bool closed;
        int cap, join;
        float limit;
        const char *shape; // the tree, every contour tagged 7
        double area;
        TGF_Box box;
        int arcs; // of the first contour
        float cornerX, cornerY;
    };
    const Case cases[] = {
        {"butt caps", line, false, 0, 0, 10, "7", 20, {0, 10, -1, 1}, 0, 10, -1},
        {"projecting square caps", line, false, 2, 0, 10, "7", 24, {-1, 11, -1, 1}, 0, 11, -1},
        {"round caps of two quarter circles each", line, false, 1, 0, 10, "7", 20 + M_PI, {-1, 11, -1, 1}, 4, 10, 1},
        {"a mitred corner", corner, false, 0, 0, 10, "7", 40, {0, 11, -1, 10}, 0, 11, -1},
        {"the corner bevelled under limit 1", corner, false, 0, 0, 1, "7", 39.5, {0, 11, -1, 10}, 0, 11, 0},
        {"a bevel join", corner, false, 0, 2, 10, "7", 39.5, {0, 11, -1, 10}, 0, 10, -1},
        {"a round join of one piece", corner, false, 0, 1, 10, "7", 39 + M_PI / 4, {0, 11, -1, 10}, 1, 11, 0},
        {"a straight continuation", {{0, 0}, {5, 0}, {10, 0}}, false, 0, 0, 10, "7", 20, {0, 10, -1, 1}, 0, 10, 1},
        {"a zero-length line on the way", {{0, 0}, {5, 0}, {5, 0}, {10, 0}}, false, 0, 0, 10, "7", 20,
         {0, 10, -1, 1}, 0, 0, 1},
        {"a closed square has two boundaries", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true, 0, 0, 10, "7(7)",
         144 - 64, {-1, 11, -1, 11}, 0, 11, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Outline p{path(c.pts, c.closed)};
        Outline out{TGF_Stroke_Contour(p.tree, 1, c.cap, c.join, c.limit, nullptr)};
        EXPECT_EQ(TGF_Vertices(), nullptr);
        ASSERT_NE(out.tree, nullptr);
        EXPECT_EQ(shapeOf(out.tree), c.shape);
        double area = 0;
        for (const TGF_Contour *k : treeContours(out.tree)) {
            EXPECT_EQ(k->kind, TGF_KIND_LC);
            // Outer boundaries run clockwise, holes counterclockwise.
            area -= contourArea(k);
        }
        EXPECT_EQ(out.tree->orientation, TGF_CW_ORIENTED);
        EXPECT_NEAR(area, c.area, 1e-3);
        EXPECT_NEAR(out.tree->box.XMin, c.box.XMin, 1e-3);
        EXPECT_NEAR(out.tree->box.XMax, c.box.XMax, 1e-3);
        EXPECT_NEAR(out.tree->box.YMin, c.box.YMin, 1e-3);
        EXPECT_NEAR(out.tree->box.YMax, c.box.YMax, 1e-3);
        EXPECT_EQ(arcsOf(out.tree), c.arcs);
        EXPECT_TRUE(hasCorner(out.tree, c.cornerX, c.cornerY));
    }
}

TEST(PathStroke, ValuesOutsideTheirRangesEndWithAResult)
{
    UseDrawingServices services;
    struct Case {
        float w;
        int cap, join;
        float limit;
        double area; // -1: any
    };
    // A path that turns left, right and crosses itself. Caps and joins outside 0 to 2 stroke as
    // butt caps and miter joins.
    auto areaOf = [](const TGF_Contour *t) {
        double a = 0;
        for (const TGF_Contour *k : treeContours(t))
            a -= contourArea(k);
        return a;
    };
    Outline p{path({{0, 0}, {10, 0}, {10, 10}, {3, 2}})};
    Outline plain{TGF_Stroke_Contour(p.tree, 1, 0, 0, 10, nullptr)};
    const double want = areaOf(plain.tree);
    EXPECT_GT(want, 30);
    const Case cases[] = {{1, 7, 0, 10, want}, {1, 0, 9, 10, want}, {1, -1, -1, 10, want}, {1, 0, 0, 0.5f, -1},
                          {0, 0, 0, 10, -1}, {1e6f, 1, 1, 10, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.cap) + " " + std::to_string(c.join) + " " + std::to_string(c.w));
        Outline out{TGF_Stroke_Contour(p.tree, c.w, c.cap, c.join, c.limit, nullptr)};
        EXPECT_EQ(TGF_Vertices(), nullptr);
        for (const TGF_Contour *k : treeContours(out.tree))
            EXPECT_EQ(k->colorIndex, 7);
        if (c.area >= 0)
            EXPECT_NEAR(areaOf(out.tree), c.area, 1e-3);
    }
    EXPECT_EQ(TGF_Stroke_Contour(nullptr, 1, 0, 0, 10, nullptr), nullptr);
}

// A right turn between two arcs: the inner sides cross near the joint and close a small loop of
// the stroke's own orientation, which shares that crossing with the outline around it. Judged by
// the arcs' chords it lay beside the outline and stayed as a hole in the stroke. Areas from
// shapely's buffer of the same path.
TEST(PathStroke, ALoopAtAnInnerCornerBetweenArcsIsFilled)
{
    UseDrawingServices services;
    struct Case {
        float w;
        int join;
        double area;
    };
    const Case cases[] = {{1, 0, 172.0317}, {1, 1, 172.0299}, {5, 0, 860.1559}, {5, 1, 860.1085}};
    Outline p{lcContour({{0, 30, 0, 0}, {1, 60, 30, 30}, {1, 90, 30, -16}}, false)};
    p.tree->colorIndex = 7;
    TGF_Contour_Bounds(p.tree);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " " + std::to_string(c.join));
        Outline out{TGF_Stroke_Contour(p.tree, c.w, 0, c.join, 10, nullptr)};
        EXPECT_EQ(shapeOf(out.tree), "7");
        ASSERT_NE(out.tree, nullptr);
        EXPECT_NEAR(-contourArea(out.tree), c.area, 2e-3);
    }
}

// Arcs of radius 20 to 30 from FreeSerif's S, stroked with the half width 20: their inner sides
// collapse onto the centres and touch one another, and the tracing closes two-arc loops whose
// ends coincide. Read as whole circles they nested the outline inside them; read as the slivers
// the result's elements make of them, they bound nothing and are gone.
TEST(PathStroke, LoopsOfTouchingInnerSidesLeaveNoContours)
{
    UseDrawingServices services;
    Outline p{lcContour({{0, 402.875f, 650.375f, 0},
                         {1, 400.757782f, 648.378357f, -28.0470409f},
                         {1, 398.541016f, 646.693359f, -25.6758175f},
                         {1, 396.182007f, 645.274048f, -25.4797573f},
                         {1, 393.609375f, 644.078125f, -27.0565453f},
                         {1, 390.644989f, 643.065552f, -29.2749786f},
                         {1, 388.091797f, 642.517578f, -20.3437271f}},
                        false)};
    p.tree->colorIndex = 7;
    TGF_Contour_Bounds(p.tree);
    for (int join = 0; join < 3; ++join) {
        SCOPED_TRACE(join);
        Outline out{TGF_Stroke_Contour(p.tree, 20, 0, join, 2, nullptr)};
        EXPECT_EQ(shapeOf(out.tree), "7");
        for (const TGF_Contour *k : treeContours(out.tree))
            EXPECT_GT(std::fabs(contourArea(k)), 600);
    }
}

// An arc of radius 4 stroked with the half width 5: its inner side collapses onto the centre
// (10, -4), nearer to the joint or the cap than the pen. The round join after a line and the
// round cap must still reach the other side, the ring closed by lines along the radius; it
// jumped from the centre instead. A line (0, 0)-(10, 0) with butt caps covers 100 beside the
// quarter sector of radius 9 (shapely's flat-capped buffer loses a corner of the line here); the
// arc alone with round caps covers what shapely's buffer does.
TEST(PathStroke, ACollapsedSideStillReachesTheRoundJoinAndCap)
{
    UseDrawingServices services;
    struct Case {
        const char *name;
        std::vector<El> path;
        int cap;
        double area;
    };
    const Case cases[] = {
        {"a round join after a line", {{0, 0, 0, 0}, {0, 10, 0, 0}, {1, 14, -4, -4}}, 0, 100 + 81 * M_PI / 4},
        {"round caps", {{0, 10, 0, 0}, {1, 14, -4, -4}}, 1, 141.2155},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Outline p{lcContour(c.path, false)};
        p.tree->colorIndex = 7;
        TGF_Contour_Bounds(p.tree);
        Outline out{TGF_Stroke_Contour(p.tree, 5, c.cap, 1, 10, nullptr)};
        EXPECT_EQ(shapeOf(out.tree), "7");
        ASSERT_NE(out.tree, nullptr);
        EXPECT_NEAR(-contourArea(out.tree), c.area, 2e-3);
    }
}
