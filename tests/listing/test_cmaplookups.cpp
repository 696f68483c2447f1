// The character map lookups of every format, glyph to code and code to glyph,
// on small subtables built here and against fontTools' best cmap of real fonts.
#include "listingfixture.h"
#include "pythonrun.h"
#include <gtest/gtest.h>

#include "sfntcmap.h"
#include "ttcfile.h"
#include "ttcmaplookup.h"
#include "ttcmapreverse.h"
#include "testpaths.h"

#include <chrono>
#include <fstream>
#include <iterator>

#include <map>
#include <sstream>

namespace {

struct Sub {
    uint16_t platform, encoding;
    Bytes body;
};

Bytes cmapOf(const std::vector<Sub> &subs)
{
    TableBytes t;
    t.u16(0).u16(uint16_t(subs.size()));
    uint32_t at = 4 + 8 * uint32_t(subs.size());
    for (const Sub &s : subs) {
        t.u16(s.platform).u16(s.encoding).u32(at);
        at += uint32_t(s.body.size());
    }
    for (const Sub &s : subs)
        t.bytes(s.body);
    return t.b;
}

Bytes format0(const std::vector<std::pair<int, int>> &codes)
{
    TableBytes t;
    t.u16(0).u16(262).u16(0);
    Bytes ids(256, 0);
    for (auto [c, g] : codes)
        ids[size_t(c)] = uint8_t(g);
    return t.bytes(ids).b;
}

// Delta segments (start, end, delta) and one array segment at the end of
// the list; the terminator follows.
struct Seg {
    uint16_t start, end;
    uint16_t delta;
    std::vector<uint16_t> glyphs;
};

Bytes format4(std::vector<Seg> segs)
{
    segs.push_back({0xFFFF, 0xFFFF, 1, {}});
    const size_t n = segs.size();
    std::vector<uint16_t> ranges(n), array;
    for (size_t i = 0; i < n; ++i)
        if (!segs[i].glyphs.empty()) {
            ranges[i] = uint16_t(2 * (n - i + array.size()));
            array.insert(array.end(), segs[i].glyphs.begin(), segs[i].glyphs.end());
        }
    TableBytes t;
    t.u16(4).u16(uint16_t(16 + 8 * n + 2 * array.size())).u16(0).u16(uint16_t(2 * n)).u16(0).u16(0).u16(0);
    for (const Seg &s : segs)
        t.u16(s.end);
    t.u16(0);
    for (const Seg &s : segs)
        t.u16(s.start);
    for (const Seg &s : segs)
        t.u16(s.delta);
    for (uint16_t r : ranges)
        t.u16(r);
    for (uint16_t g : array)
        t.u16(g);
    return t.b;
}

// subHeader 0 (one-byte codes 0x20..0x22: glyphs 1, 2, 3) and subHeader 1
// for high byte 0x81 (low bytes 0x40, 0x41: entries 5 and 6, idDelta 10);
// rangeFix and keyFix damage the body.
Bytes format2(int rangeFix = 0, int keyFix = 0)
{
    TableBytes t;
    const uint16_t bodyWords = 256 + 8 + 5;
    t.u16(2).u16(uint16_t(6 + 2 * bodyWords)).u16(0);
    for (int h = 0; h < 256; ++h)
        t.u16(h == 0x81 ? 8 : h == 0x90 ? uint16_t(keyFix) : 0);
    // idRangeOffset: bytes from the field to the subHeader's first entry.
    t.u16(0x20).u16(3).u16(0).u16(uint16_t(2 * (4 + 1) + rangeFix)); // entries at word 264
    t.u16(0x40).u16(2).u16(10).u16(uint16_t(2 * (0 + 1 + 3)));        // entries at word 267
    t.u16(1).u16(2).u16(3).u16(5).u16(6);
    return t.b;
}

Bytes format12(const std::vector<std::array<uint32_t, 3>> &groups)
{
    TableBytes t;
    t.u16(12).u16(0).u32(uint32_t(16 + 12 * groups.size())).u32(0).u32(uint32_t(groups.size()));
    for (const auto &g : groups)
        t.u32(g[0]).u32(g[1]).u32(g[2]);
    return t.b;
}

// Selector records: (selector, default ranges (start, additional), non-default (code, glyph)).
struct Uvs {
    uint32_t selector;
    std::vector<std::pair<uint32_t, uint8_t>> ranges;
    std::vector<std::pair<uint32_t, uint16_t>> glyphs;
};

Bytes format14(const std::vector<Uvs> &records)
{
    TableBytes head, tail;
    const uint32_t base = 10 + 11 * uint32_t(records.size());
    for (const Uvs &r : records) {
        head.u8(r.selector >> 16).u16(r.selector & 0xFFFF);
        head.u32(r.ranges.empty() ? 0 : base + uint32_t(tail.b.size()));
        if (!r.ranges.empty()) {
            tail.u32(uint32_t(r.ranges.size()));
            for (auto [s, n] : r.ranges)
                tail.u8(s >> 16).u16(s & 0xFFFF).u8(n);
        }
        head.u32(r.glyphs.empty() ? 0 : base + uint32_t(tail.b.size()));
        if (!r.glyphs.empty()) {
            tail.u32(uint32_t(r.glyphs.size()));
            for (auto [c, g] : r.glyphs)
                tail.u8(c >> 16).u16(c & 0xFFFF).u16(g);
        }
    }
    TableBytes t;
    t.u16(14).u32(base + uint32_t(tail.b.size())).u32(uint32_t(records.size()));
    return t.bytes(head.b).bytes(tail.b).b;
}

struct Decoded {
    CmapRawTable *t = nullptr;
    explicit Decoded(const Bytes &b) { EXPECT_EQ(SfntExtIntCmapSubtables(b.data(), uint32_t(b.size()), &t), 0); }
    ~Decoded() { SfntFreeCmapSubtables(&t); }
};

TEST(CmapLookups, EachFormatBothWays)
{
    // The (3,0) symbol subtable comes before (3,1) and is the format 4 one
    // read; format 0 and format 2 have their own.
    const Decoded d(cmapOf({{3, 0, format4({{0xF020, 0xF021, uint16_t(3 - 0xF020), {}}})},
                            {3, 1, format4({{0x41, 0x42, uint16_t(7 - 0x41), {}}, {0x50, 0x52, 10, {0, 5, 7}}})},
                            {1, 0, format0({{0, 9}, {0x41, 7}, {0x42, 8}, {0x43, 7}})},
                            {3, 2, format2()}}));
    const struct {
        const char *what;
        uint32_t (*lookup)(const CmapRawTable *, uint16_t);
        uint16_t (*reverse)(const CmapRawTable *, uint32_t);
        uint16_t glyph;
        uint32_t code; // lookup of glyph; reverse of code gives glyph unless noted
        uint16_t reverseOfCode;
    } cases[] = {
        {"format 4 of the symbol subtable", [](auto t, uint16_t g) { return uint32_t(SfntCmapLookup(t, g)); },
         [](auto t, uint32_t c) { return SfntCmapReverse(t, c); }, 4, 0xF021, 4},
        {"(3,1) is not read", [](auto t, uint16_t g) { return uint32_t(SfntCmapFormat4Lookup(t, g)); },
         [](auto t, uint32_t c) { return SfntCmapFormat4Reverse(t, uint16_t(c)); }, 7, 0, 0},
        {"0xFFFF terminator on glyph 0", [](auto t, uint16_t g) { return uint32_t(SfntCmapFormat4Lookup(t, g)); },
         [](auto t, uint32_t c) { return SfntCmapFormat4Reverse(t, uint16_t(c)); }, 0, 0xFFFF, 0},
        {"above 0xFFFF without format 12", [](auto t, uint16_t g) { return SfntCmapLookup(t, g); },
         [](auto t, uint32_t c) { return SfntCmapReverse(t, c); }, 99, 0, 0},
        {"format 0 first index", [](auto t, uint16_t g) { return uint32_t(SfntCmapFormat0Lookup(t, g)); },
         [](auto t, uint32_t c) { return SfntCmapFormat0Reverse(t, uint16_t(c)); }, 7, 0x41, 7},
        {"format 0 code 0 gives 0", [](auto t, uint16_t g) { return uint32_t(SfntCmapFormat0Lookup(t, g)); },
         [](auto t, uint32_t c) { return SfntCmapFormat0Reverse(t, uint16_t(c)); }, 9, 0, 0},
        {"format 0 glyph above 255", [](auto t, uint16_t g) { return uint32_t(SfntCmapFormat0Lookup(t, g)); },
         [](auto t, uint32_t c) { return SfntCmapFormat0Reverse(t, uint16_t(c)); }, 263, 0, 0},
        {"format 2 one-byte code", [](auto t, uint16_t g) { return uint32_t(SfntCmapFormat2Lookup(t, g)); },
         [](auto t, uint32_t c) { return SfntCmapFormat2Reverse(t, uint16_t(c)); }, 2, 0x21, 2},
        {"format 2 two-byte code with idDelta", [](auto t, uint16_t g) { return uint32_t(SfntCmapFormat2Lookup(t, g)); },
         [](auto t, uint32_t c) { return SfntCmapFormat2Reverse(t, uint16_t(c)); }, 16, 0x8141, 16},
        {"format 2 low byte past the entries", [](auto t, uint16_t g) { return uint32_t(SfntCmapFormat2Lookup(t, g)); },
         [](auto t, uint32_t c) { return SfntCmapFormat2Reverse(t, uint16_t(c)); }, 4, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.lookup(d.t, c.glyph), c.code);
        if (c.code)
            EXPECT_EQ(c.reverse(d.t, c.code), c.reverseOfCode);
    }
    EXPECT_EQ(SfntCmapReverse(d.t, 0xF021), 4);
    EXPECT_EQ(SfntCmapReverse(d.t, 0x10041), 0);
    EXPECT_EQ(SfntCmapFormat0Reverse(d.t, 0), 0);
    EXPECT_EQ(SfntCmapFormat0Reverse(d.t, 0x43), 7);
    EXPECT_EQ(SfntCmapFormat2Reverse(d.t, 0x8142), 0);
    EXPECT_EQ(SfntCmapFormat2Reverse(d.t, 0x8140), 15);
    EXPECT_EQ(SfntCmapFormat2Reverse(d.t, 0x22), 3);
    uint32_t codes[4] = {};
    EXPECT_EQ(SfntCmapLookupAll(d.t, 4, 4, codes), 1u);
    EXPECT_EQ(codes[0], 0xF021u);
    EXPECT_EQ(SfntCmapLookupAll(d.t, 4, 0, codes), 0u);

    // The array segment of (3,1) alone: glyphIdArray 5 with idDelta 10 is
    // glyph 15, found again from 15 by the second pass.
    const Decoded array(cmapOf({{3, 1, format4({{0x41, 0x42, uint16_t(7 - 0x41), {}}, {0x50, 0x52, 10, {0, 5, 7}}})}}));
    EXPECT_EQ(SfntCmapFormat4Reverse(array.t, 0x51), 15);
    EXPECT_EQ(SfntCmapFormat4Lookup(array.t, 15), 0x51);
    EXPECT_EQ(SfntCmapFormat4Reverse(array.t, 0x50), 0);
    EXPECT_EQ(SfntCmapLookup(array.t, 17), 0x52u);

    // An array segment that ends at 0xFFFF: the second pass must end there.
    const Decoded top(cmapOf({{3, 1, format4({{0xFFF0, 0xFFFF, 0, std::vector<uint16_t>(16, 30)}})}}));
    EXPECT_EQ(SfntCmapFormat4Lookup(top.t, 31), 0);
    EXPECT_EQ(SfntCmapFormat4Lookup(top.t, 30), 0xFFF0);
}

TEST(CmapLookups, FormatTwelveDecidesAlone)
{
    // Glyph 3 is in format 4 only: with a format 12 subtable it has no code.
    const Decoded d(cmapOf({{3, 1, format4({{0x41, 0x43, uint16_t(1 - 0x41), {}}})},
                            {3, 10, format12({{0x41, 0x42, 1}, {0x1F600, 0x1F601, 70000}, {0x20000, 0x20000, 1}})}}));
    const struct {
        uint16_t glyph;
        uint32_t code;
    } lookups[] = {{1, 0x41}, {2, 0x42}, {3, 0}, {70000 & 0xFFFF, 0}};
    for (const auto &c : lookups)
        EXPECT_EQ(SfntCmapLookup(d.t, c.glyph), c.code) << c.glyph;
    const struct {
        uint32_t code;
        uint16_t glyph;
    } reverses[] = {{0x41, 1}, {0x43, 0}, {0x1F601, uint16_t(70001)}, {0x20000, 1}, {0x20001, 0}};
    for (const auto &c : reverses)
        EXPECT_EQ(SfntCmapReverse(d.t, c.code), c.glyph) << std::hex << c.code;
    // Every group holding glyph 1 adds a code, up to the capacity.
    uint32_t codes[2] = {};
    EXPECT_EQ(SfntCmapLookupAll(d.t, 1, 2, codes), 2u);
    EXPECT_EQ(codes[0], 0x41u);
    EXPECT_EQ(codes[1], 0x20000u);
    EXPECT_EQ(SfntCmapLookupAll(d.t, 1, 1, codes), 1u);
}

TEST(CmapLookups, VariationSequenceSelectorsAndCapacity)
{
    const Decoded d(cmapOf({{0, 5, format14({{0xFE00, {{0x4E00, 2}}, {{0x4E08, 40}}},
                                             {0xE0100, {{0x4E01, 0}}, {{0x4E00, 41}, {0x4E08, 42}}},
                                             {0xE0101, {{0x4DFF, 1}}, {}}})}}));
    uint32_t sel[4] = {}, glyphs[4] = {}, n = 9;
    EXPECT_EQ(SfntCmapDefaultUvsSelectors(d.t, 0x4E00, sel, 4, &n), 0);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(sel[0], 0xFE00u);
    EXPECT_EQ(sel[1], 0xE0101u);
    EXPECT_EQ(SfntCmapDefaultUvsSelectors(d.t, 0x4E00, sel, 1, &n), 1);
    EXPECT_EQ(SfntCmapDefaultUvsSelectors(d.t, 0x5000, sel, 4, &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(SfntCmapNonDefaultUvsGlyphs(d.t, 0x4E08, sel, glyphs, 4, &n), 0);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(sel[0], 0xFE00u);
    EXPECT_EQ(glyphs[0], 40u);
    EXPECT_EQ(sel[1], 0xE0100u);
    EXPECT_EQ(glyphs[1], 42u);
    EXPECT_EQ(SfntCmapNonDefaultUvsGlyphs(d.t, 0x4E08, sel, glyphs, 1, &n), 1);
}

TEST(CmapLookups, DamagedBodiesGiveNothing)
{
    // A range offset past the body and a subHeader key past the body.
    const Decoded d(cmapOf({{3, 2, format2(200, 8 * 500)}}));
    EXPECT_EQ(SfntCmapFormat2Reverse(d.t, 0x20), 0);
    EXPECT_EQ(SfntCmapFormat2Lookup(d.t, 1), 0);
    EXPECT_EQ(SfntCmapFormat2Reverse(d.t, 0x9020), 0);
    EXPECT_EQ(SfntCmapFormat2Reverse(d.t, 0x8140), 15);
    // A format 2 body shorter than its key array.
    TableBytes tiny;
    tiny.u16(2).u16(6 + 20).u16(0);
    for (int i = 0; i < 10; ++i)
        tiny.u16(8);
    const Decoded t(cmapOf({{3, 2, tiny.b}}));
    EXPECT_EQ(SfntCmapFormat2Reverse(t.t, 0x0020), 0);
    EXPECT_EQ(SfntCmapFormat2Lookup(t.t, 1), 0);
    // A format 4 segment count beyond the body and a range offset past it:
    // the lookups stay inside and answer 0.
    Bytes f4 = format4({{0x50, 0x52, 0, {5, 6, 7}}});
    f4[7] = 0xF0; // segCountX2
    const Decoded bad(cmapOf({{3, 1, f4}}));
    for (uint32_t g = 0; g < 20; ++g)
        SfntCmapFormat4Lookup(bad.t, uint16_t(g));
    Bytes f4b = format4({{0x50, 0x52, 0, {5, 6, 7}}});
    f4b[6 + 8 + 2 * 2 * 3 + 2 + 1] = 0x7F; // the array segment's idRangeOffset, far past the body
    const Decoded past(cmapOf({{3, 1, f4b}}));
    EXPECT_EQ(SfntCmapFormat4Reverse(past.t, 0x51), 0);
    EXPECT_EQ(SfntCmapFormat4Lookup(past.t, 6), 0);
}

// A subHeader's entries reach only as far as the body: counts that run past it
// change no answer, and a lookup walks no further than the body's words.
TEST(CmapLookups, FormatTwoEntriesEndWithTheBody)
{
    Bytes f2 = format2();
    // subHeader 1's entryCount (word 256 + 4 + 1 of the body, after the 6-byte header).
    const size_t count = 6 + 2 * (256 + 4 + 1);
    for (const uint16_t entries : {uint16_t(2), uint16_t(3), uint16_t(0xFFFF)}) {
        SCOPED_TRACE(entries);
        f2[count] = uint8_t(entries >> 8);
        f2[count + 1] = uint8_t(entries);
        const Decoded d(cmapOf({{3, 2, f2}}));
        const struct {
            uint16_t glyph, code;
        } cases[] = {{1, 0x20}, {3, 0x22}, {15, 0x8140}, {16, 0x8141}, {4, 0}, {10, 0}};
        for (const auto &c : cases)
            EXPECT_EQ(SfntCmapFormat2Lookup(d.t, c.glyph), c.code) << c.glyph;
        EXPECT_EQ(SfntCmapFormat2Reverse(d.t, 0x8142), 0);
    }
    // 65,535 glyphs, a 1,068-byte subtable whose subHeaders claim 120,831 entries, all past
    // its end: every glyph's lookup finds nothing, in about the time the body takes to read.
    std::ifstream in(KYV_FUZZ_INPUTS "/listing/regressions/timeout-cmap2-entry-counts", std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(font.size(), 6000u);
    const auto u16 = [&](size_t at) { return uint32_t(uint8_t(font[at])) << 8 | uint8_t(font[at + 1]); };
    size_t cmapAt = 0, cmapLength = 0;
    for (size_t i = 0; i < u16(4); ++i)
        if (font.compare(12 + 16 * i, 4, "cmap") == 0) {
            cmapAt = u16(12 + 16 * i + 8) << 16 | u16(12 + 16 * i + 10);
            cmapLength = u16(12 + 16 * i + 12) << 16 | u16(12 + 16 * i + 14);
        }
    ASSERT_GT(cmapLength, 0u);
    const Decoded d(Bytes(font.begin() + long(cmapAt), font.begin() + long(cmapAt + cmapLength)));
    const auto started = std::chrono::steady_clock::now();
    uint32_t found = 0;
    for (uint32_t g = 0; g < 65535; ++g)
        found += SfntCmapFormat2Lookup(d.t, uint16_t(g)) != 0;
    EXPECT_EQ(found, 0u);
    // Walking the stated counts takes minutes; the body, milliseconds even under the sanitizers.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 10.0);
}

// Format 4 of `segments` array segments, all reading one glyphIdArray of the
// words word(k) (every idRangeOffset aims at its start), segment i over the
// codes start(i) to start(i) + words - 1 with idDelta delta(i); the
// terminator follows. Overlapping segments are damage, but the words they
// share must not cost a lookup segments times words.
template <typename Start, typename Delta, typename Word>
Bytes sharedFormat4(uint32_t segments, uint32_t words, Start start, Delta delta, Word word)
{
    const uint32_t n = segments + 1;
    TableBytes t;
    t.u16(4).u16(16 + 8 * n + 2 * words).u16(0).u16(2 * n).u16(0).u16(0).u16(0);
    for (uint32_t i = 0; i < segments; ++i)
        t.u16(start(i) + words - 1);
    t.u16(0xFFFF).u16(0);
    for (uint32_t i = 0; i < segments; ++i)
        t.u16(start(i));
    t.u16(0xFFFF);
    for (uint32_t i = 0; i < segments; ++i)
        t.u16(delta(i));
    t.u16(1);
    for (uint32_t i = 0; i < segments; ++i)
        t.u16(2 * (n - i));
    t.u16(0);
    for (uint32_t k = 0; k < words; ++k)
        t.u16(word(k));
    return t.b;
}

// Array segments that share their words give the answers of the walk in order,
// segment by segment and code by code, at a cost that grows with the body.
TEST(CmapLookups, FormatFourSegmentsSharingWordsCostTheBody)
{
    // 100 segments over 200 words with zeros and repeats: each answer against the walk
    // itself, glyph 0 (matched by words of 0) included.
    const auto start = [](uint32_t i) { return 3 * i; };
    const auto delta = [](uint32_t i) { return uint16_t(7 * i); };
    const auto word = [](uint32_t k) { return (k + 1) % 50; };
    const Decoded small(cmapOf({{3, 1, sharedFormat4(100, 200, start, delta, word)}}));
    const auto walked = [&](uint16_t glyph) -> uint16_t {
        if (glyph == 0)
            return 0xFFFF; // the terminator's idDelta of 1
        for (uint32_t i = 0; i < 100; ++i)
            for (uint32_t k = 0; k < 200; ++k)
                if ((word(k) ? uint16_t(word(k) + delta(i)) : 0) == glyph)
                    return uint16_t(start(i) + k);
        return 0;
    };
    uint32_t found = 0;
    for (uint32_t g = 0; g < 800; ++g) {
        EXPECT_EQ(SfntCmapFormat4Lookup(small.t, uint16_t(g)), walked(uint16_t(g))) << g;
        found += walked(uint16_t(g)) != 0;
    }
    EXPECT_GT(found, 700u);
    // Without the terminator glyph 0 is the first word of 0 (code 49 of segment 0).
    Bytes zero = sharedFormat4(100, 200, start, delta, word);
    zero[6 + 2 * (4 + 100)] = 0; // the terminator's end code, below its start
    zero[6 + 2 * (4 + 100) + 1] = 0;
    const Decoded noTerminator(cmapOf({{3, 1, zero}}));
    EXPECT_EQ(SfntCmapFormat4Lookup(noTerminator.t, 0), 49);

    // 4,000 segments over 16,000 words 1 to 16,000, segment i from code i with idDelta
    // 16i: a high glyph is first reached by a late segment, after 50 million words
    // walked one by one.
    const uint32_t segments = 4000, words = 16000;
    const Decoded big(cmapOf({{3, 1, sharedFormat4(segments, words, [](uint32_t i) { return i; },
                                                   [](uint32_t i) { return uint16_t(16 * i); },
                                                   [](uint32_t k) { return k + 1; })}}));
    const auto first = [&](uint16_t glyph) -> uint16_t {
        for (uint32_t i = 0; i < segments; ++i) {
            const uint16_t v = uint16_t(glyph - 16 * i);
            if (v >= 1 && v <= words)
                return uint16_t(i + v - 1);
        }
        return 0;
    };
    const auto started = std::chrono::steady_clock::now();
    found = 0;
    for (uint32_t g = 0xFF; g < 65536; g += 256) {
        const uint16_t glyph = uint16_t(g);
        EXPECT_EQ(SfntCmapFormat4Lookup(big.t, glyph), first(glyph)) << glyph;
        found += first(glyph) != 0;
    }
    EXPECT_EQ(found, 256u);
    // One by one: minutes under the sanitizers; sorted, well under a second.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 10.0);
}

// The best cmap of each real font by fontTools; every code's glyph and every
// glyph's code must agree with it.
TEST(CmapLookups, RealFontsAgreeWithFontTools)
{
    struct Source {
        const char *path;
        int member;
        uint32_t step; // of the glyphs and codes checked
    };
    const std::string script = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]), lazy=True)
order = {n: i for i, n in enumerate(f.getGlyphOrder())}
for code, name in sorted(f.getBestCmap().items()):
    print(code, order[name])
)";
    for (const Source &src : {Source{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", -1, 1},
                              Source{"/usr/share/fonts/opentype/freefont/FreeSerif.otf", -1, 1},
                              Source{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0, 1}}) {
        SCOPED_TRACE(src.path);
        std::istringstream out(runPython(script, {src.path, std::to_string(src.member < 0 ? 0 : src.member)}));
        std::map<uint32_t, uint16_t> best;
        uint32_t code = 0, glyph = 0;
        while (out >> code >> glyph)
            best[code] = uint16_t(glyph);
        ASSERT_GT(best.size(), 5000u);
        SfntFont *single = nullptr;
        TTCFont *ttc = nullptr;
        SfntFont *font = nullptr;
        if (src.member < 0) {
            ASSERT_EQ(SfntRead(&single, src.path), 0);
            font = single;
        } else {
            ASSERT_EQ(TTCRead(&ttc, src.path), 0);
            font = ttc->header->fonts[src.member];
        }
        SfntTableEntry *e = nullptr;
        ASSERT_TRUE(SfntFindTable(font, SfntStringToTag("cmap"), &e));
        CmapRawTable *t = nullptr;
        ASSERT_EQ(SfntExtIntCmapSubtables(e->data, e->length, &t), 0);
        int wrong = 0, seen = 0;
        for (const auto &[c, g] : best)
            if (++seen % src.step == 0)
                wrong += SfntCmapReverse(t, c) != g;
        EXPECT_EQ(wrong, 0);
        int found = 0;
        wrong = 0;
        for (uint32_t g = 0; g < 65536; g += src.step) {
            const uint32_t c = SfntCmapLookup(t, uint16_t(g));
            if (!c)
                continue;
            ++found;
            const auto it = best.find(c);
            wrong += it == best.end() || it->second != g;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(found, 700);
        SfntFreeCmapSubtables(&t);
        SfntClose(&single);
        TTCClose(&ttc);
    }
}

} // namespace
