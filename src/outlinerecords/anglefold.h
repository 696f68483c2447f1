#pragma once
// The angle fold of the small outline operations, apart so that the outline
// primitives below the curve geometry can use it. Kernel style: argument by
// address.

// a folded once into -pi..pi, with the single-precision constants of the
// kernels: a + 2pi below -pi, a - 2pi above pi, else a. Inline: the turn
// sums and arc tangents of every cubic call it millions of times.
inline float angfold(const float *a)
{
    const float pi = 3.14159f, twopi = 6.28318f;
    if (*a + pi < 0)
        return *a + twopi;
    if (*a - pi > 0)
        return *a - twopi;
    return *a;
}
