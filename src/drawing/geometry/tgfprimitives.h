#pragma once
// Line, circle and polynomial primitives of the contour geometry. Signed radii are positive for
// arcs that turn counter-clockwise (centre left of the chord); angles are in degrees with
// pi = 3.141592654. Polynomials are coefficient arrays, constant term first, passed by reference
// to the array pointer so that a missing array reads as 0.
#include <cstdint>

constexpr double TGF_PI = 3.141592654;

float TGF_Sign_F(float x);
double TGF_Sign_D(double x);
float TGF_Angle_At_Center(float x1, float y1, float x2, float y2, float cx, float cy);

// The float forms: the services table of the contour records holds them, so the records'
// TGF_Circle_Center and TGF_Horner reach them once the drawing import has registered.
bool TGF_Drawing_Circle_Center(float x1, float y1, float x2, float y2, float r, float *cx, float *cy);
float TGF_Drawing_Horner(const float *coefficients, int32_t degree, float x);

bool TGF_Circle_Center_Eps(float x1, float y1, float x2, float y2, float r, float e, float *cx, float *cy);
bool TGF_Circle_Center_D(double x1, double y1, double x2, double y2, double r, double *cx, double *cy);
bool TGF_Circle_Center_Sagitta_D(double x1, double y1, double x2, double y2, double r, double *cx, double *cy,
                                 double *sagitta);

void TGF_Arc_Sense(double ux, double uy, double ax, double ay, double bx, double by, double *s0, double *s1,
                   double *c0, double *c1, int32_t *sense);
bool TGF_Adjust_Tangent(int32_t sense, double a0, double a1, double b0, double b1, double *tx, double *ty);

double TGF_Horner_D(double *const &c, int32_t n, double x);
float TGF_Poly_Deriv_Value(float *const &c, int32_t n, float x);
double TGF_Poly_Deriv_Value_D(double *const &c, int32_t n, double x);
void TGF_Poly_Scale(float *const &c, int32_t n, float f);
void TGF_Poly_Scale_D(double *const &c, int32_t n, double f);
void TGF_Poly_Add(float *const &p, int32_t m, float *const &q, int32_t n, float *const &r);
void TGF_Poly_Add_D(double *const &p, int32_t m, double *const &q, int32_t n, double *const &r);
void TGF_Poly_Mul(float *const &p, int32_t m, float *const &q, int32_t n, float *const &r);
void TGF_Poly_Mul_D(double *const &p, int32_t m, double *const &q, int32_t n, double *const &r);
void TGF_Poly_Compose(float *const &p, int32_t m, float *const &q, int32_t n, float *const &r);
void TGF_Poly_Compose_D(double *const &p, int32_t m, double *const &q, int32_t n, double *const &r);
