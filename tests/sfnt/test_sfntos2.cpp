/*
 * Tests the codecs that turn 'OS/2' and 'PCLT' table bytes into records and back. Synthetic tables
 * are decoded, their fields compared with the big-endian bytes at fixed offsets, and the record
 * encoded again to be compared with the input. Other tests change the version between encodings
 * and feed tables that are too short. The last one decodes installed fonts and takes FreeType's
 * view of the same table as the reference. Records are released with the matching free function,
 * encoder buffers by the Encoded helper.
 */
#include "realfonts.h"
#include "sfntbytes.h"
#include <gtest/gtest.h>

#include "sfntos2.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A buffer from an encoder, released with the C free.
struct Encoded {
    uint8_t *data = nullptr;
    uint32_t length = 0;
    ~Encoded() { std::free(data); }
    Bytes bytes() const { return data ? Bytes(data, data + length) : Bytes(); }
    // Reads past length up to the next multiple of 4, so it relies on the encoder allocating the
    // rounded size: for a length of 78 it returns 80 bytes.
    Bytes padded() const { return data ? Bytes(data, data + ((length + 3) & ~3u)) : Bytes(); }
};

// An 'OS/2' table of the given version and length whose every byte is
// distinct from its neighbours, so a field read from the wrong offset shows.
Bytes os2Table(uint16_t version, size_t length)
{
    Bytes b(length);
    // Since 7 is odd, i * 7 + 3 does not repeat within 256 bytes, so all bytes of these short
    // tables differ before the version is put in.
    for (size_t i = 0; i < length; ++i)
        b[i] = uint8_t(i * 7 + 3);
    // Has to follow the fill, which would otherwise overwrite the version in bytes 0 and 1.
    put16(b, 0, version);
    return b;
}

} // namespace

TEST(SfntOs2, EachVersionReadsItsFieldsAndWritesItsLength)
{
    struct Case {
        uint16_t version;
        uint32_t length;
        bool codePages, version2, opticalSizes;
    };
    // Each flag says whether the version has that group of fields. Versions the codec does not
    // know, here 6 and 0xFFFF, are read and written with the 78-byte layout of version 0 but keep
    // their version number.
    const Case cases[] = {
        {0, 78, false, false, false}, {1, 86, true, false, false}, {2, 96, true, true, false},
        {3, 96, true, true, false},   {4, 96, true, true, false},  {5, 100, true, true, true},
        {6, 78, false, false, false}, {0xFFFF, 78, false, false, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.version);
        // Longer than the layout: the tail is not part of the version's fields.
        const Bytes table = os2Table(k.version, k.length + 6);
        Os2Record *r = nullptr;
        ASSERT_EQ(SfntExtIntOs2(table.data(), uint32_t(table.size()), &r), SFNT_OK);
        EXPECT_EQ(r->version, k.version);
        EXPECT_EQ(r->xAvgCharWidth, int16_t(be16(table, 2)));
        EXPECT_EQ(r->usWeightClass, be16(table, 4));
        EXPECT_EQ(r->yStrikeoutPosition, int16_t(be16(table, 28)));
        EXPECT_EQ(r->sFamilyClass, int16_t(be16(table, 30)));
        EXPECT_EQ(0, std::memcmp(r->panose, &table[32], 10));
        EXPECT_EQ(r->ulUnicodeRange1, be32(table, 42));
        EXPECT_EQ(r->ulUnicodeRange4, be32(table, 54));
        EXPECT_EQ(0, std::memcmp(r->achVendID, &table[58], 4));
        EXPECT_EQ(r->fsSelection, be16(table, 62));
        EXPECT_EQ(r->usWinDescent, be16(table, 76));
        // The table has bytes at these offsets even for version 0, because of the longer tail.
        // Expecting 0 there proves that the version, not the table length, decides which fields
        // are read.
        EXPECT_EQ(r->ulCodePageRange1, k.codePages ? be32(table, 78) : 0u);
        EXPECT_EQ(r->ulCodePageRange2, k.codePages ? be32(table, 82) : 0u);
        EXPECT_EQ(r->sxHeight, k.version2 ? int16_t(be16(table, 86)) : 0);
        EXPECT_EQ(r->usMaxContext, k.version2 ? be16(table, 94) : 0);
        EXPECT_EQ(r->usLowerOpticalPointSize, k.opticalSizes ? be16(table, 96) : 0);
        // The upper optical size is the one field checked here whose value when absent is not 0
        // but 0xFFFF, so the range from 0 to 0xFFFF excludes no size.
        EXPECT_EQ(r->usUpperOpticalPointSize, k.opticalSizes ? be16(table, 98) : 0xFFFF);

        Encoded e;
        ASSERT_EQ(SfntIntExtOs2(r, &e.data, &e.length), SFNT_OK);
        EXPECT_EQ(e.length, k.length);
        // The six extra tail bytes are not carried through the record, so the expected output ends
        // at the version's own length.
        Bytes expected(table.begin(), table.begin() + k.length);
        EXPECT_EQ(e.bytes(), expected);
        // Lengths 78 and 86 grow to 80 and 88 with zero bytes; 96 and 100 are multiples of 4
        // already.
        expected.resize((k.length + 3) & ~3u, 0);
        EXPECT_EQ(e.padded(), expected);
        // Takes the address of the pointer so that it can clear the caller's copy as well.
        SfntFreeOs2(&r);
        EXPECT_EQ(r, nullptr);
    }
}

TEST(SfntOs2, RaisingTheVersionWritesTheFieldsTheRecordHolds)
{
    const Bytes v0 = os2Table(0, 78);
    Os2Record *r = nullptr;
    ASSERT_EQ(SfntExtIntOs2(v0.data(), 78, &r), SFNT_OK);
    // The encoder goes by the version in the record at the time of the call, so changing this
    // field is all it takes to select another layout.
    r->version = 1;
    Encoded e1;
    ASSERT_EQ(SfntIntExtOs2(r, &e1.data, &e1.length), SFNT_OK);
    ASSERT_EQ(e1.length, 86u);
    const Bytes b1 = e1.bytes();
    // Starts at byte 2 because the version word differs; the other 76 bytes of version 0 must come
    // out unchanged.
    EXPECT_TRUE(std::equal(v0.begin() + 2, v0.end(), b1.begin() + 2));
    // No code page is declared until one is set.
    EXPECT_EQ(be32(b1, 78), 0u);
    EXPECT_EQ(be32(b1, 82), 0u);

    r->version = 5;
    r->sCapHeight = -2;
    Encoded e5;
    ASSERT_EQ(SfntIntExtOs2(r, &e5.data, &e5.length), SFNT_OK);
    ASSERT_EQ(e5.length, 100u);
    const Bytes b5 = e5.bytes();
    // -2 as a 16-bit two's complement number is 0xFFFE. The two optical sizes below were never set
    // and come out with the values the decoder gave them for version 0.
    EXPECT_EQ(be16(b5, 88), 0xFFFE);
    EXPECT_EQ(be16(b5, 96), 0);
    EXPECT_EQ(be16(b5, 98), 0xFFFF);

    // Lowering it again drops the fields from the bytes, not from the record.
    r->version = 0;
    Encoded e0;
    ASSERT_EQ(SfntIntExtOs2(r, &e0.data, &e0.length), SFNT_OK);
    EXPECT_EQ(e0.bytes(), v0);
    EXPECT_EQ(r->sCapHeight, -2);
    SfntFreeOs2(&r);
}

TEST(SfntOs2, TablesShorterThanTheirVersionAreRefused)
{
    // Besides lengths one byte short, the list has 78 for version 1, 86 for version 2 and 96 for
    // version 5: each is complete for the layout before it, but not for the version the table
    // states.
    const std::pair<uint16_t, uint32_t> cases[] = {
        {0, 77}, {1, 78}, {1, 85}, {2, 86}, {4, 95}, {5, 96}, {5, 99}, {6, 77}, {0, 1}, {0, 0},
    };
    for (const auto &[version, length] : cases) {
        SCOPED_TRACE(testing::Message() << version << " " << length);
        // The bytes sit in a block of exactly the given length so that the
        // sanitizer sees any read past it.
        const Bytes full = os2Table(version, 100);
        // malloc(0) may return null, which would turn the zero-length case into the null-pointer
        // case tested further down.
        uint8_t *block = static_cast<uint8_t *>(std::malloc(length ? length : 1));
        std::memcpy(block, full.data(), length);
        // The pointer starts out non-null, so the check for null below proves that a refused table
        // clears the output. The record is on the stack and must not be freed.
        Os2Record stale{};
        Os2Record *r = &stale;
        EXPECT_EQ(SfntExtIntOs2(block, length, &r), SFNT_INVALID);
        EXPECT_EQ(r, nullptr);
        std::free(block);
    }
    Os2Record *r = nullptr;
    EXPECT_EQ(SfntExtIntOs2(nullptr, 100, &r), SFNT_INVALID);
    EXPECT_EQ(SfntExtIntOs2(os2Table(0, 78).data(), 78, nullptr), SFNT_INVALID);
    Encoded e;
    EXPECT_EQ(SfntIntExtOs2(nullptr, &e.data, &e.length), SFNT_INVALID);
    EXPECT_EQ(e.data, nullptr);
    EXPECT_EQ(e.length, 0u);
}

TEST(SfntPclt, RoundTripsIn54BytesAndRefusesShortTables)
{
    Bytes table(54);
    // The values fall by 5 and wrap below zero. Byte 50 is 240 - 250 = -10, stored as 0xF6, so
    // strokeWeight shows whether the field is read as signed.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uint8_t(0xF0 - i * 5);
    PcltRecord *r = nullptr;
    ASSERT_EQ(SfntExtIntPclt(table.data(), 54, &r), SFNT_OK);
    EXPECT_EQ(r->version, be32(table, 0));
    EXPECT_EQ(r->fontNumber, be32(table, 4));
    EXPECT_EQ(r->pitch, be16(table, 8));
    EXPECT_EQ(r->symbolSet, be16(table, 18));
    EXPECT_EQ(0, std::memcmp(r->typeface, &table[20], 16));
    EXPECT_EQ(0, std::memcmp(r->characterComplement, &table[36], 8));
    EXPECT_EQ(0, std::memcmp(r->fileName, &table[44], 6));
    EXPECT_EQ(r->strokeWeight, int8_t(table[50]));
    EXPECT_EQ(r->widthType, int8_t(table[51]));
    EXPECT_EQ(r->serifStyle, table[52]);
    EXPECT_EQ(r->reserved, table[53]);

    Encoded e;
    ASSERT_EQ(SfntIntExtPclt(r, &e.data, &e.length), SFNT_OK);
    EXPECT_EQ(e.bytes(), table);
    Bytes padded = table;
    // 54 rounds up to 56, so two zero bytes follow the table in the buffer.
    padded.resize(56, 0);
    EXPECT_EQ(e.padded(), padded);
    SfntFreePclt(&r);
    EXPECT_EQ(r, nullptr);

    for (uint32_t length : {0u, 1u, 53u}) {
        uint8_t *block = static_cast<uint8_t *>(std::malloc(length ? length : 1));
        std::memcpy(block, table.data(), length);
        EXPECT_EQ(SfntExtIntPclt(block, length, &r), SFNT_INVALID) << length;
        EXPECT_EQ(r, nullptr);
        std::free(block);
    }
}

TEST(SfntOs2, DecodedValuesAgreeWithFreeTypeAndRoundTrip)
{
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    // Pairs of path and face index. The two collections add faces 0 and 1 each, which covers
    // tables reached through a face index other than 0.
    std::vector<std::pair<std::string, int>> faces;
    for (const std::string &path : realFonts())
        faces.push_back({path, 0});
    for (const char *ttc : {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                            "/usr/share/fonts/truetype/arphic/uming.ttc"})
        for (int i = 0; i < 2; ++i)
            faces.push_back({ttc, i});
    // Guards against passing with hardly any fonts installed. Four entries are the collection
    // faces, so realFonts() has to supply at least 26.
    ASSERT_GE(faces.size(), 30u);
    for (const auto &[path, index] : faces) {
        SCOPED_TRACE(path + " " + std::to_string(index));
        FT_Face face;
        ASSERT_EQ(FT_New_Face(library, path.c_str(), index, &face), 0);
        // The structure belongs to the face, so every comparison with it has to come before
        // FT_Done_Face.
        const auto *ft = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        ASSERT_NE(ft, nullptr);
        FT_ULong size = 0;
        // With a null buffer and a size of 0 FreeType only reports the table's length; the second
        // call then fetches the bytes.
        ASSERT_EQ(FT_Load_Sfnt_Table(face, TTAG_OS2, 0, nullptr, &size), 0);
        Bytes table(size);
        ASSERT_EQ(FT_Load_Sfnt_Table(face, TTAG_OS2, 0, table.data(), &size), 0);

        Os2Record *r = nullptr;
        ASSERT_EQ(SfntExtIntOs2(table.data(), uint32_t(table.size()), &r), SFNT_OK);
        EXPECT_EQ(r->version, ft->version);
        EXPECT_EQ(r->xAvgCharWidth, ft->xAvgCharWidth);
        EXPECT_EQ(r->usWeightClass, ft->usWeightClass);
        EXPECT_EQ(r->usWidthClass, ft->usWidthClass);
        EXPECT_EQ(r->fsType, ft->fsType);
        EXPECT_EQ(r->ySubscriptXSize, ft->ySubscriptXSize);
        EXPECT_EQ(r->ySubscriptYSize, ft->ySubscriptYSize);
        EXPECT_EQ(r->ySubscriptXOffset, ft->ySubscriptXOffset);
        EXPECT_EQ(r->ySubscriptYOffset, ft->ySubscriptYOffset);
        EXPECT_EQ(r->ySuperscriptXSize, ft->ySuperscriptXSize);
        EXPECT_EQ(r->ySuperscriptYSize, ft->ySuperscriptYSize);
        EXPECT_EQ(r->ySuperscriptXOffset, ft->ySuperscriptXOffset);
        EXPECT_EQ(r->ySuperscriptYOffset, ft->ySuperscriptYOffset);
        EXPECT_EQ(r->yStrikeoutSize, ft->yStrikeoutSize);
        EXPECT_EQ(r->yStrikeoutPosition, ft->yStrikeoutPosition);
        EXPECT_EQ(r->sFamilyClass, ft->sFamilyClass);
        EXPECT_EQ(0, std::memcmp(r->panose, ft->panose, 10));
        EXPECT_EQ(r->ulUnicodeRange1, ft->ulUnicodeRange1);
        EXPECT_EQ(r->ulUnicodeRange2, ft->ulUnicodeRange2);
        EXPECT_EQ(r->ulUnicodeRange3, ft->ulUnicodeRange3);
        EXPECT_EQ(r->ulUnicodeRange4, ft->ulUnicodeRange4);
        EXPECT_EQ(0, std::memcmp(r->achVendID, ft->achVendID, 4));
        EXPECT_EQ(r->fsSelection, ft->fsSelection);
        EXPECT_EQ(r->usFirstCharIndex, ft->usFirstCharIndex);
        EXPECT_EQ(r->usLastCharIndex, ft->usLastCharIndex);
        EXPECT_EQ(r->sTypoAscender, ft->sTypoAscender);
        EXPECT_EQ(r->sTypoDescender, ft->sTypoDescender);
        EXPECT_EQ(r->sTypoLineGap, ft->sTypoLineGap);
        EXPECT_EQ(r->usWinAscent, ft->usWinAscent);
        EXPECT_EQ(r->usWinDescent, ft->usWinDescent);
        // From here on a field may be absent in a font's version. Both decoders must then agree on
        // the substitute value too, such as 0xFFFF for the upper optical size.
        EXPECT_EQ(r->ulCodePageRange1, ft->ulCodePageRange1);
        EXPECT_EQ(r->ulCodePageRange2, ft->ulCodePageRange2);
        EXPECT_EQ(r->sxHeight, ft->sxHeight);
        EXPECT_EQ(r->sCapHeight, ft->sCapHeight);
        EXPECT_EQ(r->usDefaultChar, ft->usDefaultChar);
        EXPECT_EQ(r->usBreakChar, ft->usBreakChar);
        EXPECT_EQ(r->usMaxContext, ft->usMaxContext);
        EXPECT_EQ(r->usLowerOpticalPointSize, ft->usLowerOpticalPointSize);
        EXPECT_EQ(r->usUpperOpticalPointSize, ft->usUpperOpticalPointSize);

        Encoded e;
        ASSERT_EQ(SfntIntExtOs2(r, &e.data, &e.length), SFNT_OK);
        // Only the part the version defines can be compared, because bytes behind that layout are
        // not written back.
        EXPECT_EQ(e.bytes(), Bytes(table.begin(), table.begin() + SfntOs2Length(r->version)));
        SfntFreeOs2(&r);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}
