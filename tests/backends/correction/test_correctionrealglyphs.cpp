// The rounding, channelize, check and improve back-ends over the first
// glyphs of real fonts (TrueType quadratics as QQ records, CFF cubics as BE
// records, and their ZR forms): every glyph gives a status and a sound
// outline, never a crash or a hang.
#include "checkkernels.h"
#include "curveroutines.h"
#include "ftglyphs.h"
#include "glyphrecords.h"
#include "improvedriver.h"
#include "realfonts.h"
#include "channelizedriver.h"
#include "roundingdrivers.h"
#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbconvert.h"
#include "rwbheader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Counts contours by their opening points, those of type 12. The comparison is exact, so a type
// with anything added to 12 would not count. Both tests size their contour tables from this
// number, and the first also uses it to prove that rounding neither loses nor adds a contour.
int starts(const RwbCharacter *r)
{
    int k = 0;
    for (int i = 0; i < rwb_get_point_count(r); ++i)
        k += r->types[i] == 12;
    return k;
}

// Takes each glyph through rounding in its own format, then converts the same record to ZR in
// place and runs the checks and channelizing on the already rounded outline. The ASSERT macros sit
// inside a callback, so a fatal failure leaves only the current glyph and the remaining ones still
// run.
TEST(CorrectionRealGlyphs, RoundChannelizeAndCheck)
{
    struct Font {
        std::string path;
        bool cubic;
        int unit;
    } fonts[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false, 2048},
        {kFreeSerif, true, 1000},
    };
    // The callback returns early for glyphs it cannot use, so these counters are what stops the
    // test from passing with hardly any work done.
    int rounded = 0, checked = 0, changed = 0;
    for (const Font &f : fonts) {
        const bool opened = forEachGlyphOutline(f.path, 90, [&](int gid, FT_Outline &o) {
            if (o.n_contours == 0)
                return;
            Record r = glyphRecord(o, f.cubic, f.unit);
            if (!r)
                return;
            const float *h0 = rwb_get_header(r.get());
            // The box is copied out before rounding, because h0 points into the record that the
            // later calls are given to modify.
            const float xmin = h0[RWB_H_XMIN], xmax = h0[RWB_H_XMAX], ymin = h0[RWB_H_YMIN],
                        ymax = h0[RWB_H_YMAX];
            const int contours = starts(r.get()), before = rwb_get_point_count(r.get());
            // The tool's defaults, scaled from a 15000 body to the font's.
            const float s = float(f.unit) / 15000;
            // Only the six lengths listed below are scaled; every other field keeps its default.
            // For a unit of 2048 the factor is about 0.137, for 1000 about 0.067.
            RoundingParam p;
            for (float *v : {&p.outroc, &p.outric, &p.innroc, &p.innric, &p.dblmindist,
                             &p.dblmaxdist})
                *v *= s;
            // Googletest allows one stdout capture at a time, so it is closed before the first
            // ASSERT. A fatal return in between would leave it open and break the capture for the
            // next glyph.
            testing::internal::CaptureStdout();
            const int status = rwb_rounding(r.get(), nullptr, &p);
            testing::internal::GetCapturedStdout();
            ASSERT_EQ(status, 0) << f.path << " glyph " << gid;
            ++rounded;
            const int n = rwb_get_point_count(r.get());
            ASSERT_GT(n, 0);
            // A change in the point count stands for a rounded corner, so a glyph without suitable
            // corners adds nothing here.
            changed += n != before;
            EXPECT_EQ(starts(r.get()), contours) << f.path << " glyph " << gid;
            // Two percent of the unit: about 41 units for 2048 and 20 for 1000. Rounded points may
            // leave the original box by no more than this.
            const float margin = 0.02f * float(f.unit);
            for (int i = 0; i < n; ++i) {
                ASSERT_TRUE(std::isfinite(r->x[i]) && std::isfinite(r->y[i])) << gid;
                EXPECT_GE(r->x[i], xmin - margin) << f.path << " glyph " << gid << " point " << i;
                EXPECT_LE(r->x[i], xmax + margin) << f.path << " glyph " << gid << " point " << i;
                EXPECT_GE(r->y[i], ymin - margin) << f.path << " glyph " << gid << " point " << i;
                EXPECT_LE(r->y[i], ymax + margin) << f.path << " glyph " << gid << " point " << i;
            }

            // The checks and channelizing over the ZR form.
            if (rwb_convert(r.get(), f.unit, RWB_FORMAT_ZR) != 0)
                return;
            // Read again, since the conversion may change the number of points. The arrays and
            // loops below depend on this value, not on n.
            const int zn = rwb_get_point_count(r.get());
            // Six entries per contour plus 20 spare: three contours give 38.
            std::vector<int16_t> table(size_t(6 * contours + 20), 0);
            const int cap = int(table.size());
            int st = 0;
            // Builds the contour table that the checks below read. A nonzero status skips the
            // glyph here, and the final bound on checked limits how often that can happen.
            fkhzr_(r->types, r->x, r->y, &zn, table.data(), &cap, &st);
            if (st != 0)
                return;
            std::vector<float> mx(1000), my(1000);
            std::vector<int32_t> mc(1000);
            // The list borrows the three vectors, which must outlive it. It is not reset between
            // the checks, so its 1000 places serve all of them together.
            MarkerList m{mx.data(), my.data(), mc.data(), 1000, 0};
            const int correct = 0;
            testing::internal::CaptureStdout();
            intersectcheck(&correct, r->types, r->x, r->y, &zn, table.data(), &m, &st);
            selfoverlapcheck(&correct, r->types, r->x, r->y, &zn, table.data(), &m, &st);
            const size_t room = static_cast<size_t>(zn);
            std::vector<float> tx(room), ty(room), w(room), cx(room), cy(room), cl(room);
            // Has to come before flatcurvecheck, which takes the tangents and work arrays filled
            // here.
            refitcurves(&zn, r->types, r->x, r->y, tx.data(), ty.data(), w.data(), cx.data(),
                        cy.data(), cl.data());
            flatcurvecheck(&m, &zn, r->types, r->x, r->y, tx.data(), ty.data(), w.data(),
                           cx.data(), cy.data());
            // Labels are point numbers counted from 1, so index 0 gets label 1 and the last point
            // gets zn.
            std::vector<int16_t> labels(room);
            for (int i = 0; i < zn; ++i)
                labels[size_t(i)] = int16_t(i + 1);
            const int nc = rwbContourTotal(table.data());
            const float zt = 10;
            zigzagcheck(&m, r->x, r->y, table.data(), &nc, &zt, labels.data(), &st);
            testing::internal::GetCapturedStdout();
            EXPECT_LE(m.count, m.capacity);
            const std::vector<float> x0(r->x, r->x + zn);
            const float tol = 10 * s, angle = 0;
            int count = zn;
            // The count goes in by pointer and could come back different; channelizing is expected
            // to move points without adding or removing any.
            EXPECT_EQ(pivra_channelize(RWB_FORMAT_ZR, rwb_get_header(r.get()), table.data(),
                                       &count, r->types, r->x, r->y, zn, &tol, &angle, nullptr),
                      0);
            EXPECT_EQ(count, zn);
            for (int i = 0; i < zn; ++i)
                ASSERT_TRUE(std::isfinite(r->x[i])) << gid;
            ++checked;
        });
        EXPECT_TRUE(opened) << f.path;
    }
    EXPECT_GT(rounded, 100);
    EXPECT_GT(checked, 100);
    EXPECT_GT(changed, 80) << "glyphs whose corners were rounded";
}

// Gives each glyph up to four runs: its own format and then ZR, each in mode 1 and mode 0.
TEST(CorrectionRealGlyphs, ImproveWithEveryCheck)
{
    struct Font {
        std::string path;
        bool cubic;
        int unit;
    } fonts[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false, 2048},
        {kFreeSerif, true, 1000},
    };
    int runs = 0;
    for (const Font &f : fonts) {
        const bool opened = forEachGlyphOutline(f.path, 60, [&](int gid, FT_Outline &o) {
            if (o.n_contours == 0)
                return;
            Record r = glyphRecord(o, f.cubic, f.unit);
            if (!r)
                return;
            // The order matters: the conversion replaces the record's contents, so the glyph's own
            // format has to be tested first. If the conversion fails, the runs already made still
            // count.
            for (const bool zr : {false, true}) {
                if (zr && rwb_convert(r.get(), f.unit, RWB_FORMAT_ZR) != 0)
                    return;
                const int format = rwb_kxytype(r.get()), n0 = rwb_get_point_count(r.get());
                for (const int mode : {1, 0}) {
                    // Room for twice the points, as the tool reserves.
                    const int capacity = 2 * n0 + 8;
                    // Each run works on fresh copies, so mode 0 does not start from the result of
                    // mode 1 and the record stays intact as the reference for the comparison
                    // below.
                    std::vector<int16_t> types(r->types, r->types + n0);
                    std::vector<float> x(r->x, r->x + n0), y(r->y, r->y + n0);
                    types.resize(size_t(capacity), 0);
                    x.resize(size_t(capacity), 0);
                    y.resize(size_t(capacity), 0);
                    // Leaves room for four contours more than the glyph has: two contours give 6 *
                    // 6 + 2 = 38 entries.
                    std::vector<int16_t> table(size_t(6 * (starts(r.get()) + 4) + 2), 0);
                    int tablecap = int(table.size()), n = n0, cap = capacity, st = 0;
                    fkhzr_(types.data(), x.data(), y.data(), &n, table.data(), &tablecap, &st);
                    ASSERT_EQ(st, 0) << gid;
                    ImproveParam p;
                    // Must precede the switches, as it would otherwise overwrite them.
                    improve_param_init(&p);
                    for (int32_t *sw : {&p.extr_pnt_correction, &p.tiny_contours, &p.aligned_lines,
                                        &p.double_points, &p.double_contours, &p.inflections,
                                        &p.fit_conic, &p.sequence_of_contours, &p.overlaps,
                                        &p.open_contours, &p.start_point_correction,
                                        &p.single_tangent_points, &p.tangent_continuity})
                        *sw = 1;
                    // The steps that change an outline in both modes (extreme
                    // points inserted, conic fitting, the rounding of the
                    // open-contour check) stay off for the display-only run,
                    // which must then leave the outline as it was, QQ round
                    // trips through BE included.
                    if (mode == 1)
                        p.extr_pnt_correction = p.fit_conic = p.open_contours = 0;
                    p.mode = mode;
                    std::vector<float> mx(1000), my(1000);
                    std::vector<int32_t> mc(1000);
                    MarkerList m{mx.data(), my.data(), mc.data(), 1000, 0};
                    // Sized by capacity rather than n, because the improver may add points.
                    std::vector<int32_t> selection(size_t(capacity), 0);
                    testing::internal::CaptureStdout();
                    pivra_improver(format, rwb_get_header(r.get()), &n, types.data(), x.data(),
                                   y.data(), &cap, table.data(), &tablecap, selection.data(), &p,
                                   float(f.unit), &m);
                    testing::internal::GetCapturedStdout();
                    const std::string what = f.path + " glyph " + std::to_string(gid)
                                             + " format " + std::to_string(format) + " mode "
                                             + std::to_string(mode);
                    ASSERT_GT(n, 0) << what;
                    ASSERT_LE(n, capacity) << what;
                    EXPECT_LE(m.count, 1000) << what;
                    // The table still describes the points: the last contour
                    // ends at the last point.
                    int sense = 0, nesting = 0, first = 0, last = 0;
                    const int nc = rwbContourTotal(table.data());
                    EXPECT_GE(nc, 1) << what;
                    // Passing the contour total as the contour number asks for the last contour.
                    // Its range counts points from 1, so its end equals n and not n - 1.
                    zr4poi(table.data(), &nc, &sense, &nesting, &first, &last, &st);
                    EXPECT_EQ(last, n) << what;
                    for (int i = 0; i < n; ++i)
                        ASSERT_TRUE(std::isfinite(x[size_t(i)]) && std::isfinite(y[size_t(i)]))
                            << what;
                    // The comparison is exact, without a tolerance: even a coordinate that differs
                    // only by float rounding fails.
                    if (mode == 1) {
                        EXPECT_EQ(n, n0) << what;
                        EXPECT_TRUE(std::equal(x.begin(), x.begin() + n0, r->x)) << what;
                        EXPECT_TRUE(std::equal(y.begin(), y.begin() + n0, r->y)) << what;
                        EXPECT_TRUE(std::equal(types.begin(), types.begin() + n0, r->types))
                            << what;
                    }
                    ++runs;
                }
            }
        });
        EXPECT_TRUE(opened) << f.path;
    }
    // With at most four runs a glyph, this needs at least 76 glyphs to get through.
    EXPECT_GT(runs, 300);
}

} // namespace
