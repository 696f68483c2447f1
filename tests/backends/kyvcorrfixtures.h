#pragma once
// Small ZR outlines for the correction kernel tests: closed contours of
// given points and types, their contour table, and a python oracle run on
// /usr/bin/python3 (where fontTools, shapely and sympy live).
#include "rwbcontours.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

struct CorrPoint {
    float x, y;
    int type = 13;
};

struct CorrOutline {
    std::vector<int16_t> types, table;
    std::vector<float> x, y, tx, ty, work, cdx, cdy, clen;
    std::vector<int32_t> starts;

    int count() const { return int(types.size()); }
    // A closed contour: the start (12), the points, then the closing copy of
    // the start with the start's own type.
    CorrOutline &contour(const std::vector<CorrPoint> &pts)
    {
        starts.push_back(count() + 1);
        for (size_t k = 0; k < pts.size(); ++k)
            put(k == 0 ? 12 : pts[k].type, pts[k].x, pts[k].y);
        put(pts[0].type, pts[0].x, pts[0].y);
        return *this;
    }
    // Corner points only.
    CorrOutline &polygon(const std::vector<std::pair<float, float>> &pts)
    {
        std::vector<CorrPoint> p;
        for (auto [px, py] : pts)
            p.push_back({px, py, 13});
        return contour(p);
    }
    void put(int type, float px, float py)
    {
        types.push_back(int16_t(type));
        x.push_back(px);
        y.push_back(py);
        for (auto *v : {&tx, &ty, &work, &cdx, &cdy, &clen})
            v->push_back(0);
    }
    // Room for more points in every array (the kernels that insert).
    void reserve(int extra)
    {
        const size_t m = types.size() + size_t(extra);
        types.resize(m, 0);
        for (auto *v : {&x, &y, &tx, &ty, &work, &cdx, &cdy, &clen})
            v->resize(m, 0);
    }
    int finish()
    {
        table.assign(size_t(2 + 6 * (starts.size() + 4)), 0);
        const int n = count(), capacity = int(table.size());
        int status = 0;
        fkhzr_(types.data(), x.data(), y.data(), &n, table.data(), &capacity, &status);
        return status;
    }
    int contours() const { return rwbContourTotal(table.data()); }
};

// Points 2 and 3 lie 3 units apart, both corners; the curve point 6 lies
// 2 units from the corner 5.
inline CorrOutline narrowPoints()
{
    CorrOutline o;
    o.contour({{0, 0, 13},
               {500, 0, 13},
               {503, 2, 13},
               {1000, 0, 13},
               {1000, 1000, 13},
               {998, 1001, 14},
               {500, 1300, 14},
               {0, 1000, 13}});
    return o;
}

// The standard output of a python script given text on its standard input;
// "" when the script fails.
inline std::string corrOracle(const std::string &script, const std::string &input)
{
    char dir[] = "/tmp/kyv_oracle_XXXXXX";
    if (!mkdtemp(dir))
        return "";
    const std::string d = dir;
    FILE *s = std::fopen((d + "/run.py").c_str(), "w");
    FILE *i = std::fopen((d + "/in.txt").c_str(), "w");
    if (!s || !i) {
        if (s)
            std::fclose(s);
        if (i)
            std::fclose(i);
        return "";
    }
    std::fputs(script.c_str(), s);
    std::fputs(input.c_str(), i);
    std::fclose(s);
    std::fclose(i);
    const std::string cmd = "cd " + d + " && /usr/bin/python3 run.py < in.txt 2>/dev/null";
    std::string out;
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, got);
        if (pclose(pipe) != 0)
            out.clear();
    }
    std::remove((d + "/run.py").c_str());
    std::remove((d + "/in.txt").c_str());
    rmdir(dir);
    return out;
}
