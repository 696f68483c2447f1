/*
 * Builds an in-memory table of scripts, their languages and the code points those need, then
 * measures how much of it a font covers. LanguageTableBuild lets LanguageContentsAppend fill the
 * table through the add, append and importance functions, gives each entry a flag array, sorts,
 * and removes repeats. LanguageTableMark then sets flags and counts hits, and LanguageTableReport
 * reads them back; dump and write need only the codes. Marking relies on sorted codes and on flags
 * that line up with them, so entries have to be complete before the build sorts them.
 */
#include "languagetable.h"

#include "languagecontents.h"
#include "unicodenametable.h"
#include "utfconvert.h"
#include "zovalloc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Holds the caller's pointer, not a copy of the text.
const char *g_listingPath = "languages.utf8";

// The caller owns the copy and releases it with zovfree; null means memory ran out.
char *copyName(const char *name)
{
    const size_t length = std::strlen(name);
    auto *copy = static_cast<char *>(zovmalloc(int(length + 1)));
    if (copy)
        std::memcpy(copy, name, length + 1);
    return copy;
}

// Grows the entry's codes by n and copies them in; false, with the entry as
// it was, when the memory cannot be had.
bool appendCodes(LanguageEntry *entry, const int32_t *codes, int32_t n)
{
    // An empty append succeeds without touching the entry, so codes may stay null while count is
    // 0.
    if (n <= 0)
        return true;
    const long long total = (long long)entry->count + n;
    // The sum is taken in 64 bits so it cannot wrap. At most 0x1FFFFFFF codes of 4 bytes make
    // 2147483644 bytes, which still fits a signed 32-bit size, as the int cast for the flags in
    // LanguageTableBuild needs.
    if (total > 0x1FFFFFFF)
        return false;
    // The block may move here, so the codes passed in must not point into this entry's own array.
    auto *grown = static_cast<int32_t *>(zovrealloc(entry->codes, size_t(total) * sizeof(int32_t)));
    if (!grown)
        return false;
    entry->codes = grown;
    std::memcpy(entry->codes + entry->count, codes, size_t(n) * sizeof(int32_t));
    entry->count = int32_t(total);
    return true;
}

// Both ends are included: 0x41 to 0x5A adds 26 codes. The caller has to make sure that first is
// not above last.
bool appendRange(LanguageEntry *entry, int32_t first, int32_t last)
{
    const long long n = (long long)last - first + 1;
    if (n > 0x1FFFFFFF || (long long)entry->count + n > 0x1FFFFFFF)
        return false;
    auto *grown = static_cast<int32_t *>(zovrealloc(entry->codes, size_t(entry->count + n) * sizeof(int32_t)));
    if (!grown)
        return false;
    entry->codes = grown;
    // A 64-bit counter keeps first + i from overflowing when the range ends at the largest
    // int32_t.
    for (long long i = 0; i < n; ++i)
        entry->codes[entry->count + i] = int32_t(first + i);
    entry->count += int32_t(n);
    return true;
}

// Accepts only 0x21 to 0x7E: the space, control characters, DEL and bytes from 0x80 up count as
// bad.
bool badAscii(unsigned char c) { return c <= 0x20 || c >= 0x7F; }

// Binary search, so codes must be ascending. The index is stored only on a hit; with repeated
// values it is that of the first one. A count of 0 finds nothing, even with a null array.
bool findCode(const int32_t *codes, int32_t count, int32_t code, int32_t *at)
{
    const int32_t *end = codes + count;
    const int32_t *hit = std::lower_bound(codes, end, code);
    if (hit == end || *hit != code)
        return false;
    *at = int32_t(hit - codes);
    return true;
}

// Also runs on half-built entries, whose codes and flags may still be null.
void freeEntry(LanguageEntry &entry)
{
    zovfree(&entry.name);
    zovfree(&entry.codes);
    zovfree(&entry.flags);
}

// The listing's code-point writer: the code in strict UTF-8.
void writeCode(FILE *file, uint32_t code)
{
    uint8_t bytes[4];
    const uint32_t *source = &code;
    uint8_t *target = bytes;
    const int result = Utf32ToUtf8(&source, &code + 1, &target, bytes + 4, UtfStrict);
    if (result != UtfConversionOk)
        std::printf("BAD Conversion Result %d\n", result);
    // The converter moves target past what it wrote, so the difference is the length, from one to
    // four bytes for a valid code.
    std::fwrite(bytes, 1, size_t(target - bytes), file);
}

// The listing asks for CR LF line ends, whatever the platform's text mode.
void writeText(FILE *file, const char *text)
{
    for (const char *p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            std::fputs("\r\n", file);
            continue;
        }
        // The message does not stop the output: the byte is still written, as the code point of
        // the same value.
        if (c > 126)
            std::fprintf(stderr, "bad character %c to output in string %s\n", c, text);
        writeCode(file, c);
    }
}

} // namespace

// An entry name already in the script is not looked for, so adding it twice makes two entries. The
// returned pointer holds only until the next entry is added to the same script, which may move the
// array, or until the table is sorted or freed.
LanguageEntry *LanguageTableAddEntry(LanguageTable *table, const char *script, const char *entry)
{
    if (!table || !script || !entry)
        return nullptr;
    LanguageScript *found = nullptr;
    for (int32_t i = 0; i < table->count; ++i) {
        if (std::strcmp(table->scripts[i].name, script) == 0) {
            found = &table->scripts[i];
            break;
        }
    }
    if (!found) {
        // The name is copied before the array grows, so a failure of either leaves the table's
        // script count unchanged.
        char *name = copyName(script);
        if (!name)
            return nullptr;
        auto *grown = static_cast<LanguageScript *>(
            zovrealloc(table->scripts, size_t(table->count + 1) * sizeof(LanguageScript)));
        if (!grown) {
            zovfree(&name);
            return nullptr;
        }
        table->scripts = grown;
        found = &table->scripts[table->count++];
        *found = LanguageScript{name, 0, 0, nullptr};
    }
    // If this copy or the growth below fails, a script appended just above stays in the table
    // without the new entry.
    char *name = copyName(entry);
    if (!name)
        return nullptr;
    auto *grown = static_cast<LanguageEntry *>(
        zovrealloc(found->entries, size_t(found->count + 1) * sizeof(LanguageEntry)));
    if (!grown) {
        zovfree(&name);
        return nullptr;
    }
    found->entries = grown;
    LanguageEntry *added = &found->entries[found->count++];
    *added = LanguageEntry{name, 0, 0, nullptr, nullptr, 0};
    return added;
}

// The code is not checked against the Unicode range; LanguageTableMark handles values outside it
// separately.
int append_char(LanguageEntry *entry, int32_t code)
{
    if (!entry)
        return 1;
    return appendCodes(entry, &code, 1) ? 0 : 1;
}

int append_char_range(LanguageEntry *entry, int32_t first, int32_t last)
{
    if (!entry)
        return 1;
    if (first > last) {
        std::printf("<append_char_range> BAD RANGE from %x to %x\n", unsigned(first), unsigned(last));
        return 1;
    }
    return appendRange(entry, first, last) ? 0 : 1;
}

// Adds one code per character. An empty string succeeds and adds nothing.
int append_char_string(LanguageEntry *entry, const char *ascii)
{
    if (!entry || !ascii)
        return 1;
    const size_t length = std::strlen(ascii);
    // The whole string is checked before anything is added, so a bad character near the end leaves
    // no partial result.
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(ascii[i]);
        if (badAscii(c)) {
            std::printf("<append_char_range> BAD VALUE for ASCII character 0x%x \n", unsigned(c));
            return 1;
        }
    }
    if (length > 0x1FFFFFFF)
        return 1;
    int32_t codes[64];
    // Widens the bytes to codes in blocks of 64 on the stack: 150 characters go in as 64, 64 and
    // 22.
    for (size_t done = 0; done < length;) {
        const size_t n = std::min<size_t>(64, length - done);
        for (size_t i = 0; i < n; ++i)
            codes[i] = static_cast<unsigned char>(ascii[done + i]);
        // The count at this point already includes the earlier blocks, so taking done off it gives
        // the length before the call. If the third block fails on an entry that began with 10
        // codes, before is 138 and done is 128, which restores 10.
        const int32_t before = entry->count;
        if (!appendCodes(entry, codes, int32_t(n))) {
            // Nothing of the string counts: the entry goes back to its length.
            entry->count = before - int32_t(done);
            return 1;
        }
        done += n;
    }
    return 0;
}

// A null array is accepted only together with n equal to 0.
int append_char_array(LanguageEntry *entry, const int32_t *codes, int32_t n)
{
    if (!entry || (n > 0 && !codes) || n < 0)
        return 1;
    return appendCodes(entry, codes, n) ? 0 : 1;
}

// The script must already have been added. The new weight changes the order only at the next
// LanguageTableSort.
int LanguageTableSetImportance(LanguageTable *table, const char *script, int32_t importance)
{
    if (table && script) {
        for (int32_t i = 0; i < table->count; ++i) {
            if (std::strcmp(table->scripts[i].name, script) == 0) {
                table->scripts[i].importance = importance;
                return 0;
            }
        }
    }
    std::printf("Cannot set importance flag %d for script %s, script not found.\n", int(importance),
                script ? script : "");
    return 1;
}

// Sorts at three levels: codes within an entry, entries by name, scripts by importance. Flags are
// not moved along with the codes, so codes that are still unsorted must be sorted before any
// marking.
int LanguageTableSort(LanguageTable *table)
{
    if (!table)
        return 0;
    for (int32_t i = 0; i < table->count; ++i) {
        LanguageScript &script = table->scripts[i];
        for (int32_t j = 0; j < script.count; ++j) {
            LanguageEntry &entry = script.entries[j];
            if (entry.codes)
                std::sort(entry.codes, entry.codes + entry.count);
        }
        std::stable_sort(script.entries, script.entries + script.count,
                         [](const LanguageEntry &a, const LanguageEntry &b) { return std::strcmp(a.name, b.name) < 0; });
    }
    // Higher importance comes first and equal weights fall back to byte order of the names: B with
    // 5, A with 5 and C with 9 become C, A, B.
    std::stable_sort(table->scripts, table->scripts + table->count, [](const LanguageScript &a, const LanguageScript &b) {
        if (a.importance != b.importance)
            return a.importance > b.importance;
        return std::strcmp(a.name, b.name) < 0;
    });
    return 0;
}

// Only neighbouring repeats are dropped, so the codes must be sorted first. 41 41 42 becomes 41 42
// and count falls from 3 to 2, while flagCount stays 3 because the flag array keeps its size.
int LanguageTableUnique(LanguageTable *table)
{
    if (!table)
        return 0;
    for (int32_t i = 0; i < table->count; ++i) {
        LanguageScript &script = table->scripts[i];
        for (int32_t j = 0; j < script.count; ++j) {
            LanguageEntry &entry = script.entries[j];
            if (entry.codes)
                entry.count = int32_t(std::unique(entry.codes, entry.codes + entry.count) - entry.codes);
        }
    }
    return 0;
}

// Marks add up over several calls, since no flag is cleared here.
int LanguageTableMark(LanguageTable *table, const int32_t *codes, int32_t n)
{
    if (!table)
        return 1;
    if (!codes || n <= 0)
        return 0;
    // Each entry's codes are looked up in a bit set of the font's codes (and
    // the few outside Unicode in a sorted list): that marks the same flags
    // as looking every font code up in every entry, at a fraction of the cost.
    constexpr int32_t kCodeSpace = 0x110000;
    // One bit per code point takes 17408 words, or 139264 bytes. Code 0x41, which is 65, sits in
    // word 1 at bit 1.
    auto *bits = static_cast<uint64_t *>(std::calloc(kCodeSpace / 64, sizeof(uint64_t)));
    auto *others = static_cast<int32_t *>(std::malloc(size_t(n) * sizeof(int32_t)));
    if (bits && others) {
        int32_t otherCount = 0;
        for (int32_t c = 0; c < n; ++c) {
            const int32_t code = codes[c];
            if (code >= 0 && code < kCodeSpace)
                bits[code >> 6] |= uint64_t(1) << (code & 63);
            else
                others[otherCount++] = code;
        }
        std::sort(others, others + otherCount);
        for (int32_t i = 0; i < table->count; ++i) {
            LanguageScript &script = table->scripts[i];
            for (int32_t j = 0; j < script.count; ++j) {
                LanguageEntry &entry = script.entries[j];
                // An entry that has no flag array yet has flagCount 0 and is passed over.
                const int32_t count = std::min(entry.count, entry.flagCount);
                for (int32_t k = 0; k < count; ++k) {
                    const int32_t code = entry.codes[k];
                    int32_t at = 0;
                    const bool mapped = code >= 0 && code < kCodeSpace ? (bits[code >> 6] >> (code & 63)) & 1
                                                                       : findCode(others, otherCount, code, &at);
                    // Testing the flag first counts a code once however often the font lists it,
                    // so found cannot exceed the number of codes.
                    if (mapped && !entry.flags[k]) {
                        entry.flags[k] = 1;
                        ++entry.found;
                    }
                }
            }
        }
        std::free(bits);
        std::free(others);
        return 0;
    }
    // Without memory for the two lookup arrays, the same marks are made by a binary search for
    // each font code in each entry, which needs no allocation.
    std::free(bits);
    std::free(others);
    for (int32_t c = 0; c < n; ++c) {
        for (int32_t i = 0; i < table->count; ++i) {
            LanguageScript &script = table->scripts[i];
            for (int32_t j = 0; j < script.count; ++j) {
                LanguageEntry &entry = script.entries[j];
                int32_t at = 0;
                if (findCode(entry.codes, std::min(entry.count, entry.flagCount), codes[c], &at) && !entry.flags[at]) {
                    entry.flags[at] = 1;
                    ++entry.found;
                }
            }
        }
    }
    return 0;
}

// Names and inner arrays go before the arrays that hold their pointers, and the table itself goes
// last. It also accepts a table whose build stopped halfway.
void LanguageTableFree(LanguageTable **table)
{
    if (!table || !*table)
        return;
    LanguageTable *t = *table;
    for (int32_t i = 0; i < t->count; ++i) {
        LanguageScript &script = t->scripts[i];
        for (int32_t j = 0; j < script.count; ++j)
            freeEntry(script.entries[j]);
        zovfree(&script.entries);
        zovfree(&script.name);
    }
    zovfree(&t->scripts);
    zovfree(table);
}

LanguageTable *LanguageTableBuild()
{
    // The fields are not set here before they are read, so this depends on zovmalloc returning
    // zeroed memory, as do the flags below.
    auto *table = static_cast<LanguageTable *>(zovmalloc(int(sizeof(LanguageTable))));
    if (!table)
        return nullptr;
    if (LanguageContentsAppend(table) != 0) {
        LanguageTableFree(&table);
        return nullptr;
    }
    for (int32_t i = 0; i < table->count; ++i) {
        LanguageScript &script = table->scripts[i];
        for (int32_t j = 0; j < script.count; ++j) {
            LanguageEntry &entry = script.entries[j];
            // At least one element is requested, so an entry without codes also gets a real
            // pointer and null can only mean failure.
            entry.flags = static_cast<int32_t *>(zovmalloc(int(std::max<int32_t>(entry.count, 1) * sizeof(int32_t))));
            if (!entry.flags) {
                LanguageTableFree(&table);
                return nullptr;
            }
            entry.flagCount = entry.count;
        }
    }
    // Sorting has to come before removing repeats. The flags are all still 0 at this point, so
    // reordering the codes cannot mismatch them.
    LanguageTableSort(table);
    LanguageTableUnique(table);
    return table;
}

int LanguageTableDump(const LanguageTable *table)
{
    if (!table)
        return 0;
    for (int32_t i = 0; i < table->count; ++i) {
        const LanguageScript &script = table->scripts[i];
        std::printf("-------------------- Script: %s -----------------\n", script.name);
        for (int32_t j = 0; j < script.count; ++j) {
            const LanguageEntry &entry = script.entries[j];
            std::printf("    -------------------- Language: %s -----------------\n    ", entry.name);
            for (int32_t k = 0; k < entry.count; ++k) {
                std::printf("%04x ", unsigned(entry.codes[k]));
                if ((k + 1) % 10 == 0)
                    std::printf("\n    ");
            }
            std::printf("\n");
        }
    }
    return 0;
}

// The string must stay alive for as long as listings are written; null brings back the default
// name.
void LanguageTableSetListingPath(const char *path)
{
    g_listingPath = path ? path : "languages.utf8";
}

// Replaces an existing file. A null table leaves an empty file and still counts as success.
int LanguageTableWrite(const LanguageTable *table)
{
    // Binary mode keeps the C library from turning the explicit CR LF into CR CR LF on Windows.
    FILE *file = std::fopen(g_listingPath, "wb");
    if (!file)
        return 1;
    if (table) {
        char line[512];
        for (int32_t i = 0; i < table->count; ++i) {
            const LanguageScript &script = table->scripts[i];
            // A heading longer than 511 characters is cut off, which drops its line ends as well.
            std::snprintf(line, sizeof line, "-------- Script: %s \n\n", script.name);
            writeText(file, line);
            for (int32_t j = 0; j < script.count; ++j) {
                const LanguageEntry &entry = script.entries[j];
                std::snprintf(line, sizeof line, "---- Language: %s \n\n", entry.name);
                writeText(file, line);
                for (int32_t k = 0; k < entry.count; ++k) {
                    writeCode(file, uint32_t(entry.codes[k]));
                    std::fputc(' ', file);
                    if ((k + 1) % 30 == 0)
                        std::fputs("\r\n", file);
                }
                std::fputs("\r\n\r\n", file);
            }
        }
    }
    // The error state has to be read before closing, because the stream is gone afterwards.
    // Closing can fail too, when the last buffered bytes cannot be written, and its code takes
    // precedence.
    const bool failed = std::ferror(file) != 0;
    const int closed = std::fclose(file);
    return closed != 0 ? closed : (failed ? 1 : 0);
}

// Needs the flag arrays from LanguageTableBuild and shows the marks made so far.
int LanguageTableReport(const LanguageTable *table)
{
    if (!table)
        return 0;
    for (int32_t i = 0; i < table->count; ++i) {
        const LanguageScript &script = table->scripts[i];
        for (int32_t j = 0; j < script.count; ++j) {
            const LanguageEntry &entry = script.entries[j];
            // An entry without codes counts as fully covered, which also avoids dividing by zero.
            // Starting with 100.0 makes the division floating point: 45 of 50 gives 90.0.
            const double percentage = entry.count > 0 ? 100.0 * entry.found / entry.count : 100.0;
            std::printf("found %5d of %5d characters (percentage %5.1f) for script %s language %s\n", int(entry.found),
                        int(entry.count), percentage, script.name, entry.name);
            const int32_t missing = entry.count - entry.found;
            // Only short gaps are listed: 5 missing codes are printed one by one, while 21 or more
            // appear only in the summary line.
            if (missing > 0 && missing <= 20) {
                std::printf("    less or equal than 20 characters are missing - here is a listing of the missing Unicodes:\n");
                for (int32_t k = 0; k < entry.count; ++k) {
                    if (!entry.flags[k])
                        std::printf("    Unicode %04x is missing, %s\n", unsigned(entry.codes[k]),
                                    UnicodeCharName(entry.codes[k]));
                }
            }
        }
    }
    return 0;
}
