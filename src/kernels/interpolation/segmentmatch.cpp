/*
 * Pairs the segments of two contours, both held in the shared static record seg, by comparing
 * kind, length, turn, direction, curvature sign and location. seglist_pair looks for one pair of
 * segments from which both lists can start. seglist_level3 takes the first segments of both lists
 * as partners without testing them, so the lists have to begin at matching segments before it
 * runs. Its rules then go from strict to wide: for each unmatched segment seglist_window gives the
 * range still open, the rule picks candidates and seglist_penalty decides between several. Results
 * go to seg.partner, and each match narrows the windows of later ones, which keeps partners in
 * rising order.
 */
#include "segmentmatch.h"

#include "segmentlists.h"
#include "rwbkernels.h"

#include <algorithm>
#include <cmath>

namespace {

// Limits for similar, where 0 switches a test off. Location 1 demands equal codes; a larger n lets
// each digit part differ by up to n - 1.
struct Tol {
    int curvature;
    int location;
    float length, turn, direction;
};

float adiff(float a, float b) { return anglediff2(&a, &b); }

// Difference relative to the larger value: 0.3 against 0.4 gives 0.25. Expects values of 0 or
// more; when both are 0, zero is the divisor and the result is 0.
float relDiff(float a, float b, float zero)
{
    float m = std::max(a, b);
    if (m == 0)
        m = zero;
    return std::fabs(a - b) / m;
}

// Where a turn is still open (seglist_build_open) the comparisons below take
// its bounds and sum it only when they leave the float comparison open. The
// float results lie within 1e-6 (relative) of the real ones of the same
// inputs: one subtraction and one division, each rounded once.
const double kSlack = 1e-6;

// Whether relDiff(|a|, |b|, zero) > limit for every a in alo..ahi and b in
// blo..bhi: 1 yes, 0 no, -1 when the bounds do not tell (or are no finite
// numbers, or allow both to be 0, where relDiff takes its zero).
int relOver(double alo, double ahi, double blo, double bhi, float limit)
{
    // Turns signed bounds into bounds of the absolute value: -3..-2 becomes 2..3, and -0.2..0.3
    // becomes 0..0.3 because the range contains 0.
    const auto size = [](double lo, double hi, double *l, double *h) {
        *l = lo >= 0 ? lo : (hi <= 0 ? -hi : 0);
        *h = std::max(std::fabs(lo), std::fabs(hi));
    };
    if (!(std::isfinite(alo) && std::isfinite(ahi) && std::isfinite(blo) && std::isfinite(bhi)))
        return -1;
    double al, ah, bl, bh;
    size(alo, ahi, &al, &ah);
    size(blo, bhi, &bl, &bh);
    if (!(al > 0 || bl > 0))
        return -1;
    // |a - b| / max(a, b) grows with the larger one and falls with the other.
    double least, most;
    // Here a is larger throughout, so the ratio is smallest at (al, bh) and largest at (ah, bl).
    // For a in 2..2.1 and b in 1..1.2 that gives 0.4 to about 0.52.
    if (al > bh) {
        least = 1 - bh / al;
        most = 1 - bl / ah;
    } else if (bl > ah) {
        least = 1 - ah / bl;
        most = 1 - al / bh;
    } else {
        // The ranges overlap, so both values may be equal and the least difference is 0; the
        // greatest lies at one of the two opposite corners.
        if (!(ah > 0 && bh > 0))
            return -1;
        least = 0;
        most = std::max(1 - bl / ah, 1 - al / bh);
    }
    // A bound has to clear the limit by the slack as well; closer cases return -1, so that the
    // float comparison itself decides them.
    if (least * (1 - kSlack) > limit)
        return 1;
    if (most * (1 + kSlack) < limit)
        return 0;
    return -1;
}

// Whether |adiff(a, b)| > limit over the bounds, as relOver answers; only
// where the difference stays short of pi, so that adiff is the subtraction.
int angleOver(double alo, double ahi, double blo, double bhi, float limit)
{
    const double lo = alo - bhi, hi = ahi - blo;
    if (!(std::isfinite(lo) && std::isfinite(hi)))
        return -1;
    // A range of differences that contains 0 has least distance 0; otherwise it is the end nearer
    // to 0.
    const double least = lo > 0 ? lo : (hi < 0 ? -hi : 0);
    const double most = std::max(std::fabs(lo), std::fabs(hi));
    if (!(most * (1 + kSlack) < 3.1415))
        return -1;
    if (least * (1 - kSlack) > limit)
        return 1;
    if (most * (1 + kSlack) < limit)
        return 0;
    return -1;
}

// relDiff(|turn of a|, |turn of b|, zero) > limit.
bool turnRelOver(int a, int b, float zero, float limit)
{
    double alo, ahi, blo, bhi;
    const bool openA = seglist_turnbounds(a, &alo, &ahi), openB = seglist_turnbounds(b, &blo, &bhi);
    // Two turns already summed go straight to the float comparison. With an open one the bounds
    // are tried first, and an answer of -1 falls through to seglist_turn, which sums it.
    if (openA || openB) {
        const int r = relOver(alo, ahi, blo, bhi, limit);
        if (r >= 0)
            return r == 1;
    }
    return relDiff(std::fabs(seglist_turn(a)), std::fabs(seglist_turn(b)), zero) > limit;
}

// The turn test of similar: the turns differ both in size and in angle.
bool turnsDiffer(int s, int c, float limit)
{
    // The size limit scaled to an angle: 0.2 allows about 0.314 rad. Small turns of 0.05 and 0.1
    // differ by half in size but by only 0.05 rad, so they do not count as different.
    const float angleLimit = limit * 1.5708f;
    double slo, shi, clo, chi;
    const bool openS = seglist_turnbounds(s, &slo, &shi), openC = seglist_turnbounds(c, &clo, &chi);
    if (openS || openC) {
        const int r = relOver(slo, shi, clo, chi, limit);
        // Both tests must exceed their limits, so a clear no on size settles the answer, while a
        // yes still needs the angle.
        if (r == 0)
            return false;
        if (r == 1) {
            const int a = angleOver(slo, shi, clo, chi, angleLimit);
            if (a >= 0)
                return a == 1;
        }
    }
    const float ds = seglist_turn(s), dc = seglist_turn(c);
    return relDiff(std::fabs(ds), std::fabs(dc), 0.00001f) > limit &&
           std::fabs(adiff(ds, dc)) > angleLimit;
}

// |turn of s| > limit.
bool turnOver(int s, float limit)
{
    double lo, hi;
    if (seglist_turnbounds(s, &lo, &hi)) {
        // Decided when the whole range lies beyond the limit on one side, or wholly within it. The
        // inner test includes the limit itself, matching the strict comparison at the end.
        if (lo > limit || hi < -limit)
            return true;
        if (lo >= -limit && hi <= limit)
            return false;
    }
    return std::fabs(seglist_turn(s)) > limit;
}

// Similarity of two segments of any lists, each with its own diagonal.
bool similar(int s, int c, const Tol &t, float d1, float d2)
{
    if (t.curvature && seg.kr[s] != seg.kr[c])
        return false;
    if (t.location == 1 && seg.lgv[s] != seg.lgv[c])
        return false;
    // The part above the last decimal digit and the last digit are compared separately. With
    // location 2, codes 23 and 34 pass, while 23 and 25 fail.
    if (t.location > 1) {
        if (std::abs(seg.lgv[s] % 10 - seg.lgv[c] % 10) > t.location - 1 ||
            std::abs(seg.lgv[s] / 10 - seg.lgv[c] / 10) > t.location - 1)
            return false;
    }
    if (t.length > 0) {
        // Each length is taken relative to its own contour's diagonal, so contours of different
        // size can be compared. A diagonal of 0 or less makes that side 0.
        const float a = d1 > 0 ? seg.laenge[s] / d1 : 0, b = d2 > 0 ? seg.laenge[c] / d2 : 0;
        if (relDiff(a, b, 0.00001f) > t.length)
            return false;
    }
    // Placed after the curvature, location and length tests, so an open turn is not summed for a
    // pair they already refuse.
    if (t.turn > 0 && turnsDiffer(s, c, t.turn))
        return false;
    if (t.direction > 0 && std::fabs(adiff(seg.richtung[s], seg.richtung[c])) > t.direction)
        return false;
    return true;
}

// Neighbours are cyclic: the one before the first segment is the last, and a list of one segment
// is its own neighbour.
int pred(int s, int f, int l) { return s <= f ? l : s - 1; }
int succ(int s, int f, int l) { return s >= l ? f : s + 1; }
// Drops the class: 4012 gives segment 12, and 0 stays 0.
int partnerOf(int s) { return seg.partner[s] % 1000; }

float meanDirection(int s)
{
    float a = seg.richtung[s] + seglist_turn(s) / 2, out = 0;
    anglenorm(&a, &out);
    return out;
}

// The lists passed in use the plain SegKind numbers, so {2, 3, 5} means line, curve and marked
// curve.
bool inKinds(int art, std::initializer_list<int> kinds)
{
    return std::find(kinds.begin(), kinds.end(), art) != kinds.end();
}

// A line against a curve that turns more than half a radian is no pair.
bool lineCurveOk(int s, int c)
{
    if (seg.art[s] == SEG_LINE && seg.art[c] == SEG_CURVE && turnOver(c, 0.5f))
        return false;
    if (seg.art[s] == SEG_CURVE && seg.art[c] == SEG_LINE && turnOver(s, 0.5f))
        return false;
    return true;
}

// Inclusive segment ranges of both lists within seg, and the diagonal that scales the lengths of
// each.
struct Lists {
    int f1, l1, f2, l2;
    float d1, d2;
};

// Applies one rule to list 1 in ascending order. Segments that already have a partner are skipped,
// so a later, wider rule cannot replace an earlier match.
template <class Accept>
void runRule(const Lists &L, int cls, Accept accept)
{
    for (int s = L.f1; s <= L.l1; ++s) {
        if (seg.partner[s] != 0)
            continue;
        int wf = 0, wl = 0;
        // Fetched anew for each segment, because a match made a moment ago in this same pass moves
        // the lower end.
        seglist_window(&s, &L.f1, &L.l1, &L.f2, &L.l2, &wf, &wl);
        // Candidates beyond kSegCandidates are dropped, which favours the lower numbers in the
        // window.
        int cand[kSegCandidates], n = 0;
        for (int c = wf; c <= wl; ++c)
            if (accept(s, c) && n < kSegCandidates)
                cand[n++] = c;
        if (n == 0)
            continue;
        int choice = cand[0];
        if (n > 1)
            seglist_penalty(&s, &n, cand, &choice, &L.f1, &L.l1, &L.f2, &L.l2, &L.d1, &L.d2);
        // Class 2 with segment 17 is stored as 2017. The nonzero value also marks the segment as
        // taken.
        seg.partner[s] = cls * 1000 + choice;
    }
}

} // namespace

int seglist_similar(const int *s, const int *c, const int *curvature, const int *location,
                    const float *length, const float *turn, const float *direction,
                    const float *d1, const float *d2, int *result)
{
    *result = similar(*s, *c, Tol{*curvature, *location, *length, *turn, *direction}, *d1, *d2);
    return 0;
}

// Open range of list 2 for segment s, bounded by the nearest matches on either side. Neighbours
// matched with 12 and 16 leave 13..15; matched with 12 and 13 they leave 13..12, an empty range
// the caller's loop must accept. The scans start at s itself, so a matched s also gets an empty
// window.
int seglist_window(const int *s, const int *f1, const int *l1, const int *f2, const int *l2,
                   int *wfirst, int *wlast)
{
    *wfirst = *f2;
    *wlast = *l2;
    for (int k = *s; k <= *l1; ++k)
        if (seg.partner[k] != 0) {
            *wlast = partnerOf(k) - 1;
            break;
        }
    for (int k = *s; k >= *f1; --k)
        if (seg.partner[k] != 0) {
            *wfirst = partnerOf(k) + 1;
            break;
        }
    return 0;
}

// Adds up points for each candidate and returns the one with the fewest in choice. Besides the
// pair itself it weighs the segments before and after, so equal-looking candidates are told apart
// by their surroundings.
int seglist_penalty(const int *s, const int *ncand, const int *cand, int *choice, const int *f1,
                    const int *l1, const int *f2, const int *l2, const float *d1, const float *d2)
{
    const int S = *s;
    int best = -1, bestPenalty = 0;
    auto rl = [&](int a, int b) {
        const float x = *d1 > 0 ? seg.laenge[a] / *d1 : 0, y = *d2 > 0 ? seg.laenge[b] / *d2 : 0;
        return relDiff(x, y, 0.0001f);
    };
    auto rt = [&](int a, int b, float limit) { return turnRelOver(a, b, 0.0001f, limit); };
    auto rd = [&](int a, int b) { return std::fabs(adiff(seg.richtung[a], seg.richtung[b])); };
    for (int k = 0; k < *ncand && k < kSegCandidates; ++k) {
        const int c = cand[k];
        int p = 0;
        p += seg.art[S] != seg.art[c] ? 5 : 0;
        const float l = rl(S, c);
        // Each threshold passed adds a point, so a relative length difference of 0.35 costs 2.
        p += (l > 0.2f) + (l > 0.3f) + (l > 0.4f);
        p += rt(S, c, 0.2f) + rt(S, c, 0.4f);
        p += rd(S, c) > 0.5f;
        const int ps = pred(S, *f1, *l1), pc = pred(c, *f2, *l2);
        const int ss = succ(S, *f1, *l1), sc = succ(c, *f2, *l2);
        p += seg.art[ps] != seg.art[pc] ? 2 : 0;
        p += seg.art[ss] != seg.art[sc] ? 2 : 0;
        p += (seg.kr[ps] != seg.kr[pc]) + (seg.kr[ss] != seg.kr[sc]);
        p += (seg.lgv[ps] != seg.lgv[pc]) + (seg.lgv[ss] != seg.lgv[sc]);
        // Following and preceding neighbours are compared alike, each side adding up to 5 points.
        for (auto [a, b] : {std::pair{ss, sc}, std::pair{ps, pc}}) {
            const float ll = rl(a, b);
            p += (ll > 0.2f) + (ll > 0.5f) + rt(a, b, 0.2f) + rt(a, b, 0.5f) + (rd(a, b) > 0.5f);
        }
        // The strict comparison keeps the earlier candidate on a tie, so the order in which the
        // caller fills cand matters.
        if (best < 0 || p < bestPenalty) {
            best = c;
            bestPenalty = p;
        }
    }
    // With no candidates, choice keeps the caller's value.
    if (best >= 0)
        *choice = best;
    return 0;
}

// Fills seg.partner for list 1, first clearing what it held. If either list is empty it returns
// before that and leaves the old partners in place.
int seglist_level3(const int *f1, const int *l1, const int *f2, const int *l2, const float *d1,
                   const float *d2)
{
    const Lists L{*f1, *l1, *f2, *l2, *d1, *d2};
    if (L.f1 > L.l1 || L.f2 > L.l2)
        return 0;
    auto sim = [&](int s, int c, Tol t) { return similar(s, c, t, L.d1, L.d2); };
    // Rule 1: same kinds, strict tolerances.
    for (int s = L.f1; s <= L.l1; ++s)
        seg.partner[s] = 0;
    // This seed has class 0 until the end of the function. It is nonzero, so the rules skip it,
    // and it gives every later window a lower bound of f2 + 1.
    seg.partner[L.f1] = L.f2;
    for (int limit : {2, 3, 5})
        runRule(L, 1, [&](int s, int c) {
            // The three passes admit corners and lines, then curves too, then inflection marks and
            // marked curves. Earlier passes thus set the windows for the later ones.
            if (seg.art[s] > limit || seg.art[c] != seg.art[s])
                return false;
            if (!sim(s, c, {1, 1, 0.2f, 0.2f, 0.5f}))
                return false;
            if (seg.art[s] == SEG_LINE) {
                // A product of -1 means the neighbours bend opposite ways, which rules the lines
                // out; a neighbour with sign 0 does not object.
                if (seg.kr[pred(s, L.f1, L.l1)] * seg.kr[pred(c, L.f2, L.l2)] == -1 ||
                    seg.kr[succ(s, L.f1, L.l1)] * seg.kr[succ(c, L.f2, L.l2)] == -1)
                    return false;
            }
            return true;
        });
    // Rule 2: corners and marked curves.
    runRule(L, 2, [&](int s, int c) {
        const int a = seg.art[s], b = seg.art[c];
        if (a != SEG_CORNER && a != SEG_MARKED)
            return false;
        if (!(b == SEG_CORNER || b == SEG_MARKED || (a == SEG_MARKED && b == SEG_CURVE)))
            return false;
        if (a == SEG_CORNER) {
            // A corner gets a second chance: if turn or direction fails, mean directions within
            // 0.5 are enough. Directions 1.0 and 1.6 with turns 0.8 and 0.1 fail the first test,
            // but their means 1.4 and 1.65 pass.
            if (sim(s, c, {1, 2, 0, 0.3f, 0.5f}))
                return true;
            return sim(s, c, {1, 2, 0, 0, 0}) &&
                   std::fabs(adiff(meanDirection(s), meanDirection(c))) <= 0.5f;
        }
        if (b == SEG_CORNER)
            return sim(s, c, {1, 1, 0, 0.3f, 0.5f});
        return sim(s, c, {1, 1, 0.3f, 0.3f, 0.5f});
    });
    // Rule 3: lines, curves and inflection marks.
    runRule(L, 2, [&](int s, int c) {
        const int a = seg.art[s], b = seg.art[c];
        if (a == SEG_LINE && !inKinds(b, {2, 3}))
            return false;
        if (a == SEG_CURVE && !inKinds(b, {2, 3, 5}))
            return false;
        if (a == SEG_INFLECTION && b != SEG_INFLECTION)
            return false;
        if (!inKinds(a, {2, 3, 4}) || !lineCurveOk(s, c))
            return false;
        // A curve against a line uses the line's limits, without curvature or turn; lineCurveOk
        // has already bounded the curve's turn.
        const int column = a == SEG_CURVE && b == SEG_LINE ? 2 : a;
        if (column == 2)
            return sim(s, c, {0, 1, 0.3f, 0, 0.5f});
        if (column == 3)
            return sim(s, c, {1, 1, 0.3f, 0.3f, 0.5f});
        return sim(s, c, {1, 1, 0, 0, 0.5f});
    });
    // Rule 4: wider tolerances, every kind but inflection marks.
    runRule(L, 3, [&](int s, int c) {
        const int a = seg.art[s], b = seg.art[c];
        if (a == SEG_INFLECTION || a == SEG_WLINE)
            return false;
        if ((a == SEG_CORNER && !inKinds(b, {1, 5})) || (a == SEG_LINE && !inKinds(b, {2, 3})) ||
            (a == SEG_CURVE && !inKinds(b, {2, 3, 5})) || (a == SEG_MARKED && !inKinds(b, {1, 3, 5})))
            return false;
        if (!lineCurveOk(s, c))
            return false;
        // The column follows the kind of s, except for mixed pairs. Column 4 is free for a curve
        // against a line because inflection marks were refused above.
        int column = a;
        if (a == SEG_MARKED && b == SEG_CORNER)
            column = 1;
        if (a == SEG_CURVE && b == SEG_LINE)
            column = 4;
        static const Tol cols[6] = {{}, {1, 2, 0, 0.4f, 0.7f}, {0, 2, 0.5f, 0, 0.7f},
                                    {1, 2, 0, 0.4f, 0.7f}, {0, 2, 0.5f, 0, 0.7f},
                                    {1, 2, 0.4f, 0.4f, 0.7f}};
        return sim(s, c, cols[column]);
    });
    // Rule 5: inflection marks after segments of the same curvature.
    runRule(L, 3, [&](int s, int c) {
        if (seg.art[s] != SEG_INFLECTION || seg.art[c] != SEG_INFLECTION)
            return false;
        return sim(s, c, {1, 2, 0, 0, 0.5f}) &&
               seg.kr[pred(s, L.f1, L.l1)] == seg.kr[pred(c, L.f2, L.l2)];
    });
    // Rule 6: the widest tolerances, marked curves taken as corners.
    runRule(L, 4, [&](int s, int c) {
        int a = seg.art[s];
        const int b = seg.art[c];
        // Only s is recast, so a marked curve no longer accepts a plain curve here, just corners
        // and marked curves.
        if (a == SEG_MARKED)
            a = SEG_CORNER;
        if ((a == SEG_CORNER && !inKinds(b, {1, 5})) || (a == SEG_LINE && !inKinds(b, {2, 3})) ||
            (a == SEG_CURVE && !inKinds(b, {2, 3, 5})) || (a == SEG_INFLECTION && b != 4) ||
            a == SEG_WLINE)
            return false;
        if (!lineCurveOk(s, c))
            return false;
        const int column = a == SEG_CURVE && b == SEG_LINE ? 2 : a;
        static const Tol cols[5] = {{}, {1, 2, 0, 0, 0}, {0, 2, 0.6f, 0, 0.7f},
                                    {1, 2, 0.6f, 0.5f, 0.7f}, {0, 2, 0, 0, 0.7f}};
        if (!sim(s, c, cols[column]))
            return false;
        // The corner column tests only curvature and location, so this is the one limit on a
        // corner's direction.
        if (a == SEG_CORNER && std::fabs(adiff(meanDirection(s), meanDirection(c))) > 0.7f)
            return false;
        if (a == SEG_INFLECTION && seg.kr[pred(s, L.f1, L.l1)] != seg.kr[pred(c, L.f2, L.l2)])
            return false;
        return true;
    });
    // Gaps of one segment between partners two apart.
    for (int s = L.f1 + 1; s < L.l1; ++s)
        if (seg.partner[s] == 0 && seg.partner[s - 1] != 0 && seg.partner[s + 1] != 0 &&
            partnerOf(s + 1) - partnerOf(s - 1) == 2)
            seg.partner[s] = 4001 + partnerOf(s - 1);
    // The last segment has no right-hand partner to check, so the end of list 2 stands in. If l2
    // is 30 and the segment before has partner 29, it gets 4030 without any tolerance test.
    if (L.l1 > L.f1 && seg.partner[L.l1] == 0 && seg.partner[L.l1 - 1] != 0 &&
        partnerOf(L.l1 - 1) == L.l2 - 1)
        seg.partner[L.l1] = 4000 + L.l2;
    // Gives the seeded pair class 9: partner 21 becomes 9021. This has to come last and once,
    // since it adds to the stored value.
    seg.partner[L.f1] += 9000;
    return 0;
}

// Finds a starting pair by trying searches in order until one hits, then settles which candidate
// to take. Both results stay 0 when a list is empty or nothing matches.
int seglist_pair(int *start1, int *start2, const int *f1, const int *l1, const int *f2,
                 const int *l2, const float *d1, const float *d2, const float *x1,
                 const float *y1, const float *x2, const float *y2)
{
    *start1 = *start2 = 0;
    const int F1 = *f1, L1 = *l1, F2 = *f2, L2 = *l2;
    if (F1 > L1 || F2 > L2)
        return 0;
    auto isLong = [&](int s, float d) { return d > 0 && seg.laenge[s] / d >= 0.4f; };
    int found = 0, cand[kSegCandidates], nc = 0;
    Tol used{};
    // Mode 5 scans both lists from the end; modes 2 and 4 accept only segments of at least 0.4
    // diagonals; modes 3 and 4 pair kind f with kind g in either direction. The search stops at
    // the first list 1 segment with a candidate and leaves found, cand, nc and used for the code
    // below.
    auto search = [&](int mode, int f, int g, Tol t) {
        used = t;
        nc = 0;
        const bool back = mode == 5;
        const bool needLong = mode == 2 || mode == 4;
        for (int k = 0; k <= L1 - F1; ++k) {
            const int s = back ? L1 - k : F1 + k;
            const int a = seg.art[s];
            const bool pairMode = mode == 3 || mode == 4;
            if (pairMode ? (a != f && a != g) : a != f)
                continue;
            if (needLong && !isLong(s, *d1))
                continue;
            // With f = 1 and g = 5, a corner looks for a marked curve and a marked curve for a
            // corner.
            const int want = pairMode ? (a == f ? g : f) : f;
            for (int j = 0; j <= L2 - F2; ++j) {
                const int c = back ? L2 - j : F2 + j;
                if (seg.art[c] != want || (needLong && !isLong(c, *d2)))
                    continue;
                if (similar(s, c, t, *d1, *d2) && nc < kSegCandidates)
                    cand[nc++] = c;
            }
            if (nc > 0) {
                found = s;
                return true;
            }
        }
        return false;
    };
    auto has = [&](int f, int l) {
        for (int s = f; s <= l; ++s)
            if (seg.art[s] == SEG_CORNER)
                return true;
        return false;
    };
    const bool c1 = has(F1, L1), c2 = has(F2, L2);
    bool ok = false;
    // Corner pairs come first when both lists have corners; the second try accepts more difference
    // in turn but less in direction.
    if (c1 && c2)
        ok = search(5, 1, 1, {1, 2, 0, 0.2f, 0.8727f}) || search(5, 1, 1, {1, 2, 0, 0.5f, 0.5236f});
    if (!ok && (c1 || c2))
        ok = search(3, 1, 5, {0, 1, 0, 0.2f, 0.8727f});
    struct Row {
        int mode, f, g;
        Tol t;
    };
    // Tried top to bottom, so the order is the preference. g is 0 where the mode uses only f.
    static const Row rows[] = {
        {2, 2, 0, {0, 1, 0.2f, 0.2f, 0.5236f}}, {4, 2, 3, {0, 1, 0.2f, 0, 0.5236f}},
        {2, 3, 0, {1, 1, 0.2f, 0.2f, 0.5236f}}, {1, 5, 0, {1, 1, 0, 0.2f, 0.5236f}},
        {3, 3, 5, {1, 1, 0.4f, 0.2f, 0.8727f}}, {2, 3, 0, {1, 1, 0.2f, 0.5f, 0.5236f}},
        {2, 2, 0, {0, 1, 0.2f, 0, 0.5236f}},    {2, 3, 0, {1, 2, 0.4f, 0.5f, 0.8727f}},
        {1, 3, 0, {1, 1, 0.4f, 0.5f, 0.8727f}},
    };
    for (const Row &r : rows) {
        if (ok)
            break;
        ok = search(r.mode, r.f, r.g, r.t);
    }
    if (!ok)
        return 0;
    *start1 = found;
    if (nc == 1) {
        *start2 = cand[0];
        return 0;
    }
    // Collects the list 1 segments that resemble found under the limits that produced the hit;
    // both sides use d1 because they belong to one contour.
    int same[kSegCandidates], ns = 0;
    for (int s = F1; s <= L1 && ns < kSegCandidates; ++s)
        if (seg.art[s] == seg.art[found] && similar(s, found, used, *d1, *d1))
            same[ns++] = s;
    if (ns == 2 && nc == 2) {
        // With two alike on each contour, the vectors between their start points decide: (3, 1)
        // and (2, 0) give 6 and take cand[0], while (3, 1) and (-2, 0) give -6 and take cand[1].
        // Point numbers start at 1, hence the - 1.
        const int a = seg.anf[same[0]], b = seg.anf[same[1]];
        const int p = seg.anf[cand[0]], q = seg.anf[cand[1]];
        const float ux = x1[b - 1] - x1[a - 1], uy = y1[b - 1] - y1[a - 1];
        const float vx = x2[q - 1] - x2[p - 1], vy = y2[q - 1] - y2[p - 1];
        *start2 = ux * vx + uy * vy > 0 ? cand[0] : cand[1];
        return 0;
    }
    // Any other number of alike segments is left to the penalty, which compares neighbours as
    // well.
    int choice = cand[0];
    seglist_penalty(&found, &nc, cand, &choice, f1, l1, f2, l2, d1, d2);
    *start2 = choice;
    return 0;
}
