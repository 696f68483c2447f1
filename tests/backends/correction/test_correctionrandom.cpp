// Random outlines, with repeated points, straight runs, spikes and tiny
// contours, through every correction kernel: statuses and sound arrays,
// never a crash, an overrun or a hang.
#include "channelizedriver.h"
#include "checkkernels.h"
#include "cornerrounding.h"
#include "corrections.h"
#include "curveroutines.h"
#include "improvedriver.h"
#include "kyvcorrfixtures.h"
#include "outlinemoments.h"
#include "rwbcharacter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Draws one outline of 1 to 4 contours with 1 to 12 points each, so single-point contours do
// occur. The result is not finished: both tests call finish themselves and skip the outline when
// it returns non-zero.
CorrOutline randomOutline(std::mt19937 &rng)
{
    // All bounds are inclusive, so kind has ten equally likely values and coord seven.
    std::uniform_int_distribution<int> contours(1, 4), points(1, 12), kind(0, 9), coord(-3, 3);
    std::uniform_real_distribution<float> spot(-2000, 2000);
    CorrOutline o;
    for (int c = contours(rng); c > 0; --c) {
        std::vector<CorrPoint> pts;
        for (int k = points(rng); k > 0; --k) {
            const int what = kind(rng);
            // Values 0 to 4 give type 13, 5 to 7 give 14, and 8 and 9 give 15. The branches below
            // then replace some points: a 9 keeps its 15 only as the first point of a contour, and
            // a 7 keeps its 14 only among the first two.
            CorrPoint p{spot(rng), spot(rng), what < 5 ? 13 : what < 8 ? 14 : 15};
            // Repeats, grid points and points on a line make the hard cases.
            if (!pts.empty() && what == 9)
                p = {pts.back().x, pts.back().y, 13};
            // Both coordinates get the same multiple of 500, from -1500 to 1500. With just seven
            // possible spots, such points often coincide exactly, even across contours.
            if (what == 8)
                p.x = p.y = float(coord(rng) * 500);
            // Mirrors the point before last through the last one: (0, 0) and (100, 50) give (200,
            // 100). This may leave the -2000 to 2000 range, and if the two points coincide it
            // yields a third copy.
            if (pts.size() >= 2 && what == 7) {
                const CorrPoint &a = pts[pts.size() - 2], &b = pts.back();
                p = {2 * b.x - a.x, 2 * b.y - a.y, 13};
            }
            pts.push_back(p);
        }
        o.contour(pts);
    }
    return o;
}

// Looks at the first n entries only, so reserved room behind the outline does not count. Indexing
// is unchecked: n must not exceed the array lengths. An n of 0 gives true.
bool finite(const CorrOutline &o, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(o.x[size_t(i)]) || !std::isfinite(o.y[size_t(i)]))
            return false;
    return true;
}

TEST(CorrectionRandom, EveryKernelSurvives)
{
    // The fixed seed repeats the same sequence on each run with the same library, so the round
    // number printed on a failure is enough to find the outline again.
    std::mt19937 rng(57);
    int used = 0;
    for (int round = 0; round < 300; ++round) {
        CorrOutline base = randomOutline(rng);
        if (base.finish() != 0)
            continue;
        ++used;
        const int n0 = base.count();

        // Rounding, with and without room.
        for (int capacity : {n0, n0 + 8, 30000}) {
            CorrOutline o = base;
            // reserve takes the number of extra points, not the total: 20 points and a capacity of
            // 30000 ask for 29980 more, and a capacity of n0 asks for none.
            o.reserve(std::max(0, capacity - n0));
            std::vector<int16_t> ot(size_t(std::max(capacity, n0)));
            std::vector<float> ox(ot.size()), oy(ot.size());
            std::vector<int32_t> sel(ot.size(), 0);
            int n = n0, status = -1;
            const float tol = 10;
            const RoundingParam p;
            round_driver(&p, o.types.data(), o.x.data(), o.y.data(), &n, sel.data(), &capacity,
                         ot.data(), ox.data(), oy.data(), &tol, &status);
            // status starts at -1, so a kernel that returns without setting it fails here.
            EXPECT_TRUE(status >= 0 && status <= 2) << round;
            EXPECT_LE(n, capacity);
            EXPECT_TRUE(finite(o, n)) << round;
            // A rounding that does not succeed must leave the point count as it was.
            if (status != ROUND_OK)
                EXPECT_EQ(n, n0);
        }

        // Channelizing with small lists.
        {
            CorrOutline o = base;
            std::vector<float> header(RWB_HEADER_SIZE, 0), xl(4), yl(4),
                wc(static_cast<size_t>(n0));
            // The factor is 0.2 in rounds 0, 3, 6 and so on, and 0 in the others, so both settings
            // meet many outlines.
            const float tol = 300, factor = round % 3 ? 0 : 0.2f, unused = 0;
            const int lists = 4, none = 0, mode = 1;
            int find = 1;
            chankernel(o.types.data(), o.x.data(), o.y.data(), &n0, xl.data(), yl.data(), &lists,
                       wc.data(), header.data(), o.table.data(), &find, &none, &none, nullptr,
                       nullptr, &tol, &factor, &mode, &none, nullptr, &unused, &unused, &unused);
            EXPECT_TRUE(finite(o, n0));
            // Type codes the kernel changes while working must be restored by the time it returns.
            EXPECT_EQ(o.types, base.types) << "marks removed";
        }

        // The checks.
        {
            // The checks share this copy and run in sequence, so each gets what the earlier ones
            // left. They also share one marker list with just 8 slots, which makes running out of
            // marker room a likely case.
            CorrOutline o = base;
            std::vector<float> mx(8), my(8);
            std::vector<int32_t> mc(8);
            MarkerList m{mx.data(), my.data(), mc.data(), 8, 0};
            const int correct = 1, nc = o.contours();
            int status = -1;
            testing::internal::CaptureStdout();
            intersectcheck(&correct, o.types.data(), o.x.data(), o.y.data(), &n0, o.table.data(),
                           &m, &status);
            selfoverlapcheck(&correct, o.types.data(), o.x.data(), o.y.data(), &n0,
                             o.table.data(), &m, &status);
            // Runs before flatcurvecheck, which is handed the same tx, ty, work, cdx and cdy
            // arrays.
            refitcurves(&n0, o.types.data(), o.x.data(), o.y.data(), o.tx.data(), o.ty.data(),
                        o.work.data(), o.cdx.data(), o.cdy.data(), o.clen.data());
            flatcurvecheck(&m, &n0, o.types.data(), o.x.data(), o.y.data(), o.tx.data(),
                           o.ty.data(), o.work.data(), o.cdx.data(), o.cdy.data());
            std::vector<int16_t> labels(size_t(n0), 1), list(size_t(n0), 0);
            const float zt = 50, nt = 400;
            zigzagcheck(&m, o.x.data(), o.y.data(), o.table.data(), &nc, &zt, labels.data(),
                        &status);
            const int ns = int(o.starts.size()), record = 1;
            int same = 0, diff = 0;
            // same, diff and list come from here and feed the three calls that follow, so the scan
            // has to come first.
            narrowscan(o.types.data(), o.x.data(), o.y.data(), o.starts.data(), &ns, &n0, &nt,
                       &record, &same, &diff, list.data());
            narrowsame(&m, o.x.data(), o.y.data(), &same, &diff, list.data(), &record);
            narrowdiff(&m, o.x.data(), o.y.data(), &same, &diff, list.data(), &record);
            testing::internal::GetCapturedStdout();
            EXPECT_LE(m.count, m.capacity);
            // list has n0 slots, so a larger sum would mean entries beyond its end.
            EXPECT_LE(same + diff, n0);
            int n = n0, entries = same + diff;
            narrowfix2(o.types.data(), o.x.data(), o.y.data(), o.tx.data(), o.ty.data(),
                       o.work.data(), o.cdx.data(), o.cdy.data(), o.clen.data(), &n,
                       o.starts.data(), &ns, &entries, list.data(), &status);
            // At most one point may go per list entry: 20 points with 3 entries must leave at
            // least 17.
            EXPECT_GE(n, n0 - (same + diff));
            EXPECT_TRUE(finite(o, n));
            std::vector<int16_t> matrix(static_cast<size_t>(nc * nc) + 1),
                order(static_cast<size_t>(nc));
            std::vector<int32_t> depth(static_cast<size_t>(nc));
            const int mcap = nc * nc;
            // Takes base rather than o, because narrowfix2 may have changed the points and their
            // number.
            contoursort(base.x.data(), base.y.data(), base.table.data(), &nc, &mcap, matrix.data(),
                        depth.data(), order.data(), &status);
            EXPECT_TRUE(status == 0 || status == 4 || status == 2) << round;
        }

        // The curve corrections on the first contour, and the moments.
        {
            CorrOutline o = base;
            o.reserve(200);
            const int capacity = int(o.types.size()), first = 1;
            // Point indices count from 1 here. If the second contour starts at 8, the first ends
            // at 7; a lone contour ends at n0.
            const int l0 = o.starts.size() > 1 ? o.starts[1] - 1 : n0;
            for (int which = 0; which < 3; ++which) {
                // A fresh copy per kernel keeps one correction from feeding the next. fitconic_run
                // gets no capacity, unlike the other two, yet is held to the same limit below.
                CorrOutline w = o;
                int n = n0, last = l0, status = -1;
                float tol = 30;
                const float tau = 2, spacing = 100, minradius = 10;
                if (which == 0)
                    extremefix(&first, &last, w.types.data(), w.x.data(), w.y.data(), w.tx.data(),
                               w.ty.data(), w.work.data(), w.cdx.data(), w.cdy.data(),
                               w.clen.data(), &n, &capacity, &tol, &status);
                else if (which == 1)
                    fitconic_run(&first, &last, w.types.data(), w.x.data(), w.y.data(),
                                 w.tx.data(), w.ty.data(), w.work.data(), w.cdx.data(),
                                 w.cdy.data(), w.clen.data(), &n, &first, &last, &tol, &status);
                else
                    redistribute(&first, &last, &n, &capacity, w.types.data(), w.x.data(),
                                 w.y.data(), w.tx.data(), w.ty.data(), w.work.data(),
                                 w.cdx.data(), w.cdy.data(), w.clen.data(), &tau, &spacing,
                                 &minradius, &status);
                EXPECT_LE(n, capacity) << which;
                EXPECT_LE(last, n) << which;
                EXPECT_TRUE(finite(w, n)) << which << " " << round;
            }
            std::vector<float> header(RWB_HEADER_SIZE, 0);
            // The point count travels in the header as a float, since the call has no separate
            // argument for it.
            header[RWB_H_POINT_COUNT] = float(n0);
            std::vector<int16_t> wt(size_t(2 * n0));
            std::vector<float> wx(wt.size()), wy(wt.size());
            float a, cx, cy, ang, i1, i2;
            int status = -1;
            outline_moments_prepare(base.types.data(), base.x.data(), base.y.data(),
                                    base.table.data(), header.data(), wt.data(), wx.data(),
                                    wy.data(), &a, &cx, &cy, &ang, &i1, &i2, &status);
            EXPECT_TRUE(status == 0 || status == 1);
            // The results are declared without values, so they are read only after status 0.
            if (status == 0)
                EXPECT_TRUE(std::isfinite(a) && std::isfinite(cx) && std::isfinite(cy));
        }
    }
    // Skipped outlines test nothing. At least 251 of the 300 must have been accepted, or the test
    // would pass without real coverage.
    EXPECT_GT(used, 250);
}

TEST(CorrectionRandom, ImproveSurvivesEveryCheck)
{
    // Random point lists read as ZR, BE and QQ outlines (BE and QQ then hold
    // odd runs of control points too), every check on, both modes, with and
    // without room to insert.
    std::mt19937 rng(5757);
    int runs = 0;
    for (int round = 0; round < 200; ++round) {
        const CorrOutline base = randomOutline(rng);
        for (int format : {1, 2, 4})
            for (int mode : {0, 1})
                for (int extra : {0, 40}) {
                    // finish runs on each copy, so base stays as drawn and every combination
                    // starts from the same points.
                    CorrOutline o = base;
                    if (o.finish() != 0)
                        continue;
                    // Read before reserve, while capacity is read after it; the gap between the
                    // two is the room for inserted points.
                    const int n0 = o.count();
                    o.reserve(extra);
                    int n = n0, capacity = o.count(), tablecap = int(o.table.size());
                    ImproveParam p;
                    improve_param_init(&p);
                    // The switches go on after improve_param_init, which would otherwise set its
                    // own values over them.
                    for (int32_t *sw :
                         {&p.extr_pnt_correction, &p.tiny_contours, &p.aligned_lines,
                          &p.double_points, &p.double_contours, &p.inflections, &p.fit_conic,
                          &p.sequence_of_contours, &p.overlaps, &p.open_contours,
                          &p.start_point_correction, &p.single_tangent_points,
                          &p.tangent_continuity, &p.channelize})
                        *sw = 1;
                    p.mode = mode;
                    std::vector<float> mx(1000), my(1000), header(16, 0);
                    // Sized by capacity rather than n0, so that inserted points have a selection
                    // slot too.
                    std::vector<int32_t> mc(1000), selection(size_t(capacity), 0);
                    MarkerList m{mx.data(), my.data(), mc.data(), 1000, 0};
                    testing::internal::CaptureStdout();
                    pivra_improver(format, header.data(), &n, o.types.data(), o.x.data(),
                                   o.y.data(), &capacity, o.table.data(), &tablecap,
                                   selection.data(), &p, 1, &m);
                    testing::internal::GetCapturedStdout();
                    // ASSERT leaves the test at once, so finite is not run with a count outside
                    // the arrays. The capture has already ended by then, so it is not left open.
                    ASSERT_GE(n, 0) << round;
                    ASSERT_LE(n, capacity) << round << " " << format;
                    EXPECT_LE(m.count, 1000);
                    EXPECT_TRUE(finite(o, n)) << round << " " << format;
                    ++runs;
                }
    }
    // 200 rounds times 3 formats, 2 modes and 2 room sizes make 2400 possible runs. An accepted
    // outline gives 12, so 84 outlines (1008 runs) are enough.
    EXPECT_GT(runs, 1000);
}

} // namespace
