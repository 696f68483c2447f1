#pragma once
// Line reading and separated text tables for the plain-text data files of the
// font library (element, stroke and character layout files, code lists).
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Reads one line into buffer: up to size - 1 characters or a line end (CR,
// LF or CR LF, stored as one "\n"). A line cut by the size or by the end of
// the file has no "\n". Null when the file ends before any character.
char *read_line(char *buffer, unsigned size, FILE *file);

// One whole line of any length into *buffer (grown as needed, owned by the
// caller, freed with free), without its line end. Returns the length, or -1
// at the end of the file or when the buffer cannot grow.
long read_whole_line(char **buffer, size_t *capacity, FILE *file);

struct TextCell {
    char *text;
    char separator; // the character that ended the cell, 0 at the line's end
};

struct TextLine {
    int capacity;
    int count;
    TextCell *cells;
    char *line; // the line as read, without its line end
};

struct TextTable {
    int capacity;
    int count;
    TextLine *lines;
};

// 0, or 1 when the file cannot be opened or memory runs out (*table then
// holds what was read and is freed with free_table). "-" is standard input.
int readtable(TextTable **table, const char *path, const char *separators);
// As readtable; every line is cut at the first comment marker (none: null).
int readtable_with_comments(TextTable **table, const char *path, const char *comment, const char *separators);
void free_table(TextTable **table);
void freezeile(TextTable *table, int line);
int delete_line(TextTable *table, int line);
int insert_line(TextTable *table, int line);
int insert_column(TextTable *table, int line, int column, const char *text, char separator = 0);
// 0, or 1 when the file cannot be written; a failed write leaves an old file
// of that path as it was.
int write_table(const TextTable *table, const char *path);
void write_table(const TextTable *table, const char *path, int *result);
void print_table(const TextTable *table);
void set_default_separator(TextTable *table, char separator);
void delleading(TextTable *table);
void check_blanks(const TextTable *table);
// Sorts the lines by one column: bytewise when textual, else as decimal or
// x-prefixed hexadecimal numbers; direction 1 ascending, -1 descending.
int sort_table(TextTable *table, int column, int textual, int direction);
// A new copy of the text up to the next separator (freed with free); null
// when the text is used up.
char *next_token(const char **position, const char *separators, char *separator);

// Writes data to a new file beside path and then puts it in path's place,
// so that a failure leaves an old file whole. 0, or 1.
int replace_file_with(const char *path, const char *data, size_t length);

// Loads a file whole: *buffer holds *size bytes and 100 zero bytes behind
// them (freed with free). Status 0, 1 cannot open, 2 cannot stat, 3 no
// memory, 9 read error.
void readwholefile(const char *path, char **buffer, long *size, int *status);

struct CodeTag {
    char *tag;
    char *value;
};

struct CodeTagEntry {
    uint32_t code;
    int count;
    int capacity;
    CodeTag *tags;
};

struct CodeTagList {
    int count;
    int capacity;
    CodeTagEntry *entries;
};

// Reads a tab-separated "U+" code list into list (appending). 0, or 1.
int read_code_tags(const char *path, CodeTagList *list);
// 0, or 1 when the code already has the tag or memory runs out.
int add_code_tag(CodeTagList *list, uint32_t code, const char *tag, const char *value);
void free_code_tags(CodeTagList *list);
