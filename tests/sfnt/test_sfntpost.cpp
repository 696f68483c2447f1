/*
 * Tests the 'post' table codec and the glyph name list inside it. Small builders assemble tables
 * byte by byte; decode and encode wrap the library calls and check what a failing call leaves in
 * its outputs. A glyph's index below 258 means a standard name, and 258 + k means entry k of the
 * table's own name pool, which is the arithmetic behind most expected numbers. The name tests edit
 * such lists by naming, inserting, removing, compacting, filling and packing. fontTools and
 * FreeType serve as outside references for the built-in names and for real fonts.
 */
#include "realfonts.h"
#include <gtest/gtest.h>

#include "sfntcursor.h"
#include "sfntpost.h"
#include "zovalloc.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// A unique_ptr hands its deleter the pointer by value while SfntFreePost wants the address of one,
// so the parameter itself serves as that variable.
struct PostDeleter {
    void operator()(PostTable *t) const { SfntFreePost(&t); }
};
typedef std::unique_ptr<PostTable, PostDeleter> Post;

// Owns a name list that starts empty without any table around it. The destructor also runs when a
// failed ASSERT leaves the test early.
struct NamesHolder {
    PostGlyphNames names{};
    ~NamesHolder() { PostFreeGlyphNames(&names); }
};

// Appends the high byte first, the byte order of SFNT tables.
void put16(Bytes &b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

void put32(Bytes &b, uint32_t v)
{
    put16(b, uint16_t(v >> 16));
    put16(b, uint16_t(v));
}

// A 'post' header with recognisable values, then the given bytes.
Bytes postTable(uint32_t version, const Bytes &rest = {})
{
    Bytes b;
    put32(b, version);
    put32(b, 0xFFF48000u); // italicAngle -11.5
    // Stored as 0xFFB5, so the decoder has to read the field as signed to get -75 back.
    put16(b, uint16_t(-75));
    put16(b, 50);
    put32(b, 1);
    put32(b, 2);
    put32(b, 3);
    put32(b, 4);
    put32(b, 5);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// The part of a version 2.0 table behind the header.
Bytes namesPart(const std::vector<uint16_t> &indices, const std::vector<std::string> &pool)
{
    // Writes the glyph count, one index per glyph, then each pool string behind its length byte.
    // Indices {0, 3, 258} with the pool {"foo"} take 2 + 6 + 4 = 12 bytes.
    Bytes b;
    put16(b, uint16_t(indices.size()));
    for (uint16_t i : indices)
        put16(b, i);
    for (const std::string &s : pool) {
        // The length is cut to one byte, so strings given to this helper must not exceed 255
        // bytes.
        b.push_back(uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

// Returns an owner of the decoded table, or an empty one when decoding fails. The status is
// optional for tests that check the pointer instead.
Post decode(const Bytes &b, SfntStatus *status = nullptr)
{
    PostTable *t = nullptr;
    // data() of an empty vector may be null or not, so empty input is passed as an explicit null.
    const SfntStatus rc = SfntExtIntPost(b.empty() ? nullptr : b.data(), uint32_t(b.size()), &t);
    if (status)
        *status = rc;
    if (rc) {
        EXPECT_EQ(t, nullptr);
    }
    return Post(t);
}

// Copies the encoder's buffer into a vector without its padding and frees the original. On failure
// the result is empty, and the buffer must be null with length 0.
Bytes encode(const PostTable *t, SfntStatus *status = nullptr)
{
    uint8_t *data = nullptr;
    uint32_t length = 0;
    const SfntStatus rc = SfntIntExtPost(t, &data, &length);
    if (status)
        *status = rc;
    Bytes out;
    if (rc == 0) {
        out.assign(data, data + length);
        // The buffer is zero-padded up to 4.
        for (uint32_t i = length; i < ((length + 3) & ~3u); ++i)
            EXPECT_EQ(data[i], 0);
    } else {
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(length, 0u);
    }
    free(data);
    return out;
}

std::vector<std::string> namesOf(const PostGlyphNames *names)
{
    std::vector<std::string> out;
    for (int g = 0; g < PostGlyphCount(names); ++g) {
        // A null name is replaced by a marker, since a std::string must not be built from a null
        // pointer.
        const char *n = PostGlyphNameOf(names, g);
        out.push_back(n ? n : "<none>");
    }
    return out;
}

Bytes readFile(const std::string &path)
{
    // Opening at the end makes tellg return the file size. A file that cannot be opened or read in
    // full gives an empty vector.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    Bytes bytes(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(bytes.size()));
    return in ? bytes : Bytes();
}

// Walks the table directory of a single font: a 12-byte header, then 16-byte records of tag,
// checksum, offset and length. When the tag is not found, out is left as it was.
bool tableBytes(const Bytes &file, uint32_t wanted, Bytes *out)
{
    SfntCursor c = sfntCursor(file.data(), file.size());
    sfntU32(&c);
    const uint16_t numTables = sfntU16(&c);
    sfntSkip(&c, 6);
    for (int i = 0; i < numTables && !c.failed; ++i) {
        const uint32_t t = sfntU32(&c);
        sfntU32(&c);
        const uint32_t offset = sfntU32(&c);
        const uint32_t length = sfntU32(&c);
        // The range is tested against the file before the copy, because iterators formed from a
        // bad offset or length would leave the vector.
        if (!c.failed && t == wanted && sfntRangeFits(&c, offset, length)) {
            out->assign(file.begin() + offset, file.begin() + offset + length);
            return true;
        }
    }
    return false;
}

constexpr uint32_t tagPost = 0x706F7374;

// Lines printed by a fontTools one-liner, the outside reference for the
// name tables.
std::vector<std::string> pythonLines(const char *script)
{
    std::vector<std::string> lines;
    // The script ends up between double quotes in a shell command, so it must not contain double
    // quotes, dollar signs or backticks. Writing a newline as chr(10) also avoids a backslash.
    std::string command = std::string("/usr/bin/python3 -c \"") + script + "\"";
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return lines;
    std::string all;
    char buf[4096];
    size_t n;
    // The output can be longer than the buffer, so it is collected until fread returns 0.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        all.append(buf, n);
    pclose(p);
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(PostNames, NameTablesEqualThoseOfFontTools)
{
    const std::vector<std::string> mac =
        pythonLines("from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder as s; print(chr(10).join(s))");
    // Has to stop the test, because the loop indexes mac by the library's count. It also catches a
    // missing Python or fontTools, which leaves too few lines.
    ASSERT_EQ(mac.size(), size_t(POST_STANDARD_NAME_COUNT));
    for (int i = 0; i < POST_STANDARD_NAME_COUNT; ++i)
        EXPECT_EQ(mac[i], macStandardGlyphNames[i]) << i;

    // One call prints three lists back to back: the standard strings, the expert charset and the
    // expert subset. The loops below find the second and third by adding the sizes of the lists
    // before them.
    const std::vector<std::string> cff = pythonLines(
        "import fontTools.cffLib as c; print(chr(10).join(c.cffStandardStrings + c.cffIExpertStrings + "
        "c.cffExpertSubsetStrings))");
    ASSERT_EQ(cff.size(), size_t(CFF_STANDARD_STRING_COUNT + CFF_EXPERT_CHARSET_SIZE + CFF_EXPERT_SUBSET_CHARSET_SIZE));
    for (int i = 0; i < CFF_STANDARD_STRING_COUNT; ++i)
        EXPECT_EQ(cff[i], cffStandardStrings[i]) << i;
    // In the ISOAdobe charset glyph i has standard string i, so its names are compared with the
    // start of the same list.
    for (int i = 0; i < IsoAdobeCharsetSize(); ++i)
        EXPECT_EQ(cff[i], IsoAdobeCharsetName(i)) << i;
    for (int i = 0; i < ExpertCharsetSize(); ++i)
        EXPECT_EQ(cff[CFF_STANDARD_STRING_COUNT + i], ExpertCharsetName(i)) << i;
    for (int i = 0; i < ExpertSubsetCharsetSize(); ++i)
        EXPECT_EQ(cff[CFF_STANDARD_STRING_COUNT + CFF_EXPERT_CHARSET_SIZE + i], ExpertSubsetCharsetName(i)) << i;
    // 229 and 87 are the first positions behind their charsets. These and a negative position must
    // give null, not a neighbouring entry.
    EXPECT_EQ(IsoAdobeCharsetName(229), nullptr);
    EXPECT_EQ(ExpertCharsetName(-1), nullptr);
    EXPECT_EQ(ExpertSubsetCharsetName(87), nullptr);
}

// Bit 1 stands for ISOAdobe, 2 for Expert and 4 for the expert subset, set when the name sits at
// that glyph number. ".notdef" and "space" are in the same place in all three, hence 7. In these
// cases a name found in none of the charsets gives 8, while a known name at another number, or a
// null name, gives 0.
TEST(PostNames, PredefinedCharsetMatchGivesTheMaskOfTheCharsets)
{
    const struct {
        int glyph;
        const char *name;
        int mask;
    } cases[] = {
        {5, "dollar", 1},     {2, "exclamsmall", 2}, {300, "A", 0},       {100, "nosuchglyph", 8},
        {0, ".notdef", 7},    {1, "space", 7},       {5, nullptr, 0},     {200, "nosuchglyph", 8},
        {228, "zcaron", 1},   {228, "Abreve", 8},    {165, "Ydieresissmall", 2}, {86, "commainferior", 4},
        {86, "centoldstyle", 2}, {166, "nosuchglyph", 8}, {229, "zcaron", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PredefinedCharsetMatch(c.glyph, c.name), c.mask) << c.glyph << " " << (c.name ? c.name : "null");
}

TEST(PostCodec, EveryVersionRoundTripsAndKeepsWhatItDoesNotDecode)
{
    const Bytes v2Names = namesPart({0, 3, 258}, {"foo"});
    // A glyph count of 3 followed by one signed byte per glyph. The codec does not turn them into
    // names but carries all five bytes along as extra data.
    const Bytes v25Offsets = {0, 3, 0, 1, 0xFF};
    const struct {
        const char *name;
        Bytes in;
        Bytes out; // empty: the input
        std::vector<std::string> names;
        uint32_t extra;
    } cases[] = {
        {"3.0 header only", postTable(POST_VERSION_3), {}, {}, 0},
        {"1.0 header only", postTable(POST_VERSION_1), {}, {}, 0},
        {"1.0 with trailing bytes", postTable(POST_VERSION_1, {9, 8, 7}), {}, {}, 3},
        {"2.5 offsets kept", postTable(POST_VERSION_2_5, v25Offsets), {}, {}, 5},
        {"2.5 without offsets", postTable(POST_VERSION_2_5), postTable(POST_VERSION_2_5, {0, 0}), {}, 0},
        {"2.0 standard and custom", postTable(POST_VERSION_2, v2Names), {}, {".notdef", "space", "foo"}, 0},
        {"2.0 no glyphs", postTable(POST_VERSION_2, {0, 0}), {}, {}, 0},
        {"2.0 unused and repeated names kept",
         postTable(POST_VERSION_2, namesPart({258, 260, 1, 2, 172}, {"x", "unused", "x", ""})),
         {},
         {"x", "x", ".null", "nonmarkingreturn", "nonbreakingspace"},
         0},
        {"unknown version", postTable(0x00040000, {1, 2}), {}, {}, 2},
        {"no bytes at all", {}, Bytes(32, 0), {}, 0},
    };
    // Encoding does not compact: the case with the unused and the doubled "x" must return its pool
    // untouched. Two cases differ from their input: version 2.5 without offsets gains a zero glyph
    // count, and no bytes at all become a header of 32 zero bytes.
    for (const auto &c : cases) {
        SfntStatus rc;
        Post t = decode(c.in, &rc);
        ASSERT_EQ(rc, 0) << c.name;
        EXPECT_EQ(namesOf(PostGlyphNameData(t.get())), c.names) << c.name;
        EXPECT_EQ(t->extraSize, c.extra) << c.name;
        const Bytes out = encode(t.get(), &rc);
        EXPECT_EQ(rc, 0) << c.name;
        EXPECT_EQ(out, c.out.empty() ? c.in : c.out) << c.name;
        // Empty input gives a zeroed header, so the recognisable values of postTable cannot be
        // expected there.
        if (!c.in.empty()) {
            EXPECT_EQ(t->italicAngle, int32_t(0xFFF48000u)) << c.name;
            EXPECT_EQ(t->underlinePosition, -75) << c.name;
            EXPECT_EQ(t->maxMemType1, 5u) << c.name;
        }
    }
    // The worked example: 32 + 2 + 6 + 4 bytes, buffer 44.
    Post t = decode(postTable(POST_VERSION_2, v2Names));
    EXPECT_EQ(encode(t.get()).size(), 44u);
}

TEST(PostCodec, DamagedTablesAreRefusedNeverRead)
{
    const struct {
        const char *name;
        Bytes bytes;
        SfntStatus status;
        int names; // names decoded when accepted
    } cases[] = {
        {"header cut",
         [] {
             // Leaves 31 bytes, one short of the fixed header.
             Bytes b = postTable(POST_VERSION_3);
             b.pop_back();
             return b;
         }(),
         SFNT_INVALID, 0},
        {"2.0 without glyph count", postTable(POST_VERSION_2), SFNT_INVALID, 0},
        {"2.0 glyph count cut", postTable(POST_VERSION_2, {0}), SFNT_INVALID, 0},
        {"glyph count past the end", postTable(POST_VERSION_2, {0, 3, 0, 0, 0, 1}), SFNT_INVALID, 0},
        {"glyph count huge", postTable(POST_VERSION_2, {0xFF, 0xFF, 0, 1}), SFNT_INVALID, 0},
        {"index past the names", postTable(POST_VERSION_2, namesPart({0, 259}, {"a"})), SFNT_INVALID, 0},
        {"index past an empty pool", postTable(POST_VERSION_2, namesPart({258}, {})), SFNT_INVALID, 0},
        {"used name runs past the end",
         [] {
             // Glyph 1 uses index 259, the string "cdef", which has lost its last byte. A name in
             // use must be complete, so the table is refused.
             Bytes b = postTable(POST_VERSION_2, namesPart({258, 259}, {"ab", "cdef"}));
             b.pop_back();
             return b;
         }(),
         SFNT_INVALID, 0},
        {"unused name runs past the end",
         [] {
             // The same cut, but no glyph refers to "cdef". The damaged string is dropped and the
             // table accepted with "ab" as its only name.
             Bytes b = postTable(POST_VERSION_2, namesPart({258}, {"ab", "cdef"}));
             b.pop_back();
             return b;
         }(),
         0, 1},
        {"length byte alone at the end",
         [] {
             // This length byte announces five characters and none follow. Nothing uses the
             // string, so it is ignored as well.
             Bytes b = postTable(POST_VERSION_2, namesPart({258}, {"ab"}));
             b.push_back(5);
             return b;
         }(),
         0, 1},
    };
    for (const auto &c : cases) {
        SfntStatus rc;
        Post t = decode(c.bytes, &rc);
        EXPECT_EQ(rc, c.status) << c.name;
        if (t) {
            EXPECT_EQ(t->glyphNames.nameCount, uint32_t(c.names)) << c.name;
        }
    }
    PostTable *none = nullptr;
    EXPECT_EQ(SfntExtIntPost(nullptr, 0, nullptr), SFNT_INVALID);
    EXPECT_EQ(SfntIntExtPost(nullptr, nullptr, nullptr), SFNT_INVALID);
    // A made-up non-null address shows that the failing encoder resets the output. It is never
    // dereferenced.
    uint8_t *data = reinterpret_cast<uint8_t *>(1);
    uint32_t length = 1;
    EXPECT_EQ(SfntIntExtPost(none, &data, &length), SFNT_INVALID);
    EXPECT_EQ(data, nullptr);
    // Freeing must accept both a pointer variable that holds null and a null address.
    SfntFreePost(&none);
    SfntFreePost(nullptr);
}

TEST(PostCodec, ANameTooLongForItsLengthByteIsNeverWritten)
{
    Post t = decode(postTable(POST_VERSION_2, namesPart({0, 258}, {"short"})));
    ASSERT_TRUE(t);
    PostGlyphNames *names = PostGlyphNameData(t.get());
    // One length byte holds at most 255, so these two strings sit on either side of the limit.
    const std::string longest(255, 'n'), tooLong(256, 'n');
    // Entering it is refused and leaves the glyph's name.
    EXPECT_EQ(PostSetGlyphName(names, 1, 258, tooLong.c_str()), SFNT_INVALID);
    EXPECT_EQ(PostAppendName(names, tooLong.c_str()), SFNT_INVALID);
    EXPECT_STREQ(PostGlyphNameOf(names, 1), "short");
    EXPECT_EQ(names->nameCount, 1u);
    EXPECT_EQ(PostSetGlyphName(names, 1, 258, longest.c_str()), 0);
    EXPECT_EQ(PostGlyphNameOf(names, 1), longest);
    Post back = decode(encode(t.get()));
    ASSERT_TRUE(back);
    EXPECT_EQ(PostGlyphNameOf(PostGlyphNameData(back.get()), 1), longest);

    // A record that holds one anyway does not encode.
    free(names->names[0]);
    // The list releases its strings with the C free, so the replacement has to come from malloc,
    // as strdup's does.
    names->names[0] = strdup(tooLong.c_str());
    SfntStatus rc;
    encode(t.get(), &rc);
    EXPECT_EQ(rc, SFNT_INVALID);
    // Packed for the clipboard it is cut to what the length byte holds.
    names->glyphNameIndex[1] = 258;
    // One length byte plus 255 characters; the 256th is cut off.
    EXPECT_EQ(PostNamesSize(names, 1, 1), 256u);
    Bytes packed(256);
    PostNamesPack(names, 1, 1, packed.data(), uint32_t(packed.size()));
    EXPECT_EQ(packed[0], 255);
    EXPECT_EQ(PostUnpackName(0, packed.data(), uint32_t(packed.size())), longest);
}

TEST(PostCodec, EveryFailedAllocationIsReportedAndLeavesNothingBehind)
{
    const Bytes v2 = postTable(POST_VERSION_2, namesPart({0, 258, 259, 3}, {"alpha", "beta"}));
    const Bytes v1 = postTable(POST_VERSION_1, {1, 2, 3});
    for (const Bytes *bytes : {&v2, &v1}) {
        bool succeeded = false;
        // The limit rises by one per round, moving the failure to a later allocation until both
        // calls get through. The bound of 12 keeps the loop finite should that never happen.
        for (int n = 0; n < 12 && !succeeded; ++n) {
            zovSetAllocFailAfter(n);
            PostTable *t = nullptr;
            const SfntStatus rc = SfntExtIntPost(bytes->data(), uint32_t(bytes->size()), &t);
            uint8_t *data = nullptr;
            uint32_t length = 0;
            // Without a table there is nothing to encode. The 0 used then does not count as
            // success, because rc must be 0 as well.
            const SfntStatus rcEncode = t ? SfntIntExtPost(t, &data, &length) : SfntStatus(0);
            // Ends the simulated failures before the checks and the next round.
            zovSetAllocFailAfter(-1);
            EXPECT_TRUE(rc == 0 || rc == SFNT_NO_MEMORY) << n;
            EXPECT_TRUE(rcEncode == 0 || rcEncode == SFNT_NO_MEMORY) << n;
            // An error and a null table must go together: neither a table with an error nor a
            // success without a table is allowed.
            EXPECT_EQ(rc != 0, t == nullptr) << n;
            succeeded = rc == 0 && rcEncode == 0;
            if (succeeded) {
                EXPECT_EQ(Bytes(data, data + length), *bytes);
            }
            free(data);
            SfntFreePost(&t);
        }
        // Without this check a codec that failed in every round would pass.
        EXPECT_TRUE(succeeded);
    }
}

// Every real font's 'post' table decodes and encodes to the same bytes, and
// its glyph names are FreeType's.
class RealPost : public ::testing::TestWithParam<std::string>
{
};

TEST_P(RealPost, NamesAreFreeTypesAndTheTableRoundTrips)
{
    const std::string &path = GetParam();
    Bytes post;
    ASSERT_TRUE(tableBytes(readFile(path), tagPost, &post)) << path;
    SfntStatus rc;
    Post t = decode(post, &rc);
    ASSERT_EQ(rc, 0) << path;
    EXPECT_EQ(encode(t.get()), post) << path;

    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0) << path;
    // CFF fonts take their names from the CFF data.
    Bytes cffTable;
    // The tag is "CFF" padded with a blank (0x20). Only the presence of the table matters here;
    // its bytes are not used.
    const bool cff = tableBytes(readFile(path), 0x43464620, &cffTable);
    const PostGlyphNames *names = PostGlyphNameData(t.get());
    if (!cff) {
        // A TrueType font has names exactly when its table carries them.
        EXPECT_EQ(bool(FT_HAS_GLYPH_NAMES(face)), PostVersion(t.get()) != POST_VERSION_3) << path;
    }
    // Of the versions seen here only 2.0 decodes to a list of names, so other tables are covered
    // by the round trip alone.
    if (PostVersion(t.get()) == POST_VERSION_2 && FT_HAS_GLYPH_NAMES(face) && !cff) {
        EXPECT_EQ(PostGlyphCount(names), face->num_glyphs) << path;
        int differing = 0;
        for (int g = 0; g < face->num_glyphs; ++g) {
            // Holds the longest name a length byte allows, 255 characters, and the terminating
            // zero.
            char ft[256] = {};
            ASSERT_EQ(FT_Get_Glyph_Name(face, FT_UInt(g), ft, sizeof ft), 0);
            const char *ours = PostGlyphNameOf(names, g);
            if (!ours || strcmp(ours, ft) != 0) {
                EXPECT_LT(++differing, 5) << path << " glyph " << g << ": " << (ours ? ours : "null") << " vs " << ft;
            }
        }
        // A single difference fails here, although the check inside the loop only trips from the
        // fifth on.
        EXPECT_EQ(differing, 0) << path;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

INSTANTIATE_TEST_SUITE_P(RealFonts, RealPost, ::testing::ValuesIn(realFonts()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             // Without a slash rfind returns npos, and npos + 1 is 0, so the whole
                             // string is kept.
                             std::string name = info.param.substr(info.param.rfind('/') + 1);
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique, so "A-B.ttf" becomes "A_B_ttf". The
                             // cast keeps isalnum from getting a negative value.
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(PostNames, LookupReturnsTheIndexOfAGlyphOrNothing)
{
    Post t = decode(postTable(POST_VERSION_2, namesPart({0, 3, 258}, {"foo"})));
    const PostGlyphNames *names = PostGlyphNameData(t.get());
    EXPECT_EQ(PostGlyphCount(names), 3);
    EXPECT_EQ(PostGlyphCount(nullptr), 0);
    const struct {
        int glyph;
        int index;
        const char *name;
    } cases[] = {{0, 0, ".notdef"}, {1, 3, "space"}, {2, 258, "foo"}, {-1, -1, nullptr}, {3, -1, nullptr}};
    for (const auto &c : cases) {
        EXPECT_EQ(PostGlyphNameIndex(names, c.glyph), c.index) << c.glyph;
        const char *n = PostGlyphNameOf(names, c.glyph);
        // A null name and an expected null both become an empty string, since std::string cannot
        // hold null.
        EXPECT_EQ(n ? std::string(n) : "", c.name ? std::string(c.name) : "") << c.glyph;
    }
    // PostGlyphName takes a name index, not a glyph number. 257 is the last standard name, 258
    // would be "foo", and 259 lies past the pool and gives the default. Standard names resolve
    // even without a list.
    EXPECT_STREQ(PostGlyphName(names, -1, "dflt"), "dflt");
    EXPECT_STREQ(PostGlyphName(names, 257, "dflt"), "dcroat");
    EXPECT_STREQ(PostGlyphName(names, 259, "dflt"), "dflt");
    EXPECT_STREQ(PostGlyphName(nullptr, 3, "dflt"), "space");
    EXPECT_EQ(PostGlyphNameIndex(nullptr, 0), -1);
}

TEST(PostNames, NamingAGlyphReusesStandardAndPooledNames)
{
    // Ten glyphs: .notdef, then custom "bar" on glyph 9.
    Post t = decode(postTable(POST_VERSION_2, namesPart({0, 0, 0, 0, 0, 0, 0, 0, 0, 258}, {"bar"})));
    PostGlyphNames *names = PostGlyphNameData(t.get());
    // The steps build on each other, so their order matters. "space" has standard number 3: glyph
    // 3 gets index 3, while glyph 4 needs a pool entry, 258 + 1 = 259, which glyph 8 shares in the
    // last step. Renaming glyph 2 from "uni000D" leaves that string in the pool, so the count
    // stays 5. ".notdef" gives index 0 at any glyph.
    const struct {
        int glyph;
        const char *name;
        int index; // the glyph's index afterwards
        uint32_t customNames;
    } steps[] = {
        {3, "space", 3, 1},                // the standard name at its own number
        {4, "space", 259, 2},              // elsewhere it is a custom name
        {5, "foo", 260, 3},
        {6, "foo", 260, 3},                // pooled, one name for both
        {7, "bar", 258, 3},
        {1, ".null", 1, 3},                // standard names map only when exact
        {1, "uni0000", 261, 4},
        {2, "uni000D", 262, 5},
        {2, "nonmarkingreturn", 2, 5},
        {8, ".notdef", 0, 5},
        {8, "space", 259, 5},
    };
    for (const auto &s : steps) {
        EXPECT_EQ(PostSetGlyphName(names, s.glyph, PostGlyphNameIndex(names, s.glyph), s.name), 0) << s.name;
        EXPECT_EQ(PostGlyphNameIndex(names, s.glyph), s.index) << s.glyph << " " << s.name;
        EXPECT_STREQ(PostGlyphNameOf(names, s.glyph), s.name);
        EXPECT_EQ(names->nameCount, s.customNames) << s.name;
    }
    // Without a name the glyph takes the index when it names something.
    const struct {
        int index;
        int result;
    } byIndex[] = {{3, 3}, {260, 260}, {263, 0}, {-1, 0}, {70000, 0}};
    // With five pooled names the last valid index is 262, so 263 falls back to 0, as do the
    // negative and the oversized index.
    for (const auto &c : byIndex) {
        EXPECT_EQ(PostSetGlyphName(names, 8, c.index, nullptr), 0);
        EXPECT_EQ(PostGlyphNameIndex(names, 8), c.result) << c.index;
    }
    // The list has glyphs 0 to 9, and naming a glyph does not extend it.
    EXPECT_EQ(PostSetGlyphName(names, 10, 0, "x"), SFNT_INVALID);
    EXPECT_EQ(PostSetGlyphName(nullptr, 0, 0, "x"), SFNT_INVALID);
    EXPECT_EQ(PostFindOrAddName(names, nullptr, 3, true), 0);
    // With false as the last argument the function only searches, and -1 reports that the name is
    // not there.
    EXPECT_EQ(PostFindOrAddName(names, "new", 3, false), -1);

    // A custom "uni00A0" on glyph 172 stays custom through a save and read.
    ASSERT_EQ(PostInsertGlyphs(names, 10, 170), 0);
    ASSERT_EQ(PostSetGlyphName(names, 172, 0, "uni00A0"), 0);
    // Standard number 172 is "nonbreakingspace". Mapping "uni00A0" to it would change the glyph's
    // name after saving.
    EXPECT_GE(PostGlyphNameIndex(names, 172), 258);
    Post back = decode(encode(t.get()));
    ASSERT_TRUE(back);
    EXPECT_EQ(namesOf(PostGlyphNameData(back.get())), namesOf(names));
}

TEST(PostNames, NoIndexIsHandedOutPastTheLast)
{
    NamesHolder h;
    ASSERT_EQ(PostInsertGlyphs(&h.names, 0, 2), 0);
    // Fills indices 258 to 65535, the last value a 16-bit index can hold, which makes room for
    // 65278 names.
    for (uint32_t k = 0; k < POST_MAX_CUSTOM_NAMES; ++k)
        ASSERT_EQ(PostAppendName(&h.names, ("n" + std::to_string(k)).c_str()), 0);
    EXPECT_EQ(PostAppendName(&h.names, "one too many"), SFNT_INVALID);
    EXPECT_EQ(PostSetGlyphName(&h.names, 1, 0, "one too many"), SFNT_INVALID);
    EXPECT_EQ(PostGlyphNameIndex(&h.names, 1), 0);
    // A full pool still serves names it already holds, because the search comes before any attempt
    // to append. The last entry is 258 + 65277 = 65535.
    EXPECT_EQ(PostSetGlyphName(&h.names, 1, 0, ("n" + std::to_string(POST_MAX_CUSTOM_NAMES - 1)).c_str()), 0);
    EXPECT_EQ(PostGlyphNameIndex(&h.names, 1), 65535);
}

TEST(PostNames, InsertingAndRemovingSlotsKeepsTheOtherNames)
{
    Post t = decode(postTable(POST_VERSION_2, namesPart({3, 4, 5}, {})));
    PostGlyphNames *names = PostGlyphNameData(t.get());
    ASSERT_EQ(PostInsertGlyphs(names, 1, 2), 0);
    EXPECT_EQ(namesOf(names), (std::vector<std::string>{"space", ".notdef", ".notdef", "exclam", "quotedbl"}));
    ASSERT_EQ(PostInsertGlyphs(names, 99, 1), 0); // beyond the end appends
    EXPECT_EQ(PostGlyphCount(names), 6);
    // A negative count removes slots starting at the position, here the two ".notdef" entries
    // added above.
    ASSERT_EQ(PostInsertGlyphs(names, 1, -2), 0);
    EXPECT_EQ(namesOf(names), (std::vector<std::string>{"space", "exclam", "quotedbl", ".notdef"}));
    const struct {
        int position;
        int count;
        SfntStatus status;
    } refused[] = {{0, 65535 - 4 + 1, SFNT_INVALID}, {2, -3, SFNT_INVALID}, {4, -1, SFNT_INVALID},
                   {-1, 1, SFNT_INVALID}};
    // The list has four glyphs. The first case would make 65536 of them, the next two remove more
    // than exist from their position on, and the last starts before the list. A refused call must
    // change nothing.
    for (const auto &c : refused) {
        EXPECT_EQ(PostInsertGlyphs(names, c.position, c.count), c.status) << c.position << " " << c.count;
        EXPECT_EQ(PostGlyphCount(names), 4);
    }
    // Exactly 65535 glyphs are still allowed, the most a 16-bit count can state.
    EXPECT_EQ(PostInsertGlyphs(names, 0, 65535 - 4), 0);
    EXPECT_EQ(PostGlyphCount(names), 65535);
    EXPECT_EQ(PostInsertGlyphs(names, 0, 1), SFNT_INVALID);
    EXPECT_EQ(PostGlyphCount(names), 65535);
    EXPECT_EQ(PostInsertGlyphs(nullptr, 0, 1), SFNT_INVALID);
}

TEST(PostNames, CompactingDropsUnusedNamesAndRenumbers)
{
    const struct {
        const char *name;
        std::vector<uint16_t> indices;
        std::vector<std::string> pool;
        std::vector<uint16_t> after;
        std::vector<std::string> poolAfter;
    } cases[] = {
        {"only the third used", {0, 260}, {"a", "b", "c"}, {0, 258}, {"c"}},
        {"none used", {0, 3}, {"a", "b"}, {0, 3}, {}},
        {"custom .notdef and standard at its number", {258, 259, 0, 0, 259, 260}, {".notdef", "exclam", "z"},
         {0, 258, 0, 0, 4, 259}, {"exclam", "z"}},
        {"lookalikes of standard names stay custom", {0, 258, 259}, {"uni0000", "uni000D"}, {0, 258, 259},
         {"uni0000", "uni000D"}},
        {"indices past the names cleared", {0, 258, 600}, {"a"}, {0, 258, 0}, {"a"}},
    };
    // In the third case "exclam" has standard number 4. Glyph 4 therefore switches to index 4,
    // while glyph 1 keeps it as a custom name. The custom ".notdef" becomes index 0 and leaves the
    // pool, so "exclam" and "z" move up to 258 and 259.
    for (const auto &c : cases) {
        NamesHolder h;
        // Built in memory: a decoder would refuse an index past the names.
        ASSERT_EQ(PostInsertGlyphs(&h.names, 0, int(c.indices.size())), 0);
        for (const std::string &s : c.pool)
            ASSERT_EQ(PostAppendName(&h.names, s.c_str()), 0);
        for (size_t i = 0; i < c.indices.size(); ++i)
            h.names.glyphNameIndex[i] = c.indices[i];
        ASSERT_EQ(PostCompactNames(&h.names), 0) << c.name;
        EXPECT_EQ(std::vector<uint16_t>(h.names.glyphNameIndex, h.names.glyphNameIndex + h.names.numGlyphs), c.after)
            << c.name;
        std::vector<std::string> pool(h.names.names, h.names.names + h.names.nameCount);
        EXPECT_EQ(pool, c.poolAfter) << c.name;
    }
    EXPECT_EQ(PostCompactNames(nullptr), SFNT_INVALID);
}

TEST(PostNames, FillingFromAListPoolsTheCustomNames)
{
    NamesHolder h;
    ASSERT_EQ(PostInsertGlyphs(&h.names, 0, 8), 0);
    // A value of its own shows that filling leaves glyph 0 alone: it stays 5 and "ignored" never
    // enters the pool.
    h.names.glyphNameIndex[0] = 5;
    const char *list[] = {"ignored", "uni0000", "nonmarkingreturn", "space", "alpha", "alpha", ".notdef", "space"};
    ASSERT_EQ(PostSetNamesFromList(&h.names, list, 7), 0); // glyph 7 is past the list
    // "alpha" appears twice but is pooled once, so both glyphs get 259. Glyph 7 keeps 0 although
    // the array has an eighth entry, because the count passed is 7.
    EXPECT_EQ(std::vector<uint16_t>(h.names.glyphNameIndex, h.names.glyphNameIndex + 8),
              (std::vector<uint16_t>{5, 258, 2, 3, 259, 259, 0, 0}));
    EXPECT_EQ(namesOf(&h.names), (std::vector<std::string>{"quotedbl", "uni0000", "nonmarkingreturn", "space", "alpha",
                                                           "alpha", ".notdef", ".notdef"}));
    // It expects a list without custom names.
    EXPECT_EQ(PostSetNamesFromList(&h.names, list, 7), SFNT_INVALID);
}

TEST(PostNames, FillingRefusesNamesThatDoNotFitAndKeepsTheRest)
{
    NamesHolder h;
    ASSERT_EQ(PostInsertGlyphs(&h.names, 0, 65535), 0);
    std::vector<std::string> storage(65535);
    std::vector<const char *> list(65535);
    for (int i = 0; i < 65535; ++i) {
        storage[i] = "g" + std::to_string(i);
        list[i] = storage[i].c_str();
    }
    storage[10] = std::string(256, 'L');
    // Assigning to storage[10] can move its characters, so the pointer taken in the loop has to be
    // fetched again.
    list[10] = storage[10].c_str();
    // The error is reported, yet everything that fits has been entered: one bad name or a full
    // pool does not undo the others.
    EXPECT_EQ(PostSetNamesFromList(&h.names, list.data(), 65535), SFNT_INVALID);
    EXPECT_EQ(h.names.nameCount, POST_MAX_CUSTOM_NAMES);
    EXPECT_EQ(PostGlyphNameIndex(&h.names, 10), 0);
    EXPECT_STREQ(PostGlyphNameOf(&h.names, 11), "g11");
    // Glyphs 1 to 65279 but 10 got the 65278 indices; the rest stay 0.
    EXPECT_STREQ(PostGlyphNameOf(&h.names, 65279), "g65279");
    EXPECT_EQ(PostGlyphNameIndex(&h.names, 65279), 65535);
    EXPECT_EQ(PostGlyphNameIndex(&h.names, 65280), 0);
    EXPECT_EQ(PostGlyphNameIndex(&h.names, 65534), 0);
}

TEST(PostNames, PackedNamesInsertAsTheSameNames)
{
    Post t = decode(postTable(POST_VERSION_2, namesPart({0, 3, 258, 259, 4}, {"alpha", "beta"})));
    const PostGlyphNames *names = PostGlyphNameData(t.get());
    const struct {
        int first, last;
        uint32_t size;
    } sizes[] = {{1, 3, 3 + 5 + 5 + 4}, {-1, 3, 0}, {3, 1, 0}, {4, 6, 3 + 6}};
    // Each glyph takes a length byte plus its name. Glyphs 1 to 3 need 3 + 5 + 5 + 4 = 17 bytes.
    // In the range 4 to 6 only glyph 4 exists, and the other two still take one byte each. A
    // negative or reversed range has size 0.
    for (const auto &c : sizes)
        EXPECT_EQ(PostNamesSize(names, c.first, c.last), c.size) << c.first << "-" << c.last;

    Bytes packed(PostNamesSize(names, 1, 3));
    PostNamesPack(names, 1, 3, packed.data(), uint32_t(packed.size()));
    EXPECT_STREQ(PostUnpackName(0, packed.data(), uint32_t(packed.size())), "space");
    EXPECT_STREQ(PostUnpackName(2, packed.data(), uint32_t(packed.size())), "beta");
    EXPECT_EQ(PostUnpackName(3, packed.data(), uint32_t(packed.size())), nullptr);
    // A cut buffer gives the cut string, then nothing.
    EXPECT_STREQ(PostUnpackName(1, packed.data(), 9), "al");
    EXPECT_EQ(PostUnpackName(2, packed.data(), 9), nullptr);

    Post other = decode(postTable(POST_VERSION_2, namesPart({0, 258}, {"beta"})));
    PostGlyphNames *target = PostGlyphNameData(other.get());
    ASSERT_EQ(PostInsertGlyphNames(target, 1, 3, packed.data(), uint32_t(packed.size())), 0);
    EXPECT_EQ(namesOf(target), (std::vector<std::string>{".notdef", "space", "alpha", "beta", "beta"}));
    // "space" is standard only at glyph 3: here it is pooled.
    EXPECT_EQ(target->nameCount, 3u);
    // More slots than packed names: the rest are .notdef; a position past the
    // end appends.
    ASSERT_EQ(PostInsertGlyphNames(target, 100, 2, packed.data(), 6), 0);
    // Six bytes hold just "space", so the second new slot has no packed name.
    EXPECT_EQ(namesOf(target), (std::vector<std::string>{".notdef", "space", "alpha", "beta", "beta", "space",
                                                         ".notdef"}));
    // A packed range that runs into glyphs without names ends in zero bytes.
    Bytes tail(PostNamesSize(names, 4, 6), 0xAA);
    // The buffer was filled with 0xAA so that a byte the packing leaves unwritten would show up in
    // the comparison.
    PostNamesPack(names, 4, 6, tail.data(), uint32_t(tail.size()));
    EXPECT_EQ(tail, (Bytes{6, 'e', 'x', 'c', 'l', 'a', 'm', 0, 0}));
}
