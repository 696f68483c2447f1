#pragma once
// The six records of one recognition, allocated for n points and released
// together, and small outlines to run them on.
#include "stemtables.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct StemRecords {
    StemPointTable points{};
    StemWorkTable1 w1{};
    StemWorkTable2 w2{};
    StemWorkTable3 w3{};
    StemList list{};
    StemScratch scratch{};
    StemParams params{};
    int status = 0;

    explicit StemRecords(int n)
    {
        stemscratch_init(&scratch);
        status = stempoints_alloc(&points, n);
        if (!status)
            status = stemtab1_alloc(&w1, n);
        if (!status)
            status = stemtab2_alloc(&w2, n);
        if (!status)
            status = stemlist_alloc(&list, n);
        if (!status)
            status = stemtab3_alloc(&w3, n);
        if (!status)
            status = stemscratch_alloc(&scratch, n);
    }
    ~StemRecords()
    {
        stempoints_free(&points);
        stemtab1_free(&w1);
        stemtab2_free(&w2);
        stemlist_free(&list);
        stemtab3_free(&w3);
        stemscratch_free(&scratch);
    }
    StemRecords(const StemRecords &) = delete;
    StemRecords &operator=(const StemRecords &) = delete;
};

// Plain point arrays of an outline, as a caller hands them to the set-up.
struct StemOutline {
    std::vector<int16_t> types;
    std::vector<float> x, y;
    std::vector<int> first, second; // per contour

    int n() const { return int(types.size()); }
    void add(int16_t type, float px, float py)
    {
        types.push_back(type);
        x.push_back(px);
        y.push_back(py);
    }
    // A closed contour through the corners given, its start repeated.
    void polygon(const std::vector<std::pair<float, float>> &corners, int firstWord = 0,
                 int secondWord = 0)
    {
        for (size_t k = 0; k < corners.size(); ++k)
            add(k == 0 ? 12 : 13, corners[k].first, corners[k].second);
        add(13, corners[0].first, corners[0].second);
        first.push_back(firstWord);
        second.push_back(secondWord);
    }
};

inline void setUp(StemRecords &r, const StemOutline &o, float unit = 15000)
{
    stemsetup(&r.points, &r.w1, &r.w2, &r.w3, &r.list, &r.params, o.n(), o.types.data(), o.x.data(),
              o.y.data(), o.first.data(), o.second.data(), int(o.first.size()), unit);
}
