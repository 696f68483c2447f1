/*
 * Declares free functions that keep no state and return colours through pointers. The CMYK and HSB
 * routines work on floats with 1 as full scale, hue included, while the HLS ones take integer
 * components measured against f and a hue in degrees.
 */
#pragma once
// Colour-model conversions: CMYK, HSB and HLS to and from RGB, and colour-cube indexing. No
// routine clamps its inputs or outputs.
#include <cstdint>

void PS_CMYK_To_RGB(float c, float m, float y, float k, float *r, float *g, float *b);
void PS_RGB_To_HSB(float r, float g, float b, float *hue, float *saturation, float *brightness);
void PS_HSB_To_RGB(float hue, float saturation, float brightness, float *r, float *g, float *b);
void PS_RGB_To_HLS(uint32_t r, uint32_t g, uint32_t b, uint32_t f, float *hue, float *lightness, float *saturation);
void PS_HLS_To_RGB(float hue, float lightness, float saturation, uint32_t f, uint32_t *r, uint32_t *g, uint32_t *b);
// This pair spaces the hues differently, so its values must not be mixed with those above.
void PS_RGB_To_HLS_Wheel(uint32_t r, uint32_t g, uint32_t b, uint32_t f, float *hue, float *lightness,
                         float *saturation);
void PS_HLS_Wheel_To_RGB(float hue, float lightness, float saturation, uint32_t f, uint32_t *r, uint32_t *g,
                         uint32_t *b);
uint32_t PS_Color_Cube_Index(uint32_t color, uint32_t nr, uint32_t ng, uint32_t nb);
uint32_t PS_Color_Cube_Index16(uint32_t redGreen, uint32_t blue, uint32_t nr, uint32_t ng, uint32_t nb);
