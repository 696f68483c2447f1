// The contouring record entry: parameter record, body scaling, the same
// parameter giving the same result in every format (ZR, BE, QQ), baseline
// shifts, kept originals and untouched unselected contours, refusals that
// leave the record as it was, and real glyphs grown and shrunk by 20 units
// against GEOS buffers (python3-shapely).
#include "contouringdrivers.h"
#include "glyphrecords.h"
#include "hlfixtures.h"
#include "realfonts.h"
#include "rwbcharacter.h"
#include "rwbconvert.h"
#include "rwbcontourorder.h"
#include "rwbheader.h"
#include "shapelyrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Pts {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    Pts &add(int type, float px, float py)
    {
        t.push_back(int16_t(type));
        x.push_back(px);
        y.push_back(py);
        return *this;
    }
    Pts &square(float x0, float y0, float s)
    {
        return add(12, x0, y0).add(13, x0, y0 + s).add(13, x0 + s, y0 + s).add(13, x0 + s, y0)
            .add(13, x0, y0);
    }
};

const char *formatName(int f)
{
    return f == RWB_FORMAT_ZR ? "ZR" : f == RWB_FORMAT_BE ? "BE" : "QQ";
}

// A record of the points in the format asked (ZR through the conversion of
// a BE record, so its contours are as the outline library makes them).
Record record(const Pts &p, int format, int unit)
{
    Record r(rwb_new());
    rwb_set_unit(r.get(), unit);
    rwb_set_points(r.get(), int(p.t.size()), p.t.data(), p.x.data(), p.y.data());
    rwb_set_format(r.get(), format == RWB_FORMAT_QQ ? RWB_FORMAT_QQ : RWB_FORMAT_BE);
    rwb_update_header(r.get(), 0, 1);
    if (format == RWB_FORMAT_ZR)
        EXPECT_EQ(rwb_convert(r.get(), unit, RWB_FORMAT_ZR), 0);
    return r;
}

Pts pointsOf(const RwbCharacter *r)
{
    const int n = rwb_get_point_count(r);
    Pts p;
    for (int i = 0; i < n; ++i)
        p.add(r->types[i], r->x[i], r->y[i]);
    return p;
}

struct Box {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
};

// The box of each contour, in the record's order.
std::vector<Box> boxes(const Pts &p)
{
    std::vector<Box> out;
    for (size_t i = 0; i < p.t.size(); ++i) {
        if (p.t[i] == 12 || out.empty())
            out.emplace_back();
        Box &b = out.back();
        b.x0 = std::min(b.x0, p.x[i]);
        b.y0 = std::min(b.y0, p.y[i]);
        b.x1 = std::max(b.x1, p.x[i]);
        b.y1 = std::max(b.y1, p.y[i]);
    }
    return out;
}

bool same(const Pts &a, const Pts &b)
{
    return a.t == b.t && a.x == b.x && a.y == b.y;
}

CN_PARAM plain(float d1x, float d1y)
{
    CN_PARAM p = CN_PARAM::defaults();
    p.contour1x = d1x;
    p.contour1y = d1y;
    p.keep_original = 0;
    p.keep_baseline = 0;
    return p;
}

constexpr int kFormats[] = {RWB_FORMAT_ZR, RWB_FORMAT_BE, RWB_FORMAT_QQ};

} // namespace

TEST(ContouringBackend, ParameterRecordDefaultsAndFlagBits)
{
    const CN_PARAM d = CN_PARAM::defaults();
    const float lengths[] = {d.contour1x, d.contour1y, d.contour2x, d.contour2y,
                             d.contour3x, d.contour3y, d.factor_x,  d.factor_y};
    const float want[] = {300, 300, 0, 0, 0, 0, 1, 1};
    EXPECT_TRUE(std::equal(std::begin(lengths), std::end(lengths), want));
    // keep_original, remove_overlaps and keep_baseline on by default.
    EXPECT_EQ(cn_param_flags(&d), 1 | 8 | 16);
    struct Bit {
        int32_t CN_PARAM::*field;
        int bit;
    } bits[] = {{&CN_PARAM::keep_original, 1},
                {&CN_PARAM::corners_cut, 2},
                {&CN_PARAM::corners_round, 4},
                {&CN_PARAM::remove_overlaps, 8},
                {&CN_PARAM::keep_baseline, 16}};
    for (const Bit &b : bits) {
        CN_PARAM p = d;
        cn_param_set_flags(&p, b.bit);
        for (const Bit &o : bits)
            EXPECT_EQ(p.*o.field, o.bit == b.bit ? 1 : 0) << b.bit;
        EXPECT_EQ(cn_param_flags(&p), b.bit);
        // The lengths are not touched.
        EXPECT_EQ(p.contour1x, 300);
    }
}

TEST(ContouringBackend, BodyScaleTakesPointsAndTheMetricEntries)
{
    float x[] = {1, -2, 3}, y[] = {4, 5, -6}, header[17];
    for (int k = 0; k < 17; ++k)
        header[k] = float(k);
    const float f = 15;
    const int two = 2;
    cn_scale_body(&f, &two, x, y, header);
    EXPECT_EQ(x[0], 15);
    EXPECT_EQ(x[1], -30);
    EXPECT_EQ(x[2], 3); // beyond the count
    EXPECT_EQ(y[1], 75);
    for (int k = 0; k < 17; ++k)
        EXPECT_EQ(header[k], k >= 8 && k <= 15 ? 15.0f * float(k) : float(k)) << k;
}

TEST(ContouringBackend, OneParameterGivesOneResultInEveryFormat)
{
    // A 100-unit square at unit 1000 (x 15 into the body and back).
    struct Case {
        const char *name;
        CN_PARAM p;
        Box want; // box of the single result contour
    } cases[] = {
        {"outward", plain(20, 20), {-20, -20, 120, 120}},
        {"inward", plain(-20, -20), {20, 20, 80, 80}},
        // A horizontal distance of 0 works outward, as on ZR outlines.
        {"vertical only", plain(0, 20), {0, -20, 100, 120}},
        {"unequal", plain(10, 30), {-10, -30, 110, 130}},
    };
    CN_PARAM gap = plain(0, 0);
    gap.contour2x = gap.contour2y = 20;
    // The first contour unused, the second used: its offset only.
    Case second{"first unused, second used", gap, {-20, -20, 120, 120}};
    Pts sq;
    sq.square(0, 0, 100);
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back(second);
    for (const Case &c : all)
        for (int f : kFormats) {
            SCOPED_TRACE(std::string(c.name) + " " + formatName(f));
            Record r = record(sq, f, 1000);
            const int flag = 1;
            ASSERT_EQ(rwb_contouring(r.get(), 1000, &c.p, &flag), 0);
            const Pts out = pointsOf(r.get());
            const std::vector<Box> b = boxes(out);
            ASSERT_EQ(b.size(), 1u);
            EXPECT_NEAR(b[0].x0, c.want.x0, 0.1);
            EXPECT_NEAR(b[0].y0, c.want.y0, 0.1);
            EXPECT_NEAR(b[0].x1, c.want.x1, 0.1);
            EXPECT_NEAR(b[0].y1, c.want.y1, 0.1);
            if (f == RWB_FORMAT_BE)
                for (float v : out.x) // whole numbers in the body
                    EXPECT_NEAR(v * 15, std::round(v * 15), 1e-3) << v;
        }
}

TEST(ContouringBackend, BaselineShifts)
{
    // Lowest y of the result's box and of the kept original.
    struct Case {
        const char *name;
        float d;
        int keep;
        float zrLow, beLow; // lowest y of the whole result
    } cases[] = {
        {"outward", 20, 0, 0, 0},
        {"outward with original", 20, 1, 0, 0},
        // ZR: the unused contours count with 0; BE and QQ shift down.
        {"inward", -20, 0, 20, 0},
        {"inward with original", -20, 1, 0, 0},
    };
    Pts sq;
    sq.square(0, 0, 100);
    for (const Case &c : cases)
        for (int f : kFormats) {
            SCOPED_TRACE(std::string(c.name) + " " + formatName(f));
            CN_PARAM p = plain(c.d, c.d);
            p.keep_baseline = 1;
            p.keep_original = c.keep;
            Record r = record(sq, f, 1000);
            const int flag = 1;
            ASSERT_EQ(rwb_contouring(r.get(), 1000, &p, &flag), 0);
            const std::vector<Box> b = boxes(pointsOf(r.get()));
            ASSERT_EQ(int(b.size()), 1 + c.keep);
            float low = 1e30f;
            for (const Box &x : b)
                low = std::min(low, x.y0);
            EXPECT_NEAR(low, f == RWB_FORMAT_ZR ? c.zrLow : c.beLow, 0.1);
        }
}

TEST(ContouringBackend, OriginalsAndUnselectedContours)
{
    // Two squares; the second unselected. It follows the result exactly as
    // it was; with keep_original the first is there too.
    Pts two;
    two.square(0, 0, 100).square(300, 0, 50);
    for (int f : kFormats) {
        SCOPED_TRACE(formatName(f));
        Record r = record(two, f, 1000);
        const Pts before = pointsOf(r.get());
        const std::vector<Box> in = boxes(before);
        CN_PARAM p = plain(20, 20);
        p.keep_original = 1;
        const int flags[] = {1, 0};
        ASSERT_EQ(rwb_contouring(r.get(), 1000, &p, flags), 0);
        const Pts out = pointsOf(r.get());
        const std::vector<Box> b = boxes(out);
        ASSERT_EQ(b.size(), 3u);
        EXPECT_NEAR(b[0].x0, -20, 0.1);
        EXPECT_NEAR(b[1].x0, 0, 0.1);
        EXPECT_NEAR(b[1].x1, 100, 0.1);
        // The unselected square, point for point, bit for bit.
        const size_t k = before.t.size() / 2;
        Pts tail;
        for (size_t i = out.t.size() - k; i < out.t.size(); ++i)
            tail.add(out.t[i], out.x[i], out.y[i]);
        Pts want;
        for (size_t i = k; i < before.t.size(); ++i)
            want.add(before.t[i], before.x[i], before.y[i]);
        EXPECT_TRUE(same(tail, want));
    }
}

TEST(ContouringBackend, BadInputGivesStatusesAndLeavesTheRecord)
{
    Pts sq;
    sq.square(0, 0, 100);
    Pts open;
    open.add(12, 0, 0).add(13, 100, 0).add(13, 100, 100);
    Pts tiny;
    tiny.square(0, 0, 0.01f);
    Pts many;
    for (int k = 0; k < 301; ++k)
        many.square(float(k % 20) * 200, float(k / 20) * 200, 100);
    // More selected points than the 30000 of the work arrays.
    Pts dense;
    for (int k = 0; k <= 30010; ++k) {
        const double a = 2 * 3.14159265358979 * k / 30010;
        dense.add(k == 0 ? 12 : 13, float(10000 * std::cos(a)), float(10000 * std::sin(a)));
    }
    dense.x.back() = dense.x.front();
    dense.y.back() = dense.y.front();
    struct Case {
        const char *name;
        Pts pts;
        CN_PARAM p;
        int unit;
        int formats; // bit per format (1 ZR, 2 BE, 4 QQ) expected to fail
    } cases[] = {
        {"all distances 0", sq, plain(0, 0), 1000, 2 | 4},
        {"more than 300 contours", many, plain(20, 20), 1000, 2 | 4},
        {"more than 30000 selected points", dense, plain(20, 20), 15000, 2 | 4},
    };
    for (const Case &c : cases)
        for (int f : kFormats) {
            if (!(c.formats & f))
                continue;
            SCOPED_TRACE(std::string(c.name) + " " + formatName(f));
            Record r = record(c.pts, f, c.unit);
            const Pts before = pointsOf(r.get());
            std::vector<int> flags(400, 1);
            const int st = rwb_contouring(r.get(), c.unit, &c.p, flags.data());
            EXPECT_EQ(st, 1);
            EXPECT_TRUE(same(pointsOf(r.get()), before));
        }
    // ZR with every distance 0 keeps the selected contours as they are.
    {
        Record r = record(sq, RWB_FORMAT_ZR, 1000);
        const Pts before = pointsOf(r.get());
        CN_PARAM p = plain(0, 0);
        p.keep_original = 1;
        const int flag = 1;
        ASSERT_EQ(rwb_contouring(r.get(), 1000, &p, &flag), 0);
        const std::vector<Box> a = boxes(before), b = boxes(pointsOf(r.get()));
        ASSERT_EQ(b.size(), 1u);
        EXPECT_NEAR(b[0].x1, a[0].x1, 1e-3);
    }
    // Inputs that must not crash or hang; whatever the status, a failure
    // leaves the points as they were.
    CN_PARAM zeroFactor = plain(20, 20);
    zeroFactor.factor_x = 0;
    const struct {
        const char *name;
        const Pts &pts;
        CN_PARAM p;
        int unit;
    } rough[] = {{"huge distance", sq, plain(1e7f, 1e7f), 1000},
                 {"factor 0", sq, zeroFactor, 1000},
                 {"open contour", open, plain(20, 20), 1000},
                 {"tiny contour", tiny, plain(20, 20), 1000},
                 {"unit 0", sq, plain(20, 20), 0},
                 {"unit below 0", sq, plain(20, 20), -5}};
    for (const auto &c : rough)
        for (int f : kFormats) {
            SCOPED_TRACE(std::string(c.name) + " " + formatName(f));
            Record r = record(c.pts, f, c.unit);
            const Pts before = pointsOf(r.get());
            const int flag = 1;
            const int st = rwb_contouring(r.get(), c.unit, &c.p, &flag);
            if (st != 0)
                EXPECT_TRUE(same(pointsOf(r.get()), before));
            else
                EXPECT_GE(rwb_get_point_count(r.get()), 0);
        }
    // A unit of 0 or below counts as 15000: the square grows by 20 units.
    for (int unit : {0, -5}) {
        Record r = record(sq, RWB_FORMAT_BE, unit);
        const CN_PARAM p = plain(20, 20);
        const int flag = 1;
        ASSERT_EQ(rwb_contouring(r.get(), unit, &p, &flag), 0) << unit;
        EXPECT_NEAR(boxes(pointsOf(r.get()))[0].x0, -20, 0.5) << unit;
    }
    // A single selected point on BE: kept with keep_original, gone without.
    for (int keep : {0, 1}) {
        Pts one;
        one.add(12, 50, 50);
        Pts both = one;
        both.square(300, 0, 50);
        Record r = record(both, RWB_FORMAT_BE, 1000);
        CN_PARAM p = plain(20, 20);
        p.keep_original = keep;
        const int flags[] = {1, 0};
        ASSERT_EQ(rwb_contouring(r.get(), 1000, &p, flags), 0);
        const Pts out = pointsOf(r.get());
        EXPECT_EQ(out.t.size(), size_t(5 + keep)) << keep;
        if (keep) {
            EXPECT_EQ(out.x[0], 50);
            EXPECT_EQ(out.y[0], 50);
        }
    }
    EXPECT_EQ(rwb_contouring(nullptr, 1000, nullptr, nullptr), RWB_NO_RECORD);
}

namespace {

// A glyph of a real font as a record in the font's own units: QQ for
// TrueType, BE for CFF; null when the font or glyph is missing.
Record fontGlyph(const char *path, unsigned ch, bool cubic)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return nullptr;
    Record r;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path, 0, &face) == 0) {
        const FT_UInt gid = FT_Get_Char_Index(face, ch);
        if (gid != 0 && FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
            r = glyphRecord(face->glyph->outline, cubic, face->units_per_EM);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return r;
}

// Glyph gid of a real font as fontGlyph makes it; null when missing.
Record fontGlyphById(const char *path, unsigned gid, bool cubic)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return nullptr;
    Record r;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path, 0, &face) == 0) {
        if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
            r = glyphRecord(face->glyph->outline, cubic, face->units_per_EM);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return r;
}

// The record's contours as dense polygons "x y;x y;...|...": cubics where
// two controls stand between on-curve points of a BE record, quadratics
// (implied on-curve points between neighbouring controls) otherwise.
std::string densePolygons(const RwbCharacter *r, bool cubic)
{
    const Pts p = pointsOf(r);
    std::ostringstream s;
    s.precision(9);
    auto put = [&](double x, double y) { s << x << " " << y << ";"; };
    size_t i = 0;
    const size_t n = p.t.size();
    while (i < n) {
        if (i > 0)
            s << "|";
        size_t end = i + 1;
        while (end < n && p.t[end] != 12)
            ++end;
        double cx = p.x[i], cy = p.y[i];
        put(cx, cy);
        std::vector<std::pair<double, double>> ctl;
        for (size_t k = i + 1; k < end; ++k) {
            if (p.t[k] == 14) {
                ctl.emplace_back(p.x[k], p.y[k]);
                continue;
            }
            const double ex = p.x[k], ey = p.y[k];
            if (cubic && ctl.size() == 2) {
                for (int q = 1; q <= 32; ++q) {
                    const double t = q / 32.0, u = 1 - t;
                    put(u * u * u * cx + 3 * u * u * t * ctl[0].first + 3 * u * t * t * ctl[1].first +
                            t * t * t * ex,
                        u * u * u * cy + 3 * u * u * t * ctl[0].second + 3 * u * t * t * ctl[1].second +
                            t * t * t * ey);
                }
            } else {
                // Quadratic pieces through the implied on-curve points.
                double sx = cx, sy = cy;
                for (size_t c = 0; c < ctl.size(); ++c) {
                    const bool last = c + 1 == ctl.size();
                    const double tx = last ? ex : (ctl[c].first + ctl[c + 1].first) / 2;
                    const double ty = last ? ey : (ctl[c].second + ctl[c + 1].second) / 2;
                    for (int q = 1; q <= 16; ++q) {
                        const double t = q / 16.0, u = 1 - t;
                        put(u * u * sx + 2 * u * t * ctl[c].first + t * t * tx,
                            u * u * sy + 2 * u * t * ctl[c].second + t * t * ty);
                    }
                    sx = tx;
                    sy = ty;
                }
                if (ctl.empty())
                    put(ex, ey);
            }
            ctl.clear();
            cx = ex;
            cy = ey;
        }
        i = end;
    }
    return s.str();
}

const char *kBufferScript = R"PY(
for line in sys.stdin:
    key, join, d, sections, o, r = line.rstrip("\n").split("\t")
    d = float(d)
    go, gr = geom(o), geom(r)
    valid = int(all(Polygon(pts).is_valid for pts in rings(r)) and gr.is_valid)
    h = -1.0
    if join != "-":
        ref = go.buffer(d, join_style=(1 if join == "r" else 2), mitre_limit=10, resolution=32)
        h = ref.boundary.hausdorff_distance(gr.boundary)
    x0, y0, x1, y1 = go.bounds
    grows = []
    for sec in sections.split(","):
        kind, f, stems = sec.split(":")
        f = float(f); stems = int(stems)
        if kind == "h":
            y = y0 + f * (y1 - y0); cut = LineString([(-1e7, y), (1e7, y)])
        else:
            x = x0 + f * (x1 - x0); cut = LineString([(x, -1e7), (x, 1e7)])
        width = go.intersection(cut).length / stems
        # A stroke thinner than the inward offset takes vanishes (the hairlines of a serif o).
        if d < 0 and width < -3 * d:
            grows.append("thin")
        else:
            grows.append("%.3f" % ((gr.intersection(cut).length - go.intersection(cut).length) / stems))
    print(key, join, "%.3f" % h, valid, ",".join(grows))
)PY";

} // namespace

TEST(ContouringBackend, RealGlyphsGrowAndShrinkByTwentyUnits)
{
    // Sections where stems meet the line at right angles: kind (h a
    // horizontal line, v a vertical one) : share of the glyph's box : stems.
    struct GlyphCase {
        const char *font;
        bool cubic;
        unsigned ch;
        const char *sections;
    };
    const char *dv = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const GlyphCase cases[] = {
        {dv, false, 'l', "h:0.5:1"},
        {dv, false, 'o', "h:0.5:2,v:0.5:2"},
        {dv, false, 'H', "h:0.25:2,v:0.5:1"},
        {kFreeSerif, true, 'l', "h:0.5:1"},
        {kFreeSerif, true, 'o', "h:0.5:2,v:0.5:2"},
        {kFreeSerif, true, 'H', "h:0.25:2,v:0.5:1"},
    };
    struct Run {
        const char *join; // m mitre, r round, - inward
        float d;
        int round;
    } runs[] = {{"m", 20, 0}, {"r", 20, 1}, {"-", -20, 0}};
    std::string input;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const GlyphCase &c = cases[k];
        for (const Run &run : runs) {
            Record r = fontGlyph(c.font, c.ch, c.cubic);
            ASSERT_TRUE(r) << c.font << " " << char(c.ch);
            const std::string before = densePolygons(r.get(), c.cubic);
            CN_PARAM p = plain(run.d, run.d);
            p.corners_round = run.round;
            std::vector<int> flags(16, 1);
            ASSERT_EQ(rwb_contouring(r.get(), 0, &p, flags.data()), 0) << char(c.ch) << run.join;
            input += std::to_string(k) + "\t" + run.join + "\t" + std::to_string(run.d) + "\t" +
                     c.sections + "\t" + before + "\t" + densePolygons(r.get(), c.cubic) + "\n";
        }
    }
    const std::string out = shapelyRun(std::string(kShapelyRings) + kBufferScript, input);
    ASSERT_FALSE(out.empty()) << "python3-shapely did not answer";
    if (std::getenv("KYV_SHOW_FIGURES"))
        std::printf("%s\n", out.c_str());
    std::istringstream lines(out);
    std::string key, join, grows;
    double hausdorff;
    int valid, seen = 0;
    while (lines >> key >> join >> hausdorff >> valid >> grows) {
        ++seen;
        const GlyphCase &c = cases[std::stoul(key)];
        SCOPED_TRACE(std::string(c.font) + " " + char(c.ch) + " " + join);
        EXPECT_EQ(valid, 1);
        if (join != "-")
            EXPECT_LE(hausdorff, 3.0);
        std::istringstream g(grows);
        std::string v;
        while (std::getline(g, v, ','))
            if (v != "thin")
                EXPECT_NEAR(std::stod(v), join == "-" ? -40.0 : 40.0, 1.0) << grows;
    }
    EXPECT_EQ(seen, int(std::size(cases) * std::size(runs)));
}

TEST(ContouringBackend, AResultDoesNotDependOnWhatWasContouredBefore)
{
    // The work arrays are kept from call to call: an outline with a hole,
    // contoured again after larger glyphs in other formats and with other
    // settings, and after a refused call, comes out as it did first. The
    // offset reads entries of its work arrays that it never wrote, which
    // must read as zero: FreeSerif's glyph 9144 came out with three more
    // points after glyph 9143 when they kept what 9143 left there.
    Pts ring;
    ring.square(0, 0, 100);
    ring.add(12, 30, 30).add(13, 70, 30).add(13, 70, 70).add(13, 30, 70).add(13, 30, 30);
    const CN_PARAM out = plain(20, 20);
    const std::vector<int> all(64, 1);
    Record later = fontGlyphById(kFreeSerif, 9144, true), before = fontGlyphById(kFreeSerif, 9143, true);
    ASSERT_TRUE(later && before);
    std::vector<Pts> first;
    for (int f : kFormats) {
        Record r = record(ring, f, 1000);
        ASSERT_EQ(rwb_contouring(r.get(), 1000, &out, all.data()), 0) << formatName(f);
        first.push_back(pointsOf(r.get()));
    }
    Record alone(rwb_clone(later.get()));
    ASSERT_EQ(rwb_contouring(alone.get(), 0, &out, all.data()), 0);
    Record serif = fontGlyph(kFreeSerif, '@', true);
    Record sans = fontGlyph("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", '@', false);
    ASSERT_TRUE(serif && sans);
    Record serifZr(rwb_clone(serif.get()));
    ASSERT_EQ(rwb_convert(serifZr.get(), rwb_get_unit(serifZr.get(), 1000), RWB_FORMAT_ZR), 0);
    CN_PARAM three = plain(-15, -15);
    three.contour2x = three.contour2y = 30;
    three.contour3x = 45;
    three.contour3y = 10;
    three.corners_round = 1;
    three.keep_original = 1;
    three.keep_baseline = 1;
    for (RwbCharacter *g : {serif.get(), sans.get(), serifZr.get()})
        EXPECT_EQ(rwb_contouring(g, 0, &three, all.data()), 0);
    // More selected points than the work arrays hold: refused.
    Pts huge;
    huge.add(12, 0, 0);
    for (int k = 1; k <= 30000; ++k)
        huge.add(13, float(k % 2) * 100 + float(k / 2), float(k % 2) * 50);
    huge.add(13, 0, 0);
    Record refused = record(huge, RWB_FORMAT_BE, 1000);
    EXPECT_EQ(rwb_contouring(refused.get(), 1000, &out, all.data()), 1);
    for (size_t k = 0; k < std::size(kFormats); ++k) {
        Record r = record(ring, kFormats[k], 1000);
        ASSERT_EQ(rwb_contouring(r.get(), 1000, &out, all.data()), 0);
        EXPECT_TRUE(same(pointsOf(r.get()), first[k])) << formatName(kFormats[k]);
    }
    ASSERT_EQ(rwb_contouring(before.get(), 0, &out, all.data()), 0);
    ASSERT_EQ(rwb_contouring(later.get(), 0, &out, all.data()), 0);
    EXPECT_TRUE(same(pointsOf(later.get()), pointsOf(alone.get())));
}
