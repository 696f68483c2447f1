/*
 * Reads a semicolon-separated character table from text into typed columns and answers lookups on
 * it. chatab_read gathers the lines, finds the table between its marker lines and fills one cell
 * array per header name; the column's id alone decides whether its cells are strings, 16-bit or
 * 32-bit numbers, so reading, lookup, dump and release must all agree on chatab_column_kind. Empty
 * cells carry a marker value that lookups skip in their results. Several columns may share an id,
 * and INDEX stands for the row number without having cells. A table must be initialised before its
 * first read, since reading first releases what the table holds.
 */
#include "chatable.h"

#include "outfileio.h"
#include "readtable.h"
#include "uclist.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The position of a name is its column id, and the numeric ids used below (26 to 29 in isMetric,
// the list in isEncodingId, the cases of chatab_column_kind) rely on this order. A new name
// inserted in the middle would shift them all.
const char *const columnNames[] = {
    "INDEX", "ZOVNum", "ZOVComp", "PSNum", "PSName", "QDNum", "ANNum", "HPNum", "IFNum", "CGNum",
    "ISONum", "UNINum", "CharClass", "StatClass", "KernClass", "JISNum", "JEFNum", "KUTENNum", "KenjiBangoNum",
    "GlyInd", "GBNum", "SJISNum", "PixSizeX", "PixSizeY", "GridX", "GridY", "YMin", "YMax", "LSB", "RSB", "MSGB",
    "MSB5", "MacGB", "MacB5", "ZOVVNum", "PCSJNum", "CID", "CIDFontNum", "TTFontNum", "KJNum", "KJISNum",
    "DKUTENNum", "UNINumUp", "ANNumLat1", "QDNumLat1", "ANNumLat2", "QDNumLat2", "ANNumGr", "QDNumGr", "ANNumTu",
    "QDNumTu", "ANNumCy", "QDNumCy", "ANNumHe", "QDNumHe", "ANNumBa", "QDNumRo", "ANNumSym", "QDNumSym",
    "ANNumKazahk", "QDNumKazahk", "ANNumUzbek", "QDNumUzbek", "GlyIndMAC", "SJISNumMAC", "QDNumMAC", "MACPSName",
    "QORVEL", "GdefClass", "UNKNOWN",
};
static_assert(sizeof columnNames / sizeof *columnNames == CHA_UNKNOWN + 1);

// Marks an empty metric cell. The other numeric columns use -1 for that, but a metric may really
// be -1.
constexpr int32_t noMetric = INT32_MIN; // 0x80000000

// Ids 26 to 29 are YMin, YMax, LSB and RSB, whose values may be negative.
bool isMetric(int32_t id)
{
    return id >= 26 && id <= 29;
}

int32_t idOfName(const std::string &name)
{
    // Starts at 1, so a file column headed INDEX gets CHA_UNKNOWN: id 0 is reserved for the row
    // number and must not own cells.
    for (int32_t id = 1; id < CHA_UNKNOWN; ++id)
        if (name == columnNames[id])
            return id;
    return CHA_UNKNOWN;
}

std::string trimmed(const char *begin, const char *end)
{
    // The cast is needed because isspace is undefined for negative char values, which bytes above
    // 127 can be.
    while (begin < end && isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && isspace(static_cast<unsigned char>(end[-1])))
        --end;
    return std::string(begin, end);
}

// The fields of a line; a final ";" adds no empty field.
std::vector<std::string> fieldsOf(const std::string &line)
{
    std::vector<std::string> fields;
    const char *start = line.c_str();
    const char *end = start + line.size();
    for (const char *p = start; p < end; ++p) {
        if (*p == ';') {
            fields.push_back(trimmed(start, p));
            start = p + 1;
        }
    }
    // For "A;B;" start equals end here and the result is two fields; for "A;B" the B is still
    // pending and is added now. An empty field in the middle, as in "A;;B", is kept, so later
    // fields stay under their columns.
    if (start < end)
        fields.push_back(trimmed(start, end));
    return fields;
}

// Decimal, or hexadecimal after a leading x; false without digits.
bool parseNumber(const std::string &field, int32_t *value)
{
    const char *text = field.c_str();
    int base = 10;
    if (*text == 'x' || *text == 'X') {
        ++text;
        base = 16;
    }
    // Tests the first character because strtoll would skip blanks, as in "x 12". A field such as
    // "FF" passes here but converts no digits in base 10, so the end == text test rejects it;
    // "xFF" gives 255. Text after the digits is ignored. On failure *value is left untouched.
    if (!isxdigit(static_cast<unsigned char>(*text)) && *text != '-' && *text != '+')
        return false;
    char *end = nullptr;
    const long long n = strtoll(text, &end, base);
    if (end == text)
        return false;
    *value = int32_t(uint32_t(static_cast<unsigned long long>(n)));
    return true;
}

// Tells a real value from an empty cell: text must be non-empty, numbers must not be negative, and
// a metric must differ from noMetric, so an LSB of -20 counts as a value.
bool holdsValue(const ChaColumn &column, int32_t row)
{
    switch (chatab_column_kind(column.id)) {
    case 0: {
        const char *text = static_cast<char **>(column.cells)[row];
        return text && *text;
    }
    case 1:
        return static_cast<int16_t *>(column.cells)[row] >= 0;
    default: {
        const int32_t v = static_cast<int32_t *>(column.cells)[row];
        return isMetric(column.id) ? v != noMetric : v >= 0;
    }
    }
}

// Fills the member of ChaValue that fits the column's kind; the caller must read that same member.
// Text is borrowed from the table and ends with chatab_free; a null cell reads as "", so text is
// never null for strcmp and the dump.
ChaValue cellAt(const ChaColumn &column, int32_t row)
{
    ChaValue v{};
    switch (chatab_column_kind(column.id)) {
    case 0:
        v.text = static_cast<char **>(column.cells)[row];
        if (!v.text)
            v.text = "";
        break;
    case 1:
        v.s16 = static_cast<int16_t *>(column.cells)[row];
        break;
    default:
        v.i32 = static_cast<int32_t *>(column.cells)[row];
        break;
    }
    return v;
}

int32_t numberAt(const ChaColumn &column, int32_t row)
{
    const ChaValue v = cellAt(column, row);
    return chatab_column_kind(column.id) == 1 ? v.s16 : v.i32;
}

// A null field means the row is shorter than the header; the cell then gets the empty marker, as
// it does when a number can't be parsed. Text cells get their own copy, which chatab_free
// releases. False only when that copy can't be allocated.
bool setCell(ChaColumn &column, int32_t row, const std::string *field)
{
    const int kind = chatab_column_kind(column.id);
    if (kind == 0) {
        char *copy = strdup(field ? field->c_str() : "");
        static_cast<char **>(column.cells)[row] = copy;
        return copy != nullptr;
    }
    int32_t value = isMetric(column.id) ? noMetric : -1;
    if (field && !parseNumber(*field, &value))
        value = isMetric(column.id) ? noMetric : -1;
    if (kind == 1)
        static_cast<int16_t *>(column.cells)[row] = int16_t(value);
    else
        static_cast<int32_t *>(column.cells)[row] = value;
    return true;
}

// Only the very first character counts, so a line with a blank before the c is kept.
bool isComment(const std::string &line)
{
    return !line.empty() && (line[0] == 'c' || line[0] == 'C');
}

// The non-comment lines of the file, each whole whatever its length.
int readLines(FILE *file, std::vector<std::string> *lines)
{
    char *buffer = nullptr;
    size_t capacity = 0;
    long length;
    while ((length = read_whole_line(&buffer, &capacity, file)) >= 0) {
        std::string line(buffer, size_t(length));
        if (!isComment(line))
            lines->push_back(std::move(line));
    }
    free(buffer);
    // The loop ends on any negative length; only end of file is success, anything else is reported
    // as 2.
    return feof(file) ? 0 : 2;
}

// Returns 0, 2 for lack of memory or too large a table, 3 when a marker or the header line is
// absent. After a failure the table may be partly filled, but in a state chatab_free can release.
int16_t buildTable(ChaTable *table, const std::vector<std::string> &lines)
{
    long version = -1, start = -1, end = -1;
    // The last line containing each marker wins. The version line may stand anywhere; an Endtable
    // before the Starttable leaves no lines between them and ends as 3 for want of a header.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("Version 002.000") != std::string::npos)
            version = long(i);
        if (lines[i].find("Starttable") != std::string::npos)
            start = long(i);
        if (lines[i].find("Endtable") != std::string::npos)
            end = long(i);
    }
    if (version < 0 || start < 0 || end < 0)
        return 3;
    long header = -1;
    std::vector<long> rows;
    // Lines without a semicolon are skipped; the first one that has one names the columns, the
    // later ones are rows.
    for (long i = start + 1; i < end; ++i) {
        if (lines[size_t(i)].find(';') == std::string::npos)
            continue;
        if (header < 0)
            header = i;
        else
            rows.push_back(i);
    }
    if (header < 0)
        return 3;
    const std::vector<std::string> names = fieldsOf(lines[size_t(header)]);
    // sNoOfKeys is 16 bits wide and lNoOfEntries 32, so both counts are checked before they are
    // narrowed.
    if (names.size() > size_t(INT16_MAX) || rows.size() > size_t(INT32_MAX / 8))
        return 2;
    // The extra element keeps the request above zero bytes, so a null result can only mean
    // failure; the same holds for the cells below.
    table->pChaColomn = static_cast<ChaColumn *>(calloc(names.size() + 1, sizeof(ChaColumn)));
    if (!table->pChaColomn)
        return 2;
    table->lNoOfEntries = int32_t(rows.size());
    for (const std::string &name : names) {
        ChaColumn &column = table->pChaColomn[table->sNoOfKeys];
        column.id = idOfName(name);
        const int kind = chatab_column_kind(column.id);
        const size_t cellSize = kind == 0 ? sizeof(char *) : kind == 1 ? sizeof(int16_t) : sizeof(int32_t);
        // Stores the name from columnNames, so an unrecognised header is kept as UNKNOWN and its
        // cells as text.
        column.name = strdup(columnNames[column.id]);
        column.cells = calloc(rows.size() + 1, cellSize);
        if (!column.name || !column.cells) {
            free(column.name);
            free(column.cells);
            // Clears the freed pointers. The column isn't counted yet, so chatab_free won't visit
            // it.
            column = ChaColumn{};
            return 2;
        }
        // Counted only once name and cells both exist, so that each counted column is complete.
        // Cells not yet filled are zero from calloc, which is harmless to free if a later copy
        // fails.
        ++table->sNoOfKeys;
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::string> fields = fieldsOf(lines[size_t(rows[r])]);
        // Walks the header's columns, so surplus fields of a row are dropped and absent ones get
        // the empty marker.
        for (int16_t c = 0; c < table->sNoOfKeys; ++c)
            if (!setCell(table->pChaColomn[c], int32_t(r), size_t(c) < fields.size() ? &fields[size_t(c)] : nullptr))
                return 2;
    }
    return 0;
}

void appendf(std::string &out, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char buffer[64];
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy, taken beforehand.
    va_copy(again, args);
    const int n = vsnprintf(buffer, sizeof buffer, format, args);
    // Up to 63 characters fit beside the terminator; a result of 64 or more is formatted again
    // into a string of the exact size.
    if (n >= 0 && size_t(n) < sizeof buffer) {
        out.append(buffer, size_t(n));
    } else if (n > 0) {
        std::string big(size_t(n) + 1, '\0');
        vsnprintf(big.data(), big.size(), format, again);
        out.append(big.c_str(), size_t(n));
    }
    va_end(again);
    va_end(args);
}

// Visits the columns with this id in file order until visit returns false. A null table has no
// columns.
template <class Visit> void forColumnsOf(const ChaTable *table, int32_t id, Visit visit)
{
    for (int16_t c = 0; table && c < table->sNoOfKeys; ++c)
        if (table->pChaColomn[c].id == id && !visit(table->pChaColomn[c]))
            return;
}

const ChaColumn *firstColumn(const ChaTable *table, int32_t id)
{
    const ChaColumn *found = nullptr;
    forColumnsOf(table, id, [&](const ChaColumn &column) {
        // The address is that of the table's own element, since the column comes by reference; it
        // stays valid until chatab_free.
        found = &column;
        return false;
    });
    return found;
}

// Writes the glyph or the code half of an entry. Callers pass only rows that hold a value, so
// outside the metric columns no negative number reaches the conversion to unsigned.
void setCodePart(uclItem *entry, const ChaColumn &column, int32_t row, bool glyph)
{
    const ChaValue v = cellAt(column, row);
    const int kind = chatab_column_kind(column.id);
    if (glyph) {
        if (kind == 0)
            uclGidSetString(uclEntryGid(entry), v.text);
        else
            uclGidSetNumber(uclEntryGid(entry), uint32_t(kind == 1 ? v.s16 : v.i32));
    } else if (kind == 0) {
        uclValueSetString(uclEntryCode(entry), v.text);
    } else {
        uclValueSetNumber(uclEntryCode(entry), uint32_t(kind == 1 ? v.s16 : v.i32));
    }
}

// No column gives no type and size 0; text has no fixed size and reports the largest uint32_t.
void typeOfColumn(const ChaColumn *column, int32_t *type, uint32_t *size)
{
    const int kind = column ? chatab_column_kind(column->id) : -1;
    *type = !column ? UCLNoType : kind == 0 ? UCLNamType : UCLNumType;
    *size = !column ? 0 : kind == 0 ? uint32_t(-1) : kind == 1 ? 2 : 4;
}

bool isEncodingId(int32_t id)
{
    // Positions in columnNames: 11 is UNINum, 65 is QDNumMAC.
    static const int32_t ids[] = {3, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 18, 20, 21, 30, 31, 32, 33, 35, 39, 40, 41, 65};
    for (int32_t e : ids)
        if (e == id)
            return true;
    return false;
}

} // namespace

// 0 means strings, 1 int16_t and 2 int32_t cells. It fixes the element type behind the untyped
// cells pointer, so changing an id's kind changes allocation, access and release together.
int chatab_column_kind(int32_t id)
{
    if (id == 3 || id == 5 || id == 6)
        return 1;
    if (id == 4 || id == 14 || id == CHA_UNKNOWN)
        return 0;
    return 2;
}

const char *chatab_id_name(int32_t id)
{
    return id >= 0 && id <= CHA_UNKNOWN ? columnNames[id] : nullptr;
}

void chatab_init(ChaTable *table)
{
    if (table)
        *table = ChaTable{};
}

void chatab_free(ChaTable *table)
{
    if (!table)
        return;
    // Text cells own their strings, which must go before the array that holds them.
    for (int16_t c = 0; table->pChaColomn && c < table->sNoOfKeys; ++c) {
        ChaColumn &column = table->pChaColomn[c];
        if (chatab_column_kind(column.id) == 0 && column.cells)
            for (int32_t r = 0; r < table->lNoOfEntries; ++r)
                free(static_cast<char **>(column.cells)[r]);
        free(column.cells);
        free(column.name);
    }
    free(table->pChaColomn);
    free(table->pchName);
    if (table->file)
        outfile_close(table->file);
    *table = ChaTable{};
}

int16_t chatab_read(const char *path, ChaTable *table)
{
    if (!table)
        return 2;
    chatab_free(table);
    if (!path)
        return 1;
    table->pchName = strdup(path);
    if (!table->pchName)
        return 2;
    table->file = outfile_open(path, "r");
    if (!table->file)
        return 1;
    std::vector<std::string> lines;
    int16_t status = int16_t(readLines(table->file, &lines));
    outfile_close(table->file);
    // Cleared so that chatab_free doesn't close the file a second time.
    table->file = nullptr;
    if (status == 0)
        status = buildTable(table, lines);
    return status;
}

int32_t chatab_rows(const ChaTable *table)
{
    return table ? table->lNoOfEntries : 0;
}

int16_t chatab_columns(const ChaTable *table)
{
    return table ? table->sNoOfKeys : 0;
}

int32_t chatab_column_id(const ChaTable *table, const char *name)
{
    if (!name)
        return -1;
    // INDEX is answered even for a null table or one without such a column.
    if (strcmp(name, columnNames[CHA_INDEX]) == 0)
        return CHA_INDEX;
    for (int16_t c = 0; table && c < table->sNoOfKeys; ++c)
        if (table->pChaColomn[c].name && strcmp(table->pChaColomn[c].name, name) == 0)
            return table->pChaColomn[c].id;
    return -1;
}

int32_t chatab_column_type_at(const ChaTable *table, int position)
{
    if (!table || position < 0 || position >= table->sNoOfKeys)
        return -1;
    return table->pChaColomn[position].id;
}

const char *chatab_column_name_at(const ChaTable *table, int position)
{
    if (!table || position < 0 || position >= table->sNoOfKeys)
        return nullptr;
    return table->pChaColomn[position].name;
}

const char *chatab_column_name(const ChaTable *table, int32_t id)
{
    if (id < 0)
        return nullptr;
    if (id == CHA_INDEX)
        return columnNames[CHA_INDEX];
    const ChaColumn *column = firstColumn(table, id);
    return column ? column->name : nullptr;
}

void *chatab_column_cells(const ChaTable *table, int32_t id)
{
    const ChaColumn *column = id > 0 ? firstColumn(table, id) : nullptr;
    return column ? column->cells : nullptr;
}

int chatab_type_count(const ChaTable *table, int32_t id)
{
    if (id == CHA_INDEX)
        return 1;
    int count = 0;
    // The condition is true at each call, so the visit runs through all columns of the id.
    forColumnsOf(table, id, [&](const ChaColumn &) { return ++count > 0; });
    return count;
}

int32_t chatab_valid_cells(const ChaTable *table, int32_t id)
{
    if (id < 0)
        return 0;
    if (id == CHA_INDEX)
        return chatab_rows(table);
    int32_t count = 0;
    // Sums over all columns sharing the id, so the result can exceed the number of rows.
    forColumnsOf(table, id, [&](const ChaColumn &column) {
        for (int32_t r = 0; r < table->lNoOfEntries; ++r)
            count += holdsValue(column, r) ? 1 : 0;
        return true;
    });
    return count;
}

int32_t chatab_column_max(const ChaTable *table, int32_t id)
{
    if (id < 0)
        return -1;
    if (id == CHA_INDEX)
        return chatab_rows(table) - 1;
    int32_t best = -1;
    // Lets the first cell replace the -1 start value: for -300 and -200 the result is -200, not
    // -1. Empty cells take part with their markers, so a metric column without values gives
    // noMetric. Text columns give -1.
    bool found = false;
    forColumnsOf(table, id, [&](const ChaColumn &column) {
        if (chatab_column_kind(column.id) == 0)
            return false;
        for (int32_t r = 0; r < table->lNoOfEntries; ++r) {
            const int32_t v = numberAt(column, r);
            if (!found || v > best)
                best = v;
            found = true;
        }
        return true;
    });
    return best;
}

int chatab_get_value(const ChaTable *table, int32_t keyId, int32_t resultId, ChaValue key, int32_t *count,
                     ChaValue *results, int32_t capacity)
{
    if (count)
        *count = 0;
    if (keyId == -1 || resultId == -1 || !table || !count || !results)
        return 1;
    if (capacity <= 0)
        return 1;
    bool full = false;
    // Appends one result; false once the capacity is reached.
    auto append = [&](ChaValue v) {
        results[(*count)++] = v;
        // Reaching the capacity already counts as full: with capacity 3, exactly three hits also
        // make the function return 1. *count then is 3, whereas rejected arguments leave it at 0.
        full = *count >= capacity;
        return !full;
    };
    auto collectRow = [&](int32_t row) {
        if (resultId == CHA_INDEX) {
            ChaValue v{};
            v.i32 = row;
            return append(v);
        }
        bool more = true;
        forColumnsOf(table, resultId, [&](const ChaColumn &column) {
            // Empty result cells are skipped and don't end the search.
            if (holdsValue(column, row))
                more = append(cellAt(column, row));
            return more;
        });
        return more;
    };
    if (keyId == CHA_INDEX) {
        // A row number outside the table is no error: it gives 0 with no results.
        if (key.i32 >= 0 && key.i32 < table->lNoOfEntries)
            collectRow(key.i32);
        return full ? 1 : 0;
    }
    const int kind = chatab_column_kind(keyId);
    // Key cells aren't tested for being empty, so the key -1 finds the rows whose non-metric
    // number is empty. A row matching in two columns of the key id is collected twice.
    forColumnsOf(table, keyId, [&](const ChaColumn &column) {
        for (int32_t r = 0; r < table->lNoOfEntries; ++r) {
            const ChaValue v = cellAt(column, r);
            const bool equal = kind == 0 ? key.text && strcmp(v.text, key.text) == 0
                               : kind == 1 ? v.s16 == key.s16
                                           : v.i32 == key.i32;
            if (equal && !collectRow(r))
                return false;
        }
        return true;
    });
    return full ? 1 : 0;
}

int chatab_dump(const char *path, const char *title, const ChaTable *table)
{
    if (!path || !table)
        return 1;
    // The whole text is built in memory and handed over in one call, whose result is returned.
    std::string out;
    if (title)
        appendf(out, "********  %s  ********\n\n", title);
    appendf(out, "pchName: %s\n", table->pchName ? table->pchName : "");
    appendf(out, "sNoOfKeys: %d\n", int(table->sNoOfKeys));
    appendf(out, "lNoOfEntries: %ld\n", long(table->lNoOfEntries));
    out += "pChaColomn: \n";
    for (int16_t c = 0; c < table->sNoOfKeys; ++c)
        appendf(out, c ? " ; %ld" : "%ld", long(table->pChaColomn[c].id));
    out += '\n';
    for (int16_t c = 0; c < table->sNoOfKeys; ++c)
        appendf(out, c ? " ; %s" : "%s", table->pChaColomn[c].name ? table->pChaColomn[c].name : "");
    out += '\n';
    for (int32_t r = 0; r < table->lNoOfEntries; ++r) {
        for (int16_t c = 0; c < table->sNoOfKeys; ++c) {
            const ChaColumn &column = table->pChaColomn[c];
            if (c)
                out += " ; ";
            const ChaValue v = cellAt(column, r);
            switch (chatab_column_kind(column.id)) {
            case 0:
                // Appended directly, not through appendf, so a percent sign in a cell is plain
                // text.
                out += v.text;
                break;
            case 1:
                appendf(out, "%d", int(v.s16));
                break;
            default:
                appendf(out, "%ld", long(v.i32));
                break;
            }
        }
        out += '\n';
    }
    return replace_file_with(path, out.data(), out.size());
}

// Builds a list of code and glyph pairs from the first column of each id, which the caller must
// release. If either column is absent, as for INDEX, the list is empty rather than null; null
// comes only when allocating or sizing the list fails.
uclList *chatab_to_codelist(const ChaTable *table, int32_t codeId, int32_t glyphId, int *status)
{
    int dummy = 0;
    int &rc = status ? *status : dummy;
    uclList *list = uclAlloc();
    if (!list) {
        rc = 1;
        return nullptr;
    }
    uclClear(list);
    const ChaColumn *code = codeId >= 0 ? firstColumn(table, codeId) : nullptr;
    const ChaColumn *glyph = glyphId >= 0 ? firstColumn(table, glyphId) : nullptr;
    // Used by both passes, so the number of entries reserved matches the number filled.
    auto counts = [&](int32_t r) { return code && glyph && holdsValue(*code, r) && holdsValue(*glyph, r); };
    uint32_t pairs = 0;
    for (int32_t r = 0; table && r < table->lNoOfEntries; ++r)
        pairs += counts(r) ? 1 : 0;
    rc = uclSetCount(list, pairs);
    if (rc != 0) {
        uclFree(&list);
        return nullptr;
    }
    uclRewind(list);
    for (int32_t r = 0; table && r < table->lNoOfEntries; ++r) {
        if (!counts(r))
            continue;
        uclItem *entry = uclNextEntry(list);
        if (!entry)
            break;
        setCodePart(entry, *code, r, false);
        setCodePart(entry, *glyph, r, true);
    }
    uclTrim(list);
    int32_t type;
    uint32_t size;
    typeOfColumn(code, &type, &size);
    uclSetCodeType(list, type, size);
    typeOfColumn(glyph, &type, &size);
    uclSetGidType(list, type, size);
    // Flag 1 promises code order to the sorted searches, so the rows are put
    // in that order first.
    uclSort(list, 0);
    uclSetFlags(list, UCL_SORTED, 1);
    uclSetFlags(list, UCL_CHARCODES, isEncodingId(codeId) ? 1 : 0);
    rc = 0;
    return list;
}
