/*
 * Declares a byte string that owns its buffer, with the comparison, concatenation and stream
 * functions around it. The object holds a heap, a capacity and a pointer, while the length lives
 * in the first bytes of the buffer. A null pointer therefore stands for the empty string, and the
 * public accessors test for it before they touch the header. The comparison operators take the
 * sign of compare, so ordering and equality agree with each other.
 */
#pragma once
// PS_String: the interpreter's byte string of up to 65535 bytes, counted 1-based, its buffer
// (a 16-bit length, the characters, a zero byte) from a VM_UTIL heap.
#include "vmutil.h"

#include <cstdint>
#include <istream>
#include <ostream>

class PS_String
{
public:
    PS_String() = default;
    explicit PS_String(VM_Heap heap) : heap_(heap) {}
    PS_String(const PS_String &text, VM_Heap heap);
    // Not explicit, so a C string converts silently where a PS_String is expected.
    PS_String(const char *text, VM_Heap heap = nullptr);
    PS_String(uint16_t capacity, VM_Heap heap);
    PS_String(const PS_String &other);
    // Takes over the buffer and empties the source, whose destructor would otherwise free the same
    // memory. The class declares no move assignment, so assigning a temporary goes through the
    // copy assignment.
    PS_String(PS_String &&other) noexcept : heap_(other.heap_), capacity_(other.capacity_), buffer_(other.buffer_)
    {
        other.capacity_ = 0;
        other.buffer_ = nullptr;
    }
    ~PS_String() { clear(); }

    PS_String &operator=(const char *text);
    PS_String &operator=(const PS_String &other);
    PS_String &operator+=(const PS_String &other);
    PS_String &operator+=(char c);
    char *operator[](int32_t index);
    const char *operator[](int32_t index) const;

    void clear();
    void reserve(int32_t n);
    // Appending past 65535 bytes stops there: the text is cut, never written beyond the buffer.
    void append(const char *bytes, int32_t n);
    void setLength(int32_t n);
    PS_String mid(int32_t start, int32_t count) const;
    int32_t find(const PS_String &other) const;
    PS_String trimRight() const;
    PS_String trim() const;
    PS_String replaceAll(const PS_String &from, const PS_String &to) const;

    int compare(const PS_String &other) const;
    int compare(const char *text) const;
    int compare(char c) const;

    // Null, not "", for a string without a buffer: test isEmpty before passing the result to a C
    // function that needs text.
    char *data() { return buffer_ ? chars() : nullptr; }
    const char *data() const { return buffer_ ? chars() : nullptr; }
    const char *c_str() const { return data(); }
    uint16_t length() const { return buffer_ ? storedLength() : 0; }
    int32_t size() const { return length(); }
    bool isEmpty() const { return length() == 0; }
    uint16_t capacity() const { return capacity_; }
    VM_Heap heap() const { return heap_; }

    // The largest value the 16-bit length can hold. Sizes arrive as int32_t and can exceed it, so
    // they must be limited before they are narrowed.
    static constexpr int32_t kMaxLength = 65535;

private:
    char *chars() const { return reinterpret_cast<char *>(buffer_ + 2); }
    // Low byte first, put together byte by byte, so neither alignment nor the host's byte order
    // matters: bytes 1 and 2 give 1 + 2 * 256 = 513. Needs a buffer.
    uint16_t storedLength() const { return uint16_t(buffer_[0] | (buffer_[1] << 8)); }
    // Writes the header alone: the ending zero byte and the check against the capacity are left to
    // the caller.
    void storeLength(uint16_t n)
    {
        buffer_[0] = uint8_t(n & 0xff);
        buffer_[1] = uint8_t(n >> 8);
    }

    VM_Heap heap_ = nullptr;
    uint16_t capacity_ = 0;
    uint8_t *buffer_ = nullptr;
};

int PS_String_Compare(const char *text, const PS_String &s);
int PS_String_Compare(char c, const PS_String &s);

// Concatenation into a result the caller passes empty.
void PS_String_Concat(PS_String &result, const PS_String &a, const PS_String &b);
void PS_String_Concat(PS_String &result, const PS_String &a, const char *b);
void PS_String_Concat(PS_String &result, const PS_String &a, char b);
void PS_String_Concat(PS_String &result, const char *a, const PS_String &b);
void PS_String_Concat(PS_String &result, char a, const PS_String &b);
PS_String operator+(const PS_String &a, const PS_String &b);
PS_String operator+(const PS_String &a, const char *b);
PS_String operator+(const PS_String &a, char b);
PS_String operator+(const char *a, const PS_String &b);
PS_String operator+(char a, const PS_String &b);

inline bool operator==(const PS_String &a, const PS_String &b) { return a.compare(b) == 0; }
inline bool operator!=(const PS_String &a, const PS_String &b) { return a.compare(b) != 0; }
inline bool operator==(const PS_String &a, const char *b) { return a.compare(b) == 0; }
inline bool operator!=(const PS_String &a, const char *b) { return a.compare(b) != 0; }
inline bool operator<(const PS_String &a, const PS_String &b) { return a.compare(b) < 0; }
inline bool operator<=(const PS_String &a, const PS_String &b) { return a.compare(b) <= 0; }
inline bool operator>(const PS_String &a, const PS_String &b) { return a.compare(b) > 0; }
inline bool operator>=(const PS_String &a, const PS_String &b) { return a.compare(b) >= 0; }

std::ostream &operator<<(std::ostream &out, const PS_String &s);
void PS_String_Print(std::ostream &out, const PS_String &s);
std::istream &PS_Read_Line(std::istream &in, PS_String &s);
