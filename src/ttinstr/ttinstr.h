#pragma once
// Decoding of one TrueType instruction into its mnemonic and pushed values.
#include "sfntstatus.h"

#include <cstdint>

// Decodes the instruction at *cursor, which must be below end, and moves
// *cursor past it and its inline data, never beyond end. Push instructions
// append their values to values (bytes 0..255, words stored unsigned) while
// *count is below capacity; other instructions leave values and *count alone.
// Returns the mnemonic in a static buffer, valid until the next call.
// *status (when given) is 0, or SFNT_INVALID when the stream ends inside the
// instruction: then only the whole data items before end are appended.
const char *ttInstructionDisassemble(const uint8_t **cursor, const uint8_t *end, int32_t *values,
                                     int *count, int capacity, SfntStatus *status = nullptr);
