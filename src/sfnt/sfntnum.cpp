/*
 * Converts between packed integers and their text or floating-point forms, without any shared
 * state. Tags and codes hold their first character in the highest byte, so shifts give the same
 * result on every host. Conversions from double clamp out-of-range input instead of overflowing.
 */
#include "sfntnum.h"

#include <cctype>
#include <cmath>

// 0x676C7966 gives "glyf"; buf needs 5 bytes.
char *SfntTagToString(uint32_t tag, char *buf)
{
    buf[0] = char(tag >> 24);
    buf[1] = char(tag >> 16);
    buf[2] = char(tag >> 8);
    buf[3] = char(tag);
    buf[4] = 0;
    return buf;
}

char *SfntCodeToString(uint16_t code, char *buf)
{
    buf[0] = char(code >> 8);
    buf[1] = char(code);
    buf[2] = 0;
    return buf;
}

// Reading stops at the terminator and blanks fill the rest: "a" with n = 4 gives 0x61202020. A
// null s gives only blanks.
static uint32_t packBlankPadded(const char *s, int n)
{
    uint32_t v = 0;
    bool ended = (s == nullptr);
    for (int i = 0; i < n; ++i) {
        unsigned char c = ' ';
        if (!ended) {
            if (s[i] == 0)
                ended = true;
            else
                c = (unsigned char)s[i];
        }
        v = (v << 8) | c;
    }
    return v;
}

uint32_t SfntStringToTag(const char *s) { return packBlankPadded(s, 4); }
uint16_t SfntStringToCode(const char *s) { return uint16_t(packBlankPadded(s, 2)); }

uint32_t SfntTagToLower(uint32_t tag)
{
    uint32_t out = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        uint32_t c = (tag >> shift) & 0xFF;
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        out |= c << shift;
    }
    return out;
}

// Bytes compare as unsigned, so 0x80 and above sort after ASCII. The third argument is ignored.
int SfntCompareTags(uint32_t a, uint32_t b, int)
{
    if (a == b)
        return 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        if (ca != cb)
            return ca - cb;
    }
    return 0;
}

// Only the low 16 bits count, as a signed value: 0xC000 gives -1.0.
double ttF2Dot14ToDouble(int v) { return double(int16_t(v)) / 16384.0; }
double ttFixedToDouble(int v) { return double(int32_t(v)) / 65536.0; }

int16_t ttDoubleToF2Dot14(double x)
{
    if (std::isnan(x))
        return 0;
    if (x < -2.0)
        x = -2.0;
    // This limit is 32767 / 16384, the largest value that still fits int16_t.
    if (x > 1.99993896484375)
        x = 1.99993896484375;
    return int16_t(std::trunc(x * 16384.0));
}

int32_t ttDoubleToFixed(double x)
{
    if (std::isnan(x))
        return 0;
    const double hi = 2147483647.0 / 65536.0;
    if (x < -32768.0)
        x = -32768.0;
    if (x > hi)
        x = hi;
    return int32_t(std::trunc(x * 65536.0));
}

// A half above 0xFFFF makes the whole result 0.
void ttMakeUInt16Pair(const uint32_t *hi, const uint32_t *lo, int32_t *out)
{
    if (*hi > 0xFFFF || *lo > 0xFFFF)
        *out = 0;
    else
        *out = int32_t((*hi << 16) | *lo);
}

void ttSplitUInt16Pair(const uint32_t *v, int32_t *hi, int32_t *lo)
{
    *hi = int32_t(*v >> 16);
    *lo = int32_t(*v & 0xFFFF);
}

int ttIsPrintChar(int c) { return std::isprint((unsigned char)c) ? 1 : 0; }
int ttIsPrintCode(int c) { return ttIsPrintChar(c >> 8) && ttIsPrintChar(c); }
int ttIsPrintTag(int t)
{
    return ttIsPrintChar(t >> 24) && ttIsPrintChar(t >> 16) && ttIsPrintChar(t >> 8) && ttIsPrintChar(t);
}
