/*
 * Turns simple shapes into the arrays that the stem engine reads and runs the engine on them.
 * Calls on an outline can be chained, each adding a whole contour. The records size their tables
 * by the point count when constructed, so the outline must be complete by then; run() afterwards
 * works on those same tables.
 */
#pragma once
// Small outlines for the autohinter's tests: recognition points with their
// per-contour words, and the records of one run of the autohinters' engine.
#include "ahstemengine.h"
#include "stemtables.h"

#include <cmath>
#include <cstdint>
#include <vector>

struct AhOutline {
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
    // A closed contour, its start repeated; corners (13) or curve points (14).
    AhOutline &contour(const std::vector<std::pair<float, float>> &pts, int word, int16_t type = 13)
    {
        // The loop runs one past the end, so four corners give five entries of types 12, 13, 13,
        // 13, 13, the last at the start point. The list must not be empty, as the index is taken
        // modulo its size.
        for (size_t k = 0; k <= pts.size(); ++k)
            add(k == 0 ? 12 : type, pts[k % pts.size()].first, pts[k % pts.size()].second);
        first.push_back(word);
        second.push_back(0);
        return *this;
    }
    // Clockwise (y up), as recognition takes every contour; from the top.
    AhOutline &circle(double cx, double cy, double r, int word)
    {
        std::vector<std::pair<float, float>> p;
        // The angle falls from a quarter turn: k = 0 is the top, (cx, cy + r), and k = 4 the
        // right, (cx + r, cy).
        for (int k = 0; k < 16; ++k) {
            const double a = M_PI / 2 - 2 * M_PI * k / 16;
            p.push_back({float(cx + r * std::cos(a)), float(cy + r * std::sin(a))});
        }
        return contour(p, word, 14);
    }
    AhOutline &ring(double cx, double cy, double outer, double inner)
    {
        // Both circles run the same way; only the words 0 and 1 tell outer from inner.
        return circle(cx, cy, outer, 0).circle(cx, cy, inner, 1);
    }
};

struct AhRecords {
    StemPointTable points{};
    StemWorkTable1 w1{};
    StemWorkTable2 w2{};
    StemWorkTable3 w3{};
    StemList list{};
    StemScratch scratch{};
    StemParams params{};
    int status = 0;

    explicit AhRecords(const AhOutline &o)
    {
        const int n = o.n();
        stemscratch_init(&scratch);
        // The single bar, unlike a double one, calls every allocator and merges their results into
        // one status.
        status = stempoints_alloc(&points, n) | stemtab1_alloc(&w1, n) | stemtab2_alloc(&w2, n) |
                 stemlist_alloc(&list, n) | stemtab3_alloc(&w3, n) | stemscratch_alloc(&scratch, n);
        stemsetup(&points, &w1, &w2, &w3, &list, &params, n, o.types.data(), o.x.data(), o.y.data(),
                  o.first.data(), o.second.data(), int(o.first.size()), 15000);
    }
    ~AhRecords()
    {
        stempoints_free(&points);
        stemtab1_free(&w1);
        stemtab2_free(&w2);
        stemlist_free(&list);
        stemtab3_free(&w3);
        stemscratch_free(&scratch);
    }
    int run(CurveStemPairs *pairs, int16_t mode = 0)
    {
        const float four[4] = {};
        // Holds 0 despite its name.
        const int one = 0;
        return stemengine2(&mode, &points, &w2, &w1, &w3, &list, &params, &scratch, four, &one, pairs);
    }
    // A copy would free the same tables a second time in its destructor.
    AhRecords(const AhRecords &) = delete;
    AhRecords &operator=(const AhRecords &) = delete;
};
