// Offsetting of contour trees: squares grown and shrunk until they vanish, a hole that closes, the
// concave corner of an L, a circle, the later siblings of a vanished contour; the joint repairs
// between lines and arcs, arcs of radius 0 and contours made only of points.
#include "combinefixtures.h"
#include "tgfcombine.h"
#include "tgfcrossings.h"
#include "tgfinside.h"
#include "tgfoffset.h"
#include "tgfsegmentchains.h"
#include "treefixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

struct Outline {
    TGF_Contour *tree = nullptr;
    ~Outline() { TGF_Delete_Contour_Tree(tree, nullptr); }
};

TGF_Contour *holding(TGF_Contour *outer, TGF_Contour *inner)
{
    outer->children = inner;
    return outer;
}

TGF_Contour *lShape()
{
    TGF_Contour *c = lcContour({{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 4, 0}, {0, 4, 4, 0}, {0, 4, 10, 0},
                                {0, 0, 10, 0}, {0, 0, 0, 0}});
    TGF_Contour_Bounds(c);
    return c;
}

TGF_Contour *circle(float r)
{
    TGF_Contour *c = lcContour({{0, r, 0, 0}, {1, 0, r, r}, {1, -r, 0, r}, {1, 0, -r, r}, {1, r, 0, r}});
    TGF_Contour_Bounds(c);
    return c;
}

// A thin hole of four nearly straight arcs, at most some 10 units wide (cut down from the loop of
// DejaVuSans' script l, U+2113): shapely's buffer empties it from 5 on.
TGF_Contour *sliverHole()
{
    TGF_Contour *c = lcContour({{0, 303, 530, 0},
                                {1, 332.981842f, 587.185242f, 10987.2773f},
                                {1, 347.71875f, 615.90625f, 2746.30957f},
                                {1, 305.761871f, 551.825439f, 3094.42603f},
                                {1, 303, 530, 12377.9463f}});
    TGF_Contour_Bounds(c);
    return c;
}

bool hasCorner(const TGF_Contour *c, float x, float y)
{
    for (const TGF_Element *e = elementsOfContour(c); e; e = e->next)
        if (std::fabs(e->x - x) < 1e-4 && std::fabs(e->y - y) < 1e-4)
            return true;
    return false;
}

struct Segs {
    std::vector<TGF_Segment *> all;
    ~Segs()
    {
        for (TGF_Segment *s : all)
            VM_Delete(int32_t(sizeof(TGF_Segment)), &s, nullptr);
    }
    TGF_Segment *make(int32_t type, double sx, double sy, double ex, double ey, double r = 0)
    {
        TGF_Segment *s = nullptr;
        VM_New(int32_t(sizeof(TGF_Segment)), &s, nullptr);
        s->type = type;
        s->sx = sx;
        s->sy = sy;
        s->ex = ex;
        s->ey = ey;
        s->radius = r;
        TGF_Segment_Refresh(s);
        all.push_back(s);
        return s;
    }
};

void link(TGF_Segment *a, TGF_Segment *b)
{
    a->next = b;
    b->prev = a;
}

} // namespace

TEST(ContourOffset, TreesGrowAndShrink)
{
    UseDrawingServices services;
    struct Case {
        const char *name;
        TGF_Contour *(*make)();
        float x;
        int contours;        // all levels
        double area;         // summed absolute areas, holes subtracted
        TGF_Box box;         // of the first top-level contour
        float cornerX, cornerY; // a corner the result must have
    };
    const Case cases[] = {
        {"side 10 by 1 gives side 12, mitred", [] { return squareContour(0, 0, 10, 10, true); }, 1, 1, 144,
         {-1, 11, -1, 11}, -1, -1},
        {"a counterclockwise square is reoriented first", [] { return squareContour(0, 0, 10, 10); }, 1, 1, 144,
         {-1, 11, -1, 11}, 11, 11},
        {"side 10 by -2 gives side 6", [] { return squareContour(0, 0, 10, 10); }, -2, 1, 36, {2, 8, 2, 8}, 2, 8},
        {"side 10 by -6 vanishes", [] { return squareContour(0, 0, 10, 10); }, -6, 0, 0, {}, 0, 0},
        {"a hole of 4 closes at 2.5",
         [] { return holding(squareContour(0, 0, 20, 20), squareContour(8, 8, 12, 12, true)); }, 2.5f, 1, 625,
         {-2.5f, 22.5f, -2.5f, 22.5f}, 22.5f, -2.5f},
        {"a wider hole narrows",
         [] { return holding(squareContour(0, 0, 20, 20), squareContour(4, 4, 16, 16, true)); }, 2, 2, 576 - 64,
         {-2, 22, -2, 22}, 22, 22},
        {"the concave corner of an L is trimmed", lShape, 1, 1, 108, {-1, 11, -1, 11}, 5, 5},
        {"the L shrunk", lShape, -1, 1, 28, {1, 9, 1, 9}, 3, 3},
        {"a circle grows about its centre", [] { return circle(5); }, 2, 1, M_PI * 49, {-7, 7, -7, 7}, 7, 0},
        {"a circle shrinks", [] { return circle(5); }, -2, 1, M_PI * 9, {-3, 3, -3, 3}, -3, 0},
        // The moved outline and the moved hole on one circle, running opposite ways: the ring
        // is gone, and the gap about an island closes.
        {"a ring twice the distance wide vanishes", [] { return holding(circle(100), circle(60)); }, -20, 0, 0, {},
         0, 0},
        {"a ring-shaped gap twice the distance wide closes",
         [] { return holding(circle(140), holding(circle(100), circle(60))); }, 20, 1, M_PI * 160 * 160,
         {-160, 160, -160, 160}, 160, 0},
        // The grown holes meet corner on edge, three at each of four points; their union is one
        // square hole.
        {"four holes grown into one",
         [] {
             TGF_Contour *h = squareContour(30, 30, 45, 45, true);
             h->next = squareContour(55, 30, 70, 45, true);
             h->next->next = squareContour(30, 55, 45, 70, true);
             h->next->next->next = squareContour(55, 55, 70, 70, true);
             return holding(squareContour(0, 0, 120, 120), h);
         },
         -10, 2, 100 * 100 - 60 * 60, {10, 110, 10, 110}, 10, 10},
        {"three holes grown over one place",
         [] {
             TGF_Contour *h = squareContour(30, 30, 44, 44, true);
             h->next = squareContour(52, 34, 66, 48, true);
             h->next->next = squareContour(36, 52, 50, 66, true);
             return holding(squareContour(0, 0, 120, 120), h);
         },
         -10, 2, 7372, {10, 110, 10, 110}, 10, 10},
        // The moved arcs cross twice and close lens-shaped loops that run the way of a hole, all
        // of them nearer than 20 to the hole's sides.
        {"a sliver of a hole closes", [] { return holding(squareContour(0, 0, 900, 1600), sliverHole()); }, 15, 1,
         930.0 * 1630, {-15, 915, -15, 1615}, -15, -15},
        // A band exactly twice the distance wide: the moved outline and the moved hole lie on one
        // line there and bound nothing between them (cut down from DejaVuSans' U+2672). Beside the
        // band, the hole's side ends short of the outline's corner, on it, or past it, where the
        // hole is no longer inside the outline.
        {"a band twice the distance wide vanishes",
         [] { return holding(squareContour(0, 0, 300, 200), squareContour(100, 40, 250, 150, true)); }, -20, 1,
         260 * 160 - 190 * 150, {20, 280, 20, 180}, 20, 20},
        {"two such bands meeting at a corner vanish",
         [] { return holding(squareContour(0, 0, 300, 200), squareContour(100, 40, 260, 150, true)); }, -20, 1,
         260 * 160 - 200 * 150, {20, 280, 20, 180}, 20, 20},
        {"a band whose hole runs out through the outline vanishes",
         [] { return holding(squareContour(0, 0, 300, 200), squareContour(100, 40, 270, 150, true)); }, -20, 1,
         260 * 160 - 200 * 150, {20, 280, 20, 180}, 20, 20},
        // A slot cut down into the outline's top, shrunk, reaches into the grown hole between the
        // points of the hole's long side that the containment samples, so the hole was nested in
        // the outline and never cut with it (cut down from DejaVuSans' queen, U+265B): the slot
        // and the hole are one opening.
        {"a grown hole meets a slot of its outline between its samples",
         [] {
             TGF_Contour *c = lcContour({{0, 0, 0, 0}, {0, 0, 200, 0}, {0, 200, 200, 0}, {0, 200, 100, 0},
                                         {0, 210, 100, 0}, {0, 210, 200, 0}, {0, 300, 200, 0}, {0, 300, 0, 0},
                                         {0, 0, 0, 0}});
             TGF_Contour_Bounds(c);
             return holding(c, squareContour(50, 50, 250, 80, true));
         },
         -20, 1, 260 * 160 - 50 * 100 - 240 * 70 + 50 * 20, {20, 280, 20, 180}, 230, 100},
        // Squares twice the distance apart grow onto one line and become one.
        {"grown sides on one line join",
         [] {
             TGF_Contour *a = squareContour(0, 0, 10, 10);
             a->next = squareContour(14, 0, 24, 10);
             return a;
         },
         2, 1, 28 * 14, {-2, 26, -2, 12}, 26, 12},
        // Laid twice the same way, as a repeated component, a square shrinks as one.
        {"a square laid twice shrinks as one",
         [] { return holding(squareContour(0, 0, 10, 10), squareContour(0, 0, 10, 10)); }, -2, 1, 36, {2, 8, 2, 8},
         2, 8},
        // Overlapping contours shrink as the area they fill together: apart, each shrank on its
        // own, and the accent laid over the letter's top came off it.
        {"overlapping squares shrink as one",
         [] {
             TGF_Contour *a = squareContour(0, 0, 4, 4);
             a->next = squareContour(3, 0, 7, 4);
             return a;
         },
         -1, 1, 10, {1, 6, 1, 3}, 6, 3},
        {"an accent over a letter with a hole shrinks with it",
         [] {
             TGF_Contour *a = holding(squareContour(0, 0, 20, 20), squareContour(5, 5, 15, 15, true));
             a->next = squareContour(8, 19.5f, 12, 26);
             return a;
         },
         -1, 2, 18 * 18 - 12 * 12 + 2 * 6, {1, 19, 1, 25}, 11, 25},
        // Squares meeting at their corners alone (the checkers of U+2592, alternating in
        // orientation) cross nowhere: united first, the walk passed each meeting point twice and
        // the offset of that outline shot a spike some 200000 units long (shapely: 72).
        {"a checkerboard of squares grows into one",
         [] {
             TGF_Contour *a = squareContour(0, 0, 2, 2);
             TGF_Contour *t = a;
             t = t->next = squareContour(4, 0, 6, 2, true);
             t = t->next = squareContour(2, 2, 4, 4);
             t = t->next = squareContour(0, 4, 2, 6, true);
             t = t->next = squareContour(4, 4, 6, 6);
             t = t->next = squareContour(2, -2, 4, 0, true);
             return a;
         },
         1, 1, 72, {-1, 7, -3, 7}, -1, -1},
        // An accent laid along the foot of its letter (the ogonek of U+012E) touches it along a
        // side without a crossing; offset apart, the accent's sharp corner at the letter's side
        // put a mitre tip 20 units past it (shapely's buffer of the union: 377323.3, to which the
        // accent's side moved 0.001 into the letter adds 0.2).
        {"an accent along a letter's foot grows with it",
         [] {
             TGF_Contour *a = squareContour(201, 0, 403, 1493, true);
             a->next = lcContour({{0, 284, 0, 0}, {0, 403, 0, 0}, {0, 380, -40, 0}, {0, 300, -60, 0}, {0, 284, 0, 0}});
             TGF_Contour_Bounds(a->next);
             return a;
         },
         20, 1, 377323.48, {181, 423, -84.178f, 1513}, 423, 1513},
        // The same accent leaving the letter's side along flat arcs (the ogonek of U+012E itself):
        // the union's crossing search stretched the letter's side, 1493 long, by 1e-5 of its
        // length past the accent's moved side, and kept a piece 0.0105 long across the corner,
        // whose mitres put a corner at (423, -20) 8 units out of shapely's buffer (376728.3; ours
        // 376728.55 with the accent's side moved 0.001 into the letter).
        {"an accent leaving a letter's side along arcs grows with it",
         [] {
             TGF_Contour *a = lcContour({{0, 284, 0, 0},
                                         {0, 403, 0, 0},
                                         {1, 395.727905f, -9.97749138f, 3669.45044f},
                                         {1, 392.117188f, -14.984375f, 917.307861f},
                                         {1, 387.1185f, -22.0338783f, 935.288208f},
                                         {1, 381.96875f, -29.4375f, 1018.5871f},
                                         {1, 377.052765f, -36.6394119f, 997.282776f},
                                         {1, 372.554688f, -43.359375f, 857.673157f},
                                         {0, 284, -43.359375f, 0},
                                         {0, 284, 0, 0}});
             TGF_Contour_Bounds(a);
             a->next = squareContour(201, 0, 403, 1493, true);
             return a;
         },
         20, 1, 376728.55, {181, 423, -63.359375f, 1513}, 423, -6.53369f},
        // A side as long as the distance at a hollow corner (the foot of DejaVuSans' U+04B2 beside
        // its descender): the joint before it moves it onto its own end, and the next joint, with
        // no direction to meet, cut the corner with a bevel where shapely's buffer has a mitre.
        {"a side as long as the distance keeps the mitre after it",
         [] {
             return lcContour({{0, 339, -321, 0},
                               {0, 142, -321, 0},
                               {0, 142, 0, 0},
                               {0, 122, 0, 0},
                               {0, -298, 635, 0},
                               {0, 339, 635, 0},
                               {0, 339, -321, 0}});
         },
         20, 1, 393987.78, {-335.20728f, 359, -341, 655}, 111.24942f, -20},
        // The first square vanishes while its hole grows; the second square must still shrink.
        {"the siblings of a vanished contour are offset",
         [] {
             TGF_Contour *a = holding(squareContour(0, 0, 4, 4), squareContour(1, 1, 3, 3, true));
             a->next = squareContour(10, 0, 30, 20);
             return a;
         },
         -3, 1, 14 * 14, {13, 27, 3, 17}, 13, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Outline in{c.make()}, out;
        TGF_Offset_Tree(in.tree, out.tree, c.x, nullptr);
        EXPECT_EQ(TGF_Vertices(), nullptr);
        const auto all = treeContours(out.tree);
        ASSERT_EQ(int(all.size()), c.contours);
        if (!c.contours)
            continue;
        double area = 0;
        for (const TGF_Contour *k : all) {
            EXPECT_EQ(k->kind, TGF_KIND_LC);
            EXPECT_TRUE(k->closed);
            // Outer contours run clockwise and holes counterclockwise.
            area -= contourArea(k);
        }
        EXPECT_EQ(out.tree->orientation, TGF_CW_ORIENTED);
        EXPECT_NEAR(area, c.area, 1e-2);
        EXPECT_NEAR(out.tree->box.XMin, c.box.XMin, 1e-3);
        EXPECT_NEAR(out.tree->box.XMax, c.box.XMax, 1e-3);
        EXPECT_NEAR(out.tree->box.YMin, c.box.YMin, 1e-3);
        EXPECT_NEAR(out.tree->box.YMax, c.box.YMax, 1e-3);
        EXPECT_TRUE(hasCorner(out.tree, c.cornerX, c.cornerY));
    }
}

// A thin knot of short arcs and lines (cut down from the scarf knot of DejaVuSans' snowman, U+2603)
// shrunk by 20, where shapely's buffer is empty from 15 on. Its arcs are pulled through their
// centres, and pieces of them run the long way round: counted by their end tangents, a loop of
// such pieces turned no way, stayed beside the loops that run the wrong way, and kept one of them
// inside it (some 1245 units²).
TEST(ContourOffset, AKnotPulledThroughItsArcsCentresVanishes)
{
    UseDrawingServices services;
    Outline in{lcContour({{0, 661, 1533, 0},
                          {0, 678, 1545, 0},
                          {1, 682.15625f, 1551.89062f, -6.82514095f},
                          {1, 682.935364f, 1551.95361f, -18.3080959f},
                          {1, 684, 1552, -34.0240898f},
                          {0, 688, 1518, 0},
                          {0, 708, 1533, 0},
                          {1, 718.5f, 1530.0625f, -6.27519131f},
                          {1, 716.319336f, 1522.45825f, -5.94735479f},
                          {1, 715.9375f, 1522.29688f, -4.29369831f},
                          {1, 715.56665f, 1522.17017f, -8.73141575f},
                          {1, 715, 1522, -19.9038315f},
                          {0, 692, 1510, 0},
                          {0, 715, 1500, 0},
                          {1, 715.245239f, 1487.59534f, -7.19009733f},
                          {1, 714.5f, 1487.375f, -9.47563267f},
                          {1, 708.5625f, 1487.5625f, -3.34479165f},
                          {0, 689, 1503, 0},
                          {0, 691, 1476, 0},
                          {0, 680, 1503, 0},
                          {0, 661, 1488, 0},
                          {0, 676, 1510, 0},
                          {0, 653, 1522, 0},
                          {1, 651.6875f, 1522.6875f, -4.23875284f},
                          {1, 657.784973f, 1533.90137f, -14.3759718f},
                          {1, 658.109375f, 1533.85938f, -12.5994692f},
                          {1, 660.657349f, 1533.15881f, -6.28165436f},
                          {1, 661, 1533, -25.16292f}})};
    TGF_Contour_Bounds(in.tree);
    ASSERT_NEAR(std::fabs(contourArea(in.tree)), 1916, 1);
    for (const float x : {-20.0f, -15.0f}) {
        SCOPED_TRACE(x);
        Outline out;
        TGF_Offset_Tree(in.tree, out.tree, x, nullptr);
        double area = 0;
        for (const TGF_Contour *k : treeContours(out.tree))
            area += std::fabs(contourArea(k));
        EXPECT_LT(area, 1);
    }
}

// A four-pointed star whose sides are concave arcs of radius 800, nearly tangent at the tips, each
// side fitted by 32 short arcs of its circle (cut down from DejaVuSans' U+2726). Grown, the moved
// sides miss each other past the tips, which get bevels some 40 long: the longest spans of the
// outline, and nearer to the star than the distance, yet the outline must stay. The areas are
// shapely's buffers of the same sides, bevelled and mitred (ours bevels a little farther out; the
// mitred buffer of the grown star is 7% larger).
TEST(ContourOffset, AStarWithBevelledTipsKeepsItsOutline)
{
    UseDrawingServices services;
    const double tips[][2] = {{87, 748}, {859, 1525}, {1631, 748}, {859, -29}, {87, 748}}, r = 800;
    std::vector<El> els{{0, 87, 748, 0}};
    for (int i = 0; i < 4; ++i) {
        const double *p = tips[i], *q = tips[i + 1], dx = q[0] - p[0], dy = q[1] - p[1];
        const double k = std::sqrt(r * r / (dx * dx + dy * dy) - 0.25);
        const double cx = (p[0] + q[0]) / 2 - dy * k, cy = (p[1] + q[1]) / 2 + dx * k;
        const double a0 = std::atan2(p[1] - cy, p[0] - cx);
        double sweep = std::atan2(q[1] - cy, q[0] - cx) - a0;
        if (sweep < 0)
            sweep += 2 * M_PI;
        for (int j = 1; j <= 32; ++j) {
            const double a = a0 + sweep * j / 32;
            els.push_back(j == 32 ? El{1, float(q[0]), float(q[1]), float(r)}
                                  : El{1, float(cx + r * std::cos(a)), float(cy + r * std::sin(a)), float(r)});
        }
    }
    Outline in{lcContour(els)};
    TGF_Contour_Bounds(in.tree);
    ASSERT_NEAR(std::fabs(contourArea(in.tree)), 546891, 5);
    for (const auto &[x, area] : {std::pair{20.0f, 642254.0}, std::pair{-20.0f, 464872.0}}) {
        SCOPED_TRACE(x);
        Outline out;
        TGF_Offset_Tree(in.tree, out.tree, x, nullptr);
        const auto all = treeContours(out.tree);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_NEAR(std::fabs(contourArea(all[0])), area, area * 5e-3);
    }
}

// A thin tongue of nearly straight fitted arcs, narrowing to a sharp tip (cut down from the arrow
// of DejaVuSans' U+27BA), shrunk by 20: it must end where it is 40 wide, as shapely's buffer does.
// The moved sides at the tip meet some 280 units back, behind both; joined there, the pieces ran
// back along the tongue and kept a sliver out to x = 1415 (the whole cut) or emptied the outline
// (the cut closed nearer the tip).
TEST(ContourOffset, AThinTongueOfFlatArcsShrinksToWhereItIsTwiceTheDistanceWide)
{
    UseDrawingServices services;
    const std::vector<El> tongue{{0, 1211.3125f, 673.9375f, 0},
                                 {1, 1308.03589f, 664.80481f, 9057.94043f},
                                 {1, 1404.57812f, 656.734375f, 9006.82129f},
                                 {1, 1474.36426f, 651.551453f, 8993.50879f},
                                 {1, 1614, 642, 35976.7148f},
                                 {1, 1470.86426f, 632.157104f, 37771.9062f},
                                 {1, 1399.32812f, 626.828125f, 9442.30859f},
                                 {1, 1300.56921f, 618.571167f, 9423.14355f},
                                 {1, 1202.3125f, 609.3125f, 9345.04395f},
                                 {1, 1107.34668f, 599.327942f, 8647.71484f}};
    const struct {
        const char *name;
        size_t elements;
        double area, shapely; // of the cut, and of shapely's buffer by -20
    } cases[] = {
        {"the whole cut", tongue.size(), 15195.0, 1748.07},
        {"closed one arc nearer the tip", tongue.size() - 1, 12179.68, 1121.74},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<El> els(tongue.begin(), tongue.begin() + long(c.elements));
        els.push_back({0, tongue[0].x, tongue[0].y, 0});
        Outline in{lcContour(els)}, out;
        TGF_Contour_Bounds(in.tree);
        ASSERT_NEAR(std::fabs(contourArea(in.tree)), c.area, 1);
        TGF_Offset_Tree(in.tree, out.tree, -20, nullptr);
        const auto all = treeContours(out.tree);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_NEAR(std::fabs(contourArea(all[0])), c.shapely, 1);
        EXPECT_LT(out.tree->box.XMax, 1345);
    }
}

// Reflex corners where a short, nearly flat arc begins (cut down from DejaVuSans' Lao letters U+0EAB
// and U+0EA1, the rest of each outline replaced by a box), shrunk by 20: the mitre runs along the
// arc's tangent, as shapely's buffer of the sampled arc runs along its first chord. Taken along the
// arc's circle, the moved arc was pulled some 30 units round it, 2.2 and 2.8 units off the mitre.
TEST(ContourOffset, MitresAtShortArcsFollowTheirTangents)
{
    UseDrawingServices services;
    const struct {
        const char *name;
        std::vector<El> els;
        double area, shapely; // of the cut, and of shapely's buffer by -20
    } cases[] = {
        {"a line into a short arc",
         {{0, 896, 308, 0},
          {0, 896, 742, 0},
          {1, 892.581726f, 740.57019f, -273.066986f},
          {1, 890.859375f, 739.890625f, -68.1863403f},
          {1, 888.356689f, 738.994873f, -71.8011551f},
          {1, 885.4375f, 738.0625f, -95.4257278f},
          {0, 885.4375f, 1000, 0},
          {0, 1100, 1000, 0},
          {0, 1100, 308, 0},
          {0, 896, 308, 0}},
         143915.2, 109146.6},
        {"an arc into a short arc",
         {{0, 361.276184f, 171.175232f, 0},
          {1, 362, 154, -438.744507f},
          {1, 368.328918f, 155.123245f, 68.946907f},
          {1, 371.609375f, 156.171875f, 19.7929516f},
          {1, 375.597626f, 158.50972f, 17.3406448f},
          {0, 375.597626f, -100, 0},
          {0, 100, -100, 0},
          {0, 100, 171.175232f, 0},
          {0, 361.276184f, 171.175232f, 0}},
         74517.8, 54210.3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Outline in{lcContour(c.els)}, out;
        TGF_Contour_Bounds(in.tree);
        ASSERT_NEAR(std::fabs(contourArea(in.tree)), c.area, 1);
        TGF_Offset_Tree(in.tree, out.tree, -20, nullptr);
        const auto all = treeContours(out.tree);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_NEAR(std::fabs(contourArea(all[0])), c.shapely, 2);
    }
}

namespace {

// The nearest that points of a result's outline come to the input outline: its corners and points
// every tenth of each span, along the arcs for arcs.
double nearestApproach(const TGF_Contour *result, const TGF_Element *outline)
{
    double best = HUGE_VAL;
    for (const TGF_Contour *k : treeContours(result)) {
        const TGF_Element *first = elementsOfContour(k);
        for (const TGF_Element *p = first, *e = first ? first->next : nullptr; e; p = e, e = e->next) {
            float cx, cy;
            const bool arc = e->type == 1 && TGF_Drawing_Circle_Center(p->x, p->y, e->x, e->y, e->radius, &cx, &cy);
            double a0 = 0, sweep = 0;
            if (arc) {
                a0 = std::atan2(p->y - cy, p->x - cx);
                sweep = std::atan2(e->y - cy, e->x - cx) - a0;
                if (e->radius > 0 && sweep < 0)
                    sweep += 2 * M_PI;
                if (e->radius < 0 && sweep > 0)
                    sweep -= 2 * M_PI;
            }
            for (int i = 0; i < 10; ++i) {
                const double t = i / 10.0, r = std::fabs(e->radius);
                const double x = arc ? cx + r * std::cos(a0 + t * sweep) : p->x + t * (e->x - p->x);
                const double y = arc ? cy + r * std::sin(a0 + t * sweep) : p->y + t * (e->y - p->y);
                best = std::fmin(best, distanceToChain(outline, x, y));
            }
        }
    }
    return best;
}

} // namespace

// A spur whose corner is rounded by arcs of radius 0.5 to 18 (cut down from the ear of DejaVuSans'
// knight, U+265E, the rest replaced by a box), shrunk by 20: the arcs are pulled through their
// centres. Joined through lines at their tangents, which turn back on themselves there, the
// outline's loop ran the way of a hole and the whole outline was dropped; joined on their circles,
// a lune of them inside out stayed, 10 units from the outline and some 33 units² outside the true
// inward offset (the points at least 20 from the outline). Every point of the result must lie that
// far out. Shapely's mitred buffer (28706.4 units² for the whole ear) takes its mitre at the foot
// of the spur from the last chord of the pulled arcs and cuts a further 310 units² out there; the
// true inward offset is 30529.6.
TEST(ContourOffset, ASpurRoundedByArcsShorterThanTheDistanceKeepsItsOutline)
{
    UseDrawingServices services;
    const std::vector<El> side{{0, 951.480286f, 1345.59351f, 0},
                               {0, 928.96875f, 1257.54688f, 0},
                               {1, 925.925171f, 1256.08521f, -58.288868f},
                               {1, 921, 1254, -146.259338f},
                               {0, 925, 1254, 0}};
    const std::vector<El> rest{{1, 1008.31006f, 1191.63135f, -3311.09229f},
                               {1, 1049.32812f, 1159.04688f, -822.752197f},
                               {0, 700, 1159.04688f, 0},
                               {0, 700, 1345.59351f, 0},
                               {0, 951.480286f, 1345.59351f, 0}};
    const struct {
        const char *name;
        std::vector<El> tip; // from (925, 1254) round to (923, 1253)
        double area;         // of the input and of the offset
        double offset;
    } cases[] = {
        {"the whole ear",
         {{1, 924.985352f, 1253.85474f, -2.28090119f},
          {1, 924.96875f, 1253.76562f, -0.88000226f},
          {1, 924.935059f, 1253.66858f, -0.522905529f},
          {1, 924.875f, 1253.5625f, -0.736292124f},
          {1, 924.80365f, 1253.47205f, -0.825193524f},
          {1, 924.71875f, 1253.39062f, -0.861969113f},
          {1, 924.617371f, 1253.31604f, -1.00741398f},
          {1, 924.5f, 1253.25f, -1.1537348f},
          {1, 924.36499f, 1253.19092f, -1.76223636f},
          {1, 924.21875f, 1253.14062f, -1.94100273f},
          {1, 924.062256f, 1253.09949f, -2.39013982f},
          {1, 923.875f, 1253.0625f, -3.32551503f},
          {1, 923.679626f, 1253.03491f, -3.85480142f},
          {1, 923.46875f, 1253.01562f, -4.43840504f},
          {1, 923.312683f, 1253.00781f, -4.61809683f},
          {1, 923, 1253, -18.4929085f}},
         49235.1, 29016.5},
        {"the tip cut to three arcs",
         {{1, 924.5f, 1253.25f, -1.1537348f}, {1, 923.875f, 1253.0625f, -3.32551503f}, {1, 923, 1253, -18.4929085f}},
         49235.1, 29016.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<El> els = side;
        els.insert(els.end(), c.tip.begin(), c.tip.end());
        els.insert(els.end(), rest.begin(), rest.end());
        Outline in{lcContour(els)}, out;
        TGF_Contour_Bounds(in.tree);
        ASSERT_NEAR(std::fabs(contourArea(in.tree)), c.area, 1);
        TGF_Offset_Tree(in.tree, out.tree, -20, nullptr);
        const auto all = treeContours(out.tree);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_NEAR(std::fabs(contourArea(all[0])), c.offset, 1);
        EXPECT_GT(nearestApproach(out.tree, elementsOfContour(in.tree)), 19.99);
    }
}

// A hollow corner rounded by arcs of radius 2.4 to 14 and then 22 to 333 (cut down from the top
// of an arm of DejaVuSans' saltire, U+2613, the rest replaced by a box), grown by 20: the first
// arcs are pulled through their centres, and with them the moved side before them runs on to meet
// the later arcs as shapely's mitre does. Without them, the side was joined straight to the first
// arc left, across the corner, 2 units inside the buffer.
TEST(ContourOffset, AHollowCornerRoundedByArcsShorterThanTheDistanceKeepsItsMitre)
{
    UseDrawingServices services;
    Outline in{lcContour({{0, 769.734375f, 1216.84375f, 0},
                          {0, 836, 1329, 0},
                          {1, 836.698914f, 1329.13293f, 10.0105009f},
                          {1, 837.03125f, 1329.23438f, 2.38804007f},
                          {1, 837.512817f, 1329.47913f, 2.67577887f},
                          {1, 838.125f, 1329.9375f, 5.36338949f},
                          {1, 838.713318f, 1330.48901f, 10.3334398f},
                          {1, 839.28125f, 1331.10938f, 11.2408648f},
                          {1, 839.845642f, 1331.81982f, 13.975419f},
                          {1, 840.5f, 1332.75f, 21.9595509f},
                          {1, 841.111389f, 1333.7113f, 27.6069126f},
                          {1, 841.78125f, 1334.85938f, 37.5863419f},
                          {1, 842.414612f, 1336.03137f, 44.395195f},
                          {1, 843.125f, 1337.4375f, 62.087204f},
                          {1, 843.824646f, 1338.9093f, 71.8216248f},
                          {1, 844.53125f, 1340.48438f, 80.5973434f},
                          {1, 845.029724f, 1341.65234f, 83.2695694f},
                          {1, 846, 1344, 333.182648f},
                          {0, 850, 1344, 0},
                          {0, 935, 1259, 0},
                          {0, 935, 1150, 0},
                          {0, 769.734375f, 1150, 0},
                          {0, 769.734375f, 1216.84375f, 0}})};
    TGF_Contour_Bounds(in.tree);
    ASSERT_NEAR(std::fabs(contourArea(in.tree)), 23644.0, 1);
    for (const auto &[x, area] : {std::pair{20.0f, 37413.85}, std::pair{-20.0f, 12925.10}}) {
        SCOPED_TRACE(x);
        Outline out;
        TGF_Offset_Tree(in.tree, out.tree, x, nullptr);
        const auto all = treeContours(out.tree);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_NEAR(std::fabs(contourArea(all[0])), area, 1);
    }
}

TEST(ContourOffset, JointRepairs)
{
    struct Case {
        const char *name;
        int32_t typeS, typeT;
        double s[5], t[5]; // sx, sy, ex, ey, r
        double x;
        int inserted; // -1 none, else the type of the inserted piece
        double jx, jy; // where S now ends
    };
    const Case cases[] = {
        {"lines meeting beyond both ends are extended", 0, 0, {0, 1, 9, 1}, {10, 0, 10, -9}, 1, -1, 10, 1},
        {"crossing lines are trimmed", 0, 0, {0, 1, 11, 1}, {10, 2, 10, -9}, 1, -1, 10, 1},
        {"parallel lines get a bevel", 0, 0, {0, 0, 5, 0}, {5, 1, 0, 1}, 1, 0, 5, 0},
        {"coinciding ends meet halfway", 0, 0, {0, 0, 5, 0}, {5, 1e-7, 5, 5}, 1, -1, 5, 5e-8},
        // Quarter circles of radius 1000 about (0, 0), T's centre off by the rounding of a fitted
        // chord: their circles cross far from the joint, which closes halfway.
        {"arcs of one circle parted by rounding meet halfway", 1, 1, {1000, 0, 0, 1000, 1000},
         {0.001, 1000, -1000, 0.002, 1000}, 20, -1, 0.0005, 1000},
        // Circles of radius 1 about (0, 0) and (5, 0) that no longer meet: a round piece.
        {"arcs whose circles no longer meet", 1, 1, {0, -1, 1, 0, 1}, {4, 0, 5, -1, 1}, 2, 1, 1, 0},
        {"a line into an arc it crosses", 0, 1, {-2, 0.5, 2, 0.5}, {1, 0, 0, 1, 1}, 1, -1, 0, 0},
        {"a line short of an arc it would meet ahead of the arc", 0, 1, {-2, 0.5, 0.5, 0.5}, {1, 0, 0, 1, 1}, 1, 0,
         0.5, 0.5},
        // The line y = 3 misses the unit circle; the tangents meet at (1, 3): a bevel up to there.
        {"an arc into a line that misses its circle", 1, 0, {0, -1, 1, 0, 1}, {5, 3, 10, 3}, 1, 0, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Segs segs;
        TGF_Segment *S = segs.make(c.typeS, c.s[0], c.s[1], c.s[2], c.s[3], c.s[4]);
        TGF_Segment *T = segs.make(c.typeT, c.t[0], c.t[1], c.t[2], c.t[3], c.t[4]);
        link(S, T);
        TGF_Repair_Joint(S, T, c.x);
        if (c.inserted < 0) {
            EXPECT_EQ(S->next, T);
            EXPECT_NEAR(T->sx, S->ex, 1e-9);
            EXPECT_NEAR(T->sy, S->ey, 1e-9);
        } else {
            TGF_Segment *n = S->next;
            ASSERT_NE(n, T);
            segs.all.push_back(n);
            EXPECT_EQ(n->type, c.inserted);
            EXPECT_EQ(n->next, T);
            EXPECT_EQ(T->prev, n);
            EXPECT_DOUBLE_EQ(n->sx, S->ex);
            EXPECT_DOUBLE_EQ(n->ey, T->sy);
            if (c.inserted == 1)
                EXPECT_DOUBLE_EQ(n->radius, -1.1 * c.x);
            if (c.typeS == 1 && c.typeT == 0) {
                EXPECT_NEAR(T->sx, 1, 1e-9);
                EXPECT_NEAR(T->sy, 3, 1e-9);
            }
        }
        if (c.jx != 0 || c.jy != 0 || c.typeS == 0) {
            // The line into the arc: where the line at y = 0.5 meets the unit circle.
            const bool intoArc = c.typeT == 1 && c.typeS == 0 && c.inserted < 0;
            const double jx = intoArc ? std::sqrt(0.75) : c.jx;
            const double jy = intoArc ? 0.5 : c.jy;
            EXPECT_NEAR(S->ex, jx, 1e-6);
            EXPECT_NEAR(S->ey, jy, 1e-6);
        }
    }
}

// Pieces that part at a corner where an arc begins or ends meet where their tangents meet, as a
// mitre does; an arc keeps its ends and lines carry the mitre. Along the arcs' circles (radius 5
// about (-2, 7) and (7, 10)) the corner came out at (0, 11.58) or where the two circles cross.
TEST(ContourOffset, MitreJointsOfArcsMeetAtTheirTangents)
{
    struct Case {
        const char *name;
        int32_t typeS, typeT;
        double s[5], t[5]; // sx, sy, ex, ey, r
        size_t pieces; // inserted between S and T
    };
    const Case cases[] = {
        {"a line into an arc", 0, 1, {0, 0, 0, 10}, {-2, 12, -7, 7, 5}, 1},
        {"an arc into a line", 1, 0, {-7, 7, -2, 12, -5}, {0, 10, 0, 0}, 1},
        {"an arc into an arc", 1, 1, {-7, 7, -2, 12, -5}, {2, 10, 7, 5, 5}, 2},
    };
    const double corner[][2] = {{0, 12}, {0, 12}, {2, 12}};
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case &c = cases[k];
        SCOPED_TRACE(c.name);
        Segs segs;
        TGF_Segment *S = segs.make(c.typeS, c.s[0], c.s[1], c.s[2], c.s[3], c.s[4]);
        TGF_Segment *T = segs.make(c.typeT, c.t[0], c.t[1], c.t[2], c.t[3], c.t[4]);
        link(S, T);
        TGF_Repair_Joint(S, T, 1);
        // The path from S's end to T's start, through the inserted pieces.
        std::vector<std::array<double, 2>> path{{S->ex, S->ey}};
        size_t pieces = 0;
        for (TGF_Segment *n = S->next; n && n != T && pieces < 4; n = n->next, ++pieces) {
            segs.all.push_back(n);
            EXPECT_EQ(n->type, 0);
            EXPECT_DOUBLE_EQ(n->sx, path.back()[0]);
            EXPECT_DOUBLE_EQ(n->sy, path.back()[1]);
            path.push_back({n->ex, n->ey});
        }
        ASSERT_EQ(pieces, c.pieces);
        EXPECT_DOUBLE_EQ(T->sx, path.back()[0]);
        EXPECT_DOUBLE_EQ(T->sy, path.back()[1]);
        bool throughCorner = false;
        for (const auto &p : path)
            throughCorner |= std::hypot(p[0] - corner[k][0], p[1] - corner[k][1]) < 1e-9;
        EXPECT_TRUE(throughCorner);
        if (c.typeS == 1) {
            EXPECT_DOUBLE_EQ(S->ex, c.s[2]);
            EXPECT_DOUBLE_EQ(S->ey, c.s[3]);
        }
        if (c.typeT == 1) {
            EXPECT_DOUBLE_EQ(T->sx, c.t[0]);
            EXPECT_DOUBLE_EQ(T->sy, c.t[1]);
        }
    }
}

TEST(ContourOffset, PointsAndArcsOfRadiusZeroAreDropped)
{
    UseDrawingServices services;
    // An arc of radius 0 has no scale: it keeps its place and no coordinate becomes NaN.
    Segs segs;
    TGF_Segment *a = segs.make(1, 2, 3, 2, 3, 0);
    a->ax = 2;
    a->ay = 3;
    TGF_Offset_Arc(a, 1.5);
    EXPECT_EQ(a->sx, 2);
    EXPECT_EQ(a->ey, 3);
    EXPECT_EQ(a->radius, 0);

    struct Case {
        const char *name;
        std::vector<std::array<double, 4>> lines;
        int left; // segments after the drop
    };
    const Case cases[] = {
        {"all points", {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}, 0},
        {"one point between two lines", {{0, 0, 4, 0}, {4, 0, 4, 0}, {4, 0, 4, 4}, {4, 4, 0, 0}}, 3},
        {"a single point", {{5, 5, 5, 5}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TGF_Contour *k = nullptr;
        TGF_Create_Contour(k, TGF_KIND_SEGMENTS, nullptr);
        TGF_Segment *first = nullptr, *last = nullptr;
        for (const auto &l : c.lines) {
            TGF_Segment *s = nullptr;
            VM_New(int32_t(sizeof(TGF_Segment)), &s, nullptr);
            s->sx = l[0];
            s->sy = l[1];
            s->ex = l[2];
            s->ey = l[3];
            TGF_Segment_Refresh(s);
            if (last)
                link(last, s);
            else
                first = s;
            last = s;
        }
        link(last, first);
        k->data = first;
        k->N = int32_t(c.lines.size());
        k->closed = 1;
        Outline copy{TGF_Copy_Segment_Tree(k, nullptr)};
        TGF_Drop_Degenerate(k, nullptr);
        EXPECT_EQ(k->N, c.left);
        if (c.left) {
            // The chain stays a closed ring whose joints meet.
            const TGF_Segment *f = static_cast<const TGF_Segment *>(k->data);
            int n = 0;
            const TGF_Segment *s = f;
            do {
                EXPECT_DOUBLE_EQ(s->ex, s->next->sx);
                EXPECT_EQ(s->next->prev, s);
                s = s->next;
                ++n;
            } while (s != f && n < 10);
            EXPECT_EQ(n, c.left);
        } else {
            EXPECT_EQ(k->data, nullptr);
            // Offset as a whole, nothing is left.
            Outline out;
            TGF_Offset_Tree(copy.tree, out.tree, 1, nullptr);
            EXPECT_EQ(out.tree, nullptr);
        }
        TGF_Delete_Contour(k, nullptr);
    }
}

TEST(ContourOffset, SignetAndSingleContour)
{
    UseDrawingServices services;
    TGF_Signet *s = signetWith(holding(squareContour(0, 0, 10, 10), squareContour(3, 3, 7, 7, true)), "box");
    TGF_Signet *out = nullptr;
    TGF_Offset_Signet(s, out, 1);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out->name.c_str(), "box");
    EXPECT_EQ(shapeOf(out->contours), "-1(-1)");
    EXPECT_NEAR(out->EE.XMax, 11, 1e-4);
    TGF_Release_Signet(out);
    // The contour alone: its hole is not part of it.
    Outline one;
    TGF_Offset_Contour(s, s->contours, one.tree, 1);
    ASSERT_NE(one.tree, nullptr);
    EXPECT_EQ(one.tree->children, nullptr);
    EXPECT_NEAR(std::fabs(contourArea(one.tree)), 144, 1e-3);
    TGF_Release_Signet(s);
    TGF_Offset_Signet(nullptr, out, 1);
    EXPECT_EQ(out, nullptr);
}

namespace {

// Points every step along each contour of a tree, along the arcs for arcs, and on arcs as many as
// keep the chords within the sagitta.
std::vector<std::pair<double, double>> outlinePoints(const TGF_Contour *tree, double step, double sagitta = 1e-3)
{
    std::vector<std::pair<double, double>> out;
    for (const TGF_Contour *k : treeContours(tree)) {
        const TGF_Element *first = elementsOfContour(k);
        for (const TGF_Element *p = first, *e = first ? first->next : nullptr; e; p = e, e = e->next) {
            float cx, cy;
            const bool arc = e->type == 1 && TGF_Drawing_Circle_Center(p->x, p->y, e->x, e->y, e->radius, &cx, &cy);
            double a0 = 0, sweep = 0, length = std::hypot(e->x - p->x, e->y - p->y);
            if (arc) {
                a0 = std::atan2(p->y - cy, p->x - cx);
                sweep = std::atan2(e->y - cy, e->x - cx) - a0;
                if (e->radius > 0 && sweep < 0)
                    sweep += 2 * M_PI;
                if (e->radius < 0 && sweep > 0)
                    sweep -= 2 * M_PI;
                length = std::fabs(sweep * e->radius);
            }
            int n = std::max(1, int(std::min(length / step, 1e6)));
            if (arc && std::fabs(e->radius) > sagitta)
                n = std::max(n, int(std::ceil(std::fabs(sweep) / (2 * std::acos(1 - sagitta / std::fabs(e->radius))))));
            for (int i = 0; i < n; ++i) {
                const double t = double(i) / n, r = std::fabs(e->radius);
                out.emplace_back(arc ? cx + r * std::cos(a0 + t * sweep) : p->x + t * (e->x - p->x),
                                 arc ? cy + r * std::sin(a0 + t * sweep) : p->y + t * (e->y - p->y));
            }
        }
    }
    return out;
}

using Ring = std::vector<std::pair<double, double>>;

// Each contour of a tree as its outline sampled along its arcs (the ray test takes an arc for its
// chord).
std::vector<Ring> ringsOf(const TGF_Contour *tree)
{
    std::vector<Ring> out;
    for (const TGF_Contour *k : treeContours(tree)) {
        TGF_Contour copy = *k;
        copy.next = copy.children = nullptr;
        out.push_back(outlinePoints(&copy, HUGE_VAL));
    }
    return out;
}

// Even-odd over the rings.
bool insideRings(const std::vector<Ring> &rings, double x, double y)
{
    bool in = false;
    for (const Ring &ring : rings)
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const auto [xi, yi] = ring[i];
            const auto [xj, yj] = ring[j];
            if ((yi > y) != (yj > y) && x < xj + (y - yj) * (xi - xj) / (yi - yj))
                in = !in;
        }
    return in;
}

} // namespace

// An outward offset holds its input and an inward one lies inside it: every point of the input's
// outline (arcs sampled as arcs) lies inside an outward result, every point of an inward result's
// outline inside the input. The contour of lines and arcs that showed it grown by 7: a concave arc of radius
// 6.07, pulled through its centre, was dropped and its neighbours joined straight across the
// corner, leaving 0.94 units² of the input outside; then five of 3000 random contours
// (bench/offset_containment.py, seed 141) whose pulled arcs did the same or worse, and two whose
// tip turns over.
TEST(ContourOffset, OffsetsHoldTheirInputOrLieInsideIt)
{
    UseDrawingServices services;
    const struct Case {
        const char *name;
        std::vector<El> els;
        std::vector<float> distances;
    } cases[] = {
        {"a concave arc of radius 6.07 beside a corner",
         {{0, 13.788f, 99.045f, 0},
          {0, 9.137f, 99.582f, 0},
          {1, -46.559f, 88.5f, 73.189f},
          {1, -95.092f, 30.943f, 95.142f},
          {1, 7.853f, -99.691f, -108.929f},
          {1, 14.652f, -98.921f, -6.07f},
          {0, 13.788f, 99.045f, 0}},
         {7, 5, 6, 8, 9, -7}},
        {"random 753",
         {{0, 60.6113642f, 14.8366927f, 0},
          {0, 8.42034186f, 51.024023f, 0},
          {1, -40.2295333f, 10.0576719f, -38.4550588f},
          {1, -36.6614999f, 5.68873752f, -6.95295459f},
          {0, 60.6113642f, 14.8366927f, 0}},
         {19.3299f, -4.20609f}},
        {"random 972",
         {{0, 28.7428222f, 19.814811f, 0},
          {1, 59.8456912f, 48.3706025f, -26.1624351f},
          {1, 59.0465966f, 57.5599392f, 6.01892484f},
          {1, 13.2397976f, 28.8157489f, 31.2199528f},
          {1, -18.4772824f, 44.7952743f, -18.5115649f},
          {1, -35.8010923f, 59.796604f, -13.6469354f},
          {1, -41.0828887f, 62.0847665f, -3.39206701f},
          {0, -36.1575724f, -23.2163156f, 0},
          {1, -30.2496496f, -38.4179563f, -22.1596035f},
          {1, 28.7428222f, 19.814811f, 87.082527f}},
         {17.7625f, -10.0009f}},
        {"random 2658",
         {{0, 86.5932467f, 45.8166016f, 0},
          {1, 28.6663592f, 51.6965298f, -35.8413298f},
          {1, 11.0949089f, 49.5647326f, -47.6949731f},
          {1, -68.4460183f, 63.876954f, 50.1231142f},
          {1, -77.735097f, 0.858296135f, -66.9465048f},
          {1, -75.3553191f, -6.85677688f, -12.0528404f},
          {1, -32.1556529f, -14.1895032f, -23.4651049f},
          {1, -34.3825932f, -45.9614636f, -35.9162952f},
          {0, 58.861714f, -59.1278347f, 0},
          {0, 41.7064965f, -11.2466253f, 0},
          {0, 86.5932467f, 45.8166016f, 0}},
         {18.412f, -14.7301f}},
        // Spikes thinner than twice the distance, rounded by a pulled arc: the shrunk outline kept
        // the loop their moved sides close, 5 and 3.2 units outside the input.
        {"random 1981",
         {{0, 46.5319043f, 40.8121274f, 0},
          {0, -2.65546596f, 61.6776675f, 0},
          {1, -63.3565985f, 64.6763902f, -33.7536092f},
          {0, -90.6325542f, -23.167701f, 0},
          {1, -26.3647128f, -35.0337459f, -391.653165f},
          {1, 9.65635281f, -49.0821561f, 45.2095355f},
          {1, 10.2349685f, -51.6833382f, 4.25738794f},
          {0, 10.426765f, -37.2979384f, 0},
          {0, 89.570558f, -24.8769917f, 0},
          {1, 46.5319043f, 40.8121274f, -69.0295544f}},
         {-9.03299f}},
        {"random 2932",
         {{0, 31.9187553f, 46.9503541f, 0},
          {0, 21.4827153f, 44.3909273f, 0},
          {0, -16.0105918f, 56.8930753f, 0},
          {0, -15.9557843f, 55.4775897f, 0},
          {1, -85.8415655f, 26.4000089f, 131.192536f},
          {1, -22.4972797f, -52.2747948f, -77.537026f},
          {1, -9.35721973f, -96.0509759f, 23.7152661f},
          {0, -2.00183166f, -98.0379501f, 0},
          {1, 37.1133401f, -34.8947485f, 144.094043f},
          {0, 74.4642299f, -63.0284448f, 0},
          {1, 71.8265293f, -60.2943058f, 6.06270866f},
          {0, 31.9187553f, 46.9503541f, 0}},
         {-12.42f}},
        // Spikes whose line crosses the arc before it just short of their common point, so that
        // the tip is a sliver turned over: the bevel at the tip cut 0.02 off the spike grown by
        // the distance.
        {"random 519",
         {{0, 3.0458321f, 32.8377711f, 0},
          {1, -40.4389811f, 23.5291497f, 29.0511346f},
          {1, -86.6886905f, 20.3431937f, -24.4898144f},
          {0, -69.3991734f, -20.5727657f, 0},
          {1, -5.16780145f, -48.0223697f, 36.4582356f},
          {1, 55.4775364f, -71.9435193f, 38.7315766f},
          {1, 3.0458321f, 32.8377711f, 67.4848651f}},
         {17.4033123f}},
        {"random 2390",
         {{0, 35.267433f, 1.00503593f, 0},
          {1, 51.6957667f, 28.4145798f, 108.231902f},
          {1, 49.0829444f, 64.54255f, -23.4953983f},
          {1, -17.8843719f, 74.5586436f, -55.4488926f},
          {0, -26.8763062f, 33.2368174f, 0},
          {1, -90.2365681f, 28.8579754f, -35.9344566f},
          {1, -80.348432f, -41.1649424f, 54.908811f},
          {1, -35.930634f, -44.7486691f, -31.5075206f},
          {0, 33.5910863f, -24.4418314f, 0},
          {0, 46.5554201f, -25.8170718f, 0},
          {1, 75.4170456f, -31.4156627f, -23.5060795f},
          {0, 56.2606696f, -8.93495627f, 0},
          {1, 35.267433f, 1.00503593f, 13.4385516f}},
         {18.81568f}},
        // The same at the spike of a clockwise contour, between two arcs: turning by nothing in all,
        // it was reversed and grown inwards, leaving most of it outside (seed 142).
        {"random 118 of 142",
         {{0, 66.7906855f, 40.9874414f, 0},
          {1, 68.9173882f, 48.7759466f, 4.61585079f},
          {1, 12.3193757f, -99.1726577f, -86.2815229f},
          {1, 21.3553564f, -21.9647669f, -111.540217f},
          {1, 76.0178925f, -31.197962f, 83.7243969f},
          {0, 74.3539147f, -17.6961377f, 0},
          {1, 66.7906855f, 40.9874414f, -104.161491f}},
         {14.3127568f}},
    };
    for (const Case &c : cases) {
        Outline in{lcContour(c.els)};
        TGF_Contour_Bounds(in.tree);
        for (const float d : c.distances) {
            SCOPED_TRACE(std::string(c.name) + " by " + std::to_string(d));
            Outline out;
            TGF_Offset_Tree(in.tree, out.tree, d, nullptr);
            ASSERT_NE(out.tree, nullptr);
            // The held outline's points outside the holding one, beyond the sampling.
            const Outline &held = d > 0 ? in : out, &holding = d > 0 ? out : in;
            const std::vector<Ring> rings = ringsOf(holding.tree);
            int outside = 0;
            for (const auto &[x, y] : outlinePoints(held.tree, 0.5)) {
                if (insideRings(rings, x, y))
                    continue;
                double nearest = HUGE_VAL;
                for (const Ring &ring : rings)
                    for (const auto &[u, v] : ring)
                        nearest = std::fmin(nearest, std::hypot(x - u, y - v));
                outside += nearest > 0.01;
            }
            EXPECT_EQ(outside, 0);
        }
    }
}
