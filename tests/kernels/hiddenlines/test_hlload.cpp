// The hidden-lines core's spine and operand loading: saving and grouping an
// outline, the driver's refusals, and ZR contours turned into segments.
#include "ftglyphs.h"
#include "hlfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

ZrOutline square(float x0, float y0, float s)
{
    return ZrOutline().polygon({{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}});
}

// The working outline set to z.
void setWorking(const ZrOutline &z)
{
    HlWork &w = hl_work();
    w.WN = z.count();
    for (int i = 1; i <= z.count(); ++i) {
        w.WTYPES[i] = z.types[size_t(i - 1)];
        w.WX[i] = z.x[size_t(i - 1)];
        w.WY[i] = z.y[size_t(i - 1)];
    }
}

ZrOutline concat(std::initializer_list<ZrOutline> parts)
{
    ZrOutline out;
    for (const ZrOutline &p : parts)
        for (int i = 0; i < p.count(); ++i)
            out.add(p.types[size_t(i)], p.x[size_t(i)], p.y[size_t(i)]);
    return out;
}

// Contours the planning conversion keeps from the same points.
int convertedContours(ZrOutline z)
{
    std::vector<float> tx(size_t(z.count() + 1)), ty(tx), s(tx);
    int n = z.count(), closing = 1, d = 0, e = 0, st = -1;
    hl_from_zr(&n, z.types.data(), z.x.data(), z.y.data(), tx.data(), ty.data(), s.data(), &closing,
               &d, &e, &st);
    EXPECT_EQ(st, 0);
    return e;
}

} // namespace

TEST(HlSpine, FrameFromHeader)
{
    float header[100] = {};
    header[7] = 57.9f;
    header[9] = 20;
    header[11] = 30;
    header[12] = 100;
    header[13] = 900;
    int n = 0;
    float frame[6];
    hl_get(header, &n, frame);
    EXPECT_EQ(n, 57);
    const float want[6] = {100, 900, 80, 930, 0, 0};
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(frame[k], want[k]) << k;
    header[7] = std::nanf("");
    hl_frame_from_header(header, &n, frame);
    EXPECT_EQ(n, -1);
}

// Saving and the planning conversion keep the same contours, so that a group
// loads the contours it names; a start, a curve point and the closing point
// make too short a contour for both.
TEST(HlSpine, SavingAndConversionKeepTheSameContours)
{
    const ZrOutline three = ZrOutline().add(12, 0, 0).add(14, 50, 80).add(14, 0, 0);
    const ZrOutline twoCorners = ZrOutline().add(12, 0, 0).add(13, 50, 0).add(13, 0, 0);
    struct Case {
        const char *name;
        ZrOutline z;
        int contours;
    } cases[] = {
        {"two squares", concat({square(0, 0, 100), square(300, 0, 100)}), 2},
        {"a curve triangle of three points between squares",
         concat({square(0, 0, 100), three, square(300, 0, 100)}), 2},
        {"two corners", concat({twoCorners, square(0, 0, 100)}), 1},
        {"a circle", ZrOutline().circle(0, 0, 300, 8), 1},
        {"nothing", ZrOutline(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setWorking(c.z);
        int st = -1;
        hl_init(&st);
        EXPECT_EQ(st, 0);
        EXPECT_EQ(hl_work().SNC, c.contours);
        EXPECT_EQ(convertedContours(c.z), c.contours);
        hl_evaluate(&st);
        EXPECT_EQ(st, 0);
        // Contours apart from each other merge nothing, or form one group.
        EXPECT_EQ(hl_work().NGROUPS, c.contours > 1 ? 1 : 0);
    }
    // The second saved contour of the mixed case is the second square.
    setWorking(concat({square(0, 0, 100), three, square(300, 0, 100)}));
    int st = -1, g = 1;
    hl_save_outline(&st);
    EXPECT_EQ(hl_work().SCFIRST[2], 9);
    hl_plan_groups(&st);
    hl_collect(&g, &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(hl_work().WN, 10);
    EXPECT_FLOAT_EQ(hl_work().WX[6], 300);
    g = 2;
    hl_take_group(&g, &st);
    EXPECT_EQ(st, 1);
}

TEST(HlSpine, FullTablesFailBeforeTheyAreWritten)
{
    // 501 triangles of four points fill the saved contour table.
    ZrOutline many;
    for (int k = 0; k < 501; ++k)
        many = concat({many, ZrOutline().polygon({{0, 0}, {10, 0}, {0, 10}})});
    ASSERT_LE(many.count(), kHlPoints);
    setWorking(many);
    int st = -1;
    hl_save_outline(&st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(hl_work().SNC, kHlContours);

    // The loader: 501 contours, and more segments than the table holds.
    EXPECT_EQ(hlLoad(many).status1, 1);
    ZrOutline zigzag;
    zigzag.add(12, 0, 0);
    for (int k = 1; k < kHlPoints - 1; ++k)
        zigzag.add(13, k, k % 2);
    zigzag.add(13, 0, 0);
    EXPECT_EQ(hlLoad(zigzag).status1, 0);
    EXPECT_EQ(hl_work().KEND[1], kHlPoints - 1);
    // Eight circles of 1000 intervals want 16000 arcs.
    ZrOutline arcs;
    for (int k = 0; k < 8; ++k)
        arcs = concat({arcs, ZrOutline().circle(0, 3000 * k, 1000, 1000)});
    EXPECT_EQ(hlLoad(arcs).status1, 1);
    // A failed load gives the caller its points back as they were: the
    // first type and the closing points that the walk had moved.
    arcs.types[0] = 13;
    ZrOutline kept = arcs;
    {
        std::vector<float> t[6];
        for (auto &v : t)
            v.assign(size_t(arcs.count()), 0);
        const float frame[6] = {};
        int role = 1, n = arcs.count(), st2 = -1;
        hl_load_operand(&role, &n, frame, kept.types.data(), kept.x.data(), kept.y.data(),
                        t[0].data(), t[1].data(), t[2].data(), t[3].data(), t[4].data(),
                        t[5].data(), &st2);
        EXPECT_EQ(st2, 1);
        EXPECT_EQ(kept.types, arcs.types);
        EXPECT_EQ(kept.x, arcs.x);
        EXPECT_EQ(kept.y, arcs.y);
    }
    ZrOutline tooLong;
    for (int k = 0; k <= kHlPoints; ++k)
        tooLong.add(k == 0 ? 12 : 13, k, 0);
    EXPECT_EQ(hlLoad(tooLong).status1, 1);
}

// The driver changes the caller's outline only after a whole run succeeds;
// until the combination writes results, every run is refused.
TEST(HlSpine, DriverLeavesTheOutlineOnFailure)
{
    ZrOutline z = concat({square(0, 0, 100), square(50, 50, 100)});
    const ZrOutline before = z;
    float header[100] = {};
    std::vector<float> s(size_t(kHlPoints), 0.0f);
    struct Case {
        const char *name;
        int mode, step;
        float count;
    } cases[] = {
        {"too many points", 1, 0, float(kHlPoints + 1)},
        {"negative count", 1, 0, -5},
        {"fold step 3 before loading", 2, 3, float(z.count())},
        {"unknown mode", 7, 0, float(z.count())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        header[7] = c.count;
        int st = -1, boolmode = 3;
        hl_driver(&c.mode, &c.step, &boolmode, z.types.data(), z.x.data(), z.y.data(), s.data(),
                  s.data(), s.data(), header, &st);
        EXPECT_EQ(st, 1);
        EXPECT_EQ(z.types, before.types);
        EXPECT_EQ(z.x, before.x);
        EXPECT_EQ(header[7], c.count);
    }
    // Fold steps 1 and 2 load the operands.
    header[7] = float(z.count());
    int st = -1, boolmode = 0, mode = 2, step = 1;
    hl_driver(&mode, &step, &boolmode, z.types.data(), z.x.data(), z.y.data(), s.data(), s.data(),
              s.data(), header, &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(hl_work().NC[1], 2);
}

TEST(HlLoad, SegmentsOfSmallContours)
{
    struct Case {
        const char *name;
        ZrOutline z;
        int contours, segments;
        std::vector<int> kinds, ptypes;
    } cases[] = {
        {"square", square(0, 0, 100), 1, 4, {0, 0, 0, 0}, {13, 13, 13, 13}},
        {"square ending at a tangent point",
         ZrOutline().add(12, 0, 0).add(13, 100, 0).add(13, 100, 100).add(15, 0, 0), 1, 3,
         {0, 0, 0}, {15, 13, 13}},
        {"two segments are dropped", ZrOutline().add(12, 0, 0).add(13, 100, 0).add(13, 0, 0), 0, 0,
         {}, {}},
        {"first point of another type", ZrOutline().add(13, 0, 0).add(13, 100, 0).add(13, 100, 100)
                                            .add(13, 0, 0), 1, 3, {0, 0, 0}, {13, 13, 13}},
        // Each interval of a curve run between corners becomes two arcs
        // meeting at a junction of type 0.
        {"curve run between corners",
         ZrOutline().add(12, 0, 0).add(14, 500, 200).add(13, 1000, 0).add(13, 0, 0), 1, 5,
         {1, 1, 1, 1, 0}, {13, 0, 14, 0, 13}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(hlLoad(c.z).status1, 0);
        const HlWork &w = hl_work();
        EXPECT_EQ(w.NC[1], c.contours);
        EXPECT_EQ(w.NC[2], c.contours);
        if (c.contours == 0)
            continue;
        EXPECT_EQ(w.KEND[1], c.segments);
        for (int i = 1; i <= c.segments && i <= int(c.kinds.size()); ++i) {
            EXPECT_EQ(w.STYP[i], c.kinds[size_t(i - 1)]) << i;
            EXPECT_EQ(w.SPT[i], c.ptypes[size_t(i - 1)]) << i;
        }
    }
}

// A closed curve contour closes without a gap: its closing point is moved
// onto the first segment start, and every arc runs on its circle from its
// start to the next segment's start.
void expectClosedChains(const char *what)
{
    const HlWork &w = hl_work();
    for (int c = 1; c <= w.NC[2]; ++c) {
        const int f = c == 1 ? 1 : w.KEND[c - 1] + 1;
        ASSERT_GE(w.KEND[c] - f, 2) << what << " contour " << c;
        for (int i = f; i <= w.KEND[c]; ++i) {
            if (w.STYP[i] % 10 == 0)
                continue;
            const int j = i < w.KEND[c] ? i + 1 : f;
            const float r = std::fabs(w.SRAD[i]);
            const float d0 = std::hypot(w.SX[i] - w.SCX[i], w.SY[i] - w.SCY[i]);
            const float d1 = std::hypot(w.SX[j] - w.SCX[i], w.SY[j] - w.SCY[i]);
            ASSERT_NEAR(d0, r, 1e-3f * r + 0.01f) << what << " segment " << i;
            ASSERT_NEAR(d1, r, 1e-3f * r + 0.01f) << what << " segment " << i;
            // The arc turns by less than a half turn in its own sense.
            const float cr = (w.SX[i] - w.SCX[i]) * (w.SY[j] - w.SCY[i])
                             - (w.SY[i] - w.SCY[i]) * (w.SX[j] - w.SCX[i]);
            ASSERT_GE(cr * w.SRAD[i], 0) << what << " segment " << i;
        }
    }
}

TEST(HlLoad, CircleClosesOnItsStart)
{
    ZrOutline z = ZrOutline().circle(1000, 1000, 600, 8);
    z.x.back() += 3; // the closing point a little off its start
    std::vector<float> t[6];
    for (auto &v : t)
        v.assign(size_t(z.count()), 0);
    const float frame[6] = {};
    int role = 1, n = z.count(), st = -1;
    hl_load_operand(&role, &n, frame, z.types.data(), z.x.data(), z.y.data(), t[0].data(),
                    t[1].data(), t[2].data(), t[3].data(), t[4].data(), t[5].data(), &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(z.x.back(), z.x.front());
    EXPECT_EQ(z.y.back(), z.y.front());
    EXPECT_EQ(hl_work().NC[1], 1);
    EXPECT_EQ(hl_work().KEND[1], 16);
    EXPECT_EQ(hl_work().SPT[1], 14);
    expectClosedChains("circle");
    // The planning conversion's own spline gives the same chain shape.
    std::vector<float> tx(size_t(z.count())), ty(tx), s(tx);
    int closing = 1, d = 0, e = 0;
    hl_from_zr(&n, z.types.data(), z.x.data(), z.y.data(), tx.data(), ty.data(), s.data(), &closing,
               &d, &e, &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(d, 16);
    expectClosedChains("converted circle");
}

TEST(HlLoad, EmptySecondOperand)
{
    ASSERT_EQ(hlLoad(square(0, 0, 10)).status2, 0);
    EXPECT_EQ(hl_work().NC[1], 1);
    EXPECT_EQ(hl_work().NC[2], 1);
}

// Every glyph of DejaVu Sans, its on-curve points corners and its off-curve
// points curve points, loads as one operand of closed chains.
TEST(HlLoad, EveryDejaVuGlyphLoadsAsClosedChains)
{
    int glyphs = 0, arcs = 0;
    const bool opened = forEachGlyphOutline(
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 100000, [&](int gid, FT_Outline &o) {
            if (o.n_contours == 0)
                return;
            ZrOutline z;
            int start = 0;
            for (int c = 0; c < o.n_contours; ++c) {
                for (int i = start; i <= o.contours[c]; ++i)
                    z.add(i == start ? 12 : (o.tags[i] & 1) ? 13 : 14, o.points[i].x,
                          o.points[i].y);
                z.add((o.tags[start] & 1) ? 13 : 14, o.points[start].x, o.points[start].y);
                start = o.contours[c] + 1;
            }
            const HlLoad l = hlLoad(z);
            ASSERT_EQ(l.status1, 0) << gid;
            const std::string what = "glyph " + std::to_string(gid);
            expectClosedChains(what.c_str());
            for (int i = 1; i <= hl_work().KEND[hl_work().NC[1]]; ++i)
                arcs += hl_work().STYP[i] == 1;
            ++glyphs;
        });
    ASSERT_TRUE(opened);
    EXPECT_GT(glyphs, 3000);
    EXPECT_GT(arcs, 10000);
}

// Coordinates that are no numbers, or too large for the core's tolerances,
// are refused by the loader with the input as it was; written into the
// segment table past the loader, they still go through boxes, nesting, the
// cut and containment without a crash or a hang.
TEST(HlLoad, NonFiniteCoordinatesEndWithAStatus)
{
    const float nan = std::nanf(""), inf = INFINITY;
    for (float bad : {nan, inf, -inf, 1e38f, 2 * kHlCoordinateLimit}) {
        SCOPED_TRACE(bad);
        ZrOutline a = concat({square(0, 0, 100), ZrOutline().circle(50, 50, 30, 6)});
        ZrOutline b = ZrOutline().circle(100, 100, 60, 7);
        ZrOutline badA = a, badB = b;
        badA.y[9] = bad;
        badB.x[3] = bad;
        const ZrOutline keptA = badA, keptB = badB;
        const HlLoad refused = hlLoad(badA, b), refused2 = hlLoad(a, badB);
        EXPECT_EQ(refused.status1, 1);
        EXPECT_EQ(refused2.status2, 1);
        EXPECT_EQ(badA.types, keptA.types);
        EXPECT_EQ(badB.types, keptB.types);

        const HlLoad l = hlLoad(a, b);
        ASSERT_EQ(l.status1, 0);
        ASSERT_EQ(l.status2, 0);
        HlWork &w = hl_work();
        w.SX[3] = bad;
        w.SY[10] = bad;
        w.SX[w.KEND[w.NC[1]] + 4] = bad;
        w.PERIOD = 1;
        w.BOOLMODE = 3;
        w.OPEMPTY = 0;
        hl_boxes();
        hl_areas();
        int st = -1;
        hl_nesting(&st);
        EXPECT_TRUE(st == 0 || st == 1);
        hl_cut_pairs(&st);
        EXPECT_TRUE(st == 0 || st == 1);
        EXPECT_LE(w.NCUT, kHlCuts);
        float px = bad, py = 5;
        int c = 1, r = 7;
        hl_point_in_contour(&px, &py, &c, &r);
        EXPECT_TRUE(r == -1 || r == 0 || r == 1);
    }
}
