/*
 * Checks the codec for the kern table of TrueType fonts, in its version 0 and version 1 layouts.
 * Bytes go through decode into a KernTable with host order fields and through encode back to
 * bytes; the tests compare either end with hand-built tables, or feed the output in again. Other
 * tests cover malformed input, lengths that do not fit, failing allocations and the comparison
 * functions. The last two use installed fonts, once for an exact round trip and once against the
 * kerning FreeType reports. Both helpers overwrite the status they are given, so it has to be
 * checked before the next call.
 */
#include "kernbytes.h"
#include "realfonts.h"
#include <gtest/gtest.h>

#include "sfntfile.h"
#include "sfntkern.h"
#include "sfntnum.h"
#include "zovalloc.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace kernbytes;

namespace {

struct KernDeleter {
    // SfntFreeKern wants the address of a pointer; here that is the parameter, a copy, and
    // unique_ptr clears its own pointer itself.
    void operator()(KernTable *t) const { SfntFreeKern(&t); }
};
typedef std::unique_ptr<KernTable, KernDeleter> Kern;

// The result owns whatever pointer the decoder stored, on failure too, so a test can check for
// null after an error and nothing needs freeing by hand.
Kern decode(const Bytes &b, SfntStatus *st)
{
    KernTable *t = nullptr;
    *st = SfntExtIntKern(b.data(), uint32_t(b.size()), &t);
    return Kern(t);
}

// Moves the encoder's malloc'ed buffer into a vector and frees it. A null buffer gives an empty
// vector, which is how tests see a refused table.
Bytes encode(const KernTable *t, SfntStatus *st)
{
    uint8_t *data = nullptr;
    uint32_t length = 0;
    *st = SfntIntExtKern(t, &data, &length);
    Bytes out;
    if (data) {
        EXPECT_EQ(length > 0, true);
        // The length leaves out the padding, but the buffer must be readable up to the next
        // multiple of 4: for a length of 18 the loop below checks bytes 18 and 19.
        out.assign(data, data + length);
        // The padding behind the table is zero.
        for (uint32_t i = length; i < ((length + 3) & ~3u); ++i)
            EXPECT_EQ(data[i], 0) << i;
        std::free(data);
    }
    return out;
}

// A subtable without a format 0 header gives an empty list, since h is tested before nPairs and
// before p is used.
std::vector<Pair> pairsOf(const KernSubtable &s)
{
    std::vector<Pair> out;
    const KernFormat0Header *h = SfntKernFormat0(&s);
    const KernPair *p = SfntKernPairs(&s);
    for (uint32_t i = 0; h && i < h->nPairs; ++i)
        out.push_back({p[i].left, p[i].right, p[i].value});
    return out;
}

uint16_t host16(const KernSubtable &s, uint32_t at)
{
    // Copied with memcpy because data + at need not be aligned for a uint16_t. No bytes are
    // swapped here, so the value is right only if the decoder already put the word in host order.
    uint16_t v;
    std::memcpy(&v, s.data + at, 2);
    return v;
}

// The left glyphs 5, 3, 9 are not in ascending order, so comparing with this list also shows that
// the codec keeps the pairs in the order of the file.
const std::vector<Pair> threePairs = {{5, 7, -10}, {3, 4, 20}, {9, 1, -300}};

} // namespace

// The cases the format itself fixes: what is written for what is read.
TEST(KernCodec, EncodesTheNormalisedFormOfWhatItReads)
{
    // Search words for 3 pairs of 6 bytes: the largest power of two not above 3 is 2, so they are
    // 2 * 6 = 12, log2(2) = 1 and 18 - 12 = 6. With no pairs there is no such power, and the
    // middle word is written as 0xFFFF, -1 in 16 bits.
    const struct {
        const char *what;
        Bytes in;
        Bytes out;
    } cases[] = {
        {"search words recomputed", v0Table({v0Sub(0x0001, format0Body(threePairs, {99, 99, 99}))}),
         v0Table({v0Sub(0x0001, format0Body(threePairs, {12, 1, 6}))})},
        {"no pairs", v0Table({v0Sub(0x0001, format0Body({}, {6, 0, 0}))}),
         v0Table({v0Sub(0x0001, format0Body({}, {0, 0xFFFF, 0}))})},
        {"format 3 body as it is", v0Table({v0Sub(0x0301, Bytes{1, 2, 3, 4, 5})}),
         v0Table({v0Sub(0x0301, Bytes{1, 2, 3, 4, 5})})},
        {"version 1 gets the terminator", v1Table({v1Sub(0x8000, format0Body({{1, 2, -3}}))}),
         v1Table({v1Sub(0x8000, format0Body({{1, 2, -3}}, {}, true))})},
        {"version 1 keeps it", v1Table({v1Sub(0x0000, format0Body(threePairs, {}, true), -1, 4)}),
         v1Table({v1Sub(0x0000, format0Body(threePairs, {}, true), -1, 4)})},
        {"format 2 odd byte", v1Table({v1Sub(0x4002, Bytes{0x12, 0x34, 0x56})}),
         v1Table({v1Sub(0x4002, Bytes{0x12, 0x34, 0x56})})},
        {"state table", v1Table({v1Sub(0x0001, stateBody())}), v1Table({v1Sub(0x0001, stateBody())})},
        {"format 1 of version 0 as bytes", v0Table({v0Sub(0x0101, Bytes{0, 0, 9})}),
         v0Table({v0Sub(0x0101, Bytes{0, 0, 9})})},
        {"no subtables", v1Table({}), v1Table({})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SfntStatus st;
        Kern t = decode(c.in, &st);
        ASSERT_EQ(st, 0);
        EXPECT_EQ(encode(t.get(), &st), c.out);
        EXPECT_EQ(st, 0);
    }
}

TEST(KernCodec, DecodesFieldsInHostOrder)
{
    SfntStatus st;
    Kern v0 = decode(v0Table({v0Sub(0x0001, format0Body(threePairs, {99, 98, 97}), -1, 7),
                              v0Sub(0x0205, Bytes{0xAB, 0xCD})}),
                     &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(v0->version, 0);
    ASSERT_EQ(v0->nTables, 2u);
    const KernSubtable &a = v0->subtables[0];
    EXPECT_EQ(a.version, 7);
    // The length counts the subtable header: 6 bytes, then 8 for the format 0 header and 3 * 6 for
    // the pairs. KernSubtableDataSize below leaves the 6 out.
    EXPECT_EQ(a.length, 6u + 8 + 18);
    EXPECT_EQ(a.format, 0);
    EXPECT_EQ(a.coverage, 0x0001);
    EXPECT_EQ(SfntKernFormat0(&a)->searchRange, 99);
    EXPECT_EQ(pairsOf(a), threePairs);
    EXPECT_EQ(KernSubtableDataSize(&a, 0), 8u + 18);
    const KernSubtable &b = v0->subtables[1];
    // Version 0 keeps the format in the high byte of the coverage, so 0x0205 is format 2. Version
    // 1 keeps it in the low byte, so 0x2001 further down is format 1.
    EXPECT_EQ(b.format, 2);
    EXPECT_EQ(host16(b, 0), 0xABCD);

    Kern v1 = decode(v1Table({v1Sub(0x8000, format0Body(threePairs, {}, true), -1, 3), v1Sub(0x2001, stateBody())}),
                     &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(v1->version, 1);
    EXPECT_EQ(v1->versionLow, 0);
    ASSERT_EQ(v1->nTables, 2u);
    const KernSubtable &c = v1->subtables[0];
    EXPECT_EQ(c.format, 0);
    EXPECT_EQ(c.tupleIndex, 3);
    // The last 6 bytes are the terminating entry, which the length of a version 1 subtable
    // includes.
    EXPECT_EQ(c.length, 8u + 8 + 18 + 6);
    EXPECT_EQ(pairsOf(c), threePairs);
    // Only the pairs: copies of the data never reach the terminating entry.
    EXPECT_EQ(KernSubtableDataSize(&c, 1), 8u + 18);
    const KernSubtable &d = v1->subtables[1];
    EXPECT_EQ(d.format, 1);
    // Only the 16-bit words of a state table change their byte order. The class table holds single
    // bytes, and swapping those in pairs would exchange the classes of neighbouring glyphs.
    EXPECT_EQ(host16(d, 0), 4);      // stateSize
    EXPECT_EQ(host16(d, 12), 2);     // nGlyphs
    EXPECT_EQ(d.data[14], 1);        // class bytes as in the file
    EXPECT_EQ(host16(d, 26), 0x8000); // an entry word
    EXPECT_EQ(host16(d, 32), 0xFFF6); // a value word
}

TEST(KernCodec, CoverageTakesItsFormatByteFromTheFormat)
{
    // Where the two disagree, the format field wins and the other coverage byte is kept: 0x0304
    // with format 2 is written as 0x0204. The coverage follows the table header and the subtable's
    // first fields, so it is at 4 + 4 in version 0 and at 8 + 4 in version 1, whose length takes
    // four bytes.
    const struct {
        uint16_t version;
        uint16_t coverage;
        uint16_t format;
        uint32_t coverageAt;
        uint16_t written;
    } cases[] = {
        {0, 0x0001, 2, 4 + 4, 0x0201},
        {0, 0x0304, 2, 4 + 4, 0x0204},
        {1, 0x8003, 2, 8 + 4, 0x8002},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.coverage);
        uint8_t body[4] = {0, 1, 0, 2};
        KernSubtable s{};
        s.coverage = c.coverage;
        s.format = c.format;
        s.length = KernSubtableHeaderSize(c.version) + 4;
        s.data = body;
        KernTable t{c.version, 0, 1, &s};
        SfntStatus st;
        const Bytes out = encode(&t, &st);
        ASSERT_EQ(st, 0);
        ASSERT_EQ(out.size(), (c.version ? 8u + 8 : 4u + 6) + 4);
        EXPECT_EQ((out[c.coverageAt] << 8) | out[c.coverageAt + 1], c.written);
    }
}

// Every subtable of a version 1 table this codec writes is read back: the
// next subtable starts behind the terminating entry the length counts.
TEST(KernCodec, VersionOneTablesReadBackWithEverySubtable)
{
    // The first two subtables come without the terminating entry, so the encoder has to add it and
    // count it. If the length left it out, the reader would look for the next subtable 6 bytes too
    // early.
    const Bytes in = v1Table({v1Sub(0x0000, format0Body(threePairs)), v1Sub(0x8000, format0Body({{2, 3, 4}})),
                              v1Sub(0x0001, stateBody()), v1Sub(0x0002, Bytes{0, 5, 0, 6})});
    SfntStatus st;
    Kern first = decode(in, &st);
    ASSERT_EQ(st, 0);
    const Bytes written = encode(first.get(), &st);
    ASSERT_EQ(st, 0);
    Kern again = decode(written, &st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(again->nTables, 4u);
    EXPECT_EQ(pairsOf(again->subtables[0]), threePairs);
    EXPECT_EQ(pairsOf(again->subtables[1]), (std::vector<Pair>{{2, 3, 4}}));
    EXPECT_EQ(again->subtables[2].format, 1);
    EXPECT_EQ(again->subtables[3].format, 2);
    EXPECT_EQ(host16(again->subtables[3], 2), 6);
    // What the encoder writes is already normalised, so a second pass must not change it.
    EXPECT_EQ(encode(again.get(), &st), written);
}

TEST(KernCodec, DamagedTablesGiveAStatusNeverAReadOutside)
{
    const Bytes goodV0 = v0Table({v0Sub(0x0001, format0Body(threePairs)), v0Sub(0x0201, Bytes{0, 1, 0, 2})});
    const Bytes goodV1 = v1Table({v1Sub(0x0000, format0Body(threePairs, {}, true)), v1Sub(0x0001, stateBody())});
    Bytes hugePairs = v0Table({v0Sub(0x0001, format0Body(threePairs))});
    // The 4-byte table header and the 6-byte subtable header put nPairs at offset 10. Changing its
    // high byte turns 3 pairs into 65283, far more than the table holds.
    hugePairs.at(4 + 6) = 0xFF; // nPairs 0xFF03
    // Each entry breaks one rule. For instance, a version 1 length of 8 + 8 + 12 has room for two
    // pairs while nPairs says 3, and a class table at offset 6 would overlap the 10-byte state
    // header.
    const struct {
        const char *what;
        Bytes in;
    } cases[] = {
        {"version 2", Bytes{0, 2, 0, 0}},
        {"one byte", Bytes{0}},
        {"huge nPairs", hugePairs},
        {"count beyond the bytes", v0Table({v0Sub(0x0001, format0Body(threePairs))}, 2)},
        {"huge version 1 count", v1Table({v1Sub(0x0000, format0Body(threePairs))}, 0x7FFFFFFF)},
        {"length smaller than the header", v0Table({v0Sub(0x0201, Bytes{0, 1}, 4)})},
        {"version 1 length smaller than the header", v1Table({v1Sub(0x0002, Bytes{0, 1}, 7)})},
        {"version 1 length shorter than its pairs", v1Table({v1Sub(0x0000, format0Body(threePairs), 8 + 8 + 12)})},
        {"length past the end", v0Table({v0Sub(0x0201, Bytes{0, 1}, 100)})},
        {"version 1 length past the end", v1Table({v1Sub(0x0003, Bytes{0, 1}, 0xFFFFFFF0)})},
        {"stateSize 0", v1Table({v1Sub(0x0001, stateBody(0))})},
        {"class table past the end", v1Table({v1Sub(0x0001, stateBody(4, 40))})},
        {"class bytes past the end", v1Table({v1Sub(0x0001, stateBody(4, 10, 500))})},
        {"class bytes over the states", v1Table({v1Sub(0x0001, stateBody(4, 10, 3))})},
        {"class table in the header", v1Table({v1Sub(0x0001, stateBody(4, 6))})},
        {"value table past the end", v1Table({v1Sub(0x0001, stateBody(4, 10, 2, 90))})},
        {"value table before the entries", v1Table({v1Sub(0x0001, stateBody(4, 10, 2, 20))})},
        {"state body shorter than its header", v1Table({v1Sub(0x0001, Bytes{0, 4, 0, 10})})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SfntStatus st;
        Kern t = decode(c.in, &st);
        EXPECT_EQ(st, SFNT_INVALID);
        EXPECT_EQ(t.get(), nullptr);
    }
    // Every cut of a good table before its last byte is refused.
    for (const Bytes *good : {&goodV0, &goodV1}) {
        SfntStatus st;
        ASSERT_NE(decode(*good, &st), nullptr);
        for (size_t n = 0; n < good->size(); ++n) {
            // A new vector of exactly n bytes, so that a read past the cut also leaves the
            // allocation, where an address sanitizer can see it.
            const Bytes cut(good->begin(), good->begin() + long(n));
            Kern t = decode(cut, &st);
            EXPECT_NE(st, 0) << n;
            EXPECT_EQ(t.get(), nullptr) << n;
        }
    }
    KernTable *t = nullptr;
    // A null pointer is refused even though the length claims 100 bytes.
    EXPECT_EQ(SfntExtIntKern(nullptr, 100, &t), SFNT_INVALID);
    EXPECT_EQ(t, nullptr);
}

// Any byte of a good table changed: the decoder reads nothing outside the
// table (the sanitizers watch), and whatever it accepts is written and read
// back with the same subtables.
TEST(KernCodec, ChangedBytesAreRefusedOrReadBackWhole)
{
    const Bytes tables[] = {
        v0Table({v0Sub(0x0001, format0Body(threePairs)), v0Sub(0x0201, Bytes{0, 1, 0, 2}), v0Sub(0x0303, Bytes{7})}),
        v1Table({v1Sub(0x0000, format0Body(threePairs, {}, true)), v1Sub(0x0001, stateBody()),
                 v1Sub(0x0002, Bytes{0, 5, 0, 6, 1})}),
    };
    int accepted = 0;
    for (const Bytes &good : tables) {
        for (size_t i = 0; i < good.size(); ++i) {
            // Smallest and largest value, top bit flipped, and one more, where 0xFF wraps to 0.
            // Some of these can equal the byte already there; the table is then unchanged and
            // counts as accepted.
            for (uint8_t v : {uint8_t(0), uint8_t(0xFF), uint8_t(good[i] ^ 0x80), uint8_t(good[i] + 1)}) {
                Bytes changed = good;
                changed[i] = v;
                SfntStatus st;
                Kern t = decode(changed, &st);
                if (st)
                    continue;
                ++accepted;
                const Bytes out = encode(t.get(), &st);
                // The decoder may accept a table that the encoder can't write. The one status
                // allowed for that is an overflow, and such a table has no output to read back.
                if (st) {
                    EXPECT_EQ(st, SFNT_OFFSET_OVERFLOW) << i;
                    continue;
                }
                Kern back = decode(out, &st);
                ASSERT_EQ(st, 0) << i << " " << int(v);
                EXPECT_EQ(back->nTables, t->nTables) << i;
                // Compared with the first output and not with the changed input, because encoding
                // normalises fields such as the search words.
                EXPECT_EQ(encode(back.get(), &st), out) << i;
            }
        }
    }
    // Guards against a decoder that refuses nearly everything, which would skip the checks above.
    EXPECT_GT(accepted, 100);
}

// A version 0 subtable length is 16 bits: 10920 pairs still fit, 10921 are
// refused rather than written with a wrapped length; version 1 takes both.
TEST(KernCodec, VersionZeroSubtableTooLongForItsLengthIsRefused)
{
    // With 10920 pairs the length is 6 + 8 + 65520 = 65534, just within 65535. One pair more makes
    // 65540, which would wrap to 4 in 16 bits.
    const struct {
        uint16_t version;
        uint32_t pairs;
        SfntStatus status;
    } cases[] = {
        {0, 10920, SFNT_OK},
        {0, 10921, SFNT_OFFSET_OVERFLOW},
        {0, 65535, SFNT_OFFSET_OVERFLOW},
        {1, 10921, SFNT_OK},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pairs);
        std::vector<uint8_t> data(KernFormat0DataSize(c.pairs));
        // Stores nPairs along with the search words: the data starts as zeros, nothing else here
        // sets the count, and the last check of the loop reads it back.
        SfntKernSetSearchWords(reinterpret_cast<KernFormat0Header *>(data.data()), uint16_t(c.pairs));
        // s.length stays 0, so the encoder has to work out the length it writes from the number of
        // pairs.
        KernSubtable s{};
        s.coverage = 1;
        s.data = data.data();
        KernTable t{c.version, 0, 1, &s};
        SfntStatus st;
        const Bytes out = encode(&t, &st);
        EXPECT_EQ(st, c.status);
        if (c.status)
            continue;
        ASSERT_FALSE(out.empty());
        // Offset of the length field: in version 0 behind the 4-byte table header and the 2-byte
        // subtable version, in version 1 right behind the 8-byte table header.
        const uint32_t at = KernSubtableHeaderSize(c.version) == 6 ? 4 + 2 : 8;
        const uint32_t length = c.version ? (out[at] << 24) | (out[at + 1] << 16) | (out[at + 2] << 8) | out[at + 3]
                                          : uint32_t((out[at] << 8) | out[at + 1]);
        // The only subtable runs to the end of the output, so its length is the whole size less
        // the table header.
        EXPECT_EQ(length, out.size() - (c.version ? 8 : 4));
        Kern back = decode(out, &st);
        ASSERT_EQ(st, 0);
        EXPECT_EQ(SfntKernFormat0(&back->subtables[0])->nPairs, c.pairs);
    }
    // An unknown version is refused even when there is no subtable to write.
    KernTable other{2, 0, 0, nullptr};
    SfntStatus st;
    EXPECT_TRUE(encode(&other, &st).empty());
    EXPECT_EQ(st, SFNT_INVALID);
}

TEST(KernCodec, FailedAllocationsLeaveNothingBehind)
{
    const Bytes in = v1Table({v1Sub(0x0000, format0Body(threePairs)), v1Sub(0x0001, stateBody()),
                              v1Sub(0x0002, Bytes{0, 5})});
    SfntStatus st;
    Kern good = decode(in, &st);
    ASSERT_EQ(st, 0);
    // Each limit from 0 to 4 has to make the decoder fail, so this input relies on decoding it
    // taking at least five allocations. A change that needs fewer must lower the bound.
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        zovSetAllocFailAfter(n);
        KernTable *t = nullptr;
        const SfntStatus decoded = SfntExtIntKern(in.data(), uint32_t(in.size()), &t);
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(decoded, SFNT_NO_MEMORY);
        EXPECT_EQ(t, nullptr);
    }
    zovSetAllocFailAfter(0);
    uint8_t *data = nullptr;
    // Starts at 7 so that the check for 0 shows the failing call resets it.
    uint32_t length = 7;
    EXPECT_EQ(SfntIntExtKern(good.get(), &data, &length), SFNT_NO_MEMORY);
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0u);
}

TEST(KernCodec, ComparatorsOrderPairsAndSubtables)
{
    // The left glyph decides first, then the right one; the kerning value takes no part. Glyph
    // numbers are unsigned: read as signed, 0xFFFF would be -1 and sort before 3.
    const KernPair a{3, 4, 0}, b{3, 5, -1}, c{0xFFFF, 0, 1};
    EXPECT_EQ(SfntKernPairCompare(&a, &b), -1);
    EXPECT_EQ(SfntKernPairCompare(&b, &a), 1);
    EXPECT_EQ(SfntKernPairCompare(&c, &a), 1);
    EXPECT_EQ(SfntKernPairCompare(&a, &a), 0);
    // (coverage, format) of two subtables, the v0 and the v1 order
    const struct {
        // The version 0 order ignores the high coverage byte, so 0x8000 and 0x0000 tie. The
        // version 1 order ignores the low byte, so 0x0001 and 0x0002 tie, and it looks at the high
        // byte before the format.
        uint16_t ca, fa, cb, fb;
        int v0, v1;
    } cases[] = {
        {0x0001, 0, 0x0002, 0, -1, 0},
        {0x0101, 1, 0x0001, 0, 1, 1},
        {0x0101, 0, 0x0001, 1, -1, 1},
        {0x8000, 0, 0x0000, 0, 0, 1},
        {0x0080, 2, 0x0080, 2, 0, 0},
        {0x4000, 0, 0x4000, 1, -1, -1},
    };
    for (const auto &k : cases) {
        KernSubtable x{}, y{};
        x.coverage = k.ca;
        x.format = k.fa;
        y.coverage = k.cb;
        y.format = k.fb;
        EXPECT_EQ(SfntKernSubtableCompareV0(&x, &y), k.v0) << k.ca << " " << k.cb;
        EXPECT_EQ(SfntKernSubtableCompareV1(&x, &y), k.v1) << k.ca << " " << k.cb;
    }
}

// (coverage, format) of two subtables and their order by the coverage low
// byte and by its high byte, ties broken by the format; both directions.
TEST(KernCodec, ClassWordComparatorsOrderByOneByteThenTheWordBefore)
{
    // Despite their names these comparators take subtables, not pairs. In the first row the low
    // bytes give 3 < 4, so -1; the high bytes are equal, so formats 9 and 0 decide and give 1. In
    // the row of bytes from 0x80 up, signed bytes would turn both results around.
    const struct {
        const char *name;
        uint16_t ca, fa, cb, fb;
        int low, high;
    } cases[] = {
        {"low byte differs, equal high bytes", 0x0103, 9, 0x0104, 0, -1, 1},
        {"high byte differs, equal low bytes", 0x0205, 0, 0x0105, 9, -1, 1},
        {"both bytes differ", 0x0201, 0, 0x0102, 0, -1, 1},
        {"equal bytes, format decides", 0x0102, 1, 0x0102, 2, -1, -1},
        {"equal in both", 0x0A0B, 3, 0x0A0B, 3, 0, 0},
        {"bytes of 0x80 and up are unsigned", 0x80FF, 0, 0x7F7F, 0, 1, 1},
        {"format of 0x8000 and up is unsigned", 0x0001, 0x8000, 0x0001, 0x7FFF, 1, 1},
        {"largest words", 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFE, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KernSubtable x{}, y{};
        x.coverage = c.ca;
        x.format = c.fa;
        y.coverage = c.cb;
        y.format = c.fb;
        EXPECT_EQ(SfntKernPairCompareLow(&x, &y), c.low);
        // Swapping the arguments must flip the sign, as qsort needs a consistent order.
        EXPECT_EQ(SfntKernPairCompareLow(&y, &x), -c.low);
        EXPECT_EQ(SfntKernPairCompareHigh(&x, &y), c.high);
        EXPECT_EQ(SfntKernPairCompareHigh(&y, &x), -c.high);
    }
    // As qsort comparators they give the order the subtable list keeps.
    KernSubtable s[5]{};
    // No two entries tie under either comparator, so the result is fixed although qsort is not
    // stable. By low byte, 0x7F00 comes first with 0, the three entries with 1 follow by format 0,
    // 1, 2, and 0x0002 is last.
    const uint16_t words[][2] = {{0x8001, 2}, {0x0101, 1}, {0x7F00, 0xFFFF}, {0x0101, 0}, {0x0002, 5}};
    for (int i = 0; i < 5; ++i) {
        s[i].coverage = words[i][0];
        s[i].format = words[i][1];
    }
    std::qsort(s, 5, sizeof *s, SfntKernPairCompareLow);
    std::vector<std::pair<int, int>> seen;
    for (const KernSubtable &k : s)
        seen.emplace_back(k.coverage, k.format);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0x7F00, 0xFFFF}, {0x0101, 0}, {0x0101, 1}, {0x8001, 2},
                                                       {0x0002, 5}}));
    std::qsort(s, 5, sizeof *s, SfntKernPairCompareHigh);
    seen.clear();
    for (const KernSubtable &k : s)
        seen.emplace_back(k.coverage, k.format);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0x0002, 5}, {0x0101, 0}, {0x0101, 1}, {0x7F00, 0xFFFF},
                                                       {0x8001, 2}}));
}

TEST(KernCodec, SubtablesAreEqualOnlyWithEqualPairs)
{
    SfntStatus st;
    // The first two subtables differ in nothing but their search words, the third has a single
    // pair, and the fourth has the same pairs under another coverage.
    Kern t = decode(v0Table({v0Sub(0x0001, format0Body(threePairs, {1, 2, 3})), v0Sub(0x0001, format0Body(threePairs)),
                             v0Sub(0x0001, format0Body({{5, 7, -10}})), v0Sub(0x0003, format0Body(threePairs))}),
                    &st);
    ASSERT_EQ(st, 0);
    const KernSubtable *s = t->subtables;
    EXPECT_TRUE(SfntKernSubtablesEqual(&s[0], &s[1], 0)); // only the search words differ
    EXPECT_FALSE(SfntKernSubtablesEqual(&s[0], &s[2], 0));
    EXPECT_FALSE(SfntKernSubtablesEqual(&s[0], &s[3], 0));
}

namespace {

Bytes kernOf(const std::string &path)
{
    SfntFont *font = nullptr;
    Bytes out;
    // Gives up only when there is no font at all: if the read reports an error but still hands
    // back a font, its kern table is looked up all the same.
    if (SfntRead(&font, path.c_str()) != 0 && !font)
        return out;
    SfntTableEntry *e = nullptr;
    // The bytes are copied while the font is open. A font without the table gives an empty result.
    if (SfntFindTable(font, SfntStringToTag("kern"), &e))
        out.assign(e->data, e->data + e->length);
    SfntClose(&font);
    return out;
}

const char *const kKernFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                  "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", kFreeSerif};

} // namespace

TEST(KernCodec, RealFontsRoundTripToTheirBytes)
{
    for (const char *path : kKernFonts) {
        SCOPED_TRACE(path);
        const Bytes in = kernOf(path);
        // A font that is missing or has no kern table fails here; the test does not skip it.
        ASSERT_GT(in.size(), 100u);
        SfntStatus st;
        Kern t = decode(in, &st);
        ASSERT_EQ(st, 0);
        const Bytes out = encode(t.get(), &st);
        ASSERT_EQ(st, 0);
        // Their search words and lengths are already those the encoder writes.
        EXPECT_EQ(out, in);
    }
}

// FreeType adds up the values of every horizontal format 0 subtable.
TEST(KernCodec, RealFontPairsAreFreeTypesKerning)
{
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    for (const char *path : kKernFonts) {
        SCOPED_TRACE(path);
        const Bytes in = kernOf(path);
        SfntStatus st;
        Kern t = decode(in, &st);
        ASSERT_EQ(st, 0);
        std::map<std::pair<int, int>, long> expected;
        // The mask keeps the format byte and the low four coverage bits. The result 0x0001 means
        // format 0 and horizontal, with the minimum, cross-stream and override bits clear. Pairs
        // found in several such subtables are added up.
        for (uint32_t i = 0; i < t->nTables; ++i)
            if ((t->subtables[i].coverage & 0xFF0F) == 0x0001)
                for (const Pair &p : pairsOf(t->subtables[i]))
                    expected[{p.left, p.right}] += p.value;
        ASSERT_GT(expected.size(), 500u);
        FT_Face face;
        ASSERT_EQ(FT_New_Face(lib, path, 0, &face), 0);
        ASSERT_TRUE(FT_HAS_KERNING(face));
        // Counts only for the large table, because the size is tested first; there, entries 0, 7,
        // 14 and so on are checked.
        size_t i = 0;
        for (const auto &[key, value] : expected) {
            // every pair of the smaller tables, every 7th of FreeSerif's
            if (expected.size() > 20000 && i++ % 7)
                continue;
            FT_Vector v;
            // FT_KERNING_UNSCALED returns font units, the unit of the table's values, so the face
            // needs no size set.
            ASSERT_EQ(FT_Get_Kerning(face, FT_UInt(key.first), FT_UInt(key.second), FT_KERNING_UNSCALED, &v), 0);
            ASSERT_EQ(v.x, value) << key.first << " " << key.second;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
}
