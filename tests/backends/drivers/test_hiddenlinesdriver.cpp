// The hidden-lines back-end on small records of every format and on bad
// input, the core driver's limits, and samples of real fonts measured from
// outside (fontTools, shapely, fontforge).
#include "hiddenlinesdriver.h"
#include "hlrecordglyphs.h"
#include "rwbcontours.h"
#include "rwbheader.h"
#include "rwbselect.h"
#include "testpaths.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Pts {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    // A closed polygon: start, corners, the start repeated.
    Pts &poly(std::initializer_list<std::pair<float, float>> c)
    {
        bool first = true;
        for (const auto &p : c) {
            t.push_back(first ? 12 : 13);
            x.push_back(p.first);
            y.push_back(p.second);
            first = false;
        }
        t.push_back(13);
        x.push_back(c.begin()->first);
        y.push_back(c.begin()->second);
        return *this;
    }
    // Counter-clockwise when ccw, else clockwise.
    Pts &rect(float x0, float y0, float x1, float y1, bool ccw = true)
    {
        return ccw ? poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) : poly({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
    }
    Pts &add(int type, float px, float py)
    {
        t.push_back(int16_t(type));
        x.push_back(px);
        y.push_back(py);
        return *this;
    }
};

HlRecord record(int format, const Pts &p, int unit = 15000)
{
    return hlRecordOf(format, unit, p.t, p.x, p.y);
}

// The record's contours as (first, last) point ranges, from 0.
std::vector<std::pair<int, int>> contoursOf(const RwbCharacter *r)
{
    std::vector<std::pair<int, int>> c;
    for (int i = 0; i < rwb_get_point_count(r); ++i)
        if (r->types[i] == 12 || c.empty())
            c.push_back({i, i});
        else
            c.back().second = i;
    return c;
}

// Signed area of the polygon through a contour's points.
double area(const RwbCharacter *r, std::pair<int, int> c)
{
    double a = 0;
    for (int i = c.first; i < c.second; ++i)
        a += double(r->x[i]) * r->y[i + 1] - double(r->x[i + 1]) * r->y[i];
    return a / 2;
}

double totalArea(const RwbCharacter *r)
{
    double a = 0;
    for (const auto &c : contoursOf(r))
        a += area(r, c);
    return a;
}

void selectContours(RwbCharacter *r, std::initializer_list<int> chosen)
{
    std::vector<int32_t> flags(size_t(rwb_get_point_capacity(r)), 0);
    for (int c : chosen)
        flags[size_t(c)] = 1;
    rwb_set_selection(r, flags.data(), RWB_SELECT_CONTOURS);
}

} // namespace

// Union of polygons in every format, the contour order of the input
// varied: the result's area, its number of contours, and (QQ) outer
// contours clockwise, holes counter-clockwise.
TEST(HiddenLines, UnionOfPolygonsInEveryFormat)
{
    struct Case {
        const char *name;
        Pts p;
        double area;
        int contours;
    } cases[] = {
        {"two overlapping squares", Pts().rect(0, 0, 6000, 6000).rect(3000, 3000, 9000, 9000), 6.3e7, 1},
        {"a square alone", Pts().rect(0, 0, 6000, 6000), 3.6e7, 1},
        {"apart", Pts().rect(0, 0, 2000, 2000).rect(5000, 0, 7000, 2000), 8e6, 2},
        {"barred O, bar last",
         Pts().rect(0, 0, 10000, 10000).rect(2000, 2000, 8000, 8000, false).rect(1000, 4500, 9000, 5500), 7e7, 3},
        {"barred O, bar first",
         Pts().rect(1000, 4500, 9000, 5500).rect(0, 0, 10000, 10000).rect(2000, 2000, 8000, 8000, false), 7e7, 3},
        {"barred O, bar first, hole first",
         Pts().rect(1000, 4500, 9000, 5500).rect(2000, 2000, 8000, 8000, false).rect(0, 0, 10000, 10000), 7e7, 3},
        {"an O with a doubled dot below",
         Pts().rect(0, 0, 10000, 10000).rect(2000, 2000, 8000, 8000, false).rect(4000, -3000, 6000, -1000)
             .rect(4000, -3000, 6000, -1000),
         6.8e7, 3},
        {"an arrow's shaft and stem sharing their bottom line",
         Pts().poly({{872, 302}, {278, 896}, {872, 1490}}).rect(690, 788, 2488, 1004).rect(2278, 788, 2494, 2048),
         928692, 1},
        {"a dot and its reversed twin cancel",
         Pts().rect(0, 0, 3000, 3000).rect(0, 0, 3000, 3000, false).rect(5000, 0, 6000, 1000), 1e6, 1},
        {"a dot twice", Pts().rect(0, 0, 3000, 3000).rect(0, 0, 3000, 3000).rect(5000, 0, 6000, 1000), 1e7, 2},
    };
    for (const Case &c : cases)
        for (int format : {RWB_FORMAT_ZR, RWB_FORMAT_BE, RWB_FORMAT_QQ})
            for (int unit : {15000, 2048}) {
            SCOPED_TRACE(std::string(c.name) + " format " + std::to_string(format) + " unit " + std::to_string(unit));
            HlRecord r = record(format, c.p, unit);
            testing::internal::CaptureStdout();
            const int st = rwb_hidden_lines(r.get(), 3);
            testing::internal::GetCapturedStdout();
            ASSERT_EQ(st, 0);
            const auto cs = contoursOf(r.get());
            EXPECT_EQ(int(cs.size()), c.contours);
            EXPECT_NEAR(std::fabs(totalArea(r.get())), c.area, 1e-3 * c.area);
            // No spikes: a contour never turns back on itself.
            for (const auto &k : cs)
                for (int i = k.first + 1; i < k.second; ++i)
                    EXPECT_FALSE(std::fabs(r->x[i - 1] - r->x[i + 1]) < 0.01f && std::fabs(r->y[i - 1] - r->y[i + 1]) < 0.01f)
                        << "spike at " << r->x[i] << ", " << r->y[i];
            if (format == RWB_FORMAT_QQ) {
                std::vector<int16_t> table(1000);
                int n = rwb_get_point_count(r.get()), cap = 1000, s = 0;
                fkhzr_(r->types, r->x, r->y, &n, table.data(), &cap, &s);
                for (int k = 1;; ++k) {
                    int sense = 0, nesting = 0, first = 0, last = 0, found = 0;
                    zr4poi(table.data(), &k, &sense, &nesting, &first, &last, &found);
                    if (found != 0)
                        break;
                    EXPECT_EQ(sense, nesting % 2 ? 1 : -1) << "contour " << k;
                }
            }
            }
}

// The selected contours are combined and put first; an unselected one
// follows as it was, and a selected one that meets nothing keeps its shape.
TEST(HiddenLines, UnselectedContoursFollowUnchanged)
{
    const Pts p = Pts().rect(0, 0, 6000, 6000).rect(9000, 0, 12000, 3000).rect(3000, 3000, 9000, 9000);
    for (int format : {RWB_FORMAT_ZR, RWB_FORMAT_BE, RWB_FORMAT_QQ}) {
        SCOPED_TRACE(format);
        HlRecord r = record(format, p);
        selectContours(r.get(), {0, 2});
        testing::internal::CaptureStdout();
        ASSERT_EQ(rwb_hidden_lines(r.get(), 3), 0);
        testing::internal::GetCapturedStdout();
        const auto cs = contoursOf(r.get());
        ASSERT_EQ(cs.size(), 2u);
        EXPECT_NEAR(std::fabs(area(r.get(), cs[0])), 6.3e7, 1e3);
        // The unselected square, point for point.
        ASSERT_EQ(cs[1].second - cs[1].first, 4);
        for (int k = 0; k <= 4; ++k) {
            EXPECT_EQ(r->x[cs[1].first + k], p.x[size_t(5 + k)]);
            EXPECT_EQ(r->y[cs[1].first + k], p.y[size_t(5 + k)]);
        }
    }
}

// Intersection and both differences of two overlapping squares.
TEST(HiddenLines, EveryOperation)
{
    const Pts p = Pts().rect(0, 0, 6000, 6000).rect(3000, 2000, 9000, 8000);
    const double want[] = {3000.0 * 4000, 3.6e7 - 1.2e7, 3.6e7 - 1.2e7, 3.6e7 * 2 - 1.2e7};
    for (int format : {RWB_FORMAT_ZR, RWB_FORMAT_BE, RWB_FORMAT_QQ})
        for (long mode = 0; mode <= 3; ++mode) {
            SCOPED_TRACE(std::to_string(format) + " mode " + std::to_string(mode));
            HlRecord r = record(format, p);
            testing::internal::CaptureStdout();
            ASSERT_EQ(rwb_hidden_lines(r.get(), mode), 0);
            testing::internal::GetCapturedStdout();
            EXPECT_NEAR(std::fabs(totalArea(r.get())), want[mode], 1e3);
            if (mode == 1 || mode == 2) {
                // What is left lies on the side of the operand kept.
                float x0 = 1e9f, x1 = -1e9f;
                for (int i = 0; i < rwb_get_point_count(r.get()); ++i) {
                    x0 = std::min(x0, r->x[i]);
                    x1 = std::max(x1, r->x[i]);
                }
                EXPECT_EQ(mode == 1 ? x0 : x1, mode == 1 ? 0.0f : 9000.0f);
                EXPECT_EQ(mode == 1 ? x1 : x0, mode == 1 ? 6000.0f : 3000.0f);
            }
        }
}

// A BE outline comes back with its smooth joins as tangent points (15);
// a QQ one prints each point of its cubic form once.
TEST(HiddenLines, TangentPointsAndTheQqListing)
{
    // A circle of four cubics and a square across it.
    const float k = 0.5523f * 3000;
    Pts p;
    p.add(12, 3000, 0).add(14, 3000 + k, 0).add(14, 6000, 3000 - k).add(13, 6000, 3000);
    p.add(14, 6000, 3000 + k).add(14, 3000 + k, 6000).add(13, 3000, 6000);
    p.add(14, 3000 - k, 6000).add(14, 0, 3000 + k).add(13, 0, 3000);
    p.add(14, 0, 3000 - k).add(14, 3000 - k, 0).add(13, 3000, 0);
    p.rect(4000, 2000, 8000, 4000);
    HlRecord be = record(RWB_FORMAT_BE, p);
    testing::internal::CaptureStdout();
    ASSERT_EQ(rwb_hidden_lines(be.get(), 3), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    int smooth = 0;
    for (int i = 0; i < rwb_get_point_count(be.get()); ++i)
        smooth += be->types[i] == 15;
    EXPECT_GE(smooth, 2);

    Pts q;
    q.add(12, 0, 0).add(14, 3000, 6000).add(13, 6000, 0).add(13, 0, 0).rect(2000, -2000, 4000, 1000);
    HlRecord qq = record(RWB_FORMAT_QQ, q);
    testing::internal::CaptureStdout();
    ASSERT_EQ(rwb_hidden_lines(qq.get(), 3), 0);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.rfind("bezier nach hl 0: k 12 x ", 0), 0u) << said;
    int lines = 0;
    for (char c : said)
        lines += c == '\n';
    EXPECT_GT(lines, 8);
    for (int i = 0; i < lines; ++i)
        EXPECT_NE(said.find("bezier nach hl " + std::to_string(i) + ": k "), std::string::npos) << i;
}

// A contour that crosses itself fills its region by the non-zero rule (a
// P whose bowl runs across its stem, a figure eight), the union is that of
// every contour's own region, in every format, and loops that touch come
// out as contours of their own.
TEST(HiddenLines, SelfCrossingContours)
{
    struct Case {
        const char *name;
        Pts p;
        double area;
    } cases[] = {
        {"P with its bowl across the stem",
         Pts().poly({{248, 0}, {248, 2048}, {1200, 2048}, {1200, 748}, {448, 748}, {448, 968}, {1000, 968},
                     {1000, 1828}, {496, 1828}, {496, 0}}),
         989664},
        {"figure eight", Pts().poly({{0, 0}, {4000, 4000}, {4000, 0}, {0, 3000}}), 7142857},
        {"a figure eight over a square",
         Pts().poly({{0, 0}, {4000, 4000}, {4000, 0}, {0, 3000}}).rect(-1000, 1500, 5000, 2500), 9916667},
    };
    for (const Case &c : cases)
        for (int format : {RWB_FORMAT_ZR, RWB_FORMAT_BE, RWB_FORMAT_QQ}) {
            SCOPED_TRACE(std::string(c.name) + " format " + std::to_string(format));
            HlRecord r = record(format, c.p, 2048);
            testing::internal::CaptureStdout();
            ASSERT_EQ(rwb_hidden_lines(r.get(), 3), 0);
            testing::internal::GetCapturedStdout();
            // Contours that touch only: the sum of their areas by sense.
            double a = 0;
            for (const auto &k : contoursOf(r.get())) {
                a += area(r.get(), k);
                // Loops that touch are contours of their own: no contour
                // runs through one point twice.
                for (int i = k.first; i < k.second; ++i)
                    for (int j = i + 1; j < k.second; ++j)
                        EXPECT_FALSE(r->x[i] == r->x[j] && r->y[i] == r->y[j]) << r->x[i] << ", " << r->y[i];
            }
            EXPECT_NEAR(std::fabs(a), c.area, 2e-3 * c.area);
        }
}

// The driver refuses more points than the core holds and leaves the arrays
// as they were.
TEST(HiddenLines, DriverRefusesMoreThan10000Points)
{
    const int n = 10001;
    std::vector<int16_t> t(size_t(n), 13);
    std::vector<float> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        x[size_t(i)] = float(i % 100);
        y[size_t(i)] = float(i / 100);
    }
    t[0] = 12;
    const std::vector<int16_t> t0 = t;
    const std::vector<float> x0 = x, y0 = y;
    std::vector<float> w(30000);
    float header[100] = {};
    header[7] = float(n);
    for (int mode : {1, 2}) {
        const int step = 1, word = 3;
        int st = -1;
        hl_run(&mode, &step, &word, t.data(), x.data(), y.data(), w.data(), w.data(), w.data(), header, &st);
        EXPECT_EQ(st, 1) << mode;
        EXPECT_EQ(header[7], float(n));
        EXPECT_EQ(t, t0);
        EXPECT_EQ(x, x0);
        EXPECT_EQ(y, y0);
    }
}

// Bad input: each case's status, and the record as it was whenever that is
// not 0; an open or one-point contour stays as it is, behind the result;
// never a crash or a hang.
TEST(HiddenLines, BadInputGivesStatusesAndLeavesTheRecord)
{
    // A curve sampled into more points than the core holds: the BE
    // conversion gives the core over 10000 ZR points.
    Pts wavy;
    wavy.add(12, 0, 0);
    for (int k = 0; k < 2600; ++k) {
        const float x0 = float(4 * k);
        wavy.add(14, x0 + 1, 3000).add(14, x0 + 3, -3000).add(13, x0 + 4, 0);
    }
    wavy.add(13, 10400, -5000).add(13, 0, -5000).add(13, 0, 0);
    wavy.rect(5000, -6000, 6000, 6000);
    Pts many;
    for (int c = 0; c < 2100; ++c)
        many.rect(float(10 * c), 0, float(10 * c + 5), 5);
    // Nested deeper than the core follows (30), with a bar across them all.
    Pts deep;
    for (int c = 0; c < 32; ++c)
        deep.rect(float(100 * c), float(100 * c), float(10000 - 100 * c), float(10000 - 100 * c), c % 2 == 0);
    deep.rect(-500, 4900, 10500, 5100);
    struct Case {
        const char *name;
        int format, unit;
        Pts p;
        long mode;
        int status;
        int odd = 0; // the points of a first contour left as it is, behind the result
    } cases[] = {
        {"no points", RWB_FORMAT_QQ, 2048, Pts(), 3, 0},
        {"a one-point contour", RWB_FORMAT_ZR, 1000, Pts().add(12, 5, 5), 3, 0, 1},
        {"a one-point contour beside two squares", RWB_FORMAT_BE, 1000,
         Pts().add(12, 5, 5).rect(100, 100, 300, 300).rect(200, 200, 400, 400), 3, 0, 1},
        {"an open contour, BE", RWB_FORMAT_BE, 1000,
         Pts().add(12, 0, 0).add(13, 500, 0).add(13, 500, 500).rect(100, 100, 300, 300).rect(200, 200, 400, 400), 3,
         0, 3},
        {"an open contour, ZR", RWB_FORMAT_ZR, 1000,
         Pts().add(12, 0, 0).add(13, 500, 0).add(13, 500, 500).rect(100, 100, 300, 300).rect(200, 200, 400, 400), 3,
         0, 3},
        {"an open contour, QQ", RWB_FORMAT_QQ, 1000,
         Pts().add(12, 0, 0).add(14, 500, 0).add(13, 500, 500).add(13, 0, 500).rect(100, 100, 300, 300)
             .rect(200, 200, 400, 400),
         3, 0, 4},
        {"over 10000 selected ZR points", RWB_FORMAT_ZR, 1000, many, 3, 1},
        {"over 10000 points after the BE conversion", RWB_FORMAT_BE, 1000, wavy, 3, 1},
        {"nesting too deep for the core, BE", RWB_FORMAT_BE, 1000, deep, 3, 1},
        {"nesting too deep for the core, QQ", RWB_FORMAT_QQ, 1000, deep, 3, 1},
        {"a figure eight of equal loops, BE", RWB_FORMAT_BE, 1000,
         Pts().poly({{0, 0}, {4000, 4000}, {4000, 0}, {0, 4000}}).rect(-1000, 1500, 5000, 2500), 3, 1},
        {"format 5", RWB_FORMAT_BITMAP, 1000, Pts().rect(0, 0, 10, 10), 3, RWB_BAD_CONVERSION},
        {"no format", RWB_FORMAT_UNSET, 1000, Pts().rect(0, 0, 10, 10), 3, RWB_BAD_CONVERSION},
        {"mode 4", RWB_FORMAT_ZR, 1000, Pts().rect(0, 0, 10, 10), 4, RWB_BAD_ARGUMENT},
        {"mode -1", RWB_FORMAT_QQ, 1000, Pts().rect(0, 0, 10, 10), -1, RWB_BAD_ARGUMENT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HlRecord r = record(c.format, c.p, c.unit);
        const int n = rwb_get_point_count(r.get());
        const std::vector<int16_t> t0(r->types, r->types + n);
        const std::vector<float> x0(r->x, r->x + n), y0(r->y, r->y + n);
        testing::internal::CaptureStdout();
        const int st = rwb_hidden_lines(r.get(), c.mode);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(st, c.status);
        if (c.odd > 0) {
            const int m = rwb_get_point_count(r.get());
            ASSERT_GE(m, c.odd);
            EXPECT_EQ(std::vector<int16_t>(r->types + m - c.odd, r->types + m),
                      std::vector<int16_t>(t0.begin(), t0.begin() + c.odd));
            EXPECT_EQ(std::vector<float>(r->x + m - c.odd, r->x + m), std::vector<float>(x0.begin(), x0.begin() + c.odd));
        }
        if (st != 0) {
            ASSERT_EQ(rwb_get_point_count(r.get()), n);
            EXPECT_EQ(std::vector<int16_t>(r->types, r->types + n), t0);
            EXPECT_EQ(std::vector<float>(r->x, r->x + n), x0);
            EXPECT_EQ(std::vector<float>(r->y, r->y + n), y0);
        }
    }
    EXPECT_EQ(rwb_hidden_lines(nullptr, 3), RWB_NO_RECORD);
}

// A unit size of 0 or below counts as 15000: the same result as 15000.
TEST(HiddenLines, UnitSizeZeroOrBelowCountsAsTheBody)
{
    const Pts p = Pts().rect(0, 0, 600, 600).rect(300, 300, 900, 900);
    for (int format : {RWB_FORMAT_ZR, RWB_FORMAT_BE, RWB_FORMAT_QQ}) {
        HlRecord body = record(format, p, 15000);
        testing::internal::CaptureStdout();
        ASSERT_EQ(rwb_hidden_lines(body.get(), 3), 0);
        for (int unit : {0, -5}) {
            HlRecord r = record(format, p, 1000);
            rwb_set_unit(r.get(), unit);
            EXPECT_EQ(rwb_hidden_lines(r.get(), 3), 0);
            EXPECT_TRUE(hlSamePoints(r.get(), body.get())) << format << " unit " << unit;
        }
        testing::internal::GetCapturedStdout();
    }
}

// The result and the unselected points must fit the record: 106 and the
// record unchanged when they do not, here a star of two squares (17 points
// from 10) beside a contour that fills the rest of the capacity.
TEST(HiddenLines, ResultBeyondTheCapacityGives106)
{
    const Pts star = Pts().rect(-1000, -1000, 1000, 1000).poly({{0, -1414}, {1414, 0}, {0, 1414}, {-1414, 0}});
    HlRecord probe = record(RWB_FORMAT_ZR, star);
    const int capacity = rwb_get_point_capacity(probe.get());
    ASSERT_EQ(rwb_hidden_lines(probe.get(), 3), 0);
    ASSERT_GT(rwb_get_point_count(probe.get()), star.t.size());
    Pts p = star;
    const int rest = capacity - int(star.t.size());
    p.add(12, 5000, 0);
    for (int i = 1; i < rest - 1; ++i)
        p.add(13, 5000 + float(i), float(i % 2));
    p.add(13, 5000, 0);
    HlRecord r = record(RWB_FORMAT_ZR, p);
    ASSERT_EQ(rwb_get_point_count(r.get()), capacity);
    selectContours(r.get(), {0, 1});
    HlRecord before(rwb_clone(r.get()));
    EXPECT_EQ(rwb_hidden_lines(r.get(), 3), RWB_POINT_CAPACITY);
    EXPECT_TRUE(hlSamePoints(r.get(), before.get()));
}

namespace {

const char *const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *const kSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

std::string checkerDir()
{
    return std::string(KYV_SOURCE_DIR) + "/tests/support";
}

// Runs /usr/bin/python3 on the script with the arguments; its standard
// output, empty on failure.
std::string python(const std::string &script, const std::string &args)
{
    const std::string cmd = "/usr/bin/python3 " + script + " " + args + " 2>/dev/null";
    std::string out;
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        if (pclose(pipe) != 0)
            out.clear();
    }
    return out;
}

// The value of key=value in the checker's summary line, -1 without it.
double summary(const std::string &line, const std::string &key)
{
    const size_t at = line.find(" " + key + "=");
    const size_t from = at == std::string::npos ? (line.rfind(key + "=", 0) == 0 ? 0 : std::string::npos) : at + 1;
    if (from == std::string::npos)
        return -1;
    return std::atof(line.c_str() + from + key.size() + 1);
}

} // namespace

// Every 40th glyph of FreeSerif (BE) and DejaVuSans (QQ) united: measured
// by hlunioncheck.py against fontTools' drawing and shapely's region of the
// input, fontforge's removeOverlap, and (QQ) the senses of the contours.
// The whole fonts: bench/hl_union_fonts.sh.
TEST(HiddenLinesFonts, SampledGlyphsAgainstFontToolsShapelyAndFontforge)
{
    ASSERT_EQ(system("/usr/bin/python3 -c 'import fontTools, shapely, fontforge' 2>/dev/null"), 0)
        << "python3-fonttools, python3-shapely and python3-fontforge (scripts/setup.sh)";
    for (const char *font : {kSerif, kDejaVu}) {
        SCOPED_TRACE(font);
        char path[] = "/tmp/kyv_hlunion_XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        int glyphs = 0;
        {
            std::ofstream out(path);
            out.precision(9);
            testing::internal::CaptureStdout();
            glyphs = hlRunFont(font, 40, 3, out);
            testing::internal::GetCapturedStdout();
        }
        ASSERT_GT(glyphs, 100);
        const bool quadratic = std::string(font).find(".ttf") != std::string::npos;
        const std::string said = python(checkerDir() + "/hlunioncheck.py",
                                        std::string(font) + " " + path + (quadratic ? " --sense" : "") + " --fontforge --list");
        unlink(path);
        ASSERT_FALSE(said.empty());
        const std::string line = said.substr(0, said.find('\n'));
        EXPECT_EQ(summary(line, "glyphs"), glyphs) << line;
        EXPECT_EQ(summary(line, "changed"), 0) << line;
        EXPECT_EQ(summary(line, "ff_compared"), glyphs) << line;
        EXPECT_GE(summary(line, "percent"), 99.5) << said;
        EXPECT_LE(summary(line, "ff_off"), 0.005 * glyphs) << said;
    }
}

// "O" and its copy 100 units to the right: intersection, both differences
// and union, their areas as shapely's within 0.5 %. The intersection is
// thin: both sides are flattened at 0.05 unit, as at 0.5 unit the result's
// shorter pieces lie closer to their curves than the input's.
TEST(HiddenLinesFonts, OWithItsShiftedCopyInEveryMode)
{
    const std::string script = "import sys\n"
                               "sys.path.insert(0, sys.argv[1])\n"
                               "import hlunioncheck\n"
                               "hlunioncheck.TOL = 0.05\n"
                               "from hlunioncheck import *\n"
                               "font = TTFont(sys.argv[2]); gs = font.getGlyphSet()\n"
                               "pen = FlatPen(gs); gs[font.getBestCmap()[ord('O')]].draw(pen)\n"
                               "a = region(pen.rings)[0]\n"
                               "from shapely.affinity import translate\n"
                               "b = translate(a, 100, 0)\n"
                               "want = [a.intersection(b), a.difference(b), b.difference(a), a.union(b)]\n"
                               "for line in open(sys.argv[3]):\n"
                               "    t = line.split()\n"
                               "    got = region(record_rings(t[2:], 'CFF ' in font))[0].area\n"
                               "    print(t[0], got, want[int(t[0])].area)\n";
    char spath[] = "/tmp/kyv_hlo_script_XXXXXX";
    int fd = mkstemp(spath);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, script.data(), script.size()), ssize_t(script.size()));
    close(fd);
    for (const char *font : {kSerif, kDejaVu}) {
        SCOPED_TRACE(font);
        FT_Library lib = nullptr;
        ASSERT_EQ(FT_Init_FreeType(&lib), 0);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(lib, font, 0, &face), 0);
        ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, 'O'), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
        const bool cubic = std::string(font).find(".otf") != std::string::npos;
        HlRecord o = hlGlyphRecord(face->glyph->outline, cubic, int(face->units_per_EM));
        const int unit = int(face->units_per_EM);
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
        const int n = rwb_get_point_count(o.get());
        std::vector<int16_t> t(o->types, o->types + n);
        std::vector<float> x(o->x, o->x + n), y(o->y, o->y + n);
        for (int i = 0; i < n; ++i) {
            t.push_back(o->types[i]);
            x.push_back(o->x[i] + 100);
            y.push_back(o->y[i]);
        }
        char rpath[] = "/tmp/kyv_hlo_XXXXXX";
        fd = mkstemp(rpath);
        ASSERT_GE(fd, 0);
        close(fd);
        {
            std::ofstream out(rpath);
            out.precision(9);
            for (long mode = 0; mode <= 3; ++mode) {
                HlRecord r = hlRecordOf(cubic ? RWB_FORMAT_BE : RWB_FORMAT_QQ, unit, t, x, y);
                testing::internal::CaptureStdout();
                EXPECT_EQ(rwb_hidden_lines(r.get(), mode), 0) << mode;
                testing::internal::GetCapturedStdout();
                out << mode << ' ';
                hlWritePoints(out, "R", r.get());
            }
        }
        const std::string said = python(spath, checkerDir() + " " + font + " " + rpath);
        unlink(rpath);
        ASSERT_FALSE(said.empty());
        std::istringstream lines(said);
        int mode = 0, seen = 0;
        double got = 0, want = 0;
        while (lines >> mode >> got >> want) {
            ++seen;
            EXPECT_NEAR(got, want, 0.005 * want) << "mode " << mode;
        }
        EXPECT_EQ(seen, 4) << said;
    }
    unlink(spath);
}
