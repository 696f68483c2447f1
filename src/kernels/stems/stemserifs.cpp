/*
 * Finds serifs at the alignment zones and peaks among the corner points, and records both as flags
 * and partner entries in the point table. stemserifs looks for flat segments near a zone and
 * starts a Walk from each end; Walk::run follows the outline to the stem edge, comes back along
 * the serif, measures it and has markSerif set the marks. stempeaks classes corner points through
 * stempeak_test and stempeak_mark. It leaves out points with serif marks, so those have to be set
 * before it runs.
 */
#include "stemserifs.h"

#include "stemgeometry.h"
#include "stemservices.h"

#include <cmath>
#include <initializer_list>

namespace {

enum : uint32_t {
    kSerifStem = 0x800,
    kSerifTip = 0x1000,
    kOnSerif = 0x2000,
    kZoneBound = 0x100000,
    kConvex = 0x8000000,
    kTipLow = 0x40000000,
    kTipHigh = 0x80000000,
    kExtremeAndSides = 0x78 | 0xF0000000u,
};

// One walk along a closed contour first .. last; the start point is always
// taken at its repetition last, whose flags are the ones kept up to date.
struct Walk {
    StemPointTable *t;
    const StemParams *q;
    int first, last;
    int z;
    double zh;
    // 1 for a zone at the contour's bottom and -1 for one at its top, which lets run treat both
    // alike.
    int sigma;
    // 1 when the contour's flag 8 is set, otherwise -1; with d and sigma it decides on which side
    // a tip may lie.
    int L;

    int at(int i) const { return i == first ? last : i; }
    // first is never returned: for a contour 10 .. 20 the point after 20 is 11, and the one before
    // 11 is 20. Without this the walks would meet a segment of no length.
    int step(int i, int d) const
    {
        i = at(i);
        if (d > 0)
            return i >= last ? first + 1 : i + 1;
        return i <= first + 1 ? last : i - 1;
    }
    uint32_t flags(int i) const { return uint32_t(t->points.flags[at(i)]); }
    double x(int i) const { return t->points.x[at(i)]; }
    double y(int i) const { return t->points.y[at(i)]; }
    // Heights count from the zone towards the inside of the contour: y = 30 over a bottom zone at
    // 0 and y = 670 under a top zone at 700 both give 30.
    bool above(int i, double h) const { return sigma * (y(i) - zh) > h; }
    bool below(int i, double h) const { return sigma * (zh - y(i)) > h; }
    bool blocked(int i) const { return (flags(i) & (kOnSerif | kConvex)) != 0; }
    bool curve(int i) const { return (flags(i) & kStemCurvePoint) != 0; }
    void unit(int from, int to, double *dist, double *ux, double *uy) const
    {
        const double x1 = x(from), y1 = y(from), x2 = x(to), y2 = y(to);
        dlinefit(&x1, &y1, &x2, &y2, dist, ux, uy);
    }
    void mark(int i, uint32_t bits) const
    {
        int32_t &f = t->points.flags[at(i)];
        f = int32_t(uint32_t(f) | bits);
    }

    int run(int i0, int d, StemSegmentCounts *counts) const;
    void markSerif(int s, int r, int d, StemSegmentCounts *counts) const;
};

// Tries one serif, going from i0 in direction d, and returns 1 if it was marked. Nothing is
// written before the last test has passed, so a rejected walk leaves no trace; every loop is
// bounded by the contour's size.
int Walk::run(int i0, int d, StemSegmentCounts *counts) const
{
    const double Z = q->zoneDepth, T = q->zoneTolerance;
    const int bound = last - first;
    // 1. Start.
    const int a = step(i0, -d);
    // a is the far end of the flat segment. The segment that leaves the zone may not end further
    // out than the middle height ymid.
    const double dx0 = x(a) - x(i0), ymid = (y(i0) + y(a)) / 2;
    // 2. Leave the zone.
    int i = at(i0);
    for (int n = 0;; ++n) {
        if (n > bound)
            return 0;
        const int j = step(i, d);
        if (blocked(j))
            return 0;
        double dist, ux, uy;
        unit(j, i, &dist, &ux, &uy);
        const double delta = dist * ux;
        if (delta != 0) {
            if (above(j, Z) || below(j, Z / 5))
                return 0;
            // The walk stops where the outline turns back over the flat segment at a slope of at
            // most 0.7: from a = (100, 0) and i0 = (40, 0) to (90, 20), delta is -50 against dx0 =
            // 60. Exactly vertical segments are passed without a height test.
            if (std::fabs(uy) <= 0.7 * std::fabs(ux) && delta * dx0 < 0)
                break;
        }
        i = j;
    }
    // 3.
    if (sigma * (ymid - y(step(i, d))) > 0)
        return 0;
    // 4. The stem edge.
    int r = i, k = -1, advanced = 0, curves = 0;
    double kux = 0, kuy = 0;
    for (;;) {
        if (++advanced > bound)
            return 0;
        r = step(r, d);
        if (blocked(r) || above(r, 1.2 * Z) || below(r, T))
            return 0;
        if (curve(r)) {
            ++curves;
            continue;
        }
        k = step(r, d);
        if (blocked(k))
            return 0;
        if (curve(k))
            continue;
        double dist;
        unit(r, k, &dist, &kux, &kuy);
        // Only an edge within about one degree of the vertical counts as the stem; r and k are its
        // two ends, and neither is a curve point.
        if (std::fabs(kuy) > 57.2 * std::fabs(kux))
            break;
    }
    if (sigma * (y(k) - y(r)) < 0)
        return 0;
    // 5. Back up.
    int p = r;
    // If a curve leads into r, p goes back over as many points as curve points were counted,
    // otherwise over one.
    const int back = curve(step(r, -d)) ? curves : 1;
    for (int n = 0; n < back; ++n)
        p = step(p, -d);
    int walkedBack = back;
    // 6. Side.
    double side, ux, uy;
    dsidedist(x(p), y(p), x(r), y(r), x(k), y(k), &side, &ux, &uy);
    const double sideSign = side * kuy;
    if (sideSign == 0)
        return 0;
    // left means that the tip lies left of the stem edge; the comparisons that use it are mirrored
    // for the other side.
    const bool left = sideSign > 0;
    // 7. The underside.
    int b = p, s = -1;
    double e = 0;
    for (int n = 0;; ++n) {
        if (n > bound)
            return 0;
        const int pi = step(b, -d);
        ++walkedBack;
        e = x(pi) - x(r);
        double dist, sux, suy;
        unit(b, pi, &dist, &sux, &suy);
        // The underside is the first segment within about 27 degrees of level that runs towards
        // the stem. s is its starting point, and e tells how far its end lies from the stem edge
        // in x.
        if (left ? (sux >= 0.89 && sux <= 1) : (sux >= -1 && sux <= -0.89)) {
            s = step(pi, d);
            break;
        }
        // The height test waits until the way back has covered nearly all the points that were
        // tested on the way to the stem edge.
        if (walkedBack >= advanced - 2 && (above(pi, Z) || below(pi, T)))
            return 0;
        b = pi;
    }
    // 8. The tip corner.
    const int beforeR = step(r, -d);
    int found = -1;
    // Corner points come before tangent points, even if a tangent point lies nearer to s. With Z =
    // 50 the tip must be less than 10 from the zone's height; if none is, s stays the tip.
    for (uint32_t bit : {uint32_t(kStemCornerPoint), uint32_t(kStemTangentPoint)}) {
        int c = s;
        for (int n = 0; n <= bound; ++n) {
            const uint32_t f = uint32_t(t->points.flags[at(c)]);
            if ((f & bit) && std::fabs(y(c) - zh) < Z / 5) {
                found = c;
                break;
            }
            if (at(c) == at(beforeR))
                break;
            c = step(c, d);
        }
        if (found >= 0)
            break;
    }
    if (found < 0)
        found = s;
    // 9.
    if (std::fabs(e) <= 10)
        found = step(found, d);
    // Tested on the start of the underside, before s takes over the tip that was found.
    if (!(flags(s) & kStemCornerPoint))
        return 0;
    s = found;
    // 10.
    int tt = s;
    for (int n = 0;; ++n) {
        if (n > bound)
            return 0;
        tt = step(tt, -d);
        if (left ? x(tt) >= x(r) : x(tt) <= x(r))
            break;
    }
    {
        double dist, lux, luy;
        unit(s, tt, &dist, &lux, &luy);
        if (std::fabs(luy) >= 0.14 * std::fabs(lux) && curve(tt))
            return 0;
    }
    // 11. Measure.
    double lo = x(s), hi = x(s);
    for (int c = s, n = 0; n <= bound; ++n) {
        lo = std::fmin(lo, x(c));
        hi = std::fmax(hi, x(c));
        if (at(c) == at(r))
            break;
        c = step(c, d);
    }
    const double W = hi - lo;
    // 12. Accept.
    const double S = q->bands[6][0], V = q->bands[6][1];
    if (std::fabs(W - S) > V)
        return 0;
    // The contour's direction must fit the side of the tip: with L = 1 and sigma = 1, the walk
    // with d = -1 accepts only left tips and the one with d = 1 only right tips.
    const int dls = d * L * sigma;
    if (left ? (x(r) <= x(s) || dls >= 0) : (x(s) <= x(r) || dls <= 0))
        return 0;
    markSerif(s, r, d, counts);
    // The tip carries the zone and the stem point carries the tip, both through partner;
    // stemserif_refit reads the zone back from the tip.
    t->points.flags[at(s)] |= int32_t(kZoneBound);
    t->points.partner[at(s)] = stemzone_code(z);
    contour_close(first, last, t);
    return 1;
}

void Walk::markSerif(int s, int r, int d, StemSegmentCounts *counts) const
{
    // The side bits of the points on the serif are cleared before the tip
    // gets its own, which would otherwise be lost at once.
    for (int c = s, n = 0; at(c) != at(r) && n <= last - first; ++n, c = step(c, d)) {
        // kOnSerif makes blocked() stop later walks here, so the same serif is not counted again
        // from another flat segment. r itself does not get this bit.
        int32_t &f = t->points.flags[at(c)];
        f = int32_t((uint32_t(f) | kOnSerif) & ~kExtremeAndSides);
    }
    mark(s, kSerifTip);
    mark(s, y(s) <= y(r) ? kTipLow : kTipHigh);
    mark(r, kSerifStem);
    t->points.partner[at(r)] = at(s);
    ++counts->serifs;
    ++counts->serifs2;
    contour_close(first, last, t);
}

} // namespace

int stemzone_find(double y, const StemParams *params, double tolerance, int mask)
{
    // The nearest zone of a kind in mask wins, and of two equally near the later one: y = 5
    // between zones at 0 and 10 gives the second. No match, or a negative tolerance, gives -1.
    int found = -1;
    double best = std::fabs(tolerance);
    for (int z = 0; z < params->zoneCount; ++z) {
        if (!(params->zoneKinds[z] & mask))
            continue;
        const double d = std::fabs(params->zones[2 * z] - y);
        if (d <= tolerance && d <= best) {
            best = d;
            found = z;
        }
    }
    return found;
}

int stemzone_near(int z, double value, const StemParams *params, double tolerance)
{
    return std::fabs(value - params->zones[2 * z]) <= tolerance ? 1 : 0;
}

int stemserifs(StemPointTable *t, StemParams *params, StemWidthList *, StemSegmentCounts *counts)
{
    counts->serifs = counts->serifs2 = 0;
    const double T = params->zoneTolerance;
    for (int c = 0; c < t->contourCount; ++c) {
        int first, last;
        contour_bounds(t->contourEnds, c, &first, &last);
        if (first < 0 || last <= first + 1 || last >= t->points.count)
            continue;
        double lowest, highest;
        dbounds(t->points.y + first, last - first + 1, &lowest, &highest);
        for (int j = first; j < last; ++j) {
            const double *x = t->points.x, *y = t->points.y;
            // Only segments that rise at most half their width can be a serif's base: 40 wide and
            // 20 high still passes.
            if (std::fabs(y[j] - y[j + 1]) > std::fabs(x[j] - x[j + 1]) / 2)
                continue;
            const int zb = stemzone_find(y[j], params, T, 2), zt = stemzone_find(y[j], params, T, 1);
            const int16_t cf = t->contourFlags[c];
            for (int pass = 0; pass < 2; ++pass) {
                const int z = pass == 0 ? zb : zt;
                const int sigma = pass == 0 ? 1 : -1;
                if (z < 0)
                    continue;
                const double zh = params->zones[2 * z];
                // The zone must be the contour's own bottom or top. With a zone at 0 and T = 10, a
                // contour reaching down to -200 is skipped.
                if (pass == 0 ? zh - std::fabs(T) > lowest : highest > zh + std::fabs(T))
                    continue;
                // Neither end closer than T: nothing to try.
                if (!(std::fabs(y[j] - zh) < T || std::fabs(y[j + 1] - zh) < T))
                    continue;
                const Walk w{t, params, first, last, z, zh, sigma, (cf & 8) ? 1 : -1};
                // The two walks leave the segment in opposite directions, one for the serif on
                // each side.
                w.run(j, -1, counts);
                w.run(j + 1, 1, counts);
            }
        }
    }
    return 0;
}

namespace {

enum : uint32_t {
    kAxisEnds = 0x1 | 0x2,
    kXPeak = 0x4000,
    kYPeak = 0x8000,
    kLoose = 0x10000,
    kSideA = 0x10000000,
    kSideB = 0x20000000,
    kSideC = 0x40000000,
    kSideD = 0x80000000,
};

void stempeak_mark(StemPointTable *t, int pred, int p, int succ, int contour, bool xPeak, StemParams *params)
{
    const int cf = t->contourFlags[contour];
    // Contour flags 1 against 2 and 4 against 8 each turn the comparison round: 2 with 4 asks for
    // v[pred] > v[succ], 1 with 4 for the opposite, and 1 with 8 for the first again. If no pair
    // is set, the point gets side B or D.
    const double *v = xPeak ? t->points.y : t->points.x;
    const bool a = ((cf & 2) && (cf & 4) && v[pred] > v[succ]) || ((cf & 2) && (cf & 8) && v[succ] > v[pred])
        || ((cf & 1) && (cf & 4) && v[pred] < v[succ]) || ((cf & 1) && (cf & 8) && v[succ] < v[pred]);
    uint32_t f = uint32_t(t->points.flags[p]);
    f |= xPeak ? (a ? kSideA : kSideB) : (a ? kSideC : kSideD);
    if (!xPeak) {
        // The search distance follows the unit size: 300 at 15000, 20 at 1000. A size of 0 or less
        // counts as 15000, and zones of both kinds are accepted.
        const double u = params->unitSize > 0 ? params->unitSize : 15000;
        const int z = stemzone_find(t->points.y[p], params, 300 * u / 15000, 3);
        if (z >= 0) {
            f = (f | kZoneBound) & ~kLoose;
            t->points.partner[p] = stemzone_code(z);
        }
    }
    t->points.flags[p] = int32_t(f);
}

} // namespace

int stempeak_test(StemPointTable *t, int pred, int p, int succ, int contour, StemSegmentCounts *counts,
                  StemParams *params)
{
    if (uint32_t(t->points.flags[p]) & kAxisEnds)
        return 0;
    const double *x = t->points.x, *y = t->points.y;
    double d, ix, iy, ox, oy;
    dlinefit(&x[pred], &y[pred], &x[p], &y[p], &d, &ix, &iy);
    dlinefit(&x[p], &y[p], &x[succ], &y[succ], &d, &ox, &oy);
    const double c = params->dirCos, s = params->dirSin;
    // Nearly level and nearly vertical directions are neither rising nor falling: with dirSin 0.2
    // and dirCos 0.98, uy = 0.5 rises, while 0.1 and 0.99 do not.
    auto rises = [&](double uy) { return s <= uy && uy <= c; };
    auto falls = [&](double uy) { return -c <= uy && uy <= -s; };
    const bool inRight = ix >= 0, inLeft = ix < 0, outRight = ox >= 0, outLeft = ox <= 0;
    const bool sameSlope = (rises(iy) && rises(oy)) || (falls(iy) && falls(oy));
    const bool sameX = (inRight && outRight) || (inLeft && outLeft);
    bool xPeak;
    // In an x peak the outline goes on up or down but turns back sideways; in a y peak it goes on
    // sideways but turns back in height. Any other corner is no peak.
    if (sameSlope && ((inLeft && outRight) || (inRight && outLeft)))
        xPeak = true;
    else if (sameX && ((falls(iy) && rises(oy)) || (rises(iy) && falls(oy))))
        xPeak = false;
    else
        return 0;
    if (xPeak) {
        t->points.flags[p] |= int32_t(kXPeak);
        ++counts->xPeaks;
    } else {
        t->points.flags[p] |= int32_t(kYPeak);
        ++counts->yPeaks;
    }
    stempeak_mark(t, pred, p, succ, contour, xPeak, params);
    return 1;
}

int stempeaks(StemPointTable *t, StemParams *params, StemSegmentCounts *counts)
{
    auto testable = [&](int p) {
        const uint32_t f = uint32_t(t->points.flags[p]);
        return (f & kStemCornerPoint) && !(f & (kOnSerif | kSerifStem));
    };
    for (int c = 0; c < t->contourCount; ++c) {
        int first, last;
        contour_bounds(t->contourEnds, c, &first, &last);
        if (first < 0 || last <= first + 1 || last >= t->points.count)
            continue;
        // The start point is tested once, at its copy last, with first + 1 as its successor; the
        // loop below therefore leaves out both ends.
        if (testable(last) && stempeak_test(t, last - 1, last, first + 1, c, counts, params))
            contour_close(first, last, t);
        for (int p = first + 1; p < last; ++p)
            if (testable(p))
                stempeak_test(t, p - 1, p, p + 1, c, counts, params);
    }
    // The result is the number of contours, not a status or the number of peaks, which is in
    // counts.
    return t->contourCount;
}
