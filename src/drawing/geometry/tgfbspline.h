#pragma once
// B-splines by de Boor's algorithms with 0-based indices: the knot interval of a parameter, the
// value of a spline or of one of its derivatives from its coefficients, the non-zero B-splines
// at a point, the piecewise polynomial form and its evaluation. Each in single precision and a
// double twin (_D) that differs only in precision. Orders run from 1 to TGF_BSPLINE_MAX_ORDER:
// others give 0 or an empty form. Knot vectors are non-decreasing; one out of order gives some
// value, never a read outside the arrays.
#include "tgfrecords.h"

constexpr int32_t TGF_BSPLINE_MAX_ORDER = 20;

// Plain bisection over xt[0 .. m - 1]: flag -1 below xt[0], 1 above xt[m - 1], else 0 with left
// the last index whose entry is not above x.
void TGF_Find_Interval(const float *xt, int32_t m, float x, int32_t *left, int32_t *flag);
void TGF_Find_Interval_D(const double *xt, int32_t m, double x, int32_t *left, int32_t *flag);
// The interval [xt[left], xt[left + 1]) holding x, L being the index of the last entry: flag 1
// (left L - 1) from xt[L] on, -1 (left 0) below xt[0].
void TGF_Interv(const float *xt, int32_t L, float x, int32_t *left, int32_t *flag);
void TGF_Interv_D(const double *xt, int32_t L, double x, int32_t *left, int32_t *flag);

// The j-th derivative at x of the spline of order k with n coefficients c over the knots
// t[0 .. n + k - 1]; held at c[0] below the knots and at c[n - 1] from the last knot on.
// TGF_Drawing_BSpline_Eval is the float form (the records' TGF_BSpline_Eval reaches it once the
// drawing import has registered its services).
float TGF_Drawing_BSpline_Eval(const float *t, const float *c, int32_t n, int32_t k, float x, int32_t j);
double TGF_BSpline_Eval_D(const double *t, const double *c, int32_t n, int32_t k, double x, int32_t j);

// The h B-splines of order h that are non-zero on [t[left], t[left + 1]), at x, into b[0 .. h - 1];
// reads the knots up to t[left + h - 1] (below t[0] the first knot stands in).
void TGF_BSpline_Basis(const float *t, int32_t h, float x, int32_t left, float *b);
void TGF_BSpline_Basis_D(const double *t, int32_t h, double x, int32_t left, double *b);

// The piecewise polynomial form: l pieces, breaks[0 .. l], coef[d * l + p] the d-th derivative at
// breaks[p], both allocated in the heap and freed with VM_Delete of l + 1 and k * l values (coef
// null without a piece; both null for an order out of range or missing arrays).
void TGF_BSpline_To_PP(const float *t, const float *c, int32_t n, int32_t k, float **breaks, float **coef,
                       int32_t *l, VM_Heap heap);
void TGF_BSpline_To_PP_D(const double *t, const double *c, int32_t n, int32_t k, double **breaks, double **coef,
                         int32_t *l, VM_Heap heap);
// Two coefficient arrays over one knot vector.
void TGF_BSpline_To_PP_XY(const float *t, const float *cx, const float *cy, int32_t n, int32_t k, float **breaks,
                          float **coefx, float **coefy, int32_t *l, VM_Heap heap);

// The j-th derivative at x of the piecewise polynomial; the first and last pieces extend beyond
// the breaks.
float TGF_PP_Eval(const float *breaks, const float *coef, int32_t l, int32_t k, float x, int32_t j);
double TGF_PP_Eval_D(const double *breaks, const double *coef, int32_t l, int32_t k, double x, int32_t j);
