#pragma once
// One fuzz run of the SVG import; also replayed by the tests.
#include <cstddef>
#include <cstdint>

// The bytes as an SVG file through the glyph reader, the walker and the
// render engine, and as path data through the path walker alone. Returns
// the import's status, which must be 0, a user status of the reader (1000
// and above) or 1101.
int fuzzSvg(const uint8_t *data, size_t size);
