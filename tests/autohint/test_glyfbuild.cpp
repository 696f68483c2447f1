// Glyph descriptions written from hinting glyphs (points from each
// contour's closing point on, x moved onto the left side bearing, flags
// compressed as they are made), the hint text, and stored simple glyphs
// drawn into outline records as FreeType draws them.
#include "glyfdraw.h"
#include "hintglyphfixture.h"
#include "hinttext.h"

#include "rwbcharacter.h"
#include "rwbpath.h"
#include "sfntglyf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Built {
    int status = -1;
    std::vector<uint8_t> bytes;
};

Built build(HintFixture &f, bool program = false)
{
    Built b;
    uint8_t *bytes = nullptr;
    uint32_t length = 0;
    if (!program) {
        qj_instr_blocks_free(f.g->blocks);
        std::free(f.g->blocks);
        f.g->blocks = nullptr;
    }
    b.status = glyf_build(&f.lists, f.g, &bytes, &length);
    if (bytes)
        b.bytes.assign(bytes, bytes + length);
    std::free(bytes);
    return b;
}

struct Decoded {
    int status = -1;
    int contours = 0, xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::vector<int> ends;
    std::vector<int> x, y; // absolute
    std::vector<bool> on;
    int instructions = 0;
};

Decoded decode(const std::vector<uint8_t> &bytes)
{
    Decoded d;
    GlyfGlyph g{};
    d.status = SfntExtIntGlyf(&g, bytes.data(), uint32_t(bytes.size()));
    d.contours = g.numberOfContours;
    d.xMin = g.xMin;
    d.yMin = g.yMin;
    d.xMax = g.xMax;
    d.yMax = g.yMax;
    if (const GlyfSimple *s = glyfSimple(&g)) {
        int x = 0, y = 0;
        for (int i = 0; i < s->pointCount; ++i) {
            x += s->points[i].x;
            y += s->points[i].y;
            d.x.push_back(x);
            d.y.push_back(y);
            d.on.push_back(s->points[i].flags & 1);
        }
        for (int c = 0; c < s->contourCount; ++c)
            d.ends.push_back(s->contours[c].last);
        d.instructions = s->instructionLength;
    }
    SfntFreeGlyf(&g);
    return d;
}

std::vector<HPoint> row(int n, float step, float y = 0)
{
    std::vector<HPoint> pts;
    for (int i = 0; i < n; ++i)
        pts.push_back({float(i) * step, y});
    return pts;
}

// The flag bytes of a description without instructions: after the header,
// the ends and the zero instruction length.
std::vector<uint8_t> flagBytes(const std::vector<uint8_t> &b, int contours, size_t count)
{
    const size_t at = 10 + 2 * size_t(contours) + 2;
    return std::vector<uint8_t>(b.begin() + long(at), b.begin() + long(at + count));
}

} // namespace

TEST(GlyfBuild, PointsBoxAndLeftSideBearing)
{
    // Two contours; the second starts off-curve. xMin 120 with lsb 40: every
    // x moves 80 to the left and xMax is 40 plus the width.
    HintFixture f({{{120, 0}, {300, 0}, {300, 200, false}}, {{200, 50, false}, {250, 100}, {150, 100}}});
    f.g->lsb = 40;
    const Built b = build(f);
    ASSERT_EQ(b.status, 0);
    const Decoded d = decode(b.bytes);
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(d.contours, 2);
    EXPECT_EQ(d.ends, (std::vector<int>{2, 5}));
    EXPECT_EQ(d.x, (std::vector<int>{40, 220, 220, 120, 170, 70}));
    EXPECT_EQ(d.y, (std::vector<int>{0, 0, 200, 50, 100, 100}));
    EXPECT_EQ(d.on, (std::vector<bool>{true, true, false, false, true, true}));
    EXPECT_EQ(d.xMin, 40);
    EXPECT_EQ(d.xMax, 40 + 180);
    EXPECT_EQ(d.yMin, 0);
    EXPECT_EQ(d.yMax, 200);
    EXPECT_EQ(d.instructions, 0);
    EXPECT_EQ(b.bytes.size() % 2, 0u);
}

TEST(GlyfBuild, EmptyDescriptionsAndPadding)
{
    // No contour of two or more hint points: no bytes at all, also when
    // the only contour holds one hint point (no glyph point).
    {
        HintFixture f({});
        const Built b = build(f);
        EXPECT_EQ(b.status, 0);
        EXPECT_TRUE(b.bytes.empty());
    }
    {
        HintFixture f({box(0, 0, 10, 10)});
        f.g->contours[0].last = 0;
        f.g->pointCount = 1;
        const Built b = build(f);
        EXPECT_EQ(b.status, 0);
        EXPECT_TRUE(b.bytes.empty());
    }
    {
        // Two points: flags 0x31 (x same, y same) and 0x33 (x short +10,
        // y same), one x byte: 17 bytes, padded to 18 with a zero.
        HintFixture f({{{0, 0}, {10, 0}}});
        const Built b = build(f);
        ASSERT_EQ(b.bytes.size(), 18u);
        EXPECT_EQ(b.bytes.back(), 0);
        EXPECT_EQ(flagBytes(b.bytes, 1, 2), (std::vector<uint8_t>{0x31, 0x33}));
    }
}

TEST(GlyfBuild, FlagRepeatsAndDeltaWidths)
{
    // Equal flags after the first point: 2 in a row are two bytes, 3 one byte
    // with a count of 2, 256 one byte with 255, a 257th a new byte.
    const struct {
        int points;
        std::vector<uint8_t> flags;
    } repeats[] = {
        {3, {0x31, 0x33, 0x33}},
        {4, {0x31, 0x3B, 2}},
        {257, {0x31, 0x3B, 255}},
        {258, {0x31, 0x3B, 255, 0x33}},
    };
    for (const auto &c : repeats) {
        SCOPED_TRACE(c.points);
        HintFixture f({row(c.points, 1)});
        const Built b = build(f);
        ASSERT_EQ(b.status, 0);
        EXPECT_EQ(flagBytes(b.bytes, 1, c.flags.size()), c.flags);
        const Decoded d = decode(b.bytes);
        ASSERT_EQ(d.x.size(), size_t(c.points));
        EXPECT_EQ(d.x.back(), c.points - 1);
    }
    {
        // 300 points at one place: fewer bytes than points, which the
        // decoder takes.
        HintFixture f({row(300, 0)});
        const Built b = build(f);
        ASSERT_EQ(b.status, 0);
        EXPECT_LT(b.bytes.size(), 300u);
        const Decoded d = decode(b.bytes);
        EXPECT_EQ(d.status, 0);
        EXPECT_EQ(d.x.size(), 300u);
    }
    const struct {
        float dx;
        uint8_t flag;
        size_t xBytes;
    } deltas[] = {{255, 0x33, 1}, {-255, 0x23, 1}, {256, 0x21, 2}, {-256, 0x21, 2}};
    for (const auto &c : deltas) {
        SCOPED_TRACE(c.dx);
        HintFixture f({{{0, 0}, {c.dx, 0}}});
        const Built b = build(f);
        ASSERT_EQ(b.status, 0);
        EXPECT_EQ(flagBytes(b.bytes, 1, 2)[1], c.flag);
        EXPECT_EQ(b.bytes.size(), (14 + 2 + c.xBytes + 1) / 2 * 2);
        EXPECT_EQ(decode(b.bytes).x.back() - decode(b.bytes).x.front(), int(c.dx));
    }
    {
        // Type 14 alone is off-curve: 12, 13 and any other value are on.
        HintFixture f({row(4, 10)});
        f.g->points[1].type = 14;
        f.g->points[2].type = 15;
        f.g->points[3].type = 7;
        EXPECT_EQ(decode(build(f).bytes).on, (std::vector<bool>{true, false, true, true}));
    }
}

TEST(GlyfBuild, ValuesOutsideTheFieldsGiveAStatus)
{
    const struct {
        const char *what;
        std::vector<HPoint> pts;
        float lsb;
    } cases[] = {
        {"a coordinate of 1e6", {{0, 0}, {1e6f, 0}}, 0},
        {"a delta of 40000", {{-20000, 0}, {20000, 0}}, -20000},
        {"x moved past 16 bits", {{0, 0}, {30000, 0}}, 10000},
        {"y of -1e6", {{0, 0}, {0, -1e6f}}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HintFixture f({c.pts});
        f.g->lsb = c.lsb;
        uint8_t *bytes = reinterpret_cast<uint8_t *>(1);
        uint32_t length = 7;
        qj_instr_blocks_free(f.g->blocks);
        std::free(f.g->blocks);
        f.g->blocks = nullptr;
        EXPECT_EQ(glyf_build(&f.lists, f.g, &bytes, &length), GLYF_OUT_OF_RANGE);
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(length, 0u);
    }
    {
        // 65536 glyph points.
        HintFixture f({row(65536, 0.0f)});
        EXPECT_EQ(build(f).status, GLYF_OUT_OF_RANGE);
    }
    {
        // Contour ranges past the point count, or running backwards.
        HintFixture f({box(0, 0, 10, 10), box(20, 20, 30, 30)});
        f.g->contours[1].last = int32_t(f.g->pointCount);
        EXPECT_EQ(build(f).status, GLYF_OUT_OF_RANGE);
        f.g->contours[1].last = 2;
        EXPECT_EQ(build(f).status, GLYF_OUT_OF_RANGE);
    }
}

TEST(GlyfBuild, ProgramsOfFewerThanFourBytesAreDropped)
{
    // Codes that yield no instruction, and no point that needs one (every
    // off-curve point is in-line): SVTCA[y] IUP[x] IUP[y] is not written.
    HintFixture f({{{0, 0, false}, {100, 0, false}, {50, 100, false}}});
    f.code(16, {0, 1, 0});
    const Built b = build(f, true);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(decode(b.bytes).instructions, 0);
    // A line: the program is written after the contour ends.
    HintFixture g({box(0, 0, 100, 100)});
    g.code(TT_ABSHORIZLINE, {0});
    const Built h = build(g, true);
    const Decoded d = decode(h.bytes);
    ASSERT_GT(d.instructions, 4);
    EXPECT_EQ(d.x, (std::vector<int>{0, 100, 100, 0}));
}

TEST(HintText, CommandsControlValuesAndPadding)
{
    const auto text = [](HintFixture &f, int glyphClass) {
        GlyfRecord record{};
        record.glyphClass = glyphClass;
        EXPECT_EQ(hint_text_build(&f.lists, f.g, &record), 0);
        std::string s(record.hintText ? record.hintText : "", record.hintTextLength);
        std::free(record.hintText);
        return s;
    };
    {
        HintFixture f({box(0, 0, 100, 100)});
        qj_instr_blocks_free(f.g->blocks);
        std::free(f.g->blocks);
        f.g->blocks = nullptr;
        EXPECT_EQ(text(f, 0), "");
    }
    std::vector<int16_t> heights(12, 999);
    heights[10] = 0;
    const struct {
        const char *what;
        int kind;
        std::vector<int16_t> words;
        std::string first;
    } cases[] = {
        {"a line at H[10], class 0", TT_ABSHORIZLINE, {0}, "YAnchor(0,10)\r"},
        {"a stem without control value", TT_RELHORIZLINE, {3, 0, -1}, "YDist(0,3,>=)\r"},
        {"a curve extreme", TT_HORCURVEXTR, {2}, "YAnchor(2)\r"},
        {"a vertical stem", TT_RELVERTLINE, {1, 0, -1}, "XDist(0,1,>=)/* RELVERTLINE */\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HintFixture f({box(0, 0, 100, 100)});
        f.setHeights(heights);
        f.code(c.kind, c.words);
        const std::string s = text(f, 0);
        EXPECT_EQ(s.substr(0, c.first.size()), c.first) << s;
        EXPECT_EQ(s.size() % 2, 0u);
        EXPECT_NE(s.find("Smooth()\r"), std::string::npos);
        EXPECT_EQ(s.find('\0'), std::string::npos);
    }
    {
        // A line with a second segment at its height in the same contour.
        HintFixture f({{{0, 0}, {40, 0}, {40, 10}, {60, 10}, {60, 0}, {100, 0}, {100, 100}, {0, 100}}});
        f.code(TT_ABSHORIZLINE, {0});
        EXPECT_EQ(text(f, 0).substr(0, 22), "YAnchor(0)\rYAnchor(4)\r");
        // A stem's line with another segment at its height, not touching it.
        HintFixture g({{{0, 0}, {100, 0}, {100, 100}, {70, 100}, {70, 50}, {30, 50}, {30, 100}, {0, 100}}});
        g.code(TT_RELHORIZLINE, {7, 0, -1});
        const std::string s = text(g, 0);
        EXPECT_EQ(s.substr(0, 52), "YDist(0,7,>=)\rYDist(7,2) /* line in same contour */\r") << s;
    }
    // Odd before padding: two carriage returns after Smooth(); even: one.
    // Side-bearing lines of one or two digits make the two lengths.
    std::vector<std::string> ends;
    for (int points : {9, 10}) {
        HintFixture f({row(points, 10)});
        f.code(TT_HORCURVEXTR, {0});
        const std::string s = text(f, 0);
        const std::string end = s.substr(s.rfind("Smooth()"));
        const size_t unpadded = s.size() - (end == "Smooth()\r\r" ? 1 : 0);
        EXPECT_EQ(unpadded % 2, end == "Smooth()\r\r" ? 1u : 0u) << points;
        EXPECT_EQ(s.size() % 2, 0u);
        ends.push_back(end);
    }
    EXPECT_NE(ends[0], ends[1]);
    {
        // In place of the program: the description carries no instructions.
        HintFixture f({box(0, 0, 100, 100)});
        f.code(TT_ABSHORIZLINE, {0});
        GlyfRecord record{};
        ASSERT_EQ(glyf_assemble(&f.lists, f.g, 1, &record), 0);
        EXPECT_EQ(std::string(record.hintText, record.hintTextLength).substr(0, 11), "YAnchor(0)\r");
        std::vector<uint8_t> bytes(record.bytes, record.bytes + record.length);
        EXPECT_EQ(decode(bytes).instructions, 0);
        EXPECT_EQ(record.instructionLength, 0);
        std::free(record.bytes);
        std::free(record.hintText);
    }
    {
        // Many records: the text grows past its first room.
        HintFixture f({row(300, 1)});
        for (int i = 0; i < 299; ++i)
            f.code(TT_HORCURVEXTR, {int16_t(i)});
        EXPECT_GT(text(f, 0).size(), 300u * 12);
    }
}

namespace {

struct Drawn {
    std::vector<int16_t> types;
    std::vector<float> x, y;
};

Drawn draw(const std::vector<int16_t> &dx, const std::vector<int16_t> &dy, const std::vector<uint8_t> &flags,
           const std::vector<std::pair<int, int>> &ranges)
{
    std::vector<GlyfPoint> points;
    for (size_t i = 0; i < dx.size(); ++i)
        points.push_back({dx[i], dy[i], flags[i]});
    std::vector<GlyfContour> contours;
    for (const auto &r : ranges)
        contours.push_back({int16_t(r.first), int16_t(r.second)});
    GlyfSimple simple{uint16_t(contours.size()), contours.data(), uint16_t(points.size()), points.data(), 0, nullptr};
    GlyfGlyph glyph{int16_t(contours.size()), 0, 0, 0, 0, &simple};
    RwbCharacter *rec = rwb_new();
    rwb_path_begin(rec);
    EXPECT_EQ(glyf_draw_simple(rec, &glyph), 0);
    rwb_path_end(rec);
    Drawn d;
    for (int i = 0; i < rwb_get_point_count(rec); ++i) {
        d.types.push_back(rec->types[i]);
        d.x.push_back(rec->x[i]);
        d.y.push_back(rec->y[i]);
    }
    rwb_delete(&rec);
    return d;
}

} // namespace

TEST(GlyfDraw, ContoursAsFreeTypeDrawsThem)
{
    const struct {
        const char *what;
        std::vector<int16_t> dx, dy;
        std::vector<uint8_t> flags;
        std::vector<std::pair<int, int>> ranges;
        std::vector<int16_t> types;
        std::vector<float> x, y;
    } cases[] = {
        {"on-curve start", {0, 100, 0}, {0, 0, 100}, {1, 1, 0}, {{0, 2}}, {12, 13, 14, 13}, {0, 100, 100, 0}, {0, 0, 100, 0}},
        {"two off-curve points get their midpoint", {0, 100, 0, -100}, {0, 0, 100, 0}, {1, 0, 0, 1}, {{0, 3}},
         {12, 14, 13, 14, 13, 13}, {0, 100, 100, 100, 0, 0}, {0, 0, 50, 100, 100, 0}},
        {"an off-curve start begins at the last point", {0, 100, -100}, {0, 100, 0}, {0, 1, 1}, {{0, 2}},
         {12, 14, 13, 13}, {0, 0, 100, 0}, {100, 0, 100, 100}},
        {"all off-curve: the implied start", {0, 100, -100}, {0, 0, 100}, {0, 0, 0}, {{0, 2}},
         {12, 14, 13, 14, 13, 14, 13}, {0, 0, 50, 100, 50, 0, 0}, {50, 0, 0, 0, 50, 100, 50}},
        {"running deltas across contours", {10, 10, 10, 10, 10, 10, 10}, {0, 0, 5, 0, 0, 5, 0}, {1, 1, 1, 1, 1, 1, 1},
         {{0, 3}, {4, 6}}, {12, 13, 13, 13, 13, 12, 13, 13, 13}, {10, 20, 30, 40, 10, 50, 60, 70, 50},
         {0, 0, 5, 5, 0, 5, 10, 10, 5}},
        {"a last index at the point count ends the drawing", {0, 10, 0}, {0, 0, 10}, {1, 1, 1}, {{0, 2}, {3, 3}},
         {12, 13, 13, 13}, {0, 10, 10, 0}, {0, 0, 10, 0}},
        {"a range running backwards ends it", {0, 10, 0}, {0, 0, 10}, {1, 1, 1}, {{2, 1}, {0, 2}}, {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Drawn d = draw(c.dx, c.dy, c.flags, c.ranges);
        EXPECT_EQ(d.types, c.types);
        EXPECT_EQ(d.x, c.x);
        EXPECT_EQ(d.y, c.y);
    }
}

TEST(GlyfDraw, ComponentTransforms)
{
    const struct {
        GlyfComponent component;
        double a, b, c, d, dx, dy;
    } cases[] = {
        {{0x0002 | 0x0008, 1, 7, -9, 8192, 0, 0, 8192}, 0.5, 0, 0, 0.5, 7, -9},
        {{0x0000, 1, 3, 4, 16384, 0, 0, 16384}, 1, 0, 0, 1, 0, 0},
        {{0x0082, 1, -5, 6, 0, 16384, -16384, 0}, 0, 1, -1, 0, -5, 6},
    };
    for (const auto &c : cases) {
        double v[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(glyf_component_transform(&c.component, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0);
        EXPECT_EQ(v[0], c.a);
        EXPECT_EQ(v[1], c.b);
        EXPECT_EQ(v[2], c.c);
        EXPECT_EQ(v[3], c.d);
        EXPECT_EQ(v[4], c.dx);
        EXPECT_EQ(v[5], c.dy);
    }
    double a = 0, d = 0, dx = 5;
    EXPECT_EQ(glyf_component_transform(nullptr, &a, nullptr, nullptr, &d, &dx, nullptr), 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(dx, 0);
}
