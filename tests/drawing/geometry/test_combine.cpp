// Union of contour trees and overlap removal: disjoint, overlapping and nested squares, an empty
// partner, the linking of vertices at equal parameters, an open walk, contours of kinds without
// a segment copy, and the selection modes that prune or dissolve loops.
#include "combinefixtures.h"
#include "tgfcombine.h"
#include "tgfcrossings.h"
#include "treefixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct Outline {
    TGF_Contour *tree = nullptr;
    ~Outline() { TGF_Delete_Contour_Tree(tree, nullptr); }
};

TGF_Contour *siblings(std::vector<TGF_Contour *> cs)
{
    for (size_t i = 0; i + 1 < cs.size(); ++i)
        cs[i]->next = cs[i + 1];
    return cs.empty() ? nullptr : cs[0];
}

TGF_Contour *holding(TGF_Contour *outer, TGF_Contour *inner)
{
    outer->children = inner;
    return outer;
}

} // namespace

TEST(ContourCombination, UnionOfSquares)
{
    UseDrawingServices services;
    struct Case {
        const char *name;
        TGF_Contour *(*a)();
        TGF_Contour *(*b)();
        int topLevel;
        int total;
        double area; // of the first top-level contour
        TGF_Box box; // of the first top-level contour
    };
    const Case cases[] = {
        {"disjoint squares stay apart", [] { return squareContour(0, 0, 2, 2); },
         [] { return squareContour(5, 0, 7, 2); }, 2, 2, 4, {0, 2, 0, 2}},
        {"overlapping squares keep the outer boundary alone", [] { return squareContour(0, 0, 2, 2); },
         [] { return squareContour(1, 1, 3, 3); }, 1, 1, 7, {0, 3, 0, 3}},
        {"a clockwise partner is reoriented first", [] { return squareContour(0, 0, 2, 2); },
         [] { return squareContour(1, 1, 3, 3, true); }, 1, 1, 7, {0, 3, 0, 3}},
        {"a square inside another is dissolved", [] { return squareContour(0, 0, 4, 4); },
         [] { return squareContour(1, 1, 2, 2); }, 1, 1, 16, {0, 4, 0, 4}},
        {"the empty partner gives a reoriented copy", [] { return squareContour(0, 0, 2, 2, true); },
         []() -> TGF_Contour * { return nullptr; }, 1, 1, 4, {0, 2, 0, 2}},
        {"a cross of two bars gives one twelve-cornered outline", [] { return squareContour(0, 1, 3, 2); },
         [] { return squareContour(1, 0, 2, 3); }, 1, 1, 5, {0, 3, 0, 3}},
        // A glyph fills by the non-zero rule: a square laid twice the same way fills once (the
        // dot below of DejaVuSans' U+1EC7 is two copies), where nested as a hole it emptied both.
        {"a square laid twice counts once",
         [] {
             TGF_Contour *c = squareContour(0, 0, 2, 2);
             c->children = squareContour(0, 0, 2, 2);
             return c;
         },
         [] { return squareContour(1, 1, 3, 3); }, 1, 1, 7, {0, 3, 0, 3}},
        // A glyph's own contours may overlap (an ogonek over its letter): each tree fills their
        // union, and where the copy overlaps as well, four squares cover one place.
        {"a tree's own overlapping squares unite",
         [] { return siblings({squareContour(0, 0, 2, 2), squareContour(1, 1, 3, 3)}); },
         [] { return squareContour(5, 0, 7, 2); }, 2, 2, 7, {0, 3, 0, 3}},
        {"two trees of overlapping squares over each other",
         [] { return siblings({squareContour(0, 0, 2, 2), squareContour(1, 1, 3, 3)}); },
         [] { return siblings({squareContour(0.5f, 0.5f, 2.5f, 2.5f), squareContour(1.5f, 1.5f, 3.5f, 3.5f)}); }, 1,
         1, 16 - 3 * 2.25, {0, 3.5f, 0, 3.5f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Outline a{c.a()}, b{c.b()}, out;
        TGF_Union_Trees(a.tree, b.tree, out.tree, nullptr);
        EXPECT_EQ(TGF_Vertices(), nullptr);
        int top = 0;
        for (const TGF_Contour *k = out.tree; k; k = k->next)
            ++top;
        EXPECT_EQ(top, c.topLevel);
        const auto all = treeContours(out.tree);
        ASSERT_EQ(int(all.size()), c.total);
        for (const TGF_Contour *k : all) {
            EXPECT_EQ(k->kind, TGF_KIND_LC);
            EXPECT_TRUE(k->closed);
            EXPECT_EQ(k->orientation, TGF_CCW_ORIENTED);
        }
        EXPECT_NEAR(contourArea(out.tree), c.area, 1e-4);
        EXPECT_NEAR(out.tree->box.XMin, c.box.XMin, 1e-4);
        EXPECT_NEAR(out.tree->box.XMax, c.box.XMax, 1e-4);
        EXPECT_NEAR(out.tree->box.YMin, c.box.YMin, 1e-4);
        EXPECT_NEAR(out.tree->box.YMax, c.box.YMax, 1e-4);
        // The inputs are left as they were.
        EXPECT_EQ(a.tree->kind, TGF_KIND_LC);
        EXPECT_EQ(a.tree->paintNumber, 0);
    }
}

// A lens of five arcs (the board of DejaVuSans' draughts king, reduced) and its copy moved by
// (204.8, 149.504) cross twice, once 0.006 units before a corner of the copy: the loop of the
// overlap starts there with an element 0.006 long, and the overlap was kept as a second outline
// beside the union, as if it were no part of it. shapely's unary_union of the same chains sampled
// within 0.001 unit has the area 880229.2.
TEST(ContourCombination, AUnionCrossingNextToACornerIsOneOutline)
{
    UseDrawingServices services;
    const std::vector<El> lens = {{0, 1403, 1368, 0},
                                  {1, 86.457428f, 1107.37524f, -709.325073f},
                                  {1, 133.152802f, 1231.60022f, -218.168167f},
                                  {1, 310, 1368, -2535.25684f},
                                  {1, 349.131836f, 1386.2511f, -3047.54321f},
                                  {1, 1403, 1368, -3138.04688f}};
    std::vector<El> moved = lens;
    for (El &e : moved) {
        e.x += 204.8f;
        e.y += 149.504f;
    }
    Outline a{lcContour(lens)}, b{lcContour(moved)}, out;
    TGF_Contour_Bounds(a.tree);
    TGF_Contour_Bounds(b.tree);
    TGF_Union_Trees(a.tree, b.tree, out.tree, nullptr);
    ASSERT_NE(out.tree, nullptr);
    EXPECT_EQ(out.tree->next, nullptr);
    EXPECT_EQ(out.tree->children, nullptr);
    EXPECT_NEAR(contourArea(out.tree), 880229.2, 5);
    EXPECT_NEAR(out.tree->box.XMin, 86.4574, 1e-3);
    EXPECT_NEAR(out.tree->box.XMax, 1607.8, 1e-3);
}

// Two arcs of DejaVuSans' U+FEEE and its moved copy, each closed through its centre, run nearly
// opposite ways and cross twice at 1.4 degrees, 3.7 units apart, about a lens 0.023 wide that both
// fill. Sampled within 0.001 unit, the crossings of the chords lie up to 0.07 units from those of
// the circles; the union's outline must pass through the circles' own.
TEST(ContourCombination, ArcsCrossingAtAShallowAngleCrossWhereTheirCirclesDo)
{
    UseDrawingServices services;
    Outline a{lcContour({{0, 598.40625f, 397.46875f, 0},
                         {1, 593.627014f, 403.327911f, 153.558029f},
                         {0, 477.06f, 303.367f, 0},
                         {0, 598.40625f, 397.46875f, 0}})},
        b{lcContour({{0, 591.862488f, 405.816498f, 0},
                     {1, 597.797791f, 398.28064f, 145.424118f},
                     {0, 709.012f, 491.979f, 0},
                     {0, 591.862488f, 405.816498f, 0}})},
        out;
    TGF_Contour_Bounds(a.tree);
    TGF_Contour_Bounds(b.tree);
    TGF_Union_Trees(a.tree, b.tree, out.tree, nullptr);
    ASSERT_NE(out.tree, nullptr);
    EXPECT_EQ(out.tree->next, nullptr);
    EXPECT_EQ(out.tree->children, nullptr);
    // The lens is covered twice: 0.05642 units² (shapely, both sectors sampled within 1e-7).
    EXPECT_NEAR(contourArea(a.tree) + contourArea(b.tree) - contourArea(out.tree), 0.05642, 0.001);
    // The circles cross at (595.025365, 401.673791) and (597.358326, 398.804753), exactly.
    for (const auto &x : {std::pair{595.025365, 401.673791}, std::pair{597.358326, 398.804753}}) {
        double nearest = HUGE_VAL;
        for (const TGF_Element *e = elementsOfContour(out.tree); e; e = e->next)
            nearest = std::fmin(nearest, std::hypot(e->x - x.first, e->y - x.second));
        EXPECT_LT(nearest, 1e-4) << x.first << ", " << x.second;
    }
}

TEST(ContourCombination, OverlappingSquaresLeaveTwoCrossingsAndTheirCuts)
{
    UseDrawingServices services;
    Outline a{squareContour(0, 0, 2, 2)}, b{squareContour(1, 1, 3, 3)};
    TGF_Free_Vertices();
    Outline sa{TGF_Tree_To_Segments(a.tree, nullptr)}, sb{TGF_Tree_To_Segments(b.tree, nullptr)};
    TGF_Two_Tree_Cuts(sa.tree, sb.tree);
    // Two crossings (two vertices each) and one vertex at every segment start of both squares.
    EXPECT_EQ(TGF_Vertex_Count(), 4 + 4 + 4);
    EXPECT_EQ(sa.tree->paintNumber, 1);
    EXPECT_EQ(sb.tree->paintNumber, 1);
    int crossings = 0;
    for (const TGF_Vertex *v = TGF_Vertices(); v; v = v->next)
        if ((std::fabs(v->x - 2) < 1e-6 && std::fabs(v->y - 1) < 1e-6) ||
            (std::fabs(v->x - 1) < 1e-6 && std::fabs(v->y - 2) < 1e-6))
            ++crossings;
    EXPECT_EQ(crossings, 4);
    TGF_Link_Vertices();
    for (const TGF_Vertex *v = TGF_Vertices(); v; v = v->next)
        EXPECT_NE(v->link, nullptr);
    Outline loops;
    TGF_Trace_LCx(loops.tree, nullptr);
    TGF_Free_Vertices();
    // The outer boundary holding the overlap, both counterclockwise.
    ASSERT_NE(loops.tree, nullptr);
    EXPECT_EQ(loops.tree->next, nullptr);
    ASSERT_NE(loops.tree->children, nullptr);
    EXPECT_NEAR(contourArea(loops.tree), 7, 1e-4);
    EXPECT_NEAR(contourArea(loops.tree->children), 1, 1e-4);
    EXPECT_EQ(loops.tree->children->orientation, TGF_CCW_ORIENTED);
    loops.tree = TGF_Dissolve_Tree(loops.tree, 2, nullptr);
    EXPECT_EQ(loops.tree->children, nullptr);
}

// The crossings of two contours of many segments are those of every pair tried in ring order,
// found in that order, with the same stretches where a tooth's tip or a corner lies on the other
// outline: a comb of 30 teeth against a bar across them, against a bar whose edge touches the
// tips, against an arc-topped bar, and against the comb moved half a tooth.
TEST(ContourCombination, ManySegmentCrossingsAreThoseOfEveryPairInRingOrder)
{
    UseDrawingServices services;
    auto comb = [](float dx, float dy) {
        std::vector<El> els = {{0, dx, dy, 0}, {0, 300 + dx, dy, 0}, {0, 300 + dx, 20 + dy, 0}};
        for (int k = 29; k >= 0; --k) {
            els.push_back({0, float(10 * k + 5) + dx, 50 + dy, 0});
            els.push_back({0, float(10 * k) + dx, 20 + dy, 0});
        }
        els.push_back({0, dx, dy, 0});
        return els;
    };
    // A bar from x -5 to 305 whose bottom is 31 pieces (their ends at the teeth's tips' x), and
    // its top as many, or one arc.
    auto bar = [](float y0, float y1, bool arc) {
        std::vector<El> els = {{0, -5, y0, 0}};
        for (int k = 1; k <= 31; ++k)
            els.push_back({0, float(10 * k - 5), y0, 0});
        els.push_back({0, 305, y1, 0});
        if (arc)
            els.push_back({1, -5, y1, 200});
        else
            for (int k = 30; k >= 0; --k)
                els.push_back({0, float(10 * k - 5), y1, 0});
        els.push_back({0, -5, y0, 0});
        return els;
    };
    const struct {
        const char *name;
        std::vector<El> a, b;
    } cases[] = {
        {"a bar across the teeth", comb(0, 0), bar(30, 40, false)},
        {"a bar touching the tips", comb(0, 0), bar(50, 60, false)},
        {"an arc-topped bar", comb(0, 0), bar(25, 30, true)},
        {"the comb moved", comb(0, 0), comb(5, 15)},
        {"the comb moved, the other way", comb(5, 15), comb(0, 0)},
    };
    struct Found {
        const TGF_Segment *in, *out;
        double tIn, tOut, x, y;
    };
    auto segs = [](const std::vector<El> &els) {
        TGF_Contour *lc = lcContour(els);
        TGF_Contour_Bounds(lc);
        TGF_Contour *s = TGF_Tree_To_Segments(lc, nullptr);
        TGF_Delete_Contour(lc, nullptr);
        return s;
    };
    auto ring = [](const TGF_Contour *c) {
        std::vector<TGF_Segment *> out;
        TGF_Segment *first = static_cast<TGF_Segment *>(c->data);
        for (TGF_Segment *s = first; s; s = s->next == first ? nullptr : s->next)
            out.push_back(s);
        return out;
    };
    // Each vertex by the index of its segments in the rings of both contours, then the contours'
    // segments as the stretches left them.
    auto listing = [&](const TGF_Contour *a, const TGF_Contour *b) {
        std::vector<TGF_Segment *> all = ring(a), rb = ring(b);
        all.insert(all.end(), rb.begin(), rb.end());
        auto index = [&](const TGF_Segment *s) {
            for (size_t i = 0; i < all.size(); ++i)
                if (all[i] == s)
                    return double(i);
            return -1.0;
        };
        std::vector<double> out;
        for (const TGF_Vertex *v = TGF_Vertices(); v; v = v->next)
            out.insert(out.end(), {index(v->seg_in), index(v->seg_out), v->t_in, v->t_out, v->x, v->y});
        for (const TGF_Segment *s : all)
            out.insert(out.end(), {s->sx, s->sy, s->ex, s->ey});
        return out;
    };
    for (const auto &c : cases) {
        // Every pair in ring order, the larger contour's segments outside.
        TGF_Free_Vertices();
        Outline a{segs(c.a)}, b{segs(c.b)};
        TGF_Contour *big = a.tree->N < b.tree->N ? b.tree : a.tree, *small = big == a.tree ? b.tree : a.tree;
        ASSERT_GE(small->N, 24) << c.name;
        bool found = false;
        for (TGF_Segment *r : ring(big)) {
            if (!TGF_Segment_Box_Meets(r->box, small->box))
                continue;
            for (TGF_Segment *s : ring(small))
                found = TGF_Segment_Cuts(r, s) || found;
        }
        if (found) {
            TGF_Cut_Contour(a.tree);
            TGF_Cut_Contour(b.tree);
        }
        const std::vector<double> expected = listing(a.tree, b.tree);
        TGF_Free_Vertices();
        Outline a2{segs(c.a)}, b2{segs(c.b)};
        EXPECT_TRUE(TGF_Contour_Pair_Cuts(a2.tree, b2.tree)) << c.name;
        EXPECT_TRUE(found) << c.name;
        EXPECT_EQ(listing(a2.tree, b2.tree), expected) << c.name;
        TGF_Free_Vertices();
    }
}

TEST(ContourCombination, LinkingTakesTheNearestLaterVertexAndEqualParameters)
{
    TGF_Segment s{}, u{}, w{};
    struct Case {
        const char *name;
        double tOut;
        std::vector<double> laterIn; // t_in of the vertices arriving along s
        int expected; // index into laterIn, -1 none
    };
    const Case cases[] = {
        {"the nearest later one", 0.25, {0.9, 0.5, 0.1}, 1},
        {"an equal parameter on the second search", 0.5, {0.5}, 0},
        {"a later one beats an equal one", 0.5, {0.5, 0.7}, 1},
        {"earlier ones are never taken", 0.5, {0.2, 0.4999}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TGF_Free_Vertices();
        TGF_Vertex *v = TGF_New_Vertex(&u, 0.5, &s, c.tOut, 0, 0);
        std::vector<TGF_Vertex *> later;
        for (double t : c.laterIn)
            later.push_back(TGF_New_Vertex(&s, t, &w, 0, 0, 0));
        TGF_Link_Vertices();
        EXPECT_EQ(v->link, c.expected < 0 ? nullptr : later[size_t(c.expected)]);
        TGF_Free_Vertices();
    }
}

// Two crossings of s at one point (three contours through it): each is reached once, the one
// found first before the other, so that no walk leaves the other out and runs into a visited one.
TEST(ContourCombination, CrossingsAtOneParameterAreLinkedInTheOrderFound)
{
    TGF_Segment s{}, u{}, a{}, b{}, w{};
    TGF_Free_Vertices();
    TGF_Vertex *start = TGF_New_Vertex(&u, 1, &s, 0, 0, 0);
    TGF_Vertex *xIn = TGF_New_Vertex(&s, 0.5, &a, 0.3, 5, 0);
    TGF_Vertex *xOut = TGF_New_Vertex(&a, 0.3, &s, 0.5, 5, 0);
    TGF_Vertex *yIn = TGF_New_Vertex(&s, 0.5, &b, 0.6, 5, 0);
    TGF_Vertex *yOut = TGF_New_Vertex(&b, 0.6, &s, 0.5, 5, 0);
    TGF_Vertex *end = TGF_New_Vertex(&s, 1, &w, 0, 10, 0);
    TGF_Link_Vertices();
    EXPECT_EQ(start->link, xIn);
    EXPECT_EQ(xOut->link, yIn);
    EXPECT_EQ(yOut->link, end);
    TGF_Free_Vertices();
}

TEST(ContourCombination, AnOpenWalkEndsAtItsLastVertex)
{
    UseDrawingServices services;
    Outline open{lcContour({{0, 0, 0, 0}, {0, 4, 0, 0}, {0, 4, 3, 0}}, false)};
    Outline seg{TGF_Contour_To_Segments(open.tree, nullptr)};
    ASSERT_NE(seg.tree, nullptr);
    EXPECT_EQ(seg.tree->orientation, TGF_UNKNOWN_ORIENTED);
    TGF_Free_Vertices();
    TGF_Cut_Contour(seg.tree);
    EXPECT_EQ(TGF_Vertex_Count(), 3);
    TGF_Link_Vertices();
    Outline out;
    TGF_Trace_LCx(out.tree, nullptr);
    TGF_Free_Vertices();
    ASSERT_NE(out.tree, nullptr);
    EXPECT_FALSE(out.tree->closed);
    EXPECT_EQ(out.tree->orientation, TGF_UNKNOWN_ORIENTED);
    const auto els = elementsOf(elementsOfContour(out.tree));
    ASSERT_EQ(els.size(), 3u);
    EXPECT_EQ(els.back().x, 4);
    EXPECT_EQ(els.back().y, 3);
    // Every mode keeps an open contour.
    for (int mode = 0; mode <= 2; ++mode)
        EXPECT_FALSE(TGF_Selection_Removes(mode, TGF_UNKNOWN_ORIENTED));
}

TEST(ContourCombination, AContourWithoutASegmentCopyKeepsItsChildrenAndSiblings)
{
    UseDrawingServices services;
    TGF_Contour *polygon = nullptr;
    TGF_Create_Contour(polygon, TGF_KIND_POLYGON, nullptr);
    polygon->colorIndex = 1;
    Outline tree{siblings({holding(polygon, squareContour(1, 1, 2, 2, true, 2)), squareContour(5, 0, 6, 1, false, 3)})};
    Outline copy{TGF_Tree_To_Segments(tree.tree, nullptr)};
    EXPECT_EQ(shapeOf(copy.tree), "2 3");
    for (const TGF_Contour *k : treeContours(copy.tree))
        EXPECT_EQ(k->kind, TGF_KIND_SEGMENTS);
}

TEST(ContourCombination, PruneDropsSubtreesAndDissolveKeepsChildren)
{
    UseDrawingServices services;
    // An outer square holding a square that holds a third, with the orientations of each case.
    auto make = [](int o1, int o2, int o3) {
        TGF_Contour *t = holding(squareContour(0, 0, 10, 10, true, 1),
                                 holding(squareContour(1, 1, 9, 9, false, 2), squareContour(2, 2, 3, 3, true, 3)));
        t->orientation = o1;
        t->children->orientation = o2;
        t->children->children->orientation = o3;
        return t;
    };
    constexpr int CW = TGF_CW_ORIENTED, CCW = TGF_CCW_ORIENTED, OPEN = TGF_UNKNOWN_ORIENTED;
    struct Case {
        int o1, o2, o3;
        int mode;
        bool dissolve;
        const char *shape;
    };
    const Case cases[] = {
        {CW, CCW, CW, 1, false, "1(2(3))"}, // alternating as mode 1 wants
        {CW, CCW, CW, 1, true, "1(2(3))"},
        {CW, CCW, CW, 2, false, ""}, // the root goes with its subtree
        {CW, CW, CCW, 2, true, "2(3)"}, // the root goes, its children move up
        {CW, CW, CCW, 2, false, ""},
        {CCW, CCW, OPEN, 2, true, "1(3)"}, // the wrong-way child dissolves, the open grandchild stays
        {CCW, CW, CCW, 0, true, ""},
        {OPEN, CW, CCW, 0, false, "1"},
        {CW, CCW, CW, 7, false, "1(2(3))"}, // an unknown mode removes nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        Outline t{make(c.o1, c.o2, c.o3)};
        t.tree = c.dissolve ? TGF_Dissolve_Tree(t.tree, c.mode, nullptr) : TGF_Prune_Tree(t.tree, c.mode, nullptr);
        EXPECT_EQ(shapeOf(t.tree), c.shape);
    }
}

TEST(ContourCombination, SignetOverlapRemoval)
{
    UseDrawingServices services;
    struct Case {
        const char *name;
        void (*op)(const TGF_Signet *, TGF_Signet *&);
        int contours;
        double area; // summed signed areas of the result
    };
    // Two overlapping squares and a ring: a square with a square hole.
    const Case cases[] = {
        {"fill", TGF_Signet_Fill_Overlaps, 2, 7 + 16},
        {"remove", TGF_Signet_Remove_Overlaps, 3, 7 + 16 - 4},
        {"fill and prune", TGF_Signet_Fill_Overlaps_Prune, 2, 7 + 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TGF_Signet *s = signetWith(siblings({squareContour(0, 0, 2, 2), squareContour(1, 1, 3, 3),
                                             holding(squareContour(10, 0, 14, 4), squareContour(11, 1, 13, 3, true))}));
        TGF_Signet *out = nullptr;
        c.op(s, out);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(TGF_Vertices(), nullptr);
        EXPECT_EQ(TGF_Work_List(), nullptr);
        const auto all = treeContours(out->contours);
        EXPECT_EQ(int(all.size()), c.contours);
        double area = 0;
        for (const TGF_Contour *k : all)
            area += contourArea(k);
        EXPECT_NEAR(area, c.area, 1e-3);
        EXPECT_NEAR(out->EE.XMax, 14, 1e-4);
        TGF_Release_Signet(out);
        TGF_Release_Signet(s);
    }
    TGF_Signet *none = nullptr;
    TGF_Signet_Fill_Overlaps(nullptr, none);
    EXPECT_EQ(none, nullptr);
}
