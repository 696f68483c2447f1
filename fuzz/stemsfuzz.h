#pragma once
// One fuzz run over the stem recognition fronts; also replayed by the tests.
#include <cstddef>
#include <cstdint>

// The bytes as points (types, coordinates), contour words and a unit size,
// run through the front of native outlines and, as a cubic outline with a
// contour table built from the starts (and now and then damaged), through
// the front of cubic outlines, then as a quadratic glyph with that table
// through the TrueType autohinter. Returns the runs made (3), or -2 when one
// handed out more stems, pairs or points than its room or a status it has
// not.
int fuzzStems(const uint8_t *data, size_t size);
