/*
 * Declares free functions over bare arrays: nine elements for size 3, sixteen for size 4, and as
 * many elements as the size for a vector. The caller supplies all storage, and a builder
 * overwrites its whole matrix, so the array needs no prior contents. To combine operations, build
 * each one into its own array and multiply them; the right-hand factor acts on the point first.
 */
#pragma once
// PS_MTH_: 3x3 and 4x4 matrices of floats and doubles, stored row by row, multiplying column
// vectors; the PostScript matrix [a b c d tx ty] is the 3x3 matrix with rows (a, c, tx),
// (b, d, ty), (0, 0, 1). A trailing D marks the double variants.
#include <cstdint>

// Angles are in radians. In Mult_Matrix, Mult_Scalar and Invert the output may be an input array,
// but Mult_Vector needs a separate one. Invert returns no status: for a determinant under its
// threshold it leaves the undivided adjugate.
#define PS_MTH_DECLARE(S, T)                                                                         \
    void PS_MTH_Identity##S(T *m);                                                                   \
    bool PS_MTH_Equal##S(const T *a, const T *b);                                                    \
    void PS_MTH_Dump_Matrix##S(const T *m);                                                          \
    void PS_MTH_Dump_Vector##S(const T *v);                                                          \
    void PS_MTH_Mult_Vector##S(const T *m, const T *v, T *out);                                      \
    void PS_MTH_Mult_Matrix##S(const T *a, const T *b, T *out);                                      \
    void PS_MTH_Transpose##S(T *m);                                                                  \
    void PS_MTH_Rotate##S(T *m, T angle);                                                            \
    void PS_MTH_Skew##S(T *m, T angle);                                                              \
    void PS_MTH_Mult_Scalar##S(const T *m, T s, T *out);                                             \
    void PS_MTH_Invert##S(const T *m, T *out);

PS_MTH_DECLARE(3, float)
PS_MTH_DECLARE(4, float)
PS_MTH_DECLARE(3D, double)
PS_MTH_DECLARE(4D, double)
#undef PS_MTH_DECLARE

void PS_MTH_Concat_Matrix3(const float *a, const float *b, float *out);

// Values fill the last column from the top, and those not given stay as in the identity. Two
// values, 5 and 7, make the usual planar translation, with m[2] = 5 and m[5] = 7.
void PS_MTH_Translate3(float *m, float t0);
void PS_MTH_Translate3(float *m, float t0, float t1);
// The third value replaces the corner 1, so any value but 1 makes the matrix change w as well.
void PS_MTH_Translate3(float *m, float t0, float t1, float t2);
void PS_MTH_Translate3D(double *m, double t0);
void PS_MTH_Translate3D(double *m, double t0, double t1);
void PS_MTH_Translate3D(double *m, double t0, double t1, double t2);
void PS_MTH_Translate4(float *m, float t0);
void PS_MTH_Translate4(float *m, float t0, float t1);
// Three values are the usual translation in space here, leaving the corner at 1.
void PS_MTH_Translate4(float *m, float t0, float t1, float t2);
void PS_MTH_Translate4(float *m, float t0, float t1, float t2, float t3);
void PS_MTH_Translate4D(double *m, double t0);
void PS_MTH_Translate4D(double *m, double t0, double t1);
void PS_MTH_Translate4D(double *m, double t0, double t1, double t2);
void PS_MTH_Translate4D(double *m, double t0, double t1, double t2, double t3);
// One value scales x only; a uniform planar scale needs the same value passed twice.
void PS_MTH_Scale3(float *m, float s0);
void PS_MTH_Scale3(float *m, float s0, float s1);
void PS_MTH_Scale3(float *m, float s0, float s1, float s2);
void PS_MTH_Scale3D(double *m, double s0);
void PS_MTH_Scale3D(double *m, double s0, double s1);
void PS_MTH_Scale3D(double *m, double s0, double s1, double s2);
void PS_MTH_Scale4(float *m, float s0);
void PS_MTH_Scale4(float *m, float s0, float s1);
void PS_MTH_Scale4(float *m, float s0, float s1, float s2);
void PS_MTH_Scale4(float *m, float s0, float s1, float s2, float s3);
void PS_MTH_Scale4D(double *m, double s0);
void PS_MTH_Scale4D(double *m, double s0, double s1);
void PS_MTH_Scale4D(double *m, double s0, double s1, double s2);
void PS_MTH_Scale4D(double *m, double s0, double s1, double s2, double s3);

// The caller chooses w: 1 applies the translation column, 0 ignores it, as for a distance. The
// resulting w is handed back and x and y are not divided by it.
void PS_MTH_Transform_Point3(const float *m, float x, float y, float w, float *ox, float *oy, float *ow);
void PS_MTH_Transform_Point4(const float *m, float x, float y, float z, float w, float *ox, float *oy, float *oz,
                             float *ow);
void PS_MTH_Transform_Point3D(const double *m, double x, double y, double w, double *ox, double *oy, double *ow);
void PS_MTH_Transform_Point4D(const double *m, double x, double y, double z, double w, double *ox, double *oy,
                              double *oz, double *ow);
