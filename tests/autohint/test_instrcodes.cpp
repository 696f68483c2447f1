// Instruction code records: the checks of an append, the growth of a
// block, the renumbering into another glyph's points and the dump; and the
// hinting glyph's blocks and lists they live in.
#include "instrcodes.h"

#include "zovalloc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Owns one hinting glyph with room for 1 contour and 10 points. Releasing it takes two steps in
// this order: hint_glyph_free gives back what the record holds, then std::free the record itself.
struct Glyph {
    HintGlyph *g = hint_glyph_new(1, 10);
    ~Glyph()
    {
        hint_glyph_free(g);
        std::free(g);
    }
    // Appends one record through the checked path and returns the status it wrote. The words are
    // padded to four because the largest record is 8 bytes, so a case may list just the words it
    // cares about. n is the point count that point words are checked against. The starting -1
    // shows up in a comparison if no status is written.
    int put(int kind, std::vector<int16_t> words, int n = 10)
    {
        words.resize(4, 0);
        int status = -1;
        insinsbe_stripped(g, &n, words.data(), &kind, &status);
        return status;
    }
    // Kinds count from 1 and blocks from 0, so kind must be 1 to 26 here; nothing checks it.
    int count(int kind) const { return g->blocks[kind - 1].usNumOfInstr; }
};

std::string dumped(const QjInstrBlock *blocks)
{
    testing::internal::CaptureStdout();
    code_blocks_dump(blocks);
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(InstrCodes, FreshBlocksHaveTheirKindsAndRecordSizes)
{
    QjInstrBlock *b = qj_instr_blocks_new();
    ASSERT_NE(b, nullptr);
    // Bytes per record, two for each 16-bit word: kind 4 has 6 bytes, thus three words, and kind
    // 22 has 8 bytes, thus four.
    const int sizes[26] = {2, 2, 4, 6, 6, 2, 2, 4, 6, 6, 6, 6, 2, 4, 8, 6, 6, 6, 6, 2, 2, 8, 8, 8, 8, 8};
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(b[i].code, i + 1);
        EXPECT_EQ(b[i].usNumOfBytes, sizes[i]) << "kind " << i + 1;
        EXPECT_EQ(b[i].usNumOfInstr, 0);
        EXPECT_EQ(b[i].capacity, 0);
        EXPECT_EQ(b[i].data, nullptr);
    }
    qj_instr_blocks_free(b);
    std::free(b);
}

TEST(InstrCodes, AppendChecksEveryPointWordOfItsKind)
{
    // n = 10 points. Each case on a fresh glyph.
    struct Case {
        const char *name;
        int kind;
        std::vector<int16_t> words;
        // 999 stands for a kind outside 1 to 26, 998 for a word that fails its check, 0 for an
        // appended record.
        int status;
    } cases[] = {
        {"kind 0", 0, {1, 2, -1}, 999},
        {"kind 27", 27, {1, 2, -1}, 999},
        {"stem", 4, {1, 2, -1}, 0},
        {"word 1 none", 4, {1, -1, -1}, 998},
        {"word 2 -2", 4, {1, 2, -2}, 998},
        {"word 2 a width", 4, {1, 2, 3}, 0},
        {"word 0 = n", 5, {10, 2, -1}, 998},
        {"word 0 = n - 1", 5, {9, 2, -1}, 0},
        {"word 0 negative", 9, {-1, 2, -1}, 998},
        {"anchor word 0 only", 1, {3, -7, -9}, 0},
        {"height index not a point", 3, {3, 200}, 0},
        // Word 1 of a serif and all four of a diagonal are points too.
        {"serif word 1", 15, {3, 10, -1, 2}, 998},
        {"serif", 15, {3, 4, -1, 2}, 0},
        {"diagonal word 3", 22, {1, 2, 3, 10}, 998},
        {"general curve word 2", 26, {1, 2, -1, 4}, 998},
        {"diagonal", 22, {1, 2, 3, 4}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A shared glyph would let cases disturb each other: both accepted kind 4 cases start with
        // point 1, and the second would be refused as a repeat.
        Glyph g;
        EXPECT_EQ(g.put(c.kind, c.words), c.status);
        int total = 0;
        for (int k = 1; k <= 26; ++k)
            total += g.count(k);
        // Summing over all 26 blocks also catches a refused record that was stored anyway, or one
        // that was stored twice.
        EXPECT_EQ(total, c.status == 0 ? 1 : 0);
    }
}

TEST(InstrCodes, RepeatedFirstPointIsRefusedInItsKindOnlyAndBlocksGrowByOne)
{
    Glyph g;
    EXPECT_EQ(g.put(4, {1, 2, -1}), 0);
    EXPECT_EQ(g.g->blocks[3].capacity, 1);
    EXPECT_EQ(g.put(4, {1, 5, 3}), 998);  // only word 0 is compared
    EXPECT_EQ(g.put(9, {1, 5, -1}), 0);   // another kind's block
    EXPECT_EQ(g.put(4, {2, 5, -1}), 0);
    EXPECT_EQ(g.put(4, {3, 5, -1}), 0);
    EXPECT_EQ(g.count(4), 3);
    EXPECT_EQ(g.g->blocks[3].capacity, 3);
    // Blocks hold unsigned words, so an appended -1 reads back as 0xFFFF. The refused record 1, 5,
    // 3 leaves no trace between the first and second records.
    const uint16_t want[] = {1, 2, 0xFFFF, 2, 5, 0xFFFF, 3, 5, 0xFFFF};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(g.g->blocks[3].data[k], want[k]);
}

TEST(InstrCodes, AppendMakesBlocksForAGlyphWithoutAndFailsCleanWithoutMemory)
{
    Glyph g;
    qj_instr_blocks_free(g.g->blocks);
    std::free(g.g->blocks);
    // The pointer must be cleared after the free: AppInst makes new blocks only when it finds
    // none, and the destructor would otherwise free the old ones again.
    g.g->blocks = nullptr;
    const int16_t rec[4] = {4, 0, 0, 0};
    // The argument is the number of allocations that still succeed, so 0 fails the very next one;
    // -1 switches the failing off again.
    zovSetAllocFailAfter(0);
    EXPECT_EQ(AppInst(2, rec, g.g), 17);
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(g.g->blocks, nullptr);
    EXPECT_EQ(AppInst(2, rec, g.g), 0);
    ASSERT_NE(g.g->blocks, nullptr);
    EXPECT_EQ(g.count(2), 1);
    // A block that cannot grow keeps what it held.
    const int16_t next[4] = {5, 0, 0, 0};
    zovSetAllocFailAfter(0);
    EXPECT_EQ(AppInst(2, next, g.g), 17);
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(g.count(2), 1);
    EXPECT_EQ(g.g->blocks[1].data[0], 4);
    EXPECT_EQ(AppInst(27, next, g.g), 0); // no such kind: nothing
}

TEST(InstrCodes, RenumberingTakesTheSmallestTargetAndDropsUnmappedRecords)
{
    Glyph g;
    ASSERT_EQ(g.put(4, {1, 2, -1}), 0);
    ASSERT_EQ(g.put(4, {7, 2, 3}), 0); // point 7 has no target point
    ASSERT_EQ(g.put(4, {5, 1, -1}), 0);
    ASSERT_EQ(g.put(1, {2}), 0);
    ASSERT_EQ(g.put(22, {1, 2, 5, 1}), 0);
    struct Case {
        const char *name;
        // In the first case source 1 is found at target 0, source 2 at targets 1 and 2, and source
        // 5 at target 3. So 1, 2, -1 becomes 0, 1, 0xFFFF, and 5, 1, -1 becomes 3, 0, 0xFFFF. In
        // the second case 7, 2, 3 becomes 0, 2, 3: the last word is a width and is copied, though
        // no target holds source 3.
        std::vector<int> map;
        int result;
        std::vector<uint16_t> kind4, kind1, kind22;
    } cases[] = {
        // Target e stands for source map[e]; two targets hold source 2.
        {"one dropped", {1, 2, 2, 5}, -1, {0, 1, 0xFFFF, 3, 0, 0xFFFF}, {1}, {0, 1, 3, 0}},
        {"all found", {7, 5, 2, 1}, 0, {3, 2, 0xFFFF, 0, 2, 3, 1, 3, 0xFFFF}, {2}, {3, 2, 1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QjInstrBlock *out = nullptr;
        // A result of -1 reports a dropped record, yet the output blocks are still complete for
        // the others and must be freed.
        EXPECT_EQ(reinstr(g.g->blocks, &out, int(c.map.size()), c.map.data()), c.result);
        ASSERT_NE(out, nullptr);
        auto words = [&](int kind) {
            const QjInstrBlock &b = out[kind - 1];
            // Records times bytes, halved, gives the word count: two kind 4 records are 2 * 6 / 2
            // = 6 words.
            return std::vector<uint16_t>(b.data, b.data + b.usNumOfInstr * b.usNumOfBytes / 2);
        };
        EXPECT_EQ(words(4), c.kind4);
        EXPECT_EQ(words(1), c.kind1);
        EXPECT_EQ(words(22), c.kind22);
        EXPECT_EQ(out[8].usNumOfInstr, 0);
        qj_instr_blocks_free(out);
        std::free(out);
    }
    // Without memory: 17, and whatever was made is the caller's to free.
    for (int k = 0; k < 3; ++k) {
        QjInstrBlock *out = nullptr;
        // Every source point in use is mapped, so no record is dropped and the result can come
        // from the failed allocation alone.
        const int map[4] = {1, 2, 5, 7};
        zovSetAllocFailAfter(k);
        const int rc = reinstr(g.g->blocks, &out, 4, map);
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(rc, 17);
        qj_instr_blocks_free(out);
        std::free(out);
    }
}

TEST(InstrCodes, DumpPrintsThreeLinesPerBlockAndEveryValue)
{
    Glyph g;
    const std::string empty = dumped(g.g->blocks);
    const std::string head = "\nInstructionCode #0 ---> 1 ABSHORIZLINE\n----------------------------------\n"
                             "    usNumOfInstr 0\n    usNumOfBytes 2\n\nInstructionCode #1 ---> 2 ABSVERTLINE\n";
    EXPECT_EQ(empty.substr(0, head.size()), head);
    EXPECT_NE(empty.find("\nInstructionCode #25 ---> 26 DIAGLGENCUR\n"), std::string::npos);
    size_t lines = 0;
    for (char ch : empty)
        lines += ch == '\n';
    EXPECT_EQ(lines, 26u * 5u); // a blank line, the title, the rule, two counts
    ASSERT_EQ(g.put(5, {3, 4, -1}), 0);
    const std::string one = dumped(g.g->blocks);
    // The third word was appended as -1 and prints as 65535, since the dump shows the stored
    // unsigned value.
    EXPECT_NE(one.find("RELVERTLINE\n----------------------------------\n    usNumOfInstr 1\n    usNumOfBytes 6\n"
                       "--->3 \n--->4 \n--->65535 \n"),
              std::string::npos);
    EXPECT_EQ(dumped(nullptr), "");
}

TEST(InstrCodes, HintListsStartEmptyAndGrowBothArrays)
{
    QjLists lists;
    // The stale counts and the invalid address 8 prove that qjlists_init overwrites the fields
    // without freeing or following the old pointers.
    lists.list[0] = QjPairList{5, 3, reinterpret_cast<int16_t *>(8), nullptr};
    qjlists_init(&lists);
    for (const QjPairList &l : lists.list) {
        EXPECT_EQ(l.capacity, 0);
        EXPECT_EQ(l.count, 0);
        EXPECT_EQ(l.first, nullptr);
        EXPECT_EQ(l.second, nullptr);
    }
    EXPECT_EQ(qjlists_grow(&lists.list[0], 0), 0);
    EXPECT_EQ(lists.list[0].first, nullptr);
    EXPECT_EQ(qjlists_grow(&lists.list[0], 4), 0);
    EXPECT_EQ(lists.list[0].capacity, 4);
    ASSERT_NE(lists.list[0].second, nullptr);
    EXPECT_EQ(qjlists_grow(&lists.list[0], 3), 0); // room enough already
    EXPECT_EQ(lists.list[0].capacity, 4);
    zovSetAllocFailAfter(0);
    // A failed growth must leave the capacity at 0, or a later call would take the room as already
    // there.
    EXPECT_EQ(qjlists_grow(&lists.list[1], 4), 17);
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(lists.list[1].capacity, 0);
    qjlists_free(&lists);
}

TEST(InstrCodes, NewHintGlyphReleasesWhatItGotWhenAnAllocationFails)
{
    // The record, its blocks, its contours and its points: each failed in turn.
    for (int k = 0; k <= 4; ++k) {
        SCOPED_TRACE(k);
        zovSetAllocFailAfter(k);
        HintGlyph *g = hint_glyph_new(3, 30);
        zovSetAllocFailAfter(-1);
        if (k < 4) {
            EXPECT_EQ(g, nullptr);
            continue;
        }
        ASSERT_NE(g, nullptr);
        // Contours and points are only reserved: the capacities follow the arguments while the
        // point count starts at 0.
        EXPECT_EQ(g->pointCount, 0u);
        EXPECT_EQ(g->contourCapacity, 3u);
        EXPECT_EQ(g->pointCapacity, 30u);
        EXPECT_NE(g->blocks, nullptr);
        hint_glyph_free(g);
        std::free(g);
    }
}
