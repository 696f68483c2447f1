#pragma once
// One fuzz run of the feature compile; also replayed by the tests.
#include <cstddef>
#include <cstdint>

// Compiles the bytes as a feature file against the glyph list in nameList
// (loaded on the first call) and encodes the tables. Returns the number of
// tables written, or -2 when an ERROR was reported and the compile still
// counted as a success, or a table came out that its own header denies.
int fuzzFeatures(const char *nameList, const uint8_t *data, size_t size);
