// Boxes of arcs, contours, Signets and lists; the containment tree, against a recursive
// reading of its rules and on trees of 30000 contours; arc boxes against shapely's bounds of
// the sampled arc.
#include "psfixtures.h"
#include "pythonrun.h"
#include "tgffixtures.h"

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks boxes and containment trees against independent answers: boxes worked out by hand,
// shapely's bounds of finely sampled arcs, and a plainly recursive form of the tree rules. Boxes
// are tested from single arcs up through contours and Signets to lists. Trees are compared as
// text, or by walking their links when they are large. Building a tree relinks the contours
// through their next and children pointers, so a comparison of two builders needs two separately
// made sets.
bool boxIs(const TGF_Box &b, float x0, float x1, float y0, float y1)
{
    return b.XMin == x0 && b.XMax == x1 && b.YMin == y0 && b.YMax == y1;
}

// Prints the sides in the order the case tables list them, XMin, XMax, YMin, YMax, so a failure
// message can be held against a row directly.
std::string boxText(const TGF_Box &b)
{
    std::ostringstream s;
    s << b.XMin << " " << b.XMax << " " << b.YMin << " " << b.YMax;
    return s.str();
}

// The merge and insert rules read literally, recursion and all, for small trees.
TGF_Contour *mergeRef(TGF_Contour *A, TGF_Contour *B)
{
    // An empty side hands back the other list whole, which also ends the recursion.
    if (!B)
        return A;
    if (!A)
        return B;
    if (TGF_Contour_Inside(A, B)) {
        TGF_Contour *b = B, *rest = B->next;
        // Cuts the first node of B loose before it moves down; otherwise its siblings would follow
        // it into A's children without being tested against A.
        b->next = nullptr;
        A->children = mergeRef(A->children, b);
        return mergeRef(A, rest);
    }
    if (TGF_Contour_Inside(B, A)) {
        // Here B takes in the head of A alone. A's remaining siblings are then merged with the
        // whole of B, so others that also lie inside B are found in turn.
        TGF_Contour *a = A, *rest = A->next;
        a->next = nullptr;
        B->children = mergeRef(a, B->children);
        return mergeRef(rest, B);
    }
    // Neither contains the other, so b is passed along A's siblings, and the next node of B starts
    // again at A. Merging 0 with the list 1 2, all disjoint, gives 0 1 2.
    TGF_Contour *b = B, *rest = B->next;
    b->next = nullptr;
    A->next = mergeRef(A->next, b);
    return mergeRef(A, rest);
}

// Adds the nodes of S to T one at a time: the head, then its former children, then its siblings.
// Both lists are used up, and the caller must take the returned head, because an inserted contour
// can become the parent of T.
TGF_Contour *insertRef(TGF_Contour *T, TGF_Contour *S)
{
    if (!S)
        return T;
    // Both links are kept in locals before they are cleared, since s goes in as a single node and
    // its subtree is inserted again from the top afterwards.
    TGF_Contour *s = S, *c = S->children, *n = S->next;
    s->children = s->next = nullptr;
    if (!T) {
        T = s;
    } else if (TGF_Contour_Inside(T, s)) {
        T->children = mergeRef(T->children, s);
    } else if (TGF_Contour_Inside(s, T)) {
        // s encloses T, so T leaves its level and becomes a child of s. The siblings T had are
        // then merged with s, which draws in those that s encloses too.
        TGF_Contour *r = T->next;
        T->next = nullptr;
        s->children = T;
        T = mergeRef(s, r);
    } else {
        T->next = mergeRef(T->next, s);
    }
    T = insertRef(T, c);
    return insertRef(T, n);
}

} // namespace

TEST(TgfBoxes, ArcBoxes)
{
    // The sign of the radius picks the direction: positive runs counter-clockwise, negative
    // clockwise. From (1, 0) to (0, 1), radius 1 covers a quarter and the box is 0 to 1 both ways;
    // radius -1 passes (0, -1) and (-1, 0), so the box becomes -1 to 1 both ways.
    struct Case {
        const char *what;
        float x1, y1, x2, y2, cx, cy, r;
        TGF_Box box;
    } cases[] = {
        {"quarter counter-clockwise", 1, 0, 0, 1, 0, 0, 1, {0, 1, 0, 1}},
        {"the other three quarters", 1, 0, 0, 1, 0, 0, -1, {-1, 1, -1, 1}},
        {"within quadrant 1", 2, 1, 1, 2, 0, 0, float(std::sqrt(5.0)), {1, 2, 1, 2}},
        {"quadrant 1 the long way", 1, 2, 2, 1, 0, 0, float(std::sqrt(5.0)),
         {-float(std::sqrt(5.0)), float(std::sqrt(5.0)), -float(std::sqrt(5.0)), float(std::sqrt(5.0))}},
        {"half from the left", -1, 0, 1, 0, 0, 0, 1, {-1, 1, -1, 0}},
    };
    for (const Case &c : cases) {
        TGF_Box b;
        TGF_Arc_Bounds(&b, c.x1, c.y1, c.x2, c.y2, c.cx, c.cy, c.r);
        EXPECT_TRUE(boxIs(b, c.box.XMin, c.box.XMax, c.box.YMin, c.box.YMax)) << c.what << ": " << boxText(b);
        TGF_Box_D d;
        TGF_Arc_Bounds_D(&d, c.x1, c.y1, c.x2, c.y2, c.cx, c.cy, c.r);
        EXPECT_NEAR(d.XMin, c.box.XMin, 1e-6) << c.what;
        EXPECT_NEAR(d.YMax, c.box.YMax, 1e-6) << c.what;
    }
    // A zero offset counts as negative on either axis: (1, 0) falls in quadrant 4, (0, 1) in 2,
    // and the centre itself in 3.
    struct Quadrant {
        float x, y;
        int q;
    } quadrants[] = {{1, 0, 4}, {0, 1, 2}, {-1, 0, 3}, {0, -1, 3}, {1, 1, 1}, {0, 0, 3}};
    for (const Quadrant &q : quadrants)
        EXPECT_EQ(TGF_Quadrant_Float(q.x, q.y, 0, 0), q.q) << q.x << " " << q.y;
    // With direction true the angle rises to the end, with false it falls. Halfway from 350 to 10
    // rising is 360, because the end is taken as 370 and the result is not folded back to 0;
    // falling, it is 180.
    struct Angle {
        float a, b;
        bool direction;
        double expect;
    } angles[] = {{10, 350, false, 0}, {350, 10, true, 360}, {350, 10, false, 180}};
    for (const Angle &a : angles)
        EXPECT_DOUBLE_EQ(TGF_Interpolate_Angle(a.a, a.b, a.direction, 0.5), a.expect);
}

TEST(TgfBoxes, ArcBoundsMatchTheSampledArc)
{
    // A fixed seed repeats the same arcs from run to run, so a reported arc number can be found
    // again.
    std::mt19937 rng(20261219);
    std::uniform_real_distribution<double> centre(-100, 100), radius(0.1, 50), angle(0, 360);
    std::ostringstream in;
    std::vector<TGF_Box> ours;
    for (int i = 0; i < 1000; ++i) {
        const float cx = float(centre(rng)), cy = float(centre(rng)), r = float(radius(rng));
        const double a1 = angle(rng) * M_PI / 180, a2 = angle(rng) * M_PI / 180;
        // Rounding to float moves the ends slightly off the circle. The script puts these same
        // rounded ends into its line, so both sides measure the same end points.
        const float x1 = float(cx + r * std::cos(a1)), y1 = float(cy + r * std::sin(a1));
        const float x2 = float(cx + r * std::cos(a2)), y2 = float(cy + r * std::sin(a2));
        // Odd arcs get a negative radius, so half of them run clockwise.
        const float signedR = i % 2 ? -r : r;
        TGF_Box b;
        TGF_Arc_Bounds(&b, x1, y1, x2, y2, cx, cy, signedR);
        ours.push_back(b);
        char line[200];
        // Nine significant digits bring a float back exactly, so Python works on the very values
        // used here.
        std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", double(x1), double(y1), double(x2),
                      double(y2), double(cx), double(cy), double(signedR));
        in << line;
    }
    // shapely's bounds of the arc sampled every 0.01 degrees, counter-clockwise for a positive
    // radius and clockwise for a negative one.
    const std::string script = R"(
import math, sys
import numpy as np
from shapely.geometry import LineString
for line in open(sys.argv[1]):
    x1, y1, x2, y2, cx, cy, r = map(float, line.split())
    a1 = math.degrees(math.atan2(y1 - cy, x1 - cx))
    a2 = math.degrees(math.atan2(y2 - cy, x2 - cx))
    sweep = (a2 - a1) % 360 if r > 0 else -((a1 - a2) % 360)
    n = int(abs(sweep) / 0.01)
    t = np.radians(a1 + np.arange(1, n + 1) * (0.01 if sweep >= 0 else -0.01))
    rr = abs(r)
    xs = np.concatenate(([x1], cx + rr * np.cos(t), [x2]))
    ys = np.concatenate(([y1], cy + rr * np.sin(t), [y2]))
    b = LineString(np.column_stack((xs, ys))).bounds
    print(b[0], b[2], b[1], b[3])
)";
    char path[] = "/tmp/kyv-arcs-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // mkstemp is needed just for the unique name; the stream below opens the file again by its
    // path.
    close(fd);
    {
        // The inner block closes the stream, which flushes the data before Python reads the file.
        std::ofstream f(path);
        f << in.str();
    }
    const std::string out = runPython(script, {path});
    std::remove(path);
    std::istringstream lines(out);
    int compared = 0;
    for (const TGF_Box &b : ours) {
        double x0, x1, y0, y1;
        // Stops at the first missing or unreadable line and shows the start of the output, where a
        // script's own message would appear.
        ASSERT_TRUE(lines >> x0 >> x1 >> y0 >> y1) << out.substr(0, 400);
        // The allowance is 1e-4 of the largest of 1, the box's sides and the coordinate: a box 50
        // wide with an edge at -120 may differ there by 0.012. Steps of 0.01 degrees miss an
        // extreme by about 2e-7 at most for radius 50, so the allowance is there for float
        // rounding.
        const double scale = std::fmax(1.0, std::fmax(std::fabs(b.XMax - b.XMin), std::fabs(b.YMax - b.YMin)));
        for (auto [ours, theirs] : {std::pair<double, double>{b.XMin, x0}, {b.XMax, x1}, {b.YMin, y0}, {b.YMax, y1}})
            EXPECT_NEAR(ours, theirs, 1e-4 * std::fmax(scale, std::fabs(theirs))) << "arc " << compared;
        ++compared;
    }
    EXPECT_EQ(compared, 1000);
}

TEST(TgfBoxes, ContourSignetAndListBoxes)
{
    VmBalance balance;
    UseTestServices services;
    TGF_Signet *s = nullptr;
    TGF_Create_Signet(s, "empty");
    TGF_Signet_Bounds(s);
    // With no contours the box is all zeros, not the unset form with its minimum above its
    // maximum; an empty list below gives the same.
    EXPECT_TRUE(boxIs(s->EE, 0, 0, 0, 0));
    TGF_Box b;
    TGF_List_Bounds(nullptr, &b);
    EXPECT_TRUE(boxIs(b, 0, 0, 0, 0));

    // Kind 3: eleven samples per segment.
    TGF_Contour *poly = nullptr;
    TGF_Create_Contour(poly, TGF_KIND_POLY, nullptr);
    TGF_Poly_Segment *seg = nullptr;
    TGF_Create_Poly_Segment(nullptr, seg, 1, 2, -1, -1);
    seg->coeff[0][1] = 10;  // x = 10 t
    seg->coeff[1][2] = -4;  // y = -4 t^2
    poly->data = seg;
    TestServices::horner = 0;
    TGF_Contour_Bounds(poly);
    // Eleven points with one evaluation for x and one for y make 22. Over t from 0 to 1, x reaches
    // 10 and y reaches -4, which gives the box below.
    EXPECT_EQ(TestServices::horner, 22);
    EXPECT_TRUE(boxIs(poly->box, 0, 10, -4, 0)) << boxText(poly->box);

    // Kind 4: Ta = Te adds only the end; periodic with Te at knot n adds nothing.
    TGF_Contour *spline = nullptr;
    TGF_Create_Contour(spline, TGF_KIND_BSPLINE, nullptr);
    TGF_Contour_Alloc_BSpline(nullptr, spline, 4, 4);
    auto *bs = static_cast<TGF_BSpline_Segment *>(spline->data);
    VM_Delete(VM_Array_Size(4, sizeof(float)), &bs->W, nullptr);
    // Each sample costs two evaluations, one per coordinate, so 81 samples mean 162 calls. The
    // last row expects the unset box, 1e35 as minimum and -1e35 as maximum, which any ordinary
    // point would replace on both sides.
    struct Spline {
        float Ta, Te, knotN;
        bool periodic;
        int samples;
        TGF_Box box;
    } splines[] = {
        {0, 1, 1, false, 81, {0, 1, 0, 1}},
        {0.5f, 0.5f, 1, false, 1, {0.5f, 0.5f, 0.5f, 0.5f}},
        {0.5f, 0.5f, 0.5f, true, 0, {1e35f, -1e35f, 1e35f, -1e35f}},
    };
    for (const Spline &c : splines) {
        bs->Ta = c.Ta;
        bs->Te = c.Te;
        bs->periodic = c.periodic;
        bs->knots[4] = c.knotN;
        TestServices::bspline = 0;
        TGF_Contour_Bounds(spline);
        EXPECT_EQ(TestServices::bspline, 2 * c.samples) << c.Ta << " " << c.Te;
        EXPECT_TRUE(boxIs(spline->box, c.box.XMin, c.box.XMax, c.box.YMin, c.box.YMax)) << boxText(spline->box);
    }

    // Kind 5: lines and arcs of a segment ring.
    TGF_Contour *ring = nullptr;
    TGF_Create_Contour(ring, TGF_KIND_SEGMENTS, nullptr);
    TGF_Segment *a = nullptr, *l = nullptr;
    VM_New(int32_t(sizeof(TGF_Segment)), &a, nullptr);
    VM_New(int32_t(sizeof(TGF_Segment)), &l, nullptr);
    *a = {};
    a->type = 1;
    // The arc runs counter-clockwise from (1, 0) over (0, 1) to (-1, 0). Both ends have y = 0, so
    // the box's top of 1 can come only from the arc's extreme, not from its end points.
    a->sx = 1, a->sy = 0, a->ex = -1, a->ey = 0, a->radius = 1;
    l->type = 0;
    l->sx = -1, l->sy = 0, l->ex = 1, l->ey = 0;
    a->next = l;
    // Closes the ring: there is no null at the end, so a walk has to stop when it is back at the
    // first segment.
    l->next = a;
    ring->data = a;
    TGF_Contour_Bounds(ring);
    EXPECT_TRUE(boxIs(ring->box, -1, 1, 0, 1)) << boxText(ring->box);

    // A contour whose box is unset adds nothing to the Signet's.
    TGF_Contour *empty = nullptr;
    TGF_Create_Contour(empty, TGF_KIND_POINTS, nullptr);
    s->contours = level({poly, spline, ring, empty});
    TGF_Signet_Bounds(s);
    // The spline is still in the state of its last row, so its box is unset as well. What remains
    // is the polynomial, which gives XMax 10 and YMin -4, and the ring, which gives XMin -1 and
    // YMax 1.
    EXPECT_TRUE(boxIs(s->EE, -1, 10, -4, 1)) << boxText(s->EE);

    TGF_Signet_Node node{s, nullptr};
    TGF_List_Bounds(&node, &b);
    EXPECT_TRUE(boxIs(b, -1, 10, -4, 1));
    TGF_Release_Signet(s);
}

TEST(TgfBoxes, ContainmentTree)
{
    VmBalance balance;
    UseTestServices services;
    // In the tree text a number is a square's place in the input, parentheses hold its children
    // and spaces part siblings. In "0(1(3) 2)", 0 holds 1 and 2, and 3 lies inside 1.
    struct Case {
        const char *what;
        std::vector<std::vector<float>> squares; // x0, y0, side, closed
        const char *tree;
    } cases[] = {
        {"inner before outer", {{2, 2, 2, 1}, {0, 0, 10, 1}}, "1(0)"},
        {"disjoint stay in order", {{0, 0, 1, 1}, {5, 5, 1, 1}}, "0 1"},
        {"an open contour never parents", {{0, 0, 10, 0}, {2, 2, 2, 1}}, "0 1"},
        {"an open contour inside a closed one", {{2, 2, 2, 0}, {0, 0, 10, 1}}, "1(0)"},
        {"three deep, innermost first", {{4, 4, 1, 1}, {2, 2, 5, 1}, {0, 0, 10, 1}}, "2(1(0))"},
        {"two holes and an island", {{0, 0, 20, 1}, {1, 1, 8, 1}, {11, 11, 8, 1}, {2, 2, 2, 1}}, "0(1(3) 2)"},
    };
    for (const Case &c : cases) {
        std::vector<TGF_Contour *> cs;
        for (size_t i = 0; i < c.squares.size(); ++i) {
            const auto &q = c.squares[i];
            // The index goes in as the square's label, so the expected text does not depend on
            // where the sort moves it.
            cs.push_back(square(q[0], q[1], q[2], int(i), q[3] != 0));
        }
        TGF_Signet *s = nullptr;
        TGF_Create_Signet(s, "sort");
        s->contours = level(cs);
        TGF_Signet_Sort_Contours(s);
        EXPECT_EQ(treeText(s->contours), c.tree) << c.what;
        TGF_Release_Signet(s);
    }
}

TEST(TgfBoxes, TreeMatchesTheRulesOnRandomSquares)
{
    VmBalance balance;
    UseTestServices services;
    for (int seed = 1; seed <= 20; ++seed) {
        std::vector<TGF_Contour *> ours, ref;
        std::mt19937 rng{unsigned(seed)};
        std::uniform_real_distribution<float> pos(0, 100), side(1, 60);
        for (int i = 0; i < 60; ++i) {
            const float x = pos(rng), y = pos(rng), d = side(rng);
            // About one square in eight is open, so the rule that an open contour never becomes a
            // parent is exercised among the random ones too.
            const bool closed = rng() % 8 != 0;
            ours.push_back(square(x, y, d, i, closed));
            // An equal second set, since each builder rewrites the links of the contours it is
            // given.
            ref.push_back(square(x, y, d, i, closed));
        }
        TGF_Contour *a = TGF_Insert_Contour_Tree(nullptr, level(ours));
        TGF_Contour *b = insertRef(nullptr, level(ref));
        EXPECT_EQ(treeText(a), treeText(b)) << "seed " << seed;
        // Merging two sorted levels as well.
        TGF_Contour *extraA = square(50, 50, 3, 100), *extraB = square(50, 50, 3, 100);
        a = TGF_Merge_Contour_Tree(a, extraA);
        // The extra square is merged by the same rules on both sides, this time into a tree that
        // is already built.
        b = mergeRef(b, extraB);
        EXPECT_EQ(treeText(a), treeText(b)) << "seed " << seed;
        // No Signet owns these two trees, so the test deletes them itself.
        TGF_Delete_Contour_Tree(a, nullptr);
        TGF_Delete_Contour_Tree(b, nullptr);
    }
}

TEST(TgfBoxes, ThirtyThousandContoursNestedOrSideBySide)
{
    VmBalance balance;
    UseTestServices services;
    // Sorting costs a containment test per pair where each contour must pass every other (an
    // outer one first, or side by side): those shapes run at 3000 here, 30000 in the bench.
    // Nested innermost first sorts in linear time and leaves a tree 30000 deep for the walks.
    struct Case {
        const char *what;
        int n;
        bool nested, innerFirst;
    } cases[] = {{"nested, innermost first", 30000, true, true},
                 {"nested, outermost first", 3000, true, false},
                 {"side by side", 3000, false, false}};
    for (const Case &c : cases) {
        const int n = c.n;
        std::vector<TGF_Contour *> cs;
        for (int i = 0; i < n; ++i) {
            // k is the nesting rank, with 0 the innermost: it climbs with i when the inner squares
            // come first and falls from n - 1 otherwise.
            const int k = c.innerFirst ? i : n - 1 - i;
            // Nested square k spans -k to k + 1 on both axes, so 0 covers 0 to 1, 1 covers -1 to
            // 2, and each lies strictly inside the next. Side by side, unit squares start 3 apart
            // and never touch.
            cs.push_back(c.nested ? square(-float(k), -float(k), 1 + 2 * float(k), k) : square(3 * float(i), 0, 1, i));
        }
        TGF_Signet *s = nullptr;
        TGF_Create_Signet(s, "big");
        s->contours = level(cs);
        TGF_Signet_Sort_Contours(s);
        // Nested: one chain from the outermost in; side by side: one level in the given order.
        int count = 0;
        bool ordered = true;
        if (c.nested) {
            // The outermost square has label n - 1, and each step inward must find a label one
            // lower and no sibling.
            int expect = n - 1;
            for (TGF_Contour *k = s->contours; k; k = k->children, --expect) {
                ordered = ordered && k->colorIndex == expect && !k->next;
                ++count;
            }
        } else {
            for (TGF_Contour *k = s->contours; k; k = k->next) {
                ordered = ordered && k->colorIndex == count && !k->children;
                ++count;
            }
        }
        // The count is needed beside the order flag: a chain or level cut short would still look
        // ordered.
        EXPECT_EQ(count, n) << c.what;
        EXPECT_TRUE(ordered) << c.what;
        // No results are compared here; the point is that these walks and the release get through
        // a tree 30000 deep without running out of call stack.
        TGF_Signet_Best_Start(s);
        TGF_Signet_Bounds(s);
        TGF_Release_Signet(s);
    }
}
