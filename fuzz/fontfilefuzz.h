#pragma once
// One fuzz run over the font file node; also replayed by the tests.
#include <cstddef>
#include <cstdint>

// FuzzNotReopened: saved, but the saved file does not open, or a table that
// converted before the save no longer does.
enum FuzzOutcome { FuzzNotOpened, FuzzSaveFailed, FuzzNotReopened, FuzzSaved };

// Every font of the file (the first two of a collection): its glyph pass,
// every table converted and marked changed, the file saved and opened again.
FuzzOutcome fuzzFontFile(const uint8_t *data, size_t size);

// The same bytes as a buffer of serialised character outline records: every
// record the heads reach is read, written back and compared; false when a
// record read back differs from its bytes.
bool fuzzOutlineRecords(const uint8_t *data, size_t size);

// The same bytes as a direct-access outline font file: opened in both access
// kinds, its characters stepped through, one rewritten, written back; false
// when it does not open.
bool fuzzDirectAccessFile(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
