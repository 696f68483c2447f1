#pragma once
// Plain-text listings of a font's tables.
#include <cstdint>

struct SfntFont;

// Creates or truncates the listing file and writes its title block.
// 0 on success, 10 when the file cannot be opened, 40 when it cannot be closed.
uint16_t ttdumpHeader(SfntFont *font, const char *fileName);
// Appends the table directory listing.
uint16_t ttdumpDirectory(SfntFont *font, const char *fileName);
