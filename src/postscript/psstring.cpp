/*
 * Keeps counted byte text in a single heap block that also holds its length and a closing zero.
 * Changes to the text go through append and setLength, which call reserve to grow the block.
 * Growth stops at kMaxLength, and neither that limit nor a failed allocation is reported: the text
 * is simply cut to what fits. Positions count from 1, which leaves 0 free to mean not found.
 * Searching, replacing and joining are built on these few steps.
 */
#include "psstring.h"

#include <cstring>

PS_String::PS_String(const PS_String &text, VM_Heap heap) : heap_(heap)
{
    append(text.data(), text.length());
}

PS_String::PS_String(const char *text, VM_Heap heap) : heap_(heap)
{
    if (text)
        append(text, int32_t(std::strlen(text)));
}

PS_String::PS_String(uint16_t capacity, VM_Heap heap) : heap_(heap)
{
    reserve(capacity);
}

// A plain copy allocates from the other string's heap, while the constructors above take the heap
// from the caller.
PS_String::PS_String(const PS_String &other) : heap_(other.heap_)
{
    append(other.data(), other.length());
}

PS_String &PS_String::operator=(const char *text)
{
    setLength(0);
    if (text)
        append(text, int32_t(std::strlen(text)));
    return *this;
}

PS_String &PS_String::operator=(const PS_String &other)
{
    // Without this test, setLength(0) would erase the text about to be copied. Assignment keeps
    // this string's own heap and reuses its buffer when that is large enough.
    if (&other == this)
        return *this;
    setLength(0);
    append(other.data(), other.length());
    return *this;
}

PS_String &PS_String::operator+=(const PS_String &other)
{
    if (&other == this) {
        // Growing frees the old buffer, which would leave append reading from freed memory if it
        // were given this string's own bytes.
        const PS_String copy(other);
        append(copy.data(), copy.length());
    } else {
        append(other.data(), other.length());
    }
    return *this;
}

PS_String &PS_String::operator+=(char c)
{
    append(&c, 1);
    return *this;
}

// Returns a pointer to the character, not the character. An index outside 1 to the length gives
// the closing zero: for "abc", both 0 and 4 do.
char *PS_String::operator[](int32_t index)
{
    static char empty = 0;
    if (!buffer_) {
        // The byte is shared by all strings without a buffer and a caller may have written to it,
        // so it is zeroed on each call.
        empty = 0;
        return &empty;
    }
    const int32_t n = storedLength();
    return chars() + (index >= 1 && index <= n ? index - 1 : n);
}

const char *PS_String::operator[](int32_t index) const
{
    if (!buffer_)
        return "";
    const int32_t n = storedLength();
    return chars() + (index >= 1 && index <= n ? index - 1 : n);
}

void PS_String::clear()
{
    if (buffer_) {
        // The size handed back must match the one allocated in reserve: the capacity plus three
        // bytes for the length and the closing zero.
        VM_Free(int32_t(capacity_) + 3, buffer_, heap_);
        buffer_ = nullptr;
    }
    capacity_ = 0;
}

// Only ever grows the block. On a failed allocation the old buffer and capacity stay as they were,
// so callers must look at capacity_ afterwards instead of assuming n.
void PS_String::reserve(int32_t n)
{
    if (n <= 0 || n <= capacity_)
        return;
    if (n > kMaxLength)
        n = kMaxLength;
    // Tested again because the limit may have brought n down to the capacity already held.
    if (n <= capacity_)
        return;
    uint8_t *fresh = static_cast<uint8_t *>(VM_Alloc(n + 3, heap_));
    if (!fresh)
        return;
    if (buffer_) {
        // The whole block is copied, so the stored length and closing zero move along with the
        // text.
        VM_Copy(int32_t(capacity_) + 3, buffer_, fresh);
        VM_Free(int32_t(capacity_) + 3, buffer_, heap_);
    }
    buffer_ = fresh;
    capacity_ = uint16_t(n);
}

void PS_String::append(const char *bytes, int32_t n)
{
    if (n < 0)
        return;
    const int32_t old = length();
    int64_t want = int64_t(old) + n;
    if (want > kMaxLength)
        want = kMaxLength;
    reserve(int32_t(want));
    if (!buffer_)
        return;
    // A failed growth leaves the old buffer: copy only what fits in it.
    if (want > capacity_)
        want = capacity_;
    // If 5 characters are held, 4 are added and growth fails at capacity 7, want drops from 9 to 7
    // and only 2 bytes are taken.
    const int32_t take = int32_t(want) - old;
    if (take > 0 && bytes)
        std::memmove(chars() + old, bytes, size_t(take));
    chars()[want] = 0;
    storeLength(uint16_t(want));
}

// Shortening keeps the buffer for reuse. Lengthening does not fill the added characters, so the
// caller must write them.
void PS_String::setLength(int32_t n)
{
    if (n < 0)
        n = 0;
    if (n > kMaxLength)
        n = kMaxLength;
    if (length() < n)
        reserve(n);
    if (!buffer_)
        return;
    if (n > capacity_)
        n = capacity_;
    storeLength(uint16_t(n));
    chars()[n] = 0;
}

PS_String PS_String::mid(int32_t start, int32_t count) const
{
    PS_String result;
    if (start < 1)
        start = 1;
    const int32_t n = length();
    if (start > n || count < 1)
        return result;
    // Compared this way round so that a huge count cannot overflow. "abcd" from 3 with count 5
    // takes 4 - 3 + 1 = 2 characters, "cd".
    const int32_t take = count < n - start + 1 ? count : n - start + 1;
    result.append(chars() + start - 1, take);
    return result;
}

int32_t PS_String::find(const PS_String &other) const
{
    const int32_t ns = length(), nt = other.length();
    if (ns == 0 || nt == 0)
        return 0;
    const char *s = data(), *t = other.data();
    for (int32_t i = 0; i < ns;) {
        // Here i is still the number of positions tried; the search ends once fewer characters
        // remain than other has. After the increment it is the position counted from 1, so "ca" in
        // "abcab" gives 3.
        if (ns - nt - i < 0)
            return 0;
        ++i;
        if (s[i - 1] != t[0])
            continue;
        int32_t j = 2;
        while (j <= nt && s[i + j - 2] == t[j - 1])
            ++j;
        if (j > nt)
            return i;
    }
    return 0;
}

PS_String PS_String::trimRight() const
{
    int32_t n = length();
    while (n > 0 && chars()[n - 1] == ' ')
        --n;
    return mid(1, n);
}

PS_String PS_String::trim() const
{
    int32_t p = 1;
    const int32_t n = length();
    while (p <= n && chars()[p - 1] == ' ')
        ++p;
    return mid(p, n - p + 1).trimRight();
}

// Text put in is not searched again, so replacing "a" by "aa" in "aa" ends with "aaaa". An empty
// from has no match to step over and just returns a copy.
PS_String PS_String::replaceAll(const PS_String &from, const PS_String &to) const
{
    PS_String result;
    int32_t start = 1, remaining = length();
    if (from.isEmpty())
        return PS_String(*this, nullptr);
    for (;;) {
        const PS_String rest = mid(start, remaining);
        const int32_t p = rest.find(from);
        if (p == 0) {
            result += rest;
            break;
        }
        result.append(rest.data(), p - 1);
        result += to;
        // Steps past the text before the match and the match itself. In "xaby" with "ab" replaced,
        // p is 2, so start goes from 1 to 4 and remaining from 4 to 1, leaving "y".
        start += p - 1 + from.length();
        remaining -= p - 1 + from.length();
        if (remaining <= 0)
            break;
    }
    return result;
}

namespace {

// Bytes compare as unsigned, so those from 128 up sort after ASCII. When one text begins the
// other, the shorter sorts first: "ab" against "abc" gives -1.
int compareBytes(const char *a, int32_t na, const char *b, int32_t nb)
{
    const int32_t n = na < nb ? na : nb;
    // As strncmp over the shorter length: it stops where both hold a zero byte.
    for (int32_t i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
    if (na == nb)
        return 0;
    return na > nb ? 1 : -1;
}

} // namespace

int PS_String::compare(const PS_String &other) const
{
    return compareBytes(data(), length(), other.data(), other.length());
}

int PS_String::compare(const char *text) const
{
    return compareBytes(data(), length(), text ? text : "", text ? int32_t(std::strlen(text)) : 0);
}

int PS_String::compare(char c) const
{
    return compareBytes(data(), length(), &c, 1);
}

int PS_String_Compare(const char *text, const PS_String &s)
{
    // The operands are swapped, so the sign is turned; compare returns only -1, 0 or 1.
    return -s.compare(text);
}

int PS_String_Compare(char c, const PS_String &s)
{
    return -s.compare(c);
}

// Adds to whatever result already holds; the operators below pass an empty string. Reserving first
// lets both parts go in with one allocation in that case.
void PS_String_Concat(PS_String &result, const PS_String &a, const PS_String &b)
{
    result.reserve(int32_t(a.length()) + b.length());
    result += a;
    result += b;
}

void PS_String_Concat(PS_String &result, const PS_String &a, const char *b)
{
    const int32_t nb = b ? int32_t(std::strlen(b)) : 0;
    result.reserve(a.length() + nb);
    result += a;
    result.append(b, nb);
}

void PS_String_Concat(PS_String &result, const PS_String &a, char b)
{
    result.reserve(a.length() + 1);
    result += a;
    result += b;
}

void PS_String_Concat(PS_String &result, const char *a, const PS_String &b)
{
    const int32_t na = a ? int32_t(std::strlen(a)) : 0;
    result.reserve(na + b.length());
    result.append(a, na);
    result += b;
}

void PS_String_Concat(PS_String &result, char a, const PS_String &b)
{
    result.reserve(1 + b.length());
    result += a;
    result += b;
}

PS_String operator+(const PS_String &a, const PS_String &b)
{
    PS_String r;
    PS_String_Concat(r, a, b);
    return r;
}

PS_String operator+(const PS_String &a, const char *b)
{
    PS_String r;
    PS_String_Concat(r, a, b);
    return r;
}

PS_String operator+(const PS_String &a, char b)
{
    PS_String r;
    PS_String_Concat(r, a, b);
    return r;
}

PS_String operator+(const char *a, const PS_String &b)
{
    PS_String r;
    PS_String_Concat(r, a, b);
    return r;
}

PS_String operator+(char a, const PS_String &b)
{
    PS_String r;
    PS_String_Concat(r, a, b);
    return r;
}

std::ostream &operator<<(std::ostream &out, const PS_String &s)
{
    // Written by length, so zero bytes inside the text are output too.
    if (s.data())
        out.write(s.data(), s.length());
    return out;
}

void PS_String_Print(std::ostream &out, const PS_String &s)
{
    out << s;
}

// The newline is read but not stored. A last line without one leaves its text in s with the stream
// already failed, so test s as well as the stream. Characters beyond kMaxLength are read and
// dropped.
std::istream &PS_Read_Line(std::istream &in, PS_String &s)
{
    s.setLength(0);
    char c;
    while (in.get(c) && c != '\n')
        s += c;
    return in;
}
