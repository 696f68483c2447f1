#pragma once
// stringwidth, which measures a string in the current font without painting it, and the
// metrics and cache operators a BuildChar procedure calls (setcharwidth, setcachedevice,
// cachestatus, setcachelimit). There is no glyph cache: metrics are only stored.
#include "psenv.h"

// The width an unpainted charstring declares: the last number before its first hsbw, a div
// before it done and the width rounded to whole units as hsbw records it (8125 9 div is 903,
// as ghostscript measures it); 0 without an hsbw.
float PS_Font_Charstring_Width(const PS_Item *charstring);
// Runs BuildChar for the code with fill and stroke made inert and the path and current point
// kept; the width it sets.
void PS_Font_BuildChar_Width(PS_Environment *env, int32_t code, const float *fontMatrix, PS_Item *buildChar,
                             float *width);

PS_Item *PS_Function_stringwidth(PS_Environment *env);
PS_Item *PS_Function_cachestatus(PS_Environment *env);
PS_Item *PS_Function_setcachedevice(PS_Environment *env);
PS_Item *PS_Function_setcharwidth(PS_Environment *env);
PS_Item *PS_Function_setcachelimit(PS_Environment *env);
