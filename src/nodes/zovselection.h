#pragma once
// A set of closed index ranges, kept sorted by first index and merged, so that
// one selection has a single canonical form that can be compared, combined,
// written into a byte buffer and turned into and parsed from a short text.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

template <class T>
class zovselection
{
public:
    struct Range {
        T first, last;
        Range(T a, T b) : first(std::min(a, b)), last(std::max(a, b)) {}
        void setLast(T v)
        {
            if (v >= first)
                last = v;
        }
        bool operator==(const Range &o) const { return first == o.first && last == o.last; }
        // Sorting order.
        bool operator<(const Range &o) const { return first < o.first; }
        // Lookup order: wholly before the other range's start.
        bool before(const Range &o) const { return first < o.first && last < o.first; }
    };
    typedef std::vector<Range> RangeList;

    zovselection() = default;
    explicit zovselection(T i) { m_ranges.emplace_back(i, i); }
    zovselection(T first, T last) { m_ranges.emplace_back(first, last); }
    // A copy takes the ranges only; bounds and text start afresh.
    zovselection(const zovselection &other) : m_ranges(other.m_ranges) {}
    zovselection &operator=(const zovselection &other) = default;
    virtual ~zovselection() = default;

    int rangeCount() const { return int(m_ranges.size()); }
    bool hasItems() const { return !m_ranges.empty(); }
    const Range &range(int n) const { return m_ranges[size_t(n)]; }
    T rangeFirst(int n) const { return m_ranges[size_t(n)].first; }
    T rangeLast(int n) const { return m_ranges[size_t(n)].last; }
    T upperBound() const { return m_upper; }
    bool contains(T i) const;
    // Whether any index of first..last is in the selection.
    bool intersects(T first, T last) const;
    bool isEqual(const zovselection &o) const { return m_ranges == o.m_ranges; }
    bool operator!=(const zovselection &o) const { return !isEqual(o); }

    void clear() { m_ranges.clear(); }
    // Back to the whole index range of T as the bounds.
    void resetBounds()
    {
        m_lower = std::numeric_limits<T>::min();
        m_upper = std::numeric_limits<T>::max();
    }
    void add(T i) { addRange(i, i); }
    void addRange(T first, T last) { add(Range(first, last)); }
    void add(const Range &r)
    {
        m_ranges.push_back(r);
        normalize();
    }
    void add(const zovselection &other) { addRanges(other.m_ranges); }
    void addRanges(const RangeList &list)
    {
        m_ranges.insert(m_ranges.end(), list.begin(), list.end());
        normalize();
    }
    void normalize();
    void complement();
    void setText(const char *text);

    zovselection inverted() const
    {
        zovselection r;
        r.m_ranges = m_ranges;
        r.complement();
        return r;
    }
    static zovselection united(const zovselection &a, const zovselection &b)
    {
        zovselection r;
        r.m_ranges = a.m_ranges;
        r.add(b);
        return r;
    }
    static zovselection intersected(const zovselection &a, const zovselection &b)
    {
        zovselection r = united(a.inverted(), b.inverted());
        r.complement();
        return r;
    }

    // The text form; valid until the next call or the selection's end.
    const char *text(int width) const
        requires std::is_same_v<T, uint32_t>;

    // 8 bytes per range, host order: first index, last index.
    virtual void write(int *buffer, unsigned *size) const;
    virtual void read(const int *buffer, const unsigned *size);

private:
    RangeList m_ranges;
    T m_lower = std::numeric_limits<T>::min();
    T m_upper = std::numeric_limits<T>::max();
    mutable std::string m_text;
};

template <class T> bool zovselection<T>::contains(T i) const
{
    const Range key(i, i);
    auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), key,
                               [](const Range &a, const Range &b) { return a.before(b); });
    return it != m_ranges.end() && !key.before(*it);
}

template <class T> bool zovselection<T>::intersects(T first, T last) const
{
    const Range key(first, last);
    auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), key,
                               [](const Range &a, const Range &b) { return a.before(b); });
    return it != m_ranges.end() && it->first <= key.last;
}

template <class T> void zovselection<T>::normalize()
{
    if (m_ranges.size() < 2)
        return;
    std::sort(m_ranges.begin(), m_ranges.end());
    RangeList merged;
    Range r = m_ranges.front();
    for (size_t k = 1; k < m_ranges.size(); ++k) {
        const Range &s = m_ranges[k];
        // Testing the bound first keeps last + 1 from overflowing.
        if (r.last == m_upper || r.last + 1 >= s.first) {
            r.last = std::max(r.last, s.last);
        } else {
            merged.push_back(r);
            r = s;
        }
    }
    merged.push_back(r);
    m_ranges.swap(merged);
}

template <class T> void zovselection<T>::complement()
{
    RangeList out;
    if (m_ranges.empty()) {
        out.emplace_back(m_lower, m_upper);
    } else {
        if (m_lower < m_ranges.front().first)
            out.emplace_back(m_lower, T(m_ranges.front().first - 1));
        for (size_t k = 1; k < m_ranges.size(); ++k)
            out.emplace_back(T(m_ranges[k - 1].last + 1), T(m_ranges[k].first - 1));
        if (m_ranges.back().last < m_upper)
            out.emplace_back(T(m_ranges.back().last + 1), m_upper);
    }
    m_ranges.swap(out);
}

template <class T> void zovselection<T>::write(int *buffer, unsigned *size) const
{
    if (!size)
        return;
    const unsigned need = unsigned(m_ranges.size() * 8);
    if (!buffer) {
        *size = need;
        return;
    }
    if (*size < need) {
        *size = 0;
        return;
    }
    for (size_t k = 0; k < m_ranges.size(); ++k) {
        buffer[2 * k] = int(m_ranges[k].first);
        buffer[2 * k + 1] = int(m_ranges[k].last);
    }
    *size = need;
}

template <class T> void zovselection<T>::read(const int *buffer, const unsigned *size)
{
    clear();
    if (!buffer || !size)
        return;
    for (unsigned k = 0; k < *size / 8; ++k)
        m_ranges.emplace_back(T(buffer[2 * k]), T(buffer[2 * k + 1]));
    normalize();
}

// The parser and the text form are instantiated in zovselection.cpp.
extern template class zovselection<int32_t>;
extern template class zovselection<uint32_t>;

// The index type of glyph lists, node list selections and outlines:
// 32-bit unsigned.
typedef zovselection<uint32_t> ZOVIndexSelection;
