#pragma once
// One fuzz run over the Unihan text reader and the binary database it
// writes; also replayed by the tests.
#include <cstddef>
#include <cstdint>

// The bytes as Unihan text, in pieces split at NUL bytes: read, written as a
// database and read back. Returns the records read (0 when the text is
// refused), or -2 when the database read back differs from what was written.
int fuzzUnihanText(const uint8_t *data, size_t size);
