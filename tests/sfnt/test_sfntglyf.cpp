// Glyph and 'loca' codecs: small glyphs built here byte by byte, damaged
// glyphs and loca tables, and every glyph of real TrueType fonts against
// FreeType's unscaled, unexpanded outlines.
#include "sfntglyf.h"

#include "realfonts.h"
#include "sfntbytes.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Appends a big-endian 16-bit word. The cast to uint16_t gives negative values their two's
// complement form, so -5 becomes FF FB.
void add16(Bytes &b, int v)
{
    b.push_back(uint8_t(uint16_t(v) >> 8));
    b.push_back(uint8_t(v));
}

// The 10-byte glyph header. The default box has four different values, two of them negative, so
// that swapped fields or a lost sign show up.
Bytes header(int contours, int xMin = -1, int yMin = -2, int xMax = 300, int yMax = 700)
{
    Bytes b;
    for (int v : {contours, xMin, yMin, xMax, yMax})
        add16(b, v);
    return b;
}

// One contour of n points with the given flag and coordinate bytes.
Bytes simpleGlyph(int n, const Bytes &flagsAndCoords, const Bytes &instructions = {})
{
    Bytes b = header(1);
    // The file stores the index of the last point, not the number of points. With the instruction
    // length after it, the flags start at byte 14 plus the length of the instructions.
    add16(b, n - 1);
    add16(b, int(instructions.size()));
    b.insert(b.end(), instructions.begin(), instructions.end());
    b.insert(b.end(), flagsAndCoords.begin(), flagsAndCoords.end());
    return b;
}

// Decodes on construction and frees on destruction. The field g must stay declared before status,
// because members are initialized in that order and the initializer of status fills g. Tests pass
// temporary byte vectors and read the record afterwards, so they depend on a record that does not
// point into its input.
struct Glyph {
    GlyfGlyph g{};
    SfntStatus status;
    explicit Glyph(const Bytes &b)
        : status(SfntExtIntGlyf(&g, b.data(), uint32_t(b.size())))
    {
    }
    ~Glyph() { SfntFreeGlyf(&g); }
};

// Returns the encoded bytes as a vector and frees the encoder's buffer. A refused encode is
// expected to leave the length at 0, which gives an empty vector; callers that need the reason
// pass status.
Bytes encode(const GlyfGlyph &g, SfntStatus *status = nullptr)
{
    uint8_t *out = nullptr;
    uint32_t length = 0;
    const SfntStatus st = SfntIntExtGlyf(&g, &out, &length);
    if (status)
        *status = st;
    Bytes b(out, out + length);
    free(out);
    return b;
}

TEST(GlyfDecode, EmptyGlyphIsResetRecord)
{
    GlyfGlyph g{};
    // A leftover value that the decode has to clear, although there are no bytes to read.
    g.numberOfContours = 3;
    EXPECT_EQ(SfntExtIntGlyf(&g, nullptr, 0), 0);
    EXPECT_EQ(g.numberOfContours, 0);
    EXPECT_EQ(g.xMax, 0);
    EXPECT_EQ(g.data, nullptr);
    // Null data of length 0 is a valid empty glyph; a null record is an error.
    EXPECT_EQ(SfntExtIntGlyf(nullptr, nullptr, 0), SFNT_INVALID);
    EXPECT_TRUE(encode(g).empty());
}

TEST(GlyfDecode, RepeatedFlagsStopAtPointCount)
{
    // Flags 0x01, then 0x09 with a repeat of 2; all coordinates 16-bit.
    struct Case {
        int points;
        std::vector<uint8_t> expected;
        Bytes encodedFlags; // a run reaching past the last point is cut
    } cases[] = {{4, {0x01, 0x09, 0x09, 0x09}, {0x01, 0x09, 0x02}}, {3, {0x01, 0x09, 0x09}, {0x01, 0x09, 0x01}},
        {2, {0x01, 0x09}, {0x01, 0x09, 0x00}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.points);
        // Flag 0x09 has the repeat bit 0x08, and the 2 after it asks for two more copies, four
        // flags in all with the leading 0x01. With three points the run is cut to one repeat and
        // with two points to none, and encoding writes the shortened count. The decoded flags keep
        // the repeat bit.
        Bytes body = {0x01, 0x09, 0x02};
        for (int i = 0; i < 2 * c.points; ++i)
            add16(body, i * 10 - 5);
        Glyph g(simpleGlyph(c.points, body));
        ASSERT_EQ(g.status, 0);
        const GlyfSimple *s = glyfSimple(&g.g);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->pointCount, c.points);
        std::vector<uint8_t> flags;
        for (int i = 0; i < s->pointCount; ++i)
            flags.push_back(s->points[i].flags);
        EXPECT_EQ(flags, c.expected);
        EXPECT_EQ(s->points[0].x, -5);
        // The record holds each coordinate as the delta stored in the file, not as a running sum.
        // For four points the last of the eight words is 7 * 10 - 5 = 65, and that is the y
        // expected here.
        EXPECT_EQ(s->points[c.points - 1].y, (2 * c.points - 1) * 10 - 5);
        Bytes normal = c.encodedFlags;
        // Skips the three original flag bytes and keeps the coordinates, which the encoder must
        // reproduce unchanged.
        normal.insert(normal.end(), body.begin() + 3, body.end());
        EXPECT_EQ(encode(g.g), simpleGlyph(c.points, normal));
    }
}

// Bits 0x02 (x) and 0x04 (y) mark a one-byte coordinate, whose sign comes from 0x10 or 0x20: set
// is positive, clear is negative. Without the short bit, a set 0x10 or 0x20 means a delta of 0
// with no bytes stored, and a clear one means a 16-bit delta. So x is read from 7, 9, nothing and
// 0x012C, giving 7, -9, 0 and 300.
TEST(GlyfDecode, CoordinateFormsByFlag)
{
    // x: short positive, short negative, same (0), 16-bit; y mirrored bits.
    const Bytes body = {0x01 | 0x02 | 0x10 | 0x20, 0x02 | 0x04, 0x10 | 0x04 | 0x20, 0x00, 7, 9, 0x01,
        0x2C, // x: +7, -9, (same), 300
        /* y of point 0: same */ 3, 4, 0xFF, 0x38}; // y: -3, +4, -200
    Glyph g(simpleGlyph(4, body, {0xB0, 0x01}));
    ASSERT_EQ(g.status, 0);
    const GlyfSimple *s = glyfSimple(&g.g);
    ASSERT_NE(s, nullptr);
    const int xs[] = {7, -9, 0, 300}, ys[] = {0, -3, 4, -200};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s->points[i].x, xs[i]) << i;
        EXPECT_EQ(s->points[i].y, ys[i]) << i;
    }
    ASSERT_EQ(s->instructionLength, 2);
    EXPECT_EQ(s->instructions[0], 0xB0);
    EXPECT_EQ(g.g.xMin, -1);
    EXPECT_EQ(g.g.yMax, 700);
    // The encoder has to keep the forms chosen by the flags, not pick shorter ones, or the bytes
    // would differ.
    EXPECT_EQ(encode(g.g), simpleGlyph(4, body, {0xB0, 0x01}));
}

// Builds a composite whose first component refers to glyph 17. The component starts at byte 10 and
// its glyph index stands at byte 12. What follows the index, the arguments and the transform,
// comes from rest1, and tail adds further components or instructions.
Bytes compositeGlyph(uint16_t flags1, const Bytes &rest1, const Bytes &tail = {})
{
    Bytes b = header(-1);
    add16(b, flags1);
    add16(b, 17);
    b.insert(b.end(), rest1.begin(), rest1.end());
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// Without the XY flag the arguments are point numbers and unsigned, so 0xC8 is 200; with it they
// are signed offsets and the same byte is -56. Scales have 14 fraction bits: 0x4000 is 1.0, the
// value used when no scale is stored, and 0x2000 is 0.5. A single scale fills both xscale and
// yscale, while a two by two matrix is stored in the order xscale, scale01, scale10, yscale.
TEST(GlyfDecode, CompositeArgumentsAndTransforms)
{
    struct Case {
        uint16_t flags;
        Bytes rest;
        int arg1, arg2, xscale, scale01, scale10, yscale;
    } cases[] = {
        {0, {0xC8, 0x05}, 200, 5, 0x4000, 0, 0, 0x4000},
        {GLYF_ARGS_ARE_XY_VALUES, {0xC8, 0x05}, -56, 5, 0x4000, 0, 0, 0x4000},
        {GLYF_ARG_1_AND_2_ARE_WORDS | GLYF_ARGS_ARE_XY_VALUES, {0xFF, 0x38, 0x01, 0x2C}, -200, 300, 0x4000, 0, 0,
            0x4000},
        {GLYF_WE_HAVE_A_SCALE, {1, 2, 0x20, 0x00}, 1, 2, 0x2000, 0, 0, 0x2000},
        {GLYF_WE_HAVE_AN_X_AND_Y_SCALE, {1, 2, 0x20, 0x00, 0xC0, 0x00}, 1, 2, 0x2000, 0, 0, -0x4000},
        {GLYF_WE_HAVE_A_TWO_BY_TWO, {1, 2, 0x40, 0x00, 0x10, 0x00, 0xF0, 0x00, 0x40, 0x00}, 1, 2, 0x4000, 0x1000,
            -0x1000, 0x4000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        const Bytes bytes = compositeGlyph(c.flags, c.rest);
        Glyph g(bytes);
        ASSERT_EQ(g.status, 0);
        const GlyfComposite *k = glyfComposite(&g.g);
        ASSERT_NE(k, nullptr);
        ASSERT_EQ(k->componentCount, 1);
        const GlyfComponent &p = k->components[0];
        EXPECT_EQ(p.glyphIndex, 17);
        EXPECT_EQ(p.argument1, c.arg1);
        EXPECT_EQ(p.argument2, c.arg2);
        EXPECT_EQ(p.xscale, c.xscale);
        EXPECT_EQ(p.scale01, c.scale01);
        EXPECT_EQ(p.scale10, c.scale10);
        EXPECT_EQ(p.yscale, c.yscale);
        EXPECT_EQ(k->instructionLength, 0);
        EXPECT_EQ(encode(g.g), bytes);
        // The component takes up all bytes after the header, from 6 bytes with byte arguments and
        // no scale to 14 with a two by two matrix.
        EXPECT_EQ(ttComponentSize(bytes.data() + 10), bytes.size() - 10);
    }
}

TEST(GlyfDecode, CompositeChainAndInstructions)
{
    // Two components; the second asks for instructions, which follow it.
    Bytes second;
    add16(second, GLYF_WE_HAVE_INSTRUCTIONS);
    add16(second, 4);
    second.insert(second.end(), {3, 4});
    // The instruction length comes after the last component, followed by that many bytes.
    add16(second, 3);
    second.insert(second.end(), {0x40, 0x01, 0x2A});
    const Bytes bytes = compositeGlyph(GLYF_MORE_COMPONENTS, {1, 2}, second);
    Glyph g(bytes);
    ASSERT_EQ(g.status, 0);
    const GlyfComposite *k = glyfComposite(&g.g);
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(k->componentCount, 2);
    EXPECT_EQ(k->components[1].glyphIndex, 4);
    ASSERT_EQ(k->instructionLength, 3);
    EXPECT_EQ(k->instructions[2], 0x2A);
    EXPECT_EQ(encode(g.g), bytes);

    // The raw accessors walk the same bytes without a decoded record and must agree with it. Index
    // 2 is one past the last component and gives null.
    EXPECT_EQ(ttComponentCount(bytes.data(), uint32_t(bytes.size())), 2);
    EXPECT_EQ(ttComponentGid(ttGlyphComponent(bytes.data(), uint32_t(bytes.size()), 1)), 4);
    EXPECT_EQ(ttGlyphComponent(bytes.data(), uint32_t(bytes.size()), 2), nullptr);
    // Cut inside the second component: only the first is whole.
    EXPECT_EQ(ttComponentCount(bytes.data(), 18), 1);
    // Fewer bytes than a header count as no components.
    EXPECT_EQ(ttComponentCount(bytes.data(), 9), 0);
}

TEST(GlyfDecode, DamagedGlyphsAreRefused)
{
    Bytes twoPoints = {0x01, 0x01};
    for (int i = 0; i < 4; ++i)
        add16(twoPoints, i);
    // The valid glyph has 24 bytes: header to 9, contour end at 10, instruction length at 12,
    // flags at 14 and 15, coordinates from 16. The cuts at 9, 11, 13 and 15 bytes each split one
    // of these fields.
    const Bytes good = simpleGlyph(2, twoPoints);
    // Two contours that end at points 3 and 1; contour ends may not go down.
    Bytes fallingEnds = header(2);
    add16(fallingEnds, 3);
    add16(fallingEnds, 1);
    add16(fallingEnds, 0);
    Bytes hugeCount = header(1);
    // A last point of 0xFFFE announces 65535 points.
    add16(hugeCount, 0xFFFE);
    add16(hugeCount, 0);
    hugeCount.push_back(0x37); // one flag where 65535 are needed
    Bytes hugeInstructions = simpleGlyph(2, twoPoints);
    // Byte 13 is the low byte of the instruction length, which becomes 255 with 10 bytes left.
    hugeInstructions[13] = 0xFF;
    // Flag 0x09 promises a repeat count, but the glyph ends there.
    Bytes runPastEnd = simpleGlyph(1, {0x09});
    Bytes endlessComposite = compositeGlyph(GLYF_MORE_COMPONENTS, {1, 2});
    Bytes compositeInstructions = compositeGlyph(GLYF_WE_HAVE_INSTRUCTIONS, {1, 2}, {0x00, 0x09, 0x01});
    struct Case {
        const char *name;
        Bytes bytes;
    } cases[] = {
        {"short header", Bytes(good.begin(), good.begin() + 9)},
        {"end points cut", Bytes(good.begin(), good.begin() + 11)},
        {"instruction length cut", Bytes(good.begin(), good.begin() + 13)},
        {"flags cut", Bytes(good.begin(), good.begin() + 15)},
        {"coordinates cut", Bytes(good.begin(), good.end() - 1)},
        {"contour ends fall", fallingEnds},
        {"point count beyond bytes", hugeCount},
        {"instruction count beyond bytes", hugeInstructions},
        {"repeat count missing", runPastEnd},
        {"more components never come", endlessComposite},
        {"component transform cut", compositeGlyph(GLYF_WE_HAVE_A_TWO_BY_TWO, {1, 2, 0x40, 0x00})},
        {"composite instructions beyond bytes", compositeInstructions},
    };
    {
        // A control: the undamaged glyph decodes, so the refusals of its cut copies come from the
        // cuts.
        Glyph ok(good);
        ASSERT_EQ(ok.status, 0);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An exact-size heap copy lets the sanitizer catch any read past it.
        auto *copy = static_cast<uint8_t *>(malloc(c.bytes.size() + 1));
        memcpy(copy, c.bytes.data(), c.bytes.size());
        GlyfGlyph g{};
        EXPECT_EQ(SfntExtIntGlyf(&g, copy, uint32_t(c.bytes.size())), SFNT_INVALID);
        EXPECT_EQ(g.data, nullptr);
        EXPECT_EQ(g.numberOfContours, 0);
        // A non-null start value, so that finding null afterwards proves the call stored it.
        GlyfGlyph *rec = reinterpret_cast<GlyfGlyph *>(1);
        EXPECT_EQ(SfntExtIntGlyphRecord(copy, uint32_t(c.bytes.size()), &rec), SFNT_INVALID);
        EXPECT_EQ(rec, nullptr);
        free(copy);
    }
}

TEST(GlyfEncode, InconsistentRecordsAreRefused)
{
    // Point 0 has a one-byte positive x of 5. The three zero words are the x of point 1 and both y
    // values.
    Bytes body = {0x01 | 0x02 | 0x10, 0x01, 5};
    add16(body, 0);
    add16(body, 0);
    add16(body, 0);
    const Bytes bytes = simpleGlyph(2, body);
    // Each function damages a decoded record in one way that its bytes cannot express: a negative
    // delta under the short positive form, a delta of 3 where the flag says 0, a point count that
    // differs from the last contour end plus one, and a header count that differs from the
    // contours held.
    struct Case {
        const char *name;
        void (*spoil)(GlyfGlyph &);
    } cases[] = {
        {"short positive delta out of range", [](GlyfGlyph &g) { glyfSimple(&g)->points[0].x = -5; }},
        {"16-bit delta under the same flag",
            [](GlyfGlyph &g) {
                glyfSimple(&g)->points[1].flags |= 0x20;
                glyfSimple(&g)->points[1].y = 3;
            }},
        {"point count against last contour", [](GlyfGlyph &g) { glyfSimple(&g)->pointCount = 1; }},
        {"header count against contour count", [](GlyfGlyph &g) { g.numberOfContours = 2; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Glyph g(bytes);
        ASSERT_EQ(g.status, 0);
        // The record encodes correctly before it is spoiled, so the refusal below is due to the
        // change alone.
        ASSERT_EQ(encode(g.g), bytes);
        c.spoil(g.g);
        SfntStatus st = 0;
        EXPECT_TRUE(encode(g.g, &st).empty());
        EXPECT_EQ(st, SFNT_INVALID);
    }
    Glyph k(compositeGlyph(GLYF_ARGS_ARE_XY_VALUES, {1, 2}));
    ASSERT_EQ(k.status, 0);
    // Without the words flag each argument has one byte, and a signed byte reaches from -128 to
    // 127.
    glyfComposite(&k.g)->components[0].argument1 = 200; // a signed byte cannot hold it
    SfntStatus st = 0;
    encode(k.g, &st);
    EXPECT_EQ(st, SFNT_INVALID);
}

TEST(GlyfBytes, AccessorsStayInsideTheGlyph)
{
    Bytes body = {0x01, 0x01};
    for (int i = 0; i < 4; ++i)
        add16(body, i);
    Bytes g = header(2, 1, 2, 3, 4);
    add16(g, 0);
    add16(g, 1);
    add16(g, 0);
    g.insert(g.end(), body.begin(), body.end());
    int16_t box[4] = {9, 9, 9, 9};
    // An output given as null is skipped, so a caller can ask for part of the box.
    ttGlyphBBox(g.data(), uint32_t(g.size()), &box[0], &box[1], &box[2], nullptr);
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[2], 3);
    EXPECT_EQ(box[3], 9);
    EXPECT_EQ(ttGlyphPointCount(g.data(), uint32_t(g.size())), 2);
    // The second contour end takes bytes 12 and 13. The point count comes from the last end, so
    // nothing can be said without it, and the result is 0.
    EXPECT_EQ(ttGlyphPointCount(g.data(), 13), 0); // second end point cut off
    EXPECT_EQ(ttComponentCount(g.data(), uint32_t(g.size())), 0);
    EXPECT_EQ(ttGetUInt16(nullptr), 0);

    // 'glyf' of three glyphs: normal, 10 bytes only, and past the end.
    Bytes glyf(64, 0);
    // Four offsets describe three glyphs, so index 3 has no end and is refused. Glyph 1 has 10
    // bytes, a header with nothing behind it, and counts as not found. Glyph 2 would end at 80 in
    // a table of 64 bytes.
    const uint32_t offsets[] = {0, 20, 30, 80};
    struct Case {
        uint32_t n;
        bool found;
        uint32_t length;
    } cases[] = {{0, true, 20}, {1, false, 0}, {2, false, 0}, {3, false, 0}};
    for (const Case &c : cases) {
        // Starts at 99 so that the expected 0 shows the length is written on failure as well.
        uint32_t length = 99;
        const uint8_t *p = ttGlyphData(glyf.data(), uint32_t(glyf.size()), offsets, 4, c.n, &length);
        EXPECT_EQ(p != nullptr, c.found) << c.n;
        EXPECT_EQ(length, c.length) << c.n;
    }
    // Entries that run backwards, also from a start so near 2^32 that the
    // difference wraps to a length that fits the table.
    for (const auto &backwards : {std::array<uint32_t, 2>{40, 20}, std::array<uint32_t, 2>{0xFFFFFFFFu, 20}}) {
        uint32_t length = 99;
        EXPECT_EQ(ttGlyphData(glyf.data(), uint32_t(glyf.size()), backwards.data(), 2, 0, &length), nullptr)
            << backwards[0];
        EXPECT_EQ(length, 0u);
    }
}

TEST(GlyfBytes, ComponentsFoundAndPatchedInPlace)
{
    Bytes second;
    add16(second, 0);
    add16(second, 4);
    second.insert(second.end(), {3, 4});
    // Word arguments make the first component 8 bytes long, so it covers bytes 10 to 17 and the
    // second, with byte arguments, 18 to 23.
    Bytes g = compositeGlyph(GLYF_MORE_COMPONENTS | GLYF_ARG_1_AND_2_ARE_WORDS, {0, 1, 0, 2}, second);
    const uint32_t n = uint32_t(g.size());
    const uint8_t *first = ttGlyphComponent(g.data(), n, 0);
    ASSERT_EQ(first, g.data() + 10);
    EXPECT_EQ(ttNextComponent(g.data(), n, first), g.data() + 18);
    // The second component has no more-components flag, so the walk ends there.
    EXPECT_EQ(ttNextComponent(g.data(), n, g.data() + 18), nullptr);
    EXPECT_EQ(ttNextComponent(g.data(), 20, first), nullptr); // the second is cut
    {
        // A component pointer one byte before the end: its flags would be read
        // past an exact-size buffer.
        auto *exact = static_cast<uint8_t *>(malloc(n));
        memcpy(exact, g.data(), n);
        EXPECT_EQ(ttNextComponent(exact, n, exact + n - 1), nullptr);
        free(exact);
    }
    EXPECT_EQ(ttFindComponentGid(g.data(), n, 4), g.data() + 18);
    EXPECT_EQ(ttFindComponentGid(g.data(), n, 5), nullptr);
    EXPECT_EQ(ttSetComponentGid(g.data(), n, 1, 0x1234), 0);
    // The glyph index stands 2 bytes into the component that starts at 18. The patch keeps the
    // length of the glyph, and the first component still names glyph 17 at byte 12.
    EXPECT_EQ(be16(g, 20), 0x1234);
    // There are two components, so index 2 is refused and nothing is patched.
    EXPECT_EQ(ttSetComponentGid(g.data(), n, 2, 9), SFNT_INVALID);
    EXPECT_EQ(be16(g, 12), 17);
}

TEST(GlyfBytes, InstructionsFoundAndStripped)
{
    Bytes body = {0x01, 0x01};
    for (int i = 0; i < 4; ++i)
        add16(body, i + 1);
    // One short x coordinate makes the glyph's length odd.
    Bytes oddBody = {0x01, 0x01 | 0x02 | 0x10, 0, 9, 5, 0, 1, 0, 2};
    Bytes comp;
    add16(comp, GLYF_WE_HAVE_INSTRUCTIONS);
    add16(comp, 4);
    comp.insert(comp.end(), {3, 4});
    // Stripping sets the instruction length of a simple glyph to 0 and closes the gap. The first
    // case leaves 14 + 9 = 23 bytes, and a zero byte pads them to 24. In a composite the
    // instruction flag of the last component is cleared, and the length, the code and the old
    // padding byte are all dropped, from 28 bytes to 22.
    struct Case {
        const char *name;
        Bytes glyph;
        uint16_t count;
        SfntStatus status;
        Bytes stripped;
    } cases[] = {
        {"simple, odd result padded", simpleGlyph(2, oddBody, {0xB0, 7, 0x2A}), 3, 0,
            [&] {
                Bytes b = simpleGlyph(2, oddBody);
                b.push_back(0);
                return b;
            }()},
        {"simple, even result", simpleGlyph(2, body, {0xB0, 7}), 2, 0, simpleGlyph(2, body)},
        {"simple without instructions", simpleGlyph(2, body), 0, 0, simpleGlyph(2, body)},
        {"composite",
            compositeGlyph(GLYF_MORE_COMPONENTS, {1, 2},
                [&] {
                    Bytes b = comp;
                    b.insert(b.end(), {0, 3, 0x40, 0x01, 0x2A, 0});
                    return b;
                }()),
            3, 0, compositeGlyph(GLYF_MORE_COMPONENTS, {1, 2}, Bytes{0, 0, 0, 4, 3, 4})},
        {"count beyond the glyph", simpleGlyph(2, body, {0xB0, 7}), 0, SFNT_INVALID, {}},
    };
    // Spoils the last case, so the index 4 depends on the order of the table above. The high byte
    // of 0x40 or low byte of the length field makes no difference to the outcome expected next:
    // the glyph must come back unchanged.
    cases[4].glyph[13] = 0x40;
    cases[4].stripped = cases[4].glyph;
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t count = 99;
        const uint8_t *p = ttGlyphInstructions(c.glyph.data(), uint32_t(c.glyph.size()), &count);
        EXPECT_EQ(count, c.count);
        // A glyph without instructions still gives a pointer, with a count of 0. Null is reserved
        // for bytes that cannot be read, so callers must not take it for "no instructions".
        EXPECT_EQ(p != nullptr, c.status == 0);
        // Passes the old length in and gets the new one back; the glyph itself is edited in place,
        // which is why the loop takes the cases by non-const reference.
        uint32_t length = uint32_t(c.glyph.size());
        EXPECT_EQ(ttStripInstructions(c.glyph.data(), &length), c.status);
        EXPECT_EQ(Bytes(c.glyph.begin(), c.glyph.begin() + length), c.stripped);
        if (c.status == 0) {
            // The shortened glyph is decoded again to show that it is still well formed. One of
            // the two accessors returns null, depending on the kind of glyph.
            Glyph back(Bytes(c.glyph.begin(), c.glyph.begin() + length));
            EXPECT_EQ(back.status, 0);
            const GlyfSimple *simple = glyfSimple(&back.g);
            const GlyfComposite *composite = glyfComposite(&back.g);
            EXPECT_EQ(simple ? simple->instructionLength : composite->instructionLength, 0);
        }
    }
}

// Where a glyph's data end, whatever padding follows: a glyph whose range
// runs on past that is saved with its data alone.
TEST(GlyfBytes, DataEndBeforeThePadding)
{
    // Three points of one repeated flag, each coordinate one byte.
    const Bytes repeated = {0x3F, 2, 1, 2, 3, 4, 5, 6};
    // A glyph with zero contours can still carry an instruction length and code, so its data end
    // at 10 + 2 + 2 = 14.
    Bytes noContours = header(0);
    add16(noContours, 2);
    noContours.insert(noContours.end(), {0xB0, 1});
    const Bytes code = {0, 3, 0x40, 0x01, 0x2A};
    const auto padded = [](Bytes b, size_t n) {
        b.insert(b.end(), n, 0);
        return b;
    };
    const auto cut = [](Bytes b) {
        b.pop_back();
        return b;
    };
    // The end is found by walking the content. For the repeated flags it is 10 header bytes, 2 for
    // the contour end, 2 for the instruction length, 2 for flag and count and 6 coordinates, 22 in
    // all. The composite ends at 16, and its instructions add a length word and 3 bytes, 21. An
    // end of 0 means the data do not fit into the bytes given.
    const struct {
        const char *name;
        Bytes glyph;
        uint32_t end;
    } cases[] = {
        {"simple, flags repeated", simpleGlyph(3, repeated), 22},
        {"simple, three bytes of padding", padded(simpleGlyph(3, repeated), 3), 22},
        {"simple with instructions, far past its data", padded(simpleGlyph(3, repeated, {0xB0, 7}), 400), 24},
        {"simple, its coordinates cut short", cut(simpleGlyph(3, repeated)), 0},
        {"no contours, instructions", padded(noContours, 2), 14},
        {"composite", padded(compositeGlyph(0, {1, 2}), 6), 16},
        {"composite with instructions", padded(compositeGlyph(GLYF_WE_HAVE_INSTRUCTIONS, {1, 2}, code), 3), 21},
        {"composite, its instructions cut short", cut(compositeGlyph(GLYF_WE_HAVE_INSTRUCTIONS, {1, 2}, code)), 0},
        {"composite, its chain cut short", padded(compositeGlyph(GLYF_MORE_COMPONENTS, {1, 2}), 2), 0},
        {"a header cut short", Bytes(9, 0), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ttGlyphDataEnd(c.glyph.data(), uint32_t(c.glyph.size())), c.end) << c.name;
}

// Builds a composite from glyph indices, 6 bytes per component. The more-components flag is set
// while others remain, so the last one ends the chain.
Bytes components(std::initializer_list<int> gids)
{
    Bytes b = header(-1, 0, 0, 50, 60);
    int left = int(gids.size());
    for (int gid : gids) {
        add16(b, --left ? GLYF_MORE_COMPONENTS : 0);
        add16(b, gid);
        b.insert(b.end(), {0, 0});
    }
    return b;
}

TEST(GlyfBytes, StatisticsFollowComponentsAndStopAtCycles)
{
    // 0 simple (2 contours, 3 points, 2 instruction bytes); 1 uses 0 twice;
    // 2 uses 1 and itself; 3 uses 4, which uses 3. A component reaching a glyph
    // being visited is not counted.
    Bytes simple = header(2, 1, 2, 3, 4);
    add16(simple, 0);
    add16(simple, 2);
    add16(simple, 2);
    // Flag 0x31 is an on-curve point with both deltas 0, so the three points need no coordinate
    // bytes.
    simple.insert(simple.end(), {0xB0, 1, 0x31, 0x31, 0x31});
    Bytes glyf;
    std::vector<uint32_t> offsets;
    for (const Bytes &g : {simple, components({0, 0}), components({1, 2}), components({4}), components({3})}) {
        offsets.push_back(uint32_t(glyf.size()));
        glyf.insert(glyf.end(), g.begin(), g.end());
    }
    // A final entry marks the end of the last glyph, as in 'loca', so there is one offset more
    // than there are glyphs.
    offsets.push_back(uint32_t(glyf.size()));
    struct Case {
        uint32_t n;
        uint32_t contours, points, instructionBytes, components, composites;
        int16_t xMax;
    } cases[] = {
        {0, 2, 3, 2, 99, 0, 3}, {1, 4, 6, 0, 2, 1, 50}, {2, 4, 6, 0, 3, 1, 50}, {3, 0, 0, 0, 1, 1, 50},
        {5, 0, 0, 0, 99, 0, 0}, // no such glyph
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        // One mark per glyph, all clear at the start. A mark stands for a glyph on the current
        // path, not for one seen before; otherwise the second use of glyph 0 in glyph 1 would be
        // lost.
        std::vector<uint8_t> visits(offsets.size() - 1, 0);
        uint32_t contours = 0, points = 0, code = 0, parts = 99, composites = 0;
        int16_t xMax = 77;
        ttGlyphStatistics(glyf.data(), uint32_t(glyf.size()), offsets.data(), uint32_t(offsets.size()), c.n,
            visits.data(), &contours, &points, &code, &parts, &composites, nullptr, nullptr, &xMax, nullptr);
        EXPECT_EQ(contours, c.contours);
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(code, c.instructionBytes);
        EXPECT_EQ(parts, c.components);
        EXPECT_EQ(composites, c.composites);
        EXPECT_EQ(xMax, c.xMax);
        EXPECT_EQ(visits, std::vector<uint8_t>(visits.size(), 0)); // every mark taken back
    }
    // Without visit bytes a cycle ends at the depth limit instead of the stack.
    uint32_t contours = 0;
    ttGlyphStatistics(glyf.data(), uint32_t(glyf.size()), offsets.data(), uint32_t(offsets.size()), 3, nullptr,
        &contours, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(contours, 0u);
}

// Decodes a loca table and frees it at scope end. As in Glyph, t has to be declared before status.
// The default glyfLength is the largest 32-bit value, so cases that do not test the end of 'glyf'
// are not limited by it.
struct Loca {
    LocaTable t{};
    SfntStatus status;
    Loca(const Bytes &b, int16_t format, uint32_t glyfLength = 0xFFFFFFFFu)
        : status(SfntExtIntLoca(&t, b.data(), uint32_t(b.size()), format, glyfLength))
    {
    }
    ~Loca() { SfntFreeLoca(&t); }
    std::vector<uint32_t> offsets() const { return {t.offsets, t.offsets + t.count}; }
};

// The short format stores half of each offset, so a 5 here decodes to 10.
Bytes shortLoca(std::initializer_list<int> values)
{
    Bytes b;
    for (int v : values)
        add16(b, v);
    return b;
}

Bytes longLoca(std::initializer_list<uint32_t> values)
{
    Bytes b;
    for (uint32_t v : values) {
        add16(b, int(v >> 16));
        add16(b, int(v & 0xFFFF));
    }
    return b;
}

TEST(Loca, DecodeCases)
{
    // A format other than 0 or 1 asks for detection, which tries short first. Long {0, 0x30000} is
    // the words 0, 0, 3, 0, which also pass as short and become {0, 0, 6} once the final 0 is
    // dropped. Long {0x10, 0x20000} contains a fall from 0x10 to 2 and so ends up long. A last
    // entry below the one before it is raised to it, but a fall in the middle is refused.
    struct Case {
        const char *name;
        Bytes bytes;
        int16_t format;
        uint32_t glyfLength;
        SfntStatus status;
        int16_t formatAfter;
        std::vector<uint32_t> offsets;
    } cases[] = {
        {"short", shortLoca({0, 5, 10}), 0, 0xFFFFFFFFu, 0, 0, {0, 10, 20}},
        {"long, last falls back", longLoca({0, 30, 10}), 1, 0xFFFFFFFFu, 0, 1, {0, 30, 30}},
        {"short padding entry dropped", shortLoca({0, 5, 10, 0}), 0, 0xFFFFFFFFu, 0, 0, {0, 10, 20}},
        {"detected short", shortLoca({0, 5, 10}), 2, 0xFFFFFFFFu, 0, 0, {0, 10, 20}},
        {"detected long", longLoca({0x10, 0x20000}), -1, 0xFFFFFFFFu, 0, 1, {0x10, 0x20000}},
        {"long read as short first", longLoca({0, 0x30000}), -1, 0xFFFFFFFFu, 0, 0, {0, 0, 6}},
        {"odd length", Bytes{0, 1, 0}, 0, 0xFFFFFFFFu, SFNT_INVALID, 0, {}},
        {"long not a multiple of 4", shortLoca({0, 5, 10}), 1, 0xFFFFFFFFu, SFNT_INVALID, 1, {}},
        {"one entry", shortLoca({0}), 0, 0xFFFFFFFFu, SFNT_INVALID, 0, {}},
        {"runs backwards", shortLoca({0, 10, 5, 20}), 0, 0xFFFFFFFFu, SFNT_INVALID, 0, {}},
        {"past the end of glyf", shortLoca({0, 5, 10}), 0, 19, SFNT_INVALID, 0, {}},
        {"ends at the end of glyf", shortLoca({0, 5, 10}), 0, 20, 0, 0, {0, 10, 20}},
        {"detected, fits neither", Bytes{0, 1, 0}, 7, 0xFFFFFFFFu, SFNT_INVALID, 7, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Loca l(c.bytes, c.format, c.glyfLength);
        EXPECT_EQ(l.status, c.status);
        // Checked for failures too: when detection fits neither format, the 7 passed in is still
        // there.
        EXPECT_EQ(l.t.format, c.formatAfter);
        EXPECT_EQ(l.offsets(), c.offsets);
    }
}

TEST(Loca, RecordVariantNullsOnFailure)
{
    // The bad table falls from 5 to 0 in the middle, not at its last entry, so it is refused and
    // not repaired.
    const Bytes good = shortLoca({0, 5}), bad = shortLoca({5, 0, 9});
    LocaTable *t = nullptr;
    ASSERT_EQ(SfntExtIntLocaRecord(good.data(), uint32_t(good.size()), 0, &t), 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->offsets[1], 10u);
    SfntFreeLocaRecord(&t);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(SfntExtIntLocaRecord(bad.data(), uint32_t(bad.size()), 0, &t), SFNT_INVALID);
    EXPECT_EQ(t, nullptr);
}

TEST(Loca, TooManyEntriesWarnsAndKeepsTheFirst)
{
    Bytes b;
    for (int i = 0; i < 65538; ++i)
        add16(b, 0);
    Loca l(b, 0);
    // A warning, not a refusal: the record is filled and usable. The limit of 65536 entries serves
    // 65535 glyphs and the end of the last one.
    EXPECT_EQ(l.status, SFNT_WARN_LOCA_EXTRA);
    EXPECT_EQ(l.t.count, 65536u);
}

TEST(Loca, EncodeChoosesFormatAndRoundTrips)
{
    // A requested short format is raised to long when an offset is odd, like 11, or larger than
    // 0xFFFF * 2 = 0x1FFFE. A requested long format stays long even if the offsets would fit the
    // short one.
    struct Case {
        std::vector<uint32_t> offsets;
        int16_t format;
        int16_t chosen;
        uint32_t length;
    } cases[] = {
        {{0, 10, 20}, 0, 0, 6},
        {{0, 10, 0x20000}, 0, 1, 12},
        {{0, 11, 20}, 0, 1, 12},
        {{0, 10, 0x1FFFE}, 0, 0, 6},
        {{0, 10, 20}, 1, 1, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<uint32_t> offsets = c.offsets;
        // The record borrows the vector's memory, so it must not be passed to SfntFreeLoca.
        LocaTable t{uint32_t(offsets.size()), offsets.data(), c.format};
        uint8_t *out = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(SfntIntExtLoca(&t, &out, &length), 0);
        // The encoder writes the format it chose back into the record, and a caller has to store
        // that value with the table.
        EXPECT_EQ(t.format, c.chosen);
        EXPECT_EQ(length, c.length);
        // The reported length leaves out the padding: 6 bytes are reported, but 8 are allocated.
        // Copying up to the rounded length lets a sanitizer catch a buffer that is too short.
        Bytes b(out, out + ((length + 3) & ~3u)); // the padded buffer is readable
        free(out);
        EXPECT_EQ(b.size() % 4, 0u);
        b.resize(length);
        Loca back(b, t.format);
        EXPECT_EQ(back.status, 0);
        EXPECT_EQ(back.offsets(), c.offsets);
    }
}

TEST(MemSplice, InsertsAndRemoves)
{
    // A negative delta removes bytes from the position on, at most up to the end; a positive one
    // inserts zero bytes there. A position past the end is treated as the end, so inserting one
    // byte at 9 appends it.
    struct Case {
        Bytes start;
        uint32_t position;
        int32_t delta;
        Bytes result;
    } cases[] = {
        {{1, 2, 3, 4}, 2, -10, {1, 2}},
        {{1, 2, 3, 4}, 1, -2, {1, 4}},
        {{1, 2, 3, 4}, 1, 2, {1, 0, 0, 2, 3, 4}},
        {{1, 2, 3, 4}, 9, 1, {1, 2, 3, 4, 0}},
        {{1, 2, 3, 4}, 4, -1, {1, 2, 3, 4}},
        {{1, 2, 3, 4}, 0, 0, {1, 2, 3, 4}},
    };
    for (const Case &c : cases) {
        auto *b = static_cast<uint8_t *>(malloc(c.start.size()));
        memcpy(b, c.start.data(), c.start.size());
        // The buffer may move, so the returned pointer replaces the old one and is the one to
        // free.
        b = memSplice(b, uint32_t(c.start.size()), c.position, c.delta);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Bytes(b, b + c.result.size()), c.result) << c.position << " " << c.delta;
        free(b);
    }
    EXPECT_EQ(memSplice(nullptr, 4, 0, 1), nullptr);
}

// --- Real fonts against FreeType.

Bytes readFile(const std::string &path)
{
    // Opened at the end so that tellg gives the size. If the file cannot be opened, the buffer is
    // empty and the stream stays failed, which leads to an empty result below.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    Bytes bytes(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(bytes.size()));
    return in ? bytes : Bytes();
}

bool tableOf(const Bytes &file, uint32_t dir, uint32_t tag, Bytes *out)
{
    const uint16_t n = be16(file, dir + 4);
    for (uint32_t i = 0; i < n; ++i) {
        // The table records start 12 bytes into the directory and take 16 bytes each: tag,
        // checksum, offset, length. The offsets count from the start of the file, not of the
        // directory, which matters for a second face in the same file.
        const size_t rec = dir + 12 + 16 * i;
        if (be32(file, rec) != tag)
            continue;
        const uint32_t offset = be32(file, rec + 8), length = be32(file, rec + 12);
        // Added in 64 bits, because a 32-bit sum could wrap and pass the check.
        if (uint64_t(offset) + length > file.size())
            return false;
        out->assign(file.begin() + offset, file.begin() + offset + length);
        return true;
    }
    return false;
}

// Owns a FreeType library and one face. If the file cannot be opened, face stays null and the
// caller has to test it. The face is released before the library it belongs to.
struct Face {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    Face(const std::string &path, int index)
    {
        FT_Init_FreeType(&lib);
        FT_New_Face(lib, path.c_str(), index, &face);
    }
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
};

// Compares glyphs 0, step, 2 step, ... of the face; returns how many were.
int checkFont(const std::string &path, int faceIndex, uint32_t step)
{
    SCOPED_TRACE(path + " face " + std::to_string(faceIndex));
    const Bytes file = readFile(path);
    EXPECT_FALSE(file.empty());
    if (file.empty())
        return 0;
    // A file that begins with this value lists one directory offset per face from byte 12 on, so
    // face 1 is read at byte 16. In other files the directory is at 0.
    const uint32_t dir = be32(file, 0) == 0x74746366 ? be32(file, 12 + 4 * faceIndex) : 0;
    Bytes head, locaBytes, glyf;
    if (!tableOf(file, dir, 0x676C7966, &glyf))
        return 0; // a CFF font
    EXPECT_TRUE(tableOf(file, dir, 0x68656164, &head));
    EXPECT_TRUE(tableOf(file, dir, 0x6C6F6361, &locaBytes));
    // Passing the real size of 'glyf' makes the decode refuse offsets beyond it; the loop below
    // relies on that when it copies glyphs without another check.
    Loca loca(locaBytes, int16_t(be16(head, 50)), uint32_t(glyf.size()));
    EXPECT_EQ(loca.status, 0);
    if (loca.status)
        return 0;
    Face f(path, faceIndex);
    EXPECT_TRUE(f.face);
    if (!f.face)
        return 0;
    EXPECT_EQ(loca.t.count, uint32_t(f.face->num_glyphs) + 1);

    // The loca bytes come back as they were (same format, same length).
    uint8_t *locaOut = nullptr;
    uint32_t locaLength = 0;
    const int16_t format = loca.t.format;
    EXPECT_EQ(SfntIntExtLoca(&loca.t, &locaOut, &locaLength), 0);
    // The encoder may choose another format than the font did, and then the bytes differ for a
    // good reason, so they are compared only when format and length agree.
    if (format == loca.t.format && locaLength == locaBytes.size())
        EXPECT_EQ(Bytes(locaOut, locaOut + locaLength), locaBytes);
    free(locaOut);
    // Restores the font's own format, which the encode may have changed.
    loca.t.format = format;

    int checked = 0;
    // Written as gid + 1 < count so that the entry after gid, which gives the glyph's end, exists.
    for (uint32_t gid = 0; gid + 1 < loca.t.count; gid += step) {
        SCOPED_TRACE("glyph " + std::to_string(gid));
        ++checked;
        const uint32_t start = loca.t.offsets[gid], size = loca.t.offsets[gid + 1] - start;
        // An exact-size copy so the sanitizer sees any read past the glyph.
        auto *copy = static_cast<uint8_t *>(malloc(size ? size : 1));
        memcpy(copy, glyf.data() + start, size);
        Glyph g(Bytes(copy, copy + size));
        GlyfGlyph direct{};
        EXPECT_EQ(SfntExtIntGlyf(&direct, copy, size), 0);
        SfntFreeGlyf(&direct);
        free(copy);
        EXPECT_EQ(g.status, 0);
        if (g.status)
            continue;
        // Without scaling and hinting the coordinates stay in font units, and without recursion a
        // composite comes back as its list of components. Both are needed to compare with the raw
        // record.
        const FT_Error err = FT_Load_Glyph(f.face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_RECURSE);
        EXPECT_EQ(err, 0);
        if (err)
            continue;
        const FT_GlyphSlot slot = f.face->glyph;
        if (const GlyfComposite *k = glyfComposite(&g.g)) {
            EXPECT_EQ(slot->format, FT_GLYPH_FORMAT_COMPOSITE);
            EXPECT_EQ(slot->num_subglyphs, k->componentCount);
            for (uint16_t i = 0; i < k->componentCount && i < slot->num_subglyphs; ++i) {
                FT_Int index = 0, arg1 = 0, arg2 = 0;
                FT_UInt flags = 0;
                FT_Matrix m{};
                FT_Get_SubGlyph_Info(slot, i, &index, &flags, &arg1, &arg2, &m);
                const GlyfComponent &c = k->components[i];
                const bool xy = c.flags & GLYF_ARGS_ARE_XY_VALUES;
                EXPECT_EQ(index, c.glyphIndex);
                EXPECT_EQ(flags, c.flags);
                // Point numbers are unsigned, so an argument that is not an offset is compared as
                // a 16-bit unsigned value.
                EXPECT_EQ(arg1, xy ? c.argument1 : uint16_t(c.argument1));
                EXPECT_EQ(arg2, xy ? c.argument2 : uint16_t(c.argument2));
                // The glyph has 14 fraction bits and FreeType 16, hence the factor 4: 0x4000 * 4 =
                // 0x10000, which is 1.0. Note that scale01 pairs with yx and scale10 with xy.
                EXPECT_EQ(m.xx, FT_Fixed(c.xscale) * 4);
                EXPECT_EQ(m.yx, FT_Fixed(c.scale01) * 4);
                EXPECT_EQ(m.xy, FT_Fixed(c.scale10) * 4);
                EXPECT_EQ(m.yy, FT_Fixed(c.yscale) * 4);
            }
            EXPECT_EQ(ttComponentCount(glyf.data() + start, size), k->componentCount);
        } else {
            const GlyfSimple *s = glyfSimple(&g.g);
            const FT_Outline &o = slot->outline;
            // An empty glyph has neither a simple nor a composite part, so s is null here and
            // FreeType must report nothing either.
            EXPECT_EQ(o.n_contours, s ? s->contourCount : 0);
            EXPECT_EQ(o.n_points, s ? s->pointCount : 0);
            if (s && o.n_contours == s->contourCount && o.n_points == s->pointCount) {
                // FreeType moves the outline by xMin - lsb when the header's
                // box and 'hmtx' disagree; the same shift for every point.
                int x = 0, y = 0, shift = 0;
                for (int i = 0; i < s->pointCount; ++i) {
                    // The record holds deltas and FreeType absolute positions, so the deltas are
                    // summed along the way. The shift is taken from the first point and must then
                    // hold for the others.
                    x += s->points[i].x;
                    y += s->points[i].y;
                    if (i == 0)
                        shift = int(o.points[0].x) - x;
                    EXPECT_EQ(o.points[i].x, x + shift) << i;
                    EXPECT_EQ(o.points[i].y, y) << i;
                    EXPECT_EQ(o.tags[i] & 1, s->points[i].flags & 1) << i;
                }
                for (int i = 0; i < s->contourCount; ++i)
                    EXPECT_EQ(o.contours[i], s->contours[i].last);
                EXPECT_EQ(ttGlyphPointCount(glyf.data() + start, size), s->pointCount);
            }
        }
        // The scan of the raw bytes must find the same instruction length as the decoded record.
        // An empty glyph takes neither branch below, so nothing is compared for it.
        uint16_t rawInstructions = 0;
        ttGlyphInstructions(glyf.data() + start, size, &rawInstructions);
        if (const GlyfSimple *simple = glyfSimple(&g.g))
            EXPECT_EQ(rawInstructions, simple->instructionLength);
        else if (const GlyfComposite *composite = glyfComposite(&g.g))
            EXPECT_EQ(rawInstructions, composite->instructionLength);
        // Encoding gives back the glyph's bytes; only padding may follow.
        const Bytes encoded = encode(g.g);
        EXPECT_LE(encoded.size(), size);
        // Protects the comparison from reading past the glyph when the size check above has
        // already failed, since EXPECT_LE does not stop the test.
        if (encoded.size() <= size) {
            EXPECT_TRUE(std::equal(encoded.begin(), encoded.end(), glyf.begin() + start));
            EXPECT_EQ(ttGlyphDataEnd(glyf.data() + start, size), encoded.size());
        }
    }
    // Counts the glyphs visited, including those that failed a check. A result of 0 means the font
    // was not compared at all, and the caller uses that to tell whether the test had any effect.
    return checked;
}

TEST(GlyfRealFonts, EveryGlyphMatchesFreeType)
{
    int fonts = 0;
    for (const std::string &path : realFonts()) {
        // Every glyph of one full font; the others are sampled to keep time.
        const bool full = path == kLiberationMono;
        if (checkFont(path, 0, full ? 1 : 7) > 0)
            ++fonts;
    }
    // These lower bounds keep the test from passing without work, for example when fonts are
    // missing or have no 'glyf' table. The two collection faces use larger steps than the other
    // fonts.
    EXPECT_GT(fonts, 5);
    EXPECT_GT(checkFont("/usr/share/fonts/truetype/arphic/uming.ttc", 0, 41), 100);
    EXPECT_GT(checkFont("/usr/share/fonts/truetype/arphic/uming.ttc", 1, 97), 100);
}

} // namespace
