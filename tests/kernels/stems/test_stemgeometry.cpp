/*
 * Checks the point-table helpers on small hand-made outlines, from line directions and side
 * distances up to the choice of a contour's start. Each test calls a helper directly and compares
 * the arrays it leaves behind. The later helpers share one table, in which a contour is a run of
 * points whose last entry repeats its first. Coordinates, flags and partner indices are parallel
 * arrays there, so a reordering has to carry them together.
 */
#include "stemfixture.h"
#include "stemgeometry.h"
#include "stemservices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A point table set up from an outline, with extra flags and partners.
struct Table {
    StemOutline outline;
    std::unique_ptr<StemRecords> r;
    // The records are sized to the outline's point count before setUp fills them, so valid indices
    // run from 0 to o.n() - 1.
    explicit Table(const StemOutline &o) : outline(o), r(std::make_unique<StemRecords>(o.n())) { setUp(*r, o); }
    StemPointTable &t() { return r->points; }
    // Both ends are included, so points(0, 4) returns five pairs, the closing point of a square
    // among them.
    std::vector<std::pair<double, double>> points(int first, int last)
    {
        std::vector<std::pair<double, double>> v;
        for (int i = first; i <= last; ++i)
            v.emplace_back(t().points.x[i], t().points.y[i]);
        return v;
    }
};

} // namespace

TEST(StemGeometry, DirectionsAndSideDistances)
{
    // The threshold is a length of 1, itself included: (-0.6, -0.8) keeps its direction, while
    // (-0.3, -0.4), 0.5 long, reports length 0 and falls back to (1, 0).
    struct Case {
        double x1, y1, x2, y2, len, ux, uy;
    } cases[] = {
        {0, 0, 0.5, 0, 0, 1, 0},   {0, 0, 0, 0.5, 0, 1, 0}, {0, 0, 1.0, 0, 1, 1, 0},
        {10, 10, 13, 14, 5, 0.6, 0.8}, {0, 0, -0.3, -0.4, 0, 1, 0}, {0, 0, -0.6, -0.8, 1, -0.6, -0.8}, {5, 5, 5, 5, 0, 1, 0},
    };
    for (const Case &c : cases) {
        double len = -1, ux = -1, uy = -1;
        dlinefit(&c.x1, &c.y1, &c.x2, &c.y2, &len, &ux, &uy);
        EXPECT_DOUBLE_EQ(len, c.len) << c.x2 << "," << c.y2;
        EXPECT_DOUBLE_EQ(ux, c.ux);
        EXPECT_DOUBLE_EQ(uy, c.uy);
    }
    double d = 0, ux = 0, uy = 0;
    dsidedist(5, 3, 0, 0, 10, 0, &d, &ux, &uy);
    EXPECT_DOUBLE_EQ(d, 3) << "left of the direction is positive";
    dsidedist(5, -3, 0, 0, 10, 0, &d, &ux, &uy);
    EXPECT_DOUBLE_EQ(d, -3);
    dsidedist(0, 7, 0, 0, 0, 0.5, &d, &ux, &uy);
    EXPECT_DOUBLE_EQ(d, 7) << "a line under 1 unit runs along x";
    EXPECT_EQ(ux, 1.0);
}

TEST(StemGeometry, BoundsAndContourRanges)
{
    const double v[] = {2, 8, 5, -1, 8};
    // Both start at 9 so that the zeros expected for an empty array must have been written by the
    // call.
    double lo = 9, hi = 9;
    dbounds(v, 0, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    dbounds(v, 5, &lo, &hi);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 8);

    // Each entry is the index of a contour's last point, so contour 2 begins at 9 + 1 = 10. Points
    // past the final entry belong to no contour and give -1.
    const int ends[] = {4, 9, 15};
    int first = -1, last = -1;
    contour_bounds(ends, 0, &first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 4);
    contour_bounds(ends, 2, &first, &last);
    EXPECT_EQ(first, 10);
    EXPECT_EQ(last, 15);
    const std::pair<int, int> owners[] = {{0, 0}, {4, 0}, {5, 1}, {15, 2}, {16, -1}, {500, -1}};
    for (const auto &[p, c] : owners)
        EXPECT_EQ(contour_of_point(ends, 3, p), c) << p;
    EXPECT_EQ(contour_of_point(ends, 0, 0), -1);
}

TEST(StemGeometry, FlagSearchAndReversal)
{
    StemOutline o;
    o.add(12, 0, 0);
    o.add(14, 1, 0);
    o.add(15, 2, 0);
    o.add(13, 3, 0);
    Table tb(o);
    int index = -1;
    // The mask matches a point that has either bit. Type 15 sets 0x400 and type 13 sets 0x100, so
    // point 2 is met before point 3.
    EXPECT_EQ(flag_find(&tb.t(), 0, 3, &index, 0x400 | 0x100), 1);
    EXPECT_EQ(index, 2);
    // After a miss the index still holds a valid point, so only the return value tells a miss from
    // a hit.
    EXPECT_EQ(flag_find(&tb.t(), 0, 2, &index, 0x2000), 0);
    EXPECT_EQ(index, 2) << "the last point visited";

    // Only the entries strictly between a and b are reversed and the two ends stay. 0..5 turns 1,
    // 2, 3, 4 into 4, 3, 2, 1; 1..3 has a single inner entry, and 3..1 has none, so both leave the
    // arrays alone.
    struct Case {
        int a, b;
        std::vector<int> after;
    } cases[] = {
        {0, 5, {0, 4, 3, 2, 1, 5}}, {1, 2, {0, 1, 2, 3, 4, 5}}, {1, 3, {0, 1, 2, 3, 4, 5}},
        {3, 1, {0, 1, 2, 3, 4, 5}}, {0, 4, {0, 3, 2, 1, 4, 5}},
    };
    for (const Case &c : cases) {
        std::vector<int> ints = {0, 1, 2, 3, 4, 5};
        std::vector<double> xs = {0, 1, 2, 3, 4, 5}, ys = {0, 10, 20, 30, 40, 50};
        stem_reverse_range(c.a, c.b, ints.data(), xs.data(), ys.data());
        EXPECT_EQ(ints, c.after) << c.a << ".." << c.b;
        // The start values tie xs to ints and ys to ten times ints, so an array left out of the
        // reversal would break the match.
        for (size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(xs[k], ints[k]);
            EXPECT_EQ(ys[k], 10 * ints[k]);
        }
    }
}

TEST(StemGeometry, PointRotationMovesEveryPointOnce)
{
    // Ranges whose length and shift share a factor take several cycles.
    for (int shift = 1; shift < 6; ++shift) {
        StemOutline o;
        for (int k = 0; k < 8; ++k)
            o.add(13, float(k), float(10 * k));
        Table tb(o);
        for (int k = 0; k < 8; ++k)
            tb.t().points.partner[k] = 100 + k;
        // The third argument is the old index that becomes the first of the range, not a shift
        // count.
        point_rotate(1, 6, 1 + shift, &tb.t());
        for (int k = 0; k < 8; ++k) {
            // Points 0 and 7 lie outside the range and must not move. With shift 2, place 1 takes
            // old point 3 and place 6 wraps round to 1 + (5 + 2) % 6 = 2.
            const int from = k == 0 || k == 7 ? k : 1 + (k - 1 + shift) % 6;
            EXPECT_EQ(tb.t().points.x[k], from) << "shift " << shift << " at " << k;
            EXPECT_EQ(tb.t().points.y[k], 10 * from);
            // Partner values travel with their point but are not renumbered here; contour_rotate
            // is the one that renumbers.
            EXPECT_EQ(tb.t().points.partner[k], 100 + from);
        }
    }
    StemOutline o;
    o.polygon({{0, 0}, {1, 0}, {1, 1}});
    Table tb(o);
    point_rotate(1, 2, 1, &tb.t());
    // Neither call changes anything: 1 is already the first of the range, and 3 lies outside 1..2.
    point_rotate(1, 2, 3, &tb.t());
    EXPECT_EQ(tb.points(0, 3), (std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {1, 1}, {0, 0}}));
}

TEST(StemGeometry, ContourRotationRenumbersPartners)
{
    // A square 0..4 and a point of another contour that names its corners.
    StemOutline o;
    // polygon adds the closing point itself, so the squares take 0..4 and 5..9.
    o.polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    o.polygon({{500, 500}, {600, 500}, {600, 600}, {500, 600}});
    Table tb(o);
    StemPointPart &p = tb.t().points;
    p.partner[5] = 2; // the chosen start
    p.partner[6] = 1;
    p.partner[7] = 3;
    p.partner[8] = 4;
    p.partner[9] = 7; // outside the contour: unchanged
    // The four distinct corners move to (old - 2 + 4) % 4: old 1 goes to 3, old 3 to 1, and old 4,
    // which coincides with old 0, to 2. Partners in the other contour must follow these moves, or
    // they would name the wrong corners.
    contour_rotate(&tb.t(), 0, 4, 2);
    EXPECT_EQ(tb.points(0, 4),
              (std::vector<std::pair<double, double>>{{100, 100}, {0, 100}, {0, 0}, {100, 0}, {100, 100}}));
    EXPECT_EQ(p.partner[5], 4) << "the start's partner names the closing point";
    EXPECT_EQ(p.partner[6], 3);
    EXPECT_EQ(p.partner[7], 1);
    EXPECT_EQ(p.partner[8], 2);
    EXPECT_EQ(p.partner[9], 7);
    EXPECT_EQ(p.flags[0], 0x80);
    EXPECT_EQ(p.flags[4], 0x100) << "the closing point repeats the new start as it was";
    EXPECT_EQ(p.flags[2], 0x100) << "the old start took the closing corner's flags";

    // contour_close brings the closing point's marks back to the start. The 0x40 bit and the
    // partner are taken over, but the type bit 0x100 is not, and the start keeps its 0x80.
    p.flags[4] = 0x100 | 0x40;
    p.partner[4] = 9;
    contour_close(0, 4, &tb.t());
    EXPECT_EQ(p.flags[0], 0x80 | 0x40);
    EXPECT_EQ(p.partner[0], 9);

    double a = 1, b = 2;
    dswap(&a, &b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

TEST(StemGeometry, ContourRestartChoosesTheStart)
{
    const int16_t C = 13, Cu = 14, T = 15;
    // A start is typed 12, so its corner, curve or tangent nature is read from the last entry of
    // types. Entry k - 1 of types belongs to point k, whereas extra is indexed by the point
    // itself. In the last case the highest coordinate is at point 1, yet point 0 stays the start:
    // the 0x40 flag decides, not the position.
    struct Case {
        const char *what;
        std::vector<int16_t> types; // after the start point; the last repeats the start
        std::vector<int> extra;     // flags added per point, from the start
        int startAt;                // which old point begins the contour afterwards
    } cases[] = {
        {"a corner start stays", {C, C, C, C}, {}, 0},
        {"a smooth start moves to the first corner", {Cu, C, Cu, T}, {}, 2},
        {"a corner on a serif is passed over", {Cu, C, C, Cu, T}, {0, 0, 0x2000}, 3},
        {"a tangent before a corner", {Cu, T, C, Cu, Cu}, {0, 0, 0, 0, 0x2000}, 2},
        {"tangents on both sides of the start stay", {T, Cu, Cu, T}, {}, 0},
        {"a circle starts at its top", {Cu, Cu, Cu, Cu, Cu, Cu, Cu, Cu}, {0, 0, 0x40}, 2},
        {"a circle already at its top stays", {Cu, Cu, Cu, Cu}, {0x40, 0, 0, 0, 0x40}, 0},
    };
    for (const Case &c : cases) {
        StemOutline o;
        const int m = int(c.types.size());
        for (int k = 0; k <= m; ++k) {
            // At k = m the angle is a full turn, where the sine is not exactly 0; the rounding
            // makes the closing point equal the start.
            const double a = 2 * M_PI * k / m;
            o.add(k == 0 ? 12 : c.types[size_t(k - 1)], float(std::round(100 * std::cos(a))),
                  float(std::round(100 * std::sin(a))));
        }
        o.first.push_back(0);
        o.second.push_back(0);
        Table tb(o);
        // The extra bits are added to the type bits from setUp, and points beyond the end of a
        // short list get none.
        for (size_t k = 0; k < c.extra.size(); ++k)
            tb.t().points.flags[k] |= c.extra[k];
        contour_restart(&tb.t());
        // The outline o still has the old order, so startAt indexes it directly.
        EXPECT_EQ(tb.t().points.x[0], o.x[size_t(c.startAt)]) << c.what;
        EXPECT_EQ(tb.t().points.y[0], o.y[size_t(c.startAt)]) << c.what;
        EXPECT_EQ(tb.t().points.x[m], tb.t().points.x[0]) << c.what << ": still closed";
        EXPECT_EQ(tb.t().points.y[m], tb.t().points.y[0]) << c.what;
        // The start bit must sit on the new first point, whichever old point that was.
        EXPECT_TRUE(tb.t().points.flags[0] & 0x80) << c.what;
    }
}
