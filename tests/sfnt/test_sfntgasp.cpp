/*
 * Checks the decoders and encoders of the TrueType gasp and cvt tables. Hand-built bytes go
 * through the decoders and hand-built structs through the encoders, then tables from installed
 * fonts are decoded, encoded again and compared byte for byte. The last test also puts the new
 * bytes into a font copy and compares fontTools' XML for both fonts. Simulated allocation failure
 * is a setting that outlasts the call under test, so it has to be switched off after each use.
 */
#include "fonttoolsxml.h"
#include "realfonts.h"
#include "sfntbytes.h"
#include "sfntfile.h"
#include "sfntgasp.h"
#include "sfntnum.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// numRanges is written as given, not derived from the list, so a header can disagree with its
// body: gaspBytes(1, 0xFFFF, {8, 2}) is 8 bytes long but claims 65535 ranges.
Bytes gaspBytes(uint16_t version, uint16_t numRanges, std::initializer_list<uint16_t> ranges)
{
    Bytes b(4 + 2 * ranges.size());
    put16(b, 0, version);
    put16(b, 2, numRanges);
    size_t at = 4;
    for (uint16_t v : ranges) {
        put16(b, at, v);
        at += 2;
    }
    return b;
}

// Gives an empty result when the font yields no table for the tag. The bytes are copied out before
// SfntClose, so they outlive the font.
Bytes tableOf(const char *path, const char *tag)
{
    SfntFont *font = nullptr;
    Bytes out;
    if (SfntRead(&font, path) == 0 || font) {
        SfntTableEntry *e = nullptr;
        if (font && SfntFindTable(font, SfntStringToTag(tag), &e))
            out.assign(e->data, e->data + e->length);
        SfntClose(&font);
    }
    return out;
}

// Encoder output: bytes, exact length, and zero padding to a multiple of 4.
Bytes takeEncoded(uint8_t *data, uint32_t length)
{
    EXPECT_NE(data, nullptr);
    Bytes out(data, data + length);
    // Reads past length on purpose, so an encoder must allocate the rounded-up size: length 6
    // rounds to 8 and checks bytes 6 and 7, while length 12 checks none.
    for (uint32_t i = length; i < ((length + 3) & ~3u); ++i)
        EXPECT_EQ(data[i], 0) << "padding byte " << i;
    std::free(data);
    return out;
}

// Decode then encode through one codec triple; empty when either fails.
template <class T>
Bytes reencoded(const Bytes &in, SfntStatus (*decode)(const uint8_t *, T **, uint32_t),
                SfntStatus (*encode)(const T *, uint8_t **, uint32_t *), void (*release)(T **))
{
    T *table = nullptr;
    EXPECT_EQ(decode(in.data(), &table, uint32_t(in.size())), 0);
    uint8_t *data = nullptr;
    uint32_t length = 0;
    // The null test comes first so that encode is not run on a table that failed to decode.
    const bool encoded = table && encode(table, &data, &length) == 0;
    // Released before the encoded bytes are read, so the output must not point into the table.
    // After a failed decode this passes a null table.
    release(&table);
    EXPECT_TRUE(encoded);
    return encoded ? takeEncoded(data, length) : Bytes();
}

} // namespace

TEST(SfntGasp, DecodeChecksTheRangesAgainstTheTableLength)
{
    const Bytes two = gaspBytes(1, 2, {8, 2, 0xFFFF, 3});
    struct Case {
        const char *what;
        Bytes bytes;
        SfntStatus status;
        // Expected range count, or -1 when decoding must fail and leave a null table.
        int ranges;
    };
    // The two-range table takes 4 + 2 * 4 = 12 bytes: 15 bytes leave three spare ones that are
    // ignored, and 11 are too few.
    const Case cases[] = {
        {"two ranges", two, 0, 2},
        {"trailing bytes", [&] { Bytes b = two; b.resize(15); return b; }(), 0, 2},
        {"no ranges", gaspBytes(0, 0, {}), 0, 0},
        {"last range cut", Bytes(two.begin(), two.end() - 1), SFNT_INVALID, -1},
        {"count beyond the table", gaspBytes(1, 0xFFFF, {8, 2}), SFNT_INVALID, -1},
        {"header cut", Bytes{0, 1, 0}, SFNT_INVALID, -1},
        {"empty", Bytes{}, SFNT_INVALID, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // An exact copy on the heap, so that a read past the end is seen.
        uint8_t *copy = static_cast<uint8_t *>(std::malloc(c.bytes.size() + 1));
        // An empty vector may return a null data(), which memcpy must not be given even for zero
        // bytes.
        if (!c.bytes.empty())
            std::memcpy(copy, c.bytes.data(), c.bytes.size());
        // Starts as a non-null junk pointer, so the null check after a failure proves that the
        // decoder itself cleared it.
        GaspTable *t = reinterpret_cast<GaspTable *>(1);
        EXPECT_EQ(SfntExtIntGasp(copy, &t, uint32_t(c.bytes.size())), c.status);
        if (c.ranges < 0) {
            EXPECT_EQ(t, nullptr);
        } else {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->version, be16(c.bytes, 0));
            EXPECT_EQ(t->numRanges, c.ranges);
            if (c.ranges == 2) {
                EXPECT_EQ(t->ranges[1].rangeMaxPPEM, 0xFFFF);
                EXPECT_EQ(t->ranges[1].rangeGaspBehavior, 3);
            }
        }
        // Runs for the failed cases too, where the table is already null.
        SfntFreeGasp(&t);
        EXPECT_EQ(t, nullptr);
        std::free(copy);
    }
}

TEST(SfntGasp, EncodeWritesHeaderAndRangesInTheirOrder)
{
    // Deliberately in descending order, 16 before 8, so an encoder that sorted the ranges would
    // fail.
    GaspRange ranges[] = {{16, 3}, {8, 2}};
    GaspTable t{1, 2, ranges};
    uint8_t *data = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(SfntIntExtGasp(&t, &data, &length), 0);
    EXPECT_EQ(takeEncoded(data, length), gaspBytes(1, 2, {16, 3, 8, 2}));

    GaspTable empty{0, 0, nullptr};
    ASSERT_EQ(SfntIntExtGasp(&empty, &data, &length), 0);
    EXPECT_EQ(takeEncoded(data, length), gaspBytes(0, 0, {}));

    // A count without ranges, no record, no memory: nothing comes out.
    GaspTable broken{0, 3, nullptr};
    EXPECT_EQ(SfntIntExtGasp(&broken, &data, &length), SFNT_INVALID);
    EXPECT_EQ(SfntIntExtGasp(nullptr, &data, &length), SFNT_INVALID);
    // Zero makes the very first allocation fail; -1 switches the failures off again.
    zovSetAllocFailAfter(0);
    EXPECT_EQ(SfntIntExtGasp(&t, &data, &length), SFNT_NO_MEMORY);
    zovSetAllocFailAfter(-1);
    // Before the failing calls, data held the address of a freed buffer and length was 4, so null
    // and 0 show that the outputs were cleared.
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0u);

    // Decoding fails cleanly without memory for the record or its ranges.
    const Bytes two = gaspBytes(1, 2, {8, 2, 0xFFFF, 3});
    // With 0 the record itself cannot be allocated; with 1 the record succeeds and its ranges
    // fail, and the caller must still get null.
    for (int allowed : {0, 1}) {
        GaspTable *out = nullptr;
        zovSetAllocFailAfter(allowed);
        EXPECT_EQ(SfntExtIntGasp(two.data(), &out, uint32_t(two.size())), SFNT_NO_MEMORY);
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(out, nullptr);
    }
}

TEST(SfntGasp, RangeCompareIsUnsignedAscending)
{
    // Read as signed, 0xFFFF would be -1 and sort before 8. a and c differ only in behavior, which
    // the comparison ignores.
    const GaspRange a{8, 0}, b{0xFFFF, 0}, c{8, 7};
    EXPECT_EQ(SfntGaspRangeCompare(&a, &b), -1);
    EXPECT_EQ(SfntGaspRangeCompare(&b, &a), 1);
    EXPECT_EQ(SfntGaspRangeCompare(&a, &c), 0);
}

TEST(SfntCvt, DecodeReadsSignedValuesAndIgnoresAnOddByte)
{
    // Big-endian pairs: 0x0010 is 16, 0xFFFE is -2 and 0x8000 is -32768. The seventh byte has no
    // partner and is dropped, so encoding gives back six bytes.
    const Bytes seven{0x00, 0x10, 0xFF, 0xFE, 0x80, 0x00, 0x7F};
    CvtTable *t = nullptr;
    ASSERT_EQ(SfntExtIntCvt(seven.data(), &t, 7), 0);
    ASSERT_EQ(t->count, 3u);
    EXPECT_EQ(t->values[0], 16);
    EXPECT_EQ(t->values[1], -2);
    EXPECT_EQ(t->values[2], -32768);

    uint8_t *data = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(SfntIntExtCvt(t, &data, &length), 0);
    ASSERT_EQ(length, 6u); // in a buffer of 8, the last two zero
    EXPECT_EQ(takeEncoded(data, length), Bytes(seven.begin(), seven.begin() + 6));
    SfntFreeCvt(&t);
    EXPECT_EQ(t, nullptr);

    // A table of one byte or none holds no values.
    for (uint32_t n : {0u, 1u}) {
        // Unlike an empty gasp table, this is a success with a record that still has to be freed.
        ASSERT_EQ(SfntExtIntCvt(seven.data(), &t, n), 0);
        EXPECT_EQ(t->count, 0u);
        EXPECT_EQ(t->values, nullptr);
        SfntFreeCvt(&t);
    }
    CvtTable broken{2, nullptr};
    EXPECT_EQ(SfntIntExtCvt(&broken, &data, &length), SFNT_INVALID);
    EXPECT_EQ(data, nullptr);
}

// Decode then encode of every installed font's tables gives the bytes read.
TEST(SfntGasp, EveryRealFontRoundTrips)
{
    int seen = 0;
    for (const std::string &path : realFonts()) {
        SCOPED_TRACE(path);
        const Bytes gasp = tableOf(path.c_str(), "gasp"), cvt = tableOf(path.c_str(), "cvt ");
        if (!gasp.empty()) {
            EXPECT_EQ(reencoded(gasp, SfntExtIntGasp, SfntIntExtGasp, SfntFreeGasp), gasp);
            ++seen;
        }
        if (!cvt.empty())
            EXPECT_EQ(reencoded(cvt, SfntExtIntCvt, SfntIntExtCvt, SfntFreeCvt), cvt);
    }
    // Counts fonts with a gasp table, so the test cannot pass by finding no fonts; it needs at
    // least 11.
    EXPECT_GT(seen, 10);
}

TEST(SfntGasp, RealFontsRoundTripAndReadAlikeInFontTools)
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/kyv-gasp-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    for (const char *source : {kDejaVuSans, kLiberationSans}) {
        SCOPED_TRACE(source);
        const Bytes gasp = tableOf(source, "gasp"), cvt = tableOf(source, "cvt ");
        // Room for the 4-byte header and at least one 4-byte range.
        ASSERT_GE(gasp.size(), 8u);
        ASSERT_GT(cvt.size(), 100u);

        const Bytes gaspOut = reencoded(gasp, SfntExtIntGasp, SfntIntExtGasp, SfntFreeGasp);
        const Bytes cvtOut = reencoded(cvt, SfntExtIntCvt, SfntIntExtCvt, SfntFreeCvt);
        EXPECT_EQ(gaspOut, gasp);
        EXPECT_EQ(cvtOut, cvt);

        // A copy with both tables replaced by the re-encoded bytes.
        SfntFont *font = nullptr;
        ASSERT_EQ(SfntRead(&font, source), 0);
        for (const auto &[tag, bytes] : {std::pair<const char *, const Bytes *>{"gasp", &gaspOut}, {"cvt ", &cvtOut}}) {
            // The old table goes first, so that the tag is not in the font twice.
            SfntRemoveTable(font, SfntStringToTag(tag));
            SfntTableEntry entry{};
            entry.tag = SfntStringToTag(tag);
            entry.length = uint32_t(bytes->size());
            // calloc leaves the padding after the table's bytes zero.
            entry.data = static_cast<uint8_t *>(std::calloc(1, padded(entry.length)));
            std::memcpy(entry.data, bytes->data(), bytes->size());
            ASSERT_EQ(SfntAddTable(font, &entry), 0);
        }
        const std::string copy = std::string(dir) + "/copy.ttf";
        ASSERT_EQ(SfntWrite(font, copy.c_str()), 0);
        SfntClose(&font);
        for (const char *tag : {"gasp", "cvt "}) {
            SCOPED_TRACE(tag);
            const std::string original = fontToolsTableXml(source, tag);
            // Without this, two empty results would compare equal and hide a fontTools run that
            // produced nothing.
            ASSERT_FALSE(original.empty());
            EXPECT_EQ(fontToolsTableXml(copy, tag), original);
        }
        // Both fonts use the same path, and rmdir only removes an empty directory.
        unlink(copy.c_str());
    }
    rmdir(dir);
}
