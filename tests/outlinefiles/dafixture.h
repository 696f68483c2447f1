/*
 * Gives each direct-access file test its own folder, a fixed date and a header buffer that carries
 * the state of the open file from one call to the next. control() fills or uses that buffer, so
 * index() and total() make sense only after it. TearDown() goes through all slots before it
 * removes the folder, so that no slot stays in use for the next test.
 */
#pragma once
// Shared fixture of the direct-access file tests: a temporary folder, a
// fixed date, slot and file helpers.
#include <gtest/gtest.h>

#include "dafile.h"
#include "outfileio.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace dafix {

inline bool fixedDate(int *day, int *month, int *year)
{
    *day = 17;
    *month = 12;
    *year = 2026;
    return true;
}

inline std::vector<uint8_t> readBytes(const std::string &path)
{
    std::vector<uint8_t> out;
    if (FILE *f = fopen(path.c_str(), "rb")) {
        // c is an int because a char could not tell the byte 0xFF from EOF.
        int c;
        while ((c = fgetc(f)) != EOF)
            out.push_back(uint8_t(c));
        fclose(f);
    }
    return out;
}

inline void writeBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    // A failed assertion leaves this helper only; the calling test runs on.
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Little-endian 16-bit word w of a byte image.
inline int word(const std::vector<uint8_t> &b, size_t w)
{
    // The cast through int16_t keeps the sign: bytes 34 12 give 4660, FF FF give -1.
    return int(int16_t(uint16_t(b[2 * w] | (b[2 * w + 1] << 8))));
}

struct DaFileTest : ::testing::Test {
    std::string dir;
    int slot = 7;
    char kind = ' ';
    std::vector<int16_t> header;
    int capacity = 300000;

    void SetUp() override
    {
        char tmpl[] = "/tmp/kyvdaXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        outfile_set_clock(fixedDate);
        header.assign(size_t(capacity), 0);
    }
    void TearDown() override
    {
        int five = 5, st = 0;
        for (int s = 1; s <= ZR_SLOTS; ++s) {
            zrfile_control(&five, &s, "", header.data(), &capacity, &kind, &st);
            zr_slot_clear(s);
        }
        outfile_reset_failures();
        outfile_set_hook(nullptr, nullptr);
        outfile_set_clock(nullptr);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    std::string path(const char *name) const { return dir + "/" + name; }
    int control(int mode, const std::string &name)
    {
        int st = -1;
        // Lets a test change capacity between calls: the buffer follows it, keeps its contents and
        // gets zeros where it grows.
        header.resize(size_t(capacity));
        zrfile_control(&mode, &slot, name.c_str(), header.data(), &capacity, &kind, &st);
        return st;
    }
    // Creates and writes back an empty file of the given type.
    void createFile(const std::string &name, const char *type)
    {
        ASSERT_EQ(control(2, name), 0);
        zrfile_set_name(header.data(), "TEST FONT ", type);
        ASSERT_EQ(control(3, name), 0);
    }
    int index(int mode, int *number, int *record, int *word, int delta = 0)
    {
        int st = -1;
        zrfile_index(&mode, number, record, word, header.data(), &delta, &st);
        return st;
    }
    // Read as unsigned, so a total of 40000, stored as -25536, comes back right.
    int total() const { return int(uint16_t(header[0])); }
};

} // namespace dafix
