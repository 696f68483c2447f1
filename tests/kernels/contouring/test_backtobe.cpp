// ZR outlines back as BE: the input's cubic segments come back bit for bit
// wherever the ZR curve still follows them, through the disconnectors'
// conversion and through Hidden Lines on whole FreeSerif glyphs; a stretch
// that matches nothing is refitted; a QQ glyph of DejaVu Sans goes round
// through BE, ZR, BE and QQ within tolerance of fontTools' measures.
#include "backtobe.h"
#include "cnfixtures.h"
#include "hlcombine.h"
#include "hlglyphs.h"
#include "pointarrays.h"
#include "rwbcontours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace {

const char *kSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

BeOutline bo(std::initializer_list<std::array<float, 3>> pts)
{
    BeOutline o;
    for (const auto &p : pts)
        o.add(int(p[0]), p[1], p[2]);
    return o;
}

std::vector<int16_t> tableOf(std::vector<int16_t> types, std::vector<float> x, std::vector<float> y)
{
    std::vector<int16_t> table(4000);
    const int tcap = int(table.size());
    int n = int(types.size()), st = 0;
    fkhzr_(types.data(), x.data(), y.data(), &n, table.data(), &tcap, &st);
    return table;
}

struct Back {
    BeOutline be;
    int status = -1;
};

// backtobe_ of zr against the input be.
Back back(const BeOutline &be, ZrOutline zr, int capacity = 30000)
{
    const std::vector<int16_t> btable = tableOf(be.types, be.x, be.y);
    const std::vector<int16_t> ztable = tableOf(zr.types, zr.x, zr.y);
    const size_t room = size_t(std::max(zr.count(), 1)) + 2;
    std::vector<float> w[6];
    for (auto &v : w)
        v.assign(room, 0);
    std::vector<int16_t> ot(size_t(capacity) + 1);
    std::vector<float> ox(size_t(capacity) + 1), oy(size_t(capacity) + 1);
    int zn = zr.count(), bn = be.count(), count = 0;
    const float tol = 10;
    Back r;
    backtobe_(&zn, ztable.data(), zr.types.data(), zr.x.data(), zr.y.data(), btable.data(),
              be.types.data(), be.x.data(), be.y.data(), &bn, ot.data(), ox.data(), oy.data(),
              &capacity, &count, w[0].data(), w[1].data(), w[2].data(), w[3].data(), w[4].data(),
              w[5].data(), &tol, &r.status);
    r.be.scale = 1;
    for (int i = 0; i < count; ++i)
        r.be.add(ot[size_t(i)], ox[size_t(i)], oy[size_t(i)]);
    return r;
}

// The segments of a BE outline, each as its points, the lower end first so
// that a reversed contour gives the same set.
using Segment = std::vector<std::pair<float, float>>;
std::multiset<Segment> segments(const BeOutline &o, int *cubics = nullptr)
{
    std::multiset<Segment> s;
    if (cubics)
        *cubics = 0;
    for (int i = 0; i + 1 < o.count(); ++i) {
        if (o.types[size_t(i + 1)] == 12 || o.types[size_t(i)] == 14)
            continue;
        Segment g;
        int k = i;
        g.push_back({o.x[size_t(k)], o.y[size_t(k)]});
        while (++k < o.count() && o.types[size_t(k)] == 14)
            g.push_back({o.x[size_t(k)], o.y[size_t(k)]});
        if (k >= o.count())
            break;
        g.push_back({o.x[size_t(k)], o.y[size_t(k)]});
        if (g.size() == 4 && cubics)
            ++*cubics;
        if (g.back() < g.front())
            std::reverse(g.begin(), g.end());
        s.insert(g);
    }
    return s;
}

BeOutline reversed(const BeOutline &o)
{
    BeOutline r;
    int pos = 0;
    int n = o.count();
    std::vector<int16_t> t(o.types);
    std::vector<float> x(o.x), y(o.y);
    for (;;) {
        int f, l;
        cn_next_contour(&pos, &n, t.data(), &f, &l);
        if (f == 0)
            break;
        reversecontour(&f, &l, t.data(), x.data(), y.data());
        pos = l;
    }
    r.types = t;
    r.x = x;
    r.y = y;
    return r;
}

// Points of each contour of a BE outline sampled densely, as polygons.
std::vector<HlPolygon> denseRings(const BeOutline &o)
{
    std::vector<HlPolygon> ps;
    for (int i = 0; i < o.count(); ++i) {
        if (o.types[size_t(i)] == 12)
            ps.emplace_back();
        if (ps.empty())
            continue;
        HlPolygon &p = ps.back();
        if (o.types[size_t(i)] != 14 && i + 3 < o.count() && o.types[size_t(i + 1)] == 14) {
            for (int k = 0; k < 24; ++k) {
                const double t = k / 24.0, u = 1 - t;
                double px = 0, py = 0;
                const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
                for (int m = 0; m < 4; ++m) {
                    px += w[m] * o.x[size_t(i + m)];
                    py += w[m] * o.y[size_t(i + m)];
                }
                p.push_back({px, py});
            }
        } else if (o.types[size_t(i)] != 14) {
            p.push_back({o.x[size_t(i)], o.y[size_t(i)]});
        }
    }
    for (HlPolygon &p : ps)
        if (p.size() > 1 && p.front() == p.back())
            p.pop_back();
    return ps;
}

double shoelace(const std::vector<HlPolygon> &ps)
{
    double a = 0;
    for (const HlPolygon &p : ps)
        for (size_t i = 0; i < p.size(); ++i) {
            const auto &u = p[i], &v = p[(i + 1) % p.size()];
            a += u.first * v.second - v.first * u.second;
        }
    return a / 2;
}

// Hidden Lines on BE points as the back-end runs it: to ZR with a sample
// per 15 degrees, tangent points relabelled, the core, and back.
Back hiddenLinesBe(const BeOutline &be, int *hlstatus)
{
    std::vector<int16_t> table = tableOf(be.types, be.x, be.y), zt(30001);
    std::vector<float> zx(30001), zy(30001);
    const float one = 1;
    const int cap = 30000;
    int count = 0, st = 0;
    hl_be_to_zr(table.data(), &one, be.types.data(), be.x.data(), be.y.data(), zt.data(),
                zx.data(), zy.data(), &cap, &count, &st);
    ZrOutline z;
    for (int i = 0; i < count; ++i)
        z.add(zt[size_t(i)], zx[size_t(i)], zy[size_t(i)]);
    relabelContourTangents(z);
    *hlstatus = hlHiddenLines(z, 3);
    return back(be, z);
}

} // namespace

TEST(BackToBe, UnchangedConversionGivesTheInputSegmentsBack)
{
    const BeOutline square = bo({{12, 0, 0}, {13, 1000, 0}, {13, 1000, 1000}, {13, 0, 1000}, {13, 0, 0}});
    // A closed shape of three cubics and a line, one cubic with an inflection.
    const BeOutline wave = bo({{12, 0, 0}, {14, 400, 300}, {14, 600, -300}, {13, 1000, 0},
                               {14, 1200, 400}, {14, 1100, 900}, {13, 800, 1000}, {13, 100, 1000},
                               {14, -300, 900}, {14, -200, 300}, {13, 0, 0}});
    struct Case {
        const char *name;
        BeOutline be;
    } cases[] = {{"square", square}, {"wave", wave}, {"wave reversed", reversed(wave)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int st;
        Back b = back(c.be, beToZr(c.be, &st));
        ASSERT_EQ(st, 0);
        ASSERT_EQ(b.status, 0);
        EXPECT_EQ(segments(b.be), segments(c.be));
    }
    // The disconnectors' ZR of whole FreeSerif glyphs, reversed as well.
    const char *text = "aBgQ&@S%";
    for (const char *p = text; *p; ++p) {
        const BeOutline be = beGlyph(kSerif, static_cast<unsigned char>(*p));
        ASSERT_GT(be.count(), 0) << *p;
        for (bool rev : {false, true}) {
            SCOPED_TRACE(std::string(1, *p) + (rev ? " reversed" : ""));
            int st;
            ZrOutline zr = beToZr(be, &st);
            if (rev) {
                int pos = 0, n = zr.count();
                for (;;) {
                    int f, l;
                    cn_next_contour(&pos, &n, zr.types.data(), &f, &l);
                    if (f == 0)
                        break;
                    reversecontour(&f, &l, zr.types.data(), zr.x.data(), zr.y.data());
                    pos = l;
                }
            }
            Back b = back(be, zr);
            ASSERT_EQ(b.status, 0);
            EXPECT_EQ(segments(b.be), segments(be));
        }
    }
}

// The hidden-lines core writes whole units: points moved by up to half a
// unit still stand for the input's on-curve points, and the input's
// segments come back as they were.
TEST(BackToBe, PointsMovedByTheCoresRoundingStillMatch)
{
    const BeOutline cushion = bo({{12, 0, 0}, {14, 300, -100}, {14, 700, -100}, {13, 1000, 0}, {14, 1100, 300},
                                  {14, 1100, 700}, {13, 1000, 1000}, {14, 700, 1100}, {14, 300, 1100},
                                  {13, 0, 1000}, {14, -100, 700}, {14, -100, 300}, {13, 0, 0}});
    for (const float d : {0.3f, 0.45f, 0.5f}) {
        SCOPED_TRACE(d);
        int st;
        ZrOutline zr = beToZr(cushion, &st);
        ASSERT_EQ(st, 0);
        for (int i = 0; i < zr.count(); ++i) {
            zr.x[size_t(i)] += d;
            zr.y[size_t(i)] -= d;
        }
        Back b = back(cushion, zr);
        ASSERT_EQ(b.status, 0);
        // Every cubic is an input cubic, its controls exact; only the
        // contour's start may keep the moved position.
        int cubics = 0;
        const std::multiset<Segment> got = segments(b.be, &cubics), want = segments(cushion);
        EXPECT_EQ(cubics, 4);
        for (const Segment &g : got) {
            bool found = false;
            const auto close = [d](std::pair<float, float> a, std::pair<float, float> b) {
                return std::fabs(a.first - b.first) <= d + 1e-4f && std::fabs(a.second - b.second) <= d + 1e-4f;
            };
            for (Segment w : want)
                for (int turn = 0; turn < 2; ++turn, std::reverse(w.begin(), w.end()))
                    if (g.size() == 4 && w.size() == 4 && g[1] == w[1] && g[2] == w[2] && close(g[0], w[0])
                        && close(g[3], w[3]))
                        found = true;
            EXPECT_TRUE(found) << g[0].first << "," << g[0].second << " .. " << g.back().first << ","
                               << g.back().second;
        }
    }
}

TEST(BackToBe, HiddenLinesOnSerifGlyphsWithoutOverlapsKeepsEveryCubic)
{
    int glyphs = 0, cubics = 0;
    for (const char *p = "abcdefghopsBCDGOQRS0238&"; *p; ++p) {
        const BeOutline be = beGlyph(kSerif, static_cast<unsigned char>(*p));
        ASSERT_GT(be.count(), 0) << *p;
        int hl = -1, n = 0;
        const Back b = hiddenLinesBe(be, &hl);
        ASSERT_EQ(hl, 0) << *p;
        ASSERT_EQ(b.status, 0) << *p;
        EXPECT_EQ(segments(b.be), segments(be, &n)) << *p;
        ++glyphs;
        cubics += n;
    }
    EXPECT_EQ(glyphs, 24);
    EXPECT_GT(cubics, 250);
}

TEST(BackToBe, HiddenLinesOnOverlapsKeepsUntouchedCubicsAndTheUnionArea)
{
    // Two glyphs laid over each other with a shift: the union is one shape.
    struct Case {
        char a, b;
        float dx, dy;
    } cases[] = {{'o', 'o', 5500, 0}, {'O', 'l', 7000, 0}, {'b', 'd', 1500, 2000}, {'S', 'I', 5000, 0}};
    std::ostringstream in;
    std::map<std::string, double> ours;
    for (const Case &c : cases) {
        const std::string id = std::string(1, c.a) + c.b;
        SCOPED_TRACE(id);
        BeOutline a = beGlyph(kSerif, static_cast<unsigned char>(c.a));
        BeOutline b = beGlyph(kSerif, static_cast<unsigned char>(c.b));
        ASSERT_GT(a.count(), 0);
        ASSERT_GT(b.count(), 0);
        BeOutline both = a;
        for (int i = 0; i < b.count(); ++i)
            both.add(b.types[size_t(i)], b.x[size_t(i)] / float(both.scale) + c.dx / both.scale,
                     b.y[size_t(i)] / float(both.scale) + c.dy / both.scale);
        int hl = -1;
        const Back r = hiddenLinesBe(both, &hl);
        ASSERT_EQ(hl, 0);
        ASSERT_EQ(r.status, 0);
        // A cubic of one glyph that lies wholly outside the other's box by a
        // margin is untouched by the union and must come back as it was.
        float bx0 = 1e9f, bx1 = -1e9f, by0 = 1e9f, by1 = -1e9f;
        for (int i = a.count(); i < both.count(); ++i) {
            bx0 = std::min(bx0, both.x[size_t(i)]);
            bx1 = std::max(bx1, both.x[size_t(i)]);
            by0 = std::min(by0, both.y[size_t(i)]);
            by1 = std::max(by1, both.y[size_t(i)]);
        }
        const std::multiset<Segment> got = segments(r.be);
        int away = 0;
        for (const Segment &s : segments(a)) {
            if (s.size() != 4)
                continue;
            bool outside = true;
            for (const auto &q : s)
                if (q.first > bx0 - 100 && q.first < bx1 + 100 && q.second > by0 - 100
                    && q.second < by1 + 100)
                    outside = false;
            if (!outside)
                continue;
            ++away;
            EXPECT_EQ(got.count(s), 1u);
        }
        EXPECT_GT(away, 0);
        in << "G " << id << "\n";
        writePolygons(in, "I", denseRings(both));
        writePolygons(in, "R", denseRings(r.be));
        ours[id] = std::fabs(shoelace(denseRings(r.be)));
    }
    const std::string out = shapelyRun(kHlShapelyScript, in.str());
    ASSERT_FALSE(out.empty()) << "python3-shapely is needed";
    std::istringstream lines(out);
    std::string id;
    double inputArea, resultArea;
    int valid, simple, seen = 0;
    while (lines >> id >> inputArea >> resultArea >> valid >> simple) {
        SCOPED_TRACE(id);
        ++seen;
        EXPECT_EQ(valid, 1);
        EXPECT_NEAR(resultArea, inputArea, 2e-3 * inputArea);
        EXPECT_NEAR(ours[id], inputArea, 2e-3 * inputArea);
    }
    EXPECT_EQ(seen, 4);
}

TEST(BackToBe, CurveThatMatchesNothingIsRefitted)
{
    // The ZR of a wave whose curve points were moved off the input cubic:
    // nothing matches, the stretch is fitted anew, and an inflection inside
    // the fitted cubic comes out as two cubics meeting there.
    const BeOutline wave = bo({{12, 0, 0}, {14, 400, 800}, {14, 600, -800}, {13, 1000, 0},
                               {13, 1000, -1500}, {13, 0, -1500}, {13, 0, 0}});
    int st;
    ZrOutline zr = beToZr(wave, &st);
    ASSERT_EQ(st, 0);
    const BeOutline other = bo({{12, 5000, 5000}, {13, 6000, 5000}, {13, 6000, 6000}, {13, 5000, 5000}});
    const Back b = back(other, zr);
    ASSERT_EQ(b.status, 0);
    int cubics = 0;
    segments(b.be, &cubics);
    EXPECT_GE(cubics, 2);
    // The refitted curve stays near the ZR points it was fitted to.
    const std::vector<HlPolygon> fit = denseRings(b.be), want = denseRings(wave);
    EXPECT_NEAR(shoelace(fit), shoelace(want), 0.01 * std::fabs(shoelace(want)));
}

TEST(BackToBe, BadInputGivesStatuses)
{
    const BeOutline square = bo({{12, 0, 0}, {13, 1000, 0}, {13, 1000, 1000}, {13, 0, 1000}, {13, 0, 0}});
    int st;
    const ZrOutline zr = beToZr(square, &st);
    // Output too small for the contour.
    EXPECT_EQ(back(square, zr, 3).status, 17);
    // An open ZR contour.
    ZrOutline open;
    open.add(12, 0, 0).add(13, 100, 0).add(13, 100, 100);
    EXPECT_EQ(back(square, open).status, 1);
    // A curve run longer than the resampling holds (300 points: 599 samples).
    ZrOutline circle;
    circle.circle(0, 0, 5000, 300);
    circle.types.back() = 13;
    EXPECT_EQ(back(square, circle).status, 17);
    // One point or none: nothing.
    ZrOutline one;
    one.add(12, 0, 0);
    const Back b = back(square, one);
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(b.be.count(), 0);
}

namespace {

// A TrueType glyph as QQ points in the 15000-unit body: 12 start, 13
// on-curve, 14 off-curve, implied on-curve points made explicit.
struct QqBuilder {
    ZrOutline q;
    double scale = 1;
    static QqBuilder &of(void *u) { return *static_cast<QqBuilder *>(u); }
    static int move(const FT_Vector *to, void *u)
    {
        of(u).q.add(12, double(to->x) * of(u).scale, double(to->y) * of(u).scale);
        return 0;
    }
    static int line(const FT_Vector *to, void *u)
    {
        of(u).q.add(13, double(to->x) * of(u).scale, double(to->y) * of(u).scale);
        return 0;
    }
    static int conic(const FT_Vector *c, const FT_Vector *to, void *u)
    {
        of(u).q.add(14, double(c->x) * of(u).scale, double(c->y) * of(u).scale);
        of(u).q.add(13, double(to->x) * of(u).scale, double(to->y) * of(u).scale);
        return 0;
    }
    static int cubic(const FT_Vector *, const FT_Vector *, const FT_Vector *, void *) { return 1; }
};

ZrOutline qqGlyph(const char *path, unsigned ch, double *scale)
{
    QqBuilder b;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return b.q;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path, 0, &face) == 0) {
        b.scale = 15000.0 / face->units_per_EM;
        *scale = b.scale;
        const FT_UInt gid = FT_Get_Char_Index(face, ch);
        if (gid && FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
            const FT_Outline_Funcs funcs = {QqBuilder::move, QqBuilder::line, QqBuilder::conic,
                                            QqBuilder::cubic, 0, 0};
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &b);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return b.q;
}

// Area (signed) and box of QQ contours, quadratics sampled densely.
struct Measure {
    double area = 0, x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
};
Measure measureQq(const ZrOutline &q, double unit)
{
    Measure m;
    std::vector<HlPolygon> rings;
    for (int i = 0; i < q.count(); ++i) {
        const int t = q.types[size_t(i)];
        if (t == 12)
            rings.emplace_back();
        if (rings.empty())
            continue;
        const double x = q.x[size_t(i)] / unit, y = q.y[size_t(i)] / unit;
        if (t == 14) {
            // From the point before to the on-curve point after (or the
            // midpoint of the next control).
            const double px = rings.back().back().first, py = rings.back().back().second;
            double ex = q.x[size_t(i + 1)] / unit, ey = q.y[size_t(i + 1)] / unit;
            if (q.types[size_t(i + 1)] == 14) {
                ex = (x + ex) / 2;
                ey = (y + ey) / 2;
            }
            for (int k = 1; k <= 32; ++k) {
                const double s = k / 32.0, u = 1 - s;
                rings.back().push_back({u * u * px + 2 * s * u * x + s * s * ex,
                                        u * u * py + 2 * s * u * y + s * s * ey});
            }
            if (q.types[size_t(i + 1)] != 14)
                ++i;
        } else {
            rings.back().push_back({x, y});
        }
    }
    for (const HlPolygon &p : rings)
        for (const auto &pt : p) {
            m.x0 = std::min(m.x0, pt.first);
            m.y0 = std::min(m.y0, pt.second);
            m.x1 = std::max(m.x1, pt.first);
            m.y1 = std::max(m.y1, pt.second);
        }
    m.area = shoelace(rings);
    return m;
}

} // namespace

TEST(BackToBe, QuadraticGlyphsGoRoundThroughHiddenLines)
{
    const char *sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string chars = "aeghmosBGQRS8&@";
    std::ostringstream script;
    script << "import sys\nfrom fontTools.ttLib import TTFont\n"
              "from fontTools.pens.areaPen import AreaPen\nfrom fontTools.pens.boundsPen import BoundsPen\n"
              "f = TTFont(sys.argv[1]); gs = f.getGlyphSet(); cmap = f.getBestCmap()\n"
              "for ch in sys.stdin.read().split():\n"
              "    g = gs[cmap[ord(ch)]]; a = AreaPen(gs); g.draw(a); b = BoundsPen(gs); g.draw(b)\n"
              "    print(ch, a.value, *b.bounds)\n";
    std::string input;
    for (char c : chars)
        input += std::string(1, c) + "\n";
    // shapelyRun runs any script on /usr/bin/python3; the font path goes in
    // through a wrapper line.
    const std::string wrapped = "import sys; sys.argv = [\"\", \"" + std::string(sans) + "\"]\n" +
                                script.str();
    const std::string out = shapelyRun(wrapped, input);
    ASSERT_FALSE(out.empty()) << "python3-fonttools is needed";
    std::istringstream lines(out);
    std::string ch;
    double area, x0, y0, x1, y1;
    int seen = 0;
    while (lines >> ch >> area >> x0 >> y0 >> x1 >> y1) {
        SCOPED_TRACE(ch);
        double scale = 1;
        const ZrOutline qq = qqGlyph(sans, static_cast<unsigned char>(ch[0]), &scale);
        ASSERT_GT(qq.count(), 0);
        // QQ to BE.
        const int room = 3 * qq.count() + 3;
        BeOutline be;
        be.types.assign(size_t(room), 0);
        be.x.assign(size_t(room), 0);
        be.y.assign(size_t(room), 0);
        int n = qq.count(), count = 0;
        ASSERT_EQ(qqtobe_points(qq.types.data(), qq.x.data(), qq.y.data(), &n, be.types.data(),
                                be.x.data(), be.y.data(), &count, &room),
                  0);
        be.types.resize(size_t(count));
        be.x.resize(size_t(count));
        be.y.resize(size_t(count));
        // Through ZR, the hidden-lines core and back to BE.
        int hl = -1;
        Back b = hiddenLinesBe(be, &hl);
        ASSERT_EQ(hl, 0);
        ASSERT_EQ(b.status, 0);
        for (auto &t : b.be.types)
            if (t == 15)
                t = 13;
        // And back to QQ.
        const int qroom = 4 * b.be.count() + 8;
        ZrOutline back;
        back.types.assign(size_t(qroom), 0);
        back.x.assign(size_t(qroom), 0);
        back.y.assign(size_t(qroom), 0);
        int nn = b.be.count(), qn = qq.count(), cn = be.count(), oc = 0;
        ASSERT_EQ(backtoqq(&nn, b.be.types.data(), b.be.x.data(), b.be.y.data(), &qn,
                           qq.types.data(), qq.x.data(), qq.y.data(), &cn, be.types.data(),
                           be.x.data(), be.y.data(), &oc, back.types.data(), back.x.data(),
                           back.y.data(), &qroom),
                  0);
        back.types.resize(size_t(oc));
        back.x.resize(size_t(oc));
        back.y.resize(size_t(oc));
        const Measure m = measureQq(back, scale);
        // Areas as fontTools measures them (the sign follows the direction;
        // the core writes outer contours its own way round). The core writes
        // whole units while these glyphs' body coordinates are fractions, so
        // a node can miss the 0.4-unit match and its stretch is refitted.
        EXPECT_NEAR(std::fabs(m.area), std::fabs(area), 2e-3 * std::fabs(area));
        EXPECT_NEAR(m.x0, x0, 0.5);
        EXPECT_NEAR(m.y0, y0, 0.5);
        EXPECT_NEAR(m.x1, x1, 0.5);
        EXPECT_NEAR(m.y1, y1, 0.5);
        ++seen;
    }
    EXPECT_EQ(seen, int(chars.size()));
}
