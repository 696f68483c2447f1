/*
 * Covers reading separated text into a table of lines and cells, editing, sorting and writing it,
 * and the related readers for tokens, whole files and code tags. Most tests build a small file,
 * read it and compare a flat copy of the cells with the expected one. The fixture owns a single
 * table, which has to be freed before another read fills it. Failures of single file operations
 * are planned through the file layer and cleared again afterwards.
 */
#include <gtest/gtest.h>

#include "outfileio.h"
#include "readtable.h"
#include "textfixture.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Each line as its cells, every cell followed by its separator (if any).
using Cells = std::vector<std::vector<std::string>>;

// Appends the separator to its cell, so a comparison covers both: "a,b" gives "a," and "b". A
// separator of 0 means that none followed the cell, and a null table gives no lines.
Cells cellsOf(const TextTable *table)
{
    Cells out;
    for (int i = 0; table && i < table->count; ++i) {
        std::vector<std::string> line;
        for (int j = 0; j < table->lines[i].count; ++j) {
            std::string cell = table->lines[i].cells[j].text;
            if (table->lines[i].cells[j].separator)
                cell += table->lines[i].cells[j].separator;
            line.push_back(cell);
        }
        out.push_back(line);
    }
    return out;
}

struct TableTest : ::testing::Test {
    void TearDown() override
    {
        // The table may still be null here, as after a refused read.
        free_table(&table);
        outfile_reset_failures();
    }
    void read(const std::string &text, const char *separators = ",")
    {
        TextFixture file(text);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(readtable(&table, file.path(), separators), 0);
    }
    TextTable *table = nullptr;
};

TEST_F(TableTest, LinesSplitIntoCells)
{
    const std::string wide(15000, 'w');
    struct Case {
        const char *name;
        std::string text;
        const char *separators;
        const char *comment;
        Cells cells;
    };
    // A trailing separator opens no further cell: "a,b," has two cells, while "x,,y" has an empty
    // one in the middle. Empty lines and lines that are only a comment stay as lines without
    // cells, so line numbers still match the file. The blank before a comment sign stays in its
    // cell.
    const Case cases[] = {
        {"trailing separator, empty line, empty cell", "a,b,\n\nx,,y\n", ",", nullptr,
         {{"a,", "b,"}, {}, {"x,", ",", "y"}}},
        {"CR, LF, CR LF and no end alike", "a,1\rb,2\nc,3\r\nd,4", ",", nullptr,
         {{"a,", "1"}, {"b,", "2"}, {"c,", "3"}, {"d,", "4"}}},
        {"several separators", "a;b\tc;", ";\t", nullptr, {{"a;", "b\t", "c;"}}},
        {"comment cut before splitting", "a,b # c,d\n#all\ne", ",", "#", {{"a,", "b "}, {}, {"e"}}},
        // Long lines stay one table line, whatever their length.
        {"15000 characters", wide + ",z\nnext\n", ",", nullptr, {{wide + ",", "z"}, {"next"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextFixture file(c.text);
        free_table(&table);
        ASSERT_EQ(readtable_with_comments(&table, file.path(), c.comment, c.separators), 0);
        EXPECT_EQ(cellsOf(table), c.cells);
    }
    // Looks at the table left by the last case, so the long line has to remain last in the list.
    // The stored line keeps its separators but not its line end.
    EXPECT_STREQ(table->lines[0].line, (wide + ",z").c_str());
}

TEST_F(TableTest, MissingFileIsRefused)
{
    EXPECT_EQ(readtable(&table, "/nonexistent/kyv/table.txt", ","), 1);
    EXPECT_EQ(table, nullptr);
}

TEST_F(TableTest, EditsRefuseGapsAndNegativeIndices)
{
    read("a,b\nc\n");
    struct Case {
        const char *name;
        int (*edit)(TextTable *);
        int result;
        Cells after;
    };
    const Case cases[] = {
        {"delete at count", [](TextTable *t) { return delete_line(t, 2); }, 1, {{"a,", "b"}, {"c"}}},
        {"delete negative", [](TextTable *t) { return delete_line(t, -1); }, 1, {{"a,", "b"}, {"c"}}},
        {"insert above count", [](TextTable *t) { return insert_line(t, 3); }, 1, {{"a,", "b"}, {"c"}}},
        {"column exists", [](TextTable *t) { return insert_column(t, 0, 1, "q", ','); }, 1, {{"a,", "b"}, {"c"}}},
        {"column with gap", [](TextTable *t) { return insert_column(t, 0, 3, "q", ','); }, 1, {{"a,", "b"}, {"c"}}},
        {"column on no line", [](TextTable *t) { return insert_column(t, 5, 0, "q", ','); }, 1, {{"a,", "b"}, {"c"}}},
        {"column appended", [](TextTable *t) { return insert_column(t, 0, 2, "q", ';'); }, 0,
         {{"a,", "b", "q;"}, {"c"}}},
        {"insert at count appends", [](TextTable *t) { return insert_line(t, 2); }, 0, {{"a,", "b", "q;"}, {"c"}, {}}},
        {"insert at front", [](TextTable *t) { return insert_line(t, 0); }, 0, {{}, {"a,", "b", "q;"}, {"c"}, {}}},
        {"delete closes the gap", [](TextTable *t) { return delete_line(t, 1); }, 0, {{}, {"c"}, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.edit(table), c.result);
        EXPECT_EQ(cellsOf(table), c.after);
    }
}

TEST_F(TableTest, InsertingPastOneHundredLinesGrowsTheArray)
{
    read("");
    // Index i equals the current count each time, so every insert appends, starting from a table
    // with no lines.
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(insert_line(table, i), 0);
    // An inserted line has no cells, which makes column 0 the one that can be added.
    ASSERT_EQ(insert_column(table, 249, 0, "last"), 0);
    EXPECT_EQ(table->count, 250);
    EXPECT_STREQ(table->lines[249].cells[0].text, "last");
}

TEST_F(TableTest, WrittenTableReadsBackEqual)
{
    read("a,b,\n\nx,,y\n");
    TextFixture out;
    ASSERT_EQ(write_table(table, out.path()), 0);
    // Each cell is written with its own separator, so the trailing one, the empty line and the
    // empty cell all come out byte for byte.
    EXPECT_EQ(out.bytes(), "a,b,\n\nx,,y\n");
    TextTable *again = nullptr;
    ASSERT_EQ(readtable(&again, out.path(), ","), 0);
    EXPECT_EQ(cellsOf(again), cellsOf(table));
    free_table(&again);
}

TEST_F(TableTest, FailedWriteLeavesTheOldFile)
{
    read("new,row\n");
    struct Case {
        OutFileOp op;
    } cases[] = {{OUTFILE_OP_OPEN}, {OUTFILE_OP_WRITE}, {OUTFILE_OP_CLOSE}, {OUTFILE_OP_RENAME}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.op);
        TextFixture old("old,file,whole\n");
        // Restarts the count after the old file was set up, so that n = 1 means the first such
        // operation of the write itself.
        outfile_reset_failures();
        outfile_fail_nth(c.op, 1, true);
        int result = 0;
        write_table(table, old.path(), &result);
        // The outcome is also delivered through the optional last argument. Whichever step fails,
        // the old content has to be whole, so the target can't be opened for writing directly.
        EXPECT_EQ(result, 1);
        outfile_reset_failures();
        EXPECT_EQ(old.bytes(), "old,file,whole\n");
    }
}

TEST_F(TableTest, SortByNumberOrText)
{
    // The line without the column sorts as an empty text (the number 0).
    struct Case {
        int textual, direction;
        std::vector<std::string> order;
    } cases[] = {
        {0, 1, {"", "9", "x0A", "x10", "100"}},
        {0, -1, {"100", "x10", "x0A", "9", ""}},
        {1, 1, {"", "100", "9", "x0A", "x10"}},
    };
    for (const Case &c : cases) {
        free_table(&table);
        read("k,x10\nk,9\nk,100\nk,x0A\nk\n");
        ASSERT_EQ(sort_table(table, 1, c.textual, c.direction), 0);
        std::vector<std::string> got;
        for (int i = 0; i < table->count; ++i)
            got.push_back(table->lines[i].count > 1 ? table->lines[i].cells[1].text : "");
        EXPECT_EQ(got, c.order) << c.textual << c.direction;
    }
    EXPECT_EQ(sort_table(nullptr, 0, 0, 1), 1);
}

TEST_F(TableTest, BlanksAndDefaultSeparators)
{
    read("  a b  ,   \n c\n");
    delleading(table);
    set_default_separator(table, ';');
    // Blanks go from both ends of a cell, but the one inside "a b" stays. The default separator is
    // given only to cells that have none: the first keeps its comma, while the emptied second cell
    // and "c" get a semicolon.
    EXPECT_EQ(cellsOf(table), (Cells{{"a b,", ";"}, {"c;"}}));
    testing::internal::CaptureStdout();
    check_blanks(table);
    // Line and column are counted from 1 in the message, though the table's indices start at 0.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "blanks in a b, zeile 1 spalte 1\n");
}

TEST(NextToken, CutsCellsOffAText)
{
    const char *text = "ab;;c";
    const char *position = text;
    std::vector<std::string> tokens;
    std::string separators;
    char separator = 'z';
    // Each token is a separate allocation that the caller frees. The position moves behind the
    // separator, and the last token reports separator 0, recorded here as '0'. At the end the
    // position rests on the terminating zero, text + 5, and the next call gives null.
    while (char *token = next_token(&position, ";", &separator)) {
        tokens.push_back(token);
        separators += separator ? separator : '0';
        free(token);
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"ab", "", "c"}));
    EXPECT_EQ(separators, ";;0");
    EXPECT_EQ(position, text + 5);
}

TEST(ReadWholeFile, DataThenZeroSlack)
{
    struct Case {
        const char *name;
        std::string bytes;
    } cases[] = {{"empty", ""}, {"short", "abc"}, {"several pieces", std::string(10000, 'q')}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextFixture file(c.bytes);
        char *buffer = nullptr;
        long size = -1;
        int status = -1;
        readwholefile(file.path(), &buffer, &size, &status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(size, long(c.bytes.size()));
        EXPECT_EQ(std::string(buffer, size_t(size)), c.bytes);
        // Reads past size on purpose: at least 100 zero bytes have to follow the data, even for an
        // empty file.
        EXPECT_EQ(std::string(buffer + size, 100), std::string(100, '\0'));
        free(buffer);
    }
}

TEST(ReadWholeFile, FailuresGiveTheirStatus)
{
    TextFixture file(std::string(9000, 'r'));
    struct Case {
        OutFileOp op;
        int n;
        // The 9000 bytes take more than one read, so the second can fail when some data has
        // already arrived. The caller still gets a null buffer, never a partial one.
        int status;
    } cases[] = {{OUTFILE_OP_OPEN, 1, 1}, {OUTFILE_OP_READ, 2, 9}, {OUTFILE_OP_READ, 1, 9}};
    for (const Case &c : cases) {
        outfile_reset_failures();
        outfile_fail_nth(c.op, c.n, false);
        char *buffer = nullptr;
        long size = -1;
        int status = -1;
        readwholefile(file.path(), &buffer, &size, &status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(buffer, nullptr);
    }
    outfile_reset_failures();
}

TEST(CodeTags, ListsReadAndRefused)
{
    struct Case {
        const char *name;
        std::string text;
        int result;
        std::string entries; // code:tag=value ...
    } cases[] = {
        {"tags grouped by code", "# head\nU+4E00\tkDef\tone\nU+0041\tkA\t a \nU+4E00\tkB\ttwo\n\n", 0,
         "4e00:kDef=one,kB=two 41:kA=a "},
        {"duplicate tag is skipped", "U+41\tk\t1\nU+41\tk\t2\n", 0, "41:k=1 "},
        {"two cells", "U+41\tk\n", 1, ""},
        {"four cells", "U+41\tk\tv\tw\n", 1, ""},
        {"no U+", "41\tk\tv\n", 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextFixture file(c.text);
        CodeTagList list{};
        EXPECT_EQ(read_code_tags(file.path(), &list), c.result);
        std::string got;
        for (int i = 0; i < list.count; ++i) {
            char code[16];
            snprintf(code, sizeof code, "%x:", list.entries[i].code);
            got += code;
            for (int j = 0; j < list.entries[i].count; ++j)
                got += std::string(j ? "," : "") + list.entries[i].tags[j].tag + "=" + list.entries[i].tags[j].value;
            got += ' ';
        }
        // After a refusal only the result counts; the list may hold anything that free_code_tags
        // can release.
        if (c.result == 0)
            EXPECT_EQ(got, c.entries);
        free_code_tags(&list);
    }
    CodeTagList none{};
    EXPECT_EQ(read_code_tags("/nonexistent/kyv/tags.txt", &none), 1);
}

// Arbitrary bytes with separators and line ends: every read ends, and the
// cells put back together give each line's text.
TEST_F(TableTest, ArbitraryBytesReadSafely)
{
    // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
    std::mt19937 random(27);
    // A list of single characters without a terminating zero, so sizeof is exactly the number of
    // choices. The byte 0xff becomes -1 where char is signed, the usual value of EOF, and must not
    // be taken for the end of the file.
    const char alphabet[] = {',', ';', '\r', '\n', 'a', ' ', '\0', char(0xff)};
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 600, ' ');
        for (char &b : bytes)
            b = alphabet[random() % sizeof alphabet];
        free_table(&table);
        read(bytes, ",;");
        for (int i = 0; i < table->count; ++i) {
            std::string joined;
            for (int j = 0; j < table->lines[i].count; ++j) {
                joined += table->lines[i].cells[j].text;
                if (table->lines[i].cells[j].separator)
                    joined += table->lines[i].cells[j].separator;
            }
            EXPECT_EQ(joined, table->lines[i].line);
        }
    }
}

} // namespace
