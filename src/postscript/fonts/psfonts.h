#pragma once
// The font and text operators of the interpreter, registered into the core's opcode table: the
// charstring commands (opcodes 206 to 223), eexec (224), and the font, text and metrics operators
// (240 to 257). Also makes start-up define findfont over .findfont and StandardEncoding.
void PS_Register_Font_Operators();
