#pragma once
// The angle fold of the small outline operations, apart so that the outline
// primitives below the curve geometry can use it. Kernel style: argument by
// address.

// a folded once into -pi..pi, with the single-precision constants of the
// kernels: a + 2pi below -pi, a - 2pi above pi, else a.
float angfold(const float *a);
