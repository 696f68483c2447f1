// Signets and contours of every kind under one matrix: the points, radii and types that each
// kind keeps or changes, the metric lines and boxes, and degenerate matrices.
#include "tgflcxfit.h"
#include "tgftransform.h"
#include "treefixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int32_t S = TGF_POINT_START, C = TGF_POINT_CORNER, K = TGF_POINT_CURVE;

// Two arcs of opposite sense between x = 10 and x = 30 and a line back.
std::vector<El> arcs()
{
    return {{0, 10, 0, 0}, {1, 20, 5, 8}, {1, 30, 0, -8}, {0, 10, 0, 0}};
}

TGF_Signet *arcSignet()
{
    TGF_Signet *s = signetWith(lcContour(arcs()));
    return s;
}

} // namespace

TEST(Transform, LineAndArcChainsByMatrix)
{
    struct Case {
        const char *what;
        float m[9];
        float radiusFactor; // signed: negative for a reversed sense
    };
    const float c45 = float(std::cos(M_PI / 4)), s45 = float(std::sin(M_PI / 4));
    const Case cases[] = {
        {"translation", {1, 0, 5, 0, 1, -3, 0, 0, 1}, 1},
        {"scale 2, 2", {2, 0, 0, 0, 2, 0, 0, 0, 1}, 2},
        {"scale -1, 1", {-1, 0, 0, 0, 1, 0, 0, 0, 1}, -1},
        {"mirror in y", {1, 0, 0, 0, -1, 0, 0, 0, 1}, -1},
        // The radius follows the area scale: a rotation keeps it (|m0 r + m1 r| grew it by 41 %).
        {"rotation 45", {c45, s45, 0, -s45, c45, 0, 0, 0, 1}, 1},
        {"slant", {1, 0.5f, 0, 0, 1, 0, 0, 0, 1}, 1},
        {"singular", {0, 0, 0, 0, 0, 0, 0, 0, 1}, 0},
    };
    for (const Case &k : cases) {
        TGF_Contour *c = lcContour(arcs());
        TGF_Contour_Transform(nullptr, c, k.m);
        const std::vector<El> before = arcs(), after = elementsOf(elementsOfContour(c));
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].type, before[i].type) << k.what;
            EXPECT_FLOAT_EQ(after[i].x, k.m[0] * before[i].x + k.m[1] * before[i].y + k.m[2]) << k.what;
            EXPECT_FLOAT_EQ(after[i].y, k.m[3] * before[i].x + k.m[4] * before[i].y + k.m[5]) << k.what;
            EXPECT_NEAR(after[i].r, before[i].r * k.radiusFactor, 1e-5) << k.what << " " << i;
        }
        // The contour's box is that of the moved chain.
        TGF_Box box;
        TGF_Points_Bounds(&box, elementsOfContour(c));
        EXPECT_EQ(c->box.XMin, box.XMin) << k.what;
        EXPECT_EQ(c->box.YMax, box.YMax) << k.what;
        TGF_Delete_Contour(c, nullptr);
    }
}

TEST(Transform, SignetMetricsAndBoxes)
{
    // Translation moves the metric lines; the mirror about the EE box maps 10 to 30 and back,
    // reverses every arc and leaves unset metric lines unset; a valid BB box follows as the
    // box of its moved corners, an unset one stays unset.
    TGF_Signet *s = arcSignet();
    s->LSB = 4;
    s->RSB = 40;
    s->BB = {0, 50, -10, 10};
    TGF_Signet_Translate(s, 5, -3);
    EXPECT_EQ(s->LSB, 9);
    EXPECT_EQ(s->RSB, 45);
    EXPECT_EQ(s->BB.XMin, 5);
    EXPECT_EQ(s->BB.YMin, -13);
    EXPECT_EQ(s->EE.XMin, 15);
    EXPECT_EQ(s->EE.XMax, 35);
    EXPECT_EQ(s->LMin, 9);
    EXPECT_EQ(s->RMax, 45);
    EXPECT_EQ(elementsOf(elementsOfContour(s->contours))[1].r, 8);
    TGF_Release_Signet(s);

    s = arcSignet();
    ASSERT_EQ(s->EE.XMin, 10);
    ASSERT_EQ(s->EE.XMax, 30);
    TGF_Signet_Mirror_X(s);
    const std::vector<El> m = elementsOf(elementsOfContour(s->contours));
    EXPECT_EQ(m[0].x, 30);
    EXPECT_EQ(m[2].x, 10);
    EXPECT_EQ(m[1].r, -8);
    EXPECT_EQ(m[2].r, 8);
    EXPECT_EQ(s->LSB, 1e35f);
    EXPECT_EQ(s->RSB, -1e35f);
    EXPECT_EQ(s->BB.XMin, 1e35f);
    EXPECT_EQ(s->BB.XMax, -1e35f);
    EXPECT_EQ(s->EE.XMin, 10);
    EXPECT_EQ(s->EE.XMax, 30);
    // LMin and RMax compare the values as they stand, unset ones included.
    EXPECT_EQ(s->LMin, 10);
    EXPECT_EQ(s->RMax, 30);

    // A quarter turn clockwise: the BB box (0..50, -10..10) becomes (-10..10, -50..0).
    s->BB = {0, 50, -10, 10};
    TGF_Signet_Rotate(s, float(M_PI / 2));
    EXPECT_NEAR(s->BB.XMin, -10, 1e-5);
    EXPECT_NEAR(s->BB.XMax, 10, 1e-5);
    EXPECT_NEAR(s->BB.YMin, -50, 1e-5);
    EXPECT_NEAR(s->BB.YMax, 0, 1e-5);
    TGF_Release_Signet(s);

    // The list mirror takes the common box of its Signets.
    TGF_Signet *a = arcSignet(), *b = arcSignet();
    TGF_Signet_Translate(b, 100, 0);
    TGF_Signet_Node nb{b, nullptr}, na{a, &nb};
    TGF_List_Mirror_X(&na);
    EXPECT_EQ(elementsOf(elementsOfContour(a->contours))[0].x, 130);
    EXPECT_EQ(elementsOf(elementsOfContour(b->contours))[0].x, 30);
    TGF_List_Mirror_Y(&na);
    // With the drawing services registered (an earlier test may have), the box holds the arcs'
    // extremes, whose sum rounds in the last bit.
    EXPECT_FLOAT_EQ(elementsOf(elementsOfContour(a->contours))[0].y, a->EE.YMax + a->EE.YMin);
    TGF_Release_Signet(a);
    TGF_Release_Signet(b);

    // Null Signets, contours and lists do nothing; an empty tree gives the empty EE box.
    TGF_Signet_Transform(nullptr, TGF_Identity_Matrix);
    TGF_Contour_Transform(nullptr, nullptr, TGF_Identity_Matrix);
    TGF_List_Mirror_X(nullptr);
    TGF_Signet *e = signetWith(nullptr);
    TGF_Signet_Scale(e, 2, 2);
    EXPECT_EQ(e->EE.XMin, 0);
    EXPECT_EQ(e->EE.XMax, 0);
    TGF_Release_Signet(e);
}

TEST(Transform, EveryKind)
{
    const float m[9] = {2, 0, 5, 0, 3, -1, 0, 0, 1};
    auto X = [&](float x, float y) { return m[0] * x + m[1] * y + m[2]; };
    auto Y = [&](float x, float y) { return m[3] * x + m[4] * y + m[5]; };

    // Points keep their types; an LC chain is refitted to the moved points, none is made.
    for (bool withChain : {false, true}) {
        TGF_Contour *c = pointsContour({{S, 0, 0}, {K, 10, 5}, {K, 20, 0}, {C, 30, 10}}, false);
        if (withChain)
            c->LC = TGF_Fit_LCx_All(nullptr, pointsOf(c), c->N);
        TGF_Contour_Transform(nullptr, c, m);
        const TGF_Point want[4] = {{S, X(0, 0), Y(0, 0)}, {K, X(10, 5), Y(10, 5)}, {K, X(20, 0), Y(20, 0)},
                                   {C, X(30, 10), Y(30, 10)}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(pointsOf(c)[i].type, want[i].type);
            EXPECT_EQ(pointsOf(c)[i].x, want[i].x);
            EXPECT_EQ(pointsOf(c)[i].y, want[i].y);
        }
        if (withChain) {
            TGF_Element *refit = TGF_Fit_LCx_All(nullptr, want, 4);
            const std::vector<El> got = elementsOf(c->LC), expected = elementsOf(refit);
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].x, expected[i].x);
                EXPECT_EQ(got[i].r, expected[i].r);
            }
            TGF_Delete_Element_List(refit, nullptr);
        } else
            EXPECT_EQ(c->LC, nullptr);
        TGF_Delete_Contour(c, nullptr);
    }

    // A polygon.
    TGF_Contour *poly = nullptr;
    TGF_Create_Contour(poly, TGF_KIND_POLYGON, nullptr);
    TGF_Contour_Alloc_Polygon(poly, 2, nullptr);
    auto *pg = static_cast<TGF_Polygon *>(poly->data);
    pg->X[0] = 1, pg->Y[0] = 2, pg->X[1] = -4, pg->Y[1] = 8;
    TGF_Contour_Transform(nullptr, poly, m);
    EXPECT_EQ(pg->X[1], X(-4, 8));
    EXPECT_EQ(pg->Y[1], Y(-4, 8));
    EXPECT_EQ(poly->box.XMin, X(-4, 8));
    TGF_Delete_Contour(poly, nullptr);

    // Polynomials: X of degree 3, Y and W of degree 1 all end with degree 3, and the curve's
    // points are the moved points. A segment without W is moved too (its W counts as 1).
    for (bool withW : {true, false}) {
        TGF_Contour *pc = nullptr;
        TGF_Create_Contour(pc, TGF_KIND_POLY, nullptr);
        TGF_Poly_Segment *seg = nullptr;
        TGF_Create_Poly_Segment(nullptr, seg, 3, 1, 0, withW ? 1 : -1);
        const float xs[4] = {1, 2, -1, 0.5f}, ys[2] = {3, -2}, ws[2] = {1, 0.25f};
        std::copy(xs, xs + 4, seg->coeff[0]);
        std::copy(ys, ys + 2, seg->coeff[1]);
        seg->coeff[2][0] = 7;
        if (withW)
            std::copy(ws, ws + 2, seg->coeff[3]);
        seg->PA = 0;
        seg->PE = 1;
        pc->data = seg;
        UseDrawingServices services;
        std::vector<std::pair<float, float>> before;
        for (float t : {0.0f, 0.3f, 1.0f}) {
            float x, y;
            TGF_Poly_Segment_Point(t, seg, &x, &y);
            before.push_back({x, y});
        }
        {
            TGF_Contour_Transform(nullptr, pc, m);
            EXPECT_EQ(seg->degree[0], 3);
            EXPECT_EQ(seg->degree[1], 3);
            EXPECT_EQ(seg->degree[3], 3);
            EXPECT_EQ(seg->degree[2], 0) << "z is not touched";
            EXPECT_EQ(seg->coeff[2][0], 7);
            int i = 0;
            for (float t : {0.0f, 0.3f, 1.0f}) {
                float x, y;
                TGF_Poly_Segment_Point(t, seg, &x, &y);
                EXPECT_NEAR(x, X(before[size_t(i)].first, before[size_t(i)].second), 1e-4) << withW << " " << t;
                EXPECT_NEAR(y, Y(before[size_t(i)].first, before[size_t(i)].second), 1e-4) << withW << " " << t;
                ++i;
            }
        }
        TGF_Delete_Contour(pc, nullptr);
    }

    // B-splines: moved with at least two de Boor points and a positive order, else untouched.
    struct Spline {
        int32_t n, k;
        bool moved;
    };
    for (const Spline sp : {Spline{3, 2, true}, Spline{1, 2, false}, Spline{3, 0, false}}) {
        TGF_Contour *bc = nullptr;
        TGF_Create_Contour(bc, TGF_KIND_BSPLINE, nullptr);
        TGF_Contour_Alloc_BSpline(nullptr, bc, sp.n, sp.k);
        auto *b = static_cast<TGF_BSpline_Segment *>(bc->data);
        for (int32_t i = 0; i < sp.n; ++i)
            b->X[i] = float(i), b->Y[i] = float(2 * i);
        TGF_Contour_Transform(nullptr, bc, m);
        for (int32_t i = 0; i < sp.n; ++i) {
            EXPECT_EQ(b->X[i], sp.moved ? X(float(i), float(2 * i)) : float(i)) << sp.n << " " << sp.k;
            EXPECT_EQ(b->Y[i], sp.moved ? Y(float(i), float(2 * i)) : float(2 * i)) << sp.n << " " << sp.k;
        }
        TGF_Delete_Contour(bc, nullptr);
    }
}
