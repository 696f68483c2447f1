#pragma once
// One fuzz run of the Type 1 charstring interpreter under a fixture font; also replayed by the
// tests.
#include <cstddef>
#include <cstdint>

// The bytes as a glyph's plain charstring and the fixture font's Subrs (each a length byte and
// its bytes: the glyph first, then up to eight Subrs), encrypted as a font holds them, painted
// alone, by show and measured by stringwidth. Returns 0; a crash, a hang or a leak is the fault.
int fuzzCharstring(const uint8_t *data, size_t size);
