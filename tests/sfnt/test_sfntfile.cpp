/*
 * Exercises reading, editing and writing of sfnt font files by running the library on real and
 * hand-built fonts and comparing the results with an independent parser. The usual path is that
 * buildFont or a real file supplies bytes, writeBytes puts them in a TempDir, Font reads them,
 * SfntWrite produces a second file, and RawFont with expectWrittenLayout judges it. RawFont and
 * wordSum repeat the parsing and checksum work on their own, so an error in the library is not
 * confirmed by itself. Font closes its handle and TempDir deletes its folder on destruction, so an
 * assertion that returns early still cleans up. The tests with injected failures set process-wide
 * hooks, which must be turned off again before other library calls.
 */
#include "realfonts.h"
#include <gtest/gtest.h>

#include "sfntbytes.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "zovalloc.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

uint32_t tag(const char *s) { return SfntStringToTag(s); }

std::string tagName(uint32_t t)
{
    // Four tag characters and the terminator. The returned std::string is built before the buffer
    // goes out of scope.
    char buf[5];
    return SfntTagToString(t, buf);
}

Bytes readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    Bytes b;
    std::error_code ec;
    b.resize(size_t(fs::file_size(path, ec)));
    // A short read sets the stream's fail state, so partial contents come back as an empty vector
    // and cannot be mistaken for a file.
    if (ec || !in.read(reinterpret_cast<char *>(b.data()), std::streamsize(b.size())))
        b.clear();
    return b;
}

// Truncates what was there, so a test loop can reuse one file name for cases of different sizes.
void writeBytes(const std::string &path, const Bytes &b)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
}

// Sum of big-endian words, the last one zero-padded.
uint32_t wordSum(const uint8_t *p, size_t n)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        sum += (uint32_t(p[i]) << 24) | (uint32_t(p[i + 1]) << 16) | (uint32_t(p[i + 2]) << 8) | p[i + 3];
    // Runs at most once, for the 1 to 3 bytes left over. For {1, 2, 3, 4, 5} the first loop adds
    // 0x01020304 and this one 0x05000000, giving 0x06020304. The sum wraps modulo 2^32, as sfnt
    // checksums do.
    for (; i < n; i += 4) {
        uint32_t w = 0;
        for (size_t k = 0; k < 4; ++k)
            w = (w << 8) | (i + k < n ? p[i + k] : 0);
        sum += w;
    }
    return sum;
}

// Owns a fresh directory and everything put into it. If creation fails, path stays empty and the
// destructor removes nothing, which is why some tests assert on path first. A copy would delete
// the same directory twice, so instances stay local to a test.
struct TempDir {
    std::string path;
    TempDir()
    {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a string literal.
        char tmpl[] = "/tmp/kyv-sfnt-XXXXXX";
        if (mkdtemp(tmpl))
            path = tmpl;
    }
    ~TempDir()
    {
        // The error_code overload keeps remove_all from throwing file system errors out of a
        // destructor.
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
    std::string file(const std::string &name) const { return path + "/" + name; }
    // Lists the bare names in sorted order, because directory iteration has no defined order.
    // Tests compare the whole list, so a temporary file left behind by a write also fails them.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (auto &e : fs::directory_iterator(path))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Closes whatever it holds, so a failed assertion leaks nothing.
struct Font {
    SfntFont *f = nullptr;
    ~Font() { SfntClose(&f); }
    // Closes the previous handle first, so one Font can be read into repeatedly without losing a
    // handle.
    SfntStatus read(const std::string &path) { SfntClose(&f); return SfntRead(&f, path.c_str()); }
    // Returns a copy of the table's length bytes without the padding, so it stays valid when the
    // directory changes. A missing table gives an empty result, the same as a table of length
    // zero.
    Bytes table(uint32_t t)
    {
        SfntTableEntry *e = nullptr;
        if (!SfntFindTable(f, t, &e))
            return {};
        return Bytes(e->data, e->data + e->length);
    }
};

// One 16-byte directory record, its fields in file order.
struct Record {
    uint32_t tag, checkSum, offset, length;
};

// The test's own reading of a font file, independent of the library.
struct RawFont {
    Bytes bytes;
    uint32_t version = 0;
    uint16_t numTables = 0, searchRange = 0, entrySelector = 0, rangeShift = 0;
    std::vector<Record> records;

    // Expects a complete directory: 12 header bytes followed by numTables records. Records are
    // kept in file order with duplicates included, so tests can see exactly what was written.
    explicit RawFont(Bytes b) : bytes(std::move(b))
    {
        version = be32(bytes, 0);
        numTables = be16(bytes, 4);
        searchRange = be16(bytes, 6);
        entrySelector = be16(bytes, 8);
        rangeShift = be16(bytes, 10);
        for (size_t i = 0; i < numTables; ++i) {
            // Records follow the 12-byte header at 16 bytes each, so record 2 starts at 12 + 32 =
            // 44.
            size_t at = 12 + 16 * i;
            records.push_back({be32(bytes, at), be32(bytes, at + 4), be32(bytes, at + 8), be32(bytes, at + 12)});
        }
    }
    // A linear search that also works on unsorted directories and returns the first of several
    // equal tags. The pointer leads into records and is good only while that vector is unchanged.
    const Record *find(uint32_t t) const
    {
        for (auto &r : records)
            if (r.tag == t)
                return &r;
        return nullptr;
    }
    // The tag must be present, since the index comes from subtracting pointers and a null result
    // of find has no index.
    size_t recordIndex(uint32_t t) const { return size_t(find(t) - records.data()); }
    Bytes table(uint32_t t) const
    {
        const Record *r = find(t);
        if (!r)
            return {};
        return Bytes(bytes.begin() + r->offset, bytes.begin() + r->offset + r->length);
    }
    size_t dataEnd() const
    {
        size_t end = 12 + 16 * size_t(numTables);
        for (auto &r : records)
            end = std::max(end, size_t(r.offset) + r.length);
        return end;
    }
};

// A font file holding the tables in the given order; search fields are left 0.
Bytes buildFont(const std::vector<std::pair<uint32_t, Bytes>> &tables)
{
    // The directory's space is reserved before any table is appended; with three tables the first
    // one starts at 12 + 48 = 60.
    size_t offset = 12 + 16 * tables.size();
    Bytes out(offset);
    put32(out, 0, 0x00010000);
    put16(out, 4, uint16_t(tables.size()));
    for (size_t i = 0; i < tables.size(); ++i) {
        const Bytes &t = tables[i].second;
        size_t at = 12 + 16 * i;
        put32(out, at, tables[i].first);
        put32(out, at + 4, wordSum(t.data(), t.size()));
        // The current size is this table's offset, so it has to be stored before the insert below
        // makes the file longer.
        put32(out, at + 8, uint32_t(out.size()));
        put32(out, at + 12, uint32_t(t.size()));
        out.insert(out.end(), t.begin(), t.end());
        // Zero bytes bring the next table to a multiple of 4; a 5-byte table gets 3 of them.
        out.resize(out.size() + (padded(uint32_t(t.size())) - t.size()));
    }
    return out;
}

// Builds a head table with its version, its magic number at 12 and the low half of the modified
// date at 32. A field is set only if it fits, so a size of 35 gives a table one byte too short for
// the date. Bytes 8 to 11, the checksum adjustment, stay zero. The size must be at least 4.
Bytes headTable(uint32_t modified, size_t size = 54)
{
    Bytes b(size);
    put32(b, 0, 0x00010000);
    if (size >= 16)
        put32(b, 12, 0x5F0F3CF5);
    if (size >= 36)
        put32(b, 32, modified);
    return b;
}

// The metrics count is the table's last field, at bytes 34 and 35, so a size of 35 cuts it in half
// and the field is left unset.
Bytes hheaTable(uint16_t hmetrics, size_t size = 36)
{
    Bytes b(size);
    put32(b, 0, 0x00010000);
    if (size >= 36)
        put16(b, 34, hmetrics);
    return b;
}

// Version 0.5 of maxp has just the version and the glyph count, 6 bytes in all. A size of 5 leaves
// the count incomplete.
Bytes maxpTable(uint16_t glyphs, size_t size = 6)
{
    Bytes b(size);
    put32(b, 0, 0x00005000);
    if (size >= 6)
        put16(b, 4, glyphs);
    return b;
}

// head, hhea and maxp, sorted, with the given extras merged in tag order.
Bytes minimalFont(std::vector<std::pair<uint32_t, Bytes>> extra = {})
{
    extra.push_back({tag("head"), headTable(0x12345678)});
    extra.push_back({tag("hhea"), hheaTable(7)});
    extra.push_back({tag("maxp"), maxpTable(9)});
    // Tags compare as numbers, so upper-case letters and small numeric tags come before lower-case
    // ones.
    std::sort(extra.begin(), extra.end(), [](auto &a, auto &b) { return a.first < b.first; });
    return buildFont(extra);
}


// Tests that need one real font as raw material take this one, so it has to be installed on the
// machine.
const char *kSmallFont = "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";

// Lets FreeType judge the file as a second opinion. It returns -1 when the font does not open, so
// a caller has to check for a positive count before comparing two results, or two failures would
// look equal.
long freetypeGlyphs(FT_Library lib, const std::string &path)
{
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0)
        return -1;
    long n = face->num_glyphs;
    FT_Done_Face(face);
    return n;
}

// Wraps the text in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'.
std::string shellQuoted(const std::string &s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Acceptance is an exit status of 0; the tool's output is discarded.
bool otsAccepts(const std::string &tool, const std::string &font)
{
    std::string cmd = shellQuoted(tool) + " " + shellQuoted(font) + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::string findOnPath(const char *name)
{
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    // The comparison includes the end, so an empty last element is also visited. With an empty
    // PATH the loop runs once, skips the empty element and stops when start becomes 1.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        // Empty elements are skipped, since they would otherwise turn into a candidate in the root
        // directory.
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// Derives the three fields from the table count: p is the largest power of two not above n. For 17
// tables p is 16, giving a search range of 256, a selector of 4 and a shift of 272 - 256 = 16. The
// casts wrap as the 16-bit fields do. The count must not be 0.
void expectSearchFields(const RawFont &raw)
{
    uint32_t n = raw.numTables;
    uint32_t p = std::bit_floor(n);
    EXPECT_EQ(raw.searchRange, uint16_t(16 * p));
    EXPECT_EQ(raw.entrySelector, std::countr_zero(p));
    EXPECT_EQ(raw.rangeShift, uint16_t(16 * n - 16 * p));
}

// The layout every written file has: tables right after the directory in
// record order, zero-padded to 4, checksums right, whole file 0xB1B0AFBA.
void expectWrittenLayout(const RawFont &out)
{
    uint32_t offset = 12 + 16 * uint32_t(out.numTables);
    for (size_t i = 0; i < out.records.size(); ++i) {
        const Record &r = out.records[i];
        SCOPED_TRACE(tagName(r.tag));
        if (i > 0) {
            // Strictly less, so two records with the same tag fail as well as a wrong order.
            EXPECT_LT(out.records[i - 1].tag, r.tag);
        }
        EXPECT_EQ(r.offset, offset);
        // Has to hold before the padding and data are read below. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        ASSERT_LE(size_t(r.offset) + padded(r.length), out.bytes.size());
        for (uint32_t k = r.length; k < padded(r.length); ++k)
            EXPECT_EQ(out.bytes[r.offset + k], 0);
        Bytes data(out.bytes.begin() + r.offset, out.bytes.begin() + r.offset + r.length);
        // The record's checksum is defined with the adjustment at bytes 8 to 11 taken as zero,
        // because that field is filled in from the sum of the whole file.
        if (r.tag == tag("head"))
            put32(data, 8, 0);
        EXPECT_EQ(r.checkSum, wordSum(data.data(), data.size()));
        offset += padded(r.length);
    }
    EXPECT_EQ(out.bytes.size(), offset);
    // The adjustment in head is chosen so that all words of the file add up to this constant. A
    // wrong byte almost anywhere, directory included, therefore shows up here.
    EXPECT_EQ(wordSum(out.bytes.data(), out.bytes.size()), 0xB1B0AFBAu);
}

// Turns both failure hooks off after each test, even one that an ASSERT ended early. Otherwise a
// limit still armed would make unrelated later tests fail.
struct SfntFileHooks : ::testing::Test {
    void TearDown() override
    {
        zovSetAllocFailAfter(-1);
        SfntSetWriteFailAfter(-1);
    }
};

} // namespace

TEST(SfntFile, RealFontsRoundTrip)
{
    const std::vector<std::string> fonts = realFonts();
    // Guards against passing on a machine with few or no fonts, where the loop would check next to
    // nothing.
    ASSERT_GE(fonts.size(), 30u);
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);

    for (const std::string &path : fonts) {
        SCOPED_TRACE(path);
        const RawFont in(readBytes(path));
        Font font;
        ASSERT_EQ(font.read(path), SFNT_OK);
        // A copy, so the comparisons after the write use the values as they were read.
        const SfntFontInfo info = *font.f->info;
        EXPECT_EQ(info.numGlyphs, be16(in.table(tag("maxp")), 4));
        const std::string outPath = dir.file(fs::path(path).filename().string());
        ASSERT_EQ(SfntWrite(font.f, outPath.c_str()), SFNT_OK);

        // The writer reserves the file's blocks up front; a wrong size would
        // leave reserved space past the end for good.
        struct stat st{};
        ASSERT_EQ(stat(outPath.c_str(), &st), 0);
        // st_blocks counts units of 512 bytes whatever the file system's block size. The extra 64
        // KiB leaves room for rounding up to whole blocks.
        EXPECT_LE(uint64_t(st.st_blocks) * 512, uint64_t(st.st_size) + 65536);

        const RawFont out(readBytes(outPath));
        EXPECT_EQ(out.version, in.version);
        ASSERT_EQ(out.numTables, in.numTables);
        expectSearchFields(out);
        expectWrittenLayout(out);
        for (const Record &r : in.records) {
            SCOPED_TRACE(tagName(r.tag));
            Bytes expected = in.table(r.tag), got = out.table(r.tag);
            if (r.tag == tag("head")) {
                ASSERT_GE(got.size(), 32u);
                // Bytes 8 to 11 are the checksum adjustment and 28 to 31 the high half of the
                // modified date, and both are left out of the comparison. The low half of the date
                // at 32 is still compared, here and through info->modified below.
                for (size_t k : {8, 9, 10, 11, 28, 29, 30, 31})
                    expected.at(k) = got.at(k) = 0;
            }
            EXPECT_TRUE(expected == got);
        }

        Font again;
        ASSERT_EQ(again.read(outPath), SFNT_OK);
        EXPECT_EQ(again.f->info->modified, info.modified);
        EXPECT_EQ(again.f->info->numberOfHMetrics, info.numberOfHMetrics);
        EXPECT_EQ(again.f->info->numGlyphs, info.numGlyphs);

        long glyphs = freetypeGlyphs(lib, path);
        // Excludes the -1 of a font FreeType could not open, which would otherwise match a second
        // -1 on the next line.
        EXPECT_GT(glyphs, 0);
        EXPECT_EQ(freetypeGlyphs(lib, outPath), glyphs);
        // Keeps a single written font on disk at a time, whatever the number of fonts.
        fs::remove(outPath);
    }
    FT_Done_FreeType(lib);
}

// One case per font, so that no single test runs long.
class SanitizedFont : public ::testing::TestWithParam<std::string>
{
};

// Two conditions skip the test instead of failing it: the tool is absent, or it already refuses
// the original font, in which case its answer about the written one would say nothing about the
// writer.
TEST_P(SanitizedFont, SanitizerAcceptsTheWrittenFont)
{
    const std::string tool = findOnPath("ots-sanitize");
    if (tool.empty())
        GTEST_SKIP() << "ots-sanitize is not installed";
    const std::string &path = GetParam();
    if (!otsAccepts(tool, path))
        GTEST_SKIP() << "the original is not accepted either";
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    Font font;
    ASSERT_EQ(font.read(path), SFNT_OK);
    const std::string outPath = dir.file("out" + fs::path(path).extension().string());
    ASSERT_EQ(SfntWrite(font.f, outPath.c_str()), SFNT_OK);
    EXPECT_TRUE(otsAccepts(tool, outPath));
}

INSTANTIATE_TEST_SUITE_P(RealFonts, SanitizedFont, ::testing::ValuesIn(realFonts()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and needs them to be unique, so LiberationMono-Regular
                             // becomes LiberationMono_Regular. The cast matters because isalnum is
                             // undefined for negative char values.
                             std::string name = fs::path(info.param).stem().string();
                             for (char &c : name)
                                 if (!isalnum((unsigned char)c))
                                     c = '_';
                             return name;
                         });

// Source and target are the same path, so the write must not destroy table bytes it still has to
// copy. The bytes are captured beforehand for comparison, and the directory listing shows that no
// helper file stays behind.
TEST(SfntFile, WritesOverTheFileItWasReadFrom)
{
    TempDir dir;
    const std::string path = dir.file("font.ttf");
    fs::copy_file(kSmallFont, path);
    const RawFont before(readBytes(path));

    Font font;
    ASSERT_EQ(font.read(path), SFNT_OK);
    ASSERT_EQ(SfntWrite(font.f, path.c_str()), SFNT_OK);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"font.ttf"});

    const RawFont after(readBytes(path));
    expectWrittenLayout(after);
    for (const Record &r : before.records) {
        // The write patches head, so its bytes are expected to differ.
        if (r.tag != tag("head")) {
            EXPECT_TRUE(before.table(r.tag) == after.table(r.tag)) << tagName(r.tag);
        }
    }
}

TEST(SfntFile, SearchFieldsFollowTheTableCount)
{
    // The last row follows from p = 32768: 16 x 32768 is 0x80000 and wraps to 0, while 16 x 32767
    // is 0x7FFF0 and wraps to 0xFFF0.
    struct {
        uint32_t count;
        uint16_t searchRange, entrySelector, rangeShift;
    } cases[] = {
        {3, 32, 1, 16},     {9, 128, 3, 16},      {16, 256, 4, 0}, {17, 256, 4, 16},
        {4096, 0, 12, 0}, // 16 x 4096 no longer fits 16 bits
        {65535, 0, 15, 0xFFF0},
    };
    TempDir dir;
    for (auto &c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<std::pair<uint32_t, Bytes>> extra;
        // Adds empty tables whose tags are the numbers 1, 2, 3 and so on; minimalFont supplies the
        // remaining three. These tags are distinct and sort before the letters of head.
        for (uint32_t i = 1; i <= c.count - 3; ++i)
            extra.push_back({i, Bytes{}});
        writeBytes(dir.file("in"), minimalFont(extra));
        Font font;
        ASSERT_EQ(font.read(dir.file("in")), SFNT_OK);
        ASSERT_EQ(SfntWrite(font.f, dir.file("out").c_str()), SFNT_OK);
        const RawFont out(readBytes(dir.file("out")));
        EXPECT_EQ(out.numTables, c.count);
        EXPECT_EQ(out.searchRange, c.searchRange);
        EXPECT_EQ(out.entrySelector, c.entrySelector);
        EXPECT_EQ(out.rangeShift, c.rangeShift);
        // The write also stores the computed fields in the directory in memory, not just in the
        // file.
        EXPECT_EQ(font.f->directory->searchRange, c.searchRange);
        EXPECT_EQ(font.f->directory->rangeShift, c.rangeShift);
        // The table count is a 16-bit field and already at its maximum, so one more entry has to
        // be refused instead of wrapping the count to 0.
        if (c.count == 65535) {
            SfntTableEntry more{nullptr, tag("zzzz"), 0, 0, 0};
            EXPECT_EQ(SfntAddTable(font.f, &more), SFNT_INVALID);
        }
        if (c.count < 100)
            expectWrittenLayout(out);
        else
            EXPECT_EQ(wordSum(out.bytes.data(), out.bytes.size()), 0xB1B0AFBAu);
    }
}

TEST(SfntFile, OddLengthTablesArePaddedWithZeros)
{
    TempDir dir;
    writeBytes(dir.file("in"), minimalFont({{tag("abc1"), Bytes{1, 2, 3, 4, 5}}, {tag("abc2"), Bytes{6}}}));
    Font font;
    ASSERT_EQ(font.read(dir.file("in")), SFNT_OK);
    // A buffer holds the padded length, its padding zero.
    SfntTableEntry *e = nullptr;
    ASSERT_TRUE(SfntFindTable(font.f, tag("abc1"), &e));
    EXPECT_EQ(e->length, 5u);
    // Reads 3 bytes past the table's length, which is allowed because the buffer extends to the
    // padded length.
    EXPECT_EQ(Bytes(e->data, e->data + 8), (Bytes{1, 2, 3, 4, 5, 0, 0, 0}));
    ASSERT_EQ(SfntWrite(font.f, dir.file("out").c_str()), SFNT_OK);
    // The write stores the checksum in the entry as well. The pointer found earlier is still good,
    // since writing does not move the entries.
    EXPECT_EQ(e->checkSum, 0x01020304u + 0x05000000u);

    const RawFont out(readBytes(dir.file("out")));
    expectWrittenLayout(out);
    const size_t i = out.recordIndex(tag("abc1"));
    const Record &five = out.records.at(i);
    EXPECT_EQ(five.length, 5u);
    // Five bytes take up eight in the file, while the record keeps the true length of 5.
    EXPECT_EQ(out.records.at(i + 1).offset, five.offset + 8);
    EXPECT_EQ(Bytes(out.bytes.begin() + five.offset, out.bytes.begin() + five.offset + 8),
              (Bytes{1, 2, 3, 4, 5, 0, 0, 0}));
    EXPECT_EQ(out.records.at(i + 1).length, 1u);
}

TEST(SfntFile, TablesStayInTheFileImageUnlessPatchedOrPaddedWithOtherBytes)
{
    TempDir dir;
    Bytes file = minimalFont({{tag("abc1"), Bytes{1, 2, 3, 4, 5}}, {tag("abc2"), Bytes{6, 7, 8, 9}}});
    // Bytes where abc1's padding should be, as in a packed or careless file.
    const RawFont raw(file);
    // The first padding byte, right after the 5 data bytes. Changing padding leaves abc1's own
    // data untouched, so the table must still read as 1 to 5.
    const uint32_t pad = raw.find(tag("abc1"))->offset + 5;
    file[pad] = 0xEE;
    file[pad + 2] = 0xEF;
    writeBytes(dir.file("in"), file);
    Font font;
    ASSERT_EQ(font.read(dir.file("in")), SFNT_OK);
    // abc2 is 4 bytes long and needs no padding, so it can be used straight from the file image.
    // abc1 needs a copy because its padding is not zero. head, hhea and maxp are expected to have
    // their own buffers although nothing here disturbs their padding.
    const struct {
        const char *tag;
        bool fileBlock;
    } cases[] = {{"abc1", false}, {"abc2", true}, {"head", false}, {"hhea", false}, {"maxp", false}};
    for (const auto &c : cases) {
        SfntTableEntry *e = nullptr;
        ASSERT_TRUE(SfntFindTable(font.f, tag(c.tag), &e)) << c.tag;
        EXPECT_EQ(SfntIsFileBlock(font.f, e->data), c.fileBlock) << c.tag;
        for (uint64_t k = e->length; k < padded(e->length); ++k)
            EXPECT_EQ(e->data[k], 0) << c.tag << " padding byte " << k;
    }
    EXPECT_EQ(font.table(tag("abc1")), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_FALSE(SfntIsFileBlock(nullptr, font.f->image));
    EXPECT_FALSE(SfntIsFileBlock(font.f, nullptr));

    // A file block is dropped, never freed, by removal; a replacement is the
    // entry's own; the write takes the bytes of both kinds.
    SfntRemoveTable(font.f, tag("abc2"));
    // The buffer has the padded size, 4 bytes for a length of 3. After a successful add the font
    // owns it, so the test does not free it.
    SfntTableEntry replaced{static_cast<uint8_t *>(zovmalloc(4)), tag("abc3"), 0, 0, 3};
    memcpy(replaced.data, "new", 3);
    ASSERT_EQ(SfntAddTable(font.f, &replaced), SFNT_OK);
    ASSERT_EQ(SfntWrite(font.f, dir.file("out").c_str()), SFNT_OK);
    const RawFont out(readBytes(dir.file("out")));
    expectWrittenLayout(out);
    EXPECT_EQ(out.table(tag("abc1")), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(out.table(tag("abc3")), (Bytes{'n', 'e', 'w'}));
    EXPECT_EQ(out.find(tag("abc2")), nullptr);
    // The image still reads as the file did: the write patched only copies.
    EXPECT_EQ(Bytes(font.f->image, font.f->image + file.size()), file);
}

// A missing or short required table is reported, yet the handle stays usable for inspection. The
// info fields are filled in the order head, hhea, maxp and stop at the first problem: without hhea
// the date is 0x1234 but the glyph count is 0, although maxp is there. Writing such a font is
// refused.
TEST(SfntFile, MissingOrShortRequiredTablesKeepTheHandle)
{
    struct {
        const char *name;
        std::vector<std::pair<uint32_t, Bytes>> tables;
        SfntStatus readStatus;
        uint32_t modified;
        uint16_t hmetrics, glyphs;
    } cases[] = {
        {"no head", {{tag("hhea"), hheaTable(7)}, {tag("maxp"), maxpTable(9)}}, SFNT_NO_HEAD, 0, 0, 0},
        {"no hhea", {{tag("head"), headTable(0x1234)}, {tag("maxp"), maxpTable(9)}}, SFNT_NO_HHEA, 0x1234, 0, 0},
        {"no maxp", {{tag("head"), headTable(0x1234)}, {tag("hhea"), hheaTable(7)}}, SFNT_NO_MAXP, 0x1234, 7, 0},
        {"short head",
         {{tag("head"), headTable(0, 35)}, {tag("hhea"), hheaTable(7)}, {tag("maxp"), maxpTable(9)}},
         SFNT_NO_HEAD, 0, 0, 0},
        {"short hhea",
         {{tag("head"), headTable(0x1234)}, {tag("hhea"), hheaTable(0, 35)}, {tag("maxp"), maxpTable(9)}},
         SFNT_NO_HHEA, 0x1234, 0, 0},
        {"short maxp",
         {{tag("head"), headTable(0x1234)}, {tag("hhea"), hheaTable(7)}, {tag("maxp"), maxpTable(0, 5)}},
         SFNT_NO_MAXP, 0x1234, 7, 0},
        // Long enough for the info record, too short for the write's patches.
        {"head of 40 bytes",
         {{tag("head"), headTable(0x1234, 40)}, {tag("hhea"), hheaTable(7)}, {tag("maxp"), maxpTable(9)}},
         SFNT_OK, 0x1234, 7, 9},
    };
    TempDir dir;
    const Bytes old = {'o', 'l', 'd'};
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir.file("in"), buildFont(c.tables));
        Font font;
        ASSERT_EQ(font.read(dir.file("in")), c.readStatus);
        ASSERT_NE(font.f, nullptr);
        EXPECT_EQ(font.f->directory->numTables, c.tables.size());
        EXPECT_EQ(font.f->info->modified, c.modified);
        EXPECT_EQ(font.f->info->numberOfHMetrics, c.hmetrics);
        EXPECT_EQ(font.f->info->numGlyphs, c.glyphs);

        // The refusal has to come before the target is touched: no new file appears, an existing
        // one keeps its bytes, and the listing shows nothing left over.
        EXPECT_EQ(SfntWrite(font.f, dir.file("new").c_str()), SFNT_INVALID);
        EXPECT_FALSE(fs::exists(dir.file("new")));
        writeBytes(dir.file("old"), old);
        EXPECT_EQ(SfntWrite(font.f, dir.file("old").c_str()), SFNT_INVALID);
        EXPECT_EQ(readBytes(dir.file("old")), old);
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"in", "old"}));
    }
}

TEST(SfntFile, DamagedFilesAreRefused)
{
    const Bytes base = readBytes(kSmallFont);
    ASSERT_FALSE(base.empty());
    const RawFont raw(base);
    ASSERT_GT(raw.numTables, 3);
    // The table that reaches furthest into the file, and one with bytes.
    const Record *last = &raw.records[0];
    for (auto &r : raw.records)
        if (size_t(r.offset) + r.length > size_t(last->offset) + last->length)
            last = &r;
    // The cases that move record 0 to the end of the file are damage only if that table has bytes;
    // an empty table would not reach past the end.
    ASSERT_GT(raw.records[0].length, 0u);
    const size_t rec0 = 12;
    auto cut = [](size_t n) { return [n](Bytes &b) { b.resize(n); }; };
    // Only the tag in the directory changes. The names are captured by value because the returned
    // function outlives this call, while raw lives as long as the test.
    auto renameTag = [&](const char *from, const char *to) {
        return [&raw, from, to](Bytes &b) { put32(b, 12 + 16 * raw.recordIndex(tag(from)), tag(to)); };
    };
    // Overwrites the length at byte 12 of the record and leaves the table's data in place.
    auto setLength = [&](const char *t, uint32_t n) {
        return [&raw, t, n](Bytes &b) { put32(b, 12 + 16 * raw.recordIndex(tag(t)) + 12, n); };
    };
    const size_t size = base.size();
    const char text[] = "This is a plain text file that merely happens to be named like a font.\n";

    struct {
        const char *name;
        std::function<void(Bytes &)> damage;
        SfntStatus status;
        const char *renamed = nullptr;
        int tables = -1; // -1: all of the file's
    } cases[] = {
        {"empty file", cut(0), SFNT_READ_FAILED},
        {"3 bytes", cut(3), SFNT_READ_FAILED},
        {"cut inside the header", cut(11), SFNT_READ_FAILED},
        {"header without directory", cut(12), SFNT_READ_FAILED},
        {"cut inside the directory", cut(12 + 16 * size_t(raw.numTables) - 1), SFNT_READ_FAILED},
        {"cut inside a table", cut(size_t(last->offset) + last->length / 2), SFNT_READ_FAILED},
        {"last table byte missing", cut(size_t(last->offset) + last->length - 1), SFNT_READ_FAILED},
        {"offset at the end", [&](Bytes &b) { put32(b, rec0 + 8, uint32_t(size)); }, SFNT_READ_FAILED},
        {"length past the end", [&](Bytes &b) { put32(b, rec0 + 12, uint32_t(size)); }, SFNT_READ_FAILED},
        {"offset + length wraps 32 bits",
         [&](Bytes &b) {
             // In 32 bits 0xFFFFFF00 + 0x200 wraps to 0x100, which looks like a valid end inside
             // the file. The bounds check must not fall for that.
             put32(b, rec0 + 8, 0xFFFFFF00u);
             put32(b, rec0 + 12, 0x200);
         },
         SFNT_READ_FAILED},
        {"length 0xFFFFFFFF", [&](Bytes &b) { put32(b, rec0 + 12, 0xFFFFFFFFu); }, SFNT_READ_FAILED},
        {"numTables 0xFFFF", [](Bytes &b) { put16(b, 4, 0xFFFF); }, SFNT_READ_FAILED},
        {"not a font", [&](Bytes &b) { b.assign(text, text + sizeof text - 1); }, SFNT_READ_FAILED},
        {"numTables 0", [](Bytes &b) { put16(b, 4, 0); }, SFNT_NO_HEAD, nullptr, 0},
        {"no head", renameTag("head", "Head"), SFNT_NO_HEAD, "Head"},
        {"no hhea", renameTag("hhea", "Hhea"), SFNT_NO_HHEA, "Hhea"},
        {"no maxp", renameTag("maxp", "Maxp"), SFNT_NO_MAXP, "Maxp"},
        {"hhea too short", setLength("hhea", 34), SFNT_NO_HHEA},
        {"maxp too short", setLength("maxp", 5), SFNT_NO_MAXP},
        {"head too short", setLength("head", 35), SFNT_NO_HEAD},
    };
    TempDir dir;
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, so damage does not add up from case to case.
        Bytes b = base;
        c.damage(b);
        writeBytes(dir.file("bad"), b);
        Font font;
        EXPECT_EQ(font.read(dir.file("bad")), c.status);
        // The three statuses for a missing required table keep the handle. Any other failure must
        // leave it null, and there is then nothing more to inspect.
        if (SfntFailed(c.status) && c.status != SFNT_NO_HEAD && c.status != SFNT_NO_HHEA &&
            c.status != SFNT_NO_MAXP) {
            EXPECT_EQ(font.f, nullptr);
            continue;
        }
        ASSERT_NE(font.f, nullptr);
        const SfntDirectory *d = font.f->directory;
        for (uint32_t i = 1; i < d->numTables; ++i)
            EXPECT_LT(d->entries[i - 1].tag, d->entries[i].tag);
        EXPECT_EQ(d->numTables, c.tables < 0 ? raw.numTables : c.tables);
        // A renamed tag breaks the file's order; the sorted directory still finds it.
        if (c.renamed) {
            // A null result pointer is accepted when only the presence of the table matters.
            EXPECT_EQ(SfntFindTable(font.f, tag(c.renamed), nullptr), 1);
        }
    }
}

// Six records go in and five come out. Of the two head tables the one listed first in the file
// wins, which the date 0x1111 shows. OS/2 ends up first because upper-case letters have lower
// codes.
TEST(SfntFile, UnsortedDirectoryIsSortedAndDuplicatesDropped)
{
    TempDir dir;
    const Bytes firstHead = headTable(0x1111), secondHead = headTable(0x2222);
    writeBytes(dir.file("in"), buildFont({{tag("maxp"), maxpTable(9)},
                                          {tag("head"), firstHead},
                                          {tag("zzzz"), Bytes{1, 2, 3}},
                                          {tag("hhea"), hheaTable(7)},
                                          {tag("head"), secondHead},
                                          {tag("OS/2"), Bytes{4}}}));
    Font font;
    ASSERT_EQ(font.read(dir.file("in")), SFNT_OK);
    const SfntDirectory *d = font.f->directory;
    std::vector<std::string> tags;
    for (uint32_t i = 0; i < d->numTables; ++i)
        tags.push_back(tagName(d->entries[i].tag));
    EXPECT_EQ(tags, (std::vector<std::string>{"OS/2", "head", "hhea", "maxp", "zzzz"}));
    EXPECT_TRUE(font.table(tag("head")) == firstHead);
    EXPECT_EQ(font.f->info->modified, 0x1111u);
    EXPECT_EQ(font.f->info->numGlyphs, 9);
    ASSERT_EQ(SfntWrite(font.f, dir.file("out").c_str()), SFNT_OK);
    const RawFont out(readBytes(dir.file("out")));
    EXPECT_EQ(out.numTables, 5);
    expectWrittenLayout(out);
}

TEST(SfntFile, MissingFileGivesNoHandle)
{
    // Starts as a non-null value, so the check for null proves that a failed read really writes to
    // the handle.
    SfntFont *font = reinterpret_cast<SfntFont *>(0x1);
    EXPECT_EQ(SfntRead(&font, "/nonexistent/kyv/font.ttf"), SFNT_OPEN_FAILED);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(SfntRead(nullptr, kSmallFont), SFNT_INVALID);
    SfntClose(&font); // a null handle is fine
    EXPECT_EQ(font, nullptr);
}

TEST(SfntFile, DirectoryEditsKeepTagOrder)
{
    TempDir dir;
    writeBytes(dir.file("in"), buildFont({{tag("OS/2"), Bytes{1}}, {tag("cmap"), Bytes{2}}}));
    Font font;
    // The missing head is reported, but the handle is kept, which gives the test a small directory
    // of two tables to edit.
    ASSERT_EQ(font.read(dir.file("in")), SFNT_NO_HEAD);
    // The directory object stays the same through all the edits, but its entries array may move.
    // That is why d->entries is fetched again after each change.
    SfntDirectory *d = font.f->directory;
    auto tags = [&] {
        std::string s;
        for (uint32_t i = 0; i < d->numTables; ++i)
            s += tagName(d->entries[i].tag) + ",";
        return s;
    };

    uint8_t *data = static_cast<uint8_t *>(zovmalloc(4));
    // The offset of 999 is a marker: adding an entry resets it to 0, as checked below, while the
    // data pointer is taken over without a copy.
    SfntTableEntry add{data, tag("BASE"), 0, 999, 3};
    ASSERT_EQ(SfntAddTable(font.f, &add), SFNT_OK);
    EXPECT_EQ(tags(), "BASE,OS/2,cmap,");
    EXPECT_EQ(d->entries[0].data, data);
    EXPECT_EQ(d->entries[0].length, 3u);
    EXPECT_EQ(d->entries[0].offset, 0u);

    // A tag already present is refused and its entry stays unchanged: the length is still 1, not
    // 8.
    SfntTableEntry dup{nullptr, tag("OS/2"), 0, 0, 8};
    EXPECT_EQ(SfntAddTable(font.f, &dup), SFNT_TABLE_PRESENT);
    EXPECT_EQ(tags(), "BASE,OS/2,cmap,");
    EXPECT_EQ(d->entries[1].length, 1u);

    SfntTableEntry *at = nullptr;
    // When a tag is absent the result is 0 and the pointer marks where the entry would be
    // inserted. GDEF belongs between BASE and OS/2, at index 1; zzzz belongs after all three, one
    // past the last entry.
    EXPECT_EQ(SfntFindTable(font.f, tag("GDEF"), &at), 0);
    EXPECT_EQ(at, d->entries + 1);
    EXPECT_EQ(SfntFindTable(font.f, tag("zzzz"), &at), 0);
    EXPECT_EQ(at, d->entries + 3);

    SfntRemoveTable(font.f, tag("GDEF")); // absent: nothing happens
    EXPECT_EQ(tags(), "BASE,OS/2,cmap,");
    EXPECT_EQ(SfntDetachTable(font.f, tag("GDEF")), 0);
    // Detaching removes the entry without freeing its data, so the buffer belongs to the test
    // again and is freed on the next line.
    EXPECT_EQ(SfntDetachTable(font.f, tag("BASE")), 2);
    free(data);
    EXPECT_EQ(tags(), "OS/2,cmap,");
    SfntRemoveTable(font.f, tag("cmap"));
    SfntRemoveTable(font.f, tag("OS/2"));
    EXPECT_EQ(d->numTables, 0);
    // Removing the last table also releases the array, so lookup and adding both have to cope with
    // a null entries pointer.
    EXPECT_EQ(d->entries, nullptr);
    EXPECT_EQ(SfntFindTable(font.f, tag("OS/2"), &at), 0);

    // Nothing to write now; a table added to the empty directory is found.
    EXPECT_EQ(SfntWrite(font.f, dir.file("out").c_str()), SFNT_WRITE_FAILED);
    SfntTableEntry one{static_cast<uint8_t *>(zovmalloc(4)), tag("kern"), 0, 0, 4};
    ASSERT_EQ(SfntAddTable(font.f, &one), SFNT_OK);
    EXPECT_EQ(SfntFindTable(font.f, tag("kern"), &at), 1);
    EXPECT_EQ(at, d->entries);
    EXPECT_FALSE(fs::exists(dir.file("out")));
}

TEST(SfntFile, EmptyHandlesAreRefused)
{
    TempDir dir;
    const std::string out = dir.file("out");
    EXPECT_EQ(SfntWrite(nullptr, out.c_str()), SFNT_WRITE_FAILED);
    // The handle and its directory live on the stack, so they are kept out of Font, whose
    // destructor would pass them to SfntClose.
    SfntFont bare{};
    EXPECT_EQ(SfntWrite(&bare, out.c_str()), SFNT_WRITE_FAILED);
    SfntDirectory empty{};
    bare.directory = &empty;
    EXPECT_EQ(SfntWrite(&bare, out.c_str()), SFNT_WRITE_FAILED);
    SfntTableEntry *at = reinterpret_cast<SfntTableEntry *>(0x1);
    EXPECT_EQ(SfntFindTable(&bare, tag("head"), &at), 0);
    // With no entries there is no insertion point, so the preset pointer is replaced by null.
    EXPECT_EQ(at, nullptr);
    EXPECT_EQ(SfntFindTable(nullptr, tag("head"), &at), 0);
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(SfntFileHooks, FailingWriteLeavesTheTargetAsItWas)
{
    TempDir dir;
    writeBytes(dir.file("in"), minimalFont({{tag("abc1"), Bytes(1000, 7)}}));
    Font font;
    ASSERT_EQ(font.read(dir.file("in")), SFNT_OK);
    const std::string target = dir.file("target.ttf");
    ASSERT_EQ(SfntWrite(font.f, target.c_str()), SFNT_OK);
    // The size of a complete write sets the limits below: total - 1 fails on the very last byte,
    // and total just fits.
    const long total = long(fs::file_size(target));
    const Bytes old = {'o', 'l', 'd', ' ', 'f', 'o', 'n', 't'};

    // The limits are byte counts: nothing at all, just inside and at the end of the 12-byte
    // header, the end of the directory at 12 + 64 = 76, inside the 1000 bytes of abc1 and just
    // before the end. Each must fail without harming an existing target or creating a new one.
    struct {
        long failAfter;
        bool targetExists;
    } cases[] = {
        {0, true}, {11, true}, {12, true}, {12 + 16 * 4, true}, {500, true}, {total - 1, true}, {0, false},
        {total - 1, false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.failAfter);
        fs::remove(target);
        if (c.targetExists)
            writeBytes(target, old);
        SfntSetWriteFailAfter(c.failAfter);
        EXPECT_EQ(SfntWrite(font.f, target.c_str()), SFNT_WRITE_FAILED);
        // Turned off at once, so the hook covers exactly one write.
        SfntSetWriteFailAfter(-1);
        // The handle must not hold on to an open file after a failure, since the same font is
        // written again in the next round.
        EXPECT_EQ(font.f->file, nullptr);
        if (c.targetExists) {
            EXPECT_EQ(dir.names(), (std::vector<std::string>{"in", "target.ttf"}));
            EXPECT_EQ(readBytes(target), old);
        } else {
            EXPECT_EQ(dir.names(), std::vector<std::string>{"in"});
        }
    }

    // Exactly enough room: the write completes.
    writeBytes(target, old);
    SfntSetWriteFailAfter(total);
    EXPECT_EQ(SfntWrite(font.f, target.c_str()), SFNT_OK);
    SfntSetWriteFailAfter(-1);
    expectWrittenLayout(RawFont(readBytes(target)));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"in", "target.ttf"}));

    // A folder that does not exist cannot take the new file.
    EXPECT_EQ(SfntWrite(font.f, dir.file("missing/target.ttf").c_str()), SFNT_WRITE_FAILED);
}

// Lets the allocation after n successful ones fail, with n growing until the call succeeds, so the
// failure points are visited one after another. Every failed read must leave a null handle, and
// every failed write no file.
TEST_F(SfntFileHooks, AllocationFailuresLeaveNoHandleAndNoFile)
{
    TempDir dir;
    writeBytes(dir.file("in"), minimalFont({{tag("abc1"), Bytes{1, 2, 3}}}));
    bool sawTableFailure = false;
    int n = 0;
    for (;; ++n) {
        SCOPED_TRACE(n);
        // Ends the loop if the call never succeeds, for example when an error persists after the
        // hook is off.
        ASSERT_LT(n, 100);
        SfntFont *font = nullptr;
        zovSetAllocFailAfter(n);
        SfntStatus status = SfntRead(&font, dir.file("in").c_str());
        zovSetAllocFailAfter(-1);
        if (status == SFNT_OK) {
            SfntClose(&font);
            break;
        }
        EXPECT_TRUE(status == SFNT_NO_MEMORY || status == SFNT_READ_FAILED) << status;
        // Some allocation failures are reported as a failed read instead of as lack of memory. At
        // least one round has to take that path, or the check after the loop fails.
        sawTableFailure = sawTableFailure || status == SFNT_READ_FAILED;
        EXPECT_EQ(font, nullptr);
    }
    EXPECT_TRUE(sawTableFailure);

    Font font;
    ASSERT_EQ(font.read(dir.file("in")), SFNT_OK);
    // The same font is used in every round, so a failed write must also leave it fit for the next
    // attempt.
    for (n = 0;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 100);
        zovSetAllocFailAfter(n);
        SfntStatus status = SfntWrite(font.f, dir.file("out").c_str());
        zovSetAllocFailAfter(-1);
        if (status == SFNT_OK)
            break;
        EXPECT_TRUE(status == SFNT_NO_MEMORY || status == SFNT_WRITE_FAILED) << status;
        EXPECT_EQ(dir.names(), std::vector<std::string>{"in"});
    }
    // Shows that writing does allocate; otherwise the loop would have tested no failure.
    EXPECT_GT(n, 0);

    // Growing the directory fails cleanly.
    const uint16_t before = font.f->directory->numTables;
    SfntTableEntry add{nullptr, tag("zzzz"), 0, 0, 0};
    // A limit of 0 makes the very next allocation fail. The entry has no data, so there is nothing
    // to release after the refusal.
    zovSetAllocFailAfter(0);
    EXPECT_EQ(SfntAddTable(font.f, &add), SFNT_NO_MEMORY);
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(font.f->directory->numTables, before);
    EXPECT_EQ(SfntFindTable(font.f, tag("zzzz"), nullptr), 0);
}

TEST(SfntFile, WriteKeepsModesAndFollowsLinks)
{
    TempDir dir;
    writeBytes(dir.file("in"), minimalFont());
    Font font;
    ASSERT_EQ(font.read(dir.file("in")), SFNT_OK);

    const std::string target = dir.file("kept.ttf");
    writeBytes(target, Bytes{1});
    // An unusual mode, so that keeping it can be told apart from the default given to a new file.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(SfntWrite(font.f, target.c_str()), SFNT_OK);
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // The mask can be read only by setting it, so it is put back on the next line. A new file then
    // gets 0666 without the masked bits, for example 0644 with a mask of 022.
    mode_t mask = umask(0);
    umask(mask);
    ASSERT_EQ(SfntWrite(font.f, dir.file("fresh.ttf").c_str()), SFNT_OK);
    ASSERT_EQ(stat(dir.file("fresh.ttf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);

    fs::create_symlink(target, dir.file("link.ttf"));
    // Reset to one byte, so a valid font found in the target afterwards can only come from the
    // write through the link.
    writeBytes(target, Bytes{1});
    ASSERT_EQ(SfntWrite(font.f, dir.file("link.ttf").c_str()), SFNT_OK);
    EXPECT_TRUE(fs::is_symlink(dir.file("link.ttf")));
    expectWrittenLayout(RawFont(readBytes(target)));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"fresh.ttf", "in", "kept.ttf", "link.ttf"}));
}

TEST(SfntFile, ChecksumAndNameHelpers)
{
    // A length of 1 still gives 0x01020304, because the library sums whole words and reads the
    // padding from the buffer. Callers must therefore provide the padded length with zeros in it.
    // For all 12 bytes, 0x06020304 + 0xFFFFFFFF wraps to 0x06020303.
    const uint8_t bytes[12] = {1, 2, 3, 4, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    struct {
        const uint8_t *data;
        uint32_t length;
        uint32_t sum;
    } sums[] = {
        {bytes, 0, 0}, {bytes, 1, 0x01020304}, {bytes, 5, 0x06020304}, {bytes, 12, 0x06020303},
    };
    for (auto &c : sums)
        EXPECT_EQ(SfntTableChecksum(c.data, c.length), c.sum) << c.length;

    // Platform 0 counts as Unicode with the encodings tried here, platform 3 with encodings 1 and
    // 10 but not 0 or 2, and platforms 1 and 2 not at all.
    struct {
        int platform, encoding, unicode;
    } names[] = {
        {0, 0, 1}, {0, 4, 1}, {3, 1, 1}, {3, 10, 1}, {3, 0, 0}, {3, 2, 0}, {1, 0, 0}, {2, 1, 0},
    };
    for (auto &c : names)
        EXPECT_EQ(SfntNameIsUnicodeRecord(c.platform, c.encoding), c.unicode) << c.platform << "," << c.encoding;
}

TEST(SfntFile, PrintDirectoryListsEveryEntry)
{
    TempDir dir;
    writeBytes(dir.file("in"), minimalFont());
    Font font;
    ASSERT_EQ(font.read(dir.file("in")), SFNT_OK);
    testing::internal::CaptureStdout();
    SfntPrintDirectory("dump", font.f);
    const std::string out = testing::internal::GetCapturedStdout();
    char expected[128];
    // Sorted by tag, entry 1 of head, hhea and maxp is hhea with its 36 bytes. The text must match
    // the library's output exactly, spelling included.
    snprintf(expected, sizeof expected, "text dump Table #1 AdressExt %lx len 36\n",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(font.f->directory->entries[1].data)));
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    // One line for each of the three tables and nothing else.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);
}
