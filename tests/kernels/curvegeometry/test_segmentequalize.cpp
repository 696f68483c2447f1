// Equal point counts on paired cubic and line runs.
#include "segmentequalize.h"

#include "curvefixtures.h"
#include "rwbkernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// A straight cubic run along x with evenly spaced controls, so that its
// pieces' lengths are their chords.
CurveRun straightCubics(std::vector<float> stops, float y = 0)
{
    // Each stop after the first adds two controls at the thirds and an end point, so n stops give
    // 3n - 2 points: {0, 30, 40} becomes 0, 10, 20, 30, 33.3, 36.7, 40. The list needs at least
    // one stop, because stops[0] is read before the loop.
    CurveRun r;
    r.add(12, stops[0], y);
    for (size_t k = 1; k < stops.size(); ++k) {
        const float a = stops[k - 1], b = stops[k];
        r.add(14, a + (b - a) / 3, y).add(14, a + 2 * (b - a) / 3, y).add(13, b, y);
    }
    return r;
}

// Puts one point on y 0 for each stop, a 12 first and 13 after it, so the point count equals the
// stop count.
CurveRun lineRun(std::vector<float> stops)
{
    CurveRun r;
    for (size_t k = 0; k < stops.size(); ++k)
        r.add(k == 0 ? 12 : 13, stops[k], 0);
    return r;
}

// Holds two runs with the counts, capacities and end indices that the equalizers take by pointer.
// The counts are read before the arrays are resized to room, so na and nb separate real points
// from spare slots. A room below a run's own count would cut that run short; to test a small
// capacity, keep the arrays large and lower capa or capb afterwards.
struct Pair {
    CurveRun a, b;
    int na, nb, capa, capb, ea, eb;
    Pair(CurveRun first, CurveRun second, int room = 64) : a(first), b(second)
    {
        na = a.count(), nb = b.count(), ea = na, eb = nb;
        capa = capb = room;
        for (CurveRun *r : {&a, &b}) {
            r->types.resize(size_t(room));
            r->x.resize(size_t(room));
            r->y.resize(size_t(room));
        }
    }
    // Calls the cubic or the line equalizer on the whole of both runs: indices count from 1, so
    // each range starts at 1 and ends at ea or eb. Counts, ends and points change in place. The
    // status starts at -1 so that a call which never sets it cannot pass for 0.
    int run(bool cubic)
    {
        const int b1 = 1, b2 = 1;
        int status = -1;
        (cubic ? curvepair_equalize : linepair_equalize)(&na, a.types.data(), a.x.data(),
                                                         a.y.data(), &capa, &nb, b.types.data(),
                                                         b.x.data(), b.y.data(), &capb, &b1, &ea,
                                                         &b2, &eb, &status);
        return status;
    }
    // Reads only the first n points, because the arrays are padded up to room, and drops the 14
    // controls so that cubic and line results compare as plain stop lists.
    std::vector<float> onCurveX(const CurveRun &r, int n) const
    {
        std::vector<float> out;
        for (int k = 0; k < n; ++k)
            if (r.types[size_t(k)] != 14)
                out.push_back(r.x[size_t(k)]);
        return out;
    }
};

// The size check is an ASSERT, which returns from this helper and keeps the loop from indexing
// past a shorter list. The calling test still goes on with its next checks.
void expectNear(const std::vector<float> &got, const std::vector<float> &want, const char *what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], want[k], 0.05) << what << " point " << k;
}

} // namespace

// Splits are placed by share of length: a stop in one run at some fraction of its length needs a
// partner at the same fraction in the other. For 30 + 10 that is 30 / 40 = 0.75, so the single
// cubic of 400 splits at 300. In the merged case the fractions 0.25 and 0.5 are joined and both
// runs get both. Fractions 0.5 and 0.502 count as agreeing, so 502 is not moved to 500.
TEST(SegmentEqualize, CubicRuns)
{
    struct Case {
        const char *what;
        std::vector<float> first, second;
        std::vector<float> firstAfter, secondAfter;
    } cases[] = {
        {"one cubic against 30 + 10 splits at 0.75", {0, 400}, {0, 30, 40}, {0, 300, 400}, {0, 30, 40}},
        {"two against one", {0, 30, 40}, {0, 400}, {0, 30, 40}, {0, 300, 400}},
        {"one against three", {0, 600}, {0, 10, 20, 60}, {0, 100, 200, 600}, {0, 10, 20, 60}},
        {"agreeing runs stay", {0, 50, 100}, {0, 502, 1000}, {0, 50, 100}, {0, 502, 1000}},
        {"two against two, merged", {0, 25, 100}, {0, 500, 1000}, {0, 25, 50, 100}, {0, 250, 500, 1000}},
    };
    for (const Case &c : cases) {
        Pair p(straightCubics(c.first), straightCubics(c.second));
        EXPECT_EQ(p.run(true), 0) << c.what;
        expectNear(p.onCurveX(p.a, p.na), c.firstAfter, c.what);
        expectNear(p.onCurveX(p.b, p.nb), c.secondAfter, c.what);
        // The end indices have to grow with the counts, since each range covers its whole run.
        EXPECT_EQ(p.ea, p.na) << c.what;
        EXPECT_EQ(p.eb, p.nb) << c.what;
        // A cubic run is one start plus three points per piece, so a valid count leaves 1 when
        // divided by 3.
        EXPECT_EQ((p.na - 1) % 3, 0) << c.what;
        EXPECT_EQ(p.na, p.nb) << c.what << ": equal point counts";
        // The split point of a cubic is a corner between two controls.
        for (int k = 1; k < p.na - 1; ++k)
            EXPECT_EQ(p.a.types[size_t(k)], k % 3 == 0 ? 13 : 14) << c.what;
    }
}

// The line case cuts one edge of 90 at the thirds set by the other run, giving 30 and 60, while
// the four-point run keeps its count. The rest tests the insertion of single breakpoints directly.
TEST(SegmentEqualize, LineRunsAndBreakpoints)
{
    Pair p(lineRun({0, 90}), lineRun({0, 10, 20, 30}));
    EXPECT_EQ(p.run(false), 0);
    expectNear(std::vector<float>(p.a.x.begin(), p.a.x.begin() + p.na), {0, 30, 60, 90}, "one edge");
    EXPECT_EQ(p.nb, 4);
    EXPECT_EQ(p.a.types[1], 13);

    // The list stays sorted, and a value within the tolerance of 0.05 of an entry on either side
    // is dropped: 0.62 and 0.57 both fall to 0.6, while 0.4 is 0.2 away from its neighbours and
    // goes between them.
    struct Insert {
        std::vector<float> list;
        float v;
        std::vector<float> after;
    } inserts[] = {{{}, 0.5f, {0.5f}},
                   {{0.2f, 0.6f, 1}, 0.4f, {0.2f, 0.4f, 0.6f, 1}},
                   {{0.2f, 0.6f, 1}, 0.62f, {0.2f, 0.6f, 1}},
                   {{0.2f, 0.6f, 1}, 0.57f, {0.2f, 0.6f, 1}},
                   {{0.2f, 0.6f}, 0.9f, {0.2f, 0.6f, 0.9f}},
                   {{0.2f, 0.6f}, 0.64f, {0.2f, 0.6f}}};
    for (const Insert &c : inserts) {
        std::vector<float> list = c.list;
        // Pads the list to the stated capacity so that an insertion has real storage to shift
        // into; it is cut back to the returned length before the comparison.
        list.resize(8);
        int length = int(c.list.size()), status = -1;
        const float tol = 0.05f;
        const int capacity = 8;
        breakpoint_insert(&c.v, list.data(), &tol, &length, &capacity, &status);
        list.resize(size_t(length));
        EXPECT_EQ(list, c.after) << c.v;
    }
    // A full list has no slot for 0.5, which is too far from 0.1 and 0.2 to be dropped as a
    // duplicate. The call must report 17 and leave the length alone.
    std::vector<float> full = {0.1f, 0.2f};
    int length = 2, status = 0;
    const float v = 0.5f, tol = 0.05f;
    const int capacity = 2;
    breakpoint_insert(&v, full.data(), &tol, &length, &capacity, &status);
    EXPECT_EQ(status, 17);
    EXPECT_EQ(length, 2);
}

TEST(SegmentEqualize, NoRoomAndNoLengthChangeNothing)
{
    struct Case {
        const char *what;
        CurveRun first, second;
        bool cubic;
        int room;
        int status;
    } cases[] = {
        {"cubic split without room", straightCubics({0, 400}), straightCubics({0, 30, 40}), true, 6, 17},
        {"merge without room", straightCubics({0, 25, 100}), straightCubics({0, 500, 1000}), true, 9, 17},
        {"line points without room", lineRun({0, 90}), lineRun({0, 10, 20, 30}), false, 3, 17},
        {"a run of no length", straightCubics({5, 5, 5}), straightCubics({0, 10, 20, 30}), true, 64, 0},
        {"a line run of no length", lineRun({5, 5.05f}), lineRun({0, 10, 20, 30}), false, 64, 0},
        {"line run past the breakpoint lists",
         lineRun({0, 1}), lineRun({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}),
         false, 64, 17},
    };
    for (const Case &c : cases) {
        // The arrays are made large enough for both input runs even where the tested capacity is
        // smaller; otherwise the resize in Pair would drop input points.
        Pair p(c.first, c.second, std::max(c.room, std::max(c.first.count(), c.second.count())));
        p.capa = c.room;
        // The second run may already hold more points than room, as with 7 points against 6, so
        // its capacity never falls below its own count. The shortage is then on the first run, or
        // in the merge on both.
        p.capb = std::max(c.room, c.second.count());
        // Copies are taken after the padding, so the comparisons below also cover the spare slots.
        const CurveRun a = p.a, b = p.b;
        const int na = p.na, nb = p.nb;
        EXPECT_EQ(p.run(c.cubic), c.status) << c.what;
        // The letter test picks the two cases of no length by their labels, which begin with "a".
        // The label is therefore part of the logic: rewording one of them would silently skip its
        // checks.
        if (c.status == 17 || c.what[0] == 'a') {
            EXPECT_EQ(p.na, na) << c.what;
            EXPECT_EQ(p.nb, nb) << c.what;
            EXPECT_EQ(p.a.x, a.x) << c.what;
            EXPECT_EQ(p.b.x, b.x) << c.what;
        }
    }
}

// A cubic's length is the double sum of the hypot of its hundred chords
// between bezpoint's points at t = 0.01, .., 1, rounded to float once, bit
// for bit: straight, looping, degenerate and far-flung cubics.
TEST(SegmentEqualize, CubicLengthIsTheSumOfItsChords)
{
    struct Case {
        float x[4], y[4];
    };
    const Case cases[] = {
        {{0, 100, 200, 300}, {0, 0, 0, 0}},
        {{0, 300, -200, 100}, {0, 200, 200, 0}},
        {{5, 5, 5, 5}, {7, 7, 7, 7}},
        {{0, 0, 100, 100}, {0, 0, 50, 100}},
        {{-1e6f, 3e6f, -2e6f, 1e6f}, {0.5f, -0.25f, 1e-3f, 4e5f}},
        {{0.1f, 0.2f, 0.3f, 0.7f}, {0.3f, -0.1f, 0.2f, 0.9f}},
    };
    const int one = 1;
    for (size_t c = 0; c < std::size(cases); ++c) {
        const float *x = cases[c].x, *y = cases[c].y;
        double sum = 0;
        float px = x[0], py = y[0];
        for (int step = 1; step <= 100; ++step) {
            // Each t is divided out afresh instead of adding 0.01 repeatedly, which would gather
            // rounding error and change the bits.
            const float t = step / 100.0f;
            float qx = 0, qy = 0;
            bezpoint(x, y, &one, &t, &qx, &qy);
            // The difference is taken in float and only then widened. Widening the operands first
            // would give other low bits and break the exact comparison.
            sum += std::hypot(double(qx - px), double(qy - py));
            px = qx;
            py = qy;
        }
        const float expected = float(sum);
        float length = -1;
        bezlength(x, y, &one, &length);
        EXPECT_EQ(std::memcmp(&length, &expected, sizeof length), 0) << "case " << c;
    }
}

// The hypot sum of the chords, as the length is defined.
float hypotLength(const float *x, const float *y)
{
    const int one = 1;
    double sum = 0;
    // The loop starts at t = 0.01, so the curve's start, its first control, has to seed the
    // previous point.
    float px = x[0], py = y[0];
    for (int step = 1; step <= 100; ++step) {
        const float t = step / 100.0f;
        float qx = 0, qy = 0;
        bezpoint(x, y, &one, &t, &qx, &qy);
        sum += std::hypot(double(qx - px), double(qy - py));
        px = qx;
        py = qy;
    }
    return float(sum);
}

// The length takes its float from a quicker sum of square roots where that
// decides it: it stays the hypot sum's bits on cubics of every size from
// 1e-30 to 1e30, with coincident points, on straight ones whose length lies
// on or next to a rounding boundary, and with infinite and NaN coordinates.
TEST(SegmentEqualize, CubicLengthIsTheHypotSumOnEveryScale)
{
    // The first row runs straight from 0.5 to 16777216, a length of 16777215.5, exactly halfway
    // between two floats; the third gives 8388607.75, also a halfway case. The later rows cover a
    // path that returns on itself, infinities, NaN, and values near the top and bottom of the
    // float range.
    std::vector<std::pair<std::vector<float>, std::vector<float>>> cubics = {
        {{0.5f, 1e6f, 1e7f, 16777216.0f}, {0, 0, 0, 0}},
        {{0, 1, 2, 16777215.0f}, {0, 0, 0, 0}},
        {{0.25f, 0.25f, 8388608.0f, 8388608.5f}, {0, 0, 0, 0}},
        {{0, 3, 3, 0}, {0, 4, 4, 0}},
        {{1, 1, 1, 2}, {1, 1, 1, 1}},
        {{0, INFINITY, 2, 3}, {0, 1, 2, 3}},
        {{0, 1, 2, 3}, {0, NAN, 2, 3}},
        {{-INFINITY, 1, 2, INFINITY}, {0, 0, 0, 0}},
        {{3e38f, -3e38f, 3e38f, -3e38f}, {0, 3e38f, -3e38f, 0}},
        {{1e-45f, 0, 3e-45f, 1e-44f}, {0, 2e-45f, 0, 1e-45f}},
    };
    // The fixed seed makes the 3000 cubics the same on every run, so a reported index can be
    // reproduced.
    uint32_t state = 12345;
    // The state wraps as unsigned arithmetic does, and its top 24 bits over 2^24 give a float in
    // [0, 1) without rounding.
    const auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    for (int c = 0; c < 3000; ++c) {
        const float scale = std::pow(10.0f, float(c % 61) - 30);
        std::vector<float> x(4), y(4);
        for (int k = 0; k < 4; ++k) {
            x[k] = (next() - 0.5f) * scale;
            y[k] = (next() - 0.5f) * scale;
        }
        // Whole coordinates, as a font's, and coincident controls.
        if (c % 3 == 1)
            for (int k = 0; k < 4; ++k) {
                x[k] = std::round(x[k] * 1e30f / scale / 1e26f);
                y[k] = std::round(y[k] * 1e30f / scale / 1e26f);
            }
        if (c % 7 == 2) {
            x[1] = x[0];
            y[1] = y[0];
        }
        cubics.push_back({x, y});
    }
    const int one = 1;
    for (size_t c = 0; c < cubics.size(); ++c) {
        const float *x = cubics[c].first.data(), *y = cubics[c].second.data();
        const float expected = hypotLength(x, y);
        float length = -1;
        bezlength(x, y, &one, &length);
        // Comparing bytes lets a NaN length match an identical NaN, which == would always reject.
        EXPECT_EQ(std::memcmp(&length, &expected, sizeof length), 0)
            << "cubic " << c << ": " << length << " against " << expected;
    }
}

// A cubic's length is kept under its points: asked again at the same place
// after one coordinate changed, it is that cubic's length, never the one
// measured there before, and asked again unchanged it is the same bits.
TEST(SegmentEqualize, CubicLengthsFollowEveryCoordinate)
{
    struct Case {
        float x[4], y[4];
        float length; // to within 1e-3
    };
    const Case cases[] = {
        {{0, 100, 200, 300}, {0, 0, 0, 0}, 300},
        {{0, 100, 200, 300}, {0, 0, 0, 400}, 0}, // only the last y differs
        {{0, 100, 200, 600}, {0, 0, 0, 0}, 600}, // only the last x differs
        {{0, 0, 0, 0}, {0, 100, 200, 300}, 300}, // the first case turned
        {{5, 5, 5, 5}, {7, 7, 7, 7}, 0},         // a point
    };
    // The same two arrays are refilled for every case, so the addresses stay fixed while the
    // contents change. Arrays local to the loop would not guarantee that.
    float x[4], y[4];
    const int one = 1;
    std::vector<float> first;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < std::size(cases); ++i) {
            // The second pass runs backwards. The last case is thus asked twice in a row
            // unchanged, and the others follow a different predecessor than in the first pass.
            const size_t c = pass == 0 ? i : std::size(cases) - 1 - i;
            std::copy(cases[c].x, cases[c].x + 4, x);
            std::copy(cases[c].y, cases[c].y + 4, y);
            float length = -1;
            bezlength(x, y, &one, &length);
            if (pass == 0) {
                first.push_back(length);
                // Case 1 has no simple closed value, so its 0 is only a filler and its length is
                // bounded after the loops.
                if (c != 1)
                    EXPECT_NEAR(length, cases[c].length, 1e-3) << "case " << c;
            } else {
                EXPECT_EQ(std::memcmp(&length, &first[c], sizeof length), 0) << "case " << c;
            }
        }
    // The bend up to y 400 makes the second longer than its 500 chord.
    EXPECT_GT(first[1], 500.0f);
    EXPECT_NE(first[1], first[0]);
}
