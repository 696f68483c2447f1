#pragma once
// The point arrays an outline query fills and hands out, as large as the
// biggest outline the font interface gives.
#include "qzovffotf.h"

#include <cstdint>

struct QZOVffPointBuffer {
    static constexpr int kCapacity = QZOVffOTF::maxGlyphPoints;
    float x[kCapacity];
    float y[kCapacity];
    int16_t types[kCapacity];
};
