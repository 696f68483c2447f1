// Pairing the contours of two outlines: ranges and limits, features,
// neighbour-checked assignment, and a permuted, slightly moved glyph paired
// back to its own order.
#include "contourident.h"

#include "curvefixtures.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace {

// If this font cannot be opened, glyphContours returns no contours and the pairing test fails at
// its size check; it does not skip.
constexpr const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Pt {
    double x, y;
};
using Contour = std::vector<Pt>;

// ZR points of closed polygons: a start point, corners, the closing repeat.
CurveRun zrOutline(const std::vector<Contour> &contours)
{
    // A polygon of n corners becomes n + 1 points, so a box takes five. Each contour needs at
    // least one corner, since its first is read again to close it.
    CurveRun r;
    for (const Contour &c : contours) {
        for (size_t k = 0; k < c.size(); ++k)
            r.add(k == 0 ? 12 : 13, c[k].x, c[k].y);
        r.add(13, c[0].x, c[0].y);
    }
    return r;
}

// Counterclockwise as long as x0 < x1 and y0 < y1.
Contour box(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Contour ring(double cx, double cy, double rx, double ry, int n, bool clockwise = false)
{
    Contour c;
    for (int k = 0; k < n; ++k) {
        // Negating the angle reverses the direction but keeps the first point at (cx + rx, cy).
        // The closing repeat is left to zrOutline.
        const double a = 2 * kTestPi * k / n * (clockwise ? -1 : 1);
        c.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return c;
}

// The identification's calling order: ranges, features, scores, assignment.
struct Identified {
    int16_t status = 0;
    // Entry i holds the one-based number of the second outline's contour paired with contour i + 1
    // of the first. It is empty when the ranges fail or the contour counts differ.
    std::vector<int32_t> assignment;
};

Identified identify(CurveRun &a, CurveRun &b)
{
    // One work area serves both outlines: index 0 holds the first, index 1 the second.
    AfWorkArea *w = afWorkArea();
    Identified out;
    int16_t kind = 0;
    int32_t n1 = 0, n2 = 0;
    const int32_t p1 = a.count(), p2 = b.count();
    afOutlineKind = 1;
    af_ranges(a.types.data(), &p1, &w->ranges[0], &n1, &out.status, &kind);
    if (out.status)
        return out;
    af_ranges(b.types.data(), &p2, &w->ranges[1], &n2, &out.status, &kind);
    // Differing counts return with status 0, so a caller has to check the size of the assignment
    // as well as the status.
    if (out.status || n1 != n2)
        return out;
    // One slot more than there are contours during the calls; the resize below drops it.
    out.assignment.assign(size_t(n1) + 1, 0);
    if (n1 == 1) {
        out.assignment[0] = 1;
        return out;
    }
    // afOutlineKind is a global that outlives this call. It is 2 for a pair of two-contour
    // outlines and goes back to 1 at the end.
    if (n1 == 2)
        afOutlineKind = 2;
    af_features(a.types.data(), a.x.data(), a.y.data(), &n1, &w->ranges[0], &w->features[0],
                &w->relations[0], &out.status, &kind);
    if (out.status)
        return out;
    af_features(b.types.data(), b.x.data(), b.y.data(), &n2, &w->ranges[1], &w->features[1],
                &w->relations[1], &out.status, &kind);
    if (out.status)
        return out;
    // Leaves the scores in the work area and a proposed partner for each contour in the
    // assignment. afassign starts from both, so the order of these two calls matters.
    afclass(&w->features[0], &w->features[1], &w->ranges[0], &w->ranges[1], &n1, &n2,
            a.x.data(), a.y.data(), b.x.data(), b.y.data(), &w->relations[0], &w->relations[1],
            &w->scores, out.assignment.data(), &out.status);
    afassign(&w->features[0], &w->features[1], &n1, &n2, &w->scores, out.assignment.data(),
             &out.status, &kind);
    out.assignment.resize(size_t(n1));
    afOutlineKind = 1;
    return out;
}

// The contours of a glyph of a real font, flattened, scaled into the body.
std::vector<Contour> glyphContours(const char *font, unsigned long code, double scale)
{
    std::vector<Contour> contours;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // FT_New_Face runs only if the library was initialised. A null lib afterwards means there is
    // nothing to release.
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, font, 0, &face)) {
        if (lib)
            FT_Done_FreeType(lib);
        return contours;
    }
    // Without scaling the outline comes in font units, so the scale passed in is the only one
    // applied. A character that fails to load gives an empty result.
    if (FT_Load_Char(face, code, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
        struct Walk {
            std::vector<Contour> *out;
            double scale;
            // The pen position. FreeType passes a curve callback only its control and end points,
            // so the start has to be remembered here.
            Pt last{0, 0};
        } walk{&contours, scale};
        // Zero initialisation leaves shift and delta at 0, so coordinates arrive unchanged. The
        // lambdas capture nothing, as they must to become C function pointers, and reach their
        // state through the user pointer.
        FT_Outline_Funcs funcs{};
        funcs.move_to = [](const FT_Vector *to, void *u) {
            auto *w = static_cast<Walk *>(u);
            w->out->push_back({});
            w->last = {to->x * w->scale, to->y * w->scale};
            w->out->back().push_back(w->last);
            // Zero tells FT_Outline_Decompose to carry on; any other value would stop it.
            return 0;
        };
        funcs.line_to = [](const FT_Vector *to, void *u) {
            auto *w = static_cast<Walk *>(u);
            w->last = {to->x * w->scale, to->y * w->scale};
            w->out->back().push_back(w->last);
            return 0;
        };
        funcs.conic_to = [](const FT_Vector *c, const FT_Vector *to, void *u) {
            auto *w = static_cast<Walk *>(u);
            const Pt p0 = w->last, p1{c->x * w->scale, c->y * w->scale},
                     p2{to->x * w->scale, to->y * w->scale};
            // Four chords per quadratic curve. The start is already in the contour, so t runs from
            // 1/4 to 1. At t = 1/2 the weights are 1/4, 1/2 and 1/4, and at t = 1 the point is
            // exactly p2.
            for (int k = 1; k <= 4; ++k) {
                const double t = k / 4.0, s = 1 - t;
                w->out->back().push_back({s * s * p0.x + 2 * s * t * p1.x + t * t * p2.x,
                                          s * s * p0.y + 2 * s * t * p1.y + t * t * p2.y});
            }
            w->last = p2;
            return 0;
        };
        // A cubic is reduced to one straight line to its end point. TrueType outlines, such as
        // this font's, use quadratic curves.
        funcs.cubic_to = [](const FT_Vector *, const FT_Vector *, const FT_Vector *to, void *u) {
            auto *w = static_cast<Walk *>(u);
            w->last = {to->x * w->scale, to->y * w->scale};
            w->out->back().push_back(w->last);
            return 0;
        };
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &walk);
    }
    // The face goes first, because releasing the library also destroys the faces opened from it.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    // The closing repeat comes from zrOutline.
    for (Contour &c : contours)
        if (c.size() > 1 && c.front().x == c.back().x && c.front().y == c.back().y)
            c.pop_back();
    return contours;
}

} // namespace

TEST(ContourIdent, RangesAndLimits)
{
    struct Case {
        int contours;
        // The two stages have different limits: 64 contours pass af_ranges but are refused by
        // afassign, while 65 are already refused by af_ranges.
        int16_t rangesStatus, assignStatus;
    } cases[] = {{1, 0, 0}, {63, 0, 0}, {64, 0, 1040}, {65, 1010, 0}};
    for (const Case &c : cases) {
        std::vector<Contour> contours;
        for (int k = 0; k < c.contours; ++k)
            contours.push_back(box(100 * k, 0, 100 * k + 50, 50));
        CurveRun r = zrOutline(contours);
        AfWorkArea *w = afWorkArea();
        int32_t n = 0;
        const int32_t points = r.count();
        int16_t status = -1, kind = -1;
        af_ranges(r.types.data(), &points, &w->ranges[0], &n, &status, &kind);
        EXPECT_EQ(status, c.rangesStatus) << c.contours;
        if (status) {
            EXPECT_EQ(kind, 2);
            continue;
        }
        EXPECT_EQ(n, c.contours);
        // Each box has five points, so the last one starts four before the end: with 63 contours
        // there are 315 points and it starts at 311.
        EXPECT_EQ(w->ranges[0].first[n - 1], points - 4);
        EXPECT_EQ(w->ranges[0].last[n - 1], points);
        // The filler 7 is there to show whether a refused call wrote anything. For accepted sizes
        // only the status is checked, as no features or scores are prepared here.
        std::vector<int32_t> assignment(size_t(n) + 1, 7);
        const std::vector<int32_t> before = assignment;
        afassign(&w->features[0], &w->features[1], &n, &n, &w->scores, assignment.data(),
                 &status, &kind);
        EXPECT_EQ(status, c.assignStatus) << c.contours;
        if (status)
            EXPECT_EQ(assignment, before) << "a refused assignment stays as it was";
    }
    CurveRun none;
    // Without a start point (12) there are no contours, and that is not an error.
    none.add(13, 0, 0).add(13, 10, 0);
    int32_t n = -1;
    const int32_t points = none.count();
    int16_t status = -1, kind = -1;
    af_ranges(none.types.data(), &points, &afWorkArea()->ranges[0], &n, &status, &kind);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(status, 0);
}

TEST(ContourIdent, DirectionAndDistance)
{
    struct Case {
        float dx, dy;
        // Whole degrees from 0 to 359, rounded: (10, 1) is 5.71 and gives 6, (10, -1) is 354.29
        // and gives 354. Two equal points give 270, the same as straight down.
        int direction;
    } cases[] = {{0, 5, 90},    {0, -5, 270}, {0, 0, 270},   {7, 0, 0},     {-7, 0, 180},
                 {3, 3, 45},    {-3, 3, 135}, {-3, -3, 225}, {3, -3, 315},  {10, 1, 6},
                 {10, -1, 354}, {-10, 1, 174}};
    for (const Case &c : cases) {
        const float x0 = 100, y0 = 200, x1 = x0 + c.dx, y1 = y0 + c.dy;
        int16_t d = -1;
        af_direction(&x0, &y0, &x1, &y1, &d);
        EXPECT_EQ(d, c.direction) << c.dx << "," << c.dy;
    }
    const float a = 0, b = 0, x = 3, y = 4;
    float d = 0;
    af_pointdist(&a, &b, &x, &y, &d);
    // Not the plain distance of 5: one half is added under the root, 9 + 16 + 0.5.
    EXPECT_FLOAT_EQ(d, std::sqrt(25.5f));
}

TEST(ContourIdent, FeaturesOfAWideBoxAndFailures)
{
    // A 200 x 100 box drawn clockwise: its area still counts positive, and
    // its points come back exactly as they were.
    CurveRun r = zrOutline({box(1000, 2000, 1200, 2100), ring(5000, 5000, 100, 100, 64)});
    // Exchanging the second and fourth corners reverses the box; the first, third and closing
    // points stay in place.
    std::swap(r.x[1], r.x[3]);
    std::swap(r.y[1], r.y[3]);
    const CurveRun original = r;
    AfWorkArea *w = afWorkArea();
    int32_t n = 0;
    const int32_t points = r.count();
    int16_t status = -1, kind = -1;
    af_ranges(r.types.data(), &points, &w->ranges[0], &n, &status, &kind);
    af_features(r.types.data(), r.x.data(), r.y.data(), &n, &w->ranges[0], &w->features[0],
                &w->relations[0], &status, &kind);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(r.x, original.x);
    EXPECT_EQ(r.y, original.y);
    EXPECT_EQ(r.types, original.types);
    const float *f = w->features[0].f[0];
    EXPECT_NEAR(f[0], 20000, 0.5);
    EXPECT_NEAR(f[1], 1100, 1e-3);
    EXPECT_NEAR(f[2], 2050, 1e-3);
    // The moments' axis angle of a wide box (pi / 2) turned by a quarter.
    EXPECT_NEAR(f[3], kTestPi, 1e-4);
    // Second moments about the centre: width cubed times height over 12, about 66.7 million, and
    // height cubed times width over 12, about 16.7 million.
    EXPECT_NEAR(f[4], 200.0 * 200 * 200 * 100 / 12, 1e3);
    EXPECT_NEAR(f[5], 100.0 * 100 * 100 * 200 / 12, 1e3);
    EXPECT_NEAR(f[6], -0.5, 1e-6);
    const double ringArea = w->features[0].f[1][0];
    // The box's share of the total area in percent. The 64-sided ring has about 31365, so the
    // share is about 38.9.
    EXPECT_NEAR(f[7], 100 * 20000 / (20000 + ringArea), 1e-3);
    EXPECT_FLOAT_EQ(f[8], 200);
    EXPECT_FLOAT_EQ(f[9], 100);
    // The box lies below and left of the ring: its sums are its own.
    EXPECT_NEAR(f[10], 0, 1e-3);
    // The difference in height of the two centres, 2950. The ring has the same value in its own
    // entry below; a sum carried over from the box would make it larger.
    EXPECT_NEAR(f[11], 5000 - 2050, 1e-2);
    EXPECT_NEAR(w->features[0].f[1][10], 5000 - 2050, 1e-2) << "sums restart per contour";
    EXPECT_EQ(w->relations[0].list[0][0][0], 0) << "nothing lies below the box";
    EXPECT_EQ(w->relations[0].list[1][0][0], 1);

    struct Bad {
        const char *what;
        CurveRun outline;
        int16_t status;
    };
    CurveRun open;
    open.add(12, 0, 0).add(13, 100, 0).add(13, 100, 100);
    CurveRun flat;
    // Closed, but it runs out and back along one line, so its area is zero. It gets the same
    // status as the open contour.
    flat.add(12, 0, 0).add(13, 100, 0).add(13, 0, 0);
    CurveRun single;
    single.add(12, 5, 5);
    const Bad bad[] = {{"open", open, 1023}, {"no area", flat, 1023}, {"one point", single, 1024}};
    for (const Bad &b : bad) {
        CurveRun o = b.outline;
        const int32_t p = o.count();
        af_ranges(o.types.data(), &p, &w->ranges[0], &n, &status, &kind);
        af_features(o.types.data(), o.x.data(), o.y.data(), &n, &w->ranges[0], &w->features[0],
                    &w->relations[0], &status, &kind);
        EXPECT_EQ(status, b.status) << b.what;
        EXPECT_EQ(kind, 2) << b.what;
    }
}

TEST(ContourIdent, DuplicatePartnersGoToTheHigherTotal)
{
    // Three contours in a row, alike in both outlines; contour 2 proposes
    // contour 1's partner as well.
    struct Case {
        int n;
        // Scores of contours 1 and 2 for partner 1, the partner both of them propose.
        float t11, t21;
        std::vector<int32_t> expected;
        const char *what;
    } cases[] = {{3, 90, 80, {1, 2, 3}, "the higher total keeps it"},
                 {3, 85, 85, {1, 2, 3}, "the earlier contour keeps it on equal totals"},
                 {2, 90, 80, {1, 2}, "of two contours the loser alone looks again"}};
    for (const Case &c : cases) {
        // The work area is shared between tests, so it is cleared before the features and scores
        // are set by hand.
        AfWorkArea *w = afWorkArea();
        *w = AfWorkArea{};
        // Entries 1 and 2 are the centre: x is 1000, 5000, 9000 and y is 1000 in both outlines, so
        // the neighbours of each contour agree.
        for (AfFeatures *f : {&w->features[0], &w->features[1]})
            for (int k = 0; k < c.n; ++k)
                f->f[k][1] = 1000 + 4000 * k, f->f[k][2] = 1000;
        // The table is indexed by partner first and contour second; this takes them the other way
        // round and one-based.
        auto total = [&](int i, int j) -> float & { return w->scores.s[0][j - 1][i - 1]; };
        // Once contour 2 loses partner 1, its own partner at 70 clearly beats the others at 10.
        for (int i = 1; i <= c.n; ++i)
            for (int j = 1; j <= c.n; ++j)
                total(i, j) = i == j ? 70 : 10;
        total(1, 1) = c.t11;
        total(2, 1) = c.t21;
        std::vector<int32_t> assignment(size_t(c.n) + 1, 0);
        for (int i = 1; i <= c.n; ++i)
            assignment[size_t(i - 1)] = i;
        // Contour 2 now proposes partner 1 too, leaving partner 2 without a contour.
        assignment[1] = 1;
        const int32_t n = c.n;
        int16_t status = -1, kind = -1;
        // Has to match the number of contours, as in identify, and is reset after the call because
        // it is global.
        afOutlineKind = c.n == 2 ? 2 : 1;
        afassign(&w->features[0], &w->features[1], &n, &n, &w->scores, assignment.data(), &status,
                 &kind);
        afOutlineKind = 1;
        assignment.resize(size_t(c.n));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(assignment, c.expected) << c.what;
    }
}

TEST(ContourIdent, PermutedAndMovedContoursArePairedBack)
{
    struct Case {
        const char *what;
        std::vector<Contour> contours;
    };
    std::vector<Case> cases = {
        {"made-up glyph",
         {box(1000, 1000, 9000, 12000), ring(3000, 9000, 900, 1200, 48, true),
          ring(7000, 4000, 1500, 800, 48, true), box(12000, 1000, 13000, 12000),
          ring(12500, 13500, 400, 400, 24)}},
        {"two contours", {box(1000, 1000, 5000, 8000), ring(9000, 6000, 2000, 2500, 40)}},
        {"DejaVu Sans %", glyphContours(kDejaVuSans, '%', 5.0)},
        {"DejaVu Sans B", glyphContours(kDejaVuSans, 'B', 5.0)},
    };
    // The seed fixes the generator's numbers, but the standard does not fix how std::shuffle uses
    // them, so the permutations can differ between standard libraries.
    std::mt19937 random(7);
    for (const Case &c : cases) {
        ASSERT_GE(c.contours.size(), 2u) << c.what;
        const int n = int(c.contours.size());
        std::vector<int> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        for (int attempt = 0; attempt < 4; ++attempt) {
            // Each attempt shuffles the previous order further.
            std::shuffle(order.begin(), order.end(), random);
            std::vector<Contour> moved;
            for (int k : order) {
                Contour m = c.contours[size_t(k)];
                for (Pt &p : m) {
                    // Width grows by 2 percent and height shrinks by 1, plus a small shift: (9000,
                    // 12000) becomes (9220, 11855). No contour matches its partner exactly, so the
                    // pairing has to tolerate small differences.
                    p.x = 1.02 * p.x + 40;
                    p.y = 0.99 * p.y - 25;
                }
                moved.push_back(m);
            }
            CurveRun a = zrOutline(c.contours), b = zrOutline(moved);
            const Identified id = identify(a, b);
            ASSERT_EQ(id.status, 0) << c.what;
            // Catches a mismatch in the contour counts, which identify reports with status 0 and
            // an empty assignment.
            ASSERT_EQ(int(id.assignment.size()), n) << c.what;
            for (int i = 0; i < n; ++i) {
                // Contour i of the first outline is contour position+1 of
                // the second, where order holds i.
                const int expected = int(std::find(order.begin(), order.end(), i) - order.begin()) + 1;
                EXPECT_EQ(id.assignment[size_t(i)], expected) << c.what << " contour " << i + 1;
            }
        }
    }
}
