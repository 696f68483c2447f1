#pragma once
// Characters of chunked outline font files in terms of the outline record's
// arrays: a header of floats, the contour table, point types and x, y.
#include "chunkfile.h"

#include <cstdint>

enum { QJ_SMALL_ARRAYS = 30, QJ_DIFFERS = 9999 };

// mode 1 get, 2 next, 7 previous, 3 replace or add, 4 add only, 5 add
// under a new number, 6 delete, 8 compare only.
int qjchar_io(int mode, QjFontFile *file, uint32_t *number, float *header, int16_t *contours,
              int32_t contourCapacity, int16_t *types, float *x, float *y, int32_t pointCapacity, int *status);

int qj_to_record(QjFontFile *file, float *header, int16_t *contours, int32_t contourCapacity, float *x, float *y,
                 int16_t *types, int32_t pointCapacity);
int record_to_qj(QjFontFile *file, uint32_t number, float *header, const int16_t *contours,
                 uint32_t *contourPartSize, float *x, float *y, const int16_t *types);

void zrtoqj_scale(const float *header, int *scale);
int zrtoqj_header(const float *header, int scale, uint32_t number, uint32_t recordLength, QjFontFile *file);
int zrtoqj_contours(const int16_t *contours, uint32_t *partSize, QjFontFile *file);
int zrtoqj_points(float *header, int scale, float *x, float *y, const int16_t *types, uint32_t *partSize,
                  QjFontFile *file);
int zrtoqj_extra_size(uint32_t *size, QjFontFile *file);

int qj_char_differs(QjFontFile *file, uint32_t number);
