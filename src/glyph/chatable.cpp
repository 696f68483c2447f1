/*
 * Looks up values in a table stored by column, and turns two of its columns into a code list. A
 * column's type number maps to one of three cell kinds (text, 16-bit or 32-bit number), and that
 * kind decides how cells are read, compared and freed. Callers usually go from a column name to
 * its id and pass ids from then on. Id 0 is "INDEX", which stands for the row number when the
 * table has no such column.
 */
#include "chatable.h"

#include <cstdlib>
#include <cstring>

namespace {

// Ids are searched for, not used as array positions; the two need not agree.
const ChaColumn *columnOf(const ChaTable *table, int id)
{
    if (!table || !table->columns || id < 0)
        return nullptr;
    for (int i = 0; i < table->columnCount; ++i)
        if (table->columns[i].id == id)
            return &table->columns[i];
    return nullptr;
}

// Cell r of a column: a number (kinds 1 and 2) or a text (kind 0). The
// "INDEX" column without cells of its own is the row number.
int cellOf(const ChaTable *table, int id, uint32_t r, int32_t *number, const char **text)
{
    *number = 0;
    *text = nullptr;
    const ChaColumn *c = columnOf(table, id);
    // Only id 0 may be absent: it yields the row number as a 32-bit value. Any other unknown id is
    // an error.
    if (!c) {
        if (id != 0)
            return -1;
        *number = int32_t(r);
        return 2;
    }
    const int kind = chatab_column_kind(table, c->type);
    // A column without cells still reports its kind, with number 0 and a null text.
    if (!c->cells)
        return kind;
    if (kind == 1)
        *number = static_cast<const int16_t *>(c->cells)[r];
    else if (kind == 0)
        *text = static_cast<char *const *>(c->cells)[r];
    else
        *number = static_cast<const int32_t *>(c->cells)[r];
    return kind;
}

} // namespace

// The kind fixes the cell type: 0 is char *, 1 is int16_t, 2 is int32_t. Type numbers not named
// here count as 2, so a new narrow or text type must be added, or its cells would be read at the
// wrong width.
int chatab_column_kind(const ChaTable *, int type)
{
    if (type == 3 || type == 5 || type == 6)
        return 1;
    if (type == 4 || type == 14 || type == 69)
        return 0;
    return 2;
}

int chatab_column_id(const ChaTable *table, const char *name)
{
    if (!name)
        return -1;
    // Answered before the table is looked at, so "INDEX" gives 0 even for a null table.
    if (!strcmp(name, "INDEX"))
        return 0;
    if (!table || !table->columns)
        return -1;
    for (int i = 0; i < table->columnCount; ++i)
        if (table->columns[i].name && !strcmp(table->columns[i].name, name))
            return table->columns[i].id;
    return -1;
}

// Position is the place in the column array, for going through the columns in order; the result is
// the id the other functions expect.
int chatab_column_id_at(const ChaTable *table, int position)
{
    if (!table || !table->columns || position < 0 || position >= table->columnCount)
        return -1;
    return table->columns[position].id;
}

const char *chatab_column_name(const ChaTable *table, int id)
{
    if (id < 0)
        return nullptr;
    if (id == 0)
        return "INDEX";
    const ChaColumn *c = columnOf(table, id);
    return c ? c->name : nullptr;
}

// Finds the rows whose key cell equals key and gives the result cell of the first. What key must
// point to follows the key column's kind: an int16_t, an int32_t or a string. Returns the result
// column's kind, or -1 on bad arguments. A search without a hit also returns the kind, so found is
// what tells whether there was one. The text belongs to the table and ends with chatab_free.
int chatab_get_value(const ChaTable *table, int keyId, int resultId, const void *key, int *found,
                     int32_t *number, const char **text)
{
    int32_t n = 0;
    const char *t = nullptr;
    // Outputs are cleared first, so they hold defined values on the error returns too.
    if (found)
        *found = 0;
    if (number)
        *number = 0;
    if (text)
        *text = nullptr;
    if (!table || !key)
        return -1;
    const int keyKind = cellOf(table, keyId, 0, &n, &t);
    const int resultKind = cellOf(table, resultId, 0, &n, &t);
    if (keyKind < 0 || resultKind < 0)
        return -1;
    int hits = 0;
    for (uint32_t r = 0; r < table->rowCount; ++r) {
        cellOf(table, keyId, r, &n, &t);
        const bool same = keyKind == 1   ? int16_t(n) == *static_cast<const int16_t *>(key)
                        : keyKind == 2 ? n == *static_cast<const int32_t *>(key)
                                       : t && !strcmp(t, static_cast<const char *>(key));
        if (!same)
            continue;
        // Counting goes on after the first hit. With keys 5, 7, 5 and key 5, found is 2 and the
        // value comes from row 0.
        if (hits++ == 0) {
            cellOf(table, resultId, r, &n, &t);
            if (number)
                *number = n;
            if (text)
                *text = t;
        }
    }
    if (found)
        *found = hits;
    return resultKind;
}

// Builds one entry per row, in row order and unsorted. Status is 0 on success, 1 for a missing
// table or column, 2 when the list cannot be set up; null is returned for the last two. The caller
// owns the list and releases it with uclFree.
uclList *chatab_to_codelist(const ChaTable *table, int codeId, int gidId, int *status)
{
    int32_t n = 0;
    const char *t = nullptr;
    const int codeKind = cellOf(table, codeId, 0, &n, &t);
    const int gidKind = cellOf(table, gidId, 0, &n, &t);
    if (!table || codeKind < 0 || gidKind < 0) {
        if (status)
            *status = 1;
        return nullptr;
    }
    uclList *list = uclAlloc();
    if (!list || uclSetCountRewind(list, table->rowCount)) {
        uclFree(&list);
        if (status)
            *status = 2;
        return nullptr;
    }
    // 16-bit columns become 2-byte numbers and 32-bit ones 4-byte numbers; for text columns the
    // type is a name.
    uclSetCodeType(list, codeKind == 0 ? UCLNamType : UCLNumType, codeKind == 1 ? 2 : 4);
    uclSetGidType(list, gidKind == 0 ? UCLNamType : UCLNumType, gidKind == 1 ? 2 : 4);
    for (uint32_t r = 0; r < table->rowCount; ++r) {
        uclItem *e = uclNextEntry(list);
        cellOf(table, codeId, r, &n, &t);
        if (codeKind == 0)
            uclValueSetString(&e->code, t);
        else
            uclValueSetNumber(&e->code, uint32_t(n));
        cellOf(table, gidId, r, &n, &t);
        if (gidKind == 0)
            uclGidSetString(&e->gid, t);
        else
            uclGidSetNumber(&e->gid, uint32_t(n));
    }
    if (status)
        *status = 0;
    return list;
}

// Releases what the table owns and closes its file, but not the ChaTable struct itself, which
// stays with the caller. It is reset to empty at the end, so a second call finds nothing to free.
void chatab_free(ChaTable *table)
{
    if (!table)
        return;
    for (int i = 0; table->columns && i < table->columnCount; ++i) {
        ChaColumn &c = table->columns[i];
        // Text cells are separate allocations and must go before the array that holds their
        // pointers; number cells go with the array.
        if (c.cells && chatab_column_kind(table, c.type) == 0)
            for (uint32_t r = 0; r < table->rowCount; ++r)
                free(static_cast<char **>(c.cells)[r]);
        free(c.cells);
        free(c.name);
    }
    free(table->columns);
    free(table->fileName);
    if (table->file)
        fclose(table->file);
    *table = ChaTable{};
}
