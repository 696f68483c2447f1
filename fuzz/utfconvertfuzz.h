#pragma once
// One fuzz run over the Unicode encoding conversions; also replayed by the tests.
#include <cstddef>
#include <cstdint>

// The bytes as UTF-8, as UTF-16 units and as UTF-32 units through all six
// conversions in both modes and with targets of several sizes, and every
// position through IsLegalUtf8Sequence. Returns 0, or -2 when a strict UTF-8
// input that converted whole does not come back byte for byte.
int fuzzUtfConvert(const uint8_t *data, size_t size);
