#include "psmatrix.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

template <int N, typename T> void identity(T *m)
{
    for (int i = 0; i < N * N; ++i)
        m[i] = i % (N + 1) == 0 ? T(1) : T(0);
}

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

template <int N, typename T> void multVector(const T *m, const T *v, T *out)
{
    for (int i = 0; i < N; ++i) {
        out[i] = 0;
        for (int j = 0; j < N; ++j)
            out[i] += m[i * N + j] * v[j];
    }
}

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
    for (int r = 0; r < N; ++r)
        for (int c = r + 1; c < N; ++c) {
            const T t = m[r * N + c];
            m[r * N + c] = m[c * N + r];
            m[c * N + r] = t;
        }
}

template <int N, typename T> void rotate(T *m, T angle)
{
    identity<N>(m);
    m[0] = m[N + 1] = std::cos(angle);
    m[1] = std::sin(angle);
    m[N] = -std::sin(angle);
}

template <int N, typename T> void skew(T *m, T angle)
{
    identity<N>(m);
    m[1] = std::tan(angle);
}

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
    T a[N * N];
    std::memcpy(a, m, sizeof a);
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            T minor[9];
            int k = 0;
            for (int r = 0; r < N; ++r)
                for (int c = 0; c < N; ++c)
                    if (r != i && c != j)
                        minor[k++] = a[r * N + c];
            const T d = det(minor, N - 1);
            out[j * N + i] = (i + j) % 2 == 0 ? d : -d;
        }
    T determinant = 0;
    for (int j = 0; j < N; ++j)
        determinant += a[j] * out[j * N];
    // Below the threshold the undivided adjugate stays, as a singular matrix leaves it.
    if (!(std::fabs(determinant) >= threshold))
        return;
    for (int i = 0; i < N * N; ++i)
        out[i] /= determinant;
}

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

} // namespace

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

PS_MTH_DEFINE(3, 3, float, 1e-7)
PS_MTH_DEFINE(4, 4, float, 1e-7)
PS_MTH_DEFINE(3D, 3, double, 1e-15)
PS_MTH_DEFINE(4D, 4, double, 1e-15)
#undef PS_MTH_DEFINE

void PS_MTH_Concat_Matrix3(const float *a, const float *b, float *out)
{
    multMatrix<3>(a, b, out);
}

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
