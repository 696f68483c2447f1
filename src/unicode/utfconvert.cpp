/*
 * Converts text between UTF-32, UTF-16 and UTF-8 one character at a time, in buffers the caller
 * owns. Each conversion works on local copies of the two cursors, passes each character through a
 * 32-bit value and stores both cursors back on the way out, whatever the result, so a caller can
 * make room or add input and call again. Strict mode stops at a surrogate that does not belong;
 * lenient mode lets it through or writes U+FFFD, depending on the conversion. The readers and
 * writers keep no state between calls.
 */
#include "utfconvert.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;
constexpr uint32_t kMaxBmp = 0xFFFF;
constexpr uint32_t kMaxUnicode = 0x10FFFF;
constexpr uint32_t kHighFirst = 0xD800, kHighLast = 0xDBFF, kLowFirst = 0xDC00, kLowLast = 0xDFFF;

// Trailing bytes by lead byte: the 5- and 6-byte forms of the original UTF-8
// are counted so that their bytes are rejected as one sequence.
int trailingBytes(uint8_t lead)
{
    // A continuation byte, 0x80 to 0xBF, also gives 0 here; IsLegalUtf8 then turns it down as a
    // one-byte sequence.
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

// Indexed by trailing bytes: the sum that the marker bits of lead and continuation bytes leave in
// the plain shift-and-add of readUtf8. For C3 A9 the sum is (0xC3 << 6) + 0xA9 = 0x3169, and less
// 0x3080 that is U+00E9.
constexpr uint32_t kOffsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};
// Indexed by the whole length of the sequence, not by trailing bytes; entry 1 is 0, so ASCII is
// written unchanged.
constexpr uint8_t kFirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

bool isSurrogate(uint32_t c) { return c >= kHighFirst && c <= kLowLast; }

int utf8Length(uint32_t c)
{
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (c < 0x10000)
        return 3;
    return 4;
}

void writeUtf8(uint32_t c, int bytes, uint8_t *out)
{
    // Fills from the last byte back, since the low six bits belong there. U+20AC in 3 bytes gives
    // 0xAC, then 0x82, and the 2 that is left joins 0xE0 as 0xE2. The caller has checked that
    // there is room for all the bytes.
    for (int i = bytes - 1; i > 0; --i) {
        out[i] = uint8_t((c | 0x80) & 0xBF);
        c >>= 6;
    }
    out[0] = uint8_t(c | kFirstByteMark[bytes]);
}

// Reads one UTF-16 character; 0 when one was read, else the result code with
// nothing consumed.
int readUtf16(const uint16_t *&s, const uint16_t *end, int flags, uint32_t &c)
{
    c = *s;
    if (c >= kHighFirst && c <= kHighLast) {
        // A high surrogate in the last unit may still get its partner from the next piece of
        // input, so this is reported as exhausted in lenient mode too.
        if (s + 1 >= end)
            return UtfSourceExhausted;
        const uint32_t c2 = s[1];
        if (c2 >= kLowFirst && c2 <= kLowLast) {
            // D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 = U+1F600.
            c = ((c - kHighFirst) << 10) + (c2 - kLowFirst) + 0x10000;
            s += 2;
            return UtfConversionOk;
        }
        if (flags == UtfStrict)
            return UtfSourceIllegal;
    } else if (flags == UtfStrict && c >= kLowFirst && c <= kLowLast) {
        return UtfSourceIllegal;
    }
    // One unit is consumed: a plain BMP character or, in lenient mode, an unpaired surrogate
    // handed on as it is.
    ++s;
    return UtfConversionOk;
}

// Reads one UTF-8 sequence into c; 0 when read, else the result code with
// nothing consumed.
int readUtf8(const uint8_t *&s, const uint8_t *end, uint32_t &c, int &length)
{
    const int extra = trailingBytes(*s);
    // Comes before the legality check, which reads all the bytes the lead byte calls for. A
    // sequence cut off by the end is therefore reported as exhausted, even if the bytes present
    // could not begin a legal one.
    if (extra >= end - s)
        return UtfSourceExhausted;
    if (!IsLegalUtf8(s, extra + 1))
        return UtfSourceIllegal;
    c = 0;
    for (int i = 0; i <= extra; ++i) {
        c = (c << 6) + s[i];
    }
    c -= kOffsets[extra];
    length = extra + 1;
    s += length;
    return UtfConversionOk;
}

// Writes c as UTF-16 (one unit or a pair); false when there is no room.
bool writeUtf16(uint32_t c, uint16_t *&t, uint16_t *end)
{
    if (c <= kMaxBmp) {
        if (t >= end)
            return false;
        *t++ = uint16_t(c);
        return true;
    }
    // Both units must fit before either is written, so the target never ends in half a pair.
    if (end - t < 2)
        return false;
    c -= 0x10000;
    *t++ = uint16_t((c >> 10) + kHighFirst);
    *t++ = uint16_t((c & 0x3FF) + kLowFirst);
    return true;
}

} // namespace

int Utf32ToUtf16(const uint32_t **source, const uint32_t *sourceEnd, uint16_t **target, uint16_t *targetEnd, int flags)
{
    int result = UtfConversionOk;
    const uint32_t *s = *source;
    uint16_t *t = *target;
    while (s < sourceEnd) {
        uint32_t c = *s;
        if (isSurrogate(c)) {
            if (flags == UtfStrict) {
                result = UtfSourceIllegal;
                break;
            }
            c = kReplacement;
        } else if (c > kMaxUnicode) {
            if (flags == UtfStrict) {
                // Skipped, and the conversion goes on past it.
                result = UtfSourceIllegal;
                ++s;
                continue;
            }
            c = kReplacement;
        }
        // The source moves on only after the write, so on a full target it still points at the
        // character that had no room.
        if (!writeUtf16(c, t, targetEnd)) {
            result = UtfTargetExhausted;
            break;
        }
        ++s;
    }
    *source = s;
    *target = t;
    return result;
}

int Utf16ToUtf32(const uint16_t **source, const uint16_t *sourceEnd, uint32_t **target, uint32_t *targetEnd, int flags)
{
    int result = UtfConversionOk;
    const uint16_t *s = *source;
    uint32_t *t = *target;
    while (s < sourceEnd) {
        // Checked before reading, so there is no consumed input to give back when the target is
        // full.
        if (t >= targetEnd) {
            result = UtfTargetExhausted;
            break;
        }
        uint32_t c = 0;
        result = readUtf16(s, sourceEnd, flags, c);
        if (result != UtfConversionOk)
            break;
        *t++ = c;
    }
    *source = s;
    *target = t;
    return result;
}

int Utf16ToUtf8(const uint16_t **source, const uint16_t *sourceEnd, uint8_t **target, uint8_t *targetEnd, int flags)
{
    int result = UtfConversionOk;
    const uint16_t *s = *source;
    uint8_t *t = *target;
    while (s < sourceEnd) {
        const uint16_t *start = s;
        uint32_t c = 0;
        result = readUtf16(s, sourceEnd, flags, c);
        if (result != UtfConversionOk)
            break;
        const int bytes = utf8Length(c);
        // The byte count is known only after decoding, so the source goes back to the start of the
        // character, which may have been a pair of two units.
        if (targetEnd - t < bytes) {
            s = start;
            result = UtfTargetExhausted;
            break;
        }
        writeUtf8(c, bytes, t);
        t += bytes;
    }
    *source = s;
    *target = t;
    return result;
}

int Utf8ToUtf16(const uint8_t **source, const uint8_t *sourceEnd, uint16_t **target, uint16_t *targetEnd, int flags)
{
    int result = UtfConversionOk;
    const uint8_t *s = *source;
    uint16_t *t = *target;
    while (s < sourceEnd) {
        const uint8_t *start = s;
        uint32_t c = 0;
        int length = 0;
        result = readUtf8(s, sourceEnd, c, length);
        if (result != UtfConversionOk)
            break;
        if (isSurrogate(c) || c > kMaxUnicode) {
            if (flags == UtfStrict) {
                s = start;
                result = UtfSourceIllegal;
                break;
            }
            c = kReplacement;
        }
        if (!writeUtf16(c, t, targetEnd)) {
            s = start;
            result = UtfTargetExhausted;
            break;
        }
    }
    *source = s;
    *target = t;
    return result;
}

int Utf32ToUtf8(const uint32_t **source, const uint32_t *sourceEnd, uint8_t **target, uint8_t *targetEnd, int flags)
{
    int result = UtfConversionOk;
    const uint32_t *s = *source;
    uint8_t *t = *target;
    while (s < sourceEnd) {
        uint32_t c = *s;
        bool illegal = false;
        if (flags == UtfStrict && isSurrogate(c)) {
            result = UtfSourceIllegal;
            break;
        }
        // In both modes a value past U+10FFFF becomes U+FFFD and the conversion goes on. The
        // result is set after the write and later characters do not reset it, so the caller can
        // get UtfSourceIllegal with the whole source converted.
        if (c > kMaxUnicode) {
            c = kReplacement;
            illegal = true;
        }
        const int bytes = utf8Length(c);
        if (targetEnd - t < bytes) {
            result = UtfTargetExhausted;
            break;
        }
        writeUtf8(c, bytes, t);
        t += bytes;
        ++s;
        if (illegal)
            result = UtfSourceIllegal;
    }
    *source = s;
    *target = t;
    return result;
}

int Utf8ToUtf32(const uint8_t **source, const uint8_t *sourceEnd, uint32_t **target, uint32_t *targetEnd, int flags)
{
    int result = UtfConversionOk;
    const uint8_t *s = *source;
    uint32_t *t = *target;
    while (s < sourceEnd) {
        if (t >= targetEnd) {
            result = UtfTargetExhausted;
            break;
        }
        const uint8_t *start = s;
        uint32_t c = 0;
        int length = 0;
        // Kept apart from result, so that a good sequence does not wipe out a UtfSourceIllegal set
        // by an earlier one.
        const int read = readUtf8(s, sourceEnd, c, length);
        if (read != UtfConversionOk) {
            result = read;
            break;
        }
        if (c > kMaxUnicode) {
            // Well-formed input never decodes past U+10FFFF; kept for the rule.
            c = kReplacement;
            result = UtfSourceIllegal;
        } else if (isSurrogate(c)) {
            if (flags == UtfStrict) {
                s = start;
                result = UtfSourceIllegal;
                break;
            }
            c = kReplacement;
        }
        *t++ = c;
    }
    *source = s;
    *target = t;
    return result;
}

bool IsLegalUtf8(const uint8_t *bytes, int length)
{
    if (length < 1 || length > 4)
        return false;
    // The lead byte names the length: a shorter or longer run is not one
    // sequence, even when its bytes are in range.
    if (trailingBytes(bytes[0]) + 1 != length)
        return false;
    // Starts at the third byte; the second has tighter limits for some lead bytes and is checked
    // below.
    for (int i = 2; i < length; ++i) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF)
            return false;
    }
    if (length >= 2) {
        const uint8_t a = bytes[1];
        if (a < 0x80 || a > 0xBF)
            return false;
        // After E0 and F0 a low second byte would encode a value that fits a shorter form: E0 80
        // 80 would be U+0000 again. After ED, A0 and up would give surrogates, and after F4, 90
        // and up would pass U+10FFFF.
        switch (bytes[0]) {
        case 0xE0:
            if (a < 0xA0)
                return false;
            break;
        case 0xED:
            if (a >= 0xA0)
                return false;
            break;
        case 0xF0:
            if (a < 0x90)
                return false;
            break;
        case 0xF4:
            if (a >= 0x90)
                return false;
            break;
        default:
            break;
        }
    }
    // 0x80 to 0xBF cannot lead, and C0 and C1 could only spell ASCII in two bytes.
    if (bytes[0] >= 0x80 && bytes[0] < 0xC2)
        return false;
    return bytes[0] < 0xF5;
}

bool IsLegalUtf8Sequence(const uint8_t *bytes, const uint8_t *end)
{
    if (!bytes || bytes >= end)
        return false;
    const int length = trailingBytes(*bytes) + 1;
    // The length must be checked against end first, because IsLegalUtf8 has no end pointer and
    // reads as many bytes as it is told.
    if (length > end - bytes)
        return false;
    return IsLegalUtf8(bytes, length);
}
