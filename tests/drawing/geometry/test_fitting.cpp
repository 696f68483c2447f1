// Spline tangents at curve points and the fitting of point contours into segment chains and
// into line and arc chains: the rule's figures, its degenerate inputs and whole trees.
#include "geometryfixtures.h"
#include "tgfbiarcs.h"
#include "tgflcxfit.h"
#include "tgfsegmentfit.h"
#include "tgftangents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr int32_t C = TGF_POINT_CORNER, K = TGF_POINT_CURVE, T = TGF_POINT_TANGENT;

struct Tangents {
    std::vector<double> x, y;
    explicit Tangents(size_t n) : x(n + 1, 0.0), y(n + 1, 0.0) {}
};

std::vector<TGF_Segment *> segmentsOf(TGF_Segment *head)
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

void freeChain(TGF_Segment_Chain &chain)
{
    TGF_Segment *h = chain.head;
    TGF_Delete_Segment_Ring(h, nullptr);
}

} // namespace

TEST(GeometryTangents, RunsByTheirEndPoints)
{
    // Collinear, equally spaced curve points between two corners.
    const std::vector<TGF_Point> line = {{C, 0, 0}, {K, 1, 0}, {K, 2, 0}, {K, 3, 0}, {C, 4, 0}};
    Tangents t(line.size());
    TGF_Curve_Tangents(line.data(), 1, 5, 5, t.x.data(), t.y.data());
    for (int i = 1; i <= 5; ++i) {
        EXPECT_NEAR(t.x[size_t(i)], 1, 1e-12) << i;
        EXPECT_NEAR(t.y[size_t(i)], 0, 1e-12) << i;
    }
    EXPECT_EQ(t.x[0], 0); // entry 0 is never written

    // A run that starts at a tangent point after a straight span: exactly its direction.
    const std::vector<TGF_Point> after = {{C, 0, 0}, {T, 10, 0}, {K, 15, 3}, {K, 18, 8}, {C, 20, 15}};
    Tangents u(after.size());
    TGF_Curve_Tangents(after.data(), 2, 5, 5, u.x.data(), u.y.data());
    EXPECT_EQ(u.x[2], 1);
    EXPECT_EQ(u.y[2], 0);
    EXPECT_EQ(u.x[1], 0);
    for (int i = 3; i <= 5; ++i)
        EXPECT_NEAR(std::hypot(u.x[size_t(i)], u.y[size_t(i)]), 1, 1e-12);

    // A closed contour of curve points only: periodic, the last tangent the first one, and on a
    // regular polygon every tangent perpendicular to its radius.
    std::vector<TGF_Point> circle;
    for (int i = 0; i <= 8; ++i)
        circle.push_back({K, float(std::cos(i % 8 * M_PI / 4)), float(std::sin(i % 8 * M_PI / 4))});
    Tangents c(circle.size());
    TGF_Curve_Tangents(circle.data(), 1, 9, 9, c.x.data(), c.y.data());
    EXPECT_EQ(c.x[9], c.x[1]);
    EXPECT_EQ(c.y[9], c.y[1]);
    for (int i = 1; i <= 8; ++i) {
        const TGF_Point &p = circle[size_t(i - 1)];
        EXPECT_NEAR(c.x[size_t(i)], -p.y, 1e-6) << i;
        EXPECT_NEAR(c.y[size_t(i)], p.x, 1e-6) << i;
    }

    // Coincident points inside a run, overflowing and non-finite points: finite or left alone,
    // never a division by zero.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<TGF_Point>> bad = {
        {{C, 0, 0}, {K, 1, 1}, {K, 1, 1}, {K, 2, 0}, {C, 3, 0}},
        {{C, 0, 0}, {K, 1e30f, 1}, {K, -1e30f, 1e30f}, {K, 2, 0}, {C, 3, 0}},
        {{C, 0, 0}, {K, inf, 1}, {K, nan, 0}, {K, 2, 0}, {C, 3, 0}},
        {{K, 0, 0}, {K, 0, 0}, {K, 0, 0}, {K, 0, 0}},
        {{K, 5, 5}, {K, 6, 5}, {K, 5, 5}},
    };
    for (const auto &pts : bad) {
        Tangents b(pts.size());
        const int32_t N = int32_t(pts.size());
        TGF_Curve_Tangents(pts.data(), 1, N, N, b.x.data(), b.y.data());
        if (std::isfinite(pts[1].x) && std::isfinite(pts[2].x))
            for (int i = 1; i <= N; ++i)
                EXPECT_TRUE(std::isfinite(b.x[size_t(i)]) && std::isfinite(b.y[size_t(i)])) << i;
    }

    // A run of two points leaves the arrays as they were.
    Tangents two(line.size());
    two.x[2] = 7;
    TGF_Curve_Tangents(line.data(), 2, 3, 5, two.x.data(), two.y.data());
    EXPECT_EQ(two.x[2], 7);
    EXPECT_EQ(two.x[3], 0);

    double w, gx, gy;
    TGF_Span_Weights({K, 2, 2}, {K, 2, 2}, &w, &gx, &gy);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(gx, 3);
    EXPECT_EQ(gy, 0);
    TGF_Span_Weights({K, 0, 0}, {K, 3, 4}, &w, &gx, &gy);
    EXPECT_DOUBLE_EQ(w, 0.2);
    EXPECT_DOUBLE_EQ(gx, 9.0 / 25);
    EXPECT_DOUBLE_EQ(gy, 12.0 / 25);
}

TEST(GeometryFitting, BiarcSpansByTheRule)
{
    struct Case {
        const char *what;
        std::vector<TGF_Point> points;
        std::vector<std::pair<double, double>> tangents;
        std::vector<int32_t> types; // segments emitted
    } cases[] = {
        {"quarter circles", {{K, 0, -1}, {K, 1, 0}, {K, 0, 1}}, {{1, 0}, {0, 1}, {-1, 0}}, {1, 1, 1, 1}},
        {"clockwise quarter circles", {{K, 0, 1}, {K, 1, 0}, {K, 0, -1}}, {{1, 0}, {0, -1}, {-1, 0}}, {1, 1, 1, 1}},
        {"tangents along the chord", {{K, 0, 0}, {K, 1, 0}, {K, 2, 0}}, {{1, 0}, {1, 0}, {1, 0}}, {0, 0}},
        {"radius below 0.00001",
         {{K, 0, -1e-6f}, {K, 1e-6f, 0}, {K, 0, 1e-6f}},
         {{1, 0}, {0, 1}, {-1, 0}},
         {0, 0}},
        {"radius above 500000", {{K, 0, -1e6f}, {K, 1e6f, 0}, {K, 0, 1e6f}}, {{1, 0}, {0, 1}, {-1, 0}}, {0, 0}},
        {"S span then an arc", {{K, 0, 0}, {K, 1, 0}, {K, 2, 0}}, {{0.6, 0.8}, {0.6, 0.8}, {0.6, -0.8}}, {0, 1, 1}},
        {"coincident points", {{K, 3, 3}, {K, 3, 3}, {K, 3, 3}}, {{1, 0}, {0, 1}, {-1, 0}}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tangents t(3);
        for (size_t i = 0; i < 3; ++i) {
            t.x[i + 1] = c.tangents[i].first;
            t.y[i + 1] = c.tangents[i].second;
        }
        TGF_Segment_Chain chain{nullptr, nullptr, nullptr, 0, c.points[0].x, c.points[0].y, nullptr};
        TGF_Biarc_Run(c.points.data(), 1, 3, t.x.data(), t.y.data(), chain);
        std::vector<int32_t> types;
        for (TGF_Segment *s : segmentsOf(chain.head))
            types.push_back(s->type);
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(chain.count, int32_t(c.types.size()));
        // Every chain passes through its points.
        EXPECT_EQ(chain.tail->ex, c.points[2].x);
        EXPECT_EQ(chain.tail->ey, c.points[2].y);
        if (std::string(c.what).find("quarter circles") != std::string::npos) {
            // Two arcs of radius 1 about the origin per span, the last span's junction at
            // (0.7071, ±0.7071), the radii signed by the turn.
            const double sign = c.points[0].y < 0 ? 1 : -1;
            const std::vector<TGF_Segment *> s = segmentsOf(chain.head);
            EXPECT_NEAR(s[2]->ex, std::sqrt(0.5), 1e-12);
            EXPECT_NEAR(s[2]->ey, sign * std::sqrt(0.5), 1e-12);
            for (TGF_Segment *a : s) {
                EXPECT_NEAR(a->radius, sign, 1e-12);
                EXPECT_NEAR(a->ax, 0, 1e-12);
                EXPECT_NEAR(a->ay, 0, 1e-12);
                EXPECT_NEAR(a->sweep, 45, 1e-6);
            }
        }
        freeChain(chain);
    }
    double L, ux, uy;
    TGF_Chord(1, 1, 1.00005, 1, &L, &ux, &uy);
    EXPECT_EQ(ux, 1);
    EXPECT_EQ(uy, 0);
    TGF_Chord(0, 0, 0, -2, &L, &ux, &uy);
    EXPECT_EQ(L, 2);
    EXPECT_EQ(uy, -1);
}

TEST(GeometryFitting, PointContoursIntoSegmentChains)
{
    const std::vector<TGF_Point> square = {{1, 0, 0}, {C, 10, 0}, {C, 10, 10}, {C, 0, 10}, {C, 0, 0}};
    for (bool closed : {true, false}) {
        TGF_Contour *c = pointsContour(square, closed);
        c->colorIndex = 4;
        TGF_Contour *s = TGF_Points_To_Segments(c, nullptr);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->kind, TGF_KIND_SEGMENTS);
        EXPECT_EQ(s->N, 4);
        TGF_Segment *head = static_cast<TGF_Segment *>(s->data);
        EXPECT_EQ(head->prev != nullptr, closed);
        for (TGF_Segment *g : segmentsOf(head)) {
            EXPECT_EQ(g->type, 0);
            EXPECT_EQ(g->colorIndex, 4);
            EXPECT_EQ(g->sweep, 1.0);
            EXPECT_EQ(g->ax, g->ex - g->sx);
        }
        TGF_Delete_Contour(s, nullptr);
        TGF_Delete_Contour(c, nullptr);
    }
    EXPECT_EQ(TGF_Points_To_Segments(nullptr, nullptr), nullptr);
    EXPECT_EQ(TGF_Points_To_Segments_Tree(nullptr, nullptr), nullptr);
    int32_t n = 5;
    EXPECT_EQ(TGF_Fit_Segments(nullptr, square.data(), 5, 1, 6, &n, nullptr), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(TGF_Fit_Segments(nullptr, square.data(), 5, 0, 5, &n, nullptr), nullptr);
    // N = 0 and 1: nothing to join.
    EXPECT_EQ(TGF_Fit_Segments(nullptr, square.data(), 0, 1, 0, &n, nullptr), nullptr);
    EXPECT_EQ(TGF_Fit_Segments(nullptr, square.data(), 1, 1, 1, &n, nullptr), nullptr);
}

TEST(GeometryFitting, PointContoursIntoLineAndArcChains)
{
    // Corners only: the start and one line per point.
    const std::vector<TGF_Point> square = {{1, 0, 0}, {C, 10, 0}, {C, 10, 10}, {C, 0, 10}, {C, 0, 0}};
    int32_t n = 0;
    TGF_Element *e = TGF_Fit_LCx(nullptr, square.data(), 5, 1, 5, &n);
    EXPECT_EQ(n, 5);
    for (const El &x : elementsOf(e))
        EXPECT_EQ(x.type, 0);
    TGF_Delete_Element_List(e, nullptr);

    // A circle of radius 50 sampled at 10 degrees between tangent points: arcs only, radii near
    // 50 and all positive (it turns counter-clockwise).
    std::vector<TGF_Point> arc = {{C, 50, -20}};
    for (int d = 0; d <= 90; d += 10)
        arc.push_back({d == 0 || d == 90 ? T : K, float(50 * std::cos(d * M_PI / 180)),
                       float(50 * std::sin(d * M_PI / 180))});
    arc.push_back({C, -20, 50});
    const int32_t N = int32_t(arc.size());
    e = TGF_Fit_LCx(nullptr, arc.data(), N, 1, N, &n);
    const std::vector<El> els = elementsOf(e);
    EXPECT_EQ(n, int32_t(els.size()));
    ASSERT_EQ(els.size(), size_t(1 + 1 + 9 * 2 + 1));
    for (size_t i = 2; i + 1 < els.size(); ++i) {
        EXPECT_EQ(els[i].type, 1) << i;
        EXPECT_NEAR(els[i].r, 50, 0.5) << i;
    }
    // The window over the whole fit gives the same chain; start = end a single element; end > N
    // nothing at all.
    TGF_Element *w = TGF_Fit_LCx_Window(nullptr, arc.data(), N, 1, N);
    const std::vector<El> wels = elementsOf(w);
    ASSERT_EQ(wels.size(), els.size());
    for (size_t i = 0; i < els.size(); ++i) {
        EXPECT_EQ(wels[i].type, els[i].type);
        EXPECT_EQ(wels[i].x, els[i].x);
        EXPECT_EQ(wels[i].y, els[i].y);
        EXPECT_EQ(wels[i].r, els[i].r);
    }
    // A window over points 5..8 takes only the spans that end there.
    TGF_Element *part = TGF_Fit_LCx_Window(nullptr, arc.data(), N, 5, 8);
    EXPECT_EQ(elementsOf(part).size(), size_t(1 + 3 * 2));
    EXPECT_EQ(elementsOf(part).back().x, els[1 + 1 + 5 * 2 + 1].x);
    TGF_Delete_Element_List(part, nullptr);
    TGF_Delete_Element_List(w, nullptr);
    TGF_Delete_Element_List(e, nullptr);
    e = TGF_Fit_LCx(nullptr, arc.data(), N, 4, 4, &n);
    EXPECT_EQ(n, 1);
    TGF_Delete_Element_List(e, nullptr);
    EXPECT_EQ(TGF_Fit_LCx(nullptr, arc.data(), N, 1, N + 1, &n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(TGF_Fit_LCx(nullptr, nullptr, N, 1, N, &n), nullptr);
    EXPECT_EQ(TGF_Fit_LCx_Window(nullptr, arc.data(), N, 0, N), nullptr);
    w = TGF_Fit_LCx_Window(nullptr, arc.data(), N, 6, 6);
    EXPECT_EQ(elementsOf(w).size(), 1u);
    TGF_Delete_Element_List(w, nullptr);
}

TEST(GeometryFitting, TreesKeepTheirShapeAndSkipWhatIsNoPointArray)
{
    TGF_Signet *s = nullptr;
    TGF_Create_Signet(s, "tree");
    const std::vector<TGF_Point> square = {{1, 0, 0}, {C, 10, 0}, {C, 10, 10}, {C, 0, 10}, {C, 0, 0}};
    // A wide level of 5000 point contours; the first one holds a polygon (kind 2) whose child, a
    // point contour, must survive, and a kind-1 contour copied element by element.
    TGF_Contour *root = nullptr, **place = &root;
    for (int i = 0; i < 5000; ++i) {
        *place = pointsContour(square);
        place = &(*place)->next;
    }
    TGF_Contour *poly = nullptr;
    TGF_Create_Contour(poly, TGF_KIND_POLYGON, nullptr);
    poly->N = 1000000; // never read as points
    poly->children = pointsContour(square);
    poly->next = lcContour({{0, 1, 1, 0}, {1, 2, 2, 1}});
    root->children = poly;
    s->contours = root;

    TGF_Signet *out = TGF_Signet_To_LCx(s);
    ASSERT_NE(out, nullptr);
    int level = 0;
    for (TGF_Contour *c = out->contours; c; c = c->next) {
        EXPECT_EQ(c->kind, TGF_KIND_LC);
        EXPECT_EQ(c->N, 5);
        ++level;
    }
    EXPECT_EQ(level, 5000);
    TGF_Contour *kids = out->contours->children;
    ASSERT_NE(kids, nullptr);
    EXPECT_EQ(kids->kind, TGF_KIND_LC);
    EXPECT_EQ(kids->N, 5); // the polygon's child, moved up into its place
    ASSERT_NE(kids->next, nullptr);
    EXPECT_EQ(kids->next->N, 2); // the copied chain
    EXPECT_EQ(kids->next->next, nullptr);
    EXPECT_EQ(out->EE.XMax, 10);

    TGF_Contour *branch = TGF_Branch_To_LCx(s, root);
    EXPECT_EQ(branch->next, nullptr);
    ASSERT_NE(branch->children, nullptr);
    TGF_Delete_Contour_Root(branch, nullptr);

    // The same tree into segment chains: kinds that are no point arrays give empty contours.
    TGF_Contour *seg = TGF_Points_To_Segments_Tree(root, nullptr);
    level = 0;
    for (TGF_Contour *c = seg; c; c = c->next)
        level += c->N == 4;
    EXPECT_EQ(level, 5000);
    EXPECT_EQ(seg->children->N, 0);
    EXPECT_EQ(seg->children->children->N, 4);
    TGF_Delete_Contour_Tree(seg, nullptr);
    TGF_Contour *segBranch = TGF_Points_To_Segments_Branch(root, nullptr);
    EXPECT_EQ(segBranch->next, nullptr);
    TGF_Delete_Contour_Root(segBranch, nullptr);

    TGF_Signet *segs = TGF_Signet_Points_To_Segments(s);
    EXPECT_EQ(segs->contours->kind, TGF_KIND_SEGMENTS);
    TGF_Release_Signet(segs);
    TGF_Release_Signet(out);
    TGF_Release_Signet(s);
    EXPECT_EQ(TGF_Signet_To_LCx(nullptr), nullptr);
    EXPECT_EQ(TGF_Tree_To_LCx(nullptr, nullptr), nullptr);
}
