/*
 * Pairs the contours of one outline with those of another by comparing size, shape and position.
 * Point types are cut into contour ranges, the ranges give a feature record and neighbour lists
 * per contour, afclass turns two such sets into a score table with a first choice per contour, and
 * afassign removes double choices and choices that break the neighbour order. The steps must run
 * in that order for both outlines, because afassign reads the box diagonals that afclass keeps in
 * keptDiagonal. afassign also zeroes scores as it rejects pairs, so the table serves one
 * assignment only. Static buffers and the shared work area rule out concurrent use.
 */
#include "contourident.h"

#include "pointarrays.h"
#include "rungeometry.h"
#include "rwbcontours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

int afOutlineKind = 1;
// The code here reads only the first two columns, and the total is divided by the sum of the
// weights, so only their ratios within a column matter.
float afWeights[7][4] = {{0.1f, 0.1f, 0.1f, 0.1f}, {3.0f, 3.0f, 0.5f, 0.5f},
                         {0.5f, 0.0f, 1.5f, 4.0f}, {1.0f, 1.0f, 1.5f, 3.0f},
                         {2.5f, 3.0f, 1.5f, 1.0f}, {0.5f, 0.0f, 2.0f, 1.0f},
                         {2.5f, 3.0f, 3.0f, 0.5f}};

namespace {

constexpr bool kTrace = false;
// Serves two scales: the least sum of centroid distances in afclass, and the least centroid
// distance in percent of the diagonal in afassign.
constexpr float kSmall = 0.001f;
// A pair whose position score falls below this is ruled out, however well its shape agrees.
constexpr float kPositionCutoff = 50;
// Candidates more than this many points behind the best total are dropped: with a best of 90,
// those under 57.
constexpr float kDropMargin = 33;
constexpr int kPasses = 3;
constexpr double kTwoPi = 2 * std::numbers::pi;

AfWorkArea work;
// The outlines' box diagonals, kept by afclass for afassign.
float keptDiagonal[2] = {0, 0};
// Copies of one contour for the moments, so that the caller's points are
// never shifted and shifted back through rounding.
std::vector<int16_t> momentTypes;
// Kept between calls so that the storage is reused; each af_moments call overwrites them.
std::vector<float> momentX, momentY;

// Takes the 1-based record and entry numbers of the header and does no range check.
float &feature(AfFeatures *f, int record, int entry)
{
    return f->f[record - 1][entry - 1];
}
float feature(const AfFeatures *f, int record, int entry)
{
    return f->f[record - 1][entry - 1];
}
float &score(AfScores *s, int criterion, int j, int i)
{
    return s->s[criterion - 1][j - 1][i - 1];
}

// Scans the whole row instead of stopping at the first 0, so a list that fills all 64 places, and
// so has no closing 0, is counted correctly too.
int listLength(const AfRelations *rel, int contour, int kind)
{
    int n = 0;
    for (int k = 0; k < kAfMaxContours; ++k)
        n += rel->list[contour - 1][kind - 1][k] != 0;
    return n;
}

void outlineBox(const AfRanges *r, int n, const float *x, const float *y, float *diagonal,
                float box[4])
{
    // The start values presume coordinates within 0..15000. An outline without points keeps them,
    // and then does not widen the joint box that afclass forms by minimum and maximum.
    float xmin = 15000, ymin = 15000, xmax = 0, ymax = 0;
    for (int c = 0; c < n; ++c) {
        for (int p = r->first[c]; p <= r->last[c] && p >= 1; ++p) {
            xmin = std::min(xmin, x[p - 1]);
            xmax = std::max(xmax, x[p - 1]);
            ymin = std::min(ymin, y[p - 1]);
            ymax = std::max(ymax, y[p - 1]);
        }
    }
    *diagonal = std::hypot(xmax - xmin, ymax - ymin);
    box[0] = xmin, box[1] = ymin, box[2] = xmax, box[3] = ymax;
}

// Folds an angle into -0.25..0.25 turns so that an axis and its opposite direction count as the
// same: 20 and 200 degrees (0.056 and 0.556 turns) both give 0.056.
float axisTurns(float angle)
{
    float t = float(angle / kTwoPi);
    if (t > 0.75f)
        t -= 1;
    else if (t > 0.25f)
        t -= 0.5f;
    return t;
}

// Near 1 when both principal moments are alike and the axis direction means little, near 0 for a
// long thin shape; 0 also stands for a record without moments.
float momentRatio(const AfFeatures *f, int c)
{
    const float larger = feature(f, c, 5);
    return larger != 0 ? feature(f, c, 6) / larger : 0;
}

// The candidate with the largest total above 0, the smaller on equal
// totals; 0 when none is left.
int bestCandidate(AfScores *scores, int i, int nb, float *bestTotal)
{
    int best = 0;
    *bestTotal = 0;
    for (int j = 1; j <= nb; ++j) {
        // The strict comparison makes the smaller number win a tie and keeps a pair with total 0
        // from being chosen, which is how rejected pairs are excluded.
        if (score(scores, 1, j, i) > *bestTotal) {
            *bestTotal = score(scores, 1, j, i);
            best = j;
        }
    }
    return best;
}

// Of two contours that hold the same partner the one with the lower total
// gives it up, the earlier one on equal totals.
void resolveDuplicates(int n, int32_t *w, AfScores *scores)
{
    // Entries of 0 mean no partner and never clash. Clearing the loser's score as well keeps
    // bestCandidate from offering it the same partner again.
    for (int i = 1; i <= n - 1; ++i) {
        if (w[i - 1] == 0)
            continue;
        for (int j = i + 1; j <= n; ++j) {
            if (w[j - 1] != w[i - 1])
                continue;
            // On equal totals contour i, the earlier one, keeps the partner, and the scan goes on
            // because later contours may hold it too.
            if (score(scores, 1, w[i - 1], i) >= score(scores, 1, w[j - 1], j)) {
                score(scores, 1, w[j - 1], j) = 0;
                w[j - 1] = 0;
            } else {
                score(scores, 1, w[i - 1], i) = 0;
                w[i - 1] = 0;
                // Contour i has nothing left to defend; the remaining holders meet when j's turn
                // comes as i.
                break;
            }
        }
    }
}

} // namespace

AfWorkArea *afWorkArea()
{
    return &work;
}

// The added 0.5 keeps the result above zero: equal points give about 0.707, and a distance of 3 by
// 4 gives about 5.05.
int af_pointdist(const float *x1, const float *y1, const float *x2, const float *y2, float *d)
{
    const float dx = *x2 - *x1, dy = *y2 - *y1;
    *d = std::sqrt(dx * dx + dy * dy + 0.5f);
    return 0;
}

int af_direction(const float *x1, const float *y1, const float *x2, const float *y2,
                 int16_t *direction)
{
    const float dx = *x2 - *x1, dy = *y2 - *y1;
    // Vertical and coincident points are settled first, since the quotient below would divide by
    // zero.
    if (dx == 0) {
        *direction = dy > 0 ? 90 : 270;
        return 0;
    }
    const double a = std::atan(std::fabs(dy) / std::fabs(dx)) * 180 / std::numbers::pi;
    // The arctangent covers only 0..90 degrees, so the signs pick the quadrant: dx = -1, dy = 1
    // gives 180 - 45 = 135, and dx = 1, dy = -1 gives -45, wrapped to 315 below.
    const double v = dx > 0 ? (dy > 0 ? a : -a) : (dy > 0 ? 180 - a : 180 + a);
    int d = int(std::lround(v));
    if (d < 0)
        d += 360;
    *direction = int16_t(d);
    return 0;
}

int af_ranges(const int16_t *types, const int32_t *npoints, AfRanges *ranges, int32_t *ncontours,
              int16_t *status, int16_t *errkind)
{
    std::memset(ranges, 0, sizeof *ranges);
    *ncontours = 0;
    *status = 0;
    *errkind = 0;
    for (int p = 1; p <= *npoints; ++p) {
        if (types[p - 1] != 12)
            continue;
        // The count is raised before the test, so on overflow it comes back as 65 and must not be
        // used as a valid number of ranges.
        if (++*ncontours > kAfMaxContours) {
            *status = 1010;
            *errkind = 2;
            return 0;
        }
        // A start also ends the contour before it: with 10 points and starts at 1 and 6 the ranges
        // are 1..5 and 6..10.
        ranges->first[*ncontours - 1] = int16_t(p);
        if (*ncontours > 1)
            ranges->last[*ncontours - 2] = int16_t(p - 1);
    }
    if (*ncontours > 0)
        ranges->last[*ncontours - 1] = int16_t(*npoints);
    return 0;
}

// Works on shifted copies, brings them to one orientation and lets polymoments integrate over the
// edges. The results are written only on success, so the caller must test the status first.
int af_moments(const int32_t *n, const int16_t *types, const float *x, const float *y,
               const float *cx0, const float *cy0, float *area, float *cx, float *cy,
               float *angle, float *imax, float *imin, int32_t *status)
{
    const int m = *n;
    *status = 0;
    if (m < 2) {
        *status = 2;
        return 0;
    }
    momentTypes.assign(types, types + m);
    momentX.resize(size_t(m) + 1);
    momentY.resize(size_t(m) + 1);
    for (int k = 0; k < m; ++k) {
        // Coordinates relative to the given centre stay small, which limits the loss of float
        // precision in the products of the moments; the centroid is shifted back at the end.
        momentX[k] = x[k] - *cx0;
        momentY[k] = y[k] - *cy0;
    }
    const int first = 1, last = m;
    float sense = 0;
    int senseStatus = 0;
    contoursense(momentTypes.data(), momentX.data(), momentY.data(), &first, &last, &sense,
                 &senseStatus);
    if (senseStatus != 0) {
        *status = senseStatus;
        return 0;
    }
    // With one orientation for all contours, the areas of differently drawn outlines can be
    // compared and summed.
    if (sense < 0)
        reversecontour(&first, &last, momentTypes.data(), momentX.data(), momentY.data());
    // The closing point repeats the first, so m points bound m - 1 edges.
    const int edges = m - 1;
    int flag = 0;
    float a = 0, mx = 0, my = 0, phi = 0, i1 = 0, i2 = 0;
    polymoments(&edges, momentX.data(), momentY.data(), &a, &mx, &my, &phi, &i1, &i2, &flag);
    if (flag != 0) {
        *status = 1;
        return 0;
    }
    *area = a;
    *cx = mx + *cx0;
    *cy = my + *cy0;
    *angle = phi;
    *imax = std::max(i1, i2);
    *imin = std::min(i1, i2);
    return 0;
}

// Works in two rounds, because area shares and neighbour lists need the areas and centroids of all
// contours. On an error it returns before the lists are touched, with the features only partly
// filled.
int af_features(const int16_t *types, const float *x, const float *y, const int32_t *ncontours,
                const AfRanges *ranges, AfFeatures *features, AfRelations *relations,
                int16_t *status, int16_t *errkind)
{
    *status = 0;
    *errkind = 0;
    const int n = std::min<int>(*ncontours, kAfMaxContours);
    std::memset(features, 0, sizeof *features);
    for (int i = 1; i <= n; ++i) {
        const int first = ranges->first[i - 1], last = ranges->last[i - 1];
        const int m = last - first + 1;
        if (first < 1 || m < 1) {
            *status = 1024;
            *errkind = 2;
            return 0;
        }
        const float *xs = x + first - 1, *ys = y + first - 1;
        const float xmin = *std::min_element(xs, xs + m), xmax = *std::max_element(xs, xs + m);
        const float ymin = *std::min_element(ys, ys + m), ymax = *std::max_element(ys, ys + m);
        const float w = xmax - xmin, h = ymax - ymin;
        feature(features, i, 9) = w;
        feature(features, i, 10) = h;
        // Runs from above -1 for flat boxes through 0 for a square to 1 for upright ones: 100 wide
        // by 200 high gives 0.5, 200 by 100 gives -0.5. A box without extent gives 0, avoiding a
        // division by zero.
        feature(features, i, 7) = h >= w ? (h > 0 ? 1 - w / h : 0) : h / w - 1;
        const float bx = (xmin + xmax) / 2, by = (ymin + ymax) / 2;
        float area = 0, cx = 0, cy = 0, phi = 0, i1 = 0, i2 = 0;
        int32_t ms = 0;
        af_moments(&m, types + first - 1, xs, ys, &bx, &by, &area, &cx, &cy, &phi, &i1, &i2, &ms);
        if (ms != 0) {
            *status = ms == 1 ? 1023 : 1024;
            *errkind = 2;
            return 0;
        }
        // Turns the axis by a quarter and brings the angle back by one full turn where it leaves
        // 0..2 pi.
        double turned = phi + std::numbers::pi / 2;
        if (turned < 0)
            turned += kTwoPi;
        else if (turned > kTwoPi)
            turned -= kTwoPi;
        feature(features, i, 1) = area;
        feature(features, i, 2) = cx;
        feature(features, i, 3) = cy;
        feature(features, i, 4) = float(turned);
        feature(features, i, 5) = i1;
        feature(features, i, 6) = i2;
    }
    double total = 0;
    // Shares do not depend on the drawing's scale: areas of 30 and 10 become 75 and 25 percent.
    for (int i = 1; i <= n; ++i)
        total += feature(features, i, 1);
    for (int i = 1; i <= n; ++i)
        feature(features, i, 8) = total != 0 ? float(feature(features, i, 1) / total * 100) : 0;

    std::memset(relations->list, 0, sizeof relations->list[0] * size_t(std::max(n, 0)));
    for (int i = 1; i <= n; ++i) {
        // Each contour's sums start afresh; carried over they would weigh
        // a contour's position by the contours numbered before it.
        // sums: below, above or level, left, right or level, as the kinds.
        double sums[4] = {0, 0, 0, 0};
        int counts[4] = {0, 0, 0, 0};
        // Centroid y comes first, so axis 0 fills the below and above kinds and axis 1 the left
        // and right kinds.
        const float ci[2] = {feature(features, i, 3), feature(features, i, 2)};
        for (int j = 1; j <= n; ++j) {
            const float cj[2] = {feature(features, j, 3), feature(features, j, 2)};
            for (int axis = 0; axis < 2; ++axis) {
                // Level centroids go to the second kind of an axis. That includes the contour
                // itself, which thus appears in its own lists 2 and 4 with distance 0; the extra
                // entry cancels out when afclass compares list lengths.
                const int kind = 2 * axis + (ci[axis] > cj[axis] ? 0 : 1);
                relations->list[i - 1][kind][counts[kind]++] = int16_t(j);
                sums[kind] += std::fabs(ci[axis] - cj[axis]);
            }
        }
        for (int kind = 0; kind < 4; ++kind)
            feature(features, i, 11 + kind) = float(sums[kind]);
    }
    return 0;
}

// Fills one column of the score table per contour of the first outline. Criteria 2 to 7 are scores
// where 100 means full agreement, and criterion 1 is their weighted mean.
int afclass(const AfFeatures *f1, const AfFeatures *f2, const AfRanges *r1, const AfRanges *r2,
            const int32_t *n1, const int32_t *n2, const float *x1, const float *y1,
            const float *x2, const float *y2, const AfRelations *rel1, const AfRelations *rel2,
            AfScores *scores, int32_t *assignment, int16_t *status)
{
    *status = 0;
    const int na = std::min<int>(*n1, kAfMaxContours), nb = std::min<int>(*n2, kAfMaxContours);
    float d1 = 0, d2 = 0, b1[4], b2[4];
    outlineBox(r1, na, x1, y1, &d1, b1);
    outlineBox(r2, nb, x2, y2, &d2, b2);
    keptDiagonal[0] = d1;
    keptDiagonal[1] = d2;
    // The diagonal of the box around both outlines scales the centroid distances, so both outlines
    // must lie in the same coordinate system.
    const float union_ = std::hypot(std::max(b1[2], b2[2]) - std::min(b1[0], b2[0]),
                                    std::max(b1[3], b2[3]) - std::min(b1[1], b2[1]));
    const int column = afOutlineKind == 2 ? 1 : 0;
    if (kTrace)
        printf("afclass ====>");
    for (int i = 1; i <= na; ++i) {
        const float qi = momentRatio(f1, i);
        float w[8] = {0, 0};
        float sum = 0;
        for (int k = 2; k <= 7; ++k) {
            // The axis weight shrinks as the moments become alike: with a weight of 2.5 and a
            // ratio of 0.9 only 0.25 remains, since a nearly round contour has no reliable axis.
            w[k] = afWeights[k - 1][column];
            if (k == 5)
                w[k] *= 1 - qi;
            sum += w[k];
        }
        const int ibelow = listLength(rel1, i, 1), iabove = listLength(rel1, i, 2);
        const int ileft = listLength(rel1, i, 3), iright = listLength(rel1, i, 4);
        float v = feature(f1, i, 11) + feature(f1, i, 12);
        float h = feature(f1, i, 13) + feature(f1, i, 14);
        // v and h become the vertical and horizontal shares of the neighbour distances. A lone
        // contour has no distances; both stay 0 and its position score is 100.
        if (v + h > kSmall) {
            const float vh = v + h;
            v /= vh;
            h /= vh;
        } else {
            v = h = 0;
        }
        for (int j = 1; j <= nb; ++j) {
            const float dist = std::hypot(feature(f1, i, 2) - feature(f2, j, 2),
                                          feature(f1, i, 3) - feature(f2, j, 3));
            score(scores, 2, j, i) = union_ > 0 ? 100 - 100 * dist / union_ : 100;
            score(scores, 3, j, i) = 100 - std::fabs(feature(f1, i, 8) - feature(f2, j, 8));
            // The shape values differ by less than 2 in the usual case, hence the factor 50: an
            // upright 0.5 against a flat -0.5 scores 50.
            score(scores, 4, j, i) = 100 - 50 * std::fabs(feature(f1, i, 7) - feature(f2, j, 7));
            score(scores, 5, j, i) =
                100 - 100 * std::fabs(axisTurns(feature(f1, i, 4)) - axisTurns(feature(f2, j, 4)));
            score(scores, 6, j, i) = 100 - 100 * std::fabs(qi - momentRatio(f2, j));
            const int a = std::abs(ibelow - listLength(rel2, j, 1)) +
                          std::abs(iabove - listLength(rel2, j, 2));
            const int b = std::abs(ileft - listLength(rel2, j, 3)) +
                          std::abs(iright - listLength(rel2, j, 4));
            // Differences in the neighbour counts weigh more along the axis in which the contours
            // are spread: a = 2, b = 0, v = 0.75 and nb = 2 give 100 - 100 * 1.5 / 3 / 2 = 75.
            score(scores, 7, j, i) = 100 - 100 * (a * v + b * h) / 3 / float(nb);
            // Zeroing all the criteria makes the total 0, which bestCandidate never picks.
            if (score(scores, 7, j, i) < kPositionCutoff)
                for (int k = 2; k <= 7; ++k)
                    score(scores, k, j, i) = 0;
            float total = 0;
            for (int k = 2; k <= 7; ++k)
                total += w[k] * score(scores, k, j, i);
            score(scores, 1, j, i) = sum > 0 ? total / sum : 0;
        }
        float bestTotal = 0;
        const int best = bestCandidate(scores, i, nb, &bestTotal);
        if (kTrace) {
            static const char *const lines[] = {
                "Abstand zur Kontur %d in Prozent: %f \n",
                "Flaechenverh. zur Kontur %d in Prozent: %f \n",
                "Kantenverh. zur Kontur %d in Prozent: %f \n",
                "Vergl. der Nebenachsen zur Kontur %d in Prozent: %f \n",
                "Vergl. der Traegheitsm zur Kontur %d in Prozent: %f \n",
                "Lagekriterium zur Kontur %d in Prozent: %f \n",
                "Gesamtbewertung zur Kontur %d : %f \n"};
            printf("===== ZR-Kontur: %d\n", i);
            for (int k = 0; k < 7; ++k)
                for (int j = 1; j <= nb; ++j)
                    printf(lines[k], j, double(score(scores, k < 6 ? k + 2 : 1, j, i)));
            printf("ZR-Kontur %d wird SMF-Kontur %d zugeordnet\n", i, best);
        }
        if (best)
            assignment[i - 1] = best;
        // Runs after the choice, so that afassign cannot later fall back on a much poorer partner.
        for (int j = 1; j <= nb; ++j)
            if (score(scores, 1, j, i) < bestTotal - kDropMargin)
                score(scores, 1, j, i) = 0;
    }
    if (kTrace)
        printf("afclass <====");
    return 0;
}

// Treats the contours as a ring and compares the step from each contour to the next with the step
// between their partners. A contour that fits neither neighbour moves to its next best candidate,
// for a few passes. Needs the scores, assignment and diagonals of a preceding afclass call.
int afassign(AfFeatures *f1, AfFeatures *f2, const int32_t *n1, const int32_t *n2,
             AfScores *scores, int32_t *assignment, int16_t *status, int16_t *errkind)
{
    *status = 0;
    *errkind = 0;
    const int n = *n1;
    // One record beyond the contours is needed for the copy of the first that closes the ring.
    if (n + 1 > kAfMaxContours) {
        *status = 1040;
        *errkind = 2;
        return 0;
    }
    if (n < 1)
        return 0;
    const int nb = std::min<int>(*n2, kAfMaxContours);
    // For kind 2 the limits cannot fail: the ratio of two positive distances exceeds 0 and a turn
    // is at most 180, so only missing partners or vanishing distances make a relation bad.
    const float ratioTolerance = afOutlineKind == 2 ? 1.0f : 0.5f;
    const int angleTolerance = afOutlineKind == 2 ? 360 : 45;

    // The working copy loses the partners of duplicates during the passes, while assignment still
    // remembers them until a new candidate is set.
    int32_t w[kAfMaxContours + 1];
    std::copy(assignment, assignment + n, w);
    std::memcpy(f1->f[n], f1->f[0], sizeof f1->f[0]);
    // Record n + 1 of the second outline is a spare only past its own
    // contours; a real contour there keeps its features.
    if (assignment[0] >= 1 && assignment[0] <= nb && n + 1 > nb)
        std::memcpy(f2->f[n], f2->f[assignment[0] - 1], sizeof f2->f[0]);
    assignment[n] = assignment[0];
    w[n] = assignment[0];

    const float diag1 = keptDiagonal[0], diag2 = keptDiagonal[1];
    auto centroidDistance = [](const AfFeatures *f, int a, int b, float diagonal) {
        float d = 0;
        af_pointdist(&f->f[a - 1][1], &f->f[a - 1][2], &f->f[b - 1][1], &f->f[b - 1][2], &d);
        // Percent of the outline's own diagonal, so outlines of different size compare; without a
        // diagonal the distance counts as 0.
        return diagonal > 0 ? d * 100 / diagonal : 0.0f;
    };
    auto direction = [](const AfFeatures *f, int a, int b) {
        int16_t d = 0;
        af_direction(&f->f[a - 1][1], &f->f[a - 1][2], &f->f[b - 1][1], &f->f[b - 1][2], &d);
        return int(d);
    };
    bool good[kAfMaxContours + 1];
    for (int pass = 0; pass < kPasses; ++pass) {
        resolveDuplicates(n, w, scores);
        // Duplicate removal may have cleared the first entry, so its copy at the end of the ring
        // is renewed.
        w[n] = w[0];
        bool allGood = true;
        for (int i = 1; i <= n; ++i) {
            const float d1 = centroidDistance(f1, i, i + 1, diag1);
            bool ok = false;
            if (w[i - 1] != 0 && w[i] != 0 && w[i - 1] <= kAfMaxContours && w[i] <= kAfMaxContours) {
                const int a = w[i - 1], b = w[i];
                const float d2 = centroidDistance(f2, a, b, diag2);
                if (d1 >= kSmall && d2 >= kSmall) {
                    int turn = std::abs(direction(f1, i, i + 1) - direction(f2, a, b));
                    // Takes the shorter way round: 350 against 10 degrees differs by 340, which
                    // becomes 20.
                    if (turn > 180)
                        turn = 360 - turn;
                    // For kind 1 the shorter distance must exceed half the longer and the
                    // directions differ by less than 45 degrees: 40 and 25 percent pass with
                    // 0.625.
                    ok = std::min(d1, d2) / std::max(d1, d2) > 1 - ratioTolerance &&
                         turn < angleTolerance;
                } else {
                    ok = d1 < kSmall && d2 < kSmall;
                }
            }
            // good[i] stands for the relation from i to i + 1, so contour i is judged by good[i]
            // and by that of its predecessor; entry 0 is unused.
            good[i] = ok;
            allGood = allGood && ok;
        }
        if (allGood)
            break;
        bool exhausted = false;
        for (int i = 1; i <= n && !exhausted; ++i) {
            // A relation that fails only because the neighbour has lost its
            // partner says nothing against i's own: without this, the
            // winner of a duplicate among two contours gave its partner up.
            const int prev = i == 1 ? n : i - 1, next = i == n ? 1 : i + 1;
            const bool before = good[prev] || (w[prev - 1] == 0 && w[i - 1] != 0);
            const bool after = good[i] || (w[next - 1] == 0 && w[i - 1] != 0);
            // One sound relation is enough to keep a partner. A contour that lost its own in the
            // duplicate removal has none and always goes on to a new candidate.
            if (before || after)
                continue;
            // Without this the rejected partner would be found again as the best one.
            if (assignment[i - 1] >= 1 && assignment[i - 1] <= nb)
                score(scores, 1, assignment[i - 1], i) = 0;
            float bestTotal = 0;
            const int best = bestCandidate(scores, i, nb, &bestTotal);
            assignment[i - 1] = best;
            w[i - 1] = best;
            // With no candidate left for a contour the passes end, and the others keep what they
            // have.
            exhausted = best == 0;
        }
        if (exhausted)
            break;
    }
    // New candidates may clash again, and assignment still holds partners cleared only in w. Their
    // scores are 0 by now, so the rightful holder wins; losers end with 0, meaning no partner.
    resolveDuplicates(n, assignment, scores);
    assignment[n] = assignment[0];
    return 0;
}
