#pragma once
// One fuzz run of the contour geometry; also replayed by the tests.
#include <cstddef>
#include <cstdint>

// The bytes as point contours of a Signet's tree, run through orientation, spline tangents,
// corner angles and both fittings, the trees included. Returns the number of contours made.
int fuzzContours(const uint8_t *data, size_t size);
