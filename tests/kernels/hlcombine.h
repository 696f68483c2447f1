#pragma once
// Combinations of two ZR outlines through the hidden-lines core, and the
// measures the tests take of their results.
#include "hlfixtures.h"

#include <vector>

struct HlResult {
    int status = -1;
    ZrOutline z;
    float frame[6] = {};
};

inline HlResult hlCombine(const ZrOutline &a, const ZrOutline &b, int mode, int post = 1,
                          int capacity = kHlPoints)
{
    HlResult r;
    const HlLoad l = hlLoad(a, b);
    if (l.status1 != 0 || l.status2 != 0) {
        r.status = 1;
        return r;
    }
    HlWork &w = hl_work();
    w.BOOLMODE = mode;
    w.PERIOD = 1;
    const int placement = 0;
    const float gap = 0;
    float advance = 0;
    int count = 0;
    std::vector<int16_t> t(size_t(kHlPoints) + 1, 0);
    std::vector<float> x(size_t(kHlPoints) + 1, 0.0f), y(size_t(kHlPoints) + 1, 0.0f);
    hl_combine(&placement, &post, &gap, &capacity, &count, r.frame, t.data(), x.data(), y.data(),
               &advance, &r.status);
    if (r.status == 0)
        for (int i = 0; i < count; ++i)
            r.z.add(t[size_t(i)], x[size_t(i)], y[size_t(i)]);
    return r;
}

// The contours of a ZR outline as point index ranges [first, last].
inline std::vector<std::pair<int, int>> zrContours(const ZrOutline &z)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < z.count(); ++i)
        if (z.types[size_t(i)] == 12 || i == 0)
            out.push_back({i, i});
        else
            out.back().second = i;
    return out;
}

// Twice the signed area of the polygon through a contour's points (curve
// points as corners): exact for results of straight pieces.
inline double polygonArea2(const ZrOutline &z, std::pair<int, int> c)
{
    double a = 0;
    for (int i = c.first; i < c.second; ++i)
        a += double(z.x[size_t(i)]) * z.y[size_t(i + 1)] - double(z.x[size_t(i + 1)]) * z.y[size_t(i)];
    return a;
}

inline ZrOutline hlSquare(double x, double y, double s, bool ccw = true)
{
    if (ccw)
        return ZrOutline().polygon({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}});
    return ZrOutline().polygon({{x, y}, {x, y + s}, {x + s, y + s}, {x + s, y}});
}

inline ZrOutline hlConcat(std::initializer_list<ZrOutline> parts)
{
    ZrOutline z;
    for (const ZrOutline &p : parts)
        for (int i = 0; i < p.count(); ++i)
            z.add(p.types[size_t(i)], p.x[size_t(i)], p.y[size_t(i)]);
    return z;
}

// Hidden Lines over a whole outline (driver mode 1) in mode boolmode.
inline int hlHiddenLines(ZrOutline &z, int boolmode = 3)
{
    float header[100] = {};
    header[7] = float(z.count());
    std::vector<float> s(size_t(z.count()) + 1, 0.0f);
    // The result may hold more points than the input.
    z.types.resize(size_t(kHlPoints));
    z.x.resize(size_t(kHlPoints));
    z.y.resize(size_t(kHlPoints));
    const int mode = 1, step = 0;
    int st = -1;
    hl_driver(&mode, &step, &boolmode, z.types.data(), z.x.data(), z.y.data(), s.data(), s.data(),
              s.data(), header, &st);
    const size_t n = st == 0 ? size_t(header[7]) : size_t(header[7] > 0 ? header[7] : 0);
    z.types.resize(n);
    z.x.resize(n);
    z.y.resize(n);
    return st;
}
