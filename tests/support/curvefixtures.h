#pragma once
// Point runs for the curve geometry tests: ZR points on circles and
// parabolas, with the arrays the tangent kernels fill beside them.
#include <cmath>
#include <cstdint>
#include <vector>

inline constexpr double kTestPi = 3.14159265358979323846;

struct CurveRun {
    std::vector<int16_t> types;
    std::vector<float> x, y, tx, ty, work, cdx, cdy, clen;

    CurveRun &add(int type, double px, double py)
    {
        types.push_back(int16_t(type));
        x.push_back(float(px));
        y.push_back(float(py));
        for (auto *v : {&tx, &ty, &work, &cdx, &cdy, &clen})
            v->push_back(0);
        return *this;
    }
    int count() const { return int(types.size()); }
    // Point i counted from 1, as the kernels count.
    float X(int i) const { return x[i - 1]; }
    float Y(int i) const { return y[i - 1]; }
    float TX(int i) const { return tx[i - 1]; }
    float TY(int i) const { return ty[i - 1]; }
};

// n + 1 points on a circle about (cx, cy) from angle a0 to a1, the first and
// last with the given types and curve points between.
inline CurveRun arcRun(double cx, double cy, double r, double a0, double a1, int n,
                       int firstType = 12, int lastType = 13)
{
    CurveRun run;
    for (int k = 0; k <= n; ++k) {
        const double a = a0 + (a1 - a0) * k / n;
        run.add(k == 0 ? firstType : k == n ? lastType : 14, cx + r * std::cos(a),
                cy + r * std::sin(a));
    }
    return run;
}

// Angle between a unit vector and the direction at angle a, in radians.
inline double angleOff(double ux, double uy, double a)
{
    return std::fabs(std::atan2(ux * std::sin(a) - uy * std::cos(a),
                                ux * std::cos(a) + uy * std::sin(a)));
}
