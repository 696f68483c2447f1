/*
 * Exercises zrrecord_io, which stores, reads, steps through and deletes character runs in "zr"
 * files, against real files on disk. Test characters are built from a number, a point count and a
 * seed, so the expected content can be rebuilt at any time instead of being kept. The fixture's
 * slot, kind, header buffer and capacity are shared by the open, record and index calls, so a test
 * sets kind and capacity before opening. Data goes in through put, passes a write-back, close and
 * reopen, and is compared by expectStored. Later tests inject I/O failures, shrink the buffer or
 * damage bytes on disk.
 */
#include "dachar.h"
#include "dafixture.h"

#include <cstring>
#include <random>

namespace {

using dafix::readBytes;
using dafix::writeBytes;

// A character run as the caller holds it: header floats, contour table A
// and packed points B.
struct Char {
    std::vector<float> h = std::vector<float>(ZR_HEADER_FLOATS, 0.0f);
    std::vector<int16_t> a;
    // Both arrays begin with a two-word length that counts those two words as well.
    std::vector<int16_t> b;
};

// Stores the array's own size in its first two words as full blocks of 2048 plus a remainder from
// 1 to 2048. 6002 words give 2 and 1906, while exactly 2048 words give 0 and 2048, not 1 and 0.
// The array must already have its final size, at least two words.
void putLength(std::vector<int16_t> &words)
{
    const int n = int(words.size());
    words[0] = int16_t((n - 1) / 2048);
    words[1] = int16_t(n - 2048 * ((n - 1) / 2048));
}

// Builds a consistent character whose content depends only on the arguments, so a second call with
// the same ones gives the expected value for a comparison.
Char makeChar(int number, int points, int seed)
{
    Char c;
    c.a = {0, 8, 0, 3, 1, 0, 0, int16_t(points)};
    c.b.assign(size_t(2 * points + 2), 0);
    putLength(c.b);
    // Values stay within 1 to 30000, so they fit int16_t and are never zero; a zero read back
    // can't pass for a stored point.
    for (int i = 0; i < 2 * points; ++i)
        c.b[size_t(i + 2)] = int16_t((i * 37 + seed * 101) % 30000 + 1);
    // The total covers the header, A and B, split the same way as in putLength. With 3000 points
    // it is 17 + 8 + 6002 = 6027 words, stored as 2 and 1931.
    const int length = 17 + int(c.a.size()) + int(c.b.size());
    c.h[0] = float((length - 1) / 2048);
    c.h[1] = float(length - 2048 * ((length - 1) / 2048));
    c.h[2] = 3;
    c.h[3] = float(number);
    c.h[5] = 12;
    c.h[6] = 1;
    c.h[7] = float(points);
    for (int k = 8; k < 16; ++k)
        c.h[size_t(k)] = float(seed * 10 + k - 12);
    c.h[16] = 1;
    return c;
}

struct DaCharTest : dafix::DaFileTest {
    // Offers large arrays as capacity and leaves them at that size, so a caller must trim them
    // before comparing. The number is passed by pointer because stepping modes replace it.
    int io(const char *mode, int *number, Char &c, int acap = 4000, int bcap = 40000)
    {
        // Starting at -1 keeps a call that sets no status from looking like success.
        int st = -1;
        c.a.resize(size_t(acap));
        c.b.resize(size_t(bcap));
        zrrecord_io(mode, &slot, number, &kind, header.data(), &capacity, c.h.data(), c.a.data(),
                    &acap, c.b.data(), &bcap, &st);
        return st;
    }
    // Takes the character by value and works on a copy of the number, so nothing the call writes
    // back reaches the caller. The array sizes themselves are passed as the capacities.
    int put(const char *mode, int number, Char c)
    {
        int n = number;
        int acap = int(c.a.size()), bcap = int(c.b.size());
        int st = -1;
        zrrecord_io(mode, &slot, &n, &kind, header.data(), &capacity, c.h.data(), c.a.data(),
                    &acap, c.b.data(), &bcap, &st);
        return st;
    }
    // Reads number and compares with the expected character.
    void expectStored(int number, const Char &want)
    {
        Char got;
        int n = number;
        ASSERT_EQ(io("READ", &n, got), 0) << number;
        for (int k = 0; k < 17; ++k)
            EXPECT_EQ(got.h[size_t(k)], want.h[size_t(k)]) << number << " H" << k + 1;
        // The arrays come back at full capacity; cutting them to the expected size drops the
        // unused tail. A wrong stored length still shows, since the length words are compared too.
        got.a.resize(want.a.size());
        got.b.resize(want.b.size());
        EXPECT_EQ(got.a, want.a) << number;
        EXPECT_EQ(got.b, want.b) << number;
    }
    // Gives the record and word, both counted from 1, of the last word in use; a run appended next
    // starts one word later.
    std::pair<int, int> endPosition()
    {
        int n = 0, r = 0, w = 0;
        index(7, &n, &r, &w);
        return {r, w};
    }
    // A created and written-back file, reopened with the asked kind.
    void reopen(const std::string &p, char asked)
    {
        // The order matters: write back, close, then open. The kind is set last because opening
        // replaces the asked value with the one chosen, for instance ' ' with 's'.
        ASSERT_EQ(control(3, p), 0);
        ASSERT_EQ(control(5, p), 0);
        kind = asked;
        ASSERT_EQ(control(1, p), 0);
    }
};

TEST_F(DaCharTest, WriteReadAndStepAcrossAccessKinds)
{
    struct Case {
        const char *name;
        char asked;
        char kind;
    } cases[] = {{"whole.zr", ' ', 's'}, {"block.zr", 'b', 'b'}};
    for (const Case &c : cases) {
        const std::string p = path(c.name);
        createFile(p, "zr");
        reopen(p, c.asked);
        ASSERT_EQ(kind, c.kind);
        // Stored out of numeric order, so stepping must follow the numbers and not the positions
        // in the file. 40000 also lies beyond the int16_t range.
        const int numbers[] = {9, 40000, 5};
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(put("WRITE", numbers[i], makeChar(numbers[i], 3000 + i, i)), 0) << c.name;
        // Runs start after the 1024 words kept for the index. The three take 25 fixed words each
        // plus 6002 + 6004 + 6006 for B, so the last word is 19111, which is record 10, word 679.
        EXPECT_EQ(endPosition(), std::make_pair(1 + (1024 + 3 * 25 + 18012 - 1) / 2048,
                                                (1024 + 3 * 25 + 18012 - 1) % 2048 + 1));
        reopen(p, c.asked);
        for (int i = 0; i < 3; ++i)
            expectStored(numbers[i], makeChar(numbers[i], 3000 + i, i));

        // Starting at -1, NEXT finds the lowest number. A step past either end gives 18 and leaves
        // the number as it was. Modes work in all capitals or all lower case, but the mixed "Read"
        // gives 1.
        struct Step {
            const char *mode;
            int from;
            int status;
            int to;
        } steps[] = {{"NEXT", -1, 0, 5},     {"next", 9, 0, 40000}, {"NEXT", 40000, 18, 40000},
                     {"PREV", 40000, 0, 9},  {"prev", 5, 18, 5},    {"PREV", -1, 18, -1},
                     {"READ", 6, 18, 6},     {"Read", 5, 1, 5}};
        for (const Step &s : steps) {
            Char got;
            int n = s.from;
            EXPECT_EQ(io(s.mode, &n, got), s.status) << c.name << " " << s.mode << " " << s.from;
            EXPECT_EQ(n, s.to) << c.name << " " << s.mode << " " << s.from;
            if (s.status == 0)
                EXPECT_EQ(got.h[3], float(s.to));
        }
        control(5, p);
    }
}

TEST_F(DaCharTest, ModeOutcomes)
{
    const std::string p = path("modes.zr");
    createFile(p, "zr");
    ASSERT_EQ(put("NEW", 120, makeChar(120, 4, 1)), 0);
    ASSERT_EQ(put("new", 7, makeChar(7, 4, 2)), 0);
    // Snapshot of the index, to show that a refused NEW changes nothing in it.
    const std::vector<int16_t> before(header.begin(), header.begin() + 4000);
    EXPECT_EQ(put("NEW", 7, makeChar(7, 5, 3)), 19);
    EXPECT_EQ(std::vector<int16_t>(header.begin(), header.begin() + 4000), before);

    Char app = makeChar(0, 4, 4);
    int n = 3;
    int acap = int(app.a.size()), bcap = int(app.b.size()), st = -1;
    // Called directly because put would discard the outputs checked here. APP ignores the 3 passed
    // in and assigns the highest number plus one, 120 + 1, both to the number and to the header.
    zrrecord_io("APP", &slot, &n, &kind, header.data(), &capacity, app.h.data(), app.a.data(),
                &acap, app.b.data(), &bcap, &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(n, 121);
    EXPECT_EQ(app.h[3], 121.0f);

    // The rows run in order against one file: READ of 7 gives 18 because the row before it deleted
    // that character.
    struct Case {
        const char *mode;
        int number;
        int status;
    } cases[] = {{"DEL", 8, 18}, {"del", 7, 0}, {"READ", 7, 18}, {"ERASE", 7, 1},
                 {"Write", 7, 1}};
    for (const Case &c : cases) {
        Char any = makeChar(c.number, 3, 5);
        int m = c.number;
        EXPECT_EQ(io(c.mode, &m, any), c.status) << c.mode;
    }
    int free = 40;
    Char any;
    int m = 1;
    // No file has been opened on slot 40 here, so the call must answer with status 2.
    std::swap(slot, free);
    EXPECT_EQ(io("READ", &m, any), 2);
}

// WRITE of what is stored costs nothing; OVER always appends.
TEST_F(DaCharTest, UnchangedWriteIsSkipped)
{
    const std::string p = path("same.zr");
    createFile(p, "zr");
    reopen(p, 'b');
    const Char c = makeChar(33, 40, 1);
    ASSERT_EQ(put("WRITE", 33, c), 0);
    reopen(p, 'b');
    Char got;
    int n = 33;
    ASSERT_EQ(io("READ", &n, got), 0);
    const auto end = endPosition();
    // The counts have to start from zero here, since the reopen and the READ already used the
    // file.
    outfile_reset_failures();
    EXPECT_EQ(put("WRITE", 33, c), 0);
    // Reads must be zero as well: after the READ above, WRITE has to recognise equal content
    // without fetching it again.
    EXPECT_EQ(outfile_count(OUTFILE_OP_WRITE) + outfile_count(OUTFILE_OP_READ), 0);
    EXPECT_EQ(endPosition(), end);

    Char redated = c;
    redated.h[4] = 99; // date words do not count in a "zr" file
    EXPECT_EQ(put("WRITE", 33, redated), 0);
    EXPECT_EQ(endPosition(), end);

    EXPECT_EQ(put("OVER", 33, c), 0);
    EXPECT_NE(endPosition(), end);
    int r = 0, w = 0;
    n = 33;
    index(1, &n, &r, &w);
    EXPECT_EQ(dafix::DaFileTest::total() < r * 2048 + w, true);
    // The new run starts right after the old end. A run here has 17 + 8 + 82 = 107 words, so the
    // first ends at word 1131 and the second starts at 1132.
    EXPECT_EQ(int64_t(r - 1) * 2048 + w, int64_t(end.first - 1) * 2048 + end.second + 1);
}

// After a failed write the file and the index show the old character, and
// the same write tried again really writes.
TEST_F(DaCharTest, FailedWriteKeepsOldAndRetryWrites)
{
    // A failing read is tried only with block access and a failing rename only with whole-file
    // access; a failing write is tried with both.
    struct Case {
        char asked;
        OutFileOp op;
    } cases[] = {{'b', OUTFILE_OP_WRITE}, {'b', OUTFILE_OP_READ}, {' ', OUTFILE_OP_WRITE},
                 {' ', OUTFILE_OP_RENAME}};
    int fileNo = 0;
    for (const Case &c : cases) {
        const std::string p = path(("retry" + std::to_string(++fileNo) + ".zr").c_str());
        createFile(p, "zr");
        reopen(p, c.asked);
        const Char old = makeChar(12, 2100, 1);
        ASSERT_EQ(put("WRITE", 12, old), 0);
        reopen(p, c.asked);
        Char read;
        int n = 12;
        ASSERT_EQ(io("READ", &n, read), 0);
        const std::vector<uint8_t> before = readBytes(p);

        const Char changed = makeChar(12, 2100, 2);
        outfile_reset_failures();
        outfile_fail_nth(c.op, 1, false);
        int st = put("WRITE", 12, changed);
        // With whole-file access the record call changes only the image in memory, so the injected
        // failure shows up at the write-back instead.
        if (zr_whole_file(kind)) {
            EXPECT_EQ(st, 0);
            st = control(3, p);
        }
        EXPECT_NE(st, 0) << c.asked << c.op;
        outfile_reset_failures();
        EXPECT_EQ(readBytes(p), before) << c.asked << c.op;
        // A whole-file image already holds the new character at this point, so only block access
        // can be asked for the old one.
        if (!zr_whole_file(kind))
            expectStored(12, old);

        // The retry must not be skipped as unchanged on the strength of the failed attempt; the
        // reopen below proves that the data reached the disk.
        EXPECT_EQ(put("WRITE", 12, changed), 0) << c.asked << c.op;
        reopen(p, c.asked);
        expectStored(12, changed);
        control(5, p);
    }
}

// Equal run sizes make the end positions comparable. Each run has 17 + 8 + 22 = 47 words, so the
// ends are 1071 and 1118; deleting the last run moves the end back to 1071, and the next write
// returns it to 1118.
TEST_F(DaCharTest, DeletedLastRunIsReused)
{
    const std::string p = path("reuse.zr");
    createFile(p, "zr");
    ASSERT_EQ(put("WRITE", 1, makeChar(1, 10, 1)), 0);
    const auto afterFirst = endPosition();
    ASSERT_EQ(put("WRITE", 2, makeChar(2, 10, 2)), 0);
    const auto afterSecond = endPosition();
    int n = 2;
    Char any;
    ASSERT_EQ(io("DEL", &n, any), 0);
    EXPECT_EQ(endPosition(), afterFirst);
    ASSERT_EQ(put("WRITE", 3, makeChar(3, 10, 3)), 0);
    EXPECT_EQ(endPosition(), afterSecond);
    n = 1;
    ASSERT_EQ(io("DEL", &n, any), 0);
    EXPECT_EQ(endPosition(), afterSecond); // a hole until compaction
    expectStored(3, makeChar(3, 10, 3));
}

// An index that outgrows word 1024 moves every run one record up.
TEST_F(DaCharTest, GrowingIndexShiftsRuns)
{
    struct Case {
        const char *name;
        char asked;
    } cases[] = {{"grow.zr", ' '}, {"growb.zr", 'b'}};
    for (const Case &c : cases) {
        const std::string p = path(c.name);
        createFile(p, "zr");
        reopen(p, c.asked);
        const int count = 330;
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(put("WRITE", i, makeChar(i, 2, i)), 0) << c.name << i;
        EXPECT_GT(total(), 1024);
        int n = 0, r = 0, w = 0;
        index(5, &n, &r, &w);
        // Record 2, word 1025: one whole record above the usual start at record 1, word 1025.
        EXPECT_EQ(r * 10000 + w, 21025) << c.name;
        reopen(p, c.asked);
        for (int i = 0; i < count; i += 7)
            expectStored(i, makeChar(i, 2, i));
        control(5, p);
    }
}

// A full whole-file image is compacted once, then falls back to block
// access.
TEST_F(DaCharTest, FullImageCompactsThenGoesBlockwise)
{
    const std::string p = path("full.zr");
    capacity = 8192;
    createFile(p, "zr");
    reopen(p, ' ');
    ASSERT_EQ(kind, 's');
    // 627 words for a character of 300 points. Twelve of them after the 1024 index words would end
    // at word 8548, beyond the capacity of 8192, so the OVER rounds can't finish without a
    // compaction.
    const int run = 17 + 8 + 602;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(put("OVER", i, makeChar(i, 300, i + round)), 0) << round << i;
    EXPECT_EQ(kind, 's');
    const auto end = endPosition();
    // Only four runs are live, so after compaction the end must lie well below that of twelve
    // runs.
    EXPECT_LT((end.first - 1) * 2048 + end.second, 1024 + 8 * run);
    // Fourteen live runs need 1024 + 14 * 627 = 9802 words, which compaction can't fit into 8192,
    // so the kind has to change.
    for (int i = 4; i < 14; ++i)
        ASSERT_EQ(put("WRITE", i, makeChar(i, 300, i)), 0) << i;
    EXPECT_EQ(kind, 'b');
    reopen(p, ' ');
    EXPECT_EQ(kind, 'b');
    // Characters 0 to 3 were last written in round 2, hence the seed i + 2.
    for (int i = 0; i < 14; ++i)
        expectStored(i, makeChar(i, 300, i < 4 ? i + 2 : i));
}

TEST_F(DaCharTest, DamagedRunsAreRefused)
{
    const std::string good = path("good.zr");
    createFile(good, "zr");
    ASSERT_EQ(put("WRITE", 1, makeChar(1, 10, 1)), 0);
    ASSERT_EQ(control(3, good), 0);
    control(5, good);
    const std::vector<uint8_t> sound = readBytes(good);
    // The run starts at word 1025 of record 1.
    struct Case {
        // Word offsets count from 0, so 1024 is the first header word of the run, 1024 + 17 starts
        // A and 1024 + 25 starts B. The sound run has 47 words with 8 in A and 22 in B, which the
        // altered lengths contradict. The "small A" row writes the 0 already there and fails only
        // through the capacity of 4 passed for A.
        const char *what;
        size_t word;
        int value;
        int capacity;
        int status;
    } cases[] = {
        {"length words", 1025, 100, 300000, 3},
        {"part 1", 1026, 90, 300000, 3},
        {"part 2", 1029, 2000, 300000, 3},
        {"contour length", 1024 + 18, 4000, 300000, 3},
        {"points length", 1024 + 26, 9, 300000, 3},
        {"length past buffer", 1024, 1000, 2048, 17},
        {"small A", 1024, 0, 300000, 17},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> b = sound;
        // Words are stored low byte first: 1000 becomes E8 03.
        b[2 * c.word] = uint8_t(c.value);
        b[2 * c.word + 1] = uint8_t(c.value >> 8);
        writeBytes(good, b);
        capacity = c.capacity;
        kind = ' ';
        ASSERT_EQ(control(1, good), 0) << c.what;
        Char got;
        int n = 1;
        const int acap = std::string(c.what) == "small A" ? 4 : 4000;
        EXPECT_EQ(io("READ", &n, got, acap), c.status) << c.what;
        control(5, good);
    }
}

// Damaged files give status codes and never a fault.
TEST_F(DaCharTest, DamagedFilesNeverCrash)
{
    const std::string seed = path("seed.zr");
    createFile(seed, "zr");
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(put("WRITE", i * 9000, makeChar(i * 9000, 300 + i * 500, i)), 0);
    ASSERT_EQ(control(3, seed), 0);
    control(5, seed);
    const std::vector<uint8_t> sound = readBytes(seed);
    // A fixed seed and plain generator draws repeat the same damage on every run, so a failure can
    // be reproduced.
    std::mt19937 random(27);
    const std::string p = path("fuzz.zr");
    for (int round = 0; round < 150; ++round) {
        std::vector<uint8_t> b = sound;
        const int changes = 1 + int(random() % 6);
        for (int i = 0; i < changes; ++i) {
            // Header words and run starts are the places that matter.
            const size_t at = random() % 3 ? random() % 160 : 2048 + random() % (b.size() - 2048);
            b[at] = uint8_t(random());
        }
        if (random() % 5 == 0)
            b.resize(random() % b.size());
        writeBytes(p, b);
        capacity = random() % 2 ? 300000 : 2048 + int(random() % 8000);
        kind = random() % 2 ? 'b' : ' ';
        if (control(1, p) == 0) {
            Char got;
            int n = -1;
            // The step limit is needed because a damaged index might never lead to 18, and other
            // status codes don't end the loop.
            for (int steps = 0; steps < 10 && io("NEXT", &n, got) != 18; ++steps) {
            }
            // The results are ignored on purpose: with damaged input any status will do, as long
            // as the calls return.
            put("WRITE", 7, makeChar(7, 50, 1));
            control(3, p);
        }
        control(5, p);
    }
}

} // namespace
