#pragma once
// Character layout (".cha") tables: semicolon-separated files that map the
// glyphs of a font between numbering and encoding schemes, one row per glyph
// and one column per scheme.
#include <cstdint>
#include <cstdio>

struct uclList;

// Column ids beyond the name table: 0 is the row index, 69 an unknown name.
enum : int32_t {
    CHA_INDEX = 0,
    CHA_UNKNOWN = 69,
};

struct ChaColumn {
    int32_t id;
    char *name;
    // int16_t[], int32_t[] or char *[] of lNoOfEntries cells, by the kind of id.
    void *cells;
};

struct ChaTable {
    char *pchName;
    FILE *file; // open only while reading
    int16_t sNoOfKeys;
    int32_t lNoOfEntries;
    ChaColumn *pChaColomn;
};

// A key or a result of chatab_get_value, by the kind of its column.
union ChaValue {
    int16_t s16;
    int32_t i32;
    const char *text;
};

// 0 text, 1 16-bit, 2 32-bit numbers.
int chatab_column_kind(int32_t id);
// The name of an id of the name table (0 to 69), else null.
const char *chatab_id_name(int32_t id);

void chatab_init(ChaTable *table);
void chatab_free(ChaTable *table);
// Replaces the contents of an initialised table with the file. 0 read, 1 the
// file cannot be opened, 2 no memory, 3 a marker or the header line is
// missing. The table holds what was read in every case.
int16_t chatab_read(const char *path, ChaTable *table);

int32_t chatab_rows(const ChaTable *table);
int16_t chatab_columns(const ChaTable *table);
int32_t chatab_column_id(const ChaTable *table, const char *name);
int32_t chatab_column_type_at(const ChaTable *table, int position);
const char *chatab_column_name_at(const ChaTable *table, int position);
const char *chatab_column_name(const ChaTable *table, int32_t id);
void *chatab_column_cells(const ChaTable *table, int32_t id);
int chatab_type_count(const ChaTable *table, int32_t id);
int32_t chatab_valid_cells(const ChaTable *table, int32_t id);
int32_t chatab_column_max(const ChaTable *table, int32_t id);
// Collects into results (capacity entries) the result column's values of
// the rows whose key column holds key; result id 0 collects row indices.
// 1 when the capacity was reached or an id is -1, else 0.
int chatab_get_value(const ChaTable *table, int32_t keyId, int32_t resultId, ChaValue key, int32_t *count,
                     ChaValue *results, int32_t capacity);
// 0, or 1 when the file cannot be written.
int chatab_dump(const char *path, const char *title, const ChaTable *table);
// A new code list (uclFree) of the pairs (code column, glyph column) of the
// rows where both hold a value, in code order. Null with *status 1 when the
// list cannot be made, else the status of sizing it.
uclList *chatab_to_codelist(const ChaTable *table, int32_t codeId, int32_t glyphId, int *status);
