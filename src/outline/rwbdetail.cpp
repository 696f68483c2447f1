/*
 * Builds one record per outline point: tangent, chord, directions, turn, bend marks and the
 * two-arc path to the next point. For each contour zrdetail first has fitcontour fill six shared
 * work arrays, then fills the records in rising point order; the order matters because a point's
 * flatness step also writes its neighbours' records. The turns come last, from the finished
 * directions. The caller owns the table, which the readers and the listing take back by pointer,
 * while the rwb_ functions feed zrdetail from a character record.
 */
#include "rwbdetail.h"

#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "rwblines.h"
#include "rwbsplinetangents.h"
#include "zovalloc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

int fitcontour(const int *first, const int *last, const int16_t *types, const float *x,
               const float *y, float *tx, float *ty, float *g, float *cx, float *cy, float *clen)
{
    if (*first < 1 || *first >= *last)
        return 0;
    int s = *first;
    while (s < *last) {
        int e = s + 1;
        while (e < *last && types[e - 1] == 14)
            ++e;
        if (e - s > 1)
            splinetangents(&s, &e, first, last, types, x, y, tx, ty, g, cx, cy, clen);
        s = e;
    }
    chordlengths(first, last, first, last, types, x, y, cx, cy, clen);
    return 0;
}

namespace {

struct Vec {
    float x, y;
};

// The contour tangent arrays of the whole outline, indexed by point number.
struct Fit {
    // Tin reads g(k - 2) and g(k - 1), indices k - 3 and k - 2. A fitted run has at least three
    // points, so none ends at point 1 or 2, and those get a zero vector.
    float *tx, *ty, *g, *cx, *cy, *clen;
    Vec T(int k) const { return {tx[k - 1], ty[k - 1]}; }
    // The run's tangent arriving at a non-curve point k.
    Vec Tin(int k) const { return k >= 3 ? Vec{g[k - 3], g[k - 2]} : Vec{0, 0}; }
    Vec ch(int k) const { return {cx[k - 1], cy[k - 1]}; }
};

// Keeps just the flag of dirtest and drops its four other results. Callers read 0 as a flat
// segment and two different non-zero flags on either side of a point as an inflection.
int arcTest(Vec chord, Vec b, Vec c)
{
    float c1, c2, d1, d2;
    int flag = 0;
    dirtest(&chord.x, &chord.y, &b.x, &b.y, &c.x, &c.y, &c1, &c2, &d1, &d2, &flag);
    return flag;
}

bool isOnCurve(int type) { return type == 13 || type == 14 || type == 15; }

// The records of one contour f..l; the closing point l stands for f.
struct ContourDetail {
    // Borrowed for one contour: the struct owns nothing and must not outlive zrdetail's arrays.
    // Its methods are const yet fill records, as table is a pointer to writable ones.
    const int16_t *types;
    const float *x, *y;
    const Fit &fit;
    ZrDetail *table;
    int f, l;

    int type(int k) const { return types[k - 1]; }
    ZrDetail &rec(int k) const { return table[k - 1]; }
    // The chord of the segment leaving k: the closing point's segment is the
    // first point's, whose chord the contour fit has.
    Vec segChord(int k) const { return fit.ch(k == l ? f : k); }
    Vec dir(int a, int b) const
    {
        Vec u;
        float len;
        dirlen(&x[a - 1], &y[a - 1], &x[b - 1], &y[b - 1], &len, &u.x, &u.y);
        return u;
    }

    void fill(int k) const;
    void biarc(int k, int next) const;
    void directions(int k, int prev, int next) const;
    void flatness(int k, int prev, int next) const;
};

// Tries to join k and next by two arcs that match the tangents at both ends. On failure the record
// keeps circles at 0 and weg at the straight distance fill has set.
void ContourDetail::biarc(int k, int next) const
{
    ZrDetail &r = rec(k);
    const Vec tk = fit.T(k), tn = type(next) == 14 ? fit.T(next) : fit.Tin(next);
    float xh, yh, r1, xm1, ym1, r2, xm2, ym2;
    int fail = 1;
    tangentcross(&x[k - 1], &y[k - 1], &tk.x, &tk.y, &x[next - 1], &y[next - 1], &tn.x, &tn.y,
                 &xh, &yh, &r1, &xm1, &ym1, &r2, &xm2, &ym2, &fail);
    if (fail)
        return;
    r.circles = 1;
    r.xh = xh;
    r.yh = yh;
    r.r1 = r1;
    r.xm1 = xm1;
    r.ym1 = ym1;
    r.r2 = r2;
    r.xm2 = xm2;
    r.ym2 = ym2;
    const Vec c = fit.ch(k);
    const float pk = std::atan2(tk.y, tk.x), pc = std::atan2(c.y, c.x), pn = std::atan2(tn.y, tn.x);
    float d1, d2;
    // The first arc turns from the tangent at k to the chord, the second from the chord to the
    // arriving tangent. For a quarter circle of radius 100 each turn is 0.785, so each arc is 78.5
    // long and weg is 157, against a chord of 141.4. Radii and turns carry signs, hence the fabs.
    anglediff(&pk, &pc, &d1);
    anglediff(&pc, &pn, &d2);
    r.arc1 = std::fabs(d1 * r1);
    r.arc2 = std::fabs(d2 * r2);
    r.weg = r.arc1 + r.arc2;
}

void ContourDetail::directions(int k, int prev, int next) const
{
    ZrDetail &r = rec(k);
    Vec in{0, 0}, out{0, 0};
    switch (type(k)) {
    case 12:
        in = type(l) == 14 ? fit.T(k) : fit.ch(prev); // prev is l - 1
        out = type(next) == 14 ? fit.T(k) : fit.ch(k);
        break;
    case 13: {
        if (type(prev) == 14)
            in = fit.Tin(k);
        else if (type(prev) == 13 || type(prev) == 15)
            in = dir(prev, k);
        else
            in = segChord(prev);
        // The closing point l stands for f, so what leaves it is looked up under f.
        const int j = k == l ? f : k;
        if (type(next) == 14)
            out = fit.T(j);
        else if (type(next) == 13 || type(next) == 15)
            out = dir(k, next);
        else
            out = fit.ch(j);
        break;
    }
    case 14:
    case 15:
        in = out = fit.T(k);
        break;
    default:
        break;
    }
    r.cein = in.x;
    r.sein = in.y;
    r.caus = out.x;
    r.saus = out.y;
}

// The flat-segment rules of a curve point: which neighbours (P, K, N) act
// as corners or tangent points, by the types of prev and next.
struct FlatRule {
    int prev, next;
    bool endsAtCorner; // the segment after k ends at a corner: use its arriving tangent
    int p, k, n; // islike given to prev, k, next; 0 leaves it
};
// The nine rows hold each pairing of types 13, 14 and 15 once, so at most one row fits a point.
const FlatRule kFlatRules[] = {
    {14, 14, false, 15, 13, 15}, {14, 15, false, 15, 13, 13}, {14, 13, true, 15, 13, 13},
    {15, 14, false, 13, 13, 15}, {15, 15, false, 13, 13, 13}, {15, 13, true, 13, 13, 0},
    {13, 14, false, 0, 13, 15},  {13, 15, false, 0, 13, 13},  {13, 13, true, 0, 13, 0},
};

void ContourDetail::flatness(int k, int prev, int next) const
{
    // The segment arriving at k starts at k - 1 even for k = f + 1, where prev is the closing
    // point l.
    const int before = k - 1;
    const bool aFlat = arcTest(segChord(before), fit.T(before), fit.T(k)) == 0;
    for (const FlatRule &rule : kFlatRules) {
        if (rule.prev != type(prev) || rule.next != type(next))
            continue;
        const Vec end = rule.endsAtCorner ? fit.Tin(next) : fit.T(next);
        // The matching row needs both segments flat; otherwise the search ends and the weaker rule
        // below, which needs the arriving segment alone, gets its turn.
        if (!aFlat || arcTest(segChord(k), fit.T(k), end) != 0)
            break;
        if (rule.p)
            rec(prev).islike = rule.p;
        rec(k).islike = rule.k;
        if (rule.n)
            rec(next).islike = rule.n;
        return;
    }
    if (isOnCurve(type(prev)) && aFlat) {
        rec(prev).islike = type(prev) == 14 ? 15 : 13;
        rec(k).islike = 15;
    }
}

void ContourDetail::fill(int k) const
{
    ZrDetail &r = rec(k);
    r.ke = int16_t(type(k));
    r.kclose = int16_t(k == f ? type(l) : type(k));
    r.X = x[k - 1];
    r.Y = y[k - 1];
    r.C = fit.tx[k - 1];
    r.S = fit.ty[k - 1];
    r.G = fit.g[k - 1];
    r.C0 = fit.cx[k - 1];
    r.S0 = fit.cy[k - 1];
    r.DS = fit.clen[k - 1];

    int next = k, prev = k;
    if (f != l) {
        // The closing point repeats the first, so wrapping skips one of the two. For f = 1, l = 5:
        // points 1 and 5 get prev 4 and next 2, point 2 gets prev 5, point 4 gets next 5.
        next = k == f || k == l ? f + 1 : k + 1;
        prev = k == f || k == l ? l - 1 : k == f + 1 ? l : k - 1;
    }
    float len;
    Vec u;
    dirlen(&x[k - 1], &y[k - 1], &x[next - 1], &y[next - 1], &len, &u.x, &u.y);
    r.weg = len;
    if (next != k && (r.kclose == 14 || type(next) == 14))
        biarc(k, next);
    directions(k, prev, next);
    // A curve point at a contour's start would have no segment before it.
    if (type(k) != 14 || f == l || k == f)
        return;
    int f1 = 0, f2 = 0;
    const int tp = type(prev), tn = type(next);
    if (isOnCurve(tp) && (tn == 14 || tn == 15)) {
        f1 = arcTest(segChord(prev), fit.T(prev), fit.T(k));
        f2 = arcTest(segChord(k), fit.T(k), fit.T(next));
    } else if ((tp == 14 || tp == 15) && tn == 13) {
        // A run that ends at a corner leaves its arriving tangent in g, so Tin takes the place of
        // T. Between two corners neither branch runs and infl stays 0.
        f1 = arcTest(segChord(prev), fit.T(prev), fit.T(k));
        f2 = arcTest(segChord(k), fit.T(k), fit.Tin(next));
    }
    r.infl = f1 != 0 && f2 != 0 && f1 != f2;
    flatness(k, prev, next);
}

} // namespace

ZrDetail *zrdetail(const int *n, const int16_t *table, const int16_t *types, const float *x,
                   const float *y)
{
    const int N = *n < 0 ? 0 : *n;
    ZrDetail *out = ttCallocArray<ZrDetail>(unsigned(N));
    float *work[6] = {};
    bool ok = out != nullptr;
    for (float *&w : work) {
        w = ttCallocArray<float>(unsigned(N) + 10);
        ok = ok && w;
    }
    // Works after a partial allocation as well, since the work pointers start out null and freeptr
    // accepts that.
    const auto release = [&] {
        for (float *&w : work)
            freeptr(&w);
    };
    if (!ok) {
        std::printf("zrdetail: malloc failed.");
        release();
        freeptr(&out);
        return nullptr;
    }
    const Fit fit{work[0], work[1], work[2], work[3], work[4], work[5]};
    const int contours = rwbContourTotal(table);
    for (int c = 1; c <= contours; ++c) {
        int sense, nesting, f, l, status = 0;
        zr4poi(table, &c, &sense, &nesting, &f, &l, &status);
        // Checked before the contour is touched: l beyond N would make fitcontour and fill write
        // past the arrays.
        if (status == 0 && l >= f && (f < 1 || l > N))
            status = 1; // a contour the point arrays do not hold
        if (status) {
            std::printf("<zrdetail> bad status zr4poi %d, exiting \n", status);
            release();
            freeptr(&out);
            return nullptr;
        }
        if (l < f)
            continue;
        fitcontour(&f, &l, types, x, y, fit.tx, fit.ty, fit.g, fit.cx, fit.cy, fit.clen);
        const ContourDetail contour{types, x, y, fit, out, f, l};
        for (int k = f; k <= l; ++k)
            contour.fill(k);
    }
    for (int k = 0; k < N; ++k) {
        ZrDetail &r = out[k];
        // Cross product over dot product gives the signed turn: arriving along (1, 0) and leaving
        // along (0, 1) gives atan2(1, 0), a left turn of 1.571. Zero directions give 0.
        r.dphi = std::atan2(r.cein * r.saus - r.sein * r.caus, r.sein * r.saus + r.cein * r.caus);
    }
    release();
    return out;
}

namespace {

const ZrDetail *recordAt(const ZrDetail *table, const int *n, const int *k, int *status)
{
    *status = !table || *k < 1 || *k > *n;
    return *status ? nullptr : table + (*k - 1);
}

} // namespace

int zrdetail_weg(const ZrDetail *table, const int *n, const int *k, float *weg, int *status)
{
    if (const ZrDetail *r = recordAt(table, n, k, status))
        *weg = r->weg;
    return 0;
}

int zrdetail_values(const ZrDetail *table, const int *n, const int *k, ZrDetailValues *values,
                    int *status)
{
    // The list below follows the field order of ZrDetailValues, y before x in the directions; the
    // two angles are computed here as the record does not store them.
    const ZrDetail *r = recordAt(table, n, k, status);
    if (!r)
        return 0;
    *values = {r->C,    r->S,    r->G,    r->C0,   r->S0,
               r->DS,   r->sein, r->cein, r->saus, r->caus,
               std::atan2(r->sein, r->cein), std::atan2(r->saus, r->caus), r->dphi};
    return 0;
}

int zrdetail_infl(const ZrDetail *table, const int *n, const int *k, int *infl, int *status)
{
    if (const ZrDetail *r = recordAt(table, n, k, status))
        *infl = r->infl;
    return 0;
}

int zrdetail_print(const ZrDetail *table, const int *n)
{
    if (!table)
        return 0;
    const double deg = 180.0 / 3.14159;
    std::printf("ind  ke       X       Y   C      S      G      C0      S0        DS   sein   cein "
                "  saus   caus    wrein   wraus   dphideg weg\n");
    for (int k = 0; k < *n; ++k) {
        const ZrDetail &r = table[k];
        std::printf("%3d %3d %7.1f %7.1f %6.3f %6.3f %6.3f %6.3f %6.3f %9.2f %6.3f %6.3f %6.3f "
                    "%6.3f %8.2f %8.2f %8.2f %8.2f",
                    k + 1, r.ke, r.X, r.Y, r.C, r.S, r.G, r.C0, r.S0, r.DS, r.sein, r.cein, r.saus,
                    r.caus, std::atan2(r.sein, r.cein) * deg, std::atan2(r.saus, r.caus) * deg,
                    r.dphi * deg, r.weg);
        if (r.ke == 14 && r.infl == 1)
            std::printf(" Infl. ");
        if (r.ke == 14 && r.islike)
            std::printf(" islike %d", r.islike);
        std::printf("\n");
        if (r.circles == 1)
            std::printf("circles %8.2f %8.2f %9.2f %8.2f %8.2f %9.2f %8.2f %8.2f\n", r.xh, r.yh,
                        r.r1, r.xm1, r.ym1, r.r2, r.xm2, r.ym2);
    }
    return 0;
}

ZrDetail *rwb_detail(const RwbCharacter *rec)
{
    if (!rec || rec->pointCount <= 0 || !rec->contours || !rec->types || !rec->x || !rec->y)
        return nullptr;
    return zrdetail(&rec->pointCount, rec->contours, rec->types, rec->x, rec->y);
}

ZrDetail *rwb_contour_detail(const RwbCharacter *rec, int k, int *count, int *first, int *last)
{
    int sense = 0, nesting = 0, f = 0, l = -1, status = 1;
    if (rec && rec->contours && rec->types && rec->x && rec->y) {
        zr4poi(rec->contours, &k, &sense, &nesting, &f, &l, &status);
        if (status == 0 && (f < 1 || l > rec->pointCount))
            status = 1;
    }
    if (status) {
        // With 0 and -1 the count n below becomes 0, and the outputs get their documented failure
        // values.
        f = 0;
        l = -1;
    }
    const int n = l - f + 1;
    if (count)
        *count = status ? 0 : n;
    if (first)
        *first = f;
    if (last)
        *last = l;
    if (status || n <= 0)
        return nullptr;
    // One entry whose address names point 1: the points handed over start
    // at the contour's first point.
    int16_t table[8];
    rwbSplitWords(8, table);
    const int16_t *entry = rec->contours + 2 + 6 * (k - 1);
    for (int w = 0; w < 6; ++w)
        table[2 + w] = entry[w];
    rwbSplitWords(3, table + 2);
    // Shifting the arrays by f - 1 makes point f the callee's point 1. For f = 11 and l = 20 the
    // result has 10 records, numbered from 1.
    return zrdetail(&n, table, rec->types + f - 1, rec->x + f - 1, rec->y + f - 1);
}
