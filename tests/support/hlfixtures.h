#pragma once
// ZR outlines built in a test and loaded into the hidden-lines core, and a
// pipe to python3-shapely (GEOS) as an outside measure of cuts and
// containment.
#include "hiddenlines.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

struct ZrOutline {
    std::vector<int16_t> types;
    std::vector<float> x, y;

    ZrOutline &add(int type, double px, double py)
    {
        types.push_back(int16_t(type));
        x.push_back(float(px));
        y.push_back(float(py));
        return *this;
    }
    // A closed polygon of corners: start, corners, the start repeated.
    ZrOutline &polygon(const std::vector<std::pair<double, double>> &pts)
    {
        add(12, pts[0].first, pts[0].second);
        for (size_t i = 1; i < pts.size(); ++i)
            add(13, pts[i].first, pts[i].second);
        return add(13, pts[0].first, pts[0].second);
    }
    // A closed circle of n curve points from angle a0 (radians), turning
    // counterclockwise (ccw) or clockwise.
    ZrOutline &circle(double cx, double cy, double r, int n, bool ccw = true, double a0 = 0)
    {
        for (int k = 0; k <= n; ++k) {
            const double a = a0 + (ccw ? 1 : -1) * 2 * 3.14159265358979323846 * k / n;
            add(k == 0 ? 12 : 14, cx + r * std::cos(a), cy + r * std::sin(a));
        }
        return *this;
    }
    int count() const { return int(types.size()); }
};

// Loads a and b (b may be empty) as operands 1 and 2; the loads' statuses.
struct HlLoad {
    int status1 = -1, status2 = -1;
};

inline HlLoad hlLoad(ZrOutline a, ZrOutline b = ZrOutline())
{
    static std::vector<float> t[6];
    const size_t need = size_t(std::max(a.count(), b.count()) + 1);
    for (auto &v : t)
        v.assign(need, 0);
    const float frame[6] = {0, 0, 0, 0, 0, 0};
    HlLoad out;
    int role = 1, n = a.count();
    hl_load_operand(&role, &n, frame, a.types.data(), a.x.data(), a.y.data(), t[0].data(),
                    t[1].data(), t[2].data(), t[3].data(), t[4].data(), t[5].data(), &out.status1);
    role = 2;
    n = b.count();
    hl_load_operand(&role, &n, frame, b.types.data(), b.x.data(), b.y.data(), t[0].data(),
                    t[1].data(), t[2].data(), t[3].data(), t[4].data(), t[5].data(), &out.status2);
    return out;
}

// A straight contour written straight into the segment table (no loader),
// for cases that need exact segments.
inline void hlSetSquares(const std::vector<std::vector<std::pair<float, float>>> &op1,
                         const std::vector<std::vector<std::pair<float, float>>> &op2)
{
    HlWork &w = hl_work();
    int d = 0, e = 0;
    for (const auto *op : {&op1, &op2}) {
        for (const auto &c : *op) {
            for (const auto &p : c) {
                ++d;
                w.SX[d] = p.first;
                w.SY[d] = p.second;
                w.STYP[d] = 0;
                w.SPT[d] = 13;
            }
            w.KEND[++e] = d;
        }
        w.NC[op == &op1 ? 1 : 2] = e;
    }
}

// Runs a python script on /usr/bin/python3 with text on its standard input
// and gives its standard output; "" when python or shapely is missing.
inline std::string shapelyRun(const std::string &script, const std::string &input)
{
    char path[] = "/tmp/kyv_shapely_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return "";
    FILE *f = fdopen(fd, "w");
    fwrite(input.data(), 1, input.size(), f);
    fclose(f);
    const std::string cmd = "/usr/bin/python3 -c '" + script + "' < " + path + " 2>/dev/null";
    std::string out;
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        if (pclose(pipe) != 0)
            out.clear();
    }
    unlink(path);
    return out;
}
