#pragma once
// The outline readers behind the repository: 'glyf' glyphs with their
// components resolved, CFF glyphs through FreeType.
#include "uglrepository.h"

SfntStatus uglGlyfPoints(const UGLRepository *repository, int glyph, int capacity, int *count, float *x, float *y,
                         int16_t *types);
SfntStatus uglCffPoints(UGLRepository *repository, int glyph, int capacity, int *count, float *x, float *y,
                        int16_t *types);
void uglCloseFace(UGLRepository *repository);
// Whether the component tree of glyph a reaches glyph b.
bool uglGlyfReaches(const UGLRepository *repository, int a, int b);
