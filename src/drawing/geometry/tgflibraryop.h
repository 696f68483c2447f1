#pragma once
// The glyph library operator `library` (string1 string2, opcode 233): ends a glyph capture by
// turning the captured Signet's line and arc contours into point contours, moving the Signet to
// its left side bearing and letting go of the environment's Signets. An operator function of
// the interpreter's opcode table, which the drawing import binds.
#include "psenv.h"

PS_Item *PS_Function_library(PS_Environment *env);
