// The matrix and vector routines: inversion and its threshold, aliasing, bytewise equality, the
// builders and the dumps.
#include "psmatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

TEST(PsMatrix, InversionThreshold)
{
    struct Case {
        const char *what;
        float sx, sy;
        bool inverted;
    } cases[] = {
        {"determinant 5e-8 stays the adjugate", 1e-4f, 5e-4f, false},
        {"determinant 2e-7 is inverted", 1e-4f, 2e-3f, true},
        {"scale by 0 is singular", 0.0f, 3.0f, false},
        {"identity", 1.0f, 1.0f, true},
    };
    for (const Case &c : cases) {
        float m[9], out[9];
        PS_MTH_Scale3(m, c.sx, c.sy);
        PS_MTH_Invert3(m, out);
        // The adjugate of diag(a, b, 1) is diag(b, a, ab); the inverse diag(1/a, 1/b, 1).
        const float expect[3] = {c.inverted ? 1 / c.sx : c.sy, c.inverted ? 1 / c.sy : c.sx,
                                 c.inverted ? 1.0f : c.sx * c.sy};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[4 * i], expect[i], std::fabs(expect[i]) * 1e-5) << c.what << " " << i;
    }
    // A general matrix times its inverse, in both precisions and sizes.
    const float a3[9] = {2, 1, 5, -1, 3, 7, 0, 0, 1};
    float i3[9], p3[9];
    PS_MTH_Invert3(a3, i3);
    PS_MTH_Mult_Matrix3(a3, i3, p3);
    const double a4[16] = {4, 1, 0, 2, 1, 3, 1, 0, 0, 1, 5, 1, 2, 0, 1, 6};
    double i4[16], p4[16];
    PS_MTH_Invert4D(a4, i4);
    PS_MTH_Mult_Matrix4D(a4, i4, p4);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(p3[i], i % 4 == 0 ? 1 : 0, 1e-6) << i;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(p4[i], i % 5 == 0 ? 1 : 0, 1e-12) << i;
    // In place.
    float m[9] = {2, 1, 5, -1, 3, 7, 0, 0, 1};
    PS_MTH_Invert3(m, m);
    EXPECT_TRUE(PS_MTH_Equal3(m, i3));
}

namespace {

// The 3 x 3 product and inverse by their definitions, in the order the results are pinned to:
// each entry of a product the sum from 0 of a[r][k] b[k][c] for k = 0, 1, 2; each cofactor the
// signed a d - b c of its minor, the determinant 0 + the first row times its cofactors.
void referenceProduct(const float *a, const float *b, float *out)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            float s = 0;
            for (int k = 0; k < 3; ++k)
                s += a[r * 3 + k] * b[k * 3 + c];
            out[r * 3 + c] = s;
        }
}

void referenceInverse(const float *a, float *out)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float m[4];
            int k = 0;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    if (r != i && c != j)
                        m[k++] = a[r * 3 + c];
            const float d = m[0] * m[3] - m[1] * m[2];
            out[j * 3 + i] = (i + j) % 2 == 0 ? d : -d;
        }
    float determinant = 0;
    for (int j = 0; j < 3; ++j)
        determinant += a[j] * out[j * 3];
    if (!(std::fabs(determinant) >= 1e-7f))
        return;
    for (int i = 0; i < 9; ++i)
        out[i] /= determinant;
}

// Bit for bit, the sign of a zero included; any NaN matches any NaN.
bool sameBits(const float *a, const float *b)
{
    for (int i = 0; i < 9; ++i)
        if (!(std::isnan(a[i]) && std::isnan(b[i])) && std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return false;
    return true;
}

} // namespace

TEST(PsMatrix, ProductAndInverseKeepTheirOrderOfOperations)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *what;
        float a[9], b[9];
    } cases[] = {
        {"general", {0.7f, -1.3f, 2.9f, 3.1f, 0.2f, -5.5f, 0, 0, 1}, {1.1f, 0.4f, -7, -0.6f, 2.2f, 13, 0, 0, 1}},
        // The sums round differently in any other order.
        {"cancelling", {1e8f, 1, -1e8f, 3, 1e-8f, 7, 1e8f, -1e8f, 1}, {1, 1e8f, 3, 1e-3f, 1, -1e8f, 1, -1, 1e8f}},
        // A row of negative zeros: the sums from 0 are +0, the cofactors' differences +0 or -0.
        {"negative zeros", {-0.0f, -0.0f, -0.0f, 2, -0.0f, 1, -0.0f, 3, -0.0f}, {5, 6, 7, 1, 2, 3, 4, 5, 6}},
        {"equal products", {2, 3, 4, 2, 3, 4, 1, 6, 8}, {1, 2, 3, 2, 4, 6, 3, 6, 9}},
        {"singular", {1, 2, 3, 2, 4, 6, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"near threshold", {1e-4f, 0, 0, 0, 2e-3f, 0, 0, 0, 1}, {1e-4f, 0, 0, 0, 5e-4f, 0, 0, 0, 1}},
        {"infinite", {inf, 1, 0, 0, 1, -inf, 0, 0, 1}, {1, 0, 2, 0, 1, 3, 0, 0, 1}},
        {"NaN", {1, 0, 0, 0, nan, 0, 0, 0, 1}, {2, 0, 0, 0, 2, 0, 0, 0, 1}},
        {"subnormal", {1e-39f, 1, 0, 1, 1e-39f, 0, 0, 0, 1}, {3e-39f, 0, 1, 0, 1, 1, 0, 0, 1}},
    };
    for (const Case &c : cases) {
        float expect[9], got[9], inverse[9], expectInverse[9];
        referenceProduct(c.a, c.b, expect);
        PS_MTH_Mult_Matrix3(c.a, c.b, got);
        EXPECT_TRUE(sameBits(got, expect)) << c.what;
        PS_MTH_Concat_Matrix3(c.a, c.b, got);
        EXPECT_TRUE(sameBits(got, expect)) << c.what << " concat";
        // Into either operand.
        float a[9], b[9];
        std::memcpy(a, c.a, sizeof a);
        std::memcpy(b, c.b, sizeof b);
        PS_MTH_Mult_Matrix3(a, b, a);
        EXPECT_TRUE(sameBits(a, expect)) << c.what << " into a";
        std::memcpy(a, c.a, sizeof a);
        PS_MTH_Mult_Matrix3(a, b, b);
        EXPECT_TRUE(sameBits(b, expect)) << c.what << " into b";
        for (const float *m : {c.a, c.b}) {
            referenceInverse(m, expectInverse);
            PS_MTH_Invert3(m, inverse);
            EXPECT_TRUE(sameBits(inverse, expectInverse)) << c.what;
            std::memcpy(a, m, sizeof a);
            PS_MTH_Invert3(a, a);
            EXPECT_TRUE(sameBits(a, expectInverse)) << c.what << " in place";
        }
    }
}

TEST(PsMatrix, NonFiniteMatricesLeaveTheAdjugate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // A NaN determinant is never above the threshold: the adjugate stays, whose (0, 0) entry is
    // the minor 1. An infinite one is, and dividing by it gives 0.
    struct Case {
        float bad, first;
    } cases[] = {{nan, 1.0f}, {inf, 0.0f}, {-inf, -0.0f}};
    for (const Case &c : cases) {
        const float m[9] = {c.bad, 0, 0, 0, 1, 0, 0, 0, 1};
        float out[9];
        PS_MTH_Invert3(m, out);
        EXPECT_EQ(out[0], c.first) << c.bad;
        float x = 0, y = 0, w = 0;
        PS_MTH_Transform_Point3(m, 1, 2, 1, &x, &y, &w);
        EXPECT_EQ(y, 2.0f);
    }
}

TEST(PsMatrix, ProductsAliasingAndEquality)
{
    float a[9], b[9], expect[9];
    PS_MTH_Translate3(a, 10, 20);
    PS_MTH_Scale3(b, 2, 3);
    PS_MTH_Mult_Matrix3(a, b, expect);
    PS_MTH_Mult_Matrix3(a, b, a);
    EXPECT_TRUE(PS_MTH_Equal3(a, expect));
    float c[9];
    PS_MTH_Translate3(c, 10, 20);
    PS_MTH_Concat_Matrix3(c, b, b);
    EXPECT_TRUE(PS_MTH_Equal3(b, expect));
    // x' = 2x + 10, y' = 3y + 20: the translation sits in the last column.
    float x, y, w;
    PS_MTH_Transform_Point3(expect, 1, 1, 1, &x, &y, &w);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 23);
    PS_MTH_Transform_Point3(expect, 1, 1, 0, &x, &y, &w);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);

    float z1[9], z2[9];
    PS_MTH_Identity3(z1);
    PS_MTH_Identity3(z2);
    z2[1] = -0.0f;
    EXPECT_FALSE(PS_MTH_Equal3(z1, z2));
    EXPECT_TRUE(z1[1] == z2[1]);

    double v[4] = {1, 2, 3, 4}, out[4];
    double s[16];
    PS_MTH_Scale4D(s, 2, 3, 4, 5);
    PS_MTH_Mult_Vector4D(s, v, out);
    EXPECT_EQ(out[3], 20);
}

TEST(PsMatrix, Builders)
{
    float t[9];
    PS_MTH_Translate3(t, 1, 2, 3);
    EXPECT_EQ(t[2], 1);
    EXPECT_EQ(t[5], 2);
    EXPECT_EQ(t[8], 3);
    PS_MTH_Translate3(t, 7);
    const float one[9] = {1, 0, 7, 0, 1, 0, 0, 0, 1};
    EXPECT_TRUE(PS_MTH_Equal3(t, one));

    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    PS_MTH_Transpose4(m);
    EXPECT_EQ(m[2 * 4 + 3], 14);
    EXPECT_EQ(m[3 * 4 + 2], 11);
    EXPECT_EQ(m[15], 15);

    // Rotate3 turns clockwise in a y-up frame: (1, 0) goes to (0, -1) at 90 degrees.
    float r[9];
    PS_MTH_Rotate3(r, float(3.141592654 / 2));
    float x, y, w;
    PS_MTH_Transform_Point3(r, 1, 0, 1, &x, &y, &w);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, -1, 1e-6);
    double k[9];
    PS_MTH_Skew3D(k, 3.141592653589793 / 4);
    EXPECT_NEAR(k[1], 1, 1e-12);
    float sc[9];
    PS_MTH_Mult_Scalar3(one, 2, sc);
    EXPECT_EQ(sc[2], 14);
}

TEST(PsMatrix, Dumps)
{
    const float v[4] = {1, 2.5f, -3, 4};
    testing::internal::CaptureStdout();
    PS_MTH_Dump_Vector4(v);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "********************************* 4 Vector *********************************\n\n"
              "     1.000     2.500    -3.000     4.000\n");
    double m[9];
    PS_MTH_Identity3D(m);
    testing::internal::CaptureStdout();
    PS_MTH_Dump_Matrix3D(m);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "********************************* 3 x 3 Matrix *********************************\n\n"
              "     1.000     0.000     0.000\n     0.000     1.000     0.000\n     0.000     0.000     1.000\n\n");
}
