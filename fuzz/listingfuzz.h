#pragma once
// One fuzz run over the table listers; also replayed by the tests.
#include <cstddef>
#include <cstdint>

// Writes the bytes to a scratch font file, reads it with SfntRead and runs
// every lister of the table from tag to lister into a scratch listing, then
// writes the feature file of its layout tables into a scratch file.
// Returns the listers run, 0 when the bytes are no font, or -2 when a lister
// gave a status no lister has.
int fuzzListing(const uint8_t *data, size_t size);
