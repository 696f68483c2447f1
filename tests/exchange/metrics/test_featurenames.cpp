// The feature writer's tag names and its wrapped class lines.
#include <gtest/gtest.h>

#include "metricsfeaturenames.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(FeatureNames, TagsGiveTheirReadableNames)
{
    const struct {
        // Tags match exactly, by case and length. The text for the whole ss range sits on "ss01"
        // alone, so "ss02" and "ss20" get the fallback name.
        const char *tag;
        const char *name;
    } cases[] = {
        {"kern", "Kerning"},
        {"aalt", "Access All Alternates"},
        {"zero", "Slashed Zero"},
        {"ccmp", "Glyph Composition / Decomposition"},
        {"ss01", "to 'ss20' Stylistic Set 1 to 20"},
        {"ss02", "no_friendly_name_available"},
        {"ss20", "no_friendly_name_available"},
        {"KERN", "no_friendly_name_available"},
        {"ker", "no_friendly_name_available"},
        {"", "no_friendly_name_available"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(featureFriendlyName(c.tag), c.name) << c.tag;
}

// Writes one class through the begin, add and flush calls into a memory stream and returns the
// text. The line state lives outside this function, so it carries over from one call to the next.
std::string classLines(const std::vector<std::string> &members)
{
    char *text = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&text, &size);
    classLineBegin();
    for (const std::string &m : members)
        classLineAdd(m.c_str(), f);
    classLineFlush(f);
    // The stream settles text and size when it is closed, so both are read after this; the buffer
    // then belongs to the caller and is freed here.
    fclose(f);
    std::string out(text, size);
    free(text);
    return out;
}

TEST(FeatureNames, ClassLinesWrapPastEightyCharacters)
{
    // Each member adds 2 + its length; 25 members of 1 character fill 75.
    const std::vector<std::string> fill(25, "a");
    std::string line75;
    for (int i = 0; i < 25; ++i)
        line75 += " \\a";
    // After " \a" this name brings the line to 3 + 202 = 205 characters, so the break comes before
    // the next member, not inside the name.
    const std::string name200(200, 'g');
    const struct {
        const char *what;
        std::vector<std::string> members;
        std::string text;
    } cases[] = {
        {"members a, b, c", {"a", "b", "c"}, " \\a \\b \\c"},
        {"exactly 80 characters before a member: no break", [&] {
             auto m = fill;
             // 75 + 2 + 3 = 80, which is not past the limit, so "z" stays on the line.
             m.push_back("abc"); // 80
             m.push_back("z");
             return m;
         }(),
         line75 + " \\abc \\z"},
        {"81 characters before a member: the line is written, the member continues after 8 spaces", [&] {
             auto m = fill;
             // 75 + 2 + 4 = 81, so "z" moves to a new line: eight spaces of indent and then its
             // own leading space.
             m.push_back("abcd"); // 81
             m.push_back("z");
             return m;
         }(),
         line75 + " \\abcd\n         \\z"},
        {"a name longer than the line buffer is written whole", {"a", name200, "b"}, " \\a \\" + name200 + "\n         \\b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(classLines(c.members), c.text) << c.what;
    // Flush leaves an empty line behind: the next class starts afresh.
    EXPECT_EQ(classLines({"x"}), " \\x");
}

} // namespace
