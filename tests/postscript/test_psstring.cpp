// The interpreter's byte strings: positions, searches, comparisons, trims and the 65535-byte
// limit.
#include "psfixtures.h"
#include "psstring.h"

#include <sstream>

// Pins down the byte string's edge behaviour with small tables and direct checks. Positions count
// from 1, so 0 is free to mean "not found" in a search and "the terminating zero" in an index.
// Lengths stop at 65535, and an append that cannot get memory leaves the old text whole.
TEST(PsString, MidFindAndCompare)
{
    VmBalance balance;
    // A start of 0 acts like 1, a count past the end is cut, and a start past the end gives an
    // empty string: from "abcdef", start 5 and count 10 give "ef".
    struct Mid {
        const char *s;
        int32_t start, count;
        const char *expect;
    } mids[] = {{"abc", 0, 2, "ab"},   {"abc", 3, 5, "c"},      {"abc", 4, 1, ""},    {"abc", 2, 0, ""},
                {"abcdef", 0, 3, "abc"}, {"abcdef", 5, 10, "ef"}, {"abcdef", 7, 1, ""}};
    for (const Mid &m : mids)
        EXPECT_EQ(text(PS_String(m.s).mid(m.start, m.count)), m.expect) << m.s << " " << m.start << " " << m.count;

    // An empty search text gives 0, the same answer as no match, so a caller cannot tell the two
    // apart.
    struct Find {
        const char *s, *t;
        int32_t expect;
    } finds[] = {{"hello", "lo", 4}, {"hello", "", 0}, {"hello", "hello!", 0}, {"", "a", 0}, {"aab", "ab", 2}};
    for (const Find &f : finds)
        EXPECT_EQ(PS_String(f.s).find(PS_String(f.t)), f.expect) << f.s << " / " << f.t;

    struct Compare {
        const char *a, *b;
        int sign;
    } compares[] = {{"ab", "abc", -1}, {"abc", "ab", 1}, {"", "", 0}, {"abd", "abc", 1}, {"abc", "abc", 0}};
    for (const Compare &c : compares) {
        const int r = PS_String(c.a).compare(PS_String(c.b));
        // Reduces the result to -1, 0 or 1, since the tests fix its sign and not its size.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_GT(PS_String("ab").compare('a'), 0);
    EXPECT_LT(PS_String_Compare('a', PS_String("ab")), 0);
    EXPECT_LT(PS_String().compare('a'), 0);
    EXPECT_TRUE(PS_String("ab") < PS_String("abc"));
    EXPECT_TRUE(PS_String("abc") == "abc");
    // Strings that differ only after a shared zero byte compare equal.
    PS_String z1, z2;
    // The explicit length carries the byte after the zero into the string; a plain C string would
    // end at the zero.
    z1.append("a\0b", 3);
    z2.append("a\0c", 3);
    EXPECT_EQ(z1.compare(z2), 0);
}

TEST(PsString, TrimReplaceConcatAndLines)
{
    VmBalance balance;
    // Each space is replaced singly, so two in a row become two underscores.
    EXPECT_EQ(text(PS_String("a b  c").replaceAll(PS_String(" "), PS_String("_"))), "a_b__c");
    EXPECT_EQ(text(PS_String("abc").replaceAll(PS_String(""), PS_String("_"))), "abc");
    EXPECT_EQ(text(PS_String("  x y  ").trim()), "x y");
    EXPECT_EQ(text(PS_String("   ").trim()), "");
    EXPECT_EQ(text(PS_String("x  ").trimRight()), "x");
    EXPECT_EQ(text(PS_String("ab") + "cd"), "abcd");
    EXPECT_EQ(text('x' + PS_String("yz")), "xyz");
    EXPECT_EQ(text("pre" + PS_String("fix")), "prefix");

    PS_String s;
    s.setLength(5);
    ASSERT_EQ(s.length(), 5);
    // Runs one past the length: 1 to 5 are the zero-filled bytes and 6 is the terminator.
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(*s[i], 0) << i;
    // Index 0 and length + 1 give the terminating zero, never a byte outside.
    PS_String t("ab");
    EXPECT_EQ(*t[0], 0);
    EXPECT_EQ(*t[3], 0);
    EXPECT_EQ(*t[2], 'b');
    EXPECT_EQ(*PS_String()[1], 0);

    std::istringstream in("one\ntwo");
    PS_String line;
    PS_Read_Line(in, line);
    EXPECT_EQ(text(line), "one");
    PS_Read_Line(in, line);
    // A last line without a newline still counts as a line; the read after it reports the end.
    EXPECT_EQ(text(line), "two");
    EXPECT_FALSE(PS_Read_Line(in, line));
}

TEST(PsString, AppendStopsAt65535Bytes)
{
    VmBalance balance;
    PS_String s;
    std::string chunk(40000, 'q');
    s.append(chunk.data(), int32_t(chunk.size()));
    // 40000 + 40000 is over the limit, so 25535 bytes of this second chunk fit and the rest are
    // dropped.
    s.append(chunk.data(), int32_t(chunk.size()));
    EXPECT_EQ(s.length(), 65535);
    EXPECT_EQ(s.capacity(), 65535);
    EXPECT_EQ(*s[65535], 'q');
    // data() counts from 0, so this is the terminator just after byte 65535.
    EXPECT_EQ(s.data()[65535], 0);
    s += 'x';
    EXPECT_EQ(s.length(), 65535);
    s.setLength(70000);
    EXPECT_EQ(s.length(), 65535);
}

TEST(PsString, FailedGrowthKeepsTheOldText)
{
    VmBalance balance;
    PS_String s("abc");
    VM_Set_Fail_After(1);
    // Keeps anything printed during the failed append out of the test's own output.
    testing::internal::CaptureStdout();
    s.append("defg", 4);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(text(s), "abc");
    EXPECT_EQ(VM_Failures(), 1);
}
