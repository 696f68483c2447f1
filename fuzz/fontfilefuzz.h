#pragma once
// One fuzz run over the font file node; also replayed by the tests.
#include <cstddef>
#include <cstdint>

enum FuzzOutcome { FuzzNotOpened, FuzzSaveFailed, FuzzSaved };

FuzzOutcome fuzzFontFile(const uint8_t *data, size_t size);

// The same bytes as a buffer of serialised character outline records: every
// record the heads reach is read, written back and compared; false when a
// record read back differs from its bytes.
bool fuzzOutlineRecords(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
