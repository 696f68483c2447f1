#pragma once
// The 'name' reader of the listings and the conversions every listing
// shares; the readers of 'hdmx', 'LTSH', 'post' and 'VDMX' are in ttreaders.h. Each reader takes
// the table's bytes and their length (the directory entry's), allocates the
// record with malloc, stores it through the caller's pointer before anything
// is read, and checks every offset and count against the length: a table too
// short for what it states gives 7006, and what was read stays attached for
// the free operation, which frees through the owner's pointer and nulls it.
#include "sfntname.h"
#include "ttreaders.h"

#include <cstdint>

struct SfntFont;

// 1 when bit (0 to 15) of value is set; another bit number is reported on
// standard error and answers 0.
int btest(int value, int bit);
// Rounds *value up to a multiple of 4.
void SfntAlignToLong(uint32_t *value);
// The Windows ANSI byte of a UTF-16 code unit: itself below 256, the byte of
// the 25 typographic characters of code page 1252, "*" for any other.
uint8_t unicodeToWindowsAnsi(uint16_t unit);

// The decoded 'name' table as texts: the layout that SfntFreeName frees.
// Each record's string is NUL-terminated single bytes (Windows records
// mapped through unicodeToWindowsAnsi, others as stored); count is the number
// of records decoded so far.
typedef NameTable NameStrings;
// 0, 7002, 7006 (truncated) or 7015 (no bytes, format not 0).
SfntStatus SfntNameTableDecode(const uint8_t *bytes, uint32_t length, NameStrings **out);
// Copies the text of the first record with nameId into text (size bytes,
// cut there, bytes 0x80 to 0xFF as blanks); empty when none. 11 when the
// font has no 'name', else the decoder's status.
SfntStatus SfntNameStringById(SfntFont *font, int nameId, char *text, uint32_t size);
