// B-spline and piecewise polynomial evaluation: the figures of the straight cubic, order 1,
// unclamped knots and the interval searches as tables in both precisions; random clamped and
// unclamped splines of orders 1 to 6 against scipy's BSpline and PPoly.from_spline; bad knots and
// orders.
#include "pythonrun.h"
#include "tgfbspline.h"
#include "tgfgeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both twins on the same figures: the float form is asked with the figures rounded to float.
struct Twins {
    static double eval(bool dbl, const std::vector<double> &t, const std::vector<double> &c, int k, double x, int j)
    {
        const int n = int(c.size());
        if (dbl)
            return TGF_BSpline_Eval_D(t.data(), c.data(), n, k, x, j);
        const std::vector<float> tf(t.begin(), t.end()), cf(c.begin(), c.end());
        return TGF_Drawing_BSpline_Eval(tf.data(), cf.data(), n, k, float(x), j);
    }
};

} // namespace

TEST(BSpline, ValuesOfThePartsSplinesInBothPrecisions)
{
    const std::vector<double> cubicKnots{0, 0, 0, 0, 1, 1, 1, 1}, cubic{0, 1, 2, 3};
    const std::vector<double> stepKnots{0, 1, 2, 3}, steps{5, 6, 7};
    const std::vector<double> linKnots{0, 1, 2, 3, 4, 5}, lin{2, 4, 6, 8};
    struct Case {
        const char *what;
        const std::vector<double> &t, &c;
        int k;
        double x;
        int j;
        double value;
    } cases[] = {
        {"straight cubic at 0.5", cubicKnots, cubic, 4, 0.5, 0, 1.5},
        {"straight cubic at 0", cubicKnots, cubic, 4, 0, 0, 0},
        {"straight cubic at its last knot", cubicKnots, cubic, 4, 1, 0, 3},
        {"straight cubic beyond", cubicKnots, cubic, 4, 2, 0, 3},
        {"straight cubic below", cubicKnots, cubic, 4, -1, 0, 0},
        {"slope at 0.1", cubicKnots, cubic, 4, 0.1, 1, 3},
        {"slope at 0.5", cubicKnots, cubic, 4, 0.5, 1, 3},
        {"slope at 0.9", cubicKnots, cubic, 4, 0.9, 1, 3},
        {"no curvature", cubicKnots, cubic, 4, 0.3, 2, 0},
        {"j = k", cubicKnots, cubic, 4, 0.5, 4, 0},
        {"order 1, first step", stepKnots, steps, 1, 0.5, 0, 5},
        {"order 1, at an inner knot", stepKnots, steps, 1, 1, 0, 6},
        {"order 1, last step", stepKnots, steps, 1, 2.5, 0, 7},
        {"unclamped: c[-1] counts as 0", linKnots, lin, 2, 0.5, 0, 0.5 * 2},
        {"unclamped inside", linKnots, lin, 2, 1.5, 0, 0.5 * 2 + 0.5 * 4},
        {"unclamped slope", linKnots, lin, 2, 2.25, 1, 6 - 4},
    };
    for (bool dbl : {false, true})
        for (const Case &c : cases)
            EXPECT_NEAR(Twins::eval(dbl, c.t, c.c, c.k, c.x, c.j), c.value, 1e-6) << c.what << (dbl ? " (double)" : "");
}

TEST(BSpline, IntervalSearches)
{
    const double repeated[] = {0, 1, 1, 2}, plain[] = {0, 1, 2};
    struct Case {
        bool interv;
        double x;
        int left, flag;
    } cases[] = {
        {true, 1, 2, 0},   // the last of the equal knots
        {true, 2, 2, 1},   // the last knot: the last interval
        {true, -1, 0, -1},
        {true, 0.5, 0, 0},
        {true, 1.5, 2, 0},
        {false, 2, 2, 0},  // plain bisection: the last entry is a place of its own
        {false, 2.5, 2, 1},
        {false, -0.5, 0, -1},
        {false, 1, 1, 0},
        {false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const float rf[] = {0, 1, 1, 2}, pf[] = {0, 1, 2};
        int32_t left = -9, flag = -9, leftF = -9, flagF = -9;
        if (c.interv) {
            TGF_Interv_D(repeated, 3, c.x, &left, &flag);
            TGF_Interv(rf, 3, float(c.x), &leftF, &flagF);
        } else {
            TGF_Find_Interval_D(plain, 3, c.x, &left, &flag);
            TGF_Find_Interval(pf, 3, float(c.x), &leftF, &flagF);
        }
        EXPECT_EQ(left, c.left) << c.interv << " " << c.x;
        EXPECT_EQ(flag, c.flag) << c.interv << " " << c.x;
        EXPECT_EQ(leftF, left);
        EXPECT_EQ(flagF, flag);
    }
    // A long vector, galloping: every interval found, the right end of each run of equal knots.
    std::vector<double> t;
    for (int i = 0; i < 1000; ++i)
        t.push_back(double(i / 3));
    for (double x = 0; x < 333; x += 0.37) {
        int32_t left = 0, flag = 0;
        TGF_Interv_D(t.data(), int32_t(t.size()) - 1, x, &left, &flag);
        ASSERT_EQ(flag, 0) << x;
        EXPECT_LE(t[size_t(left)], x);
        EXPECT_GT(t[size_t(left) + 1], x);
    }
}

TEST(BSpline, PiecewisePolynomialOfTheStraightCubic)
{
    // The four B-splines of the Bezier knots at 0.5 are the Bernstein polynomials' values; the
    // quadratics of an unclamped vector the hat functions' halves.
    const double bezier[] = {0, 0, 0, 0, 1, 1, 1, 1}, even[] = {0, 1, 2, 3, 4, 5};
    const float bezierF[] = {0, 0, 0, 0, 1, 1, 1, 1};
    double b[4] = {};
    float bf[4] = {};
    TGF_BSpline_Basis_D(bezier, 4, 0.5, 3, b);
    TGF_BSpline_Basis(bezierF, 4, 0.5f, 3, bf);
    const double bernstein[4] = {0.125, 0.375, 0.375, 0.125};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(b[i], bernstein[i]) << i;
        EXPECT_FLOAT_EQ(bf[i], float(bernstein[i])) << i;
    }
    TGF_BSpline_Basis_D(even, 3, 2.5, 2, b);
    EXPECT_DOUBLE_EQ(b[0], 0.125);
    EXPECT_DOUBLE_EQ(b[1], 0.75);
    EXPECT_DOUBLE_EQ(b[2], 0.125);

    const double t[] = {0, 0, 0, 0, 1, 1, 1, 1}, c[] = {0, 1, 2, 3};
    double *breaks = nullptr, *coef = nullptr;
    int32_t l = -1;
    TGF_BSpline_To_PP_D(t, c, 4, 4, &breaks, &coef, &l, nullptr);
    ASSERT_EQ(l, 1);
    EXPECT_EQ(breaks[0], 0);
    EXPECT_EQ(breaks[1], 1);
    const double rows[4] = {0, 3, 0, 0};
    for (int d = 0; d < 4; ++d)
        EXPECT_NEAR(coef[d], rows[d], 1e-15) << d;
    EXPECT_DOUBLE_EQ(TGF_PP_Eval_D(breaks, coef, l, 4, 0.5, 0), 1.5);
    EXPECT_DOUBLE_EQ(TGF_PP_Eval_D(breaks, coef, l, 4, 0.5, 1), 3);
    EXPECT_DOUBLE_EQ(TGF_PP_Eval_D(breaks, coef, l, 4, 2, 0), 6); // the piece extended
    EXPECT_EQ(TGF_PP_Eval_D(breaks, coef, l, 4, 0.5, 4), 0);
    VM_Delete(2 * int32_t(sizeof(double)), &breaks, nullptr);
    VM_Delete(4 * int32_t(sizeof(double)), &coef, nullptr);

    // The float form with two coordinate arrays over the same knots.
    const float tf[] = {0, 0, 0, 0, 1, 1, 1, 1}, cx[] = {0, 1, 2, 3}, cy[] = {3, 3, 0, 0};
    float *fb = nullptr, *fx = nullptr, *fy = nullptr;
    TGF_BSpline_To_PP_XY(tf, cx, cy, 4, 4, &fb, &fx, &fy, &l, nullptr);
    ASSERT_EQ(l, 1);
    EXPECT_FLOAT_EQ(TGF_PP_Eval(fb, fx, l, 4, 0.5f, 0), 1.5f);
    EXPECT_FLOAT_EQ(TGF_PP_Eval(fb, fy, l, 4, 0.5f, 0), 1.5f);
    EXPECT_FLOAT_EQ(fy[1], 0);  // the slope of y at 0
    EXPECT_FLOAT_EQ(fy[2], -18); // its curvature
    VM_Delete(2 * int32_t(sizeof(float)), &fb, nullptr);
    VM_Delete(4 * int32_t(sizeof(float)), &fx, nullptr);
    VM_Delete(4 * int32_t(sizeof(float)), &fy, nullptr);
}

TEST(BSpline, BadKnotsAndOrders)
{
    // Orders above 20 give 0 and no piecewise form; order 20 itself is a spline (all
    // coefficients 1 sum to 1 everywhere inside).
    for (int k : {20, 21, 0, -3}) {
        std::vector<double> t(size_t(std::max(0, 2 * k)), 0.0), c(size_t(std::max(0, k)), 1.0);
        for (size_t i = size_t(std::max(0, k)); i < t.size(); ++i)
            t[i] = 1;
        const double v = TGF_BSpline_Eval_D(t.data(), c.data(), std::max(0, k), k, 0.3, 0);
        EXPECT_NEAR(v, k == 20 ? 1 : 0, 1e-12) << k;
        double *breaks = nullptr, *coef = nullptr;
        int32_t l = -1;
        TGF_BSpline_To_PP_D(t.data(), c.data(), std::max(0, k), k, &breaks, &coef, &l, nullptr);
        EXPECT_EQ(l, k == 20 ? 1 : 0) << k;
        EXPECT_EQ(coef != nullptr, k == 20) << k;
        if (breaks)
            VM_Delete(int32_t(sizeof(double)) * (l + 1), &breaks, nullptr);
        if (coef)
            VM_Delete(int32_t(sizeof(double)) * k * l, &coef, nullptr);
    }
    // A knot vector out of order: some value, and nothing read outside the arrays (the
    // sanitizers watch) for any parameter, derivative and order.
    const double bad[] = {0, 3, 1, 1, 5, 2, 2, 0, 4, -1}, c[] = {1, -2, 3, 4, 5, -6, 7, 8, -9};
    for (int k = 1; k <= 3; ++k) {
        const int n = 10 - k;
        for (double x = -2; x <= 6; x += 0.25)
            for (int j = -1; j <= k; ++j)
                (void)TGF_BSpline_Eval_D(bad, c, n, k, x, j);
        double *breaks = nullptr, *coef = nullptr;
        int32_t l = 0;
        TGF_BSpline_To_PP_D(bad, c, n, k, &breaks, &coef, &l, nullptr);
        for (double x = -2; x <= 6; x += 0.25)
            (void)TGF_PP_Eval_D(breaks, coef, l, k, x, 0);
        if (breaks)
            VM_Delete(int32_t(sizeof(double)) * (l + 1), &breaks, nullptr);
        if (coef)
            VM_Delete(int32_t(sizeof(double)) * k * l, &coef, nullptr);
    }
    // Missing arrays, no coefficients, a negative derivative order and NaN.
    const double t[] = {0, 0, 1, 1}, cc[] = {1, 2};
    EXPECT_EQ(TGF_BSpline_Eval_D(nullptr, cc, 2, 2, 0.5, 0), 0);
    EXPECT_EQ(TGF_BSpline_Eval_D(t, nullptr, 2, 2, 0.5, 0), 0);
    EXPECT_EQ(TGF_BSpline_Eval_D(t, cc, 0, 2, 0.5, 0), 0);
    EXPECT_EQ(TGF_BSpline_Eval_D(t, cc, 2, 2, 0.5, -1), 0);
    EXPECT_TRUE(std::isnan(TGF_BSpline_Eval_D(t, cc, 2, 2, std::nan(""), 0)));
    int32_t left = -9, flag = -9;
    TGF_Find_Interval_D(t, 0, 0.5, &left, &flag);
    EXPECT_EQ(flag, -1);
    TGF_Interv_D(t, 0, 0.5, &left, &flag);
    EXPECT_EQ(left, 0);
}

TEST(BSpline, ContourRecordsReachTheEvaluationThroughTheirServices)
{
    const TGF_Services *before = TGF_Registered_Services();
    TGF_Register_Drawing_Services();
    const float t[] = {0, 0, 0, 0, 1, 1, 1, 1}, c[] = {0, 1, 2, 3};
    EXPECT_FLOAT_EQ(TGF_BSpline_Eval(t, c, 4, 4, 0.5f, 0), 1.5f);
    TGF_Register_Services(before);
}

namespace {

struct RandomSpline {
    int k;
    bool clamped;
    std::vector<double> t, c, x;
};

// Knots and coefficients that floats hold exactly, so that both twins and scipy see one spline.
double asFloat(double v)
{
    return double(float(v));
}

std::vector<RandomSpline> randomSplines()
{
    std::mt19937 rng(116);
    std::uniform_real_distribution<double> u(0, 1), coef(-10, 10);
    std::vector<RandomSpline> out;
    for (int k = 1; k <= 6; ++k)
        for (bool clamped : {true, false})
            for (int rep = 0; rep < 3; ++rep) {
                RandomSpline s{k, clamped, {}, {}, {}};
                const int inner = 1 + rep * 2;
                std::vector<double> knots;
                double at = asFloat(coef(rng));
                if (clamped)
                    knots.assign(size_t(k), at);
                else
                    knots.push_back(at);
                for (int i = 0; i < inner + (clamped ? 0 : 2 * k - 1); ++i) {
                    at = asFloat(at + 0.25 + u(rng));
                    knots.push_back(at);
                    // A double inner knot now and then.
                    if (k > 2 && rep == 2 && i == 1)
                        knots.push_back(at);
                }
                at = asFloat(at + 0.25 + u(rng));
                if (clamped)
                    knots.insert(knots.end(), size_t(k), at);
                else
                    knots.push_back(at);
                s.t = knots;
                const size_t n = knots.size() - size_t(k);
                for (size_t i = 0; i < n; ++i)
                    s.c.push_back(asFloat(coef(rng)));
                // Parameters over the whole knot range but its last knot, knots included.
                for (int i = 0; i < 25; ++i)
                    s.x.push_back(asFloat(knots.front() + (knots.back() - knots.front()) * u(rng)));
                for (double knot : knots)
                    if (knot < knots.back())
                        s.x.push_back(knot);
                out.push_back(s);
            }
    return out;
}

// For every spline: "V" lines, the value and derivatives at each parameter of the B-spline sum
// (scipy's BSpline over the knots padded with k - 1 copies of each end knot and zero coefficients,
// so that its base interval is the whole knot range); "P" lines, the derivatives at the left end
// of each non-empty piece of the base interval from PPoly.from_spline; "Q" lines, the PPoly's
// derivatives at the parameters inside the base interval.
const char *kScript = R"(
import sys, math
try:
    import numpy as np
    from scipy.interpolate import BSpline, PPoly
except ImportError as e:
    print('SKIP', e); sys.exit(0)
def fmt(v): return '%.17g' % v
for line in open(sys.argv[1]):
    f = line.split()
    k, nt = int(f[0]), int(f[1])
    t = [float(v) for v in f[2:2 + nt]]
    n = nt - k
    c = [float(v) for v in f[2 + nt:2 + nt + n]]
    xs = [float(v) for v in f[2 + nt + n:]]
    deg = k - 1
    tp = np.array([t[0]] * deg + t + [t[-1]] * deg)
    cp = np.array([0.0] * deg + c + [0.0] * deg)
    b = BSpline(tp, cp, deg, extrapolate=False)
    print('V ' + ' '.join(fmt(float(b(x, nu=j))) for x in xs for j in range(k)))
    pp = PPoly.from_spline((np.array(t), np.array(c + [0.0] * k), deg))
    pieces = []
    for i in range(k - 1, n):
        if t[i + 1] > t[i]:
            for d in range(k):
                pieces.append(pp.c[deg - d, i] * math.factorial(d))
    print('P ' + ' '.join(fmt(v) for v in pieces))
    inside = [x for x in xs if t[k - 1] <= x < t[n]]
    print('Q ' + ' '.join(fmt(float(pp(x, nu=j))) for x in inside for j in range(k)))
)";

std::vector<double> numbers(std::istringstream &in, const char *tag)
{
    std::string line;
    std::getline(in, line);
    std::istringstream l(line);
    std::string head;
    l >> head;
    EXPECT_EQ(head, tag) << line.substr(0, 200);
    std::vector<double> v;
    for (double d; l >> d;)
        v.push_back(d);
    return v;
}

// Within tol of the reference, relative to the largest reference value of that derivative.
void expectClose(double ours, double ref, double scale, double tol, const std::string &what)
{
    EXPECT_LE(std::fabs(ours - ref), tol * std::fmax(1.0, scale)) << what << ": ours " << ours << " scipy " << ref;
}

} // namespace

TEST(BSpline, RandomSplinesOfOrdersOneToSixMatchScipy)
{
    const std::vector<RandomSpline> splines = randomSplines();
    char path[] = "/tmp/kyv-splines-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        std::ofstream out(path);
        out.precision(17);
        for (const RandomSpline &s : splines) {
            out << s.k << " " << s.t.size();
            for (const std::vector<double> *v : {&s.t, &s.c, &s.x})
                for (double d : *v)
                    out << " " << d;
            out << "\n";
        }
    }
    const std::string text = runPython(kScript, {path});
    std::remove(path);
    if (text.rfind("SKIP", 0) == 0)
        GTEST_SKIP() << text;
    std::istringstream in(text);
    int checked = 0;
    for (const RandomSpline &s : splines) {
        const int k = s.k, n = int(s.c.size());
        const std::string name = std::string(s.clamped ? "clamped" : "unclamped") + " order " + std::to_string(k);
        const std::vector<double> V = numbers(in, "V"), P = numbers(in, "P"), Q = numbers(in, "Q");
        ASSERT_EQ(V.size(), s.x.size() * size_t(k)) << name;
        std::vector<double> scale(size_t(k), 0.0);
        for (size_t i = 0; i < V.size(); ++i)
            scale[i % size_t(k)] = std::fmax(scale[i % size_t(k)], std::fabs(V[i]));
        const std::vector<float> tf(s.t.begin(), s.t.end()), cf(s.c.begin(), s.c.end());
        for (size_t i = 0; i < s.x.size(); ++i)
            for (int j = 0; j < k; ++j) {
                const double ref = V[i * size_t(k) + size_t(j)], sc = scale[size_t(j)];
                const std::string what = name + " x " + std::to_string(s.x[i]) + " j " + std::to_string(j);
                expectClose(TGF_BSpline_Eval_D(s.t.data(), s.c.data(), n, k, s.x[i], j), ref, sc, 1e-12, what);
                expectClose(TGF_Drawing_BSpline_Eval(tf.data(), cf.data(), n, k, float(s.x[i]), j), ref, sc, 1e-5,
                            what + " (float)");
                ++checked;
            }
        // The piecewise form: its derivatives at the breaks, then its values inside.
        double *breaks = nullptr, *coef = nullptr;
        int32_t l = 0;
        TGF_BSpline_To_PP_D(s.t.data(), s.c.data(), n, k, &breaks, &coef, &l, nullptr);
        float *fb = nullptr, *fc = nullptr;
        int32_t lf = 0;
        TGF_BSpline_To_PP(tf.data(), cf.data(), n, k, &fb, &fc, &lf, nullptr);
        ASSERT_EQ(P.size(), size_t(l) * size_t(k)) << name;
        ASSERT_EQ(lf, l) << name;
        for (int q = 0; q < l; ++q)
            for (int d = 0; d < k; ++d) {
                const double ref = P[size_t(q * k + d)];
                expectClose(coef[d * l + q], ref, std::fabs(ref), 1e-12, name + " piece " + std::to_string(q));
            }
        size_t at = 0;
        for (double x : s.x) {
            if (!(s.t[size_t(k - 1)] <= x && x < s.t[size_t(n)]))
                continue;
            for (int j = 0; j < k; ++j, ++at) {
                ASSERT_LT(at, Q.size()) << name;
                const std::string what = name + " pp x " + std::to_string(x) + " j " + std::to_string(j);
                expectClose(TGF_PP_Eval_D(breaks, coef, l, k, x, j), Q[at], scale[size_t(j)], 1e-12, what);
                expectClose(TGF_PP_Eval(fb, fc, lf, k, float(x), j), Q[at], scale[size_t(j)], 1e-5, what + " (float)");
            }
        }
        EXPECT_EQ(at, Q.size()) << name;
        VM_Delete(int32_t(sizeof(double)) * (l + 1), &breaks, nullptr);
        VM_Delete(int32_t(sizeof(double)) * k * l, &coef, nullptr);
        VM_Delete(int32_t(sizeof(float)) * (lf + 1), &fb, nullptr);
        VM_Delete(int32_t(sizeof(float)) * k * lf, &fc, nullptr);
    }
    EXPECT_GT(checked, 2000);
}
