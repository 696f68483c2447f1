/*
 * Scales an outline about an origin, first in x and then in y, and lets the stem engine correct
 * the points after each scaling. stemrecog2 checks the factors, finds the contours and the target
 * sizes, then alternates scaling with engineRun until the size fits or the turns run out.
 * engineRun loads the points into the engine's table and writes points and types back. The runs
 * share one set of recognition tables. Contours outside the zones, the advance and the final
 * rounding come after the passes, and only if these succeeded.
 */
#include "stemscaling.h"

#include "stemengine.h"
#include "stemgeometry.h"
#include "stemstretch.h"
#include "stemtables.h"
#include "zovalloc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
float roundAway(float v) { return v >= 0 ? std::floor(v + 0.5f) : std::ceil(v - 0.5f); }

struct Box {
    float xmin, xmax, ymin, ymax;
};

Box boxOf(const float *x, const float *y, int n)
{
    // The first point seeds the box, so n must be at least 1.
    Box b{x[0], x[0], y[0], y[0]};
    for (int i = 1; i < n; ++i) {
        b.xmin = std::fmin(b.xmin, x[i]);
        b.xmax = std::fmax(b.xmax, x[i]);
        b.ymin = std::fmin(b.ymin, y[i]);
        b.ymax = std::fmax(b.ymax, y[i]);
    }
    return b;
}

// The recognition tables of the passes, released together.
struct Tables {
    // The empty initialisers give each table a defined state, since the destructor also runs when
    // one of the allocations in stemrecog2 has failed.
    StemWorkTable1 w1{};
    StemWorkTable2 w2{};
    StemWorkTable3 w3{};
    StemList list{};
    ~Tables()
    {
        stemtab1_free(&w1);
        stemtab2_free(&w2);
        stemlist_free(&list);
        stemtab3_free(&w3);
    }
};

struct Contour {
    int first, last;
};

// One engine run on the current points; the points come back moved.
int engineRun(int16_t *types, float *x, float *y, int n, const std::vector<Contour> &contours,
              const std::vector<int> &senses, const std::vector<int> &nestings, Tables &tab, float hStep,
              float vStep, int variant, int plain, bool zoneMode, float zoneDepth, const float zones[4], float unit)
{
    // The point table and the scratch live for one run. Failures set status instead of returning,
    // so that the frees at the end are reached.
    StemPointTable t{};
    StemScratch scratch;
    stemscratch_init(&scratch);
    int status = 0;
    if (stempoints_alloc(&t, n))
        status = 1;
    else if (stemscratch_alloc(&scratch, n))
        status = 2;
    if (!status) {
        const Box before = boxOf(x, y, n);
        StemParams params{};
        stemsetup(&t, &tab.w1, &tab.w2, &tab.w3, &tab.list, &params, n, types, x, y, nestings.data(),
                  senses.data(), int(contours.size()), unit);
        for (size_t c = 0; c < contours.size(); ++c)
            if (senses[c] != -1)
                stem_reverse_range(contours[c].first, contours[c].last, reinterpret_cast<int *>(t.points.flags),
                                   t.points.x, t.points.y);
        params.zoneDepth = zoneDepth;
        params.zoneTolerance = zoneDepth / 5;
        params.hGridCount = params.vGridCount = stemstretch_key(unit);
        params.hGridStep = hStep;
        params.vGridStep = vStep;
        int16_t mode = plain == 0 ? 9990 : -10;
        if (variant == 1)
            params.flags = int16_t(params.flags & ~0x4);
        else if (variant == 2)
            params.flags = int16_t(params.flags | 0x2);
        // A negative point count tells the engine to use its zone mode; the sign is taken off
        // after the call because the table is still in use.
        if (zoneMode)
            t.count = -t.count;
        if (stemengine(&mode, &t, &tab.w2, &tab.w1, &tab.w3, &tab.list, &params, &scratch, zones) & 0xFFFF)
            status = 3;
        if (t.count < 0)
            t.count = -t.count;
        if (!status) {
            // The same contours are reversed a second time before the points are read, or x[i] and
            // types[i] would receive those of another point.
            for (size_t c = 0; c < contours.size(); ++c)
                if (senses[c] != -1)
                    stem_reverse_range(contours[c].first, contours[c].last,
                                       reinterpret_cast<int *>(t.points.flags), t.points.x, t.points.y);
            for (int i = 0; i < n; ++i) {
                x[i] = float(t.points.x[i]);
                y[i] = float(t.points.y[i]);
                // The types are rebuilt from the flags, and a later test overrides an earlier one:
                // 0x300 gives 14, none of the three bits gives 12. As 12 also opens a contour,
                // stemrecog2 finds the contours once, before the first run.
                const int32_t f = t.points.flags[i];
                int16_t type = 12;
                if (f & 0x100)
                    type = 13;
                if (f & 0x200)
                    type = 14;
                if (f & 0x400)
                    type = 15;
                types[i] = type;
            }
            // The lower left corner of the box goes back to where it was before the engine ran:
            // xmin 100 before and 97 after adds 3 to each x.
            const Box after = boxOf(x, y, n);
            const float dx = before.xmin - after.xmin, dy = before.ymin - after.ymin;
            for (int i = 0; i < n; ++i) {
                x[i] += dx;
                y[i] += dy;
            }
            for (int k = 0; k < STEMS_COUNTERS; ++k)
                if (tab.list.counters[k] > 500)
                    status = 4;
        }
    }
    stempoints_free(&t);
    stemscratch_free(&scratch);
    return status;
}

} // namespace

// Returns 0 in every case; the outcome is in *status. The factors, origins and side bearings are
// read without a null test, unlike the zone arguments, modes, variant and unit.
int stemrecog2(const int *variantIn, int16_t *types, float *x, float *y, const int *nIn, float *lsb,
               float *rsb, const int *sensesIn, const int *nestingsIn, const float *xfactor,
               const float *yfactor, const float *zoneDepthIn, float *zoneHeights,
               const int *zoneCountIn, const float *xorigin, const float *yorigin,
               const int *plainIn, const int *zoneModeIn, const int *advanceModeIn, int *status,
               const float *unitIn)
{
    *status = 0;
    const int n = *nIn;
    if (n <= 0)
        return 0;
    float fx = *xfactor, fy = *yfactor;
    // NaN counts as negative: no factor to scale by.
    if (!(fx >= 0) || !(fy >= 0) || (fx == 0 && fy == 0)) {
        *status = 10;
        return 0;
    }
    if (n > STEM_MAX_POINTS) {
        *status = 1;
        return 0;
    }
    const int variant = variantIn ? *variantIn : 0, plain = plainIn ? *plainIn : 1;
    const int zoneRequest = zoneModeIn ? *zoneModeIn : 0, advanceMode = advanceModeIn ? *advanceModeIn : 0;
    const int zoneCount = zoneCountIn ? *zoneCountIn : 0;
    const int zonesScaled = zoneHeights ? std::abs(zoneCount) : 0;
    const float zoneDepth = zoneDepthIn ? *zoneDepthIn : 0, unit = unitIn ? *unitIn : 15000;
    const float xo = *xorigin, yo = *yorigin;

    // The contours, by their start points.
    std::vector<Contour> contours;
    // Type 12 opens a contour, and the first point opens one whatever its type. A contour runs to
    // n - 1 until the next one cuts it: types 12 13 13 12 13 give 0 to 2 and 3 to 4.
    for (int i = 0; i < n; ++i)
        if (types[i] == 12 || contours.empty()) {
            if (!contours.empty())
                contours.back().last = i - 1;
            contours.push_back({i, n - 1});
        }
    std::vector<int> senses(contours.size(), -1), nestings(contours.size(), 0);
    for (size_t c = 0; c < contours.size(); ++c) {
        if (sensesIn)
            senses[c] = sensesIn[c];
        if (nestingsIn)
            nestings[c] = nestingsIn[c];
    }

    // 3. The zone test of contours.
    const bool zoneTest = zoneCount < -3 && zoneHeights;
    std::vector<int16_t> marks;
    std::vector<float> x0, y0;
    if (zoneTest) {
        // 100 added to a mark means its contour is outside the zones. The coordinates are kept
        // too, because the passes overwrite those of outside contours as well.
        marks.assign(types, types + n);
        x0.assign(x, x + n);
        y0.assign(y, y + n);
        for (const Contour &c : contours) {
            float lo = 999999, hi = -999999;
            for (int i = c.first; i <= c.last; ++i) {
                lo = std::fmin(lo, y[i]);
                hi = std::fmax(hi, y[i]);
            }
            if (lo > zoneHeights[1] || lo > zoneHeights[2] || hi < zoneHeights[0] || hi < zoneHeights[3])
                for (int i = c.first; i <= c.last; ++i)
                    marks[size_t(i)] = int16_t(marks[size_t(i)] + 100);
        }
    }

    // 4 to 6. Targets.
    const Box b0 = boxOf(x, y, n);
    const float w0 = b0.xmax - b0.xmin, h0 = b0.ymax - b0.ymin;
    if (fx == 0)
        fx = 1;
    if (fy == 0)
        fy = 1;
    float W = fx * w0;
    const float H = fy * h0;
    float A = *lsb + w0 + *rsb;
    // The side bearings stay, so the outline takes up the whole change: bearings 50 and 50, width
    // 400 and factor 1.2 give an advance of 600, W = 500 and fx = 1.25.
    if (advanceMode == 2) {
        A = fx * A;
        W = A - *lsb - *rsb;
        fx = w0 != 0 ? W / w0 : 0;
    }
    // From here on a factor of 0 means that the pass for this axis is skipped.
    if (W == 0 || fx == 1)
        fx = 0;
    if (H == 0 || fy == 1)
        fy = 0;
    if (fx == 0 && fy == 0)
        return 0;

    // 7. The tables, and what the caller handed in: a failure gives it back.
    Tables tab;
    // The passes work in the caller's arrays, so a failure in the y pass has to undo a finished x
    // pass as well.
    const std::vector<int16_t> types0(types, types + n);
    const std::vector<float> xIn(x, x + n), yIn(y, y + n), zonesIn(zoneHeights, zoneHeights + zonesScaled);
    const float lsbIn = *lsb, rsbIn = *rsb;
    if (stemtab1_alloc(&tab.w1, n) || stemtab2_alloc(&tab.w2, n) || stemlist_alloc(&tab.list, n)
        || stemtab3_alloc(&tab.w3, n)) {
        *status = 1;
        return 0;
    }

    // 8. The two passes.
    float zones[4] = {};
    for (int axis = 0; axis < 2 && !*status; ++axis) {
        const float factor = axis == 0 ? fx : fy;
        if (factor == 0)
            continue;
        const float target = axis == 0 ? W : H, original = axis == 0 ? w0 : h0;
        float f = factor;
        // Each turn scales, runs the engine and measures. The limit is tested after the run, so an
        // axis gets at most eleven runs, and reaching it is not an error.
        for (int it = 0;; ++it) {
            if (axis == 0) {
                // Only the first turn holds the requested factor; later ones correct the outline's
                // size and must not scale the bearings again.
                if (it == 0 && (advanceMode == 0 || advanceMode == 1)) {
                    *lsb = roundAway(*lsb * f);
                    *rsb = roundAway(*rsb * f);
                }
                for (int i = 0; i < n; ++i)
                    x[i] = xo + f * (x[i] - xo);
            } else {
                for (int i = 0; i < n; ++i)
                    y[i] = yo + f * (y[i] - yo);
                for (int i = 0; i < zonesScaled; ++i)
                    zoneHeights[i] = yo + f * (zoneHeights[i] - yo);
            }
            for (int z = 0; z < 4; ++z)
                zones[z] = zoneHeights && z < zonesScaled ? zoneHeights[z] : 0;
            // The engine gets the inverse of this turn's factor and 0 for the other axis: after
            // scaling by 1.25 it receives 0.8.
            const float engineFactor = 1 / f;
            *status = engineRun(types, x, y, n, contours, senses, nestings, tab, axis == 0 ? engineFactor : 0,
                                axis == 1 ? engineFactor : 0, variant, plain, axis == 0 && zoneRequest == 1,
                                zoneDepth, zones, unit);
            if (*status)
                break;
            if (it + 1 > 10)
                break;
            const Box now = boxOf(x, y, n);
            const float size = axis == 0 ? now.xmax - now.xmin : now.ymax - now.ymin;
            if (!(engineFactor > 0) || !(std::fabs(size - target) >= 1))
                break;
            // Another turn is pointless if this one did not scale or the outline is back at its
            // original size, and a size of 0 cannot be divided by.
            if (f == 1 || size == original || size == 0)
                break;
            f = target / size;
        }
    }
    if (*status) {
        std::copy(types0.begin(), types0.end(), types);
        std::copy(xIn.begin(), xIn.end(), x);
        std::copy(yIn.begin(), yIn.end(), y);
        std::copy(zonesIn.begin(), zonesIn.end(), zoneHeights);
        *lsb = lsbIn;
        *rsb = rsbIn;
        return 0;
    }

    // 9. Contours outside the zones moved, not scaled.
    if (zoneTest) {
        Box u0{999999, -999999, 999999, -999999}, u1 = u0;
        bool any = false;
        for (int i = 0; i < n; ++i)
            if (marks[size_t(i)] < 100) {
                any = true;
                u0 = {std::fmin(u0.xmin, x0[size_t(i)]), std::fmax(u0.xmax, x0[size_t(i)]),
                      std::fmin(u0.ymin, y0[size_t(i)]), std::fmax(u0.ymax, y0[size_t(i)])};
                u1 = {std::fmin(u1.xmin, x[i]), std::fmax(u1.xmax, x[i]), std::fmin(u1.ymin, y[i]),
                      std::fmax(u1.ymax, y[i])};
            }
        if (any) {
            const float ux = (u0.xmin + u0.xmax) / 2, uy = (u0.ymin + u0.ymax) / 2;
            const float ux1 = (u1.xmin + u1.xmax) / 2, uy1 = (u1.ymin + u1.ymax) / 2;
            const float cfx = *xfactor, cfy = *yfactor;
            for (const Contour &c : contours) {
                if (marks[size_t(c.first)] < 100)
                    continue;
                const Box cb = boxOf(x0.data() + c.first, y0.data() + c.first, c.last - c.first + 1);
                const float cx = (cb.xmin + cb.xmax) / 2, cy = (cb.ymin + cb.ymax) / 2;
                // The contour keeps its size while its centre's distance from the inside centre is
                // scaled: ux = 200, ux1 = 300, cx = 500 and factor 1.5 give mx = 100 + 150 = 250,
                // so the centre lands on 750 = 300 + 1.5 * 300.
                const float mx = (ux1 - ux) + (cfx < 0.01f ? 0 : (1 - cfx) * (ux - cx));
                const float my = (uy1 - uy) + (cfy < 0.01f ? 0 : (1 - cfy) * (uy - cy));
                for (int i = c.first; i <= c.last; ++i) {
                    x[i] = x0[size_t(i)] + mx;
                    y[i] = y0[size_t(i)] + my;
                }
            }
        }
    }

    // 10. The advance kept.
    if (advanceMode == 1) {
        const Box now = boxOf(x, y, n);
        // Each side takes half the difference and the right one the unit left by rounding: A = 600
        // against 605 gives -2.5, rounded to -3, so the total is 599 and rsb gains 1.
        const float half = roundAway((A - (*lsb + (now.xmax - now.xmin) + *rsb)) / 2);
        *lsb += half;
        *rsb += half;
        const float total = *lsb + (now.xmax - now.xmin) + *rsb;
        if (total > A)
            *rsb -= 1;
        else if (total < A)
            *rsb += 1;
    }

    // 11. Whole coordinates.
    for (int i = 0; i < n; ++i) {
        x[i] = roundAway(x[i]);
        y[i] = roundAway(y[i]);
    }
    return 0;
}
