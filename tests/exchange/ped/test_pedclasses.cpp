// Glyph classes of a statement list: ranges, expansion, class text.
#include "pedclasses.h"
#include "pedstatements.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Passed as the callback argument, it records the glyphs in the order they are delivered. The
// default of -1 matches no count, so an expansion runs to its end.
struct Collected {
    std::vector<int32_t> glyphs;
    int stopAfter = -1; // callback result 7 at this many glyphs
};

// The glyph is stored before the count is tested, so a stop after three still leaves three glyphs
// in the vector.
int collect(void *argument, int32_t glyph)
{
    auto *c = static_cast<Collected *>(argument);
    c->glyphs.push_back(glyph);
    return int(c->glyphs.size()) == c->stopAfter ? 7 : 0;
}

TEST(PedRanges, NamesAndCids)
{
    SidTable *sids = SidTableNew();
    // Both names must have the same length and differ in one letter of the same case or in a
    // number. The number keeps its width, so x09 to x11 gives x09, x10 and x11. Reversed letters
    // (b to a) succeed with no glyphs, while reversed numbers (x99 to x90) and equal names give
    // 101.
    const struct {
        const char *first, *last;
        int status;
        int count;
        const char *firstName, *lastName;
    } cases[] = {
        {"a.sc01", "a.sc20", 0, 20, "a.sc01", "a.sc20"},
        {"A", "Z", 0, 26, "A", "Z"},
        {"a1", "a5", 0, 5, "a1", "a5"},
        {"g1", "g9", 0, 9, "g1", "g9"},
        {"x90", "x99", 0, 10, "x90", "x99"},
        {"x09", "x11", 0, 3, "x09", "x11"},
        {"a", "Z", 101, 0, nullptr, nullptr},
        {"a", "5", 101, 0, nullptr, nullptr},
        {"5", "a", 101, 0, nullptr, nullptr},
        {"a9", "a10", 101, 0, nullptr, nullptr},
        {"ab", "cd", 101, 0, nullptr, nullptr},
        {"b", "a", 0, 0, nullptr, nullptr},
        {"a", "a", 101, 0, nullptr, nullptr},
        {"x99", "x90", 101, 0, nullptr, nullptr},
        {"u0410", "u0412", 101, 0, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " - " + c.last);
        const uint32_t count = SidTableCount(sids);
        Collected got;
        EXPECT_EQ(pedExpandRange(sids, int32_t(SidTableGetSid(sids, c.first)), int32_t(SidTableGetSid(sids, c.last)),
                                 &got, collect),
                  c.status);
        // Fatal on a mismatch, because front and back below must not be called on an empty vector.
        ASSERT_EQ(int(got.glyphs.size()), c.count);
        if (c.count) {
            EXPECT_STREQ(SidTableGetString(sids, uint32_t(got.glyphs.front())), c.firstName);
            EXPECT_STREQ(SidTableGetString(sids, uint32_t(got.glyphs.back())), c.lastName);
        }
        (void)count;
    }
    // New names went into the table, in order.
    EXPECT_NE(SidTableLookupSid(sids, "a.sc07"), SID_NONE);
    EXPECT_NE(SidTableLookupSid(sids, "x10"), SID_NONE);
    // A callback's result ends the range, raised by 10000.
    Collected stop;
    // The callback returns 7 on the third glyph, C, and the caller sees 10007. The added 10000
    // keeps callback results apart from the range's own statuses such as 101.
    stop.stopAfter = 3;
    EXPECT_EQ(pedExpandRange(sids, int32_t(SidTableGetSid(sids, "A")), int32_t(SidTableGetSid(sids, "Z")), &stop,
                             collect),
              10007);
    EXPECT_EQ(stop.glyphs.size(), 3u);
    SidTableFree(&sids);
    const struct {
        int32_t first, last;
        int status;
        size_t count;
    } cids[] = {{10, 5, 101, 0}, {5, 5, 0, 1}, {5, 9, 0, 5}};
    // Without a name table the two values are plain CIDs. Equal ends are a range of one glyph
    // here, unlike equal names, and a reversed range is refused with 101.
    for (const auto &c : cids) {
        Collected got;
        EXPECT_EQ(pedExpandRange(nullptr, c.first, c.last, &got, collect), c.status);
        EXPECT_EQ(got.glyphs.size(), c.count);
    }
}

TEST(PedClasses, ExpansionOfNestedSelfAndUndefinedClasses)
{
    // The classes cover a range inside a class, the same class nested twice, a class that contains
    // itself, a reference to an undefined name and an empty class. Self-reference is expected as
    // 102 and an undefined class as 100, also when it is reached through another class.
    Parsed p("@A = [a b c - e];\n@B = [@A x @A];\n@S = [y @S];\n@U = [@NONE];\n@E = [];\n");
    const struct {
        const char *name;
        int status;
        std::vector<std::string> glyphs;
    } cases[] = {
        {"@A", 0, {"a", "b", "c", "d", "e"}},
        {"@B", 0, {"a", "b", "c", "d", "e", "x", "a", "b", "c", "d", "e"}},
        {"@S", 102, {}},
        {"@U", 100, {}},
        {"@NONE", 100, {}},
        {"@E", 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Collected got;
        EXPECT_EQ(pedExpandClassByName(&p.list, nullptr, p.sids(), c.name, &got, collect), c.status);
        // Glyphs are compared for successful expansions alone. What was delivered before a failure
        // is left unchecked.
        if (c.status == 0) {
            std::vector<std::string> names;
            for (int32_t g : got.glyphs)
                names.push_back(p.name(g));
            EXPECT_EQ(names, c.glyphs);
        }
    }
    // The index counts from zero in the expanded order: a to e from the first @A take 0 to 4, so x
    // is 5. The glyph y is not in @B, which gives -1.
    EXPECT_EQ(pedGlyphIndexInClass(&p.list, nullptr, p.sids(), p.sid("@B"), p.sid("x")), 5);
    EXPECT_EQ(pedGlyphIndexInClass(&p.list, nullptr, p.sids(), p.sid("@B"), p.sid("y")), -1);
}

TEST(PedClasses, ElementsOfAClassAssignment)
{
    Parsed p("@A = [a \\5 c - e @B];");
    PedClassDefList *defs = nullptr;
    ASSERT_EQ(pedCollectClassDefs(&p.list, nullptr, &defs), 0);
    ASSERT_EQ(defs->count, 1u);
    const PedGlyphRefList &e = defs->items[0].elements;
    // The elements stay unexpanded. A single glyph has last set to -1, a range has both ends, and
    // a nested class has first set to -1 with its name in last. The undefined @B is no error,
    // since collecting does not resolve it.
    ASSERT_EQ(e.count, 4u);
    EXPECT_EQ(e.items[0].isCid, 0);
    EXPECT_EQ(e.items[0].first, p.sid("a"));
    EXPECT_EQ(e.items[0].last, -1);
    EXPECT_EQ(e.items[1].isCid, 1);
    EXPECT_EQ(e.items[1].first, 5);
    EXPECT_EQ(e.items[2].first, p.sid("c"));
    EXPECT_EQ(e.items[2].last, p.sid("e"));
    EXPECT_EQ(e.items[3].first, -1);
    EXPECT_EQ(e.items[3].last, p.sid("@B"));
    PedTextBuffer *text = pedTextBufferNew();
    // Writing the collected definition gives back the source text, so the element form loses
    // nothing. The format string sets how a CID is written, here \5.
    EXPECT_EQ(pedWriteClassDefs(p.sids(), "\\%d", 0, defs, text), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(text->data), text->count), "@A = [a \\5 c - e @B];");
    pedTextBufferDelete(&text);
    pedClassDefListFree(&defs);
}

TEST(PedClasses, ClassTextEmptyUnknownAndWrapped)
{
    SidTable *sids = SidTableNew();
    const int32_t name = int32_t(SidTableGetSid(sids, "@EMPTY"));
    const PedGlyphRefList none{0, nullptr};
    const struct {
        // An id outside the table is written as @UNKNOWN. An empty class gets a placeholder glyph,
        // .notdef by name or \0 in CID mode.
        int32_t id;
        int cidMode;
        const char *text;
    } cases[] = {{name, 0, "@EMPTY = [.notdef];"}, {name, 1, "@EMPTY = [\\0];"}, {9999, 0, "@UNKNOWN = [.notdef];"}};
    for (const auto &c : cases) {
        PedTextBuffer *text = pedTextBufferNew();
        EXPECT_EQ(pedWriteClassDef(sids, "\\%d", c.cidMode, c.id, &none, text), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(text->data), text->count), c.text);
        pedTextBufferDelete(&text);
    }
    // 40 four-character names: a break after the first name that takes the
    // line past 72 characters, two blanks after it.
    std::vector<PedGlyphRef> refs;
    for (int i = 0; i < 40; ++i) {
        char n[8];
        snprintf(n, sizeof n, "g%03d", i);
        refs.push_back({0, int32_t(SidTableGetSid(sids, n)), -1});
    }
    // The list borrows the vector's storage, so the vector must not grow or go away while the list
    // is used.
    const PedGlyphRefList forty{40, refs.data()};
    PedTextBuffer *text = pedTextBufferNew();
    ASSERT_EQ(pedWriteClassDef(sids, "\\%d", 0, name, &forty, text), 0);
    const std::string s(reinterpret_cast<char *>(text->data), text->count);
    // "@EMPTY = [" is 10 characters, each name 4 and a blank: g000..g012 end at 74.
    std::string first = "@EMPTY = [g000";
    for (int i = 1; i <= 12; ++i) {
        char n[8];
        snprintf(n, sizeof n, " g%03d", i);
        first += n;
    }
    // The three extra characters are the newline and two blanks, which replace the single blank
    // before g013.
    EXPECT_EQ(s.substr(0, first.size() + 3), first + "\n  ");
    EXPECT_EQ(s.substr(s.size() - 6), "g039];");
    size_t lines = 0, longest = 0, start = 0;
    // Goes one step past the last character, so the final line is counted although no newline ends
    // it. By the same rule the second line takes 15 names, 2 + 15 * 5 - 1 = 76 characters, and the
    // last 12 names make the third line.
    for (size_t at = 0; at <= s.size(); ++at)
        if (at == s.size() || s[at] == '\n') {
            ++lines;
            longest = std::max(longest, at - start);
            start = at + 1;
        }
    EXPECT_EQ(lines, 3u);
    EXPECT_LE(longest, 78u);
    pedTextBufferDelete(&text);
    SidTableFree(&sids);
}

} // namespace
