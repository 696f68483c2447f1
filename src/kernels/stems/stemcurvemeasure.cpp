/*
 * Turns the index lists of curve pieces and straight segments into the numbers the pairing
 * compares. For a piece, the tangents are solved into the scratch first, then each step between
 * neighbouring points is fitted with two arcs whose lengths add up to the piece's arc length. A
 * segment needs only its chord. Results go to the measure arrays of the work table under the
 * item's own index, and both passes reset the excluded and used marks, so they belong after the
 * lists are built and before any pairing.
 */
#include "stemcurvemeasure.h"

#include "edgegeometry.h"
#include "stemcurvefields.h"
#include "stemcurveruns.h"
#include "stemgeometry.h"
#include "stemservices.h"

#include <cmath>

using namespace stemcurve;

namespace {

bool isCorner(const StemPointTable *t, int p) { return (t->points.flags[p] & kStemCornerPoint) != 0; }

// A vertical direction has no finite slope, so a fixed value stands in for the division by nought;
// it is the same whether uy points up or down.
double slopeOf(double ux, double uy) { return ux == 0 ? 57.29 : uy / ux; }

// acos of a value that rounding may have pushed past one.
double safeAcos(double v) { return std::acos(v < -1 ? -1 : v > 1 ? 1 : v); }

} // namespace

// Expects angles as atan2 gives them, within one turn of each other. For a = 3 and b = -3 the
// plain difference 6 exceeds pi, so b becomes 3.283 and the result is -0.283, the short way round.
double anglediff_d(double a, double b)
{
    const double pi = 3.141592654, twoPi = 6.283185307;
    if (std::fabs(a - b) > pi) {
        if (b < 0)
            b += twoPi;
        if (a < 0)
            a += twoPi;
    }
    const double d = a - b;
    // Folds at most one turn, which is enough for inputs within -pi .. pi.
    return d > pi ? d - twoPi : d < -pi ? d + twoPi : d;
}

namespace {

// segbiarc on the chord i -> j given by its length c and unit direction.
int chordbiarc(const StemPointTable *t, const StemScratch *scratch, int i, int j, double c, double ux, double uy,
               double *jx, double *jy, double *r1, double *c1x, double *c1y, double *c2x, double *c2y, double *r2)
{
    const double *x = t->points.x, *y = t->points.y;
    const double *tx = scratch->a[0], *ty = scratch->a[1], *cf = scratch->a[2];
    double tjx = tx[j], tjy = ty[j];
    // At a corner the end tangent comes from cf, in the two slots before j, instead of tx and ty;
    // a corner at index 0 or 1 has no such slots and keeps the plain tangent.
    if (isCorner(t, j) && j - 2 >= 0) {
        tjx = cf[j - 2];
        tjy = cf[j - 1];
    }
    double s1, s2, k1, k2;
    const int sense = sidetest_d(ux, uy, tx[i], ty[i], tjx, tjy, &s1, &s2, &k1, &k2);
    if (sense == 1007)
        return 1007;
    // The chord is split into p and q, in the shares s1 * (1 - k2) and s2 * (1 - k1) of h. With s1
    // = s2 and k1 = k2 each gets c / 2. A share that vanishes in single precision leaves no second
    // arc, hence the 1007 returns.
    const double h = s1 * (1 - k2) + s2 * (1 - k1);
    if (float(h) == 0)
        return 1007;
    const double q = c * s2 * (1 - k1) / h;
    if (float(q) == 0)
        return 1007;
    const double p = c - q;
    if (float(p) == 0)
        return 1007;
    *r1 = p / s1;
    *r2 = q / s2;
    // The sign must be set before the centres are worked out: a negative radius puts the centre to
    // the right of the tangent. The joint is then the point of the first circle where its tangent
    // runs parallel to the chord.
    if (sense == 2021) {
        *r1 = -*r1;
        *r2 = -*r2;
    }
    *c1x = x[i] - *r1 * ty[i];
    *c1y = y[i] + *r1 * tx[i];
    *c2x = x[j] - *r2 * ty[j];
    *c2y = y[j] + *r2 * tx[j];
    *jx = *c1x + *r1 * uy;
    *jy = *c1y - *r1 * ux;
    return 0;
}

} // namespace

int segbiarc(const StemPointTable *t, const StemScratch *scratch, int i, int j, double *jx, double *jy,
             double *r1, double *c1x, double *c1y, double *c2x, double *c2y, double *r2)
{
    const double *x = t->points.x, *y = t->points.y;
    double c, ux, uy;
    dlinefit(&x[i], &y[i], &x[j], &y[j], &c, &ux, &uy);
    return chordbiarc(t, scratch, i, j, c, ux, uy, jx, jy, r1, c1x, c1y, c2x, c2y, r2);
}

int stempiecemeasure(StemPointTable *t, StemScratch *scratch, StemWorkTable1 *w1, bool turns)
{
    const double *x = t->points.x, *y = t->points.y;
    const int n = t->points.count;
    for (int p = 0; p < pieceCount(w1); ++p) {
        const int a = pieceStart(w1)[p], b = pieceEnd(w1)[p], c = pieceContour(w1)[p];
        pieceExcluded(w1)[p] = 0;
        pieceUsed(w1)[p] = 0;
        // Only pieces running forwards through the point arrays can be measured; any other is
        // excluded and its measures keep whatever they held.
        if (a < 0 || b >= n || b <= a) {
            pieceExcluded(w1)[p] = 1;
            continue;
        }
        double len, ux, uy;
        stempairdist(&x[a], &y[a], &x[b], &y[b], &len, &ux, &uy);
        pieceMeasure(w1, 0)[p] = ux;
        pieceMeasure(w1, 1)[p] = uy;
        pieceMeasure(w1, 2)[p] = slopeOf(ux, uy);
        int first = 0, last = 0;
        contour_bounds(t->contourEnds, c, &first, &last);
        // Has to run before the scratch is read below, and again for each piece, since the
        // tangents depend on the piece and its contour's bounds.
        piecetangents(t, a, b, first, last, scratch);
        const double *tx = scratch->a[0], *ty = scratch->a[1], *cf = scratch->a[2];
        double ex = tx[b], ey = ty[b];
        if (isCorner(t, b) && b - 2 >= 0) {
            ex = cf[b - 2];
            ey = cf[b - 1];
        }
        pieceMeasure(w1, 3)[p] = tx[a];
        pieceMeasure(w1, 4)[p] = ex;
        pieceMeasure(w1, 5)[p] = ty[a];
        pieceMeasure(w1, 6)[p] = ey;
        // Start minus end, so a piece turning left from angle 0 to pi / 2 gives -1.57; measure 9
        // drops the sign.
        const double turn = turns ? anglediff_d(std::atan2(ty[a], tx[a]), std::atan2(ey, ex)) : 0;
        if (turns)
            pieceMeasure(w1, 8)[p] = turn;
        // The solve leaves every chord's unit direction and length, as
        // dlinefit gives them, in the scratch; a chord at a corner is taken
        // straight whatever its biarc (four in five of them).
        const double *cdx = scratch->a[3], *cdy = scratch->a[4], *clen = scratch->a[5];
        double arc = 0;
        for (int l = a; l < b; ++l) {
            double jx, jy, r1, c1x, c1y, c2x, c2y, r2;
            if (isCorner(t, l) || isCorner(t, l + 1)
                || chordbiarc(t, scratch, l, l + 1, clen[l], cdx[l], cdy[l], &jx, &jy, &r1, &c1x, &c1y, &c2x, &c2y,
                              &r2)
                    == 1007) {
                // stempairdist's length alone: its unit vector is not wanted.
                const double vx = float(x[l + 1]) - float(x[l]), vy = float(y[l + 1]) - float(y[l]);
                const double d = std::sqrt(vx * vx + vy * vy);
                // A step shorter than 0.1 adds nothing, the same floor the pairing's own distance
                // uses.
                arc += d >= 0.1 ? d : 0;
            } else if (r1 != 0 && r2 != 0) {
                const double d1 = (x[l] - jx) * (x[l] - jx) + (y[l] - jy) * (y[l] - jy);
                const double d2 = (x[l + 1] - jx) * (x[l + 1] - jx) + (y[l + 1] - jy) * (y[l + 1] - jy);
                // The angle of an arc from its chord by the cosine rule: with radius 100 and a
                // squared chord of 20000, acos(1 - 1) is pi / 2 and the arc is 157.08.
                const double th1 = safeAcos(1 - d1 / (2 * r1 * r1)), th2 = safeAcos(1 - d2 / (2 * r2 * r2));
                arc += std::fabs(r1 * th1) + std::fabs(r2 * th2);
            }
        }
        // Catches a piece of no length as well as a NaN or infinite sum, so the division for the
        // curvature below has a finite, nonzero arc. The minimum length is not tested here; the
        // pairing does that for pieces.
        if (!(arc != 0) || !std::isfinite(arc)) {
            pieceExcluded(w1)[p] = 1;
            pieceMeasure(w1, 7)[p] = 0;
            if (turns)
                pieceMeasure(w1, 9)[p] = 0;
            continue;
        }
        pieceMeasure(w1, 7)[p] = arc;
        if (turns)
            pieceMeasure(w1, 9)[p] = std::fabs(turn / arc);
    }
    stemkeptruns_clear();
    return 0;
}

// Unlike the pieces, segments are held against the minimum length here already. A short one still
// gets its measures and is only marked; one exactly at the minimum stays usable.
int stemsegmeasure(StemPointTable *t, StemWorkTable1 *w1)
{
    const double *x = t->points.x, *y = t->points.y;
    for (int s = 0; s < segCount(w1); ++s) {
        const int a = segFirst(w1)[s], b = segSecond(w1)[s];
        segExcluded(w1)[s] = 0;
        segUsed(w1)[s] = 0;
        double len, ux, uy;
        stempairdist(&x[a], &y[a], &x[b], &y[b], &len, &ux, &uy);
        segMeasure(w1, 0)[s] = ux;
        segMeasure(w1, 1)[s] = uy;
        segMeasure(w1, 2)[s] = slopeOf(ux, uy);
        segMeasure(w1, 3)[s] = std::fabs(len);
        if (w1->constants[kMinLength] > std::fabs(len))
            segExcluded(w1)[s] = 1;
    }
    return 0;
}
