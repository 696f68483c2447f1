/*
 * Changes the stem widths of an outline by running a stem engine over its points several times.
 * rwb_stem_adjust turns the parameters into a mode and five values, sets the unselected contours
 * aside, and reads each remaining contour's sense and nesting from a fresh contour table. ZR
 * points go straight to stemadjust_zr; BE points take a detour through adjustBe, which converts
 * them, calls the same function and carries the changes back. stemadjust_zr runs up to four phases
 * through engineRun, each on the points the previous one left and with one shared set of tables.
 * At the end the contours set aside are appended, or the saved points restored after a refusal,
 * and the record's table is rebuilt.
 */
#include "stemadjustdriver.h"

#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbheader.h"
#include "rwbkernels.h"
#include "rwbselect.h"
#include "rwbtangentmark.h"
#include "stemengine.h"
#include "stemgeometry.h"
#include "stemservices.h"
#include "stemtables.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Size of each work array in adjustBe, and the capacity given to the conversion from BE.
constexpr int kBeCapacity = 30000;

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
float roundAway(float v) { return v >= 0 ? std::floor(v + 0.5f) : std::ceil(v - 0.5f); }

// Point indices counted from 0, with last included.
struct Contour {
    int first, last;
};

// Allocation may stop at the first table that fails, yet the destructor frees all four, so each
// starts out zeroed.
struct Tables {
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

std::vector<Contour> contoursOf(const int16_t *types, int n)
{
    // A contour opens with last at the end of the points and is cut short when the next type 12
    // appears: types 12 13 13 12 13 give 0 to 2 and 3 to 4. A first point of another type opens a
    // contour too, so every point belongs to one.
    std::vector<Contour> contours;
    for (int i = 0; i < n; ++i) {
        if (types[i] == 12 || contours.empty()) {
            if (!contours.empty())
                contours.back().last = i - 1;
            contours.push_back({i, n - 1});
        }
    }
    return contours;
}

// One engine run with the factors M (vertical stems) and N (horizontal).
int engineRun(int16_t code, int16_t *types, float *x, float *y, int n, const std::vector<Contour> &contours,
              const int *senses, const int *nestings, Tables &tab, float m, float nn, float unit)
{
    StemPointTable t{};
    StemScratch scratch;
    // Done before the allocations, because both structures are freed at the end whichever
    // allocation failed.
    stemscratch_init(&scratch);
    int status = 0;
    if (stempoints_alloc(&t, n) || stemscratch_alloc(&scratch, n))
        status = 2;
    if (!status) {
        StemParams params{};
        stemsetup(&t, &tab.w1, &tab.w2, &tab.w3, &tab.list, &params, n, types, x, y, nestings, senses,
                  int(contours.size()), unit);
        // Contours whose sense is not -1 are turned round in the engine's table for the run. The
        // same ranges are turned again afterwards, so the points return in the caller's order.
        for (size_t c = 0; c < contours.size(); ++c)
            if (senses[c] != -1)
                stem_reverse_range(contours[c].first, contours[c].last, reinterpret_cast<int *>(t.points.flags),
                                   t.points.x, t.points.y);
        params.hGridStep = m;
        params.vGridStep = nn;
        params.hGridCount = params.vGridCount = int(std::lround(unit));
        int16_t mode = code;
        // Only the low 16 bits of the engine's result count as failure. In that case the caller's
        // arrays keep the values they had before this run.
        if (stemengine(&mode, &t, &tab.w2, &tab.w1, &tab.w3, &tab.list, &params, &scratch, nullptr) & 0xFFFF)
            status = 3;
        if (!status) {
            for (size_t c = 0; c < contours.size(); ++c)
                if (senses[c] != -1)
                    stem_reverse_range(contours[c].first, contours[c].last,
                                       reinterpret_cast<int *>(t.points.flags), t.points.x, t.points.y);
            for (int i = 0; i < n; ++i) {
                x[i] = float(t.points.x[i]);
                y[i] = float(t.points.y[i]);
                const int32_t f = t.points.flags[i];
                // The lowest set bit of the three decides, since they are tested in that order; a
                // point with none of them becomes 12, a contour start.
                types[i] = (f & 0x100) ? 13 : (f & 0x200) ? 14 : (f & 0x400) ? 15 : 12;
            }
            // Tested after the points were written back, so status 4 comes with moved points,
            // unlike 2 and 3.
            for (int k = 0; k < STEMS_COUNTERS; ++k)
                if (tab.list.counters[k] > 500)
                    status = 4;
        }
    }
    stempoints_free(&t);
    stemscratch_free(&scratch);
    return status;
}

// The unselected contours' points moved, in order, into the side arrays;
// the selected ones close up. Compacted by hand rather than by marking
// with type 0, which an input point may hold already.
void splitOff(const std::vector<int32_t> &flags, const std::vector<Contour> &contours, int16_t *types, float *x,
              float *y, int *n, std::vector<int16_t> &st, std::vector<float> &sx, std::vector<float> &sy)
{
    // Writing in place is possible because kept never runs ahead of i. With contours 0 to 2 and 3
    // to 5 and only the second selected, points 3 to 5 move to 0 to 2 and the first three go to
    // the side arrays.
    int kept = 0;
    for (size_t c = 0; c < contours.size(); ++c) {
        const bool selected = c < flags.size() && flags[c];
        for (int i = contours[c].first; i <= contours[c].last; ++i) {
            if (selected) {
                types[kept] = types[i];
                x[kept] = x[i];
                y[kept] = y[i];
                ++kept;
            } else {
                st.push_back(types[i]);
                sx.push_back(x[i]);
                sy.push_back(y[i]);
            }
        }
    }
    *n = kept;
}

// Adjusts BE points by way of ZR. The table must describe the points as they are now, and the
// record's arrays are not written before the conversion back has succeeded.
int adjustBe(const int *mode, int16_t *table, int tableWords, int16_t *types, float *x, float *y, int *n,
             int capacity, const int *senses, const int *nestings, const float values[5], float unit)
{
    std::vector<int16_t> zt(kBeCapacity), at(kBeCapacity), bt(kBeCapacity);
    std::vector<float> zx(kBeCapacity), zy(kBeCapacity), ax(kBeCapacity), ay(kBeCapacity), bx(kBeCapacity),
        by(kBeCapacity);
    std::vector<int16_t> zrTable(size_t(std::max(tableWords, 2)));
    int status = 0, count = 0;
    const float scale = 1.0f;
    bezr121(table, &scale, types, x, y, zt.data(), zx.data(), zy.data(), &kBeCapacity, &count, &status);
    if (status)
        return status;
    // The way back writes one point per contour point into the record, and
    // the record keeps its point count: points whose types make no cubic
    // segments of four (the conversion drops or adds some) are refused.
    if (count < 0 || count > capacity || count != *n)
        return 17;
    // The adjustment works on a second copy, because the way back needs the ZR points both before
    // and after it, along with the original BE points.
    std::copy(zt.begin(), zt.begin() + count, at.begin());
    std::copy(zx.begin(), zx.begin() + count, ax.begin());
    std::copy(zy.begin(), zy.begin() + count, ay.begin());
    const int zero = 0;
    const float none = 0;
    float a1[100] = {}, a2[100] = {};
    stemadjust_zr(mode, at.data(), ax.data(), ay.data(), &count, senses, nestings, values, &zero, &zero, &zero,
                  &none, &none, a1, a2, &status, &unit);
    // A kernel status does not stop the conversion back: the points are still written, and the
    // status is returned ahead of any later one.
    int kernelStatus = status;
    int tableStatus = 0;
    int words = int(zrTable.size());
    fkhzr_(at.data(), ax.data(), ay.data(), &count, zrTable.data(), &words, &tableStatus);
    if (tableStatus)
        return kernelStatus ? kernelStatus : tableStatus;
    if (zrdetail_contours(zrTable.data(), at.data(), ax.data(), ay.data(), zt.data(), zx.data(), zy.data(), types,
                          x, y, bt.data(), bx.data(), by.data()))
        return kernelStatus ? kernelStatus : 100;
    std::copy(bt.begin(), bt.begin() + count, types);
    std::copy(bx.begin(), bx.begin() + count, x);
    std::copy(by.begin(), by.begin() + count, y);
    *n = count;
    return kernelStatus;
}

} // namespace

StemAdjustParam *stem_adjust_param_clear(StemAdjustParam *param)
{
    if (param)
        *param = StemAdjustParam{};
    return param;
}

// For values within the limits of stemadjust_zr, modes 0, 1 and 2 land in separate ranges. 50 in
// mode 1 becomes -50, 20 in mode 2 becomes -29980 and -20 becomes -30020, while mode 0 stays at or
// above 0.
float stemadjust_encode(int mode, float value)
{
    return (mode == 1 ? -value : value) + (mode == 2 ? -30000.0f : 0.0f);
}

// The unnamed parameters are ignored, so callers pass placeholders. Refused input gives status 10
// with the points untouched; past those checks the coordinates are always rounded, even when an
// engine run fails.
int stemadjust_zr(const int *modeIn, int16_t *types, float *x, float *y, const int *nIn, const int *senses,
                  const int *nestings, const float values[5], const int *, const int *, const int *, const float *,
                  const float *, float *, float *, int *status, const float *unitIn)
{
    *status = 0;
    const int n = *nIn, mode = *modeIn;
    if (n <= 0)
        return 0;
    if (mode < 0 || mode > 3) {
        *status = 10;
        return 10;
    }
    bool allZero = true;
    for (int k = 0; k < 5; ++k) {
        const float v = values[k];
        // NaN fails both bounds.
        if (!(v < 15000 && v > -15000) || (mode <= 1 && v < 0)) {
            *status = 10;
            return 10;
        }
        allZero = allZero && v == 0;
    }
    // Mode 3 is let through with five zeros: no phase runs then, and only the rounding remains.
    if (allZero && mode <= 2) {
        *status = 10;
        return 10;
    }
    const float unit = unitIn && *unitIn > 0 ? *unitIn : 15000;
    const std::vector<Contour> contours = contoursOf(types, n);
    float xmin = x[0], xmax = x[0], ymin = y[0], ymax = y[0];
    for (int i = 1; i < n; ++i) {
        xmin = std::min(xmin, x[i]);
        xmax = std::max(xmax, x[i]);
        ymin = std::min(ymin, y[i]);
        ymax = std::max(ymax, y[i]);
    }
    // This is what a value of 0 becomes in mode 2 after encoding, so the two functions below can
    // recognise it as no value.
    const float offset = mode == 2 ? -30000.0f : 0.0f;
    // A factor of exactly 1 changes nothing and counts as no value.
    const auto kernelValue = [&](int k) { return mode == 0 && values[k] == 1.0f ? 0.0f : values[k]; };
    const auto encoded = [&](int k) {
        const float v = kernelValue(k);
        return v == 0 && mode == 0 ? 0.0f : stemadjust_encode(mode, v);
    };
    // A factor of 0 means that no run is made. That also covers an outline without extent in the
    // direction concerned, such as a single vertical line for M.
    const auto mOf = [&](float v) { return (xmax == xmin || v == offset) ? 0.0f : v; };
    const auto nOf = [&](float v) { return (ymax == ymin || v == offset) ? 0.0f : v; };

    Tables tab;
    int s = 0;
    if (stemtab1_alloc(&tab.w1, n) || stemtab2_alloc(&tab.w2, n) || stemtab3_alloc(&tab.w3, n) ||
        stemlist_alloc(&tab.list, n))
        s = 1004;
    struct Phase {
        int16_t code;
        float m, nn;
        bool together;
    };
    const float d = kernelValue(4);
    // The diagonal value comes first, then the straight stems, then the curves. The first phase
    // takes its value unencoded because its code already holds the mode, -42 for mode 2; the
    // others have fixed codes and rely on the encoded value.
    const Phase phases[] = {
        {int16_t(-40 - mode), mOf(d), 0, true},
        {int16_t(-43 + 10000), mOf(encoded(4)), nOf(encoded(4)), true},
        {int16_t(-20 + 10000), mOf(encoded(0)), nOf(encoded(1)), false},
        {int16_t(-30 + 10000), mOf(encoded(2)), nOf(encoded(3)), false},
    };
    // The first status other than 0 ends the sequence, and a failed table allocation (1004) keeps
    // it from starting.
    for (size_t p = 0; p < std::size(phases) && !s; ++p) {
        const Phase &ph = phases[p];
        if (ph.together) {
            // One run takes both factors, and M alone decides whether it happens.
            if (ph.m != 0)
                s = engineRun(ph.code, types, x, y, n, contours, senses, nestings, tab, ph.m, ph.nn, unit);
            continue;
        }
        // The two directions are run separately, each with the other factor at 0, so the
        // horizontal stems are measured on points the vertical run has already moved.
        if (ph.m != 0)
            s = engineRun(ph.code, types, x, y, n, contours, senses, nestings, tab, ph.m, 0, unit);
        if (!s && ph.nn != 0)
            s = engineRun(ph.code, types, x, y, n, contours, senses, nestings, tab, 0, ph.nn, unit);
    }
    for (int i = 0; i < n; ++i) {
        x[i] = roundAway(x[i]);
        y[i] = roundAway(y[i]);
    }
    *status = s;
    return s;
}

int rwb_stem_adjust(RwbCharacter *rec, const StemAdjustParam *param)
{
    if (!rec || !param || param->type < 0 || param->type > 2)
        return 101;
    const int format = rwb_kxytype(rec);
    if (format != RWB_FORMAT_ZR && format != RWB_FORMAT_BE)
        return 101;
    const StemAdjustValues &g = param->type == 0 ? param->rel : param->type == 1 ? param->abs : param->fix;
    // The parameter's type and the kernel's mode are numbered differently: relative 0 stays 0,
    // absolute 1 becomes 2 and fixed 2 becomes 1.
    const int mode = param->type == 0 ? 0 : param->type == 1 ? 2 : 1;
    // Relative values are hundredths of a percent of change: 1000 gives the factor 1.1 and 0 gives
    // exactly 1, which the kernel treats as no value. Below -10000 the factor turns negative and
    // is refused with status 10.
    const auto value = [&](int32_t v) { return param->type == 0 ? 1.0f + float(v) / 100 / 100 : float(v); };
    const float values[5] = {value(g.vstraight), value(g.hstraight), value(g.vcurve), value(g.hcurve),
                             value(g.dstraight)};
    const float unit = float(rwb_get_unit(rec, 15000));

    int16_t *types = rwb_get_types(rec);
    float *x = rwb_get_x(rec), *y = rwb_get_y(rec);
    int n = rwb_get_point_count(rec);
    if (n <= 0 || !types || !x || !y)
        return 0;
    const int32_t *sel = rwb_selection(rec, 0);
    if (!sel)
        return 0;
    const std::vector<Contour> contours = contoursOf(types, n);
    std::vector<int32_t> flags(contours.size(), 0);
    bool any = false;
    for (size_t c = 0; c < contours.size(); ++c)
        any = any || (flags[c] = sel[c] != 0);
    // With no flag set all contours are adjusted, and splitOff sets nothing aside.
    if (!any)
        std::fill(flags.begin(), flags.end(), 1);

    // Stored before the call, so that a refusal leaves the record as it was.
    const std::vector<int16_t> t0(types, types + n);
    const std::vector<float> x0(x, x + n), y0(y, y + n);
    std::vector<int16_t> st;
    std::vector<float> sx, sy;
    splitOff(flags, contours, types, x, y, &n, st, sx, sy);
    int tableStatus = 0;
    // The record's own table now covers the selected points only; it is built again for the full
    // set at the end.
    fkhzr_(types, x, y, &n, rec->contours, &rec->contourCapacity, &tableStatus);
    int status = tableStatus;
    if (!status) {
        int count = 0, points = 0;
        contourcount(rec->contours, &count, &points);
        std::vector<int> senses(size_t(count) + 1, 0), nestings(size_t(count) + 1, 0);
        for (int c = 0; c < count; ++c) {
            int first, last;
            zr4poi0(rec->contours, c, &senses[size_t(c)], &nestings[size_t(c)], &first, &last);
        }
        if (format == RWB_FORMAT_BE) {
            marktangents(types, x, y, rec->contours);
            // The list is made once, before any start is moved, and movestart counts points from
            // 1. Senses and nestings were read earlier and still match, as the contours keep their
            // order.
            for (const Contour &c : contoursOf(types, n)) {
                const int first = c.first + 1, last = c.last + 1;
                movestart(&first, &last, types, x, y);
            }
            // Moving the starts changed the point order inside the contours, so the table is
            // renewed before the conversion reads it.
            fkhzr_(types, x, y, &n, rec->contours, &rec->contourCapacity, &tableStatus);
            // The points set aside must fit behind the result, so their number is taken off the
            // capacity: 100 with 20 set aside leaves 80.
            status = adjustBe(&mode, rec->contours, 6 * (count + 1) + 2, types, x, y, &n,
                              rwb_get_point_capacity(rec) - int(st.size()), senses.data(),
                              nestings.data(), values, unit);
        } else {
            const int zero = 0;
            const float none = 0;
            float a1[100] = {}, a2[100] = {};
            stemadjust_zr(&mode, types, x, y, &n, senses.data(), nestings.data(), values, &zero, &zero, &zero,
                          &none, &none, a1, a2, &status, &unit);
        }
    }
    // These statuses mean the adjustment was refused or the table could not be built. Any other,
    // such as 3 or 4 from an engine run, keeps the points as they stand and is still returned.
    if (status == 10 || status == 101 || status == 17 || tableStatus) {
        // Nothing was moved: the points go back in their first order.
        std::copy(t0.begin(), t0.end(), types);
        std::copy(x0.begin(), x0.end(), x);
        std::copy(y0.begin(), y0.end(), y);
        n = int(t0.size());
    } else {
        // The contours set aside go behind the adjusted ones, so the contour order can change:
        // with only the second of three selected, the new order is second, first, third.
        std::copy(st.begin(), st.end(), types + n);
        std::copy(sx.begin(), sx.end(), x + n);
        std::copy(sy.begin(), sy.end(), y + n);
        n += int(st.size());
    }
    rwb_set_point_count(rec, n);
    int rebuilt = 0;
    fkhzr_(types, x, y, &n, rec->contours, &rec->contourCapacity, &rebuilt);
    // An error from the adjustment takes precedence over one from rebuilding the table.
    return status ? status : rebuilt;
}
