#include "stemcurvepairing.h"

#include "stemcurvefields.h"
#include "stemcurvemeasure.h"
#include "stemcurveruns.h"
#include "stemlistbuild.h"
#include "stemphases.h"
#include "stemservices.h"
#include "stemwidthsample.h"

#include <cmath>
#include <vector>

using namespace stemcurve;

namespace {

struct Side {
    int p0, p1, contour;
    double length, chord, ux, uy;
    int sign;
};

double dist(const StemPointTable *t, int i, int j)
{
    double d, ux, uy;
    stempairdist(&t->points.x[i], &t->points.y[i], &t->points.x[j], &t->points.y[j], &d, &ux, &uy);
    return d;
}

Side sideOf(const StemPointTable *t, int p0, int p1, int contour, double length)
{
    Side s{p0, p1, contour, length, 0, 0, 0, 0};
    stempairdist(&t->points.x[p0], &t->points.y[p0], &t->points.x[p1], &t->points.y[p1], &s.chord, &s.ux, &s.uy);
    s.sign = contour >= 0 && contour < t->contourCount && (t->contourFlags[contour] & 2) ? 1 : -1;
    return s;
}

// The sides of a list (pieces or straight segments), each worked out when
// first asked for: a side is met once per partner it is tried with, and the
// points do not move while pairs are made.
class SideTable {
public:
    SideTable(const StemPointTable *t, int count) : t_(t), sides_(size_t(count > 0 ? count : 0)), have_(sides_.size()) {}
    const Side &at(int i, int p0, int p1, int contour, double length)
    {
        if (i < 0 || size_t(i) >= sides_.size()) {
            spare_ = sideOf(t_, p0, p1, contour, length);
            return spare_;
        }
        if (!have_[size_t(i)]) {
            sides_[size_t(i)] = sideOf(t_, p0, p1, contour, length);
            have_[size_t(i)] = 1;
        }
        return sides_[size_t(i)];
    }

private:
    const StemPointTable *t_;
    std::vector<Side> sides_;
    std::vector<char> have_;
    Side spare_{};
};

// atan2(|cross|, |dot|) > bound without the arc tangent: the angle lies in
// 0 .. pi/2, where it grows with |cross| / |dot|.
bool angleAbove(double cross, double dot, double bound)
{
    const double c = std::fabs(cross), d = std::fabs(dot);
    if (!(bound < 1.5707963267948966))
        return std::atan2(c, d) > bound;
    // The tangent of the one bound of a pass, taken once.
    static double lastBound = 0, lastTan = 0;
    if (bound != lastBound) {
        lastBound = bound;
        lastTan = std::tan(bound);
    }
    return c > d * lastTan;
}

// The first geometric tests of a pair, which leave no trace in the
// constants and turn most pairs away, kept where the candidates are walked
// so that those pairs cost no call.
inline bool failsEarly(const StemWorkTable1 *w1, const Side &A, const Side &B)
{
    if (A.length == 0 || B.length == 0)
        return true;
    const double big = A.length > B.length ? A.length : B.length, small = A.length > B.length ? B.length : A.length;
    if (big / small > 2 * w1->constants[kRatio])
        return true;
    const double dot = A.ux * B.ux + A.uy * B.uy, cross = A.ux * B.uy - A.uy * B.ux;
    return angleAbove(cross, dot, w1->constants[kChordAngle]);
}

// True when a pair that failsEarly let through passes every other
// geometric test.
bool passes(const StemPointTable *t, StemWorkTable1 *w1, const Side &A, const Side &B, bool curveCurve)
{
    const double *x = t->points.x, *y = t->points.y;
    const double dot = A.ux * B.ux + A.uy * B.uy;
    const double limit = 0.66 * (A.length + B.length);
    w1->constants[kWidthLimit] = limit;
    const double U = (y[A.p0] - y[B.p0]) * B.ux - (x[A.p0] - x[B.p0]) * B.uy;
    const double S = (y[A.p1] - y[B.p0]) * B.ux - (x[A.p1] - x[B.p0]) * B.uy;
    const double W = (y[B.p0] - y[A.p0]) * A.ux - (x[B.p0] - x[A.p0]) * A.uy;
    const double V = (y[B.p1] - y[A.p0]) * A.ux - (x[B.p1] - x[A.p0]) * A.uy;
    if (curveCurve) {
        if ((U * S <= 0 && W * V <= 0) || (B.length >= A.length && U * S <= 0) || (A.length > B.length && W * V <= 0)
            || U * S == 0 || W * V == 0)
            return false;
    } else if (U * S <= 0 || W * V <= 0) {
        return false;
    }
    if ((U > -0.5 && U < 0.5) || (S > -0.5 && S < 0.5))
        return false;
    if (std::fabs(U) > limit && std::fabs(S) > limit && std::fabs(W) > limit && std::fabs(V) > limit)
        return false;
    if (A.contour == B.contour) {
        if (dot >= 0)
            return false;
    } else if ((A.sign == 1 && B.sign == 1) || (A.sign == -1 && B.sign == -1 && dot >= 0)
               || (A.sign * B.sign == -1 && dot <= 0)) {
        return false;
    }
    if (curveCurve ? (A.sign * W > 0 && A.sign * V > 0) : A.sign * W > 0)
        return false;
    // The other side's ends projected onto the side with the longer chord.
    const Side &base = A.chord > B.chord ? A : B;
    const Side &other = A.chord > B.chord ? B : A;
    auto proj = [&](int p) { return (x[p] - x[base.p0]) * base.ux + (y[p] - y[base.p0]) * base.uy; };
    double lo = proj(other.p0), hi = proj(other.p1);
    if (lo > hi) {
        const double s = lo;
        lo = hi;
        hi = s;
    }
    const double third = (hi - lo) / 3;
    w1->constants[kOverlapThird] = third;
    if (proj(base.p1) < 0) {
        const double s = lo;
        lo = -hi;
        hi = -s;
    }
    return !(hi < third || base.chord - lo < third);
}

// The recorded row: P1 = A0, P2 = A1, P3, P4 the ends of B paired with them.
void record(const StemPointTable *t, const StemRowList &rows, int r, const Side &A, int b0, int b1, int width)
{
    const int p[4] = {A.p0, A.p1, b0, b1};
    static const int kOrder[4] = {0, 2, 1, 3}; // slots 1, 3, 2, 4
    for (int k = 0; k < 4; ++k) {
        rows.p[k][r] = p[k];
        rows.c[2 * k][r] = t->points.x[p[kOrder[k]]];
        rows.c[2 * k + 1][r] = t->points.y[p[kOrder[k]]];
    }
    rows.width[r] = width;
}

template <typename Candidates>
int pairAll(StemPointTable *t, StemOneBased *copy, StemWorkTable1 *w1, bool curveCurve, SideTable &pieces,
            Candidates candidates)
{
    const int n = t->points.count;
    // The lists hold as many stems as the tables were made for.
    const int room = t->count > 0 && t->count < n ? t->count : n;
    int base = 0;
    for (int g = 0; g < t->groupCount && g < n; ++g) {
        const int count = piecesOfGroup(w1)[g];
        for (int a = base; a < base + count && a < pieceCount(w1); ++a) {
            if (pieceExcluded(w1)[a] || pieceUsed(w1)[a])
                continue;
            if (w1->constants[kMinLength] > pieceMeasure(w1, 7)[a]) {
                pieceExcluded(w1)[a] = 1;
                continue;
            }
            const Side A = pieces.at(a, pieceStart(w1)[a], pieceEnd(w1)[a], pieceContour(w1)[a], pieceMeasure(w1, 7)[a]);
            const int status = candidates(g, a, base, count, [&](const Side &B) -> int {
                if (failsEarly(w1, A, B) || !passes(t, w1, A, B, curveCurve))
                    return 0;
                int b0 = B.p0, b1 = B.p1;
                if (dist(t, A.p0, B.p0) > dist(t, A.p0, B.p1) || dist(t, A.p1, B.p1) > dist(t, A.p1, B.p0)) {
                    b0 = B.p1;
                    b1 = B.p0;
                }
                if (!copy->types)
                    return 0;
                int width = 0, crossings = 0;
                if (stempairwidth(copy, A.p0, A.p1, b0, b1, &width, &crossings) || crossings > 0)
                    return 0;
                int kind = 8;
                if (!curveCurve) {
                    const double tol = w1->constants[kAxisTolerance];
                    if (std::fabs(t->points.x[b1] - t->points.x[b0]) <= tol)
                        kind = 10;
                    else if (std::fabs(t->points.y[b1] - t->points.y[b0]) <= tol)
                        kind = 9;
                    else
                        kind = 11;
                }
                int &listCount = kind == 8 ? w1->count8 : kind == 9 ? w1->count9 : kind == 10 ? w1->count10 : w1->count11;
                if (listCount >= room)
                    return STEM_LIST_FULL;
                record(t, stemtab1_rows(w1, kind), listCount++, A, b0, b1, width);
                return 0;
            });
            if (status)
                return status;
        }
        base += count;
    }
    return 0;
}

} // namespace

int stempair_cc(StemPointTable *t, StemOneBased *copy, StemWorkTable1 *w1)
{
    w1->count8 = 0;
    SideTable pieces(t, pieceCount(w1));
    return pairAll(t, copy, w1, true, pieces, [&](int, int a, int base, int count, auto tryPair) {
        for (int b = a + 1; b < base + count && b < pieceCount(w1); ++b) {
            if (pieceExcluded(w1)[b] || pieceUsed(w1)[b])
                continue;
            if (w1->constants[kMinLength] > pieceMeasure(w1, 7)[b]) {
                pieceExcluded(w1)[b] = 1;
                continue;
            }
            const int s = tryPair(pieces.at(b, pieceStart(w1)[b], pieceEnd(w1)[b], pieceContour(w1)[b], pieceMeasure(w1, 7)[b]));
            if (s)
                return s;
        }
        return 0;
    });
}

int stempair_cl(StemPointTable *t, StemOneBased *copy, StemWorkTable1 *w1)
{
    w1->count9 = w1->count10 = w1->count11 = 0;
    // The segments of each group begin where those of the groups before end.
    int segBase[1] = {0};
    int lastGroup = -1;
    SideTable pieces(t, pieceCount(w1)), segs(t, segCount(w1));
    return pairAll(t, copy, w1, false, pieces, [&](int g, int, int, int, auto tryPair) {
        if (g != lastGroup) {
            segBase[0] = 0;
            for (int k = 0; k < g; ++k)
                segBase[0] += segsOfGroup(w1)[k];
            lastGroup = g;
        }
        const int from = segBase[0], to = from + segsOfGroup(w1)[g];
        for (int b = from; b < to && b < segCount(w1); ++b) {
            if (segExcluded(w1)[b] || segUsed(w1)[b])
                continue;
            if (w1->constants[kMinLength] > segMeasure(w1, 3)[b]) {
                segExcluded(w1)[b] = 1;
                continue;
            }
            const int s = tryPair(segs.at(b, segFirst(w1)[b], segSecond(w1)[b], segContour(w1)[b], segMeasure(w1, 3)[b]));
            if (s)
                return s;
        }
        return 0;
    });
}

namespace {

// The steps of one curve pass, the copy for the sampler taken once, after
// the tangents are final.
int curvePass(StemPointTable *t, StemWorkTable1 *w1, StemScratch *scratch, bool cc, bool cl)
{
    if (!scratch || !scratch->a[0] || scratch->size < t->points.count)
        return 0;
    stemruntangents(t, scratch);
    stemcurvepieces(t, w1);
    if (cl)
        stemlinesegs(t, w1);
    stempiecemeasure(t, scratch, w1);
    if (cl)
        stemsegmeasure(t, w1);
    StemOneBased copy;
    int status = stemonebased_make(t, scratch, &copy);
    if (status == STEM_COPY_TOO_BIG)
        status = STEM_LIST_FULL;
    if (!status && cc)
        status = stempair_cc(t, &copy, w1);
    if (!status && cl)
        status = stempair_cl(t, &copy, w1);
    stemonebased_free(&copy);
    return status;
}

} // namespace

int stemcurves_all(StemPointTable *t, StemWorkTable1 *w1, StemParams *, StemScratch *scratch)
{
    return curvePass(t, w1, scratch, true, true);
}

int stemcurves_cc(StemPointTable *t, StemWorkTable1 *w1, StemParams *, StemScratch *scratch)
{
    return curvePass(t, w1, scratch, true, false);
}

int stemcurves_cl(StemPointTable *t, StemWorkTable1 *w1, StemParams *, StemScratch *scratch)
{
    return curvePass(t, w1, scratch, false, true);
}
