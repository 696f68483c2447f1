// Corners of segment contours rounded by fillets of the right and left radius, and the
// offset-intersection primitives they rest on.
#include "tgffillet.h"
#include "tgfsegmentchains.h"
#include "tgfsegmentpoints.h"
#include "treefixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds an element contour, converts it into a segment contour and deletes the intermediate one;
// the caller owns the result. The first element only gives the starting point, so the five
// elements of a square become four segments.
TGF_Contour *segmentContour(const std::vector<El> &els, bool closed)
{
    TGF_Contour *lc = lcContour(els, closed);
    TGF_Contour *c = TGF_LCx_Contour_To_Segments(lc, nullptr);
    TGF_Delete_Contour(lc, nullptr);
    return c;
}

// Collects the chain in order. An open chain ends at null, a closed one when the walk is back at
// the head; without that second test a ring would never end. The pointers still belong to the
// contour and are valid only as long as it lives.
std::vector<const TGF_Segment *> segmentsOf(const TGF_Contour *c)
{
    std::vector<const TGF_Segment *> out;
    auto *head = static_cast<const TGF_Segment *>(c->data);
    for (const TGF_Segment *g = head; g;) {
        out.push_back(g);
        g = g->next;
        if (g == head)
            break;
    }
    return out;
}

// The signed turn in degrees from the direction at the end of p (parameter 1) to the direction at
// the start of q (parameter 0). A smooth joint gives 0, a square corner 90 in size, a reversal
// 180.
double jointAngle(const TGF_Segment *p, const TGF_Segment *q)
{
    double ux, uy, vx, vy;
    TGF_Segment_Tangent(p, 1, &ux, &uy);
    TGF_Segment_Tangent(q, 0, &vx, &vy);
    return TGF_Signed_Angle(ux, uy, vx, vy);
}

} // namespace

TEST(Fillet, CornersOfContours)
{
    // The rise over a run of 100 for the wanted angle: about 3.47 for 1.99 degrees and 4.37 for
    // 2.5. The two cases lie on either side of the smallest corner that is rounded.
    const float s2 = 100 * std::tan(1.99f * float(M_PI) / 180), s25 = 100 * std::tan(2.5f * float(M_PI) / 180);
    struct Case {
        const char *what;
        std::vector<El> els;
        bool closed;
        // Right turns, as in a clockwise square, take the first radius and left turns the second.
        double right, left;
        size_t segments, arcs; // arcs: fillet pieces of radius 10
        double sharpest;       // the largest turn left at a joint, degrees
    };
    // Pieces sweep at most 15 degrees, so a square corner needs 90 / 15 = 6 and a square has 4 + 4
    // * 6 = 28 segments. In the wide arc case the offset arc has radius 50 - 10 = 40, and asin(10
    // / 40) gives the extra 14.5 degrees.
    const Case cases[] = {
        {"a clockwise square, right radius 10",
         {{0, 0, 0, 0}, {0, 0, 100, 0}, {0, 100, 100, 0}, {0, 100, 0, 0}, {0, 0, 0, 0}}, true, 10, 10, 28, 24, 1e-6},
        {"a clockwise square, right radius 0",
         {{0, 0, 0, 0}, {0, 0, 100, 0}, {0, 100, 100, 0}, {0, 100, 0, 0}, {0, 0, 0, 0}}, true, 0, 10, 4, 0, 90},
        {"a counter-clockwise square takes the left radius",
         {{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 100, 100, 0}, {0, 0, 100, 0}, {0, 0, 0, 0}}, true, 0, 10, 28, 24, 1e-6},
        {"a corner of 1.99 degrees stays", {{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 200, s2, 0}}, false, 10, 10, 2, 0, 1.99},
        {"a corner of 2.5 degrees gets one piece", {{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 200, s25, 0}}, false, 10, 10, 3,
         1, 1e-6},
        {"a line running back along itself", {{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 50, 0, 0}}, false, 10, 10, 2, 0, 180},
        // Offset by 10 towards the centre, the arc of radius 5 would turn inside out.
        {"a radius larger than the arc inside the corner", {{0, 100, -100, 0}, {0, 100, 0, 0}, {1, 105, -5, -5}},
         false, 10, 10, 2, 0, 90},
        // The fillet turns the 90 degrees of the corner and 14.5 more along the arc: 7 pieces.
        {"a line into a wide arc", {{0, 100, -100, 0}, {0, 100, 0, 0}, {1, 150, -50, -50}}, false, 10, 10, 9, 7,
         1e-6},
    };
    for (const Case &k : cases) {
        TGF_Contour *c = segmentContour(k.els, k.closed);
        ASSERT_NE(c, nullptr) << k.what;
        TGF_Contour *f = TGF_Fillet_Contour(nullptr, c, k.right, k.left);
        ASSERT_NE(f, nullptr) << k.what;
        const std::vector<const TGF_Segment *> segs = segmentsOf(f);
        EXPECT_EQ(segs.size(), k.segments) << k.what;
        // The stored count has to follow the pieces inserted into the chain.
        EXPECT_EQ(f->N, int32_t(segs.size())) << k.what;
        size_t arcs = 0;
        double sharpest = 0;
        // A closed contour has one more joint, from its last segment back to the first; the modulo
        // below wraps the index for it.
        const size_t joints = k.closed ? segs.size() : segs.size() - 1;
        for (size_t i = 0; i < joints; ++i) {
            const TGF_Segment *g = segs[i], *n = segs[(i + 1) % segs.size()];
            EXPECT_NEAR(g->ex, n->sx, 1e-9) << k.what << " joint " << i;
            EXPECT_NEAR(g->ey, n->sy, 1e-9) << k.what << " joint " << i;
            // The sign is dropped so that left and right turns count alike. Where every corner was
            // rounded, the largest turn left is practically zero, since the fillets meet their
            // neighbours tangentially.
            sharpest = std::fmax(sharpest, std::fabs(jointAngle(g, n)));
        }
        for (const TGF_Segment *g : segs)
            if (g->type == 1 && std::fabs(std::fabs(g->radius) - 10) < 1e-9) {
                // The radius is compared without its sign, as right turning fillets are negative.
                // Arcs of the source, with radius 5 or 50, are not counted.
                ++arcs;
                // Both ends must lie at the radius from the stored centre, which shows that the
                // centre belongs to this piece.
                EXPECT_NEAR(std::hypot(g->sx - g->ax, g->sy - g->ay), 10, 1e-6) << k.what;
                EXPECT_NEAR(std::hypot(g->ex - g->ax, g->ey - g->ay), 10, 1e-6) << k.what;
                EXPECT_LE(g->sweep, 15 + 1e-6) << k.what;
            }
        EXPECT_EQ(arcs, k.arcs) << k.what;
        EXPECT_NEAR(sharpest, k.sharpest, 1e-3) << k.what;
        TGF_Delete_Contour(f, nullptr);
        TGF_Delete_Contour(c, nullptr);
    }
}

TEST(Fillet, SquareFilletsSitInTheCorners)
{
    TGF_Contour *c = segmentContour({{0, 0, 0, 0}, {0, 0, 100, 0}, {0, 100, 100, 0}, {0, 100, 0, 0}, {0, 0, 0, 0}}, true);
    TGF_Contour *f = TGF_Fillet_Contour(nullptr, c, 10, 0);
    // One counter for each corner, indexed by right * 2 + top: the corner with its centre at
    // (90,90) is number 3.
    int corners[4] = {0, 0, 0, 0};
    for (const TGF_Segment *g : segmentsOf(f)) {
        if (g->type != 1)
            continue;
        // The clockwise square turns right, which gives a negative radius, while the sweep stays
        // positive.
        EXPECT_DOUBLE_EQ(g->radius, -10);
        EXPECT_NEAR(g->sweep, 15, 1e-6);
        // The centres lie 10 inside both sides, at 10 or 90 on each axis, so comparing with the
        // middle at 50 tells the corners apart.
        const bool right = g->ax > 50, top = g->ay > 50;
        EXPECT_NEAR(g->ax, right ? 90 : 10, 1e-9);
        EXPECT_NEAR(g->ay, top ? 90 : 10, 1e-9);
        ++corners[int(right) * 2 + int(top)];
    }
    for (int n : corners)
        EXPECT_EQ(n, 6);
    // The source keeps its four corners.
    EXPECT_EQ(segmentsOf(c).size(), 4u);
    TGF_Delete_Contour(f, nullptr);
    TGF_Delete_Contour(c, nullptr);
}

TEST(Fillet, OneCornerFoundAndMeasured)
{
    TGF_Contour *c = segmentContour({{0, 0, 0, 0}, {0, 0, 100, 0}, {0, 100, 100, 0}, {0, 100, 0, 0}, {0, 0, 0, 0}}, true);
    TGF_Segment *p = nullptr, *q = nullptr;
    // The middle of a side is no corner, even though the point lies exactly on the contour.
    EXPECT_FALSE(TGF_Find_Corner(c, 50, 100, &p, &q));
    EXPECT_FALSE(TGF_Find_Corner(c, 0.2, 100, &p, &q));
    // This point is about 0.07 from the corner (0,100) and is accepted, while 0.2 was too far. p
    // is the segment that ends in the corner and q the one that starts there.
    ASSERT_TRUE(TGF_Find_Corner(c, 0.05, 100.05, &p, &q));
    EXPECT_EQ(p->ex, 0);
    EXPECT_EQ(p->ey, 100);
    double tA, tB, ax, ay, bx, by;
    // Measures only and leaves the contour as it is. tA and tB are the parameters of the tangent
    // points on p and q: 10 before the end of a side of 100 gives 0.9, and 10 after the start of
    // the next gives 0.1.
    ASSERT_TRUE(TGF_Corner_Fillet(c, p, q, 10, &tA, &tB, &ax, &ay, &bx, &by));
    EXPECT_NEAR(tA, 0.9, 1e-12);
    EXPECT_NEAR(tB, 0.1, 1e-12);
    EXPECT_NEAR(ax, 0, 1e-12);
    EXPECT_NEAR(ay, 90, 1e-12);
    EXPECT_NEAR(bx, 10, 1e-12);
    EXPECT_NEAR(by, 100, 1e-12);
    // A radius larger than the sides finds no tangent points inside them.
    EXPECT_FALSE(TGF_Corner_Fillet(c, p, q, 150, &tA, &tB, &ax, &ay, &bx, &by));
    EXPECT_EQ(segmentsOf(c).size(), 4u);

    // Parallel lines never meet: the parameters carry the markers.
    const std::vector<const TGF_Segment *> segs = segmentsOf(c);
    // The first segment runs up the side at x = 0 and the third down the side at x = 100. The
    // return value has to be checked before the parameters are used, as they are overwritten on
    // failure too.
    EXPECT_FALSE(TGF_Offset_Lines_Meet(segs[0], segs[2], 5, &tA, &tB, &ax, &ay));
    EXPECT_EQ(tA, 1e35);
    EXPECT_EQ(tB, -1e35);
    TGF_Delete_Contour(c, nullptr);
}

TEST(Fillet, SignetsAndPickedCorners)
{
    // Stays in scope until the end of the test, so the releases at the bottom still run with it.
    const UseDrawingServices services;
    TGF_Contour *outer = segmentContour({{0, 0, 0, 0}, {0, 0, 100, 0}, {0, 100, 100, 0}, {0, 100, 0, 0}, {0, 0, 0, 0}},
                                        true);
    // The inner square runs counter-clockwise and takes the left radius 5. Two fillets of 5 use 10
    // of each side of 20, which leaves a straight piece and so again 28 segments.
    outer->children = segmentContour({{0, 40, 40, 0}, {0, 60, 40, 0}, {0, 60, 60, 0}, {0, 40, 60, 0}, {0, 40, 40, 0}},
                                     true);
    TGF_Signet *s = signetWith(outer);
    // Given a value of its own so that the check below can tell that the side bearing was carried
    // over to the result.
    s->LSB = 3;
    TGF_Signet *f = TGF_Fillet_Signet(s, 10, 5);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->contours, nullptr);
    ASSERT_NE(f->contours->children, nullptr);
    EXPECT_EQ(segmentsOf(f->contours).size(), 28u);
    EXPECT_EQ(segmentsOf(f->contours->children).size(), 28u);
    EXPECT_EQ(f->LSB, 3);
    EXPECT_EQ(f->EE.XMax, s->EE.XMax);
    TGF_Release_Signet(f);

    // Only the corner whose second segment is picked is rounded.
    TGF_Contour *copy = TGF_Copy_Segment_Contour(outer, nullptr);
    // segmentsOf() returns const pointers, but the copy is owned and modifiable here. The third
    // segment starts at (100,100), so that is the corner meant. The flag is set on the copy, not
    // on outer.
    const_cast<TGF_Segment *>(segmentsOf(copy)[2])->flags[TGF_SEGMENT_PICKED] = 1;
    TGF_Fillet_Contour_Into(nullptr, copy, outer, 10, 10);
    // Four sides and the six pieces of one rounded corner; the other three corners stay sharp.
    EXPECT_EQ(segmentsOf(copy).size(), 4u + 6u);
    TGF_Delete_Contour(copy, nullptr);
    // outer and its child belong to the signet, so only the copy needed a deletion of its own.
    TGF_Release_Signet(s);
}
