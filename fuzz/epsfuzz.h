#pragma once
// One fuzz run of the EPS import; also replayed by the tests.
#include <cstddef>
#include <cstdint>

// The bytes as an EPS file imported into a record under the step and heap budgets. Returns the
// record's user status (0, 1, 3 or 4), or -1 when something else went wrong.
int fuzzEps(const uint8_t *data, size_t size);
