#pragma once
// The Unihan properties of CJK ideographs for a set of code points: the
// binary database "unihan.db" (format UHDB, big-endian), its text form and
// lookups. Each operation reports its own problems with a line on standard
// output and a result code.
#include <cstdint>
#include <cstdio>

struct UnihanPair {
    char *keyword;
    char *value;
};

struct UnihanRecord {
    int32_t code;
    int32_t pairCount;
    UnihanPair *pairs;
};

struct UnihanDatabase {
    int32_t count;
    UnihanRecord *records;
};

struct StringPair {
    char *first;
    char *second;
};

struct StringPairList {
    StringPair *pairs;
    int32_t count;
};

struct StringList {
    char **strings;
    int32_t count;
};

// The database of the file at path, or null: every count and length is
// checked against the file before it is read or allocated for.
UnihanDatabase *readbinary(const char *path);
// A database from Unihan text, as the consortium's Unihan_*.txt files and
// print_unihan write it: lines "U+XXXX<tab>keyword<tab>value"; blank lines
// and lines that begin with '#' are skipped, a CR before a line end dropped.
// The texts are pieces of one whole (the consortium spreads the properties
// of one code over several files): records come by ascending code, each
// with its pairs in the order read. Keywords the binary form has no id for
// are left out and counted in *skipped (which may be null). Null, with a
// message naming the piece and the line, when a line has another form.
UnihanDatabase *unihan_from_text(const char *const *texts, const size_t *lengths, int count, int32_t *skipped);
// 0 written, 1 failed.
int binarize(const UnihanDatabase *db, const char *path);
int print_unihan(const UnihanDatabase *db, const char *path);
// A new list (the caller frees its contents with StringPairListFree, then
// the record) of the first record with that code; empty when none has it.
StringPairList *unihan_list(const UnihanDatabase *db, int32_t code);
void unihan_free(UnihanDatabase *db);
// Flags G, H, J, KP, K, T, U, V of the code's IRG sources.
int unihan_irg_sources(const UnihanDatabase *db, int32_t code, int flags[8]);
int unihan_lookup_print(const UnihanDatabase *db, int32_t code);
void unihan_sort(UnihanDatabase *db);
int list_unicode_with_radical(const UnihanDatabase *db, int radical, int32_t *codes, int32_t *strokes,
                              int capacity, int *count);
int list_unicode_with_tag(const UnihanDatabase *db, const char *keyword, int32_t *codes, int capacity,
                          int *count);
const char *list_unicode_tag_pair(const UnihanDatabase *db, int32_t code, const char *keyword);
void list_all_tags(const UnihanDatabase *db);
void list_all_tags_deataild(const UnihanDatabase *db);

enum { kUnihanKeywords = 91 };
// 0 for a name not in the table.
int unihan_keyword_id(const char *keyword);
// Null when no row has the id.
const char *unihan_keyword_name(int16_t id);
int unihan_keyword_info(int16_t id, const char **name, const char **status, const char **category,
                        const char **delimiter, const char **syntax, const char **description);
int write_bytes(FILE *file, const void *bytes, size_t length);

void StringPairListInit(StringPairList *list);
int StringPairListAppend(StringPairList *list, const char *first, const char *second);
void StringPairListFree(StringPairList *list);
void StringPairListPrint(const StringPairList *list);
void StringListInit(StringList *list);
int StringListAppend(StringList *list, const char *text);
char *StringListItemCopy(const StringList *list, int n);
void StringListFree(StringList *list);
