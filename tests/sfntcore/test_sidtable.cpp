/*
 * Checks a string pool that hands out consecutive ids from 1 and answers lookups in both
 * directions. Added strings first collect in an unsorted tail, which a sort moves into the ordered
 * part, on request or once the tail grows too long. The tests use the public calls but also read
 * the pool's counters and its two lists, one ordered by string and one by id, so they depend on
 * its layout. Some of them make the allocator fail and check that ids and strings survive.
 */
#include <gtest/gtest.h>

#include "sidtable.h"
#include "zovalloc.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// SidTableFree takes the address of the caller's pointer, so the deleter passes the address of its
// own by-value copy. unique_ptr does not call it for a null pool.
struct PoolDeleter {
    void operator()(SidTable *t) const { SidTableFree(&t); }
};
typedef std::unique_ptr<SidTable, PoolDeleter> Pool;

Pool newPool()
{
    return Pool(SidTableNew());
}

} // namespace

TEST(SidTable, EmptyAndNullPoolsAnswerNone)
{
    Pool pool = newPool();
    ASSERT_TRUE(pool);
    EXPECT_EQ(SidTableCount(pool.get()), 0u);
    // An unknown id yields a fixed placeholder, not null, so callers can print or compare the
    // result without testing it.
    EXPECT_STREQ(SidTableGetString(pool.get(), 1), ".si.not.defined.");
    EXPECT_EQ(SidTableLookupSid(pool.get(), "a"), SID_NONE);
    // A null string is refused and not stored as an empty one, which is why the count is still 0
    // afterwards.
    EXPECT_EQ(SidTableGetSid(pool.get(), nullptr), SID_NONE);
    EXPECT_EQ(SidTableCount(pool.get()), 0u);

    EXPECT_EQ(SidTableGetSid(nullptr, "a"), SID_NONE);
    EXPECT_EQ(SidTableLookupSid(nullptr, "a"), SID_NONE);
    EXPECT_STREQ(SidTableGetString(nullptr, 1), ".si.not.defined.");
    EXPECT_EQ(SidTableCount(nullptr), 0u);
    SidTable *none = nullptr;
    // Freeing accepts both a pointer that holds null and a null address.
    SidTableFree(&none);
    SidTableFree(nullptr);
    EXPECT_EQ(none, nullptr);
}

TEST(SidTable, IdsFollowFirstAdditionAndStringsAreDistinctByBytes)
{
    Pool pool = newPool();
    // string, expected id: a repeat gives the first id; case and the empty
    // string make strings of their own.
    const struct {
        const char *string;
        uint32_t sid;
    } cases[] = {{"A", 1}, {"a", 2}, {"A", 1}, {"", 3}, {"a", 2}, {"b", 4}, {"", 3}};
    for (const auto &c : cases)
        EXPECT_EQ(SidTableGetSid(pool.get(), c.string), c.sid) << '"' << c.string << '"';
    EXPECT_EQ(SidTableCount(pool.get()), 4u);
    // Seven requests added four distinct strings, so the next id is 5; repeats use up no ids.
    EXPECT_EQ(pool->sidnext, 5u);
    EXPECT_STREQ(SidTableGetString(pool.get(), 3), "");
    EXPECT_STREQ(SidTableGetString(pool.get(), 4), "b");
    // Looking a string up must not add it, unlike SidTableGetSid, and the unchanged count below
    // shows that.
    EXPECT_EQ(SidTableLookupSid(pool.get(), "c"), SID_NONE);
    EXPECT_EQ(SidTableCount(pool.get()), 4u);
    // Tries the id below the first, the one just past the last, and the value that means no id at
    // all.
    for (uint32_t absent : {0u, 5u, SID_NONE})
        EXPECT_STREQ(SidTableGetString(pool.get(), absent), ".si.not.defined.") << absent;
}

TEST(SidTable, CompareOrdersTheStringsOfTwoIds)
{
    Pool pool = newPool();
    // b is added first and so has the lower id; the comparisons below therefore hold only if
    // strings are compared and not ids.
    const uint32_t b = SidTableGetSid(pool.get(), "b");
    const uint32_t a = SidTableGetSid(pool.get(), "a");
    EXPECT_GT(SidTableCompare(pool.get(), b, a), 0);
    EXPECT_LT(SidTableCompare(pool.get(), a, b), 0);
    EXPECT_EQ(SidTableCompare(pool.get(), a, a), 0);
    // Absent ids take part as ".si.not.defined."; '.' sorts before letters.
    EXPECT_EQ(SidTableCompare(pool.get(), 7, 9), 0);
    EXPECT_LT(SidTableCompare(pool.get(), 7, a), 0);
}

TEST(SidTable, ThePoolSortsItselfBehind256UnsortedStrings)
{
    Pool pool = newPool();
    std::vector<std::string> names;
    // Added in descending order so that the sort has something to do.
    for (int i = 0; i < 600; ++i)
        names.push_back("g" + std::to_string(100000 - i));
    for (int i = 0; i < 600; ++i) {
        ASSERT_EQ(SidTableGetSid(pool.get(), names[i].c_str()), uint32_t(i + 1));
        // The limit is inclusive: 256 strings may wait unsorted, and the 257th addition sorts all
        // 257 at once.
        if (i + 1 == 256) {
            EXPECT_EQ(pool->nsorted, 0u);
        }
        if (i + 1 == 257) {
            EXPECT_EQ(pool->nsorted, 257u);
            ASSERT_NE(pool->pSIListR, nullptr);
        }
        // The subtraction is unsigned, so if nsorted ever exceeded ninfos it would wrap to a huge
        // value and fail here as well.
        EXPECT_LE(pool->ninfos - pool->nsorted, 256u);
    }
    // Strictly less, so a string stored twice would fail too. Writing the bound as i + 1 avoids
    // the wrap that nsorted - 1 would cause at zero.
    for (uint32_t i = 0; i + 1 < pool->nsorted; ++i)
        EXPECT_LT(strcmp(pool->pstrings + pool->pSIList[i].position, pool->pstrings + pool->pSIList[i + 1].position), 0);
    // Both directions hold for the sorted part and the tail behind it.
    for (int i = 0; i < 600; ++i) {
        EXPECT_EQ(SidTableLookupSid(pool.get(), names[i].c_str()), uint32_t(i + 1));
        EXPECT_EQ(SidTableGetString(pool.get(), uint32_t(i + 1)), names[i]);
    }
    SidTableSort(pool.get());
    EXPECT_EQ(pool->nsorted, 600u);
    for (int i = 0; i < 600; i += 37)
        EXPECT_EQ(SidTableGetString(pool.get(), uint32_t(i + 1)), names[i]);
}

TEST(SidTable, TheBufferGrowsIn128ByteStepsAndStringsSurviveAMove)
{
    Pool pool = newPool();
    const std::string longName(300, 'x');
    EXPECT_EQ(SidTableGetSid(pool.get(), longName.c_str()), 1u);
    // 300 characters and the terminator need 301 bytes, which rounds up to three steps of 128.
    EXPECT_EQ(pool->lstrings, 384u);
    EXPECT_EQ(pool->nstrings, 301u);
    EXPECT_EQ(pool->linfos, 16u);
    for (int i = 0; i < 40; ++i)
        SidTableGetSid(pool.get(), ("name" + std::to_string(i)).c_str());
    // 41 entries round up to 48, three steps of 16.
    EXPECT_EQ(pool->linfos, 48u);
    // Entries hold offsets into the string buffer and not pointers, so the first string can still
    // be found after the buffer has grown.
    EXPECT_EQ(SidTableGetString(pool.get(), 1), longName);
    EXPECT_STREQ(SidTableGetString(pool.get(), 41), "name39");
}

TEST(SidTable, AFailedAdditionLeavesThePoolAsItWas)
{
    Pool pool = newPool();
    ASSERT_EQ(SidTableGetSid(pool.get(), "kept"), 1u);
    zovSetAllocFailAfter(0);
    // Too long for what is left of the first 128-byte step, so the addition has to allocate and
    // fails.
    const uint32_t sid = SidTableGetSid(pool.get(), std::string(200, 'y').c_str());
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(sid, SID_NONE);
    EXPECT_EQ(SidTableCount(pool.get()), 1u);
    EXPECT_EQ(pool->sidnext, 2u);
    // The failed addition must not use up an id, so the next string gets 2.
    EXPECT_EQ(SidTableGetSid(pool.get(), "next"), 2u);
    EXPECT_STREQ(SidTableGetString(pool.get(), 1), "kept");

    // A sort whose list by id cannot be had still answers every id.
    for (int i = 0; i < 20; ++i)
        SidTableGetSid(pool.get(), ("n" + std::to_string(i)).c_str());
    // Armed after the additions, so that only the sort runs out of memory.
    zovSetAllocFailAfter(0);
    SidTableSort(pool.get());
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(pool->pSIListR, nullptr);
    EXPECT_STREQ(SidTableGetString(pool.get(), 1), "kept");
    // "kept" and "next" hold ids 1 and 2, so "n" plus i has id i + 3: n19 is 22 and n7 is 10.
    EXPECT_STREQ(SidTableGetString(pool.get(), 22), "n19");
    EXPECT_EQ(SidTableLookupSid(pool.get(), "n7"), 10u);
}

TEST(SidTable, DumpPrintsTheFieldsAndBothLists)
{
    Pool pool = newPool();
    // Added against alphabetical order, so that the list by string (a, b) and the list by id (b,
    // a) print differently.
    SidTableGetSid(pool.get(), "b");
    SidTableGetSid(pool.get(), "a");
    SidTableSort(pool.get());
    testing::internal::CaptureStdout();
    SidTableDump(pool.get());
    SidTableDump(nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    // The last expected text runs from the end of the first dump through the whole second one,
    // which shows that a null pool prints the opening and closing lines with nothing between them.
    for (const char *line : {"Begin string to sid lookup table dump:\n", "ninfos = 2\n", "nsorted = 2\n",
                             "sidnext = 3\n", "Begin normal string to sid lookup list:\n",
                             "#0, sid = 2, string = \"a\"\n#1, sid = 1, string = \"b\"\n",
                             "Begin reverse string to sid lookup list:\n#0, sid = 1, string = \"b\"\n"
                             "#1, sid = 2, string = \"a\"\nEnd reverse string to sid lookup list.\n",
                             "End string to sid lookup table dump.\nBegin string to sid lookup table dump:\n"
                             "End string to sid lookup table dump.\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
}

TEST(SidTable, AddingAnAbsentStringTakesTheNextIdAndStaysFindable)
{
    Pool pool = newPool();
    ASSERT_TRUE(pool);
    EXPECT_EQ(SidTableGetSid(pool.get(), "b"), 1u);
    // Past the unsorted limit, so that some additions land in the sorted part.
    for (int i = 0; i < 600; ++i)
        EXPECT_EQ(SidTableAddAbsent(pool.get(), ("n" + std::to_string(i)).c_str()), uint32_t(i + 2));
    // An ordinary request for a string added this way must return the id it already has, 2, and
    // not store it again.
    EXPECT_EQ(SidTableGetSid(pool.get(), "n0"), 2u);
    EXPECT_EQ(SidTableLookupSid(pool.get(), "n599"), 601u);
    EXPECT_STREQ(SidTableGetString(pool.get(), 300), "n298");
    // Null arguments yield SID_NONE here as they do for SidTableGetSid.
    EXPECT_EQ(SidTableAddAbsent(pool.get(), nullptr), SID_NONE);
    EXPECT_EQ(SidTableAddAbsent(nullptr, "x"), SID_NONE);
}

// The sort merges each new tail into the sorted part; whatever order the
// strings come in, and whether or not the list by id survives a failed
// allocation on the way, both lists must end up whole and in order.
TEST(SidTable, EverySortLeavesBothListsWholeAndInOrder)
{
    struct Case {
        const char *order;
        int failingAt;  // after this many strings a sort cannot have its list by id; -1 for none
    };
    // The last row repeats the shuffled order with one failed sort after the string at index 900,
    // so later sorts have to go on without the list by id and rebuild it.
    const Case cases[] = {{"ascending", -1}, {"descending", -1}, {"shuffled", -1}, {"runs", -1}, {"shuffled", 900}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + std::to_string(c.failingAt));
        std::vector<std::string> names;
        // The numbers all have five digits, so the names are unique and start out ascending. Two
        // out of three carry a suffix, which varies their length.
        for (int i = 0; i < 2000; ++i)
            names.push_back("uni" + std::to_string(10000 + i) + (i % 3 ? ".medi" : ""));
        const std::string order = c.order;
        if (order == "descending") {
            std::reverse(names.begin(), names.end());
        } else if (order == "shuffled") {
            // A fixed seed gives the same shuffle on every run, so a failure can be repeated. The
            // shift discards the low bits, which repeat quickly in a generator of this kind.
            uint32_t seed = 104;
            for (size_t i = names.size(); i > 1; --i) {
                seed = seed * 1103515245u + 12345u;
                std::swap(names[i - 1], names[(seed >> 8) % i]);
            }
        } else if (order == "runs") {
            // Ascending runs of 40 whose starts descend, as classes of a
            // feature file list their glyphs.
            std::vector<std::string> runs;
            // Takes the names from the end in blocks of 40, so uni11960 to uni11999 come first.
            // The test against 40 keeps the unsigned start from wrapping on a shorter final block;
            // 2000 names divide evenly into 50.
            for (size_t start = names.size(); start > 0;) {
                const size_t from = start >= 40 ? start - 40 : 0;
                runs.insert(runs.end(), names.begin() + long(from), names.begin() + long(start));
                start = from;
            }
            names = runs;
        }
        Pool pool = newPool();
        for (size_t i = 0; i < names.size(); ++i) {
            ASSERT_EQ(SidTableGetSid(pool.get(), names[i].c_str()), uint32_t(i + 1));
            // A failingAt of -1 matches no index, so those rows skip the failing sort.
            if (int(i) == c.failingAt) {
                zovSetAllocFailAfter(0);
                SidTableSort(pool.get());
                zovSetAllocFailAfter(-1);
                ASSERT_EQ(pool->pSIListR, nullptr);
            }
        }
        SidTableSort(pool.get());
        ASSERT_EQ(pool->nsorted, uint32_t(names.size()));
        // The expected order comes from std::sort, which compares strings as unsigned bytes just
        // as strcmp does.
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_NE(pool->pSIListR, nullptr);
        // Position i is checked in both lists: the list by string must hold the i-th sorted name,
        // and the list by id must hold id i + 1 with the name added i-th. A lost, repeated or
        // misplaced entry fails one of the three.
        for (uint32_t i = 0; i < pool->ninfos; ++i) {
            ASSERT_EQ(pool->pstrings + pool->pSIList[i].position, sorted[i]);
            ASSERT_EQ(pool->pSIListR[i].sid, i + 1);
            ASSERT_EQ(pool->pstrings + pool->pSIListR[i].position, names[i]);
        }
        for (size_t i = 0; i < names.size(); i += 7)
            EXPECT_EQ(SidTableLookupSid(pool.get(), names[i].c_str()), uint32_t(i + 1));
    }
}
