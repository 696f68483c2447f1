/*
 * Turns a glyph name into one character code. The suffix from the first period on is cut, a binary
 * search of the sorted name table comes first, and the hexadecimal forms are tried only when the
 * table lacks the name.
 */
#include "aglnames.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool upperHex(const std::string &s, size_t from, size_t count, uint32_t *value)
{
    if (s.size() != from + count)
        return false;
    uint32_t v = 0;
    for (size_t i = from; i < s.size(); ++i) {
        const char c = s[i];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            return false;
        v = v * 16 + uint32_t(d);
    }
    *value = v;
    return true;
}

bool scalar(uint32_t v) { return v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF); }

} // namespace

uint32_t aglCharacterOf(const char *glyphName)
{
    if (!glyphName)
        return 0;
    std::string name = glyphName;
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    // A name of several components stands for several characters.
    if (name.empty() || name.find('_') != std::string::npos)
        return 0;
    size_t lo = 0, hi = size_t(aglNameCount);
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int c = std::strcmp(aglNames[mid].name, name.c_str());
        if (c == 0)
            return aglNames[mid].code;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    uint32_t v = 0;
    // "uni0041" gives 0x41, while "uniD800" names a surrogate and gives 0. upperHex wants its
    // digits to end the name, so "uni00410042" matches neither this form nor the next and also
    // gives 0.
    if (name.compare(0, 3, "uni") == 0 && upperHex(name, 3, 4, &v))
        return scalar(v) ? v : 0;
    if (name[0] == 'u')
        for (size_t digits = 4; digits <= 6; ++digits)
            if (upperHex(name, 1, digits, &v))
                return scalar(v) ? v : 0;
    return 0;
}
