#pragma once
// The per-point part of the stem engine's point table: what the edge
// geometry below the stem library reads of it. The stem library's point
// table holds one of these; arrays of count entries, point p at index p.
#include <cstdint>

struct StemPointPart {
    int count;
    int32_t *flags;
    int32_t *partner;
    double *x, *y;
};

// Point flag bits that the set-up gives by point type.
enum : uint32_t {
    kStemContourStart = 0x80,
    kStemCornerPoint = 0x100,
    kStemStoredTangent = 0x100, // a corner's arriving tangent is kept apart
    kStemCurvePoint = 0x200,
    kStemTangentPoint = 0x400,
};
