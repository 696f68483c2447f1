// Corner rounding at radius 20 over whole fonts, judged by shapely on the
// polygons through the ZR points: every contour that was simple stays
// simple, and the glyph's area changes by no more than the fillets of its
// rounded corners may take.
//
// ctest rounds every KYV_ROUND_STRIDE-th glyph (7 unless set) and a few
// listed ones; the whole fonts take KYV_ROUND_STRIDE=1 (about 80 s under
// the sanitizers).
#include "cornerrounding.h"
#include "curveroutines.h"
#include "ftglyphs.h"
#include "glyphrecords.h"
#include "kyvcorrfixtures.h"
#include "roundingdrivers.h"
#include "rwbconvert.h"
#include "rwbcontours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

struct Points {
    std::vector<int16_t> types;
    std::vector<float> x, y;
};

Points pointsOf(const RwbCharacter *r)
{
    const int n = rwb_get_point_count(r);
    return {{r->types, r->types + n}, {r->x, r->x + n}, {r->y, r->y + n}};
}

// The ZR contours as polygons through their points, which lie on the
// outline: one line "C x y x y ..." per contour, the closing copy of the
// start left out. The points the rounding leaves are the same in both
// outlines, so the polygons differ only where corners were rounded (a
// conversion to cubics would move whole curve runs whose end changed).
std::string polygons(const RwbCharacter *zr)
{
    const Points p = pointsOf(zr);
    std::ostringstream out;
    out.precision(9);
    const int n = int(p.types.size());
    for (int i = 0; i < n;) {
        int end = i + 1;
        while (end < n && p.types[size_t(end)] != 12)
            ++end;
        out << "C";
        for (int k = i; k < end - 1; ++k)
            out << ' ' << p.x[size_t(k)] << ' ' << p.y[size_t(k)];
        out << '\n';
        i = end;
    }
    return out.str();
}

// The area a fillet of a corner may take, for a turn between the
// directions a and b: the triangle between the corner and its two tangent
// points, each as far out as the arc's tangent length with the set-back of
// a tangent point added, for the radius the turn gives (sharp turns get
// less, shallow ones more).
double filletBound(double ax, double ay, double bx, double by, double radius, bool outer)
{
    const double turn = std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
    if (!(turn > 1e-3))
        return 0;
    double r = radius;
    if (outer)
        r = turn > 1.5708 ? radius * (3.14159 - turn) / 1.5708
                          : radius / (std::sin(turn) * std::sin(turn));
    const double t = r * std::tan(turn / 2) + 2 * r / 9;
    return 0.5 * t * t * std::sin(turn);
}

// The area of the convex hull of the points.
double hullArea(std::vector<std::pair<double, double>> pts)
{
    std::sort(pts.begin(), pts.end());
    if (pts.size() < 3)
        return 0;
    auto turn = [](std::pair<double, double> o, std::pair<double, double> a,
                   std::pair<double, double> b) {
        return (a.first - o.first) * (b.second - o.second)
            - (a.second - o.second) * (b.first - o.first);
    };
    std::vector<std::pair<double, double>> h(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && turn(h[k - 2], h[k - 1], pts[i]) <= 0)
            --k;
        h[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && turn(h[k - 2], h[k - 1], pts[i - 1]) <= 0)
            --k;
        h[k++] = pts[i - 1];
    }
    double a = 0;
    for (size_t i = 0; i + 1 < k; ++i)
        a += h[i].first * h[i + 1].second - h[i + 1].first * h[i].second;
    return std::fabs(a) / 2;
}

// What the rounding of the corner at point c (numbered from 1) of the
// contour first..last (last the closing copy) may take. By its chords, and
// by the directions the rounding reads where a neighbour is a curve point
// (the curve's tangents at the corner): the fillet triangle. Beside a curve
// or tangent point the arc may also take up to three of them a side and
// end on a line that touches the curve, away from the chords through the
// points: there the hull of the corner and the points it may reach.
double cornerBound(const Points &p, const std::vector<float> &tx, const std::vector<float> &ty,
                   const std::vector<float> &work, int first, int last, int c, double radius,
                   bool outer)
{
    const int m = last - first;
    auto at = [&](int k) { return first + ((c - first + k) % m + m) % m; };
    auto X = [&](int i) { return double(p.x[size_t(i - 1)]); };
    auto Y = [&](int i) { return double(p.y[size_t(i - 1)]); };
    auto T = [&](int i) { return p.types[size_t((i == first ? last : i) - 1)]; };
    const int prev = at(-1), next = at(1), closing = c == first ? last : c;
    const double ax = X(c) - X(prev), ay = Y(c) - Y(prev), bx = X(next) - X(c), by = Y(next) - Y(c);
    double tax = ax, tay = ay, tbx = bx, tby = by;
    if (T(prev) == 14 && closing >= 3) {
        tax = work[size_t(closing - 3)];
        tay = work[size_t(closing - 2)];
    }
    if (T(next) == 14) {
        tbx = tx[size_t(c - 1)];
        tby = ty[size_t(c - 1)];
    }
    double bound = std::max(filletBound(ax, ay, bx, by, radius, outer),
                            filletBound(tax, tay, tbx, tby, radius, outer));
    if (T(prev) == 14 || T(prev) == 15 || T(next) == 14 || T(next) == 15) {
        std::vector<std::pair<double, double>> near = {{X(c), Y(c)}};
        for (int dir : {-1, 1})
            for (int k = 1; k <= 5 && k < m; ++k) {
                near.push_back({X(at(dir * k)), Y(at(dir * k))});
                if (T(at(dir * k)) != 14 && T(at(dir * k)) != 15)
                    break;
            }
        bound = std::max(bound, hullArea(near));
    }
    return bound;
}

TEST(RoundingGlyphs, Radius20KeepsContoursSimpleAndAreasWithinTheFillets)
{
    // Besides the sample, glyphs that went wrong once: arcs beside curves
    // that ran the long way round (FreeSerif 8992) or past the middle of an
    // edge to a rounded neighbour (9023), and corners whose arcs reach along
    // curves.
    struct Font {
        const char *path;
        bool cubic;
        int unit;
        std::vector<int> always;
    } fonts[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false, 2048, {329, 1085, 5848}},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", false, 2048, {4900, 5828}},
        {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", true, 1000, {2272, 2663, 8992, 9023}},
    };
    int stride = 7;
    if (const char *s = std::getenv("KYV_ROUND_STRIDE"))
        stride = std::max(1, std::atoi(s));
    RoundingParam p;
    p.outroc = p.outric = p.innroc = p.innric = 20;
    // Single corners only: a stem end rounded as one half circle is no
    // fillet of radius 20.
    p.dblmindist = p.dblmaxdist = 0;
    for (const Font &f : fonts) {
        std::ostringstream glyphs;
        int rounded = 0, refused = 0;
        const bool opened = forEachGlyphOutline(f.path, 1 << 30, [&](int gid, FT_Outline &o) {
            const bool listed = std::find(f.always.begin(), f.always.end(), gid) != f.always.end();
            if ((gid % stride != 0 && !listed) || o.n_contours == 0)
                return;
            Record r = glyphRecord(o, f.cubic, f.unit);
            if (!r || rwb_convert(r.get(), f.unit, RWB_FORMAT_ZR) != 0)
                return;
            const Points in = pointsOf(r.get());
            // The corners the rounding takes, and what their fillets may take.
            CorrOutline c;
            c.types = in.types;
            c.x = in.x;
            c.y = in.y;
            for (int i = 0; i < int(in.types.size()); ++i)
                if (in.types[size_t(i)] == 12)
                    c.starts.push_back(i + 1);
            if (c.finish() != 0)
                return;
            const int n = c.count();
            std::vector<int32_t> marks(size_t(n), 0);
            round_corner_geometry(c.types.data(), c.x.data(), c.y.data(), &n, c.table.data(), &p,
                                  marks.data());
            const size_t room = static_cast<size_t>(n);
            std::vector<float> tx(room), ty(room), work(room), cdx(room), cdy(room), clen(room);
            refitcurves(&n, c.types.data(), c.x.data(), c.y.data(), tx.data(), ty.data(),
                        work.data(), cdx.data(), cdy.data(), clen.data());
            double bound = 0;
            for (int k = 1; k <= c.contours(); ++k) {
                int sense = 0, nesting = 0, first = 0, last = 0, st = 0;
                zr4poi(c.table.data(), &k, &sense, &nesting, &first, &last, &st);
                for (int i = first; i < last; ++i) {
                    const int m = marks[size_t(i - 1)] % 1000;
                    if (m != ROUND_OUTER && m != ROUND_INNER)
                        continue;
                    bound += cornerBound(in, tx, ty, work, first, last, i, 20, m == ROUND_OUTER);
                }
            }
            const std::string before = polygons(r.get());
            testing::internal::CaptureStdout();
            const int status = rwb_rounding(r.get(), nullptr, &p);
            testing::internal::GetCapturedStdout();
            if (status != 0) {
                ++refused;
                return;
            }
            const std::string after = polygons(r.get());
            ++rounded;
            glyphs << "G " << gid << ' ' << bound << '\n' << before << "A\n" << after;
        });
        ASSERT_TRUE(opened) << f.path;
        EXPECT_EQ(refused, 0) << f.path;
        EXPECT_GT(rounded, 100) << f.path;
        const std::string report = corrOracle(R"(
import sys
from shapely.geometry import LinearRing

def ring(line):
    v = [float(t) for t in line.split()[1:]]
    pts = list(zip(v[0::2], v[1::2]))
    return pts if len(pts) >= 3 else None

def area(pts):
    return 0.5 * sum(pts[i][0] * pts[i + 1][1] - pts[i + 1][0] * pts[i][1]
                     for i in range(-1, len(pts) - 1))

def simple(pts):
    return LinearRing(pts).is_simple

glyphs, cur = [], None
for line in sys.stdin:
    if line.startswith('G '):
        _, gid, bound = line.split()
        cur = [int(gid), float(bound), [], []]
        glyphs.append(cur)
    elif line.startswith('A'):
        cur.append(True)
    elif line.startswith('C'):
        cur[3 if len(cur) > 4 else 2].append(ring(line))
bad = 0
for gid, bound, before, after, *_ in glyphs:
    before = [p for p in before if p]
    after = [p for p in after if p]
    a0, a1 = sum(map(area, before)), sum(map(area, after))
    slack = 1
    if abs(a1 - a0) > bound + slack:
        bad += 1
        print('area', gid, round(a0), round(a1), round(bound))
    if len(before) == len(after):
        for k, (p, q) in enumerate(zip(before, after)):
            if simple(p) and not simple(q):
                bad += 1
                print('crossing', gid, 'contour', k)
    else:
        bad += 1
        print('contours', gid, len(before), len(after))
print('glyphs', len(glyphs), 'bad', bad)
)",
                                             glyphs.str());
        EXPECT_NE(report.find("glyphs " + std::to_string(rounded) + " bad 0\n"), std::string::npos)
            << f.path << "\n"
            << report.substr(0, 4000);
    }
}

} // namespace
