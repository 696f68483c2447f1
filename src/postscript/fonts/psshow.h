#pragma once
// The show family: show, ashow, widthshow, awidthshow and kshow paint the characters of a string
// in the current font, one glyph after another, as paths that the fill of systemdict paints, and
// move the current point by the advance widths and kerning.
#include "psenv.h"

// The code at the 1-based position (an escape of a backslash and three octal digits moves the
// position by 3; the caller moves it by 1), with the Mac Roman umlauts that the Encoding leaves
// undefined moved to the standard encoding's.
int32_t PS_Font_Decode_Char(const PS_Item *encoding, const PS_String &text, int32_t *position);
// The Encoding's element for the code (no reference added), or none.
const PS_Item *PS_Font_Glyph_Name(const PS_Item *encoding, int32_t code);
// CTM := saved x translation(x, y) x F; the caller recomputes the inverse.
void PS_Font_Glyph_Matrix(const float *fontMatrix, float x, float y, const float *savedCTM, PS_GState *gs);
void PS_Font_Kern(PS_Environment *env, int32_t previous, int32_t code, const PS_Item *encoding,
                  const PS_Item *kerning, float *k);
PS_Item *PS_Font_Paint_Charstring(PS_Environment *env, int32_t code, const PS_Item *encoding,
                                  const PS_Item *charStrings, const PS_Item *metrics, float *wx, float *wy);
PS_Item *PS_Font_Run_BuildChar(PS_Environment *env, int32_t code, PS_Item *font, PS_Item *buildChar, float *wx,
                               float *wy);

PS_Item *PS_Function_show(PS_Environment *env);
PS_Item *PS_Function_ashow(PS_Environment *env);
PS_Item *PS_Function_widthshow(PS_Environment *env);
PS_Item *PS_Function_awidthshow(PS_Environment *env);
PS_Item *PS_Function_kshow(PS_Environment *env);
