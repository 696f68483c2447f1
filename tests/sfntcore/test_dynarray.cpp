/*
 * Drives a dynamic array library through a two-level record tree and checks its range arithmetic,
 * ownership, serialised form and behaviour on failure. Accessors link the two sides: a read fills
 * a dynArray descriptor from the owner's fields, and a write stores the descriptor's count and
 * block back into them. The tests build a record, run one operation, turn the result into text
 * with describe and compare that with an expected string. The hook counters, write limit,
 * allocator fault and compare context are shared state, so the fixture resets them around each
 * test.
 */
#include <gtest/gtest.h>

#include "dynarray.h"
#include "zovalloc.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A small record tree: Outer holds an array of Inner, each Inner owns a
// name string reached through the string accessor.
struct Inner {
    uint8_t k;
    char *name;
};

struct Outer {
    uint16_t n;
    Inner *items;
};

// The hook stamps this value into k of an element it initialises. The tests build their records
// with small k values, so a stamped element can be told from one they filled in.
constexpr uint8_t kInitMark = 0x77;

int inits = 0;
int releases = 0;
uint32_t writeLimit = 0xFFFF; // the width of Outer::n

// Only counts and marks. A mode other than DYNARRAY_INIT counts as a release, and the name is not
// freed here because the string belongs to the child array that innerAccessor presents.
void innerHook(void *e, int mode)
{
    if (mode == DYNARRAY_INIT) {
        static_cast<Inner *>(e)->k = kInitMark;
        ++inits;
    } else {
        ++releases;
    }
}

// Orders by k alone, so elements with different names can compare equal. Both k values fit in a
// byte, so the int difference stays within -255 to 255 and cannot overflow.
int compareInner(const void *a, const void *b)
{
    // The context is optional: null means ascending, while a pointer to -1 flips the result, so k
    // values 3 and 1 give -2 instead of 2.
    int sign = dynArrayCompareContext() ? *static_cast<const int *>(dynArrayCompareContext()) : 1;
    return sign * (int(static_cast<const Inner *>(a)->k) - int(static_cast<const Inner *>(b)->k));
}

// Passes the address of the name pointer, not the pointer itself, so that a write can replace the
// string in the element. The index goes through unchanged, which leaves it to the string accessor
// to end the list of children.
dynArray *innerAccessor(void *owner, int index, dynArray *d, int mode)
{
    return dynArrayStringAccessor(&static_cast<Inner *>(owner)->name, index, d, mode);
}

// An Outer has one child array, at index 0, and null for any other index tells the caller that
// there are no more. A read copies no elements: the descriptor points at the owner's own block, so
// a block replaced through the descriptor must be written back.
dynArray *outerAccessor(void *owner, int index, dynArray *d, int mode)
{
    Outer *o = static_cast<Outer *>(owner);
    if (index != 0)
        return nullptr;
    if (mode & DYNARRAY_WRITE) {
        // The refusal comes before either field is touched, so a refused write leaves count and
        // pointer as a matching pair. At the default limit it also keeps the cast below lossless;
        // 65536 would otherwise be stored as 0.
        if (d->count > writeLimit)
            return nullptr;
        o->n = uint16_t(d->count);
        o->items = static_cast<Inner *>(d->data);
        return d;
    }
    return dynArrayInit(o->n, o->items, sizeof(Inner), innerAccessor, compareInner, innerHook, d);
}

// Seen from an array of Outer, each element's child is its items array, so the same accessor
// serves one level higher up.
dynArray *rootAccessor(void *owner, int index, dynArray *d, int mode)
{
    return outerAccessor(owner, index, d, mode);
}

struct ItemDef {
    int k;
    const char *name;
};

// Overwrites o without freeing it, so o must not own anything on entry. The duplicated names stay
// with the appended elements, and the caller gives them back with freeOuter. The ASSERT leaves
// only this helper when it fails, not the calling test.
void build(Outer &o, std::initializer_list<ItemDef> items)
{
    o = {};
    for (const ItemDef &s : items) {
        Inner in{uint8_t(s.k), s.name ? strdup(s.name) : nullptr};
        ASSERT_EQ(dynArrayMemberAppend(&o, 0, outerAccessor, &in), DYNARRAY_OK);
    }
}

// The root record as a one-element array, as the codecs free their records.
void freeOuter(Outer &o)
{
    dynArray root;
    // The array's storage is the caller's own variable, not a heap block. It is therefore freed
    // with flags 0 and not with DYNARRAY_WHOLE, so that only what the record owns is given back.
    dynArrayInit(1, &o, sizeof(Outer), rootAccessor, nullptr, nullptr, &root);
    dynArrayFree(&root, 0);
}

// Separates elements with a space and keeps a null name apart from an empty one: {1, "a"}, {2,
// null}, {3, ""} becomes "1=a 2 3=".
std::string describe(const Inner *items, uint32_t n)
{
    std::string s;
    for (uint32_t i = 0; i < n; ++i) {
        if (i)
            s += ' ';
        const Inner &in = items[i];
        // Both conditions are needed for "~": it stands for an element fresh from the hook, with
        // the mark in place and no name yet.
        if (in.k == kInitMark && !in.name) {
            s += '~';
            continue;
        }
        s += std::to_string(in.k);
        if (in.name)
            s += std::string("=") + in.name;
    }
    return s;
}

std::string describe(const Outer &o)
{
    return describe(o.items, o.n);
}

// Makes two calls: the first has no buffer and only reports the size, the second fills a buffer of
// exactly that size. It uses EXPECT because a gtest ASSERT cannot be used in a function that
// returns a value.
std::vector<uint8_t> copyBlock(Outer &o, uint32_t start, uint32_t n)
{
    uint32_t size = 0;
    EXPECT_EQ(dynArrayMemberCopyRange(nullptr, &size, &o, 0, outerAccessor, start, n), DYNARRAY_OK);
    std::vector<uint8_t> block(size);
    EXPECT_EQ(dynArrayMemberCopyRange(block.data(), &size, &o, 0, outerAccessor, start, n), DYNARRAY_OK);
    EXPECT_EQ(size, block.size());
    return block;
}

struct DynArrayTest : ::testing::Test {
    void SetUp() override
    {
        inits = releases = 0;
        writeLimit = 0xFFFF;
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT ends a test early, so an armed allocator fault cannot
        // spill over into the next test.
        zovSetAllocFailAfter(-1);
        // A sort leaves its context set after it returns, and that may point at a local variable
        // of the test that has just ended.
        dynArraySetCompareContext(nullptr);
    }
};

} // namespace

TEST_F(DynArrayTest, ClampRangeAndViews)
{
    uint32_t values[10] = {};
    dynArray d;
    dynArrayInit(10, values, 4, nullptr, nullptr, nullptr, &d);
    // Each row gives the start and delta passed in, then the pair expected back. A negative delta
    // counts elements from start onwards, so start 8 of 10 with -5 becomes -2. A removal start
    // past the end stays as it is with delta 0, while an insertion start is pulled back to the
    // count. INT64_MIN has no positive counterpart, so it must be clamped without being negated.
    struct { uint32_t start; int64_t delta; uint32_t start2; int64_t delta2; } cases[] = {
        {3, -5, 3, -5},  {8, -5, 8, -2}, {10, -3, 10, 0}, {12, -1, 12, 0},
        {12, 4, 10, 4},  {0, 0, 0, 0},   {0, INT64_MIN, 0, -10},
    };
    for (auto &c : cases) {
        uint32_t s = c.start;
        int64_t delta = c.delta;
        dynArrayClampRange(&d, &s, &delta);
        EXPECT_EQ(s, c.start2) << c.start << " " << c.delta;
        EXPECT_EQ(delta, c.delta2) << c.start << " " << c.delta;
    }

    // A count without data is not a usable array, so both start and delta are expected to come
    // back as zero, although 2 and -1 would fit the claimed count of 3.
    dynArray invalid;
    dynArrayInit(3, nullptr, 4, nullptr, nullptr, nullptr, &invalid);
    uint32_t s = 2;
    int64_t delta = -1;
    dynArrayClampRange(&invalid, &s, &delta);
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(delta, 0);

    dynArray v;
    dynArrayView(&d, 8, -5, &v);
    EXPECT_EQ(v.count, 2u);
    EXPECT_EQ(v.data, &values[8]);
    // A view never reaches past the elements that exist.
    dynArrayView(&d, 8, 5, &v);
    EXPECT_EQ(v.count, 2u);
    // A start past the end gives an empty view with null data, not a pointer beyond the block.
    dynArrayView(&d, 12, 3, &v);
    EXPECT_EQ(v.count, 0u);
    EXPECT_EQ(v.data, nullptr);
    EXPECT_EQ(dynArrayItem(&d, 9), &values[9]);
    EXPECT_EQ(dynArrayItem(&d, 10), nullptr);
}

TEST_F(DynArrayTest, RemoveRangeClampsAndFreesWhatItRemoves)
{
    // A range running past the end is cut: start 3 with 10 drops only elements 3 and 4. A start at
    // or after the count removes nothing and is still a success, and removing all five leaves an
    // empty array.
    struct { uint32_t start, n; const char *after; } cases[] = {
        {3, 10, "1=a 2=b 3=c"},
        {5, 1, "1=a 2=b 3=c 4=d 5=e"},
        {7, 2, "1=a 2=b 3=c 4=d 5=e"},
        {1, 2, "1=a 4=d 5=e"},
        {0, 5, ""},
    };
    for (auto &c : cases) {
        Outer o;
        build(o, {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}});
        EXPECT_EQ(dynArrayMemberRemoveRange(&o, 0, outerAccessor, c.start, c.n), DYNARRAY_OK);
        EXPECT_EQ(describe(o), c.after) << c.start << " " << c.n;
        // An emptied array must give up its block, so count 0 goes together with a null pointer.
        // The append with a null element then yields a hook-initialised one, shown as "~".
        if (o.n == 0) {
            EXPECT_EQ(o.items, nullptr);
            // Appending to the emptied array allocates a new block.
            EXPECT_EQ(dynArrayMemberAppend(&o, 0, outerAccessor, nullptr), DYNARRAY_OK);
            EXPECT_NE(o.items, nullptr);
            EXPECT_EQ(describe(o), "~");
        }
        freeOuter(o);
        EXPECT_EQ(o.n, 0);
        EXPECT_EQ(o.items, nullptr);
    }
}

TEST_F(DynArrayTest, SpliceInsertsInitialisedElementsAtTheClampedStart)
{
    struct { uint32_t start; int64_t delta; const char *after; } cases[] = {
        {100, 2, "1=a 2=b 3=c 4=d 5=e ~ ~"},
        {1, 2, "1=a ~ ~ 2=b 3=c 4=d 5=e"},
        {0, 1, "~ 1=a 2=b 3=c 4=d 5=e"},
    };
    for (auto &c : cases) {
        Outer o;
        build(o, {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}});
        dynArray d;
        ASSERT_NE(outerAccessor(&o, 0, &d, DYNARRAY_READ), nullptr);
        // Cleared after build, so that the counter covers only the splice's own hook calls.
        inits = 0;
        EXPECT_EQ(dynArraySplice(&d, c.start, c.delta), DYNARRAY_OK);
        EXPECT_EQ(inits, c.delta);
        // The splice works on the descriptor and may move the block, so o can hold a stale pointer
        // and count until this write. Reading or freeing o any earlier would use the old ones.
        outerAccessor(&o, 0, &d, DYNARRAY_WRITE);
        EXPECT_EQ(describe(o), c.after);
        freeOuter(o);
    }
}

TEST_F(DynArrayTest, AllocationFailureLeavesTheArrayAsItWas)
{
    // Each operation is run with the allocator failing after 0, 1, 2 ...
    // allocations until it succeeds; every failure must leave the owner
    // exactly as it was and leak nothing.
    struct Case {
        // The name only labels failure messages. Each run arms the allocator itself, as late as it
        // can, so that its own setup does not use up the allowance.
        const char *name;
        std::function<SfntStatus(Outer &, int)> run;
    };
    Outer source;
    build(source, {{7, "x"}, {8, nullptr}, {9, "yz"}});
    std::vector<uint8_t> block = copyBlock(source, 0, 3);
    freeOuter(source);

    Case cases[] = {
        {"splice",
         [](Outer &o, int failAfter) {
             dynArray d;
             outerAccessor(&o, 0, &d, DYNARRAY_READ);
             zovSetAllocFailAfter(failAfter);
             SfntStatus st = dynArraySplice(&d, 1, 2);
             zovSetAllocFailAfter(-1);
             // Written back after a failure too, so the caller's comparison with the earlier text
             // also proves that the failed splice left the descriptor intact.
             outerAccessor(&o, 0, &d, DYNARRAY_WRITE);
             return st;
         }},
        {"resize",
         [](Outer &o, int failAfter) {
             zovSetAllocFailAfter(failAfter);
             // Returns with the fault still armed; the loop that calls run disarms it before it
             // builds or frees anything else.
             return dynArrayMemberResize(&o, 0, outerAccessor, 8);
         }},
        {"append",
         [](Outer &o, int failAfter) {
             // The name is null so that a refused append leaves no string behind for this case to
             // free.
             Inner in{42, nullptr};
             zovSetAllocFailAfter(failAfter);
             return dynArrayMemberAppend(&o, 0, outerAccessor, &in);
         }},
        {"create first",
         [](Outer &o, int failAfter) {
             zovSetAllocFailAfter(failAfter);
             return dynArrayMemberCreateFirst(&o, 0, outerAccessor);
         }},
        {"insert range",
         [&block](Outer &o, int failAfter) {
             uint32_t size = uint32_t(block.size());
             zovSetAllocFailAfter(failAfter);
             return dynArrayMemberInsertRange(&o, 0, outerAccessor, block.data(), &size, 1);
         }},
        {"fresh copy",
         [](Outer &o, int failAfter) {
             dynArray src, dst;
             outerAccessor(&o, 0, &src, DYNARRAY_READ);
             zovSetAllocFailAfter(failAfter);
             // The destination is uninitialised here, and DYNARRAY_WHOLE makes the copy set it up
             // from the source. After a failure it must still be an empty array, because the free
             // below runs on both paths.
             SfntStatus st = dynArrayCopy(&dst, &src, DYNARRAY_WHOLE);
             zovSetAllocFailAfter(-1);
             if (st != DYNARRAY_OK) {
                 EXPECT_EQ(dst.count, 0u);
                 EXPECT_EQ(dst.data, nullptr);
             } else {
                 EXPECT_EQ(describe(static_cast<Inner *>(dst.data), dst.count), describe(o));
             }
             dynArrayFree(&dst, DYNARRAY_WHOLE);
             return st;
         }},
        {"copy into existing",
         [](Outer &o, int failAfter) {
             dynArray src, dst;
             outerAccessor(&o, 0, &src, DYNARRAY_READ);
             // Gives the destination the source's shape and allocates it before the fault is
             // armed, so that only allocations made by the copy itself can fail.
             dynArrayInit(src.count, nullptr, src.elementSize, src.accessor, src.compare, src.hook, &dst);
             EXPECT_EQ(dynArrayAlloc(&dst), DYNARRAY_OK);
             zovSetAllocFailAfter(failAfter);
             SfntStatus st = dynArrayCopy(&dst, &src, 0);
             zovSetAllocFailAfter(-1);
             if (st == DYNARRAY_OK) {
                 EXPECT_EQ(describe(static_cast<Inner *>(dst.data), dst.count), describe(o));
             }
             dynArrayFree(&dst, DYNARRAY_WHOLE);
             return st;
         }},
    };
    for (auto &c : cases) {
        int failAfter = 0;
        // An operation that needs two allocations fails at 0 and 1 and succeeds at 2, which ends
        // the loop. The bound of 20 stops one that never succeeds, and the check after the loop
        // then reports it.
        for (; failAfter < 20; ++failAfter) {
            Outer o;
            // A new record for each attempt, with one null name among the strings, so that the
            // text comparison covers both kinds of child.
            build(o, {{1, "a"}, {2, nullptr}, {3, "cc"}});
            const std::string before = describe(o);
            SfntStatus st = c.run(o, failAfter);
            zovSetAllocFailAfter(-1);
            if (st == DYNARRAY_OK) {
                freeOuter(o);
                break;
            }
            EXPECT_EQ(st, DYNARRAY_NO_MEMORY) << c.name << " failing after " << failAfter;
            EXPECT_EQ(describe(o), before) << c.name << " failing after " << failAfter;
            freeOuter(o);
        }
        EXPECT_LT(failAfter, 20) << c.name << " never succeeded";
    }
}

TEST_F(DynArrayTest, SerialisedSizes)
{
    uint64_t plain[2] = {1, 2};
    char s0[] = "ab", s1[] = "cd";
    char *strings[2] = {s0, s1};
    dynArray flat, nested;
    dynArrayInit(2, plain, 8, nullptr, nullptr, nullptr, &flat);
    dynArrayInit(2, strings, sizeof(char *), dynArrayStringAccessor, nullptr, nullptr, &nested);
    // The expected sizes below count each stored pointer as eight bytes, because an element's raw
    // bytes go into the block, pointers included.
    ASSERT_EQ(sizeof(char *), 8u);

    // A range starts with a 4-byte count, followed by the raw elements and then each child with a
    // count of its own. The flat array takes 4 + 2 * 8 = 20 bytes. The nested one adds 4 + 3 for
    // each string, terminator included, giving 34.
    struct { const dynArray *d; uint32_t size; } cases[] = {
        {&flat, 4 + 16},
        {&nested, 4 + 16 + 2 * (4 + 3)},
    };
    for (auto &c : cases) {
        uint32_t size = 0;
        EXPECT_EQ(dynArraySerializeRange(nullptr, &size, c.d, 0, 2), DYNARRAY_OK);
        EXPECT_EQ(size, c.size);
        std::vector<uint8_t> out(c.size);
        size = c.size;
        EXPECT_EQ(dynArraySerializeRange(out.data(), &size, c.d, 0, 2), DYNARRAY_OK);
        EXPECT_EQ(size, c.size);
        // One byte less than needed must be refused; on input the size tells how much room the
        // buffer has.
        size = c.size - 1;
        EXPECT_EQ(dynArraySerializeRange(out.data(), &size, c.d, 0, 2), DYNARRAY_OUT_TOO_SMALL);
    }

    uint32_t size = 0;
    EXPECT_EQ(dynArraySerialize(nullptr, &size, &nested), DYNARRAY_OK);
    // Without a range the leading count is left out, so the same strings take 30 bytes and not 34.
    EXPECT_EQ(size, 16u + 2 * (4 + 3));
    EXPECT_EQ(dynArraySerialize(nullptr, nullptr, &nested), DYNARRAY_NO_OUT_SIZE);
    dynArray broken;
    dynArrayInit(2, nullptr, 8, nullptr, nullptr, nullptr, &broken);
    EXPECT_EQ(dynArraySerialize(nullptr, &size, &broken), DYNARRAY_NO_DATA);
}

TEST_F(DynArrayTest, CopyPasteRoundTripGivesFreshChildStorage)
{
    // The paste goes in at index 0, ahead of the element already there. A null name stays null
    // ("5") and an empty one stays empty ("2="), so the block has to keep the two apart.
    struct { uint32_t start, n; const char *pasted; } cases[] = {
        {0, 4, "3=c 1=a 2= 5 9=z"},
        {1, 2, "1=a 2= 9=z"},
        // The block holds the clamped count, never more than it carries.
        {3, 10, "5 9=z"},
        {4, 1, "9=z"},
    };
    for (auto &c : cases) {
        Outer a, b;
        build(a, {{3, "c"}, {1, "a"}, {2, ""}, {5, nullptr}});
        build(b, {{9, "z"}});
        std::vector<uint8_t> block = copyBlock(a, c.start, c.n);
        uint32_t size = uint32_t(block.size());
        EXPECT_EQ(dynArrayMemberInsertRange(&b, 0, outerAccessor, block.data(), &size, 0), DYNARRAY_OK);
        EXPECT_EQ(size, block.size());
        // Leaves out the last element of b, which is its own "z" and was not pasted. Null names
        // are skipped because two nulls would compare equal without any storage being shared.
        for (uint16_t i = 0; i + 1 < b.n; ++i)
            for (uint16_t j = 0; j < a.n; ++j)
                if (b.items[i].name) {
                    EXPECT_NE(b.items[i].name, a.items[j].name);
                }
        // Freed before b is read, so a name still shared with a would show up as a use of freed
        // memory in a memory checker.
        freeOuter(a);
        EXPECT_EQ(describe(b), c.pasted);
        freeOuter(b);
    }
}

TEST_F(DynArrayTest, TruncatedOrForgedBlocksAreRefusedWithoutLeaks)
{
    Outer a;
    build(a, {{3, "c"}, {1, "abc"}, {2, nullptr}});
    std::vector<uint8_t> block = copyBlock(a, 0, 3);
    freeOuter(a);

    // Tries each proper prefix of a valid block, so the cut falls in the count, in the elements
    // and in each child in turn.
    for (uint32_t len = 0; len < block.size(); ++len) {
        Outer b;
        build(b, {{9, "z"}, {8, "y"}});
        uint32_t size = len;
        EXPECT_EQ(dynArrayMemberInsertRange(&b, 0, outerAccessor, block.data(), &size, 1), DYNARRAY_IN_TOO_SHORT)
            << len;
        EXPECT_LE(size, len);
        EXPECT_EQ(describe(b), "9=z 8=y") << len;
        freeOuter(b);
    }

    // Counts that claim more than the block carries cost no allocation: with
    // the allocator failing, they still report a short block.
    const uint32_t topCount = 0xFFFFFFF0u;
    std::vector<uint8_t> forgedTop(block);
    memcpy(forgedTop.data(), &topCount, 4);
    std::vector<uint8_t> forgedChild(block);
    const uint32_t childCount = 0x7FFFFFFFu;
    // Skips the 4-byte count and three elements, which lands on the count of the first child, the
    // string "c".
    memcpy(forgedChild.data() + 4 + 3 * sizeof(Inner), &childCount, 4);
    for (auto *forged : {&forgedTop, &forgedChild}) {
        Outer b;
        build(b, {{9, "z"}});
        uint32_t size = uint32_t(forged->size());
        // The forged top count must be refused before anything is allocated. The child case is
        // allowed one allocation, since its bad count lies behind three genuine elements.
        zovSetAllocFailAfter(forged == &forgedTop ? 0 : 1);
        EXPECT_EQ(dynArrayMemberInsertRange(&b, 0, outerAccessor, forged->data(), &size, 0), DYNARRAY_IN_TOO_SHORT);
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(describe(b), "9=z");
        freeOuter(b);
    }

    // Straight into an allocated destination, ending inside the first
    // name: the name already read is freed, the second element's bytes (a
    // pointer from the copied record) are never followed, and both elements
    // end cleared and released.
    build(a, {{3, "c"}, {1, "abc"}});
    std::vector<uint8_t> two = copyBlock(a, 0, 2);
    freeOuter(a);
    dynArray d;
    dynArrayInit(2, nullptr, sizeof(Inner), innerAccessor, compareInner, innerHook, &d);
    ASSERT_EQ(dynArrayAlloc(&d), DYNARRAY_OK);
    releases = 0;
    // With 16-byte elements this is 32 + 4 + 1 = 37 bytes: both elements, the first name's count
    // and one of its two characters.
    uint32_t size = 2 * sizeof(Inner) + 4 + 1;
    // The data starts four bytes in because the descriptor already holds the count, so the block's
    // leading count is not part of what is read here.
    EXPECT_EQ(dynArrayDeserialize(&d, two.data() + 4, &size), DYNARRAY_IN_TOO_SHORT);
    EXPECT_EQ(releases, 2);
    // The failed elements end zeroed and not stamped by the hook, hence "0 0" and not "~ ~". The
    // array itself stays allocated and is loaded again below.
    EXPECT_EQ(describe(static_cast<Inner *>(d.data), 2), "0 0");
    size = uint32_t(two.size() - 4);
    EXPECT_EQ(dynArrayDeserialize(&d, two.data() + 4, nullptr), DYNARRAY_NO_IN_SIZE);
    EXPECT_EQ(dynArrayDeserialize(&d, two.data() + 4, &size), DYNARRAY_OK);
    EXPECT_EQ(size, two.size() - 4);
    EXPECT_EQ(describe(static_cast<Inner *>(d.data), 2), "3=c 1=abc");
    dynArrayFree(&d, DYNARRAY_WHOLE);
}

TEST_F(DynArrayTest, MemberOperationsWithoutOwnerAccessorOrMember)
{
    Outer o;
    build(o, {{1, "a"}});
    // Asks for child 1, which outerAccessor does not have, and so stands for an accessor that
    // finds no such member.
    auto noMember = [](void *owner, int index, dynArray *d, int mode) { return outerAccessor(owner, 1, d, mode); };
    // outerAccessor reads through the owner without a check, so the null owner row also requires
    // the library to test the owner before it calls the accessor.
    struct { void *owner; DynArrayAccessor acc; SfntStatus resize; } cases[] = {
        {nullptr, outerAccessor, DYNARRAY_NO_DATA},
        {&o, nullptr, DYNARRAY_NO_ACCESSOR},
        {&o, noMember, DYNARRAY_NO_ACCESSOR},
    };
    // Resize, append and drop-last report what is missing. The other operations treat the absent
    // member as an empty array: they return success, a count of 0 or false from the sort.
    for (auto &c : cases) {
        EXPECT_EQ(dynArrayMemberResize(c.owner, 0, c.acc, 3), c.resize);
        EXPECT_EQ(dynArrayMemberAppend(c.owner, 0, c.acc, nullptr), c.resize);
        EXPECT_EQ(dynArrayMemberDropLast(c.owner, 0, c.acc), c.resize);
        EXPECT_EQ(dynArrayMemberCount(c.owner, 0, c.acc), 0u);
        EXPECT_EQ(dynArrayMemberRemoveRange(c.owner, 0, c.acc, 0, 1), DYNARRAY_OK);
        EXPECT_EQ(dynArrayMemberCreateFirst(c.owner, 0, c.acc), DYNARRAY_OK);
        EXPECT_FALSE(dynArrayMemberSort(c.owner, 0, c.acc, nullptr));
        // Starts from a value that is wrong as a result, so that the zero below can only have been
        // stored by the call.
        uint32_t size = 99;
        EXPECT_EQ(dynArrayMemberCopyRange(nullptr, &size, c.owner, 0, c.acc, 0, 1), DYNARRAY_OK);
        EXPECT_EQ(size, 0u);
        size = 99;
        EXPECT_EQ(dynArrayMemberInsertRange(c.owner, 0, c.acc, "abcd", &size, 0), DYNARRAY_OK);
        EXPECT_EQ(size, 0u);
    }
    EXPECT_EQ(describe(o), "1=a");

    EXPECT_EQ(dynArrayMemberDropLast(&o, 0, outerAccessor), DYNARRAY_OK);
    EXPECT_EQ(o.items, nullptr);
    // Dropping from an array that is already empty has a status of its own, unlike a removal range
    // that matches nothing.
    EXPECT_EQ(dynArrayMemberDropLast(&o, 0, outerAccessor), DYNARRAY_EMPTY);
    freeOuter(o);
}

TEST_F(DynArrayTest, RefusedWriteBackLeavesTheOwnerConsistent)
{
    Outer block;
    build(block, {{7, "x"}, {8, "y"}});
    std::vector<uint8_t> bytes = copyBlock(block, 0, 2);
    freeOuter(block);

    struct { const char *name; std::function<SfntStatus(Outer &)> run; } cases[] = {
        {"append", [](Outer &o) { Inner in{4, nullptr}; return dynArrayMemberAppend(&o, 0, outerAccessor, &in); }},
        {"resize", [](Outer &o) { return dynArrayMemberResize(&o, 0, outerAccessor, 40); }},
        {"insert range",
         [&bytes](Outer &o) {
             uint32_t size = uint32_t(bytes.size());
             return dynArrayMemberInsertRange(&o, 0, outerAccessor, bytes.data(), &size, 1);
         }},
    };
    for (auto &c : cases) {
        Outer o;
        build(o, {{1, "a"}, {2, "b"}, {3, "c"}});
        // Lowered only after build, which needs to write counts up to 3. Each operation then asks
        // for more, 4, 40 or 5 elements, and has to undo its work once the accessor says no.
        writeLimit = 3;
        EXPECT_EQ(c.run(o), DYNARRAY_WRITE_REFUSED) << c.name;
        writeLimit = 0xFFFF;
        EXPECT_EQ(describe(o), "1=a 2=b 3=c") << c.name;
        freeOuter(o);
    }

    // Create-first keeps the old array when the new one is refused.
    Outer o;
    build(o, {{1, "a"}, {2, "b"}});
    // With a limit of 0 even a one-element array is refused, so the old elements must not be freed
    // until the new array has been accepted.
    writeLimit = 0;
    EXPECT_EQ(dynArrayMemberCreateFirst(&o, 0, outerAccessor), DYNARRAY_WRITE_REFUSED);
    writeLimit = 0xFFFF;
    EXPECT_EQ(describe(o), "1=a 2=b");
    EXPECT_EQ(dynArrayMemberCreateFirst(&o, 0, outerAccessor), DYNARRAY_OK);
    EXPECT_EQ(describe(o), "~");
    freeOuter(o);
}

TEST_F(DynArrayTest, SortUniqueFindAndCompareContext)
{
    Outer o;
    build(o, {{3, "a"}, {1, "b"}, {3, "c"}, {2, "d"}, {1, "e"}});
    // Keys 3, 1, 3, 2, 1 reduce to 1, 2, 3, so two elements are released. The names are not
    // checked, since which duplicate survives is left open.
    releases = 0;
    EXPECT_TRUE(dynArrayMemberSortUnique(&o, 0, outerAccessor, nullptr));
    ASSERT_EQ(o.n, 3);
    EXPECT_EQ(o.items[0].k, 1);
    EXPECT_EQ(o.items[1].k, 2);
    EXPECT_EQ(o.items[2].k, 3);
    EXPECT_EQ(releases, 2);

    Inner key{2, nullptr};
    EXPECT_EQ(dynArrayMemberFind(&o, 0, outerAccessor, &key, nullptr), &o.items[1]);
    // The search starts at index 2 and the match sits at index 1, so nothing is found; the same
    // search from 0 finds it.
    EXPECT_EQ(dynArrayMemberFindLinear(&o, 0, outerAccessor, 2, &key, nullptr), nullptr);
    EXPECT_EQ(dynArrayMemberFindLinear(&o, 0, outerAccessor, 0, &key, nullptr), &o.items[1]);
    key.k = 9;
    EXPECT_EQ(dynArrayMemberFind(&o, 0, outerAccessor, &key, nullptr), nullptr);

    // The compare callback sees the context of the call that runs it.
    int descending = -1;
    EXPECT_TRUE(dynArrayMemberSort(&o, 0, outerAccessor, &descending));
    // The context stays set after the sort returns, so it must not be used once the local it
    // points to has gone.
    EXPECT_EQ(dynArrayCompareContext(), &descending);
    EXPECT_EQ(o.items[0].k, 3);
    EXPECT_EQ(o.items[2].k, 1);
    freeOuter(o);

    build(o, {{5, "x"}});
    // With a single element there is nothing to reorder, and both sorts report false.
    EXPECT_FALSE(dynArrayMemberSort(&o, 0, outerAccessor, nullptr));
    EXPECT_FALSE(dynArrayMemberSortUnique(&o, 0, outerAccessor, nullptr));
    freeOuter(o);
}

TEST_F(DynArrayTest, CopyIntoExistingArrayOfAnotherShape)
{
    Outer src;
    build(src, {{1, "a"}, {2, "b"}});
    dynArray s;
    outerAccessor(&src, 0, &s, DYNARRAY_READ);
    // The first three rows each differ from the source in one respect: count, element size or
    // accessor. Only the last row matches and may be copied.
    struct { uint32_t count, size; DynArrayAccessor acc; SfntStatus expected; } cases[] = {
        {3, sizeof(Inner), innerAccessor, DYNARRAY_SHAPE_DIFFERS},
        {2, sizeof(Inner) + 8, innerAccessor, DYNARRAY_SHAPE_DIFFERS},
        {2, sizeof(Inner), nullptr, DYNARRAY_SHAPE_DIFFERS},
        {2, sizeof(Inner), innerAccessor, DYNARRAY_OK},
    };
    for (auto &c : cases) {
        dynArray d;
        dynArrayInit(c.count, nullptr, c.size, c.acc, compareInner, innerHook, &d);
        ASSERT_EQ(dynArrayAlloc(&d), DYNARRAY_OK);
        // Fills k with a value that is neither the mark nor a source value, so elements left
        // untouched by the copy would show. dynArrayItem steps by the array's own element size,
        // which one row makes larger than Inner.
        for (uint32_t i = 0; i < d.count; ++i)
            static_cast<Inner *>(dynArrayItem(&d, i))->k = 55;
        inits = releases = 0;
        EXPECT_EQ(dynArrayCopy(&d, &s, 0), c.expected);
        EXPECT_EQ(inits, int(c.count));
        if (c.expected != DYNARRAY_OK) {
            // On a mismatch the old elements are released and initialised again, so the
            // destination ends up usable but without its former contents.
            EXPECT_EQ(releases, int(c.count));
            for (uint32_t i = 0; i < d.count; ++i)
                EXPECT_EQ(static_cast<Inner *>(dynArrayItem(&d, i))->k, kInitMark);
        } else {
            EXPECT_EQ(describe(static_cast<Inner *>(d.data), d.count), "1=a 2=b");
            EXPECT_NE(static_cast<Inner *>(d.data)[0].name, src.items[0].name);
        }
        dynArrayFree(&d, DYNARRAY_WHOLE);
    }
    freeOuter(src);
}

TEST_F(DynArrayTest, StringAccessorPresentsTheTerminatedCharacters)
{
    char *s = strdup("abc");
    dynArray d;
    ASSERT_NE(dynArrayStringAccessor(&s, 0, &d, DYNARRAY_READ), nullptr);
    // The terminator counts as an element, so "abc" has four.
    EXPECT_EQ(d.count, 4u);
    EXPECT_EQ(d.elementSize, 1u);
    EXPECT_EQ(d.hook, &dynArrayBlankChar);
    EXPECT_EQ(d.accessor, nullptr);
    EXPECT_EQ(d.compare, nullptr);
    // For loading, the existing string is presented as empty, so its old characters do not count
    // towards what is read in.
    ASSERT_NE(dynArrayStringAccessor(&s, 0, &d, DYNARRAY_READ_FOR_LOAD), nullptr);
    EXPECT_EQ(d.count, 0u);
    EXPECT_EQ(dynArrayStringAccessor(&s, 1, &d, DYNARRAY_READ), nullptr);

    char *chars = static_cast<char *>(malloc(4));
    memcpy(chars, "a\0cd", 4);
    dynArrayInit(4, chars, 1, nullptr, nullptr, nullptr, &d);
    // The write replaces the pointer and adopts the new block, so the old string has to be freed
    // first or it would be lost.
    free(s);
    ASSERT_NE(dynArrayStringAccessor(&s, 0, &d, DYNARRAY_WRITE), nullptr);
    EXPECT_EQ(s, chars);
    // Writing back makes the block a proper string in place: the embedded zero becomes a blank and
    // the last character, d, gives way to the terminator.
    EXPECT_STREQ(s, "a c");
    free(s);

    // Lengths include the terminator. Resizing "ab" to 6 gives five visible characters, three of
    // them blanks. Appending "x" turns the old terminator into a blank and loses the x to the new
    // one. Dropping the last element makes b the terminator, and size 0 leaves a null pointer.
    struct { const char *initial; std::function<SfntStatus(char **)> op; const char *after; } cases[] = {
        {"ab", [](char **p) { return dynArrayMemberResize(p, 0, dynArrayStringAccessor, 6); }, "ab   "},
        {"ab", [](char **p) { return dynArrayMemberAppend(p, 0, dynArrayStringAccessor, "x"); }, "ab "},
        {"ab", [](char **p) { return dynArrayMemberDropLast(p, 0, dynArrayStringAccessor); }, "a"},
        {nullptr, [](char **p) { return dynArrayMemberResize(p, 0, dynArrayStringAccessor, 3); }, "  "},
        {"ab", [](char **p) { return dynArrayMemberResize(p, 0, dynArrayStringAccessor, 0); }, nullptr},
    };
    for (auto &c : cases) {
        char *str = c.initial ? strdup(c.initial) : nullptr;
        EXPECT_EQ(c.op(&str), DYNARRAY_OK);
        if (c.after)
            EXPECT_STREQ(str, c.after);
        else
            EXPECT_EQ(str, nullptr);
        free(str);
    }
}

TEST_F(DynArrayTest, CompareStrings)
{
    const char *a = "a";
    struct { const char *x, *y; int sign; } cases[] = {
        {a, a, 0}, {nullptr, nullptr, 0}, {nullptr, "a", -1}, {"a", nullptr, 1}, {"a", "b", -1}, {"b", "a", 1},
        {"ab", "ab", 0},
    };
    for (auto &c : cases) {
        int r = dynArrayCompareStrings(c.x, c.y);
        // Reduces the result to -1, 0 or 1, because only the sign is of interest. A null string
        // sorts before any other and equals another null.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.x ? c.x : "null") << " " << (c.y ? c.y : "null");
    }
}
