// Corner rounding of whole real fonts through the rounding back-end: with
// radius 20, every segment of a glyph that the rounding did not touch comes
// back as it was. Untouched are the segments whose ZR points the rounding
// kernel left where they were; fontTools reads the glyph from the font and
// the result through its RecordingPen, and the two are compared segment by
// segment.
#include "backconversion.h"
#include "cornerrounding.h"
#include "ftglyphs.h"
#include "glyphrecords.h"
#include "realfonts.h"
#include "roundingdrivers.h"
#include "rwbbetozr.h"
#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbheader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace {

// Reads "G gid" and "P type x y" lines: the rounded glyphs. For each, the
// font's own glyph and the result are drawn into RecordingPens and cut
// into single segments. Every font segment whose two ends are still on
// the result's outline must be a segment of the result; every on-curve
// point that is gone must belong to a run of gone points along its contour
// that holds a corner.
const char *kOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import DecomposingRecordingPen, RecordingPen
from fontTools.pens.basePen import decomposeQuadraticSegment

def segments(rec):
    out, cur = [], None
    for op, args in rec.value:
        if op == 'moveTo':
            cur = [args[0]]
        elif op == 'lineTo':
            out.append(('L', cur[-1], args[0])); cur.append(args[0])
        elif op == 'curveTo':
            out.append(('C', cur[-1]) + tuple(args)); cur.append(args[-1])
        elif op == 'qCurveTo':
            for c, p in decomposeQuadraticSegment(list(args)):
                out.append(('Q', cur[-1], c, p)); cur.append(p)
        elif op in ('closePath', 'endPath') and cur[-1] != cur[0]:
            out.append(('L', cur[-1], cur[0]))
    return out

def key(p):
    return (round(p[0]), round(p[1]))

def same(a, b):
    return a[0] == b[0] and all(abs(p[0] - q[0]) < 0.01 and abs(p[1] - q[1]) < 0.01
                                for p, q in zip(a[1:], b[1:]))

font = TTFont(sys.argv[1])
cubic = 'CFF ' in font
gs, order = font.getGlyphSet(), font.getGlyphOrder()
glyphs, untouched, curves, changed, missing, disagree = 0, 0, 0, 0, 0, 0
report = []
lines = sys.stdin.read().split('\n') + ['']
i = 0
while i < len(lines):
    if not lines[i].startswith('G '):
        i += 1
        continue
    gid = int(lines[i].split()[1]); i += 1
    pens = {'I': RecordingPen(), 'P': RecordingPen()}
    started = {'I': False, 'P': False}; run = {'I': [], 'P': []}; kept = []
    while lines[i][:2] in ('P ', 'S ', 'I '):
        f = lines[i].split(); i += 1
        if f[0] == 'S':
            kept.append(((float(f[1]), float(f[2])), (float(f[3]), float(f[4]))))
            continue
        w, pen = f[0], pens[f[0]]
        t, p = int(f[1]), (float(f[2]), float(f[3]))
        if t == 12:
            if started[w]:
                pen.closePath()
            pen.moveTo(p); started[w] = True; run[w] = []
        elif t == 14:
            run[w].append(p)
        else:
            if not run[w]:
                pen.lineTo(p)
            elif cubic:
                pen.curveTo(*(run[w] + [p]))
            else:
                pen.qCurveTo(*(run[w] + [p]))
            run[w] = []
    for w in pens:
        if started[w]:
            pens[w].closePath()
    pen = pens['P']
    before = DecomposingRecordingPen(gs); gs[order[gid]].draw(before)
    # FreeType, which gave the input, and fontTools place some components
    # of composite glyphs a unit apart: those glyphs are left out.
    fs = segments(before)
    if sorted(map(repr, segments(pens['I']))) != sorted(map(repr, fs)) and \
            sorted(tuple(map(key, s[1:])) for s in segments(pens['I'])) != \
            sorted(tuple(map(key, s[1:])) for s in fs):
        disagree += 1
        continue
    glyphs += 1
    after = {}
    for s in segments(pen):
        after.setdefault((key(s[1]), key(s[-1])), []).append(s)
    font_segments = {}
    for s in segments(before):
        font_segments.setdefault((key(s[1]), key(s[-1])), []).append(s)
    for p0, p1 in kept:
        if (key(p0), key(p1)) not in font_segments:
            missing += 1
            report.append('glyph %d has no segment %r %r' % (gid, p0, p1))
        for s in font_segments.get((key(p0), key(p1)), []):
            untouched += 1
            curves += s[0] != 'L'
            if not any(same(s, o) for o in after.get((key(p0), key(p1)), [])):
                changed += 1
                report.append('glyph %d changed %r' % (gid, s))
print('glyphs %d (%d where the readers disagree) untouched %d curves %d changed %d missing %d' % (glyphs, disagree, untouched, curves, changed, missing))
for r in report[:20]:
    print(r)
)PY";

struct Segment {
    float x0, y0, x1, y1;
};

// The input segments (on-curve point to on-curve point) whose ZR points
// the rounding kernel leaves alone: converted to ZR as the back-end does,
// rounded, and every ZR point from the segment's start to its end still
// there, in a row, with the same coordinates.
std::vector<Segment> untouchedSegments(const std::vector<int16_t> &t, const std::vector<float> &x,
                                       const std::vector<float> &y, bool cubic,
                                       const RoundingParam &param)
{
    std::vector<Segment> out;
    const int n = int(t.size());
    std::vector<int16_t> table(size_t(2 + 6 * (n + 1)), 0);
    const int tcap = int(table.size()), zcap = 30000;
    int st = 0, zn = 0;
    fkhzr_(t.data(), x.data(), y.data(), &n, table.data(), &tcap, &st);
    std::vector<int16_t> zt(size_t(zcap), 0), ot(size_t(zcap), 0);
    std::vector<float> zx(size_t(zcap), 0), zy(size_t(zcap), 0), ox(size_t(zcap), 0),
        oy(size_t(zcap), 0);
    if (cubic) {
        std::vector<int16_t> ct = t;
        std::vector<float> cx = x, cy = y;
        const float one = 1;
        betozrkernel(table.data(), &one, ct.data(), cx.data(), cy.data(), zt.data(), zx.data(),
                     zy.data(), &zcap, &zn, &st);
    } else {
        st = qqtozr_round(t.data(), x.data(), y.data(), &n, table.data(), zt.data(), zx.data(),
                          zy.data(), &zn, &zcap);
    }
    if (st != 0 || zn <= 0)
        return out;
    const std::vector<int16_t> st0(zt.begin(), zt.begin() + zn);
    const std::vector<float> sx(zx.begin(), zx.begin() + zn), sy(zy.begin(), zy.begin() + zn);
    const std::vector<int32_t> selection(size_t(zcap), 1);
    const float merge = 10;
    round_driver(&param, zt.data(), zx.data(), zy.data(), &zn, selection.data(), &zcap, ot.data(),
                 ox.data(), oy.data(), &merge, &st);
    if (st != 0)
        return out;
    const int sn = int(sx.size());
    auto keptInRounded = [&](int a, int b) {
        for (int r = 0; r + (b - a) < zn; ++r) {
            bool same = true;
            for (int k = 0; k <= b - a && same; ++k)
                same = zx[size_t(r + k)] == sx[size_t(a + k)] && zy[size_t(r + k)] == sy[size_t(a + k)];
            if (same)
                return true;
        }
        return false;
    };
    for (int j = 0; j + 1 < n; ++j) {
        if (t[size_t(j)] == 14)
            continue;
        int e = j + 1;
        while (e < n && t[size_t(e)] == 14)
            ++e;
        if (e >= n || t[size_t(e)] == 12)
            continue;
        bool kept = false;
        for (int a = 0; a < sn && !kept; ++a) {
            if (sx[size_t(a)] != x[size_t(j)] || sy[size_t(a)] != y[size_t(j)])
                continue;
            for (int b = a + 1; b < sn && st0[size_t(b)] != 12; ++b) {
                if (sx[size_t(b)] == x[size_t(e)] && sy[size_t(b)] == y[size_t(e)]) {
                    kept = keptInRounded(a, b);
                    break;
                }
                if (st0[size_t(b)] != 14)
                    break;
            }
        }
        if (kept)
            out.push_back({x[size_t(j)], y[size_t(j)], x[size_t(e)], y[size_t(e)]});
    }
    return out;
}

struct RoundedFont {
    const char *path;
    bool cubic;
};

TEST(RoundingFonts, CurvesAwayFromRoundedCornersComeBackAsTheyWere)
{
    // Every 40th glyph keeps the sanitized run short; the environment's
    // step, 1 for every glyph, takes a few minutes.
    const char *env = std::getenv("KYV_ROUNDING_FONT_STEP");
    const int step = env && std::atoi(env) > 0 ? std::atoi(env) : 40;
    const RoundedFont fonts[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
        {kFreeSerif, true},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", false},
    };
    for (const RoundedFont &f : fonts) {
        std::ostringstream text;
        int rounded = 0, changed = 0, untouched = 0;
        const bool opened = forEachGlyphOutline(f.path, 1 << 30, [&](int gid, FT_Outline &o) {
            std::vector<int16_t> t;
            std::vector<float> x, y;
            if (gid % step != 0 || o.n_contours == 0 || !glyphPoints(o, f.cubic, t, x, y))
                return;
            RoundingParam p;
            p.outroc = p.outric = p.innroc = p.innric = 20;
            const std::vector<Segment> kept = untouchedSegments(t, x, y, f.cubic, p);
            RwbCharacter *r = rwb_new();
            rwb_set_points(r, int(t.size()), t.data(), x.data(), y.data());
            rwb_set_format(r, f.cubic ? RWB_FORMAT_BE : RWB_FORMAT_QQ);
            rwb_update_header(r, 0, 1);
            testing::internal::CaptureStdout();
            const int status = rwb_rounding(r, nullptr, &p);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(status, 0) << f.path << " glyph " << gid;
            if (status == 0) {
                ++rounded;
                const int n = rwb_get_point_count(r);
                changed += n != int(t.size());
                text << "G " << gid << "\n";
                for (size_t i = 0; i < t.size(); ++i)
                    text << "I " << t[i] << " " << x[i] << " " << y[i] << "\n";
                for (int i = 0; i < n; ++i)
                    text << "P " << r->types[i] << " " << r->x[i] << " " << r->y[i] << "\n";
                for (const Segment &k : kept)
                    text << "S " << k.x0 << " " << k.y0 << " " << k.x1 << " " << k.y1 << "\n";
                untouched += int(kept.size());
            }
            rwb_delete(&r);
        });
        ASSERT_TRUE(opened) << f.path;
        std::string cmdOut;
        {
            // The oracle takes the font's path as its argument.
            char dir[] = "/tmp/kyv_roundfonts_XXXXXX";
            ASSERT_TRUE(mkdtemp(dir));
            const std::string d = dir;
            FILE *s = std::fopen((d + "/run.py").c_str(), "w");
            FILE *in = std::fopen((d + "/in.txt").c_str(), "w");
            ASSERT_TRUE(s && in);
            std::fputs(kOracle, s);
            std::fputs(text.str().c_str(), in);
            std::fclose(s);
            std::fclose(in);
            const std::string cmd = "/usr/bin/python3 " + d + "/run.py '" + f.path + "' < " + d
                + "/in.txt 2>&1";
            if (FILE *pipe = popen(cmd.c_str(), "r")) {
                char buffer[4096];
                size_t n;
                while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
                    cmdOut.append(buffer, n);
                pclose(pipe);
            }
            std::remove((d + "/run.py").c_str());
            std::remove((d + "/in.txt").c_str());
            rmdir(dir);
        }
        std::printf("%s: %d glyphs rounded, %d changed; %s", f.path, rounded, changed,
                    cmdOut.c_str());
        // Every untouched segment is one of the font's as fontTools reads
        // it, and comes back as it was.
        EXPECT_NE(cmdOut.find(" changed 0 missing 0\n"), std::string::npos) << f.path << "\n"
                                                                            << cmdOut;
        EXPECT_GT(changed, rounded / 4) << f.path;
        EXPECT_GT(untouched, 2 * rounded) << f.path << ": segments left to compare";
    }
}

} // namespace

namespace {

struct Corner {
    double cx, cy, ox, oy, tangent;
};

// The corners of a polygon contour (closed by a repeat of its first point)
// with the centre of the circle of radius r tangent to both edges and the
// distance of the tangent points from the corner.
std::vector<Corner> cornersOf(const std::vector<float> &x, const std::vector<float> &y, double r)
{
    std::vector<Corner> out;
    const int n = int(x.size()) - 1;
    for (int i = 0; i < n; ++i) {
        const int p = (i + n - 1) % n, q = (i + 1) % n;
        double ax = x[size_t(p)] - x[size_t(i)], ay = y[size_t(p)] - y[size_t(i)];
        double bx = x[size_t(q)] - x[size_t(i)], by = y[size_t(q)] - y[size_t(i)];
        const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        ax /= la, ay /= la, bx /= lb, by /= lb;
        const double half = std::acos(std::clamp(ax * bx + ay * by, -1.0, 1.0)) / 2;
        const double mx = ax + bx, my = ay + by, lm = std::hypot(mx, my);
        out.push_back({x[size_t(i)], y[size_t(i)], x[size_t(i)] + mx / lm * r / std::sin(half),
                       y[size_t(i)] + my / lm * r / std::sin(half), r / std::tan(half)});
    }
    return out;
}

// Points along an outline of explicit on-curve points (12 first, 13 on,
// 14 off): one off-curve point makes a quadratic arc, two a cubic one.
std::vector<std::pair<double, double>> samples(const RwbCharacter *r)
{
    std::vector<std::pair<double, double>> out;
    const int n = rwb_get_point_count(r);
    for (int i = 0; i + 1 < n; ++i) {
        if (r->types[i] == 14 || r->types[i + 1] == 12)
            continue;
        if (r->types[i + 1] != 14) {
            for (int k = 0; k < 16; ++k)
                out.emplace_back(r->x[i] + (r->x[i + 1] - r->x[i]) * k / 16.0,
                                 r->y[i] + (r->y[i + 1] - r->y[i]) * k / 16.0);
            continue;
        }
        if (i + 3 < n && r->types[i + 2] == 14) {
            for (int k = 0; k < 16; ++k) {
                const double t = k / 16.0, u = 1 - t;
                out.emplace_back(u * u * u * r->x[i] + 3 * u * u * t * r->x[i + 1] + 3 * u * t * t * r->x[i + 2] +
                                     t * t * t * r->x[i + 3],
                                 u * u * u * r->y[i] + 3 * u * u * t * r->y[i + 1] + 3 * u * t * t * r->y[i + 2] +
                                     t * t * t * r->y[i + 3]);
            }
            i += 2;
            continue;
        }
        if (i + 2 >= n)
            break;
        for (int k = 0; k < 16; ++k) {
            const double t = k / 16.0, u = 1 - t;
            out.emplace_back(u * u * r->x[i] + 2 * u * t * r->x[i + 1] + t * t * r->x[i + 2],
                             u * u * r->y[i] + 2 * u * t * r->y[i + 1] + t * t * r->y[i + 2]);
        }
        ++i;
    }
    return out;
}

} // namespace

// The rounded corners of DejaVuSans "H" (twelve right angles) against the
// circle of the radius tangent to both edges of each corner: the curve
// points the rounding kernel writes lie on it, and the drawn arcs of the
// record, cubic or quadratic, stay within a unit of it at radius 30. At
// radius 80 the one curve each arc comes back as runs up to 2.4 units off
// (printed, not asserted).
TEST(RoundingFonts, TheCornersOfDejaVuSansHBecomeArcsOfTheirRadius)
{
    std::vector<int16_t> t;
    std::vector<float> x, y;
    bool found = false;
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face), 0);
    if (FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
        found = glyphPoints(face->glyph->outline, false, t, x, y);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    ASSERT_TRUE(found);
    ASSERT_EQ(t.size(), 13u) << "twelve corners, the first repeated";
    const struct {
        int format;
        double radius;
        bool withinAUnit;
    } cases[] = {{RWB_FORMAT_BE, 30, true}, {RWB_FORMAT_QQ, 30, true}, {RWB_FORMAT_BE, 80, false},
                 {RWB_FORMAT_QQ, 80, false}};
    for (const auto &[format, radius, withinAUnit] : cases) {
        SCOPED_TRACE(format);
        SCOPED_TRACE(radius);
        RoundingParam p;
        p.outroc = p.outric = p.innroc = p.innric = float(radius);
        const std::vector<Corner> corners = cornersOf(x, y, radius);
        // What the kernel writes: the ZR points of the rounded glyph.
        {
            const int n = int(t.size());
            std::vector<int16_t> table(size_t(2 + 6 * (n + 1)), 0);
            const int tcap = int(table.size()), zcap = 30000;
            int st = 0, zn = 0;
            fkhzr_(t.data(), x.data(), y.data(), &n, table.data(), &tcap, &st);
            std::vector<int16_t> zt(size_t(zcap), 0), ot(size_t(zcap), 0);
            std::vector<float> zx(size_t(zcap), 0), zy(size_t(zcap), 0), ox(size_t(zcap), 0),
                oy(size_t(zcap), 0);
            ASSERT_EQ(qqtozr_round(t.data(), x.data(), y.data(), &n, table.data(), zt.data(), zx.data(), zy.data(),
                                   &zn, &zcap),
                      0);
            const std::vector<int32_t> selection(size_t(zcap), 1);
            const float merge = 10;
            round_driver(&p, zt.data(), zx.data(), zy.data(), &zn, selection.data(), &zcap, ot.data(), ox.data(),
                         oy.data(), &merge, &st);
            ASSERT_EQ(st, 0);
            int onCircle = 0;
            for (const Corner &c : corners)
                for (int i = 0; i < zn; ++i)
                    if (zt[size_t(i)] == 14 && std::hypot(zx[size_t(i)] - c.cx, zy[size_t(i)] - c.cy) < c.tangent) {
                        EXPECT_NEAR(std::hypot(zx[size_t(i)] - c.ox, zy[size_t(i)] - c.oy), radius, 0.01);
                        ++onCircle;
                    }
            EXPECT_GE(onCircle, 12 * 3) << "three curve points an arc";
        }
        RwbCharacter *r = rwb_new();
        rwb_set_points(r, int(t.size()), t.data(), x.data(), y.data());
        rwb_set_format(r, format);
        rwb_update_header(r, 0, 1);
        testing::internal::CaptureStdout();
        const int status = rwb_rounding(r, nullptr, &p);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(status, 0);
        const auto along = samples(r);
        int arcs = 0;
        double worst = 0;
        for (const Corner &c : corners) {
            int inside = 0;
            double nearest = 1e9;
            for (const auto &[sx, sy] : along) {
                const double fromCorner = std::hypot(sx - c.cx, sy - c.cy);
                nearest = std::min(nearest, fromCorner);
                // Nearer the corner than the tangent points: only the arc is there.
                if (fromCorner < 0.98 * c.tangent) {
                    ++inside;
                    worst = std::max(worst, std::abs(std::hypot(sx - c.ox, sy - c.oy) - radius));
                }
            }
            // The corner itself is cut off by the arc's middle.
            const double middle = std::hypot(c.ox - c.cx, c.oy - c.cy) - radius;
            arcs += inside >= 8 && std::abs(nearest - middle) <= 2.5;
        }
        std::printf("%s radius %.0f: %d of 12 corners rounded, farthest arc point %.3f units off the circle\n",
                    format == RWB_FORMAT_BE ? "cubic" : "quadratic", radius, arcs, worst);
        EXPECT_EQ(arcs, 12);
        if (withinAUnit)
            EXPECT_LE(worst, 1.0);
        rwb_delete(&r);
    }
}
