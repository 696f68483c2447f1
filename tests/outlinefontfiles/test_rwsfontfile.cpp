/*
 * Drives the font file interface through real files in a temporary directory, for direct access
 * types such as zr and be and for chunked ones such as qj and xq. Most tests create a file, write
 * square characters into it, and check it through the same handle or a second one opened later. A
 * handle takes a numbered slot while it is open, and that pool is shared by all handles, so tests
 * must give slots back. The later tests cover header copying, removal of characters and reading of
 * damaged files.
 */
#include "chunkfile.h"
#include "dafile.h"
#include "hintchar.h"
#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwsfontfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Tests declare this before their handles, so that the handles are destroyed first and the
// directory is removed last.
struct TempDir {
    fs::path path;
    TempDir()
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/rwsfontfileXXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const char *name) const { return (path / name).string(); }
};

// A closed square with its header made from the points.
RwbCharacter *square(int number, float size = 400)
{
    const int16_t types[5] = {12, 13, 13, 13, 13};
    // Counterclockwise from (100, 0), with the first point repeated to close the contour. The left
    // edge at 100 agrees with the side bearing of 100 set below.
    const float x[5] = {100, 100 + size, 100 + size, 100, 100}, y[5] = {0, 0, size, size, 0};
    RwbCharacter *rec = rwb_new();
    EXPECT_EQ(rwb_set_points(rec, 5, types, x, y), 0);
    rwb_set_number_and_widths(rec, number, 700, 100);
    rwb_update_header(rec, 0, 1);
    return rec;
}

// Owns one file handle. Slot 0 asks for no particular slot, so opening picks a free one. The
// destructor also works after a test has deleted the handle itself, since rws_delete accepts a
// pointer that is already null.
struct Handle {
    RwsFontFile *f = rws_new(0);
    ~Handle() { rws_delete(&f); }
};

// A file of the given type holding the given characters, flushed and closed.
void makeFile(const std::string &name, const char *type, const std::vector<int> &numbers)
{
    Handle h;
    // A failed ASSERT returns from this helper only; the calling test carries on and then fails at
    // its own open.
    ASSERT_EQ(rws_open(h.f, name.c_str(), type, RWS_READ_WRITE_CREATE), 0) << name;
    for (int n : numbers) {
        RwbCharacter *rec = square(n);
        EXPECT_EQ(rws_write_character(h.f, rec), 0) << name << " " << n;
        rwb_delete(&rec);
    }
    EXPECT_EQ(rws_flush(h.f), 0);
    EXPECT_EQ(rws_close(h.f), 0);
}

TEST(RwsFontFile, NullHandleAndRecord)
{
    RwbCharacter *rec = rwb_new();
    EXPECT_EQ(rws_open(nullptr, "a.zr", nullptr, 0), RWB_NO_HANDLE);
    EXPECT_EQ(rws_close(nullptr), RWB_NO_HANDLE);
    EXPECT_EQ(rws_flush(nullptr), RWB_NO_HANDLE);
    EXPECT_EQ(rws_read_character(nullptr, rec, 1, 0), RWB_NO_HANDLE);
    EXPECT_EQ(rws_write_character(nullptr, rec), RWB_NO_HANDLE);
    EXPECT_EQ(rws_delete_character(nullptr, 1), RWB_NO_HANDLE);
    EXPECT_EQ(rws_delete_obsolete(nullptr, nullptr, 0), RWB_NO_HANDLE);
    EXPECT_EQ(rws_copy_header(nullptr, nullptr), RWB_NO_HANDLE);
    // The getters have no status to return, so a null handle gives fixed values instead: -1 where
    // 0 would be a valid answer, 0 for counts and flags, and 15000 for the unit.
    EXPECT_EQ(rws_get_status(nullptr), -1);
    EXPECT_EQ(rws_get_character_count(nullptr), 0);
    EXPECT_EQ(rws_character_index(nullptr, 1), -1);
    EXPECT_EQ(rws_character_number(nullptr, 0), -1);
    EXPECT_EQ(rws_get_unit(nullptr), 15000);
    EXPECT_EQ(rws_get_word72(nullptr), 0);
    EXPECT_EQ(rws_get_chunked_file(nullptr), nullptr);
    EXPECT_EQ(rws_is_be(nullptr), 0);
    Handle h;
    EXPECT_EQ(rws_read_character(h.f, nullptr, 1, 0), RWB_NO_RECORD);
    EXPECT_EQ(rws_write_character(h.f, nullptr), RWB_NO_RECORD);
    // A closed handle reads nothing and says so.
    EXPECT_EQ(rws_read_character(h.f, rec, 1, 0), RWB_NO_HANDLE);
    EXPECT_EQ(rwb_get_number(rec), -1);
    rwb_delete(&rec);
    // The second call gets the null left by the first, and the destructor of h makes a third.
    rws_delete(&h.f);
    rws_delete(&h.f);
}

TEST(RwsFontFile, NullNameLeavesHandleUntouched)
{
    Handle h;
    EXPECT_EQ(rws_open(h.f, nullptr, "zr", 1), RWB_BAD_ARGUMENT);
    EXPECT_EQ(rws_is_open(h.f), 0);
    // The type stays blank although "zr" was passed, so the name is checked before anything is
    // stored in the handle.
    EXPECT_EQ(h.f->type[0], ' ');
    EXPECT_EQ(h.f->type[1], ' ');
    EXPECT_EQ(h.f->slot, 0);
}

TEST(RwsFontFile, TypeFromNameOrArgument)
{
    TempDir dir;
    // The type argument wins over the extension: h.zr opened as "be" is a be file. Without an
    // argument the extension decides, and a missing or empty one means be. Types of one letter are
    // padded with a blank and refused.
    struct Case {
        const char *file, *type;
        int status;
        const char *expectType;
        int format;
    } cases[] = {
        {"a.zr", nullptr, 0, "zr", RWB_FORMAT_ZR},
        {"plain", nullptr, 0, "be", RWB_FORMAT_BE},
        {"dot.", nullptr, 0, "be", RWB_FORMAT_BE},
        {"b.QQ", nullptr, 0, "QQ", RWB_FORMAT_QQ},
        {"c.sc", nullptr, 0, "sc", RWB_FORMAT_BITMAP},
        {"d.xq", nullptr, 0, "xq", RWB_FORMAT_BE},
        {"e.qj", nullptr, 0, "qj", RWB_FORMAT_ZR},
        {"f.x", nullptr, RWB_BAD_FILE_TYPE, "x ", 0},
        {"g.zr", "S", RWB_BAD_FILE_TYPE, "S ", 0},
        {"h.zr", "be", 0, "be", RWB_FORMAT_BE},
    };
    for (const Case &c : cases) {
        Handle h;
        EXPECT_EQ(rws_open(h.f, dir.file(c.file).c_str(), c.type, RWS_READ_WRITE_CREATE), c.status) << c.file;
        EXPECT_STREQ(h.f->type, c.expectType) << c.file;
        EXPECT_EQ(rws_get_format(h.f), c.format) << c.file;
        EXPECT_EQ(rws_is_open(h.f), c.status == 0) << c.file;
        // A refused type stays readable in the handle, while the file name and the slot are
        // cleared.
        if (c.status) {
            EXPECT_EQ(rws_get_filename(h.f), nullptr);
            EXPECT_EQ(h.f->slot, 0);
        }
    }
}

TEST(RwsFontFile, SlotsFromTheTopAndNoFreeSlot)
{
    TempDir dir;
    Handle a, b;
    ASSERT_EQ(rws_open(a.f, dir.file("a.zr").c_str(), nullptr, 1), 0);
    ASSERT_EQ(rws_open(b.f, dir.file("b.zr").c_str(), nullptr, 1), 0);
    EXPECT_EQ(a.f->slot, 99);
    EXPECT_EQ(b.f->slot, 98);
    // With 99 and 98 held by a and b, marking 1 to 97 leaves no slot free. The markers have to be
    // cleared again below, or later opens in this process would fail too.
    for (int s = 1; s <= 97; ++s)
        zr_slot_set_marker(s, reinterpret_cast<void *>(uintptr_t(1)));
    Handle c, d;
    EXPECT_EQ(rws_open(c.f, dir.file("c.zr").c_str(), nullptr, 1), RWB_NO_SLOT);
    EXPECT_EQ(rws_is_open(c.f), 0);
    for (int s = 1; s <= 97; ++s)
        zr_slot_clear(s);
    // A requested slot is used when free, refused when taken or out of range.
    struct Case {
        // Slot 99 is still held by a, while 100 and -1 lie outside the range 1 to 99.
        int slot, status;
    } cases[] = {{5, 0}, {99, RWB_NO_SLOT}, {100, RWB_NO_SLOT}, {-1, RWB_NO_SLOT}};
    for (const Case &k : cases) {
        RwsFontFile *f = rws_new(k.slot);
        EXPECT_EQ(rws_open(f, dir.file("c.zr").c_str(), nullptr, 1), k.status) << k.slot;
        if (k.status == 0)
            EXPECT_EQ(f->slot, k.slot);
        rws_delete(&f);
    }
    // Closing gives the slot back.
    EXPECT_EQ(rws_close(a.f), 0);
    EXPECT_EQ(a.f->slot, 0);
    EXPECT_EQ(rws_open(d.f, dir.file("d.zr").c_str(), nullptr, 1), 0);
    // The search starts at the top again, so the slot given up by a is found before the lower free
    // ones.
    EXPECT_EQ(d.f->slot, 99);
}

TEST(RwsFontFile, CreatingNamesTheFontAfterTheFile)
{
    TempDir dir;
    Handle h;
    ASSERT_EQ(rws_open(h.f, dir.file("Abcdefghijklmno.zr").c_str(), nullptr, RWS_READ_WRITE_CREATE), 0);
    // Each buffer has one character more than its field, for the terminator: 12, 80 and 2.
    char name[13], text[81], type[3];
    int w59, w60, w61, w62, w66;
    // Mode 0 reads the header. Null pointers skip the values that are not wanted.
    rws_header(h.f, 0, nullptr, name, text, type, nullptr, nullptr, nullptr, nullptr, &w59, &w60, &w61, &w62, nullptr,
               nullptr, nullptr, &w66, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Only the first 10 of the 15 letters are compared, as the name field is shorter than the file
    // name.
    EXPECT_STREQ(std::string(name).substr(0, 10).c_str(), "Abcdefghij");
    EXPECT_EQ(w59, 10000);
    EXPECT_EQ(w60, 15000);
    // Half of the unit of 15000, and below it a quarter.
    EXPECT_EQ(w61, 7500);
    EXPECT_EQ(w62, 3750);
    EXPECT_STREQ(type, "zr");
    EXPECT_EQ(rws_get_character_count(h.f), 0);
}

TEST(RwsFontFile, MissingFileWithoutCreating)
{
    TempDir dir;
    for (const char *file : {"none.zr", "none.qj"})
        for (int mode : {RWS_READ_WRITE, RWS_READ_ONLY}) {
            Handle h;
            EXPECT_EQ(rws_open(h.f, dir.file(file).c_str(), nullptr, mode), 2) << file << mode;
            EXPECT_EQ(rws_is_open(h.f), 0);
            EXPECT_EQ(h.f->slot, 0);
            // A failed open must not leave an empty file behind.
            EXPECT_FALSE(fs::exists(dir.file(file)));
        }
}

TEST(RwsFontFile, HeaderDefaultsWithoutHandle)
{
    // The buffers start out non-empty, so the empty strings checked below must have been written
    // by the call.
    char name[13] = "x", text[81] = "x", type[3] = "x";
    int w57, w59, w60, w66, w72;
    rws_header(nullptr, 0, nullptr, name, text, type, nullptr, nullptr, &w57, nullptr, &w59, &w60, nullptr, nullptr,
               nullptr, nullptr, nullptr, &w66, nullptr, nullptr, nullptr, nullptr, nullptr, &w72, nullptr, nullptr);
    EXPECT_EQ(w57, 1);
    EXPECT_EQ(w59, 10000);
    EXPECT_EQ(w60, 15000);
    EXPECT_EQ(w66, 12);
    EXPECT_EQ(w72, 0);
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(text, "");
    EXPECT_STREQ(type, "");
}

// Mode 1 writes the values given but leaves the type and word 72 alone; mode 2 writes those two as
// well. The sc file shows both modes, the qj file only the unit and the angle.
TEST(RwsFontFile, HeaderWriteModes)
{
    TempDir dir;
    for (const char *file : {"h.sc", "h.qj"}) {
        Handle h;
        ASSERT_EQ(rws_open(h.f, dir.file(file).c_str(), nullptr, 1), 0);
        int number = 7, w60 = 2048, w63 = 11, w72 = 5, w70 = 9;
        double angle = 12.25; // stored as 123, halves away from zero
        char type[3] = "zz";
        rws_header(h.f, 1, &number, const_cast<char *>("Font"), const_cast<char *>("A text"), type, nullptr,
                   nullptr, nullptr, nullptr, nullptr, &w60, nullptr, nullptr, &w63, nullptr, &angle, nullptr,
                   nullptr, nullptr, nullptr, &w70, nullptr, &w72, nullptr, nullptr);
        char name[13], text[81], back[3];
        int n2 = 0, w60b = 0, w63b = 0, w70b = 0, w72b = 0;
        double a2 = 0;
        // The values are read back into separate variables, preset to 0, so that a value that was
        // not stored cannot pass by accident.
        rws_header(h.f, 0, &n2, name, text, back, nullptr, nullptr, nullptr, nullptr, nullptr, &w60b, nullptr,
                   nullptr, &w63b, nullptr, &a2, nullptr, nullptr, nullptr, nullptr, &w70b, nullptr, &w72b, nullptr,
                   nullptr);
        EXPECT_EQ(w60b, 2048) << file;
        EXPECT_EQ(rws_get_unit(h.f), 2048) << file;
        // The angle is kept in tenths: 12.25 becomes 123 and comes back as 12.3.
        EXPECT_NEAR(a2, 12.3, 1e-9) << file;
        if (!rws_is_sc(h.f))
            continue; // a chunked file keeps only the values it has fields for
        EXPECT_EQ(n2, 7) << file;
        EXPECT_STREQ(name, "Font") << file;
        EXPECT_STREQ(text, "A text") << file;
        EXPECT_EQ(w63b, 11) << file;
        const bool sc = rws_is_sc(h.f);
        EXPECT_EQ(w70b, sc ? 9 : 0) << file;
        EXPECT_EQ(w72b, 0) << file; // word 72 only with mode 2
        if (sc) {
            EXPECT_STREQ(back, "sc"); // mode 1 keeps the type
            // Only the type and word 72 are passed, so the other values keep what mode 1 stored.
            rws_header(h.f, 2, nullptr, nullptr, nullptr, type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, &w72, nullptr, nullptr);
            EXPECT_EQ(rws_get_word72(h.f), 5);
            rws_header(h.f, 0, nullptr, nullptr, nullptr, back, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr);
            // The type from the buffer has now replaced "sc", which mode 1 had refused to do.
            EXPECT_STREQ(back, "zz");
        }
    }
}

TEST(RwsFontFile, WriteReadBackEveryOutlineType)
{
    TempDir dir;
    struct Case {
        const char *file;
        int format;
    } cases[] = {{"w.zr", RWB_FORMAT_ZR}, {"w.be", RWB_FORMAT_BE}, {"w.qq", RWB_FORMAT_QQ},
                 {"w.qj", RWB_FORMAT_ZR}, {"w.xq", RWB_FORMAT_BE}};
    for (const Case &c : cases) {
        const std::string name = dir.file(c.file);
        // Written out of order, and with one number above 32767, the limit of a signed 16-bit
        // word.
        makeFile(name, nullptr, {65, 40000, 66});
        Handle h;
        ASSERT_EQ(rws_open(h.f, name.c_str(), nullptr, RWS_READ_ONLY), 0) << c.file;
        EXPECT_EQ(rws_get_character_count(h.f), 3) << c.file;
        EXPECT_EQ(h.f->count, 3) << c.file;
        RwbCharacter *rec = rwb_new();
        ASSERT_EQ(rws_read_character(h.f, rec, 40000, 0), 0) << c.file;
        EXPECT_EQ(rwb_get_number(rec), 40000) << c.file;
        EXPECT_EQ(rwb_get_point_count(rec), 5) << c.file;
        EXPECT_EQ(rwb_get_flags(rec) & RWB_FORMAT_MASK, c.format) << c.file;
        EXPECT_DOUBLE_EQ(rwb_get_width(rec), 700) << c.file;
        // The distance between two corners is compared, not their positions.
        EXPECT_FLOAT_EQ(rwb_get_x(rec)[1] - rwb_get_x(rec)[0], 400) << c.file;
        EXPECT_EQ(rwb_get_unit(rec, 0), 15000) << c.file;
        EXPECT_DOUBLE_EQ(rwb_get_height(rec), 15000) << c.file;
        // The top of the square is at 400 and the body reaches 3750 below the baseline, which
        // leaves 15000 - 400 - 3750 = 10850 above it.
        EXPECT_DOUBLE_EQ(rwb_get_tsb(rec), 15000 - 400 - 3750) << c.file;
        // The position itself is not fixed here, only that it leads back to the same number.
        EXPECT_GE(rws_character_index(h.f, 40000), 0) << c.file;
        EXPECT_EQ(rws_character_number(h.f, rws_character_index(h.f, 40000)), 40000) << c.file;
        EXPECT_EQ(rws_character_index(h.f, 67), -1) << c.file;
        EXPECT_EQ(rws_character_index(h.f, 0), -1) << c.file;
        // Three characters have the indices 0 to 2, so 3 is the first one out of range.
        EXPECT_EQ(rws_character_number(h.f, 3), -1) << c.file;
        EXPECT_EQ(rws_character_number(h.f, -1), -1) << c.file;
        // A failed read empties the record, so the character read before cannot be mistaken for
        // the missing one.
        EXPECT_EQ(rws_read_character(h.f, rec, 67, 0), RWB_NOT_FOUND) << c.file;
        EXPECT_EQ(rwb_get_number(rec), -1) << c.file;
        EXPECT_EQ(rwb_get_point_count(rec), 0) << c.file;
        int *list = nullptr, count = 0;
        // The numbers come in ascending order whatever the order of writing, in an array the
        // caller must free.
        EXPECT_EQ(rws_character_numbers(h.f, 1, &list, &count), 0);
        ASSERT_EQ(count, 3);
        EXPECT_EQ(list[0], 65);
        EXPECT_EQ(list[1], 66);
        EXPECT_EQ(list[2], 40000);
        std::free(list);
        rwb_delete(&rec);
    }
}

// One record read after another: a small character must not leave the
// record too small for a larger one after it.
TEST(RwsFontFile, OneRecordReadsASmallThenALargeCharacter)
{
    TempDir dir;
    for (const char *file : {"s.zr", "s.be", "s.qq", "s.qj", "s.xq"}) {
        const std::string name = dir.file(file);
        {
            Handle h;
            ASSERT_EQ(rws_open(h.f, name.c_str(), nullptr, RWS_READ_WRITE_CREATE), 0) << file;
            RwbCharacter *small = square(1);
            std::vector<int16_t> types;
            std::vector<float> x, y;
            // Eight contours of 5 points, each 300 above the one before. For k = 12 that is
            // contour 2, point 2: x = 200 and y = 600 + 200 = 800.
            for (int k = 0; k < 40; ++k) {
                types.push_back(k % 5 == 0 ? 12 : 13);
                x.push_back(float(100 * (k % 5)));
                y.push_back(float(300 * (k / 5) + (k % 5 == 2 || k % 5 == 3 ? 200 : 0)));
            }
            RwbCharacter *large = rwb_new();
            ASSERT_EQ(rwb_set_points(large, int(types.size()), types.data(), x.data(), y.data()), 0);
            rwb_set_number_and_widths(large, 2, 700, 100);
            rwb_update_header(large, 0, 1);
            EXPECT_EQ(rws_write_character(h.f, small), 0) << file;
            EXPECT_EQ(rws_write_character(h.f, large), 0) << file;
            EXPECT_EQ(rws_flush(h.f), 0);
            EXPECT_EQ(rws_close(h.f), 0);
            rwb_delete(&small);
            rwb_delete(&large);
        }
        Handle h;
        ASSERT_EQ(rws_open(h.f, name.c_str(), nullptr, RWS_READ_ONLY), 0) << file;
        // The same record serves both reads, so it has to grow from 5 points to 40.
        RwbCharacter *rec = rwb_new();
        EXPECT_EQ(rws_read_character(h.f, rec, 1, 0), 0) << file;
        EXPECT_EQ(rwb_get_point_count(rec), 5) << file;
        EXPECT_EQ(rws_read_character(h.f, rec, 2, 0), 0) << file;
        EXPECT_EQ(rwb_get_point_count(rec), 40) << file;
        rwb_delete(&rec);
    }
}

TEST(RwsFontFile, DirectAccessStoresLargeNumbersPlusOne)
{
    TempDir dir;
    const std::string name = dir.file("n.zr");
    makeFile(name, nullptr, {40000});
    Handle h;
    ASSERT_EQ(rws_open(h.f, name.c_str(), nullptr, RWS_READ_ONLY), 0);
    ZrLayout lay;
    ASSERT_TRUE(zr_header_layout(h.f->header, h.f->headerCapacity, &lay));
    // The cast to unsigned matters: 40001 does not fit a signed 16-bit word and would otherwise
    // compare as negative. The word at index + 3 holds the number of the first character, which is
    // why 40000 is found at index 0.
    EXPECT_EQ(uint16_t(h.f->header[lay.index + 3]), 40001);
    EXPECT_EQ(rws_character_number(h.f, 0), 40000);
    EXPECT_EQ(rws_character_index(h.f, 40000), 0);
}

TEST(RwsFontFile, ChunkedReadOnlyRefusesWrites)
{
    TempDir dir;
    const std::string name = dir.file("r.qj");
    makeFile(name, nullptr, {10});
    Handle h;
    ASSERT_EQ(rws_open(h.f, name.c_str(), nullptr, RWS_READ_ONLY), 0);
    RwbCharacter *rec = square(11);
    // The record itself is valid, so the refusal comes from the mode the file was opened in.
    EXPECT_EQ(rws_write_character(h.f, rec), QJ_READ_ONLY);
    rwb_delete(&rec);
}

TEST(RwsFontFile, NextFromMinusOneGivesTheFirst)
{
    TempDir dir;
    for (const char *file : {"x.qj", "x.zr"}) {
        const std::string name = dir.file(file);
        makeFile(name, nullptr, {30, 20, 50});
        Handle h;
        ASSERT_EQ(rws_open(h.f, name.c_str(), nullptr, RWS_READ_ONLY), 0);
        RwbCharacter *rec = rwb_new();
        std::vector<int> seen;
        int n = -1;
        // With the last argument 1 the read gives the next higher number after n, so feeding back
        // the number just read walks the file in ascending order. The limit of 10 ends the loop if
        // the walk should fail to advance.
        while (rws_read_character(h.f, rec, n, 1) == 0 && seen.size() < 10) {
            n = rwb_get_number(rec);
            seen.push_back(n);
        }
        ASSERT_FALSE(seen.empty()) << file;
        EXPECT_EQ(seen, (std::vector<int>{20, 30, 50})) << file;
        rwb_delete(&rec);
    }
}

TEST(RwsFontFile, DeleteObsoleteKeepsTheListedOnes)
{
    TempDir dir;
    // The list to keep, the length passed for it, the characters left afterwards and the lines
    // printed, one for each removal. In the first row 2, 4 and 9 go, which makes 3 lines.
    struct Case {
        std::vector<int> keep;
        int nkeep;
        std::vector<int> left;
        int lines;
    } cases[] = {
        {{3, 5, 0}, 3, {3, 5}, 3},
        {{3, 5, 0, 9}, 4, {3, 5}, 3}, // the 0 ends the list
        {{}, 0, {}, 5},
        {{2, 3, 4, 5, 9}, 5, {2, 3, 4, 5, 9}, 0},
        {{0, 3}, 2, {}, 5},
    };
    // Gives each combination of case and type a file of its own.
    int round = 0;
    for (const Case &c : cases) {
        for (const char *type : {"zr", "qj"}) {
            const std::string name = dir.file(("d" + std::to_string(round++) + "." + type).c_str());
            makeFile(name, nullptr, {2, 3, 4, 5, 9});
            Handle h;
            ASSERT_EQ(rws_open(h.f, name.c_str(), nullptr, RWS_READ_WRITE), 0);
            testing::internal::CaptureStdout();
            EXPECT_EQ(rws_delete_obsolete(h.f, c.keep.data(), c.nkeep), 0);
            const std::string out = testing::internal::GetCapturedStdout();
            int lines = 0;
            for (char ch : out)
                lines += ch == '\n';
            EXPECT_EQ(lines, c.lines) << type;
            // Character 2 is removed in each case that removes anything, so its message can stand
            // for the others.
            if (c.lines)
                EXPECT_NE(out.find("rws_delete_obsolete() : character 2 removed from font file \"" + name + "\".\n"),
                          std::string::npos)
                    << out;
            int *list = nullptr, count = 0;
            rws_character_numbers(h.f, 1, &list, &count);
            EXPECT_EQ(std::vector<int>(list, list + count), c.left) << type;
            std::free(list);
        }
    }
    Handle h;
    // This handle was never opened, so the arguments are checked before the file. A null list is
    // refused for a length of 1, whereas an empty list with length 0 removes everything.
    EXPECT_EQ(rws_delete_obsolete(h.f, nullptr, 1), RWB_BAD_ARGUMENT);
    const int keep[1] = {1};
    EXPECT_EQ(rws_delete_obsolete(h.f, keep, -1), RWB_BAD_ARGUMENT);
}

TEST(RwsFontFile, NewCharacterTakesTheFileFormatAndUnit)
{
    TempDir dir;
    Handle h;
    ASSERT_EQ(rws_open(h.f, dir.file("n.xq").c_str(), nullptr, 1), 0);
    RwbCharacter *rec = square(3);
    // The record still holds the square with number 3; its points and number must be replaced, not
    // added to.
    EXPECT_EQ(rws_new_character(h.f, rec, 77), 0);
    EXPECT_EQ(rwb_get_number(rec), 77);
    EXPECT_EQ(rwb_get_point_count(rec), 0);
    EXPECT_EQ(rwb_get_flags(rec) & RWB_FORMAT_MASK, RWB_FORMAT_BE);
    EXPECT_EQ(rwb_get_unit(rec, 0), 15000);
    // A new character starts out one unit wide, in place of the 700 set by square().
    EXPECT_DOUBLE_EQ(rwb_get_width(rec), 15000);
    EXPECT_EQ(rws_new_character(h.f, nullptr, 1), RWB_NO_RECORD);
    rwb_delete(&rec);
}

TEST(RwsFontFile, CopyHeaderKeepsTheDestinationType)
{
    TempDir dir;
    Handle a, b;
    ASSERT_EQ(rws_open(a.f, dir.file("a.zr").c_str(), nullptr, 1), 0);
    ASSERT_EQ(rws_open(b.f, dir.file("b.be").c_str(), nullptr, 1), 0);
    int unit = 2048;
    rws_header(a.f, 1, nullptr, const_cast<char *>("Src"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, &unit, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr);
    // The destination comes first. Its type decides how its characters are stored, so it must stay
    // "be" while name and unit are taken over.
    EXPECT_EQ(rws_copy_header(b.f, a.f), 0);
    EXPECT_EQ(rws_get_unit(b.f), 2048);
    char name[13], type[3];
    rws_header(b.f, 0, nullptr, name, nullptr, type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr);
    EXPECT_STREQ(name, "Src");
    EXPECT_STREQ(type, "be");
}

TEST(RwsFontFile, CopyHeaderOfChunkedFilesCarriesThePairLists)
{
    TempDir dir;
    Handle a, b;
    ASSERT_EQ(rws_open(a.f, dir.file("a.qj").c_str(), nullptr, 1), 0);
    ASSERT_EQ(rws_open(b.f, dir.file("b.xq").c_str(), nullptr, 1), 0);
    QjLists *src = rws_get_chunked_file(a.f)->lists;
    // Fetched before the copy and read after it, so the copy has to fill the existing lists, not
    // put new ones in their place.
    QjLists *dst = rws_get_chunked_file(b.f)->lists;
    ASSERT_NE(src, nullptr);
    ASSERT_NE(dst, nullptr);
    for (int k = 0; k < 2; ++k) {
        // Room has to be made before the entries are written, and the count is then set by hand.
        ASSERT_EQ(qjlists_grow(&src->list[k], 40), 0);
        src->list[k].count = 40;
        for (int i = 0; i < 40; ++i) {
            src->list[k].first[i] = int16_t(i + k);
            src->list[k].second[i] = int16_t(100 - i);
        }
        // Emptied, so that the 40 pairs found later can only come from the copy.
        dst->list[k].count = 0;
    }
    int unit = 1000;
    rws_header(a.f, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &unit,
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr);
    EXPECT_EQ(rws_copy_header(b.f, a.f), 0);
    EXPECT_EQ(rws_get_unit(b.f), 1000);
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(dst->list[k].count, 40);
        // The offset k tells the two lists apart, so a swap of them would show. The second value
        // is 100 - 39 = 61.
        EXPECT_EQ(dst->list[k].first[39], 39 + k);
        EXPECT_EQ(dst->list[k].second[39], 61);
    }
}

// Damaged files: every cut and every overwritten stretch gives a status or a
// readable character, never a fault.
TEST(RwsFontFile, DamagedFilesGiveStatuses)
{
    TempDir dir;
    for (const char *file : {"v.zr", "v.be", "v.qj", "v.xq"}) {
        const std::string name = dir.file(file);
        makeFile(name, nullptr, {65, 66, 40000});
        std::vector<char> bytes;
        {
            std::ifstream in(name, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_GT(bytes.size(), 16u) << file;
        std::vector<std::vector<char>> damaged;
        // Cuts at nothing, within the first bytes, at 100, halfway and one byte short of the end.
        // The min keeps the cut at 100 within a shorter file.
        for (size_t cut : {size_t(0), size_t(3), size_t(100), bytes.size() / 2, bytes.size() - 1})
            damaged.emplace_back(bytes.begin(), bytes.begin() + std::min(cut, bytes.size()));
        // The step spreads at most 23 stretches over the file: for 1000 bytes it is 44, with
        // starts from 0 to 968.
        for (size_t at = 0; at + 8 <= bytes.size(); at += bytes.size() / 23 + 1) {
            std::vector<char> d = bytes;
            for (size_t k = 0; k < 8; ++k)
                d[at + k] = char(0xFF);
            damaged.push_back(d);
        }
        int index = 0, opened = 0;
        for (const std::vector<char> &d : damaged) {
            // file + 2 skips "v.", which keeps the extension and with it the type of the damaged
            // copy.
            const std::string bad = dir.file((std::to_string(index++) + "bad." + std::string(file + 2)).c_str());
            {
                // The stream lives in its own block, so the bytes are on disk before the file is
                // opened again.
                std::ofstream out(bad, std::ios::binary | std::ios::trunc);
                out.write(d.data(), std::streamsize(d.size()));
            }
            Handle h;
            // Refusing the file is a valid outcome, as long as the handle is left closed.
            if (rws_open(h.f, bad.c_str(), nullptr, RWS_READ_ONLY) != 0) {
                EXPECT_EQ(rws_is_open(h.f), 0);
                continue;
            }
            ++opened;
            RwbCharacter *rec = rwb_new();
            int n = -1, reads = 0;
            // Damaged links or numbers could lead round in a circle, so the walk stops after 10
            // characters.
            while (rws_read_character(h.f, rec, n, 1) == 0 && reads++ < 10)
                n = rwb_get_number(rec);
            for (int number : {65, 66, 40000})
                rws_read_character(h.f, rec, number, 0);
            // Preset to null, so that the free below is harmless if no list was made.
            int *list = nullptr, count = 0;
            rws_character_numbers(h.f, 1, &list, &count);
            std::free(list);
            rws_header(h.f, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr);
            rwb_delete(&rec);
        }
        EXPECT_GT(opened, 0) << file; // the damage must reach the readers too
    }
}

} // namespace
