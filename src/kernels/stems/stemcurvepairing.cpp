#include "stemcurvepairing.h"

#include "stemcurvefields.h"
#include "stemcurvemeasure.h"
#include "stemcurveruns.h"
#include "stemlistbuild.h"
#include "stemphases.h"
#include "stemservices.h"
#include "stemwidthsample.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace stemcurve;

namespace {

struct Side {
    int p0, p1, contour;
    double length, chord, ux, uy;
    int sign;
    // The ends' coordinates, which the pair tests read many times.
    double x0, y0, x1, y1;
};

// stempairdist's length alone, inline: its unit vector is not wanted.
double dist(const StemPointTable *t, int i, int j)
{
    const double dx = float(t->points.x[j]) - float(t->points.x[i]);
    const double dy = float(t->points.y[j]) - float(t->points.y[i]);
    const double d = std::sqrt(dx * dx + dy * dy);
    return d >= 0.1 ? d : 0;
}

Side sideOf(const StemPointTable *t, int p0, int p1, int contour, double length)
{
    Side s{p0, p1, contour, length, 0, 0, 0, 0, t->points.x[p0], t->points.y[p0], t->points.x[p1], t->points.y[p1]};
    stempairdist_at(s.x0, s.y0, s.x1, s.y1, s.chord, s.ux, s.uy);
    s.sign = contour >= 0 && contour < t->contourCount && (t->contourFlags[contour] & 2) ? 1 : -1;
    return s;
}

// atan2(|cross|, |dot|) > bound without the arc tangent: the angle lies in
// 0 .. pi/2, where it grows with |cross| / |dot|.
bool angleAbove(double cross, double dot, double bound)
{
    const double c = std::fabs(cross), d = std::fabs(dot);
    if (!(bound < 1.5707963267948966))
        return std::atan2(c, d) > bound;
    // No cache of the tangent here: the pairing runs on worker threads, and
    // the row walk (tryRow) keeps its own per group.
    return c > d * std::tan(bound);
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
// geometric test. The tests leave no trace until the overlap, so they run
// cheapest and most often deciding first: the sides' senses need none of
// the distances (they turn away nearly half the pairs), the side the other
// lies on only two of them, then the distance limit.
inline bool passes(StemWorkTable1 *w1, const Side &A, const Side &B, bool curveCurve)
{
    const double dot = A.ux * B.ux + A.uy * B.uy;
    const double limit = 0.66 * (A.length + B.length);
    w1->constants[kWidthLimit] = limit;
    if (A.contour == B.contour) {
        if (dot >= 0)
            return false;
    } else if ((A.sign == 1 && B.sign == 1) || (A.sign == -1 && B.sign == -1 && dot >= 0)
               || (A.sign * B.sign == -1 && dot <= 0)) {
        return false;
    }
    const double W = (B.y0 - A.y0) * A.ux - (B.x0 - A.x0) * A.uy;
    const double V = (B.y1 - A.y0) * A.ux - (B.x1 - A.x0) * A.uy;
    if (curveCurve ? (A.sign * W > 0 && A.sign * V > 0) : A.sign * W > 0)
        return false;
    const double U = (A.y0 - B.y0) * B.ux - (A.x0 - B.x0) * B.uy;
    const double S = (A.y1 - B.y0) * B.ux - (A.x1 - B.x0) * B.uy;
    if (std::fabs(U) > limit && std::fabs(S) > limit && std::fabs(W) > limit && std::fabs(V) > limit)
        return false;
    if (curveCurve) {
        if ((U * S <= 0 && W * V <= 0) || (B.length >= A.length && U * S <= 0) || (A.length > B.length && W * V <= 0)
            || U * S == 0 || W * V == 0)
            return false;
    } else if (U * S <= 0 || W * V <= 0) {
        return false;
    }
    if ((U > -0.5 && U < 0.5) || (S > -0.5 && S < 0.5))
        return false;
    // The other side's ends projected onto the side with the longer chord.
    const Side &base = A.chord > B.chord ? A : B;
    const Side &other = A.chord > B.chord ? B : A;
    auto proj = [&](double px, double py) { return (px - base.x0) * base.ux + (py - base.y0) * base.uy; };
    double lo = proj(other.x0, other.y0), hi = proj(other.x1, other.y1);
    if (lo > hi) {
        const double s = lo;
        lo = hi;
        hi = s;
    }
    const double third = (hi - lo) / 3;
    w1->constants[kOverlapThird] = third;
    if (proj(base.x1, base.y1) < 0) {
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

// Usable sides in list order, with their lengths and chord directions
// laid out apart so that the first tests run over a whole row of partners
// at once, each direction turned by its side's sense (sign): the first
// tests take only the magnitudes of the dot and cross products, and the dot
// product of two turned directions carries the senses' test of the pair.
// Kept for the thread, as every curve pass would grow them again; they only
// grow, and an entry is written before it is read.
struct SideTable {
    std::vector<Side> sides;
    std::vector<double> length, ux, uy;

    void reserve(int count)
    {
        if (count > 0 && sides.size() < size_t(count)) {
            sides.resize(size_t(count));
            length.resize(size_t(count));
            ux.resize(size_t(count));
            uy.resize(size_t(count));
        }
    }
    void set(int k, const Side &s)
    {
        sides[size_t(k)] = s;
        length[size_t(k)] = s.length;
        ux[size_t(k)] = s.sign * s.ux;
        uy[size_t(k)] = s.sign * s.uy;
    }
};

// One row of partners: the sides first..end-1 of a table.
struct Row {
    const SideTable *table;
    int first, end;
};

// What one curve pass's pairings share: every group's usable pieces, laid
// out when the group is first paired (the curve-curve pairing, then the
// curve-line one, meet the same), and the tangent of the chord angle bound.
struct PassRows {
    SideTable pieces;
    std::vector<int> first, end; // per group; first -1 until laid out
    double tanFor = std::nan(""), tanBound = 0;

    void reset(const StemPointTable *t, StemWorkTable1 *w1)
    {
        pieces.reserve(pieceCount(w1));
        const size_t groups = size_t(t->groupCount > 0 ? t->groupCount : 0);
        first.assign(groups, -1);
        end.resize(groups);
    }
};

// Bit k set when partner from + k fails one of failsEarly's tests, for the
// count (at most 64) partners from there on; the same expressions as
// failsEarly, without its early exits, two partners at a time. The
// directions (ax, ay too) are turned by their sides' senses, which leaves
// the magnitudes of the products as they were, bit for bit; a pair whose
// turned dot product is nought or more fails the senses' test of passes
// (same senses running the same way, or opposite ones against each other)
// and has its bit set too.
inline uint64_t turnedAway(double la, double ax, double ay, double ratio2, double tanBound, const double *len,
                           const double *ux, const double *uy, int from, int count)
{
    uint64_t bits = 0;
#if defined(__SSE2__)
    const __m128d a = _mm_set1_pd(la), x = _mm_set1_pd(ax), y = _mm_set1_pd(ay);
    const __m128d ratio = _mm_set1_pd(ratio2), tangent = _mm_set1_pd(tanBound), zero = _mm_setzero_pd();
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    const auto fails = [&](__m128d lb, __m128d bx, __m128d by) {
        // la > lb ? la : lb and la > lb ? lb : la, as the instructions define them.
        const __m128d big = _mm_max_pd(a, lb), small = _mm_min_pd(lb, a);
        const __m128d dot = _mm_add_pd(_mm_mul_pd(x, bx), _mm_mul_pd(y, by));
        const __m128d cross = _mm_sub_pd(_mm_mul_pd(x, by), _mm_mul_pd(y, bx));
        __m128d f = _mm_cmpeq_pd(lb, zero);
        f = _mm_or_pd(f, _mm_cmpgt_pd(_mm_div_pd(big, small), ratio));
        f = _mm_or_pd(f, _mm_cmpgt_pd(_mm_and_pd(cross, magnitude), _mm_mul_pd(_mm_and_pd(dot, magnitude), tangent)));
        f = _mm_or_pd(f, _mm_cmpge_pd(dot, zero));
        return unsigned(_mm_movemask_pd(f));
    };
    int k = 0;
    for (; k + 1 < count; k += 2) {
        const int j = from + k;
        bits |= uint64_t(fails(_mm_loadu_pd(len + j), _mm_loadu_pd(ux + j), _mm_loadu_pd(uy + j))) << k;
    }
    // A lone last partner is read with nought beside it, whose bit is dropped.
    if (k < count) {
        const int j = from + k;
        bits |= uint64_t(fails(_mm_load_sd(len + j), _mm_load_sd(ux + j), _mm_load_sd(uy + j)) & 1u) << k;
    }
#else
    for (int k = 0; k < count; ++k) {
        const int j = from + k;
        const double lb = len[j];
        const double big = la > lb ? la : lb, small = la > lb ? lb : la;
        const double dot = ax * ux[j] + ay * uy[j], cross = ax * uy[j] - ay * ux[j];
        const bool fails = lb == 0 || big / small > ratio2 || std::fabs(cross) > std::fabs(dot) * tanBound;
        bits |= uint64_t(fails || dot >= 0) << k;
    }
#endif
    return bits;
}

// Tries A with the partners of a row in their order, the
// pairs that failsEarly turns away left out first, and those that the
// senses' test of passes would. Those pairs leave no trace but the width
// limit passes keeps of every pair it meets (keepLastLimit), so the pairs
// tried and their order are those of a walk over every candidate.
template <typename TryPair>
int tryRow(StemWorkTable1 *w1, const Side &A, const Row &row, PassRows &pass, TryPair tryPair)
{
    const int n = row.end;
    const int from = row.first;
    if (from >= n)
        return 0;
    const Side *sides = row.table->sides.data();
    const double ratio2 = 2 * w1->constants[kRatio], bound = w1->constants[kChordAngle];
    if (!(bound < 1.5707963267948966)) {
        for (int j = from; j < n; ++j) {
            if (failsEarly(w1, A, sides[j]))
                continue;
            if (const int s = tryPair(sides[j]))
                return s;
        }
        return 0;
    }
    const double la = A.length, ax = A.sign * A.ux, ay = A.sign * A.uy;
    if (la == 0)
        return 0;
    if (!(pass.tanFor == bound)) {
        pass.tanFor = bound;
        pass.tanBound = std::tan(bound);
    }
    const double tanBound = pass.tanBound;
    const double *len = row.table->length.data(), *ux = row.table->ux.data(), *uy = row.table->uy.data();
    for (int block = from; block < n; block += 64) {
        const int count = n - block < 64 ? n - block : 64;
        uint64_t left = ~turnedAway(la, ax, ay, ratio2, tanBound, len, ux, uy, block, count);
        if (count < 64)
            left &= (uint64_t(1) << count) - 1;
        while (left) {
            const int j = block + std::countr_zero(left);
            left &= left - 1;
            if (const int s = tryPair(sides[j]))
                return s;
        }
    }
    return 0;
}

template <typename Candidates>
int pairAll(StemPointTable *t, StemOneBased *copy, StemWorkTable1 *w1, bool curveCurve, PassRows &pass,
            Candidates candidates)
{
    const int n = t->points.count;
    // The lists hold as many stems as the tables were made for.
    const int room = t->count > 0 && t->count < n ? t->count : n;
    SideTable &pieces = pass.pieces;
    int base = 0, laid = 0;
    for (int g = 0; g < t->groupCount && g < n; ++g) {
        const int count = piecesOfGroup(w1)[g];
        if (pass.first[size_t(g)] < 0) {
            // Whether a piece can take part does not change while its group
            // is paired: the only mark set here is for a piece too short.
            // The groups are laid out in turn, after those before them.
            pass.first[size_t(g)] = laid;
            for (int a = base; a < base + count && a < pieceCount(w1); ++a) {
                if (pieceExcluded(w1)[a] || pieceUsed(w1)[a])
                    continue;
                if (w1->constants[kMinLength] > pieceMeasure(w1, 7)[a]) {
                    pieceExcluded(w1)[a] = 1;
                    continue;
                }
                pieces.set(laid++,
                           sideOf(t, pieceStart(w1)[a], pieceEnd(w1)[a], pieceContour(w1)[a], pieceMeasure(w1, 7)[a]));
            }
            pass.end[size_t(g)] = laid;
        }
        laid = pass.end[size_t(g)];
        const int first = pass.first[size_t(g)];
        for (int i = first; i < laid; ++i) {
            const Side A = pieces.sides[size_t(i)];
            const int status = candidates(g, Row{&pieces, i + 1, laid}, [&](const Row &row) {
                return tryRow(w1, A, row, pass, [&](const Side &B) -> int {
                    if (!passes(w1, A, B, curveCurve))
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
            });
            if (status)
                return status;
        }
        base += count;
    }
    return 0;
}

// The width limit passes would have kept last, had it met the pairs that
// tryRow turns away on their senses: that of the last pair failsEarly lets
// through, when it is one of those. Looked for from the last pair back, after
// a pairing that met every pair (a full list ends on a pair passes met);
// rowOf(g, i) gives the partners of piece i of group g.
template <typename RowOf>
void keepLastLimit(const StemPointTable *t, StemWorkTable1 *w1, const PassRows &pass, RowOf rowOf)
{
    if (!(w1->constants[kChordAngle] < 1.5707963267948966))
        return;
    const int n = t->points.count;
    for (int g = (t->groupCount < n ? t->groupCount : n) - 1; g >= 0; --g) {
        if (pass.first[size_t(g)] < 0)
            continue;
        for (int i = pass.end[size_t(g)] - 1; i >= pass.first[size_t(g)]; --i) {
            const Side &A = pass.pieces.sides[size_t(i)];
            const Row row = rowOf(g, i);
            for (int j = row.end - 1; j >= row.first; --j) {
                const Side &B = row.table->sides[size_t(j)];
                if (failsEarly(w1, A, B))
                    continue;
                if (A.sign * B.sign * (A.ux * B.ux + A.uy * B.uy) >= 0)
                    w1->constants[kWidthLimit] = 0.66 * (A.length + B.length);
                return;
            }
        }
    }
}

thread_local PassRows passRows;

int pairCurves(StemPointTable *t, StemOneBased *copy, StemWorkTable1 *w1, PassRows &pass)
{
    w1->count8 = 0;
    // A piece meets the pieces after it in its group.
    const int status =
        pairAll(t, copy, w1, true, pass, [](int, const Row &after, auto tryWith) { return tryWith(after); });
    if (!status)
        keepLastLimit(t, w1, pass, [&](int g, int i) { return Row{&pass.pieces, i + 1, pass.end[size_t(g)]}; });
    return status;
}

// The usable segments of group g in list order, laid out in segs; their count.
int laySegments(const StemPointTable *t, StemWorkTable1 *w1, int g, SideTable &segs)
{
    int from = 0;
    for (int k = 0; k < g; ++k)
        from += segsOfGroup(w1)[k];
    const int to = from + segsOfGroup(w1)[g];
    int laid = 0;
    for (int b = from; b < to && b < segCount(w1); ++b) {
        if (segExcluded(w1)[b] || segUsed(w1)[b])
            continue;
        if (w1->constants[kMinLength] > segMeasure(w1, 3)[b]) {
            segExcluded(w1)[b] = 1;
            continue;
        }
        segs.set(laid++, sideOf(t, segFirst(w1)[b], segSecond(w1)[b], segContour(w1)[b], segMeasure(w1, 3)[b]));
    }
    return laid;
}

int pairLines(StemPointTable *t, StemOneBased *copy, StemWorkTable1 *w1, PassRows &pass)
{
    w1->count9 = w1->count10 = w1->count11 = 0;
    // The segments of each group begin where those of the groups before end.
    int lastGroup = -1, laid = 0;
    thread_local SideTable segs;
    segs.reserve(segCount(w1));
    const int status = pairAll(t, copy, w1, false, pass, [&](int g, const Row &, auto tryWith) {
        if (g != lastGroup) {
            lastGroup = g;
            laid = laySegments(t, w1, g, segs);
        }
        return tryWith(Row{&segs, 0, laid});
    });
    if (!status)
        keepLastLimit(t, w1, pass, [&](int g, int) {
            if (g != lastGroup) {
                lastGroup = g;
                laid = laySegments(t, w1, g, segs);
            }
            return Row{&segs, 0, laid};
        });
    return status;
}

} // namespace

int stempair_cc(StemPointTable *t, StemOneBased *copy, StemWorkTable1 *w1)
{
    passRows.reset(t, w1);
    return pairCurves(t, copy, w1, passRows);
}

int stempair_cl(StemPointTable *t, StemOneBased *copy, StemWorkTable1 *w1)
{
    passRows.reset(t, w1);
    return pairLines(t, copy, w1, passRows);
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
    // Both pairings meet the same pieces, laid out once.
    passRows.reset(t, w1);
    if (!status && cc)
        status = pairCurves(t, &copy, w1, passRows);
    if (!status && cl)
        status = pairLines(t, &copy, w1, passRows);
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
