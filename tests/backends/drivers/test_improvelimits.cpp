// The improve back-end at its limits: no memory for its label table or a
// check's work arrays, insertions into arrays that are full, walks that
// start again after a split, and outlines that are empty, tiny or huge.
#include "improvedriver.h"

#include "kyvcorrfixtures.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

struct Outcome {
    CorrOutline o; // the points left, arrays cut to the count
    int status = -1;
    std::string out;
    std::vector<int32_t> codes; // sorted
    int markers = 0;
};

// One run on o with room for extra more points (the arrays are exactly that
// long, so that a write past them is caught); failAfter >= 0 lets that many
// allocations succeed and fails the others.
Outcome improve(CorrOutline o, const std::function<void(ImproveParam &)> &set, int format, int extra,
            int failAfter = -1)
{
    Outcome r;
    EXPECT_EQ(o.finish(), 0);
    const int used = o.count();
    o.reserve(extra);
    ImproveParam p;
    improve_param_init(&p);
    set(p);
    int n = used, capacity = o.count(), tablecap = int(o.table.size());
    std::vector<float> mx(60, -1), my(60, -1), header(16, 0);
    std::vector<int32_t> mc(60, -1);
    MarkerList list{mx.data(), my.data(), mc.data(), 60, 3};
    std::vector<int32_t> selection(size_t(capacity), 0);
    testing::internal::CaptureStdout();
    zovSetAllocFailAfter(failAfter);
    r.status = pivra_improver(format, header.data(), &n, o.types.data(), o.x.data(), o.y.data(),
                              &capacity, o.table.data(), &tablecap, selection.data(), &p, 1,
                              &list);
    zovSetAllocFailAfter(-1);
    r.out = testing::internal::GetCapturedStdout();
    EXPECT_GE(n, 0);
    EXPECT_LE(n, capacity);
    o.types.resize(size_t(std::max(n, 0)));
    o.x.resize(o.types.size());
    o.y.resize(o.types.size());
    r.o = o;
    r.markers = list.count;
    r.codes.assign(mc.begin(), mc.begin() + std::clamp(list.count, 0, 60));
    std::sort(r.codes.begin(), r.codes.end());
    return r;
}

bool samePoints(const CorrOutline &a, const CorrOutline &b)
{
    return a.types == b.types && a.x == b.x && a.y == b.y;
}

// The contour table describes exactly the points left, and no kernel's
// temporary mark stays behind.
void expectConsistent(const CorrOutline &o)
{
    int last = 0;
    for (int k = 1; k <= o.contours(); ++k) {
        int sense = 0, nesting = 0, first = 0, st = 0;
        zr4poi(o.table.data(), &k, &sense, &nesting, &first, &last, &st);
        EXPECT_EQ(st, 0) << k;
    }
    EXPECT_EQ(last, o.count());
    for (int16_t t : o.types)
        EXPECT_LE(t, 15);
}

CorrOutline ellipse(int points)
{
    CorrOutline o;
    std::vector<CorrPoint> pts;
    for (int k = 0; k < points; ++k) {
        const double t = 0.3 + 2 * 3.14159265358979 * k / points;
        pts.push_back({float(1000 * std::cos(t)), float(600 * std::sin(t)), 14});
    }
    return o.contour(pts);
}

// An arch over (0, 0)..(1000, 0) whose top (500, 412.5) is no point.
CorrOutline arch()
{
    CorrOutline o;
    return o.contour({{0, 0, 13}, {0, 550, 14}, {1000, 550, 14}, {1000, 0, 13}, {500, -300, 13}});
}

// An S-shaped cubic from (0, 0) to (1000, 0), turning at (450.31, 5.63).
CorrOutline sCurve()
{
    CorrOutline o;
    return o.contour({{0, 0, 13},
                      {300, 300, 14},
                      {600, -300, 14},
                      {1000, 0, 13},
                      {1000, -800, 13},
                      {0, -800, 13}});
}

// One quadratic over (0, 0)..(1000, 0) whose top (500, 150) is no point.
CorrOutline qqArch()
{
    CorrOutline o;
    return o.contour({{0, 0, 13}, {500, 300, 14}, {1000, 0, 13}, {500, -300, 13}});
}

// A QQ hole before its outer contour, with curves.
CorrOutline qqHoleFirst()
{
    CorrOutline o;
    o.contour({{-50, -50, 13}, {0, -80, 14}, {50, -50, 13}, {50, 50, 13}, {-50, 50, 13}});
    o.polygon({{-100, -100}, {100, -100}, {100, 100}, {-100, 100}});
    return o;
}

} // namespace

// Each allocation of a run fails in turn: the run then reports 100 and
// leaves the outline as it was (the QQ steps put their quadratic points
// back, never the cubic ones they worked on), and once nothing fails it
// does what it does with memory.
TEST(ImproveLimits, NoMemoryLeavesTheOutline)
{
    const auto on = [](int ImproveParam::*sw, int mode = 0) {
        return [sw, mode](ImproveParam &p) {
            p.*sw = 1;
            p.mode = mode;
        };
    };
    CorrOutline conic;
    {
        std::vector<CorrPoint> pts;
        for (int k = 0; k < 24; ++k) {
            const double t = 3.14159265358979 * k / 12;
            pts.push_back({float(1000 * std::cos(t)), float(1000 * std::sin(t)),
                           k % 12 == 0 ? 13 : 14});
        }
        conic.contour(pts);
    }
    const struct Case {
        const char *what;
        CorrOutline in;
        std::function<void(ImproveParam &)> set;
        int format;
        int failures = 2; // at least: the label table and a work array
    } cases[] = {
        {"ZR extreme points", ellipse(8), on(&ImproveParam::extr_pnt_correction), 1},
        {"ZR narrow points", narrowPoints(),
         [](ImproveParam &p) {
             p.double_points = 1;
             p.maxdistdblp = 5;
         },
         1},
        {"ZR conic fitting", conic,
         [](ImproveParam &p) {
             p.fit_conic = 1;
             p.clickx = 5;
             p.clicky = 1010;
         },
         1},
        {"QQ contour order", qqHoleFirst(), on(&ImproveParam::sequence_of_contours), 4},
        // Inserted in display-only mode too, on the cubic form.
        {"QQ extreme points, display only", qqArch(), on(&ImproveParam::extr_pnt_correction, 1),
         4},
        {"BE tiny contour", arch(),
         [](ImproveParam &p) {
             p.tiny_contours = 1;
             p.maxareatiny = 1e9f;
         },
         2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome plain = improve(c.in, c.set, c.format, 60);
        ASSERT_EQ(plain.status, 0);
        ASSERT_FALSE(samePoints(plain.o, c.in)) << "the case must change the outline";
        int failed = 0;
        for (int k = 0; k < 40; ++k) {
            const Outcome r = improve(c.in, c.set, c.format, 60, k);
            if (r.status == 0) {
                EXPECT_TRUE(samePoints(r.o, plain.o)) << k;
                EXPECT_EQ(r.codes, plain.codes) << k;
                break;
            }
            ++failed;
            EXPECT_EQ(r.status, 100) << k;
            EXPECT_TRUE(samePoints(r.o, c.in)) << k << ": " << r.o.count() << " points";
            expectConsistent(r.o);
            // Without the label table nothing ran: the caller's markers stay.
            if (k == 0)
                EXPECT_EQ(r.markers, 3);
        }
        EXPECT_GE(failed, c.failures);
    }
    // The conic fitting routine alone.
    CorrOutline o = conic;
    ASSERT_EQ(o.finish(), 0);
    const CorrOutline before = o;
    int n = o.count();
    const float tolerance = 30, cx = 5, cy = 1010;
    testing::internal::CaptureStdout();
    zovSetAllocFailAfter(0);
    const int st = fitconic(&n, o.types.data(), o.x.data(), o.y.data(), o.count(),
                            int(o.table.size()), o.table.data(), &tolerance, nullptr, &cx, &cy);
    zovSetAllocFailAfter(-1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, 100);
    EXPECT_EQ(n, before.count());
    EXPECT_TRUE(samePoints(o, before));
    EXPECT_EQ(out, "fitconic: #digs before 25 after 25\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(fitconic(&n, o.types.data(), o.x.data(), o.y.data(), o.count(), int(o.table.size()),
                       o.table.data(), &tolerance, nullptr, &cx, &cy),
              0);
    testing::internal::GetCapturedStdout();
    EXPECT_LT(n, before.count());
}

// An insertion that does not fit the capacity is refused with the overflow
// line and leaves the outline as it was; with the room it needs exactly it
// is made.
TEST(ImproveLimits, InsertionsStayWithinTheCapacity)
{
    const char *overflow = "correction not possible because of array overflow\n";
    CorrOutline open;
    open.polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    open.x.back() = 3;
    const CorrOutline qqArch = ::qqArch();
    CorrOutline oneControl;
    oneControl.contour(
        {{0, 0, 13}, {500, -100, 14}, {1000, 0, 13}, {1000, 1000, 13}, {0, 1000, 13}});
    const auto on = [](int ImproveParam::*sw) {
        return [sw](ImproveParam &p) { p.*sw = 1; };
    };
    const struct Case {
        const char *what;
        CorrOutline in;
        std::function<void(ImproveParam &)> set;
        int format;
        int room;  // free entries
        int added; // points after minus before
        std::vector<int32_t> codes;
        bool refused;
    } cases[] = {
        {"inflection split, full", sCurve(), on(&ImproveParam::inflections), 2, 2, 0, {0}, true},
        {"inflection split, room for it", sCurve(), on(&ImproveParam::inflections), 2, 3, 3, {0},
         false},
        {"closing point, full", open, on(&ImproveParam::open_contours), 2, 0, 0, {15}, true},
        {"closing point, room for it", open, on(&ImproveParam::open_contours), 2, 1, 1, {14},
         false},
        {"BE extreme point, full", arch(), on(&ImproveParam::extr_pnt_correction), 2, 2, 0, {},
         true},
        {"BE extreme point, room for it", arch(), on(&ImproveParam::extr_pnt_correction), 2, 3, 3,
         {}, false},
        // The cubic form takes one more point; there is no room for three.
        {"QQ extreme point, full", qqArch, on(&ImproveParam::extr_pnt_correction), 4, 1, 0, {},
         true},
        {"ZR extreme points, full", ellipse(8), on(&ImproveParam::extr_pnt_correction), 1, 0, 0,
         {}, true},
        {"odd control point, full", oneControl, on(&ImproveParam::start_point_correction), 2, 0,
         0, {13}, true},
        {"odd control point, room for it", oneControl, on(&ImproveParam::start_point_correction),
         2, 1, 1, {12}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = improve(c.in, c.set, c.format, c.room);
        EXPECT_EQ(r.o.count(), c.in.count() + c.added);
        EXPECT_EQ(r.codes, c.codes);
        EXPECT_EQ(r.out.find(overflow) != std::string::npos, c.refused) << r.out;
        if (c.refused)
            EXPECT_TRUE(samePoints(r.o, c.in));
        EXPECT_EQ(r.out.find("could NOT"), std::string::npos) << r.out;
        expectConsistent(r.o);
    }
}

// A walk that starts again after a split ends: the halves of a split are
// not split again at their shared end, however much room there is.
TEST(ImproveLimits, SplitWalksEnd)
{
    // The second half of the S-curve split at its inflection: it starts at
    // the inflection and turns one way after it.
    const double t = 0.48748;
    const auto lerp = [](double a, double b, double u) { return a + (b - a) * u; };
    const double xs[4] = {0, 300, 600, 1000}, ys[4] = {0, 300, -300, 0};
    double hx[3], hy[3];
    for (int k = 0; k < 3; ++k) {
        hx[k] = lerp(xs[k], xs[k + 1], t);
        hy[k] = lerp(ys[k], ys[k + 1], t);
    }
    const double cx = lerp(hx[1], hx[2], t), cy = lerp(hy[1], hy[2], t);
    const double px = lerp(lerp(hx[0], hx[1], t), cx, t), py = lerp(lerp(hy[0], hy[1], t), cy, t);
    CorrOutline half;
    half.contour({{float(px), float(py), 13},
                  {float(cx), float(cy), 14},
                  {float(hx[2]), float(hy[2]), 14},
                  {1000, 0, 13},
                  {1000, -800, 13},
                  {float(px), -800, 13}});
    const struct Case {
        const char *what;
        CorrOutline in;
        std::function<void(ImproveParam &)> set;
        int added;
    } cases[] = {
        {"one split of the S-curve", sCurve(), [](ImproveParam &p) { p.inflections = 1; }, 3},
        {"a half that turns at its start", half, [](ImproveParam &p) { p.inflections = 1; }, 0},
        {"the arch split at its top once", arch(),
         [](ImproveParam &p) { p.extr_pnt_correction = 1; }, 3},
        {"a round of four cubics",
         [] {
             // Arcs from one diagonal to the next: each misses its extreme.
             CorrOutline o;
             o.contour({{700, 700, 13}, {400, 1000, 14}, {-400, 1000, 14}, {-700, 700, 13},
                        {-1000, 400, 14}, {-1000, -400, 14}, {-700, -700, 13},
                        {-400, -1000, 14}, {400, -1000, 14}, {700, -700, 13},
                        {1000, -400, 14}, {1000, 400, 14}});
             return o;
         }(),
         [](ImproveParam &p) { p.extr_pnt_correction = 1; }, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = improve(c.in, c.set, 2, 3000);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.o.count(), c.in.count() + c.added);
        expectConsistent(r.o);
        // A second run has nothing left to split.
        const Outcome again = improve(r.o, c.set, 2, 3000);
        EXPECT_EQ(again.o.count(), r.o.count());
    }
}

// Inputs a user can hand the checks: nothing, a lone point, control points
// only, open contours, a glyph of 30000 points, arrays full to the last
// entry; every switch on, both modes, every format: no crash, a table that
// describes the points left.
TEST(ImproveLimits, BadInputs)
{
    CorrOutline none;
    CorrOutline lone;
    lone.starts.push_back(1);
    lone.put(12, 5, 5);
    CorrOutline controls;
    controls.contour({{0, 0, 14}, {100, 0, 14}, {100, 100, 14}, {0, 100, 14}, {50, 50, 14}});
    CorrOutline open;
    open.polygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    open.x.back() = 300;
    open.contour({{2000, 0, 13}, {2500, 400, 14}, {3000, 0, 14}, {3000, 900, 13}});
    open.y.back() = 50;
    CorrOutline huge;
    {
        // 30000 points on a wavy circle, corners and curve points.
        std::vector<CorrPoint> pts;
        for (int k = 0; k < 29999; ++k) {
            const double a = 2 * 3.14159265358979 * k / 29999;
            const double rad = 10000 + 30 * std::sin(a * 700);
            pts.push_back({float(rad * std::cos(a)), float(rad * std::sin(a)),
                           k % 3 == 0 ? 13 : 14});
        }
        huge.contour(pts);
    }
    const auto all = [](int mode) {
        return [mode](ImproveParam &p) {
            for (int ImproveParam::*sw :
                 {&ImproveParam::extr_pnt_correction, &ImproveParam::tiny_contours,
                  &ImproveParam::aligned_lines, &ImproveParam::double_points,
                  &ImproveParam::double_contours, &ImproveParam::channelize,
                  &ImproveParam::inflections, &ImproveParam::fit_conic,
                  &ImproveParam::sequence_of_contours, &ImproveParam::overlaps,
                  &ImproveParam::open_contours, &ImproveParam::start_point_correction,
                  &ImproveParam::single_tangent_points, &ImproveParam::tangent_continuity})
                p.*sw = 1;
            p.mode = mode;
        };
    };
    const struct Case {
        const char *what;
        const CorrOutline *in;
        int room;
    } cases[] = {
        {"no contours", &none, 4},
        {"one point", &lone, 0},
        {"control points only", &controls, 4},
        {"open contours", &open, 10},
        {"open contours, full", &open, 0},
        {"control points only, full", &controls, 0},
    };
    for (const Case &c : cases)
        for (int format : {1, 2, 4})
            for (int mode : {0, 1}) {
                SCOPED_TRACE(std::string(c.what) + ", format " + std::to_string(format)
                             + ", mode " + std::to_string(mode));
                const Outcome r = improve(*c.in, all(mode), format, c.room);
                // 17: the cubic form of a QQ outline did not fit; it stays
                // as it was.
                EXPECT_TRUE(r.status == 0 || (format == 4 && r.status == 17)) << r.status;
                expectConsistent(r.o);
                if (c.in->count() == 0) {
                    EXPECT_EQ(r.o.count(), 0);
                    EXPECT_EQ(r.markers, 0);
                }
            }
    // The huge glyph, display only and correcting, as a cubic outline;
    // channelizing, which takes minutes on it, left out.
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        const Outcome r = improve(huge, [&](ImproveParam &p) {
            all(mode)(p);
            p.channelize = 0;
        }, 2, 3000);
        expectConsistent(r.o);
        EXPECT_GT(r.o.count(), 15000);
        EXPECT_LE(r.markers, 60);
        if (mode == 1)
            EXPECT_EQ(r.markers, 60); // as many as the caller's list holds
    }
}

namespace {

// pts moved by (dx, dy) as one more closed contour of o.
void place(CorrOutline &o, std::vector<CorrPoint> pts, float dx, float dy)
{
    for (CorrPoint &p : pts) {
        p.x += dx;
        p.y += dy;
    }
    o.contour(pts);
}

std::vector<CorrPoint> corners(const std::vector<std::pair<float, float>> &pts)
{
    std::vector<CorrPoint> out;
    for (auto [x, y] : pts)
        out.push_back({x, y, 13});
    return out;
}

} // namespace

// Every switch on, each finding in a contour of its own: the findings are
// reported in the order the format runs its checks (straight sections run
// first on BE and QQ, before channelizing, so that a cubic made straight
// leaves its line to the later checks).
TEST(ImproveLimits, CheckOrderPerFormat)
{
    const std::vector<std::pair<float, float>> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const auto outline = [&](bool cubic) {
        CorrOutline o;
        // A hole before its outer contour.
        place(o, corners({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}), 0, 0);
        place(o, corners({{-100, -100}, {100, -100}, {100, 100}, {-100, 100}}), 0, 0);
        // A tiny contour.
        place(o, corners({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 3000, 0);
        // An aligned corner.
        place(o, corners({{0, 0}, {500, 0.1f}, {1000, 0}, {1000, 1000}, {0, 1000}}), 6000, 0);
        // A doubled point (ZR: a narrow one is left out here).
        if (cubic)
            place(o, corners({{0, 0}, {1000, 0}, {1000.5f, 0.5f}, {1000, 1000}, {0, 1000}}), 9000, 0);
        // Two identical contours.
        place(o, corners(square), 12000, 0);
        place(o, corners(square), 12000, 0);
        // An open contour: its last point off its first.
        place(o, corners(square), 15000, 0);
        o.x.back() += 30;
        if (!cubic) {
            // A tangent point between corners.
            place(o, {{0, 0, 13}, {300, -100, 15}, {600, 0, 13}, {600, 600, 13}}, 18000, 0);
            return o;
        }
        // A flat cubic, a cubic turning by 100 degrees, an S-shaped one, a
        // single control point, a joint with a 10 degree kink.
        place(o, {{0, 0}, {300, 0.5f, 14}, {700, 0.5f, 14}, {1000, 0}, {500, 800}}, 0, 3000);
        place(o, {{0, 0}, {5, 55, 14}, {-35, 95, 14}, {-95, 90}, {-150, -50}}, 3000, 3000);
        place(o, {{0, 0}, {300, 300, 14}, {600, -300, 14}, {1000, 0}, {1000, -800}, {0, -800}}, 6000,
              3000);
        place(o, {{0, 0}, {500, -100, 14}, {1000, 0}, {1000, 1000}, {0, 1000}}, 9000, 3000);
        const double a = 10 * 3.14159265358979 / 180;
        place(o, {{0, 200}, {300, 0, 14}, {700, 0, 14}, {1000, 0},
                  {float(1000 + 300 * std::cos(a)), float(300 * std::sin(a)), 14}, {1700, 300, 14},
                  {2000, 700}, {0, 700}},
              12000, 3000);
        return o;
    };
    const struct Case {
        int format;
        std::vector<std::string> order; // first appearances, in this order
    } cases[] = {
        {1,
         {"tiny contour at dig", "improved extreme points if possible", "aligned straight lines at dig",
          "identical contours", "improper sequence of contours !", "open contour found at dig",
          "single tangent point dig", "Correction of tangent_continuity not supported on ZR format",
          "fitconic: #digs"}},
        {2,
         {"tiny contour at dig", "straight section after dig", "extrem point violation at dig",
          "aligned straight lines at dig", "double points after dig", "identical contours",
          "infl. dig", "improper sequence of contours !", "open contour found at dig",
          "odd control point at dig",
          "Correction of single tangent points not supported on BE/QQ format",
          "bad tangent continuity dig"}},
        {4,
         {"tiny contour at dig", "aligned straight lines at dig", "double points after dig",
          "identical contours", "improper sequence of contours !", "open contour found at dig",
          "Correction of single tangent points not supported on BE/QQ format"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const Outcome r = improve(outline(c.format != 1), [](ImproveParam &p) {
            for (int ImproveParam::*sw :
                 {&ImproveParam::extr_pnt_correction, &ImproveParam::tiny_contours,
                  &ImproveParam::aligned_lines, &ImproveParam::double_points,
                  &ImproveParam::double_contours, &ImproveParam::inflections,
                  &ImproveParam::fit_conic, &ImproveParam::sequence_of_contours,
                  &ImproveParam::overlaps, &ImproveParam::open_contours,
                  &ImproveParam::start_point_correction, &ImproveParam::single_tangent_points,
                  &ImproveParam::tangent_continuity})
                p.*sw = 1;
        }, c.format, 200);
        size_t at = 0;
        for (const std::string &l : c.order) {
            const size_t found = r.out.find(l);
            ASSERT_NE(found, std::string::npos) << l << "\n" << r.out;
            EXPECT_GE(found, at) << l << "\n" << r.out;
            at = found;
        }
        expectConsistent(r.o);
    }
}

// The cubic controls of a quadratic: two thirds of the way towards its
// control, or the middle of the chord when the control lies on the chord's
// line (also beyond its ends).
TEST(ImproveLimits, QuadraticToCubicControls)
{
    const struct Case {
        float s[2], q[2], e[2];
        float c1[2], c2[2];
    } cases[] = {
        {{0, 0}, {150, 0}, {150, 150}, {100, 0}, {150, 50}},
        {{0, 0}, {60, 0}, {90, 0}, {45, 0}, {45, 0}},
        {{0, 0}, {300, 300}, {100, 100}, {50, 50}, {50, 50}},
        {{10, 10}, {10, 10}, {40, 70}, {25, 40}, {25, 40}},
    };
    for (const Case &c : cases) {
        float c1x = -1, c1y = -1, c2x = -1, c2y = -1;
        EXPECT_EQ(quadtocubic2(&c.s[0], &c.s[1], &c.q[0], &c.q[1], &c.e[0], &c.e[1], &c1x, &c1y,
                               &c2x, &c2y),
                  0);
        EXPECT_NEAR(c1x, c.c1[0], 1e-3);
        EXPECT_NEAR(c1y, c.c1[1], 1e-3);
        EXPECT_NEAR(c2x, c.c2[0], 1e-3);
        EXPECT_NEAR(c2y, c.c2[1], 1e-3);
    }
}
