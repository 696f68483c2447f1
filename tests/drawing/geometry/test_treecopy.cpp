// Line and arc trees copied into point contours: the figures of both modes, the refinement's
// tolerance, its limits, and trees of every shape, kind and length.
#include "tgflcxfit.h"
#include "tgftreecopy.h"
#include "treefixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr int32_t S = TGF_POINT_START, C = TGF_POINT_CORNER, K = TGF_POINT_CURVE;

std::string typesOf(const TGF_Contour *c)
{
    std::string out;
    for (int32_t i = 0; i < c->N; ++i)
        {
        const int32_t t = pointsOf(c)[i].type;
        out += "?SCKT"[t >= 0 && t <= 4 ? t : 0];
    }
    return out;
}

// A circle of radius r about the origin from four quarter arcs of one sign.
std::vector<El> circle(float r, float sign = 1)
{
    return {{0, r, 0, 0}, {1, 0, sign * r, sign * r}, {1, -r, 0, sign * r}, {1, 0, -sign * r, sign * r},
            {1, r, 0, sign * r}};
}

// The largest distance of the chain fitted to the copy from the source chain and back, both
// sampled along their elements every `step`.
double roundTripDistance(const TGF_Element *source, const TGF_Contour *copy, double step)
{
    TGF_Element *fitted = TGF_Fit_LCx_All(nullptr, pointsOf(copy), copy->N);
    double worst = 0;
    auto sample = [&](const TGF_Element *from, const TGF_Element *to) {
        for (const TGF_Element *p = from, *e = from->next; e; p = e, e = e->next) {
            float cx, cy;
            const bool arc = e->type == 1 && TGF_Drawing_Circle_Center(p->x, p->y, e->x, e->y, e->radius, &cx, &cy);
            const double a0 = arc ? std::atan2(p->y - cy, p->x - cx) : 0;
            double sweep = arc ? std::atan2(e->y - cy, e->x - cx) - a0 : 0;
            if (arc && e->radius > 0 && sweep < 0)
                sweep += 2 * M_PI;
            if (arc && e->radius < 0 && sweep > 0)
                sweep -= 2 * M_PI;
            const double L = arc ? std::fabs(sweep * e->radius) : std::hypot(e->x - p->x, e->y - p->y);
            const int n = int(L / step) + 1;
            for (int i = 0; i <= n; ++i) {
                const double t = double(i) / n;
                const double x = arc ? cx + std::fabs(e->radius) * std::cos(a0 + t * sweep) : p->x + t * (e->x - p->x);
                const double y = arc ? cy + std::fabs(e->radius) * std::sin(a0 + t * sweep) : p->y + t * (e->y - p->y);
                worst = std::fmax(worst, distanceToChain(to, x, y));
            }
        }
    };
    sample(source, fitted);
    sample(fitted, source);
    TGF_Delete_Element_List(fitted, nullptr);
    return worst;
}

} // namespace

TEST(TreeCopy, ModeAFigures)
{
    struct Case {
        const char *what;
        std::vector<El> els;
        bool closed;
        std::string types; // expected point types, or empty
        std::vector<std::pair<float, float>> mustHave; // points that are in the copy exactly once
    };
    const Case cases[] = {
        {"closed square", {{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 10, 0}, {0, 0, 10, 0}, {0, 0, 0, 0}}, true, "SCCCC",
         {{10, 0}, {10, 10}, {0, 10}}},
        // A line, a smooth run of two arcs (an eighth circle each, centre (100, 100)) and a line.
        {"line, arc run, line",
         {{0, 0, 0, 0},
          {0, 100, 0, 0},
          {1, float(100 + 100 * std::sin(M_PI / 4)), float(100 - 100 * std::cos(M_PI / 4)), 100},
          {1, 200, 100, 100},
          {0, 200, 200, 0}},
         false, "", {{0, 0}, {100, 0}, {200, 100}, {200, 200}}},
        // Arcs of alternating signs joined smoothly: every sign change gets a point at once.
        {"S run", {{0, 0, 0, 0}, {1, 100, 0, 60}, {1, 200, 0, -60}, {1, 300, 0, 60}}, false, "",
         {{0, 0}, {100, 0}, {200, 0}, {300, 0}}},
    };
    for (const Case &k : cases) {
        TGF_Contour *src = lcContour(k.els, k.closed);
        TGF_Contour *copy = TGF_LCx_To_Points(nullptr, src, 0.1f, 0.01f, 'A');
        ASSERT_NE(copy, nullptr) << k.what;
        EXPECT_EQ(copy->kind, TGF_KIND_POINTS) << k.what;
        EXPECT_EQ(copy->closed, src->closed) << k.what;
        if (!k.types.empty())
            EXPECT_EQ(typesOf(copy), k.types) << k.what;
        for (auto [x, y] : k.mustHave) {
            int hits = 0;
            for (int32_t i = 0; i < copy->N; ++i)
                hits += std::fabs(pointsOf(copy)[i].x - x) < 1e-3f && std::fabs(pointsOf(copy)[i].y - y) < 1e-3f;
            EXPECT_EQ(hits, 1) << k.what << " at " << x << "," << y;
        }
        EXPECT_EQ(pointsOf(copy)[0].type, S) << k.what;
        EXPECT_LE(roundTripDistance(elementsOfContour(src), copy, 0.01), 0.01) << k.what;
        TGF_Delete_Contour(copy, nullptr);
        TGF_Delete_Contour(src, nullptr);
    }
}

TEST(TreeCopy, LineArcLineTypes)
{
    // The line's end is a tangent point, the run's points curve points, the run's end a tangent
    // point and the look-ahead point is gone: the last line's end comes once, as a corner.
    const float s = float(std::sin(M_PI / 4)), c = float(std::cos(M_PI / 4));
    TGF_Contour *src = lcContour(
        {{0, 0, 0, 0}, {0, 100, 0, 0}, {1, 100 + 100 * s, 100 - 100 * c, 100}, {1, 200, 100, 100}, {0, 200, 200, 0}},
        false);
    TGF_Contour *copy = TGF_LCx_To_Points(nullptr, src, 0.1f, 0.01f, 'A');
    ASSERT_NE(copy, nullptr);
    const std::string types = typesOf(copy);
    ASSERT_GE(types.size(), 5u);
    EXPECT_EQ(types.substr(0, 2), "ST");
    EXPECT_EQ(types.substr(types.size() - 2), "TC");
    EXPECT_EQ(types.substr(2, types.size() - 4), std::string(types.size() - 4, 'K'));
    const TGF_Point &end = pointsOf(copy)[copy->N - 2];
    EXPECT_FLOAT_EQ(end.x, 200);
    EXPECT_FLOAT_EQ(end.y, 100);
    TGF_Delete_Contour(copy, nullptr);
    TGF_Delete_Contour(src, nullptr);
}

TEST(TreeCopy, CircleIsRefinedWithinTheTolerance)
{
    // Every join smooth: the walk takes the whole chain; start point, then curve points only,
    // all on the circle, and the refit within the tolerance of it.
    for (float sign : {1.0f, -1.0f})
        for (float tol : {0.1f, 0.01f}) {
            TGF_Contour *src = lcContour(circle(100, sign));
            TGF_Reset_Copy_Statistics();
            TGF_Contour *copy = TGF_LCx_To_Points(nullptr, src, 0.1f, tol, 'A');
            ASSERT_NE(copy, nullptr);
            const std::string types = typesOf(copy);
            EXPECT_EQ(types, "S" + std::string(types.size() - 1, 'K')) << sign << " " << tol;
            for (int32_t i = 0; i < copy->N; ++i)
                EXPECT_NEAR(std::hypot(pointsOf(copy)[i].x, pointsOf(copy)[i].y), 100, 1e-3);
            EXPECT_GT(copy->N, 5) << "the first pass alone does not hold " << tol;
            const TGF_Copy_Statistics st = TGF_Get_Copy_Statistics();
            EXPECT_EQ(st.runs, 1);
            EXPECT_GT(st.passes, 1);
            EXPECT_EQ(st.limited, 0);
            EXPECT_LE(roundTripDistance(elementsOfContour(src), copy, 0.01), tol) << sign << " " << tol;
            TGF_Delete_Contour(copy, nullptr);
            TGF_Delete_Contour(src, nullptr);
        }
}

TEST(TreeCopy, ModeBStepsBySweep)
{
    // Steps of at most 30 degrees counted from the sweep's size: clockwise arcs as many as
    // counter-clockwise ones (the signed count gave every clockwise arc two).
    struct Case {
        double degrees;
        float sign;
        int points;
    };
    const Case cases[] = {{90, 1, 4}, {90, -1, 4}, {20, 1, 3}, {20, -1, 3}, {170, 1, 7}, {170, -1, 7}};
    for (const Case &k : cases) {
        const double a = k.degrees * M_PI / 180;
        const float ex = float(100 * std::cos(a)), ey = float(k.sign * 100 * std::sin(a));
        TGF_Contour *src = lcContour({{0, 100, 0, 0}, {1, ex, ey, k.sign * 100}}, false);
        TGF_Contour *copy = TGF_LCx_To_Points(nullptr, src, 0.5f, 0.1f, 'B');
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->N, k.points) << k.degrees << " " << k.sign;
        const int n = k.points - 1;
        for (int i = 0; i < copy->N; ++i) {
            const TGF_Point &p = pointsOf(copy)[i];
            const double t = a * i / n;
            EXPECT_NEAR(p.x, 100 * std::cos(t), 1e-3) << k.degrees << " " << i;
            EXPECT_NEAR(p.y, k.sign * 100 * std::sin(t), 1e-3) << k.degrees << " " << i;
            EXPECT_EQ(p.type, i == 0 ? S : (i == n ? C : K));
        }
        TGF_Delete_Contour(copy, nullptr);
        TGF_Delete_Contour(src, nullptr);
    }
    // Joins decide the end types: a smooth join into a line gives a tangent point, a corner a
    // corner point; another mode character gives no points.
    TGF_Contour *src = lcContour({{0, 100, 0, 0}, {1, 0, 100, 100}, {0, -100, 100, 0}, {0, -100, 0, 0}}, false);
    TGF_Contour *b = TGF_LCx_To_Points(nullptr, src, 0.5f, 0.1f, 'B');
    EXPECT_EQ(typesOf(b), "SKKTCC");
    TGF_Contour *x = TGF_LCx_To_Points(nullptr, src, 0.5f, 0.1f, 'X');
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->N, 0);
    TGF_Delete_Contour(x, nullptr);
    TGF_Delete_Contour(b, nullptr);
    TGF_Delete_Contour(src, nullptr);
}

TEST(TreeCopy, BadTolerancesAndSizesEnd)
{
    // Each ends with a copy: a tolerance of 0 still emits the run, one below float precision
    // stops at the pass limit, tiny and huge circles, a chord without a centre.
    struct Case {
        const char *what;
        std::vector<El> els;
        float a, tol;
    };
    const Case cases[] = {
        {"tolerance 0", circle(100), 0.1f, 0.0f},
        {"tolerance below float precision", circle(100), 0.1f, 1e-30f},
        {"negative tolerance", circle(100), 0.1f, -0.01f},
        {"step 0", circle(100), 0.0f, 0.01f},
        {"tiny circle", circle(1e-4f), 0.1f, 0.01f},
        {"huge circle", circle(1e7f), 0.1f, 0.01f},
        {"radius too small for the chord", {{0, 0, 0, 0}, {1, 100, 0, 1}, {1, 200, 0, 1}}, 0.1f, 0.01f},
        {"non-finite point", {{0, 0, 0, 0}, {1, INFINITY, 0, 5}, {1, 0, NAN, 5}}, 0.1f, 0.01f},
    };
    for (const Case &k : cases) {
        TGF_Reset_Copy_Statistics();
        TGF_Contour *src = lcContour(k.els);
        TGF_Contour *copy = TGF_LCx_To_Points(nullptr, src, k.a, k.tol, 'A');
        ASSERT_NE(copy, nullptr) << k.what;
        EXPECT_GE(copy->N, 2) << k.what;
        EXPECT_LE(TGF_Get_Copy_Statistics().maxPasses, TGF_COPY_PASS_LIMIT) << k.what;
        TGF_Delete_Contour(copy, nullptr);
        TGF_Delete_Contour(src, nullptr);
    }
    // Fewer than two elements, no chain, another kind: no copy.
    TGF_Contour *one = lcContour({{0, 1, 1, 0}});
    TGF_Contour *none = lcContour({});
    TGF_Contour *pts = pointsContour({{S, 0, 0}, {C, 1, 0}, {C, 0, 1}});
    for (TGF_Contour *c : {one, none, pts, static_cast<TGF_Contour *>(nullptr)})
        for (char mode : {'A', 'B'})
            EXPECT_EQ(TGF_LCx_To_Points(nullptr, c, 0.1f, 0.01f, mode), nullptr);
    TGF_Delete_Contour(one, nullptr);
    TGF_Delete_Contour(none, nullptr);
    TGF_Delete_Contour(pts, nullptr);
}

TEST(TreeCopy, TreesKeepTheirShape)
{
    auto square = [](float x, float side, int tag) {
        return tagged(lcContour({{0, x, x, 0}, {0, x + side, x, 0}, {0, x + side, x + side, 0}, {0, x, x + side, 0},
                                 {0, x, x, 0}}),
                      tag);
    };
    // 1 holds 2 and 3, 3 holds 4; 5 follows 1. Contour 3 has one element only and 6 is a point
    // contour: neither gives a copy, and what hangs below and after them is still copied.
    TGF_Contour *root = square(0, 100, 1);
    TGF_Contour *two = square(10, 10, 2), *three = tagged(lcContour({{0, 30, 30, 0}}), 3);
    TGF_Contour *four = square(40, 5, 4), *five = square(200, 10, 5);
    TGF_Contour *six = tagged(pointsContour({{S, 0, 0}, {C, 1, 0}}), 6), *seven = square(300, 10, 7);
    root->children = two;
    two->next = three;
    three->children = four;
    root->next = five;
    five->next = six;
    six->next = seven;
    six->children = square(500, 1, 8);
    TGF_Signet *s = signetWith(root);
    TGF_Contour *copy = TGF_Copy_Contour_Tree(s, root, 0.1f, 0.01f, 'A');
    EXPECT_EQ(shapeOf(copy), "1(2 4) 5 8 7");
    TGF_For_Each_Contour(copy, [](TGF_Contour *c) {
        EXPECT_EQ(c->kind, TGF_KIND_POINTS);
        EXPECT_EQ(c->N, 5);
    });
    EXPECT_EQ(shapeOf(s->contours), "1(2 3(4)) 5 6(8) 7") << "the source is not changed";
    TGF_Delete_Contour_Tree(copy, nullptr);

    // The Signet form: named like the source, attributes copied, one reference.
    s->LSB = 3;
    s->RSB = 120;
    TGF_Signet *ps = TGF_Copy_Signet_To_Points(s, 0.1f, 0.01f, 'A');
    ASSERT_NE(ps, nullptr);
    EXPECT_STREQ(ps->name.c_str(), "sig");
    EXPECT_EQ(ps->refs, 1);
    EXPECT_EQ(ps->LSB, 3);
    EXPECT_EQ(ps->RSB, 120);
    EXPECT_EQ(ps->EE.XMax, s->EE.XMax);
    EXPECT_EQ(shapeOf(ps->contours), "1(2 4) 5 8 7");
    EXPECT_EQ(TGF_Copy_Signet_To_Points(nullptr, 0.1f, 0.01f, 'A'), nullptr);
    TGF_Release_Signet(ps);
    TGF_Release_Signet(s);
}

TEST(TreeCopy, LongAndDeepTreesNeedNoDeepStack)
{
    // 5000 contours on a level and a chain of 5000 nested ones.
    for (bool nested : {false, true}) {
        TGF_Contour *root = nullptr, *last = nullptr;
        for (int i = 0; i < 5000; ++i) {
            TGF_Contour *c = lcContour({{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}});
            if (!root)
                root = c;
            else
                (nested ? last->children : last->next) = c;
            last = c;
        }
        TGF_Contour *copy = TGF_Copy_Contour_Tree(nullptr, root, 0.1f, 0.01f, 'A');
        int n = 0;
        TGF_For_Each_Contour(copy, [&](TGF_Contour *c) { n += c->N == 4; });
        EXPECT_EQ(n, 5000) << nested;
        TGF_Delete_Contour_Tree(copy, nullptr);
        TGF_Delete_Contour_Tree(root, nullptr);
    }
}
