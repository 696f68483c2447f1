/*
 * Carries Unihan data between three forms: tab-separated text, an array of records in memory (a
 * code with its keyword and value pairs), and a big-endian binary image that stores keywords as
 * 16-bit ids. unihan_from_text and readbinary build the records, binarize and print_unihan write
 * them out, and the queries walk them linearly. The keyword table links the forms: a keyword
 * without a row is dropped from text and refused by binarize. The database owns its strings, so a
 * value pointer handed out lasts until unihan_free, while the string lists hold copies of their
 * own.
 */
#include "unihan.h"

#include "readtable.h"
#include "zovalloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kMagic = 0x55484442; // "UHDB"
// readbinary accepts this number alone, so a change of the record layout needs a new one, or old
// files would be misread.
constexpr uint32_t kVersion = 1;
constexpr size_t kImageLimit = 30000000;

// The id is what binary files store, and it is not the row's position: kCihaiT stands at index 3
// with id 8, before kCangjie with id 3. Renumbering a row would make existing files read back
// under another keyword.
struct KeywordRow {
    int16_t id;
    const char *name, *status, *category, *delimiter, *syntax, *description;
};

#define PLAIN(id, name) {id, name, "Status", "Category", "Delimiter", "Syntax", ""}
// The letter must be a string literal, since it is joined to its neighbours at compile time: "KP"
// gives the syntax KP[0-9A-Z\-]+.
#define IRG(id, name, letter)                                                                      \
    {id, name, "Normative", "IRG Sources", "N/A", letter "[0-9A-Z\\-]+",                            \
     "The IRG " letter " source mapping for this character in hex"}

// The header's kUnihanKeywords must equal the number of rows here. Too many rows do not compile,
// but too few would leave zero-filled ones, whose null name unihan_keyword_id would hand to
// strcmp.
const KeywordRow kKeywords[kUnihanKeywords] = {
    {0, "UnknownKeyword", "unknown", "unknown", "unknown", "unknown", "unknown"},
    PLAIN(1, "kAccountingNumeric"),
    PLAIN(2, "kBigFive"),
    {8, "kCihaiT", "Status", "Category", "Delimiter", "Syntax", "The position in the Cihai dictinary"},
    PLAIN(3, "kCangjie"),
    {4, "kCantonese", "Status", "Category", "Delimiter", "Syntax",
     "Cantonese pronunciation(s) for this character"},
    PLAIN(5, "kCCCII"),
    PLAIN(6, "kCheungBauer"),
    PLAIN(7, "kCheungBauerIndex"),
    PLAIN(9, "kCNS1986"),
    PLAIN(10, "kCNS1992"),
    PLAIN(11, "kCompatibilityVariant"),
    PLAIN(12, "kCowles"),
    PLAIN(13, "kDaeJaweon"),
    {14, "kDefinition", "Provisional", "Readings", "N/A", "[^\\t\"]+",
     "An English definition for this character"},
    PLAIN(15, "kEACC"),
    PLAIN(16, "kFenn"),
    PLAIN(17, "kFennIndex"),
    PLAIN(18, "kFourCornerCode"),
    PLAIN(19, "kFrequency"),
    PLAIN(20, "kGB0"),
    PLAIN(21, "kGB1"),
    PLAIN(22, "kGB3"),
    PLAIN(23, "kGB5"),
    PLAIN(24, "kGB7"),
    PLAIN(25, "kGB8"),
    PLAIN(26, "kGradeLevel"),
    PLAIN(27, "kGSR"),
    PLAIN(28, "kHangul"),
    PLAIN(29, "kHanYu"),
    PLAIN(30, "kHanyuPinlu"),
    PLAIN(31, "kHanyuPinyin"),
    PLAIN(32, "kHDZRadBreak"),
    PLAIN(33, "kHKGlyph"),
    PLAIN(34, "kHKSCS"),
    PLAIN(35, "kIBMJapan"),
    PLAIN(36, "kIICore"),
    PLAIN(37, "kIRGDaeJaweon"),
    PLAIN(38, "kIRGDaiKanwaZiten"),
    {39, "kIRG_GSource", "Normative", "IRG Sources", "N/A", "G[0-9A-Z\\-]+",
     "The IRG G source mapping for this character in hex"},
    PLAIN(40, "kIRGHanyuDaZidian"),
    IRG(41, "kIRG_HSource", "H"),
    IRG(42, "kIRG_JSource", "J"),
    PLAIN(43, "kIRGKangXi"),
    IRG(44, "kIRG_KPSource", "KP"),
    IRG(45, "kIRG_KSource", "K"),
    IRG(46, "kIRG_MSource", "M"),
    IRG(47, "kIRG_TSource", "T"),
    IRG(48, "kIRG_USource", "U"),
    IRG(49, "kIRG_VSource", "V"),
    PLAIN(50, "kJapaneseKun"),
    PLAIN(51, "kJapaneseOn"),
    PLAIN(52, "kJis0"),
    PLAIN(53, "kJIS0213"),
    PLAIN(54, "kJis1"),
    PLAIN(55, "kKangXi"),
    PLAIN(56, "kKarlgren"),
    PLAIN(57, "kKorean"),
    PLAIN(58, "kKPS0"),
    PLAIN(59, "kKPS1"),
    PLAIN(60, "kKSC0"),
    PLAIN(61, "kKSC1"),
    PLAIN(62, "kLau"),
    PLAIN(63, "kMainlandTelegraph"),
    PLAIN(64, "kMandarin"),
    PLAIN(65, "kMatthews"),
    PLAIN(66, "kMeyerWempe"),
    PLAIN(67, "kMorohashi"),
    PLAIN(68, "kNelson"),
    PLAIN(69, "kOtherNumeric"),
    PLAIN(70, "kPhonetic"),
    PLAIN(71, "kPrimaryNumeric"),
    PLAIN(72, "kPseudoGB1"),
    PLAIN(73, "kRSAdobe_Japan1_6"),
    PLAIN(74, "kRSJapanese"),
    PLAIN(75, "kRSKangXi"),
    PLAIN(76, "kRSKanWa"),
    PLAIN(77, "kRSKorean"),
    {78, "kRSUnicode", "Informative", "Radical-Stroke Counts", "space",
     "[1-9][0-9]{0,2}\\'?\\.-?[0-9]{1,2}",
     "One or more standard radical/stroke counts for this character in the form radical.additional strokes"},
    PLAIN(79, "kSBGY"),
    PLAIN(80, "kSemanticVariant"),
    PLAIN(81, "kSimplifiedVariant"),
    PLAIN(82, "kSpecializedSemanticVariant"),
    PLAIN(83, "kTaiwanTelegraph"),
    PLAIN(84, "kTang"),
    PLAIN(85, "kTotalStrokes"),
    PLAIN(86, "kTraditionalVariant"),
    PLAIN(87, "kVietnamese"),
    PLAIN(88, "kXerox"),
    PLAIN(89, "kXHC1983"),
    PLAIN(90, "kZVariant"),
};
#undef PLAIN
#undef IRG

// Searches row by row because the table is not in id order. Id 0 finds the UnknownKeyword row, so
// a non-null result alone does not prove a real keyword.
const KeywordRow *rowOf(int16_t id)
{
    for (const KeywordRow &row : kKeywords)
        if (row.id == id)
            return &row;
    return nullptr;
}

// The source need not be terminated. No terminator is written here either: the copy is a string
// because zovmalloc is relied on to return zeroed memory, of which the last byte stays untouched.
// The length test keeps the cast to int from overflowing.
char *copyText(const char *text, size_t length)
{
    if (length + 1 > size_t(INT32_MAX))
        return nullptr;
    char *copy = static_cast<char *>(zovmalloc(int(length + 1)));
    if (copy && length)
        memcpy(copy, text, length);
    return copy;
}

char *copyText(const char *text)
{
    return copyText(text, strlen(text));
}

// Gives the first record of the code and needs no sorted database; later records with the same
// code go unseen.
const UnihanRecord *recordOf(const UnihanDatabase *db, int32_t code)
{
    for (int32_t r = 0; r < db->count; ++r)
        if (db->records[r].code == code)
            return &db->records[r];
    return nullptr;
}

// Frees what the first count records hold, but not the array itself. Builders that fail halfway
// pass the number of records begun, so pairCount must at every moment match the pairs that can be
// freed.
void freeRecords(UnihanRecord *records, int32_t count)
{
    for (int32_t r = 0; r < count; ++r) {
        for (int32_t p = 0; p < records[r].pairCount; ++p) {
            zovfree(&records[r].pairs[p].keyword);
            zovfree(&records[r].pairs[p].value);
        }
        zovfree(&records[r].pairs);
    }
}

// A cursor over big-endian bytes. u32 and u16 do not check the end themselves, so each read must
// be preceded by a take that covers it.
struct Reader {
    const uint8_t *p, *end;
    // Compares with the bytes left instead of moving p forward, so that a large n cannot carry the
    // pointer past the buffer.
    bool take(size_t n) const { return size_t(end - p) >= n; }
    uint32_t u32()
    {
        const uint32_t v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        p += 4;
        return v;
    }
    uint16_t u16()
    {
        const uint16_t v = uint16_t(p[0] << 8 | p[1]);
        p += 2;
        return v;
    }
};

// Highest byte first, to match Reader::u32: 0x55484442 goes out as 55 48 44 42.
void put32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

void put16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// The keyword is borrowed from the database, so a count must not outlive it.
struct TagCount {
    const char *keyword;
    int count;
};

// The distinct keywords (at most 200) with their counts, by name.
std::vector<TagCount> countTags(const UnihanDatabase *db)
{
    std::vector<TagCount> tags;
    for (int32_t r = 0; r < db->count; ++r) {
        for (int32_t p = 0; p < db->records[r].pairCount; ++p) {
            const char *k = db->records[r].pairs[p].keyword;
            // Keywords are compared as text, since each pair holds its own copy and equal keywords
            // have different pointers. Once 200 are held, a new keyword is passed over, while
            // those already listed go on counting.
            auto it = std::find_if(tags.begin(), tags.end(), [&](const TagCount &t) { return strcmp(t.keyword, k) == 0; });
            if (it != tags.end())
                ++it->count;
            else if (tags.size() < 200)
                tags.push_back({k, 1});
        }
    }
    // strcmp order is byte order: kIRGKangXi comes before kIRG_GSource, because 'K' is below '_'.
    std::sort(tags.begin(), tags.end(),
              [](const TagCount &a, const TagCount &b) { return strcmp(a.keyword, b.keyword) < 0; });
    return tags;
}

} // namespace

// The match is exact, case included. 0 stands for a null or unlisted keyword and is also the id of
// the UnknownKeyword row, so callers take 0 as "no id".
int unihan_keyword_id(const char *keyword)
{
    if (!keyword)
        return 0;
    for (const KeywordRow &row : kKeywords)
        if (strcmp(row.name, keyword) == 0)
            return row.id;
    return 0;
}

// The result points at a literal of the table and must not be freed.
const char *unihan_keyword_name(int16_t id)
{
    const KeywordRow *row = rowOf(id);
    return row ? row->name : nullptr;
}

// On an unknown id it returns 1 and leaves the outputs untouched. Otherwise all six pointers are
// written without a test, so none may be null; the strings belong to the table.
int unihan_keyword_info(int16_t id, const char **name, const char **status, const char **category,
                        const char **delimiter, const char **syntax, const char **description)
{
    const KeywordRow *row = rowOf(id);
    if (!row)
        return 1;
    *name = row->name;
    *status = row->status;
    *category = row->category;
    *delimiter = row->delimiter;
    *syntax = row->syntax;
    *description = row->description;
    return 0;
}

// Reads the whole file, then checks each size against the bytes left before using it. Failures
// give null after releasing what was built; on success the caller owns the result and ends it with
// unihan_free. Records keep the order of the file, sorted or not.
UnihanDatabase *readbinary(const char *path)
{
    char *buffer = nullptr;
    long size = 0;
    int status = 0;
    readwholefile(path, &buffer, &size, &status);
    if (status != 0 || !buffer || size < 0) {
        printf("<readbinary> Error: cannot read from file: %s\n", path ? path : "");
        free(buffer);
        return nullptr;
    }
    Reader in{reinterpret_cast<const uint8_t *>(buffer), reinterpret_cast<const uint8_t *>(buffer) + size};
    // The argument done tells how many records have contents to free. A failing record is counted
    // in (r + 1) only after its pairs array exists; before that, r leaves it out.
    auto fail = [&](UnihanRecord *records, int32_t done) -> UnihanDatabase * {
        if (records) {
            freeRecords(records, done);
            zovfree(&records);
        }
        free(buffer);
        return nullptr;
    };
    // Magic, version and record count, four bytes each.
    if (!in.take(12)) {
        printf("<readbinary> Error: file too short for its header: %s\n", path);
        return fail(nullptr, 0);
    }
    const uint32_t magic = in.u32();
    if (magic != kMagic) {
        printf("Error: bad magic number %x expected %x in: %s\n", magic, kMagic, path);
        return fail(nullptr, 0);
    }
    const uint32_t version = in.u32();
    if (version != kVersion) {
        printf("Error: bad version number %d , %d expected: %s\n", int(version), int(kVersion), path);
        return fail(nullptr, 0);
    }
    const uint32_t count = in.u32();
    // A record takes at least six bytes: a count past what the file holds
    // is refused before anything is allocated for it.
    if (count > size_t(in.end - in.p) / 6) {
        printf("<readbinary> Error: %u records do not fit in: %s\n", count, path);
        return fail(nullptr, 0);
    }
    UnihanRecord *records = nullptr;
    if (count > 0) {
        // Zeroed memory is relied on: the loop below counts rec.pairCount up without setting it
        // first, and leaves rec.pairs alone when a record has no pairs.
        records = static_cast<UnihanRecord *>(zovmalloc(int(sizeof(UnihanRecord) * count)));
        if (!records)
            return fail(nullptr, 0);
    }
    for (uint32_t r = 0; r < count; ++r) {
        if (!in.take(6)) {
            printf("<readbinary> Error: file ends inside a record: %s\n", path);
            return fail(records, int32_t(r));
        }
        UnihanRecord &rec = records[r];
        rec.code = int32_t(in.u32());
        const uint16_t pairs = in.u16();
        // A pair takes at least four bytes, its id and its length. With 11 bytes left, 11 / 4 = 2,
        // so a record claiming 3 pairs is refused before memory is taken for them.
        if (pairs > size_t(in.end - in.p) / 4) {
            printf("<readbinary> Error: file ends inside a record: %s\n", path);
            return fail(records, int32_t(r));
        }
        if (pairs > 0) {
            rec.pairs = static_cast<UnihanPair *>(zovmalloc(int(sizeof(UnihanPair) * pairs)));
            if (!rec.pairs)
                return fail(records, int32_t(r));
        }
        for (uint16_t k = 0; k < pairs; ++k) {
            if (!in.take(4)) {
                printf("<readbinary> Error: file ends inside a record: %s\n", path);
                return fail(records, int32_t(r) + 1);
            }
            // Stored ids from 0x8000 up turn negative here, match no row and end the reading.
            const int16_t id = int16_t(in.u16());
            const uint16_t length = in.u16();
            const char *name = unihan_keyword_name(id);
            if (!name) {
                fputs("bad keyword, exiting.\n", stderr);
                return fail(records, int32_t(r) + 1);
            }
            if (!in.take(length)) {
                printf("<readbinary> Error: file ends inside a record: %s\n", path);
                return fail(records, int32_t(r) + 1);
            }
            UnihanPair &pair = rec.pairs[k];
            pair.keyword = copyText(name);
            // Values lie in the file with a length and no terminator; the copy adds one.
            pair.value = copyText(reinterpret_cast<const char *>(in.p), length);
            in.p += length;
            // Counted before the copies are tested, so that when one of them fails, freeRecords
            // still reaches the other.
            ++rec.pairCount;
            if (!pair.keyword || !pair.value)
                return fail(records, int32_t(r) + 1);
        }
    }
    auto *db = static_cast<UnihanDatabase *>(zovmalloc(sizeof(UnihanDatabase)));
    if (!db)
        return fail(records, int32_t(count));
    db->count = int32_t(count);
    db->records = records;
    free(buffer);
    return db;
}

namespace {

// A line waiting to be sorted. The value points into the caller's text and is not terminated, so
// the text must stay in place until the records have copied it.
struct TextEntry {
    int32_t code;
    int16_t id;
    const char *value;
    size_t length;
};

// The code of "U+XXXX" (four to six hexadecimal digits, at most U+10FFFF),
// or -1.
int32_t parseCode(const char *p, size_t length)
{
    // The length includes "U+", which leaves four to six digits. Six digits reach at most
    // 0xFFFFFF, so the sum below cannot overflow before the final range test.
    if (length < 6 || length > 8 || p[0] != 'U' || p[1] != '+')
        return -1;
    int32_t code = 0;
    for (size_t i = 2; i < length; ++i) {
        const char c = p[i];
        const int digit = c >= '0' && c <= '9' ? c - '0'
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                               : -1;
        if (digit < 0)
            return -1;
        // "U+4E00" runs through 4, 78 and 1248 to 19968, which is 0x4E00.
        code = code * 16 + digit;
    }
    return code <= 0x10FFFF ? code : -1;
}

} // namespace

// Works in two passes: the lines of all texts become entries, then the sorted entries become
// records with copies of their strings. One malformed line rejects the whole input, whereas a
// keyword without an id is only counted in *skipped. No texts, or none with usable lines, give an
// empty database and not null.
UnihanDatabase *unihan_from_text(const char *const *texts, const size_t *lengths, int count, int32_t *skipped)
{
    if (skipped)
        *skipped = 0;
    if (count < 0 || (count > 0 && (!texts || !lengths))) {
        puts("<unihan_from_text> got null pointer for texts!");
        return nullptr;
    }
    std::vector<TextEntry> entries;
    // The consortium's files use a few dozen keywords over a million lines:
    // each is looked up in the table once.
    std::vector<std::pair<std::string, int16_t>> known;
    for (int t = 0; t < count; ++t) {
        const char *p = texts[t];
        const char *end = p + lengths[t];
        for (long line = 1; p < end; ++line) {
            // The texts are bounded by length, not by a terminator, and the last line may lack its
            // newline.
            const char *eol = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
            if (!eol)
                eol = end;
            const char *stop = eol > p && eol[-1] == '\r' ? eol - 1 : eol;
            const char *start = p;
            // p moves on before the line is examined, so the continue statements below cannot
            // repeat it. Blank and comment lines still count in the line number of error messages.
            p = eol < end ? eol + 1 : end;
            if (stop == start || *start == '#')
                continue;
            const size_t length = size_t(stop - start);
            const char *tab1 = static_cast<const char *>(memchr(start, '\t', length));
            // The value is all that follows the second tab, so it may be empty or hold further
            // tabs. An empty keyword (tab2 == tab1 + 1) is an error.
            const char *tab2 = tab1 ? static_cast<const char *>(memchr(tab1 + 1, '\t', size_t(stop - tab1 - 1)))
                                    : nullptr;
            const int32_t code = tab1 ? parseCode(start, size_t(tab1 - start)) : -1;
            if (code < 0 || !tab2 || tab2 == tab1 + 1) {
                printf("<unihan_from_text> Error: line %ld of text %d is not \"U+code<tab>keyword<tab>value\"\n",
                       line, t + 1);
                return nullptr;
            }
            const std::string keyword(tab1 + 1, tab2);
            auto it = std::find_if(known.begin(), known.end(), [&](const auto &k) { return k.first == keyword; });
            if (it == known.end()) {
                // Unlisted keywords are remembered too, with id 0, so that they are also looked up
                // just once.
                known.emplace_back(keyword, int16_t(unihan_keyword_id(keyword.c_str())));
                it = known.end() - 1;
            }
            if (it->second <= 0) {
                // Counts lines, not distinct keywords: one unlisted keyword on 500 lines adds 500.
                if (skipped)
                    ++*skipped;
                continue;
            }
            entries.push_back({code, it->second, tab2 + 1, size_t(stop - tab2 - 1)});
        }
    }
    // Brings together the lines of one code from different texts, so that each code gets a single
    // record. Being stable, the sort keeps a code's pairs in reading order. The records come out
    // ascending by code.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TextEntry &a, const TextEntry &b) { return a.code < b.code; });
    int32_t records = 0;
    // Counts the runs of equal codes: 3400, 3400, 3401 make 2 records.
    for (size_t i = 0; i < entries.size(); ++i)
        if (i == 0 || entries[i].code != entries[i - 1].code)
            ++records;
    // zovmalloc takes an int, so the byte size of the array must fit one.
    if (size_t(records) > size_t(INT32_MAX) / sizeof(UnihanRecord)) {
        puts("<unihan_from_text> Error: too many records");
        return nullptr;
    }
    auto *db = static_cast<UnihanDatabase *>(zovmalloc(sizeof(UnihanDatabase)));
    if (!db)
        return nullptr;
    // Starts at 0 and rises as each record is begun, so that fail can pass the half-built database
    // to unihan_free at any point.
    db->count = 0;
    db->records = records > 0 ? static_cast<UnihanRecord *>(zovmalloc(int(sizeof(UnihanRecord) * size_t(records))))
                              : nullptr;
    if (records > 0 && !db->records) {
        zovfree(&db);
        return nullptr;
    }
    auto fail = [&] {
        unihan_free(db);
        return nullptr;
    };
    // There is no step in the loop header because the inner loop over the pairs brings i up to j,
    // the start of the next code.
    for (size_t i = 0; i < entries.size();) {
        size_t j = i;
        while (j < entries.size() && entries[j].code == entries[i].code)
            ++j;
        // The binary form stores the number of pairs in 16 bits.
        if (j - i > 0xFFFF) {
            printf("Error: too many pairs for unicode %x\n", unsigned(entries[i].code));
            return fail();
        }
        UnihanRecord &rec = db->records[db->count++];
        rec.code = entries[i].code;
        // Set before the allocation: the record already counts in db->count, and if the allocation
        // fails, unihan_free must find no pairs in it.
        rec.pairCount = 0;
        rec.pairs = static_cast<UnihanPair *>(zovmalloc(int(sizeof(UnihanPair) * (j - i))));
        if (!rec.pairs)
            return fail();
        for (; i < j; ++i) {
            UnihanPair &pair = rec.pairs[rec.pairCount];
            pair.keyword = copyText(unihan_keyword_name(entries[i].id));
            pair.value = copyText(entries[i].value, entries[i].length);
            ++rec.pairCount;
            if (!pair.keyword || !pair.value)
                return fail();
        }
    }
    return db;
}

// 0 when all bytes were written, 1 for a null file or a short write.
int write_bytes(FILE *file, const void *bytes, size_t length)
{
    return !file || fwrite(bytes, 1, length, file) != length;
}

// Builds the whole image in memory first, so an error in the data leaves the file at path as it
// was. After the 12-byte header each record takes 6 bytes and each pair 4 plus its value without a
// terminator: one record with one value of 3 bytes makes 12 + 6 + 4 + 3 = 25.
int binarize(const UnihanDatabase *db, const char *path)
{
    if (!db) {
        puts("<binarize> got null pointer for unihan!");
        return 1;
    }
    std::vector<uint8_t> image;
    image.reserve(4096);
    put32(image, kMagic);
    put32(image, kVersion);
    put32(image, uint32_t(db->count));
    for (int32_t r = 0; r < db->count; ++r) {
        const UnihanRecord &rec = db->records[r];
        if (rec.pairCount > 0xFFFF) {
            printf("Error: too many pairs for unicode %x\n", unsigned(rec.code));
            return 1;
        }
        put32(image, uint32_t(rec.code));
        put16(image, uint16_t(rec.pairCount));
        for (int32_t p = 0; p < rec.pairCount; ++p) {
            const UnihanPair &pair = rec.pairs[p];
            const int id = unihan_keyword_id(pair.keyword);
            // Id 0 would not say which keyword was meant, so one unlisted keyword stops the whole
            // writing.
            if (id <= 0) {
                printf("Error: unknown keyword: %s\n", pair.keyword ? pair.keyword : "");
                return 1;
            }
            // A null value is written with length 0 and reads back as an empty string. Lengths
            // past 16 bits are refused, since the cast would cut them.
            const size_t length = pair.value ? strlen(pair.value) : 0;
            if (length > 0xFFFF) {
                printf("Error: value too long for keyword: %s\n", pair.keyword);
                return 1;
            }
            // Traces the pairs of the first record only.
            if (r == 0) {
                printf("writing short numerical value %d\n", id);
                printf("writing short len %d\n", int(length));
            }
            put16(image, uint16_t(id));
            put16(image, uint16_t(length));
            image.insert(image.end(), pair.value, pair.value + length);
            // The format's own bound on the image, kept so that a file
            // written here reads everywhere the format is read.
            if (image.size() > kImageLimit) {
                puts("<binarize> malloc failed!");
                return 1;
            }
        }
    }
    printf("Length of binarized buffer %d\n", int(image.size()));
    // Written beside the old database and put in its place only when whole.
    if (replace_file_with(path, reinterpret_cast<const char *>(image.data()), image.size()) != 0) {
        printf("Error: cannot write to file: %s\n", path ? path : "");
        return 1;
    }
    return 0;
}

// Writes lines that unihan_from_text can read again: it drops the carriage return, and the padding
// to five digits (4E00 becomes U+04E00) is within what parseCode takes. Unlike binarize, it
// empties an existing file at once and writes straight into it.
int print_unihan(const UnihanDatabase *db, const char *path)
{
    if (!db) {
        puts("<print_unihan> got null pointer for unihan!");
        return 1;
    }
    FILE *file = fopen(path, "w");
    if (!file) {
        printf("<print_unihan> cannot open output file %s\n", path);
        return 1;
    }
    // The text form ends its lines as text files of the format did.
    for (int32_t r = 0; r < db->count; ++r)
        for (int32_t p = 0; p < db->records[r].pairCount; ++p)
            fprintf(file, "U+%05X\t%s\t%s\r\n", unsigned(db->records[r].code), db->records[r].pairs[p].keyword,
                    db->records[r].pairs[p].value);
    fclose(file);
    return 0;
}

// Null means no database or no memory; a code that is not found gives an empty list. The list
// holds copies and outlives the database. The caller releases it in two steps, StringPairListFree
// for the contents and then zovfree for the list.
StringPairList *unihan_list(const UnihanDatabase *db, int32_t code)
{
    if (!db) {
        puts("<unihan_list> got null pointer for unihan!");
        return nullptr;
    }
    auto *list = static_cast<StringPairList *>(zovmalloc(sizeof(StringPairList)));
    if (!list)
        return nullptr;
    StringPairListInit(list);
    const UnihanRecord *rec = recordOf(db, code);
    if (!rec) {
        printf("Unicode not found: %x", unsigned(code));
        return list;
    }
    for (int32_t p = 0; p < rec->pairCount; ++p) {
        if (StringPairListAppend(list, rec->pairs[p].keyword, rec->pairs[p].value)) {
            StringPairListFree(list);
            zovfree(&list);
            return nullptr;
        }
    }
    return list;
}

// Goes from the inside out, since each level holds the pointers to the next. The caller's own
// pointer is not cleared and must not be used again.
void unihan_free(UnihanDatabase *db)
{
    if (!db) {
        puts("<unihan_list> got null pointer for unihan!");
        return;
    }
    freeRecords(db->records, db->count);
    zovfree(&db->records);
    zovfree(&db);
}

int unihan_irg_sources(const UnihanDatabase *db, int32_t code, int flags[8])
{
    static const char *const sources[8] = {"kIRG_GSource", "kIRG_HSource", "kIRG_JSource", "kIRG_KPSource",
                                           "kIRG_KSource", "kIRG_TSource", "kIRG_USource", "kIRG_VSource"};
    // Cleared before the checks, so the flags are all 0 when the function returns 1.
    for (int k = 0; k < 8; ++k)
        flags[k] = 0;
    if (!db) {
        puts("<unihan_list> got null pointer for unihan!");
        return 1;
    }
    const UnihanRecord *rec = recordOf(db, code);
    if (!rec) {
        printf("Unicode not found: %x", unsigned(code));
        return 1;
    }
    for (int32_t p = 0; p < rec->pairCount; ++p)
        for (int k = 0; k < 8; ++k)
            if (strcmp(rec->pairs[p].keyword, sources[k]) == 0)
                flags[k] = 1;
    return 0;
}

// Looks the code up twice, for the list and for the flags, so the message for a code that is not
// found appears twice. The result is that of the second lookup.
int unihan_lookup_print(const UnihanDatabase *db, int32_t code)
{
    puts("\n");
    puts("Looking up unicode in unihan.db...");
    if (StringPairList *list = unihan_list(db, code)) {
        StringPairListPrint(list);
        StringPairListFree(list);
        zovfree(&list);
    }
    int flags[8];
    const int status = unihan_irg_sources(db, code, flags);
    if (status == 0) {
        // Must stay in the order of sources in unihan_irg_sources, as the two share the index:
        // flag 3 is set by kIRG_KPSource and prints "North Korea".
        static const char *const places[8] = {"PRC/Singapore", "HongKong SAR", "Japan",   "North Korea",
                                              "South Korea",   "Taiwan",       "Unicode", "Vietnam"};
        puts("This unicode is used in: ");
        for (int k = 0; k < 8; ++k)
            if (flags[k])
                printf("    --- %s\n", places[k]);
    }
    return status;
}

// Moves the records with their pairs pointers, so values handed out earlier stay valid. Being
// stable, it leaves the first of several records with one code in front, and recordOf finds the
// same one as before.
void unihan_sort(UnihanDatabase *db)
{
    if (!db || db->count < 2)
        return;
    std::stable_sort(db->records, db->records + db->count,
                     [](const UnihanRecord &a, const UnihanRecord &b) { return a.code < b.code; });
}

// codes and strokes are filled in parallel and need room for capacity entries. Matches beyond that
// are dropped with the result still 0, so *count equal to capacity may mean there were more.
int list_unicode_with_radical(const UnihanDatabase *db, int radical, int32_t *codes, int32_t *strokes,
                              int capacity, int *count)
{
    *count = 0;
    if (!db) {
        puts("<list_unicode_with_radical> got null pointer for unihan!");
        return 1;
    }
    for (int32_t r = 0; r < db->count; ++r) {
        for (int32_t p = 0; p < db->records[r].pairCount; ++p) {
            const UnihanPair &pair = db->records[r].pairs[p];
            if (strcmp(pair.keyword, "kRSUnicode") != 0)
                continue;
            // A reading that stops after the radical is accepted and leaves extra unwritten, hence
            // the starting 0. Only the first count of a value is read: "9.5 10.4" gives radical 9
            // with 5 strokes.
            int rad = 0, extra = 0;
            // "%d.%d": a simplified-form radical's apostrophe stops the
            // reading before its strokes, which then count 0.
            if (sscanf(pair.value, "%d.%d", &rad, &extra) < 1 || rad != radical)
                continue;
            if (*count < capacity) {
                codes[*count] = db->records[r].code;
                strokes[*count] = extra;
                ++*count;
            }
        }
    }
    return 0;
}

// Prints each match, even those that no longer fit in codes. A code whose record has the keyword
// in two pairs is listed twice.
int list_unicode_with_tag(const UnihanDatabase *db, const char *keyword, int32_t *codes, int capacity,
                          int *count)
{
    *count = 0;
    if (!db) {
        puts("<list_unicode_with_tag> got null pointer for unihan!");
        return 1;
    }
    for (int32_t r = 0; r < db->count; ++r) {
        for (int32_t p = 0; p < db->records[r].pairCount; ++p) {
            const UnihanPair &pair = db->records[r].pairs[p];
            if (strcmp(pair.keyword, keyword) != 0)
                continue;
            printf("unicode 0x%x tag %s value %s\n", unsigned(db->records[r].code), pair.keyword, pair.value);
            if (*count < capacity)
                codes[(*count)++] = db->records[r].code;
        }
    }
    return 0;
}

// The value returned belongs to the database. Unlike recordOf, the search goes on to later records
// of the same code when the first lacks the keyword.
const char *list_unicode_tag_pair(const UnihanDatabase *db, int32_t code, const char *keyword)
{
    if (!db) {
        puts("<list_unicode_tag_pair> got null pointer for unihan!");
        return nullptr;
    }
    for (int32_t r = 0; r < db->count; ++r) {
        if (db->records[r].code != code)
            continue;
        for (int32_t p = 0; p < db->records[r].pairCount; ++p)
            if (strcmp(db->records[r].pairs[p].keyword, keyword) == 0)
                return db->records[r].pairs[p].value;
    }
    return nullptr;
}

void list_all_tags(const UnihanDatabase *db)
{
    if (!db) {
        puts("<list_all_tags> got null pointer for unihan!");
        return;
    }
    const std::vector<TagCount> tags = countTags(db);
    for (size_t k = 0; k < tags.size(); ++k)
        printf("tag #%d:  %s num_occurences %d\n", int(k), tags[k].keyword, tags[k].count);
}

// Both parts number the tags from 0 in the order of countTags, so the numbers agree between them.
void list_all_tags_deataild(const UnihanDatabase *db)
{
    if (!db) {
        puts("<list_all_tags_deataild> got null pointer for unihan!");
        return;
    }
    list_all_tags(db);
    const std::vector<TagCount> tags = countTags(db);
    for (size_t k = 0; k < tags.size(); ++k) {
        const int id = unihan_keyword_id(tags[k].keyword);
        // Id 0 is kept from rowOf, which would return the UnknownKeyword row; such a tag gets the
        // short line instead.
        const KeywordRow *row = id ? rowOf(int16_t(id)) : nullptr;
        if (!row) {
            printf("tag #%d:  %s\n", int(k), tags[k].keyword);
            continue;
        }
        printf("tag %d: %s (occurs %d times)\n", int(k), tags[k].keyword, tags[k].count);
        printf("        status           :%s\n", row->status);
        printf("        category         :%s\n", row->category);
        printf("        delimiter        :%s\n", row->delimiter);
        printf("        syntax           :%s\n", row->syntax);
        printf("        short_description:%s\n", row->description);
        printf("\n");
    }
}

// Must come before the first append, which passes pairs to realloc and reads count.
void StringPairListInit(StringPairList *list)
{
    if (!list)
        return;
    list->pairs = nullptr;
    list->count = 0;
}

// Stores copies, with an empty string in place of null. On failure it returns 1 and the list keeps
// its former entries.
int StringPairListAppend(StringPairList *list, const char *first, const char *second)
{
    if (!list || list->count >= INT32_MAX / int32_t(sizeof(StringPair)) - 1)
        return 1;
    char *a = copyText(first ? first : "");
    char *b = copyText(second ? second : "");
    auto *grown = static_cast<StringPair *>(realloc(list->pairs, sizeof(StringPair) * size_t(list->count + 1)));
    if (!a || !b || !grown) {
        zovfree(&a);
        zovfree(&b);
        // A successful realloc may have moved the array and freed the old one, so the new pointer
        // is kept even though the append fails; count stays as it was.
        if (grown)
            list->pairs = grown;
        return 1;
    }
    list->pairs = grown;
    list->pairs[list->count++] = {a, b};
    return 0;
}

// Frees the contents but not the list structure, which may be on the stack or the caller's to
// release.
void StringPairListFree(StringPairList *list)
{
    if (!list)
        return;
    for (int32_t k = 0; k < list->count; ++k) {
        zovfree(&list->pairs[k].first);
        zovfree(&list->pairs[k].second);
    }
    zovfree(&list->pairs);
    list->count = 0;
}

void StringPairListPrint(const StringPairList *list)
{
    if (!list)
        return;
    for (int32_t k = 0; k < list->count; ++k)
        printf("%s <-----> %s\n", list->pairs[k].first, list->pairs[k].second);
}

void StringListInit(StringList *list)
{
    if (!list)
        return;
    list->strings = nullptr;
    list->count = 0;
}

// Follows the same rules as StringPairListAppend, the kept array after a failed copy included.
int StringListAppend(StringList *list, const char *text)
{
    if (!list || list->count >= INT32_MAX / int32_t(sizeof(char *)) - 1)
        return 1;
    char *copy = copyText(text ? text : "");
    auto *grown = static_cast<char **>(realloc(list->strings, sizeof(char *) * size_t(list->count + 1)));
    if (!copy || !grown) {
        zovfree(&copy);
        if (grown)
            list->strings = grown;
        return 1;
    }
    list->strings = grown;
    list->strings[list->count++] = copy;
    return 0;
}

// The copy is the caller's to free and outlives the list. Null means an index out of range or no
// memory.
char *StringListItemCopy(const StringList *list, int n)
{
    if (!list || n < 0 || n >= list->count)
        return nullptr;
    return copyText(list->strings[n]);
}

void StringListFree(StringList *list)
{
    if (!list)
        return;
    for (int32_t k = 0; k < list->count; ++k)
        zovfree(&list->strings[k]);
    zovfree(&list->strings);
    list->count = 0;
}
