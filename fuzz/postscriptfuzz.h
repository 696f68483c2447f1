#pragma once
// One fuzz run of the EPS conversion; also replayed by the tests.
#include <cstddef>
#include <cstdint>

// The bytes as an EPS file (plain, DOS EPS, PFB or POST) converted under a small step budget.
// Returns the conversion's status, which must be 0, 1, 3 or 4.
int fuzzPostscript(const uint8_t *data, size_t size);
