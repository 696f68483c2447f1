/*
 * Edits curved outlines in place, by reworking runs of curve points and merging listed pairs of
 * neighbours. Three entry points walk a contour's curve runs: each refreshes the tangent and chord
 * arrays of a run with splinetangents before it inserts, refits or redistributes points there.
 * narrowfix1 and narrowfix2 work from a list of point numbers instead and delete in one step at
 * the end. Points are numbered from 1, so point k sits at index k - 1. Counts and run ends move
 * with every edit and are passed by address for that reason.
 */
#include "corrections.h"

#include "curveroutines.h"
#include "biarcsampling.h"
#include "conicarc.h"
#include "contourchecks.h"
#include "smalloutlineops.h"
#include "rwbgeometry.h"
#include "rwbsplinetangents.h"
#include "rwbzrprepare.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Every run of curve points between f and *last, with the points around it,
// handed to body(start, end); body answers the point the search goes on
// after, or 0 to stop. *last is read afresh, as body may remove points.
template <class Body>
void eachCurveRun(int f, const int *last, const int16_t *types, Body body)
{
    // start is the point before the first curve point, end the next point of another type, or
    // *last. With types 13 14 14 13 at points 1 to 4, body gets 1 and 4. The answer must be in the
    // numbering after the edits, or the search would skip or repeat points.
    for (int i = f + 1; i <= *last; ++i) {
        if (types[i - 1] != 14)
            continue;
        int start = i - 1, end = i;
        while (end < *last && types[end - 1] == 14)
            ++end;
        i = body(start, end);
        if (i == 0)
            return;
    }
}

} // namespace

int extremefix(const int *first, int *last, int16_t *types, float *x, float *y, float *tx,
               float *ty, float *work, float *cdx, float *cdy, float *clen, int *n,
               const int *capacity, float *tolerance, int *status)
{
    *status = 0;
    if (*first < 1 || *last > *n || *last - *first < 2 || *n > *capacity)
        return 0;
    int f = *first;
    // start and end are taken by reference, so an end moved by the calls below is the one returned
    // to the search.
    eachCurveRun(f, last, types, [&](int &start, int &end) {
        if (end - start < 2)
            return end;
        splinetangents(&start, &end, &f, last, types, x, y, tx, ty, work, cdx, cdy, clen);
        int st = splineinsert(&start, &end, &f, last, types, x, y, tx, ty, work, cdx, cdy, clen,
                              n, capacity);
        // 17 is passed on and stops the walk, leaving earlier runs as already changed; other
        // results do not stop it.
        if (st == 17) {
            *status = 17;
            return 0;
        }
        // A fresh copy for each run: whatever is written to it reaches neither the caller nor the
        // next run.
        float tol = *tolerance;
        st = extremerun(&start, &end, &f, last, types, x, y, tx, ty, work, cdx, cdy, clen, n,
                        capacity, &tol);
        if (st == 17) {
            *status = 17;
            return 0;
        }
        return end;
    });
    return 0;
}

namespace {

// Intersection of the tangent lines at p and a when the tangents bend the
// chord cleanly one way.
bool tangentLinesMeet(const float *x, const float *y, const float *tx, const float *ty, int p,
                      int a, float *ox, float *oy)
{
    float len, ux, uy;
    dirlen(&x[p - 1], &y[p - 1], &x[a - 1], &y[a - 1], &len, &ux, &uy);
    // Coincident points have no chord direction to test the tangents against; the caller then
    // falls back to the midpoint.
    if (len <= 0)
        return false;
    float c1, c2, d1, d2;
    int flag = 0;
    dirtest(&ux, &uy, &tx[p - 1], &ty[p - 1], &tx[a - 1], &ty[a - 1], &c1, &c2, &d1, &d2, &flag);
    if (flag == 0)
        return false;
    // linecut takes each line as two points, so the second is one tangent step from the first.
    const float p2x = x[p - 1] + tx[p - 1], p2y = y[p - 1] + ty[p - 1];
    const float a2x = x[a - 1] + tx[a - 1], a2y = y[a - 1] + ty[a - 1];
    // Starts as a failure, so only an explicit 0 counts; the finite test also rejects cuts of
    // nearly parallel lines that overflow.
    int st = 1;
    linecut(&x[p - 1], &y[p - 1], &p2x, &p2y, &x[a - 1], &y[a - 1], &a2x, &a2y, ox, oy, &st);
    return st == 0 && std::isfinite(*ox) && std::isfinite(*oy);
}

int narrowfix(bool all, int16_t *types, float *x, float *y, float *tx, float *ty, float *work,
              float *cdx, float *cdy, float *clen, int *n, const int32_t *starts,
              const int *ncontours, int *entries, int16_t *list, int *status)
{
    *status = 0;
    if (*n < 2 || *entries <= 0)
        return 0;
    const int nc = *ncontours;
    if (nc < 1 || *entries > *n) {
        *status = 1;
        return 0;
    }
    // Starts must rise strictly within 1 to n, because the contour lookup below stops at the first
    // start beyond the point.
    for (int c = 0; c < nc; ++c)
        if (starts[c] < 1 || starts[c] > *n || (c > 0 && starts[c] <= starts[c - 1])) {
            *status = 1;
            return 0;
        }
    // Tangents are computed once, before any point moves; the numbering also holds through the
    // loop, as deletion waits until its end.
    refitcurves(n, types, x, y, tx, ty, work, cdx, cdy, clen);
    std::vector<int16_t> doomed;
    std::vector<int> corners;
    for (int e = 0; e < *entries; ++e) {
        const int raw = list[e];
        // The sign is a flag. A positive entry merges the point with its predecessor; a negative
        // one does so under narrowfix1 only if both coincide exactly, while narrowfix2 takes it
        // regardless.
        const int A = std::abs(raw);
        if (A < 2 || A > *n) {
            *status = 1;
            return 0;
        }
        int c = 0;
        while (c + 1 < nc && starts[c + 1] <= A)
            ++c;
        const int first = starts[c], last = c + 1 < nc ? starts[c + 1] - 1 : *n;
        if (A <= first || A > last)
            continue;
        // First and last are the same place on a closed contour, so the point after first has last
        // as predecessor. With starts 1 and 8 and 14 points, entry 9 lies in contour 8 to 14 and
        // gets P = 14.
        const int P = A == first + 1 ? last : A - 1;
        bool same = raw > 0;
        bool toCorner = false;
        if (!same && !all) {
            if (x[P - 1] != x[A - 1] || y[P - 1] != y[A - 1])
                continue;
            same = true;
            toCorner = true;
        }
        // Compares the last two digits only, so a type 114 is handled as 14.
        const int tp = types[P - 1] % 100, ta = types[A - 1] % 100;
        float mx = (x[P - 1] + x[A - 1]) / 2, my = (y[P - 1] + y[A - 1]) / 2;
        if (tp == 14 && ta == 14) {
            float ix, iy;
            // Where the tangents meet, the merged point goes to their intersection rather than the
            // midpoint, which would cut the bend flatter.
            if (tangentLinesMeet(x, y, tx, ty, P, A, &ix, &iy)) {
                mx = ix;
                my = iy;
            }
            x[P - 1] = mx;
            y[P - 1] = my;
        } else if (same) {
            x[P - 1] = mx;
            y[P - 1] = my;
            if (tp == 15)
                types[P - 1] = 14;
        } else {
            // The merged point becomes a corner. A curve point, or a tangent point before a
            // corner, gives up its place to A; otherwise P stays where it is.
            if (tp == 14 || (tp == 15 && ta == 13)) {
                x[P - 1] = x[A - 1];
                y[P - 1] = y[A - 1];
            }
            types[P - 1] = 13;
        }
        // The corner type is set after the loop, since a later entry may still read this point's
        // type: entry 2 can mark the last point, which is then itself listed.
        if (toCorner)
            corners.push_back(P);
        // Keeps the contour closed: first must follow when last has moved.
        if (P == last) {
            x[first - 1] = x[P - 1];
            y[first - 1] = y[P - 1];
        }
        // Keeps the deletion list strictly rising, so a repeated entry is not deleted twice.
        if (doomed.empty() || doomed.back() < A)
            doomed.push_back(int16_t(A));
    }
    for (int p : corners)
        types[p - 1] = 13;
    const int nd = int(doomed.size());
    if (nd == 0) {
        *entries = 0;
        return 0;
    }
    if (deletepointlist(types, x, y, n, ncontours, starts, &nd, doomed.data()) != 0) {
        *status = 1;
        return 0;
    }
    // The caller gets back the deleted points in their old numbering, at most as many as it
    // listed, so list has room.
    std::copy(doomed.begin(), doomed.end(), list);
    *entries = nd;
    return 0;
}

} // namespace

int narrowfix1(int16_t *types, float *x, float *y, float *tx, float *ty, float *work, float *cdx,
               float *cdy, float *clen, int *n, const int32_t *starts, const int *ncontours,
               int *entries, int16_t *list, int *status)
{
    return narrowfix(false, types, x, y, tx, ty, work, cdx, cdy, clen, n, starts, ncontours,
                     entries, list, status);
}

int narrowfix2(int16_t *types, float *x, float *y, float *tx, float *ty, float *work, float *cdx,
               float *cdy, float *clen, int *n, const int32_t *starts, const int *ncontours,
               int *entries, int16_t *list, int *status)
{
    return narrowfix(true, types, x, y, tx, ty, work, cdx, cdy, clen, n, starts, ncontours,
                     entries, list, status);
}

namespace {

// The samples of one conic section: five pieces a segment, 102 segments,
// for each thread (the improver runs on worker threads).
constexpr int kSectionSegments = 102, kSectionSamples = 5 * kSectionSegments + 1;
thread_local float gSx[kConicArcMaxPoints], gSy[kConicArcMaxPoints], gStx[kConicArcMaxPoints],
    gSty[kConicArcMaxPoints], gSlen[kConicArcMaxPoints];
static_assert(kSectionSamples <= int(kConicArcMaxPoints));

// The tangent with which the run arrives at point j: its own at a curve
// point, the stored incoming one at a corner.
void arriving(const int16_t *types, const float *tx, const float *ty, const float *work, int j,
              float *ux, float *uy)
{
    // A corner at point 5 reads work[2] and work[3]; below point 3 the index would fall before the
    // array.
    if (types[j - 1] == 14 || j < 3) {
        *ux = tx[j - 1];
        *uy = ty[j - 1];
    } else {
        *ux = work[j - 3];
        *uy = work[j - 2];
    }
}

// Largest distance of the samples from the chord of the first and last.
float chordDeviation(int count, const float *sx, const float *sy)
{
    float len = 0, ux = 1, uy = 0;
    dirlen(&sx[0], &sy[0], &sx[count - 1], &sy[count - 1], &len, &ux, &uy);
    float dev = 0;
    // The cross product with the unit chord direction is the distance from the endless line, so a
    // sample beyond a chord end counts only its sideways offset.
    for (int k = 0; k < count; ++k)
        dev = std::max(dev, std::fabs(ux * (sy[k] - sy[0]) - uy * (sx[k] - sx[0])));
    return dev;
}

} // namespace

int fitconic_run(const int *first, int *last, int16_t *types, float *x, float *y, float *tx,
                 float *ty, float *work, float *cdx, float *cdy, float *clen, int *n,
                 const int *wstart, const int *wend, const float *tolerance, int *status)
{
    *status = 0;
    const float pi = 3.1415925f;
    if (*first < 1 || *last > *n || *last - *first < 2)
        return 0;
    int f = *first;
    // The window end follows the points a fit removes before it.
    int we = *wend;
    eachCurveRun(f, last, types, [&](int &s0, int &e0) {
        if (e0 <= *wstart || s0 >= we)
            return e0;
        if (splinetangents(&s0, &e0, &f, last, types, x, y, tx, ty, work, cdx, cdy, clen) != 0)
            return e0;
        int s = std::max(s0, *wstart);
        while (s < e0 && s < we) {
            if (s == *last)
                return 0;
            int sign = 0, e = s;
            float angle = 0;
            // Grows the section from s one segment at a time; turn is the signed angle between the
            // tangents at the segment's two ends.
            for (int k = s; k < e0 && k < we; ++k) {
                int sk = 0;
                biarcsense(k, types, x, y, tx, ty, work, cdx, cdy, clen, &sk);
                float ax = tx[k - 1], ay = ty[k - 1], bx, by;
                arriving(types, tx, ty, work, k + 1, &bx, &by);
                const float turn = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
                // A section keeps one sense of turning and its directions in
                // x and y, and stays short enough for its sample lists.
                if (k > s) {
                    if (sk * sign < 0 || cdy[k - 2] * cdy[k - 1] < 0 || cdx[k - 2] * cdx[k - 1] < 0
                        || k - s >= kSectionSegments)
                        break;
                }
                // Limits the total turn to 126 degrees, but takes the first segment whatever its
                // turn, so e ends up past s.
                if (std::fabs(angle + turn) > 0.7f * pi && k > s)
                    break;
                if (sign == 0)
                    sign = sk;
                angle += turn;
                e = k + 1;
            }
            const int old = e - s - 1;
            if (old >= 1) {
                const int count = 5 * (e - s) + 1;
                biarcsample2(x, y, tx, ty, cdx, cdy, clen, s, e, gSx, gSy, gStx, gSty, gSlen, 4);
                // The starting values fail the test below, so a fit that leaves them unset is not
                // accepted.
                float cx = 0, cy = 0, w = -1, dev = 1e30f;
                conicarcfit(&count, gSx, gSy, &cx, &cy, &w, tolerance, &dev);
                bool fitted = dev <= *tolerance && w >= 0;
                if (!fitted && chordDeviation(count, gSx, gSy) <= *tolerance) {
                    // A zero-weight arc is the chord itself.
                    fitted = true;
                    w = 0;
                }
                // More turn gets more inner points: 2 below 30 degrees, 3 below 90, else 4. A
                // straight section gets 1, or old + 1 when its tangents turn over 15 degrees,
                // which blocks the replacement.
                int fresh = 4;
                if (std::fabs(angle) < pi / 2)
                    fresh = 3;
                if (std::fabs(angle) < pi / 6)
                    fresh = 2;
                if (w == 0)
                    fresh = std::fabs(angle) > pi / 12 ? old + 1 : 1;
                if (fitted && fresh <= old) {
                    static const float params[4][4] = {
                        {0.5f}, {0.3f, 0.7f}, {0.2f, 0.5f, 0.8f}, {0.1f, 0.35f, 0.65f, 0.9f}};
                    const float ax = x[s - 1], ay = y[s - 1], bx = x[e - 1], by = y[e - 1];
                    const int diff = old - fresh;
                    // With 5 inner points and a turn of 60 degrees, fresh is 3 and the tail from e
                    // moves down by 2. Going upward reads each point before it is overwritten; the
                    // end points were saved first.
                    for (int m = e; m <= *n; ++m) {
                        types[m - 1 - diff] = types[m - 1];
                        x[m - 1 - diff] = x[m - 1];
                        y[m - 1 - diff] = y[m - 1];
                    }
                    for (int k = 0; k < fresh; ++k) {
                        float px, py;
                        conicpoint(&ax, &ay, &cx, &cy, &bx, &by, &w, &params[fresh - 1][k], &px,
                                   &py);
                        types[s + k] = 14;
                        x[s + k] = px;
                        y[s + k] = py;
                    }
                    *n -= diff;
                    *last -= diff;
                    e -= diff;
                    e0 -= diff;
                    we -= diff;
                    // The next section reads tangents and chords by the new numbers, so they must
                    // be rebuilt here.
                    splinetangents(&s0, &e0, &f, last, types, x, y, tx, ty, work, cdx, cdy, clen);
                }
            }
            s = std::max(e, s + 1);
        }
        return e0;
    });
    return 0;
}

int redistribute(const int *first, int *last, int *n, const int *capacity, int16_t *types,
                 float *x, float *y, float *tx, float *ty, float *work, float *cdx, float *cdy,
                 float *clen, const float *tau, const float *spacing, const float *minradius,
                 int *status)
{
    *status = 0;
    if (*first < 1 || *last > *n || *last - *first < 2 || *n > *capacity)
        return 0;
    const float full = 6.283185f;
    int f = *first;
    eachCurveRun(f, last, types, [&](int &s0, int &e0) {
        if (splinetangents(&s0, &e0, &f, last, types, x, y, tx, ty, work, cdx, cdy, clen) != 0)
            return e0;
        int a = s0, sign = 0;
        float sum = 0;
        // Hands over the stretch from a to b and returns its end, which may have moved. Stretches
        // without a turning sense are passed over.
        auto hand = [&](int b) {
            int end = b;
            if (sign != 0 && end > a)
                arcredistribute(first, last, n, capacity, &a, &end, &s0, &e0, &sign, types, x, y,
                                tx, ty, work, cdx, cdy, clen, tau, spacing, minradius, status);
            return end;
        };
        int k = s0;
        while (k < e0) {
            float r0, c0x, c0y, r1, c1x, c1y, phi = 0;
            int sense = 0;
            biarcsegment(&k, types, x, y, tx, ty, work, cdx, cdy, clen, &r0, &c0x, &c0y, &r1,
                         &c1x, &c1y, &sense, &phi);
            if (sense == 0)
                phi = 0;
            // The first segment sets the stretch's sense. A straight one sets 0, and the segment
            // after it then starts a new stretch.
            if (k == a)
                sign = sense;
            else if (sense == 0 || sense != sign || std::fabs(sum + phi) > full) {
                // Segment k is not consumed: it is measured again as the first of the next
                // stretch. The lower bound a + 1 guarantees progress.
                k = std::max(hand(k), a + 1);
                if (*status != 0)
                    return 0;
                a = k;
                sign = 0;
                sum = 0;
                continue;
            }
            sum += phi;
            ++k;
        }
        const int end = hand(e0);
        if (*status != 0)
            return 0;
        // The larger of the two ends keeps the search from entering this run again.
        return std::max(end, e0);
    });
    return 0;
}
