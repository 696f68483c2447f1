#pragma once
// AAT listing fixtures: the lines a lister appends for one table built in
// memory, and the text of the shared pieces written to a scratch file.
#include "aattables.h"
#include "listingfixture.h"

#include <cstdio>
#include <string>
#include <vector>

// What the lister appends for a font of just these tables.
inline Listed listedTables(Lister lister, const std::vector<std::pair<std::string, Bytes>> &tables)
{
    MemFont font(tables);
    return listed(lister, font.font);
}

// The text that write puts into an open file.
template <typename Write> std::string written(Write write)
{
    FILE *f = tmpfile();
    if (!f)
        return "";
    write(f);
    fflush(f);
    std::string out;
    rewind(f);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    fclose(f);
    return out;
}

inline bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// A 'name' table of Windows English records (id, text).
inline Bytes nameTable(const std::vector<std::pair<int, std::string>> &records)
{
    TableBytes t;
    t.u16(0).u16(unsigned(records.size())).u16(unsigned(6 + 12 * records.size()));
    unsigned offset = 0;
    for (const auto &[id, text] : records) {
        t.u16(3).u16(1).u16(0x409).u16(unsigned(id)).u16(unsigned(2 * text.size())).u16(offset);
        offset += unsigned(2 * text.size());
    }
    for (const auto &[id, text] : records)
        for (char c : text)
            t.u16(uint8_t(c));
    return t.b;
}
