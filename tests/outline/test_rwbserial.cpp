/*
 * Checks the byte form of outline records: writing one, reading it back, and finding records in a
 * buffer that holds several end to end. Most tests build a record with recordOf, turn it into
 * bytes with serialized, and then compare, damage or search those bytes. The size argument goes in
 * as the bytes available and comes out as the bytes used, or 0 on failure, so it has to be set
 * again before each call. The last tests share one buffer of three records whose offsets they
 * spell out.
 */
#include <gtest/gtest.h>

#include "outlinerecords.h"
#include "rwbextra.h"
#include "rwbheader.h"
#include "rwbqueries.h"
#include "rwbserial.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<char>;

// Extra data begins with its own length as a 32-bit integer that counts those four bytes too. A
// length below 4 could not hold that word, so it means no extra data here.
Record recordOf(const std::vector<OutlinePoint> &points, int number, int32_t extraLength)
{
    Record rec = newRecord();
    const PointArrays arrays = arraysOf(points);
    rwb_set_metrics(rec.get(), number, 500, 25, 1000, -1);
    rwb_set_unit(rec.get(), 1000);
    // The flags beyond the format are set so that a round trip shows whether they are kept too.
    rwb_set_flags(rec.get(), RWB_FORMAT_QQ | RWB_SELECT_POINTS | RWB_MARK);
    rwb_set_points(rec.get(), arrays.count(), arrays.types.data(), arrays.x.data(), arrays.y.data());
    if (extraLength >= 4) {
        std::vector<unsigned char> extra(size_t(extraLength), 0x5A);
        std::memcpy(extra.data(), &extraLength, 4);
        rwb_set_extra(rec.get(), extra.data());
    }
    return rec;
}

// Calls the writer twice: with a null buffer it only reports the size needed, then it fills a
// buffer of exactly that size. The checks are EXPECT because gtest's ASSERT macros cannot be used
// in a function that returns a value.
Bytes serialized(RwbCharacter *rec, int withExtra)
{
    unsigned size = 0;
    EXPECT_EQ(rwb_serialize(rec, withExtra, nullptr, &size), 0);
    Bytes out(size);
    EXPECT_EQ(rwb_serialize(rec, withExtra, out.data(), &size), 0);
    EXPECT_EQ(size, out.size());
    return out;
}

// Copies through memcpy because the fields may be unaligned: extra data after three points starts
// at byte 82, where a direct int32_t access would be undefined.
template <class T> void poke(Bytes &bytes, size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

template <class T> T peek(const Bytes &bytes, size_t at)
{
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The third point repeats the first and closes the contour. Its three points take 30 bytes, so the
// record without extra data is 82 bytes, a number used throughout the tests below.
const std::vector<OutlinePoint> kTriangle = {{RWB_FIRST, 0, 0}, {RWB_CORNER, 100, 0}, {RWB_CORNER, 0, 0}};

TEST(RwbSerial, SizesFollowPointsAndExtra)
{
    struct Case {
        const char *name;
        int32_t extra;
        int withExtra;
        unsigned size;
        uint32_t storedExtra;
    };
    // 82 is the head of 52 plus three points of 10, and 16 extra bytes make it 98. When the extra
    // data is left out, the size stored at byte 48 must be 0 as well, or a reader would look for
    // bytes that are not there.
    const Case cases[] = {
        {"three points", 0, 1, 82, 0},
        {"with 16 extra bytes", 16, 1, 98, 16},
        {"extra left out", 16, 0, 82, 0},
    };
    for (const Case &c : cases) {
        Record rec = recordOf(kTriangle, 3, c.extra);
        const Bytes bytes = serialized(rec.get(), c.withExtra);
        EXPECT_EQ(bytes.size(), c.size) << c.name;
        EXPECT_EQ(peek<uint32_t>(bytes, 48), c.storedExtra) << c.name;
    }
    // A new record has no points, so it is written as the bare head.
    Record empty = newRecord();
    EXPECT_EQ(serialized(empty.get(), 1).size(), 52u);
}

TEST(RwbSerial, GoldenBytes)
{
    Record rec = newRecord();
    const int16_t types[] = {RWB_FIRST, RWB_CORNER};
    const float xs[] = {1.0f, 2.5f};
    const float ys[] = {-1.0f, 0.0f};
    rwb_set_metrics(rec.get(), 7, 500, 25, 0, -1);
    rwb_set_unit(rec.get(), 1000);
    rwb_set_flags(rec.get(), 1);
    rwb_set_points(rec.get(), 2, types, xs, ys);
    rec->originX = 99; // not stored
    // Fixing the exact bytes catches a change of field order, width or padding that a round trip
    // would miss when writer and reader change together. Two points make 72 bytes.
    const unsigned char expected[] = {
        0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x7F, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x39, 0x40, //
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xBF, //
        0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0x40, //
        0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0x00, 0x00,
    };
    const Bytes bytes = serialized(rec.get(), 1);
    ASSERT_EQ(bytes.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof expected), 0);
}

TEST(RwbSerial, OutputBufferTooSmall)
{
    Record rec = recordOf(kTriangle, 3, 0);
    // One byte less than the 82 the record needs, the closest size that must be refused.
    Bytes out(81);
    unsigned size = 81;
    // An old status is planted so that the 0 below shows the call reset it.
    rec->status = 4;
    EXPECT_EQ(rwb_serialize(rec.get(), 1, out.data(), &size), 109);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(rwb_get_status(rec.get()), 0); // 109 is not stored
    // A buffer without a size gives no known room, so it is refused in the same way as one that is
    // too small.
    EXPECT_EQ(rwb_serialize(rec.get(), 1, out.data(), nullptr), 109);
    size = 5;
    EXPECT_EQ(rwb_serialize(nullptr, 1, nullptr, &size), 103);
    EXPECT_EQ(size, 0u);
}

TEST(RwbSerial, RoundTripGivesEqualRecords)
{
    struct Case {
        const char *name;
        std::vector<OutlinePoint> points;
        int32_t extra;
    };
    // The second square lies within the first, and negative coordinates make sure that signs
    // survive.
    std::vector<OutlinePoint> two = closedSquare(-10, 5, 40);
    const std::vector<OutlinePoint> inner = closedSquare(0, 15, 5);
    two.insert(two.end(), inner.begin(), inner.end());
    const Case cases[] = {
        {"no points", {}, 0},
        {"one point", {{RWB_FIRST, 3, 4}}, 0},
        {"triangle with extra", kTriangle, 24},
        {"two contours", two, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record rec = recordOf(c.points, 40, c.extra);
        const Bytes bytes = serialized(rec.get(), 1);
        Record back = newRecord();
        unsigned size = unsigned(bytes.size());
        ASSERT_EQ(rwb_deserialize(back.get(), bytes.data(), &size), 0);
        // On success the size is the number of bytes consumed, here the whole block.
        EXPECT_EQ(size, bytes.size());
        EXPECT_EQ(rwb_compare(back.get(), rec.get(), 1), 0);
        EXPECT_EQ(rwb_get_flags(back.get()), rwb_get_flags(rec.get()));
        // Compares the header floats bit by bit, so that values the reader has to derive from the
        // points must come out exactly as they did when the record was built.
        EXPECT_EQ(std::memcmp(back->header, rec->header, 17 * sizeof(float)), 0);
        EXPECT_EQ(rwb_get_contour_count(back.get()), rwb_get_contour_count(rec.get()));
        // Writing the copy again must give the same bytes, which also covers the extra data.
        EXPECT_EQ(serialized(back.get(), 1), bytes);
    }
}

TEST(RwbSerial, ReadingReplacesWhatTheRecordHeld)
{
    Record rec = recordOf(kTriangle, 3, 0);
    const Bytes bytes = serialized(rec.get(), 1);
    // The target starts with more points than the block and with extra data, so anything left over
    // would show in the checks: the extra data must be gone, and the right edge must be 100, not
    // 9.
    Record back = recordOf(closedSquare(0, 0, 9), 8, 16);
    unsigned size = unsigned(bytes.size());
    ASSERT_EQ(rwb_deserialize(back.get(), bytes.data(), &size), 0);
    EXPECT_EQ(rwb_get_extra(back.get()), nullptr);
    EXPECT_EQ(rwb_get_point_count(back.get()), 3);
    EXPECT_EQ(rwb_get_xmax(back.get()), 100.0f);
}

TEST(RwbSerial, DamagedBlocksAreRefused)
{
    Record rec = recordOf(kTriangle, 3, 16);
    const Bytes good = serialized(rec.get(), 1); // 98 bytes
    struct Case {
        const char *name;
        void (*damage)(Bytes &);
    };
    // In the good block the head fills bytes 0 to 51, the points 52 to 81 and the extra data 82 to
    // 97. Byte 0 holds the point count, byte 48 the extra size, and byte 82 the extra data's own
    // length, which must agree with byte 48. An extra size of 17 would need 99 bytes, and 4 points
    // would need 108. In the last case 10n is 2^32 - 6, which still fits in 32 bits; only adding
    // the 10 extra bytes wraps it to 4.
    const Case cases[] = {
        {"one byte short", [](Bytes &b) { b.pop_back(); }},
        {"shorter than a head", [](Bytes &b) { b.resize(51); }},
        {"head only", [](Bytes &b) { b.resize(52); }},
        {"empty", [](Bytes &b) { b.clear(); }},
        {"extra size 2", [](Bytes &b) { poke<uint32_t>(b, 48, 2); }},
        {"extra size 3", [](Bytes &b) { poke<uint32_t>(b, 48, 3); }},
        {"extra beyond the block", [](Bytes &b) { poke<uint32_t>(b, 48, 17); }},
        {"extra size near 4G", [](Bytes &b) { poke<uint32_t>(b, 48, 0xFFFFFFF0u); }},
        {"extra shorter than its own length", [](Bytes &b) { poke<uint32_t>(b, 48, 8); }},
        {"extra longer than its own length", [](Bytes &b) { poke<int32_t>(b, 82, 12); }},
        {"extra length word huge", [](Bytes &b) { poke<int32_t>(b, 82, 0x7FFFFFFF); }},
        {"negative point count", [](Bytes &b) { poke<int32_t>(b, 0, -1); }},
        {"most negative point count", [](Bytes &b) { poke<int32_t>(b, 0, INT_MIN); }},
        {"more points than bytes", [](Bytes &b) { poke<int32_t>(b, 0, 4); }},
        {"largest point count", [](Bytes &b) { poke<int32_t>(b, 0, INT_MAX); }},
        // 10n is 2^32 + 4: a 32-bit sum would take it for 4 bytes.
        {"point bytes wrap 32 bits", [](Bytes &b) { poke<int32_t>(b, 0, 0x1999999A), poke<uint32_t>(b, 48, 0); }},
        {"points and extra wrap 32 bits",
         [](Bytes &b) { poke<int32_t>(b, 0, 0x19999999), poke<uint32_t>(b, 48, 10); }},
    };
    for (const Case &c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        // An exact heap copy, so that the sanitizer sees any read past it.
        std::unique_ptr<char[]> exact(new char[bytes.size() + 1]);
        std::memcpy(exact.get(), bytes.data(), bytes.size());
        // The target holds five points beforehand, so a count of 5 afterwards shows that a refused
        // block leaves the old points in place.
        Record back = recordOf(closedSquare(0, 0, 9), 8, 0);
        unsigned size = unsigned(bytes.size());
        EXPECT_EQ(rwb_deserialize(back.get(), exact.get(), &size), 110) << c.name;
        EXPECT_EQ(size, 0u) << c.name;
        // Unlike 109 from the writer, 110 is also stored in the record.
        EXPECT_EQ(rwb_get_status(back.get()), 110) << c.name;
        EXPECT_EQ(rwb_get_point_count(back.get()), 5) << c.name;
        // The failed read set the size to 0, so it must be restored, or the head reader would
        // refuse the block just for being empty.
        size = unsigned(bytes.size());
        int n = -7;
        EXPECT_EQ(rwb_serial_read_head(&n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       exact.get(), &size),
                  110)
            << c.name;
        // A scan stops at the first block that does not hold together, so a damaged first record
        // leaves a count of 0 and no number at ordinal 0.
        EXPECT_EQ(rwb_serial_count(exact.get(), unsigned(bytes.size())), 0) << c.name;
        EXPECT_EQ(rwb_serial_index(0, exact.get(), unsigned(bytes.size())), -1) << c.name;
    }
}

TEST(RwbSerial, MissingArguments)
{
    Record rec = recordOf(kTriangle, 3, 0);
    const Bytes good = serialized(rec.get(), 1);
    unsigned size = unsigned(good.size());
    // A missing record gives 103, while a missing buffer or size gives 110, the same code as a
    // damaged block.
    EXPECT_EQ(rwb_deserialize(nullptr, good.data(), &size), 103);
    EXPECT_EQ(size, 0u);
    size = unsigned(good.size());
    EXPECT_EQ(rwb_deserialize(rec.get(), nullptr, &size), 110);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(rwb_deserialize(rec.get(), good.data(), nullptr), 110);
    size = unsigned(good.size());
    EXPECT_EQ(rwb_deserialize_at(rec.get(), 0, 0, nullptr, &size), 110);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(rwb_deserialize_at(rec.get(), 0, 0, good.data(), nullptr), 110);
    EXPECT_EQ(rwb_serial_head_at(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                                 good.data(), nullptr),
              110);
    EXPECT_EQ(rwb_serial_read_head(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   good.data(), nullptr),
              110);
    int key = 0;
    const char *position = good.data();
    unsigned remaining = unsigned(good.size());
    // Without a key the seek also clears position and remaining, so a caller that ignores the
    // status is left with no bytes to read.
    EXPECT_EQ(rwb_serial_seek(0, nullptr, &position, &remaining), 110);
    EXPECT_EQ(position, nullptr);
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(rwb_serial_seek(0, &key, nullptr, &remaining), 110);
    // A null buffer counts as empty whatever size is given with it.
    EXPECT_EQ(rwb_serial_count(nullptr, 100), 0);
    EXPECT_EQ(rwb_serial_number(3, nullptr, 100), -1);
}

// Records numbered 7, 3 and 9 back to back, the second with extra data.
Bytes threeRecords()
{
    // The records take 82, 90 and 102 bytes, so they start at 0, 82 and 172 and end at 274. The
    // tests below rely on these offsets, so any change to points, extra data or order must be
    // carried over to them.
    Bytes all;
    const int numbers[] = {7, 3, 9};
    for (int number : numbers) {
        Record rec = recordOf(number == 9 ? closedSquare(0, 0, 5) : kTriangle, number, number == 3 ? 8 : 0);
        const Bytes one = serialized(rec.get(), 1);
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

TEST(RwbSerial, BufferOfRecordsByOrdinalAndNumber)
{
    const Bytes all = threeRecords();
    const unsigned size = unsigned(all.size());
    ASSERT_EQ(size, 82u + 90u + 102u);
    EXPECT_EQ(rwb_serial_count(all.data(), size), 3);
    // With one byte missing only the last record is lost; the two whole ones before it still
    // count.
    EXPECT_EQ(rwb_serial_count(all.data(), size - 1), 2);
    struct Index {
        int ordinal;
        int number;
    };
    // The same pairs serve both directions: here the ordinal is looked up and the number expected,
    // and in the next table the number is looked up and the ordinal expected.
    const Index indices[] = {{0, 7}, {1, 3}, {2, 9}, {3, -1}, {-1, -1}};
    for (const Index &c : indices)
        EXPECT_EQ(rwb_serial_index(c.ordinal, all.data(), size), c.number) << c.ordinal;
    // Number 4 is not in the buffer and gives -1, while the negative number -3 comes back
    // unchanged.
    const Index numbers[] = {{0, 7}, {1, 3}, {2, 9}, {-1, 4}, {-3, -3}};
    for (const Index &c : numbers)
        EXPECT_EQ(rwb_serial_number(c.number, all.data(), size), c.ordinal) << c.number;
}

TEST(RwbSerial, ReadingARecordOfTheBuffer)
{
    const Bytes all = threeRecords();
    struct Case {
        int mode;
        int key;
        int status;
        unsigned end;
        int number;
    };
    // Mode 1 looks for a record number and mode 0 for an ordinal. end is the offset just past the
    // record read, counted from the start of the buffer, so number 3 gives 82 + 90 = 172. A failed
    // search leaves end at 0 and the number at -1.
    const Case cases[] = {
        {1, 9, 0, 274, 9},
        {0, 1, 0, 172, 3},
        {0, 0, 0, 82, 7},
        {1, 4, 110, 0, -1},
        {0, 3, 110, 0, -1},
        {1, -2, 0, 82, 7}, // no seek: the first record
        {5, 2, 0, 82, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " key " << c.key);
        Record rec = newRecord();
        unsigned size = unsigned(all.size());
        EXPECT_EQ(rwb_deserialize_at(rec.get(), c.mode, c.key, all.data(), &size), c.status);
        EXPECT_EQ(size, c.end);
        EXPECT_EQ(rwb_get_number(rec.get()), c.number);
        size = unsigned(all.size());
        int number = -1, n = -1, flags = 0, unit = 0;
        double width = 0, lsb = 0, height = 0, tsb = 0;
        EXPECT_EQ(rwb_serial_head_at(&n, &flags, &number, &unit, &width, &lsb, &height, &tsb, c.mode, c.key,
                                     all.data(), &size),
                  c.status);
        EXPECT_EQ(number, c.number);
        if (c.status == 0) {
            // The head reader stops where the points begin, so the points and extra data are taken
            // off the end offset. For number 3 that is 172 - 30 - 8 = 134, which is its start at
            // 82 plus the head of 52.
            EXPECT_EQ(size, c.end - 10u * unsigned(n) - (c.number == 3 ? 8u : 0u));
            EXPECT_EQ(flags, RWB_FORMAT_QQ | RWB_SELECT_POINTS | RWB_MARK);
            EXPECT_EQ(unit, 1000);
            EXPECT_EQ(width, 500.0);
            EXPECT_EQ(lsb, 25.0);
            EXPECT_EQ(height, 1000.0);
            EXPECT_EQ(tsb, -1.0);
        } else {
            EXPECT_EQ(size, 0u);
        }
    }
}

TEST(RwbSerial, SeekLeavesThePositionOfTheFoundRecord)
{
    const Bytes all = threeRecords();
    // The key is both input and output: a search by ordinal replaces it with the record's number,
    // and a search by number replaces it with the ordinal.
    int key = 2;
    const char *position = all.data();
    unsigned remaining = unsigned(all.size());
    ASSERT_EQ(rwb_serial_seek(0, &key, &position, &remaining), 0);
    EXPECT_EQ(key, 9);
    EXPECT_EQ(position, all.data() + 172);
    // The remaining bytes count from the found record to the end of the buffer: 274 - 172 = 102.
    EXPECT_EQ(remaining, 102u);
    key = 3;
    position = all.data();
    remaining = unsigned(all.size());
    ASSERT_EQ(rwb_serial_seek(1, &key, &position, &remaining), 0);
    EXPECT_EQ(key, 1);
    EXPECT_EQ(position, all.data() + 82);
}

// Damaged copies of a buffer of records: every reader refuses them or reads
// them within their bytes, and whatever decodes encodes back to the bytes it
// came from.
TEST(RwbSerial, FuzzedBuffersNeverReadOutside)
{
    const Bytes all = threeRecords();
    // A fixed seed makes every run produce the same damage, so a failure can be repeated.
    uint32_t seed = 12345;
    const auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, and the small remainders
        // taken below would show it, so the lowest eight are dropped.
        return seed >> 8;
    };
    // Offsets listed more than once are hit more often. 82 is the start of the second record, 82 +
    // 48 its extra size, and 82 + 82 the length word inside its extra data.
    const size_t headFields[] = {0, 0, 0, 4, 48, 48, 82 + 0, 82 + 48, 82 + 82};
    // One record serves all rounds, so each read also has to replace whatever an earlier one left
    // in it.
    Record rec = newRecord();
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = all;
        const int edits = 1 + int(next() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (next() % 4) {
            case 0:
                bytes[next() % bytes.size()] = char(next());
                break;
            case 1: {
                const size_t at = headFields[next() % (sizeof headFields / sizeof headFields[0])];
                // Mixes small counts, the limits of the type and the count whose byte size wraps
                // 32 bits with one random value.
                const int32_t values[] = {-1, 0, 1, 3, 4, 7, 0x1999999A, INT_MAX, INT_MIN, int32_t(next())};
                poke<int32_t>(bytes, at, values[next() % 10]);
                break;
            }
            case 2:
                bytes.resize(next() % (bytes.size() + 1));
                break;
            default:
                // Alters point data only, where any bit pattern may end up in a type or coordinate
                // and must still be written back unchanged.
                poke<uint32_t>(bytes, 52 + next() % 10, next());
                break;
            }
            // An emptied buffer has to end the edits, because the next one could take a remainder
            // by its size.
            if (bytes.size() < 4)
                break;
        }
        std::unique_ptr<char[]> exact(new char[bytes.size() + 1]);
        if (!bytes.empty())
            std::memcpy(exact.get(), bytes.data(), bytes.size());
        const unsigned total = unsigned(bytes.size());
        const int count = rwb_serial_count(exact.get(), total);
        ASSERT_LE(count, 3);
        // Runs one past the last record on purpose: that ordinal must be refused.
        for (int ordinal = 0; ordinal <= count; ++ordinal) {
            unsigned size = total;
            const int status = rwb_deserialize_at(rec.get(), 0, ordinal, exact.get(), &size);
            ASSERT_TRUE(status == 0 || status == 110) << status;
            // The count and the reader must agree on which records are whole: those below the
            // count decode and the next one does not.
            ASSERT_EQ(status == 0, ordinal < count);
            ASSERT_LE(size, total);
            if (status)
                continue;
            const Bytes again = serialized(rec.get(), 1);
            ASSERT_LE(again.size(), size);
            // size is where the record ends, so its bytes are the last again.size() before that
            // offset. For the undamaged second record that is 172 - 90 = 82 onwards.
            ASSERT_EQ(std::memcmp(again.data(), exact.get() + size - again.size(), again.size()), 0);
            // The result is ignored, as damage may have produced duplicate or negative numbers;
            // the call is made for the reads it does.
            rwb_serial_number(rwb_get_number(rec.get()), exact.get(), total);
        }
    }
}

} // namespace
