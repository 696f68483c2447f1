/*
 * Reads layout tables from text and checks what can be got out of them: cells by column id, values
 * looked up by key, code lists built from two columns, and a text dump. Most tests start with
 * read(), which writes the text to a fixture file and loads it into the one table that the fixture
 * sets up and frees. Several tests share the sample, whose row numbers equal its GlyInd values, so
 * an expected glyph number also names the row it came from.
 */
#include <gtest/gtest.h>

#include "chatable.h"
#include "outfileio.h"
#include "textfixture.h"
#include "uclist.h"

#include <random>
#include <string>
#include <vector>

namespace {

// Ten rows: GlyInd 0-9, one comment row among them, an unknown column.
const char sample[] = "c a comment before everything\n"
                      "Version 002.000\n"
                      "ignored line\n"
                      "Starttable\n"
                      " GlyInd ;UNINum; PSName ;PSNum;YMin;ZOVNum;Shape;\n"
                      "0;x41;A;1;-5;100;round\n"
                      "1;;B;;;101\n"
                      "c2;x43;C;3;0;102\n"
                      "2;x1F;us;;7;;\n"
                      "3;x44;D;4;-12;103;\n"
                      "4;x45;E\n"
                      "5;x41;A.alt;6;2;105\n"
                      "6;  ;  ;7;1;106\n"
                      "7;x3000;ideo;8;9;107\n"
                      "8;x10;dle;9;-1;108\n"
                      "9;x20;space;10;3;\n"
                      "Endtable\n"
                      "after;the;end\n";

struct ChaTest : ::testing::Test {
    void SetUp() override { chatab_init(&table); }
    void TearDown() override
    {
        chatab_free(&table);
        outfile_reset_failures();
    }
    // The text file lives only as long as this call, so the table must hold all it needs by the
    // time chatab_read returns.
    int16_t read(const std::string &text)
    {
        TextFixture file(text);
        return chatab_read(file.path(), &table);
    }
    ChaTable table;
};

TEST_F(ChaTest, SampleReadsAsWritten)
{
    ASSERT_EQ(read(sample), 0);
    EXPECT_EQ(chatab_rows(&table), 10);
    ASSERT_EQ(chatab_columns(&table), 7);
    // The ids belong to the column names and not to their order in the file. A name that is not
    // known, Shape here, is kept as a column called UNKNOWN with id 69.
    const char *names[] = {"GlyInd", "UNINum", "PSName", "PSNum", "YMin", "ZOVNum", "UNKNOWN"};
    const int32_t ids[] = {19, 11, 4, 3, 26, 1, 69};
    for (int c = 0; c < 7; ++c) {
        EXPECT_STREQ(chatab_column_name_at(&table, c), names[c]);
        EXPECT_EQ(chatab_column_type_at(&table, c), ids[c]);
        EXPECT_EQ(chatab_column_id(&table, names[c]), ids[c]);
    }
    EXPECT_EQ(table.file, nullptr);
    const auto *uni = static_cast<const int32_t *>(chatab_column_cells(&table, 11));
    const auto *psnum = static_cast<const int16_t *>(chatab_column_cells(&table, 3));
    const auto *ymin = static_cast<const int32_t *>(chatab_column_cells(&table, 26));
    const auto *psname = static_cast<char *const *>(chatab_column_cells(&table, 4));
    const auto *shape = static_cast<char *const *>(chatab_column_cells(&table, 69));
    // A leading x marks a hexadecimal number: x1F is 31. The comment row c2 is not counted, so
    // index 2 is the row that begins with 2.
    EXPECT_EQ(uni[2], 31);
    EXPECT_EQ(uni[1], -1);
    EXPECT_EQ(psnum[1], -1);
    // An empty YMin cell cannot be marked with -1 as in the other number columns, because -1 is a
    // real value there, as in row 8.
    EXPECT_EQ(ymin[1], INT32_MIN);
    EXPECT_EQ(ymin[4], INT32_MIN); // row without the field
    EXPECT_EQ(ymin[3], -12);
    EXPECT_STREQ(psname[3], "D");
    EXPECT_STREQ(psname[6], "");
    EXPECT_STREQ(shape[0], "round");
    EXPECT_STREQ(shape[1], "");
    struct Case {
        int32_t id;
        // valid counts the filled cells: UNINum has 8, as rows 1 and 6 leave it blank. max is -1
        // for text columns and for columns the table does not have. Id 0 stands for the row index,
        // so all 10 rows count and the largest is 9.
        int32_t valid, max, columns;
    } cases[] = {
        {0, 10, 9, 1}, {11, 8, 0x3000, 1}, {3, 7, 10, 1}, {26, 8, 9, 1}, {4, 9, -1, 1},
        {69, 1, -1, 1}, {1, 7, 108, 1}, {-1, 0, -1, 0}, {15, 0, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(chatab_valid_cells(&table, c.id), c.valid);
        EXPECT_EQ(chatab_column_max(&table, c.id), c.max);
        EXPECT_EQ(chatab_type_count(&table, c.id), c.columns);
    }
    EXPECT_STREQ(chatab_column_name(&table, 0), "INDEX");
    EXPECT_EQ(chatab_column_name(&table, 15), nullptr);
    EXPECT_EQ(chatab_column_name(&table, -1), nullptr);
    // The row index has a name but no stored cells, so a caller must expect null for id 0.
    EXPECT_EQ(chatab_column_cells(&table, 0), nullptr);
    EXPECT_EQ(chatab_column_id(&table, "JISNum"), -1);
    EXPECT_EQ(chatab_column_type_at(&table, 7), -1);
}

TEST_F(ChaTest, MissingPiecesGiveTheirStatus)
{
    struct Case {
        const char *name;
        std::string text;
        int16_t status;
        int32_t rows;
    } cases[] = {
        {"complete", "Version 002.000\nStarttable\nGlyInd;\n1;\nEndtable\n", 0, 1},
        {"no version", "Starttable\nGlyInd;\n1;\nEndtable\n", 3, 0},
        {"version only in a comment", "cVersion 002.000\nStarttable\nGlyInd;\n1;\nEndtable\n", 3, 0},
        {"no start", "Version 002.000\nGlyInd;\n1;\nEndtable\n", 3, 0},
        {"no end", "Version 002.000\nStarttable\nGlyInd;\n1;\n", 3, 0},
        {"no header", "Version 002.000\nStarttable\nEndtable\n", 3, 0},
        {"end before start", "Version 002.000\nEndtable\nStarttable\nGlyInd;\n1;\n", 3, 0},
        {"header only", "Version 002.000\nStarttable\nGlyInd;PSName\nEndtable\n", 0, 0},
        {"CR line ends", "Version 002.000\rStarttable\rGlyInd;\r1;\r2;\rEndtable\r", 0, 2},
    };
    // The cases share one table without freeing it in between, so each read must drop the rows of
    // the one before: after the complete file leaves one row, the next case expects none.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.text), c.status);
        EXPECT_EQ(chatab_rows(&table), c.rows);
    }
    // A file that cannot be opened gives status 1, apart from the 3 for a file with missing parts.
    EXPECT_EQ(chatab_read("/nonexistent/kyv/layout.cha", &table), 1);
}

// A line longer than the 255 characters of the old reader stays one row.
TEST_F(ChaTest, LongRowsStayWhole)
{
    const std::string name(400, 'n');
    // In the first row the code x41 stands behind 400 characters of name, so it would be lost if
    // the row were cut. In the second, the blanks before b must be dropped while the code after it
    // is still found.
    const std::string text = "Version 002.000\nStarttable\nGlyInd;PSName;UNINum\n0;" + name + ";x41\n1;" +
                             std::string(250, ' ') + "b;x20;" + std::string(300, ' ') + "\nEndtable\n";
    ASSERT_EQ(read(text), 0);
    ASSERT_EQ(chatab_rows(&table), 2);
    const auto *psname = static_cast<char *const *>(chatab_column_cells(&table, 4));
    const auto *uni = static_cast<const int32_t *>(chatab_column_cells(&table, 11));
    EXPECT_EQ(psname[0], name);
    EXPECT_STREQ(psname[1], "b");
    EXPECT_EQ(uni[0], 0x41);
    EXPECT_EQ(uni[1], 0x20);
}

TEST_F(ChaTest, ValuesFoundByKey)
{
    ASSERT_EQ(read(sample), 0);
    // A key has to be set in the member that fits its column: i32 for Unicode and row index, s16
    // for PSNum, text for names.
    auto number = [](int32_t n) {
        ChaValue v{};
        v.i32 = n;
        return v;
    };
    auto text = [](const char *t) {
        ChaValue v{};
        v.text = t;
        return v;
    };
    // Code x41 stands in rows 0 and 5, so it gives two results. With room for one, the first is
    // still stored but the call returns 1. A key that matches nothing, such as row 10 when rows
    // run from 0 to 9, is no error and gives 0 with an empty result; a key column that does not
    // exist gives 1.
    struct Case {
        const char *name;
        int32_t keyId, resultId;
        ChaValue key;
        int32_t capacity;
        int result;
        std::vector<int32_t> found;
    } cases[] = {
        {"Unicode to glyph, two rows", 11, 19, number(0x41), 8, 0, {0, 5}},
        {"Unicode to row index", 11, 0, number(0x41), 8, 0, {0, 5}},
        {"capacity reached", 11, 19, number(0x41), 1, 1, {0}},
        {"name to glyph", 4, 19, text("D"), 8, 0, {3}},
        {"row 10 of 10 rows", 0, 19, number(10), 8, 0, {}},
        {"row 2 to Unicode", 0, 11, number(2), 8, 0, {31}},
        {"empty result cell skipped", 0, 11, number(1), 8, 0, {}},
        {"16-bit key", 3, 1, [] {
             ChaValue v{};
             v.s16 = 4;
             return v;
         }(), 8, 0, {103}},
        {"absent key id", -1, 19, number(0), 8, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChaValue results[8];
        int32_t count = -1;
        EXPECT_EQ(chatab_get_value(&table, c.keyId, c.resultId, c.key, &count, results, c.capacity), c.result);
        std::vector<int32_t> got;
        for (int32_t i = 0; i < count; ++i)
            got.push_back(results[i].i32);
        EXPECT_EQ(got, c.found);
    }
    // A text result comes back through the text member, in row order: A from row 0, then A.alt
    // from row 5.
    ChaValue names[4];
    int32_t count = 0;
    EXPECT_EQ(chatab_get_value(&table, 11, 4, number(0x41), &count, names, 4), 0);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(names[1].text, "A.alt");
}

TEST_F(ChaTest, CodeListsFromTwoColumns)
{
    ASSERT_EQ(read(sample), 0);
    // Rows without a code are left out, so ten rows give 8 Unicode pairs, and x41 appears twice
    // because two glyphs share it. The code size is 2 for PSNum and 4 for the other two number
    // columns.
    struct Case {
        const char *name;
        int32_t codeId, glyphId;
        bool charCodes;
        std::vector<std::pair<uint32_t, uint32_t>> pairs;
        uint32_t codeSize;
    } cases[] = {
        {"Unicode to glyph", 11, 19, true,
         {{0x10, 8}, {0x1F, 2}, {0x20, 9}, {0x41, 0}, {0x41, 5}, {0x44, 3}, {0x45, 4}, {0x3000, 7}}, 4},
        {"ZOVNum to glyph", 1, 19, false, {{100, 0}, {101, 1}, {103, 3}, {105, 5}, {106, 6}, {107, 7}, {108, 8}}, 4},
        {"PSNum to glyph", 3, 19, true, {{1, 0}, {4, 3}, {6, 5}, {7, 6}, {8, 7}, {9, 8}, {10, 9}}, 2},
        {"absent column", 15, 19, true, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int status = -1;
        uclList *list = chatab_to_codelist(&table, c.codeId, c.glyphId, &status);
        // A column that is absent still gives a list, empty and with status 0, so the caller has
        // to free it like the others.
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(status, 0);
        std::vector<std::pair<uint32_t, uint32_t>> got;
        for (uint32_t i = 0; i < uclCount(list); ++i)
            got.emplace_back(uclValueNumber(uclEntryCodeAt(list, i)), uint32_t(uclGidNumber(uclEntryGidAt(list, i))));
        // Equal codes keep no promised order between them.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.pairs);
        EXPECT_EQ(uclTestFlags(list, UCL_CHARCODES) != 0, c.charCodes);
        EXPECT_NE(uclTestFlags(list, UCL_SORTED), 0u);
        EXPECT_EQ(uclCodeSize(list), c.codeSize);
        uclFree(&list);
    }
    int status = -1;
    uclList *names = chatab_to_codelist(&table, 4, 19, &status);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(uclCodeType(names), UCLNamType);
    // Nine names for ten rows, since the name in row 6 is blank.
    ASSERT_EQ(uclCount(names), 9u);
    uclValue code{};
    code.type = UCLNamType;
    code.name = "ideo";
    const int32_t at = uclFindCode(names, &code);
    ASSERT_GE(at, 0);
    EXPECT_EQ(uclGidNumber(uclEntryGidAt(names, uint32_t(at))), 7);
    uclFree(&names);
}

TEST_F(ChaTest, DumpIsExact)
{
    ASSERT_EQ(read("Version 002.000\nStarttable\nGlyInd;PSNum;PSName\n0;x7;a\n1;;\nEndtable\n"), 0);
    // The name is swapped for one from strdup, so that the table again holds memory that can be
    // released with free; the dump prints it, and a fixture path would change from run to run.
    free(table.pchName);
    table.pchName = strdup("t.cha");
    TextFixture out;
    ASSERT_EQ(chatab_dump(out.path(), "Dump", &table), 0);
    EXPECT_EQ(out.bytes(), "********  Dump  ********\n\n"
                           "pchName: t.cha\nsNoOfKeys: 3\nlNoOfEntries: 2\npChaColomn: \n"
                           "19 ; 3 ; 4\nGlyInd ; PSNum ; PSName\n0 ; 7 ; a\n1 ; -1 ; \n");
    TextFixture old("old");
    // Makes the first write fail. The dump must then return 1 and leave the former contents of the
    // file in place.
    outfile_fail_nth(OUTFILE_OP_WRITE, 1, false);
    EXPECT_EQ(chatab_dump(old.path(), nullptr, &table), 1);
    EXPECT_EQ(old.bytes(), "old");
}

// Damaged layout files of every shape end with a status, never a fault.
TEST_F(ChaTest, ArbitraryFilesReadSafely)
{
    // The fixed seed gives the same 300 texts in each run, so a failure can be repeated.
    std::mt19937 random(113);
    const std::string pieces[] = {"Version 002.000", "Starttable", "Endtable", ";", "x", "xFFFFFFFF", "-",
                                  "99999999999", "GlyInd", "PSName", "YMin", "c", "\n", "\r", " ", "7"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        // Up to 59 pieces are joined without separators, so keywords, numbers too large for 32
        // bits and both kinds of line end can meet in one line.
        for (int n = int(random() % 60); n > 0; --n)
            text += pieces[random() % (sizeof pieces / sizeof *pieces)];
        const int16_t status = read(text);
        EXPECT_TRUE(status == 0 || status == 3) << text;
        // Even after status 3 the table must be fit for queries, so each column it reports is used
        // as a code column. The results are not compared; the calls just have to return.
        for (int c = 0; c < chatab_columns(&table); ++c) {
            const int32_t id = chatab_column_type_at(&table, c);
            chatab_column_max(&table, id);
            chatab_valid_cells(&table, id);
            int s = 0;
            uclList *list = chatab_to_codelist(&table, id, 19, &s);
            uclFree(&list);
        }
    }
}

} // namespace
