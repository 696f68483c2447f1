/*
 * Converts colours between models with stateless arithmetic. HSB and HLS both split the hue circle
 * into six sextants: the whole part of the scaled hue picks which component is highest and which
 * lowest, and the fraction places the third between them. The two HLS scales share one pair of
 * helpers working in sextants, and differ only in how they map a sextant to a hue. The cube
 * functions turn a packed colour into a palette index.
 */
#include "pscolor.h"

#include <algorithm>
#include <cmath>

// Black scales down what the other inks leave: c 0.25 with k 0.5 gives red 0.75 * 0.5 = 0.375. A k
// at or beyond either end is treated as no black or as full black.
void PS_CMYK_To_RGB(float c, float m, float y, float k, float *r, float *g, float *b)
{
    if (k <= 0) {
        *r = 1 - c, *g = 1 - m, *b = 1 - y;
    } else if (k >= 1) {
        *r = *g = *b = 0;
    } else {
        *r = (1 - c) * (1 - k), *g = (1 - m) * (1 - k), *b = (1 - y) * (1 - k);
    }
}

void PS_RGB_To_HSB(float r, float g, float b, float *hue, float *saturation, float *brightness)
{
    // Grey has no hue, and the spread d that is divided by below would be 0.
    if (r == g && g == b) {
        *hue = 0, *saturation = 0, *brightness = r;
        return;
    }
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const float d = mx - mn;
    *brightness = mx;
    *saturation = d / mx;
    float h;
    // The highest component sets the base sextant (red 0, green 2, blue 4) and the other two shift
    // it by up to 1. For 0, 0.5, 1 this is (0 - 0.5) / 1 + 4 = 3.5, a hue of about 0.583.
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    // Reds leaning to blue come out negative: 1, 0, 0.5 gives -0.5, which wraps to 5.5.
    if (h < 0)
        h += 6;
    *hue = h / 6;
}

void PS_HSB_To_RGB(float hue, float s, float v, float *r, float *g, float *b)
{
    if (s == 0) {
        *r = *g = *b = v;
        return;
    }
    const float e = 6 * hue;
    // The integer part of a hue far outside 0..1 would not fit an int; it picks no sextant.
    const float whole = std::trunc(e);
    const int i = std::fabs(whole) <= 7 ? int(whole) : -1;
    const float q = e - whole;
    // p is the lowest component, qq falls and t rises across a sextant. Hue 0.25 with s and v at 1
    // has i 1 and q 0.5, giving 0.5, 1, 0.
    const float p = v * (1 - s), qq = v * (1 - s * q), t = v * (1 - s * (1 - q));
    switch (i) {
    case 1: *r = qq, *g = v, *b = p; break;
    case 2: *r = p, *g = v, *b = t; break;
    case 3: *r = p, *g = qq, *b = v; break;
    case 4: *r = t, *g = p, *b = v; break;
    case 5: *r = v, *g = p, *b = qq; break;
    // Takes sextant 0 and also hue 1, where i is 6 and q is 0, so that t equals p and the result
    // is the same red as for hue 0.
    default: *r = v, *g = t, *b = p; break;
    }
}

namespace {

// Lightness and saturation, and the hue in sextants (0 to 6); false when the colour is grey.
bool hlsParts(uint32_t r, uint32_t g, uint32_t b, uint32_t f, float *h, float *lightness, float *saturation)
{
    // f is the component value that stands for full intensity, so it must not be 0.
    const float R = float(r) / float(f), G = float(g) / float(f), B = float(b) / float(f);
    const float mx = std::max({R, G, B}), mn = std::min({R, G, B});
    *lightness = (mx + mn) / 2;
    // Returns before the divisions by d, and leaves *h unwritten.
    if (mx == mn) {
        *saturation = 0;
        return false;
    }
    const float d = mx - mn;
    *saturation = *lightness <= 0.5f ? d / (mx + mn) : d / (2 - d);
    const float rr = (R - mn) / d, gg = (G - mn) / d, bb = (B - mn) / d;
    if (R == mx)
        *h = gg - bb;
    else if (G == mx)
        *h = bb + 2 - rr;
    else
        *h = rr + 4 - gg;
    if (*h < 0)
        *h += 6;
    return true;
}

void hlsFromSextant(float e, float L, float S, uint32_t f, uint32_t *r, uint32_t *g, uint32_t *b)
{
    // m2 is the highest component and m1 the lowest, placed evenly about L: L 0.25 with S 0.5
    // gives 0.375 and 0.125.
    const float m2 = L <= 0.5f ? L * (1 + S) : L + S - L * S;
    float R, G, B;
    if (S == 0) {
        R = G = B = L;
    } else {
        const float m1 = 2 * L - m2, d = m2 - m1;
        const float whole = std::trunc(e);
        const int i = std::fabs(whole) <= 7 ? int(whole) : -1;
        const float q = e - whole;
        // With m1 0, m2 1 and e 1.25, falling is 0.75 and the colour is 0.75, 1, 0. Scaling by f
        // then cuts off the fraction, so 0.5 of 255 becomes 127.
        const float rising = m1 + q * d, falling = m1 + (1 - q) * d;
        switch (i) {
        case 0: R = m2, G = rising, B = m1; break;
        case 1: R = falling, G = m2, B = m1; break;
        case 2: R = m1, G = m2, B = rising; break;
        case 3: R = m1, G = falling, B = m2; break;
        case 4: R = rising, G = m1, B = m2; break;
        default: R = m2, G = m1, B = falling; break;
        }
    }
    *r = uint32_t(R * float(f)), *g = uint32_t(G * float(f)), *b = uint32_t(B * float(f));
}

} // namespace

void PS_RGB_To_HLS(uint32_t r, uint32_t g, uint32_t b, uint32_t f, float *hue, float *lightness, float *saturation)
{
    float h = 0;
    if (!hlsParts(r, g, b, f, &h, lightness, saturation)) {
        *hue = 0;
        return;
    }
    *hue = 60 * h;
}

void PS_HLS_To_RGB(float hue, float lightness, float saturation, uint32_t f, uint32_t *r, uint32_t *g, uint32_t *b)
{
    hlsFromSextant(hue / 60, lightness, saturation, f, r, g, b);
}

void PS_RGB_To_HLS_Wheel(uint32_t r, uint32_t g, uint32_t b, uint32_t f, float *hue, float *lightness,
                         float *saturation)
{
    float h = 0;
    if (!hlsParts(r, g, b, f, &h, lightness, saturation))
        return;
    // Stretches the sextants unevenly: red stays at 0, yellow moves to 120, green to 180 and blue
    // to 240. The pieces meet at their ends, as 60 * 2 + 60 and 30 * 2 + 120 are both 180.
    if (h < 1)
        *hue = 120 * h;
    else if (h < 2)
        *hue = 60 * h + 60;
    else if (h < 4)
        *hue = 30 * h + 120;
    else
        *hue = 60 * h;
}

void PS_HLS_Wheel_To_RGB(float hue, float lightness, float saturation, uint32_t f, uint32_t *r, uint32_t *g,
                         uint32_t *b)
{
    float e;
    // Undoes the wheel's pieces one by one: hue 150 gives 150 / 60 - 1 = 1.5, which the forward
    // mapping takes back to 150.
    if (hue < 120)
        e = hue / 120;
    else if (hue < 180)
        e = hue / 60 - 1;
    else if (hue < 240)
        e = hue / 30 - 4;
    else
        e = hue / 60;
    hlsFromSextant(e, lightness, saturation, f, r, g, b);
}

// Red is in the low byte and varies fastest in the index. The shift keeps each level below its
// count: with 6 levels, 255 gives 1530 >> 8 = 5, so white lands on 5 + 30 + 180 = 215.
uint32_t PS_Color_Cube_Index(uint32_t color, uint32_t nr, uint32_t ng, uint32_t nb)
{
    const uint32_t R = color & 255, G = (color >> 8) & 255, B = (color >> 16) & 255;
    return ((nr * R) >> 8) + nr * ((ng * G) >> 8) + nr * ng * ((nb * B) >> 8);
}

uint32_t PS_Color_Cube_Index16(uint32_t redGreen, uint32_t blue, uint32_t nr, uint32_t ng, uint32_t nb)
{
    // Red is the low half of the first word and green the high half. Up to 65537 levels, the
    // product with a 16-bit component still fits 32 bits.
    const uint32_t R = redGreen & 0xffff, G = redGreen >> 16, B = blue & 0xffff;
    return ((nr * R) >> 16) + nr * ((ng * G) >> 16) + nr * ng * ((nb * B) >> 16);
}
