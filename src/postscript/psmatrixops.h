#pragma once
// The matrix and coordinate operators, and the routines that move matrices between PostScript
// arrays [a b c d tx ty] and the 3x3 float matrices of psmatrix.h and map points and distances.
#include "psenv.h"

#define PS_MATRIX_OPERATORS(X)                                                                        \
    X(matrix) X(initmatrix) X(identmatrix) X(defaultmatrix) X(currentmatrix) X(setmatrix) X(translate) \
    X(scale) X(rotate) X(concat) X(concatmatrix) X(transform) X(dtransform) X(itransform)              \
    X(idtransform) X(invertmatrix)

#define PS_DECLARE_MATRIX_OPERATOR(name) PS_Item *PS_Function_##name(PS_Environment *env);
PS_MATRIX_OPERATORS(PS_DECLARE_MATRIX_OPERATOR)
#undef PS_DECLARE_MATRIX_OPERATOR

// Two new real items holding the point (x, y) mapped through m.
void PS_MTH_Transform_Items(PS_Environment *env, const PS_Item *x, const PS_Item *y, const float *m,
                            PS_Item **ox, PS_Item **oy);
// The same for the distance (x, y).
void PS_MTH_Transform_Delta_Items(PS_Environment *env, const PS_Item *x, const PS_Item *y, const float *m,
                                  PS_Item **ox, PS_Item **oy);
// None when the item is an array of six numbers; else the error (typecheck, rangecheck).
// Integer elements are replaced by equal reals, also when a later element fails.
PS_Item *PS_MTH_Check_Matrix_Item(PS_Environment *env, PS_Item *item);
void PS_MTH_Matrix_Item_To_Matrix(const PS_Item *item, float *m);
void PS_MTH_Matrix_To_Matrix_Item(PS_Environment *env, const float *m, PS_Item *item);
PS_Item *PS_Create_Identity_Matrix_Item(PS_Environment *env);
void PS_Get_Default_Matrix(PS_Environment *env, float *m);
void PS_Set_Default_Matrix(PS_Environment *env, const float *m);
// After a change of the CTM: its inverse and the user-space current point follow (pending, see
// PS_Settle_CTM).
void PS_Update_CTM(PS_GState *gs);
