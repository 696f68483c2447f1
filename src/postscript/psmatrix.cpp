/*
 * Does small dense matrix arithmetic on plain arrays that the caller owns, through templates over
 * the size N and the element type T. The public functions are thin wrappers that fix both, many of
 * them generated by two macros. The 3 x 3 float product and inverse go instead to written-out
 * versions that follow the generic order of operations. No state is kept between calls and no
 * function reports failure: a nearly singular matrix shows only in what the inverse leaves in its
 * output.
 */
#include "psmatrix.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The index of a diagonal cell is a multiple of N + 1: for N = 3 these are 0, 4 and 8. The
// builders below start from this matrix and then set just the cells that differ.
template <int N, typename T> void identity(T *m)
{
    for (int i = 0; i < N * N; ++i)
        m[i] = i % (N + 1) == 0 ? T(1) : T(0);
}

// Prints to standard output with three decimals, so 0.0004 shows as 0.000 and matrices that differ
// can look alike.
template <int N, typename T> void dumpMatrix(const T *m)
{
    std::printf("********************************* %d x %d Matrix *********************************\n\n", N, N);
    for (int r = 0; r < N; ++r) {
        for (int c = 0; c < N; ++c)
            std::printf("%10.3f", double(m[r * N + c]));
        std::printf("\n");
    }
    std::printf("\n");
}

template <int N, typename T> void dumpVector(const T *v)
{
    std::printf("********************************* %d Vector *********************************\n\n", N);
    for (int i = 0; i < N; ++i)
        std::printf("%10.3f", double(v[i]));
    std::printf("\n");
}

// The array out must not overlap v or m: out[0] is cleared and summed before the later rows read
// v[0] again.
template <int N, typename T> void multVector(const T *m, const T *v, T *out)
{
    for (int i = 0; i < N; ++i) {
        out[i] = 0;
        for (int j = 0; j < N; ++j)
            out[i] += m[i * N + j] * v[j];
    }
}

// With column vectors the product applies b first and then a, so swapping the arguments changes
// the result.
template <int N, typename T> void multMatrix(const T *a, const T *b, T *out)
{
    // Both inputs are copied first: out may be a or b.
    T ca[N * N], cb[N * N];
    std::memcpy(ca, a, sizeof ca);
    std::memcpy(cb, b, sizeof cb);
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) {
            T s = 0;
            for (int k = 0; k < N; ++k)
                s += ca[r * N + k] * cb[k * N + c];
            out[r * N + c] = s;
        }
}

template <int N, typename T> void transpose(T *m)
{
    // Starting c at r + 1 visits each pair across the diagonal once; a full sweep would swap every
    // pair twice and restore the matrix.
    for (int r = 0; r < N; ++r)
        for (int c = r + 1; c < N; ++c) {
            const T t = m[r * N + c];
            m[r * N + c] = m[c * N + r];
            m[c * N + r] = t;
        }
}

// The angle is in radians, and the sine sits above the diagonal: a positive angle sends (1, 0) to
// (cos, -sin), clockwise with y pointing up. A caller that wants counter-clockwise turns negates
// the angle, so -pi/2 sends (1, 0) to (0, 1).
template <int N, typename T> void rotate(T *m, T angle)
{
    identity<N>(m);
    m[0] = m[N + 1] = std::cos(angle);
    m[1] = std::sin(angle);
    m[N] = -std::sin(angle);
}

// Only cell (0, 1) changes, so x becomes x + tan(angle) * y and y stays as it was.
template <int N, typename T> void skew(T *m, T angle)
{
    identity<N>(m);
    m[1] = std::tan(angle);
}

// Scales every cell, the bottom row included. Each cell is read before it is written, so out may
// be m.
template <int N, typename T> void multScalar(const T *m, T s, T *out)
{
    for (int i = 0; i < N * N; ++i)
        out[i] = m[i] * s;
}

// The determinant of the n x n matrix a (row stride n), by cofactors: n is at most 3 here.
template <typename T> T det(const T *a, int n)
{
    if (n == 1)
        return a[0];
    if (n == 2)
        return a[0] * a[3] - a[1] * a[2];
    // Expands along row 0: the minor for column j drops that row and column, and the signs run +,
    // -, +. For n = 3 each minor has four cells and the recursion ends in the 2 x 2 case.
    T s = 0;
    for (int j = 0; j < n; ++j) {
        T minor[9];
        int k = 0;
        for (int r = 1; r < n; ++r)
            for (int c = 0; c < n; ++c)
                if (c != j)
                    minor[k++] = a[r * n + c];
        const T term = a[j] * det(minor, n - 1);
        s += j % 2 == 0 ? term : -term;
    }
    return s;
}

template <int N, typename T> void invert(const T *m, T *out, T threshold)
{
    // The copy lets out be m, since the cofactors read the source cells after out has begun to
    // fill.
    T a[N * N];
    std::memcpy(a, m, sizeof a);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            // Nine cells are enough for the largest minor, the 3 x 3 one of a 4 x 4 matrix.
            T minor[9];
            int k = 0;
            for (int r = 0; r < N; ++r)
                for (int c = 0; c < N; ++c)
                    if (r != i && c != j)
                        minor[k++] = a[r * N + c];
            const T d = det(minor, N - 1);
            // The cofactor of (i, j) is stored at (j, i), which builds the adjugate directly, with
            // no separate transpose.
            out[j * N + i] = (i + j) % 2 == 0 ? d : -d;
        }
    // Row 0 of the source times column 0 of the adjugate gives the determinant from cofactors
    // already computed.
    T determinant = 0;
    for (int j = 0; j < N; ++j)
        determinant += a[j] * out[j * N];
    // Below the threshold the undivided adjugate stays, as a singular matrix leaves it.
    if (!(std::fabs(determinant) >= threshold))
        return;
    for (int i = 0; i < N * N; ++i)
        out[i] /= determinant;
}

// The n values go down the last column from the top, and rows beyond n keep their identity cell.
// With n = N the last value replaces the 1 in the bottom right corner.
template <int N, typename T> void lastColumn(T *m, const T *t, int n)
{
    identity<N>(m);
    for (int i = 0; i < n; ++i)
        m[i * N + N - 1] = t[i];
}

template <int N, typename T> void diagonal(T *m, const T *s, int n)
{
    identity<N>(m);
    for (int i = 0; i < n; ++i)
        m[i * N + i] = s[i];
}

// The 3 x 3 float product, which every concatenation onto the CTM takes: the same sums in the
// same order as multMatrix (0 + a[r][0] b[0][c], then + a[r][1] b[1][c], then + a[r][2] b[2][c]),
// a row of out at a time. Everything is read before anything is written: out may be a or b.
void multMatrix3(const float *a, const float *b, float *out)
{
#if defined(__SSE2__)
    // The packed products and sums are the scalar ones lane by lane; lane 3 is never stored.
    const __m128 b0 = _mm_loadu_ps(b), b1 = _mm_loadu_ps(b + 3);
    // The last row is loaded as two floats and then one, because a four-float load at b + 6 would
    // read past the ninth element.
    const __m128 b2 = _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64 *>(b + 6)),
                                    _mm_load_ss(b + 8));
    __m128 rows[3];
    for (int r = 0; r < 3; ++r) {
        // Adding to zero first turns a -0 product into 0, as the scalar sum does; the bytewise
        // comparison would tell the two apart.
        __m128 s = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(_mm_set1_ps(a[3 * r]), b0));
        s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(a[3 * r + 1]), b1));
        rows[r] = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(a[3 * r + 2]), b2));
    }
    // This store writes four floats, so out[3] briefly holds lane 3 of row 0. The store of row 1
    // replaces it, which is why row 0 must be written first.
    _mm_storeu_ps(out, rows[0]);
    _mm_storel_pi(reinterpret_cast<__m64 *>(out + 3), rows[1]);
    _mm_store_ss(out + 5, _mm_movehl_ps(rows[1], rows[1]));
    _mm_storel_pi(reinterpret_cast<__m64 *>(out + 6), rows[2]);
    _mm_store_ss(out + 8, _mm_movehl_ps(rows[2], rows[2]));
#else
    multMatrix<3>(a, b, out);
#endif
}

// invert<3> written out: each cofactor is the 2 x 2 minor's a d - b c of the remaining rows and
// columns in order, the determinant is 0 + a00 C00 + a01 C10 + a02 C20, and below the threshold
// the adjugate stays; the same operations in the same order, without the minors' copies.
void invert3(const float *m, float *out, float threshold)
{
    const float a0 = m[0], a1 = m[1], a2 = m[2], a3 = m[3], a4 = m[4], a5 = m[5], a6 = m[6], a7 = m[7], a8 = m[8];
    float c[9];
    // The index in c is already transposed. For rows (2, 0, 3), (0, 4, 5), (0, 0, 1), c[0] is 4,
    // c[2] is -12, c[5] is -10 and the determinant is 8, so the inverse has 0.5 in cell 0 and the
    // translation (-1.5, -1.25).
    c[0] = a4 * a8 - a5 * a7;
    c[3] = -(a3 * a8 - a5 * a6);
    c[6] = a3 * a7 - a4 * a6;
    c[1] = -(a1 * a8 - a2 * a7);
    c[4] = a0 * a8 - a2 * a6;
    c[7] = -(a0 * a7 - a1 * a6);
    c[2] = a1 * a5 - a2 * a4;
    c[5] = -(a0 * a5 - a2 * a3);
    c[8] = a0 * a4 - a1 * a3;
    float determinant = 0.0f + a0 * c[0];
    determinant += a1 * c[3];
    determinant += a2 * c[6];
    // The negated comparison also catches a NaN determinant. The limit is absolute, not relative
    // to the entries: scaling x and y by 0.0001 gives about 1e-8 and takes this exit.
    if (!(std::fabs(determinant) >= threshold)) {
        std::memcpy(out, c, sizeof c);
        return;
    }
    for (int i = 0; i < 9; ++i)
        out[i] = c[i] / determinant;
}

} // namespace

// S is the name suffix, N the size and THRESHOLD the smallest absolute determinant that the
// inverse divides by.
#define PS_MTH_DEFINE(S, N, T, THRESHOLD)                                                            \
    void PS_MTH_Identity##S(T *m) { identity<N>(m); }                                                \
    bool PS_MTH_Equal##S(const T *a, const T *b) { return std::memcmp(a, b, sizeof(T) * N * N) == 0; } \
    void PS_MTH_Dump_Matrix##S(const T *m) { dumpMatrix<N>(m); }                                     \
    void PS_MTH_Dump_Vector##S(const T *v) { dumpVector<N>(v); }                                     \
    void PS_MTH_Mult_Vector##S(const T *m, const T *v, T *out) { multVector<N>(m, v, out); }         \
    void PS_MTH_Mult_Matrix##S(const T *a, const T *b, T *out) { multMatrix<N>(a, b, out); }         \
    void PS_MTH_Transpose##S(T *m) { transpose<N>(m); }                                              \
    void PS_MTH_Rotate##S(T *m, T angle) { rotate<N>(m, angle); }                                    \
    void PS_MTH_Skew##S(T *m, T angle) { skew<N>(m, angle); }                                        \
    void PS_MTH_Mult_Scalar##S(const T *m, T s, T *out) { multScalar<N>(m, s, out); }                \
    void PS_MTH_Invert##S(const T *m, T *out) { invert<N>(m, out, T(THRESHOLD)); }

// Size 3 in float is written by hand below, because its product and inverse do not use the
// templates directly.
PS_MTH_DEFINE(4, 4, float, 1e-7)
PS_MTH_DEFINE(3D, 3, double, 1e-15)
PS_MTH_DEFINE(4D, 4, double, 1e-15)
#undef PS_MTH_DEFINE

void PS_MTH_Identity3(float *m) { identity<3>(m); }
// Compares bytes without tolerance: 0 and -0 count as different, while NaNs with the same bits
// count as equal.
bool PS_MTH_Equal3(const float *a, const float *b) { return std::memcmp(a, b, sizeof(float) * 9) == 0; }
void PS_MTH_Dump_Matrix3(const float *m) { dumpMatrix<3>(m); }
void PS_MTH_Dump_Vector3(const float *v) { dumpVector<3>(v); }
void PS_MTH_Mult_Vector3(const float *m, const float *v, float *out) { multVector<3>(m, v, out); }
void PS_MTH_Mult_Matrix3(const float *a, const float *b, float *out) { multMatrix3(a, b, out); }
void PS_MTH_Transpose3(float *m) { transpose<3>(m); }
void PS_MTH_Rotate3(float *m, float angle) { rotate<3>(m, angle); }
void PS_MTH_Skew3(float *m, float angle) { skew<3>(m, angle); }
void PS_MTH_Mult_Scalar3(const float *m, float s, float *out) { multScalar<3>(m, s, out); }
void PS_MTH_Invert3(const float *m, float *out) { invert3(m, out, 1e-7f); }

void PS_MTH_Concat_Matrix3(const float *a, const float *b, float *out)
{
    multMatrix3(a, b, out);
}

// Generates overloads for one to three values, and the argument count becomes n for FN.
// PS_MTH_Scale3(m, 2) therefore stretches x alone and leaves y at 1.
#define PS_MTH_COLUMN(NAME, N, T, FN)                                                                \
    void NAME(T *m, T a) { const T t[] = {a}; FN<N>(m, t, 1); }                                      \
    void NAME(T *m, T a, T b) { const T t[] = {a, b}; FN<N>(m, t, 2); }                              \
    void NAME(T *m, T a, T b, T c) { const T t[] = {a, b, c}; FN<N>(m, t, 3); }

PS_MTH_COLUMN(PS_MTH_Translate3, 3, float, lastColumn)
PS_MTH_COLUMN(PS_MTH_Translate3D, 3, double, lastColumn)
PS_MTH_COLUMN(PS_MTH_Translate4, 4, float, lastColumn)
PS_MTH_COLUMN(PS_MTH_Translate4D, 4, double, lastColumn)
PS_MTH_COLUMN(PS_MTH_Scale3, 3, float, diagonal)
PS_MTH_COLUMN(PS_MTH_Scale3D, 3, double, diagonal)
PS_MTH_COLUMN(PS_MTH_Scale4, 4, float, diagonal)
PS_MTH_COLUMN(PS_MTH_Scale4D, 4, double, diagonal)
#undef PS_MTH_COLUMN

void PS_MTH_Translate4(float *m, float a, float b, float c, float d)
{
    // The fourth value lands in m[15], in place of the identity's 1.
    const float t[] = {a, b, c, d};
    lastColumn<4>(m, t, 4);
}
void PS_MTH_Translate4D(double *m, double a, double b, double c, double d)
{
    const double t[] = {a, b, c, d};
    lastColumn<4>(m, t, 4);
}
void PS_MTH_Scale4(float *m, float a, float b, float c, float d)
{
    const float t[] = {a, b, c, d};
    diagonal<4>(m, t, 4);
}
void PS_MTH_Scale4D(double *m, double a, double b, double c, double d)
{
    const double t[] = {a, b, c, d};
    diagonal<4>(m, t, 4);
}

void PS_MTH_Transform_Point3(const float *m, float x, float y, float w, float *ox, float *oy, float *ow)
{
    // The product goes into a local array and is copied out afterwards, so the result pointers may
    // refer to the caller's own coordinates or even to cells of m.
    const float v[] = {x, y, w};
    float o[3];
    multVector<3>(m, v, o);
    *ox = o[0];
    *oy = o[1];
    *ow = o[2];
}

void PS_MTH_Transform_Point4(const float *m, float x, float y, float z, float w, float *ox, float *oy, float *oz,
                             float *ow)
{
    const float v[] = {x, y, z, w};
    float o[4];
    multVector<4>(m, v, o);
    *ox = o[0];
    *oy = o[1];
    *oz = o[2];
    *ow = o[3];
}

void PS_MTH_Transform_Point3D(const double *m, double x, double y, double w, double *ox, double *oy, double *ow)
{
    const double v[] = {x, y, w};
    double o[3];
    multVector<3>(m, v, o);
    *ox = o[0];
    *oy = o[1];
    *ow = o[2];
}

void PS_MTH_Transform_Point4D(const double *m, double x, double y, double z, double w, double *ox, double *oy,
                              double *oz, double *ow)
{
    const double v[] = {x, y, z, w};
    double o[4];
    multVector<4>(m, v, o);
    *ox = o[0];
    *oy = o[1];
    *oz = o[2];
    *ow = o[3];
}
