#pragma once
// Owns the arrays of a stem point table's point part for the edge geometry tests.
#include "stempointpart.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct StemPointFixture {
    std::vector<int32_t> flags, partner;
    std::vector<double> x, y;
    StemPointPart part{};

    explicit StemPointFixture(size_t n) : flags(n), partner(n), x(n), y(n) {}
    const StemPointPart *data()
    {
        part = {int(x.size()), flags.data(), partner.data(), x.data(), y.data()};
        return &part;
    }
};
