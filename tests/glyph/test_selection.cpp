/*
 * Checks sets of integer indices held as sorted, disjoint ranges with inclusive ends, and the
 * outline selection that adds a mode and a current index to such a set. Ranges enter through
 * direct calls, parsed text or integer buffers, and are put in order and merged on the way in. The
 * tests read the result back as pairs and compare it with a literal list, with special attention
 * to the ends of the integer type, where adding one would overflow. The outline tests fix which
 * operations carry mode and current index along and which comparisons look at them.
 */
#include "qzovoutlineselection.h"
#include "zovselection.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

typedef std::vector<std::pair<uint32_t, uint32_t>> Pairs;

// Both ends of a returned pair belong to the range. The order is the selection's own, so comparing
// the vectors also checks sorting and merging.
template <class T> std::vector<std::pair<T, T>> rangesOf(const zovselection<T> &s)
{
    std::vector<std::pair<T, T>> out;
    for (int n = 0; n < s.rangeCount(); ++n)
        out.emplace_back(s.rangeFirst(n), s.rangeLast(n));
    return out;
}

// Adds the pairs one by one in the given order, unsorted or reversed as they are, so the selection
// itself has to tidy them.
ZOVIndexSelection selectionOf(const Pairs &pairs)
{
    ZOVIndexSelection s;
    for (const auto &p : pairs)
        s.addRange(p.first, p.second);
    return s;
}

// The largest index; one more wraps to 0, so a merge test written as last + 1 would fail here.
const uint32_t kTop = 0xFFFFFFFFu;

} // namespace

TEST(IndexSelection, AddedRangesStaySortedAndMerged)
{
    // Ranges merge when they overlap or when their ends are consecutive integers: 1-3 and 4-6
    // become 1-6, while 1-3 and 5-6 stay apart because 4 is missing.
    struct Case {
        const char *what;
        Pairs added, expected;
    } cases[] = {
        {"overlap", {{5, 10}, {3, 7}}, {{3, 10}}},
        {"touching", {{1, 3}, {4, 6}}, {{1, 6}}},
        {"gap of one", {{1, 3}, {5, 6}}, {{1, 3}, {5, 6}}},
        {"reversed arguments", {{7, 3}}, {{3, 7}}},
        {"unsorted, contained", {{20, 30}, {1, 2}, {22, 25}}, {{1, 2}, {20, 30}}},
        {"bridging", {{1, 2}, {8, 9}, {3, 7}}, {{1, 9}}},
        {"ends at the bound", {{kTop - 1, kTop}, {kTop, kTop}}, {{kTop - 1, kTop}}},
        {"bound and zero", {{0, 0}, {5, kTop}, {7, 9}}, {{0, 0}, {5, kTop}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rangesOf(selectionOf(c.added)), c.expected);
    }
}

TEST(IndexSelection, SignedInstanceMergesAtItsOwnBounds)
{
    zovselection<int32_t> s;
    s.addRange(-5, -1);
    s.addRange(0, 3);
    // Signed overflow is undefined in C++, so merging at INT32_MAX must not compute the next
    // integer.
    s.addRange(INT32_MAX - 1, INT32_MAX);
    s.add(INT32_MAX);
    EXPECT_EQ(rangesOf(s), (std::vector<std::pair<int32_t, int32_t>>{{-5, 3}, {INT32_MAX - 1, INT32_MAX}}));
    s.complement();
    // The complement runs from the type's minimum to its maximum. No range follows INT32_MAX
    // because that index was selected.
    EXPECT_EQ(rangesOf(s), (std::vector<std::pair<int32_t, int32_t>>{{INT32_MIN, -6}, {4, INT32_MAX - 2}}));
    EXPECT_EQ(s.upperBound(), INT32_MAX);
}

TEST(IndexSelection, ComplementAndCombinations)
{
    struct Case {
        const char *what;
        Pairs a, expected;
    } complements[] = {
        {"empty", {}, {{0, kTop}}},
        {"everything", {{0, kTop}}, {}},
        {"two ranges", {{2, 4}, {8, 8}}, {{0, 1}, {5, 7}, {9, kTop}}},
        {"from zero", {{0, 3}}, {{4, kTop}}},
    };
    for (const Case &c : complements) {
        SCOPED_TRACE(c.what);
        ZOVIndexSelection s = selectionOf(c.a);
        // inverted() returns a new selection and leaves s as it was, so complement() below starts
        // from the same ranges.
        EXPECT_EQ(rangesOf(s.inverted()), c.expected);
        s.complement();
        EXPECT_EQ(rangesOf(s), c.expected);
    }

    // In the last case 0-4 and 10-14 share 3-4, 10-11 and the single index 14 with the other
    // operand, while the union closes every gap.
    struct Pair {
        const char *what;
        Pairs a, b, both, either;
    } pairs[] = {
        {"overlap", {{1, 10}}, {{5, 20}}, {{5, 10}}, {{1, 20}}},
        {"disjoint", {{1, 3}}, {{7, 9}}, {}, {{1, 3}, {7, 9}}},
        {"one empty", {{1, 3}}, {}, {}, {{1, 3}}},
        {"several", {{0, 4}, {10, 14}}, {{3, 11}, {14, kTop}}, {{3, 4}, {10, 11}, {14, 14}}, {{0, kTop}}},
    };
    for (const Pair &c : pairs) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rangesOf(ZOVIndexSelection::intersected(selectionOf(c.a), selectionOf(c.b))), c.both);
        EXPECT_EQ(rangesOf(ZOVIndexSelection::united(selectionOf(c.a), selectionOf(c.b))), c.either);
    }
}

TEST(IndexSelection, ContainsFindsTheHoldingRange)
{
    // The probes sit on and just beside the range ends, where a search for the holding range is
    // most easily off by one.
    const ZOVIndexSelection s = selectionOf({{2, 4}, {8, 8}, {20, kTop}});
    struct Case {
        uint32_t i;
        bool in;
    } cases[] = {{0, false}, {2, true}, {3, true}, {4, true}, {5, false}, {7, false},
                 {8, true}, {9, false}, {19, false}, {20, true}, {kTop, true}};
    for (const Case &c : cases)
        EXPECT_EQ(s.contains(c.i), c.in) << c.i;
    EXPECT_FALSE(ZOVIndexSelection().contains(0));
}

TEST(IndexSelection, TextForms)
{
    // A positive width counts bytes, two hex digits each, and is a minimum: 0x100 still gets three
    // digits at width 1. Zero means the full four bytes, 7 is cut to that as well, and negative
    // widths give decimal. A range of one index is written once.
    struct Case {
        Pairs ranges;
        int width;
        const char *text;
    } cases[] = {
        {{{1, 5}, {9, 9}}, 2, "0x0001 - 0x0005, 0x0009"},
        {{{1, 5}, {9, 9}}, -1, "1 - 5, 9"},
        {{{1, 5}, {9, 9}}, 0, "0x00000001 - 0x00000005, 0x00000009"},
        {{{255, 256}}, 1, "0xff - 0x100"},
        {{{0x12345, 0x12345}}, 3, "0x012345"},
        {{{0, kTop}}, 7, "0x00000000 - 0xffffffff"},
        {{{0, kTop}}, -3, "0 - 4294967295"},
        {{}, 2, ""},
    };
    for (const Case &c : cases) {
        const ZOVIndexSelection s = selectionOf(c.ranges);
        EXPECT_STREQ(s.text(c.width), c.text) << c.width;
    }
}

TEST(IndexSelection, ParsesTexts)
{
    // Text up to the last colon is skipped, commas separate entries, and a malformed entry is
    // dropped without stopping the rest. Numbers follow C prefixes, so 010 is 8. A pair a;b stands
    // for a * 65536 + b with both halves at most 65535, so 1;2 is 65538.
    struct Case {
        const char *text;
        Pairs expected;
    } cases[] = {
        {"glyphs: 3, 0x10-0x12, 1;2, 7 8, 9-", {{3, 3}, {9, 9}, {16, 18}, {65538, 65538}}},
        {"a:b: 5", {{5, 5}}},
        {"  1 - 5 ,9", {{1, 5}, {9, 9}}},
        {"12-4", {{4, 12}}},
        {"010, 0x1F", {{8, 8}, {31, 31}}},
        {"1;0-1;3", {{65536, 65539}}},
        {"65535;65535", {{kTop, kTop}}},
        {"65536;1", {}},           // the pair fails and 65536 stops at ";"
        {"4294967296, 6", {{6, 6}}}, // out of range
        {"-3, 4", {{4, 4}}},
        {"3--4, 5", {{5, 5}}},
        {"1-2-3, 6", {{6, 6}}},
        {"x3, 7", {{7, 7}}},
        {"3-x, 7", {{7, 7}}},
        {"3-;, 7", {{3, 3}, {7, 7}}},  // a failing second number keeps the first
        {"ff, 2", {{2, 2}}},
        {",,", {}},
        {"", {}},
    };
    for (const Case &c : cases) {
        ZOVIndexSelection s;
        s.setText(c.text);
        EXPECT_EQ(rangesOf(s), c.expected) << c.text;
    }
    ZOVIndexSelection kept = selectionOf({{1, 1}});
    // Null text changes nothing, and parsing adds to the existing ranges: 1 is kept and joins 2.
    kept.setText(nullptr);
    kept.setText("2");
    EXPECT_EQ(rangesOf(kept), (Pairs{{1, 2}}));

    zovselection<int32_t> signedSel;
    // The limit is that of the index type, so 2147483648 is dropped here although it would fit an
    // unsigned selection.
    signedSel.setText("5, 2147483648, 0x7fffffff");
    EXPECT_EQ(rangesOf(signedSel), (std::vector<std::pair<int32_t, int32_t>>{{5, 5}, {INT32_MAX, INT32_MAX}}));
}

TEST(IndexSelection, TextParsesBackToTheSameSelection)
{
    const ZOVIndexSelection s = selectionOf({{0, 0}, {3, 70000}, {kTop, kTop}});
    // Covers decimal, full-width hex, and widths at and beyond the four bytes of an index.
    for (int width : {-1, 0, 4, 9}) {
        ZOVIndexSelection back;
        back.setText(s.text(width));
        EXPECT_TRUE(back.isEqual(s)) << width;
    }
}

TEST(IndexSelection, WritesAndReadsBuffers)
{
    const ZOVIndexSelection s = selectionOf({{1, 3}, {0x80000000u, kTop}});
    unsigned size = 12345;
    // A null buffer asks for the size in bytes: two ranges of two 4-byte integers are 16. The
    // incoming value of size plays no part.
    s.write(nullptr, &size);
    EXPECT_EQ(size, 16u);

    int buffer[5] = {7, 7, 7, 7, 7};
    // One byte too few writes nothing at all and reports 0, rather than storing the first range
    // alone.
    size = 15;
    s.write(buffer, &size);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(buffer[0], 7);

    size = 20;
    s.write(buffer, &size);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[1], 3);
    EXPECT_EQ(uint32_t(buffer[2]), 0x80000000u);
    // The buffer holds signed integers, so the index 0xFFFFFFFF appears as -1 and is converted
    // back on reading.
    EXPECT_EQ(buffer[3], -1);
    EXPECT_EQ(buffer[4], 7);

    // Reading replaces the old contents; 50-60 must be gone afterwards.
    ZOVIndexSelection back = selectionOf({{50, 60}});
    back.read(buffer, &size);
    EXPECT_TRUE(back.isEqual(s));

    // Pairs come in ordered and merged; a partial pair is ignored.
    const int raw[] = {9, 4, 1, 2, 3, 3, 99};
    // 28 bytes are seven integers: the pairs 9-4, 1-2 and 3-3 merge to 1-9, and the lone 99 is
    // left over.
    const unsigned rawSize = 28;
    back.read(raw, &rawSize);
    EXPECT_EQ(rangesOf(back), (Pairs{{1, 9}}));
    const unsigned twelve = 12;
    back.read(raw, &twelve);
    EXPECT_EQ(rangesOf(back), (Pairs{{4, 9}}));
    // A null buffer clears the selection even though the size is not zero.
    back.read(nullptr, &twelve);
    EXPECT_FALSE(back.hasItems());
}

TEST(IndexSelection, CopiesAndRanges)
{
    zovselection<uint32_t>::Range r(7, 3);
    EXPECT_EQ(r.first, 3u);
    EXPECT_EQ(r.last, 7u);
    // An end below first is ignored, so the range cannot become reversed.
    r.setLast(2);
    EXPECT_EQ(r.last, 7u);
    r.setLast(5);
    EXPECT_EQ(r.last, 5u);

    ZOVIndexSelection a(4u, 2u);
    EXPECT_EQ(rangesOf(a), (Pairs{{2, 4}}));
    ZOVIndexSelection b(9u);
    a.add(b);
    EXPECT_EQ(rangesOf(a), (Pairs{{2, 4}, {9, 9}}));
    ZOVIndexSelection c(a);
    EXPECT_TRUE(c.isEqual(a));
    c.add(5u);
    EXPECT_TRUE(c != a);
    // 3-8 overlaps 2-4 and touches 9, so all three become one range.
    a.addRanges({{3, 8}});
    EXPECT_EQ(rangesOf(a), (Pairs{{2, 9}}));
    a.clear();
    EXPECT_FALSE(a.hasItems());
}

TEST(OutlineSelection, ModeAndCurrentTakePartInEquality)
{
    QZOVOutlineSelection a(2, 5, QZOVOutlineSelection::Points);
    EXPECT_FALSE(a.hasCurrent());
    // The upper bound doubles as the mark for no current index.
    EXPECT_EQ(a.current(), a.upperBound());
    a.setCurrent(3);
    EXPECT_TRUE(a.hasCurrent());

    QZOVOutlineSelection copy(a);
    EXPECT_EQ(copy.mode(), 1);
    EXPECT_FALSE(copy.hasCurrent()); // a copy starts without a current index
    EXPECT_TRUE(copy != a);
    // isEqual compares the ranges alone; == and != also compare mode and current index.
    EXPECT_TRUE(copy.isEqual(a));

    QZOVOutlineSelection assigned(QZOVOutlineSelection::Glyph);
    // Unlike the copy constructor, assignment takes over the current index too.
    assigned = a;
    EXPECT_TRUE(assigned == a);
    assigned.setMode(QZOVOutlineSelection::Contours);
    EXPECT_TRUE(assigned != a);
    EXPECT_TRUE(assigned.isEqual(a));
    assigned.setModeAndCurrent(1, 4);
    EXPECT_TRUE(assigned != a);
    assigned.setCurrent(3);
    EXPECT_TRUE(assigned == a);

    // Clears the ranges and the current index but keeps the mode.
    assigned.reset();
    EXPECT_FALSE(assigned.hasItems());
    EXPECT_FALSE(assigned.hasCurrent());
    EXPECT_EQ(assigned.mode(), 1);
}

TEST(OutlineSelection, ResetBoundsKeepsRangesModeAndCurrent)
{
    QZOVOutlineSelection s(2, 5, QZOVOutlineSelection::Contours);
    s.addRange(9, 9);
    s.setCurrent(4);
    // This is copy construction despite the equals sign, so before has no current index. That is
    // why the ranges are compared with isEqual and the current index is checked against a number.
    const QZOVOutlineSelection before = s;
    s.resetBounds();
    EXPECT_EQ(s.upperBound(), UINT32_MAX);
    EXPECT_TRUE(s.isEqual(before));
    EXPECT_EQ(s.mode(), QZOVOutlineSelection::Contours);
    EXPECT_EQ(s.current(), 4u);
    // Ranges up to the top index still merge at the bounds.
    s.addRange(UINT32_MAX - 1, UINT32_MAX);
    EXPECT_EQ(s.rangeCount(), 3);
    EXPECT_EQ(s.rangeLast(2), UINT32_MAX);
}

TEST(OutlineSelection, CombinationsKeepTheFirstOperandsModeAndCurrent)
{
    QZOVOutlineSelection a(1, 10, QZOVOutlineSelection::Contours);
    a.setCurrent(6);
    QZOVOutlineSelection b(5, 20, QZOVOutlineSelection::Groups);
    b.setCurrent(7);

    // The member versions start from the object they are called on, so b's mode and current index
    // have no influence.
    const QZOVOutlineSelection both = a.intersected(b);
    EXPECT_EQ(rangesOf(both), (Pairs{{5, 10}}));
    EXPECT_EQ(both.mode(), 2);
    EXPECT_EQ(both.current(), 6u);

    const QZOVOutlineSelection either = a.united(b);
    EXPECT_EQ(rangesOf(either), (Pairs{{1, 20}}));
    EXPECT_EQ(either.mode(), 2);
    EXPECT_EQ(either.current(), 6u);

    const QZOVOutlineSelection rest = a.inverted();
    EXPECT_EQ(rangesOf(rest), (Pairs{{0, 0}, {11, kTop}}));
    // The current index is kept even though 6 is no longer selected; it need not lie in a range.
    EXPECT_EQ(rest.current(), 6u);

    // The static versions combine ranges alone. The result has mode 1, which is Points, and no
    // current index, whatever the operands hold.
    const QZOVOutlineSelection plain = QZOVOutlineSelection::intersected(b, a);
    EXPECT_EQ(rangesOf(plain), (Pairs{{5, 10}}));
    EXPECT_EQ(plain.mode(), 1);
    EXPECT_FALSE(plain.hasCurrent());
    const QZOVOutlineSelection plainUnion = QZOVOutlineSelection::united(b, a);
    EXPECT_EQ(rangesOf(plainUnion), (Pairs{{1, 20}}));
    EXPECT_EQ(plainUnion.mode(), 1);
    EXPECT_FALSE(plainUnion.hasCurrent());
}
