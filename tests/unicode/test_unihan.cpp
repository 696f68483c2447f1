// The Unihan database: keyword ids, binarize and readbinary round trips,
// damaged files refused without reading past their bytes, lookups.
#include "unihan.h"

#include "zovalloc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The destructor removes the directory with all its files, also when a failed ASSERT leaves the
// test early.
struct TempDir {
    std::string path;
    TempDir()
    {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // array, not a pointer to a literal.
        char t[] = "/tmp/kyv_unihan_XXXXXX";
        path = mkdtemp(t);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const char *name) const { return path + "/" + name; }
};

// A database of records {code, {keyword, value}...}, built as readbinary
// builds one.
UnihanDatabase *makeDatabase(const std::vector<std::pair<int32_t, std::vector<std::pair<const char *, const char *>>>> &rows)
{
    // The struct and its arrays come from zovmalloc and the texts from strdup, so the result
    // shares no memory with rows and goes to unihan_free like a database from readbinary.
    auto *db = static_cast<UnihanDatabase *>(zovmalloc(sizeof(UnihanDatabase)));
    db->count = int32_t(rows.size());
    // No rows give a null array with count 0; the empty database in BinarizeAndReadBack takes this
    // path.
    db->records = rows.empty() ? nullptr : static_cast<UnihanRecord *>(zovmalloc(int(sizeof(UnihanRecord) * rows.size())));
    for (size_t r = 0; r < rows.size(); ++r) {
        UnihanRecord &rec = db->records[r];
        rec.code = rows[r].first;
        rec.pairCount = int32_t(rows[r].second.size());
        rec.pairs = rows[r].second.empty()
                        ? nullptr
                        : static_cast<UnihanPair *>(zovmalloc(int(sizeof(UnihanPair) * rows[r].second.size())));
        for (size_t p = 0; p < rows[r].second.size(); ++p) {
            rec.pairs[p].keyword = strdup(rows[r].second[p].first);
            rec.pairs[p].value = strdup(rows[r].second[p].second);
        }
    }
    return db;
}

// The codes are out of order on purpose of the checks below: 0x6C38 comes before 0x4E00, so
// unihan_sort has something to move. The empty kFrequency and the two counts in the kRSUnicode of
// 0x8FB6 are edge cases that BinarizeAndReadBack tests by position, so changing a row means
// changing those checks.
UnihanDatabase *sample()
{
    return makeDatabase({{0x6C38, {{"kDefinition", "eternal, perpetual"}, {"kRSUnicode", "85.1"},
                                   {"kTotalStrokes", "5"}, {"kIRG_GSource", "G0-5380"}, {"kIRG_JSource", "J0-314A"}}},
                         {0x4E00, {{"kDefinition", "one"}, {"kRSUnicode", "1.0"}, {"kFrequency", ""}}},
                         {0x8FB6, {{"kRSUnicode", "162'.0 162.0"}}}});
}

// A file that can't be opened gives an empty vector, so callers check the size before they index.
std::vector<uint8_t> bytesOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    // Truncation matters where one path is rewritten with shorter contents: no tail of the
    // previous file may remain. The stream closes on return, so the bytes are in the file before
    // readbinary opens it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// Googletest allows one stdout capture at a time, so run must not call captured itself. A failed
// EXPECT inside run still counts, but its printed message lands in the returned text.
std::string captured(const std::function<void()> &run)
{
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(Unihan, KeywordTable)
{
    struct Case {
        const char *name;
        int id;
    } cases[] = {{"UnknownKeyword", 0}, {"kAccountingNumeric", 1}, {"kCihaiT", 8}, {"kCangjie", 3},
                 {"kCantonese", 4},     {"kCCCII", 5},             {"kCheungBauer", 6}, {"kCheungBauerIndex", 7},
                 {"kCNS1986", 9},       {"kDefinition", 14},       {"kRSUnicode", 78},  {"kZVariant", 90},
                 {"kNoSuchKey", 0}};
    // Id 0 stands for an unknown keyword, so the way back from id to name is checked only above 0:
    // kNoSuchKey gives 0, and the name of 0 is not kNoSuchKey.
    for (const Case &c : cases) {
        EXPECT_EQ(unihan_keyword_id(c.name), c.id) << c.name;
        if (c.id > 0)
            EXPECT_STREQ(unihan_keyword_name(int16_t(c.id)), c.name);
    }
    // The ids end at 90, kZVariant, so 91 is the first one past the table.
    EXPECT_EQ(unihan_keyword_name(91), nullptr);
    EXPECT_EQ(unihan_keyword_name(-1), nullptr);
    // These start uninitialized, so they may be read only after a call that returned 0, which the
    // ASSERTs ensure.
    const char *name, *status, *category, *delimiter, *syntax, *description;
    ASSERT_EQ(unihan_keyword_info(78, &name, &status, &category, &delimiter, &syntax, &description), 0);
    EXPECT_STREQ(category, "Radical-Stroke Counts");
    EXPECT_STREQ(delimiter, "space");
    ASSERT_EQ(unihan_keyword_info(8, &name, &status, &category, &delimiter, &syntax, &description), 0);
    EXPECT_STREQ(description, "The position in the Cihai dictinary");
    EXPECT_EQ(unihan_keyword_info(200, &name, &status, &category, &delimiter, &syntax, &description), 1);
    for (int id = 0; id < kUnihanKeywords; ++id)
        EXPECT_NE(unihan_keyword_name(int16_t(id)), nullptr) << id;
}

TEST(Unihan, BinarizeAndReadBack)
{
    TempDir dir;
    UnihanDatabase *db = sample();
    const std::string path = dir.file("unihan.db");
    const std::string log = captured([&] { EXPECT_EQ(binarize(db, path.c_str()), 0); });
    // 14 is the id of kDefinition, the first keyword of the first record.
    EXPECT_NE(log.find("writing short numerical value 14\n"), std::string::npos);
    EXPECT_NE(log.find("Length of binarized buffer"), std::string::npos);
    const std::vector<uint8_t> bytes = bytesOf(path);
    // The header is 12 bytes: four of magic, four of version, four of record count. The size check
    // has to stop the test before the indexing below.
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "UHDB");
    // Numbers are stored high byte first, so a small version or count shows in the last byte of
    // its field: 7 for the version, 11 for the three records.
    EXPECT_EQ(bytes[7], 1);
    EXPECT_EQ(bytes[11], 3);

    UnihanDatabase *back = readbinary(path.c_str());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->count, db->count);
    for (int32_t r = 0; r < db->count; ++r) {
        EXPECT_EQ(back->records[r].code, db->records[r].code);
        // The counts must agree before the inner loop indexes both arrays, hence ASSERT and not
        // EXPECT.
        ASSERT_EQ(back->records[r].pairCount, db->records[r].pairCount);
        for (int32_t p = 0; p < db->records[r].pairCount; ++p) {
            EXPECT_STREQ(back->records[r].pairs[p].keyword, db->records[r].pairs[p].keyword);
            EXPECT_STREQ(back->records[r].pairs[p].value, db->records[r].pairs[p].value);
        }
    }
    // A value of length 0 reads as an empty text.
    EXPECT_STREQ(back->records[1].pairs[2].value, "");

    // The records are still unsorted here, so the lookup can't rely on code order: a search by
    // halves would start at 0x4E00, go right for 0x6C38 and miss it.
    StringPairList *list = unihan_list(back, 0x6C38);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 5);
    EXPECT_STREQ(list->pairs[0].first, "kDefinition");
    EXPECT_STREQ(list->pairs[0].second, "eternal, perpetual");
    // StringPairListFree releases the contents only, since it also serves lists on the stack; the
    // list struct from unihan_list needs its own zovfree, which takes the address of the pointer.
    StringPairListFree(list);
    zovfree(&list);
    StringPairList *none = nullptr;
    // An absent code gives an empty list and a message, with the code in hex; a null return is
    // kept for a null database.
    EXPECT_EQ(captured([&] { none = unihan_list(back, 0x41); }), "Unicode not found: 41");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count, 0);
    zovfree(&none);

    int flags[8];
    EXPECT_EQ(unihan_irg_sources(back, 0x6C38, flags), 0);
    // The sample has a G source and a J source for 0x6C38, which set flags 0 and 2. The array
    // starts uninitialized, so this also checks that the other six are written as 0.
    EXPECT_EQ(std::vector<int>(flags, flags + 8), (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_STREQ(list_unicode_tag_pair(back, 0x4E00, "kRSUnicode"), "1.0");
    // An absent keyword gives null, unlike a keyword that is present with an empty value.
    EXPECT_EQ(list_unicode_tag_pair(back, 0x4E00, "kZVariant"), nullptr);

    int32_t codes[4], strokes[4];
    int count = 0;
    list_unicode_with_radical(back, 162, codes, strokes, 4, &count);
    EXPECT_EQ(count, 1) << "only the first count of a value is read";
    EXPECT_EQ(codes[0], 0x8FB6);
    // count still holds 1 from the call before, so a result of 1 shows that each call starts
    // counting anew. The value 85.1 splits into radical 85 and 1 stroke.
    list_unicode_with_radical(back, 85, codes, strokes, 4, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(strokes[0], 1);
    // Sorting swaps the first two records, so it has to come after the comparison with db by
    // index.
    unihan_sort(back);
    EXPECT_EQ(back->records[0].code, 0x4E00);
    EXPECT_EQ(back->records[2].code, 0x8FB6);
    const std::string text = dir.file("unihan.txt");
    EXPECT_EQ(print_unihan(back, text.c_str()), 0);
    const std::vector<uint8_t> t = bytesOf(text);
    // The first line takes 25 bytes: 7 for the code padded to five digits, 11 and 3 for keyword
    // and value, two tabs and the CR LF. It is the line of 0x4E00 only because of the sort above.
    EXPECT_EQ(std::string(t.begin(), t.begin() + 25), "U+04E00\tkDefinition\tone\r\n");
    unihan_free(back);
    unihan_free(db);

    UnihanDatabase *empty = makeDatabase({});
    const std::string emptyPath = dir.file("empty.db");
    captured([&] { EXPECT_EQ(binarize(empty, emptyPath.c_str()), 0); });
    UnihanDatabase *none2 = readbinary(emptyPath.c_str());
    // An empty database is a valid result and differs from the null that a refused file gives.
    ASSERT_NE(none2, nullptr);
    EXPECT_EQ(none2->count, 0);
    unihan_free(none2);
    unihan_free(empty);
}

TEST(Unihan, DamagedFilesAreRefused)
{
    TempDir dir;
    UnihanDatabase *db = sample();
    const std::string path = dir.file("unihan.db");
    captured([&] { binarize(db, path.c_str()); });
    unihan_free(db);
    const std::vector<uint8_t> good = bytesOf(path);
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        const char *message;
    };
    std::vector<uint8_t> version2 = good;
    version2[7] = 2;
    std::vector<uint8_t> magic = good;
    // The magic reads as 55484442 in hex; X in place of U turns its first byte 55 into 58, as the
    // expected message shows.
    magic[0] = 'X';
    std::vector<uint8_t> hugeCount = good;
    // This is the high byte of the count, so 3 becomes 0x7F000003, still positive but 2130706435
    // records.
    hugeCount[8] = 0x7F;
    std::vector<uint8_t> badKeyword = good;
    // The high byte of the id turns 14 into 0x7F0E, or 32526, far past the last keyword.
    badKeyword[18] = 0x7F; // the first pair's keyword id
    std::vector<uint8_t> longValue = good;
    longValue[20] = 0xFF; // the first pair's value length
    // An empty message is found in any log, so the unknown keyword case checks only the null
    // result.
    const Case cases[] = {
        {"version 2", version2, "Error: bad version number 2 , 1 expected: "},
        {"magic", magic, "Error: bad magic number 58484442 expected 55484442 in: "},
        {"record count past the file", hugeCount, "records do not fit"},
        {"unknown keyword", badKeyword, ""},
        {"value past the file", longValue, "file ends inside a record"},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 8), "too short"},
        {"empty", {}, "too short"},
    };
    for (const Case &c : cases) {
        const std::string bad = dir.file("bad.db");
        writeBytes(bad, c.bytes);
        UnihanDatabase *read = nullptr;
        const std::string log = captured([&] { read = readbinary(bad.c_str()); });
        EXPECT_EQ(read, nullptr) << c.what;
        EXPECT_NE(log.find(c.message), std::string::npos) << c.what << ": " << log;
    }
    EXPECT_EQ(readbinary(dir.file("missing.db").c_str()), nullptr);

    // Every cut and a few thousand random damages: a database or null,
    // never a read past the bytes (the sanitizers watch).
    std::mt19937 random(3);
    const std::string bad = dir.file("fuzz.db");
    int opened = 0;
    // One capture around all rounds: a capture per read costs a temporary file each.
    testing::internal::CaptureStderr();
    captured([&] {
    // The loop runs over every proper prefix, from no bytes to all but the last, and none may
    // open.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        writeBytes(bad, std::vector<uint8_t>(good.begin(), good.begin() + long(cut)));
        UnihanDatabase *read = readbinary(bad.c_str());
        EXPECT_EQ(read, nullptr) << "cut at " << cut;
        if (read)
            unihan_free(read);
    }
    for (int round = 0; round < 2000; ++round) {
        // Each round starts from the good bytes, so at most three are damaged at once. The fixed
        // seed repeats the same damages in every run.
        std::vector<uint8_t> bytes = good;
        for (int k = 0; k < 3; ++k)
            bytes[random() % bytes.size()] = uint8_t(random());
        writeBytes(bad, bytes);
        // Both outcomes are allowed here, since a changed letter in a value leaves a file that
        // still reads.
        if (UnihanDatabase *read = readbinary(bad.c_str())) {
            ++opened;
            unihan_free(read);
        }
    }
    });
    testing::internal::GetCapturedStderr();
    EXPECT_GT(opened, 0) << "some damaged files still read, so the read paths ran";
}

TEST(Unihan, ListsAndNullDatabases)
{
    StringPairList list;
    StringPairListInit(&list);
    EXPECT_EQ(StringPairListAppend(&list, "a", "b"), 0);
    EXPECT_EQ(StringPairListAppend(&list, "c", "d"), 0);
    EXPECT_EQ(StringPairListAppend(nullptr, "c", "d"), 1);
    EXPECT_EQ(captured([&] { StringPairListPrint(&list); }), "a <-----> b\nc <-----> d\n");
    // The list is on the stack: freeing it releases the pairs and resets the count, and the struct
    // stays readable.
    StringPairListFree(&list);
    EXPECT_EQ(list.count, 0);
    StringList strings;
    StringListInit(&strings);
    StringListAppend(&strings, "x");
    StringListAppend(&strings, "y");
    // The copy belongs to the caller and is released with free, not zovfree. Valid indexes run
    // from 0 to count - 1, so 2 and -1 both give null.
    char *copy = StringListItemCopy(&strings, 1);
    EXPECT_STREQ(copy, "y");
    free(copy);
    EXPECT_EQ(StringListItemCopy(&strings, 2), nullptr);
    EXPECT_EQ(StringListItemCopy(&strings, -1), nullptr);
    StringListFree(&strings);

    // With a null database the functions that return a pointer give null and those that return a
    // status give 1. list_all_tags returns nothing, so only its message can be checked.
    const std::string log = captured([] {
        EXPECT_EQ(unihan_list(nullptr, 1), nullptr);
        EXPECT_EQ(binarize(nullptr, "/tmp/x"), 1);
        EXPECT_EQ(print_unihan(nullptr, "/tmp/x"), 1);
        int flags[8];
        EXPECT_EQ(unihan_irg_sources(nullptr, 1, flags), 1);
        EXPECT_EQ(list_unicode_tag_pair(nullptr, 1, "kDefinition"), nullptr);
        list_all_tags(nullptr);
    });
    EXPECT_NE(log.find("<unihan_list> got null pointer for unihan!\n"), std::string::npos);
    EXPECT_NE(log.find("<binarize> got null pointer for unihan!\n"), std::string::npos);
    EXPECT_NE(log.find("<list_all_tags> got null pointer for unihan!\n"), std::string::npos);

    UnihanDatabase *db = sample();
    const std::string tags = captured([&] { list_all_tags(db); });
    // Tags are numbered as they are first met, not by frequency: kDefinition opens the first
    // record and occurs in two, while kRSUnicode occurs in all three.
    EXPECT_NE(tags.find("tag #0:  kDefinition num_occurences 2\n"), std::string::npos) << tags;
    const std::string lookup = captured([&] { unihan_lookup_print(db, 0x6C38); });
    // rfind with position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(lookup.rfind("\n\nLooking up unicode in unihan.db...\n", 0), 0u) << lookup;
    // The two lines must be adjacent, so no other source may be printed between them; they
    // correspond to the G and J flags tested above.
    EXPECT_NE(lookup.find("This unicode is used in: \n    --- PRC/Singapore\n    --- Japan\n"), std::string::npos);
    unihan_free(db);
}
