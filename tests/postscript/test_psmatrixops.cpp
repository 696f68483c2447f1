// The matrix and coordinate operators as programs: matrices in both operand forms, the CTM and
// its inverse, the current point kept in device space, and matrices that are singular, huge or
// not numbers at all.
#include "psfixtures.h"

#include "psmatrixops.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PsMatrixOps, Cases)
{
    Programs s;
    const ProgramCase cases[] = {
        {"matrix", "[1r 0r 0r 1r 0r 0r]"},
        // Integers of a matrix operand become reals, whatever the operator does with it.
        {"[1 0 0 1 0 0] dup setmatrix", "[1r 0r 0r 1r 0r 0r]"},
        {"[1 0 0 1] setmatrix", "[1 0 0 1] setmatrix (rangecheck)"},
        {"[1 0 0 (x) 0 0] concat", "[1r 0r 0r (x) 0r 0r] concat (typecheck)"},
        {"(m) concat", "(m) concat (typecheck)"},
        {"10 20 matrix translate", "[1r 0r 0r 1r 10r 20r]"},
        {"10 20 [2 0 0 2 5 5] translate", "[2r 0r 0r 2r 25r 45r]"},
        {"2 3 [1 0 0 1 5 5] scale", "[2r 0r 0r 3r 5r 5r]"},
        {"90 rotate 1 0 transform 1e5 mul round cvi exch 1e5 mul round cvi exch", "0 100000"},
        {"90 matrix rotate aload pop 6 { 1e5 mul round cvi 6 1 roll } repeat", "0 100000 -100000 0 0 0"},
        {"2 3 scale 1 1 dtransform", "2r 3r"},
        {"2 3 scale 1 1 idtransform", "0.5r 0.333333r"},
        {"2 3 scale 10 10 transform 10 10 itransform", "20r 30r 5r 3.33333r"},
        {"100 100 moveto 10 10 translate currentpoint", "90r 90r"},
        // Several changes of the CTM in a row: the inverse and the current point follow the last.
        {"10 10 moveto 2 2 scale 5 5 translate currentpoint", "0r 0r"},
        {"1 1 translate 2 2 scale 90 rotate -90 rotate 3 5 itransform", "1r 2r"},
        {"100 100 moveto 2 2 scale gsave 10 rotate grestore 5 5 rlineto currentpoint", "55r 55r"},
        {"1 2 [2 0 0 2 4 4] transform 1 2 [2 0 0 2 4 4] dtransform", "6r 8r 2r 4r"},
        {"10 20 [2 0 0 2 4 4] itransform 10 20 [2 0 0 4 4 4] idtransform", "3r 8r 5r 5r"},
        {"[2 0 0 2 0 0] concat 3 4 transform", "6r 8r"},
        // m1 applied first: translate by 10, then double.
        {"[1 0 0 1 10 0] [2 0 0 2 0 0] matrix concatmatrix", "[2r 0r 0r 2r 20r 0r]"},
        {"matrix matrix concatmatrix", "[1r 0r 0r 1r 0r 0r] [1r 0r 0r 1r 0r 0r] concatmatrix (stackunderflow)"},
        {"matrix [1] matrix concatmatrix", "[1r 0r 0r 1r 0r 0r] [1] [1r 0r 0r 1r 0r 0r] concatmatrix (rangecheck)"},
        {"[2 0 0 2 0 0] [0 0 0 0 0 0] invertmatrix", "[0.5r 0r 0r 0.5r 0r 0r]"},
        // A singular matrix leaves its adjugate and no error.
        {"[1 1 1 1 0 0] [0 0 0 0 0 0] invertmatrix", "[1r -1r -1r 1r 0r 0r]"},
        {"[1 2] matrix invertmatrix", "[1 2] [1r 0r 0r 1r 0r 0r] invertmatrix (rangecheck)"},
        {"[5 5 5 5 5 5] identmatrix", "[1r 0r 0r 1r 0r 0r]"},
        {"[1 2] identmatrix", "[1 2] identmatrix (rangecheck)"},
        {"2 3 scale [0 0 0 0 0 0] currentmatrix", "[2r 0r 0r 3r 0r 0r]"},
        {"2 3 scale [0 0 0 0 0 0] defaultmatrix", "[1r 0r 0r 1r 0r 0r]"},
        {"6 array currentmatrix", "[? ? ? ? ? ?] currentmatrix (typecheck)"},
        {"5 5 scale initmatrix 1 1 transform", "1r 1r"},
        // Six operands that are one item each get their own new values.
        {"0.0 dup dup dup dup dup 6 array astore 2 3 scale currentmatrix", "[2r 0r 0r 3r 0r 0r]"},
        // A matrix that is part of a longer array: only its own six elements are read and written.
        {"[7 0 0 0 0 0 0 7] dup 1 6 getinterval 2 3 scale currentmatrix pop", "[7 2r 0r 0r 3r 0r 0r 7]"},
        {"[9 2 0 0 2 1 1 9] 1 6 getinterval setmatrix 1 1 transform", "3r 3r"},
        {"[9 2.0 0.0 0.0 2.0 1.0 1.0 9] 1 6 getinterval setmatrix 1 1 transform", "3r 3r"},
        {"(a) translate", "(a) translate (typecheck)"},
        {"1 translate", "1 translate (stackunderflow)"},
        {"1 (a) [1 0 0 1 0 0] translate", "1 (a) [1r 0r 0r 1r 0r 0r] translate (typecheck)"},
        {"(a) 1 transform", "(a) 1 transform (typecheck)"},
        {"1 [1 0 0 1 0 0] transform", "1 [1r 0r 0r 1r 0r 0r] transform (stackunderflow)"},
        {"rotate", "rotate (stackunderflow)"},
        {"(a) [1 0 0 1 0 0] rotate", "(a) [1r 0r 0r 1r 0r 0r] rotate (typecheck)"},
        // A singular CTM maps through its adjugate; a huge one gives infinities.
        {"[0 0 0 0 0 0] setmatrix 1 1 itransform", "0r 0r"},
        {"[1e30 0 0 1e30 0 0] setmatrix 1e30 1e30 transform", "infr infr"},
    };
    s.check(cases);
}

// The mappings write their results into operands that only the stack holds; an operand held
// anywhere else (a definition, an array, the same item twice) or executable keeps its value and
// the results are new literal reals. The path operators drop such operands and leave them whole.
TEST(PsMatrixOps, ResultsNeverChangeAnOperandHeldElsewhere)
{
    Programs s;
    const ProgramCase cases[] = {
        {"2 3 scale 1 1 transform", "2r 3r"},
        {"/a 3 def 2 3 scale a a transform a", "6r 9r 3"},
        {"/a 3 def 2 3 scale a 4 dtransform a", "6r 12r 3"},
        {"/a 4 def 2 2 scale 3 a idtransform a", "1.5r 2r 4"},
        {"2 3 scale 5 dup transform", "10r 15r"},
        {"/a 3 def /b 4 def 2 3 scale a b transform a b a b idtransform a b", "6r 12r 3 4 1.5r 1.33333r 3 4"},
        {"/p {5 6 dtransform} def 2 3 scale p p", "10r 18r 10r 18r"},
        {"2 3 scale 5 7 2 copy transform", "5 7 10r 21r"},
        {"2 3 scale 5 dup dup transform", "5 10r 15r"},
        {"2 3 scale 5 7 2 copy 3 index 3 index 4 2 roll itransform", "5 7 5 7 2.5r 2.33333r"},
        {"/m [1 2] def 2 2 scale m aload pop itransform m", "0.5r 1r [1 2]"},
        {"1 cvx 2 transform pop xcheck", "false"},
        {"1 2 cvx transform xcheck exch xcheck", "false false"},
        {"/x 10 def x x moveto x 0 lineto x x 0 0 x x curveto x x rlineto x", "10"},
        {"/x 10 def x x moveto x x rmoveto 0 x 0 x 0 x rcurveto currentpoint x", "20r 30r 10"},
        {"/x 2 def x x translate x x scale x rotate x", "2"},
        // currentmatrix writes the elements of its own array, never ones another array shares.
        {"/a [1.5 2.5 3.5 4.5 5.5 6.5] def a aload pop 6 array astore 2 3 scale currentmatrix a",
         "[2r 0r 0r 3r 0r 0r] [1.5r 2.5r 3.5r 4.5r 5.5r 6.5r]"},
        {"/a [1.5 2.5 3.5 4.5 5.5 6.5] def 2 3 scale a currentmatrix pop a", "[2r 0r 0r 3r 0r 0r]"},
        {"/a [2.0 0.0 0.0 4.0 1.0 1.0] def a setmatrix 1 1 transform a", "3r 5r [2r 0r 0r 4r 1r 1r]"},
    };
    s.check(cases);
}

// A matrix of NaNs and infinities passes through every operator without an undefined
// conversion; the path it places has NaN coordinates and pathbbox still answers.
TEST(PsMatrixOps, NotANumberMatrices)
{
    Programs s;
    const char *const programs[] = {
        "/nan 1e30 dup mul dup sub def [nan 0 0 nan 0 0] setmatrix 1 1 transform 1 1 itransform",
        "/nan 1e30 dup mul dup sub def [nan nan nan nan nan nan] concat 10 10 moveto 20 20 lineto pathbbox",
        "/inf 1e30 dup mul def [inf 0 0 inf inf inf] concat 5 rotate 10 10 moveto currentpoint",
        "/nan 1e30 dup mul dup sub def [nan 0 0 nan 0 0] matrix invertmatrix aload pop",
    };
    for (const char *p : programs) {
        testing::internal::CaptureStdout();
        s.run(p);
        testing::internal::GetCapturedStdout();
        EXPECT_GE(PS_Stack_Height(s.env->operandStack), 2) << p;
        for (int32_t d = 1; d <= PS_Stack_Height(s.env->operandStack); ++d)
            EXPECT_EQ(PS_Get_Operand(s.env, d)->type, PS_TYPE_REAL) << p;
        PS_Function_initgraphics(s.env);
    }
}

// The supporting routines that the font code calls: item and 3x3 matrix agree element by
// element, and a bad item leaves the matrix as it was.
TEST(PsMatrixOps, MatrixItemsAndMatrices)
{
    Programs s;
    s.run("[1 2 3 4 5 6]");
    PS_Item *item = PS_Get_Operand(s.env, 1);
    float m[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    PS_MTH_Matrix_Item_To_Matrix(item, m);
    const float want[9] = {1, 3, 5, 2, 4, 6, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m[i], want[i]) << i;
    const float other[9] = {7, 8, 9, 10, 11, 12, 0, 0, 1};
    PS_MTH_Matrix_To_Matrix_Item(s.env, other, item);
    EXPECT_EQ(s.stack(), "[7r 10r 8r 11r 9r 12r]");
    s.run("[1 2 (x)]");
    float kept[9] = {5, 5, 5, 5, 5, 5, 5, 5, 5};
    PS_MTH_Matrix_Item_To_Matrix(nullptr, kept);
    EXPECT_EQ(kept[0], 5);
    testing::internal::CaptureStdout();
    PS_MTH_Matrix_To_Matrix_Item(s.env, other, PS_Get_Operand(s.env, 1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " PS_MTH_Matrix_To_Matrix_Item Matrix invalid \n");
    EXPECT_EQ(s.stack(), "[7r 10r (x)]");
}
