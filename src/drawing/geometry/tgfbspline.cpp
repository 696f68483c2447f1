/*
 * Evaluates B-splines and converts them to piecewise polynomials, each algorithm written once as a
 * template that the public functions at the end call for float and double. Evaluation finds the
 * knot interval of the parameter, then runs the recurrence on the k coefficients that act there.
 * Conversion counts the knot intervals of non-zero length, allocates for that count, and fills
 * each piece from coefficient differences and the basis values at its left break. The polynomial
 * evaluation reads that layout back with the same interval search. Nothing is kept between calls,
 * and only the conversion allocates from the heap.
 */
#include "tgfbspline.h"

#include <cstdint>

namespace {

// The scratch arrays live on the stack: the order is bounded, and an evaluation that allocated
// would spend more time in the heap than in the recurrence.
constexpr int32_t kMax = TGF_BSPLINE_MAX_ORDER;

bool validOrder(int32_t k)
{
    return k >= 1 && k <= kMax;
}

template <typename T> void findInterval(const T *xt, int32_t m, T x, int32_t *left, int32_t *flag)
{
    if (!xt || m < 1 || x < xt[0]) {
        *flag = -1;
        *left = 0;
        return;
    }
    if (x > xt[m - 1]) {
        *flag = 1;
        *left = m - 1;
        return;
    }
    // Entries before lo are not above x and entries after hi are, so lo - 1 ends on the last of
    // equal entries: for 0, 0, 1, 2 and x = 0, left is 1.
    int32_t lo = 0, hi = m - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (xt[mid] <= x)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    *flag = 0;
    *left = lo - 1;
}

template <typename T> void interv(const T *xt, int32_t L, T x, int32_t *left, int32_t *flag)
{
    *left = 0;
    if (!xt) {
        *flag = -1;
        return;
    }
    if (L < 1) {
        // One entry: no interval, only the sides of it.
        *flag = x < xt[0] ? -1 : 1;
        return;
    }
    // Tested before the search, which relies on x lying below xt[L]. The last entry itself already
    // counts as beyond, since the intervals are open on the right.
    if (x >= xt[L]) {
        *flag = 1;
        *left = L - 1;
        return;
    }
    if (x < xt[0]) {
        *flag = -1;
        return;
    }
    // Gallop upwards, then halve: short for the first intervals, where most curves are asked.
    int32_t lo = 0, hi = 1, step = 1;
    // xt[lo] <= x holds throughout. With xt[i] = i, L = 100 and x = 5.5, hi goes 1, 2, 4, 8, and
    // halving between 4 and 8 leaves lo = 5.
    while (hi < L && x >= xt[hi]) {
        lo = hi;
        // Summed in 64 bits because lo + step can pass INT32_MAX for a large L; hi is then held at
        // L, whose entry is known to lie above x.
        const int64_t next = int64_t(lo) + step;
        hi = next >= L ? L : int32_t(next);
        step = step < (1 << 29) ? step * 2 : step;
    }
    // Halving until mid = lo, without branches on the knots: a parameter's interval is as
    // unpredictable for the processor as the parameter.
    while (hi - lo > 1) {
        const int32_t mid = lo + (hi - lo) / 2;
        const bool below = xt[mid] <= x;
        lo = below ? mid : lo;
        hi = below ? hi : mid;
    }
    *flag = 0;
    *left = lo < L ? lo : L - 1;
}

// Steps 4 to 7 of the evaluation on the interval i, K the order (0: given by k at run time, so
// that the common orders get loops the compiler unrolls).
template <typename T, int32_t K>
T deBoor(const T *t, const T *c, int32_t n, int32_t k, int32_t i, int32_t L, T x, int32_t j)
{
    if (K > 0)
        k = K;
    T aj[kMax], dm[kMax], dp[kMax];
    if (i - k + 1 >= 0 && i < n) {
        // Inside the knots: every coefficient and knot of the interval is there.
        for (int32_t m = 0; m < k; ++m)
            aj[m] = c[i - k + 1 + m];
        // In dm[q - 1 - m] + dp[m] the x cancels, leaving the knot span t[i + 1 + m] - t[i - q + 1
        // + m]. That span contains the interval of x, so for ordered knots the divisor is
        // positive.
        for (int32_t m = 0; m < k - 1; ++m) {
            dm[m] = x - t[i - m];
            dp[m] = t[i + 1 + m] - x;
        }
    } else {
        // Unclamped ends: the missing coefficients count as 0, the missing knots as the end knots.
        for (int32_t m = 0; m < k; ++m) {
            const int32_t g = i - k + 1 + m;
            aj[m] = g >= 0 && g < n ? c[g] : 0;
        }
        for (int32_t m = 0; m < k - 1; ++m) {
            dm[m] = x - t[i - m >= 0 ? i - m : 0];
            dp[m] = t[i + 1 + m <= L ? i + 1 + m : L] - x;
        }
    }
    // Each pass blends neighbours in place, with m rising so that aj[m + 1] is still the previous
    // pass's value. For k = 2, knots 0, 0, 1, 1, coefficients 2, 6 and x = 0.25 the result is (6 *
    // 0.25 + 2 * 0.75) / 1 = 3.
    if (j == 0) {
        // Values alone, the common call: with a fixed order these loops unroll completely.
        for (int32_t q = k - 1; q >= 1; --q)
            for (int32_t m = 0; m < q; ++m)
                aj[m] = (aj[m + 1] * dm[q - 1 - m] + aj[m] * dp[m]) / (dm[q - 1 - m] + dp[m]);
        return aj[0];
    }
    // Each of these j passes replaces the coefficients by those of the derivative, one fewer and
    // one order lower; the passes after them evaluate that spline. The example above with j = 1
    // gives 1 * (6 - 2) / 1 = 4.
    for (int32_t d = 1; d <= j; ++d) {
        const int32_t q = k - d;
        for (int32_t m = 0; m < q; ++m)
            aj[m] = T(q) * (aj[m + 1] - aj[m]) / (dm[q - 1 - m] + dp[m]);
    }
    for (int32_t d = j + 1; d <= k - 1; ++d) {
        const int32_t q = k - d;
        for (int32_t m = 0; m < q; ++m)
            aj[m] = (aj[m + 1] * dm[q - 1 - m] + aj[m] * dp[m]) / (dm[q - 1 - m] + dp[m]);
    }
    return aj[0];
}

template <typename T> T bsplineEval(const T *t, const T *c, int32_t n, int32_t k, T x, int32_t j)
{
    // The bound on n keeps n + k - 1 within int32_t. For j >= k the 0 is also the true derivative,
    // the pieces having degree k - 1.
    if (!t || !c || n < 1 || n > INT32_MAX - kMax || !validOrder(k) || j < 0 || j >= k)
        return 0;
    const int32_t L = n + k - 1;
    int32_t i = 0, flag = 0;
    interv(t, L, x, &i, &flag);
    if (flag < 0)
        return c[0];
    if (flag > 0)
        return c[n - 1];
    switch (k) {
    // Order 1 is constant on each interval and j can only be 0; i is at most L - 1, which is n - 1
    // here.
    case 1:
        return c[i];
    case 2:
        return deBoor<T, 2>(t, c, n, k, i, L, x, j);
    case 3:
        return deBoor<T, 3>(t, c, n, k, i, L, x, j);
    case 4:
        return deBoor<T, 4>(t, c, n, k, i, L, x, j);
    default:
        return deBoor<T, 0>(t, c, n, k, i, L, x, j);
    }
}

// The recurrence of the basis, continued from order `from` (b holding those values) up to h, with
// dr and dl kept by the caller between calls.
template <typename T> void basisFrom(const T *t, int32_t from, int32_t h, T x, int32_t left, T *b, T *dr, T *dl)
{
    // Pass m turns the m + 1 values of order m + 1 into the m + 2 values of the next order. It
    // reads the dr and dl entries of earlier passes, so a caller that continues from a higher
    // order must keep x, left and both arrays unchanged.
    for (int32_t m = from - 1; m <= h - 2; ++m) {
        dr[m] = t[left + m + 1] - x;
        dl[m] = x - t[left - m >= 0 ? left - m : 0];
        T saved = 0;
        // saved carries the share of each term that belongs to the next B-spline. With knots 0, 0,
        // 1, 1, left = 1 and x = 0.25, the single 1 splits into 0.75 and 0.25, and the sum stays
        // 1. t[left] must lie below t[left + 1], or a divisor can be 0.
        for (int32_t i = 0; i <= m; ++i) {
            const T term = b[i] / (dr[i] + dl[m - i]);
            b[i] = saved + dr[i] * term;
            saved = dl[m - i] * term;
        }
        b[m + 1] = saved;
    }
}

template <typename T> void bsplineBasis(const T *t, int32_t h, T x, int32_t left, T *b)
{
    if (!t || !b || !validOrder(h) || left < 0)
        return;
    T dr[kMax + 1], dl[kMax + 1];
    b[0] = 1;
    basisFrom(t, 1, h, x, left, b, dr, dl);
}

template <typename T> int32_t pieceCount(const T *t, int32_t n, int32_t k)
{
    int32_t l = 0;
    // Equal neighbours bound an interval of no length, which gives no piece: knots 0, 0, 1, 1, 2,
    // 2 with n = 4 and k = 2 give 2.
    for (int32_t p = k; p <= n; ++p)
        if (t[p] != t[p - 1])
            ++l;
    return l;
}

// The k derivatives at t[p - 1] of the piece over [t[p - 1], t[p]], into coef[d * l + q].
template <typename T> void pieceCoefficients(const T *t, const T *c, int32_t k, int32_t p, int32_t l, int32_t q,
                                             T *coef)
{
    const int32_t left = p - 1;
    T table[kMax][kMax] = {};
    for (int32_t i = 0; i < k; ++i)
        table[i][0] = c[p - k + i];
    // Column col holds the k - col coefficients of the col-th derivative, each made from two of
    // the column before. Where diff is not positive the entry keeps its initial 0.
    for (int32_t col = 1; col < k; ++col) {
        const int32_t kmj = k - col;
        for (int32_t i = 0; i < kmj; ++i) {
            const T diff = t[left + 1 + i] - t[left + 1 + i - kmj];
            if (diff > 0)
                table[i][col] = (table[i + 1][col - 1] - table[i][col - 1]) / diff * T(kmj);
        }
    }
    T b[kMax], dr[kMax + 1], dl[kMax + 1];
    b[0] = 1;
    coef[(k - 1) * l + q] = table[0][k - 1];
    // Derivative d is a spline of order k - d, so the basis grows one order per pass while d
    // falls, and one run of the recurrence serves them all. Knots 0, 0, 1, 1 with coefficients 2,
    // 6 give the slope 4 first, then the value 1 * 2 + 0 * 6 = 2.
    for (int32_t order = 2; order <= k; ++order) {
        basisFrom(t, order - 1, order, t[left], left, b, dr, dl);
        const int32_t d = k - order;
        T sum = 0;
        for (int32_t i = 0; i < order; ++i)
            sum += b[i] * table[i][d];
        coef[d * l + q] = sum;
    }
}

template <typename T> T *newArray(int64_t count, VM_Heap heap)
{
    T *p = nullptr;
    // A size that is not positive allocates nothing and returns null, which the conversion handles
    // like a failed allocation.
    const int32_t size = VM_Array_Size(count, int64_t(sizeof(T)));
    if (size > 0)
        VM_New(size, &p, heap);
    return p;
}

// VM_Delete is given the byte size, so count must be the one the array was allocated with.
template <typename T> void deleteArray(int64_t count, T *&p, VM_Heap heap)
{
    if (p)
        VM_Delete(VM_Array_Size(count, int64_t(sizeof(T))), &p, heap);
}

template <typename T>
void bsplineToPP(const T *t, const T *const *cs, int32_t arrays, int32_t n, int32_t k, T **breaks, T **const *coefs,
                 int32_t *l, VM_Heap heap)
{
    *breaks = nullptr;
    // Cleared before the first check, so that an early return leaves an empty form and the cleanup
    // can tell which arrays were allocated.
    for (int32_t a = 0; a < arrays; ++a)
        *coefs[a] = nullptr;
    *l = 0;
    bool have = t && n >= 1 && n <= INT32_MAX - kMax && validOrder(k);
    for (int32_t a = 0; a < arrays; ++a)
        have = have && cs[a];
    if (!have)
        return;
    const int32_t pieces = pieceCount(t, n, k);
    const int64_t coefCount = int64_t(k) * pieces;
    if (pieces > 0) {
        bool ok = true;
        for (int32_t a = 0; a < arrays; ++a)
            ok = ok && (*coefs[a] = newArray<T>(coefCount, heap)) != nullptr;
        if (!ok) {
            for (int32_t a = 0; a < arrays; ++a)
                deleteArray(coefCount, *coefs[a], heap);
            return;
        }
    }
    // The knots from t[k - 1] to t[n] are all equal: the form is that one break, with l at 0 and
    // no coefficients.
    if (pieces == 0) {
        *breaks = newArray<T>(1, heap);
        if (*breaks)
            (*breaks)[0] = t[k - 1];
        return;
    }
    *breaks = newArray<T>(int64_t(pieces) + 1, heap);
    if (!*breaks) {
        for (int32_t a = 0; a < arrays; ++a)
            deleteArray(coefCount, *coefs[a], heap);
        return;
    }
    (*breaks)[0] = t[k - 1];
    int32_t q = 0;
    for (int32_t p = k; p <= n; ++p) {
        // This skip must match the test in pieceCount: q then ends at pieces, the count the arrays
        // were sized for.
        if (t[p] == t[p - 1])
            continue;
        (*breaks)[q + 1] = t[p];
        for (int32_t a = 0; a < arrays; ++a)
            pieceCoefficients(t, cs[a], k, p, pieces, q, *coefs[a]);
        ++q;
    }
    *l = pieces;
}

template <typename T> T ppEval(const T *breaks, const T *coef, int32_t l, int32_t k, T x, int32_t j)
{
    if (!breaks || !coef || l < 1 || !validOrder(k) || j < 0 || j >= k)
        return 0;
    T v = 0;
    int32_t f = k - j;
    int32_t i = 0, flag = 0;
    interv(breaks, l, x, &i, &flag);
    // The flag is not needed: interv gives piece 0 below the breaks and l - 1 beyond them, so h
    // may be negative or longer than the piece.
    const T h = x - breaks[i];
    // Horner's scheme over stored derivatives, the falling f supplying the factorials: k = 3 and j
    // = 0 give c0 + h * (c1 + h * c2 / 2). The first division acts on v = 0.
    for (int32_t m = k - 1; m >= j; --m) {
        v = (v / T(f)) * h + coef[m * l + i];
        --f;
    }
    return v;
}

} // namespace

void TGF_Find_Interval(const float *xt, int32_t m, float x, int32_t *left, int32_t *flag)
{
    findInterval(xt, m, x, left, flag);
}

void TGF_Find_Interval_D(const double *xt, int32_t m, double x, int32_t *left, int32_t *flag)
{
    findInterval(xt, m, x, left, flag);
}

void TGF_Interv(const float *xt, int32_t L, float x, int32_t *left, int32_t *flag)
{
    interv(xt, L, x, left, flag);
}

void TGF_Interv_D(const double *xt, int32_t L, double x, int32_t *left, int32_t *flag)
{
    interv(xt, L, x, left, flag);
}

float TGF_Drawing_BSpline_Eval(const float *t, const float *c, int32_t n, int32_t k, float x, int32_t j)
{
    return bsplineEval(t, c, n, k, x, j);
}

double TGF_BSpline_Eval_D(const double *t, const double *c, int32_t n, int32_t k, double x, int32_t j)
{
    return bsplineEval(t, c, n, k, x, j);
}

void TGF_BSpline_Basis(const float *t, int32_t h, float x, int32_t left, float *b)
{
    bsplineBasis(t, h, x, left, b);
}

void TGF_BSpline_Basis_D(const double *t, int32_t h, double x, int32_t left, double *b)
{
    bsplineBasis(t, h, x, left, b);
}

void TGF_BSpline_To_PP(const float *t, const float *c, int32_t n, int32_t k, float **breaks, float **coef,
                       int32_t *l, VM_Heap heap)
{
    float **const coefs[1] = {coef};
    bsplineToPP(t, &c, 1, n, k, breaks, coefs, l, heap);
}

void TGF_BSpline_To_PP_D(const double *t, const double *c, int32_t n, int32_t k, double **breaks, double **coef,
                         int32_t *l, VM_Heap heap)
{
    double **const coefs[1] = {coef};
    bsplineToPP(t, &c, 1, n, k, breaks, coefs, l, heap);
}

// Both coordinates pass through one conversion and so share breaks and l; if either array is null,
// neither gets a form.
void TGF_BSpline_To_PP_XY(const float *t, const float *cx, const float *cy, int32_t n, int32_t k, float **breaks,
                          float **coefx, float **coefy, int32_t *l, VM_Heap heap)
{
    const float *cs[2] = {cx, cy};
    float **const coefs[2] = {coefx, coefy};
    bsplineToPP(t, cs, 2, n, k, breaks, coefs, l, heap);
}

float TGF_PP_Eval(const float *breaks, const float *coef, int32_t l, int32_t k, float x, int32_t j)
{
    return ppEval(breaks, coef, l, k, x, j);
}

double TGF_PP_Eval_D(const double *breaks, const double *coef, int32_t l, int32_t k, double x, int32_t j)
{
    return ppEval(breaks, coef, l, k, x, j);
}
