// The Unihan text read into a database, the build's converter run on a
// fixture, and the database the build made for the program checked against
// the consortium's files as Debian ships them.
#include "unihan.h"

#include "zovalloc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The texts are copied into strings, so the list can be freed before returning. A null list and an
// absent code both give empty pairs.
Pairs pairsOf(const UnihanDatabase *db, int32_t code)
{
    // unihan_list prints when it doesn't find the code. Because of this capture, pairsOf can't be
    // called while another stdout capture is active.
    testing::internal::CaptureStdout();
    StringPairList *list = unihan_list(db, code);
    testing::internal::GetCapturedStdout();
    Pairs pairs;
    if (!list)
        return pairs;
    for (int32_t i = 0; i < list->count; ++i)
        pairs.emplace_back(list->pairs[i].first, list->pairs[i].second);
    StringPairListFree(list);
    zovfree(&list);
    return pairs;
}

// Two pieces as the consortium splits them: each sorted by code, the
// properties of one code spread over both.
const char *const kReadings = "# Unihan_Readings.txt\n"
                              "#\tkDefinition\n"
                              "\n"
                              "U+4E00\tkDefinition\tone; a, an; alone\n"
                              "U+4E00\tkMandarin\tyī\r\n"
                              "U+4E2D\tkDefinition\tcentral; center, middle\n"
                              "U+4E2D\tkTGHZ2013\t480.020:zhōng\n"
                              "U+20000\tkMandarin\thē\n";
// kUnihanCore2020 here and kTGHZ2013 in kReadings have no keyword id; they are the two skipped
// lines the merge test counts. The missing newline at the end is part of the fixture too.
const char *const kSources = "U+4E00\tkRSUnicode\t1.0\n"
                             "U+4E00\tkTotalStrokes\t1\n"
                             "U+4E2D\tkIRG_GSource\tG0-5650\n"
                             "U+4E2D\tkUnihanCore2020\tGHJKMPT\n"
                             "U+4E2D\tkZVariant\t\n"
                             "U+4E2D\tkTotalStrokes\t4";

// A failed ASSERT returns from this function only, not from the test, so callers must still cope
// with a null database afterwards.
void checkFixture(const UnihanDatabase *db)
{
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->count, 3);
    EXPECT_EQ(db->records[0].code, 0x4E00);
    EXPECT_EQ(db->records[1].code, 0x4E2D);
    EXPECT_EQ(db->records[2].code, 0x20000);
    // The pairs of kReadings come before those of kSources because the texts are merged in the
    // order given. The kMandarin line ends in CR LF, and the CR must not stay in the value.
    EXPECT_EQ(pairsOf(db, 0x4E00), (Pairs{{"kDefinition", "one; a, an; alone"},
                                          {"kMandarin", "yī"},
                                          {"kRSUnicode", "1.0"},
                                          {"kTotalStrokes", "1"}}));
    // The keywords the binary form has no id for are gone; an empty value
    // stays, and a last line without its line end counts.
    EXPECT_EQ(pairsOf(db, 0x4E2D), (Pairs{{"kDefinition", "central; center, middle"},
                                          {"kIRG_GSource", "G0-5650"},
                                          {"kZVariant", ""},
                                          {"kTotalStrokes", "4"}}));
    EXPECT_EQ(pairsOf(db, 0x20000), (Pairs{{"kMandarin", "hē"}}));
    EXPECT_TRUE(pairsOf(db, 0x4E01).empty());
}

// The unnamed namespace keeps this type apart from the TempDir of the other test file, so both can
// be linked into one program.
struct TempDir {
    std::string path;
    TempDir()
    {
        char t[] = "/tmp/kyv_unihantext_XXXXXX";
        path = mkdtemp(t);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const char *name) const { return path + "/" + name; }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // command reads it.
    void write(const char *name, const char *text) const { std::ofstream(file(name), std::ios::binary) << text; }
};

std::string environment(const char *name)
{
    const char *value = getenv(name);
    // getenv gives null for an unset variable, which must not reach a std::string; unset and empty
    // therefore look the same to the tests.
    return value ? value : "";
}

// Only the command's stdout comes back, so callers append 2>&1 to see errors as well. If popen
// fails, status is left as it was, which is why the converter test starts it at -1.
std::string output(const std::string &command, int *status = nullptr)
{
    std::string text;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return text;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    // The pipe is read to its end first: waiting for a child that is blocked on a full pipe would
    // never finish. pclose gives a wait status, which is 0 only for a normal exit with code 0.
    const int result = pclose(pipe);
    if (status)
        *status = result;
    return text;
}

} // namespace

TEST(UnihanText, PiecesMergeByCodeInTheOrderRead)
{
    const char *texts[] = {kReadings, kSources};
    const size_t lengths[] = {strlen(kReadings), strlen(kSources)};
    // Starting at -1 shows whether the function sets the count at all.
    int32_t skipped = -1;
    UnihanDatabase *db = unihan_from_text(texts, lengths, 2, &skipped);
    checkFixture(db);
    EXPECT_EQ(skipped, 2);

    // The text form that print_unihan writes reads back as the same database.
    TempDir dir;
    // The printed form has CR LF line ends and codes padded to five digits, such as U+04E00, so
    // the reader must accept both. The skipped pairs are already gone, so the same fixture check
    // holds for the reread database.
    ASSERT_EQ(print_unihan(db, dir.file("printed.txt").c_str()), 0);
    std::ifstream in(dir.file("printed.txt"), std::ios::binary);
    const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const char *again[] = {printed.c_str()};
    const size_t againLength[] = {printed.size()};
    UnihanDatabase *reread = unihan_from_text(again, againLength, 1, nullptr);
    checkFixture(reread);
    unihan_free(reread);
    unihan_free(db);

    // No texts at all give an empty database, not null.
    UnihanDatabase *none = unihan_from_text(nullptr, nullptr, 0, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count, 0);
    unihan_free(none);
}

TEST(UnihanText, ALineOfAnotherFormIsRefusedByItsNumber)
{
    // In order: spaces for tabs, a wrong prefix, no value field, a code past 10FFFF, a code of two
    // digits, an empty keyword, a digit that isn't hex, and no code. The third differs from the
    // accepted empty kZVariant in kSources, which still has its second tab.
    const char *const lines[] = {
        "U+4E00 kDefinition one\n",  "X+4E00\tkDefinition\tone\n", "U+4E00\tkDefinition\n",
        "U+110000\tkDefinition\tx\n", "U+12\tkDefinition\tx\n",     "U+4E00\t\tx\n",
        "U+4EG0\tkDefinition\tx\n",  "\tkDefinition\tx\n",
    };
    for (const char *line : lines) {
        // The bad line is the third: the comment line counts, and the numbering starts again with
        // each text. Counted on through the eight lines of kReadings, it would be 11.
        const std::string text = std::string("# comment\nU+4E00\tkMandarin\tyī\n") + line;
        const char *texts[] = {kReadings, text.c_str()};
        const size_t lengths[] = {strlen(kReadings), text.size()};
        testing::internal::CaptureStdout();
        UnihanDatabase *db = unihan_from_text(texts, lengths, 2, nullptr);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(db, nullptr) << line;
        EXPECT_NE(log.find("line 3 of text 2"), std::string::npos) << line << log;
        if (db)
            unihan_free(db);
    }
}

TEST(UnihanText, TheConverterWritesWhatTheReaderReads)
{
    const std::string converter = environment("KYV_UNIHANDB");
    ASSERT_FALSE(converter.empty()) << "run through ctest, which names the converter";
    TempDir dir;
    dir.write("Unihan_Readings.txt", kReadings);
    dir.write("Unihan_IRGSources.txt", kSources);
    // One piece compressed, as Debian ships them.
    ASSERT_EQ(std::system(("bzip2 '" + dir.file("Unihan_IRGSources.txt") + "'").c_str()), 0);
    const std::string db = dir.file("unihan.db");
    int status = -1;
    // The readings are named first because checkFixture expects their pairs ahead of those from
    // the other piece.
    const std::string log = output("'" + converter + "' '" + db + "' '" + dir.file("Unihan_Readings.txt") + "' '"
                                       + dir.file("Unihan_IRGSources.txt.bz2") + "' 2>&1",
                                   &status);
    ASSERT_EQ(status, 0) << log;
    testing::internal::CaptureStdout();
    UnihanDatabase *read = readbinary(db.c_str());
    testing::internal::GetCapturedStdout();
    checkFixture(read);
    if (read)
        unihan_free(read);

    // A missing or damaged input fails the run and leaves no database.
    dir.write("broken.txt", "U+4E00 kDefinition one\n");
    dir.write("broken.txt.bz2", "BZh9 not really");
    // The three inputs fail at different points: no file, a text line with spaces for tabs, and a
    // .bz2 file that can't be decompressed.
    for (const char *input : {"missing.txt", "broken.txt", "broken.txt.bz2"}) {
        const std::string target = dir.file("failed.db");
        output("'" + converter + "' '" + target + "' '" + dir.file(input) + "' 2>&1", &status);
        EXPECT_NE(status, 0) << input;
        // access returns 0 if the file exists, so any other result means that no database was left
        // behind. The target is the same each time, so a leftover also fails the rounds after it.
        EXPECT_NE(access(target.c_str(), F_OK), 0) << input;
    }
}

TEST(UnihanText, TheProgramsDatabaseHoldsWhatTheConsortiumsFilesSay)
{
    const std::string path = environment("KYV_UNIHAN_DB");
    const std::string sources = environment("KYV_UNIHAN_DIR");
    ASSERT_FALSE(path.empty() || sources.empty()) << "run through ctest, which names the database";
    testing::internal::CaptureStdout();
    UnihanDatabase *db = readbinary(path.c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_NE(db, nullptr) << path;
    // A lower bound, not an exact count, so the test still passes when the source files gain
    // characters.
    EXPECT_GT(db->count, 90000);

    // 中 and two more: the values as the text files give them, read with
    // bzcat. Within one code the pairs keep the order of the files as the
    // shell's glob names them, which is the order the build gave them.
    const char *const codes[] = {"4E2D", "9F98", "20000"};
    // The quotes end before the slash so that the shell expands the pattern. The C++ literal puts
    // a real tab byte into the grep expression, and that tab ends the code: 4E2D can't match a
    // longer code that begins with it.
    const std::string lines = output("bzcat '" + sources + "'/Unihan_*.txt.bz2 | grep -E '^U\\+(4E2D|9F98|20000)\t'");
    for (const char *code : codes) {
        Pairs expected;
        const std::string prefix = "U+" + std::string(code) + "\t";
        for (size_t at = 0; at < lines.size();) {
            const size_t end = lines.find('\n', at);
            // For a last line without a newline end is npos; the length is then huge and substr
            // cuts it at the end of the text.
            const std::string line = lines.substr(at, end - at);
            at = end == std::string::npos ? lines.size() : end + 1;
            if (line.rfind(prefix, 0) != 0)
                continue;
            const size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
            const std::string keyword = line.substr(tab1 + 1, tab2 - tab1 - 1);
            // The build drops keywords without an id, so the expected pairs must leave them out
            // too.
            if (unihan_keyword_id(keyword.c_str()) > 0)
                expected.emplace_back(keyword, line.substr(tab2 + 1));
        }
        // Without this check, a bzcat that failed and a code absent from the database would
        // compare as equal empty lists.
        ASSERT_FALSE(expected.empty()) << code;
        EXPECT_EQ(pairsOf(db, int32_t(strtol(code, nullptr, 16))), expected) << code;
    }
    const Pairs zhong = pairsOf(db, 0x4E2D);
    // A missing keyword gives an empty text, which fails the comparisons below without a separate
    // check.
    auto value = [&](const char *keyword) {
        for (const auto &[k, v] : zhong)
            if (k == keyword)
                return v;
        return std::string();
    };
    // These literals don't depend on the parsing above, so an error shared by it and the converter
    // would still show here.
    EXPECT_EQ(value("kTotalStrokes"), "4");
    EXPECT_EQ(value("kRSUnicode"), "2.3");
    EXPECT_EQ(value("kMandarin"), "zhōng");
    EXPECT_EQ(value("kFrequency"), "1");
    unihan_free(db);
}
