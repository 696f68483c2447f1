/*
 * Exercises the 'cmap' codec from both ends. Bytes built by hand with W, table(), format4() and
 * format12() go through the decoder in a Table, while mappings listed in a Built go through the
 * encoder. The results are compared as plain lists of tuples, as single header fields at computed
 * offsets, or with what FreeType answers for the same font. Most tests close the loop by decoding
 * what was encoded. The refusal tests also read the cause text, which is shared state, so they
 * clear it before a call and read it right after.
 */
#include "realfonts.h"
#include <gtest/gtest.h>

#include "sfntcause.h"
#include "sfntcmap.h"
#include "sfntcursor.h"
#include "testpaths.h"
#include "zovalloc.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;
// (code, selector, glyph)
typedef std::tuple<uint32_t, uint32_t, uint32_t> Map;
typedef std::vector<Map> Maps;

// Stands in the selector place of a mapping that has no variation selector, so plain and variation
// mappings can share one tuple type and be compared with the same code.
const uint32_t P = kCmapPlainSelector;

// Big-endian byte writer for hand-built tables.
struct W {
    Bytes b;
    // Keeps the low 8 bits and drops the rest, which the wider writers build on. The returned
    // reference lets a whole table be written as one chain of calls.
    W &u8(uint32_t v)
    {
        b.push_back(uint8_t(v));
        return *this;
    }
    // The high part goes first and nothing is masked here: u16(0x12345) calls u8(0x123) and
    // u8(0x12345) and so writes 23 45.
    W &u16(uint32_t v) { return u8(v >> 8).u8(v); }
    W &u24(uint32_t v) { return u8(v >> 16).u16(v); }
    W &u32(uint32_t v) { return u16(v >> 16).u16(v); }
    W &raw(const Bytes &x)
    {
        b.insert(b.end(), x.begin(), x.end());
        return *this;
    }
};

// One subtable for table(): the pair that goes into its encoding record and its complete bytes,
// header included.
struct Sub {
    uint16_t platform, encoding;
    Bytes bytes;
};

// A table whose encoding records point at the subtables in order.
Bytes table(const std::vector<Sub> &subs)
{
    W w;
    w.u16(0).u16(uint32_t(subs.size()));
    // Offsets count from the table's start, past the 4-byte header and 8 bytes per record. With
    // two subtables the first one begins at 4 + 16 = 20.
    uint32_t offset = 4 + 8 * uint32_t(subs.size());
    for (const Sub &s : subs) {
        w.u16(s.platform).u16(s.encoding).u32(offset);
        offset += uint32_t(s.bytes.size());
    }
    // Written in the order in which the offsets were added up, without padding. Another order here
    // would make the records point at the wrong subtables.
    for (const Sub &s : subs)
        w.raw(s.bytes);
    return w.b;
}

// A format 4 subtable from (start, end, delta, rangeOffset) segments and a
// glyph array, with a correct length.
Bytes format4(const std::vector<std::array<uint32_t, 4>> &segs, const std::vector<uint16_t> &array = {})
{
    W w;
    const uint32_t n = uint32_t(segs.size());
    // The length is 16 fixed bytes, 8 per segment and 2 per array entry, so two segments without
    // an array give 32. The three binary search fields stay 0. The caller has to supply the
    // terminator segment, since none is added here.
    w.u16(4).u16(16 + 8 * n + 2 * uint32_t(array.size())).u16(0).u16(2 * n).u16(0).u16(0).u16(0);
    // A segment is given start first, but the format stores all end codes before the start codes,
    // hence index 1 ahead of index 0.
    for (auto &s : segs)
        w.u16(s[1]);
    // The reserved word that separates the end codes from the start codes. Without it the three
    // arrays after it would be read 2 bytes off.
    w.u16(0);
    for (auto &s : segs)
        w.u16(s[0]);
    for (auto &s : segs)
        w.u16(s[2]);
    for (auto &s : segs)
        w.u16(s[3]);
    for (uint16_t g : array)
        w.u16(g);
    return w.b;
}

Bytes format12(const std::vector<std::array<uint32_t, 3>> &groups)
{
    W w;
    // The length covers the 16-byte header and 12 bytes per group, so one group gives 28. Length,
    // language and group count are 32-bit fields here, unlike those of format 4.
    w.u16(12).u16(0).u32(16 + 12 * uint32_t(groups.size())).u32(0).u32(uint32_t(groups.size()));
    for (auto &g : groups)
        w.u32(g[0]).u32(g[1]).u32(g[2]);
    return w.b;
}

// Flattens a list into tuples in its stored order, so comparing two results checks the order as
// well as the contents.
Maps mapsOf(const CmapMappingList &l)
{
    Maps out;
    for (uint32_t i = 0; i < l.count; ++i)
        out.push_back({l.entries[i].code, l.entries[i].selector, l.entries[i].glyph});
    return out;
}

// Decodes in the constructor and frees in the destructor, so a failing ASSERT that leaves the test
// early does not leak. It owns t and must not be copied, or the same table would be freed twice.
struct Table {
    CmapTable *t = nullptr;
    SfntStatus status = 0;
    // Tests look at status first: t stays null when the bytes are refused, but is set along with
    // SFNT_WARN_CMAP_PARTIAL.
    explicit Table(const Bytes &b) { status = SfntExtIntCmap(b.data(), &t, uint32_t(b.size())); }
    ~Table() { SfntFreeCmap(&t); }
};

// A record with one subtable per (format, mappings).
struct Built {
    // Held by value rather than allocated, which is why the destructor frees the lists inside it
    // and not the record itself.
    CmapTable t{};
    explicit Built(const std::vector<std::pair<uint16_t, Maps>> &subs, uint32_t glyphLimit = 0xFFFFFFFF)
    {
        t.numTables = uint16_t(subs.size());
        t.glyphLimit = glyphLimit;
        // One element more than needed keeps the allocation above zero bytes when there are no
        // subtables. The zeroed memory leaves the fields not set below, the raw bytes among them,
        // empty.
        t.subtables = static_cast<CmapSubtable *>(calloc(subs.size() + 1, sizeof(CmapSubtable)));
        for (size_t i = 0; i < subs.size(); ++i) {
            CmapSubtable &s = t.subtables[i];
            s.format = subs[i].first;
            s.platformID = s.format == 14 ? 0 : 3;
            // Picks an encoding that suits the format: 14 gets (0, 5), 12 gets (3, 10) and the
            // others (3, 1). Tests that need another pair overwrite it before encoding.
            s.encodingID = s.format == 14 ? 5 : s.format == 12 ? 10 : 1;
            const Maps &m = subs[i].second;
            s.mappings.entries = static_cast<CmapMapping *>(calloc(m.size() + 1, sizeof(CmapMapping)));
            s.mappings.count = s.mappings.capacity = uint32_t(m.size());
            // Entries are copied in the given order, unsorted and with duplicates, so the encoder
            // has to put them right. The glyph is narrowed to 16 bits on the way.
            for (size_t k = 0; k < m.size(); ++k)
                s.mappings.entries[k] = CmapMapping{std::get<0>(m[k]), std::get<1>(m[k]),
                                                    uint16_t(std::get<2>(m[k])), 0};
        }
    }
    ~Built() { SfntFreeCmapSubtableLists(&t); }
    // Returns the encoded bytes, or an empty vector when the encoder fails and leaves data null
    // and length 0. A caller that expects a failure passes st to learn the status.
    Bytes encode(SfntStatus *st = nullptr) const
    {
        uint8_t *data = nullptr;
        uint32_t length = 0;
        const SfntStatus s = SfntIntExtCmap(&t, &data, &length);
        if (st)
            *st = s;
        Bytes out(data, data + length);
        // The encoder hands over a buffer from the C heap. It is released here, once its bytes are
        // in the vector.
        free(data);
        return out;
    }
};

// A read past the end gives a value wider than 16 bits, so it can equal no real field and the
// comparison fails instead of reading outside the vector.
uint32_t be16(const Bytes &b, size_t at) { return at + 2 <= b.size() ? (b[at] << 8) | b[at + 1] : 0xDEADBEEF; }
// Past the end both halves are the marker: 0xBEEF0000 | 0xDEADBEEF gives 0xFEEFBEEF, which is
// again none of the expected values.
uint32_t be32(const Bytes &b, size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }

Maps plain(std::initializer_list<std::pair<uint32_t, uint32_t>> pairs)
{
    Maps m;
    for (auto &p : pairs)
        m.push_back({p.first, P, p.second});
    return m;
}

// Consecutive codes to consecutive glyphs, or all to one glyph with a
// variation selector.
Maps run(uint32_t from, uint32_t to, uint32_t glyph, uint32_t selector = 0)
{
    Maps m;
    // The end is inclusive, so to must stay below 0xFFFFFFFF or the loop would not stop.
    // run(0xFFF0, 0xFFFF, 100) gives 16 mappings to glyphs 100 to 115.
    for (uint32_t c = from; c <= to; ++c)
        m.push_back({c, selector ? selector : P, selector ? glyph : glyph + (c - from)});
    return m;
}

// Decodes a small hand-built subtable and encodes it again. The input has zeros in the binary
// search fields, so the right values in the output show that the encoder works them out itself.
TEST(CmapCodec, Format4LayoutAndTerminator)
{
    // Segments 0x20-0x7E by delta plus the terminator.
    Table t(table({{3, 1, format4({{0x20, 0x7E, 3, 0}, {0xFFFF, 0xFFFF, 1, 0}})}}));
    ASSERT_EQ(t.status, 0);
    ASSERT_EQ(t.t->numTables, 1);
    // 0x7E - 0x20 + 1 = 95: the terminator segment adds no mapping of its own. With idDelta 3,
    // code 0x41 gives glyph 0x44.
    EXPECT_EQ(t.t->subtables[0].mappings.count, 95u);
    EXPECT_EQ(SfntCmapLookupCode(t.t, 0, 0x41), 0x44);
    uint8_t *data = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(SfntIntExtCmap(t.t, &data, &length), 0);
    Bytes out(data, data + length);
    free(data);
    // The first record's offset field lies at byte 8, after the 4-byte header and the record's
    // platform and encoding.
    const size_t s = be32(out, 8);
    // Two segments double to 4. The largest power of two not above 2 is 2, which doubles to 4 as
    // searchRange, has the logarithm 1 and leaves 4 - 4 = 0 as rangeShift.
    EXPECT_EQ(be16(out, s + 6), 4u); // segCountX2
    EXPECT_EQ(be16(out, s + 8), 4u); // searchRange
    EXPECT_EQ(be16(out, s + 10), 1u); // entrySelector
    EXPECT_EQ(be16(out, s + 12), 0u); // rangeShift
    EXPECT_EQ(be16(out, s + 2), 32u); // length
}

// 0xFFFF is both a code that can be mapped and the mark of the terminator, so a decoder that
// skipped every segment ending there would lose real mappings.
TEST(CmapCodec, MappingsUpToFFFFSurviveFormat4)
{
    // The last real segment reaches 0xFFFF: the terminator is still written
    // and only it is skipped on decoding.
    Maps in = run(0xFFF0, 0xFFFF, 100);
    Built b({{4, in}});
    Bytes bytes = b.encode();
    Table t(bytes);
    ASSERT_EQ(t.status, 0);
    EXPECT_EQ(mapsOf(t.t->subtables[0].mappings), in);
    const size_t s = be32(bytes, 8);
    const uint32_t segCount = be16(bytes, s + 6) / 2;
    // End codes start at byte 14. Start codes follow them and the reserved word, at 16 + 2 *
    // segCount. The last entry of both must be 0xFFFF for the terminator.
    EXPECT_EQ(be16(bytes, s + 14 + 2 * (segCount - 1)), 0xFFFFu); // last endCode
    EXPECT_EQ(be16(bytes, s + 16 + 2 * segCount + 2 * (segCount - 1)), 0xFFFFu); // last startCode

    // A font's own final segment 0xFFF0-0xFFFF keeps its codes too.
    Table own(table({{3, 1, format4({{0xFFF0, 0xFFFF, 16, 0}})}}));
    ASSERT_EQ(own.status, 0);
    EXPECT_EQ(own.t->subtables[0].mappings.count, 16u);
}

// Runs mappings through encoder and decoder for several formats, and compares after normalising
// because a layout may add glyph 0 where the input has a gap.
TEST(CmapCodec, EncodingChoosesLayoutsAndNormalises)
{
    struct Case {
        const char *name;
        uint16_t format;
        Maps in;
        // The first glyph number that is not allowed: with 10, glyph 9 stays and glyph 10 is
        // dropped. 0xFFFFFFFF lets all 16-bit glyphs pass.
        uint32_t glyphLimit;
        Maps decoded; // after encode and decode, glyph-0 mappings left out
    };
    // In the format 0 case 0x143 is cut to its low byte 0x43, and glyph 300 does not fit a
    // one-byte entry. In the format 6 case with a gap, 0x301 lies between the two codes and gets
    // an entry with glyph 0, which normalising removes again.
    const Case cases[] = {
        {"format 4 glyph array", 4, plain({{0x41, 36}, {0x42, 37}, {0x43, 40}}), 0xFFFFFFFF,
         plain({{0x41, 36}, {0x42, 37}, {0x43, 40}})},
        {"format 12 groups", 12, plain({{0x41, 36}, {0x42, 37}, {0x43, 40}}), 0xFFFFFFFF,
         plain({{0x41, 36}, {0x42, 37}, {0x43, 40}})},
        {"glyph 0 and glyphs at the limit dropped", 12, plain({{0x41, 0}, {0x42, 9}, {0x43, 10}, {0x44, 3}}), 10,
         plain({{0x42, 9}, {0x44, 3}})},
        {"format 0 drops glyphs above 255 and codes are masked", 0, plain({{0x41, 300}, {0x42, 255}, {0x143, 7}}),
         0xFFFFFFFF, plain({{0x42, 255}, {0x43, 7}})},
        {"duplicate code keeps the smaller glyph", 4, plain({{0x50, 9}, {0x50, 4}}), 0xFFFFFFFF,
         plain({{0x50, 4}})},
        {"format 6 with a gap", 6, plain({{0x300, 5}, {0x302, 6}}), 0xFFFFFFFF, plain({{0x300, 5}, {0x302, 6}})},
        {"format 12 beyond the BMP", 12, plain({{0x1F600, 70}, {0x1F601, 71}, {0x10FFFF, 2}}), 0xFFFFFFFF,
         plain({{0x1F600, 70}, {0x1F601, 71}, {0x10FFFF, 2}})},
        {"format 2 one- and two-byte codes", 2,
         plain({{0x20, 1}, {0x41, 2}, {0x8140, 10}, {0x8141, 11}, {0x8143, 13}, {0x8240, 11}, {0x8241, 12},
                {0x9F7E, 500}}),
         0xFFFFFFFF,
         plain({{0x20, 1}, {0x41, 2}, {0x8140, 10}, {0x8141, 11}, {0x8143, 13}, {0x8240, 11}, {0x8241, 12},
                {0x9F7E, 500}})},
        {"format 2 two-byte codes only", 2, plain({{0x8140, 3}, {0x8150, 1}, {0xA1A1, 9}}), 0xFFFFFFFF,
         plain({{0x8140, 3}, {0x8150, 1}, {0xA1A1, 9}})},
        {"empty format 4", 4, {}, 0xFFFFFFFF, {}},
        {"empty format 2", 2, {}, 0xFFFFFFFF, {}},
        {"empty format 12", 12, {}, 0xFFFFFFFF, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Built b({{c.format, c.in}}, c.glyphLimit);
        // Starts as a failure, so a status that is never written cannot pass for success.
        SfntStatus st = 1;
        Bytes bytes = b.encode(&st);
        ASSERT_EQ(st, 0);
        EXPECT_EQ(be16(bytes, 0), 0u);
        uint32_t length = 0;
        ASSERT_EQ(SfntCmapSubtblLength(&b.t, 0, &length), 0);
        // The length worked out without encoding must match what was written: all bytes but the 4
        // of the header and the 8 of the single record.
        EXPECT_EQ(length, bytes.size() - 12);
        Table t(bytes);
        ASSERT_EQ(t.status, 0);
        CmapMappingList l{};
        // Normalising changes a list in place, so it works on a copy that has to be freed
        // separately from the decoded table.
        ASSERT_EQ(SfntCmapCopyMappings(&t.t->subtables[0].mappings, &l), 0);
        SfntCmapNormalizeMappings(&l, 0xFFFFFFFF, c.format);
        EXPECT_EQ(mapsOf(l), c.decoded);
        ttcmapUvsFreeCodeGidList(&l);
    }
}

// Checks single fields of the encoded bytes at fixed offsets. A round trip alone would not notice
// a layout that is valid but larger than it has to be.
TEST(CmapCodec, FormatLayoutDetails)
{
    {
        Built b({{4, plain({{0x41, 36}, {0x42, 37}, {0x43, 40}})}});
        Bytes out = b.encode();
        const size_t s = 12;
        EXPECT_EQ(be16(out, s + 6), 4u); // one segment and the terminator
        // 16 fixed bytes, two segments of 8 and three glyphs of 2 make 38. Delta segments would
        // need one for 0x41-0x42, one for 0x43 and the terminator, 16 + 24 = 40 bytes, so the
        // array wins.
        EXPECT_EQ(be16(out, s + 2), 16u + 16u + 6u); // 3 glyph array entries
        EXPECT_EQ(be16(out, s + 14 + 2 + 2 * 2 * 2), 0u); // idDelta of the array segment
        // The offset counts from the idRangeOffset field itself. Its own slot and the terminator's
        // lie before the array, two slots of 2 bytes, hence 4.
        EXPECT_EQ(be16(out, s + 14 + 2 + 2 * 2 * 3), 4u); // its idRangeOffset: 2 * (2 - 0 + 0)
    }
    {
        Built b({{12, plain({{0x41, 36}, {0x42, 37}, {0x43, 40}})}});
        Bytes out = b.encode();
        // Glyphs 36 and 37 follow their codes, but 40 breaks the run, so there are two groups. The
        // first starts 16 bytes into the subtable and the second 12 bytes later, at 28, with its
        // glyph at 36.
        EXPECT_EQ(be32(out, 12 + 12), 2u);
        EXPECT_EQ(be32(out, 12 + 16), 0x41u);
        EXPECT_EQ(be32(out, 12 + 20), 0x42u);
        EXPECT_EQ(be32(out, 12 + 24), 36u);
        EXPECT_EQ(be32(out, 12 + 28), 0x43u);
        EXPECT_EQ(be32(out, 12 + 36), 40u);
    }
    {
        // 300 consecutive default codes: ranges of 256 and 44 codes.
        Maps base = run(0x4E00, 0x4E00 + 299, 10);
        Maps uvs = run(0x4E00, 0x4E00 + 299, kCmapDefaultGlyph, 0xE0100);
        Built b({{4, base}, {14, uvs}});
        Bytes out = b.encode();
        // Byte 16 is the offset field of the second encoding record: 4 of header, 8 of the first
        // record and 4 of platform and encoding.
        const size_t s = be32(out, 4 + 8 + 4);
        EXPECT_EQ(be32(out, s + 6), 1u);
        // The first selector record starts at byte 10. Its 3-byte selector comes before the two
        // list offsets, which count from the start of the subtable.
        const size_t def = s + be32(out, s + 10 + 3);
        EXPECT_EQ(be32(out, def), 2u);
        // A range stores its first code in 3 bytes and the number of further codes in one, so a
        // single range holds at most 256 codes. 255 stands for the first 256 and 43 for the other
        // 44.
        EXPECT_EQ(out[def + 4 + 3], 255);
        EXPECT_EQ(out[def + 8 + 3], 43);
        EXPECT_EQ(be32(out, s + 10 + 7), 0u); // no non-default table
    }
}

// The segments of an encoded format 4 subtable: (start, end, idDelta,
// idRangeOffset) each, the terminator included, and the glyph array length.
struct Format4Layout {
    // In file order, so the last element is the terminator.
    std::vector<std::array<uint32_t, 4>> segments;
    uint32_t arrayEntries = 0;
};

Format4Layout format4Layout(const Bytes &table)
{
    Format4Layout l;
    // Reads the first subtable, which has to be format 4. The offsets are those of the encoder's
    // layout and nothing is validated, so this suits tables that were encoded successfully.
    const size_t s = be32(table, 8);
    const uint32_t n = be16(table, s + 6) / 2;
    for (uint32_t k = 0; k < n; ++k)
        l.segments.push_back({be16(table, s + 16 + 2 * n + 2 * k), be16(table, s + 14 + 2 * k),
                              be16(table, s + 16 + 4 * n + 2 * k), be16(table, s + 16 + 6 * n + 2 * k)});
    // What the length leaves after 16 fixed bytes and 8 per segment is the glyph array, 2 bytes an
    // entry: 42 with two segments leaves 10 bytes or 5 entries.
    l.arrayEntries = (be16(table, s + 2) - 16 - 8 * n) / 2;
    return l;
}

// Codes 0 to 0xFFFD without the surrogates and every 997th code, code c to
// glyph 1 + c % 256: consecutive glyphs in runs of 256 codes, as a CID font
// that repeats its glyphs over the BMP maps them.
Maps repeatingRuns()
{
    Maps m;
    // Glyphs run from 1 to 256 and are never 0, so no mapping is lost in encoding. The skipped
    // codes break runs in the middle, and the jump from 256 back to 1 ends one at each row.
    for (uint32_t c = 0; c < 0xFFFE; ++c)
        if ((c < 0xD800 || c > 0xDFFF) && c % 997 != 5)
            m.push_back({c, P, 1 + c % 256});
    return m;
}

// Codes from 0x100 on, all to glyph 1: one array segment of n entries.
Maps arrayOf(uint32_t n)
{
    Maps m;
    // One glyph for all codes suits no delta run longer than one code: separate segments would
    // cost 8 bytes a code against 2 in the array. The length is therefore 32 + 2 * n.
    for (uint32_t c = 0x100; c < 0x100 + n; ++c)
        m.push_back({c, P, 1});
    return m;
}

// Pins the choice between delta segments, 8 bytes each, and a shared array, 2 bytes per code, by
// counting segments and array entries and by an upper bound on the length.
TEST(CmapCodec, Format4TakesDeltaSegmentsUnlessTheArrayIsSmaller)
{
    struct Case {
        const char *name;
        Maps in;
        // 0 leaves the segment and array counts unchecked, so that only the length bound applies.
        uint32_t segments; // the terminator included
        uint32_t arrayEntries;
        uint32_t maxLength; // of the subtable
    };
    // Runs whose glyphs go on from the run before them (10 codes each).
    Maps tens;
    // Codes 0x400 to 0x427 without a gap, while the glyphs go 100-109, 200-209 and so on. Four
    // delta segments and the terminator take 56 bytes; one array for all forty codes would take
    // 112.
    for (uint32_t k = 0; k < 4; ++k)
        for (uint32_t c = 0; c < 10; ++c)
            tens.push_back({0x400 + 10 * k + c, P, 100 * (k + 1) + c});
    // One code in a long run maps elsewhere: the run splits around it.
    Maps interrupted = run(0x100, 0x1FF, 1);
    // Index 0x50 is code 0x150. The segments become 0x100-0x14F, 0x150 alone, 0x151-0x1FF and the
    // terminator, 16 + 8 * 4 = 48 bytes.
    std::get<2>(interrupted[0x50]) = 999;
    // Five codes, each to a glyph of its own out of order: one array.
    Maps scattered = plain({{0x61, 9}, {0x62, 3}, {0x63, 40}, {0x64, 2}, {0x65, 17}});
    // Glyph minus code below zero: idDelta wraps modulo 65536.
    Maps wrapping = run(0xF000, 0xF0FF, 5);
    Maps mixed = scattered;
    mixed.insert(mixed.end(), tens.begin(), tens.end());
    const Maps many = repeatingRuns();
    // The 2520 bytes of the first case are 16 + 8 * 313. The codes fill 248 rows of 256, 64
    // skipped codes split a row once more, and the terminator makes 313. The last case fills the
    // length field nearly to its end: 32 + 2 * 32751 = 65534.
    const Case cases[] = {
        {"runs of 256 codes to repeating glyphs", many, 0, 0, 2520},
        {"runs of ten whose glyphs jump", tens, 5, 0, 16 + 8 * 5},
        {"a long run interrupted by one code", interrupted, 4, 0, 16 + 8 * 4},
        {"scattered glyphs share one array", scattered, 2, 5, 16 + 8 * 2 + 2 * 5},
        {"delta segments and an array side by side", mixed, 6, 5, 16 + 8 * 6 + 2 * 5},
        {"idDelta modulo 65536", wrapping, 2, 0, 16 + 8 * 2},
        {"an array that fills the 16-bit length", arrayOf(32751), 2, 32751, 65534},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Built b({{4, c.in}});
        SfntStatus st = 1;
        const Bytes bytes = b.encode(&st);
        ASSERT_EQ(st, 0);
        const Format4Layout l = format4Layout(bytes);
        if (c.segments) {
            EXPECT_EQ(l.segments.size(), c.segments);
            EXPECT_EQ(l.arrayEntries, c.arrayEntries);
        }
        EXPECT_LE(be16(bytes, 12 + 2), c.maxLength);
        // A delta segment has no way to mark a gap, so a code inside it that came out as glyph 0
        // would show that the encoder had stretched the segment over an unmapped code. The
        // terminator does give glyph 0 and is left out.
        for (const auto &seg : l.segments)
            if (seg[3] == 0 && seg[1] != 0xFFFF)
                for (uint32_t code = seg[0]; code <= seg[1]; ++code)
                    EXPECT_NE((code + seg[2]) & 0xFFFF, 0u) << "a delta segment maps an unmapped code";
        Table t(bytes);
        ASSERT_EQ(t.status, 0);
        // Compared without normalising: the inputs are sorted and free of duplicates, so a single
        // filler entry with glyph 0 would already fail here.
        EXPECT_EQ(mapsOf(t.t->subtables[0].mappings), c.in);
    }
}

// A variation sequence is stored as a default one when its glyph is what the base subtable gives
// for the code, so encoding and decoding subtable 1 both need subtable 0.
TEST(CmapCodec, VariationSequencesFollowTheirBase)
{
    Maps base = plain({{0x845B, 100}, {0x8FBB, 200}});
    // The first glyph equals the base glyph of 0x845B, the second differs, and the third asks for
    // the default outright. The first and third therefore end up in the default list of 0xE0100.
    Maps uvs = {{0x845B, 0xE0100, 100}, {0x845B, 0xE0101, 101}, {0x8FBB, 0xE0100, kCmapDefaultGlyph}};
    Built b({{4, base}, {14, uvs}});
    Bytes out = b.encode();
    const size_t s = be32(out, 4 + 8 + 4);
    EXPECT_EQ(be32(out, s + 6), 2u);
    // Selector 0xE0100: both codes default; 0xE0101: one non-default.
    EXPECT_NE(be32(out, s + 10 + 3), 0u);
    EXPECT_EQ(be32(out, s + 10 + 7), 0u);
    // Selector records are 11 bytes long, so the second starts at 10 + 11 = 21. A list offset of 0
    // means that the record has no such list.
    EXPECT_EQ(be32(out, s + 21 + 3), 0u);
    EXPECT_NE(be32(out, s + 21 + 7), 0u);
    Table t(out);
    ASSERT_EQ(t.status, 0);
    EXPECT_EQ(SfntCmapFindUvsBase(t.t, 1), 0);
    // The default mark put in for 0x8FBB comes back as 200, the glyph of the base subtable, and
    // not as kCmapDefaultGlyph.
    EXPECT_EQ(mapsOf(t.t->subtables[1].mappings),
              (Maps{{0x845B, 0xE0100, 100}, {0x845B, 0xE0101, 101}, {0x8FBB, 0xE0100, 200}}));
}

// Covers input that is unusual but accepted: glyph numbers that run off the end, records that
// share a subtable, and formats kept as raw bytes.
TEST(CmapCodec, DecodingCornerCases)
{
    {
        // Glyphs 65530-65540: up to 65534 decoded, with the warning.
        Table t(table({{3, 10, format12({{0x10000, 0x1000A, 65530}})}}));
        EXPECT_EQ(t.status, SFNT_WARN_CMAP_PARTIAL);
        ASSERT_TRUE(t.t);
        // Glyphs 65530 to 65534 make five mappings. The other six codes of the group are left out,
        // which is what the warning reports.
        EXPECT_EQ(t.t->subtables[0].mappings.count, 5u);
    }
    {
        // Two records on one subtable: two independent copies, written twice.
        Bytes sub = format12({{0x41, 0x42, 7}});
        W w;
        // Written by hand because table() gives every record an offset of its own. Here both
        // records point at 20, right after the header and two records.
        w.u16(0).u16(2).u16(3).u16(10).u32(20).u16(0).u16(4).u32(20).raw(sub);
        Table t(w.b);
        ASSERT_EQ(t.status, 0);
        ASSERT_EQ(t.t->numTables, 2);
        EXPECT_NE(t.t->subtables[0].mappings.entries, t.t->subtables[1].mappings.entries);
        EXPECT_EQ(mapsOf(t.t->subtables[1].mappings), plain({{0x41, 7}, {0x42, 8}}));
        uint8_t *data = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(SfntIntExtCmap(t.t, &data, &length), 0);
        Bytes out(data, data + length);
        free(data);
        // Sharing is not restored on encoding: the 28-byte subtable is written at 20 and again at
        // 48, for 76 bytes in all.
        EXPECT_EQ(be32(out, 8), 20u);
        EXPECT_EQ(be32(out, 16), 20u + uint32_t(sub.size()));
        EXPECT_EQ(length, 20u + 2 * sub.size());
    }
    {
        // Formats 8, 10 and unknown ones travel as their bytes.
        W f8;
        // 8208 is 12 bytes of header, 8192 bytes of bit map and 4 bytes of group count.
        f8.u16(8).u16(0).u32(8208).u32(0);
        // A pattern rather than zeros, so a lost or shifted byte shows up when input and output
        // are compared.
        for (int i = 0; i < 8192; ++i)
            f8.u8(i & 1);
        f8.u32(0);
        W f10;
        f10.u16(10).u16(0).u32(24).u32(5).u32(0x20).u32(2).u16(3).u16(4);
        W f99;
        f99.u16(99).u16(1).u16(2).u16(3);
        Bytes in = table({{3, 1, f8.b}, {3, 1, f10.b}, {3, 1, f99.b}});
        Table t(in);
        ASSERT_EQ(t.status, 0);
        EXPECT_EQ(t.t->subtables[1].language, 5u);
        // The second word of this subtable is 1, yet its length comes out as 8, all the bytes left
        // up to the table's end.
        EXPECT_EQ(t.t->subtables[2].length, 8u);
        uint8_t *data = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(SfntIntExtCmap(t.t, &data, &length), 0);
        Bytes out(data, data + length);
        free(data);
        EXPECT_EQ(out, in);
    }
}

// Formats 8, 10, 12 and 13 have 32-bit lengths and languages: both decoders
// read them there, the groups of 12 and 13 become mappings (13 maps every
// code of a group to its one glyph) and are written back as they were read,
// 8 and 10 travel as their bytes; a length past the table is refused.
TEST(CmapCodec, FormatsWithLongHeadersInBothDecoders)
{
    W f8;
    f8.u16(8).u16(0).u32(8208).u32(3);
    for (int i = 0; i < 8192; ++i)
        f8.u8(0);
    f8.u32(0);
    W f10;
    f10.u16(10).u16(0).u32(24).u32(5).u32(0x20).u32(2).u16(3).u16(4);
    W f13;
    // 16 bytes of header and two groups of 12 make 40. Code 0x10004 falls between the groups and
    // must stay unmapped, although both groups lead to glyph 9.
    f13.u16(13).u16(0).u32(40).u32(7).u32(2).u32(0x10000).u32(0x10003).u32(9).u32(0x10005).u32(0x10005).u32(9);
    const Bytes f12 = format12({{0x41, 0x43, 36}, {0x1F600, 0x1F600, 70}});
    const Bytes in = table({{3, 1, f8.b}, {3, 1, f10.b}, {3, 10, f12}, {0, 6, f13.b}});
    {
        Table t(in);
        ASSERT_EQ(t.status, 0);
        ASSERT_EQ(t.t->numTables, 4);
        const struct {
            uint32_t length, language;
        } headers[] = {{8208, 3}, {24, 5}, {40, 0}, {40, 7}};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(t.t->subtables[i].length, headers[i].length);
            EXPECT_EQ(t.t->subtables[i].language, headers[i].language);
        }
        EXPECT_EQ(mapsOf(t.t->subtables[2].mappings), plain({{0x41, 36}, {0x42, 37}, {0x43, 38}, {0x1F600, 70}}));
        EXPECT_EQ(mapsOf(t.t->subtables[3].mappings),
                  plain({{0x10000, 9}, {0x10001, 9}, {0x10002, 9}, {0x10003, 9}, {0x10005, 9}}));
        uint8_t *data = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(SfntIntExtCmap(t.t, &data, &length), 0);
        // Byte for byte the same, so the languages 3, 5 and 7 survive as well as the mappings.
        EXPECT_EQ(Bytes(data, data + length), in);
        free(data);
    }
    // The second decoder lists the subtables with their headers and data instead of turning them
    // into mappings, and its result has its own free function.
    CmapRawTable *raw = nullptr;
    ASSERT_EQ(SfntExtIntCmapSubtables(in.data(), uint32_t(in.size()), &raw), 0);
    // The data starts after the language for formats 8 and 10, 12 bytes in: 8208 - 12 = 8196 and
    // 24 - 12 = 12. For 12 and 13 it starts after the group count, 16 bytes in: 40 - 16 = 24.
    const struct {
        uint32_t length, language, groups, dataLength;
    } listed[] = {{8208, 3, 0, 8196}, {24, 5, 0, 12}, {40, 0, 2, 24}, {40, 7, 2, 24}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CmapRawSubtable &r = raw->subtables[i];
        EXPECT_EQ(r.length, listed[i].length);
        EXPECT_EQ(r.language, listed[i].language);
        EXPECT_EQ(r.numGroups, listed[i].groups);
        EXPECT_EQ(r.dataLength, listed[i].dataLength);
        EXPECT_EQ(r.length16, 0u);
    }
    uint32_t group[3];
    // Skips the first 12-byte group to reach the second. The words are compared as native
    // integers, so the listing must hold them in the machine's byte order and not as in the file.
    memcpy(group, raw->subtables[3].data + 12, sizeof group);
    EXPECT_EQ(std::vector<uint32_t>(group, group + 3), (std::vector<uint32_t>{0x10005, 0x10005, 9}));
    SfntFreeCmapSubtables(&raw);

    // Lengths and counts past the table's end.
    Bytes longer = in;
    const size_t at13 = in.size() - f13.b.size();
    // Byte 7 is the low byte of the 32-bit length. 44 instead of 40 goes 4 bytes past the table,
    // since this subtable is the last one.
    longer[at13 + 7] = 44;
    Bytes groups = in;
    // Byte 15 is the low byte of the group count. Three groups need 16 + 36 = 52 bytes, but the
    // subtable has 40.
    groups[at13 + 15] = 3;
    Bytes at10 = in;
    // The format 10 subtable follows the header, four records and format 8. From its start 24 + 40
    // + 40 = 104 bytes are left, fewer than the 200 now claimed.
    at10[4 + 8 * 4 + f8.b.size() + 7] = 200;
    for (const Bytes *bad : {&longer, &groups, &at10}) {
        Table t(*bad);
        EXPECT_EQ(t.status, SFNT_INVALID);
        // Cleared before the pointer is used again, so the free below cannot meet the one from the
        // round before.
        raw = nullptr;
        EXPECT_EQ(SfntExtIntCmapSubtables(bad->data(), uint32_t(bad->size()), &raw), SFNT_INVALID);
        SfntFreeCmapSubtables(&raw);
    }
}

// Each entry breaks one rule of the table layout, and the decoder has to refuse it and hand out no
// table. The same bytes also go through the listing decoder.
TEST(CmapCodec, DamagedTablesAreRefused)
{
    struct Case {
        const char *name;
        Bytes bytes;
        SfntStatus status;
    };
    W shortRecords;
    // Three records end at 4 + 24 = 28, but the bytes stop after the first, at 12.
    shortRecords.u16(0).u16(3).u16(3).u16(1).u32(28);
    W pastEnd;
    pastEnd.u16(0).u16(1).u16(3).u16(1).u32(4000);
    Bytes segOdd = format4({{0x20, 0x7E, 3, 0}, {0xFFFF, 0xFFFF, 1, 0}});
    // Byte 7 is the low byte of segCountX2, the doubled segment count, so an odd value cannot be a
    // whole number of segments.
    segOdd[7] = 3;
    Bytes segHuge = format4({{0x20, 0x7E, 3, 0}, {0xFFFF, 0xFFFF, 1, 0}});
    segHuge[6] = 0xFF;
    // 0xFFFE is even and would mean 32767 segments, so this one passes a test for odd values and
    // has to be caught by the size of the subtable.
    segHuge[7] = 0xFE;
    Bytes rangePast = format4({{0x20, 0x7E, 0, 400}, {0xFFFF, 0xFFFF, 1, 0}});
    Bytes lengthPast = format4({{0x20, 0x7E, 3, 0}, {0xFFFF, 0xFFFF, 1, 0}});
    // The low byte of the length becomes 200 while the subtable has 32 bytes.
    lengthPast[3] = 200;
    W groupsPast;
    groupsPast.u16(12).u16(0).u32(28).u32(0).u32(1000).u32(1).u32(2).u32(3);
    W f6Past;
    // The length of 14 agrees with the two glyphs present; it is the entry count of 500 that does
    // not fit in it.
    f6Past.u16(6).u16(10 + 4).u16(0).u16(0x20).u16(500).u16(1).u16(2);
    W f14Past;
    // The length of 21 is right for one selector record, 10 + 11, so only the offset 5000 of its
    // default list is out of bounds.
    f14Past.u16(14).u32(21).u32(1).u24(0xFE00).u32(5000).u32(0);
    W f14Count;
    f14Count.u16(14).u32(21).u32(100).u24(0xFE00).u32(0).u32(0);
    W f2Key;
    // 6 bytes of header, 512 of keys, 8 for one sub-header and 16 for glyphs make 542. The key of
    // high byte 0x81 is a byte offset from the first sub-header, and 8000 lies far outside.
    f2Key.u16(2).u16(526 + 16).u16(0);
    for (int i = 0; i < 256; ++i)
        f2Key.u16(i == 0x81 ? 8000 : 0);
    f2Key.u16(0).u16(0).u16(0).u16(2);
    for (int i = 0; i < 8; ++i)
        f2Key.u16(0);
    W next;
    next.u16(0).u16(2).u16(3).u16(1).u32(20).u16(3).u16(10).u32(20 + 24);
    next.raw(format4({{0x20, 0x21, 3, 0}, {0xFFFF, 0xFFFF, 1, 0}}));
    next.b[20 + 3] = 40; // runs 16 bytes into the next subtable
    next.raw(format12({{0x41, 0x41, 1}}));
    // The overlapping groups are valid one by one, but 20 of 65536 codes make 1310720, more than
    // the 1114112 code points of Unicode. This limit keeps a small table from asking for a huge
    // list.
    const Case cases[] = {
        {"encoding records past the end", shortRecords.b, SFNT_INVALID},
        {"no header", Bytes{0, 0, 0}, SFNT_INVALID},
        {"subtable offset past the end", pastEnd.b, SFNT_INVALID},
        {"segCountX2 odd", table({{3, 1, segOdd}}), SFNT_INVALID},
        {"segCountX2 huge", table({{3, 1, segHuge}}), SFNT_INVALID},
        {"idRangeOffset past the subtable", table({{3, 1, rangePast}}), SFNT_INVALID},
        {"length past the table", table({{3, 1, lengthPast}}), SFNT_INVALID},
        {"length past the next subtable", next.b, SFNT_INVALID},
        {"format 12 groups past the end", table({{3, 10, groupsPast.b}}), SFNT_INVALID},
        {"format 12 group of 2^31 codes", table({{3, 10, format12({{0, 0x7FFFFFFF, 1}})}}), SFNT_INVALID},
        {"format 12 start above end", table({{3, 10, format12({{0x50, 0x40, 1}})}}), SFNT_INVALID},
        {"format 12 overlapping groups beyond the code space",
         table({{3, 10, format12(std::vector<std::array<uint32_t, 3>>(20, {0, 0xFFFF, 1}))}}), SFNT_INVALID},
        {"format 6 entries past the end", table({{3, 1, f6Past.b}}), SFNT_INVALID},
        {"format 14 table offset past the end", table({{0, 5, f14Past.b}}), SFNT_INVALID},
        {"format 14 record count past the end", table({{0, 5, f14Count.b}}), SFNT_INVALID},
        {"format 2 sub-header key past the end", table({{3, 1, f2Key.b}}), SFNT_INVALID},
        {"format 0 too short", table({{1, 0, W().u16(0).u16(262).u16(0).b}}), SFNT_INVALID},
    };
    {
        // A length of -1 ("unknown") would leave every subtable unbounded.
        Bytes ok = table({{3, 1, format4({{0x20, 0x7E, 3, 0}, {0xFFFF, 0xFFFF, 1, 0}})}});
        CmapTable *t = nullptr;
        EXPECT_EQ(SfntExtIntCmap(ok.data(), &t, 0xFFFFFFFFu), SFNT_INVALID);
        EXPECT_EQ(t, nullptr);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Table t(c.bytes);
        EXPECT_EQ(t.status, c.status);
        EXPECT_EQ(t.t, nullptr);
        CmapRawTable *raw = nullptr;
        // The status is not compared here. The call has to get through the damaged bytes, and
        // whatever it returns is then released.
        SfntExtIntCmapSubtables(c.bytes.data(), uint32_t(c.bytes.size()), &raw);
        SfntFreeCmapSubtables(&raw);
    }
}

// Lengths and counts too large for their 16-bit fields must give an error with an explanation,
// because a value cut to 16 bits would describe a different table.
TEST(CmapCodec, FieldsThatWouldWrapAreRefused)
{
    struct Case {
        const char *name;
        uint16_t format;
        Maps in;
        const char *cause;
    };
    Maps sparse;
    // Every second code is mapped, so no two are neighbours. The 32767 codes take a segment each,
    // and with the terminator 16 + 8 * 32768 = 262160 bytes.
    for (uint32_t c = 0; c < 0xFFFE; c += 2)
        sparse.push_back({c, P, 1 + c % 7});
    Maps varied;
    uint32_t state = 1;
    for (uint32_t c = 0; c < 0xFFFE; ++c) {
        state = state * 1103515245u + 12345u; // steps that never repeat a pattern
        // The low 8 bits are shifted out and the glyph lies between 1 and 60000. A fixed start
        // value gives the same mappings in every run. Rows without a common pattern leave format 2
        // little to overlap.
        varied.push_back({c, P, 1 + (state >> 8) % 60000});
    }
    // The array case is one entry above the largest that fits: 32 + 2 * 32752 = 65536. Format 6
    // covers the whole span of its codes, so 0 and 0xFFFF need 65536 entries, and 0 and 0x8000
    // need 32769 entries in 10 + 65538 bytes.
    const Case cases[] = {
        {"format 4 length", 4, sparse, "its mappings need 262160 bytes, more than the 65535"},
        {"format 4 array one entry too long", 4, arrayOf(32752), "its mappings need 65536 bytes, more than the 65535"},
        {"format 6 entry count", 6, plain({{0, 1}, {0xFFFF, 2}}), ""},
        {"format 6 length", 6, plain({{0, 1}, {0x8000, 2}}), ""},
        {"format 2 length", 2, varied, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Built b({{c.format, c.in}});
        // Starts as success here, so the expected error has to be written by the encoder.
        SfntStatus st = 0;
        SfntClearCause();
        Bytes out = b.encode(&st);
        EXPECT_EQ(st, SFNT_OFFSET_OVERFLOW);
        EXPECT_TRUE(out.empty());
        // The cause names the subtable and why it does not fit.
        const std::string cause = SfntCause();
        const std::string which = "The format " + std::to_string(c.format)
                                  + " 'cmap' subtable 0 (platform 3, encoding 1) does not fit its format: ";
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(cause.rfind(which, 0), 0u) << cause;
        EXPECT_NE(cause.find(c.cause), std::string::npos) << cause;
        SfntClearCause();
        uint32_t length = 7;
        // Asking for the length alone has to fail in the same way and with the same words as
        // encoding does.
        EXPECT_EQ(SfntCmapSubtblLength(&b.t, 0, &length), SFNT_OFFSET_OVERFLOW);
        EXPECT_EQ(std::string(SfntCause()), cause);
        SfntClearCause();
    }
}

// Three searches with different preferences run over the same lists. The subtables hold no
// mappings, so the choice can depend on nothing but platform, encoding and format.
TEST(CmapCodec, SubtableChoice)
{
    struct Case {
        const char *name;
        std::vector<std::array<uint16_t, 3>> subs; // platform, encoding, format
        // The expected subtable indices, -1 for none. The last one is the base for the subtable at
        // index 1, which is a format 14 one in the cases that expect a base.
        int unicode, best, uvsBaseOf1;
    };
    // In the fourth case the searches part ways: the first settles for (3,1) format 4 at index 0,
    // while the best choice and the variation base are the (3,10) subtable at index 2.
    const Case cases[] = {
        {"(3,1) format 4 wins and stops the walk", {{1, 0, 6}, {0, 3, 4}, {3, 1, 4}, {3, 0, 4}}, 2, 2, -1},
        {"format 4 over an earlier other format", {{1, 0, 0}, {1, 0, 4}}, 1, 1, -1},
        {"platform 3 over platform 0", {{0, 3, 4}, {3, 0, 4}}, 1, 1, -1},
        {"UCS-4 first for the best subtable", {{3, 1, 4}, {0, 5, 14}, {3, 10, 12}}, 0, 2, 2},
        {"format 12 base beats format 4", {{0, 4, 12}, {0, 5, 14}, {3, 1, 4}}, 2, 2, 0},
        {"lower platform, then higher encoding", {{3, 1, 4}, {0, 5, 14}, {0, 3, 4}}, 0, 0, 2},
        {"no subtables", {}, -1, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CmapTable t{};
        // The extra element keeps data() pointing at real storage when the case has no subtables.
        std::vector<CmapSubtable> subs(c.subs.size() + 1);
        for (size_t i = 0; i < c.subs.size(); ++i)
            subs[i] = CmapSubtable{c.subs[i][0], c.subs[i][1], c.subs[i][2], 0, 0, nullptr, 0, {}};
        t.numTables = uint16_t(c.subs.size());
        // Borrowed from the vector, so this table must not be given to the functions that free
        // subtables.
        t.subtables = subs.data();
        EXPECT_EQ(SfntCmapFindUnicodeSubtable(&t), c.unicode);
        EXPECT_EQ(SfntCmapFindBestUnicodeSubtable(&t), c.best);
        EXPECT_EQ(SfntCmapFindUvsBase(&t, 1), c.uvsBaseOf1);
    }
    // (0, 5) belongs to variation sequences and (3, 0) to symbol fonts, so neither counts as a
    // Unicode encoding even though their platforms have others that do.
    EXPECT_TRUE(SfntIsUnicodeEncoding(0, 4));
    EXPECT_FALSE(SfntIsUnicodeEncoding(0, 5));
    EXPECT_TRUE(SfntIsUnicodeEncoding(3, 10));
    EXPECT_FALSE(SfntIsUnicodeEncoding(3, 0));
}

// Fills a code list from mappings and tries the lookups in both directions, from code to glyph and
// from glyph to index.
TEST(CmapCodec, CodeListAndLookups)
{
    Built b({{4, plain({{0x41, 36}, {0x42, 37}})}, {14, {{0x41, 0xFE00, 40}}}});
    uclList l;
    uclInit(&l);
    ASSERT_EQ(uclCmapFill(&l, &b.t.subtables[0].mappings, 4), 0);
    EXPECT_EQ(uclCount(&l), 2u);
    EXPECT_EQ(uclCodeSize(&l), 2u);
    EXPECT_EQ(uclGidSize(&l), 2u);
    EXPECT_EQ(uclTestFlags(&l, 3), 3u);
    // The same list is filled a second time without being cleared, so the filling has to replace
    // the entries and the code type left by the first.
    ASSERT_EQ(uclCmapFill(&l, &b.t.subtables[1].mappings, 14), 0);
    EXPECT_EQ(uclCodeType(&l), UCLVarType);
    EXPECT_EQ(uclVarSize(&l), 3u);
    EXPECT_EQ(uclValueSelector(uclEntryCodeAt(&l, 0)), 0xFE00u);
    CmapMappingList empty{};
    // Without mappings the fill returns 3, a status of its own that tells this apart from running
    // out of memory, which gives 1.
    EXPECT_EQ(uclCmapFill(&l, &empty, 4), 3);
    uclClear(&l);

    const uint32_t codes[] = {0x41, 0x43, 0, 0x42};
    // -1 marks a glyph still to be found. Only such places are filled: 0x42 would give 37, but its
    // place already holds 5 and keeps it. Codes without a mapping stay at -1.
    int32_t glyphs[] = {-1, -1, -1, 5};
    SfntCmapMapCodes(&b.t, codes, glyphs, 4);
    EXPECT_EQ(glyphs[0], 36);
    EXPECT_EQ(glyphs[1], -1);
    EXPECT_EQ(glyphs[2], -1);
    EXPECT_EQ(glyphs[3], 5);
    // There is no subtable 5, and the answer is glyph 0 just as for an unmapped code.
    EXPECT_EQ(SfntCmapLookupCode(&b.t, 5, 0x41), 0);
    const CmapMapping *e = b.t.subtables[0].mappings.entries;
    // Results are indices into the entries: glyph 37 is found at index 1, while a negative start
    // index finds nothing and gives -1.
    EXPECT_EQ(ttcmapUvsFindGidFrom(37, 2, e, 0), 1);
    EXPECT_EQ(ttcmapUvsFindGidFrom(37, 2, e, -1), -1);
    EXPECT_EQ(ttcmapUvsFindCodeGid(0x42, 37, 2, e), 1);
}

// Everything a reader of a code list can see, entry by entry.
std::vector<std::string> codeListView(const uclList *l)
{
    std::vector<std::string> out;
    char line[128];
    // Types, sizes and flags come first, so two lists with equal entries but different properties
    // do not look alike.
    snprintf(line, sizeof line, "types %d %d sizes %u %u %u flags %u", uclCodeType(l), uclGidType(l),
             uclCodeSize(l), uclVarSize(l), uclGidSize(l), uclTestFlags(l, 0xFFFFFFFF));
    out.push_back(line);
    for (uint32_t i = 0; i < uclCount(l); ++i) {
        snprintf(line, sizeof line, "%u %u -> %lld", uclValueNumber(uclEntryCodeAt(l, i)),
                 uclValueSelector(uclEntryCodeAt(l, i)), (long long)uclGidNumber(uclEntryGidAt(l, i)));
        out.push_back(line);
    }
    return out;
}

// Filling a list set up by the caller and having one made must agree in all that codeListView
// shows, for byte, 16-bit, 32-bit and variation codes.
TEST(CmapCodec, NewCodeListIsFilledLikeAnExistingOne)
{
    const struct {
        const char *name;
        uint16_t format;
        Maps maps;
    } cases[] = {
        {"byte encoding", 0, plain({{0x20, 3}, {0x41, 36}})},
        {"format 4", 4, plain({{0x41, 36}, {0x42, 37}, {0xFFFD, 2}})},
        {"format 12 beyond the BMP", 12, plain({{0x41, 36}, {0x1F600, 900}})},
        {"variation sequences", 14, {{0x41, 0xFE00, 40}, {0x4E00, 0xE0100, P}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Built b({{c.format, c.maps}});
        uclList filled;
        uclInit(&filled);
        ASSERT_EQ(uclCmapFill(&filled, &b.t.subtables[0].mappings, c.format), 0);
        int status = -1;
        uclList *made = uclCmapList(&b.t.subtables[0].mappings, c.format, &status);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(codeListView(made), codeListView(&filled));
        EXPECT_EQ(uclCount(made), uint32_t(c.maps.size()));
        // The made list was allocated and is freed as a whole. The other lives on the stack, so
        // only its contents are cleared.
        uclFree(&made);
        uclClear(&filled);
    }
}

// A list that could not be had or filled is freed (the leak checker watches)
// and the status tells which step failed.
TEST(CmapCodec, NewCodeListFailuresGiveNullAndTheStatus)
{
    Built b({{4, plain({{0x41, 36}, {0x42, 37}})}});
    CmapMappingList empty{};
    const struct {
        const char *name;
        const CmapMappingList *mappings;
        // 0 makes the list itself fail. 1 lets the list through and fails its entries, the case in
        // which a half-made list has to be released again.
        int allocations; // allowed before failing, -1 for all
        int status;
    } cases[] = {
        {"no list", &b.t.subtables[0].mappings, 0, 1},
        {"no room for the entries", &b.t.subtables[0].mappings, 1, 1},
        {"no mappings", &empty, -1, 3},
        {"null mappings", nullptr, -1, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int status = -1;
        // Keeps what the failing allocation may print out of the test's output.
        testing::internal::CaptureStderr();
        zovSetAllocFailAfter(c.allocations);
        uclList *made = uclCmapList(c.mappings, 4, &status);
        // Turned off right after the call under test, since the limit is global and would
        // otherwise hit later allocations too.
        zovSetAllocFailAfter(-1);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(status, c.status);
        uclFree(&made);
    }
    // The status out is optional.
    EXPECT_EQ(uclCmapList(&empty, 4, nullptr), nullptr);
}

// Reads a text file of variation sequences. The last field of a line is either CID+number, looked
// up in cids, or a glyph name, looked up in names, and the glyph found there becomes the mapping's
// glyph.
TEST(CmapCodec, VariationSequenceFile)
{
    uclList cids, names;
    uclInit(&cids);
    uclInit(&names);
    // Makes room for the entries and goes back to the first, after which uclNextEntry hands them
    // out in turn.
    uclSetCountRewind(&cids, 2);
    uclItem *e = uclNextEntry(&cids);
    uclValueSetNumber(uclEntryCode(e), 1200);
    uclGidSetNumber(uclEntryGid(e), 77);
    e = uclNextEntry(&cids);
    uclValueSetNumber(uclEntryCode(e), 65535);
    uclGidSetNumber(uclEntryGid(e), 78);
    uclSetCodeType(&cids, UCLNumType, 2);
    uclSetGidType(&cids, UCLNumType, 2);
    // Declares the entries sorted, so they have to be added in ascending order of their codes, as
    // 1200 and 65535 are.
    uclSetFlags(&cids, UCL_SORTED, 1);
    uclSetCountRewind(&names, 1);
    e = uclNextEntry(&names);
    uclValueSetString(uclEntryCode(e), "uni845B.jp");
    uclGidSetNumber(uclEntryGid(e), 90);
    uclSetCodeType(&names, UCLNamType, 0);
    uclSetGidType(&names, UCLNumType, 2);
    uclSetFlags(&names, UCL_SORTED, 1);

    // mkstemp replaces the X characters in place, so this has to be a writable array.
    char path[] = "/tmp/kyvuvsXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // A comment longer than a line buffer is one line, its tail no line of its own.
    const std::string text = "# comment\r\n# " + std::string(300, 'x') + " 8FBB E0101 Adobe-Japan1 CID+1200\n"
                             "845B E0100; Adobe-Japan1; CID+1200\n"
                             "  ;x845B xE0101 Hanyo-Denshi uni845B.jp\r"
                             "845B E0102 Moji_Joho CID+999\n" // not in the list
                             "zzzz E0100 X CID+1200\n" // does not parse
                             "\n"
                             "8FBB;E0100;Adobe-Japan1;CID+65535\n"
                             "8FBC E0100 Adobe-Japan1 CID+65536\n"
                             "8FBD E0100 Adobe-Japan1 uni845B.jp";
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);
    CmapMappingList out{};
    ASSERT_EQ(ttcmapUvsAllocCodeGidList(path, &cids, &names, &out), 0);
    // Three lines give mappings: CID 1200 leads to glyph 77, the name to 90 and CID 65535 to 78.
    // The result is in order of code and then selector.
    EXPECT_EQ(mapsOf(out), (Maps{{0x845B, 0xE0100, 77}, {0x845B, 0xE0101, 90}, {0x8FBB, 0xE0100, 78}}));
    ttcmapUvsFreeCodeGidList(&out);
    EXPECT_EQ(out.entries, nullptr);
    // The lines that give nothing, comments and blank lines aside.
    uint32_t skipped = 99;
    ASSERT_EQ(ttcmapUvsReadCodeGidList(path, &cids, &names, &out, &skipped), 0);
    EXPECT_EQ(out.count, 3u);
    // Skipped are the lines with CID+999, with zzzz, with CID+65536, and the last one, which has a
    // glyph name where its collection calls for a CID.
    EXPECT_EQ(skipped, 4u);
    ttcmapUvsFreeCodeGidList(&out);
    unlink(path);
    // A file that cannot be opened counts as an empty one: status 0, no mappings and no skipped
    // lines.
    EXPECT_EQ(ttcmapUvsAllocCodeGidList("/nonexistent/uvs.txt", &cids, &names, &out), 0);
    EXPECT_EQ(out.count, 0u);
    skipped = 99;
    EXPECT_EQ(ttcmapUvsReadCodeGidList("/nonexistent/uvs.txt", &cids, &names, &out, &skipped), 0);
    EXPECT_EQ(skipped, 0u);
    uclClear(&cids);
    uclClear(&names);
}

// --- Real fonts against FreeType.

Bytes readFile(const std::string &path)
{
    // Opened at its end so that the position gives the size. If the file cannot be opened, the
    // size is taken as 0 and the result is empty, which callers use to notice a missing font.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    Bytes bytes(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(bytes.size()));
    return in ? bytes : Bytes();
}

// The 'cmap' bytes of the font whose directory starts at dir.
bool cmapBytes(const Bytes &file, uint32_t dir, Bytes *out)
{
    SfntCursor c = sfntCursor(file.data(), file.size(), dir);
    sfntU32(&c);
    const uint16_t n = sfntU16(&c);
    // Passes over the three search fields of the directory header, which are not needed to walk
    // the records.
    sfntSkip(&c, 6);
    for (int i = 0; i < n && !c.failed; ++i) {
        const uint32_t tag = sfntU32(&c);
        sfntU32(&c);
        const uint32_t offset = sfntU32(&c), length = sfntU32(&c);
        // The range is checked before the iterators are moved by it. Offsets count from the start
        // of the file even when the directory lies further in, as in a collection.
        if (!c.failed && tag == 0x636D6170 && sfntRangeFits(&c, offset, length)) {
            out->assign(file.begin() + offset, file.begin() + offset + length);
            return true;
        }
    }
    return false;
}

// Holds the library and one face for the length of a check. face stays null when the font cannot
// be opened, so users have to test it first.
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
        // The face goes before the library it was made with, because closing the library releases
        // its faces too.
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
};

// An ASSERT in here leaves this function but not the calling test, so a failure for one font does
// not keep the next from being checked.
void checkAgainstFreeType(const std::string &path, int faceIndex, const Bytes &bytes)
{
    Table t(bytes);
    ASSERT_TRUE(t.status == 0 || t.status == SFNT_WARN_CMAP_PARTIAL) << t.status;
    Face f(path, faceIndex);
    ASSERT_TRUE(f.face);

    // Decode, encode, decode: the same mappings.
    uint8_t *data = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(SfntIntExtCmap(t.t, &data, &length), 0);
    // The temporary vector is gone after this statement, while the mappings and raw bytes of the
    // decoded table are still read further down.
    Table again(Bytes(data, data + length));
    free(data);
    // No warning is accepted the second time: glyph numbers that ran off the end were left out by
    // the first decoding and so were not written again.
    ASSERT_EQ(again.status, 0);
    ASSERT_EQ(again.t->numTables, t.t->numTables);

    for (int i = 0; i < t.t->numTables; ++i) {
        const CmapSubtable &s = t.t->subtables[i];
        SCOPED_TRACE("subtable " + std::to_string(i) + " format " + std::to_string(s.format));
        // Both sides are normalised, since the encoder may choose another layout than the font's
        // and with it other entries for glyph 0.
        CmapMappingList norm{}, norm2{};
        ASSERT_EQ(SfntCmapCopyMappings(&s.mappings, &norm), 0);
        ASSERT_EQ(SfntCmapCopyMappings(&again.t->subtables[i].mappings, &norm2), 0);
        SfntCmapNormalizeMappings(&norm, 0xFFFFFFFF, s.format);
        SfntCmapNormalizeMappings(&norm2, 0xFFFFFFFF, s.format);
        EXPECT_EQ(mapsOf(norm), mapsOf(norm2));
        if (s.format == 8 || s.format == 10 || (s.format != 0 && s.format != 2 && s.format != 4 && s.format != 6
                                                && s.format != 12 && s.format != 14)) {
            ASSERT_EQ(s.rawLength, again.t->subtables[i].rawLength);
            // Subtables without mappings are compared by their bytes, as the mapping lists above
            // would be equal simply by being empty.
            EXPECT_EQ(0, memcmp(s.raw, again.t->subtables[i].raw, s.rawLength));
        }

        // Expects FreeType to list its charmaps in the order of the encoding records. If they
        // differ, the copies are freed and the subtable is reported instead of being compared with
        // the wrong charmap.
        FT_CharMap cm = i < f.face->num_charmaps ? f.face->charmaps[i] : nullptr;
        if (!cm || cm->platform_id != s.platformID || cm->encoding_id != s.encodingID) {
            ttcmapUvsFreeCodeGidList(&norm);
            ttcmapUvsFreeCodeGidList(&norm2);
            ADD_FAILURE() << "FreeType charmaps differ in order";
            continue;
        }
        if (s.format == 14) {
            const int base = SfntCmapFindUvsBase(t.t, i);
            // For a default sequence FreeType takes the glyph from the active charmap, so the base
            // this codec would use has to be selected first.
            if (base >= 0 && base < f.face->num_charmaps)
                FT_Set_Charmap(f.face, f.face->charmaps[base]);
            else
                FT_Select_Charmap(f.face, FT_ENCODING_UNICODE);
            for (uint32_t k = 0; k < s.mappings.count; ++k) {
                const CmapMapping &m = s.mappings.entries[k];
                const FT_UInt g = FT_Face_GetCharVariantIndex(f.face, m.code, m.selector);
                ASSERT_EQ(g, m.glyph) << std::hex << m.code << " " << m.selector;
            }
        } else if (s.format == 0 || s.format == 2 || s.format == 4 || s.format == 6 || s.format == 12) {
            // Compared in both directions: each of our codes is looked up, and then FreeType's own
            // codes are walked and must be in our map.
            ASSERT_EQ(FT_Set_Charmap(f.face, cm), 0);
            std::map<uint32_t, uint32_t> ours;
            for (uint32_t k = 0; k < norm.count; ++k)
                ours[norm.entries[k].code] = norm.entries[k].glyph;
            for (const auto &m : ours)
                ASSERT_EQ(FT_Get_Char_Index(f.face, m.first), m.second) << std::hex << m.first;
            FT_UInt g = 0;
            size_t seen = 0;
            for (FT_ULong code = FT_Get_First_Char(f.face, &g); g; code = FT_Get_Next_Char(f.face, code, &g)) {
                auto it = ours.find(uint32_t(code));
                ASSERT_TRUE(it != ours.end()) << std::hex << code;
                ASSERT_EQ(it->second, g) << std::hex << code;
                ++seen;
            }
            // The walk has checked that FreeType knows no code that we lack. Equal numbers show
            // that it did not pass over one of ours.
            EXPECT_EQ(seen, ours.size());
            // A sample of codes that neither maps.
            for (uint32_t code = 0; code < 0x110000; code += 0x1111)
                if (!ours.count(code))
                    ASSERT_EQ(FT_Get_Char_Index(f.face, code), 0u) << std::hex << code;
        }
        ttcmapUvsFreeCodeGidList(&norm);
        ttcmapUvsFreeCodeGidList(&norm2);
    }
}

// A format 14 subtable of records that all name one default list of ranges
// (each of two codes, 0x4E00 on) and one non-default list of a single mapping.
Bytes sharedUvs(uint32_t records, uint32_t ranges)
{
    // For 5 records of 100 ranges the default list is at 10 + 55 = 65 and the other at 65 + 4 +
    // 400 = 469. Its 9 bytes, a count, a code and a glyph, end the subtable at 478.
    const uint32_t defaults = 10 + 11 * records, nonDefaults = defaults + 4 + 4 * ranges;
    W w;
    w.u16(14).u32(nonDefaults + 9).u32(records);
    for (uint32_t r = 0; r < records; ++r)
        w.u24(0xE0100 + r).u32(defaults).u32(nonDefaults);
    w.u32(ranges);
    // Each range is one code and one more after it, so the next starts 2 higher and none overlap.
    for (uint32_t k = 0; k < ranges; ++k)
        w.u24(0x4E00 + 2 * k).u8(1);
    return w.u32(1).u24(0x9000).u16(7).b;
}

// Records may share their lists, but not more often than the subtable's bytes
// can pay for: both decoders read a list shared four times over as if each
// record had its own, and refuse, with the cause, one shared five times or by
// thousands of records, whose lists would outgrow the table many times over.
TEST(CmapCodec, VariationRecordsShareListsAsFarAsTheBytesGo)
{
    // Each record lists its ranges plus one mapping. Four records make 4 * 101 = 404, within their
    // 467 bytes. With five, the ranges of the last bring the sum to 404 + 100 = 504, above 478,
    // and reading stops there.
    const struct {
        uint32_t records, ranges;
        const char *cause; // null: read
    } cases[] = {
        {1, 100, nullptr},
        {4, 100, nullptr},
        {40, 1, nullptr},
        {5, 100,
         "The variation selector records of a format 14 'cmap' subtable list 504 ranges and mappings up to record 4, "
         "more than its 478 bytes hold: they repeat shared lists."},
        {2000, 100,
         "The variation selector records of a format 14 'cmap' subtable list 22522 ranges and mappings up to record "
         "222, more than its 22423 bytes hold: they repeat shared lists."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.records << " records of " << c.ranges << " ranges");
        const Bytes bytes = table({{0, 5, sharedUvs(c.records, c.ranges)}});
        SfntClearCause();
        Table t(bytes);
        // Taken before the cause is cleared for the other decoder, so that both messages can be
        // checked separately.
        const std::string codecCause = SfntCause();
        SfntClearCause();
        CmapRawTable *raw = nullptr;
        const SfntStatus listing = SfntExtIntCmapSubtables(bytes.data(), uint32_t(bytes.size()), &raw);
        EXPECT_EQ(t.status, c.cause ? SFNT_INVALID : 0);
        EXPECT_EQ(listing, c.cause ? SFNT_INVALID : 0);
        EXPECT_EQ(std::string(SfntCause()), c.cause ? c.cause : "");
        EXPECT_EQ(codecCause, c.cause ? c.cause : "");
        if (!c.cause && t.t && raw) {
            // Every record with every code of the list, each range two codes, and the one mapping.
            EXPECT_EQ(t.t->subtables[0].mappings.count, c.records * (2 * c.ranges + 1));
            ASSERT_EQ(raw->subtables[0].numVarSelectorRecords, c.records);
            // The last record is the one that a limit set too low would cut off first.
            const CmapVarSelectorRecord &last = raw->subtables[0].varSelectorRecords[c.records - 1];
            ASSERT_EQ(last.numUnicodeValueRanges, c.ranges);
            EXPECT_EQ(last.ranges[c.ranges - 1].startUnicodeValue, 0x4E00 + 2 * (c.ranges - 1));
            ASSERT_EQ(last.numUVSMappings, 1u);
            EXPECT_EQ(last.uvsMappings[0].glyphID, 7);
        }
        SfntFreeCmapSubtables(&raw);
    }
    SfntClearCause();

    // 2,000 records sharing 9,496 ranges in 64 KB, which would list 19 million.
    std::ifstream in(KYV_FUZZ_INPUTS "/listing/regressions/timeout-uvs-aliased", std::ios::binary);
    const Bytes font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Also stops the test when the file is not there, because an unreadable stream gives no bytes.
    ASSERT_EQ(font.size(), 64932u);
    Bytes cmap;
    ASSERT_TRUE(cmapBytes(font, 0, &cmap));
    Table t(cmap);
    EXPECT_EQ(t.status, SFNT_INVALID);
    CmapRawTable *raw = nullptr;
    EXPECT_EQ(SfntExtIntCmapSubtables(cmap.data(), uint32_t(cmap.size()), &raw), SFNT_INVALID);
    SfntFreeCmapSubtables(&raw);
    EXPECT_NE(std::string(SfntCause()).find("format 14 'cmap' subtable"), std::string::npos) << SfntCause();
    SfntClearCause();
}

// Takes the fonts installed on the machine as they are, so at least one has to be found for the
// test to mean anything.
TEST(CmapCodec, RealFontsMatchFreeType)
{
    const std::vector<std::string> fonts = realFonts();
    ASSERT_FALSE(fonts.empty());
    for (const std::string &path : fonts) {
        SCOPED_TRACE(path);
        Bytes file = readFile(path);
        Bytes bytes;
        ASSERT_TRUE(cmapBytes(file, 0, &bytes));
        checkAgainstFreeType(path, 0, bytes);
    }
}

// A collection has one directory per member, so the position of each directory comes from the list
// in the collection's header.
TEST(CmapCodec, CollectionMembersMatchFreeType)
{
    const std::string path = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    Bytes file = readFile(path);
    if (file.size() < 12)
        GTEST_SKIP() << "no " << path;
    // Starts at byte 8, past the tag and version of the collection header, where the number of
    // fonts stands. The directory offsets follow it directly and are read in the loop.
    SfntCursor c = sfntCursor(file.data(), file.size(), 8);
    const uint32_t numFonts = sfntU32(&c);
    ASSERT_FALSE(c.failed);
    // Every member shares one 'cmap'; two members are enough.
    for (uint32_t i = 0; i < numFonts && i < 2; ++i) {
        SCOPED_TRACE(i);
        const uint32_t dir = sfntU32(&c);
        Bytes bytes;
        ASSERT_TRUE(cmapBytes(file, dir, &bytes));
        checkAgainstFreeType(path, int(i), bytes);
    }
}

} // namespace

namespace {

// LiberationMono with its 'cmap' replaced, as file bytes.
Bytes fontWithCmap(const Bytes &cmap)
{
    Bytes file = readFile(kLiberationMono);
    SfntCursor c = sfntCursor(file.data(), file.size());
    sfntU32(&c);
    const uint16_t n = sfntU16(&c);
    sfntSkip(&c, 6);
    // Ordered by tag, which is the order the directory of a font has to be in.
    std::map<uint32_t, Bytes> tables;
    for (int i = 0; i < n && !c.failed; ++i) {
        const uint32_t tag = sfntU32(&c);
        sfntU32(&c);
        const uint32_t offset = sfntU32(&c), length = sfntU32(&c);
        if (sfntRangeFits(&c, offset, length))
            tables[tag] = Bytes(file.begin() + offset, file.begin() + offset + length);
    }
    // Comes after the loop, so the replacement wins over the font's own table and is there even if
    // the font had none.
    tables[0x636D6170] = cmap;
    W w;
    // The search fields here and the checksums below are left 0, as the result is meant for
    // FreeType alone.
    w.u32(0x00010000).u16(uint32_t(tables.size())).u16(0).u16(0).u16(0);
    uint32_t offset = 12 + 16 * uint32_t(tables.size());
    Bytes body;
    for (auto &[tag, bytes] : tables) {
        // The offset is where the body ends before this table is added, and the length is the one
        // without padding.
        w.u32(tag).u32(0).u32(offset + uint32_t(body.size())).u32(uint32_t(bytes.size()));
        body.insert(body.end(), bytes.begin(), bytes.end());
        // Pads to a multiple of 4 so that the next table starts aligned: a body of 5 bytes becomes
        // 8.
        body.resize((body.size() + 3) & ~size_t(3));
    }
    w.raw(body);
    return w.b;
}

// A round trip would not notice an encoder and decoder that share a mistake, so here an
// independent reader loads the encoded subtable as part of a complete font.
TEST(CmapCodec, EncodedSubtablesReadTheSameInFreeType)
{
    struct Case {
        const char *name;
        uint16_t platform, encoding, format;
        Maps in;
    };
    // Each two-byte row has 0x40, 0x41 and then every second code, up to a length that grows with
    // the row. Glyphs rise by 5 per step of the low byte in all rows, so rows differ by a constant
    // that idDelta can take up.
    Maps shared;
    // Two-byte rows that share steps, so that format 2 overlaps them.
    for (uint32_t hb : {0x81u, 0x82u, 0x88u, 0x9Fu})
        for (uint32_t lo = 0x40; lo < 0x40 + (hb & 0x1F) * 3; lo += (lo & 1) + 1)
            shared.push_back({hb * 256 + lo, P, 1 + (lo * 5 + hb) % 500});
    for (uint32_t c = 0x20; c < 0x7F; ++c)
        shared.push_back({c, P, c - 0x1D});
    Maps upTop = run(0xFFF0, 0xFFFF, 300);
    // Added after higher codes on purpose or not, this leaves the input out of order, and the
    // encoder has to sort it before it builds segments.
    upTop.push_back({0x41, P, 36});
    const Case cases[] = {
        {"format 0", 1, 0, 0, plain({{0x20, 3}, {0x41, 36}, {0xFF, 200}})},
        {"format 2", 3, 2, 2, shared},
        {"format 4 up to 0xFFFF", 3, 1, 4, upTop},
        {"format 4 with a glyph array", 3, 1, 4, plain({{0x41, 36}, {0x42, 37}, {0x43, 40}, {0x3000, 9}})},
        {"format 4 runs of 256 codes to repeating glyphs", 3, 1, 4, repeatingRuns()},
        {"format 6", 3, 1, 6, plain({{0x400, 5}, {0x402, 6}, {0x410, 7}})},
        {"format 12", 3, 10, 12, plain({{0x41, 36}, {0x1F600, 70}, {0x1F601, 71}, {0x10FFFF, 2}})},
        {"format 13", 0, 6, 13, plain({{0x10000, 5}, {0x10001, 5}, {0x10002, 5}, {0x10004, 5}, {0x20000, 7}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Built b({{c.format, c.in}});
        // Replaces the pair that Built chose. It has to happen before encoding, which writes it
        // into the encoding record.
        b.t.subtables[0].platformID = c.platform;
        b.t.subtables[0].encodingID = c.encoding;
        SfntStatus st = 1;
        const Bytes font = fontWithCmap(b.encode(&st));
        ASSERT_EQ(st, 0);
        FT_Library lib;
        ASSERT_EQ(FT_Init_FreeType(&lib), 0);
        FT_Face face = nullptr;
        // FreeType reads from the given memory without copying it, so font has to stay alive until
        // the face is closed.
        ASSERT_EQ(FT_New_Memory_Face(lib, font.data(), FT_Long(font.size()), 0, &face), 0);
        // FreeType may add a Unicode charmap of its own from the glyph names.
        FT_CharMap ours = nullptr;
        for (int i = 0; i < face->num_charmaps; ++i)
            if (face->charmaps[i]->platform_id == c.platform && face->charmaps[i]->encoding_id == c.encoding)
                ours = face->charmaps[i];
        // The assertion that follows leaves the test, so the face is closed first.
        if (!ours)
            FT_Done_Face(face);
        ASSERT_TRUE(ours) << "FreeType refused the subtable";
        ASSERT_EQ(FT_Set_Charmap(face, ours), 0);
        CmapMappingList l{};
        SfntCmapCopyMappings(&b.t.subtables[0].mappings, &l);
        // The expected answers come from the input in normalised form, so they do not depend on
        // our own decoder.
        SfntCmapNormalizeMappings(&l, 0xFFFFFFFF, c.format);
        std::map<uint32_t, uint32_t> want;
        for (uint32_t i = 0; i < l.count; ++i)
            want[l.entries[i].code] = l.entries[i].glyph;
        ttcmapUvsFreeCodeGidList(&l);
        const uint32_t top = c.format >= 12 ? 0x110000 : 0x10000;
        // Every code of the first 65536 is tried, then every 257th to keep the test short. Codes
        // missing from the map must give glyph 0.
        for (uint32_t code = 0; code < top; code += code < 0x10000 ? 1 : 0x101) {
            auto it = want.find(code);
            ASSERT_EQ(FT_Get_Char_Index(face, code), it == want.end() ? 0u : it->second) << std::hex << code;
        }
        // The coarse steps pass over codes such as 0x1F600, so the mapped ones are all asked for
        // once more.
        for (const auto &m : want)
            ASSERT_EQ(FT_Get_Char_Index(face, m.first), m.second) << std::hex << m.first;
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
}

// Lets FreeType resolve both kinds of sequences, those stored as default and those with a glyph of
// their own.
TEST(CmapCodec, EncodedVariationSequencesReadTheSameInFreeType)
{
    Maps uvs = {{0x41, 0xFE00, 36}, {0x41, 0xFE01, 37}, {0x42, 0xFE00, 40}, {0x43, 0xE0100, 55}};
    Built b({{4, plain({{0x41, 36}, {0x42, 37}, {0x43, 38}})}, {14, uvs}});
    SfntStatus st = 1;
    const Bytes font = fontWithCmap(b.encode(&st));
    ASSERT_EQ(st, 0);
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(lib, font.data(), FT_Long(font.size()), 0, &face), 0);
    // The base subtable, not the variation one FreeType would pick by itself.
    ASSERT_EQ(FT_Set_Charmap(face, face->charmaps[0]), 0);
    for (const Map &m : uvs)
        EXPECT_EQ(FT_Face_GetCharVariantIndex(face, std::get<0>(m), std::get<1>(m)), std::get<2>(m));
    // The first sequence equals the base mapping and became a default one.
    EXPECT_EQ(FT_Face_GetCharVariantIsDefault(face, 0x41, 0xFE00), 1);
    EXPECT_EQ(FT_Face_GetCharVariantIsDefault(face, 0x41, 0xFE01), 0);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

} // namespace

namespace {

// Feeds altered bytes to both decoders. What decodes must also be fit for encoding, and what the
// encoder then writes must decode again.
TEST(CmapCodec, MutatedTablesNeverFault)
{
    // Seeds: a real font's table and one of every format this codec builds.
    Bytes real;
    ASSERT_TRUE(cmapBytes(readFile(kLiberationMono), 0, &real));
    Built built({{0, plain({{0x41, 3}})},
                 {2, plain({{0x41, 3}, {0x8140, 4}, {0x8141, 5}})},
                 {4, plain({{0x41, 36}, {0x42, 37}, {0x43, 40}})},
                 {6, plain({{0x300, 5}})},
                 {12, plain({{0x1F600, 70}})},
                 {14, {{0x41, 0xFE00, 36}, {0x42, 0xFE00, 9}}}});
    const Bytes seeds[] = {real, built.encode()};
    // A fixed start value gives the same alterations in every run, so a failure can be repeated.
    uint32_t state = 12345;
    auto next = [&] { return state = state * 1103515245u + 12345u; };
    int decoded = 0;
    for (const Bytes &seed : seeds) {
        for (int round = 0; round < 400; ++round) {
            Bytes b = seed;
            // The top 4 bits give 0 to 15, so 1 to 16 bytes are overwritten in a round.
            const int flips = 1 + int(next() >> 28);
            for (int k = 0; k < flips; ++k)
                b[(next() >> 8) % b.size()] = uint8_t(next() >> 16);
            // One bit decides whether the table is also cut short, to any length from 0 to one
            // byte less than before.
            if (next() & 0x100)
                b.resize((next() >> 8) % b.size());
            CmapTable *t = nullptr;
            const SfntStatus st = SfntExtIntCmap(b.data(), &t, uint32_t(b.size()));
            // A warning still counts as decoded, since it comes with a usable table.
            if (!SfntFailed(st)) {
                ++decoded;
                uint8_t *data = nullptr;
                uint32_t length = 0;
                const SfntStatus enc = SfntIntExtCmap(t, &data, &length);
                // Altered tables can hold mappings that no longer fit their format, so these two
                // refusals are accepted beside success.
                EXPECT_TRUE(enc == 0 || enc == SFNT_OFFSET_OVERFLOW || enc == SFNT_INVALID) << enc;
                if (enc == 0) {
                    CmapTable *again = nullptr;
                    EXPECT_FALSE(SfntFailed(SfntExtIntCmap(data, &again, length)));
                    SfntFreeCmap(&again);
                }
                free(data);
            } else {
                EXPECT_EQ(t, nullptr);
            }
            SfntFreeCmap(&t);
            CmapRawTable *raw = nullptr;
            SfntExtIntCmapSubtables(b.data(), uint32_t(b.size()), &raw);
            SfntFreeCmapSubtables(&raw);
        }
    }
    // Guards against a test that passes because every altered table was refused and nothing was
    // ever encoded.
    EXPECT_GT(decoded, 0);
}

} // namespace
