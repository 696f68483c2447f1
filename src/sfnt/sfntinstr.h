#pragma once
// An instruction stream with one explanatory line per code byte.
#include "sfntstatus.h"

#include <cstdint>

struct InstructionCode {
    uint16_t length;
    // Owned by the glyph record holding this, not by a program node.
    uint8_t *code;
    // length lines, each its own block; null until made.
    char **lines;
};

// (Re)makes the lines: 0, or SFNT_NO_MEMORY with every line freed again.
// A stream that ends inside an instruction gets lines up to its end.
SfntStatus SfntMakeInstructionMnemonics(InstructionCode *ic);
void SfntFreeInstructionMnemonics(InstructionCode *ic);
