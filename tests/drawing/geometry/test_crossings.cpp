// Crossings of line and arc segments and the vertex pairs they leave in the vertex list: an X, a T
// that is stretched first, neighbours, parallel and collinear lines, a line and an arc in both
// orders, two arcs; the sideways shift of collinear lines, bounded for short and far lines; point
// coincidence and the meeting of end tangents.
#include "tgfcrossings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Segments {
    std::vector<TGF_Segment *> all;
    ~Segments()
    {
        for (TGF_Segment *s : all)
            VM_Delete(int32_t(sizeof(TGF_Segment)), &s, nullptr);
        TGF_Free_Vertices();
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
    TGF_Segment *line(double sx, double sy, double ex, double ey) { return make(0, sx, sy, ex, ey); }
    TGF_Segment *arc(double sx, double sy, double ex, double ey, double r) { return make(1, sx, sy, ex, ey, r); }
};

void chain(TGF_Segment *a, TGF_Segment *b)
{
    a->next = b;
    b->prev = a;
}

std::vector<TGF_Vertex> vertices()
{
    std::vector<TGF_Vertex> v;
    for (const TGF_Vertex *p = TGF_Vertices(); p; p = p->next)
        v.push_back(*p);
    return v;
}

} // namespace

TEST(SegmentCrossings, VertexPairsOfLinesAndArcs)
{
    struct Expected {
        double x, y, tA, tB;
    };
    struct Case {
        const char *what;
        // Builds A and B (and any neighbours) into the segments.
        TGF_Segment *(*build)(Segments &, TGF_Segment **B);
        std::vector<Expected> crossings;
    } cases[] = {
        {"an X",
         [](Segments &s, TGF_Segment **B) {
             *B = s.line(0, 10, 10, 0);
             return s.line(0, 0, 10, 10);
         },
         {{5, 5, 0.5, 0.5}}},
        {"a T: B's start touches A and is stretched back by 1e-5 of its chord",
         [](Segments &s, TGF_Segment **B) {
             *B = s.line(5, 0, 5, 5);
             chain(s.line(2, -3, 5, 0), *B);
             return s.line(0, 0, 10, 0);
         },
         {{5, 0, 0.5, 5e-5 / 5.00005}}},
        {"neighbours are never tested, even where they would cross",
         [](Segments &s, TGF_Segment **B) {
             TGF_Segment *A = s.line(0, 0, 10, 0);
             *B = s.line(5, -5, 5, 5);
             chain(A, *B);
             return A;
         },
         {}},
        {"parallel lines within the box margin",
         [](Segments &s, TGF_Segment **B) {
             *B = s.line(0, 5e-7, 10, 5e-7);
             return s.line(0, 0, 10, 0);
         },
         {}},
        {"a line on a line",
         [](Segments &s, TGF_Segment **B) {
             *B = s.line(2, 0, 8, 0);
             return s.line(0, 0, 10, 0);
         },
         {}},
        {"a line through an arc: the crossing at sqrt(f) - d first",
         [](Segments &s, TGF_Segment **B) {
             *B = s.arc(-4, -3, 4, -3, 5);
             return s.line(-10, -4, 10, -4);
         },
         {{3, -4, 0.65, 90 / 106.2602047}, {-3, -4, 0.35, 16.2602047 / 106.2602047}}},
        {"the same arc and line the other way round: the other crossing first",
         [](Segments &s, TGF_Segment **B) {
             *B = s.line(-10, -4, 10, -4);
             return s.arc(-4, -3, 4, -3, 5);
         },
         {{-3, -4, 16.2602047 / 106.2602047, 0.35}, {3, -4, 90 / 106.2602047, 0.65}}},
        {"an arc ending where the line it follows starts: the shared point is not a crossing",
         [](Segments &s, TGF_Segment **B) {
             TGF_Segment *A = s.line(0, 0, 10, 0);
             *B = s.arc(10, 0, 20, 0, 5);
             chain(A, *B);
             return A;
         },
         {}},
        {"two arcs crossing once of the circles' two points",
         [](Segments &s, TGF_Segment **B) {
             *B = s.arc(6, 5, 1, 0, 5);
             return s.arc(5, 0, 0, 5, 5);
         },
         {{3, 4, 53.13010235 / 90, 36.86989765 / 90}}},
        {"concentric arcs",
         [](Segments &s, TGF_Segment **B) {
             *B = s.arc(4, 0, 0, 4, 4);
             return s.arc(5, 0, 0, 5, 5);
         },
         {}},
        {"circles apart",
         [](Segments &s, TGF_Segment **B) {
             *B = s.arc(4.8, 4.5, 4.5, 4.8, 0.3);
             return s.arc(5, 0, 0, 5, 5);
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Segments s;
        TGF_Segment *B = nullptr;
        TGF_Segment *A = c.build(s, &B);
        EXPECT_EQ(TGF_Segment_Cuts(A, B), !c.crossings.empty());
        const std::vector<TGF_Vertex> v = vertices();
        ASSERT_EQ(v.size(), 2 * c.crossings.size());
        for (size_t i = 0; i < c.crossings.size(); ++i) {
            const Expected &e = c.crossings[i];
            const TGF_Vertex &in = v[2 * i], &back = v[2 * i + 1];
            EXPECT_EQ(in.seg_in, A);
            EXPECT_EQ(in.seg_out, B);
            EXPECT_EQ(back.seg_in, B);
            EXPECT_EQ(back.seg_out, A);
            EXPECT_NEAR(in.x, e.x, 1e-9);
            EXPECT_NEAR(in.y, e.y, 1e-9);
            EXPECT_EQ(back.x, in.x);
            EXPECT_EQ(back.y, in.y);
            EXPECT_NEAR(in.t_in, e.tA, 1e-8);
            EXPECT_NEAR(in.t_out, e.tB, 1e-8);
            EXPECT_EQ(back.t_in, in.t_out);
            EXPECT_EQ(back.t_out, in.t_in);
            EXPECT_EQ(in.link, nullptr);
            EXPECT_EQ(in.visited, 0);
        }
    }
    EXPECT_EQ(TGF_Vertices(), nullptr);
}

TEST(SegmentCrossings, StretchMovesTheTouchingEndAndItsNeighbour)
{
    Segments s;
    TGF_Segment *P = s.line(2, -3, 5, 0), *B = s.line(5, 0, 5, 5), *A = s.line(0, 0, 10, 0);
    chain(P, B);
    ASSERT_TRUE(TGF_Segment_Cuts(A, B));
    EXPECT_EQ(A->sx, 0); // touched inside: not stretched
    EXPECT_EQ(A->ex, 10);
    EXPECT_NEAR(B->sy, -5 * 9.999999999999999e-6, 1e-18);
    EXPECT_EQ(P->ex, B->sx);
    EXPECT_EQ(P->ey, B->sy);
    EXPECT_EQ(B->ay, B->ey - B->sy); // refreshed
    EXPECT_EQ(P->box.YMin, -3);
    EXPECT_EQ(P->box.YMax, B->sy);
    // An arc keeps its radius and gets a new centre and sweep.
    TGF_Segment *arc = s.arc(5, 0, 0, 5, 5);
    TGF_Segment_Stretch(arc, 1);
    EXPECT_EQ(arc->radius, 5);
    EXPECT_NEAR(arc->ex, 0 - 5 * 9.999999999999999e-6, 1e-15);
    EXPECT_NEAR(arc->ey, 5 + 5 * 9.999999999999999e-6, 1e-15);
    EXPECT_GT(arc->sweep, 90);
}

TEST(SegmentCrossings, CollinearLinesAreShiftedApartABoundedNumberOfTimes)
{
    {
        // The Part's shift: A moves about 0.001 to the right of its direction, its end a
        // little further, and its neighbours follow.
        Segments s;
        TGF_Segment *P = s.line(-5, 5, 0, 0), *A = s.line(0, 0, 10, 0), *N = s.line(10, 0, 10, 5);
        TGF_Segment *B = s.line(2, 0, 5, 0);
        chain(P, A);
        chain(A, N);
        EXPECT_TRUE(TGF_Separate_Collinear(A, B));
        EXPECT_NEAR(A->sx, 0, 1e-15);
        EXPECT_NEAR(A->sy, -0.99998783427e-3, 1e-15);
        EXPECT_NEAR(A->ey, -0.99991754667e-3, 1e-15);
        EXPECT_EQ(A->ay, A->ey - A->sy);
        EXPECT_EQ(P->ex, A->sx);
        EXPECT_EQ(P->ey, A->sy);
        EXPECT_EQ(N->sx, A->ex);
        EXPECT_EQ(N->sy, A->ey);
        EXPECT_EQ(B->sy, 0);
        // Once apart, the boxes no longer meet within 1e-6: the pair no longer qualifies.
        const double before = A->sy;
        EXPECT_FALSE(TGF_Separate_Collinear(A, B));
        EXPECT_EQ(A->sy, before);
        EXPECT_EQ(TGF_Vertices(), nullptr);
    }
    struct Case {
        const char *what;
        double ax0, ay0, ax1, ay1, bx0, by0, bx1, by1;
        bool qualifies;
        bool moves;
    } cases[] = {
        {"neighbours' boxes apart", 0, 0, 10, 0, 0, 1, 10, 1, false, false},
        {"B crossing A, not on it", 0, 0, 10, 0, 5, -1, 5, 1, true, false},
        {"A a point: nothing changes", 3, 0, 3, 0, 2, 0, 5, 0, true, false},
        // A line of 2e-6 gains 2e-9 of cross product per shift and would need about 500 shifts;
        // far from the origin the shift of 0.001 is lost in rounding and would never end.
        {"a very short line", 0, 0, 2e-6, 0, 5e-7, 0, 1.5e-6, 0, true, true},
        {"far from the origin", 0, 2e13, 10, 2e13, 2, 2e13, 5, 2e13, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Segments s;
        TGF_Segment *A = s.line(c.ax0, c.ay0, c.ax1, c.ay1), *B = s.line(c.bx0, c.by0, c.bx1, c.by1);
        EXPECT_EQ(TGF_Separate_Collinear(A, B), c.qualifies);
        EXPECT_EQ(A->sy != c.ay0, c.moves);
        if (c.moves) {
            // At most the bounded number of shifts of about 0.001 each.
            EXPECT_LT(A->sy, -0.001 * (TGF_COLLINEAR_SHIFTS - 1));
            EXPECT_GT(A->sy, -0.001 * (TGF_COLLINEAR_SHIFTS + 1));
        }
    }
    // The contour form visits every pair of a ring once; a ring of one is left alone.
    Segments s;
    TGF_Segment *a = s.line(0, 0, 10, 0), *b = s.line(10, 0, 10, 5), *c = s.line(10, 5, 6, 0),
                *d = s.line(6, 0, 2, 0), *e = s.line(2, 0, 0, 0);
    chain(a, b);
    chain(b, c);
    chain(c, d);
    chain(d, e);
    chain(e, a);
    TGF_Contour *ring = nullptr;
    TGF_Create_Contour(ring, TGF_KIND_SEGMENTS, nullptr);
    ring->data = a;
    TGF_Contour_Separate_Collinear(ring);
    EXPECT_LT(a->sy, -0.0005); // d lay on a's line
    EXPECT_EQ(e->ex, a->sx);
    EXPECT_EQ(e->ey, a->sy);
    TGF_Segment *alone = s.line(0, 0, 1, 0);
    alone->next = alone->prev = alone;
    ring->data = alone;
    TGF_Contour_Separate_Collinear(ring);
    EXPECT_EQ(alone->sy, 0);
    ring->data = nullptr;
    TGF_Delete_Contour(ring, nullptr);
}

TEST(SegmentCrossings, CoincidenceAndEndTangents)
{
    struct Coincide {
        double x1, y1, x2, y2;
        bool same;
    } points[] = {
        {1000, 0, 1000.0005, 0, true}, // the tolerance grows with the coordinate: 1001e-6
        {1000, 0, 1000.002, 0, false},
        {0, 0, 9e-7, 0, true},
        {0, 0, 1.1e-6, 0, false},
        {0, -2000, 0, -2000.0019, true},
        {0, -2000, 0, -2000.0029, false},
        {0, 0, 0, 2e-6, false},
    };
    for (const Coincide &p : points)
        EXPECT_EQ(TGF_Points_Coincide(p.x1, p.y1, p.x2, p.y2), p.same) << p.x2 << " " << p.y2;

    Segments s;
    struct Meet {
        const char *what;
        TGF_Segment *A, *B;
        bool meets, written;
        double x, y;
    } meets[] = {
        {"ahead of A and before B", s.line(0, 0, 10, 0), s.line(12, 2, 12, 10), true, true, 12, 0},
        {"behind A's end", s.line(0, 0, 10, 0), s.line(8, 2, 8, 10), false, true, 8, 0},
        {"parallel", s.line(0, 0, 10, 0), s.line(12, 2, 20, 2), false, false, 0, 0},
        // A quarter arc ending at (0, 5) heading left, and vertical lines through x = -3.
        {"an arc's end tangent, B starting above", s.arc(5, 0, 0, 5, 5), s.line(-3, 8, -3, 20), true, true, -3, 5},
        {"an arc's end tangent, B heading down", s.arc(5, 0, 0, 5, 5), s.line(-3, 2, -3, -20), true, true, -3, 5},
        {"an arc's end tangent inside B", s.arc(5, 0, 0, 5, 5), s.line(-3, 2, -3, 20), false, true, -3, 5},
    };
    for (const Meet &m : meets) {
        double x = -99, y = -99;
        EXPECT_EQ(TGF_Tangents_Meet(m.A, m.B, &x, &y), m.meets) << m.what;
        EXPECT_NEAR(x, m.written ? m.x : -99, 1e-12) << m.what;
        EXPECT_NEAR(y, m.written ? m.y : -99, 1e-12) << m.what;
    }

    // Arcs of radius 36000, as flat as the fitted sides of a thin tip, whose tangents part ahead of
    // the joint: A ends at (0, -20) heading (16, -1), B starts at (0, 20) as A's mirror image run
    // backwards. The tangents meet 320 units behind both, which is no meeting, however long the
    // radius makes the tangent vectors.
    const double R = 36000, n = std::hypot(1.0 / 16, 1.0), cx = R / 16 / n, cy = -20 + R / n;
    const double a0 = std::atan2(-20 - cy, -cx) - 140 / R;
    const double qx = cx + R * std::cos(a0), qy = cy + R * std::sin(a0);
    double x = 0, y = 0;
    EXPECT_FALSE(TGF_Tangents_Meet(s.arc(qx, qy, 0, -20, R), s.arc(0, 20, qx, -qy, R), &x, &y));
    EXPECT_NEAR(x, -320, 1e-6);
    EXPECT_NEAR(y, 0, 1e-6);
}

TEST(SegmentCrossings, CircleCrossingsLieOnBothCircles)
{
    const struct {
        const char *name;
        double x1, y1, r1, x2, y2, r2;
    } cases[] = {
        {"centres level", 0, 0, 5, 6, 0, 5},
        // Two fitted arcs of equal radius meeting at a slight corner, moved apart by 20.
        {"centres level but for 1e-6", 484.245464, 2925.823008, -1625.06299, 539.754469, 2925.823009, -1625.06299},
        {"centres one above the other", 3, -2, 4, 3, 3, 2},
        {"centres apart both ways", 1, 1, 10, 8, 5, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        double x[2] = {0, 0}, y[2] = {0, 0};
        ASSERT_TRUE(TGF_Circle_Circle_Points(c.x1, c.y1, c.r1, c.x2, c.y2, c.r2, x, y));
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(std::hypot(x[i] - c.x1, y[i] - c.y1), std::fabs(c.r1), 1e-9 * (1 + std::fabs(c.r1))) << i;
            EXPECT_NEAR(std::hypot(x[i] - c.x2, y[i] - c.y2), std::fabs(c.r2), 1e-9 * (1 + std::fabs(c.r2))) << i;
        }
        // The larger x first, or the lower y first when the centres are level.
        if (std::fabs(c.y2 - c.y1) > 1e-6)
            EXPECT_GE(x[0], x[1]);
        else
            EXPECT_LE(y[0], y[1]);
    }
    double x[2], y[2];
    EXPECT_FALSE(TGF_Circle_Circle_Points(0, 0, 1, 5, 0, 1, x, y)); // apart
    EXPECT_FALSE(TGF_Circle_Circle_Points(0, 0, 1, 0, 0, 2, x, y)); // one centre
}
