/*
 * Checks two ways of reading text lines, each from a temporary file that is written and then
 * rewound. One reads into a buffer of fixed size, turns each kind of line end into a line feed and
 * hands out long lines in pieces. The other grows its buffer, keeps lines whole and drops the line
 * end. Tables of texts and expected lines drive both.
 */
#include <gtest/gtest.h>

#include "readtable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every result of read_line over the text, until it returns null.
std::vector<std::string> linesOf(const std::string &text, unsigned size)
{
    FILE *f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    std::vector<std::string> out;
    std::vector<char> buffer(size);
    while (char *line = read_line(buffer.data(), size, f)) {
        EXPECT_EQ(line, buffer.data());
        // Copies the text, since the next call writes into the same buffer.
        out.push_back(line);
    }
    fclose(f);
    return out;
}

TEST(ReadLine, EveryLineEndBecomesOneLineFeed)
{
    struct Case {
        const char *name;
        std::string text;
        unsigned size;
        std::vector<std::string> lines;
    };
    // The size includes the terminating zero: with 4, "abcdef\n" comes as "abc", "def" and then
    // the line feed alone. A missing line feed therefore means either a cut line or the end of the
    // file.
    const Case cases[] = {
        {"LF", "a\nbc\n", 256, {"a\n", "bc\n"}},
        {"CR", "a\rbc\r", 256, {"a\n", "bc\n"}},
        {"CR LF consumed as one", "a\r\nbc\r\n", 256, {"a\n", "bc\n"}},
        {"LF CR is two line ends", "a\n\rb", 256, {"a\n", "\n", "b"}},
        {"empty lines", "\n\n", 256, {"\n", "\n"}},
        {"last line without line end", "a\nlast", 256, {"a\n", "last"}},
        {"CR at the end of the file", "a\r", 256, {"a\n"}},
        {"cut by the size, rest follows", "abcdef\n", 4, {"abc", "def", "\n"}},
        {"empty file", "", 256, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linesOf(c.text, c.size), c.lines);
    }
}

TEST(ReadLine, MissingArgumentsGiveNull)
{
    char buffer[8];
    EXPECT_EQ(read_line(buffer, sizeof buffer, nullptr), nullptr);
    FILE *f = tmpfile();
    EXPECT_EQ(read_line(nullptr, 8, f), nullptr);
    // Size 0 leaves no room even for the terminating zero.
    EXPECT_EQ(read_line(buffer, 0, f), nullptr);
    fclose(f);
}

// Whole lines come back without their line end, however long they are.
TEST(ReadWholeLine, LongLinesStayWhole)
{
    const std::string wide(300, 'w'), huge(15000, 'h');
    struct Case {
        const char *name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"line ends", "a\rb\r\nc\n\nd", {"a", "b", "c", "", "d"}},
        {"longer than 255", wide + "\n" + wide, {wide, wide}},
        {"longer than 10239", huge + "\r\nx", {huge, "x"}},
        {"empty file", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FILE *f = tmpfile();
        fwrite(c.text.data(), 1, c.text.size(), f);
        rewind(f);
        // Starts as null with capacity 0; the reader allocates and enlarges the buffer across
        // calls, and the caller frees it once after the loop.
        char *buffer = nullptr;
        size_t capacity = 0;
        std::vector<std::string> got;
        long length;
        // An empty line has length 0 and only a negative length ends the file, so testing for > 0
        // would stop at the empty line in the first case.
        while ((length = read_whole_line(&buffer, &capacity, f)) >= 0) {
            EXPECT_EQ(size_t(length), strlen(buffer));
            got.push_back(buffer);
        }
        EXPECT_EQ(got, c.lines);
        free(buffer);
        fclose(f);
    }
}

} // namespace
