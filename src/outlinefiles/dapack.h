#pragma once
// Character access of the direct-access outline font files: the caller's
// outline or bitmap is packed into the contour table A and the packed
// points B of a run before a write and unpacked after a read. Packing
// works on copies: the caller's header, points and tables are never
// changed by a write (APP hands the new number back in H(4) as well).
#include <cstdint>

// zrchar_io sub-types: "ZR", "RO", "SB" in either case; any other packs
// nothing. npoints is the capacity of types, x and y; a write takes the
// count from H(P1 + 5) and refuses more than npoints. "CHECK" packs
// without writing and gives the packing's status. Status 17 also for an
// outline whose points leave the packed range given by its header.
int zrchar_io(const char *mode, const int *slot, int *number, char *kind, const char *subtype,
              int16_t *header, const int *capacity, float *h, int16_t *a, const int *acap,
              int16_t *b, const int *bcap, int16_t *types, float *x, float *y, int *npoints,
              int *status);
// "be" and "qq" files; file type and limit are carried for the callers.
int bechar_io(const char *mode, const int *slot, int *number, char *kind, int16_t *header,
              const int *capacity, float *h, int16_t *a, const int *acap, int16_t *b,
              const int *bcap, int16_t *types, float *x, float *y, int *npoints,
              const char *filetype, const int *limit, int *status);
// "sc" bitmaps: run array r (rcap words) and line table s (scap entries).
// "WWRF" folds identical neighbouring lines and writes as "write".
int scchar_io(const char *mode, const int *slot, int *number, char *kind, int16_t *header,
              const int *capacity, float *h, int16_t *a, const int *acap, int16_t *b,
              const int *bcap, uint16_t *r, const int *rcap, int32_t *s, const int *scap,
              int *status);
