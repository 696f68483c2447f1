// Offsets do not depend on where a contour starts: a contour whose start
// sits in a corner that the offset clips, splits or rounds gives the same
// outline (GEOS through python3-shapely: area and Hausdorff distance) as the
// same contour started at another corner.
#include "cnfixtures.h"
#include "colrfixtures.h"
#include "realfonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

const char *kSameScript = R"PY(
import sys
from shapely.geometry import Polygon
def geom(s, tolerance):
    g = None
    for ring in s.split("|"):
        pts = [tuple(map(float, p.split())) for p in ring.split(";") if p.strip()]
        if len(pts) < 3:
            continue
        p = Polygon(pts).simplify(tolerance).buffer(0)
        g = p if g is None else g.symmetric_difference(p)
    return g
refs = {}
for line in sys.stdin:
    fields = line.rstrip("\n").split("\t")
    if fields[0] == "R":
        refs[fields[1]] = (geom(fields[2], 0), geom(fields[2], 0.05))
        continue
    name, key, b = fields
    ga, sa = refs[key]
    gb = geom(b, 0)
    if ga is None or gb is None:
        print(name, -1, -1)
        continue
    # The distance on the dense lines with their straight runs taken down
    # to their ends (0.05 units off at most), which keeps it cheap.
    h = sa.boundary.hausdorff_distance(geom(b, 0.05).boundary)
    print(name, "%.4f" % abs(ga.area - gb.area), "%.4f" % h)
)PY";

using Pts = std::vector<std::pair<double, double>>;

// The contour that begins at point first - 1 + k instead of first (k from
// 0, on-curve points only): the old start keeps the type its closing point
// gave it, the new closing point takes the new start's type.
ZrOutline restartAt(const ZrOutline &o, int first, int last, int k)
{
    ZrOutline r;
    const int f = first - 1, l = last - 1, len = l - f;
    for (int i = 0; i < f; ++i)
        r.add(o.types[size_t(i)], o.x[size_t(i)], o.y[size_t(i)]);
    auto typeAt = [&](int i) { return i == f ? o.types[size_t(l)] : o.types[size_t(i)]; };
    for (int j = 0; j <= len; ++j) {
        const int i = f + (k + j) % len;
        r.add(j == 0 ? 12 : typeAt(i), o.x[size_t(i)], o.y[size_t(i)]);
    }
    for (int i = l + 1; i < o.count(); ++i)
        r.add(o.types[size_t(i)], o.x[size_t(i)], o.y[size_t(i)]);
    return r;
}

// A sharp-cornered square of side s at (x0, y0) turning clockwise, or
// counterclockwise for a hole.
Pts square(double x0, double y0, double s, bool cw)
{
    Pts p = {{x0, y0}, {x0, y0 + s}, {x0 + s, y0 + s}, {x0 + s, y0}};
    if (!cw)
        std::reverse(p.begin() + 1, p.end());
    return p;
}

struct Shape {
    const char *name;
    ZrOutline zr;
    int far; // the corner (from 0) the reference starts at
};

std::vector<Shape> shapes()
{
    std::vector<Shape> out;
    // Outer corners cut by a short edge.
    ZrOutline chamfer;
    chamfer.polygon({{0, 0}, {0, 1000}, {930, 1000}, {1000, 930}, {1000, 0}});
    out.push_back({"chamfer", chamfer, 0});
    // Inner corners cut by a short edge.
    ZrOutline ell;
    ell.polygon({{0, 0}, {0, 3000}, {1000, 3000}, {1000, 1070}, {1070, 1000}, {3000, 1000},
                 {3000, 0}});
    out.push_back({"ell", ell, 1});
    // A spike between two short edges, and a notch.
    ZrOutline spike;
    spike.polygon({{0, 0}, {0, 2000}, {900, 2000}, {1000, 2400}, {1100, 2000}, {2000, 2000},
                   {2000, 1000}, {1900, 950}, {2000, 900}, {2000, 0}});
    out.push_back({"spike", spike, 0});
    // A straight edge meeting a curve at a sharp corner after a short
    // straight piece; clockwise.
    ZrOutline bowl;
    bowl.add(12, 0, 0).add(13, 0, 2000).add(13, 120, 2000).add(15, 200, 1900);
    for (int k = 1; k < 8; ++k) {
        const double a = 3.14159265358979 * (0.75 - 0.75 * k / 8.0);
        bowl.add(14, 1000 + 1131.4 * std::cos(a) * 0.7, 1000 + 1131.4 * std::sin(a) * 0.8);
    }
    bowl.add(15, 1800, 1000).add(13, 1800, 0).add(13, 0, 0);
    out.push_back({"bowl", bowl, 0});
    // Regular polygons with slanted edges, outer and as a hole.
    auto regular = [](int n, double c, double r, double a0, bool cw) {
        Pts p;
        for (int k = 0; k < n; ++k) {
            const double a = a0 + (cw ? -1 : 1) * 2 * 3.14159265358979 * k / n;
            p.push_back({c + r * std::cos(a), c + r * std::sin(a)});
        }
        return p;
    };
    ZrOutline pentagon;
    pentagon.polygon(regular(5, 1500, 1500, 0.3, true));
    out.push_back({"pentagon", pentagon, 0});
    // A corner of 70 degrees with a 5-unit step after it and before it on
    // slanted edges: grown by distances far apart, its miter passes the
    // step's offset and is clipped on the segment beyond, across the start
    // when the contour starts on the step.
    {
        const double h = 3000, half = 55 * 3.14159265358979 / 180, turn = 2.0943951;
        auto at = [&](double x, double y) {
            return std::make_pair(x * std::cos(turn) - y * std::sin(turn),
                                  x * std::sin(turn) + y * std::cos(turn));
        };
        const double sx = 5 * std::sin(half), sy = 5 * std::cos(half);
        const Pts spur = {at(-h * std::tan(half), -h), at(-sx, -sy), {0, 0}, at(sx, -sy),
                          at(h * std::tan(half), -h)};
        ZrOutline z;
        z.polygon(spur);
        out.push_back({"spur", z, 0});
    }
    ZrOutline hexring;
    hexring.polygon(square(0, 0, 4000, true));
    ZrOutline hex;
    hex.polygon(regular(6, 2000, 1200, 0.1, false));
    for (int i = 0; i < hex.count(); ++i)
        hexring.add(hex.types[size_t(i)], hex.x[size_t(i)], hex.y[size_t(i)]);
    out.push_back({"hexring", hexring, 0});
    // A square with a hole cut at a corner, which grows when the outline
    // shrinks.
    ZrOutline ring;
    ring.polygon(square(0, 0, 3000, true));
    ZrOutline hole;
    hole.polygon({{800, 800}, {2200, 800}, {2200, 2130}, {2130, 2200}, {800, 2200}});
    for (int i = 0; i < hole.count(); ++i)
        ring.add(hole.types[size_t(i)], hole.x[size_t(i)], hole.y[size_t(i)]);
    out.push_back({"ring", ring, 0});
    return out;
}

// Every on-curve start of contour c (from 1) of a shape, as (first, last).
std::pair<int, int> contourRange(const ZrOutline &o, int c)
{
    int pos = 0, n = o.count(), f = 0, l = 0;
    for (int k = 0; k < c; ++k) {
        cn_next_contour(&pos, &n, o.types.data(), &f, &l);
        pos = l;
    }
    return {f, l};
}

// Each contour restarted at its lowest corner (lowest point when it has no
// corner), so that two results that differ only in where their contours
// start are drawn alike.
ZrOutline canonicalStarts(ZrOutline o)
{
    int ncont = 0;
    for (int16_t t : o.types)
        ncont += t == 12;
    for (int c = 1; c <= ncont; ++c) {
        const std::pair<int, int> range = contourRange(o, c);
        const int f = range.first, l = range.second;
        if (l - f < 3 || o.x[size_t(f - 1)] != o.x[size_t(l - 1)]
            || o.y[size_t(f - 1)] != o.y[size_t(l - 1)])
            continue;
        auto type = [&](int j) {
            return j == 0 ? o.types[size_t(l - 1)] : o.types[size_t(f - 1 + j)];
        };
        auto at = [&](int j) {
            return std::make_pair(o.y[size_t(f - 1 + j)], o.x[size_t(f - 1 + j)]);
        };
        bool corners = false;
        for (int j = 0; j < l - f; ++j)
            corners = corners || type(j) == 13;
        int best = -1;
        for (int j = 0; j < l - f; ++j)
            if ((!corners || type(j) == 13) && (best < 0 || at(j) < at(best)))
                best = j;
        if (best > 0)
            o = restartAt(o, f, l, best);
    }
    return o;
}

// Corner flags 1 miter, 2 miter with cut, 0 round; growing and
// shrinking; equal distances, and distances far apart, whose miters on
// slanted edges pass the next offset edge and are clipped (round joins
// take miters under 80 units, so they get distances at least that).
struct Pass {
    int corner;
    float x, y;
};
const Pass kPasses[] = {{1, 300, 300},  {2, 300, 300},  {0, 300, 300}, {1, -300, 300},
                        {2, -300, 300}, {0, -300, 300}, {1, 300, 30},  {2, 300, 30},
                        {1, -300, 30},  {2, -300, 30},  {0, 90, 300},  {0, -300, 90}};

} // namespace

TEST(OffsetStart, SameOutlineWhereverTheContourStarts)
{
    // Whole passes over every shape, every start of every contour (holes
    // included), against the shape started at its reference corner; the
    // shapes of one contour with equal distances only, as the steps' test
    // below takes them through every pass.
    std::string input;
    std::vector<std::string> names;
    int refs = 0;
    for (const Shape &s : shapes()) {
        int ncont = 0;
        for (int16_t t : s.zr.types)
            ncont += t == 12;
        for (const Pass &ps : kPasses) {
            if (ncont == 1 && ps.x != ps.y && -ps.x != ps.y)
                continue;
            const ZrOutline far = restartAt(s.zr, 1, contourRange(s.zr, 1).second, s.far);
            const CnRun ref = cnPass(far, ps.x, ps.y, ps.corner);
            ASSERT_EQ(ref.status, 0) << s.name;
            const std::string key = std::to_string(refs++);
            input += "R\t" + key + "\t" + cnPolygons(ref.out) + "\n";
            for (int c = 1; c <= ncont; ++c) {
                const auto [f, l] = contourRange(s.zr, c);
                for (int k = 0; k < l - f; ++k) {
                    if (s.zr.types[size_t(f - 1 + k)] == 14 || (c == 1 && k == s.far))
                        continue;
                    const ZrOutline started = restartAt(s.zr, f, l, k);
                    const CnRun r = cnPass(started, ps.x, ps.y, ps.corner);
                    const std::string name =
                        std::string(s.name) + "/corner" + std::to_string(ps.corner) + "/d"
                        + std::to_string(int(ps.x)) + "," + std::to_string(int(ps.y)) + "/contour"
                        + std::to_string(c) + "/start" + std::to_string(k);
                    EXPECT_EQ(r.status, 0) << name;
                    if (r.status != 0)
                        continue;
                    input += std::to_string(names.size()) + "\t" + key + "\t"
                             + cnPolygons(r.out) + "\n";
                    names.push_back(name);
                }
            }
        }
    }
    const std::string out = shapelyRun(kSameScript, input);
    ASSERT_FALSE(out.empty()) << "python3-shapely did not answer";
    std::istringstream lines(out);
    size_t k;
    double area, hausdorff;
    size_t seen = 0;
    while (lines >> k >> area >> hausdorff) {
        ASSERT_LT(k, names.size());
        ++seen;
        SCOPED_TRACE(names[k]);
        EXPECT_GE(area, 0);
        EXPECT_LE(area, 1.0);
        EXPECT_LE(hausdorff, 1.0);
    }
    EXPECT_EQ(seen, names.size());
}

TEST(OffsetStart, GlyphContoursStartedAtTheirTightestCorners)
{
    // Real glyphs, 20 font units out and in with each join: each contour
    // restarted at the corner with its shortest neighbouring segment (where
    // joins are clipped or merged) gives the outline of the glyph as
    // stored, within one font unit.
    const char *dv = kDejaVuSans, *fs = kFreeSerif;
    const std::pair<const char *, unsigned> glyphs[] = {
        {dv, 'R'}, {dv, '&'}, {dv, 'k'}, {fs, 'W'}, {fs, 'k'}};
    std::string input;
    std::vector<std::string> names;
    std::vector<double> scales;
    int refs = 0;
    for (const auto &[font, ch] : glyphs) {
        int upem = 0;
        const BeOutline be = beGlyph(font, ch, &upem);
        ASSERT_GT(be.count(), 0) << char(ch);
        int st = -1;
        const ZrOutline zr = beToZr(be, &st);
        ASSERT_EQ(st, 0);
        const double scale = 15000.0 / upem;
        int ncont = 0;
        for (int16_t t : zr.types)
            ncont += t == 12;
        for (int corner : {0, 1, 2}) {
            for (float sign : {1.0f, -1.0f}) {
                const float d = float(20 * scale);
                const CnRun ref = cnPass(zr, sign * d, d, corner);
                ASSERT_EQ(ref.status, 0) << char(ch);
                const std::string key = std::to_string(refs++);
                input += "R\t" + key + "\t" + cnPolygons(canonicalStarts(ref.out)) + "\n";
                for (int c = 1; c <= ncont; ++c) {
                    const auto [f, l] = contourRange(zr, c);
                    int best = -1;
                    double shortest = 1e30;
                    for (int k = 1; k < l - f; ++k) {
                        const size_t i = size_t(f - 1 + k);
                        if (zr.types[i] != 13)
                            continue;
                        const double in = std::hypot(zr.x[i] - zr.x[i - 1], zr.y[i] - zr.y[i - 1]);
                        const double out = std::hypot(zr.x[i + 1] - zr.x[i], zr.y[i + 1] - zr.y[i]);
                        if (std::min(in, out) < shortest) {
                            shortest = std::min(in, out);
                            best = k;
                        }
                    }
                    if (best < 0)
                        continue;
                    const CnRun r = cnPass(restartAt(zr, f, l, best), sign * d, d, corner);
                    const std::string name = std::string(font == dv ? "DejaVuSans " : "FreeSerif ")
                                             + char(ch) + " corner " + std::to_string(corner)
                                             + (sign > 0 ? " out" : " in") + " contour "
                                             + std::to_string(c) + " start "
                                             + std::to_string(best);
                    EXPECT_EQ(r.status, 0) << name;
                    if (r.status != 0)
                        continue;
                    input += std::to_string(names.size()) + "\t" + key + "\t"
                             + cnPolygons(canonicalStarts(r.out)) + "\n";
                    names.push_back(name);
                    scales.push_back(scale);
                }
            }
        }
    }
    const std::string out = shapelyRun(kSameScript, input);
    ASSERT_FALSE(out.empty()) << "python3-shapely did not answer";
    std::istringstream lines(out);
    size_t k;
    double area, hausdorff;
    size_t seen = 0;
    while (lines >> k >> area >> hausdorff) {
        ASSERT_LT(k, names.size());
        ++seen;
        SCOPED_TRACE(names[k]);
        const double s = scales[k];
        EXPECT_GE(area, 0);
        EXPECT_LE(area / (s * s), 1.0);
        EXPECT_LE(hausdorff / s, 1.0);
    }
    EXPECT_EQ(seen, names.size());
}

namespace {

// The steps of a pass on one outer contour, without the pass's turn of the
// contour to its lowest corner: offset, near points, clean-up, finish.
CnRun onePass(const ZrOutline &in, float ox, float oy, int corner)
{
    const int cap = 4 * in.count() + 2000;
    std::vector<int16_t> t(size_t(cap), 0);
    std::vector<float> a[8];
    for (auto &v : a)
        v.assign(size_t(cap), 0);
    std::copy(in.types.begin(), in.types.end(), t.begin());
    std::copy(in.x.begin(), in.x.end(), a[0].begin());
    std::copy(in.y.begin(), in.y.end(), a[1].begin());
    CnPts p{t.data(),    a[0].data(), a[1].data(), a[2].data(), a[3].data(),
            a[4].data(), a[5].data(), a[6].data(), a[7].data(), cap, in.count()};
    cn_set_pass(ox, oy, corner);
    const CnCommon &cc = cn_common();
    int first = 1, last = in.count(), st = 0, pieces = 0, starts[4] = {};
    float fs = 1;
    contoursense(p.t, p.x, p.y, &first, &last, &fs, &st);
    const int sense = fs < 0 ? -1 : 1, parity = 1, k = 1;
    CnRun r;
    cn_offset_one(&p, &first, &last, &sense, &parity, &r.status);
    if (r.status != 0)
        return r;
    cn_merge_near_points(&p, &first, &last, &cc.merge1, &cc.merge2);
    cn_cleanup_contour(&p, &sense, &parity, &k, &first, &last, starts, &pieces, &r.status);
    if (r.status != 0)
        return r;
    cn_finish(&p.n, p.t, p.x, p.y);
    for (int i = 0; i < p.n; ++i)
        r.out.add(t[size_t(i)], a[0][size_t(i)], a[1][size_t(i)]);
    return r;
}

} // namespace

TEST(OffsetStart, OneContourStepsWhereverItStarts)
{
    // The same comparison through the steps themselves, the contour taken
    // as it starts: clips that walk across the start, curve runs through
    // it, loop cuts that wrap and the finish meet the start here. Shrinking
    // the spur with round joins leaves loops side by side, which are cut
    // one after the other in contour order; the pass starts contours at
    // their lowest corner for them, so they are left to the test above.
    std::string input;
    std::vector<std::string> names;
    int refs = 0;
    for (const Shape &s : shapes()) {
        if (std::count(s.zr.types.begin(), s.zr.types.end(), int16_t(12)) != 1)
            continue;
        for (const Pass &ps : kPasses) {
            if (std::string(s.name) == "spur" && ps.corner == 0 && ps.x < 0)
                continue;
            const auto [f, l] = contourRange(s.zr, 1);
            const CnRun ref = onePass(restartAt(s.zr, f, l, s.far), ps.x, ps.y, ps.corner);
            ASSERT_EQ(ref.status, 0) << s.name;
            const std::string key = std::to_string(refs++);
            input += "R\t" + key + "\t" + cnPolygons(ref.out) + "\n";
            for (int k = 0; k < l - f; ++k) {
                if (s.zr.types[size_t(f - 1 + k)] == 14 || k == s.far)
                    continue;
                const CnRun r = onePass(restartAt(s.zr, f, l, k), ps.x, ps.y, ps.corner);
                const std::string name = std::string(s.name) + "/corner"
                                         + std::to_string(ps.corner) + "/d"
                                         + std::to_string(int(ps.x)) + ","
                                         + std::to_string(int(ps.y)) + "/start"
                                         + std::to_string(k);
                EXPECT_EQ(r.status, 0) << name;
                if (r.status != 0)
                    continue;
                input += std::to_string(names.size()) + "\t" + key + "\t" + cnPolygons(r.out)
                         + "\n";
                names.push_back(name);
            }
        }
    }
    const std::string out = shapelyRun(kSameScript, input);
    ASSERT_FALSE(out.empty()) << "python3-shapely did not answer";
    std::istringstream lines(out);
    size_t k;
    double area, hausdorff;
    size_t seen = 0;
    while (lines >> k >> area >> hausdorff) {
        ASSERT_LT(k, names.size());
        ++seen;
        SCOPED_TRACE(names[k]);
        EXPECT_GE(area, 0);
        EXPECT_LE(area, 1.0);
        EXPECT_LE(hausdorff, 1.0);
    }
    EXPECT_EQ(seen, names.size());
}
