#include "rwbcharacter.h"
#include "rwbheader.h"
#include "uglrepository.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes &b, int v)
{
    b.push_back(uint8_t((v >> 8) & 0xFF));
    b.push_back(uint8_t(v & 0xFF));
}

struct Pt {
    int x, y;
    bool on;
};

// A simple glyph, one contour, coordinates as words.
Bytes simpleGlyph(const std::vector<Pt> &pts)
{
    Bytes b;
    put16(b, 1);
    for (int k = 0; k < 4; ++k)
        put16(b, 0);
    put16(b, int(pts.size()) - 1);
    put16(b, 0);
    for (const Pt &p : pts)
        b.push_back(p.on ? 1 : 0);
    int last = 0;
    for (const Pt &p : pts) {
        put16(b, p.x - last);
        last = p.x;
    }
    last = 0;
    for (const Pt &p : pts) {
        put16(b, p.y - last);
        last = p.y;
    }
    return b;
}

struct Component {
    int glyph;
    int flags; // beside ARG_1_AND_2_ARE_WORDS
    int a1, a2;
    std::vector<int> scale;
};

Bytes compositeGlyph(const std::vector<Component> &parts)
{
    Bytes b;
    put16(b, -1);
    for (int k = 0; k < 4; ++k)
        put16(b, 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        const Component &c = parts[i];
        put16(b, c.flags | 0x0001 | (i + 1 < parts.size() ? 0x0020 : 0));
        put16(b, c.glyph);
        put16(b, c.a1);
        put16(b, c.a2);
        for (int s : c.scale)
            put16(b, s);
    }
    return b;
}

struct Font {
    Bytes glyf;
    std::vector<uint32_t> offsets{0};
    void add(const Bytes &g)
    {
        glyf.insert(glyf.end(), g.begin(), g.end());
        if (glyf.size() & 1)
            glyf.push_back(0);
        offsets.push_back(uint32_t(glyf.size()));
    }
    UGLRepository *repository() const
    {
        SfntStatus rc = 1;
        UGLRepository *r = uglNewGlyf(glyf.data(), uint32_t(glyf.size()), offsets.data(),
                                      uint32_t(offsets.size() - 1), 1000, &rc);
        EXPECT_EQ(rc, 0);
        return r;
    }
};

struct Outline {
    SfntStatus rc = 0;
    int count = -1;
    std::vector<float> x = std::vector<float>(64), y = std::vector<float>(64);
    std::vector<int16_t> types = std::vector<int16_t>(64);
    Outline(UGLRepository *r, int glyph, int capacity = 64)
    {
        rc = uglOutlinePoints(r, glyph, 1, capacity, &count, x.data(), y.data(), types.data(), nullptr);
    }
    std::vector<Pt> points() const
    {
        std::vector<Pt> out;
        for (int i = 0; i < count; ++i)
            out.push_back({int(x[i]), int(y[i]), types[i] != 14});
        return out;
    }
};

// A square with its start point repeated at the end.
const std::vector<Pt> kSquare = {{0, 0, true}, {100, 0, true}, {100, 50, true}, {0, 50, true}};

bool samePoints(const std::vector<Pt> &a, const std::vector<Pt> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].on != b[i].on)
            return false;
    return true;
}

std::vector<Pt> closedSquare(int dx, int dy)
{
    std::vector<Pt> out;
    for (const Pt &p : kSquare)
        out.push_back({p.x + dx, p.y + dy, true});
    out.push_back(out.front());
    return out;
}

// Components placed as FreeType places them: transform first, then the
// offset; point matching moves the component's point onto the base point.
TEST(UglRepository, CompositeGlyphsAreResolved)
{
    Font f;
    f.add(simpleGlyph(kSquare)); // 0
    const struct {
        const char *what;
        std::vector<Component> parts;
        std::vector<Pt> expected;
    } cases[] = {
        {"offset", {{0, 0x0002, 10, -20, {}}}, closedSquare(10, -20)},
        {"scale one half", {{0, 0x000A, 0, 0, {0x2000}}},
         {{0, 0, true}, {50, 0, true}, {50, 25, true}, {0, 25, true}, {0, 0, true}}},
        {"x and y scale, offset not scaled", {{0, 0x0042, 4, 4, {0x8000, 0x4000}}},
         {{4, 4, true}, {-196, 4, true}, {-196, 54, true}, {4, 54, true}, {4, 4, true}}},
        {"offset scaled with the component", {{0, 0x080A, 10, 10, {0x2000}}},
         {{5, 5, true}, {55, 5, true}, {55, 30, true}, {5, 30, true}, {5, 5, true}}},
        {"two by two swaps the axes", {{0, 0x0082, 0, 0, {0, 0x4000, 0x4000, 0}}},
         {{0, 0, true}, {0, 100, true}, {50, 100, true}, {50, 0, true}, {0, 0, true}}},
        {"point matching", {{0, 0x0002, 0, 0, {}}, {0, 0x0000, 2, 0, {}}},
         [] {
             auto a = closedSquare(0, 0), b = closedSquare(100, 50);
             a.insert(a.end(), b.begin(), b.end());
             return a;
         }()},
    };
    for (const auto &c : cases)
        f.add(compositeGlyph(c.parts));
    UGLRepository *r = f.repository();
    ASSERT_TRUE(r);
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].what);
        Outline o(r, int(k) + 1);
        ASSERT_EQ(o.rc, 0);
        EXPECT_TRUE(samePoints(o.points(), cases[k].expected));
        EXPECT_EQ(o.types[0], 12);
    }
    EXPECT_TRUE(uglIsComponentOf(r, 1, 0));
    EXPECT_FALSE(uglIsComponentOf(r, 0, 1));
    uglFree(&r);
    EXPECT_EQ(r, nullptr);
}

// Two control points in a row get their midpoint; a contour that starts off
// the curve is closed by its control point.
TEST(UglRepository, ImpliedOnCurvePointsAreExplicit)
{
    Font f;
    f.add(simpleGlyph({{0, 0, true}, {100, 0, false}, {100, 100, false}, {0, 100, true}}));
    f.add(simpleGlyph({{0, 0, false}, {100, 0, true}, {100, 100, false}}));
    UGLRepository *r = f.repository();
    Outline a(r, 0);
    ASSERT_EQ(a.rc, 0);
    EXPECT_TRUE(samePoints(a.points(), {{0, 0, true},
                                        {100, 0, false},
                                        {100, 50, true},
                                        {100, 100, false},
                                        {0, 100, true},
                                        {0, 0, true}}));
    Outline b(r, 1);
    ASSERT_EQ(b.rc, 0);
    ASSERT_EQ(b.count, 5);
    EXPECT_EQ(b.types[0], 12);
    EXPECT_EQ(b.types[3], 13); // between the last control point and the start
    EXPECT_EQ(b.x[3], 50);
    EXPECT_EQ(b.y[3], 50);
    EXPECT_EQ(b.types[4], 14);
    uglFree(&r);
}

// Damaged data gives a status and no points, never a read outside the table.
TEST(UglRepository, DamagedGlyphDataIsRefused)
{
    Font f;
    f.add(simpleGlyph(kSquare)); // 0
    f.add(compositeGlyph({{7, 0x0002, 0, 0, {}}})); // 1: component past the font
    f.add(compositeGlyph({{2, 0x0002, 0, 0, {}}})); // 2: refers to itself
    f.add(compositeGlyph({{0, 0x0002, 0, 0, {}}, {0, 0x0000, 9, 0, {}}})); // 3: point past the base
    Bytes cut = simpleGlyph(kSquare);
    cut.resize(cut.size() - 6);
    f.add(cut); // 4: coordinates cut short
    f.add(simpleGlyph(kSquare)); // 5: its end offset moved past the table
    f.offsets.back() = uint32_t(f.glyf.size()) + 40;
    UGLRepository *r = f.repository();
    ASSERT_TRUE(r);
    for (int g : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(g);
        Outline o(r, g);
        EXPECT_EQ(o.rc, SFNT_INVALID);
        EXPECT_EQ(o.count, 0);
    }
    for (int g : {-1, 6, 1 << 20})
        EXPECT_EQ(Outline(r, g).rc, SFNT_INVALID);
    EXPECT_EQ(Outline(r, 0).rc, 0);
    uglFree(&r);
}

// An outline larger than the caller's buffer is refused before anything is
// written past it.
TEST(UglRepository, OutlineBeyondTheCapacityIsRefused)
{
    Font f;
    f.add(simpleGlyph(kSquare));
    f.add(compositeGlyph({{0, 0x0002, 0, 0, {}}, {0, 0x0002, 200, 0, {}}}));
    UGLRepository *r = f.repository();
    const struct {
        int glyph, capacity;
        SfntStatus rc;
        int count;
    } cases[] = {{0, 5, 0, 5}, {0, 4, UGL_TOO_MANY_POINTS, 0}, {1, 10, 0, 10}, {1, 9, UGL_TOO_MANY_POINTS, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.glyph << "/" << c.capacity);
        Outline o(r, c.glyph, c.capacity);
        EXPECT_EQ(o.rc, c.rc);
        EXPECT_EQ(o.count, c.count);
        // The guard entry after the capacity stays untouched.
        EXPECT_EQ(o.types[size_t(c.capacity)], 0);
    }
    uglFree(&r);
}

// Component trees shared many times over: each glyph using the one before
// twice, or thousands of components of one glyph, nested. Loading stops at
// the capacity or at a bound on glyph loads, and the maxima walk each shared
// subtree once.
TEST(UglRepository, SharedComponentTreesEndQuickly)
{
    Font f;
    f.add(simpleGlyph({{0, 0, true}})); // 0: one point
    f.add({}); // 1: empty
    for (int leaf : {0, 1}) // 2..31 over glyph 0, 32..61 over glyph 1
        for (int k = 0; k < 30; ++k) {
            const int below = k ? int(f.offsets.size()) - 2 : leaf;
            f.add(compositeGlyph({{below, 0x0002, 0, 0, {}}, {below, 0x0002, 0, 0, {}}}));
        }
    for (int k = 0; k < 3; ++k) { // 62..64
        const int below = k ? int(f.offsets.size()) - 2 : 1;
        f.add(compositeGlyph(std::vector<Component>(3000, {below, 0x0002, 0, 0, {}})));
    }
    UGLRepository *r = f.repository();
    ASSERT_TRUE(r);
    const struct {
        const char *what;
        int glyph;
        SfntStatus rc;
        int count;
    } cases[] = {
        {"one doubling", 2, 0, 4},
        {"doubling over a point", 31, UGL_TOO_MANY_POINTS, 0},
        {"doubling over an empty glyph", 61, SFNT_INVALID, 0},
        {"fans over an empty glyph", 64, SFNT_INVALID, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Outline o(r, c.glyph);
        EXPECT_EQ(o.rc, c.rc);
        EXPECT_EQ(o.count, c.count);
    }
    uglFree(&r);

    uint32_t maxima[25];
    int16_t box[4];
    uglGlyfMaxima(f.glyf.data(), uint32_t(f.glyf.size()), f.offsets.data(), uint32_t(f.offsets.size() - 1), maxima,
                  box);
    EXPECT_EQ(maxima[0], 1u);
    EXPECT_EQ(maxima[1], 1u);
    EXPECT_EQ(maxima[2], 1u << 30);
    EXPECT_EQ(maxima[3], 1u << 30);
    EXPECT_EQ(maxima[11], 3000u);
}

void append32(Bytes &b, uint32_t v)
{
    put16(b, int(v >> 16));
    put16(b, int(v & 0xFFFF));
}

// The smallest TrueType font FreeType opens around a 'glyf' table.
Bytes sfntOf(const Font &f)
{
    const int glyphs = int(f.offsets.size() - 1);
    Bytes head, hhea, maxp, hmtx, loca;
    append32(head, 0x00010000);
    append32(head, 0x00010000);
    append32(head, 0);
    append32(head, 0x5F0F3CF5);
    put16(head, 0);
    put16(head, 1000);
    head.resize(head.size() + 16, 0);
    for (int v : {0, 0, 1000, 1000, 0, 8, 2, 1, 0})
        put16(head, v);
    append32(hhea, 0x00010000);
    for (int v : {800, -200, 0, 1000, 0, 0, 1000, 1, 0, 0, 0, 0, 0, 0, 0, glyphs})
        put16(hhea, v);
    append32(maxp, 0x00010000);
    for (int v : {glyphs, 64, 4, 64, 4, 2, 0, 0, 0, 0, 0, 0, 8, 8})
        put16(maxp, v);
    for (int g = 0; g < glyphs; ++g) {
        put16(hmtx, 1000);
        put16(hmtx, 0);
    }
    for (uint32_t o : f.offsets)
        append32(loca, o);
    const std::pair<uint32_t, const Bytes *> tables[] = {{0x676C7966, &f.glyf}, {0x68656164, &head},
                                                         {0x68686561, &hhea}, {0x686D7478, &hmtx},
                                                         {0x6C6F6361, &loca}, {0x6D617870, &maxp}};
    Bytes out;
    append32(out, 0x00010000);
    for (int v : {6, 64, 2, 32})
        put16(out, v);
    Bytes body;
    for (const auto &[tag, bytes] : tables) {
        append32(out, tag);
        append32(out, 0);
        append32(out, uint32_t(12 + 16 * std::size(tables) + body.size()));
        append32(out, uint32_t(bytes->size()));
        body.insert(body.end(), bytes->begin(), bytes->end());
        body.resize((body.size() + 3) & ~size_t(3), 0);
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// FreeType's unscaled outline, each contour closed by its first point.
std::vector<Pt> freeTypePoints(const Bytes &font, int glyph)
{
    std::vector<Pt> out;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib))
        return out;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, font.data(), FT_Long(font.size()), 0, &face) == 0) {
        if (FT_Load_Glyph(face, FT_UInt(glyph), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
            const FT_Outline &o = face->glyph->outline;
            for (int c = 0, first = 0; c < o.n_contours; first = o.contours[c++] + 1) {
                for (int i = first; i <= o.contours[c]; ++i)
                    out.push_back({int(o.points[i].x), int(o.points[i].y), bool(o.tags[i] & 1)});
                const Pt start = out[out.size() - size_t(o.contours[c] - first + 1)];
                out.push_back(start);
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

// Matched point numbers count from the first point of the composite that
// holds the component, also when that composite is itself a later component.
TEST(UglRepository, PointMatchingCountsWithinItsComposite)
{
    Font f;
    f.add(simpleGlyph(kSquare)); // 0
    f.add(compositeGlyph({{0, 0x0002, 0, 0, {}}, {0, 0x0000, 2, 0, {}}})); // 1
    f.add(compositeGlyph({{0, 0x0002, 500, 0, {}}, {1, 0x0002, 0, 300, {}}})); // 2
    f.add(compositeGlyph({{0, 0x0002, 500, 0, {}}, {0, 0x0002, 0, 100, {}}, {1, 0x0002, 0, 300, {}}})); // 3
    const Bytes font = sfntOf(f);
    UGLRepository *r = f.repository();
    ASSERT_TRUE(r);
    for (int g : {1, 2, 3}) {
        SCOPED_TRACE(g);
        const std::vector<Pt> expected = freeTypePoints(font, g);
        ASSERT_FALSE(expected.empty());
        Outline o(r, g);
        ASSERT_EQ(o.rc, 0);
        EXPECT_TRUE(samePoints(o.points(), expected));
    }
    uglFree(&r);
}

RwbCharacter *record(const std::vector<Pt> &pts)
{
    std::vector<int16_t> types;
    std::vector<float> x, y;
    for (size_t i = 0; i < pts.size(); ++i) {
        types.push_back(i == 0 ? 12 : (pts[i].on ? 13 : 14));
        x.push_back(float(pts[i].x));
        y.push_back(float(pts[i].y));
    }
    RwbCharacter *rec = rwb_new();
    EXPECT_EQ(rwb_set_points(rec, int(pts.size()), types.data(), x.data(), y.data()), 0);
    return rec;
}

// Edits are marked, found by stepping, written into a rebuilt table and
// reverted to the saved glyph.
TEST(UglRepository, EditedGlyphsAreMarkedRebuiltAndReverted)
{
    Font f;
    for (int k = 0; k < 4; ++k)
        f.add(simpleGlyph(kSquare));
    UGLRepository *r = f.repository();
    const std::vector<Pt> triangle = {{10, 10, true}, {300, 10, true}, {150, 400, false}, {10, 10, true}};
    RwbCharacter *rec = record(triangle);
    EXPECT_EQ(uglIndexSetRwb(r, 1, rec), 0);
    EXPECT_EQ(uglIndexSetRwb(r, 3, rec), 0);
    EXPECT_EQ(uglIndexSetRwb(r, 4, rec), SFNT_INVALID);
    EXPECT_TRUE(uglHasChangedGlyphs(r));
    const struct {
        int glyph, step, result;
    } steps[] = {{1, 0, 1}, {0, 0, -1}, {-1, 1, 1}, {1, 1, 3}, {3, 1, -1}, {-1, -1, 3}, {3, -1, 1}, {1, -1, -1}};
    for (const auto &s : steps)
        EXPECT_EQ(uglChangedGlyph(r, s.glyph, s.step), s.result) << s.glyph << "/" << s.step;
    EXPECT_FALSE(uglGlyphFromFontData(r, 1, 0));
    EXPECT_TRUE(uglGlyphFromFontData(r, 1, 2));
    EXPECT_TRUE(samePoints(Outline(r, 1).points(), triangle));

    uint8_t *glyf = nullptr;
    uint32_t length = 0, *offsets = nullptr;
    ASSERT_EQ(uglBuildGlyf(r, &glyf, &length, &offsets), 0);
    UGLRepository *rebuilt = uglNewGlyf(glyf, length, offsets, 4, 1000, nullptr);
    ASSERT_TRUE(rebuilt);
    EXPECT_TRUE(samePoints(Outline(rebuilt, 1).points(), triangle));
    EXPECT_TRUE(samePoints(Outline(rebuilt, 0).points(), closedSquare(0, 0)));
    // Unedited glyphs keep their bytes.
    EXPECT_EQ(0, memcmp(glyf + offsets[2], f.glyf.data() + f.offsets[2], f.offsets[3] - f.offsets[2]));
    uint32_t maxima[25];
    int16_t box[4];
    uglGlyfMaxima(glyf, length, offsets, 4, maxima, box);
    EXPECT_EQ(maxima[0], 4u);
    EXPECT_EQ(maxima[1], 1u);
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[3], 400);
    uglFree(&rebuilt);
    std::free(glyf);
    std::free(offsets);

    EXPECT_EQ(uglRevertGlyph(r, 1), 0);
    EXPECT_EQ(uglRevertGlyph(r, 1), -1);
    EXPECT_EQ(uglRevertGlyph(r, 9), -2);
    EXPECT_TRUE(samePoints(Outline(r, 1).points(), closedSquare(0, 0)));
    EXPECT_EQ(uglChangedGlyph(r, -1, 1), 3);
    // A point outside 16 bits cannot be written.
    rec->x[1] = 40000.0f;
    EXPECT_EQ(uglIndexSetRwb(r, 2, rec), 0);
    EXPECT_EQ(uglBuildGlyf(r, &glyf, &length, &offsets), SFNT_INVALID);
    rwb_delete(&rec);
    uglFree(&r);
}

// The glyph-level queries beside the outlines: next free glyph, guideline
// heights by the bottom or top of each reference glyph, metrics entries
// indexed by glyph number, and the glyphs without saved data.
TEST(UglRepository, GlyphQueriesAndEntries)
{
    Font f;
    f.add(simpleGlyph({{0, -200, true}, {300, -200, true}, {300, 700, true}}));
    f.add({}); // empty
    f.add(simpleGlyph(kSquare));
    UGLRepository *r = f.repository();
    EXPECT_EQ(uglNextFreeGlyph(r), 3);
    EXPECT_EQ(uglNextFreeGlyph(nullptr), -1);
    EXPECT_EQ(uglGetTargetType(r), UGL_TARGET_GLYF);
    const struct {
        int glyph;
        bool fromFont;
    } data[] = {{0, true}, {1, false}, {2, true}, {3, false}, {-1, false}};
    for (const auto &d : data)
        EXPECT_EQ(uglGlyphFromFontData(r, d.glyph, 0), d.fromFont) << d.glyph;
    int render = -1;
    EXPECT_EQ(uglGetGlyphInfo(r, 2, &render), 0);
    EXPECT_EQ(render, 2);
    EXPECT_NE(uglGetGlyphInfo(r, 3, &render), 0);

    // Baseline, its overshoot and the descender take bottoms, the rest tops.
    const int glyphs[11] = {0, 2, 0, 2, -1, 0, 0, 0, 0, 0, 0};
    float values[11];
    testing::internal::CaptureStdout();
    EXPECT_EQ(uglEvalAutohintingGuidelines(r, 2000, glyphs, values), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("uglEvalAutohintingGuidelines() was called"),
              std::string::npos);
    const float expected[11] = {-400, 0, 1400, 100, 0, 1400, 1400, 1400, 1400, 1400, -400};
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(values[k], expected[k]) << k;

    uglSetAutohintParameters(r, 2000, 0x10, 10, 50, 1000);
    EXPECT_EQ(r->autohintFlags, 0x10);
    EXPECT_EQ(r->stemTolerance, 20);
    EXPECT_EQ(r->stemLength, 100);
    uglSetAutohintParameters(r, 2000, 0, 10, 50, 0.5);
    EXPECT_EQ(r->stemLength, 50);

    const uint8_t entries[12] = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6};
    uglSetHmtxEntries(r, 1, entries, 5);
    EXPECT_FALSE(r->glyphs[0].hasHmtx);
    EXPECT_TRUE(r->glyphs[1].hasHmtx && r->glyphs[2].hasHmtx);
    EXPECT_EQ(r->glyphs[2].hmtx[1], 5);
    uglSetVmtxEntries(r, 0xFFFFFFFFu, entries, 2);
    EXPECT_FALSE(r->glyphs[0].hasVmtx);
    uglSetHmtxEntries(nullptr, 0, entries, 3);
    uglFree(&r);
}

} // namespace
