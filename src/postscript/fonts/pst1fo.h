#pragma once
// The Type 1 charstring interpreter: T1FO decrypts a glyph's charstring and carries its
// commands out on the current graphics state (paths in device space, the side bearing point,
// Subrs, flex and the other OtherSubrs, accented glyphs); endchar paints through the "fill" of
// systemdict. The commands are also PostScript operators that take their operands from the
// Type 1 argument stack.
#include "psenv.h"

// The process-wide flex point table: device points of one flex sequence.
struct PS_Flex_Table {
    float x[8];
    float y[8];
    int32_t count;
};
extern PS_Flex_Table PS_Flex_Points;

// Subroutine calls nest at most this deep (the published limit); accents do not nest at all.
constexpr int32_t PS_T1_MAX_SUBR_DEPTH = 10;
// A glyph ends after this many charstring bytes, its Subrs and accents counted: Subrs that call
// Subrs several times each would otherwise run for years within the depth limit.
constexpr int64_t PS_T1_MAX_GLYPH_WORK = 30000;

// Interprets one charstring string item (none, or an empty one, only clears the argument
// stack); *error is always null: a failing command is reported and the run goes on.
void T1FO(PS_Environment *env, PS_Item *charstring, PS_Item **error);

PS_Item *PS_Check_T1(PS_Environment *env, int32_t n);
// Counts, then checks the type of each operand from the top of the Type 1 argument stack.
PS_Item *PS_Check_T1_Args(PS_Environment *env, const int *masks, int32_t n);

// FontMatrix, CharStrings and Encoding of a font, each with a reference; all three null and
// "invalidfont" when one is missing.
PS_Item *PS_Get_Type1_Entries(PS_Environment *env, PS_Item *font, PS_Item **matrix, PS_Item **charStrings,
                              PS_Item **encoding);
PS_Item *PS_Get_Type3_Entries(PS_Environment *env, PS_Item *font, PS_Item **buildChar, PS_Item **encoding);
PS_Item *PS_Get_FontType(PS_Environment *env, PS_Item *font, PS_Item **fontType);

#define PS_T1_OPERATORS(X)                                                                        \
    X(hstem) X(vstem) X(vmoveto) X(hlineto) X(vlineto) X(callsubr) X(hsbw) X(hmoveto) X(rrcurveto) \
    X(vhcurveto) X(hvcurveto) X(dotsection) X(vstem3) X(hstem3) X(seac) X(sbw) X(callothersubr)    \
    X(setcurrentpoint) X(eexec)
#define PS_DECLARE_T1_OPERATOR(name) PS_Item *PS_Function_##name(PS_Environment *env);
PS_T1_OPERATORS(PS_DECLARE_T1_OPERATOR)
#undef PS_DECLARE_T1_OPERATOR
// The commands without an operator of their own.
PS_Item *PS_Function_T1_rlineto(PS_Environment *env);
PS_Item *PS_Function_T1_rmoveto(PS_Environment *env);
PS_Item *PS_Function_T1_closepath(PS_Environment *env);
PS_Item *PS_Function_T1_endchar(PS_Environment *env);
PS_Item *PS_Function_T1_div(PS_Environment *env);
PS_Item *PS_Function_T1_pop(PS_Environment *env);
