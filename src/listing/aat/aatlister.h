#pragma once
// The outer steps every AAT and variation lister takes: find the table,
// read it (a failure is returned with nothing written), open the listing,
// write, free, close.
#include "aattables.h"
#include "sfntfile.h"
#include "sfntnum.h"

#include <cstdlib>

template <typename T>
uint16_t aatList(SfntFont *font, const char *path, const char *tag, uint16_t missing,
                 SfntStatus (*read)(const uint8_t *, T **, uint32_t), void (*release)(T **),
                 void (*write)(FILE *, SfntFont *, const SfntTableEntry *, const T *))
{
    SfntTableEntry *entry = nullptr;
    if (!font || !SfntFindTable(font, SfntStringToTag(tag), &entry))
        return missing;
    T *table = nullptr;
    const SfntStatus status = read(entry->data, &table, entry->data ? entry->length : 0);
    if (status) {
        release(&table);
        return status;
    }
    FILE *f = path ? fopen(path, "a+") : nullptr;
    if (!f) {
        release(&table);
        return 10;
    }
    write(f, font, entry, table);
    release(&table);
    return aatClose(f, 0);
}

// A new zeroed array of count elements (one at least, so that a count of 0
// is not a failed allocation).
template <typename T> T *aatArray(size_t count)
{
    return static_cast<T *>(calloc(count ? count : 1, sizeof(T)));
}

// Whether count records of size bytes fit in the bytes left at the cursor.
inline bool aatRoom(const SfntCursor *c, uint64_t count, uint64_t size)
{
    return !c->failed && c->pos <= c->length && count * size <= c->length - c->pos;
}
