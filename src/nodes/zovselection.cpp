/*
 * Parses a comma-separated list of indexes and ranges into a selection and prints one back in a
 * form the parser can read. setText scans one item at a time, reads its numbers through readNumber
 * and adds the result to the ranges already held. text builds its string in m_text, which the
 * returned pointer refers to.
 */
#include "zovselection.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A decimal number from 0 to 65535 at p; its end in *end.
bool readShort(const char *p, const char **end, uint64_t *value)
{
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    uint64_t v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        v = v * 10 + uint64_t(*p - '0');
        // Checked at each digit, so v cannot overflow however long the number is.
        if (v > 65535)
            return false;
        ++p;
    }
    *end = p;
    *value = v;
    return true;
}

// One number of a selection text: a "high;low" pair of 16-bit halves, or a C
// integer in any base. False when nothing can be read or it exceeds upper.
bool readNumber(const char *p, const char **end, uint64_t upper, uint64_t *value)
{
    uint64_t high = 0, low = 0;
    const char *q = nullptr;
    // "1;2" gives 1 * 65536 + 2 = 65538. Without a valid pair the text is read again from p, where
    // "0x10" is 16 and "010" is octal 8.
    if (readShort(p, &q, &high) && *q == ';' && readShort(q + 1, &q, &low)) {
        *value = high * 65536 + low;
        *end = q;
        return *value <= upper;
    }
    errno = 0;
    char *e = nullptr;
    const unsigned long long v = std::strtoull(p, &e, 0);
    if (e == p || errno == ERANGE || v > upper)
        return false;
    *value = v;
    *end = e;
    return true;
}

} // namespace

template <class T> void zovselection<T>::setText(const char *text)
{
    if (!text)
        return;
    // Anything up to the last colon is taken as a label and skipped.
    if (const char *colon = std::strrchr(text, ':'))
        text = colon + 1;
    const uint64_t upper = uint64_t(m_upper);
    T numbers[2] = {0, 0};
    int count = 0;
    bool dash = false;
    bool dropped = false; // skip to the next ","
    bool ended = false;   // keep what the item has, skip to the next ","
    for (const char *p = text;; ) {
        const char c = *p;
        if (c == ',' || c == '\0') {
            // One number is added even if a dash follows it, so "5-" selects 5. "9-3" selects 3 to
            // 9, as Range orders its ends.
            if (!dropped && count == 1)
                add(numbers[0]);
            else if (!dropped && count == 2)
                addRange(numbers[0], numbers[1]);
            if (c == '\0')
                break;
            count = 0;
            dash = dropped = ended = false;
            ++p;
            continue;
        }
        if (dropped || ended || isBlank(c)) {
            ++p;
            continue;
        }
        if (c == '-') {
            if (count == 1 && !dash)
                dash = true;
            else
                dropped = true;
            ++p;
            continue;
        }
        const bool expected = (count == 0 && !dash) || (count == 1 && dash);
        // Keeps signs away from strtoull, which would accept them. An unexpected character
        // discards the whole item, so "5 x" adds nothing.
        if (!expected || !std::strchr("0123456789ABCDEFabcdef;", c)) {
            dropped = true;
            ++p;
            continue;
        }
        uint64_t v = 0;
        const char *e = p;
        if (!readNumber(p, &e, upper, &v)) {
            // Unlike dropped, this keeps a first number already read: "5-99999999999" still adds
            // 5.
            ended = true;
            ++p;
            continue;
        }
        numbers[count++] = T(v);
        p = e;
    }
    normalize();
}

template <class T>
const char *zovselection<T>::text(int width) const
    requires std::is_same_v<T, uint32_t>
{
    // Widths give the minimum number of digits, so 0x1234 at width 1 prints in full. The ranges 3
    // to 5 and 9 at width 1 give "0x03 - 0x05, 0x09".
    const char *format = "0x%08x";
    if (width < 0)
        format = "%u";
    else if (width == 1)
        format = "0x%02x";
    else if (width == 2)
        format = "0x%04x";
    else if (width == 3)
        format = "0x%06x";
    m_text.clear();
    char number[16];
    for (size_t k = 0; k < m_ranges.size(); ++k) {
        if (k)
            m_text += ", ";
        std::snprintf(number, sizeof number, format, unsigned(m_ranges[k].first));
        m_text += number;
        if (m_ranges[k].last != m_ranges[k].first) {
            std::snprintf(number, sizeof number, format, unsigned(m_ranges[k].last));
            m_text += " - ";
            m_text += number;
        }
    }
    return m_text.c_str();
}

// The header declares both instantiations extern, so they must stay here. The int32_t one has no
// text(), whose constraint it does not meet.
template class zovselection<int32_t>;
template class zovselection<uint32_t>;
