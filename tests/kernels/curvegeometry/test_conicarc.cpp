// One conic arc fitted through a point run.
#include "conicarc.h"

#include "curvefixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// conicarcfit gets only the points and must find the control point and shape value itself. Refusal
// is reported by a deviation of 99, with the other outputs untouched.
TEST(ConicArc, FitsAndRefusals)
{
    struct Case {
        const char *what;
        std::vector<float> x, y;
        float deviation; // 99 refused; otherwise the bound
        float cx, cy, w;
    };
    std::vector<Case> cases;
    for (float r : {100.0f, 5000.0f}) {
        // The end tangents meet at (r, r), and w holds the shape value 0.4142, not the weight
        // 0.7071. The allowed deviation grows with the radius: 0.01 at 100 and 0.5 at 5000.
        Case c{"quarter circle", {}, {}, r * 1e-4f, r, r, float(std::sqrt(2.0) - 1)};
        for (int k = 0; k <= 20; ++k) {
            const double a = kTestPi / 2 * k / 20;
            c.x.push_back(float(r * std::cos(a)));
            c.y.push_back(float(r * std::sin(a)));
        }
        cases.push_back(c);
    }
    {
        // The parabola y = x^2 / 400 - 100 from -200 to 200: control
        // (0, -200), c = 1.
        Case c{"parabola", {}, {}, 0.01f, 0, -200, 0.5f};
        // At x = -200 the slope is -1, so the tangent from (-200, 0) reaches x = 0 at y = -200,
        // the control point.
        for (int k = 0; k <= 16; ++k) {
            const float x = -200 + 25.0f * k;
            c.x.push_back(x);
            c.y.push_back(x * x / 400 - 100);
        }
        cases.push_back(c);
    }
    cases.push_back({"collinear", {0, 10, 20, 30}, {0, 5, 10, 15}, 99, 0, 0, 0});
    cases.push_back({"two points", {0, 10}, {0, 5}, 99, 0, 0, 0});
    {
        // These points lie exactly on a parabola, so their number, 513, is what must cause the
        // refusal.
        Case c{"over 512 points", {}, {}, 99, 0, 0, 0};
        for (int k = 0; k < 513; ++k) {
            c.x.push_back(float(k));
            c.y.push_back(float(k * (512 - k)) / 100);
        }
        cases.push_back(c);
    }
    for (const Case &c : cases) {
        const int n = int(c.x.size());
        // No expected value is -7, so an output still holding it was not written.
        float cx = -7, cy = -7, w = -7, dev = -7;
        const float tol = 1;
        conicarcfit(&n, c.x.data(), c.y.data(), &cx, &cy, &w, &tol, &dev);
        if (c.deviation == 99) {
            EXPECT_EQ(dev, 99) << c.what;
            EXPECT_EQ(cx, -7) << c.what << ": nothing else written";
            EXPECT_EQ(w, -7) << c.what;
            continue;
        }
        EXPECT_LE(dev, c.deviation) << c.what;
        EXPECT_NEAR(cx, c.cx, std::fabs(c.cx) * 1e-3 + 0.05) << c.what;
        EXPECT_NEAR(cy, c.cy, std::fabs(c.cy) * 1e-3 + 0.05) << c.what;
        EXPECT_NEAR(w, c.w, 1e-3) << c.what;
        // The fitted arc runs through the middle sample.
        const size_t mid = c.x.size() / 2;
        // Both curves are symmetric with an odd number of points, so t = 0.5 falls on the middle
        // one, such as (0, -100) on the parabola.
        const double t = 0.5;
        float px = 0, py = 0;
        const float tt = float(t);
        conicpoint(&c.x.front(), &c.y.front(), &cx, &cy, &c.x.back(), &c.y.back(), &w, &tt, &px,
                   &py);
        EXPECT_NEAR(px, c.x[mid], std::fabs(c.cx) * 1e-3 + 0.05) << c.what;
        EXPECT_NEAR(py, c.y[mid], std::fabs(c.cy) * 1e-3 + 0.05) << c.what;
    }
}

TEST(ConicArc, Points)
{
    const float ax = 0, ay = 0, cx = 50, cy = 100, bx = 100, by = 0;
    struct Case {
        float w, t, x, y;
    } cases[] = {{0.5f, 0, 0, 0},   {0.5f, 1, 100, 0},   {0.5f, 0.5f, 50, 50},
                 {0, 0.25f, 25, 0}, {0.99999f, 0.5f, 50, 99.998f}, {1, 0.5f, 50, 100}};
    // At t = 0.5 the point divides the way from the chord's middle to the control point in the
    // ratio w, so 0.5 gives y = 50 and 1 the control point itself. With w = 0 the chord is walked
    // evenly: t = 0.25 gives x = 25, where the rational formula with weight 0 would give 10.
    for (const Case &c : cases) {
        float x = -1, y = -1;
        conicpoint(&ax, &ay, &cx, &cy, &bx, &by, &c.w, &c.t, &x, &y);
        EXPECT_NEAR(x, c.x, 1e-3) << c.w << " " << c.t;
        EXPECT_NEAR(y, c.y, 1e-2) << c.w << " " << c.t;
    }
}
