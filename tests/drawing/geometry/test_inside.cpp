// Containment and the point-inside tests: the ray classes and the decision table, the segment
// crossing, the point tests by kind and the containment of one contour in another.
#include "tgfboxes.h"
#include "tgfinside.h"
#include "tgfrecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Pts = std::vector<std::pair<float, float>>;

TGF_Contour *points(const Pts &pts, bool closed = true)
{
    TGF_Contour *c = nullptr;
    TGF_Create_Contour(c, TGF_KIND_POINTS, nullptr);
    TGF_Contour_Alloc_Points(nullptr, c, int32_t(pts.size()));
    auto *p = static_cast<TGF_Point *>(c->data);
    for (size_t i = 0; i < pts.size(); ++i)
        p[i] = {i == 0 ? TGF_POINT_START : TGF_POINT_CORNER, pts[i].first, pts[i].second};
    c->closed = closed;
    TGF_Contour_Bounds(c);
    return c;
}

// A ring of line segments through the points, closed back to the first.
TGF_Contour *segments(const Pts &pts)
{
    TGF_Contour *c = nullptr;
    TGF_Create_Contour(c, TGF_KIND_SEGMENTS, nullptr);
    TGF_Segment *head = nullptr, *last = nullptr;
    for (size_t i = 0; i < pts.size(); ++i) {
        TGF_Segment *s = nullptr;
        VM_New(int32_t(sizeof(TGF_Segment)), &s, nullptr);
        const auto &a = pts[i], &b = pts[(i + 1) % pts.size()];
        s->sx = a.first;
        s->sy = a.second;
        s->ex = b.first;
        s->ey = b.second;
        s->type = 0;
        s->ax = s->ex - s->sx;
        s->ay = s->ey - s->sy;
        s->sweep = 1;
        if (!head)
            head = s;
        else
            last->next = s;
        s->prev = last;
        last = s;
    }
    last->next = head;
    head->prev = last;
    c->data = head;
    c->N = int32_t(pts.size());
    c->closed = 1;
    TGF_Contour_Bounds(c);
    return c;
}

const Pts kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
const Pts kEll = {{0, 0}, {10, 0}, {10, 3}, {3, 3}, {3, 10}, {0, 10}, {0, 0}};

} // namespace

TEST(GeometryInside, ClassesActionsAndCrossings)
{
    const struct {
        double s, a;
        int cls;
    } classes[] = {{-1, -1, 0}, {-1, 1, 1}, {-1, 0, 2}, {1, -1, 3}, {1, 1, 4}, {1, 0, 5}, {0, -1, 6}, {0, 1, 7}, {0, 0, 8}};
    for (const auto &c : classes)
        EXPECT_EQ(TGF_Ray_Class(c.s, c.a), c.cls) << c.s << " " << c.a;
    // A vertex on the line behind the point counts no crossing, whichever side follows; one on
    // the ray counts one when the side flips.
    for (int col = 0; col < 6; ++col) {
        EXPECT_EQ(TGF_Ray_Action(7, col), 0) << col;
        EXPECT_EQ(TGF_Ray_Action(6, col), 2) << col;
    }
    EXPECT_EQ(TGF_Ray_Action(7, 6), 4);
    EXPECT_EQ(TGF_Ray_Action(7, 7), 0);
    EXPECT_EQ(TGF_Ray_Action(1, 4), 0);
    EXPECT_EQ(TGF_Ray_Action(0, 4), 3);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(TGF_Ray_Action(8, k), 4);
    const struct {
        double x0, y0, x1, y1, x2, y2;
        int ccw;
    } turns[] = {{0, 0, 1, 0, 0, 1, 1}, {0, 0, 0, 1, 1, 0, -1}, {0, 0, 1, 0, -1, 0, -1}, {0, 0, 1, 0, 2, 0, 1},
                 {0, 0, 2, 0, 1, 0, 0}};
    for (const auto &t : turns) {
        EXPECT_EQ(TGF_CCW_D(t.x0, t.y0, t.x1, t.y1, t.x2, t.y2), t.ccw);
        EXPECT_EQ(TGF_CCW(float(t.x0), float(t.y0), float(t.x1), float(t.y1), float(t.x2), float(t.y2)), t.ccw);
    }
    EXPECT_EQ(TGF_Segments_Cross_D(0, 0, 10, 10, 0, 10, 10, 0), -1); // a proper crossing
    EXPECT_EQ(TGF_Segments_Cross_D(0, 0, 1, 1, 5, 0, 6, 0), 1);       // apart
    EXPECT_EQ(TGF_Segments_Cross_D(0, 0, 10, 0, 5, 0, 5, 5), 0);      // touching
    EXPECT_EQ(TGF_Segments_Cross(0, 0, 10, 10, 0, 10, 10, 0), -1);
    // Every direction has one component of size 1 or more.
    for (int i = 0; i < 1000; ++i) {
        double p, q;
        TGF_Random_Ray_D(&p, &q);
        EXPECT_TRUE(std::fabs(p) >= 1 || std::fabs(q) >= 1) << p << " " << q;
        EXPECT_TRUE(std::fabs(p) <= 2 && std::fabs(q) <= 2);
    }
}

TEST(GeometryInside, PointsAgainstEachKind)
{
    TGF_Contour *square = points(kSquare), *ell = points(kEll), *ring = segments({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // A square of side 1000 at 1e7 with a vertex every unit: in single precision many of its
    // vertices land exactly on the line of a drawn direction, some of them behind the point.
    Pts far;
    const float o = 1e7f;
    for (int i = 0; i < 1000; ++i)
        far.push_back({o + float(i), o});
    for (int i = 0; i < 1000; ++i)
        far.push_back({o + 1000, o + float(i)});
    for (int i = 1000; i > 0; --i)
        far.push_back({o + float(i), o + 1000});
    for (int i = 1000; i >= 0; --i)
        far.push_back({o, o + float(i)});
    TGF_Contour *big = points(far);
    const struct Case {
        const char *name;
        float x, y;
        const TGF_Contour *c;
        int result;
    } cases[] = {
        {"inside", 5, 5, square, 4},
        {"a vertex", 10, 10, square, 4},
        {"on a horizontal edge", 5, 0, square, 4},
        {"on a vertical edge", 10, 7, square, 4},
        {"outside the bounds", 11, 5, square, 0},
        {"in the L's notch", 6, 6, ell, 0},
        {"in the L's foot", 6, 1, ell, 4},
        {"on the L's inner corner", 3, 3, ell, 4},
        {"no contour", 1, 1, nullptr, 0},
        {"inside a large square far out", o + 500, o + 500, big, 4},
    };
    // Many draws of the direction, each must give the same answer.
    for (int round = 0; round < 50; ++round)
        for (const Case &c : cases)
            EXPECT_EQ(TGF_INSIDE(c.x, c.y, c.c), c.result) << c.name;
    EXPECT_EQ(TGF_Point_Inside_LCx(5, 5, ring), 4);
    EXPECT_EQ(TGF_Point_Inside_LCx(10, 5, ring), 4);
    EXPECT_EQ(TGF_Point_Inside_LCx(15, 5, ring), 0);
    EXPECT_EQ(TGF_Point_Inside_LCx(5, 5, square), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(TGF_INSIDE(5, 5, ring), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " FATAL ERROR TGF_INSIDE use TGF_Point_Inside_LCx\n");
    for (TGF_Contour *c : {square, ell, ring, big})
        TGF_Delete_Contour(c, nullptr);
}

TEST(GeometryInside, ContoursInContours)
{
    TGF_Contour *square = points(kSquare), *twin = points(kSquare), *open = points(kSquare, false);
    TGF_Contour *corners = points({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
    TGF_Contour *small = points({{2, 2}, {4, 2}, {4, 4}, {2, 2}});
    TGF_Contour *unset = points({{2, 2}, {4, 2}, {4, 4}, {2, 2}});
    TGF_Box_Init(&unset->box);
    TGF_Contour *ell = points(kEll), *notch = points({{5, 5}, {7, 5}, {7, 7}, {5, 5}});
    TGF_Contour *ellRing = segments({{0, 0}, {10, 0}, {10, 3}, {3, 3}, {3, 10}, {0, 10}});
    // Its midpoints lie in the L's foot, the point at 99 % of its first chord in the notch.
    TGF_Contour *leaving = segments({{0.5f, 0.5f}, {5.5f, 4}});
    TGF_Contour *staying = segments({{0.5f, 0.5f}, {8, 2}, {1, 2.5f}});
    TGF_Contour *poly = nullptr;
    TGF_Create_Contour(poly, TGF_KIND_POLY, nullptr);
    const struct Case {
        const char *name;
        const TGF_Contour *a, *b;
        bool inside;
    } cases[] = {
        {"a small square", square, small, true},
        {"points all on the outer's vertices", square, corners, true},
        {"two identical contours, one way", square, twin, true},
        {"two identical contours, the other way", twin, square, true},
        {"an open outer", open, small, false},
        {"an inner with unset bounds", square, unset, false},
        {"in the L's box, not in the L", ell, notch, false},
        {"segment ring: 99 % point outside", ellRing, leaving, false},
        {"segment ring inside", ellRing, staying, true},
        {"a polynomial contour", square, poly, false},
        {"the outer in the inner", small, square, false},
        {"no contour", nullptr, small, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TGF_Contour_Inside_Ray(c.a, c.b), c.inside) << c.name;
    EXPECT_TRUE(TGF_Contour_Box_Inside(square, small));
    EXPECT_FALSE(TGF_Contour_Box_Inside(small, square));
    for (TGF_Contour *c : {square, twin, open, corners, small, unset, ell, notch, ellRing, leaving, staying, poly})
        TGF_Delete_Contour(c, nullptr);
}

// Containment of a contour's points decided at once for them all (the outer contour prepared
// once) gives what the point test gives for each point in turn, from the same generator state
// and leaving the same state: inners on vertices, on edges, at the height of horizontal edges
// and vertices, in the teeth and the gaps of a comb, and an outer whose last point misses its
// first by a little.
TEST(GeometryInside, ContainmentAgreesWithThePointTests)
{
    // A comb of eight teeth 10 wide, from x 0, 20, ... 140, rising to 50 from a bar 10 high.
    Pts comb = {{0, 0}, {150, 0}};
    for (int t = 7; t >= 1; --t) {
        const float x = float(20 * t);
        comb.insert(comb.end(), {{x + 10, 50}, {x, 50}, {x, 10}, {x - 10, 10}});
    }
    comb.insert(comb.end(), {{10, 50}, {0, 50}, {0, 0}});
    // A star of 24 points, and the square with its last point a little off its first.
    Pts star;
    for (int k = 0; k <= 48; ++k) {
        const double a = k * 3.14159265358979 / 24, r = k % 2 ? 40 : 100;
        star.push_back({k == 48 ? star[0].first : float(200 + r * std::cos(a)),
                        k == 48 ? star[0].second : float(200 + r * std::sin(a))});
    }
    Pts gapped = kSquare;
    gapped.back() = {0, 0.00001f};
    TGF_Contour *outers[] = {points(comb), points(star), points(kSquare), points(gapped), points(kEll)};
    const std::vector<Pts> inners = {
        {{22, 12}, {28, 12}, {28, 48}, {22, 12}},           // in a tooth
        {{22, 10}, {28, 10}, {28, 50}, {22, 12}, {22, 10}}, // in a tooth at the edges' heights, to its top
        {{12, 12}, {18, 12}, {18, 48}, {12, 12}},           // in a gap between teeth
        {{12, 10}, {18, 10}, {18, 12}, {12, 10}},           // from a gap's floor into the gap
        {{5, 5}, {145, 5}, {145, 9}, {5, 5}},               // in the bar
        {{20, 10}, {30, 50}, {20, 50}, {20, 10}},           // on a tooth's vertices
        {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}},           // in the square, off the L's notch
        {{3, 3}, {5, 0}, {10, 3}, {3, 3}},                  // on the square's and the L's edges
        {{4, 4}, {6, 4}, {6, 6}, {4, 4}},                   // in the L's notch
        {{200, 200}, {230, 200}, {200, 230}, {200, 200}},   // in the star's core
        {{200, 200}, {290, 200}, {200, 230}, {200, 200}},   // out through a point of the star
        {{0, 0}, {10, 10}, {0, 10}, {0, 0}},                // on the vertices of the square
    };
    const uint32_t before = TGF_Ray_State();
    uint32_t state = 12345u;
    for (size_t o = 0; o < std::size(outers); ++o) {
        const TGF_Contour *a = outers[o];
        for (size_t i = 0; i < inners.size(); ++i) {
            TGF_Contour *b = points(inners[i]);
            for (int round = 0; round < 20; ++round, state = state * 2654435761u + 1u) {
                TGF_Set_Ray_State(state);
                bool expected = a->closed && TGF_Contour_Box_Inside(a, b);
                const auto *p = static_cast<const TGF_Point *>(b->data);
                for (int32_t k = 0; expected && k < b->N; ++k)
                    expected = TGF_INSIDE(p[k].x, p[k].y, a) != 0;
                const uint32_t after = TGF_Ray_State();
                TGF_Set_Ray_State(state);
                EXPECT_EQ(TGF_Contour_Inside_Ray(a, b), expected) << "outer " << o << " inner " << i;
                EXPECT_EQ(TGF_Ray_State(), after) << "outer " << o << " inner " << i;
            }
            TGF_Delete_Contour(b, nullptr);
        }
    }
    TGF_Set_Ray_State(before);
    for (TGF_Contour *c : outers)
        TGF_Delete_Contour(c, nullptr);
}

// A ring with a vertex on the first ray drawn after the given generator state (found by search,
// the vertex placed at the point plus a multiple of that direction): single precision classed
// the vertex on one side and the segment test on the other, and counted a crossing too many or
// too few. The answer now holds whatever the state.
TEST(GeometryInside, VertexOnTheRayWhateverTheState)
{
    const struct {
        uint32_t state;
        float x, y;
        Pts ring;
        int result;
    } cases[] = {
        {2917270596u, 86.8801498f, 80.3739014f,
         {{88.5135727f, 76.1972961f}, {90.8947525f, 78.3384476f}, {78.1988754f, 83.8605118f}, {28.8145599f, 67.2317276f},
          {88.5135727f, 76.1972961f}},
         0},
        {3598830371u, 44.650589f, 76.8647461f,
         {{48.0760231f, 77.6973343f}, {51.7961311f, 84.1057968f}, {46.103096f, 69.7190628f}, {27.6049042f, 8.35081005f},
          {48.0760231f, 77.6973343f}},
         0},
        {1004634709u, 83.4819641f, 6.52384853f,
         {{79.3538895f, 9.77692604f}, {83.9114151f, 5.20690584f}, {86.1250076f, 2.59360409f}, {91.0891342f, 22.5822906f},
          {79.3538895f, 9.77692604f}},
         4},
        {2888663614u, 95.5744324f, 71.7548676f,
         {{95.7693863f, 60.8741989f}, {86.342514f, 67.7057724f}, {103.847305f, 69.1673889f}, {41.3276367f, 94.4680099f},
          {95.7693863f, 60.8741989f}},
         4},
    };
    const uint32_t before = TGF_Ray_State();
    for (const auto &c : cases) {
        TGF_Contour *ring = points(c.ring);
        TGF_Set_Ray_State(c.state);
        EXPECT_EQ(TGF_INSIDE(c.x, c.y, ring), c.result) << c.state;
        for (uint32_t k = 1; k <= 200; ++k) {
            TGF_Set_Ray_State(c.state + k * 7919u);
            EXPECT_EQ(TGF_INSIDE(c.x, c.y, ring), c.result) << c.state << " + " << k;
        }
        TGF_Delete_Contour(ring, nullptr);
    }
    TGF_Set_Ray_State(before);
}

// Arcs of element chains bound the region as arcs: a circle of two half circles (whose chords
// enclose nothing), a circle of four quarters, and a square whose top bulges inwards.
TEST(GeometryInside, ArcsCountAsArcs)
{
    auto chain = [](const std::vector<TGF_Element> &els, TGF_Box box) {
        TGF_Contour *c = nullptr;
        TGF_Create_Contour(c, TGF_KIND_LC, nullptr);
        TGF_Element *first = nullptr;
        for (const TGF_Element &e : els)
            TGF_Add_Element(first, e.type, e.x, e.y, e.radius, nullptr);
        c->data = first;
        c->N = int32_t(els.size());
        c->closed = 1;
        c->box = box;
        return c;
    };
    const TGF_Box ten = {-10, 10, -10, 10};
    TGF_Contour *halves = chain({{nullptr, 0, 10, 0, 0}, {nullptr, 1, -10, 0, 10}, {nullptr, 1, 10, 0, 10}}, ten);
    TGF_Contour *quarters = chain({{nullptr, 0, 10, 0, 0},
                                   {nullptr, 1, 0, 10, 10},
                                   {nullptr, 1, -10, 0, 10},
                                   {nullptr, 1, 0, -10, 10},
                                   {nullptr, 1, 10, 0, 10}},
                                  ten);
    // The top from (10, 10) to (0, 10) turns right: its sagitta 6 − √11 reaches down to y 7.317.
    TGF_Contour *dented = chain({{nullptr, 0, 0, 10, 0},
                                 {nullptr, 0, 0, 0, 0},
                                 {nullptr, 0, 10, 0, 0},
                                 {nullptr, 0, 10, 10, 0},
                                 {nullptr, 1, 0, 10, -6}},
                                {0, 10, 0, 10});
    const struct {
        const char *name;
        float x, y;
        const TGF_Contour *c;
        int result;
    } cases[] = {
        {"halves: the centre", 0, 0, halves, 4},
        {"halves: near the top", 0, 9.9f, halves, 4},
        {"halves: near the bottom", 0.5f, -9.9f, halves, 4},
        {"halves: on the arc", 0, 10, halves, 4},
        {"halves: in the box's corner", 7.1f, 7.1f, halves, 0},
        {"quarters: between a chord and its arc", 6.9f, 6.9f, quarters, 4},
        {"quarters: the centre", 0.5f, 0.25f, quarters, 4},
        {"quarters: in the box's corner", -7.2f, -7.1f, quarters, 0},
        {"dented: under the dent", 5, 7, dented, 4},
        {"dented: in the dent", 5, 8, dented, 0},
        {"dented: beside the dent", 0.2f, 9, dented, 4},
    };
    for (int round = 0; round < 20; ++round)
        for (const auto &c : cases)
            EXPECT_EQ(TGF_INSIDE(c.x, c.y, c.c), c.result) << c.name;
    // The half circles now hold a square about their centre.
    TGF_Contour *small = points({{-2, -2}, {2, -2}, {2, 2}, {-2, 2}, {-2, -2}});
    EXPECT_TRUE(TGF_Contour_Inside_Ray(halves, small));
    EXPECT_FALSE(TGF_Contour_Inside_Ray(small, halves));
    for (TGF_Contour *c : {halves, quarters, dented, small})
        TGF_Delete_Contour(c, nullptr);
}

// Containment of element chains in element chains answers as the point tests of its samples do
// (the first point, then 1 % along each element), and leaves the generator where they leave it:
// outers of many vertices (so that the bands of height are narrow) whose arcs bound thin regions
// beyond their chords (a wheel of 48 arcs, a box whose long sides are 40 arcs of radius 300
// bulging 0.01 inwards, a square whose sides are five arcs bulging inwards), inners in those
// regions, just past the arcs, in the middle and across the outline.
TEST(GeometryInside, ChainContainmentAgreesWithThePointTests)
{
    using Els = std::vector<TGF_Element>;
    auto chain = [](const Els &els) {
        TGF_Contour *c = nullptr;
        TGF_Create_Contour(c, TGF_KIND_LC, nullptr);
        TGF_Element *first = nullptr;
        for (const TGF_Element &e : els)
            TGF_Add_Element(first, e.type, e.x, e.y, e.radius, nullptr);
        c->data = first;
        c->N = int32_t(els.size());
        c->closed = 1;
        TGF_Contour_Bounds(c);
        return c;
    };
    auto lines = [](const Pts &pts) {
        Els els;
        for (size_t i = 0; i < pts.size(); ++i)
            els.push_back({nullptr, 0, pts[i].first, pts[i].second, 0});
        return els;
    };
    const double pi = 3.14159265358979;
    Els wheel = {{nullptr, 0, 50, 0, 0}};
    for (int k = 1; k <= 48; ++k)
        wheel.push_back({nullptr, 1, k == 48 ? 50 : float(50 * std::cos(k * pi / 24)),
                         k == 48 ? 0 : float(50 * std::sin(k * pi / 24)), 50});
    Els flat = {{nullptr, 0, 0, 0, 0}};
    for (int k = 1; k <= 40; ++k)
        flat.push_back({nullptr, 1, float(5 * k), 0, -300});
    flat.push_back({nullptr, 0, 200, 40, 0});
    for (int k = 39; k >= 0; --k)
        flat.push_back({nullptr, 1, float(5 * k), 40, -300});
    flat.push_back({nullptr, 0, 0, 0, 0});
    Els scallops = {{nullptr, 0, 0, 0, 0}};
    const float corners[5][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    for (int side = 0; side < 4; ++side)
        for (int k = 1; k <= 5; ++k) {
            const float *a = corners[side], *b = corners[side + 1];
            scallops.push_back({nullptr, 1, a[0] + (b[0] - a[0]) * k / 5, a[1] + (b[1] - a[1]) * k / 5, -12});
        }
    TGF_Contour *outers[] = {chain(wheel), chain(flat), chain(scallops)};
    auto polar = [](double r, double degrees) {
        const double a = degrees * 3.14159265358979 / 180;
        return std::pair<float, float>{float(r * std::cos(a)), float(r * std::sin(a))};
    };
    const std::vector<Els> inners = {
        lines({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}, {-10, -10}}),               // the wheel's middle
        lines({polar(49.95, 3.25), polar(49.95, 4.25), polar(49.97, 3.75), polar(49.95, 3.25)}), // beyond a chord
        lines({polar(50.1, 3.25), polar(50.1, 4.25), polar(50.2, 3.75), polar(50.1, 3.25)}),     // beyond an arc
        {{nullptr, 0, -20, 0, 0}, {nullptr, 1, 20, 0, 25}, {nullptr, 1, -20, 0, 25}},    // a lens of two arcs
        lines({{40, -5}, {60, -5}, {60, 5}, {40, 5}, {40, -5}}),                       // across the wheel
        lines({{22, 39.993f}, {23, 39.993f}, {22.5f, 39.997f}, {22, 39.993f}}),        // under the box's top chord
        lines({{22, 39.98f}, {23, 39.98f}, {22.5f, 39.985f}, {22, 39.98f}}),           // under its arc
        lines({{22, 0.003f}, {23, 0.003f}, {22.5f, 0.007f}, {22, 0.003f}}),            // over its bottom chord
        lines({{9, 1}, {11, 1}, {10, 3}, {9, 1}}),                                     // in a dent
        lines({{9, 6}, {11, 6}, {10, 8}, {9, 6}}),                                     // past a dent's arc
        lines({{20, 20}, {80, 20}, {80, 80}, {20, 80}, {20, 20}}),                     // the square's middle
        // From inside into a region beyond a chord: the first samples inside, a later one not.
        lines({{22.5f, 39.98f}, {23, 39.996f}, {22, 39.996f}, {22.5f, 39.98f}}),       // into the box's top dent
        lines({{22.5f, 0.02f}, {22, 0.004f}, {23, 0.004f}, {22.5f, 0.02f}}),           // into its bottom dent
        lines({{10, 8}, {11, 1}, {9, 1}, {10, 8}}),                                    // into a square's dent
        lines({polar(47, 3.75), polar(49.95, 3.25), polar(49.95, 4.25), polar(47, 3.75)}), // to beyond a chord
        lines({polar(47, 3.75), polar(50.1, 3.25), polar(50.1, 4.25), polar(47, 3.75)}),   // to beyond an arc
        lines({polar(47, 93.75), polar(49.95, 93.25), polar(49.95, 94.25), polar(47, 93.75)}), // near the top
    };
    const uint32_t before = TGF_Ray_State();
    uint32_t state = 777u;
    for (size_t o = 0; o < std::size(outers); ++o) {
        const TGF_Contour *a = outers[o];
        for (size_t i = 0; i < inners.size(); ++i) {
            TGF_Contour *b = chain(inners[i]);
            for (int round = 0; round < 20; ++round, state = state * 2654435761u + 1u) {
                TGF_Set_Ray_State(state);
                bool expected = TGF_Contour_Box_Inside(a, b);
                const TGF_Element *p = static_cast<const TGF_Element *>(b->data);
                expected = expected && TGF_INSIDE(p->x, p->y, a) != 0;
                for (const TGF_Element *e = p->next; expected && e; p = e, e = e->next)
                    expected = TGF_INSIDE(p->x + 0.01f * (e->x - p->x), p->y + 0.01f * (e->y - p->y), a) != 0;
                const uint32_t after = TGF_Ray_State();
                TGF_Set_Ray_State(state);
                EXPECT_EQ(TGF_Contour_Inside_Ray(a, b), expected) << "outer " << o << " inner " << i;
                EXPECT_EQ(TGF_Ray_State(), after) << "outer " << o << " inner " << i;
            }
            TGF_Delete_Contour(b, nullptr);
        }
    }
    // What the regions beyond the chords decide, whatever the directions drawn.
    const struct {
        size_t outer, inner;
        bool inside;
    } known[] = {{0, 0, true}, {0, 1, true}, {0, 2, false}, {0, 3, true}, {0, 4, false}, {1, 5, false},
                 {1, 6, true}, {1, 7, false}, {2, 8, false}, {2, 9, true}, {2, 10, true},
                 {1, 11, false}, {1, 12, false}, {2, 13, false}, {0, 14, true}, {0, 15, false},
                 {0, 16, true}};
    for (const auto &k : known) {
        TGF_Contour *b = chain(inners[k.inner]);
        EXPECT_EQ(TGF_Contour_Inside_Ray(outers[k.outer], b), k.inside) << k.outer << " " << k.inner;
        TGF_Delete_Contour(b, nullptr);
    }
    TGF_Set_Ray_State(before);
    for (TGF_Contour *c : outers)
        TGF_Delete_Contour(c, nullptr);
}
