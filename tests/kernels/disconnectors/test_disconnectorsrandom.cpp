// Random outlines and picks through the disconnectors and the BE
// back-conversion: every call ends with a status and stays inside its
// arrays (the sanitizers watch), whatever the input.
#include "backtobe.h"
#include "hlfixtures.h"
#include "idisconnector.h"
#include "rwbcontours.h"
#include "tdisconnector.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace {

// One to three closed contours of corners and curve points.
ZrOutline randomOutline(std::mt19937 &rng)
{
    // A contour drawn with n points takes n + 1 entries because its start is repeated at the end,
    // so an outline has from 4 entries (one contour of 3) to 39 (three of 12).
    std::uniform_int_distribution<int> contours(1, 3), points(3, 12), kind(0, 3);
    std::uniform_real_distribution<float> pos(-2000, 2000);
    ZrOutline z;
    const int nc = contours(rng);
    for (int c = 0; c < nc; ++c) {
        const int n = points(rng);
        const float x0 = pos(rng), y0 = pos(rng);
        z.add(12, x0, y0);
        // One draw a declaration: a call's arguments are drawn in an order the compiler chooses.
        for (int i = 1; i < n; ++i) {
            // One draw in four on average gives type 14, the rest 13; type 12 is kept for the
            // start of a contour.
            const int type = kind(rng) == 0 ? 14 : 13;
            const float x = pos(rng), y = pos(rng);
            z.add(type, x, y);
        }
        // The closing entry repeats x0, y0 exactly, so start and end compare equal without a
        // tolerance.
        z.add(13, x0, y0);
    }
    return z;
}

} // namespace

TEST(DisconnectorsRandom, EveryCallEndsWithAStatus)
{
    // The fixed seed makes a failing round come back on the next run; adding or moving a draw
    // changes every round after it.
    std::mt19937 rng(20261217);
    int done = 0;
    for (int round = 0; round < 500; ++round) {
        const ZrOutline z = randomOutline(rng);
        const int n = z.count();
        // Picks are 1-based and may hit a contour's start, its closing repeat or the same point
        // twice. With extra at 0 the room is exactly the outline's own size.
        std::uniform_int_distribution<int> pick(1, n), extra(0, 6);
        const int cap = n + extra(rng);
        // Split or join at two random inserted positions.
        {
            // The kernel gets copies, since z is used again by the blocks below.
            std::vector<int16_t> st(z.types), dt(size_t(cap) + 1);
            std::vector<float> sx(z.x), sy(z.y), dx(size_t(cap) + 1), dy(size_t(cap) + 1);
            st.resize(size_t(cap) + 1);
            sx.resize(size_t(cap) + 1);
            sy.resize(size_t(cap) + 1);
            // Even rounds run mode 1, odd rounds mode 2.
            const int mode = 1 + round % 2, a = pick(rng), b = pick(rng);
            // Starting from -1 makes a call that never sets its status fail the check below.
            int count = n, status = -1;
            idisc_rebuild(&mode, st.data(), dt.data(), sx.data(), dx.data(), sy.data(), dy.data(),
                          &a, &b, &count, &cap, &status);
            EXPECT_GE(status, 0);
            if (status == 0) {
                EXPECT_LE(count, cap);
                std::vector<float> w[6];
                for (auto &v : w)
                    v.assign(size_t(cap) + 3, 0);
                // The width runs from 0 to 60 in steps of 10, so the zero overlap is tried too.
                const float ux = 0, uy = 1, width = float(extra(rng) * 10);
                const int room = cap;
                idisc_overlap(&count, dt.data(), dx.data(), dy.data(), w[0].data(), w[1].data(),
                              w[2].data(), w[3].data(), w[4].data(), w[5].data(), &ux, &uy,
                              &width, &room, &status);
                EXPECT_LE(count, cap);
                ++done;
            }
        }
        // The T-Disconnector at two random points.
        {
            // Room for the points and some scratch behind them, kept tight so that running full is
            // a likely case as well.
            const int tcap = 2 * n + 8 + extra(rng);
            std::vector<int16_t> t(size_t(tcap) + 1), ot(size_t(tcap) + 1);
            std::vector<float> x(size_t(tcap) + 1), y(size_t(tcap) + 1), ox(size_t(tcap) + 1),
                oy(size_t(tcap) + 1);
            std::copy(z.types.begin(), z.types.end(), t.begin());
            std::copy(z.x.begin(), z.x.end(), x.begin());
            std::copy(z.y.begin(), z.y.end(), y.begin());
            std::vector<float> f[6];
            for (auto &v : f)
                v.assign(size_t(tcap) + 1, 0);
            std::vector<int> ends;
            // Entry i, 1-based, ends a contour when the next one, at 0-based index i, is a 12. For
            // a first contour of 4 entries types[4] is 12, so 4 is stored. The last entry has no
            // successor and is tested first.
            for (int i = 1; i <= n; ++i)
                if (i == n || z.types[size_t(i)] == 12)
                    ends.push_back(i);
            std::vector<std::array<float, 4>> boxes(ends.size());
            std::vector<int> active(ends.size(), 1);
            TdiscWork w{t.data(), x.data(), y.data(),
                        {f[0].data(), f[1].data(), f[2].data(), f[3].data(), f[4].data(), f[5].data()},
                        tcap, n, int(ends.size()), ends.data(),
                        reinterpret_cast<float(*)[4]>(boxes.data()), active.data(), ot.data(),
                        ox.data(), oy.data(), 0, 0, 0};
            // Zeroed, so curves stays 0 and the straight-line kernel runs.
            TdiscCall call{};
            call.w = &w;
            call.mode = kTdiscMode;
            call.overlap = extra(rng) * 10;
            call.a = pick(rng);
            call.b = pick(rng);
            // Here success is 0 and refusals are negative, so the start value that must be
            // overwritten is positive.
            int status = 1;
            discosub_(&call, &status);
            EXPECT_LE(status, 0);
            EXPECT_LE(w.on, tcap);
        }
        // Back to BE against an unrelated input outline.
        {
            const ZrOutline other = randomOutline(rng);
            std::vector<int16_t> zt(z.types), ztable(200), btable(200), bt(other.types);
            std::vector<float> bx(other.x), by(other.y);
            const int tc = 200;
            int zn = n, bn = other.count(), st = 0;
            std::vector<float> zx(z.x), zy(z.y);
            fkhzr_(zt.data(), zx.data(), zy.data(), &zn, ztable.data(), &tc, &st);
            fkhzr_(bt.data(), bx.data(), by.data(), &bn, btable.data(), &tc, &st);
            // From 8 to 128 entries, so the output can be smaller than the outline. These arrays
            // have no spare element: a write one past ocap is already out of bounds.
            const int ocap = 8 + extra(rng) * 20;
            std::vector<int16_t> ot(static_cast<size_t>(ocap));
            std::vector<float> ox(static_cast<size_t>(ocap)), oy(static_cast<size_t>(ocap));
            std::vector<float> w[6];
            for (auto &v : w)
                v.assign(size_t(zn) + 2, 0);
            int oc = 0, status = -1;
            const float tol = 10;
            backtobe_(&zn, ztable.data(), zt.data(), zx.data(), zy.data(), btable.data(), bt.data(),
                      bx.data(), by.data(), &bn, ot.data(), ox.data(), oy.data(), &ocap, &oc,
                      w[0].data(), w[1].data(), w[2].data(), w[3].data(), w[4].data(), w[5].data(),
                      &tol, &status);
            EXPECT_GE(status, 0);
            EXPECT_LE(oc, ocap);
        }
    }
    // Without this the test would also pass if nearly every split or join were refused and the
    // overlap step hardly ran.
    EXPECT_GT(done, 10);
}
