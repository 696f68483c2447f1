// The improve corrections run on their own result change nothing, one by
// one and in pairs that once disturbed each other, on real glyphs of Latin,
// Arabic, Devanagari and CJK fonts as cubic outlines (and as a font's own
// points).
// KYV_WHOLE_FONTS=1 takes every glyph (every 50th of the CJK font, except
// as its own points) and prints the counts per font.
#include "cnfixtures.h"
#include "glyphrecords.h"
#include "improvedriver.h"
#include "rwbcontours.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

struct FontSample {
    const char *path;
    int stride;
    int wholeStride;
};

bool wholeFonts()
{
    const char *all = std::getenv("KYV_WHOLE_FONTS");
    return all && *all == '1';
}

struct Outline {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    int n = 0;
    bool operator==(const Outline &o) const
    {
        return n == o.n && std::equal(t.begin(), t.begin() + n, o.t.begin())
               && std::equal(x.begin(), x.begin() + n, o.x.begin())
               && std::equal(y.begin(), y.begin() + n, o.y.begin());
    }
};

using Switch = int32_t ImproveParam::*;

int improve(Outline &o, const std::vector<Switch> &on)
{
    ImproveParam p;
    improve_param_init(&p);
    for (Switch sw : on)
        p.*sw = 1;
    int capacity = int(o.t.size()), tablecap = 6 * 1000 + 2, st = 0;
    std::vector<int16_t> table(static_cast<size_t>(tablecap));
    fkhzr_(o.t.data(), o.x.data(), o.y.data(), &o.n, table.data(), &tablecap, &st);
    if (st != 0)
        return 1000 + st;
    std::vector<float> header(16, 0);
    std::vector<int32_t> selection(size_t(capacity), 0);
    testing::internal::CaptureStdout();
    const int r = pivra_improver(2, header.data(), &o.n, o.t.data(), o.x.data(), o.y.data(), &capacity,
                                 table.data(), &tablecap, selection.data(), &p, 1, nullptr);
    testing::internal::GetCapturedStdout();
    return r;
}

const FontSample kFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 101, 1},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 103, 1},
    {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 149, 1},
    {"/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf", 107, 1},
    {"/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf", 17, 1},
    {"/usr/share/fonts/truetype/arphic/uming.ttc", 1009, 50},
};

// A glyph as BE points with room for the points the corrections insert.
// asPoints takes the font's own points as the glyph model gives them, a
// TrueType control alone between two on-curve points included, instead of
// FreeType's cubics.
bool fromFreeType(FT_Outline &ft, bool asPoints, Outline &o)
{
    const FT_Outline_Funcs funcs = {BeOutline::move, BeOutline::line, BeOutline::conic,
                                    BeOutline::cubic, 0, 0};
    BeOutline be;
    if (asPoints) {
        if (!glyphPoints(ft, true, be.types, be.x, be.y))
            return false;
    } else {
        FT_Outline_Decompose(&ft, &funcs, &be);
    }
    o.n = be.count();
    o.t = be.types;
    o.x = be.x;
    o.y = be.y;
    const size_t room = size_t(4 * o.n + 400);
    o.t.resize(room, 0);
    o.x.resize(room, 0);
    o.y.resize(room, 0);
    return true;
}

// Runs the switches twice on every stride-th glyph (times spread) of each
// of the fonts; a glyph that the second run changes is a failure.
void runTwice(const std::vector<Switch> &on, const char *name, int spread,
              const std::vector<FontSample> &fonts = {std::begin(kFonts), std::end(kFonts)},
              bool asPoints = false)
{
    for (const FontSample &f : fonts) {
        const int stride = wholeFonts() ? f.wholeStride : f.stride * spread;
        int runs = 0, failed = 0, changed = 0;
        const bool opened = forEachGlyphOutline(f.path, 1 << 30, [&](int gid, FT_Outline &ft) {
            if (gid % stride != 0 || ft.n_contours == 0)
                return;
            Outline once;
            if (!fromFreeType(ft, asPoints, once))
                return;
            ++runs;
            if (improve(once, on) != 0) {
                ++failed;
                return;
            }
            Outline twice = once;
            const int st = improve(twice, on);
            if (st != 0 || !(twice == once)) {
                ++changed;
                ADD_FAILURE() << name << ": " << f.path << " glyph " << gid << ": status " << st
                              << ", " << once.n << " points, then " << twice.n;
            }
        });
        EXPECT_TRUE(opened) << f.path;
        if (wholeFonts())
            printf("%s: %s: %d glyphs, %d failed, %d changed by a second run\n", name, f.path, runs,
                   failed, changed);
    }
}

struct FixturePoint {
    int type;
    float x, y;
};

// One closed BE contour: the start, the points, the closing copy of the
// start; room for the points the corrections insert.
Outline fixture(const std::vector<FixturePoint> &pts)
{
    Outline o;
    for (size_t k = 0; k <= pts.size(); ++k) {
        const FixturePoint &p = pts[k % pts.size()];
        o.t.push_back(int16_t(k == 0 ? 12 : p.type));
        o.x.push_back(p.x);
        o.y.push_back(p.y);
    }
    o.n = int(o.t.size());
    o.t.resize(size_t(o.n + 100), 0);
    o.x.resize(o.t.size(), 0);
    o.y.resize(o.t.size(), 0);
    return o;
}

} // namespace

// Small outlines where one correction left work for another that had run
// before it.
TEST(ImproveSecondRun, CorrectionsRunTogetherLeaveTheirOwnResult)
{
    using P = ImproveParam;
    struct Case {
        const char *what;
        Outline in;
        std::vector<Switch> on;
        std::function<void(const Outline &)> also = nullptr;
    } cases[] = {
        // The extreme points correction sets the handle after (633, 398) on
        // the axis; the kink of 3 degrees against the arriving handle then
        // turned it off the axis again, and the next run set it back
        // (a joint of Amiri's glyph 415).
        {"a handle set on the axis, then a kink at its joint",
         fixture({{13, 540, 370},
                   {14, 560, 385},
                   {14, 593, 395.9f},
                   {13, 633, 398},
                   {14, 693.667f, 402},
                   {14, 715, 371},
                   {13, 697, 305},
                   {13, 591, 305}}),
         {&P::extr_pnt_correction, &P::tangent_continuity},
         [](const Outline &o) {
             EXPECT_EQ(o.y[4], 398.0f) << "the handle stays on the axis";
             EXPECT_EQ(o.y[2], 398.0f) << "the arriving handle turns onto it";
             EXPECT_EQ(o.t[3], 15);
         }},
        // The corner at x 24 lines up with the one at 16 (channel 20), the
        // start stays at 0: the curve points between follow by 5/6 and come
        // within a unit of the chord, a straight section the straight
        // sections check had already passed.
        {"a cubic that channelizing makes straight",
         fixture({{13, 0, 0},
                   {14, 9.15f, 100},
                   {14, 17.15f, 200},
                   {13, 24, 300},
                   {13, 16, 600},
                   {13, -500, 600},
                   {13, -500, 0}}),
         {&P::channelize, &P::aligned_lines},
         [](const Outline &o) {
             EXPECT_EQ(o.n, 6) << "the cubic became a line";
             EXPECT_EQ(o.x[1], 20.0f);
         }},
        // The inflections split the bowl's cubic from (790, 672) to (600,
        // 575); its short half is a straight section (an outline of
        // FreeSerif, glyph 355).
        {"an inflection split that leaves a straight half",
         fixture({{13, 1023, 0}, {13, 1023, 19}, {14, 948, 19}, {14, 920, 36}, {13, 920, 114},
                   {13, 920, 454}, {14, 920, 549}, {14, 916, 672}, {13, 790, 672}, {14, 672, 672},
                   {14, 614, 589}, {13, 600, 575}, {14, 539, 641}, {14, 451, 676}, {13, 362, 676},
                   {14, 163, 676}, {14, 35, 524}, {13, 35, 330}, {14, 35, 136}, {14, 163, -14},
                   {13, 362, -14}, {14, 561, -14}, {14, 689, 136}, {13, 689, 330}, {14, 689, 409},
                   {14, 669, 488}, {13, 621, 551}, {14, 649, 588}, {14, 696, 609}, {13, 742, 609},
                   {14, 809, 609}, {14, 817, 563}, {13, 817, 507}, {13, 817, 88}, {14, 817, 32},
                   {14, 797, 21}, {13, 743, 19}, {13, 743, 0}}),
         {&P::inflections, &P::aligned_lines}},
        // The point at (398, 583) has a zero-length outgoing handle, so its
        // tangent mark reads the curve's second handle, which the joint at
        // (303, 575) turns onto the axis for continuity: 3.8 degrees at the
        // point before, 6 after (a bowl of FreeSerif, glyph 2726).
        {"a handle turned for continuity that a tangent mark reads",
         fixture({{13, 290.5f, 400},
                   {13, 429, 400},
                   {13, 429, 533},
                   {14, 429, 563},
                   {14, 423, 583},
                   {13, 398, 583},
                   {14, 398, 583},
                   {14, 322, 578},
                   {13, 303, 575},
                   {14, 297.79f, 575},
                   {14, 292.58f, 572.5f},
                   {13, 290.5f, 567.5f}}),
         {&P::start_point_correction, &P::tangent_continuity},
         [](const Outline &o) {
             EXPECT_EQ(o.y[7], 575.0f) << "the arriving handle turns onto the axis";
             EXPECT_EQ(o.t[5], 13) << "a corner once the handle is turned";
         }},
        // The joint at (465, 288) leaves along the axis, so continuity turns
        // the arriving handle onto it, and the cubic before it turns both
        // ways (FreeSerif, glyph 3166).
        {"a handle turned for continuity that makes an inflection",
         fixture({{13, 108, 24},
                   {14, 177, 63},
                   {14, 359, 280},
                   {13, 465, 288},
                   {14, 481, 288},
                   {14, 530, 288},
                   {13, 572, 227},
                   {13, 572, 24}}),
         {&P::inflections, &P::tangent_continuity},
         [](const Outline &o) { EXPECT_EQ(o.n, 12) << "the cubic is split"; }},
        // The joint at (359, 54) is walked first, while its curve to (394,
        // 236) still bends against the one before it; the joint there then
        // turns the curve's second handle onto the axis, and the two bend
        // together (FreeSerif, glyph 2904).
        {"a joint that a later turn makes bend together",
         fixture({{13, 388, 14},
                   {14, 388, 24},
                   {14, 363, 20},
                   {13, 359, 54},
                   {14, 359, 61},
                   {14, 391, 223},
                   {13, 394, 236},
                   {14, 394, 244},
                   {14, 396, 252},
                   {13, 406, 252},
                   {13, 406, 14}}),
         {&P::tangent_continuity},
         [](const Outline &o) {
             EXPECT_EQ(o.x[5], 394.0f) << "the handle before (394, 236) on the axis";
             EXPECT_EQ(o.x[2], 359.0f) << "the handle before (359, 54) on the axis";
             EXPECT_EQ(o.t[3], 15);
         }},
        // The start (0, 0) is smooth, the point before it within a unit:
        // the double points take the pair for the contour's end, and the
        // start points then turn the contour to the corner at (200, 100).
        {"a double across a start that is turned",
         fixture({{13, 0, 0},
                   {14, 50, 50},
                   {14, 150, 100},
                   {13, 200, 100},
                   {13, 200, 300},
                   {13, -100, 300},
                   {13, -0.7f, -0.7f}}),
         {&P::double_points, &P::start_point_correction},
         [](const Outline &o) {
             EXPECT_EQ(o.n, 7) << "the old start is gone";
             EXPECT_EQ(o.x[3], -0.7f);
             EXPECT_EQ(o.t[4], 14);
         }},
        // An exact double of a point on a straight line hides the line from
        // the aligned lines check, which runs before the double points.
        {"a point doubled on a straight line",
         fixture({{13, 0, 0},
                   {13, 500, 0.5f},
                   {13, 500, 0.5f},
                   {13, 1000, 0},
                   {13, 1000, 1000},
                   {13, 0, 1000}}),
         {&P::aligned_lines, &P::double_points},
         [](const Outline &o) { EXPECT_EQ(o.n, 5) << "a square"; }},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        Outline once = c.in;
        ASSERT_EQ(improve(once, c.on), 0);
        EXPECT_FALSE(once == c.in) << "the first run corrects";
        Outline twice = once;
        ASSERT_EQ(improve(twice, c.on), 0);
        EXPECT_TRUE(twice == once) << once.n << " points, then " << twice.n;
        if (c.also)
            c.also(once);

    }
}

namespace {

// Glyph gid of a font as BE points with room for insertions; n 0 when the
// font or glyph is missing.
Outline glyphOutline(const char *path, int gid, bool asPoints = false)
{
    Outline o;
    forEachGlyphOutline(path, 1 << 30, [&](int g, FT_Outline &ft) {
        if (g == gid && ft.n_contours != 0 && !fromFreeType(ft, asPoints, o))
            o.n = 0;
    });
    return o;
}

} // namespace

// Glyphs where one correction left work for a second run, with every
// correction on or with the pair named.
TEST(ImproveSecondRun, GlyphsThatOnceChangedAgain)
{
    using P = ImproveParam;
    const std::vector<Switch> all = {
        &P::extr_pnt_correction, &P::tiny_contours,   &P::aligned_lines,
        &P::double_points,       &P::double_contours, &P::channelize,
        &P::inflections,         &P::fit_conic,       &P::sequence_of_contours,
        &P::overlaps,            &P::open_contours,   &P::start_point_correction,
        &P::single_tangent_points, &P::tangent_continuity};
    const char *amiri = kFonts[3].path, *dejavu = kFonts[0].path, *serif = kFonts[2].path,
               *uming = kFonts[5].path;
    const std::vector<Switch> lines = {&P::channelize, &P::aligned_lines},
                              extremes = {&P::extr_pnt_correction, &P::tangent_continuity},
                              chan = {&P::channelize},
                              chanStarts = {&P::channelize, &P::start_point_correction};
    const struct {
        const char *what;
        const char *path;
        int gid;
        const std::vector<Switch> &on;
        bool asPoints = false;
    } cases[] = {
        // Channelizing held points at a fold that the aligned lines and
        // double points then removed.
        {"a fold held by points removed later", amiri, 225, all},
        {"channels within reach of each other", dejavu, 2001, all},
        {"a point doubled on a line", dejavu, 508, all},
        {"an inflection split with a straight half", serif, 355, all},
        {"a handle turned for continuity near an axis", dejavu, 1680, all},
        {"an extreme inserted after the start points", amiri, 837, all},
        {"a cubic made straight by channelizing", amiri, 20, all},
        {"channelizing with aligned lines", amiri, 1499, lines},
        {"channelizing with aligned lines", serif, 226, lines},
        {"extreme points with tangent continuity", amiri, 678, extremes},
        {"a joint that a later turn makes bend together", serif, 2899, extremes},
        // Tangent continuity turned the handles of a cubic onto its chord
        // after the straight sections had run.
        {"a cubic made straight by tangent continuity", serif, 7692, all},
        {"a handle turned beside a zero-length handle", serif, 2726, all},
        {"a handle turned into an inflection", serif, 3166, all},
        {"a handle turned into an inflection", serif, 2687, all},
        // Crossing contours whose order the points sampled along them tell:
        // the start points turn them to other samples.
        {"crossing contours turned to other starts", amiri, 2676, all},
        {"crossing contours turned to other starts", amiri, 3650, all},
        // Channelizing meets the points in another order once the contours
        // are put in order (7979) or turned to other starts (5037), and
        // groups their values otherwise.
        {"channels of contours put in order", serif, 7979, all},
        {"channels of contours turned to other starts", serif, 5037, all},
        // Channelizing them again moves points that tangent marks were set
        // by.
        {"tangent marks beside points channelized again", serif, 7948, chanStarts},
        {"tangent marks beside points channelized again", serif, 9122, all},
        {"points channelized again onto each other", serif, 5773, all},
        {"a joint kinked by channelizing again", serif, 9127, all},
        {"lines left aligned by channelizing again", serif, 9364, all},
        // Handles turned for continuity, after which channelizing again
        // levels the points otherwise.
        {"curves channelized again after handles turned", uming, 21000, all},
        // Tangent continuity made a cubic straight; the straight sections and
        // channelizing that follow it left work for the aligned lines, double
        // points or tangent continuity (the font's own points).
        {"steps left after a cubic made straight", dejavu, 97, all, true},
        {"steps left after a cubic made straight", dejavu, 3270, all, true},
        // Pairs completed at the start points make cubics of single controls;
        // channelizing after a section among them is made straight moves a
        // curve point off the level of a near-axis handle (1400), which
        // tangent marks beside it read (513).
        {"extreme points left by channelizing again", dejavu, 1400, all, true},
        {"extreme points left by channelizing again", dejavu, 513, all, true},
        // The pairs completed at the start points are points channelizing
        // had not met.
        {"points paired after channelizing", dejavu, 3843, all, true},
        // Tangent marks set anew turn a contour to another start: its old
        // start is a joint that tangent continuity passed.
        {"a start turned after tangent continuity", amiri, 6001, all, true},
        // A point the line steps remove after channelizing went again had
        // held channelizing where a run on the result levels it.
        {"a point removed after channelizing again", amiri, 4571, all, true},
        {"a point removed after channelizing again", uming, 7246, all, true},
        {"a point removed after channelizing again", uming, 16661, all, true},
        // Points within the double points' reach across a contour's start,
        // which the start points then turn to a corner: the first (5016)
        // or a later judging (27) of the starts.
        {"a double across a start turned later", uming, 5016, all, true},
        {"a double across a start turned later", amiri, 27, all, true},
        // Channels that no one value reaches, left within the tolerance of
        // each other; a run whose one value would make two contours touch.
        {"channels out of one reach", serif, 9295, chan},
        {"channels that would make contours touch", serif, 1591, chan},
        // A group pushed apart within reach of a value beside its run; a
        // group within reach of points held at a fold that a run on the
        // result frees.
        {"a group pushed next to its neighbour", serif, 5241, chan},
        {"a group next to held points", serif, 9357, chan},
        // A start that its channel took between a group of its own contour
        // and a channel of another contour, within reach of both.
        {"a start left between two channels", serif, 9397, chan},
        {"a point left between two channels", serif, 9215, chan},
        // A run whose middle one value reaches with either end, not both.
        {"a run settled in three groups", serif, 9151, chan},
        // Points held at a fold that the kernel's values made, which a run
        // on the result frees and joins with the groups beside them, farther
        // than the tolerance from where those came.
        {"held points a run on the result joins", serif, 7986, chan},
        {"held points a run on the result joins", serif, 9180, chan},
        {"held points a run on the result joins", uming, 1700, chan},
        {"held points a run on the result joins", uming, 26800, chanStarts},
        // A run whose two groups, pushed apart, fold a contour (8250) or
        // come within reach of held points (2650), where either group left
        // on the value it has does not.
        {"groups pushed apart from one left as it is", uming, 8250, chan},
        {"groups pushed apart from one left as it is", uming, 2650, chan},
        // A run of three groups whose values, pushed apart towards their
        // means or with one left as it is, fold a contour or take a curve
        // point too far; at the top of their reaches they do not.
        {"groups pushed to the top of their reaches", uming, 27050, chan},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", glyph " + std::to_string(c.gid));
        Outline once = glyphOutline(c.path, c.gid, c.asPoints);
        ASSERT_GT(once.n, 0);
        ASSERT_EQ(improve(once, c.on), 0);
        Outline twice = once;
        ASSERT_EQ(improve(twice, c.on), 0);
        EXPECT_TRUE(twice == once) << once.n << " points, then " << twice.n;
    }
}

TEST(ImproveSecondRun, CorrectionsLeaveTheirOwnResult)
{
    using P = ImproveParam;
    const struct {
        const char *name;
        std::vector<Switch> on;
    } checks[] = {
        {"extreme points", {&P::extr_pnt_correction}},
        {"tiny contours", {&P::tiny_contours}},
        // Straight sections and aligned points.
        {"aligned lines", {&P::aligned_lines}},
        {"double points", {&P::double_points}},
        {"identical contours", {&P::double_contours}},
        {"inflections", {&P::inflections}},
        {"conic fit", {&P::fit_conic}},
        {"contour order", {&P::sequence_of_contours}},
        {"overlaps", {&P::overlaps}},
        {"open contours", {&P::open_contours}},
        {"start points", {&P::start_point_correction}},
        {"single tangent points", {&P::single_tangent_points}},
        {"tangent continuity", {&P::tangent_continuity}},
        // The open-contour check once rounded every point, and tangent
        // continuity left new fractions to round.
        {"open contours and tangent continuity", {&P::open_contours, &P::tangent_continuity}},
        {"aligned lines and open contours", {&P::aligned_lines, &P::open_contours}},
    };
    for (const auto &c : checks)
        runTwice(c.on, c.name, 3);
}

// Corrections that disturbed each other, and every correction at once, on
// the sampled glyphs. On whole fonts of DejaVuSans, DejaVuSans-Bold,
// FreeSerif, Amiri, Lohit and uming (every 50th) no glyph changes (December
// 2026, Release): channelizing and aligned lines, extreme points and tangent
// continuity, all at once; and none all at once as the fonts' own points,
// every glyph of each (whole fonts only).
TEST(ImproveSecondRun, CorrectionsRunTogetherOnRealGlyphs)
{
    using P = ImproveParam;
    runTwice({&P::channelize, &P::aligned_lines}, "channelize and aligned lines", 2);
    runTwice({&P::extr_pnt_correction, &P::tangent_continuity}, "extreme points and tangent continuity", 2);
    runTwice({&P::extr_pnt_correction, &P::tiny_contours, &P::aligned_lines, &P::double_points,
              &P::double_contours, &P::channelize, &P::inflections, &P::fit_conic,
              &P::sequence_of_contours, &P::overlaps, &P::open_contours,
              &P::start_point_correction, &P::single_tangent_points, &P::tangent_continuity},
             "all", 2);
    if (wholeFonts()) {
        std::vector<FontSample> everyGlyph(std::begin(kFonts), std::end(kFonts));
        for (FontSample &f : everyGlyph)
            f.wholeStride = 1;
        runTwice({&P::extr_pnt_correction, &P::tiny_contours, &P::aligned_lines, &P::double_points,
                  &P::double_contours, &P::channelize, &P::inflections, &P::fit_conic,
                  &P::sequence_of_contours, &P::overlaps, &P::open_contours,
                  &P::start_point_correction, &P::single_tangent_points, &P::tangent_continuity},
                 "all, own points", 1, everyGlyph, true);
    }
}

// Channelizing alone, and with the start points. On whole fonts of
// DejaVuSans, DejaVuSans-Bold, FreeSerif, Amiri, Lohit and uming (every
// 50th) no glyph changes (December 2026, Release).
TEST(ImproveSecondRun, ChannelizingLeavesItsOwnResult)
{
    using P = ImproveParam;
    runTwice({&P::channelize}, "channelize", 1);
    runTwice({&P::channelize, &P::start_point_correction}, "channelize and start points", 1);
}

