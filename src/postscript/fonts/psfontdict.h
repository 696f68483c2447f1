#pragma once
// The font dictionary operators (definefont, .findfont, scalefont, makefont, setfont,
// currentfont) and the checks every text operator runs on a font before it paints or measures.
#include "psenv.h"

// Nested .findfont requests (a font file that asks for fonts in turn) stop at this depth.
constexpr int32_t PS_MAX_FINDFONT_DEPTH = 8;

// Null when FontType is 1 to 3, FontMatrix six numbers, Encoding an array of 256, FontBBox
// present and, for FontType 3, BuildChar present; "invalidfont" otherwise.
PS_Item *PS_Font_Check(PS_Environment *env, PS_Item *font);
// The same checks; on success FontMatrix, FontType and Encoding with a reference each.
PS_Item *PS_Font_Check_Entries(PS_Environment *env, PS_Item *font, PS_Item **matrix, PS_Item **fontType,
                               PS_Item **encoding);
// The entries the text operators use, each with a reference (null when absent), and the
// FontMatrix as a 3x3 matrix (identity on failure).
PS_Item *PS_Font_Unpack(PS_Environment *env, PS_Item *font, PS_Item **fontType, float *matrix, PS_Item **encoding,
                        PS_Item **metrics, PS_Item **kerning, PS_Item **charStrings, PS_Item **buildChar);
// The text of a name or string item; empty for any other.
PS_String PS_Font_Key_Text(const PS_Item *key);

PS_Item *PS_Function_definefont(PS_Environment *env);
PS_Item *PS_Function_findfont(PS_Environment *env);
PS_Item *PS_Function_scalefont(PS_Environment *env);
PS_Item *PS_Function_makefont(PS_Environment *env);
PS_Item *PS_Function_setfont(PS_Environment *env);
PS_Item *PS_Function_currentfont(PS_Environment *env);
