// Stroke outlines against ghostscript's strokepath and shapely's LineString.buffer: small paths
// with every cap and join and miter limits that cut and that don't, and FreeSerif outlines fitted
// into line and arc chains and stroked as open paths at widths 2, 10 and 40. One ghostscript run
// prints every flattened strokepath, one python run measures each case's three areas.
#include "combinefixtures.h"
#include "drawingfixtures.h"
#include "testpaths.h"
#include "tgfcombine.h"
#include "tgfcrossings.h"
#include "tgflcxfit.h"
#include "tgfprimitives.h"
#include "tgfstroke.h"
#include "treefixtures.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct StrokeCase {
    std::string name;
    std::vector<El> path; // an open chain, its first element the start point
    float width;
    int cap, join;
    float limit;
};

// Rings of a glyph's points: cubic pieces sampled at t = k/8 (curve points inside, corners at
// the ends), lines as corners, as the union oracle samples DejaVuSans.
struct RingPen {
    std::vector<std::vector<TGF_Point>> rings;
    FT_Vector at{};
    void point(int type, double x, double y) { rings.back().push_back({type, float(x), float(y)}); }
};

int moveTo(const FT_Vector *p, void *u)
{
    auto *pen = static_cast<RingPen *>(u);
    pen->rings.emplace_back();
    pen->point(1, p->x, p->y);
    pen->at = *p;
    return 0;
}

int lineTo(const FT_Vector *p, void *u)
{
    auto *pen = static_cast<RingPen *>(u);
    pen->point(2, p->x, p->y);
    pen->at = *p;
    return 0;
}

int conicTo(const FT_Vector *, const FT_Vector *, void *)
{
    return 1; // FreeSerif.otf holds cubics only
}

int cubicTo(const FT_Vector *a, const FT_Vector *b, const FT_Vector *c, void *u)
{
    auto *pen = static_cast<RingPen *>(u);
    const FT_Vector p0 = pen->at;
    for (int k = 1; k < 8; ++k) {
        const double t = k / 8.0, s = 1 - t;
        pen->point(3, s * s * s * p0.x + 3 * s * s * t * a->x + 3 * s * t * t * b->x + t * t * t * c->x,
                   s * s * s * p0.y + 3 * s * s * t * a->y + 3 * s * t * t * b->y + t * t * t * c->y);
    }
    pen->point(2, c->x, c->y);
    pen->at = *c;
    return 0;
}

// The fitted contours of a glyph's outlines, each as an open chain: the closing element is left
// off so that the path ends with caps, as an open subpath does.
std::vector<std::vector<El>> fittedOutlines(FT_Face face, unsigned long code)
{
    std::vector<std::vector<El>> out;
    const FT_UInt gid = FT_Get_Char_Index(face, code);
    if (!gid || FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE) || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return out;
    RingPen pen;
    FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &pen))
        return out;
    TGF_Signet *s = nullptr;
    TGF_Create_Signet(s, "glyph");
    for (std::vector<TGF_Point> &ring : pen.rings) {
        if (ring.back().x != ring.front().x || ring.back().y != ring.front().y)
            ring.push_back({2, ring.front().x, ring.front().y});
        if (ring.size() < 4)
            continue;
        TGF_Contour *pc = pointsContour(ring);
        TGF_Contour *lc = TGF_Point_Contour_To_LCx(s, pc);
        TGF_Delete_Contour(pc, nullptr);
        if (!lc)
            continue;
        std::vector<El> els = elementsOf(elementsOfContour(lc));
        TGF_Delete_Contour(lc, nullptr);
        if (els.size() >= 3) {
            els.pop_back();
            out.push_back(els);
        }
    }
    TGF_Release_Signet(s);
    return out;
}

// The path for ghostscript, arcs as cubics of at most 15 degrees (each within 1e-8 of its
// radius), every number with nine digits.
std::string psPath(const std::vector<El> &path)
{
    std::ostringstream ps;
    ps.precision(9);
    ps << "newpath " << path[0].x << ' ' << path[0].y << " moveto\n";
    for (size_t i = 1; i < path.size(); ++i) {
        const El &p = path[i - 1], &e = path[i];
        double cx, cy;
        if (e.type != 1 || !TGF_Circle_Center_D(p.x, p.y, e.x, e.y, e.r, &cx, &cy)) {
            ps << e.x << ' ' << e.y << " lineto\n";
            continue;
        }
        const double a0 = std::atan2(p.y - cy, p.x - cx);
        double sw = std::atan2(e.y - cy, e.x - cx) - a0;
        if (e.r > 0 && sw < 0)
            sw += 2 * M_PI;
        if (e.r < 0 && sw > 0)
            sw -= 2 * M_PI;
        const double R = std::hypot(p.x - cx, p.y - cy);
        const int n = std::max(1, int(std::ceil(std::fabs(sw) / (M_PI / 12))));
        const double step = sw / n, k = 4.0 / 3.0 * std::tan(step / 4) * R;
        for (int j = 0; j < n; ++j) {
            const double b0 = a0 + j * step, b1 = b0 + step;
            const double x0 = cx + R * std::cos(b0), y0 = cy + R * std::sin(b0);
            const double x3 = j + 1 == n ? e.x : cx + R * std::cos(b1), y3 = j + 1 == n ? e.y : cy + R * std::sin(b1);
            ps << x0 - k * std::sin(b0) << ' ' << y0 + k * std::cos(b0) << ' ' << cx + R * std::cos(b1) + k * std::sin(b1)
               << ' ' << cy + R * std::sin(b1) - k * std::cos(b1) << ' ' << x3 << ' ' << y3 << " curveto\n";
        }
    }
    return ps.str();
}

void writeChain(std::ostream &out, char tag, const std::vector<El> &els)
{
    out << tag;
    for (const El &e : els)
        out << ' ' << e.type << ' ' << e.x << ' ' << e.y << ' ' << e.r;
    out << '\n';
}

bool wholeFonts()
{
    const char *all = std::getenv("KYV_WHOLE_FONTS");
    return all && *all == '1';
}

std::vector<StrokeCase> fixtureCases()
{
    const std::vector<El> line = {{0, 0, 0, 0}, {0, 60, 0, 0}};
    // Corners whose 1/sin of half the angle is 2.24, 1.64 and 1.66.
    const std::vector<El> zigzag = {{0, 0, 0, 0}, {0, 50, 0, 0}, {0, 20, 40, 0}, {0, 70, 60, 0}, {0, 75, 10, 0}};
    // A turn back with the ratio 15.1: cut by the limit 10, not by 20.
    const std::vector<El> hairpin = {{0, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 8, 0}};
    // A line into a quarter circle, a smaller circle the other way round whose inner side
    // collapses under the widest pen, and lines with a corner.
    const std::vector<El> arcs = {{0, 0, 0, 0}, {0, 30, 0, 0}, {1, 60, 30, 30}, {1, 90, 30, -16},
                                  {0, 90, -10, 0}, {0, 40, -30, 0}};
    // A corner 12 units before the end: under the widest pen the stroke of the line before it
    // reaches past the end's butt or square cap, where GEOS's buffer with round joins loses it.
    const std::vector<El> hook = {{0, 0, 0, 0}, {0, 40, 0, 0}, {0, 40, -12, 0}};
    std::vector<StrokeCase> out;
    for (float w : {2.0f, 10.0f, 40.0f}) {
        const std::string ws = "w" + std::to_string(int(w));
        for (int cap = 0; cap < 3; ++cap)
            out.push_back({"line-cap" + std::to_string(cap) + "-" + ws, line, w, cap, 0, 10});
        for (int cap = 0; cap < 3; ++cap)
            for (int join = 0; join < 3; ++join) {
                const std::string tag = "-cap" + std::to_string(cap) + "-join" + std::to_string(join) + "-" + ws;
                out.push_back({"zigzag" + tag, zigzag, w, cap, join, 10});
                out.push_back({"hairpin" + tag, hairpin, w, cap, join, 10});
                // ghostscript flattens the arcs into hundreds of pieces: the test run takes
                // each cap and join once at the narrowest and the widest pen.
                if (wholeFonts() || (cap == join && w != 10))
                    out.push_back({"arcs" + tag, arcs, w, cap, join, 10});
            }
        if (w != 2)
            for (int cap : {0, 2})
                for (int join = 0; join < 3; ++join)
                    out.push_back({"hook-cap" + std::to_string(cap) + "-join" + std::to_string(join) + "-" + ws, hook,
                                   w, cap, join, 10});
        // Limits that cut every corner, some corners, and none of the turn back.
        out.push_back({"zigzag-limit1.2-" + ws, zigzag, w, 0, 0, 1.2f});
        out.push_back({"zigzag-limit2-" + ws, zigzag, w, 0, 0, 2});
        out.push_back({"hairpin-limit20-" + ws, hairpin, w, 2, 0, 20});
        if (wholeFonts() || w == 10)
            out.push_back({"arcs-limit1-" + ws, arcs, w, 1, 0, 1});
    }
    return out;
}

// Fifty letters; the test run takes one of them (each of its strokes takes some seconds in
// shapely), KYV_WHOLE_FONTS=1 all.
std::vector<StrokeCase> glyphCases()
{
    std::vector<StrokeCase> out;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib))
        return out;
    if (FT_New_Face(lib, kFreeSerif, 0, &face)) {
        FT_Done_FreeType(lib);
        return out;
    }
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx";
    const std::string sample = "S";
    for (size_t i = 0; i < letters.size(); ++i) {
        if (!wholeFonts() && sample.find(letters[i]) == std::string::npos)
            continue;
        const std::vector<std::vector<El>> outlines = fittedOutlines(face, (unsigned char)letters[i]);
        // Every cap and join in turn; the miter joins alternate between the limit 10 and 2.
        const int cap = int(i % 3), join = int(i / 3 % 3);
        const float limit = i % 2 ? 10 : 2;
        for (size_t k = 0; k < outlines.size(); ++k)
            for (float w : {2.0f, 10.0f, 40.0f})
                out.push_back({std::string("glyph-") + letters[i] + std::to_string(k) + "-w" + std::to_string(int(w)),
                               outlines[k], w, cap, join, limit});
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out;
}

} // namespace

TEST(PathStrokeOracle, StrokesAgreeWithGhostscriptAndShapely)
{
    if (run("gs --version") != 0)
        GTEST_SKIP() << "ghostscript missing";
    UseDrawingServices services;
    std::vector<StrokeCase> cases = fixtureCases();
    const size_t fixtures = cases.size();
    for (StrokeCase &c : glyphCases())
        cases.push_back(std::move(c));
    ASSERT_GE(cases.size(), fixtures + 3);
    ScratchDir dir;
    std::ofstream data(dir.file("cases.txt")), driver(dir.file("driver.ps"));
    data.precision(9);
    // The device is 1024 times finer than the points (ghostscript keeps paths in 1/256 of a
    // device unit), its own stroke adjustment is off and curves are flattened within 0.005 pt.
    driver << "[1024 0 0 1024 0 0] setmatrix false setstrokeadjust 5 setflat\n"
              "/_n { dup truncate dup cvi 20 string cvs print (:) print sub 1000000 mul round cvi 20 string cvs "
              "print } bind def\n"
              "/_p { transform 1024 div exch 1024 div ( ) print _n ( ) print _n } bind def\n"
              "/_print { { (M) print _p (\\n) print } { (L) print _p (\\n) print } { 6 { pop } repeat (C\\n) print } "
              "{ (Z\\n) print } pathforall } bind def\n";
    const auto started = std::chrono::steady_clock::now();
    for (const StrokeCase &c : cases) {
        TGF_Contour *path = lcContour(c.path, false);
        path->colorIndex = 3;
        TGF_Contour_Bounds(path);
        TGF_Contour *out = TGF_Stroke_Contour(path, c.width / 2, c.cap, c.join, c.limit, nullptr);
        EXPECT_EQ(TGF_Vertices(), nullptr) << c.name;
        data << "C " << c.name << ' ' << c.width << ' ' << c.cap << ' ' << c.join << ' ' << c.limit << '\n';
        writeChain(data, 'P', c.path);
        for (const TGF_Contour *k : treeContours(out))
            writeChain(data, 'O', elementsOf(elementsOfContour(k)));
        TGF_Delete_Contour_Tree(out, nullptr);
        TGF_Delete_Contour(path, nullptr);
        driver << "(CASE " << c.name << "\\n) print\n"
               << psPath(c.path) << c.width << " setlinewidth " << c.cap << " setlinecap " << c.join
               << " setlinejoin " << c.limit << " setmiterlimit strokepath flattenpath _print\n";
    }
    const double ours =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    data.close();
    driver.close();
    // ghostscript's paths go straight into the comparison, never to a file: round joins along a
    // flattened curve make them large.
    std::string result;
    run("gs -q -dNODISPLAY -dNOSAFER -dBATCH -dNOPAUSE '" + dir.file("driver.ps") + "' | /usr/bin/python3 '" +
            std::string(KYV_TEST_DATA) + "/geometry/compare_strokes.py' '" + dir.file("cases.txt") + "'",
        &result);
    if (result.rfind("SKIP", 0) == 0)
        GTEST_SKIP() << result;
    std::istringstream in(result);
    std::string line;
    size_t checked = 0;
    double worst[4] = {0, 0, 0, 0};
    std::string worstName[4];
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string tag, name, mode;
        double v[4] = {1e9, 1e9, 1e9, 1e9};
        int pieces = 0;
        l >> tag >> name >> v[0] >> v[1] >> v[2] >> v[3] >> mode >> pieces;
        if (tag != "R")
            continue;
        SCOPED_TRACE(name + " (" + mode + ")");
        ++checked;
        EXPECT_GT(pieces, 0);
        for (int i = 0; i < 4; ++i) {
            // Hausdorff distances within 0.05 pt; the symmetric difference, over the length of
            // the boundary, a tenth of that.
            EXPECT_LE(v[i], i % 2 ? 0.005 : 0.05) << line;
            if (v[i] > worst[i]) {
                worst[i] = v[i];
                worstName[i] = name;
            }
        }
    }
    EXPECT_EQ(checked, cases.size()) << result.substr(0, 2000);
    std::printf("strokes: %zu cases (%zu small paths) stroked in %.2f s; largest against ghostscript: Hausdorff "
                "%.4f (%s), mean gap %.2g (%s); against shapely: Hausdorff %.4f (%s), mean gap %.2g (%s)\n",
                checked, fixtures, ours, worst[0], worstName[0].c_str(), worst[1], worstName[1].c_str(), worst[2],
                worstName[2].c_str(), worst[3], worstName[3].c_str());
}
