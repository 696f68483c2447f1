// Orientation from the total turning, reversal in place and whole trees set outer
// counter-clockwise, holes clockwise.
#include "geometryfixtures.h"
#include "tgforientation.h"

#include <gtest/gtest.h>

namespace {

// An El is type, x, y and radius. The first gives the start and each later one the end of its
// span, so a closed chain repeats its first point. This square goes up, right, down and back,
// turning right at every corner.
const std::vector<El> kSquareCw = {{0, 0, 0, 0}, {0, 0, 10, 0}, {0, 10, 10, 0}, {0, 10, 0, 0}, {0, 0, 0, 0}};
const std::vector<El> kSquareCcw = {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 10, 0}, {0, 0, 10, 0}, {0, 0, 0, 0}};
// Type 1 is an arc and a positive radius turns left, so each quarter adds 90 degrees.
const std::vector<El> kCircleCcw = {{0, 5, 0, 0}, {1, 0, 5, 5}, {1, -5, 0, 5}, {1, 0, -5, 5}, {1, 5, 0, 5}};
// Exactly what reversing kCircleCcw must give: the points in opposite order and each radius
// negated.
const std::vector<El> kCircleCw = {{0, 5, 0, 0}, {1, 0, -5, -5}, {1, -5, 0, -5}, {1, 0, 5, -5}, {1, 5, 0, -5}};

// A line's radius means nothing and a reversal keeps whatever it held.
bool sameElements(const std::vector<El> &a, const std::vector<El> &b)
{
    // The sizes are compared first because the loop indexes both lists by the length of a. Values
    // must match exactly, since a reversal moves numbers or changes their sign and has nothing to
    // round.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].type != b[i].type || a[i].x != b[i].x || a[i].y != b[i].y ||
            (a[i].type == 1 && a[i].r != b[i].r))
            return false;
    return true;
}

} // namespace

// Orientation is the sign of the whole turning, the closing joint included: the left-turning
// square has four corners of 90 degrees and makes +360. Chains that are open, have no extent or
// turn by nothing in sum are unknown. In the huge case a product of two sides is 1e60, beyond the
// range of float, and the answer must still come out.
TEST(GeometryOrientation, ChainsBySumOfTurning)
{
    struct Case {
        const char *what;
        std::vector<El> chain;
        int32_t orientation;
    } cases[] = {
        {"square turning right", kSquareCw, TGF_CW_ORIENTED},
        {"square turning left", kSquareCcw, TGF_CCW_ORIENTED},
        {"four quarter arcs", kCircleCcw, TGF_CCW_ORIENTED},
        {"the circle reversed", kCircleCw, TGF_CW_ORIENTED},
        {"open by 0.01", {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 10, 0}, {0, 0.01f, 0, 0}}, TGF_UNKNOWN_ORIENTED},
        {"one point", {{0, 1, 1, 0}}, TGF_UNKNOWN_ORIENTED},
        // Two half turns of opposite sign: degenerate.
        {"there and back", {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 0, 0, 0}}, TGF_UNKNOWN_ORIENTED},
        {"coincident points", {{0, 3, 3, 0}, {0, 3, 3, 0}, {0, 3, 3, 0}}, TGF_UNKNOWN_ORIENTED},
        {"huge", {{0, 0, 0, 0}, {0, 1e30f, 0, 0}, {0, 1e30f, 1e30f, 0}, {0, 0, 0, 0}}, TGF_CCW_ORIENTED},
    };
    for (const Case &c : cases) {
        TGF_Element *first = chainOf(c.chain);
        EXPECT_EQ(TGF_LCx_Orientation(first), c.orientation) << c.what;
        TGF_Delete_Element_List(first, nullptr);
    }
    EXPECT_EQ(TGF_LCx_Orientation(nullptr), TGF_UNKNOWN_ORIENTED);
}

TEST(GeometryOrientation, ReversalKeepsEachSpanAndTwiceRestores)
{
    // A span's type and radius sit on the element that ends it, so a reversal has to shift them by
    // one element. Forward this is a line to (4, 0) and an arc of radius 3 to (4, 6); backward the
    // arc comes first, ending at (4, 0) with radius -3, and the line ends at (0, 0).
    TGF_Element *first = chainOf({{0, 0, 0, 0}, {0, 4, 0, 0}, {1, 4, 6, 3}});
    TGF_LCx_Reverse(first);
    EXPECT_TRUE(sameElements(elementsOf(first), {{0, 4, 6, 0}, {1, 4, 0, -3}, {0, 0, 0, 0}}));
    // Checked apart because sameElements ignores the radius of anything but an arc, and the arc's
    // 3 must not remain on the new start.
    EXPECT_EQ(first->radius, 0);
    TGF_LCx_Reverse(first);
    EXPECT_TRUE(sameElements(elementsOf(first), {{0, 0, 0, 0}, {0, 4, 0, 0}, {1, 4, 6, 3}}));
    TGF_Delete_Element_List(first, nullptr);

    TGF_Element *circle = chainOf(kCircleCcw);
    TGF_LCx_Reverse(circle);
    EXPECT_TRUE(sameElements(elementsOf(circle), kCircleCw));
    EXPECT_EQ(TGF_LCx_Orientation(circle), TGF_CW_ORIENTED);
    TGF_LCx_Reverse(circle);
    EXPECT_TRUE(sameElements(elementsOf(circle), kCircleCcw));
    TGF_Delete_Element_List(circle, nullptr);
    TGF_Element *none = nullptr;
    TGF_LCx_Reverse(none);
    EXPECT_EQ(none, nullptr);
}

TEST(GeometryOrientation, SegmentRingsAndTheirReversal)
{
    // The circle of four quarter arcs as a segment ring, and an open chain of two lines.
    const double pts[5][2] = {{5, 0}, {0, 5}, {-5, 0}, {0, -5}, {5, 0}};
    // The ring lives on the stack, so nothing here is deleted. The zeroed ax and ay serve as the
    // centre (0, 0) of all four arcs.
    TGF_Segment ring[4] = {};
    for (int i = 0; i < 4; ++i) {
        TGF_Segment &s = ring[i];
        s.type = 1;
        s.sx = pts[i][0];
        s.sy = pts[i][1];
        s.ex = pts[i + 1][0];
        s.ey = pts[i + 1][1];
        s.radius = 5;
        s.sweep = 90;
        s.next = &ring[(i + 1) % 4];
        // Adding 3 modulo 4 steps back by one without going negative: segment 0 gets 3 as its
        // predecessor.
        s.prev = &ring[(i + 3) % 4];
    }
    EXPECT_EQ(TGF_Segments_Orientation(&ring[0]), TGF_CCW_ORIENTED);
    TGF_Segment *head = &ring[0];
    // Reversal works in place and moves head to the former last segment. That one ran from (0, -5)
    // to (5, 0) and now runs from (5, 0) to (0, -5), with its radius negated.
    TGF_Segments_Reverse(head);
    EXPECT_EQ(head, &ring[3]);
    EXPECT_EQ(head->sx, 5);
    EXPECT_EQ(head->ex, 0);
    EXPECT_EQ(head->ey, -5);
    EXPECT_EQ(head->radius, -5);
    EXPECT_EQ(TGF_Segments_Orientation(head), TGF_CW_ORIENTED);
    TGF_Segments_Reverse(head);
    EXPECT_EQ(TGF_Segments_Orientation(head), TGF_CCW_ORIENTED);

    // For a line, ax and ay hold the vector from start to end, here (10, 0) and then (0, 10). A
    // reversal must negate them together with swapping the ends, hence the -10 expected below.
    TGF_Segment chain[2] = {};
    chain[0] = {};
    chain[0].ex = 10;
    chain[0].ax = 10;
    chain[1].sx = 10;
    chain[1].ex = 10;
    chain[1].ey = 10;
    chain[1].ay = 10;
    chain[0].next = &chain[1];
    chain[1].prev = &chain[0];
    EXPECT_EQ(TGF_Segments_Orientation(&chain[0]), TGF_UNKNOWN_ORIENTED);
    TGF_Segment *c = &chain[0];
    TGF_Segments_Reverse(c);
    EXPECT_EQ(c, &chain[1]);
    EXPECT_EQ(c->next, &chain[0]);
    EXPECT_EQ(c->ay, -10);
    // The old first segment is now the last, and its null next keeps the chain open.
    EXPECT_EQ(chain[0].next, nullptr);
}

TEST(GeometryOrientation, TreesAlternateAndOpenContoursStayAlone)
{
    // A ring shape: a clockwise outer square with a clockwise hole, and an island in the hole.
    TGF_Signet *s = nullptr;
    TGF_Create_Signet(s, "ring");
    // Outer, hole and island are all drawn clockwise, so the call below has to turn the first and
    // third and leave the second as it is.
    TGF_Contour *outer = lcContour(kSquareCw);
    TGF_Contour *hole = lcContour({{0, 2, 2, 0}, {0, 2, 8, 0}, {0, 8, 8, 0}, {0, 8, 2, 0}, {0, 2, 2, 0}});
    TGF_Contour *island = lcContour({{0, 4, 4, 0}, {0, 4, 6, 0}, {0, 6, 6, 0}, {0, 6, 4, 0}, {0, 4, 4, 0}});
    // The points do return to their start, but the contour is marked open, and that mark decides:
    // it gets no orientation and its elements stay untouched.
    TGF_Contour *open = lcContour(kSquareCw, false);
    s->contours = outer;
    outer->children = hole;
    hole->children = island;
    outer->next = open;
    TGF_Signet_Set_Orientation(s, TGF_CCW_ORIENTED, TGF_CW_ORIENTED);
    EXPECT_EQ(outer->orientation, TGF_CCW_ORIENTED);
    EXPECT_EQ(hole->orientation, TGF_CW_ORIENTED);
    EXPECT_EQ(island->orientation, TGF_CCW_ORIENTED);
    EXPECT_EQ(TGF_Contour_Orientation(outer), TGF_CCW_ORIENTED);
    EXPECT_EQ(TGF_Contour_Orientation(hole), TGF_CW_ORIENTED);
    EXPECT_EQ(TGF_Contour_Orientation(island), TGF_CCW_ORIENTED);
    EXPECT_EQ(open->orientation, TGF_UNKNOWN_ORIENTED);
    EXPECT_TRUE(sameElements(elementsOf(static_cast<TGF_Element *>(open->data)), kSquareCw));

    // The stored field is trusted: a contour marked wrongly is reversed without computing.
    outer->orientation = TGF_CW_ORIENTED;
    TGF_Contour_Set_Orientation(outer, TGF_CCW_ORIENTED);
    EXPECT_EQ(TGF_Contour_Orientation(outer), TGF_CW_ORIENTED);
    // Computes the fields afresh from the geometry, which corrects the one that the reversal above
    // left saying counter-clockwise.
    TGF_Signet_Update_Orientation(s);
    EXPECT_EQ(outer->orientation, TGF_CW_ORIENTED);
    EXPECT_EQ(open->orientation, TGF_UNKNOWN_ORIENTED);

    // Nesting decides here, not direction: outer runs clockwise at this point and still counts.
    // Even depths are outer, so the island at depth 2 is and the hole at depth 1 is not. A contour
    // that is not in the given signet is never outer.
    EXPECT_TRUE(TGF_Is_Outer_Contour(s, outer));
    EXPECT_FALSE(TGF_Is_Outer_Contour(s, hole));
    EXPECT_TRUE(TGF_Is_Outer_Contour(s, island));
    EXPECT_TRUE(TGF_Is_Outer_Contour(s, open));
    TGF_Signet *other = nullptr;
    TGF_Create_Signet(other, "other");
    other->contours = lcContour(kSquareCcw);
    EXPECT_FALSE(TGF_Is_Outer_Contour(other, hole));
    EXPECT_FALSE(TGF_Is_Outer_Contour(nullptr, hole));

    // Point contours have no orientation and are left alone, field included.
    TGF_Contour *points = pointsContour({{1, 0, 0}, {2, 1, 0}, {2, 0, 1}, {2, 0, 0}});
    points->orientation = 7;
    TGF_Contour_Set_Orientation(points, TGF_CCW_ORIENTED);
    EXPECT_EQ(points->orientation, 7);
    EXPECT_EQ(TGF_Contour_Orientation(points), TGF_UNKNOWN_ORIENTED);
    TGF_Delete_Contour(points, nullptr);
    TGF_Tree_Set_Orientation(nullptr, 1, 2);
    TGF_Release_Signet(other);
    TGF_Release_Signet(s);
}

TEST(GeometryOrientation, AWideLevelAndADeepTreeTakeNoStack)
{
    // place points at the link to fill next, so each sibling is appended without walking the list.
    TGF_Contour *root = nullptr, **place = &root;
    for (int i = 0; i < 5000; ++i) {
        *place = lcContour(kSquareCw);
        place = &(*place)->next;
    }
    TGF_Contour *deep = root;
    // Hangs 20000 nested levels below the first of the 5000 siblings. A walk that called itself
    // once per level or per sibling would go thousands of calls deep here.
    for (int i = 0; i < 20000; ++i) {
        deep->children = lcContour(kSquareCw);
        deep = deep->children;
    }
    TGF_Tree_Set_Orientation(root, TGF_CCW_ORIENTED, TGF_CW_ORIENTED);
    EXPECT_EQ(deep->orientation, TGF_CCW_ORIENTED); // depth 20000 is even: an outer level
    EXPECT_EQ(root->children->orientation, TGF_CW_ORIENTED);
    int ccw = 0;
    for (TGF_Contour *c = root; c; c = c->next)
        ccw += TGF_Contour_Orientation(c) == TGF_CCW_ORIENTED;
    EXPECT_EQ(ccw, 5000);
    TGF_Delete_Contour_Tree(root, nullptr);
}

// A piece traced along an arc that an offset pulled through its centre runs the long way round:
// a pie with three quarters of a circle turns once, although the arc's end tangents say a quarter
// turn the other way.
TEST(GeometryOrientation, ArcsTheLongWayRoundTurnByTheirSweep)
{
    // A line from (0, 0) to (5, 0), the arc on to (0, -5) and a line back. The corners turn +90,
    // +90 and -90 degrees and the arc +270, together 360. Judged by its end tangents, north and
    // then east, the arc would count as -90 and the sum would be 0.
    TGF_Segment pie[3] = {};
    pie[0].ex = 5;
    pie[1].type = 1;
    pie[1].sx = 5;
    pie[1].ey = -5;
    pie[1].radius = 5;
    pie[2].sy = -5;
    pie[1].sweep = 270; // about its centre (0, 0), to the right of its chord
    pie[0].ax = 5;
    pie[2].ay = 5;
    pie[0].sweep = pie[2].sweep = 1;
    for (int i = 0; i < 3; ++i) {
        pie[i].next = &pie[(i + 1) % 3];
        pie[i].prev = &pie[(i + 2) % 3];
    }
    EXPECT_EQ(TGF_Segments_Orientation(&pie[0]), TGF_CCW_ORIENTED);
    TGF_Segment *head = &pie[0];
    TGF_Segments_Reverse(head);
    EXPECT_EQ(TGF_Segments_Orientation(head), TGF_CW_ORIENTED);
}
