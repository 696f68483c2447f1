/*
 * Checks the decoders and encoders of the sfnt tables 'head', 'hhea' and 'maxp', and the
 * field-table code that reads and writes big-endian records. Real fonts go through readFile and
 * tableBytes to get raw tables, which are decoded to records, encoded again and compared byte for
 * byte, and also compared with what FreeType reads. Synthetic fixtures then pin down offsets,
 * signedness, lengths, padding, refusals and failed allocations. Decoded records are heap blocks
 * that the tests must release, while encoded buffers are handed to an Encoded, which frees them.
 * The allocation-failure setting outlives a call, so the test that uses it has a fixture to reset
 * it.
 */
#include "realfonts.h"
#include <gtest/gtest.h>

#include "sfntcursor.h"
#include "sfntfields.h"
#include "sfnthead.h"
#include "zovalloc.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;


// Every failure comes back as an empty vector: a file that cannot be opened, or a read that ends
// short, leaves the stream in a failed state, and the last line tests that. Callers notice through
// tableBytes, which finds no table in empty input.
Bytes readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The stream was opened at its end, so tellg gives the file size. This has to run before the
    // seek back to 0. A stream that did not open is not asked for its position.
    Bytes bytes(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(bytes.size()));
    return in ? bytes : Bytes();
}

// The bytes of one table of a single-font sfnt file; false when the tag is
// missing or the directory does not fit the file.
bool tableBytes(const Bytes &file, const char *tag, Bytes *out)
{
    SfntCursor c = sfntCursor(file.data(), file.size());
    // The sfnt header is 12 bytes: a 4-byte version, the 2-byte table count, then three 16-bit
    // search values. Only the count matters here, but the reads must stay in this order so that
    // the cursor stands on the first directory entry when the loop starts.
    sfntU32(&c);
    const uint16_t numTables = sfntU16(&c);
    sfntSkip(&c, 6);
    // Packs the tag big-endian, the way sfntU32 reads it from the file: "head" becomes 0x68656164.
    // The uint8_t casts keep a char with its top bit set from being sign-extended over the other
    // bytes.
    const uint32_t wanted = (uint32_t(uint8_t(tag[0])) << 24) | (uint32_t(uint8_t(tag[1])) << 16)
                            | (uint32_t(uint8_t(tag[2])) << 8) | uint8_t(tag[3]);
    for (int i = 0; i < numTables && !c.failed; ++i) {
        const uint32_t t = sfntU32(&c);
        // Each directory entry is tag, checksum, offset, length. The checksum is not used, but it
        // must be read to reach the offset.
        sfntU32(&c);
        const uint32_t offset = sfntU32(&c);
        const uint32_t length = sfntU32(&c);
        // The range test has to come before the copy, since iterators beyond the end of the file
        // are undefined behaviour. An entry with the right tag but a bad range is passed over and
        // the search goes on. Offsets count from the start of the file, not from the directory.
        if (!c.failed && t == wanted && sfntRangeFits(&c, offset, length)) {
            out->assign(file.begin() + offset, file.begin() + offset + length);
            return true;
        }
    }
    return false;
}

// Table bytes in a block of exactly their size, so ASan sees any read past
// the end.
std::unique_ptr<uint8_t[]> exactCopy(const uint8_t *bytes, size_t length)
{
    // A length of 0 still yields a non-null pointer, so an empty table and a null table stay two
    // separate cases for the decoders.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[length]);
    // memcpy requires valid pointers even for zero bytes, and the source of an empty table may be
    // null.
    if (length)
        std::memcpy(copy.get(), bytes, length);
    return copy;
}

// Owns one buffer returned by an encoder and releases it with std::free. Use a new Encoded for
// each encode call: passing the same one twice would overwrite the pointer and lose the first
// buffer.
struct Encoded {
    uint8_t *data = nullptr;
    uint32_t length = 0;
    ~Encoded() { std::free(data); }
    // Copies only the reported length, so padding after it does not take part in comparisons.
    Bytes bytes() const { return data ? Bytes(data, data + length) : Bytes(); }
};

// Writes v big-endian, high byte first: 0x00005000 becomes 00 00 50 00. The caller must make sure
// that at + 4 does not pass the end of b.
void putU32(Bytes &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// A 'head' whose every byte differs, so a field read at the wrong offset
// shows.
Bytes headFixture()
{
    Bytes b(54);
    // The values wrap at 256, but 7 shares no factor with 256, so none of the 54 repeats. Bytes 18
    // and 19 are 127 and 134, which is why unitsPerEm is expected to read 0x7F86.
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(i * 7 + 1);
    return b;
}

// A 'maxp' of ascending bytes from 0x40 with the version written over the first four. Bytes 4 and
// 5 are therefore 0x44 and 0x45, giving a numGlyphs of 0x4445. The length must be at least 4 for
// the version to fit.
Bytes maxpFixture(size_t length, uint32_t version)
{
    Bytes b(length);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(i + 0x40);
    putU32(b, 0, version);
    return b;
}

// TearDown runs even when a failed assertion ends the test early, so the injected allocation
// failure does not carry over into later tests.
struct SfntHeadAllocFailure : ::testing::Test {
    void TearDown() override { zovSetAllocFailAfter(-1); }
};

} // namespace

TEST(SfntHead, RealFontsRoundTripByteForByte)
{
    const std::vector<std::string> fonts = realFonts();
    // Without a minimum count, an empty font list would skip the loop and the test would pass
    // having checked nothing.
    ASSERT_GE(fonts.size(), 30u);
    for (const std::string &path : fonts) {
        const Bytes file = readFile(path);
        Bytes head, hhea, maxp;
        ASSERT_TRUE(tableBytes(file, "head", &head)) << path;
        ASSERT_TRUE(tableBytes(file, "hhea", &hhea)) << path;
        ASSERT_TRUE(tableBytes(file, "maxp", &maxp)) << path;

        HeadRecord *headRec = nullptr;
        HheaRecord *hheaRec = nullptr;
        MaxpRecord *maxpRec = nullptr;
        ASSERT_EQ(SfntExtIntHead(head.data(), uint32_t(head.size()), &headRec), SFNT_OK) << path;
        ASSERT_EQ(SfntExtIntHhea(hhea.data(), uint32_t(hhea.size()), &hheaRec), SFNT_OK) << path;
        // SfntExtIntMaxp takes the output pointer before the length, the other way round from the
        // 'head' and 'hhea' decoders.
        ASSERT_EQ(SfntExtIntMaxp(maxp.data(), &maxpRec, uint32_t(maxp.size())), SFNT_OK) << path;

        Encoded h, hh, m;
        EXPECT_EQ(SfntIntExtHead(headRec, &h.data, &h.length), SFNT_OK);
        EXPECT_EQ(SfntIntExtHhea(hheaRec, &hh.data, &hh.length), SFNT_OK);
        // The encoder writes the glyph count it is given, so the record's own count has to be
        // passed to get the original bytes back.
        EXPECT_EQ(SfntIntExtMaxp(maxpRec, maxpRec->numGlyphs, &m.data, &m.length), SFNT_OK);
        EXPECT_EQ(h.bytes(), head) << path;
        EXPECT_EQ(hh.bytes(), hhea) << path;
        // Equality needs the font's 'maxp' to be 6 or 32 bytes long. A longer one is encoded as 32
        // bytes and would differ here.
        EXPECT_EQ(m.bytes(), maxp) << path;

        SfntFreeHead(&headRec);
        SfntFreeHhea(&hheaRec);
        SfntFreeMaxp(&maxpRec);
        EXPECT_EQ(headRec, nullptr);
        EXPECT_EQ(hheaRec, nullptr);
        EXPECT_EQ(maxpRec, nullptr);
    }
}

TEST(SfntHead, DecodedValuesAgreeWithFreeType)
{
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    const std::vector<std::string> fonts = realFonts();
    ASSERT_GE(fonts.size(), 30u);
    for (const std::string &path : fonts) {
        SCOPED_TRACE(path);
        FT_Face face;
        ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
        // These pointers belong to the face and die with it, so the comparisons below must all
        // come before FT_Done_Face. A table the face does not have gives null, which the
        // ASSERT_TRUE catches.
        const auto *ftHead = static_cast<const TT_Header *>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
        const auto *ftHhea = static_cast<const TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        const auto *ftMaxp = static_cast<const TT_MaxProfile *>(FT_Get_Sfnt_Table(face, FT_SFNT_MAXP));
        ASSERT_TRUE(ftHead && ftHhea && ftMaxp);

        const Bytes file = readFile(path);
        Bytes head, hhea, maxp;
        ASSERT_TRUE(tableBytes(file, "head", &head) && tableBytes(file, "hhea", &hhea)
                    && tableBytes(file, "maxp", &maxp));
        HeadRecord *hd = nullptr;
        HheaRecord *hh = nullptr;
        MaxpRecord *mx = nullptr;
        ASSERT_EQ(SfntExtIntHead(head.data(), uint32_t(head.size()), &hd), SFNT_OK);
        ASSERT_EQ(SfntExtIntHhea(hhea.data(), uint32_t(hhea.size()), &hh), SFNT_OK);
        ASSERT_EQ(SfntExtIntMaxp(maxp.data(), &mx, uint32_t(maxp.size())), SFNT_OK);

        // The three values the rest of the program leans on most.
        EXPECT_EQ(hd->unitsPerEm, face->units_per_EM);
        EXPECT_EQ(hh->ascender, ftHhea->Ascender);
        EXPECT_EQ(mx->numGlyphs, face->num_glyphs);

        // FreeType keeps these values in long types, which are 64 bits wide on some platforms and
        // partly signed. The cast to uint32_t brings them back to the 32 bits stored in the file,
        // so a value with its top bit set still compares equal.
        EXPECT_EQ(hd->version, uint32_t(ftHead->Table_Version));
        EXPECT_EQ(hd->fontRevision, uint32_t(ftHead->Font_Revision));
        EXPECT_EQ(hd->checkSumAdjustment, uint32_t(ftHead->CheckSum_Adjust));
        EXPECT_EQ(hd->magicNumber, uint32_t(ftHead->Magic_Number));
        EXPECT_EQ(hd->flags, ftHead->Flags);
        // FreeType holds each 64-bit date as two 32-bit halves, with the high half at index 0.
        EXPECT_EQ(hd->createdHigh, uint32_t(ftHead->Created[0]));
        EXPECT_EQ(hd->created, uint32_t(ftHead->Created[1]));
        EXPECT_EQ(hd->modifiedHigh, uint32_t(ftHead->Modified[0]));
        EXPECT_EQ(hd->modified, uint32_t(ftHead->Modified[1]));
        EXPECT_EQ(hd->xMin, ftHead->xMin);
        EXPECT_EQ(hd->yMin, ftHead->yMin);
        EXPECT_EQ(hd->xMax, ftHead->xMax);
        EXPECT_EQ(hd->yMax, ftHead->yMax);
        EXPECT_EQ(hd->macStyle, ftHead->Mac_Style);
        EXPECT_EQ(hd->lowestRecPPEM, ftHead->Lowest_Rec_PPEM);
        EXPECT_EQ(hd->fontDirectionHint, ftHead->Font_Direction);
        EXPECT_EQ(hd->indexToLocFormat, ftHead->Index_To_Loc_Format);
        EXPECT_EQ(hd->glyphDataFormat, ftHead->Glyph_Data_Format);

        EXPECT_EQ(hh->version, uint32_t(ftHhea->Version));
        EXPECT_EQ(hh->descender, ftHhea->Descender);
        EXPECT_EQ(hh->lineGap, ftHhea->Line_Gap);
        EXPECT_EQ(hh->advanceWidthMax, ftHhea->advance_Width_Max);
        EXPECT_EQ(hh->minLeftSideBearing, ftHhea->min_Left_Side_Bearing);
        EXPECT_EQ(hh->minRightSideBearing, ftHhea->min_Right_Side_Bearing);
        EXPECT_EQ(hh->xMaxExtent, ftHhea->xMax_Extent);
        EXPECT_EQ(hh->caretSlopeRise, ftHhea->caret_Slope_Rise);
        EXPECT_EQ(hh->caretSlopeRun, ftHhea->caret_Slope_Run);
        EXPECT_EQ(hh->caretOffset, ftHhea->caret_Offset);
        EXPECT_EQ(hh->reserved1, ftHhea->Reserved[0]);
        EXPECT_EQ(hh->reserved2, ftHhea->Reserved[1]);
        EXPECT_EQ(hh->reserved3, ftHhea->Reserved[2]);
        // FreeType's reserved words are signed while this field is unsigned. Stored bytes FF FF
        // would be -1 on one side and 65535 on the other without the cast.
        EXPECT_EQ(hh->reserved4, uint16_t(ftHhea->Reserved[3]));
        EXPECT_EQ(hh->metricDataFormat, ftHhea->metric_Data_Format);
        EXPECT_EQ(hh->numberOfHMetrics, ftHhea->number_Of_HMetrics);

        // FreeType raises some maxima for its interpreter; these it keeps.
        EXPECT_EQ(mx->version, uint32_t(ftMaxp->version));
        EXPECT_EQ(mx->numGlyphs, ftMaxp->numGlyphs);
        EXPECT_EQ(mx->maxPoints, ftMaxp->maxPoints);
        EXPECT_EQ(mx->maxContours, ftMaxp->maxContours);
        EXPECT_EQ(mx->maxCompositePoints, ftMaxp->maxCompositePoints);
        EXPECT_EQ(mx->maxCompositeContours, ftMaxp->maxCompositeContours);
        EXPECT_EQ(mx->maxSizeOfInstructions, ftMaxp->maxSizeOfInstructions);
        EXPECT_EQ(mx->maxComponentElements, ftMaxp->maxComponentElements);
        EXPECT_EQ(mx->maxComponentDepth, ftMaxp->maxComponentDepth);
        // The record remembers the length of the table it came from; SfntIntExtMaxp later picks
        // the short or full form by it.
        EXPECT_EQ(mx->tableLength, int32_t(maxp.size()));

        SfntFreeHead(&hd);
        SfntFreeHhea(&hh);
        SfntFreeMaxp(&mx);
        FT_Done_Face(face);
    }
    // The library goes last, after each face opened from it has been closed.
    FT_Done_FreeType(library);
}

TEST(SfntHead, FieldsSitAtTheirOffsets)
{
    const Bytes b = headFixture();
    HeadRecord *r = nullptr;
    ASSERT_EQ(SfntExtIntHead(b.data(), uint32_t(b.size()), &r), SFNT_OK);
    // Each expected value follows from the fixture formula i * 7 + 1. Bytes 0 to 3 are 1, 8, 15
    // and 22, hence 0x01080F16; xMin at offset 36 takes 253 and 260, which wraps to 4, hence
    // 0xFD04, a negative number once read as int16_t.
    EXPECT_EQ(r->version, 0x01080F16u);
    EXPECT_EQ(r->unitsPerEm, 0x7F86);
    EXPECT_EQ(r->createdHigh, 0x8D949BA2u);
    EXPECT_EQ(r->created, 0xA9B0B7BEu);
    EXPECT_EQ(r->modifiedHigh, 0xC5CCD3DAu);
    EXPECT_EQ(r->modified, 0xE1E8EFF6u);
    EXPECT_EQ(r->xMin, int16_t(0xFD04));
    EXPECT_EQ(r->glyphDataFormat, 0x6D74);
    SfntFreeHead(&r);

    // Bytes fall from 0xF0 to 0xCD, so each has its top bit set and a field read with the wrong
    // signedness shows. The ascender at offset 4 is 0xECEB and must be negative, while reserved4
    // at offset 30 is 0xD2D1 and must stay positive.
    Bytes h(36);
    for (size_t i = 0; i < h.size(); ++i)
        h[i] = uint8_t(0xF0 - i);
    HheaRecord *hh = nullptr;
    ASSERT_EQ(SfntExtIntHhea(h.data(), uint32_t(h.size()), &hh), SFNT_OK);
    EXPECT_EQ(hh->ascender, int16_t(0xECEB));
    EXPECT_EQ(hh->caretOffset, int16_t(0xDAD9));
    EXPECT_EQ(hh->reserved4, 0xD2D1);
    EXPECT_EQ(hh->numberOfHMetrics, 0xCECD);
    SfntFreeHhea(&hh);
}

TEST(SfntHead, DatesKeepTheirHighHalves)
{
    // The second case gives all four words different values, so swapped halves or swapped dates
    // cannot go unnoticed.
    struct {
        uint32_t createdHigh, created, modifiedHigh, modified;
    } cases[] = {
        {0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu}, // 2040-02-06 06:28:15, the last low-half date
        {1, 0x80000000u, 0xFFFFFFFFu, 0x12345678u},
        {0, 0, 0, 0},
    };
    for (auto &c : cases) {
        Bytes b = headFixture();
        // In 'head' the created date takes bytes 20 to 27 and the modified date bytes 28 to 35,
        // each with its high half first.
        putU32(b, 20, c.createdHigh);
        putU32(b, 24, c.created);
        putU32(b, 28, c.modifiedHigh);
        putU32(b, 32, c.modified);
        HeadRecord *r = nullptr;
        ASSERT_EQ(SfntExtIntHead(b.data(), uint32_t(b.size()), &r), SFNT_OK);
        EXPECT_EQ(r->created, c.created);
        EXPECT_EQ(r->modified, c.modified);
        EXPECT_EQ(r->createdHigh, c.createdHigh);
        EXPECT_EQ(r->modifiedHigh, c.modifiedHigh);
        Encoded e;
        ASSERT_EQ(SfntIntExtHead(r, &e.data, &e.length), SFNT_OK);
        // Compares the whole table, so this also shows that changing the dates disturbs no other
        // field.
        EXPECT_EQ(e.bytes(), b) << c.createdHigh;
        SfntFreeHead(&r);
    }

    // A record made from scratch has no high halves to keep.
    HeadRecord fresh{};
    fresh.created = 0xDEADBEEFu;
    fresh.modified = 0xCAFEF00Du;
    Encoded e;
    ASSERT_EQ(SfntIntExtHead(&fresh, &e.data, &e.length), SFNT_OK);
    const Bytes out = e.bytes();
    // The low half belongs in the last four of the eight bytes, after a high half of zero.
    EXPECT_EQ(Bytes(out.begin() + 20, out.begin() + 28), (Bytes{0, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(Bytes(out.begin() + 28, out.begin() + 36), (Bytes{0, 0, 0, 0, 0xCA, 0xFE, 0xF0, 0x0D}));
}

TEST(SfntHead, EncodedLengthsAndPadding)
{
    const Bytes b = headFixture();
    HeadRecord *r = nullptr;
    ASSERT_EQ(SfntExtIntHead(b.data(), uint32_t(b.size()), &r), SFNT_OK);
    Encoded e;
    ASSERT_EQ(SfntIntExtHead(r, &e.data, &e.length), SFNT_OK);
    // The reported length leaves out the padding: 54 bytes of table, in a buffer rounded up to a
    // multiple of four.
    EXPECT_EQ(e.length, 54u);
    // The buffer runs to 56; ASan would flag these if it stopped at 54.
    EXPECT_EQ(e.data[54], 0);
    EXPECT_EQ(e.data[55], 0);
    SfntFreeHead(&r);

    HheaRecord hh{};
    hh.numberOfHMetrics = 7;
    Encoded eh;
    ASSERT_EQ(SfntIntExtHhea(&hh, &eh.data, &eh.length), SFNT_OK);
    EXPECT_EQ(eh.length, 36u);
    // numberOfHMetrics fills the last two bytes, 34 and 35, so 7 lands in byte 35. At 36 bytes the
    // table is already a multiple of four.
    EXPECT_EQ(eh.data[35], 7);
}

TEST(SfntHead, MaxpFormFollowsTheTableLength)
{
    struct {
        size_t length;
        uint32_t version;
        uint32_t encodedLength;
    } cases[] = {
        {6, 0x00005000u, 6},
        {32, 0x00005000u, 32}, // version does not decide the form
        {32, 0x00010000u, 32},
        {40, 0x00010000u, 32},
        {1000, 0x00005000u, 32},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.length);
        const Bytes b = maxpFixture(c.length, c.version);
        // With a block of exactly 6 bytes, a decoder that read the full form regardless of length
        // would run off the end and ASan would stop it.
        auto exact = exactCopy(b.data(), b.size());
        MaxpRecord *r = nullptr;
        ASSERT_EQ(SfntExtIntMaxp(exact.get(), &r, uint32_t(c.length)), SFNT_OK);
        EXPECT_EQ(r->tableLength, int32_t(c.length));
        EXPECT_EQ(r->version, c.version);
        EXPECT_EQ(r->numGlyphs, 0x4445);
        if (c.length == 6) {
            // The short form holds only the version and the glyph count. Comparing the record's
            // memory as a whole covers all the maxima at once, including any added to the record
            // later.
            MaxpRecord zero{};
            zero.version = r->version;
            zero.numGlyphs = r->numGlyphs;
            zero.tableLength = 6;
            EXPECT_EQ(std::memcmp(r, &zero, sizeof zero), 0) << "maxima not zero";
        } else {
            // maxPoints follows numGlyphs at offset 6, and maxComponentDepth is the last field, at
            // offset 30. Checking both ends shows that the full 32 bytes were decoded.
            EXPECT_EQ(r->maxPoints, 0x4647);
            EXPECT_EQ(r->maxComponentDepth, 0x5E5F);
        }
        Encoded e;
        ASSERT_EQ(SfntIntExtMaxp(r, r->numGlyphs, &e.data, &e.length), SFNT_OK);
        EXPECT_EQ(e.length, c.encodedLength);
        // For the 40-byte and 1000-byte tables only the first 32 bytes survive; what follows them
        // is dropped by the round trip.
        EXPECT_EQ(e.bytes(), Bytes(b.begin(), b.begin() + c.encodedLength));

        // numGlyphs comes from the argument, not from the record.
        Encoded g;
        ASSERT_EQ(SfntIntExtMaxp(r, 0x1234, &g.data, &g.length), SFNT_OK);
        EXPECT_EQ(g.data[4], 0x12);
        EXPECT_EQ(g.data[5], 0x34);
        SfntFreeMaxp(&r);
    }

    // A record built without a decoded table gets the full form.
    MaxpRecord fresh{};
    Encoded e;
    // tableLength is 0 here rather than 6, and so the short form is not chosen.
    ASSERT_EQ(SfntIntExtMaxp(&fresh, 3, &e.data, &e.length), SFNT_OK);
    EXPECT_EQ(e.length, 32u);
}

TEST(SfntHead, ShortTablesAreRefused)
{
    // One signature for the three decoders, so that a single loop can drive them. The lambdas hide
    // the record type behind void * and put the arguments of SfntExtIntMaxp in order.
    typedef std::function<SfntStatus(const uint8_t *, uint32_t, void **)> Decode;
    struct {
        const char *table;
        uint32_t fullLength;
        Decode decode;
        std::vector<uint32_t> accepted;
    } cases[] = {
        {"head", 54,
         [](const uint8_t *b, uint32_t n, void **out) {
             // The caller's pointer is copied into a variable of the right type and copied back
             // afterwards. That way the decoder sees the non-null starting value, and the loop
             // sees whether it was cleared.
             HeadRecord *r = static_cast<HeadRecord *>(*out);
             const SfntStatus s = SfntExtIntHead(b, n, &r);
             *out = r;
             return s;
         },
         {54}},
        {"hhea", 36,
         [](const uint8_t *b, uint32_t n, void **out) {
             HheaRecord *r = static_cast<HheaRecord *>(*out);
             const SfntStatus s = SfntExtIntHhea(b, n, &r);
             *out = r;
             return s;
         },
         {36}},
        {"maxp", 32,
         [](const uint8_t *b, uint32_t n, void **out) {
             // 'maxp' has two accepted lengths, so 7 to 31 must be refused even though the short
             // form would fit in them.
             MaxpRecord *r = static_cast<MaxpRecord *>(*out);
             const SfntStatus s = SfntExtIntMaxp(b, &r, n);
             *out = r;
             return s;
         },
         {6, 32}},
    };
    // Longer than the longest table tried, 54 bytes, so exactCopy can take any prefix from it.
    const Bytes full(64, 0xA5);
    for (auto &c : cases) {
        for (uint32_t length = 0; length <= c.fullLength; ++length) {
            SCOPED_TRACE(std::string(c.table) + " " + std::to_string(length));
            const bool ok = std::find(c.accepted.begin(), c.accepted.end(), length) != c.accepted.end();
            auto exact = exactCopy(full.data(), length);
            // Only its address is used, as a non-null starting value. A refused call must replace
            // it with null, which could not be told from doing nothing if the pointer began as
            // null.
            int sentinel;
            void *out = &sentinel;
            const SfntStatus status = c.decode(exact.get(), length, &out);
            if (ok) {
                EXPECT_EQ(status, SFNT_OK);
                EXPECT_NE(out, nullptr);
                // The type has been erased to void *, so the block is released directly instead of
                // through the matching SfntFree function.
                std::free(out);
            } else {
                EXPECT_EQ(status, SFNT_INVALID);
                EXPECT_EQ(out, nullptr);
            }
        }
        void *out = nullptr;
        // A null table must be refused even when the length that comes with it is right.
        EXPECT_EQ(c.decode(nullptr, c.fullLength, &out), SFNT_INVALID) << c.table;
        EXPECT_EQ(out, nullptr);
    }
}

TEST_F(SfntHeadAllocFailure, AllocationFailuresLeaveNothingBehind)
{
    // The inputs are well formed, so the failed allocation is the only reason left for a call to
    // fail, and SFNT_NO_MEMORY can be told from SFNT_INVALID.
    const Bytes head = headFixture();
    const Bytes hhea(36, 1);
    const Bytes maxp = maxpFixture(32, 0x00010000u);
    HeadRecord headRec{};
    HheaRecord hheaRec{};
    MaxpRecord maxpRec{};
    int sentinel;

    // Set once for the whole test: the three decoders and the three encoders below are all
    // expected to fail without setting it again.
    zovSetAllocFailAfter(0);
    // The outputs start as non-null addresses that are never followed, so the null checks below
    // show that each decoder cleared its output on failure.
    HeadRecord *h = reinterpret_cast<HeadRecord *>(&sentinel);
    HheaRecord *hh = reinterpret_cast<HheaRecord *>(&sentinel);
    MaxpRecord *m = reinterpret_cast<MaxpRecord *>(&sentinel);
    EXPECT_EQ(SfntExtIntHead(head.data(), 54, &h), SFNT_NO_MEMORY);
    EXPECT_EQ(SfntExtIntHhea(hhea.data(), 36, &hh), SFNT_NO_MEMORY);
    EXPECT_EQ(SfntExtIntMaxp(maxp.data(), &m, 32), SFNT_NO_MEMORY);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(hh, nullptr);
    EXPECT_EQ(m, nullptr);

    struct {
        const char *table;
        std::function<SfntStatus(uint8_t **, uint32_t *)> encode;
    } encoders[] = {
        {"head", [&](uint8_t **d, uint32_t *n) { return SfntIntExtHead(&headRec, d, n); }},
        {"hhea", [&](uint8_t **d, uint32_t *n) { return SfntIntExtHhea(&hheaRec, d, n); }},
        {"maxp", [&](uint8_t **d, uint32_t *n) { return SfntIntExtMaxp(&maxpRec, 1, d, n); }},
    };
    for (auto &c : encoders) {
        uint8_t *data = reinterpret_cast<uint8_t *>(&sentinel);
        // Begins at a value other than 0, so the check shows that a failed encode resets the
        // length as well as the pointer.
        uint32_t length = 99;
        EXPECT_EQ(c.encode(&data, &length), SFNT_NO_MEMORY) << c.table;
        EXPECT_EQ(data, nullptr) << c.table;
        EXPECT_EQ(length, 0u) << c.table;
    }
}

TEST(SfntHead, FreeClearsThePointerAndToleratesNull)
{
    HeadRecord *h = nullptr;
    HheaRecord *hh = nullptr;
    MaxpRecord *m = nullptr;
    // The pointer passed in is valid but holds null. Clearing a pointer to a live record is
    // checked in the round trip over real fonts.
    SfntFreeHead(&h);
    SfntFreeHhea(&hh);
    SfntFreeMaxp(&m);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(hh, nullptr);
    EXPECT_EQ(m, nullptr);

    // Any non-null address would do; the encoder has to overwrite it with null when it refuses the
    // null record.
    uint8_t *data = reinterpret_cast<uint8_t *>(&h);
    uint32_t length = 5;
    EXPECT_EQ(SfntIntExtHead(nullptr, &data, &length), SFNT_INVALID);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0u);
}

namespace {

// Every field type at an offset of its own, with a gap and a zeroed stretch.
struct MixedRecord {
    uint8_t u8;
    int8_t s8;
    uint16_t u16;
    int16_t s16;
    // There is no 24-bit integer type, so three encoded bytes are widened into 32 bits.
    uint32_t u24;
    uint32_t u32;
    int32_t s32;
};

// Rows follow the encoded offsets, not the order of the members: s32 comes last in the struct but
// first in the bytes. The zeroed stretch covers offsets 6 to 8 and has no member behind it.
constexpr SfntField mixedFields[] = {
    SFNT_FIELD(MixedRecord, s32, SFNT_FIELD_S32, 0),
    SFNT_FIELD(MixedRecord, u8, SFNT_FIELD_U8, 4),
    SFNT_FIELD(MixedRecord, s8, SFNT_FIELD_S8, 5),
    SFNT_FIELD_ZEROS(6, 3),
    SFNT_FIELD(MixedRecord, u24, SFNT_FIELD_U24, 9),
    SFNT_FIELD(MixedRecord, s16, SFNT_FIELD_S16, 12),
    SFNT_FIELD(MixedRecord, u16, SFNT_FIELD_U16, 14),
    SFNT_FIELD(MixedRecord, u32, SFNT_FIELD_U32, 16),
};
constexpr int mixedCount = int(std::size(mixedFields));

} // namespace

TEST(SfntFields, DecodeAndEncodeEveryTypeAtAnOffset)
{
    // The last field starts at 16 and takes 4 bytes, so the record is 20 bytes long.
    EXPECT_EQ(SfntFieldsLength(mixedFields, mixedCount), 20u);
    EXPECT_STREQ(mixedFields[0].name, "s32");

    // Two bytes before the record: offsets are from the cursor's position.
    const Bytes file = {0xEE, 0xEE, 0xFF, 0xFF, 0xFF, 0xFE, 0x81, 0x80, 0xAA, 0xBB, 0xCC,
                        0x01, 0x02, 0x03, 0x80, 0x00, 0x12, 0x34, 0xDE, 0xAD, 0xBE, 0xEF};
    // Starting at 2, the 20-byte record fills positions 2 to 21 and leaves the cursor at 22, the
    // end of the data.
    SfntCursor c = sfntCursor(file.data(), file.size(), 2);
    MixedRecord r{};
    ASSERT_TRUE(SfntDecodeFields(mixedFields, mixedCount, &c, &r));
    EXPECT_EQ(c.pos, 22u);
    // FF FF FF FE read as a signed 32-bit number is -2. The same sign handling turns 80 into -128
    // for s8 and 80 00 into -32768 for s16, while u8 keeps 0x81 as 129.
    EXPECT_EQ(r.s32, -2);
    EXPECT_EQ(r.u8, 0x81);
    EXPECT_EQ(r.s8, -128);
    EXPECT_EQ(r.u24, 0x010203u);
    EXPECT_EQ(r.s16, -32768);
    EXPECT_EQ(r.u16, 0x1234);
    EXPECT_EQ(r.u32, 0xDEADBEEFu);

    // The 0x55 filling shows two things: bytes before the start position are left alone, and the
    // zeroed stretch is really written rather than skipped.
    Bytes out(22, 0x55);
    SfntWriter w = sfntWriter(out.data(), out.size(), 2);
    ASSERT_TRUE(SfntEncodeFields(mixedFields, mixedCount, &r, &w));
    EXPECT_EQ(w.pos, 22u);
    Bytes expected = file;
    expected[0] = expected[1] = 0x55;
    // The input had AA BB CC here. Decoding does not keep them, so they come back as zeros.
    expected[8] = expected[9] = expected[10] = 0; // the zeroed stretch
    EXPECT_EQ(out, expected);

    // One byte short: refused before anything is written.
    SfntCursor shortCursor = sfntCursor(file.data(), file.size() - 1, 2);
    MixedRecord untouched{};
    EXPECT_FALSE(SfntDecodeFields(mixedFields, mixedCount, &shortCursor, &untouched));
    EXPECT_TRUE(shortCursor.failed);
    // s32 is the first row of the table, so a decoder that stored fields before checking the
    // length would have left -2 here.
    EXPECT_EQ(untouched.s32, 0);
    // The buffer still has 22 bytes, but the writer is told of 21, which again leaves 19 for a
    // record of 20.
    SfntWriter shortWriter = sfntWriter(out.data(), 21, 2);
    Bytes before = out;
    EXPECT_FALSE(SfntEncodeFields(mixedFields, mixedCount, &r, &shortWriter));
    EXPECT_EQ(out, before);
}
