// Segment lists of BE and ZR contours and their matching: kinds from the
// point structure, the 15-degree corner limit, location codes on the grid,
// the record's capacity, the listing switch, the edits, and the matching
// rules with gap filling and the start pair.
#include "interpolationfixtures.h"

#include "bestartpoint.h"
#include "segmentlists.h"
#include "segmentmatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace {

std::vector<int> kinds(int first, int last)
{
    std::vector<int> k;
    for (int s = first; s <= last; ++s)
        k.push_back(seg.art[s]);
    return k;
}

int buildBe(const Points &p, int firstseg, int *status)
{
    int f = 1, l = p.count(), last = 0;
    seglist_build(p.types.data(), p.x.data(), p.y.data(), &f, &l, &firstseg, &last, status);
    return last;
}

// Cubic contour: start, then (c1, c2, end) triples; closed by the caller's
// last triple ending on the start.
Points cubics(std::initializer_list<float> v)
{
    Points p;
    const std::vector<float> a(v);
    p.add(12, a[0], a[1]);
    for (size_t i = 2; i + 1 < a.size(); i += 2)
        p.add(((i - 2) / 2) % 3 == 2 ? 13 : 14, a[i], a[i + 1]);
    return p;
}

bool containsRun(const std::vector<int> &v, const std::vector<int> &run)
{
    return std::search(v.begin(), v.end(), run.begin(), run.end()) != v.end();
}

TEST(SegmentLists, KindsOfBeContours)
{
    // A closed polygon whose turn at its second point is d degrees.
    auto bend = [](double d) {
        Points p;
        const float c = float(std::cos(d * M_PI / 180)), s = float(std::sin(d * M_PI / 180));
        p.polygon({{0, 0}, {100, 0}, {100 + 100 * c, 100 * s}, {0, 200}});
        return p;
    };
    struct Case {
        const char *name;
        Points points;
        std::vector<int> kinds;
    } cases[] = {
        {"square", [] { Points p; p.square(0, 0, 100); return p; }(), {1, 2, 1, 2, 1, 2, 1, 2}},
        {"15 degrees", bend(15), {1, 2, 2, 1, 2, 1, 2}},
        {"16 degrees", bend(16), {1, 2, 1, 2, 1, 2, 1, 2}},
    };
    for (Case &k : cases) {
        seglist_clear();
        int status = -1;
        const int last = buildBe(k.points, 1, &status);
        EXPECT_EQ(status, 0) << k.name;
        EXPECT_EQ(kinds(1, last), k.kinds) << k.name;
    }

    // An S of two cubics bulging to opposite sides, closed by two lines,
    // and two quarter arcs turning the same way, closed by a line.
    struct CurveCase {
        const char *name;
        Points points;
        std::vector<int> run;
        bool mark;
    } curves[] = {
        {"inflection", [] {
             Points p = cubics({0, 0, 0, 50, 50, 100, 100, 100, 150, 100, 200, 150, 200, 200});
             p.add(13, 300, 200);
             p.add(13, 0, 0);
             return p;
         }(), {3, 4, 3}, true},
        {"same turn", [] {
             Points p = cubics({100, 0, 100, 55, 55, 100, 0, 100, -55, 100, -100, 55, -100, 0});
             p.add(13, 100, 0);
             return p;
         }(), {3, 3}, false},
    };
    for (CurveCase &k : curves) {
        seglist_clear();
        int status = -1;
        const std::vector<int> got = kinds(1, buildBe(k.points, 1, &status));
        EXPECT_EQ(status, 0) << k.name;
        EXPECT_TRUE(containsRun(got, k.run)) << k.name;
        EXPECT_EQ(std::count(got.begin(), got.end(), 4) > 0, k.mark) << k.name;
    }
}

TEST(SegmentLists, RecordCapacityAndBadRanges)
{
    // A zigzag of 600 corners needs more than the record's 1000 segments.
    Points zig;
    for (int i = 0; i < 600; ++i)
        zig.add(i == 0 ? 12 : 13, float(10 * i), float(i % 2 ? 100 : 0));
    seglist_clear();
    int status = -1;
    buildBe(zig, 1, &status);
    EXPECT_EQ(status, 2);

    Points one;
    one.add(12, 0, 0);
    buildBe(one, 1, &status);
    EXPECT_EQ(status, 1);
}

TEST(SegmentLists, LocationCodes)
{
    // Segments centred on the box's right and top edges stay in cell 5; a
    // flat box puts everything in its one row.
    struct Case {
        const char *name;
        std::vector<std::pair<float, float>> corners;
        int segment, lgv;
    } cases[] = {
        {"right edge", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 4, 5 + 10 * 3},
        {"top corner", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 5, 5 + 10 * 5},
        {"flat", {{0, 0}, {100, 0}, {200, 0}}, 4, 5 + 10 * 1},
    };
    for (const Case &c : cases) {
        Points p;
        p.polygon(c.corners);
        seglist_clear();
        int status = -1, f = 1, l = p.count(), first = 1, cols = 0, rows = 0;
        const int last = buildBe(p, 1, &status);
        float diagonal = 0;
        seglist_length(&f, &l, p.x.data(), p.y.data(), &first, &last, &cols, &rows, &diagonal);
        EXPECT_EQ(cols, 5);
        EXPECT_EQ(rows, 5);
        EXPECT_EQ(seg.lgv[c.segment], c.lgv) << c.name;
        for (int s = 1; s <= last; ++s)
            EXPECT_TRUE(seg.lgv[s] >= 11 && seg.lgv[s] <= 55) << c.name << " " << s;
    }
}

TEST(SegmentLists, ListingOnlyAtTwo)
{
    Points p;
    p.square(0, 0, 100);
    for (int value : {0, 1, 2}) {
        set_contour_listing(&value);
        seglist_clear();
        int status = 0, one = 1, f2 = 9;
        testing::internal::CaptureStdout();
        const int last = buildBe(p, 1, &status);
        seglist_print(&one, &one, &last, &f2, &last);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.empty(), value != 2) << value;
        if (value == 2) {
            EXPECT_NE(out.find("#   1 ecke"), std::string::npos) << out;
            EXPECT_NE(out.find("contour number 1"), std::string::npos) << out;
        }
    }
    const int off = 0;
    set_contour_listing(&off);
}

TEST(SegmentLists, EditsKeepPartnersInStep)
{
    // Two square lists; dropping a list-1 corner moves list 2 down by one.
    Points p;
    p.square(0, 0, 100);
    seglist_clear();
    int status = 0;
    int l1 = buildBe(p, 1, &status);
    int f1 = 1, f2 = l1 + 1, l2 = buildBe(p, f2, &status);
    for (int s = 1; s <= l1; ++s)
        seg.partner[s] = 1000 + l1 + s;
    int removed = 3;
    seg.art[removed] = -1;
    seglist_renumber(&f1, &l1, &f2, &l2, &removed);
    seglist_compact(&f1, &l1, &f2, &l2);
    EXPECT_EQ(l1, 7);
    EXPECT_EQ(f2, 8);
    EXPECT_EQ(l2, 15);
    EXPECT_EQ(seg.partner[1], 1000 + 8);
    EXPECT_EQ(seg.partner[3], 1000 + 11); // was segment 4 with partner 12
    EXPECT_EQ(seg.art[f2], 1);

    // Rotation leaves the partner codes where they are.
    int first = 1, last = 7, nf = 3;
    const int art3 = seg.art[3], code1 = seg.partner[1];
    seglist_rotate(&first, &last, &nf);
    EXPECT_EQ(seg.art[1], art3);
    EXPECT_EQ(seg.partner[1], code1);
}

TEST(SegmentMatching, IdenticalListsMatchTheirNamesakes)
{
    Points p;
    p.polygon({{0, 0}, {300, 0}, {300, 100}, {100, 120}, {100, 400}, {0, 400}});
    seglist_clear();
    int status = 0, cols = 5, rows = 5, f = 1, l = p.count(), one = 1;
    int l1 = buildBe(p, 1, &status), f2 = l1 + 1, l2 = buildBe(p, f2, &status);
    float d1 = 0, d2 = 0;
    seglist_length(&f, &l, p.x.data(), p.y.data(), &one, &l1, &cols, &rows, &d1);
    seglist_length(&f, &l, p.x.data(), p.y.data(), &f2, &l2, &cols, &rows, &d2);
    seglist_level3(&one, &l1, &f2, &l2, &d1, &d2);
    EXPECT_EQ(seg.partner[1], 9000 + f2);
    for (int s = 2; s <= l1; ++s)
        EXPECT_EQ(seg.partner[s], 1000 + l1 + s) << s;
}

// Hand-made lists of lines and corners: segment s of list 1 and its
// namesake in list 2 agree; one list-1 segment is spoiled.
void fillLists(int n)
{
    seglist_clear();
    for (int list = 0; list < 2; ++list)
        for (int i = 1; i <= n; ++i) {
            const int s = list * n + i;
            seg.art[s] = i % 2 ? SEG_CORNER : SEG_LINE;
            seg.anf[s] = i;
            seg.end[s] = i % 2 ? i : i + 1;
            seg.lgv[s] = 11 + (i % 5) + 10 * (i % 4);
            seg.laenge[s] = i % 2 ? 0 : 100.0f + 13 * i;
            seg.richtung[s] = float(-3.0 + 0.5 * i);
            seg.dphi[s] = i % 2 ? 1.2f : 0;
        }
}

TEST(SegmentMatching, GapBetweenPartnersTwoApart)
{
    fillLists(11);
    // Segment 2: a line that fits nothing in list 2.
    seg.lgv[2] = 55;
    seg.laenge[2] = 1;
    seg.richtung[2] = 2.5f;
    int f1 = 1, l1 = 11, f2 = 12, l2 = 22;
    float d = 1000;
    seglist_level3(&f1, &l1, &f2, &l2, &d, &d);
    EXPECT_EQ(seg.partner[2], 4013);
    EXPECT_EQ(seg.partner[1], 9012);
    EXPECT_EQ(seg.partner[3], 1014);
}

TEST(SegmentMatching, WindowLiesStrictlyBetweenMatchedPartners)
{
    // Partners 1 -> 12 and 5 -> 16: a segment between them looks only
    // between 12 and 16, never at either; past the last match, to the end.
    struct Case {
        int s, first, last;
    } cases[] = {{3, 13, 15}, {4, 13, 15}, {7, 17, 22}};
    for (const Case &c : cases) {
        fillLists(11);
        seg.partner[1] = 1000 + 12;
        seg.partner[5] = 1000 + 16;
        int f1 = 1, l1 = 11, f2 = 12, l2 = 22, wf = 0, wl = 0;
        seglist_window(&c.s, &f1, &l1, &f2, &l2, &wf, &wl);
        EXPECT_EQ(wf, c.first) << c.s;
        EXPECT_EQ(wl, c.last) << c.s;
    }
    // With every other segment spoiled, no two segments share a partner.
    fillLists(11);
    for (int s : {2, 6, 10}) {
        seg.lgv[s] = 55;
        seg.laenge[s] = 1;
        seg.richtung[s] = 2.5f;
    }
    int f1 = 1, l1 = 11, f2 = 12, l2 = 22;
    float d = 1000;
    seglist_level3(&f1, &l1, &f2, &l2, &d, &d);
    std::vector<int> taken;
    for (int s = f1; s <= l1; ++s)
        if (seg.partner[s] != 0)
            taken.push_back(seg.partner[s] % 1000);
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end());
}

TEST(SegmentMatching, SimilarityTolerances)
{
    fillLists(4);
    // Segment 2 against segment 6 (its namesake), with one attribute moved.
    struct Case {
        const char *name;
        void (*spoil)();
        int curvature, location;
        float length, turn, direction;
        int result;
    } cases[] = {
        {"namesake", [] {}, 1, 1, 0.2f, 0.2f, 0.5f, 1},
        {"length off", [] { seg.laenge[6] *= 1.5f; }, 1, 1, 0.2f, 0.2f, 0.5f, 0},
        {"length test off", [] { seg.laenge[6] *= 1.5f; }, 1, 1, 0, 0.2f, 0.5f, 1},
        {"one cell off", [] { seg.lgv[6] += 1; }, 1, 1, 0.2f, 0.2f, 0.5f, 0},
        {"one cell, tolerance 2", [] { seg.lgv[6] += 1; }, 1, 2, 0.2f, 0.2f, 0.5f, 1},
        {"direction off", [] { seg.richtung[6] += 0.6f; }, 1, 1, 0.2f, 0.2f, 0.5f, 0},
        {"curvature differs", [] { seg.kr[6] = 1; }, 1, 1, 0.2f, 0.2f, 0.5f, 0},
        {"curvature ignored", [] { seg.kr[6] = 1; }, 0, 1, 0.2f, 0.2f, 0.5f, 1},
    };
    for (const Case &c : cases) {
        fillLists(4);
        c.spoil();
        int s = 2, t = 6, r = -1;
        float d = 1000;
        seglist_similar(&s, &t, &c.curvature, &c.location, &c.length, &c.turn, &c.direction, &d, &d,
                        &r);
        EXPECT_EQ(r, c.result) << c.name;
    }
}

TEST(SegmentMatching, EqualPenaltiesChooseTheEarlierCandidate)
{
    fillLists(4);
    // Candidates 6 and 8: both lines, made equal in every attribute.
    seg.art[8] = SEG_LINE;
    for (int s : {6, 8}) {
        seg.laenge[s] = 120;
        seg.richtung[s] = 0;
        seg.lgv[s] = 22;
    }
    int s = 2, n = 2, cand[2] = {6, 8}, choice = 0, f1 = 1, l1 = 4, f2 = 5, l2 = 8;
    float d = 1000;
    seglist_penalty(&s, &n, cand, &choice, &f1, &l1, &f2, &l2, &d, &d);
    EXPECT_EQ(choice, 6);
}

TEST(SegmentMatching, StartPairOfSquaresStartingElsewhere)
{
    // The same square, drawn from another corner in the second contour.
    Points a, b;
    a.polygon({{0, 0}, {300, 0}, {300, 100}, {0, 100}});
    b.polygon({{300, 100}, {0, 100}, {0, 0}, {300, 0}});
    seglist_clear();
    int status = 0, cols = 5, rows = 5, f = 1, la = a.count(), lb = b.count(), one = 1;
    int l1 = buildBe(a, 1, &status), f2 = l1 + 1, l2 = buildBe(b, f2, &status);
    float d1 = 0, d2 = 0;
    seglist_length(&f, &la, a.x.data(), a.y.data(), &one, &l1, &cols, &rows, &d1);
    seglist_length(&f, &lb, b.x.data(), b.y.data(), &f2, &l2, &cols, &rows, &d2);
    int s1 = 0, s2 = 0;
    seglist_pair(&s1, &s2, &one, &l1, &f2, &l2, &d1, &d2, a.x.data(), a.y.data(), b.x.data(),
                 b.y.data());
    ASSERT_GT(s1, 0);
    ASSERT_GT(s2, 0);
    const int p1 = seg.anf[s1], p2 = seg.anf[s2];
    EXPECT_EQ(a.x[size_t(p1 - 1)], b.x[size_t(p2 - 1)]);
    EXPECT_EQ(a.y[size_t(p1 - 1)], b.y[size_t(p2 - 1)]);
}

// A closed contour of cubics and some lines about a circle of radius r, its
// corners, handles and bends drawn from next(); bend 0 keeps every handle on
// its chord, so that some turns lie at or near 0, and four cubics that
// bulge out (bulge) turn by more than a right angle.
Points randomCubics(const std::function<float()> &next, float r, float bend, bool bulge = false)
{
    const int n = bulge ? 4 : 3 + int(next() * 6);
    std::vector<std::pair<float, float>> corner;
    for (int k = 0; k < n; ++k) {
        const float a = 6.2831853f * (k + 0.6f * next()) / n, rr = r * (0.6f + 0.8f * next());
        corner.push_back({std::round(rr * std::cos(a)), std::round(rr * std::sin(a))});
    }
    Points p;
    p.add(12, corner[0].first, corner[0].second);
    for (int k = 0; k < n; ++k) {
        const auto [x0, y0] = corner[size_t(k)];
        const auto [x3, y3] = corner[size_t((k + 1) % n)];
        if (!bulge && next() < 0.15f) {
            p.add(13, x3, y3);
            continue;
        }
        const float nx = y0 - y3, ny = x3 - x0;
        for (float t : {1 / 3.0f, 2 / 3.0f}) {
            const float b = bulge ? -0.3f - 0.15f * next() : bend * (next() - 0.3f) * (next() < 0.2f ? 4 : 1);
            p.add(14, std::round(x0 + t * (x3 - x0) + b * nx), std::round(y0 + t * (y3 - y0) + b * ny));
        }
        p.add(13, x3, y3);
    }
    return p;
}

// Both contours' lists, the turns summed (open false) or left open where
// the quick sum is clear of 0; lastseg of each list.
void buildPair(const Points &a, const Points &b, bool open, int *e1, int *e2)
{
    seglist_clear();
    int one = 1, fa = 1, la = a.count(), fb = 1, lb = b.count(), st = 0;
    auto build = open ? seglist_build_open : seglist_build;
    build(a.types.data(), a.x.data(), a.y.data(), &fa, &la, &one, e1, &st);
    ASSERT_EQ(st, 0);
    int f2 = *e1 + 1;
    build(b.types.data(), b.x.data(), b.y.data(), &fb, &lb, &f2, e2, &st);
    ASSERT_EQ(st, 0);
}

// Turns left open answer every comparison of the matching as the summed
// turns do, also at tolerances on the relative difference of two turns
// and of their angle, each with a float step either side, and summed later they are the
// bits of seglist_build's; the rest of each segment is built alike. Random
// contour pairs, the second a distorted copy of the first, with turns from
// nearly 0 to past pi.
TEST(SegmentMatching, OpenTurnsDecideAsTheirSums)
{
    uint32_t state = 2024;
    const std::function<float()> next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    int compared = 0, opened = 0;
    for (int trial = 0; trial < 120; ++trial) {
        const float bend = trial % 4 == 0 ? 0.0f : 0.5f * next();
        const Points a = randomCubics(next, 400, bend, trial % 3 == 2);
        Points b = a;
        // Every sixth a mirror image, its turns of the other sign.
        const float sx = (trial % 6 == 5 ? -1 : 1) * (0.8f + 0.5f * next()), sy = 0.8f + 0.5f * next(),
                    noise = 40 * next();
        for (size_t k = 0; k < b.x.size(); ++k) {
            b.x[k] = std::round(b.x[k] * sx + (k + 1 < b.x.size() ? noise * (next() - 0.5f) : 0));
            b.y[k] = std::round(b.y[k] * sy + (k + 1 < b.x.size() ? noise * (next() - 0.5f) : 0));
        }
        b.x.back() = b.x.front();
        b.y.back() = b.y.front();
        int e1 = 0, e2 = 0;
        buildPair(a, b, false, &e1, &e2);
        const SegRecord exact = seg;
        buildPair(a, b, true, &e1, &e2);
        for (int s = 1; s <= e2; ++s) {
            double lo, hi;
            opened += seglist_turnbounds(s, &lo, &hi);
            EXPECT_EQ(seg.art[s], exact.art[s]);
            EXPECT_EQ(seg.kr[s], exact.kr[s]) << "trial " << trial << " segment " << s;
            EXPECT_EQ(seg.laenge[s], exact.laenge[s]);
            EXPECT_EQ(seg.richtung[s], exact.richtung[s]);
            const float t = seglist_turn(s);
            EXPECT_EQ(std::memcmp(&t, &exact.dphi[s], sizeof t), 0) << "trial " << trial << " segment " << s;
        }
        const float d1 = 1000, d2 = 1000;
        for (int s = 1; s <= e1; ++s)
            for (int c = e1 + 1; c <= e2; ++c) {
                const float as = std::fabs(exact.dphi[s]), ac = std::fabs(exact.dphi[c]);
                const float m = std::max(as, ac), r = m > 0 ? std::fabs(as - ac) / m : 0;
                // Where the size test holds, the angle test decides at this.
                const float g = std::fabs(exact.dphi[s] - exact.dphi[c]) / 1.5708f;
                for (float turn : {0.2f, 0.3f, 0.5f, r, std::nextafter(r, 0.0f), std::nextafter(r, 1.0f), g,
                                   std::nextafter(g, 0.0f), std::nextafter(g, 1.0f)}) {
                    if (!(turn > 0))
                        continue;
                    for (int curvature : {0, 1}) {
                        int want = 0, got = 0, two = 2;
                        const float length = 0, direction = 0;
                        buildPair(a, b, false, &e1, &e2);
                        seglist_similar(&s, &c, &curvature, &two, &length, &turn, &direction, &d1, &d2, &want);
                        buildPair(a, b, true, &e1, &e2);
                        seglist_similar(&s, &c, &curvature, &two, &length, &turn, &direction, &d1, &d2, &got);
                        EXPECT_EQ(got, want) << "trial " << trial << " " << s << "/" << c << " at " << turn;
                        ++compared;
                    }
                }
            }
        // The whole matching, with its penalties among candidates.
        buildPair(a, b, false, &e1, &e2);
        int one = 1, f2 = e1 + 1;
        float dd1 = 0, dd2 = 0;
        int cols = 5, rows = 5, fa = 1, la = a.count(), fb = 1, lb = b.count();
        seglist_length(&fa, &la, a.x.data(), a.y.data(), &one, &e1, &cols, &rows, &dd1);
        seglist_length(&fb, &lb, b.x.data(), b.y.data(), &f2, &e2, &cols, &rows, &dd2);
        seglist_level3(&one, &e1, &f2, &e2, &dd1, &dd2);
        const SegRecord matched = seg;
        buildPair(a, b, true, &e1, &e2);
        seglist_length(&fa, &la, a.x.data(), a.y.data(), &one, &e1, &cols, &rows, &dd1);
        seglist_length(&fb, &lb, b.x.data(), b.y.data(), &f2, &e2, &cols, &rows, &dd2);
        seglist_level3(&one, &e1, &f2, &e2, &dd1, &dd2);
        for (int s = 1; s <= e2; ++s)
            EXPECT_EQ(seg.partner[s], matched.partner[s]) << "trial " << trial << " segment " << s;
    }
    // The cases reach both ways of deciding.
    EXPECT_GT(opened, 500);
    EXPECT_GT(compared, 5000);
}

// The corners of both lists go at once: every partner loses one for each
// corner below it (one that pointed at a corner ends up on the segment after
// it), the lists close up, the slots behind them are cleared and codes
// below 1000 cleared; lists without corners keep their places.
TEST(SegmentLists, CornersLeaveBothListsAtOnce)
{
    struct Case {
        const char *what;
        std::vector<int> art, partner;
        int l1;
        std::vector<int> artAfter, partnerAfter;
        int l1After, l2After;
    } cases[] = {
        {"corners in both lists",
         {1, 3, 2, 1, 3, 2, 3, 1, 2, 1, 3, 2},
         {9007, 1007, 9, 2010, 3011, 2010},
         6,
         {3, 2, 3, 2, 3, 2, 3, 2},
         {1005, 0, 3007, 2007},
         4, 8},
        {"no corners",
         {3, 2, 3, 2, 3, 3},
         {9004, 5, 1006, 2005},
         4,
         {3, 2, 3, 2, 3, 3},
         {9004, 0, 1006, 2005},
         4, 6},
        {"a corner list against curves",
         {1, 1, 3, 3, 3},
         {9003, 1004},
         2,
         {3, 3, 3},
         {},
         0, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        seglist_clear();
        for (size_t i = 0; i < c.art.size(); ++i)
            seg.art[i + 1] = c.art[i];
        for (size_t i = 0; i < c.partner.size(); ++i)
            seg.partner[i + 1] = c.partner[i];
        int k = 1, f1 = 1, l1 = c.l1, f2 = c.l1 + 1, l2 = int(c.art.size()), st = 7;
        kxy_level3(&k, &f1, &l1, &f2, &l2, &st);
        EXPECT_EQ(st, 0);
        EXPECT_EQ(f1, 1);
        EXPECT_EQ(l1, c.l1After);
        EXPECT_EQ(f2, c.l1After + 1);
        EXPECT_EQ(l2, c.l2After);
        EXPECT_EQ(kinds(1, int(c.art.size())),
                  [&] {
                      std::vector<int> v = c.artAfter;
                      v.resize(c.art.size(), 0);
                      return v;
                  }());
        for (int s = 1; s <= c.l1After; ++s)
            EXPECT_EQ(seg.partner[s], c.partnerAfter[size_t(s - 1)]) << "segment " << s;
    }
}

} // namespace
