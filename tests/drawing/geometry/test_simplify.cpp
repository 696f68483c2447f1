// Redundant points and elements removed from contours of every kind, degenerate contours removed
// from their trees with their inner contours moved up.
#include "tgfsegmentchains.h"
#include "tgfsimplify.h"
#include "treefixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Builds a contour whose coordinates sit in two parallel arrays. The allocation has to come before
// data is read, as the arrays are reached through it.
TGF_Contour *polygon(const std::vector<std::pair<float, float>> &pts)
{
    TGF_Contour *c = nullptr;
    TGF_Create_Contour(c, TGF_KIND_POLYGON, nullptr);
    TGF_Contour_Alloc_Polygon(c, int32_t(pts.size()), nullptr);
    auto *p = static_cast<TGF_Polygon *>(c->data);
    for (size_t i = 0; i < pts.size(); ++i) {
        p->X[i] = pts[i].first;
        p->Y[i] = pts[i].second;
    }
    return c;
}

// Lists the segments in link order and ends at a null link or on returning to the head, so it also
// serves for a contour without data, giving an empty vector.
std::vector<TGF_Segment *> ringOf(const TGF_Contour *c)
{
    std::vector<TGF_Segment *> out;
    auto *head = static_cast<TGF_Segment *>(c->data);
    for (TGF_Segment *g = head; g;) {
        out.push_back(g);
        g = g->next;
        if (g == head)
            break;
    }
    return out;
}

// x0 serves for both coordinates, so the square's lower left corner is (x0, x0) and squares with
// distant x0 lie apart along the diagonal. The fifth element repeats the first point to close the
// chain. The bounds are set here because rebuilding a tree works with the boxes.
TGF_Contour *lcSquare(float x0, float side, int tag)
{
    TGF_Contour *c = lcContour({{0, x0, x0, 0}, {0, x0 + side, x0, 0}, {0, x0 + side, x0 + side, 0},
                                {0, x0, x0 + side, 0}, {0, x0, x0, 0}});
    TGF_Contour_Bounds(c);
    return tagged(c, tag);
}

} // namespace

// A run of repeats keeps the position of its first point and takes the strongest type found in it:
// corner (2) over tangent (4) over curve (3).
TEST(Simplify, PointsAbsorbTheirRepeats)
{
    struct Case {
        const char *what;
        std::vector<TGF_Point> in, out;
    };
    // The gap of 0.0005 is far above the 1e-6 passed in and is still absorbed, so the tolerance
    // grows with the coordinates. Near 1000 it lies between the 0.0008 that is absorbed and the
    // 0.0016 that is kept.
    const float A = 1000, near = 1000.0005f;
    const Case cases[] = {
        {"curve then corner: corner", {{3, A, A}, {2, near, A}, {2, 0, 0}}, {{2, A, A}, {2, 0, 0}}},
        {"curve then tangent: tangent", {{3, A, A}, {4, A, near}, {2, 0, 0}}, {{4, A, A}, {2, 0, 0}}},
        {"tangent then corner: corner", {{4, A, A}, {2, A, A}, {2, 0, 0}}, {{2, A, A}, {2, 0, 0}}},
        {"corner then curve keeps the corner", {{2, A, A}, {3, A, A}, {2, 0, 0}}, {{2, A, A}, {2, 0, 0}}},
        // Each repeat is compared with the kept point: a drift of 0.0008 per step ends the run.
        {"compared with the kept point", {{2, A, 0}, {2, A + 0.0008f, 0}, {2, A + 0.0016f, 0}},
         {{2, A, 0}, {2, A + 0.0016f, 0}}},
        {"the last point absorbed", {{1, 0, 0}, {2, 50, 0}, {2, 50, 1e-7f}}, {{1, 0, 0}, {2, 50, 0}}},
        {"nothing to drop", {{1, 0, 0}, {2, 5, 0}, {2, 5, 5}}, {{1, 0, 0}, {2, 5, 0}, {2, 5, 5}}},
    };
    for (const Case &k : cases) {
        TGF_Contour *c = pointsContour(k.in);
        TGF_Simplify_Points(c, 1e-6f, nullptr);
        ASSERT_EQ(c->N, int32_t(k.out.size())) << k.what;
        for (size_t i = 0; i < k.out.size(); ++i) {
            // Exact comparison, since surviving coordinates are copied from the input and not
            // averaged over the run.
            EXPECT_EQ(pointsOf(c)[i].type, k.out[i].type) << k.what << " point " << i;
            EXPECT_EQ(pointsOf(c)[i].x, k.out[i].x) << k.what << " point " << i;
            EXPECT_EQ(pointsOf(c)[i].y, k.out[i].y) << k.what << " point " << i;
        }
        TGF_Delete_Contour(c, nullptr);
    }
}

// A point goes when the path runs straight on through it or turns straight back at it. Dropping
// one can make its neighbours meet: without the tip (10, 10) the second (0, 0) repeats the kept
// first point and is absorbed too.
TEST(Simplify, ArraysLoseStraightJointsAndSpikes)
{
    using Pts = std::vector<std::pair<float, float>>;
    struct Case {
        const char *what;
        Pts in, out;
    };
    const Case cases[] = {
        {"collinear middle point", {{0, 0}, {5, 0}, {10, 0}}, {{0, 0}, {10, 0}}},
        {"a spike loses its tip", {{0, 0}, {10, 0}, {10, 10}, {10, 5}, {20, 5}}, {{0, 0}, {10, 0}, {10, 5}, {20, 5}}},
        {"a spike back onto the kept point is absorbed", {{0, 0}, {10, 10}, {0, 0}, {0, 10}}, {{0, 0}, {0, 10}}},
        {"repeats and a straight run", {{0, 0}, {0, 0}, {3, 3}, {6, 6}, {6, 6}, {6, 0}}, {{0, 0}, {6, 6}, {6, 0}}},
        {"a real corner stays", {{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
        {"the first point is never dropped", {{5, 0}, {0, 0}, {10, 0}}, {{5, 0}, {10, 0}}},
    };
    for (const Case &k : cases) {
        TGF_Contour *c = polygon(k.in);
        TGF_Simplify_Arrays(c, 1e-6f, nullptr);
        ASSERT_EQ(c->N, int32_t(k.out.size())) << k.what;
        const auto *p = static_cast<const TGF_Polygon *>(c->data);
        for (size_t i = 0; i < k.out.size(); ++i) {
            EXPECT_EQ(p->X[i], k.out[i].first) << k.what << " point " << i;
            EXPECT_EQ(p->Y[i], k.out[i].second) << k.what << " point " << i;
        }
        TGF_Delete_Contour(c, nullptr);
    }
}

TEST(Simplify, LineAndArcChains)
{
    struct Case {
        const char *what;
        std::vector<El> in, out;
        bool closed;
    };
    // Heights that tilt the second line by 0.2 and 0.5 degrees over a run of 100, about 0.35 and
    // 0.87. The angle up to which lines are joined lies between the two.
    const float y02 = 100 * std::tan(0.2f * float(M_PI) / 180), y05 = 100 * std::tan(0.5f * float(M_PI) / 180);
    const Case cases[] = {
        {"lines meeting at 0.2 degrees become one", {{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 200, y02, 0}},
         {{0, 0, 0, 0}, {0, 200, y02, 0}}, false},
        {"lines meeting at 0.5 degrees stay", {{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 200, y05, 0}},
         {{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 200, y05, 0}}, false},
        {"a line running straight back is dropped", {{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 40, 0, 0}, {0, 40, 30, 0}},
         {{0, 0, 0, 0}, {0, 40, 0, 0}, {0, 40, 30, 0}}, false},
        // Centre (30, 40) for both arcs; the shorter chord back turns the sign.
        {"an arc running back along a longer one", {{0, 0, 0, 0}, {1, 60, 0, 50}, {1, 30, -10, -50}},
         {{0, 0, 0, 0}, {1, 30, -10, 50}}, false},
        {"an arc running back past the start", {{0, 0, 0, 0}, {1, 60, 0, 50}, {1, -20, 40, -50}},
         {{0, 0, 0, 0}, {1, -20, 40, -50}}, false},
        {"a repeated point", {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 1e-6f, 0}, {0, 10, 10, 0}},
         {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 10, 0}}, false},
        {"closed: the last element ends on the first point",
         {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 10, 0}, {0, 0, 10, 0}, {0, 0, 1e-6f, 0}},
         {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 10, 0}, {0, 0, 10, 0}, {0, 0, 0, 0}}, true},
    };
    // An element stores its end point and starts where the previous one ends, so removing a joint
    // stretches the next element back to the earlier point. Arcs on one circle merge the same way,
    // and the radius sign follows the net direction: from (0, 0) to (-20, 40) about (30, 40) is
    // clockwise, hence -50.
    for (const Case &k : cases) {
        TGF_Contour *c = lcContour(k.in, k.closed);
        TGF_Simplify_LCx(c, 1e-6f, nullptr);
        const std::vector<El> got = elementsOf(elementsOfContour(c));
        // Stops the test here on a wrong count, as the loop below indexes both lists together.
        ASSERT_EQ(got.size(), k.out.size()) << k.what;
        EXPECT_EQ(c->N, int32_t(got.size())) << k.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, k.out[i].type) << k.what << " element " << i;
            EXPECT_NEAR(got[i].x, k.out[i].x, 1e-4) << k.what << " element " << i;
            EXPECT_NEAR(got[i].y, k.out[i].y, 1e-4) << k.what << " element " << i;
            // The radius is compared for arcs, where it is part of the shape.
            if (k.out[i].type == 1)
                EXPECT_EQ(got[i].r, k.out[i].r) << k.what << " element " << i;
        }
        TGF_Delete_Contour(c, nullptr);
    }
}

// In a ring the last joint lies between the last segment and the head, so it has to be examined
// like the others. The second case starts in the middle of a side to reach it: five segments must
// become four.
TEST(Simplify, SegmentRings)
{
    struct Case {
        const char *what;
        std::vector<El> els;
        // The two half circles share centre and radius but must not merge, because the joined arc
        // would start and end at one point and have no chord to define it.
        size_t segments; // 0: the contour is deleted
    };
    const Case cases[] = {
        {"a square with a point in the middle of a side",
         {{0, 0, 0, 0}, {0, 50, 0, 0}, {0, 100, 0, 0}, {0, 100, 100, 0}, {0, 0, 100, 0}, {0, 0, 0, 0}}, 4},
        {"the joint across the ring's start", {{0, 50, 0, 0}, {0, 100, 0, 0}, {0, 100, 100, 0}, {0, 0, 100, 0},
                                               {0, 0, 0, 0}, {0, 50, 0, 0}}, 4},
        {"a circle in two halves of one radius stays", {{0, 0, 0, 0}, {1, 100, 0, 50}, {1, 0, 0, 50}}, 2},
        {"a line there and back reduces to nothing", {{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 0, 0}}, 0},
    };
    for (const Case &k : cases) {
        TGF_Contour *lc = lcContour(k.els);
        TGF_Contour *c = TGF_LCx_Contour_To_Segments(lc, nullptr);
        // The segment contour has its own records, so the chain can go before the simplification
        // starts.
        TGF_Delete_Contour(lc, nullptr);
        ASSERT_NE(c, nullptr) << k.what;
        // Takes the address of the pointer because a contour that reduces to nothing is deleted
        // and the caller's pointer set to null.
        TGF_Simplify_Contour(&c, 1e-6f, nullptr);
        if (k.segments == 0) {
            EXPECT_EQ(c, nullptr) << k.what;
            continue;
        }
        ASSERT_NE(c, nullptr) << k.what;
        const std::vector<TGF_Segment *> segs = ringOf(c);
        EXPECT_EQ(segs.size(), k.segments) << k.what;
        EXPECT_EQ(c->N, int32_t(segs.size())) << k.what;
        for (size_t i = 0; i < segs.size(); ++i) {
            // The modulo pairs the last segment with the first, so the closing joint is checked
            // for links in both directions and for exactly equal end points.
            const TGF_Segment *g = segs[i], *n = segs[(i + 1) % segs.size()];
            EXPECT_EQ(g->next, n) << k.what;
            EXPECT_EQ(n->prev, g) << k.what;
            EXPECT_EQ(g->ex, n->sx) << k.what;
            EXPECT_EQ(g->ey, n->sy) << k.what;
            if (g->type == 0) {
                // Direction and box are derived from the ends and have to be renewed after a
                // merge. A side joined from two halves needs ax = 100, not the 50 of either half.
                EXPECT_EQ(g->ax, g->ex - g->sx) << k.what;
                EXPECT_EQ(g->box.XMax, std::fmax(g->sx, g->ex)) << k.what;
            }
        }
        TGF_Delete_Contour(c, nullptr);
    }
}

TEST(Simplify, RingOfOneAndEmptyRanges)
{
    // One segment whose start is its end, linked to itself.
    TGF_Contour *c = nullptr;
    TGF_Create_Contour(c, TGF_KIND_SEGMENTS, nullptr);
    TGF_Segment *g = nullptr;
    VM_New(int32_t(sizeof(TGF_Segment)), &g, nullptr);
    g->sx = g->ex = 7;
    g->sy = g->ey = 3;
    // Refreshes the values derived from the end points, so it has to follow the assignments above.
    TGF_Segment_Update(g);
    // A ring of one is its own neighbour, so a walk along next is back at the head after a single
    // step.
    g->next = g->prev = g;
    c->data = g;
    c->N = 1;
    c->closed = 1;
    // Works on the contents alone: the contour itself stays, with null data and a count of 0,
    // which the degenerate test then recognises. TGF_Simplify_Contour goes further and deletes
    // such a contour.
    TGF_Simplify_Segments(c, 1e-6, nullptr);
    EXPECT_EQ(c->data, nullptr);
    EXPECT_EQ(c->N, 0);
    EXPECT_TRUE(TGF_Contour_Degenerate(c));
    TGF_Delete_Contour(c, nullptr);

    // Polynomial and B-spline records with an empty parameter range go.
    TGF_Contour *poly = nullptr;
    TGF_Create_Contour(poly, TGF_KIND_POLY, nullptr);
    TGF_Poly_Segment *a = nullptr, *b = nullptr;
    TGF_Create_Poly_Segment(nullptr, a, 1, 1, -1, -1);
    TGF_Create_Poly_Segment(nullptr, b, 1, 1, -1, -1);
    // The first record covers the range 0 to 1, the second runs from 1 to 1 and is empty. Removing
    // it must also end the chain at the first record.
    a->PA = 0, a->PE = 1, b->PA = 1, b->PE = 1;
    a->next = b;
    poly->data = a;
    poly->N = 2;
    TGF_Simplify_Poly(poly, nullptr);
    EXPECT_EQ(poly->N, 1);
    EXPECT_EQ(poly->data, a);
    EXPECT_EQ(a->next, nullptr);
    TGF_Delete_Contour(poly, nullptr);
}

namespace {

// Sorts the tags so that the checks do not depend on the order of siblings after a rebuild. nested
// is set to true when a contour has children but never reset, so the caller clears it before each
// call.
std::vector<int> topTags(const TGF_Contour *c, bool *nested)
{
    std::vector<int> tags;
    for (; c; c = c->next) {
        tags.push_back(c->colorIndex);
        if (c->children)
            *nested = true;
    }
    std::sort(tags.begin(), tags.end());
    return tags;
}

// A closed chain out along a line and straight back: nothing is left of it.
TGF_Contour *flatOuter(int tag)
{
    TGF_Contour *c = lcContour({{0, -10, -10, 0}, {0, 500, -10, 0}, {0, -10, -10, 0}});
    // The box order is XMin, XMax, YMin, YMax. The chain itself is flat at y = -10, so the box is
    // widened by hand to enclose the squares placed below it in the tree.
    c->box = {-10, 500, -10, 500};
    return tagged(c, tag);
}

} // namespace

// When a contour goes, its children take a place on the level it stood on, so 2 and 3 end up
// beside 4 with nothing nested.
TEST(Simplify, DegenerateContoursLeaveTheirTree)
{
    const UseDrawingServices services;
    // 1 (degenerate) holds 2 and 3; 4 follows it.
    TGF_Contour *outer = flatOuter(1);
    outer->children = lcSquare(10, 10, 2);
    outer->children->next = lcSquare(50, 10, 3);
    outer->next = lcSquare(200, 10, 4);
    TGF_Signet *s = signetWith(outer);
    TGF_Simplify_Signet(s, 1e-6f);
    bool nested = false;
    EXPECT_EQ(topTags(s->contours, &nested), (std::vector<int>{2, 3, 4}));
    EXPECT_FALSE(nested);
    // The box is rebuilt from the squares that remain: 10 from square 2 and 200 + 10 from square
    // 4. The 500 of the removed contour no longer counts.
    EXPECT_EQ(s->EE.XMin, 10);
    EXPECT_EQ(s->EE.XMax, 210);
    TGF_Release_Signet(s);

    // The same tree through the bare-tree form.
    TGF_Contour *root = flatOuter(1);
    root->children = lcSquare(10, 10, 2);
    root->next = lcSquare(200, 10, 4);
    // The root is passed by address because the first contour is itself removed. A nonzero result
    // reports that something was taken out, and the second call returns 0 as nothing degenerate is
    // left.
    EXPECT_NE(TGF_Simplify_Tree(&root, 1e-6f, nullptr), 0);
    nested = false;
    EXPECT_EQ(topTags(root, &nested), (std::vector<int>{2, 4}));
    EXPECT_EQ(TGF_Simplify_Tree(&root, 1e-6f, nullptr), 0);
    TGF_Delete_Contour_Tree(root, nullptr);

    // Removing the outer contours keeps what lay inside them.
    TGF_Contour *a = lcSquare(0, 100, 1), *b = lcSquare(200, 100, 4);
    a->children = lcSquare(10, 10, 2);
    a->children->next = lcSquare(50, 10, 3);
    b->children = lcSquare(210, 10, 5);
    a->next = b;
    s = signetWith(a);
    // This removes sound contours too: both top-level squares go because of their position, and
    // the level below becomes the new top level.
    TGF_Signet_Remove_Outer_Contours(s);
    nested = false;
    EXPECT_EQ(topTags(s->contours, &nested), (std::vector<int>{2, 3, 5}));
    EXPECT_FALSE(nested);
    TGF_Release_Signet(s);
}

// Simplifying the contours and rebuilding the tree are separate steps. Without a degenerate
// contour the second is skipped, so pointers, nesting and box stay as they were.
TEST(Simplify, NothingDegenerateLeavesTreeAndBoxAlone)
{
    const UseDrawingServices services;
    TGF_Contour *outer = lcContour({{0, 0, 0, 0}, {0, 50, 0, 0}, {0, 100, 0, 0}, {0, 100, 100, 0}, {0, 0, 100, 0},
                                    {0, 0, 0, 0}});
    TGF_Contour_Bounds(outer);
    tagged(outer, 1);
    TGF_Contour *inner = lcSquare(10, 10, 2);
    outer->children = inner;
    TGF_Signet *s = signetWith(outer);
    s->EE = {-5, -4, -3, -2}; // a box the rebuild would change
    TGF_Simplify_Signet(s, 1e-6f);
    // The first step did take place: of six elements the joint at (50, 0) is gone.
    EXPECT_EQ(outer->N, 5);
    EXPECT_EQ(s->contours, outer);
    EXPECT_EQ(outer->children, inner);
    EXPECT_EQ(outer->next, nullptr);
    EXPECT_EQ(s->EE.XMin, -5);
    EXPECT_EQ(s->EE.YMax, -2);
    TGF_Release_Signet(s);
}

// A long sibling list in which removals and survivors alternate, so relinking has to work after
// each kept contour as well as after each removed one.
TEST(Simplify, ManyContoursOnOneLevel)
{
    const UseDrawingServices services;
    // Every other contour of 5000 is degenerate.
    TGF_Contour *first = nullptr, **place = &first;
    for (int i = 0; i < 5000; ++i) {
        TGF_Contour *c = i % 2 ? flatOuter(i) : lcSquare(float(i) * 20, 10, i);
        if (i % 2)
            c->box = {float(i) * 20, float(i) * 20 + 5, -10, -10};
        *place = c;
        place = &c->next;
    }
    TGF_Signet *s = signetWith(first);
    TGF_Simplify_Signet(s, 1e-6f);
    int n = 0;
    for (const TGF_Contour *c = s->contours; c; c = c->next)
        ++n;
    // The count follows next on the top level alone. The squares are 10 wide and 20 apart, so none
    // lies inside another and all 2500 must appear there.
    EXPECT_EQ(n, 2500);
    TGF_Release_Signet(s);
}

TEST(Simplify, LongStraightChainInOnePass)
{
    // 5000 collinear lines, every tenth point repeated: one line is left.
    std::vector<El> els;
    // Both ends are included, which gives 5001 points and 501 repeats, the first and the last
    // point among them. Halves of these integers are exact in float, so the points are truly
    // collinear.
    for (int i = 0; i <= 5000; ++i) {
        els.push_back({0, float(i), float(i) / 2, 0});
        if (i % 10 == 0)
            els.push_back({0, float(i), float(i) / 2, 0});
    }
    TGF_Contour *c = lcContour(els, false);
    TGF_Simplify_LCx(c, 1e-6f, nullptr);
    const std::vector<El> got = elementsOf(elementsOfContour(c));
    ASSERT_EQ(got.size(), 2u);
    // Two elements are the start point and one line, which must end at the last point of the
    // input.
    EXPECT_EQ(c->N, 2);
    EXPECT_EQ(got[1].x, 5000);
    TGF_Delete_Contour(c, nullptr);
}
