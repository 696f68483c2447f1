#include "anglefold.h"

float angfold(const float *a)
{
    const float pi = 3.14159f, twopi = 6.28318f;
    if (*a + pi < 0)
        return *a + twopi;
    if (*a - pi > 0)
        return *a - twopi;
    return *a;
}
