#pragma once
// One fuzz run over the CFF reader and the build context above it; also
// replayed by the tests.
#include <cstddef>
#include <cstdint>

// The bytes as a 'CFF ' table: opened, every glyph played through the
// reader, read as an outline record and for its stems, and read by the
// BE/ZR reader as BE and ZR outlines. Returns the glyphs
// read without a status (0 when the font does not begin), or -2 when the
// repository wrote the font and the result does not read back.
int fuzzCffReader(const uint8_t *data, size_t size);
