#pragma once
// Conversions between UTF-32, UTF-16 and UTF-8 in caller buffers. Each takes
// the address of a source cursor, the source end, the address of a target
// cursor, the target end and the flags, advances both cursors past what it
// converted and returns a result: on 1, 2 and 3 the source cursor stays at
// the first unit not converted (but where noted in utfconvert.cpp).
#include <cstdint>

enum UtfResult : int {
    UtfConversionOk = 0,
    UtfSourceExhausted = 1, // the source ends inside a sequence
    UtfTargetExhausted = 2, // no room for the next character
    UtfSourceIllegal = 3,   // ill-formed source
};

enum UtfFlags : int { UtfStrict = 0, UtfLenient = 1 };

int Utf32ToUtf16(const uint32_t **source, const uint32_t *sourceEnd, uint16_t **target, uint16_t *targetEnd, int flags);
int Utf16ToUtf32(const uint16_t **source, const uint16_t *sourceEnd, uint32_t **target, uint32_t *targetEnd, int flags);
int Utf16ToUtf8(const uint16_t **source, const uint16_t *sourceEnd, uint8_t **target, uint8_t *targetEnd, int flags);
int Utf8ToUtf16(const uint8_t **source, const uint8_t *sourceEnd, uint16_t **target, uint16_t *targetEnd, int flags);
int Utf32ToUtf8(const uint32_t **source, const uint32_t *sourceEnd, uint8_t **target, uint8_t *targetEnd, int flags);
int Utf8ToUtf32(const uint8_t **source, const uint8_t *sourceEnd, uint32_t **target, uint32_t *targetEnd, int flags);

// True when length is 1 to 4 and the bytes are one well-formed sequence of
// that length.
bool IsLegalUtf8(const uint8_t *bytes, int length);
// True when the sequence that starts at bytes (its length from the lead byte)
// ends before end and is well formed.
bool IsLegalUtf8Sequence(const uint8_t *bytes, const uint8_t *end);
