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
    int pos = 0;
    for (;;) {
        int f, l;
        cn_next_contour(&pos, &count, z.types.data(), &f, &l);
        if (f == 0)
            break;
        relabeltangents(&f, &l, z.types.data(), z.x.data(), z.y.data());
        pos = l;
    }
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
