/*
 * Reads separated text into a table of lines and cells, edits and sorts it, and writes it back
 * through a temporary file that is renamed over the target. Each line owns its raw text and its
 * cell strings on the C heap; edits and output work on the cells, while the raw text stays as it
 * was read. The arrays grow through makeRoom, whose zeroed spare entries the other functions rely
 * on. The same growth scheme holds the code tag list, which read_code_tags fills from a
 * three-column table. Separate helpers read single lines, tokens and whole files.
 */
#include "readtable.h"

#include "outfileio.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// Works like fgets but turns CR, LF and CR LF into a single '\n'. Null comes back at end of file
// only when no character was read, so a last line without a line end is still delivered, without
// '\n'.
char *read_line(char *buffer, unsigned size, FILE *file)
{
    if (!buffer || size == 0 || !file)
        return nullptr;
    unsigned n = 0;
    while (n + 1 < size) {
        const int c = fgetc(file);
        if (c == EOF) {
            if (n == 0)
                return nullptr;
            buffer[n] = 0;
            return buffer;
        }
        if (c == '\r' || c == '\n') {
            buffer[n++] = '\n';
            buffer[n] = 0;
            if (c == '\r') {
                // One character of lookahead tells CR LF from a lone CR: an LF is swallowed,
                // anything else goes back to the stream as the start of the next line.
                const int next = fgetc(file);
                if (next != EOF && next != '\n' && ungetc(next, file) == EOF)
                    return nullptr;
            }
            return buffer;
        }
        buffer[n++] = char(c);
    }
    // The buffer is full before the line ended, and the next call continues in the same line. With
    // size 4, "abcdef" and its line end arrive as "abc", "def" and "\n".
    buffer[n] = 0;
    return buffer;
}

// Returns the length without the line end, so a blank line gives 0 and -1 means end of file or
// failure. Start with a null buffer and capacity 0, pass both again for the next line, and free
// the buffer at the end, also after -1.
long read_whole_line(char **buffer, size_t *capacity, FILE *file)
{
    if (!buffer || !capacity || !file)
        return -1;
    size_t length = 0;
    for (;;) {
        // Two bytes must be free, one for the next character and one for the terminator. From
        // nothing the buffer grows to 256, then 512, 1024 and so on.
        if (!*buffer || *capacity - length < 2) {
            const size_t grown = std::max<size_t>(*capacity * 2, 256);
            // When realloc fails the old block is still valid and stays with the caller, because
            // *buffer is replaced only afterwards.
            char *bigger = static_cast<char *>(realloc(*buffer, grown));
            if (!bigger)
                return -1;
            *buffer = bigger;
            *capacity = grown;
        }
        const int c = fgetc(file);
        if (c == EOF) {
            (*buffer)[length] = 0;
            return length > 0 ? long(length) : -1;
        }
        if (c == '\r' || c == '\n') {
            (*buffer)[length] = 0;
            if (c == '\r') {
                const int next = fgetc(file);
                if (next != EOF && next != '\n' && ungetc(next, file) == EOF)
                    return -1;
            }
            return long(length);
        }
        (*buffer)[length++] = char(c);
    }
}

namespace {

const char noMemory[] = "cannot allocate memory for table struct\n";

// Grows a cleared array by step entries when it is full.
template <class T> bool makeRoom(T *&items, int &capacity, int count, int step)
{
    if (count < capacity)
        return true;
    // The result goes to a local first, so on failure the array and its capacity are unchanged. On
    // success the block may have moved, and pointers to its elements from before the call are no
    // longer valid.
    auto *grown = static_cast<T *>(realloc(items, sizeof(T) * size_t(capacity + step)));
    if (!grown)
        return false;
    // Callers take the next entry without initialising it and count on null pointers and zero
    // counts in it.
    memset(grown + capacity, 0, sizeof(T) * size_t(step));
    items = grown;
    capacity += step;
    return true;
}

bool appendCell(TextLine &line, const char *text, size_t length, char separator)
{
    if (!makeRoom(line.cells, line.capacity, line.count, 10))
        return false;
    char *copy = static_cast<char *>(malloc(length + 1));
    if (!copy)
        return false;
    memcpy(copy, text, length);
    copy[length] = 0;
    // The count goes up only once the copy exists, so a failed append leaves the line's cells as
    // they were.
    line.cells[line.count++] = {copy, separator};
    return true;
}

// Each separator closes a cell, even an empty one, and is stored with it. "a,,b" gives "a", "" and
// "b", the last with separator 0.
bool splitLine(TextLine &line, const char *text, const char *separators)
{
    const char *start = text;
    for (const char *p = text; *p; ++p) {
        if (!strchr(separators, *p))
            continue;
        if (!appendCell(line, start, size_t(p - start), *p))
            return false;
        start = p + 1;
    }
    // Text after the last separator becomes a cell only if there is some, so "a,b," has two cells
    // and a blank line has none.
    return !*start || appendCell(line, start, strlen(start), 0);
}

int readInto(TextTable *table, FILE *in, const char *comment, const char *separators)
{
    char *buffer = nullptr;
    size_t capacity = 0;
    long length;
    int rc = 0;
    while ((length = read_whole_line(&buffer, &capacity, in)) >= 0) {
        // The line is cut at the first occurrence of the marker but still stored when nothing
        // remains, so table indices keep matching the lines of the input.
        if (comment && *comment) {
            if (char *mark = strstr(buffer, comment))
                *mark = 0;
        }
        if (!makeRoom(table->lines, table->capacity, table->count, 100)) {
            rc = 1;
            break;
        }
        // The line is counted before it is filled, so after a failure below free_table still finds
        // and releases its parts.
        TextLine &line = table->lines[table->count++];
        line.line = strdup(buffer);
        if (!line.line || !splitLine(line, buffer, separators)) {
            rc = 1;
            break;
        }
    }
    // read_whole_line reports the end and a failure alike with -1; only the end-of-file flag of
    // the stream shows that the input was read to its end.
    if (rc == 0 && length < 0 && !feof(in))
        rc = 1;
    if (rc)
        fputs(noMemory, stderr);
    free(buffer);
    return rc;
}

// After a failure *table may hold a partly filled table, so the caller has to pass it to
// free_table in either case. The path "-" means standard input, which is left open.
int readTable(TextTable **table, const char *path, const char *comment, const char *separators)
{
    if (!table || !path)
        return 1;
    *table = nullptr;
    const bool standardInput = strcmp(path, "-") == 0;
    FILE *in = standardInput ? stdin : outfile_open(path, "r");
    if (!in) {
        fprintf(stderr, "cannot open input file %s\n", path);
        return 1;
    }
    *table = static_cast<TextTable *>(calloc(1, sizeof(TextTable)));
    int rc = 1;
    if (!*table)
        fputs(noMemory, stderr);
    else
        rc = readInto(*table, in, comment, separators ? separators : "");
    if (!standardInput)
        outfile_close(in);
    return rc;
}

bool isLine(const TextTable *table, int line)
{
    return table && line >= 0 && line < table->count;
}

// Builds the text from the cells and their separators, so a changed raw line has no effect. Each
// line gets a '\n', also the last one, whatever line end the input had.
std::string tableText(const TextTable *table)
{
    std::string text;
    for (int i = 0; table && i < table->count; ++i) {
        const TextLine &line = table->lines[i];
        for (int j = 0; j < line.count; ++j) {
            text += line.cells[j].text ? line.cells[j].text : "";
            if (line.cells[j].separator)
                text += line.cells[j].separator;
        }
        text += '\n';
    }
    return text;
}

} // namespace

int replace_file_with(const char *path, const char *data, size_t length)
{
    if (!path || (!data && length))
        return 1;
    // The 64 extra bytes leave room for the suffix that outfile_create_beside appends.
    std::string temp(strlen(path) + 64, '\0');
    FILE *out = outfile_create_beside(path, temp.data(), temp.size());
    if (!out)
        return 1;
    const bool written = outfile_write(data, 1, length, out) == length && outfile_flush(out) == 0;
    // The close is tested first so that the stream is closed even after a failed write. The rename
    // runs only when write, flush and close all succeeded; until then the target is untouched, and
    // on failure the temporary file is removed.
    if (outfile_close(out) != 0 || !written || outfile_rename(temp.c_str(), path) != 0) {
        outfile_remove(temp.c_str());
        return 1;
    }
    return 0;
}

int readtable(TextTable **table, const char *path, const char *separators)
{
    return readTable(table, path, nullptr, separators);
}

int readtable_with_comments(TextTable **table, const char *path, const char *comment, const char *separators)
{
    return readTable(table, path, comment, separators);
}

// Releases the contents of a line but keeps its slot in the table, zeroed. The line count does not
// change, and freeing the same line again does nothing.
void freezeile(TextTable *table, int line)
{
    if (!isLine(table, line)) {
        fprintf(stderr, "freezeile no such line %d\n", line);
        return;
    }
    TextLine &l = table->lines[line];
    for (int j = 0; j < l.count; ++j)
        free(l.cells[j].text);
    free(l.cells);
    free(l.line);
    l = TextLine{};
}

void free_table(TextTable **table)
{
    if (!table || !*table)
        return;
    for (int i = 0; i < (*table)->count; ++i)
        freezeile(*table, i);
    free((*table)->lines);
    free(*table);
    *table = nullptr;
}

int delete_line(TextTable *table, int line)
{
    if (line < 0) {
        printf("<delete_line> cannot delete negative lines.");
        return 1;
    }
    if (!isLine(table, line)) {
        printf("<delete_line> no such line %d\n", line);
        return 1;
    }
    freezeile(table, line);
    memmove(table->lines + line, table->lines + line + 1, sizeof(TextLine) * size_t(table->count - line - 1));
    // After the move the last slot still holds the same pointers as the one before it. Clearing it
    // prevents a double free and restores the zeroed spare entry that makeRoom's callers expect.
    table->lines[--table->count] = TextLine{};
    return 0;
}

int insert_line(TextTable *table, int line)
{
    if (line < 0) {
        printf("<insert_line> cannot insert negative lines.");
        return 1;
    }
    // A line equal to the count is accepted and appends at the end.
    if (!table || line > table->count) {
        printf("<insert_line> cannot create gaps when inserting lines");
        return 1;
    }
    if (!makeRoom(table->lines, table->capacity, table->count, 100)) {
        fputs(noMemory, stderr);
        return 1;
    }
    memmove(table->lines + line + 1, table->lines + line, sizeof(TextLine) * size_t(table->count - line));
    // The old pointers now belong to the slot behind, so this one must be reset. The new line has
    // no cells and a null raw text.
    table->lines[line] = TextLine{};
    ++table->count;
    return 0;
}

int insert_column(TextTable *table, int line, int column, const char *text, char separator)
{
    if (line < 0) {
        printf("<insert_column> cannot insert into negative lines.");
        return 1;
    }
    if (!isLine(table, line)) {
        printf("<insert_column> no such line %d\n", line);
        return 1;
    }
    TextLine &l = table->lines[line];
    if (column < 0) {
        printf("<insert_column> cannot insert into negative columns.");
        return 1;
    }
    if (column < l.count) {
        printf("<insert_column> column exists already.");
        return 1;
    }
    // Together with the test before, this leaves only column == count, so a cell can be added at
    // the end of a line but not in the middle.
    if (column > l.count) {
        printf("<insert_column> cannot insert columns with leaks.");
        return 1;
    }
    const char *t = text ? text : "";
    // The separator of the previous cell is not touched. If it is 0, as for the last cell of a
    // line read from a file, the two texts are written without anything between them unless
    // set_default_separator has run.
    if (!appendCell(l, t, strlen(t), separator)) {
        fputs(noMemory, stderr);
        return 1;
    }
    return 0;
}

int write_table(const TextTable *table, const char *path)
{
    // A null table gives an empty text, so the target is then replaced by an empty file.
    const std::string text = tableText(table);
    if (replace_file_with(path, text.data(), text.size()) != 0) {
        fprintf(stderr, "cannot open input file %s\n", path ? path : "");
        return 1;
    }
    return 0;
}

void write_table(const TextTable *table, const char *path, int *result)
{
    const int rc = write_table(table, path);
    if (result)
        *result = rc;
}

void print_table(const TextTable *table)
{
    fputs(tableText(table).c_str(), stdout);
}

// Fills in a separator wherever a cell has none, which includes the last cell of a line; the
// written lines then end with that separator.
void set_default_separator(TextTable *table, char separator)
{
    for (int i = 0; table && i < table->count; ++i)
        for (int j = 0; j < table->lines[i].count; ++j)
            if (!table->lines[i].cells[j].separator)
                table->lines[i].cells[j].separator = separator;
}

// Strips spaces at both ends of each cell in place; tabs and the raw text of the line stay. For "
// ab " start is 2 and end 4, so two characters move to the front.
void delleading(TextTable *table)
{
    for (int i = 0; table && i < table->count; ++i) {
        for (int j = 0; j < table->lines[i].count; ++j) {
            char *text = table->lines[i].cells[j].text;
            if (!text)
                continue;
            size_t start = 0;
            while (text[start] == ' ')
                ++start;
            size_t end = strlen(text);
            // The bound at start stops the scan in a cell of spaces only, which becomes an empty
            // string.
            while (end > start && text[end - 1] == ' ')
                --end;
            memmove(text, text + start, end - start);
            text[end - start] = 0;
        }
    }
}

void check_blanks(const TextTable *table)
{
    // The message counts lines and cells from 1, while the editing functions take indices from 0.
    for (int i = 0; table && i < table->count; ++i)
        for (int j = 0; j < table->lines[i].count; ++j)
            if (const char *text = table->lines[i].cells[j].text; text && strchr(text, ' '))
                printf("blanks in %s, zeile %d spalte %d\n", text, i + 1, j + 1);
}

namespace {

// A leading x selects hexadecimal, so "x1F" is 31 and "12" is 12. Text that does not start with a
// number gives 0.
long cellNumber(const char *text)
{
    if (*text == 'x' || *text == 'X')
        return strtol(text + 1, nullptr, 16);
    return strtol(text, nullptr, 10);
}

} // namespace

// A positive direction sorts ascending, a negative one descending, and 0 makes all lines equal.
// Whole line records change places, so raw text and cells stay together. Lines that compare equal
// may end up in a different order than before.
int sort_table(TextTable *table, int column, int textual, int direction)
{
    if (!table || (!table->lines && table->count > 0))
        return 1;
    // The column is a parameter of the comparison, not static state, so
    // sorts need not take turns.
    auto cell = [column](const TextLine &line) -> const char * {
        // A line without this column takes part as an empty text, which is 0 in a numeric sort.
        if (column < 0 || column >= line.count || !line.cells[column].text)
            return "";
        return line.cells[column].text;
    };
    std::sort(table->lines, table->lines + table->count, [&](const TextLine &a, const TextLine &b) {
        int order;
        if (textual) {
            order = strcmp(cell(a), cell(b));
        } else {
            const long x = cellNumber(cell(a)), y = cellNumber(cell(b));
            order = x < y ? -1 : x > y ? 1 : 0;
        }
        // For x = 1 and y = 2 order is -1: direction 1 gives -1 and a goes first, direction -1
        // gives 1 and it does not.
        return order * direction < 0;
    });
    return 0;
}

// Returns a heap copy that the caller frees, and moves *position past the separator. "a,,b" yields
// "a", "" and "b"; "a," yields only "a", in line with splitLine. Null means the end or a failed
// allocation, and in the second case *position has not moved.
char *next_token(const char **position, const char *separators, char *separator)
{
    if (!position || !*position)
        return nullptr;
    const char *text = *position;
    const size_t length = strcspn(text, separators ? separators : "");
    if (length == 0 && !text[0])
        return nullptr;
    char *copy = static_cast<char *>(malloc(length + 1));
    if (!copy)
        return nullptr;
    memcpy(copy, text, length);
    copy[length] = 0;
    // For the last token this stores the terminating NUL, which tells the caller that no separator
    // followed.
    if (separator)
        *separator = text[length];
    *position = text[length] ? text + length + 1 : text + length;
    return copy;
}

// On success the caller owns *buffer and frees it; an empty file also gives a non-null buffer,
// with size 0. The status is 1 for a failed open, 2 for the size, 3 for memory and 9 for a read
// error, and in these cases *buffer stays null.
void readwholefile(const char *path, char **buffer, long *size, int *status)
{
    if (!buffer || !size || !status)
        return;
    *buffer = nullptr;
    *size = 0;
    const int fd = path ? outfile_raw_open(path) : -1;
    if (fd < 0) {
        fprintf(stderr, ">>> ERROR: Cannot open %s\n", path ? path : "");
        *status = 1;
        return;
    }
    const int64_t bytes = outfile_raw_size(fd);
    // The upper limit also keeps the offsets within int for the message of the read loop.
    if (bytes < 0 || bytes > INT64_C(0x7fffff00)) {
        fprintf(stderr, ">>> ERROR: Cannot stat %s\n", path);
        outfile_raw_close(fd);
        *status = 2;
        return;
    }
    // The slack is zero so that text readers find a terminator behind the data.
    char *data = static_cast<char *>(calloc(size_t(bytes) + 100, 1));
    if (!data) {
        fprintf(stderr, ">>> ERROR: Cannot malloc for %s\n", path);
        outfile_raw_close(fd);
        *status = 3;
        return;
    }
    int64_t offset = 0;
    // A file of 10000 bytes is read in pieces of 4096, 4096 and 1808.
    while (offset < bytes) {
        const size_t request = size_t(std::min<int64_t>(bytes - offset, 4096));
        const int64_t got = outfile_raw_read(fd, data + offset, request);
        // Getting 0 here means that the file ended before the size found above, so it counts as an
        // error like -1.
        if (got <= 0) {
            fprintf(stderr, ">>> ERROR: read error on key file\n");
            fprintf(stderr, ">>> INFO: offset = %d, remain = %d,readsize = %d\n", int(offset), int(bytes - offset),
                    int(request));
            free(data);
            outfile_raw_close(fd);
            *status = 9;
            return;
        }
        offset += got;
    }
    outfile_raw_close(fd);
    *buffer = data;
    *size = long(bytes);
    *status = 0;
}

// Keeps one entry per code with its tags below it, both found by linear search. Tag and value are
// copied, a null value as an empty string. The result 1 stands for a repeated tag as well as for
// lack of memory.
int add_code_tag(CodeTagList *list, uint32_t code, const char *tag, const char *value)
{
    if (!list || !tag)
        return 1;
    CodeTagEntry *entry = nullptr;
    for (int i = 0; i < list->count && !entry; ++i)
        if (list->entries[i].code == code)
            entry = &list->entries[i];
    if (entry) {
        for (int i = 0; i < entry->count; ++i)
            if (strcmp(entry->tags[i].tag, tag) == 0) {
                printf("Tag already exists !!!!!!");
                return 1;
            }
    } else {
        // Growing may move the entries, so a pointer to one must not be kept across a call that
        // adds a new code.
        if (!makeRoom(list->entries, list->capacity, list->count, 100))
            return 1;
        // The new entry is zeroed, so its tag array starts empty. If adding the tag fails below,
        // it stays in the list without tags, which free_code_tags can handle.
        entry = &list->entries[list->count++];
        entry->code = code;
    }
    if (!makeRoom(entry->tags, entry->capacity, entry->count, 10))
        return 1;
    CodeTag pair{strdup(tag), strdup(value ? value : "")};
    if (!pair.tag || !pair.value) {
        // One of the two copies may have succeeded; free ignores the null one.
        free(pair.tag);
        free(pair.value);
        return 1;
    }
    entry->tags[entry->count++] = pair;
    return 0;
}

// Releases the contents but not the list structure itself, which is reset and can be filled again.
void free_code_tags(CodeTagList *list)
{
    if (!list)
        return;
    for (int i = 0; i < list->count; ++i) {
        for (int j = 0; j < list->entries[i].count; ++j) {
            free(list->entries[i].tags[j].tag);
            free(list->entries[i].tags[j].value);
        }
        free(list->entries[i].tags);
    }
    free(list->entries);
    *list = CodeTagList{};
}

// Each line must hold a code such as U+0041, a tag and a value, separated by tabs. The first
// malformed line ends the read with 1, and pairs added before it stay in the list, which the
// caller still has to free.
int read_code_tags(const char *path, CodeTagList *list)
{
    printf("Processing %s....\n", path ? path : "");
    printf("readtable");
    TextTable *table = nullptr;
    const int read = readtable(&table, path, "\t");
    printf("readtable done, del leading");
    if (read != 0 || !list) {
        fprintf(stderr, "Error during read %s.txt.\n", path ? path : "");
        // readtable may leave a partly filled table behind when it fails.
        free_table(&table);
        return 1;
    }
    delleading(table);
    printf("delleading done, inserting...");
    int rc = 0;
    for (int i = 0; i < table->count && rc == 0; ++i) {
        const TextLine &line = table->lines[i];
        // The count is tested first because a blank line has no cell array to look into.
        if (line.count == 0 || line.cells[0].text[0] == '#')
            continue;
        const char *text = line.line ? line.line : "";
        // A line that ends right after the second tab has only two cells, since splitLine adds no
        // empty last cell, and is rejected here.
        if (line.count < 3) {
            fprintf(stderr, "Unexpected line with less than 3 cols %d: %s\n", i, text);
            rc = 1;
        } else if (line.count > 3) {
            fprintf(stderr, "Unexpected line with more than 3 cols %d: %s\n", i, text);
            rc = 1;
        } else if (strncmp(line.cells[0].text, "U+", 2) != 0) {
            fprintf(stderr, "Unexpected line starting without U+ %d: %s\n", i, text);
            rc = 1;
        } else {
            // The digits behind the prefix are hexadecimal, so "U+0041" gives 65.
            const auto code = uint32_t(strtoul(line.cells[0].text + 2, nullptr, 16));
            add_code_tag(list, code, line.cells[1].text, line.cells[2].text);
        }
    }
    if (rc == 0)
        printf("delleading done, inserting...");
    free_table(&table);
    return rc;
}
