#pragma once
// Fonts built in memory from table bytes, and the text a lister appends to
// a fresh listing file.
#include "sfntbytes.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "zovalloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

// Big-endian bytes appended field by field.
struct TableBytes {
    Bytes b;
    TableBytes &u8(unsigned v)
    {
        b.push_back(uint8_t(v));
        return *this;
    }
    TableBytes &u16(unsigned v) { return u8(v >> 8).u8(v); }
    TableBytes &u32(uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    TableBytes &bytes(const Bytes &more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    TableBytes &text(const char *s)
    {
        while (*s)
            u8(uint8_t(*s++));
        return *this;
    }
};

// An SfntFont of the given tables, owned and closed by the object.
struct MemFont {
    SfntFont *font = nullptr;
    MemFont(const std::vector<std::pair<std::string, Bytes>> &tables, const char *path = "/fonts/fixture.ttf",
            uint32_t version = 0x00010000)
    {
        font = static_cast<SfntFont *>(zovmalloc(sizeof(SfntFont)));
        font->directory = static_cast<SfntDirectory *>(zovmalloc(sizeof(SfntDirectory)));
        font->directory->sfntVersion = version;
        font->path = static_cast<char *>(zovmalloc(int(strlen(path) + 1)));
        strcpy(font->path, path);
        for (const auto &[tag, bytes] : tables) {
            SfntTableEntry e{};
            e.tag = SfntStringToTag(tag.c_str());
            e.length = uint32_t(bytes.size());
            e.data = static_cast<uint8_t *>(calloc(1, padded(e.length) + 4));
            if (!bytes.empty())
                memcpy(e.data, bytes.data(), bytes.size());
            SfntAddTable(font, &e);
        }
    }
    MemFont(const MemFont &) = delete;
    MemFont &operator=(const MemFont &) = delete;
    ~MemFont() { SfntClose(&font); }
    SfntTableEntry *entry(const char *tag)
    {
        SfntTableEntry *e = nullptr;
        return SfntFindTable(font, SfntStringToTag(tag), &e) ? e : nullptr;
    }
};

// A listing file of its own, removed with the object.
struct ListingFile {
    std::string path;
    ListingFile()
    {
        char name[] = "/tmp/kyv-listing-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        path = name;
    }
    ListingFile(const ListingFile &) = delete;
    ListingFile &operator=(const ListingFile &) = delete;
    ~ListingFile() { std::remove(path.c_str()); }
    std::string text() const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void clear() const { std::fclose(std::fopen(path.c_str(), "w")); }
};

typedef uint16_t (*Lister)(SfntFont *, const char *);

struct Listed {
    uint16_t status;
    std::string text;
};

// What one lister appends to an empty file.
inline Listed listed(Lister lister, SfntFont *font)
{
    ListingFile file;
    const uint16_t status = lister(font, file.path.c_str());
    return {status, file.text()};
}

inline std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> out;
    size_t from = 0;
    while (from < text.size()) {
        const size_t nl = text.find('\n', from);
        if (nl == std::string::npos) {
            out.push_back(text.substr(from));
            break;
        }
        out.push_back(text.substr(from, nl - from));
        from = nl + 1;
    }
    return out;
}

// The banner every table listing starts with: rule, title, rule, blank,
// offset and length (0 for a font built in memory), blank.
inline std::string banner(int width, const std::string &title, uint32_t length, uint32_t offset = 0)
{
    const std::string rule = "   " + std::string(size_t(width), '*') + "\n";
    char numbers[64];
    snprintf(numbers, sizeof numbers, "   Offset: %8u\n   Length: %8u\n\n", offset, length);
    return rule + title + "\n" + rule + "\n" + numbers;
}
