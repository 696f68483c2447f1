#pragma once
// The Adobe Glyph List: glyph names and the one character each stands for,
// sorted by name (byte-wise), for giving a font's glyphs their characters.
#include <cstdint>

struct AglName {
    const char *name;
    uint32_t code;
};
extern const AglName aglNames[];
extern const int aglNameCount;

// The character a glyph name stands for by the list's rules: the part before
// the first period, split at underscores into one name only (ligatures of
// several characters have none), "uniXXXX" and "uXXXX" to "uXXXXXX" forms,
// then the list. 0 for none.
uint32_t aglCharacterOf(const char *glyphName);
