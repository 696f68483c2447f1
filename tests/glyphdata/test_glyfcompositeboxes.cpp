// Composites copied as read follow their components' edits: a save gives
// every composite whose components moved the box of its flattened points
// (offsets, scales with and without scaled offsets, a two by two matrix, a
// nested composite, point matching, as fontTools flattens them), and leaves
// every other glyph's bytes as they were. On DejaVu Sans with o, a and L
// edited, fontTools finds each composite's stored box equal to its outline's
// and every unedited simple glyph byte for byte as read.
#include "glyfsave.h"
#include "pythonrun.h"
#include "uglglyfboxes.h"

#include "rwbcharacter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes &b, int v)
{
    b.push_back(uint8_t((v >> 8) & 0xFF));
    b.push_back(uint8_t(v & 0xFF));
}

Bytes header(int contours, int x0, int y0, int x1, int y1)
{
    Bytes b;
    for (int v : {contours, x0, y0, x1, y1})
        put16(b, v);
    return b;
}

// One closed contour of on-curve points, every delta a word.
Bytes simple(const std::vector<std::pair<int, int>> &points)
{
    int x0 = points[0].first, y0 = points[0].second, x1 = x0, y1 = y0;
    for (auto [x, y] : points) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    Bytes b = header(1, x0, y0, x1, y1);
    put16(b, int(points.size()) - 1);
    put16(b, 0);
    for (size_t i = 0; i < points.size(); ++i)
        b.push_back(0x01);
    for (int axis = 0; axis < 2; ++axis)
        for (size_t i = 0, last = 0; i < points.size(); ++i) {
            const int v = axis ? points[i].second : points[i].first;
            put16(b, int(v - int(last)));
            last = size_t(v);
        }
    return b;
}

struct Component {
    int glyph;
    uint16_t flags; // beside words, MORE_COMPONENTS and the scale kind
    int a1, a2;
    std::vector<double> scale; // none, one, x and y, or two by two
};

Bytes composite(const std::vector<Component> &parts, std::array<int, 4> box)
{
    Bytes b = header(-1, box[0], box[1], box[2], box[3]);
    for (size_t i = 0; i < parts.size(); ++i) {
        const Component &c = parts[i];
        uint16_t flags = uint16_t(c.flags | GLYF_ARG_1_AND_2_ARE_WORDS);
        if (i + 1 < parts.size())
            flags |= GLYF_MORE_COMPONENTS;
        flags |= c.scale.size() == 1   ? GLYF_WE_HAVE_A_SCALE
                 : c.scale.size() == 2 ? GLYF_WE_HAVE_AN_X_AND_Y_SCALE
                 : c.scale.size() == 4 ? GLYF_WE_HAVE_A_TWO_BY_TWO
                                       : 0;
        put16(b, flags);
        put16(b, c.glyph);
        put16(b, c.a1);
        put16(b, c.a2);
        for (double s : c.scale)
            put16(b, int(s * 16384));
    }
    return b;
}

constexpr uint16_t kXY = GLYF_ARGS_ARE_XY_VALUES, kScaledOffset = 0x0800;

struct Fixture {
    Bytes glyf, loca; // long offsets
    std::vector<uint32_t> offsets;
    explicit Fixture(const std::vector<Bytes> &glyphs)
    {
        for (const Bytes &g : glyphs) {
            offsets.push_back(uint32_t(glyf.size()));
            glyf.insert(glyf.end(), g.begin(), g.end());
        }
        offsets.push_back(uint32_t(glyf.size()));
        for (uint32_t o : offsets)
            for (int s : {24, 16, 8, 0})
                loca.push_back(uint8_t(o >> s));
    }
};

std::array<int, 4> boxAt(const uint8_t *glyf, uint32_t at)
{
    std::array<int, 4> box{};
    for (int i = 0; i < 4; ++i)
        box[size_t(i)] = int16_t(glyfsave::get16(glyf + at + 2 + 2 * i));
    return box;
}

} // namespace

// Glyph 0, a square of 100, becomes 200 wide and 50 high; every composite
// over it gets the box of its points, glyph 7 (over the untouched glyph 6,
// its stored box wrong) keeps its bytes, and so does every simple glyph.
TEST(GlyfCompositeBoxes, CompositesOverAnEditedGlyphTakeTheBoxOfTheirPoints)
{
    const std::array<int, 4> stale{1, 1, 1, 1};
    const std::vector<Bytes> glyphs = {
        simple({{0, 0}, {100, 0}, {100, 100}, {0, 100}}),
        composite({{0, kXY, 10, 20, {}}}, stale),
        composite({{0, kXY | kScaledOffset, 100, 40, {0.5}}}, stale),
        composite({{0, kXY, 100, 40, {0.5}}}, stale),
        composite({{1, kXY, 0, 0, {0, 1, -1, 0}}}, stale),
        composite({{0, kXY, 0, 0, {}}, {0, 0, 2, 0, {}}}, stale),
        simple({{0, 0}, {30, 0}, {0, 30}}),
        composite({{6, kXY, 0, 0, {}}}, stale),
        composite({{0, kXY | kScaledOffset, -2, 1, {0.75, 1.5}}}, stale),
    };
    const Fixture f(glyphs);
    UGLRepository *r = nullptr;
    ASSERT_EQ(uglExtIntGlyfData(f.glyf.data(), uint32_t(f.glyf.size()), f.loca.data(), uint32_t(f.loca.size()), 1,
                                1000, &r),
              0);
    RwbCharacter *square = uglGetOutline(r, 0, 0);
    ASSERT_TRUE(square);
    for (int i = 0; i < rwb_get_point_count(square); ++i) {
        square->x[i] *= 2;
        square->y[i] /= 2;
    }
    ASSERT_EQ(uglIndexSetRwb(r, 0, square, 1), 0);
    uglReleaseOutline(r, 0, &square);
    uint8_t *glyf = nullptr, *loca = nullptr;
    uint32_t glyfLength = 0, locaLength = 0;
    int format = -1, units = 0;
    ASSERT_EQ(uglIntExtGlyfData(r, 0, &glyf, &glyfLength, &loca, &locaLength, &format, &units), 0);
    uglDelete(&r);
    LocaTable written{};
    ASSERT_EQ(SfntExtIntLoca(&written, loca, locaLength, int16_t(format), glyfLength), 0);
    ASSERT_EQ(written.count, glyphs.size() + 1);
    const struct {
        int glyph;
        std::array<int, 4> box;
    } cases[] = {
        {0, {0, 0, 200, 50}}, // the encoder's own box
        {1, {10, 20, 210, 70}}, // moved
        {2, {50, 20, 150, 45}}, // moved, then scaled
        {3, {100, 40, 200, 65}}, // scaled, then moved
        {4, {-70, 10, -20, 210}}, // glyph 1 turned a quarter
        {5, {0, 0, 400, 100}}, // the second copy's point 0 on point 2
        {7, stale}, // over an untouched glyph: as read
        {8, {-1, 2, 149, 77}}, // halves rounded up: -1.5, 1.5, 148.5, 76.5
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.glyph);
        EXPECT_EQ(boxAt(glyf, written.offsets[c.glyph]), c.box);
        int16_t box[4];
        ASSERT_TRUE(uglGlyfOutlineBox(glyf, glyfLength, written.offsets, written.count, uint32_t(c.glyph), box));
        if (c.glyph != 7)
            EXPECT_EQ((std::array<int, 4>{box[0], box[1], box[2], box[3]}), c.box);
    }
    // Every glyph but the edited one keeps its length, and all but the
    // composites over it their bytes.
    for (size_t g = 1; g < glyphs.size(); ++g) {
        SCOPED_TRACE(g);
        const Bytes out(glyf + written.offsets[g], glyf + written.offsets[g + 1]);
        ASSERT_EQ(out.size(), glyphs[g].size());
        const bool over = g != 6 && g != 7;
        EXPECT_EQ(std::memcmp(out.data(), glyphs[g].data(), 2), 0);
        EXPECT_EQ(std::memcmp(out.data() + 10, glyphs[g].data() + 10, out.size() - 10), 0);
        if (!over)
            EXPECT_EQ(out, glyphs[g]);
    }
    SfntFreeLoca(&written);
    std::free(glyf);
    std::free(loca);
}

// A composite whose tree cannot be flattened (a damaged entry, a loop, a
// point number past the points, a tree that expands beyond bounds) has no
// box and is left as it was.
TEST(GlyfCompositeBoxes, UnflattenedTreesHaveNoBox)
{
    const std::array<int, 4> box{0, 0, 0, 0};
    const Fixture f({simple({{0, 0}, {100, 0}, {0, 100}}), composite({{2, kXY, 0, 0, {}}}, box),
                     composite({{1, kXY, 0, 0, {}}}, box), composite({{0, kXY, 0, 0, {}}, {0, 0, 9, 0, {}}}, box),
                     composite({{9, kXY, 0, 0, {}}}, box)});
    int16_t out[4];
    for (uint32_t g : {1u, 3u, 4u}) {
        SCOPED_TRACE(g);
        EXPECT_FALSE(uglGlyfOutlineBox(f.glyf.data(), uint32_t(f.glyf.size()), f.offsets.data(),
                                       uint32_t(f.offsets.size()), g, out));
    }
    // Twenty levels of sixteen copies each: no box, and soon.
    std::vector<Bytes> bomb = {simple({{0, 0}, {100, 0}, {0, 100}})};
    for (int level = 1; level <= 20; ++level)
        bomb.push_back(composite(std::vector<Component>(16, Component{level - 1, kXY, 1, 1, {}}), box));
    const Fixture b(bomb);
    EXPECT_FALSE(uglGlyfOutlineBox(b.glyf.data(), uint32_t(b.glyf.size()), b.offsets.data(),
                                   uint32_t(b.offsets.size()), 20, out));
    UGLRepository *r = nullptr;
    ASSERT_EQ(uglExtIntGlyfData(b.glyf.data(), uint32_t(b.glyf.size()), b.loca.data(), uint32_t(b.loca.size()), 1,
                                1000, &r),
              0);
    RwbCharacter *triangle = uglGetOutline(r, 0, 0);
    ASSERT_TRUE(triangle);
    triangle->x[1] += 50;
    ASSERT_EQ(uglIndexSetRwb(r, 0, triangle, 1), 0);
    uglReleaseOutline(r, 0, &triangle);
    uint8_t *glyf = nullptr, *loca = nullptr;
    uint32_t glyfLength = 0, locaLength = 0;
    int format = -1, units = 0;
    ASSERT_EQ(uglIntExtGlyfData(r, 0, &glyf, &glyfLength, &loca, &locaLength, &format, &units), 0);
    uglDelete(&r);
    // Only the first levels, whose trees could be flattened, moved.
    LocaTable written{};
    ASSERT_EQ(SfntExtIntLoca(&written, loca, locaLength, int16_t(format), glyfLength), 0);
    EXPECT_EQ(boxAt(glyf, written.offsets[1]), (std::array<int, 4>{1, 1, 151, 101}));
    EXPECT_EQ(boxAt(glyf, written.offsets[20]), (std::array<int, 4>{0, 0, 0, 0}));
    SfntFreeLoca(&written);
    std::free(glyf);
    std::free(loca);
    std::vector<uint32_t> damaged = f.offsets;
    damaged[1] = uint32_t(f.glyf.size()) + 4;
    EXPECT_FALSE(uglGlyfOutlineBox(f.glyf.data(), uint32_t(f.glyf.size()), damaged.data(), uint32_t(damaged.size()),
                                   0, out));
}

namespace {

unsigned glyphOf(const char *path, unsigned long code)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    unsigned gid = 0;
    if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, path, 0, &face) == 0) {
        gid = FT_Get_Char_Index(face, code);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return gid;
}

// fontTools on the font as read and as saved: each composite's stored box
// against recalcBounds, where composites over no edited glyph may keep the
// box they were read with; every glyph not edited and not a composite over
// one byte for byte as read.
const char *const kBoxes = R"PY(
import sys
from fontTools.ttLib import TTFont
a, b = TTFont(sys.argv[1]), TTFont(sys.argv[2])
edited = set(map(int, sys.argv[3].split(',')))
order = a.getGlyphOrder()
ga, gb = a['glyf'], b['glyf']
def raw(f):
    data, loca = f.reader['glyf'], f['loca']
    return lambda g: data[loca[g]:loca[g + 1]]
ra, rb = raw(a), raw(b)
over = {}
def uses(name):
    if name not in over:
        g = ga[name]
        over[name] = g.isComposite() and any(
            order.index(c.glyphName) in edited or uses(c.glyphName) for c in g.components)
    return over[name]
faults, composites, followed, kept = [], 0, 0, 0
for i, name in enumerate(order):
    if i in edited:
        continue
    g = gb[name]
    if not g.isComposite():
        if ra(i) != rb(i):
            faults.append('%s: bytes' % name)
        continue
    composites += 1
    stored = (g.xMin, g.yMin, g.xMax, g.yMax)
    g.recalcBounds(gb)
    box = (g.xMin, g.yMin, g.xMax, g.yMax)
    if uses(name):
        followed += 1
        if stored != box or ra(i)[10:] != rb(i)[10:] or ra(i)[:2] != rb(i)[:2]:
            faults.append('%s: %s for %s' % (name, stored, box))
    elif ra(i) != rb(i):
        faults.append('%s: bytes of a composite over no edited glyph' % name)
    elif stored != box:
        kept += 1
print('%s composites %d over edited glyphs %d kept as read with another box %d' % (
    '; '.join(faults[:6]) or 'ok', composites, followed, kept))
)PY";

} // namespace

TEST(GlyfCompositeBoxes, DejaVuSansCompositesFollowEditedLettersInFontTools)
{
    const char *path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::vector<int> edited;
    for (unsigned long code : {'o', 'a', 'L'})
        edited.push_back(int(glyphOf(path, code)));
    ASSERT_EQ(edited.size(), 3u);
    ASSERT_NE(edited[0], 0);
    char folder[] = "/tmp/compositeboxesXXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string out = std::string(folder) + "/saved.ttf";
    const glyfsave::Result saved = glyfsave::save(path, out, 0, [&](UGLRepository *r) {
        // Each letter made 10 % wider about its left edge, 5 % lower.
        for (int g : edited) {
            RwbCharacter *rec = uglGetOutline(r, g, 0);
            ASSERT_TRUE(rec);
            for (int i = 0; i < rwb_get_point_count(rec); ++i) {
                rec->x[i] *= 1.1f;
                rec->y[i] *= 0.95f;
            }
            ASSERT_EQ(uglIndexSetRwb(r, g, rec, 1), 0);
            uglReleaseOutline(r, g, &rec);
        }
    });
    ASSERT_EQ(saved.rc, 0) << saved.why;
    std::string list = std::to_string(edited[0]) + "," + std::to_string(edited[1]) + "," + std::to_string(edited[2]);
    const std::string verdict = runPython(kBoxes, {path, out, list});
    // Ten composites of the font are stored a unit off their points and
    // use none of the three.
    EXPECT_EQ(verdict, "ok composites 2607 over edited glyphs 104 kept as read with another box 10");
    EXPECT_EQ(std::system(("/usr/bin/ots-sanitize '" + out + "' >/dev/null 2>&1").c_str()), 0);
    std::system((std::string("rm -rf '") + folder + "'").c_str());
}
