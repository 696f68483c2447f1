// The grammar's hook calls, the statement types it reports, its messages and
// its recovery, on small texts.
#include "pedfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every hook call as a line, passed on to the standard hooks.
std::vector<std::string> g_calls;

// Numbers are written as "#n", so a recorded "#-2" is the value after its sign was applied.
void recordNumber(PedContext *c, int32_t n)
{
    g_calls.push_back("#" + std::to_string(n));
    pedStandardHooks()->numberHook(c, n);
}
void recordName(PedContext *c, const char *text)
{
    // A null name is written as "_", which keeps a call without a name visible in the recorded
    // order.
    g_calls.push_back(std::string("N ") + (text ? text : "_"));
    pedStandardHooks()->nameHook(c, text);
}
void recordSpan(PedContext *c, int kind, uint32_t offset, uint32_t length)
{
    // Written as kind, offset and length: "S17 6+1" is a span of kind 17 that covers the one byte
    // at offset 6.
    g_calls.push_back("S" + std::to_string(kind) + " " + std::to_string(offset) + "+" + std::to_string(length));
    pedStandardHooks()->spanHook(c, kind, offset, length);
}

// Adds the recording to PedRun. The base constructor has already run, so active() points at this
// object when the hooks go in with the same sink.
struct Recorded : PedRun {
    Recorded()
    {
        // Starts from a copy of the standard table, so hooks that are not replaced below keep
        // their standard behaviour.
        PedHooks h = *pedStandardHooks();
        h.numberHook = recordNumber;
        h.nameHook = recordName;
        h.spanHook = recordSpan;
        pedInstallHooks(sink, &h);
        // The record is global and outlives each object, so without this the calls of one case
        // would be compared as part of the next.
        g_calls.clear();
    }
};

using Lines = std::vector<std::string>;

bool mentions(const std::vector<std::string> &messages, const std::string &part)
{
    for (const std::string &m : messages)
        if (m.find(part) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(PedGrammar, HookOrdersOfGlyphsClassesMetricsAndAnchors)
{
    // In "@c = [a - b];" the name of a part comes just before its span: "N a", then "S17 6+1". The
    // class follows its members as "S18 5+7", and the assignment comes last with "N @c" and "S8
    // 0+13", the length of the text. Language tags of three letters arrive padded with a space to
    // four, and exclude_dflt shows as "#0" where its absence shows as "#1"; required changes
    // neither.
    struct Case {
        std::string text;
        Lines calls;
    } cases[] = {
        {"@c = [a - b];",
         {"N _", "N a", "S17 6+1", "S20 8+1", "N b", "S17 10+1", "S18 5+7", "N @c", "S8 0+13"}},
        {"@c = [\\123];", {"N _", "N _", "#123", "S17 6+4", "S18 5+6", "N @c", "S8 0+12"}},
        {"@c = @d;", {"N _", "N @d", "S19 5+2", "N @c", "S8 0+8"}},
        {"markClass a <anchor 1 -2 contourpoint 4> @m;",
         {"N _", "N a", "S17 10+1", "#1", "S23 20+1", "#-2", "S23 22+2", "#4", "N @m", "S9 0+44"}},
        {"languagesystem DFLT dflt;", {"N _", "N DFLT", "S24 15+4", "N dflt", "S24 20+4", "S7 0+25"}},
        {"feature kern { pos a -32767; } kern;",
         {"N _", "N a", "S17 19+1", "#-32767", "S23 21+6", "S21 21+6", "S15 15+13", "N kern", "S3 0+36"}},
        {"feature kern { language TRK exclude_dflt; language DEU; } kern;",
         {"N _", "#0", "N TRK ", "S27 15+26", "N _", "#1", "N DEU ", "S27 42+13", "N kern", "S3 0+63"}},
        {"feature zzzz { language TRK exclude_dflt required; language DEU required; } zzzz;",
         {"N _", "#0", "N TRK ", "S27 15+35", "N _", "#1", "N DEU ", "S27 51+22", "N zzzz", "S3 0+81"}},
        {"table GDEF { } GDEF;", {"N GDEF", "#0", "S2 0+20"}},
    };
    // The object is built anew for each case, so no case sees the names, numbers or messages of
    // another.
    for (const Case &c : cases) {
        Recorded run;
        run.parse(c.text);
        EXPECT_EQ(g_calls, c.calls) << c.text;
        EXPECT_TRUE(run.messages.empty()) << c.text << ": " << run.messages.front();
    }
}

TEST(PedGrammar, RuleTypesAndMessages)
{
    // A rule with a message still has a type: a bad value or a missing part is reported, yet the
    // statement keeps the type its beginning gave it. The lower limit is -32767, so -32768 is
    // reported although it would fit 16 bits. A lone "pos a 5;" is 15, a pair is 16, and marks,
    // anchors or lookups within a pos rule make it 14.
    struct Case {
        std::string rule;
        int type;
        std::string message;  // a part of the one message expected, or none
    } cases[] = {
        {"sub a b c;", 10, ""},
        {"sub a by b;", 11, ""},
        {"sub a by b';", 11, "marked glyphs not allowed in this rule"},
        {"sub a from [b c];", 12, ""},
        {"sub a by NULL;", 11, ""},
        {"rsub a b' c by d;", 13, ""},
        {"except x sub a' by b;", 11, ""},
        {"pos a b -5;", 16, ""},
        {"pos @A [b c] <1 2 3 4>;", 16, ""},
        {"pos a 5;", 15, ""},
        {"pos a' 5 b;", 14, ""},
        {"pos a b c 5;", 14, ""},
        {"enum pos a [b c] 7;", 16, ""},
        {"pos a -32768;", 15, "not in range -32767 .. 32767"},
        {"pos cursive a <anchor 1 2> <anchor NULL>;", 14, ""},
        {"pos a b cursive c <anchor 1 2> <anchor 3 4>;", 14, ""},
        {"pos base a <anchor 1 2> mark @t <anchor 3 4> mark @b;", 14, ""},
        {"pos lig f_i <anchor 1 1> mark @t ligComponent <anchor 2 2> mark @t;", 14, ""},
        {"pos mark acute <anchor 1 2> mark @t;", 14, ""},
        {"pos a lookup L1 b lookup L2;", 14, ""},
        {"pos lig f_i <anchor 1 1> mark @t ligComponent <anchor NULL>;", 14, ""},
        {"pos lig f_i <anchor NULL> ligComponent <anchor NULL> mark @t ligComponent <anchor 2 2> mark @t';", 14, ""},
        {"pos base a <anchor NULL>;", 14, "syntax error at \";\" missing mark"},
        {"pos lig f_i <anchor 1 1> ligComponent;", 14, "syntax error at \"ligComponent\" missing mark"},
        {"sub a' lookup L1 lookup L2 b' lookup L1 c';", 10, ""},
        {"pos a' lookup L1 lookup L2 b' lookup L1;", 14, ""},
        {"pos a <1 2 3>;", 15, "syntax error at \">\""},
        {"ignore sub a b', c d';", 28, ""},
        {"ignore pos a, b c;", 28, ""},
        {"markClass a <anchor 1 2> @m;", 28, ""},
        {"lookupflag RightToLeft MarkAttachmentType 300;", 25, "not in range 0 .. 255"},
        {"lookupflag 70000;", 25, "not in range 0 .. 65535"},
        {"script latn;", 26, ""},
        {"parameters 1.5 2;", 28, ""},
        {"sizemenuname 1 2 \"x\";", 28, "syntax error at \"\"\""},
        {"sizemenuname 3 1 0x409 \"x\";", 28, ""},
        {"sizemenuname \"x\";", 28, ""},
        {"subtable;", 28, ""},
        {";", 28, ""},
    };
    for (const Case &c : cases) {
        PedRun run;
        run.parse("feature test {\n" + c.rule + "\n} test;");
        // The count is unsigned, so the index count - 2 below would wrap round for a shorter list.
        ASSERT_GE(run.list.count, 2u) << c.rule;
        // In postfix order the feature block is last and the rule it holds is next to last;
        // glyphs, classes and values of the rule come earlier.
        const PedStatement &s = run.list.items[run.list.count - 2];
        EXPECT_EQ(s.type, c.type) << c.rule;
        // The span has to run from the first word to the ";" even when the rule had an error in
        // the middle.
        EXPECT_EQ(run.textOf(s), c.rule);
        EXPECT_EQ(run.list.items[run.list.count - 1].type, 3) << c.rule;
        // The text after << is evaluated only when the expectation fails, so front() is not called
        // on an empty vector.
        if (c.message.empty()) {
            EXPECT_TRUE(run.messages.empty()) << c.rule << ": " << run.messages.front();
        } else {
            ASSERT_EQ(run.messages.size(), 1u) << c.rule;
            EXPECT_NE(run.messages[0].find(c.message), std::string::npos) << run.messages[0];
            // Searching backwards from position 0 can match only at the start, so this checks a
            // prefix.
            EXPECT_EQ(run.messages[0].rfind("[WARNING] Parser message: ", 0), 0u);
            EXPECT_NE(run.messages[0].find("line 2"), std::string::npos) << run.messages[0];
        }
    }
}

TEST(PedGrammar, MissingMetricStillGivesAnEmptySpan)
{
    Recorded run;
    run.parse("feature kern { pos a b <1 2 3>; } kern;");
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0], "[WARNING] Parser message: line 1: syntax error at \">\" missing NUM.");
    // The prefix up to the ">" is 29 bytes long, so the call looked for is "S23 29+0": the missing
    // fourth number gets a span of length zero where it should have stood.
    const std::string empty = "S23 " + std::to_string(std::string("feature kern { pos a b <1 2 3").size()) + "+0";
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), empty), g_calls.end());
    // The bracketed value and the pair rule around it are still reported once each, so one missing
    // number does not cost the enclosing statements.
    EXPECT_EQ(run.count(22), 1);
    EXPECT_EQ(run.count(16), 1);
}

TEST(PedGrammar, BlocksAndTables)
{
    // A block takes its name from the opening tag: "feature liga { ; } ligx;" is reported as liga,
    // and the differing closing tag gives no message. Inner statements come before the block that
    // holds them. The field messages counts only where message is not empty, and is 2 where
    // recovery leaves a "}" that is an error again.
    struct Case {
        std::string text;
        Lines statements;  // "type:text:name" of the block-level statements
        std::string message;
        size_t messages = 1;
    } cases[] = {
        {"", {}, "syntax error at \"EOF\""},
        {";", {"28:;:_"}, ""},
        {"feature liga { ; } ligx;", {"28:;:_", "3:feature liga { ; } ligx;:liga"}, ""},
        {"lookup L1 { ; } L2;", {"28:;:_", "4:lookup L1 { ; } L2;:L1"}, ""},
        {"feature liga { lookup L1; } liga;", {"6:lookup L1;:L1", "3:feature liga { lookup L1; } liga;:liga"}, ""},
        {"feature liga { lookup L1 useExtension { ; } L1; } liga;",
         {"28:;:_", "5:lookup L1 useExtension { ; } L1;:L1", "3:feature liga { lookup L1 useExtension { ; } L1; } liga;:liga"}, ""},
        {"markClass a <anchor 1 2> @m;", {"9:markClass a <anchor 1 2> @m;:@m"}, ""},
        {"include(a b.fea);", {"1:include(a b.fea):(a b.fea)", "28:;:_"}, ""},
        {"table name { nameid 1 \"a\"; nameid 1 2 \"b\"; nameid 1 2 3 4 \"c\"; } name;",
         {"2:table name { nameid 1 \"a\"; nameid 1 2 \"b\"; nameid 1 2 3 4 \"c\"; } name;:name"}, ""},
        {"table OS/2 { TypoAscender 800; Panose 1 2; Vendor \"ABCD\"; } OS/2;",
         {"2:table OS/2 { TypoAscender 800; Panose 1 2; Vendor \"ABCD\"; } OS/2;:OS/2"}, ""},
        {"table BASE { HorizAxis.BaseTagList ideo romn; HorizAxis.BaseScriptList latn romn -120 0, cyrl romn 0 0; } BASE;",
         {"2:table BASE { HorizAxis.BaseTagList ideo romn; HorizAxis.BaseScriptList latn romn -120 0, cyrl romn 0 0; } BASE;:BASE"},
         ""},
        {"table GDEF { GlyphClassDef [a], , [m], ; Attach a 1 2; } GDEF;",
         {"2:table GDEF { GlyphClassDef [a], , [m], ; Attach a 1 2; } GDEF;:GDEF"}, ""},
        {"feature liga { } liga;", {"28:;:_"}, "syntax error at \"}\""},
        {"table name { nameid 1 2 3 \"x\"; } name;", {"2:table name { nameid 1 2 3 \"x\"; } name;:name"},
         "syntax error at \"\"\""},
        // The table's ";" is still found: the block reports its span, without a name.
        {"table OS/2 { } OS/2;", {"2:table OS/2 { } OS/2;:_"}, "syntax error at \"}\""},
        // Skipped to the ";" of the statement inside; the "}" after it is left over.
        {"table head { FontRevision 1.1; } head;", {"28:;:_"}, "syntax error at \"head\"", 2},
        {"lookup N { lookup M { ; } M; } N;", {"28:;:_", "4:lookup M { ; } M;:M"}, "syntax error at \"lookup\"", 2},
        {"@a = [b]; } @c = [d];", {"8:@a = [b];:@a"}, "expecting EOF"},
    };
    for (const Case &c : cases) {
        PedRun run;
        // Zero is expected for the broken texts as well, since a syntax error is no failure of the
        // call.
        EXPECT_EQ(run.parse(c.text), 0);
        Lines got;
        for (const std::string &s : run.shapes(true)) {
            // stoi stops at the first character that is no digit, so "28:;:_" gives 28.
            const int type = std::stoi(s);
            // Leaves out types 10 to 24, the substitution and positioning rules with their glyphs,
            // classes, values and anchors, so the expected lists stay short.
            if (type <= 9 || type >= 25)
                got.push_back(s);
        }
        EXPECT_EQ(got, c.statements) << c.text;
        if (c.message.empty()) {
            EXPECT_TRUE(run.messages.empty()) << c.text << ": " << run.messages.front();
        } else {
            // The count is checked beside the text, so that extra messages from a recovery that
            // goes on too long are noticed.
            EXPECT_EQ(run.messages.size(), c.messages) << c.text;
            EXPECT_TRUE(mentions(run.messages, c.message)) << c.text << ": " << run.messages.front();
        }
    }
}

TEST(PedGrammar, StatementsOfATextDoNotDependOnEarlierParses)
{
    // Recovering token by token from the first error would split the first
    // assignment in two.
    const std::string text = "@a = [b NULL NULL]; @d = [e];\nfeature f { sub a by [b NULL]; pos a 1; } f;";
    // All three objects live to the end of the test, but each one parses before the next is built,
    // because the newest receives the messages.
    PedRun first;
    first.parse(text);
    // A parse whose last recovery skipped nothing.
    PedRun other;
    // The error is at the ";" itself, where a statement may end, so there is nothing to skip.
    // State left behind by such a recovery must not reach the next parse.
    other.parse("@a = ;");
    ASSERT_EQ(other.messages.size(), 1u);
    PedRun again;
    again.parse(text);
    EXPECT_EQ(again.shapes(true), first.shapes(true));
    // One message for each broken statement: the two NULLs in the first class together give a
    // single one.
    EXPECT_EQ(again.messages.size(), 2u);
    EXPECT_EQ(first.count(8), 2);
    EXPECT_EQ(first.count(11), 1);
    EXPECT_EQ(first.count(15), 1);
}

TEST(PedGrammar, EntryPointsAndDumps)
{
    PedRun run;
    // A missing context, or a null text with a length above zero, returns 1; a file that cannot be
    // opened returns 2.
    EXPECT_EQ(pedParseText(nullptr, "x", "", 0, nullptr, nullptr), 1);
    EXPECT_EQ(pedParseText(run.context, "x", nullptr, 3, nullptr, nullptr), 1);
    EXPECT_EQ(pedParseFile(run.context, "/nonexistent/none.fea", &run.list, pedAppendStatement), 2);
    // An empty text is accepted by the call and adds nothing to the list, though it leaves a
    // syntax error in the messages.
    EXPECT_EQ(run.parse(""), 0);
    EXPECT_EQ(run.list.count, 0u);
    // A type without a start rule parses nothing.
    const PedStatement glyph{17, 0, -1, 0, 0, nullptr};
    EXPECT_EQ(pedParseStatementText(run.context, &glyph, &run.list, pedAppendStatement), 0);
    EXPECT_EQ(run.list.count, 0u);
    run.messages.clear();

    run.parse("@a = [b];\n;");
    // The glyph, its class, the assignment and the lone ";" make four, in that order, so items[3]
    // is the ";" at offset 10.
    ASSERT_EQ(run.list.count, 4u);
    EXPECT_EQ(run.list.items[3].sid, -1);  // the name of the class assignment is not kept
    EXPECT_EQ(run.list.items[3].value, 0);
    testing::internal::CaptureStdout();
    pedDumpStatements(pedContextSids(run.context), &run.list);
    pedContextDump(run.context);
    const std::string dump = testing::internal::GetCapturedStdout();
    char pointer[16];
    // The dump shows the low 32 bits of the pointer as eight hex digits. With "0x" and the final
    // zero that takes 11 of the 16 bytes.
    snprintf(pointer, sizeof pointer, "0x%08x", unsigned(uintptr_t(run.list.items[3].pstr) & 0xFFFFFFFFu));
    EXPECT_NE(dump.find("statements->count = 4\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("#3, type = 28 (statement), value = 0, sid = _ (_), pos=10, size=1, pstr=" +
                        std::string(pointer) + "\nbegin--->;<---end\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("#2, type = 8 (glyph class assignment), value = 0, sid = "), std::string::npos);
    // The two entries are the empty parse and the 11 bytes of the last one, sharing the id of the
    // name "text". The refused calls, the file that was not found and the glyph statement added no
    // entry.
    EXPECT_NE(dump.find("Begin PED feature context dump:\nBegin states:\nstates->count = 0\nEnd states.\n"
                        "Begin files:\n#0, sid = 1 (text), size = 0\n"
                        "#1, sid = 1 (text), size = 11\nEnd files.\nEnd PED feature context dump.\n"),
              std::string::npos)
        << dump;
    // Kept from before the sort and the search, which must leave the depth as they found it.
    const int depth = pedAttributeDepth();
    pedSortStatements(&run.list);
    // The assignment was third in parse order and is first after sorting, so the search below
    // gives its index in the sorted list, 0.
    EXPECT_EQ(run.list.items[0].type, 8);
    const PedTextSlice inside{7, 1, run.list.items[0].pstr};
    EXPECT_EQ(pedFindStatementBySlice(&run.list, &inside), 0);
    EXPECT_EQ(pedAttributeDepth(), depth);
}

TEST(PedGrammar, SyntaxErrorTextsWithAndWithoutASink)
{
    // Both columns hold the same sentence. The sink's version has a prefix and a final period, the
    // one for standard error has neither and ends in a newline. A single missing token is named
    // alone, several are put in braces.
    struct Case {
        std::string text;
        std::string withSink;
        std::string withoutSink;  // standard error, when no sink is installed
    } cases[] = {
        {"", "[WARNING] Parser message: line 1: syntax error at \"EOF\".", "line 1: syntax error at \"EOF\"\n"},
        {"feature f {\n pos a ; } f;",
         "[WARNING] Parser message: line 2: syntax error at \";\" missing { lookup BeginValue mark cursive markBase "
         "markLigature NUM }.",
         "line 2: syntax error at \";\" missing { lookup BeginValue mark cursive markBase markLigature NUM }\n"},
        {"@a = [b c] x;", "[WARNING] Parser message: line 1: syntax error at \"x\" missing \";\".",
         "line 1: syntax error at \"x\" missing \";\"\n"},
        {"@a = [.b];", "[WARNING] Parser message: invalid first character in name near line 1 (text was '.b').",
         "invalid first character in name near line 1 (text was '.b')\n"},
    };
    for (const Case &c : cases) {
        {
            // The inner braces end this object, and with it the use of its sink, before the same
            // text is parsed again without one.
            PedRun run;
            run.parse(c.text);
            ASSERT_EQ(run.messages.size(), 1u) << c.text;
            EXPECT_EQ(run.messages[0], c.withSink);
        }
        PedContext *context = pedContextNew();
        pedSetMessageSink(nullptr);
        testing::internal::CaptureStderr();
        // Name, list and callback are all null here: the parse must still run and report its
        // error.
        pedParseText(context, nullptr, c.text.data(), uint32_t(c.text.size()), nullptr, nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.withoutSink);
        pedContextFree(&context);
    }
}

// Names reach the pool through a cache keyed by a hash of their bytes: names
// that share their first eight bytes or differ only in length, thousands of
// them (the cache grows), and names a caller put in the pool beforehand must
// each keep one id, the one the pool gives the name.
TEST(PedGrammar, EveryNameKeepsOneIdInThePool)
{
    // "abcdefgh1" and "abcdefgh2" differ only after the eighth byte, "abcdefgh" ends right there,
    // and the two uni07CA names differ only in their suffix.
    std::vector<std::string> names = {"a", "ab", "abcdefg", "abcdefgh", "abcdefghi", "abcdefgh1", "abcdefgh2",
                                      "abcdefghabcdefgh", "abcdefghabcdefghX", "preset", "uni07CA.medi",
                                      "uni07CA.fina", std::string(63, 'q')};
    // 7919 and 3001 have no common factor, so the numbers are all different while their order is
    // scattered: i = 1 gives "g1917.alt", i = 2 gives "g833". A repeated name would upset the pool
    // count below.
    for (int i = 0; i < 3000; ++i)
        names.push_back("g" + std::to_string(i * 7919 % 3001) + (i % 2 ? ".alt" : ""));
    std::string text = "@all = [";
    // The second pass meets names that are already known and must get the same ids without adding
    // entries.
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string &n : names)
            text += n + " ";
    text += "];\n";

    PedRun run;
    // The caller's own name, before the parse.
    const uint32_t preset = SidTableGetSid(pedContextSids(run.context), "preset");
    // The first name put in a new pool gets id 1, so the parse below starts with a pool that is
    // not empty.
    ASSERT_EQ(preset, 1u);
    run.parse(text);
    EXPECT_TRUE(run.messages.empty());
    // 13 names from the list and 3000 made ones give 3013, so the two passes report 6026 glyphs.
    ASSERT_EQ(run.count(PED_GLYPH), int(2 * names.size()));
    const SidTable *pool = pedContextSids(run.context);
    // 3013 names and two more make 3015. "preset" is one of the 3013, so it would raise the count
    // if the parser entered it a second time.
    EXPECT_EQ(SidTableCount(pool), uint32_t(names.size()) + 2);  // and the text's and the class's names
    for (uint32_t i = 0; i < run.list.count; ++i) {
        const PedStatement &s = run.list.items[i];
        if (s.type != PED_GLYPH)
            continue;
        ASSERT_EQ(run.nameOf(s), run.textOf(s));
        // Asks the pool directly, past the parser's cache, so a cached id that belongs to another
        // name or to a duplicate entry would differ here.
        EXPECT_EQ(uint32_t(s.sid), SidTableLookupSid(pool, run.textOf(s).c_str()));
    }
    // The id handed out before the parse must still be valid after thousands of names were added.
    EXPECT_EQ(SidTableLookupSid(pool, "preset"), preset);
}
