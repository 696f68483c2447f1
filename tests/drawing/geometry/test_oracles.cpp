// The contour geometry on FreeSerif's cubics against outside readers: spline tangents against
// scipy's CubicSpline, the fitted chains' distance from the cubics, and orientation against
// shapely's signed area of the sampled rings.
#include "pythonrun.h"
#include "tgflcxfit.h"
#include "tgforientation.h"
#include "tgfsegmentfit.h"
#include "tgfsegmentpoints.h"
#include "tgftangents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Samples FreeSerif's first 400 glyphs: for every cubic its 9 points at t = k/8 with scipy's
// natural and clamped tangents, for every closed run its periodic tangents, the cubics' control
// points, and every sampled contour with shapely's orientation. Floats are float32 throughout.
const char *kScript = R"(
import sys
try:
    import numpy as np
    from scipy.interpolate import CubicSpline
    from shapely.geometry import LinearRing
except ImportError as e:
    print('SKIP', e); sys.exit(0)
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.misc.bezierTools import splitCubicAtT

def f32(v): return float(np.float32(v))
def fmt(v): return '%.9g' % v

def cubic_points(p0, p1, p2, p3):
    out = [p0]
    for k in range(1, 8):
        seg = splitCubicAtT(p0, p1, p2, p3, k / 8)[0]
        out.append(seg[-1])
    out.append(p3)
    return [(f32(x), f32(y)) for x, y in out]

def tangents(pts, bc):
    P = np.array(pts, dtype=float)
    d = np.hypot(*np.diff(P, axis=0).T)
    if np.any(d < 1e-3): return None
    t = np.concatenate([[0], np.cumsum(d)])
    D = CubicSpline(t, P, bc_type=bc).derivative()(t)
    return D / np.hypot(D[:, 0], D[:, 1])[:, None]

def unit(a, b):
    v = np.array(b, dtype=float) - np.array(a, dtype=float); return v / np.hypot(*v)

font = TTFont('/usr/share/fonts/opentype/freefont/FreeSerif.otf')
gs = font.getGlyphSet()
out = []
for name in font.getGlyphOrder()[:400]:
    pen = DecomposingRecordingPen(gs)
    gs[name].draw(pen)
    ring, types, cur, start, closedRun = [], [], None, None, True
    for op, args in pen.value:
        if op == 'moveTo':
            cur = start = args[0]; ring, types, closedRun = [(f32(cur[0]), f32(cur[1]))], [1], True
        elif op == 'lineTo':
            cur = args[0]; ring.append((f32(cur[0]), f32(cur[1]))); types.append(2); closedRun = False
        elif op == 'curveTo':
            pts = cubic_points(cur, *args)
            out.append('C ' + ' '.join(fmt(v) for p in (cur,) + tuple(args) for v in p))
            nat = tangents(pts, 'natural')
            if nat is not None:
                out.append('T 0 9 ' + ' '.join(fmt(v) for p in pts for v in p) + ' ' + ' '.join(fmt(v) for v in nat.flat))
                before = (f32(pts[0][0] - 10), f32(pts[0][1] + 3))
                after = (f32(pts[-1][0] + 2), f32(pts[-1][1] - 7))
                ext = [before] + pts + [after]
                cl = tangents(pts, ((1, unit(before, pts[0])), (1, unit(pts[-1], after))))
                out.append('T 1 11 ' + ' '.join(fmt(v) for p in ext for v in p) + ' 0 0 ' + ' '.join(fmt(v) for v in cl.flat) + ' 0 0')
            ring += pts[1:]; types += [3] * 7 + [2]
            cur = args[-1]
        elif op == 'closePath':
            if (f32(start[0]), f32(start[1])) != ring[-1]:
                ring.append((f32(start[0]), f32(start[1]))); types.append(2)
            if len(ring) >= 4:
                ccw = 1 if LinearRing(ring).is_ccw else 0
                out.append('R %d %d ' % (ccw, len(ring)) + ' '.join('%d %s %s' % (t, fmt(x), fmt(y)) for t, (x, y) in zip(types, ring)))
                if closedRun and len(ring) >= 5:
                    per = tangents(ring, 'periodic')
                    if per is not None:
                        out.append('T 2 %d ' % len(ring) + ' '.join(fmt(v) for p in ring for v in p) + ' ' + ' '.join(fmt(v) for v in per.flat))
print('\n'.join(out))
)";

// Holds the script's output, parsed once and then only read by the three tests. The T lines become
// runs for the tangent test, the C lines cubics for the fitting test and the R lines rings for the
// orientation test. A tag keeps its counts ahead of its numbers, so a change to the script's
// formats has to be made in the parser below as well.
struct Samples {
    struct Run {
        // Chooses scipy's end condition: 0 natural, 1 clamped, 2 periodic. It also indexes the
        // counters in the tangent test, so it must stay below 3.
        int mode;
        std::vector<TGF_Point> points;
        // Two numbers per point, x then y, for unit vectors. In clamped runs the first and last
        // pair are zeros, because the two added outer points have no tangent of their own.
        std::vector<double> tangents;
    };
    std::vector<Run> runs;
    // Eight numbers each: x and y of the start, the two control points and the end.
    std::vector<std::vector<double>> cubics;
    // The flag is 1 where shapely finds the ring counter-clockwise and 0 otherwise. The points
    // follow in drawing order, with the first one repeated at the end.
    std::vector<std::pair<int, std::vector<TGF_Point>>> rings;
    // Empty when samples are usable. Otherwise it holds the message with which every test here
    // skips itself.
    std::string skipped;
};

const Samples &samples()
{
    // A function-local static, so Python runs once per process, on the first call, however many
    // tests ask for the samples.
    static Samples s = [] {
        Samples r;
        const std::string text = runPython(kScript);
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream l(line);
            std::string tag;
            l >> tag;
            if (tag == "SKIP") {
                r.skipped = line;
            } else if (tag == "T") {
                Samples::Run run;
                int n = 0;
                l >> run.mode >> n;
                for (int i = 0; i < n; ++i) {
                    // All points start as curve points. The tangent test marks the ends later,
                    // according to the mode.
                    TGF_Point p{TGF_POINT_CURVE, 0, 0};
                    l >> p.x >> p.y;
                    run.points.push_back(p);
                }
                // The tangents follow all the coordinates, so a run of 9 points reads 18
                // coordinates and then 18 tangent components.
                run.tangents.resize(size_t(2 * n));
                for (double &v : run.tangents)
                    l >> v;
                r.runs.push_back(run);
            } else if (tag == "C") {
                std::vector<double> c(8);
                for (double &v : c)
                    l >> v;
                r.cubics.push_back(c);
            } else if (tag == "R") {
                int ccw = 0, n = 0;
                l >> ccw >> n;
                std::vector<TGF_Point> pts(static_cast<size_t>(n));
                // The type comes before the coordinates, as the script's own number: 1 opens the
                // contour, 2 ends a line or a cubic, 3 is one of the seven points inside a cubic.
                for (TGF_Point &p : pts)
                    l >> p.type >> p.x >> p.y;
                r.rings.push_back({ccw, pts});
            }
        }
        // Text without a single T line, and without a SKIP line, also skips the tests. The first
        // 400 characters of it go into the message to show what came back instead.
        if (r.runs.empty() && r.skipped.empty())
            r.skipped = "no samples: " + text.substr(0, 400);
        return r;
    }();
    return s;
}

// Shortest distance from a point to one segment. For an arc (ax, ay) is the centre and sweep is in
// degrees. Take the arc from (5, 0) about (0, 0) with radius 5 and sweep 90: the point (0, 7) lies
// at 90 degrees, within the sweep, and is 7 - 5 = 2 away. The point (0, -7) lies at 270 degrees,
// outside it, so the nearer end (5, 0) counts, about 8.6 away.
double distanceToSegment(const TGF_Segment *s, double px, double py)
{
    if (s->type == 1) {
        const double ang = std::atan2(py - s->ay, px - s->ax), a0 = std::atan2(s->sy - s->ay, s->sx - s->ax);
        double sweep = ang - a0;
        // A negative radius runs clockwise, so the angle from the start is negated to grow along
        // the arc. With the start at 0 degrees, a point at -90 degrees is then 90 degrees along.
        if (s->radius < 0)
            sweep = -sweep;
        while (sweep < 0)
            sweep += 2 * M_PI;
        // Needed after the loop above too: a tiny negative angle plus a full turn can round to
        // exactly the full turn, which belongs at 0.
        while (sweep >= 2 * M_PI)
            sweep -= 2 * M_PI;
        if (sweep <= s->sweep * M_PI / 180)
            return std::fabs(std::hypot(px - s->ax, py - s->ay) - std::fabs(s->radius));
        return std::min(std::hypot(px - s->sx, py - s->sy), std::hypot(px - s->ex, py - s->ey));
    }
    // L is the squared length, which makes t a fraction of the line. A line of no length takes t =
    // 0 and so measures from its start instead of dividing by zero. From (0, 0) to (10, 0), the
    // point (13, 4) gives t = 1.3, clamped to 1, and a distance of 5 from the end.
    const double dx = s->ex - s->sx, dy = s->ey - s->sy, L = dx * dx + dy * dy;
    double t = L > 0 ? ((px - s->sx) * dx + (py - s->sy) * dy) / L : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (s->sx + t * dx), py - (s->sy + t * dy));
}

} // namespace

// Sets the point types so that TGF_Curve_Tangents meets the same end condition as scipy, then
// compares every tangent within the run. Periodic runs need no marks: all their points stay curve
// points and the last repeats the first.
TEST(GeometryOracles, SplineTangentsMatchScipy)
{
    const Samples &s = samples();
    if (!s.skipped.empty())
        GTEST_SKIP() << s.skipped;
    int counted[3] = {0, 0, 0};
    for (const Samples::Run &run : s.runs) {
        const int32_t N = int32_t(run.points.size());
        std::vector<TGF_Point> pts = run.points;
        // Points are numbered from 1 here, so slot 0 stays unused and the arrays need N + 1
        // entries.
        std::vector<double> tx(size_t(N) + 1, 0.0), ty(size_t(N) + 1, 0.0);
        int32_t a = 1, b = N;
        if (run.mode == 0) {
            pts.front().type = pts.back().type = TGF_POINT_CORNER;
        } else if (run.mode == 1) {
            // Straight spans into and out of the run through tangent points: clamped ends.
            pts.front().type = pts.back().type = TGF_POINT_CORNER;
            pts[1].type = pts[size_t(N - 2)].type = TGF_POINT_TANGENT;
            // Only the inner points are asked for. Of the 11 points of a clamped run, 2 to 10 are
            // computed, and 1 and 11 merely give the directions at the ends.
            a = 2;
            b = N - 1;
        }
        TGF_Curve_Tangents(pts.data(), a, b, N, tx.data(), ty.data());
        // Point i has its expected pair at 2 * (i - 1). A clamped run starts at i = 2 and so reads
        // entries 2 and 3, past the zeros of the outer point.
        for (int32_t i = a; i <= b; ++i) {
            ASSERT_NEAR(tx[size_t(i)], run.tangents[size_t(2 * (i - 1))], 1e-9) << run.mode << " " << i;
            ASSERT_NEAR(ty[size_t(i)], run.tangents[size_t(2 * (i - 1) + 1)], 1e-9) << run.mode << " " << i;
        }
        ++counted[run.mode];
    }
    std::printf("spline tangents against scipy: %d natural, %d clamped, %d periodic runs\n", counted[0], counted[1],
                counted[2]);
    // These minimums keep the test from passing on a nearly empty sample. Few periodic runs are
    // expected, since a contour with a lineTo gives none.
    EXPECT_GT(counted[0], 1000);
    EXPECT_GT(counted[1], 1000);
    EXPECT_GT(counted[2], 5);
}

// Fits a chain to nine points of each cubic and checks three things: the chain passes through the
// points, neighbouring arcs share a tangent, and the cubic stays near the chain between the
// points.
TEST(GeometryOracles, FittedChainsFollowTheCubics)
{
    const Samples &s = samples();
    if (!s.skipped.empty())
        GTEST_SKIP() << s.skipped;
    std::vector<double> worst;
    for (const std::vector<double> &c : s.cubics) {
        // The cubic's points at t = k/8, corners at its ends, as the fitting's input.
        auto at = [&](double t, double &x, double &y) {
            // The Bernstein weights of a cubic, which add up to 1. At t = 0.5 they are 1/8, 3/8,
            // 3/8 and 1/8.
            const double u = 1 - t, b0 = u * u * u, b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
            x = b0 * c[0] + b1 * c[2] + b2 * c[4] + b3 * c[6];
            y = b0 * c[1] + b1 * c[3] + b2 * c[5] + b3 * c[7];
        };
        std::vector<TGF_Point> pts;
        for (int k = 0; k <= 8; ++k) {
            double x, y;
            at(k / 8.0, x, y);
            pts.push_back({k == 0 || k == 8 ? TGF_POINT_CORNER : TGF_POINT_CURVE, float(x), float(y)});
        }
        int32_t n = 0;
        TGF_Segment *head = TGF_Fit_Segments(nullptr, pts.data(), 9, 1, 9, &n, nullptr);
        ASSERT_NE(head, nullptr);
        std::vector<TGF_Segment *> segs;
        for (TGF_Segment *g = head; g; g = g->next)
            segs.push_back(g);
        // Through its points: every sample is the end of some segment.
        size_t k = 1;
        // k begins at the second point, as the first is only a start. It advances when a segment
        // ends exactly on the next expected point, so extra segments between two points do no
        // harm, but a missed or misplaced point leaves k short of 9.
        for (TGF_Segment *g : segs)
            if (k < pts.size() && g->ex == double(pts[k].x) && g->ey == double(pts[k].y))
                ++k;
        EXPECT_EQ(k, pts.size());
        // Compares the end tangent of one arc with the start tangent of the next, both scaled to
        // unit length so that only direction counts. Joints with a line are passed over.
        for (size_t i = 0; i + 1 < segs.size(); ++i) {
            if (segs[i]->type != 1 || segs[i + 1]->type != 1)
                continue;
            double ax, ay, bx, by;
            TGF_Segment_Tangent(segs[i], 1, &ax, &ay);
            TGF_Segment_Tangent(segs[i + 1], 0, &bx, &by);
            const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
            EXPECT_NEAR(ax / la, bx / lb, 1e-6);
            EXPECT_NEAR(ay / la, by / lb, 1e-6);
        }
        double far = 0;
        // Dividing by 199 makes the 200 samples include both ends. Each takes its nearest segment,
        // and the largest of these distances stands for the cubic.
        for (int i = 0; i < 200; ++i) {
            double x, y;
            at(i / 199.0, x, y);
            double d = HUGE_VAL;
            for (TGF_Segment *g : segs)
                d = std::min(d, distanceToSegment(g, x, y));
            far = std::max(far, d);
        }
        worst.push_back(far);
        // segs only borrows the segments, so the chain is deleted after the last distance is
        // taken.
        TGF_Delete_Segment_Ring(head, nullptr);
    }
    // Asserted before the vector is indexed. With 2000 cubics the median would be entry 1000 and
    // the 99th percentile entry 1980 of the sorted distances.
    ASSERT_GT(worst.size(), 1000u);
    std::sort(worst.begin(), worst.end());
    const double median = worst[worst.size() / 2], p99 = worst[worst.size() * 99 / 100], max = worst.back();
    std::printf("distance of the fitted chains from %zu cubics: median %.3f, 99th percentile %.3f, maximum %.3f\n",
                worst.size(), median, p99, max);
    EXPECT_LT(max, 3);
}

// Converts each ring both to an LCx chain and to segments, compares the two orientations with
// shapely's, then turns both round and computes again. The second reading comes from the geometry,
// so setting the field alone would not satisfy it.
TEST(GeometryOracles, OrientationAgreesWithShapely)
{
    const Samples &s = samples();
    if (!s.skipped.empty())
        GTEST_SKIP() << s.skipped;
    int agree = 0, total = 0;
    for (const auto &[ccw, pts] : s.rings) {
        TGF_Contour *c = nullptr;
        TGF_Create_Contour(c, TGF_KIND_POINTS, nullptr);
        TGF_Contour_Alloc_Points(nullptr, c, int32_t(pts.size()));
        std::copy(pts.begin(), pts.end(), static_cast<TGF_Point *>(c->data));
        c->closed = 1;
        TGF_Contour *lc = TGF_Point_Contour_To_LCx(nullptr, c);
        TGF_Contour *sg = TGF_Points_To_Segments(c, nullptr);
        const int32_t want = ccw ? TGF_CCW_ORIENTED : TGF_CW_ORIENTED, flipped = ccw ? TGF_CW_ORIENTED : TGF_CCW_ORIENTED;
        ++total;
        const int32_t got = TGF_Contour_Orientation(lc);
        // Chains are counted here and judged once at the end, while segment rings are checked one
        // by one, with total as the ring's number in the message.
        agree += got == want;
        EXPECT_EQ(TGF_Contour_Orientation(sg), want) << total;
        TGF_Contour_Set_Orientation(lc, flipped);
        TGF_Contour_Set_Orientation(sg, flipped);
        EXPECT_EQ(TGF_Contour_Orientation(lc), flipped) << total;
        EXPECT_EQ(TGF_Contour_Orientation(sg), flipped) << total;
        TGF_Delete_Contour(sg, nullptr);
        TGF_Delete_Contour(lc, nullptr);
        TGF_Delete_Contour(c, nullptr);
    }
    std::printf("orientation against shapely: %d of %d fitted contours agree\n", agree, total);
    EXPECT_GT(total, 500);
    EXPECT_EQ(agree, total);
}
