#pragma once
// Rounding shared by the record operations: halves away from zero.
#include <cmath>

inline float rwbRound(float v)
{
    return v >= 0.0f ? std::floor(v + 0.5f) : -std::floor(0.5f - v);
}

inline int rwbRoundInt(float v)
{
    const float r = rwbRound(v);
    if (!(r > -2147483648.0f))
        return r != r ? 0 : INT32_MIN;
    return r >= 2147483647.0f ? INT32_MAX : int(r);
}
