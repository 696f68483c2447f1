/*
 * Tests reading, sharing, unsharing and writing font collections, using small images built byte by
 * byte in memory. The builders make single tables, member groups five of them into a font, and
 * collection lays out header, directories and tables; TempFile then puts the image on disk for
 * TTCRead. A round trip runs TTCRead, TTCUnShare, TTCShare and TTCWrite in that order, and Closer
 * releases the handle when the test leaves its scope. Results are parsed again with directoryOf
 * and tableOf instead of the reader under test, so an error that reader and writer have in common
 * still shows. The failure hooks are set back to -1 right after the calls they cover.
 */
#include <gtest/gtest.h>

#include "sfntbytes.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "ttcfile.h"
#include "zovalloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

uint32_t tag(const char *s) { return SfntStringToTag(s); }

struct Table {
    std::string tag;
    Bytes data;
};
using Font = std::vector<Table>; // in ascending tag order

// The modified value goes into the low half of the 64-bit date, which ends the field at byte 35.
// Tests use it as the member's mark: heads with different values can't be stored as one block,
// while equal values make them identical.
Bytes headTable(uint32_t modified)
{
    Bytes b(54, 0);
    put32(b, 0, 0x00010000);
    put32(b, 12, 0x5F0F3CF5);
    put16(b, 18, 1000);
    put32(b, 32, modified);
    return b;
}

// The metrics count is the last field, at byte 34 of 36. Only this value varies, so members with
// the same count get byte-identical tables.
Bytes hheaTable(uint16_t metrics)
{
    Bytes b(36, 0);
    put32(b, 0, 0x00010000);
    put16(b, 34, metrics);
    return b;
}

// Six bytes are the whole short form: a version and the glyph count at byte 4. Cutting the table
// to four bytes therefore removes exactly the count, which a case of the damage test relies on.
Bytes maxpTable(uint16_t glyphs)
{
    Bytes b(6, 0);
    put32(b, 0, 0x00005000);
    put16(b, 4, glyphs);
    return b;
}

Bytes bytesOf(const char *s) { return Bytes(s, s + strlen(s)); }

// A member font with the three tables the reader needs and two more that
// collections typically share.
Font member(uint32_t modified, uint16_t glyphs, const char *glyf = "outline-bytes")
{
    // The glyph count feeds both 'hhea' and 'maxp', so two members with the same count and outline
    // differ in 'head' alone. Keep the order of the tables: the damage test finds 'hhea' as the
    // third record and 'maxp' as element 4.
    return {{"glyf", bytesOf(glyf)},
            {"head", headTable(modified)},
            {"hhea", hheaTable(glyphs)},
            {"loca", bytesOf("loca-x")},
            {"maxp", maxpTable(glyphs)}};
}

// A collection file: header, directories, then the tables; a table equal in
// tag and bytes to an earlier one is stored once. With pad false the tables
// follow one another without padding, as some packed collections do.
Bytes collection(const std::vector<Font> &fonts, bool pad = true, uint32_t version = 0x00010000)
{
    // Only the 12-byte header and one offset per font are sized here; the vector grows as
    // directories and tables follow. Positions are therefore kept as indexes, since pointers into
    // it would not survive a resize.
    Bytes out(12 + 4 * fonts.size(), 0);
    memcpy(out.data(), "ttcf", 4);
    put32(out, 4, version);
    put32(out, 8, uint32_t(fonts.size()));
    std::vector<size_t> dirAt;
    // All directories are reserved before the first table is stored, because a record needs a
    // table offset that isn't known yet. With two members of five tables each, the directories lie
    // at 20 and 112 (92 bytes each) and the tables start at 204.
    for (size_t i = 0; i < fonts.size(); ++i) {
        put32(out, 12 + 4 * i, uint32_t(out.size()));
        dirAt.push_back(out.size());
        out.resize(out.size() + 12 + 16 * fonts[i].size(), 0);
        put32(out, dirAt[i], 0x00010000);
        put16(out, dirAt[i] + 4, uint16_t(fonts[i].size()));
    }
    // The tag is part of the key, so equal bytes under different tags still get separate blocks.
    // Only equal tag and equal bytes reuse an earlier offset.
    std::map<std::pair<std::string, Bytes>, uint32_t> stored;
    for (size_t i = 0; i < fonts.size(); ++i) {
        for (size_t k = 0; k < fonts[i].size(); ++k) {
            const Table &t = fonts[i][k];
            auto key = std::make_pair(t.tag, t.data);
            uint32_t offset;
            if (stored.count(key)) {
                offset = stored[key];
            } else {
                // The offset is taken before the bytes are appended and the padding comes after
                // them, so a record's length stays the unpadded one. A 13-byte 'glyf' at 204 ends
                // at 217, and with padding the next table starts at 220.
                offset = uint32_t(out.size());
                stored[key] = offset;
                out.insert(out.end(), t.data.begin(), t.data.end());
                if (pad)
                    out.resize(padded(uint32_t(out.size())), 0);
            }
            // The checksum at rec + 4 is left zero, as are the search fields of the directory
            // header. Tests that read these images therefore also show that the reader doesn't
            // insist on them.
            const size_t rec = dirAt[i] + 12 + 16 * k;
            put32(out, rec, tag(t.tag.c_str()));
            put32(out, rec + 8, offset);
            put32(out, rec + 12, uint32_t(t.data.size()));
        }
    }
    return out;
}

// Gives a test a directory of its own and removes it with its contents at scope end. The process
// id keeps parallel test processes apart, and the counter keeps apart several instances within one
// process, such as one per case in a loop.
struct TempFile {
    fs::path dir =
        fs::temp_directory_path() / ("kyv-ttc-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    TempFile() { fs::create_directories(dir); }
    ~TempFile() { fs::remove_all(dir); }
    std::string write(const Bytes &b, const char *name = "in.ttc") const
    {
        std::string p = (dir / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller gets the path and opens the file.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
        return p;
    }
    std::string path(const char *name) const { return (dir / name).string(); }
    static inline int counter = 0;
};

// A file that can't be opened gives an empty result rather than an error, so a comparison with the
// expected bytes fails instead.
Bytes readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Record {
    uint32_t tag, checkSum, offset, length;
};

// The directory of member i of a collection image, read independently.
std::vector<Record> directoryOf(const Bytes &file, uint32_t i)
{
    // Member offsets start at byte 12, four bytes each. Nothing here checks bounds, so the
    // function is meant for images that a successful write or the builder made.
    const uint32_t at = be32(file, 12 + 4 * i);
    std::vector<Record> out;
    for (uint16_t k = 0; k < be16(file, at + 4); ++k) {
        const size_t rec = at + 12 + 16 * k;
        out.push_back({be32(file, rec), be32(file, rec + 4), be32(file, rec + 8), be32(file, rec + 12)});
    }
    return out;
}

// Returns the table without its padding, and an empty result when the member has no such tag.
Bytes tableOf(const Bytes &file, uint32_t i, const char *t)
{
    for (const Record &r : directoryOf(file, i))
        if (r.tag == tag(t))
            return Bytes(file.begin() + r.offset, file.begin() + r.offset + r.length);
    return {};
}

// Gives null when the member lacks the table. The pointer leads to the live entry, so a test can
// change the entry through it, as the failed-write test does with the length of 'head'.
SfntTableEntry *entryOf(TTCFont *ttc, uint32_t i, const char *t)
{
    SfntTableEntry *e = nullptr;
    return SfntFindTable(ttc->header->fonts[i], tag(t), &e) ? e : nullptr;
}

// Holds a reference to the caller's pointer, so it can be declared while that is still null and
// releases whatever TTCRead stores later, also when an ASSERT leaves the test early. The fonts are
// freed before the handle that leads to them is closed.
struct Closer {
    TTCFont *&ttc;
    ~Closer()
    {
        TTCFreeFonts(ttc);
        TTCClose(&ttc);
    }
};

} // namespace

TEST(TTCFile, SharedTablesStayOneFileBlockAndAreWrittenOnce)
{
    TempFile tmp;
    // The members differ only in the modified value, 11 against 22, so four of the five tables are
    // stored once in the image.
    const Bytes original = collection({member(11, 3), member(22, 3)});
    const std::string in = tmp.write(original);
    TTCFont *ttc = nullptr;
    Closer closer{ttc};
    ASSERT_EQ(TTCRead(&ttc, in.c_str()), 0);
    ASSERT_NE(ttc, nullptr);
    EXPECT_EQ(ttc->header->numFonts, 2u);
    EXPECT_EQ(ttc->header->version, 0x00010000u);
    EXPECT_EQ(ttc->file, nullptr);
    EXPECT_EQ(ttc->header->fonts[1]->info->modified, 22u);
    EXPECT_EQ(ttc->header->fonts[1]->info->numGlyphs, 3u);
    // Read once into the image: both members point at the file's block; the
    // tables the writer patches are each member's own.
    EXPECT_EQ(entryOf(ttc, 0, "glyf")->data, entryOf(ttc, 1, "glyf")->data);
    EXPECT_NE(entryOf(ttc, 0, "head")->data, entryOf(ttc, 1, "head")->data);
    SfntFont *first = ttc->header->fonts[0], *second = ttc->header->fonts[1];
    for (const char *t : {"glyf", "loca"}) {
        EXPECT_TRUE(SfntIsFileBlock(first, entryOf(ttc, 0, t)->data)) << t;
        EXPECT_TRUE(SfntIsFileBlock(second, entryOf(ttc, 1, t)->data)) << t;
    }
    for (const char *t : {"head", "hhea", "maxp"})
        EXPECT_FALSE(SfntIsFileBlock(first, entryOf(ttc, 0, t)->data)) << t;

    // Nothing to copy: a file block is never written through an entry.
    ASSERT_EQ(TTCUnShare(ttc), 0);
    EXPECT_EQ(entryOf(ttc, 0, "glyf")->data, entryOf(ttc, 1, "glyf")->data);
    // Replacing one member's table leaves the other one's.
    SfntRemoveTable(second, tag("glyf"));
    // The block is 16 bytes for a length of 13, which leaves room for the padding to a multiple of
    // four. The test doesn't free the block itself after adding it.
    SfntTableEntry replaced{static_cast<uint8_t *>(zovmalloc(16)), tag("glyf"), 0, 0, 13};
    memcpy(replaced.data, "outline-bytes", 13);
    ASSERT_EQ(SfntAddTable(second, &replaced), 0);
    EXPECT_EQ(Bytes(entryOf(ttc, 0, "glyf")->data, entryOf(ttc, 0, "glyf")->data + 13), bytesOf("outline-bytes"));

    // The replacement holds the same bytes: the write shares it again.
    ASSERT_EQ(TTCShare(ttc), 0);
    EXPECT_EQ(entryOf(ttc, 0, "glyf")->data, entryOf(ttc, 1, "glyf")->data);
    EXPECT_EQ(entryOf(ttc, 0, "loca")->data, entryOf(ttc, 1, "loca")->data);
    const std::string out = tmp.path("out.ttc");
    ASSERT_EQ(TTCWrite(ttc, out.c_str()), 0);
    const Bytes written = readFile(out);
    // Storing the replaced 'glyf' a second time would add 16 bytes, so the size shows that sharing
    // reached the file.
    EXPECT_LE(written.size(), original.size());
    for (const char *t : {"glyf", "loca"}) {
        // Zero can't be a real table offset because the header lies there, so it marks a tag that
        // wasn't found. Without the check below, two missing tables would compare as equal.
        uint32_t offsets[2] = {};
        for (uint32_t i = 0; i < 2; ++i)
            for (const Record &r : directoryOf(written, i))
                if (r.tag == tag(t))
                    offsets[i] = r.offset;
        EXPECT_NE(offsets[0], 0u);
        EXPECT_EQ(offsets[0], offsets[1]) << t;
    }
    // 'head' is left out because the writer fills in its checksum adjustment, so its bytes can't
    // match the input. Its modified value is compared on its own afterwards.
    for (uint32_t i = 0; i < 2; ++i)
        for (const Table &t : member(i ? 22 : 11, 3))
            if (t.tag != "head") {
                EXPECT_EQ(tableOf(written, i, t.tag.c_str()), t.data) << i << " " << t.tag;
            }
    EXPECT_EQ(be32(tableOf(written, 1, "head"), 32), 22u);
    // False means an earlier member already has this block, and offset then receives the offset of
    // that member's entry. True means the member is the first with the block, as for its own
    // 'head' or for anything in member 0.
    uint32_t offset = 0;
    EXPECT_FALSE(TTCSharedOffset(ttc, 1, entryOf(ttc, 1, "glyf"), &offset));
    EXPECT_EQ(offset, entryOf(ttc, 0, "glyf")->offset);
    EXPECT_TRUE(TTCSharedOffset(ttc, 1, entryOf(ttc, 1, "head"), &offset));
    EXPECT_TRUE(TTCSharedOffset(ttc, 0, entryOf(ttc, 0, "glyf"), &offset));
    // After TTCShare the replaced 'glyf' is expected to lead to the same block as member 0's,
    // which is a block of the file. Unsharing therefore still has nothing to copy.
    ASSERT_EQ(TTCUnShare(ttc), 0);
    EXPECT_EQ(entryOf(ttc, 0, "loca")->data, entryOf(ttc, 1, "loca")->data);
    EXPECT_EQ(entryOf(ttc, 0, "glyf")->data, entryOf(ttc, 1, "glyf")->data);
}

TEST(TTCFile, WrittenLayoutAndChecksumAdjustments)
{
    struct Case {
        const char *name;
        std::vector<Font> fonts;
        uint32_t version;
    } cases[] = {
        {"one font", {member(5, 2)}, 0x00010000},
        {"three fonts, one glyf apart", {member(1, 2), member(2, 2, "other-outline"), member(3, 2)}, 0x00010000},
        {"version 2", {member(1, 2), member(2, 2)}, 0x00020000},
        // Identical heads end up in one block, which the later member's
        // adjustment overwrites.
        {"shared head", {member(7, 2), member(7, 2)}, 0x00010000},
    };
    for (const Case &c : cases) {
        TempFile tmp;
        TTCFont *ttc = nullptr;
        Closer closer{ttc};
        ASSERT_EQ(TTCRead(&ttc, tmp.write(collection(c.fonts, true, c.version)).c_str()), 0) << c.name;
        ASSERT_EQ(TTCUnShare(ttc), 0);
        ASSERT_EQ(TTCShare(ttc), 0);
        const std::string out = tmp.path("out.ttc");
        ASSERT_EQ(TTCWrite(ttc, out.c_str()), 0) << c.name;
        const Bytes w = readFile(out);
        const uint32_t n = uint32_t(c.fonts.size());
        EXPECT_EQ(be32(w, 4), c.version) << c.name;
        EXPECT_EQ(be32(w, 8), n);
        // From version 2 on, three 32-bit signature fields follow the offsets. With two fonts the
        // first directory is expected at 12 + 8 = 20 for version 1 and at 32 for version 2.
        uint32_t expected = 12 + 4 * n + (c.version >= 0x00020000 ? 12 : 0);
        for (int k = 0; c.version >= 0x00020000 && k < 3; ++k)
            EXPECT_EQ(be32(w, 12 + 4 * n + 4 * k), 0u) << "empty signature field " << k;
        // Directories follow the header and each other without gaps.
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(be32(w, 12 + 4 * i), expected) << c.name << " font " << i;
            EXPECT_EQ(be16(w, expected + 4), c.fonts[i].size());
            EXPECT_EQ(be16(w, expected + 6), 64); // searchRange for 5 tables
            // With five tables the largest power of two that fits is 4 = 2^2, so the search range
            // is 4 * 16 = 64, the selector is 2 and the rest is 5 * 16 - 64 = 16.
            EXPECT_EQ(be16(w, expected + 8), 2);
            EXPECT_EQ(be16(w, expected + 10), 16);
            expected += 12 + 16 * uint32_t(c.fonts[i].size());
        }
        // Tables start right after the last directory, padded and in order.
        uint32_t lowest = UINT32_MAX, end = 0;
        // The minimum and maximum run over the records of every member, so shared tables may be
        // met more than once without harm. The end counts padding, so the file must also carry the
        // padding of its last table.
        for (uint32_t i = 0; i < n; ++i)
            for (const Record &r : directoryOf(w, i)) {
                lowest = std::min(lowest, r.offset);
                end = std::max(end, r.offset + padded(r.length));
                EXPECT_EQ(r.offset % 4, 0u);
            }
        EXPECT_EQ(lowest, expected) << c.name;
        EXPECT_EQ(end, w.size()) << c.name;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t at = be32(w, 12 + 4 * i);
            const std::vector<Record> dir = directoryOf(w, i);
            Bytes dirBytes(w.begin() + at, w.begin() + at + 12 + 16 * dir.size());
            // Collects the checksum of one member as a standalone font would have it: its
            // directory plus its tables, wrapping in 32 bits.
            uint32_t sum = SfntTableChecksum(dirBytes.data(), uint32_t(dirBytes.size()));
            for (const Record &r : dir) {
                // The copy includes the padding, because checksums are summed over whole 32-bit
                // words. It is also a copy so that the adjustment can be zeroed without changing
                // the image.
                Bytes t(w.begin() + r.offset, w.begin() + r.offset + padded(r.length));
                const uint32_t check = SfntTableChecksum(t.data(), r.length);
                if (r.tag == tag("head")) {
                    // The record holds the checksum with the adjustment zeroed.
                    put32(t, 8, 0);
                    EXPECT_EQ(r.checkSum, SfntTableChecksum(t.data(), r.length)) << c.name;
                } else {
                    EXPECT_EQ(r.checkSum, check) << c.name;
                }
                // For 'head' the adjustment in t is zero by now. It must stay out of the sum,
                // since the check below adds the written adjustment exactly once.
                sum += SfntTableChecksum(t.data(), r.length);
            }
            // Members that share one 'head' have only one adjustment between them, and the last
            // one written stays. The sum can then come out right for the last member only, so the
            // earlier ones are passed over.
            const bool sharedWithLater = std::string(c.name) == "shared head" && i + 1 < n;
            if (!sharedWithLater) {
                EXPECT_EQ(uint32_t(sum + be32(tableOf(w, i, "head"), 8)), 0xB1B0AFBAu) << c.name << " font " << i;
            }
        }
    }
}

TEST(TTCFile, PackedTablesAndAnUnpaddedLastTableAreRead)
{
    // Tables that follow one another unpadded; the last one ends the file
    // without its padding.
    std::vector<Font> fonts = {member(1, 4, "odd-glyf"), member(2, 4, "glyf-of-second-font")};
    const Bytes packed = collection(fonts, false);
    // Makes sure the input really has the odd end the test is about. The tables start at 204 and
    // take 8 + 54 + 36 + 6 + 6 bytes for the first member and 19 + 54 more for the second, 387 in
    // all, one short of a multiple of four.
    ASSERT_NE(packed.size() % 4, 0u);
    TempFile tmp;
    TTCFont *ttc = nullptr;
    Closer closer{ttc};
    ASSERT_EQ(TTCRead(&ttc, tmp.write(packed).c_str()), 0);
    for (uint32_t i = 0; i < 2; ++i)
        for (const Table &t : fonts[i]) {
            // The lengths must stay the unpadded ones. The first 'head' is 54 bytes long and
            // 'hhea' follows at once, so reading 56 bytes straight from the file would bring in
            // the first two bytes of 'hhea'.
            SfntTableEntry *e = entryOf(ttc, i, t.tag.c_str());
            ASSERT_NE(e, nullptr);
            ASSERT_EQ(e->length, t.data.size());
            EXPECT_EQ(Bytes(e->data, e->data + e->length), t.data) << t.tag;
            // The padding is zero, not the next table's first bytes.
            for (uint32_t k = e->length; k < padded(e->length); ++k)
                EXPECT_EQ(e->data[k], 0) << t.tag << " byte " << k;
        }
    ASSERT_EQ(TTCUnShare(ttc), 0);
    ASSERT_EQ(TTCShare(ttc), 0);
    const std::string out = tmp.path("out.ttc");
    ASSERT_EQ(TTCWrite(ttc, out.c_str()), 0);
    const Bytes w = readFile(out);
    EXPECT_EQ(tableOf(w, 1, "glyf"), bytesOf("glyf-of-second-font"));
}

TEST(TTCFile, DamagedCollectionsAreRefusedAndFreed)
{
    const Bytes good = collection({member(1, 2), member(2, 2)});
    const uint32_t font0 = be32(good, 12), font1 = be32(good, 16);
    // Each call changes a fresh copy, so cases don't build on one another. The positions used
    // below are 8 for the font count, 12 and 16 for the two member offsets, and fields within a
    // directory record.
    auto patched = [&](size_t at, uint32_t v) {
        Bytes b = good;
        put32(b, at, v);
        return b;
    };
    auto withFonts = [&](uint32_t n) {
        std::vector<Font> fonts;
        for (uint32_t i = 0; i < n; ++i)
            fonts.push_back(member(i, 2));
        return collection(fonts);
    };
    // Only the second member loses the table, so the reader has already got through a complete
    // first member when it has to give up.
    auto without = [&](const char *t) {
        Font f = member(2, 2);
        std::erase_if(f, [&](const Table &x) { return x.tag == t; });
        return collection({member(1, 2), f});
    };
    // The record of 'hhea' in font 1 (third of five).
    const size_t hheaRecord = font1 + 12 + 16 * 2;
    // The undamaged image is 384 bytes, with directories at 20 and 112. Offsets and lengths just
    // past the end, such as 'hhea' at 376 with 36 bytes, stand beside values near the 32-bit
    // limit, which would pass a check whose addition wraps.
    struct Case {
        const char *name;
        Bytes bytes;
        SfntStatus status;
        const char *printed;
    } cases[] = {
        {"empty file", {}, 7004, ""},
        {"cut in header", Bytes(good.begin(), good.begin() + 10), 7004, ""},
        {"bad tag", [&] { Bytes b = good; b[0] = 'x'; return b; }(), 7006, "bad file - ttcf tag not found \n"},
        {"a single font", [&] { Bytes b(64, 0); put32(b, 0, 0x00010000); put16(b, 4, 3); return b; }(), 7006,
         "bad file - ttcf tag not found \n"},
        {"numFonts 0", patched(8, 0), 7006, "bad file - no font in the collection\n"},
        {"numFonts 11", withFonts(11), 7006, "Too many Directory Tables (>MAXTTFS)\n"},
        {"numFonts huge", patched(8, 0xFFFFFFFFu), 7006, "Too many Directory Tables (>MAXTTFS)\n"},
        {"offsets past the end", Bytes(good.begin(), good.begin() + 14), 7004, ""},
        {"member offset past the end", patched(16, uint32_t(good.size()) - 4), 7004, ""},
        {"member offset huge", patched(12, 0xFFFFFFF8u), 7004, ""},
        {"truncated directory", Bytes(good.begin(), good.begin() + font0 + 12 + 16 * 2), 7004, ""},
        {"numTables past the end", [&] { Bytes b = good; put16(b, font0 + 4, 0xFFFF); return b; }(), 7004, ""},
        {"member directory in the header", patched(12, 4), 7006, ""},
        {"member directories overlapping", patched(16, font0 + 16), 7006, ""},
        {"table past the end", patched(hheaRecord + 8, uint32_t(good.size()) - 8), 7004, ""},
        {"table length past the end", patched(hheaRecord + 12, 0x7FFFFFFFu), 7004, ""},
        {"offset and length wrap 32 bits", [&] {
             // In 32 bits 0xFFFFFFF0 + 0x20 is 0x10, which looks like an end well inside the file.
             // The range has to be checked without that wrap.
             Bytes b = patched(hheaRecord + 8, 0xFFFFFFF0u);
             put32(b, hheaRecord + 12, 0x20);
             return b;
         }(), 7004, ""},
        {"member without head", without("head"), 7010, ""},
        {"member without hhea", without("hhea"), 7011, ""},
        {"member without maxp", without("maxp"), 7014, ""},
        {"maxp too short", [&] {
             // Element 4 is 'maxp'. Four bytes leave its version but not the glyph count, and the
             // status is the same as for a missing table.
             Font f = member(2, 2);
             f[4].data.resize(4);
             return collection({member(1, 2), f});
         }(), 7014, ""},
    };
    for (const Case &c : cases) {
        TempFile tmp;
        const std::string path = tmp.write(c.bytes);
        TTCFont *ttc = reinterpret_cast<TTCFont *>(&tmp); // must be replaced
        // The messages go to standard output, so they are captured around the read alone and
        // compared exactly. Cases with an empty text also require that nothing is printed.
        testing::internal::CaptureStdout();
        const SfntStatus status = TTCRead(&ttc, path.c_str());
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(ttc, nullptr) << c.name;
        EXPECT_EQ(printed, c.printed) << c.name;
    }
    // Ten fonts are the most a collection holds, and are read.
    TempFile tmp;
    TTCFont *ttc = nullptr;
    Closer closer{ttc};
    ASSERT_EQ(TTCRead(&ttc, tmp.write(withFonts(10)).c_str()), 0);
    EXPECT_EQ(ttc->header->numFonts, 10u);
    // Member i was built with modified value i, so 9 shows that the last slot holds the tenth font
    // and not a repeat of another.
    EXPECT_EQ(ttc->header->fonts[9]->info->modified, 9u);
    TTCFont *missing = nullptr;
    EXPECT_EQ(TTCRead(&missing, tmp.path("none.ttc").c_str()), 7003);
    EXPECT_EQ(missing, nullptr);
}

TEST(TTCFile, SharingFollowsTagOffsetAndLength)
{
    // Two members point at one offset for 'glyf' with different lengths; each
    // gets a block of its own length.
    Bytes b = collection({member(1, 2), member(2, 2)});
    const uint32_t font1 = be32(b, 16);
    // 'glyf' is the first record, so its length lies 12 bytes into the record after the 12-byte
    // directory header. The offset stays the same and only the length drops from 13 to 5.
    put32(b, font1 + 12 + 12, 5); // font 1's 'glyf' covers only "outli"
    TempFile tmp;
    TTCFont *ttc = nullptr;
    Closer closer{ttc};
    ASSERT_EQ(TTCRead(&ttc, tmp.write(b).c_str()), 0);
    SfntTableEntry *a = entryOf(ttc, 0, "glyf"), *c = entryOf(ttc, 1, "glyf");
    EXPECT_NE(a->data, c->data);
    EXPECT_EQ(c->length, 5u);
    // In the file "ne-" follows the five bytes, so the three zeros show that the padding was made
    // and not read.
    EXPECT_EQ(Bytes(c->data, c->data + 8), (Bytes{'o', 'u', 't', 'l', 'i', 0, 0, 0}));
    EXPECT_EQ(entryOf(ttc, 0, "loca")->data, entryOf(ttc, 1, "loca")->data);
}

TEST(TTCFile, ShareOverBlocksAlreadySharedFreesEachBlockOnce)
{
    // Fonts 1 and 2 share one replaced 'glyf' block, as a failed unshare
    // would leave them; font 0 holds the same bytes in a block of its own.
    // Sharing must leave no member pointing to a freed block (the sanitizer
    // build catches a second free or a stale read).
    Bytes b = collection({member(1, 2), member(2, 2), member(3, 2)});
    TempFile tmp;
    TTCFont *ttc = nullptr;
    Closer closer{ttc};
    ASSERT_EQ(TTCRead(&ttc, tmp.write(b).c_str()), 0);
    // Both blocks are filled with the same four bytes, so sharing has to go by content here; the
    // pointers differ between font 0 and the other two.
    auto *own = static_cast<uint8_t *>(zovmalloc(4));
    auto *shared = static_cast<uint8_t *>(zovmalloc(4));
    memcpy(own, "same", 4);
    memcpy(shared, "same", 4);
    for (int i = 0; i < 3; ++i) {
        SfntRemoveTable(ttc->header->fonts[i], tag("glyf"));
        SfntTableEntry e{i == 0 ? own : shared, tag("glyf"), 0, 0, 4};
        ASSERT_EQ(SfntAddTable(ttc->header->fonts[i], &e), 0);
    }
    ASSERT_EQ(TTCShare(ttc), 0);
    EXPECT_EQ(entryOf(ttc, 1, "glyf")->data, entryOf(ttc, 0, "glyf")->data);
    EXPECT_EQ(entryOf(ttc, 2, "glyf")->data, entryOf(ttc, 0, "glyf")->data);
    const std::string out = tmp.path("out.ttc");
    ASSERT_EQ(TTCWrite(ttc, out.c_str()), 0);
    EXPECT_EQ(tableOf(readFile(out), 2, "glyf"), bytesOf("same"));
}

TEST(TTCFile, FailedWritesLeaveTheTargetAsItWas)
{
    TempFile tmp;
    const Bytes original = collection({member(1, 2), member(2, 2)});
    // The same path is source and target, so a write that touched the file too early would destroy
    // the only copy of the font.
    const std::string path = tmp.write(original);
    TTCFont *ttc = nullptr;
    Closer closer{ttc};
    ASSERT_EQ(TTCRead(&ttc, path.c_str()), 0);
    ASSERT_EQ(TTCUnShare(ttc), 0);
    // The budgets make the write fail at different stages, from 0 up to 381 against an image of
    // 384 bytes.
    for (long budget : {0L, 20L, 200L, long(original.size()) - 3}) {
        SfntSetWriteFailAfter(budget);
        EXPECT_EQ(TTCWrite(ttc, path.c_str()), 7005) << budget;
        // The hook is switched off before the file is read back, so that it can't affect anything
        // but the write under test.
        SfntSetWriteFailAfter(-1);
        EXPECT_EQ(readFile(path), original) << budget;
    }
    // A member that cannot be written is found before the file is touched.
    SfntTableEntry *head = entryOf(ttc, 1, "head");
    const uint32_t length = head->length;
    // A 'head' of 40 bytes instead of 54 has to be refused with 7006, not the 7005 of a failed
    // write. The length is put back afterwards because the handle is used again below.
    head->length = 40;
    EXPECT_EQ(TTCWrite(ttc, path.c_str()), 7006);
    head->length = length;
    EXPECT_EQ(readFile(path), original);
    EXPECT_EQ(TTCWrite(nullptr, path.c_str()), 7005);
    EXPECT_EQ(TTCWrite(ttc, ""), 7005);
    // The handle stays usable: the next write over the file it came from works.
    ASSERT_EQ(TTCShare(ttc), 0);
    ASSERT_EQ(TTCWrite(ttc, path.c_str()), 0);
    EXPECT_EQ(tableOf(readFile(path), 1, "glyf"), bytesOf("outline-bytes"));
}

TEST(TTCFile, AllocationFailuresLeaveNoHandle)
{
    TempFile tmp;
    const std::string path = tmp.write(collection({member(1, 2), member(2, 2)}));
    // Fail every allocation in turn until the read gets through.
    int first = -1;
    // With n the hook lets n allocations pass and fails the next, so each round gets one step
    // further. The limit of 200 ends the loop if the read never succeeds; first then stays -1 and
    // the check below fails.
    for (int n = 0; n < 200 && first < 0; ++n) {
        TTCFont *ttc = nullptr;
        zovSetAllocFailAfter(n);
        const SfntStatus status = TTCRead(&ttc, path.c_str());
        // Switched off before the checks, whose own work must not run into the failure.
        zovSetAllocFailAfter(-1);
        if (status == 0) {
            first = n;
            TTCClose(&ttc);
            break;
        }
        EXPECT_TRUE(status == 7002 || status == 7004) << n << ": " << status;
        EXPECT_EQ(ttc, nullptr) << n;
    }
    // A value above 5 means at least six rounds failed, so the hook did reach the allocations of
    // the read.
    EXPECT_GT(first, 5);
    // A copy that cannot be had keeps the entry sharing, and says so. Blocks
    // of the file need none; identical blocks of their own share after
    // TTCShare.
    TTCFont *ttc = nullptr;
    Closer closer{ttc};
    ASSERT_EQ(TTCRead(&ttc, path.c_str()), 0);
    // With 0 the very next allocation fails, so success here proves that unsharing blocks of the
    // file allocates nothing.
    zovSetAllocFailAfter(0);
    EXPECT_EQ(TTCUnShare(ttc), 0);
    zovSetAllocFailAfter(-1);
    for (int i = 0; i < 2; ++i) {
        SfntRemoveTable(ttc->header->fonts[i], tag("glyf"));
        SfntTableEntry e{static_cast<uint8_t *>(zovmalloc(4)), tag("glyf"), 0, 0, 4};
        memcpy(e.data, "same", 4);
        ASSERT_EQ(SfntAddTable(ttc->header->fonts[i], &e), 0);
    }
    ASSERT_EQ(TTCShare(ttc), 0);
    ASSERT_EQ(entryOf(ttc, 0, "glyf")->data, entryOf(ttc, 1, "glyf")->data);
    // The shared 'glyf' is now a block outside the file, so unsharing needs a copy and must report
    // 7002. The members must still point at the same block afterwards, not at nothing.
    zovSetAllocFailAfter(0);
    EXPECT_EQ(TTCUnShare(ttc), 7002);
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(entryOf(ttc, 0, "glyf")->data, entryOf(ttc, 1, "glyf")->data);
}

namespace {

// What the OpenType sanitizer says of a file; false also when it is missing.
bool sanitizerAccepts(const std::string &font, bool *ran)
{
    *ran = access("/usr/bin/ots-sanitize", X_OK) == 0;
    const std::string cmd = "/usr/bin/ots-sanitize '" + font + "' >/dev/null 2>&1";
    // The shell is not started when the tool is missing. Zero from system means the command ran
    // and ended with success.
    return *ran && std::system(cmd.c_str()) == 0;
}

} // namespace

// The parameter is the path of an installed font, and a path that doesn't exist skips the test
// instead of failing it.
class SanitizedCollection : public ::testing::TestWithParam<const char *>
{
};

// The original of the AR PL collection packs its tables unaligned, which the
// sanitizer refuses; written back they are aligned and accepted.
TEST_P(SanitizedCollection, SanitizerAcceptsTheWrittenCollection)
{
    const char *path = GetParam();
    if (!fs::exists(path))
        GTEST_SKIP() << path << " is not installed";
    TempFile tmp;
    TTCFont *ttc = nullptr;
    Closer closer{ttc};
    ASSERT_EQ(TTCRead(&ttc, path), 0);
    ASSERT_EQ(TTCUnShare(ttc), 0);
    ASSERT_EQ(TTCShare(ttc), 0);
    const std::string out = tmp.path("out.ttc");
    ASSERT_EQ(TTCWrite(ttc, out.c_str()), 0);
    // The writer reserves the file's blocks up front; a wrong size would leave
    // reserved space past the end for good.
    struct stat st{};
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    // st_blocks counts units of 512 bytes whatever the file system's block size. The 64 KiB on top
    // allow for rounding up to whole blocks.
    EXPECT_LE(uint64_t(st.st_blocks) * 512, uint64_t(st.st_size) + 65536);
    // This check comes last so that reading, writing and the size are still tested where the tool
    // is missing.
    if (access("/usr/bin/ots-sanitize", X_OK) != 0)
        GTEST_SKIP() << "ots-sanitize is not installed";
    bool ran = false;
    EXPECT_TRUE(sanitizerAccepts(out, &ran));
}

INSTANTIATE_TEST_SUITE_P(Installed, SanitizedCollection,
                         ::testing::Values("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                                           "/usr/share/fonts/truetype/arphic/uming.ttc"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = fs::path(info.param).stem().string();
                             // Test names may hold only letters, digits and underscores, so
                             // "NotoSansCJK-Regular" becomes "NotoSansCJKRegular". The cast is
                             // needed because isalnum is undefined for negative values.
                             std::erase_if(name, [](char c) { return !isalnum((unsigned char)c); });
                             return name;
                         });
