/*
 * Wraps two tagged unions, ZOVCode and ZOVGid, which convert to and from the plain structs
 * uclValue and uclGid through fromValue and toValue. The type tag decides which union member may
 * be read, so accessors and comparisons test it first, and an accessor asked for the wrong kind
 * returns a neutral value. Strings are held by pointer, so the characters must outlive the objects
 * and copies that refer to them. toCode carries a glyph id over to a code with the same tag number
 * and the same pointer.
 */
#pragma once
// Glyph ids and code values as the font interface passes them: small values
// of a type and a number or a name that they do not own.
#include "uclist.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

class ZOVCode
{
public:
    enum Type : int32_t { Number = 0, Pair = 1, String = 2, Unset = 3 };

    ZOVCode() : m_type(Unset), m_first(0), m_second(0) {}
    // Types 0 and 1 give zeros, 2 a null string, anything else unset.
    static ZOVCode ofType(int32_t type)
    {
        ZOVCode c;
        // The default constructor sets only the four bytes of m_first, which need not cover a
        // whole pointer, so the null text is stored separately.
        if (type == String)
            c.m_text = nullptr;
        if (type == Number || type == Pair || type == String)
            c.m_type = type;
        return c;
    }
    explicit ZOVCode(uint32_t number) : m_type(Number), m_first(number), m_second(0) {}
    ZOVCode(uint32_t code, uint32_t selector) : m_type(Pair), m_first(code), m_second(selector) {}
    explicit ZOVCode(const char *text) : m_type(String), m_text(text), m_second(0) {}
    explicit ZOVCode(const ZOVCode *other) : ZOVCode()
    {
        if (other)
            *this = *other;
    }
    static ZOVCode fromValue(const uclValue &v)
    {
        switch (v.type) {
        case Number:
            return ZOVCode(v.number);
        case Pair:
            return ZOVCode(v.number, v.selector);
        case String:
            return ZOVCode(v.name);
        default:
            return ZOVCode();
        }
    }
    uclValue toValue() const
    {
        uclValue v;
        uclValueReset(&v, m_type);
        if (m_type == Number || m_type == Pair)
            uclValueSetVar(&v, m_first, m_second);
        else if (m_type == String)
            uclValueSetString(&v, m_text);
        // Set last so that the tag equals m_type whatever the calls above left in it.
        v.type = m_type;
        return v;
    }

    int32_t type() const { return m_type; }
    bool isValid() const { return m_type != Unset; }
    // A 0 is also the answer for a string or an unset code; test type() to tell it from a real
    // zero.
    uint32_t number() const { return m_type == Number || m_type == Pair ? m_first : 0; }
    uint32_t selector() const { return m_type == Pair ? m_second : 0; }
    const char *text() const { return m_type == String ? m_text : nullptr; }

    int compare(const ZOVCode &o) const
    {
        // Kinds never compare equal: the plain number 65 sorts before the pair (65, 0), and unset
        // codes come last.
        if (m_type != o.m_type)
            return uint32_t(m_type) < uint32_t(o.m_type) ? -1 : 1;
        if (m_type == String) {
            // Compares characters, not addresses, and takes a null pointer as "", so a null and an
            // empty string are equal.
            const int c = strcmp(m_text ? m_text : "", o.m_text ? o.m_text : "");
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        if (m_type == Unset)
            return 0;
        if (m_first != o.m_first)
            return m_first < o.m_first ? -1 : 1;
        if (m_type == Pair && m_second != o.m_second)
            return m_second < o.m_second ? -1 : 1;
        return 0;
    }
    bool operator==(const ZOVCode &o) const { return compare(o) == 0; }
    bool operator!=(const ZOVCode &o) const { return compare(o) != 0; }
    bool operator<(const ZOVCode &o) const { return compare(o) < 0; }
    bool operator>(const ZOVCode &o) const { return compare(o) > 0; }

private:
    int32_t m_type;
    union {
        uint32_t m_first;
        const char *m_text;
    };
    uint32_t m_second;
};

class ZOVGid
{
public:
    // The value 1 is left out so that the numbers agree with ZOVCode::Type, which has Pair there.
    enum Type : int32_t { Number = 0, Name = 2, Unset = 3 };

    ZOVGid() : m_type(Unset), m_number(0xFFFFFFFFu) {}
    explicit ZOVGid(uint32_t number) : m_type(Number), m_number(number) {}
    explicit ZOVGid(const char *name) : m_type(Name), m_name(name) {}
    explicit ZOVGid(const ZOVGid *other) : ZOVGid()
    {
        if (other)
            *this = *other;
    }
    // State 0: a number with all bits set; 2: a null name; else unset.
    static ZOVGid ofState(int32_t state)
    {
        // This id counts as valid although its number equals the filler of an unset one; only the
        // tag tells them apart.
        if (state == Number)
            return ZOVGid(0xFFFFFFFFu);
        // The cast selects the const char * constructor; a bare nullptr would fit the const ZOVGid
        // * one equally well and not compile.
        if (state == Name)
            return ZOVGid(static_cast<const char *>(nullptr));
        return ZOVGid();
    }
    static ZOVGid fromValue(const uclGid &g)
    {
        if (g.type == Number)
            return ZOVGid(g.number);
        if (g.type == Name)
            return ZOVGid(g.name);
        return ZOVGid();
    }
    uclGid toValue() const
    {
        uclGid g;
        uclGidReset(&g, m_type);
        if (m_type == Number)
            uclGidSetNumber(&g, m_number);
        else if (m_type == Name)
            uclGidSetString(&g, m_name);
        g.type = m_type;
        return g;
    }

    int32_t type() const { return m_type; }
    bool isValid() const { return m_type != Unset; }
    // Widened to 64 bits so that -1 stays distinct from the id 0xFFFFFFFF, which comes back as
    // 4294967295.
    int64_t number() const { return m_type == Number ? int64_t(m_number) : -1; }
    const char *name() const { return m_type == Name ? m_name : nullptr; }
    ZOVCode toCode() const
    {
        if (m_type == Number)
            return ZOVCode(m_number);
        if (m_type == Name)
            return ZOVCode(m_name);
        return ZOVCode();
    }
    // Writes the text form into buffer (size bytes, always terminated).
    const char *toText(char *buffer, int size) const
    {
        // With no room for even the terminator the buffer is returned untouched.
        if (!buffer || size <= 0)
            return buffer;
        // Id 65 gives "   65 = 0x00000041". The longest number form has 23 characters, so 24 bytes
        // hold it; a smaller buffer gets a cut text.
        if (m_type == Number)
            snprintf(buffer, size_t(size), "%5lu = 0x%08lx", static_cast<unsigned long>(m_number),
                     static_cast<unsigned long>(m_number));
        else if (m_type == Name)
            snprintf(buffer, size_t(size), "%s", m_name ? m_name : "");
        else
            snprintf(buffer, size_t(size), "invalid type %d", int(m_type));
        return buffer;
    }

    int compare(const ZOVGid &o) const
    {
        if (m_type != o.m_type)
            return uint32_t(m_type) < uint32_t(o.m_type) ? -1 : 1;
        if (m_type == Number)
            return m_number < o.m_number ? -1 : m_number > o.m_number ? 1 : 0;
        if (m_type == Name) {
            const int c = strcmp(m_name ? m_name : "", o.m_name ? o.m_name : "");
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        return 0;
    }
    bool operator==(const ZOVGid &o) const { return compare(o) == 0; }
    bool operator!=(const ZOVGid &o) const { return compare(o) != 0; }
    bool operator<(const ZOVGid &o) const { return compare(o) < 0; }
    bool operator>(const ZOVGid &o) const { return compare(o) > 0; }

private:
    int32_t m_type;
    union {
        uint32_t m_number;
        const char *m_name;
    };
};
