#pragma once
// One fuzz run over the glyph function back-ends; also replayed by the tests.
#include <cstddef>
#include <cstdint>

// The bytes as an outline record (format, unit size, points, types and a
// selection) and the parameters, run through every back-end entry on a
// copy each. Returns the entries run, or -2 when one left its record with
// more points than it can hold or with types no stored outline has.
int fuzzBackends(const uint8_t *data, size_t size);
