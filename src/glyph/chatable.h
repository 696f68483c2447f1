#pragma once
// The character layout table as the font interface reads it: columns of
// cells read from a character layout file, looked up by column id and name.
// Plain struct and free functions; reading the file is the file layer's.
#include "uclist.h"

#include <cstdint>
#include <cstdio>

struct ChaColumn {
    int32_t id; // "INDEX" is 0
    char *name;
    int32_t type; // 3, 5, 6: 16-bit cells; 4, 14, 69: text; else 32-bit
    void *cells; // rowCount cells of the type's kind
};

struct ChaTable {
    char *fileName; // null while no table is loaded
    FILE *file;
    uint16_t columnCount;
    uint32_t rowCount;
    ChaColumn *columns;
};

// 1 numeric 16-bit, 0 text, 2 any other (32-bit).
int chatab_column_kind(const ChaTable *table, int type);
int chatab_column_id(const ChaTable *table, const char *name);
int chatab_column_id_at(const ChaTable *table, int position);
const char *chatab_column_name(const ChaTable *table, int id);
// The result cell of the first row whose key cell equals *key (a 16-bit,
// 32-bit or text value by the key column's kind); found is the number of
// matching rows. Returns the result column's kind, or -1 for a bad column.
int chatab_get_value(const ChaTable *table, int keyId, int resultId, const void *key, int *found,
                     int32_t *number, const char **text);
// A new code list of one entry per row; null on failure (status 1 bad
// column, 2 no memory). Freed with uclFree.
uclList *chatab_to_codelist(const ChaTable *table, int codeId, int gidId, int *status);
void chatab_free(ChaTable *table);
