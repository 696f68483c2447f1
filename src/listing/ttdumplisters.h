#pragma once
// The one table from table tag to lister that a table node's text dump goes
// through: a new lister only adds a row.
#include <cstddef>
#include <cstdint>

struct SfntFont;

typedef uint16_t (*TableLister)(SfntFont *font, const char *path);

struct TableListerRow {
    const char *tag; // four characters, as in the table directory
    TableLister list;
    // The lister prints glyph names: the caller fills ttdumpGlyphNames
    // before and frees it after.
    bool glyphNames;
};

extern const TableListerRow kTableListers[];
extern const size_t kTableListerCount;

// The row of a tag, or null when the tag has no lister yet.
const TableListerRow *ttdumpFindLister(uint32_t tag);

// Rows of listers from a library above this one, which the application adds
// at start-up (the AAT and variation tables); a later call replaces them.
// The built-in rows come first in every search.
void ttdumpAddListers(const TableListerRow *rows, size_t count);
size_t ttdumpAddedListerCount();
const TableListerRow *ttdumpAddedListers();
