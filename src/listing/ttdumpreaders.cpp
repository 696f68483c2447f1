/*
 * Turns the big-endian bytes of a 'name' table into NUL-terminated single-byte strings and looks
 * one up by its name ID. The lookup finds the table, has it decoded, copies one string out and
 * frees the decoded record again on success and failure alike. Decoding tests each range against
 * the table's length before reading it. The bit test and the rounding stand apart from this path.
 */
#include "ttdumpreaders.h"

#include "sfntfile.h"
#include "sfntnum.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

uint16_t be16(const uint8_t *p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

// True when [at, at + count) lies within the table.
bool inside(uint32_t length, uint64_t at, uint64_t count)
{
    // Subtracting instead of adding at and count avoids a wrapped sum, and the first test keeps
    // the subtraction from going below zero. With length 100 and at 90, a count of 10 passes and
    // 11 fails.
    return at <= length && count <= length - at;
}

template <typename T> T *zeroed(size_t count)
{
    // Asks for at least one element, so a null result means no memory and not an empty table.
    return static_cast<T *>(calloc(count ? count : 1, sizeof(T)));
}

struct AnsiPair {
    uint16_t unit;
    uint8_t byte;
};

const AnsiPair kAnsi[] = {
    {0x2212, 0x2D}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86}, {0x2021, 0x87},
    {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C}, {0x2018, 0x91}, {0x2019, 0x92},
    {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99},
    {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C}, {0x0178, 0x9F},
};

} // namespace

int btest(int value, int bit)
{
    if (bit < 0 || bit > 15) {
        fprintf(stderr, "btest : Bad bitnumber : %ld\n", long(bit));
        return 0;
    }
    return (value >> bit) & 1;
}

void SfntAlignToLong(uint32_t *value)
{
    *value = (*value + 3u) & ~3u;
}

uint8_t unicodeToWindowsAnsi(uint16_t unit)
{
    if (unit < 256)
        return uint8_t(unit);
    for (const AnsiPair &p : kAnsi)
        if (p.unit == unit)
            return p.byte;
    return '*';
}

SfntStatus SfntNameTableDecode(const uint8_t *bytes, uint32_t length, NameStrings **out)
{
    auto *t = zeroed<NameStrings>(1);
    *out = t;
    if (!t)
        return 7002;
    if (!bytes || !inside(length, 0, 6) || be16(bytes) != 0)
        return 7015;
    const uint16_t count = be16(bytes + 2);
    const uint32_t storage = be16(bytes + 4);
    // Six header bytes and twelve per record: 10 records need 126 bytes.
    if (!inside(length, 6, uint64_t(count) * 12))
        return 7006;
    t->records = zeroed<NameRecord>(count);
    if (!t->records)
        return 7002;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t *r = bytes + 6 + 12 * i;
        NameRecord &n = t->records[i];
        n.platformID = be16(r);
        n.encodingID = be16(r + 2);
        n.languageID = be16(r + 4);
        n.nameID = be16(r + 6);
        const uint32_t bytesLong = be16(r + 8);
        const uint64_t at = uint64_t(storage) + be16(r + 10);
        if (!inside(length, at, bytesLong))
            return 7006;
        const bool windows = n.platformID == 3;
        // Windows text takes two bytes per character, and an odd last byte is dropped: 7 bytes
        // give 3 characters.
        const uint32_t chars = windows ? bytesLong / 2 : bytesLong;
        auto *text = static_cast<uint8_t *>(malloc(chars + 1));
        if (!text)
            return 7002;
        const uint8_t *s = bytes + at;
        for (uint32_t k = 0; k < chars; ++k)
            text[k] = windows ? unicodeToWindowsAnsi(be16(s + 2 * k)) : s[k];
        text[chars] = 0;
        n.string = text;
        n.length = uint16_t(chars);
        // Raised only once the string is attached, so after a failure count covers complete
        // records only.
        t->count = uint16_t(i + 1);
    }
    return 0;
}

SfntStatus SfntNameStringById(SfntFont *font, int nameId, char *text, uint32_t size)
{
    if (text && size)
        text[0] = '\0';
    SfntTableEntry *entry = nullptr;
    if (!font || !SfntFindTable(font, SfntStringToTag("name"), &entry))
        return 11;
    NameStrings *names = nullptr;
    const SfntStatus status = SfntNameTableDecode(entry->data, entry->length, &names);
    if (status) {
        SfntFreeName(&names);
        return status;
    }
    for (uint16_t i = 0; text && size && i < names->count; ++i) {
        if (names->records[i].nameID != nameId)
            continue;
        const auto *s = reinterpret_cast<const char *>(names->records[i].string);
        uint32_t k = 0;
        // Keeps one byte for the NUL, so a size of 5 copies at most 4 characters. A zero byte
        // inside the string ends the copy early.
        for (; s[k] && k + 1 < size; ++k)
            text[k] = (uint8_t(s[k]) & 0x80) ? ' ' : s[k];
        text[k] = '\0';
        break;
    }
    SfntFreeName(&names);
    return 0;
}
