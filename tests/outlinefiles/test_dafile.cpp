/*
 * Checks how character files are opened, indexed, written back and closed, through a fixture that
 * supplies the slot, header buffer, capacity and access kind the calls share. A test creates a
 * file or damages a copy of its bytes, opens it with control, queries or changes the header with
 * index, then compares status codes, header words or the bytes on disk. Changes made by index stay
 * in the header buffer until control 3 writes them back, so the order open, change, write back,
 * close matters. Record copies with byte swapping are tried directly on a stdio file.
 */
#include "dafixture.h"

#include <cstring>

namespace {

using dafix::DaFileTest;
using dafix::readBytes;
using dafix::word;
using dafix::writeBytes;

// The bytes of a new empty "zr" file, laid out word by word.
std::vector<uint8_t> expectedNewFile()
{
    // One record of 2048 words, low byte first. The sections chain by their lengths: 12 words from
    // word 56 lead to word 68, 1 word leads to word 69, and the 3 words there end at 72, the total
    // in word 0.
    std::vector<uint8_t> b(4096, 0);
    auto put = [&](int w, int v) {
        b[size_t(2 * w)] = uint8_t(v & 0xFF);
        b[size_t(2 * w + 1)] = uint8_t((v >> 8) & 0xFF);
    };
    put(0, 72);
    put(1, 55);
    const char text[] = "TESTFONT.zr   ";
    memcpy(&b[6], text, 14);
    memset(&b[20], ' ', 98 - 20);
    b[98] = 'z';
    b[99] = 'r';
    const int date[6] = {17, 12, 2026, 17, 12, 2026};
    for (int i = 0; i < 6; ++i)
        put(50 + i, date[i]);
    put(56, 12);
    put(57, 1);
    put(68, 1);
    put(69, 3);
    put(70, 1);
    put(71, 1024);
    return b;
}

TEST_F(DaFileTest, NewFileBytesAndReopen)
{
    const std::string p = path("new.zr");
    createFile(p, "zr");
    EXPECT_EQ(readBytes(p), expectedNewFile());

    kind = ' ';
    ASSERT_EQ(control(1, p), 0);
    EXPECT_EQ(kind, 's');
    EXPECT_EQ(total(), 72);
    int number = 0, record = 0, w = 0;
    EXPECT_EQ(index(7, &number, &record, &w), 0);
    EXPECT_EQ(record * 10000 + w, 11024);
    EXPECT_EQ(index(5, &number, &record, &w), 18);
}

// A file of the other byte order opens swapped, keeps its text readable and
// is written back in the order it had.
TEST_F(DaFileTest, SwappedFileKeepsItsByteOrder)
{
    const std::string p = path("swapped.zr");
    std::vector<uint8_t> b = expectedNewFile();
    // Words 3 to 49 hold text and keep their bytes. The numbers in words 0 to 2 and from 50 on are
    // swapped, so 72 in word 0 becomes 0x4800.
    for (size_t w = 0; w < 2048; ++w)
        if (w < 3 || w > 49)
            std::swap(b[2 * w], b[2 * w + 1]);
    writeBytes(p, b);
    for (char asked : {' ', 'b'}) {
        kind = asked;
        ASSERT_EQ(control(1, p), 0);
        EXPECT_EQ(kind, asked == 'b' ? 'B' : 'S');
        EXPECT_EQ(total(), 72);
        EXPECT_EQ(memcmp(&header[3], "TESTFONT.zr", 11), 0);
        ASSERT_EQ(control(3, p), 0);
        // The header in memory now holds native numbers, so equal bytes prove that the write-back
        // swaps them again.
        EXPECT_EQ(readBytes(p), b);
        ASSERT_EQ(control(5, p), 0);
    }
}

TEST_F(DaFileTest, LongSecondSectionPlacesIndexFurther)
{
    struct Case {
        const char *type;
        // The index follows the second section, so 7 more words there move it from 69 to 76 and
        // the total from 72 to 79. Case matters: "Sc" gets the short form although "sc" and "SC"
        // get the long one.
        int indexWord;
    } cases[] = {{"sc", 76}, {"SC", 76}, {"g3", 76}, {"zr", 69}, {"Sc", 69}, {"be", 69}};
    for (const Case &c : cases) {
        zrfile_set_name(header.data(), "X", c.type);
        ZrLayout lay;
        ASSERT_TRUE(zr_header_layout(header.data(), capacity, &lay)) << c.type;
        EXPECT_EQ(lay.index, c.indexWord) << c.type;
        EXPECT_EQ(total(), c.indexWord + 3) << c.type;
    }
}

TEST_F(DaFileTest, OpenStatuses)
{
    const std::string good = path("good.zr");
    createFile(good, "zr");
    ASSERT_EQ(control(5, good), 0);
    const std::vector<uint8_t> sound = readBytes(good);

    auto damaged = [&](const char *name, auto change) {
        std::vector<uint8_t> b = sound;
        change(b);
        const std::string p = path(name);
        writeBytes(p, b);
        return p;
    };
    auto put = [](std::vector<uint8_t> &b, int w, int v) {
        b[size_t(2 * w)] = uint8_t(v);
        b[size_t(2 * w + 1)] = uint8_t(v >> 8);
    };
    struct Case {
        const char *what;
        std::string file;
        int mode;
        int slot;
        int capacity;
        char kind;
        // 2 is a missing file, 5 a slot number of 0 or 100, 17 a buffer below one record of 2048
        // words, and 3 a file whose header doesn't add up. An index length of 6, for instance,
        // would end at 69 + 6 = 75 while word 0 says 72.
        int status;
    } cases[] = {
        {"missing", path("none.zr"), 1, 7, 300000, ' ', 2},
        {"slot 0", good, 1, 0, 300000, ' ', 5},
        {"slot 100", good, 4, 100, 300000, ' ', 5},
        {"capacity", good, 1, 7, 2047, ' ', 17},
        {"read-only", good, 4, 7, 300000, ' ', 0},
        {"truncated", damaged("short.zr", [](auto &b) { b.resize(100); }), 1, 7, 300000, ' ', 3},
        {"probe", damaged("probe.zr", [&](auto &b) { put(b, 1, 54); }), 1, 7, 300000, ' ', 3},
        {"index length", damaged("l4.zr", [&](auto &b) { put(b, 69, 6); }), 1, 7, 300000, ' ', 3},
        {"section 2", damaged("l2.zr", [&](auto &b) { put(b, 56, 3000); }), 1, 7, 300000, ' ', 3},
        {"total", damaged("t.zr", [&](auto &b) { put(b, 0, 60000); }), 1, 7, 300000, ' ', 3},
        {"end word", damaged("ew.zr", [&](auto &b) { put(b, 71, 0); }), 1, 7, 300000, ' ', 3},
        {"end record past file", damaged("er.zr", [&](auto &b) { put(b, 70, 40); }), 1, 7, 300000,
         ' ', 3},
        {"header past buffer", damaged("big.zr", [&](auto &b) { put(b, 70, 2); }), 1, 7, 2048,
         ' ', 0},
    };
    for (const Case &c : cases) {
        slot = c.slot;
        capacity = c.capacity;
        kind = c.kind;
        EXPECT_EQ(control(c.mode, c.file), c.status) << c.what;
        // Slot and capacity go back to usable values before the close, since a case may have set
        // slot 0 or 100. The close status is ignored because a refused open leaves nothing to
        // close.
        slot = 7;
        capacity = 300000;
        control(5, c.file);
    }
}

TEST_F(DaFileTest, AccessChoiceByCapacity)
{
    const std::string p = path("access.zr");
    createFile(p, "zr");
    struct Case {
        int capacity;
        char asked;
        char kind;
        // Holding the file whole takes a buffer larger than its one record: 2049 words give 's',
        // exactly 2048 give 'b'. A request for blocks wins over a large buffer, and the case of
        // the answer follows the file's byte order, not the request.
        int status;
    } cases[] = {
        {2049, ' ', 's', 0}, {2048, ' ', 'b', 0}, {300000, 'b', 'b', 0}, {300000, 'B', 'b', 0},
    };
    for (const Case &c : cases) {
        capacity = c.capacity;
        kind = c.asked;
        EXPECT_EQ(control(1, p), c.status) << c.capacity;
        EXPECT_EQ(kind, c.kind) << c.capacity;
        control(5, p);
    }
}

// A header longer than one record is read whole in block access, and
// refused by a buffer that cannot hold it.
TEST_F(DaFileTest, HeaderOverOneRecord)
{
    const std::string p = path("long.zr");
    ASSERT_EQ(control(2, p), 0);
    zrfile_set_name(header.data(), "LONG", "zr");
    int n = 0, r = 3, w = 800;
    index(4, &n, &r, &w);
    for (int k = 0; k < 700; ++k) {
        n = k, r = 3, w = 1 + k;
        ASSERT_EQ(index(3, &n, &r, &w), 0);
    }
    ASSERT_EQ(total(), 72 + 2100);
    ASSERT_EQ(control(3, p), 0);
    control(5, p);
    struct Case {
        int capacity;
        // 2048 words can't hold the header of 72 + 2100 = 2172. 4096 can, but not the three
        // records of the file; 8000 exceed their 6144.
        int status;
    } cases[] = {{2048, 17}, {4096, 0}, {8000, 0}};
    for (const Case &c : cases) {
        capacity = c.capacity;
        kind = ' ';
        EXPECT_EQ(control(1, p), c.status) << c.capacity;
        if (c.status == 0) {
            EXPECT_EQ(kind, c.capacity > 3 * 2048 ? 's' : 'b');
            // The entry of character 699 starts at header word 72 + 3 * 699 = 2169, so finding it
            // shows that the second record was read too.
            n = 699;
            EXPECT_EQ(index(1, &n, &r, &w), 0);
            EXPECT_EQ(r * 10000 + w, 30700);
        }
        control(5, p);
    }
}

TEST_F(DaFileTest, IndexNumbersAndOrder)
{
    zrfile_set_name(header.data(), "IDX", "zr");
    struct Entry {
        int number, record, word;
    } entries[] = {{9, 1, 1200}, {40000, 2, 5}, {5, 1, 1025}, {65534, 1, 1500}};
    for (Entry e : entries)
        ASSERT_EQ(index(3, &e.number, &e.record, &e.word), 0);
    // Entries stay in the order of insertion and store the number plus one: 40000 came second, so
    // it is at word 75 as 40001 - 65536 = -25535.
    EXPECT_EQ(header[72 + 3], -25535);
    EXPECT_EQ(header[58], 4);

    struct Case {
        int mode;
        int number, record, word;
        int status;
        // Mode 1 looks up a number, 2 and 10 step to the next higher and lower number, and 9 steps
        // by position in the file. After 9 comes 40000 by number, but after record 1, word 1200
        // comes word 1500, which belongs to 65534. Mode 11 asks for a number above the highest and
        // gets 17 while 65534 is taken.
        int wantNumber, wantRecord, wantWord;
    } cases[] = {
        {1, 40000, 0, 0, 0, 40000, 2, 5},
        {1, 6, 0, 0, 18, 6, 0, 0},
        {2, -33000, 0, 0, 0, 5, 1, 1025},
        {2, 9, 0, 0, 0, 40000, 2, 5},
        {2, 40000, 0, 0, 0, 65534, 1, 1500},
        {2, 65534, 0, 0, 18, 65534, 0, 0},
        {10, 40000, 0, 0, 0, 9, 1, 1200},
        {10, 5, 0, 0, 18, 5, 0, 0},
        {5, 0, 0, 0, 0, 5, 1, 1025},
        {9, 0, 1, 1200, 0, 65534, 1, 1500},
        {9, 0, 2, 5, 18, 0, 2, 5},
        {11, 3, 0, 0, 17, 3, 0, 0},
    };
    for (const Case &c : cases) {
        int number = c.number, record = c.record, w = c.word;
        EXPECT_EQ(index(c.mode, &number, &record, &w), c.status) << c.mode << " " << c.number;
        EXPECT_EQ(number, c.wantNumber) << c.mode << " " << c.number;
        EXPECT_EQ(record, c.wantRecord) << c.mode << " " << c.number;
        EXPECT_EQ(w, c.wantWord) << c.mode << " " << c.number;
    }
    // With 65534 deleted the highest number is 40000, so mode 11 can offer 40001.
    int number = 65534;
    int record = 0, w = 0;
    ASSERT_EQ(index(6, &number, &record, &w), 0);
    number = 0;
    EXPECT_EQ(index(11, &number, &record, &w), 0);
    EXPECT_EQ(number, 40001);
}

TEST_F(DaFileTest, DeleteMovesEndOnlyForTheLastCharacter)
{
    struct Case {
        int deleted;
        // Last means last by position: character 2 starts at record 3, word 1, so deleting it
        // moves the end to the word before, record 2, word 2048. Deleting 3, the highest number,
        // leaves the end alone.
        int endRecord, endWord;
    } cases[] = {{2, 2, 2048}, {1, 3, 100}, {3, 3, 100}};
    for (const Case &c : cases) {
        zrfile_set_name(header.data(), "DEL", "zr");
        int er = 3, ew = 100, n = 0;
        index(4, &n, &er, &ew);
        int entries[][3] = {{1, 1, 1025}, {2, 3, 1}, {3, 2, 10}};
        for (auto &e : entries)
            index(3, &e[0], &e[1], &e[2]);
        int number = c.deleted, record = 0, w = 0;
        ASSERT_EQ(index(6, &number, &record, &w), 0);
        EXPECT_EQ(index(7, &number, &record, &w), 0);
        EXPECT_EQ(record * 10000 + w, c.endRecord * 10000 + c.endWord) << c.deleted;
        EXPECT_EQ(total(), 72 + 6);
        EXPECT_EQ(header[total()], 0);
        number = c.deleted;
        EXPECT_EQ(index(1, &number, &record, &w), 18);
    }
}

TEST_F(DaFileTest, ShiftCarriesIntoNextRecord)
{
    zrfile_set_name(header.data(), "SH", "zr");
    int n = 4, r = 1, w = 2000;
    index(3, &n, &r, &w);
    ASSERT_EQ(index(8, &n, &r, &w, 2048), 0);
    n = 4;
    index(1, &n, &r, &w);
    EXPECT_EQ(r * 10000 + w, 22000);
    ASSERT_EQ(index(8, &n, &r, &w, 100), 0);
    index(1, &n, &r, &w);
    // 2000 + 100 passes word 2048 by 52, which carries the character into record 3.
    EXPECT_EQ(r * 10000 + w, 30052);
    index(7, &n, &r, &w);
    // The end moved by both shifts: 1024 + 2148 = 3172, which is record 2, word 1124.
    EXPECT_EQ(r * 10000 + w, 21124);
}

// A write-back that fails at any step leaves the file as it was, with no
// stray file beside it.
TEST_F(DaFileTest, FailedWriteBackLeavesOldFile)
{
    const std::string p = path("keep.zr");
    createFile(p, "zr");
    const std::vector<uint8_t> before = readBytes(p);
    struct Case {
        OutFileOp op;
        int nth;
        int status;
    } cases[] = {
        {OUTFILE_OP_WRITE, 1, 4}, {OUTFILE_OP_OPEN, 1, 4}, {OUTFILE_OP_RENAME, 1, 4},
        {OUTFILE_OP_FLUSH, 1, 4}, {OUTFILE_OP_READ, 2, 4},
    };
    for (const Case &c : cases) {
        zrfile_set_name(header.data(), "CHANGED", "zr");
        outfile_reset_failures();
        // Makes the given call of this operation fail. The failures are reset before the file is
        // read back, so that the check itself isn't hit.
        outfile_fail_nth(c.op, c.nth, false);
        EXPECT_EQ(control(3, p), c.status) << c.op;
        outfile_reset_failures();
        EXPECT_EQ(readBytes(p), before) << c.op;
        EXPECT_EQ(system(("test $(ls '" + dir + "' | wc -l) -eq 1").c_str()), 0) << c.op;
    }
    EXPECT_EQ(control(3, p), 0);
    EXPECT_EQ(word(readBytes(p), 3), word(std::vector<uint8_t>{'C', 'H'}, 0));
}

TEST_F(DaFileTest, ReadOnlyFileRefusesWriteBack)
{
    const std::string p = path("ro.zr");
    createFile(p, "zr");
    control(5, p);
    const std::vector<uint8_t> before = readBytes(p);
    ASSERT_EQ(control(4, p), 0);
    EXPECT_EQ(control(3, p), 4);
    EXPECT_EQ(readBytes(p), before);
}

TEST_F(DaFileTest, RecordsAndWordCopies)
{
    const std::string p = path("rec.zr");
    FILE *f = fopen(p.c_str(), "w+b");
    int16_t rec[2048];
    for (int i = 0; i < 2048; ++i)
        rec[i] = int16_t(i);
    int one = 1, two = 2, st = -1, count = 60;
    char swapped = 'B';
    // Record 2 is written before record 1 exists. Kind 'B' swaps the words for the file, and rec
    // must be back in native order afterwards because the caller goes on using it.
    EXPECT_EQ(zr_write_record(f, &two, rec, &swapped, &st), 0);
    EXPECT_EQ(rec[1], 1);
    EXPECT_EQ(zr_write_record(f, &one, rec, &swapped, &st), 0);
    int16_t back[60];
    EXPECT_EQ(zr_read_record(f, &one, &count, back, "s", &st), 0);
    // Written swapped but read with 's', which doesn't swap, so 0x0001 appears as 0x0100.
    EXPECT_EQ(back[1], 0x0100);
    EXPECT_EQ(back[3], 3); // text words keep their bytes
    EXPECT_EQ(zr_read_record(f, &two, &count, back, "S", &st), 0);
    EXPECT_EQ(back[3], 3);
    EXPECT_EQ(zr_read_record(f, &two, &count, back, "s", &st), 0);
    EXPECT_EQ(back[3], 0x0300); // only record 1 keeps its text bytes
    int three = 3;
    EXPECT_EQ(zr_read_record(f, &three, &count, back, "s", &st), 1);
    outfile_fail_nth(OUTFILE_OP_WRITE, 1, false);
    EXPECT_EQ(zr_write_record(f, &one, rec, &swapped, &st), 1);
    EXPECT_EQ(rec[5], 5); // restored after the failed write
    fclose(f);

    int d, m, y;
    // A clock that fails gives the fallback date of day 1, month 1, year 1900.
    outfile_set_clock([](int *, int *, int *) { return false; });
    zr_today(&d, &m, &y);
    EXPECT_EQ(d * 1000000 + m * 10000 + y, 1011900);
}

} // namespace
