#include "cffbuild.h"
#include "cffnames.h"
#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbheader.h"
#include "sfntfile.h"
#include "sfntglyf.h"
#include "sfntnum.h"
#include "uglrepository.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A directory of its own for files fontTools reads, removed with its files.
struct TempDir {
    std::string path;
    TempDir()
    {
        char pattern[] = "/tmp/uglrepositoryXXXXXX";
        path = mkdtemp(pattern) ? pattern : "/tmp";
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const char *name) const { return path + "/" + name; }
};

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
    // Long 'loca' entries of the offsets.
    Bytes loca() const
    {
        Bytes b;
        for (uint32_t o : offsets) {
            put16(b, int(o >> 16));
            put16(b, int(o & 0xFFFF));
        }
        return b;
    }
    UGLRepository *repository(int unitsPerEm = 1000) const
    {
        UGLRepository *r = nullptr;
        const Bytes l = loca();
        EXPECT_EQ(uglExtIntGlyfData(glyf.data(), uint32_t(glyf.size()), l.data(), uint32_t(l.size()), 1, unitsPerEm,
                                    &r),
                  0);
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
        if (capacity > 64) {
            x.resize(size_t(capacity));
            y.resize(size_t(capacity));
            types.resize(size_t(capacity));
        }
        rc = uglOutlinePoints(r, glyph, 0, capacity, &count, x.data(), y.data(), types.data(), nullptr);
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
    EXPECT_TRUE(uglGlyphReferences(r, 1, 0));
    EXPECT_FALSE(uglGlyphReferences(r, 0, 1));
    uglDelete(&r);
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
    uglDelete(&r);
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
    uglDelete(&r);
}

// A simple glyph in every flag form (short deltas of both signs, repeated
// and unchanged coordinates, words, instructions), one contour starting off
// the curve and one of a single control point.
// The damaged glyphs, stored from glyph first on, give an outline exactly
// where the font's own glyph decoder reads them.
void expectRefusedAsDecoded(const Font &f, UGLRepository *r, const std::vector<Bytes> &damaged, int first)
{
    for (size_t k = 0; k < damaged.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "damaged glyph " << k << ", " << damaged[k].size() << " bytes");
        // As stored: padded to an even length.
        const uint32_t at = f.offsets[k + size_t(first)], length = f.offsets[k + size_t(first) + 1] - at;
        GlyfGlyph record{};
        const SfntStatus decoded = SfntExtIntGlyf(&record, f.glyf.data() + at, length);
        SfntFreeGlyf(&record);
        Outline o(r, int(k) + first);
        EXPECT_EQ(o.rc, decoded ? SFNT_INVALID : 0);
        EXPECT_EQ(o.count > 0, decoded == 0);
    }
}

Bytes mixedGlyph()
{
    return {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, // contours, box
            0, 4, 0, 5,                   // contour ends
            0, 3, 0xB0, 0x01, 0x00,       // instructions
            0x3A, 0x01, 0x35, 0x22, 0x14, 0x00, // flags, the first repeated once
            100, 100, 100, 0x00, 0xC8,    // x: +100 +100 (same) -100 (same) +200
            100, 50, 0x00, 0xFA};         // y: (same) (same) +100 (same) -50 +250
}

// The points are taken from the glyph's bytes as the glyph record decodes
// them: a glyph cut short anywhere, or whose contour ends do not rise or
// reach past the signed range, is refused as the decoded record is, and the
// whole glyph gives the record's points with the implied on-curve points
// between controls.
TEST(UglRepository, SimpleGlyphBytesGiveTheDecodedPoints)
{
    const Bytes whole = mixedGlyph();
    Font f;
    f.add(whole);
    std::vector<Bytes> damaged;
    for (size_t cut = 11; cut < whole.size(); ++cut)
        damaged.emplace_back(whole.begin(), whole.begin() + long(cut));
    const struct {
        size_t at;
        std::vector<uint8_t> bytes;
    } edits[] = {
        {10, {0, 5, 0, 5}},       // ends not rising
        {10, {0, 5, 0, 4}},       // falling
        {10, {0, 4, 0x80, 0x00}}, // past the signed range
        {10, {0, 4, 0xFF, 0xFF}}, // a 65536th point
        {14, {0, 40}},            // instructions past the glyph
    };
    for (const auto &e : edits) {
        Bytes b = whole;
        std::copy(e.bytes.begin(), e.bytes.end(), b.begin() + long(e.at));
        damaged.push_back(b);
    }
    for (const Bytes &b : damaged)
        f.add(b);
    UGLRepository *r = f.repository();
    ASSERT_TRUE(r);
    expectRefusedAsDecoded(f, r, damaged, 1);
    Outline o(r, 0);
    ASSERT_EQ(o.rc, 0);
    const std::vector<int16_t> types = {12, 13, 14, 13, 14, 13, 14, 13, 14, 12, 13, 14};
    const std::vector<Pt> points = {{100, 0, false}, {150, 0, true},  {200, 0, false},  {200, 100, true},
                                    {100, 100, false}, {100, 75, true}, {100, 50, false}, {100, 25, true},
                                    {100, 0, false},  {300, 300, false}, {300, 300, true}, {300, 300, false}};
    EXPECT_EQ(std::vector<int16_t>(o.types.begin(), o.types.begin() + o.count), types);
    ASSERT_EQ(o.count, int(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(o.x[i], float(points[i].x)) << i;
        EXPECT_EQ(o.y[i], float(points[i].y)) << i;
    }
    // The record the repository draws for the same glyph holds the same
    // outline, each contour started, as FreeType starts it, on-curve.
    RwbCharacter *rec = rwb_new();
    ASSERT_EQ(uglRwbDrawGlyfDataGlyph(r, 0, rec), 0);
    ASSERT_EQ(rwb_get_point_count(rec), o.count);
    const auto cycles = [](const int16_t *t, const float *x, const float *y, int n) {
        std::vector<std::vector<Pt>> out;
        for (int i = 0; i < n; ++i) {
            if (t[i] == 12)
                out.emplace_back();
            out.back().push_back({int(x[i]), int(y[i]), t[i] != 14});
        }
        // The closing point tells whether the first lies on the curve.
        for (auto &c : out) {
            c.front().on = c.back().on;
            c.pop_back();
        }
        return out;
    };
    const auto drawn = cycles(rwb_get_types(rec), rwb_get_x(rec), rwb_get_y(rec), o.count);
    const auto loaded = cycles(o.types.data(), o.x.data(), o.y.data(), o.count);
    ASSERT_EQ(drawn.size(), loaded.size());
    for (size_t c = 0; c < drawn.size(); ++c) {
        ASSERT_EQ(drawn[c].size(), loaded[c].size());
        EXPECT_TRUE(drawn[c][0].on) << c;
        bool rotated = false;
        for (size_t k = 0; k < drawn[c].size() && !rotated; ++k) {
            std::vector<Pt> turned(drawn[c].begin() + long(k), drawn[c].end());
            turned.insert(turned.end(), drawn[c].begin(), drawn[c].begin() + long(k));
            rotated = samePoints(turned, loaded[c]);
        }
        EXPECT_TRUE(rotated) << c;
    }
    rwb_delete(&rec);
    uglDelete(&r);
}

// A composite of glyph 0 in every component form: word offsets, signed
// byte offsets, a scale, an x and y scale, and a two by two matrix with
// point matching by bytes and instructions.
Bytes mixedComposite()
{
    return {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,                 // contours, box
            0x00, 0x23, 0, 0, 0, 10, 0xFF, 0xEC,                 // words, xy: (10, -20)
            0x00, 0x22, 0, 0, 0xFB, 0x07,                         // bytes, xy: (-5, 7)
            0x00, 0x2A, 0, 0, 1, 2, 0x20, 0x00,                   // scale 0.5, then (1, 2)
            0x00, 0x62, 0, 0, 0, 0, 0x40, 0x00, 0xC0, 0x00,       // x 1, y -1
            0x01, 0x80, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0x40, 0, // 2x2, point 0 onto point 0
            0, 2, 0xB0, 0x00};                                    // instructions
}

// The components are taken from the glyph's bytes as the glyph record
// decodes them: a composite cut short anywhere, or whose instructions
// reach past it, is refused as the decoded record is, and the whole glyph
// gives each component placed.
TEST(UglRepository, CompositeGlyphBytesGiveTheDecodedComponents)
{
    const Bytes whole = mixedComposite();
    Font f;
    f.add(simpleGlyph(kSquare));
    f.add(whole);
    std::vector<Bytes> damaged;
    for (size_t cut = 11; cut < whole.size(); ++cut)
        damaged.emplace_back(whole.begin(), whole.begin() + long(cut));
    Bytes far = whole;
    far[far.size() - 3] = 40; // instructions past the glyph
    damaged.push_back(far);
    for (const Bytes &b : damaged)
        f.add(b);
    UGLRepository *r = f.repository();
    ASSERT_TRUE(r);
    expectRefusedAsDecoded(f, r, damaged, 2);
    Outline o(r, 1);
    ASSERT_EQ(o.rc, 0);
    std::vector<Pt> expected;
    const auto place = [&](int sx, int sy, int dx, int dy) {
        for (const Pt &p : closedSquare(0, 0))
            expected.push_back({p.x * sx / 2 + dx, p.y * sy / 2 + dy, true});
    };
    place(2, 2, 10, -20);
    place(2, 2, -5, 7);
    place(1, 1, 1, 2);
    place(2, -2, 0, 0);
    place(2, 2, 10, -20); // its point 0 onto the composite's first point
    EXPECT_TRUE(samePoints(o.points(), expected));
    uglDelete(&r);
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
    uglDelete(&r);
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
    uglDelete(&r);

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
    uglDelete(&r);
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
    rwb_set_format(rec, 4);
    rwb_set_unit(rec, 1000);
    rwb_update_header(rec, 0, 1);
    return rec;
}

Bytes withInstructions(const std::vector<Pt> &pts, int count)
{
    Bytes b = simpleGlyph(pts);
    // The instruction length follows the one end point.
    b[12] = uint8_t(count >> 8);
    b[13] = uint8_t(count);
    b.insert(b.begin() + 14, size_t(count), uint8_t(0x4B)); // MPPEM
    return b;
}

Bytes index(const std::vector<Bytes> &items)
{
    Bytes b;
    put16(b, int(items.size()));
    if (items.empty())
        return b;
    b.push_back(2);
    int offset = 1;
    put16(b, offset);
    for (const Bytes &i : items)
        put16(b, offset += int(i.size()));
    for (const Bytes &i : items)
        b.insert(b.end(), i.begin(), i.end());
    return b;
}

void putOperand(Bytes &b, int32_t v)
{
    b.push_back(29);
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(v >> shift));
}

// A bare name-keyed CFF font: glyph 0 ".notdef", then one glyph per string
// id of sids (glyph 1 a triangle of 100 units, the others empty); encoding
// is a predefined encoding's number or, when bytes are given, the custom
// encoding's bytes.
Bytes cffFontOf(const std::vector<int> &sids, int encoding = 0, const Bytes &encodingBytes = {})
{
    std::vector<Bytes> strings;
    for (size_t g = 0; g <= sids.size(); ++g)
        strings.push_back(g == 1 ? Bytes{139, 139, 21, 239, 139, 5, 139, 239, 5, 14} : Bytes{14});
    Bytes charset{0};
    for (int sid : sids)
        put16(charset, sid);
    const Bytes names = index({{'T'}}), charStrings = index(strings), priv{139, 20};
    const size_t topSize = index({Bytes(29)}).size();
    const uint32_t charsetAt = uint32_t(4 + names.size() + topSize + 2 + 2);
    const uint32_t encodingAt = charsetAt + uint32_t(charset.size());
    const uint32_t stringsAt = encodingAt + uint32_t(encodingBytes.size());
    const uint32_t privateAt = stringsAt + uint32_t(charStrings.size());
    Bytes top;
    putOperand(top, int32_t(charsetAt));
    top.push_back(15);
    putOperand(top, encodingBytes.empty() ? encoding : int32_t(encodingAt));
    top.push_back(16);
    putOperand(top, int32_t(stringsAt));
    top.push_back(17);
    putOperand(top, int32_t(priv.size()));
    putOperand(top, int32_t(privateAt));
    top.push_back(18);
    Bytes b{1, 0, 4, 2};
    for (const Bytes &part : {names, index({top}), index({}), index({}), charset, encodingBytes, charStrings, priv})
        b.insert(b.end(), part.begin(), part.end());
    return b;
}

Bytes cffFont(int n)
{
    std::vector<int> sids;
    for (int g = 1; g < n; ++g)
        sids.push_back(g);
    return cffFontOf(sids);
}

struct Written {
    SfntStatus rc = 1;
    Bytes glyf, loca;
    int format = -1, unitsPerEm = 0;
    Written(UGLRepository *r, uint32_t flags)
    {
        uint8_t *g = nullptr, *l = nullptr;
        uint32_t gl = 0, ll = 0;
        rc = uglIntExtGlyfData(r, flags, &g, &gl, &l, &ll, &format, &unitsPerEm);
        if (g)
            glyf.assign(g, g + gl);
        if (l)
            loca.assign(l, l + ll);
        std::free(g);
        std::free(l);
    }
};

// What a write gives, read back as a repository of its own.
SfntStatus readBack(const Written &w, UGLRepository **back)
{
    return uglExtIntGlyfData(w.glyf.data(), uint32_t(w.glyf.size()), w.loca.data(), uint32_t(w.loca.size()), w.format,
                             1000, back);
}

// How often the autohinter traced a run over the 4 points of glyph 1.
size_t timesHinted(const std::string &trace)
{
    const std::string line = "single glyph or font autohinting for glyph 1, iktot = 4\n";
    size_t n = 0;
    for (size_t at = trace.find(line); at != std::string::npos; at = trace.find(line, at + 1))
        ++n;
    return n;
}

// n+1 'loca' entries in either format give n glyph records, each its own
// position in source 0.
TEST(UglRepository, LocaEntriesGiveOneGlyphFewer)
{
    const struct {
        int entries, format, unitsPerEm;
        uint32_t glyphs;
        int unit;
    } cases[] = {{1, 0, 1000, 0, 1000}, {2, 1, 1000, 1, 1000}, {5, 0, 0, 4, 2048}, {5, 1, 2048, 4, 2048}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, format " << c.format);
        Bytes loca;
        for (int k = 0; k < c.entries; ++k) {
            if (c.format)
                put16(loca, 0);
            put16(loca, 0);
        }
        UGLRepository *r = nullptr;
        ASSERT_EQ(uglExtIntGlyfData(nullptr, 0, loca.data(), uint32_t(loca.size()), c.format, c.unitsPerEm, &r), 0);
        EXPECT_EQ(uglGetGlyphCount(r), c.glyphs);
        EXPECT_EQ(uglGetTargetType(r), int(UGL_TARGET_GLYF));
        EXPECT_EQ(uglGetTargetFormat(r), 4);
        EXPECT_EQ(uglGetTargetUnit(r), c.unit);
        for (uint32_t g = 0; g < c.glyphs; ++g) {
            const UGLGlyph *glyph = uglGetGlyph(r, int(g));
            ASSERT_TRUE(glyph);
            EXPECT_EQ(glyph->source, &r->sources[0]);
            EXPECT_EQ(glyph->index, int(g));
            EXPECT_EQ(glyph->fd, -1);
            EXPECT_EQ(glyph->charNumber, -1);
        }
        EXPECT_FALSE(uglGetGlyph(r, int(c.glyphs)));
        EXPECT_FALSE(uglGetGlyph(r, -1));
        uglDelete(&r);
        EXPECT_FALSE(r);
    }
    UGLRepository *r = nullptr;
    EXPECT_EQ(uglExtIntGlyfData(nullptr, 0, nullptr, 0, 0, 1000, &r), 1);
    uglDelete(&r);
}

// Damaged 'loca' entries, each kept as it stands: a glyph between entries
// that run backwards or out of order and whose bytes do not decode is the
// entry's fault, named and written empty; bytes that decode there are kept
// as read, as are undecodable bytes between entries in order. A last entry
// that falls is named like any other, in either format. A glyph whose range
// runs on past its data by more than three bytes of padding, over the glyphs
// after it or not, is named and written with its data alone, padded with
// zeros to four bytes.
TEST(UglRepository, DamagedLocaEntriesAreNamedAndWrittenEmpty)
{
    Bytes junk(20, 0);
    junk[0] = 0x7F; // 32767 contours in 20 bytes
    junk[1] = 0xFF;
    const struct {
        const char *what;
        int junkGlyph, format, glyphs;
        std::function<void(std::vector<uint32_t> &)> damage;
        std::vector<int> faults;
        const char *said;
        Bytes tail = {}; // after glyph 1's data, before the padding to even
    } cases[] = {
        {"in order, glyph 2 undecodable", 2, 1, 4, [](std::vector<uint32_t> &) {}, {0, 0, 2, 0}, nullptr},
        {"entry 1 above entry 2", -1, 1, 4, [](std::vector<uint32_t> &o) { o[1] = o[3]; }, {3, 1, 0, 0},
         "its 'loca' entry ends at 102, 68 bytes past the end of its data (34 bytes)"},
        {"in order, glyph 1 two bytes past its data", -1, 1, 3, [](std::vector<uint32_t> &) {}, {0, 0, 0}, nullptr,
         {7}},
        {"in order, glyph 1 four bytes past its data", -1, 0, 3, [](std::vector<uint32_t> &) {}, {0, 3, 0},
         "its 'loca' entry ends at 72, 4 bytes past the end of its data (34 bytes)", {7, 7, 7}},
        {"entry 1 above entry 2, glyph 2 undecodable", 2, 1, 4, [](std::vector<uint32_t> &o) { o[1] = o[3]; },
         {3, 1, 1, 0}, "its 'loca' offset 68 lies below the offset before it (88), and its data cannot be decoded"},
        {"entry 2 above entry 3, glyph 1 undecodable", 1, 1, 4, [](std::vector<uint32_t> &o) { o[2] = o[3] + 2; },
         {0, 1, 1, 0}, "its 'loca' entry ends at 90, above the offset after it (88), and its data cannot be decoded"},
        {"long, the last entry falls", -1, 1, 4, [](std::vector<uint32_t> &o) { o[4] = o[3] - 2; }, {0, 0, 0, 1},
         "its 'loca' offsets run backwards (102, then 100)"},
        {"short, the last of an even count falls", -1, 0, 3, [](std::vector<uint32_t> &o) { o[3] = o[2] - 2; },
         {0, 0, 1}, "its 'loca' offsets run backwards (68, then 66)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Font f;
        for (int g = 0; g < c.glyphs; ++g) {
            Bytes glyph = g == c.junkGlyph ? junk : simpleGlyph(kSquare);
            if (g == 1)
                glyph.insert(glyph.end(), c.tail.begin(), c.tail.end());
            f.add(glyph);
        }
        c.damage(f.offsets);
        Bytes loca;
        for (uint32_t o : f.offsets) {
            if (c.format)
                put16(loca, int(o >> 16));
            put16(loca, int(c.format ? o & 0xFFFF : o / 2));
        }
        UGLRepository *r = nullptr;
        ASSERT_EQ(uglExtIntGlyfData(f.glyf.data(), uint32_t(f.glyf.size()), loca.data(), uint32_t(loca.size()),
                                    c.format, 1000, &r),
                  0);
        ASSERT_EQ(uglGetGlyphCount(r), uint32_t(c.glyphs));
        std::vector<int> faults;
        std::string why;
        for (int g = 0; g < c.glyphs; ++g) {
            char text[200];
            faults.push_back(uglGlyfGlyphFault(r, g, text, sizeof text));
            why += std::string(text) + "\n";
        }
        EXPECT_EQ(faults, c.faults);
        if (c.said) {
            EXPECT_NE(why.find(c.said), std::string::npos) << why;
        }
        uint8_t *glyf = nullptr, *written = nullptr;
        uint32_t glyfLength = 0, locaLength = 0;
        int format = -1, units = 0;
        ASSERT_EQ(uglIntExtGlyfData(r, 0, &glyf, &glyfLength, &written, &locaLength, &format, &units), 0);
        const auto offset = [&](int g) {
            const uint8_t *p = written + g * (format ? 4 : 2);
            return format ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                          : 2u * (uint32_t(p[0]) << 8 | p[1]);
        };
        ASSERT_EQ(locaLength, uint32_t(c.glyphs + 1) * (format ? 4 : 2));
        Bytes trimmed = simpleGlyph(kSquare);
        trimmed.resize((trimmed.size() + 3) & ~size_t(3), 0);
        for (int g = 0; g < c.glyphs; ++g) {
            const Bytes saved(glyf + offset(g), glyf + offset(g + 1));
            const int fault = c.faults[size_t(g)];
            const Bytes read = fault == 1   ? Bytes()
                               : fault == 3 ? trimmed
                                            : Bytes(f.glyf.begin() + f.offsets[size_t(g)],
                                                    f.glyf.begin() + f.offsets[size_t(g) + 1]);
            EXPECT_EQ(saved, read) << "glyph " << g;
        }
        std::free(glyf);
        std::free(written);
        uglDelete(&r);
    }
}

// A borrowed 'glyf' is read in place and left to its owner when the
// repository goes; a copied one no longer depends on the caller's bytes.
TEST(UglRepository, BorrowedGlyfIsReadInPlaceAndLeftToItsOwner)
{
    for (const bool borrow : {false, true}) {
        SCOPED_TRACE(borrow ? "borrowed" : "copied");
        Font f;
        f.add(simpleGlyph(kSquare));
        const Bytes l = f.loca();
        UGLRepository *r = nullptr;
        ASSERT_EQ(uglExtIntGlyfData(f.glyf.data(), uint32_t(f.glyf.size()), l.data(), uint32_t(l.size()), 1, 1000,
                                    &r, borrow),
                  0);
        const uint8_t *bytes = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(uglGlyfSourceGlyph(static_cast<const UGLGlyfSource *>(r->sources[0].handle), 0, &bytes, &length,
                                     nullptr),
                  0);
        EXPECT_EQ(bytes == f.glyf.data(), borrow);
        EXPECT_TRUE(samePoints(Outline(r, 0).points(), closedSquare(0, 0)));
        if (!borrow) {
            std::fill(f.glyf.begin(), f.glyf.end(), uint8_t(0));
            EXPECT_TRUE(samePoints(Outline(r, 0).points(), closedSquare(0, 0)));
        }
        // Freeing the caller's vector here would be an invalid free.
        uglDelete(&r);
    }
}

// Glyphs of another font go in at a position (beyond the end or -1
// appends), keep their own source and index there, and bring their metrics
// scaled to the target's units.
TEST(UglRepository, InsertedGlyphsTakeTheirPlaceSourceAndScaledMetrics)
{
    Font f;
    for (int k = 0; k < 5; ++k)
        f.add(simpleGlyph(kSquare));
    const Bytes cff = cffFont(10);
    const struct {
        int position;
        int first; // position of the first inserted glyph
    } cases[] = {{3, 3}, {0, 0}, {5, 5}, {99, 5}, {-1, 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position);
        UGLRepository *r = f.repository(2048);
        std::vector<UGLGlyph> metrics(9);
        metrics[0].advanceWidth = 500;
        metrics[0].lsb = -3;
        metrics[0].advanceHeight = 1000;
        metrics[0].tsb = 3;
        ASSERT_EQ(uglInsertCff(r, c.position, cff.data(), uint32_t(cff.size()), metrics.data(), 1), 0);
        ASSERT_EQ(uglGetGlyphCount(r), 14u);
        ASSERT_EQ(r->sourceCount, 2u);
        for (int g = 0; g < 14; ++g) {
            const UGLGlyph *glyph = uglGetGlyph(r, g);
            const bool inserted = g >= c.first && g < c.first + 9;
            EXPECT_EQ(glyph->source, &r->sources[inserted ? 1 : 0]) << g;
            EXPECT_EQ(glyph->index, inserted ? g - c.first + 1 : (g < c.first ? g : g - 9)) << g;
        }
        const UGLGlyph *first = uglGetGlyph(r, c.first);
        EXPECT_EQ(first->advanceWidth, 1024);
        EXPECT_EQ(first->lsb, -7);
        EXPECT_EQ(first->advanceHeight, 2048);
        EXPECT_EQ(first->tsb, 6);
        EXPECT_EQ(uglGetGlyph(r, c.first + 1)->advanceWidth, 0);
        // The triangle of the inserted font's glyph 1, as FreeType draws it.
        RwbCharacter *rec = rwb_new();
        ASSERT_EQ(uglLoadOutline(r, c.first, rec), 0);
        EXPECT_EQ((rwb_get_flags(rec) & 0xF), 2);
        EXPECT_EQ(rwb_get_unit(rec, 0), 1000);
        EXPECT_EQ(rwb_get_point_count(rec), 4);
        EXPECT_EQ(rwb_get_xmax(rec), 100);
        rwb_delete(&rec);
        // Inserted glyphs over positions of the target differ from it.
        EXPECT_EQ(uglNextChangedGlyph(r, -1, 1), c.first < 5 ? c.first : -1);
        uglDelete(&r);
    }
    // Direct scaling: advances to nearest, bearings down.
    const struct {
        double scale;
        int advance, bearing, advanceOut, bearingOut;
    } scales[] = {{2.048, 500, -3, 1024, -7}, {2.048, 1, 1, 2, 2}, {0.5, 3, -3, 2, -2}, {1.0, 7, -7, 7, -7}};
    for (const auto &s : scales) {
        UGLGlyph from{}, to{};
        from.advanceWidth = uint16_t(s.advance);
        from.lsb = int16_t(s.bearing);
        uglScaleGlyphMetrics(&to, &from, s.scale);
        EXPECT_EQ(to.advanceWidth, s.advanceOut) << s.scale << " " << s.advance;
        EXPECT_EQ(to.lsb, s.bearingOut) << s.scale << " " << s.bearing;
    }
    // Glyph data of a 'glyf' font inserted the same way.
    UGLRepository *r = f.repository();
    const Bytes loca = f.loca();
    ASSERT_EQ(uglInsertGlyfData(r, 2, f.glyf.data(), uint32_t(f.glyf.size()), loca.data(), uint32_t(loca.size()), 1,
                                1000, nullptr, 0),
              0);
    EXPECT_EQ(uglGetGlyphCount(r), 10u);
    EXPECT_EQ(uglGetGlyph(r, 2)->index, 0);
    EXPECT_EQ(uglGetGlyph(r, 7)->index, 2);
    Outline inserted(r, 3);
    EXPECT_TRUE(samePoints(inserted.points(), closedSquare(0, 0)));
    // Nothing to insert is no failure.
    EXPECT_EQ(uglInsertCff(r, 0, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(uglInsertCff(r, 0, cff.data(), 7, nullptr, 0), 2);
    EXPECT_EQ(uglGetGlyphCount(r), 10u);
    uglDelete(&r);
}

TEST(UglRepository, ZovNamesGiveCharacterNumbers)
{
    const struct {
        const char *name;
        long number;
    } cases[] = {{"ZOV12", 12}, {"ZOV1", 1}, {"ZOV0", -5}, {"ZOV-3", -5}, {"ZOV", -5}, {"ZOVx", -5},
                 {"zov12", -5}, {"A", -5},   {nullptr, -5}};
    for (const auto &c : cases)
        EXPECT_EQ(uglParseCharName(c.name, -5), c.number) << (c.name ? c.name : "null");
}

// Storing, stepping through and reverting edits, with the statuses the
// glyph list reports.
TEST(UglRepository, EditsAreStoredSteppedThroughAndReverted)
{
    Font f;
    for (int k = 0; k < 10; ++k)
        f.add(simpleGlyph(kSquare));
    UGLRepository *r = f.repository();
    const Bytes loca = f.loca();
    // One glyph appended beyond the target's glyphs.
    ASSERT_EQ(uglInsertGlyfData(r, -1, f.glyf.data(), uint32_t(f.glyf.size()), loca.data(), 8, 1, 1000, nullptr, 0),
              0);
    ASSERT_EQ(uglGetGlyphCount(r), 11u);
    // A glyph appended beyond the font's glyphs replaces none of them.
    EXPECT_FALSE(uglHasChangedGlyphs(r));
    const std::vector<Pt> triangle = {{10, 10, true}, {300, 10, true}, {150, 400, false}, {10, 10, true}};
    RwbCharacter *rec = record(triangle);
    const struct {
        int glyph, rc;
    } stores[] = {{4, 0}, {4, -1}, {9, 0}, {10, 0}, {11, 1}, {-1, 1}};
    testing::internal::CaptureStdout();
    for (const auto &s : stores)
        EXPECT_EQ(uglIndexSetRwb(r, s.glyph, rec, 1), s.rc) << s.glyph;
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Internal error pglyph == 0"), std::string::npos);
    EXPECT_TRUE(uglHasChangedGlyphs(r));
    const struct {
        int glyph, direction, result;
    } steps[] = {{-1, 1, 4}, {4, 1, 9}, {9, 1, 10}, {10, 1, -1}, {-1, -1, 10}, {10, -1, 9}, {4, -1, -1},
                 {0, -1, -1}, {4, 0, 4},  {5, 0, -1}};
    for (const auto &s : steps)
        EXPECT_EQ(uglNextChangedGlyph(r, s.glyph, s.direction), s.result) << s.glyph << "/" << s.direction;
    EXPECT_FALSE(uglGlyphIsUnchanged(r, 4, 0));
    EXPECT_TRUE(uglGlyphIsUnchanged(r, 4, 2));
    EXPECT_FALSE(uglGlyphIsUnchanged(r, 10, 2));
    EXPECT_TRUE(samePoints(Outline(r, 4).points(), triangle));
    EXPECT_EQ(uglGetOutline(r, 4, 0), uglGetEditedOutline(r, 4));
    RwbCharacter *source = uglGetOutline(r, 4, UGL_OUTLINE_FROM_SOURCE);
    ASSERT_TRUE(source);
    EXPECT_NE(source, uglGetEditedOutline(r, 4));
    EXPECT_EQ(rwb_get_point_count(source), 5);
    uglReleaseOutline(r, 4, &source);
    EXPECT_FALSE(source);
    const struct {
        int glyph, rc;
    } reverts[] = {{0, -1}, {4, 0}, {4, -1}, {10, -2}, {-1, 1}, {11, -1}};
    for (const auto &v : reverts)
        EXPECT_EQ(uglIndexRevertGlyph(r, v.glyph), v.rc) << v.glyph;
    EXPECT_TRUE(samePoints(Outline(r, 4).points(), closedSquare(0, 0)));
    EXPECT_EQ(uglNextChangedGlyph(r, -1, 1), 9);
    rwb_delete(&rec);
    uglDelete(&r);
    EXPECT_EQ(uglNextChangedGlyph(nullptr, -1, 1), -1);
    EXPECT_FALSE(uglHasChangedGlyphs(nullptr));
}

// Glyph information: names by the source, defaults beyond the glyphs, the
// advance to nearest and the box outward.
TEST(UglRepository, GlyphInfoNamesDefaultsAndRounding)
{
    Font f;
    for (int k = 0; k < 3; ++k) {
        Bytes g = simpleGlyph(kSquare);
        g[7] = 100; // the header's box, which the glyph info reads
        g[9] = 50;
        f.add(g);
    }
    UGLRepository *r = f.repository();
    const uint8_t pairs[4] = {0x2C, 0x01, 0x05, 0x00}; // 300 and 5, as the metrics lists keep them
    EXPECT_EQ(uglSetAdvanceWidths(r, 2, pairs, 1), 3u);
    int index = 0, cid = 0, fd = 0, advance = 0, box[4] = {1, 1, 1, 1};
    const char *name = nullptr;
    UGLSource *source = nullptr;
    uglGetGlyphInfo(r, 2, &index, &source, &name, &cid, &fd, &advance, &box[0], &box[1], &box[2], &box[3]);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(source, &r->sources[0]);
    EXPECT_STREQ(name, "GID2");
    EXPECT_EQ(cid, -1);
    EXPECT_EQ(fd, 0);
    EXPECT_EQ(advance, 300);
    const int square[4] = {0, 0, 100, 50};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(box[k], square[k]) << k;
    for (int n : {3, -1}) {
        uglGetGlyphInfo(r, n, &index, &source, &name, &cid, &fd, &advance, &box[0], &box[1], &box[2], &box[3]);
        EXPECT_EQ(index, -1);
        EXPECT_FALSE(source);
        EXPECT_FALSE(name);
        EXPECT_EQ(cid, -1);
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(advance, 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(box[k], 0) << n << " " << k;
    }
    // An edited outline: advance 499.5 and a box of 10.2 to 20.7.
    RwbCharacter *rec = rwb_new();
    const int16_t types[4] = {12, 13, 13, 13};
    const float x[4] = {10.2f, 20.7f, 20.7f, 10.2f}, y[4] = {10.2f, 10.2f, 20.7f, 10.2f};
    ASSERT_EQ(rwb_set_points(rec, 4, types, x, y), 0);
    rwb_update_header(rec, 0, 1);
    rwb_set_metrics(rec, -1, 499.5, 10.2, 0, 0);
    ASSERT_EQ(uglIndexSetRwb(r, 1, rec, 1), 0);
    uglGetGlyphInfo(r, 1, nullptr, nullptr, &name, nullptr, nullptr, &advance, &box[0], &box[1], &box[2], &box[3]);
    EXPECT_STREQ(name, "GID1");
    EXPECT_EQ(advance, 500);
    const int rounded[4] = {10, 10, 21, 21};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(box[k], rounded[k]) << k;
    rwb_delete(&rec);
    uglDelete(&r);

    // A CFF target names its glyphs from the charset.
    const Bytes cff = cffFont(4);
    ASSERT_EQ(uglExtIntCff(cff.data(), uint32_t(cff.size()), &r), 0);
    EXPECT_EQ(uglGetTargetType(r), int(UGL_TARGET_CFF));
    EXPECT_EQ(uglGetTargetFormat(r), 2);
    EXPECT_EQ(uglGetTargetUnit(r), 1000);
    EXPECT_EQ(uglGetGlyphCount(r), 4u);
    const char *names[4] = {".notdef", "space", "exclam", "quotedbl"};
    for (int g = 0; g < 4; ++g) {
        uglGetGlyphInfo(r, g, nullptr, nullptr, &name, &cid, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_STREQ(name, names[g]);
        EXPECT_EQ(cid, -1);
    }
    uglGetGlyphInfo(r, 1, nullptr, nullptr, nullptr, nullptr, nullptr, &advance, &box[0], &box[1], &box[2], &box[3]);
    const int triangle[4] = {0, 0, 100, 100};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(box[k], triangle[k]) << k;
    uglDelete(&r);
    EXPECT_EQ(uglExtIntCff(cff.data(), 9, &r), 2);
    EXPECT_FALSE(r);
}

// Metrics arrays are read from their first glyph on and never past their
// count; packed table bytes give the long and the short metrics.
TEST(UglRepository, MetricsArraysAndPackedMetrics)
{
    Font f;
    for (int k = 0; k < 3; ++k)
        f.add(simpleGlyph(kSquare));
    UGLRepository *r = f.repository();
    const uint16_t pairs[4] = {100, 1, 200, 2};
    const struct {
        uint32_t first, count, end;
        int width[3];
    } cases[] = {{1, 5, 3, {0, 100, 200}}, {0, 1, 1, {100, 100, 200}}, {2, 2, 3, {100, 100, 100}},
                 {3, 2, 3, {100, 100, 100}}, {0xFFFFFFFFu, 2, 0xFFFFFFFFu, {100, 100, 100}}};
    for (const auto &c : cases) {
        EXPECT_EQ(uglSetAdvanceWidths(r, c.first, pairs, c.count), c.end) << c.first;
        for (int g = 0; g < 3; ++g)
            EXPECT_EQ(uglGetGlyph(r, g)->advanceWidth, c.width[g]) << c.first << " " << g;
    }
    EXPECT_EQ(uglSetAdvanceHeights(r, 0, pairs, 2), 2u);
    EXPECT_EQ(uglGetGlyph(r, 1)->advanceHeight, 200);
    EXPECT_EQ(uglGetGlyph(r, 1)->tsb, 2);
    uint8_t *out = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(uglGetAdvanceHeights(r, &out, &count), 0);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(0, memcmp(out, pairs, 8));
    std::free(out);

    const struct {
        Bytes table;
        SfntStatus rc;
        int advance[3], bearing[3];
    } packed[] = {
        {{0, 10, 0, 1, 0, 20, 0, 2, 0, 3}, 0, {10, 20, 20}, {1, 2, 3}},
        {{0, 10, 0, 1, 0, 20, 0, 2, 0, 30, 0, 3}, 0, {10, 20, 30}, {1, 2, 3}},
        {{0, 10, 0, 1, 0, 2}, 2, {}, {}},          // fewer bearings than glyphs
        {Bytes(14, 0), 2, {}, {}},                 // more long metrics than glyphs
        {{0, 10, 0, 1, 0, 2, 0, 3, 0}, 1, {}, {}}, // odd length
    };
    for (const auto &p : packed) {
        SCOPED_TRACE(p.table.size());
        ASSERT_EQ(uglSetPackedMetrics(r, p.table.data(), uint32_t(p.table.size()), nullptr, 0), p.rc);
        if (p.rc)
            continue;
        for (int g = 0; g < 3; ++g) {
            EXPECT_EQ(uglGetGlyph(r, g)->advanceWidth, p.advance[g]) << g;
            EXPECT_EQ(uglGetGlyph(r, g)->lsb, p.bearing[g]) << g;
        }
    }
    uglDelete(&r);
}

TEST(UglRepository, RangesAreClampedAndRemovalClosesTheGap)
{
    const struct {
        uint32_t count;
        int first, last, n, firstOut, lastOut;
    } cases[] = {{4, 1, 2, 2, 1, 2}, {4, 2, 9, 2, 2, 3}, {4, 4, 5, 0, -1, 0},
                 {4, 2, 1, 0, -1, 0}, {0, 0, 0, 0, -1, 0}, {4, -1, 2, 0, -1, 0}};
    for (const auto &c : cases) {
        int first = c.first, last = c.last;
        EXPECT_EQ(uglClampRange(c.count, &first, &last), c.n) << c.first << ".." << c.last;
        EXPECT_EQ(first, c.firstOut);
        EXPECT_EQ(last, c.lastOut);
    }
    Font f;
    for (int k = 0; k < 4; ++k)
        f.add(simpleGlyph(kSquare));
    UGLRepository *r = f.repository();
    RwbCharacter *rec = record(kSquare);
    ASSERT_EQ(uglIndexSetRwb(r, 2, rec, 1), 0);
    uglSetGlyphNameAndFD(r, 1, "ZOV7", -1);
    EXPECT_EQ(uglGetCharNumber(r, 1), 7);
    EXPECT_EQ(uglRemoveGlyphs(r, 1, 2), 0);
    EXPECT_EQ(uglGetGlyphCount(r), 2u);
    EXPECT_EQ(uglGetGlyph(r, 1)->index, 3);
    EXPECT_EQ(uglRemoveGlyphs(r, 5, 9), 0);
    EXPECT_EQ(uglGetGlyphCount(r), 2u);
    rwb_delete(&rec);
    uglDelete(&r);
}

// The 'glyf' and 'loca' writer: stored descriptions byte for byte, without
// instructions when asked, the 'loca' format by the offsets or the flag,
// and composites rebuilt as simple glyphs when asked.
TEST(UglRepository, GlyfAndLocaAreWrittenAsTheFlagsAsk)
{
    enum Kind { Plain, Instructed, Odd, Empty, Composite };
    auto font = [](Kind kind) {
        Font f;
        Bytes odd = simpleGlyph(kSquare);
        odd.push_back(0); // 35 bytes
        switch (kind) {
        case Plain:
            f.add(simpleGlyph(kSquare));
            f.add(simpleGlyph(closedSquare(5, 5)));
            break;
        case Instructed:
            f.add(withInstructions(kSquare, 20));
            break;
        case Odd:
            f.glyf = odd;
            f.offsets.push_back(uint32_t(odd.size()));
            f.add(simpleGlyph(kSquare));
            break;
        case Empty:
            for (int k = 0; k < 3; ++k)
                f.add({});
            break;
        case Composite:
            f.add(simpleGlyph(kSquare));
            f.add(compositeGlyph({{0, 0x0002, 0, 0, {}}, {0, 0x0002, 200, 0, {}}}));
            break;
        }
        return f;
    };
    const struct {
        Kind kind;
        uint32_t flags;
        int format;
        size_t glyfSize; // 0: as stored
        size_t locaSize;
    } cases[] = {{Plain, 0, 0, 0, 6},      {Plain, UGL_OP_LONG_LOCA, 1, 0, 12}, {Instructed, 0, 0, 0, 4},
                 {Instructed, UGL_OP_NO_HINTS, 0, 34, 4}, {Odd, 0, 1, 0, 12}, {Empty, 0, 0, 0, 8},
                 {Composite, 0, 0, 0, 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " flags " << c.flags);
        const Font f = font(c.kind);
        UGLRepository *r = f.repository();
        const Written w(r, c.flags);
        ASSERT_EQ(w.rc, 0);
        EXPECT_EQ(w.format, c.format);
        EXPECT_EQ(w.unitsPerEm, 1000);
        EXPECT_EQ(w.loca.size(), c.locaSize);
        if (c.glyfSize == 0)
            EXPECT_EQ(w.glyf, f.glyf);
        else
            EXPECT_EQ(w.glyf.size(), c.glyfSize);
        // What was written reads back to the same outlines.
        UGLRepository *back = nullptr;
        ASSERT_EQ(readBack(w, &back), 0);
        ASSERT_EQ(uglGetGlyphCount(back), uglGetGlyphCount(r));
        for (int g = 0; g < int(uglGetGlyphCount(r)); ++g)
            EXPECT_TRUE(samePoints(Outline(back, g).points(), Outline(r, g).points())) << g;
        EXPECT_EQ(uglGlyphHasInstructions(back, 0), c.kind == Instructed && !(c.flags & UGL_OP_NO_HINTS));
        uglDelete(&back);
        uglDelete(&r);
    }
    // Without components: the composite comes out simple, its points moved.
    const Font f = font(Composite);
    UGLRepository *r = f.repository();
    EXPECT_TRUE(uglGlyfIsComposite(uglGetGlyph(r, 1)));
    const Written w(r, UGL_OP_NO_COMPOSITE);
    ASSERT_EQ(w.rc, 0);
    UGLRepository *back = nullptr;
    ASSERT_EQ(readBack(w, &back), 0);
    EXPECT_FALSE(uglGlyfIsComposite(uglGetGlyph(back, 1)));
    std::vector<Pt> both = closedSquare(0, 0), second = closedSquare(200, 0);
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_TRUE(samePoints(Outline(back, 1).points(), both));
    uglDelete(&back);
    uglDelete(&r);
}

// Edited glyphs are encoded from their records (even length, the outline as
// edited), the rest kept byte for byte; an edit beyond 16 bits stops the
// writer with its line, and an autohint request hints the edited glyph once
// for both passes (one trace) and gives it its program.
TEST(UglRepository, EditedGlyphsAreEncodedAndTheRestKept)
{
    Font f;
    for (int k = 0; k < 4; ++k)
        f.add(withInstructions(kSquare, 4));
    UGLRepository *r = f.repository();
    const std::vector<Pt> triangle = {{10, 10, true}, {300, 10, true}, {150, 400, false}, {10, 10, true}};
    RwbCharacter *rec = record(triangle);
    ASSERT_EQ(uglIndexSetRwb(r, 1, rec, 1), 0);
    testing::internal::CaptureStdout();
    const Written w(r, UGL_OP_AUTOHINT);
    const std::string trace = testing::internal::GetCapturedStdout();
    ASSERT_EQ(w.rc, 0);
    EXPECT_EQ(timesHinted(trace), 1u) << "hinted once for both passes\n" << trace;
    UGLRepository *back = nullptr;
    ASSERT_EQ(readBack(w, &back), 0);
    EXPECT_TRUE(samePoints(Outline(back, 1).points(), triangle));
    for (int g : {0, 2, 3}) {
        uint32_t offset = 0, length = 0, oldOffset = 0, oldLength = 0;
        ASSERT_EQ(uglGetGlyfLocation(back, g, &offset, &length), 0);
        ASSERT_EQ(uglGetGlyfLocation(r, g, &oldOffset, &oldLength), 0);
        ASSERT_EQ(length, oldLength);
        EXPECT_EQ(0, memcmp(w.glyf.data() + offset, f.glyf.data() + oldOffset, length)) << g;
    }
    uint32_t offset = 0, length = 0;
    ASSERT_EQ(uglGetGlyfLocation(back, 1, &offset, &length), 0);
    EXPECT_EQ(length % 2, 0u);
    // Autohinted: its bottom line anchored, its points touched.
    EXPECT_TRUE(uglGlyphHasInstructions(back, 1));
    uglDelete(&back);

    rec->x[1] = 40000.0f;
    ASSERT_EQ(uglIndexSetRwb(r, 2, rec, 1), 0);
    testing::internal::CaptureStdout();
    const Written bad(r, 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "evaluate glyph data size : uglIndexGlyfData(pugl,2,...) failed with error code 7006"),
              std::string::npos);
    EXPECT_EQ(bad.rc, SFNT_INVALID);
    EXPECT_TRUE(bad.glyf.empty() && bad.loca.empty());
    EXPECT_EQ(bad.format, -1);
    rwb_delete(&rec);
    uglDelete(&r);
}

// A glyph marked for autohinting is hinted once when the glyph list shows it; edited after
// that, it is hinted anew for the save, which writes the edited points.
TEST(UglRepository, AGlyphShownHintedThenEditedSavesTheEdit)
{
    Font f;
    for (int k = 0; k < 3; ++k)
        f.add(withInstructions(kSquare, 4));
    UGLRepository *r = f.repository();
    const std::vector<Pt> shown = {{10, 10, true}, {300, 10, true}, {150, 400, false}, {10, 10, true}};
    const std::vector<Pt> edited = {{20, 0, true}, {500, 0, true}, {260, 600, true}, {20, 0, true}};
    RwbCharacter *rec = record(shown);
    rwb_set_mark(rec, 1);
    ASSERT_EQ(uglIndexSetRwb(r, 1, rec, 1), 0);
    rwb_delete(&rec);
    testing::internal::CaptureStdout();
    GlyfGlyph decoded{};
    ASSERT_EQ(uglDecodeGlyfData(r, 1, &decoded), 0);
    SfntFreeGlyf(&decoded);
    rec = record(edited);
    rwb_set_mark(rec, 1);
    ASSERT_EQ(uglIndexSetRwb(r, 1, rec, 1), 0);
    rwb_delete(&rec);
    const Written w(r, UGL_OP_AUTOHINT);
    const std::string trace = testing::internal::GetCapturedStdout();
    ASSERT_EQ(w.rc, 0);
    EXPECT_GE(timesHinted(trace), 2u) << "hinted for the display and again for the save\n" << trace;
    UGLRepository *back = nullptr;
    ASSERT_EQ(readBack(w, &back), 0);
    EXPECT_TRUE(samePoints(Outline(back, 1).points(), edited));
    EXPECT_TRUE(uglGlyphHasInstructions(back, 1));
    uglDelete(&back);
    uglDelete(&r);
}

// The points and flag bytes of a simple glyph's bytes.
std::vector<Pt> storedPoints(const uint8_t *bytes, uint32_t length, uint8_t *firstFlags = nullptr)
{
    std::vector<Pt> out;
    GlyfGlyph glyph{};
    if (SfntExtIntGlyf(&glyph, bytes, length) != 0 || glyph.numberOfContours <= 0)
        return out;
    const auto *simple = static_cast<const GlyfSimple *>(glyph.data);
    int x = 0, y = 0;
    for (uint16_t i = 0; i < simple->pointCount; ++i) {
        x += simple->points[i].x;
        y += simple->points[i].y;
        out.push_back({x, y, (simple->points[i].flags & 1) != 0});
    }
    if (firstFlags && simple->pointCount)
        *firstFlags = simple->points[0].flags;
    SfntFreeGlyf(&glyph);
    return out;
}

// An edited glyph is written with the points it was read with where they
// did not move: a point of its own stays one, an implied point stays implied
// while it is the midpoint of its controls as written, and a glyph whose
// points all stayed keeps its bytes less its instructions.
TEST(UglRepository, EditedGlyphKeepsThePointsItWasReadWith)
{
    // (100, 50.5) is implied; (-50, 50) is a midpoint the glyph holds as a
    // point of its own.
    const std::vector<Pt> read = {{0, 0, true},    {100, 0, false},  {100, 101, false}, {0, 101, true},
                                  {-50, 80, false}, {-50, 50, true}, {-50, 20, false}};
    Bytes glyph = withInstructions(read, 3);
    glyph[14 + 3] |= 0x40; // the overlap mark, on the first point's flags
    Bytes stripped = simpleGlyph(read);
    stripped[14] |= 0x40;
    // The header gives the box of the curves, inside that of the points.
    for (Bytes *b : {&glyph, &stripped}) {
        const int box[4] = {-40, 0, 100, 101};
        for (int k = 0; k < 4; ++k) {
            (*b)[2 + 2 * k] = uint8_t(uint16_t(box[k]) >> 8);
            (*b)[3 + 2 * k] = uint8_t(box[k] & 0xFF);
        }
    }
    if (stripped.size() & 1)
        stripped.push_back(0);
    // The record's points as loaded: the implied point explicit, the start
    // repeated at the end.
    const auto at = [](const RwbCharacter *rec, float x, float y) {
        for (int i = 0; i < rwb_get_point_count(rec); ++i)
            if (rec->x[i] == x && rec->y[i] == y)
                return i;
        return -1;
    };
    struct Case {
        const char *name;
        std::function<void(RwbCharacter *)> edit;
        std::vector<Pt> written; // empty: the bytes read, less the instructions
    };
    const Case cases[] = {
        {"nothing moved", [](RwbCharacter *) {}, {}},
        {"rounded as the editor stores it",
         [](RwbCharacter *rec) { rwb_round_truetype(rec, rwb_get_lsb(rec) - double(rwb_get_xmin(rec))); }, {}},
        {"an on-curve point moved",
         [&](RwbCharacter *rec) {
             const int i = at(rec, 0, 101);
             rec->x[i] += 7;
             rec->y[i] -= 3;
         },
         {{0, 0, true}, {100, 0, false}, {100, 101, false}, {7, 98, true}, {-50, 80, false}, {-50, 50, true},
          {-50, 20, false}}},
        {"a control moved off its implied point: the point is one of its own, rounded",
         [&](RwbCharacter *rec) { rec->y[at(rec, 100, 101)] = 103; },
         {{0, 0, true}, {100, 0, false}, {100, 51, true}, {100, 103, false}, {0, 101, true}, {-50, 80, false},
          {-50, 50, true}, {-50, 20, false}}},
        {"a control moved by a unit: its implied point, rounded, is the midpoint again",
         [&](RwbCharacter *rec) { rec->y[at(rec, 100, 101)] = 102; },
         {{0, 0, true}, {100, 0, false}, {100, 102, false}, {0, 101, true}, {-50, 80, false}, {-50, 50, true},
          {-50, 20, false}}},
        {"both controls moved with their implied point",
         [&](RwbCharacter *rec) {
             for (int i : {at(rec, 100, 0), at(rec, 100, 50.5f), at(rec, 100, 101)})
                 rec->x[i] += 10;
         },
         {{0, 0, true}, {110, 0, false}, {110, 101, false}, {0, 101, true}, {-50, 80, false}, {-50, 50, true},
          {-50, 20, false}}},
        {"a point removed: the midpoint of its own still stays",
         [&](RwbCharacter *rec) {
             const int i = at(rec, 0, 101);
             const int n = rwb_get_point_count(rec) - 1;
             std::vector<int16_t> t(rec->types, rec->types + n + 1);
             std::vector<float> x(rec->x, rec->x + n + 1), y(rec->y, rec->y + n + 1);
             t.erase(t.begin() + i);
             x.erase(x.begin() + i);
             y.erase(y.begin() + i);
             rwb_set_points(rec, n, t.data(), x.data(), y.data());
         },
         {{0, 0, true}, {100, 0, false}, {100, 101, false}, {-50, 80, false}, {-50, 50, true}, {-50, 20, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Font f;
        f.add(glyph);
        UGLRepository *r = f.repository();
        RwbCharacter *loaded = uglGetOutline(r, 0, 0);
        ASSERT_NE(loaded, nullptr);
        RwbCharacter *edited = rwb_clone(loaded);
        uglReleaseOutline(r, 0, &loaded);
        ASSERT_EQ(rwb_get_point_count(edited), 9);
        c.edit(edited);
        rwb_update_header(edited, 0, 1);
        ASSERT_EQ(uglIndexSetRwb(r, 0, edited, 1), 0);
        rwb_delete(&edited);
        // The box is the outline's own, as written, not moved onto the bearing (0).
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        uglGetGlyphInfo(r, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &x0, &y0, &x1, &y1);
        EXPECT_EQ(x0, -50);
        const Written w(r, 0);
        ASSERT_EQ(w.rc, 0);
        if (c.written.empty()) {
            EXPECT_EQ(w.glyf, stripped);
        } else {
            uint8_t flags = 0;
            EXPECT_TRUE(samePoints(storedPoints(w.glyf.data(), uint32_t(w.glyf.size()), &flags), c.written));
            EXPECT_EQ(flags & 0x40, 0x40);
            // The left edge did not move: the header keeps its x minimum,
            // where FreeType places the glyph from.
            ASSERT_GE(w.glyf.size(), 10u);
            EXPECT_EQ(int16_t((w.glyf[2] << 8) | w.glyf[3]), -40);
        }
        uglDelete(&r);
    }
}

// Component cycles end every walk over components with a status or at the
// repeated glyph: drawing, the instruction test, statistics and references.
TEST(UglRepository, ComponentCyclesEndEveryWalk)
{
    Font f;
    f.add(withInstructions(kSquare, 2)); // 0
    f.add(compositeGlyph({{2, 0x0002, 0, 0, {}}})); // 1 -> 2
    f.add(compositeGlyph({{1, 0x0002, 0, 0, {}}, {0, 0x0002, 0, 0, {}}})); // 2 -> 1, 0
    f.add(compositeGlyph({{3, 0x0002, 0, 0, {}}})); // 3 -> 3
    f.add(compositeGlyph({{0, 0x0002, 0, 0, {}}, {0, 0x0002, 9, 0, {}}})); // 4 -> 0, 0
    UGLRepository *r = f.repository();
    const struct {
        int glyph;
        SfntStatus draw;
        int instructions;
        uint32_t contours, composites;
    } cases[] = {{0, 0, 1, 1, 0}, {1, SFNT_INVALID, 1, 1, 2}, {2, SFNT_INVALID, 1, 1, 2}, {3, SFNT_INVALID, 0, 0, 1},
                 {4, 0, 1, 2, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.glyph);
        EXPECT_EQ(Outline(r, c.glyph).rc, c.draw);
        EXPECT_EQ(uglGlyphHasInstructions(r, c.glyph), c.instructions);
        uint32_t contours = 0, composites = 0;
        EXPECT_EQ(uglGlyphStats(r, c.glyph, nullptr, &contours, nullptr, nullptr, nullptr, &composites, nullptr,
                                nullptr, nullptr, nullptr),
                  0);
        EXPECT_EQ(contours, c.contours);
        EXPECT_EQ(composites, c.composites);
        EXPECT_TRUE(uglGlyphReferences(r, c.glyph, c.glyph));
        // A damaged glyph still comes out as an outline of the target.
        RwbCharacter *o = uglGetOutline(r, c.glyph, 0);
        ASSERT_TRUE(o);
        EXPECT_EQ((rwb_get_flags(o) & 0xF), 4);
        EXPECT_EQ(rwb_get_unit(o, 0), 1000);
        EXPECT_EQ(rwb_get_point_count(o) == 0, c.draw != 0);
        uglReleaseOutline(r, c.glyph, &o);
    }
    const struct {
        int a, b;
        bool uses;
    } refs[] = {{1, 2, true}, {2, 1, true}, {1, 0, true}, {0, 1, false}, {4, 0, true}, {3, 0, false}, {5, 0, false}};
    for (const auto &ref : refs)
        EXPECT_EQ(uglGlyphReferences(r, ref.a, ref.b), ref.uses) << ref.a << " " << ref.b;
    uglDelete(&r);
}

// The glyph-level queries beside the outlines: next free glyph and the
// guideline heights by the bottom or top of each reference glyph.
TEST(UglRepository, GuidelinesAndAutohintParameters)
{
    Font f;
    f.add(simpleGlyph({{0, -200, true}, {300, -200, true}, {300, 700, true}}));
    f.add({}); // empty
    f.add(simpleGlyph(kSquare));
    UGLRepository *r = f.repository();
    EXPECT_EQ(uglNextFreeGid(r), 3);
    EXPECT_EQ(uglNextFreeGid(nullptr), -1);
    // Baseline, its overshoot and the descender take bottoms, the rest tops.
    const int glyphs[11] = {0, 2, 0, 2, -1, 0, 0, 0, 0, 0, 0};
    float values[11];
    r->autohint.guidelines[4] = 77;
    testing::internal::CaptureStdout();
    EXPECT_EQ(uglEvalAutohintingGuidelines(r, 2000, glyphs, values), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("uglEvalAutohintingGuidelines() was called"),
              std::string::npos);
    const float expected[11] = {-400, 0, 1400, 100, 0, 1400, 1400, 1400, 1400, 1400, -400};
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(values[k], expected[k]) << k;
    // No reference glyph: reported 0, the guideline measured before stays.
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(r->autohint.guidelines[k], k == 4 ? 77 : expected[k]) << k;
    uglSetAutohintParams(r, 2000, 0x10, 10, 50, 1000);
    EXPECT_EQ(r->autohint.flags, 0x10);
    EXPECT_EQ(r->autohint.stemTolerance, 20);
    EXPECT_EQ(r->autohint.stemLength, 100);
    EXPECT_EQ(r->autohint.bodySize, 2000);
    uglSetAutohintParams(r, 2000, 0, 10, 50, 0.5);
    EXPECT_EQ(r->autohint.stemLength, 50);
    uglDelete(&r);
}

// DejaVuSans saved without edits gives its own 'glyf' and 'loca' back.
TEST(UglRepositoryRealFonts, UnchangedDejaVuSansIsWrittenByteForByte)
{
    SfntFont *font = nullptr;
    ASSERT_EQ(SfntRead(&font, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 0);
    SfntTableEntry *glyf = nullptr, *loca = nullptr, *head = nullptr, *maxp = nullptr;
    ASSERT_TRUE(SfntFindTable(font, SfntStringToTag("glyf"), &glyf));
    ASSERT_TRUE(SfntFindTable(font, SfntStringToTag("loca"), &loca));
    ASSERT_TRUE(SfntFindTable(font, SfntStringToTag("head"), &head));
    ASSERT_TRUE(SfntFindTable(font, SfntStringToTag("maxp"), &maxp));
    const int format = (head->data[50] << 8) | head->data[51];
    const uint32_t glyphs = uint32_t((maxp->data[4] << 8) | maxp->data[5]);
    UGLRepository *r = nullptr;
    ASSERT_EQ(uglExtIntGlyfData(glyf->data, glyf->length, loca->data, loca->length, format, 2048, &r), 0);
    EXPECT_EQ(uglGetGlyphCount(r), glyphs);
    const Written w(r, 0);
    ASSERT_EQ(w.rc, 0);
    EXPECT_EQ(w.format, format);
    EXPECT_TRUE(w.glyf == Bytes(glyf->data, glyf->data + glyf->length));
    EXPECT_TRUE(w.loca == Bytes(loca->data, loca->data + loca->length));
    uglDelete(&r);
    SfntClose(&font);
}

// fontTools' reading of the encoding of the first font of a CFF table (in
// an .otf file, or a bare CFF file): the glyph name at each code, ".notdef"
// for none; the predefined Standard encoding names only glyphs the charset
// has. Nothing for the predefined Expert encoding, which it does not list.
std::vector<std::string> fontToolsEncoding(const std::string &path)
{
    const std::string cmd = "/usr/bin/python3 -c \"import sys\n"
                            "from fontTools.cffLib import CFFFontSet\n"
                            "from fontTools.encodings.StandardEncoding import StandardEncoding\n"
                            "from fontTools.ttLib import TTFont\n"
                            "p = sys.argv[1]\n"
                            "if p.endswith('.otf'):\n"
                            "    cff = TTFont(p)['CFF '].cff\n"
                            "else:\n"
                            "    cff = CFFFontSet()\n"
                            "    cff.decompile(open(p, 'rb'), None)\n"
                            "top = cff.topDictIndex[0]\n"
                            "enc = top.Encoding\n"
                            "if enc == 'StandardEncoding':\n"
                            "    enc = [n if n in set(top.charset) else '.notdef' for n in StandardEncoding]\n"
                            "elif isinstance(enc, str):\n"
                            "    enc = []\n"
                            "print(' '.join(enc))\" '"
                            + path + "' 2>/dev/null";
    std::string out;
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    std::vector<std::string> names;
    size_t at = 0;
    while (at < out.size()) {
        const size_t end = out.find_first_of(" \n", at);
        if (end > at)
            names.push_back(out.substr(at, end - at));
        at = end == std::string::npos ? out.size() : end + 1;
    }
    return names;
}

std::vector<std::string> ourEncoding(UGLRepository *r)
{
    std::vector<std::string> names;
    for (int code = 0; code < 256; ++code) {
        const char *name = nullptr;
        const int g = uglGetCodeTable(r)[code];
        if (g >= 0)
            uglGetGlyphInfo(r, g, nullptr, nullptr, &name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr);
        names.push_back(name ? name : ".notdef");
    }
    return names;
}

// The string ids at the codes of predefined encoding e, as (code, id).
std::vector<std::pair<int, int>> encodingCodes(int e)
{
    std::vector<std::pair<int, int>> out;
    for (int code = 0; code < 256; ++code)
        if (const int sid = CffPredefinedEncodingSid(uint32_t(e), uint32_t(code)))
            out.push_back({code, sid});
    return out;
}

// Encodings read code by code as fontTools reads them, and the predefined
// encoding a font's names follow: Standard by the predefined encoding or by
// a custom one that says the same, MacExpert by a custom encoding, none
// when one code differs or a name is missing.
TEST(UglRepositoryEncodings, CodesNameWhatFontToolsReadsAndTheKindFollows)
{
    const auto standard = encodingCodes(0), macExpert = encodingCodes(2);
    std::vector<int> standardSids, macExpertSids;
    for (const auto &c : standard)
        standardSids.push_back(c.second);
    for (const auto &c : macExpert)
        macExpertSids.push_back(c.second);
    // Format 0: one code per glyph; format 1: ranges; 0x80: supplements.
    auto format0 = [](const std::vector<std::pair<int, int>> &codes, int skip) {
        Bytes b{0, uint8_t(codes.size())};
        for (size_t k = 0; k < codes.size(); ++k)
            b.push_back(uint8_t(int(k) == skip ? 1 : codes[k].first));
        return b;
    };
    Bytes ranges{1, 0};
    for (size_t k = 0; k < macExpert.size();) {
        size_t e = k;
        while (e + 1 < macExpert.size() && macExpert[e + 1].first == macExpert[e].first + 1)
            ++e;
        ranges.push_back(uint8_t(macExpert[k].first));
        ranges.push_back(uint8_t(e - k));
        ++ranges[1];
        k = e + 1;
    }
    std::vector<int> withoutA = standardSids;
    withoutA.erase(withoutA.begin() + 33); // "A", code 65
    Bytes supplement = format0(std::vector<std::pair<int, int>>(standard.begin(), standard.begin() + 33), -1);
    supplement[0] |= 0x80;
    std::vector<int> supplemented(standardSids.begin(), standardSids.begin() + 33);
    supplemented.push_back(34); // "A" carried by the supplement
    supplement.insert(supplement.end(), {1, 65, 0, 34});
    const struct {
        const char *what;
        Bytes cff;
        int kind;
        bool listed; // fontTools lists the codes (not the Expert encoding, nor supplements)
    } cases[] = {
        {"predefined Standard", cffFontOf(standardSids), 1, true},
        {"custom, the Standard codes", cffFontOf(standardSids, 0, format0(standard, -1)), 1, true},
        {"custom, one code moved", cffFontOf(standardSids, 0, format0(standard, 10)), 0, true},
        {"predefined Standard, a name missing", cffFontOf(withoutA), 0, true},
        {"custom ranges, the MacExpert codes", cffFontOf(macExpertSids, 0, ranges), 2, true},
        {"predefined Expert over MacExpert names", cffFontOf(macExpertSids, 1), 0, false},
        {"a supplement", cffFontOf(supplemented, 0, supplement), 0, false},
    };
    TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        UGLRepository *r = nullptr;
        ASSERT_EQ(uglExtIntCff(c.cff.data(), uint32_t(c.cff.size()), &r), 0);
        const std::string path = dir.file("font.cff");
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(c.cff.data(), 1, c.cff.size(), f);
        std::fclose(f);
        const std::vector<std::string> expected = fontToolsEncoding(path);
        if (c.listed)
            EXPECT_EQ(ourEncoding(r), expected);
        EXPECT_EQ(uglGetPredefEncoding(r), c.kind);
        uglDelete(&r);
    }
    // The supplement gives "A" its code beside the 33 codes before it.
    UGLRepository *r = nullptr;
    const Bytes font = cffFontOf(supplemented, 0, supplement);
    ASSERT_EQ(uglExtIntCff(font.data(), uint32_t(font.size()), &r), 0);
    const std::vector<std::string> codes = ourEncoding(r);
    EXPECT_EQ(codes[64], "at");
    EXPECT_EQ(codes[65], "A");
    EXPECT_EQ(codes[66], ".notdef");
    uglDelete(&r);
    // The real name-keyed fonts, as fontTools reads them.
    for (const char *name : {"FreeSerif", "FreeMonoOblique"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string("/usr/share/fonts/opentype/freefont/") + name + ".otf";
        SfntFont *font = nullptr;
        ASSERT_EQ(SfntRead(&font, path.c_str()), 0);
        SfntTableEntry *cff = nullptr;
        ASSERT_TRUE(SfntFindTable(font, SfntStringToTag("CFF "), &cff));
        UGLRepository *r = nullptr;
        ASSERT_EQ(uglExtIntCff(cff->data, cff->length, &r), 0);
        const std::vector<std::string> expected = fontToolsEncoding(path);
        ASSERT_EQ(expected.size(), 256u);
        EXPECT_EQ(ourEncoding(r), expected);
        uglDelete(&r);
        SfntClose(&font);
    }
}

// The predefined charsets whose names a repository's glyphs carry in order.
TEST(UglRepositoryEncodings, PredefinedCharsetsFollowTheGlyphNames)
{
    const struct {
        const char *what;
        std::vector<int> sids;
        int kinds;
    } cases[] = {
        {".notdef and space begin all three", {1}, 7},
        {"ISOAdobe", {1, 2, 3, 4}, 1},
        {"Expert", {1, 229, 230}, 2},
        {"Expert Subset", {1, 231, 232}, 4},
        {"none", {2, 1}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes cff = cffFontOf(c.sids);
        UGLRepository *r = nullptr;
        ASSERT_EQ(uglExtIntCff(cff.data(), uint32_t(cff.size()), &r), 0);
        EXPECT_EQ(uglGetPredefCharset(r), c.kinds);
        uglDelete(&r);
    }
    // 'glyf' glyphs are named by position, which no charset has.
    Font f;
    f.add(simpleGlyph(kSquare));
    UGLRepository *r = f.repository();
    EXPECT_EQ(uglGetPredefCharset(r), 0);
    EXPECT_EQ(uglGetPredefEncoding(r), 0);
    uglDelete(&r);
    r = uglNew();
    EXPECT_EQ(uglGetPredefCharset(r), 7);
    uglDelete(&r);
}

} // namespace

// ---- glyph statistics

namespace {

// A simple glyph of the given contours, its box in the header.
Bytes contoursGlyph(const std::vector<std::vector<Pt>> &contours)
{
    Bytes b;
    std::vector<Pt> all;
    for (const auto &c : contours)
        all.insert(all.end(), c.begin(), c.end());
    int box[4] = {all[0].x, all[0].y, all[0].x, all[0].y};
    for (const Pt &p : all) {
        box[0] = std::min(box[0], p.x);
        box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x);
        box[3] = std::max(box[3], p.y);
    }
    put16(b, int(contours.size()));
    for (int v : box)
        put16(b, v);
    int end = -1;
    for (const auto &c : contours)
        put16(b, end += int(c.size()));
    put16(b, 0);
    for (const Pt &p : all)
        b.push_back(p.on ? 1 : 0);
    int last = 0;
    for (const Pt &p : all) {
        put16(b, p.x - last);
        last = p.x;
    }
    last = 0;
    for (const Pt &p : all) {
        put16(b, p.y - last);
        last = p.y;
    }
    return b;
}

// Ten points on a line from (x, y) on.
std::vector<Pt> tenPoints(int x, int y)
{
    std::vector<Pt> pts;
    for (int i = 0; i < 10; ++i)
        pts.push_back({x + (i < 5 ? i * 10 : (9 - i) * 10), y + (i < 5 ? 0 : 100), true});
    return pts;
}

int32_t statOf(UGLRepository *r, int row, int32_t *gid = nullptr)
{
    int32_t values[25], gids[25];
    EXPECT_EQ(uglEvalGlyphMetrics(r, 0, values, gids), 0);
    if (gid)
        *gid = gids[row];
    return values[row];
}

} // namespace

// The rows, their names and start values; a raise or lower keeps the first
// glyph of a tie.
TEST(UglStatistics, RowsStartAndTiesKeepTheFirstGlyph)
{
    const struct {
        int row;
        const char *name;
        int32_t start;
    } rows[] = {{0, "maxPoints", 0},           {1, "maxContours", 0},
                {2, "maxCompositePoints", 0},  {3, "maxCompositeContours", 0},
                {4, "maxZones", 0},            {5, "maxTwilightPoints", 0},
                {6, "maxStorage", 0},          {7, "maxFunctionDefs", 0},
                {8, "maxInstructionDefs", 0},  {9, "maxStackElements", 0},
                {10, "maxSizeOfInstructions", 0}, {11, "maxComponents", 0},
                {12, "maxComponentRecursion", 0}, {13, "xMin", INT32_MAX},
                {14, "yMin", INT32_MAX},       {15, "xMax", INT32_MIN},
                {16, "yMax", INT32_MIN},       {17, "advanceWidthMax", INT32_MIN},
                {18, "minLeftSideBearing", INT32_MAX}, {19, "minRightSideBearing", INT32_MAX},
                {20, "xMaxExtent", INT32_MIN}, {21, "advanceHeightMax", INT32_MIN},
                {22, "minTopSideBearing", INT32_MAX}, {23, "minBottomSideBearing", INT32_MAX},
                {24, "yMaxExtent", INT32_MIN}};
    int32_t values[25], gids[25];
    maxp_stats_reset(values, gids);
    for (const auto &row : rows) {
        EXPECT_STREQ(maxp_stats_name(row.row), row.name);
        EXPECT_EQ(values[row.row], row.start) << row.name;
        EXPECT_EQ(gids[row.row], -1);
    }
    maxp_stats_raise(values, gids, 0, 7, 3);
    maxp_stats_raise(values, gids, 0, 7, 4);
    maxp_stats_lower(values, gids, 13, -5, 8);
    maxp_stats_lower(values, gids, 13, -5, 9);
    maxp_stats_raise(values, gids, 0, 6, 5);
    EXPECT_EQ(values[0], 7);
    EXPECT_EQ(gids[0], 3);
    EXPECT_EQ(values[13], -5);
    EXPECT_EQ(gids[13], 8);
    testing::internal::CaptureStdout();
    maxp_stats_print(values, gids);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.substr(0, printed.find('\n', printed.find('\n') + 1) + 1),
              " name                    |      value       |        GID\n"
              "-------------------------|------------------|------------------\n");
    EXPECT_NE(printed.find("               maxPoints |                7 |                3\n"), std::string::npos);
    int32_t other[25];
    std::memcpy(other, values, sizeof other);
    other[13] = 0;
    testing::internal::CaptureStdout();
    maxp_stats_compare(values, gids, other);
    const std::string compared = testing::internal::GetCapturedStdout();
    EXPECT_NE(compared.find("                    xMin |               -5 |                0 |                8\n"),
              std::string::npos);
    EXPECT_EQ(compared.find("maxPoints"), std::string::npos);
}

// Simple and composite glyphs count into their own rows; a composite of
// composites is two levels deep, however many composites its tree holds;
// side bearings and extents come from the advance, bearing and box.
TEST(UglStatistics, GlyfGlyphsFillTheirRows)
{
    Font f;
    f.add({});                                                           // 0: empty
    f.add(contoursGlyph({tenPoints(50, 0), tenPoints(100, 200)}));       // 1: 2 contours, 20 points
    f.add(compositeGlyph({{1, 0x0002, 0, 0, {}}, {1, 0x0002, 300, 0, {}}})); // 2: of two 1s
    f.add(compositeGlyph({{2, 0x0002, 0, 0, {}}, {1, 0x0002, 0, 500, {}}})); // 3: of 2 and 1
    f.add(contoursGlyph({tenPoints(50, 0), tenPoints(100, 200)}));       // 4: ties glyph 1
    f.add(compositeGlyph({{2, 0x0002, 0, 0, {}}, {2, 0x0002, 0, 500, {}}})); // 5: of two 2s
    UGLRepository *r = f.repository();
    ASSERT_TRUE(r);
    for (int g = 0; g < 6; ++g) {
        uglGetGlyph(r, g)->advanceWidth = uint16_t(g == 1 ? 600 : 500);
        uglGetGlyph(r, g)->lsb = 50;
    }
    const struct {
        int row;
        int32_t value, gid;
    } rows[] = {
        {UGL_STAT_MAX_POINTS, 20, 1},
        {UGL_STAT_MAX_CONTOURS, 2, 1},
        {UGL_STAT_MAX_COMPOSITE_POINTS, 80, 5},
        {UGL_STAT_MAX_COMPOSITE_CONTOURS, 8, 5},
        {UGL_STAT_MAX_COMPONENTS, 2, 2},
        {UGL_STAT_MAX_COMPONENT_RECURSION, 2, 3}, // glyph 5 meets three composites: still 2
        {UGL_STAT_XMIN, 0, 0}, // the empty glyph's zero box
        {UGL_STAT_YMAX, 300, 1},
        {UGL_STAT_ADVANCE_WIDTH_MAX, 600, 1},
        {UGL_STAT_MIN_LSB, 50, 0},
        {UGL_STAT_MIN_RSB, 360, 4},      // 500 + 50 - 50 - 140
        {UGL_STAT_X_MAX_EXTENT, 140, 1}, // 50 + 140 - 50
    };
    int32_t values[25], gids[25];
    ASSERT_EQ(uglEvalGlyphMetrics(r, 0, values, gids), 0);
    for (const auto &row : rows) {
        EXPECT_EQ(values[row.row], row.value) << maxp_stats_name(row.row);
        EXPECT_EQ(gids[row.row], row.gid) << maxp_stats_name(row.row);
    }
    uglDelete(&r);
}

// A glyph of advance 600, bearing 50 and box 50..550: right side bearing
// 50, extent 550; an empty repository keeps the start values.
TEST(UglStatistics, BearingsExtentsAndTheEmptyRepository)
{
    Font f;
    f.add(contoursGlyph({{{50, 0, true}, {550, 0, true}, {550, 700, true}, {50, 700, true}}}));
    UGLRepository *r = f.repository();
    uglGetGlyph(r, 0)->advanceWidth = 600;
    uglGetGlyph(r, 0)->lsb = 50;
    uglGetGlyph(r, 0)->advanceHeight = 1000;
    uglGetGlyph(r, 0)->tsb = 100;
    EXPECT_EQ(statOf(r, UGL_STAT_MIN_RSB), 50);
    EXPECT_EQ(statOf(r, UGL_STAT_X_MAX_EXTENT), 550);
    EXPECT_EQ(statOf(r, UGL_STAT_MIN_BSB), 200); // 1000 + 0 - 100 - 700
    EXPECT_EQ(statOf(r, UGL_STAT_Y_MAX_EXTENT), 800);
    uglDelete(&r);
    UGLRepository *empty = uglNew();
    int32_t values[25], gids[25], start[25], none[25];
    maxp_stats_reset(start, none);
    ASSERT_EQ(uglEvalGlyphMetrics(empty, 0, values, gids), 0);
    EXPECT_EQ(std::vector<int32_t>(values, values + 25), std::vector<int32_t>(start, start + 25));
    EXPECT_EQ(std::vector<int32_t>(gids, gids + 25), std::vector<int32_t>(25, -1));
    uglDelete(&empty);
}

// Default metrics: a 'glyf' glyph centred in a 2048 square; a CFF glyph
// its own advance and bearing, 1000 high below the font box top.
TEST(UglStatistics, DefaultMetrics)
{
    Font f;
    f.add(contoursGlyph({{{0, 0, true}, {1000, 0, true}, {1000, 700, true}, {0, 700, true}}}));
    UGLRepository *r = f.repository();
    EXPECT_EQ(uglSetDefaultMetrics(r, 0x3), 1u);
    EXPECT_EQ(uglGetGlyph(r, 0)->advanceWidth, 2048);
    EXPECT_EQ(uglGetGlyph(r, 0)->lsb, 524);
    EXPECT_EQ(uglGetGlyph(r, 0)->advanceHeight, 2048);
    EXPECT_EQ(uglGetGlyph(r, 0)->tsb, 674);
    uglDelete(&r);

    const Bytes cff = cffFont(3); // glyph 1: a triangle 0..100 of width 0
    ASSERT_EQ(uglExtIntCff(cff.data(), uint32_t(cff.size()), &r), 0);
    uglGetCffFontInfo(r)->FontBBox[3] = 900;
    EXPECT_EQ(uglSetDefaultMetrics(r, 0x3), 3u);
    int advance = 0, x0 = 0, y1 = 0;
    uglGetGlyphInfo(r, 1, nullptr, nullptr, nullptr, nullptr, nullptr, &advance, &x0, nullptr, nullptr, &y1);
    EXPECT_EQ(uglGetGlyph(r, 1)->advanceWidth, advance);
    EXPECT_EQ(uglGetGlyph(r, 1)->lsb, x0);
    EXPECT_EQ(uglGetGlyph(r, 1)->advanceHeight, 1000);
    EXPECT_EQ(uglGetGlyph(r, 1)->tsb, 900 - y1);
    // The advance height is the FD matrix's unit, whole.
    const struct {
        float scale;
        int height;
    } matrices[] = {{0.001f, 1000}, {0.0005f, 2000}, {1.0f / 2048, 2048}, {0, 1000}};
    for (const auto &m : matrices) {
        CffFontDict *fd = cffBuildFontDict(uglGetCffContext(r), 0);
        ASSERT_NE(fd, nullptr);
        fd->FontMatrix = CffFontMatrix{6, {m.scale, 0, 0, m.scale, 0, 0}};
        uglSetDefaultMetrics(r, 0x2);
        EXPECT_EQ(uglGetGlyph(r, 1)->advanceHeight, m.height) << m.scale;
    }
    uglDelete(&r);
}

// CFF glyphs are drawn through a record kept from glyph to glyph: a glyph's
// points do not depend on what was drawn before it, nor on a draw that
// failed for want of room.
TEST(UglRepository, CffGlyphPointsDoNotDependOnTheGlyphsBefore)
{
    SfntFont *font = nullptr;
    ASSERT_EQ(SfntRead(&font, "/usr/share/fonts/opentype/freefont/FreeSerif.otf"), 0);
    SfntTableEntry *cff = nullptr;
    ASSERT_TRUE(SfntFindTable(font, SfntStringToTag("CFF "), &cff));
    UGLRepository *r = nullptr;
    ASSERT_EQ(uglExtIntCff(cff->data, cff->length, &r), 0);
    const int glyphs = int(std::min<uint32_t>(400, uglGetGlyphCount(r)));
    const auto take = [r](int g, int capacity) {
        Outline o(r, g, capacity);
        EXPECT_EQ(o.rc, 0) << "glyph " << g;
        return o.points();
    };
    std::vector<std::vector<Pt>> forwards(static_cast<size_t>(glyphs));
    for (int g = 0; g < glyphs; ++g)
        forwards[size_t(g)] = take(g, 4096);
    size_t drawn = 0;
    for (int g = glyphs - 1; g >= 0; --g) {
        SCOPED_TRACE(g);
        // A draw cut short by its room comes first.
        Outline cut(r, g, 2);
        if (forwards[size_t(g)].size() > 2)
            EXPECT_EQ(cut.rc, UGL_TOO_MANY_POINTS);
        const std::vector<Pt> again = take(g, 4096);
        EXPECT_TRUE(samePoints(again, forwards[size_t(g)]));
        drawn += !again.empty();
    }
    EXPECT_GT(drawn, size_t(glyphs / 2));
    uglDelete(&r);
    SfntClose(&font);
}

// A glyph's record built straight from the font is the record its points,
// taken out and scaled, would give: points, header and contour table bit
// for bit, for TrueType and CFF glyphs, an edited glyph, unscaled and
// scaled (a negative factor, and a zero one that makes negative zeros), and
// a glyph beyond the room refused the same way.
TEST(UglRepositoryRealFonts, GlyphRecordsAreTheirPointsTaken)
{
    const auto record = [] {
        RwbCharacter *rec = rwb_new_allocated();
        rwb_change_flags(rec, RWB_RANGES_ONLY, 1);
        return rec;
    };
    const size_t room = RWB_INITIAL_POINTS;
    std::vector<float> x(room), y(room);
    std::vector<int16_t> types(room);
    const auto check = [&](UGLRepository *r, int glyph, int capacity, double sx, double sy) {
        int count = 0, markA = -1, markB = -1;
        const SfntStatus rcA =
            uglOutlinePoints(r, glyph, 0, capacity, &count, x.data(), y.data(), types.data(), &markA);
        RwbCharacter *a = record(), *b = record();
        if (rcA == 0) {
            if (sx != 1.0 || sy != 1.0)
                uglScalePoints(x.data(), y.data(), count, sx, sy);
            rwb_set_points(a, count, types.data(), x.data(), y.data());
        }
        const SfntStatus rcB = uglOutlineRecord(r, glyph, 0, capacity, sx, sy, b, &markB);
        EXPECT_EQ(rcA, rcB);
        EXPECT_EQ(markA, markB);
        if (rcA == 0 && rcB == 0) {
            EXPECT_EQ(a->status, b->status);
            EXPECT_EQ(a->pointCount, b->pointCount);
            const size_t n = size_t(std::min(a->pointCount, b->pointCount));
            EXPECT_EQ(std::memcmp(a->types, b->types, n * sizeof(int16_t)), 0);
            EXPECT_EQ(std::memcmp(a->x, b->x, n * sizeof(float)), 0);
            EXPECT_EQ(std::memcmp(a->y, b->y, n * sizeof(float)), 0);
            EXPECT_EQ(std::memcmp(a->header, b->header, RWB_HEADER_SIZE * sizeof(float)), 0);
            const int words = std::min(6 * rwbContourTotal(a->contours) + 2, int(a->contourCapacity));
            EXPECT_EQ(std::memcmp(a->contours, b->contours, size_t(words) * sizeof(int16_t)), 0);
        }
        rwb_delete(&a);
        rwb_delete(&b);
        return !testing::Test::HasFailure();
    };
    const double scales[][2] = {{1.0, 1.0}, {0.5, -1.25}, {0.0, 1.0}};
    SfntFont *dejavu = nullptr, *serif = nullptr;
    ASSERT_EQ(SfntRead(&dejavu, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 0);
    ASSERT_EQ(SfntRead(&serif, "/usr/share/fonts/opentype/freefont/FreeSerif.otf"), 0);
    SfntTableEntry *glyf = nullptr, *loca = nullptr, *head = nullptr, *cff = nullptr;
    ASSERT_TRUE(SfntFindTable(dejavu, SfntStringToTag("glyf"), &glyf));
    ASSERT_TRUE(SfntFindTable(dejavu, SfntStringToTag("loca"), &loca));
    ASSERT_TRUE(SfntFindTable(dejavu, SfntStringToTag("head"), &head));
    ASSERT_TRUE(SfntFindTable(serif, SfntStringToTag("CFF "), &cff));
    UGLRepository *tt = nullptr, *ps = nullptr;
    ASSERT_EQ(uglExtIntGlyfData(glyf->data, glyf->length, loca->data, loca->length,
                                (head->data[50] << 8) | head->data[51], 2048, &tt),
              0);
    ASSERT_EQ(uglExtIntCff(cff->data, cff->length, &ps), 0);
    // An edited glyph: glyph 36 ('A') stored as its own record.
    RwbCharacter *edited = rwb_new();
    ASSERT_EQ(uglRwbDrawGlyfDataGlyph(tt, 36, edited), 0);
    ASSERT_EQ(uglIndexSetRwb(tt, 40, edited, 1), 0);
    rwb_delete(&edited);
    for (const auto &s : scales) {
        SCOPED_TRACE(testing::Message() << "scale " << s[0] << ", " << s[1]);
        for (UGLRepository *r : {tt, ps}) {
            const int glyphs = int(uglGetGlyphCount(r));
            for (int g = 0; g < glyphs; ++g)
                ASSERT_TRUE(check(r, g, RWB_INITIAL_POINTS, s[0], s[1])) << "glyph " << g;
        }
    }
    // Too many points for the room: refused alike.
    EXPECT_TRUE(check(tt, 36, 8, 1.0, 1.0));
    EXPECT_TRUE(check(ps, 36, 8, 1.0, 1.0));
    uglDelete(&tt);
    uglDelete(&ps);
    SfntClose(&dejavu);
    SfntClose(&serif);
}

// A repository that borrows the table's bytes reads the glyphs a copying
// one reads, and leaves the bytes to their owner, whether it is made or
// refused (AddressSanitizer reports a free of the caller's bytes).
TEST(UglRepository, BorrowedCffBytesReadAsACopyAndStayTheCallers)
{
    SfntFont *font = nullptr;
    ASSERT_EQ(SfntRead(&font, "/usr/share/fonts/opentype/freefont/FreeSerif.otf"), 0);
    SfntTableEntry *cff = nullptr;
    ASSERT_TRUE(SfntFindTable(font, SfntStringToTag("CFF "), &cff));
    const Bytes before(cff->data, cff->data + cff->length);
    UGLRepository *copied = nullptr, *borrowed = nullptr;
    ASSERT_EQ(uglExtIntCff(cff->data, cff->length, &copied), 0);
    ASSERT_EQ(uglExtIntCff(cff->data, cff->length, &borrowed, true), 0);
    auto *source = static_cast<UGLCffSource *>(borrowed->sources[0].handle);
    EXPECT_EQ(source->bytes, cff->data);
    EXPECT_NE(static_cast<UGLCffSource *>(copied->sources[0].handle)->bytes, cff->data);
    ASSERT_EQ(uglGetGlyphCount(borrowed), uglGetGlyphCount(copied));
    for (int g = 0; g < int(uglGetGlyphCount(copied)); g += 7) {
        int a[5] = {}, b[5] = {};
        const char *nameA = nullptr, *nameB = nullptr;
        uglGetGlyphInfo(copied, g, nullptr, nullptr, &nameA, nullptr, nullptr, &a[0], &a[1], &a[2], &a[3], &a[4]);
        const std::string kept = nameA ? nameA : "";
        uglGetGlyphInfo(borrowed, g, nullptr, nullptr, &nameB, nullptr, nullptr, &b[0], &b[1], &b[2], &b[3], &b[4]);
        EXPECT_EQ(kept, nameB ? nameB : "") << g;
        EXPECT_TRUE(std::equal(a, a + 5, b)) << g;
        RwbCharacter *oa = uglGetOutline(copied, g, 0), *ob = uglGetOutline(borrowed, g, 0);
        EXPECT_EQ(rwb_get_point_count(oa), rwb_get_point_count(ob)) << g;
        uglReleaseOutline(copied, g, &oa);
        uglReleaseOutline(borrowed, g, &ob);
    }
    uglDelete(&copied);
    uglDelete(&borrowed);
    // Bytes that do not read are refused and still not freed.
    EXPECT_EQ(uglExtIntCff(cff->data, 9, &borrowed, true), 2);
    EXPECT_FALSE(borrowed);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), cff->data));
    SfntClose(&font);
}
