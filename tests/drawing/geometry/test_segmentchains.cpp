// Element chains and segment chains converted into each other and copied, at the chain,
// contour, tree and Signet levels.
#include "tgfsegmentchains.h"
#include "tgfsegmentpoints.h"
#include "treefixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Collects the segments from head on. It stops at a null link for an open chain or on coming back
// to head for a ring, so both forms can be listed. A null head gives an empty vector.
std::vector<TGF_Segment *> ring(TGF_Segment *head)
{
    std::vector<TGF_Segment *> out;
    for (TGF_Segment *s = head; s;) {
        out.push_back(s);
        s = s->next;
        if (s == head)
            break;
    }
    return out;
}

} // namespace

// The first element of a chain supplies just the start point, so n distinct elements give n - 1
// segments and a single element gives none.
TEST(SegmentChains, ElementsIntoSegments)
{
    struct Case {
        const char *what;
        std::vector<El> els;
        size_t segments;
        bool ring;
    };
    const Case cases[] = {
        {"repeated points give no zero-length segments",
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10.000001f, 0, 0}, {1, 10, 10, 6}, {0, 0, 0, 0}}, 3, true},
        {"an end within the tolerance of the start closes the ring",
         {{0, 1000, 0, 0}, {0, 2000, 0, 0}, {0, 2000, 1000, 0}, {0, 1000.0005f, 0.0000004f, 0}}, 3, true},
        {"open", {{0, 0, 0, 0}, {0, 10, 0, 0}, {1, 20, 0, 5}}, 2, false},
        {"one element", {{0, 3, 4, 0}}, 0, false},
    };
    for (const Case &k : cases) {
        TGF_Element *chain = chainOf(k.els);
        TGF_Segment *head = TGF_LCx_To_Segments(chain, nullptr);
        const std::vector<TGF_Segment *> segs = ring(head);
        EXPECT_EQ(segs.size(), k.segments) << k.what;
        if (!segs.empty()) {
            // The head's back link tells the two forms apart: null in an open chain, the last
            // segment in a ring.
            EXPECT_EQ(head->prev != nullptr, k.ring) << k.what;
            if (k.ring) {
                // Compared exactly: an end that was merely near the start, such as 1000.0005
                // against 1000, must have been moved onto it, or the ring would keep a tiny gap.
                EXPECT_EQ(segs.back()->ex, head->sx) << k.what;
                EXPECT_EQ(segs.back()->ey, head->sy) << k.what;
            }
            for (size_t i = 0; i < segs.size(); ++i) {
                const TGF_Segment *g = segs[i];
                EXPECT_GT(std::hypot(g->ex - g->sx, g->ey - g->sy), 1e-4) << k.what;
                EXPECT_EQ(g->colorIndex, -1);
                if (i > 0) {
                    EXPECT_EQ(g->sx, segs[i - 1]->ex) << k.what;
                    EXPECT_EQ(g->prev, segs[i - 1]) << k.what;
                }
            }
        }
        TGF_Delete_Segment_Ring(head, nullptr);
        TGF_Delete_Element_List(chain, nullptr);
    }

    // A line's direction and box, and an arc whose chord is longer than its diameter: still an
    // arc, the centre on the other side of the chord, the radius unchanged.
    TGF_Element *chain = chainOf({{0, 0, 0, 0}, {0, 4, 3, 0}, {1, 24, 3, 4}});
    // For a line, ax and ay hold the direction, here (4, 3) with a sweep of 1. For an arc they
    // hold the centre.
    TGF_Segment *head = TGF_LCx_To_Segments(chain, nullptr);
    const std::vector<TGF_Segment *> segs = ring(head);
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0]->type, 0);
    EXPECT_EQ(segs[0]->sweep, 1.0);
    EXPECT_EQ(segs[0]->ax, 4);
    EXPECT_EQ(segs[0]->ay, 3);
    EXPECT_EQ(segs[0]->box.XMax, 4);
    EXPECT_EQ(segs[1]->type, 1);
    EXPECT_EQ(segs[1]->radius, 4);
    // The chord from (4, 3) to (24, 3) is 20 long and the diameter 8. The centre still lies on the
    // chord's perpendicular bisector, at x = 14.
    EXPECT_NEAR(segs[1]->ax, 14, 1e-9);
    EXPECT_LT(segs[1]->ay, 3) << "the centre lies right of the chord";
    EXPECT_GT(segs[1]->sweep, 0);
    double x, y;
    // The centre is at least 10 away from the end point while the stored radius is 4, so
    // evaluation cannot rest on that radius alone and still has to land on (24, 3).
    TGF_Segment_Point(segs[1], 1, &x, &y);
    EXPECT_NEAR(x, 24, 1e-6);
    EXPECT_NEAR(y, 3, 1e-6);
    TGF_Delete_Segment_Ring(head, nullptr);
    TGF_Delete_Element_List(chain, nullptr);
}

// The conversions are chained, each working on the previous result, so an error in either
// direction shows up when the first and last segment rings are compared.
TEST(SegmentChains, RoundTripsAndCopies)
{
    // Kind 5 -> kind 1 -> kind 5 keeps the segments and their end points to float precision.
    TGF_Contour *lc = lcContour({{0, 0, 0, 0}, {0, 100, 0, 0}, {1, 100, 100, 60}, {1, 0, 100, -70}, {0, 0, 50, 0},
                                 {0, 0, 0, 0}});
    TGF_Contour *five = TGF_LCx_Contour_To_Segments(lc, nullptr);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->kind, TGF_KIND_SEGMENTS);
    // The two kinds count differently: segments here, elements including the start point in a
    // chain. The same outline is therefore 5 in one and 6 in the other.
    EXPECT_EQ(five->N, 5);
    EXPECT_EQ(five->closed, 1);
    // The chord runs up from (100, 0) to (100, 100), so the centre lies left of it at 100 -
    // sqrt(1100) ≈ 66.83, and the arc reaches 66.83 + 60 ≈ 126.83.
    EXPECT_NEAR(five->box.XMax, 100 - std::sqrt(3600.0 - 2500.0) + 60, 1e-3) << "the arc to (100, 100) bulges past it";
    TGF_Contour *one = TGF_Segment_Contour_To_LCx(five, nullptr);
    EXPECT_EQ(one->kind, TGF_KIND_LC);
    EXPECT_EQ(one->N, 6);
    TGF_Contour *again = TGF_LCx_Contour_To_Segments(one, nullptr);
    const std::vector<TGF_Segment *> a = ring(static_cast<TGF_Segment *>(five->data)),
                                     b = ring(static_cast<TGF_Segment *>(again->data));
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->type, b[i]->type);
        EXPECT_NEAR(a[i]->ex, b[i]->ex, 1e-4);
        EXPECT_NEAR(a[i]->ey, b[i]->ey, 1e-4);
        EXPECT_EQ(a[i]->radius, b[i]->radius);
    }

    // A copy of the ring is a ring of new records; changing it leaves the source alone.
    TGF_Contour *copy = TGF_Copy_Segment_Contour(five, nullptr);
    const std::vector<TGF_Segment *> c = ring(static_cast<TGF_Segment *>(copy->data));
    ASSERT_EQ(c.size(), a.size());
    // The closing link must lead to the copy's own last record, not to one in the source.
    EXPECT_EQ(c.front()->prev, c.back());
    EXPECT_EQ(copy->N, five->N);
    for (size_t i = 0; i < c.size(); ++i) {
        EXPECT_NE(c[i], a[i]);
        EXPECT_EQ(c[i]->ex, a[i]->ex);
        // Writing to the copy prepares the check below that the source's first end is still 100.
        c[i]->ex += 1;
    }
    EXPECT_EQ(a[0]->ex, 100);
    for (TGF_Contour *k : {lc, five, one, again, copy})
        TGF_Delete_Contour(k, nullptr);

    // An open chain stays open, contours of another kind give nothing.
    TGF_Contour *open = lcContour({{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}}, false);
    TGF_Contour *openFive = TGF_LCx_Contour_To_Segments(open, nullptr);
    // The chain ends on its own start point, yet the flag stays 0: it follows the source's flag
    // and not the geometry.
    EXPECT_EQ(openFive->closed, 0);
    TGF_Contour *pts = pointsContour({{1, 0, 0}, {2, 1, 1}});
    EXPECT_EQ(TGF_LCx_Contour_To_Segments(pts, nullptr), nullptr);
    EXPECT_EQ(TGF_Copy_Segment_Contour(pts, nullptr), nullptr);
    EXPECT_EQ(TGF_Segment_Contour_To_LCx(pts, nullptr), nullptr);
    EXPECT_EQ(TGF_LCx_To_Segments(nullptr, nullptr), nullptr);
    EXPECT_EQ(TGF_Segments_To_LCx(nullptr, nullptr), nullptr);
    for (TGF_Contour *k : {open, openFive, pts})
        TGF_Delete_Contour(k, nullptr);
}

// The tags make the tree readable as text, with children in brackets. Comparing that text after
// each conversion shows that nesting, sibling order and tags were carried over.
TEST(SegmentChains, TreesAndSignets)
{
    auto tri = [](float x, int tag) {
        return tagged(lcContour({{0, x, 0, 0}, {0, x + 10, 0, 0}, {0, x, 10, 0}, {0, x, 0, 0}}), tag);
    };
    TGF_Contour *root = tri(0, 1);
    root->children = tri(2, 2);
    root->children->next = tri(4, 3);
    root->next = tri(20, 4);
    TGF_Signet *s = signetWith(root, "g");
    s->LSB = -5;
    TGF_Signet *five = TGF_Signet_LCx_To_Segments(s);
    EXPECT_EQ(shapeOf(five->contours), "1(2 3) 4");
    EXPECT_STREQ(five->name.c_str(), "g");
    EXPECT_EQ(five->LSB, -5);
    TGF_Signet *copy = TGF_Copy_Segment_Signet(five);
    EXPECT_EQ(shapeOf(copy->contours), "1(2 3) 4");
    TGF_Signet *back = TGF_Signet_Segments_To_LCx(copy);
    EXPECT_EQ(shapeOf(back->contours), "1(2 3) 4");
    TGF_For_Each_Contour(back->contours, [](TGF_Contour *c) {
        EXPECT_EQ(c->kind, TGF_KIND_LC);
        // Three segments plus the start point make four elements again.
        EXPECT_EQ(c->N, 4);
    });
    // A branch is one contour with what lies below it, so sibling 4 is left behind.
    TGF_Contour *branch = TGF_Copy_Segment_Branch(five->contours, nullptr);
    EXPECT_EQ(shapeOf(branch), "1(2 3)");
    TGF_Delete_Contour_Tree(branch, nullptr);
    // The loop variable is a copy of each pointer, so s, five, copy and back still hold their old
    // addresses afterwards and must not be used again.
    for (TGF_Signet *k : {s, five, copy, back})
        TGF_Release_Signet(k);
    EXPECT_EQ(TGF_Signet_LCx_To_Segments(nullptr), nullptr);
    EXPECT_EQ(TGF_Copy_Segment_Signet(nullptr), nullptr);
    EXPECT_EQ(TGF_Signet_Segments_To_LCx(nullptr), nullptr);
}
