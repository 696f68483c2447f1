#pragma once
// A set of closed index ranges, kept sorted by first index and merged, so that
// one selection has a single canonical form.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

template <class T>
class zovselection
{
public:
    struct Range {
        T first, last;
        Range(T a, T b) : first(std::min(a, b)), last(std::max(a, b)) {}
        bool operator==(const Range &o) const { return first == o.first && last == o.last; }
    };

    zovselection() = default;
    zovselection(const zovselection &other) = default;
    zovselection &operator=(const zovselection &other) = default;
    virtual ~zovselection() = default;

    void clear() { m_ranges.clear(); }
    void addRange(T first, T last)
    {
        m_ranges.emplace_back(first, last);
        normalize();
    }
    int rangeCount() const { return int(m_ranges.size()); }
    bool hasItems() const { return !m_ranges.empty(); }
    T rangeFirst(int n) const { return m_ranges[size_t(n)].first; }
    T rangeLast(int n) const { return m_ranges[size_t(n)].last; }
    bool isEqual(const zovselection &o) const { return m_ranges == o.m_ranges; }

    void normalize()
    {
        std::sort(m_ranges.begin(), m_ranges.end(),
                  [](const Range &a, const Range &b) { return a.first < b.first; });
        std::vector<Range> merged;
        for (const Range &r : m_ranges) {
            // Ranges that overlap or touch become one.
            if (!merged.empty() && (merged.back().last == std::numeric_limits<T>::max()
                                    || r.first <= merged.back().last + 1)) {
                merged.back().last = std::max(merged.back().last, r.last);
            } else {
                merged.push_back(r);
            }
        }
        m_ranges.swap(merged);
    }

private:
    std::vector<Range> m_ranges;
};

// The index type of node list selections: 32-bit unsigned.
typedef zovselection<uint32_t> ZOVIndexSelection;
