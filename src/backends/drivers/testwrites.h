#pragma once
// Debug writers of test font files: the points a back-end holds at one step
// written as one character, to be looked at in an outline font file viewer.
// Only debug switches that are off reach them. Kernel style: every argument
// by address; messages on standard output; not reentrant.
#include <cstdint>

// The points (types taken modulo 100) as ZR character number of the file,
// which is created with a fresh "testwrite" header when missing; number -1
// appends the character under the next free number. 0, or the file layer's
// status.
int testwritezrc(const char *file, const int *number, const int *count, const int16_t *types, const float *xs,
                 const float *ys);

// The same for a be, zr or qq file by the name's suffix (anything else
// counts as be), the character's advance width and left side bearing set
// from the two header values; silent but for failures.
int testwritec(const char *file, const int *number, const int *count, const int16_t *types, const float *x,
               const float *y, const float *width, const float *lsb);
