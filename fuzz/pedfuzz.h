#pragma once
// One fuzz run over the feature-file parser; also replayed by the tests.
#include <cstddef>
#include <cstdint>

// Parses the bytes as a feature file, sorts and dumps the statements, parses
// each block and rule again alone and applies a batch of edits at statement
// places. Returns the number of statements of the whole parse, or -2 when
// the attribute stack was left deeper or shallower than before a parse, or
// an edit batch changed the text although its targets overlapped.
int fuzzPed(const uint8_t *data, size_t size);
