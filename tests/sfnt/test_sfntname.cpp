/*
 * Tests decoding, searching, encoding and merging of the name table. Installed fonts are compared
 * record by record with FreeType, while nameTable builds small inputs with chosen records.
 * Decoding keeps the record order of the file and turns the text of Unicode records into
 * host-order units, and encoding sorts the records and turns the text back. The helpers decoded,
 * encoded and keysOf carry a table through that round trip and reduce it to comparable keys.
 * Tables from the decoder are released with SfntFreeName, encoded buffers with free.
 */
#include "sfntname.h"

#include "realfonts.h"
#include "sfntfile.h"
#include "sfntnum.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the value high byte first, the byte order of the font file, whatever the host uses.
void put16(Bytes &b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

// A format 0 table of the given records (platform, encoding, language, name
// id, string bytes as in the file).
struct Rec {
    uint16_t p, e, l, n;
    Bytes s;
};
Bytes nameTable(const std::vector<Rec> &recs)
{
    Bytes b;
    put16(b, 0);
    put16(b, uint16_t(recs.size()));
    // Strings start after the 6-byte header and 12 bytes per record, so at byte 30 for two
    // records.
    put16(b, uint16_t(6 + 12 * recs.size()));
    uint16_t off = 0;
    for (const Rec &r : recs) {
        for (uint16_t v : {r.p, r.e, r.l, r.n, uint16_t(r.s.size()), off})
            put16(b, v);
        // Offsets count from the start of the string area and follow the record order without
        // sharing: strings of 5, 2 and 2 bytes start at 0, 5 and 7. The second loop must append
        // them in the same order.
        off = uint16_t(off + r.s.size());
    }
    for (const Rec &r : recs)
        b.insert(b.end(), r.s.begin(), r.s.end());
    return b;
}

} // namespace

TEST(SfntName, RealTablesDecodeToFreeTypesRecords)
{
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    for (const std::string &path : realFonts()) {
        SfntFont *font = nullptr;
        ASSERT_EQ(SfntRead(&font, path.c_str()), 0) << path;
        SfntTableEntry *entry = nullptr;
        // The entry belongs to the open font, so the font is closed last, after the decoding and
        // comparing are done.
        ASSERT_TRUE(SfntFindTable(font, SfntStringToTag("name"), &entry));
        NameTable *table = nullptr;
        ASSERT_EQ(SfntExtIntName(entry->data, entry->length, &table), 0) << path;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0);
        ASSERT_EQ(FT_Get_Sfnt_Name_Count(face), table->count) << path;
        for (uint16_t i = 0; i < table->count; ++i) {
            FT_SfntName ft;
            ASSERT_EQ(FT_Get_Sfnt_Name(face, i, &ft), 0);
            const NameRecord &r = table->records[i];
            EXPECT_EQ(r.platformID, ft.platform_id);
            EXPECT_EQ(r.encodingID, ft.encoding_id);
            EXPECT_EQ(r.languageID, ft.language_id);
            EXPECT_EQ(r.nameID, ft.name_id);
            ASSERT_EQ(r.length, ft.string_len) << path << " record " << i;
            Bytes fileOrder(r.string, r.string + r.length);
            // FreeType returns the string bytes as they are in the file, but the decoder has put
            // Unicode records into host order. The units are turned back to high byte first before
            // comparing; other records compare as they are.
            if (SfntNameIsUnicodeRecord(r.platformID, r.encodingID, r.languageID))
                for (size_t k = 0; k + 1 < fileOrder.size(); k += 2) {
                    uint16_t unit;
                    // memcpy reads the unit without requiring the string to be aligned for 16-bit
                    // access. The loop stops before an odd last byte, which is left as it was.
                    memcpy(&unit, r.string + k, 2);
                    fileOrder[k] = uint8_t(unit >> 8);
                    fileOrder[k + 1] = uint8_t(unit);
                }
            EXPECT_EQ(fileOrder, Bytes(ft.string, ft.string + ft.string_len)) << path << " record " << i;
        }
        // Written back and read again, the records stay those FreeType read
        // (real tables are sorted already, so the order stays too).
        uint8_t *out = nullptr;
        uint32_t outLength = 0;
        ASSERT_EQ(SfntIntExtName(table, &out, &outLength), 0) << path;
        NameTable *again = nullptr;
        ASSERT_EQ(SfntExtIntName(out, outLength, &again), 0) << path;
        ASSERT_EQ(again->count, table->count);
        for (uint16_t i = 0; i < table->count; ++i) {
            // The comparison covers the identifiers; the string bytes are compared separately
            // below.
            EXPECT_EQ(NameRecordCompare(&again->records[i], &table->records[i]), 0) << path << " record " << i;
            EXPECT_EQ(Bytes(again->records[i].string, again->records[i].string + again->records[i].length),
                      Bytes(table->records[i].string, table->records[i].string + table->records[i].length));
        }
        SfntFreeName(&again);
        free(out);
        FT_Done_Face(face);
        SfntFreeName(&table);
        SfntClose(&font);
    }
    FT_Done_FreeType(lib);
}

TEST(SfntName, RecordsKeepTheirBytesAndAreFoundByIdentifiers)
{
    // The four records cover the string cases: a Unicode string with an odd fifth byte, a
    // Macintosh string, a symbol string and an empty one.
    const Bytes table = nameTable({{3, 1, 0x409, 4, {0, 'A', 0x20, 0xAC, 0x7F}},
                                   {1, 0, 0, 4, {'M', 0x8A}},
                                   {3, 0, 0x409, 1, {0xF0, 0x41}},
                                   {3, 1, 0x409, 1, {}}});
    NameTable *t = nullptr;
    ASSERT_EQ(SfntExtIntName(table.data(), uint32_t(table.size()), &t), 0);
    ASSERT_EQ(t->count, 4);
    // Two code units in host order, the odd last byte as in the file.
    uint16_t units[2];
    memcpy(units, t->records[0].string, 4);
    EXPECT_EQ(units[0], 0x0041);
    EXPECT_EQ(units[1], 0x20AC);
    EXPECT_EQ(t->records[0].string[4], 0x7F);
    EXPECT_EQ(Bytes(t->records[1].string, t->records[1].string + 2), (Bytes{'M', 0x8A}));
    // Platform 3 with encoding 0 does not count as a Unicode record, so its two bytes stay in file
    // order.
    EXPECT_EQ(Bytes(t->records[2].string, t->records[2].string + 2), (Bytes{0xF0, 0x41}));
    EXPECT_EQ(t->records[3].length, 0);

    // An identifier of -1 matches anything, and the search begins at record start. Asking for
    // platform 3 and name 1 gives record 2, and adding encoding 1 moves the match to record 3. A
    // start of 4, equal to the count, or of -1 finds nothing.
    const struct {
        int start, p, e, l, n, expected;
    } finds[] = {
        {0, 3, 1, 1033, 4, 0}, {0, -1, -1, -1, 4, 0}, {1, -1, -1, -1, 4, 1}, {0, 3, 1, 1033, 1, 3},
        {0, 3, -1, -1, 1, 2},  {2, -1, -1, -1, -1, 2}, {0, 3, 1, 1033, 6, -1}, {4, -1, -1, -1, -1, -1},
        {-1, -1, -1, -1, -1, -1},
    };
    for (const auto &f : finds)
        EXPECT_EQ(NameTableFindRecord(t, f.start, f.p, f.e, f.l, f.n), f.expected) << f.start << " " << f.n;
    EXPECT_EQ(NameTableFindRecord(nullptr, 0, -1, -1, -1, -1), -1);
    SfntFreeName(&t);
    EXPECT_EQ(t, nullptr);
}

TEST(SfntName, DamagedTablesAreRefused)
{
    // Two records with two-byte strings: 6 + 24 + 4 = 34 bytes. The positions and values in the
    // cases depend on this layout.
    const Bytes good = nameTable({{3, 1, 0x409, 1, {0, 'A'}}, {3, 1, 0x409, 2, {0, 'B'}}});
    // A case either overwrites the byte at one position or, when cut is not 0, shortens the table.
    // Position 6 + 12 + 9 is the low length byte of the second record, and 0x40 makes that string
    // 64 bytes long. A count of 9 would need 114 bytes of header and records.
    const struct {
        const char *what;
        size_t at;
        uint8_t value;
        size_t cut;
        SfntStatus expected;
    } cases[] = {
        {"format 1", 1, 1, 0, SFNT_BAD_VERSION},
        {"count past the records", 3, 9, 0, SFNT_INVALID},
        {"string offset past the end", 5, 0xF0, 0, SFNT_INVALID},
        {"string past the end", 6 + 12 + 9, 0x40, 0, SFNT_INVALID},
        {"cut in the header", 0, 0, 5, SFNT_BAD_VERSION},
        {"cut in the strings", 0, 0, good.size() - 1, SFNT_INVALID},
    };
    for (const auto &c : cases) {
        Bytes b = good;
        if (c.cut)
            b.resize(c.cut);
        else
            b[c.at] = c.value;
        NameTable *t = nullptr;
        EXPECT_EQ(SfntExtIntName(b.data(), uint32_t(b.size()), &t), c.expected) << c.what;
        EXPECT_EQ(t, nullptr) << c.what;
    }
    NameTable *t = nullptr;
    // A missing table is reported like one too short for its header, as a bad version and not as
    // invalid.
    EXPECT_EQ(SfntExtIntName(nullptr, 0, &t), SFNT_BAD_VERSION);
    EXPECT_EQ(SfntExtIntName(good.data(), uint32_t(good.size()), nullptr), SFNT_INVALID);
    SfntFreeName(nullptr);
}

namespace {

// The caller owns the result. EXPECT does not leave the function, so a failed decode still returns
// the pointer, and callers should check it for null before use.
NameTable *decoded(const Bytes &b)
{
    NameTable *t = nullptr;
    EXPECT_EQ(SfntExtIntName(b.data(), uint32_t(b.size()), &t), 0);
    return t;
}

Bytes encoded(const NameTable *t)
{
    uint8_t *out = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(SfntIntExtName(t, &out, &length), 0);
    Bytes b(out, out + length);
    // The buffer is rounded up to 4 bytes with zeros.
    for (uint32_t i = length; i < ((length + 3) & ~3u); ++i)
        EXPECT_EQ(out[i], 0);
    free(out);
    return b;
}

// Describes a record by its four identifiers and the start of its string: the first unit for
// Unicode records, else the first byte, or -1 if empty. The last value shows which string a record
// carries when the identifiers are equal.
std::vector<std::vector<int>> keysOf(const NameTable *t)
{
    std::vector<std::vector<int>> keys;
    for (uint16_t i = 0; i < t->count; ++i) {
        const NameRecord &r = t->records[i];
        int first = r.length ? r.string[0] : -1;
        if (r.length >= 2 && SfntNameIsUnicodeRecord(r.platformID, r.encodingID, r.languageID)) {
            uint16_t unit;
            memcpy(&unit, r.string, 2);
            first = unit;
        }
        keys.push_back({r.platformID, r.encodingID, r.languageID, r.nameID, first});
    }
    return keys;
}

} // namespace

TEST(SfntName, WrittenTablesAreSortedWithAStringEach)
{
    // In the second case encoding 0 sorts before encoding 1, so the symbol string is written first
    // at offset 0 and the other at offset 2. In the third the two Macintosh strings are equal but
    // still get offsets 0 and 1, with the platform 3 string at 2.
    const struct {
        const char *what;
        std::vector<Rec> in;
        Bytes expected;
    } cases[] = {
        {"empty", {}, {0, 0, 0, 0, 0, 6}},
        {"odd two-byte string and a symbol string kept as read",
         {{3, 1, 0x409, 4, {0, 'A', 0x20, 0xAC, 0x7F}}, {3, 0, 0x409, 1, {0xF0, 0x41}}},
         {0, 0, 0, 2, 0, 30, 0, 3, 0, 0, 4, 9, 0, 1, 0, 2, 0, 0, 0, 3, 0, 1, 4, 9, 0, 4, 0, 5, 0, 2,
          0xF0, 0x41, 0, 'A', 0x20, 0xAC, 0x7F}},
        {"Macintosh first, equal keys in memory order, equal strings copied twice",
         {{3, 1, 0x409, 2, {0, 'x'}}, {1, 0, 0, 2, {'a'}}, {1, 0, 0, 2, {'a'}}},
         {0, 0, 0, 3, 0, 42, 0, 1, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 1, 0, 1,
          0, 3, 0, 1, 4, 9, 0, 2, 0, 2, 0, 2, 'a', 'a', 0, 'x'}},
    };
    for (const auto &c : cases) {
        NameTable *t = decoded(nameTable(c.in));
        ASSERT_NE(t, nullptr) << c.what;
        EXPECT_EQ(encoded(t), c.expected) << c.what;
        SfntFreeName(&t);
    }
    // Two records with the same key and different strings keep their order.
    NameTable *t = decoded(nameTable({{1, 0, 0, 1, {'b'}}, {1, 0, 0, 1, {'a'}}, {0, 3, 0, 1, {0, 'c'}}}));
    ASSERT_NE(t, nullptr);
    NameTable *back = decoded(encoded(t));
    // The platform 0 record moves to the front, while 'b' stays ahead of 'a'. A sort that also
    // looked at the strings would swap those two.
    EXPECT_EQ(keysOf(back), (std::vector<std::vector<int>>{{0, 3, 0, 1, 'c'}, {1, 0, 0, 1, 'b'}, {1, 0, 0, 1, 'a'}}));
    SfntFreeName(&back);
    SfntFreeName(&t);
}

TEST(SfntName, TablesPastTheOffsetsAreRefused)
{
    NameTable *t = decoded(nameTable({{1, 0, 0, 1, {'a'}}, {1, 0, 0, 2, {'b'}}}));
    ASSERT_NE(t, nullptr);
    // The limit applies to the total of the string bytes, at most 0xFFFF. 0x8000 + 0x7FFF just
    // fits; 0xFFFF + 1 is refused although the second offset, 0xFFFF, would still fit its field.
    const struct {
        uint16_t first, second;
        SfntStatus expected;
    } cases[] = {{0xFFFF, 0, 0}, {0x8000, 0x7FFF, 0}, {0x8000, 0x8000, SFNT_OFFSET_OVERFLOW},
                 {0xFFFF, 1, SFNT_OFFSET_OVERFLOW}};
    for (const auto &c : cases) {
        for (int i = 0; i < 2; ++i) {
            NameRecord &r = t->records[i];
            // The table owns its strings as separate heap blocks, so they can be swapped for
            // larger ones here and are still released by SfntFreeName.
            free(r.string);
            r.length = i ? c.second : c.first;
            // At least one byte is requested because calloc may return null for a size of zero.
            r.string = static_cast<uint8_t *>(calloc(r.length ? r.length : 1, 1));
        }
        // Both outputs start with dummy values, so a refused encode has to show that it resets
        // them to null and 0. The free call below relies on that as well.
        uint8_t *out = reinterpret_cast<uint8_t *>(1);
        uint32_t length = 1;
        EXPECT_EQ(SfntIntExtName(t, &out, &length), c.expected) << c.first << " + " << c.second;
        if (c.expected) {
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(length, 0u);
        } else {
            EXPECT_EQ(length, 6u + 24 + c.first + c.second);
        }
        free(out);
    }
    SfntFreeName(&t);
}

TEST(SfntName, ReplacingMergeTakesTheExternalNameIds)
{
    const Bytes internal = nameTable({{3, 1, 0x409, 5, {0, 'e'}}, {1, 0, 0, 1, {'a'}}, {3, 1, 0x409, 1, {0, 'a'}},
                                      {1, 0, 0, 2, {'b'}}, {3, 1, 0x409, 4, {0, 'd'}}, {1, 0, 0, 5, {'e'}},
                                      {3, 1, 0x409, 2, {0, 'b'}}, {1, 0, 0, 4, {'d'}}});
    const Bytes external = nameTable({{3, 1, 0x409, 4, {0, 'D'}}, {1, 0, 0, 1, {'A'}}, {3, 1, 0x411, 1, {0, 'J'}}});
    // Replacing works by name id across all platforms. The external table has ids 1 and 4, so the
    // four internal records with those ids go, including the Macintosh id 4 that has no
    // counterpart, and 8 - 4 + 3 = 7 remain. Mode 0 is refused with all eight records kept, though
    // they end up sorted.
    const struct {
        int mode;
        SfntStatus expected;
        std::vector<std::vector<int>> keys;
    } cases[] = {
        {NAME_MERGE_REPLACE,
         0,
         {{1, 0, 0, 1, 'A'},
          {1, 0, 0, 2, 'b'},
          {1, 0, 0, 5, 'e'},
          {3, 1, 0x409, 2, 'b'},
          {3, 1, 0x409, 4, 'D'},
          {3, 1, 0x409, 5, 'e'},
          {3, 1, 0x411, 1, 'J'}}},
        {0,
         SFNT_INVALID,
         {{1, 0, 0, 1, 'a'},
          {1, 0, 0, 2, 'b'},
          {1, 0, 0, 4, 'd'},
          {1, 0, 0, 5, 'e'},
          {3, 1, 0x409, 1, 'a'},
          {3, 1, 0x409, 2, 'b'},
          {3, 1, 0x409, 4, 'd'},
          {3, 1, 0x409, 5, 'e'}}},
    };
    for (const auto &c : cases) {
        // The merge changes its target, so each case starts from a freshly decoded table.
        NameTable *t = decoded(internal);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(NameTableMergeExtInt(external.data(), uint32_t(external.size()), t, c.mode), c.expected);
        EXPECT_EQ(keysOf(t), c.keys) << c.mode;
        // The merged strings are the table's own copies: they outlive the
        // external table and are written and freed with this one.
        NameTable *back = decoded(encoded(t));
        EXPECT_EQ(keysOf(back), c.keys);
        SfntFreeName(&back);
        SfntFreeName(&t);
    }
    NameTable *t = decoded(internal);
    // Merging a null table succeeds and leaves the eight records in place.
    EXPECT_EQ(NameTableMerge(nullptr, t, NAME_MERGE_REPLACE), 0);
    EXPECT_EQ(t->count, 8);
    // Three bytes are too short for a header, so the error of the decoder comes through. The
    // target still belongs to the caller and has to be freed.
    EXPECT_EQ(NameTableMergeExtInt(external.data(), 3, t, NAME_MERGE_REPLACE), SFNT_BAD_VERSION);
    SfntFreeName(&t);
}
