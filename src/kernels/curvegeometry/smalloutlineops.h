#pragma once
// Small operations on angles, boxes, indices and outline positions. Like every
// outline kernel they take their arguments by address.

// a folded once into -pi..pi, with the single-precision constants of the
// kernels: a + 2pi below -pi, a - 2pi above pi, else a.
float angfold(const float *a);
