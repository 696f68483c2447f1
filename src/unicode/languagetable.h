#pragma once
// The language table: for each writing system ("script") the characters that
// each of its languages or character sets needs, and which of them a font
// maps. Plain records and functions; diagnostics go to standard output.
#include <cstdint>

struct LanguageEntry {
    char *name;
    int32_t count;     // codes
    int32_t found;     // codes marked as mapped
    int32_t *codes;    // ascending and distinct after building
    int32_t *flags;    // 1 for a marked code, parallel to codes
    int32_t flagCount; // elements of flags: count before repeats were removed
};

struct LanguageScript {
    char *name;
    int32_t importance; // sort weight, descending
    int32_t count;
    LanguageEntry *entries;
};

struct LanguageTable {
    int32_t count;
    LanguageScript *scripts;
};

// A new table of every script and entry, sorted and without repeated codes;
// null when memory ran out.
LanguageTable *LanguageTableBuild();
// The new empty entry of that name in the script of that name (appended when
// there is none); null when memory ran out.
LanguageEntry *LanguageTableAddEntry(LanguageTable *table, const char *script, const char *entry);

// Appenders: 0, or 1 when the input is bad (reported) or memory ran out; the
// entry is then as before the call.
int append_char(LanguageEntry *entry, int32_t code);
int append_char_range(LanguageEntry *entry, int32_t first, int32_t last);
int append_char_string(LanguageEntry *entry, const char *ascii);
int append_char_array(LanguageEntry *entry, const int32_t *codes, int32_t n);

int LanguageTableSetImportance(LanguageTable *table, const char *script, int32_t importance);
int LanguageTableSort(LanguageTable *table);
int LanguageTableUnique(LanguageTable *table);
// Marks the given codes in every entry; 1 for a null table.
int LanguageTableMark(LanguageTable *table, const int32_t *codes, int32_t n);
void LanguageTableFree(LanguageTable **table);

int LanguageTableDump(const LanguageTable *table);
// Writes "languages.utf8" in the current folder; non-zero when it cannot be
// created or written.
int LanguageTableWrite(const LanguageTable *table);
int LanguageTableReport(const LanguageTable *table);

// Test hook: the file LanguageTableWrite creates, "languages.utf8" unless set.
void LanguageTableSetListingPath(const char *path);
