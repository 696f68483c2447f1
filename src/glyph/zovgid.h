/*
 * Holds a glyph number or a glyph name behind one type tag and gives such ids a total order. The
 * tag decides which union member is meaningful, so the accessors test it before they read, and the
 * comparison operators all go through compare(). The name pointer is stored as given, so its
 * string must outlive the id.
 */
#pragma once
// A glyph id: a glyph number, a glyph name (not owned), or unset.
#include <cstdint>
#include <cstring>

class ZOVGid
{
public:
    enum Type : int32_t { Number = 0, Name = 2, Unset = 3 };

    ZOVGid() : m_type(Unset), m_number(0xFFFFFFFFu) {}
    explicit ZOVGid(uint32_t number) : m_type(Number), m_number(number) {}
    explicit ZOVGid(const char *name) : m_type(Name), m_name(name) {}
    // State 0: a number with all bits set; 2: a null name; else unset.
    static ZOVGid ofState(int32_t state)
    {
        if (state == Number)
            return ZOVGid(0xFFFFFFFFu);
        if (state == Name)
            return ZOVGid(static_cast<const char *>(nullptr));
        return ZOVGid();
    }

    int32_t type() const { return m_type; }
    bool isValid() const { return m_type != Unset; }
    // Widened to 64 bits so that the number 0xFFFFFFFF stays distinct from the -1 returned for the
    // other types.
    int64_t number() const { return m_type == Number ? int64_t(m_number) : -1; }
    const char *name() const { return m_type == Name ? m_name : nullptr; }

    int compare(const ZOVGid &o) const
    {
        // Different types are ordered by tag alone: numbers before names, unset last.
        if (m_type != o.m_type)
            return uint32_t(m_type) < uint32_t(o.m_type) ? -1 : 1;
        if (m_type == Number)
            return m_number < o.m_number ? -1 : m_number > o.m_number ? 1 : 0;
        if (m_type == Name) {
            // A null name compares equal to an empty one.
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
