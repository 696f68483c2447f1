// The EPS conversion: an interpreter run with fill, eofill and stroke captured hands back BE
// points, metrics and box; checked against ghostscript printing each painted path.
#include "drawingfixtures.h"
#include "pseps.h"
#include "psenv.h"
#include "tgfgeometry.h"
#include "testpaths.h"
#include "vmutil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace {

struct Converted {
    int status = -1;
    float header[100] = {};
    std::vector<int16_t> types;
    std::vector<float> x, y;
};

Converted convert(const std::string &path, int capacity = 30000)
{
    TGF_Register_Drawing_Services();
    Converted c;
    c.types.assign(size_t(capacity), 0);
    c.x.assign(size_t(capacity), 0);
    c.y.assign(size_t(capacity), 0);
    c.status = PS_Convert_EPS(path.c_str(), c.header, c.types.data(), c.x.data(), c.y.data(), capacity);
    c.types.resize(size_t(std::min<float>(c.header[7], float(capacity))));
    return c;
}

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The contours of a conversion: each starts at a point of type 12.
std::vector<std::vector<std::pair<float, float>>> contoursOf(const Converted &c)
{
    std::vector<std::vector<std::pair<float, float>>> out;
    for (size_t i = 0; i < c.types.size(); ++i) {
        if (c.types[i] == 12 || out.empty())
            out.emplace_back();
        out.back().push_back({c.x[i], c.y[i]});
    }
    return out;
}

// ghostscript's painted paths, file by file: each path's subpaths as point lists (the closing
// point that repeats the start dropped, as the conversion drops it).
using Contours = std::vector<std::vector<std::pair<double, double>>>;
std::map<std::string, Contours> ghostscriptPaths(const ScratchDir &dir, const std::vector<std::string> &files)
{
    std::ofstream driver(dir.file("driver.ps"));
    driver << std::ifstream(std::string(KYV_TEST_DATA) + "/eps/pathprinter.ps").rdbuf();
    for (const std::string &f : files)
        driver << "(FILE " << f << "\\n) print (" << dir.file(f) << ") run\n";
    driver.close();
    std::string out;
    run("gs -q -dNODISPLAY -dNOSAFER -dBATCH -dNOPAUSE '" + dir.file("driver.ps") + "'", &out);
    std::map<std::string, Contours> result;
    std::istringstream in(out);
    std::string line, current;
    auto number = [](std::istringstream &s) {
        std::string t;
        s >> t;
        const size_t colon = t.find(':');
        const double whole = std::stod(t.substr(0, colon)), part = std::stod(t.substr(colon + 1)) / 1e6;
        return whole + part;
    };
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string op;
        s >> op;
        Contours &cs = result[current];
        if (op == "FILE") {
            s >> current;
            result[current];
        } else if (op == "M") {
            const double px = number(s), py = number(s);
            cs.push_back({{px, py}});
        } else if (op == "L" || op == "C") {
            for (int k = 0; k < (op == "C" ? 3 : 1); ++k) {
                const double px = number(s), py = number(s);
                cs.back().push_back({px, py});
            }
        } else if (op == "Z" && cs.back().size() == 1) {
            // A moveto closed at once draws nothing: the conversion makes no contour of it.
            cs.pop_back();
        } else if (op == "Z") {
            auto &c = cs.back();
            if (c.size() > 2 && std::fabs(c.back().first - c.front().first) < 1e-9 &&
                std::fabs(c.back().second - c.front().second) < 1e-9)
                c.pop_back();
        }
    }
    return result;
}

} // namespace

TEST(EpsConvert, DejaVuGlyphsMatchGhostscript)
{
    ScratchDir dir;
    ASSERT_EQ(run("/usr/bin/python3 '" + std::string(KYV_TEST_DATA) + "/eps/glyph_eps.py' " +
                  kDejaVuSans + " '" + dir.path + "'"),
              0);
    std::vector<std::string> files;
    std::istringstream names(dir.listing());
    for (std::string n; std::getline(names, n);)
        if (n.size() > 4 && n.substr(n.size() - 4) == ".eps")
            files.push_back(n);
    ASSERT_EQ(files.size(), 299u);
    const auto expected = ghostscriptPaths(dir, files);
    size_t contours = 0, points = 0;
    for (const std::string &f : files) {
        const Converted c = convert(dir.file(f));
        ASSERT_EQ(c.status, 0) << f;
        // The containment tree puts an outer contour before the holes it holds, whatever order
        // they were painted in: both sides are compared in the order of their start points.
        auto got = contoursOf(c);
        Contours want = expected.at(f);
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        ASSERT_EQ(got.size(), want.size()) << f;
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].size(), want[i].size()) << f << " contour " << i;
            for (size_t k = 0; k < got[i].size(); ++k) {
                EXPECT_NEAR(got[i][k].first, want[i][k].first, 0.001) << f << " " << i << " " << k;
                EXPECT_NEAR(got[i][k].second, want[i][k].second, 0.001) << f << " " << i << " " << k;
            }
        }
        contours += got.size();
        points += c.types.size();
    }
    size_t wantContours = 0, wantPoints = 0;
    for (const auto &[name, cs] : expected) {
        wantContours += cs.size();
        for (const auto &c : cs)
            wantPoints += c.size();
    }
    EXPECT_EQ(contours, wantContours);
    EXPECT_EQ(points, wantPoints);
    std::printf("%zu files, %zu contours, %zu points\n", files.size(), contours, points);
    PS_EPS_Free_Environment();
}
