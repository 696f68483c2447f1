// Open line and arc pieces whose ends touch chained into longer contours, closed when their ends
// meet, with the absorbed pieces deleted from the Signet's tree.
#include "tgfjoin.h"
#include "treefixtures.h"

#include <gtest/gtest.h>

namespace {

// Follows only the next links, so contours nested as children are not collected, and a null start
// gives an empty vector.
std::vector<TGF_Contour *> levelOf(TGF_Contour *c)
{
    std::vector<TGF_Contour *> out;
    for (; c; c = c->next)
        out.push_back(c);
    return out;
}

} // namespace

// Each case chains its pieces as siblings tagged 1, 2, 3 and so on, joins them, and then examines
// the contour that still carries tag 1. The other pieces are judged only by how many contours
// remain on the top level.
TEST(Join, PiecesIntoContours)
{
    struct Case {
        const char *what;
        // An element holds type, x, y and radius. The first one gives the starting point, and each
        // later one is a line (0) or an arc (1) from the point before it.
        std::vector<std::vector<El>> pieces;
        // The largest gap between two ends that still counts as touching. Even at 0 a small slack
        // remains: the cases below join across 0.5e-6 but not across 2e-6.
        float tau;
        std::vector<El> first; // the first contour's elements afterwards
        size_t contours;
        bool closed;
    };
    const Case cases[] = {
        {"A P-Q, B Q-R", {{{0, 0, 0, 0}, {0, 10, 0, 0}}, {{0, 10, 0, 0}, {0, 10, 10, 0}}}, 0,
         {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 10, 0}}, 1, false},
        {"A P-Q, B R-Q: B reversed", {{{0, 0, 0, 0}, {0, 10, 0, 0}}, {{0, 10, 10, 0}, {0, 10, 0, 0}}}, 0,
         {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 10, 0}}, 1, false},
        {"A Q-P, B Q-R: A reversed", {{{0, 10, 0, 0}, {0, 0, 0, 0}}, {{0, 10, 0, 0}, {0, 10, 10, 0}}}, 0,
         {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 10, 0}}, 1, false},
        {"A Q-P, B R-Q: both reversed", {{{0, 10, 0, 0}, {0, 0, 0, 0}}, {{0, 20, 0, 0}, {0, 10, 0, 0}}}, 0,
         {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 20, 0, 0}}, 1, false},
        // The grown piece is compared again with the piece it passed over.
        {"three joins", {{{0, 0, 0, 0}, {0, 10, 0, 0}}, {{0, 20, 0, 0}, {0, 20, 10, 0}}, {{0, 10, 0, 0}, {0, 20, 0, 0}},
                         {{0, 20, 10, 0}, {0, 30, 10, 0}}}, 0,
         {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 20, 0, 0}, {0, 20, 10, 0}, {0, 30, 10, 0}}, 1, false},
        {"two halves of a circle", {{{0, 0, 0, 0}, {1, 100, 0, 50}}, {{0, 100, 0, 0}, {1, 0, 0, 50}}}, 0,
         {{0, 0, 0, 0}, {1, 100, 0, 50}, {1, 0, 0, 50}}, 1, true},
        {"tau 0: ends 0.5e-6 apart meet", {{{0, 0, 0, 0}, {0, 0.5f, 0, 0}}, {{0, 0.5f + 0.5e-6f, 0, 0}, {0, 1, 1, 0}}},
         0, {{0, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 1, 1, 0}}, 1, false},
        {"tau 0: ends 2e-6 apart do not", {{{0, 0, 0, 0}, {0, 0.5f, 0, 0}}, {{0, 0.5f + 2e-6f, 0, 0}, {0, 1, 1, 0}}},
         0, {{0, 0, 0, 0}, {0, 0.5f, 0, 0}}, 2, false},
        {"tau 1: ends 1.5 apart do not", {{{0, 0, 0, 0}, {0, 10, 0, 0}}, {{0, 11.5f, 0, 0}, {0, 20, 5, 0}}}, 1,
         {{0, 0, 0, 0}, {0, 10, 0, 0}}, 2, false},
        {"tau 1: ends 0.9 apart meet", {{{0, 0, 0, 0}, {0, 10, 0, 0}}, {{0, 10.9f, 0, 0}, {0, 20, 5, 0}}}, 1,
         {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 20, 5, 0}}, 1, false},
        {"own ends meet", {{{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 10, 0}, {0, 0, 1e-7f, 0}}}, 0,
         {{0, 0, 1e-7f, 0}, {0, 10, 0, 0}, {0, 10, 10, 0}, {0, 0, 1e-7f, 0}}, 1, true},
        // The first element stays a line and the last keeps its kind.
        {"own ends meet on an arc", {{{0, 0, 0, 0}, {0, 10, 0, 0}, {1, 0, 0, 8}}}, 0,
         {{0, 0, 0, 0}, {0, 10, 0, 0}, {1, 0, 0, 8}}, 1, true},
    };
    const UseDrawingServices services;
    for (const Case &k : cases) {
        // place is the link to fill next, first tree itself and then the next field of the piece
        // just added, so the pieces keep the order of the table.
        TGF_Contour *tree = nullptr, **place = &tree;
        int tag = 0;
        for (const std::vector<El> &p : k.pieces) {
            TGF_Contour *c = tagged(lcContour(p, false), ++tag);
            TGF_Contour_Bounds(c);
            *place = c;
            place = &c->next;
        }
        TGF_Signet *s = signetWith(tree);
        TGF_Signet_Join_Contours(s, k.tau);
        // Read again from the Signet, because tree and the pieces built above may have been
        // absorbed and deleted by the join.
        const std::vector<TGF_Contour *> level = levelOf(s->contours);
        EXPECT_EQ(level.size(), k.contours) << k.what;
        const TGF_Contour *first = nullptr;
        // Searched by tag, so the check does not depend on where the grown contour ends up among
        // its siblings.
        for (const TGF_Contour *c : level)
            if (c->colorIndex == 1)
                first = c;
        ASSERT_NE(first, nullptr) << k.what;
        const std::vector<El> got = elementsOf(elementsOfContour(first));
        // N counts the starting point too: two joined lines give three elements.
        EXPECT_EQ(first->N, int32_t(got.size())) << k.what;
        EXPECT_EQ(bool(first->closed), k.closed) << k.what;
        ASSERT_EQ(got.size(), k.first.size()) << k.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, k.first[i].type) << k.what << " element " << i;
            // With tau 1 the ends at x 10 and 10.9 must join at 10, the end of the first piece; a
            // midpoint of 10.45 would fail here.
            EXPECT_NEAR(got[i].x, k.first[i].x, 1e-6) << k.what << " element " << i;
            EXPECT_NEAR(got[i].y, k.first[i].y, 1e-6) << k.what << " element " << i;
            if (got[i].type == 1)
                EXPECT_EQ(got[i].r, k.first[i].r) << k.what << " element " << i;
        }
        // Compared exactly, since the tolerance above would hide a start left at y 0 beside an end
        // at y 1e-7.
        if (k.closed) {
            EXPECT_EQ(got.front().x, got.back().x) << k.what;
            EXPECT_EQ(got.front().y, got.back().y) << k.what;
        }
        TGF_Release_Signet(s);
    }
}

// The halves run from (0, 0) through (50, -50) to (100, 0) and back through (50, 50), which makes
// a circle of radius 50 about (50, 0) with the square inside it.
TEST(Join, HalvesOfACircleRebuildTheTree)
{
    const UseDrawingServices services;
    // The inner square sits beside the halves until the joined circle is sorted around it.
    TGF_Contour *a = tagged(lcContour({{0, 0, 0, 0}, {1, 50, -50, 50}, {1, 100, 0, 50}}, false), 1);
    TGF_Contour *b = tagged(lcContour({{0, 100, 0, 0}, {1, 50, 50, 50}, {1, 0, 0, 50}}, false), 2);
    TGF_Contour *inner =
        tagged(lcContour({{0, 40, -10, 0}, {0, 60, -10, 0}, {0, 60, 10, 0}, {0, 40, 10, 0}, {0, 40, -10, 0}}), 3);
    a->next = b;
    b->next = inner;
    TGF_Signet *s = signetWith(a);
    TGF_Signet_Join_Contours(s, 0);
    // The shape lists tags with children in parentheses: the circle keeps tag 1, tag 2 is gone,
    // and the square is now its child.
    EXPECT_EQ(shapeOf(s->contours), "1(3)");
    EXPECT_NEAR(s->EE.XMin, 0, 1e-4);
    EXPECT_NEAR(s->EE.XMax, 100, 1e-4);
    EXPECT_NEAR(s->EE.YMin, -50, 1e-4);
    EXPECT_NEAR(s->EE.YMax, 50, 1e-4);
    TGF_Release_Signet(s);
}

TEST(Join, DroppingAContourKeepsItsNeighbours)
{
    // 1 holds 2 and 4; 3 follows 1. Dropping 1: 2 takes its place, 3 goes below the end of the
    // first contour's child chain; the rebuild of a join sorts them later.
    TGF_Contour *one = tagged(lcContour({{0, 0, 0, 0}, {0, 1, 0, 0}}), 1);
    one->children = tagged(lcContour({{0, 0, 0, 0}, {0, 1, 0, 0}}), 2);
    one->children->next = tagged(lcContour({{0, 0, 0, 0}, {0, 1, 0, 0}}), 4);
    one->next = tagged(lcContour({{0, 0, 0, 0}, {0, 1, 0, 0}}), 3);
    TGF_Signet *s = signetWith(one);
    // Never linked into the Signet, so the test has to delete it itself at the end.
    TGF_Contour *stranger = tagged(lcContour({{0, 0, 0, 0}, {0, 1, 0, 0}}), 9);
    // A second pointer is passed, because the call may null the one it gets and stranger is still
    // needed afterwards.
    TGF_Contour *keep = stranger;
    TGF_Signet_Drop_Contour(s, &keep);
    EXPECT_EQ(keep, stranger);
    EXPECT_EQ(shapeOf(s->contours), "1(2 4) 3");
    // Here the contour is found, so the caller's pointer is cleared as well. Contour 4 stays the
    // sibling of 2, and 3 becomes the child of 2, which had none.
    TGF_Signet_Drop_Contour(s, &one);
    EXPECT_EQ(one, nullptr);
    EXPECT_EQ(shapeOf(s->contours), "2(3) 4");
    TGF_Delete_Contour(stranger, nullptr);
    TGF_Release_Signet(s);
}
