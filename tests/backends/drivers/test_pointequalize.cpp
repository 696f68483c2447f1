// Point equalisation of matched ZR contours, the start-point correction of
// BE contours, and the interpolation back-end on bad input.
#include "interpolationfixtures.h"

#include "interpolationdrivers.h"
#include "segmentlists.h"
#include "zrequalize.h"
#include "rwbcontours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace {

// A ZR run with its fit arrays: points 1..n, tangents and chords given.
struct ZrRun {
    // The vectors count from 0, while first, last and the segment record's anf and end count from
    // 1: point p is found at index p - 1.
    std::vector<int16_t> types;
    std::vector<float> x, y, tx, ty, work, cdx, cdy, clen;
    int count = 0, first = 1, last = 0;

    // Sizes all arrays alike, since side() reports the size of x as the capacity for the whole
    // set. It must run before side(), because a later resize could move the storage its pointers
    // refer to.
    void reserve(int capacity)
    {
        for (auto *v : {&x, &y, &tx, &ty, &work, &cdx, &cdy, &clen})
            v->resize(size_t(capacity), 0.0f);
        types.resize(size_t(capacity), 0);
    }
    void chords()
    {
        // Entry i - 1 describes the chord from point i - 1 to point i, so n points fill n - 1
        // entries. A chord of length 0 gets the direction (1, 0) instead of a division by zero.
        for (int i = 1; i < count; ++i) {
            const float dx = x[size_t(i)] - x[size_t(i - 1)], dy = y[size_t(i)] - y[size_t(i - 1)];
            const float l = std::hypot(dx, dy);
            clen[size_t(i - 1)] = l;
            cdx[size_t(i - 1)] = l > 0 ? dx / l : 1;
            cdy[size_t(i - 1)] = l > 0 ? dy / l : 0;
        }
    }
    ZrSide side()
    {
        // The view owns nothing. It holds pointers into this run's vectors and to count, first and
        // last, so changes made through it show up in the run, which must stay in place while the
        // view is used.
        return ZrSide{types.data(), x.data(),   y.data(),   tx.data(),  ty.data(), work.data(),
                      cdx.data(),   cdy.data(), clen.data(), &count,    int(x.size()), &first,
                      &last};
    }
};

// A quarter arc of radius 100 about the origin in `steps` equal steps.
ZrRun arc(int steps, int capacity)
{
    // Takes at least 2 steps, since the work entries filled at the end are at steps - 2 and steps
    // - 1, and a capacity above steps. Four steps give five points 22.5 degrees apart, with type
    // 13 at both ends and 14 between them.
    ZrRun r;
    r.reserve(capacity);
    r.count = r.last = steps + 1;
    for (int i = 0; i <= steps; ++i) {
        const double a = M_PI / 2 * i / steps;
        r.types[size_t(i)] = i == 0 || i == steps ? 13 : 14;
        r.x[size_t(i)] = float(100 * std::cos(a));
        r.y[size_t(i)] = float(100 * std::sin(a));
        // The exact tangent of a counterclockwise circle, already of unit length, so no estimate
        // from the chords enters the test.
        r.tx[size_t(i)] = float(-std::sin(a));
        r.ty[size_t(i)] = float(std::cos(a));
    }
    r.chords();
    // The end corner's arrival tangent, in the two work entries before it.
    r.work[size_t(steps - 2)] = r.tx[size_t(steps)];
    r.work[size_t(steps - 1)] = r.ty[size_t(steps)];
    return r;
}

TEST(PointEqualize, CurvePairsByRelativeArcLength)
{
    // The first two cases swap which outline is the shorter one, and equal spans need no new
    // points. A span of 200 is accepted and 201 refused, although the arrays have room for 512
    // points, so the refusal does not come from the arrays being full.
    struct Case {
        int span1, span2, status;
    } cases[] = {{4, 7, 0}, {7, 4, 0}, {5, 5, 0}, {199, 200, 0}, {200, 201, kZrCapacity}};
    for (const Case &c : cases) {
        ZrRun a = arc(c.span1, 512), b = arc(c.span2, 512);
        seglist_clear();
        // Segment 1 is the whole arc of the first outline and segment 2 that of the second. Each
        // list therefore has a single entry, and the ranges passed below are 1..1 and 2..2.
        seg.art[1] = seg.art[2] = SEG_CURVE;
        seg.anf[1] = seg.anf[2] = 1;
        seg.end[1] = 1 + c.span1;
        seg.end[2] = 1 + c.span2;
        ZrSide sa = a.side(), sb = b.side();
        int s = 1, t = 2, one = 1, two = 2, status = -1;
        seglist_spreadcurve(&sa, &sb, &s, &t, &one, &one, &two, &two, &status);
        EXPECT_EQ(status, c.status) << c.span1 << "/" << c.span2;
        if (c.status != 0) {
            // A refusal must leave both point counts as they were.
            EXPECT_EQ(a.count, c.span1 + 1);
            EXPECT_EQ(b.count, c.span2 + 1);
            continue;
        }
        const int span = std::max(c.span1, c.span2);
        ASSERT_EQ(a.count, span + 1) << c.span1 << "/" << c.span2;
        ASSERT_EQ(b.count, span + 1);
        EXPECT_EQ(seg.end[1], span + 1);
        EXPECT_EQ(seg.end[2], span + 1);
        // Both now carry the longer one's equal steps, on the same arc.
        for (int i = 0; i <= span; ++i) {
            // With spans 4 and 7 both arcs must end up with points every 90 / 7 = 12.86 degrees.
            // The points the shorter arc had at multiples of 22.5 degrees are thus redistributed,
            // not merely added to. The radius check shows that the new points lie on the arc and
            // not on its chords.
            const double want = 90.0 * i / span;
            for (const ZrRun *r : {&a, &b}) {
                EXPECT_NEAR(std::hypot(r->x[size_t(i)], r->y[size_t(i)]), 100, 0.5) << i;
                EXPECT_NEAR(std::atan2(r->y[size_t(i)], r->x[size_t(i)]) * 180 / M_PI, want, 0.5)
                    << c.span1 << "/" << c.span2 << " point " << i + 1;
            }
            EXPECT_EQ(a.types[size_t(i)], b.types[size_t(i)]) << i;
        }
    }
}

// The start-point step and the BE matching do not clear the segment record:
// they rely on the list builders making every word of each segment they
// append, so that whatever an earlier matching left there changes nothing.
TEST(PointEqualize, BuiltSegmentsIgnoreTheLeftoverRecord)
{
    ZrRun arc3 = arc(3, 16), arc8 = arc(8, 16);
    // A BE half disc: a line, two cubics, a corner at each end of the line.
    Points disc;
    // The contour runs up the line from (0, -100) to (0, 100) and back through (100, 0) along two
    // cubics, ending on its start. The control points at 55 approximate a circle of radius 100.
    disc.add(12, 0, -100);
    disc.add(13, 0, 100);
    disc.add(14, 55, 100);
    disc.add(14, 100, 55);
    disc.add(15, 100, 0);
    disc.add(14, 100, -55);
    disc.add(14, 55, -100);
    disc.add(13, 0, -100);
    const struct {
        const char *name;
        std::function<void(int *, int *)> build;
    } builders[] = {
        {"ZR arc of 3",
         [&](int *last, int *st) {
             // The builders take their arguments by address, so the constant start index needs a
             // variable. The runs are captured by reference and are built twice each, once per
             // state of the record.
             int one = 1;
             ZrRun &r = arc3;
             seglist_build_zr(&r.first, &r.last, r.types.data(), r.x.data(), r.y.data(), r.tx.data(),
                              r.ty.data(), r.work.data(), r.cdx.data(), r.cdy.data(), r.clen.data(), &one,
                              last, st);
         }},
        {"ZR arc of 8",
         [&](int *last, int *st) {
             int one = 1;
             ZrRun &r = arc8;
             seglist_build_zr(&r.first, &r.last, r.types.data(), r.x.data(), r.y.data(), r.tx.data(),
                              r.ty.data(), r.work.data(), r.cdx.data(), r.cdy.data(), r.clen.data(), &one,
                              last, st);
         }},
        {"BE half disc",
         [&](int *last, int *st) {
             int one = 1, f = 1, l = disc.count();
             seglist_build(disc.types.data(), disc.x.data(), disc.y.data(), &f, &l, &one, last, st);
         }},
    };
    for (const auto &b : builders) {
        // The builders write into the global seg, so each result is copied out before the next run
        // overwrites it.
        SegRecord built[2];
        int lasts[2] = {0, 0};
        uint32_t noise = 12345;
        for (int run = 0; run < 2; ++run) {
            if (run == 0) {
                seglist_clear();
            } else {
                // The second run fills the whole record with pseudo-random words. The seed is
                // fixed, so a failure can be repeated. A word the builder fails to set would then
                // differ from the cleared run.
                auto *words = reinterpret_cast<uint32_t *>(&seg);
                for (size_t w = 0; w < sizeof seg / sizeof *words; ++w)
                    words[w] = noise = noise * 1664525u + 1013904223u;
            }
            int st = 0;
            b.build(&lasts[run], &st);
            ASSERT_EQ(st, 0) << b.name;
            built[run] = seg;
        }
        ASSERT_EQ(lasts[0], lasts[1]) << b.name;
        // With fewer than two segments the comparison below would prove little.
        ASSERT_GE(lasts[0], 2) << b.name;
        const size_t n = size_t(lasts[0]);
        const SegRecord &u = built[0], &v = built[1];
        // Entries 1 to n are compared; entry 0 and those behind the last segment are not the
        // builder's to set and still hold the noise. Comparing bytes also works for floats, where
        // a leftover pattern could be a NaN that is unequal to itself.
        for (const auto &[p, q] : {std::pair{u.art, v.art}, std::pair{u.anf, v.anf}, std::pair{u.end, v.end},
                                   std::pair{u.kr, v.kr}, std::pair{u.lgv, v.lgv}, std::pair{u.partner, v.partner}})
            EXPECT_EQ(std::memcmp(p + 1, q + 1, n * sizeof(int)), 0) << b.name;
        for (const auto &[p, q] :
             {std::pair{u.laenge, v.laenge}, std::pair{u.richtung, v.richtung}, std::pair{u.dphi, v.dphi}})
            EXPECT_EQ(std::memcmp(p + 1, q + 1, n * sizeof(float)), 0) << b.name;
    }
}

TEST(PointEqualize, CornerAgainstLineCopiesTheJunction)
{
    // Outline 1: a corner at point 2; outline 2: a line from point 2 to 3.
    ZrRun a, b;
    // Sixteen entries leave room for the point that is to be inserted.
    for (ZrRun *r : {&a, &b})
        r->reserve(16);
    const float ax[] = {0, 100, 100, 0}, ay[] = {0, 0, 100, 0};
    const float bx[] = {0, 100, 100, 100, 0}, by[] = {0, 0, 50, 100, 0};
    for (int i = 0; i < 4; ++i) {
        a.x[size_t(i)] = ax[i];
        a.y[size_t(i)] = ay[i];
        a.types[size_t(i)] = i == 0 ? 12 : 13;
    }
    for (int i = 0; i < 5; ++i) {
        b.x[size_t(i)] = bx[i];
        b.y[size_t(i)] = by[i];
        b.types[size_t(i)] = i == 0 ? 12 : 13;
    }
    a.count = a.last = 4;
    b.count = b.last = 5;
    a.chords();
    b.chords();
    // The chord from (100, 0) to (100, 100), length 100. It is read now because the inserted point
    // pushes it from entry 1 to entry 2.
    const float step = a.clen[1];
    seglist_clear();
    // List 1 consists of segments 1 and 2, list 2 of segment 3 alone. The corner, segment 1, is
    // paired with the line, segment 3, as s and t say below.
    seg.art[1] = SEG_CORNER;
    seg.anf[1] = seg.end[1] = 2;
    seg.art[2] = SEG_LINE; // the corner's successor in list 1
    seg.anf[2] = 2;
    seg.end[2] = 3;
    seg.art[3] = SEG_LINE;
    seg.anf[3] = 2;
    seg.end[3] = 3;
    ZrSide sa = a.side(), sb = b.side();
    int s = 1, t = 3, f1 = 1, l1 = 2, f2 = 3, l2 = 3, status = -1;
    seglist_pairpoints(&sa, &sb, &s, &t, &f1, &l1, &f2, &l2, &status);
    ASSERT_EQ(status, 0);
    // The corner at (100, 0) now stands twice, with a chord of length 0 between the copies, so
    // that it has two points to set against the line's two ends. The old chord follows unchanged
    // behind it.
    ASSERT_EQ(a.count, 5);
    EXPECT_EQ(a.x[2], 100.0f);
    EXPECT_EQ(a.y[2], 0.0f);
    EXPECT_EQ(a.clen[1], 0.0f);
    EXPECT_EQ(a.clen[2], step);
    EXPECT_EQ(seg.anf[2], 3); // list 1's next segment moved behind the copy
}

TEST(PointEqualize, SetCountMovesLaterContours)
{
    Points p;
    // Two closed squares of five points each, so the contours start out as points 1..5 and 6..10.
    p.square(0, 0, 100);
    p.square(300, 0, 100);
    ASSERT_EQ(p.map(), 0);
    // Contour 1 of 2 is to end at 7 instead of 5, which makes the total 12. The second contour
    // keeps its five points and has to move from 6..10 to 8..12.
    int k = 1, n = 2, first = 1, last = 7, total = 12, c2 = 2;
    float header[20] = {};
    khead_setcount(&k, &n, &first, &last, &total, header, p.table.data());
    int f, l;
    khead_range(&k, p.table.data(), &f, &l);
    EXPECT_EQ(l, 7);
    khead_range(&c2, p.table.data(), &f, &l);
    EXPECT_EQ(f, 8);
    EXPECT_EQ(l, 12);
    EXPECT_EQ(header[7], 12.0f);
}

// ZR records of one closed polygon each.
RecordPtr zrRecord(const std::vector<std::pair<float, float>> &corners, int capacity)
{
    Points p;
    p.polygon(corners);
    RecordPtr r = newRecord();
    rwb_set_points(r.get(), p.count(), p.types.data(), p.x.data(), p.y.data());
    rwb_set_format(r.get(), RWB_FORMAT_ZR);
    // A capacity of 0 leaves the record with the room it already has.
    if (capacity > 0)
        rwb_resize_points(r.get(), 0, capacity);
    return r;
}

TEST(PointEqualize, ZrOutlinesMadeCompatible)
{
    const std::vector<std::pair<float, float>> square = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
    // The extra point (100, 0) halves the lower edge without changing the shape, so the two
    // outlines differ in their number of points alone.
    const std::vector<std::pair<float, float>> split = {{0, 0}, {100, 0}, {200, 0}, {200, 200},
                                                        {0, 200}};
    // Identical outlines stay as they are; an edge split in two gives the
    // other outline a point on its edge.
    for (const auto *second : {&square, &split}) {
        RecordPtr a = zrRecord(square, 0), b = zrRecord(*second, 0);
        const int before = rwb_get_point_count(a.get());
        EXPECT_EQ(rwb_interpol_prepare(a.get(), b.get()), 0) << second->size();
        EXPECT_EQ(rwb_get_point_count(a.get()), rwb_get_point_count(b.get()));
        // Just the identical pair must keep its count; with the split edge the first outline has
        // to gain a point.
        if (second == &square)
            EXPECT_EQ(rwb_get_point_count(a.get()), before);
    }
}

TEST(PointEqualize, FailedEqualisationRestoresBothOutlines)
{
    // No room for the one point the first outline needs: status 6 and both
    // outlines exactly as they came.
    Points a, b;
    a.polygon({{0, 0}, {200, 0}, {200, 200}, {0, 200}});
    b.polygon({{0, 0}, {100, 0}, {200, 0}, {200, 200}, {0, 200}});
    ASSERT_EQ(a.map(), 0);
    ASSERT_EQ(b.map(), 0);
    // Copies taken after map(), so that the contour tables can be compared as well as the points.
    const Points a0 = a, b0 = b;
    int na = a.count(), nb = b.count(), code = 0, cols = 5, rows = 5, status = -1;
    const float tolerance = 0;
    // The count is also given as the capacity, which leaves no free place for the point the square
    // needs.
    KxyOutline ka{a.table.data(), int(a.table.size()), a.types.data(), a.x.data(), a.y.data(), &na, na};
    KxyOutline kb{b.table.data(), int(b.table.size()), b.types.data(), b.x.data(), b.y.data(), &nb, nb};
    float h1[20] = {}, h2[20] = {};
    kxycor_zr(&code, h1, &ka, h2, &kb, &cols, &rows, &tolerance, &status);
    EXPECT_EQ(status, kZrWalkFailed);
    // The counts are reached by address and the arrays in place, so a walk that stops halfway
    // could leave either changed. That both are compared with the copies shows that the work was
    // undone.
    EXPECT_EQ(na, a0.count());
    EXPECT_EQ(nb, b0.count());
    EXPECT_EQ(a.types, a0.types);
    EXPECT_EQ(a.x, a0.x);
    EXPECT_EQ(b.y, b0.y);
    EXPECT_EQ(a.table, a0.table);
    EXPECT_EQ(b.table, b0.table);
}

// BE outlines as the start-point correction sees them.
struct BePair {
    Points a, b;
    int na = 0, nb = 0;
    KxyOutline ka{}, kb{};
    void bind(int spare = 64)
    {
        // The counts are taken before the arrays are padded. The outlines hold raw pointers, so
        // they are set up after the resizing, and map() must have run before, as the table's
        // address and size are taken here too. Copying a bound pair would leave the copy pointing
        // at the original's arrays.
        na = a.count();
        nb = b.count();
        for (Points *p : {&a, &b}) {
            p->types.resize(size_t(p->count() + spare));
            p->x.resize(p->types.size());
            p->y.resize(p->types.size());
        }
        ka = {a.table.data(), int(a.table.size()), a.types.data(), a.x.data(), a.y.data(), &na, na + spare};
        kb = {b.table.data(), int(b.table.size()), b.types.data(), b.x.data(), b.y.data(), &nb, nb + spare};
    }
    int run()
    {
        // Maps both contours, binds and corrects the start points. A failure of map() takes
        // precedence over the status of kxycor in the return value. What kxycor prints is captured
        // and dropped.
        int st = a.map();
        if (st == 0)
            st = b.map();
        bind();
        const int unit = 1000, mode = 1;
        int status = -1;
        testing::internal::CaptureStdout();
        kxycor(&ka, &kb, &unit, &mode, &status);
        testing::internal::GetCapturedStdout();
        return st ? st : status;
    }
};

// A circle of four cubics starting at angle a0 (degrees), counterclockwise.
Points circle(float cx, float cy, float r, double a0)
{
    // Gives 13 points: the start and, for each quarter, two control points and an end. The last
    // end falls on the start again, apart from rounding.
    Points p;
    const double k = 0.5523;
    for (int q = 0; q <= 4; ++q) {
        const double a = (a0 + 90.0 * q) * M_PI / 180, c = std::cos(a), s = std::sin(a);
        if (q > 0) {
            // b is the angle at which the quarter begins. The first control point lies ahead of
            // that point along its tangent, the second lies back from the end at a, both by k * r.
            // For radius 100 from angle 0 they are (100, 55.23) and (55.23, 100), and the end is
            // (0, 100).
            const double b = a - M_PI / 2, cb = std::cos(b), sb = std::sin(b);
            p.add(14, float(cx + r * (cb - k * sb)), float(cy + r * (sb + k * cb)));
            p.add(14, float(cx + r * (c + k * s)), float(cy + r * (s - k * c)));
        }
        p.add(q == 0 ? 12 : 13, float(cx + r * c), float(cy + r * s));
    }
    return p;
}

TEST(BeStartPoints, StartsMovedToCorrespondingPlaces)
{
    struct Case {
        const char *name;
        Points a, b;
        float startX, startY;
    } cases[] = {
        // The second square starts at another corner.
        {"squares",
         [] { Points p; p.polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}); return p; }(),
         [] { Points p; p.polygon({{120, 120}, {0, 120}, {0, 0}, {120, 0}}); return p; }(), 0, 0},
        // Rings of curves only: both start at their rightmost point.
        {"rings", circle(0, 0, 100, 90), circle(0, 0, 120, 180), -1, -1},
    };
    for (Case &c : cases) {
        // The pair takes copies of the case's outlines, which the correction then changes in
        // place.
        BePair pair{c.a, c.b};
        ASSERT_EQ(pair.run(), 0) << c.name;
        // A negative startX marks the rings. Their coordinates come from sines and cosines and are
        // compared with a tolerance, those of the squares exactly. The rings start at the top and
        // at the left, so both have to be moved.
        if (c.startX >= 0) {
            EXPECT_EQ(pair.a.x[0], c.startX) << c.name;
            EXPECT_EQ(pair.b.x[0], c.startX) << c.name;
            EXPECT_EQ(pair.b.y[0], c.startY) << c.name;
        } else {
            EXPECT_NEAR(pair.a.x[0], 100, 0.01) << c.name;
            EXPECT_NEAR(pair.a.y[0], 0, 0.01) << c.name;
            EXPECT_NEAR(pair.b.x[0], 120, 0.01) << c.name;
            EXPECT_NEAR(pair.b.y[0], 0, 0.01) << c.name;
        }
        EXPECT_EQ(pair.a.types[0], 12);
        EXPECT_EQ(pair.b.types[0], 12);
        EXPECT_EQ(pair.na, pair.nb) << c.name;
        // The last point is found through nb, because the vectors are longer than the outline by
        // the spare entries.
        EXPECT_EQ(pair.b.x[size_t(pair.nb - 1)], pair.b.x[0]) << c.name << ": closed";
    }
}

TEST(BeStartPoints, OppositeSenseIsTurned)
{
    Points a, b;
    // The same four corners from the same start, the first counterclockwise and the second
    // clockwise. Read backwards, the second gives exactly the first, so after the turn the
    // coordinates must agree point for point, start included.
    a.polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    b.polygon({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    ASSERT_EQ(a.map(), 0);
    ASSERT_EQ(b.map(), 0);
    int status = -1;
    kxy_typecheck(a.table.data(), a.types.data(), a.x.data(), a.y.data(), b.table.data(),
                  b.types.data(), b.x.data(), b.y.data(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.table[4], b.table[4]);
}

TEST(BeStartPoints, LineAgainstInflectionDuplicatesAPoint)
{
    BePair pair;
    pair.a.polygon({{0, 0}, {100, 0}, {100, 100}});
    pair.b.polygon({{0, 0}, {100, 0}, {100, 100}});
    ASSERT_EQ(pair.a.map(), 0);
    ASSERT_EQ(pair.b.map(), 0);
    // Provides the spare room for the duplicated point. It has to follow map(), whose tables the
    // outlines refer to.
    pair.bind();
    seglist_clear();
    // Segment 1 is the line from point 2 to 3 of the first outline, and segment 2 is a single
    // point, number 2, of the second. To match the line, that point must be doubled.
    seg.art[1] = SEG_LINE;
    seg.anf[1] = 2;
    seg.end[1] = 3;
    seg.art[2] = SEG_INFLECTION;
    seg.anf[2] = seg.end[2] = 2;
    seg.partner[1] = 1002;
    int f1 = 1, l1 = 1, f2 = 2, l2 = 2, status = -1;
    kxy_insertpoints(&pair.ka, &pair.kb, &f1, &l1, &f2, &l2, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pair.na, 4);
    EXPECT_EQ(pair.nb, 5);
    // The copy directly follows the original, and segment 2 becomes a line of length 0 from point
    // 2 to 3. The first outline keeps its four points, and the second one's table must report the
    // new range of five.
    EXPECT_EQ(pair.b.x[2], pair.b.x[1]);
    EXPECT_EQ(seg.art[2], SEG_LINE);
    EXPECT_EQ(seg.end[2], 3);
    int k = 1, f, l;
    khead_range(&k, pair.b.table.data(), &f, &l);
    EXPECT_EQ(l - f + 1, 5);
}

TEST(InterpolationBackEnd, BadInputGivesStatuses)
{
    Points sq, two, open;
    sq.square(0, 0, 100);
    two.square(0, 0, 100);
    two.square(300, 0, 100);
    // Three points that do not return to the start, so the contour is not closed.
    open.add(12, 0, 0);
    open.add(13, 100, 0);
    open.add(13, 100, 100);
    struct Case {
        const char *name;
        const Points *a, *b;
        int formatB;
        const char *says;
    } cases[] = {
        {"both empty", nullptr, nullptr, RWB_FORMAT_BE, "No digs. Nothing to prepare"},
        {"one empty", &sq, nullptr, RWB_FORMAT_BE, "One contour has no digs"},
        {"formats differ", &sq, &sq, RWB_FORMAT_ZR, "One contour has no digs"},
        {"contour counts differ", &sq, &two, RWB_FORMAT_BE, "bad status sorcon"},
        {"open contour", &open, &sq, RWB_FORMAT_BE, "could not prepare contour 1"},
    };
    for (const Case &c : cases) {
        // A null outline stands for an empty record. The formats are set afterwards on both
        // records, so the empty ones have one too.
        RecordPtr a = c.a ? beRecord(*c.a) : newRecord(), b = c.b ? beRecord(*c.b) : newRecord();
        rwb_set_format(a.get(), RWB_FORMAT_BE);
        rwb_set_format(b.get(), c.formatB);
        testing::internal::CaptureStdout();
        EXPECT_EQ(rwb_interpol_prepare(a.get(), b.get()), 1) << c.name;
        const std::string out = testing::internal::GetCapturedStdout();
        // The status is 1 in all these cases, so the printed text is what tells the reasons apart.
        // It is searched for as a part of the output, which may hold more.
        EXPECT_NE(out.find(c.says), std::string::npos) << c.name << ": " << out;
        EXPECT_EQ(rwb_interpol_compatible(a.get(), b.get()), 0) << c.name;
    }

    // A blend of sources that do not match point for point changes nothing.
    RecordPtr a = beRecord(sq), b = beRecord(two), t = beRecord(sq);
    const float half = 0.5f, zero = 0;
    const unsigned mode = 0;
    // Five points against ten: the blend is refused with 101 and the target keeps its own points.
    EXPECT_EQ(rwb_interpolate(t.get(), a.get(), b.get(), &half, &half, &zero, &zero, &mode), 101);
    EXPECT_EQ(rwb_get_point_count(t.get()), sq.count());
    Points moved = sq;
    // Here the counts agree and one point type differs, which shows that equal counts are not
    // enough for a blend.
    moved.types[2] = 14;
    RecordPtr c = beRecord(moved);
    EXPECT_EQ(rwb_interpolate(t.get(), a.get(), c.get(), &half, &half, &zero, &zero, &mode), 101);
    EXPECT_EQ(rwb_get_point_count(t.get()), sq.count());
}

} // namespace
